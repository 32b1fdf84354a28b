//===- MacroArgs.cpp - The arguments of one function-like macro call ------===//
//
// Best-fit recycling of argument records, lazy pre-expansion and the
// stringizing of "#" and "#@".
//
//===----------------------------------------------------------------------===//

#include "lex/MacroArgs.h"

#include "basic/DiagnosticIDs.h"
#include "basic/IdentifierTable.h"
#include "lex/Lexer.h"
#include "lex/MacroInfo.h"
#include "lex/Preprocessor.h"
#include "support/MemAlloc.h"
#include "support/SmallString.h"

#include <algorithm>
#include <new>

using namespace oxil;

namespace quorl {

// Keeps the arguments of one function-like call as a flat token array directly behind the
// MacroArgs record, with an end_of_file token closing each argument, and derives expanded and
// stringized forms from it. create reuses a record from the preprocessor's free list or allocates
// one, and destroy puts it back, so neither the record nor its tokens may be used after that.
// There is no index of arguments: getUnexpArgument counts markers to find one, and the other
// methods run from there to its marker. getPreExpArgument expands an argument on first use by
// lexing it through the preprocessor.
MacroArgs *MacroArgs::create(const MacroInfo *MI,
                             ArrayRef<Token> UnexpArgTokens, bool VarargsElided,
                             Preprocessor &PP) {
  assert(MI->isFunctionLike() && "only function-like macros take arguments");
  unsigned NumToks = static_cast<unsigned>(UnexpArgTokens.size());

  // The smallest free record that is large enough; an exact fit ends the
  // search.
  MacroArgs **ResultEnt = nullptr;
  unsigned ClosestMatch = ~0U;
  for (MacroArgs **Entry = &PP.getMacroArgsCache(); *Entry;
       Entry = &(*Entry)->NextFree) {
    // The stored token count acts as the capacity. With free records of 4, 9 and 6 tokens and
    // NumToks 5, the 4 is too small, the 9 is taken first and the 6 then replaces it.
    if ((*Entry)->UnexpandedTokenCount >= NumToks &&
        (*Entry)->UnexpandedTokenCount < ClosestMatch) {
      ResultEnt = Entry;
      if ((*Entry)->UnexpandedTokenCount == NumToks)
        break;
      ClosestMatch = (*Entry)->UnexpandedTokenCount;
    }
  }

  MacroArgs *Result;
  if (!ResultEnt) {
    // One block holds the record and its tokens, so tokens() finds them at this + 1 without a
    // stored pointer.
    void *Mem = safe_malloc(sizeof(MacroArgs) + NumToks * sizeof(Token));
    Result = new (Mem) MacroArgs(NumToks, VarargsElided, MI->getNumParams());
  } else {
    // ResultEnt is the link leading to the record, either the list head or a predecessor's
    // NextFree, so one store unlinks it.
    Result = *ResultEnt;
    *ResultEnt = Result->NextFree;
    Result->NextFree = nullptr;
    Result->UnexpandedTokenCount = NumToks;
    Result->VariadicOmitted = VarargsElided;
    Result->ParameterCount = MI->getNumParams();
  }

  std::uninitialized_copy(UnexpArgTokens.begin(), UnexpArgTokens.end(),
                          reinterpret_cast<Token *>(Result + 1));
  return Result;
}

void MacroArgs::destroy(Preprocessor &PP) {
  // The inner vectors keep their storage for the next call.
  for (std::vector<Token> &V : PreExpanded)
    V.clear();
  // The destructor is not run, so PreExpanded survives; its emptied vectors make getPreExpArgument
  // expand afresh for the next call.
  NextFree = PP.getMacroArgsCache();
  PP.getMacroArgsCache() = this;
}

unsigned MacroArgs::getArgLength(const Token *ArgPtr) {
  unsigned NumArgTokens = 0;
  for (; ArgPtr->isNot(tok::end_of_file); ++ArgPtr)
    ++NumArgTokens;
  return NumArgTokens;
}

// Arg counts from zero. For the tokens "a EOF b c EOF", Arg 1 passes a and the first marker and
// returns b. For an empty argument the result points at its own marker.
const Token *MacroArgs::getUnexpArgument(unsigned Arg) const {
  const Token *Start = tokens();
  const Token *Result = Start;
  for (; Arg; ++Result) {
    assert(Result < Start + UnexpandedTokenCount && "no such argument");
    if (Result->is(tok::end_of_file))
      --Arg;
  }
  assert(Result < Start + UnexpandedTokenCount && "no such argument");
  return Result;
}

bool MacroArgs::ArgNeedsPreexpansion(const Token *ArgTok,
                                     Preprocessor &) const {
  for (; ArgTok->isNot(tok::end_of_file); ++ArgTok)
    if (!ArgTok->isLiteral() && !ArgTok->isAnnotation())
      if (IdentifierInfo *II = ArgTok->getIdentifierInfo())
        if (II->hasMacroDefinition())
          return true;
  return false;
}

const std::vector<Token> &MacroArgs::getPreExpArgument(unsigned Arg,
                                                       Preprocessor &PP) {
  assert(Arg < ParameterCount && "no such argument");
  // Making room for all parameters at once keeps a reference returned for one argument valid while
  // another is expanded.
  if (PreExpanded.size() < ParameterCount)
    PreExpanded.resize(ParameterCount);
  std::vector<Token> &Result = PreExpanded[Arg];
  // A finished expansion holds at least its end marker, so an empty vector means the argument has
  // not been expanded yet, even when the argument itself is empty.
  if (!Result.empty())
    return Result;

  // Saved rather than simply cleared afterwards, so that a nested pre-expansion leaves the flag
  // set for the outer one.
  bool SavedPreExpanding = PP.PreExpandingArgument;
  PP.PreExpandingArgument = true;

  const Token *AT = getUnexpArgument(Arg);
  unsigned NumToks = getArgLength(AT) + 1; // with the end marker
  PP.EnterTokenStream(AT, NumToks, /*DisableMacroExpansion=*/false,
                      /*OwnsTokens=*/false, /*IsReinject=*/false);
  do {
    Result.push_back(Token());
    PP.Lex(Result.back());
  } while (Result.back().isNot(tok::end_of_file));

  // The argument's stream is done but not yet popped; pop it now so that
  // it never outlives its tokens.
  if (PP.InCachingLexMode())
    PP.RemoveTopOfLexerStack();
  PP.RemoveTopOfLexerStack();

  PP.PreExpandingArgument = SavedPreExpanding;
  return Result;
}

bool MacroArgs::invokedWithVariadicArgument(const MacroInfo *MI,
                                            Preprocessor &PP) {
  if (!MI->isVariadic())
    return false;
  // The variadic parameter is the last one. The test looks at the expanded form, so an argument
  // made only of macros that expand to nothing counts as absent.
  const unsigned VariadicArgIndex = getNumMacroArguments() - 1;
  return getPreExpArgument(VariadicArgIndex, PP).front().isNot(
      tok::end_of_file);
}

Token MacroArgs::StringifyArgument(const Token *ArgToks, Preprocessor &PP,
                                   bool Charify,
                                   SourceLocation ExpansionLocStart,
                                   SourceLocation ExpansionLocEnd) {
  Token Tok;
  Tok.startToken();
  Tok.setKind(Charify ? tok::char_constant : tok::string_literal);

  const Token *ArgTokStart = ArgToks;
  SmallString<128> Result;
  Result += "\"";
  bool IsFirst = true;
  for (; ArgToks->isNot(tok::end_of_file); ++ArgToks) {
    const Token &Tok = *ArgToks;
    // White space between two tokens shrinks to one space, and space before the first token is
    // dropped.
    if (!IsFirst && (Tok.hasLeadingSpace() || Tok.isAtStartOfLine()))
      Result += ' ';
    IsFirst = false;

    if (tok::isStringLiteral(Tok.getKind()) ||
        Tok.isOneOf(tok::char_constant, tok::wide_char_constant,
                    tok::utf8_char_constant, tok::utf16_char_constant,
                    tok::utf32_char_constant)) {
      bool Invalid = false;
      std::string TokStr = PP.getSpelling(Tok, &Invalid);
      if (!Invalid)
        Result += Lexer::Stringify(TokStr);
    } else if (Tok.is(tok::code_completion_point)) {
      PP.CodeCompleteNaturalLanguage();
    } else {
      SmallString<64> Buffer;
      bool Invalid = false;
      StringRef Spelling = PP.getSpelling(Tok, Buffer, &Invalid);
      if (!Invalid)
        Result += Spelling;
    }
  }

  // An odd run of trailing backslashes would escape the closing quote.
  if (Result.size() > 1 && Result.back() == '\\') {
    // The opening quote at index 0 stops the scan. For a quote, an a and three backslashes, the
    // size is 5 and FirstNonSlash ends at 1, so the run is 5 - 1 - 1 = 3, which is odd, and one
    // backslash is dropped.
    unsigned FirstNonSlash = Result.size() - 2;
    while (Result[FirstNonSlash] == '\\')
      --FirstNonSlash;
    if ((Result.size() - 1 - FirstNonSlash) & 1) {
      PP.Diag(ArgToks[-1], diag::pp_invalid_string_literal);
      Result.pop_back();
    }
  }
  Result += '"';

  if (Charify) {
    Result[0] = '\'';
    Result[Result.size() - 1] = '\'';
    // Accepts one character other than a quote, or a backslash and one character, as in '\n'. An
    // empty argument gives '' with size 2 and is replaced by a quoted space.
    bool IsValid = (Result.size() == 3 && Result[1] != '\'') ||
                   (Result.size() == 4 && Result[1] == '\\');
    if (!IsValid) {
      PP.Diag(ArgTokStart[0], diag::err_invalid_character_to_charify);
      Result = "' '";
    }
  }

  PP.CreateString(Result, Tok, ExpansionLocStart, ExpansionLocEnd);
  return Tok;
}

} // namespace quorl
