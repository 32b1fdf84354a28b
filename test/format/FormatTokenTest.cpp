//===- FormatTokenTest.cpp - Token queries and display widths ------------===//
//
// The fields of a new token, the role table, the queries of a token over
// lexed texts linked as one line, and the width functions of encoding.
//
//===----------------------------------------------------------------------===//

#include "FormatTokenTestSupport.h"

#include "format/AnnotatedLine.h"
#include "format/Encoding.h"

#include "gtest/gtest.h"

#include <cstring>
#include <vector>

using namespace quorl;
using namespace quorl::format;
using namespace quorl::format::tokentest;

namespace {

using LK = FormatStyle::LanguageKind;

// Checks the token queries on hand-built tokens and on short texts lexed by LexedText, then the
// width, escape and detection functions of encoding, which take plain strings. A lexed token is
// picked by its index in Tokens, with comments counted and end of file last, so editing a text
// shifts the indices below it. Queries that look at neighbours need linkAsOneLine first, since it
// sets Previous and Next and leaves end of file out of the chain. Several tests then overwrite a
// role, a block kind or a link by hand to stand in for later passes, so within such a test the
// order of the checks matters.
TEST(FormatTokenTest, NewToken) {
  FormatToken Tok;
  EXPECT_EQ(TokenType::Unknown, Tok.Type);
  EXPECT_EQ(BraceBlockKind::Unknown, Tok.BlockKind);
  EXPECT_EQ(ParameterPackingKind::Inconclusive, Tok.PackingKind);
  EXPECT_EQ(FormatDecision::Unformatted, Tok.Decision);
  EXPECT_EQ(tok::unknown, Tok.ParentBracket);
  EXPECT_EQ(0u, Tok.NewlinesBefore);
  EXPECT_EQ(0u, Tok.ColumnWidth);
  EXPECT_FALSE(Tok.IsFirst || Tok.MustBreakBefore || Tok.CanBreakBefore ||
               Tok.Finalized || Tok.IsMultiline || Tok.HasUnescapedNewline);
  EXPECT_TRUE(Tok.TokenText.empty());
  EXPECT_TRUE(Tok.FakeLParens.empty());
  EXPECT_TRUE(Tok.Children.empty());
  EXPECT_EQ(nullptr, Tok.Role.get());
  EXPECT_EQ(nullptr, Tok.Next);
  EXPECT_EQ(nullptr, Tok.Previous);
  EXPECT_EQ(nullptr, Tok.MatchingParen);
  EXPECT_EQ(nullptr, Tok.NextOperator);
}

// The flags are checked in one disjunction, so a failure says that some flag was set but not which
// one.
TEST(FormatTokenTest, NewTokenHasEveryFlagClear) {
  FormatToken Tok;
  EXPECT_FALSE(Tok.ContinuesLineCommentSection || Tok.IsUnterminatedLiteral ||
               Tok.ClosesTemplateDeclaration || Tok.StartsBinaryExpression ||
               Tok.EndsBinaryExpression || Tok.PartOfMultiVariableDeclStmt);
  EXPECT_EQ(0u, Tok.ParameterCount);
  EXPECT_EQ(0u, Tok.BlockParameterCount);
  EXPECT_EQ(0u, Tok.ObjCSelectorNameParts);
  EXPECT_EQ(0u, Tok.ParameterIndex);
  // Setting one flag leaves its neighbours as they were.
  Tok.MustBreakBefore = true;
  // The two flags set here are read back together, and then others are checked to be still clear.
  // A flag that shared storage with either of them would show up there.
  Tok.EndsBinaryExpression = true;
  EXPECT_TRUE(Tok.MustBreakBefore && Tok.EndsBinaryExpression);
  EXPECT_FALSE(Tok.Finalized || Tok.IsFirst || Tok.CanBreakBefore ||
               Tok.StartsBinaryExpression || Tok.PartOfMultiVariableDeclStmt);
}

TEST(FormatTokenTest, FakeParenLevelsKeepEveryLevelInOrder) {
  FakeParenLevels Levels;
  // Every level, then again from the top, up to the capacity.
  std::vector<prec::Level> Pushed;
  // Up to PointerToMember the index itself is the level; beyond it the levels run downwards. If
  // PointerToMember is 15, index 16 gives 15 and index 17 gives 14. The remainder reaches 15, so
  // the unsigned subtraction stays in range only while PointerToMember is at least 15.
  for (unsigned I = 0; I < FakeParenLevels::Capacity; ++I)
    Pushed.push_back(static_cast<prec::Level>(
        I <= prec::PointerToMember ? I : prec::PointerToMember - I % 16));
  for (prec::Level L : Pushed) {
    Levels.push_back(L);
    EXPECT_EQ(L, Levels.back());
  }
  // The sizes must agree before the loop, because it indexes Levels by the size of Pushed.
  ASSERT_EQ(Pushed.size(), Levels.size());
  for (unsigned I = 0; I < Pushed.size(); ++I)
    EXPECT_EQ(Pushed[I], Levels[I]) << I;
  // Past the capacity nothing is overwritten.
  Levels.push_back(prec::Comma);
  // A push onto a full list is dropped: the size stays at the capacity and back() still gives the
  // last level that fitted, not Comma.
  EXPECT_EQ(Pushed.size(), Levels.size());
  EXPECT_EQ(Pushed.back(), Levels.back());
  // A cleared list reads what is pushed after, not what was there.
  Levels.clear();
  EXPECT_TRUE(Levels.empty());
  // Unknown is a level like the others here and takes up a slot, so two pushes give a size of 2.
  Levels.push_back(prec::Unknown);
  Levels.push_back(prec::Assignment);
  EXPECT_EQ(2u, Levels.size());
  EXPECT_EQ(prec::Unknown, Levels[0]);
  EXPECT_EQ(prec::Assignment, Levels[1]);
}

TEST(FormatTokenTest, ChildLinesKeepTheirOrderAcrossClears) {
  FormatToken Tok;
  // Views Children as a const SmallVectorImpl reference, so the checks cover both the field's own
  // interface and the one a reader of a plain small vector uses. Tok is captured by reference, so
  // each call sees the current contents.
  auto Lines = [&Tok]() -> const oxil::SmallVectorImpl<AnnotatedLine *> & {
    return Tok.Children;
  };
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Tok.Children.begin(), Tok.Children.end());
  // Clearing must also work on a list that has never held a line.
  Tok.Children.clear();
  EXPECT_EQ(0u, Tok.Children.size());

