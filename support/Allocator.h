//===- Allocator.h - Malloc and bump-pointer arenas -------------*- C++ -*-===//
//
// Allocator types over the primitives of MemAlloc.h: MallocAllocator, its
// huge-page variant for large arenas swept again and again, and the
// bump-pointer arena that hands out memory from large slabs and frees it
// all at once. SpecificBumpPtrAllocator also runs the destructors of
// the objects it holds; StringSaver.h copies texts into an arena.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_ALLOCATOR_H
#define OXIL_SUPPORT_ALLOCATOR_H

#include "support/Compiler.h"
#include "support/MathExtras.h"
#include "support/MemAlloc.h"
#include "support/SmallVector.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace oxil {

/// The largest power of two not above A (1 for 0): alignments given as a
/// byte count are used this way.
constexpr size_t alignmentFromBytes(size_t A) {
  return A == 0 ? 1 : size_t(1) << (63 - __builtin_clzll(A));
}

/// P rounded up to a multiple of Alignment, a power of two.
inline uintptr_t alignAddr(const void *P, size_t Alignment) {
  return (reinterpret_cast<uintptr_t>(P) + Alignment - 1) &
         ~uintptr_t(Alignment - 1);
}

/// The typed allocation calls shared by every allocator type; DerivedT
/// supplies Allocate (size, alignment) and Deallocate.
template <typename DerivedT> class AllocatorBase {
public:
  /// Size bytes at Alignment (a byte count: its largest power of two).
  void *Allocate(size_t Size, size_t Alignment) {
    return static_cast<DerivedT *>(this)->Allocate(Size, Alignment);
  }

  void Deallocate(const void *Ptr, size_t Size, size_t Alignment) {
    static_cast<DerivedT *>(this)->Deallocate(Ptr, Size, Alignment);
  }

  /// Room for Num objects of type T at T's alignment.
  template <typename T> T *Allocate(size_t Num = 1) {
    return static_cast<T *>(Allocate(Num * sizeof(T), alignof(T)));
  }

  template <typename T> void Deallocate(T *Ptr, size_t Num = 1) {
    Deallocate(static_cast<const void *>(Ptr), Num * sizeof(T), alignof(T));
  }
};

/// A stateless allocator over safe_malloc and free.
class MallocAllocator : public AllocatorBase<MallocAllocator> {
public:
  void Reset() {}

  void *Allocate(size_t Size, size_t /*Alignment*/) { return safe_malloc(Size); }
  using AllocatorBase<MallocAllocator>::Allocate;

  void Deallocate(const void *Ptr, size_t /*Size*/, size_t /*Alignment*/) {
    std::free(const_cast<void *>(Ptr));
  }
  using AllocatorBase<MallocAllocator>::Deallocate;

  void PrintStats() const {}
};

/// MallocAllocator for requests of 2 MiB and more, placed on 2 MiB
/// boundaries and marked for transparent huge pages: an array of a few
/// hundred megabytes swept once per pass otherwise spends much of each sweep
/// on page-table walks. Smaller requests are plain malloc; Deallocate must
/// be given the size Allocate was, as the two kinds are told apart by it.
class HugePageAllocator : public AllocatorBase<HugePageAllocator> {
public:
  static constexpr size_t HugePageSize = size_t(2) << 20;
  /// Whether large requests get mappings of their own. Not under the
  /// address sanitizer: it checks only malloc's blocks, and the arrays on
  /// these mappings are the ones whose overruns matter most.
#ifdef __SANITIZE_ADDRESS__
  static constexpr bool UsesMappings = false;
#else
  static constexpr bool UsesMappings = true;
#endif

  void Reset() {}

  void *Allocate(size_t Size, size_t Alignment);
  using AllocatorBase<HugePageAllocator>::Allocate;

  void Deallocate(const void *Ptr, size_t Size, size_t Alignment);
  using AllocatorBase<HugePageAllocator>::Deallocate;

  void PrintStats() const {}
};

