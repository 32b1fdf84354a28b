// The test framework includes the C library's <regex.h>, whose macros share
// names with the engine's flags; the engine's header comes after it.
#include <gtest/gtest.h>

#include "support/RegexEngine.h"
#include "support/RegexProgram.h"

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The names compile either way, so without this check the rows below could silently hand the
// engine other bits than they name.
static_assert(REG_NEWLINE == 8 && REG_NOSUB == 4 && REG_EMPTY == 14,
              "the engine's own flag values");

const int ERE = REG_EXTENDED;
const int BRE = 0;

// Natural runs a program as compiled, so its length decides which state-set engine takes it; Large
// pads a short one. The two behave alike once a program already exceeds 64 words.
enum class Engine { Natural, Large };

/// Compiles Pattern and, for Engine::Large, pads the program past 64 words
/// with end words that no scan reaches, so the same program runs on the
/// byte-per-state engine.
class Program {
public:
  // The pattern is passed by its end pointer rather than by a terminating NUL, so patterns holding
  // a NUL byte compile whole. patternEnd has to be set before the call that reads it. On the early
  // returns Original stays null, which tells the destructor that nothing was swapped.
  Program(const std::string &Pattern, int Flags, Engine E) {
    Record.patternEnd = Pattern.data() + Pattern.size();
    Code = oxil_regcomp(&Record, Pattern.data(), Flags | REG_PATTERN_END);
    if (Code != 0 || E != Engine::Large)
      return;
    RegexProgram &P = *Record.compiledProgram;
    if (P.instructionCount > 64)
      return;
    // The compiled array is set aside, not freed: the destructor puts it back before the record is
    // released.
    Original = P.instructions;
    OriginalCount = P.instructionCount;
    auto *Padded = static_cast<uint64_t *>(std::malloc(80 * sizeof(uint64_t)));
    // Keeps the original words at their old indices, so positions within the program do not shift,
    // and fills the rest. A 10-word program keeps indices 0 to 9 as they were and gets OpEnd in 10
    // to 79.
    for (int I = 0; I < 80; ++I)
      Padded[I] = I < OriginalCount ? Original[I] : regexWord(OpEnd, 0);
    P.instructions = Padded;
    P.instructionCount = 80;
  }
  // Undoes the padding in order: the malloc'd copy is freed while the record still points to it,
  // then the original array and count return, and only then does oxil_regfree see the record, with
  // the array that oxil_regcomp gave it.
  ~Program() {
    if (Original) {
      std::free(Record.compiledProgram->instructions);
      Record.compiledProgram->instructions = Original;
      Record.compiledProgram->instructionCount = OriginalCount;
    }
    oxil_regfree(&Record);
  }

  oxil_regex Record = {};
  int Code;

private:
  uint64_t *Original = nullptr;
  int64_t OriginalCount = 0;
};

/// Runs a match over the bytes of Text (with REG_IN_RANGE) and renders the
/// ranges as "(s,e)(s,e)...", or "nomatch", or "error N".
std::string run(const Program &P, const std::string &Text, int ExecFlags,
                size_t Wanted) {
  if (P.Code != 0)
    return "compile error " + std::to_string(P.Code);
  // Slot 0 is needed even when Wanted is 0, because it carries the input range. The -7 filler
  // differs from the -1 of an unused group, so a slot the engine leaves alone can be told apart.
  std::vector<RegexMatchRange> Ranges(Wanted < 1 ? 1 : Wanted,
                                      RegexMatchRange{-7, -7});
  // Slot 0 works both ways: the bounds of the text go in and the whole match comes out. The
  // explicit length lets a NUL inside Text count as an ordinary byte.
  Ranges[0] = {0, int64_t(Text.size())};
  int Result = oxil_regexec(&P.Record, Text.data(), Wanted, Ranges.data(),
                            ExecFlags | REG_IN_RANGE);
  if (Result == REG_NOMATCH)
    return "nomatch";
  if (Result != 0)
    return "error " + std::to_string(Result);
  // With Wanted 0 a match gives the empty string, which still differs from "nomatch".
  std::string Out;
  for (size_t I = 0; I < Wanted; ++I)
    Out += "(" + std::to_string(Ranges[I].startOffset) + "," +
           std::to_string(Ranges[I].endOffset) + ")";
  return Out;
}

struct MatchRow {
  std::string Pattern;
  int CompileFlags;
  std::string Text;
  int ExecFlags;
  const char *Expected; // all groups plus the whole match
};

