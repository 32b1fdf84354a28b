//===- StringMap.h - Hash map keyed by text ---------------------*- C++ -*-===//
//
// A map from texts to values. Each entry is one block holding the key's
// length, the value and the key's bytes with a NUL after them, so a lookup
// by a string view allocates nothing and an entry's key lives as long as
// the entry. StringMapImpl is the untyped core (hashing, probing, growth,
// removal); StringMap creates, destroys and iterates entries. The set form
// is StringSet.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_STRINGMAP_H
#define OXIL_SUPPORT_STRINGMAP_H

#include "support/Allocator.h"
#include "support/StringRef.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

namespace oxil {

template <typename ValueTy> class StringMapConstIterator;
template <typename ValueTy> class StringMapIterator;

/// The part of every entry that does not depend on the value type.
class StringMapEntryBase {
public:
  explicit StringMapEntryBase(size_t KeyLength) : KeyLength(KeyLength) {}

  size_t getKeyLength() const { return KeyLength; }

private:
  size_t KeyLength;
};

/// The untyped core: the bucket array, hashing, probing, growth and
/// removal. Entries are created and destroyed by the typed layer.
class StringMapImpl {
public:
  /// The bucket value of a removed entry: all ones with the low three bits
  /// clear, never the address of an entry.
  static StringMapEntryBase *getTombstoneVal() {
    return reinterpret_cast<StringMapEntryBase *>(~uintptr_t(0) << 3);
  }

  /// The key's hash: hash * 33 + byte for every byte, starting at 0.
  static uint32_t hash(StringRef Key);

  /// The bucket count that holds S entries without growing: the least
  /// power of two above 4 * S / 3 + 1 (0 for no entries).
  static unsigned getMinBucketToReserveForEntries(unsigned S);

  unsigned getNumBuckets() const { return NumBuckets; }
  unsigned getNumItems() const { return NumItems; }
  unsigned getNumTombstones() const { return NumTombstones; }
  bool empty() const { return NumItems == 0; }
  unsigned size() const { return NumItems; }

  /// The full hash stored for bucket I.
  uint32_t getStoredHash(unsigned I) const { return getHashTable()[I]; }

  void swap(StringMapImpl &Other) {
    std::swap(TheTable, Other.TheTable);
    std::swap(NumBuckets, Other.NumBuckets);
    std::swap(NumItems, Other.NumItems);
    std::swap(NumTombstones, Other.NumTombstones);
  }

protected:
  explicit StringMapImpl(unsigned ItemSize) : ItemSize(ItemSize) {}
  StringMapImpl(unsigned InitSize, unsigned ItemSize);
  StringMapImpl(StringMapImpl &&RHS)
      : TheTable(RHS.TheTable), NumBuckets(RHS.NumBuckets),
        NumItems(RHS.NumItems), NumTombstones(RHS.NumTombstones),
        ItemSize(RHS.ItemSize) {
    RHS.TheTable = nullptr;
    RHS.NumBuckets = 0;
    RHS.NumItems = 0;
    RHS.NumTombstones = 0;
  }

  /// Allocates NewNumBuckets buckets (0 means 16) and the end marker.
  void init(unsigned NewNumBuckets);

  /// Called after every insertion into bucket BucketNo: grows or rebuilds
  /// the array when needed and returns the bucket's new index.
  unsigned RehashTable(unsigned BucketNo = 0);

  /// The bucket of Key, or the bucket where it is to be inserted (whose
  /// hash slot is then set). Allocates 16 buckets on first use.
  unsigned LookupBucketFor(StringRef Key);

  /// The bucket of Key, or -1. Never allocates.
  int FindKey(StringRef Key) const;

  /// Puts a tombstone where Entry was; the caller destroys the entry.
  void RemoveKey(StringMapEntryBase *Entry);
  /// Finds Key and removes it like the above; null when absent.
  StringMapEntryBase *RemoveKey(StringRef Key);

  unsigned *getHashTable() const {
    return reinterpret_cast<unsigned *>(TheTable + NumBuckets + 1);
  }

  StringMapEntryBase **TheTable = nullptr;
  unsigned NumBuckets = 0;
  unsigned NumItems = 0;
  unsigned NumTombstones = 0;
  /// Where an entry's key starts: the size of the typed entry.
  unsigned ItemSize;
};

/// The value of a map used as a set: entries keep no value at all.
struct StringMapEmptyValue {};

template <typename ValueTy>
class StringMapEntryStorage : public StringMapEntryBase {
public:
  ValueTy second;

