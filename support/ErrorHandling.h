//===- ErrorHandling.h - Fatal errors and out of memory ---------*- C++ -*-===//
//
// The two process-wide exits for conditions the program does not recover
// from: report_fatal_error for broken invariants and unusable input, and
// report_bad_alloc_error for memory exhaustion. Recoverable failures travel
// as Error/Expected values instead (Error.h); the interrupt handlers that a
// fatal error runs are in Signals.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_ERRORHANDLING_H
#define OXIL_SUPPORT_ERRORHANDLING_H

#include <string>

namespace oxil {

class Twine;

/// A handler that replaces the printing of a fatal or out-of-memory report.
/// Arguments: the user data given at installation, the reason, and whether
/// crash diagnostics were asked for.
using fatal_error_handler_t = void (*)(void *user_data,
                                       const std::string &reason,
                                       bool gen_crash_diag);

/// Fills the fatal-error handler slot (the program itself leaves it empty).
void install_fatal_error_handler(fatal_error_handler_t handler,
                                 void *user_data = nullptr);
/// Empties the fatal-error handler slot.
void remove_fatal_error_handler();

/// Writes "OXIL ERROR: " Reason "\n" to standard error in one write, runs
/// the interrupt handlers and exits with status 1.
[[noreturn]] void report_fatal_error(const char *reason,
                                     bool gen_crash_diag = true);
[[noreturn]] void report_fatal_error(const std::string &reason,
                                     bool gen_crash_diag = true);
[[noreturn]] void report_fatal_error(const Twine &reason,
                                     bool gen_crash_diag = true);

/// Fills the out-of-memory handler slot (the program leaves it empty).
void install_bad_alloc_error_handler(fatal_error_handler_t handler,
                                     void *user_data = nullptr);
/// Empties the out-of-memory handler slot.
void remove_bad_alloc_error_handler();

/// Writes the fixed line "OXIL ERROR: out of memory" to standard error
/// without touching the heap and aborts. The reason is not printed.
[[noreturn]] void report_bad_alloc_error(const char *reason,
                                         bool gen_crash_diag = true);

/// The standard allocation operator's new-handler: reports exhaustion.
void out_of_memory_new_handler();
/// Makes out_of_memory_new_handler the new-handler of the process.
void install_out_of_memory_new_handler();

/// Reports that code believed unreachable was reached, then aborts.
[[noreturn]] void oxil_unreachable_internal(const char *msg = nullptr,
                                            const char *file = nullptr,
                                            unsigned line = 0);

namespace sys {

/// Records that the process has begun to exit. A fatal error raised from
/// then on (by a destructor run inside exit, say) ends the process with
/// _exit instead of calling exit a second time from inside exit.
void MarkProcessExiting();
/// True once MarkProcessExiting has run.
bool IsProcessExiting();
/// Registers an exit handler that marks the process as exiting. Exit
/// handlers run in reverse order of registration, interleaved with the
/// destructors of statics, so calling this right after constructing a
/// static whose destructor may raise a fatal error guarantees the mark is
/// set before that destructor runs, however exit is reached.
void MarkExitingBeforeLaterDestructors();

} // namespace sys

} // namespace oxil

/// Marks a point that must never be reached.
#define oxil_unreachable(msg)                                                  \
  ::oxil::oxil_unreachable_internal(msg, __FILE__, __LINE__)

#endif // OXIL_SUPPORT_ERRORHANDLING_H
