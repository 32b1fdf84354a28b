/*
 * Checks the value type for a single text edit: its printed form, whether it can be applied, its
 * ordering, the overlap of ranges and the error that reports a conflict. The parts lean on each
 * other, as the error message is built from the printed form of the edits it carries. The tests
 * are tables of literal cases, several of them at the top of the 32-bit range, where sums of
 * offset and length could wrap.
 */
#include "tooling/Replacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace quorl::tooling;

namespace {

// The form is path, offset, length after a plus sign, then the text in quotes. The text is not
// escaped, so a line break in it stays a line break, and an empty path leaves nothing before the
// first colon.
TEST(ReplacementTest, ToString) {
  struct Case {
    Replacement R;
    const char *Expected;
  } Cases[] = {
      {Replacement("a.cc", 3, 2, "xy"), "a.cc: 3:+2:\"xy\""},
      {Replacement("a.cc", 7, 4, ""), "a.cc: 7:+4:\"\""},
      {Replacement("dir/b.h", 0, 0, "#include <x>\n"),
       "dir/b.h: 0:+0:\"#include <x>\n\""},
      {Replacement("", 4294967295u, 0, "q"), ": 4294967295:+0:\"q\""},
  };
  for (const Case &C : Cases)
    EXPECT_EQ(C.Expected, C.R.toString());
}

// What decides is the path: without one, even an edit with a length and a text cannot be applied.
TEST(ReplacementTest, Applicability) {
  EXPECT_FALSE(Replacement().isApplicable());
  EXPECT_FALSE(Replacement("", 0, 1, "x").isApplicable());
  EXPECT_TRUE(Replacement("f", 0, 1, "x").isApplicable());
}

// Offset decides first, then length, path and text. Path "b" with length 0 thus comes before path
// "a" with length 1 at the same offset, and text "ab" before "b" although it is longer.
TEST(ReplacementTest, OrderByOffsetLengthPathText) {
  // Listed in ascending order; every pair must compare accordingly.
  std::vector<Replacement> Ordered = {
      Replacement("b", 0, 0, "z"),   Replacement("a", 0, 1, "z"),
      Replacement("a", 1, 0, "z"),   Replacement("a", 1, 2, "b"),
      Replacement("b", 1, 2, "a"),   Replacement("b", 1, 2, "ab"),
      Replacement("b", 1, 2, "b"),   Replacement("a", 2, 0, ""),
      Replacement("f", 4294967295u, 0, "#include <a>"),
      Replacement("f", 4294967295u, 0, "#include <b>"),
  };
  for (size_t I = 0; I < Ordered.size(); ++I)
    for (size_t J = 0; J < Ordered.size(); ++J) {
      // Runs over both orders of a pair and over each edit with itself, so an edit must not be
      // less than itself and distinct rows must not be equal.
      EXPECT_EQ(I < J, Ordered[I] < Ordered[J]) << I << " " << J;
      EXPECT_EQ(I == J, Ordered[I] == Ordered[J]) << I << " " << J;
    }
  // Strings compare as unsigned bytes.
  EXPECT_TRUE(Replacement("f", 0, 0, "a") < Replacement("f", 0, 0, "\xff"));
}

// The rows agree with one rule: two ranges overlap when each starts before the other ends. An
// empty range at 2 lies within 0 to 5, since 2 is below 5 and 0 is below 2; at 0 or at 5 one of
// these comparisons fails.
TEST(ReplacementTest, RangeOverlap) {
  struct Case {
    Range A, B;
    bool Overlap;
  } Cases[] = {
      {{0, 5}, {5, 3}, false}, // touching
      {{0, 5}, {4, 3}, true},
      {{2, 0}, {0, 5}, true},  // empty range strictly inside
      {{0, 0}, {0, 5}, false}, // empty range at the start
      {{5, 0}, {0, 5}, false}, // empty range at the end
      {{3, 0}, {3, 0}, false},
      {{1, 2}, {0, 10}, true},
      {{0, 4294967295u}, {4294967294u, 1}, true}, // no wrap-around
      {{4294967295u, 4294967295u}, {0, 1}, false},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(C.Overlap, C.A.overlapsWith(C.B))
        << C.A.getOffset() << "+" << C.A.getLength() << " / "
        << C.B.getOffset() << "+" << C.B.getLength();
    // The answer must not depend on which range is asked.
    EXPECT_EQ(C.Overlap, C.B.overlapsWith(C.A));
  }
}

TEST(ReplacementTest, ErrorMessages) {
  // One pair serves all the rows, because the error prints the kind and edits it is given and does
  // not check that they really conflict.
  Replacement New("f.cc", 2, 3, "new");
  Replacement Old("f.cc", 1, 3, "");
  struct Case {
    replacement_error Kind;
    bool WithNew;
    const char *Expected;
  } Cases[] = {
      {replacement_error::ApplyFailed, false,
       "Failed to apply a replacement.\n"
       "Existing replacement: f.cc: 1:+3:\"\""},
      {replacement_error::OtherFilePath, true,
       "The new replacement's file path is different from the file path of "
       "existing replacements\n"
       "New replacement: f.cc: 2:+3:\"new\"\n"
       "Existing replacement: f.cc: 1:+3:\"\""},
      {replacement_error::Overlap, true,
       "The new replacement overlaps with an existing replacement.\n"
       "New replacement: f.cc: 2:+3:\"new\"\n"
       "Existing replacement: f.cc: 1:+3:\"\""},
      {replacement_error::SameInsertPoint, true,
       "The new insertion has the same insert location as an existing "
       "replacement.\n"
       "New replacement: f.cc: 2:+3:\"new\"\n"
       "Existing replacement: f.cc: 1:+3:\"\""},
      // Kinds past the table take the last text.
      {replacement_error(7), false,
       "The new insertion has the same insert location as an existing "
       "replacement.\n"
       "Existing replacement: f.cc: 1:+3:\"\""},
  };
  for (const Case &C : Cases) {
    // The shorter constructor carries only the existing edit, so the message has no line for a new
    // one.
    oxil::Error E = C.WithNew ? oxil::make_error<ReplacementError>(C.Kind, New, Old)
                              : oxil::make_error<ReplacementError>(C.Kind, Old);
    // The cast on the next line is unchecked, so the type has to be confirmed first.
    ASSERT_TRUE(E.isA<ReplacementError>());
    const auto *Payload = static_cast<const ReplacementError *>(E.getPayload());
    EXPECT_EQ(C.Kind, Payload->get());
    EXPECT_EQ(C.WithNew, Payload->getNewReplacement().hasValue());
    ASSERT_TRUE(Payload->getExistingReplacement().hasValue());
    EXPECT_EQ(Old, *Payload->getExistingReplacement());
    EXPECT_EQ(oxil::inconvertibleErrorCode(), Payload->convertToErrorCode());
    // Comes last because it moves the error away, and the payload pointer used above belongs to
    // that error.
    EXPECT_EQ(C.Expected, oxil::toString(std::move(E)));
  }
}

} // namespace
