//===- Program.cpp - Finding programs on the search path ------------------===//

#include "support/Program.h"

#include "support/FileSystem.h"
#include "support/Path.h"
#include "support/SmallString.h"
#include "support/SmallVector.h"

#include <cerrno>
#include <cstdlib>

using namespace oxil;

// Joins a bare name to one directory after another and returns the first result that can_execute
// accepts, so directory order decides between duplicates. A non-empty Paths replaces PATH
// entirely; with neither, the list stays empty and the result is ENOENT.
ErrorOr<std::string> sys::findProgramByName(StringRef Name,
                                            const std::vector<StringRef> &Paths) {
  // A name with a directory part is used as a path, as shells do.
  if (Name.find('/') != StringRef::npos)
    return std::string(Name);

  SmallVector<StringRef, 16> EnvironmentPaths;
  if (Paths.empty()) {
    if (const char *PathEnv = std::getenv("PATH")) {
      StringRef Rest(PathEnv);
      while (!Rest.empty()) {
        std::pair<StringRef, StringRef> Split = Rest.split(':');
        // Empty components are dropped, so "/bin::/usr/bin" gives two directories and the gap does
        // not mean the current directory.
        if (!Split.first.empty())
          EnvironmentPaths.push_back(Split.first);
        Rest = Split.second;
      }
    }
  } else {
    EnvironmentPaths.append(Paths.begin(), Paths.end());
  }

  for (StringRef Dir : EnvironmentPaths) {
    if (Dir.empty())
      continue;
    SmallString<128> FilePath(Dir);
    path::append(FilePath, Name);
    if (fs::can_execute(FilePath))
      return std::string(FilePath.str());
  }
  return std::error_code(ENOENT, std::generic_category());
}
