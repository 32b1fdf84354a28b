//===- InPlaceFaultTest.cpp - In-place writing when writes fail ----------===//
//
// Runs the built program with -i over several files where writing one of
// them fails: the file over the size limit, a directory it may not write,
// a link to nowhere, a file replaced by a directory after it was read. The failed file keeps its text, no temporary file is
// left beside it, the other files are written, and the status is 1.
//
//===----------------------------------------------------------------------===//

#include "test/testsupport/ChildProcess.h"
#include "test/testsupport/Files.h"
#include "test/testsupport/TempDir.h"

#include "gtest/gtest.h"

#include <dirent.h>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using testsupport::ChildResult;
using testsupport::TempDir;

namespace {

const std::string Messy = "int  x ;\n";
const std::string Tidy = "int x;\n";

// The names in Dir, sorted.
std::vector<std::string> namesIn(const std::string &Dir) {
  std::vector<std::string> Names;
  if (DIR *D = opendir(Dir.c_str())) {
    while (dirent *E = readdir(D))
      if (std::string(E->d_name) != "." && std::string(E->d_name) != "..")
        Names.push_back(E->d_name);
    closedir(D);
  }
  std::sort(Names.begin(), Names.end());
  return Names;
}

ChildResult runShell(const std::string &Script) {
  return testsupport::runProgram("/bin/sh", {"sh", "-c", Script});
}

TEST(InPlaceFaultTest, FileOverTheSizeLimitIsReportedAndTheOthersWritten) {
  TempDir Dir;
  std::string Big;
  for (int I = 0; I < 300; ++I)
    Big += Messy;
  std::string BigPath = Dir.write("big.cpp", Big);
  std::string First = Dir.write("first.cpp", Messy);
  std::string Last = Dir.write("last.cpp", Messy);

  // A limit of one 512-byte block: the big file's rewrite cannot be
  // written, the small ones can.
  ChildResult R = runShell("ulimit -f 1; exec '" + std::string(QUORL_TOOL_PATH) +
                           "' -i '" + First + "' '" + BigPath + "' '" + Last +
                           "'");
  EXPECT_EQ(1, R.Status);
  EXPECT_EQ("", R.Out);
  EXPECT_NE(std::string::npos,
            R.Err.find("error: unable to write temporary file '" + BigPath +
                       "-"))
      << R.Err;
  EXPECT_NE(std::string::npos, R.Err.find("'File too large'")) << R.Err;
  EXPECT_EQ(Big, testsupport::readFile(BigPath));
  EXPECT_EQ(Tidy, testsupport::readFile(First));
  EXPECT_EQ(Tidy, testsupport::readFile(Last));
  EXPECT_EQ((std::vector<std::string>{"big.cpp", "first.cpp", "last.cpp"}),
            namesIn(Dir.path()));
}

TEST(InPlaceFaultTest, LinkToNowhereFailsAndTheOthersAreWritten) {
  TempDir Dir;
  std::string Good = Dir.write("good.cpp", Messy);
  std::string Link = Dir / "dangling.cpp";
  ASSERT_EQ(0, symlink((Dir / "nowhere.cpp").c_str(), Link.c_str()));
  ChildResult R = testsupport::runProgram(
      QUORL_TOOL_PATH, {QUORL_TOOL_PATH, "-i", Link, Good});
  EXPECT_EQ(1, R.Status);
  EXPECT_NE(std::string::npos, R.Err.find("No such file or directory"))
      << R.Err;
  EXPECT_EQ(Tidy, testsupport::readFile(Good));
  struct stat St;
  EXPECT_EQ(0, lstat(Link.c_str(), &St));
  EXPECT_TRUE(S_ISLNK(St.st_mode));
  EXPECT_EQ((std::vector<std::string>{"dangling.cpp", "good.cpp"}),
            namesIn(Dir.path()));
}

TEST(InPlaceFaultTest, ReadOnlyDirectoryFailsAndTheOthersAreWritten) {
  TempDir Dir;
  // The program runs as an unprivileged user where the tests run as root,
  // since root may write any directory.
  std::string Prefix;
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0)
      GTEST_SKIP() << "running as root without setpriv";
    Prefix = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  ASSERT_EQ(0, chmod(Dir.path().c_str(), 0755));
  std::string Tool = Dir / "quorl-format";
  ASSERT_TRUE(testsupport::writeFile(Tool, testsupport::readFile(QUORL_TOOL_PATH)));
  ASSERT_EQ(0, chmod(Tool.c_str(), 0755));
  std::string Locked = Dir.write("locked/a.cpp", Messy);
  std::string Open = Dir.write("open/b.cpp", Messy);
  ASSERT_EQ(0, chmod(Locked.c_str(), 0666));
  ASSERT_EQ(0, chmod(Open.c_str(), 0666));
  ASSERT_EQ(0, chmod((Dir / "open").c_str(), 0777));
  ASSERT_EQ(0, chmod((Dir / "locked").c_str(), 0555));

  ChildResult R = runShell(Prefix + "'" + Tool + "' -i '" + Locked + "' '" +
                           Open + "'");
  ASSERT_EQ(0, chmod((Dir / "locked").c_str(), 0755));
  EXPECT_EQ(1, R.Status);
  EXPECT_NE(std::string::npos,
            R.Err.find("error: unable to make temporary file: " + Locked + "-"))
      << R.Err;
  EXPECT_EQ(Messy, testsupport::readFile(Locked));
  EXPECT_EQ(Tidy, testsupport::readFile(Open));
  EXPECT_EQ((std::vector<std::string>{"a.cpp"}), namesIn(Dir / "locked"));
}

TEST(InPlaceFaultTest, FileReplacedByADirectoryBeforeTheWriteFails) {
  TempDir Dir;
  std::string First = Dir.write("first.cpp", Messy);
  std::string Swapped = Dir.write("swapped.cpp", Messy);
  std::string Last = Dir.write("last.cpp", Messy);

  // The shim swaps the file for a directory when the program makes the
  // file's temporary, after reading it. The sanitizer runtime, where the
  // program has one, need not come first then.
  ChildResult R = runShell(
      "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" "
      "LD_PRELOAD='" + std::string(QUORL_SHIM_SWAP_FOR_DIRECTORY) + "' "
      "QUORL_SWAP_FOR_DIRECTORY='" + Swapped + "' exec '" +
      std::string(QUORL_TOOL_PATH) + "' -i '" + First + "' '" + Swapped +
      "' '" + Last + "'");
  EXPECT_EQ(1, R.Status);
  EXPECT_EQ("", R.Out);
  EXPECT_NE(std::string::npos,
            R.Err.find("error: unable to rename temporary '" + Swapped + "-"))
      << R.Err;
  EXPECT_NE(std::string::npos,
            R.Err.find("to output file '" + Swapped + "': 'Is a directory'"))
      << R.Err;
  // The directory stays as it is, no temporary is left, the others are
  // written.
  struct stat St;
  ASSERT_EQ(0, stat(Swapped.c_str(), &St));
  EXPECT_TRUE(S_ISDIR(St.st_mode));
  EXPECT_EQ((std::vector<std::string>{"kept"}), namesIn(Swapped));
  EXPECT_EQ("", testsupport::readFile(Swapped + "/kept"));
  EXPECT_EQ(Tidy, testsupport::readFile(First));
  EXPECT_EQ(Tidy, testsupport::readFile(Last));
  EXPECT_EQ((std::vector<std::string>{"first.cpp", "last.cpp", "swapped.cpp"}),
            namesIn(Dir.path()));
}

} // namespace
