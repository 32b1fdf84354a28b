// The shared test helpers: a wrong diff or a golden runner that passes
// silently would hide faults in every layer's tests.

#include "test/testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>

using namespace testsupport;

namespace {

TEST(TestSupportTest, UnifiedDiff) {
  struct Case {
    const char *Expected, *Actual, *Diff;
  } Cases[] = {
      {"a\n", "a\n", ""},
      {"a\nb\nc\n", "a\nB\nc\n",
       "--- e\n+++ a\n@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n"},
      // Far-apart changes give separate hunks with three lines of context.
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", "x\n2\n3\n4\n5\n6\n7\n8\n9\ny\n",
       "--- e\n+++ a\n@@ -1,4 +1,4 @@\n-1\n+x\n 2\n 3\n 4\n"
       "@@ -7,4 +7,4 @@\n 7\n 8\n 9\n-10\n+y\n"},
      // A missing final newline and a trailing blank are visible.
      {"a\n", "a", "--- e\n+++ a\n@@ -1 +1 @@\n-a\n+a\n"
                   "\\ No newline at end of file\n"},
      {"a\tb\n", "a\tb \n", "--- e\n+++ a\n@@ -1 +1 @@\n-a\\tb\n+a\\tb\\x20\n"},
      {"", "new\n", "--- e\n+++ a\n@@ -0,0 +1 @@\n+new\n"},
      {"old\n", "", "--- e\n+++ a\n@@ -1 +0,0 @@\n-old\n"},
  };
  for (const Case &C : Cases)
    EXPECT_EQ(C.Diff, unifiedDiff(C.Expected, C.Actual, "e", "a"))
        << C.Expected << "|" << C.Actual;
}

TEST(TestSupportTest, TextEqualsShowsTheDiff) {
  EXPECT_TEXT_EQ("same\n", std::string("same\n"));
  // EXPECT_NONFATAL_FAILURE passes when its statement fails exactly once with a message holding
  // the given text, so this line needs the comparison to fail.
  EXPECT_NONFATAL_FAILURE(EXPECT_TEXT_EQ("x\n", "y\n"), "@@ -1 +1 @@\n-x\n+y");
}

// The dot and the parentheses are regex operators. An unescaped dot would accept "axb(c)", and a
// pattern not anchored at its end would accept the text followed by "more".
TEST(TestSupportTest, ExactlyMatchesOnlyTheText) {
  EXPECT_THAT("a.b(c)\n", ::testing::ContainsRegex(exactly("a.b(c)\n")));
  EXPECT_THAT("axb(c)\n",
              ::testing::Not(::testing::ContainsRegex(exactly("a.b(c)\n"))));
  EXPECT_THAT("a.b(c)\nmore",
              ::testing::Not(::testing::ContainsRegex(exactly("a.b(c)\n"))));
}

TEST(TestSupportTest, TempDirHonoursTMPDIRAndCleansUp) {
  // Outer is made before TMPDIR changes, so Inner, made afterwards, must land inside it.
  TempDir Outer;
  ScopedEnv Saved("TMPDIR");
  setenv("TMPDIR", Outer.path().c_str(), 1);
  // Declared outside the block so that the path can still be tested after Inner's destructor has
  // run.
  std::string Made;
  {
    TempDir Inner;
    Made = Inner.path();
    EXPECT_EQ(0u, Made.find(Outer.path() + "/")) << Made;
    // Neither "a" nor "a/b" exists yet, so write has to make the parent directories first.
    std::string File = Inner.write("a/b/c.txt", "text");
    EXPECT_EQ("text", readFile(File));
    // A directory without permissions is removed too.
    Inner.makeDir("locked/inside");
    // With mode 0 an ordinary user can neither list nor enter the directory, so a plain recursive
    // delete would stop at "locked".
    ASSERT_EQ(0, ::chmod((Inner / "locked").c_str(), 0));
  }
  EXPECT_FALSE(exists(Made));
}

