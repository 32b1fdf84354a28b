//===- Triple.h - Target triple ---------------------------------*- C++ -*-===//
//
// A compilation target described by the conventional text of four
// dash-separated parts (architecture, vendor, operating system, environment)
// and parsed into enumerated parts, with normalisation of ill-ordered texts.
// ARM architecture texts are recognised through ARMArchNames.h; the host's
// own triples come from Host.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_TRIPLE_H
#define OXIL_SUPPORT_TRIPLE_H

#include "support/StringRef.h"
#include "support/Twine.h"

#include <string>

namespace oxil {

class Triple {
public:
  /// Architectures, numbered as their canonical names are listed in
  /// Triple.cpp.
  enum ArchType {
    UnknownArch,
    arm,            // ARM little-endian: arm, armv.*, xscale
    armeb,          // ARM big-endian: armeb
    aarch64,        // AArch64 little-endian: aarch64, arm64
    aarch64_be,     // AArch64 big-endian
    aarch64_32,     // AArch64 with 32-bit pointers
    arc,
    avr,
    bpfel,          // BPF little-endian
    bpfeb,          // BPF big-endian
    hexagon,
    mips,
    mipsel,
    mips64,
    mips64el,
    msp430,
    ppc,            // powerpc
    ppc64,          // powerpc64
    ppc64le,        // powerpc64le
    r600,
    amdgcn,
    riscv32,
    riscv64,
    sparc,
    sparcv9,
    sparcel,
    systemz,        // s390x
    tce,
    tcele,
    thumb,
    thumbeb,
    x86,            // i386 to i986
    x86_64,
    xcore,
    nvptx,
    nvptx64,
    le32,
    le64,
    amdil,
    amdil64,
    hsail,
    hsail64,
    spir,
    spir64,
    kalimba,
    shave,
    lanai,
    wasm32,
    wasm64,
    renderscript32,
    renderscript64,
    ve,
    LastArchType = ve
  };

  enum SubArchType {
    NoSubArch,
    ARMSubArch_v8_5a,
    ARMSubArch_v8_4a,
    ARMSubArch_v8_3a,
    ARMSubArch_v8_2a,
    ARMSubArch_v8_1a,
    ARMSubArch_v8,
    ARMSubArch_v8r,
    ARMSubArch_v8m_baseline,
    ARMSubArch_v8m_mainline,
    ARMSubArch_v8_1m_mainline,
    ARMSubArch_v7,
    ARMSubArch_v7em,
    ARMSubArch_v7m,
    ARMSubArch_v7s,
    ARMSubArch_v7k,
    ARMSubArch_v7ve,
    ARMSubArch_v6,
    ARMSubArch_v6m,
    ARMSubArch_v6k,
    ARMSubArch_v6t2,
    ARMSubArch_v5,
    ARMSubArch_v5te,
    ARMSubArch_v4t,
    KalimbaSubArch_v3,
    KalimbaSubArch_v4,
    KalimbaSubArch_v5,
    MipsSubArch_r6,
    PPCSubArch_spe
  };

  enum VendorType {
    UnknownVendor,
    Apple,
    PC,
    SCEI,
    BGP,
    BGQ,
    Freescale,
    IBM,
    ImaginationTechnologies,
    MipsTechnologies,
    NVIDIA,
    CSR,
    Myriad,
    AMD,
    Mesa,
    SUSE,
    OpenEmbedded,
    LastVendorType = OpenEmbedded
  };

  enum OSType {
    UnknownOS,
    Ananas,
    CloudABI,
    Darwin,
    DragonFly,
    FreeBSD,
    Fuchsia,
    IOS,
    KFreeBSD,
    Linux,
    Lv2,            // PS3
    MacOSX,
    NetBSD,
    OpenBSD,
    Solaris,
    Windows,        // win32 or windows
    Haiku,
    Minix,
    RTEMS,
    NaCl,
    CNK,            // BG/P compute-node kernel
    AIX,
    CUDA,
    NVCL,
    AMDHSA,
    PS4,
    ELFIAMCU,
    TvOS,
    WatchOS,
    Mesa3D,
    Contiki,
    AMDPAL,
    HermitCore,
    Hurd,
    WASI,
    Emscripten,
    LastOSType = Emscripten
  };

  enum EnvironmentType {
    UnknownEnvironment,
    GNU,
    GNUABIN32,
    GNUABI64,
    GNUEABI,
    GNUEABIHF,
    GNUX32,
    CODE16,         // 16-bit code
    EABI,
    EABIHF,
    Android,
    Musl,
    MuslEABI,
    MuslEABIHF,
    MSVC,
    Itanium,
    Cygnus,
    CoreCLR,
    Simulator,
    MacABI,         // Mac Catalyst
    LastEnvironmentType = MacABI
  };

  enum ObjectFormatType { UnknownObjectFormat, COFF, ELF, MachO, Wasm, XCOFF };

  /// The empty triple: every part unknown.
  Triple() = default;
  /// Parses Str into its parts.
  explicit Triple(const Twine &Str);

  /// Str with its components put in their places, unknown ones spelled
  /// "unknown" (pc-i386 gives i386-pc, x86_64-pc-win32 gives
  /// x86_64-pc-windows-msvc).
  static std::string normalize(StringRef Str);

  ArchType getArch() const { return Arch; }
  SubArchType getSubArch() const { return SubArch; }
  VendorType getVendor() const { return Vendor; }
  OSType getOS() const { return OS; }
  EnvironmentType getEnvironment() const { return Environment; }
  ObjectFormatType getObjectFormat() const { return ObjectFormat; }

  /// The text the triple was made from.
  const std::string &str() const { return Data; }
  const std::string &getTriple() const { return Data; }

  /// The text before the first '-'.
  StringRef getArchName() const;
  /// The second '-'-separated component.
  StringRef getVendorName() const;
  /// The third component.
  StringRef getOSName() const;
  /// Everything after the third '-'.
  StringRef getEnvironmentName() const;
  /// Everything after the second '-'.
  StringRef getOSAndEnvironmentName() const;

  /// The version digits after the operating-system name (macosx10.15.2
  /// gives 10, 15, 2); absent numbers are 0.
  void getOSVersion(unsigned &Major, unsigned &Minor, unsigned &Micro) const;

  bool isArch32Bit() const;
  bool isArch64Bit() const;
  /// Darwin, iOS, macOS, tvOS or watchOS.
  bool isOSDarwin() const;

  /// The triple with its architecture replaced by the 64-bit counterpart;
  /// unknown when there is none.
  Triple get64BitArchVariant() const;

  /// Re-parses from a new text.
  void setTriple(const Twine &Str);
  void setArch(ArchType Kind);
  void setArchName(StringRef Str);
  void setOSName(StringRef Str);

  static StringRef getArchTypeName(ArchType Kind);
  static StringRef getVendorTypeName(VendorType Kind);
  static StringRef getOSTypeName(OSType Kind);
  static StringRef getObjectFormatTypeName(ObjectFormatType Kind);
  /// Pointer width in bits: 0, 16, 32 or 64.
  static unsigned getArchPointerBitWidth(ArchType Kind);

private:
  std::string Data;
  ArchType Arch = UnknownArch;
  SubArchType SubArch = NoSubArch;
  VendorType Vendor = UnknownVendor;
  OSType OS = UnknownOS;
  EnvironmentType Environment = UnknownEnvironment;
  ObjectFormatType ObjectFormat = UnknownObjectFormat;
};

} // namespace oxil

#endif // OXIL_SUPPORT_TRIPLE_H
