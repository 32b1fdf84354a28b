//===- UnwrappedLineParser.cpp - Token reading, directives, runs ----------===//
//
// The part of the unwrapped-line parser that reads tokens: the token
// sources, the distribution of comments to lines, preprocessor directives and
// conflict markers, include-guard detection and the repeated runs over the
// combinations of conditional branches. The grammar proper is in
// UnwrappedLineStructure.cpp and UnwrappedLineBraces.cpp.
//
//===----------------------------------------------------------------------===//

#include "format/UnwrappedLineParser.h"
#include "format/FormatStyle.h"
#include "support/DenseMap.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

using namespace quorl;
using namespace quorl::format;

FormatTokenSource::~FormatTokenSource() = default;

//===----------------------------------------------------------------------===//
// Token views
//===----------------------------------------------------------------------===//

// A comment that is no block comment; the lexer's tokens only.
static bool isLineCommentToken(const FormatToken &Tok) {
  if (Tok.isNot(tok::comment))
    return false;
  oxil::StringRef Text = Tok.TokenText;
  return !(Text.size() >= 2 && Text[0] == '/' && Text[1] == '*');
}

static_assert(tok::NUM_TOKENS <= 512, "a view holds a kind in nine bits");

ParserToken ParserToken::of(const FormatToken &Tok,
                            const FormatToken *Before) {
  ParserToken View;
  View.Identifier = Tok.getIdentifierInfo();
  View.KindBits = Tok.Tok.getKind();
  View.TypeBits = static_cast<uint32_t>(Tok.Type);
  View.BlockKindBits = static_cast<uint32_t>(Tok.BlockKind);
  View.MustBreakBefore = Tok.MustBreakBefore;
  View.NewlineBefore = Tok.NewlinesBefore > 0;
  View.OneNewlineBefore = Tok.NewlinesBefore == 1;
  View.HasUnescapedNewline = Tok.HasUnescapedNewline;
  View.IsFirst = Tok.IsFirst;
  View.IsLineComment = isLineCommentToken(Tok);
  View.IsMultiline = Tok.IsMultiline;
  View.ContinuesSection = Tok.ContinuesLineCommentSection;
  View.TouchesPrevious =
      Before && Tok.TokenText.begin() == Before->TokenText.end();
  View.AllUpperCase = std::none_of(Tok.TokenText.begin(), Tok.TokenText.end(),
                                   [](char C) { return C >= 'a' && C <= 'z'; });
  View.LongAllUpperCase = View.AllUpperCase && Tok.TokenText.size() >= 5;
  return View;
}

//===----------------------------------------------------------------------===//
// Comment sections
//===----------------------------------------------------------------------===//

namespace quorl {
namespace format {
namespace detail {

// TokenOf gives the token behind a view, and its column: of a token itself,
// these read only a line comment's text.
template <typename TokenOfFn>
bool continuesLineComment(const ParserToken &Tok, const ParserToken *Previous,
                          const ParserToken *MinColumnToken,
                          const TokenOfFn &TokenOf, bool FromLastLine) {
  if (!Previous || !MinColumnToken)
    return false;
  if (!Tok.isLineComment() || !Tok.hasOneNewlineBefore() ||
      !Previous->isLineComment())
    return false;
  // Where the token starting the last line runs over lines, the comment
  // before ends that token's last line, which starts at column 0: the
  // column the token starts at moves with the layout of the line above.
  unsigned StartColumn = FromLastLine && MinColumnToken->isMultiline() &&
                                 !MinColumnToken->isLineComment()
                             ? 0
                             : TokenOf.column(MinColumnToken);
  unsigned MinContinueColumn =
      StartColumn + (MinColumnToken->isLineComment() ? 0 : 1);
  return TokenOf.column(&Tok) >= MinContinueColumn;
}

// One step of the walk over a line that finds the column a continuing line
// comment must reach: the last token that starts a line, or a '{' that a
// line comment directly follows.
static void stepMinColumn(LineScanState &S, ParserToken *Tok) {
  if (!S.Front)
    S.Front = Tok;
  S.Back = Tok;
  if (Tok->is(tok::at))
    S.HasAt = true;
  if (S.WalkEnded)
    return;
  if (!S.Last) {
    S.MinColumnToken = Tok;
  } else if (S.Last->is(tok::left_brace) && Tok->isLineComment()) {
    S.MinColumnToken = S.Last;
    S.WalkEnded = true;
    return;
  }
  S.Last = Tok;
  if (Tok->hasNewlineBefore())
    S.MinColumnToken = Tok;
}

template <typename TokenOfFn>
bool continuesSection(const ParserToken &Tok, const LineScanState &S,
                      const oxil::Regex &CommentPragmas,
                      const TokenOfFn &TokenOf) {
  if (!S.Back)
    return false;
  const ParserToken *MinColumnToken = S.MinColumnToken;
  if (S.Last && S.Last->is(tok::left_brace))
    MinColumnToken = S.Last;
  // The column test is cheap and fails for most comments; the pragma
  // expression is matched only for those that pass it.
  if (!continuesLineComment(Tok, S.Back, MinColumnToken, TokenOf,
                            /*FromLastLine=*/true))
    return false;
  oxil::StringRef Content = TokenOf(&Tok).TokenText;
  if (Content.startswith("//") || Content.startswith("/*"))
    Content = Content.drop_front(2);
  return !CommentPragmas.match(Content);
}

} // namespace detail
} // namespace format
} // namespace quorl

using namespace quorl::format::detail;

