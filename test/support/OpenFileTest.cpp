/*
 * Opens files through openFile and judges the outcome with raw POSIX calls, so the function is not
 * used to check itself. The fixture supplies a temporary directory, with put() to prepare a file
 * and get() to read one back. One test runs through dispositions with the file present and absent;
 * the other reads access mode, inheritance and permission bits back from the descriptor.
 */
#include "support/FileSystem.h"

#include "support/Twine.h"

#include "test/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace oxil;
using namespace oxil::sys::fs;

namespace {

class OpenFileTest : public ::testing::Test {
protected:
  testsupport::TempDir Temp;
  // Initialised from Temp and therefore declared after it, as members are built in declaration
  // order.
  std::string Dir = Temp.path();
  void SetUp() override { ASSERT_FALSE(Dir.empty()); }
  // A failing ASSERT leaves only this helper: the test is marked as failed, but its caller carries
  // on.
  void put(const std::string &Name, const std::string &Text) {
    int FD = ::open((Dir + "/" + Name).c_str(), O_CREAT | O_TRUNC | O_WRONLY,
                    0644);
    ASSERT_GE(FD, 0);
    ASSERT_EQ(ssize_t(Text.size()), ::write(FD, Text.data(), Text.size()));
    ::close(FD);
  }
  // Returns at most 64 bytes, enough for the short texts used here. A file that cannot be opened
  // gives "<missing>", so a table row can expect absence.
  std::string get(const std::string &Name) {
    int FD = ::open((Dir + "/" + Name).c_str(), O_RDONLY);
    if (FD < 0)
      return "<missing>";
    char Buf[64];
    ssize_t N = ::read(FD, Buf, sizeof(Buf));
    ::close(FD);
    return std::string(Buf, N > 0 ? N : 0);
  }
};

TEST_F(OpenFileTest, Dispositions) {
  struct Row {
    bool Exists;
    CreationDisposition Disp;
    OpenFlags Flags;
    int Errno;          // 0 when the open succeeds
    const char *After;  // contents after writing "new"
  };
  // The old text has four bytes and the write three. "new!" therefore shows an open without
  // truncation, while "new" means that the file was emptied or freshly created.
  const Row Rows[] = {
      {true, CD_CreateAlways, OF_None, 0, "new"},
      {false, CD_CreateAlways, OF_None, 0, "new"},
      {true, CD_CreateNew, OF_None, EEXIST, "old!"},
      {false, CD_CreateNew, OF_None, 0, "new"},
      {true, CD_OpenExisting, OF_None, 0, "new!"},
      {false, CD_OpenExisting, OF_None, ENOENT, "<missing>"},
      {true, CD_OpenAlways, OF_None, 0, "new!"},
      {false, CD_OpenAlways, OF_None, 0, "new"},
      // Append ignores the disposition and creates when missing.
      {true, CD_CreateNew, OF_Append, 0, "old!new"},
      {false, CD_OpenExisting, OF_Append, 0, "new"},
  };
  int I = 0;
  for (const Row &R : Rows) {
    std::string Name = "f" + std::to_string(I++);
    if (R.Exists)
      put(Name, "old!");
    // Starting from a value that is not -1 shows that a failed open really overwrites FD.
    int FD = 7777;
    std::error_code EC = openFile(Twine(Dir) + "/" + Name, FD, R.Disp,
                                  FA_Write, R.Flags);
    EXPECT_EQ(R.Errno, EC.value()) << Name;
    if (!EC) {
      EXPECT_EQ(3, ::write(FD, "new", 3));
      ::close(FD);
    } else {
      EXPECT_EQ(-1, FD);
      EXPECT_EQ(std::generic_category(), EC.category());
    }
    EXPECT_EQ(R.After, get(Name)) << Name;
  }
}

TEST_F(OpenFileTest, AccessAndInheritance) {
  put("r", "abc");
  int FD;
  ASSERT_FALSE(openFile(Dir + "/r", FD, CD_OpenExisting, FA_Read, OF_None));
  EXPECT_EQ(O_RDONLY, fcntl(FD, F_GETFL) & O_ACCMODE);
  EXPECT_TRUE(fcntl(FD, F_GETFD) & FD_CLOEXEC);
  ::close(FD);

  ASSERT_FALSE(openFile(Dir + "/r", FD, CD_OpenExisting, FA_Read | FA_Write,
                        OF_ChildInherit));
  EXPECT_EQ(O_RDWR, fcntl(FD, F_GETFL) & O_ACCMODE);
  // Descriptors are closed on exec by default, as checked above; OF_ChildInherit turns that off.
  EXPECT_FALSE(fcntl(FD, F_GETFD) & FD_CLOEXEC);
  ::close(FD);

  // The permission bits pass through the umask.
  mode_t Old = umask(022);
  ASSERT_FALSE(openFile(Dir + "/p", FD, CD_CreateNew, FA_Write, OF_None, 0666));
  umask(Old);
  struct stat St;
  ASSERT_EQ(0, fstat(FD, &St));
  // 0666 without the 022 bits is 0644. Setting the mask by hand makes this independent of the one
  // the tests were started with.
  EXPECT_EQ(0644u, St.st_mode & 07777);
  ::close(FD);
}

} // namespace
