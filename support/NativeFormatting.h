//===- NativeFormatting.h - Integers and hex numbers as text ----*- C++ -*-===//
//
// Decimal integers (zero filled or grouped by three) and hexadecimal numbers
// in four styles, written straight onto an output stream (raw_ostream.h).
// printf-style format objects are in Format.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_NATIVEFORMATTING_H
#define OXIL_SUPPORT_NATIVEFORMATTING_H

#include <cstddef>
#include <cstdint>
#include <optional>

namespace oxil {
class raw_ostream;

enum class IntegerStyle {
  Integer, ///< Plain digits, zero filled to the minimum.
  Number,  ///< Digits grouped by three with ","; never zero filled.
};

enum class HexPrintStyle {
  Upper,       ///< FF
  Lower,       ///< ff
  PrefixUpper, ///< 0xFF (the "x" is always lower case)
  PrefixLower, ///< 0xff
};

/// Writes N in decimal with at least MinDigits digits (zeros after the
/// sign) in the plain style.
void write_integer(raw_ostream &S, unsigned long N, size_t MinDigits,
                   IntegerStyle Style);
void write_integer(raw_ostream &S, unsigned long long N, size_t MinDigits,
                   IntegerStyle Style);
void write_integer(raw_ostream &S, long long N, size_t MinDigits,
                   IntegerStyle Style);
// Narrower types, so that an int argument is not ambiguous.
inline void write_integer(raw_ostream &S, unsigned int N, size_t MinDigits,
                          IntegerStyle Style) {
  write_integer(S, static_cast<unsigned long>(N), MinDigits, Style);
}
inline void write_integer(raw_ostream &S, int N, size_t MinDigits,
                          IntegerStyle Style) {
  write_integer(S, static_cast<long long>(N), MinDigits, Style);
}
inline void write_integer(raw_ostream &S, long N, size_t MinDigits,
                          IntegerStyle Style) {
  write_integer(S, static_cast<long long>(N), MinDigits, Style);
}

/// Writes N in hexadecimal; Width (capped at 128) counts the prefix, and
/// zeros fill between the prefix and the digits.
void write_hex(raw_ostream &S, uint64_t N, HexPrintStyle Style,
               std::optional<size_t> Width = std::nullopt);

} // namespace oxil

#endif // OXIL_SUPPORT_NATIVEFORMATTING_H