  // These addresses are made up and must never be dereferenced; the test only stores and compares
  // them. They are nonnull, distinct and multiples of 16, so their low bits are clear as in a
  // pointer to an aligned object.
  AnnotatedLine *A = reinterpret_cast<AnnotatedLine *>(uintptr_t(16));
  AnnotatedLine *B = reinterpret_cast<AnnotatedLine *>(uintptr_t(32));
  AnnotatedLine *C = reinterpret_cast<AnnotatedLine *>(uintptr_t(48));
  for (AnnotatedLine *L : {A, B, C})
    Tok.Children.push_back(L);
  ASSERT_EQ(3u, Tok.Children.size());
  EXPECT_EQ(A, Tok.Children.front());
  EXPECT_EQ(B, Tok.Children[1]);
  EXPECT_EQ(C, Tok.Children.back());
  std::vector<AnnotatedLine *> Walked(Tok.Children.begin(), Tok.Children.end());
  EXPECT_EQ((std::vector<AnnotatedLine *>{A, B, C}), Walked);
  EXPECT_EQ(3u, Lines().size());

  Tok.Children.clear();
  EXPECT_TRUE(Tok.Children.empty());
  EXPECT_TRUE(Lines().empty());
  // B was at index 1 before the clear and must now be at index 0, which shows that filling starts
  // again from the front.
  Tok.Children.push_back(B);
  ASSERT_EQ(1u, Tok.Children.size());
  EXPECT_EQ(B, Lines()[0]);
}

