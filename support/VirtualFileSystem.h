//===- VirtualFileSystem.h - One interface for file lookups -----*- C++ -*-===//
//
// vfs::FileSystem puts one reference-counted interface in front of every file
// lookup of the source model, so the same code reads real files or files
// held in memory. The real file system goes through FileSystem.h; the
// in-memory one is a tree of named nodes whose files are MemoryBuffers.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_VIRTUALFILESYSTEM_H
#define OXIL_SUPPORT_VIRTUALFILESYSTEM_H

#include "support/ErrorOr.h"
#include "support/FileSystem.h"
#include "support/IntrusiveRefCntPtr.h"
#include "support/MemoryBuffer.h"
#include "support/Optional.h"
#include "support/SmallString.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"
#include "support/Twine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace oxil {
namespace vfs {

/// The status of a file as a file system reports it.
class Status {
public:
  Status() = default;
  Status(const Twine &Name, sys::fs::UniqueID UID, int64_t MTime,
         uint32_t User, uint32_t Group, uint64_t Size, sys::fs::file_type Type,
         sys::fs::perms Perms)
      : Name(Name.str()), UID(UID), MTime(MTime), User(User), Group(Group),
        Size(Size), Type(Type), Perms(Perms) {}
  explicit Status(const sys::fs::file_status &S);

  /// A copy with another name; the mapped flag is cleared.
  static Status copyWithNewName(const Status &In, const Twine &NewName);
  static Status copyWithNewName(const sys::fs::file_status &In,
                                const Twine &NewName);

  StringRef getName() const { return Name; }
  sys::fs::file_type getType() const { return Type; }
  sys::fs::perms getPermissions() const { return Perms; }
  /// Nanoseconds since the epoch.
  int64_t getLastModificationTime() const { return MTime; }
  sys::fs::UniqueID getUniqueID() const { return UID; }
  uint32_t getUser() const { return User; }
  uint32_t getGroup() const { return Group; }
  uint64_t getSize() const { return Size; }
  bool isVFSMapped() const { return IsVFSMapped; }

  bool equivalent(const Status &Other) const {
    return getUniqueID() == Other.getUniqueID();
  }
  bool isDirectory() const {
    return Type == sys::fs::file_type::directory_file;
  }
  bool isRegularFile() const {
    return Type == sys::fs::file_type::regular_file;
  }
  bool isStatusKnown() const {
    return Type != sys::fs::file_type::status_error;
  }
  bool exists() const {
    return isStatusKnown() && Type != sys::fs::file_type::file_not_found;
  }

private:
  std::string Name;
  sys::fs::UniqueID UID;
  int64_t MTime = 0;
  uint32_t User = 0;
  uint32_t Group = 0;
  uint64_t Size = 0;
  sys::fs::file_type Type = sys::fs::file_type::status_error;
  sys::fs::perms Perms = sys::fs::perms_not_known;
  bool IsVFSMapped = false;
};

/// An open file of a file system.
class File {
public:
  virtual ~File();
  virtual ErrorOr<Status> status() = 0;
  virtual ErrorOr<std::string> getName();
  virtual ErrorOr<std::unique_ptr<MemoryBuffer>>
  getBuffer(const Twine &Name, int64_t FileSize = -1,
            bool RequiresNullTerminator = true, bool IsVolatile = false) = 0;
  virtual std::error_code close() = 0;
};

/// One entry of a directory walk.
class directory_entry {
public:
  directory_entry() = default;
  directory_entry(std::string Path, sys::fs::file_type Type)
      : Path(std::move(Path)), Type(Type) {}

  StringRef path() const { return Path; }
  sys::fs::file_type type() const { return Type; }

private:
  std::string Path;
  sys::fs::file_type Type = sys::fs::file_type::type_unknown;
};

namespace detail {
/// The state behind a directory_iterator.
struct DirIterImpl {
  virtual ~DirIterImpl();
  /// Moves to the next entry; an empty path marks the end.
  virtual std::error_code increment() = 0;
  directory_entry CurrentEntry;
};
} // namespace detail

/// Walks the entries of one directory of a file system.
class directory_iterator {
public:
  directory_iterator() = default;
  explicit directory_iterator(std::shared_ptr<detail::DirIterImpl> I)
      : Impl(std::move(I)) {
    if (Impl && Impl->CurrentEntry.path().empty())
      Impl.reset();
  }

  directory_iterator &increment(std::error_code &EC) {
    EC = Impl->increment();
    if (Impl->CurrentEntry.path().empty())
      Impl.reset();
    return *this;
  }
  const directory_entry &operator*() const { return Impl->CurrentEntry; }
  const directory_entry *operator->() const { return &Impl->CurrentEntry; }
  bool operator==(const directory_iterator &RHS) const {
    if (Impl && RHS.Impl)
      return Impl->CurrentEntry.path() == RHS.Impl->CurrentEntry.path();
    return !Impl && !RHS.Impl;
  }
  bool operator!=(const directory_iterator &RHS) const {
    return !(*this == RHS);
  }

private:
  std::shared_ptr<detail::DirIterImpl> Impl;
};

class FileSystem;

namespace detail {
struct RecDirIterState {
  std::vector<directory_iterator> Stack;
  bool HasNoPushRequest = false;
};
} // namespace detail

/// Walks a directory tree depth first: a directory's contents come right
/// after the directory.
class recursive_directory_iterator {
public:
  recursive_directory_iterator() = default;
  recursive_directory_iterator(FileSystem &FS, const Twine &Path,
                               std::error_code &EC);

