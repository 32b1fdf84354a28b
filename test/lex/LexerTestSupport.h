//===- LexerTestSupport.h - Helpers of the lexer tests -----------*- C++ -*-===//
//
// Language presets and a printer that turns the tokens of a text into one
// line, so that test tables can hold the expected tokens as plain strings.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_LEX_LEXERTESTSUPPORT_H
#define QUORL_TEST_LEX_LEXERTESTSUPPORT_H

#include "basic/LangOptions.h"
#include "basic/Token.h"
#include "basic/TokenKinds.h"
#include "lex/Lexer.h"

#include <string>
#include <vector>

namespace quorl {
namespace lextest {

enum Preset { C89, C99, C11, CXX03, CXX11, CXX14, CXX17, CXX20 };

enum Modifier : unsigned {
  None = 0,
  Digraphs = 1,
  Trigraphs = 2,
  MS = 4,
  ObjC = 8,
  NoDollar = 16,
  NoLineComments = 32,
};

inline LangOptions makeOptions(Preset P, unsigned Mods = None) {
  LangOptions LO;
  LO.LineComments = P != C89;
  LO.CStandard1999 = P == C99 || P == C11;
  LO.CStandard2011 = P == C11;
  LO.CxxSource = P >= CXX03;
  LO.CxxStandard2011 = P >= CXX11;
  LO.CxxStandard2014 = P >= CXX14;
  LO.CxxStandard2017 = P >= CXX17;
  LO.CxxStandard2020 = P >= CXX20;
  LO.DigraphTokens = (Mods & Digraphs) != 0;
  LO.TrigraphReplacement = (Mods & Trigraphs) != 0;
  LO.MicrosoftExtensions = (Mods & MS) != 0;
  LO.ObjCSource = (Mods & ObjC) != 0;
  if (Mods & NoDollar)
    LO.DollarInIdentifiers = false;
  if (Mods & NoLineComments)
    LO.LineComments = false;
  return LO;
}

/// Escapes control bytes and backslashes so a token reads on one
/// line.
inline std::string escape(const std::string &S) {
  std::string Out;
  static const char Hex[] = "0123456789abcdef";
  for (unsigned char C : S) {
    if (C == '\n')
      Out += "\\n";
    else if (C == '\r')
      Out += "\\r";
    else if (C == '\t')
      Out += "\\t";
    else if (C == '\\')
      Out += "\\\\";
    else if (C < 0x20 || C >= 0x7F) {
      Out += "\\x";
      Out += Hex[C >> 4];
      Out += Hex[C & 15];
    } else
      Out += static_cast<char>(C);
  }
  return Out;
}

/// One token as "kind 'text' FLAGS": L at line start, S space before,
/// C needs cleanup, U user suffix, N universal character name.
inline std::string describe(const Token &T, const char *BufStart,
                            unsigned FileOffset) {
  std::string Out = tok::getTokenName(T.getKind());
  unsigned Offset = T.getLocation().getRawEncoding() - FileOffset;
  Out += " '" + escape(std::string(BufStart + Offset, T.getLength())) + "'";
  std::string Flags;
  if (T.isAtStartOfLine())
    Flags += 'L';
  if (T.hasLeadingSpace())
    Flags += 'S';
  if (T.needsCleaning())
    Flags += 'C';
  if (T.hasUDSuffix())
    Flags += 'U';
  if (T.hasUCN())
    Flags += 'N';
  if (!Flags.empty())
    Out += " " + Flags;
  return Out;
}

constexpr unsigned TestFileOffset = 100;

/// Lexes Text to the end of file in the given token mode and returns the
/// tokens joined by " | ".
inline std::string lexToString(const std::string &Text, const LangOptions &LO,
                               unsigned Mode = 2) {
  Lexer L(SourceLocation::getFileLoc(TestFileOffset), LO, Text.data(),
          Text.data(), Text.data() + Text.size());
  L.setExtendedTokenMode(Mode);
  std::string Out;
  Token T;
  for (unsigned Guard = 0; Guard != 10000; ++Guard) {
    L.LexFromRawLexer(T);
    if (!Out.empty())
      Out += " | ";
    Out += describe(T, Text.data(), TestFileOffset);
    if (T.is(tok::end_of_file))
      break;
  }
  return Out;
}

} // namespace lextest
} // namespace quorl

#endif
