//===- RewriteRope.cpp - The current text of an edited file ---------------===//

#include "rewrite/RewriteRope.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

using namespace quorl;
using oxil::IntrusiveRefCntPtr;

namespace {

// Holds the text as a tree of pieces: leaves keep byte ranges of shared chunks in text order, and
// interior nodes cache the byte totals below them, so an offset is found by walking down past
// whole children. An edit first splits at its offset, because leaf insertion and erasure need a
// piece boundary there. A node that overflows hands its new right sibling to its parent, and at
// the top the tree makes a new root over both halves. Leaves are also chained, which lets the
// iterator move on without climbing. New text is copied into a chunk once; later edits change only
// the ranges.
class RopePieceBTreeLeaf;
class RopePieceBTreeInterior;

/// The common header: total bytes below and the kind of node.
class RopePieceBTreeNode {
public:
  // A full node splits into two halves of WidthFactor entries before the new entry goes in, so
  // either half has room for it.
  enum { WidthFactor = 8, MaxEntries = 2 * WidthFactor };

  bool isLeaf() const { return IsLeaf; }
  unsigned size() const { return Size; }

  // The destructor is neither virtual nor public, so nodes are deleted through here, where the
  // cast picks the destructor that frees pieces or children.
  void Destroy();
  /// Makes Offset a piece boundary; a node that had to split returns its
  /// new right sibling.
  RopePieceBTreeNode *split(unsigned Offset);
  // Offset must already be a piece boundary. As with split, a non-null result is a new right
  // sibling the caller must link in.
  RopePieceBTreeNode *insert(unsigned Offset, const RopePiece &R);
  // Offset must be a piece boundary, but the end of the range may fall inside a piece.
  void erase(unsigned Offset, unsigned NumBytes);

protected:
  explicit RopePieceBTreeNode(bool IsLeaf) : IsLeaf(IsLeaf) {}
  ~RopePieceBTreeNode() = default;

  // Cached, so each change to pieces or children has to adjust it; the offset walks of the parents
  // rely on it.
  unsigned Size = 0;
  bool IsLeaf;
};

/// Up to 16 pieces, chained to the next leaf in text order.
class RopePieceBTreeLeaf : public RopePieceBTreeNode {
public:
  RopePieceBTreeLeaf() : RopePieceBTreeNode(true) {}
  // Unlinking first keeps the neighbours from pointing at a freed leaf. A leaf that is the whole
  // tree has both links null and skips it.
  ~RopePieceBTreeLeaf() {
    if (PrevLeaf || NextLeaf)
      removeFromLeafInOrder();
    clear();
  }

  bool isFull() const { return NumPieces == MaxEntries; }
  // Assigning an empty piece to each slot drops its reference to the chunk. The chain links stay
  // as they are.
  void clear() {
    while (NumPieces)
      Pieces[--NumPieces] = RopePiece();
    Size = 0;
  }
  unsigned getNumPieces() const { return NumPieces; }
  const RopePiece &getPiece(unsigned I) const { return Pieces[I]; }
  const RopePieceBTreeLeaf *getNextLeafInOrder() const { return NextLeaf; }

  /// Links this leaf into the chain right after Node.
  void insertAfterLeafInOrder(RopePieceBTreeLeaf *Node) {
    PrevLeaf = &Node->NextLeaf;
    // The old successor is now reached through this leaf's NextLeaf, so its back pointer moves
    // there. *PrevLeaf still holds that successor until the last assignment, which therefore has
    // to come last.
    if (*PrevLeaf)
      (*PrevLeaf)->PrevLeaf = &NextLeaf;
    NextLeaf = *PrevLeaf;
    *PrevLeaf = this;
  }
  void removeFromLeafInOrder() {
    if (PrevLeaf) {
      *PrevLeaf = NextLeaf;
      if (NextLeaf)
        NextLeaf->PrevLeaf = PrevLeaf;
    } else if (NextLeaf) {
      // This was the first leaf, so its successor becomes the first and has no link pointing at
      // it.
      NextLeaf->PrevLeaf = nullptr;
    }
  }
  void FullRecomputeSizeLocally() {
    Size = 0;
    for (unsigned I = 0, E = NumPieces; I != E; ++I)
      Size += Pieces[I].size();
  }

