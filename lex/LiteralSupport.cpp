//===- LiteralSupport.cpp - Parsers of literal tokens ---------------------===//

#include "lex/LiteralSupport.h"

#include "basic/Diagnostic.h"
#include "basic/DiagnosticIDs.h"
#include "basic/LangOptions.h"
#include "basic/SourceManager.h"
#include "basic/TargetInfo.h"
#include "lex/CharInfo.h"
#include "lex/Lexer.h"
#include "lex/Preprocessor.h"
#include "support/ConvertUTF.h"
#include "support/StringExtras.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace quorl {

// Turns the spellings of numeric, character and string tokens into values and code units, and
// reports malformed ones. The numeric parser moves one cursor over prefix, digits, fraction,
// exponent and suffix, and keeps where digits and suffix start so that GetIntegerValue can convert
// them later. The character and string parsers share the helpers for escapes and universal
// character names, which differ by unit width and locate their diagnostics through a LiteralSite.
// Errors are collected in HadError, which has to be looked at before a result is used.
// User-defined suffixes are stored apart, with their universal character names expanded.
bool NumericLiteralParser::isValidUDSuffix(const LangOptions &LangOpts,
                                           oxil::StringRef Suffix) {
  if (!LangOpts.CxxStandard2011 || Suffix.empty())
    return false;
  // Suffixes not starting with "_" are reserved for the standard library.
  if (Suffix[0] == '_')
    return true;
  if (!LangOpts.CxxStandard2014)
    return false;
  static const char *const Standard[] = {"h",  "min", "s", "ms", "us",
                                         "ns", "il",  "i", "if"};
  for (const char *S : Standard)
    if (Suffix == S)
      return true;
  // Calendar days and years.
  return LangOpts.CxxStandard2020 && (Suffix == "d" || Suffix == "y");
}

// Sharing the numeric test means that h or ms is accepted on a string too; sv is added here alone,
// so a number that carries it is still refused.
bool StringLiteralParser::isValidUDSuffix(const LangOptions &LangOpts,
                                          oxil::StringRef Suffix) {
  return NumericLiteralParser::isValidUDSuffix(LangOpts, Suffix) ||
         Suffix == "sv";
}

void expandUCNs(oxil::SmallVectorImpl<char> &Buf, oxil::StringRef Input) {
  for (size_t I = 0, E = Input.size(); I != E; ++I) {
    if (Input[I] != '\\') {
      Buf.push_back(Input[I]);
      continue;
    }
    ++I;
    assert(I != E && (Input[I] == 'u' || Input[I] == 'U') &&
           "a backslash that starts no universal character name");
    unsigned Digits = Input[I] == 'u' ? 4 : 8;
    uint32_t CodePoint = 0;
    for (unsigned D = 0; D != Digits && I + 1 != E; ++D)
      CodePoint = (CodePoint << 4) | oxil::hexDigitValue(Input[++I]);
    char Encoded[4];
    char *End = Encoded;
    oxil::ConvertCodePointToUTF8(CodePoint, End);
    Buf.append(Encoded, End);
  }
}


//===----------------------------------------------------------------------===//
// Shared pieces: unit widths, escapes and universal character names
//===----------------------------------------------------------------------===//

namespace {

/// The code-unit width in bits of a literal kind.
unsigned getCharWidth(tok::TokenKind Kind, const TargetInfo &Target) {
  switch (Kind) {
  case tok::wide_char_constant:
  case tok::wide_string_literal:
    return Target.getWCharWidth();
  case tok::utf16_char_constant:
  case tok::utf16_string_literal:
    return Target.getChar16Width();
  case tok::utf32_char_constant:
  case tok::utf32_string_literal:
    return Target.getChar32Width();
  // Plain and UTF-8 literals come here, with one byte per unit.
  default:
    return 8;
  }
}

/// Where a diagnostic about part of a token goes: the token's location, its
/// source manager and options, and the token's spelling start.
struct LiteralSite {
  SourceLocation TokLoc;
  const SourceManager &SM;
  const LangOptions &LangOpts;
  // Positions given to locOf and report must point into this same spelling, because they are
  // measured from here.
  const char *TokBegin;
  DiagnosticsEngine *Diags; ///< null: report nothing

  // The distance is counted in characters of the cleaned spelling; the lexer maps it back to the
  // source, where splices can make it longer.
  SourceLocation locOf(const char *P) const {
    return Lexer::AdvanceToTokenCharacter(
        TokLoc, static_cast<unsigned>(P - TokBegin), SM, LangOpts);
  }
  /// A diagnostic at Begin carrying the range [Begin, End) of the token.
  DiagnosticBuilder report(const char *Begin, const char *End,
                           unsigned DiagID) const {
    // Diags is used without a test, so callers check it for null first.
    SourceLocation B = locOf(Begin);
    DiagnosticBuilder DB = Diags->Report(B, DiagID);
    DB << CharSourceRange::getCharRange(B, locOf(End));
    return DB;
  }
};

// Takes digits from the low end and puts each in front. The do loop runs at least once, so 0 gives
// "0" and not an empty string.
std::string hexUpper(uint64_t V) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Out;
  do {
    Out.insert(Out.begin(), Digits[V & 15]);
    V >>= 4;
  } while (V != 0);
  return Out;
}

