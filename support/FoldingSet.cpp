//===- FoldingSet.cpp - Nodes stored once by their profile ----------------===//
//
// Bucket chains are singly linked through the nodes; the last node of a
// chain points back at its bucket with bit 0 set, which tells a node from a
// bucket without a separate end test.
//
//===----------------------------------------------------------------------===//

#include "support/FoldingSet.h"
#include "support/Hashing.h"
#include "support/MemAlloc.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

using namespace oxil;

unsigned FoldingSetNodeIDRef::ComputeHash() const {
  return unsigned(hashing::detail::hash_combine_range_impl(Data, Data + Size));
}

bool FoldingSetNodeIDRef::operator==(FoldingSetNodeIDRef RHS) const {
  if (Size != RHS.Size)
    return false;
  return Size == 0 || std::memcmp(Data, RHS.Data, Size * sizeof(*Data)) == 0;
}

namespace {

/// The node a chain pointer names, or null for a null head or the tagged
/// bucket address that ends a chain.
FoldingSetBase::Node *getNextPtr(void *NextInBucketPtr) {
  if (reinterpret_cast<uintptr_t>(NextInBucketPtr) & 1)
    return nullptr;
  return static_cast<FoldingSetBase::Node *>(NextInBucketPtr);
}

void **getBucketFor(unsigned Hash, void **Buckets, unsigned NumBuckets) {
  return Buckets + (Hash & (NumBuckets - 1));
}

} // namespace

void **FoldingSetBase::AllocateBuckets(unsigned Count) {
  // Exhaustion ends the process with the out-of-memory report.
  void **Buckets = static_cast<void **>(safe_calloc(Count + 1, sizeof(void *)));
  // The end marker stops a walk over all buckets without a bound check.
  Buckets[Count] = reinterpret_cast<void *>(~uintptr_t(0));
  return Buckets;
}

FoldingSetBase::FoldingSetBase(unsigned Log2InitSize) {
  assert(Log2InitSize < 32 && "bad initial bucket count");
  bucketCount = 1U << Log2InitSize;
  bucketHeads = AllocateBuckets(bucketCount);
  nodeCount = 0;
}

FoldingSetBase::~FoldingSetBase() { std::free(bucketHeads); }

FoldingSetBase::Node *
FoldingSetBase::FindNodeOrInsertPos(const FoldingSetNodeID &ID,
                                    void *&InsertPos) {
  unsigned IDHash = ID.ComputeHash();
  void **Bucket = getBucketFor(IDHash, bucketHeads, bucketCount);
  void *Probe = *Bucket;

  InsertPos = nullptr;
  FoldingSetNodeID TempID;
  while (Node *N = getNextPtr(Probe)) {
    if (nodeEquals(N, ID, IDHash, TempID))
      return N;
    TempID.clear();
    Probe = N->getNextInBucket();
  }

  InsertPos = Bucket;
  return nullptr;
}

void FoldingSetBase::InsertNode(Node *N, void *InsertPos) {
  assert(!N->getNextInBucket() && "node is already in a set");
  // Keep the average chain at two nodes at most.
  if (nodeCount + 1 > bucketCount * 2) {
    GrowHashTable();
    FoldingSetNodeID TempID;
    InsertPos = getBucketFor(computeNodeHash(N, TempID), bucketHeads,
                             bucketCount);
  }

  ++nodeCount;
  void **Bucket = static_cast<void **>(InsertPos);
  void *Next = *Bucket;
  // The first node of a bucket ends the chain: it points at the bucket.
  if (!Next)
    Next = reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(Bucket) | 1);
  N->SetNextInBucket(Next);
  *Bucket = N;
}

void FoldingSetBase::GrowHashTable() { GrowBucketCount(bucketCount * 2); }

void FoldingSetBase::GrowBucketCount(unsigned NewBucketCount) {
  assert((NewBucketCount & (NewBucketCount - 1)) == 0 &&
         "bucket count must be a power of two");
  assert(NewBucketCount > bucketCount && "buckets only grow");
  void **OldBuckets = bucketHeads;
  unsigned OldBucketCount = bucketCount;

  bucketHeads = AllocateBuckets(NewBucketCount);
  bucketCount = NewBucketCount;
  nodeCount = 0;

  FoldingSetNodeID TempID;
  for (unsigned I = 0; I != OldBucketCount; ++I) {
    void *Probe = OldBuckets[I];
    while (Node *N = getNextPtr(Probe)) {
      Probe = N->getNextInBucket();
      N->SetNextInBucket(nullptr);
      unsigned Hash = computeNodeHash(N, TempID);
      TempID.clear();
      InsertNode(N, getBucketFor(Hash, bucketHeads, bucketCount));
    }
  }

  std::free(OldBuckets);
}
