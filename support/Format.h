//===- Format.h - printf-style format objects -------------------*- C++ -*-===//
//
// A format object holds a printf format string and the values to print with
// it; an output stream (raw_ostream.h) prints it straight into its buffer
// when there is room. Integer and hexadecimal output is in NativeFormatting.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_FORMAT_H
#define OXIL_SUPPORT_FORMAT_H

#include <cstdio>
#include <tuple>
#include <type_traits>
#include <utility>

namespace oxil {

/// The untyped part of a format object: the format string and the printing
/// rule that tells the caller how big a buffer it needs.
class format_object_base {
protected:
  const char *Fmt;

  // Not deleted through the base, so no virtual destructor.
  ~format_object_base() = default;
  format_object_base(const format_object_base &) = default;

  virtual void home(); // anchors the table of virtual operations

  /// Prints into Buffer of BufferSize bytes; returns what snprintf returns.
  virtual int snprint(char *Buffer, unsigned BufferSize) const = 0;

public:
  format_object_base(const char *Fmt) : Fmt(Fmt) {}

  /// Prints into Buffer; returns the length written when it fit (the NUL is
  /// not counted), else a size worth trying next: the exact size with the
  /// NUL, or twice BufferSize when the library only signals truncation.
  unsigned print(char *Buffer, unsigned BufferSize) const {
    int N = snprint(Buffer, BufferSize);
    if (N < 0)
      return BufferSize * 2;
    if (unsigned(N) >= BufferSize)
      return N + 1;
    return N;
  }
};

/// A format string with the values Ts to print through snprintf.
template <typename... Ts> class format_object final : public format_object_base {
  std::tuple<Ts...> Vals;

  template <std::size_t... Is>
  int snprint_tuple(char *Buffer, unsigned BufferSize,
                    std::index_sequence<Is...>) const {
    return snprintf(Buffer, BufferSize, Fmt, std::get<Is>(Vals)...);
  }

public:
  format_object(const char *Fmt, const Ts &...Vals)
      : format_object_base(Fmt), Vals(Vals...) {
    static_assert((std::is_scalar<Ts>::value && ...),
                  "format can't be used with non-scalar values");
  }

  int snprint(char *Buffer, unsigned BufferSize) const override {
    return snprint_tuple(Buffer, BufferSize, std::index_sequence_for<Ts...>());
  }
};

/// Formats the values with the printf format string Fmt, for example
/// OS << format("%5d", N). The values must outlive the statement.
template <typename... Ts>
inline format_object<std::decay_t<const Ts>...> format(const char *Fmt,
                                                 const Ts &...Vals) {
  return format_object<std::decay_t<const Ts>...>(Fmt, Vals...);
}

} // namespace oxil

#endif // OXIL_SUPPORT_FORMAT_H