/// The value of the escape at Buf (a backslash), at CharWidth bits; moves
/// Buf past it.
unsigned processCharEscape(const char *&Buf, const char *End, bool &HadError,
                           const LiteralSite &Site, unsigned CharWidth) {
  const char *EscapeBegin = Buf;
  ++Buf; // the backslash
  // Read without a look at End: at least one character must follow the backslash.
  char Escape = *Buf++;
  // The default result is the character itself, which quotes, the backslash, the question mark and
  // unknown escapes keep. Going through unsigned char prevents sign extension.
  unsigned ResultChar = static_cast<unsigned char>(Escape);
  // Buf is captured by reference, so the reported range ends wherever reading has got to when
  // Report is called, not here.
  auto Report = [&](unsigned DiagID) { return Site.report(EscapeBegin, Buf, DiagID); };

  switch (Escape) {
  case '\\':
  case '\'':
  case '"':
  case '?':
    break;
  case 'a':
    ResultChar = 7;
    break;
  case 'b':
    ResultChar = 8;
    break;
  case 'f':
    ResultChar = 12;
    break;
  case 'n':
    ResultChar = 10;
    break;
  case 'r':
    ResultChar = 13;
    break;
  case 't':
    ResultChar = 9;
    break;
  case 'v':
    ResultChar = 11;
    break;
  case 'e':
  case 'E':
    if (Site.Diags)
      Report(diag::ext_nonstandard_escape) << std::string(1, Escape);
    ResultChar = 27;
    break;
  case 'x': {
    ResultChar = 0;
    if (Buf == End || !isHexDigit(*Buf)) {
      if (Site.Diags)
        Report(diag::err_hex_escape_no_digits) << "x";
      HadError = true;
      break;
    }
    bool Overflow = false;
    // Digits are used up even after an overflow; otherwise the rest of them would be taken for
    // text.
    for (; Buf != End && isHexDigit(*Buf); ++Buf) {
      // A digit that would push bits out of 32.
      if (ResultChar & 0xF0000000)
        Overflow = true;
      ResultChar = (ResultChar << 4) | oxil::hexDigitValue(*Buf);
    }
    // With 8-bit units \x123 has a bit above the eighth, so it is an error and the value is cut to
    // 0x23. The test of CharWidth comes first because shifting a 32-bit value by 32 is undefined.
    if (CharWidth < 32 && (ResultChar >> CharWidth) != 0) {
      Overflow = true;
      ResultChar &= ~0U >> (32 - CharWidth);
    }
    if (Overflow) {
      if (Site.Diags)
        Report(diag::err_escape_too_large) << 0;
      HadError = true;
    }
    break;
  }
  case '0':
  case '1':
  case '2':
  case '3':
  case '4':
  case '5':
  case '6':
  case '7': {
    // The switch has already taken the first digit, so step back and let the loop read it.
    --Buf;
    ResultChar = 0;
    unsigned NumDigits = 0;
    // Takes three digits at most: \1012 is octal 101, which is 65, followed by the text 2.
    do {
      ResultChar = (ResultChar << 3) | static_cast<unsigned>(*Buf++ - '0');
      ++NumDigits;
    } while (Buf != End && NumDigits < 3 && *Buf >= '0' && *Buf <= '7');
    // Three digits reach octal 777, which is 511, so 8-bit units can overflow: \777 is an error
    // and leaves 255.
    if (CharWidth < 32 && (ResultChar >> CharWidth) != 0) {
      if (Site.Diags)
        Report(diag::err_escape_too_large) << 1;
      HadError = true;
      ResultChar &= ~0U >> (32 - CharWidth);
    }
    break;
  }
  // These stand for themselves, like an unknown escape, but get the milder wording of a
  // nonstandard one.
  case '(':
  case '{':
  case '[':
  case '%':
    if (Site.Diags)
      Report(diag::ext_nonstandard_escape) << std::string(1, Escape);
    break;
  default:
    if (!Site.Diags)
      break;
    // A byte that cannot be printed is shown by its value, for instance as xA0.
    if (isPrintable(Escape))
      Report(diag::ext_unknown_escape) << std::string(1, Escape);
    else
      Report(diag::ext_unknown_escape)
          << "x" + hexUpper(static_cast<unsigned char>(Escape));
    break;
  }
  return ResultChar;
}

/// Reads the universal character name at Buf (a backslash, then u or U);
/// false when it is not valid. Moves Buf past what it read.
bool processUCNEscape(const char *&Buf, const char *End, uint32_t &UcnVal,
                      const LiteralSite &Site) {
  const char *UcnBegin = Buf;
  Buf += 2; // the backslash and u or U
  char Kind = Buf[-1];
  auto Report = [&](unsigned DiagID) { return Site.report(UcnBegin, Buf, DiagID); };

  // UcnVal is not written on this path, so callers set it to 0 beforehand.
  if (Buf == End || !isHexDigit(*Buf)) {
    if (Site.Diags)
      Report(diag::err_hex_escape_no_digits) << std::string(1, Kind);
    return false;
  }
  unsigned Wanted = Kind == 'u' ? 4 : 8;
  UcnVal = 0;
  for (; Buf != End && Wanted != 0 && isHexDigit(*Buf); ++Buf, --Wanted)
    UcnVal = (UcnVal << 4) | oxil::hexDigitValue(*Buf);
  if (Wanted != 0) {
    if (Site.Diags)
      Report(diag::err_ucn_escape_incomplete);
    return false;
  }

  // Surrogates are halves of a UTF-16 pair and not characters, and 0x10FFFF is the highest code
  // point.
  if ((UcnVal >= 0xD800 && UcnVal <= 0xDFFF) || UcnVal > 0x10FFFF) {
    if (Site.Diags)
      Report(diag::err_ucn_escape_invalid);
    return false;
  }

  // Characters of the basic set and controls may not be named this way,
  // but for '$', '@' and '`'; C++11 allows them with a compatibility note.
  if (UcnVal < 0xA0 && UcnVal != 0x24 && UcnVal != 0x40 && UcnVal != 0x60) {
    bool IsError = !Site.LangOpts.CxxStandard2011;
    if (Site.Diags) {
      if (UcnVal >= 0x20 && UcnVal < 0x7F)
        Report(IsError ? diag::err_ucn_escape_basic_scs
                       : diag::warn_cxx98_compat_literal_ucn_escape_basic_scs)
            << std::string(1, static_cast<char>(UcnVal));
      else
        Report(IsError
                   ? diag::err_ucn_control_character
                   : diag::warn_cxx98_compat_literal_ucn_control_character);
    }
    if (IsError)
      return false;
  }

  if (!Site.LangOpts.CxxSource && !Site.LangOpts.CStandard1999 && Site.Diags)
    Report(diag::warn_ucn_not_valid_in_c89_literal);
  return true;
}

} // namespace

//===----------------------------------------------------------------------===//
// Numeric literals
//===----------------------------------------------------------------------===//

