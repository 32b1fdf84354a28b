//===- PPExpressions.cpp - The conditions of #if and #elif ----------------===//
//
// Evaluates the controlling expression of "#if" and "#elif" at the target's
// intmax width in arbitrary-precision integers. Operands are read with macro
// expansion on, except for the operand of "defined". Binary operators are
// parsed by precedence climbing; diagnostics about values (overflow,
// division by zero, undefined names, conversions) are only given for
// operands that short-circuiting leaves live.
//
//===----------------------------------------------------------------------===//

#include "basic/DiagnosticIDs.h"
#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "basic/TargetInfo.h"
#include "lex/LiteralSupport.h"
#include "lex/MacroInfo.h"
#include "lex/Preprocessor.h"
#include "support/APSInt.h"
#include "support/ErrorHandling.h"
#include "support/SmallString.h"

using namespace quorl;
using oxil::APInt;
using oxil::APSInt;

namespace {

/// One evaluated operand.
class PPValue {
public:
  explicit PPValue(unsigned BitWidth) : Val(BitWidth) {}

  SourceLocation getBegin() const { return Range.getBegin(); }
  SourceLocation getEnd() const { return Range.getEnd(); }
  SourceRange getRange() const { return Range; }
  void setRange(SourceLocation L) { Range = SourceRange(L, L); }
  void setRange(SourceLocation B, SourceLocation E) {
    Range = SourceRange(B, E);
  }
  void setBegin(SourceLocation L) { Range.setBegin(L); }
  void setEnd(SourceLocation L) { Range.setEnd(L); }

  unsigned getBitWidth() const { return Val.getBitWidth(); }
  bool isUnsigned() const { return Val.isUnsigned(); }

