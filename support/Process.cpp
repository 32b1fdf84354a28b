//===- Process.cpp - Queries and actions about the running process --------===//

#include "support/Process.h"

#include "support/CrashRecoveryContext.h"
#include "support/ErrorHandling.h"
#include "support/ManagedStatic.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

// The terminal-capability library keeps global state of its own.
#include <curses.h>
#include <term.h>

using namespace oxil;
using namespace oxil::sys;

Expected<unsigned> Process::getPageSize() {
  static const long PageSize = ::sysconf(_SC_PAGESIZE);
  if (PageSize == -1)
    return errorCodeToError(std::error_code(errno, std::generic_category()));
  return unsigned(PageSize);
}

unsigned Process::getPageSizeEstimate() {
  Expected<unsigned> PageSize = getPageSize();
  if (PageSize)
    return *PageSize;
  consumeError(PageSize.takeError());
  return 4096;
}

Optional<std::string> Process::GetEnv(StringRef Name) {
  std::string NameStr = Name.str();
  const char *Val = ::getenv(NameStr.c_str());
  if (!Val)
    return None;
  return std::string(Val);
}

uint32_t Process::GetRandomNumber() {
  return ::arc4random();
}

std::error_code Process::SafelyCloseFileDescriptor(int FD) {
  sigset_t FullSet, SavedSet;
  if (sigfillset(&FullSet) < 0 || sigfillset(&SavedSet) < 0)
    return std::error_code(errno, std::generic_category());
  if (int EC = pthread_sigmask(SIG_SETMASK, &FullSet, &SavedSet))
    return std::error_code(EC, std::generic_category());

  int ErrnoFromClose = 0;
  if (::close(FD) < 0)
    ErrnoFromClose = errno;

  int EC = pthread_sigmask(SIG_SETMASK, &SavedSet, nullptr);
  if (ErrnoFromClose)
    return std::error_code(ErrnoFromClose, std::generic_category());
  return std::error_code(EC, std::generic_category());
}

bool Process::FileDescriptorIsDisplayed(int FD) { return ::isatty(FD); }

// Serialises every use of the terminal-capability library.
static ManagedStatic<std::mutex> TermColorMutex;

bool Process::FileDescriptorHasColors(int FD) {
  if (!FileDescriptorIsDisplayed(FD))
    return false;

  std::lock_guard<std::mutex> Guard(*TermColorMutex);

  // The error slot keeps setupterm from printing and exiting on failure.
  int Errret = 0;
  if (setupterm(nullptr, FD, &Errret) != OK)
    return false;

  // -1 (absent) and -2 (not numeric) both mean no colours.
  bool HasColors = tigetnum(const_cast<char *>("colors")) > 0;

  // Give back the description setupterm just made.
  struct term *Termp = set_curterm(nullptr);
  (void)del_curterm(Termp);
  return HasColors;
}

#define COLOR(FGBG, CODE, BOLD) "\033[0;" BOLD FGBG CODE "m"
#define ALLCOLORS(FGBG, BOLD)                                                  \
  {                                                                            \
    COLOR(FGBG, "0", BOLD), COLOR(FGBG, "1", BOLD), COLOR(FGBG, "2", BOLD),    \
        COLOR(FGBG, "3", BOLD), COLOR(FGBG, "4", BOLD),                        \
        COLOR(FGBG, "5", BOLD), COLOR(FGBG, "6", BOLD), COLOR(FGBG, "7", BOLD) \
  }

// Indexed by background x 16 + bold x 8 + colour.
static const char ColorCodes[2][2][8][10] = {
    {ALLCOLORS("3", ""), ALLCOLORS("3", "1;")},
    {ALLCOLORS("4", ""), ALLCOLORS("4", "1;")}};

#undef COLOR
#undef ALLCOLORS

const char *Process::OutputColor(char Code, bool Bold, bool BG) {
  return ColorCodes[BG ? 1 : 0][Bold ? 1 : 0][Code & 7];
}

const char *Process::OutputBold(bool) { return "\033[1m"; }

const char *Process::OutputReverse() { return "\033[7m"; }

const char *Process::ResetColor() { return "\033[0m"; }

void Process::Exit(int RetCode) {
  if (CrashRecoveryContext *CRC = CrashRecoveryContext::GetCurrent())
    CRC->HandleExit(RetCode);
  // A destructor that exit runs may raise a fatal error; it must then end
  // the process directly rather than call exit again.
  MarkProcessExiting();
  ::exit(RetCode);
}

std::error_code sys::ChangeStdinToBinary() { return std::error_code(); }

std::error_code sys::ChangeStdoutToBinary() { return std::error_code(); }
