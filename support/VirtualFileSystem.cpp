//===- VirtualFileSystem.cpp - One interface for file lookups -------------===//

#include "support/VirtualFileSystem.h"

#include "support/Path.h"
#include "support/StringMap.h"

#include <atomic>
#include <cerrno>

using namespace oxil;
using namespace oxil::vfs;
namespace fs = oxil::sys::fs;
namespace path = oxil::sys::path;

namespace {
// Serves file lookups either from the operating system or from a tree of nodes in memory, behind
// one interface. The disk side adjusts each path against an optional private working directory and
// hands it to the fs routines. The memory side first runs a path through preparePath and then
// walks the tree one component at a time, creating missing directories when a file is added.
// Directory walks share one iterator front whose implementation publishes a current entry, and the
// recursive walk stacks those iterators. Open files and directory iterators of the memory side
// point into the tree, so the file system must outlive them.
std::error_code errorCode(int E) {
  return std::error_code(E, std::generic_category());
}
} // namespace

//===----------------------------------------------------------------------===//
// Status, File, iterators
//===----------------------------------------------------------------------===//

Status::Status(const fs::file_status &S)
    : UID(S.getUniqueID()), MTime(S.getLastModificationTime()),
      User(S.getUser()), Group(S.getGroup()), Size(S.getSize()),
      Type(S.type()), Perms(S.permissions()) {}

// Goes through the public constructor, which leaves IsVFSMapped at its default of false, so a copy
// of a mapped status is no longer marked as mapped.
Status Status::copyWithNewName(const Status &In, const Twine &NewName) {
  return Status(NewName, In.getUniqueID(), In.getLastModificationTime(),
                In.getUser(), In.getGroup(), In.getSize(), In.getType(),
                In.getPermissions());
}

Status Status::copyWithNewName(const fs::file_status &In,
                               const Twine &NewName) {
  return Status(NewName, In.getUniqueID(), In.getLastModificationTime(),
                In.getUser(), In.getGroup(), In.getSize(), In.type(),
                In.permissions());
}

File::~File() = default;

// Falls back on the name in the status, so a failing status query makes the name unavailable too.
ErrorOr<std::string> File::getName() {
  ErrorOr<Status> S = status();
  if (!S)
    return S.getError();
  return std::string(S->getName());
}

detail::DirIterImpl::~DirIterImpl() = default;

// An empty or unreadable top directory leaves State null, which equals a default-constructed
// iterator, the end marker; EC tells the two cases apart. State is a shared pointer, so copies of
// an iterator share one walk and advancing one moves the others.
recursive_directory_iterator::recursive_directory_iterator(FileSystem &FS_,
                                                           const Twine &Path,
                                                           std::error_code &EC)
    : FS(&FS_) {
  directory_iterator I = FS->dir_begin(Path, EC);
  if (I != directory_iterator()) {
    State = std::make_shared<detail::RecDirIterState>();
    State->Stack.push_back(I);
  }
}

// Tries to go down before going sideways. If the current entry is a directory and no_push was not
// called, its first child becomes the top of the stack. For a directory d with child d/x and
// sibling e, the order is d, d/x, e. The iterator must not be at the end, because State is
// dereferenced unchecked.
recursive_directory_iterator &
recursive_directory_iterator::increment(std::error_code &EC) {
  directory_iterator End;
  if (State->HasNoPushRequest) {
    // The request covers a single step, so it is cleared as soon as it is honoured.
    State->HasNoPushRequest = false;
  } else if (State->Stack.back()->type() ==
             fs::file_type::directory_file) {
    directory_iterator I = FS->dir_begin(State->Stack.back()->path(), EC);
    // An empty subdirectory compares equal to End and is not pushed; control falls through to the
    // next sibling.
    if (I != End) {
      State->Stack.push_back(I);
      return *this;
    }
  }
  // Advances the innermost directory and drops each level that runs out, so leaving the last file
  // of a/b/c may pop several levels before a sibling is found.
  while (!State->Stack.empty() && State->Stack.back().increment(EC) == End)
    State->Stack.pop_back();
  // Dropping State makes this iterator equal to the default-constructed end iterator, since
  // equality compares the State pointers.
  if (State->Stack.empty())
    State.reset();
  return *this;
}

