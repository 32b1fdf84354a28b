/*
 * Checks path handling as operations on text, in posix and windows styles, mostly through tables
 * of inputs and expected results. forward() and backward() render an iteration as one bracketed
 * string, so a row can state a whole component sequence. The editing functions change a
 * SmallString in place and are judged by its final text. The last test steers the home and
 * temporary directory lookups through environment variables.
 */
#include "support/Path.h"

#include "test/testsupport/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace oxil;
namespace path = oxil::sys::path;
using path::Style;
using testsupport::ScopedEnv;

namespace {

// The brackets keep component borders visible: "[a][b]" and "[a/b]" would otherwise look alike.
std::string join(const std::vector<std::string> &Parts) {
  std::string Out;
  for (const std::string &P : Parts)
    Out += "[" + P + "]";
  return Out;
}

std::string forward(StringRef P, Style S = Style::posix) {
  std::vector<std::string> Parts;
  for (auto I = path::begin(P, S), E = path::end(P); I != E; ++I)
    Parts.push_back(I->str());
  return join(Parts);
}

std::string backward(StringRef P, Style S = Style::posix) {
  std::vector<std::string> Parts;
  for (auto I = path::rbegin(P, S), E = path::rend(P); I != E; ++I)
    Parts.push_back(I->str());
  return join(Parts);
}

TEST(PathTest, Components) {
  struct Row {
    const char *Path, *Forward, *Backward;
  };
  // A trailing separator yields a final "." component. Exactly two leading slashes before a name
  // form a root name such as "//net", while three are just the root. Repeated separators inside a
  // path count as one. The backward column mirrors the forward one.
  const Row Rows[] = {
      {"", "", ""},
      {"/", "[/]", "[/]"},
      {"a", "[a]", "[a]"},
      {"/usr/lib/", "[/][usr][lib][.]", "[.][lib][usr][/]"},
      {"//net/a", "[//net][/][a]", "[a][/][//net]"},
      {"///a", "[/][a]", "[a][/]"},
      {"a//b", "[a][b]", "[b][a]"},
      {"a/", "[a][.]", "[.][a]"},
      {"../x/./y", "[..][x][.][y]", "[y][.][x][..]"},
  };
  for (const Row &R : Rows) {
    EXPECT_EQ(R.Forward, forward(R.Path)) << R.Path;
    EXPECT_EQ(R.Backward, backward(R.Path)) << R.Path;
  }
}

TEST(PathTest, Decomposition) {
  struct Row {
    const char *Path, *RootName, *RootDir, *RootPath, *Relative, *Parent,
        *Filename, *Stem, *Ext;
  };
  // A path ending in a separator has "." as its filename, which is why the parent of "a/" is "a".
  // The stem ends at the last dot, so "a.tar.gz" splits into "a.tar" and ".gz", and ".bashrc" is
  // all extension with an empty stem. "." and ".." are exempt and have no extension.
  const Row Rows[] = {
      {"/", "", "/", "/", "", "", "/", "/", ""},
      {"/a", "", "/", "/", "a", "/", "a", "a", ""},
      {"a", "", "", "", "a", "", "a", "a", ""},
      {"a/", "", "", "", "a/", "a", ".", ".", ""},
      {"//net/a", "//net", "/", "//net/", "a", "//net/", "a", "a", ""},
      {"//net", "//net", "", "//net", "", "", "//net", "//net", ""},
      {"/x/.bashrc", "", "/", "/", "x/.bashrc", "/x", ".bashrc", "",
       ".bashrc"},
      {"a.tar.gz", "", "", "", "a.tar.gz", "", "a.tar.gz", "a.tar", ".gz"},
      {"d/..", "", "", "", "d/..", "d", "..", "..", ""},
      {"/usr/lib//", "", "/", "/", "usr/lib//", "/usr/lib", ".", ".", ""},
  };
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.Path);
    EXPECT_EQ(R.RootName, path::root_name(R.Path, Style::posix));
    EXPECT_EQ(R.RootDir, path::root_directory(R.Path, Style::posix));
    EXPECT_EQ(R.RootPath, path::root_path(R.Path, Style::posix));
    EXPECT_EQ(R.Relative, path::relative_path(R.Path, Style::posix));
    EXPECT_EQ(R.Parent, path::parent_path(R.Path, Style::posix));
    EXPECT_EQ(R.Filename, path::filename(R.Path, Style::posix));
    EXPECT_EQ(R.Stem, path::stem(R.Path, Style::posix));
    EXPECT_EQ(R.Ext, path::extension(R.Path, Style::posix));
  }
}

TEST(PathTest, WindowsStyle) {
  EXPECT_EQ("[c:][/][x]", forward("c:/x", Style::windows));
  EXPECT_EQ("[c:][\\][x][y]", forward("c:\\x\\y", Style::windows));
  EXPECT_EQ("c:", path::root_name("c:", Style::windows));
  EXPECT_EQ("", path::root_directory("c:", Style::windows));
  // A windows path needs both a root name and a root directory to be absolute: "c:" lacks the
  // directory and "/x" the name. In posix style the directory is enough.
  EXPECT_FALSE(path::is_absolute("c:", Style::windows));
  EXPECT_TRUE(path::is_absolute("c:/x", Style::windows));
  EXPECT_FALSE(path::is_absolute("/x", Style::windows));
  EXPECT_TRUE(path::is_absolute("/x", Style::posix));
  EXPECT_EQ("c:\\", path::root_path("c:\\a", Style::windows));
  EXPECT_EQ("b", path::filename("a\\b", Style::windows));
  EXPECT_EQ("a\\b", path::filename("a\\b", Style::posix));
  EXPECT_EQ("cd", path::filename("ab:cd", Style::windows));
}

