//===- FileManager.cpp - Cached file and directory lookups ----------------===//

#include "basic/FileManager.h"

#include "support/Path.h"
#include "support/Statistic.h"

#include <cerrno>

using namespace quorl;

// Resolves file and directory names to cached entries and reads file contents through a virtual
// file system. A lookup first tries a map keyed by name; on a miss getStatValue asks for the
// status, and the unique ID in the answer picks the shared entry, so several names can lead to one
// object. A file lookup resolves the parent directory before the file itself, and a handle opened
// on the way stays in the entry until getBufferForFile uses it. Entries hold views of keys in the
// name maps, so a key that resolved must stay in its map.
#define DEBUG_TYPE "file-search"

// Lookup work of every file manager in the process. They only count.
STATISTIC(NumDirLookups, "Number of directory lookups.");
// A request that hits a redirect counts twice here, once for the requested name and once for the
// name it leads to, because getFileRef calls itself.
STATISTIC(NumFileLookups, "Number of file lookups.");
STATISTIC(NumDirCacheMisses, "Number of directory cache misses.");
STATISTIC(NumFileCacheMisses, "Number of file cache misses.");

namespace {

std::error_code errnoCode(int E) {
  return std::error_code(E, std::generic_category());
}

} // namespace

unsigned FileManager::getNumDirLookups() { return NumDirLookups.getValue(); }
unsigned FileManager::getNumFileLookups() { return NumFileLookups.getValue(); }
unsigned FileManager::getNumDirCacheMisses() {
  return NumDirCacheMisses.getValue();
}
unsigned FileManager::getNumFileCacheMisses() {
  return NumFileCacheMisses.getValue();
}

FileEntry::~FileEntry() = default;

// Can be const because File is mutable. After this, getBufferForFile reads the file by name
// instead.
void FileEntry::closeFile() const { File.reset(); }

FileSystemStatCache::~FileSystemStatCache() = default;

// Takes the status from the cache, from a plain status call or from a newly opened file, then
// applies the same kind check to the result. When the source fails, Status may not have been
// filled in, so test the returned code before reading it.
std::error_code FileSystemStatCache::get(oxil::StringRef Path,
                                         oxil::vfs::Status &Status,
                                         bool isFile,
                                         std::unique_ptr<oxil::vfs::File> *F,
                                         FileSystemStatCache *Cache,
                                         oxil::vfs::FileSystem &FS) {
  bool isForDir = !isFile;
  std::error_code RetCode;

  if (Cache) {
    RetCode = Cache->getStat(Path, Status, isFile, F, FS);
  } else if (isForDir || !F) {
    oxil::ErrorOr<oxil::vfs::Status> StatusOrErr = FS.status(Path);
    if (!StatusOrErr)
      RetCode = StatusOrErr.getError();
    else
      Status = *StatusOrErr;
  } else {
    // Opening first and asking the open file saves a second system call.
    oxil::ErrorOr<std::unique_ptr<oxil::vfs::File>> OwnedFile =
        FS.openFileForRead(Path);
    if (!OwnedFile) {
      RetCode = OwnedFile.getError();
    } else {
      oxil::ErrorOr<oxil::vfs::Status> StatusOrErr = (*OwnedFile)->status();
      if (StatusOrErr) {
        Status = *StatusOrErr;
        *F = std::move(*OwnedFile);
      } else {
        // The file is closed when OwnedFile goes.
        RetCode = StatusOrErr.getError();
      }
    }
  }

  if (RetCode)
    return RetCode;

  // Wanting a file and finding a directory gives EISDIR; wanting a directory and finding something
  // else gives ENOTDIR. A handle already stored in F is dropped, so a mismatch leaves no open file
  // with the caller.
  if (Status.isDirectory() != isForDir) {
    if (F)
      F->reset();
    return errnoCode(Status.isDirectory() ? EISDIR : ENOTDIR);
  }
  return std::error_code();
}

FileManager::FileManager(const FileSystemOptions &FSO,
                         oxil::IntrusiveRefCntPtr<oxil::vfs::FileSystem> FS)
    : FS(std::move(FS)), FileSystemOpts(FSO), SeenDirEntries(64),
      SeenFileEntries(64) {
  // The parameter hides the member and has been moved from, so the member must be named through
  // this.
  if (!this->FS)
    this->FS = oxil::vfs::getRealFileSystem();
}

FileManager::~FileManager() = default;

