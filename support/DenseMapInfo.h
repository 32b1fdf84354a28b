//===- DenseMapInfo.h - Keys of the open-addressing maps --------*- C++ -*-===//
//
// Per key type, the two reserved key values that mark empty and erased
// buckets of a DenseMap (DenseMap.h) or DenseSet (DenseSet.h), the 32-bit
// hash and the equality. Pointer keys reserve addresses built from their
// free low bits (PointerLikeTypeTraits.h); a source-model handle such as a
// file id supplies its own specialisation beside its type.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_DENSEMAPINFO_H
#define OXIL_SUPPORT_DENSEMAPINFO_H

#include "support/PointerLikeTypeTraits.h"

#include <climits>
#include <cstdint>
#include <utility>

namespace oxil {

namespace densemap_detail {
/// Thomas Wang's 64-bit integer mix of two 32-bit hashes (A, B).
inline unsigned combineHashValue(unsigned A, unsigned B) {
  uint64_t K = (uint64_t(A) << 32) | uint64_t(B);
  K += ~(K << 32);
  K ^= (K >> 22);
  K += ~(K << 13);
  K ^= (K >> 8);
  K += (K << 3);
  K ^= (K >> 15);
  K += ~(K << 27);
  K ^= (K >> 31);
  return unsigned(K);
}
} // namespace densemap_detail

template <typename T, typename Enable = void> struct DenseMapInfo {
  // static T getEmptyKey();
  // static T getTombstoneKey();
  // static unsigned getHashValue(const T &Val);
  // static bool isEqual(const T &LHS, const T &RHS);
};

/// Pointers: the reserved keys are all ones and all ones but the lowest
/// bit, shifted past the free low bits, so no real object lies there.
template <typename T> struct DenseMapInfo<T *> {
  static constexpr int Log2MaxAlign = PointerLikeTypeTraits<T *>::NumLowBitsAvailable;

  static T *getEmptyKey() {
    uintptr_t Val = ~uintptr_t(0);
    Val <<= Log2MaxAlign;
    return reinterpret_cast<T *>(Val);
  }
  static T *getTombstoneKey() {
    uintptr_t Val = ~uintptr_t(1);
    Val <<= Log2MaxAlign;
    return reinterpret_cast<T *>(Val);
  }
  /// Drops the four low bits, which alignment mostly keeps zero, and folds
  /// in higher ones.
  static unsigned getHashValue(const T *Ptr) {
    uint32_t A = uint32_t(reinterpret_cast<uintptr_t>(Ptr));
    return (A >> 4) ^ (A >> 9);
  }
  static bool isEqual(const T *LHS, const T *RHS) { return LHS == RHS; }
};

namespace densemap_detail {
/// Integer keys: the two largest values of an unsigned type, or the
/// largest two (or the largest and smallest) of a signed one; the hash is
/// the key times 37, truncated to 32 bits.
template <typename T, T Empty, T Tombstone> struct IntegerInfo {
  static constexpr T getEmptyKey() { return Empty; }
  static constexpr T getTombstoneKey() { return Tombstone; }
  static unsigned getHashValue(const T &Val) {
    return unsigned(static_cast<unsigned long long>(Val) * 37ULL);
  }
  static bool isEqual(const T &LHS, const T &RHS) { return LHS == RHS; }
};
} // namespace densemap_detail

template <>
struct DenseMapInfo<char>
    : densemap_detail::IntegerInfo<char, CHAR_MAX, char(CHAR_MAX - 1)> {};
template <>
struct DenseMapInfo<unsigned char>
    : densemap_detail::IntegerInfo<unsigned char, UCHAR_MAX,
                                   UCHAR_MAX - 1> {};
template <>
struct DenseMapInfo<unsigned short>
    : densemap_detail::IntegerInfo<unsigned short, USHRT_MAX,
                                   USHRT_MAX - 1> {};
template <>
struct DenseMapInfo<unsigned>
    : densemap_detail::IntegerInfo<unsigned, ~0U, ~0U - 1> {};
template <>
struct DenseMapInfo<unsigned long>
    : densemap_detail::IntegerInfo<unsigned long, ~0UL, ~0UL - 1> {};
template <>
struct DenseMapInfo<unsigned long long>
    : densemap_detail::IntegerInfo<unsigned long long, ~0ULL, ~0ULL - 1> {};
template <>
struct DenseMapInfo<short>
    : densemap_detail::IntegerInfo<short, SHRT_MAX, SHRT_MIN> {};
template <>
struct DenseMapInfo<int>
    : densemap_detail::IntegerInfo<int, INT_MAX, INT_MIN> {};
template <>
struct DenseMapInfo<long>
    : densemap_detail::IntegerInfo<long, LONG_MAX, LONG_MAX - 1> {};
template <>
struct DenseMapInfo<long long>
    : densemap_detail::IntegerInfo<long long, LLONG_MAX, LLONG_MIN> {};

/// Pairs: both members reserved at once; the hash mixes the members'
/// hashes.
template <typename T, typename U> struct DenseMapInfo<std::pair<T, U>> {
  using Pair = std::pair<T, U>;
  using FirstInfo = DenseMapInfo<T>;
  using SecondInfo = DenseMapInfo<U>;

  static Pair getEmptyKey() {
    return std::make_pair(FirstInfo::getEmptyKey(), SecondInfo::getEmptyKey());
  }
  static Pair getTombstoneKey() {
    return std::make_pair(FirstInfo::getTombstoneKey(),
                          SecondInfo::getTombstoneKey());
  }
  static unsigned getHashValue(const Pair &P) {
    return densemap_detail::combineHashValue(FirstInfo::getHashValue(P.first),
                                             SecondInfo::getHashValue(P.second));
  }
  static bool isEqual(const Pair &LHS, const Pair &RHS) {
    return FirstInfo::isEqual(LHS.first, RHS.first) &&
           SecondInfo::isEqual(LHS.second, RHS.second);
  }
};

} // namespace oxil

#endif // OXIL_SUPPORT_DENSEMAPINFO_H