NumericLiteralParser::NumericLiteralParser(oxil::StringRef TokSpelling,
                                           SourceLocation TokLoc,
                                           Preprocessor &PP)
    : PP(PP), TokenBegin(TokSpelling.begin()), TokenEnd(TokSpelling.end()),
      HadError(false), IsUnsigned(false), IsLong(false), IsLongLong(false),
      IsHalf(false), IsFloat(false), IsImaginary(false), IsFloat16(false),
      IsFloat128(false), IsFract(false), IsAccum(false) {
  // The parser keeps pointers into TokSpelling, which GetIntegerValue reads later, so that text
  // must outlive the parser.
  const LangOptions &LangOpts = PP.getLangOpts();
  Cursor = DigitsStart = SuffixStart = TokenBegin;

  if (Cursor != TokenEnd && *Cursor == '0') {
    parseNumberStartingWithZero(TokLoc);
    if (HadError)
      return;
  } else {
    Radix = 10;
    Cursor = skipDigits(Cursor);
    // When the token ends with its digits, there is no fraction or exponent to parse, and the call
    // below would read past the end.
    if (Cursor != TokenEnd) {
      parseDecimalOrOctalCommon(TokLoc);
      if (HadError)
        return;
    }
  }

  // This is also where the digits end for GetIntegerValue.
  SuffixStart = Cursor;
  // Catches a separator just before the suffix, as in 1'u. The error is recorded and the suffix is
  // still parsed.
  checkSeparator(TokLoc, Cursor, AfterDigits);

  // Searched for ahead of the loop because the deciding letter can come last, as in 1.0uhr, after
  // others have already been handled.
  if (LangOpts.FixedPointLiterals) {
    for (const char *C = Cursor; C != TokenEnd; ++C) {
      if (*C == 'r' || *C == 'k' || *C == 'R' || *C == 'K') {
        HasFixedPointSuffix = true;
        break;
      }
    }
  }

  bool Floating = isFloatingLiteral();
  const TargetInfo &Target = PP.getTargetInfo();
  // Each pass handles one suffix part. A letter that is refused ends the loop with Cursor still on
  // it, and that is how the code below knows that something is left over.
  for (; Cursor != TokenEnd; ++Cursor) {
    bool Accepted = false;
    switch (*Cursor) {
    // A fixed-point letter needs a period or an exponent before it, and r and k exclude each
    // other.
    case 'R':
    case 'r':
      if (LangOpts.FixedPointLiterals && !IsFract && !IsAccum &&
          (HasPeriod || HasExponent)) {
        IsFract = true;
        Accepted = true;
      }
      break;
    case 'K':
    case 'k':
      if (LangOpts.FixedPointLiterals && !IsFract && !IsAccum &&
          (HasPeriod || HasExponent)) {
        IsAccum = true;
        Accepted = true;
      }
      break;
    case 'h':
    case 'H':
      if ((LangOpts.HalfKeyword || LangOpts.FixedPointLiterals) &&
          !isIntegerLiteral() && !IsHalf && !IsFloat && !IsFloat16 &&
          !IsLong && !IsLongLong) {
        IsHalf = true;
        Accepted = true;
      }
      break;
    case 'f':
    case 'F':
      if (!Floating || IsHalf || IsFloat || IsFloat16 || IsLong ||
          IsLongLong || IsFloat128)
        break;
      // The length test keeps the look-ahead inside the token. Cursor is moved to the 6, and the
      // loop's increment passes it. Where f16 is not available, the f is taken alone and the 1
      // after it is refused.
      if ((Target.hasFloat16Type() || LangOpts.TripleAngleBrackets) &&
          TokenEnd - Cursor > 2 && Cursor[1] == '1' && Cursor[2] == '6') {
        Cursor += 2;
        IsFloat16 = true;
      } else {
        IsFloat = true;
      }
      Accepted = true;
      break;
    case 'q':
    case 'Q':
      if (Floating && !IsHalf && !IsFloat && !IsFloat16 && !IsLong &&
          !IsLongLong && !IsFloat128) {
        IsFloat128 = true;
        Accepted = true;
      }
      break;
    case 'u':
    case 'U':
      if (!Floating && !IsUnsigned) {
        IsUnsigned = true;
        Accepted = true;
      }
      break;
    case 'l':
    case 'L':
      if (IsLong || IsLongLong || IsHalf || IsFloat || IsFloat16 ||
          IsFloat128)
        break;
      // The two letters must be adjacent and of the same case. In lL the first sets IsLong, and
      // the second is then refused. A floating literal takes a single l.
      if (Cursor + 1 != TokenEnd && Cursor[1] == Cursor[0]) {
        if (Floating)
          break;
        IsLongLong = true;
        ++Cursor;
      } else {
        IsLong = true;
      }
      Accepted = true;
      break;
    case 'i':
    case 'I':
      // An integer width may follow a u, as in 1ui64, but not an l. If no known width comes after
      // the i, control falls through to the imaginary suffix.
      if (LangOpts.MicrosoftExtensions && !IsLong && !IsLongLong &&
          MicrosoftIntegerWidth == 0 && !Floating) {
        oxil::StringRef Rest(Cursor + 1, TokenEnd - Cursor - 1);
        unsigned Bits = 0;
        size_t Len = 0;
        if (Rest.startswith("8")) {
          Bits = 8;
          Len = 2;
        } else if (Rest.startswith("16")) {
          Bits = 16;
          Len = 3;
        } else if (Rest.startswith("32")) {
          Bits = 32;
          Len = 3;
        } else if (Rest.startswith("64")) {
          Bits = 64;
          Len = 3;
        }
        if (Bits != 0) {
          MicrosoftIntegerWidth = static_cast<uint8_t>(Bits);
          Cursor += Len;
          // Len covers the i and its digits, so Cursor is already past them; leaving by goto skips
          // the loop's increment. Text after the width then counts as left over.
          goto SuffixLoopDone;
        }
      }
      if (!IsImaginary) {
        IsImaginary = true;
        Accepted = true;
      }
      break;
    case 'j':
    case 'J':
      if (!IsImaginary) {
        IsImaginary = true;
        Accepted = true;
      }
      break;
    default:
      break;
    }
    if (!Accepted)
      break;
  }
SuffixLoopDone:

  // An imaginary literal comes here even with nothing left over, because i, il and if are valid
  // user suffixes as well.
  if (Cursor != TokenEnd || IsImaginary) {
    UserSuffix.clear();
    expandUCNs(UserSuffix,
               oxil::StringRef(SuffixStart, TokenEnd - SuffixStart));
    // A valid user suffix wins over letters that were matched one by one. In 12us the loop takes u
    // for unsigned and stops at s; from C++14 on, us as a whole is valid, so the flag is taken
    // back.
    if (isValidUDSuffix(LangOpts, UserSuffix)) {
      if (!IsImaginary) {
        // The whole suffix is the user's: none of it is a standard one.
        IsUnsigned = IsLong = IsLongLong = IsHalf = IsFloat = false;
        IsFloat16 = IsFloat128 = false;
        MicrosoftIntegerWidth = 0;
        HasFixedPointSuffix = false;
        IsFract = IsAccum = false;
      }
      // For i, il and if, IsImaginary stays set beside this flag, so both readings remain on
      // record.
      HasUserSuffix = true;
      return;
    }
    // If Cursor did reach the end, this is an imaginary literal without a user suffix, and no
    // error.
    if (Cursor != TokenEnd) {
      PP.Diag(locAt(TokLoc, SuffixStart), diag::err_invalid_suffix_constant)
          << oxil::StringRef(SuffixStart, TokenEnd - SuffixStart)
          << (Floating ? 1 : 0);
      HadError = true;
      return;
    }
  }
}

// Pos must point into the spelling that starts at TokenBegin.
SourceLocation NumericLiteralParser::locAt(SourceLocation TokLoc,
                                           const char *Pos) const {
  return Lexer::AdvanceToTokenCharacter(
      TokLoc, static_cast<unsigned>(Pos - TokenBegin), PP.getSourceManager(),
      PP.getLangOpts());
}

// Like the three functions below, takes separators along with digits without judging their place;
// the callers use checkSeparator on the edges of a run.
const char *NumericLiteralParser::skipDigits(const char *Ptr) const {
  while (Ptr != TokenEnd && (isDigit(*Ptr) || *Ptr == '\''))
    ++Ptr;
  return Ptr;
}

const char *NumericLiteralParser::skipHexDigits(const char *Ptr) const {
  while (Ptr != TokenEnd && (isHexDigit(*Ptr) || *Ptr == '\''))
    ++Ptr;
  return Ptr;
}

