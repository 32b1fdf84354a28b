//===- APInt.cpp - Fixed-width integers of any bit width ------------------===//
//
// Single-word values compute on the inline word directly; wider values go
// through the word-array routines and, for division, through long division
// on 32-bit digits.
//
//===----------------------------------------------------------------------===//

#include "support/APInt.h"
#include "support/SmallString.h"
#include "support/SmallVector.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace oxil;

namespace {

// Does arithmetic, comparison, shifting, extension, division and printing for integers held in one
// inline 64-bit word or, when wider, in an owned heap array of words, least significant first.
// Bits above the width in the top word stay zero: operations that could set them end in
// clearUnusedBits, and equality, ordering and bit counts depend on it. Signed division works on
// magnitudes through the unsigned routines, which strip easy cases before divide splits the words
// into 32-bit digits. The overflow-checking forms compute the wrapped result first or count
// leading bits, and toString peels off digits by shifting or by udivrem.
constexpr unsigned WordBits = APInt::BitsPerWord;

// __builtin_clzll is undefined for zero, so zero is answered with the full word size.
// countLeadingOnes depends on this when it passes the complement of an all-ones word.
unsigned leadingZeros64(uint64_t V) {
  return V ? unsigned(__builtin_clzll(V)) : 64;
}
unsigned trailingZeros64(uint64_t V) {
  return V ? unsigned(__builtin_ctzll(V)) : 64;
}
unsigned leadingZeros32(uint32_t V) {
  return V ? unsigned(__builtin_clz(V)) : 32;
}

// The words come back uninitialised, so a caller has to fill the whole array before it is read, as
// the copies below and the memset in tcMultiply do.
uint64_t *allocWords(unsigned NumWords) { return new uint64_t[NumWords]; }

uint64_t *allocZeroedWords(unsigned NumWords) {
  uint64_t *Words = new uint64_t[NumWords];
  std::memset(Words, 0, NumWords * sizeof(uint64_t));
  return Words;
}

/// The value of a single-word integer of Width bits read as signed.
int64_t signExtend64(uint64_t V, unsigned Width) {
  // Width must be 1 to 64, since a shift by 64 is undefined. The value's sign bit moves to bit 63
  // and the signed right shift copies it back down: 0xF at width 4 becomes 0xF000000000000000 and
  // then -1.
  unsigned Unused = 64 - Width;
  return int64_t(V << Unused) >> Unused;
}

/// Active words: the count up to the highest non-zero word.
unsigned activeWords(const APInt &V) {
  // 64 active bits give 63 / 64 + 1 = 1 word and 65 give 2. Zero has no active bits and yields 0,
  // which the division routines use to detect a zero operand.
  unsigned Bits = V.getActiveBits();
  return Bits ? (Bits - 1) / WordBits + 1 : 0;
}

} // namespace

//===----------------------------------------------------------------------===//
// Construction and assignment
//===----------------------------------------------------------------------===//

APInt::APInt(unsigned NumBits, uint64_t Val, bool IsSigned) : width(NumBits) {
  assert(width && "an integer needs at least one bit");
  if (isSingleWord()) {
    // IsSigned makes no difference here, because the copies of the sign lie above the width and
    // are cut off: -1 at width 8 is stored as 0xFF either way.
    storage.Word = Val;
    clearUnusedBits();
  } else {
    initWide(Val, IsSigned);
  }
}

void APInt::initWide(uint64_t Val, bool IsSigned) {
  storage.Words = allocZeroedWords(getNumWords());
  storage.Words[0] = Val;
  // A negative value needs its sign in the higher words too. At width 128, -1 becomes two all-ones
  // words when signed, but keeps a zero high word when read as unsigned.
  if (IsSigned && int64_t(Val) < 0)
    for (unsigned I = 1; I < getNumWords(); ++I)
      storage.Words[I] = ~uint64_t(0);
  clearUnusedBits();
}

// The width must already equal That's, as it sizes both the allocation and the copy. Whatever
// storage held before is overwritten without being freed, so this suits an object that owns no
// array yet.
void APInt::initWide(const APInt &That) {
  storage.Words = allocWords(getNumWords());
  std::memcpy(storage.Words, That.storage.Words, getNumWords() * BytesPerWord);
}

void APInt::assignWide(const APInt &RHS) {
  // Without this test, self-assignment would hand memcpy two overlapping ranges, which is
  // undefined.
  if (this == &RHS)
    return;
  // With equal word counts the present storage is reused, and words() covers both the inline and
  // the array form. The widths may still differ, say 70 and 100 bits, so the width is copied as
  // well.
  if (getNumWords() == RHS.getNumWords()) {
    std::memcpy(words(), RHS.words(), getNumWords() * BytesPerWord);
    width = RHS.width;
    return;
  }
  // The word count changes: the old array goes, nothing of it is kept.
  if (ownsWords())
    delete[] storage.Words;
  // The new width goes in after the ownership test above, which concerns the old storage, and
  // before getNumWords() below, which must size the new array.
  width = RHS.width;
  if (RHS.isSingleWord()) {
    storage.Word = RHS.storage.Word;
  } else {
    storage.Words = allocWords(getNumWords());
    std::memcpy(storage.Words, RHS.storage.Words, getNumWords() * BytesPerWord);
  }
}

APInt &APInt::operator=(APInt &&That) {
  if (this == &That)
    return *this;
  if (ownsWords())
    delete[] storage.Words;
  // The word array changes owner without being copied. That is left with width zero, which no
  // constructed integer has, so it no longer lays claim to the array and is fit just for
  // destruction or assignment.
  storage = That.storage;
  width = That.width;
  That.width = 0;
  return *this;
}