//===----------------------------------------------------------------------===//
// FileSystem
//===----------------------------------------------------------------------===//

FileSystem::~FileSystem() = default;

// The File is destroyed on return, so the buffer handed back must not depend on the File object
// still existing. An open error is passed on unchanged.
ErrorOr<std::unique_ptr<MemoryBuffer>>
FileSystem::getBufferForFile(const Twine &Name, int64_t FileSize,
                             bool RequiresNullTerminator, bool IsVolatile) {
  ErrorOr<std::unique_ptr<File>> F = openFileForRead(Name);
  if (!F)
    return F.getError();
  return (*F)->getBuffer(Name, FileSize, RequiresNullTerminator, IsVolatile);
}

// Default for file systems that cannot resolve paths; callers get ENOSYS and Output is not
// written.
std::error_code FileSystem::getRealPath(const Twine &,
                                        SmallVectorImpl<char> &) const {
  return errorCode(ENOSYS);
}

std::error_code FileSystem::isLocal(const Twine &, bool &) {
  return errorCode(ENOSYS);
}

// An absolute path returns before the working directory is asked for, so it succeeds even when
// that directory cannot be determined. Path is rewritten in place.
std::error_code FileSystem::makeAbsolute(SmallVectorImpl<char> &Path) const {
  if (path::is_absolute(StringRef(Path.data(), Path.size())))
    return std::error_code();
  ErrorOr<std::string> WorkingDir = getCurrentWorkingDirectory();
  if (!WorkingDir)
    return WorkingDir.getError();
  return fs::make_absolute(*WorkingDir, Path);
}

//===----------------------------------------------------------------------===//
// The real file system
//===----------------------------------------------------------------------===//

namespace {

// Wraps an open native descriptor and closes it from the destructor. Two names are kept: the one
// the caller asked for, held in S, and the one the open call reported, held in RealName.
class RealFile : public File {
public:
  RealFile(int FD, StringRef NewName, StringRef NewRealPathName)
      : FD(FD), S(NewName, {}, 0, 0, 0, 0, fs::file_type::status_error, {}),
        RealName(NewRealPathName.str()) {}
  ~RealFile() override { close(); }

  ErrorOr<Status> status() override {
    // The first successful query is cached, so later calls do not see changes to the file. A
    // failed query leaves S unknown and is tried again next time.
    if (S.isStatusKnown())
      return S;
    fs::file_status RealStatus;
    if (std::error_code EC = fs::status(FD, RealStatus))
      return EC;
    // The requested name is carried over from the old S, because a status obtained from a
    // descriptor has no such name to offer.
    S = Status::copyWithNewName(RealStatus, S.getName());
    return S;
  }
  ErrorOr<std::string> getName() override {
    // Prefers the name reported by the open; the status still shows the requested one, so the two
    // can differ.
    return RealName.empty() ? std::string(S.getName()) : RealName;
  }
  ErrorOr<std::unique_ptr<MemoryBuffer>>
  getBuffer(const Twine &Name, int64_t FileSize, bool RequiresNullTerminator,
            bool IsVolatile) override {
    // The default FileSize of -1 turns into the largest uint64_t value in this conversion.
    return MemoryBuffer::getOpenFile(FD, Name, uint64_t(FileSize),
                                     RequiresNullTerminator, IsVolatile);
  }
  std::error_code close() override {
    if (FD < 0)
      return std::error_code();
    return fs::closeFile(FD);
  }

private:
  int FD;
  Status S;
  std::string RealName;
};

// Copies each native entry into CurrentEntry, which is what directory_iterator reads. At the end
// it stores an entry with an empty path, the signal on which directory_iterator drops its
// implementation.
class RealFSDirIter : public detail::DirIterImpl {
public:
  RealFSDirIter(const Twine &Path, std::error_code &EC) : Iter(Path, EC) {
    if (Iter != fs::directory_iterator())
      CurrentEntry = directory_entry(Iter->path(), Iter->type());
  }
  std::error_code increment() override {
    std::error_code EC;
    Iter.increment(EC);
    CurrentEntry = Iter == fs::directory_iterator()
                       ? directory_entry()
                       : directory_entry(Iter->path(), Iter->type());
    return EC;
  }

private:
  fs::directory_iterator Iter;
};

// Has two modes, told apart by WD. Without WD, paths go to the system unchanged and the working
// directory is the process's own. With WD, relative paths are resolved against a private
// directory, so changing it does not affect the process or other instances.
class RealFileSystem : public FileSystem {
public:
  explicit RealFileSystem(bool LinkCWDToProcess) {
    if (LinkCWDToProcess)
      return;
    SmallString<128> PWD, RealPWD;
    // If the current directory cannot be read, WD stays unset and the object follows the process's
    // directory after all.
    if (fs::current_path(PWD))
      return;
    // A nonzero error code means the links could not be resolved, so the unresolved path serves as
    // both forms.
    if (fs::real_path(PWD, RealPWD))
      WD = WorkingDirectory{std::string(PWD.str()), std::string(PWD.str())};
    else
      WD = WorkingDirectory{std::string(PWD.str()),
                            std::string(RealPWD.str())};
  }