const char *NumericLiteralParser::skipOctalDigits(const char *Ptr) const {
  while (Ptr != TokenEnd && ((*Ptr >= '0' && *Ptr <= '7') || *Ptr == '\''))
    ++Ptr;
  return Ptr;
}

const char *NumericLiteralParser::skipBinaryDigits(const char *Ptr) const {
  while (Ptr != TokenEnd && (*Ptr == '0' || *Ptr == '1' || *Ptr == '\''))
    ++Ptr;
  return Ptr;
}

// An empty run and a lone separator hold no digit, so 1e' is refused as an exponent without
// digits.
bool NumericLiteralParser::containsDigits(const char *Start,
                                          const char *End) {
  return Start != End && (Start + 1 != End || *Start != '\'');
}

// AfterDigits looks at the character before Pos, BeforeDigits at the one on Pos. At the matching
// edge of the token there is no such character, and nothing is checked. An error is recorded in
// HadError, but parsing is not stopped here.
void NumericLiteralParser::checkSeparator(SourceLocation TokLoc,
                                          const char *Pos,
                                          CheckSeparatorKind IsAfterDigits) {
  if (IsAfterDigits == AfterDigits) {
    if (Pos == TokenBegin)
      return;
    --Pos;
  } else if (Pos == TokenEnd) {
    return;
  }
  if (*Pos == '\'') {
    PP.Diag(locAt(TokLoc, Pos), diag::err_digit_separator_not_between_digits)
        << (IsAfterDigits == AfterDigits ? 1 : 0);
    HadError = true;
  }
}

// Continues a decimal or octal number behind its first digits. Cursor must not be at TokenEnd, as
// it is read at once; both callers check that.
void NumericLiteralParser::parseDecimalOrOctalCommon(SourceLocation TokLoc) {
  const LangOptions &LangOpts = PP.getLangOpts();
  // A hexadecimal digit other than an exponent's e is no digit here, unless
  // it starts a user-defined suffix.
  if (isHexDigit(*Cursor) && *Cursor != 'e' && *Cursor != 'E' &&
      !isValidUDSuffix(LangOpts,
                       oxil::StringRef(Cursor, TokenEnd - Cursor))) {
    PP.Diag(locAt(TokLoc, Cursor), diag::err_invalid_digit)
        << oxil::StringRef(Cursor, 1) << (Radix == 8 ? 1 : 0);
    HadError = true;
    return;
  }

  if (*Cursor == '.') {
    checkSeparator(TokLoc, Cursor, AfterDigits);
    ++Cursor;
    // A fraction makes the number decimal even after a leading 0: 012.5 is twelve and a half.
    Radix = 10;
    HasPeriod = true;
    checkSeparator(TokLoc, Cursor, BeforeDigits);
    Cursor = skipDigits(Cursor);
  }

  if (Cursor != TokenEnd && (*Cursor == 'e' || *Cursor == 'E')) {
    checkSeparator(TokLoc, Cursor, AfterDigits);
    const char *Exponent = Cursor;
    ++Cursor;
    // The same holds for an exponent: 01e2 is decimal, although its digits began as octal.
    Radix = 10;
    HasExponent = true;
    if (Cursor != TokenEnd && (*Cursor == '+' || *Cursor == '-'))
      ++Cursor;
    // Cursor is moved over the exponent only once a digit is known to be there.
    const char *FirstNonDigit = skipDigits(Cursor);
    if (containsDigits(Cursor, FirstNonDigit)) {
      checkSeparator(TokLoc, Cursor, BeforeDigits);
      Cursor = FirstNonDigit;
    } else {
      // A separator error may have been reported already for this number; a second message is then
      // held back.
      if (!HadError)
        PP.Diag(locAt(TokLoc, Exponent), diag::err_exponent_has_no_digits);
      HadError = true;
      return;
    }
  }
}

void NumericLiteralParser::parseNumberStartingWithZero(SourceLocation TokLoc) {
  const LangOptions &LangOpts = PP.getLangOpts();
  ++Cursor; // the 0
  // A zero stands in for a character beyond the end, so the prefix tests below need no bounds
  // checks of their own.
  char C1 = Cursor != TokenEnd ? Cursor[0] : '\0';
  char C2 = TokenEnd - Cursor > 1 ? Cursor[1] : '\0';

  // Hexadecimal, possibly a hexadecimal float.
  if ((C1 == 'x' || C1 == 'X') && (isHexDigit(C2) || C2 == '.')) {
    // An x that neither a hexadecimal digit nor a period follows does not come here. It goes down
    // the octal path, and the x ends up as an invalid suffix.
    ++Cursor;
    Radix = 16;
    DigitsStart = Cursor;
    Cursor = skipHexDigits(Cursor);
    // Digits on one side of the period are enough: 0x1.p0 and 0x.8p0 pass, 0x.p0 does not.
    bool HasSignificandDigits = containsDigits(DigitsStart, Cursor);
    if (Cursor != TokenEnd && *Cursor == '.') {
      ++Cursor;
      HasPeriod = true;
      const char *FloatDigitsBegin = Cursor;
      Cursor = skipHexDigits(Cursor);
      if (containsDigits(FloatDigitsBegin, Cursor))
        HasSignificandDigits = true;
      if (HasSignificandDigits)
        checkSeparator(TokLoc, FloatDigitsBegin, BeforeDigits);
    }

    if (!HasSignificandDigits) {
      PP.Diag(locAt(TokLoc, Cursor), diag::err_hex_constant_requires)
          << (LangOpts.CxxSource ? 1 : 0) << 1;
      HadError = true;
      return;
    }

    // The exponent is introduced by p because e is a hexadecimal digit. It is written in decimal
    // and counts powers of two: 0x1.8p3 is 1.5 times 8, or 12.
    if (Cursor != TokenEnd && (*Cursor == 'p' || *Cursor == 'P')) {
      checkSeparator(TokLoc, Cursor, AfterDigits);
      const char *Exponent = Cursor;
      ++Cursor;
      HasExponent = true;
      if (Cursor != TokenEnd && (*Cursor == '+' || *Cursor == '-'))
        ++Cursor;
      const char *FirstNonDigit = skipDigits(Cursor);
      if (!containsDigits(Cursor, FirstNonDigit)) {
        if (!HadError)
          PP.Diag(locAt(TokLoc, Exponent), diag::err_exponent_has_no_digits);
        HadError = true;
        return;
      }
      checkSeparator(TokLoc, Cursor, BeforeDigits);
      Cursor = FirstNonDigit;

      if (!LangOpts.HexFloatLiterals)
        PP.Diag(TokLoc, LangOpts.CxxSource ? diag::ext_hex_literal_invalid
                                           : diag::ext_hex_constant_invalid);
      else if (LangOpts.CxxStandard2017)
        PP.Diag(TokLoc, diag::warn_cxx17_hex_literal);
    } else if (HasPeriod) {
      // A hexadecimal fraction must have an exponent. Without one, the f of 0x1.8f could be a
      // digit as well as a suffix.
      PP.Diag(locAt(TokLoc, Cursor), diag::err_hex_constant_requires)
          << (LangOpts.CxxSource ? 1 : 0) << 0;
      HadError = true;
    }
    return;
  }

  // Binary.
  if ((C1 == 'b' || C1 == 'B') && (C2 == '0' || C2 == '1')) {
    if (LangOpts.CxxStandard2014)
      PP.Diag(TokLoc, diag::warn_cxx11_compat_binary_literal);
    else if (LangOpts.CxxSource)
      PP.Diag(TokLoc, diag::ext_binary_literal_cxx14);
    else
      PP.Diag(TokLoc, diag::ext_binary_literal);
    ++Cursor;
    Radix = 2;
    DigitsStart = Cursor;
    Cursor = skipBinaryDigits(Cursor);
    if (Cursor == TokenEnd)
      return;
    // Catches a wrong digit, as the 2 in 0b102, while letting through a user suffix that happens
    // to begin with a hexadecimal letter.
    if (isHexDigit(*Cursor) &&
        !isValidUDSuffix(LangOpts,
                         oxil::StringRef(Cursor, TokenEnd - Cursor))) {
      PP.Diag(locAt(TokLoc, Cursor), diag::err_invalid_digit)
          << oxil::StringRef(Cursor, 1) << 2;
      HadError = true;
    }
    // Other letters are left to the suffix loop.
    return;
  }

  // Octal, or a decimal float that starts with 0.
  Radix = 8;
  // The leading 0 is left out, so a lone 0 has no digits at all, and GetIntegerValue gives 0 for
  // the empty run.
  DigitsStart = Cursor;
  Cursor = skipOctalDigits(Cursor);
  if (Cursor == TokenEnd)
    return;
  // An 8 or 9 is allowed if the number turns out to be floating: in 094.5 the digits run up to a
  // period, so the radix becomes 10. In 09 no period or e follows, Cursor stays on the 9, and the
  // call below reports it as an invalid octal digit.
  if (isDigit(*Cursor)) {
    const char *EndDecimal = skipDigits(Cursor);
    if (EndDecimal != TokenEnd &&
        (*EndDecimal == '.' || *EndDecimal == 'e' || *EndDecimal == 'E')) {
      Cursor = EndDecimal;
      Radix = 10;
    }
  }
  parseDecimalOrOctalCommon(TokLoc);
}

