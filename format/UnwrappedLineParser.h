//===- UnwrappedLineParser.h - From tokens to logical lines --*- C++ -*-===//
//
// The unwrapped-line parser groups the format tokens of one input
// (FormatTokenLexer.h) into logical lines (UnwrappedLine.h): statements,
// declarations, block openers and closers, directives and comments that stand
// alone, with blocks inside expressions hung as child lines on their token.
// The input is parsed once for each combination of conditional-compilation
// branches; every such run of lines goes to an UnwrappedLineConsumer, the
// token-analyzer frame (TokenAnalyzer.h).
//
// The parser reads each token through a ParserToken, a dense copy of what
// the grammar tests of it, and writes what it decides to both.
//
// The grammar is split over three files: UnwrappedLineParser.cpp (token
// reading, comments, directives, runs), UnwrappedLineStructure.cpp
// (statements, blocks, records, control statements) and
// UnwrappedLineBraces.cpp (brace classification, lambdas and the
// language-specific parts).
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_UNWRAPPEDLINEPARSER_H
#define QUORL_FORMAT_UNWRAPPEDLINEPARSER_H

#include "basic/TokenKinds.h"
#include "format/FormatToken.h"
#include "format/UnwrappedLine.h"
#include "support/Allocator.h"
#include "support/ArrayRef.h"
#include "support/BitVector.h"
#include "support/Regex.h"
#include "support/SmallVector.h"

#include <cstdint>
#include <vector>

namespace quorl {
namespace format {

struct FormatStyle;

/// What the parser reads of one token, sixteen bytes of a dense array beside
/// the token array. Every run reads every token again, and the first cache
/// line of each FormatToken, for a large text, leaves the cache before the
/// next run comes back to it; sixteen bytes a token stay. The parser's own
/// writes (roles, block kinds, forced breaks, links) go to the token too,
/// whenever they change it, so the two agree; nothing else writes the tokens
/// while the parser runs.
class ParserToken {
public:
  ParserToken()
      : KindBits(tok::unknown), TypeBits(0), BlockKindBits(0),
        MustBreakBefore(false), NewlineBefore(false), OneNewlineBefore(false),
        HasUnescapedNewline(false), IsFirst(false), IsLineComment(false),
        IsMultiline(false), ContinuesSection(false), TouchesPrevious(false),
        AllUpperCase(false), LongAllUpperCase(false) {}
  /// The view of Tok as it stands, linked to no token; Before is the token
  /// before it in the text, if any.
  static ParserToken of(const FormatToken &Tok,
                        const FormatToken *Before = nullptr);

  tok::TokenKind getKind() const {
    return static_cast<tok::TokenKind>(KindBits);
  }
  bool is(tok::TokenKind K) const { return KindBits == K; }
  bool is(TokenType TT) const { return getType() == TT; }
  /// The token's identifier is II (never for a null II).
  bool is(const IdentifierInfo *II) const {
    return II && II == Identifier;
  }
  /// The token's identifier has that preprocessor keyword.
  bool is(tok::PPKeywordKind K) const {
    return Identifier && Identifier->getPPKeywordID() == K;
  }
  template <typename A> bool isNot(A K) const { return !is(K); }
  template <typename A, typename B> bool isOneOf(A K1, B K2) const {
    return is(K1) || is(K2);
  }
  template <typename A, typename... Ts> bool isOneOf(A K1, Ts... Ks) const {
    return is(K1) || isOneOf(Ks...);
  }

  bool isStringLiteral() const { return tok::isStringLiteral(getKind()); }
  bool isLiteral() const { return tok::isLiteral(getKind()); }
  bool isSimpleTypeSpecifier() const {
    return FormatToken::isSimpleTypeSpecifier(getKind());
  }
  prec::Level getPrecedence() const {
    return getBinOpPrecedence(getKind(), /*GreaterThanIsOperator=*/true,
                              /*CPlusPlus11=*/true);
  }
  /// As FormatToken::getIdentifierInfo.
  IdentifierInfo *getIdentifierInfo() const { return Identifier; }
  tok::ObjCKeywordKind getObjCKeywordID() const {
    return Identifier ? Identifier->getObjCKeywordID()
                      : tok::objc_at_not_keyword;
  }
  TokenType getType() const { return static_cast<TokenType>(TypeBits); }
  BraceBlockKind getBlockKind() const {
    return static_cast<BraceBlockKind>(BlockKindBits);
  }
  /// The token the parser last linked before this one, or null.
  const ParserToken *getPrevious() const {
    return PreviousOffset == NoPrevious ? nullptr : this + PreviousOffset;
  }

