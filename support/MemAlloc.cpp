//===- MemAlloc.cpp - Allocation that never returns null ------------------===//

#include "support/MemAlloc.h"
#include "support/ErrorHandling.h"

#include <cstdlib>

namespace oxil {

void *safe_malloc(size_t Sz) {
  void *Result = std::malloc(Sz);
  if (OXIL_UNLIKELY(Result == nullptr)) {
    // Some C libraries answer a 0-byte request with null; ask for 1 instead.
    if (Sz == 0)
      return safe_malloc(1);
    report_bad_alloc_error("Allocation failed");
  }
  return Result;
}

void *safe_calloc(size_t Count, size_t Sz) {
  void *Result = std::calloc(Count, Sz);
  if (OXIL_UNLIKELY(Result == nullptr)) {
    if (Count == 0 || Sz == 0)
      return safe_malloc(1);
    report_bad_alloc_error("Allocation failed");
  }
  return Result;
}

void *safe_realloc(void *Ptr, size_t Sz) {
  void *Result = std::realloc(Ptr, Sz);
  if (OXIL_UNLIKELY(Result == nullptr)) {
    if (Sz == 0)
      return safe_malloc(1);
    report_bad_alloc_error("Allocation failed");
  }
  return Result;
}

} // namespace oxil