bool quorl::format::continuesLineCommentSection(
    const FormatToken &Tok, const UnwrappedLine &Line,
    const oxil::Regex &CommentPragmas) {
  if (Line.Tokens.empty())
    return false;
  // The line's views and the comment's, in one array.
  std::vector<ParserToken> Views;
  std::vector<const FormatToken *> Toks;
  for (const UnwrappedLineNode &Node : Line.Tokens) {
    Views.push_back(ParserToken::of(*Node.Tok));
    Toks.push_back(Node.Tok);
  }
  Views.push_back(ParserToken::of(Tok));
  Toks.push_back(&Tok);
  struct {
    const std::vector<ParserToken> &Views;
    const std::vector<const FormatToken *> &Toks;
    const FormatToken &operator()(const ParserToken *T) const {
      return *Toks[static_cast<size_t>(T - Views.data())];
    }
    unsigned column(const ParserToken *T) const {
      return (*this)(T).OriginalColumn;
    }
  } TokenOf{Views, Toks};
  LineScanState S;
  for (size_t I = 0; I + 1 < Views.size(); ++I)
    stepMinColumn(S, &Views[I]);
  return continuesSection(Views.back(), S, CommentPragmas, TokenOf);
}

// Undoes what the parser may have written to Tok.
static void clearParserWrites(FormatToken &Tok) {
  Tok.Previous = nullptr;
  Tok.Type = TokenType::Unknown;
  Tok.BlockKind = BraceBlockKind::Unknown;
  Tok.MustBreakBefore = false;
  Tok.Finalized = false;
  Tok.ContinuesLineCommentSection = false;
}

void UnwrappedLineParser::buildViews() {
  Views.clear();
  Views.reserve(AllTokens.size() + 1);
  Columns.clear();
  Columns.reserve(AllTokens.size() + 1);
  for (size_t I = 0, E = AllTokens.size(); I < E; ++I) {
    Views.push_back(
        ParserToken::of(*AllTokens[I], I > 0 ? AllTokens[I - 1] : nullptr));
    Columns.push_back(AllTokens[I]->OriginalColumn);
  }
  clearParserWrites(EndOfDirective);
  NewEndOfDirective = ParserToken::of(EndOfDirective);
  Views.push_back(NewEndOfDirective);
  Columns.push_back(EndOfDirective.OriginalColumn);
  // The links the tokens hold already: none for the lexer's, the token
  // before mostly for tokens parsed before.
  oxil::DenseMap<const FormatToken *, int64_t> Positions;
  for (size_t I = 0, E = AllTokens.size(); I < E; ++I) {
    const FormatToken *Previous = AllTokens[I]->Previous;
    if (!Previous)
      continue;
    int64_t At = -1;
    if (I > 0 && AllTokens[I - 1] == Previous) {
      At = static_cast<int64_t>(I) - 1;
    } else {
      if (Positions.empty())
        for (size_t J = 0; J < E; ++J)
          Positions[AllTokens[J]] = static_cast<int64_t>(J);
      auto Found = Positions.find(Previous);
      assert(Found != Positions.end() && "a link out of the token array");
      if (Found != Positions.end())
        At = Found->second;
    }
    if (At >= 0)
      Views[I].setPrevious(&Views[static_cast<size_t>(At)]);
  }
}

void UnwrappedLineParser::writeLinks() {
  for (size_t I = 0, E = AllTokens.size(); I < E; ++I) {
    const ParserToken *Previous = Views[I].getPrevious();
    FormatToken *Link = Previous ? &tokenOf(Previous) : nullptr;
    if (AllTokens[I]->Previous != Link)
      AllTokens[I]->Previous = Link;
  }
}

void UnwrappedLineParser::resetEndOfDirective() {
  clearParserWrites(EndOfDirective);
  Views.back() = NewEndOfDirective;
}

//===----------------------------------------------------------------------===//
// Token sources
//===----------------------------------------------------------------------===//

// The whole token array; the parser reads it from the start in every run.
class UnwrappedLineParser::IndexedTokenSource : public FormatTokenSource {
public:
  // Views: one per token, the end-of-directive view left out.
  IndexedTokenSource(ParserToken *Views, FormatToken *const *Toks,
                     size_t Count)
      : Views(Views), Toks(Toks), Size(static_cast<int64_t>(Count)) {
    for (size_t I = 0; I < Count; ++I)
      if (Views[I].isOneOf(tok::hash, tok::end_of_file) ||
          Views[I].isOneOf(TokenType::ConflictStart,
                           TokenType::ConflictAlternative,
                           TokenType::ConflictEnd))
        Stops.push_back(static_cast<int64_t>(I));
  }

  ParserToken *getNextToken() override {
    // Stay on the end-of-file token: look-aheads may ask once too often.
    if (Position + 1 < Size)
      ++Position;
    // Every run reads every view again, and the token pointer of every
    // token it puts in a line: fetching a few cache lines ahead hides the
    // misses of a large text.
    if (Position + PrefetchDistance < Size) {
      __builtin_prefetch(&Views[Position + PrefetchDistance]);
      __builtin_prefetch(&Toks[Position + PrefetchDistance]);
    }
    return &Views[Position];
  }
  unsigned getPosition() override {
    assert(Position >= 0);
    return static_cast<unsigned>(Position);
  }
  ParserToken *setPosition(unsigned P) override {
    Position = P;
    return &Views[Position];
  }
  void reset() { Position = -1; }

