//===- TokenAnalyzer.h - The frame every formatter pass runs in ---*- C++ -*-===//
//
// An Environment holds the text of one pass as an in-memory file with the
// character ranges to work on and the start columns of a fragment. A
// TokenAnalyzer is the base of every pass: it lexes the text
// (FormatTokenLexer.h), collects the unwrapped lines of every parsing run
// (UnwrappedLineParser.h), annotates each run (TokenAnnotator.h) and hands
// the AnnotatedLines (AnnotatedLine.h) to the pass's analyze.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_TOKENANALYZER_H
#define QUORL_FORMAT_TOKENANALYZER_H

#include "basic/SourceLocation.h"
#include "basic/SourceManagerForFile.h"
#include "format/AffectedRangeManager.h"
#include "format/AnnotatedLine.h"
#include "format/Encoding.h"
#include "format/FormatStyle.h"
#include "format/UnwrappedLine.h"
#include "support/Allocator.h"
#include "support/ArrayRef.h"
#include "support/DenseMap.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"
#include "tooling/Replacement.h"
#include "tooling/Replacements.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorl {
namespace format {

class FormatTokenLexer;
class TokenAnnotator;

/// The input of one pass. Not copyable.
class Environment {
public:
  /// Registers a copy of Code under FileName; each range (offset, length
  /// from the start of the text) becomes a character range.
  Environment(oxil::StringRef Code, oxil::StringRef FileName,
              oxil::ArrayRef<tooling::Range> Ranges,
              unsigned FirstStartColumn = 0, unsigned NextStartColumn = 0,
              unsigned LastStartColumn = 0);
  Environment(const Environment &) = delete;
  Environment &operator=(const Environment &) = delete;

  SourceManager &getSourceManager() const { return SM; }
  FileID getFileID() const { return ID; }
  oxil::ArrayRef<CharSourceRange> getCharRanges() const { return CharRanges; }
  /// Column of the text's first line; 0 for a whole file.
  unsigned getFirstStartColumn() const { return FirstStartColumn; }
  /// Column of the lines after the first.
  unsigned getNextStartColumn() const { return NextStartColumn; }
  /// Column of the last line.
  unsigned getLastStartColumn() const { return LastStartColumn; }

private:
  // The text is owned here so that it is NUL-terminated for the raw lexer
  // and lives as long as the tokens that point into it.
  std::string Code;
  std::unique_ptr<SourceManagerForFile> VirtualSM;
  SourceManager &SM;
  FileID ID;
  oxil::SmallVector<CharSourceRange, 8> CharRanges;
  unsigned FirstStartColumn;
  unsigned NextStartColumn;
  unsigned LastStartColumn;
};

/// The seconds the passes of the program spent so far, by stage: lexing,
/// parsing, building and annotating the lines of each run, and the passes'
/// own work on them (the layout, for the formatting pass). For benchmarks;
/// the formatting of a raw string's contents counts in the stages of the
/// pass around it as well.
struct FormatStageTimes {
  double Lex = 0;
  double Parse = 0;
  double Annotate = 0;
  double Analyze = 0;
};
const FormatStageTimes &getFormatStageTimes();

/// The tokens of a text and the lines of every parsing run over them. A
/// pass that changes neither the text nor the tokens hands this on to the
/// next pass, which then lexes and parses nothing again.
class ParsedText {
public:
  ParsedText();
  ~ParsedText();
  ParsedText(const ParsedText &) = delete;
  ParsedText &operator=(const ParsedText &) = delete;

