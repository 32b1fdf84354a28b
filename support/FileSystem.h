//===- FileSystem.h - File-system access ------------------------*- C++ -*-===//
//
// The thin layer over the operating system's file calls: status and
// identity, opening with explicit creation and access rules, reading with
// retry, removing, renaming, directories, the current directory, absolute
// and real paths, unique temporary files, directory iteration and memory
// mapping. The path grammar is in Path.h; the reference-counted file-system
// interface over this layer is in VirtualFileSystem.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_FILESYSTEM_H
#define OXIL_SUPPORT_FILESYSTEM_H

#include "support/Error.h"
#include "support/ErrorOr.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"
#include "support/Twine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

namespace oxil {
namespace sys {
namespace fs {

/// What kind of file a status describes.
enum class file_type : uint32_t {
  status_error = 0, ///< the status could not be read
  file_not_found = 1,
  regular_file = 2,
  directory_file = 3,
  symlink_file = 4,
  block_file = 5,
  character_file = 6,
  fifo_file = 7,
  socket_file = 8,
  type_unknown = 9
};

/// Permission, set-id and sticky bits of a mode.
enum perms : unsigned {
  no_perms = 0,
  owner_read = 0400,
  owner_write = 0200,
  owner_exe = 0100,
  owner_all = owner_read | owner_write | owner_exe,
  group_read = 040,
  group_write = 020,
  group_exe = 010,
  group_all = group_read | group_write | group_exe,
  others_read = 04,
  others_write = 02,
  others_exe = 01,
  others_all = others_read | others_write | others_exe,
  all_read = owner_read | group_read | others_read,
  all_write = owner_write | group_write | others_write,
  all_exe = owner_exe | group_exe | others_exe,
  all_all = owner_all | group_all | others_all,
  set_uid_on_exe = 04000,
  set_gid_on_exe = 02000,
  sticky_bit = 01000,
  all_perms = all_all | set_uid_on_exe | set_gid_on_exe | sticky_bit,
  perms_not_known = 0xFFFF
};

/// The identity of a file: device and inode.
class UniqueID {
public:
  UniqueID() = default;
  UniqueID(uint64_t Device, uint64_t File) : Device(Device), File(File) {}

  bool operator==(const UniqueID &Other) const {
    return Device == Other.Device && File == Other.File;
  }
  bool operator!=(const UniqueID &Other) const { return !(*this == Other); }
  bool operator<(const UniqueID &Other) const {
    if (Device != Other.Device)
      return Device < Other.Device;
    return File < Other.File;
  }
  uint64_t getDevice() const { return Device; }
  uint64_t getFile() const { return File; }

private:
  uint64_t Device = 0;
  uint64_t File = 0;
};

/// Times, owner, size, type and permissions of a file.
class basic_file_status {
public:
  basic_file_status() = default;
  explicit basic_file_status(file_type Type) : Type(Type) {}
  basic_file_status(file_type Type, perms Perms, int64_t ATime,
                    uint32_t ATimeNSec, int64_t MTime, uint32_t MTimeNSec,
                    uint32_t UID, uint32_t GID, uint64_t Size)
      : ATime(ATime), MTime(MTime), ATimeNSec(ATimeNSec),
        MTimeNSec(MTimeNSec), UID(UID), GID(GID), Size(Size), Type(Type),
        Perms(Perms) {}

  file_type type() const { return Type; }
  perms permissions() const { return Perms; }
  /// Nanoseconds since the epoch.
  int64_t getLastModificationTime() const {
    return MTime * 1000000000 + MTimeNSec;
  }
  int64_t getLastAccessedTime() const {
    return ATime * 1000000000 + ATimeNSec;
  }
  uint32_t getUser() const { return UID; }
  uint32_t getGroup() const { return GID; }
  uint64_t getSize() const { return Size; }

private:
  int64_t ATime = 0;
  int64_t MTime = 0;
  uint32_t ATimeNSec = 0;
  uint32_t MTimeNSec = 0;
  uint32_t UID = 0;
  uint32_t GID = 0;
  uint64_t Size = 0;
  file_type Type = file_type::status_error;
  perms Perms = perms_not_known;
};

/// A basic status with the file's identity and link count.
class file_status : public basic_file_status {
public:
  file_status() = default;
  explicit file_status(file_type Type) : basic_file_status(Type) {}
  file_status(file_type Type, perms Perms, uint32_t Dev, uint32_t Links,
              uint64_t Ino, int64_t ATime, uint32_t ATimeNSec, int64_t MTime,
              uint32_t MTimeNSec, uint32_t UID, uint32_t GID, uint64_t Size)
      : basic_file_status(Type, Perms, ATime, ATimeNSec, MTime, MTimeNSec, UID,
                          GID, Size),
        Dev(Dev), NLinks(Links), Ino(Ino) {}

