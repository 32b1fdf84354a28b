//===- StyleResolutionTest.cpp - The style and language of one file -------===//

#include "format/FormatStyle.h"

#include "support/MemoryBuffer.h"
#include "support/VirtualFileSystem.h"
#include "test/testsupport/TempDir.h"

#include "gtest/gtest.h"

using namespace quorl::format;
using LK = FormatStyle::LanguageKind;
using testsupport::TempDir;

namespace {

// Case matters for some extensions and not for others: .java, .m, .mm and .h match in lower case
// only, so "Foo.JAVA" and "a.H" are C++, while .js, .td, .cs and .pb.txt match in upper case too.
// A dot in a directory name does not count, so "dir.java/a" has no extension.
TEST(StyleResolutionTest, LanguageFromTheFileName) {
  struct Row {
    const char *Name;
    LK Language;
  } Rows[] = {
      {"a.java", LK::Java},         {"Foo.JAVA", LK::Cpp},
      {"a.js", LK::JavaScript},     {"Foo.JS", LK::JavaScript},
      {"a.mjs", LK::JavaScript},    {"a.ts", LK::JavaScript},
      {"a.Ts", LK::JavaScript},     {"a.m", LK::ObjC},
      {"a.M", LK::Cpp},             {"a.mm", LK::ObjC},
      {"a.MM", LK::Cpp},            {"a.proto", LK::Proto},
      {"a.PROTODEVEL", LK::Proto},  {"a.textpb", LK::TextProto},
      {"x.pb.txt", LK::TextProto},  {"x.PB.TXT", LK::TextProto},
      {"a.textproto", LK::TextProto}, {"a.asciipb", LK::TextProto},
      {"a.td", LK::Morvane},        {"a.TD", LK::Morvane},
      {"a.cs", LK::CSharp},         {"a.CS", LK::CSharp},
      {"a.cpp", LK::Cpp},           {"a.h", LK::ObjC},
      {"a.hpp", LK::Cpp},           {"a.H", LK::Cpp},
      {"a.txt", LK::Cpp},           {"Makefile", LK::ObjC},
      {"", LK::ObjC},               {"dir.java/a", LK::ObjC},
      {"/p/q.m/a.mm", LK::ObjC},
  };
  // Headers with the extension ".h" and names without an extension are
  // C++ unless their code reads as Objective-C, as this code does.
  for (const Row &R : Rows)
    EXPECT_EQ(guessLanguage(R.Name, "@interface Foo\n@end\n"), R.Language)
        << R.Name;
  // These four names gave Objective-C in the table above. With plain C++ code they give C++, so it
  // is the code that made the difference.
  for (const char *Name : {"a.h", "Makefile", "", "dir.java/a"})
    EXPECT_EQ(guessLanguage(Name, "int f();\n"), LK::Cpp) << Name;
  // Other extensions never have their code looked at.
  for (const char *Name : {"a.hh", "a.cc", "a.h.in"})
    EXPECT_EQ(guessLanguage(Name, "@interface Foo\n@end\nNSString *S;\n"),
              LK::Cpp)
        << Name;
}

struct StyleCase {
  const char *StyleName;
  const char *FileName;
  const char *Fallback;
  FormatStyle Expected;
};

// Styles named directly or given inline: no file system is looked at.
TEST(StyleResolutionTest, NamedAndInlineStyles) {
  auto withColumns = [](FormatStyle S, unsigned Columns) {
    S.ColumnLimit = Columns;
    return S;
  };
  // getMozillaStyle takes no language, so the one that the file name "x.java" leads to is filled
  // in by hand.
  auto asLanguage = [](FormatStyle S, LK Language) {
    S.Language = Language;
    return S;
  };
  StyleCase Rows[] = {
      {"google", "a.cpp", "OXIL", getGoogleStyle(LK::Cpp)},
      {"GOOGLE", "a.js", "none", getGoogleStyle(LK::JavaScript)},
      {"Chromium", "x.java", "OXIL", getChromiumStyle(LK::Java)},
      {"Mozilla", "x.java", "OXIL", asLanguage(getMozillaStyle(), LK::Java)},
      {"none", "a.cc", "OXIL", getNoStyle()},
      {"{ BasedOnStyle: Google }", "a.cpp", "OXIL", getGoogleStyle(LK::Cpp)},
      {"{BasedOnStyle: Mozilla, ColumnLimit: 100}", "a.cpp", "OXIL",
       withColumns(getMozillaStyle(), 100)},
      {"{ColumnLimit: 3}", "a.proto", "OXIL",
       withColumns(getOXILStyle(LK::Proto), 3)},
      {"{Language: Java, IndentWidth: 4}", "A.java", "OXIL", [] {
         FormatStyle S = getOXILStyle(LK::Java);
         S.IndentWidth = 4;
         return S;
       }()},
  };
  for (const StyleCase &R : Rows) {
    SCOPED_TRACE(R.StyleName);
    oxil::Expected<FormatStyle> S =
        getStyle(R.StyleName, R.FileName, R.Fallback);
    // What is streamed into a gtest assertion is evaluated only when it fails, so takeError is not
    // called on a good result and S can still be read on the next line.
    ASSERT_TRUE(bool(S)) << oxil::toString(S.takeError());
    EXPECT_EQ(configurationAsText(*S), configurationAsText(R.Expected));
  }
}

// Turns a lookup into text. A success becomes "(no error)", so a lookup that should have failed
// shows up as a plain text mismatch. The result is taken by value and used up here.
std::string errorOf(oxil::Expected<FormatStyle> S) {
  if (S)
    return "(no error)";
  return oxil::toString(S.takeError());
}

TEST(StyleResolutionTest, BadStyleAndFallbackNames) {
  struct Row {
    const char *StyleName;
    const char *FileName;
    const char *Fallback;
    const char *Error;
  } Rows[] = {
      {"Nonsense", "a.cpp", "OXIL", "Invalid value for -style"},
      {"", "a.cpp", "OXIL", "Invalid value for -style"},
      {"OXIL", "a.cpp", "Nonsense", "Invalid fallback style \"Nonsense"},
      // The fallback is checked even when it would not be needed.
      {"google", "a.cpp", "", "Invalid fallback style \""},
      {"{ColumnLimit: 1", "a.cpp", "OXIL",
       "Error parsing -style: Invalid argument"},
      {"{Language: Java}", "a.cpp", "OXIL", "Error parsing -style: Unsuitable"},
      {"{Foo: 1}", "a.cpp", "OXIL", "Error parsing -style: Invalid argument"},
      {"{BasedOnStyle: Nonsense}", "a.cpp", "OXIL",
       "Error parsing -style: Invalid argument"},
  };
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.StyleName);
    // Broken YAML prints a message to stderr, which is caught and dropped to keep the test log
    // readable. gtest allows one capture at a time, so each has to be ended before the next row
    // starts its own.
    testing::internal::CaptureStderr();
    std::string Error = errorOf(getStyle(R.StyleName, R.FileName, R.Fallback));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Error, R.Error);
  }
}