  // Of the whitespace before: at least one newline, exactly one.
  bool hasNewlineBefore() const { return NewlineBefore; }
  bool hasOneNewlineBefore() const { return OneNewlineBefore; }
  bool hasUnescapedNewline() const { return HasUnescapedNewline; }
  bool isFirst() const { return IsFirst; }
  bool mustBreakBefore() const { return MustBreakBefore; }
  /// A comment that is no block comment.
  bool isLineComment() const { return IsLineComment; }
  /// The token's text holds a line break.
  bool isMultiline() const { return IsMultiline; }
  bool continuesLineCommentSection() const { return ContinuesSection; }
  /// The token's text starts where that of the token before it in the
  /// text ends.
  bool touchesPrevious() const { return TouchesPrevious; }
  /// The token's text has no lower-case ASCII letter; of five characters
  /// or more.
  bool isAllUpperCase() const { return AllUpperCase; }
  bool isLongAllUpperCase() const { return LongAllUpperCase; }

  // The parser's writes: each changes the view and, where that changes
  // anything, the token Tok behind it; the link only the view.
  void setType(FormatToken &Tok, TokenType TT) {
    if (getType() == TT)
      return;
    TypeBits = static_cast<uint32_t>(TT);
    Tok.Type = TT;
  }
  void setBlockKind(FormatToken &Tok, BraceBlockKind K) {
    if (getBlockKind() == K)
      return;
    BlockKindBits = static_cast<uint32_t>(K);
    Tok.BlockKind = K;
  }
  void setContinuesLineCommentSection(FormatToken &Tok, bool Continues) {
    if (ContinuesSection == Continues)
      return;
    ContinuesSection = Continues;
    Tok.ContinuesLineCommentSection = Continues;
  }
  void setMustBreakBefore(FormatToken &Tok) {
    if (MustBreakBefore)
      return;
    MustBreakBefore = true;
    Tok.MustBreakBefore = true;
  }
  /// Links the view to Previous (null for none). The tokens' own links are
  /// written once the parse is done (UnwrappedLineParser::parse): a link
  /// changes between runs where a line starts in one and not in another.
  void setPrevious(const ParserToken *Previous) {
    int32_t Offset = Previous ? static_cast<int32_t>(Previous - this)
                              : NoPrevious;
    // Most runs repeat the link: the view's cache line stays clean.
    if (PreviousOffset != Offset)
      PreviousOffset = Offset;
  }

private:
  IdentifierInfo *Identifier = nullptr;
  // From this entry to that of the Previous link.
  static constexpr int32_t NoPrevious = INT32_MIN;
  int32_t PreviousOffset = NoPrevious;
  // One word of bits: the kinds need nine.
  uint32_t KindBits : 9;
  uint32_t TypeBits : 8;
  uint32_t BlockKindBits : 2;
  uint32_t MustBreakBefore : 1;
  uint32_t NewlineBefore : 1;
  uint32_t OneNewlineBefore : 1;
  uint32_t HasUnescapedNewline : 1;
  uint32_t IsFirst : 1;
  uint32_t IsLineComment : 1;
  uint32_t IsMultiline : 1;
  uint32_t ContinuesSection : 1;
  uint32_t TouchesPrevious : 1;
  uint32_t AllUpperCase : 1;
  uint32_t LongAllUpperCase : 1;
};

static_assert(sizeof(ParserToken) == 16, "four views to a cache line");

/// Where the parser reads tokens from. Positions are indices into the
/// token array; looking ahead means remembering a position and returning
/// to it.
class FormatTokenSource {
public:
  virtual ~FormatTokenSource();
  /// The next token.
  virtual ParserToken *getNextToken() = 0;
  /// The position of the token last returned.
  virtual unsigned getPosition() = 0;
  /// Moves to Position and returns the token there.
  virtual ParserToken *setPosition(unsigned Position) = 0;
};

namespace detail {
/// What the comment-section test needs to know of a line, advanced token
/// by token as the line grows so that no test walks the whole line.
struct LineScanState {
  const ParserToken *MinColumnToken = nullptr;
  const ParserToken *Last = nullptr; // last token walked
  ParserToken *Front = nullptr; // the line's first and last tokens
  ParserToken *Back = nullptr;
  bool WalkEnded = false; // a line comment right after '{' was seen
  bool HasAt = false;     // the line holds an '@' (an annotation)
};
} // namespace detail

/// True when the comment Tok continues the comment section that ends
/// Line: a line comment right below a line comment, at least as far right
/// as the line's content. Comments matching CommentPragmas never do.
bool continuesLineCommentSection(const FormatToken &Tok,
                                 const UnwrappedLine &Line,
                                 const oxil::Regex &CommentPragmas);

/// A JavaScript token that can only be an identifier (no contextual
/// keyword).
bool mustBeJSIdent(const AdditionalKeywords &Keywords,
                   const FormatToken *Tok);
/// A JavaScript token that can only be a value: a literal, true, false, or
/// an identifier that is no contextual keyword.
bool mustBeJSIdentOrValue(const AdditionalKeywords &Keywords,
                          const FormatToken *Tok);
/// Whether a line break between the JavaScript tokens Previous and Next
/// (comments aside) ends the statement there by automatic semicolon
/// insertion; LineHasAt: the line so far holds an '@' (an annotation).
bool jsBreakEndsStatement(const AdditionalKeywords &Keywords,
                          const FormatToken *Previous, const FormatToken *Next,
                          bool LineHasAt);

class UnwrappedLineParser {
public:
  /// Nesting of brackets, blocks and statements beyond which the rest of
  /// the input becomes one line of finalized tokens. Blocks cost two steps
  /// (the level and its statement), brackets one; real code stays far
  /// below, generated junk does not.
  static constexpr unsigned MaxNestingDepth = 1000;

