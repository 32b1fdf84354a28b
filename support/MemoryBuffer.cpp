//===- MemoryBuffer.cpp - Named read-only byte blocks ---------------------===//

#include "support/MemoryBuffer.h"

#include "support/FileSystem.h"
#include "support/Process.h"
#include "support/SmallString.h"

#include <cerrno>
#include <cstring>
#include <new>

using namespace oxil;
using namespace oxil::sys;

// Builds named byte buffers from files, streams or memory. File requests meet in getOpenFileImpl,
// which maps the file when shouldUseMmap allows it and otherwise reads it into a heap block;
// descriptors without a usable size are read to the end as a stream. Each buffer object shares its
// allocation with its name, and heap data follows in the same block, so deleting the object frees
// them together. Failures come back as error codes or null pointers, except that the allocation
// for a wrapping or mapping object can throw.
MemoryBuffer::~MemoryBuffer() = default;

void MemoryBuffer::init(const char *BufStart, const char *BufEnd) {
  BufferStart = BufStart;
  BufferEnd = BufEnd;
}

MemoryBufferRef MemoryBuffer::getMemBufferRef() const {
  return MemoryBufferRef(getBuffer(), getBufferIdentifier());
}

namespace {

std::error_code outOfMemory() {
  return std::error_code(ENOMEM, std::generic_category());
}

/// Places a buffer object and its NUL-terminated name in one allocation.
struct NamedBufferAlloc {
  const Twine &Name;
  explicit NamedBufferAlloc(const Twine &Name) : Name(Name) {}
};

} // namespace

// N is the size of the object being built. The name goes at offset N and its NUL at N plus the
// name length, which is where identifierAfter looks.
void *operator new(size_t N, const NamedBufferAlloc &Alloc) {
  SmallString<256> NameBuf;
  StringRef NameRef = Alloc.Name.toStringRef(NameBuf);
  char *Mem = static_cast<char *>(::operator new(N + NameRef.size() + 1));
  if (!NameRef.empty())
    std::memcpy(Mem + N, NameRef.data(), NameRef.size());
  Mem[N + NameRef.size()] = 0;
  return Mem;
}

