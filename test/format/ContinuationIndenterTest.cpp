//===- ContinuationIndenterTest.cpp - Line states and raw-string styles ---===//
//
// The total orders of line and bracket states that the search's seen-set
// relies on, raw-string delimiters, the raw-string style lookup, and the
// indenter's rules on hand-annotated lines.
//
//===----------------------------------------------------------------------===//

#include "format/ContinuationIndenter.h"

#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "basic/SourceManagerForFile.h"
#include "format/CommaSeparatedList.h"
#include "format/AnnotatedLine.h"
#include "format/UnwrappedLine.h"
#include "format/WhitespaceManager.h"

#include "gtest/gtest.h"

#include <deque>
#include <functional>
#include <memory>
#include <set>

using namespace quorl;
using namespace quorl::format;
using oxil::StringRef;

namespace {

// Both columns are 4, which leaves room below and above: the tests set 3 to make a level less and
// 9 to make it greater.
ParenState baseParen() {
  return ParenState(nullptr, 4, 4, /*AvoidBinPacking=*/false,
                    /*NoLineBreak=*/false);
}

// Pins the values a new level starts with. The nested block indent takes over the indent (7), the
// remembered columns start at 0, and of the flags not passed in, LastOperatorWrapped and
// AlignColons start out true.
TEST(ParenStateTest, NewLevelsStartFromTheirArguments) {
  FormatToken Tok;
  ParenState P(&Tok, 7, 3, /*AvoidBinPacking=*/true, /*NoLineBreak=*/true);
  EXPECT_EQ(&Tok, P.Tok);
  EXPECT_EQ(7u, P.Indent);
  EXPECT_EQ(3u, P.LastSpace);
  EXPECT_EQ(7u, P.NestedBlockIndent);
  EXPECT_EQ(0u, P.FirstLessLess);
  EXPECT_EQ(0u, P.ColonPos);
  EXPECT_EQ(0u, P.VariablePos);
  EXPECT_TRUE(P.AvoidBinPacking);
  EXPECT_TRUE(P.NoLineBreak);
  EXPECT_TRUE(P.LastOperatorWrapped);
  // These two start out true, unlike the flags below. The order test has to clear them first, or
  // setting them there would change nothing.
  EXPECT_TRUE(P.AlignColons);
  EXPECT_FALSE(P.BreakBeforeParameter);
  EXPECT_FALSE(P.BreakBeforeClosingBrace);
  EXPECT_FALSE(P.ContainsLineBreak);
  EXPECT_FALSE(P.NestedBlockInlined);
}

// Each row changes one field on one side. A column is "less" when smaller,
// a flag when set; fields outside the order never make either side less.
struct OrderCase {
  const char *Name;
  // The function edits the left level only, so the two sides differ in exactly the named field.
  std::function<void(ParenState &)> MakeLess; // applied to the left side
  bool TakesPart;
};

TEST(ParenStateTest, OrderComparesTheListedFieldsOnly) {
  // Columns are lowered from 4 to 3 or from 5 to 0, and flags are set. The last six rows name
  // fields the order leaves out, so two levels that differ only there count as equal to the
  // search. A new field that changes later layout decisions belongs in the order and in this
  // table.
  const OrderCase Cases[] = {
      {"Indent", [](ParenState &P) { P.Indent = 3; }, true},
      {"LastSpace", [](ParenState &P) { P.LastSpace = 3; }, true},
      {"NestedBlockIndent", [](ParenState &P) { P.NestedBlockIndent = 3; },
       true},
      {"FirstLessLess", [](ParenState &P) { P.FirstLessLess = 0; }, true},
      {"BreakBeforeClosingBrace",
       [](ParenState &P) { P.BreakBeforeClosingBrace = true; }, true},
      {"QuestionColumn", [](ParenState &P) { P.QuestionColumn = 0; }, true},
      {"AvoidBinPacking", [](ParenState &P) { P.AvoidBinPacking = true; },
       true},
      {"BreakBeforeParameter",
       [](ParenState &P) { P.BreakBeforeParameter = true; }, true},
      {"NoLineBreak", [](ParenState &P) { P.NoLineBreak = true; }, true},
      {"LastOperatorWrapped",
       [](ParenState &P) { P.LastOperatorWrapped = true; }, true},
      {"ColonPos", [](ParenState &P) { P.ColonPos = 0; }, true},
      {"StartOfFunctionCall", [](ParenState &P) { P.StartOfFunctionCall = 0; },
       true},
      {"StartOfArraySubscripts",
       [](ParenState &P) { P.StartOfArraySubscripts = 0; }, true},
      {"CallContinuation", [](ParenState &P) { P.CallContinuation = 0; },
       true},
      {"VariablePos", [](ParenState &P) { P.VariablePos = 0; }, true},
      {"ContainsLineBreak", [](ParenState &P) { P.ContainsLineBreak = true; },
       true},
      {"ContainsUnwrappedBuilder",
       [](ParenState &P) { P.ContainsUnwrappedBuilder = true; }, true},
      {"NestedBlockInlined",
       [](ParenState &P) { P.NestedBlockInlined = true; }, true},
      {"NestedNameSpecifierContinuation",
       [](ParenState &P) { P.NestedNameSpecifierContinuation = 0; }, false},
      {"NoLineBreakInOperand",
       [](ParenState &P) { P.NoLineBreakInOperand = true; }, false},
      {"AlignColons", [](ParenState &P) { P.AlignColons = true; }, false},
      {"ObjCSelectorNameFound",
       [](ParenState &P) { P.ObjCSelectorNameFound = true; }, false},
      {"HasMultipleNestedBlocks",
       [](ParenState &P) { P.HasMultipleNestedBlocks = true; }, false},
      {"IsInsideObjCArrayLiteral",
       [](ParenState &P) { P.IsInsideObjCArrayLiteral = true; }, false},
  };
  // The right side holds the "greater" value of every field.
  auto Greater = [] {
    // The columns that start at 0 are raised to 5 so a row can lower them, and the two flags that
    // start out true are cleared so a row can set them.
    ParenState P = baseParen();
    P.FirstLessLess = P.QuestionColumn = P.ColonPos = 5;
    P.StartOfFunctionCall = P.StartOfArraySubscripts = 5;
    P.CallContinuation = P.VariablePos = P.NestedNameSpecifierContinuation = 5;
    P.LastOperatorWrapped = false;
    P.AlignColons = false;
    return P;
  };
  for (const OrderCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Both sides are built anew for each row, so a change made by one row is gone in the next.
    ParenState Left = Greater(), Right = Greater();
    C.MakeLess(Left);
    EXPECT_EQ(C.TakesPart, Left < Right);
    // Holds for both kinds of row. Where the field takes part, the left side is less and the order
    // must not hold both ways; where it does not, neither side is less and the levels are
    // equivalent.
    EXPECT_FALSE(Right < Left);
  }
  // Two levels with equal fields must not be less than each other. A set would otherwise store the
  // same state twice.
  ParenState Same = Greater();
  EXPECT_FALSE(Same < Greater());
  // The opener takes no part.
  FormatToken Tok;
  ParenState WithTok = Greater();
  // One side has an opener and the other none, yet neither is less. States are thus told apart by
  // the fields of their levels and not by the tokens that opened them.
  WithTok.Tok = &Tok;
  EXPECT_FALSE(WithTok < Greater());
  EXPECT_FALSE(Greater() < WithTok);
}

// The indent is compared before the last space and the flags. With 3 against 4 the first level is
// less, although the second has the smaller last space (1 against 4) and a set flag.
TEST(ParenStateTest, EarlierFieldsDecideFirst) {
  ParenState A = baseParen(), B = baseParen();
  A.Indent = 3;       // A less by Indent...
  B.LastSpace = 1;    // ...B less by a later field.
  B.BreakBeforeParameter = true;
  EXPECT_TRUE(A < B);
  EXPECT_FALSE(B < A);
}

// Fills in every field the tests rely on, with a stack of one base level. The annotated line stays
// null, so these states can be compared but not handed to an indenter.
LineState lineState(FormatToken *Next, unsigned Column) {
  LineState S;
  S.Column = Column;
  S.NextToken = Next;
  S.LineContainsContinuedForLoopSection = false;
  S.NoContinuation = false;
  S.StartOfLineLevel = 0;
  S.LowestLevelOnLine = 0;
  S.StartOfStringLiteral = 0;
  S.Stack.push_back(baseParen());
  S.IgnoreStackForComparison = false;
  S.FirstIndent = 0;
  S.Line = nullptr;
  return S;
}

TEST(LineStateTest, OrderComparesTokenColumnFlagsLevelsThenStack) {
  // Both tokens are elements of one array, which makes comparing their addresses well defined and
  // the first one less.
  FormatToken Tokens[2];
  FormatToken *Low = &Tokens[0], *High = &Tokens[1];

  // The next token (by address) decides before the column.
  EXPECT_TRUE(lineState(Low, 9) < lineState(High, 1));
  EXPECT_TRUE(lineState(Low, 1) < lineState(Low, 2));

  // The two states start out equal, so a single changed field decides the comparison. Both are
  // assigned anew before each later group.
  LineState A = lineState(Low, 1), B = lineState(Low, 1);
  A.NoContinuation = true; // a set flag is less
  EXPECT_TRUE(A < B);
  EXPECT_FALSE(B < A);

  A = B;
  // Each side now has one flag set, and the side with the for-loop flag is less, so that flag is
  // compared before NoContinuation.
  A.LineContainsContinuedForLoopSection = true;
  B.NoContinuation = true;
  EXPECT_TRUE(A < B);

  A = lineState(Low, 1), B = lineState(Low, 1);
  // The two fields pull in opposite directions: the first state has the greater string start (3
  // against 0) but the lower lowest level (0 against 1). It comes out less, so the level is
  // compared before the string start.
  A.StartOfStringLiteral = 3;
  B.LowestLevelOnLine = 1;
  EXPECT_TRUE(A < B);

  // FirstIndent and Line take no part.
  A = lineState(Low, 1), B = lineState(Low, 1);
  // Comparing in both directions shows that the states are equivalent, not merely that the first
  // is not less.
  A.FirstIndent = 8;
  EXPECT_FALSE(A < B);
  EXPECT_FALSE(B < A);
}

TEST(LineStateTest, StacksCompareLexicographically) {
  FormatToken Tok;
  // All three states share the token and the column, so only their stacks can tell them apart.
  LineState Short = lineState(&Tok, 4);
  LineState Long = Short;
  Long.Stack.push_back(baseParen());
  // A proper prefix is less.
  EXPECT_TRUE(Short < Long);
  EXPECT_FALSE(Long < Short);

  LineState Deeper = Long;
  // The second level's indent is 9 against 4 while the first levels are equal, so the comparison
  // is settled at the second level. Against the one-level stack the length settles it.
  Deeper.Stack.back().Indent = 9;
  EXPECT_TRUE(Long < Deeper);
  EXPECT_TRUE(Short < Deeper);
}

TEST(LineStateTest, IgnoringTheStackMakesStatesEqual) {
  FormatToken Tok;
  LineState A = lineState(&Tok, 4);
  LineState B = A;
  B.Stack.back().Indent = 9;
  ASSERT_TRUE(A < B);
  // The flag is set on one of the two states only, and that is enough to leave the stacks out in
  // both directions of the comparison.
  B.IgnoreStackForComparison = true;
  EXPECT_FALSE(A < B);
  EXPECT_FALSE(B < A);

  // A set of states treats them as one.
  std::set<LineState> Seen;
  EXPECT_TRUE(Seen.insert(A).second);
  // The set keeps the first state and refuses the second, although their indents are 4 and 9. The
  // search would therefore not follow the second one any further.
  EXPECT_FALSE(Seen.insert(B).second);

  // The fields before the stack still decide.
  B.Column = 5;
  EXPECT_TRUE(A < B);
}

TEST(RawStringDelimiterTest, FindsTheDelimiter) {
  struct Case {
    const char *Text;
    // An empty delimiter and no delimiter are different answers: R"(abc)" has the first, and an
    // ordinary string literal has the second.
    const char *Delimiter; // null for none
  } Cases[] = {
      {"R\"(abc)\"", ""},
      {"R\"pb(x: 1)pb\"", "pb"},
      {"R\"()\"", ""},
      {"R\"abcdefghijklmnop(x)abcdefghijklmnop\"", "abcdefghijklmnop"},
      // Seventeen characters put "(" beyond the first 19 bytes.
      {"R\"abcdefghijklmnopq(x)abcdefghijklmnopq\"", nullptr},
      {"R\"pb(x)pc\"", nullptr},
      {"R\"pb(x\"", nullptr},
      {"\"(abc)\"", nullptr},
      {"u8R\"(abc)\"", nullptr},
      {"R\"()", nullptr},
      {"R\"\"", nullptr},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Text);
    // The text has to start with R" and end with the same delimiter it opened with, between ")"
    // and the final quote. With sixteen characters the "(" is byte 2 + 16 + 1 = 19, the last place
    // it may be; with seventeen it is byte 20 and nothing is found.
    oxil::Optional<StringRef> Delimiter = getRawStringDelimiter(C.Text);
    if (!C.Delimiter) {
      EXPECT_FALSE(Delimiter.hasValue());
      continue;
    }
    // Asserted before the value is read, so a missing delimiter ends the test instead of reading
    // an empty optional.
    ASSERT_TRUE(Delimiter.hasValue());
    EXPECT_EQ(C.Delimiter, Delimiter->str());
  }
}

