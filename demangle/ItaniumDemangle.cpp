//===- ItaniumDemangle.cpp - Itanium C++ ABI name demangling --------------===//
//
// The argument checks of the entry point. The grammar itself is not in this
// library yet, so every well-formed call reports an invalid mangled name and
// callers print the symbol unchanged.
//
//===----------------------------------------------------------------------===//

#include "demangle/Demangle.h"

using namespace oxil;

char *oxil::itaniumDemangle(const char *MangledName, char *Buf, size_t *N,
                            int *Status) {
  if (MangledName == nullptr || (Buf != nullptr && N == nullptr)) {
    if (Status)
      *Status = demangle_invalid_args;
    return nullptr;
  }

  // Buf and *N are left untouched: nothing is returned for a name that is
  // not parsed.
  if (Status)
    *Status = demangle_invalid_mangled_name;
  return nullptr;
}
