/*
 * Runs FileManager against an in-memory tree, so that lookups, caching and reads can be observed
 * without touching a disk. A forwarding file system counts status and open calls and logs the size
 * passed to each read. The fixture builds one around three small files and hands it to the
 * manager. Tests take a counter's value, perform a lookup and compare, which tells an answer from
 * the cache apart from one that reached the file system. Others compare entry addresses to show
 * that different spellings of a path lead to one entry.
 */
#include "basic/FileManager.h"
#include "support/Path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

using namespace quorl;

namespace {

/// An in-memory file system that remembers the expected sizes its files
/// were read with.
class RecordingFileSystem : public oxil::vfs::FileSystem {
public:
  // The root becomes the working directory, which gives relative names a fixed base independent of
  // where the test program runs.
  RecordingFileSystem() : Inner(new oxil::vfs::InMemoryFileSystem) {
    Inner->setCurrentWorkingDirectory("/");
  }

  // The text is copied, so the caller's string need not outlive the call. Tests also call this
  // midway, to make a file appear after a lookup for it has failed.
  void add(oxil::StringRef Name, oxil::StringRef Text) {
    Inner->addFile(Name, 0,
                   std::move(*oxil::MemoryBuffer::getMemBufferCopy(Text, Name)));
  }

  oxil::ErrorOr<oxil::vfs::Status> status(const oxil::Twine &Path) override {
    // Counted before forwarding, so failed queries count as well. The cache tests depend on that,
    // because they ask for missing files.
    ++StatusCalls;
    return Inner->status(Path);
  }

  // Wraps an open file to see how it is read. It owns the inner file but only refers to the size
  // list, so the file system that holds the list must outlive its open files.
  class RecordingFile : public oxil::vfs::File {
  public:
    RecordingFile(std::unique_ptr<oxil::vfs::File> F,
                  std::vector<int64_t> &Sizes)
        : F(std::move(F)), Sizes(Sizes) {}
    oxil::ErrorOr<oxil::vfs::Status> status() override { return F->status(); }
    oxil::ErrorOr<std::string> getName() override { return F->getName(); }
    oxil::ErrorOr<std::unique_ptr<oxil::MemoryBuffer>>
    getBuffer(const oxil::Twine &Name, int64_t FileSize, bool RequiresNull,
              bool IsVolatile) override {
      // Logged as received and before the read, so the list shows what the caller asked for,
      // whether or not the read succeeds.
      Sizes.push_back(FileSize);
      return F->getBuffer(Name, FileSize, RequiresNull, IsVolatile);
    }
    std::error_code close() override { return F->close(); }

  private:
    std::unique_ptr<oxil::vfs::File> F;
    std::vector<int64_t> &Sizes;
  };

  oxil::ErrorOr<std::unique_ptr<oxil::vfs::File>>
  openFileForRead(const oxil::Twine &Path) override {
    // Attempts are counted, including those that fail.
    ++OpenCalls;
    auto F = Inner->openFileForRead(Path);
    // The inner error is passed on unchanged, so a caller sees the same code as without the
    // wrapper.
    if (!F)
      return F.getError();
    return std::unique_ptr<oxil::vfs::File>(
        new RecordingFile(std::move(*F), ReadSizes));
  }
  oxil::vfs::directory_iterator dir_begin(const oxil::Twine &Dir,
                                          std::error_code &EC) override {
    return Inner->dir_begin(Dir, EC);
  }
  std::error_code setCurrentWorkingDirectory(const oxil::Twine &P) override {
    return Inner->setCurrentWorkingDirectory(P);
  }
  oxil::ErrorOr<std::string> getCurrentWorkingDirectory() const override {
    return Inner->getCurrentWorkingDirectory();
  }
  std::error_code getRealPath(const oxil::Twine &Path,
                              oxil::SmallVectorImpl<char> &Out) const override {
    return Inner->getRealPath(Path, Out);
  }

