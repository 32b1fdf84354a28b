//===- Allocator.cpp - Huge-page blocks for large arrays -------------------===//

#include "support/Allocator.h"
#include "support/ErrorHandling.h"

#include <sys/mman.h>

namespace oxil {

static size_t roundToHugePages(size_t Size) {
  return (Size + HugePageAllocator::HugePageSize - 1) &
         ~(HugePageAllocator::HugePageSize - 1);
}

void *HugePageAllocator::Allocate(size_t Size, size_t /*Alignment*/) {
  if (!UsesMappings || Size < HugePageSize)
    return safe_malloc(Size);
  // A mapping of its own rather than malloc's: malloc may hand back room
  // whose pages were touched before, which then stay small. One huge page
  // more is mapped, so that the part kept starts on a huge-page boundary.
  size_t Rounded = roundToHugePages(Size);
  void *Mapped = ::mmap(nullptr, Rounded + HugePageSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Mapped == MAP_FAILED)
    report_bad_alloc_error("huge-page mapping failed");
  char *Begin = static_cast<char *>(Mapped);
  char *Aligned = reinterpret_cast<char *>(alignAddr(Begin, HugePageSize));
  if (Aligned != Begin)
    ::munmap(Begin, static_cast<size_t>(Aligned - Begin));
  char *End = Begin + Rounded + HugePageSize;
  if (Aligned + Rounded != End)
    ::munmap(Aligned + Rounded, static_cast<size_t>(End - (Aligned + Rounded)));
  // Only a hint: where the kernel refuses it, the mapping is ordinary
  // memory, as malloc itself maps blocks this large.
#ifdef MADV_HUGEPAGE
  ::madvise(Aligned, Rounded, MADV_HUGEPAGE);
#endif
  return Aligned;
}

void HugePageAllocator::Deallocate(const void *Ptr, size_t Size,
                                   size_t /*Alignment*/) {
  if (!UsesMappings || Size < HugePageSize) {
    std::free(const_cast<void *>(Ptr));
    return;
  }
  ::munmap(const_cast<void *>(Ptr), roundToHugePages(Size));
}

} // namespace oxil
