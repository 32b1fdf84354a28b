//===- Preprocessor.h - The macro-expanding token source --------*- C++ -*-===//
//
// Preprocessor hands out fully preprocessed tokens of the C family: it keeps
// a stack of lexers (file lexers, Lexer.h; token streams over macro bodies
// and entered arrays, TokenLexer.h; a lookahead cache), dispatches
// directives, keeps every macro name's history (MacroInfo.h) and expands
// macro uses (MacroArgs.h). The raw lexer hands over to it at directives,
// identifiers, comments and the end of its buffer. The formatter never
// builds one.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_PREPROCESSOR_H
#define QUORL_LEX_PREPROCESSOR_H

#include "basic/Diagnostic.h"
#include "basic/LangOptions.h"
#include "basic/Module.h"
#include "basic/SourceLocation.h"
#include "basic/Token.h"
#include "lex/Lexer.h"
#include "lex/MacroInfo.h"
#include "lex/ModuleMap.h"
#include "lex/ModuleProvider.h"
#include "lex/Pragma.h"
#include "lex/PreprocessorLexer.h"
#include "lex/PreprocessorSettings.h"
#include "lex/ScratchBuffer.h"
#include "lex/TokenLexer.h"
#include "support/Allocator.h"
#include "support/ArrayRef.h"
#include "support/DenseMap.h"
#include "support/Optional.h"
#include "support/SmallPtrSet.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"
#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"

#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class DirectoryEntry;
class DirectoryLookup;
class FileEntry;
class FileEntryRef;
class FileManager;
class HeaderSearch;
class IdentifierInfo;
class IdentifierTable;
class MacroArgs;
class SourceManager;
class TargetInfo;

/// What is on top of the lexer stack.
enum class LexerKind : uint32_t {
  FileLexer = 0,         // a raw lexer over a buffer
  TokenStream = 1,       // a token lexer (macro body or entered tokens)
  Caching = 2,           // the lookahead cache
  AfterModuleImport = 3, // the module-import reader reads the next token
};

/// What a macro name is read for.
enum class MacroUse { Other = 0, Define = 1, Undefine = 2 };

/// The kind of translation unit being preprocessed.
enum class UnitKind { Complete = 0, Prefix = 1, Module = 2 };

/// Why the current file changed.
enum class FileChangeReason {
  EnterFile = 0,
  ExitFile = 1,
  SystemHeaderPragma = 2,
  RenameFile = 3,
};

/// Told of what the preprocessor meets; every operation does nothing by
/// default.
class PreprocessorObserver {
public:
  virtual ~PreprocessorObserver();
  virtual void FileTransition(SourceLocation, FileChangeReason,
                              SrcMgr::CharacteristicKind, FileID) {}
  /// An include named a file that is known to add nothing.
  virtual void IncludeSkipped(const FileEntry &, const Token &,
                              SrcMgr::CharacteristicKind) {}
  /// An include names no file; true when RecoveryPath names a directory
  /// to search as well.
  virtual bool HeaderMissing(oxil::StringRef,
                             oxil::SmallVectorImpl<char> &RecoveryPath) {
    (void)RecoveryPath;
    return false;
  }
  /// An include directive was read: hash, directive, name as looked up,
  /// angled, the name's range, the file (or null), search and relative
  /// path, the module imported instead (or null), the file's kind.
  virtual void IncludeSeen(SourceLocation, const Token &, oxil::StringRef,
                           bool, CharSourceRange, const FileEntry *,
                           oxil::StringRef, oxil::StringRef, const Module *,
                           SrcMgr::CharacteristicKind) {}
  virtual void SubmoduleBegun(Module *, SourceLocation, bool) {}
  virtual void SubmoduleEnded(Module *, SourceLocation, bool) {}
  /// An import declaration was read; the module is null when none loaded.
  virtual void ModuleImported(SourceLocation, ModuleIdPath, const Module *) {}
  virtual void MacroExpanded(const Token &, const MacroDefinition &,
                             SourceRange, const MacroArgs *) {}
  virtual void DefineSeen(const Token &, const MacroDirective *) {}
  virtual void UndefSeen(const Token &, const MacroDefinition &,
                         const MacroDirective *) {}
  virtual void DefinedChecked(const Token &, const MacroDefinition &,
                              SourceRange) {}
  /// __has_include or __has_include_next looked a name up.
  virtual void HasIncludeChecked(SourceLocation, oxil::StringRef, bool,
                                 const FileEntry *,
                                 SrcMgr::CharacteristicKind) {}
  virtual void IfSeen(SourceLocation, SourceRange, unsigned) {}
  virtual void ElifSeen(SourceLocation, SourceRange, unsigned,
                        SourceLocation) {}
  virtual void IfdefSeen(SourceLocation, const Token &,
                         const MacroDefinition &) {}
  virtual void IfndefSeen(SourceLocation, const Token &,
                          const MacroDefinition &) {}
  virtual void ElseSeen(SourceLocation, SourceLocation) {}
  virtual void EndifSeen(SourceLocation, SourceLocation) {}
  virtual void RangeSkipped(SourceRange, SourceLocation) {}
  virtual void IdentSeen(SourceLocation, oxil::StringRef) {}
  virtual void PragmaSeen(SourceLocation, PragmaIntroducer::Kind) {}
};

/// What the condition of an #if or #elif came to.
struct ConditionOutcome {
  bool Value = false;
  bool SawUndefinedIdentifier = false;
  SourceRange ConditionRange;
};

/// Sees each comment; true when it pushed tokens that are to be lexed now.
class CommentWatcher {
public:
  virtual ~CommentWatcher();
  virtual bool CommentSeen(Preprocessor &PP, SourceRange Comment) = 0;
};

/// Told of code-completion points met by the preprocessor.
class PreprocessorCompletionHandler {
public:
  virtual ~PreprocessorCompletionHandler();
  virtual void CompleteDirective(bool) {}
  virtual void CompleteInExcludedBlock() {}
  virtual void CompleteMacroName(bool) {}
  virtual void CompletePreprocessorExpression() {}
  virtual void CompleteMacroArgument(IdentifierInfo *, MacroInfo *,
                                     unsigned) {}
  virtual void CompleteIncludedFile(oxil::StringRef, bool) {}
  virtual void CompleteNaturalLanguage() {}
};