  RopePieceBTreeNode *split(unsigned Offset);
  RopePieceBTreeNode *insert(unsigned Offset, const RopePiece &R);
  void erase(unsigned Offset, unsigned NumBytes);

private:
  // Slots from NumPieces on hold empty pieces, so they keep no chunk alive.
  unsigned char NumPieces = 0;
  RopePiece Pieces[MaxEntries];
  RopePieceBTreeLeaf **PrevLeaf = nullptr; ///< the previous leaf's NextLeaf
  RopePieceBTreeLeaf *NextLeaf = nullptr;
};

/// Up to 16 children.
class RopePieceBTreeInterior : public RopePieceBTreeNode {
public:
  RopePieceBTreeInterior() : RopePieceBTreeNode(false) {}
  // Makes a new root over the two halves of a split one and takes ownership of both.
  RopePieceBTreeInterior(RopePieceBTreeNode *LHS, RopePieceBTreeNode *RHS)
      : RopePieceBTreeNode(false) {
    Children[0] = LHS;
    Children[1] = RHS;
    NumChildren = 2;
    Size = LHS->size() + RHS->size();
  }
  ~RopePieceBTreeInterior() {
    for (unsigned I = 0, E = NumChildren; I != E; ++I)
      Children[I]->Destroy();
  }

  bool isFull() const { return NumChildren == MaxEntries; }
  unsigned getNumChildren() const { return NumChildren; }
  const RopePieceBTreeNode *getChild(unsigned I) const { return Children[I]; }
  RopePieceBTreeNode *getChild(unsigned I) { return Children[I]; }
  void FullRecomputeSizeLocally() {
    Size = 0;
    for (unsigned I = 0, E = NumChildren; I != E; ++I)
      Size += Children[I]->size();
  }

