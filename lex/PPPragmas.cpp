//===- PPPragmas.cpp - #pragma, _Pragma, __pragma and their handlers -----===//
//
// The entry of every pragma (the #pragma directive and the two pragma
// operators, whose string or tokens become a pragma line of their own),
// and the preprocessor side of the pragmas it knows: once, mark, poison,
// system_header, push_macro and pop_macro, the regions that must end in
// their own file, and hdrstop. The handler table that finds them is in
// PragmaHandlers.cpp.
//
//===----------------------------------------------------------------------===//

#include "basic/DiagnosticIDs.h"
#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "lex/HeaderSearch.h"
#include "lex/Lexer.h"
#include "lex/MacroInfo.h"
#include "lex/Pragma.h"
#include "lex/Preprocessor.h"
#include "lex/TokenLexer.h"
#include "support/SmallString.h"
#include "support/SmallVector.h"

#include <algorithm>

using namespace quorl;
using namespace oxil;

namespace {

/// Reads the operands of a pragma operator. While macro arguments are
/// pre-expanded the operator is not carried out: what was read goes back
/// into the stream, to be read again when the expansion is rescanned.
struct TokenCollector {
  Preprocessor &Self;
  bool Collect;
  SmallVector<Token, 3> Tokens;
  Token &Tok;

  void lex() {
    if (Collect)
      Tokens.push_back(Tok);
    Self.Lex(Tok);
  }

  /// Hands the operator out again, with its operands after it.
  void revert() {
    assert(Collect && "only a collecting read can be reverted");
    assert(!Tokens.empty() && "the operator is always collected");
    size_t N = Tokens.size();
    auto Toks = std::make_unique<Token[]>(N);
    std::copy(Tokens.begin() + 1, Tokens.end(), Toks.get());
    Toks[N - 1] = Tok;
    Self.EnterTokenStream(std::move(Toks), static_cast<unsigned>(N),
                          /*DisableMacroExpansion=*/true,
                          /*IsReinject=*/true);
    Tok = Tokens.front();
  }
};

/// The text of a _Pragma operand as the pragma lexer reads it: prefix and
/// escapes of the literal undone, the quotes (or the raw delimiters)
/// turned into a leading blank and a closing newline.
std::string destringize(std::string StrVal) {
  // An encoding prefix.
  if (StrVal[0] == 'L' || StrVal[0] == 'U' ||
      (StrVal[0] == 'u' && StrVal[1] != '8'))
    StrVal.erase(StrVal.begin());
  else if (StrVal[0] == 'u')
    StrVal.erase(StrVal.begin(), StrVal.begin() + 2);

  if (StrVal[0] == 'R') {
    // A raw string keeps its content as written: only R"delim( and
    // )delim" go; the parentheses stay and are replaced below.
    size_t NumDChars = 0;
    while (StrVal[2 + NumDChars] != '(')
      ++NumDChars;
    size_t ContentLength = StrVal.size() - 2 * NumDChars - 3;
    StrVal = StrVal.substr(2 + NumDChars, ContentLength);
  } else {
    assert(StrVal[0] == '"' && StrVal.back() == '"' && "a plain string");
    // Escaped backslashes and quotes lose their backslash.
    size_t ResultPos = 1;
    for (size_t I = 1, E = StrVal.size() - 1; I != E; ++I) {
      if (StrVal[I] == '\\' && I + 1 < E &&
          (StrVal[I + 1] == '\\' || StrVal[I + 1] == '"'))
        ++I;
      StrVal[ResultPos++] = StrVal[I];
    }
    StrVal[ResultPos++] = '"';
    StrVal.resize(ResultPos);
  }

  StrVal.front() = ' ';
  StrVal.back() = '\n';
  return StrVal;
}

/// The name of a region's pragma, as its diagnostics spell it.
const char *regionName(Preprocessor::PragmaRegion Region) {
  return Region == Preprocessor::PragmaRegion::ARCCFCodeAudited
             ? "arc_cf_code_audited"
             : "assume_nonnull";
}

} // namespace

//===----------------------------------------------------------------------===//
// Entry points
//===----------------------------------------------------------------------===//

void Preprocessor::registerPragmas() {
  Pragmas = std::make_unique<PragmaTable>();
  registerBuiltinPragmas(*Pragmas, *this);
}

