//===- CommaSeparatedListTest.cpp - Commas and column layouts of lists ---===//

#include "format/CommaSeparatedList.h"

#include "AnnotatorTestSupport.h"

#include "gtest/gtest.h"

#include <vector>

using namespace quorl;
using namespace quorl::format;
using quorl::format::test::LexedLine;
using LK = FormatStyle::LanguageKind;

namespace {

/// Lays the line out as if nothing broke: one space after each comma and
/// before each comment, breaks allowed only after commas. Reports every
/// comma at the first '{' or '[' to a list role there, which it returns.
CommaSeparatedList &prepareList(LexedLine &L, const FormatStyle &Style,
                                size_t Opener = 0) {
  // TotalLength is the running width of the line up to and including a token, so the width of any
  // stretch is a difference of two totals. For "{1, 2" the totals are 1, 2, 3 and 5; the last
  // grows by two because the blank before "2" counts.
  for (size_t I = 0; I < L.size(); ++I) {
    FormatToken &Tok = L[I];
    if (I == 0) {
      Tok.TotalLength = Tok.ColumnWidth;
      continue;
    }
    const FormatToken &Prev = *Tok.Previous;
    // Tokens other than these stay glued to the one before. That makes "6};" three columns wide,
    // the number the layout tests count on for the last item.
    Tok.SpacesRequiredBefore =
        Prev.is(tok::comma) || Tok.is(tok::comment) ? 1 : 0;
    Tok.TotalLength = Prev.TotalLength + Tok.SpacesRequiredBefore +
                      Tok.ColumnWidth;
    // The closing brace and the semicolon thus never start a line, so whoever measures the last
    // item at the end of a row has to add them to it.
    Tok.CanBreakBefore = Prev.is(tok::comma);
    if (Tok.is(tok::comment))
      Tok.Type = TokenType::LineComment;
  }
  // The opener owns the role made here. The reference returned at the end stays valid only until
  // that token gets another role or is destroyed with its line.
  FormatToken &Open = L[Opener];
  Open.Role = std::make_unique<CommaSeparatedList>(Style);
  // The walk ends at the matching closer, or at the end of the line if the opener has none.
  for (const FormatToken *Tok = Open.Next; Tok && Tok != Open.MatchingParen;
       Tok = Tok->Next) {
    // Commas are reported from left to right. A nested opener is replaced by its closer, and the
    // loop's step then moves past it, so "{{1, 2}, {7}}" reports one comma for the outer list.
    if (Tok->is(tok::comma))
      Open.Role->CommaFound(Tok);
    else if (Tok->MatchingParen && Tok->MatchingParen != &Open &&
             Tok->isOneOf(tok::left_brace, tok::left_paren,
                          tok::left_bracket))
      Tok = Tok->MatchingParen; // commas of nested lists are not ours
  }
  // The role was created above as a CommaSeparatedList, so the downcast from the token's role
  // pointer holds.
  return static_cast<CommaSeparatedList &>(*Open.Role);
}

// Reduces the computed layouts to their column counts, in stored order. A count that was rejected
// shows up as a gap in the numbers.
std::vector<unsigned> columnsOf(const CommaSeparatedList &List) {
  std::vector<unsigned> Out;
  for (const auto &Format : List.getFormats())
    Out.push_back(Format.Columns);
  return Out;
}

// Tokens count from the opener at 0, so the commas of "{a, b, c}" are tokens 2 and 4. The list
// hands back the same token addresses it was given, not copies.
TEST(CommaSeparatedListTest, RecordsCommasAndTheLastOne) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  LexedLine L("{a, b, c};", Style);
  CommaSeparatedList &List = prepareList(L, Style);
  ASSERT_EQ(List.getCommas().size(), 2u);
  EXPECT_EQ(List.getCommas()[0], &L[2]);
  EXPECT_EQ(List.lastComma(), &L[4]);

  // With no comma reported, the last comma is a null pointer, which callers have to check for.
  CommaSeparatedList Empty(Style);
  EXPECT_EQ(Empty.lastComma(), nullptr);
}