// The width is kept and RHS is cut or zero-extended to fit it. The wide path needs no clearing,
// because its width is above 64 and the higher words are set to zero.
APInt &APInt::operator=(uint64_t RHS) {
  if (isSingleWord()) {
    storage.Word = RHS;
    return clearUnusedBits();
  }
  storage.Words[0] = RHS;
  std::memset(storage.Words + 1, 0, (getNumWords() - 1) * BytesPerWord);
  return *this;
}

//===----------------------------------------------------------------------===//
// Queries and counts
//===----------------------------------------------------------------------===//

bool APInt::operator!() const {
  const uint64_t *W = words();
  for (unsigned I = 0, E = getNumWords(); I != E; ++I)
    if (W[I])
      return false;
  return true;
}

// The count runs over whole words from the top. For the value 1 at width 70 the empty top word
// adds 64 and the low word 63, making 127; the 58 unused bits come off and leave 69. Zero gives
// the width itself.
unsigned APInt::countLeadingZeros() const {
  const uint64_t *W = words();
  unsigned Count = 0;
  for (unsigned I = getNumWords(); I > 0; --I) {
    if (W[I - 1]) {
      Count += leadingZeros64(W[I - 1]);
      break;
    }
    Count += WordBits;
  }
  // The zero bits above the width were counted too.
  return Count - (getNumWords() * WordBits - width);
}

unsigned APInt::countLeadingOnes() const {
  const uint64_t *W = words();
  unsigned NumWords = getNumWords();
  // HighBits is 1 to 64: 6 at width 70, 64 at width 128. The shift below therefore stays within 0
  // to 63.
  unsigned HighBits = width - (NumWords - 1) * WordBits;
  // Line the top word's used bits up with bit 63 before counting.
  uint64_t Top = W[NumWords - 1] << (WordBits - HighBits);
  unsigned Count = leadingZeros64(~Top);
  // The shift put zeros below the used bits, so the run cannot exceed HighBits unless the word is
  // full. A shorter run ends here; a full one goes on into the lower words.
  if (Count < HighBits)
    return Count;
  Count = HighBits;
  for (unsigned I = NumWords - 1; I > 0; --I) {
    if (W[I - 1] != ~uint64_t(0))
      return Count + leadingZeros64(~W[I - 1]);
    Count += WordBits;
  }
  return Count;
}

unsigned APInt::countTrailingZeros() const {
  const uint64_t *W = words();
  unsigned Count = 0;
  for (unsigned I = 0, E = getNumWords(); I != E; ++I) {
    if (W[I]) {
      Count += trailingZeros64(W[I]);
      break;
    }
    Count += WordBits;
  }
  // A zero value counts whole words, 128 at width 70, so the result is capped at the width.
  return std::min(Count, width);
}

unsigned APInt::countTrailingOnes() const {
  const uint64_t *W = words();
  unsigned Count = 0;
  // The zero bits above the width stop the count at the width at most.
  for (unsigned I = 0, E = getNumWords(); I != E; ++I) {
    if (W[I] != ~uint64_t(0))
      return Count + trailingZeros64(~W[I]);
    Count += WordBits;
  }
  return Count;
}

//===----------------------------------------------------------------------===//
// Comparison
//===----------------------------------------------------------------------===//

bool APInt::operator==(const APInt &RHS) const {
  assert(width == RHS.width && "comparison of different widths");
  if (isSingleWord())
    return storage.Word == RHS.storage.Word;
  // Comparing whole words is right because the unused bits of both operands are zero.
  return std::memcmp(storage.Words, RHS.storage.Words,
                     getNumWords() * BytesPerWord) == 0;
}

// The order is unsigned, and the highest word that differs decides it, hence the walk from the
// top.
int APInt::compare(const APInt &RHS) const {
  assert(width == RHS.width && "comparison of different widths");
  const uint64_t *L = words(), *R = RHS.words();
  for (unsigned I = getNumWords(); I > 0; --I)
    if (L[I - 1] != R[I - 1])
      return L[I - 1] > R[I - 1] ? 1 : -1;
  return 0;
}

int APInt::compareSigned(const APInt &RHS) const {
  assert(width == RHS.width && "comparison of different widths");
  if (isSingleWord()) {
    // Both sides need sign extension first: at width 8, 0xFF has to compare as -1, below 1, and
    // not as 255.
    int64_t L = signExtend64(storage.Word, width);
    int64_t R = signExtend64(RHS.storage.Word, width);
    return L < R ? -1 : L > R;
  }
  bool LNeg = isNegative(), RNeg = RHS.isNegative();
  if (LNeg != RNeg)
    return LNeg ? -1 : 1;
  // Same sign: two's complement orders like the unsigned reading.
  return compare(RHS);
}

//===----------------------------------------------------------------------===//
// Word-array routines
//===----------------------------------------------------------------------===//

APInt::WordType APInt::tcAdd(WordType *Dst, const WordType *RHS,
                             WordType Carry, unsigned Parts) {
  assert(Carry <= 1 && "carry is a single bit");
  for (unsigned I = 0; I < Parts; ++I) {
    WordType L = Dst[I];
    if (Carry) {
      Dst[I] += RHS[I] + 1;
      // With a carry coming in, a sum equal to the old value has wrapped as well: 5 plus an
      // all-ones word plus 1 gives 5 again and carries out. Hence <= here and < in the branch
      // without a carry.
      Carry = Dst[I] <= L;
    } else {
      Dst[I] += RHS[I];
      Carry = Dst[I] < L;
    }
  }
  return Carry;
}