/// HugePageAllocator as the allocator of a standard container: a vector
/// that grows past 2 MiB moves onto huge pages.
template <typename T> class HugePageVectorAllocator {
public:
  using value_type = T;

  HugePageVectorAllocator() = default;
  template <typename U>
  HugePageVectorAllocator(const HugePageVectorAllocator<U> &) {}

  T *allocate(size_t Num) {
    return static_cast<T *>(
        HugePageAllocator().Allocate(Num * sizeof(T), alignof(T)));
  }
  void deallocate(T *Ptr, size_t Num) {
    HugePageAllocator().Deallocate(Ptr, Num * sizeof(T), alignof(T));
  }

  template <typename U>
  bool operator==(const HugePageVectorAllocator<U> &) const {
    return true;
  }
  template <typename U>
  bool operator!=(const HugePageVectorAllocator<U> &) const {
    return false;
  }
};

template <typename T, typename ArenaT> class SpecificBumpPtrAllocator;

/// An arena: allocation bumps a pointer through slabs of SlabSize bytes
/// (doubling every GrowthDelay slabs); requests above SizeThreshold after
/// alignment get a slab of their own. Nothing is freed before Reset or
/// destruction.
template <typename AllocatorT = MallocAllocator, size_t SlabSize = 4096,
          size_t SizeThreshold = SlabSize, size_t GrowthDelay = 128>
