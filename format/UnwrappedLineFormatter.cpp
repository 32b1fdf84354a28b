//===- UnwrappedLineFormatter.cpp - Laying out lines ----------------------===//
//
// The walk over the lines with its indentation and empty-line rules, and the
// three line formatters: one that keeps the input's breaks (no column
// limit), one that puts everything on one line, and the best-first search.
//
//===----------------------------------------------------------------------===//

#include "format/UnwrappedLineFormatter.h"

#include "basic/SourceManager.h"
#include "format/AnnotatedLine.h"
#include "format/ContinuationIndenter.h"
#include "format/Format.h"
#include "format/FormatToken.h"
#include "format/LineJoiner.h"
#include "format/NamespaceEndCommentsFixer.h"
#include "format/WhitespaceManager.h"
#include "support/Allocator.h"
#include "support/DenseMap.h"

#include <algorithm>
#include <climits>
#include <queue>

using namespace oxil;

namespace quorl {
namespace format {

namespace {

unsigned long long SearchNodesCreated = 0;

/// Lays out the tokens of one line after its first token.
class LineFormatter {
public:
  LineFormatter(ContinuationIndenter *Indenter, WhitespaceManager *Whitespaces,
                const FormatStyle &Style, UnwrappedLineFormatter *BlockFormatter)
      : Indenter(Indenter), Whitespaces(Whitespaces), Style(Style),
        BlockFormatter(BlockFormatter) {}
  virtual ~LineFormatter() = default;

  /// Lays out Line with its first token at FirstIndent (FirstStartColumn
  /// when it shares a line with text before it); returns the penalty.
  virtual unsigned formatLine(const AnnotatedLine &Line, unsigned FirstIndent,
                              unsigned FirstStartColumn, bool DryRun) = 0;

protected:
  /// Lays out the child lines (a block such as a lambda body) that follow
  /// the token before the state's next one, after a break or on the current
  /// line; false when they cannot stand on the current line.
  bool formatChildren(LineState &State, bool NewLine, bool DryRun,
                      unsigned &Penalty);

  ContinuationIndenter *Indenter;
  WhitespaceManager *Whitespaces;
  const FormatStyle &Style;
  UnwrappedLineFormatter *BlockFormatter;
};

bool LineFormatter::formatChildren(LineState &State, bool NewLine, bool DryRun,
                                   unsigned &Penalty) {
  // Step 1: only a block's "{" carries child lines to lay out here.
  const FormatToken *Previous = State.NextToken->Previous;
  const FormatToken *LBrace = Previous;
  while (LBrace && LBrace->is(tok::comment))
    LBrace = LBrace->Previous;
  if (!LBrace || LBrace->isNot(tok::left_brace) ||
      LBrace->BlockKind != BraceBlockKind::Block || Previous->Children.empty())
    return true;

  // Step 2: after a break the block is laid out as lines of its own.
  if (NewLine) {
    int AdditionalIndent =
        static_cast<int>(State.Stack.back().Indent) -
        static_cast<int>(Previous->Children[0]->Level * Style.IndentWidth);
    Penalty += BlockFormatter->format(Previous->Children, DryRun,
                                      AdditionalIndent,
                                      /*FixBadIndentation=*/true);
    return true;
  }

  // Step 3: on the current line the single child line must fit.
  const AnnotatedLine &Child = *Previous->Children[0];
  if (Child.First->MustBreakBefore || Previous->is(tok::comment) ||
      Previous->Children.size() > 1 || Child.Last->isTrailingComment())
    return false;
  // The 2 is the trailing " }".
  if (Style.ColumnLimit > 0 &&
      Child.Last->TotalLength + State.Column + 2 > Style.ColumnLimit)
    return false;

  // Step 4.
  if (!DryRun)
    Whitespaces->replaceWhitespace(*Child.First, /*Newlines=*/0, /*Spaces=*/1,
                                   State.Column, State.Line->InPPDirective);
  Penalty += formatLine(Child, State.Column + 1, /*FirstStartColumn=*/0, DryRun);
  State.Column += 1 + Child.Last->TotalLength;
  return true;
}

/// Keeps the input's line breaks where breaking is allowed; used when there
/// is no column limit, so never in dry runs.
class NoColumnLimitLineFormatter : public LineFormatter {
public:
  using LineFormatter::LineFormatter;