APInt::WordType APInt::tcAddPart(WordType *Dst, WordType Src, unsigned Parts) {
  for (unsigned I = 0; I < Parts; ++I) {
    Dst[I] += Src;
    // A sum below the addend means the word wrapped. Most additions stop at the first word; 1 is
    // returned when the carry leaves the last one.
    if (Dst[I] >= Src)
      return 0;
    // Carried out of this word: ripple a one into the next.
    Src = 1;
  }
  return 1;
}

APInt::WordType APInt::tcSubtract(WordType *Dst, const WordType *RHS,
                                  WordType Borrow, unsigned Parts) {
  assert(Borrow <= 1 && "borrow is a single bit");
  for (unsigned I = 0; I < Parts; ++I) {
    WordType L = Dst[I];
    if (Borrow) {
      Dst[I] -= RHS[I] + 1;
      // When RHS[I] is all ones, RHS[I] + 1 wraps to zero and the word stays unchanged, yet a
      // borrow is due. That is why equality counts here.
      Borrow = Dst[I] >= L;
    } else {
      Dst[I] -= RHS[I];
      Borrow = Dst[I] > L;
    }
  }
  return Borrow;
}

APInt::WordType APInt::tcSubtractPart(WordType *Dst, WordType Src,
                                      unsigned Parts) {
  for (unsigned I = 0; I < Parts; ++I) {
    WordType L = Dst[I];
    Dst[I] -= Src;
    // The test uses the word's old value L, since Dst[I] has already been overwritten. A borrow
    // goes on as a subtraction of one from the next word.
    if (Src <= L)
      return 0;
    Src = 1;
  }
  return 1;
}

// Computes Src * Multiplier + Carry into Dst, adding Dst's old contents when Add is set. It
// returns 1 if the result does not fit DstParts words; the low words are still written, so a
// caller that wants wrapping can ignore the result.
int APInt::tcMultiplyPart(WordType *Dst, const WordType *Src,
                          WordType Multiplier, WordType Carry,
                          unsigned SrcParts, unsigned DstParts, bool Add) {
  assert(DstParts <= SrcParts + 1 && "destination too long");
  unsigned N = std::min(SrcParts, DstParts);
  const uint64_t Mask32 = 0xffffffffULL;
  uint64_t MLo = Multiplier & Mask32, MHi = Multiplier >> 32;
  for (unsigned I = 0; I < N; ++I) {
    uint64_t Low, High;
    uint64_t S = Src[I];
    if (Multiplier == 0 || S == 0) {
      Low = 0;
      High = 0;
    } else {
      // The 128-bit product from four 32-bit partial products.
      uint64_t SLo = S & Mask32, SHi = S >> 32;
      uint64_t LL = SLo * MLo, LH = SLo * MHi, HL = SHi * MLo, HH = SHi * MHi;
      // Three terms below 2^32 cannot overflow 64 bits. The upper half of Mid is the carry into
      // High.
      uint64_t Mid = (LL >> 32) + (LH & Mask32) + (HL & Mask32);
      Low = (LL & Mask32) | (Mid << 32);
      High = HH + (LH >> 32) + (HL >> 32) + (Mid >> 32);
    }
    // High cannot wrap from the two increments: the largest product plus a full carry and a full
    // Dst word is exactly 2^128 - 1.
    Low += Carry;
    if (Low < Carry)
      ++High;
    if (Add) {
      Low += Dst[I];
      if (Low < Dst[I])
        ++High;
    }
    Dst[I] = Low;
    Carry = High;
  }

  // A destination one word longer than the source has room for the last carry, so nothing is lost.
  if (SrcParts < DstParts) {
    Dst[SrcParts] = Carry;
    return 0;
  }
  // The product went past DstParts when a carry is left or a source word
  // beyond the destination was multiplied by something non-zero.
  if (Carry)
    return 1;
  if (Multiplier)
    for (unsigned I = DstParts; I < SrcParts; ++I)
      if (Src[I])
        return 1;
  return 0;
}

int APInt::tcMultiply(WordType *Dst, const WordType *LHS, const WordType *RHS,
                      unsigned Parts) {
  assert(Dst != LHS && Dst != RHS && "product overlaps an operand");
  std::memset(Dst, 0, Parts * BytesPerWord);
  int Overflow = 0;
  for (unsigned I = 0; I < Parts; ++I)
    Overflow |= tcMultiplyPart(&Dst[I], LHS, RHS[I], 0, Parts, Parts - I, true);
  return Overflow;
}

//===----------------------------------------------------------------------===//
// Addition, subtraction, multiplication
//===----------------------------------------------------------------------===//

APInt &APInt::operator+=(const APInt &RHS) {
  assert(width == RHS.width && "addition of different widths");
  if (isSingleWord())
    storage.Word += RHS.storage.Word;
  else
    tcAdd(storage.Words, RHS.storage.Words, 0, getNumWords());
  // Clearing the bits above the width gives the wraparound: at width 8, 200 + 100 = 300 is stored
  // as 44.
  return clearUnusedBits();
}

APInt &APInt::operator+=(uint64_t RHS) {
  if (isSingleWord())
    storage.Word += RHS;
  else
    tcAddPart(storage.Words, RHS, getNumWords());
  return clearUnusedBits();
}

APInt &APInt::operator-=(const APInt &RHS) {
  assert(width == RHS.width && "subtraction of different widths");
  if (isSingleWord())
    storage.Word -= RHS.storage.Word;
  else
    tcSubtract(storage.Words, RHS.storage.Words, 0, getNumWords());
  return clearUnusedBits();
}

