//===- NativeFormatting.cpp - Integers and hex numbers as text ------------===//

#include "support/NativeFormatting.h"

#include "support/raw_ostream.h"

#include <algorithm>
#include <cstring>

using namespace oxil;

// Digits are produced backwards from the end of the buffer; returns the
// number of digits, at least one.
template <typename T, size_t N>
static size_t format_to_buffer(T Value, char (&Buffer)[N]) {
  char *EndPtr = std::end(Buffer);
  char *CurPtr = EndPtr;
  // Testing after the division, not before it, lets 0 still yield the single digit "0".
  do {
    *--CurPtr = '0' + char(Value % 10);
    Value /= 10;
  } while (Value);
  return EndPtr - CurPtr;
}

// Writes a first group of one to three digits, then full groups of three, so a comma can never
// lead. For "1234567" Len is 7 and InitialDigits is (6 % 3) + 1 = 1, giving 1,234,567. Len must be
// at least 1, as format_to_buffer ensures, because Len - 1 is unsigned.
static void writeWithCommas(raw_ostream &S, const char *Digits, size_t Len) {
  size_t InitialDigits = ((Len - 1) % 3) + 1;
  S.write(Digits, InitialDigits);
  for (size_t I = InitialDigits; I < Len; I += 3) {
    S << ',';
    S.write(Digits + I, 3);
  }
}

template <typename T>
static void write_unsigned_impl(raw_ostream &S, T N, size_t MinDigits,
                                IntegerStyle Style, bool IsNegative) {
  static_assert(std::is_unsigned<T>::value, "Value is not unsigned!");

  // A 64-bit value has at most 20 decimal digits. Padding goes straight to the stream, so
  // MinDigits may exceed the size of this buffer.
  char NumberBuffer[128];
  size_t Len = format_to_buffer(N, NumberBuffer);
  const char *Digits = std::end(NumberBuffer) - Len;

  if (IsNegative)
    S << '-';

  if (Style == IntegerStyle::Number) {
    writeWithCommas(S, Digits, Len);
    return;
  }

  // MinDigits counts digits alone, as the sign is already written: -5 with MinDigits 3 prints as
  // -005.
  for (size_t I = Len; I < MinDigits; ++I)
    S << '0';
  S.write(Digits, Len);
}

// 32-bit arithmetic is faster when the value fits.
template <typename T>
static void write_unsigned(raw_ostream &S, T N, size_t MinDigits,
                           IntegerStyle Style, bool IsNegative = false) {
  if (N == static_cast<uint32_t>(N))
    write_unsigned_impl(S, static_cast<uint32_t>(N), MinDigits, Style,
                        IsNegative);
  else
    write_unsigned_impl(S, N, MinDigits, Style, IsNegative);
}

template <typename T>
static void write_signed(raw_ostream &S, T N, size_t MinDigits,
                         IntegerStyle Style) {
  static_assert(std::is_signed<T>::value, "Value is not signed!");
  using UnsignedT = std::make_unsigned_t<T>;
  if (N >= 0) {
    write_unsigned(S, static_cast<UnsignedT>(N), MinDigits, Style);
    return;
  }
  // Negating in unsigned arithmetic keeps the most negative value exact.
  UnsignedT UN = -static_cast<UnsignedT>(N);
  write_unsigned(S, UN, MinDigits, Style, true);
}

void oxil::write_integer(raw_ostream &S, unsigned long N, size_t MinDigits,
                         IntegerStyle Style) {
  write_unsigned(S, N, MinDigits, Style);
}

void oxil::write_integer(raw_ostream &S, unsigned long long N,
                         size_t MinDigits, IntegerStyle Style) {
  write_unsigned(S, N, MinDigits, Style);
}

void oxil::write_integer(raw_ostream &S, long long N, size_t MinDigits,
                         IntegerStyle Style) {
  write_signed(S, N, MinDigits, Style);
}

void oxil::write_hex(raw_ostream &S, uint64_t N, HexPrintStyle Style,
                     std::optional<size_t> Width) {
  const size_t kMaxWidth = 128u;

  size_t W = std::min(kMaxWidth, Width.value_or(0u));

  // __builtin_clzll is undefined for 0, hence the separate case. The significant bits are then
  // rounded up to whole hex digits: 0x1FF has 9 bits, and (9 + 3) / 4 gives 3.
  unsigned LeadingZeros = N ? __builtin_clzll(N) : 64;
  unsigned Nibbles = (64 - LeadingZeros + 3) / 4;
  if (Nibbles == 0)
    Nibbles = 1;
  bool Prefix =
      (Style == HexPrintStyle::PrefixLower || Style == HexPrintStyle::PrefixUpper);
  bool Upper =
      (Style == HexPrintStyle::Upper || Style == HexPrintStyle::PrefixUpper);
  unsigned PrefixChars = Prefix ? 2 : 0;
  // Width is a minimum and never cuts digits: 255 in the PrefixLower style needs 2 + 2 characters,
  // so a Width of 6 gives 0x00ff and a Width of 1 gives 0xff.
  size_t NumChars = std::max(static_cast<size_t>(W),
                             static_cast<size_t>(Nibbles + PrefixChars));

  // Filling with '0' supplies the padding, the first character of the prefix, and the only digit
  // of a zero value, for which the loop below writes nothing.
  char NumberBuffer[kMaxWidth];
  ::memset(NumberBuffer, '0', sizeof(NumberBuffer));
  if (Prefix)
    NumberBuffer[1] = 'x';
  char *EndPtr = NumberBuffer + NumChars;
  char *CurPtr = EndPtr;
  // Digits go in from the right and cannot reach the prefix, because NumChars is at least Nibbles
  // + PrefixChars.
  while (N) {
    unsigned char X = static_cast<unsigned char>(N) % 16;
    *--CurPtr = X < 10 ? '0' + X : (Upper ? 'A' : 'a') + X - 10;
    N /= 16;
  }

  S.write(NumberBuffer, NumChars);
}
