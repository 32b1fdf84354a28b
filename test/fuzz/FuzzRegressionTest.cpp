#include "fuzz/FuzzTargets.h"

#include "test/testsupport/Files.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace quorl::fuzz;

namespace {

// The files of a directory, sorted; none when it does not exist.
std::vector<std::string> filesIn(const std::string &Dir) {
  std::vector<std::string> Out;
  if (DIR *D = opendir(Dir.c_str())) {
    while (dirent *E = readdir(D)) {
      std::string Name = E->d_name;
      if (Name != "." && Name != ".." && Name != "README.md")
        Out.push_back(Dir + "/" + Name);
    }
    closedir(D);
  }
  std::sort(Out.begin(), Out.end());
  return Out;
}

// Every input the fuzzers once failed on, kept under fuzz/regressions/
// TARGET/, must pass now.
TEST(FuzzRegressionTest, RegressionInputsPass) {
  for (size_t I = 0; I != NumTargets; ++I) {
    const TargetEntry &T = Targets[I];
    std::string Dir = std::string(QUORL_SOURCE_ROOT) + "/fuzz/regressions/" + T.Name;
    for (const std::string &Path : filesIn(Dir)) {
      SCOPED_TRACE(Path);
      std::string Data = testsupport::readFile(Path);
      EXPECT_EQ("", T.Run(reinterpret_cast<const uint8_t *>(Data.data()),
                          Data.size()));
    }
  }
}

TEST(FuzzRegressionTest, EveryTargetHasAName) {
  for (size_t I = 0; I != NumTargets; ++I)
    EXPECT_EQ(Targets[I].Run, findTarget(Targets[I].Name));
  EXPECT_EQ(nullptr, findTarget("no-such-target"));
}

} // namespace
