//===- DenseMap.h - Open-addressing hash maps -------------------*- C++ -*-===//
//
// Hash maps for small keys (pointers, integers, file ids): keys and values
// live inline in one power-of-two array of buckets, probed with triangular
// steps, and two reserved key values (DenseMapInfo.h) mark empty and erased
// buckets. DenseMap keeps its buckets on the heap; SmallDenseMap keeps its
// first N inside the object. Sets over these maps are in DenseSet.h, the
// insertion-ordered map in MapVector.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_DENSEMAP_H
#define OXIL_SUPPORT_DENSEMAP_H

#include "support/DenseMapInfo.h"
#include "support/MathExtras.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

namespace oxil {

/// The value type of a map that is used as a set.
struct DenseSetEmpty {};

namespace densemap_detail {
/// A map's bucket: the key, then the value.
template <typename KeyT, typename ValueT>
struct DenseMapPair : public std::pair<KeyT, ValueT> {
  using std::pair<KeyT, ValueT>::pair;

  KeyT &getFirst() { return std::pair<KeyT, ValueT>::first; }
  const KeyT &getFirst() const { return std::pair<KeyT, ValueT>::first; }
  ValueT &getSecond() { return std::pair<KeyT, ValueT>::second; }
  const ValueT &getSecond() const { return std::pair<KeyT, ValueT>::second; }
};

/// A set's bucket: the key alone.
template <typename KeyT> class DenseSetPair {
  KeyT Key;

public:
  KeyT &getFirst() { return Key; }
  const KeyT &getFirst() const { return Key; }
};

template <typename BucketT> struct IsSetBucket : std::false_type {};
template <typename KeyT>
struct IsSetBucket<DenseSetPair<KeyT>> : std::true_type {};
} // namespace densemap_detail

template <typename KeyT, typename ValueT, typename KeyInfoT, typename BucketT,
          bool IsConst = false>
class DenseMapIterator;

/// The probing, insertion and iteration shared by DenseMap and
/// SmallDenseMap; DerivedT supplies the storage and growth.
template <typename DerivedT, typename KeyT, typename ValueT, typename KeyInfoT,
          typename BucketT>
class DenseMapBase {
  template <typename T>
  using const_arg_type_t =
      std::conditional_t<std::is_trivially_copyable<T>::value &&
                             sizeof(T) <= 2 * sizeof(void *),
                         const T, const T &>;
  static constexpr bool IsSet = densemap_detail::IsSetBucket<BucketT>::value;

public:
  using size_type = unsigned;
  using key_type = KeyT;
  using mapped_type = ValueT;
  using value_type = BucketT;

  using iterator = DenseMapIterator<KeyT, ValueT, KeyInfoT, BucketT>;
  using const_iterator =
      DenseMapIterator<KeyT, ValueT, KeyInfoT, BucketT, true>;

  iterator begin() {
    if (empty())
      return end();
    return makeIterator(getBuckets(), getBucketsEnd());
  }
  iterator end() { return makeIterator(getBucketsEnd(), getBucketsEnd()); }
  const_iterator begin() const {
    if (empty())
      return end();
    return makeConstIterator(getBuckets(), getBucketsEnd());
  }
  const_iterator end() const {
    return makeConstIterator(getBucketsEnd(), getBucketsEnd());
  }

  bool empty() const { return getNumEntries() == 0; }
  unsigned size() const { return getNumEntries(); }

  /// Makes room for NumEntries entries without growing on the way there.
  void reserve(size_type NumEntries) {
    auto NumBuckets = getMinBucketToReserveForEntries(NumEntries);
    if (NumBuckets > getNumBuckets())
      grow(NumBuckets);
  }

  /// Destroys every entry. A large table that is mostly empty is shrunk
  /// (every later walk would visit all its buckets); otherwise the buckets
  /// stay allocated.
  void clear() {
    if (getNumEntries() == 0 && getNumTombstones() == 0)
      return;
    if (getNumEntries() * 4 < getNumBuckets() && getNumBuckets() > 64) {
      static_cast<DerivedT *>(this)->shrink_and_clear();
      return;
    }
    const KeyT EmptyKey = getEmptyKey(), TombstoneKey = getTombstoneKey();
    for (BucketT *P = getBuckets(), *E = getBucketsEnd(); P != E; ++P) {
      if (!KeyInfoT::isEqual(P->getFirst(), EmptyKey)) {
        if (!KeyInfoT::isEqual(P->getFirst(), TombstoneKey))
          destroyValue(P);
        P->getFirst() = EmptyKey;
      }
    }
    setNumEntries(0);
    setNumTombstones(0);
  }