// A group that took no part is (-1,-1). In '(wee|week)(knights|night)' on 'weeknights', 'week' and
// 'night' would end at 9 but 'wee' and 'knights' reach 10, so the longer whole match decides the
// groups. The literal "a\x90\xff" "b" is split because a hex escape takes in the hex digits that
// follow it, and b is one.
const MatchRow MatchRows[] = {
    // Leftmost, then longest.
    {"a|ab", ERE, "xabc", 0, "(1,3)"},
    {"(a|ab)(c|bcd)", ERE, "abcd", 0, "(0,4)(0,1)(1,4)"},
    {"(wee|week)(knights|night)", ERE, "weeknights", 0, "(0,10)(0,3)(3,10)"},
    {"b*", ERE, "abc", 0, "(0,0)"},
    {"x*", ERE, "", 0, "(0,0)"},
    {"a+", ERE, "baaac", 0, "(1,4)"},
    {"[a-c]+", ERE, "xbcay", 0, "(1,4)"},
    {"a{2,3}", ERE, "aaaa", 0, "(0,3)"},
    {"a{2}", ERE, "abaab", 0, "(2,4)"},
    {"(ab|a)(bc|c)?", ERE, "abc", 0, "(0,3)(0,2)(2,3)"},
    {"abc", ERE, "ab", 0, "nomatch"},
    {"abc", ERE, "xxabxabc", 0, "(5,8)"},
    // Groups.
    {"(a|b)*", ERE, "ab", 0, "(0,2)(1,2)"},
    {"(a)|b", ERE, "b", 0, "(0,1)(-1,-1)"},
    {"(a)(b)?", ERE, "a", 0, "(0,1)(0,1)(-1,-1)"},
    {"()", ERE, "x", 0, "(0,0)(0,0)"},
    {"(a*)+", ERE, "aa", 0, "(0,2)(2,2)"},
    {"(a*)*", ERE, "b", 0, "(0,0)(0,0)"},
    {"x(a|b)*y", ERE, "xabay", 0, "(0,5)(3,4)"},
    {"((a)|b)+", ERE, "ab", 0, "(0,2)(1,2)(-1,-1)"},
    {"(a(b)?)+", ERE, "aba", 0, "(0,3)(2,3)(-1,-1)"},
    {"(.*)c(.*)", ERE, "abcdcef", 0, "(0,7)(0,4)(5,7)"},
    // Anchors and lines.
    {"^b", ERE, "a\nb", 0, "nomatch"},
    {"^b", ERE | REG_NEWLINE, "a\nb", 0, "(2,3)"},
    {"a$", ERE, "a\nb", 0, "nomatch"},
    {"a$", ERE | REG_NEWLINE, "a\nb", 0, "(0,1)"},
    {"^$", ERE, "", 0, "(0,0)"},
    {"^$", ERE | REG_NEWLINE, "a\n\nb", 0, "(2,2)"},
    {"^a", ERE, "a", REG_NOTBOL, "nomatch"},
    {"^a", ERE | REG_NEWLINE, "a\na", REG_NOTBOL, "(2,3)"},
    {"a$", ERE, "a", REG_NOTEOL, "nomatch"},
    {"^^a$$", ERE, "a", 0, "(0,1)"},
    {"(^a|b)", ERE, "ba", 0, "(0,1)(0,1)"},
    {"x|^", ERE, "ab", REG_NOTBOL, "nomatch"},
    {".", ERE, "\n", 0, "(0,1)"},
    {".", ERE | REG_NEWLINE, "\n", 0, "nomatch"},
    {"[^a]", ERE | REG_NEWLINE, "\nb", 0, "(1,2)"},
    {"a\nb", ERE, "a\nb", 0, "(0,3)"},
    // Word boundaries.
    {"[[:<:]]ab[[:>:]]", ERE, "x ab y", 0, "(2,4)"},
    {"[[:<:]]ab[[:>:]]", ERE, "xaby", 0, "nomatch"},
    {"[[:<:]]ab[[:>:]]", ERE, "ab", 0, "(0,2)"},
    {"[[:<:]]ab", ERE, "ab", REG_NOTBOL, "nomatch"},
    {"ab[[:>:]]", ERE, "ab", REG_NOTEOL, "nomatch"},
    {"a[[:>:]]", ERE, "a_", 0, "nomatch"},
    {"[[:<:]]b", ERE | REG_NEWLINE, "a\nb", 0, "(2,3)"},
    // Bytes.
    {"a.b", ERE, std::string("a\0b", 3), 0, "(0,3)"},
    {std::string("\0", 1), ERE, std::string("x\0", 2), 0, "(1,2)"},
    {"[\x80-\xff]+", ERE, "a\x90\xff" "b", 0, "(1,3)"},
    {"\xe9", ERE | REG_ICASE, "\xc9\xe9", 0, "(1,2)"},
    // Case folding.
    {"abc", ERE | REG_ICASE, "xABCx", 0, "(1,4)"},
    {"[a-c]+", ERE | REG_ICASE, "xAbCd", 0, "(1,4)"},
    {"[^a]", ERE | REG_ICASE, "Ab", 0, "(1,2)"},
    // Basic syntax.
    {"a\\{2\\}", BRE, "aaa", 0, "(0,2)"},
    {"\\(a*\\)b\\1", BRE, "aabaa", 0, "(0,5)(0,2)"},
    {"a+", BRE, "aa+", 0, "(1,3)"},
    {"*a", BRE, "b*a", 0, "(1,3)"},
    {"a$b", BRE, "a$b", 0, "(0,3)"},
    {"a|b", BRE, "a|b", 0, "(0,3)"},
    // Literal text.
    {"a.b", REG_LITERAL, "axb a.b", 0, "(4,7)"},
    // Back-references.
    {"(a*)\\1", ERE, "aaaa", 0, "(0,4)(0,2)"},
    {"(a)\\1", ERE, "ab", 0, "nomatch"},
    {"(.)\\1", ERE, "abccd", 0, "(2,4)(2,3)"},
    {"(a|b)\\1", ERE, "abba", 0, "(1,3)(1,2)"},
    {"(a*)b\\1", ERE, "aaba", 0, "(1,4)(1,2)"},
    {"(a+)\\1*x", ERE, "aaaax", 0, "(0,5)(0,4)"},
    {"^()\\1", ERE | REG_NEWLINE, "a\n", REG_NOTBOL, "(2,2)(-1,-1)"},
    {"(a)?\\1", ERE, "b", 0, "nomatch"},
    {"((a)|b)\\2", ERE, "baa", 0, "(1,3)(1,2)(1,2)"},
    {"(x)*\\1", ERE, "xxxy", 0, "(0,3)(1,2)"},
    {"(ab)(cd)\\2\\1", ERE, "zabcdcdab", 0, "(1,9)(1,3)(3,5)"},
    {"^(.*)\\1$", ERE, "abcabc", 0, "(0,6)(0,3)"},
    {"[[:<:]](a)\\1[[:>:]]", ERE, "aaa aa", 0, "(4,6)(4,5)"},
    {"(^a)\\1", ERE, "aa", 0, "nomatch"},
};

