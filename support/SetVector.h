//===- SetVector.h - A set that keeps insertion order ------------*- C++ -*-===//
//
// A vector of unique elements: insertion order for iteration, a hash set
// for membership. The small form keeps its first elements inline.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_SETVECTOR_H
#define OXIL_SUPPORT_SETVECTOR_H

#include "support/DenseSet.h"
#include "support/SmallVector.h"

#include <cstddef>

namespace oxil {

template <typename T, unsigned N> class SmallSetVector {
public:
  using iterator = typename SmallVector<T, N>::const_iterator;

  /// Appends X unless it is there already; true when it was appended.
  bool insert(const T &X) {
    if (!Set.insert(X).second)
      return false;
    Vector.push_back(X);
    return true;
  }
  bool count(const T &X) const { return Set.count(X) != 0; }
  bool contains(const T &X) const { return count(X); }
  size_t size() const { return Vector.size(); }
  bool empty() const { return Vector.empty(); }
  iterator begin() const { return Vector.begin(); }
  iterator end() const { return Vector.end(); }
  const T &operator[](size_t I) const { return Vector[I]; }
  const T &front() const { return Vector.front(); }
  const T &back() const { return Vector.back(); }
  void clear() {
    Vector.clear();
    Set.clear();
  }

private:
  SmallVector<T, N> Vector;
  SmallDenseSet<T, N> Set;
};

} // namespace oxil

#endif