  RopePieceBTreeNode *split(unsigned Offset);
  RopePieceBTreeNode *insert(unsigned Offset, const RopePiece &R);
  /// Puts RHS right after child I; returns a new right sibling when this
  /// node had to split.
  RopePieceBTreeNode *HandleChildPiece(unsigned I, RopePieceBTreeNode *RHS);
  void erase(unsigned Offset, unsigned NumBytes);

private:
  // Slots from NumChildren on are uninitialized or stale and must not be read.
  unsigned char NumChildren = 0;
  RopePieceBTreeNode *Children[MaxEntries];
};

// The null result for the other kind doubles as the type test; N itself must not be null.
RopePieceBTreeLeaf *asLeaf(RopePieceBTreeNode *N) {
  return N->isLeaf() ? static_cast<RopePieceBTreeLeaf *>(N) : nullptr;
}
const RopePieceBTreeLeaf *asLeaf(const RopePieceBTreeNode *N) {
  return N->isLeaf() ? static_cast<const RopePieceBTreeLeaf *>(N) : nullptr;
}
RopePieceBTreeInterior *asInterior(RopePieceBTreeNode *N) {
  return N->isLeaf() ? nullptr : static_cast<RopePieceBTreeInterior *>(N);
}
const RopePieceBTreeInterior *asInterior(const RopePieceBTreeNode *N) {
  return N->isLeaf() ? nullptr
                     : static_cast<const RopePieceBTreeInterior *>(N);
}

//===----------------------------------------------------------------------===//
// Leaves
//===----------------------------------------------------------------------===//

RopePieceBTreeNode *RopePieceBTreeLeaf::split(unsigned Offset) {
  // Both ends are boundaries already. Ruling them out also ensures that the walk below stops at a
  // piece.
  if (Offset == 0 || Offset == size())
    return nullptr;
  unsigned PieceOffs = 0, I = 0;
  while (Offset >= PieceOffs + Pieces[I].size()) {
    PieceOffs += Pieces[I].size();
    ++I;
  }
  if (PieceOffs == Offset)
    return nullptr;

  unsigned IntraPieceOffset = Offset - PieceOffs;
  // Cutting 4 bytes into a piece [100, 110) gives the tail [104, 110) and leaves [100, 104). Both
  // refer to the same chunk, and no text is copied. The tail must be taken before EndOffs is cut.
  RopePiece Tail(Pieces[I].StrData, Pieces[I].StartOffs + IntraPieceOffset,
                 Pieces[I].EndOffs);
  // Size falls by the length of the tail here, because insert adds that length again.
  Size -= Pieces[I].size();
  Pieces[I].EndOffs = Pieces[I].StartOffs + IntraPieceOffset;
  Size += Pieces[I].size();
  return insert(Offset, Tail);
}

RopePieceBTreeNode *RopePieceBTreeLeaf::insert(unsigned Offset,
                                               const RopePiece &R) {
  if (!isFull()) {
    unsigned I = 0, E = getNumPieces();
    if (Offset == size()) {
      I = E;
    } else {
      // A split point is guaranteed at Offset.
      unsigned SlotOffs = 0;
      // With pieces of 3 and 5 bytes, Offset 3 stops at I = 1, so the new piece goes before the
      // one that started there.
      for (; Offset > SlotOffs; ++I)
        SlotOffs += getPiece(I).size();
      assert(SlotOffs == Offset && "insertion inside a piece");
    }
    Size += R.size();
    for (; I != E; --E)
      Pieces[E] = Pieces[E - 1];
    Pieces[I] = R;
    ++NumPieces;
    return nullptr;
  }

  RopePieceBTreeLeaf *NewNode = new RopePieceBTreeLeaf();
  std::copy(&Pieces[WidthFactor], &Pieces[MaxEntries], &NewNode->Pieces[0]);
  // The copies in NewNode hold their own references; clearing the old slots releases the ones left
  // here.
  std::fill(&Pieces[WidthFactor], &Pieces[MaxEntries], RopePiece());
  NewNode->NumPieces = NumPieces = WidthFactor;
  NewNode->FullRecomputeSizeLocally();
  FullRecomputeSizeLocally();
  NewNode->insertAfterLeafInOrder(this);

  // With 16 pieces of 10 bytes, this half keeps 80. Offset 80 appends here, while Offset 100
  // becomes 20 in NewNode. Both halves have free slots now, so the nested call cannot split again.
  if (size() >= Offset)
    insert(Offset, R);
  else
    NewNode->insert(Offset - size(), R);
  return NewNode;
}

// Removes the fully covered pieces, then trims the next one. With pieces of 4, 6 and 5 bytes,
// erasing 8 at offset 4 drops the second piece and cuts 2 bytes off the third, leaving 4 and 3.
void RopePieceBTreeLeaf::erase(unsigned Offset, unsigned NumBytes) {
  unsigned PieceOffs = 0, I = 0;
  for (; Offset > PieceOffs; ++I)
    PieceOffs += getPiece(I).size();
  assert(PieceOffs == Offset && "erase must start at a piece boundary");

  unsigned StartPiece = I;
  for (; I != getNumPieces() && Offset + NumBytes > PieceOffs + getPiece(I).size();
       ++I)
    PieceOffs += getPiece(I).size();
  // A piece ending exactly where the range ends counts as covered; otherwise trimming would leave
  // it with zero bytes.
  if (I != getNumPieces() &&
      Offset + NumBytes == PieceOffs + getPiece(I).size()) {
    PieceOffs += getPiece(I).size();
    ++I;
  }

  // Pieces StartPiece to I - 1 are covered completely.
  if (I != StartPiece) {
    unsigned NumDeleted = I - StartPiece;
    for (; I != getNumPieces(); ++I)
      Pieces[I - NumDeleted] = Pieces[I];
    std::fill(&Pieces[getNumPieces() - NumDeleted], &Pieces[getNumPieces()],
              RopePiece());
    NumPieces -= NumDeleted;
    unsigned CoverBytes = PieceOffs - Offset;
    NumBytes -= CoverBytes;
    Size -= CoverBytes;
  }
  if (NumBytes == 0)
    return;

  // The rest lies at the start of the next piece.
  assert(StartPiece < getNumPieces() && "erase past the end of the leaf");
  // Only the start of the range moves; the bytes stay in the chunk, which other pieces may share.
  Pieces[StartPiece].StartOffs += NumBytes;
  Size -= NumBytes;
}

//===----------------------------------------------------------------------===//
// Interior nodes
//===----------------------------------------------------------------------===//

RopePieceBTreeNode *RopePieceBTreeInterior::split(unsigned Offset) {
  if (Offset == 0 || Offset == size())
    return nullptr;
  unsigned ChildOffset = 0, I = 0;
  for (; Offset >= ChildOffset + getChild(I)->size(); ++I)
    ChildOffset += getChild(I)->size();
  // A boundary between two children is a piece boundary too.
  if (ChildOffset == Offset)
    return nullptr;
  if (RopePieceBTreeNode *RHS = getChild(I)->split(Offset - ChildOffset))
    return HandleChildPiece(I, RHS);
  return nullptr;
}

RopePieceBTreeNode *RopePieceBTreeInterior::insert(unsigned Offset,
                                                   const RopePiece &R) {
  unsigned I = 0, E = getNumChildren();
  unsigned ChildOffs = 0;
  if (Offset == size()) {
    I = E - 1;
    ChildOffs = size() - getChild(I)->size();
  } else {
    // An offset between two children goes to the end of the left one: with children of 10 and 20
    // bytes, Offset 10 picks the first. The split walk picks the right one instead.
    for (; Offset > ChildOffs + getChild(I)->size(); ++I)
      ChildOffs += getChild(I)->size();
  }
  Size += R.size();
  if (RopePieceBTreeNode *RHS = getChild(I)->insert(Offset - ChildOffs, R))
    return HandleChildPiece(I, RHS);
  return nullptr;
}

RopePieceBTreeNode *
RopePieceBTreeInterior::HandleChildPiece(unsigned I, RopePieceBTreeNode *RHS) {
  if (!isFull()) {
    if (I + 1 != getNumChildren())
      std::memmove(&Children[I + 2], &Children[I + 1],
                   (getNumChildren() - I - 1) * sizeof(Children[0]));
    Children[I + 1] = RHS;
    ++NumChildren;
    return nullptr;
  }

  RopePieceBTreeInterior *NewNode = new RopePieceBTreeInterior();
  std::memcpy(&NewNode->Children[0], &Children[WidthFactor],
              WidthFactor * sizeof(Children[0]));
  NewNode->NumChildren = NumChildren = WidthFactor;
  // I = 7 stays in this node and RHS takes slot 8; I = 8 becomes child 0 of NewNode.
  if (I < WidthFactor)
    HandleChildPiece(I, RHS);
  else
    NewNode->HandleChildPiece(I - WidthFactor, RHS);
  // Totals are summed only after RHS is placed, because HandleChildPiece does not count it.
  NewNode->FullRecomputeSizeLocally();
  FullRecomputeSizeLocally();
  return NewNode;
}

// With three children of 10 bytes, erasing 20 at offset 4 cuts 6 from the first, destroys the
// second and takes 4 from the third. Nodes are not merged or rebalanced afterwards. The range must
// lie inside this node, as the walk has no bound of its own.
void RopePieceBTreeInterior::erase(unsigned Offset, unsigned NumBytes) {
  Size -= NumBytes;
  unsigned I = 0;
  for (; Offset >= getChild(I)->size(); ++I)
    Offset -= getChild(I)->size();

  while (NumBytes) {
    RopePieceBTreeNode *CurChild = getChild(I);
    // The comparison is strict so that a child covered to its last byte is destroyed below instead
    // of staying behind empty.
    if (Offset + NumBytes < CurChild->size()) {
      CurChild->erase(Offset, NumBytes);
      return;
    }
    if (Offset) {
      // The range starts inside this child: erase its tail.
      unsigned BytesFromChild = CurChild->size() - Offset;
      CurChild->erase(Offset, BytesFromChild);
      NumBytes -= BytesFromChild;
      Offset = 0;
      ++I;
      continue;
    }
    // The child is covered completely.
    NumBytes -= CurChild->size();
    CurChild->Destroy();
    --NumChildren;
    if (I != getNumChildren())
      std::memmove(&Children[I], &Children[I + 1],
                   (getNumChildren() - I) * sizeof(Children[0]));
  }
}

//===----------------------------------------------------------------------===//
// Dispatch
//===----------------------------------------------------------------------===//

void RopePieceBTreeNode::Destroy() {
  if (RopePieceBTreeLeaf *Leaf = asLeaf(this))
    delete Leaf;
  else
    delete asInterior(this);
}

// The leaf and interior methods hide this one, so the cast pointer reaches the real work rather
// than calling back here.
RopePieceBTreeNode *RopePieceBTreeNode::split(unsigned Offset) {
  if (RopePieceBTreeLeaf *Leaf = asLeaf(this))
    return Leaf->split(Offset);
  return asInterior(this)->split(Offset);
}

RopePieceBTreeNode *RopePieceBTreeNode::insert(unsigned Offset,
                                               const RopePiece &R) {
  if (RopePieceBTreeLeaf *Leaf = asLeaf(this))
    return Leaf->insert(Offset, R);
  return asInterior(this)->insert(Offset, R);
}

void RopePieceBTreeNode::erase(unsigned Offset, unsigned NumBytes) {
  if (RopePieceBTreeLeaf *Leaf = asLeaf(this))
    return Leaf->erase(Offset, NumBytes);
  return asInterior(this)->erase(Offset, NumBytes);
}

// Root is set from leaf and interior pointers alike, so this relies on the common header sitting
// at the start of both.
RopePieceBTreeNode *getRoot(void *P) {
  return static_cast<RopePieceBTreeNode *>(P);
}

} // namespace

