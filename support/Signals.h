//===- Signals.h - Signal handlers and crash-time clean-up ------*- C++ -*-===//
//
// What a dying process does before it goes: remove the files it promised
// to remove, run the registered crash callbacks, then let the signal take
// its course. The fatal-error exit (ErrorHandling.h) runs the interrupt
// handlers; crash-recovery contexts (CrashRecoveryContext.h) run the
// clean-up on their failure.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_SIGNALS_H
#define OXIL_SUPPORT_SIGNALS_H

#include "support/StringRef.h"

#include <cstdint>
#include <string>

namespace oxil {

class raw_ostream;

namespace sys {

/// Removes every file registered for removal (regular files only).
void RunInterruptHandlers();

/// Registers Filename for removal when the process is interrupted, crashes
/// or ends by a fatal error. False on success.
bool RemoveFileOnSignal(StringRef Filename, std::string *ErrMsg = nullptr);

/// Withdraws a registration made by RemoveFileOnSignal.
void DontRemoveFileOnSignal(StringRef Filename);

/// A crash callback and the cookie it is called with.
using SignalHandlerCallback = void (*)(void *);

/// Adds a crash callback (at most 8) and installs the signal handlers.
void AddSignalHandler(SignalHandlerCallback FnPtr, void *Cookie);

/// Runs every registered crash callback once.
void RunSignalHandlers();

/// Sets the function run once on the first SIGPIPE and installs the
/// handlers; without one, SIGPIPE keeps its previous action.
void SetOneShotPipeSignalFunction(void (*Handler)());

/// Ends the process with the input/output-error status 74.
[[noreturn]] void DefaultOneShotPipeSignalHandler();

/// The clean-up of a failed crash-recovery context for signal Context (0
/// when the task exited): files are removed and, unless the signal is an
/// interrupt or SIGPIPE, the crash callbacks run.
void CleanupOnSignal(uintptr_t Context);

/// Makes a crash print the backtrace (after the callbacks registered
/// before it) and switches the system crash reporter off when
/// DisableCrashReporting is set or OXIL_DISABLE_CRASH_REPORT is in the
/// environment. Argv0 must outlive the process.
void PrintStackTraceOnErrorSignal(StringRef Argv0,
                                  bool DisableCrashReporting = false);

/// The crash callback that prints the backtrace on standard error.
void PrintStackTraceSignalHandler(void *);

/// Writes the calling thread's backtrace to OS: one line per frame with
/// its number, module, address and, when known, the function and the
/// distance into it.
void PrintStackTrace(raw_ostream &OS);

} // namespace sys
} // namespace oxil

#endif // OXIL_SUPPORT_SIGNALS_H
