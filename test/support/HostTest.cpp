/*
 * Checks how target triples are adapted to the running kernel and process, and how a processor
 * name is derived from identification registers. The triple tests pass fixed strings to the
 * sys::detail functions and compare the results with literals or with the release that uname
 * reports. The processor tests replace the hardware with a source that answers from a table row,
 * so the result doesn't depend on the machine. That source also counts queries a real processor
 * would not support, and the tests require those counts to be zero. The real host's name is
 * checked only for being non-empty and repeatable.
 */
#include "support/Host.h"

#include "support/Triple.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/utsname.h>

using namespace oxil;
using oxil::sys::detail::CPUIDSource;

namespace {

// Returns an empty string when uname fails. The release is copied into the returned string, so it
// outlives the local structure.
std::string kernelRelease() {
  struct utsname Info;
  if (uname(&Info) != 0)
    return "";
  return Info.release;
}

TEST(HostTest, UpdateTripleOSVersion) {
  struct Row {
    const char *Text;
    const char *Release; // null: the kernel could not be asked
    const char *Expected;
  };
  // A null and an empty release give the same result: the old version goes and none is added. With
  // "21.6.0", the first row is cut to "x86_64-apple" and then gets "-darwin21.6.0". The last row
  // has no dash before "darwin", so it does not match and stays as it is.
  const Row Rows[] = {
      {"x86_64-apple-darwin20.6.0", "21.6.0", "x86_64-apple-darwin21.6.0"},
      {"x86_64-apple-darwin20.6.0", nullptr, "x86_64-apple-darwin"},
      {"x86_64-apple-darwin", "19.0.0", "x86_64-apple-darwin19.0.0"},
      {"arm64-apple-darwin22.1.0", "", "arm64-apple-darwin"},
      // Only the text from "-darwin" on is replaced.
      {"x86_64-apple-darwin20.6.0-extra", "21.6.0",
       "x86_64-apple-darwin21.6.0"},
      {"x86_64-unknown-linux-gnu", "6.1.0-13-amd64",
       "x86_64-unknown-linux-gnu"},
      {"x86_64-apple-macosx10.15", "21.6.0", "x86_64-apple-macosx10.15"},
      {"darwin", "21.6.0", "darwin"},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Expected, sys::detail::updateTripleOSVersion(R.Text, R.Release))
        << R.Text << " with release " << (R.Release ? R.Release : "(none)");
}

TEST(HostTest, DefaultTargetTripleOfDarwinConfiguration) {
  // A darwin configuration takes the running kernel's release.
  std::string Release = kernelRelease();
  // With an empty release both sides of the next check could be the bare "x86_64-apple-darwin",
  // and it would pass without showing that the kernel was asked. Hence the stop here.
  ASSERT_FALSE(Release.empty());
  EXPECT_EQ("x86_64-apple-darwin" + Release,
            sys::detail::getDefaultTargetTriple("x86_64-apple-darwin20.6.0"));
  EXPECT_EQ("x86_64-unknown-linux-gnu",
            sys::detail::getDefaultTargetTriple("x86_64-unknown-linux-gnu"));
}

TEST(HostTest, ProcessTripleOfConfiguration) {
  if (sizeof(void *) != 8)
    GTEST_SKIP() << "a 32-bit process keeps a 32-bit triple";
  std::string Release = kernelRelease();
  struct Row {
    std::string Configured, Expected;
  };
  // The rows mix separate changes: a 32-bit architecture becomes its 64-bit counterpart, a darwin
  // version is replaced by the kernel's, and the spelling is normalized. So "x86_64-linux-gnu"
  // gains the vendor "unknown", and "i686-pc-win32" changes both its architecture and its system
  // name. The armv7 row shows that the environment "gnueabihf" is kept even though the
  // architecture changes.
  const Row Rows[] = {
      {"x86_64-apple-darwin20.6.0", "x86_64-apple-darwin" + Release},
      {"i686-apple-darwin20.6.0", "x86_64-apple-darwin" + Release},
      {"x86_64-unknown-linux-gnu", "x86_64-unknown-linux-gnu"},
      {"x86_64-linux-gnu", "x86_64-unknown-linux-gnu"},
      {"i686-pc-linux-gnu", "x86_64-pc-linux-gnu"},
      {"armv7-unknown-linux-gnueabihf", "aarch64-unknown-linux-gnueabihf"},
      {"i686-pc-win32", "x86_64-pc-windows-msvc"},
      {"aarch64-linux-gnu", "aarch64-unknown-linux-gnu"},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Expected, sys::detail::getProcessTriple(R.Configured))
        << R.Configured;
}

TEST(HostTest, ConfiguredTripleIsTheBuildHosts) {
  std::string Configured = sys::detail::getConfiguredTargetTriple().str();
  Triple T(Configured);
  // The exact text depends on the build machine, so in general the triple only has to parse to a
  // known architecture and system.
  EXPECT_NE(Triple::UnknownArch, T.getArch()) << Configured;
  EXPECT_NE(Triple::UnknownOS, T.getOS()) << Configured;
#if defined(__linux__) && defined(__x86_64__)
  EXPECT_EQ("x86_64-unknown-linux-gnu", Configured);
#endif
#if defined(__linux__)
  // A Linux triple has no darwin part to replace, so the default must equal the configured text.
  EXPECT_EQ(Configured, sys::getDefaultTargetTriple());
  EXPECT_EQ(Triple::Linux, Triple(sys::getProcessTriple()).getOS());
#endif
  // The public function must agree with the detail function applied to the configured text, which
  // ties the table test above to the real entry point.
  EXPECT_EQ(sys::detail::getProcessTriple(Configured), sys::getProcessTriple());
}

TEST(HostTest, HostCPUNameIsStable) {
  StringRef Name = sys::getHostCPUName();
  EXPECT_FALSE(Name.empty());
  EXPECT_EQ(Name.str(), sys::getHostCPUName().str());
}

// --- Processor names from recorded identification answers -----------------

const uint32_t Intel = 0x756e6547, AMD = 0x68747541, Other = 0x746e6543;

// Leaf 1 ECX and EDX bits.
const uint32_t SSE3 = 1u << 0, SSSE3 = 1u << 9, SSE41 = 1u << 19,
               SSE42 = 1u << 20, MOVBE = 1u << 22, OSXSAVE = 1u << 27,
               AVXBit = 1u << 28;
const uint32_t MMX = 1u << 23, SSE = 1u << 25, SSE2 = 1u << 26;
// Leaf 7 EBX, ECX, EDX bits and sub-leaf 1 EAX.
const uint32_t AVX2 = 1u << 5, ADX = 1u << 19, CLFLUSHOPT = 1u << 23,
               AVX512ER = 1u << 27, SHA = 1u << 29, AVX512VL = 1u << 31;
// These bits belong in L7ECX, the next constant in L7EDX and BF16 in L71EAX. The value alone does
// not tell the register: AVX2 and BF16 are both 1 << 5, and SSE41 and ADX are both 1 << 19. A
// constant placed in the wrong field of a row therefore compiles and sets a different feature.
const uint32_t VBMI = 1u << 1, VBMI2 = 1u << 6, VNNI = 1u << 11;
const uint32_t VP2INTERSECT = 1u << 8;
const uint32_t BF16 = 1u << 5;
// Usable AVX: processor bit, system bit and both state bits.
const uint32_t AVX = OSXSAVE | AVXBit;
// Bit 1 reports saved XMM state and bit 2 saved YMM state; AVX needs both. 0x7 has both, while 0x3
// lacks bit 2.
const uint64_t XCR0Full = 0x7, XCR0NoYMM = 0x3;

// The signature word for a base family, extended family and full model.
uint32_t sig(unsigned Family, unsigned ExtFamily, unsigned Model) {
  // sig(6, 0, 0x9e) gives 0x906e0: model high digit 9 at bit 16, family 6 at bit 8, model low
  // digit 0xe at bit 4. Likewise sig(15, 8, 0x71) gives 0x870f10. The lowest four bits stay zero.
  // Nothing masks the high parts, so Family must stay below 16 and Model below 256, or they would
  // spill into neighbouring fields.
  return (ExtFamily << 20) | ((Model >> 4) << 16) | (Family << 8) |
         ((Model & 0xf) << 4);
}

// One set of recorded answers and the name they must produce. Rows are filled by position, so a
// new or moved field means editing each row. Most fields share one type, and the compiler would
// not notice two swapped values.
struct Processor {
  const char *Expected;
  uint32_t Vendor;
  // Highest basic leaf that may be asked for. The answers for higher leaves may still be filled
  // in, to prove that they are ignored.
  uint32_t MaxLeaf;
  uint32_t Signature;
  // In the table, a nonzero index turns an otherwise known Intel model into "generic" (the row
  // with 5), while the AMD row with 3 keeps its name.
  uint32_t Brand;
  uint32_t L1ECX, L1EDX;
  uint32_t L7EBX, L7ECX, L7EDX, L71EAX;
  // Highest extended leaf. At 0 or 0x80000000 the leaf that carries LongMode is out of range, so
  // the lookup must treat the processor as 32-bit whatever LongMode says.
  uint32_t MaxExtLeaf;
  bool LongMode;
  uint64_t XCR0;
};

// Plays back one Processor row. A query that real hardware would not support is counted and still
// answered, so the test can report it together with the row instead of stopping. The overrides are
// const, which is why the counters are mutable.
class RecordedCPUID : public CPUIDSource {
public:
  explicit RecordedCPUID(const Processor &P) : P(P) {}