oxil::Expected<DirectoryEntryRef>
FileManager::getDirectoryRef(oxil::StringRef DirName, bool CacheFailure) {
  // "foo/" and "foo" share one entry; "/" keeps its separator.
  if (DirName.size() > 1 && DirName != oxil::sys::path::root_path(DirName) &&
      oxil::sys::path::is_separator(DirName.back()))
    DirName = DirName.substr(0, DirName.size() - 1);

  ++NumDirLookups;
  // A new name starts as a failure. An entry without Dir must carry an error, because a later hit
  // returns that error as its answer.
  SeenDirectoryValue Initial;
  Initial.Error = errnoCode(ENOENT);
  auto SeenDirInsertResult = SeenDirEntries.insert({DirName, Initial});
  if (!SeenDirInsertResult.second) {
    const SeenDirectoryValue &V = SeenDirInsertResult.first->second;
    if (V.Dir)
      return DirectoryEntryRef(*SeenDirInsertResult.first);
    // A remembered failure is returned even if this call passes CacheFailure as false; the flag
    // only decides what a miss stores.
    return oxil::errorCodeToError(V.Error);
  }

  ++NumDirCacheMisses;
  auto &NamedDirEnt = *SeenDirInsertResult.first;
  // The caller's DirName may not outlive the call, while the map's copy of the key does, so the
  // entry's name must be taken from here.
  oxil::StringRef InternedDirName = NamedDirEnt.first();

  oxil::vfs::Status Status;
  std::error_code StatError = getStatValue(InternedDirName, Status,
                                           /*isFile=*/false, nullptr);
  // Without CacheFailure the placeholder has to go, or its ENOENT would answer the next lookup.
  // Erasing it makes that lookup ask the file system again.
  if (StatError) {
    if (CacheFailure)
      NamedDirEnt.second.Error = StatError;
    else
      SeenDirEntries.erase(DirName);
    return oxil::errorCodeToError(StatError);
  }

  // One entry per real directory, whatever the name; the first name wins.
  DirectoryEntry &UDE = UniqueRealDirs[Status.getUniqueID()];
  NamedDirEnt.second.Dir = &UDE;
  NamedDirEnt.second.Error = std::error_code();
  if (UDE.getName().empty())
    UDE.Name = InternedDirName;
  return DirectoryEntryRef(NamedDirEnt);
}

oxil::ErrorOr<const DirectoryEntry *>
FileManager::getDirectory(oxil::StringRef DirName, bool CacheFailure) {
  // The pointer handed out stays valid while the manager lives: the entries sit in a std::map,
  // whose nodes do not move when others are added.
  oxil::Expected<DirectoryEntryRef> Result =
      getDirectoryRef(DirName, CacheFailure);
  if (Result)
    return &Result->getDirEntry();
  return oxil::errorToErrorCode(Result.takeError());
}

// Splits off the parent and looks it up: "src/a.c" gives "src", and "a.c" gives ".". An empty name
// is ENOENT, and a name ending in a separator is EISDIR because it can only mean a directory.
oxil::Expected<DirectoryEntryRef>
FileManager::getDirectoryFromFile(oxil::StringRef Filename,
                                  bool CacheFailure) {
  if (Filename.empty())
    return oxil::errorCodeToError(errnoCode(ENOENT));
  if (oxil::sys::path::is_separator(Filename.back()))
    return oxil::errorCodeToError(errnoCode(EISDIR));

  oxil::StringRef DirName = oxil::sys::path::parent_path(Filename);
  // A plain file name lives in the current directory.
  if (DirName.empty())
    DirName = ".";
  return getDirectoryRef(DirName, CacheFailure);
}