// Configuration trees in a temporary directory on disk.
class ConfigTree : public testing::Test {
protected:
  std::string dir(const std::string &Name) { return Root.makeDir(Name); }
  // Returns the path of the written file, from which the tests on error messages build their
  // expected text.
  std::string write(const std::string &Name, const std::string &Text) {
    return Root.write(Name, Text);
  }
  // StyleName defaults to "file", the name that makes getStyle search for configuration files,
  // starting in the directory of File and going up.
  oxil::Expected<FormatStyle> styleFor(const std::string &File,
                                       const char *Fallback = "OXIL",
                                       const char *StyleName = "file") {
    return getStyle(StyleName, Root / File, Fallback);
  }

  TempDir Root;
};

TEST_F(ConfigTree, NearestFileWins) {
  dir("a");
  dir("a/b");
  // The indents 7 and 5 both differ from the base style's 2, so a lookup that found no file could
  // not pass by chance.
  write(".quorl-format", "IndentWidth: 7\n");
  write("a/_quorl-format", "IndentWidth: 5\n");
  write("a/b/x.cpp", "");

  // a/b holds no configuration, so the search climbs one level and stops at a, before it gets to
  // the 7 at the root.
  oxil::Expected<FormatStyle> Deep = styleFor("a/b/x.cpp");
  ASSERT_TRUE(bool(Deep)) << oxil::toString(Deep.takeError());
  EXPECT_EQ(Deep->IndentWidth, 5u);

  oxil::Expected<FormatStyle> Top = styleFor("y.cpp");
  ASSERT_TRUE(bool(Top)) << oxil::toString(Top.takeError());
  EXPECT_EQ(Top->IndentWidth, 7u);

  // The file need not exist, and "FILE" is "file".
  oxil::Expected<FormatStyle> Missing =
      styleFor("a/b/missing.cpp", "OXIL", "FILE");
  ASSERT_TRUE(bool(Missing)) << oxil::toString(Missing.takeError());
  EXPECT_EQ(Missing->IndentWidth, 5u);
}

