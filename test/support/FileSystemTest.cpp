/*
 * Runs the file system functions against real files, mostly inside a temporary directory made by
 * the test. Nearly all of them return a std::error_code, so EXPECT_FALSE means the call succeeded
 * and value() is compared with an errno constant; results come back through reference arguments.
 * Some tests change process-wide state, namely PWD, HOME and the current directory, and use guard
 * objects to put it back.
 */
#include "support/FileSystem.h"

#include "support/Path.h"
#include "support/SmallString.h"
#include "test/testsupport/ScopedEnv.h"
#include "test/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace oxil;
using namespace oxil::sys;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

TEST(FileSystemTest, StatusOfFilesLinksAndMissingPaths) {
  TempDir D;
  std::string F = D.write("f", "hello");
  fs::file_status S;
  ASSERT_FALSE(fs::status(F, S));
  EXPECT_EQ(fs::file_type::regular_file, S.type());
  EXPECT_EQ(5u, S.getSize());
  EXPECT_NE(fs::perms_not_known, S.permissions());

  // S still describes the regular file from the call above. A failed call has to overwrite it with
  // file_not_found and unknown permissions, not leave the old answer standing.
  EXPECT_EQ(ENOENT, fs::status(D / "missing", S).value());
  EXPECT_EQ(fs::file_type::file_not_found, S.type());
  EXPECT_EQ(fs::perms_not_known, S.permissions());

  ASSERT_EQ(0, symlink((D / "nowhere").c_str(), (D / "dangling").c_str()));
  // The last argument chooses whether links are followed. With true the absent target is reported;
  // with false the link itself is described, so the call succeeds.
  EXPECT_EQ(ENOENT, fs::status(D / "dangling", S, true).value());
  EXPECT_EQ(fs::file_type::file_not_found, S.type());
  EXPECT_FALSE(fs::status(D / "dangling", S, false));
  EXPECT_EQ(fs::file_type::symlink_file, S.type());

  fs::file_status Dir;
  ASSERT_FALSE(fs::status(D.path(), Dir));
  EXPECT_EQ(fs::file_type::directory_file, Dir.type());
  bool IsDir = false;
  EXPECT_FALSE(fs::is_directory(D.path(), IsDir));
  EXPECT_TRUE(IsDir);

  int FD = open(F.c_str(), O_RDONLY);
  fs::file_status ByFD;
  ASSERT_FALSE(fs::status(FD, ByFD));
  close(FD);
  fs::file_status ByName;
  fs::status(F, ByName);
  // The ID belongs to the file and not to the way it was reached, so the descriptor and the name
  // agree.
  EXPECT_EQ(ByName.getUniqueID(), ByFD.getUniqueID());
}

TEST(FileSystemTest, OpenDispositions) {
  TempDir D;
  std::string F = D / "f";
  // Neither a valid descriptor nor -1, so the -1 seen after the failed open must have been written
  // by openFile.
  int FD = -2;
  EXPECT_EQ(ENOENT, fs::openFile(F, FD, fs::CD_OpenExisting, fs::FA_Read,
                                 fs::OF_None)
                        .value());
  EXPECT_EQ(-1, FD);
  ASSERT_FALSE(fs::openFile(F, FD, fs::CD_CreateNew, fs::FA_Write, fs::OF_None));
  // Descriptors are close-on-exec unless OF_ChildInherit is given, which the last open in this
  // test does.
  EXPECT_EQ(FD_CLOEXEC, fcntl(FD, F_GETFD) & FD_CLOEXEC);
  ASSERT_EQ(3, write(FD, "abc", 3));
  fs::closeFile(FD);
  // Closing also resets the caller's variable to -1, so a stale number cannot be closed twice.
  EXPECT_EQ(-1, FD);
  EXPECT_EQ(EEXIST, fs::openFile(F, FD, fs::CD_CreateNew, fs::FA_Write,
                                 fs::OF_None)
                        .value());
  // Open always keeps the contents; append adds to them.
  ASSERT_FALSE(fs::openFile(F, FD, fs::CD_OpenAlways, fs::FA_Write,
                            fs::OF_Append));
  ASSERT_EQ(1, write(FD, "d", 1));
  fs::closeFile(FD);
  fs::file_status S;
  fs::status(F, S);
  // Three bytes from the first open plus one appended.
  EXPECT_EQ(4u, S.getSize());
  // CD_CreateAlways empties an existing file, so the size drops from 4 to 0 without any write.
  ASSERT_FALSE(fs::openFile(F, FD, fs::CD_CreateAlways, fs::FA_Write,
                            fs::OF_ChildInherit));
  EXPECT_EQ(0, fcntl(FD, F_GETFD) & FD_CLOEXEC);
  fs::closeFile(FD);
  fs::status(F, S);
  EXPECT_EQ(0u, S.getSize());
}

