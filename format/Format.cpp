//===- Format.cpp - The reformat pipeline and the formatting pass ---------===//
//
// `reformat` runs its passes over the text in order, each a token analyzer
// over an environment holding the current text; the formatting pass is the
// last. The formatting pass derives a few style values from the text, marks
// the affected lines and drives the layout engine.
//
//===----------------------------------------------------------------------===//

#include "format/Format.h"

#include "basic/SourceManager.h"
#include "format/AnnotatedLine.h"
#include "format/ContinuationIndenter.h"
#include "format/FormatToken.h"
#include "format/FormatTokenLexer.h"
#include "format/IncludeSorter.h"
#include "format/JavaScriptImportSorter.h"
#include "format/JavaScriptRequoter.h"
#include "format/NamespaceEndCommentsFixer.h"
#include "format/StyleDerivation.h"
#include "format/TokenAnalyzer.h"
#include "format/TokenAnnotator.h"
#include "format/UnwrappedLineFormatter.h"
#include "format/UsingDeclarationsSorter.h"
#include "format/WhitespaceManager.h"
#include "support/Error.h"
#include "support/StringExtras.h"
#include "support/raw_ostream.h"
#include "tooling/ApplyReplacements.h"

#include <cassert>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

using namespace oxil;

namespace quorl {
namespace format {

namespace {

/// The formatting pass.
class Formatter : public TokenAnalyzer {
public:
  /// PenaltyNeeded: the caller reads the penalty, so every line is laid out
  /// in every run (otherwise lines an earlier run finished are skipped).
  Formatter(const Environment &Env, const FormatStyle &Style,
            FormattingAttemptStatus *Status, bool PenaltyNeeded)
      : TokenAnalyzer(Env, Style), Status(Status),
        PenaltyNeeded(PenaltyNeeded) {}

  std::pair<tooling::Replacements, unsigned>
  analyze(TokenAnnotator &Annotator,
          SmallVectorImpl<AnnotatedLine *> &AnnotatedLines,
          FormatTokenLexer &Tokens) override;

protected:
  /// The pointer-alignment vote reads only what annotating a line decided,
  /// so it is counted while the line's tokens are at hand. So is the
  /// line's formatting information, where nothing the run's votes decide
  /// can change it.
  void lineAnnotated(TokenAnnotator &Annotator, AnnotatedLine &Line) override {
    // JavaScript declares no pointers: a star there multiplies or marks a
    // generator, spaced by rules of its own whatever the vote says.
    if (Style.DerivePointerAlignment &&
        Style.Language != FormatStyle::LanguageKind::JavaScript)
      AlignmentVotes += countVariableAlignments(Line);
    // Only the annotation writes the packing, so counting as each line is
    // annotated sees what a walk over the whole run after it would.
    countPackingVotes(Line, HasBinPackedFunction, HasOnePerLineFunction);
    // Whether an earlier run laid the line out is read here, while its
    // tokens are at hand, rather than when the layout reaches it.
    if (!PenaltyNeeded)
      Line.KnownFinalized = allTokensFinalized(Line);
    InfoTime When = whenToCalculate(Line);
    if (When == InfoTime::Guessed)
      saveFormattingFields(Line);
    if (When != InfoTime::Late)
      Annotator.calculateFormattingInformation(Line);
    Calculated.push_back(When);
    noteCommentLevels(Annotator, Line, When);
  }

private:
  /// Steps 1 to 3: bin-packing, pointer alignment and standard from the
  /// text.
  void deriveLocalStyle(const SmallVectorImpl<AnnotatedLine *> &Lines);
  /// When the formatting information of a top-level line is computed:
  /// after the run's style is derived (Late); as soon as the line is
  /// annotated (Early), when the standard is known and no pointer or
  /// reference in it reads the alignment still to be voted; or then too
  /// (Guessed) with the alignment the run before voted for, which runs
  /// mostly vote for again, and once more after the vote if this run votes
  /// otherwise. Each line computes from its own tokens only, so the order
  /// among lines does not matter.
  enum class InfoTime : uint8_t { Late, Early, Guessed };
  InfoTime whenToCalculate(const AnnotatedLine &Line) const;
  /// Keeps what the formatting information will overwrite on the tokens
  /// of Line and its child lines, to be put back if the guess was wrong.
  void saveFormattingFields(const AnnotatedLine &Line);
  /// Puts back every field saved in the run and makes the guessed lines
  /// late ones.
  void restoreFormattingFields(SmallVectorImpl<AnnotatedLine *> &Lines);
  struct SavedFields;
  /// Puts back the fields of Line and its child lines, taken from Next on
  /// in the order saveFormattingFields saved them.
  static void restoreFormattingFields(AnnotatedLine &Line,
                                      const SavedFields *&Next);
  /// Sets the comment-line levels of the lines annotated so far that no
  /// later line can change any more, after the line's formatting
  /// information, which reads its level and its children's, is computed.
  /// The walk that sets them goes from the last line to the first and goes
  /// on from each line that is no comment line as from the end of the
  /// lines: the lines up to such a line are set once it is annotated, not
  /// in a walk over all of the run's lines after.
  void noteCommentLevels(TokenAnnotator &Annotator, AnnotatedLine &Line,
                         InfoTime When);
  /// Sets the levels of the lines waiting for a line that is no comment
  /// line, as from the end of the lines. The last line's children wait for
  /// the run's vote when it is guessed: it may be computed again.
  void setWaitingCommentLevels(TokenAnnotator &Annotator, bool LastIsGuessed);
  /// Sets the comment-line levels the annotation has not set.
  void finishCommentLevels(TokenAnnotator &Annotator,
                           SmallVectorImpl<AnnotatedLine *> &Lines);
  /// Whether the written line break is CRLF.
  bool inputUsesCRLF();
  bool computeInputUsesCRLF() const;

