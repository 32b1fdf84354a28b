//===- Process.h - Queries and actions about the running process -*- C++ -*-===//
//
// Small services about the running process that the rest of the support
// library needs: the page size, environment lookup, closing a descriptor
// without signal races, terminal and colour queries, the colour escape
// texts, random numbers and process exit. File-system calls are in
// FileSystem.h; the program search is in Program.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_PROCESS_H
#define OXIL_SUPPORT_PROCESS_H

#include "support/Error.h"
#include "support/Optional.h"
#include "support/StringRef.h"

#include <cstdint>
#include <string>
#include <system_error>

namespace oxil {
namespace sys {

class Process {
public:
  /// The system page size, read once.
  static Expected<unsigned> getPageSize();

  /// The page size, or 4096 when the system cannot say.
  static unsigned getPageSizeEstimate();

  /// The value of an environment variable; None when it is unset (a set
  /// but empty variable gives the empty string).
  static Optional<std::string> GetEnv(StringRef Name);

  /// A number from the system's random source; needs no seeding.
  static uint32_t GetRandomNumber();

  /// Closes FD with every signal blocked, so no handler can see the number
  /// half closed. Returns the close error, or the mask-restore error.
  static std::error_code SafelyCloseFileDescriptor(int FD);

  /// True when FD is a terminal.
  static bool FileDescriptorIsDisplayed(int FD);

  /// True when FD is a terminal whose description (from the environment's
  /// terminal type) has colours. Computed afresh at every call.
  static bool FileDescriptorHasColors(int FD);

  /// Whether colour changes need a flush first: never, the escapes travel in
  /// the byte stream.
  static bool ColorNeedsFlush() { return false; }

  /// The escape text for colour Code (masked to 0-7), bold or not, as a
  /// foreground or background colour.
  static const char *OutputColor(char Code, bool Bold, bool BG);

  /// The bold escape; the same whatever BG is.
  static const char *OutputBold(bool BG);

  /// The reverse-video escape.
  static const char *OutputReverse();

  /// The escape that resets colours and attributes.
  static const char *ResetColor();

  /// Ends the process with RetCode; a crash-recovery context active on this
  /// thread handles the exit first. Exit-time destructors run.
  [[noreturn]] static void Exit(int RetCode);
};

/// Nothing to do on this platform: standard input is always binary.
std::error_code ChangeStdinToBinary();

/// Nothing to do on this platform: standard output is always binary.
std::error_code ChangeStdoutToBinary();

} // namespace sys
} // namespace oxil

#endif // OXIL_SUPPORT_PROCESS_H