void Preprocessor::HandlePragmaDirective(PragmaIntroducer Introducer) {
  // 1.
  if (Observer)
    Observer->PragmaSeen(Introducer.Loc, Introducer.TheKind);

  // 2-3. With pragmas off the line is still consumed below, so that none
  // of its tokens reaches the client.
  if (PragmaHandlingOn) {
    ++NumPragma;
    Token Tok;
    Tok.startToken();
    Pragmas->Dispatch(*this, Introducer, Tok);
  }

  // 4.
  if ((TopTokenStream && TopTokenStream->isParsingPreprocessorDirective()) ||
      (TopSourceLexer && TopSourceLexer->ParsingDirective))
    DiscardUntilEndOfDirective();
}

void Preprocessor::Handle_Pragma(Token &Tok) {
  SourceLocation PragmaLoc = Tok.getLocation();
  TokenCollector Toks{*this, PreExpandingArgument, {}, Tok};

  // 1.
  Toks.lex();
  if (Tok.isNot(tok::left_paren)) {
    Diag(PragmaLoc, diag::err_pp_pragma_operator_malformed);
    return;
  }

  // 2.
  Toks.lex();
  if (!tok::isStringLiteral(Tok.getKind())) {
    Diag(PragmaLoc, diag::err_pp_pragma_operator_malformed);
    if (Tok.isNot(tok::right_paren) && Tok.isNot(tok::end_of_file))
      Lex(Tok);
    while (Tok.isNot(tok::right_paren) && !Tok.isAtStartOfLine() &&
           Tok.isNot(tok::end_of_file))
      Lex(Tok);
    if (Tok.is(tok::right_paren))
      Lex(Tok);
    return;
  }

  // 3.
  if (Tok.hasUDSuffix()) {
    Diag(Tok, diag::err_invalid_string_udl);
    Lex(Tok);
    if (Tok.is(tok::right_paren))
      Lex(Tok);
    return;
  }

  // 4.
  Token StrTok = Tok;
  Toks.lex();
  if (Tok.isNot(tok::right_paren)) {
    Diag(PragmaLoc, diag::err_pp_pragma_operator_malformed);
    return;
  }

  // 5.
  if (PreExpandingArgument) {
    Toks.revert();
    return;
  }

  // 6-7.
  SourceLocation RParenLoc = Tok.getLocation();
  bool Invalid = false;
  std::string StrVal = getSpelling(StrTok, &Invalid);
  if (Invalid) {
    Diag(PragmaLoc, diag::err_pp_pragma_operator_malformed);
    return;
  }
  StrVal = destringize(std::move(StrVal));

  // 8.
  Token TmpTok;
  TmpTok.startToken();
  CreateString(StrVal, TmpTok);
  Lexer *TL = Lexer::Create_PragmaLexer(TmpTok.getLocation(), PragmaLoc,
                                        RParenLoc,
                                        static_cast<unsigned>(StrVal.size()),
                                        *this);
  EnterSourceFileWithLexer(TL, nullptr);

  // 9.
  HandlePragmaDirective({PragmaIntroducer::PragmaOperator, PragmaLoc});

  // 10.
  Lex(Tok);
}

void Preprocessor::HandleMicrosoft__pragma(Token &Tok) {
  SourceLocation PragmaLoc = Tok.getLocation();
  TokenCollector Toks{*this, PreExpandingArgument, {}, Tok};

  // 1.
  Toks.lex();
  if (Tok.isNot(tok::left_paren)) {
    Diag(PragmaLoc, diag::err_pp_pragma_operator_malformed);
    return;
  }

  // 2. Up to the matching ")", which is kept.
  SmallVector<Token, 32> PragmaToks;
  unsigned Depth = 0;
  Toks.lex();
  while (Tok.isNot(tok::end_of_file)) {
    PragmaToks.push_back(Tok);
    if (Tok.is(tok::left_paren)) {
      ++Depth;
    } else if (Tok.is(tok::right_paren)) {
      if (Depth == 0)
        break;
      --Depth;
    }
    Toks.lex();
  }
  if (Tok.is(tok::end_of_file)) {
    Diag(PragmaLoc, diag::err_pp_pragma_missing_rparen);
    return;
  }

  // 3.
  if (PreExpandingArgument) {
    Toks.revert();
    return;
  }

  // 4.
  PragmaToks.front().setFlag(Token::SpaceBefore);
  PragmaToks.back().setKind(tok::end_of_directive);
  auto Array = std::make_unique<Token[]>(PragmaToks.size());
  std::copy(PragmaToks.begin(), PragmaToks.end(), Array.get());
  EnterTokenStream(std::move(Array), PragmaToks.size(),
                   /*DisableMacroExpansion=*/true, /*IsReinject=*/false);

  // 5.
  HandlePragmaDirective({PragmaIntroducer::MicrosoftPragma, PragmaLoc});
  Lex(Tok);
}

