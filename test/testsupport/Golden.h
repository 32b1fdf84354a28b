//===- Golden.h - Whole-output tests against files --------------*- C++ -*-===//
//
// A golden directory holds cases as files named after the case:
//
//   NAME.in        the input (required; it makes NAME a case)
//   NAME.expected  the output the input must give, byte for byte
//   NAME.<ext>     optional side files the producer reads, e.g. NAME.style
//                  (a style), NAME.args (arguments, one a line), NAME.env
//
// A test hands the directory and a producer, a callback that turns one
// case into its output, to runGoldenDirectory: every case's output is
// compared with its NAME.expected and a mismatch fails with a unified diff.
// The producer may also check properties of the output itself (with EXPECT_*),
// and may fail the case with ADD_FAILURE().
//
//   TEST(FormatGoldenTest, Cpp) {
//     testsupport::runGoldenDirectory(
//         std::string(QUORL_TEST_SOURCE_DIR) + "/cpp",
//         [](const testsupport::GoldenCase &C) {
//           return formatWith(C.Input, C.side("style"));
//         });
//   }
//
// Or one test per case: INSTANTIATE_TEST_SUITE_P over goldenCaseNames(Dir),
// named by goldenTestName, with checkGoldenCase(Dir, Name, Producer) in the
// body.
//
// Run with QUORL_UPDATE_GOLDEN=1 in the environment to write every output to
// its NAME.expected instead of comparing (a new case needs only NAME.in);
// review the change with git diff before committing it.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_TESTSUPPORT_GOLDEN_H
#define QUORL_TEST_TESTSUPPORT_GOLDEN_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

/// One case of a golden directory.
struct GoldenCase {
  std::string Dir;   // the directory, as given
  std::string Name;  // NAME
  std::string Input; // the contents of NAME.in

  /// Dir/NAME.Ext.
  std::string path(const std::string &Ext) const;
  /// Whether the side file NAME.Ext exists.
  bool hasSide(const std::string &Ext) const;
  /// The contents of NAME.Ext; empty when there is none.
  std::string side(const std::string &Ext) const;
  /// The lines of NAME.Ext without their newlines (for NAME.args and
  /// NAME.env: one argument or NAME=VALUE entry a line); empty lines are
  /// dropped.
  std::vector<std::string> sideLines(const std::string &Ext) const;
};

/// Turns a case into the output to compare with NAME.expected.
using GoldenProducer = std::function<std::string(const GoldenCase &)>;

/// Whether QUORL_UPDATE_GOLDEN is set (to anything but "" or "0").
bool updatingGolden();

/// The names of the cases of Dir (every NAME.in), sorted.
std::vector<std::string> goldenCaseNames(const std::string &Dir);

/// A test name for a case name: letters and digits kept, anything else "_".
std::string goldenTestName(const std::string &CaseName);

/// Loads the case NAME of Dir (its NAME.in must exist).
GoldenCase loadGoldenCase(const std::string &Dir, const std::string &Name);

/// Success when Actual equals the contents of ExpectedPath; else a failure
/// with a unified diff (a missing file counts as empty). While updating,
/// writes Actual to ExpectedPath instead and succeeds.
::testing::AssertionResult matchesGoldenFile(const std::string &ExpectedPath,
                                             const std::string &Actual);

/// Produces the case Name of Dir and checks it against NAME.expected.
void checkGoldenCase(const std::string &Dir, const std::string &Name,
                     const GoldenProducer &Produce);

/// Checks every case of Dir; fails when Dir has no case, or when a
/// NAME.expected has no NAME.in beside it.
void runGoldenDirectory(const std::string &Dir, const GoldenProducer &Produce);

} // namespace testsupport

#endif // QUORL_TEST_TESTSUPPORT_GOLDEN_H
