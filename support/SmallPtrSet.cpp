//===- SmallPtrSet.cpp - Set of pointers, inline while small --------------===//

#include "support/SmallPtrSet.h"
#include "support/MemAlloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace oxil;

namespace {
/// The pointer hash: the low four address bits are mostly zero by
/// alignment, so they are dropped and higher bits folded in.
unsigned hashPointer(const void *Ptr) {
  // Only the low 32 bits of the address take part. For 0x1230 the shifts give 0x123 and 0x9, whose
  // exclusive-or is 0x12A; a table of 128 slots masks that to bucket 42.
  uint32_t A = uint32_t(reinterpret_cast<uintptr_t>(Ptr));
  return (A >> 4) ^ (A >> 9);
}

void fillEmpty(const void **Array, unsigned Size) {
  // The empty marker is all ones, so a byte fill writes it.
  std::memset(static_cast<void *>(Array), -1, sizeof(void *) * Size);
}

// The slots come back unset: the caller must either fill them with the empty marker or copy a
// whole table over them before any lookup.
const void **allocateSlots(unsigned Size) {
  return static_cast<const void **>(safe_malloc(sizeof(void *) * Size));
}
} // namespace

SmallPtrSetImplBase::SmallPtrSetImplBase(const void **SmallStorage,
                                         const SmallPtrSetImplBase &That)
    : SmallArray(SmallStorage) {
  if (That.isSmall())
    CurArray = SmallArray;
  else
    CurArray = allocateSlots(That.CurArraySize);
  CopyHelper(That);
}

// CurArray is still unset here, so this goes straight to MoveHelper; MoveFrom would first test it
// to decide whether to free a table.
SmallPtrSetImplBase::SmallPtrSetImplBase(const void **SmallStorage,
                                         unsigned SmallSize,
                                         SmallPtrSetImplBase &&That)
    : SmallArray(SmallStorage) {
  MoveHelper(SmallSize, std::move(That));
}

SmallPtrSetImplBase::~SmallPtrSetImplBase() {
  if (!isSmall())
    std::free(CurArray);
}

void SmallPtrSetImplBase::clear() {
  if (!isSmall()) {
    // A large table that is mostly empty would make every later walk slow.
    if (size() * 4 < CurArraySize && CurArraySize > 32)
      return shrink_and_clear();
    fillEmpty(CurArray, CurArraySize);
  }
  // In small mode resetting the counters is enough, because slots at or beyond NumNonEmpty are not
  // read.
  NumNonEmpty = 0;
  NumTombstones = 0;
}

void SmallPtrSetImplBase::shrink_and_clear() {
  assert(!isSmall() && "only a heap table is shrunk");
  std::free(CurArray);

  // The counters still describe the old contents, so the new size follows the number of values
  // just dropped. With 20 values Pow2 stops at 32 and the table gets 64 slots; 16 or fewer give
  // 32.
  unsigned Size = size();
  if (Size > 16) {
    unsigned Pow2 = 1;
    while (Pow2 < Size)
      Pow2 <<= 1;
    CurArraySize = Pow2 * 2;
  } else {
    CurArraySize = 32;
  }
  NumNonEmpty = 0;
  NumTombstones = 0;

  CurArray = allocateSlots(CurArraySize);
  fillEmpty(CurArray, CurArraySize);
}

std::pair<const void *const *, bool>
SmallPtrSetImplBase::insert_imp(const void *Ptr) {
  assert(Ptr != getEmptyMarker() && Ptr != getTombstoneMarker() &&
         "a marker value cannot be inserted");
  if (isSmall()) {
    const void **LastTombstone = nullptr;
    // The scan runs to the end before a tombstone is reused, since Ptr may sit behind it and would
    // otherwise be stored twice.
    for (const void **P = SmallArray, **E = SmallArray + NumNonEmpty; P != E;
         ++P) {
      if (*P == Ptr)
        return std::make_pair(P, false);
      if (*P == getTombstoneMarker())
        LastTombstone = P;
    }
    if (LastTombstone) {
      *LastTombstone = Ptr;
      // NumNonEmpty already counts the reused slot, so only the tombstone count changes. With 5
      // used slots and 2 tombstones, size() goes from 3 to 4.
      --NumTombstones;
      return std::make_pair(LastTombstone, true);
    }
    if (NumNonEmpty < CurArraySize) {
      SmallArray[NumNonEmpty] = Ptr;
      return std::make_pair(SmallArray + NumNonEmpty++, true);
    }
  }
  // Reached in large mode, or when the inline array is full and has no tombstone to reuse.
  return insert_imp_big(Ptr);
}