  // Widened as operators are applied, so that a diagnostic can mark the whole subexpression.
  SourceRange Range;
  // Set when the operand was an undefined identifier, true or false. If a ( follows, as in FOO(1),
  // diagnoseUnexpectedOperator uses it to report a missing function-like macro. Parentheses and
  // unary operators clear it.
  IdentifierInfo *II = nullptr;
  APSInt Val;
};

/// What the operand just evaluated was, for the include-guard check.
struct DefinedTracker {
  // The state survives parentheses around a single operand and unary plus, and ! flips it. Minus,
  // ~ and a binary operator inside parentheses reset it to Other.
  enum TrackerState : uint32_t {
    SawDefined = 0,    // "defined X"
    SawNotDefined = 1, // "!defined X"
    Other = 2
  } State = Other;
  IdentifierInfo *TheMacro = nullptr;
  bool SawUndefinedIdentifier = false;
};

// Declared ahead because it and EvaluateValue call each other: a parenthesised operand holds a
// full expression. LHS must already hold the first operand and PeekTok the token after it. On
// false, LHS holds the result and PeekTok the first token ranking below MinPrec; true means stop
// after an error.
bool EvaluateDirectiveSubExpr(PPValue &LHS, unsigned MinPrec, Token &PeekTok,
                              bool ValueLive, bool &IncludedUndefinedIds,
                              Preprocessor &PP);

// Signed, as the int result of a comparison or logical operator is in C, so that (1u < 2u) does
// not make the expression around it unsigned.
APSInt boolValue(unsigned Width, bool B) {
  return APSInt(APInt(Width, B ? 1 : 0), /*IsUnsigned=*/false);
}

/// The precedence of a token that may follow an operand; ~0u when it may
/// not follow one.
unsigned getPrecedence(tok::TokenKind Kind) {
  // A higher number binds tighter. The end of the directive and ) rank 0, below the smallest
  // MinPrec in use (1, inside parentheses), so they end the climbing loop without an error.
  switch (Kind) {
  case tok::star:
  case tok::slash:
  case tok::percent:
    return 14;
  case tok::plus:
  case tok::minus:
    return 13;
  case tok::less_less:
  case tok::greater_greater:
    return 12;
  case tok::less:
  case tok::less_equal:
  case tok::greater:
  case tok::greater_equal:
    return 11;
  case tok::equal_equal:
  case tok::exclaim_equal:
    return 10;
  case tok::ampersand:
    return 9;
  case tok::caret:
    return 8;
  case tok::pipe:
    return 7;
  case tok::ampersand_ampersand:
    return 6;
  case tok::pipe_pipe:
    return 5;
  case tok::question:
    return 4;
  case tok::comma:
    return 3;
  case tok::colon:
    return 2;
  case tok::end_of_directive:
  case tok::right_paren:
    return 0;
  default:
    return ~0u;
  }
}

void diagnoseUnexpectedOperator(Preprocessor &PP, PPValue &LHS, Token &Tok) {
  if (Tok.is(tok::left_paren) && LHS.II)
    PP.Diag(LHS.getBegin(), diag::err_pp_function_macro_not_defined) << LHS.II;
  else
    PP.Diag(Tok.getLocation(), diag::err_pp_expr_bad_token_binop)
        << LHS.getRange();
}

/// The "defined" operator; Result holds "defined" on entry.
bool EvaluateDefined(PPValue &Result, Token &PeekTok, DefinedTracker &DT,
                     bool ValueLive, Preprocessor &PP) {
  // PeekTok still holds "defined" itself, so its location must be taken before the token is
  // overwritten. The name is then lexed unexpanded, or a defined macro would be replaced by its
  // body before it could be tested.
  SourceLocation BeginLoc(PeekTok.getLocation());
  Result.setBegin(BeginLoc);
  bool CameFromMacro = PeekTok.getLocation().isMacroID();
  SourceLocation DefinedLoc = PeekTok.getLocation();

  // 1.
  PP.LexUnexpandedNonComment(PeekTok);
  SourceLocation LParenLoc;
  if (PeekTok.is(tok::left_paren)) {
    LParenLoc = PeekTok.getLocation();
    PP.LexUnexpandedNonComment(PeekTok);
  }
  // 2.
  if (PeekTok.is(tok::code_completion_point)) {
    if (PreprocessorCompletionHandler *H = PP.getCompletionHandler())
      H->CompleteMacroName(/*IsDefinition=*/false);
    PP.setCodeCompletionReached();
    PP.LexUnexpandedNonComment(PeekTok);
  }
  // 3.
  if (PP.CheckMacroName(PeekTok, MacroUse::Other))
    return true;

  // 4.
  IdentifierInfo *II = PeekTok.getIdentifierInfo();
  MacroDefinition Macro = PP.getMacroDefinition(II);
  bool IsDefined = static_cast<bool>(Macro);
  Result.Val = boolValue(Result.getBitWidth(), IsDefined);
  DT.SawUndefinedIdentifier = !IsDefined;
  // A test that short-circuiting has made dead does not count as a use of the macro.
  if (IsDefined && ValueLive)
    PP.markMacroAsUsed(Macro.getMacroInfo());

  // 5.
  Token MacroToken(PeekTok);
  // MacroToken keeps a copy of the name, as PeekTok moves on below and the observer in step 7
  // still needs it. The ) is lexed unexpanded, while the token after the operand is lexed with
  // expansion because it belongs to the rest of the expression.
  if (LParenLoc.isValid()) {
    Result.setEnd(PeekTok.getLocation());
    PP.LexUnexpandedNonComment(PeekTok);
    if (PeekTok.isNot(tok::right_paren)) {
      PP.Diag(PeekTok.getLocation(), diag::err_pp_expected_after)
          << "'defined'" << "')'";
      PP.Diag(LParenLoc, diag::note_matching) << "'('";
      return true;
    }
    PP.LexNonComment(PeekTok);
    Result.setEnd(PeekTok.getLocation());
  } else {
    Result.setEnd(PeekTok.getLocation());
    PP.LexNonComment(PeekTok);
  }

  // 6. Whether "defined" survives an expansion differs between
  // implementations, so say so.
  if (CameFromMacro) {
    // Given #define HAS defined(X), the "defined" seen in #if HAS lies in a macro expansion. Its
    // location entry tells whether that macro was function-like, which decides between the
    // extension diagnostic and the warning.
    SourceManager &SM = PP.getSourceManager();
    const SrcMgr::SLocEntry &Entry = SM.getSLocEntry(SM.getFileID(DefinedLoc));
    bool FunctionLike = Entry.isExpansion() &&
                        Entry.getExpansion().isFunctionMacroExpansion();
    PP.Diag(DefinedLoc, FunctionLike
                            ? diag::ext_defined_in_function_type_macro
                            : diag::warn_defined_in_object_type_macro);
  }

  // 7.
  if (PreprocessorObserver *O = PP.getObserver())
    O->DefinedChecked(MacroToken, Macro,
                      SourceRange(BeginLoc, PeekTok.getLocation()));

  // 8.
  DT.State = DefinedTracker::SawDefined;
  DT.TheMacro = II;
  return false;
}

/// Evaluates one operand into Result; true on error (already reported).
bool EvaluateValue(PPValue &Result, Token &PeekTok, DefinedTracker &DT,
                   bool ValueLive, Preprocessor &PP) {
  // PeekTok is the operand's first token on entry and the token after the operand on success.
  // Result comes in with the width to compute in. State starts as Other so that a number or a
  // plain name cannot pass for an include-guard test.
  DT.State = DefinedTracker::Other;
  Result.II = nullptr;
  unsigned Width = Result.getBitWidth();

  if (PeekTok.is(tok::code_completion_point)) {
    if (PreprocessorCompletionHandler *H = PP.getCompletionHandler())
      H->CompletePreprocessorExpression();
    PP.setCodeCompletionReached();
    PP.LexNonComment(PeekTok);
  }

  switch (PeekTok.getKind()) {
  case tok::end_of_directive:
  case tok::right_paren:
    PP.Diag(PeekTok.getLocation(), diag::err_pp_expected_value_in_expr);
    return true;

  case tok::numeric_constant: {
    oxil::SmallString<64> Buffer;
    bool Invalid = false;
    oxil::StringRef Spelling = PP.getSpelling(PeekTok, Buffer, &Invalid);
    if (Invalid)
      return true;
    NumericLiteralParser Literal(Spelling, PeekTok.getLocation(), PP);
    if (Literal.HadError)
      return true;
    if (Literal.isFloatingLiteral() || Literal.IsImaginary) {
      PP.Diag(PeekTok.getLocation(), diag::err_pp_illegal_floating_literal);
      return true;
    }
    if (Literal.hasUDSuffix())
      PP.Diag(PeekTok.getLocation(), diag::err_pp_invalid_udl) << 1;

    const LangOptions &LO = PP.getLangOpts();
    if (Literal.IsLongLong && !LO.CStandard1999) {
      unsigned ID = !LO.CxxSource             ? diag::ext_c99_longlong
                    : LO.CxxStandard2011      ? diag::warn_cxx98_compat_longlong
                                              : diag::ext_cxx11_longlong;
      PP.Diag(PeekTok.getLocation(), ID);
    }

    APInt Value(Width, 0);
    if (Literal.GetIntegerValue(Value)) {
      if (ValueLive)
        PP.Diag(PeekTok.getLocation(), diag::err_integer_literal_too_large)
            << 1;
      Result.Val = APSInt(Value, /*IsUnsigned=*/true);
    } else {
      Result.Val = APSInt(Value, Literal.IsUnsigned);
      // A value without "u" that only fits as unsigned is read as unsigned.
      if (!Literal.IsUnsigned && Result.Val.APInt::isNegative()) {
        // The top bit shows that the value is past the signed maximum. At 64 bits
        // 9223372036854775808 becomes unsigned with a diagnostic, while 0xFFFFFFFFFFFFFFFF does so
        // silently, since C lets hex literals take unsigned types.
        if (ValueLive && Literal.getRadix() == 10)
          PP.Diag(PeekTok.getLocation(),
                  diag::ext_integer_literal_too_large_for_signed);
        Result.Val.setIsUnsigned(true);
      }
    }
    Result.setRange(PeekTok.getLocation());
    PP.LexNonComment(PeekTok);
    return false;
  }

  case tok::char_constant:
  case tok::wide_char_constant:
  case tok::utf8_char_constant:
  case tok::utf16_char_constant:
  case tok::utf32_char_constant: {
    oxil::SmallString<32> Buffer;
    bool Invalid = false;
    oxil::StringRef Spelling = PP.getSpelling(PeekTok, Buffer, &Invalid);
    if (Invalid)
      return true;
    CharLiteralParser Literal(Spelling.begin(), Spelling.end(),
                              PeekTok.getLocation(), PP, PeekTok.getKind());
    if (Literal.hadError())
      return true;
    if (!Literal.getUDSuffix().empty())
      PP.Diag(PeekTok.getLocation(), diag::err_pp_invalid_udl) << 0;

    const TargetInfo &TI = PP.getTargetInfo();
    unsigned CharWidth;
    bool IsSigned;
    // A character first gets the width and signedness of its own type and is extended to Width
    // afterwards. The 8-bit pattern 0xFF becomes -1 when SignedChar is set and 255 when it is not.
    if (Literal.isMultiChar()) {
      CharWidth = TI.getIntWidth();
      IsSigned = PP.getLangOpts().SignedChar;
    } else if (PeekTok.is(tok::wide_char_constant)) {
      CharWidth = TI.getWCharWidth();
      IsSigned = TargetInfo::isTypeSigned(TI.WCharType);
    } else if (PeekTok.is(tok::utf16_char_constant)) {
      CharWidth = TI.getChar16Width();
      IsSigned = false;
    } else if (PeekTok.is(tok::utf32_char_constant)) {
      CharWidth = TI.getChar32Width();
      IsSigned = false;
    } else {
      CharWidth = 8;
      IsSigned = PP.getLangOpts().SignedChar;
    }
    // sext and zext cannot shrink a value, so the narrow width must not exceed Width.
    if (CharWidth > Width)
      CharWidth = Width;
    APInt Narrow(CharWidth, Literal.getValue());
    APInt Wide = IsSigned ? Narrow.sext(Width) : Narrow.zext(Width);
    Result.Val = APSInt(Wide, /*IsUnsigned=*/!IsSigned);
    Result.setRange(PeekTok.getLocation());
    PP.LexNonComment(PeekTok);
    return false;
  }

  case tok::left_paren: {
    SourceLocation Start = PeekTok.getLocation();
    PP.LexNonComment(PeekTok);
    if (EvaluateValue(Result, PeekTok, DT, ValueLive, PP))
      return true;
    // When the ) follows at once, DT is passed on unchanged, so !(defined X) still counts as a
    // guard test. Otherwise MinPrec 1 admits operators down to comma, and the state is reset
    // because (defined X || Y) is no longer a plain test.
    if (PeekTok.isNot(tok::right_paren)) {
      if (EvaluateDirectiveSubExpr(Result, 1, PeekTok, ValueLive,
                                   DT.SawUndefinedIdentifier, PP))
        return true;
      if (PeekTok.isNot(tok::right_paren)) {
        PP.Diag(PeekTok.getLocation(), diag::err_pp_expected_rparen)
            << Result.getRange();
        PP.Diag(Start, diag::note_matching) << "'('";
        return true;
      }
      DT.State = DefinedTracker::Other;
    }
    Result.setRange(Start, PeekTok.getLocation());
    Result.II = nullptr;
    PP.LexNonComment(PeekTok);
    return false;
  }

  case tok::plus: {
    SourceLocation Start = PeekTok.getLocation();
    PP.LexNonComment(PeekTok);
    if (EvaluateValue(Result, PeekTok, DT, ValueLive, PP))
      return true;
    Result.setBegin(Start);
    Result.II = nullptr;
    return false;
  }

  case tok::minus: {
    SourceLocation Loc = PeekTok.getLocation();
    PP.LexNonComment(PeekTok);
    if (EvaluateValue(Result, PeekTok, DT, ValueLive, PP))
      return true;
    Result.setBegin(Loc);
    Result.II = nullptr;
    // Checked before the negation, because the smallest signed value negates to itself: at 64
    // bits, -(-9223372036854775807 - 1) warns. An unsigned operand wraps without a warning, so -1u
    // is the maximum.
    bool Overflow = !Result.isUnsigned() && Result.Val.isMinSignedValue();
    Result.Val = APSInt(-static_cast<const APInt &>(Result.Val),
                        Result.isUnsigned());
    if (Overflow && ValueLive)
      PP.Diag(Loc, diag::warn_pp_expr_overflow) << Result.getRange();
    DT.State = DefinedTracker::Other;
    return false;
  }

  case tok::tilde: {
    SourceLocation Start = PeekTok.getLocation();
    PP.LexNonComment(PeekTok);
    if (EvaluateValue(Result, PeekTok, DT, ValueLive, PP))
      return true;
    Result.setBegin(Start);
    Result.II = nullptr;
    Result.Val.flipAllBits();
    DT.State = DefinedTracker::Other;
    return false;
  }

  case tok::exclaim: {
    SourceLocation Start = PeekTok.getLocation();
    PP.LexNonComment(PeekTok);
    if (EvaluateValue(Result, PeekTok, DT, ValueLive, PP))
      return true;
    Result.setBegin(Start);
    Result.II = nullptr;
    // The operand's signedness is dropped and the result is a signed 0 or 1. Flipping the state,
    // rather than setting it, makes !!defined X count as SawDefined again.
    Result.Val = boolValue(Width, !Result.Val);
    if (DT.State == DefinedTracker::SawDefined)
      DT.State = DefinedTracker::SawNotDefined;
    else if (DT.State == DefinedTracker::SawNotDefined)
      DT.State = DefinedTracker::SawDefined;
    return false;
  }

  case tok::keyword_true:
  case tok::keyword_false:
    Result.Val = boolValue(Width, PeekTok.is(tok::keyword_true));
    Result.II = PeekTok.getIdentifierInfo();
    Result.setRange(PeekTok.getLocation());
    PP.LexNonComment(PeekTok);
    return false;

  default:
    break;
  }

  if (IdentifierInfo *II = PeekTok.getIdentifierInfo()) {
    if (II->getName() == "defined")
      return EvaluateDefined(Result, PeekTok, DT, ValueLive, PP);
    // A name that is still here after macro expansion evaluates to 0, so #if FOO is false when FOO
    // is undefined. Alternative operator spellings are not given this value and fall through to
    // the error.
    if (!II->isCPlusPlusOperatorKeyword()) {
      if (ValueLive)
        PP.Diag(PeekTok.getLocation(), diag::warn_pp_undef_identifier) << II;
      Result.Val = boolValue(Width, false);
      Result.II = II;
      Result.setRange(PeekTok.getLocation());
      DT.SawUndefinedIdentifier = true;
      PP.LexNonComment(PeekTok);
      return false;
    }
  }

  PP.Diag(PeekTok.getLocation(), diag::err_pp_expr_bad_token_start_expr);
  return true;
}

/// Warns that a negative signed side of Op becomes unsigned.
void warnConversion(Preprocessor &PP, SourceLocation OpLoc, unsigned Side,
                    const APSInt &V, const PPValue &LHS, const PPValue &RHS) {
  std::string Text = V.toString(10, /*Signed=*/true) + " to " +
                     V.toString(10, /*Signed=*/false);
  PP.Diag(OpLoc, diag::warn_pp_convert_to_positive)
      << Side << Text << LHS.getRange() << RHS.getRange();
}

bool EvaluateDirectiveSubExpr(PPValue &LHS, unsigned MinPrec, Token &PeekTok,
                              bool ValueLive, bool &IncludedUndefinedIds,
                              Preprocessor &PP) {
  // 1.
  unsigned PeekPrec = getPrecedence(PeekTok.getKind());
  // ~0u is the largest unsigned value, so without this check the loop would take the unknown token
  // for the tightest-binding operator.
  if (PeekPrec == ~0u) {
    diagnoseUnexpectedOperator(PP, LHS, PeekTok);
    return true;
  }

  // 2.
  while (true) {
    // Take 2 + 3 * 4 - 1. With LHS 2 and + (13), RHS is read as 3; * (14) reaches RHSPrec 14, so a
    // recursive call makes RHS 12. LHS becomes 14, and the next round subtracts 1, giving 13. The
    // end token ranks 0 and returns here.
    if (PeekPrec < MinPrec)
      return false; // 3.

    // a.
    tok::TokenKind Operator = PeekTok.getKind();
    // A dead operand is still parsed, as its tokens must be consumed and its syntax errors count,
    // but it stays silent about values: 0 && 1 / 0 reports no division by zero. ValueLive takes
    // part in each case, so nothing inside a dead operand becomes live again.
    bool RHSIsLive;
    if (Operator == tok::ampersand_ampersand || Operator == tok::question)
      RHSIsLive = ValueLive && LHS.Val != 0;
    else if (Operator == tok::pipe_pipe)
      RHSIsLive = ValueLive && LHS.Val == 0;
    else
      RHSIsLive = ValueLive;

    // b.
    SourceLocation OpLoc = PeekTok.getLocation();
    PP.LexNonComment(PeekTok);
    PPValue RHS(LHS.getBitWidth());
    DefinedTracker DT;
    if (EvaluateValue(RHS, PeekTok, DT, RHSIsLive, PP))
      return true;
    IncludedUndefinedIds = DT.SawUndefinedIdentifier;

    // c.
    unsigned ThisPrec = PeekPrec;
    PeekPrec = getPrecedence(PeekTok.getKind());
    if (PeekPrec == ~0u) {
      diagnoseUnexpectedOperator(PP, RHS, PeekTok);
      return true;
    }

    // d.
    unsigned RHSPrec = Operator == tok::question ? getPrecedence(tok::comma)
                                                 : ThisPrec + 1;
    // With ThisPrec + 1, an operator of equal rank is left to the loop, so 8 - 4 - 2 groups as (8
    // - 4) - 2. After ? the limit drops to comma, and the middle operand runs up to the colon,
    // which ranks below it.
    if (PeekPrec >= RHSPrec) {
      if (EvaluateDirectiveSubExpr(RHS, RHSPrec, PeekTok, RHSIsLive,
                                   IncludedUndefinedIds, PP))
        return true;
      PeekPrec = getPrecedence(PeekTok.getKind());
    }

    // e.
    APSInt Res(LHS.getBitWidth());
    // These operators do not bring both operands to a common signedness: a shift follows its left
    // side, the logical ones yield a signed 0 or 1, and ? and comma set the signedness of Res
    // themselves.
    switch (Operator) {
    case tok::question:
    case tok::less_less:
    case tok::greater_greater:
    case tok::comma:
    case tok::pipe_pipe:
    case tok::ampersand_ampersand:
      break;
    default:
      Res.setIsUnsigned(LHS.isUnsigned() || RHS.isUnsigned());
      if (ValueLive && Res.isUnsigned()) {
        if (!LHS.isUnsigned() && LHS.Val.isNegative())
          warnConversion(PP, OpLoc, 0, LHS.Val, LHS, RHS);
        if (!RHS.isUnsigned() && RHS.Val.isNegative())
          warnConversion(PP, OpLoc, 1, RHS.Val, LHS, RHS);
      }
      // From here both sides agree, so the cases below need to test LHS alone. In -1 < 0u the -1
      // turns unsigned, after a warning when live, and the comparison gives 0.
      LHS.Val.setIsUnsigned(Res.isUnsigned());
      RHS.Val.setIsUnsigned(Res.isUnsigned());
    }

    // f.
    const APInt &L = LHS.Val;
    // L and R refer to the plain APInt part, which carries no signedness, so each case has to pick
    // the right method itself, such as udiv or sdiv_ov, lshr or ashr.
    const APInt &R = RHS.Val;
    unsigned Width = LHS.getBitWidth();
    bool Overflow = false;
    switch (Operator) {
    default:
      oxil_unreachable("an operator without a rule");
    case tok::percent:
      // A zero divisor is an error in a live expression. In a dead one Res keeps its starting
      // value, which the operator that made the operand dead does not use.
      if (R != 0) {
        Res = LHS.isUnsigned() ? L.urem(R) : L.srem(R);
      } else if (ValueLive) {
        PP.Diag(OpLoc, diag::err_pp_remainder_by_zero)
            << LHS.getRange() << RHS.getRange();
        return true;
      }
      break;
    case tok::slash:
      if (R != 0) {
        // Signed division overflows in one case, the smallest value divided by -1.
        Res = LHS.isUnsigned() ? L.udiv(R) : L.sdiv_ov(R, Overflow);
      } else if (ValueLive) {
        PP.Diag(OpLoc, diag::err_pp_division_by_zero)
            << LHS.getRange() << RHS.getRange();
        return true;
      }
      break;
    case tok::star:
      if (Res.isSigned()) {
        Res = L.smul_ov(R, Overflow);
      } else {
        // Unsigned arithmetic wraps by definition, so this branch leaves Overflow false, as the
        // unsigned branches of - and + do.
        APInt P(L);
        P *= R;
        Res = P;
      }
      break;
    case tok::less_less:
      if (LHS.isUnsigned())
        Res = APSInt(L.ushl_ov(R, Overflow), /*IsUnsigned=*/true);
      else
        Res = APSInt(L.sshl_ov(R, Overflow), /*IsUnsigned=*/false);
      break;
    case tok::greater_greater: {
      // The amount saturates to 64 bits and is then cut to 32.
      unsigned ShAmt = static_cast<unsigned>(R.getLimitedValue());
      // An amount found to be Width or more is reduced to Width - 1 and flagged. At 64 bits, -1 >>
      // 70 becomes an arithmetic shift by 63 and stays -1.
      if (ShAmt >= Width) {
        Overflow = true;
        ShAmt = Width - 1;
      }
      Res = APSInt(LHS.isUnsigned() ? L.lshr(ShAmt) : L.ashr(ShAmt),
                   LHS.isUnsigned());
      break;
    }
    case tok::minus:
      if (LHS.isUnsigned()) {
        APInt D(L);
        D -= R;
        Res = D;
      } else {
        Res = APSInt(L.ssub_ov(R, Overflow), /*IsUnsigned=*/false);
      }
      break;
    case tok::plus:
      if (LHS.isUnsigned()) {
        APInt S(L);
        S += R;
        Res = S;
      } else {
        Res = APSInt(L.sadd_ov(R, Overflow), /*IsUnsigned=*/false);
      }
      break;
    case tok::less_equal:
    case tok::less:
    case tok::greater_equal:
    case tok::greater:
    case tok::equal_equal:
    case tok::exclaim_equal: {
      int C = LHS.isUnsigned() ? L.compare(R) : L.compareSigned(R);
      bool B = Operator == tok::less_equal      ? C <= 0
               : Operator == tok::less          ? C < 0
               : Operator == tok::greater_equal ? C >= 0
               : Operator == tok::greater       ? C > 0
               : Operator == tok::equal_equal   ? C == 0
                                                : C != 0;
      Res = boolValue(Width, B);
      break;
    }
    case tok::ampersand:
    case tok::caret:
    case tok::pipe: {
      APInt B(L);
      if (Operator == tok::ampersand)
        B &= R;
      else if (Operator == tok::caret)
        B ^= R;
      else
        B |= R;
      Res = B;
      break;
    }
    case tok::ampersand_ampersand:
      Res = boolValue(Width, L != 0 && R != 0);
      break;
    case tok::pipe_pipe:
      Res = boolValue(Width, L != 0 || R != 0);
      break;
    case tok::comma:
      // C99 permits a comma operator in a part that is not evaluated, so in C99 mode a dead one
      // stays silent.
      if (!PP.getLangOpts().CStandard1999 || ValueLive)
        PP.Diag(OpLoc, diag::ext_pp_comma_expr)
            << LHS.getRange() << RHS.getRange();
      Res = RHS.Val;
      Res.setIsUnsigned(RHS.isUnsigned());
      break;
    case tok::question: {
      if (PeekTok.isNot(tok::colon)) {
        PP.Diag(PeekTok.getLocation(), diag::err_pp_expected)
            << "':'" << LHS.getRange() << RHS.getRange();
        PP.Diag(OpLoc, diag::note_matching) << "'?'";
        return true;
      }
      PP.LexNonComment(PeekTok);
      PPValue AfterColonVal(LHS.getBitWidth());
      DefinedTracker DT2;
      bool AfterColonLive = ValueLive && LHS.Val == 0;
      if (EvaluateValue(AfterColonVal, PeekTok, DT2, AfterColonLive, PP))
        return true;
      // Passing the rank of ? itself, not one above it, makes the operator right-associative: in 0
      // ? 1 : 0 ? 2 : 3 the second ternary is read as the value after the first colon, giving 3.
      if (EvaluateDirectiveSubExpr(AfterColonVal, getPrecedence(tok::question),
                                   PeekTok, AfterColonLive,
                                   IncludedUndefinedIds, PP))
        return true;
      Res = LHS.Val != 0 ? RHS.Val : AfterColonVal.Val;
      // Both arms decide the signedness, whichever is chosen: at 64 bits (1 ? -1 : 0u) is
      // 18446744073709551615.
      Res.setIsUnsigned(RHS.isUnsigned() || AfterColonVal.isUnsigned());
      RHS.setEnd(AfterColonVal.getEnd());
      // PeekPrec still holds the rank of the consumed colon; without this the loop would test the
      // wrong token.
      PeekPrec = getPrecedence(PeekTok.getKind());
      break;
    }
    case tok::colon:
      // Reached from inside parentheses, as in (1 : 2), where MinPrec is 1; the other calls stop
      // above the rank of a colon.
      PP.Diag(OpLoc, diag::err_pp_colon_without_question)
          << LHS.getRange() << RHS.getRange();
      return true;
    }

    // g.
    if (Overflow && ValueLive)
      PP.Diag(OpLoc, diag::warn_pp_expr_overflow)
          << LHS.getRange() << RHS.getRange();

    // h.
    LHS.Val = Res;
    LHS.setEnd(RHS.getEnd());
    RHS.II = nullptr;
  }
}

} // namespace

