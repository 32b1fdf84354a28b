//===- LiteralSupport.cpp - Standard literal suffixes ---------------------===//

#include "lex/LiteralSupport.h"

#include "basic/LangOptions.h"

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

} // namespace quorl
