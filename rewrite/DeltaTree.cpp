//===- DeltaTree.cpp - Offset changes of an edited text -------------------===//

#include "rewrite/DeltaTree.h"

#include <cassert>
#include <cstring>

using namespace quorl;

namespace {

// One shift: positions above FileLoc move by Delta, while FileLoc itself does not. With +3 at 10
// and -2 at 20, getDeltaAt gives 0 for 10, 3 for 11 and 1 for 21.
struct SourceDelta {
  unsigned FileLoc;
  int Delta;
};

class DeltaTreeInteriorNode;

/// A leaf: up to 15 values sorted by position, and the sum of all deltas
/// in and below the node.
class DeltaTreeNode {
public:
  // Result of a split: LHS is the node that was split, reused for the lower half, RHS is a new
  // node, and Split is the value that lies between them and is now in neither.
  struct InsertResult {
    DeltaTreeNode *LHS, *RHS;
    SourceDelta Split;
  };

  // The odd maximum of 15 lets a full node split evenly into 7 values, a median and 7 values.
  enum { WidthFactor = 8, MaxValues = 2 * WidthFactor - 1 };

  explicit DeltaTreeNode(bool IsLeaf = true) : IsLeaf(IsLeaf) {}

  bool isLeaf() const { return IsLeaf; }
  int getFullDelta() const { return FullDelta; }
  bool isFull() const { return NumValuesUsed == MaxValues; }
  unsigned getNumValuesUsed() const { return NumValuesUsed; }
  const SourceDelta &getValue(unsigned I) const { return Values[I]; }

  /// Inserts Delta at FileIndex below this node; true when the node split,
  /// with the halves and the median in InsertRes.
  bool DoInsertion(unsigned FileIndex, int Delta, InsertResult *InsertRes);
  /// Moves the upper half to a new node and the median out.
  void DoSplit(InsertResult &InsertRes);
  void RecomputeFullDeltaLocally();
  void Destroy();

protected:
  friend class DeltaTreeInteriorNode;

  SourceDelta Values[MaxValues];
  unsigned char NumValuesUsed = 0;
  bool IsLeaf;
  // Must stay equal to the deltas of this node's own values plus the FullDelta of its children,
  // because lookups add it instead of walking a subtree.
  int FullDelta = 0;
};

/// An interior node: a node with n values has n + 1 children.
class DeltaTreeInteriorNode : public DeltaTreeNode {
public:
  // Leaves Children unset; DoSplit must fill them before the node can be destroyed, since the
  // destructor visits NumValuesUsed + 1 of them.
  DeltaTreeInteriorNode() : DeltaTreeNode(false) {}
  explicit DeltaTreeInteriorNode(const InsertResult &IR)
      : DeltaTreeNode(false) {
    Children[0] = IR.LHS;
    Children[1] = IR.RHS;
    Values[0] = IR.Split;
    FullDelta =
        IR.LHS->getFullDelta() + IR.RHS->getFullDelta() + IR.Split.Delta;
    NumValuesUsed = 1;
  }
  ~DeltaTreeInteriorNode() {
    for (unsigned I = 0, E = NumValuesUsed + 1; I != E; ++I)
      Children[I]->Destroy();
  }