  /// Stores Line, with its children, at the end of the last run.
  void addLine(const UnwrappedLine &Line);
  void finishRun() {
    Runs.emplace_back();
    LastAdded = kNoRecord;
  }
  /// Rebuilds the unwrapped line of record Index.
  void unpack(uint32_t Index, UnwrappedLine &Line) const;
  /// The annotated line of record Index, as the AnnotatedLine constructor
  /// builds it from the unwrapped line, without making that line first.
  /// Unless Relink, the links among its tokens are taken to be those the
  /// record gives and are not written again.
  AnnotatedLine *buildLine(uint32_t Index, bool Relink = true) const;
  /// Whether the tokens of top-level record Index are still linked as the
  /// record links them: it was built in the run just before, and nothing
  /// but other lines of that run and of this one, whose tokens are all
  /// others, were built since, and nothing changed a link. Marks the record
  /// as built in run Run when Trust; a run that may change links leaves
  /// none trusted after it.
  bool keepsLinks(uint32_t Index, uint32_t Run, bool Trust);
  /// A number for a run over the lines, new for each run of each pass.
  uint32_t nextRunNumber() { return ++RunNumber; }
  /// Whether the first token of record Index follows an unescaped line
  /// break (false for a record without tokens), read without the token.
  bool firstHasUnescapedNewline(uint32_t Index) const {
    return Lines[Index].FirstHasUnescapedNewline;
  }
  /// Starts fetching the tokens of record Index, with its children's, into
  /// the cache.
  void prefetchLine(uint32_t Index) const;
  /// Takes back every line built since the last call: the next run builds
  /// its lines in their room.
  void recycleLines() { LinesInUse = 0; }
  /// Clears the children and roles the built lines left on the tokens.
  void releaseTokens() const;

  /// What the tokens were lexed from and with; the lexer refers to Style.
  const Environment *Env = nullptr;
  FormatStyle Style;
  std::unique_ptr<FormatTokenLexer> Lexer;
  oxil::ArrayRef<FormatToken *> AllTokens;
  /// Records that top-level line Line of the last run, which came before
  /// the block it opens closed, has its closing line at ClosingLine.
  void setMatchingClosingBlockLine(size_t Line, size_t ClosingLine) {
    Runs.back().Closings.push_back({static_cast<uint32_t>(Line),
                                    static_cast<uint32_t>(ClosingLine)});
  }

  /// Records stored one after another: record First, then Count - 1 more,
  /// each the first top-level record stored after the one before and its
  /// children.
  struct RecordSpan {
    uint32_t First;
    uint32_t Count;
  };
  /// One run: the records of its top-level lines, and the closing lines of
  /// the blocks opened by lines that were stored before those blocks
  /// closed, as (line, closing line) in the order given; those lines' own
  /// records do not hold them, so that they match the same line of other
  /// runs. Most runs take the records of the runs before in the order they
  /// were stored, so a run's records are kept as a few spans rather than
  /// a number per line (every run is kept until the parser is done).
  struct StoredRun {
    std::vector<RecordSpan> Spans;
    std::vector<std::pair<uint32_t, uint32_t>> Closings;
    bool empty() const { return Spans.empty(); }
  };
  /// Appends the records of Run, in order, to Records.
  void getRecords(const StoredRun &Run, std::vector<uint32_t> &Records) const;
  /// The runs; the last is empty.
  oxil::SmallVector<StoredRun, 2> Runs;

private:
  /// A stored line: its tokens are [TokBegin, TokEnd) of AllTokens when
  /// InText, else of Tokens; the nodes with child lines are
  /// Links[LinkBegin, LinkEnd).
  struct PackedLine {
    uint32_t TokBegin, TokEnd;
    bool InText;
    uint32_t LinkBegin, LinkEnd;
    unsigned Level;
    unsigned FirstStartColumn;
    size_t MatchingOpeningBlockLineIndex;
    size_t MatchingClosingBlockLineIndex;
    bool InPPDirective;
    bool MustBeDeclaration;
    bool EndsUnbracedBody;
    /// The first token's HasUnescapedNewline, which only the lexer sets.
    bool FirstHasUnescapedNewline;
    /// The line's leading kind (AnnotatedLine::leadingKind) as lexed:
    /// only annotation changes kinds, and it sets the kind again.
    tok::TokenKind LeadingKind;
  };
  /// The child lines Lines[LineBegin, LineEnd) of the line's node Node.
  struct PackedLink {
    uint32_t Node;
    uint32_t LineBegin, LineEnd;
  };

