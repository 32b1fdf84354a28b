//===- PointerIntPair.h - A pointer and a small integer ---------*- C++ -*-===//
//
// A pointer and a small unsigned integer packed into one word: the integer
// lives in the low bits that the target's alignment leaves free. The
// two-type union with a tag bit is PointerUnion.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_POINTERINTPAIR_H
#define OXIL_SUPPORT_POINTERINTPAIR_H

#include <cassert>
#include <cstdint>
#include <type_traits>

namespace oxil {

/// IntBits bits of integer beside a pointer whose low FreeBits bits are
/// always zero (3 for targets aligned to 8 bytes).
template <typename PointerTy, unsigned IntBits, typename IntType = unsigned,
          unsigned FreeBits = 3>
class PointerIntPair {
  static_assert(std::is_pointer<PointerTy>::value, "needs a pointer type");
  static_assert(IntBits >= 1 && IntBits <= FreeBits,
                "the integer must fit in the pointer's free low bits");

  static constexpr uintptr_t IntMask = (uintptr_t(1) << IntBits) - 1;
  static constexpr uintptr_t PointerMask = ~((uintptr_t(1) << FreeBits) - 1);

public:
  PointerIntPair() = default;
  PointerIntPair(PointerTy Ptr, IntType Int) {
    setPointer(Ptr);
    setInt(Int);
  }
  explicit PointerIntPair(PointerTy Ptr) { setPointer(Ptr); }

  PointerTy getPointer() const {
    return reinterpret_cast<PointerTy>(Word & PointerMask);
  }
  IntType getInt() const { return IntType(Word & IntMask); }

  void setPointer(PointerTy Ptr) {
    uintptr_t V = reinterpret_cast<uintptr_t>(Ptr);
    assert((V & ~PointerMask) == 0 && "pointer is not aligned enough");
    Word = V | (Word & ~PointerMask);
  }
  void setInt(IntType Int) {
    uintptr_t V = uintptr_t(Int);
    assert((V & ~IntMask) == 0 && "integer too large for the free bits");
    Word = (Word & ~IntMask) | V;
  }
  void setPointerAndInt(PointerTy Ptr, IntType Int) {
    Word = 0;
    setPointer(Ptr);
    setInt(Int);
  }

  void *getOpaqueValue() const { return reinterpret_cast<void *>(Word); }
  static PointerIntPair getFromOpaqueValue(void *V) {
    PointerIntPair P;
    P.Word = reinterpret_cast<uintptr_t>(V);
    return P;
  }

  friend bool operator==(PointerIntPair L, PointerIntPair R) {
    return L.Word == R.Word;
  }
  friend bool operator!=(PointerIntPair L, PointerIntPair R) {
    return L.Word != R.Word;
  }
  friend bool operator<(PointerIntPair L, PointerIntPair R) {
    return L.Word < R.Word;
  }

private:
  uintptr_t Word = 0;
};

} // namespace oxil

#endif // OXIL_SUPPORT_POINTERINTPAIR_H
