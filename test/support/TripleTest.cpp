/*
 * Checks the parsing, normalising and editing of target triples, the dash-separated texts that
 * name an architecture, vendor, system and environment. The constructor keeps its text as written
 * and reads each component by position, while normalize works on text alone and moves components
 * to the places where they belong. The setters change the text and the parsed values together, so
 * the tests look at both after a call. Most tests are tables of rows run through one loop, with
 * the input text added to the failure message to identify the row.
 */
#include "support/Triple.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace oxil;

namespace {

// Puts a dash before a part only when something is already in the result, so empty parts at the
// front would lose their dashes. The sets passed in contain no empty parts.
std::string join(const std::vector<std::string> &Parts) {
  std::string S;
  for (const std::string &P : Parts) {
    if (!S.empty())
      S += '-';
    S += P;
  }
  return S;
}

// Parses each text without normalising it, so a word counts only in the place where it stands. In
// "aarch64-linux-gnu" the word "linux" is read as a vendor and "gnu" as a system, and both come
// out unknown. Unrecognised words are not errors: they give the unknown value of their kind, and
// the components after them are still parsed, as "x86-64-linux" shows with an unknown architecture
// but a known system.
TEST(TripleTest, ParsesParts) {
  struct Row {
    const char *Text;
    // Several spellings share one value: "arm64" and "aarch64", or "i386" and "i686". The byte
    // order is part of the architecture, so "armv7eb" gives armeb and "mips64el" gives mips64el.
    Triple::ArchType Arch;
    // Comes from the architecture name alone. ARM v6m is a Thumb-only profile, so "armv6m" gives
    // thumb and "armebv6m" gives thumbeb. A version may be valid and still have no value here, as
    // with "armv3", whereas "thumbv3" makes the whole architecture unknown.
    Triple::SubArchType SubArch;
    Triple::VendorType Vendor;
    // Matched by how the name begins, so a version may follow: "darwin20.6.0" is Darwin and
    // "aix7.2" is AIX. Both "win32" and "windows" give Windows, and both "macos" and "macosx" give
    // MacOSX.
    Triple::OSType OS;
    // Also matched by its beginning, so "androideabi21" is Android and "gnuspe" is GNU. Names that
    // start alike must be tried longest first, or "gnueabihf" would stop at GNUEABI or GNU. An
    // architecture name implies an environment only when it is the whole text: "mips" gives GNU,
    // but "mips-unknown" gives none.
    Triple::EnvironmentType Env;
    // A format at the end of the environment wins, so "x86_64-pc-win32-elf" is ELF. Otherwise it
    // follows from the system and architecture: MachO for the Darwin systems, COFF for Windows,
    // XCOFF for AIX, Wasm for the wasm architectures and ELF for the rest. Big-endian ARM gets ELF
    // even on Windows.
    Triple::ObjectFormatType Format;
  };
  const Row Rows[] = {
      // macOS and the other Darwin systems.
      {"x86_64-apple-darwin20.6.0", Triple::x86_64, Triple::NoSubArch,
       Triple::Apple, Triple::Darwin, Triple::UnknownEnvironment,
       Triple::MachO},
      {"x86_64-apple-macosx10.15.2", Triple::x86_64, Triple::NoSubArch,
       Triple::Apple, Triple::MacOSX, Triple::UnknownEnvironment,
       Triple::MachO},
      {"x86_64h-apple-macos11", Triple::x86_64, Triple::NoSubArch,
       Triple::Apple, Triple::MacOSX, Triple::UnknownEnvironment,
       Triple::MachO},
      {"arm64-apple-ios14.0", Triple::aarch64, Triple::ARMSubArch_v8,
       Triple::Apple, Triple::IOS, Triple::UnknownEnvironment, Triple::MachO},
      {"x86_64-apple-ios13.0-macabi", Triple::x86_64, Triple::NoSubArch,
       Triple::Apple, Triple::IOS, Triple::MacABI, Triple::MachO},
      {"arm64-apple-tvos-simulator", Triple::aarch64, Triple::ARMSubArch_v8,
       Triple::Apple, Triple::TvOS, Triple::Simulator, Triple::MachO},
      {"arm64_32-apple-watchos", Triple::aarch64_32, Triple::NoSubArch,
       Triple::Apple, Triple::WatchOS, Triple::UnknownEnvironment,
       Triple::MachO},
      {"armv7k-apple-watchos", Triple::arm, Triple::ARMSubArch_v7k,
       Triple::Apple, Triple::WatchOS, Triple::UnknownEnvironment,
       Triple::MachO},
      {"armv7s-apple-ios", Triple::arm, Triple::ARMSubArch_v7s,
       Triple::Apple, Triple::IOS, Triple::UnknownEnvironment, Triple::MachO},
      {"powerpc-apple-darwin", Triple::ppc, Triple::NoSubArch, Triple::Apple,
       Triple::Darwin, Triple::UnknownEnvironment, Triple::MachO},
      // Linux.
      {"x86_64-unknown-linux-gnu", Triple::x86_64, Triple::NoSubArch,
       Triple::UnknownVendor, Triple::Linux, Triple::GNU, Triple::ELF},
      {"i686-pc-linux-gnu", Triple::x86, Triple::NoSubArch, Triple::PC,
       Triple::Linux, Triple::GNU, Triple::ELF},
      {"x86_64-pc-linux-gnux32", Triple::x86_64, Triple::NoSubArch,
       Triple::PC, Triple::Linux, Triple::GNUX32, Triple::ELF},
      // Components are parsed where they stand: here "linux" is no vendor.
      {"aarch64-linux-gnu", Triple::aarch64, Triple::ARMSubArch_v8,
       Triple::UnknownVendor, Triple::UnknownOS, Triple::UnknownEnvironment,
       Triple::ELF},
      {"armv7-unknown-linux-gnueabihf", Triple::arm, Triple::ARMSubArch_v7,
       Triple::UnknownVendor, Triple::Linux, Triple::GNUEABIHF, Triple::ELF},
      {"armv7eb-unknown-linux-gnueabi", Triple::armeb, Triple::ARMSubArch_v7,
       Triple::UnknownVendor, Triple::Linux, Triple::GNUEABI, Triple::ELF},
      {"armv7-unknown-linux-androideabi21", Triple::arm, Triple::ARMSubArch_v7,
       Triple::UnknownVendor, Triple::Linux, Triple::Android, Triple::ELF},
      // Only plain aarch64 and arm64 name the v8 sub-architecture.
      {"aarch64_be-unknown-linux-gnu", Triple::aarch64_be,
       Triple::NoSubArch, Triple::UnknownVendor, Triple::Linux,
       Triple::GNU, Triple::ELF},
      {"x86_64-alpine-linux-musl", Triple::x86_64, Triple::NoSubArch,
       Triple::UnknownVendor, Triple::Linux, Triple::Musl, Triple::ELF},
      {"powerpc64le-unknown-linux-gnu", Triple::ppc64le, Triple::NoSubArch,
       Triple::UnknownVendor, Triple::Linux, Triple::GNU, Triple::ELF},
      {"powerpcspe-unknown-linux-gnuspe", Triple::ppc, Triple::PPCSubArch_spe,
       Triple::UnknownVendor, Triple::Linux, Triple::GNU, Triple::ELF},
      {"mipsisa32r6el-unknown-linux-gnu", Triple::mipsel,
       Triple::MipsSubArch_r6, Triple::UnknownVendor, Triple::Linux,
       Triple::GNU, Triple::ELF},
      {"mips64el-unknown-linux-gnuabi64", Triple::mips64el, Triple::NoSubArch,
       Triple::UnknownVendor, Triple::Linux, Triple::GNUABI64, Triple::ELF},
      {"s390x-ibm-linux", Triple::systemz, Triple::NoSubArch, Triple::IBM,
       Triple::Linux, Triple::UnknownEnvironment, Triple::ELF},
      {"riscv64-suse-linux", Triple::riscv64, Triple::NoSubArch, Triple::SUSE,
       Triple::Linux, Triple::UnknownEnvironment, Triple::ELF},
      // Other systems.
      {"x86_64-pc-windows-msvc", Triple::x86_64, Triple::NoSubArch,
       Triple::PC, Triple::Windows, Triple::MSVC, Triple::COFF},
      {"i686-pc-win32", Triple::x86, Triple::NoSubArch, Triple::PC,
       Triple::Windows, Triple::UnknownEnvironment, Triple::COFF},
      {"x86_64-pc-win32-elf", Triple::x86_64, Triple::NoSubArch, Triple::PC,
       Triple::Windows, Triple::UnknownEnvironment, Triple::ELF},
      {"x86_64-pc-windows-gnu-elf", Triple::x86_64, Triple::NoSubArch,
       Triple::PC, Triple::Windows, Triple::GNU, Triple::ELF},
      {"armv7-pc-windows-msvc", Triple::arm, Triple::ARMSubArch_v7,
       Triple::PC, Triple::Windows, Triple::MSVC, Triple::COFF},
      {"armeb-pc-windows-msvc", Triple::armeb, Triple::NoSubArch, Triple::PC,
       Triple::Windows, Triple::MSVC, Triple::ELF},
      {"powerpc-ibm-aix7.2", Triple::ppc, Triple::NoSubArch, Triple::IBM,
       Triple::AIX, Triple::UnknownEnvironment, Triple::XCOFF},
      {"powerpc64-ibm-aix-xcoff", Triple::ppc64, Triple::NoSubArch,
       Triple::IBM, Triple::AIX, Triple::UnknownEnvironment, Triple::XCOFF},
      {"sparc64-unknown-freebsd13", Triple::sparcv9, Triple::NoSubArch,
       Triple::UnknownVendor, Triple::FreeBSD, Triple::UnknownEnvironment,
       Triple::ELF},
      {"x86_64-unknown-kfreebsd-gnu", Triple::x86_64, Triple::NoSubArch,
       Triple::UnknownVendor, Triple::KFreeBSD, Triple::GNU, Triple::ELF},
      {"wasm32-unknown-wasi", Triple::wasm32, Triple::NoSubArch,
       Triple::UnknownVendor, Triple::WASI, Triple::UnknownEnvironment,
       Triple::Wasm},
      {"wasm64-unknown-emscripten", Triple::wasm64, Triple::NoSubArch,
       Triple::UnknownVendor, Triple::Emscripten,
       Triple::UnknownEnvironment, Triple::Wasm},
      // Three components: "eabi" stands where the system belongs.
      {"thumbv7em-none-eabi", Triple::thumb, Triple::ARMSubArch_v7em,
       Triple::UnknownVendor, Triple::UnknownOS, Triple::UnknownEnvironment,
       Triple::ELF},
      {"thumbv7em-unknown-none-eabi", Triple::thumb, Triple::ARMSubArch_v7em,
       Triple::UnknownVendor, Triple::UnknownOS, Triple::EABI, Triple::ELF},
      {"thumbv8m.main-unknown-none-eabihf", Triple::thumb,
       Triple::ARMSubArch_v8m_mainline, Triple::UnknownVendor,
       Triple::UnknownOS, Triple::EABIHF, Triple::ELF},
      {"amdgcn-amd-amdhsa", Triple::amdgcn, Triple::NoSubArch, Triple::AMD,
       Triple::AMDHSA, Triple::UnknownEnvironment, Triple::ELF},
      {"nvptx64-nvidia-cuda", Triple::nvptx64, Triple::NoSubArch,
       Triple::NVIDIA, Triple::CUDA, Triple::UnknownEnvironment, Triple::ELF},
      // The fourth component keeps any further dashes.
      {"x86_64-pc-linux-gnu-elf", Triple::x86_64, Triple::NoSubArch,
       Triple::PC, Triple::Linux, Triple::GNU, Triple::ELF},
      {"i386-pc-linux-macho", Triple::x86, Triple::NoSubArch, Triple::PC,
       Triple::Linux, Triple::UnknownEnvironment, Triple::MachO},
      // One component: MIPS names imply their environment.
      {"mips64el", Triple::mips64el, Triple::NoSubArch, Triple::UnknownVendor,
       Triple::UnknownOS, Triple::GNUABI64, Triple::ELF},
      {"mipsn32", Triple::mips64, Triple::NoSubArch, Triple::UnknownVendor,
       Triple::UnknownOS, Triple::GNUABIN32, Triple::ELF},
      {"mipsisa32r6", Triple::mips, Triple::MipsSubArch_r6,
       Triple::UnknownVendor, Triple::UnknownOS, Triple::GNU, Triple::ELF},
      {"mips", Triple::mips, Triple::NoSubArch, Triple::UnknownVendor,
       Triple::UnknownOS, Triple::GNU, Triple::ELF},
      {"mipseb", Triple::mips, Triple::NoSubArch, Triple::UnknownVendor,
       Triple::UnknownOS, Triple::UnknownEnvironment, Triple::ELF},
      {"mips-unknown", Triple::mips, Triple::NoSubArch, Triple::UnknownVendor,
       Triple::UnknownOS, Triple::UnknownEnvironment, Triple::ELF},
      // ARM names.
      {"thumbv6m", Triple::thumb, Triple::ARMSubArch_v6m,
       Triple::UnknownVendor, Triple::UnknownOS, Triple::UnknownEnvironment,
       Triple::ELF},
      {"armv6m", Triple::thumb, Triple::ARMSubArch_v6m, Triple::UnknownVendor,
       Triple::UnknownOS, Triple::UnknownEnvironment, Triple::ELF},
      {"armebv6m", Triple::thumbeb, Triple::ARMSubArch_v6m,
       Triple::UnknownVendor, Triple::UnknownOS, Triple::UnknownEnvironment,
       Triple::ELF},
      {"thumbv3", Triple::UnknownArch, Triple::NoSubArch,
       Triple::UnknownVendor, Triple::UnknownOS, Triple::UnknownEnvironment,
       Triple::ELF},
      {"thumbv4t", Triple::thumb, Triple::ARMSubArch_v4t,
       Triple::UnknownVendor, Triple::UnknownOS, Triple::UnknownEnvironment,
       Triple::ELF},
      {"armv3", Triple::arm, Triple::NoSubArch, Triple::UnknownVendor,
       Triple::UnknownOS, Triple::UnknownEnvironment, Triple::ELF},
      {"armvx", Triple::UnknownArch, Triple::NoSubArch,
       Triple::UnknownVendor, Triple::UnknownOS, Triple::UnknownEnvironment,
       Triple::ELF},
      {"xscale", Triple::arm, Triple::ARMSubArch_v5te, Triple::UnknownVendor,
       Triple::UnknownOS, Triple::UnknownEnvironment, Triple::ELF},
      {"armv8.5a", Triple::arm, Triple::ARMSubArch_v8_5a,
       Triple::UnknownVendor, Triple::UnknownOS, Triple::UnknownEnvironment,
       Triple::ELF},
      // BPF.
      {"bpf", Triple::bpfel, Triple::NoSubArch, Triple::UnknownVendor,
       Triple::UnknownOS, Triple::UnknownEnvironment, Triple::ELF},
      {"bpf_be", Triple::bpfeb, Triple::NoSubArch, Triple::UnknownVendor,
       Triple::UnknownOS, Triple::UnknownEnvironment, Triple::ELF},
      {"bpfel", Triple::bpfel, Triple::NoSubArch, Triple::UnknownVendor,
       Triple::UnknownOS, Triple::UnknownEnvironment, Triple::ELF},
      {"bpfx", Triple::UnknownArch, Triple::NoSubArch, Triple::UnknownVendor,
       Triple::UnknownOS, Triple::UnknownEnvironment, Triple::ELF},
      {"kalimbax-csr", Triple::kalimba, Triple::NoSubArch, Triple::CSR,
       Triple::UnknownOS, Triple::UnknownEnvironment, Triple::ELF},
      // Nothing known.
      {"", Triple::UnknownArch, Triple::NoSubArch, Triple::UnknownVendor,
       Triple::UnknownOS, Triple::UnknownEnvironment, Triple::ELF},
      {"x86-64-linux", Triple::UnknownArch, Triple::NoSubArch,
       Triple::UnknownVendor, Triple::Linux, Triple::UnknownEnvironment,
       Triple::ELF},
  };
  for (const Row &R : Rows) {
    Triple T(R.Text);
    // The text must come back unchanged, aliases and all: "x86_64h" is not rewritten to "x86_64"
    // although it parses to that architecture.
    EXPECT_EQ(R.Text, T.str());
    EXPECT_EQ(R.Arch, T.getArch()) << R.Text;
    EXPECT_EQ(R.SubArch, T.getSubArch()) << R.Text;
    EXPECT_EQ(R.Vendor, T.getVendor()) << R.Text;
    EXPECT_EQ(R.OS, T.getOS()) << R.Text;
    EXPECT_EQ(R.Env, T.getEnvironment()) << R.Text;
    EXPECT_EQ(R.Format, T.getObjectFormat()) << R.Text;
  }
}

// Names are cut at the first three dashes, whatever the words mean. For "a-b-c-d-e" the
// environment keeps "d-e", and the system with its environment is all that follows the second
// dash, "c-d-e". Empty components hold their place, so in "a--c" the vendor is empty and "c" is
// still the system. Components past the end of the text read as empty.
TEST(TripleTest, ComponentNames) {
  struct Row {
    const char *Text, *Arch, *Vendor, *OS, *Env, *OSAndEnv;
  };
  const Row Rows[] = {
      {"x86_64-apple-darwin20.6.0", "x86_64", "apple", "darwin20.6.0", "",
       "darwin20.6.0"},
      {"a-b-c-d-e", "a", "b", "c", "d-e", "c-d-e"},
      {"a-b-c-d", "a", "b", "c", "d", "c-d"},
      {"a-b", "a", "b", "", "", ""},
      {"a", "a", "", "", "", ""},
      {"a--c", "a", "", "c", "", "c"},
      {"--", "", "", "", "", ""},
      {"", "", "", "", "", ""},
  };
  for (const Row &R : Rows) {
    Triple T(R.Text);
    EXPECT_EQ(R.Arch, T.getArchName().str()) << R.Text;
    EXPECT_EQ(R.Vendor, T.getVendorName().str()) << R.Text;
    EXPECT_EQ(R.OS, T.getOSName().str()) << R.Text;
    EXPECT_EQ(R.Env, T.getEnvironmentName().str()) << R.Text;
    EXPECT_EQ(R.OSAndEnv, T.getOSAndEnvironmentName().str()) << R.Text;
  }
}

// Each component that is recognised goes to the place of its kind, and gaps before it are filled
// with "unknown": "linux" alone becomes "unknown-unknown-linux". When nothing is recognised the
// order stays, as with "foo-bar-baz". In "x86_64-pc-linux-foo-elf" the format belongs in fourth
// place, so "elf" moves there and pushes "foo" behind it.
TEST(TripleTest, Normalize) {
  struct Row {
    // Some names are rewritten as well as moved. "androideabi21" becomes "android21", with the
    // version kept. "gnueabi" becomes "gnueabihf" for the vendor "suse" only; the row with an
    // unknown vendor keeps it.
    const char *In, *Out;
  };
  // Windows spellings are brought to one form: "win32" becomes "windows-msvc", "mingw32" becomes
  // "windows-gnu" and "cygwin" becomes "windows-cygnus". COFF is the usual format there and is
  // dropped, so "windows-gnu-coff" ends as "windows-gnu", while another format is kept at the end.
  // For "win32-elf" the format takes the environment's place and no "msvc" is added. Further words
  // after a known environment are lost, as in "windows-msvc-extra-more".
  const Row Rows[] = {
      // Already in order.
      {"x86_64-apple-darwin20.6.0", "x86_64-apple-darwin20.6.0"},
      {"x86_64-unknown-linux-gnu", "x86_64-unknown-linux-gnu"},
      {"i386", "i386"},
      {"x86_64-apple-macosx10.15.2-macho", "x86_64-apple-macosx10.15.2-macho"},
      // Missing or misplaced components.
      {"pc-i386", "i386-pc"},
      {"i386-linux", "i386-unknown-linux"},
      {"x86_64-linux-gnu", "x86_64-unknown-linux-gnu"},
      {"aarch64-linux-gnu", "aarch64-unknown-linux-gnu"},
      {"x86_64-gnu-linux", "x86_64-unknown-linux-gnu"},
      {"gnu-linux-x86_64", "x86_64-unknown-linux-gnu"},
      {"linux", "unknown-unknown-linux"},
      {"linux-pc", "unknown-pc-linux"},
      {"apple-x86_64-darwin", "x86_64-apple-darwin"},
      {"x86_64-darwin-apple", "x86_64-apple-darwin"},
      {"arm-linux-androideabi", "arm-unknown-linux-android"},
      {"x86_64-pc-linux-foo-elf", "x86_64-pc-linux-elf-foo"},
      {"", "unknown"},
      {"-", "unknown-unknown"},
      {"foo-bar-baz", "foo-bar-baz"},
      {"a--c", "a-unknown-c"},
      // Windows, MinGW and Cygwin.
      {"x86_64-pc-win32", "x86_64-pc-windows-msvc"},
      {"x86_64-pc-win32-elf", "x86_64-pc-windows-elf"},
      {"x86_64-pc-win32-coff", "x86_64-pc-windows-msvc"},
      {"x86_64-pc-windows-msvc-elf", "x86_64-pc-windows-msvc-elf"},
      {"i686-pc-windows-gnu-coff", "i686-pc-windows-gnu"},
      {"x86_64-pc-windows-msvc-extra-more", "x86_64-pc-windows-msvc"},
      {"i686-pc-mingw32", "i686-pc-windows-gnu"},
      {"i686-w64-mingw32", "i686-w64-windows-gnu"},
      {"i686-pc-cygwin", "i686-pc-windows-cygnus"},
      {"i686-pc-cygwin-elf", "i686-pc-windows-cygnus-elf"},
      {"i686-pc-mingw32-macho", "i686-pc-windows-gnu-macho"},
      // Android and SUSE.
      {"armv7-unknown-linux-androideabi21", "armv7-unknown-linux-android21"},
      {"armv7-unknown-linux-androideabi", "armv7-unknown-linux-android"},
      {"aarch64-linux-android30", "aarch64-unknown-linux-android30"},
      {"arm-suse-linux-gnueabi", "arm-suse-linux-gnueabihf"},
      {"arm-unknown-linux-gnueabi", "arm-unknown-linux-gnueabi"},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Out, Triple::normalize(R.In)) << "input " << R.In;
}

// The inputs are ones that the first pass changes by moving, filling or renaming. A rewritten name
// such as "windows-gnu" or "android" must therefore be accepted as it stands by the second pass,
// or text normalised twice would differ from text normalised once.
TEST(TripleTest, NormalizeIsStable) {
  // Normalising a normalised text changes nothing.
  const char *Texts[] = {"pc-i386",          "i386-linux",
                         "x86_64-pc-win32",  "i686-pc-mingw32",
                         "i686-pc-cygwin",   "arm-linux-androideabi",
                         "gnu-linux-x86_64", "x86_64-pc-win32-elf",
                         "linux",            "i686-pc-cygwin-elf"};
  for (const char *Text : Texts) {
    std::string Once = Triple::normalize(Text);
    EXPECT_EQ(Once, Triple::normalize(Once)) << "input " << Text;
  }
}

TEST(TripleTest, NormalizeRestoresAnyOrder) {
  // When every component parses as its kind, any order of them normalises
  // to the conventional order.
  const std::vector<std::vector<std::string>> Sets = {
      {"x86_64", "pc", "linux", "gnu"},
      {"armv7", "apple", "ios", "simulator"},
      {"i686", "pc", "windows", "msvc"},
      {"x86_64", "apple", "darwin20.6.0"},
  };
  // Taken by value because the parts are sorted in place below and Sets is const.
  for (std::vector<std::string> Parts : Sets) {
    // Joined before sorting, while the parts are still in the conventional order.
    std::string Want = join(Parts);
    // next_permutation steps through the orders in rising sequence and returns false after the
    // last one. Starting from the sorted order is what makes the loop reach them all: 24 orders
    // for four different parts and 6 for three.
    std::sort(Parts.begin(), Parts.end());
    do {
      std::string In = join(Parts);
      EXPECT_EQ(Want, Triple::normalize(In)) << "input " << In;
    } while (std::next_permutation(Parts.begin(), Parts.end()));
  }
}

TEST(TripleTest, OSVersion) {
  struct Row {
    const char *Text;
    unsigned Major, Minor, Micro;
  };
  const Row Rows[] = {
      {"x86_64-apple-macosx10.15.2", 10, 15, 2},
      {"x86_64-apple-macos11.1", 11, 1, 0},
      {"x86_64-apple-darwin20.6.0", 20, 6, 0},
      {"x86_64-apple-darwin", 0, 0, 0},
      {"arm64-apple-ios14.2-simulator", 14, 2, 0},
      {"i386-pc-linux5.10.0.7", 5, 10, 0},
      {"x86_64-unknown-freebsd13.1-gnu", 13, 1, 0},
      {"x86_64-apple-macosx10..3", 10, 0, 0},
      {"x86_64-apple-darwin7a.2", 7, 0, 0},
      {"x86_64-pc-win32", 0, 0, 0},
      {"x86_64-unknown-foo12", 0, 0, 0},
      {"x86_64", 0, 0, 0},
      {"x86_64-apple-darwin99999999999", 4294967295u, 0, 0},
  };
  for (const Row &R : Rows) {
    // Starting from 1 exposes an output that is never written, since most rows expect a 0
    // somewhere and none expects a 1 in all three places.
    unsigned Major = 1, Minor = 1, Micro = 1;
    Triple(R.Text).getOSVersion(Major, Minor, Micro);
    EXPECT_EQ(R.Major, Major) << R.Text;
    EXPECT_EQ(R.Minor, Minor) << R.Text;
    EXPECT_EQ(R.Micro, Micro) << R.Text;
  }
}

// The 64-bit variant replaces the architecture and keeps the other components. Thumb goes to the
// same partner as ARM, and byte order is preserved: "thumbeb" becomes "aarch64_be". An
// architecture with no partner, such as "arc" or "avr", becomes "unknown". One that is already
// 64-bit, or was not recognised at all, keeps its text exactly, as "foo-pc-linux" does.
TEST(TripleTest, PointerWidthAnd64BitVariant) {
  struct Row {
    const char *Text;
    // Pointer width in bits, which can be 16 as well, and 0 for an unknown architecture. It
    // describes pointers and not registers, so "arm64_32" counts as 32.
    unsigned Width;
    // The whole text of the variant. Replacing the architecture writes out the vendor and system
    // places too, so the lone "mips" turns into "mips64--" with both left empty.
    const char *Variant;
    Triple::ArchType VariantArch;
  };
  const Row Rows[] = {
      {"i686-pc-linux-gnu", 32, "x86_64-pc-linux-gnu", Triple::x86_64},
      {"x86_64-apple-darwin20.6.0", 64, "x86_64-apple-darwin20.6.0",
       Triple::x86_64},
      {"armv7-unknown-linux-gnueabihf", 32, "aarch64-unknown-linux-gnueabihf",
       Triple::aarch64},
      {"thumbeb-none-eabi", 32, "aarch64_be-none-eabi", Triple::aarch64_be},
      {"arm64_32-apple-watchos", 32, "aarch64-apple-watchos", Triple::aarch64},
      {"sparc-sun-solaris", 32, "sparcv9-sun-solaris", Triple::sparcv9},
      {"powerpc-ibm-aix", 32, "powerpc64-ibm-aix", Triple::ppc64},
      {"mipsel-unknown-linux-gnu", 32, "mips64el-unknown-linux-gnu",
       Triple::mips64el},
      {"wasm32-unknown-wasi", 32, "wasm64-unknown-wasi", Triple::wasm64},
      {"mips", 32, "mips64--", Triple::mips64},
      {"arc-unknown-linux", 32, "unknown-unknown-linux", Triple::UnknownArch},
      {"avr-atmel-none", 16, "unknown-atmel-none", Triple::UnknownArch},
      {"msp430", 16, "unknown--", Triple::UnknownArch},
      {"s390x-ibm-linux", 64, "s390x-ibm-linux", Triple::systemz},
      {"bpf", 64, "bpf", Triple::bpfel},
      {"foo-pc-linux", 0, "foo-pc-linux", Triple::UnknownArch},
  };
  for (const Row &R : Rows) {
    Triple T(R.Text);
    EXPECT_EQ(R.Width, Triple::getArchPointerBitWidth(T.getArch())) << R.Text;
    // For widths 16 and 0 both comparisons are false, so such architectures must count as neither
    // 32-bit nor 64-bit.
    EXPECT_EQ(R.Width == 32, T.isArch32Bit()) << R.Text;
    EXPECT_EQ(R.Width == 64, T.isArch64Bit()) << R.Text;
    Triple V = T.get64BitArchVariant();
    EXPECT_EQ(R.Variant, V.str()) << R.Text;
    EXPECT_EQ(R.VariantArch, V.getArch()) << R.Text;
    EXPECT_EQ(R.Text, T.str()) << "the original is left alone";
  }
}

// The answer depends on the parsed system. The vendor "apple" is not enough, and "darwin" on its
// own stands in the architecture's place, so neither of those texts counts.
TEST(TripleTest, Darwin) {
  struct Row {
    const char *Text;
    bool Darwin;
  };
  const Row Rows[] = {
      {"x86_64-apple-darwin20.6.0", true}, {"x86_64-apple-macosx10.15", true},
      {"arm64-apple-ios", true},           {"arm64-apple-tvos", true},
      {"armv7k-apple-watchos", true},      {"x86_64-unknown-linux-gnu", false},
      {"x86_64-apple", false},             {"darwin", false},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Darwin, Triple(R.Text).isOSDarwin()) << R.Text;
}

TEST(TripleTest, Setters) {
  Triple T("i686-pc-linux-gnu");
  // Only the system is replaced. The environment "gnu" is put back after it with its dash, and the
  // new text is parsed again.
  T.setOSName("freebsd12");
  EXPECT_EQ("i686-pc-freebsd12-gnu", T.str());
  EXPECT_EQ(Triple::FreeBSD, T.getOS());
  EXPECT_EQ(Triple::GNU, T.getEnvironment());

  // Setting by name keeps the spelling given, so "armv7" also yields a sub-architecture.
  T.setArchName("armv7");
  EXPECT_EQ("armv7-pc-freebsd12-gnu", T.str());
  EXPECT_EQ(Triple::arm, T.getArch());
  EXPECT_EQ(Triple::ARMSubArch_v7, T.getSubArch());

  // Setting by value writes the canonical name, here "x86_64". The v7 sub-architecture must go
  // with the old name, or it would describe an architecture that is no longer there.
  T.setArch(Triple::x86_64);
  EXPECT_EQ("x86_64-pc-freebsd12-gnu", T.str());
  EXPECT_EQ(Triple::NoSubArch, T.getSubArch());

  // Without an environment no dash is added after the system.
  Triple D("x86_64-apple-darwin");
  // The object format must still be MachO after the change, since "macosx" is a Darwin system as
  // well.
  D.setOSName("macosx10.15");
  EXPECT_EQ("x86_64-apple-macosx10.15", D.str());
  EXPECT_EQ(Triple::MacOSX, D.getOS());
  EXPECT_EQ(Triple::MachO, D.getObjectFormat());

  // Setting the architecture of a short triple spells out the rest.
  Triple S("mips64el");
  // Alone, "mips64el" implies the GNUABI64 environment. The new text "mips--" has three
  // components, two of them empty, so the name no longer implies one and the environment becomes
  // unknown.
  S.setArch(Triple::mips);
  EXPECT_EQ("mips--", S.str());
  EXPECT_EQ(Triple::UnknownEnvironment, S.getEnvironment());

  Triple W("x86_64-pc-linux-gnu");
  // Replaces the whole text and parses it anew. The new text has no environment, so GNU must not
  // survive from the old one, and the format changes from ELF to COFF.
  W.setTriple("x86_64-pc-win32");
  EXPECT_EQ(Triple::Windows, W.getOS());
  EXPECT_EQ(Triple::UnknownEnvironment, W.getEnvironment());
  EXPECT_EQ(Triple::COFF, W.getObjectFormat());

  // The copy has to carry the parsed values along with the text.
  Triple Copy = W;
  EXPECT_EQ(W.str(), Copy.str());
  EXPECT_EQ(W.getArch(), Copy.getArch());
  EXPECT_EQ(W.getOS(), Copy.getOS());
  EXPECT_EQ(W.getObjectFormat(), Copy.getObjectFormat());

  // A default-constructed triple differs from one built from "". Nothing is parsed here, so the
  // format stays unknown, whereas parsing the empty text gives ELF.
  Triple Empty;
  EXPECT_EQ("", Empty.str());
  EXPECT_EQ(Triple::UnknownArch, Empty.getArch());
  EXPECT_EQ(Triple::UnknownObjectFormat, Empty.getObjectFormat());
}

// Guards the link between the name tables and the parser. Each loop casts integers up to the last
// enumerator of its kind, so it relies on the values having no gaps, and a value added within the
// range is tested without a change here. The unknown values take part too, since the word
// "unknown" parses to them.
TEST(TripleTest, NamesParseBack) {
  // Every canonical name parses back to its own value.
  for (int A = 0; A <= Triple::LastArchType; ++A) {
    auto Arch = static_cast<Triple::ArchType>(A);
    StringRef Name = Triple::getArchTypeName(Arch);
    EXPECT_EQ(Arch, Triple(Name).getArch()) << Name.str();
  }
  for (int V = 0; V <= Triple::LastVendorType; ++V) {
    auto Vendor = static_cast<Triple::VendorType>(V);
    // The parser goes by position, so the vendor's name needs an architecture in front of it.
    std::string Text = "x86_64-" + Triple::getVendorTypeName(Vendor).str();
    EXPECT_EQ(Vendor, Triple(Text).getVendor()) << Text;
  }
  for (int O = 0; O <= Triple::LastOSType; ++O) {
    auto OS = static_cast<Triple::OSType>(O);
    // A system's name is read from the third place, hence the two known components before it.
    std::string Text = "x86_64-pc-" + Triple::getOSTypeName(OS).str();
    EXPECT_EQ(OS, Triple(Text).getOS()) << Text;
  }
  // Starts at 1 because an unknown format cannot make the round trip: its name is empty, and a
  // triple that names no format is given a default such as ELF. XCOFF is the upper bound, so a
  // format added after it would need this limit moved.
  for (int F = 1; F <= Triple::XCOFF; ++F) {
    auto Format = static_cast<Triple::ObjectFormatType>(F);
    std::string Text =
        "x86_64-pc-linux-" + Triple::getObjectFormatTypeName(Format).str();
    // Only the format is compared. A named format is taken as it stands, even one that is unusual
    // for x86_64 Linux, such as Wasm.
    EXPECT_EQ(Format, Triple(Text).getObjectFormat()) << Text;
  }
}

// Fixes the canonical spellings, above all where they differ from the enumerators: x86 is "i386",
// systemz is "s390x" and ppc64le is "powerpc64le". The architecture names end up in triple texts
// through setArch, so changing one changes the text of edited triples. The unknown object format
// gives an empty name, unlike the architecture and the system, which give "unknown".
TEST(TripleTest, TypeNames) {
  EXPECT_EQ("unknown", Triple::getArchTypeName(Triple::UnknownArch).str());
  EXPECT_EQ("i386", Triple::getArchTypeName(Triple::x86).str());
  EXPECT_EQ("powerpc64le", Triple::getArchTypeName(Triple::ppc64le).str());
  EXPECT_EQ("s390x", Triple::getArchTypeName(Triple::systemz).str());
  EXPECT_EQ("ve", Triple::getArchTypeName(Triple::ve).str());
  EXPECT_EQ("macosx", Triple::getOSTypeName(Triple::MacOSX).str());
  EXPECT_EQ("windows", Triple::getOSTypeName(Triple::Windows).str());
  EXPECT_EQ("emscripten", Triple::getOSTypeName(Triple::Emscripten).str());
  EXPECT_EQ("unknown", Triple::getOSTypeName(Triple::UnknownOS).str());
  EXPECT_EQ("", Triple::getObjectFormatTypeName(Triple::UnknownObjectFormat)
                    .str());
  EXPECT_EQ("macho", Triple::getObjectFormatTypeName(Triple::MachO).str());
  // Command-line parsing tests for Windows by this number.
  EXPECT_EQ(15, static_cast<int>(Triple::Windows));
}

} // namespace
