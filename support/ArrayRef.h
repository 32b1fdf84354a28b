//===- ArrayRef.h - A non-owning view of an array -----------------*- C++ -*-===//
//
// ArrayRef is a read-only view (pointer and count) of consecutive elements
// owned elsewhere: a SmallVector (SmallVector.h), a std::vector, a C array or
// an initializer list that outlives the call. It is passed by value.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_ARRAYREF_H
#define OXIL_SUPPORT_ARRAYREF_H

#include "support/SmallVector.h"

#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace oxil {

template <typename T> class ArrayRef {
public:
  using value_type = T;
  using iterator = const T *;
  using const_iterator = const T *;
  using size_type = size_t;

  ArrayRef() = default;
  ArrayRef(const T &One) : Data(&One), Length(1) {}
  ArrayRef(const T *Data, size_t Length) : Data(Data), Length(Length) {}
  ArrayRef(const T *Begin, const T *End) : Data(Begin), Length(End - Begin) {}
  template <typename U>
  ArrayRef(const SmallVectorTemplateCommon<T, U> &Vec)
      : Data(Vec.data()), Length(Vec.size()) {}
  template <typename A>
  ArrayRef(const std::vector<T, A> &Vec)
      : Data(Vec.data()), Length(Vec.size()) {}
  template <size_t N>
  constexpr ArrayRef(const T (&Arr)[N]) : Data(Arr), Length(N) {}
  /// The list must outlive the view: use it only for arguments.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winit-list-lifetime"
  ArrayRef(const std::initializer_list<T> &List)
      : Data(List.begin() == List.end() ? nullptr : List.begin()),
        Length(List.size()) {}
#pragma GCC diagnostic pop

  iterator begin() const { return Data; }
  iterator end() const { return Data + Length; }
  const T *data() const { return Data; }
  size_t size() const { return Length; }
  bool empty() const { return Length == 0; }

  const T &operator[](size_t Index) const {
    assert(Index < Length && "index past the end of the view");
    return Data[Index];
  }
  const T &front() const {
    assert(!empty());
    return Data[0];
  }
  const T &back() const {
    assert(!empty());
    return Data[Length - 1];
  }

  /// The N elements from Start.
  ArrayRef<T> slice(size_t Start, size_t N) const {
    assert(Start + N <= size() && "slice past the end of the view");
    return ArrayRef<T>(Data + Start, N);
  }
  ArrayRef<T> drop_front(size_t N = 1) const { return slice(N, size() - N); }
  ArrayRef<T> drop_back(size_t N = 1) const { return slice(0, size() - N); }

  bool equals(ArrayRef<T> Other) const {
    if (Length != Other.Length)
      return false;
    for (size_t I = 0; I != Length; ++I)
      if (!(Data[I] == Other.Data[I]))
        return false;
    return true;
  }

  std::vector<T> vec() const { return std::vector<T>(begin(), end()); }

private:
  const T *Data = nullptr;
  size_t Length = 0;
};

template <typename T> bool operator==(ArrayRef<T> A, ArrayRef<T> B) {
  return A.equals(B);
}
template <typename T> bool operator!=(ArrayRef<T> A, ArrayRef<T> B) {
  return !A.equals(B);
}

template <typename T> ArrayRef<T> makeArrayRef(const T *Data, size_t Length) {
  return ArrayRef<T>(Data, Length);
}

} // namespace oxil

#endif