  unsigned formatLine(const AnnotatedLine &Line, unsigned FirstIndent,
                      unsigned FirstStartColumn, bool /*DryRun*/) override {
    LineState State = Indenter->getInitialState(FirstIndent, FirstStartColumn,
                                                &Line, /*DryRun=*/false);
    while (State.NextToken) {
      bool Newline =
          Indenter->mustBreak(State) ||
          (Indenter->canBreak(State) && State.NextToken->NewlinesBefore > 0);
      unsigned Penalty = 0;
      formatChildren(State, Newline, /*DryRun=*/false, Penalty);
      Indenter->addTokenToState(State, Newline, /*DryRun=*/false);
    }
    return 0;
  }
};

/// Puts the whole line on one line, breaking only where a break is forced.
class NoLineBreakFormatter : public LineFormatter {
public:
  using LineFormatter::LineFormatter;

  unsigned formatLine(const AnnotatedLine &Line, unsigned FirstIndent,
                      unsigned FirstStartColumn, bool DryRun) override {
    unsigned Penalty = 0;
    LineState State =
        Indenter->getInitialState(FirstIndent, FirstStartColumn, &Line, DryRun);
    while (State.NextToken) {
      formatChildren(State, /*NewLine=*/false, DryRun, Penalty);
      // Only the nested blocks' penalties count: the line fits.
      Indenter->addTokenToState(
          State, /*Newline=*/State.NextToken->MustBreakBefore, DryRun);
    }
    return Penalty;
  }
};

/// The fields of a line state that its order compares before the stack.
/// States that agree in them form a class; the search's seen-set keeps the
/// classes it met and, per class, the stacks it met, hashed.
struct StatePrefix {
  const FormatToken *NextToken;
  unsigned Column;
  unsigned StartOfLineLevel;
  unsigned LowestLevelOnLine;
  unsigned StartOfStringLiteral;
  bool LineContainsContinuedForLoopSection;
  bool NoContinuation;

  explicit StatePrefix(const LineState &State)
      : NextToken(State.NextToken), Column(State.Column),
        StartOfLineLevel(State.StartOfLineLevel),
        LowestLevelOnLine(State.LowestLevelOnLine),
        StartOfStringLiteral(State.StartOfStringLiteral),
        LineContainsContinuedForLoopSection(
            State.LineContainsContinuedForLoopSection),
        NoContinuation(State.NoContinuation) {}
  explicit StatePrefix(const FormatToken *Reserved)
      : NextToken(Reserved), Column(0), StartOfLineLevel(0),
        LowestLevelOnLine(0), StartOfStringLiteral(0),
        LineContainsContinuedForLoopSection(false), NoContinuation(false) {}

  uint64_t hash() const {
    uint64_t H = reinterpret_cast<uintptr_t>(NextToken);
    for (uint64_t Field :
         {uint64_t(Column), uint64_t(StartOfLineLevel),
          uint64_t(LowestLevelOnLine), uint64_t(StartOfStringLiteral),
          uint64_t(LineContainsContinuedForLoopSection) << 1 |
              uint64_t(NoContinuation)})
      H = (H ^ Field) * 0x9E3779B97F4A7C15ULL;
    return H;
  }

  bool operator==(const StatePrefix &O) const {
    return NextToken == O.NextToken && Column == O.Column &&
           StartOfLineLevel == O.StartOfLineLevel &&
           LowestLevelOnLine == O.LowestLevelOnLine &&
           StartOfStringLiteral == O.StartOfStringLiteral &&
           LineContainsContinuedForLoopSection ==
               O.LineContainsContinuedForLoopSection &&
           NoContinuation == O.NoContinuation;
  }
};

} // namespace
} // namespace format
} // namespace quorl

namespace oxil {
template <> struct DenseMapInfo<quorl::format::StatePrefix> {
  using StatePrefix = quorl::format::StatePrefix;
  using TokenInfo = DenseMapInfo<const quorl::format::FormatToken *>;
  static StatePrefix getEmptyKey() {
    return StatePrefix(TokenInfo::getEmptyKey());
  }
  static StatePrefix getTombstoneKey() {
    return StatePrefix(TokenInfo::getTombstoneKey());
  }
  static unsigned getHashValue(const StatePrefix &P) {
    return unsigned(P.hash() >> 32);
  }
  static bool isEqual(const StatePrefix &A, const StatePrefix &B) {
    return A == B;
  }
};
} // namespace oxil

