//===- TokenLexer.cpp - Tokens of a macro expansion or token array --------===//
//
// Set-up, argument substitution (with the __VA_OPT__ group and the comma
// rules), pasting, locations inside the expansion, and the expanded-token
// store that holds substituted bodies.
//
//===----------------------------------------------------------------------===//

#include "lex/TokenLexer.h"

#include "basic/DiagnosticIDs.h"
#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "lex/Lexer.h"
#include "lex/MacroArgs.h"
#include "lex/MacroInfo.h"
#include "lex/Preprocessor.h"
#include "support/MemoryBuffer.h"
#include "support/SmallString.h"

#include <algorithm>

using namespace oxil;

namespace quorl {

/// The state of one __VA_OPT__ group during one substitution pass.
class VAOptExpansionContext {
public:
  explicit VAOptExpansionContext(Preprocessor &PP)
      : VaOpt(PP.getVAOptIdentifier()) {
    // This marker terminates the token list given to StringifyArgument, which receives a bare
    // pointer and no length.
    EndMarker.startToken();
    EndMarker.setKind(tok::end_of_file);
    reset();
  }

  bool isVAOptToken(const Token &T) const {
    // The null test matters: tokens without an identifier also yield null and would all match an
    // absent name.
    return VaOpt && T.getIdentifierInfo() == VaOpt;
  }
  bool isInVAOpt() const { return !OpenParens.empty(); }
  // The location of __VA_OPT__ itself is pushed for its "(", which the caller skips. The group is
  // open as long as OpenParens is not empty, so the matching ")" is the one that empties it.
  void enter(SourceLocation Loc, int NumResultTokens) {
    GroupLocation = Loc;
    TokensBefore = NumResultTokens;
    OpenParens.push_back(Loc);
  }
  // Runs on construction and at the end of a group. The answer about the variadic argument is
  // dropped too, so a later group asks again.
  void reset() {
    OpenParens.clear();
    GroupLocation = SourceLocation();
    TokensBefore = -1;
    LeadingSpaceForString = StringizeBefore = CharizeBefore = false;
    BeginsWithPlaceholder = EndsWithPlaceholder = false;
    VariadicAsked = false;
    HasVariadic = false;
  }

