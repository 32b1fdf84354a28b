//===- FormatToken.h - The formatter's token ----------------------*- C++ -*-===//
//
// FormatToken is a raw token (basic/Token.h) with the whitespace before it,
// its text and display widths, the role that the parser and annotator give
// it, the annotations of layout and the decisions of the back end. The roles
// are one table (FormatTokenTypes.def); the identifiers read as keywords
// beyond the C family's own are AdditionalKeywords (AdditionalKeywords.def).
// The lexer that makes these tokens is FormatTokenLexer.h; the lines that link
// them are UnwrappedLine.h and AnnotatedLine.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_FORMATTOKEN_H
#define QUORL_FORMAT_FORMATTOKEN_H

#include "basic/IdentifierTable.h"
#include "basic/OperatorPrecedence.h"
#include "basic/SourceLocation.h"
#include "basic/Token.h"
#include "basic/TokenKinds.h"
#include "support/SmallPtrSet.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"

#include <cstdint>
#include <memory>

namespace quorl {
namespace format {

struct FormatStyle;
class AnnotatedLine;
class ContinuationIndenter;
struct FormatToken;
struct LineState;

/// The role of a token; numbered by its row in FormatTokenTypes.def.
enum class TokenType : uint8_t {
#define TYPE(X) X,
#include "format/FormatTokenTypes.def"
};

constexpr unsigned NumTokenTypes = static_cast<unsigned>(TokenType::Unknown) + 1;
static_assert(NumTokenTypes <= 256, "a role is one byte of the token");

/// The role's name ("BinaryOperator"), for debugging output and tests.
const char *getTokenTypeName(TokenType Type);

/// Classification of a '{' and its '}'.
enum class BraceBlockKind : uint8_t {
  Unknown = 0,
  Block = 1,      // a block of statements or declarations
  BracedInit = 2, // a braced initializer list
};

/// How a parameter list was packed in the input.
enum class ParameterPackingKind : uint8_t {
  BinPacked = 0,
  OnePerLine = 1,
  Inconclusive = 2,
};

/// The line-break decision of the back end before a token.
enum class FormatDecision : uint8_t {
  Unformatted = 0,
  Continue = 1,
  Break = 2,
};

static_assert(static_cast<unsigned>(BraceBlockKind::BracedInit) < 4 &&
                  static_cast<unsigned>(ParameterPackingKind::Inconclusive) <
                      4 &&
                  static_cast<unsigned>(FormatDecision::Break) < 4,
              "a token holds these kinds in two bits each");

/// A per-bracket layout object owned by the opening token (the
/// comma-separated list of CommaSeparatedList.h is the one kind). The base
/// does nothing.
class TokenRole {
public:
  virtual ~TokenRole();

  /// Called once per list after the line's widths are known.
  virtual void precomputeFormattingInfos(const FormatToken *Token) {
    (void)Token;
  }
  /// Called when the opening token is placed; returns a penalty.
  virtual unsigned formatFromToken(LineState &State,
                                   ContinuationIndenter *Indenter,
                                   bool DryRun) {
    (void)State, (void)Indenter, (void)DryRun;
    return 0;
  }
  /// Called after the token behind the opening bracket is placed; returns
  /// the penalty of what it placed.
  virtual unsigned formatAfterToken(LineState &State,
                                    ContinuationIndenter *Indenter,
                                    bool DryRun) {
    (void)State, (void)Indenter, (void)DryRun;
    return 0;
  }
  /// Records one top-level comma of the list.
  virtual void CommaFound(const FormatToken *Token) { (void)Token; }
  /// The last comma recorded, or null.
  virtual const FormatToken *lastComma() { return nullptr; }
};

/// A count that is only ever compared with 0 and 1: it is held at 65535
/// once it gets there, which reads the same, in two bytes of the token.
class SmallCount {
public:
  SmallCount() = default;
  SmallCount(unsigned N) { *this = N; }
  SmallCount &operator=(unsigned N) {
    Value = static_cast<uint16_t>(N < UINT16_MAX ? N : UINT16_MAX);
    return *this;
  }
  SmallCount &operator++() {
    if (Value != UINT16_MAX)
      ++Value;
    return *this;
  }
  operator unsigned() const { return Value; }

private:
  uint16_t Value = 0;
};

/// The levels of the fake parentheses opening before a token, in the order
/// they were opened (the innermost first), four bits each. The expression
/// parser opens at most one per precedence level at a token, and one more
/// on a unary operator, fewer than the capacity.
class FakeParenLevels {
public:
  static constexpr unsigned Capacity = 22;
  static_assert(prec::PointerToMember < 16, "a level fits four bits");