// SmallCount saturates at 65535 instead of wrapping. Plain truncation to 16 bits would turn 65536
// into 0 and 4000000000 into 10240, so a huge count would pass for a small one.
TEST(FormatTokenTest, SmallCountHoldsAtItsLargestValue) {
  struct Case {
    unsigned Set, Reads;
  } Cases[] = {{0, 0}, {1, 1}, {2, 2}, {65534, 65534}, {65535, 65535},
               {65536, 65535}, {4000000000u, 65535}};
  for (const Case &C : Cases) {
    SmallCount Count;
    Count = C.Set;
    EXPECT_EQ(C.Reads, Count) << C.Set;
    // Comparing with 1 must give the same answer as for the value assigned. With wrapping, 65536
    // would read as 0 and fail this.
    EXPECT_EQ(C.Set > 1, Count > 1) << C.Set;
  }
  SmallCount Count = 65534;
  // The first increment reaches 65535 and the second has to stay there.
  ++Count;
  ++Count;
  EXPECT_EQ(65535u, Count);
  SmallCount Zero;
  // A default count starts at 0, and the prefix increment yields the new value.
  EXPECT_EQ(1u, ++Zero);
}

// Checks a sample of roles for both number and name. Inserting or removing a role shifts the ones
// after it, so a later row fails even if the changed role has no row of its own.
TEST(FormatTokenTest, RoleTable) {
  // The numbers are fixed; slot 59 is free.
  EXPECT_EQ(78u, NumTokenTypes);
  struct Row {
    TokenType Type;
    unsigned Number;
    const char *Name;
  };
  static const Row Rows[] = {
      {TokenType::ArrayInitializerLSquare, 0, "ArrayInitializerLSquare"},
      {TokenType::BinaryOperator, 5, "BinaryOperator"},
      {TokenType::ConflictAlternative, 10, "ConflictAlternative"},
      {TokenType::ForEachMacro, 18, "ForEachMacro"},
      {TokenType::ImplicitStringLiteral, 23, "ImplicitStringLiteral"},
      {TokenType::FatArrow, 32, "FatArrow"},
      {TokenType::JsOptionalQuestion, 39, "JsOptionalQuestion"},
      {TokenType::LineComment, 44, "LineComment"},
      {TokenType::ObjCStringLiteral, 55, "ObjCStringLiteral"},
      {TokenType::PointerOrReference, 58, "PointerOrReference"},
      {TokenType::RangeBasedForLoopColon, 60, "RangeBasedForLoopColon"},
      {TokenType::TemplateString, 68, "TemplateString"},
      {TokenType::ProtoExtensionLSquare, 69, "ProtoExtensionLSquare"},
      {TokenType::UnaryOperator, 74, "UnaryOperator"},
      {TokenType::CSharpNullCoalescing, 76, "CSharpNullCoalescing"},
      {TokenType::Unknown, 77, "Unknown"},
  };
  for (const Row &R : Rows) {
    EXPECT_EQ(R.Number, static_cast<unsigned>(R.Type)) << R.Name;
    EXPECT_STREQ(R.Name, getTokenTypeName(R.Type));
  }
}

/// The token of Lexed whose text is Text (the first such).
const FormatToken &find(const LexedText &Lexed, oxil::StringRef Text) {
  for (const FormatToken *Tok : Lexed.Tokens)
    if (Tok->TokenText == Text)
      return *Tok;
  // A miss is recorded as a nonfatal failure, and the last token, the end of file, is returned so
  // that the caller still has a valid reference to work with.
  ADD_FAILURE() << "no token '" << Text.str() << "'";
  return *Lexed.Tokens.back();
}