namespace quorl {
namespace format {
namespace {

/// Finds the cheapest layout of a line by a best-first search over the
/// choice, before each token, of breaking or not.
class OptimizingLineFormatter : public LineFormatter {
public:
  using LineFormatter::LineFormatter;

  unsigned formatLine(const AnnotatedLine &Line, unsigned FirstIndent,
                      unsigned FirstStartColumn, bool DryRun) override;

private:
  /// Where a search node came from: whether the token that led to it was
  /// placed after a break, and the node before it. Kept for every node
  /// until the line is done, to replay the best path.
  struct PathNode {
    bool NewLine;
    PathNode *Previous;
  };

  /// The state a search node reached. It is needed while the node waits in
  /// the queue and, once taken out, only while the seen-set may compare its
  /// stack; then its room goes back to a free list for the nodes to come.
  struct StateNode {
    StateNode(const LineState &State, PathNode *Path)
        : State(State), Path(Path) {}
    LineState State;
    union {
      PathNode *Path;
      StateNode *NextFree; ///< While on the free list.
    };
  };

  /// (penalty, creation count): ties in penalty go to the older node.
  using OrderedPenalty = std::pair<unsigned, unsigned>;
  using QueueItem = std::pair<OrderedPenalty, StateNode *>;
  struct QueueOrder {
    bool operator()(const QueueItem &A, const QueueItem &B) const {
      return A.first > B.first;
    }
  };
  using QueueType =
      std::priority_queue<QueueItem, SmallVector<QueueItem, 32>, QueueOrder>;

  /// The states met under one hash of prefix and stack, mostly one.
  struct SeenStacks {
    StateNode *Node;
    SeenStacks *Next;
  };
  /// The key of a state's prefix and stack in the seen stacks: a small key
  /// keeps the map compact, and the chains tell colliding states apart.
  static uint64_t stackKey(const StatePrefix &Prefix, const ParenStack &Stack) {
    uint64_t H = (Prefix.hash() ^ Stack.equivalenceHash()) *
                 0x9E3779B97F4A7C15ULL;
    H ^= H >> 29;
    // The two largest values mark the map's empty and removed buckets.
    return H >= ~uint64_t(1) ? H - 2 : H;
  }
  /// The seen-set: a state equals an earlier one when both agree in their
  /// prefix and, unless either ignores its stack, in their stacks. Nodes
  /// start ignoring stacks at one point of the search and never stop, so
  /// from then on a class that exists holds an equal state. Classes holds
  /// every class met, Stacks the states met that compare stacks.
  struct SeenSet {
    DenseMap<StatePrefix, bool> Classes;
    DenseMap<uint64_t, SeenStacks *> Stacks;
  };

  void addNextStateToQueue(unsigned Penalty, StateNode *PreviousNode,
                           bool NewLine, unsigned &Count, QueueType &Queue);
  void reconstructPath(LineState &State, PathNode *Best);

  /// A node holding a copy of State, from the free list if it has one.
  StateNode *newStateNode(const LineState &State);
  /// Returns a node whose state nothing reads any more to the free list;
  /// its stack is dropped now, the rest stays until the allocator goes.
  void recycle(StateNode *Node);

