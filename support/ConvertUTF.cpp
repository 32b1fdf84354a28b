// Table-driven single-pass converters between UTF-8, UTF-16 and UTF-32.

#include "support/ConvertUTF.h"

#include <cstring>
#include <vector>

namespace oxil {

namespace {

// Trailing bytes announced by a lead byte. Continuation bytes count as lead
// bytes of a one-byte sequence here; the legality test rejects them.
constexpr unsigned char TrailingBytesForUTF8[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5,
};

// Subtracted after summing a sequence's bytes with a shift of 6 per byte; it
// removes the lead and continuation marker bits in one step.
constexpr UTF32 OffsetsFromUTF8[6] = {0x00000000UL, 0x00003080UL,
                                      0x000E2080UL, 0x03C82080UL,
                                      0xFA082080UL, 0x82082080UL};

// Or-ed into the lead byte of an n-byte sequence.
constexpr UTF8 FirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

// Each half of a surrogate pair carries 10 payload bits. HalfBase is taken off before splitting a
// code point above the BMP and added back after joining, and HalfMask picks out the low half's
// bits.
constexpr int HalfShift = 10;
constexpr UTF32 HalfBase = 0x0010000UL;
constexpr UTF32 HalfMask = 0x3FFUL;
// OR-ing with ByteMark sets bit 7 and AND-ing with ByteMask clears bit 6, which gives any byte the
// 10xxxxxx form of a continuation byte while its low six bits stay as they are.
constexpr UTF32 ByteMask = 0xBF;
constexpr UTF32 ByteMark = 0x80;

// One range test covers both halves because the low range starts at 0xDC00, right after the high
// range ends at 0xDBFF.
bool isSurrogate(UTF32 C) {
  return C >= UNI_SUR_HIGH_START && C <= UNI_SUR_LOW_END;
}

// The legality test of one sequence of Length bytes.
bool isLegalUTF8(const UTF8 *Source, unsigned Length) {
  // Leads that announce 5 or 6 bytes are turned away here. For the lengths let through, the caller
  // must already have checked that Length bytes can be read.
  if (Length < 1 || Length > 4)
    return false;
  // The bytes are checked from the last one backwards, so each case tests one continuation byte
  // and falls through to the checks shared with shorter sequences.
  const UTF8 *Srcptr = Source + Length;
  UTF8 A;
  switch (Length) {
  case 4:
    if ((A = (*--Srcptr)) < 0x80 || A > 0xBF)
      return false;
    [[fallthrough]];
  case 3:
    if ((A = (*--Srcptr)) < 0x80 || A > 0xBF)
      return false;
    [[fallthrough]];
  case 2:
    if ((A = (*--Srcptr)) < 0x80 || A > 0xBF)
      return false;
    // A now holds the second byte whatever the length was, and four lead bytes narrow its range
    // further.
    switch (*Source) {
    // A smaller second byte would be an overlong form: E0 9F BF would decode to 0x7FF, which fits
    // in two bytes.
    case 0xE0:
      if (A < 0xA0)
        return false;
      break;
    // A larger second byte would encode a surrogate: ED A0 80 would decode to 0xD800.
    case 0xED:
      if (A > 0x9F)
        return false;
      break;
    // Overlong again: F0 8F BF BF would decode to 0xFFFF, which fits in three bytes.
    case 0xF0:
      if (A < 0x90)
        return false;
      break;
    // A larger second byte would pass the end of the code space: F4 90 80 80 would decode to
    // 0x110000.
    case 0xF4:
      if (A > 0x8F)
        return false;
      break;
    default:
      break;
    }
    [[fallthrough]];
  case 1:
    // Rejects a stray continuation byte (0x80 to 0xBF) and the leads 0xC0 and 0xC1, which could
    // only start overlong forms of values below 0x80.
    if (*Source >= 0x80 && *Source < 0xC2)
      return false;
  }
  return *Source <= 0xF4;
}

// Length of the maximal ill-formed subpart starting at Source, a position
// that starts no legal sequence; 0 at the end.
unsigned findMaximalSubpartOfIllFormedUTF8Sequence(const UTF8 *Source,
                                                   const UTF8 *SourceEnd) {
  if (Source == SourceEnd)
    return 0;
  UTF8 B1 = *Source;
  ++Source;
  // The caller promises that no legal sequence starts here, so a two-byte lead must lack its
  // continuation byte and stands alone.
  if (B1 >= 0xC2 && B1 <= 0xDF)
    return 1;
  if (Source == SourceEnd)
    return 1;
  UTF8 B2 = *Source;
  ++Source;
  // Three-byte leads: the subpart is the lead and a fitting second byte.
  auto thirdFollows = [&]() -> unsigned {
    // Source is already past the second byte here. For F0 9F 98 41 the third byte fits and the
    // subpart is 3 bytes long; for F0 9F 41 it is 2.
    if (Source == SourceEnd)
      return 2;
    UTF8 B3 = *Source;
    return (B3 >= 0x80 && B3 <= 0xBF) ? 3 : 2;
  };
  if (B1 == 0xE0)
    return (B2 >= 0xA0 && B2 <= 0xBF) ? 2 : 1;
  if ((B1 >= 0xE1 && B1 <= 0xEC) || B1 == 0xEE || B1 == 0xEF)
    return (B2 >= 0x80 && B2 <= 0xBF) ? 2 : 1;
  if (B1 == 0xED)
    return (B2 >= 0x80 && B2 <= 0x9F) ? 2 : 1;
  if (B1 == 0xF0)
    return (B2 >= 0x90 && B2 <= 0xBF) ? thirdFollows() : 1;
  if (B1 >= 0xF1 && B1 <= 0xF3)
    return (B2 >= 0x80 && B2 <= 0xBF) ? thirdFollows() : 1;
  if (B1 == 0xF4)
    return (B2 >= 0x80 && B2 <= 0x8F) ? thirdFollows() : 1;
  // Everything else, such as a stray continuation byte or a lead that is never legal, is skipped
  // one byte at a time.
  return 1;
}

// Sums the sequence's bytes and removes the marker bits.
UTF32 decodeSequence(const UTF8 *&Source, unsigned ExtraBytes) {
  UTF32 Ch = 0;
  // Each byte but the last is added and then shifted, marker bits included. E2 82 AC sums to
  // 0xE412C, and subtracting 0xE2080 leaves 0x20AC. Source ends up just past the sequence.
  for (unsigned I = 0; I < ExtraBytes; ++I) {
    Ch += *Source++;
    Ch <<= 6;
  }
  Ch += *Source++;
  return Ch - OffsetsFromUTF8[ExtraBytes];
}

ConversionResult ConvertUTF8toUTF32Impl(const UTF8 **SourceStart,
                                        const UTF8 *SourceEnd,
                                        UTF32 **TargetStart, UTF32 *TargetEnd,
                                        ConversionFlags Flags,
                                        bool InputIsPartial) {
  ConversionResult Result = conversionOK;
  const UTF8 *Source = *SourceStart;
  UTF32 *Target = *TargetStart;
  while (Source < SourceEnd) {
    unsigned ExtraBytes = TrailingBytesForUTF8[*Source];
    // A sequence needs ExtraBytes + 1 bytes, hence the >=: E2 82 at the end of the input has
    // ExtraBytes 2 and 2 bytes left, so it is truncated. This must come before isLegalUTF8, which
    // reads the whole sequence.
    if (ExtraBytes >= static_cast<unsigned>(SourceEnd - Source)) {
      if (Flags == strictConversion || InputIsPartial) {
        Result = sourceExhausted;
        break;
      }
      // Room is checked before any byte is consumed, so the caller can resume at this sequence
      // with a fresh target.
      if (Target >= TargetEnd) {
        Result = targetExhausted;
        break;
      }
      Result = sourceIllegal;
      // The subpart is at least one byte long because Source is before SourceEnd, so the loop
      // moves forward on each replacement.
      Source += findMaximalSubpartOfIllFormedUTF8Sequence(Source, SourceEnd);
      *Target++ = UNI_REPLACEMENT_CHAR;
      continue;
    }
    if (Target >= TargetEnd) {
      Result = targetExhausted;
      break;
    }
    if (!isLegalUTF8(Source, ExtraBytes + 1)) {
      // In lenient mode this result sticks while the loop goes on, so a caller can see
      // sourceIllegal even though the input was consumed to its end. Running out of target later
      // overwrites it.
      Result = sourceIllegal;
      if (Flags == strictConversion)
        break;
      Source += findMaximalSubpartOfIllFormedUTF8Sequence(Source, SourceEnd);
      *Target++ = UNI_REPLACEMENT_CHAR;
      continue;
    }
    const UTF8 *SequenceStart = Source;
    UTF32 Ch = decodeSequence(Source, ExtraBytes);
    if (Ch > UNI_MAX_LEGAL_UTF32) {
      Result = sourceIllegal;
      *Target++ = UNI_REPLACEMENT_CHAR;
      continue;
    }
    if (isSurrogate(Ch)) {
      if (Flags == strictConversion) {
        Source = SequenceStart;
        Result = sourceIllegal;
        break;
      }
      *Target++ = UNI_REPLACEMENT_CHAR;
      continue;
    }
    *Target++ = Ch;
  }
  *SourceStart = Source;
  *TargetStart = Target;
  return Result;
}

// Writes Ch as BytesToWrite bytes, last byte first.
void encodeUTF8(UTF32 Ch, unsigned BytesToWrite, UTF8 *&Target) {
  // Target jumps past the sequence and the bytes are filled in backwards, since the low six bits
  // of Ch belong to the last byte. The caller must have checked the room. For 0x20AC the writes
  // are AC, 82 and then E2.
  Target += BytesToWrite;
  switch (BytesToWrite) {
  case 4:
    *--Target = static_cast<UTF8>((Ch | ByteMark) & ByteMask);
    Ch >>= 6;
    [[fallthrough]];
  case 3:
    *--Target = static_cast<UTF8>((Ch | ByteMark) & ByteMask);
    Ch >>= 6;
    [[fallthrough]];
  case 2:
    *--Target = static_cast<UTF8>((Ch | ByteMark) & ByteMask);
    Ch >>= 6;
    [[fallthrough]];
  case 1:
    *--Target = static_cast<UTF8>(Ch | FirstByteMark[BytesToWrite]);
  }
  // The writes brought Target back to the first byte, so it is moved past the sequence again.
  Target += BytesToWrite;
}

// Bytes needed for Ch; values beyond the code space become U+FFFD.
unsigned bytesForCodePoint(UTF32 &Ch) {
  if (Ch < 0x80)
    return 1;
  if (Ch < 0x800)
    return 2;
  if (Ch < 0x10000)
    return 3;
  if (Ch < 0x110000)
    return 4;
  // Ch is passed by reference so that the caller goes on to encode the replacement, whose three
  // bytes match the returned length.
  Ch = UNI_REPLACEMENT_CHAR;
  return 3;
}

} // namespace

unsigned getNumBytesForUTF8(UTF8 FirstByte) {
  return TrailingBytesForUTF8[FirstByte] + 1;
}

bool isLegalUTF8String(const UTF8 **Source, const UTF8 *SourceEnd) {
  // An empty range is legal. The length check keeps *Source from stepping over SourceEnd, so
  // comparing with != is enough.
  while (*Source != SourceEnd) {
    unsigned Length = TrailingBytesForUTF8[**Source] + 1;
    if (Length > static_cast<unsigned>(SourceEnd - *Source) ||
        !isLegalUTF8(*Source, Length))
      return false;
    *Source += Length;
  }
  return true;
}

ConversionResult ConvertUTF8toUTF32(const UTF8 **SourceStart,
                                    const UTF8 *SourceEnd,
                                    UTF32 **TargetStart, UTF32 *TargetEnd,
                                    ConversionFlags Flags) {
  // With InputIsPartial false, a lenient call turns a truncated tail into replacement characters;
  // a strict call reports sourceExhausted.
  return ConvertUTF8toUTF32Impl(SourceStart, SourceEnd, TargetStart,
                                TargetEnd, Flags, /*InputIsPartial=*/false);
}

ConversionResult ConvertUTF8toUTF16(const UTF8 **SourceStart,
                                    const UTF8 *SourceEnd,
                                    UTF16 **TargetStart, UTF16 *TargetEnd,
                                    ConversionFlags Flags) {
  ConversionResult Result = conversionOK;
  const UTF8 *Source = *SourceStart;
  UTF16 *Target = *TargetStart;
  while (Source < SourceEnd) {
    unsigned ExtraBytes = TrailingBytesForUTF8[*Source];
    if (ExtraBytes >= static_cast<unsigned>(SourceEnd - Source)) {
      Result = sourceExhausted;
      break;
    }
    if (!isLegalUTF8(Source, ExtraBytes + 1)) {
      Result = sourceIllegal;
      break;
    }
    const UTF8 *SequenceStart = Source;
    UTF32 Ch = decodeSequence(Source, ExtraBytes);
    // Room is tested only after decoding, so Source has to be put back. Ill-formed input met with
    // a full target is therefore reported as sourceIllegal, whereas the UTF-32 converter reports
    // targetExhausted.
    if (Target >= TargetEnd) {
      Source = SequenceStart;
      Result = targetExhausted;
      break;
    }
    if (Ch <= UNI_MAX_BMP) {
      if (isSurrogate(Ch)) {
        if (Flags == strictConversion) {
          Source = SequenceStart;
          Result = sourceIllegal;
          break;
        }
        *Target++ = UNI_REPLACEMENT_CHAR;
      } else {
        *Target++ = static_cast<UTF16>(Ch);
      }
    } else if (Ch > UNI_MAX_LEGAL_UTF32) {
      if (Flags == strictConversion) {
        Result = sourceIllegal;
        Source = SequenceStart;
        break;
      }
      *Target++ = UNI_REPLACEMENT_CHAR;
    } else {
      // A pair needs two free units. Stopping before either is written keeps half a pair out of
      // the output.
      if (Target + 1 >= TargetEnd) {
        Source = SequenceStart;
        Result = targetExhausted;
        break;
      }
      // For U+1F600 this leaves 0xF600; the upper bits give 0x3D and the unit 0xD83D, the lower
      // ten give 0x200 and the unit 0xDE00.
      Ch -= HalfBase;
      *Target++ = static_cast<UTF16>((Ch >> HalfShift) + UNI_SUR_HIGH_START);
      *Target++ = static_cast<UTF16>((Ch & HalfMask) + UNI_SUR_LOW_START);
    }
  }
  *SourceStart = Source;
  *TargetStart = Target;
  return Result;
}

ConversionResult ConvertUTF16toUTF8(const UTF16 **SourceStart,
                                    const UTF16 *SourceEnd,
                                    UTF8 **TargetStart, UTF8 *TargetEnd,
                                    ConversionFlags Flags) {
  ConversionResult Result = conversionOK;
  const UTF16 *Source = *SourceStart;
  UTF8 *Target = *TargetStart;
  while (Source < SourceEnd) {
    const UTF16 *UnitStart = Source;
    UTF32 Ch = *Source++;
    if (Ch >= UNI_SUR_HIGH_START && Ch <= UNI_SUR_HIGH_END) {
      if (Source >= SourceEnd) {
        // Steps back onto the high surrogate, so the caller can retry once the unit after it has
        // arrived.
        --Source;
        Result = sourceExhausted;
        break;
      }
      // The second unit is only peeked at; Source moves past it once it proves to be a low
      // surrogate.
      UTF32 Ch2 = *Source;
      if (Ch2 >= UNI_SUR_LOW_START && Ch2 <= UNI_SUR_LOW_END) {
        Ch = ((Ch - UNI_SUR_HIGH_START) << HalfShift) +
             (Ch2 - UNI_SUR_LOW_START) + HalfBase;
        ++Source;
      } else if (Flags == strictConversion) {
        --Source;
        Result = sourceIllegal;
        break;
      }
    } else if (Flags == strictConversion && Ch >= UNI_SUR_LOW_START &&
               Ch <= UNI_SUR_LOW_END) {
      --Source;
      Result = sourceIllegal;
      break;
    }
    unsigned BytesToWrite = bytesForCodePoint(Ch);
    if (BytesToWrite > static_cast<unsigned>(TargetEnd - Target)) {
      // Goes back to the start of the code point, which undoes one unit or both units of a pair.
      Source = UnitStart;
      Result = targetExhausted;
      break;
    }
    encodeUTF8(Ch, BytesToWrite, Target);
  }
  *SourceStart = Source;
  *TargetStart = Target;
  return Result;
}

ConversionResult ConvertUTF32toUTF8(const UTF32 **SourceStart,
                                    const UTF32 *SourceEnd,
                                    UTF8 **TargetStart, UTF8 *TargetEnd,
                                    ConversionFlags Flags) {
  ConversionResult Result = conversionOK;
  const UTF32 *Source = *SourceStart;
  UTF8 *Target = *TargetStart;
  while (Source < SourceEnd) {
    UTF32 Ch = *Source;
    if (Flags == strictConversion && isSurrogate(Ch)) {
      Result = sourceIllegal;
      break;
    }
    // This does not stop the loop, even in strict mode: bytesForCodePoint swaps in U+FFFD, which
    // is written, and the result records the bad value unless targetExhausted replaces it.
    if (Ch > UNI_MAX_LEGAL_UTF32)
      Result = sourceIllegal;
    unsigned BytesToWrite = bytesForCodePoint(Ch);
    if (BytesToWrite > static_cast<unsigned>(TargetEnd - Target)) {
      Result = targetExhausted;
      break;
    }
    // Source advances only once the room is certain, so no early exit has to restore it.
    ++Source;
    encodeUTF8(Ch, BytesToWrite, Target);
  }
  *SourceStart = Source;
  *TargetStart = Target;
  return Result;
}

ConversionResult convertUTF8Sequence(const UTF8 **Source,
                                     const UTF8 *SourceEnd, UTF32 *Target,
                                     ConversionFlags Flags) {
  if (*Source == SourceEnd)
    return sourceExhausted;
  unsigned Size = getNumBytesForUTF8(**Source);
  if (Size > static_cast<unsigned>(SourceEnd - *Source))
    return sourceExhausted;
  // The source window is cut to one announced sequence and the target to one slot. Target is a
  // local copy, so its advance is not seen by the caller.
  return ConvertUTF8toUTF32(Source, *Source + Size, &Target, Target + 1,
                            Flags);
}

bool ConvertUTF8toWide(unsigned WideCharWidth, StringRef Source,
                       char *&ResultPtr, const UTF8 *&ErrorPtr) {
  ConversionResult Result = conversionOK;
  const UTF8 *Pos = reinterpret_cast<const UTF8 *>(Source.data());
  const UTF8 *End = Pos + Source.size();
  if (WideCharWidth == 1) {
    if (!isLegalUTF8String(&Pos, End)) {
      Result = sourceIllegal;
      ErrorPtr = Pos;
    } else {
      // memcpy must not be given a null pointer even for zero bytes, so an empty Source skips it.
      if (!Source.empty())
        std::memcpy(ResultPtr, Source.data(), Source.size());
      ResultPtr += Source.size();
    }
  } else if (WideCharWidth == 2) {
    UTF16 *Target = reinterpret_cast<UTF16 *>(ResultPtr);
    // One unit per source byte is enough, as a sequence never yields more units than it has bytes:
    // four bytes become two UTF-16 units. ResultPtr must be aligned for the unit type.
    Result = ConvertUTF8toUTF16(&Pos, End, &Target, Target + Source.size(),
                                strictConversion);
    // After a failure ResultPtr stays where it was, although units before the error may already
    // have been written behind it.
    if (Result == conversionOK)
      ResultPtr = reinterpret_cast<char *>(Target);
    else
      ErrorPtr = Pos;
  } else if (WideCharWidth == 4) {
    UTF32 *Target = reinterpret_cast<UTF32 *>(ResultPtr);
    Result = ConvertUTF8toUTF32(&Pos, End, &Target, Target + Source.size(),
                                strictConversion);
    if (Result == conversionOK)
      ResultPtr = reinterpret_cast<char *>(Target);
    else
      ErrorPtr = Pos;
  }
  return Result == conversionOK;
}

bool ConvertCodePointToUTF8(unsigned Source, char *&ResultPtr) {
  const UTF32 *SourceStart = &Source;
  UTF8 *TargetStart = reinterpret_cast<UTF8 *>(ResultPtr);
  ConversionResult Result =
      ConvertUTF32toUTF8(&SourceStart, SourceStart + 1, &TargetStart,
                         TargetStart + UNI_MAX_UTF8_BYTES_PER_CODE_POINT,
                         strictConversion);
  // For a value above U+10FFFF the converter has already written U+FFFD at ResultPtr, but
  // ResultPtr is not advanced over it. Four bytes of room are assumed, not checked.
  if (Result != conversionOK)
    return false;
  ResultPtr = reinterpret_cast<char *>(TargetStart);
  return true;
}

bool hasUTF16ByteOrderMark(StringRef SrcBytes) {
  if (SrcBytes.size() < 2)
    return false;
  // Plain char may be signed, in which case 0xFF would compare as -1, so the bytes are made
  // unsigned first.
  auto B0 = static_cast<unsigned char>(SrcBytes[0]);
  auto B1 = static_cast<unsigned char>(SrcBytes[1]);
  return (B0 == 0xFF && B1 == 0xFE) || (B0 == 0xFE && B1 == 0xFF);
}

bool convertUTF16ToUTF8String(StringRef SrcBytes, std::string &Out) {
  if (SrcBytes.size() % 2)
    return false;
  // The code below reads the first unit, so at least one must exist.
  if (SrcBytes.empty())
    return true;

  size_t NumUnits = SrcBytes.size() / 2;
  // Units are read in host order; the scratch copy serves byte-swapped text
  // and bytes that are not aligned for 16-bit reads.
  std::vector<UTF16> Scratch;
  const UTF16 *Src = reinterpret_cast<const UTF16 *>(SrcBytes.data());
  UTF16 First;
  // Copying the bytes reads the first unit without needing alignment. On a little-endian host the
  // bytes FE FF read as 0xFFFE, the swapped mark.
  std::memcpy(&First, SrcBytes.data(), sizeof(First));
  bool Swapped = First == UNI_UTF16_BYTE_ORDER_MARK_SWAPPED;
  if (Swapped ||
      reinterpret_cast<std::uintptr_t>(SrcBytes.data()) % alignof(UTF16)) {
    Scratch.resize(NumUnits);
    std::memcpy(Scratch.data(), SrcBytes.data(), NumUnits * sizeof(UTF16));
    // Swapping covers the mark too: 0xFFFE becomes 0xFEFF, so the check for the native mark below
    // drops it in either case.
    if (Swapped)
      for (UTF16 &Unit : Scratch)
        Unit = static_cast<UTF16>((Unit >> 8) | (Unit << 8));
    // Src now points into Scratch, which must stay alive and keep its size until the conversion is
    // done.
    Src = Scratch.data();
  }
  const UTF16 *SrcEnd = Src + NumUnits;
  if (*Src == UNI_UTF16_BYTE_ORDER_MARK_NATIVE)
    ++Src;

  // This gives eight bytes per unit plus one, while a unit needs at most three, so the target
  // cannot run out. Six input bytes, for example, reserve 25.
  Out.resize(SrcBytes.size() * UNI_MAX_UTF8_BYTES_PER_CODE_POINT + 1);
  UTF8 *Dst = reinterpret_cast<UTF8 *>(&Out[0]);
  UTF8 *DstEnd = Dst + Out.size();
  ConversionResult Result =
      ConvertUTF16toUTF8(&Src, SrcEnd, &Dst, DstEnd, strictConversion);
  if (Result != conversionOK) {
    Out.clear();
    return false;
  }
  // The converter moved Dst past the last byte written, so this trims the string to the real
  // length, which is 0 if the input was only a mark.
  Out.resize(reinterpret_cast<char *>(Dst) - &Out[0]);
  return true;
}

} // namespace oxil