  explicit StringMapEntryStorage(size_t KeyLength)
      : StringMapEntryBase(KeyLength), second() {}
  template <typename... InitTy>
  StringMapEntryStorage(size_t KeyLength, InitTy &&...InitVals)
      : StringMapEntryBase(KeyLength),
        second(std::forward<InitTy>(InitVals)...) {}
  StringMapEntryStorage(StringMapEntryStorage &E) = delete;

  const ValueTy &getValue() const { return second; }
  ValueTy &getValue() { return second; }
  void setValue(const ValueTy &V) { second = V; }
};

template <>
class StringMapEntryStorage<StringMapEmptyValue> : public StringMapEntryBase {
public:
  explicit StringMapEntryStorage(size_t KeyLength,
                                 StringMapEmptyValue = StringMapEmptyValue())
      : StringMapEntryBase(KeyLength) {}
  StringMapEntryStorage(StringMapEntryStorage &E) = delete;

  StringMapEmptyValue getValue() const { return StringMapEmptyValue(); }
};

/// One entry: the key length, the value, then the key's bytes and a NUL.
template <typename ValueTy>
class StringMapEntry final : public StringMapEntryStorage<ValueTy> {
public:
  using StringMapEntryStorage<ValueTy>::StringMapEntryStorage;

  StringRef getKey() const {
    return StringRef(getKeyData(), this->getKeyLength());
  }
  StringRef first() const { return getKey(); }

  /// The key's bytes, followed by one NUL byte.
  const char *getKeyData() const {
    return reinterpret_cast<const char *>(this + 1);
  }

  /// Allocates and constructs an entry for Key from Allocator.
  template <typename AllocatorTy, typename... InitTy>
  static StringMapEntry *create(StringRef Key, AllocatorTy &Allocator,
                                InitTy &&...InitVals) {
    size_t KeyLength = Key.size();
    size_t AllocSize = sizeof(StringMapEntry) + KeyLength + 1;
    void *Mem = Allocator.Allocate(AllocSize, alignof(StringMapEntry));
    auto *NewItem =
        ::new (Mem) StringMapEntry(KeyLength, std::forward<InitTy>(InitVals)...);
    char *Buffer = reinterpret_cast<char *>(NewItem + 1);
    if (KeyLength > 0)
      std::memcpy(Buffer, Key.data(), KeyLength);
    Buffer[KeyLength] = 0;
    return NewItem;
  }

  /// Destroys the value and returns the block to Allocator.
  template <typename AllocatorTy> void Destroy(AllocatorTy &Allocator) {
    size_t AllocSize = sizeof(StringMapEntry) + this->getKeyLength() + 1;
    this->~StringMapEntry();
    Allocator.Deallocate(static_cast<void *>(this), AllocSize,
                         alignof(StringMapEntry));
  }
};

/// A map from texts to ValueTy; entries come from AllocatorTy
/// (MallocAllocator, or a bump allocator that owns them all).
template <typename ValueTy, typename AllocatorTy = MallocAllocator>
class StringMap : public StringMapImpl {
  AllocatorTy Allocator;

public:
  using MapEntryTy = StringMapEntry<ValueTy>;
  using mapped_type = ValueTy;
  using value_type = StringMapEntry<ValueTy>;
  using size_type = size_t;
  using const_iterator = StringMapConstIterator<ValueTy>;
  using iterator = StringMapIterator<ValueTy>;

  StringMap() : StringMapImpl(unsigned(sizeof(MapEntryTy))) {}
  /// Room for InitialSize entries before the first growth.
  explicit StringMap(unsigned InitialSize)
      : StringMapImpl(InitialSize, unsigned(sizeof(MapEntryTy))) {}
  explicit StringMap(AllocatorTy A)
      : StringMapImpl(unsigned(sizeof(MapEntryTy))), Allocator(A) {}
  StringMap(unsigned InitialSize, AllocatorTy A)
      : StringMapImpl(InitialSize, unsigned(sizeof(MapEntryTy))),
        Allocator(A) {}
  StringMap(std::initializer_list<std::pair<StringRef, ValueTy>> List)
      : StringMapImpl(unsigned(List.size()), unsigned(sizeof(MapEntryTy))) {
    for (const auto &P : List)
      insert(P);
  }
  StringMap(StringMap &&RHS)
      : StringMapImpl(std::move(RHS)),
        Allocator(std::forward<AllocatorTy>(RHS.Allocator)) {}