namespace {

/// The name of a buffer is the text right after the object.
template <typename MB> StringRef identifierAfter(const MB *Object) {
  // Object must have the most derived type, since Object + 1 has to land just past the whole
  // object. The name is read up to its first NUL.
  return StringRef(reinterpret_cast<const char *>(Object + 1));
}

/// A buffer over bytes it does not own, or over bytes placed in its own
/// allocation.
template <typename MB> class MemoryBufferMem : public MB {
public:
  explicit MemoryBufferMem(StringRef InputData) {
    MemoryBuffer::init(InputData.begin(), InputData.end());
  }

  // The allocation is larger than the object, so never a sized delete.
  static void operator delete(void *P) { ::operator delete(P); }

  StringRef getBufferIdentifier() const override {
    return identifierAfter(this);
  }
  MemoryBuffer::BufferKind getBufferKind() const override {
    return MemoryBuffer::MemoryBuffer_Malloc;
  }
};

/// A buffer over a read-only mapping of a file.
template <typename MB> class MemoryBufferMMapFile : public MB {
public:
  // A mapping must start on an aligned offset, so it may begin before the requested bytes. With an
  // alignment of 4096, Offset 5000 and Len 20000, the mapping starts at 4096, spans 20904 bytes,
  // and the buffer begins 904 bytes into it. On failure EC is set and the range stays null.
  MemoryBufferMMapFile(int FD, uint64_t Len, uint64_t Offset,
                       std::error_code &EC)
      : MFR(FD, fs::mapped_file_region::readonly, legalMapSize(Len, Offset),
            legalMapOffset(Offset), EC) {
    if (!EC) {
      const char *Start = MFR.const_data() + (Offset - legalMapOffset(Offset));
      MemoryBuffer::init(Start, Start + Len);
    }
  }

  // The name is stored past the object here too, so the size of the class is not the size of the
  // block.
  static void operator delete(void *P) { ::operator delete(P); }

  StringRef getBufferIdentifier() const override {
    return identifierAfter(this);
  }
  MemoryBuffer::BufferKind getBufferKind() const override {
    return MemoryBuffer::MemoryBuffer_MMap;
  }

private:
  // Rounds down by masking, which needs the alignment to be a power of two.
  static uint64_t legalMapOffset(uint64_t Offset) {
    return Offset & ~(uint64_t(fs::mapped_file_region::alignment()) - 1);
  }
  static uint64_t legalMapSize(uint64_t Len, uint64_t Offset) {
    return Len + (Offset - legalMapOffset(Offset));
  }

  fs::mapped_file_region MFR;
};

unsigned pageSize() {
  static const unsigned PageSize = Process::getPageSizeEstimate();
  return PageSize;
}

ErrorOr<std::unique_ptr<MemoryBuffer>>
getMemBufferCopyImpl(StringRef InputData, const Twine &BufferName) {
  std::unique_ptr<WritableMemoryBuffer> Buf =
      WritableMemoryBuffer::getNewUninitMemBuffer(InputData.size(), BufferName);
  if (!Buf)
    return outOfMemory();
  // An empty input may carry a null pointer, which must not reach memcpy.
  if (!InputData.empty())
    std::memcpy(Buf->getBufferStart(), InputData.data(), InputData.size());
  return std::unique_ptr<MemoryBuffer>(std::move(Buf));
}

ErrorOr<std::unique_ptr<MemoryBuffer>>
getMemoryBufferForStream(int FD, const Twine &BufferName) {
  const size_t ChunkSize = 16384;
  SmallString<ChunkSize> Buffer;
  while (true) {
    // The read below writes straight into the unused capacity, so a full chunk must be reserved
    // first; set_size then takes in only the bytes that arrived.
    Buffer.reserve(Buffer.size() + ChunkSize);
    Expected<size_t> ReadBytes =
        fs::readNativeFile(FD, Buffer.end(), ChunkSize);
    if (!ReadBytes)
      return errorToErrorCode(ReadBytes.takeError());
    if (*ReadBytes == 0)
      break;
    Buffer.set_size(Buffer.size() + *ReadBytes);
  }
  // The copy gives the result its exact size and a NUL after the last byte.
  return getMemBufferCopyImpl(Buffer, BufferName);
}

bool shouldUseMmap(int FD, uint64_t FileSize, uint64_t MapSize,
                   uint64_t Offset, bool RequiresNullTerminator,
                   unsigned PageSize, bool IsVolatile) {
  // A file that changes under the mapping could lose its NUL terminator.
  if (IsVolatile)
    return false;
  // Small files are read, so many small mappings do not fragment memory.
  if (MapSize < 4 * 4096 || MapSize < PageSize)
    return false;
  if (!RequiresNullTerminator)
    return true;
  // The caller may give a length without knowing the file size. If the size cannot be found, the
  // file is read instead of mapped.
  if (FileSize == uint64_t(-1)) {
    fs::file_status Status;
    if (fs::status(FD, Status))
      return false;
    FileSize = Status.getSize();
  }
  // A mapping that stops before the end of the file would be followed by more file data, not by a
  // NUL.
  if (Offset + MapSize != FileSize)
    return false;
  // The zero-filled rest of the last page provides the NUL.
  if ((FileSize & (PageSize - 1)) == 0)
    return false;
  return true;
}

ErrorOr<std::unique_ptr<MemoryBuffer>>
getOpenFileImpl(int FD, const Twine &Filename, uint64_t FileSize,
                uint64_t MapSize, uint64_t Offset, bool RequiresNullTerminator,
                bool IsVolatile) {
  // All ones, the unsigned form of -1, means the size is unknown.
  if (MapSize == uint64_t(-1)) {
    if (FileSize == uint64_t(-1)) {
      fs::file_status Status;
      if (std::error_code EC = fs::status(FD, Status))
        return EC;
      fs::file_type Type = Status.type();
      if (Type != fs::file_type::regular_file &&
          Type != fs::file_type::block_file)
        return getMemoryBufferForStream(FD, Filename);
      FileSize = Status.getSize();
    }
    MapSize = FileSize;
  }

  if (shouldUseMmap(FD, FileSize, MapSize, Offset, RequiresNullTerminator,
                    pageSize(), IsVolatile)) {
    std::error_code EC;
    std::unique_ptr<MemoryBuffer> Result(
        new (NamedBufferAlloc(Filename))
            MemoryBufferMMapFile<MemoryBuffer>(FD, MapSize, Offset, EC));
    if (!EC)
      return Result;
    // A failed mapping is not an error: the file is read instead.
  }

  std::unique_ptr<WritableMemoryBuffer> Buf =
      WritableMemoryBuffer::getNewUninitMemBuffer(MapSize, Filename);
  if (!Buf)
    return outOfMemory();

  char *BufPtr = Buf->getBufferStart();
  uint64_t BytesLeft = MapSize;
  // A read may return less than asked. With MapSize 10000 and a first read of 6000, the next one
  // asks for 4000 bytes at Offset + 6000.
  while (BytesLeft) {
    Expected<size_t> ReadBytes = fs::readNativeFileSlice(
        FD, BufPtr, size_t(BytesLeft), MapSize - BytesLeft + Offset);
    if (!ReadBytes)
      return errorToErrorCode(ReadBytes.takeError());
    if (*ReadBytes == 0) {
      // The file shrank: pad with zeros to the expected size.
      std::memset(BufPtr, 0, size_t(BytesLeft));
      break;
    }
    BytesLeft -= *ReadBytes;
    BufPtr += *ReadBytes;
  }
  return std::unique_ptr<MemoryBuffer>(std::move(Buf));
}

} // namespace

ErrorOr<std::unique_ptr<MemoryBuffer>>
MemoryBuffer::getFile(const Twine &Filename, int64_t FileSize,
                      bool RequiresNullTerminator, bool IsVolatile) {
  Expected<int> FDOrErr = fs::openNativeFileForRead(Filename, fs::OF_None);
  if (!FDOrErr)
    return errorToErrorCode(FDOrErr.takeError());
  int FD = *FDOrErr;
  // A FileSize of -1 casts to the all-ones value that getOpenFileImpl takes as unknown. The result
  // is held so that the descriptor is closed on success and failure alike.
  ErrorOr<std::unique_ptr<MemoryBuffer>> Ret =
      getOpenFileImpl(FD, Filename, uint64_t(FileSize), uint64_t(FileSize), 0,
                      RequiresNullTerminator, IsVolatile);
  fs::closeFile(FD);
  return Ret;
}

