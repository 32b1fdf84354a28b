//===- CharInfo.cpp - The byte class table --------------------------------===//

#include "lex/CharInfo.h"

namespace quorl {
namespace charinfo {

namespace {

// Built once at compile time from the byte ranges, so the table cannot drift
// from the class descriptions in the header.
struct TableBuilder {
  uint16_t T[256] = {};

  constexpr TableBuilder() {
    T['\t'] = T['\v'] = T['\f'] = HorizontalWhitespace;
    T['\n'] = T['\r'] = VerticalWhitespace;
    T[' '] = Space;
    for (int C = '0'; C <= '9'; ++C)
      T[C] = Digit;
    for (int C = 'A'; C <= 'Z'; ++C)
      T[C] = Upper;
    for (int C = 'a'; C <= 'z'; ++C)
      T[C] = Lower;
    // Must follow the two letter loops, whose plain assignments would erase HexLetter: 'a' ends as
    // 0x050 (Lower and HexLetter), while 'g' stays 0x040.
    for (int C = 'a'; C <= 'f'; ++C) {
      T[C] |= HexLetter;
      T[C - 'a' + 'A'] |= HexLetter;
    }
    T['_'] = Underscore;
    T['.'] = Period;
    // These strings assign too, so a byte listed in either must not have a class already, or it
    // would lose it. '_' and '.' are therefore absent; isRawStringDelimBody admits them through
    // their own bits in its mask 0x3E8.
    const char RawPunct[] = "!\"#%&'*+,-/:;<=>?[]^{}~|";
    for (const char *P = RawPunct; *P; ++P)
      T[static_cast<unsigned char>(*P)] = RawDelimiterPunctuation;
    const char Other[] = "$()@\\`";
    for (const char *P = Other; *P; ++P)
      T[static_cast<unsigned char>(*P)] = OtherPunctuation;
  }
};

constexpr TableBuilder Built;

} // namespace

// ROW copies eight entries, and 32 rows fill the 256. The values are constant expressions, so the
// table is ready before any dynamic initializer runs.
const uint16_t InfoTable[256] = {
#define ROW(I)                                                                 \
  Built.T[I + 0], Built.T[I + 1], Built.T[I + 2], Built.T[I + 3],              \
      Built.T[I + 4], Built.T[I + 5], Built.T[I + 6], Built.T[I + 7]
    ROW(0),   ROW(8),   ROW(16),  ROW(24),  ROW(32),  ROW(40),  ROW(48),
    ROW(56),  ROW(64),  ROW(72),  ROW(80),  ROW(88),  ROW(96),  ROW(104),
    ROW(112), ROW(120), ROW(128), ROW(136), ROW(144), ROW(152), ROW(160),
    ROW(168), ROW(176), ROW(184), ROW(192), ROW(200), ROW(208), ROW(216),
    ROW(224), ROW(232), ROW(240), ROW(248),
#undef ROW
};

} // namespace charinfo
} // namespace quorl
