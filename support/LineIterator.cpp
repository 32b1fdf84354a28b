//===- LineIterator.cpp - Walking a buffer line by line -------------------===//

#include "support/LineIterator.h"

#include "support/MemoryBuffer.h"

using namespace oxil;

namespace {

// Walks a NUL-terminated buffer without copying, each line being a view into it. A constructor
// sets an empty line at the start; each later step resumes at the end of the current line, counts
// the line ends it crosses and scans to the next one. A NUL byte ends the walk and resets the
// iterator to match a default-constructed one.
bool isAtLineEnd(const char *P) {
  return *P == '\n' || (P[0] == '\r' && P[1] == '\n');
}

/// Steps over one line end; false when there is none at P.
bool skipIfAtLineEnd(const char *&P) {
  if (*P == '\n') {
    ++P;
    return true;
  }
  if (P[0] == '\r' && P[1] == '\n') {
    P += 2;
    return true;
  }
  return false;
}

} // namespace

line_iterator::line_iterator(const MemoryBuffer &Buf, bool SkipBlanks,
                             char CommentMarker)
    : CommentMarker(CommentMarker), SkipBlanks(SkipBlanks) {
  init(Buf.getBufferStart(), Buf.getBufferSize());
}

line_iterator::line_iterator(const MemoryBufferRef &Buf, bool SkipBlanks,
                             char CommentMarker)
    : CommentMarker(CommentMarker), SkipBlanks(SkipBlanks) {
  init(Buf.getBufferStart(), Buf.getBufferSize());
}

void line_iterator::init(const char *Start, size_t Size) {
  if (Size == 0) {
    Buffer = nullptr;
    return;
  }
  Buffer = Start;
  CurrentLine = StringRef(Start, 0);
  // A leading empty line is line 1 when blanks are kept.
  if (SkipBlanks || !isAtLineEnd(Start))
    advance();
}

void line_iterator::advance() {
  const char *Pos = CurrentLine.end();
  if (skipIfAtLineEnd(Pos))
    ++LineNumber;
  if (!SkipBlanks && isAtLineEnd(Pos)) {
    // An empty line comes next.
  } else if (CommentMarker == '\0') {
    while (skipIfAtLineEnd(Pos))
      ++LineNumber;
  } else {
    while (true) {
      if (isAtLineEnd(Pos) && !SkipBlanks)
        break;
      // Pos is at the start of a line here, so a marker further along does not count.
      if (*Pos == CommentMarker) {
        do {
          ++Pos;
        } while (*Pos != '\0' && !isAtLineEnd(Pos));
      }
      if (!skipIfAtLineEnd(Pos))
        break;
      ++LineNumber;
    }
  }

  if (*Pos == '\0') {
    Buffer = nullptr;
    CurrentLine = StringRef();
    return;
  }
  size_t Length = 0;
  while (Pos[Length] != '\0' && !isAtLineEnd(&Pos[Length]))
    ++Length;
  CurrentLine = StringRef(Pos, Length);
}
