//===- Program.h - Finding programs on the search path ----------*- C++ -*-===//
//
// Looking up an executable by name along the search path. The process's own
// queries are in Process.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_PROGRAM_H
#define OXIL_SUPPORT_PROGRAM_H

#include "support/ErrorOr.h"
#include "support/StringRef.h"

#include <string>
#include <vector>

namespace oxil {
namespace sys {

/// The path of an executable named Name: a name with "/" is returned as it
/// is; otherwise the first readable, executable regular file of that name
/// in Paths (or, when empty, in "PATH"). ENOENT when there is none.
ErrorOr<std::string> findProgramByName(StringRef Name,
                                       const std::vector<StringRef> &Paths = {});

} // namespace sys
} // namespace oxil

#endif // OXIL_SUPPORT_PROGRAM_H