class BumpPtrAllocatorImpl
    : public AllocatorBase<
          BumpPtrAllocatorImpl<AllocatorT, SlabSize, SizeThreshold, GrowthDelay>>,
      private AllocatorT {
  using AllocTy = AllocatorT;
  template <typename T, typename ArenaT> friend class SpecificBumpPtrAllocator;

public:
  static_assert(SizeThreshold <= SlabSize,
                "a request below the threshold must fit in a fresh slab");
  static_assert(GrowthDelay > 0, "slab growth needs a positive delay");

  BumpPtrAllocatorImpl() = default;

  BumpPtrAllocatorImpl(BumpPtrAllocatorImpl &&Old)
      : AllocTy(static_cast<AllocTy &&>(Old)), CurPtr(Old.CurPtr),
        End(Old.End), Slabs(std::move(Old.Slabs)),
        CustomSizedSlabs(std::move(Old.CustomSizedSlabs)),
        BytesAllocated(Old.BytesAllocated) {
    Old.CurPtr = Old.End = nullptr;
    Old.BytesAllocated = 0;
    Old.Slabs.clear();
    Old.CustomSizedSlabs.clear();
  }

  BumpPtrAllocatorImpl &operator=(BumpPtrAllocatorImpl &&RHS) {
    DeallocateSlabs(Slabs.begin(), Slabs.end());
    DeallocateCustomSizedSlabs();
    CurPtr = RHS.CurPtr;
    End = RHS.End;
    BytesAllocated = RHS.BytesAllocated;
    Slabs = std::move(RHS.Slabs);
    CustomSizedSlabs = std::move(RHS.CustomSizedSlabs);
    AllocTy::operator=(static_cast<AllocTy &&>(RHS));
    RHS.CurPtr = RHS.End = nullptr;
    RHS.BytesAllocated = 0;
    RHS.Slabs.clear();
    RHS.CustomSizedSlabs.clear();
    return *this;
  }

  BumpPtrAllocatorImpl(const BumpPtrAllocatorImpl &) = delete;
  BumpPtrAllocatorImpl &operator=(const BumpPtrAllocatorImpl &) = delete;

  ~BumpPtrAllocatorImpl() {
    DeallocateSlabs(Slabs.begin(), Slabs.end());
    DeallocateCustomSizedSlabs();
  }

  /// Frees every slab but the first, which becomes current and empty again.
  void Reset() {
    DeallocateCustomSizedSlabs();
    CustomSizedSlabs.clear();

    if (Slabs.empty())
      return;

    BytesAllocated = 0;
    CurPtr = static_cast<char *>(Slabs.front());
    End = CurPtr + SlabSize;

    DeallocateSlabs(std::next(Slabs.begin()), Slabs.end());
    Slabs.erase(std::next(Slabs.begin()), Slabs.end());
  }

  /// Size bytes at Alignment (a byte count: its largest power of two).
  OXIL_ATTRIBUTE_RETURNS_NOALIAS void *Allocate(size_t Size, size_t Alignment) {
    Alignment = alignmentFromBytes(Alignment);
    BytesAllocated += Size;

    // In the current slab: an add, a mask and a compare. Without a slab
    // both pointers are null, and only a 0-byte request fits (it gets null).
    uintptr_t Aligned = alignAddr(CurPtr, Alignment);
    if (OXIL_LIKELY(Aligned + Size <= reinterpret_cast<uintptr_t>(End) &&
                    Aligned >= reinterpret_cast<uintptr_t>(CurPtr))) {
      CurPtr = reinterpret_cast<char *>(Aligned) + Size;
      return reinterpret_cast<char *>(Aligned);
    }

    // A large request gets a slab of its own; the current slab stays in
    // use for the small ones that follow.
    size_t PaddedSize = Size + Alignment - 1;
    if (PaddedSize > SizeThreshold) {
      void *NewSlab =
          this->AllocTy::Allocate(PaddedSize, alignof(std::max_align_t));
      CustomSizedSlabs.push_back(std::make_pair(NewSlab, PaddedSize));
      return reinterpret_cast<char *>(alignAddr(NewSlab, Alignment));
    }

    // Otherwise a new standard slab; the old one's free tail is abandoned.
    StartNewSlab();
    uintptr_t AlignedAddr = alignAddr(CurPtr, Alignment);
    CurPtr = reinterpret_cast<char *>(AlignedAddr) + Size;
    return reinterpret_cast<char *>(AlignedAddr);
  }

  using AllocatorBase<BumpPtrAllocatorImpl>::Allocate;

  /// Single blocks are never returned to an arena.
  void Deallocate(const void *, size_t, size_t) {}
  using AllocatorBase<BumpPtrAllocatorImpl>::Deallocate;

  size_t GetNumSlabs() const { return Slabs.size() + CustomSizedSlabs.size(); }

  /// The bytes held in slabs, used or not.
  size_t getTotalMemory() const {
    size_t TotalMemory = 0;
    for (size_t I = 0, E = Slabs.size(); I != E; ++I)
      TotalMemory += computeSlabSize(static_cast<unsigned>(I));
    for (const auto &PtrAndSize : CustomSizedSlabs)
      TotalMemory += PtrAndSize.second;
    return TotalMemory;
  }

  /// The bytes requested since construction or the last Reset.
  size_t getBytesAllocated() const { return BytesAllocated; }

  /// Frees every custom-sized slab; the list itself is left as it is.
  void DeallocateCustomSizedSlabs() {
    for (auto &PtrAndSize : CustomSizedSlabs)
      this->AllocTy::Deallocate(PtrAndSize.first, PtrAndSize.second,
                                alignof(std::max_align_t));
  }

  void PrintStats() const {}

private:
  /// Standard slab number SlabIdx: SlabSize doubled every GrowthDelay
  /// slabs, at most 2^30 times.
  static size_t computeSlabSize(unsigned SlabIdx) {
    return SlabSize * (size_t(1) << std::min<size_t>(30, SlabIdx / GrowthDelay));
  }

  void StartNewSlab() {
    size_t AllocatedSlabSize =
        computeSlabSize(static_cast<unsigned>(Slabs.size()));
    void *NewSlab =
        this->AllocTy::Allocate(AllocatedSlabSize, alignof(std::max_align_t));
    Slabs.push_back(NewSlab);
    CurPtr = static_cast<char *>(NewSlab);
    End = static_cast<char *>(NewSlab) + AllocatedSlabSize;
  }

  void DeallocateSlabs(SmallVectorImpl<void *>::iterator I,
                       SmallVectorImpl<void *>::iterator E) {
    for (; I != E; ++I) {
      size_t AllocatedSlabSize =
          computeSlabSize(static_cast<unsigned>(std::distance(Slabs.begin(), I)));
      this->AllocTy::Deallocate(*I, AllocatedSlabSize,
                                alignof(std::max_align_t));
    }
  }

  /// The next free byte of the current slab.
  char *CurPtr = nullptr;
  /// One past the last byte of the current slab.
  char *End = nullptr;
  SmallVector<void *, 4> Slabs;
  SmallVector<std::pair<void *, size_t>, 0> CustomSizedSlabs;
  size_t BytesAllocated = 0;
};

