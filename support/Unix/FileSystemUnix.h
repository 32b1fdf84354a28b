//===- FileSystemUnix.h - Platform queries behind file access ---*- C++ -*-===//
//
// The few facts FileSystem.cpp needs that POSIX itself does not offer: the
// path of an open descriptor, the running executable's path and whether a
// file system is local. On this platform they come from /proc and statfs.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_UNIX_FILESYSTEMUNIX_H
#define OXIL_SUPPORT_UNIX_FILESYSTEMUNIX_H

#include <string>
#include <system_error>

namespace oxil {
namespace sys {
namespace platform {

/// The path the system records for an open descriptor; false when unknown.
bool descriptorPath(int FD, std::string &Result);

/// The path of the running executable as the loader recorded it.
bool executablePath(std::string &Result);

/// Whether the file system holding Path is local (not a network mount).
std::error_code isLocalFileSystem(const char *Path, bool &Result);

} // namespace platform
} // namespace sys
} // namespace oxil

#endif // OXIL_SUPPORT_UNIX_FILESYSTEMUNIX_H
