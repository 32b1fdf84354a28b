//===- APInt.h - Fixed-width integers of any bit width ----------*- C++ -*-===//
//
// A two's-complement integer of a fixed bit width: one inline word up to 64
// bits, an owned array of 64-bit words above that. Arithmetic wraps modulo
// 2^width; the *_ov forms also report signed or unsigned overflow. The
// signed wrapper with mixed-width comparison is in APSInt.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_APINT_H
#define OXIL_SUPPORT_APINT_H

#include <cassert>
#include <cstdint>
#include <string>

namespace oxil {

template <typename T> class SmallVectorImpl;

class APInt {
public:
  using WordType = uint64_t;
  static constexpr unsigned BitsPerWord = 64;
  static constexpr unsigned BytesPerWord = sizeof(WordType);

  /// NumBits wide, holding Val truncated to the width. With IsSigned a
  /// negative Val fills every word above the first with ones.
  APInt(unsigned NumBits, uint64_t Val, bool IsSigned = false);
  APInt(const APInt &That) : width(That.width) {
    if (isSingleWord())
      storage.Word = That.storage.Word;
    else
      initWide(That);
  }
  /// The source is left with width 0, owning nothing.
  APInt(APInt &&That) : width(That.width) {
    storage = That.storage;
    That.width = 0;
  }
  ~APInt() {
    if (ownsWords())
      delete[] storage.Words;
  }

  APInt &operator=(const APInt &RHS) {
    if (isSingleWord() && RHS.isSingleWord()) {
      storage.Word = RHS.storage.Word;
      width = RHS.width;
      return *this;
    }
    assignWide(RHS);
    return *this;
  }
  APInt &operator=(APInt &&That);
  /// Keeps the width: word 0 becomes RHS, every higher word zero.
  APInt &operator=(uint64_t RHS);

  // Shape.
  unsigned getBitWidth() const { return width; }
  unsigned getNumWords() const { return getNumWords(width); }
  static unsigned getNumWords(unsigned Bits) {
    return (Bits + BitsPerWord - 1) / BitsPerWord;
  }
  bool isSingleWord() const { return width <= BitsPerWord; }
  /// The words, least significant first.
  const uint64_t *getRawData() const {
    return isSingleWord() ? &storage.Word : storage.Words;
  }

  // Queries.
  bool isNegative() const { return (*this)[width - 1]; }
  bool isNonNegative() const { return !isNegative(); }
  /// Whether the value is zero.
  bool operator!() const;
  bool operator[](unsigned BitPosition) const {
    assert(BitPosition < width && "bit position out of range");
    return (getWord(BitPosition) >> (BitPosition % BitsPerWord)) & 1;
  }
  /// All bits set: -1 read as signed, the maximum read as unsigned.
  bool isAllOnes() const { return countTrailingOnes() == width; }
  /// Only the top bit set: the most negative signed value.
  bool isMinSignedValue() const {
    return isNegative() && countTrailingZeros() == width - 1;
  }
  /// The width needed to hold the value read as unsigned.
  unsigned getActiveBits() const { return width - countLeadingZeros(); }
  uint64_t getZExtValue() const { return getRawData()[0]; }
  /// Limit when the value is above it, else the value's first word.
  uint64_t getLimitedValue(uint64_t Limit = UINT64_MAX) const {
    return ugt(Limit) ? Limit : getZExtValue();
  }

  // Bit counts. The unused bits of the top word never count.
  unsigned countLeadingZeros() const;
  unsigned countLeadingOnes() const;
  unsigned countTrailingZeros() const;
  unsigned countTrailingOnes() const;

