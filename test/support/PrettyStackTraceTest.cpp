#include "support/PrettyStackTrace.h"
#include "support/Signals.h"
#include "support/Unix/CrashReporterUnix.h"
#include "support/raw_ostream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace oxil;

namespace {

/// An entry that prints a fixed line.
class Step : public PrettyStackTraceEntry {
  const char *Text;

public:
  explicit Step(const char *Text) : Text(Text) {}
  void print(raw_ostream &OS) const override { OS << Text << '\n'; }
};

std::string dump() {
  std::string S;
  raw_string_ostream OS(S);
  PrintCurStackTrace(OS);
  return OS.str();
}

TEST(PrettyStackTraceTest, OldestEntryFirstAndStackKept) {
  EXPECT_EQ("", dump());
  {
    Step Outer("outer");
    {
      Step Middle("middle");
      Step Inner("inner");
      EXPECT_EQ("Stack dump:\n0.\touter\n1.\tmiddle\n2.\tinner\n", dump());
      // Printing put the stack back as it was.
      EXPECT_EQ("Stack dump:\n0.\touter\n1.\tmiddle\n2.\tinner\n", dump());
      EXPECT_EQ(&Middle, Inner.getNextEntry());
      EXPECT_EQ(&Outer, Middle.getNextEntry());
      EXPECT_EQ(nullptr, Outer.getNextEntry());
    }
    EXPECT_EQ("Stack dump:\n0.\touter\n", dump());
  }
  EXPECT_EQ("", dump());
}

TEST(PrettyStackTraceTest, EachThreadSeesOnlyItsOwnEntries) {
  Step Here("here");
  std::string There;
  std::thread T([&] {
    Step Other("other");
    There = dump();
  });
  T.join();
  EXPECT_EQ("Stack dump:\n0.\tother\n", There);
  EXPECT_EQ("Stack dump:\n0.\there\n", dump());
}

TEST(PrettyStackTraceTest, ReverseInPlace) {
  Step A("a");
  Step B("b");
  Step C("c");
  // The list from C runs C, B, A; reversed it runs A, B, C.
  PrettyStackTraceEntry *Head = ReverseStackTrace(&C);
  EXPECT_EQ(&A, Head);
  EXPECT_EQ(&B, A.getNextEntry());
  EXPECT_EQ(&C, B.getNextEntry());
  EXPECT_EQ(nullptr, C.getNextEntry());
  EXPECT_EQ(&C, ReverseStackTrace(Head));
  EXPECT_EQ(&B, C.getNextEntry());
  EXPECT_EQ(nullptr, ReverseStackTrace(nullptr));
}

TEST(PrettyStackTraceTest, ProgramArgumentsLine) {
  struct Case {
    std::vector<const char *> Args;
    const char *Expected;
  } Cases[] = {
      {{"p", "a", "b"}, "Program arguments: p a b \n"},
      {{"prog"}, "Program arguments: prog \n"},
      {{}, "Program arguments: \n"},
  };
  // Making the entry registers the crash handler, which stays for the
  // process: run it in a child.
  EXPECT_EXIT(
      {
        for (const Case &C : Cases) {
          PrettyStackTraceProgram P(static_cast<int>(C.Args.size()),
                                    C.Args.data());
          std::string S;
          raw_string_ostream OS(S);
          P.print(OS);
          if (OS.str() != C.Expected)
            std::_Exit(2);
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
}

void runCrashHandlerWithArguments() {
  const char *Argv[] = {"p", "a", "b"};
  PrettyStackTraceProgram P(3, Argv);
  sys::RunSignalHandlers();
  const char *Text = sys::getCrashReporterInfo();
  bool Same = Text && std::strcmp(Text, "Stack dump:\n0.\tProgram "
                                        "arguments: p a b \n") == 0;
  std::_Exit(Same ? 0 : 2);
}

// The crash handler, run as a signal callback, writes the dump to standard
// error and leaves it as the crash-reporter text.
TEST(PrettyStackTraceDeathTest, CrashHandlerSetsTheCrashText) {
  EXPECT_EXIT(runCrashHandlerWithArguments(), ::testing::ExitedWithCode(0),
              "^Stack dump:\n0\\.\tProgram arguments: p a b \n$");
}

TEST(PrettyStackTraceDeathTest, EmptyStackLeavesNoCrashInformation) {
  EXPECT_EXIT(
      {
        EnablePrettyStackTrace();
        EnablePrettyStackTrace(); // only the first call registers
        sys::RunSignalHandlers();
        const char *Text = sys::getCrashReporterInfo();
        std::_Exit(Text && std::strcmp(Text, "No crash information.") == 0
                       ? 0
                       : 2);
      },
      ::testing::ExitedWithCode(0), "^$");
}

TEST(PrettyStackTraceDeathTest, CrashOnAnotherThreadShowsItsOwnStack) {
  // The handler runs on the crashing thread, whose stack is empty here.
  EXPECT_EXIT(
      {
        const char *Argv[] = {"main-thread"};
        PrettyStackTraceProgram P(1, Argv);
        std::thread T([] {
          Step S("worker step");
          std::abort();
        });
        T.join();
      },
      ::testing::KilledBySignal(SIGABRT), "^Stack dump:\n0\\.\tworker step\n$");
}

TEST(PrettyStackTraceDeathTest, SlowEntryIsEndedByTheWatchdog) {
  // An entry that never finishes printing: the 5-second alarm ends the
  // process by SIGALRM.
  struct Hang : PrettyStackTraceEntry {
    void print(raw_ostream &) const override {
      for (;;)
        ::pause();
    }
  };
  EXPECT_EXIT(
      {
        Hang H;
        std::string S;
        raw_string_ostream OS(S);
        PrintCurStackTrace(OS);
      },
      ::testing::KilledBySignal(SIGALRM), "");
}

} // namespace
