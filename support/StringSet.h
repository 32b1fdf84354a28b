//===- StringSet.h - Set of texts -------------------------------*- C++ -*-===//
//
// A set of texts: a StringMap (StringMap.h) whose entries hold no value, so
// each entry is the key's length, its bytes and a NUL. Iteration follows
// the map's bucket order.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_STRINGSET_H
#define OXIL_SUPPORT_STRINGSET_H

#include "support/StringMap.h"

#include <initializer_list>
#include <utility>

namespace oxil {

template <class AllocatorTy = MallocAllocator>
class StringSet : public StringMap<StringMapEmptyValue, AllocatorTy> {
  using Base = StringMap<StringMapEmptyValue, AllocatorTy>;

public:
  StringSet() = default;
  /// Inserts each text in list order; duplicates are ignored.
  StringSet(std::initializer_list<StringRef> Initializer) {
    for (StringRef Str : Initializer)
      insert(Str);
  }

  /// Inserts Key; returns an iterator at it and whether it was added.
  std::pair<typename Base::iterator, bool> insert(StringRef Key) {
    return Base::try_emplace(Key);
  }
  template <typename InputIt> void insert(InputIt Begin, InputIt End) {
    for (; Begin != End; ++Begin)
      insert(*Begin);
  }

  bool contains(StringRef Key) const { return Base::FindKey(Key) != -1; }
};

} // namespace oxil

#endif // OXIL_SUPPORT_STRINGSET_H