TEST(RawStringFormatStyleManagerTest, StylesByDelimiterAndFunction) {
  FormatStyle Style = getOXILStyle(FormatStyle::LanguageKind::Cpp);
  // A limit unlike the base style's 80 shows that the styles found below take their limit from the
  // surrounding style and not from the one they are based on.
  Style.ColumnLimit = 66;
  FormatStyle::RawStringFormat Proto;
  Proto.Language = FormatStyle::LanguageKind::TextProto;
  Proto.Delimiters = {"pb", "proto"};
  Proto.EnclosingFunctions = {"ParseProto"};
  Proto.BasedOnStyle = "google";
  FormatStyle::RawStringFormat Js;
  Js.Language = FormatStyle::LanguageKind::JavaScript;
  Js.Delimiters = {"pb", "js"}; // "pb" is taken: the first entry keeps it
  Js.BasedOnStyle = "no such style";
  Style.RawStringFormats = {Proto, Js};

  // The table is set up from the finished style, so the formats have to be filled in before this
  // line.
  RawStringFormatStyleManager Manager(Style);

  // Both entries list this delimiter. The language of the result tells which of them won.
  oxil::Optional<FormatStyle> Pb = Manager.getDelimiterStyle("pb");
  ASSERT_TRUE(Pb.hasValue());
  EXPECT_EQ(FormatStyle::LanguageKind::TextProto, Pb->Language);
  EXPECT_EQ(66u, Pb->ColumnLimit);
  FormatStyle Google;
  ASSERT_TRUE(getPredefinedStyle("Google", FormatStyle::LanguageKind::TextProto,
                                 &Google));
  // The entry spells its base style in lower case and the lookup here uses a capital; both have to
  // lead to the same indent width.
  EXPECT_EQ(Google.IndentWidth, Pb->IndentWidth);

  oxil::Optional<FormatStyle> Function =
      Manager.getEnclosingFunctionStyle("ParseProto");
  ASSERT_TRUE(Function.hasValue());
  EXPECT_EQ(FormatStyle::LanguageKind::TextProto, Function->Language);

  // An unknown base style falls back to the base style of the language.
  oxil::Optional<FormatStyle> JsStyle = Manager.getDelimiterStyle("js");
  ASSERT_TRUE(JsStyle.hasValue());
  FormatStyle Expected = getOXILStyle(FormatStyle::LanguageKind::JavaScript);
  Expected.ColumnLimit = 66;
  // The whole style is compared, so nothing of the surrounding C++ style but the column limit may
  // have been carried over.
  EXPECT_TRUE(Expected == *JsStyle);

  EXPECT_FALSE(Manager.getDelimiterStyle("cc").hasValue());
  // Delimiters and function names are looked up separately. "pb" is known as a delimiter, but not
  // as a function.
  EXPECT_FALSE(Manager.getEnclosingFunctionStyle("pb").hasValue());
}