  ErrorOr<Status> status(const Twine &Path) override {
    SmallString<256> Storage;
    fs::file_status RealStatus;
    if (std::error_code EC =
            fs::status(adjustPath(Path, Storage), RealStatus))
      return EC;
    // The status is named after the caller's Path, not after the adjusted absolute path used for
    // the query.
    return Status::copyWithNewName(RealStatus, Path);
  }

  ErrorOr<std::unique_ptr<File>> openFileForRead(const Twine &Name) override {
    SmallString<256> RealName, Storage;
    Expected<int> FDOrErr = fs::openNativeFileForRead(
        adjustPath(Name, Storage), fs::OF_None, &RealName);
    if (!FDOrErr)
      return errorToErrorCode(FDOrErr.takeError());
    return std::unique_ptr<File>(
        new RealFile(*FDOrErr, Name.str(), RealName.str()));
  }

  directory_iterator dir_begin(const Twine &Dir,
                               std::error_code &EC) override {
    SmallString<128> Storage;
    return directory_iterator(
        std::make_shared<RealFSDirIter>(adjustPath(Dir, Storage), EC));
  }

  std::error_code setCurrentWorkingDirectory(const Twine &Path) override {
    // In linked mode this changes the directory of the whole process, which affects every other
    // user of relative paths.
    if (!WD)
      return fs::set_current_path(Path);
    SmallString<128> Absolute, Resolved, Storage;
    // A relative Path is taken against the current WD, so successive changes accumulate. WD is
    // assigned after all checks have passed; a failure leaves the old directory in force.
    Absolute = adjustPath(Path, Storage);
    bool IsDir;
    if (std::error_code Err = fs::is_directory(Absolute, IsDir))
      return Err;
    if (!IsDir)
      return errorCode(ENOTDIR);
    if (std::error_code Err = fs::real_path(Absolute, Resolved))
      return Err;
    WD = WorkingDirectory{std::string(Absolute.str()),
                          std::string(Resolved.str())};
    return std::error_code();
  }

  ErrorOr<std::string> getCurrentWorkingDirectory() const override {
    // Reports the spelling the directory was set with, not the link-free form that lookups use.
    if (WD)
      return WD->Specified;
    SmallString<128> Dir;
    if (std::error_code EC = fs::current_path(Dir))
      return EC;
    return std::string(Dir.str());
  }

  std::error_code getRealPath(const Twine &Path,
                              SmallVectorImpl<char> &Output) const override {
    SmallString<256> Storage;
    return fs::real_path(adjustPath(Path, Storage), Output);
  }

