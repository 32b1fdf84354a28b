//===- layout-cost.cpp - What a line's layouts cost by our rules ----------===//
//
// A diagnostic for real code that a project keeps formatted: where our
// layout of a line differs from the project's, is the project's layout
// cheaper by our own penalties (a fault of the search or the state order),
// dearer (our rules prefer another layout), or out of reach (a rule forbids
// a break the project made, or demands one it did not)?
//
//   layout-cost [-style=STYLE] [-all] [-search] [-tokens] FILE FIRST[-LAST]
//
// FILE is laid out as the formatting pass lays it out. For every line the
// search laid out whose first token stands on an input line from FIRST to
// LAST, the line's tokens are placed twice through the continuation
// indenter, the way the search's replay places them: once with the breaks
// of the input (the project's layout), once with the breaks our layout
// chose. Each prints its text, its total penalty, the tokens whose cost is
// not 0 (split penalty, the extra cost of a level's first break, the cost
// of a first "<<" after a break, and the rest: excess characters, broken
// comments and strings, list layouts) and, for the input's layout, each
// break a rule forbids or demands. -all prints every line in range, also
// the ones whose layouts agree. -search also runs a plain best-first search
// over the line (every state kept whole, one ordered seen-set), from the
// tokens as the real search found them, a cross-check of its result.
// -tokens prints what the annotator gave each token of a reported line
// (role, nesting level, binding strength, split penalty, break flags).
//
// Child lines placed on the line of their "{" are costed with their
// tokens kept on one line (the real search lays them out with a search of
// their own, which finds no break in a line that fits).
//
//===----------------------------------------------------------------------===//

#include "basic/SourceManager.h"
#include "format/AnnotatedLine.h"
#include "format/ContinuationIndenter.h"
#include "format/FormatStyle.h"
#include "format/FormatToken.h"
#include "format/FormatTokenLexer.h"
#include "format/StyleDerivation.h"
#include "format/TokenAnalyzer.h"
#include "format/TokenAnnotator.h"
#include "format/UnwrappedLineFormatter.h"
#include "format/WhitespaceManager.h"
#include "support/DenseMap.h"
#include "support/MemoryBuffer.h"
#include "support/raw_ostream.h"

#include <algorithm>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace oxil;
using namespace quorl;
using namespace quorl::format;

namespace {

struct Options {
  unsigned FirstLine = 0, LastLine = 0;
  bool All = false;
  bool Search = false;
  bool Tokens = false;
};

/// One token placed by a replay.
struct Step {
  const FormatToken *Tok;
  bool Newline;
  unsigned StartColumn;
  unsigned Penalty;  ///< All this token cost.
  unsigned Split;    ///< Split penalty of a break.
  unsigned First;    ///< The first break on its level.
  unsigned LessLess; ///< A first "<<" after a break.
  std::string Blocked;
};

struct Replay {
  std::vector<Step> Steps;
  unsigned Total = 0;
  bool Reachable = true;
};

class LayoutCost : public TokenAnalyzer {
public:
  LayoutCost(const Environment &Env, const FormatStyle &Style,
             const Options &Opts)
      : TokenAnalyzer(Env, Style), Opts(Opts) {}

  unsigned Differing = 0, Cheaper = 0, Unreachable = 0, Checked = 0;
  unsigned Reindented = 0;
  unsigned JoinedLines = 0, FittingLines = 0, Ties = 0, Dearer = 0;
  unsigned SearchMismatches = 0;

protected:
  void lineAnnotated(TokenAnnotator &, AnnotatedLine &Line) override {
    if (Style.DerivePointerAlignment)
      Votes += countVariableAlignments(Line);
  }