  /// Moves to the next token after the current one that reading an
  /// inactive branch stops at: a '#', a conflict marker or the end of file.
  /// The tokens between would only be read and dropped, in every run that
  /// leaves the branch out.
  ParserToken *skipToStop() {
    auto Next = std::upper_bound(Stops.begin(), Stops.end(), Position);
    Position = Next == Stops.end() ? Size - 1
                                   : static_cast<int64_t>(*Next);
    if (Position + PrefetchDistance < Size) {
      __builtin_prefetch(&Views[Position + PrefetchDistance]);
      __builtin_prefetch(&Toks[Position + PrefetchDistance]);
    }
    return &Views[Position];
  }

private:
  static constexpr int64_t PrefetchDistance = 16;
  ParserToken *Views;
  FormatToken *const *Toks;
  int64_t Size;
  int64_t Position = -1;
  /// The positions skipToStop stops at, ascending. The parser changes no
  /// token's kind and marks no conflict, so they hold for every run.
  std::vector<int64_t> Stops;
};

// Stacked over the current source for one directive: it ends the directive
// at the first unescaped line break, unless a line comment continues there.
class UnwrappedLineParser::ScopedMacroState : public FormatTokenSource {
public:
  explicit ScopedMacroState(UnwrappedLineParser &P)
      : P(P), PreviousSource(P.Tokens), PreviousLineLevel(P.Line.Level),
        FakeEOF(&P.Views.back()) {
    P.resetEndOfDirective();
    P.Tokens = this;
    P.Line.Level = 0;
    P.Line.InPPDirective = true;
  }
  ~ScopedMacroState() override {
    P.Tokens = PreviousSource;
    if (Token)
      P.FormatTok = Token;
    P.Line.InPPDirective = false;
    P.Line.Level = PreviousLineLevel;
  }

  ParserToken *getNextToken() override {
    // Once the directive has ended it stays ended; reading on would step
    // into the code after it.
    if (Ended)
      return FakeEOF;
    PreviousToken = Token;
    Token = PreviousSource->getNextToken();
    if (Token->hasUnescapedNewline() &&
        !continuesLineComment(*Token, PreviousToken, PreviousToken,
                              TokenOfFn{&P}, /*FromLastLine=*/false)) {
      Ended = true;
      return FakeEOF;
    }
    return Token;
  }
  unsigned getPosition() override { return PreviousSource->getPosition(); }
  ParserToken *setPosition(unsigned Position) override {
    PreviousToken = nullptr;
    Ended = false;
    Token = PreviousSource->setPosition(Position);
    return Token;
  }

private:
  UnwrappedLineParser &P;
  FormatTokenSource *PreviousSource;
  unsigned PreviousLineLevel;
  ParserToken *Token = nullptr;
  ParserToken *PreviousToken = nullptr;
  bool Ended = false;
  ParserToken *FakeEOF;
};

//===----------------------------------------------------------------------===//
// Scope objects
//===----------------------------------------------------------------------===//

UnwrappedLineParser::ScopedLineState::ScopedLineState(
    UnwrappedLineParser &P, bool SwitchToPreprocessorLines)
    : P(P), OriginalLines(P.CurrentLines), PreBlockLine(std::move(P.Line)),
      PreBlockScan(P.Scan) {
  // The parked line stays in this object, so a pointer into its last
  // token's children stays valid while the new lines are collected.
  if (SwitchToPreprocessorLines)
    P.CurrentLines = &P.PreprocessorDirectives;
  else if (!PreBlockLine.Tokens.empty())
    P.CurrentLines = &PreBlockLine.Tokens.back().Children;
  P.Line = UnwrappedLine();
  P.Line.Tokens = P.takeSpareTokens();
  P.Line.Level = PreBlockLine.Level;
  P.Line.InPPDirective = PreBlockLine.InPPDirective;
  P.Scan = LineScanState();
}

UnwrappedLineParser::ScopedLineState::~ScopedLineState() {
  if (!P.Line.Tokens.empty())
    P.addUnwrappedLine();
  assert(P.Line.Tokens.empty());
  P.recycleTokens(std::move(P.Line.Tokens));
  P.Line = std::move(PreBlockLine);
  P.Scan = PreBlockScan;
  // The token after an interrupting directive starts a new line.
  if (P.CurrentLines == &P.PreprocessorDirectives)
    P.MustBreakBeforeNextToken = true;
  P.CurrentLines = OriginalLines;
}

UnwrappedLineParser::ScopedDeclarationState::ScopedDeclarationState(
    UnwrappedLine &Line, oxil::BitVector &Stack, bool MustBeDeclaration)
    : Line(Line), Stack(Stack) {
  Line.MustBeDeclaration = MustBeDeclaration;
  Stack.push_back(MustBeDeclaration);
}

UnwrappedLineParser::ScopedDeclarationState::~ScopedDeclarationState() {
  Stack.resize(Stack.size() - 1);
  Line.MustBeDeclaration = Stack.empty() ? true : Stack[Stack.size() - 1];
}

UnwrappedLineParser::CompoundStatementIndenter::CompoundStatementIndenter(
    UnwrappedLineParser &P, const FormatStyle &Style, unsigned &LineLevel)
    : CompoundStatementIndenter(
          P, LineLevel,
          Style.BraceWrapping.AfterControlStatement !=
              FormatStyle::BraceWrappingAfterControlStatementStyle::Never,
          Style.BraceWrapping.IndentBraces) {}

