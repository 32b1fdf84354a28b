//===- raw_ostream.cpp - Buffered byte output streams ---------------------===//

#include "support/raw_ostream.h"

#include "support/ErrorHandling.h"
#include "support/Format.h"
#include "support/FormatVariadic.h"
#include "support/NativeFormatting.h"
#include "support/Process.h"
#include "support/Twine.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

using namespace oxil;

// Collects output bytes in a buffer and passes them to a sink through the write_impl of the
// concrete stream: a file descriptor, a string or a vector. The two write functions choose a
// buffer on first use, fill it and flush it when it is full. OutBufStart, OutBufCur and OutBufEnd
// bound that buffer, and a current pointer equal to the start means nothing is pending. Descriptor
// streams record errors as they occur, and their destructor makes an uncleared one fatal. outs and
// errs give shared streams for standard output and standard error.
raw_ostream::~raw_ostream() {
  // Each concrete stream flushes in its own destructor: the sink is gone by
  // the time this runs.
  assert(OutBufCur == OutBufStart &&
         "raw_ostream destructor called with non-empty buffer!");

  if (BufferMode == BufferKind::InternalBuffer)
    delete[] OutBufStart;
}

size_t raw_ostream::preferred_buffer_size() const { return 1024; }

// A preferred size of 0 is how a stream asks to have no buffer, as raw_fd_ostream does for
// terminals.
void raw_ostream::SetBuffered() {
  if (size_t Size = preferred_buffer_size())
    SetBufferSize(Size);
  else
    SetUnbuffered();
}

void raw_ostream::SetBufferAndMode(char *BufferStart, size_t Size,
                                   BufferKind Mode) {
  assert(((Mode == BufferKind::Unbuffered && !BufferStart && Size == 0) ||
          (Mode != BufferKind::Unbuffered && BufferStart && Size != 0)) &&
         "stream must be unbuffered or have at least one byte");
  // Pending bytes would be lost when the pointers are replaced below, so the caller must flush
  // first.
  assert(GetNumBytesInBuffer() == 0 && "Current buffer is non-empty!");

  // Only a buffer this class allocated is freed; one supplied from outside stays with its owner.
  if (BufferMode == BufferKind::InternalBuffer)
    delete[] OutBufStart;
  // In unbuffered mode all three pointers become null, so a write that has bytes finds no room and
  // takes the branch that goes straight to the sink.
  OutBufStart = BufferStart;
  OutBufEnd = OutBufStart + Size;
  OutBufCur = OutBufStart;
  BufferMode = Mode;
}

raw_ostream &raw_ostream::operator<<(unsigned long N) {
  write_integer(*this, static_cast<unsigned long long>(N), 0,
                IntegerStyle::Integer);
  return *this;
}

raw_ostream &raw_ostream::operator<<(long N) {
  write_integer(*this, static_cast<long long>(N), 0, IntegerStyle::Integer);
  return *this;
}

raw_ostream &raw_ostream::operator<<(unsigned long long N) {
  write_integer(*this, N, 0, IntegerStyle::Integer);
  return *this;
}

raw_ostream &raw_ostream::operator<<(long long N) {
  write_integer(*this, N, 0, IntegerStyle::Integer);
  return *this;
}

raw_ostream &raw_ostream::write_hex(unsigned long long N) {
  // The qualified name selects the free function; a plain write_hex would find this member
  // instead.
  oxil::write_hex(*this, N, HexPrintStyle::Lower);
  return *this;
}

raw_ostream &raw_ostream::write_escaped(StringRef Str, bool UseHexEscapes) {
  for (size_t I = 0, E = Str.size(); I != E; ++I) {
    unsigned char c = Str[I];
    switch (c) {
    case '\\':
      *this << '\\' << '\\';
      break;
    case '\t':
      *this << '\\' << 't';
      break;
    case '\n':
      *this << '\\' << 'n';
      break;
    case '"':
      *this << '\\' << '"';
      break;
    default:
      if (c >= 0x20 && c <= 0x7E) {
        *this << c;
        break;
      }
      // Byte 0x1B comes out as \x1B in hex form and as \033 in octal form.
      if (UseHexEscapes) {
        static const char HexDigits[] = "0123456789ABCDEF";
        *this << '\\' << 'x' << HexDigits[(c >> 4) & 0xF]
              << HexDigits[c & 0xF];
      } else {
        // Always three octal digits, so a following digit cannot extend it.
        *this << '\\' << char('0' + ((c >> 6) & 7)) << char('0' + ((c >> 3) & 7))
              << char('0' + (c & 7));
      }
    }
  }
  return *this;
}

