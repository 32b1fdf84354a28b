//===- TokenLexer.h - Tokens of a macro expansion or array ------*- C++ -*-===//
//
// TokenLexer is the lexer the preprocessor (Preprocessor.h) stacks while it
// returns the tokens of one macro expansion or of an entered token array.
// For a function-like macro it substitutes the call's arguments (MacroArgs.h)
// into the body once; while returning tokens it pastes "##", gives each
// token its place in the expansion and sends identifiers back for further
// expansion.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_TOKENLEXER_H
#define QUORL_LEX_TOKENLEXER_H

#include "basic/SourceLocation.h"
#include "basic/Token.h"
#include "support/ArrayRef.h"
#include "support/SmallVector.h"

#include <cstddef>

namespace quorl {

class IdentifierInfo;
class MacroArgs;
class MacroInfo;
class Preprocessor;
class VAOptExpansionContext;

class TokenLexer {
public:
  explicit TokenLexer(Preprocessor &PP) : PP(PP) {}
  TokenLexer(const TokenLexer &) = delete;
  TokenLexer &operator=(const TokenLexer &) = delete;
  ~TokenLexer() { destroy(); }

  /// Sets up for the expansion of MI named by Tok, ending at ELEnd.
  void Init(Token &Tok, SourceLocation ELEnd, MacroInfo *MI,
            MacroArgs *Actuals);
  /// Sets up for an entered token array.
  void Init(const Token *TokArray, unsigned NumToks,
            bool DisableMacroExpansion, bool OwnsTokens, bool IsReinject);

  /// Frees an owned array and recycles the argument record.
  void destroy();

  /// Fills Tok; false when the caller must lex again.
  bool Lex(Token &Tok);
  /// 2 when no token is left, 1 when the next one is "(", else 0.
  unsigned isNextTokenLParen() const;
  bool isParsingPreprocessorDirective() const;
  void PropagateLineStartLeadingSpaceInfo(const Token &Result) {
    StartsLine = Result.isAtStartOfLine();
    LeadingSpace = Result.hasLeadingSpace();
  }
  const MacroInfo *getExpandedMacro() const { return ExpandedMacro; }

private:
  friend class Preprocessor;

  /// The tokens returned. A substituted body lives in the preprocessor's
  /// expanded-token store, which may move as it grows: it is found through
  /// its index each time, never kept as a pointer.
  const Token *tokens() const;
  bool isAtEnd() const { return NextIndex == TokenCount; }

  bool pasteTokens(Token &Tok);
  bool pasteTokens(Token &LHSTok, oxil::ArrayRef<Token> TokenStream,
                   unsigned int &CurIdx);
  void HandleMicrosoftCommentPaste(Token &Tok, SourceLocation OpLoc);
  SourceLocation getExpansionLocForMacroDefLoc(SourceLocation Loc) const;
  void updateLocForMacroArgTokens(SourceLocation ArgIdSpellLoc, Token *Begin,
                                  Token *End);
  bool MaybeRemoveCommaBeforeVaArgs(oxil::SmallVectorImpl<Token> &ResultToks,
                                    bool HasPasteOperator, MacroInfo *Macro,
                                    unsigned MacroArgNo);
  void stringifyVAOPTContents(oxil::SmallVectorImpl<Token> &ResultToks,
                              const VAOptExpansionContext &VCtx,
                              SourceLocation VAOPTClosingParenLoc);
  void ExpandFunctionArguments();

  MacroInfo *ExpandedMacro = nullptr;
  MacroArgs *Arguments = nullptr;
  Preprocessor &PP;
  const Token *TokenArray = nullptr; // when the tokens are not in the store
  size_t StoreIndex = 0;             // when they are
  bool TokensInStore = false;
  unsigned TokenCount = 0;
  unsigned NextIndex = 0;
  SourceLocation ExpansionBegin, ExpansionEnd;
  SourceLocation ChunkStart;
  unsigned OffsetAtStart = 0;
  SourceLocation DefinitionStart;
  unsigned DefinitionSpan = 0;
  bool StartsLine = false;
  bool LeadingSpace = false;
  bool SpaceForNextToken = false;
  bool OwnsTokenArray = false;
  bool ExpansionDisabled = false;
  bool ReplaysTokens = false;
};

} // namespace quorl

#endif
