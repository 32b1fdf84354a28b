//===- PathUnix.h - Platform queries behind the path grammar ----*- C++ -*-===//
//
// The user database and per-user directory queries that the home and
// temporary directory routines of Path.h fall back on.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_UNIX_PATHUNIX_H
#define OXIL_SUPPORT_UNIX_PATHUNIX_H

#include "support/SmallVector.h"

#include <string>

namespace oxil {
namespace sys {
namespace platform {

/// The current user's home directory from the password database.
bool userHomeDirectory(std::string &Result);

/// The named user's home directory from the password database.
bool namedUserHomeDirectory(const std::string &User, std::string &Result);

/// The system's per-user temporary (or cache) directory. This platform has
/// no such configuration query, so it always reports false.
bool perUserDirectory(bool TempDir, SmallVectorImpl<char> &Result);

} // namespace platform
} // namespace sys
} // namespace oxil

#endif // OXIL_SUPPORT_UNIX_PATHUNIX_H
