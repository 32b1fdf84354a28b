//===- PathUnix.cpp - Platform queries behind the path grammar ------------===//

#include "support/Unix/PathUnix.h"

#include <pwd.h>
#include <unistd.h>

using namespace oxil;

// Answers home-directory queries from the password database. Each string is copied out because
// getpwuid and getpwnam return a record that later calls may overwrite; without an entry, Result
// stays untouched and false comes back.
bool sys::platform::userHomeDirectory(std::string &Result) {
  struct passwd *PW = getpwuid(getuid());
  if (!PW || !PW->pw_dir)
    return false;
  Result = PW->pw_dir;
  return true;
}

bool sys::platform::namedUserHomeDirectory(const std::string &User,
                                       std::string &Result) {
  struct passwd *PW = getpwnam(User.c_str());
  if (!PW || !PW->pw_dir)
    return false;
  Result = PW->pw_dir;
  return true;
}

bool sys::platform::perUserDirectory(bool, SmallVectorImpl<char> &) {
  return false;
}
