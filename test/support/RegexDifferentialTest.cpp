// Differential test of the regular-expression engine against the C
// library's POSIX engine, over generated patterns and subjects on which the
// two are meant to agree.
//
// Intended differences, kept out of the generated table:
// - Empty patterns, empty branches ('a|', '(|a)') and empty groups in basic
//   syntax are refused here with REG_EMPTY; the C library accepts them.
// - Escapes: every escaped ordinary byte is that byte here ('\w', '\<', and
//   in basic syntax '\+', '\?', '\|'); the C library gives them meanings.
// - Word anchors are written '[[:<:]]' and '[[:>:]]' here; the C library
//   has no such classes.
// - A repetition operator after another ('a**', 'a+?') or after '^' is
//   refused here with REG_BADRPT.
// - Groups inside a repetition report the range found when the iterations
//   are taken one by one, each as long as possible; the last iteration
//   wins, even an empty one ('(a*)+' on 'aa' gives group 1 at (2,2)). The
//   C library's choice among such decompositions differs, so groups are
//   compared only for patterns without a group under a repetition.
// - A group holding an alternation gets the longest span that lets the rest
//   match ('x(a|ab)b*' on 'xabb': group 1 at (1,3)); the C library
//   sometimes settles for a shorter branch. Groups are compared only for
//   patterns without an alternation inside a group.
// - Character classes and case folding follow ASCII, ranges order bytes as
//   signed values; the C library follows the locale. Only ASCII is used.
// - Back-references are not generated: the two engines search them in
//   different orders.
// - The flag values differ (REG_NEWLINE and REG_NOSUB are swapped); the
//   oracle takes booleans.

#include <gtest/gtest.h>

#include "support/RegexEngine.h"
#include "test/support/RegexPosixOracle.h"

#include <random>
#include <string>
#include <vector>

namespace {

static_assert(REG_NEWLINE == 8 && REG_NOSUB == 4,
              "the engine's own flag values");

/// Builds random patterns in extended or basic syntax over a small
/// alphabet; records whether a group sits under a repetition.
class PatternGenerator {
public:
  PatternGenerator(std::mt19937 &Random, bool Extended)
      : random(Random), extended(Extended) {}

  std::string pattern() {
    groupUnderRepetition = false;
    alternationInGroup = false;
    std::string P;
    if (chance(15))
      P += '^';
    P += extended ? alternation(0, false) : branch(0, false);
    if (chance(15))
      P += '$';
    return P;
  }

  bool groupUnderRepetition = false;
  bool alternationInGroup = false;

private:
  bool chance(unsigned Percent) { return random() % 100 < Percent; }
  unsigned pick(unsigned N) { return unsigned(random() % N); }

  std::string alternation(int Depth, bool Repeated) {
    std::string P = branch(Depth, Repeated);
    for (unsigned I = 0, N = pick(3); I < N && chance(40); ++I) {
      P += "|" + branch(Depth, Repeated);
      if (Depth > 0)
        alternationInGroup = true;
    }
    return P;
  }

  std::string branch(int Depth, bool Repeated) {
    std::string P;
    for (unsigned I = 0, N = 1 + pick(3); I < N; ++I)
      P += piece(Depth, Repeated);
    return P;
  }

  std::string piece(int Depth, bool Repeated) {
    // Decide the repetition first so the atom knows whether it is repeated.
    std::string Rep;
    switch (pick(8)) {
    case 0:
      Rep = "*";
      break;
    case 1:
      Rep = extended ? "+" : "*";
      break;
    case 2:
      Rep = extended ? "?" : "";
      break;
    case 3: {
      unsigned M = pick(3), N = M + pick(3);
      std::string Bounds = std::to_string(M);
      switch (pick(3)) {
      case 0:
        break;
      case 1:
        Bounds += ",";
        break;
      default:
        Bounds += "," + std::to_string(N);
        break;
      }
      // 'x{0}' alone would leave the pattern empty.
      if (Bounds == "0" || Bounds == "0,0")
        Bounds = "1";
      Rep = extended ? "{" + Bounds + "}" : "\\{" + Bounds + "\\}";
      break;
    }
    default:
      break;
    }
    return atom(Depth, Repeated || !Rep.empty()) + Rep;
  }