  /// Runs above which not every combination of conditional branches is
  /// parsed. Configuration headers select a platform, a compiler and an
  /// architecture with #elif chains of ten or so branches nested three
  /// deep: 11 * 11 * 11 = 1,331 runs. The cap leaves room for three depths
  /// of sixteen branches or twelve nested two-way conditionals; above it
  /// the count doubles with every further depth (25 nested #if/#else would
  /// be 33 million runs), so a stated subset is parsed instead: the run
  /// with every depth at its first branch, then, depth by depth from the
  /// outermost, one run for each further branch of that depth with every
  /// other depth at its first branch. Tokens seen only in the runs left
  /// out are in no line and keep their text.
  static constexpr unsigned MaxRuns = 4096;

  UnwrappedLineParser(const FormatStyle &Style,
                      const AdditionalKeywords &Keywords,
                      unsigned FirstStartColumn,
                      oxil::ArrayRef<FormatToken *> Tokens,
                      UnwrappedLineConsumer &Callback);
  UnwrappedLineParser(const UnwrappedLineParser &) = delete;
  UnwrappedLineParser &operator=(const UnwrappedLineParser &) = delete;
  ~UnwrappedLineParser();

  /// Parses the tokens once per combination of conditional branches and
  /// hands every run's lines to the consumer. The tokens' Previous links
  /// are those of the last run that linked each, once it returns.
  void parse();

  /// The number of runs the last parse made.
  unsigned getRunCount() const { return RunCount; }

private:
  class IndexedTokenSource;
  class ScopedMacroState;
  class ScopedLineState;
  class ScopedDeclarationState;
  class CompoundStatementIndenter;
  class DepthGuard;

  enum class PPBranchKind : uint8_t { Conditional, Unreachable };
  struct PPBranch {
    PPBranchKind Kind;
    size_t Line; // line position at which the branch began
  };

  enum class IncludeGuardState : uint8_t {
    Inited,
    IfNdefed,
    Defined,
    Found,
    Rejected,
  };

  using LineScanState = detail::LineScanState;

  /// Which combination of branches the next run takes, once the runs are
  /// too many to make them all.
  struct RunPlan {
    bool Reduced = false;
    unsigned Depth = 0; // the one depth not at its first branch
    int Branch = 0;     // its branch
  };