/// A source of identifiers read from elsewhere (a precompiled unit).
class ExternalPreprocessorSource {
public:
  virtual ~ExternalPreprocessorSource();
  virtual void ReadDefinedMacros() = 0;
  virtual void updateOutOfDateIdentifier(IdentifierInfo &II) = 0;
  /// The identifier of an external number (a header's guard macro).
  virtual IdentifierInfo *GetIdentifier(unsigned ID) = 0;
};

class Preprocessor {
public:
  /// The history of one macro name in one submodule state: the latest
  /// directive, or, once module macros matter, a record with the active
  /// module macros as well.
  struct ModuleMacroInfo {
    explicit ModuleMacroInfo(MacroDirective *MD) : MD(MD) {}
    MacroDirective *MD;
    oxil::SmallVector<ModuleMacro *, 1> ActiveModuleMacros;
    unsigned ActiveModuleMacrosGeneration = 0;
    bool IsAmbiguous = false;
    oxil::SmallVector<ModuleMacro *, 1> OverriddenMacros;
  };
  class MacroState {
  public:
    MacroState() = default;
    explicit MacroState(MacroDirective *MD) : Latest(MD) {}

    MacroDirective *getLatest() const { return Info ? Info->MD : Latest; }
    void setLatest(MacroDirective *MD) {
      if (Info)
        Info->MD = MD;
      else
        Latest = MD;
    }
    /// The module form, brought up to date; null without modules.
    ModuleMacroInfo *getModuleInfo(Preprocessor &PP, const IdentifierInfo *II);
    oxil::ArrayRef<ModuleMacro *> getOverriddenMacros() const {
      if (Info)
        return Info->OverriddenMacros;
      return {};
    }
    /// Replaces the overridden list; the first non-empty list turns the
    /// state into its module form.
    void setOverriddenMacros(Preprocessor &PP,
                             oxil::ArrayRef<ModuleMacro *> Overrides);

  private:
    MacroDirective *Latest = nullptr;
    ModuleMacroInfo *Info = nullptr;
  };
  /// The macro states and visible modules of one submodule, or of the code
  /// outside every submodule.
  struct SubmoduleState {
    oxil::DenseMap<const IdentifierInfo *, MacroState> MacroStates;
    VisibleModuleSet VisibleSet;
  };

  /// Headers finds the files that includes name; it outlives the
  /// preprocessor unless handed over with setHeaderSearchOwned.
  Preprocessor(DiagnosticsEngine &Diags, const LangOptions &LangOpts,
               SourceManager &SM, HeaderSearch &Headers,
               IdentifierTable &Identifiers);
  Preprocessor(const Preprocessor &) = delete;
  Preprocessor &operator=(const Preprocessor &) = delete;
  ~Preprocessor();

  //===--------------------------------------------------------------------===//
  // State the lexers and the directive handlers read.

  DiagnosticsEngine &getDiagnostics() const { return Diags; }
  SourceManager &getSourceManager() const { return SM; }
  const LangOptions &getLangOpts() const { return LangOpts; }
  IdentifierTable &getIdentifierTable() const { return Identifiers; }
  HeaderSearch &getHeaderSearchInfo() const { return Headers; }
  FileManager &getFileManager() const;
  oxil::BumpPtrAllocator &getPreprocessorAllocator() { return BP; }
  /// The target, which must have been set.
  const TargetInfo &getTargetInfo() const { return *Target; }
  void setTargetInfo(const TargetInfo &T) { Target = &T; }
  /// The source manager's current number of local entries.
  unsigned getNumSourceLocationEntries() const;
  bool isPreprocessedOutput() const { return ProducesText; }
  /// Whether comments are returned as tokens outside directives.
  bool getCommentRetentionState() const { return KeepCommentTokens; }
  bool isCodeCompletionEnabled() const { return CompletionFile.isValid(); }
  SourceLocation getCodeCompletionLoc() const { return CompletionLocation; }
  SourceLocation getCodeCompletionFileLoc() const {
    return CompletionFileStart;
  }
  bool isCodeCompletionReached() const { return CompletionReached; }
  /// Whether "<#...#>" is lexed as an editor placeholder.
  bool lexEditorPlaceholders() const { return LexEditorPlaceholders; }
  bool hadModuleLoaderFatalFailure() const {
    return Provider && Provider->HadFatalFailure;
  }
  bool isRecordingPreamble() const {
    return PreambleConditionalStack.State == PreambleState::Recording;
  }
  bool isPreExpandingArgument() const { return PreExpandingArgument; }
  bool isReadingMacroArguments() const { return ReadingMacroArguments; }
  bool isMacroExpansionDisabled() const { return MacroExpansionDisabled; }
  unsigned getFilesEntered() const { return FilesEntered; }
  unsigned getDeepestIncludeStack() const { return DeepestIncludeStack; }
  unsigned getIncludeStackDepth() const { return IncludeMacroStack.size(); }
  LexerKind getCurLexerKind() const { return TopKind; }
  unsigned getNumParkedTokenStreams() const { return ParkedTokenStreamCount; }
  /// How many tokens the expanded-token store holds now.
  size_t getExpandedTokenStoreSize() const { return ExpandedTokens.size(); }

  /// Whether II is a macro defined by module M itself, in M's own macro
  /// state.
  bool isMacroDefinedInLocalModule(const IdentifierInfo *II, Module *M) const;
  /// The module being built, found through header search; null when none
  /// is.
  Module *getCurrentModule();

  /// Starts a diagnostic in the preprocessor's diagnostics engine.
  DiagnosticBuilder Diag(SourceLocation Loc, unsigned DiagID) const;
  DiagnosticBuilder Diag(const Token &Tok, unsigned DiagID) const {
    return Diag(Tok.getLocation(), DiagID);
  }
  /// How a token kind reads in a diagnostic: a punctuator's spelling in
  /// quotes, else the kind's name.
  static std::string getKindText(tok::TokenKind Kind);

  //===--------------------------------------------------------------------===//
  // Lexing.

  /// Hands out the next fully preprocessed token.
  void Lex(Token &Result);
  /// Lex with macro expansion switched off for the call.
  void LexUnexpandedToken(Token &Result);
  /// Lex, passing over comment tokens.
  void LexNonComment(Token &Result);
  /// LexUnexpandedToken, passing over comment tokens.
  void LexUnexpandedNonComment(Token &Result);
  /// Enters the main file of the source manager.
  bool EnterMainSourceFile();

