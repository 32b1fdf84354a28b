//===- RewriteBuffer.h - The edit buffer of one file ------------*- C++ -*-===//
//
// The current text of one edited file together with the map from offsets
// of its unedited text to offsets of the current one, so that edits are
// always addressed in unedited offsets, in any order. The text is a rope
// (RewriteRope.h), the map a delta tree (DeltaTree.h); the rewriter that
// keeps one buffer per file is in Rewriter.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_REWRITE_REWRITEBUFFER_H
#define QUORL_REWRITE_REWRITEBUFFER_H

#include "rewrite/DeltaTree.h"
#include "rewrite/RewriteRope.h"
#include "support/StringRef.h"

namespace oxil {
class raw_ostream;
}

namespace quorl {

class RewriteBuffer {
public:
  using iterator = RewriteRope::const_iterator;

  iterator begin() const { return Buffer.begin(); }
  iterator end() const { return Buffer.end(); }
  /// The size of the current text.
  unsigned size() const { return Buffer.size(); }

  /// Starts over from Input as the unedited text.
  void Initialize(oxil::StringRef Input) {
    Buffer.assign(Input.begin(), Input.end());
  }

  /// Writes the current text, piece by piece.
  oxil::raw_ostream &write(oxil::raw_ostream &Stream) const;

  /// Where the unedited offset lies in the current text: after the text
  /// inserted at it when AfterInserts is set, before it otherwise.
  unsigned getMappedOffset(unsigned OrigOffset,
                           bool AfterInserts = false) const {
    return OrigOffset + Deltas.getDeltaAt(2 * OrigOffset + AfterInserts);
  }

  /// Replaces OrigLength bytes at the unedited offset OrigOffset by
  /// NewText. A later edit at the same unedited offset works where the
  /// earlier one began: its text goes first, its erasure starts there.
  /// An edit that does not fit the current text (an offset past it, or
  /// inside text erased before) is refused without a change: true.
  bool ReplaceText(unsigned OrigOffset, unsigned OrigLength,
                   oxil::StringRef NewText);

private:
  /// Index 2 x offset + 1 holds the size changes made at an unedited
  /// offset; 2 x offset is the position just before them.
  DeltaTree Deltas;
  RewriteRope Buffer;
};

} // namespace quorl

#endif // QUORL_REWRITE_REWRITEBUFFER_H