void raw_ostream::flush_nonempty() {
  assert(OutBufCur > OutBufStart && "Invalid call to flush_nonempty.");
  size_t Length = OutBufCur - OutBufStart;
  // Length is taken before the reset, and the reset comes before the call, so the stream already
  // counts as empty while write_impl runs.
  OutBufCur = OutBufStart;
  write_impl(OutBufStart, Length);
}

raw_ostream &raw_ostream::write(unsigned char C) {
  // True for a full buffer and also when there is none, since null pointers compare equal.
  if (OutBufCur >= OutBufEnd) {
    if (!OutBufStart) {
      if (BufferMode == BufferKind::Unbuffered) {
        write_impl(reinterpret_cast<char *>(&C), 1);
        return *this;
      }
      // The first write decides the buffer, once.
      SetBuffered();
      // SetBuffered has either installed a buffer or switched to unbuffered mode, so this second
      // pass cannot come back here.
      return write(C);
    }
    flush_nonempty();
  }
  *OutBufCur++ = C;
  return *this;
}

raw_ostream &raw_ostream::write(const char *Ptr, size_t Size) {
  if (Size > size_t(OutBufEnd - OutBufCur)) {
    if (!OutBufStart) {
      if (BufferMode == BufferKind::Unbuffered) {
        write_impl(Ptr, Size);
        return *this;
      }
      SetBuffered();
      return write(Ptr, Size);
    }

    size_t NumBytes = OutBufEnd - OutBufCur;

    // An empty buffer lets whole multiples of its size go straight to the
    // sink; only the remainder is copied.
    if (OutBufCur == OutBufStart) {
      assert(NumBytes != 0 && "undefined behavior");
      // With a 1024-byte buffer and 2500 bytes, 2048 go to the sink and 452 are copied. The
      // remainder is smaller than the buffer, so it fits.
      size_t BytesToWrite = Size - (Size % NumBytes);
      write_impl(Ptr, BytesToWrite);
      size_t BytesRemaining = Size - BytesToWrite;
      copy_to_buffer(Ptr + BytesToWrite, BytesRemaining);
      return *this;
    }

    // Otherwise fill the buffer, flush it, and go round again.
    copy_to_buffer(Ptr, NumBytes);
    flush_nonempty();
    // With 24 of 1024 bytes free and 2500 to write, 24 fill the buffer and the other 2476 meet an
    // empty one: 2048 go straight out and 428 are copied. A rest that fits is simply copied.
    return write(Ptr + NumBytes, Size - NumBytes);
  }

  copy_to_buffer(Ptr, Size);
  return *this;
}

// The caller must have checked that Size fits; the assert is the only test here. A Size of 0 does
// nothing, which also covers a stream that has no buffer yet.
void raw_ostream::copy_to_buffer(const char *Ptr, size_t Size) {
  assert(Size <= size_t(OutBufEnd - OutBufCur) && "Buffer overrun!");

  // Short texts are common; store them without a library call.
  switch (Size) {
  case 4:
    OutBufCur[3] = Ptr[3];
    [[fallthrough]];
  case 3:
    OutBufCur[2] = Ptr[2];
    [[fallthrough]];
  case 2:
    OutBufCur[1] = Ptr[1];
    [[fallthrough]];
  case 1:
    OutBufCur[0] = Ptr[0];
    [[fallthrough]];
  case 0:
    break;
  default:
    memcpy(OutBufCur, Ptr, Size);
    break;
  }

  OutBufCur += Size;
}

void format_object_base::home() {}

