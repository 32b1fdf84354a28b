//===- PPDirectivesLine.cpp - #line, line markers, messages, #ident -------===//
//
// The directives that change the presumed line and file (#line and the GNU
// line markers, recorded as line notes in the source manager), the message
// directives #error and #warning, #ident and #sccs, and the directives
// that make a module's macro public or private.
//
//===----------------------------------------------------------------------===//

#include "basic/DiagnosticIDs.h"
#include "basic/SourceManager.h"
#include "lex/LiteralSupport.h"
#include "lex/Preprocessor.h"
#include "support/SmallString.h"

using namespace quorl;
using namespace oxil;

namespace {

/// The largest #line number each standard allows, plus one.
constexpr unsigned LineLimitC99 = 2147483648u;
constexpr unsigned LineLimitC90 = 32768u;

} // namespace

// A numeric_constant can also be hex, a float or carry a suffix, so the digits are checked one by
// one. Returns true when the caller must stop: a wrong token, a bad digit or an overflow has then
// been reported and the rest of the line consumed. On false, Val holds the number and nothing
// beyond DigitTok has been lexed.
bool Preprocessor::GetLineValue(Token &DigitTok, unsigned &Val,
                                unsigned DiagID, bool IsGNULineDirective) {
  if (DigitTok.isNot(tok::numeric_constant)) {
    Diag(DigitTok, DiagID);
    // When the offending token is itself the end of the directive, a discard would read past it in
    // search of another one.
    if (DigitTok.isNot(tok::end_of_directive))
      DiscardUntilEndOfDirective();
    return true;
  }

  SmallString<64> Buffer;
  bool Invalid = false;
  StringRef Digits = getSpelling(DigitTok, Buffer, &Invalid);
  if (Invalid)
    return true;

  Val = 0;
  for (unsigned I = 0, E = Digits.size(); I != E; ++I) {
    char C = Digits[I];
    if (C == '\'')
      continue; // a digit separator
    if (C < '0' || C > '9') {
      Diag(Lexer::AdvanceToTokenCharacter(DigitTok.getLocation(), I, SM,
                                          LangOpts),
           diag::err_pp_line_digit_sequence)
          << IsGNULineDirective;
      DiscardUntilEndOfDirective();
      return true;
    }
    unsigned NextVal = Val * 10 + static_cast<unsigned>(C - '0');
    // Two tests, because a wrapped product may still come out larger than Val. With a 32-bit
    // unsigned, 4294967296 wraps to 0, below Val 429496729, and the first test catches it.
    // 9999999999 wraps to 1410065407, above Val 999999999, but dividing that by 10 gives 141006540
    // rather than Val.
    if (NextVal < Val || (Val != 0 && NextVal / 10 != Val)) {
      Diag(DigitTok, DiagID);
      DiscardUntilEndOfDirective();
      return true;
    }
    Val = NextVal;
  }
  if (Digits[0] == '0' && Val)
    Diag(DigitTok.getLocation(), diag::warn_pp_line_decimal)
        << IsGNULineDirective;
  return false;
}

/// Parses the file name of a line directive into FilenameID; false after
/// an error (the line is discarded).
bool Preprocessor::readLineFileName(Token &StrTok, int &FilenameID,
                                    unsigned InvalidDiagID) {
  if (StrTok.isNot(tok::string_literal)) {
    Diag(StrTok, InvalidDiagID);
    DiscardUntilEndOfDirective();
    return false;
  }
  if (StrTok.hasUDSuffix()) {
    Diag(StrTok, diag::err_invalid_string_udl);
    DiscardUntilEndOfDirective();
    return false;
  }
  StringLiteralParser Literal(StrTok, *this);
  if (Literal.hadError()) {
    DiscardUntilEndOfDirective();
    return false;
  }
  if (Literal.isPascal()) {
    Diag(StrTok, diag::err_pp_linemarker_invalid_filename);
    DiscardUntilEndOfDirective();
    return false;
  }
  FilenameID = static_cast<int>(SM.getLineTableFilenameID(Literal.GetString()));
  return true;
}

