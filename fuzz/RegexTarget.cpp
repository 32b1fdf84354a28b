//===- RegexTarget.cpp - Fuzzing the regular-expression engine ------------===//

#include "fuzz/FuzzTargets.h"

#include "support/Regex.h"
#include "support/SmallVector.h"

#include <cstring>

namespace quorl {
namespace fuzz {

// Splits the input at its first NUL into a pattern and a subject, then compiles and matches the
// pair under three flag sets. It reports a rejected pattern that has no error text, or a match
// group that lies outside the subject.
std::string fuzzRegex(const uint8_t *Data, size_t Size) {
  const char *Text = reinterpret_cast<const char *>(Data);
  const void *Nul = std::memchr(Text, '\0', Size);
  size_t PatternLen = Nul ? static_cast<const char *>(Nul) - Text : Size;
  oxil::StringRef Pattern(Text, PatternLen);
  oxil::StringRef Subject;
  // Without a NUL, PatternLen equals Size and the subject stays empty; the bytes "a\0bc" give
  // pattern "a" and subject "bc".
  if (PatternLen < Size)
    Subject = oxil::StringRef(Text + PatternLen + 1, Size - PatternLen - 1);

  const unsigned FlagSets[] = {
      oxil::Regex::NoFlags,
      oxil::Regex::CaseFold | oxil::Regex::NewlineSensitive,
      oxil::Regex::BasicSyntax};
  for (unsigned Flags : FlagSets) {
    oxil::Regex R(Pattern, Flags);
    std::string Error;
    if (!R.isValid(Error)) {
      if (Error.empty())
        return "an invalid pattern without an error text";
      // Rejecting a pattern is a valid outcome, and the next flag set may still accept it.
      continue;
    }
    oxil::SmallVector<oxil::StringRef, 4> Matches;
    if (R.match(Subject, &Matches)) {
      // Every group lies inside the subject.
      for (oxil::StringRef M : Matches)
        if (!M.empty() && (M.begin() < Subject.begin() ||
                           M.end() > Subject.end()))
          return "a match group outside the subject";
    }
  }
  return "";
}

} // namespace fuzz
} // namespace quorl