UnwrappedLineParser::CompoundStatementIndenter::CompoundStatementIndenter(
    UnwrappedLineParser &P, unsigned &LineLevel, bool WrapBrace,
    bool IndentBrace)
    : LineLevel(LineLevel), OldLineLevel(LineLevel) {
  if (WrapBrace)
    P.addUnwrappedLine();
  if (IndentBrace)
    ++LineLevel;
}

UnwrappedLineParser::CompoundStatementIndenter::~CompoundStatementIndenter() {
  LineLevel = OldLineLevel;
}

//===----------------------------------------------------------------------===//
// Construction and runs
//===----------------------------------------------------------------------===//

UnwrappedLineParser::UnwrappedLineParser(const FormatStyle &Style,
                                         const AdditionalKeywords &Keywords,
                                         unsigned FirstStartColumn,
                                         oxil::ArrayRef<FormatToken *> Tokens,
                                         UnwrappedLineConsumer &Callback)
    : CurrentLines(&Lines), Style(Style), Keywords(Keywords),
      CommentPragmasRegex(Style.CommentPragmas), Callback(Callback),
      AllTokens(Tokens),
      IncludeGuard(Style.IndentPPDirectives ==
                           FormatStyle::PPDirectiveIndentStyle::None
                       ? IncludeGuardState::Rejected
                       : IncludeGuardState::Inited),
      FirstStartColumn(FirstStartColumn),
      IsJavaScript(Style.Language == FormatStyle::LanguageKind::JavaScript),
      IsCppLike(Style.Language == FormatStyle::LanguageKind::Cpp ||
                Style.Language == FormatStyle::LanguageKind::ObjC),
      IsJavaOrJavaScriptOrCSharp(
          Style.Language == FormatStyle::LanguageKind::Java ||
          Style.Language == FormatStyle::LanguageKind::JavaScript ||
          Style.Language == FormatStyle::LanguageKind::CSharp) {
  EndOfDirective.Tok.startToken();
  EndOfDirective.Tok.setKind(tok::end_of_file);
}

UnwrappedLineParser::~UnwrappedLineParser() = default;

void UnwrappedLineParser::reset() {
  PPBranchLevel = -1;
  IncludeGuard =
      Style.IndentPPDirectives == FormatStyle::PPDirectiveIndentStyle::None
          ? IncludeGuardState::Rejected
          : IncludeGuardState::Inited;
  IncludeGuardToken = nullptr;
  recycleTokens(std::move(Line.Tokens));
  Line = UnwrappedLine();
  Line.Tokens = takeSpareTokens();
  Scan = LineScanState();
  CommentsBeforeNextToken.clear();
  CommentsIntroducingNextToken.clear();
  FormatTok = nullptr;
  MustBreakBeforeNextToken = false;
  PreprocessorDirectives.clear();
  CurrentLines = &Lines;
  Lines.clear();
  FlushedLines = 0;
  DeclarationScopeStack.clear();
  PPStack.clear();
  Line.FirstStartColumn = FirstStartColumn;
  Depth = 0;
  DirectiveInterruptsCode = false;
}

void UnwrappedLineParser::parse() {
  if (AllTokens.empty())
    return;
  buildViews();
  IndexedTokenSource TokenSource(Views.data(), AllTokens.data(),
                                 AllTokens.size());
  Line.FirstStartColumn = FirstStartColumn;
  RunCount = 0;
  RunPlan Plan;
  do {
    reset();
    Tokens = Indexed = &TokenSource;
    TokenSource.reset();

    readToken();
    // A link left by an earlier run, where other code preceded this token.
    linkPrevious(FormatTok, nullptr);
    parseFile();

    // The guard's own conditional does not indent the header's directives.
    if (IncludeGuard == IncludeGuardState::Found)
      for (UnwrappedLine &L : Lines)
        if (L.InPPDirective && L.Level > 0)
          --L.Level;

    // The last line of every run holds the end-of-file token alone.
    pushToken(FormatTok);
    addUnwrappedLine();

    flushLines();
    Callback.finishRun();
    ++RunCount;
  } while (advanceRun(Plan));
  // What the last run linked, as if each run had written its links; no one
  // reads them while the parser runs.
  writeLinks();
  Tokens = nullptr;
  Indexed = nullptr;
}

// The product of the branch counts, stopping once it passes Limit.
static uint64_t branchProduct(oxil::ArrayRef<int> Counts, uint64_t Limit) {
  uint64_t Product = 1;
  for (int Count : Counts) {
    Product *= Count > 1 ? static_cast<uint64_t>(Count) : 1;
    if (Product > Limit)
      break;
  }
  return Product;
}

bool UnwrappedLineParser::advanceRun(RunPlan &Plan) {
  if (!Plan.Reduced) {
    if (branchProduct(PPLevelBranchCount, MaxRuns) <= MaxRuns) {
      // The odometer: the deepest depth turns first.
      while (!PPLevelBranchIndex.empty() &&
             PPLevelBranchIndex.back() + 1 >= PPLevelBranchCount.back()) {
        PPLevelBranchIndex.pop_back();
        PPLevelBranchCount.pop_back();
      }
      if (PPLevelBranchIndex.empty())
        return false;
      ++PPLevelBranchIndex.back();
      // Counts only grow, so the product bounds the runs; this is a
      // backstop.
      if (RunCount < MaxRuns)
        return true;
    }
    // Too many combinations: from here on one depth at a time deviates
    // from the first branch. Going outward in is what finds every depth:
    // a depth reached only through a later branch of a shallower one is
    // discovered in that shallower depth's runs, before its own turn.
    Plan.Reduced = true;
    Plan.Depth = 0;
    Plan.Branch = 0;
  }
  ++Plan.Branch;
  while (Plan.Depth < PPLevelBranchCount.size() &&
         Plan.Branch >= PPLevelBranchCount[Plan.Depth]) {
    ++Plan.Depth;
    Plan.Branch = 1;
  }
  if (Plan.Depth >= PPLevelBranchCount.size())
    return false;
  for (int &Index : PPLevelBranchIndex)
    Index = 0;
  PPLevelBranchIndex[Plan.Depth] = Plan.Branch;
  return true;
}