TEST(FileSystemTest, OpenForReadReportsRealPathAndReads) {
  TempDir D;
  std::string F = D.write("r", "0123456789");
  SmallString<128> Real;
  int FD;
  ASSERT_FALSE(fs::openFileForRead(F, FD, fs::OF_None, &Real));
  SmallString<128> Want;
  ASSERT_FALSE(fs::real_path(F, Want));
  // Compared with real_path and not with F, since the temporary directory may itself be reached
  // through a link.
  EXPECT_EQ(Want.str(), Real.str());
  char Buf[4];
  Expected<size_t> N = fs::readNativeFile(FD, Buf, 4);
  ASSERT_TRUE(bool(N));
  EXPECT_EQ(4u, *N);
  EXPECT_EQ("0123", std::string(Buf, 4));
  // Asks for 4 bytes at offset 8 of a 10-byte file. A short read is not an error: the count is 2,
  // and only the first two bytes of Buf are new.
  Expected<size_t> M = fs::readNativeFileSlice(FD, Buf, 4, 8);
  ASSERT_TRUE(bool(M));
  EXPECT_EQ(2u, *M);
  EXPECT_EQ("89", std::string(Buf, 2));
  fs::closeFile(FD);

  Expected<int> Missing = fs::openNativeFileForRead(D / "none");
  ASSERT_FALSE(bool(Missing));
  EXPECT_EQ(ENOENT, errorToErrorCode(Missing.takeError()).value());
}

TEST(FileSystemTest, RemoveRules) {
  TempDir D;
  // The second argument says whether a path that does not exist counts as success.
  EXPECT_FALSE(fs::remove(D / "missing", true));
  EXPECT_EQ(ENOENT, fs::remove(D / "missing", false).value());
  ASSERT_EQ(0, mkfifo((D / "fifo").c_str(), 0600));
  // A FIFO is refused with EPERM even though it exists and the test made it.
  EXPECT_EQ(EPERM, fs::remove(D / "fifo").value());
  std::string F = D.write("f", "x");
  EXPECT_FALSE(fs::remove(F));
  fs::file_status S;
  EXPECT_EQ(ENOENT, fs::status(F, S).value());
  EXPECT_FALSE(fs::create_directory(D / "sub"));
  // An existing directory is accepted by default and with true; only false turns it into EEXIST.
  EXPECT_FALSE(fs::create_directory(D / "sub", true));
  EXPECT_EQ(EEXIST, fs::create_directory(D / "sub", false).value());
  EXPECT_FALSE(fs::remove(D / "sub"));
}

TEST(FileSystemTest, AccessAndRename) {
  TempDir D;
  // Search permission on a directory does not count as execute access, so the result is EACCES.
  EXPECT_EQ(EACCES, fs::access(D.path(), fs::AccessMode::Execute).value());
  std::string F = D.write("script", "#!/bin/sh\n");
  EXPECT_FALSE(fs::can_execute(F));
  chmod(F.c_str(), 0755);
  EXPECT_TRUE(fs::can_execute(F));
  EXPECT_FALSE(fs::access(F, fs::AccessMode::Exist));
  EXPECT_FALSE(fs::rename(F, D / "moved"));
  // A true error code means failure here: the old name is gone after the rename.
  EXPECT_TRUE(bool(fs::access(F, fs::AccessMode::Exist)));
  EXPECT_FALSE(fs::access(D / "moved", fs::AccessMode::Exist));
}