  DeltaTreeNode *getChild(unsigned I) { return Children[I]; }
  const DeltaTreeNode *getChild(unsigned I) const { return Children[I]; }

private:
  friend class DeltaTreeNode;
  // Children[I] holds positions below Values[I], and Children[I + 1] those above it. The node owns
  // its children.
  DeltaTreeNode *Children[2 * WidthFactor];
};

DeltaTreeInteriorNode *asInterior(DeltaTreeNode *N) {
  return N->isLeaf() ? nullptr : static_cast<DeltaTreeInteriorNode *>(N);
}
const DeltaTreeInteriorNode *asInterior(const DeltaTreeNode *N) {
  return N->isLeaf() ? nullptr : static_cast<const DeltaTreeInteriorNode *>(N);
}

// Nodes have no virtual destructor, so the delete must go through the real type; otherwise the
// children of an interior node would leak.
void DeltaTreeNode::Destroy() {
  if (DeltaTreeInteriorNode *IN = asInterior(this))
    delete IN;
  else
    delete this;
}

void DeltaTreeNode::RecomputeFullDeltaLocally() {
  int NewFullDelta = 0;
  for (unsigned I = 0, E = NumValuesUsed; I != E; ++I)
    NewFullDelta += Values[I].Delta;
  if (DeltaTreeInteriorNode *IN = asInterior(this))
    for (unsigned I = 0, E = NumValuesUsed + 1; I != E; ++I)
      NewFullDelta += IN->getChild(I)->getFullDelta();
  FullDelta = NewFullDelta;
}

bool DeltaTreeNode::DoInsertion(unsigned FileIndex, int Delta,
                                InsertResult *InsertRes) {
  // The change ends up somewhere in this subtree whichever path is taken, so the sum can be
  // updated first. If this node splits, DoSplit recomputes it.
  FullDelta += Delta;

  unsigned I = 0, E = NumValuesUsed;
  while (I != E && FileIndex > Values[I].FileLoc)
    ++I;
  // A position occurs once in the tree, so a second change at the same place is merged here, even
  // in an interior node. Nothing grows, hence no split.
  if (I != E && Values[I].FileLoc == FileIndex) {
    Values[I].Delta += Delta;
    return false;
  }

  if (isLeaf()) {
    if (!isFull()) {
      if (I != E)
        std::memmove(&Values[I + 1], &Values[I], sizeof(Values[0]) * (E - I));
      Values[I] = SourceDelta{FileIndex, Delta};
      ++NumValuesUsed;
      return false;
    }
    assert(InsertRes && "a leaf split needs somewhere to report it");
    DoSplit(*InsertRes);
    // Equality was ruled out above. Each half has 7 values, so the nested insertion cannot split
    // and needs no result. Example: a full leaf holding 10, 20 to 150 splits around 80, and 85
    // goes to the front of the right half.
    if (InsertRes->Split.FileLoc > FileIndex)
      InsertRes->LHS->DoInsertion(FileIndex, Delta, nullptr);
    else
      InsertRes->RHS->DoInsertion(FileIndex, Delta, nullptr);
    return true;
  }

  DeltaTreeInteriorNode *IN = asInterior(this);
  if (!IN->Children[I]->DoInsertion(FileIndex, Delta, InsertRes))
    return false;

  // The child split: its median comes up into this node.
  if (!isFull()) {
    // Children move from I + 1 on, one slot beyond the values, because the new right half belongs
    // just after child I.
    if (I != E)
      std::memmove(&IN->Children[I + 2], &IN->Children[I + 1],
                   (E - I) * sizeof(IN->Children[0]));
    IN->Children[I] = InsertRes->LHS;
    IN->Children[I + 1] = InsertRes->RHS;
    if (I != E)
      std::memmove(&Values[I + 1], &Values[I], (E - I) * sizeof(Values[0]));
    Values[I] = InsertRes->Split;
    ++NumValuesUsed;
    return false;
  }

  // This node is full too: split it first, then place the child's median
  // and right half in the half they belong to.
  IN->Children[I] = InsertRes->LHS;
  // Saved because DoSplit reuses InsertRes for this node's own halves and would overwrite the
  // child's result.
  DeltaTreeNode *SubRHS = InsertRes->RHS;
  SourceDelta SubSplit = InsertRes->Split;
  DoSplit(*InsertRes);

  DeltaTreeInteriorNode *InsertSide =
      SubSplit.FileLoc < InsertRes->Split.FileLoc
          ? asInterior(InsertRes->LHS)
          : asInterior(InsertRes->RHS);
  I = 0;
  E = InsertSide->NumValuesUsed;
  while (I != E && SubSplit.FileLoc > InsertSide->Values[I].FileLoc)
    ++I;
  if (I != E)
    std::memmove(&InsertSide->Children[I + 2], &InsertSide->Children[I + 1],
                 (E - I) * sizeof(IN->Children[0]));
  InsertSide->Children[I + 1] = SubRHS;
  if (I != E)
    std::memmove(&InsertSide->Values[I + 1], &InsertSide->Values[I],
                 (E - I) * sizeof(Values[0]));
  InsertSide->Values[I] = SubSplit;
  ++InsertSide->NumValuesUsed;
  // DoSplit summed the halves while the child's median and right half were still detached, so
  // their deltas are added here.
  InsertSide->FullDelta += SubSplit.Delta + SubRHS->getFullDelta();
  return true;
}

void DeltaTreeNode::DoSplit(InsertResult &InsertRes) {
  assert(isFull() && "only a full node splits");
  DeltaTreeNode *NewNode;
  if (DeltaTreeInteriorNode *IN = asInterior(this)) {
    DeltaTreeInteriorNode *New = new DeltaTreeInteriorNode();
    // Of 16 children, the upper 8 go with the upper 7 values; the lower 8 stay here.
    std::memcpy(&New->Children[0], &IN->Children[WidthFactor],
                WidthFactor * sizeof(IN->Children[0]));
    NewNode = New;
  } else {
    NewNode = new DeltaTreeNode();
  }
  std::memcpy(&NewNode->Values[0], &Values[WidthFactor],
              (WidthFactor - 1) * sizeof(Values[0]));
  // The counts must be set before the sums are recomputed, as they bound which values and children
  // are added.
  NewNode->NumValuesUsed = NumValuesUsed = WidthFactor - 1;
  NewNode->RecomputeFullDeltaLocally();
  RecomputeFullDeltaLocally();

  InsertRes.LHS = this;
  InsertRes.RHS = NewNode;
  // The median still sits in slot 7, just past the reduced count, so it can be read here.
  InsertRes.Split = Values[WidthFactor - 1];
}

DeltaTreeNode *getRoot(void *Root) { return static_cast<DeltaTreeNode *>(Root); }

} // namespace

