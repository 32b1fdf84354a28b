//===- SmallPtrSet.h - Set of pointers, inline while small ------*- C++ -*-===//
//
// A set of pointer-sized values. Up to N values sit unsorted in an inline
// array and are found by a linear scan; beyond that the set becomes an
// open-addressing table on the heap with reserved empty and tombstone slot
// values. SmallPtrSetImplBase holds the untyped logic, SmallPtrSetImpl the
// typed interface, SmallPtrSet the inline array. Values go through
// PointerLikeTypeTraits.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_SMALLPTRSET_H
#define OXIL_SUPPORT_SMALLPTRSET_H

#include "support/PointerLikeTypeTraits.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace oxil {

/// The size-independent core: works on untyped slots.
class SmallPtrSetImplBase {
  friend class SmallPtrSetIteratorImpl;

public:
  using size_type = unsigned;

  SmallPtrSetImplBase &operator=(const SmallPtrSetImplBase &) = delete;

  /// The slot value of a never-used slot (all ones).
  static const void *getEmptyMarker() {
    return reinterpret_cast<const void *>(~uintptr_t(0));
  }
  /// The slot value of a slot whose value was erased.
  static const void *getTombstoneMarker() {
    return reinterpret_cast<const void *>(~uintptr_t(1));
  }

  bool empty() const { return size() == 0; }
  size_type size() const { return NumNonEmpty - NumTombstones; }

  /// True while the values sit in the inline array.
  bool isSmall() const { return CurArray == SmallArray; }
  /// N when small, the table size when large (for tests and statistics).
  unsigned getArraySize() const { return CurArraySize; }
  unsigned getNumTombstones() const { return NumTombstones; }

  /// Removes every value; a large, mostly empty table is shrunk.
  void clear();

protected:
  SmallPtrSetImplBase(const void **SmallStorage, unsigned SmallSize)
      : SmallArray(SmallStorage), CurArray(SmallStorage),
        CurArraySize(SmallSize), NumNonEmpty(0), NumTombstones(0) {
    assert(SmallSize > 0 && "a pointer set needs inline room");
  }
  SmallPtrSetImplBase(const void **SmallStorage,
                      const SmallPtrSetImplBase &That);
  SmallPtrSetImplBase(const void **SmallStorage, unsigned SmallSize,
                      SmallPtrSetImplBase &&That);
  ~SmallPtrSetImplBase();

  /// One past the last slot to walk: the used prefix when small, the
  /// whole table when large.
  const void **EndPointer() const {
    return isSmall() ? CurArray + NumNonEmpty : CurArray + CurArraySize;
  }

  /// Inserts Ptr; returns its slot and whether it was added.
  std::pair<const void *const *, bool> insert_imp(const void *Ptr);
  /// Turns Ptr's slot into a tombstone; returns whether Ptr was present.
  bool erase_imp(const void *Ptr);
  /// Ptr's slot, or EndPointer() when absent.
  const void *const *find_imp(const void *Ptr) const;

  /// Makes this set a copy of RHS (same inline size).
  void CopyFrom(const SmallPtrSetImplBase &RHS);
  /// Takes RHS's contents, leaving RHS small and empty.
  void MoveFrom(unsigned SmallSize, SmallPtrSetImplBase &&RHS);
  void swap(SmallPtrSetImplBase &RHS);

private:
  std::pair<const void *const *, bool> insert_imp_big(const void *Ptr);
  /// Large mode: Ptr's slot, or the slot an insertion of Ptr should use.
  const void *const *FindBucketFor(const void *Ptr) const;
  void shrink_and_clear();
  /// Rehashes every live value into a new table of NewSize slots.
  void Grow(unsigned NewSize);
  void CopyHelper(const SmallPtrSetImplBase &RHS);
  void MoveHelper(unsigned SmallSize, SmallPtrSetImplBase &&RHS);

protected:
  /// The inline array of the derived set.
  const void **SmallArray;
  /// The inline array in small mode, a heap array in large mode.
  const void **CurArray;
  /// N in small mode, a power of two in large mode.
  unsigned CurArraySize;
  /// Live values plus tombstones; the used prefix length in small mode.
  unsigned NumNonEmpty;
  unsigned NumTombstones;
};

/// Walks the slots, skipping empty and tombstone slots.
class SmallPtrSetIteratorImpl {
protected:
  const void *const *Bucket;
  const void *const *End;

public:
  SmallPtrSetIteratorImpl(const void *const *BP, const void *const *E)
      : Bucket(BP), End(E) {
    AdvanceIfNotValid();
  }

  bool operator==(const SmallPtrSetIteratorImpl &RHS) const {
    return Bucket == RHS.Bucket;
  }
  bool operator!=(const SmallPtrSetIteratorImpl &RHS) const {
    return Bucket != RHS.Bucket;
  }

protected:
  void AdvanceIfNotValid() {
    while (Bucket != End &&
           (*Bucket == SmallPtrSetImplBase::getEmptyMarker() ||
            *Bucket == SmallPtrSetImplBase::getTombstoneMarker()))
      ++Bucket;
  }
};