// The entry asks for a base style, but the configuration has its own section for that language.
// The indent width of 7 can only come from that section, so the named base style was not used.
TEST(RawStringFormatStyleManagerTest, TheConfigurationsOwnLanguageStyleWins) {
  FormatStyle Style = getOXILStyle(FormatStyle::LanguageKind::Cpp);
  FormatStyle JsStyle = getOXILStyle(FormatStyle::LanguageKind::JavaScript);
  JsStyle.IndentWidth = 7;
  Style.StyleSet.Add(JsStyle);
  FormatStyle::RawStringFormat Js;
  Js.Language = FormatStyle::LanguageKind::JavaScript;
  Js.Delimiters = {"js"};
  Js.BasedOnStyle = "google";
  Style.RawStringFormats = {Js};

  RawStringFormatStyleManager Manager(Style);
  oxil::Optional<FormatStyle> Found = Manager.getDelimiterStyle("js");
  ASSERT_TRUE(Found.hasValue());
  EXPECT_EQ(7u, Found->IndentWidth);
  // Even a style from the configuration's own section gets the column limit of the surrounding
  // style, because the raw string sits inside that code.
  EXPECT_EQ(Style.ColumnLimit, Found->ColumnLimit);
}

// A line of hand-annotated tokens: the test sets the annotator's fields,
// so each rule of the indenter is seen on its own.
class IndenterTest : public ::testing::Test {
protected:
  IndenterTest()
      : Style(getOXILStyle(FormatStyle::LanguageKind::Cpp)), Keywords(Idents) {
    // Gives every test a one-character buffer, so tokens made without offsets still have a valid
    // location at its start.
    setCode("x");
  }

