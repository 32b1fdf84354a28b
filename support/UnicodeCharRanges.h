// Sets of code points stored as sorted, non-overlapping inclusive ranges, for
// tables such as the identifier characters of the lexer and the width classes
// of Unicode.cpp. The sets are read-only views of constant arrays.

#ifndef OXIL_SUPPORT_UNICODECHARRANGES_H
#define OXIL_SUPPORT_UNICODECHARRANGES_H

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace oxil {
namespace sys {

/// One inclusive range of code points.
struct UnicodeCharRange {
  std::uint32_t Lower;
  std::uint32_t Upper;
};

/// A read-only view of an array of ranges sorted ascending, not overlapping.
class UnicodeCharSet {
public:
  constexpr UnicodeCharSet() = default;
  constexpr UnicodeCharSet(const UnicodeCharRange *Ranges, std::size_t Size)
      : Ranges(Ranges), Size(Size) {}
  template <std::size_t N>
  constexpr UnicodeCharSet(const UnicodeCharRange (&Array)[N])
      : Ranges(Array), Size(N) {}

  /// Whether C lies in one of the ranges.
  bool contains(std::uint32_t C) const {
    const UnicodeCharRange *End = Ranges + Size;
    // First range whose upper bound is not below C.
    const UnicodeCharRange *It = std::lower_bound(
        Ranges, End, C,
        [](const UnicodeCharRange &R, std::uint32_t V) { return R.Upper < V; });
    return It != End && It->Lower <= C;
  }

  const UnicodeCharRange *begin() const { return Ranges; }
  const UnicodeCharRange *end() const { return Ranges + Size; }
  std::size_t size() const { return Size; }

private:
  const UnicodeCharRange *Ranges = nullptr;
  std::size_t Size = 0;
};

} // namespace sys
} // namespace oxil

#endif // OXIL_SUPPORT_UNICODECHARRANGES_H
