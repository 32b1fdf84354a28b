/*
 * Checks page size, environment lookup, random numbers and the search for an executable by name.
 * The search test fills a temporary directory with an executable, a plain file and a directory,
 * then reaches it through PATH or through an explicit list. Both tests change environment
 * variables, each after creating a guard for the name.
 */
#include "support/Process.h"
#include "support/Program.h"

#include "test/testsupport/ScopedEnv.h"
#include "test/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace oxil;
using namespace oxil::sys;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

TEST(ProcessTest, PageSizeAndEnvironment) {
  Expected<unsigned> PageSize = Process::getPageSize();
  ASSERT_TRUE(bool(PageSize));
  EXPECT_EQ(unsigned(sysconf(_SC_PAGESIZE)), *PageSize);
  EXPECT_EQ(*PageSize, Process::getPageSizeEstimate());

  ScopedEnv Guard("OXIL_TEST_VARIABLE");
  unsetenv("OXIL_TEST_VARIABLE");
  EXPECT_FALSE(Process::GetEnv("OXIL_TEST_VARIABLE").hasValue());
  // A variable set to an empty string counts as present, unlike an unset one.
  setenv("OXIL_TEST_VARIABLE", "", 1);
  Optional<std::string> Empty = Process::GetEnv("OXIL_TEST_VARIABLE");
  ASSERT_TRUE(Empty.hasValue());
  EXPECT_EQ("", *Empty);
  setenv("OXIL_TEST_VARIABLE", "v", 1);
  EXPECT_EQ("v", *Process::GetEnv("OXIL_TEST_VARIABLE"));

  // Not a proof of randomness: two draws in a row are rarely equal.
  uint32_t A = Process::GetRandomNumber(), B = Process::GetRandomNumber(),
           C = Process::GetRandomNumber();
  // Fails only when three draws agree, so one chance repeat is tolerated.
  EXPECT_FALSE(A == B && B == C);
}

TEST(ProgramTest, FindProgramByName) {
  TempDir D;
  std::string Exe = D.write("tool", "#!/bin/sh\n");
  chmod(Exe.c_str(), 0755);
  D.write("plain", "not executable");
  // The directory has execute bits too, so permission bits alone cannot decide what counts as a
  // program.
  mkdir((D / "dirtool").c_str(), 0755);

  ScopedEnv Guard("PATH");
  // The outer colons add empty entries before and after the real directory.
  setenv("PATH", (":" + D.path() + ":").c_str(), 1);
  ErrorOr<std::string> Found = findProgramByName("tool");
  ASSERT_TRUE(bool(Found));
  EXPECT_EQ(Exe, *Found);
  EXPECT_EQ(ENOENT, findProgramByName("plain").getError().value());
  EXPECT_EQ(ENOENT, findProgramByName("dirtool").getError().value());

  // A name with a "/" is a path, whether or not it exists.
  ErrorOr<std::string> Slash = findProgramByName("no/such/prog");
  ASSERT_TRUE(bool(Slash));
  EXPECT_EQ("no/such/prog", *Slash);

  // Explicit directories replace the search path.
  std::vector<StringRef> Dirs = {"/nonexistent", D.path()};
  // PATH no longer leads to the tool, so a hit must come from Dirs, past its nonexistent first
  // entry.
  setenv("PATH", "/bin", 1);
  ErrorOr<std::string> Explicit = findProgramByName("tool", Dirs);
  ASSERT_TRUE(bool(Explicit));
  EXPECT_EQ(Exe, *Explicit);

  unsetenv("PATH");
  EXPECT_EQ(ENOENT, findProgramByName("tool").getError().value());
}

} // namespace
