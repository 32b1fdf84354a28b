/*
 * Exercises applying a set of text edits in two forms: one takes a string and returns an edited
 * copy or an error, the other passes the edits through a rewriter to files on disk. The string
 * tests compare with fixed results and with edits made by hand in random rounds. The file tests
 * use the fixture's shared file, source and rewriter objects, so edits gather in the rewriter and
 * reach the disk when the changed files are written. An edit that does not fit fails the string
 * form as a whole, while the rewriter form returns false yet keeps the edits that fit.
 */
#include "tooling/ApplyReplacements.h"

#include "basic/Diagnostic.h"
#include "basic/FileManager.h"
#include "basic/LangOptions.h"
#include "basic/SourceManager.h"
#include "rewrite/Rewriter.h"
#include "support/MemoryBuffer.h"
#include "support/VirtualFileSystem.h"
#include "test/testsupport/SourceFixture.h"
#include "test/testsupport/TempDir.h"
#include "test/testsupport/Files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

using namespace quorl;
using namespace quorl::tooling;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

// Adds the edits one at a time in the order given. A refused edit marks the test as failed, but
// the loop goes on and the set is still returned.
Replacements set(std::vector<Replacement> Rs) {
  Replacements Result;
  for (const Replacement &R : Rs) {
    oxil::Error E = Result.add(R);
    EXPECT_FALSE(bool(E)) << R.toString();
    // The check above only looks at the error, so it is consumed here; a refused edit then shows
    // up as a test failure and not as an unhandled error.
    oxil::consumeError(std::move(E));
  }
  return Result;
}

// In the second row offsets 3 and 4 are the two blanks, which become one, and offset 6 is the
// blank before the semicolon, which goes. In the third, "a" at 0 is dropped, "<>" enters before
// "c" at 2 and "e" at 4 becomes "EEE", none of them shifted by the others.
TEST(ApplyReplacementsTest, ToText) {
  struct Case {
    const char *Code;
    std::vector<Replacement> Set;
    const char *Expected;
  } Cases[] = {
      {"int  a ;", {}, "int  a ;"},
      {"int  a ;",
       {Replacement("x.cc", 3, 2, " "), Replacement("x.cc", 6, 1, "")},
       "int a;"},
      // Offsets refer to the text before any edit, whatever the order.
      {"abcdef",
       {Replacement("f", 4, 1, "EEE"), Replacement("f", 0, 1, ""),
        Replacement("f", 2, 0, "<>")},
       "b<>cdEEEf"},
      // An insertion before a replacement at its offset stays before it.
      {"0123456789",
       {Replacement("f", 5, 3, "R"), Replacement("f", 5, 0, "ins")},
       "01234insR89"},
      // The path is not used.
      {"abc", {Replacement("some/other/file.h", 1, 1, "B")}, "aBc"},
      // An insertion at the very end fits; so does one into empty text.
      {"abc", {Replacement("f", 3, 0, "!")}, "abc!"},
      {"", {Replacement("f", 0, 0, "new")}, "new"},
      {"abc", {Replacement("f", 0, 3, "")}, ""},
  };
  for (const Case &C : Cases) {
    oxil::Expected<std::string> Result =
        applyAllReplacements(C.Code, set(C.Set));
    // Must stop the test on failure, because the next line dereferences the result.
    ASSERT_TRUE(bool(Result)) << C.Code;
    EXPECT_EQ(C.Expected, *Result) << C.Code;
  }
}

