//===- PreprocessorLexer.cpp - The base of file lexers --------------------===//

#include "lex/PreprocessorLexer.h"

#include "lex/Preprocessor.h"

namespace quorl {

void PreprocessorLexer::anchor() {}

PreprocessorLexer::PreprocessorLexer(Preprocessor *PP, FileID FID)
    : PP(PP), FID(FID) {
  assert(PP && "a preprocessor's lexer needs its preprocessor");
  InitialEntryCount = PP->getNumSourceLocationEntries();
}

PreprocessorLexer::~PreprocessorLexer() = default;

} // namespace quorl
