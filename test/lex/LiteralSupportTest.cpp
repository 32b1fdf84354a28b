/*
 * Runs the numeric, character and string literal parsers directly on short texts and checks their
 * values, flags and diagnostics. Each helper builds its own PreprocessorFixture, sets the language
 * options, installs the text as the main file and only then creates the parser, so no state passes
 * from one literal to the next. The parser's state is flattened into a string or a small struct
 * that outlives the fixture, and the tests compare that with table rows or single expectations.
 * Only the test of expandUCNs works without a fixture.
 */
#include "lex/LiteralSupport.h"

#include "PreprocessorFixture.h"
#include "support/APInt.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorl;
using namespace quorl::pptest;

namespace {

// The order matters: setLanguage compares with >=, so C99 has to stay before the C++ entries and
// those have to stay in order of age.
enum Lang { C99, CXX03, CXX11, CXX14, CXX17 };

// Later C++ standards include the earlier ones: CXX14 turns on CxxSource and the 2011 and 2014
// flags but leaves 2017 off. C99 turns on none of the C++ flags.
void setLanguage(LangOptions &L, Lang Which) {
  L.CStandard1999 = Which == C99;
  L.CxxSource = Which >= CXX03;
  L.CxxStandard2011 = Which >= CXX11;
  L.CxxStandard2014 = Which >= CXX14;
  L.CxxStandard2017 = Which >= CXX17;
  L.LineComments = true;
}

/// The parse of one numeric literal in a fresh preprocessor, summed up as
/// text: kind, radix, the flags set, the suffix, then the diagnostics.
std::string numeric(const std::string &Text, Lang Which, bool MS = false,
                    bool Float16 = false, bool ShowExtensions = false) {
  // A fixture per call means F.Recorded holds the diagnostics of this literal alone.
  PreprocessorFixture F;
  setLanguage(F.LangOpts, Which);
  F.LangOpts.MicrosoftExtensions = MS;
  // The f16 suffix depends on the target, not on the language: `1.0f16` parses with this set and
  // is an invalid suffix without it.
  F.Target.HasFloat16 = Float16;
  // Lets extension messages reach F.Recorded as warnings. With it `0b1` in C++11 adds the text
  // about a C++14 extension to the result.
  if (ShowExtensions)
    F.Diags.setExtensionHandlingBehavior(diag::Severity::Warning);
  SourceLocation Loc = F.setMainText(Text);
  NumericLiteralParser P(Text, Loc, F.PP());
  std::string Out;
  // After an error the radix and flags are left out, so an error row consists of the word and its
  // diagnostics.
  if (P.HadError) {
    Out = "error";
  } else {
    // A literal that is neither integer nor floating is taken to be fixed-point.
    Out = P.isIntegerLiteral() ? "int" : P.isFloatingLiteral() ? "float"
                                                               : "fixed";
    Out += " r" + std::to_string(P.getRadix());
    if (P.IsUnsigned) Out += " u";
    if (P.IsLong) Out += " l";
    if (P.IsLongLong) Out += " ll";
    if (P.IsHalf) Out += " h";
    if (P.IsFloat) Out += " f";
    if (P.IsFloat16) Out += " f16";
    if (P.IsFloat128) Out += " q";
    if (P.IsImaginary) Out += " i";
    // Zero means that no Microsoft width suffix was given; `1i64` prints as ms64.
    if (P.MicrosoftIntegerWidth)
      Out += " ms" + std::to_string(P.MicrosoftIntegerWidth);
    if (P.hasUDSuffix())
      Out += " ud=" + P.getUDSuffix().str();
  }
  // Offsets count from zero at the start of the literal: in `0b102` the bad digit 2 is reported
  // @4.
  for (const RecordedDiag &D : F.Recorded)
    Out += " | " + D.Message + " @" + std::to_string(D.Offset);
  return Out;
}

// Whether a leading zero means octal is settled only once the whole number is seen: `09` is an
// error at the 9, but `09.5` and `09e1` are decimal floats. A lone `0` counts as octal. Both
// letters of a long long suffix need the same case, so `1LL` passes and `1lL` fails. The suffix
// `s` is a user-defined one from C++14 on and invalid in C++11.
TEST(LiteralSupportTest, NumericLiterals) {
  struct Row {
    const char *Text;
    Lang Which;
    const char *Expected;
  } Rows[] = {
      {"123", CXX11, "int r10"},
      {"0x1p3", CXX17, "float r16"},
      {"0x1.8", CXX17,
       "error | hexadecimal floating literal requires an exponent @5"},
      {"0x1.8", C99,
       "error | hexadecimal floating constant requires an exponent @5"},
      {"0x.p1", CXX17,
       "error | hexadecimal floating literal requires a significand @3"},
      {"0x1p", CXX17, "error | exponent has no digits @3"},
      {"09", CXX11, "error | invalid digit '9' in octal constant @1"},
      {"09.5", CXX11, "float r10"},
      {"09e1", CXX11, "float r10"},
      {"0777", CXX11, "int r8"},
      {"0", CXX11, "int r8"},
      {"0b101", CXX14, "int r2"},
      {"0b102", CXX14, "error | invalid digit '2' in binary constant @4"},
      {"12a", CXX11, "error | invalid digit 'a' in decimal constant @2"},
      {"1'000", CXX14, "int r10"},
      {"1'e2", CXX14,
       "error | digit separator cannot appear at end of digit sequence @1"},
      {"1.'5", CXX14,
       "error | digit separator cannot appear at start of digit sequence @2"},
      {"1e'", CXX14, "error | exponent has no digits @1"},
      {"1ull", CXX11, "int r10 u ll"},
      {"1LL", CXX11, "int r10 ll"},
      {"1uLL", CXX11, "int r10 u ll"},
      {"1lL", CXX11, "error | invalid suffix 'lL' on integer constant @1"},
      {"1lul", CXX11, "error | invalid suffix 'lul' on integer constant @1"},
      {"1.5f", CXX11, "float r10 f"},
      {"1.5L", CXX11, "float r10 l"},
      {"1.5q", CXX11, "float r10 q"},
      {"1.5ll", CXX11, "error | invalid suffix 'll' on floating constant @3"},
      {"1u", CXX11, "int r10 u"},
      {"1.0u", CXX11, "error | invalid suffix 'u' on floating constant @3"},
      {"1_km", CXX11, "int r10 ud=_km"},
      {"1s", CXX14, "int r10 ud=s"},
      {"1us", CXX14, "int r10 ud=us"},
      {"1s", CXX11, "error | invalid suffix 's' on integer constant @1"},
      {"1i", CXX11, "int r10 i"},
      {"1.0j", C99, "float r10 i"},
  };
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.Text);
    EXPECT_EQ(R.Expected, numeric(R.Text, R.Which));
  }

  // Half- and 16-bit floats, Microsoft integer widths.
  EXPECT_EQ("float r10 f16", numeric("1.0f16", CXX11, false, true));
  EXPECT_EQ("error | invalid suffix 'f16' on floating constant @3",
            numeric("1.0f16", CXX11));
  // With Microsoft extensions an `i` followed by a width gives the integer's size, while a bare
  // `i` still marks an imaginary number.
  EXPECT_EQ("int r10 ms64", numeric("1i64", CXX11, /*MS=*/true));
  EXPECT_EQ("int r10 u ms8", numeric("1ui8", CXX11, true));
  EXPECT_EQ("int r10 i", numeric("1i", CXX11, true));
}

