//===- Error.h - Success-or-failure values ----------------------*- C++ -*-===//
//
// How failures travel between functions without exceptions. Error is a
// move-only word that is either success or owns one payload (an
// ErrorInfoBase; several failures travel as one ErrorList); Expected<T>
// holds a T or a payload. The error-code form, ErrorOr<T>, is in ErrorOr.h.
// Nothing checks that an error was examined: an unexamined failure is
// simply deleted with its Error.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_ERROR_H
#define OXIL_SUPPORT_ERROR_H

#include "support/Twine.h"

#include <cassert>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

namespace oxil {

class raw_ostream;

/// The abstract payload of a failure.
class ErrorInfoBase {
public:
  virtual ~ErrorInfoBase() = default;

  /// Writes the human-readable text of the failure.
  virtual void log(raw_ostream &OS) const = 0;

  /// The text of the failure; by default what log writes.
  virtual std::string message() const;

  /// The standard error code that best describes the failure.
  virtual std::error_code convertToErrorCode() const = 0;

  /// The address of the payload class's identity object.
  virtual const void *dynamicClassID() const = 0;

  /// True when ClassID is the identity of this payload's class or of one
  /// of its bases.
  virtual bool isA(const void *const ClassID) const {
    return ClassID == classID();
  }

  template <typename ErrorInfoT> bool isA() const {
    return isA(ErrorInfoT::classID());
  }

  static const void *classID() { return &ID; }

private:
  virtual void anchor();

  static char ID;
};

class ErrorSuccess;
class ErrorList;

/// Success, or the owner of one payload. Move-only; moving leaves the
/// source as success.
class [[nodiscard]] Error {
  template <typename ErrT, typename... ArgTs>
  friend Error make_error(ArgTs &&...Args);
  template <typename... HandlerTs>
  friend Error handleErrors(Error E, HandlerTs &&...Handlers);
  template <class T> friend class Expected;
  friend class ErrorList;

protected:
  /// Success.
  Error() = default;

public:
  /// The success value.
  static ErrorSuccess success();

  Error(const Error &Other) = delete;
  Error(Error &&Other) : Payload(Other.Payload) { Other.Payload = nullptr; }
  /// An error owning Payload (success when Payload is null).
  explicit Error(std::unique_ptr<ErrorInfoBase> P) : Payload(P.release()) {}

  Error &operator=(const Error &Other) = delete;
  Error &operator=(Error &&Other) {
    if (this != &Other) {
      delete Payload;
      Payload = Other.Payload;
      Other.Payload = nullptr;
    }
    return *this;
  }

  ~Error() { delete Payload; }

  /// True when the error holds a payload.
  explicit operator bool() const { return Payload != nullptr; }

  /// True when the payload is an ErrT (or a subclass of it).
  template <typename ErrT> bool isA() const {
    return Payload && Payload->isA(ErrT::classID());
  }

  /// The payload, for inspection (null for success); it stays owned by
  /// this Error.
  const ErrorInfoBase *getPayload() const { return Payload; }

  /// The identity of the payload's class, or null for success.
  const void *dynamicClassID() const {
    return Payload ? Payload->dynamicClassID() : nullptr;
  }

private:
  std::unique_ptr<ErrorInfoBase> takePayload() {
    std::unique_ptr<ErrorInfoBase> Tmp(Payload);
    Payload = nullptr;
    return Tmp;
  }

  ErrorInfoBase *Payload = nullptr;
};

/// The success value, as its own type so that it can be returned where an
/// Error is expected.
class ErrorSuccess final : public Error {};

inline ErrorSuccess Error::success() { return ErrorSuccess(); }

/// A new payload of kind ErrT made from Args, owned by the returned Error.
template <typename ErrT, typename... ArgTs> Error make_error(ArgTs &&...Args) {
  return Error(std::make_unique<ErrT>(std::forward<ArgTs>(Args)...));
}

/// Supplies dynamicClassID and isA for a payload class ThisErrT that
/// derives from ParentErrT; ThisErrT declares `static char ID;`.
template <typename ThisErrT, typename ParentErrT = ErrorInfoBase>
class ErrorInfo : public ParentErrT {
public:
  using ParentErrT::ParentErrT;

  static const void *classID() { return &ThisErrT::ID; }

  const void *dynamicClassID() const override { return &ThisErrT::ID; }

  bool isA(const void *const ClassID) const override {
    return ClassID == classID() || ParentErrT::isA(ClassID);
  }
};

/// Several failures carried as one payload, in the order they were joined.
/// Lists never nest.
class ErrorList final : public ErrorInfo<ErrorList> {
  template <typename... HandlerTs>
  friend Error handleErrors(Error E, HandlerTs &&...Handlers);

public:
  void log(raw_ostream &OS) const override;
  std::error_code convertToErrorCode() const override;

