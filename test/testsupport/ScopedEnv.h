//===- ScopedEnv.h - Restoring an environment variable ----------*- C++ -*-===//
//
// Tests that set environment variables restore them when they end, so the
// order in which tests run never matters.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_TESTSUPPORT_SCOPEDENV_H
#define QUORL_TEST_TESTSUPPORT_SCOPEDENV_H

#include <cstdlib>
#include <string>

namespace testsupport {

class ScopedEnv {
public:
  explicit ScopedEnv(const char *Name) : Name(Name) {
    if (const char *V = std::getenv(Name)) {
      Had = true;
      Old = V;
    }
  }
  ~ScopedEnv() {
    if (Had)
      setenv(Name, Old.c_str(), 1);
    else
      unsetenv(Name);
  }
  ScopedEnv(const ScopedEnv &) = delete;
  ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
  const char *Name;
  bool Had = false;
  std::string Old;
};

} // namespace testsupport

#endif // QUORL_TEST_TESTSUPPORT_SCOPEDENV_H