// The lexed tokens are '#', define, x and final, at indices 0 to 3. The same query accepts a token
// kind, a preprocessor keyword, an identifier or a role, depending on the type of its argument.
TEST(FormatTokenTest, IsAndIsOneOf) {
  LexedText Lexed("#define x final", getOXILStyle(LK::Cpp));
  const AdditionalKeywords &Keywords = Lexed.Lexer->getKeywords();
  const FormatToken &Define = *Lexed.Tokens[1];
  // The word define is an identifier by kind and still answers to its preprocessor keyword, so
  // both checks hold for one token.
  EXPECT_TRUE(Define.is(tok::identifier));
  EXPECT_TRUE(Define.is(tok::pp_keyword_define));
  EXPECT_FALSE(Define.is(tok::pp_keyword_include));
  EXPECT_TRUE(Lexed.Tokens[3]->is(Keywords.kw_final));
  EXPECT_FALSE(Lexed.Tokens[2]->is(Keywords.kw_final));
  // The typed null selects the identifier overload. A bare pointer comparison would find null
  // equal to the missing identifier of '#' and report a match, which must not happen.
  const IdentifierInfo *Null = nullptr;
  EXPECT_FALSE(Lexed.Tokens[0]->is(Null)); // '#' has no identifier
  EXPECT_TRUE(Lexed.Tokens[0]->isOneOf(tok::comma, tok::hash));
  // One matching argument is enough, and kinds, roles and identifiers may be mixed in a call. Here
  // the keyword is what matches, as the next check without it shows.
  EXPECT_TRUE(Lexed.Tokens[3]->isOneOf(tok::comma, TokenType::LineComment,
                                       Keywords.kw_final));
  EXPECT_FALSE(Lexed.Tokens[3]->isOneOf(tok::comma, TokenType::LineComment));
  EXPECT_TRUE(Lexed.Tokens[3]->is(TokenType::Unknown));
  EXPECT_TRUE(Lexed.Tokens[3]->isNot(tok::comma));
}

// The tokens are a, the first comment, b, c and the second comment, at indices 0 to 4. Forward
// matching follows Next and backward matching follows Previous, which is why the text is linked
// first.
TEST(FormatTokenTest, Sequences) {
  LexedText Lexed("a /* c */ b c /* d */", getOXILStyle(LK::Cpp));
  Lexed.linkAsOneLine();
  const FormatToken &A = *Lexed.Tokens[0];
  EXPECT_TRUE(A.startsSequence(tok::identifier, tok::identifier));
  EXPECT_TRUE(A.startsSequence(tok::identifier, tok::identifier,
                               tok::identifier));
  // The comment after a is skipped, so the second kind is compared with b and fails.
  EXPECT_FALSE(A.startsSequence(tok::identifier, tok::comment));
  // A leading comment is skipped.
  EXPECT_TRUE(Lexed.Tokens[1]->startsSequence(tok::identifier));
  // When only comments remain, the last comment itself is compared.
  const FormatToken &LastComment = *Lexed.Tokens[4];
  EXPECT_TRUE(LastComment.startsSequence(tok::comment));
  const FormatToken &C = *Lexed.Tokens[3];
  // Going back from c, the match passes b, skips the comment and ends at a.
  EXPECT_TRUE(C.endsSequence(tok::identifier, tok::identifier, tok::identifier));
  EXPECT_FALSE(C.endsSequence(tok::identifier, tok::comment));
  // Nothing precedes a, so a sequence of two runs out of tokens and fails rather than matching in
  // part.
  EXPECT_FALSE(A.endsSequence(tok::identifier, tok::identifier));

  // A comment-only line starts with a comment.
  LexedText CommentOnly("// x", getOXILStyle(LK::Cpp));
  UnwrappedLine Line;
  Line.Tokens.emplace_back(CommentOnly.Tokens[0]);
  AnnotatedLine Annotated(Line);
  EXPECT_TRUE(Annotated.startsWith(tok::comment));
  EXPECT_FALSE(Annotated.startsWith(tok::identifier));
}

