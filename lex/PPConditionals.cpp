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
#include "support/MemoryBuffer.h"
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
  // 1. A skip resumed after a preamble has its record on the stack already.
  // (Until the replay the record waits; skips before it push as usual.)
  assert(TopFileLexer && "excluded blocks are skipped in files");
  Lexer &L = *TopFileLexer;
  if (PreambleConditionalStack.Skip &&
      PreambleConditionalStack.State == PreambleState::Off)
    PreambleConditionalStack.Skip.reset();
  else
    L.pushConditionalLevel(
        {IfTokenLoc, /*WasSkipping=*/false, FoundNonSkipPortion, FoundElse});

  // 2.
  L.RawMode = true;

  // 3.
  if (std::optional<unsigned> Skip =
          getSkippedRangeForExcludedConditionalBlock(HashTokenLoc))
    L.skipOver(*Skip);

  // 4.
  Token Tok;
  bool CutByPreamble = false;
  while (true) {
    L.Lex(Tok);
    // 4.1.
    if (Tok.is(tok::code_completion_point)) {
      if (CompletionHandler)
        CompletionHandler->CompleteInExcludedBlock();
      CompletionReached = true;
      continue;
    }
    // 4.2. The lexer reports the open conditionals at the end of the file;
    // a preamble's end is where a later run resumes the skip.
    if (Tok.is(tok::end_of_file)) {
      if (isRecordingPreamble() && isInPrimaryFile()) {
        PreambleConditionalStack.Skip = SkipRecord{
            HashTokenLoc, IfTokenLoc, FoundNonSkipPortion, FoundElse, ElseLoc};
        CutByPreamble = true;
      }
      break;
    }
    // 4.3.
    if (Tok.isNot(tok::hash) || !Tok.isAtStartOfLine())
      continue;

    // 4.4.
    L.ParsingDirective = true;
    L.setExtendedTokenMode(0);
    Token NameTok;
    L.Lex(NameTok);
    auto EndLine = [&] {
      L.ParsingDirective = false;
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
        L.RawMode = false;
        CheckEndOfDirective("endif");
        L.RawMode = true;
        if (Observer)
          Observer->EndifSeen(NameTok.getLocation(), CondInfo.IfLocation);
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
        L.RawMode = false;
        CheckEndOfDirective("else");
        L.RawMode = true;
        if (Observer)
          Observer->ElseSeen(NameTok.getLocation(), CondInfo.IfLocation);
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
        L.RawMode = false;
        IdentifierInfo *IfNDefMacro = nullptr;
        ConditionOutcome Cond = EvaluateDirectiveExpression(IfNDefMacro);
        L.RawMode = true;
        // The evaluation may have pushed nothing, but the stack entry is
        // looked up again: the reference must not outlive a push.
        PPConditionalInfo &Top = L.peekConditionalLevel();
        if (Observer)
          Observer->ElifSeen(NameTok.getLocation(), Cond.ConditionRange,
                             Cond.Value ? True : False, Top.IfLocation);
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
  L.RawMode = false;
  if (Observer && !CutByPreamble)
    Observer->RangeSkipped(SourceRange(HashTokenLoc, L.getSourceLocation()),
                           Tok.getLocation());
}

std::optional<unsigned>
Preprocessor::getSkippedRangeForExcludedConditionalBlock(
    SourceLocation HashLoc) {
  if (!Settings.SkipMappings || HashLoc.isMacroID())
    return std::nullopt;
  std::pair<FileID, unsigned> Decomposed = SM.getDecomposedLoc(HashLoc);
  bool Invalid = false;
  const oxil::MemoryBuffer *Buffer =
      SM.getBuffer(Decomposed.first, SourceLocation(), &Invalid);
  if (Invalid || !Buffer)
    Buffer = SM.getFakeBufferForRecovery();
  auto Mapping = Settings.SkipMappings->find(Buffer);
  if (Mapping == Settings.SkipMappings->end())
    return std::nullopt;
  auto Entry = Mapping->second.find(Decomposed.second);
  if (Entry == Mapping->second.end())
    return std::nullopt;
  // The lexer has already moved past the "#" and the directive's line.
  unsigned Moved = static_cast<unsigned>(TopFileLexer->getBufferLocation() -
                                         Buffer->getBufferStart()) -
                   Decomposed.second;
  return Entry->second - Moved;
}

bool Preprocessor::keepsExcludedBlock(SourceLocation DirectiveLoc) const {
  return Settings.KeepExcludedBlocks && SM.isInMainFile(DirectiveLoc);
}

void Preprocessor::HandleIfDirective(Token &IfToken, const Token &HashToken,
                                     bool ReadAnyTokensBeforeDirective) {
  // 1.
  IdentifierInfo *IfNDefMacro = nullptr;
  ConditionOutcome Cond = EvaluateDirectiveExpression(IfNDefMacro);

  // 2.
  if (TopSourceLexer->getConditionalStackDepth() == 0) {
    if (!ReadAnyTokensBeforeDirective && IfNDefMacro && Cond.Value)
      TopSourceLexer->GuardTracker.EnterTopLevelIfndef(IfNDefMacro,
                                                IfToken.getLocation());
    else
      TopSourceLexer->GuardTracker.EnterTopLevelConditional();
  }

  // 3.
  if (Observer)
    Observer->IfSeen(IfToken.getLocation(), Cond.ConditionRange,
                     Cond.Value ? True : False);

  // 4.
  bool KeepExcluded = keepsExcludedBlock(IfToken.getLocation());

  // 5. Under single-file parsing a condition on unknown names enters every
  // branch.
  if (Settings.SingleFileParse && Cond.SawUndefinedIdentifier)
    TopSourceLexer->pushConditionalLevel({IfToken.getLocation(),
                                          /*WasSkipping=*/false,
                                          /*FoundNonSkip=*/false,
                                          /*FoundElse=*/false});
  else if (Cond.Value || KeepExcluded)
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
      TopSourceLexer->GuardTracker.EnterTopLevelIfndef(MII,
                                                MacroNameTok.getLocation());
    else
      TopSourceLexer->GuardTracker.EnterTopLevelConditional();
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
  if (Settings.SingleFileParse && !MI)
    TopSourceLexer->pushConditionalLevel({DirectiveTok.getLocation(),
                                          /*WasSkipping=*/false,
                                          /*FoundNonSkip=*/false,
                                          /*FoundElse=*/false});
  else if (!MI == IsIfndef || keepsExcludedBlock(DirectiveTok.getLocation()))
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
    TopSourceLexer->GuardTracker.EnterTopLevelConditional();

  // 4.
  if (CI.FoundElse)
    Diag(ElifToken, diag::err_pp_elif_after_else);

  // 5.
  if (Observer)
    Observer->ElifSeen(ElifToken.getLocation(), ConditionRange, NotEvaluated,
                       CI.IfLocation);

  // 6.
  if ((Settings.SingleFileParse && !CI.FoundNonSkip) ||
      keepsExcludedBlock(ElifToken.getLocation())) {
    TopSourceLexer->pushConditionalLevel({ElifToken.getLocation(),
                                          /*WasSkipping=*/false,
                                          /*FoundNonSkip=*/false,
                                          /*FoundElse=*/false});
    return;
  }
  SkipExcludedConditionalBlock(HashToken.getLocation(), CI.IfLocation,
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
    TopSourceLexer->GuardTracker.EnterTopLevelConditional();

  // 4.
  if (CI.FoundElse)
    Diag(Result, diag::err_pp_else_after_else);

  // 5.
  if (Observer)
    Observer->ElseSeen(Result.getLocation(), CI.IfLocation);

  // 6.
  if ((Settings.SingleFileParse && !CI.FoundNonSkip) ||
      keepsExcludedBlock(Result.getLocation())) {
    TopSourceLexer->pushConditionalLevel({CI.IfLocation, /*WasSkipping=*/false,
                                          /*FoundNonSkip=*/false,
                                          /*FoundElse=*/true});
    return;
  }
  SkipExcludedConditionalBlock(HashToken.getLocation(), CI.IfLocation,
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
    TopSourceLexer->GuardTracker.ExitTopLevelConditional();

  // 4.
  if (Observer)
    Observer->EndifSeen(EndifToken.getLocation(), CondInfo.IfLocation);
}
