//===- MemAlloc.h - Allocation that never returns null ----------*- C++ -*-===//
//
// The allocation primitives under every container: thin wrappers of the C
// allocator that turn exhaustion into the fatal out-of-memory report of
// ErrorHandling.h instead of returning null. The arena allocators built on
// them are in Allocator.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_MEMALLOC_H
#define OXIL_SUPPORT_MEMALLOC_H

#include "support/Compiler.h"

#include <cstddef>

namespace oxil {

/// malloc that never returns null; a request of 0 bytes that fails is
/// retried as 1 byte.
OXIL_ATTRIBUTE_RETURNS_NONNULL OXIL_ATTRIBUTE_RETURNS_NOALIAS void *
safe_malloc(size_t Sz);

/// calloc that never returns null; a failed request with a zero count or
/// size is retried as a 1-byte malloc.
OXIL_ATTRIBUTE_RETURNS_NONNULL OXIL_ATTRIBUTE_RETURNS_NOALIAS void *
safe_calloc(size_t Count, size_t Sz);

/// realloc that never returns null: the growth rule of small vectors and
/// small pointer sets. A failed request of 0 bytes becomes a 1-byte malloc.
OXIL_ATTRIBUTE_RETURNS_NONNULL void *safe_realloc(void *Ptr, size_t Sz);

} // namespace oxil

#endif // OXIL_SUPPORT_MEMALLOC_H