// The text is three characters long, so offset plus length may reach 3 at most. For offset 1 and
// length 4294967295 a 32-bit sum would wrap to 0 and look valid, so the bounds must be checked
// without it. The message shows "<stdin>" although the edit was made with "f.cc".
TEST(ApplyReplacementsTest, EditsOutsideTheTextFail) {
  struct Case {
    unsigned Offset, Length;
    const char *Shown;
  } Cases[] = {
      {4, 0, "<stdin>: 4:+0:\"x\""},
      {2, 2, "<stdin>: 2:+2:\"x\""},
      {0, 4, "<stdin>: 0:+4:\"x\""},
      {1, 4294967295u, "<stdin>: 1:+4294967295:\"x\""}, // no wrap-around
      {4294967295u, 0, "<stdin>: 4294967295:+0:\"x\""},
      {4294967295u, 4294967295u, "<stdin>: 4294967295:+4294967295:\"x\""},
  };
  for (const Case &C : Cases) {
    oxil::Expected<std::string> Result = applyAllReplacements(
        "abc", set({Replacement("f.cc", C.Offset, C.Length, "x")}));
    ASSERT_FALSE(bool(Result)) << C.Shown;
    std::string Message = oxil::toString(Result.takeError());
    EXPECT_EQ(std::string("Failed to apply a replacement.\n"
                          "Existing replacement: ") +
                  C.Shown,
              Message);
  }
  // One bad edit fails the whole text; nothing half-edited comes back.
  oxil::Expected<std::string> Mixed = applyAllReplacements(
      "abc", set({Replacement("f", 0, 1, "A"), Replacement("f", 3, 1, "")}));
  // The edit at 0 fits; the one at 3 wants a character where the text has already ended.
  ASSERT_FALSE(bool(Mixed));
  oxil::consumeError(Mixed.takeError());
}

// The fixed seed lets a failing round be repeated. Texts run from 0 to 299 printable characters,
// so empty input can come up too.
TEST(ApplyReplacementsTest, AgreesWithPlainStringEdits) {
  std::mt19937 Rng(4242);
  for (int Round = 0; Round < 500; ++Round) {
    std::string Code;
    for (unsigned I = 0, N = Rng() % 300; I < N; ++I)
      Code += char(' ' + Rng() % 90);
    Replacements Rs;
    for (unsigned I = 0, N = Rng() % 12; I < N; ++I) {
      unsigned Offset = Rng() % (Code.size() + 1);
      // Capped by what is left after the offset, so each edit fits: with 10 characters and offset
      // 8, the length is 0, 1 or 2. An offset at the very end leaves just an insertion.
      unsigned Length = Rng() % (std::min<size_t>(Code.size() - Offset, 9) + 1);
      std::string Text(Rng() % 5, char('A' + Rng() % 26));
      // Random edits may collide and be refused. That is expected here, so the error is dropped
      // and both sides of the comparison work from what the set holds.
      oxil::consumeError(Rs.add(Replacement("f", Offset, Length, Text)));
    }
    std::string Expected = Code;
    // Going from the last edit to the first keeps the earlier offsets valid, since a change of
    // length moves only the text behind it. At a shared offset the replacement is made first, and
    // the insertion then lands in front of it.
    for (auto I = Rs.rbegin(), E = Rs.rend(); I != E; ++I)
      Expected.replace(I->getOffset(), I->getLength(),
                       I->getReplacementText().str());
    oxil::Expected<std::string> Result = applyAllReplacements(Code, Rs);
    ASSERT_TRUE(bool(Result));
    ASSERT_EQ(Expected, *Result) << "code " << Code;
  }
}


/// Real files in a temporary directory, edited through a rewriter.
class ApplyThroughRewriterTest : public ::testing::Test,
                                 protected testsupport::SourceFixture {
protected:
  TempDir Dir;
};

TEST_F(ApplyThroughRewriterTest, AppliesWhatFitsAndWritesIt) {
  std::string Path = Dir.write("f.cc", "int  x;\n");
  Replacements Rs = set({Replacement(Path, 3, 2, " "),
                         Replacement(Path, 6, 0, " = 0"),
                         Replacement(Path, 8, 2, "")}); // past the end
  // The text has 8 characters, so the third edit cannot apply and the call returns false; the
  // first two must still be in the rewriter.
  EXPECT_FALSE(applyAllReplacements(Rs, Rewrite));
  Replacements Unnamed = set({Replacement("", 0, 0, "x")});
  EXPECT_FALSE(applyAllReplacements(Unnamed, Rewrite));
  Replacements Missing = set({Replacement(Dir / "missing.cc", 0, 0, "x")});
  EXPECT_FALSE(applyAllReplacements(Missing, Rewrite));
  // Capturing starts after the failed calls, so the empty output checked below speaks for the
  // writing step alone.
  testing::internal::CaptureStderr();
  // False means success here, the reverse of the apply calls.
  EXPECT_FALSE(Rewrite.overwriteChangedFiles());
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ("int x = 0;\n", readFile(Path));
}

