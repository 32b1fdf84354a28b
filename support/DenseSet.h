//===- DenseSet.h - Open-addressing hash sets -------------------*- C++ -*-===//
//
// Sets over the open-addressing maps of DenseMap.h: the value type is the
// empty marker DenseSetEmpty and each bucket holds the key alone. DenseSet
// keeps its buckets on the heap, SmallDenseSet its first N in the object.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_DENSESET_H
#define OXIL_SUPPORT_DENSESET_H

#include "support/DenseMap.h"
#include "support/DenseMapInfo.h"

#include <initializer_list>
#include <iterator>
#include <utility>

namespace oxil {

namespace densemap_detail {

/// The set interface over a map type MapTy whose buckets are DenseSetPair.
template <typename ValueT, typename MapTy, typename ValueInfoT>
class DenseSetImpl {
  using BucketT = DenseSetPair<ValueT>;
  // Relies on DenseSetEmpty taking no room in the bucket. If a bucket type starts to store
  // something beside the key, the build stops here rather than the set silently growing.
  static_assert(sizeof(BucketT) == sizeof(ValueT),
                "a set bucket holds the key alone");

  MapTy TheMap;

public:
  using key_type = ValueT;
  using value_type = ValueT;
  using size_type = unsigned;

  // Explicit, so a plain integer does not turn into a set by accident; the argument is a
  // reservation passed to the map, not a first element.
  explicit DenseSetImpl(unsigned InitialReserve = 0) : TheMap(InitialReserve) {}
  // TheMap starts default-constructed and the elements go in one by one, so repeats collapse: {3,
  // 3, 5} gives a set of size 2.
  DenseSetImpl(std::initializer_list<ValueT> Elems) {
    insert(Elems.begin(), Elems.end());
  }
  template <typename InputIt> DenseSetImpl(const InputIt &I, const InputIt &E) {
    insert(I, E);
  }

  bool empty() const { return TheMap.empty(); }
  size_type size() const { return TheMap.size(); }
  void clear() { TheMap.clear(); }
  void reserve(size_t Size) { TheMap.reserve(unsigned(Size)); }
  unsigned getNumBuckets() const { return TheMap.getNumBuckets(); }
  void swap(DenseSetImpl &RHS) { TheMap.swap(RHS.TheMap); }

  size_type count(const ValueT &V) const { return TheMap.count(V); }
  bool contains(const ValueT &V) const { return TheMap.count(V) == 1; }
  bool erase(const ValueT &V) { return TheMap.erase(V); }

  class Iterator {
    typename MapTy::iterator I;
    friend class DenseSetImpl;

  public:
    using difference_type = std::ptrdiff_t;
    using value_type = ValueT;
    using pointer = value_type *;
    using reference = value_type &;
    using iterator_category = std::forward_iterator_tag;

    Iterator() = default;
    // Deliberately not explicit: insert returns the map's pair of iterator and bool directly, and
    // that pair converts to std::pair<iterator, bool> only through this implicit constructor.
    Iterator(const typename MapTy::iterator &I) : I(I) {}

    // The reference is to the key stored in the bucket. A caller must not change it in a way that
    // alters its hash or equality, because the key would then sit in a bucket where lookups do not
    // expect it.
    ValueT &operator*() { return I->getFirst(); }
    const ValueT &operator*() const { return I->getFirst(); }
    ValueT *operator->() { return &I->getFirst(); }
    const ValueT *operator->() const { return &I->getFirst(); }

    Iterator &operator++() {
      ++I;
      return *this;
    }
    Iterator operator++(int) {
      Iterator T = *this;
      ++I;
      return T;
    }
    friend bool operator==(const Iterator &X, const Iterator &Y) {
      return X.I == Y.I;
    }
    friend bool operator!=(const Iterator &X, const Iterator &Y) {
      return X.I != Y.I;
    }
  };

  // The read-only counterpart of Iterator, wrapping the map's const_iterator; it yields const
  // references, so keys cannot be altered through it.
  class ConstIterator {
    typename MapTy::const_iterator I;
    friend class DenseSetImpl;

  public:
    using difference_type = std::ptrdiff_t;
    using value_type = ValueT;
    using pointer = const value_type *;
    using reference = const value_type &;
    using iterator_category = std::forward_iterator_tag;

    ConstIterator() = default;
    // Conversion goes one way, from mutable to const; Iterator has no constructor taking a
    // ConstIterator.
    ConstIterator(const Iterator &B) : I(B.I) {}
    ConstIterator(const typename MapTy::const_iterator &I) : I(I) {}