  // Hand-over points of the lexers.

  /// Handles the directive whose "#" token is Result.
  void HandleDirective(Token &Result);
  /// A lexer ran dry; true when Result is complete.
  bool HandleEndOfFile(Token &Result, bool IsEndOfMacro = false);
  bool HandleEndOfTokenLexer(Token &Result);
  void HandleMicrosoftCommentPaste(Token &Tok);
  /// Whether lexing is in the main file (no included file open).
  bool isInPrimaryFile() const;
  PreprocessorLexer *getCurrentFileLexer() const;
  /// Where the end-of-file token of the current file lexer goes.
  const char *getCurLexerEndPos();
  void PropagateLineStartLeadingSpaceInfo(Token &Result);
  void recomputeCurLexerKind();
  /// Receives a copy of the lexer's open conditionals while a preamble is
  /// recorded or replayed.
  void setRecordedPreambleConditionalStack(
      const oxil::SmallVectorImpl<PPConditionalInfo> &Stack);
  /// Interns the raw identifier in Result, makes it an identifier or
  /// keyword token and returns its entry.
  IdentifierInfo *LookUpIdentifierInfo(Token &Result) const;
  /// Handles an identifier whose entry needs it; true when Result is
  /// complete, false when an expansion was entered.
  bool HandleIdentifier(Token &Result);
  void HandlePoisonedIdentifier(Token &Tok);
  /// Offers a comment to the comment watchers; true when Result now holds
  /// the next token.
  bool HandleComment(Token &Result, SourceRange Comment);
  /// Copies Str into scratch space and points Tok at the copy.
  void CreateString(oxil::StringRef Str, Token &Tok,
                    SourceLocation ExpansionLocStart = SourceLocation(),
                    SourceLocation ExpansionLocEnd = SourceLocation());
  void CodeCompleteNaturalLanguage();
  void CodeCompleteIncludedFile(oxil::StringRef Dir, bool IsAngled);
  /// Interns Name in the preprocessor's identifier table.
  IdentifierInfo *getIdentifierInfo(oxil::StringRef Name) const;
  void setCodeCompletionIdentifierInfo(IdentifierInfo *Filter) {
    CompletionIdentifier = Filter;
  }
  void setCodeCompletionTokenRange(SourceLocation Start, SourceLocation End) {
    CompletionTokenStart = Start;
    CompletionTokenEnd = End;
  }
  IdentifierInfo *getCodeCompletionFilter() const {
    return CompletionIdentifier;
  }
  SourceRange getCodeCompletionTokenRange() const {
    return SourceRange(CompletionTokenStart, CompletionTokenEnd);
  }

  /// The token's text, copied.
  std::string getSpelling(const Token &Tok, bool *Invalid = nullptr) const;
  /// The token's text, in place where it can be, else in Buffer.
  oxil::StringRef getSpelling(const Token &Tok,
                              oxil::SmallVectorImpl<char> &Buffer,
                              bool *Invalid = nullptr) const;
  /// Reads adjacent string literals into String; false on error.
  bool FinishLexStringLiteral(Token &Result, std::string &String,
                              const char *DiagnosticTag,
                              bool AllowMacroExpansion);
  /// Reads a header name; true when an error was reported.
  bool LexHeaderName(Token &Result, bool AllowMacroExpansion = true);
  SourceLocation getLocForEndOfToken(SourceLocation Loc,
                                     unsigned Offset = 0) const;

  //===--------------------------------------------------------------------===//
  // Entering and leaving lexers.

  bool EnterSourceFile(FileID FID, const DirectoryLookup *Dir,
                       SourceLocation Loc);
  void EnterSourceFileWithLexer(Lexer *TheLexer, const DirectoryLookup *Dir);
  void EnterMacro(Token &Tok, SourceLocation ILEnd, MacroInfo *Macro,
                  MacroArgs *Args);
  void EnterTokenStream(const Token *Toks, unsigned NumToks,
                        bool DisableMacroExpansion, bool OwnsTokens,
                        bool IsReinject);
  void EnterTokenStream(std::unique_ptr<Token[]> Toks, unsigned NumToks,
                        bool DisableMacroExpansion, bool IsReinject) {
    EnterTokenStream(Toks.release(), NumToks, DisableMacroExpansion, true,
                     IsReinject);
  }
  void RemoveTopOfLexerStack();

  bool InCachingLexMode() const {
    return !TopSourceLexer && !TopTokenStream && !IncludeMacroStack.empty();
  }
  void EnterCachingLexMode();
  void EnterCachingLexModeUnchecked();
  void ExitCachingLexMode();
  void CachingLex(Token &Result);

  //===--------------------------------------------------------------------===//
  // Directives and macro definitions.

  bool ReadMacroName(Token &MacroNameTok, MacroUse IsDefineUndef,
                     bool *ShadowFlag = nullptr);
  bool CheckMacroName(Token &MacroNameTok, MacroUse IsDefineUndef,
                      bool *ShadowFlag = nullptr);
  SourceLocation CheckEndOfDirective(const char *DirType,
                                     bool EnableMacros = false);
  SourceRange DiscardUntilEndOfDirective();
  void HandleDefineDirective(Token &DefineTok,
                             bool ImmediatelyAfterHeaderGuard);
  MacroInfo *ReadOptionalMacroParameterListAndBody(
      const Token &MacroNameTok, bool ImmediatelyAfterHeaderGuard);
  bool ReadMacroParameterList(MacroInfo *MI, Token &LastTok);
  void HandleUndefDirective();

  //===--------------------------------------------------------------------===//
  // Line, message and identification directives.

  void HandleLineDirective();
  /// A GNU line marker; DigitTok is the number after the "#".
  void HandleDigitDirective(Token &DigitTok);
  void HandleUserDiagnosticDirective(Token &Tok, bool IsWarning);
  void HandleIdentSCCSDirective(Token &Tok);
  /// __public_macro and __private_macro.
  void HandleMacroVisibilityDirective(bool IsPublic);

  //===--------------------------------------------------------------------===//
  // Pragmas.

