//===- Host.h - Host information --------------------------------*- C++ -*-===//
//
// What the program knows about the machine it runs on: the default target
// triple, the triple of this process and the name of the host processor
// model. Triples are texts in the form of Triple.h. The detail namespace
// exposes the pieces behind each answer so that they can be exercised with
// injected inputs.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_HOST_H
#define OXIL_SUPPORT_HOST_H

#include "support/StringRef.h"

#include <cstdint>
#include <string>

namespace oxil {
namespace sys {

/// The triple this build was configured for, with a darwin kernel version
/// brought up to the running kernel's.
std::string getDefaultTargetTriple();

/// The triple of the running process: the default triple normalised, with
/// a 32-bit architecture widened to its 64-bit variant.
std::string getProcessTriple();

/// The host processor model ("skylake", "znver2"); "generic" when nothing
/// more specific is known.
StringRef getHostCPUName();

namespace detail {

/// The triple configured when this build was made.
StringRef getConfiguredTargetTriple();

/// TargetTriple with everything after "-darwin" replaced by KernelRelease
/// (nothing when it is null: the kernel could not be asked); any other
/// triple is returned unchanged.
std::string updateTripleOSVersion(StringRef TargetTriple,
                                  const char *KernelRelease);

/// getDefaultTargetTriple for a given configured triple, asking the
/// running kernel for its release.
std::string getDefaultTargetTriple(StringRef ConfiguredTriple);

/// getProcessTriple for a given configured triple.
std::string getProcessTriple(StringRef ConfiguredTriple);

/// Access to the processor identification instructions, replaceable so the
/// naming rules can run on recorded answers.
class CPUIDSource {
public:
  struct Registers {
    uint32_t EAX = 0, EBX = 0, ECX = 0, EDX = 0;
  };

  virtual ~CPUIDSource();
  /// CPUID with the given leaf (EAX) and sub-leaf (ECX).
  virtual Registers cpuid(uint32_t Leaf, uint32_t SubLeaf) const = 0;
  /// XGETBV with index 0 (EDX:EAX); only called once CPUID reports that the
  /// operating system enabled the instruction.
  virtual uint64_t xgetbv0() const = 0;
};

/// The processor name that the identification answers of Source give.
StringRef getHostCPUName(const CPUIDSource &Source);

} // namespace detail
} // namespace sys
} // namespace oxil

#endif // OXIL_SUPPORT_HOST_H
