/*
 * Tests the replacement set: what add() accepts, joins or refuses, how two sets merge into one,
 * and how positions and ranges map through a set. Tables of cases compare sets as printed text, so
 * a mismatch shows both sides in readable form. Two randomized tests run from fixed seeds; one
 * takes its expected result from plain string editing, which shares no code with merge(). Sets are
 * filled through add(), so a table that lists a conflicting set fails while it is being set up.
 */
#include "tooling/Replacements.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace quorl::tooling;

namespace {

// Differs from the kinds the tables expect (1, 2 and 3), so a single int can stand for success or
// for a particular failure.
const int NoError = -1;

/// The error kind of E (consuming it), or NoError.
int kindOf(oxil::Error E) {
  if (!E)
    return NoError;
  // This value survives only if the handler below does not run, and it matches neither NoError nor
  // an expected kind, so such a result still fails the comparison.
  int Kind = -2;
  oxil::handleAllErrors(std::move(E), [&](const ReplacementError &RE) {
    Kind = static_cast<int>(RE.get());
  });
  return Kind;
}

// Copies the edits out, so a list taken before an add() still shows the old state afterwards.
std::vector<Replacement> list(const Replacements &Rs) {
  return std::vector<Replacement>(Rs.begin(), Rs.end());
}

std::string show(const std::vector<Replacement> &Rs) {
  // One line per edit in the order given, so comparing two of these strings checks order and count
  // as well as content.
  std::string Out;
  for (const Replacement &R : Rs)
    Out += R.toString() + "\n";
  return Out;
}

/// The oracle: each edit made on a plain string, last offset first, so
/// every offset refers to the text before any edit.
std::string applyToString(std::string Text, const Replacements &Rs) {
  // Relies on the set iterating in ascending offset order, with an insertion ahead of a
  // replacement at the same offset. On "abcdef" with (1,0,"X") and (1,2,"Y") the replacement runs
  // first and gives "aYdef", then the insertion gives "aXYdef".
  for (auto I = Rs.rbegin(), E = Rs.rend(); I != E; ++I)
    Text.replace(I->getOffset(), I->getLength(),
                 I->getReplacementText().str());
  return Text;
}

// The shared file name matters: a set refuses an edit of a second file, as the "other file" case
// shows.
Replacement R(unsigned Offset, unsigned Length, const char *Text) {
  return Replacement("f.cc", Offset, Length, Text);
}

TEST(ReplacementsTest, Add) {
  struct Step {
    Replacement Add;
    // NoError, or the expected kind: 1 for an edit of another file, 2 for an overlap, 3 for
    // insertions at one offset whose order would change the text.
    int Error;
  };
  struct Case {
    const char *Name;
    std::vector<Step> Steps;
    // Listed in the set's own order, not in the order of adding: edits added at 10, 0 and 5 are
    // expected at 0, 5 and 10. Overlapping deletions become their union, so 2..6 and 4..8 give
    // offset 2, length 6.
    std::vector<Replacement> Expected;
  } Cases[] = {
      {"disjoint, any order",
       {{R(10, 2, "b"), NoError}, {R(0, 2, "a"), NoError}, {R(5, 1, ""), NoError}},
       {R(0, 2, "a"), R(5, 1, ""), R(10, 2, "b")}},
      {"equal insertions join",
       {{R(3, 0, "a"), NoError}, {R(3, 0, "a"), NoError}},
       {R(3, 0, "aa")}},
      {"insertions whose order matters",
       {{R(3, 0, "a"), NoError}, {R(3, 0, "b"), 3}},
       {R(3, 0, "a")}},
      {"insertion before a replacement at its offset",
       {{R(5, 3, "xyz"), NoError}, {R(5, 0, "ins"), NoError}},
       {R(5, 0, "ins"), R(5, 3, "xyz")}},
      {"insertion at the end of a replacement",
       {{R(5, 3, "xyz"), NoError}, {R(8, 0, "ins"), NoError}},
       {R(5, 3, "xyz"), R(8, 0, "ins")}},
      {"insertion strictly inside a replacement",
       {{R(5, 3, "xyz"), NoError}, {R(6, 0, "ins"), 2}},
       {R(5, 3, "xyz")}},
      {"insertion inside a deletion: deleted when the deletion comes second",
       {{R(5, 3, ""), NoError}, {R(6, 0, "ins"), 2}},
       {R(5, 3, "")}},
      {"deletion inside a deletion",
       {{R(5, 3, ""), NoError}, {R(6, 1, ""), NoError}},
       {R(5, 3, "")}},
      {"identical deletions",
       {{R(2, 4, ""), NoError}, {R(2, 4, ""), NoError}},
       {R(2, 4, "")}},
      {"overlapping deletions",
       {{R(2, 4, ""), NoError}, {R(4, 4, ""), NoError}},
       {R(2, 6, "")}},
      {"identical replacements from two parsing runs",
       {{R(2, 4, "new"), NoError}, {R(2, 4, "new"), NoError}},
       {R(2, 4, "new")}},
      {"same range, different texts",
       {{R(2, 4, "one"), NoError}, {R(2, 4, "two"), 2}},
       {R(2, 4, "one")}},
      {"touching replacements",
       {{R(0, 5, "a"), NoError}, {R(5, 3, "b"), NoError}},
       {R(0, 5, "a"), R(5, 3, "b")}},
      {"deletion covering two replacements",
       {{R(2, 1, "x"), NoError}, {R(6, 1, "y"), NoError}, {R(1, 8, ""), 2}},
       {R(2, 1, "x"), R(6, 1, "y")}},
      {"deletion covering two deletions",
       {{R(2, 1, ""), NoError}, {R(6, 1, ""), NoError}, {R(1, 8, ""), NoError},
        {R(20, 1, "z"), NoError}},
       {R(1, 8, ""), R(20, 1, "z")}},
      {"other file",
       {{R(0, 1, "a"), NoError},
        {Replacement("g.cc", 9, 1, "b"), 1}},
       {R(0, 1, "a")}},
      {"header insertions are never checked",
       {{R(0, 1, "a"), NoError},
        {R(4294967295u, 0, "#include <b>"), NoError},
        {R(4294967295u, 0, "#include <a>"), NoError},
        {R(4294967295u, 0, "#include <b>"), NoError}},
       {R(0, 1, "a"), R(4294967295u, 0, "#include <a>"),
        R(4294967295u, 0, "#include <b>")}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Replacements Rs;
    for (const Step &S : C.Steps) {
      // Taken before each add, because a refused edit must leave the set exactly as it was.
      std::vector<Replacement> Before = list(Rs);
      EXPECT_EQ(S.Error, kindOf(Rs.add(S.Add))) << S.Add.toString();
      if (S.Error != NoError) {
        EXPECT_EQ(show(Before), show(list(Rs))) << "failed add changed the set";
      }
    }
    // Checked once after the last step, so refused steps count here too: they must have left no
    // trace.
    EXPECT_EQ(show(C.Expected), show(list(Rs)));
  }
}

TEST(ReplacementsTest, ConflictErrorNamesBothEdits) {
  Replacements Rs(R(2, 4, "one"));
  // Byte 3 lies inside the existing 2..6, so the add is refused. The message has to print the new
  // edit first and the existing one second.
  oxil::Error E = Rs.add(R(3, 1, "two"));
  EXPECT_EQ("The new replacement overlaps with an existing replacement.\n"
            "New replacement: f.cc: 3:+1:\"two\"\n"
            "Existing replacement: f.cc: 2:+4:\"one\"",
            oxil::toString(std::move(E)));
}

TEST(ReplacementsTest, CanonicalFormAndMovedReplacements) {
  Replacements Rs;
  // An error converts to true, so ASSERT_FALSE demands that the add succeeded.
  ASSERT_FALSE(Rs.add(R(0, 2, "ab")));
  ASSERT_FALSE(Rs.add(R(2, 0, "+")));
  ASSERT_FALSE(Rs.add(R(2, 3, "cd")));
  ASSERT_FALSE(Rs.add(R(9, 1, "z")));
  // The edits 0..2, the insertion at 2 and 2..5 touch one another and fold into a single edit of
  // 0..5 with their texts joined in order. The gap from 5 to 9 keeps the last edit separate.
  EXPECT_EQ(show({R(0, 5, "ab+cd"), R(9, 1, "z")}),
            show(list(Rs.getCanonicalReplacements())));
  // An edit of the old text moved into the text after the set: 0..5
  // became 5 bytes, so 6..9 stays put; 9..10 stays one byte.
  EXPECT_EQ(R(6, 4, "q").toString(),
            Rs.getReplacementInChangedCode(R(6, 4, "q")).toString());
  // With 1..4 deleted, the edit of 2..6 loses the part inside the deletion: its start falls back
  // to 1 and its end moves from 6 to 3, which leaves length 2.
  Replacements Deleting(R(1, 3, ""));
  EXPECT_EQ(R(1, 2, "q").toString(),
            Deleting.getReplacementInChangedCode(R(2, 4, "q")).toString());
  // Order-independent merging: identical deletions fold into one...
  oxil::Expected<Replacements> Folded =
      Deleting.mergeIfOrderIndependent(R(1, 3, ""));
  ASSERT_TRUE(bool(Folded));
  EXPECT_EQ(show({R(1, 3, "")}), show(list(*Folded)));
  // ...while a replacement inside a deletion depends on the order.
  oxil::Expected<Replacements> Clash =
      Deleting.mergeIfOrderIndependent(R(2, 1, "x"));
  // Must stop the test here if a set came back, since the next line takes the error out.
  ASSERT_FALSE(bool(Clash));
  EXPECT_EQ(2, kindOf(Clash.takeError()));
}

TEST(ReplacementsTest, MergeExample) {
  Replacements First(R(0, 3, "abcd"));
  Replacements Second(R(1, 1, "x"));
  // The second set's offsets refer to the text after the first: byte 1 of "abcd" is "b", so the
  // merged edit writes "axcd" over the original 0..3. The two lines below check that an empty set
  // on either side changes nothing.
  EXPECT_EQ(show({R(0, 3, "axcd")}), show(list(First.merge(Second))));
  EXPECT_EQ(show({R(0, 3, "abcd")}), show(list(First.merge(Replacements()))));
  EXPECT_EQ(show({R(1, 1, "x")}), show(list(Replacements().merge(Second))));
}

TEST(ReplacementsTest, MergeKeepsInsertionsAtOneOffsetInTextOrder) {
  // The second set rewrites the first one's insertion and inserts after
  // it; both land at offset 0 of the original text, in that order.
  struct Case {
    // In the last case "abcdef" first becomes "aWbcYdef". There offset 3 lies between "b" and "c",
    // which is offset 2 of the original, while the edits at 4 and 5 rewrite and extend the
    // inserted "Y" and so both land at original offset 3 as "VEE".
    std::vector<Replacement> First, Second, Expected;
  } Cases[] = {
      {{R(0, 0, "Z")}, {R(0, 1, "YYY"), R(1, 0, "WWW")}, {R(0, 0, "YYYWWW")}},
      {{R(0, 0, "D")}, {R(0, 1, "WW"), R(1, 0, "WW")}, {R(0, 0, "WWWW")}},
      {{R(1, 0, "W"), R(3, 0, "Y")},
       {R(3, 0, "M"), R(4, 1, "V"), R(5, 0, "EE")},
       {R(1, 0, "W"), R(2, 0, "M"), R(3, 0, "VEE")}},
  };
  for (const Case &C : Cases) {
    Replacements First, Second;
    for (const Replacement &Each : C.First)
      ASSERT_FALSE(First.add(Each));
    for (const Replacement &Each : C.Second)
      ASSERT_FALSE(Second.add(Each));
    EXPECT_EQ(show(C.Expected), show(list(First.merge(Second))));
  }
}

/// A random conflict-free set over a text of Size bytes.
Replacements randomSet(std::mt19937 &Rng, unsigned Size) {
  Replacements Rs;
  unsigned Count = Rng() % 5;
  for (unsigned I = 0; I < Count; ++I) {
    unsigned Offset = Rng() % (Size + 1);
    // One edit in three is a pure insertion. The added 1 keeps the divisor above zero when Offset
    // equals Size, where only length 0 fits.
    unsigned Length = Rng() % 3 == 0 ? 0 : Rng() % (Size - Offset + 1);
    std::string Text(Rng() % 4, char('A' + Rng() % 26));
    // An edit that neither removes nor inserts would test nothing, so it gets a text.
    if (Length == 0 && Text.empty())
      Text = "i";
    // Conflicting edits are dropped, which keeps the set valid but may leave it with fewer than
    // Count edits.
    oxil::consumeError(Rs.add(R(Offset, Length, Text.c_str())));
  }
  return Rs;
}

TEST(ReplacementsTest, MergeAgreesWithApplyingTwice) {
  std::mt19937 Rng(1234);
  for (int Round = 0; Round < 4000; ++Round) {
    std::string Text;
    unsigned Size = Rng() % 12;
    // Each byte of the text is different, so an edit that lands in the wrong place shows in the
    // result.
    for (unsigned I = 0; I < Size; ++I)
      Text += char('a' + I);
    Replacements First = randomSet(Rng, Text.size());
    std::string Middle = applyToString(Text, First);
    // Sized by the edited text, because the second set's offsets refer to what the first set
    // produced.
    Replacements Second = randomSet(Rng, Middle.size());
    std::string Expected = applyToString(Middle, Second);
    Replacements Merged = First.merge(Second);
    // ASSERT ends the test at the first mismatch, and the printed inputs are enough to turn that
    // round into a fixed case.
    ASSERT_EQ(Expected, applyToString(Text, Merged))
        << "text " << Text << "\nfirst\n" << show(list(First)) << "second\n"
        << show(list(Second)) << "merged\n" << show(list(Merged));
  }
}

TEST(ReplacementsTest, AddKeepsTheInvariants) {
  std::mt19937 Rng(99);
  for (int Round = 0; Round < 3000; ++Round) {
    std::string Text = "0123456789";
    Replacements Rs = randomSet(Rng, Text.size());
    Replacements Before = Rs;
    unsigned Offset = Rng() % 11;
    // Offset is at most 10, so the divisor is at least 1 and the edit never reaches past the ten
    // bytes.
    unsigned Length = Rng() % (11 - Offset);
    Replacement New = R(Offset, Length, Rng() % 2 ? "" : "Q");
    oxil::Error E = Rs.add(New);
    if (E) {
      oxil::consumeError(std::move(E));
      ASSERT_EQ(Before, Rs);
      continue;
    }
    // The invariants of the set hold.
    const Replacement *Prev = nullptr;
    for (const Replacement &Cur : Rs) {
      if (Prev) {
        EXPECT_FALSE(Range(Prev->getOffset(), Prev->getLength())
                         .overlapsWith(Range(Cur.getOffset(), Cur.getLength())));
        // Checked apart from the overlap test because both ranges are empty: add() has to join or
        // refuse insertions at one offset, never keep two.
        EXPECT_FALSE(Prev->getLength() == 0 && Cur.getLength() == 0 &&
                     Prev->getOffset() == Cur.getOffset());
      }
      Prev = &Cur;
    }
  }
}

TEST(ReplacementsTest, ShiftedCodePosition) {
  Replacements Rs;
  ASSERT_FALSE(Rs.add(R(2, 3, "")));      // delete 2..5
  ASSERT_FALSE(Rs.add(R(8, 0, "xyz")));   // insert at 8
  ASSERT_FALSE(Rs.add(R(10, 4, "ab")));   // 10..14 becomes 2 bytes
  struct Case {
    // Shifts add up from left to right: position 7 loses the 3 deleted bytes and becomes 4, while
    // 20 becomes 20 - 3 + 3 - 2 = 18. Position 12 is the third byte of an edit that now has two,
    // so it stops at 11.
    unsigned Position, Expected;
  } Cases[] = {
      {0, 0},   {2, 2},   {3, 2}, // inside the deletion: its offset
      {4, 2},   {5, 2},   {7, 4},   {8, 8}, // at the insertion: after it
      {9, 9},   {10, 10}, {11, 11}, // inside the shorter text
      {12, 11}, {13, 11}, // past the new text: its last byte
      {14, 12}, {20, 18},
  };
  for (const Case &C : Cases)
    EXPECT_EQ(C.Expected, Rs.getShiftedCodePosition(C.Position))
        << "position " << C.Position;
  EXPECT_EQ(7u, Replacements().getShiftedCodePosition(7));
}

TEST(ReplacementsTest, AffectedRanges) {
  struct Case {
    std::vector<Replacement> Set;
    // Offsets in the text after the edits. In the third case five bytes become one, so the edit at
    // 6 moves to 2 and covers its two new bytes.
    std::vector<Range> Expected;
  } Cases[] = {
      {{R(4, 3, "")}, {Range(4, 0)}},
      {{R(0, 2, "ab"), R(2, 2, "cd")}, {Range(0, 4)}}, // touching: one
      {{R(0, 5, "x"), R(6, 1, "yy")}, {Range(0, 1), Range(2, 2)}},
      {{R(1, 0, "abc"), R(5, 1, "z")}, {Range(1, 3), Range(8, 1)}},
  };
  for (const Case &C : Cases) {
    Replacements Rs;
    for (const Replacement &Each : C.Set)
      ASSERT_FALSE(Rs.add(Each));
    EXPECT_EQ(C.Expected, Rs.getAffectedRanges()) << show(C.Set);
  }
}

TEST(ReplacementsTest, RangesAfterReplacements) {
  struct Case {
    std::vector<Replacement> Set;
    // Ranges are given in the old text and Expected in the new one. In the insertion case, three
    // bytes added at 2 move the range from 10 to 13.
    std::vector<Range> Ranges, Expected;
  } Cases[] = {
      // No edits: ranges are only combined and sorted.
      {{}, {Range(5, 3), Range(0, 5)}, {Range(0, 8)}},
      {{}, {Range(6, 1), Range(0, 5)}, {Range(0, 5), Range(6, 1)}},
      {{}, {Range(0, 5), Range(2, 0)}, {Range(0, 5)}},
      {{}, {Range(3, 2), Range(0, 4), Range(3, 0)}, {Range(0, 5)}},
      // An insertion before a range moves it and adds its own text.
      {{R(2, 0, "abc")}, {Range(10, 5)}, {Range(2, 3), Range(13, 5)}},
      // An edit inside a range grows the range around it.
      {{R(11, 2, "wxyz")}, {Range(10, 5)}, {Range(10, 7)}},
      // A deletion past the range leaves an empty range at its place.
      {{R(20, 5, "")}, {Range(10, 5)}, {Range(10, 5), Range(20, 0)}},
  };
  for (const Case &C : Cases) {
    Replacements Rs;
    for (const Replacement &Each : C.Set)
      ASSERT_FALSE(Rs.add(Each));
    EXPECT_EQ(C.Expected, calculateRangesAfterReplacements(Rs, C.Ranges))
        << show(C.Set);
  }
}

} // namespace

namespace quorl {
namespace tooling {
// Lets gtest print ranges in failure messages.
void PrintTo(const Range &R, std::ostream *OS) {
  *OS << "(" << R.getOffset() << ", " << R.getLength() << ")";
}
} // namespace tooling
} // namespace quorl