bool UnwrappedLineParser::lineLeavesBracketOpen() const {
  int Depth = 0;
  for (const UnwrappedLineNode &Node : Line.Tokens) {
    if (Node.Tok->isOneOf(tok::left_brace, tok::left_bracket, tok::left_paren))
      ++Depth;
    else if (Node.Tok->isOneOf(tok::right_brace, tok::right_bracket,
                               tok::right_paren))
      --Depth;
  }
  return Depth > 0;
}

void UnwrappedLineParser::parseFile() {
  // Inside a directive's body or in JavaScript, statements may stand at the
  // outermost level.
  bool MustBeDeclaration = !Line.InPPDirective && !isJavaScript();
  ScopedDeclarationState DeclarationState(Line, DeclarationScopeStack,
                                          MustBeDeclaration);
  if (Style.Language == FormatStyle::LanguageKind::TextProto) {
    // The whole text is one list. A ';' or a stray '}' stops a list, so
    // the list goes on after it rather than leaving the rest unparsed.
    parseBracedList();
    while (!eof()) {
      nextToken();
      parseBracedList();
    }
  } else
    parseLevel(/*HasOpeningBrace=*/false);
  // Comments held back at the end stand on a line of their own, unless the
  // line leaves a bracket open (the text ends inside an entry): there they
  // stay in the line, where a comment the layout broke off would have been.
  if (Style.Language == FormatStyle::LanguageKind::TextProto &&
      !CommentsBeforeNextToken.empty() && !lineLeavesBracketOpen())
    addUnwrappedLine();
  flushComments(true);
  addUnwrappedLine();
}

//===----------------------------------------------------------------------===//
// Reading tokens
//===----------------------------------------------------------------------===//

bool UnwrappedLineParser::isOnNewLine(const ParserToken &Tok) const {
  return Tok.hasNewlineBefore() &&
         (Line.InPPDirective || Tok.hasUnescapedNewline());
}

bool UnwrappedLineParser::continuesCurrentSection(
    const ParserToken &Comment) const {
  if (Line.Tokens.empty())
    return false;
  assert(Scan.Back && &tokenOf(Scan.Back) == Line.Tokens.back().Tok);
  // A directive ends at its first unescaped line break, unless a line
  // comment continuing the one before goes on there: the directive took
  // that one in as continuing, and so does the section.
  if (Line.InPPDirective && Comment.hasUnescapedNewline())
    return continuesLineComment(Comment, Scan.Back, Scan.Back,
                                TokenOfFn{this}, /*FromLastLine=*/false);
  // A directive between the line's last token and the comment ends the
  // section: the line's continuation indent, where the layout puts the
  // comment then, would decide the section anew in the next run.
  if (MustBreakBeforeNextToken)
    return false;
  return continuesSection(Comment, Scan, CommentPragmasRegex,
                          TokenOfFn{this});
}

void UnwrappedLineParser::readToken(int LevelDifference) {
  oxil::SmallVector<ParserToken *, 1> Comments;
  do {
    // In a branch this run leaves out, only directives and conflict markers
    // are read.
    if (Tokens == Indexed && !Line.InPPDirective && !PPStack.empty() &&
        PPStack.back().Kind == PPBranchKind::Unreachable)
      FormatTok = Indexed->skipToStop();
    else
      FormatTok = Tokens->getNextToken();
    assert(FormatTok);
    // A directive after a conflict marker is still a directive, so the two
    // are looked for until neither is there.
    for (;;) {
      while (!Line.InPPDirective && FormatTok->is(tok::hash) &&
             (FormatTok->hasUnescapedNewline() || FormatTok->isFirst())) {
        distributeComments(Comments, FormatTok);
        Comments.clear();
        // Inside an unfinished line the directive waits in the pending
        // list until the line is done.
        bool SwitchToPreprocessorLines = !Line.Tokens.empty();
        // The interrupted line is code that comes before the directive,
        // though it is not stored yet.
        DirectiveInterruptsCode =
            SwitchToPreprocessorLines &&
            !Scan.Front->is(tok::comment);
        ScopedLineState BlockState(*this, SwitchToPreprocessorLines);
        int Level = static_cast<int>(Line.Level) + LevelDifference;
        Line.Level = Level > 0 ? static_cast<unsigned>(Level) : 0;
        if (Style.IndentPPDirectives ==
                FormatStyle::PPDirectiveIndentStyle::BeforeHash &&
            PPBranchLevel > 0)
          Line.Level += PPBranchLevel;
        flushComments(isOnNewLine(*FormatTok));
        parsePPDirective();
      }
      if (!FormatTok->isOneOf(TokenType::ConflictStart,
                              TokenType::ConflictAlternative,
                              TokenType::ConflictEnd))
        break;
      while (FormatTok->isOneOf(TokenType::ConflictStart,
                                TokenType::ConflictAlternative,
                                TokenType::ConflictEnd)) {
        if (FormatTok->is(TokenType::ConflictStart))
          conditionalCompilationStart(/*Unreachable=*/false);
        else if (FormatTok->is(TokenType::ConflictAlternative))
          conditionalCompilationAlternative();
        else
          conditionalCompilationEnd();
        FormatTok = Tokens->getNextToken();
        setMustBreakBefore(FormatTok);
      }
    }

    if (!PPStack.empty() && PPStack.back().Kind == PPBranchKind::Unreachable &&
        !Line.InPPDirective)
      continue;

    if (!FormatTok->is(tok::comment)) {
      distributeComments(Comments, FormatTok);
      Comments.clear();
      return;
    }
    Comments.push_back(FormatTok);
  } while (!eof());

  distributeComments(Comments, nullptr);
  Comments.clear();
}