//===----------------------------------------------------------------------===//
// The pragmas
//===----------------------------------------------------------------------===//

void Preprocessor::HandlePragmaHdrstop(Token &Tok) {
  // 1.
  Lex(Tok);
  if (Tok.is(tok::left_paren)) {
    Diag(Tok.getLocation(), diag::warn_pp_hdrstop_filename_ignored);
    std::string FileName;
    LexUnexpandedToken(Tok);
    if (!FinishLexStringLiteral(Tok, FileName, "pragma hdrstop",
                                /*AllowMacroExpansion=*/false))
      return;
    if (Tok.isNot(tok::right_paren)) {
      Diag(Tok, diag::err_pp_expected) << "')'";
      return;
    }
    Lex(Tok);
  }

  // 2.
  if (Tok.isNot(tok::end_of_directive))
    Diag(Tok.getLocation(), diag::ext_pp_extra_tokens_at_eol)
        << "pragma hdrstop";

  // 3. The precompiled part ends here: nothing of the main file after the
  // pragma belongs to it.
  if (creatingPCHWithPragmaHdrStop() && TopFileLexer &&
      !TopFileLexer->isPragmaLexer() &&
      SM.isInMainFile(Tok.getLocation())) {
    Tok.startToken();
    TopFileLexer->FormTokenWithChars(Tok, TopFileLexer->getBufferEnd(),
                                     tok::end_of_file);
  }

  // 4.
  if (usingPCHWithPragmaHdrStop())
    SkippingToHdrStop = false;
}

void Preprocessor::HandlePragmaOnce(Token &OnceTok) {
  if (isInPrimaryFile()) {
    Diag(OnceTok, diag::warn_pp_pragma_once_in_main_file);
    return;
  }
  CheckEndOfDirective("pragma once");
  markCurrentFileIncludeOnce();
}

void Preprocessor::HandlePragmaMark(Token &) {
  // The rest of the line is prose ("#pragma mark - Don't"): it is passed
  // over raw so that an apostrophe draws nothing.
  if (TopFileLexer) {
    bool OldRaw = TopFileLexer->RawMode;
    TopFileLexer->RawMode = true;
    DiscardUntilEndOfDirective();
    TopFileLexer->RawMode = OldRaw;
  }
}

void Preprocessor::HandlePragmaPoison() {
  Token Tok;
  for (;;) {
    // A name poisoned before must not be reported by its own pragma, so a
    // file's line is read raw and looked up here.
    if (TopFileLexer) {
      bool OldRaw = TopFileLexer->RawMode;
      TopFileLexer->RawMode = true;
      TopFileLexer->IndirectLex(Tok);
      TopFileLexer->RawMode = OldRaw;
      if (Tok.is(tok::raw_identifier))
        LookUpIdentifierInfo(Tok);
    } else {
      LexUnexpandedToken(Tok);
    }
    if (Tok.is(tok::end_of_directive))
      return;

    IdentifierInfo *II = Tok.isLiteral() || Tok.isAnnotation() ||
                                 Tok.is(tok::end_of_file)
                             ? nullptr
                             : Tok.getIdentifierInfo();
    if (!II) {
      Diag(Tok, diag::err_pp_invalid_poison);
      return;
    }
    if (II->isPoisoned())
      continue;
    if (isMacroDefined(II))
      Diag(Tok, diag::warn_pp_poisoning_existing_macro);
    II->setIsPoisoned();
  }
}