  bool empty() const { return Count == 0; }
  unsigned size() const { return Count; }
  void clear() { Count = 0; }
  void push_back(prec::Level Level) {
    if (Count == Capacity)
      return;
    uint8_t &Byte = Packed[Count / 2];
    unsigned Shift = (Count % 2) * 4;
    Byte = static_cast<uint8_t>((Byte & ~(0xF << Shift)) |
                                (static_cast<unsigned>(Level) << Shift));
    ++Count;
  }
  prec::Level operator[](unsigned I) const {
    return static_cast<prec::Level>((Packed[I / 2] >> ((I % 2) * 4)) & 0xF);
  }
  prec::Level back() const { return (*this)[Count - 1]; }

private:
  uint8_t Count = 0;
  uint8_t Packed[(Capacity + 1) / 2] = {};
};

/// The child lines after a token: few tokens have any, so they take a
/// pointer in the token and a list of their own once the token first gets
/// one, which it keeps (cleared, not freed) from run to run.
class ChildLineList {
public:
  using List = oxil::SmallVector<AnnotatedLine *, 2>;

  bool empty() const { return !Lines || Lines->empty(); }
  size_t size() const { return Lines ? Lines->size() : 0; }
  AnnotatedLine *operator[](size_t I) const { return (*Lines)[I]; }
  AnnotatedLine *front() const { return Lines->front(); }
  AnnotatedLine *back() const { return Lines->back(); }
  AnnotatedLine *const *begin() const { return Lines ? Lines->begin() : nullptr; }
  AnnotatedLine *const *end() const { return Lines ? Lines->end() : nullptr; }
  void push_back(AnnotatedLine *Line) {
    if (!Lines)
      Lines = std::make_unique<List>();
    Lines->push_back(Line);
  }
  void clear() {
    if (Lines)
      Lines->clear();
  }
  /// The lines as the line formatters take a run's lines.
  operator const oxil::SmallVectorImpl<AnnotatedLine *> &() const {
    static const List None;
    return Lines ? *Lines : None;
  }

private:
  std::unique_ptr<List> Lines;
};

/// The formatter's token. A plain record: the lexer fills it, the parser,
/// the annotator and every pass read and change its fields. Tokens live in
/// the lexer's arena; the pointers among them only point. Each starts a
/// cache line, so that its first lines hold the fields every run reads.
struct alignas(64) FormatToken {
  FormatToken()
      : BlockKind(BraceBlockKind::Unknown),
        PackingKind(ParameterPackingKind::Inconclusive),
        Decision(FormatDecision::Unformatted), HasUnescapedNewline(false), IsFirst(false), MustBreakBefore(false),
        Finalized(false), ContinuesLineCommentSection(false),
        IsMultiline(false), IsUnterminatedLiteral(false),
        CanBreakBefore(false), ClosesTemplateDeclaration(false),
        StartsBinaryExpression(false), EndsBinaryExpression(false),
        PartOfMultiVariableDeclStmt(false), HoldsExpressionMarks(false),
        HoldsCounts(false), JoinedToPrevious(false) {}
  FormatToken(const FormatToken &) = delete;
  FormatToken &operator=(const FormatToken &) = delete;

  //===--------------------------------------------------------------------===//
  // Queries. "Kind" is the raw token kind, "role" the Type field.

  bool is(tok::TokenKind Kind) const { return Tok.getKind() == Kind; }
  bool is(TokenType TT) const { return Type == TT; }
  /// The token's identifier is II (never for a null II).
  bool is(const IdentifierInfo *II) const {
    return II && II == getIdentifierInfo();
  }
  /// The token's identifier has that preprocessor keyword.
  bool is(tok::PPKeywordKind Kind) const {
    const IdentifierInfo *II = getIdentifierInfo();
    return II && II->getPPKeywordID() == Kind;
  }
  template <typename A> bool isNot(A K) const { return !is(K); }

  template <typename A, typename B> bool isOneOf(A K1, B K2) const {
    return is(K1) || is(K2);
  }
  template <typename A, typename... Ts> bool isOneOf(A K1, Ts... Ks) const {
    return is(K1) || isOneOf(Ks...);
  }