  void HandlePragmaDirective(PragmaIntroducer Introducer);
  /// The _Pragma operator in Tok; on return Tok is the token after it.
  void Handle_Pragma(Token &Tok);
  /// The __pragma operator in Tok; on return Tok is the token after it.
  void HandleMicrosoft__pragma(Token &Tok);
  void HandlePragmaHdrstop(Token &Tok);
  void HandlePragmaOnce(Token &OnceTok);
  void HandlePragmaMark(Token &MarkTok);
  void HandlePragmaPoison();
  void HandlePragmaSystemHeader(Token &SysHeaderTok);
  void HandlePragmaPushMacro(Token &Tok);
  void HandlePragmaPopMacro(Token &Tok);
  /// #pragma GCC dependency: warns when the named file is newer than the
  /// file being read.
  void HandlePragmaDependency(Token &DependencyTok);
  /// How a message pragma reports its text.
  enum class PragmaMessageKind { Message, Warning, Error };
  /// #pragma message, GCC warning and GCC error: a string, optionally in
  /// parentheses, reported as a diagnostic of its own.
  void HandlePragmaMessage(Token &NameTok, PragmaMessageKind Kind);
  /// The regions that must end in the file that opened them.
  enum class PragmaRegion { ARCCFCodeAudited, AssumeNonNull };
  /// "begin" or "end" of a region, read after its pragma name NameTok.
  void HandlePragmaRegion(Token &NameTok, PragmaRegion Region);

  PragmaTable &getPragmaTable() { return *Pragmas; }
  void setPragmaTable(std::unique_ptr<PragmaTable> Table) {
    Pragmas = std::move(Table);
  }
  void setPragmasEnabled(bool V) { PragmaHandlingOn = V; }
  bool getPragmasEnabled() const { return PragmaHandlingOn; }
  unsigned getNumPragmas() const { return NumPragma; }
  /// The diagnostic a use of the poisoned II reports (with II as %0).
  void SetPoisonReason(IdentifierInfo *II, unsigned DiagID) {
    PoisonDiagnostics[II] = DiagID;
  }
  /// The open arc_cf_code_audited region: its pragma name and start.
  std::pair<IdentifierInfo *, SourceLocation>
  getPragmaARCCFCodeAuditedInfo() const {
    return {AuditedRegionName, AuditedRegionStart};
  }
  void setPragmaARCCFCodeAuditedInfo(IdentifierInfo *Name,
                                     SourceLocation Loc) {
    AuditedRegionName = Name;
    AuditedRegionStart = Loc;
  }
  /// The start of the open assume_nonnull region; invalid when none.
  SourceLocation getPragmaAssumeNonNullLoc() const {
    return AssumeNonNullStart;
  }
  void setPragmaAssumeNonNullLoc(SourceLocation Loc) {
    AssumeNonNullStart = Loc;
  }

  //===--------------------------------------------------------------------===//
  // Settings, precompiled headers and preambles.

  const PreprocessorSettings &getPreprocessorOpts() const { return Settings; }
  void setPreprocessorSettings(PreprocessorSettings S) {
    Settings = std::move(S);
  }
  /// The file id of the through header, once the client has found it.
  void setPCHThroughHeaderFileID(FileID FID) { ThroughHeaderFile = FID; }
  bool creatingPCHWithThroughHeader() const;
  bool usingPCHWithThroughHeader() const;
  bool creatingPCHWithPragmaHdrStop() const;
  bool usingPCHWithPragmaHdrStop() const;
  bool isPCHThroughHeader(const FileEntry *FE) const;
  bool isSkippingToThroughHeader() const { return SkippingToThroughHeader; }
  void setSkippingToThroughHeader(bool V) { SkippingToThroughHeader = V; }
  bool isSkippingToHdrStop() const { return SkippingToHdrStop; }
  /// Carries out the few directives that matter while the precompiled part
  /// is skipped; discards every other line.
  void HandleSkippedDirectiveWhileUsingPCH(Token &Result,
                                           SourceLocation HashLoc);

  /// What the preamble conditional stack is doing.
  enum class PreambleState { Off = 0, Recording = 1, Replaying = 2 };
  /// A skip of an excluded block that the end of a preamble cut short.
  struct SkipRecord {
    SourceLocation HashTokenLoc;
    SourceLocation IfTokenLoc;
    bool FoundNonSkipPortion;
    bool FoundElse;
    SourceLocation ElseLoc;
  };
  /// Records the main file's open conditionals when its end is reached.
  void setRecordingPreamble() {
    PreambleConditionalStack.State = PreambleState::Recording;
  }
  /// Replays Stack (and the cut skip, if any) when the predefines buffer
  /// ends, or when the main file is entered without one.
  void setReplayingPreamble(oxil::ArrayRef<PPConditionalInfo> Stack,
                            std::optional<SkipRecord> Skip) {
    PreambleConditionalStack.State = PreambleState::Replaying;
    PreambleConditionalStack.Saved.assign(Stack.begin(), Stack.end());
    PreambleConditionalStack.Skip = Skip;
  }
  PreambleState getPreambleState() const {
    return PreambleConditionalStack.State;
  }
  oxil::ArrayRef<PPConditionalInfo> getPreambleConditionalStack() const {
    return PreambleConditionalStack.Saved;
  }
  std::optional<SkipRecord> getPreambleSkipInfo() const {
    return PreambleConditionalStack.Skip;
  }
  void replayPreambleConditionalStack();
  void setPredefinesFileID(FileID FID) { PredefinesFile = FID; }

  //===--------------------------------------------------------------------===//
  // Include directives (PPDirectivesInclude.cpp).

  /// What an include or a header-unit import came to, with its module.
  struct ImportAction {
    enum ActionKind {
      None = 0,
      ModuleBegin = 1,         // the header was entered as its submodule
      ModuleImport = 2,        // its module was imported instead
      SkippedModuleImport = 3, // known to add nothing; the module it is of
    };
    ActionKind Kind = None;
    Module *ModuleForHeader = nullptr;
    ImportAction() = default;
    ImportAction(ActionKind K, Module *M = nullptr)
        : Kind(K), ModuleForHeader(M) {}
  };