  UniqueID getUniqueID() const { return UniqueID(Dev, Ino); }
  uint32_t getLinkCount() const { return NLinks; }

private:
  uint32_t Dev = 0;
  uint32_t NLinks = 0;
  uint64_t Ino = 0;
};

enum CreationDisposition : unsigned {
  CD_CreateAlways = 0, ///< create if missing, truncate if present
  CD_CreateNew = 1,    ///< fail if present
  CD_OpenExisting = 2, ///< fail if missing
  CD_OpenAlways = 3    ///< create if missing, keep contents
};

enum FileAccess : unsigned { FA_Read = 1, FA_Write = 2 };

enum OpenFlags : unsigned {
  OF_None = 0,
  OF_Text = 1,        ///< only the standard-output stream looks at it
  OF_Append = 2,
  OF_ChildInherit = 8 ///< stays open across exec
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

enum class AccessMode { Exist, Write, Execute };

/// Status of a path (stat when following links, else lstat).
std::error_code status(const Twine &Path, file_status &Result,
                       bool Follow = true);
/// Status of an open descriptor.
std::error_code status(int FD, file_status &Result);

inline bool is_directory(const basic_file_status &Status) {
  return Status.type() == file_type::directory_file;
}
inline bool is_regular_file(const basic_file_status &Status) {
  return Status.type() == file_type::regular_file;
}
inline bool status_known(const basic_file_status &Status) {
  return Status.type() != file_type::status_error;
}
std::error_code is_directory(const Twine &Path, bool &Result);

std::error_code openFile(const Twine &Name, int &ResultFD,
                         CreationDisposition Disp, FileAccess Access,
                         OpenFlags Flags, unsigned Mode = 0666);
std::error_code openFileForRead(const Twine &Name, int &ResultFD,
                                OpenFlags Flags = OF_None,
                                SmallVectorImpl<char> *RealPath = nullptr);
Expected<int> openNativeFileForRead(const Twine &Name,
                                    OpenFlags Flags = OF_None,
                                    SmallVectorImpl<char> *RealPath = nullptr);

/// One read, retried while interrupted; the byte count, 0 at end of file.
Expected<size_t> readNativeFile(int FD, char *Buf, size_t Size);
/// The same with a positioned read at Offset.
Expected<size_t> readNativeFileSlice(int FD, char *Buf, size_t Size,
                                     uint64_t Offset);
/// Sets FD to -1 first, then closes the old descriptor.
std::error_code closeFile(int &FD);
inline int getStdinHandle() { return 0; }

std::error_code access(const Twine &Path, AccessMode Mode);
bool can_execute(const Twine &Path);

std::error_code remove(const Twine &Path, bool IgnoreNonExisting = true);
std::error_code rename(const Twine &From, const Twine &To);
/// Sets the permission bits of an open descriptor exactly (no file-creation
/// mask applies).
std::error_code setPermissions(int FD, perms Permissions);
std::error_code create_directory(const Twine &Path, bool IgnoreExisting = true,
                                 perms Perms = all_all);
std::error_code set_current_path(const Twine &Path);
std::error_code current_path(SmallVectorImpl<char> &Result);
std::error_code make_absolute(const Twine &CurrentDirectory,
                              SmallVectorImpl<char> &Path);
std::error_code real_path(const Twine &Path, SmallVectorImpl<char> &Output,
                          bool ExpandTilde = false);
std::error_code is_local(const Twine &Path, bool &Result);

/// Replaces each "%" of Model by a random lower-case hexadecimal digit.
void createUniquePath(const Twine &Model, SmallVectorImpl<char> &ResultPath,
                      bool MakeAbsolute);
std::error_code createUniqueFile(const Twine &Model, int &ResultFD,
                                 SmallVectorImpl<char> &ResultPath,
                                 unsigned Mode = all_read | all_write);
std::error_code createUniqueDirectory(const Twine &Prefix,
                                      SmallVectorImpl<char> &ResultPath);
std::error_code getPotentiallyUniqueFileName(const Twine &Model,
                                             SmallVectorImpl<char> &ResultPath);

/// The path of the running executable, or the empty string.
std::string getMainExecutable(const char *Argv0, void *MainAddr);

/// A memory mapping of (part of) an open file.
class mapped_file_region {
public:
  enum mapmode {
    readonly = 0,  ///< private, read only
    readwrite = 1, ///< shared, read and write
    priv = 2       ///< private copy-on-write
  };

