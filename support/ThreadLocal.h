//===- ThreadLocal.h - Per-thread pointer slots -----------------*- C++ -*-===//
//
// A pointer slot with one value per thread, built on the operating
// system's thread-specific keys. The crash-recovery context
// (CrashRecoveryContext.h) keeps each thread's current context in one.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_THREADLOCAL_H
#define OXIL_SUPPORT_THREADLOCAL_H

#include <pthread.h>

namespace oxil {
namespace sys {

/// The untyped slot: one thread-specific key.
class ThreadLocalImpl {
  pthread_key_t Key;

public:
  ThreadLocalImpl();
  virtual ~ThreadLocalImpl();
  ThreadLocalImpl(const ThreadLocalImpl &) = delete;
  ThreadLocalImpl &operator=(const ThreadLocalImpl &) = delete;

  /// Stores Ptr for the calling thread.
  void setInstance(const void *Ptr);
  /// The calling thread's pointer; null if never set.
  void *getInstance();
  /// Clears the calling thread's pointer.
  void removeInstance();
};

/// A slot holding a T pointer per thread.
template <class T> class ThreadLocal : public ThreadLocalImpl {
public:
  ThreadLocal() : ThreadLocalImpl() {}

  T *get() { return static_cast<T *>(getInstance()); }
  void set(T *P) { setInstance(P); }
  void erase() { removeInstance(); }
};

} // namespace sys
} // namespace oxil

#endif // OXIL_SUPPORT_THREADLOCAL_H