APInt &APInt::operator*=(const APInt &RHS) {
  assert(width == RHS.width && "multiplication of different widths");
  if (isSingleWord()) {
    storage.Word *= RHS.storage.Word;
    return clearUnusedBits();
  }
  unsigned NumWords = getNumWords();
  // The product needs an array of its own, since tcMultiply reads both operands while it writes.
  // The old array is freed afterwards, which also keeps x *= x valid.
  uint64_t *Product = allocWords(NumWords);
  tcMultiply(Product, storage.Words, RHS.storage.Words, NumWords);
  delete[] storage.Words;
  storage.Words = Product;
  return clearUnusedBits();
}

//===----------------------------------------------------------------------===//
// Bitwise operations and shifts
//===----------------------------------------------------------------------===//

APInt &APInt::operator&=(const APInt &RHS) {
  assert(width == RHS.width && "operands of different widths");
  // Zero unused bits in both operands stay zero under and, or and xor, so none of these three
  // operators has to clear them.
  uint64_t *W = words();
  const uint64_t *R = RHS.words();
  for (unsigned I = 0, E = getNumWords(); I != E; ++I)
    W[I] &= R[I];
  return *this;
}

APInt &APInt::operator|=(const APInt &RHS) {
  assert(width == RHS.width && "operands of different widths");
  uint64_t *W = words();
  const uint64_t *R = RHS.words();
  for (unsigned I = 0, E = getNumWords(); I != E; ++I)
    W[I] |= R[I];
  return *this;
}

APInt &APInt::operator^=(const APInt &RHS) {
  assert(width == RHS.width && "operands of different widths");
  uint64_t *W = words();
  const uint64_t *R = RHS.words();
  for (unsigned I = 0, E = getNumWords(); I != E; ++I)
    W[I] ^= R[I];
  return *this;
}

void APInt::flipAllBits() {
  uint64_t *W = words();
  for (unsigned I = 0, E = getNumWords(); I != E; ++I)
    W[I] = ~W[I];
  // The inversion turned the unused bits to ones, which would break equality and the bit counts.
  clearUnusedBits();
}

APInt &APInt::operator<<=(unsigned ShiftAmt) {
  assert(ShiftAmt <= width && "shift amount above the width");
  if (isSingleWord()) {
    // A shift by the full width is answered apart, because at width 64 it would be a shift by 64,
    // which C++ leaves undefined.
    storage.Word = ShiftAmt == width ? 0 : storage.Word << ShiftAmt;
    return clearUnusedBits();
  }
  shlWide(ShiftAmt);
  return *this;
}

APInt &APInt::operator<<=(const APInt &ShiftAmt) {
  // The amount is limited to the width before it is narrowed to unsigned, so a huge amount shifts
  // everything out and does not trip the assertion.
  return *this <<= unsigned(ShiftAmt.getLimitedValue(width));
}

void APInt::shlWide(unsigned ShiftAmt) {
  if (ShiftAmt == 0)
    return;
  unsigned NumWords = getNumWords();
  uint64_t *W = storage.Words;
  if (ShiftAmt == width) {
    std::memset(W, 0, NumWords * BytesPerWord);
    return;
  }
  // A shift by 70 splits into one whole word and 6 bits: word 2 becomes word 1 shifted left by 6,
  // joined with the top 6 bits of word 0.
  unsigned WordShift = ShiftAmt / WordBits, BitShift = ShiftAmt % WordBits;
  // Highest word first, so each source word is read before it is written.
  for (unsigned I = NumWords; I-- > WordShift;) {
    uint64_t V = W[I - WordShift] << BitShift;
    // With BitShift zero the neighbour would be shifted by 64, which is undefined, and at I ==
    // WordShift there is no lower word to read.
    if (BitShift && I > WordShift)
      V |= W[I - WordShift - 1] >> (WordBits - BitShift);
    W[I] = V;
  }
  std::memset(W, 0, WordShift * BytesPerWord);
  clearUnusedBits();
}

void APInt::lshrInPlace(unsigned ShiftAmt) {
  assert(ShiftAmt <= width && "shift amount above the width");
  if (isSingleWord()) {
    storage.Word = ShiftAmt == width ? 0 : storage.Word >> ShiftAmt;
    return;
  }
  lshrWide(ShiftAmt);
}

void APInt::lshrWide(unsigned ShiftAmt) {
  if (ShiftAmt == 0)
    return;
  unsigned NumWords = getNumWords();
  uint64_t *W = storage.Words;
  if (ShiftAmt == width) {
    std::memset(W, 0, NumWords * BytesPerWord);
    return;
  }
  unsigned WordShift = ShiftAmt / WordBits, BitShift = ShiftAmt % WordBits;
  unsigned Moved = NumWords - WordShift;
  // Lowest word first here: each step reads at or above the word it writes, so no source is
  // overwritten too early. Zeros move down from the top, so no clearing is needed afterwards.
  for (unsigned I = 0; I < Moved; ++I) {
    uint64_t V = W[I + WordShift] >> BitShift;
    if (BitShift && I + 1 < Moved)
      V |= W[I + WordShift + 1] << (WordBits - BitShift);
    W[I] = V;
  }
  std::memset(W + Moved, 0, WordShift * BytesPerWord);
}

void APInt::ashrInPlace(unsigned ShiftAmt) {
  assert(ShiftAmt <= width && "shift amount above the width");
  if (isSingleWord()) {
    // At width 8, 0xF0 is read as -16; shifted by 2 it gives -4, and clearing the upper bits
    // stores 0xFC.
    int64_t V = signExtend64(storage.Word, width);
    if (ShiftAmt == width)
      storage.Word = V < 0 ? ~uint64_t(0) : 0;
    else
      storage.Word = uint64_t(V >> ShiftAmt);
    clearUnusedBits();
    return;
  }
  ashrWide(ShiftAmt);
}

