//===- ManagedStatic.h - Lazily created process-wide objects ----*- C++ -*-===//
//
// Process-wide objects that are built on first use, never during static
// initialisation, and destroyed newest first by one explicit oxil_shutdown
// call at the end of main. The library's recursive lock is in Mutex.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_MANAGEDSTATIC_H
#define OXIL_SUPPORT_MANAGEDSTATIC_H

#include <atomic>
#include <cstddef>

namespace oxil {

/// The default creator: a new default-constructed C.
template <class C> struct object_creator {
  static void *call() { return new C(); }
};

/// The default deleter: deletes the object; a null pointer is ignored.
template <typename T> struct object_deleter {
  static void call(void *Ptr) { delete static_cast<T *>(Ptr); }
};
template <typename T, size_t N> struct object_deleter<T[N]> {
  static void call(void *Ptr) { delete[] static_cast<T *>(Ptr); }
};

/// The untyped part of a managed static: the object, how to destroy it, and
/// the link to the entry registered before it.
class ManagedStaticBase {
protected:
  // All fields are constant-initialised so that a global managed static
  // needs no constructor call before main.
  mutable std::atomic<void *> Ptr{nullptr};
  mutable void (*DeleterFn)(void *) = nullptr;
  mutable const ManagedStaticBase *Next = nullptr;

  /// Creates and registers the object unless another thread already did.
  void RegisterManagedStatic(void *(*Creator)(), void (*Deleter)(void *)) const;

public:
  constexpr ManagedStaticBase() = default;

  /// True once the object has been created (and not yet destroyed).
  bool isConstructed() const { return Ptr != nullptr; }

  /// Unlinks this entry from the head of the list and destroys the object.
  void destroy() const;
};

/// A lazily created process-wide object of type C, made by Creator on first
/// dereference and destroyed by Deleter in oxil_shutdown.
template <class C, class Creator = object_creator<C>,
          class Deleter = object_deleter<C>>
class ManagedStatic : public ManagedStaticBase {
public:
  C &operator*() {
    void *Tmp = Ptr.load(std::memory_order_acquire);
    if (!Tmp)
      RegisterManagedStatic(Creator::call, Deleter::call);
    return *static_cast<C *>(Ptr.load(std::memory_order_relaxed));
  }

  C *operator->() { return &**this; }

  const C &operator*() const {
    void *Tmp = Ptr.load(std::memory_order_acquire);
    if (!Tmp)
      RegisterManagedStatic(Creator::call, Deleter::call);
    return *static_cast<C *>(Ptr.load(std::memory_order_relaxed));
  }

  const C *operator->() const { return &**this; }
};

/// Destroys every created managed static, newest first.
void oxil_shutdown();

/// True: the library is built with thread support.
constexpr bool oxil_is_multithreaded() { return true; }

/// Calls oxil_shutdown when it goes out of scope.
struct oxil_shutdown_obj {
  oxil_shutdown_obj() = default;
  ~oxil_shutdown_obj() { oxil_shutdown(); }
};

} // namespace oxil

#endif // OXIL_SUPPORT_MANAGEDSTATIC_H
