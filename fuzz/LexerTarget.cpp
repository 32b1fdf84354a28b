//===- LexerTarget.cpp - Fuzzing the raw lexer ----------------------------===//

#include "fuzz/FuzzTargets.h"

#include "basic/LangOptions.h"
#include "basic/SourceLocation.h"
#include "basic/Token.h"
#include "lex/Lexer.h"

namespace quorl {
namespace fuzz {

std::string fuzzLexer(const uint8_t *Data, size_t Size) {
  if (Size == 0)
    return "";
  // The first byte picks the language switches, one bit each.
  uint8_t Mode = Data[0];
  LangOptions LO;
  LO.CxxSource = Mode & 1;
  LO.CxxStandard2011 = LO.CxxSource && (Mode & 2);
  LO.CxxStandard2014 = LO.CxxStandard2011 && (Mode & 4);
  LO.CxxStandard2017 = LO.CxxStandard2014 && (Mode & 4);
  LO.CxxStandard2020 = LO.CxxStandard2017 && (Mode & 8);
  LO.LineComments = (Mode & 16) != 0;
  LO.DigraphTokens = (Mode & 32) != 0;
  LO.TrigraphReplacement = (Mode & 64) != 0;
  LO.MicrosoftExtensions = (Mode & 128) != 0;

  // The lexer reads up to a NUL past the end, as a memory buffer gives it.
  std::string Text(reinterpret_cast<const char *>(Data + 1), Size - 1);
  const char *Begin = Text.c_str();
  Lexer L(SourceLocation::getFromRawEncoding(1), LO, Begin, Begin,
          Begin + Text.size());
  L.SetKeepWhitespaceMode(true);

  std::string Joined;
  Token Tok;
  const char *Last = Begin;
  for (size_t Steps = 0;; ++Steps) {
    if (Steps > Text.size() + 2)
      return "the lexer did not reach the end of its input";
    L.LexFromRawLexer(Tok);
    unsigned Offset = Tok.getLocation().getRawEncoding() - 1;
    if (Offset > Text.size() || Begin + Offset < Last)
      return "a token outside or before the previous one";
    Joined.append(Begin + Offset, Tok.getLength());
    Last = Begin + Offset + Tok.getLength();
    if (Tok.is(tok::end_of_file))
      break;
  }
  if (Joined == Text)
    return "";
  // Under Microsoft extensions a Ctrl-Z where a token would start ends the
  // file: the tokens then give back the text before it.
  if (LO.MicrosoftExtensions && Joined.size() < Text.size() &&
      Text.compare(0, Joined.size(), Joined) == 0 &&
      Text[Joined.size()] == '\x1a')
    return "";
  return "the token bytes do not give the input back";
}

} // namespace fuzz
} // namespace quorl