// The wording depends on the language: the same hexadecimal float is a C++17 matter in C++11 and a
// C99 matter in C. All four messages point at offset 0, the start of the literal.
TEST(LiteralSupportTest, NumericExtensionsWhenShown) {
  EXPECT_EQ("float r16 | hexadecimal floating literals are a C++17 feature @0",
            numeric("0x1p3", CXX11, false, false, true));
  EXPECT_EQ("float r16 | hexadecimal floating constants are a C99 feature @0",
            numeric("0x1p3", C99, false, false, true));
  EXPECT_EQ("int r2 | binary integer literals are a C++14 extension @0",
            numeric("0b1", CXX11, false, false, true));
  EXPECT_EQ("int r2 | binary integer literals are a GNU extension @0",
            numeric("0b1", C99, false, false, true));
}

// Parses Text as C++14, so digit separators and binary literals are allowed, and stores the result
// in a number of Width bits. Overflow is set when the value does not fit, and the returned value
// is then the wrapped one: `0x100` at 8 bits gives 0.
uint64_t value(const std::string &Text, unsigned Width, bool &Overflow) {
  PreprocessorFixture F;
  setLanguage(F.LangOpts, CXX14);
  SourceLocation Loc = F.setMainText(Text);
  NumericLiteralParser P(Text, Loc, F.PP());
  EXPECT_FALSE(P.HadError) << Text;
  oxil::APInt V(Width, 0);
  Overflow = P.GetIntegerValue(V);
  return V.getZExtValue();
}

