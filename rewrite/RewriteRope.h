//===- RewriteRope.h - The current text of an edited file -------*- C++ -*-===//
//
// A rope of pieces cut from shared, reference-counted chunks, held in a
// B-tree so edits anywhere in a large text stay cheap. Small insertions
// share 4080-byte chunks; large ones get a chunk of their own. The offset
// map of an edit is in DeltaTree.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_REWRITE_REWRITEROPE_H
#define QUORL_REWRITE_REWRITEROPE_H

#include "support/IntrusiveRefCntPtr.h"
#include "support/StringRef.h"

#include <cstddef>
#include <iterator>

namespace quorl {

/// A reference count followed by the chunk's bytes, in one block.
struct RopeRefCountString {
  unsigned RefCount;

  char *data() { return reinterpret_cast<char *>(this + 1); }
  const char *data() const { return reinterpret_cast<const char *>(this + 1); }
  void Retain() { ++RefCount; }
  void Release() {
    if (--RefCount == 0)
      delete[] reinterpret_cast<char *>(this);
  }
};

/// Bytes [StartOffs, EndOffs) of a shared chunk.
struct RopePiece {
  oxil::IntrusiveRefCntPtr<RopeRefCountString> StrData;
  unsigned StartOffs = 0;
  unsigned EndOffs = 0;

  RopePiece() = default;
  RopePiece(oxil::IntrusiveRefCntPtr<RopeRefCountString> Str, unsigned Start,
            unsigned End)
      : StrData(std::move(Str)), StartOffs(Start), EndOffs(End) {}

  const char &operator[](unsigned Offset) const {
    return StrData->data()[Offset + StartOffs];
  }
  unsigned size() const { return EndOffs - StartOffs; }
};

/// Walks a piece tree piece by piece (and byte by byte).
class RopePieceBTreeIterator {
public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = const char;
  using difference_type = std::ptrdiff_t;
  using pointer = value_type *;
  using reference = value_type &;

  /// The end iterator.
  RopePieceBTreeIterator() = default;
  explicit RopePieceBTreeIterator(const void *N);

  char operator*() const { return (*CurPiece)[CurChar]; }
  bool operator==(const RopePieceBTreeIterator &RHS) const {
    return CurPiece == RHS.CurPiece && CurChar == RHS.CurChar;
  }
  bool operator!=(const RopePieceBTreeIterator &RHS) const {
    return !(*this == RHS);
  }
  RopePieceBTreeIterator &operator++() {
    if (CurChar + 1 < CurPiece->size())
      ++CurChar;
    else
      MoveToNextPiece();
    return *this;
  }

  /// The rest of the current piece.
  oxil::StringRef piece() const {
    return oxil::StringRef(&(*CurPiece)[0], CurPiece->size());
  }
  void MoveToNextPiece();

private:
  const void *CurNode = nullptr;             ///< the current leaf
  const RopePiece *CurPiece = nullptr;       ///< null at the end
  unsigned CurChar = 0;                      ///< index within the piece
};

/// A B-tree of rope pieces in text order.
class RopePieceBTree {
public:
  using iterator = RopePieceBTreeIterator;

  RopePieceBTree();
  /// Copying gives a new empty tree.
  RopePieceBTree(const RopePieceBTree &RHS);
  RopePieceBTree &operator=(const RopePieceBTree &) = delete;
  ~RopePieceBTree();

  iterator begin() const { return iterator(Root); }
  iterator end() const { return iterator(); }
  unsigned size() const;
  bool empty() const { return size() == 0; }

  void clear();
  void insert(unsigned Offset, const RopePiece &R);
  void erase(unsigned Offset, unsigned NumBytes);

private:
  void *Root;
};

/// The current text of an edit buffer.
class RewriteRope {
public:
  using iterator = RopePieceBTree::iterator;
  using const_iterator = RopePieceBTree::iterator;

  RewriteRope() = default;
  RewriteRope(const RewriteRope &RHS) : Chunks(RHS.Chunks) {}
  RewriteRope &operator=(const RewriteRope &) = delete;

  iterator begin() const { return Chunks.begin(); }
  iterator end() const { return Chunks.end(); }
  unsigned size() const { return Chunks.size(); }
  bool empty() const { return size() == 0; }

  void clear() { Chunks.clear(); }

  /// Replaces the whole text by [Start, End).
  void assign(const char *Start, const char *End) {
    clear();
    if (Start != End)
      Chunks.insert(0, MakeRopeString(Start, End));
  }

  void insert(unsigned Offset, const char *Start, const char *End) {
    if (Start == End)
      return;
    Chunks.insert(Offset, MakeRopeString(Start, End));
  }

  void erase(unsigned Offset, unsigned NumBytes) {
    if (NumBytes == 0)
      return;
    Chunks.erase(Offset, NumBytes);
  }

  /// Copies [Start, End) into chunk memory and returns its piece.
  RopePiece MakeRopeString(const char *Start, const char *End);

private:
  enum { AllocChunkSize = 4080 };

  RopePieceBTree Chunks;
  oxil::IntrusiveRefCntPtr<RopeRefCountString> AllocBuffer;
  unsigned AllocOffs = AllocChunkSize;
};

} // namespace quorl

#endif // QUORL_REWRITE_REWRITEROPE_H