void Preprocessor::LexNonComment(Token &Result) {
  do
    Lex(Result);
  while (Result.is(tok::comment));
}

void Preprocessor::LexUnexpandedNonComment(Token &Result) {
  do
    LexUnexpandedToken(Result);
  while (Result.is(tok::comment));
}

// IfNDefMacro is written when the whole condition is a negated "defined" test, such as !defined X,
// and is otherwise left alone. The directive has been read to its end on return, after an error as
// well.
ConditionOutcome
Preprocessor::EvaluateDirectiveExpression(IdentifierInfo *&IfNDefMacro) {
  // 1. Both flags come back on every way out.
  struct FlagRestorer {
    // A reference to the Preprocessor's own member, so the destructor can write Old back into it.
    // With MacroExpansionDisabled left true, macro names in the condition would not be expanded
    // and would evaluate to 0.
    bool &Flag;
    bool Old;
    FlagRestorer(bool &F, bool New) : Flag(F), Old(F) { F = New; }
    ~FlagRestorer() { Flag = Old; }
  } IfFlag(InIfOrElifCondition, true),
      ExpansionFlag(MacroExpansionDisabled, false);

  // 2.
  Token Tok;
  LexNonComment(Tok);

  // 3.
  PPValue ResVal(getTargetInfo().getIntMaxTWidth());
  ResVal.Val.setIsUnsigned(false);
  DefinedTracker DT;

  // 4.
  SourceLocation ExprStartLoc = SM.getExpansionLoc(Tok.getLocation());

  // 5.
  ConditionOutcome Out;
  if (EvaluateValue(ResVal, Tok, DT, /*ValueLive=*/true, *this)) {
    // Out.Value is not assigned after an error. The failed operand may have no range, so the one
    // reported runs from the start of the expression to the end of the discarded line.
    SourceLocation End = ExprStartLoc;
    if (Tok.isNot(tok::end_of_directive))
      End = DiscardUntilEndOfDirective().getEnd();
    Out.SawUndefinedIdentifier = DT.SawUndefinedIdentifier;
    Out.ConditionRange = SourceRange(ExprStartLoc, End);
    return Out;
  }

  // 6.
  if (Tok.is(tok::end_of_directive)) {
    // One operand filled the condition, so the tracker describes the whole of it. A condition such
    // as !defined X && Y takes step 7 instead and names no guard macro.
    if (DT.State == DefinedTracker::SawNotDefined)
      IfNDefMacro = DT.TheMacro;
    Out.Value = ResVal.Val != 0;
    Out.SawUndefinedIdentifier = DT.SawUndefinedIdentifier;
    Out.ConditionRange = ResVal.getRange();
    return Out;
  }

  // 7.
  if (EvaluateDirectiveSubExpr(ResVal, getPrecedence(tok::question), Tok,
                               /*ValueLive=*/true, DT.SawUndefinedIdentifier,
                               *this)) {
    if (Tok.isNot(tok::end_of_directive))
      DiscardUntilEndOfDirective();
    Out.SawUndefinedIdentifier = DT.SawUndefinedIdentifier;
    Out.ConditionRange = ResVal.getRange();
    return Out;
  }

  // 8. The value read so far still decides.
  if (Tok.isNot(tok::end_of_directive)) {
    // The call above stops below the rank of ?, so a comma outside parentheses ends up here: #if
    // 1, 2 is an error, and the 1 read so far makes the condition true.
    Diag(Tok, diag::err_pp_expected_eol);
    DiscardUntilEndOfDirective();
  }

  // 9.
  Out.Value = ResVal.Val != 0;
  Out.SawUndefinedIdentifier = DT.SawUndefinedIdentifier;
  Out.ConditionRange = ResVal.getRange();
  return Out;
}