  oxil::SmallVector<SourceLocation, 4> OpenParens;
  IdentifierInfo *VaOpt;
  Token EndMarker;
  SourceLocation GroupLocation;
  // Length of the result when the group began, -1 outside one. Result tokens from this index on
  // came from the group.
  int TokensBefore;
  // Set by a "#" or "#@" before the group is entered, which is why enter() leaves these alone.
  bool LeadingSpaceForString, StringizeBefore, CharizeBefore;
  // A parameter at the group's edge turned out empty, so a "##" next to that edge has nothing to
  // paste there.
  bool BeginsWithPlaceholder, EndsWithPlaceholder;
  // Whether the call has a variadic argument, asked once per pass.
  bool VariadicAsked, HasVariadic;
};

// Stored bodies are found by index at each call because the store can move as it grows. The
// pointer must not be kept across anything that may expand another macro.
const Token *TokenLexer::tokens() const {
  return TokensInStore ? PP.getExpandedTokens(StoreIndex) : TokenArray;
}

void TokenLexer::Init(Token &Tok, SourceLocation ELEnd, MacroInfo *MI,
                      MacroArgs *Actuals) {
  // The lexer may be a reused one, so its old array and arguments are released before the fields
  // that hold them are overwritten.
  destroy();

  ExpandedMacro = MI;
  Arguments = Actuals;
  NextIndex = 0;
  ExpansionBegin = Tok.getLocation();
  ExpansionEnd = ELEnd;
  StartsLine = Tok.isAtStartOfLine();
  LeadingSpace = Tok.hasLeadingSpace();
  SpaceForNextToken = OwnsTokenArray = ExpansionDisabled = ReplaysTokens =
      false;
  // The body is borrowed from the macro; OwnsTokenArray is false, which keeps destroy() from
  // deleting it.
  TokenArray = MI->tokens().data();
  TokensInStore = false;
  TokenCount = MI->getNumTokens();
  ChunkStart = SourceLocation();

  SourceManager &SM = PP.getSourceManager();
  // Must be read before the entry below is created. Local locations from this offset on were made
  // during this expansion, and Lex uses that to leave them alone.
  OffsetAtStart = SM.getNextLocalOffset();

  if (TokenCount > 0) {
    // One expansion entry mirrors the whole definition; every body token
    // maps into it at its offset.
    DefinitionStart = SM.getExpansionLoc(TokenArray[0].getLocation());
    DefinitionSpan = MI->getDefinitionLength(SM);
    ChunkStart = SM.createExpansionLoc(DefinitionStart, ExpansionBegin,
                                       ExpansionEnd, DefinitionSpan);
  }

  // Without parameters there is nothing to substitute, and the macro's own tokens are read in
  // place.
  if (MI->isFunctionLike() && MI->getNumParams() != 0)
    ExpandFunctionArguments();

  // Arguments were pre-expanded above with the macro still enabled.
  MI->DisableMacro();
}

void TokenLexer::Init(const Token *TokArray, unsigned NumToks,
                      bool DisableMacroExpansion, bool OwnsTokens,
                      bool IsReinject) {
  destroy();

  ExpandedMacro = nullptr;
  Arguments = nullptr;
  TokenArray = TokArray;
  TokensInStore = false;
  TokenCount = NumToks;
  NextIndex = 0;
  // Invalid expansion locations mark a plain token array: Lex then leaves locations as they are,
  // and the null ExpandedMacro turns pasting off.
  ExpansionBegin = ExpansionEnd = ChunkStart = SourceLocation();
  ExpansionDisabled = DisableMacroExpansion;
  OwnsTokenArray = OwnsTokens;
  ReplaysTokens = IsReinject;
  SpaceForNextToken = false;
  // The first token comes back with its own flags.
  if (NumToks != 0) {
    StartsLine = TokArray[0].isAtStartOfLine();
    LeadingSpace = TokArray[0].hasLeadingSpace();
  } else {
    StartsLine = LeadingSpace = false;
  }
}

// Clears what it releases, so a second call does nothing. A borrowed array is left to its owner.
void TokenLexer::destroy() {
  if (OwnsTokenArray) {
    delete[] TokenArray;
    TokenArray = nullptr;
    OwnsTokenArray = false;
  }
  if (Arguments) {
    Arguments->destroy(PP);
    Arguments = nullptr;
  }
}

// Returns true only if a comma was removed. For "g(a, ## __VA_ARGS__)" called with 1 alone, the
// caller has already dropped the "##", the result ends in "g ( 1 ,", and the comma goes to give
// g(1).
bool TokenLexer::MaybeRemoveCommaBeforeVaArgs(
    SmallVectorImpl<Token> &ResultToks, bool HasPasteOperator, MacroInfo *Macro,
    unsigned MacroArgNo) {
  // 1. Only before the variadic parameter.
  if (!Macro->isVariadic() || MacroArgNo != Macro->getNumParams() - 1)
    return false;
  // 2. Without "##" only in Microsoft mode.
  if (!HasPasteOperator && !PP.getLangOpts().MicrosoftCompatibility)
    return false;
  // 3. Strict C99 keeps the comma of a macro with a single parameter.
  if (PP.getLangOpts().CStandard1999 && !PP.getLangOpts().GnuMode &&
      Macro->getNumParams() < 2)
    return false;
  // 4. There must be a comma to remove.
  if (ResultToks.empty() || !ResultToks.back().is(tok::comma))
    return false;
  // 5. The GNU form is an extension.
  if (HasPasteOperator)
    PP.Diag(ResultToks.back().getLocation(), diag::ext_paste_comma);
  // 6. Remove it, and a "##" before it.
  ResultToks.pop_back();
  // In "X ## , ## __VA_ARGS__" the comma was itself a right operand. Once it is gone its "##"
  // would have nothing to paste, so that goes too and plain X is left.
  if (!ResultToks.empty() && ResultToks.back().is(tok::hash_hash))
    ResultToks.pop_back();
  if (!ResultToks.empty())
    ResultToks.back().setFlag(Token::ElidedCommaAfter);
  // 7. Nothing of the comma's blank is left.
  SpaceForNextToken = false;
  return true;
}

// The group's tokens must be the tail of ResultToks; the method replaces that tail by a single
// literal.
void TokenLexer::stringifyVAOPTContents(SmallVectorImpl<Token> &ResultToks,
                                        const VAOptExpansionContext &VCtx,
                                        SourceLocation VAOPTClosingParenLoc) {
  const int NumToksPriorToVAOpt = VCtx.TokensBefore;
  // For an empty group this is 0: the loop does not run and StringifyArgument sees the end marker
  // alone.
  const unsigned NumVAOptTokens = ResultToks.size() - NumToksPriorToVAOpt;
  ArrayRef<Token> VAOPTTokens(ResultToks.data() + NumToksPriorToVAOpt,
                              NumVAOptTokens);

  // Pastes inside the group happen before it is stringized.
  SmallVector<Token, 64> ConcatenatedVAOPTResultToks;
  for (unsigned CurTokenIdx = 0; CurTokenIdx != NumVAOptTokens;
       ++CurTokenIdx) {
    if (VAOPTTokens[CurTokenIdx].is(tok::hash_hash)) {
      assert(CurTokenIdx != 0 && "a group never begins with '##'");
      // The left side is pasted on a copy, while pasteTokens moves CurTokenIdx past the whole
      // chain of "##".
      Token LHS = VAOPTTokens[CurTokenIdx - 1];
      pasteTokens(LHS, VAOPTTokens, CurTokenIdx);
      // The unpasted left side was pushed in the round before and is overwritten now. For "a ## b
      // c", a is pushed, index 1 pastes ab and moves to 3, ab replaces a, and c is pushed after
      // it.
      ConcatenatedVAOPTResultToks.back() = LHS;
      if (CurTokenIdx == NumVAOptTokens)
        break;
    }
    ConcatenatedVAOPTResultToks.push_back(VAOPTTokens[CurTokenIdx]);
  }
  ConcatenatedVAOPTResultToks.push_back(VCtx.EndMarker);

  Token NewTok = MacroArgs::StringifyArgument(
      ConcatenatedVAOPTResultToks.data(), PP, VCtx.CharizeBefore,
      getExpansionLocForMacroDefLoc(VCtx.GroupLocation),
      getExpansionLocForMacroDefLoc(VAOPTClosingParenLoc));
  if (VCtx.LeadingSpaceForString)
    NewTok.setFlag(Token::SpaceBefore);
  NewTok.setFlag(Token::FromStringizing);

  // Room for exactly one token after the earlier ones: with 2 before and 3 in the group, 5 shrink
  // to 3; after an empty group the list grows by one.
  ResultToks.resize(NumToksPriorToVAOpt + 1);
  ResultToks.back() = NewTok;
}

// One pass copies the body into ResultToks with parameters replaced. The "##" tokens mostly stay
// in the result for Lex to paste later; those beside an empty operand are taken out here.
// SpaceForNextToken carries a blank on to the next token that is really produced.
void TokenLexer::ExpandFunctionArguments() {
  SmallVector<Token, 128> ResultToks;
  // Points at the macro's own tokens, which stay put even if expanding an argument makes the store
  // grow.
  const Token *Body = ExpandedMacro->tokens().data();
  const unsigned NumBody = TokenCount;
  bool MadeChange = false;
  VAOptExpansionContext VCtx(PP);

  auto isHashHash = [&](unsigned I) {
    return I < NumBody && Body[I].is(tok::hash_hash);
  };

  for (unsigned I = 0; I != NumBody; ++I) {
    const Token &CurTok = Body[I];

    // 1. A blank before the token survives into the result.
    if (I != 0 && !Body[I - 1].is(tok::hash_hash) && CurTok.hasLeadingSpace())
      SpaceForNextToken = true;

    // 2. The start of a __VA_OPT__ group; its "(" is skipped.
    if (VCtx.isVAOptToken(CurTok)) {
      MadeChange = true;
      VCtx.enter(CurTok.getLocation(), static_cast<int>(ResultToks.size()));
      // Steps onto the "("; the loop's own increment then moves to the first token inside.
      ++I;
      continue;
    }

    // 3. Inside a group.
    if (VCtx.isInVAOpt()) {
      bool GroupEnds = false;
      if (CurTok.is(tok::left_paren)) {
        VCtx.OpenParens.push_back(CurTok.getLocation());
      } else if (CurTok.is(tok::right_paren)) {
        // An inner ")" leaves the group open and is then treated like other tokens of the group.
        VCtx.OpenParens.pop_back();
        GroupEnds = VCtx.OpenParens.empty();
      }

      // 4. The group's end.
      if (GroupEnds) {
        if (VCtx.StringizeBefore || VCtx.CharizeBefore) {
          stringifyVAOPTContents(ResultToks, VCtx, CurTok.getLocation());
        } else if (static_cast<int>(ResultToks.size()) == VCtx.TokensBefore) {
          // An empty group is a placemarker.
          if (!ResultToks.empty() && ResultToks.back().is(tok::hash_hash))
            ResultToks.pop_back();
          else if (isHashHash(I + 1))
            ++I;
        } else {
          if (VCtx.BeginsWithPlaceholder) {
            assert(VCtx.TokensBefore > 0 && "a '##' stands before the group");
            // The "##" before the group lies at TokensBefore - 1. It is removed only now, since an
            // earlier erase would have shifted the tokens TokensBefore counts from. In "a ##
            // __VA_OPT__(b c)" with b empty, the result "a ## c" becomes "a c", not ac.
            ResultToks.erase(ResultToks.begin() + VCtx.TokensBefore - 1);
          }
          if (VCtx.EndsWithPlaceholder && isHashHash(I + 1))
            ++I;
        }
        VCtx.reset();
        continue;
      }

      if (!VCtx.VariadicAsked) {
        // Asked at the first token that does not close the group, so a call without such a group
        // pays nothing. Without a variadic argument the tokens are dropped, but their parentheses
        // have been counted already.
        VCtx.VariadicAsked = true;
        VCtx.HasVariadic =
            Arguments->invokedWithVariadicArgument(ExpandedMacro, PP);
      }
      if (!VCtx.HasVariadic)
        continue;
      // With one, the token goes on like one outside a group.
    }

    // 5. Stringizing.
    if (CurTok.isOneOf(tok::hash, tok::hash_at)) {
      // Looking one token ahead relies on the language rule that "#" in a function-like macro
      // stands before a parameter or __VA_OPT__.
      int ArgNo =
          ExpandedMacro->getParameterNum(Body[I + 1].getIdentifierInfo());
      if (ArgNo == -1) {
        // It stands before __VA_OPT__.
        VCtx.LeadingSpaceForString = SpaceForNextToken;
        VCtx.StringizeBefore = CurTok.is(tok::hash);
        VCtx.CharizeBefore = CurTok.is(tok::hash_at);
        continue;
      }
      SourceLocation ExpansionLocStart =
          getExpansionLocForMacroDefLoc(CurTok.getLocation());
      SourceLocation ExpansionLocEnd =
          getExpansionLocForMacroDefLoc(Body[I + 1].getLocation());
      // The argument is taken unexpanded: with N defined as 5, "#x" called with N gives "N" and
      // not "5".
      Token Res = MacroArgs::StringifyArgument(
          Arguments->getUnexpArgument(static_cast<unsigned>(ArgNo)), PP,
          CurTok.is(tok::hash_at), ExpansionLocStart, ExpansionLocEnd);
      Res.setFlag(Token::FromStringizing);
      if (SpaceForNextToken)
        Res.setFlag(Token::SpaceBefore);
      ResultToks.push_back(Res);
      SpaceForNextToken = false;
      MadeChange = true;
      // The parameter name was consumed along with the "#".
      ++I;
      continue;
    }

    // 6. A token that is no parameter.
    const bool NonEmptyPasteBefore =
        !ResultToks.empty() && ResultToks.back().is(tok::hash_hash);
    // This looks at the body, NonEmptyPasteBefore at the result, and the two can differ. After an
    // empty left operand the "##" is in the body but not in the result; for the first token of a
    // group behind "##" it is the other way round.
    const bool PasteBefore = I != 0 && Body[I - 1].is(tok::hash_hash);
    const bool PasteAfter = isHashHash(I + 1);
    const bool RParenAfter =
        I + 1 < NumBody && Body[I + 1].is(tok::right_paren);

    IdentifierInfo *II = CurTok.getIdentifierInfo();
    int ArgNo = II ? ExpandedMacro->getParameterNum(II) : -1;
    if (ArgNo == -1) {
      ResultToks.push_back(CurTok);
      if (SpaceForNextToken) {
        ResultToks.back().setFlag(Token::SpaceBefore);
        SpaceForNextToken = false;
      } else if (PasteBefore && !NonEmptyPasteBefore) {
        // The left operand was empty, so this token stands alone. The blank it had after the "##"
        // belongs to the operator's spacing and is dropped.
        ResultToks.back().clearFlag(Token::SpaceBefore);
      }
      continue;
    }

    // 7. Parameter ArgNo.
    MadeChange = true;
    unsigned ArgN = static_cast<unsigned>(ArgNo);

    if (!PasteBefore && Arguments->isVarargsElidedUse() &&
        MaybeRemoveCommaBeforeVaArgs(ResultToks, /*HasPasteOperator=*/false,
                                     ExpandedMacro, ArgN))
      continue;

    if (!PasteBefore && !PasteAfter) {
      // Away from "##" a parameter stands for its fully expanded argument. Expansion is skipped
      // when ArgNeedsPreexpansion finds no need for it.
      const Token *ArgTok = Arguments->getUnexpArgument(ArgN);
      const Token *ResultArgToks;
      size_t NumToks;
      if (Arguments->ArgNeedsPreexpansion(ArgTok, PP)) {
        const std::vector<Token> &Pre = Arguments->getPreExpArgument(ArgN, PP);
        ResultArgToks = Pre.data();
        // The expanded list ends in a marker that is not part of the argument.
        NumToks = Pre.size() - 1;
      } else {
        ResultArgToks = ArgTok;
        NumToks = MacroArgs::getArgLength(ArgTok);
      }
      if (NumToks) {
        size_t FirstResult = ResultToks.size();
        ResultToks.append(ResultArgToks, ResultArgToks + NumToks);
        if (PP.getLangOpts().MicrosoftCompatibility && NumToks == 1 &&
            ResultToks.back().is(tok::comma))
          ResultToks.back().setFlag(Token::NestedArgumentComma);
        // A "##" from an argument is an ordinary token.
        for (size_t J = FirstResult, E = ResultToks.size(); J != E; ++J)
          if (ResultToks[J].is(tok::hash_hash))
            ResultToks[J].setKind(tok::unknown);
        if (ExpansionBegin.isValid())
          updateLocForMacroArgTokens(CurTok.getLocation(),
                                     ResultToks.begin() + FirstResult,
                                     ResultToks.end());
        // The first token takes its spacing from the parameter's place in the body, not from how
        // the argument was written in the call.
        ResultToks[FirstResult].clearFlag(Token::AtLineStart);
        ResultToks[FirstResult].setFlagValue(Token::SpaceBefore,
                                             SpaceForNextToken);
        SpaceForNextToken = false;
      } else {
        // The "##" in the result stands before the group, and this empty argument is its right
        // operand. It is only noted here and dealt with when the group closes.
        if (NonEmptyPasteBefore)
          VCtx.BeginsWithPlaceholder = true;
        // The size test picks the group's own ")" and not an inner one. In "__VA_OPT__(a b) ## c"
        // with b empty, c must not be pasted to a, so the "##" after the group is skipped at its
        // end.
        if (RParenAfter && VCtx.OpenParens.size() == 1)
          VCtx.EndsWithPlaceholder = true;
      }
      continue;
    }

    // Next to "##": the argument unexpanded.
    const Token *ArgToks = Arguments->getUnexpArgument(ArgN);
    // With N defined as 5, "x ## 1" called with N gives N1, not 51, because an operand of "##" is
    // not expanded first.
    unsigned NumToks = MacroArgs::getArgLength(ArgToks);
    if (NumToks) {
      bool VaArgsPseudoPaste = false;
      if (NonEmptyPasteBefore && ResultToks.size() >= 2 &&
          ResultToks[ResultToks.size() - 2].is(tok::comma) &&
          ArgN == ExpandedMacro->getNumParams() - 1 &&
          ExpandedMacro->isVariadic()) {
        // In ", ## __VA_ARGS__" with arguments present the "##" is no real paste, as a comma and
        // the next token would not form one token. The operator is removed and both sides stay.
        VaArgsPseudoPaste = true;
        PP.Diag(ResultToks.back().getLocation(), diag::ext_paste_comma);
        ResultToks.pop_back();
      }
      size_t FirstResult = ResultToks.size();
      ResultToks.append(ArgToks, ArgToks + NumToks);
      for (size_t J = FirstResult, E = ResultToks.size(); J != E; ++J)
        if (ResultToks[J].is(tok::hash_hash))
          ResultToks[J].setKind(tok::unknown);
      if (ExpansionBegin.isValid())
        updateLocForMacroArgTokens(CurTok.getLocation(),
                                   ResultToks.begin() + FirstResult,
                                   ResultToks.end());
      // For the comma form the first argument token keeps the blank it had in the call.
      if (!VaArgsPseudoPaste) {
        ResultToks[FirstResult].clearFlag(Token::AtLineStart);
        ResultToks[FirstResult].setFlagValue(Token::SpaceBefore,
                                             SpaceForNextToken);
      }
      SpaceForNextToken = false;
      continue;
    }

    // An empty argument before "##" is a placemarker: the "##" goes.
    if (PasteAfter) {
      // Skipping the operator keeps an earlier one usable: in "x ## A ## B" with A empty, the
      // result holds "x ##" and B is then pasted to x.
      ++I;
      continue;
    }

    // An empty argument after "##".
    if (RParenAfter && VCtx.OpenParens.size() == 1)
      VCtx.EndsWithPlaceholder = true;
    // The operator was copied before its right side proved empty. It is popped unless it stands
    // before the open group; removing that one would upset TokensBefore, so it is left to the
    // group's end.
    if (NonEmptyPasteBefore) {
      if (!VCtx.isInVAOpt() ||
          static_cast<int>(ResultToks.size()) > VCtx.TokensBefore)
        ResultToks.pop_back();
      else
        VCtx.BeginsWithPlaceholder = true;
    }
    if (Arguments->isVarargsElidedUse())
      MaybeRemoveCommaBeforeVaArgs(ResultToks, /*HasPasteOperator=*/true,
                                   ExpandedMacro, ArgN);
  }

  // 8. The substituted body replaces the macro's own.
  if (MadeChange) {
    TokenCount = static_cast<unsigned>(ResultToks.size());
    if (TokenCount) {
      // The slice is filed under this lexer and given back in HandleEndOfTokenLexer when the
      // stream ends.
      StoreIndex = PP.cacheMacroExpandedTokens(this, ResultToks);
      TokensInStore = true;
    } else {
      // Everything vanished, so no slice is filed and the first Lex call finds the end.
      TokenArray = nullptr;
      TokensInStore = false;
    }
    OwnsTokenArray = false;
  }
}

/// Whether Tok, after the identifier L, is a stringized argument that
/// Microsoft mode pastes to it.
static bool isWideStringLiteralFromMacro(const Token &FirstTok,
                                         const Token &SecondTok) {
  return FirstTok.is(tok::identifier) &&
         FirstTok.getIdentifierInfo()->getName() == "L" &&
         SecondTok.isLiteral() && SecondTok.stringifiedInMacro();
}

// Returns true when Tok holds a token, false when the preprocessor has to lex on from the level
// below.
bool TokenLexer::Lex(Token &Tok) {
  // 1. At the end the macro is enabled again and the preprocessor pops us.
  if (isAtEnd()) {
    // The macro's name may expand again in whatever follows, so it is enabled before the level is
    // popped. The call below parks or destroys this lexer; no member may be used after it.
    if (ExpandedMacro)
      ExpandedMacro->EnableMacro();
    Tok.startToken();
    Tok.setFlagValue(Token::AtLineStart, StartsLine);
    // A blank that reached no token, such as one before an empty last argument, is passed on to
    // the token after the macro.
    Tok.setFlagValue(Token::SpaceBefore, LeadingSpace || SpaceForNextToken);
    // No token came out at all, which marks an empty expansion.
    if (NextIndex == 0)
      Tok.setFlag(Token::EmptyMacroBefore);
    return PP.HandleEndOfTokenLexer(Tok);
  }

  SourceManager &SM = PP.getSourceManager();

  // 2. Copy the token out; the store may move while it is handled.
  bool IsFirstToken = NextIndex == 0;
  Tok = tokens()[NextIndex++];
  if (ReplaysTokens)
    Tok.setFlag(Token::Replayed);

  // 3. Pasting.
  bool TokenIsFromPaste = false;
  if (ExpandedMacro && !isAtEnd()) {
    const Token &Next = tokens()[NextIndex];
    if (Next.is(tok::hash_hash) ||
        (PP.getLangOpts().MicrosoftCompatibility &&
         isWideStringLiteralFromMacro(Tok, Next))) {
      // True means Tok must be returned as it is. After a comment paste this stream has already
      // been popped, so no member is touched here.
      if (pasteTokens(Tok))
        return true;
      TokenIsFromPaste = true;
    }
  }

  // 4. Locations inside the expansion.
  unsigned TokOffset = Tok.getLocation().getOffset();
  // Locations between the two bounds were made during this expansion, such as those of arguments
  // and strings, and are final. With OffsetAtStart at 5000, a body token at 1200 is mapped and one
  // at 5040 is left alone.
  if (ExpansionBegin.isValid() &&
      (TokOffset < OffsetAtStart ||
       TokOffset >= SM.getCurrentLoadedOffset())) {
    SourceLocation InstLoc;
    if (Tok.is(tok::comment)) {
      InstLoc = SM.createExpansionLoc(Tok.getLocation(), ExpansionBegin,
                                      ExpansionEnd, Tok.getLength());
    } else {
      InstLoc = getExpansionLocForMacroDefLoc(Tok.getLocation());
    }
    Tok.setLocation(InstLoc);
  }

  // 5. The macro name's line-start and blank go to the first token.
  if (IsFirstToken) {
    Tok.setFlagValue(Token::AtLineStart, StartsLine);
    Tok.setFlagValue(Token::SpaceBefore, LeadingSpace);
  } else {
    // Later tokens only gain flags. These were left behind by a nested expansion that ended
    // without a token to carry them.
    if (StartsLine)
      Tok.setFlag(Token::AtLineStart);
    if (LeadingSpace)
      Tok.setFlag(Token::SpaceBefore);
  }
  StartsLine = false;
  LeadingSpace = false;

  // 6. Identifiers take their kind and may expand again.
  if (!Tok.isAnnotation() && Tok.isNot(tok::raw_identifier) &&
      !Tok.isLiteral() && Tok.isNot(tok::end_of_file)) {
    if (IdentifierInfo *II = Tok.getIdentifierInfo()) {
      Tok.setKind(II->getTokenID());
      // A pasted name first comes into being here, so this is the place to report a poisoned one.
      if (II->isPoisoned() && TokenIsFromPaste)
        PP.HandlePoisonedIdentifier(Tok);
      if (!ExpansionDisabled && II->isHandleIdentifierCase())
        return PP.HandleIdentifier(Tok);
    }
  }

  // 7.
  return true;
}

bool TokenLexer::pasteTokens(Token &Tok) {
  // The lexer's own array; nothing below grows the store.
  ArrayRef<Token> Stream(tokens(), TokenCount);
  // NextIndex is passed by reference and ends up behind the last operand consumed.
  return pasteTokens(Tok, Stream, NextIndex);
}

// CurIdx is the index of the "##", or in Microsoft mode of the literal to join to L, and LHSTok is
// the token before it. On false LHSTok holds the outcome and CurIdx the first token not consumed;
// on true the caller has to stop.
bool TokenLexer::pasteTokens(Token &LHSTok, ArrayRef<Token> TokenStream,
                             unsigned int &CurIdx) {
  assert(CurIdx > 0 && "the left side stands before the index");
  // 1. Microsoft mode drops the blank of a chained paste's left side.
  if (PP.getLangOpts().MicrosoftExtensions && CurIdx >= 2 &&
      TokenStream[CurIdx - 2].is(tok::hash_hash))
    LHSTok.clearFlag(Token::SpaceBefore);

  // 2.
  SourceLocation StartLoc = LHSTok.getLocation();
  SmallString<128> Buffer;
  SourceManager &SM = PP.getSourceManager();
  SourceLocation PasteOpLoc;

  // 3.
  do {
    // a.
    PasteOpLoc = TokenStream[CurIdx].getLocation();
    // When L is joined to a stringized argument there is no operator to step over.
    if (TokenStream[CurIdx].is(tok::hash_hash))
      ++CurIdx;
    assert(CurIdx < TokenStream.size() && "'##' ends no body");
    const Token &RHS = TokenStream[CurIdx];

    // b. Both spellings into one buffer.
    SmallString<64> Part;
    bool Invalid = false;
    // The text is copied into Buffer before Part is reused for the right side.
    Buffer = PP.getSpelling(LHSTok, Part, &Invalid);
    if (Invalid)
      return true;
    Buffer += PP.getSpelling(RHS, Part, &Invalid);
    if (Invalid)
      return true;

    // c.
    Token ResultTokTmp;
    ResultTokTmp.startToken();
    ResultTokTmp.setKind(tok::string_literal);
    // The text goes into the scratch buffer, which gives it a location and the ending NUL the
    // lexer below stops at.
    PP.CreateString(Buffer, ResultTokTmp);
    SourceLocation ResultTokLoc = ResultTokTmp.getLocation();
    const char *ResultTokStrPtr = ResultTokTmp.getLiteralData();

    Token Result;
    if (LHSTok.isAnyIdentifier() && RHS.isAnyIdentifier()) {
      // d. Two identifiers need no lexer.
      Result.startToken();
      // Left raw on purpose: the name is looked up once, after the whole chain has been pasted.
      Result.setKind(tok::raw_identifier);
      Result.setRawIdentifierData(ResultTokStrPtr);
      Result.setLocation(ResultTokLoc);
      Result.setLength(static_cast<unsigned>(Buffer.size()));
    } else {
      // e. Lex exactly the pasted text.
      bool InvalidFile = false;
      FileID LocFileID = SM.getFileID(ResultTokLoc);
      const char *ScratchBufStart =
          SM.getBufferData(LocFileID, &InvalidFile).data();
      if (InvalidFile)
        return false;
      Lexer TL(SM.getLocForStartOfFile(LocFileID), PP.getLangOpts(),
               ScratchBufStart, ResultTokStrPtr,
               ResultTokStrPtr + Buffer.size());
      bool IsInvalid = !TL.LexFromRawLexer(Result);
      Result.setFlagValue(Token::AtLineStart, LHSTok.isAtStartOfLine());
      Result.setFlagValue(Token::SpaceBefore, LHSTok.hasLeadingSpace());
      // Text that lexes to nothing leaves an end_of_file token.
      IsInvalid |= Result.is(tok::end_of_file);
      // The one token must use up the text: "+" and "+" make "++", but "x" and "+" stop after x
      // and are no valid paste.
      if (TL.getBufferLocation() != ResultTokStrPtr + Buffer.size())
        IsInvalid = true;

      if (IsInvalid) {
        // The error points at the operator, whose spelling is 2 characters long.
        SourceLocation Loc =
            SM.createExpansionLoc(PasteOpLoc, ExpansionBegin, ExpansionEnd, 2);
        if (PP.getLangOpts().MicrosoftExtensions && LHSTok.is(tok::slash) &&
            RHS.is(tok::slash)) {
          // The two slashes begin a comment, so Tok gets the token after the commented line. This
          // lexer has been popped when the call returns.
          HandleMicrosoftCommentPaste(LHSTok, Loc);
          return true;
        }
        if (!PP.getLangOpts().AssemblerPreprocessing)
          PP.Diag(Loc, PP.getLangOpts().MicrosoftExtensions
                           ? diag::ext_pp_bad_paste_ms
                           : diag::err_pp_bad_paste)
              << Buffer.str();
        // The left side comes back unchanged, the right one next.
        break;
      }

      // A pasted "##" never pastes again.
      if (Result.is(tok::hash_hash))
        Result.setKind(tok::unknown);
    }

    // f.
    Result.setFlagValue(Token::AtLineStart, LHSTok.isAtStartOfLine());
    Result.setFlagValue(Token::SpaceBefore, LHSTok.hasLeadingSpace());
    ++CurIdx;
    // The result is the left side of the next round: "a ## b ## c" makes ab first and then abc.
    LHSTok = Result;
    // g.
  } while (CurIdx != TokenStream.size() &&
           TokenStream[CurIdx].is(tok::hash_hash));

  // 4. The pasted token covers the left side to the last right side.
  SourceLocation EndLoc = TokenStream[CurIdx - 1].getLocation();
  // A file location here is a spelling in the macro's definition and is mapped into this expansion
  // first.
  if (StartLoc.isFileID())
    StartLoc = getExpansionLocForMacroDefLoc(StartLoc);
  if (EndLoc.isFileID())
    EndLoc = getExpansionLocForMacroDefLoc(EndLoc);
  FileID MacroFID = SM.getFileID(ChunkStart);
  // Operands from arguments lie in expansion entries of their own. Climbing to the range that
  // encloses them ends in this expansion's entry, so both ends of the new range share one file id.
  while (SM.getFileID(StartLoc) != MacroFID)
    StartLoc = SM.getImmediateExpansionRange(StartLoc).getBegin();
  while (SM.getFileID(EndLoc) != MacroFID)
    EndLoc = SM.getImmediateExpansionRange(EndLoc).getEnd();
  // The spelling stays in the scratch buffer while the range tells where in the expansion the
  // token was made.
  LHSTok.setLocation(SM.createExpansionLoc(LHSTok.getLocation(), StartLoc,
                                           EndLoc, LHSTok.getLength()));

  // 5.
  if (LHSTok.is(tok::raw_identifier))
    PP.LookUpIdentifierInfo(LHSTok);
  return false;
}

void TokenLexer::HandleMicrosoftCommentPaste(Token &Tok, SourceLocation OpLoc) {
  PP.Diag(OpLoc, diag::ext_comment_paste_microsoft);
  // The rest of the line is a comment; the macro ends here.
  assert(ExpandedMacro && "only a macro pastes");
  // Lex will not reach this stream's end, where the macro is normally enabled again, so it is done
  // here. It must come before the next call, which pops the stream.
  ExpandedMacro->EnableMacro();
  PP.HandleMicrosoftCommentPaste(Tok);
}

// Three answers: 1 for "(", 0 for another token, and 2 at the end of the stream, where the level
// below has to be asked.
unsigned TokenLexer::isNextTokenLParen() const {
  if (isAtEnd())
    return 2;
  return tokens()[NextIndex].is(tok::left_paren);
}

bool TokenLexer::isParsingPreprocessorDirective() const {
  return TokenCount != 0 &&
         tokens()[TokenCount - 1].is(tok::end_of_directive) && !isAtEnd();
}

SourceLocation
TokenLexer::getExpansionLocForMacroDefLoc(SourceLocation Loc) const {
  assert(ExpansionBegin.isValid() && ChunkStart.isValid() &&
         "not a macro expansion");
  unsigned Offset = Loc.getOffset();
  unsigned Start = DefinitionStart.getOffset();
  // With the definition starting at 100 and spanning 30, a token at 112 maps to ChunkStart plus
  // 12. A location outside the definition falls back to ChunkStart.
  if (Offset >= Start && Offset - Start < DefinitionSpan)
    return ChunkStart.getLocWithOffset(static_cast<int>(Offset - Start));
  return ChunkStart;
}

// Gives argument tokens locations that keep their spelling but expand at the parameter's place in
// the body. Runs of neighbours share an entry to keep the source manager's table small.
void TokenLexer::updateLocForMacroArgTokens(SourceLocation ArgIdSpellLoc,
                                            Token *Begin, Token *End) {
  SourceManager &SM = PP.getSourceManager();
  SourceLocation InstLoc = getExpansionLocForMacroDefLoc(ArgIdSpellLoc);
  const unsigned Boundary = SM.getCurrentLoadedOffset();

  while (Begin != End) {
    // A single token gets its own entry.
    if (End - Begin == 1) {
      Begin->setLocation(SM.createMacroArgExpansionLoc(
          Begin->getLocation(), InstLoc, Begin->getLength()));
      return;
    }

    // Otherwise a run of nearby tokens shares one entry.
    Token *First = Begin;
    SourceLocation FirstLoc = First->getLocation();
    bool FirstLoaded = FirstLoc.getOffset() >= Boundary;
    Token *NextTok = Begin + 1;
    for (; NextTok != End; ++NextTok) {
      SourceLocation Prev = NextTok[-1].getLocation();
      SourceLocation Next = NextTok->getLocation();
      if (Prev.isFileID() != Next.isFileID())
        break;
      if ((Prev.getOffset() >= Boundary) != (Next.getOffset() >= Boundary))
        break;
      // Offsets may not go backwards within a run, and a gap of more than 50 ends it, so one entry
      // does not span distant text.
      if (Next.getOffset() < Prev.getOffset() ||
          Next.getOffset() - Prev.getOffset() > 50)
        break;
      if (Prev.isMacroID() && SM.getFileID(Prev) != SM.getFileID(Next))
        break;
    }
    Token *Last = NextTok - 1;
    SourceLocation LastLoc = Last->getLocation();
    bool LastLoaded = LastLoc.getOffset() >= Boundary;
    // Tokens at 200, 203 and 210, the last 4 long, need 10 + 4 = 14.
    unsigned FullLength =
        (FirstLoaded == LastLoaded ? LastLoc.getOffset() - FirstLoc.getOffset()
                                   : 0) +
        Last->getLength();
    SourceLocation Expansion =
        SM.createMacroArgExpansionLoc(FirstLoc, InstLoc, FullLength);
    for (Token *T = Begin; T != NextTok; ++T) {
      unsigned Rel = FirstLoaded == (T->getLocation().getOffset() >= Boundary)
                         ? T->getLocation().getOffset() - FirstLoc.getOffset()
                         : 0;
      // Keeps the distance from the first token: in a run starting at 200, the token at 210 lands
      // at the entry's start plus 10.
      T->setLocation(Expansion.getLocWithOffset(static_cast<int>(Rel)));
    }
    // The run held at least one token, so the loop moves forward each round.
    Begin = NextTok;
  }
}

} // namespace quorl