  /// Stores Line, and its children recursively, into record Index.
  void pack(const UnwrappedLine &Line, uint32_t Index);
  /// Where Line's tokens follow one another in AllTokens, the position of
  /// the first; otherwise UINT32_MAX.
  uint32_t findInText(const UnwrappedLine &Line) const;
  /// The array record Packed's token positions index.
  FormatToken *const *tokensOf(const PackedLine &Packed) const {
    return Packed.InText ? AllTokens.data() : Tokens.data();
  }
  /// A new line, in the room of one an earlier run built if there is one.
  AnnotatedLine *newLine() const;
  /// Whether top-level record Index holds Line, with its children.
  bool matches(const UnwrappedLine &Line, uint32_t Index) const;
  /// The same for any record, read from the record itself.
  bool matchesRecord(const UnwrappedLine &Line, uint32_t Index) const;

  // Every run's lines are kept until the parser is done, so they are stored
  // flat: nearly every line's tokens follow one another in the text, and a
  // line is then a range of it; the others keep one token pointer per node
  // here. Comparing a line with a range reads the text's token array where
  // the parser has just read it rather than a copy long out of the cache.
  std::vector<FormatToken *> Tokens;
  std::vector<PackedLink> Links;
  std::vector<PackedLine, oxil::HugePageVectorAllocator<PackedLine>> Lines;
  /// By a hash of its contents, the last top-level record stored. Most
  /// lines come out the same in every run, so a run shares the records of
  /// the runs before wherever its line equals one of theirs.
  oxil::DenseMap<uint64_t, uint32_t> SharedLines;
  static constexpr uint32_t kNoRecord = UINT32_MAX;
  /// What every run reads of a top-level record, half a cache line beside
  /// the record: nearly every line a run hands over is the record that
  /// followed the line before in an earlier run, so the line is compared
  /// with this, and the record itself is read only for lines with children
  /// or out of the text's order, or values too wide for the key.
  struct RecordKey {
    static constexpr uint32_t InPPDirective = 1, MustBeDeclaration = 2,
                              Simple = 4, OpeningHigh = 8, ClosingHigh = 16,
                              EndsUnbracedBody = 32;
    uint32_t TokBegin = 0;
    /// The token count above the eight flag bits.
    uint32_t CountAndFlags = 0;
    uint32_t Level = 0;
    uint32_t FirstStartColumn = 0;
    /// The low halves of the matching indices; the high halves are all
    /// ones where the flag says so, else zero.
    uint32_t Opening = 0;
    uint32_t Closing = 0;
    /// The record that came after this one in the last run that had it.
    uint32_t NextInRun = kNoRecord;
    /// The record number that followed this one and its children when they
    /// were stored: where a span of records goes on.
    uint32_t StoredAfter = kNoRecord;
  };
  static_assert(sizeof(RecordKey) == 32, "two keys to a cache line");
  /// By record; filled for top-level records.
  std::vector<RecordKey, oxil::HugePageVectorAllocator<RecordKey>> Keys;
  /// The key of record Index, which pack has just stored.
  RecordKey makeKey(uint32_t Index) const;
  /// The first record of the last run: lines mostly come in the same
  /// order in every run, so the record that followed is tried first.
  uint32_t FirstInRun = kNoRecord;
  uint32_t LastAdded = kNoRecord;
  /// By record, the run number in which a pass that keeps the links last
  /// built it; 0 if none, or if a run that may change links came after.
  std::vector<uint32_t> BuiltInRun;
  uint32_t RunNumber = 0;
  /// The lines built so far, owned here; the first LinesInUse belong to
  /// the run being built. Each run builds as many lines again, so they are
  /// made once rather than allocated and freed line by line in every run;
  /// they lie side by side, in the order a run builds them, which is the
  /// order most walks over a run's lines take, and on huge pages once
  /// there are enough of them for page walks to count.
  mutable oxil::BumpPtrAllocatorImpl<oxil::HugePageAllocator, 64 * 1024,
                                     64 * 1024, 1>
      LineRoom;
  mutable std::vector<AnnotatedLine *> LinePool;
  mutable size_t LinesInUse = 0;
};

/// The base of every pass. process() does, in order:
///   1. lex the text with a FormatTokenLexer;
///   2. run an UnwrappedLineParser over the tokens, this analyzer being its
///      consumer: the parser calls consumeUnwrappedLine for each finished
///      top-level line and finishRun after each run (so the last run is
///      always empty);
///   3. for each run but the last: build a TokenAnnotator, turn each line
///      into an AnnotatedLine and annotate it at once, call analyze, and add
///      the run's replacements and penalty to the result.
class TokenAnalyzer : public UnwrappedLineConsumer {
public:
  TokenAnalyzer(const Environment &Env, const FormatStyle &Style);
  ~TokenAnalyzer() override;

