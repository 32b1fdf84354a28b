//===- StringMap.cpp - Hash map keyed by text -----------------------------===//

#include "support/StringMap.h"
#include "support/MathExtras.h"
#include "support/MemAlloc.h"

#include <cstdlib>

using namespace oxil;

/// The marker in the slot after the last bucket: neither empty nor a
/// tombstone, so iteration stops there without a bound check.
static StringMapEntryBase *const EndMarker =
    reinterpret_cast<StringMapEntryBase *>(uintptr_t(2));

uint32_t StringMapImpl::hash(StringRef Key) {
  // Bernstein's hash, seeded with 0.
  uint32_t H = 0;
  for (unsigned char C : Key)
    H = H * 33 + C;
  return H;
}

unsigned StringMapImpl::getMinBucketToReserveForEntries(unsigned S) {
  if (S == 0)
    return 0;
  return unsigned(NextPowerOf2(uint32_t(S * 4 / 3 + 1)));
}

StringMapImpl::StringMapImpl(unsigned InitSize, unsigned ItemSize)
    : ItemSize(ItemSize) {
  if (InitSize)
    init(getMinBucketToReserveForEntries(InitSize));
}

/// A zeroed array of NumBuckets + 1 entry pointers followed by as many
/// 32-bit hashes, with the end marker in the last pointer slot.
static StringMapEntryBase **createTable(unsigned NumBuckets) {
  auto **Table = static_cast<StringMapEntryBase **>(safe_calloc(
      NumBuckets + 1, sizeof(StringMapEntryBase **) + sizeof(unsigned)));
  Table[NumBuckets] = EndMarker;
  return Table;
}

void StringMapImpl::init(unsigned InitSize) {
  assert((InitSize & (InitSize - 1)) == 0 &&
         "the bucket count must be a power of two");
  unsigned NewNumBuckets = InitSize ? InitSize : 16;
  NumItems = 0;
  NumTombstones = 0;
  TheTable = createTable(NewNumBuckets);
  NumBuckets = NewNumBuckets;
}

unsigned StringMapImpl::LookupBucketFor(StringRef Name) {
  if (NumBuckets == 0)
    init(16);
  unsigned FullHashValue = hash(Name);
  unsigned HTSize = NumBuckets;
  unsigned BucketNo = FullHashValue & (HTSize - 1);
  unsigned *HashTable = getHashTable();

  unsigned ProbeAmt = 1;
  int FirstTombstone = -1;
  while (true) {
    StringMapEntryBase *BucketItem = TheTable[BucketNo];
    if (!BucketItem) {
      // Absent: insert into the first tombstone on the path, if any.
      if (FirstTombstone != -1) {
        HashTable[FirstTombstone] = FullHashValue;
        return unsigned(FirstTombstone);
      }
      HashTable[BucketNo] = FullHashValue;
      return BucketNo;
    }

    if (BucketItem == getTombstoneVal()) {
      if (FirstTombstone == -1)
        FirstTombstone = int(BucketNo);
    } else if (HashTable[BucketNo] == FullHashValue) {
      // The stored hash keeps most non-matching entries out of the cache.
      const char *ItemStr = reinterpret_cast<char *>(BucketItem) + ItemSize;
      if (Name.size() == BucketItem->getKeyLength() &&
          (Name.empty() || std::memcmp(Name.data(), ItemStr, Name.size()) == 0))
        return BucketNo;
    }

    // Triangular steps reach every bucket of a power-of-two table.
    BucketNo = (BucketNo + ProbeAmt) & (HTSize - 1);
    ++ProbeAmt;
  }
}

int StringMapImpl::FindKey(StringRef Key) const {
  if (NumBuckets == 0)
    return -1;
  unsigned FullHashValue = hash(Key);
  unsigned HTSize = NumBuckets;
  unsigned BucketNo = FullHashValue & (HTSize - 1);
  unsigned *HashTable = getHashTable();

  unsigned ProbeAmt = 1;
  while (true) {
    StringMapEntryBase *BucketItem = TheTable[BucketNo];
    if (!BucketItem)
      return -1;

    if (BucketItem != getTombstoneVal() &&
        HashTable[BucketNo] == FullHashValue) {
      const char *ItemStr = reinterpret_cast<char *>(BucketItem) + ItemSize;
      if (Key.size() == BucketItem->getKeyLength() &&
          (Key.empty() || std::memcmp(Key.data(), ItemStr, Key.size()) == 0))
        return int(BucketNo);
    }

    BucketNo = (BucketNo + ProbeAmt) & (HTSize - 1);
    ++ProbeAmt;
  }
}

void StringMapImpl::RemoveKey(StringMapEntryBase *V) {
  const char *VStr = reinterpret_cast<char *>(V) + ItemSize;
  StringMapEntryBase *V2 = RemoveKey(StringRef(VStr, V->getKeyLength()));
  (void)V2;
  assert(V == V2 && "the entry was not in the map");
}

StringMapEntryBase *StringMapImpl::RemoveKey(StringRef Key) {
  int Bucket = FindKey(Key);
  if (Bucket == -1)
    return nullptr;

  StringMapEntryBase *Result = TheTable[Bucket];
  TheTable[Bucket] = getTombstoneVal();
  --NumItems;
  ++NumTombstones;
  assert(NumItems + NumTombstones <= NumBuckets);
  return Result;
}

unsigned StringMapImpl::RehashTable(unsigned BucketNo) {
  unsigned NewSize;
  // Grow beyond three quarters full; rebuild at the same size when
  // tombstones leave no more than one eighth of the buckets empty.
  if (NumItems * 4 > NumBuckets * 3)
    NewSize = NumBuckets * 2;
  else if (NumBuckets - (NumItems + NumTombstones) <= NumBuckets / 8)
    NewSize = NumBuckets;
  else
    return BucketNo;

  unsigned NewBucketNo = BucketNo;
  StringMapEntryBase **NewTableArray = createTable(NewSize);
  unsigned *NewHashArray =
      reinterpret_cast<unsigned *>(NewTableArray + NewSize + 1);
  unsigned *HashTable = getHashTable();

  // Entries move by their stored hash; keys are never hashed again.
  for (unsigned I = 0, E = NumBuckets; I != E; ++I) {
    StringMapEntryBase *Bucket = TheTable[I];
    if (!Bucket || Bucket == getTombstoneVal())
      continue;
    unsigned FullHash = HashTable[I];
    unsigned NewBucket = FullHash & (NewSize - 1);
    unsigned ProbeSize = 1;
    while (NewTableArray[NewBucket])
      NewBucket = (NewBucket + ProbeSize++) & (NewSize - 1);
    NewTableArray[NewBucket] = Bucket;
    NewHashArray[NewBucket] = FullHash;
    if (I == BucketNo)
      NewBucketNo = NewBucket;
  }

  std::free(TheTable);
  TheTable = NewTableArray;
  NumBuckets = NewSize;
  NumTombstones = 0;
  return NewBucketNo;
}