  //===--------------------------------------------------------------------===//
  // Runs, token reading and comments (UnwrappedLineParser.cpp).

  void reset();
  bool advanceRun(RunPlan &Plan);
  void parseFile();
  void readToken(int LevelDifference = 0);
  void nextToken(int LevelDifference = 0);
  void pushToken(ParserToken *Tok);
  void addUnwrappedLine();
  /// Hands the top-level lines held so far to the consumer.
  void flushLines();
  /// The number of lines in Target so far, those already handed on
  /// included.
  size_t linesSoFar(const oxil::SmallVectorImpl<UnwrappedLine> *Target) const {
    return Target == &Lines ? FlushedLines + Lines.size() : Target->size();
  }
  std::vector<UnwrappedLineNode> takeSpareTokens();
  void recycleTokens(std::vector<UnwrappedLineNode> &&Tokens);
  void recycleLine(UnwrappedLine &L);
  // Asked at nearly every token, which mostly has no comment before it:
  // the test is inline, the work is not.
  void flushComments(bool NewlineBeforeNext) {
    if (!CommentsBeforeNextToken.empty())
      flushPendingComments(NewlineBeforeNext);
  }
  void flushPendingComments(bool NewlineBeforeNext);
  void distributeComments(oxil::ArrayRef<ParserToken *> Comments,
                          const ParserToken *NextTok) {
    if (!Comments.empty())
      distributeSomeComments(Comments, NextTok);
  }
  void distributeSomeComments(oxil::ArrayRef<ParserToken *> Comments,
                              const ParserToken *NextTok);
  bool isOnNewLine(const ParserToken &Tok) const;
  /// The current line opens more brackets than it closes (the text ended
  /// inside one).
  bool lineLeavesBracketOpen() const;
  bool continuesCurrentSection(const ParserToken &Comment) const;
  bool eof() const { return FormatTok->is(tok::end_of_file); }
  /// Takes the rest of the input into the current line, finalized; used
  /// at the nesting bound.
  void takeRestAsOneLine();

  void parsePPDirective();
  void parsePPIf(bool IfDef);
  void parsePPElse();
  void parsePPEndIf();
  void parsePPDefine();
  void parsePPUnknown();
  void conditionalCompilationCondition(bool Unreachable);
  void conditionalCompilationStart(bool Unreachable);
  void conditionalCompilationAlternative();
  void conditionalCompilationEnd();
  size_t computePPHash() const;

  //===--------------------------------------------------------------------===//
  // Structural elements (UnwrappedLineStructure.cpp).

  void parseLevel(bool HasOpeningBrace);
  void parseStructuralElement();
  bool parseLineStarter();
  bool parseIdentifierInElement();
  bool parseAtInElement();
  void parseBlock(bool MustBeDeclaration = false, bool AddLevel = true,
                  bool MunchSemi = true);
  void parseChildBlock();
  void parseParens();
  void parseRecord(bool ParseAsExpression = false);
  void parseNamespace();
  bool parseEnum();
  void parseAccessSpecifier();
  void parseStatementMacro();
  void parseIfThenElse();
  void parseForOrWhileLoop();
  void parseDoWhile();
  void parseSwitch();
  void parseTryCatch();
  void parseLabel(bool LeftAlignLabel = false);
  void parseCaseLabel();
  /// Ends the line, then parses one element one level deeper (the body of
  /// an unbraced control statement).
  void parseUnbracedBody();

  //===--------------------------------------------------------------------===//
  // Braces, lambdas and language specifics (UnwrappedLineBraces.cpp).

  void calculateBraceTypes(bool ExpectClassBody = false);
  bool tryToParseBracedList();
  bool parseBracedList(bool ContinueOnSemicolons = false,
                       tok::TokenKind ClosingBraceKind = tok::right_brace);
  bool tryToParseLambda();
  bool tryToParseLambdaIntroducer();
  void parseSquare(bool LambdaIntroducer = false);
  void parseNew();
  void tryToParseJSFunction();
  void readTokenWithJavaScriptASI();
  void parseJavaScriptEs6ImportExport();
  void parseJavaEnumBody();
  void parseObjCInterfaceOrImplementation();
  bool parseObjCProtocol();
  void parseObjCProtocolList();
  void parseObjCUntilAtEnd();
  void parseObjCMethod();