void Preprocessor::HandleLineDirective() {
  // 1.
  Token DigitTok;
  Lex(DigitTok);
  unsigned LineNo;
  if (GetLineValue(DigitTok, LineNo, diag::err_pp_line_requires_integer,
                   /*IsGNULineDirective=*/false))
    return;

  // 2.
  if (LineNo == 0)
    Diag(DigitTok, diag::ext_pp_line_zero);

  // 3.
  unsigned LineLimit = LangOpts.CStandard1999 || LangOpts.CxxStandard2011
                           ? LineLimitC99
                           : LineLimitC90;
  if (LineNo >= LineLimit)
    Diag(DigitTok, diag::ext_pp_line_too_big) << LineLimit;
  else if (LangOpts.CxxStandard2011 && LineNo >= LineLimitC90)
    Diag(DigitTok, diag::warn_cxx98_compat_pp_line_too_big);

  // 4.
  int FilenameID = -1;
  Token StrTok;
  Lex(StrTok);
  if (StrTok.isNot(tok::end_of_directive)) {
    // readLineFileName returns true on success, the opposite of GetLineValue, and has discarded
    // the line when it fails.
    if (!readLineFileName(StrTok, FilenameID,
                          diag::err_pp_line_invalid_filename))
      return;
    CheckEndOfDirective("line", /*EnableMacros=*/true);
  }

  // 5.
  SrcMgr::CharacteristicKind FileKind =
      SM.getFileCharacteristic(DigitTok.getLocation());
  // The kind is looked up at the directive, since #line has no flags with which to change it.
  SM.AddLineNote(DigitTok.getLocation(), LineNo, FilenameID,
                 /*IsFileEntry=*/false, /*IsFileExit=*/false, FileKind);

  // 6.
  if (Observer)
    Observer->FileTransition(TopSourceLexer->getSourceLocation(),
                             FileChangeReason::RenameFile, FileKind, FileID());
}

// Handles a GNU marker such as # 33 "a.h" 1 3, whose number token the caller has already read. The
// parts are gathered in local variables and recorded in step 3, so a malformed line returns early
// and leaves no line note behind.
void Preprocessor::HandleDigitDirective(Token &DigitTok) {
  // 1.
  unsigned LineNo;
  if (GetLineValue(DigitTok, LineNo, diag::err_pp_linemarker_requires_integer,
                   /*IsGNULineDirective=*/true))
    return;

  // 2.
  Token StrTok;
  Lex(StrTok);
  bool IsFileEntry = false, IsFileExit = false;
  int FilenameID = -1;
  SrcMgr::CharacteristicKind FileKind = SrcMgr::C_User;
  if (StrTok.is(tok::end_of_directive)) {
    // A bare number keeps the current kind, as #line does. With a file name but no flag 3, the
    // kind is C_User.
    FileKind = SM.getFileCharacteristic(DigitTok.getLocation());
  } else {
    if (!readLineFileName(StrTok, FilenameID,
                          diag::err_pp_linemarker_invalid_filename))
      return;

    // The flags: an optional 1 or 2, then an optional 3, then an
    // optional 4.
    unsigned FlagVal;
    Token FlagTok;
    Lex(FlagTok);
    auto readFlag = [&] {
      return !GetLineValue(FlagTok, FlagVal,
                           diag::err_pp_linemarker_invalid_flag, true);
    };
    auto badFlag = [&] {
      Diag(FlagTok, diag::err_pp_linemarker_invalid_flag);
      DiscardUntilEndOfDirective();
      return;
    };
    bool Done = FlagTok.is(tok::end_of_directive);
    if (!Done) {
      if (!readFlag())
        return;
      // After a 1 or a 2 the following flag is fetched here and left in FlagVal for the check
      // against 3 below. For 1 3 4, IsFileEntry is set, then 3 selects C_System and 4 turns that
      // into C_ExternCSystem; 1 2 fails because 2 is not 3.
      if (FlagVal == 1) {
        IsFileEntry = true;
        Lex(FlagTok);
        Done = FlagTok.is(tok::end_of_directive);
        if (!Done && !readFlag())
          return;
      } else if (FlagVal == 2) {
        IsFileExit = true;
        PresumedLoc PLoc = SM.getPresumedLoc(FlagTok.getLocation());
        if (PLoc.isInvalid())
          return;
        SourceLocation IncLoc = PLoc.getIncludeLoc();
        // A pop needs something to return from. The presumed location must have an include point
        // in the same physical file as this marker, which is what an earlier marker with flag 1
        // produces; a real #include leads to a different file and is refused.
        if (IncLoc.isInvalid() ||
            SM.getDecomposedExpansionLoc(IncLoc).first !=
                SM.getDecomposedExpansionLoc(FlagTok.getLocation()).first) {
          Diag(FlagTok, diag::err_pp_linemarker_invalid_pop);
          DiscardUntilEndOfDirective();
          return;
        }
        Lex(FlagTok);
        Done = FlagTok.is(tok::end_of_directive);
        if (!Done && !readFlag())
          return;
      }
    }
    if (!Done) {
      if (FlagVal != 3)
        return badFlag();
      FileKind = SrcMgr::C_System;
      Lex(FlagTok);
      Done = FlagTok.is(tok::end_of_directive);
      if (!Done) {
        if (!readFlag())
          return;
        if (FlagVal != 4)
          return badFlag();
        FileKind = SrcMgr::C_ExternCSystem;
        Lex(FlagTok);
        if (FlagTok.isNot(tok::end_of_directive))
          return badFlag();
      }
    }
  }

  // 3.
  SM.AddLineNote(DigitTok.getLocation(), LineNo, FilenameID, IsFileEntry,
                 IsFileExit, FileKind);

  // 4.
  if (Observer) {
    // Entry and exit exclude each other because flags 1 and 2 are read in separate branches; a
    // marker with neither counts as a rename.
    FileChangeReason Reason = IsFileEntry  ? FileChangeReason::EnterFile
                              : IsFileExit ? FileChangeReason::ExitFile
                                           : FileChangeReason::RenameFile;
    Observer->FileTransition(TopSourceLexer->getSourceLocation(), Reason,
                             FileKind, FileID());
  }
}

