/*
 * Checks RewriteBuffer, whose edits are addressed by offsets in the unedited text however much has
 * changed since. Tables of small cases pin the order of edits at one offset, the refusals and the
 * offset mapping. Two random tests then compare it with independent models: one replays the edits
 * in order on a plain string, the other builds the final text from the set of edits alone.
 * ReplaceText returns true when it refuses an edit, so success is checked with EXPECT_FALSE or
 * ASSERT_FALSE.
 */
#include "rewrite/RewriteBuffer.h"

#include "support/raw_ostream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace quorl;

namespace {

std::string text(const RewriteBuffer &B) {
  std::string Out;
  oxil::raw_string_ostream OS(Out);
  B.write(OS);
  return OS.str();
}

// Offset counts in the unedited text, but Length counts characters of the current text. After "I"
// is inserted at 5, replacing 3 characters at 5 removes "I56", not "567".
struct Edit {
  unsigned Offset, Length;
  std::string Text;
};

TEST(RewriteBufferTest, EditsAtOneOffsetAndInAnyOrder) {
  struct Case {
    const char *Name;
    const char *Input;
    std::vector<Edit> Edits;
    const char *Expected;
  } Cases[] = {
      {"no edits", "0123456789", {}, "0123456789"},
      {"disjoint, left to right",
       "0123456789", {{1, 2, "ab"}, {5, 1, ""}, {8, 0, "+"}}, "0ab3467+89"},
      {"disjoint, right to left",
       "0123456789", {{8, 0, "+"}, {5, 1, ""}, {1, 2, "ab"}}, "0ab3467+89"},
      {"the later insertion stands first",
       "0123456789", {{5, 0, "A"}, {5, 0, "B"}, {5, 0, "C"}}, "01234CBA56789"},
      {"a replacement after an insertion erases the inserted text first",
       "0123456789", {{5, 0, "I"}, {5, 3, "R"}}, "01234R789"},
      {"an insertion after a replacement stands before its text",
       "0123456789", {{5, 3, "R"}, {5, 0, "ins"}}, "01234insR89"},
      {"edits at later offsets see earlier size changes",
       "0123456789", {{0, 4, ""}, {6, 1, "SIX"}, {4, 0, "?"}}, "?45SIX789"},
      {"insertion at the very end", "abc", {{3, 0, "!"}, {0, 0, "^"}}, "^abc!"},
      {"empty input", "", {{0, 0, "x"}, {0, 0, "y"}}, "yx"},
  };
  for (const Case &C : Cases) {
    RewriteBuffer B;
    B.Initialize(C.Input);
    // In the case of later offsets, erasing 4 characters at 0 leaves "456789". Offset 6 then lies
    // at 6 - 4 = 2, where "6" becomes "SIX", and offset 4 lies at 0, where "?" goes in.
    for (const Edit &E : C.Edits)
      EXPECT_FALSE(B.ReplaceText(E.Offset, E.Length, E.Text)) << C.Name;
    EXPECT_EQ(C.Expected, text(B)) << C.Name;
    EXPECT_EQ(strlen(C.Expected), B.size()) << C.Name;
  }
}

TEST(RewriteBufferTest, RefusesEditsOutsideTheCurrentText) {
  struct Case {
    const char *Name;
    std::vector<Edit> Before;
    Edit Refused;
  } Cases[] = {
      {"past the end", {}, {11, 0, "x"}},
      {"erasing past the end", {}, {8, 3, ""}},
      {"all-ones length", {}, {2, 4294967295u, ""}},
      {"inside text erased before", {{0, 4, ""}}, {2, 0, "?"}},
      {"reaching past text shrunk before", {{5, 5, "z"}}, {4, 3, ""}},
  };
  // The refusals need range checks that survive wrapping: 2 + 4294967295 is 1 in 32 bits, and
  // offset 2 after erasing four characters at 0 maps to -2. In the last case the text has shrunk
  // to "01234z", so 4 + 3 passes its size of 6.
  for (const Case &C : Cases) {
    RewriteBuffer B;
    B.Initialize("0123456789");
    for (const Edit &E : C.Before)
      ASSERT_FALSE(B.ReplaceText(E.Offset, E.Length, E.Text));
    std::string Before = text(B);
    EXPECT_TRUE(B.ReplaceText(C.Refused.Offset, C.Refused.Length,
                              C.Refused.Text))
        << C.Name;
    EXPECT_EQ(Before, text(B)) << C.Name;
    // The offset map is untouched as well.
    EXPECT_FALSE(B.ReplaceText(0, 0, "<")) << C.Name;
    EXPECT_EQ("<" + Before, text(B)) << C.Name;
  }
}

TEST(RewriteBufferTest, MappedOffsets) {
  RewriteBuffer B;
  B.Initialize("0123456789");
  B.ReplaceText(2, 0, "abc"); // +3 at 2
  B.ReplaceText(6, 3, "");    // -3 at 6
  struct Case {
    unsigned Offset;
    bool AfterInserts;
    unsigned Expected;
  } Cases[] = {
      {0, false, 0}, {2, false, 2}, {2, true, 2},  {3, false, 6},
      {6, true, 9},  {7, false, 7}, {9, true, 9},  {10, false, 10},
  };
  // The text is now "01abc23459". An edit moves only the offsets above its own, so 2 still maps to
  // 2, the start of "abc", while 3 maps to 6. From 7 on the two changes cancel out.
  for (const Case &C : Cases)
    EXPECT_EQ(C.Expected, B.getMappedOffset(C.Offset, C.AfterInserts))
        << C.Offset << " " << C.AfterInserts;
}

/// A plain string with a plain array of size changes per unedited offset:
/// the same addressing rules with nothing clever in between.
struct NaiveBuffer {
  std::string Text;
  // Sum of the size changes made at each unedited offset; the extra last slot serves edits at the
  // very end.
  std::vector<int> Delta;

