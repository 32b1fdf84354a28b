//===- FileSystem.h - File-system access ------------------------*- C++ -*-===//
//
// The thin layer over the operating system's file calls: opening files with
// explicit creation and access rules. Every operation reports failure as a
// std::error_code holding errno in the generic category; nothing here throws
// or prints. Closing descriptors safely is in Process.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_FILESYSTEM_H
#define OXIL_SUPPORT_FILESYSTEM_H

#include <system_error>

namespace oxil {
class Twine;

namespace sys {
namespace fs {

/// What to do when the file exists or is missing.
enum CreationDisposition : unsigned {
  CD_CreateAlways = 0, ///< Create if missing, truncate if present.
  CD_CreateNew = 1,    ///< Create; fail if present.
  CD_OpenExisting = 2, ///< Open; fail if missing.
  CD_OpenAlways = 3,   ///< Create if missing, keep contents.
};

enum FileAccess : unsigned {
  FA_Read = 1,
  FA_Write = 2,
};

enum OpenFlags : unsigned {
  OF_None = 0,
  OF_Text = 1,         ///< Only the standard-output stream looks at it.
  OF_Append = 2,       ///< Writes go to the end; the disposition is ignored.
  OF_ChildInherit = 8, ///< Keep the descriptor open across exec.
};

inline OpenFlags operator|(OpenFlags A, OpenFlags B) {
  return OpenFlags(unsigned(A) | unsigned(B));
}
inline OpenFlags &operator|=(OpenFlags &A, OpenFlags B) {
  A = A | B;
  return A;
}
inline FileAccess operator|(FileAccess A, FileAccess B) {
  return FileAccess(unsigned(A) | unsigned(B));
}
inline FileAccess &operator|=(FileAccess &A, FileAccess B) {
  A = A | B;
  return A;
}

/// Opens Name by the rules of Disp, Access and Flags with permission bits
/// Mode (the umask applies). ResultFD is -1 on failure.
std::error_code openFile(const Twine &Name, int &ResultFD,
                         CreationDisposition Disp, FileAccess Access,
                         OpenFlags Flags, unsigned Mode = 0666);

} // namespace fs
} // namespace sys
} // namespace oxil

#endif // OXIL_SUPPORT_FILESYSTEM_H
