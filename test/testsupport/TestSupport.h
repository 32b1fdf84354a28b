//===- TestSupport.h - The helpers every layer's tests share ----*- C++ -*-===//
//
// The test-support library: one copy of each helper the unit tests of every
// layer use, in namespace testsupport, included from the repository root
// ("test/testsupport/TestSupport.h", or one of the headers below). It is
// linked into every <dir>_tests binary.
//
//   TempDir.h        a fresh directory under $TMPDIR, removed with its
//                    contents; writes files (making parent directories)
//   Files.h          readFile, writeFile
//   ChildProcess.h   runInChild (a body in a forked child), runProgram (an
//                    executable), expectInChild (gtest assertions inside a
//                    child), parseArgs; output of both streams captured
//   ScopedEnv.h      an environment variable restored when the scope ends
//   TextMatchers.h   EXPECT_TEXT_EQ / textEquals (exact text, unified diff on
//                    mismatch), exactly (a pattern matching one text only),
//                    unifiedDiff, visible
//   Golden.h         the golden-file runner: NAME.in -> NAME.expected, with
//                    side files; QUORL_UPDATE_GOLDEN=1 rewrites expectations
//   ColorStream.h    a string stream that shows colour changes as markers
//   SourceFixture.h  a source manager, diagnostics and a rewriter over the
//                    real file system (rewrite layer and above only; not
//                    included here)
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_TESTSUPPORT_TESTSUPPORT_H
#define QUORL_TEST_TESTSUPPORT_TESTSUPPORT_H

#include "test/testsupport/ChildProcess.h"
#include "test/testsupport/ColorStream.h"
#include "test/testsupport/Files.h"
#include "test/testsupport/Golden.h"
#include "test/testsupport/ScopedEnv.h"
#include "test/testsupport/TempDir.h"
#include "test/testsupport/TextMatchers.h"

#endif // QUORL_TEST_TESTSUPPORT_TESTSUPPORT_H