  // Replaces the buffer and the start location that tok() computes from. Tokens made earlier keep
  // locations in the old buffer, so a test has to call this before it makes its tokens.
  void setCode(StringRef Text) {
    Code = Text.str();
    Source = std::make_unique<SourceManagerForFile>("test.cpp", Code);
    Start = Source->get().getLocForStartOfFile(Source->get().getMainFileID());
  }

  /// A token whose whitespace lies at [WhitespaceBegin, TokenBegin) of the
  /// buffer (empty at its start by default).
  FormatToken &tok(tok::TokenKind Kind, StringRef Text,
                   unsigned SpacesBefore = 1, unsigned WhitespaceBegin = 0,
                   unsigned TokenBegin = 0) {
    // The token is added first and then filled in place, so the reference returned stays good
    // while more tokens follow.
    Tokens.emplace_back();
    FormatToken &T = Tokens.back();
    T.Tok.startToken();
    T.Tok.setKind(Kind);
    T.Tok.setLocation(Start.getLocWithOffset(TokenBegin));
    T.TokenText = Text;
    // The width is the number of bytes, which holds for the plain ASCII texts used here. Tests
    // with multiline tokens set the widths themselves.
    T.ColumnWidth = Text.size();
    T.SpacesRequiredBefore = SpacesBefore;
    // Breaking is allowed before every token unless a test takes it back. Tokens such as "(" and
    // "," need that in tests where the rules look at where a line may break.
    T.CanBreakBefore = true;
    T.WhitespaceRange = SourceRange(Start.getLocWithOffset(WhitespaceBegin),
                                    Start.getLocWithOffset(TokenBegin));
    return T;
  }

  // Sets both directions, since the code under test goes from opener to closer and back.
  static void match(FormatToken &Open, FormatToken &Close) {
    Open.MatchingParen = &Close;
    Close.MatchingParen = &Open;
  }

  /// Links the tokens made so far into a line and fills TotalLength as if
  /// everything stayed on one line.
  AnnotatedLine &line() {
    // The line holds pointers to the fixture's tokens, not copies, so changes a test makes to a
    // token afterwards are seen. TotalLength is the exception: it is computed here once, so widths
    // and spaces have to be set before.
    UnwrappedLine Unwrapped;
    for (FormatToken &T : Tokens)
      Unwrapped.Tokens.push_back(UnwrappedLineNode(&T));
    Line = std::make_unique<AnnotatedLine>(Unwrapped);
    Line->Type = LineType::Other;
    unsigned Total = 0;
    for (FormatToken *T = Line->First; T; T = T->Next) {
      // The first token's own blanks are left out, as nothing stands before it. For "f(a, b)" the
      // totals are 1, 2, 3, 4, 6 and 7.
      Total +=
          (T == Line->First ? 0 : T->SpacesRequiredBefore) + T->ColumnWidth;
      T->TotalLength = Total;
    }
    return *Line;
  }

  ContinuationIndenter &indenter() {
    // Every call builds a new manager and a new indenter, so the recorded changes start out empty.
    // A reference from an earlier call is dead afterwards. Tests change the style first and then
    // call this.
    Whitespaces =
        std::make_unique<WhitespaceManager>(Source->get(), Style, false);
    Indenter = std::make_unique<ContinuationIndenter>(
        Style, Keywords, Source->get(), *Whitespaces, encoding::Encoding::UTF8,
        /*BinPackInconclusiveFunctions=*/false);
    return *Indenter;
  }

  FormatStyle Style;
  // Declared before the keywords, which are constructed from it; members are initialized in the
  // order of their declaration.
  IdentifierTable Idents;
  AdditionalKeywords Keywords;
  std::string Code;
  std::unique_ptr<SourceManagerForFile> Source;
  SourceLocation Start;
  // Growing a deque at its end leaves references to its elements intact. A vector would move the
  // tokens and break the links that match() and line() store.
  std::deque<FormatToken> Tokens; // stable addresses
  std::unique_ptr<AnnotatedLine> Line;
  std::unique_ptr<WhitespaceManager> Whitespaces;
  // Declared last and so destroyed first, while the style, the keywords, the sources and the
  // whitespace manager it was given still exist.
  std::unique_ptr<ContinuationIndenter> Indenter;
};