  /// Combines two errors; success on either side gives the other.
  static Error join(Error E1, Error E2);

  /// The members, in order.
  const std::vector<std::unique_ptr<ErrorInfoBase>> &payloads() const {
    return Payloads;
  }

  static char ID;

private:
  /// Takes the members out of List (an ErrorList) and deletes the list.
  static std::vector<std::unique_ptr<ErrorInfoBase>>
  takeMembers(std::unique_ptr<ErrorInfoBase> List);

  ErrorList(std::unique_ptr<ErrorInfoBase> Payload1,
            std::unique_ptr<ErrorInfoBase> Payload2) {
    assert(!Payload1->isA<ErrorList>() && !Payload2->isA<ErrorList>() &&
           "lists never nest");
    Payloads.push_back(std::move(Payload1));
    Payloads.push_back(std::move(Payload2));
  }

  std::vector<std::unique_ptr<ErrorInfoBase>> Payloads;
};

/// Joins two errors into one (see ErrorList::join).
inline Error joinErrors(Error E1, Error E2) {
  return ErrorList::join(std::move(E1), std::move(E2));
}

namespace error_detail {

/// What a handler's call operator takes: ErrT&, const ErrT& or
/// std::unique_ptr<ErrT>; and whether it returns void or Error.
template <typename HandlerT>
struct ErrorHandlerTraits
    : ErrorHandlerTraits<decltype(&std::remove_reference_t<HandlerT>::operator())> {};

template <typename ErrT> struct ErrorHandlerTraits<Error (&)(ErrT &)> {
  static bool appliesTo(const ErrorInfoBase &E) { return E.template isA<ErrT>(); }
  template <typename HandlerT>
  static Error apply(HandlerT &&H, std::unique_ptr<ErrorInfoBase> E) {
    assert(appliesTo(*E) && "applying an incompatible handler");
    return H(static_cast<ErrT &>(*E));
  }
};

template <typename ErrT> struct ErrorHandlerTraits<void (&)(ErrT &)> {
  static bool appliesTo(const ErrorInfoBase &E) { return E.template isA<ErrT>(); }
  template <typename HandlerT>
  static Error apply(HandlerT &&H, std::unique_ptr<ErrorInfoBase> E) {
    assert(appliesTo(*E) && "applying an incompatible handler");
    H(static_cast<ErrT &>(*E));
    return Error::success();
  }
};

template <typename ErrT>
struct ErrorHandlerTraits<Error (&)(std::unique_ptr<ErrT>)> {
  static bool appliesTo(const ErrorInfoBase &E) { return E.template isA<ErrT>(); }
  template <typename HandlerT>
  static Error apply(HandlerT &&H, std::unique_ptr<ErrorInfoBase> E) {
    assert(appliesTo(*E) && "applying an incompatible handler");
    std::unique_ptr<ErrT> SubE(static_cast<ErrT *>(E.release()));
    return H(std::move(SubE));
  }
};

template <typename ErrT>
struct ErrorHandlerTraits<void (&)(std::unique_ptr<ErrT>)> {
  static bool appliesTo(const ErrorInfoBase &E) { return E.template isA<ErrT>(); }
  template <typename HandlerT>
  static Error apply(HandlerT &&H, std::unique_ptr<ErrorInfoBase> E) {
    assert(appliesTo(*E) && "applying an incompatible handler");
    std::unique_ptr<ErrT> SubE(static_cast<ErrT *>(E.release()));
    H(std::move(SubE));
    return Error::success();
  }
};

// Member call operators (lambdas and function objects), const or not, and
// parameters by reference or by const reference, reduce to the forms above.
template <typename C, typename RetT, typename ErrT>
struct ErrorHandlerTraits<RetT (C::*)(ErrT &)>
    : ErrorHandlerTraits<RetT (&)(ErrT &)> {};
template <typename C, typename RetT, typename ErrT>
struct ErrorHandlerTraits<RetT (C::*)(ErrT &) const>
    : ErrorHandlerTraits<RetT (&)(ErrT &)> {};
template <typename C, typename RetT, typename ErrT>
struct ErrorHandlerTraits<RetT (C::*)(const ErrT &)>
    : ErrorHandlerTraits<RetT (&)(ErrT &)> {};
template <typename C, typename RetT, typename ErrT>
struct ErrorHandlerTraits<RetT (C::*)(const ErrT &) const>
    : ErrorHandlerTraits<RetT (&)(ErrT &)> {};
template <typename C, typename RetT, typename ErrT>
struct ErrorHandlerTraits<RetT (C::*)(std::unique_ptr<ErrT>)>
    : ErrorHandlerTraits<RetT (&)(std::unique_ptr<ErrT>)> {};
template <typename C, typename RetT, typename ErrT>
struct ErrorHandlerTraits<RetT (C::*)(std::unique_ptr<ErrT>) const>
    : ErrorHandlerTraits<RetT (&)(std::unique_ptr<ErrT>)> {};
template <typename RetT, typename ErrT>
struct ErrorHandlerTraits<RetT (*)(ErrT &)>
    : ErrorHandlerTraits<RetT (&)(ErrT &)> {};

} // namespace error_detail

/// A single payload that no handler accepted is returned unchanged.
inline Error handleErrorImpl(std::unique_ptr<ErrorInfoBase> Payload) {
  return Error(std::move(Payload));
}

/// Offers Payload to the first handler whose payload class accepts it.
template <typename HandlerT, typename... HandlerTs>
Error handleErrorImpl(std::unique_ptr<ErrorInfoBase> Payload,
                      HandlerT &&Handler, HandlerTs &&...Handlers) {
  using Traits = error_detail::ErrorHandlerTraits<HandlerT>;
  if (Traits::appliesTo(*Payload))
    return Traits::apply(std::forward<HandlerT>(Handler), std::move(Payload));
  return handleErrorImpl(std::move(Payload),
                         std::forward<HandlerTs>(Handlers)...);
}

/// Handles every payload of E: the members of a list one by one, in order,
/// joining what the handlers return (or the unhandled payloads).
template <typename... HandlerTs>
Error handleErrors(Error E, HandlerTs &&...Hs) {
  if (!E)
    return Error::success();

  std::unique_ptr<ErrorInfoBase> Payload = E.takePayload();

  if (Payload->isA<ErrorList>()) {
    Error R = Error::success();
    for (auto &P : ErrorList::takeMembers(std::move(Payload)))
      R = ErrorList::join(std::move(R),
                          handleErrorImpl(std::move(P),
                                          std::forward<HandlerTs>(Hs)...));
    return R;
  }

  return handleErrorImpl(std::move(Payload), std::forward<HandlerTs>(Hs)...);
}

/// Like handleErrors, for handlers that together accept every payload.
template <typename... HandlerTs>
void handleAllErrors(Error E, HandlerTs &&...Handlers) {
  Error Rest = handleErrors(std::move(E), std::forward<HandlerTs>(Handlers)...);
  assert(!Rest && "a payload was left unhandled");
  (void)Rest;
}

/// Drops E and everything it holds.
inline void consumeError(Error Err) {
  handleAllErrors(std::move(Err), [](const ErrorInfoBase &) {});
}

/// The messages of all payloads of E, joined by newlines; consumes E.
std::string toString(Error E);

/// The codes of the "Error" category.
enum class ErrorErrorCode : int {
  MultipleErrors = 1,
  FileError,
  InconvertibleError
};

/// The process-wide "Error" category.
const std::error_category &ErrorErrorCategory();

inline std::error_code make_error_code(ErrorErrorCode E) {
  return std::error_code(static_cast<int>(E), ErrorErrorCategory());
}

/// The code for a failure that no standard code describes.
std::error_code inconvertibleErrorCode();

/// Success for a code of value 0, otherwise an ECError owning the code.
Error errorCodeToError(std::error_code EC);

/// One code for E (the last member's for a list); consumes E. A failure
/// whose code is the inconvertible one ends the process.
std::error_code errorToErrorCode(Error Err);

/// A payload holding a standard error code.
class ECError : public ErrorInfo<ECError> {
public:
  explicit ECError(std::error_code EC) : EC(EC) {}

