/*
 * Gives each test a directory of its own: the constructor makes a uniquely named one, write and
 * makeDir fill it, and the destructor deletes the tree after giving its owner the permissions
 * back. Path ties these together. It stays empty when creation fails, and the destructor then
 * touches nothing.
 */
#include "test/testsupport/TempDir.h"

#include "test/testsupport/Files.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace testsupport {

std::string tempDirectoryRoot() {
  const char *Base = std::getenv("TMPDIR");
  return Base && *Base ? Base : "/tmp";
}

TempDir::TempDir() {
  std::string Model = tempDirectoryRoot() + "/quorl-test-XXXXXX";
  // mkdtemp overwrites the six X characters in place, so it needs Model's own buffer.
  if (char *Made = ::mkdtemp(&Model[0]))
    Path = Made;
}

TempDir::~TempDir() {
  if (Path.empty())
    return;
  std::error_code EC;
  // Tests take write or search permission away from files they make; give
  // it back so everything can go.
  std::filesystem::permissions(Path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, EC);
  // An entry gets its permissions before increment descends into it, so a locked directory is
  // readable by then. Symbolic links are left out because permissions would follow them to their
  // targets.
  for (auto I = std::filesystem::recursive_directory_iterator(
           Path, std::filesystem::directory_options::skip_permission_denied,
           EC);
       !EC && I != std::filesystem::recursive_directory_iterator();
       I.increment(EC))
    if (!I->is_symlink())
      std::filesystem::permissions(I->path(),
                                   std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, EC);
  std::filesystem::remove_all(Path, EC);
}

std::string TempDir::makeDir(const std::string &Name) const {
  std::string Full = *this / Name;
  std::error_code EC;
  std::filesystem::create_directories(Full, EC);
  return Full;
}

std::string TempDir::write(const std::string &Name,
                           const std::string &Contents) const {
  std::string Full = *this / Name;
  std::filesystem::path Parent = std::filesystem::path(Full).parent_path();
  std::error_code EC;
  std::filesystem::create_directories(Parent, EC);
  writeFile(Full, Contents);
  return Full;
}

} // namespace testsupport