  /// Skipping comments forward, the tokens from here match K1, K2, ... in
  /// order; when only comments remain, the last comment is compared.
  template <typename A, typename... Ts>
  bool startsSequence(A K1, Ts... Tokens) const {
    return startsSequenceInternal(K1, Tokens...);
  }
  /// The same backwards along Previous: this token matches K1, the one
  /// before it K2, and so on.
  template <typename A, typename... Ts>
  bool endsSequence(A K1, Ts... Tokens) const {
    return endsSequenceInternal(K1, Tokens...);
  }

  bool isStringLiteral() const { return tok::isStringLiteral(Tok.getKind()); }
  bool isSimpleTypeSpecifier() const {
    return isSimpleTypeSpecifier(Tok.getKind());
  }
  /// Whether a token of that kind is a simple type specifier.
  static bool isSimpleTypeSpecifier(tok::TokenKind Kind);
  /// public, protected or private; followed by ':' when the colon is
  /// required.
  bool isAccessSpecifier(bool ColonRequired = true) const;
  bool isUnaryOperator() const;
  /// A plain string literal whose contents end with ':' or '='.
  bool isLabelString() const;
  /// A line comment, or a comment that ends its line.
  bool isTrailingComment() const;
  /// Text kept as written (a piece of an include path and the like), whose
  /// whitespace before it stays as it is in the input.
  bool keepsInputSpacing() const;
  bool isMemberAccess() const;
  /// if; constexpr after if; when allowed, an identifier (a macro standing
  /// for constexpr) after if.
  bool isIf(bool AllowConstexprMacro = true) const;
  bool isObjCAtKeyword(tok::ObjCKeywordKind Kind) const {
    return Tok.is(tok::identifier) && Tok.isObjCAtKeyword(Kind);
  }

  /// The binary-operator precedence of the kind; '>' is an operator.
  prec::Level getPrecedence() const {
    return getBinOpPrecedence(Tok.getKind(), /*GreaterThanIsOperator=*/true,
                              /*CPlusPlus11=*/true);
  }

  /// The nearest token before or after this one that is not a comment.
  FormatToken *getPreviousNonComment() const;
  FormatToken *getNextNonComment() const;

  bool opensScope() const;
  bool closesScope() const;
  bool opensBlockOrBlockTypeList(const FormatStyle &Style) const;
  bool closesBlockOrBlockTypeList(const FormatStyle &Style) const;

  /// Skipping a leading comment and one inline or export keyword, the
  /// namespace keyword or namespace macro; null otherwise.
  const FormatToken *getNamespaceToken() const;

  /// The identifier entry, or null (punctuators, literals, end of file,
  /// raw identifiers that were not looked up).
  IdentifierInfo *getIdentifierInfo() const {
    if (Tok.is(tok::raw_identifier) || Tok.isAnnotation())
      return nullptr;
    return Tok.getIdentifierInfo();
  }

  //===--------------------------------------------------------------------===//
  // Data; the values are those of a new token. Every parsing run reads and
  // links every token again and annotates it: the token is kept to three
  // cache lines (kTokenBytes), roles, flags and counts in as few bits as
  // their ranges allow, and what every run reads or writes of every token
  // fills the first two. What the parser reads of nearly every token, the
  // links and the lengths the line joiner reads fill the first line
  // (kParserBytes); the text and the annotations of every token follow.

  Token Tok;                        // the raw token
  unsigned NewlinesBefore = 0;      // newlines in the whitespace before
  unsigned ColumnWidth = 0;         // width of the text (its first line)
  FormatToken *Previous = nullptr;
  FormatToken *Next = nullptr;
  TokenType Type = TokenType::Unknown;
  BraceBlockKind BlockKind : 2; // these three kinds have three values
  ParameterPackingKind PackingKind : 2;
  FormatDecision Decision : 2;
  bool HasUnescapedNewline : 1; // a newline not escaped by a backslash
  bool IsFirst : 1;             // first token of the input
  bool MustBreakBefore : 1;
  bool Finalized : 1; // laid out; must not change
  bool ContinuesLineCommentSection : 1;
  bool IsMultiline : 1; // the text holds a newline
  bool IsUnterminatedLiteral : 1;
  bool CanBreakBefore : 1;
  bool ClosesTemplateDeclaration : 1;
  bool StartsBinaryExpression : 1;
  bool EndsBinaryExpression : 1;
  bool PartOfMultiVariableDeclStmt : 1;
  // Set by whatever writes the expression marks (FakeLParens, FakeRParens,
  // OperatorIndex, NextOperator) or the counts (ParameterCount,
  // BlockParameterCount, ObjCSelectorNameParts); clear, they are all zero.
  // Every run clears them on every token, and this way reads the last
  // line of the token only where there is something to clear.
  bool HoldsExpressionMarks : 1;
  bool HoldsCounts : 1;
  // The first token of a line the line joiner put after the line before;
  // the next run's parser reads the two as two lines again.
  bool JoinedToPrevious : 1;
  // The line joiner reads these of each line's first and last tokens.
  unsigned TotalLength = 0; // end column if the whole line stood on one line
  unsigned SpacesRequiredBefore = 0;
  unsigned SplitPenalty = 0;

