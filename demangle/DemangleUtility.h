//===- DemangleUtility.h - Views, output buffer and arena -------*- C++ -*-===//
//
// The small pieces the demangler is built from: a view into the mangled
// name, the growable output buffer the node tree prints into, the node arena
// and a vector of plain values with inline room. The node classes are in
// ItaniumNodes.h; the parser and the entry point in ItaniumDemangle.cpp.
// Only the C library is used: the demangler runs inside crash handlers.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_DEMANGLE_DEMANGLEUTILITY_H
#define OXIL_DEMANGLE_DEMANGLEUTILITY_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

namespace oxil {
namespace itanium_demangle {

/// A non-owning view of bytes in the mangled name or in static text.
class StringView {
  const char *First = nullptr;
  const char *Last = nullptr;

public:
  StringView() = default;
  StringView(const char *Str) : First(Str), Last(Str + std::strlen(Str)) {}
  StringView(const char *First, const char *Last) : First(First), Last(Last) {}

  const char *begin() const { return First; }
  const char *end() const { return Last; }
  size_t size() const { return static_cast<size_t>(Last - First); }
  bool empty() const { return First == Last; }
  char front() const { return *First; }
  char operator[](size_t Idx) const { return First[Idx]; }

  /// The view without its first N bytes (clamped to the size).
  StringView dropFront(size_t N = 1) const {
    if (N > size())
      N = size();
    return StringView(First + N, Last);
  }
  bool startsWith(StringView Prefix) const {
    return Prefix.size() <= size() &&
           std::memcmp(First, Prefix.First, Prefix.size()) == 0;
  }
  bool operator==(StringView Other) const {
    return size() == Other.size() &&
           (size() == 0 || std::memcmp(First, Other.First, size()) == 0);
  }
};

/// The text being printed: a malloc'ed buffer that grows on demand, with the
/// pack fields that parameter-pack expansion steers while printing.
class OutputStream {
  char *Buffer = nullptr;
  size_t CurrentPosition = 0;
  size_t BufferCapacity = 0;

  void grow(size_t N) {
    if (N + CurrentPosition >= BufferCapacity) {
      BufferCapacity *= 2;
      if (BufferCapacity < N + CurrentPosition)
        BufferCapacity = N + CurrentPosition;
      Buffer = static_cast<char *>(std::realloc(Buffer, BufferCapacity));
      if (Buffer == nullptr)
        std::terminate();
    }
  }

public:
  /// The element of the pack being printed; all ones outside an expansion.
  unsigned CurrentPackIndex = UINT32_MAX;
  /// The element count of that pack; all ones outside an expansion.
  unsigned CurrentPackMax = UINT32_MAX;

  void reset(char *Buf, size_t Capacity) {
    Buffer = Buf;
    BufferCapacity = Capacity;
    CurrentPosition = 0;
    CurrentPackIndex = CurrentPackMax = UINT32_MAX;
  }

  OutputStream &operator+=(StringView R) {
    size_t Size = R.size();
    grow(Size);
    if (Size != 0)
      std::memmove(Buffer + CurrentPosition, R.begin(), Size);
    CurrentPosition += Size;
    return *this;
  }
  OutputStream &operator+=(char C) {
    grow(1);
    Buffer[CurrentPosition++] = C;
    return *this;
  }
  /// Appends N in decimal.
  OutputStream &operator<<(unsigned long long N) {
    char Digits[21];
    char *P = Digits + sizeof(Digits);
    do {
      *--P = static_cast<char>('0' + N % 10);
      N /= 10;
    } while (N != 0);
    return *this += StringView(P, Digits + sizeof(Digits));
  }

  size_t getCurrentPosition() const { return CurrentPosition; }
  /// Moves the end back (or forward over bytes already written).
  void setCurrentPosition(size_t NewPos) { CurrentPosition = NewPos; }
  /// The last character written, or NUL when nothing is.
  char back() const {
    return CurrentPosition ? Buffer[CurrentPosition - 1] : '\0';
  }
  char *getBuffer() { return Buffer; }
};

/// Sets up S over Buf (of size *N), or over a new malloc'ed buffer of
/// InitSize bytes when Buf is null; false when that allocation fails.
inline bool initializeOutputStream(char *Buf, size_t *N, OutputStream &S,
                                   size_t InitSize) {
  size_t BufferSize;
  if (Buf == nullptr) {
    Buf = static_cast<char *>(std::malloc(InitSize));
    if (Buf == nullptr)
      return false;
    BufferSize = InitSize;
  } else {
    BufferSize = *N;
  }
  S.reset(Buf, BufferSize);
  return true;
}

/// Sets a variable for the length of a scope and puts the old value back.
template <class T> class SwapAndRestore {
  T &Restore;
  T OriginalValue;

public:
  SwapAndRestore(T &Restore, T NewVal)
      : Restore(Restore), OriginalValue(Restore) {
    Restore = std::move(NewVal);
  }
  ~SwapAndRestore() { Restore = std::move(OriginalValue); }
  SwapAndRestore(const SwapAndRestore &) = delete;
  SwapAndRestore &operator=(const SwapAndRestore &) = delete;
};

/// The node arena: a first block inside the object, then malloc'ed blocks,
/// all released at once.
class BumpPointerAllocator {
  struct BlockMeta {
    BlockMeta *Next;
    size_t Current;
  };
  static_assert(sizeof(BlockMeta) == 16, "block header is 16 bytes");

