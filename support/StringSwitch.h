//===- StringSwitch.h - Chained matching of a text to a value ---*- C++ -*-===//
//
// StringSwitch maps a text to a value through a chain of cases, the first
// matching case winning: StringSwitch<int>(S).Case("a", 1).Default(0).
// The view it matches is in StringRef.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_STRINGSWITCH_H
#define OXIL_SUPPORT_STRINGSWITCH_H

#include "support/StringRef.h"

#include <utility>

namespace oxil {

/// A chain of cases over one subject; later cases never replace the value
/// of an earlier match.
template <typename T, typename R = T> class StringSwitch {
  /// The text being matched.
  const StringRef Str;
  /// The value of the first matching case, and whether there was one.
  T Value{};
  bool HasValue = false;

  StringSwitch &record(bool Matched, T V) {
    if (!HasValue && Matched) {
      Value = std::move(V);
      HasValue = true;
    }
    return *this;
  }

public:
  explicit StringSwitch(StringRef S) : Str(S) {}

  StringSwitch(const StringSwitch &) = delete;
  void operator=(const StringSwitch &) = delete;
  void operator=(StringSwitch &&) = delete;
  StringSwitch(StringSwitch &&) = default;

  StringSwitch &Case(StringLiteral S, T V) {
    return record(!HasValue && Str == S, std::move(V));
  }

  StringSwitch &EndsWith(StringLiteral S, T V) {
    return record(!HasValue && Str.endswith(S), std::move(V));
  }

  StringSwitch &StartsWith(StringLiteral S, T V) {
    return record(!HasValue && Str.startswith(S), std::move(V));
  }

  StringSwitch &Cases(StringLiteral S0, StringLiteral S1, T V) {
    return record(!HasValue && (Str == S0 || Str == S1), std::move(V));
  }

  StringSwitch &Cases(StringLiteral S0, StringLiteral S1, StringLiteral S2,
                      T V) {
    return record(!HasValue && (Str == S0 || Str == S1 || Str == S2),
                  std::move(V));
  }

  StringSwitch &Cases(StringLiteral S0, StringLiteral S1, StringLiteral S2,
                      StringLiteral S3, T V) {
    return record(!HasValue &&
                      (Str == S0 || Str == S1 || Str == S2 || Str == S3),
                  std::move(V));
  }

  StringSwitch &Cases(StringLiteral S0, StringLiteral S1, StringLiteral S2,
                      StringLiteral S3, StringLiteral S4, T V) {
    return record(!HasValue && (Str == S0 || Str == S1 || Str == S2 ||
                                Str == S3 || Str == S4),
                  std::move(V));
  }

  /// Case-insensitive (ASCII) forms.
  StringSwitch &CaseLower(StringLiteral S, T V) {
    return record(!HasValue && Str.equals_lower(S), std::move(V));
  }
  StringSwitch &StartsWithLower(StringLiteral S, T V) {
    return record(!HasValue && Str.startswith_lower(S), std::move(V));
  }
  StringSwitch &EndsWithLower(StringLiteral S, T V) {
    return record(!HasValue && Str.endswith_lower(S), std::move(V));
  }

  /// The recorded value, or Default when no case matched.
  R Default(T Default) {
    if (HasValue)
      return std::move(Value);
    return Default;
  }

  /// The recorded value; some case must have matched.
  operator R() { return std::move(Value); }
};

} // namespace oxil

#endif // OXIL_SUPPORT_STRINGSWITCH_H