// Inserts into the heap table, leaving small mode first if needed: a full inline array meets the
// three-quarters test, so Grow moves it to the heap. A table of 128 slots doubles at 96 live
// values, and is rebuilt when fewer than 16 slots are still empty. This keeps empty slots
// available, which FindBucketFor needs to stop.
std::pair<const void *const *, bool>
SmallPtrSetImplBase::insert_imp_big(const void *Ptr) {
  // Growth is decided before the lookup, so inserting a value already
  // present can grow the table too.
  if (size() * 4 >= CurArraySize * 3)
    Grow(CurArraySize < 64 ? 128 : CurArraySize * 2);
  else if (CurArraySize - NumNonEmpty < CurArraySize / 8)
    Grow(CurArraySize); // rebuild at the same size to drop tombstones

  const void **Bucket = const_cast<const void **>(FindBucketFor(Ptr));
  if (*Bucket == Ptr)
    return std::make_pair(Bucket, false);

  if (*Bucket == getTombstoneMarker())
    --NumTombstones;
  else
    ++NumNonEmpty;
  *Bucket = Ptr;
  return std::make_pair(Bucket, true);
}

// Probes at growing steps, at offsets 0, 1, 3, 6 and so on from the hashed bucket, which reaches
// every slot when the table size is a power of two. An empty slot proves Ptr absent; a tombstone
// does not, so the first one is remembered for insertion and the search goes on.
const void *const *SmallPtrSetImplBase::FindBucketFor(const void *Ptr) const {
  unsigned Mask = CurArraySize - 1;
  unsigned Bucket = hashPointer(Ptr) & Mask;
  unsigned Step = 1;
  const void *const *Tombstone = nullptr;
  while (true) {
    const void *const *Slot = CurArray + Bucket;
    if (*Slot == getEmptyMarker())
      return Tombstone ? Tombstone : Slot;
    if (*Slot == Ptr)
      return Slot;
    if (*Slot == getTombstoneMarker() && !Tombstone)
      Tombstone = Slot;
    Bucket = (Bucket + Step++) & Mask;
  }
}

const void *const *SmallPtrSetImplBase::find_imp(const void *Ptr) const {
  if (isSmall()) {
    for (const void *const *P = SmallArray, *const *E = SmallArray + NumNonEmpty;
         P != E; ++P)
      if (*P == Ptr)
        return P;
    return EndPointer();
  }
  const void *const *Bucket = FindBucketFor(Ptr);
  // The slot returned for an absent value is empty or a tombstone, so its content has to be
  // compared.
  if (*Bucket == Ptr)
    return Bucket;
  return EndPointer();
}

bool SmallPtrSetImplBase::erase_imp(const void *Ptr) {
  const void *const *Found = find_imp(Ptr);
  if (Found == EndPointer())
    return false;
  // The small prefix keeps its length: the slot only changes its value.
  *const_cast<const void **>(Found) = getTombstoneMarker();
  // NumNonEmpty stays as it is, because the slot is still in use as a tombstone. In a heap table,
  // an empty marker here would cut off values placed further along the same probe sequence.
  ++NumTombstones;
  return true;
}

void SmallPtrSetImplBase::Grow(unsigned NewSize) {
  const void **OldBuckets = CurArray;
  // The old end and mode depend on CurArray and CurArraySize, so both are read before those
  // change.
  const void **OldEnd = EndPointer();
  bool WasSmall = isSmall();

  const void **NewBuckets = allocateSlots(NewSize);
  fillEmpty(NewBuckets, NewSize);
  CurArray = NewBuckets;
  CurArraySize = NewSize;

  for (const void **P = OldBuckets; P != OldEnd; ++P) {
    const void *Value = *P;
    if (Value != getTombstoneMarker() && Value != getEmptyMarker())
      *const_cast<const void **>(FindBucketFor(Value)) = Value;
  }

  if (!WasSmall)
    std::free(OldBuckets);
  // Tombstones were not carried over, so only live values remain counted.
  NumNonEmpty -= NumTombstones;
  NumTombstones = 0;
}

