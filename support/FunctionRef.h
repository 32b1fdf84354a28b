//===- FunctionRef.h - Non-owning reference to a callable -------*- C++ -*-===//
//
// A cheap, non-owning reference to anything callable with a given
// signature: two words, a call routine made for the callable's type and an
// untyped pointer to the callable. The callable must outlive the reference.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_FUNCTIONREF_H
#define OXIL_SUPPORT_FUNCTIONREF_H

#include <cstdint>
#include <type_traits>
#include <utility>

namespace oxil {

template <typename Fn> class function_ref;

template <typename Ret, typename... Params> class function_ref<Ret(Params...)> {
  using CallFn = Ret (*)(intptr_t Callable, Params... Args);

  template <typename Callable>
  static Ret callFn(intptr_t C, Params... Args) {
    return (*reinterpret_cast<Callable *>(C))(std::forward<Params>(Args)...);
  }

public:
  function_ref() = default;
  function_ref(std::nullptr_t) {}

  /// Refers to C: a function (its address is kept) or an object with
  /// a call operator (its address is kept; it must outlive the reference).
  template <typename Callable,
            typename = std::enable_if_t<
                !std::is_same<std::remove_cv_t<std::remove_reference_t<Callable>>,
                              function_ref>::value &&
                std::is_invocable_r<Ret, Callable &, Params...>::value>>
  function_ref(Callable &&C)
      : Callback(callFn<std::remove_reference_t<Callable>>),
        Target(reinterpret_cast<intptr_t>(&C)) {}

  Ret operator()(Params... Args) const {
    return Callback(Target, std::forward<Params>(Args)...);
  }

  explicit operator bool() const { return Callback != nullptr; }

private:
  CallFn Callback = nullptr;
  intptr_t Target = 0;
};

} // namespace oxil

#endif // OXIL_SUPPORT_FUNCTIONREF_H
