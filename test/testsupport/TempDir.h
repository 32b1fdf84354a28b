//===- TempDir.h - A fresh directory per test -------------------*- C++ -*-===//
//
// Tests that touch the real file system make a new directory under the
// temporary directory ($TMPDIR, else /tmp) and remove it with everything in
// it. This is the only place that names the directory's template.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_TESTSUPPORT_TEMPDIR_H
#define QUORL_TEST_TESTSUPPORT_TEMPDIR_H

#include <string>

namespace testsupport {

/// The temporary directory the tests use: $TMPDIR when set and not empty,
/// else /tmp.
std::string tempDirectoryRoot();

class TempDir {
public:
  /// Makes the directory; path() is empty when that failed.
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &path() const { return Path; }
  /// The path of Name inside the directory (nothing is created).
  std::string operator/(const std::string &Name) const {
    return Path + "/" + Name;
  }
  /// Writes Contents to the file Name inside the directory, making the
  /// directories on its way; returns the file's path.
  std::string write(const std::string &Name, const std::string &Contents) const;
  /// Makes the directory Name (and its parents) inside; returns its path.
  std::string makeDir(const std::string &Name) const;

private:
  std::string Path;
};

} // namespace testsupport

#endif // QUORL_TEST_TESTSUPPORT_TEMPDIR_H
