//===- TokenAnalyzer.cpp - The frame every formatter pass runs in --------===//

#include "format/TokenAnalyzer.h"

#include "basic/SourceManager.h"
#include "format/FormatTokenLexer.h"
#include "format/TokenAnnotator.h"
#include "format/UnwrappedLineParser.h"
#include "support/ConvertUTF.h"
#include "support/Error.h"
#include "support/raw_ostream.h"

#include <cassert>

namespace quorl {
namespace format {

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

TokenAnalyzer::TokenAnalyzer(const Environment &Env, const FormatStyle &Style)
    : Style(Style), Env(Env),
      AffectedRangeMgr(Env.getSourceManager(), Env.getCharRanges()),
      UnwrappedLines(1),
      Encoding(encoding::detectEncoding(
          Env.getSourceManager().getBufferData(Env.getFileID()))) {}

void TokenAnalyzer::consumeUnwrappedLine(const UnwrappedLine &TheLine) {
  UnwrappedLines.back().push_back(TheLine);
}

void TokenAnalyzer::finishRun() { UnwrappedLines.push_back({}); }

std::pair<tooling::Replacements, unsigned> TokenAnalyzer::process() {
  tooling::Replacements Result;
  unsigned Penalty = 0;

  // A text the source model refuses (one starting with a byte-order mark
  // it does not read) has no buffer to lex: it is left as it is.
  bool Invalid = false;
  Env.getSourceManager().getBufferData(Env.getFileID(), &Invalid);
  if (Invalid)
    return {Result, Penalty};

  FormatTokenLexer Lexer(Env.getSourceManager(), Env.getFileID(),
                         Env.getFirstStartColumn(), Style, Encoding);
  oxil::ArrayRef<FormatToken *> Tokens = Lexer.lex();

  // The parser hands its lines to consumeUnwrappedLine and ends each run
  // with finishRun, so the last run is always empty.
  UnwrappedLineParser Parser(Style, Lexer.getKeywords(),
                             Env.getFirstStartColumn(), Tokens, *this);
  Parser.parse();
  assert(UnwrappedLines.back().empty());

  // Every run re-links the same tokens through its own annotated lines.
  for (size_t Run = 0, E = UnwrappedLines.size() - 1; Run < E; ++Run) {
    TokenAnnotator Annotator(Style, Lexer.getKeywords());
    oxil::SmallVector<AnnotatedLine *, 16> AnnotatedLines;
    for (const UnwrappedLine &Line : UnwrappedLines[Run]) {
      AnnotatedLines.push_back(new AnnotatedLine(Line));
      Annotator.annotate(*AnnotatedLines.back());
    }

    std::pair<tooling::Replacements, unsigned> RunResult =
        analyze(Annotator, AnnotatedLines, Lexer);

    for (AnnotatedLine *Line : AnnotatedLines)
      delete Line;

    // Runs over different branches may only agree where they overlap.
    for (const tooling::Replacement &R : RunResult.first) {
      if (oxil::Error Err = Result.add(R)) {
        oxil::errs() << oxil::toString(std::move(Err)) << "\n";
        return {tooling::Replacements(), 0};
      }
    }
    Penalty += RunResult.second;
  }
  return {std::move(Result), Penalty};
}

} // namespace format
} // namespace quorl