//===----------------------------------------------------------------------===//
// Iterator
//===----------------------------------------------------------------------===//

RopePieceBTreeIterator::RopePieceBTreeIterator(const void *N) {
  const RopePieceBTreeNode *Node = static_cast<const RopePieceBTreeNode *>(N);
  while (const RopePieceBTreeInterior *IN = asInterior(Node))
    Node = IN->getChild(0);
  const RopePieceBTreeLeaf *Leaf = asLeaf(Node);
  // An empty tree is a single leaf without pieces. CurPiece then ends up null, which makes begin()
  // equal to end().
  while (Leaf && Leaf->getNumPieces() == 0)
    Leaf = Leaf->getNextLeafInOrder();
  CurNode = Leaf;
  CurPiece = Leaf ? &Leaf->getPiece(0) : nullptr;
  CurChar = 0;
}

// Must not be called at the end, where there is no leaf. The iterator points into a leaf's piece
// array, so an edit of the tree can invalidate it.
void RopePieceBTreeIterator::MoveToNextPiece() {
  const RopePieceBTreeLeaf *Leaf = static_cast<const RopePieceBTreeLeaf *>(CurNode);
  // Equality compares CurChar too, so without the reset a finished walk might never match end().
  CurChar = 0;
  if (CurPiece != &Leaf->getPiece(Leaf->getNumPieces() - 1)) {
    ++CurPiece;
    return;
  }
  do
    Leaf = Leaf->getNextLeafInOrder();
  while (Leaf && Leaf->getNumPieces() == 0);
  CurNode = Leaf;
  CurPiece = Leaf ? &Leaf->getPiece(0) : nullptr;
}