// A label needs a nonblank character before a final ':' or '=', with blanks around the content
// ignored, and no prefix such as L before the quote. Escapes are seen as written in the source:
// the content ab:\n ends in the letter n, not in the colon, so it is no label.
TEST(FormatTokenTest, LabelStrings) {
  struct Case {
    const char *Code;
    bool IsLabel;
  };
  static const Case Cases[] = {
      {"\"ab:\"", true},   {"\"a=\"", true},      {"\" ab: \"", true},
      {"\"a:\"", true},    {"\":\"", false},      {"\"  :\"", false},
      {"\"ab\"", false},   {"L\"ab:\"", false},   {"\"ab:\\n\"", false},
      {"\"\\tab=\\t\"", false}, {"x", false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Code);
    LexedText Lexed(C.Code, getOXILStyle(LK::Cpp));
    EXPECT_EQ(C.IsLabel, Lexed.Tokens[0]->isLabelString());
  }
  // Single quotes count as string quotes when the text is lexed as JavaScript.
  LexedText Single("'ab:'", getOXILStyle(LK::JavaScript));
  EXPECT_TRUE(Single.Tokens[0]->isLabelString());
}

TEST(FormatTokenTest, KindQueries) {
  LexedText Lexed("unsigned __int128 decltype auto x sizeof ~ ! * ++ "
                  "public private protected",
                  getOXILStyle(LK::Cpp));
  // Linking is needed for the access specifier checks, which depend on the following token.
  Lexed.linkAsOneLine();
  struct Case {
    const char *Text;
    bool SimpleType, Unary;
  };
  static const Case Cases[] = {
      {"unsigned", true, false}, {"__int128", true, false},
      {"decltype", true, false}, {"auto", false, false},
      {"x", false, false},       {"sizeof", false, true},
      {"~", false, true},        {"!", false, true},
      {"*", false, false},       {"++", false, true},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Text);
    const FormatToken &Tok = find(Lexed, C.Text);
    EXPECT_EQ(C.SimpleType, Tok.isSimpleTypeSpecifier());
    EXPECT_EQ(C.Unary, Tok.isUnaryOperator());
  }
  // By default an access specifier needs a colon after it, and here private follows. Passing false
  // drops that condition and leaves the keyword alone to decide.
  EXPECT_FALSE(find(Lexed, "public").isAccessSpecifier());
  EXPECT_TRUE(find(Lexed, "public").isAccessSpecifier(false));
  LexedText Access("public : private:", getOXILStyle(LK::Cpp));
  Access.linkAsOneLine();
  EXPECT_TRUE(Access.Tokens[0]->isAccessSpecifier());
  EXPECT_TRUE(Access.Tokens[2]->isAccessSpecifier());
  // The star has no role yet, so its kind alone gives the binary precedence. For the same reason
  // isUnaryOperator is false for it in the table above.
  EXPECT_EQ(prec::Multiplicative, find(Lexed, "*").getPrecedence());
}

// Precedence comes from the token itself, so the text is not linked. A token that is no binary
// operator, such as the identifier a, gives Unknown.
TEST(FormatTokenTest, Precedence) {
  LexedText Lexed("a > b , c = d", getOXILStyle(LK::Cpp));
  EXPECT_EQ(prec::Relational, Lexed.Tokens[1]->getPrecedence());
  EXPECT_EQ(prec::Comma, Lexed.Tokens[3]->getPrecedence());
  EXPECT_EQ(prec::Assignment, Lexed.Tokens[5]->getPrecedence());
  EXPECT_EQ(prec::Unknown, Lexed.Tokens[0]->getPrecedence());
}