template <typename PtrTy>
class SmallPtrSetIterator : public SmallPtrSetIteratorImpl {
  using PtrTraits = PointerLikeTypeTraits<PtrTy>;

public:
  using value_type = PtrTy;
  using reference = PtrTy;
  using pointer = PtrTy;
  using difference_type = std::ptrdiff_t;
  using iterator_category = std::forward_iterator_tag;

  SmallPtrSetIterator(const void *const *BP, const void *const *E)
      : SmallPtrSetIteratorImpl(BP, E) {}

  PtrTy operator*() const {
    return PtrTraits::getFromVoidPointer(const_cast<void *>(*Bucket));
  }
  SmallPtrSetIterator &operator++() {
    ++Bucket;
    AdvanceIfNotValid();
    return *this;
  }
  SmallPtrSetIterator operator++(int) {
    SmallPtrSetIterator Tmp = *this;
    ++*this;
    return Tmp;
  }
};

/// The typed interface, independent of the inline size.
template <typename PtrType>
class SmallPtrSetImpl : public SmallPtrSetImplBase {
  using ConstPtrType = typename std::add_const<PtrType>::type;
  using PtrTraits = PointerLikeTypeTraits<PtrType>;
  using ConstPtrTraits = PointerLikeTypeTraits<ConstPtrType>;

protected:
  using SmallPtrSetImplBase::SmallPtrSetImplBase;

public:
  using iterator = SmallPtrSetIterator<PtrType>;
  using const_iterator = SmallPtrSetIterator<PtrType>;
  using key_type = ConstPtrType;
  using value_type = PtrType;

  SmallPtrSetImpl(const SmallPtrSetImpl &) = delete;

  /// Inserts Ptr; returns an iterator at it and whether it was added.
  std::pair<iterator, bool> insert(PtrType Ptr) {
    auto P = insert_imp(PtrTraits::getAsVoidPointer(Ptr));
    return std::make_pair(makeIterator(P.first), P.second);
  }
  template <typename IterT> void insert(IterT I, IterT E) {
    for (; I != E; ++I)
      insert(*I);
  }
  void insert(std::initializer_list<PtrType> IL) {
    insert(IL.begin(), IL.end());
  }

  /// Removes Ptr; returns whether it was present.
  bool erase(PtrType Ptr) {
    return erase_imp(PtrTraits::getAsVoidPointer(Ptr));
  }

  size_type count(ConstPtrType Ptr) const {
    return find_imp(ConstPtrTraits::getAsVoidPointer(Ptr)) != EndPointer();
  }
  bool contains(ConstPtrType Ptr) const { return count(Ptr) != 0; }
  iterator find(ConstPtrType Ptr) const {
    return makeIterator(find_imp(ConstPtrTraits::getAsVoidPointer(Ptr)));
  }

  iterator begin() const { return makeIterator(CurArray); }
  iterator end() const { return makeIterator(EndPointer()); }

private:
  iterator makeIterator(const void *const *P) const {
    return iterator(P, EndPointer());
  }
};

/// A pointer set with SmallSize inline slots.
template <class PtrType, unsigned SmallSize>
class SmallPtrSet : public SmallPtrSetImpl<PtrType> {
  static_assert(SmallSize > 0, "a pointer set needs inline room");
  using BaseT = SmallPtrSetImpl<PtrType>;

public:
  SmallPtrSet() : BaseT(SmallStorage, SmallSize) {}
  SmallPtrSet(const SmallPtrSet &That) : BaseT(SmallStorage, That) {}
  SmallPtrSet(SmallPtrSet &&That)
      : BaseT(SmallStorage, SmallSize, std::move(That)) {}
  template <typename It>
  SmallPtrSet(It I, It E) : BaseT(SmallStorage, SmallSize) {
    this->insert(I, E);
  }
  SmallPtrSet(std::initializer_list<PtrType> IL)
      : BaseT(SmallStorage, SmallSize) {
    this->insert(IL.begin(), IL.end());
  }

  SmallPtrSet &operator=(const SmallPtrSet &RHS) {
    if (&RHS != this)
      this->CopyFrom(RHS);
    return *this;
  }
  SmallPtrSet &operator=(SmallPtrSet &&RHS) {
    if (&RHS != this)
      this->MoveFrom(SmallSize, std::move(RHS));
    return *this;
  }

  void swap(SmallPtrSet &RHS) { SmallPtrSetImplBase::swap(RHS); }

private:
  const void *SmallStorage[SmallSize];
};

} // namespace oxil

#endif // OXIL_SUPPORT_SMALLPTRSET_H