// Answers from the name map when it can. On a miss it resolves the parent directory, asks for the
// file's status, finds the shared entry by unique ID and fills that entry in if it is new. A hit
// does not open the file, even when openFile is set.
oxil::Expected<FileEntryRef> FileManager::getFileRef(oxil::StringRef Filename,
                                                     bool openFile,
                                                     bool CacheFailure) {
  ++NumFileLookups;

  SeenFileValue Initial;
  Initial.Error = errnoCode(ENOENT);
  auto SeenFileInsertResult = SeenFileEntries.insert({Filename, Initial});
  if (!SeenFileInsertResult.second) {
    const SeenFileValue &V = SeenFileInsertResult.first->second;
    // A direct entry, a redirect and an error are tested in that order. The redirect target has
    // File set, so the nested call ends there.
    if (V.File)
      return FileEntryRef(SeenFileInsertResult.first->first(), *V.File);
    if (V.Redirect)
      return getFileRef(V.Redirect->first(), openFile, CacheFailure);
    return oxil::errorCodeToError(V.Error);
  }

  ++NumFileCacheMisses;
  auto *NamedFileEnt = &*SeenFileInsertResult.first;
  oxil::StringRef InternedFileName = NamedFileEnt->first();

  // Shared by both failure paths below. After the erase NamedFileEnt and InternedFileName dangle,
  // so callers must return its result at once.
  auto failWith = [&](std::error_code EC) -> oxil::Expected<FileEntryRef> {
    if (CacheFailure)
      NamedFileEnt->second.Error = EC;
    else
      SeenFileEntries.erase(Filename);
    return oxil::errorCodeToError(EC);
  };

  // Failing here spares the status call for the file. With CacheFailure the missing directory is
  // remembered too, so other files in it also fail without asking the file system.
  oxil::Expected<DirectoryEntryRef> DirInfoOrErr =
      getDirectoryFromFile(Filename, CacheFailure);
  if (!DirInfoOrErr)
    return failWith(oxil::errorToErrorCode(DirInfoOrErr.takeError()));
  const DirectoryEntry *DirInfo = &DirInfoOrErr->getDirEntry();

  std::unique_ptr<oxil::vfs::File> F;
  oxil::vfs::Status Status;
  std::error_code StatError = getStatValue(InternedFileName, Status,
                                           /*isFile=*/true,
                                           openFile ? &F : nullptr);
  if (StatError)
    return failWith(StatError);

  // One entry per real file: a link or a second spelling of the name finds
  // the same one.
  FileEntry &UFE = UniqueRealFiles[Status.getUniqueID()];
  // Replaces the ENOENT placeholder, so the next lookup of this name is a hit.
  NamedFileEnt->second.File = &UFE;
  NamedFileEnt->second.Error = std::error_code();

  // The file system may answer under another name (a redirecting file
  // system): that name becomes the one in use, and the requested one
  // redirects to it.
  if (Status.getName() != Filename) {
    // With working directory "/w", a request for "a.h" asks for "/w/a.h". If the status carries
    // that longer name, "/w/a.h" gets the entry and "a.h" becomes a redirect to it.
    SeenFileValue Same;
    Same.File = &UFE;
    auto &Redirected =
        *SeenFileEntries.insert({Status.getName(), Same}).first;
    // The insert leaves an existing key untouched, and that key may hold a remembered failure, so
    // the value is set again here.
    Redirected.second.File = &UFE;
    Redirected.second.Error = std::error_code();
    // Map entries stay where they are when the map grows.
    NamedFileEnt->second.File = nullptr;
    NamedFileEnt->second.Redirect = &Redirected;
    NamedFileEnt = &Redirected;
    InternedFileName = Redirected.first();
  }

  // A known entry keeps the size, time and UID from its first lookup. A handle opened by this call
  // is not stored and closes on return.
  if (UFE.isValid()) {
    // Already seen under another name.
    if (Status.isVFSMapped() && UFE.Dir != DirInfo)
      UFE.Dir = DirInfo;
    UFE.Name = InternedFileName;
    return FileEntryRef(InternedFileName, UFE);
  }

  UFE.Name = InternedFileName;
  UFE.Size = static_cast<int64_t>(Status.getSize());
  // The file system reports nanoseconds; entries keep seconds.
  UFE.ModTime = Status.getLastModificationTime() / 1000000000;
  UFE.Dir = DirInfo;
  // Taken only when an entry is first filled in, so failures and second names leave no gaps in the
  // numbering.
  UFE.UID = NextFileUID++;
  UFE.UniqueID = Status.getUniqueID();
  UFE.IsNamedPipe = Status.getType() == oxil::sys::fs::file_type::fifo_file;
  UFE.File = std::move(F);
  UFE.IsValid = true;

  // The name reported by the open file is preferred for the real path. If opening was requested
  // but no handle came back, the real path stays empty.
  if (UFE.File) {
    if (oxil::ErrorOr<std::string> PathName = UFE.File->getName())
      fillRealPathName(&UFE, *PathName);
  } else if (!openFile) {
    fillRealPathName(&UFE, InternedFileName);
  }
  return FileEntryRef(InternedFileName, UFE);
}

oxil::ErrorOr<const FileEntry *>
FileManager::getFile(oxil::StringRef Filename, bool openFile,
                     bool CacheFailure) {
  oxil::Expected<FileEntryRef> Result =
      getFileRef(Filename, openFile, CacheFailure);
  if (Result)
    return &Result->getFileEntry();
  return oxil::errorToErrorCode(Result.takeError());
}

oxil::Optional<FileEntryRef>
FileManager::getOptionalFileRef(oxil::StringRef Filename, bool OpenFile,
                                bool CacheFailure) {
  oxil::Expected<FileEntryRef> Result =
      getFileRef(Filename, OpenFile, CacheFailure);
  if (Result)
    return *Result;
  // An Expected error has to be consumed explicitly before it is destroyed, even when the caller
  // only wants to know that there is no file.
  oxil::consumeError(Result.takeError());
  return oxil::None;
}