// The tokens are a, the block comment, the period, c, the line comment, the arrow and e, at
// indices 0 to 6.
TEST(FormatTokenTest, CommentsAndMemberAccess) {
  LexedText Lexed("a /* b */ . c // d\n-> e", getOXILStyle(LK::Cpp));
  Lexed.linkAsOneLine();
  const FormatToken &Block = *Lexed.Tokens[1];
  const FormatToken &Line = *Lexed.Tokens[4];
  EXPECT_FALSE(Block.isTrailingComment());
  // Not a line comment by role yet, but the next token starts a new line.
  EXPECT_TRUE(Line.isTrailingComment());
  EXPECT_EQ(Lexed.Tokens[0], Lexed.Tokens[2]->getPreviousNonComment());
  EXPECT_EQ(Lexed.Tokens[2], Lexed.Tokens[0]->getNextNonComment());
  EXPECT_EQ(Lexed.Tokens[5], Lexed.Tokens[3]->getNextNonComment());
  // With no token before it, the search gives null, so callers have to check the result.
  EXPECT_EQ(nullptr, Lexed.Tokens[0]->getPreviousNonComment());
  FormatToken &Period = *Lexed.Tokens[2];
  FormatToken &Arrow = *Lexed.Tokens[5];
  EXPECT_TRUE(Period.isMemberAccess());
  EXPECT_TRUE(Arrow.isMemberAccess());
  // Period and arrow count as member access by kind until a role gives them another meaning.
  Period.Type = TokenType::DesignatedInitializerPeriod;
  Arrow.Type = TokenType::TrailingReturnArrow;
  EXPECT_FALSE(Period.isMemberAccess());
  EXPECT_FALSE(Arrow.isMemberAccess());
  // A comment at the end of the line is trailing.
  LexedText Last("a /* b */", getOXILStyle(LK::Cpp));
  Last.linkAsOneLine();
  Last.Tokens[1]->Next = nullptr;
  EXPECT_TRUE(Last.Tokens[1]->isTrailingComment());
  // Puts end of file back as a follower on the same line, so neither a missing neighbour nor a
  // newline makes the comment trailing. The LineComment role set next must do it alone.
  Last.Tokens[1]->Next = Last.Tokens[2];
  Last.Tokens[1]->Type = TokenType::LineComment;
  EXPECT_TRUE(Last.Tokens[1]->isTrailingComment());
}

// The token after if can answer as well: the keyword constexpr in both modes, but the identifier
// CONSTEXPR only while macros are allowed.
TEST(FormatTokenTest, IsIf) {
  LexedText Lexed("if constexpr if CONSTEXPR if", getOXILStyle(LK::Cpp));
  Lexed.linkAsOneLine();
  EXPECT_TRUE(Lexed.Tokens[0]->isIf());
  EXPECT_TRUE(Lexed.Tokens[1]->isIf());
  EXPECT_TRUE(Lexed.Tokens[3]->isIf());
  EXPECT_FALSE(Lexed.Tokens[3]->isIf(/*AllowConstexprMacro=*/false));
  EXPECT_TRUE(Lexed.Tokens[1]->isIf(false));
}

TEST(FormatTokenTest, Scopes) {
  LexedText Lexed("( [ { ) ] } < >", getOXILStyle(LK::Cpp));
  for (unsigned I = 0; I < 3; ++I) {
    EXPECT_TRUE(Lexed.Tokens[I]->opensScope());
    EXPECT_FALSE(Lexed.Tokens[I]->closesScope());
    EXPECT_TRUE(Lexed.Tokens[I + 3]->closesScope());
    EXPECT_FALSE(Lexed.Tokens[I + 3]->opensScope());
  }
  FormatToken &Less = *Lexed.Tokens[6];
  FormatToken &Greater = *Lexed.Tokens[7];
  // Angle brackets may be comparison operators, so without a role they neither open nor close a
  // scope.
  EXPECT_FALSE(Less.opensScope());
  EXPECT_FALSE(Greater.closesScope());
  Less.Type = TokenType::TemplateOpener;
  Greater.Type = TokenType::DictLiteral;
  EXPECT_TRUE(Less.opensScope());
  EXPECT_TRUE(Greater.closesScope());

  // The template string is split at its substitution: token 0 runs up to the opening of it, token
  // 1 is b, and token 2 starts with the closing brace. Token 3 is a whole string with no
  // substitution, so it is neither opener nor closer.
  LexedText Template("`a${b}c` `d`", getOXILStyle(LK::JavaScript));
  EXPECT_TRUE(Template.Tokens[0]->opensScope());
  EXPECT_TRUE(Template.Tokens[2]->closesScope());
  EXPECT_FALSE(Template.Tokens[3]->opensScope());
  EXPECT_FALSE(Template.Tokens[3]->closesScope());
}

