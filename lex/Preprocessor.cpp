//===- Preprocessor.cpp - The macro-expanding token source ----------------===//
//
// Construction, Lex, identifier lookup and handling, comments, spellings,
// scratch-space tokens, string literals read by directives and header
// names. The lexer stack is in PreprocessorLexerStack.cpp, directives in
// PreprocessorDirectives.cpp, macro history in MacroHistory.cpp and
// expansion in MacroExpansion.cpp.
//
//===----------------------------------------------------------------------===//

#include "lex/Preprocessor.h"

#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "basic/Token.h"
#include "lex/HeaderSearch.h"
#include "lex/Lexer.h"
#include "lex/LiteralSupport.h"
#include "lex/MacroArgs.h"
#include "support/ConvertUTF.h"
#include "support/ErrorHandling.h"
#include "support/SmallString.h"
#include "support/StringExtras.h"

using namespace oxil;

namespace quorl {

// Produces tokens by asking whatever is on top of the lexer stack, and repeats while that source
// changed the stack instead of finishing a token. Lexers call back into HandleIdentifier and
// HandleComment, which may start a macro expansion or read on, and whose result says whether the
// token is complete. Calls to Lex can nest, so LexNesting marks the outermost one, which alone
// does the skipping, import tracking and watching. The remaining functions turn tokens into text
// and back; made-up text is copied into scratch space so that it has a source location like any
// other.
PreprocessorObserver::~PreprocessorObserver() = default;
CommentWatcher::~CommentWatcher() = default;
PreprocessorCompletionHandler::~PreprocessorCompletionHandler() = default;
ExternalPreprocessorSource::~ExternalPreprocessorSource() = default;
ModuleProvider::~ModuleProvider() = default;

Preprocessor::Preprocessor(DiagnosticsEngine &Diags,
                           const LangOptions &LangOpts, SourceManager &SM,
                           HeaderSearch &Headers, IdentifierTable &Identifiers)
    : Diags(Diags), LangOpts(LangOpts), SM(SM), Headers(Headers),
      Identifiers(Identifiers), Scratch(new ScratchBuffer(SM)) {
  // "__VA_ARGS__" and "__VA_OPT__" are poisoned outside the bodies of
  // variadic macros.
  Ident__VA_ARGS__ = &Identifiers.get("__VA_ARGS__");
  // HandleIdentifier reports a use through this flag, and also preserves the flag when it
  // refreshes the entry from an external source.
  Ident__VA_ARGS__->setIsPoisoned(true);
  Ident__VA_OPT__ = &Identifiers.get("__VA_OPT__");
  Ident__VA_OPT__->setIsPoisoned(true);
  registerBuiltinMacros();
  registerPragmas();
}

Preprocessor::~Preprocessor() {
  // Token lexers give their argument records back first.
  IncludeMacroStack.clear();
  TopTokenStream.reset();
  TopFileLexer.reset();
  for (auto &Parked : ParkedTokenStreams)
    Parked.reset();
  // This runs after the token lexers are gone, because a record given back later would miss the
  // loop. NextFree is read before the record is destroyed.
  while (MacroArgs *Args = MacroArgCache) {
    MacroArgCache = Args->NextFree;
    Args->~MacroArgs();
    free(Args);
  }
  // Only the MacroInfo part is destroyed and no storage is freed here, so reading I->Next
  // afterwards is still valid.
  for (MacroInfoChain *I = MIChainHead; I; I = I->Next)
    I->MI.~MacroInfo();
  for (ModuleMacroInfo *Info : ModuleInfos)
    Info->~ModuleMacroInfo();
  // Headers is a reference, so a flag carries its ownership; when it is unset, the client destroys
  // the header search itself.
  if (HeaderSearchOwned)
    delete &Headers;
}

FileManager &Preprocessor::getFileManager() const {
  return Headers.getFileMgr();
}

std::string Preprocessor::getKindText(tok::TokenKind Kind) {
  // A null spelling means the kind is not a punctuator, so tok::greater reads as '>' in quotes
  // while other kinds give their plain name.
  if (const char *Punct = tok::getPunctuatorSpelling(Kind))
    return std::string("'") + Punct + "'";
  return tok::getTokenName(Kind);
}

unsigned Preprocessor::getNumSourceLocationEntries() const {
  return SM.local_sloc_entry_size();
}

bool Preprocessor::isMacroDefinedInLocalModule(const IdentifierInfo *II,
                                               Module *M) const {
  if (!II->hasMacroDefinition())
    return false;
  // Both lookups use find, so asking about a module does not create an empty state for it.
  auto State = StatesBySubmodule.find(M);
  if (State == StatesBySubmodule.end())
    return false;
  auto Macro = State->second.MacroStates.find(II);
  if (Macro == State->second.MacroStates.end())
    return false;
  // A name can have a history and still be undefined now, so the latest directive decides.
  MacroDirective *MD = Macro->second.getLatest();
  return MD && MD->isDefined();
}

Module *Preprocessor::getCurrentModule() {
  if (LangOpts.ModuleBuildKind == 0)
    return nullptr;
  return Headers.lookupModule(LangOpts.CurrentModuleName,
                              /*AllowSearch=*/true);
}

DiagnosticBuilder Preprocessor::Diag(SourceLocation Loc,
                                     unsigned DiagID) const {
  return Diags.Report(Loc, DiagID);
}

void Preprocessor::setRecordedPreambleConditionalStack(
    const SmallVectorImpl<PPConditionalInfo> &Stack) {
  PreambleConditionalStack.Saved.assign(Stack.begin(), Stack.end());
}

//===----------------------------------------------------------------------===//
// Lex
//===----------------------------------------------------------------------===//

void Preprocessor::Lex(Token &Result) {
  // 1.
  ++LexNesting;

  // 2. Ask the top of the stack until it gives a token.
  bool ReturnedToken;
  // A source returns false when it gave no token, for example because an identifier opened a macro
  // expansion. TopKind is read again on each round, so the next round asks the new top.
  do {
    switch (TopKind) {
    case LexerKind::FileLexer:
      if (!TopFileLexer) {
        // The main file has ended: nothing is left to lex.
        Result.startToken();
        // Lexing past the end is allowed: each further call gives another end_of_file token.
        Result.setKind(tok::end_of_file);
        ReturnedToken = true;
        break;
      }
      ReturnedToken = TopFileLexer->Lex(Result);
      break;
    case LexerKind::TokenStream:
      ReturnedToken = TopTokenStream->Lex(Result);
      break;
    case LexerKind::Caching:
      CachingLex(Result);
      ReturnedToken = true;
      break;
    case LexerKind::AfterModuleImport:
      ReturnedToken = LexAfterModuleImport(Result);
      break;
    }
  } while (!ReturnedToken);
  // A call made from inside another Lex has a depth of 2 or more and returns its token without
  // this skipping.
  if ((SkippingToThroughHeader || SkippingToHdrStop) && LexNesting == 1)
    skipTokensWhileUsingPCH(Result);

  // 3. The identifier under the completion point.
  if (Result.is(tok::code_completion_point) && Result.getIdentifierInfo()) {
    // The partly typed name is kept for getCodeCompletionFilter and then taken off the token,
    // leaving a bare completion point.
    CompletionIdentifier = Result.getIdentifierInfo();
    CompletionTokenStart = Result.getLocation();
    CompletionTokenEnd = Result.getEndLoc();
    Result.setIdentifierInfo(nullptr);
  }

  // 4.
  if (LangOpts.CxxStandardModules && LexNesting == 1 &&
      !Result.getFlag(Token::Replayed))
    trackImportSequence(Result);

  // 5.
  PreviousWasAt = Result.is(tok::at);
  // The depth drops before the watcher test, so the outermost call is 1 in the checks above and 0
  // in the one below.
  --LexNesting;

  // 6.
  if (TokenWatcher && LexNesting == 0 && !Result.getFlag(Token::Replayed))
    TokenWatcher(Result);
}

void Preprocessor::LexUnexpandedToken(Token &Result) {
  // The old value is restored rather than set to false, so a call made while expansion is already
  // off leaves it off.
  bool OldDisabled = MacroExpansionDisabled;
  MacroExpansionDisabled = true;
  Lex(Result);
  MacroExpansionDisabled = OldDisabled;
}

//===----------------------------------------------------------------------===//
// Identifiers
//===----------------------------------------------------------------------===//

IdentifierInfo *Preprocessor::LookUpIdentifierInfo(Token &Identifier) const {
  StringRef Name(Identifier.getRawIdentifierData(), Identifier.getLength());
  SmallString<64> Cleaned;
  // Cleaning comes before the expansion of universal character names, since an escaped newline may
  // split such a name. The token's raw length is enough room for the cleaned text.
  if (Identifier.needsCleaning()) {
    Cleaned.resize(Identifier.getLength());
    Name = Lexer::getSpelling(Identifier, Cleaned, SM, LangOpts);
  }
  SmallString<64> Expanded;
  if (Identifier.hasUCN()) {
    expandUCNs(Expanded, Name);
    Name = Expanded.str();
  }
  IdentifierInfo *II = &Identifiers.get(Name);
  Identifier.setIdentifierInfo(II);
  // Microsoft system headers use the alternative operator words as names.
  if (LangOpts.MicrosoftCompatibility && II->isCPlusPlusOperatorKeyword() &&
      SM.isInSystemHeader(Identifier.getLocation()))
    Identifier.setKind(tok::identifier);
  else
    Identifier.setKind(II->getTokenID());
  return II;
}

void Preprocessor::HandlePoisonedIdentifier(Token &Tok) {
  IdentifierInfo *II = Tok.getIdentifierInfo();
  // SetPoisonReason fills this map; a name without an entry gets the general error.
  auto It = PoisonDiagnostics.find(II);
  if (It == PoisonDiagnostics.end())
    Diag(Tok, diag::err_pp_used_poisoned_id);
  else
    Diag(Tok, It->second) << II;
}

/// The words that became keywords in C++11, then in C++20.
static bool isCxx11Keyword(StringRef Name) {
  // The list only chooses between two warnings: "constexpr" gives true, while a future keyword
  // that is not listed, such as "concept", is reported as a C++20 one.
  static const char *const Words[] = {
      "alignas",  "alignof",       "char16_t",     "char32_t", "constexpr",
      "decltype", "noexcept",      "nullptr",      "static_assert",
      "thread_local"};
  for (const char *W : Words)
    if (Name == W)
      return true;
  return false;
}

// The order matters: refreshing can change the token's kind, its poisoning and its macro state,
// and an expansion returns early, so the keyword, extension and import steps see only names that
// were not handed over for expansion.
bool Preprocessor::HandleIdentifier(Token &Identifier) {
  IdentifierInfo &II = *Identifier.getIdentifierInfo();

  // 1. Refresh an identifier read from elsewhere; the variadic names stay
  // poisoned as they are.
  if (II.isOutOfDate() && External) {
    bool CurrentIsPoisoned = false;
    bool IsSpecial = &II == Ident__VA_ARGS__ || &II == Ident__VA_OPT__;
    // The update can overwrite the poison flag, so its value is taken before the call and put back
    // after it.
    if (IsSpecial)
      CurrentIsPoisoned = II.isPoisoned();
    External->updateOutOfDateIdentifier(II);
    // The token got its kind from the outdated entry, so it is read again.
    Identifier.setKind(II.getTokenID());
    if (IsSpecial)
      II.setIsPoisoned(CurrentIsPoisoned);
  }

  // 2. A poisoned name in the source (not from a macro body).
  if (II.isPoisoned() && TopSourceLexer)
    HandlePoisonedIdentifier(Identifier);

  // 3. A macro.
  if (MacroDefinition MD = getMacroDefinition(&II)) {
    MacroInfo *MI = MD.getMacroInfo();
    if (!MacroExpansionDisabled) {
      if (!Identifier.isExpandDisabled() && MI->isEnabled()) {
        // A function-like macro's name without a following "(" is an ordinary identifier. The
        // lookahead is skipped for object-like macros, which need no arguments.
        if (!MI->isFunctionLike() || isNextPPTokenLParen())
          return HandleMacroExpandedIdentifier(Identifier, MD);
      } else {
        // The mark stays on the token, so the name is not expanded in a later rescan either. With
        // "#define f f + 1", the inner f is marked while f's own body is being read.
        Identifier.setFlag(Token::NoMacroExpansion);
        if (MI->isObjectLike() || isNextPPTokenLParen())
          Diag(Identifier, diag::pp_disabled_macro_expansion);
      }
    }
  }

  // 4. A word that is a keyword in a later C++.
  if (II.isFutureCompatKeyword() && !MacroExpansionDisabled) {
    Diag(Identifier, isCxx11Keyword(II.getName()) ? diag::warn_cxx11_keyword
                                                  : diag::warn_cxx20_keyword)
        << II.getName();
    // Clearing the flag limits the warning to one per name. The entry's need for HandleIdentifier
    // is then worked out again, as this flag may have been its only reason.
    II.setIsFutureCompatKeyword(false);
    II.RecomputeNeedsHandleIdentifier();
  }

  // 5.
  if (II.isExtensionToken() && !MacroExpansionDisabled)
    Diag(Identifier, diag::ext_token_used);

  // 6. The start of a module import.
  if (((PreviousWasAt && II.isModulesImport()) ||
       Identifier.is(tok::keyword_import)) &&
      !ReadingMacroArguments && !MacroExpansionDisabled &&
      (LangOpts.ModuleSemantics || LangOpts.DebuggerMode) &&
      TopKind != LexerKind::Caching) {
    ImportWordLocation = Identifier.getLocation();
    ImportNamePath.clear();
    ExpectNameComponent = true;
    // Nothing is pushed: the import word itself is returned as usual, and only the next Lex call
    // goes to LexAfterModuleImport, with the path and flags reset above.
    TopKind = LexerKind::AfterModuleImport;
  }

  // 7.
  return true;
}

bool Preprocessor::HandleComment(Token &Result, SourceRange Comment) {
  bool AnyPendingTokens = false;
  // The loop does not stop at the first watcher that pushed tokens, so every watcher sees the
  // comment.
  for (CommentWatcher *W : CommentWatchers)
    if (W->CommentSeen(*this, Comment))
      AnyPendingTokens = true;
  // When comments are kept, the comment itself is the next token, and tokens a watcher pushed wait
  // for a later Lex.
  if (!AnyPendingTokens || KeepCommentTokens)
    return false;
  Lex(Result);
  return true;
}

//===----------------------------------------------------------------------===//
// Spellings and synthesized tokens
//===----------------------------------------------------------------------===//

std::string Preprocessor::getSpelling(const Token &Tok, bool *Invalid) const {
  return Lexer::getSpelling(Tok, SM, LangOpts, Invalid);
}

StringRef Preprocessor::getSpelling(const Token &Tok,
                                    SmallVectorImpl<char> &Buffer,
                                    bool *Invalid) const {
  // An interned identifier answers from the table.
  if (Tok.isNot(tok::raw_identifier) && !Tok.hasUCN() && !Tok.isLiteral() &&
      !Tok.isAnnotation() && Tok.isNot(tok::end_of_file)) {
    // This text belongs to the identifier table and Buffer stays unfilled, so callers must use the
    // returned reference. Names with universal character names are excluded above because their
    // entry holds the expanded form, not the source spelling.
    if (const IdentifierInfo *II = Tok.getIdentifierInfo())
      return II->getName();
  }
  return Lexer::getSpelling(Tok, Buffer, SM, LangOpts, Invalid);
}

SourceLocation Preprocessor::getLocForEndOfToken(SourceLocation Loc,
                                                 unsigned Offset) const {
  return Lexer::getLocForEndOfToken(Loc, Offset, SM, LangOpts);
}

void Preprocessor::CreateString(StringRef Str, Token &Tok,
                                SourceLocation ExpansionLocStart,
                                SourceLocation ExpansionLocEnd) {
  // The caller must set the token's kind first, because the kind decides below which data pointer
  // is stored.
  Tok.setLength(static_cast<unsigned>(Str.size()));
  const char *DestPtr;
  SourceLocation Loc =
      Scratch->getToken(Str.data(), static_cast<unsigned>(Str.size()), DestPtr);
  // With a start location, the text is still spelled in scratch space but counts as expanded from
  // the given range, so diagnostics can point at the code it came from.
  if (ExpansionLocStart.isValid())
    Loc = SM.createExpansionLoc(Loc, ExpansionLocStart, ExpansionLocEnd,
                                static_cast<unsigned>(Str.size()));
  Tok.setLocation(Loc);
  if (Tok.is(tok::raw_identifier))
    Tok.setRawIdentifierData(DestPtr);
  else if (Tok.isLiteral())
    Tok.setLiteralData(DestPtr);
}

bool Preprocessor::FinishLexStringLiteral(Token &Result, std::string &String,
                                          const char *DiagnosticTag,
                                          bool AllowMacroExpansion) {
  if (Result.isNot(tok::string_literal)) {
    Diag(Result, diag::err_expected_string_literal) << 0 << DiagnosticTag;
    return false;
  }

  SmallVector<Token, 4> StrToks;
  // The body runs at least once, so StrToks[0] exists below. The loop ends with Result on the
  // first token that is not a string; for "a" "b" followed by ")", Result is the parenthesis and
  // String becomes ab.
  do {
    StrToks.push_back(Result);
    if (Result.hasUDSuffix())
      Diag(Result, diag::err_invalid_string_udl);
    if (AllowMacroExpansion)
      Lex(Result);
    else
      LexUnexpandedToken(Result);
  } while (Result.is(tok::string_literal));

  StringLiteralParser Literal(StrToks, *this);
  // On failure String is left unchanged, but the literals have been consumed.
  if (Literal.hadError())
    return false;
  if (Literal.isPascal()) {
    Diag(StrToks[0].getLocation(), diag::err_expected_string_literal)
        << 0 << DiagnosticTag;
    return false;
  }
  String = Literal.GetString().str();
  return true;
}

// A false result means only that no error was reported here. The token may still be something
// other than header_name, so the caller has to check its kind.
bool Preprocessor::LexHeaderName(Token &FilenameTok, bool AllowMacroExpansion) {
  // 1. One read with file names in mind.
  if (TopSourceLexer)
    TopSourceLexer->LexIncludeFilename(FilenameTok);
  else
    Lex(FilenameTok);

  // 2. "<" from a macro: the name is the text of the tokens up to ">".
  if (FilenameTok.is(tok::less) && AllowMacroExpansion) {
    SmallString<128> FilenameBuffer;
    SourceLocation Start = FilenameTok.getLocation();
    SourceLocation End;
    FilenameBuffer.push_back('<');
    // The loop overwrites FilenameTok, so the "<" token is copied for its line-start and spacing
    // flags, which the finished name takes over.
    Token FilenameTokStart = FilenameTok;
    for (;;) {
      Lex(FilenameTok);
      if (FilenameTok.is(tok::code_completion_point)) {
        // The completion point adds nothing to the name; reading goes on with diagnostics
        // silenced.
        CompletionReached = true;
        Diags.setSuppressAllDiagnostics(true);
        continue;
      }
      // The directive or file ended before ">", so the error points at the end and the note at the
      // opening "<".
      if (FilenameTok.isOneOf(tok::end_of_directive, tok::end_of_file)) {
        Diag(FilenameTok.getLocation(), diag::err_pp_expected) << "'>'";
        Diag(Start, diag::note_matching) << "'<'";
        return true;
      }
      End = FilenameTok.getLocation();
      // Any whitespace before a token becomes one space, and tokens without it are joined
      // directly: "<", "sys", "/", "a", ".", "h", ">" give "<sys/a.h>".
      if (FilenameTok.hasLeadingSpace())
        FilenameBuffer.push_back(' ');
      SmallString<64> Buf;
      FilenameBuffer += getSpelling(FilenameTok, Buf);
      // The test follows the append, so the closing ">" is part of the name.
      if (FilenameTok.is(tok::greater))
        break;
    }
    FilenameTok.startToken();
    // The kind is set before CreateString, which relies on it to store the text pointer.
    FilenameTok.setKind(tok::header_name);
    FilenameTok.setFlagValue(Token::AtLineStart,
                             FilenameTokStart.isAtStartOfLine());
    FilenameTok.setFlagValue(Token::SpaceBefore,
                             FilenameTokStart.hasLeadingSpace());
    FilenameTok.setFlagValue(Token::EmptyMacroBefore,
                             FilenameTokStart.hasLeadingEmptyMacro());
    CreateString(FilenameBuffer, FilenameTok, Start, End);
    return false;
  }

  // 3. A quoted name from a macro.
  if (FilenameTok.is(tok::string_literal) && AllowMacroExpansion) {
    SmallString<64> Buf;
    StringRef Str = getSpelling(FilenameTok, Buf);
    // A literal with an encoding prefix, such as L"a.h", fails the test and stays a
    // string_literal. The size check stops a single quote character from matching as both ends.
    if (Str.size() >= 2 && Str.front() == '"' && Str.back() == '"')
      FilenameTok.setKind(tok::header_name);
  }
  return false;
}

//===----------------------------------------------------------------------===//
// Code completion
//===----------------------------------------------------------------------===//

void Preprocessor::CodeCompleteNaturalLanguage() {
  // The handler is optional; completion counts as reached without one, and later diagnostics are
  // silenced either way.
  if (CompletionHandler)
    CompletionHandler->CompleteNaturalLanguage();
  CompletionReached = true;
  Diags.setSuppressAllDiagnostics(true);
}

void Preprocessor::CodeCompleteIncludedFile(StringRef Dir, bool IsAngled) {
  if (CompletionHandler)
    CompletionHandler->CompleteIncludedFile(Dir, IsAngled);
  CompletionReached = true;
  Diags.setSuppressAllDiagnostics(true);
}

IdentifierInfo *Preprocessor::getIdentifierInfo(StringRef Name) const {
  // An unknown name gets a new entry, so the result is never null.
  return &Identifiers.get(Name);
}

} // namespace quorl