  // Comparison.
  bool operator==(const APInt &RHS) const;
  bool operator!=(const APInt &RHS) const { return !(*this == RHS); }
  /// False when more than 64 bits are active.
  bool operator==(uint64_t Val) const {
    return getActiveBits() <= 64 && getZExtValue() == Val;
  }
  bool operator!=(uint64_t Val) const { return !(*this == Val); }
  bool ult(const APInt &RHS) const { return compare(RHS) < 0; }
  bool ult(uint64_t RHS) const {
    return getActiveBits() <= 64 && getZExtValue() < RHS;
  }
  bool ugt(uint64_t RHS) const {
    return getActiveBits() > 64 || getZExtValue() > RHS;
  }
  /// -1, 0 or 1 as the values compare read as unsigned.
  int compare(const APInt &RHS) const;
  /// -1, 0 or 1 as the values compare read as signed.
  int compareSigned(const APInt &RHS) const;

  // Wrapping arithmetic; operands have equal widths.
  APInt &operator+=(const APInt &RHS);
  APInt &operator+=(uint64_t RHS);
  APInt &operator++() { return *this += 1; }
  APInt &operator-=(const APInt &RHS);
  APInt &operator*=(const APInt &RHS);
  /// Two's-complement negation in place.
  void negate() {
    flipAllBits();
    ++(*this);
  }
  APInt operator-() const {
    APInt R(*this);
    R.negate();
    return R;
  }

  // Division; the divisor is never zero.
  APInt udiv(const APInt &RHS) const;
  APInt urem(const APInt &RHS) const;
  /// Truncating signed division; the minimum divided by -1 wraps to itself.
  APInt sdiv(const APInt &RHS) const;
  /// The remainder takes the dividend's sign.
  APInt srem(const APInt &RHS) const;
  /// Quotient and remainder by a one-word divisor. Quotient may be LHS.
  static void udivrem(const APInt &LHS, uint64_t RHS, APInt &Quotient,
                      uint64_t &Remainder);

  // The wrapped result, with Overflow set when it does not hold the true one.
  APInt sadd_ov(const APInt &RHS, bool &Overflow) const;
  APInt ssub_ov(const APInt &RHS, bool &Overflow) const;
  APInt smul_ov(const APInt &RHS, bool &Overflow) const;
  APInt sdiv_ov(const APInt &RHS, bool &Overflow) const;
  APInt sshl_ov(const APInt &ShAmt, bool &Overflow) const;
  APInt sshl_ov(unsigned ShAmt, bool &Overflow) const;
  APInt ushl_ov(const APInt &ShAmt, bool &Overflow) const;
  APInt ushl_ov(unsigned ShAmt, bool &Overflow) const;

  // Bitwise operations; operands have equal widths.
  APInt &operator&=(const APInt &RHS);
  APInt &operator|=(const APInt &RHS);
  APInt &operator^=(const APInt &RHS);
  void flipAllBits();

  // Shifts by at most the width; shifting by the whole width leaves 0, or
  // all sign bits for the arithmetic right shift.
  APInt &operator<<=(unsigned ShiftAmt);
  /// The amount is limited to the width first.
  APInt &operator<<=(const APInt &ShiftAmt);
  void lshrInPlace(unsigned ShiftAmt);
  void ashrInPlace(unsigned ShiftAmt);
  APInt shl(unsigned ShiftAmt) const {
    APInt R(*this);
    R <<= ShiftAmt;
    return R;
  }
  APInt lshr(unsigned ShiftAmt) const {
    APInt R(*this);
    R.lshrInPlace(ShiftAmt);
    return R;
  }
  APInt ashr(unsigned ShiftAmt) const {
    APInt R(*this);
    R.ashrInPlace(ShiftAmt);
    return R;
  }

  // Extension to a width not below the current one.
  APInt sext(unsigned NewWidth) const;
  APInt zext(unsigned NewWidth) const;

  /// Appends the value in Radix 2, 8, 10 or 16, upper-case digits, read as
  /// signed when Signed; FormatAsCLiteral adds the "0b", "0" or "0x" prefix.
  void toString(SmallVectorImpl<char> &Str, unsigned Radix, bool Signed,
                bool FormatAsCLiteral = false) const;
  std::string toString(unsigned Radix, bool Signed) const;