  FormattingAttemptStatus *Status;
  bool BinPackInconclusiveFunctions = true;
  bool PenaltyNeeded;
  /// The pointer-alignment votes of the run being annotated.
  int AlignmentVotes = 0;
  /// The bin-packing votes of the run being annotated: a bin-packed
  /// parameter list, one with a parameter per line.
  bool HasBinPackedFunction = false;
  bool HasOnePerLineFunction = false;
  /// Per top-level line of the run: when its formatting information is
  /// computed.
  std::vector<InfoTime> Calculated;
  /// The fields the formatting information writes only under conditions,
  /// of a token of a guessed line, as they were before. It writes the
  /// others (lengths, penalties, indent levels, break chances) on every
  /// token it reads them from before it reads them. Only the fields are
  /// kept: putting them back walks the lines again in the same order,
  /// which spares the room of a token pointer for each.
  struct SavedFields {
    unsigned SpacesRequiredBefore;
    uint16_t Type;
    bool MustBreakBefore;
  };
  static_assert(NumTokenTypes <= UINT16_MAX, "a token type needs 16 bits");
  std::vector<SavedFields> Saved;
  /// The comment-line levels of the run being annotated.
  struct CommentLevelState {
    /// Lines since the last line that is no comment line.
    SmallVector<AnnotatedLine *, 8> Waiting;
    /// Guessed lines whose child lines' levels wait for the run's vote.
    SmallVector<AnnotatedLine *, 8> ChildrenWaiting;
    size_t LinesSeen = 0;
    /// A line that must be computed late with the level it was built with
    /// came: the levels are set after the run's votes, as a whole.
    bool Deferred = false;
  } CommentLevels;
  /// The alignment the run's guessed lines were computed with.
  FormatStyle::PointerAlignmentStyle GuessedAlignment =
      FormatStyle::PointerAlignmentStyle::Left;
  std::optional<bool> UsesCRLF;
  FinishedLines Finished;
};

/// Whether a token of the line or of its child lines is a star or an
/// ampersand, the only tokens whose spacing and breaking read the pointer
/// alignment.
static bool mentionsPointers(const AnnotatedLine &Line) {
  for (const FormatToken *Tok = Line.First; Tok; Tok = Tok->Next) {
    if (Tok->isOneOf(tok::star, tok::ampersand, tok::ampersand_ampersand,
                     TokenType::PointerOrReference))
      return true;
    for (const AnnotatedLine *Child : Tok->Children)
      if (mentionsPointers(*Child))
        return true;
  }
  return false;
}

Formatter::InfoTime
Formatter::whenToCalculate(const AnnotatedLine &Line) const {
  if (Style.Standard == FormatStyle::LanguageStandard::Auto)
    return InfoTime::Late;
  if (!Style.DerivePointerAlignment || !mentionsPointers(Line))
    return InfoTime::Early;
  return InfoTime::Guessed;
}

void Formatter::saveFormattingFields(const AnnotatedLine &Line) {
  if (Saved.empty())
    GuessedAlignment = Style.PointerAlignment;
  for (AnnotatedLine *Child : Line.Children)
    saveFormattingFields(*Child);
  for (FormatToken *Tok = Line.First; Tok; Tok = Tok->Next)
    Saved.push_back({Tok->SpacesRequiredBefore,
                     static_cast<uint16_t>(Tok->Type), Tok->MustBreakBefore});
}

void Formatter::restoreFormattingFields(AnnotatedLine &Line,
                                        const SavedFields *&Next) {
  for (AnnotatedLine *Child : Line.Children)
    restoreFormattingFields(*Child, Next);
  for (FormatToken *Tok = Line.First; Tok; Tok = Tok->Next, ++Next) {
    Tok->SpacesRequiredBefore = Next->SpacesRequiredBefore;
    Tok->Type = static_cast<TokenType>(Next->Type);
    Tok->MustBreakBefore = Next->MustBreakBefore;
  }
}

void Formatter::restoreFormattingFields(
    SmallVectorImpl<AnnotatedLine *> &Lines) {
  const SavedFields *Next = Saved.data();
  for (size_t I = 0, E = Calculated.size(); I != E; ++I) {
    if (Calculated[I] != InfoTime::Guessed)
      continue;
    restoreFormattingFields(*Lines[I], Next);
    Calculated[I] = InfoTime::Late;
  }
}

void Formatter::noteCommentLevels(TokenAnnotator &Annotator,
                                  AnnotatedLine &Line, InfoTime When) {
  ++CommentLevels.LinesSeen;
  if (CommentLevels.Deferred)
    return;
  bool CommentLine = TokenAnnotator::isCommentLine(Line);
  // A guessed line that is no comment line keeps its level; one that is
  // may have it set before it is computed again.
  if (When == InfoTime::Late || (When == InfoTime::Guessed && CommentLine)) {
    CommentLevels.Deferred = true;
    return;
  }
  CommentLevels.Waiting.push_back(&Line);
  if (!CommentLine)
    setWaitingCommentLevels(Annotator, When == InfoTime::Guessed);
}

void Formatter::setWaitingCommentLevels(TokenAnnotator &Annotator,
                                        bool LastIsGuessed) {
  const AnnotatedLine *NextNonCommentLine = nullptr;
  for (auto I = CommentLevels.Waiting.rbegin(),
            E = CommentLevels.Waiting.rend();
       I != E; ++I) {
    Annotator.setCommentLineLevel(**I, NextNonCommentLine);
    if (LastIsGuessed && I == CommentLevels.Waiting.rbegin())
      CommentLevels.ChildrenWaiting.push_back(*I);
    else
      Annotator.setCommentLineLevels((*I)->Children);
  }
  CommentLevels.Waiting.clear();
}

void Formatter::finishCommentLevels(TokenAnnotator &Annotator,
                                    SmallVectorImpl<AnnotatedLine *> &Lines) {
  // Setting a level again changes nothing, so the whole walk may go over
  // lines the annotation has set.
  if (CommentLevels.Deferred || CommentLevels.LinesSeen != Lines.size()) {
    Annotator.setCommentLineLevels(Lines);
  } else {
    setWaitingCommentLevels(Annotator, /*LastIsGuessed=*/false);
    for (AnnotatedLine *Line : CommentLevels.ChildrenWaiting)
      Annotator.setCommentLineLevels(Line->Children);
  }
  CommentLevels.Waiting.clear();
  CommentLevels.ChildrenWaiting.clear();
  CommentLevels.LinesSeen = 0;
  CommentLevels.Deferred = false;
}

void Formatter::deriveLocalStyle(const SmallVectorImpl<AnnotatedLine *> &Lines) {
  // Step 1: bin-packing vote over the top-level lines, counted as they were
  // annotated.
  BinPackInconclusiveFunctions = HasBinPackedFunction || !HasOnePerLineFunction;
  HasBinPackedFunction = HasOnePerLineFunction = false;

  // Step 2: the votes were counted line by line as the run was annotated.
  if (Style.DerivePointerAlignment)
    Style.PointerAlignment = AlignmentVotes > 0
                                 ? FormatStyle::PointerAlignmentStyle::Right
                                 : FormatStyle::PointerAlignmentStyle::Left;
  AlignmentVotes = 0;

  // Step 3.
  if (Style.Standard == FormatStyle::LanguageStandard::Auto)
    Style.Standard = hasCpp03IncompatibleFormat(Lines)
                         ? FormatStyle::LanguageStandard::Latest
                         : FormatStyle::LanguageStandard::Cxx03;
}

bool Formatter::inputUsesCRLF() {
  // The text is the same in every run: it is read once.
  if (!UsesCRLF)
    UsesCRLF = computeInputUsesCRLF();
  return *UsesCRLF;
}

bool Formatter::computeInputUsesCRLF() const {
  if (!Style.DeriveLineEnding)
    return Style.UseCRLF;
  StringRef Text = Env.getSourceManager().getBufferData(Env.getFileID());
  size_t LF = Text.count('\n');
  // Only a carriage return that ends a line votes: a lone one, which the
  // layout may replace by a line break, would make the next run count
  // otherwise.
  size_t CR = 0;
  for (size_t I = Text.find('\r'); I != StringRef::npos;
       I = Text.find('\r', I + 1))
    if (I + 1 != Text.size() && Text[I + 1] == '\n')
      ++CR;
  if (2 * CR == LF)
    return Style.UseCRLF;
  return 2 * CR > LF;
}

std::pair<tooling::Replacements, unsigned>
Formatter::analyze(TokenAnnotator &Annotator,
                   SmallVectorImpl<AnnotatedLine *> &AnnotatedLines,
                   FormatTokenLexer &Tokens) {
  // Steps 1 to 3.
  deriveLocalStyle(AnnotatedLines);

  // Steps 4 and 5.
  AffectedRangeMgr.computeAffectedLines(AnnotatedLines);
  assert(Calculated.size() == AnnotatedLines.size());
  // Lines guessed wrong are computed again from what they held before; the
  // guessed lines' tokens are others' than the rest's, so the order among
  // lines still does not matter.
  if (!Saved.empty() && Style.PointerAlignment != GuessedAlignment)
    restoreFormattingFields(AnnotatedLines);
  Saved.clear();
  // The lines left are far apart by now: each fetches the next one's
  // tokens before it is worked on.
  auto FindLate = [&](size_t From) {
    while (From < Calculated.size() && Calculated[From] != InfoTime::Late)
      ++From;
    return From;
  };
  size_t NextLate = FindLate(0);
  while (NextLate < AnnotatedLines.size()) {
    size_t I = NextLate;
    NextLate = FindLate(I + 1);
    prefetchLine(NextLate);
    Annotator.calculateFormattingInformation(*AnnotatedLines[I]);
  }
  Calculated.clear();
  finishCommentLevels(Annotator, AnnotatedLines);

  // Steps 6 and 7.
  const SourceManager &SourceMgr = Env.getSourceManager();
  WhitespaceManager Whitespaces(SourceMgr, Style, inputUsesCRLF());
  ContinuationIndenter Indenter(Style, Tokens.getKeywords(), SourceMgr,
                                Whitespaces, Encoding,
                                BinPackInconclusiveFunctions);
  UnwrappedLineFormatter LineFormatter(&Indenter, &Whitespaces, Style,
                                       Tokens.getKeywords(), SourceMgr, Status);
  if (!PenaltyNeeded)
    LineFormatter.skipFinishedLines(&Finished);

  // Step 8.
  unsigned Penalty = LineFormatter.format(
      AnnotatedLines, /*DryRun=*/false, /*AdditionalIndent=*/0,
      /*FixBadIndentation=*/false, Env.getFirstStartColumn(),
      Env.getNextStartColumn(), Env.getLastStartColumn());

  // Step 9: a conflict ends the collection.
  tooling::Replacements Result;
  for (const tooling::Replacement &R : Whitespaces.generateReplacements()) {
    if (Error Err = Result.add(R)) {
      consumeError(std::move(Err));
      return {Result, 0};
    }
  }
  return {Result, Penalty};
}

/// A pass over an environment; it takes the parse an earlier pass handed
/// on and leaves there the one it hands on to the next.
using AnalyzerPass = std::function<std::pair<tooling::Replacements, unsigned>(
    const Environment &, std::unique_ptr<ParsedText> &)>;

std::pair<tooling::Replacements, unsigned>
runPass(TokenAnalyzer &Pass, std::unique_ptr<ParsedText> &Parsed) {
  Pass.reuseParse(std::move(Parsed));
  std::pair<tooling::Replacements, unsigned> Result = Pass.process();
  Parsed = Pass.takeParse();
  return Result;
}

} // namespace

bool isLikelyXml(StringRef Code) {
  return Code.ltrim(" \t\n\v\f\r").startswith("<");
}

bool isMpegTS(StringRef Code) {
  // Packets of a transport stream are 188 bytes long, each starting with
  // the sync byte "G".
  return Code.size() > 188 && Code[0] == 'G' && Code[188] == 'G';
}

namespace {

/// The pipeline behind both entries; PenaltyNeeded as for the formatting
/// pass.
std::pair<tooling::Replacements, unsigned>
runPasses(const FormatStyle &Style, StringRef Code,
          ArrayRef<tooling::Range> Ranges, unsigned FirstStartColumn,
          unsigned NextStartColumn, unsigned LastStartColumn,
          StringRef FileName, FormattingAttemptStatus *Status,
          bool PenaltyNeeded) {
  // Step 1.
  FormatStyle Expanded = expandPresets(Style);

  // Step 2.
  if (Expanded.DisableFormat || isLikelyXml(Code) ||
      (Expanded.Language == FormatStyle::LanguageKind::JavaScript &&
       isMpegTS(Code)))
    return {tooling::Replacements(), 0};

  // Step 3: the conditions read the caller's style; every pass works with
  // the expanded one. The formatting pass is always last.
  using LanguageKind = FormatStyle::LanguageKind;
  SmallVector<AnalyzerPass, 4> Passes;
  if (Style.Language == LanguageKind::Cpp && Style.FixNamespaceComments)
    Passes.push_back(
        [&](const Environment &Env, std::unique_ptr<ParsedText> &Parsed) {
          NamespaceEndCommentsFixer Pass(Env, Expanded);
          return runPass(Pass, Parsed);
        });
  if (Style.Language == LanguageKind::Cpp && Style.SortUsingDeclarations)
    Passes.push_back(
        [&](const Environment &Env, std::unique_ptr<ParsedText> &Parsed) {
          UsingDeclarationsSorter Pass(Env, Expanded);
          return runPass(Pass, Parsed);
        });
  if (Style.Language == LanguageKind::JavaScript &&
      Style.JavaScriptQuotes != FormatStyle::JavaScriptQuoteStyle::Leave)
    Passes.push_back(
        [&](const Environment &Env, std::unique_ptr<ParsedText> &Parsed) {
          JavaScriptRequoter Pass(Env, Expanded);
          return runPass(Pass, Parsed);
        });
  Passes.push_back(
      [&](const Environment &Env, std::unique_ptr<ParsedText> &Parsed) {
        Formatter Pass(Env, Expanded, Status, PenaltyNeeded);
        return runPass(Pass, Parsed);
      });

  // Step 4.
  auto Env = std::make_unique<Environment>(Code, FileName, Ranges,
                                           FirstStartColumn, NextStartColumn,
                                           LastStartColumn);
  std::vector<tooling::Range> EnvRanges(Ranges.begin(), Ranges.end());
  std::string CurrentCode;
  bool CodeChanged = false;
  tooling::Replacements Fixes;
  unsigned Penalty = 0;
  // Lexing and parsing, handed on while the text and the tokens stay as
  // they were; it refers to the environment, so it goes before that does.
  std::unique_ptr<ParsedText> Parsed;

  // Step 5.
  for (size_t I = 0, E = Passes.size(); I < E; ++I) {
    std::pair<tooling::Replacements, unsigned> PassFixes =
        Passes[I](*Env, Parsed);
    Expected<std::string> NewCode = tooling::applyAllReplacements(
        CodeChanged ? StringRef(CurrentCode) : Code, PassFixes.first);
    if (!NewCode) {
      // A pass whose edits do not apply is dropped in silence.
      consumeError(NewCode.takeError());
      continue;
    }
    Fixes = Fixes.merge(PassFixes.first);
    Penalty += PassFixes.second;
    if (I + 1 < E) {
      CurrentCode = std::move(*NewCode);
      CodeChanged = true;
      std::vector<tooling::Range> NewRanges =
          tooling::calculateRangesAfterReplacements(
              Fixes, std::vector<tooling::Range>(Ranges.begin(), Ranges.end()));
      // A pass that changed nothing leaves an environment equal to its own
      // (same text, same ranges): that one and its parse serve on.
      if (Parsed && PassFixes.first.empty() && NewRanges == EnvRanges)
        continue;
      Parsed.reset();
      Env = std::make_unique<Environment>(CurrentCode, FileName, NewRanges,
                                          FirstStartColumn, NextStartColumn,
                                          LastStartColumn);
      EnvRanges = std::move(NewRanges);
    }
  }

  // Step 6.
  return {Fixes, Penalty};
}

} // namespace

namespace internal {

std::pair<tooling::Replacements, unsigned>
reformat(const FormatStyle &Style, StringRef Code,
         ArrayRef<tooling::Range> Ranges, unsigned FirstStartColumn,
         unsigned NextStartColumn, unsigned LastStartColumn, StringRef FileName,
         FormattingAttemptStatus *Status) {
  return runPasses(Style, Code, Ranges, FirstStartColumn, NextStartColumn,
                   LastStartColumn, FileName, Status, /*PenaltyNeeded=*/true);
}

} // namespace internal

tooling::Replacements reformat(const FormatStyle &Style, StringRef Code,
                               ArrayRef<tooling::Range> Ranges,
                               StringRef FileName,
                               FormattingAttemptStatus *Status) {
  // The penalty is dropped here, so nothing needs laying out twice.
  return runPasses(Style, Code, Ranges, 0, 0, 0, FileName, Status,
                   /*PenaltyNeeded=*/false)
      .first;
}

tooling::Replacements sortIncludes(const FormatStyle &Style, StringRef Code,
                                   ArrayRef<tooling::Range> Ranges,
                                   StringRef FileName, unsigned *Cursor) {
  // Step 1: DisableFormat does not stop include sorting.
  tooling::Replacements Replaces;
  if (!Style.SortIncludes || isLikelyXml(Code) ||
      (Style.Language == FormatStyle::LanguageKind::JavaScript &&
       isMpegTS(Code)))
    return Replaces;
  // Steps 2 to 4: the cursor only moves in C-family text.
  if (Style.Language == FormatStyle::LanguageKind::JavaScript)
    return sortJavaScriptImports(Style, Code, Ranges, FileName);
  if (Style.Language == FormatStyle::LanguageKind::Java)
    return sortJavaImports(Style, Code, Ranges, FileName, Replaces);
  sortCppIncludes(Style, Code, Ranges, FileName, Replaces, Cursor);
  return Replaces;
}

} // namespace format
} // namespace quorl
