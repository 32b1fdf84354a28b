//===- TextMatchers.h - Comparing texts exactly -----------------*- C++ -*-===//
//
// Formatter output, listings and messages are compared byte for byte. On a
// mismatch the failure shows a unified diff with invisible characters made
// visible, so a trailing blank or a missing final newline is plain to see.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_TESTSUPPORT_TEXTMATCHERS_H
#define QUORL_TEST_TESTSUPPORT_TEXTMATCHERS_H

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

/// Text with tabs, carriage returns, other control bytes and trailing
/// blanks shown as escapes ("\t", "\r", "\x01", "\x20" for a blank ending a
/// line); newlines stay.
std::string visible(const std::string &Text);

/// A unified diff (three lines of context) that turns Expected into Actual,
/// under the header lines "--- ExpectedName" and "+++ ActualName"; empty
/// when the texts are equal. A last line without a newline is marked
/// "\ No newline at end of file".
std::string unifiedDiff(const std::string &Expected, const std::string &Actual,
                        const std::string &ExpectedName = "expected",
                        const std::string &ActualName = "actual");

/// Success when the texts are equal byte for byte; else a failure holding
/// the visible unified diff. Use through EXPECT_TEXT_EQ / ASSERT_TEXT_EQ.
::testing::AssertionResult textEquals(const char *ExpectedExpr,
                                      const char *ActualExpr,
                                      const std::string &Expected,
                                      const std::string &Actual);

/// A pattern (for EXPECT_EXIT, EXPECT_DEATH or ContainsRegex) that matches
/// exactly Text and nothing more.
std::string exactly(const std::string &Text);

} // namespace testsupport

#define EXPECT_TEXT_EQ(Expected, Actual)                                       \
  EXPECT_PRED_FORMAT2(::testsupport::textEquals, Expected, Actual)
#define ASSERT_TEXT_EQ(Expected, Actual)                                       \
  ASSERT_PRED_FORMAT2(::testsupport::textEquals, Expected, Actual)

#endif // QUORL_TEST_TESTSUPPORT_TEXTMATCHERS_H