//===----------------------------------------------------------------------===//
// The tree
//===----------------------------------------------------------------------===//

RopePieceBTree::RopePieceBTree() : Root(new RopePieceBTreeLeaf()) {}

RopePieceBTree::RopePieceBTree(const RopePieceBTree &)
    : Root(new RopePieceBTreeLeaf()) {}

RopePieceBTree::~RopePieceBTree() { getRoot(Root)->Destroy(); }

unsigned RopePieceBTree::size() const { return getRoot(Root)->size(); }

void RopePieceBTree::clear() {
  // A root leaf is emptied and reused; a taller tree is freed and replaced by a new leaf.
  if (RopePieceBTreeLeaf *Leaf = asLeaf(getRoot(Root))) {
    Leaf->clear();
    return;
  }
  getRoot(Root)->Destroy();
  Root = new RopePieceBTreeLeaf();
}

// Inserting 3 bytes at offset 4 of a single 10-byte piece first splits it into 4 and 6, then gives
// 4, 3 and 6. Either step can replace Root, so it is read afresh each time.
void RopePieceBTree::insert(unsigned Offset, const RopePiece &R) {
  if (RopePieceBTreeNode *RHS = getRoot(Root)->split(Offset))
    Root = new RopePieceBTreeInterior(getRoot(Root), RHS);
  if (RopePieceBTreeNode *RHS = getRoot(Root)->insert(Offset, R))
    Root = new RopePieceBTreeInterior(getRoot(Root), RHS);
}

