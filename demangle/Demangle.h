//===- Demangle.h - Readable names from mangled symbols ---------*- C++ -*-===//
//
// The entry point of the symbol demangler: it turns an Itanium C++ ABI
// mangled name into readable text. The crash backtrace printer
// (support/Signals.h) is its only caller; it needs nothing but the C library.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_DEMANGLE_DEMANGLE_H
#define OXIL_DEMANGLE_DEMANGLE_H

#include <cstddef>

namespace oxil {

/// Status values reported by itaniumDemangle.
enum : int {
  demangle_success = 0,
  demangle_memory_alloc_failure = -1, ///< the output memory was not obtained
  demangle_invalid_mangled_name = -2, ///< not a valid mangled name
  demangle_invalid_args = -3,         ///< null name, or a buffer without a length
};

/// Demangles MangledName and returns the zero-terminated text, or null
/// whenever *Status (if given) is not 0. With a null Buf the text lives in
/// new malloc memory the caller frees; with a Buf, N is required, Buf is
/// used and grown with realloc, and its new length is stored in *N.
char *itaniumDemangle(const char *MangledName, char *Buf, size_t *N,
                      int *Status);

} // namespace oxil

#endif // OXIL_DEMANGLE_DEMANGLE_H
