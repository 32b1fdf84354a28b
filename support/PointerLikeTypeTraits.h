//===- PointerLikeTypeTraits.h - Pointer-sized value traits -----*- C++ -*-===//
//
// How a pointer-like value (a pointer, or a small handle such as a source
// location) is turned into an untyped pointer and back, and how many of its
// low bits are always zero. Pointer sets (SmallPtrSet.h) store values through
// these traits; the open-addressing maps (DenseMapInfo.h) derive their
// reserved pointer keys from the free low bits.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_POINTERLIKETYPETRAITS_H
#define OXIL_SUPPORT_POINTERLIKETYPETRAITS_H

#include <cstdint>

namespace oxil {

namespace detail {
constexpr int log2OfPowerOf2(uint64_t V) {
  int N = 0;
  while (V > 1) {
    V >>= 1;
    ++N;
  }
  return N;
}
} // namespace detail

/// Specialised for every pointer-like type; the primary template is left
/// undefined so that a missing specialisation is a compile error.
template <typename T> struct PointerLikeTypeTraits;

template <typename T> struct PointerLikeTypeTraits<T *> {
  static void *getAsVoidPointer(T *P) { return P; }
  static T *getFromVoidPointer(void *P) { return static_cast<T *>(P); }
  /// The low bits that the target's alignment keeps zero (3 for a record
  /// aligned to 8 bytes). A type may specialise this to promise fewer.
  static constexpr int NumLowBitsAvailable =
      detail::log2OfPowerOf2(alignof(T));
};

/// Untyped pointers are taken to address at least 4-byte aligned memory.
template <> struct PointerLikeTypeTraits<void *> {
  static void *getAsVoidPointer(void *P) { return P; }
  static void *getFromVoidPointer(void *P) { return P; }
  static constexpr int NumLowBitsAvailable = 2;
};

template <typename T> struct PointerLikeTypeTraits<const T *> {
  using NonConst = PointerLikeTypeTraits<T *>;
  static const void *getAsVoidPointer(const T *P) {
    return NonConst::getAsVoidPointer(const_cast<T *>(P));
  }
  static const T *getFromVoidPointer(const void *P) {
    return NonConst::getFromVoidPointer(const_cast<void *>(P));
  }
  static constexpr int NumLowBitsAvailable = NonConst::NumLowBitsAvailable;
};

/// A const-qualified value behaves as the value itself.
template <typename T> struct PointerLikeTypeTraits<const T> {
  using NonConst = PointerLikeTypeTraits<T>;
  static const void *getAsVoidPointer(const T P) {
    return NonConst::getAsVoidPointer(P);
  }
  static const T getFromVoidPointer(const void *P) {
    return NonConst::getFromVoidPointer(const_cast<void *>(P));
  }
  static constexpr int NumLowBitsAvailable = NonConst::NumLowBitsAvailable;
};

template <> struct PointerLikeTypeTraits<uintptr_t> {
  static void *getAsVoidPointer(uintptr_t P) {
    return reinterpret_cast<void *>(P);
  }
  static uintptr_t getFromVoidPointer(void *P) {
    return reinterpret_cast<uintptr_t>(P);
  }
  static constexpr int NumLowBitsAvailable = 0;
};

} // namespace oxil

#endif // OXIL_SUPPORT_POINTERLIKETYPETRAITS_H
