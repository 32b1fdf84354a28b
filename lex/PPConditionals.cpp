//===- PPConditionals.cpp - #if, #ifdef, #ifndef, #elif, #else, #endif ----===//
//
// The conditional directives: the per-file stack of open conditionals, the
// include-guard detection that rides on the outermost one, and the skipping
// of excluded blocks, a raw scan of the file that only looks at directive
// names and never looks identifiers up.
//
//===----------------------------------------------------------------------===//

#include "basic/DiagnosticIDs.h"
#include "basic/IdentifierTable.h"
#include "lex/MacroInfo.h"
#include "lex/Preprocessor.h"
#include "support/SmallString.h"

using namespace quorl;

namespace {

/// The value the observer gets for an evaluated condition.
enum ConditionValue : unsigned { NotEvaluated = 0, False = 1, True = 2 };

/// Names that long are no conditional directive.
constexpr unsigned MaxDirectiveNameLength = 20;

} // namespace

void Preprocessor::SkipExcludedConditionalBlock(SourceLocation HashTokenLoc,
                                                SourceLocation IfTokenLoc,
                                                bool FoundNonSkipPortion,
                                                bool FoundElse,
                                                SourceLocation ElseLoc) {
  (void)ElseLoc;
  // 1.
  assert(TopFileLexer && "excluded blocks are skipped in files");
  Lexer &L = *TopFileLexer;
  L.pushConditionalLevel(
      {IfTokenLoc, /*WasSkipping=*/false, FoundNonSkipPortion, FoundElse});

  // 2.
  L.LexingRawMode = true;

  // 4.
  Token Tok;
  while (true) {
    L.Lex(Tok);
    // 4.1.
    if (Tok.is(tok::code_completion_point)) {
      if (CompletionHandler)
        CompletionHandler->CompleteInExcludedBlock();
      CompletionReached = true;
      continue;
    }
    // 4.2. The lexer reports the open conditionals at the end of the file.
    if (Tok.is(tok::end_of_file))
      break;
    // 4.3.
    if (Tok.isNot(tok::hash) || !Tok.isAtStartOfLine())
      continue;

    // 4.4.
    L.ParsingPreprocessorDirective = true;
    L.setExtendedTokenMode(0);
    Token NameTok;
    L.Lex(NameTok);
    auto EndLine = [&] {
      L.ParsingPreprocessorDirective = false;
      L.resetExtendedTokenMode();
    };

    // 4.5. Only names that may start with "i" or "e" can matter.
    if (NameTok.isNot(tok::raw_identifier)) {
      EndLine();
      continue;
    }
    char First = NameTok.getRawIdentifierData()[0];
    if (First >= 'a' && First <= 'z' && First != 'i' && First != 'e') {
      EndLine();
      continue;
    }

    // 4.6.
    oxil::SmallString<MaxDirectiveNameLength> Buffer;
    oxil::StringRef Name;
    if (!NameTok.needsCleaning() &&
        NameTok.getLength() < MaxDirectiveNameLength) {
      Name = oxil::StringRef(NameTok.getRawIdentifierData(),
                             NameTok.getLength());
    } else {
      Name = getSpelling(NameTok, Buffer);
      if (Name.size() >= MaxDirectiveNameLength) {
        EndLine();
        continue;
      }
    }

    bool Done = false;
    if (Name == "if" || Name == "ifdef" || Name == "ifndef") {
      // 4.7.
      DiscardUntilEndOfDirective();
      L.pushConditionalLevel({NameTok.getLocation(), /*WasSkipping=*/true,
                              /*FoundNonSkip=*/false, /*FoundElse=*/false});
    } else if (Name == "endif") {
      // 4.8.
      PPConditionalInfo CondInfo;
      L.popConditionalLevel(CondInfo);
      if (!CondInfo.WasSkipping) {
        L.LexingRawMode = false;
        CheckEndOfDirective("endif");
        L.LexingRawMode = true;
        if (Observer)
          Observer->EndifSeen(NameTok.getLocation(), CondInfo.IfLoc);
        Done = true;
      } else {
        DiscardUntilEndOfDirective();
      }
    } else if (Name == "else") {
      // 4.9.
      PPConditionalInfo &CondInfo = L.peekConditionalLevel();
      if (CondInfo.FoundElse)
        Diag(NameTok, diag::err_pp_else_after_else);
      CondInfo.FoundElse = true;
      if (!CondInfo.WasSkipping && !CondInfo.FoundNonSkip) {
        CondInfo.FoundNonSkip = true;
        L.LexingRawMode = false;
        CheckEndOfDirective("else");
        L.LexingRawMode = true;
        if (Observer)
          Observer->ElseSeen(NameTok.getLocation(), CondInfo.IfLoc);
        Done = true;
      } else {
        DiscardUntilEndOfDirective();
      }
    } else if (Name == "elif") {
      // 4.10.
      PPConditionalInfo &CondInfo = L.peekConditionalLevel();
      if (CondInfo.FoundElse)
        Diag(NameTok, diag::err_pp_elif_after_else);
      if (CondInfo.WasSkipping || CondInfo.FoundNonSkip) {
        DiscardUntilEndOfDirective();
      } else {
        L.LexingRawMode = false;
        IdentifierInfo *IfNDefMacro = nullptr;
        ConditionOutcome Cond = EvaluateDirectiveExpression(IfNDefMacro);
        L.LexingRawMode = true;
        // The evaluation may have pushed nothing, but the stack entry is
        // looked up again: the reference must not outlive a push.
        PPConditionalInfo &Top = L.peekConditionalLevel();
        if (Observer)
          Observer->ElifSeen(NameTok.getLocation(), Cond.ConditionRange,
                             Cond.Value ? True : False, Top.IfLoc);
        if (Cond.Value) {
          Top.FoundNonSkip = true;
          Done = true;
        }
      }
    }
    // 4.11, 4.12.
    EndLine();
    if (Done)
      break;
  }

  // 5.
  L.LexingRawMode = false;
  if (Observer)
    Observer->RangeSkipped(SourceRange(HashTokenLoc, L.getSourceLocation()),
                           Tok.getLocation());
}