  std::string atom(int Depth, bool Repeated) {
    static const char *const Simple[] = {"a", "b", "c", ".", "[ab]", "[^a]",
                                         "[a-c]", "[[:alpha:]]"};
    if (Depth < 2 && chance(25)) {
      if (Repeated)
        groupUnderRepetition = true;
      if (extended)
        return "(" + alternation(Depth + 1, Repeated) + ")";
      return "\\(" + branch(Depth + 1, Repeated) + "\\)";
    }
    return Simple[pick(sizeof(Simple) / sizeof(Simple[0]))];
  }

  std::mt19937 &random;
  bool extended;
};

std::string subject(std::mt19937 &Random, const char *Alphabet) {
  std::string S;
  size_t Size = std::char_traits<char>::length(Alphabet);
  for (unsigned I = 0, N = unsigned(Random() % 8); I < N; ++I)
    S += Alphabet[Random() % Size];
  return S;
}

std::string render(const std::vector<std::pair<long, long>> &Ranges) {
  std::string Out;
  for (const auto &R : Ranges)
    Out += "(" + std::to_string(R.first) + "," + std::to_string(R.second) + ")";
  return Out;
}

struct Mode {
  const char *Name;
  bool Extended, IgnoreCase, Newline, NotBol;
  const char *Alphabet;
};

TEST(RegexDifferentialTest, AgreesWithPosixEngine) {
  const Mode Modes[] = {
      {"extended", true, false, false, false, "abc"},
      {"extended, case folding", true, true, false, false, "abcAB"},
      {"extended, newline-sensitive", true, false, true, false, "ab\n"},
      {"extended, not at line start", true, false, true, true, "ab\n"},
      {"basic", false, false, false, false, "abc"},
  };
  std::mt19937 Random(20261221);
  for (const Mode &M : Modes) {
    PatternGenerator Generator(Random, M.Extended);
    for (int PatternIndex = 0; PatternIndex < 400; ++PatternIndex) {
      std::string Pattern = Generator.pattern();
      bool CompareGroups =
          !Generator.groupUnderRepetition && !Generator.alternationInGroup;
      int Flags = (M.Extended ? REG_EXTENDED : 0) |
                  (M.IgnoreCase ? REG_ICASE : 0) |
                  (M.Newline ? REG_NEWLINE : 0);
      oxil_regex Record = {};
      ASSERT_EQ(0, oxil_regcomp(&Record, Pattern.c_str(), Flags))
          << M.Name << " pattern '" << Pattern << "'";
      size_t Wanted = Record.subexpressionCount + 1;
      posix_oracle::Options O;
      O.Extended = M.Extended;
      O.IgnoreCase = M.IgnoreCase;
      O.Newline = M.Newline;
      O.NotBol = M.NotBol;
      for (int SubjectIndex = 0; SubjectIndex < 12; ++SubjectIndex) {
        std::string Text = subject(Random, M.Alphabet);
        posix_oracle::Outcome Expected =
            posix_oracle::match(Pattern, Text, O, Wanted);
        ASSERT_TRUE(Expected.Compiled) << "oracle refused '" << Pattern << "'";
        std::vector<RegexMatchRange> Ranges(Wanted);
        Ranges[0] = {0, long(Text.size())};
        int Result = oxil_regexec(&Record, Text.data(), Wanted, Ranges.data(),
                                  REG_IN_RANGE | (M.NotBol ? REG_NOTBOL : 0));
        ASSERT_TRUE(Result == 0 || Result == REG_NOMATCH) << Result;
        std::vector<std::pair<long, long>> Actual;
        if (Result == 0)
          for (size_t I = 0; I < (CompareGroups ? Wanted : 1); ++I)
            Actual.emplace_back(long(Ranges[I].startOffset),
                                long(Ranges[I].endOffset));
        if (!CompareGroups && Expected.Matched)
          Expected.Ranges.resize(1);
        EXPECT_EQ(Expected.Matched, Result == 0)
            << M.Name << " pattern '" << Pattern << "' text '" << Text << "'";
        EXPECT_EQ(render(Expected.Ranges), render(Actual))
            << M.Name << " pattern '" << Pattern << "' text '" << Text << "'";
      }
      oxil_regfree(&Record);
    }
  }
}

} // namespace