// Only the start is split, as leaves trim a partly covered last piece themselves. Offset +
// NumBytes must not exceed size().
void RopePieceBTree::erase(unsigned Offset, unsigned NumBytes) {
  if (RopePieceBTreeNode *RHS = getRoot(Root)->split(Offset))
    Root = new RopePieceBTreeInterior(getRoot(Root), RHS);
  getRoot(Root)->erase(Offset, NumBytes);
  // Erasing everything can leave an interior root without children, which
  // the next insertion could not descend into: start over from a leaf.
  if (getRoot(Root)->size() == 0)
    clear();
}

//===----------------------------------------------------------------------===//
// RewriteRope
//===----------------------------------------------------------------------===//

namespace {

// The count starts at 0 and the first smart pointer raises it to 1. The block is allocated as a
// char array because Release frees it with delete[] on a char pointer.
RopeRefCountString *newChunk(size_t AllocSize) {
  char *Mem = new char[AllocSize];
  return new (Mem) RopeRefCountString{0};
}

} // namespace

RopePiece RewriteRope::MakeRopeString(const char *Start, const char *End) {
  assert(Start != End && "empty rope strings are never made");
  unsigned Len = unsigned(End - Start);

  // AllocOffs starts at AllocChunkSize, so the first text never fits and the null AllocBuffer is
  // not touched. At AllocOffs 4000, 80 bytes still fit and 81 do not. Bytes are added only behind
  // those already handed out, so existing pieces keep their text.
  if (AllocOffs + Len <= AllocChunkSize) {
    std::memcpy(AllocBuffer->data() + AllocOffs, Start, Len);
    AllocOffs += Len;
    return RopePiece(AllocBuffer, AllocOffs - Len, AllocOffs);
  }

  if (Len > AllocChunkSize) {
    // A large text gets a chunk of its own; the current chunk stays.
    RopeRefCountString *Res = newChunk(Len + 7);
    std::memcpy(Res->data(), Start, Len);
    return RopePiece(Res, 0, Len);
  }

  RopeRefCountString *Res =
      newChunk(sizeof(RopeRefCountString) + AllocChunkSize);
  std::memcpy(Res->data(), Start, Len);
  // The unused end of the previous chunk is given up; that chunk lives on as long as pieces refer
  // to it.
  AllocBuffer = Res;
  AllocOffs = Len;
  return RopePiece(AllocBuffer, 0, Len);
}