TEST_F(ApplyThroughRewriterTest, ReplacementFromLocation) {
  std::string Path = Dir.write("g.cc", "void f();\n");
  auto Entry = FileMgr.getFile(Path);
  ASSERT_TRUE(bool(Entry));
  FileID FID = SM.createFileID(*Entry, SourceLocation(), SrcMgr::C_User);
  // Offset 5 in "void f();" is the "f", so this edit renames the function.
  Replacement R(SM, SM.getLocForStartOfFile(FID).getLocWithOffset(5), 1, "g");
  EXPECT_EQ(Path + ": 5:+1:\"g\"", R.toString());
  EXPECT_TRUE(R.apply(Rewrite));
  // Goes to the same rewriter as the rename, so a single write puts both edits in the file.
  EXPECT_TRUE(applyAllReplacements(set({Replacement(Path, 0, 4, "int")}),
                                   Rewrite));
  EXPECT_FALSE(Rewrite.overwriteChangedFiles());
  EXPECT_EQ("int g();\n", readFile(Path));

  // From ranges: a token range reaches to the end of its last token.
  SourceLocation Start = SM.getLocForStartOfFile(FID);
  // A token range from 0 to 5 takes in the whole token "f" and gives 6, while the character range
  // stops before offset 5. Start and end both at 0 give 4, the length of "void".
  struct Case {
    CharSourceRange Range;
    unsigned Offset, Length;
  } Cases[] = {
      {CharSourceRange::getTokenRange(Start, Start.getLocWithOffset(5)), 0, 6},
      {CharSourceRange::getCharRange(Start, Start.getLocWithOffset(5)), 0, 5},
      {CharSourceRange::getTokenRange(Start.getLocWithOffset(5),
                                      Start.getLocWithOffset(6)),
       5, 2},
      {CharSourceRange::getTokenRange(Start, Start), 0, 4},
  };
  for (const Case &C : Cases) {
    Replacement FromRange(SM, C.Range, "t", LangOpts);
    EXPECT_EQ(Path, FromRange.getFilePath());
    EXPECT_EQ(C.Offset, FromRange.getOffset());
    EXPECT_EQ(C.Length, FromRange.getLength());
    // Leaving out the language options must measure these tokens the same way.
    Replacement Defaulted(SM, C.Range, "t");
    EXPECT_EQ(FromRange, Defaulted);
  }

  // A buffer without a file entry gives an edit that is not applicable.
  FileID Buffer = SM.createFileID(
      std::move(*oxil::MemoryBuffer::getMemBufferCopy("abc", "buffer")));
  Replacement FromBuffer(SM, SM.getLocForStartOfFile(Buffer), 1, "x");
  EXPECT_FALSE(FromBuffer.isApplicable());
  EXPECT_EQ(0u, FromBuffer.getOffset());
  Replacement FromNowhere(SM, SourceLocation(), 1, "x");
  EXPECT_FALSE(FromNowhere.isApplicable());
  // A range whose ends lie in different files has an all-ones length.
  Replacement Across(
      SM,
      CharSourceRange::getCharRange(Start, SM.getLocForStartOfFile(Buffer)),
      "", LangOpts);
  // The start still supplies the path, so the length is what reveals the bad range.
  EXPECT_EQ(4294967295u, Across.getLength());
  EXPECT_EQ(Path, Across.getFilePath());
}

} // namespace