  std::error_code isLocal(const Twine &Path, bool &Result) override {
    SmallString<256> Storage;
    return fs::is_local(adjustPath(Path, Storage), Result);
  }

private:
  /// The path made absolute against our own working directory, if any.
  StringRef adjustPath(const Twine &Path,
                       SmallVectorImpl<char> &Storage) const {
    if (!WD)
      return Path.toStringRef(Storage);
    Path.toVector(Storage);
    // Joins with the resolved directory, so redirecting a symbolic link later does not move the
    // base: with Resolved "/real", "x.c" becomes "/real/x.c". The returned reference points into
    // Storage, which the caller must keep alive.
    fs::make_absolute(WD->Resolved, Storage);
    return StringRef(Storage.data(), Storage.size());
  }

  // Both forms of one directory: if "/link" is a symbolic link to "/real", Specified is "/link"
  // and Resolved is "/real".
  struct WorkingDirectory {
    std::string Specified;
    std::string Resolved;
  };
  Optional<WorkingDirectory> WD;
};

} // namespace

// The instance is created on the first call and shared from then on. It is linked to the process,
// so setting its working directory changes the process's.
IntrusiveRefCntPtr<FileSystem> vfs::getRealFileSystem() {
  static IntrusiveRefCntPtr<FileSystem> FS(new RealFileSystem(true));
  return FS;
}

std::unique_ptr<FileSystem> vfs::createPhysicalFileSystem() {
  return std::make_unique<RealFileSystem>(false);
}

// Pairs a first field of all one bits with a counter whose first result is 1. The atomic increment
// keeps identities distinct between threads until the 32-bit counter wraps.
fs::UniqueID vfs::getNextVirtualUniqueID() {
  static std::atomic<uint32_t> UID;
  uint32_t ID = ++UID;
  return fs::UniqueID(~uint64_t(0), ID);
}

//===----------------------------------------------------------------------===//
// The in-memory file system
//===----------------------------------------------------------------------===//

detail::InMemoryNode::~InMemoryNode() = default;

namespace oxil {
namespace vfs {
namespace detail {

class InMemoryFile : public InMemoryNode {
public:
  InMemoryFile(Status Stat, std::unique_ptr<MemoryBuffer> Buffer)
      : InMemoryNode(path::filename(Stat.getName()), IME_File),
        Stat(std::move(Stat)), Buffer(std::move(Buffer)) {}

  // The stored status keeps the name used when the file was added; each query gets a copy under
  // the name it asked for.
  Status getStatus(const Twine &RequestedName) const {
    return Status::copyWithNewName(Stat, RequestedName);
  }
  MemoryBuffer *getBuffer() const { return Buffer.get(); }
  std::string toString(unsigned Indent) const override {
    return std::string(Indent, ' ') + std::string(Stat.getName()) + "\n";
  }

private:
  Status Stat;
  std::unique_ptr<MemoryBuffer> Buffer;
};

class InMemoryDirectory : public InMemoryNode {
public:
  explicit InMemoryDirectory(Status Stat)
      : InMemoryNode(path::filename(Stat.getName()), IME_Directory),
        Stat(std::move(Stat)) {}

  Status getStatus(const Twine &RequestedName) const {
    return Status::copyWithNewName(Stat, RequestedName);
  }
  InMemoryNode *getChild(StringRef Name) {
    auto I = Entries.find(Name);
    if (I != Entries.end())
      return I->second.get();
    return nullptr;
  }
  // An existing entry of that name is kept and returned, and the new child is discarded; addFile
  // calls this after getChild has found nothing.
  InMemoryNode *addChild(StringRef Name, std::unique_ptr<InMemoryNode> Child) {
    return Entries.insert(std::make_pair(Name, std::move(Child)))
        .first->second.get();
  }
  using const_iterator =
      StringMap<std::unique_ptr<InMemoryNode>>::const_iterator;
  const_iterator begin() const { return Entries.begin(); }
  const_iterator end() const { return Entries.end(); }

  std::string toString(unsigned Indent) const override {
    std::string Result = std::string(Indent, ' ') +
                         std::string(Stat.getName()) + "\n";
    // Each level is indented two spaces more than its parent, in the iteration order of the map.
    for (const auto &Entry : Entries)
      Result += Entry.second->toString(Indent + 2);
    return Result;
  }

private:
  Status Stat;
  StringMap<std::unique_ptr<InMemoryNode>> Entries;
};

} // namespace detail
} // namespace vfs
} // namespace oxil