  size_type count(const_arg_type_t<KeyT> Val) const {
    const BucketT *TheBucket;
    return LookupBucketFor(Val, TheBucket) ? 1 : 0;
  }
  bool contains(const_arg_type_t<KeyT> Val) const { return count(Val) == 1; }

  iterator find(const_arg_type_t<KeyT> Val) {
    BucketT *TheBucket;
    if (LookupBucketFor(Val, TheBucket))
      return makeIterator(TheBucket, getBucketsEnd());
    return end();
  }
  const_iterator find(const_arg_type_t<KeyT> Val) const {
    const BucketT *TheBucket;
    if (LookupBucketFor(Val, TheBucket))
      return makeConstIterator(TheBucket, getBucketsEnd());
    return end();
  }

  /// The value for Val, or a value-initialised one when absent.
  ValueT lookup(const_arg_type_t<KeyT> Val) const {
    const BucketT *TheBucket;
    if (LookupBucketFor(Val, TheBucket))
      return TheBucket->getSecond();
    return ValueT();
  }

  /// Inserts KV unless its key is present; the value of a present key is
  /// left unchanged.
  std::pair<iterator, bool> insert(const std::pair<KeyT, ValueT> &KV) {
    return try_emplace(KV.first, KV.second);
  }
  std::pair<iterator, bool> insert(std::pair<KeyT, ValueT> &&KV) {
    return try_emplace(std::move(KV.first), std::move(KV.second));
  }
  template <typename InputIt> void insert(InputIt I, InputIt E) {
    for (; I != E; ++I)
      insert(*I);
  }

  template <typename... Ts>
  std::pair<iterator, bool> try_emplace(KeyT &&Key, Ts &&...Args) {
    BucketT *TheBucket;
    if (LookupBucketFor(Key, TheBucket))
      return std::make_pair(makeIterator(TheBucket, getBucketsEnd()), false);
    TheBucket = InsertIntoBucket(TheBucket, std::move(Key),
                                 std::forward<Ts>(Args)...);
    return std::make_pair(makeIterator(TheBucket, getBucketsEnd()), true);
  }
  template <typename... Ts>
  std::pair<iterator, bool> try_emplace(const KeyT &Key, Ts &&...Args) {
    BucketT *TheBucket;
    if (LookupBucketFor(Key, TheBucket))
      return std::make_pair(makeIterator(TheBucket, getBucketsEnd()), false);
    TheBucket = InsertIntoBucket(TheBucket, Key, std::forward<Ts>(Args)...);
    return std::make_pair(makeIterator(TheBucket, getBucketsEnd()), true);
  }

  /// Erases Val: its bucket gets the tombstone key. Returns whether it was
  /// present.
  bool erase(const KeyT &Val) {
    BucketT *TheBucket;
    if (!LookupBucketFor(Val, TheBucket))
      return false;
    destroyValue(TheBucket);
    TheBucket->getFirst() = getTombstoneKey();
    decrementNumEntries();
    incrementNumTombstones();
    return true;
  }
  void erase(iterator I) {
    BucketT *TheBucket = &*I;
    destroyValue(TheBucket);
    TheBucket->getFirst() = getTombstoneKey();
    decrementNumEntries();
    incrementNumTombstones();
  }

  /// Key's bucket; an absent key is inserted with a value-initialised
  /// value first.
  value_type &FindAndConstruct(const KeyT &Key) {
    BucketT *TheBucket;
    if (LookupBucketFor(Key, TheBucket))
      return *TheBucket;
    return *InsertIntoBucket(TheBucket, Key);
  }
  value_type &FindAndConstruct(KeyT &&Key) {
    BucketT *TheBucket;
    if (LookupBucketFor(Key, TheBucket))
      return *TheBucket;
    return *InsertIntoBucket(TheBucket, std::move(Key));
  }
  ValueT &operator[](const KeyT &Key) {
    return FindAndConstruct(Key).getSecond();
  }
  ValueT &operator[](KeyT &&Key) {
    return FindAndConstruct(std::move(Key)).getSecond();
  }

  /// The number of buckets (for tests and statistics).
  unsigned getNumBuckets() const {
    return static_cast<const DerivedT *>(this)->getNumBuckets();
  }
  unsigned getNumTombstones() const {
    return static_cast<const DerivedT *>(this)->getNumTombstones();
  }