TEST_F(ConfigTree, DotNameBeforeUnderscoreName) {
  write(".quorl-format", "IndentWidth: 3\n");
  write("_quorl-format", "IndentWidth: 9\n");
  oxil::Expected<FormatStyle> S = styleFor("x.cpp");
  ASSERT_TRUE(bool(S)) << oxil::toString(S.takeError());
  EXPECT_EQ(S->IndentWidth, 3u);
}

TEST_F(ConfigTree, UnsuitableFilesAreSkipped) {
  dir("sub");
  write("_quorl-format", "IndentWidth: 9\n");
  // This file speaks for C++ alone. For x.js it is passed over, and the search goes on to the root
  // file, which names no language and so fits: hence the 9. For x.cpp the same file is suitable
  // and gives 3.
  write("sub/.quorl-format", "Language: Cpp\nIndentWidth: 3\n");

  oxil::Expected<FormatStyle> JS = styleFor("sub/x.js");
  ASSERT_TRUE(bool(JS)) << oxil::toString(JS.takeError());
  EXPECT_EQ(JS->Language, LK::JavaScript);
  EXPECT_EQ(JS->IndentWidth, 9u);

  oxil::Expected<FormatStyle> Cpp = styleFor("sub/x.cpp");
  ASSERT_TRUE(bool(Cpp)) << oxil::toString(Cpp.takeError());
  EXPECT_EQ(Cpp->IndentWidth, 3u);
}

TEST_F(ConfigTree, EveryUnsuitableFileIsNamed) {
  dir("sub");
  std::string Outer = write("_quorl-format", "Language: Proto\n");
  std::string Inner = write("sub/.quorl-format", "Language: Cpp\n");
  // Its first document already names a language, so the file has no defaults for others, and
  // neither JavaScript nor Objective-C can use it.
  std::string InnerUnderscore =
      write("sub/_quorl-format", "---\nLanguage: Java\n---\nLanguage: Cpp\n");
  // Paths are listed in search order: the nearest directory first, and within it the dot name
  // before the underscore name. An unsuitable dot file does not hide the underscore file next to
  // it. The expected list assumes that no directory above the temporary one holds a configuration.
  EXPECT_EQ(errorOf(styleFor("sub/x.js")),
            "Configuration file(s) do(es) not support JavaScript: " + Inner +
                ", " + InnerUnderscore + ", " + Outer);
  EXPECT_EQ(errorOf(styleFor("sub/x.m")),
            "Configuration file(s) do(es) not support Objective-C: " + Inner +
                ", " + InnerUnderscore + ", " + Outer);
}

TEST_F(ConfigTree, BrokenFilesStopTheSearch) {
  struct Row {
    const char *Text;
    const char *Message;
  } Rows[] = {
      {"", "Invalid argument"},
      {"\n\n  \n", "Invalid argument"},
      {"IndentWidth: many\n", "Invalid argument"},
      {"BasedOnStyle: Nonsense\n", "Invalid argument"},
      {"---\nIndentWidth: 1\n---\nIndentWidth: 2\n", "Invalid argument"},
  };
  // A good file one level up. If the search went on past a broken one, the lookup would succeed
  // with this file and errorOf would give "(no error)".
  write("_quorl-format", "IndentWidth: 9\n");
  dir("sub");
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.Text);
    std::string Path = write("sub/.quorl-format", R.Text);
    testing::internal::CaptureStderr();
    std::string Error = errorOf(styleFor("sub/x.cpp"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Error, "Error reading " + Path + ": " + R.Message);
  }
}

