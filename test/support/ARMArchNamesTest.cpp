/*
 * Checks the ARM architecture name functions against tables of inputs and expected results. The
 * first test covers the name table itself, the next two cover string steps: stripping the prefix
 * and byte-order marker, then mapping alternative spellings to one. The last two go from full
 * names to kind, version, profile, instruction set and byte order. One name can be followed across
 * the tests: thumbv7em becomes v7em, then v7e-m, and parses as ARMV7EM.
 */
#include "support/ARMArchNames.h"

#include <gtest/gtest.h>

#include <string>

using namespace oxil;

namespace {

TEST(ARMArchNamesTest, TableKindsMatchRows) {
  // The table is indexed by kind; a slipped row shows as a wrong name here.
  struct Row {
    ARM::ArchKind Kind;
    const char *Name;
    unsigned Version;
    ARM::ProfileKind Profile;
  };
  // Only a sample of the kinds is listed. INVALID is among them because it indexes a row of its
  // own. Version holds the major number alone, so armv8.1-m.main has 8.
  const Row Rows[] = {
      {ARM::ArchKind::INVALID, "invalid", 0, ARM::ProfileKind::INVALID},
      {ARM::ArchKind::ARMV2, "armv2", 2, ARM::ProfileKind::INVALID},
      {ARM::ArchKind::ARMV6M, "armv6-m", 6, ARM::ProfileKind::M},
      {ARM::ArchKind::ARMV7A, "armv7-a", 7, ARM::ProfileKind::A},
      {ARM::ArchKind::ARMV7R, "armv7-r", 7, ARM::ProfileKind::R},
      {ARM::ArchKind::ARMV8A, "armv8-a", 8, ARM::ProfileKind::A},
      {ARM::ArchKind::ARMV8_1MMainline, "armv8.1-m.main", 8,
       ARM::ProfileKind::M},
      {ARM::ArchKind::XSCALE, "xscale", 5, ARM::ProfileKind::INVALID},
      {ARM::ArchKind::ARMV7S, "armv7s", 7, ARM::ProfileKind::INVALID},
      {ARM::ArchKind::ARMV7K, "armv7k", 7, ARM::ProfileKind::A},
  };
  // Counts the rows not sampled here as well, so adding an architecture means updating this
  // number.
  EXPECT_EQ(35u, ARM::NumARCHNames);
  for (const Row &R : Rows) {
    const ARM::ArchNames &N = ARM::ARCHNames[static_cast<unsigned>(R.Kind)];
    // The std::string on the right makes this a comparison of text, not of pointers.
    EXPECT_EQ(R.Name, N.Name.str());
    EXPECT_EQ(R.Version, N.Version) << R.Name;
    EXPECT_EQ(R.Profile, N.Profile) << R.Name;
  }
}

TEST(ARMArchNamesTest, CanonicalName) {
  struct Row {
    const char *In, *Canonical;
  };
  // The marker eb may stand before the version (armebv7) or at the end (armv7eb), but twice gives
  // an empty result, as does eb after aarch64, which takes _be instead. A bare name such as arm or
  // aarch64_be comes back whole, since nothing would be left after stripping. An empty string
  // means ill-formed: armvx is rejected for its v without a number, while armx passes as x.
  const Row Rows[] = {
      {"armv7", "v7"},
      {"armebv7", "v7"},
      {"armv7eb", "v7"},
      {"thumbebv7", "v7"},
      {"thumbv7em", "v7em"},
      {"aarch64", "aarch64"},
      {"aarch64_be", "aarch64_be"},
      {"aarch64_bev8", "v8"},
      {"aarch64v8.1a", "v8.1a"},
      {"aarch64eb", ""},
      {"aarch64_32", "aarch64_32"},
      {"arm64", "arm64"},
      {"arm64_32", "arm64_32"},
      {"arm64e", "e"},
      {"arm", "arm"},
      {"armeb", "armeb"},
      {"thumb", "thumb"},
      {"armvx", ""},
      {"armx", "x"},
      {"armv7ebeb", ""},
      {"armebv7eb", ""},
      {"xscale", "xscale"},
      {"xscaleeb", "xscale"},
      {"iwmmxt", "iwmmxt"},
      {"", ""},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Canonical, ARM::getCanonicalArchName(R.In).str())
        << "input " << R.In;
}

TEST(ARMArchNamesTest, Synonyms) {
  struct Row {
    const char *In, *Out;
  };
  // Inputs are already stripped of their arm or thumb prefix. Matching is exact and
  // case-sensitive, so V7 comes back unchanged, and a final spelling such as v7-a maps to itself.
  const Row Rows[] = {
      {"v5", "v5t"},          {"v5e", "v5te"},       {"v6j", "v6"},
      {"v6hl", "v6k"},        {"v6m", "v6-m"},       {"v6sm", "v6-m"},
      {"v6s-m", "v6-m"},      {"v6z", "v6kz"},       {"v6zk", "v6kz"},
      {"v7", "v7-a"},         {"v7a", "v7-a"},       {"v7hl", "v7-a"},
      {"v7l", "v7-a"},        {"v7r", "v7-r"},       {"v7m", "v7-m"},
      {"v7em", "v7e-m"},      {"v8", "v8-a"},        {"v8a", "v8-a"},
      {"v8l", "v8-a"},        {"aarch64", "v8-a"},   {"arm64", "v8-a"},
      {"v8.1a", "v8.1-a"},    {"v8.2a", "v8.2-a"},   {"v8.3a", "v8.3-a"},
      {"v8.4a", "v8.4-a"},    {"v8.5a", "v8.5-a"},   {"v8r", "v8-r"},
      {"v8m.base", "v8-m.base"}, {"v8m.main", "v8-m.main"},
      {"v8.1m.main", "v8.1-m.main"},
      // Not synonyms: returned as they are.
      {"v7s", "v7s"},         {"V7", "V7"},          {"v7-a", "v7-a"},
      {"", ""},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Out, ARM::getArchSynonym(R.In).str()) << "input " << R.In;
}

TEST(ARMArchNamesTest, ParseArch) {
  using K = ARM::ArchKind;
  using P = ARM::ProfileKind;
  struct Row {
    const char *In;
    K Kind;
    unsigned Version;
    P Profile;
  };
  // A missing profile letter means A from version 7 on (armv7, armv8), but version 6 and older
  // have no profile unless they are M, as thumbv6m is. armv7s is a kind of its own without a
  // profile.
  const Row Rows[] = {
      {"armv7", K::ARMV7A, 7, P::A},
      {"armv7a", K::ARMV7A, 7, P::A},
      {"armv7-a", K::ARMV7A, 7, P::A},
      {"armv7ve", K::ARMV7VE, 7, P::A},
      {"armv7r", K::ARMV7R, 7, P::R},
      {"armv7m", K::ARMV7M, 7, P::M},
      {"thumbv7em", K::ARMV7EM, 7, P::M},
      {"armv7s", K::ARMV7S, 7, P::INVALID},
      {"armv7k", K::ARMV7K, 7, P::A},
      {"thumbv6m", K::ARMV6M, 6, P::M},
      {"armv6", K::ARMV6, 6, P::INVALID},
      {"armv6j", K::ARMV6, 6, P::INVALID},
      {"armv6zk", K::ARMV6KZ, 6, P::INVALID},
      {"armv6t2", K::ARMV6T2, 6, P::INVALID},
      {"armv5", K::ARMV5T, 5, P::INVALID},
      {"armv5e", K::ARMV5TE, 5, P::INVALID},
      {"armv5tej", K::ARMV5TEJ, 5, P::INVALID},
      {"armv4t", K::ARMV4T, 4, P::INVALID},
      {"armv2a", K::ARMV2A, 2, P::INVALID},
      {"armv3m", K::ARMV3M, 3, P::INVALID},
      {"xscale", K::XSCALE, 5, P::INVALID},
      {"iwmmxt2", K::IWMMXT2, 5, P::INVALID},
      {"arm64", K::ARMV8A, 8, P::A},
      {"aarch64", K::ARMV8A, 8, P::A},
      {"armv8", K::ARMV8A, 8, P::A},
      {"armv8.1a", K::ARMV8_1A, 8, P::A},
      {"armv8.5a", K::ARMV8_5A, 8, P::A},
      {"armv8r", K::ARMV8R, 8, P::R},
      {"thumbv8m.base", K::ARMV8MBaseline, 8, P::M},
      {"thumbv8m.main", K::ARMV8MMainline, 8, P::M},
      {"thumbv8.1m.main", K::ARMV8_1MMainline, 8, P::M},
      {"armebv7", K::ARMV7A, 7, P::A},
      {"armv7eb", K::ARMV7A, 7, P::A},
      // Ill-formed or unknown names.
      {"armvx", K::INVALID, 0, P::INVALID},
      {"aarch64eb", K::INVALID, 0, P::INVALID},
      {"armv9", K::INVALID, 0, P::INVALID},
      {"x86_64", K::INVALID, 0, P::INVALID},
      {"", K::INVALID, 0, P::INVALID},
  };
  // The three functions are checked separately on the same input, so a failure shows which one
  // disagrees. For a rejected name they must agree on INVALID, 0 and INVALID.
  for (const Row &R : Rows) {
    EXPECT_EQ(R.Kind, ARM::parseArch(R.In)) << "input " << R.In;
    EXPECT_EQ(R.Version, ARM::parseArchVersion(R.In)) << "input " << R.In;
    EXPECT_EQ(R.Profile, ARM::parseArchProfile(R.In)) << "input " << R.In;
  }
}

TEST(ARMArchNamesTest, ISAAndEndianness) {
  using I = ARM::ISAKind;
  using E = ARM::EndianKind;
  struct Row {
    const char *In;
    I ISA;
    E Endian;
  };
  // The result depends on the prefix and the marker, so names without an arm, thumb or aarch64
  // prefix give INVALID for both. That includes xscale, which parseArch accepts.
  const Row Rows[] = {
      {"arm", I::ARM, E::LITTLE},
      {"armv7", I::ARM, E::LITTLE},
      {"armeb", I::ARM, E::BIG},
      {"armebv7", I::ARM, E::BIG},
      {"armv7eb", I::ARM, E::BIG},
      {"thumb", I::THUMB, E::LITTLE},
      {"thumbeb", I::THUMB, E::BIG},
      {"thumbv7eb", I::THUMB, E::BIG},
      {"aarch64", I::AARCH64, E::LITTLE},
      {"aarch64_be", I::AARCH64, E::BIG},
      {"aarch64_32", I::AARCH64, E::LITTLE},
      {"arm64", I::AARCH64, E::LITTLE},
      {"arm64_32", I::AARCH64, E::LITTLE},
      {"xscale", I::INVALID, E::INVALID},
      {"x86_64", I::INVALID, E::INVALID},
      {"", I::INVALID, E::INVALID},
  };
  for (const Row &R : Rows) {
    EXPECT_EQ(R.ISA, ARM::parseArchISA(R.In)) << "input " << R.In;
    EXPECT_EQ(R.Endian, ARM::parseArchEndian(R.In)) << "input " << R.In;
  }
}

} // namespace