void APInt::ashrWide(unsigned ShiftAmt) {
  if (ShiftAmt == 0)
    return;
  unsigned NumWords = getNumWords();
  uint64_t *W = storage.Words;
  // The sign is taken before the loop overwrites the top word, because the vacated words are
  // filled from it at the end.
  bool Negative = isNegative();
  uint64_t SignWord = Negative ? ~uint64_t(0) : 0;
  if (ShiftAmt == width) {
    for (unsigned I = 0; I < NumWords; ++I)
      W[I] = SignWord;
    clearUnusedBits();
    return;
  }
  // Make the top word a full signed word, so that bits shifted down out of
  // it are sign bits; the unused bits are cleared again at the end.
  unsigned HighBits = width - (NumWords - 1) * WordBits;
  W[NumWords - 1] = uint64_t(signExtend64(W[NumWords - 1], HighBits));

  unsigned WordShift = ShiftAmt / WordBits, BitShift = ShiftAmt % WordBits;
  unsigned Moved = NumWords - WordShift;
  for (unsigned I = 0; I < Moved; ++I) {
    uint64_t V;
    // The last moved word has no higher neighbour, so it is shifted as a signed value and its sign
    // fills the gap. The words below it take their upper bits from the word above.
    if (I + 1 < Moved) {
      V = W[I + WordShift] >> BitShift;
      if (BitShift)
        V |= W[I + WordShift + 1] << (WordBits - BitShift);
    } else {
      V = uint64_t(int64_t(W[I + WordShift]) >> BitShift);
    }
    W[I] = V;
  }
  for (unsigned I = Moved; I < NumWords; ++I)
    W[I] = SignWord;
  clearUnusedBits();
}

//===----------------------------------------------------------------------===//
// Extension
//===----------------------------------------------------------------------===//

APInt APInt::zext(unsigned NewWidth) const {
  assert(NewWidth >= width && "zext to a narrower width");
  APInt Result(NewWidth, 0);
  // The source's unused bits are already zero, so copying its words into the zeroed result is the
  // whole extension.
  std::memcpy(Result.words(), words(), getNumWords() * BytesPerWord);
  return Result;
}

APInt APInt::sext(unsigned NewWidth) const {
  assert(NewWidth >= width && "sext to a narrower width");
  APInt Result = zext(NewWidth);
  if (!isNegative())
    return Result;
  uint64_t *W = Result.words();
  unsigned Top = getNumWords() - 1;
  unsigned HighBits = width - Top * WordBits;
  // With a full top word the shift would be by 64, which is undefined, and there is nothing to
  // fill. For -1 from width 4 to 8, 0xF becomes all ones here and the final clearing leaves 0xFF.
  if (HighBits < WordBits)
    W[Top] |= ~uint64_t(0) << HighBits;
  for (unsigned I = Top + 1, E = Result.getNumWords(); I < E; ++I)
    W[I] = ~uint64_t(0);
  Result.clearUnusedBits();
  return Result;
}

//===----------------------------------------------------------------------===//
// Division
//===----------------------------------------------------------------------===//

void APInt::divideDigits(uint32_t *U, uint32_t *V, uint32_t *Q, uint32_t *R,
                     unsigned M, unsigned N) {
  // Schoolbook long division in base 2^32. U holds M + N digits plus a spare one on top, V holds N
  // digits with a non-zero top digit, and both are overwritten. Q receives M + 1 digits and R,
  // unless null, N digits.
  assert(N > 1 && "single-digit divisors take the short division");
  const uint64_t B = uint64_t(1) << 32;

  // Normalise: shift both so that the divisor's top digit has its top bit
  // set; the dividend's spare top digit takes the bits shifted out.
  unsigned Shift = leadingZeros32(V[N - 1]);
  // Skipped for a shift of zero, as the 32 - Shift below would then be an undefined shift by 32.
  // The spare digit U[M + N] must already be zero in that case.
  if (Shift) {
    uint32_t Carry = 0;
    for (unsigned I = 0; I < M + N; ++I) {
      uint32_t D = U[I];
      U[I] = (D << Shift) | Carry;
      Carry = D >> (32 - Shift);
    }
    U[M + N] = Carry;
    Carry = 0;
    for (unsigned I = 0; I < N; ++I) {
      uint32_t D = V[I];
      V[I] = (D << Shift) | Carry;
      Carry = D >> (32 - Shift);
    }
  }

  // Quotient digits are found from the highest down, each step leaving in U what is still to be
  // divided.
  for (unsigned J = M + 1; J-- > 0;) {
    // Estimate the quotient digit from the top two dividend digits, then
    // correct it with the next divisor digit (at most twice).
    uint64_t Top = (uint64_t(U[J + N]) << 32) | U[J + N - 1];
    uint64_t QHat = Top / V[N - 1];
    uint64_t RHat = Top % V[N - 1];
    if (QHat == B || QHat * V[N - 2] > (RHat << 32) + U[J + N - 2]) {
      --QHat;
      RHat += V[N - 1];
      // Once RHat reaches B the test could no longer succeed, and RHat << 32 would wrap and give a
      // false answer.
      if (RHat < B && QHat * V[N - 2] > (RHat << 32) + U[J + N - 2])
        --QHat;
    }

    // Multiply and subtract QHat * V from U[J..J+N].
    uint64_t MulCarry = 0, Borrow = 0;
    for (unsigned I = 0; I < N; ++I) {
      uint64_t P = QHat * V[I] + MulCarry;
      MulCarry = P >> 32;
      // A negative difference wraps and leaves the upper half non-zero: 3 - 5 stores the digit
      // 0xFFFFFFFE and borrows 1 from the next.
      uint64_t Sub = uint64_t(U[J + I]) - (P & 0xffffffffULL) - Borrow;
      U[J + I] = uint32_t(Sub);
      Borrow = (Sub >> 32) ? 1 : 0;
    }
    uint64_t Need = MulCarry + Borrow;
    bool Negative = uint64_t(U[J + N]) < Need;
    U[J + N] = uint32_t(uint64_t(U[J + N]) - Need);

    if (Negative) {
      // The estimate was one too large: add V back; the carry out of the
      // top digit cancels the borrow and is dropped.
      --QHat;
      uint64_t Carry = 0;
      for (unsigned I = 0; I < N; ++I) {
        uint64_t S = uint64_t(U[J + I]) + V[I] + Carry;
        U[J + I] = uint32_t(S);
        Carry = S >> 32;
      }
      U[J + N] = uint32_t(U[J + N] + Carry);
    }
    Q[J] = uint32_t(QHat);
  }

  // What is left in the low N digits of U is the remainder, still scaled by the normalising shift.
  // Each digit is shifted back and takes its upper bits from the next one.
  if (R) {
    for (unsigned I = 0; I < N; ++I) {
      uint32_t D = U[I] >> Shift;
      if (Shift && I + 1 < N)
        D |= U[I + 1] << (32 - Shift);
      R[I] = D;
    }
  }
}

