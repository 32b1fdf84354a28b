//===- SmallVector.cpp - Growth rules of small vectors --------------------===//

#include "support/SmallVector.h"
#include "support/ErrorHandling.h"
#include "support/MathExtras.h"
#include "support/MemAlloc.h"

using namespace oxil;

// The header must stay a pointer and two 32-bit counts.
static_assert(sizeof(SmallVectorBase) == sizeof(void *) + 2 * sizeof(uint32_t),
              "unexpected small vector header");

/// Checks MinSize against the 32-bit limit; a full vector can't grow.
static void checkCapacityRequest(size_t MinSize, size_t OldCapacity) {
  constexpr size_t MaxSize = UINT32_MAX;
  if (MinSize > MaxSize || OldCapacity == MaxSize)
    report_bad_alloc_error("SmallVector capacity overflow during allocation");
}

void *SmallVectorBase::mallocForGrow(void *FirstEl, size_t MinSize,
                                     size_t TSize, size_t &NewCapacity) {
  (void)FirstEl;
  checkCapacityRequest(MinSize, capacity());
  // The least power of two above C + 2: 0 and 1 give 4, 2 and 4 give 8.
  NewCapacity = static_cast<size_t>(NextPowerOf2(uint64_t(capacity()) + 2));
  NewCapacity = std::max(NewCapacity, MinSize);
  NewCapacity = std::min(NewCapacity, SizeTypeMax());
  return safe_malloc(NewCapacity * TSize);
}

void SmallVectorBase::grow_pod(void *FirstEl, size_t MinSize, size_t TSize) {
  checkCapacityRequest(MinSize, capacity());
  size_t NewCapacity = 2 * capacity() + 1;
  NewCapacity = std::max(NewCapacity, MinSize);
  NewCapacity = std::min(NewCapacity, SizeTypeMax());

  void *NewElts;
  if (BeginX == FirstEl) {
    NewElts = safe_malloc(NewCapacity * TSize);
    // The inline buffer stays where it is; copy what it held.
    if (size())
      std::memcpy(NewElts, BeginX, size() * TSize);
  } else {
    NewElts = safe_realloc(BeginX, NewCapacity * TSize);
  }
  BeginX = NewElts;
  Capacity = static_cast<uint32_t>(NewCapacity);
}