TEST(RegexMatcherTest, Table) {
  for (Engine E : {Engine::Natural, Engine::Large}) {
    for (const MatchRow &R : MatchRows) {
      Program P(R.Pattern, R.CompileFlags, E);
      // One slot for the whole match plus one for each group, which is why Expected lists them
      // all.
      size_t Wanted = P.Record.subexpressionCount + 1;
      EXPECT_EQ(R.Expected, run(P, R.Text, R.ExecFlags, Wanted))
          << "pattern '" << R.Pattern << "' text '" << R.Text << "' engine "
          << (E == Engine::Large ? "large" : "small");
    }
  }
}

TEST(RegexMatcherTest, RangeCounts) {
  // Fewer ranges than groups, more than groups, and none at all.
  for (Engine E : {Engine::Natural, Engine::Large}) {
    Program P("(a)(b)", ERE, E);
    EXPECT_EQ("(1,3)", run(P, "xab", 0, 1));
    EXPECT_EQ("(1,3)(1,2)", run(P, "xab", 0, 2));
    // Slots past the last group are written as -1, not left at the filler: two groups and five
    // slots leave two such pairs.
    EXPECT_EQ("(1,3)(1,2)(2,3)(-1,-1)(-1,-1)", run(P, "xab", 0, 5));
    EXPECT_EQ("", run(P, "xab", 0, 0));
    EXPECT_EQ("nomatch", run(P, "xba", 0, 0));

    // A back-reference goes through the backtracking matcher, so the range counts are tried there
    // as well.
    Program Backref("(a)\\1", ERE, E);
    EXPECT_EQ("", run(Backref, "xaa", 0, 0));
    EXPECT_EQ("nomatch", run(Backref, "xab", 0, 0));
    EXPECT_EQ("(1,3)", run(Backref, "xaa", 0, 1));
  }
  // Under REG_NOSUB nothing is reported, whatever is asked.
  Program NoSub("(a)", ERE | REG_NOSUB, Engine::Natural);
  // Slot 0 still holds the input range (0,3) and slot 1 the filler, which shows that the
  // successful match wrote to neither.
  EXPECT_EQ("(0,3)(-7,-7)", run(NoSub, "xab", 0, 2));
}