TEST(CommaSeparatedListTest, ColumnLayoutsOfSixShortItems) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  LexedLine L("{1, 2, 3, 4, 5, 6};", Style);
  CommaSeparatedList &List = prepareList(L, Style);
  // This call needs the total lengths, the break flags and the commas, so it has to come after
  // prepareList.
  List.precomputeFormattingInfos(&L[0]);

  // Each item is "N," (2 wide) but the last, "6" (1); ending a row, the
  // last item takes the unbreakable "};" along (3).
  EXPECT_EQ(List.getItemLengths(),
            (oxil::SmallVector<unsigned, 8>{2, 2, 2, 2, 2, 1}));
  struct Expected {
    // TotalWidth is the sum of the column sizes plus one blank between neighbours: for three
    // columns 2 + 2 + 3 + 2 = 9. LineCount is six items divided by the columns, rounded up.
    unsigned Columns, TotalWidth, LineCount;
    std::vector<unsigned> Sizes;
  };
  // The width 3 for "6};" appears only where the sixth item falls in the last column, with one,
  // two, three or six columns. With four or five it lands further left, where the "2," or "1,"
  // above it sets the size.
  const Expected Rows[] = {
      {1, 3, 6, {3}},
      {2, 6, 3, {2, 3}},
      {3, 9, 2, {2, 2, 3}},
      {4, 11, 2, {2, 2, 2, 2}},
      {5, 14, 2, {2, 2, 2, 2, 2}},
      {6, 18, 1, {2, 2, 2, 2, 2, 3}},
  };
  ASSERT_EQ(List.getFormats().size(), 6u) << "no row fills seven columns";
  for (size_t I = 0; I < 6; ++I) {
    SCOPED_TRACE(I);
    const auto &Format = List.getFormats()[I];
    EXPECT_EQ(Format.Columns, Rows[I].Columns);
    EXPECT_EQ(Format.TotalWidth, Rows[I].TotalWidth);
    EXPECT_EQ(Format.LineCount, Rows[I].LineCount);
    EXPECT_EQ(std::vector<unsigned>(Format.ColumnSizes.begin(),
                                    Format.ColumnSizes.end()),
              Rows[I].Sizes);
  }
  EXPECT_FALSE(List.hasNestedBracedList());

  // The widest layout that fits wins, and fewer columns only while they
  // need no more lines; one column always fits.
  struct {
    // With 17 columns the six-column layout (18) is out. Five and four columns would fit, but
    // three also need just two lines, so three wins. With 8 the three-column layout (9) is out too
    // and two columns remain.
    unsigned Remaining, Columns;
  } Choices[] = {{80, 6}, {18, 6}, {17, 3}, {10, 3}, {9, 3}, {8, 2},
                 {6, 2}, {5, 1}, {0, 1}};
  for (const auto &C : Choices) {
    SCOPED_TRACE(C.Remaining);
    const CommaSeparatedList::ColumnFormat *Format =
        List.getColumnFormat(C.Remaining);
    ASSERT_NE(Format, nullptr);
    EXPECT_EQ(Format->Columns, C.Columns);
  }
}

// The threshold counts commas, not items: five items have four commas and get no layout, six items
// have five and do. Without layouts getColumnFormat returns null whatever room there is.
TEST(CommaSeparatedListTest, FiveCommasAreTheLeastForALayout) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  LexedLine Four("{1, 2, 3, 4, 5};", Style);
  CommaSeparatedList &FourList = prepareList(Four, Style);
  FourList.precomputeFormattingInfos(&Four[0]);
  EXPECT_TRUE(FourList.getFormats().empty());
  EXPECT_EQ(FourList.getColumnFormat(80), nullptr);

  LexedLine Five("{1, 2, 3, 4, 5, 6};", Style);
  CommaSeparatedList &FiveList = prepareList(Five, Style);
  FiveList.precomputeFormattingInfos(&Five[0]);
  EXPECT_FALSE(FiveList.getFormats().empty());
}

