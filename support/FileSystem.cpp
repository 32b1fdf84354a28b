//===- FileSystem.cpp - File-system access --------------------------------===//

#include "support/FileSystem.h"

#include "support/Path.h"
#include "support/Process.h"
#include "support/Unix/FileSystemUnix.h"
#include "support/Unix/PathUnix.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace oxil;
using namespace oxil::sys;
using namespace oxil::sys::fs;

namespace {

// Turns path and descriptor requests into POSIX calls and reports failures as errno values in the
// generic category, or as Expected errors for the native reads. Paths are flattened by NativePath
// before a call, and stat results go through fillStatus into one portable status form. The
// unique-name functions retry over createUniquePath and leave it to the creating call to detect a
// clash. Directory iteration keeps its open handle and current entry in a shared state, where an
// entry with an empty path marks the end.
std::error_code errnoCode() {
  return std::error_code(errno, std::generic_category());
}

// Serves results the code decides on itself, where errno holds nothing useful, such as EACCES for
// a path that is not a regular file.
std::error_code errorCode(int E) {
  return std::error_code(E, std::generic_category());
}

/// Flattens a path with a NUL after it for a system call.
class NativePath {
public:
  explicit NativePath(const Twine &Path)
      : Ref(Path.toNullTerminatedStringRef(Storage)) {}
  const char *c_str() const { return Ref.data(); }
  StringRef str() const { return Ref; }

private:
  // Storage must stay declared before Ref: members are initialized in declaration order, and Ref's
  // initializer writes into Storage. The pointer from c_str() is good only while this object
  // lives.
  SmallString<128> Storage;
  StringRef Ref;
};

file_type typeForMode(mode_t Mode) {
  if (S_ISDIR(Mode))
    return file_type::directory_file;
  if (S_ISREG(Mode))
    return file_type::regular_file;
  if (S_ISBLK(Mode))
    return file_type::block_file;
  if (S_ISCHR(Mode))
    return file_type::character_file;
  if (S_ISFIFO(Mode))
    return file_type::fifo_file;
  if (S_ISSOCK(Mode))
    return file_type::socket_file;
  // Reached only for modes from lstat, since stat and a normal fstat describe the target of a
  // link.
  if (S_ISLNK(Mode))
    return file_type::symlink_file;
  return file_type::type_unknown;
}

std::error_code fillStatus(int StatRet, const struct stat &St,
                           file_status &Result) {
  // St is unset when the call failed, so it is read only past this branch. errno is captured
  // before anything else can change it.
  if (StatRet != 0) {
    std::error_code EC = errnoCode();
    // Only ENOENT counts as not found. Looking up "a/b" where "a" is a plain file gives ENOTDIR
    // and therefore status_error.
    Result = file_status(EC.value() == ENOENT ? file_type::file_not_found
                                              : file_type::status_error);
    return EC;
  }
  // The mode is split in two: 0100644 gives regular_file from its type bits and 0644 from the mask
  // 07777, which also keeps the set-id and sticky bits.
  Result = file_status(typeForMode(St.st_mode), perms(St.st_mode & 07777),
                       uint32_t(St.st_dev), uint32_t(uint16_t(St.st_nlink)),
                       uint64_t(St.st_ino), int64_t(St.st_atim.tv_sec),
                       uint32_t(St.st_atim.tv_nsec),
                       int64_t(St.st_mtim.tv_sec),
                       uint32_t(St.st_mtim.tv_nsec), uint32_t(St.st_uid),
                       uint32_t(St.st_gid), uint64_t(St.st_size));
  return std::error_code();
}

/// Expands a leading "~" or "~user"; leaves the path alone otherwise.
void expandTildeExpr(SmallVectorImpl<char> &Path) {
  StringRef PathStr(Path.begin(), Path.size());
  if (PathStr.empty() || PathStr[0] != '~')
    return;
  // For "~/a", Rest is "/a", Slash is 0 and Expr is empty, so Rest is appended with its slash. For
  // "~u/a", Expr is "u" and only "a" is joined to that user's home. If no home is found, the path
  // stays as it is.
  StringRef Rest = PathStr.substr(1);
  size_t Slash = Rest.find('/');
  StringRef Expr = Rest.substr(0, Slash);
  SmallString<128> Storage;
  if (Expr.empty()) {
    if (!path::home_directory(Storage))
      return;
    Storage.append(Rest.begin(), Rest.end());
  } else {
    std::string Home;
    if (!platform::namedUserHomeDirectory(Expr.str(), Home))
      return;
    Storage.append(Home.begin(), Home.end());
    if (Slash != StringRef::npos)
      path::append(Storage, Rest.substr(Slash + 1));
  }
  // Assigned last because Rest and Expr are views into Path; writing to it earlier would
  // invalidate them.
  Path.assign(Storage.begin(), Storage.end());
}

} // namespace

