//===- raw_ostream.h - Buffered byte output streams -------------*- C++ -*-===//
//
// The one byte-output abstraction of the program: a buffered base class with
// inline fast paths, a stream over a file descriptor (outs() and errs() are
// two of them), and streams that append to a std::string or to a caller's
// small vector. Number formatting is in NativeFormatting.h and Format.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_RAW_OSTREAM_H
#define OXIL_SUPPORT_RAW_OSTREAM_H

#include "support/FileSystem.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

namespace oxil {

class format_object_base;
class formatv_object_base;

/// An abstract buffered output stream. Writes never fail: a concrete stream
/// records errors for its owner to read.
class raw_ostream {
public:
  enum class BufferKind : uint32_t {
    Unbuffered = 0,
    InternalBuffer = 1, ///< Allocated and owned by the stream.
    ExternalBuffer = 2, ///< Owned by the caller.
  };

  /// Terminal colours in the order of their numbers 30-37.
  enum Colors {
    BLACK = 0,
    RED,
    GREEN,
    YELLOW,
    BLUE,
    MAGENTA,
    CYAN,
    WHITE,
    SAVEDCOLOR ///< Bold only, no colour change.
  };

  explicit raw_ostream(bool unbuffered = false)
      : BufferMode(unbuffered ? BufferKind::Unbuffered
                              : BufferKind::InternalBuffer) {}
  raw_ostream(const raw_ostream &) = delete;
  void operator=(const raw_ostream &) = delete;

  virtual ~raw_ostream();

  /// The logical position: bytes handed on plus bytes still buffered.
  uint64_t tell() const { return current_pos() + GetNumBytesInBuffer(); }

  size_t GetBufferSize() const {
    // A buffered stream that has not made its buffer yet reports the size
    // it will take.
    if (BufferMode != BufferKind::Unbuffered && OutBufStart == nullptr)
      return preferred_buffer_size();
    return OutBufEnd - OutBufStart;
  }

  size_t GetNumBytesInBuffer() const { return OutBufCur - OutBufStart; }

  /// Makes the stream buffered with its preferred size (or unbuffered when
  /// that is 0).
  void SetBuffered();

  /// Makes the stream buffered with an internal buffer of Size bytes.
  void SetBufferSize(size_t Size) {
    flush();
    SetBufferAndMode(new char[Size], Size, BufferKind::InternalBuffer);
  }

  /// Makes the stream write straight through from now on.
  void SetUnbuffered() {
    flush();
    SetBufferAndMode(nullptr, 0, BufferKind::Unbuffered);
  }

  /// Hands the pending bytes to the stream's sink.
  void flush() {
    if (OutBufCur != OutBufStart)
      flush_nonempty();
  }

  raw_ostream &operator<<(char C) {
    if (OutBufCur >= OutBufEnd)
      return write(C);
    *OutBufCur++ = C;
    return *this;
  }

  raw_ostream &operator<<(unsigned char C) {
    if (OutBufCur >= OutBufEnd)
      return write(C);
    *OutBufCur++ = C;
    return *this;
  }

  raw_ostream &operator<<(signed char C) {
    if (OutBufCur >= OutBufEnd)
      return write(C);
    *OutBufCur++ = C;
    return *this;
  }

  raw_ostream &operator<<(StringRef Str) {
    size_t Size = Str.size();
    // The common case: the text fits and can be copied in place.
    if (Size > size_t(OutBufEnd - OutBufCur))
      return write(Str.data(), Size);
    if (Size) {
      memcpy(OutBufCur, Str.data(), Size);
      OutBufCur += Size;
    }
    return *this;
  }

  raw_ostream &operator<<(const char *Str) {
    return this->operator<<(StringRef(Str, strlen(Str)));
  }

  raw_ostream &operator<<(const std::string &Str) {
    return write(Str.data(), Str.length());
  }

  raw_ostream &operator<<(const SmallVectorImpl<char> &Str) {
    return write(Str.data(), Str.size());
  }

  raw_ostream &operator<<(unsigned long N);
  raw_ostream &operator<<(long N);
  raw_ostream &operator<<(unsigned long long N);
  raw_ostream &operator<<(long long N);
  // Forwarders so that int and unsigned arguments are not ambiguous.
  raw_ostream &operator<<(unsigned int N) {
    return this->operator<<(static_cast<unsigned long>(N));
  }
  raw_ostream &operator<<(int N) {
    return this->operator<<(static_cast<long>(N));
  }

  /// Lower-case hexadecimal digits, no prefix, no leading zeros.
  raw_ostream &write_hex(unsigned long long N);

  /// Writes Str with backslash escapes for the backslash, tab, newline and
  /// double quote, and for every byte outside 0x20-0x7E (three octal digits,
  /// or "x" and two upper-case hex digits with UseHexEscapes).
  raw_ostream &write_escaped(StringRef Str, bool UseHexEscapes = false);

  raw_ostream &write(unsigned char C);
  raw_ostream &write(const char *Ptr, size_t Size);

  raw_ostream &operator<<(const format_object_base &Fmt);
  raw_ostream &operator<<(const formatv_object_base &Obj);

  /// Writes NumSpaces spaces.
  raw_ostream &indent(unsigned NumSpaces);

  /// Switches the output colour; SAVEDCOLOR means bold only. Does nothing
  /// on streams that are not terminals.
  virtual raw_ostream &changeColor(enum Colors Color, bool Bold = false,
                                   bool BG = false) {
    (void)Color;
    (void)Bold;
    (void)BG;
    return *this;
  }

  /// Returns to the terminal's default colours.
  virtual raw_ostream &resetColor() { return *this; }

  /// Switches to reverse video.
  virtual raw_ostream &reverseColor() { return *this; }

  /// True when the stream is connected to a terminal.
  virtual bool is_displayed() const { return false; }