// Whether that many digits of the radix always fit 64 bits.
static bool alwaysFitsInto64Bits(unsigned Radix, unsigned NumDigits) {
  // Binary, octal and hexadecimal digits carry 1, 3 and 4 bits, so 21 octal digits need 63 bits.
  // Nineteen decimal nines are still below 2 to the 64th, while twenty are not.
  switch (Radix) {
  case 2:
    return NumDigits <= 64;
  case 8:
    return NumDigits <= 21;
  case 10:
    return NumDigits <= 19;
  case 16:
    return NumDigits <= 16;
  default:
    return false;
  }
}

// Returns true on overflow, with Val then holding the value cut to its own bit width. It is meant
// for integer literals: a period or exponent between DigitsStart and SuffixStart would be
// converted as if it were a digit.
bool NumericLiteralParser::GetIntegerValue(oxil::APInt &Val) {
  // Separators are counted too; at worst that sends a number that would fit to the slower loop,
  // with the same result.
  unsigned NumDigits = static_cast<unsigned>(SuffixStart - DigitsStart);
  if (alwaysFitsInto64Bits(Radix, NumDigits)) {
    uint64_t N = 0;
    for (const char *Ptr = DigitsStart; Ptr != SuffixStart; ++Ptr)
      if (*Ptr != '\'')
        N = N * Radix + oxil::hexDigitValue(*Ptr);
    Val = N;
    // The assignment cuts N to the width of Val, so a difference means that bits were lost: 300 in
    // 8 bits reads back as 44.
    return Val.getZExtValue() != N;
  }

  unsigned Width = Val.getBitWidth();
  Val = 0;
  oxil::APInt RadixVal(Width, Radix);
  oxil::APInt CharVal(Width, 0);
  bool OverflowOccurred = false;
  for (const char *Ptr = DigitsStart; Ptr != SuffixStart; ++Ptr) {
    if (*Ptr == '\'')
      continue;
    CharVal = oxil::hexDigitValue(*Ptr);
    oxil::APInt OldVal = Val;
    Val *= RadixVal;
    // A product that wrapped does not divide back to the old value. In 8 bits, 30 times 10 becomes
    // 44, and 44 divided by 10 is 4, not 30.
    OverflowOccurred |= Val.udiv(RadixVal) != OldVal;
    Val += CharVal;
    // An unsigned sum smaller than one of its terms has wrapped. The flag is only ever added to,
    // so an early overflow is not forgotten.
    OverflowOccurred |= Val.ult(CharVal);
  }
  return OverflowOccurred;
}

//===----------------------------------------------------------------------===//
// Character literals
//===----------------------------------------------------------------------===//

