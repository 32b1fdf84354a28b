//===- Host.cpp - Host information ----------------------------------------===//

#include "support/Host.h"

#include "support/Triple.h"

#include <sys/utsname.h>

#ifndef OXIL_DEFAULT_TARGET_TRIPLE
#error "OXIL_DEFAULT_TARGET_TRIPLE must name the configured target triple"
#endif

namespace oxil {
namespace sys {
namespace detail {

StringRef getConfiguredTargetTriple() { return OXIL_DEFAULT_TARGET_TRIPLE; }

// Cuts at the first "-darwin" and keeps that text itself, so whatever followed it is lost. For
// "x86_64-apple-darwin10" and release "19.6.0", Pos is 12, the first 12 + 7 = 19 characters stay,
// and the result is "x86_64-apple-darwin19.6.0".
std::string updateTripleOSVersion(StringRef TargetTriple,
                                  const char *KernelRelease) {
  const StringRef Darwin = "-darwin";
  size_t Pos = TargetTriple.find(Darwin);
  if (Pos == StringRef::npos)
    return TargetTriple.str();
  std::string Updated = TargetTriple.substr(0, Pos + Darwin.size()).str();
  // Appending a null char pointer to a std::string is undefined, so a null release must skip this
  // step and leaves the triple ending in "-darwin".
  if (KernelRelease)
    Updated += KernelRelease;
  return Updated;
}

std::string getDefaultTargetTriple(StringRef ConfiguredTriple) {
  // Only a darwin triple carries the kernel's version; spare the system
  // call otherwise, as the process triple is asked for on every run.
  if (ConfiguredTriple.find("-darwin") == StringRef::npos)
    return ConfiguredTriple.str();
  struct utsname Info;
  // When uname fails, Info holds nothing usable. The null release then drops the configured
  // version instead of reporting one that may not match the running kernel.
  if (uname(&Info) != 0)
    return updateTripleOSVersion(ConfiguredTriple, nullptr);
  // Info lives on this stack frame; its release text is copied into the returned string before the
  // frame ends.
  return updateTripleOSVersion(ConfiguredTriple, Info.release);
}

// Normalises before the width test, so that isArch32Bit sees the triple's parts in their canonical
// places. The pointer size is that of the compiled program, not of the kernel.
std::string getProcessTriple(StringRef ConfiguredTriple) {
  Triple PT(Triple::normalize(getDefaultTargetTriple(ConfiguredTriple)));
  // A 64-bit process configured with a 32-bit triple runs the 64-bit
  // variant of it; a 32-bit process keeps its own.
  if (sizeof(void *) == 8 && PT.isArch32Bit())
    PT = PT.get64BitArchVariant();
  return PT.str();
}

// --- Processor name ---------------------------------------------------------

CPUIDSource::~CPUIDSource() = default;

namespace {

// Each enumerator is a bit position in Features::Bits, so there may be at most 32 of them before
// NoFeature. NoFeature stays last and marks an empty column in the rule table.
enum Feature {
  FeatureMMX,
  FeatureSSE,
  FeatureSSE2,
  FeatureSSE3,
  FeatureSSSE3,
  FeatureSSE4_1,
  FeatureSSE4_2,
  FeatureMOVBE,
  FeatureAVX,
  FeatureAVX2,
  FeatureADX,
  FeatureCLFLUSHOPT,
  FeatureAVX512ER,
  FeatureSHA,
  FeatureAVX512VL,
  FeatureAVX512VBMI,
  FeatureAVX512VBMI2,
  FeatureAVX512VNNI,
  FeatureAVX512VP2INTERSECT,
  FeatureAVX512BF16,
  Feature64Bit,
  NoFeature
};

class Features {
public:
  // The shift binds tighter than the mask: with only FeatureSSE2 (2) set, Bits is 4 and 4 >> 2 & 1
  // gives 1. NoFeature always answers false.
  bool has(Feature F) const { return F != NoFeature && (Bits >> F & 1); }
  void set(Feature F) { Bits |= uint32_t(1) << F; }

private:
  uint32_t Bits = 0;
};

// The CPUID answers the features are read from.
enum Leaf { Leaf1, Leaf7, Leaf7Sub1, LeafExt1 };
enum Reg { EAX, EBX, ECX, EDX };

// One row says which bit of which register of which CPUID answer reports F. L doubles as the index
// into the Answers array of collectFeatures.
struct FeatureBit {
  Feature F;
  Leaf L;
  Reg R;
  unsigned Bit;
};

// The features that are one CPUID bit each. AVX and AVX2 also depend on the
// operating system's saved state and are decided in collectFeatures. The
// AVX-512 bits are taken as they are: the system enables that state on
// first use.
const FeatureBit FeatureBits[] = {
    {FeatureMMX, Leaf1, EDX, 23},
    {FeatureSSE, Leaf1, EDX, 25},
    {FeatureSSE2, Leaf1, EDX, 26},
    {FeatureSSE3, Leaf1, ECX, 0},
    {FeatureSSSE3, Leaf1, ECX, 9},
    {FeatureSSE4_1, Leaf1, ECX, 19},
    {FeatureSSE4_2, Leaf1, ECX, 20},
    {FeatureMOVBE, Leaf1, ECX, 22},
    {FeatureADX, Leaf7, EBX, 19},
    {FeatureCLFLUSHOPT, Leaf7, EBX, 23},
    {FeatureAVX512ER, Leaf7, EBX, 27},
    {FeatureSHA, Leaf7, EBX, 29},
    {FeatureAVX512VL, Leaf7, EBX, 31},
    {FeatureAVX512VBMI, Leaf7, ECX, 1},
    {FeatureAVX512VBMI2, Leaf7, ECX, 6},
    {FeatureAVX512VNNI, Leaf7, ECX, 11},
    {FeatureAVX512VP2INTERSECT, Leaf7, EDX, 8},
    {FeatureAVX512BF16, Leaf7Sub1, EAX, 5},
    {Feature64Bit, LeafExt1, EDX, 29},
};

// Lets the table name a register as data, since the members of Registers cannot be indexed.
uint32_t reg(const CPUIDSource::Registers &Regs, Reg R) {
  switch (R) {
  case EAX:
    return Regs.EAX;
  case EBX:
    return Regs.EBX;
  case ECX:
    return Regs.ECX;
  case EDX:
    return Regs.EDX;
  }
  return 0;
}

bool bit(uint32_t Value, unsigned Bit) { return (Value >> Bit) & 1; }

// Gathers the CPUID answers first, then runs the table over them, and last decides AVX and AVX2.
// Leaf 1 is passed in because the caller has already read it for the signature.
Features collectFeatures(const CPUIDSource &Source, uint32_t MaxLeaf,
                         const CPUIDSource::Registers &Leaf1Regs) {
  // Registers start as zero, so a leaf that is not queried below reads as having none of its
  // features. The size must match the number of Leaf enumerators.
  CPUIDSource::Registers Answers[4];
  Answers[Leaf1] = Leaf1Regs;
  // A leaf above the reported maximum must not be asked for: Intel processors answer it with data
  // of another leaf, whose bits would be taken for features.
  if (MaxLeaf >= 7) {
    Answers[Leaf7] = Source.cpuid(7, 0);
    Answers[Leaf7Sub1] = Source.cpuid(7, 1);
  }
  // Extended leaves have a maximum of their own, reported by 0x80000000. Only a larger value means
  // that 0x80000001 exists.
  if (Source.cpuid(0x80000000, 0).EAX > 0x80000000)
    Answers[LeafExt1] = Source.cpuid(0x80000001, 0);

  Features F;
  for (const FeatureBit &B : FeatureBits)
    if (bit(reg(Answers[B.L], B.R), B.Bit))
      F.set(B.F);

  // AVX needs the processor's support (ECX bit 28) and the system's saving
  // of the XMM and YMM state (XCR0 bits 1 and 2). XGETBV faults unless the
  // system enabled it, which OSXSAVE (ECX bit 27) reports: test that first.
  bool OSXSAVE = bit(Leaf1Regs.ECX, 27);
  // The && order keeps xgetbv0 from running without OSXSAVE. Both state bits are required: an XCR0
  // of 0x3 masks to 0x2, not 0x6, and leaves AVX off.
  if (OSXSAVE && bit(Leaf1Regs.ECX, 28) && (Source.xgetbv0() & 0x6) == 0x6)
    F.set(FeatureAVX);
  // Building on the AVX result carries the operating system check over to AVX2.
  if (F.has(FeatureAVX) && bit(Answers[Leaf7].EBX, 5))
    F.set(FeatureAVX2);
  return F;
}

struct ModelName {
  unsigned Model;
  const char *Name;
};

// Intel family 6 by model (with its upper four bits); model 0x55 is decided
// by its features.
const ModelName IntelFamily6Models[] = {
    {0x01, "pentiumpro"},     {0x03, "pentium2"},       {0x05, "pentium2"},
    {0x06, "pentium2"},       {0x07, "pentium3"},       {0x08, "pentium3"},
    {0x0a, "pentium3"},       {0x0b, "pentium3"},       {0x09, "pentium-m"},
    {0x0d, "pentium-m"},      {0x15, "pentium-m"},      {0x0e, "yonah"},
    {0x0f, "core2"},          {0x16, "core2"},          {0x17, "penryn"},
    {0x1d, "penryn"},         {0x1a, "nehalem"},        {0x1e, "nehalem"},
    {0x1f, "nehalem"},        {0x2e, "nehalem"},        {0x1c, "bonnell"},
    {0x26, "bonnell"},        {0x27, "bonnell"},        {0x35, "bonnell"},
    {0x36, "bonnell"},        {0x25, "westmere"},       {0x2c, "westmere"},
    {0x2f, "westmere"},       {0x2a, "sandybridge"},    {0x2d, "sandybridge"},
    {0x37, "silvermont"},     {0x4a, "silvermont"},     {0x4c, "silvermont"},
    {0x4d, "silvermont"},     {0x5a, "silvermont"},     {0x5d, "silvermont"},
    {0x3a, "ivybridge"},      {0x3e, "ivybridge"},      {0x3c, "haswell"},
    {0x3f, "haswell"},        {0x45, "haswell"},        {0x46, "haswell"},
    {0x3d, "broadwell"},      {0x47, "broadwell"},      {0x4f, "broadwell"},
    {0x56, "broadwell"},      {0x4e, "skylake"},        {0x5e, "skylake"},
    {0x8e, "skylake"},        {0x9e, "skylake"},        {0x57, "knl"},
    {0x5c, "goldmont"},       {0x5f, "goldmont"},       {0x66, "cannonlake"},
    {0x6a, "icelake-server"}, {0x6c, "icelake-server"}, {0x7a, "goldmont-plus"},
    {0x7d, "icelake-client"}, {0x7e, "icelake-client"}, {0x85, "knm"},
    {0x86, "tremont"},
};

// NameWithout is used only by rows that have a second test; such rows need both names, the others
// leave it null.
struct FeatureRule {
  Feature If;
  Feature AndAlso; // NoFeature: no second test
  const char *Name;
  const char *NameWithout; // when AndAlso is absent
};

// Intel family 6 models not in the table, named by their features: the
// first rule whose feature is present wins.
const FeatureRule IntelFamily6ByFeature[] = {
    {FeatureAVX512VP2INTERSECT, NoFeature, "tigerlake", nullptr},
    {FeatureAVX512VBMI2, NoFeature, "icelake-client", nullptr},
    {FeatureAVX512VBMI, NoFeature, "cannonlake", nullptr},
    {FeatureAVX512BF16, NoFeature, "cooperlake", nullptr},
    {FeatureAVX512VNNI, NoFeature, "cascadelake", nullptr},
    {FeatureAVX512VL, NoFeature, "skylake-avx512", nullptr},
    {FeatureAVX512ER, NoFeature, "knl", nullptr},
    {FeatureCLFLUSHOPT, FeatureSHA, "goldmont", "skylake"},
    {FeatureADX, NoFeature, "broadwell", nullptr},
    {FeatureAVX2, NoFeature, "haswell", nullptr},
    {FeatureAVX, NoFeature, "sandybridge", nullptr},
    {FeatureSSE4_2, FeatureMOVBE, "silvermont", "nehalem"},
    {FeatureSSE4_1, NoFeature, "penryn", nullptr},
    {FeatureSSSE3, FeatureMOVBE, "bonnell", "core2"},
    {Feature64Bit, NoFeature, "core2", nullptr},
    {FeatureSSE3, NoFeature, "yonah", nullptr},
    {FeatureSSE2, NoFeature, "pentium-m", nullptr},
    {FeatureSSE, NoFeature, "pentium3", nullptr},
    {FeatureMMX, NoFeature, "pentium2", nullptr},
};

// Tries the exact model first and falls back to features for models the table lacks. Model 0x55 is
// shared by several processors, so it is settled before the table, from the newest feature to the
// oldest.
StringRef getIntelFamily6Name(unsigned Model, const Features &F) {
  if (Model == 0x55) {
    if (F.has(FeatureAVX512BF16))
      return "cooperlake";
    if (F.has(FeatureAVX512VNNI))
      return "cascadelake";
    return "skylake-avx512";
  }
  for (const ModelName &M : IntelFamily6Models)
    if (M.Model == Model)
      return M.Name;
  // Row order carries meaning: newer processors also have most older features, so a row for an
  // older feature placed higher would hide the rows after it.
  for (const FeatureRule &R : IntelFamily6ByFeature) {
    if (!F.has(R.If))
      continue;
    if (R.AndAlso == NoFeature || F.has(R.AndAlso))
      return R.Name;
    // A missing second feature still ends the search. With CLFLUSHOPT but no SHA the answer is
    // "skylake", and the ADX row below is not reached.
    return R.NameWithout;
  }
  return "pentiumpro";
}

// Family already includes the extended family, so 15 here means an extended part of zero; larger
// sums end in "generic".
StringRef getIntelName(unsigned Family, unsigned Model, const Features &F) {
  switch (Family) {
  case 3:
    return "i386";
  case 4:
    return "i486";
  case 5:
    // Families 5 and 15 cover several processors, which only their features tell apart here.
    return F.has(FeatureMMX) ? "pentium-mmx" : "pentium";
  case 6:
    return getIntelFamily6Name(Model, F);
  case 15: // extended family 0
    if (F.has(Feature64Bit))
      return "nocona";
    return F.has(FeatureSSE3) ? "prescott" : "pentium4";
  default:
    return "generic";
  }
}

// Takes the combined family and model: family 23, for example, is base 15 plus extended 8.
// Features matter only for families 6 and 15.
StringRef getAMDName(unsigned Family, unsigned Model, const Features &F) {
  switch (Family) {
  case 4:
    return "i486";
  case 5:
    switch (Model) {
    case 6:
    case 7:
      return "k6";
    case 8:
      return "k6-2";
    case 9:
    case 13:
      return "k6-3";
    case 10:
      return "geode";
    default:
      return "pentium";
    }
  case 6:
    return F.has(FeatureSSE) ? "athlon-xp" : "athlon";
  case 15:
    return F.has(FeatureSSE3) ? "k8-sse3" : "k8";
  case 16:
    return "amdfam10";
  case 20:
    return "btver1";
  case 21:
    // The model ranges do not overlap, so their order is free; models outside them count as
    // "bdver1".
    if (Model >= 0x60 && Model <= 0x7f)
      return "bdver4";
    if (Model >= 0x30 && Model <= 0x3f)
      return "bdver3";
    if ((Model >= 0x10 && Model <= 0x1f) || Model == 0x02)
      return "bdver2";
    return "bdver1";
  case 22:
    return "btver2";
  case 23:
    if ((Model >= 0x30 && Model <= 0x3f) || Model == 0x71)
      return "znver2";
    return "znver1";
  default:
    return "generic";
  }
}

// EBX of leaf 0 holds the first four vendor letters with the first in the lowest byte: 0x47 is
// 'G', 0x65 is 'e'. Only these four are compared.
const uint32_t VendorIntel = 0x756e6547; // "Genu"
const uint32_t VendorAMD = 0x68747541;   // "Auth"

} // namespace

// Reads the vendor, then decodes the signature, collects the features and hands all three to the
// vendor's naming function. The names are string literals, so the result outlives Source.
StringRef getHostCPUName(const CPUIDSource &Source) {
  CPUIDSource::Registers Leaf0 = Source.cpuid(0, 0);
  uint32_t MaxLeaf = Leaf0.EAX;
  // Without leaf 1 there is no signature or feature word to go by.
  if (MaxLeaf == 0)
    return "generic";

  CPUIDSource::Registers Leaf1Regs = Source.cpuid(1, 0);
  uint32_t Signature = Leaf1Regs.EAX;
  unsigned BrandIndex = Leaf1Regs.EBX & 0xff;
  unsigned Family = (Signature >> 8) & 0xf;
  unsigned Model = (Signature >> 4) & 0xf;
  // Must test the base family, before the extended part is added below. Signature 0x906ea has
  // family 6, model 0xe and extended model 9, giving model 0x9e, "skylake".
  if (Family == 6 || Family == 15)
    Model += ((Signature >> 16) & 0xf) << 4;
  // For signature 0x870f10 the model is already 0x71; adding extended family 8 to 15 gives family
  // 23, which getAMDName calls "znver2".
  if (Family == 15)
    Family += (Signature >> 20) & 0xff;

  Features F = collectFeatures(Source, MaxLeaf, Leaf1Regs);

  // An Intel processor with a nonzero brand index is reported as "generic", whatever its model;
  // the index is not consulted for AMD.
  if (Leaf0.EBX == VendorIntel)
    return BrandIndex == 0 ? getIntelName(Family, Model, F) : "generic";
  if (Leaf0.EBX == VendorAMD)
    return getAMDName(Family, Model, F);
  return "generic";
}

} // namespace detail

#if defined(__x86_64__) || defined(__i386__)
namespace {

class NativeCPUID final : public detail::CPUIDSource {
public:
  Registers cpuid(uint32_t Leaf, uint32_t SubLeaf) const override {
    Registers R;
    // The instruction takes the leaf in EAX and the sub-leaf in ECX and overwrites all four
    // registers, so each is declared as an output.
    __asm__ volatile("cpuid"
                     : "=a"(R.EAX), "=b"(R.EBX), "=c"(R.ECX), "=d"(R.EDX)
                     : "a"(Leaf), "c"(SubLeaf));
    return R;
  }

  uint64_t xgetbv0() const override {
    uint32_t Low, High;
    __asm__ volatile("xgetbv" : "=a"(Low), "=d"(High) : "c"(0));
    // Widening High before the shift is necessary: shifting a 32-bit value by 32 is undefined.
    return (uint64_t(High) << 32) | Low;
  }
};

} // namespace
#endif

StringRef getHostCPUName() {
#if defined(__x86_64__) || defined(__i386__)
  // The processor is queried once, on the first call, and later calls share the result;
  // initialisation of a local static is thread-safe. The temporary source may die afterwards, as
  // the name does not refer to it.
  static const StringRef Name = detail::getHostCPUName(NativeCPUID());
  return Name;
#else
  return "generic";
#endif
}

std::string getDefaultTargetTriple() {
  return detail::getDefaultTargetTriple(detail::getConfiguredTargetTriple());
}

// Not cached, unlike the processor name: each call builds the string anew and, for a darwin
// triple, asks the kernel again.
std::string getProcessTriple() {
  return detail::getProcessTriple(detail::getConfiguredTargetTriple());
}

} // namespace sys
} // namespace oxil
