//===- FileSystemUnix.cpp - Platform queries behind file access -----------===//

#include "support/Unix/FileSystemUnix.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits.h>
#include <sys/vfs.h>
#include <unistd.h>

using namespace oxil::sys;

namespace {

bool readLink(const char *Link, std::string &Result) {
  char Buffer[PATH_MAX];
  ssize_t N = ::readlink(Link, Buffer, sizeof(Buffer) - 1);
  if (N <= 0)
    return false;
  Result.assign(Buffer, size_t(N));
  return true;
}

} // namespace

bool platform::descriptorPath(int FD, std::string &Result) {
  char Link[64];
  std::snprintf(Link, sizeof(Link), "/proc/self/fd/%d", FD);
  if (!readLink(Link, Result))
    return false;
  // Anonymous objects (pipes, sockets, deleted files) have no usable path.
  if (Result.empty() || Result[0] != '/') {
    Result.clear();
    return false;
  }
  return true;
}

bool platform::executablePath(std::string &Result) {
  return readLink("/proc/self/exe", Result);
}

std::error_code platform::isLocalFileSystem(const char *Path, bool &Result) {
  struct statfs Vfs;
  if (::statfs(Path, &Vfs) != 0)
    return std::error_code(errno, std::generic_category());
  // File-system type numbers of network and cluster file systems.
  static const uint32_t Remote[] = {
      0x6969,     // NFS
      0x517B,     // SMB
      0xFF534D42, // CIFS
      0xFE534D42, // SMB2
      0x73757245, // Coda
      0x5346414F, // AFS
      0x01021997, // 9P
      0x0BD00BD0, // Lustre
      0x00C36400, // Ceph
  };
  uint32_t Type = uint32_t(Vfs.f_type);
  Result = true;
  for (uint32_t R : Remote)
    if (R == Type)
      Result = false;
  return std::error_code();
}
