//===- DeltaTree.h - Offset changes of an edited text -----------*- C++ -*-===//
//
// A B-tree mapping positions of an unedited text to the sum of the size
// changes made before them, so an edit buffer can translate unedited
// offsets into current ones. The text itself lives in RewriteRope.h; the
// edit buffer that combines both is in RewriteBuffer.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_REWRITE_DELTATREE_H
#define QUORL_REWRITE_DELTATREE_H

namespace quorl {

class DeltaTree {
public:
  DeltaTree();
  /// Only empty trees are copied; the copy is a new empty tree.
  DeltaTree(const DeltaTree &);
  DeltaTree &operator=(const DeltaTree &) = delete;
  ~DeltaTree();

  /// The sum of the deltas stored at positions strictly below Index.
  int getDeltaAt(unsigned Index) const;

  /// Adds Delta at Index (to the value already there, if any).
  void AddDelta(unsigned Index, int Delta);

private:
  void *Root; ///< the root node
};

} // namespace quorl

#endif // QUORL_REWRITE_DELTATREE_H