// The limit is on the spread within one column. "aaaaaaaaaaaa," is 13 wide and "b," is 2, a spread
// of 11, which rejects that column count but not the ones after it. A single column is kept even
// though all six items share it.
TEST(CommaSeparatedListTest, RaggedColumnSkipsOnlyThatCount) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  // The long first item shares its column with short ones for two to five
  // columns; with six each column holds a single item.
  LexedLine L("{aaaaaaaaaaaa, b, c, d, e, f};", Style);
  CommaSeparatedList &List = prepareList(L, Style);
  List.precomputeFormattingInfos(&L[0]);
  EXPECT_EQ(columnsOf(List), (std::vector<unsigned>{1, 6}));

  // Ten wider is still tolerated; with five columns the "f" (1 wide, no
  // comma) is eleven narrower than the first item.
  LexedLine Even("{aaaaaaaaaaa, b, c, d, e, f};", Style);
  CommaSeparatedList &EvenList = prepareList(Even, Style);
  EvenList.precomputeFormattingInfos(&Even[0]);
  // With two to four columns the first item shares its column only with items that end in a comma,
  // 12 against 2. With five, the sixth item wraps around to below the first, 12 against 1.
  EXPECT_EQ(columnsOf(EvenList), (std::vector<unsigned>{1, 2, 3, 4, 6}));
}

// Six commas would suggest seven items. The one after the last comma is empty and gets no length,
// so the layouts are those of six items.
TEST(CommaSeparatedListTest, TrailingCommaAddsNoEmptyItem) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  LexedLine L("{1, 2, 3, 4, 5, 6,};", Style);
  CommaSeparatedList &List = prepareList(L, Style);
  List.precomputeFormattingInfos(&L[0]);
  EXPECT_EQ(List.getCommas().size(), 6u);
  EXPECT_EQ(List.getItemLengths().size(), 6u);
  EXPECT_FALSE(List.getFormats().empty());
}

// A comment line between two items would cut through the rows, so no layout is offered. The same
// comment ahead of the first item leaves the rows whole.
TEST(CommaSeparatedListTest, CommentOnItsOwnLinePreventsLayouts) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  LexedLine Separated("{1, 2, 3,\n// more\n4, 5, 6};", Style);
  CommaSeparatedList &List = prepareList(Separated, Style);
  List.precomputeFormattingInfos(&Separated[0]);
  EXPECT_TRUE(List.getFormats().empty());

  // A comment after the opening brace is not between items.
  LexedLine Leading("{\n// items\n1, 2, 3, 4, 5, 6};", Style);
  CommaSeparatedList &LeadingList = prepareList(Leading, Style);
  LeadingList.precomputeFormattingInfos(&Leading[0]);
  EXPECT_FALSE(LeadingList.getFormats().empty());
}

TEST(CommaSeparatedListTest, StyleAndKindGates) {
  struct Case {
    const char *Name;
    const char *Code;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*Adjust)(FormatStyle &);
    bool HasLayouts;
  };
  const Case Cases[] = {
      {"base style", "{1, 2, 3, 4, 5, 6};", [](FormatStyle &) {}, true},
      {"no column limit", "{1, 2, 3, 4, 5, 6};",
       [](FormatStyle &S) { S.ColumnLimit = 0; }, false},
      {"not aligned after brackets", "{1, 2, 3, 4, 5, 6};",
       [](FormatStyle &S) {
         S.AlignAfterOpenBracket =
             FormatStyle::BracketAlignmentStyle::DontAlign;
       },
       false},
      {"braced lists as calls, no bin-packing", "{1, 2, 3, 4, 5, 6};",
       [](FormatStyle &S) { S.BinPackArguments = false; }, false},
      {"bin-packing off but no call style", "{1, 2, 3, 4, 5, 6};",
       [](FormatStyle &S) {
         // Turning bin-packing off blocks layouts only together with Cpp11BracedListStyle. The row
         // before this one keeps that flag and gets none; this one clears it and has them again.
         S.BinPackArguments = false;
         S.Cpp11BracedListStyle = false;
       },
       true},
      {"a parenthesis is no list", "(1, 2, 3, 4, 5, 6);", [](FormatStyle &) {},
       false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case adjusts a fresh style, so no change leaks into the next row. The style is declared
    // before the line and therefore outlives the role that was built from it.
    FormatStyle Style = getOXILStyle(LK::Cpp);
    C.Adjust(Style);
    LexedLine L(C.Code, Style);
    CommaSeparatedList &List = prepareList(L, Style);
    List.precomputeFormattingInfos(&L[0]);
    EXPECT_EQ(!List.getFormats().empty(), C.HasLayouts);
  }
}

