//===- SortIncludesToolTest.cpp - Include sorting through the program -----===//
//
// The program sorts includes and imports before it formats, under the
// style's SortIncludes or the -sort-includes switch, and carries the
// cursor through both.
//
//===----------------------------------------------------------------------===//

#include "test/testsupport/ChildProcess.h"

#include "gtest/gtest.h"

#include <string>
#include <vector>

using testsupport::ChildResult;

namespace {

ChildResult run(const std::vector<std::string> &Args,
                const std::string &Stdin) {
  std::vector<std::string> Argv = {QUORL_TOOL_PATH};
  Argv.insert(Argv.end(), Args.begin(), Args.end());
  return testsupport::runProgram(QUORL_TOOL_PATH, Argv, {}, Stdin);
}

struct SortRow {
  std::vector<std::string> Args;
  std::string Stdin;
  std::string Out;
};

TEST(SortIncludesToolTest, SortsBeforeFormatting) {
  const std::string Includes = "#include \"b.h\"\n#include \"a.h\"\n";
  const std::string Sorted = "#include \"a.h\"\n#include \"b.h\"\n";
  const SortRow Rows[] = {
      {{"-style=OXIL"}, Includes, Sorted},
      {{"-style=OXIL", "-sort-includes=false"}, Includes, Includes},
      {{"-style={BasedOnStyle: OXIL, SortIncludes: false}"}, Includes,
       Includes},
      {{"-style={BasedOnStyle: OXIL, SortIncludes: false}", "-sort-includes"},
       Includes, Sorted},
      // Formatting disabled still sorts.
      {{"-style={BasedOnStyle: OXIL, DisableFormat: true}"},
       "#include \"b.h\"\n#include  \"a.h\"\n",
       "#include  \"a.h\"\n#include \"b.h\"\n"},
      // "none" turns sorting off too.
      {{"-style=none"}, Includes, Includes},
      // The cursor on "a" of the second line moves with its line.
      {{"-style=OXIL", "-cursor=26"}, Includes,
       "{ \"Cursor\": 11, \"IncompleteFormat\": false }\n" + Sorted},
      {{"-style=Google", "-assume-filename=A.java"},
       "import b.B;\nimport static a.A.f;\n\nclass A {}\n",
       "import static a.A.f;\n\nimport b.B;\n\nclass A {}\n"},
      {{"-style=Google", "-assume-filename=a.js"},
       "import {b} from 'b';\nimport {a} from 'a';\n\nlet x;\n",
       "import {a} from 'a';\nimport {b} from 'b';\n\nlet x;\n"},
  };
  for (const SortRow &Row : Rows) {
    std::string Trace;
    for (const std::string &A : Row.Args)
      Trace += " " + A;
    SCOPED_TRACE("quorl-format" + Trace);
    ChildResult Result = run(Row.Args, Row.Stdin);
    EXPECT_EQ(Row.Out, Result.Out);
    EXPECT_EQ("", Result.Err);
    EXPECT_EQ(0, Result.Status);
  }
}

} // namespace