TEST(RegexMatcherTest, TextForms) {
  Program P("b+", ERE, Engine::Natural);
  // Without REG_IN_RANGE the text ends at its first NUL.
  RegexMatchRange Range[1];
  EXPECT_EQ(0, oxil_regexec(&P.Record, "abbc", 1, Range, 0));
  EXPECT_EQ(1, Range[0].startOffset);
  EXPECT_EQ(3, Range[0].endOffset);
  EXPECT_EQ(REG_NOMATCH, oxil_regexec(&P.Record, "a\0bb", 1, Range, 0));

  // A range inside the text: offsets still count from the text pointer, and
  // the range's ends are the text's ends for the anchors.
  const char *Text = "bbabbbab";
  // Offsets 3 to 5 hold 'bbb'. The b's at 0 and 1 would match first if the start were ignored, and
  // the result would be (0,2).
  Range[0] = {3, 6};
  EXPECT_EQ(0, oxil_regexec(&P.Record, Text, 1, Range, REG_IN_RANGE));
  EXPECT_EQ(3, Range[0].startOffset);
  EXPECT_EQ(6, Range[0].endOffset);
  Program Anchored("^b$", ERE, Engine::Natural);
  // The b at offset 4 has a b on either side, so '^b$' can match only if the range's ends count as
  // the text's ends.
  Range[0] = {4, 5};
  EXPECT_EQ(0, oxil_regexec(&Anchored.Record, Text, 1, Range, REG_IN_RANGE));
  EXPECT_EQ(4, Range[0].startOffset);
  // The range is set again before the call because a match overwrites slot 0.
  Range[0] = {4, 5};
  EXPECT_EQ(REG_NOMATCH, oxil_regexec(&Anchored.Record, Text, 1, Range,
                                      REG_IN_RANGE | REG_NOTBOL));
  Range[0] = {5, 5};
  EXPECT_EQ(REG_NOMATCH,
            oxil_regexec(&Anchored.Record, Text, 1, Range, REG_IN_RANGE));

  // Unknown execution bits are ignored.
  EXPECT_EQ(0, oxil_regexec(&P.Record, "abbc", 1, Range, 64));
}

TEST(RegexMatcherTest, RefusedCalls) {
  RegexMatchRange Range[1] = {{3, 2}};
  Program P("a", ERE, Engine::Natural);
  EXPECT_EQ(REG_INVARG,
            oxil_regexec(&P.Record, "aaaa", 1, Range, REG_IN_RANGE));

  oxil_regex Empty = {};
  EXPECT_EQ(REG_BADPAT, oxil_regexec(&Empty, "a", 0, Range, 0));
  oxil_regex Freed = {};
  ASSERT_EQ(0, oxil_regcomp(&Freed, "a", REG_EXTENDED));
  // Freeing has to leave the record recognisable as unusable; a live one would match 'a' here.
  oxil_regfree(&Freed);
  EXPECT_EQ(REG_BADPAT, oxil_regexec(&Freed, "a", 0, Range, 0));
}

TEST(RegexMatcherTest, LongLiteralRunsOnLargeEngine) {
  std::string Literal(63, 'x');
  Literal[10] = 'y';
  Program P(Literal, ERE, Engine::Natural);
  ASSERT_EQ(0, P.Code);
  EXPECT_GT(P.Record.compiledProgram->instructionCount, 64);
  // The 62-byte prefix fails only at the last byte, where the q stands. 2 + 62 + 1 puts the full
  // literal at 65, ending at 65 + 63 = 128.
  std::string Text = "zz" + Literal.substr(0, 62) + "q" + Literal + "zz";
  EXPECT_EQ("(65,128)", run(P, Text, 0, 1));
  EXPECT_EQ("nomatch", run(P, Literal.substr(1), 0, 1));

  Program Groups("(" + Literal + ")|(a)", ERE, Engine::Natural);
  EXPECT_EQ("(1,64)(1,64)(-1,-1)", run(Groups, "b" + Literal, 0, 3));
  // The leftmost match wins over the longer one: 'a' at 0 beats the 63 bytes starting at 1.
  EXPECT_EQ("(0,1)(-1,-1)(0,1)", run(Groups, "a" + Literal, 0, 3));
}