std::error_code fs::status(const Twine &Path, file_status &Result,
                           bool Follow) {
  NativePath P(Path);
  struct stat St;
  int Ret = Follow ? ::stat(P.c_str(), &St) : ::lstat(P.c_str(), &St);
  return fillStatus(Ret, St, Result);
}

std::error_code fs::status(int FD, file_status &Result) {
  struct stat St;
  int Ret = ::fstat(FD, &St);
  return fillStatus(Ret, St, Result);
}

std::error_code fs::setPermissions(int FD, perms Permissions) {
  // The mask drops bits outside 07777, and an interrupted call is simply repeated.
  while (::fchmod(FD, static_cast<mode_t>(Permissions & all_perms)) != 0)
    if (errno != EINTR)
      return errnoCode();
  return std::error_code();
}

std::error_code fs::is_directory(const Twine &Path, bool &Result) {
  file_status St;
  if (std::error_code EC = status(Path, St))
    return EC;
  // Result is written only on success, so callers must check the returned code before they read
  // it.
  Result = is_directory(St);
  return std::error_code();
}

std::error_code fs::openFile(const Twine &Name, int &ResultFD,
                             CreationDisposition Disp, FileAccess Access,
                             OpenFlags Flags, unsigned Mode) {
  // This local hides the OpenFlags enum type for the rest of the function. It collects the O_
  // bits, while Flags holds the portable ones.
  int OpenFlags = 0;
  if ((Access & FA_Read) && (Access & FA_Write))
    OpenFlags |= O_RDWR;
  else if (Access & FA_Write)
    OpenFlags |= O_WRONLY;
  else
    OpenFlags |= O_RDONLY;

  // Append mode overrides Disp: the file is created if missing and never truncated, and
  // CD_CreateNew has no exclusive effect.
  if (Flags & OF_Append) {
    OpenFlags |= O_CREAT | O_APPEND;
  } else {
    switch (Disp) {
    case CD_CreateAlways:
      OpenFlags |= O_CREAT | O_TRUNC;
      break;
    case CD_CreateNew:
      // O_EXCL makes the existence check and the creation one atomic step, which createUniqueFile
      // depends on to claim a name.
      OpenFlags |= O_CREAT | O_EXCL;
      break;
    case CD_OpenAlways:
      OpenFlags |= O_CREAT;
      break;
    case CD_OpenExisting:
      break;
    }
  }
  // Descriptors close on exec unless the caller asks for inheritance, so child programs do not
  // receive them by accident.
  if (!(Flags & OF_ChildInherit))
    OpenFlags |= O_CLOEXEC;

  NativePath P(Name);
  int FD;
  do {
    errno = 0;
    FD = ::open(P.c_str(), OpenFlags, Mode);
  } while (FD < 0 && errno == EINTR);
  if (FD < 0) {
    ResultFD = -1;
    return errnoCode();
  }
  ResultFD = FD;
  return std::error_code();
}

std::error_code fs::openFileForRead(const Twine &Name, int &ResultFD,
                                    OpenFlags Flags,
                                    SmallVectorImpl<char> *RealPath) {
  if (std::error_code EC =
          openFile(Name, ResultFD, CD_OpenExisting, FA_Read, Flags, 0666))
    return EC;
  // RealPath ends up empty when the system cannot report a path, so an empty result does not mean
  // that the open failed.
  if (RealPath) {
    RealPath->clear();
    // Best effort: the open succeeds even when the system cannot say.
    std::string Reported;
    if (platform::descriptorPath(ResultFD, Reported))
      RealPath->append(Reported.begin(), Reported.end());
  }
  return std::error_code();
}

Expected<int> fs::openNativeFileForRead(const Twine &Name, OpenFlags Flags,
                                        SmallVectorImpl<char> *RealPath) {
  int FD;
  if (std::error_code EC = openFileForRead(Name, FD, Flags, RealPath))
    return errorCodeToError(EC);
  return FD;
}

