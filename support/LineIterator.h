//===- LineIterator.h - Walking a buffer line by line -----------*- C++ -*-===//
//
// A forward iterator over the lines of a NUL-terminated memory buffer
// (MemoryBuffer.h), optionally skipping blank lines and lines that start
// with a comment marker. Lines end at "\n" or "\r\n".
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_LINEITERATOR_H
#define OXIL_SUPPORT_LINEITERATOR_H

#include "support/StringRef.h"

#include <cstdint>
#include <iterator>

namespace oxil {

class MemoryBuffer;
class MemoryBufferRef;

class line_iterator {
public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = StringRef;
  using difference_type = std::ptrdiff_t;
  using pointer = const StringRef *;
  using reference = const StringRef &;

  /// The end iterator.
  line_iterator() = default;
  explicit line_iterator(const MemoryBuffer &Buffer, bool SkipBlanks = true,
                         char CommentMarker = '\0');
  explicit line_iterator(const MemoryBufferRef &Buffer, bool SkipBlanks = true,
                         char CommentMarker = '\0');

  bool is_at_end() const { return Buffer == nullptr; }
  bool is_at_eof() const { return is_at_end(); }
  /// The number of the current line, counting from 1.
  int64_t line_number() const { return LineNumber; }

  reference operator*() const { return CurrentLine; }
  pointer operator->() const { return &CurrentLine; }
  line_iterator &operator++() {
    advance();
    return *this;
  }
  line_iterator operator++(int) {
    line_iterator Tmp(*this);
    advance();
    return Tmp;
  }
  bool operator==(const line_iterator &RHS) const {
    return Buffer == RHS.Buffer &&
           CurrentLine.begin() == RHS.CurrentLine.begin();
  }
  bool operator!=(const line_iterator &RHS) const { return !(*this == RHS); }

private:
  void init(const char *Start, size_t Size);
  void advance();

  const char *Buffer = nullptr; ///< the buffer start; null at the end
  char CommentMarker = '\0';
  bool SkipBlanks = true;
  uint32_t LineNumber = 1;
  StringRef CurrentLine;
};

} // namespace oxil

#endif // OXIL_SUPPORT_LINEITERATOR_H
