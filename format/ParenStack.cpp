//===- ParenStack.cpp - The shared bracket levels of a line state ---------===//
//
// The bracket-level stack of LineState (declared in ContinuationIndenter.h):
// copies share the levels below the innermost one, a change unshares only
// the entries on its way down, and entries are recycled per thread so the
// search allocates only while its number of live entries grows.
//
//===----------------------------------------------------------------------===//

#include "format/ContinuationIndenter.h"

#include "support/Allocator.h"

#include <algorithm>
#include <cassert>
#include <new>

namespace quorl {
namespace format {

#ifndef QUORL_SANITIZED
namespace {

/// Raw room for entries: slabs that live as long as the thread, and the
/// entries freed so far, ready for reuse.
struct EntrySlabs {
  oxil::BumpPtrAllocator Slabs;
  void *Free = nullptr;
};

EntrySlabs &entrySlabs() {
  static thread_local EntrySlabs Pool;
  return Pool;
}

} // namespace
#endif

ParenStack::Entry *ParenStack::newEntry(const ParenState &State,
                                        Entry *Below) {
#ifdef QUORL_SANITIZED
  // In sanitized builds every entry is a heap block of its own, so a use
  // after the last release is caught.
  void *Room = ::operator new(sizeof(Entry));
#else
  EntrySlabs &Pool = entrySlabs();
  void *Room = Pool.Free;
  if (Room)
    Pool.Free = *static_cast<void **>(Room);
  else
    Room = Pool.Slabs.Allocate(sizeof(Entry), alignof(Entry));
#endif
  bool BelowAllBreak = !Below || Below->AllBreakBeforeParameter;
  bool BelowAllNoBreak = !Below || Below->AllNoLineBreak;
  return new (Room) Entry{State,
                          Below,
                          Below ? Below->Depth + 1 : 1,
                          /*Refs=*/1,
                          State.BreakBeforeParameter && BelowAllBreak,
                          State.NoLineBreak && BelowAllNoBreak,
                          /*ChainHashKnown=*/false,
                          /*ChainHash=*/0};
}

void ParenStack::release(Entry *E) {
  while (E && --E->Refs == 0) {
    Entry *Below = E->Below;
    E->~Entry();
#ifdef QUORL_SANITIZED
    ::operator delete(E);
#else
    EntrySlabs &Pool = entrySlabs();
    *reinterpret_cast<void **>(E) = Pool.Free;
    Pool.Free = E;
#endif
    E = Below;
  }
}

ParenStack::Entry *ParenStack::unshare(Entry **Link) {
  Entry *E = *Link;
  if (E->Refs == 1)
    return E;
  // The copy holds the rest of the chain as well.
  if (E->Below)
    ++E->Below->Refs;
  Entry *Copy = newEntry(E->State, E->Below);
  --E->Refs;
  *Link = Copy;
  return Copy;
}

ParenStack::ParenStack(const ParenStack &Other)
    : Top(Other.Top), Below(Other.Below), Size(Other.Size) {
  if (Below)
    ++Below->Refs;
}

ParenStack::ParenStack(ParenStack &&Other) noexcept
    : Top(Other.Top), Below(Other.Below), Size(Other.Size) {
  Other.Below = nullptr;
  Other.Size = 0;
}

ParenStack &ParenStack::operator=(const ParenStack &Other) {
  // Taking the new reference first keeps self-assignment and shared
  // chains alive.
  if (Other.Below)
    ++Other.Below->Refs;
  release(Below);
  Top = Other.Top;
  Below = Other.Below;
  Size = Other.Size;
  return *this;
}

ParenStack &ParenStack::operator=(ParenStack &&Other) noexcept {
  if (this == &Other)
    return *this;
  release(Below);
  Top = Other.Top;
  Below = Other.Below;
  Size = Other.Size;
  Other.Below = nullptr;
  Other.Size = 0;
  return *this;
}

const ParenState &ParenStack::operator[](unsigned Index) const {
  assert(Index < Size && "level out of range");
  if (Index == Size - 1)
    return Top;
  const Entry *E = Below;
  while (E->Depth - 1 != Index)
    E = E->Below;
  return E->State;
}

ParenState &ParenStack::edit(unsigned Index) {
  assert(Index < Size && "level out of range");
  if (Index == Size - 1)
    return Top;
  for (Entry **Link = &Below;; Link = &(*Link)->Below) {
    Entry *E = unshare(Link);
    // The caller may clear a flag, here or (through the entries on the way)
    // below.
    E->AllBreakBeforeParameter = false;
    E->AllNoLineBreak = false;
    E->ChainHashKnown = false;
    if (E->Depth - 1 == Index)
      return E->State;
  }
}

void ParenStack::push_back(const ParenState &State) {
  if (Size > 0)
    Below = newEntry(Top, Below); // takes over this stack's reference
  Top = State;
  ++Size;
}

void ParenStack::pop_back() {
  assert(Size > 0 && "popping an empty stack");
  if (--Size == 0)
    return;
  Entry *E = Below;
  Top = E->State;
  Below = E->Below;
  if (Below)
    ++Below->Refs;
  release(E);
}

template <typename SetFlag>
void ParenStack::setBelowTop(bool Entry::*All, SetFlag Set) {
  for (Entry **Link = &Below; *Link && !((*Link)->*All);
       Link = &(*Link)->Below) {
    Entry *E = unshare(Link);
    Set(E->State);
    E->ChainHashKnown = false;
    // The walk goes on down to an entry that has the flag all the way.
    E->*All = true;
  }
}

void ParenStack::setBreakBeforeParameterBelowTop() {
  setBelowTop(&Entry::AllBreakBeforeParameter,
              [](ParenState &P) { P.BreakBeforeParameter = true; });
}

void ParenStack::setNoLineBreakBelowTop() {
  setBelowTop(&Entry::AllNoLineBreak,
              [](ParenState &P) { P.NoLineBreak = true; });
}

int ParenStack::compare(const ParenStack &Other) const {
  unsigned Common = std::min(Size, Other.Size);
  if (Common == 0)
    return Size < Other.Size ? -1 : Size > Other.Size ? 1 : 0;

  // The level at index Common - 1 of a stack, and the entry below it.
  auto Start = [Common](const ParenStack &S,
                        const Entry *&Next) -> const ParenState * {
    if (S.Size == Common) {
      Next = S.Below;
      return &S.Top;
    }
    const Entry *E = S.Below;
    while (E->Depth > Common)
      E = E->Below;
    Next = E->Below;
    return &E->State;
  };

  // Walking down the common levels, the last difference seen is the
  // outermost one, which decides. Where both stacks reach the same entry
  // the rest is one chain.
  const Entry *NextA, *NextB;
  const ParenState *A = Start(*this, NextA);
  const ParenState *B = Start(Other, NextB);
  int Result = 0;
  for (;;) {
    if (int C = A->compare(*B))
      Result = C;
    if (NextA == NextB)
      break;
    A = &NextA->State;
    B = &NextB->State;
    NextA = NextA->Below;
    NextB = NextB->Below;
  }
  if (Result != 0)
    return Result;
  return Size < Other.Size ? -1 : Size > Other.Size ? 1 : 0;
}

int ParenStack::compareInnermostFirst(const ParenStack &Other) const {
  if (Size != Other.Size)
    return Size < Other.Size ? -1 : 1;
  if (Size == 0)
    return 0;
  if (int C = Top.compare(Other.Top))
    return C;
  // Equal sizes keep the chains aligned; a shared entry ends the walk.
  for (const Entry *A = Below, *B = Other.Below; A != B;
       A = A->Below, B = B->Below)
    if (int C = A->State.compare(B->State))
      return C;
  return 0;
}

uint64_t ParenStack::chainHash(const Entry *E) {
  if (!E)
    return 0;
  if (!E->ChainHashKnown) {
    // Shared entries below keep theirs, so a stack's hash mostly costs the
    // levels a step of the search changed.
    E->ChainHash = (chainHash(E->Below) ^ E->State.equivalenceHash()) *
                   0x9E3779B97F4A7C15ULL;
    E->ChainHashKnown = true;
  }
  return E->ChainHash;
}

uint64_t ParenStack::equivalenceHash() const {
  if (Size == 0)
    return 0;
  return ((chainHash(Below) ^ Top.equivalenceHash()) * 0x9E3779B97F4A7C15ULL) ^
         Size;
}

} // namespace format
} // namespace quorl