  /// #include (and the others) whose directive name token is IncludeTok;
  /// the search starts at LookupFrom, or after the file LookupFromFile.
  void HandleIncludeDirective(SourceLocation HashLoc, Token &IncludeTok,
                              const DirectoryLookup *LookupFrom = nullptr,
                              const FileEntry *LookupFromFile = nullptr);
  void HandleIncludeNextDirective(SourceLocation HashLoc, Token &IncludeTok);
  void HandleImportDirective(SourceLocation HashLoc, Token &ImportTok);
  void HandleMicrosoftImportDirective(Token &Tok);
  void HandleIncludeMacrosDirective(SourceLocation HashLoc, Token &Tok);
  /// The common part of includes and header-unit imports; HashLoc is
  /// invalid for an import declaration.
  ImportAction
  HandleHeaderIncludeOrImport(SourceLocation HashLoc, Token &IncludeTok,
                              Token &FilenameTok, SourceLocation EndLoc,
                              const DirectoryLookup *LookupFrom = nullptr,
                              const FileEntry *LookupFromFile = nullptr);
  /// Finds the file an include name denotes from the current file.
  oxil::Optional<FileEntryRef>
  LookupFile(SourceLocation FilenameLoc, oxil::StringRef Filename,
             bool isAngled, const DirectoryLookup *FromDir,
             const FileEntry *FromFile, const DirectoryLookup *&CurDir,
             oxil::SmallVectorImpl<char> *SearchPath,
             oxil::SmallVectorImpl<char> *RelativePath,
             ModuleMap::KnownHeader *SuggestedModule, bool *IsMapped,
             bool *IsFrameworkFound, bool SkipCache = false);
  /// Strips the delimiters off Buffer; true when it was angled. A malformed
  /// or empty name is reported and Buffer emptied.
  bool GetIncludeFilenameSpelling(SourceLocation Loc,
                                  oxil::StringRef &Buffer);
  /// Enters a stream of one annotation token over Range.
  void EnterAnnotationToken(SourceRange Range, tok::TokenKind Kind,
                            void *AnnotationVal);
  /// The module the code at Loc belongs to, or null.
  Module *getModuleForLocation(SourceLocation Loc);
  /// Whether M cannot be used; the reason has been reported when so.
  static bool checkModuleIsAvailable(const LangOptions &LangOpts,
                                     const TargetInfo &Target,
                                     DiagnosticsEngine &Diags, Module *M);
  /// Whether M is (part of) the module being built under those names.
  static bool isForModuleBuilding(Module *M, oxil::StringRef CurrentModule,
                                  oxil::StringRef ModuleNameSetting);
  /// The directory that stands for the main file's when it has no file.
  void setMainFileDir(const DirectoryEntry *Dir) { MainFileDirectory = Dir; }
  void SetSuppressIncludeNotFoundError(bool V) {
    SuppressMissingIncludeError = V;
  }
  bool isIncludeDepthLimitHit() const { return IncludeDepthLimitHit; }

  //===--------------------------------------------------------------------===//
  // Module imports and submodules (PPModuleImports.cpp).

  /// The reader of the tokens after an import word; true when Result is
  /// complete.
  bool LexAfterModuleImport(Token &Result);
  /// Appends the tokens up to the end of an import declaration, with
  /// BracketDepth brackets already open.
  void CollectPpImportSuffix(oxil::SmallVectorImpl<Token> &Toks,
                             unsigned BracketDepth = 0);
  void EnterSubmodule(Module *M, SourceLocation ImportLoc, bool ForPragma);
  /// Leaves the innermost submodule if it was entered the same way.
  Module *LeaveSubmodule(bool ForPragma);
  void makeModuleVisible(Module *M, SourceLocation Loc);
  /// The submodule being built now, or null.
  Module *getCurrentSubmodule() const {
    return SubmodulesInProgress.empty() ? nullptr
                                        : SubmodulesInProgress.back().Submodule;
  }
  unsigned getNumSubmodulesInProgress() const {
    return static_cast<unsigned>(SubmodulesInProgress.size());
  }

  //===--------------------------------------------------------------------===//
  // Builtin macros.

  /// The builtin macros by role.
  enum BuiltinMacroKind : unsigned {
    BI_Pragma, BI_MicrosoftPragma, BI_Line, BI_File, BI_BaseFile,
    BI_FileName, BI_Date, BI_Time, BI_Timestamp, BI_IncludeLevel, BI_Counter,
    BI_HasFeature, BI_HasExtension, BI_HasBuiltin, BI_IsIdentifier,
    BI_HasAttribute, BI_HasDeclspecAttribute, BI_HasCppAttribute,
    BI_HasCAttribute, BI_HasInclude, BI_HasIncludeNext, BI_HasWarning,
    BI_BuildingModule, BI_ModuleName, BI_MakeIdentifier, BI_IsTargetArch,
    BI_IsTargetVendor, BI_IsTargetOS, BI_IsTargetEnvironment,
    NumBuiltinMacros
  };
  IdentifierInfo *getBuiltinMacroIdentifier(BuiltinMacroKind K) const {
    return BuiltinIdents[K];
  }
  /// Where the date and time macros read the current time; the system
  /// clock when unset.
  void setTimeSource(std::function<std::time_t()> F) {
    TimeSource = std::move(F);
  }
  /// File-name prefixes that the file-name macros replace, tried in order.
  void setMacroPrefixMap(std::map<std::string, std::string> M) {
    MacroPrefixMap = std::move(M);
  }
  unsigned getNumBuiltinMacroExpanded() const {
    return NumBuiltinMacroExpanded;
  }

  //===--------------------------------------------------------------------===//
  // Conditional directives.

  /// Evaluates the condition of an #if or #elif up to and with the end of
  /// the line. IfNDefMacro receives X when the whole condition is
  /// "!defined X" (the include-guard form).
  ConditionOutcome EvaluateDirectiveExpression(IdentifierInfo *&IfNDefMacro);
  bool isParsingIfOrElifDirective() const { return InIfOrElifCondition; }
  void HandleIfDirective(Token &IfToken, const Token &HashToken,
                         bool ReadAnyTokensBeforeDirective);
  void HandleIfdefDirective(Token &Result, const Token &HashToken,
                            bool IsIfndef, bool ReadAnyTokensBeforeDirective);
  void HandleElifDirective(Token &ElifToken, const Token &HashToken);
  void HandleElseDirective(Token &Result, const Token &HashToken);
  void HandleEndifDirective(Token &EndifToken);
  void SkipExcludedConditionalBlock(SourceLocation HashTokenLoc,
                                    SourceLocation IfTokenLoc,
                                    bool FoundNonSkipPortion, bool FoundElse,
                                    SourceLocation ElseLoc = SourceLocation());

