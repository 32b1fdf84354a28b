//===- ErrorOr.h - A value or a standard error code -------------*- C++ -*-===//
//
// ErrorOr<T> holds either a T or a std::error_code, as the file-system
// layer reports its results. A reference type is held as a pointer. The
// payload-carrying form, Expected<T>, is in Error.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_ERROROR_H
#define OXIL_SUPPORT_ERROROR_H

#include <cassert>
#include <functional>
#include <new>
#include <system_error>
#include <type_traits>
#include <utility>

namespace oxil {

// Holds either a constructed storage_type or a std::error_code in one shared block of raw bytes,
// with HasError saying which of the two is alive. Constructors set the flag first and then build
// the matching object with placement new, because the storage accessors assert on the flag.
// Assignment destroys the old content and builds the new one through copyConstruct or
// moveConstruct, which conversions from other ErrorOr types also use. Callers test the object as a
// bool before they dereference it, while getError may be called in both states.
template <class T> class ErrorOr {
  template <class OtherT> friend class ErrorOr;

  // A reference cannot be placed in raw storage or rebound, so a reference T is kept as a
  // std::reference_wrapper; the referred object must outlive this one.
  static constexpr bool isRef = std::is_reference<T>::value;
  using wrap = std::reference_wrapper<std::remove_reference_t<T>>;

public:
  using storage_type = std::conditional_t<isRef, wrap, T>;

private:
  using reference = std::remove_reference_t<T> &;
  using const_reference = const std::remove_reference_t<T> &;
  using pointer = std::remove_reference_t<T> *;
  using const_pointer = const std::remove_reference_t<T> *;

public:
  /// A failure holding an error-code enumerator (such as std::errc).
  template <class E>
  ErrorOr(E ErrorCode,
          std::enable_if_t<std::is_error_code_enum<E>::value ||
                               std::is_error_condition_enum<E>::value,
                           void *> = nullptr)
      : HasError(true) {
    // The unqualified call lets argument-dependent lookup find the make_error_code that belongs to
    // the enumerator's own namespace.
    new (getErrorStorage()) std::error_code(make_error_code(ErrorCode));
  }

  // Even a zero code makes this a failure: the bool test is then false although getError()
  // compares equal to an empty code.
  ErrorOr(std::error_code EC) : HasError(true) {
    new (getErrorStorage()) std::error_code(EC);
  }

  template <class OtherT>
  ErrorOr(OtherT &&Val,
          std::enable_if_t<std::is_convertible<OtherT, T>::value> * = nullptr)
      : HasError(false) {
    new (getStorage()) storage_type(std::forward<OtherT>(Val));
  }

  ErrorOr(const ErrorOr &Other) { copyConstruct(Other); }

  template <class OtherT>
  ErrorOr(const ErrorOr<OtherT> &Other,
          std::enable_if_t<std::is_convertible<OtherT, T>::value> * = nullptr) {
    copyConstruct(Other);
  }

  ErrorOr(ErrorOr &&Other) { moveConstruct(std::move(Other)); }

  template <class OtherT>
  ErrorOr(ErrorOr<OtherT> &&Other,
          std::enable_if_t<std::is_convertible<OtherT, T>::value> * = nullptr) {
    moveConstruct(std::move(Other));
  }

  ErrorOr &operator=(const ErrorOr &Other) {
    if (this != &Other) {
      // The self-assignment check matters here, since destroy() would otherwise end the value that
      // is about to be copied.
      destroy();
      copyConstruct(Other);
    }
    return *this;
  }

  /// Destroys the old content first; assigning to itself does nothing.
  ErrorOr &operator=(ErrorOr &&Other) {
    if (this != &Other) {
      destroy();
      moveConstruct(std::move(Other));
    }
    return *this;
  }

  ~ErrorOr() { destroy(); }

  /// True when a value is held.
  explicit operator bool() const { return !HasError; }

  reference get() { return *getStorage(); }
  const_reference get() const { return const_cast<ErrorOr<T> *>(this)->get(); }

  /// The stored code, or the empty code (value 0, system category) when a
  /// value is held.
  std::error_code getError() const {
    return HasError ? *getErrorStorage() : std::error_code();
  }

  pointer operator->() { return toPointer(getStorage()); }
  const_pointer operator->() const { return toPointer(getStorage()); }
  reference operator*() { return *getStorage(); }
  const_reference operator*() const { return *getStorage(); }

private:
  // Expects raw storage: it constructs without destroying, so assignment must call destroy()
  // first. The friend declaration opens the private members of the other specialization.
  template <class OtherT> void copyConstruct(const ErrorOr<OtherT> &Other) {
    HasError = Other.HasError;
    if (!HasError)
      new (getStorage()) storage_type(*Other.getStorage());
    else
      new (getErrorStorage()) std::error_code(Other.getError());
  }

  // The flag first, then the value is moved or the code copied.
  template <class OtherT> void moveConstruct(ErrorOr<OtherT> &&Other) {
    // Other keeps its flag, so a moved-from value stays alive there and is still destroyed by
    // Other's own destructor.
    HasError = Other.HasError;
    if (!HasError)
      new (getStorage()) storage_type(std::move(*Other.getStorage()));
    else
      new (getErrorStorage()) std::error_code(Other.getError());
  }

  // Only a value needs its destructor run; an error code owns nothing. HasError is left as it was,
  // so the object must be rebuilt or go out of scope next.
  void destroy() {
    if (!HasError)
      getStorage()->~storage_type();
  }

  // Overloads pick the form by storage type: a plain value yields its own address, a wrapper the
  // address of the object it refers to.
  pointer toPointer(pointer Val) { return Val; }
  const_pointer toPointer(const_pointer Val) const { return Val; }
  pointer toPointer(wrap *Val) { return &Val->get(); }
  const_pointer toPointer(const wrap *Val) const { return &Val->get(); }

  storage_type *getStorage() {
    assert(!HasError && "the ErrorOr holds an error code");
    return reinterpret_cast<storage_type *>(&TStorage);
  }
  const storage_type *getStorage() const {
    assert(!HasError && "the ErrorOr holds an error code");
    return reinterpret_cast<const storage_type *>(&TStorage);
  }
  std::error_code *getErrorStorage() {
    assert(HasError && "the ErrorOr holds a value");
    return reinterpret_cast<std::error_code *>(&ErrorStorage);
  }
  const std::error_code *getErrorStorage() const {
    return const_cast<ErrorOr<T> *>(this)->getErrorStorage();
  }

  // Both arrays start at the same address, each aligned for its type. Being plain bytes, they
  // leave construction and destruction entirely to the members above.
  union {
    alignas(storage_type) char TStorage[sizeof(storage_type)];
    alignas(std::error_code) char ErrorStorage[sizeof(std::error_code)];
  };
  bool HasError;
};

template <class T, class E>
std::enable_if_t<std::is_error_code_enum<E>::value ||
                     std::is_error_condition_enum<E>::value,
                 bool>
operator==(const ErrorOr<T> &Err, E Code) {
  // A held value takes part as the empty code, so it does not match an enumerator for a real error
  // such as std::errc::permission_denied.
  return Err.getError() == Code;
}

} // namespace oxil

#endif // OXIL_SUPPORT_ERROROR_H