  static KeyT getEmptyKey() { return KeyInfoT::getEmptyKey(); }
  static KeyT getTombstoneKey() { return KeyInfoT::getTombstoneKey(); }

protected:
  DenseMapBase() = default;

  void destroyAll() {
    if (getNumBuckets() == 0)
      return;
    const KeyT EmptyKey = getEmptyKey(), TombstoneKey = getTombstoneKey();
    for (BucketT *P = getBuckets(), *E = getBucketsEnd(); P != E; ++P) {
      if (!KeyInfoT::isEqual(P->getFirst(), EmptyKey) &&
          !KeyInfoT::isEqual(P->getFirst(), TombstoneKey))
        destroyValue(P);
      P->getFirst().~KeyT();
    }
  }

  /// Counts to 0 and every bucket's key to the empty key.
  void initEmpty() {
    setNumEntries(0);
    setNumTombstones(0);
    assert((getNumBuckets() & (getNumBuckets() - 1)) == 0 &&
           "the bucket count must be a power of two");
    const KeyT EmptyKey = getEmptyKey();
    for (BucketT *B = getBuckets(), *E = getBucketsEnd(); B != E; ++B)
      ::new (&B->getFirst()) KeyT(EmptyKey);
  }

  /// The bucket count a cleared table of NumEntries entries shrinks to:
  /// twice the least power of two not below NumEntries, at least 64.
  static unsigned getShrunkBucketCount(unsigned NumEntries) {
    unsigned Pow2 = NumEntries <= 1 ? 1 : unsigned(NextPowerOf2(NumEntries - 1));
    return std::max(64u, Pow2 * 2);
  }

  /// The least power of two above NumEntries * 4 / 3 + 1, so that
  /// NumEntries insertions need no growth.
  unsigned getMinBucketToReserveForEntries(unsigned NumEntries) {
    if (NumEntries == 0)
      return 0;
    return unsigned(NextPowerOf2(NumEntries * 4 / 3 + 1));
  }

  /// Rehashes the live buckets of [OldBegin, OldEnd) into the (new)
  /// buckets, destroying the old keys and values.
  void moveFromOldBuckets(BucketT *OldBegin, BucketT *OldEnd) {
    initEmpty();
    const KeyT EmptyKey = getEmptyKey(), TombstoneKey = getTombstoneKey();
    for (BucketT *B = OldBegin; B != OldEnd; ++B) {
      if (!KeyInfoT::isEqual(B->getFirst(), EmptyKey) &&
          !KeyInfoT::isEqual(B->getFirst(), TombstoneKey)) {
        BucketT *DestBucket;
        bool FoundVal = LookupBucketFor(B->getFirst(), DestBucket);
        (void)FoundVal;
        assert(!FoundVal && "a key appears twice in the old buckets");
        DestBucket->getFirst() = std::move(B->getFirst());
        moveConstructValue(DestBucket, B);
        incrementNumEntries();
        destroyValue(B);
      }
      B->getFirst().~KeyT();
    }
  }

  /// Copies Other bucket for bucket; both have the same bucket count.
  template <typename OtherBaseT>
  void copyFrom(
      const DenseMapBase<OtherBaseT, KeyT, ValueT, KeyInfoT, BucketT> &Other) {
    assert(getNumBuckets() == Other.getNumBuckets());
    setNumEntries(Other.getNumEntries());
    setNumTombstones(Other.getNumTombstones());
    const KeyT EmptyKey = getEmptyKey(), TombstoneKey = getTombstoneKey();
    for (unsigned I = 0, E = getNumBuckets(); I != E; ++I) {
      const BucketT &From = Other.getBuckets()[I];
      BucketT *To = getBuckets() + I;
      ::new (&To->getFirst()) KeyT(From.getFirst());
      if (!KeyInfoT::isEqual(From.getFirst(), EmptyKey) &&
          !KeyInfoT::isEqual(From.getFirst(), TombstoneKey))
        copyConstructValue(To, &From);
    }
  }