CharLiteralParser::CharLiteralParser(const char *Begin, const char *End,
                                     SourceLocation Loc, Preprocessor &PP,
                                     tok::TokenKind Kind)
    : Kind(Kind) {
  const LangOptions &LangOpts = PP.getLangOpts();
  const TargetInfo &Target = PP.getTargetInfo();
  // Set up before Begin moves, so that positions in diagnostics are counted from the first
  // character of the token, prefix included.
  LiteralSite Site{Loc, PP.getSourceManager(), LangOpts, Begin,
                   &PP.getDiagnostics()};
  const char *TokBegin = Begin;

  // The prefix and the opening quote.
  if (Kind != tok::char_constant)
    ++Begin;
  if (Kind == tok::utf8_char_constant)
    ++Begin;
  assert(*Begin == '\'' && "character literal without its quote");
  ++Begin;

  // The text after the last quote is a user-defined suffix.
  if (End[-1] != '\'') {
    const char *SuffixEnd = End;
    // The loop stops at a quote and nowhere else, so Begin and End must enclose a complete
    // literal.
    do {
      --End;
    } while (End[-1] != '\'');
    expandUCNs(UserSuffix, oxil::StringRef(End, SuffixEnd - End));
    UserSuffixOffset = static_cast<unsigned>(End - TokBegin);
  }
  --End; // the closing quote

  bool Plain = Kind == tok::char_constant;
  // Limits characters written directly or by a universal character name; numeric escapes are
  // checked against the unit width in processCharEscape. At 0x7F for plain and UTF-8 literals, a
  // character that takes two bytes in UTF-8 is too large for either.
  uint64_t LargestChar;
  switch (Kind) {
  case tok::wide_char_constant: {
    unsigned W = Target.getWCharWidth();
    // Shifting by 64 would be undefined, hence the separate case. A 16-bit width gives 0xFFFF.
    LargestChar = W >= 64 ? ~uint64_t(0) : (uint64_t(1) << W) - 1;
    break;
  }
  case tok::utf16_char_constant:
    LargestChar = 0xFFFF;
    break;
  case tok::utf32_char_constant:
    LargestChar = 0x10FFFF;
    break;
  default:
    LargestChar = 0x7F;
    break;
  }

  oxil::SmallVector<uint32_t, 4> CodePoints;
  // No character or escape gives more code points than it has bytes, so this is enough room. Out
  // points into the vector, which must not be resized from here on.
  CodePoints.resize(static_cast<size_t>(End - Begin) + 1);
  uint32_t *Out = CodePoints.begin();
  uint32_t *OutEnd = CodePoints.end();

  while (Begin != End) {
    if (*Begin != '\\') {
      const char *Start = Begin;
      // Takes everything up to the next backslash, so that a sequence of several bytes is
      // converted whole.
      do {
        ++Begin;
      } while (Begin != End && *Begin != '\\');
      const oxil::UTF8 *In = reinterpret_cast<const oxil::UTF8 *>(Start);
      uint32_t *RunStart = Out;
      oxil::ConversionResult Res = oxil::ConvertUTF8toUTF32(
          &In, reinterpret_cast<const oxil::UTF8 *>(Begin), &Out, OutEnd,
          oxil::strictConversion);
      if (Res != oxil::conversionOK) {
        PP.Diag(Loc, Plain ? diag::warn_invalid_utf8_in_char_literal
                           : diag::err_invalid_utf8_in_char_literal);
        if (Plain) {
          // A plain literal keeps the bytes, one per code point.
          Out = RunStart;
          // Each byte then counts as a character, so bad text can turn the literal into a
          // multi-character one. The cast keeps a byte such as E9 from being sign-extended.
          for (const char *P = Start; P != Begin; ++P)
            *Out++ = static_cast<unsigned char>(*P);
        } else {
          HadError = true;
        }
      } else {
        for (uint32_t *P = RunStart; P != Out; ++P) {
          if (*P > LargestChar) {
            HadError = true;
            PP.Diag(Loc, diag::err_character_too_large);
          }
        }
      }
      continue;
    }

    if (Begin[1] == 'u' || Begin[1] == 'U') {
      uint32_t UcnVal = 0;
      // A name that fails still fills a slot with whatever value was read, so the count of
      // characters matches the source.
      if (!processUCNEscape(Begin, End, UcnVal, Site)) {
        HadError = true;
      } else if (UcnVal > LargestChar) {
        HadError = true;
        PP.Diag(Loc, diag::err_character_too_large);
      }
      *Out++ = UcnVal;
      continue;
    }

    *Out++ = processCharEscape(Begin, End, HadError, Site,
                               getCharWidth(Kind, Target));
  }

  size_t NumChars = static_cast<size_t>(Out - CodePoints.begin());
  IsMultiChar = NumChars > 1;
  // Plain and wide literals may hold several characters, at the price of a diagnostic; for the
  // UTF-8, UTF-16 and UTF-32 kinds it is an error.
  if (IsMultiChar) {
    if (Kind == tok::wide_char_constant) {
      PP.Diag(Loc, diag::warn_extraneous_char_constant);
    } else if (Plain && NumChars == 4) {
      PP.Diag(Loc, diag::ext_four_char_character_literal);
    } else if (Plain) {
      PP.Diag(Loc, diag::ext_multichar_character_literal);
    } else {
      PP.Diag(Loc, diag::err_multichar_utf_character_literal);
      HadError = true;
    }
  }

  oxil::APInt LitVal(Target.getIntWidth(), 0);
  bool TooLong = false;
  // Packs the characters with the first in the highest place: 'ab' is 0x61 times 256 plus 0x62,
  // which is 0x6162 or 24930. TooLong is set when the top eight bits are in use before a shift.
  // With a 32-bit int and a first character other than zero, that happens at the fifth, and the
  // first is shifted out.
  if (Plain && IsMultiChar) {
    for (size_t I = 0; I != NumChars; ++I) {
      TooLong |= LitVal.countLeadingZeros() < 8;
      LitVal <<= 8;
      LitVal += static_cast<uint64_t>(CodePoints[I] & 0xFF);
    }
  } else if (NumChars > 0) {
    // Other literals take their last character. Without any, the value stays 0.
    LitVal = static_cast<uint64_t>(Out[-1]);
  }

  if (!HadError && TooLong)
    PP.Diag(Loc, diag::warn_char_constant_too_large);

  // The sign is extended over the full 64 bits below: '\xFF' is 255 at this point and becomes -1
  // where char is signed. Multi-character values are left as packed.
  Value = LitVal.getZExtValue();
  // A plain char with its top bit set is negative where char is signed.
  if (Plain && NumChars == 1 && (Value & 128) && LangOpts.SignedChar)
    Value = static_cast<uint64_t>(
        static_cast<int64_t>(static_cast<signed char>(Value)));
}

//===----------------------------------------------------------------------===//
// String literals
//===----------------------------------------------------------------------===//

StringLiteralParser::StringLiteralParser(oxil::ArrayRef<Token> Tokens,
                                         Preprocessor &PP, bool Complain)
    : SM(PP.getSourceManager()), Features(PP.getLangOpts()),
      Target(PP.getTargetInfo()),
      Diags(Complain ? &PP.getDiagnostics() : nullptr) {
  // init can return before it sets ResultPtr itself, so the pointer gets a value first.
  ResultPtr = ResultBuffer.data();
  init(Tokens);
}

// Needs no Preprocessor. With Diags null the parser works silently, and HadError is the sign of
// failure.
StringLiteralParser::StringLiteralParser(oxil::ArrayRef<Token> Tokens,
                                         const SourceManager &SM,
                                         const LangOptions &Features,
                                         const TargetInfo &Target,
                                         DiagnosticsEngine *Diags)
    : SM(SM), Features(Features), Target(Target), Diags(Diags) {
  ResultPtr = ResultBuffer.data();
  init(Tokens);
}

// Marks the error even when nothing is reported. init returns straight after it, so the result may
// be empty or hold only the earlier pieces.
void StringLiteralParser::DiagnoseLexingError(SourceLocation Loc) {
  HadError = true;
  if (Diags)
    Diags->Report(Loc, diag::err_lexing_string);
}

// Past the bad sequence at Err: the next byte that is not a continuation
// byte, within the length the first byte announces.
static const char *resyncUTF8(const char *Err, const char *End) {
  if (Err == End)
    return End;
  const char *Limit =
      Err + std::min<size_t>(oxil::getNumBytesForUTF8(
                                 static_cast<unsigned char>(*Err)),
                             static_cast<size_t>(End - Err));
  // Steps before it tests, so at least one byte is passed and a caller's loop always advances.
  // After E2, which announces three bytes, a following 28 is no continuation byte and ends the
  // sequence at once.
  while (++Err != Limit && (static_cast<unsigned char>(*Err) & 0xC0) == 0x80)
    ;
  return Err;
}