  /// The replacements and summed penalty of the whole text. A replacement
  /// that conflicts with one of an earlier run is reported on standard
  /// error and gives an empty result.
  std::pair<tooling::Replacements, unsigned> process();

  /// Gives process the tokens and runs an earlier pass left; it uses them
  /// when they come from this pass's environment and style, and lexes and
  /// parses again otherwise.
  void reuseParse(std::unique_ptr<ParsedText> Text);
  /// After process: the tokens and runs, when this pass left them as the
  /// parser did (it annotated nothing and analyze changes no token);
  /// otherwise null.
  std::unique_ptr<ParsedText> takeParse();

protected:
  void consumeUnwrappedLine(const UnwrappedLine &TheLine) override;
  void setMatchingClosingBlockLine(size_t Line, size_t ClosingLine) override;
  void finishRun() override;
  /// The lines stored so far, run by run, as the parser gave them.
  oxil::SmallVector<oxil::SmallVector<UnwrappedLine, 16>, 2>
  storedRuns() const;

  /// The work of the pass on the annotated lines of one run.
  virtual std::pair<tooling::Replacements, unsigned>
  analyze(TokenAnnotator &Annotator,
          oxil::SmallVectorImpl<AnnotatedLine *> &AnnotatedLines,
          FormatTokenLexer &Tokens) = 0;

  /// Whether the lines of each run are annotated before analyze, given the
  /// lexed tokens. A pass whose analyze reads nothing the annotator decides
  /// skips it, which saves most of its time on texts with many runs.
  virtual bool needsAnnotation(oxil::ArrayRef<FormatToken *> /*Tokens*/) const {
    return true;
  }
  /// Whether annotating could change a token's kind: an unterminated block
  /// comment stops being a comment. Passes that only read kinds, texts and
  /// line structure need the annotation then.
  static bool annotationMayChangeKinds(oxil::ArrayRef<FormatToken *> Tokens);
  /// Called after each top-level line of a run is annotated, while its
  /// tokens are at hand; the annotation of the run's other lines does not
  /// touch them.
  virtual void lineAnnotated(TokenAnnotator & /*Annotator*/,
                             AnnotatedLine & /*Line*/) {}
  /// Whether analyze leaves every token as it found it, so that the parse
  /// can serve the next pass when the text stays the same.
  virtual bool analyzeKeepsTokens() const { return false; }
  /// While analyze runs: starts fetching the tokens of the run's top-level
  /// line Index into the cache, for a walk that goes back to lines whose
  /// tokens the annotation of the whole run has pushed out.
  void prefetchLine(size_t Index) const;

  FormatStyle Style;
  const Environment &Env;
  AffectedRangeManager AffectedRangeMgr;
  encoding::Encoding Encoding;

private:
  std::unique_ptr<ParsedText> Parsed;
  /// The records of the run analyze is working on, or null.
  const std::vector<uint32_t> *CurrentRun = nullptr;
  /// Set by process when the pass left the tokens as the parser did.
  bool KeptTokens = false;
};

} // namespace format
} // namespace quorl

#endif
