/*
 * Checks the conversions between UTF-8, UTF-16 and UTF-32, mostly with tables of literal input and
 * expected result. The bulk converters take the addresses of a source and a target cursor and
 * advance both, so the tests compare three things: the result code, the units written before the
 * target cursor, and where the source cursor stopped. Strict and lenient flags are run on similar
 * malformed input to pin how they differ. A random test compares the single code point encoder
 * with separate arithmetic and decodes its output again. The last tests cover legality checks,
 * conversion by unit width, and raw UTF-16 bytes with or without a byte order mark.
 */
#include "support/ConvertUTF.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace oxil;

namespace {

// Appends byte by byte instead of going through a C string, so zero bytes count: bytes({0x41,
// 0x00}) has size 2. The list holds unsigned values because 0x80 and above would be a narrowing
// error in a braced list of signed chars.
std::string bytes(std::initializer_list<unsigned> List) {
  std::string S;
  for (unsigned B : List)
    S.push_back(static_cast<char>(B));
  return S;
}

// The pointer borrows the storage of S, so S must outlive it and stay unmodified. Offsets such as
// Src - u8(In) are meaningful only when both pointers come from the same string object.
const UTF8 *u8(const std::string &S) {
  return reinterpret_cast<const UTF8 *>(S.data());
}

// One row of the UTF-8 to UTF-32 table. Output is compared on failures too, since units converted
// before the error stay in the target.
struct UTF8To32Case {
  const char *Name;
  std::string Input;
  ConversionFlags Flags;
  ConversionResult Result;
  std::vector<UTF32> Output;
  size_t Consumed; // bytes of the input behind the source cursor
};

// Strict conversion stops with the cursor on the bad sequence. Lenient conversion writes U+FFFD
// and goes on, yet still returns sourceIllegal at the end. In E0 80 41 the byte 80 cannot follow
// E0, which needs A0 to BF, so E0 and 80 are replaced separately and 41 survives: three units out,
// three bytes consumed.
TEST(ConvertUTFTest, UTF8ToUTF32) {
  // F0 9F 98 80 decodes as (0x1F << 12) | (0x18 << 6) | 0 = 0x1F600. F0 90 80 is a valid beginning
  // of a sequence, so it costs one replacement, while F4 90 is already out of range at its second
  // byte and costs one replacement for each of the four bytes.
  const UTF8To32Case Cases[] = {
      {"ascii", "Az", strictConversion, conversionOK, {0x41, 0x7A}, 2},
      {"mixed", bytes({0x61, 0xC3, 0xA9, 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98,
                       0x80}),
       strictConversion, conversionOK, {0x61, 0xE9, 0x4E2D, 0x1F600}, 10},
      {"largest", bytes({0xF4, 0x8F, 0xBF, 0xBF}), strictConversion,
       conversionOK, {0x10FFFF}, 4},
      {"strict stops at E0 80", bytes({0xE0, 0x80, 0x41}), strictConversion,
       sourceIllegal, {}, 0},
      {"lenient E0 80 41", bytes({0xE0, 0x80, 0x41}), lenientConversion,
       sourceIllegal, {0xFFFD, 0xFFFD, 0x41}, 3},
      {"strict truncated", bytes({0x41, 0xE4, 0xB8}), strictConversion,
       sourceExhausted, {0x41}, 1},
      // E4 B8 is one maximal subpart: one replacement.
      {"lenient truncated", bytes({0x41, 0xE4, 0xB8}), lenientConversion,
       sourceIllegal, {0x41, 0xFFFD}, 3},
      {"strict surrogate", bytes({0x41, 0xED, 0xA0, 0x80}), strictConversion,
       sourceIllegal, {0x41}, 1},
      // ED A0 fails the legality test; subparts: ED, A0, 80.
      {"lenient surrogate", bytes({0xED, 0xA0, 0x80}), lenientConversion,
       sourceIllegal, {0xFFFD, 0xFFFD, 0xFFFD}, 3},
      {"overlong C0 80", bytes({0xC0, 0x80}), lenientConversion, sourceIllegal,
       {0xFFFD, 0xFFFD}, 2},
      {"F0 90 80 then end", bytes({0xF0, 0x90, 0x80}), lenientConversion,
       sourceIllegal, {0xFFFD}, 3},
      {"F0 90 80 41", bytes({0xF0, 0x90, 0x80, 0x41}), lenientConversion,
       sourceIllegal, {0xFFFD, 0x41}, 4},
      {"F4 90 (above range)", bytes({0xF4, 0x90, 0x80, 0x80}),
       lenientConversion, sourceIllegal, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, 4},
      {"F5 lead", bytes({0xF5, 0x80, 0x80, 0x80}), strictConversion,
       sourceIllegal, {}, 0},
      {"five-byte lead", bytes({0xF8, 0x88, 0x80, 0x80, 0x80}),
       lenientConversion, sourceIllegal,
       {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, 5},
      {"lone continuation", bytes({0x80, 0x41}), lenientConversion,
       sourceIllegal, {0xFFFD, 0x41}, 2},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Sixteen slots exceed the longest expected output, five units, so no row can run out of room.
    // The filler makes a slot that was counted but not written show up in the comparison.
    std::vector<UTF32> Buf(16, 0xDEAD);
    const UTF8 *Src = u8(C.Input);
    UTF32 *Dst = Buf.data();
    ConversionResult R = ConvertUTF8toUTF32(
        &Src, Src + C.Input.size(), &Dst, Buf.data() + Buf.size(), C.Flags);
    EXPECT_EQ(C.Result, R);
    // The distance from the start is the offset of the first byte not yet converted, which is
    // where a caller would resume or report an error.
    EXPECT_EQ(C.Consumed, static_cast<size_t>(Src - u8(C.Input)));
    EXPECT_EQ(C.Output, std::vector<UTF32>(Buf.data(), Dst));
  }
}

// A full target must leave the source cursor on the first character that did not fit, so that a
// caller can supply more room and continue. With two slots for "abc", the cursor stops on the c.
TEST(ConvertUTFTest, UTF8ToUTF32TargetExhausted) {
  std::string In = "abc";
  UTF32 Buf[2];
  const UTF8 *Src = u8(In);
  UTF32 *Dst = Buf;
  EXPECT_EQ(targetExhausted, ConvertUTF8toUTF32(&Src, Src + 3, &Dst, Buf + 2,
                                                strictConversion));
  EXPECT_EQ(2, Dst - Buf);
  EXPECT_EQ(2, Src - u8(In));

  // The lenient replacement needs room too.
  std::string Bad = bytes({0x41, 0xE4});
  Src = u8(Bad);
  Dst = Buf;
  // The target end is Buf + 1, so 0x41 takes the only slot. The truncated E4 would need a second
  // one for U+FFFD, and the cursor therefore stays on E4 at offset 1 instead of consuming it.
  EXPECT_EQ(targetExhausted, ConvertUTF8toUTF32(&Src, Src + 2, &Dst, Buf + 1,
                                                lenientConversion));
  EXPECT_EQ(1, Src - u8(Bad));
}

// Consumed counts bytes and TargetSize counts UTF-16 units; a small TargetSize lets a row run out
// of room on purpose.
struct UTF8To16Case {
  const char *Name;
  std::string Input;
  ConversionFlags Flags;
  ConversionResult Result;
  std::vector<UTF16> Output;
  size_t Consumed;
  size_t TargetSize;
};

// A code point above 0xFFFF becomes two units. For 0x1F600, subtracting 0x10000 leaves 0xF600; its
// upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00. Unlike the UTF-32
// direction, lenient mode here stops at illegal or truncated input with the cursor in front of it.
TEST(ConvertUTFTest, UTF8ToUTF16) {
  const UTF8To16Case Cases[] = {
      {"bmp", bytes({0x41, 0xE4, 0xB8, 0xAD}), strictConversion, conversionOK,
       {0x41, 0x4E2D}, 4, 8},
      {"pair", bytes({0xF0, 0x9F, 0x98, 0x80}), strictConversion,
       conversionOK, {0xD83D, 0xDE00}, 4, 8},
      {"largest", bytes({0xF4, 0x8F, 0xBF, 0xBF}), strictConversion,
       conversionOK, {0xDBFF, 0xDFFF}, 4, 8},
      {"pair needs two units", bytes({0x41, 0xF0, 0x9F, 0x98, 0x80}),
       strictConversion, targetExhausted, {0x41}, 1, 2},
      {"full target", bytes({0x41, 0x42}), strictConversion, targetExhausted,
       {0x41}, 1, 1},
      // No lenient replacement from UTF-8 to UTF-16.
      {"illegal lenient", bytes({0x41, 0xE0, 0x80, 0x41}), lenientConversion,
       sourceIllegal, {0x41}, 1, 8},
      {"truncated", bytes({0x41, 0xC3}), lenientConversion, sourceExhausted,
       {0x41}, 1, 8},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The buffer is exactly as large as the row says. In "pair needs two units" the letter uses
    // one of two units, and the pair is held back whole: neither half is written and the cursor
    // stays at offset 1.
    std::vector<UTF16> Buf(C.TargetSize);
    const UTF8 *Src = u8(C.Input);
    UTF16 *Dst = Buf.data();
    ConversionResult R = ConvertUTF8toUTF16(
        &Src, Src + C.Input.size(), &Dst, Buf.data() + Buf.size(), C.Flags);
    EXPECT_EQ(C.Result, R);
    EXPECT_EQ(C.Consumed, static_cast<size_t>(Src - u8(C.Input)));
    EXPECT_EQ(C.Output, std::vector<UTF16>(Buf.data(), Dst));
  }
}

// The units are reversed from the previous table: Consumed counts UTF-16 units and TargetSize
// counts bytes.
struct UTF16To8Case {
  const char *Name;
  std::vector<UTF16> Input;
  ConversionFlags Flags;
  ConversionResult Result;
  std::string Output;
  size_t Consumed;
  size_t TargetSize;
};

// Lenient mode encodes an unpaired surrogate as if it were an ordinary three-byte code point and
// returns conversionOK: 0xD83D becomes ED A0 BD. Such output is not legal UTF-8. A high surrogate
// as the last unit is sourceExhausted even in lenient mode, because its partner might still follow
// in the next chunk.
TEST(ConvertUTFTest, UTF16ToUTF8) {
  const UTF16To8Case Cases[] = {
      {"ascii and bmp", {0x41, 0xE9, 0x4E2D}, strictConversion, conversionOK,
       bytes({0x41, 0xC3, 0xA9, 0xE4, 0xB8, 0xAD}), 3, 16},
      {"pair", {0xD83D, 0xDE00}, strictConversion, conversionOK,
       bytes({0xF0, 0x9F, 0x98, 0x80}), 2, 16},
      {"high at end", {0x41, 0xD83D}, lenientConversion, sourceExhausted, "A",
       1, 16},
      {"lone high strict", {0xD83D, 0x41}, strictConversion, sourceIllegal, "",
       0, 16},
      {"lone high lenient", {0xD83D, 0x41}, lenientConversion, conversionOK,
       bytes({0xED, 0xA0, 0xBD, 0x41}), 2, 16},
      {"lone low strict", {0x41, 0xDC00}, strictConversion, sourceIllegal, "A",
       1, 16},
      {"lone low lenient", {0xDC00}, lenientConversion, conversionOK,
       bytes({0xED, 0xB0, 0x80}), 1, 16},
      {"no room for pair", {0x41, 0xD83D, 0xDE00}, strictConversion,
       targetExhausted, "A", 1, 4},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // In "no room for pair" the letter takes one of four bytes, and the three left cannot hold the
    // four-byte sequence, so nothing of it is written.
    std::vector<UTF8> Buf(C.TargetSize);
    const UTF16 *Src = C.Input.data();
    UTF8 *Dst = Buf.data();
    ConversionResult R = ConvertUTF16toUTF8(&Src, Src + C.Input.size(), &Dst,
                                            Buf.data() + Buf.size(), C.Flags);
    EXPECT_EQ(C.Result, R);
    EXPECT_EQ(C.Consumed, static_cast<size_t>(Src - C.Input.data()));
    // The two pointers form an iterator range, so each UTF8 unit is converted to char and no
    // terminator is needed.
    EXPECT_EQ(C.Output, std::string(Buf.data(), Dst));
  }
}

TEST(ConvertUTFTest, UTF32ToUTF8) {
  // Above the code space: U+FFFD, source illegal, conversion goes on.
  UTF32 In[] = {0x41, 0x110000, 0x42};
  UTF8 Buf[16];
  const UTF32 *Src = In;
  UTF8 *Dst = Buf;
  EXPECT_EQ(sourceIllegal,
            ConvertUTF32toUTF8(&Src, In + 3, &Dst, Buf + 16, strictConversion));
  // EF BF BD is U+FFFD in UTF-8. The source cursor reaches the end as on success, so the result
  // code is what tells a caller that a value was replaced.
  EXPECT_EQ(bytes({0x41, 0xEF, 0xBF, 0xBD, 0x42}), std::string(Buf, Dst));
  EXPECT_EQ(In + 3, Src);

  // A surrogate stops strict conversion at it.
  UTF32 Sur[] = {0x41, 0xDFFF};
  Src = Sur;
  Dst = Buf;
  EXPECT_EQ(sourceIllegal,
            ConvertUTF32toUTF8(&Src, Sur + 2, &Dst, Buf + 16, strictConversion));
  EXPECT_EQ(Sur + 1, Src);
  EXPECT_EQ(1, Dst - Buf);

  // Target exhausted stops before the code point.
  UTF32 Wide[] = {0x41, 0x4E2D};
  Src = Wide;
  Dst = Buf;
  // Of the three bytes available, 0x41 uses one, and U+4E2D needs three, so the cursor stays on it
  // and no partial sequence appears.
  EXPECT_EQ(targetExhausted,
            ConvertUTF32toUTF8(&Src, Wide + 2, &Dst, Buf + 3, strictConversion));
  EXPECT_EQ(Wide + 1, Src);
  EXPECT_EQ(1, Dst - Buf);
}

// The encoder of a single code point, checked against a plain arithmetic
// encoder for random code points, and decoded back.
TEST(ConvertUTFTest, CodePointRoundTripDifferential) {
  // The fixed seed makes a failure repeatable with the same standard library; the mapping done by
  // the distribution may differ between libraries.
  std::mt19937 Rng(20261221);
  std::uniform_int_distribution<unsigned> Dist(0, 0x10FFFF);
  for (int I = 0; I < 20000; ++I) {
    unsigned CP = Dist(Rng);
    std::string Expected;
    // The limits follow from the payload bits: 7 for one byte, 11 for two, 16 for three. For
    // example 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9. Surrogates also pass through the
    // three-byte branch, but their Expected is never compared.
    if (CP < 0x80) {
      Expected.push_back(static_cast<char>(CP));
    } else if (CP < 0x800) {
      Expected.push_back(static_cast<char>(0xC0 | (CP >> 6)));
      Expected.push_back(static_cast<char>(0x80 | (CP & 0x3F)));
    } else if (CP < 0x10000) {
      Expected.push_back(static_cast<char>(0xE0 | (CP >> 12)));
      Expected.push_back(static_cast<char>(0x80 | ((CP >> 6) & 0x3F)));
      Expected.push_back(static_cast<char>(0x80 | (CP & 0x3F)));
    } else {
      Expected.push_back(static_cast<char>(0xF0 | (CP >> 18)));
      Expected.push_back(static_cast<char>(0x80 | ((CP >> 12) & 0x3F)));
      Expected.push_back(static_cast<char>(0x80 | ((CP >> 6) & 0x3F)));
      Expected.push_back(static_cast<char>(0x80 | (CP & 0x3F)));
    }
    char Buf[4];
    char *Ptr = Buf;
    bool IsSurrogate = CP >= 0xD800 && CP <= 0xDFFF;
    // The encoder returns false for surrogates and otherwise moves Ptr past the bytes it wrote.
    // This has to be an ASSERT, because the checks below read the range from Buf to Ptr.
    ASSERT_EQ(!IsSurrogate, ConvertCodePointToUTF8(CP, Ptr)) << std::hex << CP;
    if (IsSurrogate) {
      EXPECT_EQ(Buf, Ptr);
      continue;
    }
    ASSERT_EQ(Expected, std::string(Buf, Ptr)) << std::hex << CP;

    const UTF8 *Src = reinterpret_cast<const UTF8 *>(Buf);
    UTF32 Out = 0;
    // Passing Ptr as the source end gives the decoder exactly the bytes just written, so a
    // sequence that is too short would come back as sourceExhausted.
    ASSERT_EQ(conversionOK,
              convertUTF8Sequence(&Src, reinterpret_cast<const UTF8 *>(Ptr),
                                  &Out, strictConversion));
    EXPECT_EQ(CP, Out);
    // The lead byte alone must announce the same length that the encoder produced.
    EXPECT_EQ(Expected.size(), getNumBytesForUTF8(static_cast<UTF8>(Buf[0])));
  }
}

// Covers the last valid code point, the first one beyond it, both ends of the surrogate range and
// the largest unsigned value. A refusal must leave Ptr where it was, so callers can rely on an
// unmoved pointer.
TEST(ConvertUTFTest, ConvertCodePointToUTF8Limits) {
  char Buf[4];
  char *Ptr = Buf;
  ASSERT_TRUE(ConvertCodePointToUTF8(0x10FFFF, Ptr));
  EXPECT_EQ(bytes({0xF4, 0x8F, 0xBF, 0xBF}), std::string(Buf, Ptr));
  for (unsigned Bad : {0x110000u, 0xD800u, 0xDFFFu, 0xFFFFFFFFu}) {
    Ptr = Buf;
    EXPECT_FALSE(ConvertCodePointToUTF8(Bad, Ptr)) << std::hex << Bad;
    EXPECT_EQ(Buf, Ptr);
  }
}

// The length comes from the lead byte alone and says nothing about legality. Continuation bytes 80
// to BF yield 1, and F8 to FF yield 5 or 6 although no legal sequence starts with them, so callers
// still need a legality check.
TEST(ConvertUTFTest, NumBytesForLeadByte) {
  const std::pair<unsigned, unsigned> Cases[] = {
      {0x00, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2},
      {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5},
      {0xFC, 6}, {0xFF, 6}};
  for (auto [Lead, N] : Cases)
    EXPECT_EQ(N, getNumBytesForUTF8(static_cast<UTF8>(Lead))) << Lead;
}

TEST(ConvertUTFTest, ConvertUTF8Sequence) {
  UTF32 Out = 7;
  std::string Empty;
  const UTF8 *Src = u8(Empty);
  // Equal start and end pointers describe an empty range, which reports sourceExhausted.
  EXPECT_EQ(sourceExhausted,
            convertUTF8Sequence(&Src, Src, &Out, strictConversion));
  std::string Cut = bytes({0xE4, 0xB8});
  Src = u8(Cut);
  // Even with the lenient flag a cut sequence is reported as exhausted and left in place, whereas
  // the whole-buffer conversion to UTF-32 replaces it with U+FFFD.
  EXPECT_EQ(sourceExhausted,
            convertUTF8Sequence(&Src, Src + 2, &Out, lenientConversion));
  EXPECT_EQ(u8(Cut), Src);
  // Only the first sequence is decoded.
  std::string Two = bytes({0xC3, 0xA9, 0x41});
  Src = u8(Two);
  EXPECT_EQ(conversionOK,
            convertUTF8Sequence(&Src, Src + 3, &Out, strictConversion));
  EXPECT_EQ(0xE9u, Out);
  EXPECT_EQ(u8(Two) + 2, Src);
}

// The illegal rows include overlong forms, which spell a small value with too many bytes: C1 BF
// would decode to 0x7F. E0 9F and F0 8F are the last second bytes that are still overlong, and F4
// 90 is the first above 0x10FFFF.
TEST(ConvertUTFTest, IsLegalUTF8String) {
  const std::pair<std::string, long> Cases[] = {
      // {input, offset of the offending sequence or -1 when legal}
      {"", -1},
      {"plain", -1},
      {bytes({0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}), -1},
      {bytes({0x41, 0x42, 0xC3}), 2},
      {bytes({0x41, 0xED, 0xA0, 0x80}), 1},
      {bytes({0xC1, 0xBF}), 0},
      {bytes({0x41, 0xF4, 0x90, 0x80, 0x80}), 1},
      {bytes({0xE0, 0x9F, 0x80}), 0},
      {bytes({0xF0, 0x8F, 0x80, 0x80}), 0},
      {bytes({0x41, 0xBF}), 1},
  };
  for (const auto &[In, Bad] : Cases) {
    const UTF8 *Src = u8(In);
    bool Legal = isLegalUTF8String(&Src, Src + In.size());
    EXPECT_EQ(Bad < 0, Legal) << testing::PrintToString(In);
    // On success the cursor ends at the end of the input; on failure it points at the first byte
    // of the offending sequence, not at the byte that made it illegal.
    EXPECT_EQ(Bad < 0 ? static_cast<long>(In.size()) : Bad, Src - u8(In))
        << testing::PrintToString(In);
  }
}

// The first argument is the width of a target unit in bytes: 1 copies the UTF-8, 2 writes UTF-16
// and 4 writes UTF-32. Ptr moves by bytes whichever width is used.
TEST(ConvertUTFTest, ConvertUTF8toWide) {
  std::string In = bytes({0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80});
  const UTF8 *ErrorPtr = nullptr;

  char Narrow[16];
  char *Ptr = Narrow;
  EXPECT_TRUE(ConvertUTF8toWide(1, In, Ptr, ErrorPtr));
  EXPECT_EQ(In, std::string(Narrow, Ptr));

  // The buffer is read back below as UTF16 units, so a plain char array would not guarantee the
  // needed alignment.
  alignas(4) char Wide16[64];
  Ptr = Wide16;
  EXPECT_TRUE(ConvertUTF8toWide(2, In, Ptr, ErrorPtr));
  // The three code points take four UTF-16 units, since the last needs a surrogate pair. The size
  // must hold before the four units are read.
  ASSERT_EQ(4 * sizeof(UTF16), static_cast<size_t>(Ptr - Wide16));
  const UTF16 *U16 = reinterpret_cast<const UTF16 *>(Wide16);
  EXPECT_EQ((std::vector<UTF16>{0x41, 0xE9, 0xD83D, 0xDE00}),
            std::vector<UTF16>(U16, U16 + 4));

  alignas(4) char Wide32[64];
  Ptr = Wide32;
  EXPECT_TRUE(ConvertUTF8toWide(4, In, Ptr, ErrorPtr));
  ASSERT_EQ(3 * sizeof(UTF32), static_cast<size_t>(Ptr - Wide32));
  const UTF32 *U32 = reinterpret_cast<const UTF32 *>(Wide32);
  EXPECT_EQ((std::vector<UTF32>{0x41, 0xE9, 0x1F600}),
            std::vector<UTF32>(U32, U32 + 3));

  std::string Bad = bytes({0x41, 0x42, 0xFF, 0x43});
  for (unsigned Width : {1u, 2u, 4u}) {
    // Both pointers are reset for each width, so a value left by the previous round cannot satisfy
    // the checks. FF can never start a sequence, hence the error offset 2; Ptr must not move even
    // though two good letters come first.
    ErrorPtr = nullptr;
    Ptr = Wide32;
    EXPECT_FALSE(ConvertUTF8toWide(Width, Bad, Ptr, ErrorPtr)) << Width;
    EXPECT_EQ(u8(Bad) + 2, ErrorPtr) << Width;
    EXPECT_EQ(Wide32, Ptr) << Width;
  }
  // Other widths do nothing.
  Ptr = Wide32;
  // The same malformed input yields true here, so for such a width the return value does not say
  // that the input was legal.
  EXPECT_TRUE(ConvertUTF8toWide(3, Bad, Ptr, ErrorPtr));
  EXPECT_EQ(Wide32, Ptr);
}

// Two bytes are enough and both orders count, while a single byte, FF FF and the UTF-8 mark EF BB
// BF do not.
TEST(ConvertUTFTest, ByteOrderMark) {
  EXPECT_TRUE(hasUTF16ByteOrderMark(bytes({0xFF, 0xFE})));
  EXPECT_TRUE(hasUTF16ByteOrderMark(bytes({0xFE, 0xFF, 0x00})));
  EXPECT_FALSE(hasUTF16ByteOrderMark(bytes({0xFF})));
  EXPECT_FALSE(hasUTF16ByteOrderMark(""));
  EXPECT_FALSE(hasUTF16ByteOrderMark(bytes({0xEF, 0xBB, 0xBF})));
  EXPECT_FALSE(hasUTF16ByteOrderMark(bytes({0xFF, 0xFF})));
}

// A leading mark decides the byte order and is dropped from the output. After FE FF the units are
// swapped, so 00 41 reads as 0x0041; without a mark they are taken in host order.
TEST(ConvertUTFTest, UTF16BytesToUTF8String) {
  struct Case {
    const char *Name;
    std::string In;
    bool Ok;
    std::string Out;
  };
  // Units are little-endian on this host.
  const Case Cases[] = {
      {"mark, little-endian", bytes({0xFF, 0xFE, 0x41, 0x00}), true, "A"},
      {"mark, big-endian", bytes({0xFE, 0xFF, 0x00, 0x41}), true, "A"},
      {"no mark", bytes({0x41, 0x00}), true, "A"},
      {"big-endian text", bytes({0xFE, 0xFF, 0x4E, 0x2D, 0xD8, 0x3D, 0xDE,
                                 0x00}),
       true, bytes({0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80})},
      {"mark only", bytes({0xFF, 0xFE}), true, ""},
      {"unpaired high surrogate", bytes({0xFF, 0xFE, 0x3D, 0xD8}), false, ""},
      {"high surrogate then letter", bytes({0x3D, 0xD8, 0x41, 0x00}), false,
       ""},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Starting with old text shows that the output is replaced, not appended to. The rows with
    // unpaired surrogates also expect it to be empty after the failure.
    std::string Out = "old";
    EXPECT_EQ(C.Ok, convertUTF16ToUTF8String(C.In, Out));
    EXPECT_EQ(C.Out, Out);
    EXPECT_EQ('\0', Out.c_str()[Out.size()]);
  }

  std::string Out = "kept";
  // Three bytes cannot form whole units, so the call fails before touching Out. Empty input
  // succeeds and leaves Out alone as well, so a caller that reuses a string must not expect it to
  // be cleared.
  EXPECT_FALSE(convertUTF16ToUTF8String(bytes({0x41, 0x00, 0x42}), Out));
  EXPECT_EQ("kept", Out);
  EXPECT_TRUE(convertUTF16ToUTF8String("", Out));
  EXPECT_EQ("kept", Out);

  // An odd start address must not matter.
  std::string Shifted = bytes({0x00, 0xFF, 0xFE, 0x42, 0x00});
  // The view skips the first byte, so the converter sees FF FE 42 00 at an address that may not be
  // aligned for 16-bit reads.
  EXPECT_TRUE(convertUTF16ToUTF8String(
      StringRef(Shifted.data() + 1, Shifted.size() - 1), Out));
  EXPECT_EQ("B", Out);
}

} // namespace