  //===--------------------------------------------------------------------===//
  // The tokens behind the views, and the parser's writes to them: each goes
  // to the view and, when it changes it, to the token.

  FormatToken &tokenOf(const ParserToken *T) const {
    size_t Index = static_cast<size_t>(T - Views.data());
    return Index < AllTokens.size() ? *AllTokens[Index] : EndOfDirective;
  }
  // The token is looked up only for a change: nearly every write of a run
  // repeats one of the run before.
  void setType(ParserToken *T, TokenType Type) {
    if (T->getType() != Type)
      T->setType(tokenOf(T), Type);
  }
  void setBlockKind(ParserToken *T, BraceBlockKind Kind) {
    if (T->getBlockKind() != Kind)
      T->setBlockKind(tokenOf(T), Kind);
  }
  void setMustBreakBefore(ParserToken *T) {
    if (!T->mustBreakBefore())
      T->setMustBreakBefore(tokenOf(T));
  }
  void setContinuesLineCommentSection(ParserToken *T, bool Continues) {
    if (T->continuesLineCommentSection() != Continues)
      T->setContinuesLineCommentSection(tokenOf(T), Continues);
  }
  /// Links T's Previous to Previous (null for none).
  void linkPrevious(ParserToken *T, const ParserToken *Previous) {
    T->setPrevious(Previous);
  }
  /// Gives every token the link its view holds.
  void writeLinks();
  void buildViews();
  /// Makes EndOfDirective and its view new again.
  void resetEndOfDirective();
  /// The column the token behind T starts at in the input.
  unsigned columnOf(const ParserToken *T) const {
    return Columns[static_cast<size_t>(T - Views.data())];
  }
  /// tokenOf and columnOf as the comment-section tests take them.
  struct TokenOfFn {
    const UnwrappedLineParser *P;
    const FormatToken &operator()(const ParserToken *T) const {
      return P->tokenOf(T);
    }
    unsigned column(const ParserToken *T) const { return P->columnOf(T); }
  };

  //===--------------------------------------------------------------------===//
  // Small queries.

  // Asked at nearly every token, so known from the construction on.
  bool isJavaScript() const { return IsJavaScript; }
  bool isCppLike() const { return IsCppLike; }
  bool isJavaOrJavaScriptOrCSharp() const {
    return IsJavaOrJavaScriptOrCSharp;
  }
  /// The current token is the identifier Id (an additional keyword).
  bool at(const IdentifierInfo *Id) const { return FormatTok->is(Id); }

  //===--------------------------------------------------------------------===//
  // Data.

  UnwrappedLine Line;
  LineScanState Scan; // of Line
  oxil::SmallVector<ParserToken *, 1> CommentsBeforeNextToken;
  // Those of them in the next token's column that begin the comments
  // introducing it (see distributeComments).
  oxil::SmallVector<const ParserToken *, 1> CommentsIntroducingNextToken;
  ParserToken *FormatTok = nullptr;
  bool MustBreakBeforeNextToken = false;
  /// The top-level lines of the run not yet handed to the consumer. They
  /// go as soon as nothing can change them but a block's closing line,
  /// which the consumer is then told of: while the parser reads on, a
  /// line's nodes would leave the cache long before the run ended.
  oxil::SmallVector<UnwrappedLine, 8> Lines;
  size_t FlushedLines = 0; // lines of the run handed on before Lines
  oxil::SmallVector<UnwrappedLine, 4> PreprocessorDirectives;
  oxil::SmallVectorImpl<UnwrappedLine> *CurrentLines;
  oxil::BitVector DeclarationScopeStack;
  const FormatStyle &Style;
  const AdditionalKeywords &Keywords;
  oxil::Regex CommentPragmasRegex;
  FormatTokenSource *Tokens = nullptr;
  IndexedTokenSource *Indexed = nullptr; // the whole text's, while parsing
  UnwrappedLineConsumer &Callback;
  oxil::ArrayRef<FormatToken *> AllTokens;
  /// One view per token of AllTokens, then that of EndOfDirective; built
  /// once per parse, never moved while it runs. Every run walks it, so a
  /// large one goes on huge pages.
  std::vector<ParserToken, oxil::HugePageVectorAllocator<ParserToken>> Views;
  /// By view, the token's OriginalColumn: the comment rules ask it of
  /// tokens around every comment in every run, sixteen to a cache line
  /// here rather than one in the token's second.
  std::vector<unsigned> Columns;
  /// The end-of-file token a directive's token source hands out once the
  /// directive has ended; never in a line.
  mutable FormatToken EndOfDirective;
  ParserToken NewEndOfDirective; // its view, as made

