/*
 * Runs one POSIX compile, match and free per call and copies the offsets into an Outcome,
 * translating the boolean options to the C library's own flag values.
 */
#include "test/support/RegexPosixOracle.h"

#include <regex.h>

namespace posix_oracle {

Outcome match(const std::string &Pattern, const std::string &Text,
              const Options &O, size_t Wanted) {
  Outcome Result;
  regex_t Compiled;
  int Flags = (O.Extended ? REG_EXTENDED : 0) | (O.IgnoreCase ? REG_ICASE : 0) |
              (O.Newline ? REG_NEWLINE : 0);
  if (regcomp(&Compiled, Pattern.c_str(), Flags) != 0)
    return Result;
  Result.Compiled = true;
  // Keeps one element when Wanted is 0, so data() still points at real storage.
  std::vector<regmatch_t> Ranges(Wanted ? Wanted : 1);
  int ExecFlags = (O.NotBol ? REG_NOTBOL : 0) | (O.NotEol ? REG_NOTEOL : 0);
  if (regexec(&Compiled, Text.c_str(), Wanted, Ranges.data(), ExecFlags) == 0) {
    Result.Matched = true;
    for (size_t I = 0; I < Wanted; ++I)
      Result.Ranges.emplace_back(long(Ranges[I].rm_so), long(Ranges[I].rm_eo));
  }
  regfree(&Compiled);
  return Result;
}

} // namespace posix_oracle
