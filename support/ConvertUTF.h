// Converters between the three Unicode encoding forms, working on caller
// buffers through in/out cursors, and the byte-order-mark helpers used to read
// UTF-16 text. Display width and printability live in Unicode.h.

#ifndef OXIL_SUPPORT_CONVERTUTF_H
#define OXIL_SUPPORT_CONVERTUTF_H

#include "support/StringRef.h"

#include <cstdint>
#include <string>

namespace oxil {

using UTF8 = unsigned char;   // one UTF-8 code unit
using UTF16 = std::uint16_t;  // one UTF-16 code unit, host byte order
using UTF32 = std::uint32_t;  // one code point

constexpr UTF32 UNI_REPLACEMENT_CHAR = 0xFFFD;
constexpr UTF32 UNI_MAX_BMP = 0xFFFF;
constexpr UTF32 UNI_MAX_LEGAL_UTF32 = 0x10FFFF;
constexpr UTF32 UNI_SUR_HIGH_START = 0xD800;
constexpr UTF32 UNI_SUR_HIGH_END = 0xDBFF;
constexpr UTF32 UNI_SUR_LOW_START = 0xDC00;
constexpr UTF32 UNI_SUR_LOW_END = 0xDFFF;
constexpr UTF16 UNI_UTF16_BYTE_ORDER_MARK_NATIVE = 0xFEFF;
constexpr UTF16 UNI_UTF16_BYTE_ORDER_MARK_SWAPPED = 0xFFFE;
constexpr unsigned UNI_MAX_UTF8_BYTES_PER_CODE_POINT = 4;

enum ConversionResult {
  conversionOK = 0,    // every input unit converted
  sourceExhausted = 1, // the input ends inside a sequence
  targetExhausted = 2, // no room for the next code point
  sourceIllegal = 3,   // ill-formed input
};

enum ConversionFlags {
  strictConversion = 0,  // stop at ill-formed input
  lenientConversion = 1, // replace ill-formed input and go on
};

ConversionResult ConvertUTF8toUTF16(const UTF8 **SourceStart,
                                    const UTF8 *SourceEnd,
                                    UTF16 **TargetStart, UTF16 *TargetEnd,
                                    ConversionFlags Flags);

ConversionResult ConvertUTF8toUTF32(const UTF8 **SourceStart,
                                    const UTF8 *SourceEnd,
                                    UTF32 **TargetStart, UTF32 *TargetEnd,
                                    ConversionFlags Flags);

ConversionResult ConvertUTF16toUTF8(const UTF16 **SourceStart,
                                    const UTF16 *SourceEnd,
                                    UTF8 **TargetStart, UTF8 *TargetEnd,
                                    ConversionFlags Flags);

ConversionResult ConvertUTF32toUTF8(const UTF32 **SourceStart,
                                    const UTF32 *SourceEnd,
                                    UTF8 **TargetStart, UTF8 *TargetEnd,
                                    ConversionFlags Flags);

/// Whether [*Source, SourceEnd) is well-formed UTF-8; on false *Source is left
/// at the start of the offending sequence, on true at SourceEnd.
bool isLegalUTF8String(const UTF8 **Source, const UTF8 *SourceEnd);

/// The length (1 to 6) that a sequence starting with this byte announces.
unsigned getNumBytesForUTF8(UTF8 FirstByte);

/// Decodes exactly one sequence at *Source into *Target.
ConversionResult convertUTF8Sequence(const UTF8 **Source,
                                     const UTF8 *SourceEnd, UTF32 *Target,
                                     ConversionFlags Flags);

/// Converts UTF-8 text to units of WideCharWidth bytes (1, 2 or 4) at
/// ResultPtr, which must have room for as many units as Source has bytes.
/// On success ResultPtr moves past the written units; on failure ErrorPtr is
/// set to where conversion stopped and false is returned.
bool ConvertUTF8toWide(unsigned WideCharWidth, StringRef Source,
                       char *&ResultPtr, const UTF8 *&ErrorPtr);

/// Writes the UTF-8 form of one code point (at most 4 bytes) at ResultPtr and
/// advances it; false for a surrogate or a value above U+10FFFF.
bool ConvertCodePointToUTF8(unsigned Source, char *&ResultPtr);

/// Whether the bytes begin with a UTF-16 byte-order mark of either order.
bool hasUTF16ByteOrderMark(StringRef SrcBytes);

/// Converts UTF-16 bytes (host order, or byte-swapped when they begin with
/// the swapped mark) to UTF-8 in Out, dropping a leading byte-order mark.
/// False, with Out cleared, on ill-formed input; false with Out untouched for
/// an odd number of bytes.
bool convertUTF16ToUTF8String(StringRef SrcBytes, std::string &Out);

} // namespace oxil

#endif // OXIL_SUPPORT_CONVERTUTF_H