  // A set's buckets have no value: constructing, moving and destroying one
  // is a no-op there.
  template <typename... Ts>
  static void constructValue(BucketT *B, Ts &&...Args) {
    if constexpr (!IsSet)
      ::new (&B->getSecond()) ValueT(std::forward<Ts>(Args)...);
  }
  static void moveConstructValue(BucketT *To, BucketT *From) {
    if constexpr (!IsSet)
      ::new (&To->getSecond()) ValueT(std::move(From->getSecond()));
  }
  static void copyConstructValue(BucketT *To, const BucketT *From) {
    if constexpr (!IsSet)
      ::new (&To->getSecond()) ValueT(From->getSecond());
  }
  static void destroyValue(BucketT *B) {
    if constexpr (!IsSet)
      B->getSecond().~ValueT();
  }

  static unsigned getHashValue(const KeyT &Val) {
    return KeyInfoT::getHashValue(Val);
  }

private:
  template <typename, typename, typename, typename, typename>
  friend class DenseMapBase;

  iterator makeIterator(BucketT *P, BucketT *E) { return iterator(P, E); }
  const_iterator makeConstIterator(const BucketT *P, const BucketT *E) const {
    return const_iterator(P, E);
  }

  unsigned getNumEntries() const {
    return static_cast<const DerivedT *>(this)->getNumEntries();
  }
  void setNumEntries(unsigned Num) {
    static_cast<DerivedT *>(this)->setNumEntries(Num);
  }
  void incrementNumEntries() { setNumEntries(getNumEntries() + 1); }
  void decrementNumEntries() { setNumEntries(getNumEntries() - 1); }
  void setNumTombstones(unsigned Num) {
    static_cast<DerivedT *>(this)->setNumTombstones(Num);
  }
  void incrementNumTombstones() { setNumTombstones(getNumTombstones() + 1); }
  void decrementNumTombstones() { setNumTombstones(getNumTombstones() - 1); }

  const BucketT *getBuckets() const {
    return static_cast<const DerivedT *>(this)->getBuckets();
  }
  BucketT *getBuckets() { return static_cast<DerivedT *>(this)->getBuckets(); }
  const BucketT *getBucketsEnd() const {
    return getBuckets() + getNumBuckets();
  }
  BucketT *getBucketsEnd() { return getBuckets() + getNumBuckets(); }

  void grow(unsigned AtLeast) { static_cast<DerivedT *>(this)->grow(AtLeast); }


  template <typename KeyArg, typename... ValueArgs>
  BucketT *InsertIntoBucket(BucketT *TheBucket, KeyArg &&Key,
                            ValueArgs &&...Values) {
    TheBucket = InsertIntoBucketImpl(Key, TheBucket);
    TheBucket->getFirst() = std::forward<KeyArg>(Key);
    constructValue(TheBucket, std::forward<ValueArgs>(Values)...);
    return TheBucket;
  }

  /// Prepares TheBucket (the result of a failed lookup of Key) for a new
  /// key, growing or rebuilding first when needed.
  BucketT *InsertIntoBucketImpl(const KeyT &Key, BucketT *TheBucket) {
    // Grow when the new entry would make the table three quarters full;
    // rebuild at the same size when tombstones leave at most one eighth of
    // the buckets empty.
    unsigned NewNumEntries = getNumEntries() + 1;
    unsigned NumBuckets = getNumBuckets();
    if (NewNumEntries * 4 >= NumBuckets * 3) {
      this->grow(NumBuckets * 2);
      LookupBucketFor(Key, TheBucket);
    } else if (NumBuckets - (NewNumEntries + getNumTombstones()) <=
               NumBuckets / 8) {
      this->grow(NumBuckets);
      LookupBucketFor(Key, TheBucket);
    }
    assert(TheBucket);

    incrementNumEntries();
    if (!KeyInfoT::isEqual(TheBucket->getFirst(), getEmptyKey()))
      decrementNumTombstones();
    return TheBucket;
  }

