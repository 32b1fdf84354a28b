//===- TokenAnalyzer.cpp - The frame every formatter pass runs in --------===//

#include "format/TokenAnalyzer.h"

#include "basic/SourceManager.h"
#include "format/FormatTokenLexer.h"
#include "format/TokenAnnotator.h"
#include "format/UnwrappedLineParser.h"
#include "support/ConvertUTF.h"
#include "support/Error.h"
#include "support/raw_ostream.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <new>

namespace quorl {
namespace format {

namespace {

FormatStageTimes StageTimes;

using Clock = std::chrono::steady_clock;

/// Adds the time since the last call (or the construction) to a stage.
class StageClock {
public:
  void charge(double &Stage) {
    Clock::time_point Now = Clock::now();
    Stage += std::chrono::duration<double>(Now - Last).count();
    Last = Now;
  }

private:
  Clock::time_point Last = Clock::now();
};

} // namespace

const FormatStageTimes &getFormatStageTimes() { return StageTimes; }

// A name the file manager refuses ("dir/") must not leave a pass without a
// file: the text is then registered under a neutral name.
static std::unique_ptr<SourceManagerForFile>
createSourceManager(oxil::StringRef FileName, oxil::StringRef Code) {
  auto Bundle = std::make_unique<SourceManagerForFile>(FileName, Code);
  if (!Bundle->isValid())
    Bundle = std::make_unique<SourceManagerForFile>("<input>", Code);
  return Bundle;
}

Environment::Environment(oxil::StringRef Code, oxil::StringRef FileName,
                         oxil::ArrayRef<tooling::Range> Ranges,
                         unsigned FirstStartColumn, unsigned NextStartColumn,
                         unsigned LastStartColumn)
    : Code(Code.str()),
      VirtualSM(createSourceManager(FileName, this->Code)),
      SM(VirtualSM->get()), ID(SM.getMainFileID()),
      FirstStartColumn(FirstStartColumn), NextStartColumn(NextStartColumn),
      LastStartColumn(LastStartColumn) {
  SourceLocation Start = SM.getLocForStartOfFile(ID);
  for (const tooling::Range &Range : Ranges) {
    SourceLocation Begin = Start.getLocWithOffset(Range.getOffset());
    SourceLocation End = Begin.getLocWithOffset(Range.getLength());
    CharRanges.push_back(CharSourceRange::getCharRange(Begin, End));
  }
}

ParsedText::ParsedText() : Runs(1) {}

ParsedText::~ParsedText() {
  // Each line's children are lines of the pool too.
  for (AnnotatedLine *Line : LinePool) {
    Line->Children.clear();
    Line->~AnnotatedLine();
  }
}

AnnotatedLine *ParsedText::newLine() const {
  if (LinesInUse == LinePool.size()) {
    void *Room =
        LineRoom.Allocate(sizeof(AnnotatedLine), alignof(AnnotatedLine));
    LinePool.push_back(new (Room) AnnotatedLine);
  } else {
    // Every member has its initializer: the line is made without zeroing
    // its room first, which a line of every run would pay for.
    AnnotatedLine *Line = LinePool[LinesInUse];
    Line->Children.clear();
    Line->~AnnotatedLine();
    new (Line) AnnotatedLine;
  }
  return LinePool[LinesInUse++];
}

TokenAnalyzer::TokenAnalyzer(const Environment &Env, const FormatStyle &Style)
    : Style(Style), Env(Env),
      AffectedRangeMgr(Env.getSourceManager(), Env.getCharRanges()),
      Encoding(encoding::detectEncoding(
          Env.getSourceManager().getBufferData(Env.getFileID()))),
      Parsed(std::make_unique<ParsedText>()) {}

TokenAnalyzer::~TokenAnalyzer() = default;

uint32_t ParsedText::findInText(const UnwrappedLine &Line) const {
  if (Line.Tokens.empty())
    return UINT32_MAX;
  // The text's tokens are in the order of their locations; the search only
  // proposes a position, which the pointers must confirm.
  const FormatToken *First = Line.Tokens.front().Tok;
  uint32_t Location = First->Tok.getLocation().getRawEncoding();
  auto Found = std::lower_bound(
      AllTokens.begin(), AllTokens.end(), Location,
      [](const FormatToken *Tok, uint32_t L) {
        return Tok->Tok.getLocation().getRawEncoding() < L;
      });
  size_t Begin = static_cast<size_t>(Found - AllTokens.begin());
  if (AllTokens.size() - Begin < Line.Tokens.size())
    return UINT32_MAX;
  for (size_t I = 0, E = Line.Tokens.size(); I < E; ++I)
    if (AllTokens[Begin + I] != Line.Tokens[I].Tok)
      return UINT32_MAX;
  return static_cast<uint32_t>(Begin);
}

void ParsedText::pack(const UnwrappedLine &Line, uint32_t Index) {
  PackedLine Packed;
  uint32_t InText = findInText(Line);
  Packed.InText = InText != UINT32_MAX;
  if (Packed.InText) {
    Packed.TokBegin = InText;
    Packed.TokEnd = InText + static_cast<uint32_t>(Line.Tokens.size());
  } else {
    Packed.TokBegin = static_cast<uint32_t>(Tokens.size());
    for (const UnwrappedLineNode &Node : Line.Tokens)
      Tokens.push_back(Node.Tok);
    Packed.TokEnd = static_cast<uint32_t>(Tokens.size());
  }
  Packed.Level = Line.Level;
  Packed.FirstStartColumn = Line.FirstStartColumn;
  Packed.MatchingOpeningBlockLineIndex = Line.MatchingOpeningBlockLineIndex;
  Packed.MatchingClosingBlockLineIndex = Line.MatchingClosingBlockLineIndex;
  Packed.InPPDirective = Line.InPPDirective;
  Packed.MustBeDeclaration = Line.MustBeDeclaration;
  Packed.EndsUnbracedBody = Line.EndsUnbracedBody;
  Packed.FirstHasUnescapedNewline =
      !Line.Tokens.empty() && Line.Tokens.front().Tok->HasUnescapedNewline;
  // Read while the parser has just had the tokens in hand.
  Packed.LeadingKind = tok::unknown;
  for (const UnwrappedLineNode &Node : Line.Tokens) {
    Packed.LeadingKind = Node.Tok->Tok.getKind();
    if (Packed.LeadingKind != tok::comment)
      break;
  }

  // The links of a line and the records of sibling lines are contiguous, so
  // both are reserved before any child is stored.
  Packed.LinkBegin = static_cast<uint32_t>(Links.size());
  for (uint32_t I = 0, E = static_cast<uint32_t>(Line.Tokens.size()); I < E;
       ++I) {
    const auto &Children = Line.Tokens[I].Children;
    if (Children.empty())
      continue;
    uint32_t Begin = static_cast<uint32_t>(Lines.size());
    Lines.resize(Lines.size() + Children.size());
    Links.push_back({I, Begin, static_cast<uint32_t>(Lines.size())});
  }
  Packed.LinkEnd = static_cast<uint32_t>(Links.size());
  Lines[Index] = Packed;

  for (uint32_t L = Packed.LinkBegin; L < Packed.LinkEnd; ++L) {
    const PackedLink Link = Links[L];
    const auto &Children = Line.Tokens[Link.Node].Children;
    for (uint32_t C = 0; C < Children.size(); ++C)
      pack(Children[C], Link.LineBegin + C);
  }
}

ParsedText::RecordKey ParsedText::makeKey(uint32_t Index) const {
  const PackedLine &Packed = Lines[Index];
  RecordKey Key;
  Key.TokBegin = Packed.TokBegin;
  uint32_t Count = Packed.TokEnd - Packed.TokBegin;
  uint32_t Flags =
      (Packed.InPPDirective ? RecordKey::InPPDirective : 0) |
      (Packed.MustBeDeclaration ? RecordKey::MustBeDeclaration : 0) |
      (Packed.EndsUnbracedBody ? RecordKey::EndsUnbracedBody : 0);
  // The high half of an index is kept as one bit: zero or all ones.
  auto Half = [&Flags](size_t Value, uint32_t HighFlag, uint32_t &Low) {
    Low = static_cast<uint32_t>(Value);
    uint64_t High = static_cast<uint64_t>(Value) >> 32;
    if (High == 0xffffffffULL)
      Flags |= HighFlag;
    return High == 0 || High == 0xffffffffULL;
  };
  bool Fits = Half(Packed.MatchingOpeningBlockLineIndex, RecordKey::OpeningHigh,
                   Key.Opening) &
              Half(Packed.MatchingClosingBlockLineIndex, RecordKey::ClosingHigh,
                   Key.Closing);
  if (Fits && Packed.InText && Packed.LinkBegin == Packed.LinkEnd &&
      Count < (1u << 24))
    Flags |= RecordKey::Simple;
  Key.CountAndFlags = (Count < (1u << 24) ? Count << 8 : 0) | Flags;
  Key.Level = Packed.Level;
  Key.FirstStartColumn = Packed.FirstStartColumn;
  return Key;
}

bool ParsedText::matches(const UnwrappedLine &Line, uint32_t Index) const {
  const RecordKey &Key = Keys[Index];
  if (Key.CountAndFlags & RecordKey::Simple) {
    auto Whole = [](uint32_t Low, bool High) {
      return static_cast<size_t>((High ? 0xffffffff00000000ULL : 0) | Low);
    };
    uint32_t Flags = Key.CountAndFlags & 0xff;
    if ((Key.CountAndFlags >> 8) != Line.Tokens.size() ||
        Key.Level != Line.Level ||
        Key.FirstStartColumn != Line.FirstStartColumn ||
        Whole(Key.Opening, Flags & RecordKey::OpeningHigh) !=
            Line.MatchingOpeningBlockLineIndex ||
        Whole(Key.Closing, Flags & RecordKey::ClosingHigh) !=
            Line.MatchingClosingBlockLineIndex ||
        ((Flags & RecordKey::InPPDirective) != 0) != Line.InPPDirective ||
        ((Flags & RecordKey::MustBeDeclaration) != 0) !=
            Line.MustBeDeclaration ||
        ((Flags & RecordKey::EndsUnbracedBody) != 0) != Line.EndsUnbracedBody)
      return false;
    // The record's tokens are a range of the text's, and none holds
    // child lines.
    FormatToken *const *Toks = AllTokens.data() + Key.TokBegin;
    for (size_t I = 0, E = Line.Tokens.size(); I < E; ++I)
      if (Toks[I] != Line.Tokens[I].Tok || !Line.Tokens[I].Children.empty())
        return false;
    return true;
  }
  return matchesRecord(Line, Index);
}

bool ParsedText::matchesRecord(const UnwrappedLine &Line,
                               uint32_t Index) const {
  const PackedLine &Packed = Lines[Index];
  if (Packed.TokEnd - Packed.TokBegin != Line.Tokens.size() ||
      Packed.Level != Line.Level ||
      Packed.FirstStartColumn != Line.FirstStartColumn ||
      Packed.MatchingOpeningBlockLineIndex !=
          Line.MatchingOpeningBlockLineIndex ||
      Packed.MatchingClosingBlockLineIndex !=
          Line.MatchingClosingBlockLineIndex ||
      Packed.InPPDirective != Line.InPPDirective ||
      Packed.MustBeDeclaration != Line.MustBeDeclaration ||
      Packed.EndsUnbracedBody != Line.EndsUnbracedBody)
    return false;
  uint32_t L = Packed.LinkBegin;
  FormatToken *const *Toks = tokensOf(Packed) + Packed.TokBegin;
  for (uint32_t I = 0, E = static_cast<uint32_t>(Line.Tokens.size()); I < E;
       ++I) {
    const UnwrappedLineNode &Node = Line.Tokens[I];
    if (Toks[I] != Node.Tok)
      return false;
    bool Linked = L < Packed.LinkEnd && Links[L].Node == I;
    if (Node.Children.empty()) {
      if (Linked)
        return false;
      continue;
    }
    if (!Linked ||
        Links[L].LineEnd - Links[L].LineBegin != Node.Children.size())
      return false;
    for (uint32_t C = 0; C < Node.Children.size(); ++C)
      if (!matchesRecord(Node.Children[C], Links[L].LineBegin + C))
        return false;
    ++L;
  }
  return L == Packed.LinkEnd;
}

/// Mixes everything a stored record holds of Line into Hash.
static uint64_t hashLine(const UnwrappedLine &Line, uint64_t Hash) {
  auto Mix = [&Hash](uint64_t Value) {
    Hash = (Hash ^ Value) * 0x100000001b3ULL;
    Hash ^= Hash >> 29;
  };
  Mix(Line.Level);
  Mix(Line.FirstStartColumn);
  Mix(Line.MatchingOpeningBlockLineIndex);
  Mix(Line.MatchingClosingBlockLineIndex);
  Mix((Line.InPPDirective ? 1 : 0) | (Line.MustBeDeclaration ? 2 : 0) |
      (Line.EndsUnbracedBody ? 4 : 0));
  for (const UnwrappedLineNode &Node : Line.Tokens) {
    Mix(reinterpret_cast<uintptr_t>(Node.Tok));
    if (Node.Children.empty())
      continue;
    Mix(Node.Children.size());
    for (const UnwrappedLine &Child : Node.Children)
      Hash = hashLine(Child, Hash);
  }
  Mix(Line.Tokens.size());
  return Hash;
}

void ParsedText::unpack(uint32_t Index, UnwrappedLine &Line) const {
  const PackedLine &Packed = Lines[Index];
  Line.Level = Packed.Level;
  Line.FirstStartColumn = Packed.FirstStartColumn;
  Line.MatchingOpeningBlockLineIndex = Packed.MatchingOpeningBlockLineIndex;
  Line.MatchingClosingBlockLineIndex = Packed.MatchingClosingBlockLineIndex;
  Line.InPPDirective = Packed.InPPDirective;
  Line.MustBeDeclaration = Packed.MustBeDeclaration;
  Line.EndsUnbracedBody = Packed.EndsUnbracedBody;
  Line.Tokens.clear();
  Line.Tokens.reserve(Packed.TokEnd - Packed.TokBegin);
  FormatToken *const *Toks = tokensOf(Packed);
  for (uint32_t T = Packed.TokBegin; T < Packed.TokEnd; ++T)
    Line.Tokens.emplace_back(Toks[T]);
  for (uint32_t L = Packed.LinkBegin; L < Packed.LinkEnd; ++L) {
    const PackedLink &Link = Links[L];
    auto &Children = Line.Tokens[Link.Node].Children;
    Children.resize(Link.LineEnd - Link.LineBegin);
    for (uint32_t C = Link.LineBegin; C < Link.LineEnd; ++C)
      unpack(C, Children[C - Link.LineBegin]);
  }
}

/// Clears what a run's annotated line left on Tok, writing only where
/// something is left.
static void releaseToken(FormatToken &Tok) {
  if (!Tok.Children.empty())
    Tok.Children.clear();
  if (Tok.Role)
    Tok.Role.reset();
}

void ParsedText::prefetchLine(uint32_t Index) const {
  const PackedLine &Packed = Lines[Index];
  FormatToken *const *Toks = tokensOf(Packed);
  for (uint32_t T = Packed.TokBegin; T < Packed.TokEnd; ++T) {
    const char *Tok = reinterpret_cast<const char *>(Toks[T]);
    for (size_t Offset = 0; Offset < FormatToken::kEveryRunBytes; Offset += 64)
      __builtin_prefetch(Tok + Offset);
  }
  for (uint32_t L = Packed.LinkBegin; L < Packed.LinkEnd; ++L)
    for (uint32_t C = Links[L].LineBegin; C < Links[L].LineEnd; ++C)
      prefetchLine(C);
}

void ParsedText::releaseTokens() const {
  for (FormatToken *Tok : AllTokens)
    releaseToken(*Tok);
}

bool ParsedText::keepsLinks(uint32_t Index, uint32_t Run, bool Trust) {
  if (BuiltInRun.size() < Lines.size())
    BuiltInRun.resize(Lines.size(), 0);
  bool Kept = Trust && BuiltInRun[Index] != 0 && BuiltInRun[Index] + 1 == Run;
  BuiltInRun[Index] = Trust ? Run : 0;
  return Kept;
}

AnnotatedLine *ParsedText::buildLine(uint32_t Index, bool Relink) const {
  const PackedLine &Packed = Lines[Index];
  AnnotatedLine *Line = newLine();
  Line->ReleasesTokens = false;
  Line->Level = Packed.Level;
  Line->MatchingOpeningBlockLineIndex = Packed.MatchingOpeningBlockLineIndex;
  Line->MatchingClosingBlockLineIndex = Packed.MatchingClosingBlockLineIndex;
  Line->InPPDirective = Packed.InPPDirective;
  Line->MustBeDeclaration = Packed.MustBeDeclaration;
  Line->EndsUnbracedBody = Packed.EndsUnbracedBody;
  Line->FirstStartColumn = Packed.FirstStartColumn;
  Line->LeadingKind = Packed.LeadingKind;
  if (Packed.TokBegin == Packed.TokEnd)
    return Line;
  FormatToken *const *Toks = tokensOf(Packed);
  if (!Relink) {
    // Only the child lines are new: the tokens that hold them are given
    // them again, the others hold none since the record was last built.
    Line->First = Toks[Packed.TokBegin];
    Line->Last = Toks[Packed.TokEnd - 1];
    for (uint32_t L = Packed.LinkBegin; L < Packed.LinkEnd; ++L) {
      FormatToken *Tok = Toks[Packed.TokBegin + Links[L].Node];
      releaseToken(*Tok);
      if (Links[L].Node == 0)
        continue;
      for (uint32_t C = Links[L].LineBegin; C < Links[L].LineEnd; ++C) {
        Line->Children.push_back(buildLine(C, /*Relink=*/false));
        Tok->Children.push_back(Line->Children.back());
      }
    }
    return Line;
  }
  Line->First = Toks[Packed.TokBegin];
  Line->First->Previous = nullptr;
  FormatToken *Current = Line->First;
  // An earlier run's line left its tokens' children and roles here; the
  // constructor's lines release them when deleted, so every token is bare
  // again before it is linked.
  releaseToken(*Current);
  // The child lines of the first node are not visited.
  uint32_t L = Packed.LinkBegin;
  if (L < Packed.LinkEnd && Links[L].Node == 0)
    ++L;
  for (uint32_t T = Packed.TokBegin + 1; T < Packed.TokEnd; ++T) {
    FormatToken *Tok = Toks[T];
    Current->Next = Tok;
    Tok->Previous = Current;
    Current = Tok;
    releaseToken(*Current);
    if (L < Packed.LinkEnd && Links[L].Node == T - Packed.TokBegin) {
      for (uint32_t C = Links[L].LineBegin; C < Links[L].LineEnd; ++C) {
        Line->Children.push_back(buildLine(C));
        Current->Children.push_back(Line->Children.back());
      }
      ++L;
    }
  }
  Line->Last = Current;
  Line->Last->Next = nullptr;
  return Line;
}

void ParsedText::addLine(const UnwrappedLine &TheLine) {
  uint32_t Index =
      LastAdded == kNoRecord ? FirstInRun : Keys[LastAdded].NextInRun;
  if (Index == kNoRecord || !matches(TheLine, Index)) {
    // The two largest keys are the map's own markers.
    uint64_t Hash = hashLine(TheLine, 0xcbf29ce484222325ULL) >> 1;
    auto Found = SharedLines.find(Hash);
    if (Found != SharedLines.end() && matches(TheLine, Found->second)) {
      Index = Found->second;
    } else {
      Index = static_cast<uint32_t>(Lines.size());
      Lines.emplace_back();
      pack(TheLine, Index);
      SharedLines[Hash] = Index;
      Keys.resize(Lines.size());
      Keys[Index] = makeKey(Index);
      Keys[Index].StoredAfter = static_cast<uint32_t>(Lines.size());
    }
  }
  // The next line is most likely the record after this one: its key
  // arrives while the parser reads the line.
  if (Index + 2 < Keys.size())
    __builtin_prefetch(&Keys[Index + 2]);
  std::vector<RecordSpan> &Spans = Runs.back().Spans;
  if (LastAdded != kNoRecord && Keys[LastAdded].StoredAfter == Index)
    ++Spans.back().Count;
  else
    Spans.push_back({Index, 1});
  (LastAdded == kNoRecord ? FirstInRun : Keys[LastAdded].NextInRun) = Index;
  LastAdded = Index;
}

void ParsedText::getRecords(const StoredRun &Run,
                            std::vector<uint32_t> &Records) const {
  for (const RecordSpan &Span : Run.Spans) {
    uint32_t Index = Span.First;
    for (uint32_t I = 0; I < Span.Count; ++I) {
      Records.push_back(Index);
      Index = Keys[Index].StoredAfter;
    }
  }
}

void TokenAnalyzer::consumeUnwrappedLine(const UnwrappedLine &TheLine) {
  Parsed->addLine(TheLine);
}

void TokenAnalyzer::setMatchingClosingBlockLine(size_t Line,
                                                size_t ClosingLine) {
  Parsed->setMatchingClosingBlockLine(Line, ClosingLine);
}

void TokenAnalyzer::finishRun() { Parsed->finishRun(); }

void TokenAnalyzer::reuseParse(std::unique_ptr<ParsedText> Text) {
  if (Text)
    Parsed = std::move(Text);
}

std::unique_ptr<ParsedText> TokenAnalyzer::takeParse() {
  if (!KeptTokens)
    return nullptr;
  KeptTokens = false;
  return std::move(Parsed);
}

oxil::SmallVector<oxil::SmallVector<UnwrappedLine, 16>, 2>
TokenAnalyzer::storedRuns() const {
  oxil::SmallVector<oxil::SmallVector<UnwrappedLine, 16>, 2> Result;
  std::vector<uint32_t> Records;
  for (const ParsedText::StoredRun &Run : Parsed->Runs) {
    Result.emplace_back();
    Records.clear();
    Parsed->getRecords(Run, Records);
    for (uint32_t Index : Records) {
      Result.back().emplace_back();
      Parsed->unpack(Index, Result.back().back());
    }
    for (const std::pair<uint32_t, uint32_t> &Closing : Run.Closings)
      Result.back()[Closing.first].MatchingClosingBlockLineIndex =
          Closing.second;
  }
  return Result;
}

void TokenAnalyzer::prefetchLine(size_t Index) const {
  if (CurrentRun && Index < CurrentRun->size())
    Parsed->prefetchLine((*CurrentRun)[Index]);
}

bool TokenAnalyzer::annotationMayChangeKinds(
    oxil::ArrayRef<FormatToken *> Tokens) {
  for (const FormatToken *Tok : Tokens)
    if (Tok->is(tok::comment) && Tok->TokenText.startswith("/*") &&
        !Tok->TokenText.endswith("*/"))
      return true;
  return false;
}

std::pair<tooling::Replacements, unsigned> TokenAnalyzer::process() {
  tooling::Replacements Result;
  unsigned Penalty = 0;

  // A text the source model refuses (one starting with a byte-order mark
  // it does not read) has no buffer to lex: it is left as it is.
  bool Invalid = false;
  Env.getSourceManager().getBufferData(Env.getFileID(), &Invalid);
  if (Invalid)
    return {Result, Penalty};

  // The parse an earlier pass handed on serves when it was made from this
  // very environment with this style: the same text gives the same tokens
  // and runs.
  KeptTokens = false;
  StageClock Timer;
  if (!Parsed->Lexer || Parsed->Env != &Env || !(Parsed->Style == Style)) {
    if (Parsed->Lexer)
      Parsed = std::make_unique<ParsedText>();
    Parsed->Env = &Env;
    Parsed->Style = Style;
    Parsed->Lexer = std::make_unique<FormatTokenLexer>(
        Env.getSourceManager(), Env.getFileID(), Env.getFirstStartColumn(),
        Parsed->Style, Encoding);
    Parsed->AllTokens = Parsed->Lexer->lex();
    Timer.charge(StageTimes.Lex);

    // The parser hands its lines to consumeUnwrappedLine and ends each run
    // with finishRun, so the last run is always empty.
    UnwrappedLineParser Parser(Style, Parsed->Lexer->getKeywords(),
                               Env.getFirstStartColumn(), Parsed->AllTokens,
                               *this);
    Parser.parse();
    Timer.charge(StageTimes.Parse);
  }
  assert(Parsed->Runs.back().empty());
  AffectedRangeMgr.noteTokens(Parsed->AllTokens);
  FormatTokenLexer &Lexer = *Parsed->Lexer;
  bool Annotate = needsAnnotation(Parsed->AllTokens);
  bool KeepTokens = !Annotate && analyzeKeepsTokens();
  // Without annotation and with the tokens kept, a line whose record the
  // run before built is linked as it was: most lines are the same in every
  // run, and writing their links again would walk every token of the text.

  // Every run re-links the same tokens through its own annotated lines.
  std::vector<uint32_t> Records; // of the run at hand, room reused
  for (size_t Run = 0, E = Parsed->Runs.size() - 1; Run < E; ++Run) {
    TokenAnnotator Annotator(Style, Lexer.getKeywords());
    oxil::SmallVector<AnnotatedLine *, 16> AnnotatedLines;
    ParsedText::StoredRun &Stored = Parsed->Runs[Run];
    Records.clear();
    Parsed->getRecords(Stored, Records);
    // The later of two closings given for one line holds.
    std::stable_sort(Stored.Closings.begin(), Stored.Closings.end(),
                     [](const std::pair<uint32_t, uint32_t> &A,
                        const std::pair<uint32_t, uint32_t> &B) {
                       return A.first < B.first;
                     });
    size_t NextClosing = 0;
    uint32_t RunNumber = Parsed->nextRunNumber();
    // With every token affected, a line's marks need nothing but the line
    // and the one before: they are set while the line is at hand.
    bool MarkLines = AffectedRangeMgr.affectsEveryToken();
    AffectedRangeMgr.beginRun();
    for (size_t I = 0, N = Records.size(); I < N; ++I) {
      // Annotating a line takes long enough for the next line's tokens,
      // which the run before left far out of the cache, to arrive
      // meanwhile.
      if (Annotate && I + 1 < N)
        Parsed->prefetchLine(Records[I + 1]);
      bool Relink = !Parsed->keepsLinks(Records[I], RunNumber, KeepTokens);
      AnnotatedLines.push_back(Parsed->buildLine(Records[I], Relink));
      for (; NextClosing < Stored.Closings.size() &&
             Stored.Closings[NextClosing].first == I;
           ++NextClosing)
        AnnotatedLines.back()->MatchingClosingBlockLineIndex =
            Stored.Closings[NextClosing].second;
      if (MarkLines)
        AffectedRangeMgr.markNextLine(
            *AnnotatedLines.back(),
            Parsed->firstHasUnescapedNewline(Records[I]));
      if (Annotate) {
        Annotator.annotate(*AnnotatedLines.back());
        lineAnnotated(Annotator, *AnnotatedLines.back());
      }
    }
    if (MarkLines)
      AffectedRangeMgr.endRun(AnnotatedLines);
    Timer.charge(StageTimes.Annotate);

    CurrentRun = &Records;
    std::pair<tooling::Replacements, unsigned> RunResult =
        analyze(Annotator, AnnotatedLines, Lexer);
    CurrentRun = nullptr;
    AffectedRangeMgr.beginRun();
    // A run's records are not read again, unless the parse is handed on.
    if (!KeepTokens)
      Parsed->Runs[Run] = ParsedText::StoredRun();

    Parsed->recycleLines();

    // Runs over different branches may only agree where they overlap.
    for (const tooling::Replacement &R : RunResult.first) {
      if (oxil::Error Err = Result.add(R)) {
        oxil::errs() << oxil::toString(std::move(Err)) << "\n";
        Parsed->releaseTokens();
        return {tooling::Replacements(), 0};
      }
    }
    Penalty += RunResult.second;
    Timer.charge(StageTimes.Analyze);
  }
  // The tokens leave the pass as bare as they came.
  Parsed->releaseTokens();
  KeptTokens = KeepTokens;
  return {std::move(Result), Penalty};
}

} // namespace format
} // namespace quorl