TEST(RegexMatcherTest, RandomPatternsAgreeOnBothEngines) {
  // Random sequences of syntax pieces, valid or not, in every syntax: the
  // two state-set engines must give the same result, and every reported
  // range must lie inside the text (groups inside the whole match).
  const char *const Pieces[] = {
      "a",       "b",     "a",     "b",      ".",           "(",
      ")",       "*",     "+",     "?",      "|",           "^",
      "$",       "[ab]",  "[^a]",  "\\1",    "\\2",         "{1,2}",
      "{2}",     "{0,}",  "\\(",   "\\)",    "\\{1,2\\}",     "[[:<:]]",
      "[[:>:]]", "\\n",   "{",     "-",      "[[:alpha:]]", "\\",
      "(a|b)",   "(a*)",  "\\(a*\\)", "(^a|b$)"};
  const int FlagSets[] = {ERE, ERE | REG_ICASE, ERE | REG_NEWLINE, BRE,
                          BRE | REG_NEWLINE};
  // The fixed seed makes std::mt19937 give the same sequence in each run, so a failure can be
  // repeated.
  std::mt19937 Random(1176);
  for (int I = 0; I < 8000; ++I) {
    std::string Pattern;
    for (unsigned N = 1 + Random() % 8; N > 0; --N)
      Pattern += Pieces[Random() % (sizeof(Pieces) / sizeof(Pieces[0]))];
    int Flags = FlagSets[Random() % 5];
    Program Small(Pattern, Flags, Engine::Natural);
    Program Large(Pattern, Flags, Engine::Large);
    ASSERT_EQ(Small.Code, Large.Code);
    if (Small.Code != 0) {
      EXPECT_GE(Small.Code, REG_ECOLLATE) << Pattern;
      EXPECT_LE(Small.Code, REG_EMPTY) << Pattern;
      continue;
    }
    size_t Wanted = Small.Record.subexpressionCount + 1;
    for (int J = 0; J < 6; ++J) {
      std::string Text;
      for (unsigned N = Random() % 9; N > 0; --N)
        Text += "ab\n{-"[Random() % 5];
      int ExecFlags = J == 5 ? REG_NOTBOL | REG_NOTEOL : 0;
      std::string Expected = run(Small, Text, ExecFlags, Wanted);
      EXPECT_EQ(Expected, run(Large, Text, ExecFlags, Wanted))
          << "pattern '" << Pattern << "' flags " << Flags << " text '" << Text
          << "'";
      if (Expected == "nomatch")
        continue;
      // run gives only text, so the match is repeated to get the numbers for the range checks.
      std::vector<RegexMatchRange> Ranges(Wanted);
      Ranges[0] = {0, int64_t(Text.size())};
      // Both engines could agree on an error text above; this is where that would fail.
      ASSERT_EQ(0, oxil_regexec(&Small.Record, Text.data(), Wanted,
                                Ranges.data(), ExecFlags | REG_IN_RANGE))
          << Pattern;
      EXPECT_LE(0, Ranges[0].startOffset) << Pattern << " / " << Text;
      EXPECT_LE(Ranges[0].startOffset, Ranges[0].endOffset);
      EXPECT_LE(Ranges[0].endOffset, int64_t(Text.size()));
      for (size_t G = 1; G < Wanted; ++G) {
        // Only a pair of two -1 values means an unused group. A half-set pair such as (-1,2) falls
        // through and fails the bounds below.
        if (Ranges[G].startOffset == -1 && Ranges[G].endOffset == -1)
          continue;
        EXPECT_LE(Ranges[0].startOffset, Ranges[G].startOffset)
            << "pattern '" << Pattern << "' text '" << Text << "' group " << G;
        EXPECT_LE(Ranges[G].startOffset, Ranges[G].endOffset)
            << "pattern '" << Pattern << "' text '" << Text << "' group " << G;
        EXPECT_LE(Ranges[G].endOffset, Ranges[0].endOffset)
            << "pattern '" << Pattern << "' text '" << Text << "' group " << G;
      }
    }
  }
}

TEST(RegexMatcherTest, DeepBacktrackingIsRefused) {
  // The backtracking matcher recurses once per loop pass; a text long
  // enough to exhaust the stack gets "out of memory" instead.
  Program P("(a)\\1b*c", ERE, Engine::Natural);
  std::string Short = "aa" + std::string(1000, 'b') + "c";
  EXPECT_EQ("(0,1003)(0,1)", run(P, Short, 0, 2));
  // The pattern describes this text too, all 200003 bytes of it; what is checked is an error
  // return in place of a crash.
  std::string Long = "aa" + std::string(200000, 'b') + "c";
  EXPECT_EQ("error 12", run(P, Long, 0, 2));
}

} // namespace