// Appends Fragment in units of UnitBytes and moves ResultPtr. Returns true for an error, which is
// bad UTF-8 in a literal with an encoding prefix; a plain one is only warned about. Fragment must
// lie in the spelling that starts at TokBegin, since locations are measured from there.
bool StringLiteralParser::CopyStringFragment(const Token &Tok,
                                             const char *TokBegin,
                                             oxil::StringRef Fragment) {
  const oxil::UTF8 *ErrorPtrTmp;
  if (oxil::ConvertUTF8toWide(UnitBytes, Fragment, ResultPtr, ErrorPtrTmp))
    return false;

  // Bad UTF-8: a plain literal keeps the bytes as they are.
  bool Plain = isPlain();
  if (Plain) {
    std::memcpy(ResultPtr, Fragment.data(), Fragment.size());
    ResultPtr += Fragment.size();
  }

  if (Diags) {
    LiteralSite Site{Tok.getLocation(), SM, Features, TokBegin, Diags};
    const char *ErrorPtr = reinterpret_cast<const char *>(ErrorPtrTmp);
    const char *FragEnd = Fragment.end();
    const char *NextStart = resyncUTF8(ErrorPtr, FragEnd);
    DiagnosticBuilder Builder =
        Site.report(ErrorPtr, NextStart,
                    Plain ? diag::warn_invalid_utf8_in_string_literal
                          : diag::err_invalid_utf8_in_string_literal);
    // One range for each further bad sequence.
    while (NextStart != FragEnd) {
      // Scan is left at the next bad sequence, if there is one; when the rest is legal, the search
      // is over.
      const oxil::UTF8 *Scan = reinterpret_cast<const oxil::UTF8 *>(NextStart);
      if (oxil::isLegalUTF8String(
              &Scan, reinterpret_cast<const oxil::UTF8 *>(FragEnd)))
        break;
      const char *BadStart = reinterpret_cast<const char *>(Scan);
      const char *BadEnd = resyncUTF8(BadStart, FragEnd);
      Builder << CharSourceRange::getCharRange(Site.locOf(BadStart),
                                               Site.locOf(BadEnd));
      NextStart = BadEnd;
    }
  }
  return !Plain;
}