// Walks "f(a, b)" token by token and breaks before "a" and "b". The first break costs the token's
// own 19 plus 15, while the second, on the same level, costs its own 1 and nothing more.
TEST_F(IndenterTest, TheFirstBreakOnALevelCostsFifteenMore) {
  FormatToken &F = tok(tok::identifier, "f", 0);
  FormatToken &LParen = tok(tok::left_paren, "(", 0);
  FormatToken &A = tok(tok::identifier, "a", 0);
  FormatToken &Comma = tok(tok::comma, ",", 0);
  FormatToken &B = tok(tok::identifier, "b", 1);
  FormatToken &RParen = tok(tok::right_paren, ")", 0);
  (void)F;
  match(LParen, RParen);
  LParen.ParameterCount = 2;
  LParen.CanBreakBefore = Comma.CanBreakBefore = RParen.CanBreakBefore = false;
  A.NestingLevel = Comma.NestingLevel = B.NestingLevel = 1;
  A.SplitPenalty = 19;
  B.SplitPenalty = 1;
  AnnotatedLine &L = line();

  // The search tries layouts in dry runs and records the winner afterwards, so both modes have to
  // give the same penalties and columns. Only the recording run may leave changes behind.
  for (bool DryRun : {true, false}) {
    SCOPED_TRACE(DryRun ? "dry run" : "recording");
    ContinuationIndenter &I = indenter();
    LineState State = I.getInitialState(0, 0, &L, DryRun);
    // The initial state has already placed the first token, so the column is the width of "f" and
    // the next token is "(".
    EXPECT_EQ(1u, State.Column);
    EXPECT_EQ(0u, I.addTokenToState(State, false, DryRun));
    EXPECT_EQ(2u, State.Stack.size()); // the "(" opened a level
    EXPECT_EQ(19u + 15u, I.addTokenToState(State, true, DryRun));
    EXPECT_EQ(5u, State.Column); // continuation indent 4, then "a"
    EXPECT_EQ(0u, I.addTokenToState(State, false, DryRun));
    // The "," moved the column to 6. Breaking before "b" goes back to column 4, and its width
    // makes 5 again.
    EXPECT_EQ(1u, I.addTokenToState(State, true, DryRun));
    EXPECT_EQ(5u, State.Column); // lined up with "a"
    I.addTokenToState(State, false, DryRun);
    EXPECT_EQ(nullptr, State.NextToken);
    EXPECT_EQ(1u, State.Stack.size()); // the ")" closed it
    const auto &Changes = Whitespaces->getChanges();
    if (DryRun) {
      EXPECT_TRUE(Changes.empty());
      continue;
    }
    // The five changes are for "(", "a", ",", "b" and ")". The first token of the line is placed
    // by the initial state and is not among them, so index 1 is "a".
    ASSERT_EQ(5u, Changes.size());
    EXPECT_EQ(&A, Changes[1].Tok);
    EXPECT_EQ(1u, Changes[1].NewlinesBefore);
    EXPECT_EQ(4, Changes[1].Spaces);
    EXPECT_EQ(FormatDecision::Break, B.Decision);
    // The closing parenthesis was placed without a break, and the recording run notes that on the
    // token as well.
    EXPECT_EQ(FormatDecision::Continue, RParen.Decision);
  }
}

// Breaking before the first "<<" costs 120 on top of the 15 for a level's first break while the
// column is at most a third of the limit, since little is gained that early. Past that it costs
// extra only if the level already breaks before its parameters.
TEST_F(IndenterTest, BreakingBeforeAnEarlyFirstStreamOperatorCostsMore) {
  tok(tok::identifier, "cout", 0);
  FormatToken &LessLess = tok(tok::less_less, "<<", 1);
  tok(tok::identifier, "a", 1);
  AnnotatedLine &L = line();
  Style.ColumnLimit = 80;
  struct Case {
    unsigned Column;
    bool BreakBeforeParameter;
    unsigned Penalty;
  } Cases[] = {
      {26, false, 15 + 120}, // 80 / 3 = 26
      {27, false, 15},
      {27, true, 15 + 120},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Column);
    ContinuationIndenter &I = indenter();
    LineState State = I.getInitialState(0, 0, &L, /*DryRun=*/true);
    // The column is overwritten by hand, so the text before the operator need not really be that
    // long.
    State.Column = C.Column;
    State.Stack.back().BreakBeforeParameter = C.BreakBeforeParameter;
    ASSERT_EQ(&LessLess, State.NextToken);
    EXPECT_EQ(C.Penalty, I.addTokenToState(State, true, true));
    // Operands after later breaks line up behind "<< ".
    EXPECT_EQ(State.Stack.back().FirstLessLess + 3,
              State.Stack.back().LastSpace);
  }
}

// The newlines written are those of the input, but at least 1 and at most MaxEmptyLinesToKeep + 1.
// With a limit of 1, three newlines become two and none becomes one.
TEST_F(IndenterTest, BrokenTokensKeepAtMostTheAllowedEmptyLines) {
  FormatToken &LBrace = tok(tok::left_brace, "{", 0);
  FormatToken &X = tok(tok::identifier, "x", 1);
  FormatToken &RBrace = tok(tok::right_brace, "}", 1);
  match(LBrace, RBrace);
  AnnotatedLine &L = line();
  Style.MaxEmptyLinesToKeep = 1;
  struct Case {
    unsigned XNewlines, BraceNewlines;
    bool BraceHasChildren;
    unsigned ExpectedX, ExpectedBrace;
  } Cases[] = {
      {0, 0, false, 1, 1}, // a break writes at least one newline
      {3, 3, false, 2, 2}, // one empty line survives
      {2, 3, true, 2, 1},  // none before a lambda body's closing brace
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.ExpectedBrace);
    X.NewlinesBefore = C.XNewlines;
    RBrace.NewlinesBefore = C.BraceNewlines;
    // The children are reset for each case, as the token is shared by all of them.
    LBrace.Children.clear();
    if (C.BraceHasChildren)
      LBrace.Children.push_back(&L); // any line will do: only counted
    ContinuationIndenter &I = indenter();
    LineState State = I.getInitialState(0, 0, &L, /*DryRun=*/false);
    // The first call breaks before "x" and the second before "}", so the two changes appear in
    // that order.
    I.addTokenToState(State, true, false);
    I.addTokenToState(State, true, false);
    const auto &Changes = Whitespaces->getChanges();
    ASSERT_EQ(2u, Changes.size());
    EXPECT_EQ(C.ExpectedX, Changes[0].NewlinesBefore);
    EXPECT_EQ(C.ExpectedBrace, Changes[1].NewlinesBefore);
  }
  // The last case made the line a child of its own first token; this removes the cycle again.
  LBrace.Children.clear();
}

// After a return type ending at column 5 or before, a break in front of the function name gains
// too little and is refused. From column 6 on it is allowed, and a style that always breaks there
// lifts the restriction.
TEST_F(IndenterTest, NoBreakAfterAShortReturnType) {
  tok(tok::identifier, "int", 0);
  FormatToken &Name = tok(tok::identifier, "f", 1);
  Name.Type = TokenType::FunctionDeclarationName;
  AnnotatedLine &L = line();
  using RTBS = FormatStyle::ReturnTypeBreakingStyle;
  struct Case {
    RTBS AfterReturnType;
    unsigned Column;
    bool CanBreak;
  } Cases[] = {
      {RTBS::None, 5, false},
      {RTBS::None, 6, true},
      {RTBS::All, 5, true},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Column);
    // Set before the indenter is built, like all style changes in these tests.
    Style.AlwaysBreakAfterReturnType = C.AfterReturnType;
    ContinuationIndenter &I = indenter();
    LineState State = I.getInitialState(0, 0, &L, true);
    State.Column = C.Column;
    EXPECT_EQ(C.CanBreak, I.canBreak(State));
  }
}