// The count may be smaller than Size before the end of the file, so a caller that needs a full
// buffer must loop until it gets 0.
Expected<size_t> fs::readNativeFile(int FD, char *Buf, size_t Size) {
  ssize_t N;
  do {
    errno = 0;
    N = ::read(FD, Buf, Size);
  } while (N < 0 && errno == EINTR);
  if (N < 0)
    return errorCodeToError(errnoCode());
  return size_t(N);
}

Expected<size_t> fs::readNativeFileSlice(int FD, char *Buf, size_t Size,
                                         uint64_t Offset) {
  ssize_t N;
  do {
    errno = 0;
    // pread leaves the descriptor's own file position alone, so slices can be mixed with
    // sequential reads.
    N = ::pread(FD, Buf, Size, off_t(Offset));
  } while (N < 0 && errno == EINTR);
  if (N < 0)
    return errorCodeToError(errnoCode());
  return size_t(N);
}

std::error_code fs::closeFile(int &FD) {
  int Old = FD;
  // The caller's variable is cleared even if the close fails, which keeps it from closing a number
  // the system may have reused.
  FD = -1;
  return Process::SafelyCloseFileDescriptor(Old);
}

std::error_code fs::access(const Twine &Path, AccessMode Mode) {
  NativePath P(Path);
  int How = F_OK;
  switch (Mode) {
  case AccessMode::Exist:
    How = F_OK;
    break;
  case AccessMode::Write:
    How = W_OK;
    break;
  case AccessMode::Execute:
    // A script must also be readable to be run.
    How = R_OK | X_OK;
    break;
  }
  if (::access(P.c_str(), How) == -1)
    return errnoCode();
  // Directories commonly carry execute permission, where it means search, so the permission check
  // alone would accept them.
  if (Mode == AccessMode::Execute) {
    struct stat St;
    if (::stat(P.c_str(), &St) != 0 || !S_ISREG(St.st_mode))
      return errorCode(EACCES);
  }
  return std::error_code();
}

bool fs::can_execute(const Twine &Path) {
  return !access(Path, AccessMode::Execute);
}

std::error_code fs::remove(const Twine &Path, bool IgnoreNonExisting) {
  NativePath P(Path);
  struct stat St;
  // lstat looks at a link itself, so a dangling link can be removed and a link to a device is
  // judged as a link, not as the device.
  if (::lstat(P.c_str(), &St) == -1) {
    if (errno != ENOENT || !IgnoreNonExisting)
      return errnoCode();
    return std::error_code();
  }
  // Devices, pipes and sockets are never removed.
  if (!S_ISREG(St.st_mode) && !S_ISDIR(St.st_mode) && !S_ISLNK(St.st_mode))
    return errorCode(EPERM);
  if (::remove(P.c_str()) == -1) {
    // The file can vanish between the lstat and this call; that counts as non-existing too. Other
    // failures, such as a directory that is not empty, are returned.
    if (errno != ENOENT || !IgnoreNonExisting)
      return errnoCode();
  }
  return std::error_code();
}

std::error_code fs::rename(const Twine &From, const Twine &To) {
  NativePath F(From), T(To);
  if (::rename(F.c_str(), T.c_str()) == -1)
    return errnoCode();
  return std::error_code();
}

std::error_code fs::create_directory(const Twine &Path, bool IgnoreExisting,
                                     perms Perms) {
  NativePath P(Path);
  if (::mkdir(P.c_str(), Perms) == -1) {
    // EEXIST says only that the name is taken, so with IgnoreExisting a plain file of that name
    // also yields success.
    if (errno != EEXIST || !IgnoreExisting)
      return errnoCode();
  }
  return std::error_code();
}

std::error_code fs::set_current_path(const Twine &Path) {
  NativePath P(Path);
  if (::chdir(P.c_str()) == -1)
    return errnoCode();
  return std::error_code();
}

std::error_code fs::current_path(SmallVectorImpl<char> &Result) {
  Result.clear();
  // PWD can be stale, for instance after set_current_path, which changes the directory but not the
  // variable. It is used only if absolute and if its device and inode match those of ".".
  const char *Pwd = std::getenv("PWD");
  file_status PwdStatus, DotStatus;
  // Keep the logical path through links when PWD names this directory.
  if (Pwd && path::is_absolute(Pwd) && !status(Pwd, PwdStatus) &&
      !status(".", DotStatus) &&
      PwdStatus.getUniqueID() == DotStatus.getUniqueID()) {
    Result.append(Pwd, Pwd + std::strlen(Pwd));
    return std::error_code();
  }
  Result.reserve(1024);
  while (true) {
    if (::getcwd(Result.data(), Result.capacity()) == nullptr) {
      if (errno != ENOMEM)
        return errnoCode();
      Result.reserve(Result.capacity() * 2);
    } else {
      break;
    }
  }
  // getcwd wrote straight into the reserved buffer, so the vector learns its length only here.
  Result.set_size(std::strlen(Result.data()));
  return std::error_code();
}