  void setErrorCode(std::error_code Code) { EC = Code; }
  std::error_code convertToErrorCode() const override { return EC; }
  void log(raw_ostream &OS) const override;

  static char ID;

protected:
  ECError() = default;

  std::error_code EC;

private:
  void anchor() override;
};

/// A payload holding a message and a code.
class StringError : public ErrorInfo<StringError> {
public:
  static char ID;

  /// The message is rendered at construction; only the message is
  /// printed.
  StringError(const Twine &S, std::error_code EC);

  void log(raw_ostream &OS) const override;
  std::error_code convertToErrorCode() const override;

  const std::string &getMessage() const { return Msg; }

private:
  std::string Msg;
  std::error_code EC;
  bool PrintMsgOnly = false;
};

/// An Error owning a StringError with Msg and EC (a null Msg gives an
/// empty message).
Error createStringError(std::error_code EC, char const *Msg);

inline Error createStringError(std::errc EC, char const *Msg) {
  return createStringError(std::make_error_code(EC), Msg);
}

/// Either a T or an error payload.
template <class T> class [[nodiscard]] Expected {
  template <class OtherT> friend class Expected;

  static constexpr bool isRef = std::is_reference<T>::value;
  using wrap = std::reference_wrapper<std::remove_reference_t<T>>;
  using error_type = std::unique_ptr<ErrorInfoBase>;

public:
  using storage_type = std::conditional_t<isRef, wrap, T>;
  using value_type = T;

private:
  using reference = std::remove_reference_t<T> &;
  using const_reference = const std::remove_reference_t<T> &;
  using pointer = std::remove_reference_t<T> *;
  using const_pointer = const std::remove_reference_t<T> *;

public:
  /// A failure; Err must not be success.
  Expected(Error Err) : HasError(true) {
    assert(Err && "an Expected cannot be made from success");
    new (getErrorStorage()) error_type(Err.takePayload());
  }
  Expected(ErrorSuccess) = delete;

  template <typename OtherT>
  Expected(OtherT &&Val,
           std::enable_if_t<std::is_convertible<OtherT, T>::value> * = nullptr)
      : HasError(false) {
    new (getStorage()) storage_type(std::forward<OtherT>(Val));
  }

  Expected(Expected &&Other) { moveConstruct(std::move(Other)); }

  template <class OtherT>
  Expected(Expected<OtherT> &&Other,
           std::enable_if_t<std::is_convertible<OtherT, T>::value> * = nullptr) {
    moveConstruct(std::move(Other));
  }

  Expected &operator=(Expected &&Other) {
    if (this != &Other) {
      destroy();
      moveConstruct(std::move(Other));
    }
    return *this;
  }

  ~Expected() { destroy(); }

  /// True when a value is held.
  explicit operator bool() const { return !HasError; }

  reference get() { return *getStorage(); }
  const_reference get() const { return const_cast<Expected *>(this)->get(); }

  /// True when the failure's payload is an ErrT.
  template <typename ErrT> bool errorIsA() const {
    return HasError && (*getErrorStorage())->template isA<ErrT>();
  }

  /// The failure, moved out (success when a value is held); the Expected
  /// keeps no payload afterwards.
  Error takeError() {
    return HasError ? Error(std::move(*getErrorStorage())) : Error::success();
  }

  pointer operator->() { return toPointer(getStorage()); }
  const_pointer operator->() const { return toPointer(getStorage()); }
  reference operator*() { return *getStorage(); }
  const_reference operator*() const { return *getStorage(); }

private:
  template <class T1>
  static bool compareThisIfSameType(const T1 &A, const T1 &B) {
    return &A == &B;
  }
  template <class T1, class T2>
  static bool compareThisIfSameType(const T1 &, const T2 &) {
    return false;
  }

  template <class OtherT> void moveConstruct(Expected<OtherT> &&Other) {
    HasError = Other.HasError;
    if (!HasError)
      new (getStorage()) storage_type(std::move(*Other.getStorage()));
    else
      new (getErrorStorage()) error_type(std::move(*Other.getErrorStorage()));
  }

  pointer toPointer(pointer Val) { return Val; }
  const_pointer toPointer(const_pointer Val) const { return Val; }
  pointer toPointer(wrap *Val) { return &Val->get(); }
  const_pointer toPointer(const wrap *Val) const { return &Val->get(); }

  storage_type *getStorage() {
    assert(!HasError && "the Expected holds an error");
    return reinterpret_cast<storage_type *>(&TStorage);
  }
  const storage_type *getStorage() const {
    assert(!HasError && "the Expected holds an error");
    return reinterpret_cast<const storage_type *>(&TStorage);
  }
  error_type *getErrorStorage() {
    assert(HasError && "the Expected holds a value");
    return reinterpret_cast<error_type *>(&ErrorStorage);
  }
  const error_type *getErrorStorage() const {
    assert(HasError && "the Expected holds a value");
    return reinterpret_cast<const error_type *>(&ErrorStorage);
  }

  void destroy() {
    if (!HasError)
      getStorage()->~storage_type();
    else
      getErrorStorage()->~error_type();
  }

  union {
    alignas(storage_type) char TStorage[sizeof(storage_type)];
    alignas(error_type) char ErrorStorage[sizeof(error_type)];
  };
  bool HasError;
};

} // namespace oxil

namespace std {
template <> struct is_error_code_enum<oxil::ErrorErrorCode> : std::true_type {};
} // namespace std

#endif // OXIL_SUPPORT_ERROR_H
