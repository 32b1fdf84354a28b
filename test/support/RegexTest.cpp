/*
 * Checks the Regex wrapper class: its match results, its error texts and what moving does to it.
 * The helper render turns the views of one match into a string, so a table row can state the whole
 * result at once. A pattern that fails to compile shows in isValid and again in match. match
 * answers false both for no match and for an engine failure; the error string, empty in the first
 * case, tells them apart.
 */
#include "support/Regex.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace oxil;

namespace {

/// The views as "[a][b][-]" ("-" for a view with no data), or "no match".
std::string render(const Regex &R, StringRef Text) {
  SmallVector<StringRef, 4> Matches;
  if (!R.match(Text, &Matches))
    return "no match";
  std::string Out;
  for (StringRef M : Matches) {
    // A null data pointer marks a group that took no part, while a group that matched nothing has
    // data and length 0: '(a)|(b)' on 'ab' gives [-] for the second group, '()' gives [].
    if (!M.data()) {
      Out += "[-]";
      continue;
    }
    EXPECT_TRUE(M.data() >= Text.data() &&
                M.data() + M.size() <= Text.data() + Text.size())
        << "view outside the text";
    Out += "[" + std::string(M.data(), M.size()) + "]";
  }
  return Out;
}

// '(_test)?$' on 'foo_TEST' matches at 3, since at offsets 0 to 2 neither '_test' nor the end of
// the text follows. 'b$' fails on the text with a NUL because that byte, not the end, comes after
// b.
TEST(RegexTest, Matches) {
  struct Row {
    std::string Pattern;
    unsigned Flags;
    std::string Text;
    std::string Expected;
  } Rows[] = {
      {"(a)|(b)", Regex::NoFlags, "ab", "[a][a][-]"},
      {"()", Regex::NoFlags, "x", "[][]"},
      {"abc", Regex::CaseFold, "xABCx", "[ABC]"},
      {"abc", Regex::NoFlags, "xABCx", "no match"},
      {"^b", Regex::NoFlags, "a\nb", "no match"},
      {"^b", Regex::NewlineSensitive, "a\nb", "[b]"},
      {"a.c", Regex::NewlineSensitive, "a\nc abc", "[abc]"},
      {"a\\{2\\}", Regex::BasicSyntax, "xaaa", "[aa]"},
      {"a+", Regex::BasicSyntax, "aa+", "[a+]"},
      {"\\(x\\)*y", Regex::BasicSyntax | Regex::CaseFold, "XXY", "[XXY][X]"},
      {"^(.*)\\.(h|hpp)$", Regex::NoFlags, "foo.bar.hpp",
       "[foo.bar.hpp][foo.bar][hpp]"},
      {"(_test)?$", Regex::CaseFold, "foo_TEST", "[_TEST][_TEST]"},
      // NUL bytes are ordinary, in the pattern and in the text.
      {std::string("a\0b", 3), Regex::NoFlags, std::string("xa\0b", 4),
       std::string("[a\0b]", 5)},
      {"b$", Regex::NoFlags, std::string("ab\0c", 4), "no match"},
      {"c$", Regex::NoFlags, std::string("ab\0c", 4), "[c]"},
      {"x*", Regex::NoFlags, "", "[]"},
  };
  for (const Row &R : Rows) {
    Regex RE(R.Pattern, R.Flags);
    std::string Error;
    // An assertion, so a pattern that does not compile ends the test with its message instead of a
    // misleading match failure.
    ASSERT_TRUE(RE.isValid(Error)) << R.Pattern << ": " << Error;
    EXPECT_EQ(R.Expected, render(RE, R.Text))
        << "pattern '" << R.Pattern << "' text '" << R.Text << "'";
  }
}

TEST(RegexTest, ViewsPointIntoTheText) {
  Regex RE("b(c)");
  std::string Text = "abcd";
  SmallVector<StringRef, 2> Matches;
  ASSERT_TRUE(RE.match(Text, &Matches));
  ASSERT_EQ(2u, Matches.size());
  // Pointers are compared, not contents: an equal copy elsewhere would pass a text comparison. 'b'
  // is at 1 and the group's 'c' at 2.
  EXPECT_EQ(Text.data() + 1, Matches[0].data());
  EXPECT_EQ(2u, Matches[0].size());
  EXPECT_EQ(Text.data() + 2, Matches[1].data());

  // "()" matches empty at offset 0: both views have data and no length.
  Regex Empty("()");
  // The vector still holds the two views of the first match; they are replaced, not added to.
  ASSERT_TRUE(Empty.match(Text, &Matches));
  ASSERT_EQ(2u, Matches.size());
  EXPECT_EQ(Text.data(), Matches[0].data());
  EXPECT_EQ(Text.data(), Matches[1].data());
  EXPECT_TRUE(Matches[1].empty());
}

TEST(RegexTest, ManyGroupsLeaveTheInlineRanges) {
  Regex RE("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)");
  SmallVector<StringRef, 4> Matches;
  ASSERT_TRUE(RE.match("xabcdefghijy", &Matches));
  // The whole match and ten groups exceed the vector's four inline elements, so it has to grow.
  ASSERT_EQ(11u, Matches.size());
  EXPECT_EQ("abcdefghij", Matches[0]);
  for (unsigned I = 1; I <= 10; ++I)
    EXPECT_EQ(std::string(1, char('a' + I - 1)), Matches[I]) << "group " << I;
}

TEST(RegexTest, NoMatchLeavesTheViews) {
  Regex RE("z(z)");
  SmallVector<StringRef, 2> Matches;
  Matches.push_back("kept");
  std::string Error = "old text";
  // On no match the vector is left as it was but the error string is cleared.
  EXPECT_FALSE(RE.match("abc", &Matches, &Error));
  ASSERT_EQ(1u, Matches.size());
  EXPECT_EQ("kept", Matches[0]);
  EXPECT_EQ("", Error);

  // A successful match also clears a message left from before.
  Error = "old text";
  EXPECT_TRUE(RE.match("zz", nullptr, &Error));
  EXPECT_EQ("", Error);
}

TEST(RegexTest, InvalidPatterns) {
  struct Row {
    const char *Pattern;
    unsigned Flags;
    const char *Message;
  } Rows[] = {
      {"", Regex::NoFlags, "empty (sub)expression"},
      {"a|", Regex::NoFlags, "empty (sub)expression"},
      {"(|a)", Regex::NoFlags, "empty (sub)expression"},
      {"", Regex::BasicSyntax, "empty (sub)expression"},
      {"(a", Regex::NoFlags, "parentheses not balanced"},
      {"\\(a", Regex::BasicSyntax, "parentheses not balanced"},
      {"[a", Regex::NoFlags, "brackets ([ ]) not balanced"},
      {"a{3,2}", Regex::NoFlags, "invalid repetition count(s)"},
      {"a**", Regex::NoFlags, "repetition-operator operand invalid"},
      {"\\", Regex::NoFlags, "trailing backslash (\\)"},
      {"(a)\\2", Regex::NoFlags, "invalid backreference number"},
      {"[[:word:]]", Regex::NoFlags, "invalid character class"},
  };
  for (const Row &R : Rows) {
    Regex RE(R.Pattern, R.Flags);
    std::string Error;
    EXPECT_FALSE(RE.isValid(Error)) << R.Pattern;
    EXPECT_EQ(R.Message, Error) << R.Pattern;
    // match always fails and replaces whatever the string held.
    std::string MatchError = "something else entirely";
    SmallVector<StringRef, 1> Matches;
    EXPECT_FALSE(RE.match("aaa", &Matches, &MatchError)) << R.Pattern;
    EXPECT_EQ(R.Message, MatchError) << R.Pattern;
    EXPECT_TRUE(Matches.empty());
    EXPECT_FALSE(RE.match("aaa"));
  }
}

TEST(RegexTest, MovedFromIsInvalid) {
  Regex Source("a(b)");
  Regex Target(std::move(Source));
  std::string Error;
  EXPECT_TRUE(Target.isValid(Error));
  EXPECT_TRUE(Target.match("ab"));
  // Reading the moved-from object is deliberate: it has to answer as an invalid pattern with a
  // general message, not fail in use.
  EXPECT_FALSE(Source.isValid(Error));
  EXPECT_EQ("invalid regular expression", Error);
  EXPECT_FALSE(Source.match("ab", nullptr, &Error));
  EXPECT_EQ("invalid regular expression", Error);

  // Move assignment releases the old pattern and takes the new one.
  Regex Other("x");
  Other = std::move(Target);
  EXPECT_TRUE(Other.match("ab"));
  // The old pattern would match 'x', so this shows it is gone.
  EXPECT_FALSE(Other.match("x"));
  EXPECT_FALSE(Target.isValid(Error));

  // A vector of patterns survives its growth.
  SmallVector<Regex, 1> Patterns;
  // With room for one element inline, four pushes force a reallocation that moves the patterns.
  // The refused '(c' has to keep its own message through that, not the moved-from one.
  for (const char *P : {"a", "b", "(c", "d"})
    Patterns.push_back(Regex(P));
  EXPECT_TRUE(Patterns[1].match("b"));
  EXPECT_FALSE(Patterns[2].isValid(Error));
  EXPECT_EQ("parentheses not balanced", Error);
  EXPECT_TRUE(Patterns[3].match("xd"));
}

TEST(RegexTest, EngineFailureIsReported) {
  // The back-reference matcher gives up on a path this deep with "out of
  // memory"; match reports it as a failure with the engine's text.
  Regex RE("(a)\\1b*c");
  std::string Text = "aa" + std::string(200000, 'b') + "c";
  std::string Error;
  SmallVector<StringRef, 2> Matches;
  EXPECT_FALSE(RE.match(Text, &Matches, &Error));
  EXPECT_EQ("out of memory", Error);
  EXPECT_TRUE(Matches.empty());
  // The same object stays usable after the failure, and the next success clears the message.
  EXPECT_TRUE(RE.match("aabbbc", &Matches, &Error));
  EXPECT_EQ("", Error);
}

} // namespace