TEST(FileSystemTest, MakeAbsolute) {
  struct Row {
    const char *CWD, *Path, *Expected;
  };
  // A relative path is put after the base, an absolute one ignores it, and an empty base leaves
  // the path as it was.
  const Row Rows[] = {
      {"/base", "a/b", "/base/a/b"},
      {"/base", "/x", "/x"},
      {"", "rel", "rel"},
  };
  for (const Row &R : Rows) {
    SmallString<64> P(R.Path);
    EXPECT_FALSE(fs::make_absolute(R.CWD, P));
    EXPECT_EQ(R.Expected, P.str());
  }
}

/// Restores PWD and the current directory.
class PwdGuard {
public:
  PwdGuard() : Pwd("PWD") {
    char Buf[4096];
    Cwd = getcwd(Buf, sizeof(Buf));
  }
  ~PwdGuard() {
    // Runs before the members are destroyed, so Cwd is still valid here and PWD is put back
    // afterwards.
    if (chdir(Cwd.c_str()) != 0)
      ADD_FAILURE() << "could not return to " << Cwd;
  }

private:
  ScopedEnv Pwd;
  std::string Cwd;
};

TEST(FileSystemTest, CurrentPathFollowsPwdWhenItNamesTheSameDirectory) {
  PwdGuard Guard;
  TempDir D;
  ASSERT_EQ(0, mkdir((D / "real").c_str(), 0755));
  ASSERT_EQ(0, symlink((D / "real").c_str(), (D / "link").c_str()));
  // Entered through the link, so the directory has two valid names: the link's, known only from
  // PWD, and the real path.
  ASSERT_FALSE(fs::set_current_path(D / "link"));
  SmallString<128> Real;
  fs::real_path(D / "real", Real);

  setenv("PWD", (D / "link").c_str(), 1);
  SmallString<128> Result;
  ASSERT_FALSE(fs::current_path(Result));
  EXPECT_EQ(D / "link", Result.str());

  // PWD is used only if it is absolute and names the current directory. Otherwise the result is
  // the real path, as in this case and the two after it.
  setenv("PWD", "relative", 1);
  ASSERT_FALSE(fs::current_path(Result));
  EXPECT_EQ(Real.str(), Result.str());

  setenv("PWD", D.path().c_str(), 1); // stale: another directory
  ASSERT_FALSE(fs::current_path(Result));
  EXPECT_EQ(Real.str(), Result.str());

  unsetenv("PWD");
  ASSERT_FALSE(fs::current_path(Result));
  EXPECT_EQ(Real.str(), Result.str());
}

TEST(FileSystemTest, RealPathAndTilde) {
  TempDir D;
  std::string F = D.write("f", "");
  ASSERT_EQ(0, symlink(F.c_str(), (D / "l").c_str()));
  SmallString<128> A, B;
  ASSERT_FALSE(fs::real_path(D / "l", A));
  ASSERT_FALSE(fs::real_path(F, B));
  EXPECT_EQ(B.str(), A.str());
  // Starts with contents to show that an empty path succeeds and clears the output.
  SmallString<128> Empty("junk");
  EXPECT_FALSE(fs::real_path("", Empty));
  EXPECT_TRUE(Empty.empty());
  EXPECT_EQ(ENOENT, fs::real_path("~nosuchuser-oxil/x", A, true).value());

  ScopedEnv Home("HOME");
  // With HOME at the temporary directory, "~/f" expands to F and so resolves to the same path as
  // B.
  setenv("HOME", D.path().c_str(), 1);
  SmallString<128> T;
  EXPECT_FALSE(fs::real_path("~/f", T, true));
  EXPECT_EQ(B.str(), T.str());
}