  // Routines on arrays of Parts words, least significant first.
  /// Dst += RHS + Carry (Carry 0 or 1); returns the carry out.
  static WordType tcAdd(WordType *Dst, const WordType *RHS, WordType Carry,
                        unsigned Parts);
  /// Dst += Src; returns the carry out.
  static WordType tcAddPart(WordType *Dst, WordType Src, unsigned Parts);
  /// Dst -= RHS + Borrow (Borrow 0 or 1); returns the borrow out.
  static WordType tcSubtract(WordType *Dst, const WordType *RHS,
                             WordType Borrow, unsigned Parts);
  /// Dst -= Src; returns the borrow out.
  static WordType tcSubtractPart(WordType *Dst, WordType Src, unsigned Parts);
  /// Dst = Src * Multiplier + Carry, plus Dst's old value when Add. Dst
  /// holds DstParts words (at most SrcParts + 1); with room for it the word
  /// after the product receives the final carry. Returns 1 when the result
  /// does not fit in DstParts words.
  static int tcMultiplyPart(WordType *Dst, const WordType *Src,
                            WordType Multiplier, WordType Carry,
                            unsigned SrcParts, unsigned DstParts, bool Add);
  /// Dst = LHS * RHS truncated to Parts words; Dst overlaps neither operand.
  /// Returns 1 when the product did not fit.
  static int tcMultiply(WordType *Dst, const WordType *LHS,
                        const WordType *RHS, unsigned Parts);

private:
  friend class APSInt;

  bool ownsWords() const { return !isSingleWord(); }
  uint64_t getWord(unsigned BitPosition) const {
    return isSingleWord() ? storage.Word
                          : storage.Words[BitPosition / BitsPerWord];
  }
  /// Restores the invariant that bits above the width are zero.
  APInt &clearUnusedBits() {
    unsigned TopBits = ((width - 1) % BitsPerWord) + 1;
    uint64_t Mask = ~uint64_t(0) >> (BitsPerWord - TopBits);
    if (isSingleWord())
      storage.Word &= Mask;
    else
      storage.Words[getNumWords() - 1] &= Mask;
    return *this;
  }
  uint64_t *words() { return isSingleWord() ? &storage.Word : storage.Words; }
  const uint64_t *words() const { return getRawData(); }

  void initWide(uint64_t Val, bool IsSigned);
  void initWide(const APInt &That);
  void assignWide(const APInt &RHS);

  void shlWide(unsigned ShiftAmt);
  void lshrWide(unsigned ShiftAmt);
  void ashrWide(unsigned ShiftAmt);

  /// Long division of LHS (LHSWords) by RHS (RHSWords); either result
  /// array may be null, and each is as long as its operand.
  static void divide(const WordType *LHS, unsigned LHSWords,
                     const WordType *RHS, unsigned RHSWords,
                     WordType *Quotient, WordType *Remainder);
  /// Knuth's Algorithm D on 32-bit digits: U has M + N + 1 digits, V has N.
  static void divideDigits(uint32_t *U, uint32_t *V, uint32_t *Q, uint32_t *R,
                       unsigned M, unsigned N);

  union {
    uint64_t Word;   ///< The value itself, up to 64 bits.
    uint64_t *Words; ///< The owned words, when wider.
  } storage;
  unsigned width; ///< 0 only in a moved-from object.
};

inline APInt operator+(APInt LHS, const APInt &RHS) {
  LHS += RHS;
  return LHS;
}
inline APInt operator-(APInt LHS, const APInt &RHS) {
  LHS -= RHS;
  return LHS;
}
inline APInt operator*(const APInt &LHS, const APInt &RHS) {
  APInt R(LHS);
  R *= RHS;
  return R;
}

} // namespace oxil

#endif // OXIL_SUPPORT_APINT_H
