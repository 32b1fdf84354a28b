//===- RegexPosixOracle.h - The C library's regex as a test oracle -*- C++ -*-//
//
// A narrow door to the C library's POSIX regular expressions for the
// differential test of the engine. Its flags are plain booleans: the C
// library's flag macros share names, not values, with the engine's, so only
// RegexPosixOracle.cpp includes <regex.h>.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_SUPPORT_REGEXPOSIXORACLE_H
#define QUORL_TEST_SUPPORT_REGEXPOSIXORACLE_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace posix_oracle {

struct Options {
  bool Extended = true;
  bool IgnoreCase = false;
  bool Newline = false;
  bool NotBol = false;
  bool NotEol = false;
};

struct Outcome {
  bool Compiled = false; ///< false: the pattern was refused.
  bool Matched = false;
  /// Whole match and groups, as offsets; -1/-1 for a group not taking part.
  std::vector<std::pair<long, long>> Ranges;
};

/// Compiles Pattern and matches it against Text (no NUL bytes in either),
/// asking for Wanted ranges.
Outcome match(const std::string &Pattern, const std::string &Text,
              const Options &O, size_t Wanted);

} // namespace posix_oracle

#endif // QUORL_TEST_SUPPORT_REGEXPOSIXORACLE_H
