//===- CommaSeparatedList.cpp - Column layouts of braced lists ------------===//
//
// Recording a list's commas, working out its column layouts, and placing a
// list in its best layout through the continuation indenter.
//
//===----------------------------------------------------------------------===//

#include "format/CommaSeparatedList.h"

#include "format/ContinuationIndenter.h"
#include "format/FormatStyle.h"

#include <algorithm>
#include <climits>

namespace quorl {
namespace format {

/// Width from the start of Begin to the end of End when both stand on one
/// line. Zero when End lies before Begin (an empty list's closing bracket).
static unsigned widthBetween(const FormatToken *Begin, const FormatToken *End) {
  unsigned EndColumn = End->TotalLength + Begin->ColumnWidth;
  return EndColumn > Begin->TotalLength ? EndColumn - Begin->TotalLength : 0;
}

void CommaSeparatedList::precomputeFormattingInfos(const FormatToken *Token) {
  // Computed again, the layouts replace those found before.
  ItemLengths.clear();
  Formats.clear();
  HasNestedBracedList = false;

  // Only braced lists and array literals are laid out as tables.
  if (!Token->MatchingParen ||
      !Token->isOneOf(tok::left_brace, TokenType::ArrayInitializerLSquare))
    return;

  // Short lists that are formatted like calls, and short array literals,
  // read better bin-packed than as a table.
  if (Style.Cpp11BracedListStyle && !Style.BinPackArguments &&
      Commas.size() < 19)
    return;
  if (Token->is(TokenType::ArrayInitializerLSquare) && Commas.size() < 19)
    return;
  if (Style.AlignAfterOpenBracket == FormatStyle::BracketAlignmentStyle::DontAlign)
    return;

  // Measure the items: their plain length, and their length when they end a
  // row (with what has to stay attached to them).
  oxil::SmallVector<unsigned, 8> EndOfLineItemLength;
  oxil::SmallVector<bool, 8> MustBreakBeforeItem;
  bool HasSeparatingComment = false;
  const FormatToken *Closer = Token->MatchingParen;
  const FormatToken *ItemBegin = Token->Next;
  while (ItemBegin->isTrailingComment())
    ItemBegin = ItemBegin->Next;
  for (unsigned i = 0, e = Commas.size(); i <= e; ++i) {
    // A comment on a line of its own between items breaks the table.
    while (ItemBegin->HasUnescapedNewline && ItemBegin->isTrailingComment()) {
      if (i > 0)
        HasSeparatingComment = true;
      ItemBegin = ItemBegin->Next;
    }

    MustBreakBeforeItem.push_back(ItemBegin->MustBreakBefore);
    if (ItemBegin->is(tok::left_brace))
      HasNestedBracedList = true;

    const FormatToken *ItemEnd = nullptr;
    if (i == e) {
      const FormatToken *NonCommentEnd = Closer->getPreviousNonComment();
      ItemLengths.push_back(widthBetween(ItemBegin, NonCommentEnd));
      if (Style.Cpp11BracedListStyle &&
          !Closer->Previous->isTrailingComment()) {
        // What cannot be broken from the closer stays on the last row.
        ItemEnd = Closer;
        while (ItemEnd->Next && !ItemEnd->Next->CanBreakBefore)
          ItemEnd = ItemEnd->Next;
      } else {
        ItemEnd = Closer->Previous;
      }
    } else {
      ItemEnd = Commas[i];
      ItemLengths.push_back(widthBetween(ItemBegin, ItemEnd));
      // A trailing comment after the comma stays on the item's row.
      if (ItemEnd->Next && !ItemEnd->Next->HasUnescapedNewline &&
          ItemEnd->Next->isTrailingComment())
        ItemEnd = ItemEnd->Next;
    }
    EndOfLineItemLength.push_back(widthBetween(ItemBegin, ItemEnd));

    // A trailing comma ends the list: no empty item follows it.
    if (ItemEnd->getNextNonComment() == Closer)
      break;
    ItemBegin = ItemEnd->Next;
  }

  if (Commas.size() < 5 || HasSeparatingComment)
    return;
  if (Token->is(tok::left_brace) && Token->NestingLevel != 0 &&
      Commas.size() < 19)
    return;

  for (unsigned Columns = 1; Columns <= Style.ColumnLimit / 3; ++Columns) {
    ColumnFormat Format;
    Format.Columns = Columns;
    Format.ColumnSizes.assign(Columns, 0);
    Format.LineCount = 1;
    oxil::SmallVector<unsigned, 8> MinSizeInColumn;
    MinSizeInColumn.assign(Columns, UINT_MAX);
    bool HasRowWithSufficientColumns = false;
    unsigned Column = 0;
    for (unsigned i = 0, e = ItemLengths.size(); i != e; ++i) {
      if (MustBreakBeforeItem[i] || Column == Columns) {
        ++Format.LineCount;
        Column = 0;
      }
      if (Column == Columns - 1)
        HasRowWithSufficientColumns = true;
      unsigned Length =
          Column == Columns - 1 ? EndOfLineItemLength[i] : ItemLengths[i];
      Format.ColumnSizes[Column] = std::max(Format.ColumnSizes[Column], Length);
      MinSizeInColumn[Column] = std::min(MinSizeInColumn[Column], Length);
      ++Column;
    }
    // No row fills this many columns, so no larger count can either.
    if (!HasRowWithSufficientColumns)
      break;
    Format.TotalWidth = Columns - 1;
    for (unsigned Size : Format.ColumnSizes)
      Format.TotalWidth += Size;

    // A column whose items differ much in width wastes too much room.
    bool Ragged = false;
    for (unsigned i = 0; i + 1 < Columns; ++i)
      if (Format.ColumnSizes[i] - MinSizeInColumn[i] > 10)
        Ragged = true;
    if (Ragged)
      continue;
    if (Format.TotalWidth > Style.ColumnLimit && Columns > 1)
      continue;
    Formats.push_back(std::move(Format));
  }
}

const CommaSeparatedList::ColumnFormat *
CommaSeparatedList::getColumnFormat(unsigned RemainingCharacters) const {
  const ColumnFormat *BestFormat = nullptr;
  for (auto I = Formats.rbegin(), E = Formats.rend(); I != E; ++I) {
    if (I->TotalWidth <= RemainingCharacters || I->Columns == 1) {
      // Fewer columns are only worth it while they need no more lines.
      if (BestFormat && I->LineCount > BestFormat->LineCount)
        break;
      BestFormat = &*I;
    }
  }
  return BestFormat;
}

//===----------------------------------------------------------------------===//
// Laying the list out
//===----------------------------------------------------------------------===//

unsigned CommaSeparatedList::formatFromToken(LineState &State,
                                             ContinuationIndenter *Indenter,
                                             bool DryRun) {
  (void)Indenter, (void)DryRun;
  // A list with a single layout, or with nested braced lists, is not
  // bin-packed.
  if (Formats.size() == 1 || HasNestedBracedList)
    State.Stack.back().AvoidBinPacking = true;
  return 0;
}

unsigned CommaSeparatedList::formatAfterToken(LineState &State,
                                              ContinuationIndenter *Indenter,
                                              bool DryRun) {
  // 1. Nothing placed yet, or one layout (left to formatFromToken).
  if (!State.NextToken || !State.NextToken->Previous)
    return 0;
  if (Formats.size() == 1)
    return 0;

  // 2. Only braced lists and array literals, right after their opener.
  const FormatToken *LBrace =
      State.NextToken->Previous->getPreviousNonComment();
  if (!LBrace ||
      !LBrace->isOneOf(tok::left_brace, TokenType::ArrayInitializerLSquare) ||
      LBrace->BlockKind == BraceBlockKind::Block ||
      LBrace->is(TokenType::DictLiteral) ||
      (LBrace->Next &&
       LBrace->Next->is(TokenType::DesignatedInitializerPeriod)))
    return 0;

  // 3. The room left, counting the first item's token already placed.
  unsigned RemainingCharacters = Style.ColumnLimit - State.Column +
                                 State.NextToken->Previous->ColumnWidth;
  const ColumnFormat *Format = getColumnFormat(RemainingCharacters);
  if (!Format)
    return 10000;

  // 4. Place the rest of the list in the layout's columns.
  unsigned Penalty = 0;
  unsigned Column = 0;
  unsigned Item = 0;
  while (State.NextToken && State.NextToken != LBrace->MatchingParen) {
    bool NewLine = false;
    unsigned ExtraSpaces = 0;
    // After one of the list's commas the next item starts; it is padded to
    // its column's width unless a trailing comment follows the comma.
    if (Item < Commas.size() && State.NextToken->Previous == Commas[Item]) {
      if (!State.NextToken->isTrailingComment()) {
        ExtraSpaces += Format->ColumnSizes[Column] - ItemLengths[Item];
        ++Column;
      }
      ++Item;
    }
    if (Column == Format->Columns || State.NextToken->MustBreakBefore) {
      Column = 0;
      NewLine = true;
    }
    Penalty += Indenter->addTokenToState(State, NewLine, DryRun, ExtraSpaces);
  }

  // 5.
  return Penalty;
}

} // namespace format
} // namespace quorl
