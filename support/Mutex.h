//===- Mutex.h - The library's recursive lock -------------------*- C++ -*-===//
//
// The recursive mutex that the statistics, timers and signal registration
// share. Instances are usually managed statics (ManagedStatic.h), so the lock
// itself is only made when something first needs it.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_MUTEX_H
#define OXIL_SUPPORT_MUTEX_H

#include "support/ManagedStatic.h"

#include <cassert>
#include <cstdint>
#include <mutex>

namespace oxil {
namespace sys {

/// A recursive lock. With MtOnly set it only locks when the library runs
/// with threads; otherwise it keeps an acquisition count so that misuse is
/// still caught in debug builds.
template <bool MtOnly> class SmartMutex {
public:
  SmartMutex() = default;
  SmartMutex(const SmartMutex &) = delete;
  SmartMutex &operator=(const SmartMutex &) = delete;

  /// Takes the lock; a failing lock throws std::system_error, as the
  /// standard recursive mutex does.
  bool lock() {
    if (!MtOnly || oxil_is_multithreaded()) {
      Impl.lock();
      return true;
    }
    ++AcquiredCount;
    return true;
  }

  bool unlock() {
    if (!MtOnly || oxil_is_multithreaded()) {
      Impl.unlock();
      return true;
    }
    assert(AcquiredCount && "Lock not acquired before release!");
    --AcquiredCount;
    return true;
  }

  bool try_lock() {
    if (!MtOnly || oxil_is_multithreaded())
      return Impl.try_lock();
    return true;
  }

private:
  std::recursive_mutex Impl;
  uint32_t AcquiredCount = 0;
};

/// The library's recursive mutex.
using Mutex = SmartMutex<false>;

template <bool MtOnly> using SmartScopedLock = std::lock_guard<SmartMutex<MtOnly>>;
using ScopedLock = SmartScopedLock<false>;

} // namespace sys
} // namespace oxil

#endif // OXIL_SUPPORT_MUTEX_H