void Preprocessor::HandlePragmaSystemHeader(Token &SysHeaderTok) {
  if (isInPrimaryFile()) {
    Diag(SysHeaderTok, diag::warn_pp_pragma_system_header_in_main_file);
    return;
  }

  // The rest of the file is a system header: a line note from the next
  // line on, under the file's presumed name.
  PreprocessorLexer *TheLexer = getCurrentFileLexer();
  SourceLocation Loc = SM.getExpansionLoc(SysHeaderTok.getLocation());
  PresumedLoc PLoc = SM.getPresumedLoc(Loc);
  if (PLoc.isInvalid())
    return;
  unsigned FilenameID = SM.getLineTableFilenameID(PLoc.getFilename());
  if (Observer && TheLexer)
    Observer->FileTransition(TheLexer->getSourceLocation(),
                             FileChangeReason::SystemHeaderPragma,
                             SrcMgr::C_System, FileID());
  SM.AddLineNote(Loc, PLoc.getLine() + 1, static_cast<int>(FilenameID),
                 /*IsFileEntry=*/false, /*IsFileExit=*/false,
                 SrcMgr::C_System);
}

void Preprocessor::HandlePragmaDependency(Token &) {
  Token FilenameTok;
  if (LexHeaderName(FilenameTok, /*AllowMacroExpansion=*/false))
    return;
  if (FilenameTok.isNot(tok::header_name)) {
    Diag(FilenameTok.getLocation(), diag::err_pp_expects_filename);
    return;
  }

  SmallString<128> FilenameBuffer;
  StringRef Filename = getSpelling(FilenameTok, FilenameBuffer);
  bool IsAngled =
      GetIncludeFilenameSpelling(FilenameTok.getLocation(), Filename);
  if (Filename.empty())
    return;
  const DirectoryLookup *CurDir = nullptr;
  Optional<FileEntryRef> File =
      LookupFile(FilenameTok.getLocation(), Filename, IsAngled, nullptr,
                 nullptr, CurDir, nullptr, nullptr, nullptr, nullptr,
                 nullptr);
  if (!File) {
    if (!SuppressMissingIncludeError)
      Diag(FilenameTok, diag::err_pp_file_not_found) << Filename;
    return;
  }

  PreprocessorLexer *L = getCurrentFileLexer();
  const FileEntry *CurFile = L ? SM.getFileEntryForID(L->getFileID()) : nullptr;
  if (!CurFile ||
      CurFile->getModificationTime() >=
          File->getFileEntry().getModificationTime())
    return;
  // The rest of the line says what to do about it.
  std::string Message;
  Token Tok;
  for (Lex(Tok); Tok.isNot(tok::end_of_directive); Lex(Tok)) {
    if (!Message.empty() && Tok.hasLeadingSpace())
      Message += ' ';
    Message += getSpelling(Tok);
  }
  Diag(FilenameTok, diag::warn_pp_dependency_newer)
      << Filename << !Message.empty() << Message;
}

IdentifierInfo *Preprocessor::ParsePragmaPushOrPopMacro(Token &Tok) {
  Token PragmaTok = Tok;
  auto Malformed = [&] {
    Diag(PragmaTok, diag::err_pp_pragma_macro_name_malformed)
        << getSpelling(PragmaTok);
    return nullptr;
  };

  LexUnexpandedToken(Tok);
  if (Tok.isNot(tok::left_paren))
    return Malformed();
  LexUnexpandedToken(Tok);
  if (Tok.isNot(tok::string_literal))
    return Malformed();
  if (Tok.hasUDSuffix()) {
    Diag(Tok, diag::err_invalid_string_udl);
    return nullptr;
  }
  std::string StrVal = getSpelling(Tok);
  LexUnexpandedToken(Tok);
  if (Tok.isNot(tok::right_paren))
    return Malformed();
  assert(StrVal.size() >= 2 && StrVal.front() == '"' && "a plain string");
  CheckEndOfDirective(getSpelling(PragmaTok) == "push_macro"
                          ? "pragma push_macro"
                          : "pragma pop_macro");
  return getIdentifierInfo(StringRef(StrVal).substr(1, StrVal.size() - 2));
}

void Preprocessor::HandlePragmaPushMacro(Token &Tok) {
  IdentifierInfo *II = ParsePragmaPushOrPopMacro(Tok);
  if (!II)
    return;
  // A pushed definition is usually replaced right after; that is the
  // point of pushing it, so the redefinition draws no warning.
  MacroInfo *MI = getMacroInfo(II);
  if (MI)
    MI->setIsAllowRedefinitionsWithoutWarning(true);
  PushedMacros[II].push_back(MI);
}