DeltaTree::DeltaTree() : Root(new DeltaTreeNode()) {}

// The copy gets its own empty root, so the two trees never share nodes.
DeltaTree::DeltaTree(const DeltaTree &RHS) : Root(new DeltaTreeNode()) {
  assert(getRoot(RHS.Root)->getNumValuesUsed() == 0 &&
         "only empty trees are copied");
  (void)RHS;
}

DeltaTree::~DeltaTree() { getRoot(Root)->Destroy(); }

// Sums the deltas at positions strictly below FileIndex, following one path from the root and
// taking whole subtrees left of it from their stored sums.
int DeltaTree::getDeltaAt(unsigned FileIndex) const {
  const DeltaTreeNode *Node = getRoot(Root);
  int Result = 0;
  while (true) {
    // Ends up as the number of values below FileIndex, which is also the index of the child to
    // descend into.
    unsigned NumValsGreater = 0;
    for (unsigned E = Node->getNumValuesUsed(); NumValsGreater != E;
         ++NumValsGreater) {
      const SourceDelta &Val = Node->getValue(NumValsGreater);
      if (Val.FileLoc >= FileIndex)
        break;
      Result += Val.Delta;
    }
    const DeltaTreeInteriorNode *IN = asInterior(Node);
    if (!IN)
      return Result;
    for (unsigned I = 0; I != NumValsGreater; ++I)
      Result += IN->getChild(I)->getFullDelta();
    // Everything in the child left of a value at FileIndex lies below it.
    if (NumValsGreater != Node->getNumValuesUsed() &&
        Node->getValue(NumValsGreater).FileLoc == FileIndex)
      return Result + IN->getChild(NumValsGreater)->getFullDelta();
    Node = IN->getChild(NumValsGreater);
  }
}

void DeltaTree::AddDelta(unsigned FileIndex, int Delta) {
  DeltaTreeNode *MyRoot = getRoot(Root);
  DeltaTreeNode::InsertResult InsertRes;
  // A split root becomes the left child of a new root, so the tree grows at the top and its leaves
  // all stay at the same depth.
  if (MyRoot->DoInsertion(FileIndex, Delta, &InsertRes))
    Root = new DeltaTreeInteriorNode(InsertRes);
}