  oxil::StringRef TokenText; // the text as written, after trimming and merging
  FormatToken *MatchingParen = nullptr;
  std::unique_ptr<TokenRole> Role;
  ChildLineList Children; // child lines after it
  SourceRange WhitespaceRange; // the whitespace before the token
  unsigned UnbreakableTailLength = 0;
  unsigned IndentLevel = 0;
  unsigned OriginalColumn = 0;
  // The annotating parser nests brackets at most 2000 deep, each adding at
  // most 12 to the binding strength, and holds both at 65535 besides.
  uint16_t NestingLevel = 0;
  uint16_t BindingStrength = 0;

  // The last line: what a run reads only of some tokens (operators,
  // openers, multi-line texts) or only where it lays a line out.
  FormatToken *NextOperator = nullptr;
  unsigned LastNewlineOffset = 0;   // offset of its last newline
  unsigned LastLineColumnWidth = 0; // width of a multi-line text's last line
  unsigned FakeRParens = 0;         // fake ')' closing after
  unsigned OperatorIndex = 0;
  unsigned LongestObjCSelectorName = 0;
  SmallCount ParameterCount;      // on an opener: commas + 1, 0 when empty
  SmallCount BlockParameterCount; // on an opener: block braces inside
  SmallCount ObjCSelectorNameParts;
  SmallCount ParameterIndex;
  FakeParenLevels FakeLParens; // fake '(' opening before
  tok::TokenKind ParentBracket = tok::unknown; // on an opener

  /// The bytes at the start of a token the parser reads of most tokens.
  static constexpr size_t kParserBytes = 64;
  /// The bytes of a whole token, and those every run touches of each.
  static constexpr size_t kTokenBytes = 192;
  static constexpr size_t kEveryRunBytes = 128;

private:
  template <typename A> bool startsSequenceInternal(A K1) const {
    if (is(tok::comment) && Next)
      return Next->startsSequenceInternal(K1);
    return is(K1);
  }
  template <typename A, typename... Ts>
  bool startsSequenceInternal(A K1, Ts... Tokens) const {
    if (is(tok::comment) && Next)
      return Next->startsSequenceInternal(K1, Tokens...);
    return is(K1) && Next && Next->startsSequenceInternal(Tokens...);
  }
  template <typename A> bool endsSequenceInternal(A K1) const {
    if (is(tok::comment) && Previous)
      return Previous->endsSequenceInternal(K1);
    return is(K1);
  }
  template <typename A, typename... Ts>
  bool endsSequenceInternal(A K1, Ts... Tokens) const {
    if (is(tok::comment) && Previous)
      return Previous->endsSequenceInternal(K1, Tokens...);
    return is(K1) && Previous && Previous->endsSequenceInternal(Tokens...);
  }
};

static_assert(sizeof(FormatToken) == FormatToken::kTokenBytes,
              "a token takes three cache lines");

/// The identifiers the formatter reads as keywords beyond the C family's
/// own, interned in the lexer's identifier table: one field per row of
/// AdditionalKeywords.def, named kw_ and the spelling.
struct AdditionalKeywords {
  explicit AdditionalKeywords(IdentifierTable &Table);

#define KEYWORD(X, FLAGS) IdentifierInfo *kw_##X;
#include "format/AdditionalKeywords.def"

  /// A C# keyword that the C family knows too, or one of C#'s extra
  /// identifiers.
  bool isCSharpKeyword(const FormatToken &Tok) const;
  /// One of the 23 extra keyword identifiers of JavaScript.
  bool isJavaScriptExtraKeyword(const FormatToken &Tok) const;

private:
  oxil::SmallPtrSet<const IdentifierInfo *, 32> JsExtraKeywords;
  oxil::SmallPtrSet<const IdentifierInfo *, 64> CSharpExtraKeywords;
};

} // namespace format
} // namespace quorl

#endif
