/*
 * Checks two kinds of virtual file system behind a common interface: a tree held in memory and the
 * one on disk. The in-memory tests add files from buffers, then query them by status, open and
 * iteration, covering path spelling, conflicts, identity and the working directory. The disk tests
 * write into a temporary directory and expect matching answers. Calls that return an error code
 * are checked with EXPECT_FALSE or ASSERT_FALSE, where false means success; an ErrorOr is true
 * when it holds a value.
 */
#include "support/VirtualFileSystem.h"

#include "support/Path.h"
#include "test/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <set>
#include <unistd.h>

using namespace oxil;
namespace fs = oxil::sys::fs;
using testsupport::TempDir;

namespace {

// Callers pass string literals, so the bytes outlive the buffer even if it only refers to them.
// The fixed identifier lets a test tell the buffer's own name from the path it was added under.
std::unique_ptr<MemoryBuffer> buf(StringRef Text) {
  return MemoryBuffer::getMemBuffer(Text, "buffer-name");
}

TEST(InMemoryFileSystemTest, AddFileMakesDirectories) {
  vfs::InMemoryFileSystem FS;
  // Only the file is added; "a" and "a/b" come into being on the way, with permissions 0777.
  ASSERT_TRUE(FS.addFile("a/b/c.txt", 0, buf("text")));
  ErrorOr<vfs::Status> Dir = FS.status("a/b");
  ASSERT_TRUE(bool(Dir));
  EXPECT_TRUE(Dir->isDirectory());
  EXPECT_EQ("a/b", Dir->getName().str());
  EXPECT_EQ(fs::perms(0777), Dir->getPermissions());

  ErrorOr<vfs::Status> File = FS.status("a/b/c.txt");
  ASSERT_TRUE(bool(File));
  EXPECT_EQ("a/b/c.txt", File->getName().str());
  EXPECT_EQ(4u, File->getSize());
  EXPECT_EQ(fs::file_type::regular_file, File->getType());

  // The same name through a "." component finds it in a normalising tree.
  ErrorOr<vfs::Status> Dotted = FS.status("./a/b/c.txt");
  ASSERT_TRUE(bool(Dotted));
  // The status carries the name as it was asked for, "./" included, though it describes the same
  // entry.
  EXPECT_EQ("./a/b/c.txt", Dotted->getName().str());
  EXPECT_TRUE(Dotted->equivalent(*File));

  // With normalising off, "." is looked up like any other component, and no entry has that name.
  vfs::InMemoryFileSystem Literal(false);
  ASSERT_TRUE(Literal.addFile("a/b/c.txt", 0, buf("text")));
  EXPECT_EQ(ENOENT, Literal.status("./a/b/c.txt").getError().value());
}

TEST(InMemoryFileSystemTest, Conflicts) {
  vfs::InMemoryFileSystem FS;
  ASSERT_TRUE(FS.addFile("/x/f", 0, buf("one")));
  // Adding the same path again succeeds only if the content is equal. Different content is refused
  // and the first text stays, as the read below confirms.
  EXPECT_TRUE(FS.addFile("/x/f", 0, buf("one")));
  EXPECT_FALSE(FS.addFile("/x/f", 0, buf("two")));
  // A file cannot become a parent directory, so this add fails and the later status of the path
  // gives ENOENT.
  EXPECT_FALSE(FS.addFile("/x/f/g", 0, buf("under a file")));
  EXPECT_FALSE(FS.addFile("", 0, buf("empty")));
  ErrorOr<std::unique_ptr<MemoryBuffer>> B = FS.getBufferForFile("/x/f");
  ASSERT_TRUE(bool(B));
  EXPECT_EQ("one", (*B)->getBuffer().str());
  EXPECT_EQ("buffer-name", (*B)->getBufferIdentifier().str());
  EXPECT_EQ(ENOENT, FS.status("/x/f/g").getError().value());
  EXPECT_EQ(ENOENT, FS.status("/y").getError().value());
}

TEST(InMemoryFileSystemTest, LeadingDoubleSlashIsTheRoot) {
  // As on a real file system, "//name" is the top-level "name", in both
  // kinds of tree; three slashes already were.
  for (bool Normalized : {true, false}) {
    SCOPED_TRACE(Normalized);
    vfs::InMemoryFileSystem FS(Normalized);
    ASSERT_TRUE(FS.addFile("/a.h", 0, buf("top")));
    // Added with two slashes and found below with one, so both spellings must lead to the same
    // tree.
    ASSERT_TRUE(FS.addFile("//d/b.h", 0, buf("under d")));
    for (const char *Name : {"//a.h", "/a.h", "///a.h"}) {
      SCOPED_TRACE(Name);
      ErrorOr<vfs::Status> S = FS.status(Name);
      ASSERT_TRUE(bool(S));
      EXPECT_EQ(Name, S->getName().str());
      EXPECT_EQ(3u, S->getSize());
      EXPECT_TRUE(bool(FS.openFileForRead(Name)));
    }
    EXPECT_TRUE(bool(FS.status("/d/b.h")));
    EXPECT_TRUE(bool(FS.status("//d")));
    // Shows that "d" was kept as a directory: had it been swallowed as part of the "//" prefix,
    // b.h would sit at the top level.
    EXPECT_EQ(ENOENT, FS.status("//b.h").getError().value());
  }
}

TEST(InMemoryFileSystemTest, OpenAndIterate) {
  vfs::InMemoryFileSystem FS;
  FS.addFile("/d/one", 0, buf("1"));
  FS.addFile("/d/two", 0, buf("22"));
  FS.addFile("/d/sub/three", 0, buf("333"));

  // A directory has a status but cannot be opened for reading.
  EXPECT_EQ(EINVAL, FS.openFileForRead("/d").getError().value());
  ErrorOr<std::unique_ptr<vfs::File>> F = FS.openFileForRead("/d/two");
  ASSERT_TRUE(bool(F));
  EXPECT_EQ("/d/two", (*F)->getName().get());
  EXPECT_FALSE((*F)->close());

  std::error_code EC;
  // The failure is reported through EC alone, so the returned iterator is ignored.
  FS.dir_begin("/d/one", EC);
  EXPECT_EQ(ENOTDIR, EC.value());
  // A map makes the comparison independent of the order in which entries are visited. A
  // default-constructed iterator marks the end. Only direct children appear: "/d/sub" is listed,
  // "three" inside it is not.
  std::map<std::string, fs::file_type> Seen;
  for (vfs::directory_iterator I = FS.dir_begin("/d", EC), E; I != E;
       I.increment(EC))
    Seen[std::string(I->path())] = I->type();
  EXPECT_EQ((std::map<std::string, fs::file_type>{
                {"/d/one", fs::file_type::regular_file},
                {"/d/sub", fs::file_type::directory_file},
                {"/d/two", fs::file_type::regular_file}}),
            Seen);

  // The recursive walk goes down into "/d" and "/d/sub" but does not report its starting point
  // "/".
  std::set<std::string> All;
  for (vfs::recursive_directory_iterator I(FS, "/", EC), E; I != E;
       I.increment(EC))
    All.insert(std::string(I->path()));
  EXPECT_EQ((std::set<std::string>{"/d", "/d/one", "/d/two", "/d/sub",
                                   "/d/sub/three"}),
            All);
}

TEST(InMemoryFileSystemTest, UniqueIdsAndWorkingDirectory) {
  vfs::InMemoryFileSystem FS;
  FS.addFile("/p", 0, buf("p"));
  FS.addFile("/q", 0, buf("q"));
  fs::UniqueID P = FS.status("/p")->getUniqueID();
  fs::UniqueID Q = FS.status("/q")->getUniqueID();
  // Files in the tree share one device number, the largest uint64_t, so the file number has to
  // tell them apart.
  EXPECT_EQ(~uint64_t(0), P.getDevice());
  EXPECT_EQ(P.getDevice(), Q.getDevice());
  EXPECT_NE(P.getFile(), Q.getFile());

  SmallString<64> Real;
  // No working directory is set yet, so a relative name cannot be resolved and gives EPERM.
  EXPECT_EQ(EPERM, FS.getRealPath("x", Real).value());
  EXPECT_EQ("", FS.getCurrentWorkingDirectory().get());
  // Accepted although nothing exists under "/w" yet; the real path of "x" is likewise formed
  // without such a file.
  EXPECT_FALSE(FS.setCurrentWorkingDirectory("/w"));
  EXPECT_EQ("/w", FS.getCurrentWorkingDirectory().get());
  EXPECT_FALSE(FS.getRealPath("x", Real));
  EXPECT_EQ("/w/x", Real.str());
  ASSERT_TRUE(FS.addFile("rel", 0, buf("r")));
  EXPECT_TRUE(bool(FS.status("/w/rel")));
  EXPECT_TRUE(bool(FS.status("rel")));
  // Resolved against "/w" and then reduced, giving "/w" again even though "sub" does not exist.
  EXPECT_FALSE(FS.setCurrentWorkingDirectory("sub/.."));
  EXPECT_EQ("/w", FS.getCurrentWorkingDirectory().get());
  // Starts as true so that the check below passes only if the call really writes false.
  bool Local = true;
  EXPECT_FALSE(FS.isLocal("/p", Local));
  EXPECT_FALSE(Local);
}

TEST(InMemoryFileSystemTest, ToString) {
  vfs::InMemoryFileSystem FS;
  FS.addFile("/a/b", 0, buf("x"));
  // Each level indents by two more spaces, starting at two for the root, and prints full paths and
  // not just the last component.
  EXPECT_EQ("\n  /\n    /a\n      /a/b\n", FS.toString());
}

TEST(RealFileSystemTest, StatusOpenAndIterate) {
  TempDir D;
  D.write("f", "real bytes");
  IntrusiveRefCntPtr<vfs::FileSystem> FS = vfs::getRealFileSystem();
  // Repeated calls hand out the same shared object, so state kept in it is seen by all its users.
  EXPECT_EQ(FS.get(), vfs::getRealFileSystem().get());
  ErrorOr<vfs::Status> S = FS->status(D / "f");
  ASSERT_TRUE(bool(S));
  EXPECT_EQ(D / "f", S->getName().str());
  EXPECT_EQ(10u, S->getSize());
  ErrorOr<std::unique_ptr<MemoryBuffer>> B = FS->getBufferForFile(D / "f");
  ASSERT_TRUE(bool(B));
  EXPECT_EQ("real bytes", (*B)->getBuffer().str());
  EXPECT_EQ(ENOENT, FS->status(D / "g").getError().value());

  std::error_code EC;
  vfs::directory_iterator I = FS->dir_begin(D.path(), EC);
  ASSERT_FALSE(EC);
  // The directory holds one file, so the iterator starts off the end and one increment reaches it;
  // "." and ".." are not reported.
  ASSERT_NE(vfs::directory_iterator(), I);
  EXPECT_EQ(D / "f", I->path().str());
  EXPECT_EQ(fs::file_type::regular_file, I->type());
  I.increment(EC);
  EXPECT_EQ(vfs::directory_iterator(), I);
}

TEST(RealFileSystemTest, OwnWorkingDirectory) {
  TempDir D;
  D.write("f", "x");
  std::unique_ptr<vfs::FileSystem> FS = vfs::createPhysicalFileSystem();
  // Tried first with a regular file, which must be refused with ENOTDIR.
  EXPECT_EQ(ENOTDIR, FS->setCurrentWorkingDirectory(D / "f").value());
  ASSERT_FALSE(FS->setCurrentWorkingDirectory(D.path()));
  EXPECT_EQ(D.path(), FS->getCurrentWorkingDirectory().get());
  EXPECT_TRUE(bool(FS->status("f")));
  // The path is both input and output: makeAbsolute rewrites it in place, putting the working
  // directory in front.
  SmallString<128> Abs("f");
  ASSERT_FALSE(FS->makeAbsolute(Abs));
  EXPECT_EQ(D / "f", Abs.str());
}

} // namespace
