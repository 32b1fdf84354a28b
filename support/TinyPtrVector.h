//===- TinyPtrVector.h - Pointer vector without allocation for one *- C++ -*-===//
//
// A vector of pointers that needs no allocation while it holds zero or one
// element: one PointerUnion (PointerUnion.h) of the element itself (tag
// clear) or a heap small vector of elements with 4 inline slots (tag set).
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_TINYPTRVECTOR_H
#define OXIL_SUPPORT_TINYPTRVECTOR_H

#include "support/PointerUnion.h"
#include "support/SmallVector.h"

#include <cassert>
#include <cstddef>
#include <utility>

namespace oxil {

template <typename EltTy> class TinyPtrVector {
public:
  using VecTy = SmallVector<EltTy, 4>;
  using value_type = typename VecTy::value_type;
  using iterator = EltTy *;
  using const_iterator = const EltTy *;
  using PtrUnion = PointerUnion<EltTy, VecTy *>;

  TinyPtrVector() = default;
  /// One element, held without allocation.
  explicit TinyPtrVector(EltTy Elt) : Val(Elt) {}
  TinyPtrVector(const TinyPtrVector &RHS) : Val(RHS.Val) {
    if (VecTy *V = Val.template dyn_cast<VecTy *>())
      Val = new VecTy(*V);
  }
  TinyPtrVector(TinyPtrVector &&RHS) : Val(RHS.Val) { RHS.Val = nullptr; }
  ~TinyPtrVector() {
    if (VecTy *V = Val.template dyn_cast<VecTy *>())
      delete V;
  }

  TinyPtrVector &operator=(const TinyPtrVector &RHS) {
    if (this != &RHS) {
      TinyPtrVector Copy(RHS);
      swap(Copy);
    }
    return *this;
  }
  TinyPtrVector &operator=(TinyPtrVector &&RHS) {
    if (this != &RHS) {
      TinyPtrVector Taken(std::move(RHS));
      swap(Taken);
    }
    return *this;
  }
  void swap(TinyPtrVector &RHS) { std::swap(Val, RHS.Val); }

  bool empty() const {
    if (Val.isNull())
      return true;
    if (VecTy *Vec = Val.template dyn_cast<VecTy *>())
      return Vec->empty();
    return false;
  }
  unsigned size() const {
    if (empty())
      return 0;
    if (Val.template is<EltTy>())
      return 1;
    return unsigned(Val.template get<VecTy *>()->size());
  }

  /// The elements as an array: (null, 0) when empty, the union word itself
  /// for one element, the vector's buffer otherwise.
  const EltTy *data() const {
    if (Val.template is<EltTy>())
      return Val.isNull() ? nullptr : Val.getAddrOfPtr1();
    return Val.template get<VecTy *>()->data();
  }

  iterator begin() {
    if (Val.template is<EltTy>())
      return const_cast<EltTy *>(Val.getAddrOfPtr1());
    return Val.template get<VecTy *>()->begin();
  }
  iterator end() {
    if (Val.template is<EltTy>())
      return begin() + (Val.isNull() ? 0 : 1);
    return Val.template get<VecTy *>()->end();
  }
  const_iterator begin() const {
    return const_cast<TinyPtrVector *>(this)->begin();
  }
  const_iterator end() const { return const_cast<TinyPtrVector *>(this)->end(); }

  EltTy operator[](unsigned I) const {
    assert(I < size() && "index out of range");
    return begin()[I];
  }
  EltTy front() const {
    assert(!empty() && "vector empty");
    return *begin();
  }
  EltTy back() const {
    assert(!empty() && "vector empty");
    return end()[-1];
  }

  /// Appends NewVal (never null). The second element moves both into a
  /// heap vector.
  void push_back(EltTy NewVal) {
    assert(NewVal && "a tiny vector cannot hold null");
    if (Val.isNull() && Val.template is<EltTy>()) {
      Val = NewVal;
      return;
    }
    if (EltTy V = Val.template dyn_cast<EltTy>()) {
      VecTy *Vec = new VecTy();
      Vec->push_back(V);
      Vec->push_back(NewVal);
      Val = Vec;
      return;
    }
    Val.template get<VecTy *>()->push_back(NewVal);
  }

  void pop_back() {
    if (Val.template is<EltTy>())
      Val = EltTy();
    else
      Val.template get<VecTy *>()->pop_back();
  }

  /// Empties the vector; a heap vector is kept for reuse.
  void clear() {
    if (Val.template is<EltTy>())
      Val = EltTy();
    else
      Val.template get<VecTy *>()->clear();
  }

  iterator erase(iterator I) {
    assert(I >= begin() && I < end() && "erasing outside the vector");
    if (Val.template is<EltTy>()) {
      if (I == begin())
        Val = EltTy();
      return end();
    }
    return Val.template get<VecTy *>()->erase(I);
  }

  /// True while a heap vector is held (for tests).
  bool holdsVector() const { return Val.template is<VecTy *>(); }

private:
  PtrUnion Val;
};

} // namespace oxil

#endif // OXIL_SUPPORT_TINYPTRVECTOR_H