std::error_code fs::make_absolute(const Twine &CurrentDirectory,
                                  SmallVectorImpl<char> &Path) {
  // P is a view into Path, so both branches build the result in a separate buffer and assign it at
  // the end.
  StringRef P(Path.data(), Path.size());
  bool RootDirectory = path::has_root_directory(P);
  bool RootName = path::has_root_name(P);
  if (RootDirectory)
    return std::error_code();

  SmallString<128> CurrentDir;
  CurrentDirectory.toVector(CurrentDir);

  if (!RootName) {
    // With current directory "/w", the path "b" becomes "/w/b". CurrentDirectory itself is not
    // checked, so a relative one gives a relative result.
    path::append(CurrentDir, P);
    Path.assign(CurrentDir.begin(), CurrentDir.end());
    return std::error_code();
  }

  // A path with a root name but no root directory keeps its name and takes the root directory and
  // the leading components from the current directory.
  StringRef CDRootDirectory = path::root_directory(CurrentDir);
  StringRef CDRelativePath = path::relative_path(CurrentDir);
  StringRef PRootName = path::root_name(P);
  StringRef PRelativePath = path::relative_path(P);
  SmallString<128> Res;
  path::append(Res, PRootName, CDRootDirectory, CDRelativePath,
               PRelativePath);
  Path.assign(Res.begin(), Res.end());
  return std::error_code();
}

std::error_code fs::real_path(const Twine &Path, SmallVectorImpl<char> &Dest,
                              bool ExpandTilde) {
  // Dest is emptied before Path is flattened, so Path must not refer to Dest's storage.
  Dest.clear();
  if (Path.isNullary())
    return std::error_code();
  if (ExpandTilde) {
    SmallString<128> Storage;
    Path.toVector(Storage);
    expandTildeExpr(Storage);
    // The recursive call passes false, so the tilde is expanded once and the result then takes the
    // ordinary route.
    return real_path(Storage, Dest, false);
  }
  NativePath P(Path);
  char Buffer[PATH_MAX];
  // Resolves links and "." or ".." components, and fails if a component does not exist. The buffer
  // must have room for PATH_MAX bytes.
  if (::realpath(P.c_str(), Buffer) == nullptr)
    return errnoCode();
  Dest.append(Buffer, Buffer + std::strlen(Buffer));
  return std::error_code();
}

std::error_code fs::is_local(const Twine &Path, bool &Result) {
  NativePath P(Path);
  return platform::isLocalFileSystem(P.c_str(), Result);
}

void fs::createUniquePath(const Twine &Model, SmallVectorImpl<char> &ResultPath,
                          bool MakeAbsolute) {
  // The model is flattened before ResultPath is written. A relative model moves under the
  // temporary directory only if MakeAbsolute is set.
  SmallString<128> ModelStorage;
  Model.toVector(ModelStorage);
  if (MakeAbsolute && !path::is_absolute(ModelStorage)) {
    SmallString<128> TDir;
    path::system_temp_directory(true, TDir);
    path::append(TDir, Twine(ModelStorage));
    ModelStorage.swap(TDir);
  }
  ResultPath = ModelStorage;
  static const char Digits[] = "0123456789abcdef";
  // The low four bits of a random number select the digit: 0x2b & 15 is 11, which gives 'b'. A "%"
  // anywhere in the path is replaced, including one in its directory part.
  for (size_t I = 0, E = ResultPath.size(); I != E; ++I)
    if (ResultPath[I] == '%')
      ResultPath[I] = Digits[Process::GetRandomNumber() & 15];
}

