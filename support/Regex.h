//===- Regex.h - Compiled regular expressions -------------------*- C++ -*-===//
//
// A compiled regular expression (extended syntax by default, optional case
// folding) that matches byte strings and reports the whole match and every
// parenthesised group as views into the searched text. The engine behind it
// is in RegexEngine.h; its compiled form in RegexProgram.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_REGEX_H
#define OXIL_SUPPORT_REGEX_H

#include "support/SmallVector.h"
#include "support/StringRef.h"

#include <cstdint>
#include <string>

struct oxil_regex;

namespace oxil {

class Regex {
public:
  /// Construction flags, combined with OR.
  enum RegexFlags : unsigned {
    NoFlags = 0,
    CaseFold = 1,         ///< Letters match either case.
    NewlineSensitive = 2, ///< "." and "[^...]" skip newline; ^ and $ at lines.
    BasicSyntax = 4       ///< Basic syntax instead of extended.
  };

  /// Compiles Pattern; the bytes of the view are the pattern, NUL bytes
  /// included. A bad pattern shows through isValid and match.
  Regex(StringRef Pattern, unsigned Flags = NoFlags);
  /// Takes over Other's pattern; Other is left invalid.
  Regex(Regex &&Other);
  Regex &operator=(Regex &&Other);
  Regex(const Regex &) = delete;
  Regex &operator=(const Regex &) = delete;
  ~Regex();

  /// True when the pattern compiled; otherwise Error receives the reason.
  bool isValid(std::string &Error) const;

  /// Searches String for the leftmost-longest match. On success Matches (if
  /// given) receives the whole match and then every group, a group that
  /// took no part being an empty view with no data. Error (if given)
  /// receives the reason when the pattern is invalid or the engine failed.
  bool match(StringRef String, SmallVectorImpl<StringRef> *Matches = nullptr,
             std::string *Error = nullptr) const;

private:
  oxil_regex *compiled; ///< Owned; null once moved from.
  int32_t compileError; ///< 0, or the engine's compile error code.
};

} // namespace oxil

#endif // OXIL_SUPPORT_REGEX_H