void SmallPtrSetImplBase::CopyFrom(const SmallPtrSetImplBase &RHS) {
  assert(&RHS != this && "self-copy");
  if (RHS.isSmall()) {
    if (!isSmall())
      std::free(CurArray);
    CurArray = SmallArray;
  } else if (CurArraySize != RHS.CurArraySize || isSmall()) {
    // A heap table of the same size is reused as it is.
    if (isSmall())
      CurArray = allocateSlots(RHS.CurArraySize);
    else
      CurArray = static_cast<const void **>(
          safe_realloc(CurArray, sizeof(void *) * RHS.CurArraySize));
  }
  CopyHelper(RHS);
}

// Copies slots verbatim, tombstones included. Heap values keep their positions, which stay valid
// because the table size is copied too. CurArray must already have room for them.
void SmallPtrSetImplBase::CopyHelper(const SmallPtrSetImplBase &RHS) {
  CurArraySize = RHS.CurArraySize;
  std::copy(RHS.CurArray, RHS.EndPointer(), CurArray);
  NumNonEmpty = RHS.NumNonEmpty;
  NumTombstones = RHS.NumTombstones;
}

void SmallPtrSetImplBase::MoveFrom(unsigned SmallSize,
                                   SmallPtrSetImplBase &&RHS) {
  if (!isSmall())
    std::free(CurArray);
  MoveHelper(SmallSize, std::move(RHS));
}

// Overwrites CurArray without freeing it, so a heap table held by this set must be released
// beforehand.
void SmallPtrSetImplBase::MoveHelper(unsigned SmallSize,
                                     SmallPtrSetImplBase &&RHS) {
  assert(&RHS != this && "self-move");
  if (RHS.isSmall()) {
    CurArray = SmallArray;
    std::copy(RHS.CurArray, RHS.CurArray + RHS.NumNonEmpty, CurArray);
  } else {
    CurArray = RHS.CurArray;
    // The table now belongs to this set; pointing RHS back at its inline array keeps its
    // destructor from freeing it.
    RHS.CurArray = RHS.SmallArray;
  }
  CurArraySize = RHS.CurArraySize;
  NumNonEmpty = RHS.NumNonEmpty;
  NumTombstones = RHS.NumTombstones;

  RHS.CurArraySize = SmallSize;
  RHS.NumNonEmpty = 0;
  RHS.NumTombstones = 0;
}

void SmallPtrSetImplBase::swap(SmallPtrSetImplBase &RHS) {
  if (this == &RHS)
    return;

  if (!isSmall() && !RHS.isSmall()) {
    std::swap(CurArray, RHS.CurArray);
    std::swap(CurArraySize, RHS.CurArraySize);
    std::swap(NumNonEmpty, RHS.NumNonEmpty);
    std::swap(NumTombstones, RHS.NumTombstones);
    return;
  }

  if (isSmall() && RHS.isSmall()) {
    // Both inline arrays have the same size; swap the longer prefix.
    unsigned MaxPrefix = std::max(NumNonEmpty, RHS.NumNonEmpty);
    // With prefixes of 2 and 5, five slots are exchanged; the three surplus ones land beyond the
    // shorter prefix and are ignored.
    std::swap_ranges(SmallArray, SmallArray + MaxPrefix, RHS.SmallArray);
    std::swap(NumNonEmpty, RHS.NumNonEmpty);
    std::swap(NumTombstones, RHS.NumTombstones);
    return;
  }

  // Both roles are bound before any pointer moves, since isSmall() changes its answer below.
  SmallPtrSetImplBase &Small = isSmall() ? *this : RHS;
  SmallPtrSetImplBase &Large = isSmall() ? RHS : *this;
  std::copy(Small.SmallArray, Small.SmallArray + Small.NumNonEmpty,
            Large.SmallArray);
  std::swap(Small.CurArraySize, Large.CurArraySize);
  std::swap(Small.NumNonEmpty, Large.NumNonEmpty);
  std::swap(Small.NumTombstones, Large.NumTombstones);
  // The heap table is handed over before Large falls back to its inline array, or its address
  // would be lost.
  Small.CurArray = Large.CurArray;
  Large.CurArray = Large.SmallArray;
}
