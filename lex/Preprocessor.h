//===- Preprocessor.h - What the lexer hands over to the preprocessor -*- C++ -*-===//
//
// The preprocessor as the lexer (Lexer.h) sees it: the operations a lexer
// with an owning preprocessor calls at directives, identifiers, comments,
// the end of its file and code-completion points, and the state it reads.
// A raw lexer never has a preprocessor, so the formatter reaches none of
// this. Directive handling, macro expansion and the include stack belong to
// the preprocessor proper, which this class does not carry yet: those
// operations end the process when they are reached.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_PREPROCESSOR_H
#define QUORL_LEX_PREPROCESSOR_H

#include "basic/Diagnostic.h"
#include "basic/LangOptions.h"
#include "basic/SourceLocation.h"
#include "lex/PreprocessorLexer.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"

namespace quorl {

class IdentifierInfo;
class IdentifierTable;
class SourceManager;
class TargetInfo;
class Token;

class Preprocessor {
public:
  Preprocessor(DiagnosticsEngine &Diags, const LangOptions &LangOpts,
               SourceManager &SM, IdentifierTable &Identifiers);
  Preprocessor(const Preprocessor &) = delete;
  Preprocessor &operator=(const Preprocessor &) = delete;
  ~Preprocessor();

  // State the lexer reads.
  DiagnosticsEngine &getDiagnostics() const { return Diags; }
  SourceManager &getSourceManager() const { return SM; }
  const LangOptions &getLangOpts() const { return LangOpts; }
  /// The target, which must have been set.
  const TargetInfo &getTargetInfo() const { return *Target; }
  void setTargetInfo(const TargetInfo &T) { Target = &T; }
  /// The source manager's current number of local entries.
  unsigned getNumSourceLocationEntries() const;
  bool isPreprocessedOutput() const { return PreprocessedOutput; }
  /// Whether comments are returned as tokens outside directives.
  bool getCommentRetentionState() const { return KeepComments; }
  bool isCodeCompletionEnabled() const { return CodeCompletionFile.isValid(); }
  SourceLocation getCodeCompletionLoc() const { return CodeCompletionLoc; }
  SourceLocation getCodeCompletionFileLoc() const {
    return CodeCompletionFileLoc;
  }
  /// Whether "<#...#>" is lexed as an editor placeholder.
  bool lexEditorPlaceholders() const { return LexEditorPlaceholders; }
  bool hadModuleLoaderFatalFailure() const { return ModuleLoaderFailed; }
  bool isRecordingPreamble() const { return RecordingPreamble; }

  /// Starts a diagnostic in the preprocessor's diagnostics engine.
  DiagnosticBuilder Diag(SourceLocation Loc, unsigned DiagID) const;

  // Hand-over points of the lexer.

  /// Handles the directive whose "#" token is Result.
  void HandleDirective(Token &Result);
  /// Leaves the current file; true when Result is complete.
  bool HandleEndOfFile(Token &Result, bool IsEndOfPragma);
  /// No file lexer but the main file's is on the include stack.
  bool isInPrimaryFile() const;
  /// Receives a copy of the lexer's open conditionals while a preamble is
  /// recorded or replayed.
  void setRecordedPreambleConditionalStack(
      const oxil::SmallVectorImpl<PPConditionalInfo> &Stack);
  /// Interns the raw identifier in Result, makes it an identifier or
  /// keyword token and returns its entry.
  IdentifierInfo *LookUpIdentifierInfo(Token &Result) const;
  /// Handles an identifier whose entry needs it; true when Result is
  /// complete.
  bool HandleIdentifier(Token &Result);
  /// Offers a comment to the comment handlers; true when Result now holds
  /// the next token.
  bool HandleComment(Token &Result, SourceRange Comment);
  /// Copies Str into scratch space and points Result at the copy.
  void CreateString(oxil::StringRef Str, Token &Tok,
                    SourceLocation ExpansionLocStart = SourceLocation(),
                    SourceLocation ExpansionLocEnd = SourceLocation());
  void CodeCompleteNaturalLanguage();
  void CodeCompleteIncludedFile(oxil::StringRef Dir, bool IsAngled);
  /// Interns Name in the preprocessor's identifier table.
  IdentifierInfo *getIdentifierInfo(oxil::StringRef Name) const;
  void setCodeCompletionIdentifierInfo(IdentifierInfo *Filter) {
    CodeCompletionII = Filter;
  }
  void setCodeCompletionTokenRange(SourceLocation Start, SourceLocation End) {
    CodeCompletionTokenRange = SourceRange(Start, End);
  }
  IdentifierInfo *getCodeCompletionFilter() const { return CodeCompletionII; }
  SourceRange getCodeCompletionTokenRange() const {
    return CodeCompletionTokenRange;
  }

  // Switches set by the preprocessor's client.
  void setPreprocessedOutput(bool V) { PreprocessedOutput = V; }
  void SetCommentRetentionState(bool V) { KeepComments = V; }
  void setLexEditorPlaceholders(bool V) { LexEditorPlaceholders = V; }
  /// Turns code completion on at Loc in File (FileLoc is File's start).
  void setCodeCompletionPoint(FileID File, SourceLocation FileLoc,
                              SourceLocation Loc) {
    CodeCompletionFile = File;
    CodeCompletionFileLoc = FileLoc;
    CodeCompletionLoc = Loc;
  }

private:
  DiagnosticsEngine &Diags;
  const LangOptions &LangOpts;
  SourceManager &SM;
  IdentifierTable &Identifiers;
  const TargetInfo *Target = nullptr;
  bool PreprocessedOutput = false;
  bool KeepComments = false;
  bool LexEditorPlaceholders = true;
  bool ModuleLoaderFailed = false;
  bool RecordingPreamble = false;
  FileID CodeCompletionFile;
  SourceLocation CodeCompletionFileLoc;
  SourceLocation CodeCompletionLoc;
  IdentifierInfo *CodeCompletionII = nullptr;
  SourceRange CodeCompletionTokenRange;
  oxil::SmallVector<PPConditionalInfo, 4> PreambleConditionalStack;
};

} // namespace quorl

#endif