// Works in two passes. The first settles the kind of the whole literal and an upper bound for its
// size, the second decodes each piece into the buffer. The buffer is not resized once ResultPtr
// points into it, so the bound has to cover everything the second pass writes.
void StringLiteralParser::init(oxil::ArrayRef<Token> Tokens) {
  if (Tokens.empty() || Tokens[0].getLength() < 2)
    return DiagnoseLexingError(SourceLocation());

  LongestPiece = Tokens[0].getLength();
  // The two quotes yield no text. Prefixes, suffixes and escapes are counted in full, which only
  // makes the bound larger than needed.
  unsigned Bound = Tokens[0].getLength() - 2;
  Kind = Tokens[0].getKind();
  HadError = false;

  for (size_t I = 1; I != Tokens.size(); ++I) {
    if (Tokens[I].getLength() < 2)
      return DiagnoseLexingError(Tokens[I].getLocation());
    Bound += Tokens[I].getLength() - 2;
    LongestPiece = std::max(LongestPiece, Tokens[I].getLength());
    // A plain piece takes on the kind of a prefixed one, whichever comes first: "a" L"b" is wide
    // as a whole. Two different prefixes cannot be joined. The kind must be final before decoding
    // starts, because it sets the unit width for the earlier pieces too.
    if (Tokens[I].isNot(Kind) && Tokens[I].isNot(tok::string_literal)) {
      if (Kind == tok::string_literal) {
        Kind = Tokens[I].getKind();
      } else {
        if (Diags)
          Diags->Report(Tokens[I].getLocation(),
                        diag::err_unsupported_string_concat);
        HadError = true;
      }
    }
  }

  ++Bound; // the terminator
  UnitBytes = getCharWidth(Kind, Target) / 8;
  // For u"ab" "c" the lengths 5 and 3 give 3 plus 1, the terminator makes 5, and at two bytes per
  // unit that is 10 bytes, of which the text fills 6.
  ResultBound = Bound * UnitBytes;
  ResultBuffer.resize(ResultBound);
  ResultPtr = ResultBuffer.data();

  oxil::SmallString<512> TokenBuf;
  TokenBuf.resize(LongestPiece);

  Pascal = false;
  SourceLocation UDSuffixTokLoc;

  for (size_t I = 0; I != Tokens.size(); ++I) {
    // Set anew for each piece, since getSpelling may turn the pointer to text outside TokenBuf.
    const char *ThisTokBuf = TokenBuf.data();
    bool StringInvalid = false;
    unsigned ThisTokLen = Lexer::getSpelling(Tokens[I], ThisTokBuf, SM,
                                             Features, &StringInvalid);
    if (StringInvalid || ThisTokLen < 2)
      return DiagnoseLexingError(Tokens[I].getLocation());

    const char *ThisTokBegin = ThisTokBuf;
    const char *ThisTokEnd = ThisTokBuf + ThisTokLen;

    // The text after the last double quote is a user-defined suffix.
    {
      const char *SuffixEnd = ThisTokEnd;
      while (ThisTokEnd != ThisTokBegin && ThisTokEnd[-1] != '"')
        --ThisTokEnd;
      if (ThisTokEnd == ThisTokBegin)
        return DiagnoseLexingError(Tokens[I].getLocation());
      if (ThisTokEnd != SuffixEnd) {
        oxil::StringRef Suffix(ThisTokEnd, SuffixEnd - ThisTokEnd);
        oxil::SmallString<32> Expanded;
        // Expanded before the comparison, so that a suffix written with a universal character name
        // equals the same suffix written directly.
        if (Tokens[I].hasUCN()) {
          expandUCNs(Expanded, Suffix);
          Suffix = Expanded;
        }
        // The first suffix found holds for the whole literal, and pieces without one are accepted
        // beside it: "a"_x "b" is fine, "a"_x "b"_y is not.
        if (UserSuffix.empty()) {
          UserSuffix = Suffix;
          UserSuffixToken = static_cast<unsigned>(I);
          UserSuffixOffset = static_cast<unsigned>(ThisTokEnd - ThisTokBegin);
          UDSuffixTokLoc = Tokens[I].getLocation();
        } else if (Suffix != UserSuffix) {
          if (Diags) {
            SourceLocation TokLoc = Tokens[I].getLocation();
            Diags->Report(TokLoc, diag::err_string_concat_mixed_suffix)
                << UserSuffix.str() << Suffix
                << SourceRange(UDSuffixTokLoc, UDSuffixTokLoc)
                << SourceRange(TokLoc, TokLoc);
          }
          HadError = true;
        }
      }
    }

    --ThisTokEnd; // the closing quote

    // The encoding prefix.
    if (ThisTokBuf[0] == 'L' || ThisTokBuf[0] == 'u' || ThisTokBuf[0] == 'U') {
      ++ThisTokBuf;
      if (ThisTokBuf[0] == '8')
        ++ThisTokBuf;
    }

    if (ThisTokBuf[0] == 'R') {
      // A raw string: R, the quote, the delimiter and '(' at the start, as
      // many bytes at the end.
      ThisTokBuf += 2;
      const char *Prefix = ThisTokBuf;
      while (ThisTokBuf < ThisTokEnd && *ThisTokBuf != '(')
        ++ThisTokBuf;
      if (ThisTokBuf == ThisTokEnd)
        return DiagnoseLexingError(Tokens[I].getLocation());
      ++ThisTokBuf;
      // The distance counts the delimiter and the '(', which is as long as the ')' and delimiter
      // at the end. In R"xy(a)xy" three characters go on either side and a is left.
      ThisTokEnd -= ThisTokBuf - Prefix;
      if (ThisTokEnd < ThisTokBuf)
        return DiagnoseLexingError(Tokens[I].getLocation());

      // A carriage return before a line feed is not part of the text.
      oxil::StringRef Remaining(ThisTokBuf, ThisTokEnd - ThisTokBuf);
      while (!Remaining.empty()) {
        size_t CRLF = Remaining.find("\r\n");
        oxil::StringRef Before = Remaining.substr(0, CRLF);
        if (CopyStringFragment(Tokens[I], ThisTokBegin, Before))
          HadError = true;
        if (CRLF == oxil::StringRef::npos)
          break;
        // Skips the carriage return alone, so the line feed starts the next fragment and is copied
        // with it.
        Remaining = Remaining.substr(CRLF + 1);
      }
      continue;
    }

    if (ThisTokBuf[0] != '"')
      return DiagnoseLexingError(Tokens[I].getLocation());
    ++ThisTokBuf;

    // "\p" starts a Pascal string; its p holds the place of the length.
    if (Features.PascalStrings && ThisTokEnd - ThisTokBuf > 1 &&
        ThisTokBuf[0] == '\\' && ThisTokBuf[1] == 'p') {
      // In the first piece only the backslash is skipped; the p is then copied as ordinary text
      // and keeps one unit free at the front. A later piece of a Pascal string loses both
      // characters, as there is a single length.
      if (I == 0) {
        ++ThisTokBuf;
        Pascal = true;
      } else if (Pascal) {
        ThisTokBuf += 2;
      }
    }

    // Alternates between runs without a backslash, converted in one go, and single escapes. Both
    // advance ThisTokBuf, failed escapes included, so the loop ends.
    while (ThisTokBuf != ThisTokEnd) {
      if (ThisTokBuf[0] != '\\') {
        const char *InStart = ThisTokBuf;
        do {
          ++ThisTokBuf;
        } while (ThisTokBuf != ThisTokEnd && ThisTokBuf[0] != '\\');
        if (CopyStringFragment(Tokens[I], ThisTokBegin,
                               oxil::StringRef(InStart, ThisTokBuf - InStart)))
          HadError = true;
        continue;
      }

      LiteralSite Site{Tokens[I].getLocation(), SM, Features, ThisTokBegin,
                       Diags};
      if (ThisTokBuf[1] == 'u' || ThisTokBuf[1] == 'U') {
        uint32_t UcnVal = 0;
        if (!processUCNEscape(ThisTokBuf, ThisTokEnd, UcnVal, Site)) {
          HadError = true;
          continue;
        }
        // Units are copied with memcpy because ResultPtr moves through a buffer of bytes; they are
        // stored in the byte order of the host.
        if (UnitBytes == 4) {
          std::memcpy(ResultPtr, &UcnVal, 4);
          ResultPtr += 4;
        } else if (UnitBytes == 2) {
          // Above the basic plane: a surrogate pair.
          if (UcnVal <= 0xFFFF) {
            uint16_t Unit = static_cast<uint16_t>(UcnVal);
            std::memcpy(ResultPtr, &Unit, 2);
            ResultPtr += 2;
          } else {
            // For U+1F600 the offset is 0xF600: its upper bits give 0xD83D and its lower ten bits
            // 0xDE00.
            uint16_t Units[2] = {
                static_cast<uint16_t>(0xD800 + ((UcnVal - 0x10000) >> 10)),
                static_cast<uint16_t>(0xDC00 + ((UcnVal - 0x10000) & 0x3FF))};
            std::memcpy(ResultPtr, Units, 4);
            ResultPtr += 4;
          }
        } else {
          oxil::ConvertCodePointToUTF8(UcnVal, ResultPtr);
        }
        continue;
      }

      unsigned ResultChar =
          processCharEscape(ThisTokBuf, ThisTokEnd, HadError, Site,
                            UnitBytes * 8);
      if (UnitBytes == 4) {
        uint32_t Unit = ResultChar;
        std::memcpy(ResultPtr, &Unit, 4);
        ResultPtr += 4;
      } else if (UnitBytes == 2) {
        uint16_t Unit = static_cast<uint16_t>(ResultChar & 0xFFFF);
        std::memcpy(ResultPtr, &Unit, 2);
        ResultPtr += 2;
      } else {
        *ResultPtr++ = static_cast<char>(ResultChar & 0xFF);
      }
    }
  }

  SourceRange AllTokens(Tokens.front().getLocation(),
                        Tokens.back().getLocation());
  if (Pascal) {
    // The first unit holds the number of units after it.
    unsigned Count = GetNumStringChars() - 1;
    // For "\pabc" the buffer holds p, a, b and c, so the count is 3 and it overwrites the p.
    if (UnitBytes == 4) {
      uint32_t Unit = Count;
      std::memcpy(ResultBuffer.data(), &Unit, 4);
    } else if (UnitBytes == 2) {
      uint16_t Unit = static_cast<uint16_t>(Count);
      std::memcpy(ResultBuffer.data(), &Unit, 2);
    } else {
      ResultBuffer[0] = static_cast<char>(Count);
    }
    // A length of one byte counts up to 255, which together with the length itself makes 256.
    if (GetStringLength() > 256) {
      if (Diags)
        Diags->Report(Tokens.front().getLocation(),
                      diag::err_pascal_string_too_long)
            << AllTokens;
      HadError = true;
    }
    return;
  }

  if (Diags) {
    // These are the lengths a compiler is asked to support at least. A longer string gets an
    // extension diagnostic and HadError is left alone.
    unsigned MaxChars = Features.CxxSource       ? 65536
                        : Features.CStandard1999 ? 4095
                                                 : 509;
    if (GetNumStringChars() > MaxChars)
      Diags->Report(Tokens.front().getLocation(), diag::ext_string_too_long)
          << GetNumStringChars() << MaxChars
          << (Features.CxxSource ? 2 : Features.CStandard1999 ? 1 : 0)
          << AllTokens;
  }
}

} // namespace quorl
