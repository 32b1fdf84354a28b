// Printability and column widths over the generated Unicode 6.2 range sets.

#include "support/Unicode.h"

#include "support/ConvertUTF.h"

namespace oxil {
namespace sys {
namespace unicode {

namespace {
#include "support/UnicodeTables.inc"

// Measures UTF-8 text in columns by decoding one code point at a time and testing it against three
// range sets. Malformed or non-printable input ends the scan with a negative code, so a result of
// 0 or more is a real width.
constexpr UnicodeCharSet NonPrintables(NonPrintableRanges);
constexpr UnicodeCharSet Combining(CombiningRanges);
constexpr UnicodeCharSet DoubleWidth(DoubleWidthRanges);

// Columns taken by one printable code point.
int charWidth(UTF32 UCS) {
  // Tested first, so a code point in both sets counts 0, not 2.
  if (Combining.contains(UCS))
    return 0;
  if (DoubleWidth.contains(UCS))
    return 2;
  return 1;
}
} // namespace

bool isPrintable(int UCS) {
  // The range test must precede the cast, which would turn a negative value into a huge one.
  return UCS >= 0 && UCS <= 0x10FFFF &&
         !NonPrintables.contains(static_cast<std::uint32_t>(UCS));
}

int columnWidthUTF8(StringRef Text) {
  int ColumnWidth = 0;
  const UTF8 *Begin = reinterpret_cast<const UTF8 *>(Text.data());
  for (size_t I = 0, E = Text.size(); I < E;) {
    unsigned Length = getNumBytesForUTF8(Begin[I]);
    // Stops a sequence cut off by the end of the text from being read past it.
    if (Length > E - I)
      return ErrorInvalidUTF8;
    UTF32 Buf[1];
    const UTF8 *Start = Begin + I;
    UTF32 *Target = Buf;
    if (ConvertUTF8toUTF32(&Start, Start + Length, &Target, Target + 1,
                           strictConversion) != conversionOK)
      return ErrorInvalidUTF8;
    if (!isPrintable(static_cast<int>(Buf[0])))
      return ErrorNonPrintableCharacter;
    ColumnWidth += charWidth(Buf[0]);
    I += Length;
  }
  return ColumnWidth;
}

UnicodeCharSet nonPrintableSet() { return NonPrintables; }
UnicodeCharSet combiningSet() { return Combining; }
UnicodeCharSet doubleWidthSet() { return DoubleWidth; }

} // namespace unicode
} // namespace sys
} // namespace oxil
