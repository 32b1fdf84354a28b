//===- CrashReporterUnix.h - The system crash reporter's hooks --*- C++ -*-===//
//
// The two things a crashing process tells the operating system's crash
// reporter: whether the reporter should stay out, and a text describing the
// crash. This platform has no crash reporter, so switching it off only
// records the request and the text is a plain static the reporter never
// reads; the pretty stack trace (PrettyStackTrace.h) and the signal set-up
// (Signals.h) use the same interface on every platform.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_UNIX_CRASHREPORTERUNIX_H
#define OXIL_SUPPORT_UNIX_CRASHREPORTERUNIX_H

namespace oxil {
namespace sys {

/// Keeps the system crash reporter out of this process; stays in force.
void disableCrashReporter();

/// True once disableCrashReporter has run.
bool isCrashReporterDisabled();

/// Points the crash-reporter text at Text (zero-terminated, or null).
void setCrashReporterInfo(const char *Text);

/// The current crash-reporter text; null until a crash has been handled.
const char *getCrashReporterInfo();

} // namespace sys
} // namespace oxil

#endif // OXIL_SUPPORT_UNIX_CRASHREPORTERUNIX_H