// Fmt.print gives the number of bytes used or, when the text did not fit, a larger size to try
// next. The free buffer space is tried first, then a temporary vector that grows until the text
// fits.
raw_ostream &raw_ostream::operator<<(const format_object_base &Fmt) {
  size_t NextBufferSize = 127;
  size_t BufferBytesLeft = OutBufEnd - OutBufCur;
  if (BufferBytesLeft > 3) {
    // Print straight into the free buffer space.
    size_t BytesUsed = Fmt.print(OutBufCur, BufferBytesLeft);
    if (BytesUsed <= BufferBytesLeft) {
      OutBufCur += BytesUsed;
      return *this;
    }
    // OutBufCur has not moved, so whatever the failed attempt left in the free space is ignored
    // and later overwritten.
    NextBufferSize = BytesUsed;
  }

  SmallVector<char, 128> V;
  while (true) {
    // The first size of 127, used when the direct attempt was skipped, stays within the 128 bytes
    // V holds without a heap allocation.
    V.resize(NextBufferSize);
    size_t BytesUsed = Fmt.print(V.data(), NextBufferSize);
    if (BytesUsed <= NextBufferSize)
      return write(V.data(), BytesUsed);
    assert(BytesUsed > NextBufferSize && "Didn't grow buffer!?");
    NextBufferSize = BytesUsed;
  }
}

raw_ostream &raw_ostream::operator<<(const formatv_object_base &Obj) {
  Obj.format(*this);
  return *this;
}

raw_ostream &raw_ostream::indent(unsigned NumSpaces) {
  static const char Spaces[] = "                                        "
                               "                                        ";
  static_assert(sizeof(Spaces) == 81, "80 spaces and the NUL");

  const unsigned NumSpacesText = sizeof(Spaces) - 1;
  if (NumSpaces < NumSpacesText)
    return write(Spaces, NumSpaces);

  // Chunks of at most 79, as the shorter case above allows.
  while (NumSpaces) {
    // 200 spaces go out as 79, 79 and 42. Taking the minimum keeps the unsigned NumSpaces from
    // wrapping below zero.
    unsigned NumToWrite = std::min(NumSpaces, NumSpacesText - 1);
    write(Spaces, NumToWrite);
    NumSpaces -= NumToWrite;
  }
  return *this;
}

void raw_ostream::anchor() {}

void raw_pwrite_stream::anchor() {}

//===----------------------------------------------------------------------===//
//  raw_fd_ostream
//===----------------------------------------------------------------------===//

static int getFD(StringRef Filename, std::error_code &EC,
                 sys::fs::CreationDisposition Disp, sys::fs::FileAccess Access,
                 sys::fs::OpenFlags Flags) {
  // "-" is standard output; a file of that name cannot be opened here.
  if (Filename == "-") {
    // Clears any earlier error in EC, since callers read it to learn whether the open succeeded.
    EC = std::error_code();
    if (!(Flags & sys::fs::OF_Text))
      sys::ChangeStdoutToBinary();
    // The constructor is told to close what it gets from here, but it drops that request for
    // standard descriptors.
    return STDOUT_FILENO;
  }

  int FD;
  EC = sys::fs::openFile(Filename, FD, Disp, Access | sys::fs::FA_Write, Flags,
                         0666);
  // The constructor accepts -1 and does not copy EC into the stream's own error, so the caller has
  // to test EC before writing.
  if (EC)
    return -1;
  return FD;
}

raw_fd_ostream::raw_fd_ostream(StringRef Filename, std::error_code &EC,
                               sys::fs::OpenFlags Flags)
    : raw_fd_ostream(Filename, EC, sys::fs::CD_CreateAlways,
                     sys::fs::FA_Write, Flags) {}

raw_fd_ostream::raw_fd_ostream(StringRef Filename, std::error_code &EC,
                               sys::fs::CreationDisposition Disp,
                               sys::fs::FileAccess Access,
                               sys::fs::OpenFlags Flags)
    : raw_fd_ostream(getFD(Filename, EC, Disp, Access, Flags), true) {}