// Writes LHSWords words of quotient and RHSWords words of remainder, either of which may be null.
// The divisor must not be zero. Both operands are copied into digit arrays first, and the outputs
// are written last.
void APInt::divide(const WordType *LHS, unsigned LHSWords, const WordType *RHS,
                   unsigned RHSWords, WordType *Quotient,
                   WordType *Remainder) {
  assert(LHSWords >= RHSWords && "dividend shorter than divisor");
  unsigned N = RHSWords * 2;
  unsigned M = LHSWords * 2 - N;

  // Small problems use stack space; the dividend gets one spare digit.
  uint32_t Space[128];
  std::unique_ptr<uint32_t[]> Heap;
  uint32_t *U, *V, *Q, *R = nullptr;
  // U takes M + N + 1 digits, V takes N, Q takes M + N and R takes N. Two words by one word gives
  // N = 2 and M = 2, so 15 digits with a remainder and 11 without.
  unsigned Need = (Remainder ? 4 : 3) * N + 2 * M + 1;
  uint32_t *Base = Space;
  if (Need > 128) {
    Heap.reset(new uint32_t[Need]);
    Base = Heap.get();
  }
  U = Base;
  V = U + (M + N + 1);
  Q = V + N;
  if (Remainder)
    R = Q + (M + N);
  // The zeros are needed beyond the spare digit: quotient and remainder digits above the trimmed
  // lengths are never computed, yet they are read when the words are put together.
  std::memset(Base, 0, Need * sizeof(uint32_t));

  for (unsigned I = 0; I < LHSWords; ++I) {
    U[I * 2] = uint32_t(LHS[I]);
    U[I * 2 + 1] = uint32_t(LHS[I] >> 32);
  }
  for (unsigned I = 0; I < RHSWords; ++I) {
    V[I * 2] = uint32_t(RHS[I]);
    V[I * 2 + 1] = uint32_t(RHS[I] >> 32);
  }

  // Leading zero digits: each one of the divisor moves a digit from N to M;
  // each one of the dividend shortens M.
  while (N > 1 && V[N - 1] == 0) {
    --N;
    ++M;
  }
  while (M > 0 && U[M + N - 1] == 0)
    --M;

  // A divisor such as 10 arrives here with N trimmed from 2 to 1. divideDigits reads V[N - 2], so
  // it cannot take a single digit.
  if (N == 1) {
    // Short division by the single digit.
    uint32_t D = V[0];
    uint32_t Rem = 0;
    for (unsigned I = M + N; I-- > 0;) {
      // Rem is below D at each step, so the quotient P / D fits in one 32-bit digit.
      uint64_t P = (uint64_t(Rem) << 32) | U[I];
      if (P == 0) {
        Q[I] = 0;
        Rem = 0;
      } else if (P < D) {
        Q[I] = 0;
        Rem = uint32_t(P);
      } else if (P == D) {
        Q[I] = 1;
        Rem = 0;
      } else {
        Q[I] = uint32_t(P / D);
        Rem = uint32_t(P % D);
      }
    }
    if (R)
      R[0] = Rem;
  } else {
    divideDigits(U, V, Q, R, M, N);
  }

  if (Quotient)
    for (unsigned I = 0; I < LHSWords; ++I)
      Quotient[I] = uint64_t(Q[I * 2]) | (uint64_t(Q[I * 2 + 1]) << 32);
  if (Remainder)
    for (unsigned I = 0; I < RHSWords; ++I)
      Remainder[I] = uint64_t(R[I * 2]) | (uint64_t(R[I * 2 + 1]) << 32);
}

