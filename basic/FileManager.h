//===- FileManager.h - Cached file and directory lookups --------*- C++ -*-===//
//
// The FileManager answers which file or directory a name denotes, through a
// virtual file system, and caches every answer: each file is looked at once,
// a file reached under two names becomes one FileEntry, and failures can be
// remembered. The SourceManager (SourceManager.h) reads file contents
// through it.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_BASIC_FILEMANAGER_H
#define QUORL_BASIC_FILEMANAGER_H

#include "support/Allocator.h"
#include "support/Error.h"
#include "support/ErrorOr.h"
#include "support/FileSystem.h"
#include "support/IntrusiveRefCntPtr.h"
#include "support/MemoryBuffer.h"
#include "support/Optional.h"
#include "support/SmallString.h"
#include "support/SmallVector.h"
#include "support/StringMap.h"
#include "support/StringRef.h"
#include "support/VirtualFileSystem.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace quorl {

class FileManager;

/// The working directory against which relative names are resolved.
struct FileSystemOptions {
  std::string WorkingDir;
};

/// A cached directory.
class DirectoryEntry {
public:
  oxil::StringRef getName() const { return Name; }

private:
  friend class FileManager;
  oxil::StringRef Name; // owned by the file manager's name map
};

/// A cached file.
class FileEntry {
public:
  FileEntry() = default;
  FileEntry(const FileEntry &) = delete;
  FileEntry &operator=(const FileEntry &) = delete;
  ~FileEntry();

  /// The last name under which the file was looked up.
  oxil::StringRef getName() const { return Name; }
  /// The absolute, dot-free path; may be empty.
  oxil::StringRef tryGetRealPathName() const { return RealPathName; }
  int64_t getSize() const { return Size; }
  /// Modification time in seconds.
  int64_t getModificationTime() const { return ModTime; }
  const DirectoryEntry *getDir() const { return Dir; }
  const oxil::sys::fs::UniqueID &getUniqueID() const { return UniqueID; }
  /// Dense from 0 in order of creation.
  unsigned getUID() const { return UID; }
  bool isNamedPipe() const { return IsNamedPipe; }
  bool isValid() const { return IsValid; }

  /// Closes the handle kept from the lookup, if any.
  void closeFile() const;

private:
  friend class FileManager;

  oxil::StringRef Name;
  std::string RealPathName;
  int64_t Size = 0;
  int64_t ModTime = 0;
  const DirectoryEntry *Dir = nullptr;
  oxil::sys::fs::UniqueID UniqueID;
  unsigned UID = 0;
  bool IsNamedPipe = false;
  bool IsValid = false;
  /// Kept from the lookup until the contents are read.
  mutable std::unique_ptr<oxil::vfs::File> File;
};

/// What the name maps remember for one name.
struct SeenDirectoryValue {
  DirectoryEntry *Dir = nullptr;
  std::error_code Error;
};

struct SeenFileValue {
  FileEntry *File = nullptr;
  /// Another key of the same map that this name resolved to.
  const oxil::StringMapEntry<SeenFileValue> *Redirect = nullptr;
  std::error_code Error;
};

/// A directory with the name under which it was looked up.
class DirectoryEntryRef {
public:
  using MapEntry = oxil::StringMapEntry<SeenDirectoryValue>;

  explicit DirectoryEntryRef(const MapEntry &ME) : ME(&ME) {}

  const DirectoryEntry &getDirEntry() const { return *ME->getValue().Dir; }
  oxil::StringRef getName() const { return ME->getKey(); }

  bool operator==(const DirectoryEntryRef &RHS) const {
    return &getDirEntry() == &RHS.getDirEntry();
  }

private:
  const MapEntry *ME;
};
using NamedDirectoryEntry = DirectoryEntryRef;

/// A file with the name under which it was looked up.
class FileEntryRef {
public:
  FileEntryRef(oxil::StringRef Name, const FileEntry &Entry)
      : Name(Name), Entry(&Entry) {}

  oxil::StringRef getName() const { return Name; }
  const FileEntry &getFileEntry() const { return *Entry; }
  int64_t getSize() const { return Entry->getSize(); }
  unsigned getUID() const { return Entry->getUID(); }
  const DirectoryEntry *getDir() const { return Entry->getDir(); }

  bool operator==(const FileEntryRef &RHS) const {
    return Entry == RHS.Entry && Name == RHS.Name;
  }

private:
  oxil::StringRef Name;
  const FileEntry *Entry;
};

/// A cache of status answers put in front of the file system; none is
/// installed in this system.
class FileSystemStatCache {
public:
  virtual ~FileSystemStatCache();

