//===- PointerUnion.h - One of two pointer types in a word ------*- C++ -*-===//
//
// A pointer to one of two types whose targets are aligned to at least eight
// bytes, held in one word with a type tag in bit 2. PointerIntPair.h packs
// a small integer into a pointer's low bits instead; TinyPtrVector.h builds
// on this union.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_POINTERUNION_H
#define OXIL_SUPPORT_POINTERUNION_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace oxil {

template <typename PT1, typename PT2> class PointerUnion {
  static_assert(std::is_pointer<PT1>::value && std::is_pointer<PT2>::value,
                "a pointer union holds pointers");
  static_assert(!std::is_same<PT1, PT2>::value,
                "the two members of a pointer union must differ");

  static constexpr uintptr_t TagBit = 4;
  static constexpr uintptr_t LowBits = 7;

public:
  PointerUnion() = default;
  PointerUnion(std::nullptr_t) {}
  PointerUnion(PT1 P) : Word(encode(P, false)) {}
  PointerUnion(PT2 P) : Word(encode(P, true)) {}

  /// True when the pointer part is null, whatever the tag says.
  bool isNull() const { return Word < 8; }
  explicit operator bool() const { return !isNull(); }

  /// True when the union holds a T (the tag alone decides, so a null of
  /// the second type still counts as the second type).
  template <typename T> bool is() const {
    static_assert(std::is_same<T, PT1>::value || std::is_same<T, PT2>::value,
                  "not a member of this union");
    return ((Word & TagBit) != 0) == std::is_same<T, PT2>::value;
  }

  /// The pointer as a T; the union must hold a T.
  template <typename T> T get() const {
    assert(is<T>() && "wrong type for this pointer union");
    return reinterpret_cast<T>(Word & ~LowBits);
  }

  /// The pointer when the union holds a T, else null.
  template <typename T> T dyn_cast() const {
    if (is<T>())
      return get<T>();
    return T();
  }

  /// The address of the pointer part, viewed as the first type: lets a
  /// single element be seen as an array of one.
  PT1 const *getAddrOfPtr1() const {
    assert(is<PT1>() && "the union does not hold its first type");
    return reinterpret_cast<PT1 const *>(&Word);
  }

  void *getOpaqueValue() const { return reinterpret_cast<void *>(Word); }
  static PointerUnion getFromOpaqueValue(void *V) {
    PointerUnion U;
    U.Word = reinterpret_cast<uintptr_t>(V);
    return U;
  }

  PointerUnion &operator=(std::nullptr_t) {
    Word = 0;
    return *this;
  }
  PointerUnion &operator=(PT1 P) {
    Word = encode(P, false);
    return *this;
  }
  PointerUnion &operator=(PT2 P) {
    Word = encode(P, true);
    return *this;
  }

  friend bool operator==(PointerUnion L, PointerUnion R) {
    return L.Word == R.Word;
  }
  friend bool operator!=(PointerUnion L, PointerUnion R) {
    return L.Word != R.Word;
  }
  friend bool operator<(PointerUnion L, PointerUnion R) {
    return L.Word < R.Word;
  }

private:
  template <typename P> static uintptr_t encode(P Ptr, bool Second) {
    uintptr_t V = reinterpret_cast<uintptr_t>(Ptr);
    assert((V & LowBits) == 0 && "pointer is not aligned to 8 bytes");
    return V | (Second ? TagBit : 0);
  }

  uintptr_t Word = 0;
};

} // namespace oxil

#endif // OXIL_SUPPORT_POINTERUNION_H