void Preprocessor::HandleUserDiagnosticDirective(Token &Tok, bool IsWarning) {
  // The message is the rest of the line as written, splices removed; it is
  // read as characters so that an apostrophe in prose draws nothing.
  SmallString<128> Message;
  // Without a file lexer the text is thrown away, and the diagnostic below is still given, with an
  // empty message.
  if (TopFileLexer)
    TopFileLexer->ReadToEndOfLine(&Message);
  else
    DiscardUntilEndOfDirective();

  StringRef Msg = StringRef(Message).ltrim(" ");
  Diag(Tok, IsWarning ? diag::pp_hash_warning : diag::err_pp_hash_error)
      << Msg;
}

void Preprocessor::HandleIdentSCCSDirective(Token &Tok) {
  Diag(Tok, diag::ext_pp_ident_directive);

  Token StrTok;
  Lex(StrTok);
  if (StrTok.isNot(tok::string_literal) &&
      StrTok.isNot(tok::wide_string_literal)) {
    Diag(StrTok, diag::err_pp_bad_ident);
    if (StrTok.isNot(tok::end_of_directive))
      DiscardUntilEndOfDirective();
    return;
  }
  if (StrTok.hasUDSuffix()) {
    Diag(StrTok, diag::err_invalid_string_udl);
    DiscardUntilEndOfDirective();
    return;
  }

  CheckEndOfDirective("ident");

  if (Observer) {
    bool Invalid = false;
    std::string Str = getSpelling(StrTok, &Invalid);
    if (!Invalid)
      Observer->IdentSeen(Tok.getLocation(), Str);
  }
}

void Preprocessor::HandleMacroVisibilityDirective(bool IsPublic) {
  Token MacroNameTok;
  if (ReadMacroName(MacroNameTok, MacroUse::Undefine))
    return;
  CheckEndOfDirective(IsPublic ? "__public_macro" : "__private_macro");

  IdentifierInfo *II = MacroNameTok.getIdentifierInfo();
  // The name needs a local directive to attach to. The end of the line was checked first, so extra
  // tokens are looked for even when this fails.
  if (!getLocalMacroDirective(II)) {
    Diag(MacroNameTok, diag::err_pp_visibility_non_macro) << II;
    return;
  }
  // The visibility becomes a directive of its own, appended after the macro's earlier ones rather
  // than replacing the definition.
  appendMacroDirective(II, AllocateVisibilityMacroDirective(
                               MacroNameTok.getLocation(), IsPublic));
}