  /// A copy with the same bucket layout: every entry is copied into the
  /// same bucket with the same stored hash, tombstones included.
  StringMap(const StringMap &RHS)
      : StringMapImpl(unsigned(sizeof(MapEntryTy))),
        Allocator(RHS.Allocator) {
    if (RHS.empty())
      return;
    init(RHS.NumBuckets);
    unsigned *HashTable = getHashTable(), *RHSHashTable = RHS.getHashTable();
    NumItems = RHS.NumItems;
    NumTombstones = RHS.NumTombstones;
    for (unsigned I = 0, E = NumBuckets; I != E; ++I) {
      StringMapEntryBase *Bucket = RHS.TheTable[I];
      if (!Bucket || Bucket == getTombstoneVal()) {
        TheTable[I] = Bucket;
        continue;
      }
      TheTable[I] = MapEntryTy::create(
          static_cast<MapEntryTy *>(Bucket)->getKey(), Allocator,
          static_cast<MapEntryTy *>(Bucket)->getValue());
      HashTable[I] = RHSHashTable[I];
    }
  }

  StringMap &operator=(StringMap RHS) {
    StringMapImpl::swap(RHS);
    // A shared arena (a reference) stays where it is: swapping would
    // exchange the arenas themselves.
    if constexpr (!std::is_reference<AllocatorTy>::value)
      std::swap(Allocator, RHS.Allocator);
    return *this;
  }

  ~StringMap() {
    // Entries of a bump allocator go with its slabs; Deallocate is a no-op
    // there, so the walk only runs the value destructors.
    if (!empty()) {
      for (unsigned I = 0, E = NumBuckets; I != E; ++I) {
        StringMapEntryBase *Bucket = TheTable[I];
        if (Bucket && Bucket != getTombstoneVal())
          static_cast<MapEntryTy *>(Bucket)->Destroy(Allocator);
      }
    }
    std::free(TheTable);
  }

  AllocatorTy &getAllocator() { return Allocator; }
  const AllocatorTy &getAllocator() const { return Allocator; }

  iterator begin() { return iterator(TheTable, NumBuckets == 0); }
  iterator end() { return iterator(TheTable + NumBuckets, true); }
  const_iterator begin() const {
    return const_iterator(TheTable, NumBuckets == 0);
  }
  const_iterator end() const {
    return const_iterator(TheTable + NumBuckets, true);
  }

  iterator find(StringRef Key) {
    int Bucket = FindKey(Key);
    if (Bucket == -1)
      return end();
    return iterator(TheTable + Bucket, true);
  }
  const_iterator find(StringRef Key) const {
    int Bucket = FindKey(Key);
    if (Bucket == -1)
      return end();
    return const_iterator(TheTable + Bucket, true);
  }

  /// The value for Key, or a value-initialised one when absent.
  ValueTy lookup(StringRef Key) const {
    const_iterator It = find(Key);
    if (It != end())
      return It->second;
    return ValueTy();
  }

  /// The value for Key, inserting a value-initialised one when absent.
  ValueTy &operator[](StringRef Key) { return try_emplace(Key).first->second; }

  size_type count(StringRef Key) const { return find(Key) == end() ? 0 : 1; }
  bool contains(StringRef Key) const { return find(Key) != end(); }

  /// Inserts an entry made elsewhere; false when the key is present.
  bool insert(MapEntryTy *KeyValue) {
    unsigned BucketNo = LookupBucketFor(KeyValue->getKey());
    StringMapEntryBase *&Bucket = TheTable[BucketNo];
    if (Bucket && Bucket != getTombstoneVal())
      return false;
    if (Bucket == getTombstoneVal())
      --NumTombstones;
    Bucket = KeyValue;
    ++NumItems;
    RehashTable(BucketNo);
    return true;
  }

  /// Inserts KV unless its key is present (the value is then not copied).
  std::pair<iterator, bool> insert(std::pair<StringRef, ValueTy> KV) {
    return try_emplace(KV.first, std::move(KV.second));
  }

  /// Inserts Key with a value made from Args unless Key is present.
  template <typename... ArgsTy>
  std::pair<iterator, bool> try_emplace(StringRef Key, ArgsTy &&...Args) {
    unsigned BucketNo = LookupBucketFor(Key);
    StringMapEntryBase *&Bucket = TheTable[BucketNo];
    if (Bucket && Bucket != getTombstoneVal())
      return std::make_pair(iterator(TheTable + BucketNo, false), false);

    if (Bucket == getTombstoneVal())
      --NumTombstones;
    Bucket = MapEntryTy::create(Key, Allocator, std::forward<ArgsTy>(Args)...);
    ++NumItems;
    assert(NumItems + NumTombstones <= NumBuckets);

    BucketNo = RehashTable(BucketNo);
    return std::make_pair(iterator(TheTable + BucketNo, false), true);
  }