TEST(FileSystemTest, UniqueFiles) {
  TempDir D;
  SmallString<128> Path;
  int FD;
  ASSERT_FALSE(fs::createUniqueFile(D / "name-%%%%%%%%", FD, Path));
  fs::closeFile(FD);
  StringRef Name = path::filename(Path);
  // Each % becomes one lowercase hex digit, so the name is 5 + 8 = 13 characters.
  ASSERT_EQ(13u, Name.size());
  EXPECT_TRUE(Name.startswith("name-"));
  for (char C : Name.substr(5))
    EXPECT_TRUE((C >= '0' && C <= '9') || (C >= 'a' && C <= 'f')) << Name.str();
  fs::file_status S;
  // The file must exist on disk, not just the name.
  EXPECT_FALSE(fs::status(Path, S));

  // A missing directory fails at once, not after many tries.
  EXPECT_EQ(ENOENT,
            fs::createUniqueFile(D / "no/such/x-%%%%", FD, Path).value());

  std::set<std::string> Seen;
  for (int I = 0; I != 20; ++I) {
    SmallString<64> P;
    // Makes up a name without creating a file; false leaves it relative.
    fs::createUniquePath("t-%%%%%%%%", P, false);
    Seen.insert(std::string(P.str()));
  }
  // Eight hex digits allow about 4.3 billion names, so repeats are very unlikely; the bound still
  // tolerates four among the 20.
  EXPECT_GT(Seen.size(), 15u);

  SmallString<64> Abs;
  fs::createUniquePath("rel-%%", Abs, true);
  EXPECT_TRUE(path::is_absolute(Abs));
}

TEST(FileSystemTest, DirectoryIteration) {
  TempDir D;
  std::error_code EC;
  fs::directory_iterator Empty(D.path(), EC);
  EXPECT_FALSE(EC);
  // The "." and ".." entries are skipped, so an empty directory starts out equal to the end
  // iterator.
  EXPECT_EQ(fs::directory_iterator(), Empty);

  D.write("a", "1");
  D.write("b", "2");
  mkdir((D / "c").c_str(), 0755);
  // A set, because directories list their entries in no fixed order.
  std::set<std::string> Names;
  std::set<int> Types;
  for (fs::directory_iterator I(D.path(), EC), E; I != E; I.increment(EC)) {
    ASSERT_FALSE(EC);
    Names.insert(std::string(path::filename(I->path())));
    EXPECT_EQ(D.path(), path::parent_path(I->path()).str());
    if (path::filename(I->path()) == "c")
      EXPECT_EQ(fs::file_type::directory_file, I->type());
    else
      EXPECT_EQ(fs::file_type::regular_file, I->type());
  }
  EXPECT_EQ((std::set<std::string>{"a", "b", "c"}), Names);

  fs::directory_iterator Missing(D / "missing", EC);
  EXPECT_EQ(ENOENT, EC.value());
  // A failed open gives the end iterator as well as the code, so a loop over it would run zero
  // times.
  EXPECT_EQ(fs::directory_iterator(), Missing);
}

TEST(FileSystemTest, MappedRegionAndExecutable) {
  TempDir D;
  std::string F = D.write("m", std::string(8192, 'z'));
  int FD = open(F.c_str(), O_RDONLY);
  std::error_code EC;
  {
    fs::mapped_file_region R(FD, fs::mapped_file_region::readonly, 8192, 0, EC);
    ASSERT_FALSE(EC);
    // The last valid index of the 8192 mapped bytes.
    EXPECT_EQ('z', R.const_data()[8191]);
    EXPECT_EQ(8192u, R.size());
  }
  close(FD);
  // A mapping's file offset must be a multiple of the page size; offset 0 above meets this.
  EXPECT_EQ(int(sysconf(_SC_PAGESIZE)), fs::mapped_file_region::alignment());

  std::string Exe = fs::getMainExecutable(nullptr, nullptr);
  EXPECT_TRUE(path::is_absolute(Exe)) << Exe;
  EXPECT_TRUE(fs::can_execute(Exe));

  bool Local = false;
  // Checks just that the query succeeds, since the answer depends on where the machine keeps
  // temporary files.
  EXPECT_FALSE(fs::is_local(D.path(), Local));
}

} // namespace