TEST(FormatTokenTest, BlocksAndBlockTypeLists) {
  FormatStyle Cpp = getOXILStyle(LK::Cpp);
  FormatStyle Proto = getOXILStyle(LK::Proto);
  LexedText Lexed("{ } < >", Cpp);
  FormatToken &LBrace = *Lexed.Tokens[0];
  FormatToken &RBrace = *Lexed.Tokens[1];
  FormatToken &Less = *Lexed.Tokens[2];
  // A closing brace is judged by its opener, reached through this link. Below, only the block kind
  // of LBrace changes, and the answer for RBrace changes with it.
  RBrace.MatchingParen = &LBrace;
  // A braced list under Cpp11BracedListStyle is no block-type list.
  EXPECT_FALSE(LBrace.opensBlockOrBlockTypeList(Cpp));
  EXPECT_FALSE(RBrace.closesBlockOrBlockTypeList(Cpp));
  LBrace.BlockKind = BraceBlockKind::Block;
  EXPECT_TRUE(LBrace.opensBlockOrBlockTypeList(Cpp));
  EXPECT_TRUE(RBrace.closesBlockOrBlockTypeList(Cpp));
  LBrace.BlockKind = BraceBlockKind::BracedInit;
  FormatStyle NoBracedList = Cpp;
  NoBracedList.Cpp11BracedListStyle = false;
  EXPECT_TRUE(LBrace.opensBlockOrBlockTypeList(NoBracedList));
  // Without Cpp11BracedListStyle a braced list counts at nesting level 0 only; at level 1 the same
  // brace no longer does.
  LBrace.NestingLevel = 1;
  EXPECT_FALSE(LBrace.opensBlockOrBlockTypeList(NoBracedList));
  // The DictLiteral role outweighs the rest: the brace still has kind BracedInit and nesting level
  // 1, and the style is again the one that refused it at first.
  LBrace.Type = TokenType::DictLiteral;
  EXPECT_TRUE(LBrace.opensBlockOrBlockTypeList(Cpp));
  // A bare '<' counts under the Proto style but not under the C++ one.
  EXPECT_FALSE(Less.opensBlockOrBlockTypeList(Cpp));
  EXPECT_TRUE(Less.opensBlockOrBlockTypeList(Proto));
  // The role is put on the '>' token, whose text is no square bracket, so the role alone is seen
  // to decide.
  Lexed.Tokens[3]->Type = TokenType::ArrayInitializerLSquare;
  EXPECT_TRUE(Lexed.Tokens[3]->opensBlockOrBlockTypeList(Cpp));
}

// A leading comment is skipped, then a single inline or export may come before the keyword. A
// second inline ends the search, and so does running out of tokens after a lone inline. Neither a
// name nor a brace is needed after namespace.
TEST(FormatTokenTest, Namespaces) {
  struct Case {
    const char *Code;
    bool HasNamespace;
  };
  static const Case Cases[] = {
      {"namespace a {", true},         {"inline namespace a {", true},
      {"export namespace a {", true},  {"/* c */ namespace a {", true},
      {"/* c */ inline namespace", true}, {"inline inline namespace", false},
      {"NS(a) {", true},               {"struct a {", false},
      {"inline", false},
  };
  FormatStyle Style = getOXILStyle(LK::Cpp);
  // This has to be set before lexing, since LexedText copies the style and NS already carries the
  // NamespaceMacro role when the tokens come back.
  Style.NamespaceMacros = {"NS"};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Code);
    LexedText Lexed(C.Code, Style);
    Lexed.linkAsOneLine();
    const FormatToken *Namespace = Lexed.Tokens[0]->getNamespaceToken();
    EXPECT_EQ(C.HasNamespace, Namespace != nullptr);
    if (Namespace) {
      EXPECT_TRUE(Namespace->isOneOf(tok::keyword_namespace,
                                     TokenType::NamespaceMacro));
    }
    UnwrappedLine Line;
    // The end of file is dropped because it is no part of a line. The annotated line built from
    // the same tokens must agree with the query on the first token.
    for (FormatToken *Tok : Lexed.Tokens.drop_back())
      Line.Tokens.emplace_back(Tok);
    AnnotatedLine Annotated(Line);
    EXPECT_EQ(C.HasNamespace, Annotated.startsWithNamespace());
  }
}