raw_fd_ostream::raw_fd_ostream(int fd, bool shouldClose, bool unbuffered)
    : raw_pwrite_stream(unbuffered), FD(fd), ShouldClose(shouldClose),
      EC(0, std::system_category()) {
  // No descriptor to query or close: the destructor skips its flush and close for a negative FD.
  if (FD < 0) {
    ShouldClose = false;
    return;
  }

  // Standard descriptors are never closed by a stream.
  if (FD <= STDERR_FILENO)
    ShouldClose = false;

  // Moving by 0 only asks for the current offset. It fails on a pipe, where pos then counts from
  // 0; a descriptor already partway through a file starts at that offset.
  off_t loc = ::lseek(FD, 0, SEEK_CUR);
  SupportsSeeking = loc != (off_t)-1;
  if (!SupportsSeeking)
    pos = 0;
  else
    pos = static_cast<uint64_t>(loc);
}

raw_fd_ostream::~raw_fd_ostream() {
  // After close() FD is -1, so the stream is neither flushed nor closed again. Standard
  // descriptors are still flushed here, though not closed.
  if (FD >= 0) {
    flush();
    if (ShouldClose) {
      if (auto EC = sys::Process::SafelyCloseFileDescriptor(FD))
        error_detected(EC);
    }
  }

  // An error nobody cleared must not vanish with the stream: the output the
  // user asked for is incomplete.
  if (has_error())
    report_fatal_error(Twine("IO failure on output stream: ") + error().message(),
                       /*gen_crash_diag=*/false);
}

void raw_fd_ostream::write_impl(const char *Ptr, size_t Size) {
  // pos advances by the full Size up front, even if an error below drops part of the data.
  pos += Size;

  // One write call moves at most this many bytes.
  const size_t MaxWriteSize = INT32_MAX;

  // A continue in this loop jumps to the Size > 0 test; Ptr and Size have not changed, so the same
  // chunk is retried.
  do {
    size_t ChunkSize = std::min(Size, MaxWriteSize);
    ssize_t ret = ::write(FD, Ptr, ChunkSize);

    if (ret < 0) {
      // Interrupted or would block: try the same chunk again.
      if (errno == EINTR || errno == EAGAIN)
        continue;

      // Anything else is recorded; the rest of this write is dropped.
      error_detected(std::error_code(errno, std::generic_category()));
      break;
    }

    // The system may accept fewer bytes than asked, so move past what was taken and let the loop
    // send the rest.
    Ptr += ret;
    Size -= ret;
  } while (Size > 0);
}

void raw_fd_ostream::close() {
  ShouldClose = false;
  // Must come before the descriptor is closed, or the buffered bytes would have nowhere to go.
  flush();
  if (auto EC = sys::Process::SafelyCloseFileDescriptor(FD))
    error_detected(EC);
  // Keeps the destructor from closing the number again, which the system may by then have given to
  // another file.
  FD = -1;
}

uint64_t raw_fd_ostream::seek(uint64_t Off) {
  // Buffered bytes belong at the old position, so they must leave before the offset moves.
  flush();
  off_t Result = ::lseek(FD, static_cast<off_t>(Off), SEEK_SET);
  // If lseek fails, both pos and the returned value have all bits set, and the error is recorded.
  pos = static_cast<uint64_t>(Result);
  if (Result == (off_t)-1)
    error_detected(std::error_code(errno, std::generic_category()));
  return pos;
}

void raw_fd_ostream::pwrite_impl(const char *Ptr, size_t Size,
                                 uint64_t Offset) {
  // Read before the first seek changes pos, so that writing can resume where it was. That seek
  // also flushes earlier output to its own place.
  uint64_t Pos = tell();
  seek(Offset);
  write(Ptr, Size);
  // Seeking back flushes the block at Offset first.
  seek(Pos);
}

// SetBuffered takes 0 to mean unbuffered, which is also the answer when the descriptor cannot be
// examined.
size_t raw_fd_ostream::preferred_buffer_size() const {
  struct stat statbuf;
  if (fstat(FD, &statbuf) != 0)
    return 0;

  // Terminal output is unbuffered, so the user sees each line at once.
  if (S_ISCHR(statbuf.st_mode) && isatty(FD))
    return 0;
  // A buffer of the file's preferred block size lets each full flush move one whole block.
  return statbuf.st_blksize;
}

