//===- MathExtras.h - Bit and rounding helpers ------------------*- C++ -*-===//
//
// Small integer helpers shared by every growing table: the power-of-two
// rounding rule and alignment arithmetic. Allocation primitives that use
// them live in MemAlloc.h and Allocator.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_MATHEXTRAS_H
#define OXIL_SUPPORT_MATHEXTRAS_H

#include <cstdint>

namespace oxil {

/// The least power of two strictly greater than A (0 gives 1, 4 gives 8).
constexpr uint64_t NextPowerOf2(uint64_t A) {
  A |= (A >> 1);
  A |= (A >> 2);
  A |= (A >> 4);
  A |= (A >> 8);
  A |= (A >> 16);
  A |= (A >> 32);
  return A + 1;
}

} // namespace oxil

#endif // OXIL_SUPPORT_MATHEXTRAS_H