  std::pair<tooling::Replacements, unsigned>
  analyze(TokenAnnotator &Annotator,
          SmallVectorImpl<AnnotatedLine *> &Lines,
          FormatTokenLexer &Tokens) override;

private:
  void deriveLocalStyle(const SmallVectorImpl<AnnotatedLine *> &Lines);
  void visit(const AnnotatedLine &Line,
             const DenseMap<const FormatToken *, unsigned> &Ours,
             ContinuationIndenter &Indenter, UnwrappedLineFormatter &Blocks);
  Replay replay(const AnnotatedLine &Line, unsigned FirstIndent,
                const DenseMap<const FormatToken *, unsigned> *Decisions,
                ContinuationIndenter &Indenter,
                UnwrappedLineFormatter &Blocks);
  bool placeChildren(LineState &State, bool Newline, unsigned &Penalty,
                     ContinuationIndenter &Indenter,
                     UnwrappedLineFormatter &Blocks);
  unsigned search(const AnnotatedLine &Line, unsigned FirstIndent,
                  ContinuationIndenter &Indenter,
                  UnwrappedLineFormatter &Blocks, bool &Found,
                  std::vector<bool> &Breaks);
  void print(const Replay &R, StringRef Name, const Replay *Other);

  static void
  collectEnds(const SmallVectorImpl<AnnotatedLine *> &Lines,
              std::vector<std::pair<const AnnotatedLine *, const FormatToken *>>
                  &Ends) {
    for (const AnnotatedLine *Line : Lines) {
      Ends.push_back({Line, Line->Last});
      for (const FormatToken *Tok = Line->First; Tok; Tok = Tok->Next)
        collectEnds(Tok->Children, Ends);
    }
  }

  static void collectTokens(
      const SmallVectorImpl<AnnotatedLine *> &Lines,
      std::vector<std::tuple<FormatToken *, FormatDecision, bool>> &Tokens) {
    for (const AnnotatedLine *Line : Lines)
      for (FormatToken *Tok = Line->First; Tok; Tok = Tok->Next) {
        Tokens.emplace_back(Tok, FormatDecision(Tok->Decision), bool(Tok->Finalized));
        collectTokens(Tok->Children, Tokens);
      }
  }