TEST(LiteralSupportTest, IntegerValues) {
  struct Row {
    const char *Text;
    unsigned Width;
    uint64_t Value;
    bool Overflow;
  } Rows[] = {
      {"1'000", 64, 1000, false},
      {"0x7f", 8, 127, false},
      {"0x100", 8, 0, true},
      {"0777", 32, 511, false},
      {"0b1111", 32, 15, false},
      {"18446744073709551615", 64, ~uint64_t(0), false},
      {"18446744073709551616", 64, 0, true},
      {"0xFFFFFFFFFFFFFFFF", 64, ~uint64_t(0), false},
      {"0x1'0000'0000", 32, 0, true},
      {"99999999999999999999", 128, 0, false}, // checked below
  };
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.Text);
    bool Overflow = false;
    uint64_t V = value(R.Text, R.Width, Overflow);
    EXPECT_EQ(R.Overflow, Overflow);
    // The expected value has only 64 bits, so the 128-bit row is left to the separate check after
    // the loop.
    if (R.Width <= 64) {
      EXPECT_EQ(R.Value, V);
    }
  }
  // A 20-digit value past 64 bits, at 128 bits: 99999999999999999999 is
  // 0x56BC75E2D630FFFFF.
  PreprocessorFixture F;
  setLanguage(F.LangOpts, CXX14);
  std::string Text = "99999999999999999999";
  SourceLocation Loc = F.setMainText(Text);
  NumericLiteralParser P(Text, Loc, F.PP());
  oxil::APInt V(128, 0);
  EXPECT_FALSE(P.GetIntegerValue(V));
  // The words are stored lowest first: the low 16 hex digits are in word 0, and the leading 5 is
  // in word 1.
  EXPECT_EQ(0x6BC75E2D630FFFFFull, V.getRawData()[0]);
  EXPECT_EQ(0x5ull, V.getRawData()[1]);
}

struct CharResult {
  uint64_t Value;
  bool Error;
  bool Multi;
  std::string Diags;
};

// Text is the whole spelling with prefix and quotes. Kind is not derived from it, so the caller
// has to pass the one that matches the prefix.
CharResult character(const std::string &Text, tok::TokenKind Kind,
                     Lang Which = CXX11) {
  PreprocessorFixture F;
  setLanguage(F.LangOpts, Which);
  SourceLocation Loc = F.setMainText(Text);
  CharLiteralParser P(Text.data(), Text.data() + Text.size(), Loc, F.PP(),
                      Kind);
  // The parser has finished by now, so diagTexts already holds everything it reported.
  return {P.getValue(), P.hadError(), P.isMultiChar(), F.diagTexts()};
}