TEST_F(IndenterTest, TheLimitLeavesRoomForABackslashInDirectives) {
  tok(tok::identifier, "x", 0);
  AnnotatedLine &L = line();
  ContinuationIndenter &I = indenter();
  LineState State = I.getInitialState(0, 0, &L, true);
  EXPECT_EQ(80u, I.getColumnLimit(State));
  // The flag is changed after the state was made and the limit still drops, so it is taken from
  // the line at each call. The two columns are for the blank and the backslash that continue a
  // directive.
  L.InPPDirective = true;
  EXPECT_EQ(78u, I.getColumnLimit(State));
}

TEST_F(IndenterTest, ImplicitStringLiteralsKeepTheirInputSpacing) {
  struct Case {
    const char *Code;
    unsigned LastNewlineOffset;
    unsigned Column; // after the second token
  } Cases[] = {
      {"x   y", 0, 1 + 3 + 1},
      {"x\n  y", 1, 2 + 1},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Code);
    // The old tokens point into the buffer of the case before, so they are dropped before the
    // buffer is replaced.
    Tokens.clear();
    setCode(C.Code);
    tok(tok::identifier, "x", 0, 0, 0);
    // In both texts three bytes of whitespace lie between the tokens, at offsets 1 to 4. In the
    // first all three count as columns; in the second only the two after the line break do, and
    // the count starts over at the line's beginning.
    FormatToken &Y =
        tok(tok::identifier, "y", 1, 1, StringRef(C.Code).find('y'));
    Y.Type = TokenType::ImplicitStringLiteral;
    Y.LastNewlineOffset = C.LastNewlineOffset;
    AnnotatedLine &L = line();
    ContinuationIndenter &I = indenter();
    LineState State = I.getInitialState(0, 0, &L, false);
    // The token asks for one blank, but neither a penalty nor that blank is applied: what the
    // input has is taken over as it is.
    EXPECT_EQ(0u, I.addTokenToState(State, false, false));
    EXPECT_EQ(C.Column, State.Column);
    EXPECT_TRUE(Whitespaces->getChanges().empty()); // nothing recorded
  }
}

// A token over several lines is charged for its first line and leaves the column at the end of its
// last. The level then breaks before later parameters, so nothing continues unnoticed behind the
// token.
TEST_F(IndenterTest, MultilineTokensMoveTheColumnAndBreakLaterParameters) {
  tok(tok::identifier, "f", 0);
  FormatToken &S = tok(tok::string_literal, "\"abc\\\n  de\"", 1);
  // The widths below replace the byte count that tok() stored, which would span both lines. They
  // are set before line() adds them up.
  S.IsMultiline = true;
  S.ColumnWidth = 6;          // its first line, after the space: 2 + 6
  S.LastLineColumnWidth = 5;  // its last line
  AnnotatedLine &L = line();
  Style.ColumnLimit = 6;
  ContinuationIndenter &I = indenter();
  LineState State = I.getInitialState(0, 0, &L, true);
  // The first line ends at column 8, two beyond the limit.
  EXPECT_EQ(2u * Style.PenaltyExcessCharacter,
            I.addTokenToState(State, false, true));
  EXPECT_EQ(5u, State.Column);
  EXPECT_TRUE(State.Stack.back().BreakBeforeParameter);
}

// Builds "x = f(a);" and asks where the ")" would go if it were put on a new line. The answer is
// column 4, where the call starts, and not the indent of the arguments.
TEST_F(IndenterTest, AClosingParenthesisBeforeTheSemicolonGoesBack) {
  tok(tok::identifier, "x", 0);
  tok(tok::equal, "=", 1).Type = TokenType::BinaryOperator;
  FormatToken &F = tok(tok::identifier, "f", 1);
  F.StartsBinaryExpression = true; // operands line up after "= "
  FormatToken &LParen = tok(tok::left_paren, "(", 0);
  FormatToken &A = tok(tok::identifier, "a", 0);
  FormatToken &RParen = tok(tok::right_paren, ")", 0);
  tok(tok::semicolon, ";", 0);
  match(LParen, RParen);
  A.NestingLevel = 1;
  AnnotatedLine &L = line();
  ContinuationIndenter &I = indenter();
  LineState State = I.getInitialState(0, 0, &L, true);
  // The four steps take the column from 1 to 3, 5, 6 and 7, all without a break. The ")" is then
  // next, with the level of its "(" on top of the stack.
  I.addTokenToState(State, false, true); // "="
  I.addTokenToState(State, false, true); // "f"
  I.addTokenToState(State, false, true); // "("
  I.addTokenToState(State, false, true); // "a"
  ASSERT_EQ(&RParen, State.NextToken);
  // The level holding the "(" has its last space after "= ".
  EXPECT_EQ(State.Stack[State.Stack.size() - 2].LastSpace,
            I.getNewLineColumn(State));
  EXPECT_EQ(4u, I.getNewLineColumn(State));
}

