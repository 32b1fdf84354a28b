//===- ARMArchNames.h - ARM architecture names ------------------*- C++ -*-===//
//
// Recognition of ARM, Thumb and AArch64 architecture texts such as armv7a,
// thumbv7em, armebv6 or arm64: the family prefix and endianness marks are
// stripped, informal names are mapped to canonical ones and looked up in the
// architecture table (ARMArchNames.def). The target-triple parser in
// Triple.h is the one user.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_ARMARCHNAMES_H
#define OXIL_SUPPORT_ARMARCHNAMES_H

#include "support/StringRef.h"

namespace oxil {
namespace ARM {

/// Instruction set an architecture text names.
enum class ISAKind { INVALID = 0, ARM, THUMB, AARCH64 };

/// Byte order an architecture text names.
enum class EndianKind { INVALID = 0, LITTLE, BIG };

/// Architecture profile: application, real-time or microcontroller.
enum class ProfileKind { INVALID = 0, A, R, M };

/// Row number in the architecture table.
enum class ArchKind {
#define OXIL_ARM_ARCH(ENUM, NAME, VERSION, PROFILE) ENUM,
#include "support/ARMArchNames.def"
};

/// One row of the architecture table.
struct ArchNames {
  StringRef Name;
  unsigned Version;
  ProfileKind Profile;
};

/// The architecture table, indexed by ArchKind.
extern const ArchNames ARCHNames[];
extern const unsigned NumARCHNames;

/// The architecture part of a name (v7a, xscale, or the whole input when
/// nothing follows the family prefix), or the empty text when ill-formed.
StringRef getCanonicalArchName(StringRef Arch);

/// The canonical spelling of an informal architecture text (v7 gives
/// v7-a); any other text is returned unchanged.
StringRef getArchSynonym(StringRef Arch);

/// The architecture kind of a name; INVALID when no table row matches.
ArchKind parseArch(StringRef Arch);

/// The version of the architecture a name denotes; 0 for invalid.
unsigned parseArchVersion(StringRef Arch);

/// The profile of the architecture a name denotes.
ProfileKind parseArchProfile(StringRef Arch);

/// The instruction set given by the name's family prefix.
ISAKind parseArchISA(StringRef Arch);

/// The byte order given by the name's endianness marks.
EndianKind parseArchEndian(StringRef Arch);

} // namespace ARM
} // namespace oxil

#endif // OXIL_SUPPORT_ARMARCHNAMES_H