using detail::InMemoryDirectory;
using detail::InMemoryFile;
using detail::InMemoryNode;

namespace {

/// A file object over a node of the tree.
class InMemoryFileAdaptor : public File {
public:
  // Keeps a reference to the node rather than a copy, so the file system has to outlive the open
  // file.
  InMemoryFileAdaptor(const InMemoryFile &Node, std::string RequestedName)
      : Node(Node), RequestedName(std::move(RequestedName)) {}

  ErrorOr<Status> status() override { return Node.getStatus(RequestedName); }
  ErrorOr<std::unique_ptr<MemoryBuffer>>
  getBuffer(const Twine &, int64_t, bool RequiresNullTerminator,
            bool) override {
    MemoryBuffer *Buf = Node.getBuffer();
    // Wraps the node's bytes in a new buffer object, so the node keeps its own buffer and the file
    // can be opened and read repeatedly.
    return MemoryBuffer::getMemBuffer(Buf->getBuffer(),
                                      Buf->getBufferIdentifier(),
                                      RequiresNullTerminator);
  }
  std::error_code close() override { return std::error_code(); }

private:
  const InMemoryFile &Node;
  std::string RequestedName;
};

/// Walks the entries of one in-memory directory.
class InMemoryDirIterator : public detail::DirIterImpl {
public:
  InMemoryDirIterator() = default;
  InMemoryDirIterator(const InMemoryDirectory &Dir, std::string RequestedDir)
      : I(Dir.begin()), E(Dir.end()), RequestedDirName(std::move(RequestedDir)) {
    setCurrentEntry();
  }
  std::error_code increment() override {
    ++I;
    setCurrentEntry();
    return std::error_code();
  }

private:
  // Publishes the entry under I, or an empty entry at the end. The path is the directory as the
  // caller spelled it plus the node's file name, so listing "inc" gives "inc/a.h" even though the
  // lookup used an absolute path.
  void setCurrentEntry() {
    if (I == E) {
      CurrentEntry = directory_entry();
      return;
    }
    SmallString<256> Path(RequestedDirName);
    path::append(Path, I->second->getFileName());
    fs::file_type Type = I->second->getKind() == detail::IME_Directory
                             ? fs::file_type::directory_file
                             : fs::file_type::regular_file;
    CurrentEntry = directory_entry(std::string(Path.str()), Type);
  }

  InMemoryDirectory::const_iterator I, E;
  std::string RequestedDirName;
};

/// Finds the node the prepared path names, or an error.
ErrorOr<const InMemoryNode *> lookupInMemoryNode(InMemoryDirectory *Dir,
                                                 StringRef Path) {
  // An empty path names the root itself.
  if (Path.empty())
    return Dir;
  path::const_iterator I = path::begin(Path), E = path::end(Path);
  while (true) {
    InMemoryNode *Node = Dir->getChild(*I);
    ++I;
    if (!Node)
      return errorCode(ENOENT);
    if (Node->getKind() != detail::IME_Directory) {
      if (I == E)
        return Node;
      // A file in the middle of a path is reported as ENOENT, like a missing name.
      return errorCode(ENOENT);
    }
    Dir = static_cast<InMemoryDirectory *>(Node);
    if (I == E)
      return Dir;
  }
}

} // namespace

// The root has an empty name and is not itself the "/" directory; that one is created below it by
// the first absolute path added.
InMemoryFileSystem::InMemoryFileSystem(bool UseNormalizedPaths)
    : Root(new InMemoryDirectory(Status(
          "", getNextVirtualUniqueID(), 0, 0, 0, 0,
          fs::file_type::directory_file, fs::perms::all_all))),
      UseNormalizedPaths(UseNormalizedPaths) {}

// Defined here because destroying Root needs the complete InMemoryDirectory type, which the header
// merely declares.
InMemoryFileSystem::~InMemoryFileSystem() = default;

std::string InMemoryFileSystem::toString() const {
  return Root->toString(0);
}