void UnwrappedLineParser::nextToken(int LevelDifference) {
  if (eof())
    return;
  flushComments(isOnNewLine(*FormatTok));
  pushToken(FormatTok);
  ParserToken *Previous = FormatTok;
  if (isJavaScript())
    readTokenWithJavaScriptASI();
  else
    readToken(LevelDifference);
  linkPrevious(FormatTok, Previous);
}

void UnwrappedLineParser::pushToken(ParserToken *Tok) {
  Line.Tokens.emplace_back(&tokenOf(Tok));
  stepMinColumn(Scan, Tok);
  if (MustBreakBeforeNextToken) {
    setMustBreakBefore(Tok);
    MustBreakBeforeNextToken = false;
  }
}

void UnwrappedLineParser::addUnwrappedLine() {
  if (Line.Tokens.empty())
    return;
  CurrentLines->push_back(std::move(Line));
  Line.Tokens = takeSpareTokens();
  Line.MatchingOpeningBlockLineIndex = UnwrappedLine::kInvalidIndex;
  Line.FirstStartColumn = 0;
  Line.EndsUnbracedBody = false;
  Scan = LineScanState();
  if (CurrentLines == &Lines && !PreprocessorDirectives.empty()) {
    for (UnwrappedLine &Directive : PreprocessorDirectives)
      Lines.push_back(std::move(Directive));
    PreprocessorDirectives.clear();
  }
  // Only an include guard, found at the end of the run, changes lines
  // already finished (their levels): once there can be none, they go.
  if (CurrentLines == &Lines && IncludeGuard == IncludeGuardState::Rejected)
    flushLines();
  // The current token is not linked to the line just finished.
  if (FormatTok)
    linkPrevious(FormatTok, nullptr);
}

void UnwrappedLineParser::flushLines() {
  // A line's room goes back to the pool right after the consumer has read
  // it, while it is still in the cache, and serves the next line.
  for (UnwrappedLine &L : Lines) {
    Callback.consumeUnwrappedLine(L);
    recycleLine(L);
  }
  FlushedLines += Lines.size();
  Lines.clear();
}

std::vector<UnwrappedLineNode> UnwrappedLineParser::takeSpareTokens() {
  std::vector<UnwrappedLineNode> Tokens;
  if (!SpareTokens.empty()) {
    Tokens = std::move(SpareTokens.back());
    SpareTokens.pop_back();
  } else {
    // Most lines fit in this much, so a line is not grown token by token.
    Tokens.reserve(16);
  }
  return Tokens;
}

void UnwrappedLineParser::recycleTokens(
    std::vector<UnwrappedLineNode> &&Tokens) {
  // A long line's room is given back rather than kept: handed to short
  // lines while long ones grow new room, it would pile up run by run.
  if (Tokens.capacity() == 0 || Tokens.capacity() > MaxSpareCapacity ||
      SpareTokens.size() >= MaxSpareTokens)
    return;
  Tokens.clear();
  SpareTokens.push_back(std::move(Tokens));
}

void UnwrappedLineParser::recycleLine(UnwrappedLine &L) {
  for (UnwrappedLineNode &Node : L.Tokens) {
    if (Node.Children.empty())
      continue;
    for (UnwrappedLine &Child : Node.Children)
      recycleLine(Child);
    Node.Children.clear();
  }
  recycleTokens(std::move(L.Tokens));
  L.Tokens.clear();
}

void UnwrappedLineParser::distributeSomeComments(
    oxil::ArrayRef<ParserToken *> Comments, const ParserToken *NextTok) {
  // A comment in the next token's column, after the first, begins the
  // comments that introduce that token, even if it would continue the
  // section of the line before.
  size_t StartOfTrail = Comments.size();
  // The end of the input is no token that comments introduce; its column
  // is only where the last line ends.
  if (NextTok && NextTok->isNot(tok::end_of_file))
    for (size_t I = 1; I < Comments.size(); ++I)
      if (columnOf(Comments[I]) == columnOf(NextTok)) {
        StartOfTrail = I;
        break;
      }

  bool PushIntoCurrentLine = true;
  for (size_t I = 0; I < Comments.size(); ++I) {
    ParserToken *Comment = Comments[I];
    bool Continues =
        I == StartOfTrail ? false : continuesCurrentSection(*Comment);
    setContinuesLineCommentSection(Comment, Continues);
    bool FollowsPushedComment = PushIntoCurrentLine && I > 0;
    if (PushIntoCurrentLine && !Continues &&
        (isOnNewLine(*Comment) || Comment->isFirst()))
      PushIntoCurrentLine = false;
    if (PushIntoCurrentLine) {
      pushToken(Comment);
    } else {
      CommentsBeforeNextToken.push_back(Comment);
      // Right after the comments that went into the line, it stays apart
      // from them wherever the line's tokens go.
      if (I == StartOfTrail && FollowsPushedComment)
        CommentsIntroducingNextToken.push_back(Comment);
    }
  }
}

