/*
 * Checks the bundle that turns a name and a text into a ready SourceManager with that text as its
 * main file. The tests read back the text, name and offsets, then keep two bundles side by side,
 * then pass names that are refused. A refused name leaves a usable manager without a main file, so
 * validity is checked before the main file is used.
 */
#include "basic/SourceManagerForFile.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace quorl;

namespace {

TEST(SourceManagerForFileTest, RegistersTheText) {
  struct Row {
    const char *Name;
    const char *Content;
  };
  // The rows include a text without a final newline and an empty one.
  const Row Rows[] = {{"a.cc", "int x;\n"},
                      {"/abs/dir/b.h", "#pragma once"},
                      {"empty.cc", ""}};
  for (const Row &R : Rows) {
    SourceManagerForFile Bundle(R.Name, R.Content);
    // Stops the test on failure, as the queries below need a main file.
    ASSERT_TRUE(Bundle.isValid()) << R.Name;
    SourceManager &SM = Bundle.get();
    FileID Main = SM.getMainFileID();
    EXPECT_EQ(1, Main.getOpaqueValue());
    EXPECT_EQ(2u, SM.getLocForStartOfFile(Main).getRawEncoding());
    // Offsets start at 2, so the seven characters of the first row end at 9; for the empty text,
    // start and end are both 2.
    EXPECT_EQ(2u + std::strlen(R.Content),
              SM.getLocForEndOfFile(Main).getRawEncoding());
    // The left side is a char pointer and the right a std::string, so this compares characters.
    // The next check has two pointers and compares addresses.
    EXPECT_EQ(R.Content, SM.getBufferData(Main).str());
    // The text is not copied.
    EXPECT_EQ(R.Content, SM.getBufferData(Main).data());
    EXPECT_EQ(R.Name,
              SM.getBufferName(SM.getLocForStartOfFile(Main)).str());
    ASSERT_NE(nullptr, SM.getFileEntryForID(Main));
  }
}

// Both bundles use the same file name, so shared state would show as one text appearing in the
// other.
TEST(SourceManagerForFileTest, BundlesAreIndependent) {
  SourceManagerForFile One("same.cc", "first");
  SourceManagerForFile Two("same.cc", "second text");
  FileID M1 = One.get().getMainFileID();
  FileID M2 = Two.get().getMainFileID();
  EXPECT_EQ("first", One.get().getBufferData(M1).str());
  EXPECT_EQ("second text", Two.get().getBufferData(M2).str());
  EXPECT_EQ(5u, One.get().getFileIDSize(M1));
  EXPECT_EQ(11u, Two.get().getFileIDSize(M2));
}

TEST(SourceManagerForFileTest, RefusedNamesGiveNoMainFile) {
  struct Row {
    const char *Name;
    int Error;
  };
  // A trailing slash gives EISDIR whatever stands before it, while a dot after the slash gives
  // ENOTDIR.
  const Row Rows[] = {{"dir/", EISDIR}, {"x.cc/", EISDIR},
                      {"x.cc/.", ENOTDIR}};
  for (const Row &R : Rows) {
    ::testing::internal::CaptureStderr();
    SourceManagerForFile Bundle(R.Name, "int x;");
    // Reading the output also ends the capture, which must happen before the next round starts
    // another. A refusal prints nothing and is told through getError().
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr()) << R.Name;
    EXPECT_FALSE(Bundle.isValid()) << R.Name;
    EXPECT_EQ(R.Error, Bundle.getError().value()) << R.Name;
    // The manager can still be fetched after a refusal.
    SourceManager &SM = Bundle.get();
    EXPECT_TRUE(SM.getMainFileID().isInvalid());
    // Queries on the missing file give the recovery values.
    bool Invalid = false;
    SM.getBufferData(SM.getMainFileID(), &Invalid);
    EXPECT_TRUE(Invalid);
  }
}

} // namespace
