//===- ManagedStatic.cpp - Lazily created process-wide objects ------------===//

#include "support/ManagedStatic.h"

#include <cassert>
#include <cstdlib>
#include <mutex>
#include <pthread.h>

using namespace oxil;

static const ManagedStaticBase *StaticList = nullptr;
static pthread_mutex_t *ManagedStaticMutex = nullptr;
static std::once_flag mutex_init_flag;

// Recursive, because a creator runs with the mutex held and may itself
// dereference other managed statics. Errors of these calls are not acted on:
// there is nowhere to report them this early.
static void initializeMutex() {
  ManagedStaticMutex = new pthread_mutex_t;
  pthread_mutexattr_t Attr;
  pthread_mutexattr_init(&Attr);
  pthread_mutexattr_settype(&Attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(ManagedStaticMutex, &Attr);
  pthread_mutexattr_destroy(&Attr);
}

static pthread_mutex_t *getManagedStaticMutex() {
  std::call_once(mutex_init_flag, initializeMutex);
  return ManagedStaticMutex;
}

void ManagedStaticBase::RegisterManagedStatic(void *(*Creator)(),
                                              void (*Deleter)(void *)) const {
  assert(Creator);
  pthread_mutex_t *M = getManagedStaticMutex();
  pthread_mutex_lock(M);
  // Another thread may have created the object while we waited.
  if (!Ptr.load(std::memory_order_relaxed)) {
    void *Tmp = Creator();
    Ptr.store(Tmp, std::memory_order_release);
    DeleterFn = Deleter;
    Next = StaticList;
    StaticList = this;
  }
  pthread_mutex_unlock(M);
}

void ManagedStaticBase::destroy() const {
  assert(DeleterFn && "ManagedStatic not initialized correctly!");
  assert(StaticList == this &&
         "Not destroyed in reverse order of construction?");
  StaticList = Next;
  Next = nullptr;
  DeleterFn(Ptr);
  Ptr = nullptr;
  DeleterFn = nullptr;
}

void oxil::oxil_shutdown() {
  pthread_mutex_t *M = getManagedStaticMutex();
  pthread_mutex_lock(M);
  // A deleter that creates further managed statics puts them at the head,
  // and this loop destroys them too.
  while (StaticList)
    StaticList->destroy();
  pthread_mutex_unlock(M);
}