void UnwrappedLineParser::flushPendingComments(bool NewlineBeforeNext) {
  // Only called with comments pending (flushComments).
  bool JustComments = Line.Tokens.empty();
  for (ParserToken *Tok : CommentsBeforeNextToken) {
    // Read again against the line it joins, which may have ended since.
    // One introducing the next token continues no section above it also
    // when the line goes on, whatever its column: the column the layout
    // gives it would decide otherwise in the next run.
    bool Continues = std::find(CommentsIntroducingNextToken.begin(),
                               CommentsIntroducingNextToken.end(),
                               Tok) == CommentsIntroducingNextToken.end() &&
                     continuesCurrentSection(*Tok);
    setContinuesLineCommentSection(Tok, Continues);
    if (isOnNewLine(*Tok) && JustComments && !Continues)
      addUnwrappedLine();
    pushToken(Tok);
  }
  if (NewlineBeforeNext && JustComments)
    addUnwrappedLine();
  CommentsBeforeNextToken.clear();
  CommentsIntroducingNextToken.clear();
}

void UnwrappedLineParser::takeRestAsOneLine() {
  if (eof())
    return;
  while (!eof()) {
    for (ParserToken *Comment : CommentsBeforeNextToken)
      tokenOf(Comment).Finalized = true;
    tokenOf(FormatTok).Finalized = true;
    nextToken();
  }
  // Comments that came with the tokens are in the line too.
  for (UnwrappedLineNode &Node : Line.Tokens)
    Node.Tok->Finalized = true;
}

//===----------------------------------------------------------------------===//
// Preprocessor directives
//===----------------------------------------------------------------------===//

void UnwrappedLineParser::parsePPDirective() {
  assert(FormatTok->is(tok::hash) && "'#' expected");
  ScopedMacroState MacroState(*this);
  nextToken();

  if (!FormatTok->getIdentifierInfo()) {
    parsePPUnknown();
    return;
  }

  switch (FormatTok->getIdentifierInfo()->getPPKeywordID()) {
  case tok::pp_keyword_if:
    parsePPIf(/*IfDef=*/false);
    break;
  case tok::pp_keyword_ifdef:
  case tok::pp_keyword_ifndef:
    parsePPIf(/*IfDef=*/true);
    break;
  case tok::pp_keyword_elif:
  case tok::pp_keyword_else:
    parsePPElse();
    break;
  case tok::pp_keyword_endif:
    parsePPEndIf();
    break;
  case tok::pp_keyword_define:
    parsePPDefine();
    break;
  default:
    parsePPUnknown();
    break;
  }
}

void UnwrappedLineParser::parsePPIf(bool IfDef) {
  bool IfNDef = FormatTok->is(tok::pp_keyword_ifndef);
  bool IsIfDefKeyword = FormatTok->is(tok::pp_keyword_ifdef);
  nextToken();
  // The texts are read only of tokens of the kind that could spell them:
  // every run comes here for every conditional.
  bool Unreachable =
      (!IfDef && (FormatTok->is(tok::keyword_false) ||
                  (FormatTok->is(tok::numeric_constant) &&
                   tokenOf(FormatTok).TokenText == "0"))) ||
      (IsIfDefKeyword && FormatTok->getIdentifierInfo() &&
       tokenOf(FormatTok).TokenText == "SWIG");
  conditionalCompilationStart(Unreachable);
  ParserToken *IfCondition = FormatTok;

  // A guard is only the first thing in the file, comments aside.
  bool MaybeIncludeGuard = IfNDef;
  if (IncludeGuard == IncludeGuardState::Inited && MaybeIncludeGuard) {
    bool CodeBefore = DirectiveInterruptsCode;
    for (const UnwrappedLine &L : Lines)
      CodeBefore |= !L.Tokens.front().Tok->is(tok::comment);
    if (CodeBefore) {
      MaybeIncludeGuard = false;
      IncludeGuard = IncludeGuardState::Rejected;
    }
  }

  // The #if line stands at the outer depth.
  --PPBranchLevel;
  parsePPUnknown();
  ++PPBranchLevel;

  if (IncludeGuard == IncludeGuardState::Inited && MaybeIncludeGuard) {
    // Without a name there is no guard; the directive's own end-of-file
    // token must not be kept past the directive either.
    if (IfCondition->is(tok::end_of_file)) {
      IncludeGuard = IncludeGuardState::Rejected;
    } else {
      IncludeGuard = IncludeGuardState::IfNdefed;
      IncludeGuardToken = IfCondition;
    }
  }
}

void UnwrappedLineParser::parsePPElse() {
  if (IncludeGuard == IncludeGuardState::Defined && PPBranchLevel == 0)
    IncludeGuard = IncludeGuardState::Rejected;
  conditionalCompilationAlternative();
  // Lowered only when inside a conditional, and raised back only then: an
  // #else without #if must not leave a depth that was never opened.
  bool Lowered = PPBranchLevel > -1;
  if (Lowered)
    --PPBranchLevel;
  parsePPUnknown();
  if (Lowered)
    ++PPBranchLevel;
}