  Registers cpuid(uint32_t Leaf, uint32_t SubLeaf) const override {
    // Registers not assigned below keep whatever default construction gives them. For leaf 0 that
    // includes ECX and EDX: only EBX carries the vendor.
    Registers R;
    if (Leaf == 0) {
      R.EAX = P.MaxLeaf;
      R.EBX = P.Vendor;
    } else if (Leaf == 1) {
      R.EAX = P.Signature;
      R.EBX = P.Brand;
      R.ECX = P.L1ECX;
      R.EDX = P.L1EDX;
    } else if (Leaf == 7 && SubLeaf == 0) {
      R.EBX = P.L7EBX;
      R.ECX = P.L7ECX;
      R.EDX = P.L7EDX;
    } else if (Leaf == 7 && SubLeaf == 1) {
      R.EAX = P.L71EAX;
    } else if (Leaf == 0x80000000) {
      R.EAX = P.MaxExtLeaf;
    } else if (Leaf == 0x80000001) {
      R.EDX = P.LongMode ? 1u << 29 : 0;
    }
    // Basic leaves are compared with MaxLeaf and extended ones with MaxExtLeaf. Leaf 0x80000000 is
    // exempt because it is the query that reports the extended maximum. With MaxLeaf 6, for
    // example, asking for leaf 7 is counted.
    if (Leaf < 0x80000000 ? Leaf > P.MaxLeaf
                          : Leaf != 0x80000000 && Leaf > P.MaxExtLeaf)
      ++LeavesBeyondMaximum;
    return R;
  }