// Several characters are packed eight bits at a time: 'ab' is 0x61 * 256 + 0x62 = 0x6162. A fifth
// character pushes out the first, so 'abcde' keeps 0x62636465. A plain char is signed here, so
// '\xFF' is -1 and fills all 64 bits. Octal 777 is 511, too big for a char but not for a wide one.
TEST(LiteralSupportTest, CharacterLiterals) {
  struct Row {
    const char *Text;
    tok::TokenKind Kind;
    uint64_t Value;
    bool Error;
    const char *Diags;
  } Rows[] = {
      {"'a'", tok::char_constant, 'a', false, ""},
      {"'\\n'", tok::char_constant, 10, false, ""},
      {"'\\777'", tok::char_constant, 0, true,
       "octal escape sequence out of range\n"},
      {"L'\\777'", tok::wide_char_constant, 0777, false, ""},
      {"'\\x100'", tok::char_constant, 0, true,
       "hex escape sequence out of range\n"},
      {"'\\x'", tok::char_constant, 0, true,
       "\\x used with no following hex digits\n"},
      {"'\\q'", tok::char_constant, 'q', false,
       "unknown escape sequence '\\q'\n"},
      {"'\\e'", tok::char_constant, 27, false, ""},
      {"'ab'", tok::char_constant, 0x6162, false,
       "multi-character character constant\n"},
      {"'abcd'", tok::char_constant, 0x61626364, false, ""},
      {"'abcde'", tok::char_constant, 0x62636465, false,
       "multi-character character constant\n"
       "character constant too long for its type\n"},
      {"'\\xFF'", tok::char_constant, ~uint64_t(0), false, ""},
      {"u'\\U0001F600'", tok::utf16_char_constant, 0x1F600, true,
       "character too large for enclosing character literal type\n"},
      {"U'\\U0001F600'", tok::utf32_char_constant, 0x1F600, false, ""},
      {"u8'ab'", tok::utf8_char_constant, 'b', true,
       "Unicode character literals may not contain multiple characters\n"},
      {"L'ab'", tok::wide_char_constant, 'b', false,
       "extraneous characters in character constant ignored\n"},
      {"u'\\u00E9'", tok::utf16_char_constant, 0xE9, false, ""},
      {"U'\\uD800'", tok::utf32_char_constant, 0, true,
       "invalid universal character\n"},
      {"U'\\u12'", tok::utf32_char_constant, 0, true,
       "incomplete universal character name\n"},
      {"U'\\u'", tok::utf32_char_constant, 0, true,
       "\\u used with no following hex digits\n"},
  };
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.Text);
    CharResult C = character(R.Text, R.Kind);
    // The value of a literal in error means nothing.
    if (!R.Error) {
      EXPECT_EQ(R.Value, C.Value);
    }
    EXPECT_EQ(R.Error, C.Error);
    EXPECT_EQ(R.Diags, C.Diags);
  }

  // A universal character name of the basic set: an error before C++11.
  CharResult Basic = character("U'\\u0041'", tok::utf32_char_constant, CXX03);
  EXPECT_TRUE(Basic.Error);
  EXPECT_EQ("character 'A' cannot be specified by a universal character "
            "name\n",
            Basic.Diags);
  CharResult Control = character("U'\\u0001'", tok::utf32_char_constant, CXX03);
  EXPECT_EQ("universal character name refers to a control character\n",
            Control.Diags);
  // The same spelling that failed in C++03 is accepted here, as character defaults to C++11.
  EXPECT_FALSE(character("U'\\u0041'", tok::utf32_char_constant).Error);
  CharResult C89 = character("U'\\u00E9'", tok::utf32_char_constant,
                             static_cast<Lang>(-1));
  EXPECT_EQ("universal character names are only valid in C99 or C++\n",
            C89.Diags);

  // Plain char is unsigned when the options say so.
  PreprocessorFixture F;
  setLanguage(F.LangOpts, CXX11);
  // Has to be set before the parser is built. The byte 0xFF is then extended with zeros and stays
  // 255 instead of becoming all ones.
  F.LangOpts.SignedChar = false;
  std::string Text = "'\\xFF'";
  SourceLocation Loc = F.setMainText(Text);
  CharLiteralParser P(Text.data(), Text.data() + Text.size(), Loc, F.PP(),
                      tok::char_constant);
  EXPECT_EQ(0xFFu, P.getValue());

  // A user-defined suffix.
  PreprocessorFixture G;
  setLanguage(G.LangOpts, CXX11);
  Text = "'a'_c";
  Loc = G.setMainText(Text);
  CharLiteralParser Q(Text.data(), Text.data() + Text.size(), Loc, G.PP(),
                      tok::char_constant);
  EXPECT_EQ("_c", Q.getUDSuffix());
  // The offset is counted from the start of the spelling: 'a' with its quotes takes up 0 to 2, so
  // the suffix begins at 3.
  EXPECT_EQ(3u, Q.getUDSuffixOffset());
  EXPECT_EQ(uint64_t('a'), Q.getValue());
}

// Bytes holds the code units as they lie in memory, so a string of wider units has UnitBytes bytes
// for each of them.
struct StringResult {
  std::string Bytes;
  unsigned UnitBytes;
  tok::TokenKind Kind;
  bool Error;
  std::string Diags;
};

// All string tokens in Text go to one parser, which joins them as adjacent literals. Pascal
// enables the \p length prefix.
StringResult strings(const std::string &Text, Lang Which = CXX11,
                     bool Pascal = false) {
  PreprocessorFixture F;
  setLanguage(F.LangOpts, Which);
  F.LangOpts.PascalStrings = Pascal;
  F.setMainText(Text);
  std::vector<Token> Tokens = F.rawTokens();
  StringLiteralParser P(Tokens, F.PP());
  // The bytes are copied into a std::string, because the parser and the fixture end with this
  // call.
  return {P.GetString().str(), P.getCharByteWidth(), P.getKind(), P.hadError(),
          F.diagTexts()};
}

