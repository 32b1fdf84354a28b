//===- BitVector.h - A growable set of bits ---------------------*- C++ -*-===//
//
// A sequence of bits kept in 64-bit words: bit I is bit (I mod 64) of word
// (I / 64). Bits past the size inside the last word are kept zero so that
// counting and comparing can work on whole words.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_BITVECTOR_H
#define OXIL_SUPPORT_BITVECTOR_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace oxil {

class BitVector {
public:
  using BitWord = uint64_t;
  static constexpr unsigned BitWordSize = 64;

  /// A writable view of one bit.
  class reference {
  public:
    reference(BitVector &V, unsigned Idx) : Word(&V.Words[Idx / BitWordSize]),
                                            Bit(Idx % BitWordSize) {}
    reference &operator=(bool Value) {
      if (Value)
        *Word |= BitWord(1) << Bit;
      else
        *Word &= ~(BitWord(1) << Bit);
      return *this;
    }
    reference &operator=(const reference &Other) {
      return *this = bool(Other);
    }
    operator bool() const { return (*Word >> Bit) & 1; }

  private:
    BitWord *Word;
    unsigned Bit;
  };

  BitVector() = default;
  /// Size bits, each set to Value.
  explicit BitVector(unsigned Size, bool Value = false)
      : Words(wordsFor(Size), Value ? ~BitWord(0) : 0), Size(Size) {
    clearUnusedBits();
  }

  unsigned size() const { return Size; }
  bool empty() const { return Size == 0; }

  bool operator[](unsigned Idx) const {
    assert(Idx < Size && "bit index out of range");
    return (Words[Idx / BitWordSize] >> (Idx % BitWordSize)) & 1;
  }
  reference operator[](unsigned Idx) {
    assert(Idx < Size && "bit index out of range");
    return reference(*this, Idx);
  }
  bool test(unsigned Idx) const { return (*this)[Idx]; }

  /// The number of set bits.
  unsigned count() const {
    unsigned N = 0;
    for (BitWord W : Words)
      N += unsigned(__builtin_popcountll(W));
    return N;
  }
  bool any() const {
    for (BitWord W : Words)
      if (W)
        return true;
    return false;
  }
  bool none() const { return !any(); }
  bool all() const { return count() == Size; }

  /// The index of the first set bit, or -1.
  int find_first() const {
    for (unsigned I = 0, E = unsigned(Words.size()); I != E; ++I)
      if (Words[I])
        return int(I * BitWordSize + unsigned(__builtin_ctzll(Words[I])));
    return -1;
  }

  BitVector &set() {
    for (BitWord &W : Words)
      W = ~BitWord(0);
    clearUnusedBits();
    return *this;
  }
  BitVector &set(unsigned Idx) {
    (*this)[Idx] = true;
    return *this;
  }
  BitVector &reset() {
    for (BitWord &W : Words)
      W = 0;
    return *this;
  }
  BitVector &reset(unsigned Idx) {
    (*this)[Idx] = false;
    return *this;
  }
  BitVector &flip(unsigned Idx) {
    (*this)[Idx] = !(*this)[Idx];
    return *this;
  }

  /// Grows or shrinks to N bits; new bits take Value.
  void resize(unsigned N, bool Value = false) {
    unsigned OldSize = Size;
    Words.resize(wordsFor(N), 0);
    Size = N;
    if (Value)
      for (unsigned I = OldSize; I < N; ++I)
        set(I);
    clearUnusedBits();
  }
  void push_back(bool Value) {
    resize(Size + 1);
    (*this)[Size - 1] = Value;
  }
  void clear() {
    Words.clear();
    Size = 0;
  }

  friend bool operator==(const BitVector &L, const BitVector &R) {
    return L.Size == R.Size && L.Words == R.Words;
  }
  friend bool operator!=(const BitVector &L, const BitVector &R) {
    return !(L == R);
  }

  /// The words holding the bits, lowest first.
  const std::vector<BitWord> &getData() const { return Words; }

private:
  static size_t wordsFor(unsigned Bits) {
    return (size_t(Bits) + BitWordSize - 1) / BitWordSize;
  }
  void clearUnusedBits() {
    if (unsigned Extra = Size % BitWordSize)
      Words.back() &= (BitWord(1) << Extra) - 1;
  }

  std::vector<BitWord> Words;
  unsigned Size = 0;
};

} // namespace oxil

#endif // OXIL_SUPPORT_BITVECTOR_H
