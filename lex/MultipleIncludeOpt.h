//===- MultipleIncludeOpt.h - Include-guard tracking -------------*- C++ -*-===//
//
// The record a file lexer keeps to see whether its whole file is wrapped in
// one include guard. The lexer only notes that a token was read; the
// preprocessor (Preprocessor.h) fills in the rest while it handles the
// conditional directives.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_MULTIPLEINCLUDEOPT_H
#define QUORL_LEX_MULTIPLEINCLUDEOPT_H

#include "basic/SourceLocation.h"

namespace quorl {

class IdentifierInfo;

/// Include-guard state of one file lexer.
class MultipleIncludeOpt {
public:
  MultipleIncludeOpt() = default;

  /// A token other than whitespace, a comment or the end of file was read.
  void ReadToken() {
    ReadAnyTokens = true;
    ImmediatelyAfterTopLevelIfndef = false;
  }

  /// The first conditional of the file is "#ifndef Macro" (or its "#if"
  /// form) at Loc.
  void EnterTopLevelIfndef(const IdentifierInfo *Macro, SourceLocation Loc) {
    if (TheMacro || DidMacroExpansion) {
      Invalidate();
      return;
    }
    ReadAnyTokens = true;
    ImmediatelyAfterTopLevelIfndef = true;
    TheMacro = Macro;
    MacroLoc = Loc;
  }
  /// Any other conditional at the top level spoils the guard.
  void EnterTopLevelConditional() { Invalidate(); }
  /// The top-level #endif: whatever is read after it spoils the guard.
  void ExitTopLevelConditional() {
    if (!TheMacro) {
      Invalidate();
      return;
    }
    ReadAnyTokens = false;
    ImmediatelyAfterTopLevelIfndef = false;
  }
  void Invalidate() {
    ReadAnyTokens = true;
    ImmediatelyAfterTopLevelIfndef = false;
    TheMacro = nullptr;
    DefinedMacro = nullptr;
  }

  bool getHasReadAnyTokensVal() const { return ReadAnyTokens; }
  bool getImmediatelyAfterTopLevelIfndef() const {
    return ImmediatelyAfterTopLevelIfndef;
  }
  bool getDidMacroExpansion() const { return DidMacroExpansion; }
  const IdentifierInfo *getControllingMacro() const { return TheMacro; }
  const IdentifierInfo *getDefinedMacro() const { return DefinedMacro; }
  SourceLocation getMacroLoc() const { return MacroLoc; }
  SourceLocation getDefinedLoc() const { return DefinedLoc; }

private:
  friend class Preprocessor;

  bool ReadAnyTokens = false;
  bool ImmediatelyAfterTopLevelIfndef = false;
  bool DidMacroExpansion = false;
  const IdentifierInfo *TheMacro = nullptr;
  const IdentifierInfo *DefinedMacro = nullptr;
  SourceLocation MacroLoc;
  SourceLocation DefinedLoc;
};

} // namespace quorl

#endif