  /// True when the stream is a terminal that shows colours.
  virtual bool has_colors() const { return is_displayed(); }

  virtual void enable_colors(bool) {}

private:
  /// Hands Size bytes at Ptr to the sink.
  virtual void write_impl(const char *Ptr, size_t Size) = 0;

  /// The count of bytes handed to write_impl, as the sink sees it.
  virtual uint64_t current_pos() const = 0;

protected:
  /// Uses the buffer [BufferStart, BufferStart + Size) in Mode; frees the
  /// current buffer if the stream owns it. The caller must have flushed.
  void SetBufferAndMode(char *BufferStart, size_t Size, BufferKind Mode);

  /// Sets a caller-owned buffer.
  void SetBuffer(char *BufferStart, size_t Size) {
    SetBufferAndMode(BufferStart, Size, BufferKind::ExternalBuffer);
  }

  /// The size of buffer a new stream should take; 0 means unbuffered.
  virtual size_t preferred_buffer_size() const;

  const char *getBufferStart() const { return OutBufStart; }

private:
  virtual void anchor();

  void flush_nonempty();

  /// Copies Size bytes into the buffer, which must have room for them.
  void copy_to_buffer(const char *Ptr, size_t Size);

  char *OutBufStart = nullptr, *OutBufEnd = nullptr, *OutBufCur = nullptr;
  BufferKind BufferMode;
};

/// A stream that can also write at an absolute offset.
class raw_pwrite_stream : public raw_ostream {
  virtual void pwrite_impl(const char *Ptr, size_t Size, uint64_t Offset) = 0;
  void anchor() override;

public:
  explicit raw_pwrite_stream(bool Unbuffered = false)
      : raw_ostream(Unbuffered) {}

  /// Writes Size bytes at Offset without moving the logical position.
  void pwrite(const char *Ptr, size_t Size, uint64_t Offset) {
    pwrite_impl(Ptr, Size, Offset);
  }
};

/// A stream over a file descriptor. An error still recorded when the stream
/// is destroyed ends the process through the fatal-error path.
class raw_fd_ostream : public raw_pwrite_stream {
public:
  /// Opens Filename ("-" is standard output) for writing. On failure EC is
  /// set and the stream sits on descriptor -1, owning nothing.
  raw_fd_ostream(StringRef Filename, std::error_code &EC,
                 sys::fs::CreationDisposition Disp, sys::fs::FileAccess Access,
                 sys::fs::OpenFlags Flags);

  /// Create-always, write access.
  raw_fd_ostream(StringRef Filename, std::error_code &EC,
                 sys::fs::OpenFlags Flags = sys::fs::OF_None);

  /// A stream over fd; shouldClose makes the stream close it (never for
  /// the standard descriptors 0-2).
  raw_fd_ostream(int fd, bool shouldClose, bool unbuffered = false);

  ~raw_fd_ostream() override;

  /// Flushes and closes the descriptor; a failure becomes the error.
  void close();

  bool supportsSeeking() const { return SupportsSeeking; }

  /// Flushes and moves to the absolute offset Off; returns the new position
  /// (all ones on failure, with the error set).
  uint64_t seek(uint64_t Off);

  int get_fd() const { return FD; }

  raw_ostream &changeColor(enum Colors Color, bool Bold = false,
                           bool BG = false) override;
  raw_ostream &resetColor() override;
  raw_ostream &reverseColor() override;
  bool is_displayed() const override;
  bool has_colors() const override;
  void enable_colors(bool Enable) override { ColorEnabled = Enable; }

  std::error_code error() const { return EC; }

  /// True when a write, seek or close failed and nobody cleared it.
  bool has_error() const { return bool(EC); }

  /// Forgets the recorded error; the owner takes responsibility for it.
  void clear_error() { EC = std::error_code(); }

private:
  void write_impl(const char *Ptr, size_t Size) override;
  uint64_t current_pos() const override { return pos; }
  size_t preferred_buffer_size() const override;
  void anchor() override;
  void pwrite_impl(const char *Ptr, size_t Size, uint64_t Offset) override;

  void error_detected(std::error_code EC) { this->EC = EC; }

  int FD;
  bool ShouldClose;
  bool SupportsSeeking = false;
  bool ColorEnabled = true;
  std::error_code EC;
  uint64_t pos = 0;
};

/// The standard-output stream, made on first use and flushed at exit.
raw_fd_ostream &outs();

/// The standard-error stream: unbuffered, never closed.
raw_fd_ostream &errs();

/// A stream that appends to a std::string; the string is complete only after
/// flush() or destruction.
class raw_string_ostream : public raw_ostream {
  std::string &OS;

  void write_impl(const char *Ptr, size_t Size) override;
  uint64_t current_pos() const override { return OS.size(); }

public:
  explicit raw_string_ostream(std::string &O) : OS(O) {}
  ~raw_string_ostream() override;

  /// Flushes and returns the target string.
  std::string &str() {
    flush();
    return OS;
  }
};

/// A stream that appends to a caller's small vector. Unbuffered, so the
/// vector is always complete.
class raw_svector_ostream : public raw_pwrite_stream {
  SmallVectorImpl<char> &OS;

  void write_impl(const char *Ptr, size_t Size) override;
  void pwrite_impl(const char *Ptr, size_t Size, uint64_t Offset) override;
  uint64_t current_pos() const override;

public:
  explicit raw_svector_ostream(SmallVectorImpl<char> &O)
      : raw_pwrite_stream(true), OS(O) {}
  ~raw_svector_ostream() override = default;

  /// A view of the target vector.
  StringRef str() const { return StringRef(OS.data(), OS.size()); }
};

} // namespace oxil

#endif // OXIL_SUPPORT_RAW_OSTREAM_H
