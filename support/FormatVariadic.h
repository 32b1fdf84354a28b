//===- FormatVariadic.h - Brace-style formatted values ----------*- C++ -*-===//
//
// The printing machinery of the brace formatter: a format text such as
// "{0,-8}={1}" parsed into replacement items, and argument adapters that
// format themselves onto a stream (raw_ostream.h) with alignment and fill.
// printf-style format objects are in Format.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_FORMATVARIADIC_H
#define OXIL_SUPPORT_FORMATVARIADIC_H

#include "support/SmallVector.h"
#include "support/StringRef.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace oxil {
class raw_ostream;

namespace detail {
/// One argument of a brace format, able to print itself with options.
class format_adapter {
  virtual void anchor();

protected:
  virtual ~format_adapter() = default;

public:
  virtual void format(raw_ostream &S, StringRef Options) = 0;
};

/// Prints any value that a stream can print; options are ignored.
template <typename T> class stream_format_adapter final : public format_adapter {
  T Item;

public:
  explicit stream_format_adapter(T &&Item) : Item(std::forward<T>(Item)) {}
  void format(raw_ostream &S, StringRef) override { S << Item; }
};
} // namespace detail

enum class AlignStyle { Left = 0, Center = 1, Right = 2 };

/// An adapter with the alignment, width and fill of its replacement item.
struct FmtAlign {
  detail::format_adapter &Adapter;
  AlignStyle Where;
  size_t Amount;
  char Fill;

  FmtAlign(detail::format_adapter &Adapter, AlignStyle Where, size_t Amount,
           char Fill = ' ')
      : Adapter(Adapter), Where(Where), Amount(Amount), Fill(Fill) {}

  /// Formats the adapter padded to Amount bytes.
  void format(raw_ostream &S, StringRef Options);

private:
  void fill(raw_ostream &S, size_t Count);
};

enum class ReplacementType { Empty = 0, Format = 1, Literal = 2 };

/// One piece of a parsed format text.
struct ReplacementItem {
  ReplacementType Type = ReplacementType::Empty;
  StringRef Text; ///< The literal text, or the whole replacement as written.
  size_t Index = 0;
  size_t Align = 0;
  AlignStyle Where = AlignStyle::Right;
  char Pad = ' ';
  StringRef Options;

  ReplacementItem() = default;
  explicit ReplacementItem(StringRef Literal)
      : Type(ReplacementType::Literal), Text(Literal) {}
  ReplacementItem(StringRef Text, size_t Index, size_t Align, AlignStyle Where,
                  char Pad, StringRef Options)
      : Type(ReplacementType::Format), Text(Text), Index(Index), Align(Align),
        Where(Where), Pad(Pad), Options(Options) {}
};

/// A format text and its argument adapters, printed by format().
class formatv_object_base {
protected:
  StringRef Fmt;
  std::vector<detail::format_adapter *> Adapters;
  SmallVector<ReplacementItem, 2> Replacements;

public:
  formatv_object_base(StringRef Fmt,
                      std::vector<detail::format_adapter *> Adapters);
  formatv_object_base(const formatv_object_base &) = delete;
  formatv_object_base &operator=(const formatv_object_base &) = delete;

  /// Writes each item in order: literals as written, replacements through
  /// their adapter, or as written when their index has no argument.
  void format(raw_ostream &S) const;

  std::string str() const;

  /// Splits Fmt into literal runs and replacements "{index[,align][:opts]}",
  /// where align is [[fill]('-' | '=' | '+')]width and "{{" is a literal "{".
  static SmallVector<ReplacementItem, 2> parseFormatString(StringRef Fmt);
};

/// A format object owning the adapters of its arguments.
template <typename Tuple> class formatv_object : public formatv_object_base {
  Tuple Parameters;

  template <std::size_t... Is>
  static std::vector<detail::format_adapter *>
  adapterList(Tuple &P, std::index_sequence<Is...>) {
    return {&std::get<Is>(P)...};
  }

public:
  formatv_object(StringRef Fmt, Tuple &&Params)
      : formatv_object_base(Fmt, {}), Parameters(std::move(Params)) {
    Adapters = adapterList(
        Parameters, std::make_index_sequence<std::tuple_size<Tuple>::value>());
  }
};

/// Builds a brace-format object over Vals, which must outlive it.
template <typename... Ts>
inline auto formatv(const char *Fmt, Ts &&...Vals)
    -> formatv_object<std::tuple<detail::stream_format_adapter<Ts>...>> {
  using ParamTuple = std::tuple<detail::stream_format_adapter<Ts>...>;
  return formatv_object<ParamTuple>(
      Fmt, ParamTuple(detail::stream_format_adapter<Ts>(std::forward<Ts>(Vals))...));
}

} // namespace oxil

#endif // OXIL_SUPPORT_FORMATVARIADIC_H