  MacroInfo *AllocateMacroInfo(SourceLocation L);
  MacroDirective *AllocateDefMacroDirective(MacroInfo *MI, SourceLocation Loc);
  MacroDirective *AllocateUndefMacroDirective(SourceLocation UndefLoc);
  MacroDirective *AllocateVisibilityMacroDirective(SourceLocation Loc,
                                                   bool IsPublic);

  MacroDefinition getMacroDefinition(const IdentifierInfo *II);
  MacroInfo *getMacroInfo(const IdentifierInfo *II) {
    if (!II->hasMacroDefinition())
      return nullptr;
    return getMacroDefinition(II).getMacroInfo();
  }
  MacroDirective *getLocalMacroDirective(const IdentifierInfo *II);
  bool isMacroDefined(const IdentifierInfo *II) {
    return II->hasMacroDefinition() && getMacroInfo(II) != nullptr;
  }

  //===--------------------------------------------------------------------===//
  // Macro history and module macros.

  void appendMacroDirective(IdentifierInfo *II, MacroDirective *MD);
  /// Defines II to MI at Loc: a definition directive appended to its
  /// history.
  MacroDirective *appendDefMacroDirective(IdentifierInfo *II, MacroInfo *MI,
                                          SourceLocation Loc) {
    MacroDirective *MD = AllocateDefMacroDirective(MI, Loc);
    appendMacroDirective(II, MD);
    return MD;
  }
  ModuleMacro *addModuleMacro(Module *Mod, IdentifierInfo *II, MacroInfo *Macro,
                              oxil::ArrayRef<ModuleMacro *> Overrides,
                              bool &IsNew);
  void updateModuleMacroInfo(const IdentifierInfo *II, ModuleMacroInfo &Info);
  MacroDirective *getLocalMacroDirectiveHistory(const IdentifierInfo *II) const;
  /// Whether module macros have to be made for what is defined now.
  bool needModuleMacros() const;
  /// The visible modules of the current submodule state.
  VisibleModuleSet &getVisibleModules() {
    return ActiveSubmoduleState->VisibleSet;
  }
  oxil::ArrayRef<ModuleMacro *>
  getLeafModuleMacros(const IdentifierInfo *II) const;

  //===--------------------------------------------------------------------===//
  // Macro expansion.

  bool HandleMacroExpandedIdentifier(Token &Identifier,
                                     const MacroDefinition &MD);
  MacroArgs *ReadMacroCallArgumentList(Token &MacroName, MacroInfo *MI,
                                       SourceLocation &MacroEnd);
  bool isNextPPTokenLParen();
  void markMacroAsUsed(MacroInfo *MI);
  /// Copies a substituted body into the expanded-token store and returns
  /// the index of its first token there.
  size_t cacheMacroExpandedTokens(TokenLexer *TokLexer,
                                  oxil::ArrayRef<Token> Tokens);
  void removeCachedMacroExpandedTokensOfLastLexer();
  /// The token at Index of the expanded-token store; valid only until the
  /// store next grows.
  const Token *getExpandedTokens(size_t Index) const {
    return ExpandedTokens.data() + Index;
  }
  /// The head of the free list of argument records.
  MacroArgs *&getMacroArgsCache() { return MacroArgCache; }
  IdentifierInfo *getVAArgsIdentifier() const { return Ident__VA_ARGS__; }
  IdentifierInfo *getVAOptIdentifier() const { return Ident__VA_OPT__; }

  //===--------------------------------------------------------------------===//
  // Switches and observers set by the preprocessor's client.

  void setPreprocessedOutput(bool V) { ProducesText = V; }
  void SetCommentRetentionState(bool KeepComments, bool KeepMacroComments) {
    KeepCommentTokens = KeepComments | KeepMacroComments;
    KeepCommentsInMacroArguments = KeepMacroComments;
  }
  void SetCommentRetentionState(bool V) { KeepCommentTokens = V; }
  void setLexEditorPlaceholders(bool V) { LexEditorPlaceholders = V; }
  void setMacroExpansionForcedInDirectives(bool V) {
    ExpansionInDirectivesForced = V;
  }
  void setObserver(PreprocessorObserver *O) { Observer = O; }
  PreprocessorObserver *getObserver() const { return Observer; }
  PreprocessorCompletionHandler *getCompletionHandler() const {
    return CompletionHandler;
  }
  void setCodeCompletionReached() { CompletionReached = true; }
  void addCommentWatcher(CommentWatcher *W) { CommentWatchers.push_back(W); }
  void setCompletionHandler(PreprocessorCompletionHandler *H) {
    CompletionHandler = H;
  }
  void setExternalSource(ExternalPreprocessorSource *S) { External = S; }
  void setModuleProvider(ModuleProvider *P) { Provider = P; }
  ModuleProvider *getModuleProvider() const { return Provider; }
  /// Makes the preprocessor destroy its header search.
  void setHeaderSearchOwned(bool V) { HeaderSearchOwned = V; }
  void setTokenWatcher(std::function<void(const Token &)> W) {
    TokenWatcher = std::move(W);
  }
  void setUnitKind(UnitKind K) { TheUnitKind = K; }
  /// Turns code completion on at Loc in File (FileLoc is File's start).
  void setCodeCompletionPoint(FileID File, SourceLocation FileLoc,
                              SourceLocation Loc) {
    CompletionFile = File;
    CompletionFileStart = FileLoc;
    CompletionLocation = Loc;
  }

private:
  friend class TokenLexer;
  friend class MacroArgs;

  /// One saved lexer state.
  struct IncludeStackInfo {
    LexerKind SavedKind;
    Module *SavedModule;
    std::unique_ptr<Lexer> SavedFileLexer;
    PreprocessorLexer *SavedSourceLexer;
    std::unique_ptr<TokenLexer> SavedTokenStream;
    const DirectoryLookup *SavedSearchEntry;
  };