/// The arena the program uses everywhere.
using BumpPtrAllocator = BumpPtrAllocatorImpl<>;

/// An arena for objects of type T only; DestroyAll (and destruction) runs
/// the destructor of every object allocated from it. ArenaT is the
/// bump-pointer arena underneath.
template <typename T, typename ArenaT = BumpPtrAllocator>
class SpecificBumpPtrAllocator {
public:
  SpecificBumpPtrAllocator() = default;
  SpecificBumpPtrAllocator(SpecificBumpPtrAllocator &&Old)
      : Allocator(std::move(Old.Allocator)), UsedEnds(std::move(Old.UsedEnds)) {
    Old.UsedEnds.clear();
  }
  SpecificBumpPtrAllocator &operator=(SpecificBumpPtrAllocator &&RHS) {
    DestroyAll();
    Allocator = std::move(RHS.Allocator);
    UsedEnds = std::move(RHS.UsedEnds);
    RHS.UsedEnds.clear();
    return *this;
  }
  ~SpecificBumpPtrAllocator() { DestroyAll(); }

  /// Room for Num objects of type T, back to back.
  T *Allocate(size_t Num = 1) {
    // A request that opens a new standard slab abandons the old slab's
    // tail; remember where its objects end so DestroyAll never runs a
    // destructor on bytes that hold no object (a tail can hold whole T's
    // when a block of several was asked for).
    size_t SlabsBefore = Allocator.Slabs.size();
    char *TailStart = Allocator.CurPtr;
    T *Result = Allocator.template Allocate<T>(Num);
    if (Allocator.Slabs.size() != SlabsBefore && SlabsBefore != 0) {
      UsedEnds.resize(SlabsBefore, nullptr);
      UsedEnds[SlabsBefore - 1] = TailStart;
    }
    return Result;
  }

  /// Destroys every object, then resets the arena.
  void DestroyAll() {
    auto DestroyElements = [](char *Begin, char *End) {
      Begin = reinterpret_cast<char *>(alignAddr(Begin, alignof(T)));
      for (char *Ptr = Begin; Ptr + sizeof(T) <= End; Ptr += sizeof(T))
        reinterpret_cast<T *>(Ptr)->~T();
    };

    auto &Slabs = Allocator.Slabs;
    for (size_t I = 0, E = Slabs.size(); I != E; ++I) {
      char *Begin = static_cast<char *>(Slabs[I]);
      char *End;
      if (I + 1 == E)
        End = Allocator.CurPtr;
      else if (I < UsedEnds.size() && UsedEnds[I])
        End = UsedEnds[I];
      else
        End = Begin + Allocator.computeSlabSize(static_cast<unsigned>(I));
      DestroyElements(Begin, End);
    }

    for (auto &PtrAndSize : Allocator.CustomSizedSlabs) {
      char *Begin = static_cast<char *>(PtrAndSize.first);
      DestroyElements(Begin, Begin + PtrAndSize.second);
    }

    Allocator.Reset();
    UsedEnds.clear();
  }

private:
  ArenaT Allocator;
  /// Where the objects of each abandoned standard slab end.
  SmallVector<char *, 4> UsedEnds;
};

} // namespace oxil

/// Places an object in an arena at min(NextPowerOf2(Size), 16) alignment.
template <typename AllocatorT, size_t SlabSize, size_t SizeThreshold,
          size_t GrowthDelay>
void *operator new(size_t Size,
                   oxil::BumpPtrAllocatorImpl<AllocatorT, SlabSize,
                                              SizeThreshold, GrowthDelay>
                       &Allocator) {
  return Allocator.Allocate(
      Size, std::min(static_cast<size_t>(oxil::NextPowerOf2(Size)),
                     size_t(16)));
}

template <typename AllocatorT, size_t SlabSize, size_t SizeThreshold,
          size_t GrowthDelay>
void operator delete(void *,
                     oxil::BumpPtrAllocatorImpl<AllocatorT, SlabSize,
                                                SizeThreshold, GrowthDelay> &) {
}

#endif // OXIL_SUPPORT_ALLOCATOR_H
