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

void PreprocessorLexer::LexIncludeFilename(Token &FilenameTok) {
  // The read may push a macro expansion; this lexer stays alive beneath it,
  // so the switch is turned off again here either way.
  ReadingFileName = true;
  if (RawMode)
    IndirectLex(FilenameTok);
  else
    PP->Lex(FilenameTok);
  ReadingFileName = false;
}

} // namespace quorl