  /// True when Val is present, with FoundBucket its bucket; otherwise
  /// FoundBucket is where to insert it (the first tombstone on its probe
  /// path, else the empty bucket that ended it; null without buckets).
  template <typename LookupKeyT>
  bool LookupBucketFor(const LookupKeyT &Val,
                       const BucketT *&FoundBucket) const {
    const BucketT *BucketsPtr = getBuckets();
    const unsigned NumBuckets = getNumBuckets();
    if (NumBuckets == 0) {
      FoundBucket = nullptr;
      return false;
    }

    const BucketT *FoundTombstone = nullptr;
    const KeyT EmptyKey = getEmptyKey();
    const KeyT TombstoneKey = getTombstoneKey();
    assert(!KeyInfoT::isEqual(Val, EmptyKey) &&
           !KeyInfoT::isEqual(Val, TombstoneKey) &&
           "a reserved key cannot be looked up");

    unsigned BucketNo = getHashValue(Val) & (NumBuckets - 1);
    unsigned ProbeAmt = 1;
    while (true) {
      const BucketT *ThisBucket = BucketsPtr + BucketNo;
      if (KeyInfoT::isEqual(Val, ThisBucket->getFirst())) {
        FoundBucket = ThisBucket;
        return true;
      }
      if (KeyInfoT::isEqual(ThisBucket->getFirst(), EmptyKey)) {
        FoundBucket = FoundTombstone ? FoundTombstone : ThisBucket;
        return false;
      }
      if (KeyInfoT::isEqual(ThisBucket->getFirst(), TombstoneKey) &&
          !FoundTombstone)
        FoundTombstone = ThisBucket;
      BucketNo = (BucketNo + ProbeAmt++) & (NumBuckets - 1);
    }
  }
  template <typename LookupKeyT>
  bool LookupBucketFor(const LookupKeyT &Val, BucketT *&FoundBucket) {
    const BucketT *ConstFoundBucket;
    bool Result = const_cast<const DenseMapBase *>(this)->LookupBucketFor(
        Val, ConstFoundBucket);
    FoundBucket = const_cast<BucketT *>(ConstFoundBucket);
    return Result;
  }
};

template <typename KeyT, typename ValueT,
          typename KeyInfoT = DenseMapInfo<KeyT>,
          typename BucketT = densemap_detail::DenseMapPair<KeyT, ValueT>>
class DenseMap : public DenseMapBase<DenseMap<KeyT, ValueT, KeyInfoT, BucketT>,
                                     KeyT, ValueT, KeyInfoT, BucketT> {
  friend class DenseMapBase<DenseMap, KeyT, ValueT, KeyInfoT, BucketT>;
  using BaseT = DenseMapBase<DenseMap, KeyT, ValueT, KeyInfoT, BucketT>;

public:
  /// No buckets until the first insertion (which allocates 64), or enough
  /// for InitialReserve entries.
  explicit DenseMap(unsigned InitialReserve = 0) { init(InitialReserve); }
  DenseMap(const DenseMap &Other) : BaseT() {
    init(0);
    copyFrom(Other);
  }
  DenseMap(DenseMap &&Other) : BaseT() {
    init(0);
    swap(Other);
  }
  template <typename InputIt> DenseMap(const InputIt &I, const InputIt &E) {
    init(unsigned(std::distance(I, E)));
    this->insert(I, E);
  }
  DenseMap(std::initializer_list<typename BaseT::value_type> Vals) {
    init(unsigned(Vals.size()));
    this->insert(Vals.begin(), Vals.end());
  }
  ~DenseMap() {
    this->destroyAll();
    deallocateBuckets();
  }

  void swap(DenseMap &RHS) {
    std::swap(Buckets, RHS.Buckets);
    std::swap(NumEntries, RHS.NumEntries);
    std::swap(NumTombstones, RHS.NumTombstones);
    std::swap(NumBuckets, RHS.NumBuckets);
  }

  DenseMap &operator=(const DenseMap &Other) {
    if (&Other != this)
      copyFrom(Other);
    return *this;
  }
  DenseMap &operator=(DenseMap &&Other) {
    if (&Other == this)
      return *this;
    this->destroyAll();
    deallocateBuckets();
    init(0);
    swap(Other);
    return *this;
  }

  void copyFrom(const DenseMap &Other) {
    this->destroyAll();
    deallocateBuckets();
    if (allocateBuckets(Other.NumBuckets))
      this->BaseT::copyFrom(Other);
    else
      NumEntries = NumTombstones = 0;
  }

  /// Reallocates to max(64, the least power of two above AtLeast - 1)
  /// buckets and rehashes the live entries.
  void grow(unsigned AtLeast) {
    unsigned OldNumBuckets = NumBuckets;
    BucketT *OldBuckets = Buckets;

    allocateBuckets(std::max<unsigned>(
        64, unsigned(NextPowerOf2(uint32_t(AtLeast - 1)))));
    assert(Buckets);
    if (!OldBuckets) {
      this->BaseT::initEmpty();
      return;
    }
    this->moveFromOldBuckets(OldBuckets, OldBuckets + OldNumBuckets);
    ::operator delete(OldBuckets, sizeof(BucketT) * OldNumBuckets);
  }

  /// Empties the map into a table sized for its former entry count.
  void shrink_and_clear() {
    unsigned NewNumBuckets = BaseT::getShrunkBucketCount(NumEntries);
    this->destroyAll();
    if (NewNumBuckets != NumBuckets) {
      deallocateBuckets();
      allocateBuckets(NewNumBuckets);
    }
    this->BaseT::initEmpty();
  }

  unsigned getNumBuckets() const { return NumBuckets; }
  unsigned getNumTombstones() const { return NumTombstones; }

private:
  unsigned getNumEntries() const { return NumEntries; }
  void setNumEntries(unsigned Num) { NumEntries = Num; }
  void setNumTombstones(unsigned Num) { NumTombstones = Num; }
  BucketT *getBuckets() const { return Buckets; }

  void init(unsigned InitNumEntries) {
    unsigned InitBuckets =
        BaseT::getMinBucketToReserveForEntries(InitNumEntries);
    if (InitBuckets)
      InitBuckets = std::max(64u, InitBuckets);
    if (allocateBuckets(InitBuckets))
      this->BaseT::initEmpty();
    else
      NumEntries = NumTombstones = 0;
  }

  /// Records the count; 0 means no array.
  bool allocateBuckets(unsigned Num) {
    NumBuckets = Num;
    if (NumBuckets == 0) {
      Buckets = nullptr;
      return false;
    }
    Buckets = static_cast<BucketT *>(::operator new(sizeof(BucketT) * NumBuckets));
    return true;
  }
  void deallocateBuckets() {
    if (Buckets)
      ::operator delete(Buckets, sizeof(BucketT) * NumBuckets);
  }

  BucketT *Buckets = nullptr;
  unsigned NumEntries = 0;
  unsigned NumTombstones = 0;
  unsigned NumBuckets = 0;
};

/// A map whose first InlineBuckets buckets live inside the object.
template <typename KeyT, typename ValueT, unsigned InlineBuckets = 4,
          typename KeyInfoT = DenseMapInfo<KeyT>,
          typename BucketT = densemap_detail::DenseMapPair<KeyT, ValueT>>
class SmallDenseMap
    : public DenseMapBase<
          SmallDenseMap<KeyT, ValueT, InlineBuckets, KeyInfoT, BucketT>, KeyT,
          ValueT, KeyInfoT, BucketT> {
  friend class DenseMapBase<SmallDenseMap, KeyT, ValueT, KeyInfoT, BucketT>;
  using BaseT = DenseMapBase<SmallDenseMap, KeyT, ValueT, KeyInfoT, BucketT>;

  static_assert(InlineBuckets > 0 &&
                    (InlineBuckets & (InlineBuckets - 1)) == 0,
                "the inline bucket count must be a power of two");

  struct LargeRep {
    BucketT *Buckets;
    unsigned NumBuckets;
  };

public:
  explicit SmallDenseMap(unsigned NumInitBuckets = 0) { init(NumInitBuckets); }
  SmallDenseMap(const SmallDenseMap &Other) : BaseT() {
    init(0);
    copyFrom(Other);
  }
  SmallDenseMap(SmallDenseMap &&Other) : BaseT() {
    init(0);
    takeFrom(std::move(Other));
  }
  template <typename InputIt>
  SmallDenseMap(const InputIt &I, const InputIt &E) {
    init(0);
    this->insert(I, E);
  }
  SmallDenseMap(std::initializer_list<typename BaseT::value_type> Vals)
      : SmallDenseMap(Vals.begin(), Vals.end()) {}
  ~SmallDenseMap() {
    this->destroyAll();
    deallocateBuckets();
  }

  SmallDenseMap &operator=(const SmallDenseMap &Other) {
    if (&Other != this)
      copyFrom(Other);
    return *this;
  }
  SmallDenseMap &operator=(SmallDenseMap &&Other) {
    if (&Other == this)
      return *this;
    this->destroyAll();
    deallocateBuckets();
    init(0);
    takeFrom(std::move(Other));
    return *this;
  }

  void swap(SmallDenseMap &RHS) {
    SmallDenseMap Tmp(std::move(RHS));
    RHS = std::move(*this);
    *this = std::move(Tmp);
  }

  void copyFrom(const SmallDenseMap &Other) {
    this->destroyAll();
    deallocateBuckets();
    Small = true;
    if (Other.getNumBuckets() > InlineBuckets) {
      Small = false;
      ::new (getLargeRep()) LargeRep(allocateBuckets(Other.getNumBuckets()));
    }
    this->BaseT::copyFrom(Other);
  }

  /// Grows (or rebuilds) to AtLeast buckets: inline when AtLeast is at most
  /// InlineBuckets, else max(64, the least power of two above AtLeast - 1)
  /// on the heap.
  void grow(unsigned AtLeast) {
    if (AtLeast > InlineBuckets)
      AtLeast = std::max<unsigned>(
          64, unsigned(NextPowerOf2(uint32_t(AtLeast - 1))));

    if (Small) {
      // Move the live inline buckets aside, then rebuild into the inline or
      // the new heap buckets.
      alignas(BucketT) char TmpStorage[sizeof(BucketT) * InlineBuckets];
      BucketT *TmpBegin = reinterpret_cast<BucketT *>(TmpStorage);
      BucketT *TmpEnd = TmpBegin;

      const KeyT EmptyKey = this->getEmptyKey();
      const KeyT TombstoneKey = this->getTombstoneKey();
      for (BucketT *P = getInlineBuckets(), *E = P + InlineBuckets; P != E;
           ++P) {
        if (!KeyInfoT::isEqual(P->getFirst(), EmptyKey) &&
            !KeyInfoT::isEqual(P->getFirst(), TombstoneKey)) {
          ::new (&TmpEnd->getFirst()) KeyT(std::move(P->getFirst()));
          BaseT::moveConstructValue(TmpEnd, P);
          ++TmpEnd;
          BaseT::destroyValue(P);
        }
        P->getFirst().~KeyT();
      }

      if (AtLeast > InlineBuckets) {
        Small = false;
        ::new (getLargeRep()) LargeRep(allocateBuckets(AtLeast));
      }
      this->moveFromOldBuckets(TmpBegin, TmpEnd);
      return;
    }

    LargeRep OldRep = std::move(*getLargeRep());
    getLargeRep()->~LargeRep();
    if (AtLeast <= InlineBuckets)
      Small = true;
    else
      ::new (getLargeRep()) LargeRep(allocateBuckets(AtLeast));

    this->moveFromOldBuckets(OldRep.Buckets,
                             OldRep.Buckets + OldRep.NumBuckets);
    ::operator delete(OldRep.Buckets, sizeof(BucketT) * OldRep.NumBuckets);
  }

  /// Empties the map into a table sized for its former entry count; only
  /// a large map is shrunk, and it stays large.
  void shrink_and_clear() {
    assert(!Small && "only heap buckets are shrunk");
    unsigned NewNumBuckets = BaseT::getShrunkBucketCount(NumEntries);
    this->destroyAll();
    if (NewNumBuckets != getLargeRep()->NumBuckets) {
      deallocateBuckets();
      ::new (getLargeRep()) LargeRep(allocateBuckets(NewNumBuckets));
    }
    this->BaseT::initEmpty();
  }

  /// True while the buckets are the inline ones.
  bool isSmall() const { return Small; }
  unsigned getNumBuckets() const {
    return Small ? InlineBuckets : getLargeRep()->NumBuckets;
  }
  unsigned getNumTombstones() const { return NumTombstones; }

private:
  unsigned getNumEntries() const { return NumEntries; }
  void setNumEntries(unsigned Num) {
    assert(Num < (1U << 31) && "too many entries for a small dense map");
    NumEntries = Num;
  }
  void setNumTombstones(unsigned Num) { NumTombstones = Num; }

  const BucketT *getInlineBuckets() const {
    assert(Small);
    return reinterpret_cast<const BucketT *>(&Storage);
  }
  BucketT *getInlineBuckets() {
    return const_cast<BucketT *>(
        const_cast<const SmallDenseMap *>(this)->getInlineBuckets());
  }
  const LargeRep *getLargeRep() const {
    assert(!Small);
    return reinterpret_cast<const LargeRep *>(&Storage);
  }
  LargeRep *getLargeRep() {
    return const_cast<LargeRep *>(
        const_cast<const SmallDenseMap *>(this)->getLargeRep());
  }
  const BucketT *getBuckets() const {
    return Small ? getInlineBuckets() : getLargeRep()->Buckets;
  }
  BucketT *getBuckets() {
    return const_cast<BucketT *>(
        const_cast<const SmallDenseMap *>(this)->getBuckets());
  }
  void init(unsigned InitBuckets) {
    Small = true;
    if (InitBuckets > InlineBuckets) {
      InitBuckets = std::max<unsigned>(
          64, unsigned(NextPowerOf2(uint32_t(InitBuckets - 1))));
      Small = false;
      ::new (getLargeRep()) LargeRep(allocateBuckets(InitBuckets));
    }
    this->BaseT::initEmpty();
  }

  /// Takes Other's entries (its heap buckets when large), leaving Other
  /// small and empty. This map must be small and empty.
  void takeFrom(SmallDenseMap &&Other) {
    if (!Other.Small) {
      this->destroyAll();
      Small = false;
      ::new (getLargeRep()) LargeRep(*Other.getLargeRep());
      NumEntries = Other.NumEntries;
      NumTombstones = Other.NumTombstones;
      Other.getLargeRep()->~LargeRep();
      Other.Small = true;
      Other.BaseT::initEmpty();
      return;
    }
    this->destroyAll();
    this->moveFromOldBuckets(Other.getInlineBuckets(),
                             Other.getInlineBuckets() + InlineBuckets);
    Other.BaseT::initEmpty();
  }

  void deallocateBuckets() {
    if (Small)
      return;
    ::operator delete(getLargeRep()->Buckets,
                      sizeof(BucketT) * getLargeRep()->NumBuckets);
    getLargeRep()->~LargeRep();
  }

  LargeRep allocateBuckets(unsigned Num) {
    assert(Num > InlineBuckets && "inline buckets need no allocation");
    LargeRep Rep = {
        static_cast<BucketT *>(::operator new(sizeof(BucketT) * Num)), Num};
    return Rep;
  }

  // Bit 0 is the small flag, the other 31 bits the live entry count.
  unsigned Small : 1;
  unsigned NumEntries : 31;
  unsigned NumTombstones;
  static constexpr size_t StorageSize =
      std::max(sizeof(BucketT) * InlineBuckets, sizeof(LargeRep));
  static constexpr size_t StorageAlign =
      std::max(alignof(BucketT), alignof(LargeRep));
  alignas(StorageAlign) char Storage[StorageSize];
};

template <typename KeyT, typename ValueT, typename KeyInfoT, typename Bucket,
          bool IsConst>
class DenseMapIterator {
  friend class DenseMapIterator<KeyT, ValueT, KeyInfoT, Bucket, true>;
  friend class DenseMapIterator<KeyT, ValueT, KeyInfoT, Bucket, false>;

public:
  using difference_type = std::ptrdiff_t;
  using value_type = std::conditional_t<IsConst, const Bucket, Bucket>;
  using pointer = value_type *;
  using reference = value_type &;
  using iterator_category = std::forward_iterator_tag;