  void PushIncludeMacroStack();
  void PopIncludeMacroStack();
  /// A token lexer, parked or new.
  std::unique_ptr<TokenLexer> takeTokenLexer();
  void parkTokenLexer(std::unique_ptr<TokenLexer> TL);
  bool isFileLexer(const IncludeStackInfo &I) const;
  bool isFileLexer(const Lexer *L, const PreprocessorLexer *P) const;
  void dispatchDirective(Token &Result, bool ReadAnyTokensBeforeDirective,
                         bool ImmediatelyAfterHeaderGuard,
                         SourceLocation HashLoc);
  void registerPragmas();
  /// Marks the file being lexed as one that is entered once.
  void markCurrentFileIncludeOnce();
  /// Reports and closes the regions still open at the end of a file; true
  /// when one was.
  bool checkRegionsAtEndOfFile();
  /// The string of #pragma push_macro("X") and pop_macro as an identifier;
  /// null after an error.
  IdentifierInfo *ParsePragmaPushOrPopMacro(Token &Tok);
  /// Skips the tokens of the precompiled part of the main file.
  void skipTokensWhileUsingPCH(Token &Result);
  /// The byte count SkipMappings holds for the block at HashLoc.
  std::optional<unsigned>
  getSkippedRangeForExcludedConditionalBlock(SourceLocation HashLoc);
  /// Whether a block at DirectiveLoc that would be skipped is entered.
  bool keepsExcludedBlock(SourceLocation DirectiveLoc) const;
  oxil::Optional<FileEntryRef> LookupHeaderIncludeOrImport(
      const DirectoryLookup *&CurDir, oxil::StringRef &Filename,
      SourceLocation FilenameLoc, CharSourceRange FilenameRange,
      const Token &FilenameTok, bool &IsFrameworkFound, bool IsImportDecl,
      bool &IsMapped, const DirectoryLookup *LookupFrom,
      const FileEntry *LookupFromFile, oxil::StringRef &LookupFilename,
      oxil::SmallVectorImpl<char> &RelativePath,
      oxil::SmallVectorImpl<char> &SearchPath,
      ModuleMap::KnownHeader &SuggestedModule, bool isAngled);
  /// Where #include_next and __has_include_next start from the current
  /// file; DirectiveLoc takes the warnings.
  void getIncludeNextStart(SourceLocation DirectiveLoc,
                           const DirectoryLookup *&Lookup,
                           const FileEntry *&LookupFromFile);
  /// Reads the operand of __has_include and looks it up; whether a file
  /// was found. Tok is left on the last token read.
  bool EvaluateHasIncludeCommon(Token &Tok, IdentifierInfo *II,
                               const DirectoryLookup *LookupFrom,
                               const FileEntry *LookupFromFile);
  void recordIncludeGuard();
  /// Warns when the spelling of an include differs in letter case from
  /// the found file's real path.
  void checkIncludePathCase(const FileEntry &File, oxil::StringRef Filename,
                            oxil::StringRef LookupFilename,
                            const Token &FilenameTok,
                            CharSourceRange FilenameRange, bool IsMapped,
                            bool IsAngled, SrcMgr::CharacteristicKind Kind);
  /// Whether includes look for the modules their headers belong to.
  bool wantsModuleLookup() const;
  /// Adds DL to the search list, keeping the open files' search entries.
  void addRecoverySearchPath(const DirectoryLookup &DL, bool IsAngled);
  void checkUmbrellaHeaders();
  void diagnoseMissingHeaderInUmbrellaDir(const Module &Mod);
  void ExpandBuiltinMacro(Token &Tok);
  void registerBuiltinMacros();
  /// Reads a line number; true after an error (the line is discarded).
  bool GetLineValue(Token &DigitTok, unsigned &Val, unsigned DiagID,
                    bool IsGNULineDirective);
  bool readLineFileName(Token &StrTok, int &FilenameID,
                        unsigned InvalidDiagID);
  void ComputeDATE_TIME();
  MacroArgs *repairBracedListArguments(Token &MacroName, MacroInfo *MI,
                                       oxil::SmallVectorImpl<Token> &ArgTokens,
                                       unsigned MinArgsWanted);
  ModuleMacroInfo *makeModuleInfo(MacroDirective *MD);

  // The records around the preprocessor.
  DiagnosticsEngine &Diags;
  const LangOptions &LangOpts;
  SourceManager &SM;
  HeaderSearch &Headers;
  IdentifierTable &Identifiers;
  const TargetInfo *Target = nullptr;
  oxil::BumpPtrAllocator BP;
  std::unique_ptr<ScratchBuffer> Scratch;

  // The current lexer, outside the stack.
  std::unique_ptr<Lexer> TopFileLexer;
  PreprocessorLexer *TopSourceLexer = nullptr;
  std::unique_ptr<TokenLexer> TopTokenStream;
  const DirectoryLookup *TopSearchEntry = nullptr;
  Module *TopEnteredModule = nullptr;
  LexerKind TopKind = LexerKind::FileLexer;
  std::vector<IncludeStackInfo> IncludeMacroStack;

  // Finished token streams waiting to be reused, newest last.
  std::unique_ptr<TokenLexer> ParkedTokenStreams[8];
  unsigned ParkedTokenStreamCount = 0;

  // The lookahead cache.
  std::vector<Token> LookaheadTokens;
  size_t LookaheadPosition = 0;
  std::vector<size_t> BacktrackMarks;

  unsigned FilesEntered = 0;
  unsigned DeepestIncludeStack = 0;
  unsigned LexNesting = 0;

  bool KeepCommentTokens = false;
  bool KeepCommentsInMacroArguments = false;
  bool ReadingMacroArguments = false;
  bool MacroExpansionDisabled = false;
  bool ExpansionInDirectivesForced = false;
  bool ProducesText = false;
  bool PreExpandingArgument = false;
  bool PreviousWasAt = false;
  bool CompletionReached = false;
  bool LexEditorPlaceholders = true;
  bool HeaderSearchOwned = false;
  bool PragmaHandlingOn = true;
  bool InIfOrElifCondition = false;

  // Builtin macros.
  IdentifierInfo *BuiltinIdents[NumBuiltinMacros] = {};
  unsigned CounterValue = 0;
  unsigned NumBuiltinMacroExpanded = 0;
  SourceLocation DATELoc, TIMELoc;
  std::function<std::time_t()> TimeSource;
  std::map<std::string, std::string> MacroPrefixMap;