APInt APInt::udiv(const APInt &RHS) const {
  assert(width == RHS.width && "division of different widths");
  if (isSingleWord()) {
    assert(RHS.storage.Word && "division by zero");
    return APInt(width, storage.Word / RHS.storage.Word);
  }
  // Working on active words keeps small values in wide types cheap, and divide then requires the
  // dividend to have at least as many words as the divisor. The early returns below guarantee
  // that.
  unsigned LHSWords = activeWords(*this);
  unsigned RHSBits = RHS.getActiveBits();
  unsigned RHSWords = activeWords(RHS);
  assert(RHSWords && "division by zero");

  if (!LHSWords)
    return APInt(width, 0);
  // A single active bit means the divisor is 1.
  if (RHSBits == 1)
    return *this;
  if (LHSWords < RHSWords || this->ult(RHS))
    return APInt(width, 0);
  if (*this == RHS)
    return APInt(width, 1);
  // The divisor is not larger than the dividend here, so it fits in one word too and the machine
  // division is enough.
  if (LHSWords == 1)
    return APInt(width, storage.Words[0] / RHS.storage.Words[0]);

  APInt Quotient(width, 0);
  divide(storage.Words, LHSWords, RHS.storage.Words, RHSWords,
         Quotient.storage.Words, nullptr);
  // The words above the active ones stay zero from construction.
  return Quotient;
}

APInt APInt::urem(const APInt &RHS) const {
  assert(width == RHS.width && "division of different widths");
  if (isSingleWord()) {
    assert(RHS.storage.Word && "division by zero");
    return APInt(width, storage.Word % RHS.storage.Word);
  }
  unsigned LHSWords = activeWords(*this);
  unsigned RHSBits = RHS.getActiveBits();
  unsigned RHSWords = activeWords(RHS);
  assert(RHSWords && "division by zero");

  if (!LHSWords)
    return APInt(width, 0);
  if (RHSBits == 1)
    return APInt(width, 0);
  if (LHSWords < RHSWords || this->ult(RHS))
    return *this;
  if (*this == RHS)
    return APInt(width, 0);
  if (LHSWords == 1)
    return APInt(width, storage.Words[0] % RHS.storage.Words[0]);

  // The remainder is smaller than the divisor, so divide fills RHSWords words and the rest keep
  // their zeros.
  APInt Remainder(width, 0);
  divide(storage.Words, LHSWords, RHS.storage.Words, RHSWords, nullptr,
         Remainder.storage.Words);
  return Remainder;
}

void APInt::udivrem(const APInt &LHS, uint64_t RHS, APInt &Quotient,
                    uint64_t &Remainder) {
  assert(RHS && "division by zero");
  unsigned Width = LHS.width;
  if (LHS.isSingleWord()) {
    uint64_t L = LHS.storage.Word;
    Quotient = APInt(Width, L / RHS);
    Remainder = L % RHS;
    return;
  }
  unsigned LHSWords = activeWords(LHS);
  if (!LHSWords) {
    Quotient = APInt(Width, 0);
    Remainder = 0;
    return;
  }
  if (RHS == 1) {
    Quotient = LHS;
    Remainder = 0;
    return;
  }
  if (LHS.ult(RHS)) {
    // LHS is read before Quotient is assigned, because both may be the same object. Its value is
    // below RHS, so it fits in 64 bits.
    Remainder = LHS.getZExtValue();
    Quotient = APInt(Width, 0);
    return;
  }
  if (LHS == RHS) {
    Quotient = APInt(Width, 1);
    Remainder = 0;
    return;
  }

  // Quotient may be LHS itself: take what is needed of LHS before writing.
  if (LHSWords == 1) {
    uint64_t L = LHS.storage.Words[0];
    Quotient = APInt(Width, L / RHS);
    Remainder = L % RHS;
    return;
  }
  APInt Q(Width, 0);
  uint64_t R = 0;
  // The 64-bit divisor is passed as an array of one word, so R receives exactly one word of
  // remainder.
  divide(LHS.storage.Words, LHSWords, &RHS, 1, Q.storage.Words, &R);
  Quotient = std::move(Q);
  Remainder = R;
}

// Dividing magnitudes truncates toward zero: -7 / 2 is -(7 / 2) = -3. The minimum negates to
// itself, but read as unsigned it is the right magnitude. At width 8, -128 / -1 wraps to -128, the
// case sdiv_ov reports.
APInt APInt::sdiv(const APInt &RHS) const {
  if (isNegative()) {
    if (RHS.isNegative())
      return (-(*this)).udiv(-RHS);
    return -((-(*this)).udiv(RHS));
  }
  if (RHS.isNegative())
    return -(this->udiv(-RHS));
  return this->udiv(RHS);
}

// The result takes the sign of the dividend, and the divisor's sign has no effect: -7 and 2 give
// -1, while 7 and -2 give 1.
APInt APInt::srem(const APInt &RHS) const {
  if (isNegative()) {
    if (RHS.isNegative())
      return -((-(*this)).urem(-RHS));
    return -((-(*this)).urem(RHS));
  }
  if (RHS.isNegative())
    return this->urem(-RHS);
  return this->urem(RHS);
}

//===----------------------------------------------------------------------===//
// Overflow-checking arithmetic
//===----------------------------------------------------------------------===//

APInt APInt::sadd_ov(const APInt &RHS, bool &Overflow) const {
  APInt Res = *this + RHS;
  // A sum can overflow just when both operands have the same sign, and it then shows the opposite
  // one: at width 8, 100 + 50 wraps to -106.
  Overflow = isNonNegative() == RHS.isNonNegative() &&
             Res.isNonNegative() != isNonNegative();
  return Res;
}

APInt APInt::ssub_ov(const APInt &RHS, bool &Overflow) const {
  APInt Res = *this - RHS;
  // Here the operands must differ in sign: at width 8, 100 - (-50) wraps to -106, whose sign is
  // not that of the left operand.
  Overflow = isNonNegative() != RHS.isNonNegative() &&
             Res.isNonNegative() != isNonNegative();
  return Res;
}

