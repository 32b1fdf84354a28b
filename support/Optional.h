//===- Optional.h - A value that may be absent ------------------*- C++ -*-===//
//
// Optional<T> holds either nothing or one T: the storage of a T followed by
// a has-value byte. It keeps its value in the standard library's optional,
// which has that layout, so a trivially copyable T gives a trivially
// copyable Optional copied as plain bytes.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_OPTIONAL_H
#define OXIL_SUPPORT_OPTIONAL_H

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>

namespace oxil {

/// The value of an empty optional.
enum class NoneType { None = 1 };
constexpr NoneType None = NoneType::None;

template <typename T> class Optional {
public:
  using value_type = T;

  constexpr Optional() = default;
  constexpr Optional(NoneType) {}
  Optional(const T &V) : Storage(V) {}
  Optional(T &&V) : Storage(std::move(V)) {}
  template <typename... Args>
  explicit Optional(std::in_place_t, Args &&...A)
      : Storage(std::in_place, std::forward<Args>(A)...) {}

  Optional &operator=(NoneType) {
    reset();
    return *this;
  }
  Optional &operator=(const T &V) {
    Storage = V;
    return *this;
  }
  Optional &operator=(T &&V) {
    Storage = std::move(V);
    return *this;
  }

  /// Destroys any held value, then constructs one in place.
  template <typename... Args> T &emplace(Args &&...A) {
    return Storage.emplace(std::forward<Args>(A)...);
  }
  /// Destroys the held value, if any; an empty optional is left alone.
  void reset() { Storage.reset(); }

  bool hasValue() const { return Storage.has_value(); }
  bool has_value() const { return Storage.has_value(); }
  explicit operator bool() const { return hasValue(); }

  T &getValue() & { return getChecked(); }
  const T &getValue() const & { return getChecked(); }
  T &&getValue() && { return std::move(getChecked()); }
  T &value() & { return getChecked(); }
  const T &value() const & { return getChecked(); }
  T &&value() && { return std::move(getChecked()); }

  T &operator*() & { return getChecked(); }
  const T &operator*() const & { return getChecked(); }
  T &&operator*() && { return std::move(getChecked()); }
  T *operator->() { return std::addressof(getChecked()); }
  const T *operator->() const { return std::addressof(getChecked()); }

  /// The held value, or Default when empty.
  template <typename U> T getValueOr(U &&Default) const & {
    return Storage.value_or(std::forward<U>(Default));
  }
  template <typename U> T value_or(U &&Default) const & {
    return getValueOr(std::forward<U>(Default));
  }

private:
  T &getChecked() {
    assert(hasValue() && "optional holds no value");
    return *Storage;
  }
  const T &getChecked() const {
    assert(hasValue() && "optional holds no value");
    return *Storage;
  }

  std::optional<T> Storage;
};

template <typename T, typename U>
bool operator==(const Optional<T> &L, const Optional<U> &R) {
  if (L.hasValue() != R.hasValue())
    return false;
  return !L.hasValue() || *L == *R;
}
template <typename T, typename U>
bool operator!=(const Optional<T> &L, const Optional<U> &R) {
  return !(L == R);
}
template <typename T> bool operator==(const Optional<T> &L, NoneType) {
  return !L.hasValue();
}
template <typename T> bool operator==(NoneType, const Optional<T> &R) {
  return !R.hasValue();
}
template <typename T> bool operator!=(const Optional<T> &L, NoneType) {
  return L.hasValue();
}
template <typename T> bool operator!=(NoneType, const Optional<T> &R) {
  return R.hasValue();
}
template <typename T, typename U>
auto operator==(const Optional<T> &L, const U &R) -> decltype(*L == R) {
  return L.hasValue() && *L == R;
}
template <typename T, typename U>
auto operator!=(const Optional<T> &L, const U &R) -> decltype(*L == R) {
  return !(L == R);
}

} // namespace oxil

#endif // OXIL_SUPPORT_OPTIONAL_H