// Turns a caller's path into the key form used for walking the tree: "//usr/x" becomes "/usr/x",
// while "///x" does not match the test and keeps its slashes. Adding and looking up must both go
// through here, or the same file would be filed under one spelling and sought under another.
// Returns false when the result is empty.
bool InMemoryFileSystem::preparePath(const Twine &P,
                                     SmallString<128> &Path) const {
  P.toVector(Path);
  // A POSIX kernel reads a leading "//name" as "/name", while the path
  // rules take it for a network name that no node here is called (and
  // for a relative path); header search makes such paths when it joins
  // the root directory with '/'.
  if (Path.size() > 2 && Path[0] == '/' && Path[1] == '/' && Path[2] != '/')
    Path.erase(Path.begin());
  // Making absolute against our own working directory cannot fail.
  makeAbsolute(Path);
  // Works on the text alone: "/a/../b" becomes "/b" whether or not "/a" exists.
  if (UseNormalizedPaths)
    path::remove_dots(Path, true);
  return !Path.empty();
}

// Walks down from the root, creating directories for missing components, and inserts the new node
// at the last one. Buffer must not be null, since its size or contents are read. Re-adding a path
// succeeds if the contents match, whatever the other attributes, and the existing node stays as it
// was. Directories made before a later failure are not removed.
bool InMemoryFileSystem::addFile(const Twine &P, int64_t ModificationTime,
                                 std::unique_ptr<MemoryBuffer> Buffer,
                                 Optional<uint32_t> User,
                                 Optional<uint32_t> Group,
                                 Optional<fs::file_type> Type,
                                 Optional<fs::perms> Perms) {
  SmallString<128> Path;
  if (!preparePath(P, Path))
    return false;

  uint32_t ResolvedUser = User.getValueOr(0u);
  uint32_t ResolvedGroup = Group.getValueOr(0u);
  fs::file_type ResolvedType = Type.getValueOr(fs::file_type::regular_file);
  fs::perms ResolvedPerms = Perms.getValueOr(fs::all_all);
  // The owner can always enter the directories made on the way.
  fs::perms DirPerms = fs::perms(ResolvedPerms | fs::owner_all);
  // The caller passes seconds while Status holds nanoseconds, so 5 is stored as 5000000000.
  int64_t MTimeNS = ModificationTime * 1000000000;

  InMemoryDirectory *Dir = Root.get();
  path::const_iterator I = path::begin(Path), E = path::end(Path);
  while (true) {
    StringRef Name = *I;
    InMemoryNode *Node = Dir->getChild(Name);
    ++I;
    if (!Node) {
      if (I == E) {
        Status Stat(P.str(), getNextVirtualUniqueID(), MTimeNS, ResolvedUser,
                    ResolvedGroup, Buffer->getBufferSize(), ResolvedType,
                    ResolvedPerms);
        std::unique_ptr<InMemoryNode> Child;
        // A directory can be added explicitly; its buffer then supplies just the size in the
        // status and is discarded.
        if (ResolvedType == fs::file_type::directory_file)
          Child.reset(new InMemoryDirectory(std::move(Stat)));
        else
          Child.reset(new InMemoryFile(std::move(Stat), std::move(Buffer)));
        Dir->addChild(Name, std::move(Child));
        return true;
      }
      // Name points into Path, so its end marks how far the walk has come: at "a" in "/a/b.h" the
      // prefix is "/a". That becomes the new directory's full name, from which the node takes its
      // file name.
      StringRef Prefix(Path.data(), size_t(Name.end() - Path.data()));
      Status Stat(Prefix, getNextVirtualUniqueID(), MTimeNS, ResolvedUser,
                  ResolvedGroup, 0, fs::file_type::directory_file, DirPerms);
      Dir = static_cast<InMemoryDirectory *>(Dir->addChild(
          Name, std::unique_ptr<InMemoryNode>(
                    new InMemoryDirectory(std::move(Stat)))));
      continue;
    }
    if (Node->getKind() == detail::IME_Directory) {
      Dir = static_cast<InMemoryDirectory *>(Node);
      // The path names an existing directory, which a new entry does not replace, even when a
      // directory was being added.
      if (I == E)
        return false;
      continue;
    }
    // A directory cannot be put where a file is.
    if (I != E)
      return false;
    auto *Existing = static_cast<InMemoryFile *>(Node);
    return Existing->getBuffer()->getBuffer() == Buffer->getBuffer();
  }
}