// A tab reaches to the next multiple of TabWidth, counted from StartColumn. From column 3 with
// width 8, a ends at column 4, the tab adds 4 and b adds 1, giving 6. On a tab stop it adds a full
// 8, and with width 0 it adds nothing.
TEST(EncodingTest, ColumnWidthWithTabs) {
  using encoding::Encoding;
  struct Case {
    const char *Text;
    unsigned StartColumn, TabWidth;
    Encoding Enc;
    unsigned Width;
  };
  // The two-byte letter before a tab gives 9 under both encodings: 1 + 7 + 1 as a character, 2 + 6
  // + 1 as bytes. The row without a tab shows the difference. Literals are split where a or b
  // follows a hex escape, which would otherwise take the letter as another digit.
  static const Case Cases[] = {
      {"a\tb", 3, 8, Encoding::UTF8, 6},
      {"a\tb", 0, 8, Encoding::UTF8, 9},
      {"\t", 0, 8, Encoding::UTF8, 8},
      {"\t", 7, 8, Encoding::UTF8, 1},
      {"\t", 8, 8, Encoding::UTF8, 8},
      {"\t\t", 0, 4, Encoding::UTF8, 8},
      {"a\tb", 0, 0, Encoding::UTF8, 2},
      {"", 5, 8, Encoding::UTF8, 0},
      {"\xC3\xA4\tb", 0, 8, Encoding::UTF8, 9},
      {"\xC3\xA4\tb", 0, 8, Encoding::Unknown, 9},
      {"\xC3\xA4" "b", 0, 8, Encoding::Unknown, 3},
      {"\xE4\xB8\xAD", 0, 8, Encoding::UTF8, 2}, // a wide character
      {"\xFF" "a", 0, 8, Encoding::UTF8, 2},      // not measurable: bytes
      {"a\x01", 0, 8, Encoding::UTF8, 2},         // unprintable: bytes
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(escape(C.Text));
    EXPECT_EQ(C.Width, encoding::columnWidthWithTabs(C.Text, C.StartColumn,
                                                     C.TabWidth, C.Enc));
  }
}

TEST(EncodingTest, EscapeSequenceLength) {
  struct Case {
    const char *Text;
    unsigned Length;
  };
  static const Case Cases[] = {
      {"\\", 1},          {"\\n", 2},       {"\\u", 6},
      {"\\u12", 6},       {"\\U", 10},      {"\\x", 2},
      {"\\x4f", 4},       {"\\x4fg", 4},    {"\\xABCDEF0", 9},
      {"\\0", 2},         {"\\012", 4},     {"\\0123456", 4},
      {"\\78", 2},        {"\\8", 2},       {"\\\xC3\xA4", 3},
      {"\\\xE4\xB8\xAD", 4},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(escape(C.Text));
    EXPECT_EQ(C.Length, encoding::getEscapeSequenceLength(C.Text));
  }
}

// An empty text counts as UTF-8. One malformed place makes the whole text Unknown: either a
// sequence cut off after its lead byte or 0xFF, which never occurs in UTF-8.
TEST(EncodingTest, DetectEncoding) {
  EXPECT_EQ(encoding::Encoding::UTF8, encoding::detectEncoding(""));
  EXPECT_EQ(encoding::Encoding::UTF8, encoding::detectEncoding("a\xC3\xA4"));
  EXPECT_EQ(encoding::Encoding::Unknown, encoding::detectEncoding("a\xC3"));
  EXPECT_EQ(encoding::Encoding::Unknown, encoding::detectEncoding("\xFF"));
}

} // namespace