std::error_code fs::createUniqueFile(const Twine &Model, int &ResultFD,
                                     SmallVectorImpl<char> &ResultPath,
                                     unsigned Mode) {
  std::error_code EC;
  // Each try draws new digits and lets the exclusive open decide. A model without "%" yields the
  // same name every time, so an existing file fails all 128 tries with EEXIST.
  for (int Retry = 128; Retry > 0; --Retry) {
    createUniquePath(Model, ResultPath, false);
    EC = openFile(StringRef(ResultPath.data(), ResultPath.size()), ResultFD,
                  CD_CreateNew, FA_Read | FA_Write, OF_None, Mode);
    if (!EC)
      return EC;
    // EACCES is retried like a clash, so a directory without write permission is reported only
    // after the last try. Other errors end the loop at once.
    if (EC.value() != EEXIST && EC.value() != EACCES)
      return EC;
  }
  return EC;
}

std::error_code fs::createUniqueDirectory(const Twine &Prefix,
                                          SmallVectorImpl<char> &ResultPath) {
  std::error_code EC;
  for (int Retry = 128; Retry > 0; --Retry) {
    // Six digits give 16^6, or 16777216, possible names per prefix. A relative prefix lands in the
    // temporary directory.
    createUniquePath(Prefix + "-%%%%%%", ResultPath, true);
    // IgnoreExisting must be false here, or somebody else's existing directory would be returned
    // as a new one. The mode is 0770 before the file-creation mask applies.
    EC = create_directory(StringRef(ResultPath.data(), ResultPath.size()),
                          false, perms(owner_all | group_all));
    if (!EC)
      return EC;
    if (EC.value() != EEXIST)
      return EC;
  }
  return EC;
}

std::error_code
fs::getPotentiallyUniqueFileName(const Twine &Model,
                                 SmallVectorImpl<char> &ResultPath) {
  std::error_code EC;
  for (int Retry = 128; Retry > 0; --Retry) {
    createUniquePath(Model, ResultPath, true);
    EC = access(StringRef(ResultPath.data(), ResultPath.size()),
                AccessMode::Exist);
    // The test is inverted: a successful access means that the name is taken, and ENOENT is the
    // wanted answer. Nothing is created, so the name is not reserved for the caller.
    if (EC)
      return EC.value() == ENOENT ? std::error_code() : EC;
    EC = errorCode(EEXIST);
  }
  return EC;
}

// Both arguments are ignored; the platform layer supplies the path and realpath then removes links
// from it. A failure of either step gives the empty string.
std::string fs::getMainExecutable(const char *, void *) {
  std::string Path;
  if (!platform::executablePath(Path))
    return std::string();
  char Resolved[PATH_MAX];
  if (::realpath(Path.c_str(), Resolved) == nullptr)
    return std::string();
  return Resolved;
}

//===----------------------------------------------------------------------===//
// Mapping
//===----------------------------------------------------------------------===//

mapped_file_region::mapped_file_region(int FD, mapmode Mode, size_t Length,
                                       uint64_t Offset, std::error_code &EC)
    : Size(Length), Mode(Mode) {
  int Prot = PROT_READ;
  int Flags = MAP_PRIVATE;
  switch (Mode) {
  case readonly:
    // The resilient-media flags some systems offer are not available here;
    // a plain private mapping is used.
    break;
  case readwrite:
    Prot = PROT_READ | PROT_WRITE;
    Flags = MAP_SHARED;
    break;
  case priv:
    Prot = PROT_READ | PROT_WRITE;
    Flags = MAP_PRIVATE;
    break;
  }
  // Shared mappings carry writes back to the file, private ones keep them in memory. A Length of 0
  // is refused by mmap and ends up in the failure branch.
  void *M = ::mmap(nullptr, Length, Prot, Flags, FD, off_t(Offset));
  if (M == MAP_FAILED) {
    EC = errnoCode();
    // Mapping is still null from its member initializer, so a failed region tests false, has size
    // 0 and unmaps nothing when destroyed.
    Size = 0;
    return;
  }
  Mapping = M;
  EC = std::error_code();
}

void mapped_file_region::unmap() {
  if (Mapping)
    ::munmap(Mapping, Size);
  // Clearing the pointer makes a repeated unmap harmless. Size is left alone because move
  // assignment overwrites it right after.
  Mapping = nullptr;
}

int mapped_file_region::alignment() {
  return int(Process::getPageSizeEstimate());
}

//===----------------------------------------------------------------------===//
// Directory iteration
//===----------------------------------------------------------------------===//

file_type directory_entry::type() const {
  // A type that came with the directory listing saves a system call. The looked-up type is not
  // stored, so an entry of unknown type asks again each time.
  if (Type != file_type::type_unknown)
    return Type;
  ErrorOr<basic_file_status> S = status();
  return S ? S->type() : file_type::type_unknown;
}

