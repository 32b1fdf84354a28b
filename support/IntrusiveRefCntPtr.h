//===- IntrusiveRefCntPtr.h - Objects that count their owners ---*- C++ -*-===//
//
// A smart pointer to an object that carries its own reference count.
// RefCountedBase gives an object a plain counter (one thread only);
// ThreadSafeRefCountedBase an atomic one, for objects such as file systems
// that may be shared between threads. A type with its own counting scheme
// specialises IntrusiveRefCntPtrInfo.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_INTRUSIVEREFCNTPTR_H
#define OXIL_SUPPORT_INTRUSIVEREFCNTPTR_H

#include <atomic>
#include <cassert>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace oxil {

/// A plain reference count at the start of Derived; the object is deleted
/// as a Derived when its last reference is released.
template <typename Derived> class RefCountedBase {
public:
  RefCountedBase() = default;
  // A copy is a new object: it starts without owners.
  RefCountedBase(const RefCountedBase &) {}
  RefCountedBase &operator=(const RefCountedBase &) = delete;

  void Retain() const { ++RefCount; }
  void Release() const {
    assert(RefCount > 0 && "reference count is already zero");
    if (--RefCount == 0)
      delete static_cast<const Derived *>(this);
  }

  /// The current number of references, for tests and assertions.
  unsigned UseCount() const { return RefCount; }

protected:
  ~RefCountedBase() {
    assert(RefCount == 0 && "destroyed while references remain");
  }

private:
  mutable unsigned RefCount = 0;
};

/// An atomic reference count; the thread whose release reaches zero
/// deletes the object through Derived's (virtual) destructor.
template <typename Derived> class ThreadSafeRefCountedBase {
public:
  ThreadSafeRefCountedBase() = default;
  ThreadSafeRefCountedBase(const ThreadSafeRefCountedBase &) {}
  ThreadSafeRefCountedBase &
  operator=(const ThreadSafeRefCountedBase &) = delete;

  void Retain() const { RefCount.fetch_add(1); }
  void Release() const {
    int NewCount = RefCount.fetch_sub(1) - 1;
    assert(NewCount >= 0 && "reference count went below zero");
    if (NewCount == 0)
      delete static_cast<const Derived *>(this);
  }

  unsigned UseCount() const { return unsigned(RefCount.load()); }

protected:
  ~ThreadSafeRefCountedBase() {
    assert(RefCount.load() == 0 && "destroyed while references remain");
  }

private:
  mutable std::atomic<int> RefCount{0};
};

/// How IntrusiveRefCntPtr takes and drops a reference to a T; by default
/// through T's own Retain and Release.
template <typename T> struct IntrusiveRefCntPtrInfo {
  static void retain(T *Obj) { Obj->Retain(); }
  static void release(T *Obj) { Obj->Release(); }
};

template <typename T> class IntrusiveRefCntPtr {
public:
  using element_type = T;

  IntrusiveRefCntPtr() = default;
  IntrusiveRefCntPtr(std::nullptr_t) {}
  IntrusiveRefCntPtr(T *Obj) : Obj(Obj) { retain(); }
  IntrusiveRefCntPtr(const IntrusiveRefCntPtr &Other) : Obj(Other.Obj) {
    retain();
  }
  IntrusiveRefCntPtr(IntrusiveRefCntPtr &&Other) : Obj(Other.Obj) {
    Other.Obj = nullptr;
  }
  template <typename X,
            typename = std::enable_if_t<std::is_convertible<X *, T *>::value>>
  IntrusiveRefCntPtr(const IntrusiveRefCntPtr<X> &Other) : Obj(Other.get()) {
    retain();
  }
  template <typename X,
            typename = std::enable_if_t<std::is_convertible<X *, T *>::value>>
  IntrusiveRefCntPtr(IntrusiveRefCntPtr<X> &&Other) : Obj(Other.get()) {
    Other.resetWithoutRelease();
  }
  ~IntrusiveRefCntPtr() { release(); }

  // Taking the argument by value makes copy and move assignment (and
  // self-assignment) one safe swap.
  IntrusiveRefCntPtr &operator=(IntrusiveRefCntPtr Other) {
    swap(Other);
    return *this;
  }

  T *get() const { return Obj; }
  T &operator*() const { return *Obj; }
  T *operator->() const { return Obj; }
  explicit operator bool() const { return Obj != nullptr; }

  void swap(IntrusiveRefCntPtr &Other) { std::swap(Obj, Other.Obj); }
  void reset() {
    release();
    Obj = nullptr;
  }
  /// Forgets the object without dropping the reference (ownership of the
  /// reference moved elsewhere).
  void resetWithoutRelease() { Obj = nullptr; }

private:
  void retain() {
    if (Obj)
      IntrusiveRefCntPtrInfo<T>::retain(Obj);
  }
  void release() {
    if (Obj)
      IntrusiveRefCntPtrInfo<T>::release(Obj);
  }

  T *Obj = nullptr;
};

template <typename T, typename U>
bool operator==(const IntrusiveRefCntPtr<T> &L,
                const IntrusiveRefCntPtr<U> &R) {
  return L.get() == R.get();
}
template <typename T, typename U>
bool operator!=(const IntrusiveRefCntPtr<T> &L,
                const IntrusiveRefCntPtr<U> &R) {
  return L.get() != R.get();
}
template <typename T>
bool operator==(const IntrusiveRefCntPtr<T> &L, std::nullptr_t) {
  return !L;
}
template <typename T>
bool operator!=(const IntrusiveRefCntPtr<T> &L, std::nullptr_t) {
  return bool(L);
}

/// A new T owned by the returned pointer.
template <typename T, typename... Args>
IntrusiveRefCntPtr<T> makeIntrusiveRefCnt(Args &&...A) {
  return IntrusiveRefCntPtr<T>(new T(std::forward<Args>(A)...));
}

} // namespace oxil

#endif // OXIL_SUPPORT_INTRUSIVEREFCNTPTR_H