    const ValueT &operator*() const { return I->getFirst(); }
    const ValueT *operator->() const { return &I->getFirst(); }

    ConstIterator &operator++() {
      ++I;
      return *this;
    }
    ConstIterator operator++(int) {
      ConstIterator T = *this;
      ++I;
      return T;
    }
    friend bool operator==(const ConstIterator &X, const ConstIterator &Y) {
      return X.I == Y.I;
    }
    friend bool operator!=(const ConstIterator &X, const ConstIterator &Y) {
      return X.I != Y.I;
    }
  };

  using iterator = Iterator;
  using const_iterator = ConstIterator;

  iterator begin() { return Iterator(TheMap.begin()); }
  iterator end() { return Iterator(TheMap.end()); }
  const_iterator begin() const { return ConstIterator(TheMap.begin()); }
  const_iterator end() const { return ConstIterator(TheMap.end()); }

  iterator find(const ValueT &V) { return Iterator(TheMap.find(V)); }
  const_iterator find(const ValueT &V) const {
    return ConstIterator(TheMap.find(V));
  }

  void erase(Iterator I) { return TheMap.erase(I.I); }

  /// Inserts V; returns an iterator at it and whether it was added.
  std::pair<iterator, bool> insert(const ValueT &V) {
    // Only the key is passed, leaving the empty marker to be default-made. For a value already
    // present the bool is false and the iterator points at the existing element.
    return TheMap.try_emplace(V);
  }
  std::pair<iterator, bool> insert(ValueT &&V) {
    return TheMap.try_emplace(std::move(V));
  }
  template <typename InputIt> void insert(InputIt I, InputIt E) {
    for (; I != E; ++I)
      insert(*I);
  }
  void insert(std::initializer_list<ValueT> Elems) {
    insert(Elems.begin(), Elems.end());
  }

  /// Equal when both hold the same values, in any bucket order.
  friend bool operator==(const DenseSetImpl &LHS, const DenseSetImpl &RHS) {
    // Neither side holds duplicates, so equal sizes plus RHS being contained in LHS prove
    // equality. Without this test {1, 2, 3} would equal {1, 2}; with it, {1, 2} against {2, 3}
    // goes on to the loop and fails at 3.
    if (LHS.size() != RHS.size())
      return false;
    for (const ValueT &E : RHS)
      if (!LHS.count(E))
        return false;
    return true;
  }
  friend bool operator!=(const DenseSetImpl &LHS, const DenseSetImpl &RHS) {
    return !(LHS == RHS);
  }
};

} // namespace densemap_detail

// Adds nothing but the choice of DenseMap as storage and the inherited constructors; behaviour
// belongs in DenseSetImpl, where SmallDenseSet shares it.
template <typename ValueT, typename ValueInfoT = DenseMapInfo<ValueT>>
class DenseSet
    : public densemap_detail::DenseSetImpl<
          ValueT,
          DenseMap<ValueT, DenseSetEmpty, ValueInfoT,
                   densemap_detail::DenseSetPair<ValueT>>,
          ValueInfoT> {
  using BaseT = densemap_detail::DenseSetImpl<
      ValueT,
      DenseMap<ValueT, DenseSetEmpty, ValueInfoT,
               densemap_detail::DenseSetPair<ValueT>>,
      ValueInfoT>;

public:
  using BaseT::BaseT;
};

// InlineBuckets is part of the type, so sets with different counts are unrelated classes and a
// function taking one does not accept the other. A larger count also makes the object itself
// larger.
template <typename ValueT, unsigned InlineBuckets = 4,
          typename ValueInfoT = DenseMapInfo<ValueT>>
class SmallDenseSet
    : public densemap_detail::DenseSetImpl<
          ValueT,
          SmallDenseMap<ValueT, DenseSetEmpty, InlineBuckets, ValueInfoT,
                        densemap_detail::DenseSetPair<ValueT>>,
          ValueInfoT> {
  using BaseT = densemap_detail::DenseSetImpl<
      ValueT,
      SmallDenseMap<ValueT, DenseSetEmpty, InlineBuckets, ValueInfoT,
                    densemap_detail::DenseSetPair<ValueT>>,
      ValueInfoT>;

public:
  using BaseT::BaseT;
};

} // namespace oxil

#endif // OXIL_SUPPORT_DENSESET_H
