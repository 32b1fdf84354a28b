//===- CrashRecoveryContext.h - Jumping back out of a task ------*- C++ -*-===//
//
// A crash-recovery context lets a thread run a task under protection and
// be jumped back to when the task exits or crashes. Process exit consults
// the calling thread's current context first; the signal-side clean-up it
// runs is in Signals.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_CRASHRECOVERYCONTEXT_H
#define OXIL_SUPPORT_CRASHRECOVERYCONTEXT_H

namespace oxil {

class CrashRecoveryContextCleanup;
struct CrashRecoveryContextImpl;

/// A protected region on one thread.
class CrashRecoveryContext {
public:
  CrashRecoveryContext() = default;
  ~CrashRecoveryContext();
  CrashRecoveryContext(const CrashRecoveryContext &) = delete;
  CrashRecoveryContext &operator=(const CrashRecoveryContext &) = delete;

  /// Lets contexts become current; off unless a program asks for it.
  static void Enable();
  static void Disable();

  /// The context current on the calling thread, or null (always null
  /// while crash recovery is disabled).
  static CrashRecoveryContext *GetCurrent();

  /// Runs Fn(UserData) as this context's protected task; false when the
  /// task ended by HandleExit or a crash instead of returning.
  bool RunSafely(void (*Fn)(void *), void *UserData);

  /// Ends the current task as failed with RetCode, jumping back to where
  /// RunSafely started it.
  [[noreturn]] void HandleExit(int RetCode);

  /// The code the failed task ended with.
  int getRetCode() const { return RetCode; }

  /// Makes a failure also remove registered files and run the crash
  /// callbacks.
  void setDumpStackAndCleanupOnFailure(bool V) {
    DumpStackAndCleanupOnFailure = V;
  }
  bool getDumpStackAndCleanupOnFailure() const {
    return DumpStackAndCleanupOnFailure;
  }

private:
  friend struct CrashRecoveryContextImpl;

  CrashRecoveryContextImpl *Impl = nullptr;
  CrashRecoveryContextCleanup *head = nullptr;
  int RetCode = 0;
  bool DumpStackAndCleanupOnFailure = false;
};

} // namespace oxil

#endif // OXIL_SUPPORT_CRASHRECOVERYCONTEXT_H