// Copies each unit in the byte order of the host, to match the parser's buffer. On a little-endian
// machine 0xD83D becomes the bytes 3D D8.
std::string units16(std::initializer_list<uint16_t> Units) {
  std::string Out;
  for (uint16_t U : Units)
    Out.append(reinterpret_cast<const char *>(&U), 2);
  return Out;
}

std::string units32(std::initializer_list<uint32_t> Units) {
  std::string Out;
  for (uint32_t U : Units)
    Out.append(reinterpret_cast<const char *>(&U), 4);
  return Out;
}

TEST(LiteralSupportTest, StringLiterals) {
  StringResult R = strings("\"ab\" \"c\"");
  EXPECT_EQ("abc", R.Bytes);
  EXPECT_EQ(1u, R.UnitBytes);
  EXPECT_FALSE(R.Error);

  R = strings("u8\"\\u00E9\"");
  EXPECT_EQ("\xC3\xA9", R.Bytes);

  // A code point past 0xFFFF takes two UTF-16 units. 0x1F600 - 0x10000 = 0xF600; its upper bits,
  // 0x3D, give 0xD83D and its low ten bits, 0x200, give 0xDE00.
  R = strings("u\"\\U0001F600\"");
  EXPECT_EQ(units16({0xD83D, 0xDE00}), R.Bytes);
  EXPECT_EQ(tok::utf16_string_literal, R.Kind);

  // One prefixed piece decides for the whole concatenation, so the plain "b" is widened to four
  // bytes as well.
  R = strings("L\"a\" \"b\"");
  EXPECT_EQ(tok::wide_string_literal, R.Kind);
  EXPECT_EQ(units32({'a', 'b'}), R.Bytes);

  R = strings("u8\"a\" L\"b\"");
  EXPECT_TRUE(R.Error);
  EXPECT_EQ("unsupported non-standard concatenation of string literals\n",
            R.Diags);

  R = strings("\"a\"_x \"b\"_y");
  EXPECT_TRUE(R.Error);
  EXPECT_EQ("differing user-defined suffixes ('_x' and '_y') in string "
            "literal concatenation\n",
            R.Diags);

  // A raw string keeps its text unescaped, yet a CR LF line break inside it still becomes a single
  // newline.
  R = strings("R\"d(a\r\nb)d\"");
  EXPECT_EQ("a\nb", R.Bytes);
  EXPECT_FALSE(R.Error);

  // The \p is replaced by one byte holding the length, here 3 for `abc`.
  R = strings("\"\\pabc\"", CXX11, /*Pascal=*/true);
  EXPECT_EQ(std::string("\x03") + "abc", R.Bytes);

  R = strings("\"\\x\"");
  EXPECT_TRUE(R.Error);
  EXPECT_EQ("\\x used with no following hex digits\n", R.Diags);

  // In a narrow string the malformed byte is copied through and only reported. The literal is
  // split after \xFF because the `b` would otherwise be read as another hex digit.
  R = strings("\"a\xFF" "b\"");
  EXPECT_FALSE(R.Error);
  EXPECT_EQ("a\xFF" "b", R.Bytes);
  EXPECT_EQ("illegal character encoding in string literal\n", R.Diags);

  // The same byte is an error here, since a UTF-16 string has to be converted from UTF-8 and a
  // stray 0xFF has no code point.
  R = strings("u\"a\xFF" "b\"");
  EXPECT_TRUE(R.Error);
  EXPECT_EQ("illegal character encoding in string literal\n", R.Diags);

  R = strings("U\"\\u00E9\\n\"");
  EXPECT_EQ(units32({0xE9, 10}), R.Bytes);
}

TEST(LiteralSupportTest, PascalStringTooLong) {
  // The length has to fit in the single leading byte, so 255 is the most it can hold and 300
  // characters are too many.
  std::string Long = "\"\\p" + std::string(300, 'x') + "\"";
  StringResult R = strings(Long, CXX11, true);
  EXPECT_TRUE(R.Error);
  EXPECT_EQ("Pascal string is too long\n", R.Diags);
}

TEST(LiteralSupportTest, ExpandUCNs) {
  oxil::SmallString<32> Out;
  expandUCNs(Out, "a\\u00E9b\\U0001F600");
  EXPECT_EQ("a\xC3\xA9" "b\xF0\x9F\x98\x80", Out.str());
}

} // namespace