// Leaves the path alone and returns false when no working directory is set or the path is already
// absolute.
bool FileManager::FixupRelativePath(oxil::SmallVectorImpl<char> &Path) const {
  oxil::StringRef pathRef(Path.data(), Path.size());
  if (FileSystemOpts.WorkingDir.empty() ||
      oxil::sys::path::is_absolute(pathRef))
    return false;

  // pathRef views the storage of Path, so the joined path is built in a separate buffer before
  // Path is overwritten.
  oxil::SmallString<128> NewPath(FileSystemOpts.WorkingDir);
  oxil::sys::path::append(NewPath, pathRef);
  Path.assign(NewPath.begin(), NewPath.end());
  return true;
}

bool FileManager::makeAbsolutePath(oxil::SmallVectorImpl<char> &Path) const {
  bool Changed = FixupRelativePath(Path);
  // The working directory may itself be relative: "sub" and "a.h" join to "sub/a.h", which the
  // file system still has to complete.
  if (!oxil::sys::path::is_absolute(oxil::StringRef(Path.data(), Path.size()))) {
    FS->makeAbsolute(Path);
    Changed = true;
  }
  return Changed;
}

void FileManager::fillRealPathName(FileEntry *UFE, oxil::StringRef FileName) {
  oxil::SmallString<128> AbsPath(FileName);
  makeAbsolutePath(AbsPath);
  // Works on the text alone, turning "/w/x/../a.h" into "/w/a.h" without resolving links.
  oxil::sys::path::remove_dots(AbsPath, /*RemoveDotDot=*/true);
  UFE->RealPathName = std::string(AbsPath.data(), AbsPath.size());
}

oxil::ErrorOr<std::unique_ptr<oxil::MemoryBuffer>>
FileManager::getBufferForFile(const FileEntry *Entry, bool isVolatile) {
  // A volatile file may have changed since its size was taken.
  int64_t FileSize = isVolatile ? -1 : Entry->getSize();
  oxil::StringRef Filename = Entry->getName();

  // The handle serves one read and is closed whether or not that read succeeds; later reads open
  // the file by name.
  if (Entry->File) {
    auto Result = Entry->File->getBuffer(Filename, FileSize,
                                         /*RequiresNullTerminator=*/true,
                                         isVolatile);
    Entry->closeFile();
    return Result;
  }

  if (FileSystemOpts.WorkingDir.empty())
    return FS->getBufferForFile(Filename, FileSize,
                                /*RequiresNullTerminator=*/true, isVolatile);

  // The stored name may be relative to the configured working directory, which the file system
  // does not know about, so it is joined here just as getStatValue does.
  oxil::SmallString<128> FilePath(Entry->getName());
  FixupRelativePath(FilePath);
  return FS->getBufferForFile(FilePath.str(), FileSize,
                              /*RequiresNullTerminator=*/true, isVolatile);
}

// Joins the working directory only for the query; the callers keep the name as requested as their
// map key.
std::error_code FileManager::getStatValue(oxil::StringRef Path,
                                          oxil::vfs::Status &Status,
                                          bool isFile,
                                          std::unique_ptr<oxil::vfs::File> *F) {
  if (FileSystemOpts.WorkingDir.empty())
    return FileSystemStatCache::get(Path, Status, isFile, F, StatCache.get(),
                                    *FS);

  oxil::SmallString<128> FilePath(Path);
  FixupRelativePath(FilePath);
  return FileSystemStatCache::get(FilePath.c_str(), Status, isFile, F,
                                  StatCache.get(), *FS);
}

oxil::StringRef FileManager::getCanonicalName(const DirectoryEntry *Dir) {
  auto Known = CanonicalNames.find(Dir);
  if (Known != CanonicalNames.end())
    return Known->second;

  oxil::StringRef CanonicalName = Dir->getName();
  oxil::SmallString<4096> CanonicalNameBuf;
  // getRealPath returns an error code, so the negation means success. The result sits in a stack
  // buffer and must be copied into the allocator before it is cached.
  if (!FS->getRealPath(Dir->getName(), CanonicalNameBuf))
    CanonicalName = oxil::StringRef(CanonicalNameBuf.data(),
                                    CanonicalNameBuf.size())
                        .copy(CanonicalNameStorage);

  // The fallback to the plain name is cached as well, so a failed resolution is not tried again.
  CanonicalNames.insert({Dir, CanonicalName});
  return CanonicalName;
}