  // Public so that tests can read them directly. They start empty for each test, because gtest
  // builds a new fixture every time.
  std::vector<int64_t> ReadSizes;
  unsigned StatusCalls = 0;
  unsigned OpenCalls = 0;

private:
  oxil::IntrusiveRefCntPtr<oxil::vfs::InMemoryFileSystem> Inner;
};

class FileManagerTest : public ::testing::Test {
protected:
  // The files are added after the manager is constructed, which works because the first lookup
  // comes later, in the test body.
  FileManagerTest() : FS(new RecordingFileSystem), FM(FileSystemOptions(), FS) {
    FS->add("/src/a.cc", "int a;\n");
    FS->add("/src/b.h", "int b;\n");
    FS->add("/src/sub/c.h", "int c;\n");
  }

  // Must stay declared before FM: members are initialised in declaration order, and FM's
  // initialiser uses FS.
  oxil::IntrusiveRefCntPtr<RecordingFileSystem> FS;
  FileManager FM;
};

// Turns a result into a plain number, with 0 for success, so that a table can hold successes and
// failures in one column.
int errorOf(const oxil::ErrorOr<const FileEntry *> &R) {
  return R ? 0 : R.getError().value();
}
int errorOf(const oxil::ErrorOr<const DirectoryEntry *> &R) {
  return R ? 0 : R.getError().value();
}

TEST_F(FileManagerTest, FailuresCarryTheirErrorNumbers) {
  struct Row {
    const char *Name;
    int Error;
  };
  // A trailing separator asks for a directory, so "/src/a.cc/" gives EISDIR although a.cc is a
  // regular file. An empty name is simply not found.
  const Row Files[] = {
      {"", ENOENT},         {"/src/a.cc/", EISDIR}, {"/src", EISDIR},
      {"/src/sub", EISDIR}, {"/src/none.cc", ENOENT}, {"/none/x.cc", ENOENT},
      {"/src/a.cc", 0},
  };
  for (const Row &R : Files)
    EXPECT_EQ(R.Error, errorOf(FM.getFile(R.Name))) << R.Name;

  // The reverse mismatch, a file looked up as a directory, gives ENOTDIR, while a missing path
  // still gives ENOENT.
  const Row Dirs[] = {
      {"/src", 0}, {"/src/", 0}, {"/", 0}, {"/src/a.cc", ENOTDIR},
      {"/nowhere", ENOENT},
  };
  for (const Row &R : Dirs)
    EXPECT_EQ(R.Error, errorOf(FM.getDirectory(R.Name))) << R.Name;

  // The three lookup styles report one failure differently: getFile returns an error code,
  // getFileRef carries an error object that has to be taken out, and the optional form drops the
  // reason.
  oxil::Expected<FileEntryRef> Ref = FM.getFileRef("/src/none.cc");
  ASSERT_FALSE(bool(Ref));
  EXPECT_EQ(ENOENT, oxil::errorToErrorCode(Ref.takeError()).value());
  EXPECT_FALSE(FM.getOptionalFileRef("/src/none.cc").hasValue());
}

TEST_F(FileManagerTest, DirectoriesIgnoreOneTrailingSeparator) {
  auto WithSep = FM.getDirectoryRef("/src/sub/");
  auto Without = FM.getDirectoryRef("/src/sub");
  ASSERT_TRUE(bool(WithSep));
  ASSERT_TRUE(bool(Without));
  // Addresses are compared, so two equal but separate entries would fail.
  EXPECT_EQ(&WithSep->getDirEntry(), &Without->getDirEntry());
  EXPECT_EQ("/src/sub", WithSep->getName().str());
  // The root keeps its separator, since removing it would leave an empty name.
  auto Root = FM.getDirectoryRef("/");
  ASSERT_TRUE(bool(Root));
  EXPECT_EQ("/", Root->getName().str());
  // The first name of a directory is kept.
  EXPECT_EQ("/src/sub", (*FM.getDirectory("/src/./sub"))->getName().str());
}

TEST_F(FileManagerTest, OneEntryPerFile) {
  const FileEntry *A = *FM.getFile("/src/a.cc");
  const FileEntry *B = *FM.getFile("/src/b.h");
  const FileEntry *A2 = *FM.getFile("/src/./a.cc");
  const FileEntry *C = *FM.getFile("/src/sub/c.h");
  EXPECT_EQ(A, A2);
  // The entry takes the last name it was looked up by, but no new number.
  EXPECT_EQ("/src/./a.cc", A->getName().str());
  // Numbers follow the order of first lookup. The "/src/./a.cc" lookup came third but reused entry
  // 0, so c.h gets 2 and the total is 3, not 4.
  EXPECT_EQ(0u, A->getUID());
  EXPECT_EQ(1u, B->getUID());
  EXPECT_EQ(2u, C->getUID());
  EXPECT_EQ(3u, FM.getNumUniqueRealFiles());
  // Six visible characters and the newline make 7 bytes.
  EXPECT_EQ(7, A->getSize());
  EXPECT_EQ("/src", A->getDir()->getName().str());
  EXPECT_EQ("/src/sub", C->getDir()->getName().str());
  // The real path keeps the plain spelling even though the entry's name has just changed to the
  // one with the dot.
  EXPECT_EQ("/src/a.cc", A->tryGetRealPathName().str());
  EXPECT_TRUE(A->isValid());
  EXPECT_FALSE(A->isNamedPipe());

  oxil::Expected<FileEntryRef> Ref = FM.getFileRef("/src/b.h");
  ASSERT_TRUE(bool(Ref));
  EXPECT_EQ("/src/b.h", Ref->getName().str());
  EXPECT_EQ(B, &Ref->getFileEntry());
}

TEST_F(FileManagerTest, CachedFailures) {
  // Baseline for the check further down that the counter moved at all. Without it, the equal
  // counts below would also hold if nothing were ever counted.
  unsigned Calls = FS->StatusCalls;
  EXPECT_EQ(ENOENT, errorOf(FM.getFile("/src/new.cc", false,
                                       /*CacheFailure=*/false)));
  // The failure was not remembered, so the next lookup goes back to the file system and finds the
  // new file.
  FS->add("/src/new.cc", "x");
  EXPECT_EQ(0, errorOf(FM.getFile("/src/new.cc", false, false)));

  EXPECT_EQ(ENOENT, errorOf(FM.getFile("/src/later.cc", false,
                                       /*CacheFailure=*/true)));
  // The file now exists, yet the remembered failure still wins below: with caching on, a miss
  // lasts even when the file appears later.
  FS->add("/src/later.cc", "x");
  unsigned Before = FS->StatusCalls;
  EXPECT_EQ(ENOENT, errorOf(FM.getFile("/src/later.cc")));
  EXPECT_EQ(Before, FS->StatusCalls); // answered from the cache
  EXPECT_GT(Before, Calls);

  // A missing directory answers for every file below it.
  EXPECT_EQ(ENOENT, errorOf(FM.getFile("/gone/one.cc")));
  // Taken again because the lookup of one.cc may itself query the file system. No call may follow
  // for two.cc, although that name has not been asked for before.
  Before = FS->StatusCalls;
  EXPECT_EQ(ENOENT, errorOf(FM.getFile("/gone/two.cc")));
  EXPECT_EQ(Before, FS->StatusCalls);
}

TEST_F(FileManagerTest, ReadingContents) {
  const FileEntry *A = *FM.getFile("/src/a.cc");
  auto Buf = FM.getBufferForFile(A);
  ASSERT_TRUE(bool(Buf));
  EXPECT_EQ("int a;\n", (*Buf)->getBuffer().str());
  auto Volatile = FM.getBufferForFile(A, /*isVolatile=*/true);
  ASSERT_TRUE(bool(Volatile));
  // The normal read passes the 7 bytes known from the entry. The volatile read passes -1, meaning
  // no size is given, because a remembered size may be stale for a file that can change.
  EXPECT_EQ((std::vector<int64_t>{7, -1}), FS->ReadSizes);
}

TEST_F(FileManagerTest, OpenFileKeepsTheHandle) {
  unsigned Opens = FS->OpenCalls;
  // Opening happens during the lookup, so the count rises by one before any content is read.
  const FileEntry *B = *FM.getFile("/src/b.h", /*OpenFile=*/true);
  EXPECT_EQ(Opens + 1, FS->OpenCalls);
  auto Buf = FM.getBufferForFile(B);
  ASSERT_TRUE(bool(Buf));
  EXPECT_EQ("int b;\n", (*Buf)->getBuffer().str());
  EXPECT_EQ(Opens + 1, FS->OpenCalls); // read through the kept handle
  auto Again = FM.getBufferForFile(B);
  ASSERT_TRUE(bool(Again));
  EXPECT_EQ(Opens + 2, FS->OpenCalls); // the handle was closed after reading
}

TEST_F(FileManagerTest, CountsLookups) {
  // These counters are static and keep running across managers and tests, so the test compares
  // differences and not absolute values.
  unsigned Lookups = FileManager::getNumFileLookups();
  unsigned Misses = FileManager::getNumFileCacheMisses();
  unsigned DirLookups = FileManager::getNumDirLookups();
  FM.getFile("/src/a.cc");
  FM.getFile("/src/a.cc");
  EXPECT_EQ(Lookups + 2, FileManager::getNumFileLookups());
  EXPECT_EQ(Misses + 1, FileManager::getNumFileCacheMisses());
  // Two file lookups cause one directory lookup, because the second is answered from the file
  // cache before the directory is needed.
  EXPECT_EQ(DirLookups + 1, FileManager::getNumDirLookups());
  EXPECT_GE(FileManager::getNumDirCacheMisses(), 1u);
}

TEST_F(FileManagerTest, PathsAndNames) {
  oxil::SmallString<64> Path("rel/x.cc");
  // The result says whether the path was changed. This manager was given default options, so the
  // relative path is left as it is.
  EXPECT_FALSE(FM.FixupRelativePath(Path)); // no working directory
  EXPECT_TRUE(FM.makeAbsolutePath(Path));
  EXPECT_TRUE(oxil::sys::path::is_absolute(Path.str()));

  // A second manager over the same file system, differing in its working directory. "sub/c.h"
  // becomes "/src/sub/c.h", and an absolute path is returned untouched with a false result.
  FileSystemOptions Opts;
  Opts.WorkingDir = "/src";
  FileManager WithDir(Opts, FS);
  oxil::SmallString<64> Rel("sub/c.h");
  EXPECT_TRUE(WithDir.FixupRelativePath(Rel));
  EXPECT_EQ("/src/sub/c.h", Rel.str().str());
  oxil::SmallString<64> Abs("/src/b.h");
  EXPECT_FALSE(WithDir.FixupRelativePath(Abs));
  // Relative names are found against the working directory.
  auto C = WithDir.getFile("sub/c.h");
  ASSERT_TRUE(bool(C));
  auto Buf = WithDir.getBufferForFile(*C);
  ASSERT_TRUE(bool(Buf));
  EXPECT_EQ("int c;\n", (*Buf)->getBuffer().str());

  const DirectoryEntry *Sub = *FM.getDirectory("/src/sub");
  EXPECT_EQ("/src/sub", FM.getCanonicalName(Sub).str());
  // Comparing the data pointers shows that the name is stored once and handed out again, so
  // callers get the same characters on repeated calls.
  EXPECT_EQ(FM.getCanonicalName(Sub).data(), FM.getCanonicalName(Sub).data());
}

} // namespace