void Preprocessor::HandleIfDirective(Token &IfToken, const Token &HashToken,
                                     bool ReadAnyTokensBeforeDirective) {
  // 1.
  IdentifierInfo *IfNDefMacro = nullptr;
  ConditionOutcome Cond = EvaluateDirectiveExpression(IfNDefMacro);

  // 2.
  if (TopSourceLexer->getConditionalStackDepth() == 0) {
    if (!ReadAnyTokensBeforeDirective && IfNDefMacro && Cond.Value)
      TopSourceLexer->MIOpt.EnterTopLevelIfndef(IfNDefMacro,
                                                IfToken.getLocation());
    else
      TopSourceLexer->MIOpt.EnterTopLevelConditional();
  }

  // 3.
  if (Observer)
    Observer->IfSeen(IfToken.getLocation(), Cond.ConditionRange,
                     Cond.Value ? True : False);

  // 5.
  if (Cond.Value)
    TopSourceLexer->pushConditionalLevel({IfToken.getLocation(),
                                          /*WasSkipping=*/false,
                                          /*FoundNonSkip=*/true,
                                          /*FoundElse=*/false});
  else
    SkipExcludedConditionalBlock(HashToken.getLocation(),
                                 IfToken.getLocation(),
                                 /*FoundNonSkipPortion=*/false,
                                 /*FoundElse=*/false);
}

