//===- TempDir.h - A fresh directory per test -------------------*- C++ -*-===//
//
// Tests that touch the real file system make a new directory under the
// system's temporary directory and remove it with everything in it.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_SUPPORT_TEMPDIR_H
#define QUORL_TEST_SUPPORT_TEMPDIR_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace testing_support {

class TempDir {
public:
  TempDir() {
    const char *Base = std::getenv("TMPDIR");
    std::string Model = std::string(Base && *Base ? Base : "/tmp") +
                        "/oxil-test-XXXXXX";
    char *Made = mkdtemp(&Model[0]);
    Path = Made ? Made : "";
  }
  ~TempDir() {
    if (!Path.empty())
      std::system(("rm -rf '" + Path + "'").c_str());
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &path() const { return Path; }
  std::string operator/(const std::string &Name) const {
    return Path + "/" + Name;
  }
  /// Writes Contents to the file Name inside the directory.
  std::string write(const std::string &Name, const std::string &Contents) const {
    std::string Full = *this / Name;
    std::ofstream Out(Full, std::ios::binary);
    Out << Contents;
    return Full;
  }

private:
  std::string Path;
};

} // namespace testing_support

#endif // QUORL_TEST_SUPPORT_TEMPDIR_H
