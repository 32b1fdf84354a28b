//===- Triple.cpp - Target triple -----------------------------------------===//

#include "support/Triple.h"

#include "support/ARMArchNames.h"
#include "support/SmallVector.h"

#include <climits>
#include <utility>

namespace oxil {

namespace {

// --- Vocabulary tables ------------------------------------------------------

struct ArchInfo {
  // setArch writes this spelling into the triple text, which is then parsed again, so it must be
  // one that parseArch maps back to the same row.
  StringRef Name;
  // In bits. Zero for the unknown row and 16 for avr and msp430, so for these both isArch32Bit and
  // isArch64Bit answer false.
  unsigned PointerWidth;
  // The 64-bit counterpart: the architecture itself when it is 64-bit
  // already, UnknownArch when it has none.
  Triple::ArchType Variant64;
};

// Indexed by ArchType.
const ArchInfo ArchInfos[] = {
    {"unknown", 0, Triple::UnknownArch},
    {"arm", 32, Triple::aarch64},
    {"armeb", 32, Triple::aarch64_be},
    {"aarch64", 64, Triple::aarch64},
    {"aarch64_be", 64, Triple::aarch64_be},
    {"aarch64_32", 32, Triple::aarch64},
    {"arc", 32, Triple::UnknownArch},
    {"avr", 16, Triple::UnknownArch},
    {"bpfel", 64, Triple::bpfel},
    {"bpfeb", 64, Triple::bpfeb},
    {"hexagon", 32, Triple::UnknownArch},
    {"mips", 32, Triple::mips64},
    {"mipsel", 32, Triple::mips64el},
    {"mips64", 64, Triple::mips64},
    {"mips64el", 64, Triple::mips64el},
    {"msp430", 16, Triple::UnknownArch},
    {"powerpc", 32, Triple::ppc64},
    {"powerpc64", 64, Triple::ppc64},
    {"powerpc64le", 64, Triple::ppc64le},
    {"r600", 32, Triple::UnknownArch},
    {"amdgcn", 64, Triple::amdgcn},
    {"riscv32", 32, Triple::riscv64},
    {"riscv64", 64, Triple::riscv64},
    {"sparc", 32, Triple::sparcv9},
    {"sparcv9", 64, Triple::sparcv9},
    {"sparcel", 32, Triple::UnknownArch},
    {"s390x", 64, Triple::systemz},
    {"tce", 32, Triple::UnknownArch},
    {"tcele", 32, Triple::UnknownArch},
    {"thumb", 32, Triple::aarch64},
    {"thumbeb", 32, Triple::aarch64_be},
    {"i386", 32, Triple::x86_64},
    {"x86_64", 64, Triple::x86_64},
    {"xcore", 32, Triple::UnknownArch},
    {"nvptx", 32, Triple::nvptx64},
    {"nvptx64", 64, Triple::nvptx64},
    {"le32", 32, Triple::le64},
    {"le64", 64, Triple::le64},
    {"amdil", 32, Triple::amdil64},
    {"amdil64", 64, Triple::amdil64},
    {"hsail", 32, Triple::hsail64},
    {"hsail64", 64, Triple::hsail64},
    {"spir", 32, Triple::spir64},
    {"spir64", 64, Triple::spir64},
    {"kalimba", 32, Triple::UnknownArch},
    {"shave", 32, Triple::UnknownArch},
    {"lanai", 32, Triple::UnknownArch},
    {"wasm32", 32, Triple::wasm64},
    {"wasm64", 64, Triple::wasm64},
    {"renderscript32", 32, Triple::renderscript64},
    {"renderscript64", 64, Triple::renderscript64},
    {"ve", 64, Triple::ve},
};
// Guards the row count alone. The table is indexed directly by the enumerator, so a new
// architecture also needs its row at the matching place.
static_assert(sizeof(ArchInfos) / sizeof(ArchInfos[0]) ==
                  Triple::LastArchType + 1,
              "one row per architecture");

// One accepted spelling. Several spellings may lead to one architecture. The prefix form lets
// "kalimba3" through to kalimba, while parseSubArch reads the digit from the same text.
struct ArchSpelling {
  StringRef Text;
  Triple::ArchType Arch;
  bool IsPrefix; // matches every text beginning with Text
};

// The exact spellings of the architecture rule, in the order they are tried.
const ArchSpelling ArchSpellings[] = {
    {"i386", Triple::x86, false},
    {"i486", Triple::x86, false},
    {"i586", Triple::x86, false},
    {"i686", Triple::x86, false},
    {"i786", Triple::x86, false},
    {"i886", Triple::x86, false},
    {"i986", Triple::x86, false},
    {"amd64", Triple::x86_64, false},
    {"x86_64", Triple::x86_64, false},
    {"x86_64h", Triple::x86_64, false},
    {"powerpc", Triple::ppc, false},
    {"powerpcspe", Triple::ppc, false},
    {"ppc", Triple::ppc, false},
    {"ppc32", Triple::ppc, false},
    {"powerpc64", Triple::ppc64, false},
    {"ppu", Triple::ppc64, false},
    {"ppc64", Triple::ppc64, false},
    {"powerpc64le", Triple::ppc64le, false},
    {"ppc64le", Triple::ppc64le, false},
    {"xscale", Triple::arm, false},
    {"xscaleeb", Triple::armeb, false},
    {"aarch64", Triple::aarch64, false},
    {"aarch64_be", Triple::aarch64_be, false},
    {"aarch64_32", Triple::aarch64_32, false},
    {"arc", Triple::arc, false},
    {"arm64", Triple::aarch64, false},
    {"arm64_32", Triple::aarch64_32, false},
    {"arm", Triple::arm, false},
    {"armeb", Triple::armeb, false},
    {"thumb", Triple::thumb, false},
    {"thumbeb", Triple::thumbeb, false},
    {"avr", Triple::avr, false},
    {"msp430", Triple::msp430, false},
    {"mips", Triple::mips, false},
    {"mipseb", Triple::mips, false},
    {"mipsallegrex", Triple::mips, false},
    {"mipsisa32r6", Triple::mips, false},
    {"mipsr6", Triple::mips, false},
    {"mipsel", Triple::mipsel, false},
    {"mipsallegrexel", Triple::mipsel, false},
    {"mipsisa32r6el", Triple::mipsel, false},
    {"mipsr6el", Triple::mipsel, false},
    {"mips64", Triple::mips64, false},
    {"mips64eb", Triple::mips64, false},
    {"mipsn32", Triple::mips64, false},
    {"mipsisa64r6", Triple::mips64, false},
    {"mips64r6", Triple::mips64, false},
    {"mipsn32r6", Triple::mips64, false},
    {"mips64el", Triple::mips64el, false},
    {"mipsn32el", Triple::mips64el, false},
    {"mipsisa64r6el", Triple::mips64el, false},
    {"mips64r6el", Triple::mips64el, false},
    {"mipsn32r6el", Triple::mips64el, false},
    {"r600", Triple::r600, false},
    {"amdgcn", Triple::amdgcn, false},
    {"riscv32", Triple::riscv32, false},
    {"riscv64", Triple::riscv64, false},
    {"hexagon", Triple::hexagon, false},
    {"s390x", Triple::systemz, false},
    {"systemz", Triple::systemz, false},
    {"sparc", Triple::sparc, false},
    {"sparcel", Triple::sparcel, false},
    {"sparcv9", Triple::sparcv9, false},
    {"sparc64", Triple::sparcv9, false},
    {"tce", Triple::tce, false},
    {"tcele", Triple::tcele, false},
    {"xcore", Triple::xcore, false},
    {"nvptx", Triple::nvptx, false},
    {"nvptx64", Triple::nvptx64, false},
    {"le32", Triple::le32, false},
    {"le64", Triple::le64, false},
    {"amdil", Triple::amdil, false},
    {"amdil64", Triple::amdil64, false},
    {"hsail", Triple::hsail, false},
    {"hsail64", Triple::hsail64, false},
    {"spir", Triple::spir, false},
    {"spir64", Triple::spir64, false},
    {"kalimba", Triple::kalimba, true},
    {"lanai", Triple::lanai, false},
    {"renderscript32", Triple::renderscript32, false},
    {"renderscript64", Triple::renderscript64, false},
    {"shave", Triple::shave, false},
    {"ve", Triple::ve, false},
    {"wasm32", Triple::wasm32, false},
    {"wasm64", Triple::wasm64, false},
};

// Indexed by VendorType; each vendor is parsed from exactly its name.
const StringRef VendorNames[] = {
    "unknown", "apple", "pc",     "scei", "bgp",  "bgq",  "fsl",
    "ibm",     "img",   "mti",    "nvidia", "csr", "myriad", "amd",
    "mesa",    "suse",  "oe",
};
// parseVendor turns the index of a matching name straight into the enumerator, so the order
// matters as much as the count checked here.
static_assert(sizeof(VendorNames) / sizeof(VendorNames[0]) ==
                  Triple::LastVendorType + 1,
              "one name per vendor");

// Indexed by OSType.
const StringRef OSNames[] = {
    "unknown",  "ananas",  "cloudabi", "darwin",   "dragonfly", "freebsd",
    "fuchsia",  "ios",     "kfreebsd", "linux",    "lv2",       "macosx",
    "netbsd",   "openbsd", "solaris",  "windows",  "haiku",     "minix",
    "rtems",    "nacl",    "cnk",      "aix",      "cuda",      "nvcl",
    "amdhsa",   "ps4",     "elfiamcu", "tvos",     "watchos",   "mesa3d",
    "contiki",  "amdpal",  "hermit",   "hurd",     "wasi",      "emscripten",
};
static_assert(sizeof(OSNames) / sizeof(OSNames[0]) == Triple::LastOSType + 1,
              "one name per operating system");

// One accepted beginning. The text may differ from the name in OSNames: "macos" takes in both
// macos11 and macosx10.15, and both "win32" and "windows" give Windows.
struct OSPrefix {
  StringRef Text;
  Triple::OSType OS;
};

// The beginnings of the operating-system rule, in the order they are tried;
// version digits may follow (darwin20.6.0, macosx10.15).
const OSPrefix OSPrefixes[] = {
    {"ananas", Triple::Ananas},     {"cloudabi", Triple::CloudABI},
    {"darwin", Triple::Darwin},     {"dragonfly", Triple::DragonFly},
    {"freebsd", Triple::FreeBSD},   {"fuchsia", Triple::Fuchsia},
    {"ios", Triple::IOS},           {"kfreebsd", Triple::KFreeBSD},
    {"linux", Triple::Linux},       {"lv2", Triple::Lv2},
    {"macos", Triple::MacOSX},      {"netbsd", Triple::NetBSD},
    {"openbsd", Triple::OpenBSD},   {"solaris", Triple::Solaris},
    {"win32", Triple::Windows},     {"windows", Triple::Windows},
    {"haiku", Triple::Haiku},       {"minix", Triple::Minix},
    {"rtems", Triple::RTEMS},       {"nacl", Triple::NaCl},
    {"cnk", Triple::CNK},           {"aix", Triple::AIX},
    {"cuda", Triple::CUDA},         {"nvcl", Triple::NVCL},
    {"amdhsa", Triple::AMDHSA},     {"ps4", Triple::PS4},
    {"elfiamcu", Triple::ELFIAMCU}, {"tvos", Triple::TvOS},
    {"watchos", Triple::WatchOS},   {"mesa3d", Triple::Mesa3D},
    {"contiki", Triple::Contiki},   {"amdpal", Triple::AMDPAL},
    {"hermit", Triple::HermitCore}, {"hurd", Triple::Hurd},
    {"wasi", Triple::WASI},         {"emscripten", Triple::Emscripten},
};

// Matching by beginning lets a suffix follow, as in android21. With "gnu" placed first,
// "gnueabihf" would stop there and lose its float convention.
struct EnvironmentPrefix {
  StringRef Text;
  Triple::EnvironmentType Env;
};

// The beginnings of the environment rule, in the order they are tried: each
// longer spelling comes before the shorter one it begins with.
const EnvironmentPrefix EnvironmentPrefixes[] = {
    {"eabihf", Triple::EABIHF},         {"eabi", Triple::EABI},
    {"gnuabin32", Triple::GNUABIN32},   {"gnuabi64", Triple::GNUABI64},
    {"gnueabihf", Triple::GNUEABIHF},   {"gnueabi", Triple::GNUEABI},
    {"gnux32", Triple::GNUX32},         {"code16", Triple::CODE16},
    {"gnu", Triple::GNU},               {"android", Triple::Android},
    {"musleabihf", Triple::MuslEABIHF}, {"musleabi", Triple::MuslEABI},
    {"musl", Triple::Musl},             {"msvc", Triple::MSVC},
    {"itanium", Triple::Itanium},       {"cygnus", Triple::Cygnus},
    {"coreclr", Triple::CoreCLR},       {"simulator", Triple::Simulator},
    {"macabi", Triple::MacABI},
};

// Indexed by ObjectFormatType.
const StringRef ObjectFormatNames[] = {"", "coff", "elf", "macho", "wasm",
                                       "xcoff"};

// Matched at the end of the text because the constructor passes a fourth component that may hold
// an environment first, as in "msvc-elf".
struct ObjectFormatSuffix {
  StringRef Text;
  Triple::ObjectFormatType Format;
};

// The endings of the object-format rule; "xcoff" before the "coff" it ends
// with.
const ObjectFormatSuffix ObjectFormatSuffixes[] = {
    {"xcoff", Triple::XCOFF}, {"coff", Triple::COFF}, {"elf", Triple::ELF},
    {"macho", Triple::MachO}, {"wasm", Triple::Wasm},
};

// The sub-architecture of each ARM architecture kind, indexed by
// ARM::ArchKind.
const Triple::SubArchType ARMSubArchs[] = {
    Triple::NoSubArch,                 // invalid
    Triple::NoSubArch,                 // armv2
    Triple::NoSubArch,                 // armv2a
    Triple::NoSubArch,                 // armv3
    Triple::NoSubArch,                 // armv3m
    Triple::NoSubArch,                 // armv4
    Triple::ARMSubArch_v4t,            // armv4t
    Triple::ARMSubArch_v5,             // armv5t
    Triple::ARMSubArch_v5te,           // armv5te
    Triple::ARMSubArch_v5te,           // armv5tej
    Triple::ARMSubArch_v6,             // armv6
    Triple::ARMSubArch_v6k,            // armv6k
    Triple::ARMSubArch_v6t2,           // armv6t2
    Triple::ARMSubArch_v6k,            // armv6kz
    Triple::ARMSubArch_v6m,            // armv6-m
    Triple::ARMSubArch_v7,             // armv7-a
    Triple::ARMSubArch_v7ve,           // armv7ve
    Triple::ARMSubArch_v7,             // armv7-r
    Triple::ARMSubArch_v7m,            // armv7-m
    Triple::ARMSubArch_v7em,           // armv7e-m
    Triple::ARMSubArch_v8,             // armv8-a
    Triple::ARMSubArch_v8_1a,          // armv8.1-a
    Triple::ARMSubArch_v8_2a,          // armv8.2-a
    Triple::ARMSubArch_v8_3a,          // armv8.3-a
    Triple::ARMSubArch_v8_4a,          // armv8.4-a
    Triple::ARMSubArch_v8_5a,          // armv8.5-a
    Triple::ARMSubArch_v8r,            // armv8-r
    Triple::ARMSubArch_v8m_baseline,   // armv8-m.base
    Triple::ARMSubArch_v8m_mainline,   // armv8-m.main
    Triple::ARMSubArch_v8_1m_mainline, // armv8.1-m.main
    Triple::ARMSubArch_v5te,           // iwmmxt
    Triple::ARMSubArch_v5te,           // iwmmxt2
    Triple::ARMSubArch_v5te,           // xscale
    Triple::ARMSubArch_v7s,            // armv7s
    Triple::ARMSubArch_v7k,            // armv7k
};
// parseSubArch indexes this table with the result of ARM::parseArch unchecked, so a kind added
// after ARMV7K must bring its own row.
static_assert(sizeof(ARMSubArchs) / sizeof(ARMSubArchs[0]) ==
                  static_cast<unsigned>(ARM::ArchKind::ARMV7K) + 1,
              "one sub-architecture per ARM architecture kind");

// --- Component rules --------------------------------------------------------

Triple::ArchType parseBPFArch(StringRef Name) {
  // A plain "bpf" takes the byte order of the host, which is little-endian.
  if (Name == "bpf" || Name == "bpf_le" || Name == "bpfel")
    return Triple::bpfel;
  // Big-endian has to be spelled out, in either of these two forms.
  if (Name == "bpf_be" || Name == "bpfeb")
    return Triple::bpfeb;
  // Any other text that starts with "bpf" stays unknown instead of falling back to a byte order.
  return Triple::UnknownArch;
}

// Handles the versioned ARM names that the exact table does not list. Instruction set and byte
// order choose the architecture; the canonical name then decides whether the version is acceptable
// and may still change the result to Thumb.
Triple::ArchType parseARMArch(StringRef Name) {
  ARM::ISAKind ISA = ARM::parseArchISA(Name);
  ARM::EndianKind Endian = ARM::parseArchEndian(Name);
  // Both parts must be recognised before the switch, since the choice below treats every byte
  // order other than BIG as little-endian.
  if (ISA == ARM::ISAKind::INVALID || Endian == ARM::EndianKind::INVALID)
    return Triple::UnknownArch;

  bool Big = Endian == ARM::EndianKind::BIG;
  Triple::ArchType Arch;
  switch (ISA) {
  case ARM::ISAKind::ARM:
    Arch = Big ? Triple::armeb : Triple::arm;
    break;
  case ARM::ISAKind::THUMB:
    Arch = Big ? Triple::thumbeb : Triple::thumb;
    break;
  case ARM::ISAKind::AARCH64:
    Arch = Big ? Triple::aarch64_be : Triple::aarch64;
    break;
  default:
    return Triple::UnknownArch;
  }

  // An empty canonical name means that the version part was not recognised, and the whole name is
  // then rejected even though its family is known.
  StringRef Canonical = ARM::getCanonicalArchName(Name);
  if (Canonical.empty())
    return Triple::UnknownArch;
  // Thumb did not exist before version 4.
  if (ISA == ARM::ISAKind::THUMB &&
      (Canonical.startswith("v2") || Canonical.startswith("v3")))
    return Triple::UnknownArch;
  // Version 6 microcontrollers run Thumb code only.
  if (ARM::parseArchProfile(Canonical) == ARM::ProfileKind::M &&
      ARM::parseArchVersion(Canonical) == 6)
    return Big ? Triple::thumbeb : Triple::thumb;
  return Arch;
}

// Tries the exact spellings first and the open-ended families afterwards. The order matters for
// "aarch64_32": it also begins with "aarch64", but parseARMArch has no case that yields that
// architecture.
Triple::ArchType parseArch(StringRef Name) {
  for (const ArchSpelling &S : ArchSpellings)
    if (S.IsPrefix ? Name.startswith(S.Text) : Name == S.Text)
      return S.Arch;
  if (Name.startswith("arm") || Name.startswith("thumb") ||
      Name.startswith("aarch64"))
    return parseARMArch(Name);
  if (Name.startswith("bpf"))
    return parseBPFArch(Name);
  return Triple::UnknownArch;
}

// Reads the same component as parseArch but independently of its result. Each family is recognised
// by its text, and a name without a finer version gives NoSubArch.
Triple::SubArchType parseSubArch(StringRef Name) {
  // Covers names such as mipsisa32r6 and mips64r6el; the "el" form needs its own test because the
  // byte order follows the revision.
  if (Name.startswith("mips") && (Name.endswith("r6el") || Name.endswith("r6")))
    return Triple::MipsSubArch_r6;
  if (Name == "powerpcspe")
    return Triple::PPCSubArch_spe;

  // For ARM names the canonical form is looked up by kind. Several kinds share one value, for
  // example armv7-a and armv7-r both give v7, so the result cannot be turned back into the exact
  // name.
  StringRef Canonical = ARM::getCanonicalArchName(Name);
  if (!Canonical.empty())
    return ARMSubArchs[static_cast<unsigned>(ARM::parseArch(Canonical))];

  if (Name.endswith("kalimba3"))
    return Triple::KalimbaSubArch_v3;
  if (Name.endswith("kalimba4"))
    return Triple::KalimbaSubArch_v4;
  if (Name.endswith("kalimba5"))
    return Triple::KalimbaSubArch_v5;
  return Triple::NoSubArch;
}

// Compares whole names, so "pc1" is unknown. The search starts at 1 because entry 0 would give the
// same result as finding nothing.
Triple::VendorType parseVendor(StringRef Name) {
  for (unsigned I = 1; I <= Triple::LastVendorType; ++I)
    if (Name == VendorNames[I])
      return static_cast<Triple::VendorType>(I);
  return Triple::UnknownVendor;
}

// "mingw32" and "cygwin" match no beginning here and give UnknownOS, which is why normalize tracks
// these two with flags of its own.
Triple::OSType parseOS(StringRef Name) {
  for (const OSPrefix &P : OSPrefixes)
    if (Name.startswith(P.Text))
      return P.OS;
  return Triple::UnknownOS;
}

// Text after the matched beginning is ignored: "androideabi21" gives Android. The remainder stays
// readable through getEnvironmentName.
Triple::EnvironmentType parseEnvironment(StringRef Name) {
  for (const EnvironmentPrefix &P : EnvironmentPrefixes)
    if (Name.startswith(P.Text))
      return P.Env;
  return Triple::UnknownEnvironment;
}

// Tests endings, so "xcoff" must be tried before "coff", or each XCOFF name would be taken for
// COFF.
Triple::ObjectFormatType parseObjectFormat(StringRef Name) {
  for (const ObjectFormatSuffix &S : ObjectFormatSuffixes)
    if (Name.endswith(S.Text))
      return S.Format;
  return Triple::UnknownObjectFormat;
}

// The environment a lone MIPS architecture implies.
Triple::EnvironmentType environmentOfLoneArch(StringRef Name) {
  // The answers follow the ABI that the name carries: mipsn32el gives GNUABIN32, mips64el and
  // mipsisa64r6 give GNUABI64.
  if (Name.startswith("mipsn32"))
    return Triple::GNUABIN32;
  if (Name.startswith("mips64") || Name.startswith("mipsisa64"))
    return Triple::GNUABI64;
  // The plain names are compared whole, since a prefix test on "mips" would also take in
  // mipsallegrex and mipseb, which imply no environment.
  if (Name.startswith("mipsisa32") || Name == "mips" || Name == "mipsel" ||
      Name == "mipsr6" || Name == "mipsr6el")
    return Triple::GNU;
  return Triple::UnknownEnvironment;
}

bool isDarwinOS(Triple::OSType OS) {
  return OS == Triple::Darwin || OS == Triple::IOS || OS == Triple::MacOSX ||
         OS == Triple::TvOS || OS == Triple::WatchOS;
}

// Picks the format when the triple text names none. The architecture is examined first: those in
// the default case, such as armeb or ppc64le, get ELF whatever the system, while x86_64 gives COFF
// on Windows and MachO on the Darwin systems.
Triple::ObjectFormatType defaultObjectFormat(Triple::ArchType Arch,
                                             Triple::OSType OS) {
  switch (Arch) {
  case Triple::UnknownArch:
  case Triple::arm:
  case Triple::aarch64:
  case Triple::aarch64_32:
  case Triple::thumb:
  case Triple::x86:
  case Triple::x86_64:
    if (isDarwinOS(OS))
      return Triple::MachO;
    if (OS == Triple::Windows)
      return Triple::COFF;
    return Triple::ELF;
  case Triple::ppc:
  case Triple::ppc64:
    // On PowerPC the Darwin systems and AIX are the exceptions; Windows is not tested and gives
    // ELF.
    if (isDarwinOS(OS))
      return Triple::MachO;
    if (OS == Triple::AIX)
      return Triple::XCOFF;
    return Triple::ELF;
  case Triple::wasm32:
  case Triple::wasm64:
    return Triple::Wasm;
  default:
    return Triple::ELF;
  }
}

// Splits at '-' into at most Max components, the last keeping any further
// dashes; empty components are kept. Returns the number of components.
unsigned splitComponents(StringRef Str, StringRef *Out, unsigned Max) {
  // One place is held back for the remainder. With Max 4, "x86_64-pc-windows-msvc-elf" is cut
  // three times and leaves "msvc-elf" as the fourth component. Out must have room for Max entries,
  // and the entries point into Str.
  unsigned N = 0;
  while (N + 1 < Max) {
    size_t Dash = Str.find('-');
    if (Dash == StringRef::npos)
      break;
    Out[N++] = Str.substr(0, Dash);
    Str = Str.substr(Dash + 1);
  }
  // Stored without a test, so an empty string still gives one empty component and a trailing dash
  // gives an empty last one.
  Out[N++] = Str;
  return N;
}

// Passes the length along, because a component is usually a slice of a longer string and does not
// end where a null would stand.
void append(std::string &S, StringRef Part) { S.append(Part.data(), Part.size()); }

} // namespace

// --- Triple -----------------------------------------------------------------

Triple::Triple(const Twine &Str) : Data(Str.str()) {
  // These views point into Data, not into Str, whose text may be temporary. Fields of absent
  // components are not assigned below and keep their initial values.
  StringRef Components[4];
  unsigned N = splitComponents(Data, Components, 4);
  // Splitting always yields at least one component, possibly empty.
  Arch = parseArch(Components[0]);
  SubArch = parseSubArch(Components[0]);
  // A lone "mips64el" gets GNUABI64 as its environment while Data stays as it was, so
  // getEnvironmentName does not show it.
  if (N == 1)
    Environment = environmentOfLoneArch(Components[0]);
  if (N >= 2)
    Vendor = parseVendor(Components[1]);
  if (N >= 3)
    OS = parseOS(Components[2]);
  // One component serves both fields: "msvc-elf" begins with an environment and ends with a
  // format, giving MSVC and ELF.
  if (N == 4) {
    Environment = parseEnvironment(Components[3]);
    ObjectFormat = parseObjectFormat(Components[3]);
  }
  // Must come last, because the default depends on both the architecture and the system just
  // parsed.
  if (ObjectFormat == UnknownObjectFormat)
    ObjectFormat = defaultObjectFormat(Arch, OS);
}

// Parses into a temporary and then assigns, so every field is derived anew and nothing of the old
// triple survives. Str is read in full before Data is replaced.
void Triple::setTriple(const Twine &Str) { *this = Triple(Str); }

// Rewrites loosely ordered text into architecture, vendor, system, environment order. Components
// already in place are pinned, the others are moved to the first free position they fit, gaps
// become "unknown", and Windows spellings are unified last. For example, "x86_64-linux-gnu"
// becomes "x86_64-unknown-linux-gnu".
std::string Triple::normalize(StringRef Str) {
  // Parse the components where they stand.
  SmallVector<StringRef, 8> Components;
  // Unlike the constructor, this sets no limit of four, so an object format can stand as a fifth
  // component of its own. The pieces refer to Str, whose text must last until the final join.
  Str.split(Components, '-');

  ArchType Arch = UnknownArch;
  if (Components.size() > 0)
    Arch = parseArch(Components[0]);
  VendorType Vendor = UnknownVendor;
  if (Components.size() > 1)
    Vendor = parseVendor(Components[1]);
  OSType OS = UnknownOS;
  bool IsCygwin = false, IsMinGW = false;
  if (Components.size() > 2) {
    OS = parseOS(Components[2]);
    // Neither name is known to parseOS, so position 2 counts as missing at first. The search below
    // then accepts the component through these flags.
    IsCygwin = Components[2].startswith("cygwin");
    IsMinGW = Components[2].startswith("mingw");
  }
  EnvironmentType Environment = UnknownEnvironment;
  if (Components.size() > 3)
    Environment = parseEnvironment(Components[3]);
  ObjectFormatType ObjectFormat = UnknownObjectFormat;
  if (Components.size() > 4)
    ObjectFormat = parseObjectFormat(Components[4]);

  bool Found[4] = {Arch != UnknownArch, Vendor != UnknownVendor,
                   OS != UnknownOS, Environment != UnknownEnvironment};
  // Found has four entries but there may be more components; those from the fifth on are never
  // pinned and remain free to move.
  auto IsFound = [&Found](size_t Idx) { return Idx < 4 && Found[Idx]; };

  // Each position still missing takes the first component that fits it.
  for (unsigned Pos = 0; Pos != 4; ++Pos) {
    // A component that already parsed in its own position stays there, even if an earlier one
    // would fit as well.
    if (Found[Pos])
      continue;
    size_t Idx = 0;
    bool Valid = false;
    for (; Idx != Components.size(); ++Idx) {
      // A pinned component cannot be claimed for a second position.
      if (IsFound(Idx))
        continue;
      StringRef Comp = Components[Idx];
      switch (Pos) {
      case 0:
        // Each attempt overwrites the parsed value, so after a search without success it is back
        // to unknown.
        Arch = parseArch(Comp);
        Valid = Arch != UnknownArch;
        break;
      case 1:
        Vendor = parseVendor(Comp);
        Valid = Vendor != UnknownVendor;
        break;
      case 2:
        OS = parseOS(Comp);
        IsCygwin = Comp.startswith("cygwin");
        IsMinGW = Comp.startswith("mingw");
        Valid = OS != UnknownOS || IsCygwin || IsMinGW;
        break;
      case 3:
        Environment = parseEnvironment(Comp);
        Valid = Environment != UnknownEnvironment;
        // A bare object format may take the environment's position, as "elf" does in
        // "x86_64-pc-windows-elf". It is tried only when the text is no environment.
        if (!Valid) {
          ObjectFormat = parseObjectFormat(Comp);
          Valid = ObjectFormat != UnknownObjectFormat;
        }
        break;
      }
      if (Valid)
        break;
    }
    // Nothing is moved for a position without a match; what stands there is kept, and Found stays
    // false so that later moves may shift it.
    if (!Valid)
      continue;

    if (Idx > Pos) {
      // Move the component back to Pos; what stood from Pos on shifts right
      // over the found positions until an empty place takes it in.
      StringRef Moving = Components[Idx];
      // The emptied place is what ends the loop below. For "pc-i686-linux", i686 goes to place 0,
      // the displaced pc goes to the gap at place 1, and the pinned linux is untouched.
      Components[Idx] = StringRef();
      for (size_t I = Pos; !Moving.empty(); ++I) {
        while (IsFound(I))
          ++I;
        std::swap(Moving, Components[I]);
      }
    } else if (Idx < Pos) {
      // Push the component forward to Pos by inserting empty components in
      // front of it, one at a time.
      do {
        // Each pass puts one gap at Idx. In "x86_64-linux-gnu", linux moves from place 1 to 2 and
        // displaces gnu, which is appended as place 3.
        StringRef Moving;
        for (size_t I = Idx; I < Components.size(); ++I) {
          std::swap(Moving, Components[I]);
          // An existing gap absorbs the displaced component, so the list does not grow and nothing
          // further right is disturbed.
          if (Moving.empty())
            break;
          // Steps over pinned components so that the displaced one lands in the next free place.
          while (IsFound(I + 1))
            ++I;
          if (I + 1 == Components.size()) {
            Components.push_back(Moving);
            break;
          }
        }
        // Follows the component to where the pass has just put it, skipping the same pinned
        // places.
        ++Idx;
        while (IsFound(Idx))
          ++Idx;
      } while (Idx < Pos);
    }
    // Set after the move, so that later positions neither reuse nor displace this component.
    Found[Pos] = true;
  }

  for (StringRef &Comp : Components)
    if (Comp.empty())
      Comp = "unknown";

  // Special cases.
  std::string AndroidEnvironment;
  // An Android environment has been parsed from, or moved to, place 3, so that component exists
  // here.
  if (Environment == Android && Components[3].startswith("androideabi")) {
    // The "eabi" is implied; keep any version that followed it.
    AndroidEnvironment = "android";
    // 11 is the length of "androideabi": "androideabi21" becomes "android21". The string is
    // declared outside this block because Components[3] refers to it until the join.
    append(AndroidEnvironment, Components[3].substr(11));
    Components[3] = AndroidEnvironment;
  } else if (Vendor == SUSE && Environment == GNUEABI) {
    // SUSE's gnueabi is hard-float.
    Components[3] = "gnueabihf";
  }

  // Each Windows form ends up with the system "windows" and a filled fourth component:
  // "x86_64-pc-win32" becomes "x86_64-pc-windows-msvc".
  if (OS == Windows) {
    // Adds a missing environment place or cuts off whatever follows it. A format that is cut off
    // here is still held in ObjectFormat.
    Components.resize(4);
    Components[2] = "windows";
    if (Environment == UnknownEnvironment) {
      if (ObjectFormat == UnknownObjectFormat || ObjectFormat == COFF)
        Components[3] = "msvc";
      else
        Components[3] = getObjectFormatTypeName(ObjectFormat);
    }
  } else if (IsMinGW) {
    // "i686-pc-mingw32" becomes "i686-pc-windows-gnu"; an environment already given is replaced.
    Components.resize(4);
    Components[2] = "windows";
    Components[3] = "gnu";
  } else if (IsCygwin) {
    Components.resize(4);
    Components[2] = "windows";
    Components[3] = "cygnus";
  }
  // Puts back the format that the resize removed, as in "x86_64-pc-windows-gnu-elf". With no
  // environment given, the format already stands in its place and is not repeated.
  if (IsMinGW || IsCygwin ||
      (OS == Windows && Environment != UnknownEnvironment)) {
    if (ObjectFormat != UnknownObjectFormat && ObjectFormat != COFF) {
      Components.resize(5);
      Components[4] = getObjectFormatTypeName(ObjectFormat);
    }
  }

  std::string Normalized;
  // Outside the Windows forms, components beyond the known ones are joined as well, so
  // unrecognised text is kept.
  for (size_t I = 0; I != Components.size(); ++I) {
    if (I)
      Normalized += '-';
    append(Normalized, Components[I]);
  }
  return Normalized;
}

// This and the following name getters return the text as written, not the name of the parsed
// value: "amd64" stays "amd64". The views point into Data and do not outlast a change to it.
StringRef Triple::getArchName() const { return StringRef(Data).split('-').first; }

StringRef Triple::getVendorName() const {
  StringRef Rest = StringRef(Data).split('-').second;
  return Rest.split('-').first;
}

StringRef Triple::getOSName() const {
  StringRef Rest = StringRef(Data).split('-').second;
  Rest = Rest.split('-').second;
  return Rest.split('-').first;
}

// The remainder is not split again, so for "x86_64-pc-windows-msvc-elf" this gives "msvc-elf", the
// same text the constructor parses.
StringRef Triple::getEnvironmentName() const {
  StringRef Rest = StringRef(Data).split('-').second;
  Rest = Rest.split('-').second;
  return Rest.split('-').second;
}

StringRef Triple::getOSAndEnvironmentName() const {
  StringRef Rest = StringRef(Data).split('-').second;
  return Rest.split('-').second;
}

// Strips the system's name and reads up to three numbers separated by dots: "darwin20.6.0" gives
// 20, 6, 0 and "macos11.2" gives 11, 2, 0. "win32" does not begin with "windows", so its digits
// are not reached and all three are 0.
void Triple::getOSVersion(unsigned &Major, unsigned &Minor,
                          unsigned &Micro) const {
  StringRef OSName = getOSName();
  StringRef TypeName = getOSTypeName(OS);
  if (OSName.startswith(TypeName))
    OSName = OSName.substr(TypeName.size());
  else if (OS == MacOSX && OSName.startswith("macos"))
    OSName = OSName.substr(5);

  unsigned *Numbers[3] = {&Major, &Minor, &Micro};
  // Cleared beforehand because the loop below may stop early; "macosx10.15" leaves Micro at 0.
  for (unsigned *N : Numbers)
    *N = 0;
  for (unsigned *N : Numbers) {
    if (OSName.empty() || OSName[0] < '0' || OSName[0] > '9')
      break;
    unsigned Value = 0;
    while (!OSName.empty() && OSName[0] >= '0' && OSName[0] <= '9') {
      // With a 32-bit unsigned, 4294967296 reaches 429496729 before its last digit, exceeds the
      // limit of 429496728, and becomes UINT_MAX. Further digits keep it there.
      unsigned Digit = OSName[0] - '0';
      // Absurdly long digit runs saturate rather than wrap.
      Value = Value > (UINT_MAX - Digit) / 10 ? UINT_MAX : Value * 10 + Digit;
      OSName = OSName.substr(1);
    }
    *N = Value;
    // One dot is consumed per number, so in "10..5" the second dot ends the reading with 10, 0, 0.
    if (!OSName.empty() && OSName[0] == '.')
      OSName = OSName.substr(1);
  }
}

// The width depends on the architecture alone; an environment such as gnux32 does not change the
// answer.
bool Triple::isArch32Bit() const { return getArchPointerBitWidth(Arch) == 32; }

bool Triple::isArch64Bit() const { return getArchPointerBitWidth(Arch) == 64; }

bool Triple::isOSDarwin() const { return isDarwinOS(OS); }

// Returns a changed copy. "armv7-unknown-linux-gnueabihf" becomes
// "aarch64-unknown-linux-gnueabihf": the version goes with the old name, the environment stays. An
// architecture without a counterpart becomes unknown.
Triple Triple::get64BitArchVariant() const {
  Triple T(*this);
  ArchType Variant = ArchInfos[Arch].Variant64;
  // Skipping the call for a 64-bit architecture preserves its spelling; setArch would turn "amd64"
  // into "x86_64".
  if (Variant != Arch)
    T.setArch(Variant);
  return T;
}

// Goes through the text, so a sub-architecture spelled in the old name is dropped.
void Triple::setArch(ArchType Kind) { setArchName(getArchTypeName(Kind)); }

void Triple::setArchName(StringRef Str) {
  // The new text is assembled in a separate string because the getters below still read the old
  // Data. Absent parts leave their dashes: a lone "i386" set to "x86_64" becomes "x86_64--".
  std::string New = Str.str();
  New += '-';
  append(New, getVendorName());
  New += '-';
  append(New, getOSAndEnvironmentName());
  setTriple(New);
}

// Replaces the whole system component, including any version in it, and keeps the rest.
void Triple::setOSName(StringRef Str) {
  std::string New = getArchName().str();
  New += '-';
  append(New, getVendorName());
  New += '-';
  append(New, Str);
  StringRef Env = getEnvironmentName();
  // Without this test a triple of three components would gain a trailing dash and with it an empty
  // fourth component.
  if (!Env.empty()) {
    New += '-';
    append(New, Env);
  }
  setTriple(New);
}

// A value past the last enumerator gives the name of entry 0 instead of reading beyond the table;
// the vendor and system versions do the same.
StringRef Triple::getArchTypeName(ArchType Kind) {
  return Kind <= LastArchType ? ArchInfos[Kind].Name : ArchInfos[0].Name;
}

StringRef Triple::getVendorTypeName(VendorType Kind) {
  return Kind <= LastVendorType ? VendorNames[Kind] : VendorNames[0];
}

StringRef Triple::getOSTypeName(OSType Kind) {
  return Kind <= LastOSType ? OSNames[Kind] : OSNames[0];
}

StringRef Triple::getObjectFormatTypeName(ObjectFormatType Kind) {
  // The bound names the last row of ObjectFormatNames directly, so a format added after XCOFF
  // needs both a new row and a new bound.
  return Kind <= XCOFF ? ObjectFormatNames[Kind] : ObjectFormatNames[0];
}

unsigned Triple::getArchPointerBitWidth(ArchType Kind) {
  // Zero for a value out of range, which makes both width tests false.
  return Kind <= LastArchType ? ArchInfos[Kind].PointerWidth : 0;
}

} // namespace oxil