  const Options &Opts;
  std::set<const AnnotatedLine *> Merged;
  /// Tokens finalized before the layout ran (formatting switched off):
  /// no layout of ours is recorded for them.
  std::set<const FormatToken *> KeptAsWritten;
  int Votes = 0;
  bool BinPackInconclusive = true;
  std::set<std::pair<unsigned, unsigned>> Reported;
};

void LayoutCost::deriveLocalStyle(
    const SmallVectorImpl<AnnotatedLine *> &Lines) {
  bool BinPacked = false, OnePerLine = false;
  for (const AnnotatedLine *Line : Lines)
    countPackingVotes(*Line, BinPacked, OnePerLine);
  BinPackInconclusive = BinPacked || !OnePerLine;
  if (Style.DerivePointerAlignment)
    Style.PointerAlignment = Votes > 0
                                 ? FormatStyle::PointerAlignmentStyle::Right
                                 : FormatStyle::PointerAlignmentStyle::Left;
  Votes = 0;
  if (Style.Standard == FormatStyle::LanguageStandard::Auto)
    Style.Standard = hasCpp03IncompatibleFormat(Lines)
                         ? FormatStyle::LanguageStandard::Latest
                         : FormatStyle::LanguageStandard::Cxx03;
}

std::pair<tooling::Replacements, unsigned>
LayoutCost::analyze(TokenAnnotator &Annotator,
                    SmallVectorImpl<AnnotatedLine *> &Lines,
                    FormatTokenLexer &Tokens) {
  // The pass's own layout first, recorded, to learn where our breaks go.
  FormatStyle RunStyle = Style;
  deriveLocalStyle(Lines);
  AffectedRangeMgr.computeAffectedLines(Lines);
  for (AnnotatedLine *Line : Lines)
    Annotator.calculateFormattingInformation(*Line);
  Annotator.setCommentLineLevels(Lines);
  const SourceManager &SM = Env.getSourceManager();
  {
    // The line joiner links lines it merges into the line before: the
    // merged line ends elsewhere, and the lines merged into it now have a
    // token before their first.
    Merged.clear();
    std::vector<std::pair<const AnnotatedLine *, const FormatToken *>> Ends;
    collectEnds(Lines, Ends);
    WhitespaceManager Whitespaces(SM, Style, false);
    ContinuationIndenter Indenter(Style, Tokens.getKeywords(), SM, Whitespaces,
                                  Encoding, BinPackInconclusive);
    UnwrappedLineFormatter Formatter(&Indenter, &Whitespaces, Style,
                                     Tokens.getKeywords(), SM, nullptr);
    // Recording a layout fixes each token's break decision and finalizes
    // it, and a search follows fixed decisions: the plain search below must
    // see the tokens as the real one saw them.
    std::vector<std::tuple<FormatToken *, FormatDecision, bool>> Before;
    collectTokens(Lines, Before);
    Formatter.format(Lines, /*DryRun=*/false);
    KeptAsWritten.clear();
    for (auto &T : Before) {
      std::get<0>(T)->Decision = std::get<1>(T);
      std::get<0>(T)->Finalized = std::get<2>(T);
      if (std::get<2>(T))
        KeptAsWritten.insert(std::get<0>(T));
    }
    for (const auto &End : Ends)
      if (End.first->Last != End.second)
        Merged.insert(End.first);
    DenseMap<const FormatToken *, unsigned> Ours;
    for (const WhitespaceManager::Change &C : Whitespaces.getChanges())
      if (!C.IsInsideToken)
        Ours[C.Tok] = C.NewlinesBefore * 1000 + C.StartOfTokenColumn;

    // Then the replays, in dry runs that record nothing.
    WhitespaceManager Scratch(SM, Style, false);
    ContinuationIndenter DryIndenter(Style, Tokens.getKeywords(), SM, Scratch,
                                     Encoding, BinPackInconclusive);
    UnwrappedLineFormatter Blocks(&DryIndenter, &Scratch, Style,
                                  Tokens.getKeywords(), SM, nullptr);
    for (AnnotatedLine *Line : Lines)
      visit(*Line, Ours, DryIndenter, Blocks);
  }
  Style = RunStyle;
  return {tooling::Replacements(), 0};
}

void LayoutCost::visit(const AnnotatedLine &Line,
                       const DenseMap<const FormatToken *, unsigned> &Ours,
                       ContinuationIndenter &Indenter,
                       UnwrappedLineFormatter &Blocks) {
  for (const FormatToken *Tok = Line.First; Tok; Tok = Tok->Next)
    for (const AnnotatedLine *Child : Tok->Children)
      visit(*Child, Ours, Indenter, Blocks);
  // A line merged into the one before is reported with that one.
  if (Line.Type == LineType::Invalid || !Line.First->Next ||
      Line.First->Previous)
    return;
  const SourceManager &SM = Env.getSourceManager();
  unsigned Number =
      SM.getSpellingLineNumber(Line.First->Tok.getLocation());
  if (Number < Opts.FirstLine || Number > Opts.LastLine)
    return;
  // A line of several runs is reported once.
  unsigned Column = SM.getSpellingColumnNumber(Line.First->Tok.getLocation());
  if (!Reported.insert({Number, Column}).second)
    return;
  auto First = Ours.find(Line.First);
  if (First == Ours.end())
    return;
  for (const FormatToken *Tok = Line.First; Tok; Tok = Tok->Next)
    if (KeptAsWritten.count(Tok))
      return;
  unsigned FirstIndent = First->second % 1000;

  DenseMap<const FormatToken *, unsigned> Input;
  bool Differ = false, Indented = false;
  for (const FormatToken *Tok = Line.First->Next; Tok; Tok = Tok->Next) {
    Input[Tok] = Tok->NewlinesBefore > 0 ? 1000 : 0;
    // Such a token keeps its input spacing whatever the layout.
    if (Tok->is(TokenType::ImplicitStringLiteral))
      continue;
    auto It = Ours.find(Tok);
    bool OurBreak = It != Ours.end() && It->second >= 1000;
    if (OurBreak != (Tok->NewlinesBefore > 0))
      Differ = true;
    else if (OurBreak && It->second % 1000 != Tok->OriginalColumn)
      Indented = true;
  }
  // The same breaks with other columns are a matter of indentation rules,
  // not of penalties.
  if (Indented && !Differ) {
    ++Reindented;
    outs() << "== line " << Number << ": same breaks, other columns\n";
    if (!Opts.All)
      return;
  }
  // Lines the line formatter does not search: those that fit, and imports.
  bool Fits = Line.Last->TotalLength + FirstIndent <= Style.ColumnLimit ||
              (Line.Type == LineType::Import &&
               !(Style.Language == FormatStyle::LanguageKind::JavaScript &&
                 Style.JavaScriptWrapImports)) ||
              (Style.Language == FormatStyle::LanguageKind::CSharp &&
               Line.InPPDirective);
  bool Joined = Merged.count(&Line) != 0;
  if (!Differ && !Opts.All)
    return;
  ++Checked;

  if (Opts.Tokens) {
    // What the annotator gave each token, which the penalties come from.
    for (const FormatToken *Tok = Line.First; Tok; Tok = Tok->Next)
      outs() << "  token '" << Tok->TokenText << "' "
             << getTokenTypeName(Tok->Type) << " nesting "
             << Tok->NestingLevel << " binding " << Tok->BindingStrength
             << " split " << Tok->SplitPenalty
             << (Tok->CanBreakBefore ? " can-break" : "")
             << (Tok->MustBreakBefore ? " must-break" : "") << "\n";
  }
  Replay Project = replay(Line, FirstIndent, &Input, Indenter, Blocks);
  Replay Chosen = replay(Line, FirstIndent, &Ours, Indenter, Blocks);
  outs() << "== line " << Number << ", first indent " << FirstIndent
         << (Joined ? ", joined with the lines after it" : "")
         << (Fits ? ", fits (no search)" : "") << "\n";
  print(Project, "project", &Chosen);
  print(Chosen, "ours", &Project);
  if (Differ) {
    ++Differing;
    if (Joined)
      ++JoinedLines;
    else if (Fits)
      ++FittingLines;
    else if (!Project.Reachable)
      ++Unreachable;
    else if (Project.Total < Chosen.Total)
      ++Cheaper;
    else if (Project.Total == Chosen.Total)
      ++Ties;
    else
      ++Dearer;
  }
  if (Opts.Search && !Fits) {
    bool Found = false;
    std::vector<bool> Breaks;
    unsigned Best = search(Line, FirstIndent, Indenter, Blocks, Found, Breaks);
    bool SamePath = Breaks.size() + 1 == Chosen.Steps.size();
    // A token that keeps its input spacing is placed as written either way.
    for (size_t I = 0; SamePath && I < Breaks.size(); ++I)
      SamePath = Breaks[I] == Chosen.Steps[I + 1].Newline ||
                 Chosen.Steps[I + 1].Tok->is(TokenType::ImplicitStringLiteral);
    outs() << "  plain search: "
           << (Found ? std::to_string(Best) : std::string("no layout"))
           << (Found && !SamePath ? ", another path" : "");
    if (Found && !SamePath) {
      // The breaks of both, one digit a token after the first.
      outs() << ": ";
      for (bool B : Breaks)
        outs() << (B ? '1' : '0');
      outs() << " against ";
      for (size_t I = 1; I < Chosen.Steps.size(); ++I)
        outs() << (Chosen.Steps[I].Newline ? '1' : '0');
    }
    outs() << "\n";
    if (Found && (Best != Chosen.Total || !SamePath))
      ++SearchMismatches;
  }
  outs() << "  verdict: "
         << (!Differ                     ? "same layout"
             : Joined                    ? "joined by the line joiner"
             : Fits                      ? "line fits; no search"
             : !Project.Reachable        ? "project's layout out of reach"
             : Project.Total < Chosen.Total ? "PROJECT CHEAPER (search fault?)"
             : Project.Total == Chosen.Total ? "equal cost (tie order)"
                                             : "project's layout dearer")
         << "\n";
}

bool LayoutCost::placeChildren(LineState &State, bool Newline,
                               unsigned &Penalty,
                               ContinuationIndenter &Indenter,
                               UnwrappedLineFormatter &Blocks) {
  const FormatToken *Previous = State.NextToken->Previous;
  const FormatToken *LBrace = Previous;
  while (LBrace && LBrace->is(tok::comment))
    LBrace = LBrace->Previous;
  if (!LBrace || LBrace->isNot(tok::left_brace) ||
      LBrace->BlockKind != BraceBlockKind::Block || Previous->Children.empty())
    return true;
  if (Newline) {
    int AdditionalIndent =
        static_cast<int>(State.Stack.back().Indent) -
        static_cast<int>(Previous->Children[0]->Level * Style.IndentWidth);
    Penalty += Blocks.format(Previous->Children, /*DryRun=*/true,
                             AdditionalIndent, /*FixBadIndentation=*/true);
    return true;
  }
  if (Previous->Children[0]->First->MustBreakBefore ||
      Previous->is(tok::comment) || Previous->Children.size() > 1)
    return false;
  const AnnotatedLine *Child = Previous->Children[0];
  if (Child->Last->isTrailingComment())
    return false;
  if (Style.ColumnLimit > 0 &&
      Child->Last->TotalLength + State.Column + 2 > Style.ColumnLimit)
    return false;
  LineState ChildState =
      Indenter.getInitialState(State.Column + 1, 0, Child, /*DryRun=*/true);
  while (ChildState.NextToken) {
    bool Break = Indenter.mustBreak(ChildState);
    if (!placeChildren(ChildState, Break, Penalty, Indenter, Blocks))
      return false;
    Penalty += Indenter.addTokenToState(ChildState, Break, /*DryRun=*/true);
  }
  State.Column += 1 + Child->Last->TotalLength;
  return true;
}

Replay LayoutCost::replay(
    const AnnotatedLine &Line, unsigned FirstIndent,
    const DenseMap<const FormatToken *, unsigned> *Decisions,
    ContinuationIndenter &Indenter, UnwrappedLineFormatter &Blocks) {
  Replay R;
  LineState State =
      Indenter.getInitialState(FirstIndent, 0, &Line, /*DryRun=*/true);
  if (Line.Type == LineType::ObjCMethodDecl)
    State.Stack.back().BreakBeforeParameter = true;
  R.Steps.push_back(
      Step{Line.First, false, FirstIndent, 0, 0, 0, 0, std::string()});
  while (State.NextToken) {
    const FormatToken *Tok = State.NextToken;
    auto It = Decisions->find(Tok);
    bool Newline = It != Decisions->end() && It->second >= 1000;
    if (Tok->is(TokenType::ImplicitStringLiteral))
      Newline = Tok->NewlinesBefore > 0;
    Step S{Tok, Newline, 0, 0, 0, 0, 0, std::string()};
    if (Tok->is(TokenType::ImplicitStringLiteral)) {
      // Placed as written, at no cost.
    } else if (Newline && !Indenter.canBreak(State)) {
      S.Blocked = Tok->CanBreakBefore ? "indenter canBreak says no"
                                      : "annotator canBreakBefore says no";
      R.Reachable = false;
    } else if (!Newline && Indenter.mustBreak(State)) {
      S.Blocked = Tok->MustBreakBefore ? "annotator mustBreakBefore demands a break"
                                       : "indenter mustBreak demands a break";
      R.Reachable = false;
    }
    const ParenState &Top = State.Stack.back();
    if (Newline) {
      S.Split = Tok->SplitPenalty;
      S.First = Top.ContainsLineBreak ? 0 : 15;
      const FormatToken *Next = Tok;
      while (Next->is(tok::comment) && Next->Next)
        Next = Next->Next;
      if (Next->is(tok::less_less) && Top.FirstLessLess == 0 &&
          (State.Column <= Style.ColumnLimit / 3 || Top.BreakBeforeParameter))
        S.LessLess = Style.PenaltyBreakFirstLessLess;
    }
    unsigned Penalty = 0;
    if (!placeChildren(State, Newline, Penalty, Indenter, Blocks)) {
      S.Blocked += S.Blocked.empty() ? "" : "; ";
      S.Blocked += "child lines cannot stand here";
      R.Reachable = false;
    }
    unsigned NewlineColumn = Newline ? Indenter.getNewLineColumn(State) : 0;
    unsigned Before = State.Column;
    Penalty += Indenter.addTokenToState(State, Newline, /*DryRun=*/true);
    S.StartColumn =
        Newline ? NewlineColumn : Before + Tok->SpacesRequiredBefore;
    S.Penalty = Penalty;
    R.Total += Penalty;
    R.Steps.push_back(S);
  }
  return R;
}

unsigned LayoutCost::search(const AnnotatedLine &Line, unsigned FirstIndent,
                            ContinuationIndenter &Indenter,
                            UnwrappedLineFormatter &Blocks, bool &Found,
                            std::vector<bool> &Breaks) {
  // The search as plain as it can be: every state kept whole, the seen-set
  // a set ordered by the states' own order.
  struct Node {
    LineState State;
    const Node *Parent;
    bool Newline;
  };
  std::vector<std::unique_ptr<Node>> Nodes;
  using Item = std::pair<std::pair<unsigned, unsigned>, Node *>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> Queue;
  struct Less {
    bool operator()(const Node *A, const Node *B) const {
      return A->State < B->State;
    }
  };
  std::set<Node *, Less> Seen;
  Nodes.push_back(std::make_unique<Node>(Node{
      Indenter.getInitialState(FirstIndent, 0, &Line, /*DryRun=*/true),
      nullptr, false}));
  if (Line.Type == LineType::ObjCMethodDecl)
    Nodes.back()->State.Stack.back().BreakBeforeParameter = true;
  unsigned Count = 0;
  Queue.push({{0, Count++}, Nodes.back().get()});
  while (!Queue.empty()) {
    unsigned Penalty = Queue.top().first.first;
    Node *N = Queue.top().second;
    if (!N->State.NextToken) {
      Found = true;
      for (const Node *P = N; P->Parent; P = P->Parent)
        Breaks.push_back(P->Newline);
      std::reverse(Breaks.begin(), Breaks.end());
      return Penalty;
    }
    Queue.pop();
    if (Count > 50000)
      N->State.IgnoreStackForComparison = true;
    if (!Seen.insert(N).second)
      continue;
    FormatDecision Decision = N->State.NextToken->Decision;
    for (bool Newline : {false, true}) {
      if (Newline ? Decision == FormatDecision::Continue
                  : Decision == FormatDecision::Break)
        continue;
      if (Newline ? !Indenter.canBreak(N->State) : Indenter.mustBreak(N->State))
        continue;
      auto Next = std::make_unique<Node>(Node{N->State, N, Newline});
      unsigned P = Penalty;
      if (!placeChildren(Next->State, Newline, P, Indenter, Blocks))
        continue;
      P += Indenter.addTokenToState(Next->State, Newline, /*DryRun=*/true);
      Queue.push({{P, Count++}, Next.get()});
      Nodes.push_back(std::move(Next));
    }
  }
  return 0;
}

void LayoutCost::print(const Replay &R, StringRef Name, const Replay *Other) {
  outs() << "  " << Name << ": penalty " << R.Total
         << (R.Reachable ? "" : " (out of reach)") << "\n";
  std::string Text = "    |";
  unsigned Column = 0;
  for (const Step &S : R.Steps) {
    if (S.Newline || &S == &R.Steps.front()) {
      if (&S != &R.Steps.front())
        Text += "\n    |";
      Text.append(S.StartColumn, ' ');
    } else {
      Text.append(S.StartColumn > Column ? S.StartColumn - Column : 0, ' ');
    }
    Text += S.Tok->TokenText.str();
    Column = S.StartColumn + S.Tok->ColumnWidth;
  }
  outs() << Text << "\n";
  for (size_t I = 1; I < R.Steps.size(); ++I) {
    const Step &S = R.Steps[I];
    bool Differs = Other && I < Other->Steps.size() &&
                   Other->Steps[I].Newline != S.Newline;
    if (S.Penalty == 0 && S.Blocked.empty() && !Differs)
      continue;
    outs() << "    " << (S.Newline ? "break " : "      ") << "before '"
           << S.Tok->TokenText << "' (col " << S.StartColumn << "): "
           << S.Penalty;
    if (S.Newline)
      outs() << " = split " << S.Split << " + first " << S.First
             << " + lessless " << S.LessLess << " + rest "
             << int(S.Penalty) - int(S.Split + S.First + S.LessLess);
    else if (S.Penalty)
      outs() << " (excess, breaking, lists)";
    if (Differs)
      outs() << "  [differs]";
    if (!S.Blocked.empty())
      outs() << "  ** " << S.Blocked;
    outs() << "\n";
  }
}

/// The text with another formatter's switch comments ("// NAME-format
/// off", "/* NAME-format on */", whole on their lines) spelled as ours, so
/// that the regions a project keeps as written are left alone here too.
std::string ourSwitches(StringRef Text) {
  std::string Out;
  while (!Text.empty()) {
    std::pair<StringRef, StringRef> Split = Text.split('\n');
    StringRef Line = Split.first;
    bool HadNewline = Text.size() > Line.size();
    Text = Split.second;
    StringRef Body = Line.trim(" \t");
    bool Block = Body.consume_front("/*");
    if (Block ? Body.consume_back("*/") : Body.consume_front("//")) {
      Body = Body.trim(" \t");
      size_t Dash = Body.find("-format ");
      StringRef Name = Body.substr(0, Dash);
      StringRef Switch = Dash == StringRef::npos ? StringRef()
                                                 : Body.substr(Dash + 8);
      bool Word = !Name.empty() && Name.find_first_not_of(
                                       "abcdefghijklmnopqrstuvwxyz") ==
                                       StringRef::npos;
      if (Word && (Switch == "off" || Switch == "on")) {
        Out += Line.substr(0, Line.find_first_not_of(" \t")).str();
        Out += Block ? "/* quorl-format " + Switch.str() + " */"
                     : "// quorl-format " + Switch.str();
        if (HadNewline)
          Out += '\n';
        continue;
      }
    }
    Out += Line.str();
    if (HadNewline)
      Out += '\n';
  }
  return Out;
}

} // namespace

