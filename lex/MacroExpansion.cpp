//===- MacroExpansion.cpp - Expanding one macro use -----------------------===//
//
// The expansion of an identifier that names a macro: reading a call's
// arguments, the fast paths for empty and one-token bodies, the look-ahead
// for "(" across the lexer stack, and the expanded-token store.
//
//===----------------------------------------------------------------------===//

#include "lex/Preprocessor.h"

#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "lex/Lexer.h"
#include "lex/MacroArgs.h"
#include "lex/TokenLexer.h"
#include "support/ErrorHandling.h"

using namespace oxil;

namespace quorl {

// Replaces a macro name in one of four ways: a builtin is handled by itself, an empty body yields
// nothing, a one-token body that expands no further is written over the identifier, and any other
// body goes to EnterMacro. For a function-like macro, ReadMacroCallArgumentList first collects the
// call's tokens unexpanded into a MacroArgs record, falling back on repairBracedListArguments when
// there are too many arguments. isNextPPTokenLParen tells whether a call follows, which the reader
// takes as given. Bodies stored through cacheMacroExpandedTokens are removed last in, first out.
void Preprocessor::markMacroAsUsed(MacroInfo *MI) {
  if (MI->isWarnIfUnused() && !MI->isUsed())
    UnusedMacroLocations.erase(MI->getDefinitionLoc().getRawEncoding());
  MI->setIsUsed(true);
}

/// Whether the one body token of MI expands to itself alone.
static bool isTrivialSingleTokenExpansion(const MacroInfo *MI,
                                          const IdentifierInfo *MacroIdent,
                                          Preprocessor &PP) {
  // The body must hold at least one token; the caller checks that it holds exactly one.
  const Token &Tok = MI->getReplacementToken(0);
  if (Tok.isLiteral() || Tok.isAnnotation())
    return true;
  IdentifierInfo *II = Tok.getIdentifierInfo();
  if (!II)
    return true;
  // A parameter stands for its argument, so it needs real substitution: with "#define ID(x) x" the
  // result is not the token x.
  if (MI->isFunctionLike() && MI->getParameterNum(II) != -1)
    return false;
  if (!II->hasMacroDefinition())
    return true;
  MacroInfo *Other = PP.getMacroInfo(II);
  // A disabled macro, or the name being expanded, would not expand again here, so the token is
  // already final.
  return !Other || !Other->isEnabled() || II == MacroIdent;
}

// True means that Identifier now holds the token to deliver; false means that this use gave no
// token itself, because the body is empty or EnterMacro has taken it over.
bool Preprocessor::HandleMacroExpandedIdentifier(Token &Identifier,
                                                 const MacroDefinition &M) {
  MacroInfo *MI = M.getMacroInfo();

  // 1.
  if (TopSourceLexer)
    TopSourceLexer->GuardTracker.MacroExpansionSeen = true;

  // 2.
  if (MI->isBuiltinMacro()) {
    if (Observer)
      Observer->MacroExpanded(
          Identifier, M,
          SourceRange(Identifier.getLocation(), Identifier.getLocation()),
          nullptr);
    ExpandBuiltinMacro(Identifier);
    return true;
  }

  // 3.
  SourceLocation ExpansionEnd = Identifier.getLocation();
  MacroArgs *Args = nullptr;
  if (MI->isFunctionLike()) {
    // While the flag is set, an expansion reaching step 5 is queued instead of reported.
    // ArgMacroName points at the caller's token, so it is cleared before that token is overwritten
    // below.
    ReadingMacroArguments = true;
    ArgMacroName = &Identifier;
    Args = ReadMacroCallArgumentList(Identifier, MI, ExpansionEnd);
    ReadingMacroArguments = false;
    ArgMacroName = nullptr;
    // The reader has already reported the error. Identifier is either the untouched macro name or
    // the token that ended the input, and is delivered as it stands.
    if (!Args)
      return true;
    ++NumFnMacroExpanded;
  } else {
    ++NumMacroExpanded;
  }

  // 4.
  markMacroAsUsed(MI);

  // 5. Observers hear of expansions inside directives met while arguments
  // were read only after the outer call.
  SourceRange ExpansionRange(Identifier.getLocation(), ExpansionEnd);
  if (Observer) {
    if (ReadingMacroArguments) {
      DelayedMacroExpandsCallbacks.push_back(
          DelayedExpansion{Identifier, M, ExpansionRange});
    } else {
      // This has to come before steps 7 and 8, which return Args to the free list while the
      // observer still needs it.
      Observer->MacroExpanded(Identifier, M, ExpansionRange, Args);
      for (const DelayedExpansion &D : DelayedMacroExpandsCallbacks)
        Observer->MacroExpanded(D.Tok, D.MD, D.Range, nullptr);
      DelayedMacroExpandsCallbacks.clear();
    }
  }

  // 6.
  if (M.isAmbiguous()) {
    Diag(Identifier, diag::warn_pp_ambiguous_macro)
        << Identifier.getIdentifierInfo();
    Diag(MI->getDefinitionLoc(), diag::note_pp_ambiguous_macro_chosen)
        << Identifier.getIdentifierInfo();
    auto NoteOther = [&](const MacroInfo *OtherMI) {
      if (OtherMI != MI)
        Diag(OtherMI->getDefinitionLoc(), diag::note_pp_ambiguous_macro_other)
            << Identifier.getIdentifierInfo();
    };
    if (MacroDirective *Local = M.getLocalDirective())
      if (MacroInfo *LocalMI = Local->getDefinition().getMacroInfo())
        NoteOther(LocalMI);
    for (ModuleMacro *MM : M.getModuleMacros())
      if (MM->getMacroInfo())
        NoteOther(MM->getMacroInfo());
  }

  // 7. An empty body.
  if (MI->getNumTokens() == 0) {
    if (Args)
      Args->destroy(*this);
    // No token comes of this use, so the name's line-start and leading-space state is handed on
    // instead of being lost with it.
    Identifier.setFlag(Token::EmptyMacroBefore);
    PropagateLineStartLeadingSpaceInfo(Identifier);
    ++NumFastMacroExpanded;
    return false;
  }

  // 8. A one-token body that expands no further.
  if (MI->getNumTokens() == 1 &&
      isTrivialSingleTokenExpansion(MI, Identifier.getIdentifierInfo(),
                                    *this)) {
    if (Args)
      Args->destroy(*this);
    // The body token carries the spacing flags of its place in the definition. Those of the use
    // must replace them, and have to be read before the assignment overwrites Identifier.
    bool IsAtStartOfLine = Identifier.isAtStartOfLine();
    bool HasLeadingSpace = Identifier.hasLeadingSpace();
    IdentifierInfo *MacroII = Identifier.getIdentifierInfo();
    Identifier = MI->getReplacementToken(0);
    Identifier.setFlagValue(Token::AtLineStart, IsAtStartOfLine);
    Identifier.setFlagValue(Token::SpaceBefore, HasLeadingSpace);
    // ExpansionRange was taken before Identifier was overwritten, so it still spans the use, up to
    // the closing parenthesis of a call.
    SourceLocation Loc = SM.createExpansionLoc(
        Identifier.getLocation(), ExpansionRange.getBegin(),
        ExpansionRange.getEnd(), Identifier.getLength());
    Identifier.setLocation(Loc);

    if (!Identifier.isLiteral() && !Identifier.isAnnotation())
      if (IdentifierInfo *NewII = Identifier.getIdentifierInfo()) {
        MacroInfo *NewMI = NewII->hasMacroDefinition() ? getMacroInfo(NewII)
                                                       : nullptr;
        // The mark must travel with the token: a macro disabled now is enabled again once its
        // expansion ends, and a later scan of the same token would then expand it. With "#define X
        // X" the resulting X is marked as well.
        if (NewII == MacroII || (NewMI && !NewMI->isEnabled())) {
          Identifier.setFlag(Token::NoMacroExpansion);
          // A macro X whose body is X is a common idiom, not worth a word.
          if (!(NewII == MacroII && MI->isObjectLike()))
            Diag(Identifier, diag::pp_disabled_macro_expansion);
        }
      }
    ++NumFastMacroExpanded;
    return true;
  }

  // 9.
  EnterMacro(Identifier, ExpansionEnd, MI, Args);
  return false;
}

// The lexers answer 1 for "(", 0 for another token and 2 when they run out of tokens; only 2 makes
// the search go on to the next lexer out.
bool Preprocessor::isNextPPTokenLParen() {
  unsigned Val;
  if (TopFileLexer)
    Val = TopFileLexer->isNextPPTokenLParen();
  else
    Val = TopTokenStream->isNextTokenLParen();

  if (Val == 2) {
    // A file lexer's answer stands: the search never leaves a file.
    if (TopFileLexer)
      return false;
    // Goes from the innermost saved lexer outwards. With a function-like f and "#define g f", the
    // text "g (1)" reads f from the body of g; that stream is at its end, and the file lexer below
    // it finds the "(".
    for (size_t I = IncludeMacroStack.size(); I != 0; --I) {
      IncludeStackInfo &Entry = IncludeMacroStack[I - 1];
      if (Entry.SavedFileLexer)
        Val = Entry.SavedFileLexer->isNextPPTokenLParen();
      else if (Entry.SavedTokenStream)
        Val = Entry.SavedTokenStream->isNextTokenLParen();
      else
        continue;
      if (Val != 2)
        break;
      // A file that has run out ends the search too, so a name at the end of an included file is
      // not joined to a "(" in the file that includes it.
      if (Entry.SavedFileLexer)
        return false;
    }
  }
  return Val == 1;
}

// Returns null after reporting an error. MacroName is then unchanged, except when the input ended
// inside the call. On success MacroEnd is the closing parenthesis. The tokens are read unexpanded
// because "#" and "##" need them as written; expansion happens later, on demand.
MacroArgs *Preprocessor::ReadMacroCallArgumentList(Token &MacroName,
                                                   MacroInfo *MI,
                                                   SourceLocation &MacroEnd) {
  // 1.
  unsigned NumFixedArgsLeft = MI->getNumParams();
  bool IsVariadic = MI->isVariadic();
  Token Tok;
  LexUnexpandedToken(Tok);
  assert(Tok.is(tok::left_paren) && "the call was seen to open");

  SmallVector<Token, 64> ArgTokens;
  bool ContainsCodeCompletionTok = false;
  bool FoundElidedComma = false;
  SourceLocation TooManyArgsLoc;
  unsigned NumActuals = 0;

  // 2. One argument per pass.
  while (Tok.isNot(tok::right_paren)) {
    if (ContainsCodeCompletionTok &&
        Tok.isOneOf(tok::end_of_file, tok::end_of_directive))
      break;
    // Here Tok is still the "(" or "," that opens this argument; the inner loop reads past it.
    size_t ArgTokenStart = ArgTokens.size();
    SourceLocation ArgStartLoc = Tok.getLocation();
    unsigned NumParens = 0;

    for (;;) {
      LexUnexpandedToken(Tok);
      if (Tok.isOneOf(tok::end_of_file, tok::end_of_directive)) {
        if (!ContainsCodeCompletionTok) {
          Diag(MacroName, diag::err_unterm_macro_invoc);
          Diag(MI->getDefinitionLoc(), diag::note_macro_here)
              << MacroName.getIdentifierInfo();
          // The token that ended the input is handed back.
          MacroName = Tok;
          return nullptr;
        }
        auto Toks = std::make_unique<Token[]>(1);
        // With a completion point the unfinished call is kept, so the token that ended the input
        // is pushed back to be lexed again after the expansion.
        Toks[0] = Tok;
        EnterTokenStream(std::move(Toks), 1, /*DisableMacroExpansion=*/true,
                         /*IsReinject=*/false);
        break;
      }
      if (Tok.is(tok::right_paren)) {
        // Parentheses nest, so only a ")" at depth zero closes the call. The count wraps below
        // zero only as the loop is left, and the next argument starts a new one.
        if (NumParens-- == 0) {
          MacroEnd = Tok.getLocation();
          if (!ArgTokens.empty() &&
              ArgTokens.back().commaAfterElided())
            FoundElidedComma = true;
          break;
        }
      } else if (Tok.is(tok::left_paren)) {
        ++NumParens;
      } else if (Tok.is(tok::comma)) {
        // The flag shields a comma from splitting just once. Clearing it lets a later call that
        // reads the same token split there.
        if (Tok.getFlag(Token::NestedArgumentComma)) {
          Tok.clearFlag(Token::NestedArgumentComma);
        } else if (NumParens == 0 && !(IsVariadic && NumFixedArgsLeft <= 1)) {
          // Once only the variadic parameter is left, commas belong to it. For F(x, ...) and "F(1,
          // 2, 3)", NumFixedArgsLeft is 2 at the first comma, which splits, and 1 at the second,
          // which is kept, giving the arguments "1" and "2, 3".
          break;
        }
      } else if (Tok.is(tok::comment)) {
        if (!KeepCommentsInMacroArguments)
          continue;
      } else if (!Tok.isAnnotation() && !Tok.isLiteral() &&
                 Tok.isNot(tok::raw_identifier) && Tok.getIdentifierInfo()) {
        // Reading on can run off the end of the macro being expanded and enable it again, so
        // whether the name was disabled must be recorded now.
        if (MacroInfo *ArgMI = getMacroInfo(Tok.getIdentifierInfo()))
          if (!ArgMI->isEnabled())
            Tok.setFlag(Token::NoMacroExpansion);
      } else if (Tok.is(tok::code_completion_point)) {
        ContainsCodeCompletionTok = true;
        if (CompletionHandler)
          CompletionHandler->CompleteMacroArgument(
              MacroName.getIdentifierInfo(), MI, NumActuals);
      }
      ArgTokens.push_back(Tok);
    }

    // 3. "f()" has no actual arguments.
    if (ArgTokens.empty() && Tok.is(tok::right_paren))
      break;

    // 4.
    if (!IsVariadic && NumFixedArgsLeft == 0 && TooManyArgsLoc.isInvalid())
      TooManyArgsLoc = ArgTokens.size() != ArgTokenStart
                           ? ArgTokens[ArgTokenStart].getLocation()
                           : ArgStartLoc;

    // 5.
    if (ArgTokens.size() == ArgTokenStart && !LangOpts.CStandard1999)
      Diag(Tok, LangOpts.CxxStandard2011
                    ? diag::warn_cxx98_compat_empty_fnmacro_arg
                    : diag::ext_empty_fnmacro_arg);

    // 6.
    Token EOFTok;
    // MacroArgs finds arguments by these markers, so an empty argument needs one too. The marker
    // takes the separator's location, which lets repairBracedListArguments turn it back into a
    // comma in the right place.
    EOFTok.startToken();
    EOFTok.setKind(tok::end_of_file);
    EOFTok.setLocation(Tok.getLocation());
    EOFTok.setLength(0);
    ArgTokens.push_back(EOFTok);
    ++NumActuals;
    // The count stops at 0, which is how step 4 recognises the first surplus argument and keeps
    // its location.
    if (!ContainsCodeCompletionTok && NumFixedArgsLeft != 0)
      --NumFixedArgsLeft;
  }

  // 7.
  unsigned MinArgsExpected = MI->getNumParams();
  bool VarargsElided = false;
  if (!IsVariadic && NumActuals > MinArgsExpected &&
      !ContainsCodeCompletionTok) {
    Diag(TooManyArgsLoc, diag::err_too_many_args_in_macro_invoc);
    Diag(MI->getDefinitionLoc(), diag::note_macro_here)
        << MacroName.getIdentifierInfo();
    // The error stands even if the repair succeeds; the repair only lets expansion go on with
    // usable arguments.
    return repairBracedListArguments(MacroName, MI, ArgTokens,
                                     MinArgsExpected);
  }

  // 8.
  if (ContainsCodeCompletionTok) {
    Token EOFTok;
    EOFTok.startToken();
    EOFTok.setKind(tok::end_of_file);
    EOFTok.setLocation(Tok.getLocation());
    EOFTok.setLength(0);
    // An unfinished call is filled up with empty arguments, so the checks in step 9 do not reject
    // it.
    for (; NumActuals < MinArgsExpected; ++NumActuals)
      ArgTokens.push_back(EOFTok);
  }

  // 9.
  if (NumActuals < MinArgsExpected) {
    // "f()" for a one-parameter macro passes one empty argument and is no error; it counts as
    // elided only if that parameter is variadic.
    if (NumActuals == 0 && MinArgsExpected == 1) {
      VarargsElided = IsVariadic;
    } else if ((FoundElidedComma || IsVariadic) &&
               (NumActuals + 1 == MinArgsExpected ||
                (NumActuals == 0 && MinArgsExpected == 2))) {
      // Reached when just the variadic argument is missing, as in "F(1)" or "F()" for F(x, ...). A
      // macro that uses comma pasting gets no diagnostic here.
      if (!MI->hasCommaPasting()) {
        Diag(Tok, diag::ext_missing_varargs_arg);
        Diag(MI->getDefinitionLoc(), diag::note_macro_here)
            << MacroName.getIdentifierInfo();
      }
      VarargsElided = true;
    } else {
      Diag(Tok, diag::err_too_few_args_in_macro_invoc);
      Diag(MI->getDefinitionLoc(), diag::note_macro_here)
          << MacroName.getIdentifierInfo();
      return nullptr;
    }

    Token EOFTok;
    EOFTok.startToken();
    EOFTok.setKind(tok::end_of_file);
    EOFTok.setLocation(Tok.getLocation());
    EOFTok.setLength(0);
    ArgTokens.push_back(EOFTok);
    // For F(x, ...), "F(1)" lacks one marker and "F()" lacks two. Without them getUnexpArgument
    // would count past the end of the tokens.
    if (NumActuals == 0 && MinArgsExpected == 2)
      ArgTokens.push_back(EOFTok);
  }

  // 10.
  return MacroArgs::create(MI, ArgTokens, VarargsElided, *this);
}

// Undoes splits at commas inside braces. For a one-parameter F, "F(T{1, 2})" arrives as "T{1" and
// "2}"; they are joined again and wrapped as "(T{1, 2})". Returns null if that does not give the
// wanted number of arguments.
MacroArgs *
Preprocessor::repairBracedListArguments(Token &MacroName, MacroInfo *MI,
                                        SmallVectorImpl<Token> &ArgTokens,
                                        unsigned MinArgsWanted) {
  // 1. The brackets must balance.
  SmallVector<tok::TokenKind, 8> Brackets;
  // One stack covers all arguments together, since a brace opened in one may close in another.
  // Once this passes, the next step can rely on a plain count of braces, which never drops below
  // zero.
  for (const Token &T : ArgTokens) {
    if (T.isOneOf(tok::left_paren, tok::left_brace)) {
      Brackets.push_back(T.getKind());
    } else if (T.is(tok::right_paren)) {
      if (Brackets.empty() || Brackets.back() != tok::left_paren)
        return nullptr;
      Brackets.pop_back();
    } else if (T.is(tok::right_brace)) {
      if (Brackets.empty() || Brackets.back() != tok::left_brace)
        return nullptr;
      Brackets.pop_back();
    }
  }
  if (!Brackets.empty())
    return nullptr;

  // 2. Separators inside braces join their arguments again.
  SmallVector<Token, 64> FixedArgTokens;
  SmallVector<SourceRange, 4> InitLists;
  SmallVector<SourceRange, 4> ParenHints;
  unsigned NumArgs = 0;
  unsigned Braces = 0;
  bool Joined = false;
  size_t ArgStart = 0;
  SourceLocation ClosingBraceEnd;
  for (size_t I = 0, E = ArgTokens.size(); I != E; ++I) {
    Token T = ArgTokens[I];
    if (T.is(tok::left_brace)) {
      ++Braces;
    } else if (T.is(tok::right_brace)) {
      if (--Braces == 0 && Joined)
        ClosingBraceEnd = getLocForEndOfToken(T.getLocation());
    } else if (T.is(tok::end_of_file)) {
      // A marker met inside braces stood for a comma of the list, so it becomes that comma again
      // and the argument continues.
      if (Braces > 0) {
        T.setKind(tok::comma);
        T.setLength(1);
        ArgTokens[I] = T;
        Joined = true;
        continue;
      }
      // An argument closes.
      ++NumArgs;
      // An argument that itself begins with "{" cannot be rescued, as a parenthesized braced list
      // is not a valid initializer; its range is kept for the note instead.
      if (Joined && I != ArgStart && ArgTokens[ArgStart].is(tok::left_brace))
        InitLists.push_back(
            SourceRange(ArgTokens[ArgStart].getLocation(), ClosingBraceEnd));
      if (Joined && I != ArgStart) {
        // The added parentheses have length zero, as they are not in the source. They stop the
        // restored commas from splitting the argument if it is passed on to another macro.
        Token Paren;
        Paren.startToken();
        Paren.setKind(tok::left_paren);
        Paren.setLocation(ArgTokens[ArgStart].getLocation());
        Paren.setLength(0);
        FixedArgTokens.push_back(Paren);
        FixedArgTokens.append(ArgTokens.begin() + ArgStart,
                              ArgTokens.begin() + I);
        SourceLocation End =
            getLocForEndOfToken(ArgTokens[I - 1].getLocation());
        Paren.setKind(tok::right_paren);
        Paren.setLocation(End);
        FixedArgTokens.push_back(Paren);
        ParenHints.push_back(
            SourceRange(ArgTokens[ArgStart].getLocation(), End));
      } else {
        FixedArgTokens.append(ArgTokens.begin() + ArgStart,
                              ArgTokens.begin() + I);
      }
      FixedArgTokens.push_back(T);
      ArgStart = I + 1;
      Joined = false;
      continue;
    }
    (void)T;
  }

  // 3.
  if (!InitLists.empty() || ParenHints.empty()) {
    // A single argument that begins with a brace spoils the whole repair, even when others could
    // be wrapped. With neither list filled, nothing was joined and the surplus arguments are real.
    if (!InitLists.empty()) {
      DiagnosticBuilder DB =
          Diag(MacroName, diag::note_init_list_at_beginning_of_macro_argument);
      for (SourceRange R : InitLists)
        DB << R;
    }
    return nullptr;
  }
  if (NumArgs != MinArgsWanted)
    return nullptr;
  {
    DiagnosticBuilder DB = Diag(MacroName, diag::note_suggest_parens_for_macro);
    for (SourceRange R : ParenHints)
      DB << FixItHint::CreateInsertion(R.getBegin(), "(")
         << FixItHint::CreateInsertion(R.getEnd(), ")");
  }
  return MacroArgs::create(MI, FixedArgTokens, /*VarargsElided=*/false, *this);
}

// Appends a body to the shared store and returns its start index. With 10 tokens stored and 4
// added, the result is 10 and the slice records 10 as its start.
size_t Preprocessor::cacheMacroExpandedTokens(TokenLexer *TokLexer,
                                              ArrayRef<Token> Tokens) {
  assert(!Tokens.empty() && "an empty body is not stored");
  // Lexers hold indices, so moving storage needs no re-pointing.
  size_t Start = ExpandedTokens.size();
  ExpandedTokens.insert(ExpandedTokens.end(), Tokens.begin(), Tokens.end());
  ExpandedTokenSlices.emplace_back(TokLexer, Start);
  return Start;
}

// Cuts the store back to where the newest slice began, so slices must be removed in the reverse
// order of their creation; otherwise the tokens of a lexer still in use would be dropped.
void Preprocessor::removeCachedMacroExpandedTokensOfLastLexer() {
  assert(!ExpandedTokenSlices.empty() && "no slice to remove");
  ExpandedTokens.resize(ExpandedTokenSlices.back().second);
  ExpandedTokenSlices.pop_back();
}

} // namespace quorl
