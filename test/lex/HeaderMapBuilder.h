//===- HeaderMapBuilder.h - Header-map files built for tests ----*- C++ -*-===//
//
// Writes the bytes of a header-map file (lex/HeaderMap.h) from a list of
// keys and mapped paths, in either byte order, optionally malformed.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_LEX_HEADERMAPBUILDER_H
#define QUORL_TEST_LEX_HEADERMAPBUILDER_H

#include "lex/HeaderMap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorl {
namespace pptest {

/// Builds header-map files: header, buckets, then the string table.
class HeaderMapBuilder {
public:
  explicit HeaderMapBuilder(unsigned NumBuckets) : Buckets(NumBuckets) {
    Strings.push_back('\0'); // index 0 means "no string"
  }

  unsigned addString(const std::string &S) {
    unsigned Index = static_cast<unsigned>(Strings.size());
    Strings.insert(Strings.end(), S.begin(), S.end());
    Strings.push_back('\0');
    return Index;
  }

  /// Puts Key at the bucket its hash probes to first that is free.
  unsigned add(const std::string &Key, const std::string &Prefix,
               const std::string &Suffix) {
    unsigned B = HashHMapKey(Key);
    unsigned Mask = static_cast<unsigned>(Buckets.size()) - 1;
    while (Buckets[B & Mask].Key != 0)
      ++B;
    Buckets[B & Mask] = {addString(Key), addString(Prefix), addString(Suffix)};
    return B & Mask;
  }

  void setBucket(unsigned I, HMapBucket B) { Buckets[I] = B; }

  std::string build(bool Swap = false, uint32_t StringOffsetOverride = 0,
                    bool Truncate = false) const {
    std::string Out;
    auto Word = [&](uint32_t W) {
      if (Swap)
        W = (W >> 24) | ((W >> 8) & 0xFF00) | ((W << 8) & 0xFF0000) |
            (W << 24);
      Out.append(reinterpret_cast<const char *>(&W), 4);
    };
    uint32_t Magic = ('h' << 24) | ('m' << 16) | ('a' << 8) | 'p';
    Word(Magic);
    uint16_t Version = 1, Reserved = 0;
    if (Swap)
      Version = static_cast<uint16_t>(Version << 8);
    Out.append(reinterpret_cast<const char *>(&Version), 2);
    Out.append(reinterpret_cast<const char *>(&Reserved), 2);
    uint32_t StringsOffset =
        static_cast<uint32_t>(24 + 12 * Buckets.size());
    Word(StringOffsetOverride ? StringOffsetOverride : StringsOffset);
    Word(0);
    Word(static_cast<uint32_t>(Buckets.size()));
    Word(0);
    for (const HMapBucket &B : Buckets) {
      Word(B.Key);
      Word(B.Prefix);
      Word(B.Suffix);
    }
    if (!Truncate)
      Out.append(Strings.begin(), Strings.end());
    return Out;
  }

private:
  std::vector<HMapBucket> Buckets;
  std::vector<char> Strings;
};

} // namespace pptest
} // namespace quorl

#endif