  UnitKind TheUnitKind = UnitKind::Complete;
  FileID PredefinesFile;
  FileID CompletionFile;
  SourceLocation CompletionFileStart;
  SourceLocation CompletionLocation;
  IdentifierInfo *CompletionIdentifier = nullptr;
  SourceLocation CompletionTokenStart;
  SourceLocation CompletionTokenEnd;
  struct {
    PreambleState State = PreambleState::Off;
    oxil::SmallVector<PPConditionalInfo, 4> Saved;
    std::optional<SkipRecord> Skip;
  } PreambleConditionalStack;
  std::set<unsigned> UnusedMacroLocations; // raw locations, in file order
  oxil::DenseMap<const IdentifierInfo *, unsigned> PoisonDiagnostics;
  std::function<void(const Token &)> TokenWatcher;

  // Pragmas and the precompiled part.
  std::unique_ptr<PragmaTable> Pragmas;
  unsigned NumPragma = 0;
  IdentifierInfo *AuditedRegionName = nullptr;
  SourceLocation AuditedRegionStart;
  SourceLocation AssumeNonNullStart;
  // The definitions #pragma push_macro saved, newest last; null for a name
  // that was not defined.
  oxil::DenseMap<const IdentifierInfo *, std::vector<MacroInfo *>>
      PushedMacros;
  PreprocessorSettings Settings;
  FileID ThroughHeaderFile;
  bool SkippingToThroughHeader = false;
  bool SkippingToHdrStop = false;
  bool ThroughHeaderSeen = false;

  PreprocessorObserver *Observer = nullptr;
  std::vector<CommentWatcher *> CommentWatchers;
  PreprocessorCompletionHandler *CompletionHandler = nullptr;
  ExternalPreprocessorSource *External = nullptr;
  ModuleProvider *Provider = nullptr;

  // Include directives.
  bool IncludeDepthLimitHit = false;
  bool SuppressMissingIncludeError = false;
  const DirectoryEntry *MainFileDirectory = nullptr;

  /// Where the C++ import-sequence tracker stands between top-level
  /// token sequences.
  class ImportSeq {
  public:
    enum State : int {
      MidSequence = 0,   // inside a top-level sequence
      SequenceStart = -1, // a new sequence may begin
      SeenExport = -2,   // "export" began the sequence
      SeenImport = -3,   // "import" began it
    };
    explicit ImportSeq(int S) : S(S) {}
    void handleOpenBracket() { S = (S > 0 ? S : 0) + 1; }
    void handleCloseBracket() { S = S > 0 ? S - 1 : 0; }
    void handleCloseBrace() {
      handleCloseBracket();
      if (S == 0 && !HeaderNameSeen)
        S = SequenceStart;
    }
    void handleSemi() {
      if (S <= 0) {
        S = SequenceStart;
        HeaderNameSeen = false;
      }
    }
    void handleHeaderName() {
      if (S == SeenImport)
        HeaderNameSeen = true;
      handleMisc();
    }
    void handleExport() {
      if (S == SequenceStart)
        S = SeenExport;
      else if (S <= 0)
        S = MidSequence;
    }
    /// True when the import word starts an import here.
    bool handleImport() {
      if (S == SequenceStart || S == SeenExport) {
        S = SeenImport;
        return true;
      }
      if (S <= 0)
        S = MidSequence;
      return false;
    }
    void handleMisc() {
      if (S <= 0)
        S = MidSequence;
    }
    int getState() const { return S; }

  private:
    int S;
    bool HeaderNameSeen = false;
  };
  ImportSeq ImportSeqState{ImportSeq::SequenceStart};
  void trackImportSequence(Token &Result);

  // The module-import reader.
  SourceLocation ImportWordLocation;
  oxil::SmallVector<std::pair<IdentifierInfo *, SourceLocation>, 2>
      ImportNamePath;
  bool ExpectNameComponent = false;

  /// One submodule being built.
  struct BuildingSubmoduleInfo {
    Module *Submodule;
    SourceLocation EntryLocation;
    bool ByPragma;
    SubmoduleState *EnclosingState;
    unsigned EnclosingNameCount;
  };
  std::vector<BuildingSubmoduleInfo> SubmodulesInProgress;
  std::map<Module *, SubmoduleState> StatesBySubmodule;

  IdentifierInfo *Ident__VA_ARGS__ = nullptr;
  IdentifierInfo *Ident__VA_OPT__ = nullptr;

  // Macro records: every MacroInfo ever made, newest first.
  struct MacroInfoChain {
    MacroInfo MI;
    MacroInfoChain *Next;
  };
  MacroInfoChain *MIChainHead = nullptr;

  // Macro expansion.
  MacroArgs *MacroArgCache = nullptr;
  Token *ArgMacroName = nullptr;
  struct DelayedExpansion {
    Token Tok;
    MacroDefinition MD;
    SourceRange Range;
  };
  std::vector<DelayedExpansion> DelayedMacroExpandsCallbacks;
  unsigned NumFnMacroExpanded = 0;
  unsigned NumMacroExpanded = 0;
  unsigned NumFastMacroExpanded = 0;
  unsigned NumDirectives = 0;
  unsigned NumDefined = 0;
  unsigned NumUndefined = 0;

  // The expanded-token store. Lexers keep indices into it, so the store
  // may grow while a lexer's tokens are in use.
  std::vector<Token> ExpandedTokens;
  std::vector<std::pair<TokenLexer *, size_t>> ExpandedTokenSlices;

  // Macro history and module macros.
  SubmoduleState OutsideSubmoduleState;
  SubmoduleState *ActiveSubmoduleState = &OutsideSubmoduleState;
  std::map<std::pair<Module *, const IdentifierInfo *>, ModuleMacro *>
      ModuleMacroSet;
  oxil::DenseMap<const IdentifierInfo *, oxil::SmallVector<ModuleMacro *, 1>>
      ModuleMacroLeaves;
  std::vector<IdentifierInfo *> NamesToExport;
  std::vector<ModuleMacroInfo *> ModuleInfos; // destroyed with the preprocessor
};

} // namespace quorl

#endif
