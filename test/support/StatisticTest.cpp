/*
 * Exercises the counters, their shutdown output and the options that control them. Counters and
 * parsed options are process-wide, so tests that change them run their body in a child with its
 * own arguments; the body reports a mismatch through its exit code, and the parent matches stderr.
 * The order inside a body is to bump, read the list, then shut down, since shutdown does the
 * printing. The last test only looks up registered options and needs no child.
 */
#include "support/Statistic.h"
#include "support/CommandLine.h"
#include "support/ManagedStatic.h"

#include "test/testsupport/ChildProcess.h"
#include "test/testsupport/Files.h"
#include "test/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <thread>

using namespace oxil;
using testsupport::readFile;
using testsupport::expectInChild;
using testsupport::TempDir;

#define DEBUG_TYPE "statistic-test"

STATISTIC(NumLookups, "Number of lookups");
STATISTIC(NumMisses, "Number of misses");
STATISTIC(NumShared, "Counter bumped from several threads");

namespace {

// Serves as a regular expression in the child tests and as literal text in the file comparison.
// Its dots match themselves, so both uses work unescaped.
const char Notice[] =
    "Statistics are disabled.  Build with asserts or with -DOXIL_ENABLE_STATS\n";

TEST(StatisticDeathTest, NoticeOnlyWithStats) {
  struct Case {
    std::vector<std::string> Args;
    bool Bump;
    std::string Stderr;
    // How many counters the list must hold. Bumping alone is not enough: without -stats the list
    // stays empty, and NumShared is missing from it because this test never touches it.
    size_t Listed;
  } Cases[] = {
      {{}, true, "^$", 0},
      {{"-stats-json"}, true, "^$", 0},
      {{"-stats"}, true, std::string("^") + Notice + "$", 2},
      // With no counter bumped the registry is never made, so nothing is
      // printed at shutdown.
      {{"-stats"}, false, "^$", 0},
  };
  for (const Case &C : Cases) {
    expectInChild(C.Args, C.Stderr.c_str(), [&] {
      if (C.Bump) {
        ++NumLookups;
        ++NumLookups;
        NumMisses++;
      }
      std::vector<std::pair<StringRef, unsigned>> Stats = GetStatistics();
      // The size is checked before the entries are indexed. Code 2 means a wrong count, code 3 a
      // wrong name or value.
      if (Stats.size() != C.Listed)
        std::_Exit(2);
      if (C.Listed && (Stats[0].first != "NumLookups" || Stats[0].second != 2 ||
                       Stats[1].first != "NumMisses" || Stats[1].second != 1))
        std::_Exit(3);
      oxil_shutdown();
    });
  }
}

TEST(StatisticDeathTest, NoticeGoesToTheInfoOutputFile) {
  TempDir D;
  // The earlier content shows that the notice is appended and the file is not truncated.
  std::string Out = D.write("stats.txt", "earlier\n");
  std::vector<std::string> Args{"-stats", "-info-output-file=" + Out};
  expectInChild(Args, "^$", [&] {
    ++NumLookups;
    oxil_shutdown();
    // A second shutdown finds nothing left to print.
    oxil_shutdown();
  });
  // Exactly one notice follows the old text although the child shut down twice.
  EXPECT_EQ(std::string("earlier\n") + Notice, readFile(Out));
}

TEST(StatisticDeathTest, RandomSeedOption) {
  std::vector<std::string> Good{"-rng-seed=5"};
  // An empty body is enough: parsing the arguments must succeed without output.
  expectInChild(Good, "^$", [&] {});
  // If the bad value were accepted, the child would exit with 0 and the test would fail. The
  // pattern only asks that the message names the option.
  EXPECT_EXIT(
      {
        testsupport::parseArgs({"-rng-seed=five"});
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), "rng-seed");
}

TEST(StatisticDeathTest, ConcurrentIncrementsRegisterOnce) {
  std::vector<std::string> Args{"-stats"};
  expectInChild(Args, std::string("^") + Notice + "$", [&] {
    std::vector<std::thread> Threads;
    // 8 threads of 1000 increments give 8000. A lost update would lower that sum, and a race on
    // the first increment could list the counter twice.
    for (int I = 0; I < 8; ++I)
      Threads.emplace_back([] {
        for (int J = 0; J < 1000; ++J)
          ++NumShared;
      });
    // The joins must come before the list is read, or increments could still be running.
    for (std::thread &T : Threads)
      T.join();
    std::vector<std::pair<StringRef, unsigned>> Stats = GetStatistics();
    if (NumShared.getValue() != 8000 || Stats.size() != 1 ||
        Stats[0].first != "NumShared" || Stats[0].second != 8000)
      std::_Exit(2);
    oxil_shutdown();
  });
}

} // namespace

namespace {

// The hidden options of statistics, timers and crash backtraces, with the
// texts the help listing shows.
TEST(LibraryOptionsTest, HiddenOptionsAreRegistered) {
  struct Case {
    const char *Name;
    const char *Help;
    const char *ValueName;
  } Cases[] = {
      {"stats",
       "Enable statistics output from program (available with Asserts)", ""},
      {"stats-json", "Display statistics as json data", ""},
      {"rng-seed", "Seed for the random number generator", "seed"},
      {"track-memory",
       "Enable -time-passes memory tracking (this may be slow)", ""},
      {"info-output-file", "File to append -stats and -timer output to",
       "filename"},
      {"disable-symbolication", "Disable symbolizing crash backtraces.", ""},
  };
  StringMap<cl::Option *> &Options = cl::getRegisteredOptions();
  for (const Case &C : Cases) {
    auto It = Options.find(C.Name);
    // Stops the test here for a missing option, because the end iterator must not be dereferenced
    // below.
    ASSERT_NE(Options.end(), It) << C.Name;
    cl::Option *O = It->second;
    EXPECT_EQ(C.Help, O->HelpStr) << C.Name;
    EXPECT_EQ(C.ValueName, O->ValueStr) << C.Name;
    EXPECT_EQ(cl::HiddenInHelp, O->getOptionHiddenFlag()) << C.Name;
  }
}

} // namespace