// An implicit string normally keeps the spacing of the input, as the earlier test shows. Directly
// after a directive's keyword it is spaced like any other token, and the change is recorded.
TEST_F(IndenterTest, ImplicitStringsAfterADirectiveWordAreSpacedNormally) {
  setCode("#include  <a>");
  tok(tok::hash, "#", 0, 0, 0);
  // The offsets follow the text: "#" at 0, "include" from 1 to 8, two blanks, and the header name
  // from 10.
  FormatToken &Include = tok(tok::identifier, "include", 0, 1, 1);
  Include.Tok.setIdentifierInfo(&Idents.get("include"));
  // The rule depends on the identifier being known as a directive keyword. This makes sure the
  // setup is right before the result is trusted.
  ASSERT_EQ(tok::pp_keyword_include,
            Include.getIdentifierInfo()->getPPKeywordID());
  FormatToken &Header = tok(tok::less, "<a>", 1, 8, 10);
  Header.Type = TokenType::ImplicitStringLiteral;
  AnnotatedLine &L = line();
  L.InPPDirective = true;
  L.Type = LineType::Import;
  ContinuationIndenter &I = indenter();
  LineState State = I.getInitialState(0, 0, &L, false);
  I.addTokenToState(State, false, false);
  I.addTokenToState(State, false, false);
  // One space as required, not the two of the input.
  EXPECT_EQ(8u + 1u + 3u, State.Column);
  // One change each for "include" and the header name; the "#" was placed by the initial state.
  ASSERT_EQ(2u, Whitespaces->getChanges().size());
  EXPECT_EQ(1, Whitespaces->getChanges()[1].Spaces);
}

// With a directive indented after its hash, the word gets two blanks in either mode. The column
// recorded for it differs: 3 without tabs, which is the hash and two blanks, and 2 when tabs are
// used for indentation.
TEST_F(IndenterTest, IndentAfterTheHashCountsTheHashWithTabs) {
  using UT = FormatStyle::UseTabStyle;
  Style.IndentPPDirectives = FormatStyle::PPDirectiveIndentStyle::AfterHash;
  tok(tok::hash, "#", 0);
  tok(tok::identifier, "define", 0);
  AnnotatedLine &L = line();
  L.Type = LineType::PreprocessorDirective;
  L.InPPDirective = true;
  for (UT UseTab : {UT::Never, UT::ForIndentation}) {
    SCOPED_TRACE(static_cast<int>(UseTab));
    Style.UseTab = UseTab;
    ContinuationIndenter &I = indenter();
    // The hash stays in column 0; the word after it is indented by 2.
    LineState State = I.getInitialState(2, 0, &L, false);
    // Although the line's indent is 2, the state stands right behind the hash at column 1.
    EXPECT_EQ(1u, State.Column);
    I.addTokenToState(State, false, false);
    const WhitespaceManager::Change &C = Whitespaces->getChanges()[0];
    EXPECT_EQ(2, C.Spaces);
    EXPECT_EQ(UseTab == UT::Never ? 3u : 2u, C.StartOfTokenColumn);
  }
}

TEST_F(IndenterTest, DictionariesThatDoNotFitBreakAfterTheirBrace) {
  // "{a} xyz" where nothing may break before "xyz": the brace's contents
  // measure up to the end of "xyz".
  FormatToken &LBrace = tok(tok::left_brace, "{", 0);
  LBrace.Type = TokenType::DictLiteral;
  FormatToken &A = tok(tok::identifier, "a", 0);
  FormatToken &RBrace = tok(tok::right_brace, "}", 0);
  FormatToken &Xyz = tok(tok::identifier, "xyz", 1);
  match(LBrace, RBrace);
  A.NestingLevel = RBrace.NestingLevel = 1;
  // As no break is possible before "}", the measure cannot end at "a" and runs on to at least the
  // brace.
  RBrace.CanBreakBefore = false;
  AnnotatedLine &L = line();
  struct Case {
    unsigned ColumnLimit;
    bool XyzCanBreakBefore;
    bool MustBreak;
  } Cases[] = {
      {6, false, true}, // 1 + 7 - 1 > 6
      {7, false, false},
      {6, true, false}, // the measure stops at "}": 1 + 3 - 1
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.ColumnLimit);
    Style.ColumnLimit = C.ColumnLimit;
    // Whether "xyz" may start a line can be switched after line(), as it does not change any
    // width. It decides whether the measure ends at "}" (3 wide) or runs to the end of "xyz" (7
    // wide).
    Xyz.CanBreakBefore = C.XyzCanBreakBefore;
    ContinuationIndenter &I = indenter();
    LineState State = I.getInitialState(0, 0, &L, true);
    // The brace has already been placed and stands in column 0, so the state is at column 1. The
    // brace is part of both the column and the measured text, hence the 1 taken off in the sums.
    ASSERT_EQ(&A, State.NextToken);
    EXPECT_EQ(C.MustBreak, I.mustBreak(State));
  }
}

TEST_F(IndenterTest, TheMeasureStopsAtABraceItsLevelBreaksBefore) {
  // {{a}} with the inner braces a dictionary: the outer "}" counts unless
  // its level breaks before it.
  FormatToken &Outer = tok(tok::left_brace, "{", 0);
  Outer.BlockKind = BraceBlockKind::BracedInit;
  FormatToken &Inner = tok(tok::left_brace, "{", 0);
  Inner.Type = TokenType::DictLiteral;
  FormatToken &A = tok(tok::identifier, "a", 0);
  FormatToken &InnerClose = tok(tok::right_brace, "}", 0);
  FormatToken &OuterClose = tok(tok::right_brace, "}", 0);
  match(Outer, OuterClose);
  match(Inner, InnerClose);
  Inner.NestingLevel = InnerClose.NestingLevel = 1;
  A.NestingLevel = 2;
  // Without a possible break before either closing brace, only the flag of the outer level can
  // stop the measure between them.
  InnerClose.CanBreakBefore = OuterClose.CanBreakBefore = false;
  AnnotatedLine &L = line();
  Style.ColumnLimit = 4;
  for (bool BreakBeforeClosingBrace : {false, true}) {
    SCOPED_TRACE(BreakBeforeClosingBrace);
    ContinuationIndenter &I = indenter();
    LineState State = I.getInitialState(0, 0, &L, true);
    I.addTokenToState(State, false, true); // the inner "{"
    ASSERT_EQ(&A, State.NextToken);
    // Level 0 belongs to the line itself, level 1 to the outer brace and level 2 to the inner one.
    // The flag changed below is therefore that of the outer list.
    ASSERT_EQ(&Outer, State.Stack[1].Tok);
    State.Stack.edit(1).BreakBeforeClosingBrace = BreakBeforeClosingBrace;
    // 2 + 4 - 1 > 4 with the outer brace; 2 + 3 - 1 without it.
    EXPECT_EQ(!BreakBeforeClosingBrace, I.mustBreak(State));
  }
}

