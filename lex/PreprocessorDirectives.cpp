//===- PreprocessorDirectives.cpp - Directive dispatch, #define, #undef ---===//
//
// The directive reader that the lexer calls after a "#" at the start of a
// line, the helpers every directive shares (macro names, the end of the
// line), and the definition and undefinition of macros.
//
//===----------------------------------------------------------------------===//

#include "lex/Preprocessor.h"

#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "lex/Lexer.h"
#include "support/ErrorHandling.h"
#include "lex/CharInfo.h"
#include "support/SmallString.h"
#include "support/Twine.h"

using namespace oxil;

namespace quorl {

namespace {
/// Runs a function when the scope is left, whatever the path.
template <typename Fn> struct OnScopeExit {
  // The stored function usually captures locals of the enclosing scope by reference, so the guard
  // must not outlive them. There is no released flag: if a guard were copied, each copy would run
  // the function again when destroyed.
  Fn F;
  ~OnScopeExit() { F(); }
};
// Deduces the lambda's type, and the braced return builds the guard directly in the return value.
template <typename Fn> OnScopeExit<Fn> make_scope_exit(Fn F) { return {F}; }
} // namespace

//===----------------------------------------------------------------------===//
// Records
//===----------------------------------------------------------------------===//

MacroInfo *Preprocessor::AllocateMacroInfo(SourceLocation L) {
  // The node comes from the BP arena and is pushed on the front of the chain, so MIChainHead leads
  // to the newest record first. The caller gets a pointer into the node, not a separate
  // allocation, and must not delete it.
  auto *MIChain = new (BP.Allocate<MacroInfoChain>()) MacroInfoChain{
      MacroInfo(L), MIChainHead};
  MIChainHead = MIChain;
  return &MIChain->MI;
}

// Builds the record in the arena without attaching it to any macro name; that is a separate step.
MacroDirective *Preprocessor::AllocateDefMacroDirective(MacroInfo *MI,
                                                        SourceLocation Loc) {
  return new (BP.Allocate<MacroDirective>())
      MacroDirective(MacroDirective::Define, Loc, MI);
}

MacroDirective *
Preprocessor::AllocateUndefMacroDirective(SourceLocation UndefLoc) {
  // Carries no MacroInfo, since an undefinition has no body. The record takes effect only once it
  // is appended, as HandleUndefDirective does through appendMacroDirective.
  return new (BP.Allocate<MacroDirective>())
      MacroDirective(MacroDirective::Undefine, UndefLoc);
}

MacroDirective *
Preprocessor::AllocateVisibilityMacroDirective(SourceLocation Loc,
                                               bool IsPublic) {
  // The null argument stands where a definition would pass its MacroInfo: a change of visibility
  // brings no body of its own.
  return new (BP.Allocate<MacroDirective>())
      MacroDirective(MacroDirective::Visibility, Loc, nullptr, IsPublic);
}

//===----------------------------------------------------------------------===//
// Shared helpers
//===----------------------------------------------------------------------===//

SourceRange Preprocessor::DiscardUntilEndOfDirective() {
  // One token is read before the first test, so call this only while the end of the line is still
  // ahead. If end_of_directive had already been consumed, the loop would swallow the following
  // line. Callers check the token kind or ParsingDirective first. The range runs from the first
  // discarded token to the end marker.
  Token Tmp;
  SourceRange Res;
  LexUnexpandedToken(Tmp);
  Res.setBegin(Tmp.getLocation());
  while (Tmp.isNot(tok::end_of_directive)) {
    assert(Tmp.isNot(tok::end_of_file) && "a directive ends before its file");
    LexUnexpandedToken(Tmp);
  }
  Res.setEnd(Tmp.getLocation());
  return Res;
}

// Consumes the line on every path and returns the location of its end marker. Extra tokens are
// diagnosed but do not tell the caller to stop, so "#undef X junk" still goes on to undefine X.
SourceLocation Preprocessor::CheckEndOfDirective(const char *DirType,
                                                 bool EnableMacros) {
  Token Tmp;
  if (EnableMacros)
    Lex(Tmp);
  else
    LexUnexpandedToken(Tmp);
  // Comments can arrive as tokens when the lexer retains them; they do not count as extra text.
  while (Tmp.is(tok::comment))
    LexUnexpandedToken(Tmp);
  if (Tmp.is(tok::end_of_directive))
    return Tmp.getLocation();

  {
    // The inner block ends the builder's lifetime before the rest of the line is lexed.
    DiagnosticBuilder DB = Diag(Tmp, diag::ext_pp_extra_tokens_at_eol);
    DB << DirType;
    // A fix-it is only sound while the line is the source's own text.
    if ((LangOpts.GnuMode || LangOpts.CStandard1999 || LangOpts.CxxSource) &&
        !TopTokenStream)
      DB << FixItHint::CreateInsertion(Tmp.getLocation(), "//");
  }
  return DiscardUntilEndOfDirective().getEnd();
}

/// Whether Text is reserved for the implementation.
static bool isReservedName(StringRef Text, const LangOptions &Lang) {
  // With these tests "_Foo" and "__foo" are reserved in every language, "_foo" in none, and "a__b"
  // only in C++, where a double underscore counts anywhere in the name.
  if (Text.size() >= 2 && Text[0] == '_' &&
      (isUppercase(Text[1]) || Text[1] == '_'))
    return true;
  return Lang.CxxSource && Text.find("__") != StringRef::npos;
}

// Returns true when the token cannot serve as a macro name, after reporting why. A false result
// does not mean silence: several checks below only diagnose and let the name through. ShadowFlag,
// when given, is written on every path that returns false.
bool Preprocessor::CheckMacroName(Token &MacroNameTok, MacroUse IsDefineUndef,
                                  bool *ShadowFlag) {
  // 1.
  if (MacroNameTok.is(tok::end_of_directive)) {
    Diag(MacroNameTok, diag::err_pp_missing_macro_name);
    return true;
  }
  // 2.
  IdentifierInfo *II = MacroNameTok.isLiteral() || MacroNameTok.isAnnotation()
                           ? nullptr
                           : MacroNameTok.getIdentifierInfo();
  // Null covers literals and annotations, which are not asked for an identifier at all, as well as
  // tokens that carry none.
  if (!II) {
    Diag(MacroNameTok, diag::err_pp_macro_not_identifier);
    return true;
  }
  // 3.
  if (II->isCPlusPlusOperatorKeyword()) {
    // There is no return here: whichever diagnostic is chosen, the name goes on through the
    // remaining checks.
    Diag(MacroNameTok, LangOpts.MicrosoftExtensions
                           ? diag::ext_pp_operator_used_as_macro_name
                           : diag::err_pp_operator_used_as_macro_name)
        << II << getKindText(MacroNameTok.getKind());
  }
  // 4.
  if (IsDefineUndef != MacroUse::Other &&
      II->getPPKeywordID() == tok::pp_keyword_defined) {
    // Applies to defining and undefining; a MacroUse::Other caller gets past this check with the
    // same name.
    Diag(MacroNameTok, diag::err_defined_macro_name);
    return true;
  }
  // 5.
  if (IsDefineUndef == MacroUse::Undefine) {
    // Removing a builtin macro is diagnosed but not prevented, so the caller carries on with the
    // undefinition.
    MacroInfo *MI = getMacroInfo(II);
    if (MI && MI->isBuiltinMacro())
      Diag(MacroNameTok, diag::pp_undef_builtin_macro);
  }
  // 6.
  if (ShadowFlag)
    *ShadowFlag = false;
  SourceLocation Loc = MacroNameTok.getLocation();
  // System headers and the built-in buffer may use reserved names and keywords freely, so neither
  // the warnings nor the shadow flag apply to them.
  if (!SM.isInSystemHeader(Loc) && SM.getBufferName(Loc) != "<built-in>") {
    bool Reserved = isReservedName(II->getName(), LangOpts);
    if (IsDefineUndef == MacroUse::Define) {
      // Reserved is tested before keyword, so a name that is both gets only this warning. In C,
      // "_Bool" starts with an underscore and a capital and is reported here, while "inline" is
      // not reserved and sets the flag. The keyword case is left to the caller because the verdict
      // depends on the macro body, which has not been read yet.
      if (Reserved)
        Diag(MacroNameTok, diag::warn_pp_macro_is_reserved_id);
      else if (ShadowFlag &&
               (II->isKeyword(LangOpts) ||
                (LangOpts.CxxStandard2011 &&
                 (II->getName() == "override" || II->getName() == "final"))))
        *ShadowFlag = true;
    } else if (IsDefineUndef == MacroUse::Undefine && Reserved) {
      Diag(MacroNameTok, diag::warn_pp_macro_is_reserved_id);
    }
  }
  // 7.
  return false;
}

// On false, MacroNameTok is an accepted name and the rest of the line is unread. On true, the line
// is fully consumed and MacroNameTok has the kind end_of_directive, so a caller can simply return.
bool Preprocessor::ReadMacroName(Token &MacroNameTok, MacroUse IsDefineUndef,
                                 bool *ShadowFlag) {
  LexUnexpandedToken(MacroNameTok);
  if (MacroNameTok.is(tok::code_completion_point)) {
    if (CompletionHandler)
      CompletionHandler->CompleteMacroName(IsDefineUndef == MacroUse::Define);
    // After completion has been offered, diagnostics are silenced and the token after the
    // completion point is read as the name, so the directive is still processed in the normal way.
    CompletionReached = true;
    Diags.setSuppressAllDiagnostics(true);
    LexUnexpandedToken(MacroNameTok);
  }
  if (!CheckMacroName(MacroNameTok, IsDefineUndef, ShadowFlag))
    return false;
  // When the name was missing, the token is itself the end marker and the line is already used up.
  // Discarding then would eat the next line.
  if (MacroNameTok.isNot(tok::end_of_directive)) {
    MacroNameTok.setKind(tok::end_of_directive);
    DiscardUntilEndOfDirective();
  }
  return true;
}

//===----------------------------------------------------------------------===//
// Dispatch
//===----------------------------------------------------------------------===//

void Preprocessor::HandleDirective(Token &Result) {
  // 1.
  assert(TopSourceLexer && "a directive is read from a source lexer");
  // Must be set before anything more is lexed: in this mode the lexer closes the line with an
  // end_of_directive token, which the handlers and DiscardUntilEndOfDirective rely on to stop.
  TopSourceLexer->ParsingDirective = true;
  if (TopFileLexer)
    TopFileLexer->setExtendedTokenMode(0);
  // Read before it is cleared on the next statement. Clearing it limits the flag to the one
  // directive that follows the #ifndef, so a later #define is not mistaken for the guard's own.
  bool RightAfterTopIfndef =
      TopSourceLexer->GuardTracker.getRightAfterTopIfndef();
  TopSourceLexer->GuardTracker.RightAfterTopIfndef = false;
  ++NumDirectives;
  // Sampled before the directive name is lexed, so it describes what came before the "#".
  bool ReadAnyTokensBeforeDirective =
      TopSourceLexer->GuardTracker.getTokensRead();
  // Result is about to be overwritten with the directive name, and this is the only thing kept of
  // the "#" token.
  SourceLocation HashLoc = Result.getLocation();

  // 2.
  LexUnexpandedToken(Result);

  // 3. A directive inside the arguments of a macro call.
  if (ReadingMacroArguments) {
    // A raw identifier has not been looked up in the identifier table, so it is left out along
    // with tokens that are not identifiers.
    if (IdentifierInfo *II = Result.isAnyIdentifier() &&
                                     Result.isNot(tok::raw_identifier)
                                 ? Result.getIdentifierInfo()
                                 : nullptr) {
      // These directives are refused while the arguments of a call are still being collected, and
      // the line is dropped. Others, such as #ifdef or #define, leave the switch, draw only the
      // extension diagnostic and are then handled as usual.
      switch (II->getPPKeywordID()) {
      case tok::pp_keyword_include:
      case tok::pp_keyword_import:
      case tok::pp_keyword_include_next:
      case tok::pp_keyword___include_macros:
      case tok::pp_keyword_pragma:
        Diag(Result, diag::err_embedded_directive) << II->getName();
        Diag(*ArgMacroName, diag::note_macro_expansion_here)
            << ArgMacroName->getIdentifierInfo();
        DiscardUntilEndOfDirective();
        return;
      default:
        break;
      }
    }
    Diag(Result, diag::ext_embedded_directive);
  }

  // 4.
  bool SavedExpansionDisabled = MacroExpansionDisabled;
  if (ExpansionInDirectivesForced)
    MacroExpansionDisabled = false;
  // Runs on each return below, including the one for skipped directives, so a forced change of the
  // expansion setting cannot leak past this line of input.
  auto Restore = make_scope_exit(
      [&] { MacroExpansionDisabled = SavedExpansionDisabled; });

  // 5.
  if (SkippingToThroughHeader || SkippingToHdrStop) {
    // The whole directive is handed over here, and dispatchDirective is not reached.
    HandleSkippedDirectiveWhileUsingPCH(Result, HashLoc);
    return;
  }

  // 6-7.
  dispatchDirective(Result, ReadAnyTokensBeforeDirective,
                    RightAfterTopIfndef, HashLoc);
}

// Inside the switch, a return means the directive was dealt with and a break means it was not
// recognised, which leads to step 7. A new case must therefore return once it has handled its
// line.
void Preprocessor::dispatchDirective(Token &Result,
                                     bool ReadAnyTokensBeforeDirective,
                                     bool ImmediatelyAfterHeaderGuard,
                                     SourceLocation HashLoc) {
  // Rebuilds a "#" token from its location for the conditional handlers, which take one as an
  // argument.
  auto hashToken = [](SourceLocation Loc) {
    Token Hash;
    Hash.startToken();
    Hash.setKind(tok::hash);
    Hash.setLocation(Loc);
    return Hash;
  };
  switch (Result.getKind()) {
  case tok::end_of_directive:
    return; // the null directive
  case tok::code_completion_point:
    if (CompletionHandler)
      CompletionHandler->CompleteDirective(
          TopSourceLexer->getConditionalStackDepth() > 0);
    CompletionReached = true;
    Diags.setSuppressAllDiagnostics(true);
    return;
  case tok::numeric_constant:
    // A number after "#", as in "# 33", is a directive of its own except in assembler input, where
    // it falls through to step 7 and goes back as ordinary text.
    if (!LangOpts.AssemblerPreprocessing)
      return HandleDigitDirective(Result);
    break;
  default: {
    // Names are matched by preprocessor keyword ID, not token kind, so it does not matter that
    // some of them, such as "if" and "else", are also language keywords.
    IdentifierInfo *II = Result.isLiteral() || Result.isAnnotation() ||
                                 Result.is(tok::end_of_file)
                             ? nullptr
                             : Result.getIdentifierInfo();
    if (!II)
      break;
    switch (II->getPPKeywordID()) {
    case tok::pp_keyword_define:
      return HandleDefineDirective(Result, ImmediatelyAfterHeaderGuard);
    case tok::pp_keyword_undef:
      return HandleUndefDirective();
    case tok::pp_keyword_warning:
      // The directive is reported as an extension first, then handled by the same function as
      // #error.
      Diag(Result, diag::ext_pp_warning_directive);
      return HandleUserDiagnosticDirective(Result, /*IsWarning=*/true);
    case tok::pp_keyword_error:
      return HandleUserDiagnosticDirective(Result, /*IsWarning=*/false);
    case tok::pp_keyword_line:
      return HandleLineDirective();
    case tok::pp_keyword_ident:
    case tok::pp_keyword_sccs:
      return HandleIdentSCCSDirective(Result);
    case tok::pp_keyword_pragma:
      return HandlePragmaDirective({PragmaIntroducer::HashPragma, HashLoc});
    case tok::pp_keyword_if:
      return HandleIfDirective(Result, hashToken(HashLoc),
                               ReadAnyTokensBeforeDirective);
    case tok::pp_keyword_ifdef:
      // True is passed whatever was read before, so an #ifdef does not present itself as the first
      // thing in a file. #if and #ifndef pass the real value.
      return HandleIfdefDirective(Result, hashToken(HashLoc),
                                  /*IsIfndef=*/false,
                                  /*ReadAnyTokensBeforeDirective=*/true);
    case tok::pp_keyword_ifndef:
      return HandleIfdefDirective(Result, hashToken(HashLoc),
                                  /*IsIfndef=*/true,
                                  ReadAnyTokensBeforeDirective);
    case tok::pp_keyword_elif:
      return HandleElifDirective(Result, hashToken(HashLoc));
    case tok::pp_keyword_else:
      return HandleElseDirective(Result, hashToken(HashLoc));
    case tok::pp_keyword_endif:
      return HandleEndifDirective(Result);
    case tok::pp_keyword_include:
      return HandleIncludeDirective(HashLoc, Result);
    case tok::pp_keyword___include_macros:
      return HandleIncludeMacrosDirective(HashLoc, Result);
    case tok::pp_keyword_import:
      return HandleImportDirective(HashLoc, Result);
    case tok::pp_keyword_include_next:
      return HandleIncludeNextDirective(HashLoc, Result);
    case tok::pp_keyword___public_macro:
      // Without module semantics this name breaks out and is treated like any unknown directive;
      // __private_macro below works the same way.
      if (LangOpts.ModuleSemantics)
        return HandleMacroVisibilityDirective(/*IsPublic=*/true);
      break;
    case tok::pp_keyword___private_macro:
      if (LangOpts.ModuleSemantics)
        return HandleMacroVisibilityDirective(/*IsPublic=*/false);
      break;
    default:
      break;
    }
    break;
  }
  }

  // 7. Unrecognised.
  if (LangOpts.AssemblerPreprocessing) {
    // The line goes back to the lexer as ordinary tokens: the rest of it
    // is no directive either, so no end-of-directive token may reach the
    // client.
    TopSourceLexer->ParsingDirective = false;
    if (TopFileLexer)
      TopFileLexer->resetExtendedTokenMode();
    // Only two tokens need replaying, the "#" and the one already lexed after it. The remainder of
    // the line is still in the lexer and follows them. The array's ownership passes to the token
    // stream.
    auto Toks = std::make_unique<Token[]>(2);
    Toks[0].startToken();
    Toks[0].setKind(tok::hash);
    Toks[0].setLocation(HashLoc);
    Toks[0].setLength(1);
    Toks[0].setFlag(Token::AtLineStart);
    Toks[1] = Result;
    // Changing the kind keeps a replayed "##" from being taken for the paste operator.
    if (Toks[1].is(tok::hash_hash))
      Toks[1].setKind(tok::unknown);
    EnterTokenStream(std::move(Toks), 2, /*DisableMacroExpansion=*/false,
                     /*IsReinject=*/false);
    return;
  }
  // Reached outside assembler input only. Result is not the end marker here, since that case
  // returned earlier, so discarding stays on this line.
  Diag(Result, diag::err_pp_invalid_directive);
  DiscardUntilEndOfDirective();
}

//===----------------------------------------------------------------------===//
// #define
//===----------------------------------------------------------------------===//

/// Whether a definition of a keyword follows one of the patterns that
/// configuration headers use on purpose.
static bool isConfigurationPattern(const Token &MacroName, MacroInfo *MI,
                                   const LangOptions &LOptions) {
  // Needs the finished body, so HandleDefineDirective calls it after reading the definition. A
  // true result suppresses the warning about hiding a keyword.
  IdentifierInfo *II = MacroName.getIdentifierInfo();
  StringRef MacroText = II->getName();
  if (MI->getNumTokens() == 1) {
    const Token &Value = MI->getReplacementToken(0);
    // An identity definition.
    if (MacroName.getKind() == Value.getKind())
      return true;
    // A keyword spelled with underscores added.
    if (Value.isLiteral() || Value.isAnnotation())
      return false;
    IdentifierInfo *ValueII = Value.getIdentifierInfo();
    if (!ValueII || !ValueII->isKeyword(LOptions))
      return false;
    // For "#define inline __inline__", the value loses its leading "__" to give "inline__", then
    // its trailing "__" to give "inline", which equals the macro name. A single leading underscore
    // is stripped alone, and a keyword without one is no match.
    StringRef ValueText = ValueII->getName();
    if (ValueText.startswith("__")) {
      ValueText = ValueText.drop_front(2);
      if (ValueText.endswith("__"))
        ValueText = ValueText.drop_back(2);
    } else if (ValueText.startswith("_")) {
      ValueText = ValueText.drop_front(1);
    } else {
      return false;
    }
    return ValueText == MacroText;
  }
  // An empty body is accepted for these four only, where defining the keyword away is a common way
  // to switch it off.
  if (MI->getNumTokens() == 0)
    return MacroText == "extern" || MacroText == "inline" ||
           MacroText == "static" || MacroText == "const";
  return false;
}

// Starts just after "(" and returns true on error. On success Tok is the closing ")", which the
// caller uses as the last token seen so far. The list is collected in a local vector and given to
// MI together with the arena BP.
bool Preprocessor::ReadMacroParameterList(MacroInfo *MI, Token &Tok) {
  SmallVector<IdentifierInfo *, 32> Parameters;
  for (;;) {
    LexUnexpandedToken(Tok);
    switch (Tok.getKind()) {
    case tok::right_paren:
      // 1.
      if (Parameters.empty())
        return false;
      // A ")" after a parameter is handled further down, so with a non-empty list this point is
      // reached only after a comma, as in "F(a,)". An empty "F()" has returned already.
      Diag(Tok, diag::err_pp_expected_ident_in_arg_list);
      return true;
    case tok::ellipsis: {
      // 2.
      if (!LangOpts.CStandard1999)
        Diag(Tok, LangOpts.CxxStandard2011
                      ? diag::warn_cxx98_compat_variadic_macro
                      : diag::ext_variadic_macro);
      if (LangOpts.OpenCLSource)
        Diag(Tok, diag::ext_pp_opencl_variadic_macros);
      LexUnexpandedToken(Tok);
      if (Tok.isNot(tok::right_paren)) {
        Diag(Tok, diag::err_pp_missing_rparen_in_macro_def);
        return true;
      }
      // The variable part is stored as an ordinary last parameter, so "F(a, ...)" has two. That is
      // what lets "#__VA_ARGS__" pass the later test that "#" names a parameter.
      Parameters.push_back(Ident__VA_ARGS__);
      MI->setIsC99Varargs();
      MI->setParameterList(Parameters, BP);
      return false;
    }
    case tok::end_of_directive:
      // 3.
      Diag(Tok, diag::err_pp_missing_rparen_in_macro_def);
      return true;
    default: {
      // 4.
      IdentifierInfo *II = Tok.isLiteral() || Tok.isAnnotation()
                               ? nullptr
                               : Tok.getIdentifierInfo();
      if (!II) {
        Diag(Tok, diag::err_pp_invalid_tok_in_arg_list);
        return true;
      }
      // Parameters are looked up by identifier when the body is read, so two with the same name
      // could not be told apart.
      if (std::find(Parameters.begin(), Parameters.end(), II) !=
          Parameters.end()) {
        Diag(Tok, diag::err_pp_duplicate_name_in_arg_list) << II;
        return true;
      }
      Parameters.push_back(II);
      LexUnexpandedToken(Tok);
      switch (Tok.getKind()) {
      case tok::right_paren:
        MI->setParameterList(Parameters, BP);
        return false;
      case tok::comma:
        break;
      case tok::ellipsis:
        Diag(Tok, diag::ext_named_variadic_macro);
        LexUnexpandedToken(Tok);
        if (Tok.isNot(tok::right_paren)) {
          Diag(Tok, diag::err_pp_missing_rparen_in_macro_def);
          return true;
        }
        // In the form "args...", the name pushed above already holds the variable part and
        // __VA_ARGS__ is not added. The macro is not marked as C99 variadic, so the caller leaves
        // __VA_ARGS__ poisoned.
        MI->setIsGNUVarargs();
        MI->setParameterList(Parameters, BP);
        return false;
      default:
        Diag(Tok, diag::err_pp_expected_comma_in_arg_list);
        return true;
      }
      break;
    }
    }
  }
}

// Returns null after reporting an error. The record is not yet attached to the name;
// HandleDefineDirective does that once its own checks pass.
MacroInfo *Preprocessor::ReadOptionalMacroParameterListAndBody(
    const Token &MacroNameTok, bool ImmediatelyAfterHeaderGuard) {
  // 1.
  Token LastTok = MacroNameTok;
  MacroInfo *MI = AllocateMacroInfo(MacroNameTok.getLocation());
  Token Tok;
  LexUnexpandedToken(Tok);

  // 2. Whatever happens, the line is consumed and the variadic names are
  // poisoned again.
  auto Cleanup = make_scope_exit([&] {
    // ParsingDirective tells whether the end of the line is still ahead. Early returns can leave
    // tokens unread, while a complete body has already consumed the end marker and there must be
    // nothing left to discard.
    if (TopSourceLexer && TopSourceLexer->ParsingDirective)
      DiscardUntilEndOfDirective();
    Ident__VA_ARGS__->setIsPoisoned(true);
    Ident__VA_OPT__->setIsPoisoned(true);
  });

  // 3. What follows the name.
  if (Tok.is(tok::end_of_directive)) {
    // Recorded only when nothing follows the name, as in "#ifndef X" followed by "#define X". A
    // definition with a body or parameters does not reach this branch.
    if (ImmediatelyAfterHeaderGuard) {
      IncludeGuardTracker &Guard = TopSourceLexer->GuardTracker;
      Guard.DefinedMacro = MacroNameTok.getIdentifierInfo();
      Guard.DefinedLocation = MacroNameTok.getLocation();
    }
  } else if (Tok.hasLeadingSpace()) {
    // The space only separates the name from the body, so it must not count as part of the first
    // body token. It also decides the macro's form: "F (x)" is object-like with the body "(x)".
    Tok.clearFlag(Token::SpaceBefore);
  } else if (Tok.is(tok::left_paren)) {
    MI->setIsFunctionLike();
    // LastTok is passed as the working token, so after a successful read it holds ")". For
    // "#define F(x)" with no body, that is where the definition ends.
    if (ReadMacroParameterList(MI, LastTok))
      return nullptr;
    if (MI->isC99Varargs()) {
      // Both names are usable only within the body of a C99 variadic macro; the cleanup above
      // poisons them again on every exit.
      Ident__VA_ARGS__->setIsPoisoned(false);
      Ident__VA_OPT__->setIsPoisoned(false);
    }
    LexUnexpandedToken(Tok);
  } else if (LangOpts.CStandard1999 || LangOpts.CxxStandard2011) {
    // Something touches the name without being "(", as in "#define X+1". After the diagnostic the
    // definition still stands, with a body that starts at "+".
    Diag(Tok, diag::ext_c99_whitespace_required_after_macro_name);
  } else {
    Diag(Tok, Tok.isOneOf(tok::at, tok::unknown)
                  ? diag::ext_missing_whitespace_after_macro_name
                  : diag::warn_missing_whitespace_after_macro_name);
  }
  if (!Tok.is(tok::end_of_directive))
    LastTok = Tok;

  if (!MI->isFunctionLike()) {
    // 4. Object-like: the body as it stands.
    while (Tok.isNot(tok::end_of_directive)) {
      LastTok = Tok;
      MI->AddTokenToBody(Tok);
      LexUnexpandedToken(Tok);
    }
  } else {
    // 5. Function-like: "#" must name a parameter, __VA_OPT__ must be
    // well formed.
    SmallVector<SourceLocation, 8> VAOptParens;
    // While this is true, VAOptParens holds one location for each open parenthesis and its size
    // equals VAOptDepth. The last entry is the innermost one still open, which the error after the
    // loop points at.
    bool InVAOpt = false;
    unsigned VAOptDepth = 0; // parens open inside the group
    auto isVAOpt = [&](const Token &T) {
      return !T.isLiteral() && !T.isAnnotation() &&
             T.isNot(tok::end_of_directive) &&
             T.getIdentifierInfo() == Ident__VA_OPT__;
    };
    while (Tok.isNot(tok::end_of_directive)) {
      LastTok = Tok;

      if (!Tok.isOneOf(tok::hash, tok::hash_at, tok::hash_hash)) {
        MI->AddTokenToBody(Tok);
        if (isVAOpt(Tok)) {
          if (InVAOpt) {
            Diag(Tok, diag::err_vaopt_nested);
            return nullptr;
          }
          // The opening parenthesis is required and added here, before the general code below sees
          // it. For "__VA_OPT__(a (b))" the depth starts at 1, rises to 2 at the inner "(", and
          // returns to 1 and then 0 at the two closing ones.
          LexUnexpandedToken(Tok);
          if (Tok.isNot(tok::left_paren)) {
            Diag(Tok, diag::err_pp_missing_lparen_in_vaopt_use);
            return nullptr;
          }
          MI->AddTokenToBody(Tok);
          VAOptParens.push_back(Tok.getLocation());
          InVAOpt = true;
          VAOptDepth = 1;
          LexUnexpandedToken(Tok);
          if (Tok.is(tok::hash_hash)) {
            Diag(Tok, diag::err_vaopt_paste_at_start);
            return nullptr;
          }
          // Tok is already the first token of the group, so the loop examines it without lexing
          // another. An empty group "()" is closed on that next pass.
          continue;
        }
        if (InVAOpt) {
          if (Tok.is(tok::right_paren)) {
            if (--VAOptDepth == 0) {
              // The ")" has just been added as the last token, so the one before it is at the
              // count minus two. That index is valid, because __VA_OPT__ and its "(" are in the
              // body already.
              const Token &Before =
                  MI->getReplacementToken(MI->getNumTokens() - 2);
              if (Before.is(tok::hash_hash)) {
                Diag(Before, diag::err_vaopt_paste_at_end);
                return nullptr;
              }
              InVAOpt = false;
              VAOptParens.clear();
            } else {
              VAOptParens.pop_back();
            }
          } else if (Tok.is(tok::left_paren)) {
            ++VAOptDepth;
            VAOptParens.push_back(Tok.getLocation());
          }
        }
        LexUnexpandedToken(Tok);
        continue;
      }

      if (LangOpts.TraditionalPreprocessing) {
        // In traditional mode "#" and "##" are not operators; they are kept in the body as plain
        // tokens.
        Tok.setKind(tok::unknown);
        MI->AddTokenToBody(Tok);
        LexUnexpandedToken(Tok);
        continue;
      }

      if (Tok.is(tok::hash_hash)) {
        Token HashHash = Tok;
        LexUnexpandedToken(Tok);
        if (Tok.is(tok::end_of_directive)) {
          // A trailing "##" is kept rather than rejected here, so that HandleDefineDirective finds
          // it as the last token and reports it.
          MI->AddTokenToBody(HashHash);
          break;
        }
        // Recognises ", ## __VA_ARGS__". The test comes before "##" is added, while the comma is
        // still the last token of the body. Tok is then left for the next pass to process.
        if (MI->getNumTokens() != 0 &&
            MI->getReplacementToken(MI->getNumTokens() - 1).is(tok::comma) &&
            !Tok.isLiteral() && !Tok.isAnnotation() &&
            Tok.getIdentifierInfo() == Ident__VA_ARGS__)
          MI->setHasCommaPasting();
        MI->AddTokenToBody(HashHash);
        continue;
      }

      // "#" or "#@".
      Token Hash = Tok;
      LexUnexpandedToken(Tok);
      // The operand of "#" must be a parameter or __VA_OPT__. With parameter x, "#x" is accepted
      // and "#y" is not.
      bool IsOperand =
          !Tok.isLiteral() && !Tok.isAnnotation() &&
          Tok.isNot(tok::end_of_directive) && Tok.getIdentifierInfo() &&
          (isVAOpt(Tok) || MI->getParameterNum(Tok.getIdentifierInfo()) != -1);
      if (!IsOperand) {
        if (LangOpts.AssemblerPreprocessing &&
            Tok.isNot(tok::end_of_directive)) {
          // Assembler text may use "#" for its own purposes, so it becomes an ordinary token and
          // the one after it is processed normally.
          Hash.setKind(tok::unknown);
          MI->AddTokenToBody(Hash);
          continue;
        }
        Diag(Tok, diag::err_pp_stringize_not_parameter)
            << static_cast<int>(Hash.is(tok::hash_at));
        return nullptr;
      }
      MI->AddTokenToBody(Hash);
      // A parameter is added at once. __VA_OPT__ is left in Tok so that the next pass adds it and
      // checks its parentheses.
      if (!isVAOpt(Tok)) {
        MI->AddTokenToBody(Tok);
        LastTok = Tok;
        LexUnexpandedToken(Tok);
      }
    }
    // The line ended inside a __VA_OPT__ group, so at least one parenthesis location is still
    // recorded.
    if (InVAOpt) {
      Diag(Tok, diag::err_pp_expected_after)
          << getKindText(LastTok.getKind()) << getKindText(tok::right_paren);
      Diag(VAOptParens.back(), diag::note_matching)
          << getKindText(tok::left_paren);
      return nullptr;
    }
  }

  // 6.
  MI->setDefinitionEndLoc(LastTok.getLocation());
  return MI;
}

void Preprocessor::HandleDefineDirective(Token &DefineTok,
                                         bool ImmediatelyAfterHeaderGuard) {
  // 1.
  ++NumDefined;
  // MacroShadowsKeyword needs no initial value: it is read only after ReadMacroName has succeeded,
  // and by then CheckMacroName has set it.
  Token MacroNameTok;
  bool MacroShadowsKeyword;
  if (ReadMacroName(MacroNameTok, MacroUse::Define, &MacroShadowsKeyword))
    return;

  // 2. Comments stay in the body when they stay in macro arguments.
  if (TopFileLexer)
    TopFileLexer->setExtendedTokenMode(KeepCommentsInMacroArguments ? 1 : 0);

  // 3.
  MacroInfo *MI =
      ReadOptionalMacroParameterListAndBody(MacroNameTok,
                                            ImmediatelyAfterHeaderGuard);
  if (!MI)
    return;

  // 4.
  if (MacroShadowsKeyword &&
      !isConfigurationPattern(MacroNameTok, MI, LangOpts))
    Diag(MacroNameTok, diag::warn_pp_macro_hides_keyword);

  // 5.
  unsigned NumTokens = MI->getNumTokens();
  // A "##" needs an operand on both sides. For a function-like macro this complements the checks
  // on __VA_OPT__ groups, which look only at the edges of the group.
  if (NumTokens != 0) {
    if (MI->getReplacementToken(0).is(tok::hash_hash)) {
      Diag(MI->getReplacementToken(0), diag::err_paste_at_start);
      return;
    }
    if (MI->getReplacementToken(NumTokens - 1).is(tok::hash_hash)) {
      Diag(MI->getReplacementToken(NumTokens - 1), diag::err_paste_at_end);
      return;
    }
  }

  // 6. Before the through header the definitions are those of the
  // precompiled part already.
  if (SkippingToThroughHeader) {
    MacroInfo *PCHMI = getMacroInfo(MacroNameTok.getIdentifierInfo());
    if (!PCHMI ||
        !MI->isIdenticalTo(*PCHMI, *this, LangOpts.MicrosoftExtensions)) {
      Diag(MI->getDefinitionLoc(), diag::warn_pp_macro_def_mismatch_with_pch)
          << MacroNameTok.getIdentifierInfo();
      if (!LangOpts.MicrosoftExtensions)
        return;
    }
  }

  // 7. A redefinition.
  IdentifierInfo *II = MacroNameTok.getIdentifierInfo();
  if (MacroInfo *OtherMI = getMacroInfo(II)) {
    // The predefined Objective-C ownership qualifiers keep their original definition: the new one
    // is at most diagnosed, then dropped before it is recorded.
    if (LangOpts.ObjCSource &&
        SM.getFileID(OtherMI->getDefinitionLoc()) == PredefinesFile &&
        PredefinesFile.isValid() &&
        (II->getName() == "__strong" || II->getName() == "__weak" ||
         II->getName() == "__unsafe_unretained" ||
         II->getName() == "__autoreleasing")) {
      if (!(Diags.getSuppressSystemWarnings() &&
            SM.isInSystemHeader(DefineTok.getLocation())) &&
          !MI->isIdenticalTo(*OtherMI, *this, /*Syntactically=*/false))
        Diag(MI->getDefinitionLoc(), diag::warn_pp_objc_macro_redef_ignored);
      return;
    }

    // When system warnings are suppressed, a #define in a system header skips the diagnostics
    // only; the bookkeeping after this block and the redefinition itself still happen.
    if (!(Diags.getSuppressSystemWarnings() &&
          SM.isInSystemHeader(DefineTok.getLocation()))) {
      // The old definition is about to be replaced, so this is the point to report that it was
      // never used.
      if (OtherMI->isWarnIfUnused() && !OtherMI->isUsed())
        Diag(OtherMI->getDefinitionLoc(), diag::pp_macro_not_used);
      if (OtherMI->isBuiltinMacro()) {
        Diag(MacroNameTok, diag::pp_redef_builtin_macro);
      } else if (!OtherMI->isAllowRedefinitionsWithoutWarning() &&
                 !MI->isIdenticalTo(*OtherMI, *this,
                                    LangOpts.MicrosoftExtensions)) {
        Diag(MI->getDefinitionLoc(), diag::warn_pp_macro_redef) << II;
        Diag(OtherMI->getDefinitionLoc(), diag::note_previous_definition);
      }
    }
    // The old location leaves the watch list whether or not it was reported, since that definition
    // is no longer current.
    if (OtherMI->isWarnIfUnused())
      UnusedMacroLocations.erase(OtherMI->getDefinitionLoc().getRawEncoding());
  }

  // 8.
  MacroDirective *MD =
      appendDefMacroDirective(II, MI, MacroNameTok.getLocation());

  // 9. A macro of the main file is watched for use.
  if (SM.isInMainFile(MI->getDefinitionLoc()) &&
      !Diags.isIgnored(diag::pp_macro_not_used, MI->getDefinitionLoc()) &&
      !ExpansionInDirectivesForced) {
    // The flag and the set entry go together: #undef and redefinition test the flag to know
    // whether there is a location to erase.
    MI->setIsWarnIfUnused(true);
    UnusedMacroLocations.insert(MI->getDefinitionLoc().getRawEncoding());
  }

  // 10.
  if (Observer)
    Observer->DefineSeen(MacroNameTok, MD);
}

//===----------------------------------------------------------------------===//
// #undef
//===----------------------------------------------------------------------===//

void Preprocessor::HandleUndefDirective() {
  ++NumUndefined;
  Token MacroNameTok;
  if (ReadMacroName(MacroNameTok, MacroUse::Undefine))
    return;
  // Extra tokens draw a diagnostic only, and the undefinition proceeds.
  CheckEndOfDirective("undef");

  IdentifierInfo *II = MacroNameTok.getIdentifierInfo();
  // Taken before the new record is appended, so the observer is given the definition as it was
  // before the #undef.
  MacroDefinition MD = getMacroDefinition(II);
  MacroDirective *Undef = nullptr;
  if (MacroInfo *MI = MD.getMacroInfo()) {
    if (MI->isWarnIfUnused() && !MI->isUsed())
      Diag(MI->getDefinitionLoc(), diag::pp_macro_not_used);
    if (MI->isWarnIfUnused())
      UnusedMacroLocations.erase(MI->getDefinitionLoc().getRawEncoding());
    // Created only if the name is currently defined. Otherwise Undef stays null, the macro's
    // history is left alone, and the observer still hears of the directive.
    Undef = AllocateUndefMacroDirective(MacroNameTok.getLocation());
  }
  if (Observer)
    Observer->UndefSeen(MacroNameTok, MD, Undef);
  if (Undef)
    appendMacroDirective(II, Undef);
}

} // namespace quorl
