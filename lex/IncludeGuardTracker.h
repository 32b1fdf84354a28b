//===- IncludeGuardTracker.h - Include-guard tracking -----------*- C++ -*-===//
//
// The record a file lexer keeps to see whether its whole file is wrapped in
// one include guard. The lexer only notes that a token was read; the
// preprocessor (Preprocessor.h) fills in the rest while it handles the
// conditional directives.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_INCLUDEGUARDTRACKER_H
#define QUORL_LEX_INCLUDEGUARDTRACKER_H

#include "basic/SourceLocation.h"

namespace quorl {

class IdentifierInfo;

/// Include-guard state of one file lexer.
class IncludeGuardTracker {
public:
  IncludeGuardTracker() = default;

  /// A token other than whitespace, a comment or the end of file was read.
  void ReadToken() {
    TokensRead = true;
    RightAfterTopIfndef = false;
  }

  /// The first conditional of the file is "#ifndef Macro" (or its "#if"
  /// form) at Loc.
  void EnterTopLevelIfndef(const IdentifierInfo *Macro, SourceLocation Loc) {
    if (GuardMacro || MacroExpansionSeen) {
      Invalidate();
      return;
    }
    TokensRead = true;
    RightAfterTopIfndef = true;
    GuardMacro = Macro;
    GuardLocation = Loc;
  }
  /// Any other conditional at the top level spoils the guard.
  void EnterTopLevelConditional() { Invalidate(); }
  /// The top-level #endif: whatever is read after it spoils the guard.
  void ExitTopLevelConditional() {
    if (!GuardMacro) {
      Invalidate();
      return;
    }
    TokensRead = false;
    RightAfterTopIfndef = false;
  }
  void Invalidate() {
    TokensRead = true;
    RightAfterTopIfndef = false;
    GuardMacro = nullptr;
    DefinedMacro = nullptr;
  }

  bool getTokensRead() const { return TokensRead; }
  bool getRightAfterTopIfndef() const {
    return RightAfterTopIfndef;
  }
  bool getMacroExpansionSeen() const { return MacroExpansionSeen; }
  const IdentifierInfo *getGuardMacro() const { return GuardMacro; }
  const IdentifierInfo *getDefinedMacro() const { return DefinedMacro; }
  SourceLocation getGuardLocation() const { return GuardLocation; }
  SourceLocation getDefinedLocation() const { return DefinedLocation; }

private:
  friend class Preprocessor;

  bool TokensRead = false;
  bool RightAfterTopIfndef = false;
  bool MacroExpansionSeen = false;
  const IdentifierInfo *GuardMacro = nullptr;
  const IdentifierInfo *DefinedMacro = nullptr;
  SourceLocation GuardLocation;
  SourceLocation DefinedLocation;
};

} // namespace quorl

#endif
