//===- ARMArchNames.cpp - ARM architecture names --------------------------===//

#include "support/ARMArchNames.h"

namespace oxil {
namespace ARM {

const ArchNames ARCHNames[] = {
#define OXIL_ARM_ARCH(ENUM, NAME, VERSION, PROFILE)                            \
  {NAME, VERSION, ProfileKind::PROFILE},
#include "support/ARMArchNames.def"
};
const unsigned NumARCHNames = sizeof(ARCHNames) / sizeof(ARCHNames[0]);

namespace {

struct Synonym {
  StringRef Text;
  StringRef Canonical;
};

// Informal spellings and the table spelling each stands for; exact matches,
// first match wins.
const Synonym Synonyms[] = {
    {"v5", "v5t"},
    {"v5e", "v5te"},
    {"v6j", "v6"},
    {"v6hl", "v6k"},
    {"v6m", "v6-m"},
    {"v6sm", "v6-m"},
    {"v6s-m", "v6-m"},
    {"v6z", "v6kz"},
    {"v6zk", "v6kz"},
    {"v7", "v7-a"},
    {"v7a", "v7-a"},
    {"v7hl", "v7-a"},
    {"v7l", "v7-a"},
    {"v7r", "v7-r"},
    {"v7m", "v7-m"},
    {"v7em", "v7e-m"},
    {"v8", "v8-a"},
    {"v8a", "v8-a"},
    {"v8l", "v8-a"},
    {"aarch64", "v8-a"},
    {"arm64", "v8-a"},
    {"v8.1a", "v8.1-a"},
    {"v8.2a", "v8.2-a"},
    {"v8.3a", "v8.3-a"},
    {"v8.4a", "v8.4-a"},
    {"v8.5a", "v8.5-a"},
    {"v8r", "v8-r"},
    {"v8m.base", "v8-m.base"},
    {"v8m.main", "v8-m.main"},
    {"v8.1m.main", "v8.1-m.main"},
};

// The family prefixes, tested in order: the longer spellings come before the
// ones they begin with.
struct Prefix {
  StringRef Text;
  size_t Offset;
};
const Prefix Prefixes[] = {
    {"arm64_32", 8}, {"arm64", 5}, {"aarch64_32", 10}, {"arm", 3}, {"thumb", 5},
};

bool isDigit(char C) { return C >= '0' && C <= '9'; }

bool contains(StringRef S, StringRef Needle) {
  return S.find(Needle) != StringRef::npos;
}

} // namespace

StringRef getCanonicalArchName(StringRef Arch) {
  const size_t NoOffset = StringRef::npos;
  size_t Offset = NoOffset;
  for (const Prefix &P : Prefixes) {
    if (Arch.startswith(P.Text)) {
      Offset = P.Offset;
      break;
    }
  }
  if (Offset == NoOffset && Arch.startswith("aarch64")) {
    // AArch64 marks big-endian as "_be"; an "eb" anywhere is ill-formed.
    if (contains(Arch, "eb"))
      return StringRef();
    Offset = Arch.substr(7, 3) == "_be" ? 10 : 7;
  }

  StringRef A = Arch;
  if (Offset != NoOffset && A.substr(Offset, 2) == "eb")
    Offset += 2;
  else if (A.endswith("eb"))
    A = A.substr(0, A.size() - 2);

  if (Offset != NoOffset)
    A = A.substr(Offset);

  // Nothing after the prefix: the name is its own architecture (arm64).
  if (A.empty())
    return Arch;

  if (Offset != NoOffset) {
    if (A.size() >= 2 && (A[0] != 'v' || !isDigit(A[1])))
      return StringRef();
    if (contains(A, "eb"))
      return StringRef();
  }
  return A;
}

StringRef getArchSynonym(StringRef Arch) {
  for (const Synonym &S : Synonyms)
    if (Arch == S.Text)
      return S.Canonical;
  return Arch;
}

ArchKind parseArch(StringRef Arch) {
  StringRef Syn = getArchSynonym(getCanonicalArchName(Arch));
  // Matching by ending lets v7-a find armv7-a; the empty text matches the
  // first row, which is the invalid kind.
  for (unsigned I = 0; I != NumARCHNames; ++I)
    if (ARCHNames[I].Name.endswith(Syn))
      return static_cast<ArchKind>(I);
  return ArchKind::INVALID;
}

unsigned parseArchVersion(StringRef Arch) {
  ArchKind Kind = parseArch(getCanonicalArchName(Arch));
  return ARCHNames[static_cast<unsigned>(Kind)].Version;
}

ProfileKind parseArchProfile(StringRef Arch) {
  ArchKind Kind = parseArch(getCanonicalArchName(Arch));
  return ARCHNames[static_cast<unsigned>(Kind)].Profile;
}

ISAKind parseArchISA(StringRef Arch) {
  if (Arch.startswith("aarch64") || Arch.startswith("arm64"))
    return ISAKind::AARCH64;
  if (Arch.startswith("thumb"))
    return ISAKind::THUMB;
  if (Arch.startswith("arm"))
    return ISAKind::ARM;
  return ISAKind::INVALID;
}

EndianKind parseArchEndian(StringRef Arch) {
  if (Arch.startswith("armeb") || Arch.startswith("thumbeb") ||
      Arch.startswith("aarch64_be"))
    return EndianKind::BIG;
  if (Arch.startswith("arm") || Arch.startswith("thumb"))
    return Arch.endswith("eb") ? EndianKind::BIG : EndianKind::LITTLE;
  if (Arch.startswith("aarch64"))
    return EndianKind::LITTLE;
  return EndianKind::INVALID;
}

} // namespace ARM
} // namespace oxil
