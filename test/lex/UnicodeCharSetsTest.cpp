//===- UnicodeCharSetsTest.cpp - Code-point sets of the lexer -------------===//

#include "lex/UnicodeCharSets.h"

#include "support/StringRef.h"

#include "gtest/gtest.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace quorl;
using oxil::sys::UnicodeCharRange;
using oxil::sys::UnicodeCharSet;

namespace {

// The identifier characters of C 1999, Annex D, row by row as the annex
// lists them, grouped by script.
const char C99Annex[] =
    "Latin: 00AA, 00BA, 00C0-00D6, 00D8-00F6, 00F8-01F5, 01FA-0217, "
    "0250-02A8, 1E00-1E9B, 1EA0-1EF9, 207F\n"
    "Greek: 0386, 0388-038A, 038C, 038E-03A1, 03A3-03CE, 03D0-03D6, "
    "03DA, 03DC, 03DE, 03E0, 03E2-03F3, 1F00-1F15, 1F18-1F1D, "
    "1F20-1F45, 1F48-1F4D, 1F50-1F57, 1F59, 1F5B, 1F5D, 1F5F-1F7D, "
    "1F80-1FB4, 1FB6-1FBC, 1FC2-1FC4, 1FC6-1FCC, 1FD0-1FD3, 1FD6-1FDB, "
    "1FE0-1FEC, 1FF2-1FF4, 1FF6-1FFC\n"
    "Cyrillic: 0401-040C, 040E-044F, 0451-045C, 045E-0481, 0490-04C4, "
    "04C7-04C8, 04CB-04CC, 04D0-04EB, 04EE-04F5, 04F8-04F9\n"
    "Armenian: 0531-0556, 0561-0587\n"
    "Hebrew: 05B0-05B9, 05BB-05BD, 05BF, 05C1-05C2, 05D0-05EA, "
    "05F0-05F2\n"
    "Arabic: 0621-063A, 0640-0652, 0670-06B7, 06BA-06BE, 06C0-06CE, "
    "06D0-06DC, 06E5-06E8, 06EA-06ED\n"
    "Devanagari: 0901-0903, 0905-0939, 093E-094D, 0950-0952, 0958-0963\n"
    "Bengali: 0981-0983, 0985-098C, 098F-0990, 0993-09A8, 09AA-09B0, "
    "09B2, 09B6-09B9, 09BE-09C4, 09C7-09C8, 09CB-09CD, 09DC-09DD, "
    "09DF-09E3, 09F0-09F1\n"
    "Gurmukhi: 0A02, 0A05-0A0A, 0A0F-0A10, 0A13-0A28, 0A2A-0A30, "
    "0A32-0A33, 0A35-0A36, 0A38-0A39, 0A3E-0A42, 0A47-0A48, 0A4B-0A4D, "
    "0A59-0A5C, 0A5E, 0A74\n"
    "Gujarati: 0A81-0A83, 0A85-0A8B, 0A8D, 0A8F-0A91, 0A93-0AA8, "
    "0AAA-0AB0, 0AB2-0AB3, 0AB5-0AB9, 0ABD-0AC5, 0AC7-0AC9, 0ACB-0ACD, "
    "0AD0, 0AE0\n"
    "Oriya: 0B01-0B03, 0B05-0B0C, 0B0F-0B10, 0B13-0B28, 0B2A-0B30, "
    "0B32-0B33, 0B36-0B39, 0B3E-0B43, 0B47-0B48, 0B4B-0B4D, 0B5C-0B5D, "
    "0B5F-0B61\n"
    "Tamil: 0B82-0B83, 0B85-0B8A, 0B8E-0B90, 0B92-0B95, 0B99-0B9A, "
    "0B9C, 0B9E-0B9F, 0BA3-0BA4, 0BA8-0BAA, 0BAE-0BB5, 0BB7-0BB9, "
    "0BBE-0BC2, 0BC6-0BC8, 0BCA-0BCD\n"
    "Telugu: 0C01-0C03, 0C05-0C0C, 0C0E-0C10, 0C12-0C28, 0C2A-0C33, "
    "0C35-0C39, 0C3E-0C44, 0C46-0C48, 0C4A-0C4D, 0C60-0C61\n"
    "Kannada: 0C82-0C83, 0C85-0C8C, 0C8E-0C90, 0C92-0CA8, 0CAA-0CB3, "
    "0CB5-0CB9, 0CBE-0CC4, 0CC6-0CC8, 0CCA-0CCD, 0CDE, 0CE0-0CE1\n"
    "Malayalam: 0D02-0D03, 0D05-0D0C, 0D0E-0D10, 0D12-0D28, 0D2A-0D39, "
    "0D3E-0D43, 0D46-0D48, 0D4A-0D4D, 0D60-0D61\n"
    "Thai: 0E01-0E3A, 0E40-0E5B\n"
    "Lao: 0E81-0E82, 0E84, 0E87-0E88, 0E8A, 0E8D, 0E94-0E97, "
    "0E99-0E9F, 0EA1-0EA3, 0EA5, 0EA7, 0EAA-0EAB, 0EAD-0EAE, "
    "0EB0-0EB9, 0EBB-0EBD, 0EC0-0EC4, 0EC6, 0EC8-0ECD, 0EDC-0EDD\n"
    "Tibetan: 0F00, 0F18-0F19, 0F35, 0F37, 0F39, 0F3E-0F47, 0F49-0F69, "
    "0F71-0F84, 0F86-0F8B, 0F90-0F95, 0F97, 0F99-0FAD, 0FB1-0FB7, 0FB9\n"
    "Georgian: 10A0-10C5, 10D0-10F6\n"
    "Hiragana: 3041-3093, 309B-309C\n"
    "Katakana: 30A1-30F6, 30FB-30FC\n"
    "Bopomofo: 3105-312C\n"
    "CJK Unified Ideographs: 4E00-9FA5\n"
    "Hangul: AC00-D7A3\n"
    "Digits: 0660-0669, 06F0-06F9, 0966-096F, 09E6-09EF, 0A66-0A6F, "
    "0AE6-0AEF, 0B66-0B6F, 0BE7-0BEF, 0C66-0C6F, 0CE6-0CEF, 0D66-0D6F, "
    "0E50-0E59, 0ED0-0ED9, 0F20-0F33\n"
    "Special characters: 00B5, 00B7, 02B0-02B8, 02BB, 02BD-02C1, "
    "02D0-02D1, 02E0-02E4, 037A, 0559, 093D, 0B3D, 1FBE, 203F-2040, "
    "2102, 2107, 210A-2113, 2115, 2118-211D, 2124, 2126, 2128, "
    "212A-2131, 2133-2138, 2160-2182, 3005-3007, 3021-3029\n";

// The identifier characters of C++ 2003, Annex E, as listed there.
const char CXX03Annex[] =
    "Latin: 00C0-00D6, 00D8-00F6, 00F8-01F5, 01FA-0217, 0250-02A8, "
    "1E00-1E9A, 1EA0-1EF9\n"
    "Greek: 0384, 0388-038A, 038C, 038E-03A1, 03A3-03CE, 03D0-03D6, "
    "03DA, 03DC, 03DE, 03E0, 03E2-03F3, 1F00-1F15, 1F18-1F1D, "
    "1F20-1F45, 1F48-1F4D, 1F50-1F57, 1F59, 1F5B, 1F5D, 1F5F-1F7D, "
    "1F80-1FB4, 1FB6-1FBC, 1FC2-1FC4, 1FC6-1FCC, 1FD0-1FD3, 1FD6-1FDB, "
    "1FE0-1FEC, 1FF2-1FF4, 1FF6-1FFC\n"
    "Cyrillic: 0401-040D, 040F-044F, 0451-045C, 045E-0481, 0490-04C4, "
    "04C7-04C8, 04CB-04CC, 04D0-04EB, 04EE-04F5, 04F8-04F9\n"
    "Armenian: 0531-0556, 0561-0587\n"
    "Hebrew: 05D0-05EA, 05F0-05F4\n"
    "Arabic: 0621-063A, 0640-0652, 0670-06B7, 06BA-06BE, 06C0-06CE, "
    "06E5-06E7\n"
    "Devanagari: 0905-0939, 0958-0962\n"
    "Bengali: 0985-098C, 098F-0990, 0993-09A8, 09AA-09B0, 09B2, "
    "09B6-09B9, 09DC-09DD, 09DF-09E1, 09F0-09F1\n"
    "Gurmukhi: 0A05-0A0A, 0A0F-0A10, 0A13-0A28, 0A2A-0A30, 0A32-0A33, "
    "0A35-0A36, 0A38-0A39, 0A59-0A5C, 0A5E\n"
    "Gujarati: 0A85-0A8B, 0A8D, 0A8F-0A91, 0A93-0AA8, 0AAA-0AB0, "
    "0AB2-0AB3, 0AB5-0AB9, 0AE0\n"
    "Oriya: 0B05-0B0C, 0B0F-0B10, 0B13-0B28, 0B2A-0B30, 0B32-0B33, "
    "0B36-0B39, 0B5C-0B5D, 0B5F-0B61\n"
    "Tamil: 0B85-0B8A, 0B8E-0B90, 0B92-0B95, 0B99-0B9A, 0B9C, "
    "0B9E-0B9F, 0BA3-0BA4, 0BA8-0BAA, 0BAE-0BB5, 0BB7-0BB9\n"
    "Telugu: 0C05-0C0C, 0C0E-0C10, 0C12-0C28, 0C2A-0C33, 0C35-0C39, "
    "0C60-0C61\n"
    "Kannada: 0C85-0C8C, 0C8E-0C90, 0C92-0CA8, 0CAA-0CB3, 0CB5-0CB9, "
    "0CE0-0CE1\n"
    "Malayalam: 0D05-0D0C, 0D0E-0D10, 0D12-0D28, 0D2A-0D39, 0D60-0D61\n"
    "Thai: 0E01-0E30, 0E32-0E33, 0E40-0E46, 0E4F-0E5B\n"
    "Lao: 0E81-0E82, 0E84, 0E87, 0E88, 0E8A, 0E8D, 0E94-0E97, "
    "0E99-0E9F, 0EA1-0EA3, 0EA5, 0EA7, 0EAA, 0EAB, 0EAD-0EB0, 0EB2, "
    "0EB3, 0EBD, 0EC0-0EC4, 0EC6\n"
    "Georgian: 10A0-10C5, 10D0-10F6\n"
    "Hiragana: 3041-3094, 309B-309E\n"
    "Katakana: 30A1-30FE\n"
    "Bopomofo: 3105-312C\n"
    "Hangul: 1100-1159, 1161-11A2, 11A8-11F9\n"
    "CJK Unified Ideographs: F900-FA2D, FB1F-FB36, FB38-FB3C, FB3E, "
    "FB40-FB41, FB42-FB44, FB46-FBB1, FBD3-FD3F, FD50-FD8F, FD92-FDC7, "
    "FDF0-FDFB, FE70-FE72, FE74, FE76-FEFC, FF21-FF3A, FF41-FF5A, "
    "FF66-FFBE, FFC2-FFC7, FFCA-FFCF, FFD2-FFD7, FFDA-FFDC, 4E00-9FA5\n";

/// The code points of an annex text: "Script: A, B-C, ..." per line.
std::set<uint32_t> annexCodePoints(const char *Text) {
  // A set makes the order and grouping of the annex irrelevant: it lists code points by script,
  // and neighbours such as FB40-FB41 and FB42-FB44 simply run together.
  std::set<uint32_t> Out;
  oxil::StringRef Rest(Text);
  while (!Rest.empty()) {
    // Each split takes one line off the front. The text may end with or without a line break,
    // because Rest is empty after the last line either way.
    std::pair<oxil::StringRef, oxil::StringRef> Line = Rest.split('\n');
    Rest = Line.second;
    // The script name before the colon is dropped. A line without a colon would give an empty item
    // list and add nothing.
    oxil::StringRef Items = Line.first.split(':').second;
    while (!Items.empty()) {
      std::pair<oxil::StringRef, oxil::StringRef> Item = Items.split(',');
      Items = Item.second;
      // Trimming removes the blank that follows each comma. "00C0-00D6" then splits into its two
      // bounds, while "00AA" leaves the second one empty.
      std::pair<oxil::StringRef, oxil::StringRef> Bounds =
          Item.first.trim().split('-');
      // The copy through str() gives strtoul a terminated string, since a StringRef is only a
      // pointer and a length into the annex text. Text that is not a number reads as 0, so a stray
      // double comma would add U+0000.
      uint32_t Lo = std::strtoul(Bounds.first.str().c_str(), nullptr, 16);
      // A lone code point is a range of one: "00AA" gives Lo = Hi = 0xAA.
      uint32_t Hi = Bounds.second.empty()
                        ? Lo
                        : std::strtoul(Bounds.second.str().c_str(), nullptr, 16);
      // Both ends belong to the range, so 00C0-00D6 adds 23 code points. Bounds in the wrong order
      // would add none.
      for (uint32_t C = Lo; C <= Hi; ++C)
        Out.insert(C);
    }
  }
  return Out;
}

// Checks the shape of a table by carrying the upper bound of the previous range along. Ranges may
// touch but not overlap.
void expectSortedAndDisjoint(const UnicodeCharSet &Set, const char *Name) {
  uint32_t Prev = 0;
  // The first range has no predecessor. Without this flag a table starting at U+0000 would fail
  // the strict comparison with the initial 0.
  bool First = true;
  for (const UnicodeCharRange &R : Set) {
    EXPECT_LE(R.Lower, R.Upper) << Name;
    if (!First) {
      // With FB40-FB41 before FB42-FB44 the check is FB41 < FB42 and holds. A range starting at
      // FB41 would share a code point and fail.
      EXPECT_LT(Prev, R.Lower) << Name << " at " << std::hex << R.Lower;
    }
    Prev = R.Upper;
    First = false;
  }
}

// Compares membership for each code point up to 10FFFF, so both a character the table lacks and
// one it has in excess are found. How the table divides its members into ranges goes unnoticed
// here; the range counts cover that.
void expectSameMembers(const UnicodeCharSet &Set,
                       const std::set<uint32_t> &Annex, const char *Name) {
  unsigned Faults = 0;
  // Stops after ten differences. Losing one big range such as 4E00-9FA5 would otherwise print
  // 20902 failures.
  for (uint32_t C = 0; C <= 0x10FFFF && Faults < 10; ++C)
    if (Set.contains(C) != (Annex.count(C) != 0)) {
      ADD_FAILURE() << Name << " differs from the annex at U+" << std::hex
                    << C;
      ++Faults;
    }
}

// Spells Count ranges from index From in the annex's notation, so that expected rows can be
// written as they read there. From + Count must not exceed the number of ranges, as nothing checks
// it.
std::vector<std::string> rows(const UnicodeCharSet &Set, size_t From,
                              size_t Count) {
  std::vector<std::string> Out;
  for (size_t I = From; I != From + Count; ++I) {
    char Buf[32];
    const UnicodeCharRange &R = Set.begin()[I];
    // Four digits are a minimum: 0xAA becomes "00AA", and 0x10000 stays "10000". Two 32-bit values
    // and the dash need at most 17 characters, which fits the buffer.
    if (R.Lower == R.Upper)
      snprintf(Buf, sizeof(Buf), "%04X", R.Lower);
    else
      snprintf(Buf, sizeof(Buf), "%04X-%04X", R.Lower, R.Upper);
    Out.push_back(Buf);
  }
  return Out;
}

// Counts ranges, not code points. Splitting 00C0-00D6 in two would keep the members the same but
// change the count.
TEST(UnicodeCharSetsTest, RangeCounts) {
  struct Row {
    const char *Name;
    // A reference, so that the row refers to the lexer's own table.
    const UnicodeCharSet &Set;
    size_t Count;
  } Rows[] = {
      {"C11AllowedIDChars", C11AllowedIDChars, 45},
      {"C11DisallowedInitialIDChars", C11DisallowedInitialIDChars, 4},
      {"C99AllowedIDChars", C99AllowedIDChars, 246},
      {"C99DisallowedInitialIDChars", C99DisallowedInitialIDChars, 14},
      {"CXX03AllowedIDChars", CXX03AllowedIDChars, 173},
      {"UnicodeWhitespaceChars", UnicodeWhitespaceChars, 9},
  };
  for (const Row &R : Rows) {
    EXPECT_EQ(R.Count, R.Set.size()) << R.Name;
    expectSortedAndDisjoint(R.Set, R.Name);
  }
}

// Pins the ends of the tables in sorted order, which differs from the annex's order: 00B5 and 00B7
// come from the special characters, yet stand between the Latin 00AA and 00BA.
TEST(UnicodeCharSetsTest, FirstAndLastRows) {
  // The extra parentheses keep the commas inside the braces from being read as separators of macro
  // arguments.
  EXPECT_EQ((std::vector<std::string>{"00AA", "00B5", "00B7", "00BA",
                                      "00C0-00D6", "00D8-00F6", "00F8-01F5"}),
            rows(C99AllowedIDChars, 0, 7));
  // Index 243 and three rows end exactly at the 246 ranges that RangeCounts expects.
  EXPECT_EQ((std::vector<std::string>{"3105-312C", "4E00-9FA5", "AC00-D7A3"}),
            rows(C99AllowedIDChars, 243, 3));
  EXPECT_EQ((std::vector<std::string>{"00C0-00D6", "00D8-00F6", "00F8-01F5",
                                      "01FA-0217", "0250-02A8"}),
            rows(CXX03AllowedIDChars, 0, 5));
  // 169 + 4 is the full 173 ranges. The annex names 4E00-9FA5 last, but sorting moves it ahead of
  // these.
  EXPECT_EQ((std::vector<std::string>{"FFC2-FFC7", "FFCA-FFCF", "FFD2-FFD7",
                                      "FFDA-FFDC"}),
            rows(CXX03AllowedIDChars, 169, 4));
  // Row 31 is the first range above FFFF and row 44 the last of 45. The two rows are fetched
  // separately and joined for one comparison.
  EXPECT_EQ((std::vector<std::string>{"10000-1FFFD", "E0000-EFFFD"}),
            (std::vector<std::string>{rows(C11AllowedIDChars, 31, 1)[0],
                                      rows(C11AllowedIDChars, 44, 1)[0]}));
}

TEST(UnicodeCharSetsTest, TablesHoldTheAnnexes) {
  expectSameMembers(C99AllowedIDChars, annexCodePoints(C99Annex),
                    "C99AllowedIDChars");
  expectSameMembers(CXX03AllowedIDChars, annexCodePoints(CXX03Annex),
                    "CXX03AllowedIDChars");
  // The disallowed initial characters of C 1999 are its digits.
  std::set<uint32_t> Digits;
  for (const UnicodeCharRange &R : C99DisallowedInitialIDChars)
    for (uint32_t C = R.Lower; C <= R.Upper; ++C) {
      // A character barred only from the first position must still be allowed later in an
      // identifier, so the digits have to be a subset of the allowed set.
      EXPECT_TRUE(C99AllowedIDChars.contains(C)) << std::hex << C;
      Digits.insert(C);
    }
  // Twelve scripts contribute ten digits each. 0BE7-0BEF has nine and 0F20-0F33 has twenty, which
  // makes 149 in 14 ranges.
  EXPECT_EQ(12u * 10 + 9 + 20, Digits.size());
}

// Checks the look-alike table's size, its closing entry and its order.
TEST(UnicodeCharSetsTest, Homoglyphs) {
  const size_t N = sizeof(SortedHomoglyphs) / sizeof(SortedHomoglyphs[0]);
  // Fifty entries include the closing one with Character 0, leaving 49 real characters. A wrong
  // size ends the test here, before the entries are indexed.
  ASSERT_EQ(50u, N);
  EXPECT_EQ(0u, SortedHomoglyphs[N - 1].Character);
  // The bound leaves out the closing entry, whose 0 would break the ascending order. The strict
  // comparison also rules out a character listed twice.
  for (size_t I = 1; I + 1 < N; ++I)
    EXPECT_LT(SortedHomoglyphs[I - 1].Character, SortedHomoglyphs[I].Character);
  // The invisible ones have no look-alike.
  unsigned Invisible = 0;
  // The closing entry is left out again, so its LooksLike cannot affect the count. Each comparison
  // adds 1 when it is true.
  for (size_t I = 0; I + 1 < N; ++I)
    Invisible += SortedHomoglyphs[I].LooksLike == 0;
  EXPECT_EQ(10u, Invisible);
}

} // namespace