TEST(TestSupportTest, ChildProcesses) {
  ChildResult R = runInChild([] {
    std::fputs("out", stdout);
    std::fputs("err", stderr);
    return 7;
  });
  EXPECT_EQ(7, R.Status);
  EXPECT_EQ("out", R.Out);
  EXPECT_EQ("err", R.Err);
  // Death by a signal is reported the way shells do it, as 128 plus the signal number. The default
  // action is restored first so that an inherited handler cannot change how the child ends.
  EXPECT_EQ(128 + SIGABRT, runInChild([] {
              std::signal(SIGABRT, SIG_DFL);
              std::abort();
              return 0;
            }).Status);

  // One run covers the arguments, the environment and all three streams: cat copies the input to
  // standard output and the shell writes V to standard error. The list includes argv[0], here
  // "sh".
  ChildResult P = runProgram("/bin/sh", {"sh", "-c", "cat; echo \"$V\" >&2"},
                             {"V=value"}, "input");
  EXPECT_EQ(0, P.Status);
  EXPECT_EQ("input", P.Out);
  EXPECT_EQ("value\n", P.Err);
  // A program that cannot be started gives 127, the status shells use for a command not found.
  EXPECT_EQ(127, runProgram("/nonexistent/program", {"x"}).Status);

  // A failed assertion inside the child fails the calling test, here
  // itself a child, and shows the assertion's message.
  ChildResult Failed = runInChild([] {
    expectInChild([] { EXPECT_EQ(1, 2) << "in the grandchild"; });
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  EXPECT_EQ(1, Failed.Status);
  EXPECT_THAT(Failed.Out, ::testing::HasSubstr("the child failed"));
  EXPECT_THAT(Failed.Out, ::testing::HasSubstr("in the grandchild"));
  // The passing counterpart shows that the 1 above came from the assertion and not from nesting
  // the children.
  EXPECT_EQ(0, runInChild([] {
              expectInChild([] { EXPECT_EQ(1, 1); });
              return ::testing::Test::HasFailure() ? 1 : 0;
            }).Status);
  // Standard error is held to the pattern.
  EXPECT_NONFATAL_FAILURE(expectInChild({}, "^wanted$", [] {}), "wanted");
  expectInChild({}, exactly("said\n"), [] { std::fputs("said\n", stderr); });
}

// The stages share Dir and build on the files left by earlier ones, so their order matters.
TEST(TestSupportTest, GoldenRunner) {
  TempDir Dir;
  Dir.write("one.in", "abc\n");
  Dir.write("one.expected", "ABC\n");
  Dir.write("two.in", "x\n");
  Dir.write("two.style", "upper");
  // The blank line between the two arguments must not turn into an empty argument.
  Dir.write("two.args", "-a\n\n-b\n");
  Dir.write("two.expected", "X\n");
  auto Upper = [](const GoldenCase &C) {
    std::string Out = C.Input;
    for (char &Ch : Out)
      Ch = char(std::toupper(static_cast<unsigned char>(Ch)));
    return Out;
  };
  EXPECT_EQ((std::vector<std::string>{"one", "two"}),
            goldenCaseNames(Dir.path()));
  GoldenCase Two = loadGoldenCase(Dir.path(), "two");
  EXPECT_EQ("upper", Two.side("style"));
  EXPECT_TRUE(Two.hasSide("args"));
  EXPECT_FALSE(Two.hasSide("env"));
  EXPECT_EQ((std::vector<std::string>{"-a", "-b"}), Two.sideLines("args"));
  EXPECT_EQ("two_x", goldenTestName("two.x"));

  ScopedEnv Saved("QUORL_UPDATE_GOLDEN");
  // An update setting inherited from the caller would rewrite the expectations instead of
  // comparing against them.
  unsetenv("QUORL_UPDATE_GOLDEN");
  runGoldenDirectory(Dir.path(), Upper);

  // A wrong output fails with a diff; a missing expectation fails.
  Dir.write("one.expected", "ABD\n");
  EXPECT_NONFATAL_FAILURE(runGoldenDirectory(Dir.path(), Upper),
                          "-ABD\n+ABC");
  Dir.write("three.in", "new\n");
  // Only "three" is checked here. The whole directory would also report the wrong "one", and the
  // macro accepts a single failure.
  EXPECT_NONFATAL_FAILURE(checkGoldenCase(Dir.path(), "three", Upper),
                          "missing");
  // An expectation without input is a mistake, so is an empty directory.
  Dir.write("orphan.expected", "");
  TempDir Empty;
  EXPECT_NONFATAL_FAILURE(runGoldenDirectory(Empty.path(), Upper),
                          "no golden case");

  // Updating writes every output, then the cases pass as they are.
  setenv("QUORL_UPDATE_GOLDEN", "1", 1);
  ::remove((Dir / "orphan.expected").c_str());
  // The orphan had to go first, since an expectation without input fails the run. Updating then
  // replaces the wrong one.expected and creates three.expected.
  runGoldenDirectory(Dir.path(), Upper);
  EXPECT_EQ("ABC\n", readFile(Dir / "one.expected"));
  EXPECT_EQ("NEW\n", readFile(Dir / "three.expected"));
  // The value "0" turns updating off, so the last run really compares with the files just written.
  setenv("QUORL_UPDATE_GOLDEN", "0", 1);
  EXPECT_FALSE(updatingGolden());
  runGoldenDirectory(Dir.path(), Upper);
}

TEST(TestSupportTest, GoldenRunnerRejectsOrphanExpectations) {
  TempDir Dir;
  // Case "a" passes with empty input and output, which leaves the orphan as the single failure.
  Dir.write("a.in", "");
  Dir.write("a.expected", "");
  Dir.write("b.expected", "");
  EXPECT_NONFATAL_FAILURE(
      runGoldenDirectory(Dir.path(), [](const GoldenCase &) { return ""; }),
      "b.expected has no b.in");
}

} // namespace
