//===- CommaSeparatedList.h - Column layouts of braced lists -----*- C++ -*-===//
//
// The comma-separated list is the role object (TokenRole, FormatToken.h) of a
// braced list or array literal: the annotator reports the list's top-level
// commas to it, the break rules read its last comma, and once a line's widths
// are known it works out which column layouts the list could take. The line
// formatter then lays a list out in its best layout through the continuation
// indenter (ContinuationIndenter.h).
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_COMMASEPARATEDLIST_H
#define QUORL_FORMAT_COMMASEPARATEDLIST_H

#include "format/FormatToken.h"
#include "support/SmallVector.h"

namespace quorl {
namespace format {

struct FormatStyle;

/// The commas of one braced list and the column layouts it can take.
class CommaSeparatedList : public TokenRole {
public:
  /// One way to lay the list out as a table.
  struct ColumnFormat {
    unsigned Columns = 0;
    /// The column widths plus one blank between neighbouring columns.
    unsigned TotalWidth = 0;
    unsigned LineCount = 0;
    oxil::SmallVector<unsigned, 8> ColumnSizes;
  };

  explicit CommaSeparatedList(const FormatStyle &Style) : Style(Style) {}

  void precomputeFormattingInfos(const FormatToken *Token) override;
  /// Switches bin-packing off for a list with one layout or nested lists.
  unsigned formatFromToken(LineState &State, ContinuationIndenter *Indenter,
                           bool DryRun) override;
  /// Places the rest of the list in its best column layout; 10000 when no
  /// layout fits.
  unsigned formatAfterToken(LineState &State, ContinuationIndenter *Indenter,
                            bool DryRun) override;
  void CommaFound(const FormatToken *Token) override { Commas.push_back(Token); }
  const FormatToken *lastComma() override {
    return Commas.empty() ? nullptr : Commas.back();
  }

  /// The best layout that fits the remaining width (a one-column layout
  /// always fits), or null.
  const ColumnFormat *getColumnFormat(unsigned RemainingCharacters) const;

  const oxil::SmallVectorImpl<const FormatToken *> &getCommas() const {
    return Commas;
  }
  const oxil::SmallVectorImpl<unsigned> &getItemLengths() const {
    return ItemLengths;
  }
  const oxil::SmallVectorImpl<ColumnFormat> &getFormats() const {
    return Formats;
  }
  bool hasNestedBracedList() const { return HasNestedBracedList; }

private:
  const FormatStyle &Style;
  /// The list's top-level commas, in order.
  oxil::SmallVector<const FormatToken *, 8> Commas;
  /// Width of each item, its comma included.
  oxil::SmallVector<unsigned, 8> ItemLengths;
  /// Usable layouts, by increasing column count.
  oxil::SmallVector<ColumnFormat, 4> Formats;
  /// Some item starts with '{'.
  bool HasNestedBracedList = false;
};

} // namespace format
} // namespace quorl

#endif