  oxil::SmallVector<PPBranch, 16> PPStack;
  int PPBranchLevel = -1;
  oxil::SmallVector<int, 8> PPLevelBranchIndex;
  oxil::SmallVector<int, 8> PPLevelBranchCount;
  oxil::SmallVector<int, 8> PPChainBranchIndex;
  IncludeGuardState IncludeGuard;
  ParserToken *IncludeGuardToken = nullptr;
  unsigned FirstStartColumn;
  const bool IsJavaScript;
  const bool IsCppLike;
  const bool IsJavaOrJavaScriptOrCSharp;

  unsigned Depth = 0; // nesting of the recursive routines
  bool DirectiveInterruptsCode = false; // of the directive being read
  unsigned RunCount = 0;
  /// Emptied token storage of finished lines, handed to new lines, so the
  /// runs after the first allocate next to nothing for their lines.
  std::vector<std::vector<UnwrappedLineNode>> SpareTokens;
  static constexpr size_t MaxSpareTokens = 1 << 16;
  static constexpr size_t MaxSpareCapacity = 256; // nodes
};

// Parks the current line and collects new lines elsewhere: as children of
// the parked line's last token, or as pending directive lines.
class UnwrappedLineParser::ScopedLineState {
public:
  ScopedLineState(UnwrappedLineParser &P,
                  bool SwitchToPreprocessorLines = false);
  ScopedLineState(const ScopedLineState &) = delete;
  ScopedLineState &operator=(const ScopedLineState &) = delete;
  ~ScopedLineState();

private:
  UnwrappedLineParser &P;
  oxil::SmallVectorImpl<UnwrappedLine> *OriginalLines;
  UnwrappedLine PreBlockLine;
  LineScanState PreBlockScan;
};

// One scope of the declaration-scope stack.
class UnwrappedLineParser::ScopedDeclarationState {
public:
  ScopedDeclarationState(UnwrappedLine &Line, oxil::BitVector &Stack,
                         bool MustBeDeclaration);
  ScopedDeclarationState(const ScopedDeclarationState &) = delete;
  ScopedDeclarationState &operator=(const ScopedDeclarationState &) = delete;
  ~ScopedDeclarationState();

private:
  UnwrappedLine &Line;
  oxil::BitVector &Stack;
};

// Puts a control statement's '{' on a line of its own and indents the
// braces as the style asks, restoring the level afterwards.
class UnwrappedLineParser::CompoundStatementIndenter {
public:
  CompoundStatementIndenter(UnwrappedLineParser &P, const FormatStyle &Style,
                            unsigned &LineLevel);
  CompoundStatementIndenter(UnwrappedLineParser &P, unsigned &LineLevel,
                            bool WrapBrace, bool IndentBrace);
  CompoundStatementIndenter(const CompoundStatementIndenter &) = delete;
  CompoundStatementIndenter &
  operator=(const CompoundStatementIndenter &) = delete;
  ~CompoundStatementIndenter();

private:
  unsigned &LineLevel;
  unsigned OldLineLevel;
};

// Counts one step of nesting of the recursive routines.
class UnwrappedLineParser::DepthGuard {
public:
  explicit DepthGuard(UnwrappedLineParser &P) : P(P) { ++P.Depth; }
  DepthGuard(const DepthGuard &) = delete;
  DepthGuard &operator=(const DepthGuard &) = delete;
  ~DepthGuard() { --P.Depth; }
  bool exceeded() const { return P.Depth > MaxNestingDepth; }

private:
  UnwrappedLineParser &P;
};

} // namespace format
} // namespace quorl

#endif