  SpecificBumpPtrAllocator<StateNode> Allocator;
  StateNode *FreeNodes = nullptr;
  BumpPtrAllocator PathArena;
  BumpPtrAllocator SetArena;
};

unsigned OptimizingLineFormatter::formatLine(const AnnotatedLine &Line,
                                             unsigned FirstIndent,
                                             unsigned FirstStartColumn,
                                             bool DryRun) {
  // Step 1.
  LineState State =
      Indenter->getInitialState(FirstIndent, FirstStartColumn, &Line, DryRun);
  if (Line.Type == LineType::ObjCMethodDecl)
    State.Stack.back().BreakBeforeParameter = true;

  // Steps 2 and 3.
  SeenSet Seen;
  unsigned Count = 0;
  QueueType Queue;
  StateNode *Root = newStateNode(State);
  Root->Path = new (PathArena.Allocate<PathNode>())
      PathNode{/*NewLine=*/false, /*Previous=*/nullptr};
  Queue.push(QueueItem(OrderedPenalty(0, Count), Root));
  ++Count;

  // Step 4.
  unsigned Penalty = 0;
  PathNode *Solution = nullptr;
  while (!Queue.empty()) {
    Penalty = Queue.top().first.first;
    StateNode *Node = Queue.top().second;
    if (!Node->State.NextToken) {
      Solution = Node->Path;
      break;
    }
    Queue.pop();

    // Past this many nodes, states that differ only in their stacks count
    // as one, which bounds the search.
    if (Count > 50000)
      Node->State.IgnoreStackForComparison = true;
    StatePrefix Prefix(Node->State);
    bool NewClass = Seen.Classes.try_emplace(Prefix, true).second;
    if (Node->State.IgnoreStackForComparison) {
      if (!NewClass) {
        recycle(Node);
        continue;
      }
    } else {
      SeenStacks *&Chain =
          Seen.Stacks
              .try_emplace(stackKey(Prefix, Node->State.Stack), nullptr)
              .first->second;
      bool Met = false;
      for (SeenStacks *S = Chain; S && !Met; S = S->Next)
        Met = StatePrefix(S->Node->State) == Prefix &&
              S->Node->State.Stack.compareInnermostFirst(Node->State.Stack) ==
                  0;
      if (Met) {
        recycle(Node);
        continue;
      }
      Chain = new (SetArena.Allocate<SeenStacks>()) SeenStacks{Node, Chain};
    }

    FormatDecision Decision = Node->State.NextToken->Decision;
    if (Decision != FormatDecision::Break)
      addNextStateToQueue(Penalty, Node, /*NewLine=*/false, Count, Queue);
    if (Decision != FormatDecision::Continue)
      addNextStateToQueue(Penalty, Node, /*NewLine=*/true, Count, Queue);
    // Only the seen-set of the part of the search that compares stacks
    // keeps states it has taken in.
    if (Node->State.IgnoreStackForComparison)
      recycle(Node);
  }
  SearchNodesCreated += Count;

  if (!Solution) {
    // No layout reaches the end of the line: it keeps its whitespace, and a
    // recording run says so in the status.
    if (!DryRun)
      BlockFormatter->markIncomplete(Line);
    return 0;
  }

  // Step 5.
  if (!DryRun)
    reconstructPath(State, Solution);

  // Step 6.
  return Penalty;
}

void OptimizingLineFormatter::addNextStateToQueue(unsigned Penalty,
                                                  StateNode *PreviousNode,
                                                  bool NewLine, unsigned &Count,
                                                  QueueType &Queue) {
  if (NewLine && !Indenter->canBreak(PreviousNode->State))
    return;
  if (!NewLine && Indenter->mustBreak(PreviousNode->State))
    return;

  StateNode *Node = newStateNode(PreviousNode->State);
  if (!formatChildren(Node->State, NewLine, /*DryRun=*/true, Penalty)) {
    recycle(Node);
    return;
  }

  Penalty += Indenter->addTokenToState(Node->State, NewLine, /*DryRun=*/true);

  Node->Path = new (PathArena.Allocate<PathNode>())
      PathNode{NewLine, PreviousNode->Path};
  Queue.push(QueueItem(OrderedPenalty(Penalty, Count), Node));
  ++Count;
}

OptimizingLineFormatter::StateNode *
OptimizingLineFormatter::newStateNode(const LineState &State) {
  if (!FreeNodes)
    return new (Allocator.Allocate()) StateNode(State, /*Path=*/nullptr);
  StateNode *Node = FreeNodes;
  FreeNodes = Node->NextFree;
  Node->State = State;
  Node->Path = nullptr;
  return Node;
}

void OptimizingLineFormatter::recycle(StateNode *Node) {
  Node->State.Stack = ParenStack();
  Node->NextFree = FreeNodes;
  FreeNodes = Node;
}

void OptimizingLineFormatter::reconstructPath(LineState &State,
                                              PathNode *Best) {
  // The path from the root, which stands for the initial state itself.
  SmallVector<PathNode *, 64> Path;
  for (; Best->Previous; Best = Best->Previous)
    Path.push_back(Best);
  for (auto I = Path.rbegin(), E = Path.rend(); I != E; ++I) {
    unsigned Penalty = 0;
    formatChildren(State, (*I)->NewLine, /*DryRun=*/false, Penalty);
    Indenter->addTokenToState(State, (*I)->NewLine, /*DryRun=*/false);
  }
}

} // namespace

unsigned long long getSearchNodeCount() { return SearchNodesCreated; }

bool allTokensFinalized(const AnnotatedLine &Line) {
  for (const FormatToken *Tok = Line.First; Tok; Tok = Tok->Next) {
    if (!Tok->Finalized)
      return false;
    for (const AnnotatedLine *Child : Tok->Children)
      if (!allTokensFinalized(*Child))
        return false;
  }
  return true;
}

void markFinalized(FormatToken *Tok) {
  for (; Tok; Tok = Tok->Next) {
    Tok->Finalized = true;
    for (AnnotatedLine *Child : Tok->Children)
      markFinalized(Child->First);
  }
}

namespace {

// Whether every token of the line and of its child lines is laid out for
// good; the frame may have found out already.
bool isFinalized(const AnnotatedLine &Line) {
  if (Line.KnownFinalized >= 0)
    return Line.KnownFinalized;
  return allTokensFinalized(Line);
}

} // namespace

void UnwrappedLineFormatter::markIncomplete(const AnnotatedLine &Line) {
  if (Finished)
    Finished->FailedSearches.insert(Line.First);
  if (!Status)
    return;
  Status->Complete = false;
  Status->Line = SourceMgr.getSpellingLineNumber(Line.First->Tok.getLocation());
}

unsigned UnwrappedLineFormatter::getColumnLimit(
    bool InPPDirective, const AnnotatedLine *NextLine) const {
  // The directive goes on after this line when the next line continues it.
  bool ContinuesPPDirective =
      InPPDirective &&
      (!NextLine ||
       (NextLine->InPPDirective && !NextLine->First->HasUnescapedNewline));
  return Style.ColumnLimit - (ContinuesPPDirective ? 2 : 0);
}

bool UnwrappedLineFormatter::fitsIntoOneLine(
    const AnnotatedLine &Line, unsigned Indent,
    const AnnotatedLine *NextLine) const {
  unsigned ColumnLimit = getColumnLimit(Line.InPPDirective, NextLine);
  // Line comments continuing the section at the end of the line start
  // lines of their own in every layout: the line fits when what comes
  // before them does, as it did when they stood on lines of their own.
  const FormatToken *LastOnLine = Line.Last;
  while (LastOnLine->is(TokenType::LineComment) &&
         LastOnLine->MustBreakBefore && LastOnLine->Previous &&
         LastOnLine->Previous->is(TokenType::LineComment))
    LastOnLine = LastOnLine->Previous;
  return LastOnLine->TotalLength + Indent <= ColumnLimit ||
         (Line.Type == LineType::Import &&
          (Style.Language != FormatStyle::LanguageKind::JavaScript ||
           !Style.JavaScriptWrapImports)) ||
         (Style.Language == FormatStyle::LanguageKind::CSharp &&
          Line.InPPDirective);
}

unsigned UnwrappedLineFormatter::format(
    const SmallVectorImpl<AnnotatedLine *> &Lines, bool DryRun,
    int AdditionalIndent, bool FixBadIndentation, unsigned FirstStartColumn,
    unsigned NextStartColumn, unsigned LastStartColumn) {
  // Step 1.
  auto CacheKey = std::make_pair(&Lines, AdditionalIndent);
  if (DryRun) {
    auto CacheIt = PenaltyCache.find(CacheKey);
    if (CacheIt != PenaltyCache.end())
      return CacheIt->second;
  }
  if (Lines.empty())
    return 0;

  // Step 2.
  LineJoiner Joiner(Style, Keywords, Lines);
  LevelIndentTracker IndentTracker(Style, Keywords, Lines[0]->Level,
                                   AdditionalIndent);
  unsigned RangeMinLevel = UINT_MAX;
  unsigned Penalty = 0;

  // Step 3.
  const AnnotatedLine *PreviousLine = nullptr;
  const AnnotatedLine *NextLine = nullptr;
  bool FirstLine = true;
  for (const AnnotatedLine *Line =
           Joiner.getNextMergedLine(DryRun, IndentTracker);
       Line; PreviousLine = Line, Line = NextLine, FirstLine = false) {
    const AnnotatedLine &TheLine = *Line;
    unsigned Indent = IndentTracker.getIndent();
    // Level 0 may be indented after a line left as written; a comment kept
    // with an unindented directive still goes to column 0, where the next
    // run finds it beside the directive again, and so does an Objective-C
    // method, which the parser knows by its column 0. An unindented
    // directive's '#' is written in column 0 whatever its line's indent:
    // the rest of its line is laid out from there.
    bool UnindentedDirective =
        Style.IndentPPDirectives !=
            FormatStyle::PPDirectiveIndentStyle::BeforeHash &&
        (TheLine.Type == LineType::PreprocessorDirective ||
         TheLine.Type == LineType::Import);
    if (TheLine.BeforeUnindentedDirective || UnindentedDirective ||
        (TheLine.Level == 0 && TheLine.Type == LineType::ObjCMethodDecl))
      Indent = 0;

    // Unaffected lines are re-indented while the range around them is
    // formatted at their level or deeper and no "}" ends that range.
    bool PreviousStartsWithBrace =
        PreviousLine && PreviousLine->startsWith(tok::right_brace);
    bool ContinueFormatting =
        TheLine.Level > RangeMinLevel ||
        (TheLine.Level == RangeMinLevel && !PreviousStartsWithBrace &&
         !TheLine.startsWith(tok::right_brace));
    // The first token's column lies in a cache line of the token that an
    // affected line, the usual case, need not read here: it is read last.
    bool ShouldFormat = TheLine.Affected ||
                        ((FixBadIndentation || ContinueFormatting) &&
                         Indent != TheLine.First->OriginalColumn);

    if (ShouldFormat && TheLine.Type == LineType::Invalid && Status) {
      Status->Complete = false;
      Status->Line =
          SourceMgr.getSpellingLineNumber(TheLine.First->Tok.getLocation());
    }

    if (ShouldFormat && TheLine.Type != LineType::Invalid) {
      // The whitespace before a token laid out for good stays as it is, so
      // a line known to be finished records none.
      if (!DryRun && TheLine.KnownFinalized != 1) {
        bool LastLine = TheLine.First->is(tok::end_of_file);
        formatFirstToken(TheLine, PreviousLine, Lines, Indent,
                         LastLine ? LastStartColumn : NextStartColumn + Indent);
      }

      NextLine = Joiner.getNextMergedLine(DryRun, IndentTracker);
      unsigned FirstIndent = NextStartColumn + Indent;
      unsigned LineStartColumn = FirstLine ? FirstStartColumn : 0;
      if (!DryRun && Finished && isFinalized(TheLine)) {
        // An earlier run laid this line out; only its failure is repeated.
        if (Finished->FailedSearches.count(TheLine.First))
          markIncomplete(TheLine);
      } else if (Style.ColumnLimit == 0)
        NoColumnLimitLineFormatter(Indenter, Whitespaces, Style, this)
            .formatLine(TheLine, FirstIndent, LineStartColumn, DryRun);
      else if (fitsIntoOneLine(TheLine, Indent, NextLine))
        Penalty += NoLineBreakFormatter(Indenter, Whitespaces, Style, this)
                       .formatLine(TheLine, FirstIndent, LineStartColumn,
                                   DryRun);
      else
        Penalty += OptimizingLineFormatter(Indenter, Whitespaces, Style, this)
                       .formatLine(TheLine, FirstIndent, LineStartColumn,
                                   DryRun);
      RangeMinLevel = std::min(RangeMinLevel, TheLine.Level);
    } else {
      // The line stays as it was; its children may still be formatted.
      if (TheLine.ChildrenAffected)
        for (const FormatToken *Tok = TheLine.First; Tok; Tok = Tok->Next)
          if (!Tok->Children.empty())
            format(Tok->Children, DryRun);

      bool StartsNewLine =
          TheLine.First->NewlinesBefore > 0 || TheLine.First->IsFirst;
      if (StartsNewLine)
        IndentTracker.adjustToUnmodifiedLine(TheLine);
      if (!DryRun) {
        bool ReformatLeadingWhitespace =
            StartsNewLine && ((PreviousLine && PreviousLine->Affected) ||
                              TheLine.LeadingEmptyLinesAffected);
        if (ReformatLeadingWhitespace)
          formatFirstToken(TheLine, PreviousLine, Lines,
                           TheLine.First->OriginalColumn,
                           TheLine.First->OriginalColumn);
        else
          Whitespaces->addUntouchableToken(*TheLine.First,
                                           TheLine.InPPDirective);
        for (const FormatToken *Tok = TheLine.First->Next; Tok; Tok = Tok->Next)
          Whitespaces->addUntouchableToken(*Tok, TheLine.InPPDirective);
      }
      NextLine = Joiner.getNextMergedLine(DryRun, IndentTracker);
      RangeMinLevel = UINT_MAX;
    }
    // A line known to be laid out for good has nothing left to mark.
    if (!DryRun && TheLine.KnownFinalized != 1)
      markFinalized(TheLine.First);
  }

  // Step 4.
  PenaltyCache[CacheKey] = Penalty;
  return Penalty;
}

void UnwrappedLineFormatter::formatFirstToken(
    const AnnotatedLine &Line, const AnnotatedLine *PreviousLine,
    const SmallVectorImpl<AnnotatedLine *> &Lines, unsigned Indent,
    unsigned NewlineIndent) {
  FormatToken &RootToken = *Line.First;

  // Step 1: the end of the input keeps at most its one line break.
  if (RootToken.is(tok::end_of_file)) {
    unsigned Newlines = std::min(RootToken.NewlinesBefore, 1u);
    unsigned Column = Newlines ? NewlineIndent : 0;
    Whitespaces->replaceWhitespace(RootToken, Newlines, Column, Column,
                                   /*InPPDirective=*/false);
    return;
  }

  // Step 2.
  unsigned Newlines =
      std::min(RootToken.NewlinesBefore, Style.MaxEmptyLinesToKeep + 1);

  // Step 3: no empty lines before the "}" of a block, but a namespace's.
  if (RootToken.is(tok::right_brace) &&
      (!RootToken.Next ||
       (RootToken.Next->is(tok::semicolon) && !RootToken.Next->Next)) &&
      !getNamespaceToken(&Line, Lines))
    Newlines = std::min(Newlines, 1u);

  // Step 4: none at the start of a nested block.
  if (!PreviousLine && Line.Level > 0)
    Newlines = std::min(Newlines, 1u);

  // Step 5.
  if (Newlines == 0 && !RootToken.IsFirst)
    Newlines = 1;
  if (RootToken.IsFirst && !RootToken.HasUnescapedNewline)
    Newlines = 0;

  // Step 6: none after a block's "{" unless kept by the style. A "{" that
  // only comes after this line in the text (the line a directive
  // interrupted goes on there) is not before it, nor one whose block's
  // lines, left open, stand between the two.
  if (!Style.KeepEmptyLinesAtTheStartOfBlocks && PreviousLine &&
      PreviousLine->Last->is(tok::left_brace) &&
      PreviousLine->Last->Children.empty() &&
      SourceMgr.isBeforeInTranslationUnit(PreviousLine->Last->Tok.getLocation(),
                                          RootToken.Tok.getLocation()) &&
      !PreviousLine->startsWithNamespace() &&
      !startsExternCBlock(*PreviousLine))
    Newlines = 1;

  // Step 7: an empty line before an access specifier, none after it. One
  // that shared the line before counts as on a line of its own, so that
  // the next run, which finds it there, adds nothing more.
  if (PreviousLine) {
    if (PreviousLine->Last->isOneOf(tok::semicolon, tok::right_brace) &&
        RootToken.isAccessSpecifier() && RootToken.NewlinesBefore <= 1)
      ++Newlines;
    if (PreviousLine->First->isAccessSpecifier() &&
        (!PreviousLine->InPPDirective || !RootToken.HasUnescapedNewline))
      Newlines = std::min(Newlines, 1u);
  }

  // Step 8.
  unsigned Column = Newlines > 0 ? NewlineIndent : Indent;
  if (Style.BreakBeforeBraces == FormatStyle::BraceBreakingStyle::Whitesmiths &&
      RootToken.isOneOf(tok::left_brace, tok::right_brace, tok::keyword_case))
    Column += Style.IndentWidth;
  if (Style.IndentPPDirectives !=
          FormatStyle::PPDirectiveIndentStyle::BeforeHash &&
      (Line.Type == LineType::PreprocessorDirective ||
       Line.Type == LineType::Import))
    Column = 0;

  // Step 9.
  Whitespaces->replaceWhitespace(RootToken, Newlines, Column, Column,
                                 Line.InPPDirective &&
                                     !RootToken.HasUnescapedNewline);
}

} // namespace format
} // namespace quorl