bool InMemoryFileSystem::addFileNoOwn(const Twine &P, int64_t ModificationTime,
                                      const MemoryBufferRef &Buffer,
                                      Optional<uint32_t> User,
                                      Optional<uint32_t> Group,
                                      Optional<fs::file_type> Type,
                                      Optional<fs::perms> Perms) {
  return addFile(P, ModificationTime, MemoryBuffer::getMemBuffer(Buffer),
                 User, Group, Type, Perms);
}

ErrorOr<Status> InMemoryFileSystem::status(const Twine &P) {
  SmallString<128> Path;
  // The result can be ignored here, because an empty path looks up the root.
  preparePath(P, Path);
  ErrorOr<const InMemoryNode *> Node = lookupInMemoryNode(Root.get(), Path);
  if (!Node)
    return Node.getError();
  if ((*Node)->getKind() == detail::IME_Directory)
    return static_cast<const InMemoryDirectory *>(*Node)->getStatus(P);
  return static_cast<const InMemoryFile *>(*Node)->getStatus(P);
}

ErrorOr<std::unique_ptr<File>>
InMemoryFileSystem::openFileForRead(const Twine &P) {
  SmallString<128> Path;
  preparePath(P, Path);
  ErrorOr<const InMemoryNode *> Node = lookupInMemoryNode(Root.get(), Path);
  if (!Node)
    return Node.getError();
  // Directories have no buffer to read, so opening one fails with EINVAL.
  if ((*Node)->getKind() == detail::IME_Directory)
    return errorCode(EINVAL);
  return std::unique_ptr<File>(new InMemoryFileAdaptor(
      *static_cast<const InMemoryFile *>(*Node), P.str()));
}

directory_iterator InMemoryFileSystem::dir_begin(const Twine &Dir,
                                                 std::error_code &EC) {
  SmallString<128> Path;
  preparePath(Dir, Path);
  ErrorOr<const InMemoryNode *> Node = lookupInMemoryNode(Root.get(), Path);
  if (!Node) {
    EC = Node.getError();
    return directory_iterator();
  }
  if ((*Node)->getKind() != detail::IME_Directory) {
    EC = errorCode(ENOTDIR);
    return directory_iterator();
  }
  // Clears any earlier error, so an empty directory yields the end iterator with a success code.
  EC = std::error_code();
  return directory_iterator(std::make_shared<InMemoryDirIterator>(
      *static_cast<const InMemoryDirectory *>(*Node), Dir.str()));
}

std::error_code InMemoryFileSystem::setCurrentWorkingDirectory(const Twine &P) {
  SmallString<128> Path;
  // Nothing checks that the directory exists.
  if (preparePath(P, Path))
    WorkingDirectory = std::string(Path.str());
  return std::error_code();
}

std::error_code
InMemoryFileSystem::getRealPath(const Twine &Path,
                                SmallVectorImpl<char> &Output) const {
  // Refuses with EPERM until a working directory has been set, even if Path is already absolute.
  ErrorOr<std::string> CWD = getCurrentWorkingDirectory();
  if (!CWD || CWD->empty())
    return errorCode(EPERM);
  Path.toVector(Output);
  if (std::error_code EC = makeAbsolute(Output))
    return EC;
  // The tree has no symbolic links to follow, so removing dots from the text is the whole
  // resolution; whether the path exists is not checked. This happens even when UseNormalizedPaths
  // is off.
  path::remove_dots(Output, true);
  return std::error_code();
}

std::error_code InMemoryFileSystem::isLocal(const Twine &, bool &Result) {
  // Nothing here lives on a local disk, so the answer is false for any path, existing or not.
  Result = false;
  return std::error_code();
}
