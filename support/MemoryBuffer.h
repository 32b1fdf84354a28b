//===- MemoryBuffer.h - Named read-only byte blocks -------------*- C++ -*-===//
//
// A MemoryBuffer is a read-only, named, contiguous block of bytes, normally a
// whole file, ending with a NUL byte just past its last byte. Files are read
// into the heap or mapped by a fixed rule; standard input is read as a
// stream. Walking a buffer line by line is in LineIterator.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_MEMORYBUFFER_H
#define OXIL_SUPPORT_MEMORYBUFFER_H

#include "support/ErrorOr.h"
#include "support/StringRef.h"
#include "support/Twine.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace oxil {

class MemoryBufferRef;

/// An immutable byte range with a name.
class MemoryBuffer {
public:
  enum BufferKind { MemoryBuffer_Malloc = 0, MemoryBuffer_MMap = 1 };

  MemoryBuffer(const MemoryBuffer &) = delete;
  MemoryBuffer &operator=(const MemoryBuffer &) = delete;
  virtual ~MemoryBuffer();

  const char *getBufferStart() const { return BufferStart; }
  const char *getBufferEnd() const { return BufferEnd; }
  size_t getBufferSize() const { return size_t(BufferEnd - BufferStart); }
  StringRef getBuffer() const { return StringRef(BufferStart, getBufferSize()); }

  /// The name the buffer was made with: the text stored after the object.
  virtual StringRef getBufferIdentifier() const { return "Unknown buffer"; }
  virtual BufferKind getBufferKind() const = 0;

  MemoryBufferRef getMemBufferRef() const;

  /// Reads a file; FileSize -1 means find it out.
  static ErrorOr<std::unique_ptr<MemoryBuffer>>
  getFile(const Twine &Filename, int64_t FileSize = -1,
          bool RequiresNullTerminator = true, bool IsVolatile = false);

  /// "-" means standard input; anything else is a file.
  static ErrorOr<std::unique_ptr<MemoryBuffer>>
  getFileOrSTDIN(const Twine &Filename, int64_t FileSize = -1,
                 bool RequiresNullTerminator = true);

  /// Reads all of standard input under the name "<stdin>".
  static ErrorOr<std::unique_ptr<MemoryBuffer>> getSTDIN();

  /// Reads a file as a stream, never mapping it.
  static ErrorOr<std::unique_ptr<MemoryBuffer>>
  getFileAsStream(const Twine &Filename);

  /// Reads an open descriptor; the caller keeps it.
  static ErrorOr<std::unique_ptr<MemoryBuffer>>
  getOpenFile(int FD, const Twine &Filename, uint64_t FileSize,
              bool RequiresNullTerminator = true, bool IsVolatile = false);

  /// Wraps the caller's bytes without copying.
  static std::unique_ptr<MemoryBuffer>
  getMemBuffer(StringRef InputData, StringRef BufferName = "",
               bool RequiresNullTerminator = true);
  static std::unique_ptr<MemoryBuffer>
  getMemBuffer(MemoryBufferRef Ref, bool RequiresNullTerminator = true);

  /// Copies the bytes into a new buffer; ENOMEM when that fails.
  static ErrorOr<std::unique_ptr<MemoryBuffer>>
  getMemBufferCopy(StringRef InputData, const Twine &BufferName = "");

protected:
  MemoryBuffer() = default;
  void init(const char *BufStart, const char *BufEnd);

private:
  const char *BufferStart = nullptr;
  const char *BufferEnd = nullptr;
};

/// A memory buffer whose bytes may be written.
class WritableMemoryBuffer : public MemoryBuffer {
public:
  char *getBufferStart() {
    return const_cast<char *>(MemoryBuffer::getBufferStart());
  }
  char *getBufferEnd() {
    return const_cast<char *>(MemoryBuffer::getBufferEnd());
  }

  /// Size unspecified bytes followed by a NUL; null when out of memory.
  static std::unique_ptr<WritableMemoryBuffer>
  getNewUninitMemBuffer(size_t Size, const Twine &BufferName = "");

  /// Size zero bytes followed by a NUL; null when out of memory.
  static std::unique_ptr<WritableMemoryBuffer>
  getNewMemBuffer(size_t Size, const Twine &BufferName = "");

protected:
  WritableMemoryBuffer() = default;
};

/// The bytes and name of a buffer, without ownership.
class MemoryBufferRef {
public:
  MemoryBufferRef() = default;
  MemoryBufferRef(StringRef Buffer, StringRef Identifier)
      : Buffer(Buffer), Identifier(Identifier) {}

  StringRef getBuffer() const { return Buffer; }
  StringRef getBufferIdentifier() const { return Identifier; }
  const char *getBufferStart() const { return Buffer.begin(); }
  const char *getBufferEnd() const { return Buffer.end(); }
  size_t getBufferSize() const { return Buffer.size(); }

private:
  StringRef Buffer;
  StringRef Identifier;
};

} // namespace oxil

#endif // OXIL_SUPPORT_MEMORYBUFFER_H