ErrorOr<std::unique_ptr<MemoryBuffer>>
MemoryBuffer::getFileOrSTDIN(const Twine &Filename, int64_t FileSize,
                             bool RequiresNullTerminator) {
  SmallString<256> NameBuf;
  StringRef NameRef = Filename.toStringRef(NameBuf);
  // FileSize and RequiresNullTerminator play no part for standard input.
  if (NameRef == "-")
    return getSTDIN();
  return getFile(Filename, FileSize, RequiresNullTerminator, false);
}

ErrorOr<std::unique_ptr<MemoryBuffer>> MemoryBuffer::getSTDIN() {
  (void)sys::ChangeStdinToBinary();
  return getMemoryBufferForStream(0, "<stdin>");
}

ErrorOr<std::unique_ptr<MemoryBuffer>>
MemoryBuffer::getFileAsStream(const Twine &Filename) {
  Expected<int> FDOrErr = fs::openNativeFileForRead(Filename, fs::OF_None);
  if (!FDOrErr)
    return errorToErrorCode(FDOrErr.takeError());
  int FD = *FDOrErr;
  ErrorOr<std::unique_ptr<MemoryBuffer>> Ret =
      getMemoryBufferForStream(FD, Filename);
  fs::closeFile(FD);
  return Ret;
}

ErrorOr<std::unique_ptr<MemoryBuffer>>
MemoryBuffer::getOpenFile(int FD, const Twine &Filename, uint64_t FileSize,
                          bool RequiresNullTerminator, bool IsVolatile) {
  return getOpenFileImpl(FD, Filename, FileSize, FileSize, 0,
                         RequiresNullTerminator, IsVolatile);
}

// Only the name is copied; the caller's bytes must outlive the buffer.
std::unique_ptr<MemoryBuffer>
MemoryBuffer::getMemBuffer(StringRef InputData, StringRef BufferName, bool) {
  return std::unique_ptr<MemoryBuffer>(
      new (NamedBufferAlloc(BufferName))
          MemoryBufferMem<MemoryBuffer>(InputData));
}

std::unique_ptr<MemoryBuffer>
MemoryBuffer::getMemBuffer(MemoryBufferRef Ref, bool RequiresNullTerminator) {
  return getMemBuffer(Ref.getBuffer(), Ref.getBufferIdentifier(),
                      RequiresNullTerminator);
}

ErrorOr<std::unique_ptr<MemoryBuffer>>
MemoryBuffer::getMemBufferCopy(StringRef InputData, const Twine &BufferName) {
  return getMemBufferCopyImpl(InputData, BufferName);
}

// With a 24-byte object and a 5-byte name, the header takes 30 bytes and the data starts at offset
// 32; 100 data bytes then make a block of 133, counting the final NUL.
std::unique_ptr<WritableMemoryBuffer>
WritableMemoryBuffer::getNewUninitMemBuffer(size_t Size,
                                            const Twine &BufferName) {
  using MemBuffer = MemoryBufferMem<WritableMemoryBuffer>;
  SmallString<256> NameBuf;
  StringRef NameRef = BufferName.toStringRef(NameBuf);
  // The object and its name, then the 16-byte-aligned data and one NUL.
  size_t AlignedStringLen = (sizeof(MemBuffer) + NameRef.size() + 1 + 15) &
                            ~size_t(15);
  // Keeps the sum below from wrapping round to a block that is too small.
  if (Size > SIZE_MAX - AlignedStringLen - 1)
    return nullptr;
  size_t RealLen = AlignedStringLen + Size + 1;
  // The nothrow form reports exhaustion as null, which callers turn into ENOMEM or pass on.
  char *Mem = static_cast<char *>(::operator new(RealLen, std::nothrow));
  if (!Mem)
    return nullptr;
  if (!NameRef.empty())
    std::memcpy(Mem + sizeof(MemBuffer), NameRef.data(), NameRef.size());
  Mem[sizeof(MemBuffer) + NameRef.size()] = 0;
  char *Buf = Mem + AlignedStringLen;
  Buf[Size] = 0;
  // Built in place at the front of the block, so that its operator delete receives the address
  // that was allocated.
  auto *Ret = new (Mem) MemBuffer(StringRef(Buf, Size));
  return std::unique_ptr<WritableMemoryBuffer>(Ret);
}

std::unique_ptr<WritableMemoryBuffer>
WritableMemoryBuffer::getNewMemBuffer(size_t Size, const Twine &BufferName) {
  std::unique_ptr<WritableMemoryBuffer> SB = getNewUninitMemBuffer(Size, BufferName);
  if (!SB)
    return nullptr;
  // Clears Size bytes only; the NUL after them is already set.
  std::memset(SB->getBufferStart(), 0, Size);
  return SB;
}