  explicit NaiveBuffer(const std::string &Input)
      : Text(Input), Delta(Input.size() + 1, 0) {}

  // Changes at Offset itself are left out, so a later insertion there lands before an earlier one.
  // A negative result wraps to a huge unsigned value, which callers must compare with the text
  // size before use.
  unsigned realOffset(unsigned Offset) const {
    int Sum = 0;
    for (unsigned K = 0; K < Offset; ++K)
      Sum += Delta[K];
    return Offset + Sum;
  }
  void replace(unsigned Offset, unsigned Length, const std::string &New) {
    Text.replace(realOffset(Offset), Length, New);
    Delta[Offset] += int(New.size()) - int(Length);
  }
};

TEST(RewriteBufferTest, AgreesWithNaiveModelOnRandomEdits) {
  std::mt19937 Rng(2027);
  for (int Round = 0; Round < 300; ++Round) {
    // About a third of the rounds use texts under 20 characters, including empty ones, where edits
    // often meet at one offset.
    unsigned Size = Rng() % 3 == 0 ? Rng() % 20 : 2000 + Rng() % 6000;
    std::string Input;
    for (unsigned I = 0; I < Size; ++I)
      Input += char('a' + Rng() % 26);
    RewriteBuffer B;
    B.Initialize(Input);
    NaiveBuffer Model(Input);
    std::string Log;
    unsigned Count = 1 + Rng() % 120;
    for (unsigned I = 0; I < Count; ++I) {
      unsigned Offset = Rng() % (Size + 1);
      unsigned Real = Model.realOffset(Offset);
      if (Real > Model.Text.size())
        continue; // earlier erasures consumed this position
      unsigned Room = Model.Text.size() - Real;
      // Length never exceeds what remains of the current text, so every edit that gets here must
      // be accepted. At least half are pure insertions.
      unsigned Length = Rng() % 2 ? 0 : Rng() % (std::min(Room, 40u) + 1);
      std::string New(Rng() % 3 == 0 ? 0 : 1 + Rng() % (Rng() % 8 ? 10 : 5000),
                      char('A' + I % 26));
      Log += std::to_string(Offset) + "+" + std::to_string(Length) + "=" +
             std::to_string(New.size()) + " ";
      ASSERT_FALSE(B.ReplaceText(Offset, Length, New)) << Log;
      Model.replace(Offset, Length, New);
    }
    ASSERT_EQ(Model.Text.size(), B.size()) << Log;
    // A plain comparison keeps texts of thousands of characters out of the failure message; the
    // log of edits is enough to replay the round.
    ASSERT_TRUE(Model.Text == text(B)) << "edits: " << Log;
    for (unsigned Offset = 0; Offset <= Size; Offset += 1 + Size / 50)
      ASSERT_EQ(Model.realOffset(Offset), B.getMappedOffset(Offset, true))
          << Offset;
  }
}

TEST(RewriteBufferTest, DisjointEditsInAnyOrderGiveOneText) {
  // Replacements of disjoint unedited ranges and insertions outside them,
  // made in a random order: the text is the unedited one with each range
  // replaced and the insertions of each offset in reverse order of making.
  std::mt19937 Rng(7);
  for (int Round = 0; Round < 500; ++Round) {
    unsigned Size = Rng() % 200;
    std::string Input;
    for (unsigned I = 0; I < Size; ++I)
      Input += char('a' + Rng() % 26);
    std::vector<Edit> Edits;
    // Marks the unedited offsets that some replacement removes.
    std::vector<bool> Covered(Size + 1, false);
    for (unsigned Offset = 0; Offset < Size;) {
      unsigned Skip = Rng() % 10;
      Offset += Skip;
      if (Offset >= Size)
        break;
      // A replacement takes at least one character, so a zero Length identifies insertions further
      // down.
      unsigned Length = 1 + Rng() % std::min(6u, Size - Offset);
      Edits.push_back({Offset, Length, std::string(Rng() % 4, 'R')});
      for (unsigned K = Offset; K < Offset + Length; ++K)
        Covered[K] = true;
      Offset += Length;
    }
    for (unsigned I = 0, N = Rng() % 30; I < N; ++I) {
      unsigned Offset = Rng() % (Size + 1);
      // An insertion inside or at the start of a replaced range is dropped, since its result would
      // depend on the order: made before the replacement, it would be erased by it.
      if (!Covered[Offset])
        Edits.push_back({Offset, 0, "<" + std::to_string(I) + ">"});
    }
    std::shuffle(Edits.begin(), Edits.end(), Rng);

    RewriteBuffer B;
    B.Initialize(Input);
    std::map<unsigned, std::string> Inserted; // latest first
    // The pointers refer to elements of Edits, which must not change from here on.
    std::map<unsigned, const Edit *> Replaced;
    for (const Edit &E : Edits) {
      ASSERT_FALSE(B.ReplaceText(E.Offset, E.Length, E.Text));
      // Prepending mirrors the rule that the later insertion at an offset stands first.
      if (E.Length == 0)
        Inserted[E.Offset] = E.Text + Inserted[E.Offset];
      else
        Replaced[E.Offset] = &E;
    }
    std::string Expected;
    // The walk runs up to and including Size to pick up insertions at the end, and so runs once
    // even for empty input. After a replacement it jumps past the range, which may land directly
    // on the next one.
    for (unsigned Offset = 0; Offset <= Size;) {
      Expected += Inserted[Offset];
      auto R = Replaced.find(Offset);
      if (R != Replaced.end()) {
        Expected += R->second->Text;
        Offset += R->second->Length;
      } else {
        if (Offset < Size)
          Expected += Input[Offset];
        ++Offset;
      }
    }
    ASSERT_EQ(Expected, text(B)) << "input " << Input;
  }
}

} // namespace