  uint64_t xgetbv0() const override {
    // On a processor without OSXSAVE the instruction faults.
    if (!(P.L1ECX & OSXSAVE))
      ++FaultingXGETBVs;
    return P.XCR0;
  }

  mutable unsigned FaultingXGETBVs = 0;
  mutable unsigned LeavesBeyondMaximum = 0;

private:
  // Held by reference: the row must outlive this object, and later changes to the row show up in
  // its answers.
  const Processor &P;
};

// Any value from 0x80000001 up makes the long-mode bit readable.
const uint32_t Ext = 0x80000008; // a usual maximum extended leaf

TEST(HostTest, CPUNameFromIdentification) {
  // Rows sharing a signature show what decides the name. Model 0x4e is "skylake" even with no
  // feature bits, but 0x55 is split by features: VNNI with BF16 gives "cooperlake", VNNI alone
  // "cascadelake", neither "skylake-avx512". For models such as 0xb4 the features alone decide,
  // and removing them one by one walks down the order of the checks, from "bonnell" through
  // "core2" and "yonah" to "pentiumpro". A new check placed earlier in that order can change the
  // rows below it.
  const Processor Rows[] = {
      // Expected, vendor, max leaf, signature, brand, leaf 1 ECX, EDX,
      // leaf 7 EBX, ECX, EDX, leaf 7.1 EAX, max ext leaf, long mode, XCR0.
      {"generic", Intel, 0, sig(6, 0, 0x9e), 0, AVX, SSE, 0, 0, 0, 0, Ext,
       true, XCR0Full},
      {"generic", Intel, 22, sig(6, 0, 0x9e), 5, 0, 0, 0, 0, 0, 0, Ext, true,
       0},
      {"generic", Other, 22, sig(6, 0, 0x9e), 0, 0, 0, 0, 0, 0, 0, Ext, true,
       0},
      // Intel by family.
      {"i386", Intel, 1, sig(3, 0, 0), 0, 0, 0, 0, 0, 0, 0, 0, false, 0},
      {"i486", Intel, 1, sig(4, 0, 0), 0, 0, 0, 0, 0, 0, 0, 0, false, 0},
      {"pentium-mmx", Intel, 1, sig(5, 0, 4), 0, 0, MMX, 0, 0, 0, 0, 0, false,
       0},
      {"pentium", Intel, 1, sig(5, 0, 2), 0, 0, 0, 0, 0, 0, 0, 0, false, 0},
      {"nocona", Intel, 5, sig(15, 0, 4), 0, SSE3, SSE2, 0, 0, 0, 0, Ext, true,
       0},
      {"prescott", Intel, 5, sig(15, 0, 3), 0, SSE3, SSE2, 0, 0, 0, 0, Ext,
       false, 0},
      {"pentium4", Intel, 2, sig(15, 0, 2), 0, 0, SSE2, 0, 0, 0, 0, 0, false,
       0},
      // The 64-bit bit of an extended leaf beyond the maximum is not read.
      {"prescott", Intel, 5, sig(15, 0, 3), 0, SSE3, SSE2, 0, 0, 0, 0,
       0x80000000, true, 0},
      {"generic", Intel, 5, sig(15, 1, 0), 0, SSE3, SSE2, 0, 0, 0, 0, Ext,
       true, 0},
      {"generic", Intel, 5, sig(7, 0, 0), 0, 0, 0, 0, 0, 0, 0, Ext, true, 0},
      // Intel family 6 by model.
      {"pentiumpro", Intel, 2, sig(6, 0, 0x01), 0, 0, 0, 0, 0, 0, 0, 0, false,
       0},
      {"core2", Intel, 10, sig(6, 0, 0x0f), 0, SSSE3, SSE2, 0, 0, 0, 0, Ext,
       true, 0},
      {"nehalem", Intel, 11, sig(6, 0, 0x1a), 0, SSE42, SSE2, 0, 0, 0, 0, Ext,
       true, 0},
      {"sandybridge", Intel, 13, sig(6, 0, 0x2a), 0, AVX | SSE42, SSE2, 0, 0,
       0, 0, Ext, true, XCR0Full},
      {"haswell", Intel, 13, sig(6, 0, 0x3c), 0, AVX, SSE2, AVX2, 0, 0, 0, Ext,
       true, XCR0Full},
      {"skylake", Intel, 22, sig(6, 0, 0x9e), 0, AVX, SSE2, AVX2 | ADX, 0, 0, 0,
       Ext, true, XCR0Full},
      {"skylake", Intel, 22, sig(6, 0, 0x4e), 0, 0, 0, 0, 0, 0, 0, Ext, true,
       0},
      {"tremont", Intel, 27, sig(6, 0, 0x86), 0, 0, 0, 0, 0, 0, 0, Ext, true,
       0},
      {"icelake-client", Intel, 27, sig(6, 0, 0x7e), 0, 0, 0, 0, 0, 0, 0, Ext,
       true, 0},
      {"cooperlake", Intel, 22, sig(6, 0, 0x55), 0, AVX, SSE2, AVX512VL, VNNI,
       0, BF16, Ext, true, XCR0Full},
      {"cascadelake", Intel, 22, sig(6, 0, 0x55), 0, AVX, SSE2, AVX512VL, VNNI,
       0, 0, Ext, true, XCR0Full},
      {"skylake-avx512", Intel, 22, sig(6, 0, 0x55), 0, AVX, SSE2, AVX512VL, 0,
       0, 0, Ext, true, XCR0Full},
      // Intel family 6, unknown models, by features.
      {"tigerlake", Intel, 27, sig(6, 0, 0x8c), 0, AVX, SSE2,
       AVX512VL | AVX2, VBMI | VBMI2 | VNNI, VP2INTERSECT, 0, Ext, true,
       XCR0Full},
      {"icelake-client", Intel, 27, sig(6, 0, 0xa7), 0, AVX, SSE2, AVX512VL,
       VBMI | VBMI2 | VNNI, 0, 0, Ext, true, XCR0Full},
      {"cannonlake", Intel, 27, sig(6, 0, 0xa8), 0, 0, 0, AVX512VL, VBMI, 0, 0,
       Ext, true, 0},
      {"cooperlake", Intel, 27, sig(6, 0, 0xa9), 0, 0, 0, AVX512VL, VNNI, 0,
       BF16, Ext, true, 0},
      {"cascadelake", Intel, 27, sig(6, 0, 0xaa), 0, 0, 0, AVX512VL, VNNI, 0, 0,
       Ext, true, 0},
      {"skylake-avx512", Intel, 27, sig(6, 0, 0xab), 0, 0, 0, AVX512VL, 0, 0,
       0, Ext, true, 0},
      {"knl", Intel, 27, sig(6, 0, 0xac), 0, 0, 0, AVX512ER, 0, 0, 0, Ext,
       true, 0},
      {"goldmont", Intel, 27, sig(6, 0, 0xad), 0, 0, 0, CLFLUSHOPT | SHA, 0, 0,
       0, Ext, true, 0},
      {"skylake", Intel, 27, sig(6, 0, 0xae), 0, 0, 0, CLFLUSHOPT, 0, 0, 0, Ext,
       true, 0},
      {"broadwell", Intel, 27, sig(6, 0, 0xaf), 0, 0, 0, ADX, 0, 0, 0, Ext,
       true, 0},
      {"haswell", Intel, 27, sig(6, 0, 0xb0), 0, AVX, 0, AVX2, 0, 0, 0, Ext,
       true, XCR0Full},
      {"sandybridge", Intel, 27, sig(6, 0, 0xb1), 0, AVX, 0, 0, 0, 0, 0, Ext,
       true, XCR0Full},
      // AVX2 without usable AVX: no OSXSAVE, so XGETBV must not run.
      {"nehalem", Intel, 27, sig(6, 0, 0xb2), 0, AVXBit | SSE42, 0, AVX2, 0, 0,
       0, Ext, true, XCR0Full},
      {"silvermont", Intel, 27, sig(6, 0, 0xb2), 0, AVXBit | SSE42 | MOVBE, 0,
       AVX2, 0, 0, 0, Ext, true, XCR0Full},
      // ... or the system does not save the YMM state.
      {"penryn", Intel, 27, sig(6, 0, 0xb3), 0, AVX | SSE41, 0, AVX2, 0, 0, 0,
       Ext, true, XCR0NoYMM},
      // ... or the processor lacks AVX though the system has XSAVE.
      {"penryn", Intel, 27, sig(6, 0, 0xb3), 0, OSXSAVE | SSE41, 0, AVX2, 0, 0,
       0, Ext, true, XCR0Full},
      {"bonnell", Intel, 10, sig(6, 0, 0xb4), 0, SSSE3 | MOVBE, 0, 0, 0, 0, 0,
       Ext, true, 0},
      {"core2", Intel, 10, sig(6, 0, 0xb4), 0, SSSE3, 0, 0, 0, 0, 0, Ext, true,
       0},
      {"core2", Intel, 10, sig(6, 0, 0xb4), 0, SSE3, 0, 0, 0, 0, 0, Ext, true,
       0},
      {"yonah", Intel, 10, sig(6, 0, 0xb4), 0, SSE3, 0, 0, 0, 0, 0, Ext, false,
       0},
      {"pentium-m", Intel, 2, sig(6, 0, 0xb4), 0, 0, SSE2 | SSE | MMX, 0, 0, 0,
       0, 0, false, 0},
      {"pentium3", Intel, 2, sig(6, 0, 0xb4), 0, 0, SSE | MMX, 0, 0, 0, 0, 0,
       false, 0},
      {"pentium2", Intel, 2, sig(6, 0, 0xb4), 0, 0, MMX, 0, 0, 0, 0, 0, false,
       0},
      {"pentiumpro", Intel, 2, sig(6, 0, 0xb4), 0, 0, 0, 0, 0, 0, 0, 0, false,
       0},
      // Leaf 7 is not read below a maximum leaf of 7.
      {"nehalem", Intel, 6, sig(6, 0, 0xb5), 0, SSE42, 0, AVX512VL | ADX,
       VBMI2, VP2INTERSECT, BF16, Ext, true, 0},
      // AMD by family; the brand index does not matter.
      {"i486", AMD, 1, sig(4, 0, 0), 0, 0, 0, 0, 0, 0, 0, 0, false, 0},
      {"k6", AMD, 1, sig(5, 0, 6), 0, 0, MMX, 0, 0, 0, 0, 0, false, 0},
      {"k6", AMD, 1, sig(5, 0, 7), 0, 0, MMX, 0, 0, 0, 0, 0, false, 0},
      {"k6-2", AMD, 1, sig(5, 0, 8), 0, 0, MMX, 0, 0, 0, 0, 0, false, 0},
      {"k6-3", AMD, 1, sig(5, 0, 9), 0, 0, MMX, 0, 0, 0, 0, 0, false, 0},
      {"k6-3", AMD, 1, sig(5, 0, 13), 0, 0, MMX, 0, 0, 0, 0, 0, false, 0},
      {"geode", AMD, 1, sig(5, 0, 10), 0, 0, MMX, 0, 0, 0, 0, 0, false, 0},
      {"pentium", AMD, 1, sig(5, 0, 2), 0, 0, 0, 0, 0, 0, 0, 0, false, 0},
      {"athlon-xp", AMD, 1, sig(6, 0, 8), 0, 0, SSE | MMX, 0, 0, 0, 0, 0,
       false, 0},
      {"athlon", AMD, 1, sig(6, 0, 4), 0, 0, MMX, 0, 0, 0, 0, 0, false, 0},
      {"k8-sse3", AMD, 1, sig(15, 0, 0x21), 0, SSE3, SSE2, 0, 0, 0, 0, Ext,
       true, 0},
      {"k8", AMD, 1, sig(15, 0, 0x05), 0, 0, SSE2, 0, 0, 0, 0, Ext, true, 0},
      {"amdfam10", AMD, 5, sig(15, 1, 0x04), 0, SSE3, SSE2, 0, 0, 0, 0, Ext,
       true, 0},
      {"btver1", AMD, 6, sig(15, 5, 0x01), 0, SSSE3, SSE2, 0, 0, 0, 0, Ext,
       true, 0},
      {"bdver1", AMD, 13, sig(15, 6, 0x01), 0, AVX, SSE2, 0, 0, 0, 0, Ext, true,
       XCR0Full},
      {"bdver1", AMD, 13, sig(15, 6, 0x40), 0, AVX, SSE2, 0, 0, 0, 0, Ext, true,
       XCR0Full},
      {"bdver2", AMD, 13, sig(15, 6, 0x02), 0, AVX, SSE2, 0, 0, 0, 0, Ext, true,
       XCR0Full},
      {"bdver2", AMD, 13, sig(15, 6, 0x13), 0, AVX, SSE2, 0, 0, 0, 0, Ext, true,
       XCR0Full},
      {"bdver3", AMD, 13, sig(15, 6, 0x30), 0, AVX, SSE2, 0, 0, 0, 0, Ext, true,
       XCR0Full},
      {"bdver4", AMD, 13, sig(15, 6, 0x7f), 0, AVX, SSE2, AVX2, 0, 0, 0, Ext,
       true, XCR0Full},
      {"btver2", AMD, 13, sig(15, 7, 0x00), 0, AVX, SSE2, 0, 0, 0, 0, Ext, true,
       XCR0Full},
      {"znver1", AMD, 13, sig(15, 8, 0x01), 0, AVX, SSE2, AVX2, 0, 0, 0, Ext,
       true, XCR0Full},
      {"znver1", AMD, 13, sig(15, 8, 0x18), 0, AVX, SSE2, AVX2, 0, 0, 0, Ext,
       true, XCR0Full},
      {"znver2", AMD, 16, sig(15, 8, 0x31), 3, AVX, SSE2, AVX2, 0, 0, 0, Ext,
       true, XCR0Full},
      {"znver2", AMD, 16, sig(15, 8, 0x71), 0, AVX, SSE2, AVX2, 0, 0, 0, Ext,
       true, XCR0Full},
      {"generic", AMD, 16, sig(15, 10, 0x21), 0, AVX, SSE2, AVX2, 0, 0, 0, Ext,
       true, XCR0Full},
      {"generic", AMD, 16, sig(7, 0, 0), 0, 0, 0, 0, 0, 0, 0, Ext, true, 0},
  };
  for (const Processor &P : Rows) {
    // A new source for each row starts its counters at zero, so a bad query is blamed on the right
    // row.
    RecordedCPUID Source(P);
    StringRef Name = sys::detail::getHostCPUName(Source);
    // Numbers print in decimal: sig(6, 0, 0x9e) appears as 591584. Leaf 1 ECX is included because
    // several rows share a signature and differ in features.
    std::string Where = "vendor " + std::to_string(P.Vendor) + " signature " +
                        std::to_string(P.Signature) + " leaf 1 ECX " +
                        std::to_string(P.L1ECX);
    EXPECT_EQ(P.Expected, Name.str()) << Where;
    EXPECT_EQ(0u, Source.FaultingXGETBVs) << "XGETBV without OSXSAVE: " << Where;
    // Catches an out-of-range query even when the name comes out right, as it could if the
    // recorded answer happened to be harmless.
    EXPECT_EQ(0u, Source.LeavesBeyondMaximum)
        << "leaf read beyond the maximum: " << Where;
  }
}

TEST(HostTest, XGETBVRunsOnlyWithOSXSAVE) {
  // With OSXSAVE clear the extended control register is never read, even
  // when every other AVX condition holds.
  Processor P = {"", Intel, 13, sig(6, 0, 0xb0), 0, AVXBit, 0, AVX2,
                 0,  0,     0,  Ext, false, XCR0Full};
  // Counts each read of the register, whereas the base class counts only those made with OSXSAVE
  // clear. It forwards to the base, so the recorded value is still returned.
  struct CountingCPUID : RecordedCPUID {
    using RecordedCPUID::RecordedCPUID;
    uint64_t xgetbv0() const override {
      ++Calls;
      return RecordedCPUID::xgetbv0();
    }
    mutable unsigned Calls = 0;
  };
  CountingCPUID Without(P);
  // The model is not a known one, and without usable AVX no other feature is set that would select
  // a later name, so the lookup ends at "pentiumpro".
  EXPECT_EQ("pentiumpro", sys::detail::getHostCPUName(Without).str());
  EXPECT_EQ(0u, Without.Calls);

  // This one bit is the only difference between the two lookups, so the change of name comes from
  // it alone. The first source refers to the same P and would see the change too; a second source
  // gives a separate count.
  P.L1ECX |= OSXSAVE;
  CountingCPUID With(P);
  EXPECT_EQ("haswell", sys::detail::getHostCPUName(With).str());
  // Exactly one read is expected, so a lookup that reads the register again for another feature
  // fails here.
  EXPECT_EQ(1u, With.Calls);
}

} // namespace
