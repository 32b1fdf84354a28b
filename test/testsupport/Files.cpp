/*
 * Reads and writes whole files in binary mode through standard streams, reporting failure by
 * return value.
 */
#include "test/testsupport/Files.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace testsupport {

// Out is left as it was when the file cannot be opened.
bool readFile(const std::string &Path, std::string &Out) {
  std::ifstream In(Path, std::ios::binary);
  if (!In)
    return false;
  std::ostringstream S;
  S << In.rdbuf();
  Out = S.str();
  return true;
}

std::string readFile(const std::string &Path) {
  std::string Out;
  readFile(Path, Out);
  return Out;
}

bool writeFile(const std::string &Path, const std::string &Text) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out << Text;
  // Closing flushes the last buffered bytes, so a write error at that point still shows in the
  // result.
  Out.close();
  return bool(Out);
}

bool exists(const std::string &Path) {
  struct stat St;
  return ::stat(Path.c_str(), &St) == 0;
}

} // namespace testsupport