int main(int argc, char **argv) {
  std::string StyleName = "Google";
  std::string File;
  Options Opts;
  bool HaveRange = false;
  for (int I = 1; I < argc; ++I) {
    StringRef Arg = argv[I];
    if (Arg.consume_front("-style="))
      StyleName = Arg.str();
    else if (Arg == "-all")
      Opts.All = true;
    else if (Arg == "-search")
      Opts.Search = true;
    else if (Arg == "-tokens")
      Opts.Tokens = true;
    else if (File.empty())
      File = Arg.str();
    else {
      std::pair<StringRef, StringRef> Range = Arg.split('-');
      if (Range.first.getAsInteger(10, Opts.FirstLine)) {
        errs() << "error: bad line range " << Arg << "\n";
        return 2;
      }
      Opts.LastLine = Opts.FirstLine;
      if (!Range.second.empty() &&
          Range.second.getAsInteger(10, Opts.LastLine)) {
        errs() << "error: bad line range " << Arg << "\n";
        return 2;
      }
      HaveRange = true;
    }
  }
  if (File.empty() || !HaveRange) {
    errs() << "usage: layout-cost [-style=STYLE] [-all] [-search] [-tokens] "
              "FILE FIRST[-LAST]\n";
    return 2;
  }
  ErrorOr<std::unique_ptr<MemoryBuffer>> Buffer = MemoryBuffer::getFile(File);
  if (!Buffer) {
    errs() << "error: cannot read " << File << "\n";
    return 1;
  }
  std::string Code = ourSwitches((*Buffer)->getBuffer());
  Expected<FormatStyle> Style = getStyle(StyleName, File, "OXIL", Code);
  if (!Style) {
    errs() << "error: " << toString(Style.takeError()) << "\n";
    return 1;
  }
  FormatStyle Expanded = expandPresets(*Style);
  std::vector<tooling::Range> Ranges{
      tooling::Range(0, static_cast<unsigned>(Code.size()))};
  Environment Env(Code, File, Ranges);
  LayoutCost Cost(Env, Expanded, Opts);
  Cost.process();
  outs() << "lines checked " << Cost.Checked << ", differing " << Cost.Differing
         << ": joined " << Cost.JoinedLines << ", fitting " << Cost.FittingLines
         << ", out of reach " << Cost.Unreachable << ", project cheaper "
         << Cost.Cheaper << ", equal " << Cost.Ties << ", dearer "
         << Cost.Dearer << "; same breaks, other columns " << Cost.Reindented;
  if (Opts.Search)
    outs() << ", plain search disagrees " << Cost.SearchMismatches;
  outs() << "\n";
  return 0;
}