void Preprocessor::HandlePragmaPopMacro(Token &Tok) {
  SourceLocation MessageLoc = Tok.getLocation();
  IdentifierInfo *II = ParsePragmaPushOrPopMacro(Tok);
  if (!II)
    return;

  auto It = PushedMacros.find(II);
  if (It == PushedMacros.end() || It->second.empty()) {
    Diag(MessageLoc, diag::warn_pp_pragma_pop_macro_no_push)
        << II->getName();
    return;
  }
  MacroInfo *Pushed = It->second.back();
  It->second.pop_back();

  // The current meaning goes, the pushed one comes back (a name that was
  // not defined when pushed ends undefined).
  if (MacroInfo *Current = getMacroInfo(II)) {
    if (Current->isWarnIfUnused())
      UnusedMacroLocations.erase(
          Current->getDefinitionLoc().getRawEncoding());
    appendMacroDirective(II, AllocateUndefMacroDirective(MessageLoc));
  }
  if (Pushed) {
    Pushed->setIsAllowRedefinitionsWithoutWarning(false);
    appendDefMacroDirective(II, Pushed, MessageLoc);
  }
}

void Preprocessor::HandlePragmaMessage(Token &NameTok,
                                       PragmaMessageKind Kind) {
  const char *Tag = Kind == PragmaMessageKind::Message ? "pragma message"
                    : Kind == PragmaMessageKind::Warning
                        ? "pragma GCC warning"
                        : "pragma GCC error";
  SourceLocation MessageLoc = NameTok.getLocation();
  // Macros in the text are expanded, as in any string read by a pragma.
  Token Tok;
  Lex(Tok);
  bool Parenthesized = Tok.is(tok::left_paren);
  if (Parenthesized)
    Lex(Tok);
  std::string Message;
  if (!FinishLexStringLiteral(Tok, Message, Tag,
                              /*AllowMacroExpansion=*/true))
    return;
  if (Parenthesized) {
    if (Tok.isNot(tok::right_paren)) {
      Diag(Tok, diag::err_pp_expected) << "')'";
      return;
    }
    Lex(Tok);
  }
  if (Tok.isNot(tok::end_of_directive)) {
    Diag(Tok, diag::ext_pp_extra_tokens_at_eol) << Tag;
    DiscardUntilEndOfDirective();
  }
  Diag(MessageLoc, Kind == PragmaMessageKind::Error
                       ? diag::err_pp_pragma_message
                       : diag::pp_pragma_message)
      << Message;
}

void Preprocessor::HandlePragmaRegion(Token &NameTok, PragmaRegion Region) {
  const char *Name = regionName(Region);
  Token Tok;
  LexUnexpandedToken(Tok);
  IdentifierInfo *BeginEnd =
      Tok.isLiteral() || Tok.isAnnotation() || Tok.is(tok::end_of_directive)
          ? nullptr
          : Tok.getIdentifierInfo();
  bool IsBegin = BeginEnd && BeginEnd->getName() == "begin";
  if (!IsBegin && !(BeginEnd && BeginEnd->getName() == "end")) {
    Diag(Tok, diag::err_pp_pragma_region_expected_begin_end) << Name;
    return;
  }
  CheckEndOfDirective("pragma");

  bool Audited = Region == PragmaRegion::ARCCFCodeAudited;
  SourceLocation &Start = Audited ? AuditedRegionStart : AssumeNonNullStart;
  SourceLocation Loc = NameTok.getLocation();
  if (IsBegin) {
    if (Start.isValid()) {
      Diag(Loc, diag::err_pp_pragma_region_double_begin) << Name;
      Diag(Start, diag::note_pp_pragma_entered_here);
      return;
    }
    Start = Loc;
    if (Audited)
      AuditedRegionName = NameTok.getIdentifierInfo();
    return;
  }
  if (Start.isInvalid()) {
    Diag(Loc, diag::err_pp_pragma_region_unmatched_end) << Name;
    return;
  }
  Start = SourceLocation();
  if (Audited)
    AuditedRegionName = nullptr;
}

//===----------------------------------------------------------------------===//
// The precompiled part and preambles
//===----------------------------------------------------------------------===//

bool Preprocessor::creatingPCHWithThroughHeader() const {
  return LangOpts.BuildingPrecompiledHeader &&
         !Settings.ThroughHeader.empty() &&
         ThroughHeaderFile.isValid();
}