TEST(PathTest, Append) {
  struct Row {
    const char *Base, *Component, *Expected;
  };
  // Leading slashes of the component are dropped and one separator is added only if the base does
  // not end in one. Slashes already in the base stay, so "a//" and "b/" give "a//b/".
  const Row Rows[] = {
      {"a", "b", "a/b"},   {"a", "/b", "a/b"},  {"a/", "//b", "a/b"},
      {"", "b", "b"},      {"/", "b", "/b"},    {"a", "", "a/"},
      {"a//", "b/", "a//b/"},
  };
  for (const Row &R : Rows) {
    SmallString<64> P(R.Base);
    // The StringRef matters for the empty component: it counts as a part and turns "a" into "a/",
    // whereas the empty C text further down adds nothing.
    path::append(P, Style::posix, StringRef(R.Component));
    EXPECT_EQ(R.Expected, P.str()) << R.Base << " + " << R.Component;
  }
  SmallString<64> P("x");
  path::append(P, "y", "z", "w");
  EXPECT_EQ("x/y/z/w", P.str());
  // An empty C text is an empty twine and adds nothing.
  SmallString<64> Q("x");
  path::append(Q, "", "y");
  EXPECT_EQ("x/y", Q.str());
  SmallString<64> W("a");
  path::append(W, Style::windows, "b");
  EXPECT_EQ("a\\b", W.str());
  // A component with a root name of its own is joined without a separator, hence "ac:x".
  SmallString<64> Drive("a");
  path::append(Drive, Style::windows, "c:x");
  EXPECT_EQ("ac:x", Drive.str());
}

TEST(PathTest, ReplaceExtension) {
  struct Row {
    const char *Path, *Ext, *Expected;
  };
  // Only a dot in the last component counts, so "dir.d/file" gains an extension instead of losing
  // ".d/file". The dot in the new extension is optional, and an empty extension removes the old
  // one.
  const Row Rows[] = {{"a.c", "h", "a.h"},
                      {"dir.d/file", ".x", "dir.d/file.x"},
                      {"a.b.c", "", "a.b"},
                      {"noext", "o", "noext.o"}};
  for (const Row &R : Rows) {
    SmallString<64> P(R.Path);
    path::replace_extension(P, R.Ext, Style::posix);
    EXPECT_EQ(R.Expected, P.str()) << R.Path;
  }
}

TEST(PathTest, RemoveDots) {
  struct Row {
    const char *Path;
    bool DotDot;
    const char *Expected;
    bool Changed;
  };
  // With DotDot false only "." parts and surplus separators go. With it true, ".." cancels the
  // part before it: in "a/../../b" the first removes "a" and the second has nothing left to
  // cancel, so it stays. Directly under the root such a ".." is dropped. Changed is false when the
  // text was already in its final form.
  const Row Rows[] = {
      {"a/./b/../c", true, "a/c", true},
      {"../a", true, "../a", false},
      {"/../a", true, "/a", true},
      {"a/./b/..", false, "a/b/..", true},
      {"a//b/", false, "a/b", true},
      {"./", true, "", true},
      {"a/b", true, "a/b", false},
      {"a/../../b", true, "../b", true},
      {"/a/b/../../..", true, "/", true},
  };
  for (const Row &R : Rows) {
    SmallString<64> P(R.Path);
    EXPECT_EQ(R.Changed, path::remove_dots(P, R.DotDot, Style::posix))
        << R.Path;
    EXPECT_EQ(R.Expected, P.str()) << R.Path;
  }
}

TEST(PathTest, Native) {
  // In posix style a single backslash becomes a slash, but a doubled one is kept as an escaped
  // backslash. Windows style converts each slash.
  SmallString<64> P("a\\b\\\\c");
  path::native(P, Style::posix);
  EXPECT_EQ("a/b\\\\c", P.str());
  SmallString<64> W("a/b/c");
  path::native(W, Style::windows);
  EXPECT_EQ("a\\b\\c", W.str());
  SmallString<64> Out;
  path::native("x\\y", Out, Style::posix);
  EXPECT_EQ("x/y", Out.str());
}

TEST(PathTest, HomeAndTempDirectories) {
  ScopedEnv Home("HOME"), TmpDir("TMPDIR"), Tmp("TMP"), Temp("TEMP"),
      TempDir("TEMPDIR");
  setenv("HOME", "/home/someone", 1);
  // The old text shows that the result replaces the contents instead of being appended.
  SmallString<64> H("old");
  ASSERT_TRUE(path::home_directory(H));
  EXPECT_EQ("/home/someone", H.str());

  unsetenv("TMPDIR");
  unsetenv("TMP");
  unsetenv("TEMPDIR");
  // TEMP is the only one of the four temporary variables left set, so the lookup has to pass over
  // the unset ones.
  setenv("TEMP", "/t3", 1);
  SmallString<64> T("junk");
  path::system_temp_directory(true, T);
  EXPECT_EQ("/t3", T.str());
  // A variable that is set but empty still wins: the result is empty although TEMP holds "/t3".
  setenv("TMPDIR", "", 1);
  path::system_temp_directory(true, T);
  EXPECT_EQ("", T.str());
  // With false the variables are not used, so the fixed directory comes back even though TEMP is
  // still set.
  path::system_temp_directory(false, T);
  EXPECT_EQ("/var/tmp/", T.str());
}

} // namespace
