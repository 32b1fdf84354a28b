// Display width and printability of code points and UTF-8 text, from the
// Unicode 6.2 tables generated into UnicodeTables.inc. Conversions between
// encodings are in ConvertUTF.h.

#ifndef OXIL_SUPPORT_UNICODE_H
#define OXIL_SUPPORT_UNICODE_H

#include "support/StringRef.h"
#include "support/UnicodeCharRanges.h"

namespace oxil {
namespace sys {
namespace unicode {

enum ColumnWidthErrors {
  ErrorInvalidUTF8 = -2,            // the text is not well-formed UTF-8
  ErrorNonPrintableCharacter = -1,  // the text holds a non-printable character
};

/// Whether the code point shows as a glyph: 0 to U+10FFFF outside the
/// non-printable set.
bool isPrintable(int UCS);

/// The display width of UTF-8 text in columns, or one of ColumnWidthErrors.
int columnWidthUTF8(StringRef Text);

/// The built-in sets, for callers and tests that look at them directly.
UnicodeCharSet nonPrintableSet();
UnicodeCharSet combiningSet();
UnicodeCharSet doubleWidthSet();

} // namespace unicode
} // namespace sys
} // namespace oxil

#endif // OXIL_SUPPORT_UNICODE_H