  mapped_file_region() = default;
  mapped_file_region(int FD, mapmode Mode, size_t Length, uint64_t Offset,
                     std::error_code &EC);
  mapped_file_region(mapped_file_region &&Other) { moveFrom(Other); }
  mapped_file_region &operator=(mapped_file_region &&Other) {
    unmap();
    moveFrom(Other);
    return *this;
  }
  mapped_file_region(const mapped_file_region &) = delete;
  mapped_file_region &operator=(const mapped_file_region &) = delete;
  ~mapped_file_region() { unmap(); }

  explicit operator bool() const { return Mapping != nullptr; }
  size_t size() const { return Size; }
  char *data() const { return static_cast<char *>(Mapping); }
  const char *const_data() const { return static_cast<const char *>(Mapping); }
  /// Offsets must be multiples of this: the page size.
  static int alignment();

private:
  void unmap();
  void moveFrom(mapped_file_region &Other) {
    Size = Other.Size;
    Mapping = Other.Mapping;
    Mode = Other.Mode;
    Other.Size = 0;
    Other.Mapping = nullptr;
  }

  uint64_t Size = 0;
  void *Mapping = nullptr;
  mapmode Mode = readonly;
};

/// One entry of a directory walk.
class directory_entry {
public:
  directory_entry() = default;
  explicit directory_entry(const Twine &Path, bool FollowSymlinks = true,
                           file_type Type = file_type::type_unknown,
                           basic_file_status Status = basic_file_status())
      : Path(Path.str()), Type(Type), FollowSymlinks(FollowSymlinks),
        Status(Status) {}

  const std::string &path() const { return Path; }
  /// The stored type, or the type from a status call when it is unknown.
  file_type type() const;
  ErrorOr<basic_file_status> status() const;
  void replace_filename(const Twine &Filename, file_type Type,
                        basic_file_status Status = basic_file_status());

  bool operator==(const directory_entry &RHS) const { return Path == RHS.Path; }
  bool operator!=(const directory_entry &RHS) const { return !(*this == RHS); }

private:
  std::string Path;
  file_type Type = file_type::type_unknown;
  bool FollowSymlinks = true;
  basic_file_status Status;
};

namespace detail {
struct DirIterState {
  ~DirIterState();
  void *IterationHandle = nullptr;
  directory_entry CurrentEntry;
};
} // namespace detail

/// Walks the entries of one directory in the order the system gives them.
class directory_iterator {
public:
  directory_iterator() = default;
  directory_iterator(const Twine &Path, std::error_code &EC,
                     bool FollowSymlinks = true);

  directory_iterator &increment(std::error_code &EC);
  const directory_entry &operator*() const { return State->CurrentEntry; }
  const directory_entry *operator->() const { return &State->CurrentEntry; }
  bool operator==(const directory_iterator &RHS) const;
  bool operator!=(const directory_iterator &RHS) const {
    return !(*this == RHS);
  }

private:
  std::shared_ptr<detail::DirIterState> State;
  bool FollowSymlinks = true;
};

} // namespace fs
} // namespace sys
} // namespace oxil

#endif // OXIL_SUPPORT_FILESYSTEM_H
