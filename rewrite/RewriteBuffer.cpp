//===- RewriteBuffer.cpp - The edit buffer of one file --------------------===//

#include "rewrite/RewriteBuffer.h"

#include "support/raw_ostream.h"

#include <cstdint>

using namespace quorl;

oxil::raw_ostream &RewriteBuffer::write(oxil::raw_ostream &Stream) const {
  for (iterator I = begin(), E = end(); I != E; I.MoveToNextPiece())
    Stream << I.piece();
  return Stream;
}

bool RewriteBuffer::ReplaceText(unsigned OrigOffset, unsigned OrigLength,
                                oxil::StringRef NewText) {
  // The rope checks nothing, so an edit outside the current text would
  // write outside it; an offset inside text erased before maps below 0.
  if (OrigOffset > (~0u - 1) / 2)
    return true; // no room for its index in the offset map
  int64_t RealOffset =
      int64_t(OrigOffset) + Deltas.getDeltaAt(2 * OrigOffset + 1);
  if (RealOffset < 0 || uint64_t(RealOffset) + OrigLength > Buffer.size())
    return true;
  if (OrigLength != 0)
    Buffer.erase(unsigned(RealOffset), OrigLength);
  if (!NewText.empty())
    Buffer.insert(unsigned(RealOffset), NewText.begin(), NewText.end());
  if (NewText.size() != OrigLength)
    Deltas.AddDelta(2 * OrigOffset + 1, int(NewText.size()) - int(OrigLength));
  return false;
}
