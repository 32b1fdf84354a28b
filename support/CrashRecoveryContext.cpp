//===- CrashRecoveryContext.cpp - Jumping back out of a task --------------===//

#include "support/CrashRecoveryContext.h"
#include "support/ManagedStatic.h"
#include "support/Signals.h"
#include "support/ThreadLocal.h"

#include <atomic>
#include <csetjmp>
#include <cstdlib>
#include <unistd.h>

namespace oxil {

/// The record of one active context on one thread.
struct CrashRecoveryContextImpl {
  const CrashRecoveryContextImpl *Next;
  CrashRecoveryContext *CRC;
  std::jmp_buf JumpBuffer;
  volatile unsigned Failed : 1;
  unsigned ValidJumpBuffer : 1;

  CrashRecoveryContextImpl(CrashRecoveryContext *CRC);
  ~CrashRecoveryContextImpl();

  /// Ends the context as failed and jumps back when it can.
  void HandleCrash(int RetCode, uintptr_t Context);
};

} // namespace oxil

using namespace oxil;

static std::atomic<bool> gCrashRecoveryEnabled(false);

/// Each thread's current record; the key is created on first use and
/// deleted at shutdown.
static ManagedStatic<sys::ThreadLocal<const CrashRecoveryContextImpl>>
    CurrentContextSlot;

static sys::ThreadLocal<const CrashRecoveryContextImpl> &CurrentContext() {
  return *CurrentContextSlot;
}

CrashRecoveryContextImpl::CrashRecoveryContextImpl(CrashRecoveryContext *CRC)
    : CRC(CRC), Failed(false), ValidJumpBuffer(false) {
  Next = CurrentContext().get();
  CurrentContext().set(this);
}

CrashRecoveryContextImpl::~CrashRecoveryContextImpl() {
  if (!Failed)
    CurrentContext().set(Next);
}

void CrashRecoveryContextImpl::HandleCrash(int RetCode, uintptr_t Context) {
  // A crash in the clean-up below must not come back into this context.
  CurrentContext().set(Next);

  Failed = true;

  if (CRC->DumpStackAndCleanupOnFailure)
    sys::CleanupOnSignal(Context);

  CRC->RetCode = RetCode;

  if (ValidJumpBuffer)
    std::longjmp(JumpBuffer, 1);
}

CrashRecoveryContext::~CrashRecoveryContext() { delete Impl; }

void CrashRecoveryContext::Enable() { gCrashRecoveryEnabled.store(true); }

void CrashRecoveryContext::Disable() { gCrashRecoveryEnabled.store(false); }

CrashRecoveryContext *CrashRecoveryContext::GetCurrent() {
  if (!gCrashRecoveryEnabled.load())
    return nullptr;
  const CrashRecoveryContextImpl *CRCI = CurrentContext().get();
  if (!CRCI)
    return nullptr;
  return CRCI->CRC;
}

bool CrashRecoveryContext::RunSafely(void (*Fn)(void *), void *UserData) {
  if (gCrashRecoveryEnabled.load()) {
    delete Impl;
    CrashRecoveryContextImpl *CRCI = new CrashRecoveryContextImpl(this);
    Impl = CRCI;
    CRCI->ValidJumpBuffer = true;
    if (setjmp(CRCI->JumpBuffer) != 0)
      return false;
  }
  Fn(UserData);
  return true;
}

void CrashRecoveryContext::HandleExit(int RetCode) {
  CrashRecoveryContextImpl *CRCI = Impl;
  if (CRCI)
    CRCI->HandleCrash(RetCode, 0);
  // No place to jump back to: the exit can only end the process.
  ::_exit(RetCode);
}