  recursive_directory_iterator &increment(std::error_code &EC);
  const directory_entry &operator*() const { return *State->Stack.back(); }
  const directory_entry *operator->() const { return &*State->Stack.back(); }
  bool operator==(const recursive_directory_iterator &Other) const {
    return State == Other.State;
  }
  bool operator!=(const recursive_directory_iterator &RHS) const {
    return !(*this == RHS);
  }
  /// Depth of the current entry, 0 for the top directory's entries.
  int level() const { return int(State->Stack.size()) - 1; }
  /// Do not descend into the current entry at the next increment.
  void no_push() { State->HasNoPushRequest = true; }

private:
  FileSystem *FS = nullptr;
  std::shared_ptr<detail::RecDirIterState> State;
};

/// The interface of every file system.
class FileSystem : public ThreadSafeRefCountedBase<FileSystem> {
public:
  virtual ~FileSystem();

  virtual ErrorOr<Status> status(const Twine &Path) = 0;
  virtual ErrorOr<std::unique_ptr<File>>
  openFileForRead(const Twine &Path) = 0;
  virtual directory_iterator dir_begin(const Twine &Dir,
                                       std::error_code &EC) = 0;
  virtual std::error_code setCurrentWorkingDirectory(const Twine &Path) = 0;
  virtual ErrorOr<std::string> getCurrentWorkingDirectory() const = 0;
  virtual std::error_code getRealPath(const Twine &Path,
                                      SmallVectorImpl<char> &Output) const;
  virtual std::error_code isLocal(const Twine &Path, bool &Result);
  /// Makes Path absolute against the working directory.
  virtual std::error_code makeAbsolute(SmallVectorImpl<char> &Path) const;

  /// Opens the file and reads its buffer.
  ErrorOr<std::unique_ptr<MemoryBuffer>>
  getBufferForFile(const Twine &Name, int64_t FileSize = -1,
                   bool RequiresNullTerminator = true,
                   bool IsVolatile = false);
};

/// The process-wide real file system.
IntrusiveRefCntPtr<FileSystem> getRealFileSystem();

/// A real file system with a working directory of its own, starting at the
/// process's current directory.
std::unique_ptr<FileSystem> createPhysicalFileSystem();

/// A fresh identity for a file that exists only in memory.
sys::fs::UniqueID getNextVirtualUniqueID();

namespace detail {

enum InMemoryNodeKind { IME_File = 0, IME_Directory = 1, IME_HardLink = 2 };

/// A node of the in-memory tree.
class InMemoryNode {
public:
  InMemoryNode(StringRef FileName, InMemoryNodeKind Kind)
      : Kind(Kind), FileName(FileName.str()) {}
  virtual ~InMemoryNode();

  /// A debugging dump of the node and its children.
  virtual std::string toString(unsigned Indent) const = 0;
  StringRef getFileName() const { return FileName; }
  InMemoryNodeKind getKind() const { return Kind; }

private:
  InMemoryNodeKind Kind;
  std::string FileName;
};

class InMemoryFile;
class InMemoryDirectory;

} // namespace detail

/// A file system held entirely in memory.
class InMemoryFileSystem : public FileSystem {
public:
  explicit InMemoryFileSystem(bool UseNormalizedPaths = true);
  ~InMemoryFileSystem() override;

  /// Adds a file owning Buffer; true when added or an equal file is there.
  bool addFile(const Twine &Path, int64_t ModificationTime,
               std::unique_ptr<MemoryBuffer> Buffer,
               Optional<uint32_t> User = None, Optional<uint32_t> Group = None,
               Optional<sys::fs::file_type> Type = None,
               Optional<sys::fs::perms> Perms = None);
  /// Adds a file over a buffer the caller keeps alive.
  bool addFileNoOwn(const Twine &Path, int64_t ModificationTime,
                    const MemoryBufferRef &Buffer,
                    Optional<uint32_t> User = None,
                    Optional<uint32_t> Group = None,
                    Optional<sys::fs::file_type> Type = None,
                    Optional<sys::fs::perms> Perms = None);

  std::string toString() const;
  bool useNormalizedPaths() const { return UseNormalizedPaths; }

  ErrorOr<Status> status(const Twine &Path) override;
  ErrorOr<std::unique_ptr<File>> openFileForRead(const Twine &Path) override;
  directory_iterator dir_begin(const Twine &Dir, std::error_code &EC) override;
  std::error_code setCurrentWorkingDirectory(const Twine &Path) override;
  ErrorOr<std::string> getCurrentWorkingDirectory() const override {
    return WorkingDirectory;
  }
  std::error_code getRealPath(const Twine &Path,
                              SmallVectorImpl<char> &Output) const override;
  std::error_code isLocal(const Twine &Path, bool &Result) override;

private:
  /// Makes the path absolute and, when asked, removes dots.
  bool preparePath(const Twine &Path, SmallString<128> &Result) const;

  std::unique_ptr<detail::InMemoryDirectory> Root;
  std::string WorkingDirectory;
  bool UseNormalizedPaths = true;
};

} // namespace vfs
} // namespace oxil

#endif // OXIL_SUPPORT_VIRTUALFILESYSTEM_H