bool Preprocessor::usingPCHWithThroughHeader() const {
  return !LangOpts.BuildingPrecompiledHeader &&
         !Settings.ThroughHeader.empty() && ThroughHeaderFile.isValid();
}

bool Preprocessor::creatingPCHWithPragmaHdrStop() const {
  return LangOpts.BuildingPrecompiledHeader && Settings.PCHWithHdrStop;
}

bool Preprocessor::usingPCHWithPragmaHdrStop() const {
  return !LangOpts.BuildingPrecompiledHeader && Settings.PCHWithHdrStop;
}

bool Preprocessor::isPCHThroughHeader(const FileEntry *FE) const {
  return FE && ThroughHeaderFile.isValid() &&
         SM.getFileEntryForID(ThroughHeaderFile) == FE;
}

void Preprocessor::HandleSkippedDirectiveWhileUsingPCH(Token &Result,
                                                       SourceLocation HashLoc) {
  IdentifierInfo *II = Result.isLiteral() || Result.isAnnotation() ||
                               Result.is(tok::end_of_directive)
                           ? nullptr
                           : Result.getIdentifierInfo();
  unsigned Keyword = II ? II->getPPKeywordID() : tok::pp_keyword_none;
  if (Keyword == tok::pp_keyword_define) {
    HandleDefineDirective(Result, /*ImmediatelyAfterHeaderGuard=*/false);
    return;
  }
  if (SkippingToThroughHeader && Keyword == tok::pp_keyword_include) {
    dispatchDirective(Result, /*ReadAnyTokensBeforeDirective=*/true,
                      /*ImmediatelyAfterHeaderGuard=*/false, HashLoc);
    return;
  }
  if (SkippingToHdrStop && Keyword == tok::pp_keyword_pragma) {
    Lex(Result);
    IdentifierInfo *Name = Result.isLiteral() || Result.isAnnotation() ||
                                   Result.is(tok::end_of_directive)
                               ? nullptr
                               : Result.getIdentifierInfo();
    if (Name && Name->getName() == "hdrstop")
      HandlePragmaHdrstop(Result);
  }
  if (Result.isNot(tok::end_of_directive) && TopSourceLexer &&
      TopSourceLexer->ParsingDirective)
    DiscardUntilEndOfDirective();
}

void Preprocessor::skipTokensWhileUsingPCH(Token &Result) {
  // The precompiled part already holds what lies before the boundary: its
  // tokens are read (so that its directives run) and dropped.
  while ((SkippingToThroughHeader || SkippingToHdrStop) &&
         Result.isNot(tok::end_of_file))
    Lex(Result);
}

void Preprocessor::replayPreambleConditionalStack() {
  if (PreambleConditionalStack.State != PreambleState::Replaying)
    return;
  assert(TopSourceLexer && "the preamble is replayed into a file");
  TopSourceLexer->OpenConditionals.assign(
      PreambleConditionalStack.Saved.begin(),
      PreambleConditionalStack.Saved.end());
  PreambleConditionalStack.State = PreambleState::Off;
  if (PreambleConditionalStack.Skip) {
    SkipRecord S = *PreambleConditionalStack.Skip;
    SkipExcludedConditionalBlock(S.HashTokenLoc, S.IfTokenLoc,
                                 S.FoundNonSkipPortion, S.FoundElse,
                                 S.ElseLoc);
  }
}

void Preprocessor::markCurrentFileIncludeOnce() {
  PreprocessorLexer *L = getCurrentFileLexer();
  if (!L)
    return;
  if (const FileEntry *FE = SM.getFileEntryForID(L->getFileID()))
    Headers.MarkFileIncludeOnce(FE);
}

bool Preprocessor::checkRegionsAtEndOfFile() {
  bool Reported = false;
  if (AuditedRegionStart.isValid()) {
    Diag(AuditedRegionStart, diag::err_pp_eof_in_arc_cf_code_audited);
    AuditedRegionStart = SourceLocation();
    AuditedRegionName = nullptr;
    Reported = true;
  }
  if (AssumeNonNullStart.isValid()) {
    Diag(AssumeNonNullStart, diag::err_pp_eof_in_assume_nonnull);
    AssumeNonNullStart = SourceLocation();
    Reported = true;
  }
  return Reported;
}