void UnwrappedLineParser::parsePPEndIf() {
  conditionalCompilationEnd();
  parsePPUnknown();
  // The guard's #endif must be the last thing in the file.
  unsigned TokenPosition = Tokens->getPosition();
  const ParserToken *PeekNext = &Views[TokenPosition];
  if (IncludeGuard == IncludeGuardState::Defined && PPBranchLevel == -1 &&
      PeekNext->is(tok::end_of_file) &&
      Style.IndentPPDirectives != FormatStyle::PPDirectiveIndentStyle::None)
    IncludeGuard = IncludeGuardState::Found;
}

void UnwrappedLineParser::parsePPDefine() {
  nextToken();

  if (!FormatTok->getIdentifierInfo()) {
    IncludeGuard = IncludeGuardState::Rejected;
    IncludeGuardToken = nullptr;
    parsePPUnknown();
    return;
  }

  if (IncludeGuard == IncludeGuardState::IfNdefed &&
      tokenOf(IncludeGuardToken).TokenText == tokenOf(FormatTok).TokenText) {
    IncludeGuard = IncludeGuardState::Defined;
    IncludeGuardToken = nullptr;
    bool CodeBefore = DirectiveInterruptsCode;
    for (const UnwrappedLine &L : Lines)
      CodeBefore |= !L.Tokens.front().Tok->isOneOf(tok::comment, tok::hash);
    if (CodeBefore)
      IncludeGuard = IncludeGuardState::Rejected;
  }

  const ParserToken *Name = FormatTok;
  nextToken();
  // A function-like macro: the parameter list touches the name, not a
  // comment after it. The view knows that of a name right before.
  if (FormatTok->is(tok::left_paren) &&
      (FormatTok == Name + 1
           ? FormatTok->touchesPrevious()
           : tokenOf(FormatTok).TokenText.begin() ==
                 tokenOf(Name).TokenText.end()))
    parseParens();
  if (Style.IndentPPDirectives != FormatStyle::PPDirectiveIndentStyle::None)
    Line.Level += PPBranchLevel + 1;
  addUnwrappedLine();
  ++Line.Level;

  // The body is parsed as a file of its own, one level deeper.
  parseFile();
}

void UnwrappedLineParser::parsePPUnknown() {
  while (!eof())
    nextToken();
  // A comment on the directive's last continuation line is the
  // directive's: left pending, it would go into the line after it.
  flushComments(isOnNewLine(*FormatTok));
  if (Style.IndentPPDirectives != FormatStyle::PPDirectiveIndentStyle::None)
    Line.Level += PPBranchLevel + 1;
  addUnwrappedLine();
}

//===----------------------------------------------------------------------===//
// Conditional branches
//===----------------------------------------------------------------------===//

void UnwrappedLineParser::conditionalCompilationCondition(bool Unreachable) {
  size_t LinePosition = linesSoFar(CurrentLines);
  if (CurrentLines == &PreprocessorDirectives)
    LinePosition += linesSoFar(&Lines);

  if (Unreachable ||
      (!PPStack.empty() && PPStack.back().Kind == PPBranchKind::Unreachable))
    PPStack.push_back({PPBranchKind::Unreachable, LinePosition});
  else
    PPStack.push_back({PPBranchKind::Conditional, LinePosition});
}

void UnwrappedLineParser::conditionalCompilationStart(bool Unreachable) {
  ++PPBranchLevel;
  assert(PPBranchLevel >= 0 &&
         PPBranchLevel <= static_cast<int>(PPLevelBranchIndex.size()));
  if (PPBranchLevel == static_cast<int>(PPLevelBranchIndex.size())) {
    PPLevelBranchIndex.push_back(0);
    PPLevelBranchCount.push_back(0);
  }
  PPChainBranchIndex.push_back(0);
  bool Skip = PPLevelBranchIndex[PPBranchLevel] > 0;
  conditionalCompilationCondition(Unreachable || Skip);
}

void UnwrappedLineParser::conditionalCompilationAlternative() {
  if (!PPStack.empty())
    PPStack.pop_back();
  assert(PPBranchLevel < static_cast<int>(PPLevelBranchIndex.size()));
  if (!PPChainBranchIndex.empty())
    ++PPChainBranchIndex.back();
  conditionalCompilationCondition(
      PPBranchLevel >= 0 && !PPChainBranchIndex.empty() &&
      PPLevelBranchIndex[PPBranchLevel] != PPChainBranchIndex.back());
}

void UnwrappedLineParser::conditionalCompilationEnd() {
  assert(PPBranchLevel < static_cast<int>(PPLevelBranchIndex.size()));
  if (PPBranchLevel >= 0 && !PPChainBranchIndex.empty()) {
    if (PPChainBranchIndex.back() + 1 > PPLevelBranchCount[PPBranchLevel])
      PPLevelBranchCount[PPBranchLevel] = PPChainBranchIndex.back() + 1;
  }
  // An #endif without #if does no harm.
  if (PPBranchLevel > -1)
    --PPBranchLevel;
  if (!PPChainBranchIndex.empty())
    PPChainBranchIndex.pop_back();
  if (!PPStack.empty())
    PPStack.pop_back();
}

static void hashCombine(uint64_t &Seed, uint64_t Value) {
  Seed ^= Value + 0x9e3779b9 + (Seed << 6) + (Seed >> 2);
}

size_t UnwrappedLineParser::computePPHash() const {
  uint64_t H = 0;
  for (const PPBranch &Branch : PPStack) {
    hashCombine(H, static_cast<uint64_t>(Branch.Kind));
    hashCombine(H, static_cast<uint64_t>(Branch.Line));
  }
  return static_cast<size_t>(H);
}