  DenseMapIterator() = default;
  DenseMapIterator(pointer Pos, pointer E) : Ptr(Pos), End(E) {
    AdvancePastEmptyBuckets();
  }

  // A const iterator from a non-const one.
  template <bool IsConstSrc,
            typename = std::enable_if_t<!IsConstSrc && IsConst>>
  DenseMapIterator(
      const DenseMapIterator<KeyT, ValueT, KeyInfoT, Bucket, IsConstSrc> &I)
      : Ptr(I.Ptr), End(I.End) {}

  reference operator*() const { return *Ptr; }
  pointer operator->() const { return Ptr; }

  friend bool operator==(const DenseMapIterator &L, const DenseMapIterator &R) {
    return L.Ptr == R.Ptr;
  }
  friend bool operator!=(const DenseMapIterator &L, const DenseMapIterator &R) {
    return L.Ptr != R.Ptr;
  }

  DenseMapIterator &operator++() {
    ++Ptr;
    AdvancePastEmptyBuckets();
    return *this;
  }
  DenseMapIterator operator++(int) {
    DenseMapIterator Tmp = *this;
    ++*this;
    return Tmp;
  }

private:
  void AdvancePastEmptyBuckets() {
    const KeyT Empty = KeyInfoT::getEmptyKey();
    const KeyT Tombstone = KeyInfoT::getTombstoneKey();
    while (Ptr != End && (KeyInfoT::isEqual(Ptr->getFirst(), Empty) ||
                          KeyInfoT::isEqual(Ptr->getFirst(), Tombstone)))
      ++Ptr;
  }

  pointer Ptr = nullptr;
  pointer End = nullptr;
};

} // namespace oxil

#endif // OXIL_SUPPORT_DENSEMAP_H