TEST_F(ConfigTree, DirectoryNamedLikeAConfigurationIsSkipped) {
  // A directory takes the name that is looked for first. The 6 shows that the search then tries
  // the underscore name in the same place.
  dir(".quorl-format");
  write("_quorl-format", "IndentWidth: 6\n");
  oxil::Expected<FormatStyle> S = styleFor("x.cpp");
  ASSERT_TRUE(bool(S)) << oxil::toString(S.takeError());
  EXPECT_EQ(S->IndentWidth, 6u);
}

// Without any configuration file on the way up, the fallback style is the
// result; an in-memory tree makes sure nothing above the file has one.
TEST(StyleResolutionTest, FallbackWhenNoFileExists) {
  oxil::IntrusiveRefCntPtr<oxil::vfs::InMemoryFileSystem> FS(
      new oxil::vfs::InMemoryFileSystem);
  FS->addFile("/p/q/x.cpp", 0, oxil::MemoryBuffer::getMemBuffer("int x;"));
  FS->addFile("/p/q/x.java", 0, oxil::MemoryBuffer::getMemBuffer(""));

  oxil::Expected<FormatStyle> Google =
      getStyle("file", "/p/q/x.cpp", "Google", "", FS.get());
  ASSERT_TRUE(bool(Google)) << oxil::toString(Google.takeError());
  EXPECT_EQ(configurationAsText(*Google),
            configurationAsText(getGoogleStyle(LK::Cpp)));

  oxil::Expected<FormatStyle> None =
      getStyle("file", "/p/q/x.java", "none", "", FS.get());
  ASSERT_TRUE(bool(None)) << oxil::toString(None.takeError());
  // The "none" style switches formatting off, yet the language is still set from the file name.
  EXPECT_TRUE(None->DisableFormat);
  EXPECT_EQ(None->Language, LK::Java);

  // A relative name is taken against the file system's directory.
  ASSERT_FALSE(FS->setCurrentWorkingDirectory("/p"));
  FS->addFile("/p/.quorl-format", 0,
              oxil::MemoryBuffer::getMemBuffer("ColumnLimit: 33\n"));
  oxil::Expected<FormatStyle> Relative =
      getStyle("file", "q/x.cpp", "Google", "", FS.get());
  ASSERT_TRUE(bool(Relative)) << oxil::toString(Relative.takeError());
  EXPECT_EQ(Relative->ColumnLimit, 33u);
  // -2 is the value of the OXIL base style. The file is read over that style, and the Google
  // fallback has no effect once a configuration is found.
  EXPECT_EQ(Relative->AccessModifierOffset, -2);
}

TEST(StyleResolutionTest, ResolvedStyleKeepsItsConfigurationSet) {
  oxil::IntrusiveRefCntPtr<oxil::vfs::InMemoryFileSystem> FS(
      new oxil::vfs::InMemoryFileSystem);
  // The first document serves a.cc. The second is for another language and must still be reachable
  // from the resolved style.
  FS->addFile("/r/.quorl-format", 0,
              oxil::MemoryBuffer::getMemBuffer(
                  "---\nLanguage: Cpp\nIndentWidth: 3\n---\n"
                  "Language: TextProto\nBasedOnStyle: Google\n"));
  oxil::Expected<FormatStyle> S =
      getStyle("file", "/r/a.cc", "OXIL", "", FS.get());
  ASSERT_TRUE(bool(S)) << oxil::toString(S.takeError());
  EXPECT_EQ(S->IndentWidth, 3u);
  oxil::Optional<FormatStyle> Proto = S->GetLanguageStyle(LK::TextProto);
  ASSERT_TRUE(Proto);
  EXPECT_EQ(Proto->SpacesBeforeTrailingComments, 2u);
}

} // namespace
