//===- BreakableTokenTest.cpp - Split searches and reflow tests -----------===//
//
// The routines the breakable tokens share: where a string literal or a
// comment is cut, which comment lines may be joined to the line before, and
// which comments switch formatting. Whole-file breaking and reflowing is
// covered by the golden cases test/format/*/break-*.
//
//===----------------------------------------------------------------------===//

#include "format/BreakableToken.h"

#include "format/FormatStyle.h"
#include "format/FormatToken.h"

#include "gtest/gtest.h"

using namespace quorl;
using namespace quorl::format;
using oxil::StringRef;

namespace {

const uint64_t None = StringRef::npos;

struct StringSplitCase {
  const char *Text;
  unsigned UsedColumns;
  unsigned ColumnLimit;
  uint64_t Offset; // None for no split
};

TEST(BreakableTokenTest, StringSplits) {
  const StringSplitCase Cases[] = {
      // After the last blank that fits.
      {"aaa bbb ccc", 0, 9, 8},
      // A blank at the very start is no blank to cut after, but it still
      // starts a word.
      {" aaaaaaaaaa", 0, 5, 1},
      // A path without blanks: after its last "/" that fits.
      {"usr/local/share", 0, 12, 10},
      // Neither blank nor "/": after the last punctuation.
      {"abc-defghij", 0, 8, 4},
      // A plain word: at the last character that fits.
      {"abcdefghij", 0, 5, 5},
      // Never inside an escape: "\n" counts two columns and stays whole.
      {"abcd\\nefgh", 0, 5, 4},
      {"ab\\x41\\x42cd", 0, 8, 6},
      // The columns already used count against the limit.
      {"aaa bbb ccc", 4, 9, 4},
      // Nothing fits, or nothing to cut.
      {"abc", 5, 5, None},
      {"", 0, 80, None},
      // The whole text fits: the last character is never a cut.
      {"abc", 0, 80, 2},
  };
  for (const StringSplitCase &C : Cases) {
    SCOPED_TRACE(C.Text);
    BreakableToken::Split S = getStringSplit(C.Text, C.UsedColumns,
                                             C.ColumnLimit, 8,
                                             encoding::Encoding::UTF8);
    EXPECT_EQ(C.Offset, S.first);
    EXPECT_EQ(0u, S.second); // string literals keep every byte
  }
}

struct CommentSplitCase {
  const char *Text;
  unsigned ColumnLimit;
  bool JavaScript;
  bool DecorationEndsWithStar;
  uint64_t Offset;
  unsigned Length;
};

TEST(BreakableTokenTest, CommentSplits) {
  const CommentSplitCase Cases[] = {
      // At the last blank that fits; the run of blanks is dropped.
      {"aaa bbb   ccc ddd", 12, false, false, 7, 3},
      // Not right before "1.", which would start a list item.
      {"aaa bbb 1. ccc", 10, false, false, 3, 1},
      // In JavaScript, not right before a "{type}".
      {"aaa bbb {x} ccc", 10, true, false, 3, 1},
      {"aaa bbb {x} ccc", 10, false, false, 7, 1},
      // A word longer than the limit: at the first blank after it.
      {"aaaaaaaaaaaa bb", 5, false, false, 12, 1},
      // Only blanks: no split.
      {"     ", 2, false, false, None, 0},
      // The "*" of a doc comment's opening is not cut off here.
      {"* aaaaaaaaa", 5, false, false, None, 0},
      // After a "*" decoration a "/" keeps its blank, lest it close.
      {"aaa  /b", 5, false, true, 3, 1},
      {"aaa  /b", 5, false, false, 3, 2},
      // No room at all.
      {"aaa bbb", 1, false, false, None, 0},
  };
  FormatStyle Cpp = getOXILStyle(FormatStyle::LanguageKind::Cpp);
  FormatStyle JS = getOXILStyle(FormatStyle::LanguageKind::JavaScript);
  for (const CommentSplitCase &C : Cases) {
    SCOPED_TRACE(C.Text);
    BreakableToken::Split S =
        getCommentSplit(C.Text, 0, C.ColumnLimit, 8, encoding::Encoding::UTF8,
                        C.JavaScript ? JS : Cpp, C.DecorationEndsWithStar);
    EXPECT_EQ(C.Offset, S.first);
    if (C.Offset != None) {
      EXPECT_EQ(C.Length, S.second);
    }
  }
}

TEST(BreakableTokenTest, MayReflowContent) {
  const struct {
    const char *Content;
    bool MayReflow;
  } Cases[] = {
      {"TODO: fix", false},     {"FIXME later", false},
      {"XXX odd", false},       {"@param x", false},
      {"- bullet", false},      {"+ bullet", false},
      {"* bullet", false},      {"-# item", false},
      {"1. first", false},      {"12. twelfth", false},
      {"--", false},            {"a", false},
      {"ends with \\", false},  {"  ==== ", false},
      {"word.", true},          {".a", true},
      {"100. is a number", true}, {"plain prose", true},
      {"  padded prose  ", true},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Content);
    EXPECT_EQ(C.MayReflow, mayReflowContent(C.Content));
  }
}

TEST(BreakableTokenTest, SwitchesFormatting) {
  const struct {
    const char *Text;
    bool Switches;
  } Cases[] = {
      {"// quorl-format off", true},
      {"/* quorl-format on */", true},
      {"//   quorl-format off: generated", true},
      {"/*\n quorl-format off */", true},
      {"// quorl-format", false},
      {"// format off", false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Text);
    FormatToken Tok;
    Tok.TokenText = C.Text;
    EXPECT_EQ(C.Switches, switchesFormatting(Tok));
  }
}

} // namespace
