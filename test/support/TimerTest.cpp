/*
 * Checks time records, the timers that fill them, the tables that groups print, and the choice of
 * stream for those tables. Record tests compare printed cells in the test process. Tests that
 * depend on command-line options run their bodies through expectInChild, which takes the options
 * and a pattern for standard error, and the parent then reads any file the child wrote. The table
 * tests add fixed times with addTimeForTesting, so their numbers do not depend on the clock. A
 * table is written when the last timer of a group goes away, so scopes and deletes in a body
 * decide when that happens.
 */
#include "support/Timer.h"
#include "support/CommandLine.h"
#include "support/raw_ostream.h"

#include "test/testsupport/ChildProcess.h"
#include "test/testsupport/Files.h"
#include "test/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace oxil;
using testsupport::readFile;
using testsupport::expectInChild;
using testsupport::TempDir;

namespace {

// The rule line above and below a table's title: 3 + 73 + 3 = 79 characters and a newline.
const std::string Sep = "===" + std::string(73, '-') + "===\n";

// Fields are given as wall, user, system, memory, but print as user, system, user+system, wall,
// memory. Whether a column appears depends on the total and not on the record. In the second row
// user+system is 1 + 0.5 = 1.5 out of 2 + 1 = 3, hence 50%.
TEST(TimeRecordTest, RowCells) {
  struct Case {
    TimeRecord Rec, Total;
    const char *Expected;
  } Cases[] = {
      // Only the wall-clock column when the other totals are zero.
      {{1.5, 0, 0, 0}, {3, 0, 0, 0}, "   1.5000 ( 50.0%)  "},
      // Every column, memory last.
      {{2, 1, 0.5, 1024},
       {4, 2, 1, 2048},
       "   1.0000 ( 50.0%)   0.5000 ( 50.0%)   1.5000 ( 50.0%)"
       "   2.0000 ( 50.0%)       1024  "},
      // A total too small to divide by gives the dashed cell.
      {{0, 0, 0, 0}, {0, 0, 0, 0}, "        -----       "},
      {{1, 0, 0, 0}, {1, 1e-8, 0, 0},
       "        -----             -----        1.0000 (100.0%)  "},
      // Negative memory (freed during the step) keeps its sign.
      {{1, 0, 0, -5}, {1, 0, 0, -5}, "   1.0000 (100.0%)         -5  "},
  };
  // In the row with a user total of 1e-8 the system column is absent because its total is exactly
  // zero. User and user+system are both nonzero but too small to divide by, so two dashed cells
  // come before the wall time.
  for (const Case &C : Cases) {
    std::string S;
    raw_string_ostream OS(S);
    C.Rec.print(C.Total, OS);
    EXPECT_EQ(C.Expected, OS.str());
  }
}

TEST(TimeRecordTest, AddsFieldByFieldAndOrdersByWallTime) {
  TimeRecord A(1, 2, 3, 4), B(0.5, 1, 1, -1);
  A += B;
  EXPECT_EQ(1.5, A.getWallTime());
  EXPECT_EQ(3, A.getUserTime());
  EXPECT_EQ(4, A.getSystemTime());
  // Process time is user plus system, 3 + 4, and leaves the wall time out.
  EXPECT_EQ(7, A.getProcessTime());
  EXPECT_EQ(3, A.getMemUsed());
  EXPECT_TRUE(B < A);
  EXPECT_FALSE(A < B);
}

TEST(TimeRecordDeathTest, MemoryIsReadOnlyWithTrackMemory) {
  struct Case {
    std::vector<std::string> Args;
    bool Tracked;
  } Cases[] = {{{}, false}, {{"-track-memory"}, true}};
  for (const Case &C : Cases)
    expectInChild(C.Args, "^$", [&] {
      // Something is always allocated by now (the test framework itself).
      std::unique_ptr<int> Held(new int(1));
      // Both values of the flag must give a positive count, so tracking that works for just one of
      // them counts as untracked.
      bool Tracked = TimeRecord::getCurrentTime(true).getMemUsed() > 0 &&
                     TimeRecord::getCurrentTime(false).getMemUsed() > 0;
#ifdef QUORL_SANITIZED
      // The sanitizer's allocator leaves the C library's counts at zero.
      const bool Expected = false;
#else
      const bool Expected = C.Tracked;
#endif
      // The child reports a mismatch through its exit status, and _Exit ends it at once without
      // running exit handlers or static destructors.
      if (Tracked != Expected)
        std::_Exit(2);
    });
}

TEST(TimerTest, StartAndStopAccumulate) {
  TimerGroup G("g", "group");
  Timer T("t", "step", G);
  EXPECT_TRUE(T.isInitialized());
  EXPECT_FALSE(T.hasTriggered());
  T.startTimer();
  EXPECT_TRUE(T.isRunning());
  T.stopTimer();
  EXPECT_FALSE(T.isRunning());
  EXPECT_TRUE(T.hasTriggered());
  // Zero is allowed, since the clock may not advance between a start and an immediate stop.
  EXPECT_GE(T.getTotalTime().getWallTime(), 0.0);
  // Cleared timers are not reported, so the group prints nothing here.
  T.clear();
  EXPECT_FALSE(T.hasTriggered());
}

// The group's table is written when its last timer goes away, to the file
// named by info-output-file.
TEST(TimerGroupDeathTest, NamedGroupTable) {
  TempDir D;
  std::string Out = D / "timers.txt";
  std::vector<std::string> Args{"-info-output-file=" + Out};
  expectInChild(Args, "^$", [&] {
    TimerGroup G("g", "Test timers");
    Timer *B = new Timer("b", "second step", G);
    Timer *A = new Timer("a", "first step", G);
    Timer Unused("u", "never started", G);
    // With B's times the totals are 3.0 wall, 1.5 user and 0.5 system. A's row therefore shows 2/3
    // = 66.7% for wall and user, 100% for system and 1.5/2.0 = 75% for the two together. The
    // memory total is zero, so that column is missing.
    A->addTimeForTesting({2.0, 1.0, 0.5, 0});
    B->addTimeForTesting({1.0, 0.5, 0, 0});
    delete A;
    delete B;
  });
  // The never-started timer went last: removing it printed the table of
  // the other two, and it has no row of its own.
  EXPECT_EQ(Sep + std::string(34, ' ') + "Test timers\n" + Sep +
                "  Total Execution Time: 2.0000 seconds (3.0000 wall clock)\n"
                "\n"
                "   ---User Time---   --System Time--   --User+System--"
                "   ---Wall Time---  --- Name ---\n"
                "   1.0000 ( 66.7%)   0.5000 (100.0%)   1.5000 ( 75.0%)"
                "   2.0000 ( 66.7%)  first step\n"
                "   0.5000 ( 33.3%)   0.0000 (  0.0%)   0.5000 ( 25.0%)"
                "   1.0000 ( 33.3%)  second step\n"
                "   1.5000 (100.0%)   0.5000 (100.0%)   2.0000 (100.0%)"
                "   3.0000 (100.0%)  Total\n\n",
            readFile(Out));
}

TEST(TimerGroupDeathTest, DefaultGroupTableHasNoTotalLine) {
  TempDir D;
  std::string Out = D / "timers.txt";
  std::vector<std::string> Args{"-info-output-file=" + Out};
  expectInChild(Args, "^$", [&] {
    // A timer made without a group lands in the default one. Leaving the body destroys it, which
    // writes the table before the parent reads the file.
    Timer T("t", "lone step");
    T.addTimeForTesting({0.25, 0, 0, 0});
  });
  EXPECT_EQ(Sep + std::string(25, ' ') + "Miscellaneous Ungrouped Timers\n" +
                Sep + "\n" + "   ---Wall Time---  --- Name ---\n" +
                "   0.2500 (100.0%)  lone step\n" +
                "   0.2500 (100.0%)  Total\n\n",
            readFile(Out));
}

// The title is centred in 80 columns, with the indent (80 - length) / 2 rounded down: length 1
// gives 39 and 79 gives 0. Longer titles must stay at 0, where an unsigned subtraction would wrap
// round.
TEST(TimerGroupDeathTest, DescriptionIndentAndAppending) {
  // Description length -> blanks before it.
  struct Case {
    size_t Length;
    size_t Indent;
  } Cases[] = {{0, 40}, {1, 39}, {78, 1}, {79, 0}, {80, 0}, {90, 0}};
  TempDir D;
  std::string Out = D / "timers.txt";
  D.write("timers.txt", "earlier text\n");
  std::vector<std::string> Args{"-info-output-file=" + Out};
  expectInChild(Args, "^$", [&] {
    // T and then G are destroyed at the end of each turn, so the file receives one table per case,
    // in the order of Cases.
    for (const Case &C : Cases) {
      TimerGroup G("g", std::string(C.Length, 'd'));
      Timer T("t", "x", G);
      T.addTimeForTesting({1, 0, 0, 0});
    }
  });
  // Every table was appended after the earlier text.
  std::string Text = readFile(Out);
  ASSERT_EQ(0u, Text.find("earlier text\n" + Sep));
  size_t Pos = 0;
  for (const Case &C : Cases) {
    // Finds the rule above the title. After the title is compared, the rule below it is skipped as
    // well, or the next turn would take that one for the start of a table.
    Pos = Text.find(Sep, Pos);
    ASSERT_NE(std::string::npos, Pos) << C.Length;
    Pos += Sep.size();
    EXPECT_EQ(std::string(C.Indent, ' ') + std::string(C.Length, 'd') + "\n",
              Text.substr(Pos, Text.find('\n', Pos) + 1 - Pos))
        << C.Length;
    Pos = Text.find(Sep, Pos) + Sep.size();
  }
}

TEST(InfoOutputFileDeathTest, DefaultIsStandardError) {
  std::vector<std::string> Args;
  // The pattern is matched against the child's standard error, so finding the title there shows
  // where the table goes without the option.
  expectInChild(Args, "^===-+===\n +Miscellaneous Ungrouped Timers\n", [&] {
    Timer T("t", "step");
    T.addTimeForTesting({1, 0, 0, 0});
  });
}

TEST(InfoOutputFileDeathTest, DashIsStandardOutput) {
  TempDir D;
  std::string Out = D / "stdout.txt";
  std::vector<std::string> Args{"-info-output-file=-"};
  expectInChild(Args, "^$", [&] {
    // Descriptor 1 is pointed at a file before the stream is created, so the text reaches the file
    // only if "-" selects standard output. The "^$" pattern also requires standard error to stay
    // empty.
    int Fd = ::open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(Fd, 1);
    std::unique_ptr<raw_fd_ostream> OS = CreateInfoOutputFile();
    *OS << "to standard output\n";
  });
  EXPECT_EQ("to standard output\n", readFile(Out));
}

TEST(InfoOutputFileDeathTest, UnwritablePathFallsBackToStandardError) {
  TempDir D;
  // Opening a file for appending can create the file but not its missing parent directory, so the
  // open fails. The message and the text written afterwards must both appear on standard error.
  std::string Bad = D / "missing-dir/out.txt";
  std::vector<std::string> Args{"-info-output-file=" + Bad};
  expectInChild(Args,
             "^Error opening info-output-file '" + Bad +
                 " for appending!\ntext\n$",
             [&] {
               std::unique_ptr<raw_fd_ostream> OS = CreateInfoOutputFile();
               *OS << "text\n";
             });
}

} // namespace
