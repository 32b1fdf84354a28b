//===- DemangleTarget.cpp - Fuzzing the demangler -------------------------===//

#include "fuzz/FuzzTargets.h"

#include "demangle/Demangle.h"

#include <cstdlib>
#include <cstring>

namespace quorl {
namespace fuzz {

// Runs the demangler on the input bytes and returns a description of the first mismatch among its
// result, status and reported length, or an empty string when they agree.
std::string fuzzDemangle(const uint8_t *Data, size_t Size) {
  std::string Name(reinterpret_cast<const char *>(Data), Size);
  Name = Name.c_str(); // the name ends at its first NUL
  // Starts at a value the checks below reject, so a call that leaves it unset is reported.
  int Status = 1;
  size_t Length = 0;
  char *Out = oxil::itaniumDemangle(Name.c_str(), nullptr, &Length, &Status);
  std::string Problem;
  if ((Out != nullptr) != (Status == 0))
    Problem = "the result and the status disagree";
  else if (Out && std::strlen(Out) + 1 != Length)
    Problem = "the reported size is not the text's";
  else if (Status != 0 && Status != -2)
    Problem = "an unexpected status";
  std::free(Out);
  return Problem;
}

} // namespace fuzz
} // namespace quorl