  /// The status of a path, through the cache when there is one, else
  /// through the file system; opens the file when OpenFile is given and a
  /// file is wanted.
  static std::error_code
  get(oxil::StringRef Path, oxil::vfs::Status &Status, bool isFile,
      std::unique_ptr<oxil::vfs::File> *F, FileSystemStatCache *Cache,
      oxil::vfs::FileSystem &FS);

protected:
  virtual std::error_code getStat(oxil::StringRef Path,
                                  oxil::vfs::Status &Status, bool isFile,
                                  std::unique_ptr<oxil::vfs::File> *F,
                                  oxil::vfs::FileSystem &FS) = 0;
};

/// The cache of file and directory entries.
class FileManager : public oxil::RefCountedBase<FileManager> {
public:
  /// Over the given file system, or the real one when none is given.
  FileManager(const FileSystemOptions &FileSystemOpts,
              oxil::IntrusiveRefCntPtr<oxil::vfs::FileSystem> FS = nullptr);
  FileManager(const FileManager &) = delete;
  FileManager &operator=(const FileManager &) = delete;
  ~FileManager();

  oxil::vfs::FileSystem &getVirtualFileSystem() const { return *FS; }
  const FileSystemOptions &getFileSystemOpts() const { return FileSystemOpts; }

  /// The directory a name denotes; failures remembered when CacheFailure.
  oxil::Expected<DirectoryEntryRef> getDirectoryRef(oxil::StringRef DirName,
                                                    bool CacheFailure = true);
  oxil::ErrorOr<const DirectoryEntry *> getDirectory(oxil::StringRef DirName,
                                                     bool CacheFailure = true);

  /// The file a name denotes; with OpenFile the file is opened and asked
  /// for its status, and the handle kept until its contents are read.
  oxil::Expected<FileEntryRef> getFileRef(oxil::StringRef Filename,
                                          bool OpenFile = false,
                                          bool CacheFailure = true);
  oxil::ErrorOr<const FileEntry *> getFile(oxil::StringRef Filename,
                                           bool OpenFile = false,
                                           bool CacheFailure = true);
  oxil::Optional<FileEntryRef> getOptionalFileRef(oxil::StringRef Filename,
                                                  bool OpenFile = false,
                                                  bool CacheFailure = true);

  /// The whole contents of a file; a volatile file is read without trusting
  /// its recorded size.
  oxil::ErrorOr<std::unique_ptr<oxil::MemoryBuffer>>
  getBufferForFile(const FileEntry *Entry, bool isVolatile = false);

  /// Joins a relative path to the working directory; true when it changed.
  bool FixupRelativePath(oxil::SmallVectorImpl<char> &Path) const;
  /// Makes a path absolute; true when it changed.
  bool makeAbsolutePath(oxil::SmallVectorImpl<char> &Path) const;
  /// The directory's real path, cached per directory.
  oxil::StringRef getCanonicalName(const DirectoryEntry *Dir);

  /// The number of distinct files seen.
  unsigned getNumUniqueRealFiles() const { return UniqueRealFiles.size(); }

  /// The lookup counters, for all file managers of the process.
  static unsigned getNumDirLookups();
  static unsigned getNumFileLookups();
  static unsigned getNumDirCacheMisses();
  static unsigned getNumFileCacheMisses();

private:
  std::error_code getStatValue(oxil::StringRef Path, oxil::vfs::Status &Status,
                               bool isFile,
                               std::unique_ptr<oxil::vfs::File> *F);
  void fillRealPathName(FileEntry *UFE, oxil::StringRef FileName);
  /// The directory of a file name, or an error.
  oxil::Expected<DirectoryEntryRef>
  getDirectoryFromFile(oxil::StringRef Filename, bool CacheFailure);

  oxil::IntrusiveRefCntPtr<oxil::vfs::FileSystem> FS;
  FileSystemOptions FileSystemOpts;

  std::map<oxil::sys::fs::UniqueID, DirectoryEntry> UniqueRealDirs;
  std::map<oxil::sys::fs::UniqueID, FileEntry> UniqueRealFiles;

  oxil::SmallVector<std::unique_ptr<DirectoryEntry>, 4> VirtualDirectoryEntries;
  oxil::SmallVector<std::unique_ptr<FileEntry>, 4> VirtualFileEntries;

  oxil::StringMap<SeenDirectoryValue, oxil::BumpPtrAllocator> SeenDirEntries;
  oxil::StringMap<SeenFileValue, oxil::BumpPtrAllocator> SeenFileEntries;

  std::map<const DirectoryEntry *, oxil::StringRef> CanonicalNames;
  oxil::BumpPtrAllocator CanonicalNameStorage;

  unsigned NextFileUID = 0;

  std::unique_ptr<FileSystemStatCache> StatCache;
};

} // namespace quorl

#endif