// The braced list {1, 1, ..., 2} of Items items, its role attached and its
// layouts computed.
class CommaListTest : public IndenterTest {
protected:
  // Makes the tokens, reports the commas, links the line and only then computes the layouts, which
  // need the matching braces and the total lengths. The style has to be set up before the call.
  FormatToken &list(unsigned Items) {
    FormatToken &LBrace = tok(tok::left_brace, "{", 0);
    LBrace.BlockKind = BraceBlockKind::BracedInit;
    auto Role = std::make_unique<CommaSeparatedList>(Style);
    for (unsigned I = 0; I < Items; ++I) {
      // The last item has another digit, so a test can see from the output that it reached the
      // end. The first item has neither a blank nor a possible break before it.
      FormatToken &Item =
          tok(tok::numeric_constant, I + 1 == Items ? "2" : "1", I ? 1 : 0);
      Item.NestingLevel = 1;
      Item.CanBreakBefore = I != 0;
      if (I + 1 == Items)
        break;
      FormatToken &Comma = tok(tok::comma, ",", 0);
      Comma.NestingLevel = 1;
      Comma.CanBreakBefore = false;
      Role->CommaFound(&Comma);
    }
    FormatToken &RBrace = tok(tok::right_brace, "}", 0);
    RBrace.BlockKind = BraceBlockKind::BracedInit;
    RBrace.CanBreakBefore = false;
    match(LBrace, RBrace);
    LBrace.ParameterCount = Items;
    // The token takes over the role, and the local pointer is empty from here on, which is why the
    // last step goes through the brace.
    LBrace.Role = std::move(Role);
    line();
    LBrace.Role->precomputeFormattingInfos(&LBrace);
    return LBrace;
  }
};

TEST_F(CommaListTest, ListsLayOutInTheirBestColumns) {
  // After the "{" 19 columns remain. Six columns take 6 * 2 + 5 = 17 and give two rows; seven
  // would take 20, and five would need a third row.
  Style.ColumnLimit = 20;
  FormatToken &LBrace = list(12);
  ContinuationIndenter &I = indenter();
  LineState State = I.getInitialState(0, 0, Line.get(), /*DryRun=*/false);
  ASSERT_EQ(LBrace.Next, State.NextToken);
  // Placing the first item lays out the whole list, up to its "}".
  I.addTokenToState(State, false, false);
  // A single call placed twelve items and eleven commas, following the chosen layout. The caller
  // has to go on from the state's next token and not assume that it moved by one.
  EXPECT_EQ(LBrace.MatchingParen, State.NextToken);
  // Six columns of two rows: the second row starts after the "{".
  std::string Layout;
  // Rebuilds the text from the recorded changes: newlines, then blanks, then the token. The
  // opening brace is missing because the initial state placed it. The blank after the line break
  // is the column behind that brace.
  for (const WhitespaceManager::Change &C : Whitespaces->getChanges()) {
    Layout += std::string(C.NewlinesBefore, '\n');
    Layout += std::string(C.Spaces, ' ');
    Layout += C.Tok->TokenText.str();
  }
  EXPECT_EQ("1, 1, 1, 1, 1, 1,\n 1, 1, 1, 1, 1, 2", Layout);
}

// A braced list with no computed layout can still be placed token by token, but at a penalty so
// high that other layouts are preferred where there are any.
TEST_F(CommaListTest, ListsWithoutALayoutCostTenThousand) {
  FormatToken &LBrace = list(5); // four commas: no layout is computed
  ContinuationIndenter &I = indenter();
  LineState State = I.getInitialState(0, 0, Line.get(), /*DryRun=*/true);
  EXPECT_EQ(10000u, I.addTokenToState(State, false, true));
  // The first item is placed and the first comma is next, unlike the case with a layout, where one
  // call runs to the closing brace.
  EXPECT_EQ(LBrace.Next->Next, State.NextToken); // nothing more placed
}

// Builds "{{a}, b}". The nested braced list makes the outer level avoid bin-packing, although its
// single comma is far too few for a layout.
TEST_F(CommaListTest, NestedBracedListsAreNotBinPacked) {
  FormatToken &LBrace = tok(tok::left_brace, "{", 0);
  LBrace.BlockKind = BraceBlockKind::BracedInit;
  FormatToken &Inner = tok(tok::left_brace, "{", 0);
  Inner.BlockKind = BraceBlockKind::BracedInit;
  Inner.NestingLevel = 1;
  tok(tok::identifier, "a", 0).NestingLevel = 2;
  FormatToken &InnerClose = tok(tok::right_brace, "}", 0);
  InnerClose.NestingLevel = 1;
  match(Inner, InnerClose);
  FormatToken &Comma = tok(tok::comma, ",", 0);
  Comma.NestingLevel = 1;
  tok(tok::identifier, "b", 1).NestingLevel = 1;
  FormatToken &RBrace = tok(tok::right_brace, "}", 0);
  match(LBrace, RBrace);
  auto Role = std::make_unique<CommaSeparatedList>(Style);
  // Only the outer list's comma is reported, as the inner list has none of its own.
  Role->CommaFound(&Comma);
  LBrace.Role = std::move(Role);
  line();
  // This call also finds out whether a nested braced list is present, so it has to run before the
  // initial state opens the level for the brace.
  LBrace.Role->precomputeFormattingInfos(&LBrace);

  ContinuationIndenter &I = indenter();
  LineState State = I.getInitialState(0, 0, Line.get(), /*DryRun=*/true);
  // The initial state has placed the outer brace and pushed its level, so the top of the stack is
  // the level under test.
  ASSERT_EQ(2u, State.Stack.size());
  EXPECT_TRUE(State.Stack.back().AvoidBinPacking);
}

} // namespace
