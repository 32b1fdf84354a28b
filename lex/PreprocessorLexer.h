//===- PreprocessorLexer.h - The base of file lexers -------------*- C++ -*-===//
//
// PreprocessorLexer holds what the preprocessor (Preprocessor.h) needs of
// any lexer of a file: the owning preprocessor, the file, the directive and
// raw-mode switches, the include-guard tracker and the stack of open
// conditional directives. The raw lexer (Lexer.h) derives from it.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_PREPROCESSORLEXER_H
#define QUORL_LEX_PREPROCESSORLEXER_H

#include "basic/SourceLocation.h"
#include "lex/IncludeGuardTracker.h"
#include "support/SmallVector.h"

#include <cassert>

namespace quorl {

class Preprocessor;
class Token;

/// One open conditional directive (#if, #ifdef, #ifndef).
struct PPConditionalInfo {
  SourceLocation IfLocation; // where the opening directive is
  bool WasSkipping = false;  // the enclosing code was being skipped
  bool FoundNonSkip = false; // a branch has been taken
  bool FoundElse = false;    // #else has been seen
};

class PreprocessorLexer {
  virtual void anchor();

protected:
  /// A lexer without a preprocessor (every raw lexer).
  PreprocessorLexer() = default;
  /// The preprocessor's own lexer of a file; records the source manager's
  /// current number of entries.
  PreprocessorLexer(Preprocessor *PP, FileID FID);

public:
  virtual ~PreprocessorLexer();

  /// Lexes the next token, whatever the kind of lexer.
  virtual void IndirectLex(Token &Result) = 0;
  /// The location of the next character to lex.
  virtual SourceLocation getSourceLocation() = 0;

  /// The owning preprocessor, null for a raw lexer.
  Preprocessor *getPP() const { return PP; }
  FileID getFileID() const { return FID; }
  unsigned getInitialEntryCount() const { return InitialEntryCount; }
  bool isLexingRawMode() const { return RawMode; }
  bool isParsingPreprocessorDirective() const {
    return ParsingDirective;
  }
  const IncludeGuardTracker &getGuardTracker() const { return GuardTracker; }
  /// Reads one token as an include file name, so that "<...>" is one
  /// header name.
  void LexIncludeFilename(Token &FilenameTok);

  // The stack of open conditionals, managed by the preprocessor.
  void pushConditionalLevel(const PPConditionalInfo &CI) {
    OpenConditionals.push_back(CI);
  }
  /// Pops the innermost level into CI; false when there was one.
  bool popConditionalLevel(PPConditionalInfo &CI) {
    if (OpenConditionals.empty())
      return true;
    CI = OpenConditionals.pop_back_val();
    return false;
  }
  PPConditionalInfo &peekConditionalLevel() {
    assert(!OpenConditionals.empty() && "no open conditional");
    return OpenConditionals.back();
  }
  unsigned getConditionalStackDepth() const { return OpenConditionals.size(); }
  const oxil::SmallVectorImpl<PPConditionalInfo> &getConditionalStack() const {
    return OpenConditionals;
  }

protected:
  friend class Preprocessor;

  Preprocessor *PP = nullptr;
  FileID FID;
  unsigned InitialEntryCount = 0;
  bool ParsingDirective = false;
  bool ReadingFileName = false;
  bool RawMode = false;
  IncludeGuardTracker GuardTracker;
  oxil::SmallVector<PPConditionalInfo, 4> OpenConditionals;
};

} // namespace quorl

#endif