  static constexpr size_t AllocSize = 4096;
  static constexpr size_t UsableAllocSize = AllocSize - sizeof(BlockMeta);

  alignas(long double) char InitialBuffer[AllocSize];
  BlockMeta *BlockList = nullptr;

  void grow() {
    char *NewMeta = static_cast<char *>(std::malloc(AllocSize));
    if (NewMeta == nullptr)
      std::terminate();
    BlockList = new (NewMeta) BlockMeta{BlockList, 0};
  }

  // A request larger than a block gets a block of its own behind the current
  // one, so small requests keep filling the current block.
  void *allocateMassive(size_t NBytes) {
    NBytes += sizeof(BlockMeta);
    BlockMeta *NewMeta = static_cast<BlockMeta *>(std::malloc(NBytes));
    if (NewMeta == nullptr)
      std::terminate();
    BlockList->Next = new (NewMeta) BlockMeta{BlockList->Next, 0};
    return static_cast<void *>(NewMeta + 1);
  }

public:
  BumpPointerAllocator()
      : BlockList(new (InitialBuffer) BlockMeta{nullptr, 0}) {}
  BumpPointerAllocator(const BumpPointerAllocator &) = delete;
  BumpPointerAllocator &operator=(const BumpPointerAllocator &) = delete;
  ~BumpPointerAllocator() { reset(); }

  void *allocate(size_t N) {
    N = (N + 15u) & ~size_t(15u);
    if (N + BlockList->Current >= UsableAllocSize) {
      if (N > UsableAllocSize)
        return allocateMassive(N);
      grow();
    }
    BlockList->Current += N;
    return static_cast<void *>(reinterpret_cast<char *>(BlockList + 1) +
                               BlockList->Current - N);
  }

  void reset() {
    while (BlockList) {
      BlockMeta *Tmp = BlockList;
      BlockList = BlockList->Next;
      if (reinterpret_cast<char *>(Tmp) != InitialBuffer)
        std::free(Tmp);
    }
    BlockList = new (InitialBuffer) BlockMeta{nullptr, 0};
  }

  /// The number of blocks in the list, the in-object one included.
  size_t getNumBlocks() const {
    size_t Count = 0;
    for (BlockMeta *B = BlockList; B; B = B->Next)
      ++Count;
    return Count;
  }
  /// Whether P lies inside the in-object first block.
  bool isInInitialBlock(const void *P) const {
    const char *C = static_cast<const char *>(P);
    return C >= InitialBuffer && C < InitialBuffer + AllocSize;
  }
};

/// A vector of trivially copyable values with N elements of inline room.
template <class T, size_t N> class PODSmallVector {
  static_assert(std::is_trivially_copyable<T>::value,
                "only for plain values");

  T *First;
  T *Last;
  T *Cap;
  T Inline[N] = {};

  bool isInline() const { return First == Inline; }
  void clearInline() {
    First = Inline;
    Last = Inline;
    Cap = Inline + N;
  }
  void reserve(size_t NewCap) {
    size_t S = size();
    if (isInline()) {
      T *Tmp = static_cast<T *>(std::malloc(NewCap * sizeof(T)));
      if (Tmp == nullptr)
        std::terminate();
      if (S != 0)
        std::memcpy(Tmp, First, S * sizeof(T));
      First = Tmp;
    } else {
      First = static_cast<T *>(std::realloc(First, NewCap * sizeof(T)));
      if (First == nullptr)
        std::terminate();
    }
    Last = First + S;
    Cap = First + NewCap;
  }

public:
  PODSmallVector() : First(Inline), Last(Inline), Cap(Inline + N) {}
  PODSmallVector(const PODSmallVector &) = delete;
  PODSmallVector &operator=(const PODSmallVector &) = delete;
  PODSmallVector(PODSmallVector &&Other) : PODSmallVector() {
    *this = std::move(Other);
  }
  PODSmallVector &operator=(PODSmallVector &&Other) {
    if (this == &Other)
      return *this;
    if (!isInline()) {
      std::free(First);
      clearInline();
    }
    if (Other.isInline()) {
      size_t S = Other.size();
      if (S != 0)
        std::memcpy(First, Other.First, S * sizeof(T));
      Last = First + S;
    } else {
      First = Other.First;
      Last = Other.Last;
      Cap = Other.Cap;
    }
    Other.clearInline();
    return *this;
  }
  ~PODSmallVector() {
    if (!isInline())
      std::free(First);
  }

  void push_back(const T &Elem) {
    if (Last == Cap)
      reserve(size() * 2);
    *Last++ = Elem;
  }
  void pop_back() { --Last; }
  void dropBack(size_t Index) { Last = First + Index; }
  void clear() { Last = First; }

  T *begin() { return First; }
  T *end() { return Last; }
  bool empty() const { return First == Last; }
  size_t size() const { return static_cast<size_t>(Last - First); }
  T &back() { return *(Last - 1); }
  T &operator[](size_t Index) { return *(First + Index); }
};

} // namespace itanium_demangle
} // namespace oxil

#endif // OXIL_DEMANGLE_DEMANGLEUTILITY_H
