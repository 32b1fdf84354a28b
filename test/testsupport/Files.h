//===- Files.h - Whole-file reads and writes for tests ----------*- C++ -*-===//

#ifndef QUORL_TEST_TESTSUPPORT_FILES_H
#define QUORL_TEST_TESTSUPPORT_FILES_H

#include <string>

namespace testsupport {

/// The whole contents of a file, byte for byte; empty when it cannot be
/// read.
std::string readFile(const std::string &Path);

/// True when Path could be read; its contents then go to Out.
bool readFile(const std::string &Path, std::string &Out);

/// Replaces Path's contents with Text; false when it cannot be written.
bool writeFile(const std::string &Path, const std::string &Text);

/// True when Path names an existing file or directory.
bool exists(const std::string &Path);

} // namespace testsupport

#endif // QUORL_TEST_TESTSUPPORT_FILES_H
