//===- FoldingSet.h - Nodes stored once by their profile --------*- C++ -*-===//
//
// A hash set of caller-owned nodes in which each distinct node is stored
// once. A node's identity is its profile, a list of 32-bit words; a lookup
// either finds the equal node or yields the place to insert a new one. Nodes
// carry their own chain link, so the set allocates nothing per node.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_FOLDINGSET_H
#define OXIL_SUPPORT_FOLDINGSET_H

#include "support/SmallVector.h"

#include <cstddef>
#include <cstdint>

namespace oxil {

/// A borrowed profile: a pointer to words and their count.
class FoldingSetNodeIDRef {
public:
  FoldingSetNodeIDRef() = default;
  FoldingSetNodeIDRef(const unsigned *Data, size_t Size)
      : Data(Data), Size(Size) {}

  /// The hash of the words' bytes in memory order, truncated to 32 bits.
  unsigned ComputeHash() const;

  bool operator==(FoldingSetNodeIDRef RHS) const;
  bool operator!=(FoldingSetNodeIDRef RHS) const { return !(*this == RHS); }

  const unsigned *getData() const { return Data; }
  size_t getSize() const { return Size; }

private:
  const unsigned *Data = nullptr;
  size_t Size = 0;
};

/// A profile under construction; profiles of up to 32 words stay inline.
class FoldingSetNodeID {
public:
  FoldingSetNodeID() = default;

  /// Appends the low 32 bits, then the high 32 bits.
  void AddInteger(uint64_t I) {
    Bits.push_back(unsigned(I));
    Bits.push_back(unsigned(I >> 32));
  }
  void AddPointer(const void *Ptr) {
    AddInteger(uint64_t(reinterpret_cast<uintptr_t>(Ptr)));
  }

  void clear() { Bits.clear(); }

  unsigned ComputeHash() const {
    return FoldingSetNodeIDRef(Bits.data(), Bits.size()).ComputeHash();
  }

  bool operator==(const FoldingSetNodeID &RHS) const {
    return *this == FoldingSetNodeIDRef(RHS.Bits.data(), RHS.Bits.size());
  }
  bool operator==(FoldingSetNodeIDRef RHS) const {
    return FoldingSetNodeIDRef(Bits.data(), Bits.size()) == RHS;
  }
  bool operator!=(const FoldingSetNodeID &RHS) const { return !(*this == RHS); }
  bool operator!=(FoldingSetNodeIDRef RHS) const { return !(*this == RHS); }

  size_t size() const { return Bits.size(); }
  const unsigned *data() const { return Bits.data(); }

private:
  SmallVector<unsigned, 32> Bits;
};

/// The untyped core: the bucket table and the chain walks. The concrete set
/// says how a node's profile is obtained.
class FoldingSetBase {
public:
  /// What every stored node carries: the next node of its chain or, for
  /// the last node, its bucket's address with bit 0 set; null outside a set.
  class Node {
  public:
    Node() = default;

    void *getNextInBucket() const { return NextInBucket; }
    void SetNextInBucket(void *N) { NextInBucket = N; }

  private:
    void *NextInBucket = nullptr;
  };

  FoldingSetBase(const FoldingSetBase &) = delete;
  FoldingSetBase &operator=(const FoldingSetBase &) = delete;

  /// The number of nodes stored.
  unsigned size() const { return nodeCount; }
  bool empty() const { return nodeCount == 0; }
  /// The number of buckets, a power of two.
  unsigned capacity() const { return bucketCount; }

protected:
  /// Starts with 2^Log2InitSize buckets.
  explicit FoldingSetBase(unsigned Log2InitSize = 6);
  virtual ~FoldingSetBase();

  /// Whether N's profile equals ID (whose hash is IDHash); TempID is
  /// scratch space, empty on entry.
  virtual bool nodeEquals(Node *N, const FoldingSetNodeID &ID, unsigned IDHash,
                          FoldingSetNodeID &TempID) const = 0;
  /// The hash of N's profile; TempID is scratch space, empty on entry.
  virtual unsigned computeNodeHash(Node *N, FoldingSetNodeID &TempID) const = 0;

  /// The node equal to ID with InsertPos null, or null with InsertPos the
  /// bucket where such a node belongs.
  Node *FindNodeOrInsertPos(const FoldingSetNodeID &ID, void *&InsertPos);
  /// Links N, which is in no set, at the head of the bucket InsertPos that
  /// FindNodeOrInsertPos gave; grows the table first when it is full.
  void InsertNode(Node *N, void *InsertPos);

private:
  void GrowHashTable();
  void GrowBucketCount(unsigned NewBucketCount);
  /// Count + 1 zeroed entries, the last one the end marker.
  static void **AllocateBuckets(unsigned Count);

  void **bucketHeads;   ///< Null for an empty bucket, else the first node.
  unsigned bucketCount; ///< A power of two.
  unsigned nodeCount;
};

using FoldingSetNode = FoldingSetBase::Node;

/// How a set reads the profile of a T. The default asks the node itself:
/// `void Profile(FoldingSetNodeID &ID) const`.
template <typename T> struct FoldingSetTrait {
  static void Profile(const T &X, FoldingSetNodeID &ID) { X.Profile(ID); }
};

/// A folding set of nodes of type T, each derived from FoldingSetNode.
template <typename T> class FoldingSet final : public FoldingSetBase {
public:
  explicit FoldingSet(unsigned Log2InitSize = 6)
      : FoldingSetBase(Log2InitSize) {}

  T *FindNodeOrInsertPos(const FoldingSetNodeID &ID, void *&InsertPos) {
    return static_cast<T *>(FoldingSetBase::FindNodeOrInsertPos(ID, InsertPos));
  }
  void InsertNode(T *N, void *InsertPos) {
    FoldingSetBase::InsertNode(N, InsertPos);
  }

private:
  bool nodeEquals(Node *N, const FoldingSetNodeID &ID, unsigned,
                  FoldingSetNodeID &TempID) const override {
    FoldingSetTrait<T>::Profile(*static_cast<T *>(N), TempID);
    return TempID == ID;
  }
  unsigned computeNodeHash(Node *N, FoldingSetNodeID &TempID) const override {
    FoldingSetTrait<T>::Profile(*static_cast<T *>(N), TempID);
    return TempID.ComputeHash();
  }
};

} // namespace oxil

#endif // OXIL_SUPPORT_FOLDINGSET_H
