/*
 * Checks column width and printability of Unicode text, together with the range tables behind such
 * answers. Hand-written cases pin the results at range edges and for malformed UTF-8. The built-in
 * tables are then tested for order and for known rows, and the range lookup is compared with a
 * plain linear scan, which does not depend on the order of the rows.
 */
#include "support/Unicode.h"

#include "support/UnicodeCharRanges.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace oxil;
using namespace oxil::sys;

namespace {

// Takes unsigned values so that bytes above 0x7F can be written in braces without a narrowing
// error where char is signed. Appending one at a time would also keep a zero byte, which a C
// string would end at.
std::string bytes(std::initializer_list<unsigned> List) {
  std::string S;
  for (unsigned B : List)
    S.push_back(static_cast<char>(B));
  return S;
}

TEST(UnicodeTest, ColumnWidthUTF8) {
  // A width of zero or more is a sum of columns; -1 reports a non-printable character and -2
  // invalid UTF-8. For example, E4 B8 AD decodes to 0x4000 + 0xE00 + 0x2D = U+4E2D and counts 2,
  // so a following 0x61 makes 3. The combining U+0301 adds 0 to the 1 of its base letter.
  const std::pair<std::string, int> Cases[] = {
      {"", 0},
      {"abc", 3},
      {bytes({0x61, 0xCC, 0x81}), 1},             // a + U+0301
      {bytes({0xE4, 0xB8, 0xAD}), 2},             // U+4E2D
      {bytes({0xE4, 0xB8, 0xAD, 0x61}), 3},
      {bytes({0xE3, 0x80, 0xBF}), 1},             // U+303F stays narrow
      {bytes({0xEF, 0xBC, 0xA1}), 2},             // U+FF21 full-width A
      {bytes({0xF0, 0xA0, 0x80, 0x80}), 2},       // U+20000
      {bytes({0xC2, 0xAD}), 1},                   // soft hyphen is printable
      {bytes({0x80}), -2},
      {bytes({0x61, 0x01}), -1},
      {bytes({0xE4, 0xB8}), -2},                  // cut after two bytes
      {bytes({0xED, 0xA0, 0x80}), -2},            // encoded surrogate
      {bytes({0x61, 0x7F}), -1},
      {bytes({0xE2, 0x80, 0x8B}), -1},            // U+200B
      {bytes({0xEF, 0xBB, 0xBF}), -1},            // U+FEFF
      {bytes({0xCD, 0xB8}), -1},                  // U+0378 unassigned
      // Invalid UTF-8 wins only if met before a non-printable character.
      {bytes({0x01, 0x80}), -1},
      {bytes({0x80, 0x01}), -2},
  };
  for (const auto &[Text, Width] : Cases)
    EXPECT_EQ(Width, unicode::columnWidthUTF8(Text))
        << testing::PrintToString(Text);
}

TEST(UnicodeTest, IsPrintable) {
  // Most entries come in pairs on either side of a range edge, such as 0x1F and 0x20, where an
  // off-by-one would show. Values outside the code space, -1 and 0x110000, must give false as
  // well.
  const std::pair<int, bool> Cases[] = {
      {-1, false},      {0x00, false},    {0x1F, false},    {0x20, true},
      {0x7E, true},     {0x7F, false},    {0x9F, false},    {0xA0, true},
      {0xAD, true},     {0x34F, false},   {0x378, false},   {0x379, false},
      {0x37A, true},    {0x20BA, true},   {0x20BB, false},  {0x20CF, false},
      {0x2028, true},   {0x202A, false},  {0x2065, false},  {0xD7FB, true},
      {0xD7FC, false},  {0xD800, false},  {0xDFFF, false},  {0xE000, true},
      {0xFDD0, false},  {0xFE00, false},  {0xFE0F, false},  {0xFE10, true},
      {0xFEFF, false},  {0xFF00, false},  {0xFF01, true},   {0xFFF9, false},
      {0xFFFC, true},   {0xFFFD, true},   {0xFFFE, false},  {0x1D173, false},
      {0x1D17B, true},  {0x1F773, true},  {0x1F774, false}, {0x2FA1D, true},
      {0x2FA1E, false}, {0xE0001, false}, {0xE0100, false}, {0xF0000, false},
      {0xF0001, true},  {0xFFFFD, true},  {0xFFFFE, false}, {0x10FFFD, true},
      {0x10FFFE, false}, {0x10FFFF, false}, {0x110000, false},
  };
  for (auto [CP, Printable] : Cases)
    EXPECT_EQ(Printable, unicode::isPrintable(CP)) << std::hex << CP;
}

// The generated tables: sorted, not overlapping, not touching within one set
// (except where a row boundary is fixed), and the rows that are known.
TEST(UnicodeTest, BuiltInSets) {
  struct Row {
    uint32_t Lower, Upper;
  };
  // Matches a row exactly and not by containment: 0x378..0x378 would not be found in 0x378..0x379.
  // A row that was split or merged fails here although lookups would give the same answers.
  auto hasRow = [](UnicodeCharSet Set, Row R) {
    for (const UnicodeCharRange &X : Set)
      if (X.Lower == R.Lower && X.Upper == R.Upper)
        return true;
    return false;
  };
  for (UnicodeCharSet Set : {unicode::nonPrintableSet(),
                             unicode::combiningSet(),
                             unicode::doubleWidthSet()}) {
    // Reset for each set, since rows of different sets have no order between them.
    const UnicodeCharRange *Prev = nullptr;
    for (const UnicodeCharRange &R : Set) {
      EXPECT_LE(R.Lower, R.Upper);
      if (Prev) {
        // This one strict comparison covers both ascending order and absence of overlap, which a
        // binary search over the rows would need.
        EXPECT_LT(Prev->Upper, R.Lower);
      }
      Prev = &R;
    }
  }
  // Exact row counts, so regenerating the tables from other data means updating these numbers too.
  EXPECT_EQ(218u, unicode::combiningSet().size());
  EXPECT_EQ(15u, unicode::doubleWidthSet().size());

  // The order of this list is free because each row is searched for separately. The row
  // 0x2FA1E..0xF0000 is why 0xF0000 is not printable while 0xF0001 is.
  const Row NonPrintableRows[] = {
      {0x00, 0x1F},       {0x7F, 0x9F},         {0x378, 0x379},
      {0x528, 0x530},     {0x20BB, 0x20CF},     {0x1F774, 0x1FFFF},
      {0x2FA1E, 0xF0000}, {0xD7FC, 0xDFFF},     {0xFFFE, 0xFFFF},
      {0xFFFFE, 0xFFFFF}, {0x10FFFE, 0x10FFFF}, {0xFDFE, 0xFE0F},
      {0xFEFD, 0xFEFF},   {0xFFEF, 0xFFFB},     {0x1D173, 0x1D17A},
      {0x2060, 0x206F},   {0x200B, 0x200F},     {0x202A, 0x202E}};
  for (Row R : NonPrintableRows)
    EXPECT_TRUE(hasRow(unicode::nonPrintableSet(), R))
        << std::hex << R.Lower << ".." << R.Upper;
  const Row CombiningRows[] = {{0x300, 0x36F},
                               {0x483, 0x489},
                               {0x591, 0x5BD},
                               {0x5BF, 0x5BF},
                               {0x1D242, 0x1D244},
                               {0xE0100, 0xE01EF}};
  for (Row R : CombiningRows)
    EXPECT_TRUE(hasRow(unicode::combiningSet(), R))
        << std::hex << R.Lower << ".." << R.Upper;
  // Pins the outer ends of the table; end() - 1 requires a set that is not empty.
  EXPECT_EQ(0x300u, unicode::combiningSet().begin()->Lower);
  EXPECT_EQ(0xE01EFu, (unicode::combiningSet().end() - 1)->Upper);
}

TEST(UnicodeTest, CharSetContains) {
  // Both forms of an empty set must answer false without reading a row.
  EXPECT_FALSE(UnicodeCharSet().contains(0));
  EXPECT_FALSE(UnicodeCharSet(nullptr, 0).contains(0x41));

  // Static storage is needed because the constexpr set below refers to this array, and a constant
  // expression may not hold the address of an automatic variable.
  static constexpr UnicodeCharRange Ranges[] = {
      {0x10, 0x10}, {0x20, 0x2F}, {0x100, 0x1FF}};
  constexpr UnicodeCharSet Set(Ranges);
  // Probes both ends of every range and the values just outside them, including the range that
  // holds a single value, then the largest uint32_t.
  const std::pair<uint32_t, bool> Cases[] = {
      {0x0, false},  {0xF, false},   {0x10, true},   {0x11, false},
      {0x1F, false}, {0x20, true},   {0x2F, true},   {0x30, false},
      {0xFF, false}, {0x100, true},  {0x1FF, true},  {0x200, false},
      {0xFFFFFFFF, false}};
  for (auto [C, In] : Cases)
    EXPECT_EQ(In, Set.contains(C)) << std::hex << C;
}

// contains() against a linear scan, over random code points.
TEST(UnicodeTest, CharSetContainsDifferential) {
  // The fixed seed repeats the same engine output in every run, but the distribution's mapping may
  // differ between standard libraries.
  std::mt19937 Rng(161);
  std::uniform_int_distribution<uint32_t> Dist(0, 0x10FFFF);
  UnicodeCharSet Sets[] = {unicode::nonPrintableSet(), unicode::combiningSet(),
                           unicode::doubleWidthSet()};
  for (int I = 0; I < 20000; ++I) {
    uint32_t C = Dist(Rng);
    for (UnicodeCharSet Set : Sets) {
      bool Linear = false;
      for (const UnicodeCharRange &R : Set)
        Linear |= R.Lower <= C && C <= R.Upper;
      // ASSERT leaves the test at the first mismatch, where EXPECT could print up to 60000
      // failures (20000 points times three sets).
      ASSERT_EQ(Linear, Set.contains(C)) << std::hex << C;
    }
  }
}

} // namespace
