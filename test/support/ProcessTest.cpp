/*
 * Exercises process-level helpers against real descriptors: colour escapes, closing, terminal
 * detection and exit. The terminal fixture opens a pseudo-terminal pair, and its test varies TERM
 * because the colour answer depends on it; a pipe serves as the counterexample. Exit is tried both
 * in a child process, which it ends, and inside a recovery context, where control returns to the
 * test.
 */
#include "support/Process.h"

#include "support/CrashRecoveryContext.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace oxil;
using namespace oxil::sys;

namespace {

TEST(ProcessTest, ColourEscapes) {
  struct Row {
    char Code;
    bool Bold, BG;
    const char *Out;
  };
  // Only the low three bits of Code pick the colour: 9 gives 1, hence 31, and 15 gives 7, hence
  // 37. BG changes the leading 3 to 4, and Bold puts "1;" before the colour.
  const Row Rows[] = {
      {0, false, false, "\033[0;30m"}, {1, false, false, "\033[0;31m"},
      {1, true, false, "\033[0;1;31m"}, {1, false, true, "\033[0;41m"},
      {1, true, true, "\033[0;1;41m"},  {7, true, true, "\033[0;1;47m"},
      {9, false, false, "\033[0;31m"},  {15, true, false, "\033[0;1;37m"},
  };
  for (const Row &R : Rows)
    EXPECT_STREQ(R.Out, Process::OutputColor(R.Code, R.Bold, R.BG))
        << int(R.Code) << R.Bold << R.BG;
  EXPECT_STREQ("\033[1m", Process::OutputBold(false));
  EXPECT_STREQ("\033[1m", Process::OutputBold(true));
  EXPECT_STREQ("\033[7m", Process::OutputReverse());
  EXPECT_STREQ("\033[0m", Process::ResetColor());
  EXPECT_FALSE(Process::ColorNeedsFlush());
  EXPECT_FALSE(ChangeStdoutToBinary());
  EXPECT_FALSE(ChangeStdinToBinary());
}

TEST(ProcessTest, SafelyCloseFileDescriptor) {
  int Pipe[2];
  ASSERT_EQ(0, pipe(Pipe));
  EXPECT_FALSE(Process::SafelyCloseFileDescriptor(Pipe[0]));
  EXPECT_FALSE(Process::SafelyCloseFileDescriptor(Pipe[1]));
  // Closing the same descriptor again must report EBADF. Nothing may open a descriptor between the
  // two calls, since the freed number could be reused.
  std::error_code EC = Process::SafelyCloseFileDescriptor(Pipe[1]);
  EXPECT_EQ(EBADF, EC.value());
  EXPECT_EQ(std::generic_category(), EC.category());
}

// A pseudo-terminal, so the terminal queries have something to look at.
class TerminalTest : public ::testing::Test {
protected:
  // -1 means not opened. GoogleTest runs TearDown even after SetUp skips, so each descriptor is
  // tested before it is closed.
  int Master = -1, Slave = -1;
  std::string SavedTerm;
  bool HadTerm = false;
  void SetUp() override {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    Master = posix_openpt(O_RDWR | O_NOCTTY);
    if (Master < 0 || grantpt(Master) || unlockpt(Master))
      GTEST_SKIP() << "no pseudo-terminals here";
    Slave = ::open(ptsname(Master), O_RDWR | O_NOCTTY);
    ASSERT_GE(Slave, 0);
    if (const char *T = getenv("TERM")) {
      HadTerm = true;
      SavedTerm = T;
    }
  }
  void TearDown() override {
    if (HadTerm)
      setenv("TERM", SavedTerm.c_str(), 1);
    else
      unsetenv("TERM");
    if (Slave >= 0)
      ::close(Slave);
    if (Master >= 0)
      ::close(Master);
  }
};

TEST_F(TerminalTest, Colours) {
  EXPECT_TRUE(Process::FileDescriptorIsDisplayed(Slave));

  setenv("TERM", "no-such-terminal-type", 1);
  EXPECT_FALSE(Process::FileDescriptorHasColors(Slave));

  setenv("TERM", "dumb", 1);
  EXPECT_FALSE(Process::FileDescriptorHasColors(Slave));

  // Asked afresh each time, so a colour terminal type is seen at once.
  if (access("/usr/share/terminfo/x/xterm", R_OK) == 0 ||
      access("/lib/terminfo/x/xterm", R_OK) == 0) {
    setenv("TERM", "xterm", 1);
    EXPECT_TRUE(Process::FileDescriptorHasColors(Slave));
  }
}

TEST(ProcessTest, PipesHaveNoColours) {
  int Pipe[2];
  ASSERT_EQ(0, pipe(Pipe));
  EXPECT_FALSE(Process::FileDescriptorIsDisplayed(Pipe[1]));
  EXPECT_FALSE(Process::FileDescriptorHasColors(Pipe[1]));
  ::close(Pipe[0]);
  ::close(Pipe[1]);
}

TEST(ProcessDeathTest, ExitRunsExitHandlers) {
  EXPECT_EXIT(
      {
        std::atexit([] {
          // Written straight to descriptor 2, so the output does not depend on a stdio buffer
          // being flushed.
          ssize_t R = ::write(2, "handler\n", 8);
          (void)R;
        });
        Process::Exit(3);
      },
      ::testing::ExitedWithCode(3), "^handler\n$");
}

TEST(ProcessTest, ExitInsideRecoveryContextReturnsToIt) {
  CrashRecoveryContext::Enable();
  CrashRecoveryContext CRC;
  // RunSafely returns false when the callback leaves through Exit, and the status 5 is kept as the
  // context's return code.
  bool Ok = CRC.RunSafely([](void *) { Process::Exit(5); }, nullptr);
  CrashRecoveryContext::Disable();
  EXPECT_FALSE(Ok);
  EXPECT_EQ(5, CRC.getRetCode());
}

} // namespace