raw_ostream &raw_fd_ostream::changeColor(enum Colors Color, bool Bold,
                                         bool BG) {
  if (!ColorEnabled)
    return *this;

  // Sends out text written earlier before the color changes.
  if (sys::Process::ColorNeedsFlush())
    flush();
  const char *ColorCode =
      (Color == SAVEDCOLOR)
          ? sys::Process::OutputBold(BG)
          : sys::Process::OutputColor(static_cast<char>(Color), Bold, BG);
  if (ColorCode) {
    size_t Len = strlen(ColorCode);
    // write_impl adds these bytes to pos, now or at a later flush, and the subtraction below
    // offsets that. Until the flush, pos can therefore sit lower than the bytes already sent.
    write(ColorCode, Len);
    // Escapes are not output characters.
    pos -= Len;
  }
  return *this;
}

raw_ostream &raw_fd_ostream::resetColor() {
  if (!ColorEnabled)
    return *this;

  if (sys::Process::ColorNeedsFlush())
    flush();
  const char *ColorCode = sys::Process::ResetColor();
  if (ColorCode) {
    size_t Len = strlen(ColorCode);
    write(ColorCode, Len);
    // Balances what write_impl adds for the escape, as in changeColor.
    pos -= Len;
  }
  return *this;
}

raw_ostream &raw_fd_ostream::reverseColor() {
  if (!ColorEnabled)
    return *this;

  if (sys::Process::ColorNeedsFlush())
    flush();
  const char *ColorCode = sys::Process::OutputReverse();
  if (ColorCode) {
    size_t Len = strlen(ColorCode);
    write(ColorCode, Len);
    pos -= Len;
  }
  return *this;
}

bool raw_fd_ostream::is_displayed() const {
  return sys::Process::FileDescriptorIsDisplayed(FD);
}

bool raw_fd_ostream::has_colors() const {
  return sys::Process::FileDescriptorHasColors(FD);
}

void raw_fd_ostream::anchor() {}

raw_fd_ostream &oxil::outs() {
  std::error_code EC;
  // Built on the first call and shared afterwards. EC is filled only then; later calls see a
  // fresh, empty one, so the assert below really tests the first call. Without OF_Text, standard
  // output is put into binary mode.
  static raw_fd_ostream S("-", EC, sys::fs::OF_None);
  // Registered after S, so it runs before S is destroyed: a write error
  // that S reports at exit must not enter exit a second time.
  static const bool Marked = (sys::MarkExitingBeforeLaterDestructors(), true);
  (void)Marked;
  assert(!EC);
  return S;
}

raw_fd_ostream &oxil::errs() {
  // The last argument makes the stream unbuffered, so messages reach the descriptor at once; the
  // one before it leaves the descriptor open.
  static raw_fd_ostream S(STDERR_FILENO, false, true);
  static const bool Marked = (sys::MarkExitingBeforeLaterDestructors(), true);
  (void)Marked;
  return S;
}

//===----------------------------------------------------------------------===//
//  raw_string_ostream and raw_svector_ostream
//===----------------------------------------------------------------------===//

raw_string_ostream::~raw_string_ostream() { flush(); }

void raw_string_ostream::write_impl(const char *Ptr, size_t Size) {
  OS.append(Ptr, Size);
}

// The position is the size of the vector itself, so bytes appended to OS by other code move it
// too.
uint64_t raw_svector_ostream::current_pos() const { return OS.size(); }

void raw_svector_ostream::write_impl(const char *Ptr, size_t Size) {
  OS.append(Ptr, Ptr + Size);
}

void raw_svector_ostream::pwrite_impl(const char *Ptr, size_t Size,
                                      uint64_t Offset) {
  // The caller keeps Offset + Size within the vector; it is not grown.
  assert(Offset + Size <= OS.size() && "pwrite past the end of the vector");
  // Overwrites bytes already in the vector, leaving its size and so current_pos unchanged.
  memcpy(OS.data() + Offset, Ptr, Size);
}
