//===- ErrorHandling.cpp - Fatal errors and out of memory -----------------===//

#include "support/ErrorHandling.h"
#include "support/Process.h"
#include "support/Signals.h"
#include "support/SmallString.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"
#include "support/Twine.h"
#include "support/raw_ostream.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unistd.h>

using namespace oxil;

namespace {

/// One handler slot: the handler and the user data it is called with.
struct HandlerSlot {
  fatal_error_handler_t Handler = nullptr;
  void *UserData = nullptr;
};

} // namespace

// Both mutexes are constant-initialised, so they are usable by fatal errors
// raised during static initialisation and destruction alike.
static std::mutex ErrorHandlerMutex;
static HandlerSlot ErrorHandler;
static std::mutex BadAllocErrorHandlerMutex;
static HandlerSlot BadAllocErrorHandler;

static std::atomic<bool> ProcessExiting(false);

void sys::MarkProcessExiting() { ProcessExiting.store(true); }

bool sys::IsProcessExiting() { return ProcessExiting.load(); }

static void markExitingAtExit() { sys::MarkProcessExiting(); }

void sys::MarkExitingBeforeLaterDestructors() {
  // Should registration fail, exit still works; only the _exit safeguard
  // for destructors registered before this point is lost.
  (void)std::atexit(markExitingAtExit);
}

void oxil::install_fatal_error_handler(fatal_error_handler_t handler,
                                       void *user_data) {
  std::lock_guard<std::mutex> Lock(ErrorHandlerMutex);
  ErrorHandler.Handler = handler;
  ErrorHandler.UserData = user_data;
}

void oxil::remove_fatal_error_handler() {
  std::lock_guard<std::mutex> Lock(ErrorHandlerMutex);
  ErrorHandler = HandlerSlot();
}

/// Ends the process with Status after a fatal error. exit must not be
/// re-entered from one of its own handlers or static destructors, so a
/// process already exiting ends with _exit; otherwise Process::Exit lets a
/// current crash-recovery context take over, or exits.
[[noreturn]] static void exitAfterFatalError(int Status) {
  if (sys::IsProcessExiting())
    ::_exit(Status);
  sys::Process::Exit(Status);
}

void oxil::report_fatal_error(const char *Reason, bool GenCrashDiag) {
  report_fatal_error(Twine(Reason ? Reason : ""), GenCrashDiag);
}

void oxil::report_fatal_error(const std::string &Reason, bool GenCrashDiag) {
  report_fatal_error(Twine(Reason), GenCrashDiag);
}

void oxil::report_fatal_error(const Twine &Reason, bool GenCrashDiag) {
  HandlerSlot Slot;
  {
    std::lock_guard<std::mutex> Lock(ErrorHandlerMutex);
    Slot = ErrorHandler;
  }

  if (Slot.Handler) {
    Slot.Handler(Slot.UserData, Reason.str(), GenCrashDiag);
  } else {
    // One write of the whole line, built in a vector stream: concurrent
    // fatal errors never interleave, and nothing depends on the state of
    // the error stream.
    SmallVector<char, 64> Buffer;
    raw_svector_ostream OS(Buffer);
    OS << "OXIL ERROR: " << Reason << "\n";
    StringRef MessageStr = OS.str();
    ssize_t Written = ::write(2, MessageStr.data(), MessageStr.size());
    (void)Written;
  }

  // Remove the files that were registered for removal on a crash.
  sys::RunInterruptHandlers();

  exitAfterFatalError(1);
}

void oxil::install_bad_alloc_error_handler(fatal_error_handler_t handler,
                                           void *user_data) {
  std::lock_guard<std::mutex> Lock(BadAllocErrorHandlerMutex);
  BadAllocErrorHandler.Handler = handler;
  BadAllocErrorHandler.UserData = user_data;
}

void oxil::remove_bad_alloc_error_handler() {
  std::lock_guard<std::mutex> Lock(BadAllocErrorHandlerMutex);
  BadAllocErrorHandler = HandlerSlot();
}

void oxil::report_bad_alloc_error(const char *Reason, bool GenCrashDiag) {
  HandlerSlot Slot;
  {
    std::lock_guard<std::mutex> Lock(BadAllocErrorHandlerMutex);
    Slot = BadAllocErrorHandler;
  }

  // An installed handler should not return; if it does, the fixed report
  // below still ends the process.
  if (Slot.Handler)
    Slot.Handler(Slot.UserData, Reason, GenCrashDiag);

  // No heap: the memory is gone. The text is copied to the stack and its
  // length counted up to the terminating zero.
  char Message[] = "OXIL ERROR: out of memory\n";
  size_t Length = 0;
  while (Message[Length] != '\0')
    ++Length;
  ssize_t Written = ::write(2, Message, Length);
  (void)Written;
  std::abort();
}

void oxil::out_of_memory_new_handler() {
  report_bad_alloc_error("Allocation failed");
}

void oxil::install_out_of_memory_new_handler() {
  std::set_new_handler(out_of_memory_new_handler);
}

void oxil::oxil_unreachable_internal(const char *Msg, const char *File,
                                     unsigned Line) {
  SmallString<128> Buffer;
  if (Msg) {
    Buffer.append(StringRef(Msg));
    Buffer.push_back('\n');
  }
  Buffer.append(StringRef("unreachable code reached"));
  if (File) {
    Buffer.append(StringRef(" at "));
    Buffer.append(StringRef(File));
    Buffer.push_back(':');
    char Digits[16];
    int N = 0;
    do {
      Digits[N++] = static_cast<char>('0' + Line % 10);
      Line /= 10;
    } while (Line != 0);
    while (N > 0)
      Buffer.push_back(Digits[--N]);
  }
  Buffer.push_back('\n');
  ssize_t Written = ::write(2, Buffer.data(), Buffer.size());
  (void)Written;
  std::abort();
}