TEST(CommaSeparatedListTest, ArrayLiteralsNeedNineteenCommas) {
  FormatStyle Style = getOXILStyle(LK::JavaScript);
  std::string Short = "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, "
                      "16, 17, 18, 19];";
  LexedLine L(Short, Style);
  // The opener's type is set by hand and has to be in place before the layouts are computed.
  L[0].Type = TokenType::ArrayInitializerLSquare;
  CommaSeparatedList &List = prepareList(L, Style);
  ASSERT_EQ(List.getCommas().size(), 18u);
  List.precomputeFormattingInfos(&L[0]);
  EXPECT_TRUE(List.getFormats().empty());

  LexedLine Long("[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, "
                 "17, 18, 19, 20];",
                 Style);
  Long[0].Type = TokenType::ArrayInitializerLSquare;
  CommaSeparatedList &LongList = prepareList(Long, Style);
  ASSERT_EQ(LongList.getCommas().size(), 19u);
  LongList.precomputeFormattingInfos(&Long[0]);
  EXPECT_FALSE(LongList.getFormats().empty());
}

// The inner list has five commas, enough for layouts at the top level, as an earlier test shows.
// One nesting level down it gets none.
TEST(CommaSeparatedListTest, NestedListsNeedNineteenCommas) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  LexedLine L("{{1, 2, 3, 4, 5, 6}, {7}};", Style);
  L[1].NestingLevel = 1;
  CommaSeparatedList &Inner = prepareList(L, Style, 1);
  Inner.precomputeFormattingInfos(&L[1]);
  EXPECT_TRUE(Inner.getFormats().empty());

  // The outer list has a nested braced list even though it is too short
  // for a table.
  L[0].Role.reset();
  // The second preparation reports to the outer opener only. The inner list's commas are skipped,
  // which leaves the single comma between the two lists.
  CommaSeparatedList &Outer = prepareList(L, Style, 0);
  Outer.precomputeFormattingInfos(&L[0]);
  EXPECT_EQ(Outer.getCommas().size(), 1u);
  EXPECT_TRUE(Outer.hasNestedBracedList());
  EXPECT_TRUE(Outer.getFormats().empty());
}

TEST(CommaSeparatedListTest, ItemThatMustBreakStartsARow) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  LexedLine L("{1, 2, 3, 4, 5, 6};", Style);
  CommaSeparatedList &List = prepareList(L, Style);
  // The flag has to be set before the layouts are computed. Tokens alternate between item and
  // comma after the opener, so the third item is token 5.
  L[5].MustBreakBefore = true; // the "3"
  List.precomputeFormattingInfos(&L[0]);
  // Six columns would need the forced row: rows (1,2) and (3..6) fill no
  // more than four columns.
  ASSERT_FALSE(List.getFormats().empty());
  // Layouts are stored by rising column count, so the last one shows the most columns any row can
  // fill and the first is the single column with a line for each item.
  EXPECT_EQ(List.getFormats().back().Columns, 4u);
  EXPECT_EQ(List.getFormats().front().LineCount, 6u);
}

TEST(CommaSeparatedListTest, EmptyListIsHarmless) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  LexedLine L("{};", Style);
  CommaSeparatedList &List = prepareList(L, Style);
  List.precomputeFormattingInfos(&L[0]);
  EXPECT_TRUE(List.getFormats().empty());
  // An empty list still records one item length, of zero, so the lengths are not empty even though
  // there is nothing to lay out.
  ASSERT_EQ(List.getItemLengths().size(), 1u);
  EXPECT_EQ(List.getItemLengths()[0], 0u);
}

} // namespace