APInt APInt::smul_ov(const APInt &RHS, bool &Overflow) const {
  APInt Res = *this * RHS;
  // Zero operands are settled first, since the check below divides by each operand.
  if (!*this || !RHS) {
    Overflow = false;
  } else if (width == 1) {
    // -1 * -1 = 1 has no one-bit form, yet both division checks below pass
    // for it, since -1 / -1 wraps back to -1 at this width.
    Overflow = true;
  } else {
    // One division is not enough. At width 8, -128 * -1 wraps to -128, and -128 / -1 gives -128
    // again, matching the left operand; -128 / -128 = 1 differs from -1 and exposes the overflow.
    Overflow = Res.sdiv(RHS) != *this || Res.sdiv(*this) != RHS;
  }
  return Res;
}

APInt APInt::sdiv_ov(const APInt &RHS, bool &Overflow) const {
  Overflow = isMinSignedValue() && RHS.isAllOnes();
  return sdiv(RHS);
}

APInt APInt::sshl_ov(const APInt &ShAmt, bool &Overflow) const {
  return sshl_ov(unsigned(ShAmt.getLimitedValue(width)), Overflow);
}

APInt APInt::sshl_ov(unsigned ShAmt, bool &Overflow) const {
  // A shift by the width or more reports overflow even for a zero value, and returns zero.
  if (ShAmt >= width) {
    Overflow = true;
    return APInt(width, 0);
  }
  // The sign bit must survive, so the shift has to stay below the run of sign copies. At width 8,
  // 16 has three leading zeros: a shift by 2 gives 64, a shift by 3 overflows. -16 has four
  // leading ones and may shift by 3, to -128.
  if (isNonNegative())
    Overflow = ShAmt >= countLeadingZeros();
  else
    Overflow = ShAmt >= countLeadingOnes();
  return shl(ShAmt);
}

APInt APInt::ushl_ov(const APInt &ShAmt, bool &Overflow) const {
  return ushl_ov(unsigned(ShAmt.getLimitedValue(width)), Overflow);
}

APInt APInt::ushl_ov(unsigned ShAmt, bool &Overflow) const {
  if (ShAmt >= width) {
    Overflow = true;
    return APInt(width, 0);
  }
  // Without a sign bit to keep, all leading zeros may be used up: at width 8, 16 shifted by 3
  // gives 128 and fits.
  Overflow = ShAmt > countLeadingZeros();
  return shl(ShAmt);
}

//===----------------------------------------------------------------------===//
// Text
//===----------------------------------------------------------------------===//

void APInt::toString(SmallVectorImpl<char> &Str, unsigned Radix, bool Signed,
                     bool FormatAsCLiteral) const {
  // Text is appended to Str and what it already holds is kept. The sign goes before the prefix, as
  // in -0x1F.
  assert((Radix == 2 || Radix == 8 || Radix == 10 || Radix == 16) &&
         "radix must be 2, 8, 10 or 16");
  static const char Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

  const char *Prefix = "";
  if (FormatAsCLiteral) {
    switch (Radix) {
    case 2:
      Prefix = "0b";
      break;
    case 8:
      Prefix = "0";
      break;
    case 16:
      Prefix = "0x";
      break;
    default:
      break;
    }
  }

  // Zero is written out here because the digit loops below stop at zero and would produce no
  // digit.
  if (!*this) {
    Str.append(Prefix, Prefix + std::strlen(Prefix));
    Str.push_back('0');
    return;
  }

  if (isSingleWord()) {
    uint64_t N = storage.Word;
    if (Signed) {
      int64_t S = signExtend64(storage.Word, width);
      if (S < 0) {
        Str.push_back('-');
        // The magnitude, computed unsigned so the 64-bit minimum survives.
        N = uint64_t(0) - uint64_t(S);
      }
    }
    Str.append(Prefix, Prefix + std::strlen(Prefix));
    // Radix 2 needs the most room, 64 digits for a full word. The buffer is filled from its end,
    // so these digits need no reversal.
    char Buffer[65];
    char *End = Buffer + sizeof(Buffer), *P = End;
    while (N) {
      *--P = Digits[N % Radix];
      N /= Radix;
    }
    Str.append(P, End);
    return;
  }

  // The digit loops use the value up, so they work on a copy.
  APInt Tmp(*this);
  if (Signed && isNegative()) {
    // The minimum value negates to itself, and the loops below read it as unsigned, which is its
    // correct magnitude.
    Tmp.negate();
    Str.push_back('-');
  }
  Str.append(Prefix, Prefix + std::strlen(Prefix));

  // Digits come least significant first and are reversed at the end.
  unsigned StartDig = Str.size();
  if (Radix == 2 || Radix == 8 || Radix == 16) {
    // Each digit of these radixes covers a fixed number of bits, so masking and shifting replace
    // division: 0xAB yields B, then A.
    unsigned ShiftAmt = Radix == 16 ? 4 : Radix == 8 ? 3 : 1;
    uint64_t Mask = Radix - 1;
    while (!!Tmp) {
      Str.push_back(Digits[Tmp.getRawData()[0] & Mask]);
      Tmp.lshrInPlace(ShiftAmt);
    }
  } else {
    while (!!Tmp) {
      uint64_t Digit;
      // Tmp is both dividend and quotient, which udivrem allows, so each round drops the lowest
      // decimal digit.
      udivrem(Tmp, Radix, Tmp, Digit);
      Str.push_back(Digits[Digit]);
    }
  }
  // The reversal starts at StartDig, leaving the sign, the prefix and any earlier text in place.
  std::reverse(Str.begin() + StartDig, Str.end());
}

std::string APInt::toString(unsigned Radix, bool Signed) const {
  SmallString<40> S;
  toString(S, Radix, Signed, /*FormatAsCLiteral=*/false);
  return std::string(S.data(), S.size());
}