ErrorOr<basic_file_status> directory_entry::status() const {
  file_status Result;
  if (std::error_code EC = fs::status(Path, Result, FollowSymlinks))
    return EC;
  // The conversion keeps only the basic part, so the file's identity and link count are dropped.
  // The status is read fresh rather than taken from the Status member.
  return Result;
}

void directory_entry::replace_filename(const Twine &Filename, file_type T,
                                       basic_file_status St) {
  // Only the last component changes, and FollowSymlinks keeps its value, so the choice made when
  // the walk began holds for later entries.
  SmallString<128> PathStr = path::parent_path(Path);
  path::append(PathStr, Filename);
  Path = std::string(PathStr.str());
  Type = T;
  Status = St;
}

detail::DirIterState::~DirIterState() {
  // Closes the handle of a walk dropped before its end; a finished walk has already set it to
  // null.
  if (IterationHandle)
    ::closedir(static_cast<DIR *>(IterationHandle));
}

namespace {

file_type typeForDirent(const struct dirent *Entry) {
  switch (Entry->d_type) {
  case DT_BLK:
    return file_type::block_file;
  case DT_CHR:
    return file_type::character_file;
  case DT_DIR:
    return file_type::directory_file;
  case DT_FIFO:
    return file_type::fifo_file;
  case DT_LNK:
    return file_type::symlink_file;
  case DT_REG:
    return file_type::regular_file;
  case DT_SOCK:
    return file_type::socket_file;
  default:
    // Some file systems do not fill in d_type; directory_entry::type then falls back to a status
    // call.
    return file_type::type_unknown;
  }
}

std::error_code incrementState(detail::DirIterState &State) {
  while (true) {
    // readdir returns null both at the end and on failure, and only errno tells them apart, so it
    // must be zero beforehand.
    errno = 0;
    struct dirent *Entry =
        ::readdir(static_cast<DIR *>(State.IterationHandle));
    if (!Entry) {
      if (errno)
        return errnoCode();
      ::closedir(static_cast<DIR *>(State.IterationHandle));
      // The null handle prevents a second closedir in the destructor, and the empty entry is the
      // end mark that the iterators look for.
      State.IterationHandle = nullptr;
      State.CurrentEntry = directory_entry();
      return std::error_code();
    }
    StringRef Name(Entry->d_name);
    if (Name == "." || Name == "..")
      continue;
    State.CurrentEntry.replace_filename(Name, typeForDirent(Entry));
    return std::error_code();
  }
}

} // namespace

directory_iterator::directory_iterator(const Twine &Path, std::error_code &EC,
                                       bool FollowSymlinks)
    : State(std::make_shared<detail::DirIterState>()),
      FollowSymlinks(FollowSymlinks) {
  SmallString<128> PathStorage;
  Path.toVector(PathStorage);
  NativePath P(PathStorage);
  DIR *Dir = ::opendir(P.c_str());
  if (!Dir) {
    EC = errnoCode();
    State.reset();
    return;
  }
  State->IterationHandle = Dir;
  SmallString<128> First(PathStorage);
  // The "." is a placeholder component for replace_filename: starting from "d/.", an entry "a"
  // becomes "d/a". Without it, the directory's own name would be replaced.
  path::append(First, ".");
  State->CurrentEntry =
      directory_entry(First, FollowSymlinks, file_type::type_unknown);
  EC = incrementState(*State);
  if (State->CurrentEntry.path().empty())
    State.reset();
}

directory_iterator &directory_iterator::increment(std::error_code &EC) {
  // Advancing an iterator already at its end does nothing and leaves EC unchanged.
  if (!State)
    return *this;
  EC = incrementState(*State);
  if (State->CurrentEntry.path().empty())
    State.reset();
  return *this;
}

bool directory_iterator::operator==(const directory_iterator &RHS) const {
  // Copies share one state, and a copy that reaches the end resets only its own pointer. The
  // others must recognize the end by the empty path.
  bool AtEnd = !State || State->CurrentEntry.path().empty();
  bool RHSAtEnd = !RHS.State || RHS.State->CurrentEntry.path().empty();
  if (AtEnd || RHSAtEnd)
    return AtEnd == RHSAtEnd;
  return State->CurrentEntry == RHS.State->CurrentEntry;
}