  /// Sets Key's value, inserting it when absent.
  template <typename V>
  std::pair<iterator, bool> insert_or_assign(StringRef Key, V &&Val) {
    auto Ret = try_emplace(Key, std::forward<V>(Val));
    if (!Ret.second)
      Ret.first->second = std::forward<V>(Val);
    return Ret;
  }

  /// Removes every entry; the bucket array is kept.
  void clear() {
    if (empty())
      return;
    for (unsigned I = 0, E = NumBuckets; I != E; ++I) {
      StringMapEntryBase *&Bucket = TheTable[I];
      if (Bucket && Bucket != getTombstoneVal())
        static_cast<MapEntryTy *>(Bucket)->Destroy(Allocator);
      Bucket = nullptr;
    }
    NumItems = 0;
    NumTombstones = 0;
  }

  /// Takes KeyValue out of the map without destroying it.
  void remove(MapEntryTy *KeyValue) { RemoveKey(KeyValue); }

  void erase(iterator I) {
    MapEntryTy &V = *I;
    remove(&V);
    V.Destroy(Allocator);
  }
  bool erase(StringRef Key) {
    iterator I = find(Key);
    if (I == end())
      return false;
    erase(I);
    return true;
  }

  /// Equal when both hold the same keys with equal values.
  bool operator==(const StringMap &RHS) const {
    if (size() != RHS.size())
      return false;
    for (const auto &KeyValue : *this) {
      auto FindInRHS = RHS.find(KeyValue.getKey());
      if (FindInRHS == RHS.end())
        return false;
      if (!(KeyValue.getValue() == FindInRHS->getValue()))
        return false;
    }
    return true;
  }
  bool operator!=(const StringMap &RHS) const { return !(*this == RHS); }
};

/// Walks the buckets, skipping empty and tombstone buckets; the end marker
/// in the last slot stops the walk.
template <typename DerivedTy, typename ValueTy> class StringMapIterBase {
protected:
  StringMapEntryBase **Ptr = nullptr;

public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = ValueTy;
  using difference_type = std::ptrdiff_t;
  using pointer = value_type *;
  using reference = value_type &;

  StringMapIterBase() = default;
  explicit StringMapIterBase(StringMapEntryBase **Bucket,
                             bool NoAdvance = false)
      : Ptr(Bucket) {
    if (!NoAdvance)
      AdvancePastEmptyBuckets();
  }

  DerivedTy &operator=(const DerivedTy &Other) {
    Ptr = Other.Ptr;
    return static_cast<DerivedTy &>(*this);
  }

  friend bool operator==(const DerivedTy &LHS, const DerivedTy &RHS) {
    return LHS.Ptr == RHS.Ptr;
  }
  friend bool operator!=(const DerivedTy &LHS, const DerivedTy &RHS) {
    return LHS.Ptr != RHS.Ptr;
  }

  DerivedTy &operator++() {
    ++Ptr;
    AdvancePastEmptyBuckets();
    return static_cast<DerivedTy &>(*this);
  }
  DerivedTy operator++(int) {
    DerivedTy Tmp(Ptr);
    ++*this;
    return Tmp;
  }

  ValueTy &operator*() const { return *static_cast<ValueTy *>(*Ptr); }
  ValueTy *operator->() const { return static_cast<ValueTy *>(*Ptr); }

private:
  void AdvancePastEmptyBuckets() {
    while (*Ptr == nullptr || *Ptr == StringMapImpl::getTombstoneVal())
      ++Ptr;
  }
};

template <typename ValueTy>
class StringMapConstIterator
    : public StringMapIterBase<StringMapConstIterator<ValueTy>,
                               const StringMapEntry<ValueTy>> {
  using base = StringMapIterBase<StringMapConstIterator<ValueTy>,
                                 const StringMapEntry<ValueTy>>;

public:
  StringMapConstIterator() = default;
  explicit StringMapConstIterator(StringMapEntryBase **Bucket,
                                  bool NoAdvance = false)
      : base(Bucket, NoAdvance) {}
};

template <typename ValueTy>
class StringMapIterator : public StringMapIterBase<StringMapIterator<ValueTy>,
                                                   StringMapEntry<ValueTy>> {
  using base =
      StringMapIterBase<StringMapIterator<ValueTy>, StringMapEntry<ValueTy>>;

public:
  StringMapIterator() = default;
  explicit StringMapIterator(StringMapEntryBase **Bucket,
                             bool NoAdvance = false)
      : base(Bucket, NoAdvance) {}

  operator StringMapConstIterator<ValueTy>() const {
    return StringMapConstIterator<ValueTy>(this->Ptr, true);
  }
};

} // namespace oxil

#endif // OXIL_SUPPORT_STRINGMAP_H
