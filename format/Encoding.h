//===- Encoding.h - Text encodings and display widths -------------*- C++ -*-===//
//
// How wide text is on screen: the encoding of a buffer (legal UTF-8 or not),
// the display width of a piece of text with tab stops, and the byte length of
// escape sequences inside literals. Tokens (FormatToken.h) and every layout
// stage count columns with these functions.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_ENCODING_H
#define QUORL_FORMAT_ENCODING_H

#include "support/ConvertUTF.h"
#include "support/StringRef.h"
#include "support/Unicode.h"

#include <cstdint>

namespace quorl {
namespace format {
namespace encoding {

enum class Encoding : uint32_t {
  UTF8 = 0,
  Unknown = 1, // widths are counted in bytes
};

/// UTF8 when the whole text is legal UTF-8, otherwise Unknown.
inline Encoding detectEncoding(oxil::StringRef Text) {
  const oxil::UTF8 *Ptr = reinterpret_cast<const oxil::UTF8 *>(Text.begin());
  const oxil::UTF8 *BufEnd = reinterpret_cast<const oxil::UTF8 *>(Text.end());
  if (oxil::isLegalUTF8String(&Ptr, BufEnd))
    return Encoding::UTF8;
  return Encoding::Unknown;
}

/// The display width of text without tabs: its Unicode width when the
/// encoding is UTF-8 and the width can be measured, else its byte length.
inline unsigned columnWidth(oxil::StringRef Text, Encoding Enc) {
  // Most text is printable ASCII, one column per byte.
  bool PrintableASCII = true;
  for (char C : Text)
    if (C < 0x20 || C > 0x7E) {
      PrintableASCII = false;
      break;
    }
  if (PrintableASCII)
    return static_cast<unsigned>(Text.size());
  if (Enc == Encoding::UTF8) {
    int Width = oxil::sys::unicode::columnWidthUTF8(Text);
    if (Width >= 0)
      return static_cast<unsigned>(Width);
  }
  return static_cast<unsigned>(Text.size());
}

/// The display width of Text when it begins at StartColumn, a tab moving to
/// the next multiple of TabWidth (a tab adds nothing with TabWidth 0).
inline unsigned columnWidthWithTabs(oxil::StringRef Text, unsigned StartColumn,
                                    unsigned TabWidth, Encoding Enc) {
  unsigned TotalWidth = 0;
  oxil::StringRef Tail = Text;
  for (;;) {
    oxil::StringRef::size_type TabPos = Tail.find('\t');
    if (TabPos == oxil::StringRef::npos)
      return TotalWidth + columnWidth(Tail, Enc);
    TotalWidth += columnWidth(Tail.substr(0, TabPos), Enc);
    if (TabWidth)
      TotalWidth += TabWidth - (StartColumn + TotalWidth) % TabWidth;
    Tail = Tail.substr(TabPos + 1);
  }
}

/// The number of bytes of the character that starts with FirstChar.
inline unsigned getCodePointNumBytes(char FirstChar, Encoding Enc) {
  if (Enc == Encoding::UTF8)
    return oxil::getNumBytesForUTF8(static_cast<oxil::UTF8>(FirstChar));
  return 1;
}

inline bool isOctDigit(char C) { return C >= '0' && C <= '7'; }

inline bool isHexDigit(char C) {
  return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') ||
         (C >= 'A' && C <= 'F');
}

/// The byte length of the escape sequence at the start of Text, which
/// begins with a backslash. "\u" and "\U" measure 6 and 10 even when the
/// text ends sooner, so callers clamp to what is left.
inline unsigned getEscapeSequenceLength(oxil::StringRef Text) {
  if (Text.size() < 2)
    return 1;
  switch (Text[1]) {
  case 'u':
    return 6;
  case 'U':
    return 10;
  case 'x': {
    unsigned I = 2;
    while (I < Text.size() && isHexDigit(Text[I]))
      ++I;
    return I;
  }
  default:
    if (isOctDigit(Text[1])) {
      unsigned I = 1;
      while (I < Text.size() && I < 4 && isOctDigit(Text[I]))
        ++I;
      return I;
    }
    return 1 + oxil::getNumBytesForUTF8(static_cast<oxil::UTF8>(Text[1]));
  }
}

} // namespace encoding
} // namespace format
} // namespace quorl

#endif
