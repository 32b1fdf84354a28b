//===- LiteralSupport.cpp - Standard literal suffixes ---------------------===//

#include "lex/LiteralSupport.h"

#include "basic/LangOptions.h"
#include "support/ConvertUTF.h"
#include "support/StringExtras.h"

#include <cassert>
#include <cstdint>

namespace quorl {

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

} // namespace quorl
