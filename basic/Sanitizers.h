//===- Sanitizers.h - The sanitizer set of the language options -*- C++ -*-===//
//
// A 128-bit set of sanitizer kinds, as the feature checks of the
// preprocessor (FeatureTables.h) ask about them.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_BASIC_SANITIZERS_H
#define QUORL_BASIC_SANITIZERS_H

#include <cstdint>

namespace quorl {

/// Bits of the sanitizer set, as two 64-bit words.
struct SanitizerMask {
  uint64_t Words[2] = {0, 0};

  constexpr SanitizerMask() = default;
  constexpr SanitizerMask(uint64_t Low, uint64_t High) : Words{Low, High} {}

  /// The mask with bit B (0 to 127) alone.
  static constexpr SanitizerMask bit(unsigned B) {
    return B < 64 ? SanitizerMask(uint64_t(1) << B, 0)
                  : SanitizerMask(0, uint64_t(1) << (B - 64));
  }
  constexpr SanitizerMask operator|(SanitizerMask O) const {
    return SanitizerMask(Words[0] | O.Words[0], Words[1] | O.Words[1]);
  }
  constexpr bool intersects(SanitizerMask O) const {
    return (Words[0] & O.Words[0]) != 0 || (Words[1] & O.Words[1]) != 0;
  }
  constexpr bool operator==(SanitizerMask O) const {
    return Words[0] == O.Words[0] && Words[1] == O.Words[1];
  }
};

namespace SanitizerKind {
constexpr SanitizerMask Leak = SanitizerMask::bit(12);
constexpr SanitizerMask MemTag = SanitizerMask::bit(6);
constexpr SanitizerMask Thread = SanitizerMask::bit(11);
constexpr SanitizerMask DataFlow = SanitizerMask::bit(40);
constexpr SanitizerMask SafeStack = SanitizerMask::bit(49);
constexpr SanitizerMask ShadowCallStack = SanitizerMask::bit(50);
constexpr SanitizerMask Address = SanitizerMask::bit(0) | SanitizerMask::bit(3);
constexpr SanitizerMask HWAddress =
    SanitizerMask::bit(4) | SanitizerMask::bit(5);
constexpr SanitizerMask Memory = SanitizerMask::bit(7) | SanitizerMask::bit(8);

/// Bits 13-18, 20-23, 28-33 and 35-38.
constexpr SanitizerMask makeUndefined() {
  SanitizerMask M;
  for (unsigned B = 13; B <= 38; ++B)
    if (B <= 18 || (B >= 20 && B <= 23) || (B >= 28 && B <= 33) || B >= 35)
      M = M | SanitizerMask::bit(B);
  return M;
}
constexpr SanitizerMask Undefined = makeUndefined();
} // namespace SanitizerKind

struct SanitizerSet {
  SanitizerMask Mask;

  /// Whether the set shares at least one bit with K.
  bool has(SanitizerMask K) const { return Mask.intersects(K); }
  bool hasOneOf(SanitizerMask K) const { return Mask.intersects(K); }
  void set(SanitizerMask K, bool Value) {
    for (unsigned I = 0; I != 2; ++I)
      Mask.Words[I] = Value ? (Mask.Words[I] | K.Words[I])
                            : (Mask.Words[I] & ~K.Words[I]);
  }
  bool operator==(const SanitizerSet &O) const { return Mask == O.Mask; }
};

} // namespace quorl

#endif