void Preprocessor::HandleIfdefDirective(Token &Result, const Token &HashToken,
                                        bool IsIfndef,
                                        bool ReadAnyTokensBeforeDirective) {
  // 1.
  Token DirectiveTok = Result;
  Token MacroNameTok;
  if (ReadMacroName(MacroNameTok, MacroUse::Other)) {
    // Skip as for a false condition, so that the #endif draws no error.
    SkipExcludedConditionalBlock(HashToken.getLocation(),
                                 DirectiveTok.getLocation(),
                                 /*FoundNonSkipPortion=*/false,
                                 /*FoundElse=*/false);
    return;
  }

  // 2.
  CheckEndOfDirective(IsIfndef ? "ifndef" : "ifdef");
  IdentifierInfo *MII = MacroNameTok.getIdentifierInfo();
  MacroDefinition MD = getMacroDefinition(MII);
  MacroInfo *MI = MD.getMacroInfo();

  // 3.
  if (TopSourceLexer->getConditionalStackDepth() == 0) {
    if (!ReadAnyTokensBeforeDirective && !MI && IsIfndef)
      TopSourceLexer->MIOpt.EnterTopLevelIfndef(MII,
                                                MacroNameTok.getLocation());
    else
      TopSourceLexer->MIOpt.EnterTopLevelConditional();
  }

  // 4.
  if (MI)
    markMacroAsUsed(MI);

  // 5.
  if (Observer) {
    if (IsIfndef)
      Observer->IfndefSeen(DirectiveTok.getLocation(), MacroNameTok, MD);
    else
      Observer->IfdefSeen(DirectiveTok.getLocation(), MacroNameTok, MD);
  }

  // 6.
  if (!MI == IsIfndef)
    TopSourceLexer->pushConditionalLevel({DirectiveTok.getLocation(),
                                          /*WasSkipping=*/false,
                                          /*FoundNonSkip=*/true,
                                          /*FoundElse=*/false});
  else
    SkipExcludedConditionalBlock(HashToken.getLocation(),
                                 DirectiveTok.getLocation(),
                                 /*FoundNonSkipPortion=*/false,
                                 /*FoundElse=*/false);
}

void Preprocessor::HandleElifDirective(Token &ElifToken,
                                       const Token &HashToken) {
  // 1. The condition after an entered branch is never evaluated.
  SourceRange ConditionRange = DiscardUntilEndOfDirective();

  // 2.
  PPConditionalInfo CI;
  if (TopSourceLexer->popConditionalLevel(CI)) {
    Diag(ElifToken, diag::err_pp_elif_without_if);
    return;
  }

  // 3.
  if (TopSourceLexer->getConditionalStackDepth() == 0)
    TopSourceLexer->MIOpt.EnterTopLevelConditional();

  // 4.
  if (CI.FoundElse)
    Diag(ElifToken, diag::err_pp_elif_after_else);

  // 5.
  if (Observer)
    Observer->ElifSeen(ElifToken.getLocation(), ConditionRange, NotEvaluated,
                       CI.IfLoc);

  // 6.
  SkipExcludedConditionalBlock(HashToken.getLocation(), CI.IfLoc,
                               /*FoundNonSkipPortion=*/true, CI.FoundElse,
                               ElifToken.getLocation());
}

void Preprocessor::HandleElseDirective(Token &Result, const Token &HashToken) {
  // 1.
  CheckEndOfDirective("else");

  // 2.
  PPConditionalInfo CI;
  if (TopSourceLexer->popConditionalLevel(CI)) {
    Diag(Result, diag::err_pp_else_without_if);
    return;
  }

  // 3.
  if (TopSourceLexer->getConditionalStackDepth() == 0)
    TopSourceLexer->MIOpt.EnterTopLevelConditional();

  // 4.
  if (CI.FoundElse)
    Diag(Result, diag::err_pp_else_after_else);

  // 5.
  if (Observer)
    Observer->ElseSeen(Result.getLocation(), CI.IfLoc);

  // 6.
  SkipExcludedConditionalBlock(HashToken.getLocation(), CI.IfLoc,
                               /*FoundNonSkipPortion=*/true,
                               /*FoundElse=*/true, Result.getLocation());
}

void Preprocessor::HandleEndifDirective(Token &EndifToken) {
  // 1.
  CheckEndOfDirective("endif");

  // 2.
  PPConditionalInfo CondInfo;
  if (TopSourceLexer->popConditionalLevel(CondInfo)) {
    Diag(EndifToken, diag::err_pp_endif_without_if);
    return;
  }

  // 3.
  if (TopSourceLexer->getConditionalStackDepth() == 0)
    TopSourceLexer->MIOpt.ExitTopLevelConditional();

  // 4.
  if (Observer)
    Observer->EndifSeen(EndifToken.getLocation(), CondInfo.IfLoc);
}
