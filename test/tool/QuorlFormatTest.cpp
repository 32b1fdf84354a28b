//===- QuorlFormatTest.cpp - The quorl-format program end to end ---------===//
//
// Runs the built program with arguments, files in a temporary directory and
// standard input, and checks standard output, standard error, the exit
// status and the files afterwards.
//
//===----------------------------------------------------------------------===//

#include "test/testsupport/ChildProcess.h"
#include "test/testsupport/Files.h"
#include "test/testsupport/Golden.h"
#include "test/testsupport/TempDir.h"

#include "gtest/gtest.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::ChildResult;
using testsupport::TempDir;

namespace {

// Replaces every "%T" by the temporary directory.
std::string expand(std::string Text, const std::string &Dir) {
  // The search goes on behind the inserted text, so a "%T" within Dir itself is not expanded again
  // and the loop ends. With an empty Dir the marker is just removed.
  for (size_t At = Text.find("%T"); At != std::string::npos;
       At = Text.find("%T", At + Dir.size()))
    Text.replace(At, 2, Dir);
  return Text;
}

// Starts the program with its own path as argument zero, then Args with "%T" filled in; Stdin goes
// in as it stands. Callers that leave Dir empty cannot use the marker, since it would vanish.
ChildResult run(const std::vector<std::string> &Args,
                const std::string &Stdin = "",
                const std::string &Dir = "") {
  std::vector<std::string> Argv = {QUORL_TOOL_PATH};
  for (const std::string &A : Args)
    Argv.push_back(expand(A, Dir));
  return testsupport::runProgram(QUORL_TOOL_PATH, Argv, {}, Stdin);
}

// One run and what it must give. Args, Out and Err may use "%T", which is expanded once the row's
// directory exists; Stdin may not. Out and Err are compared as whole texts, so an extra message
// fails the row too.
struct Row {
  std::vector<std::string> Args;
  std::string Stdin;
  std::string Out;
  std::string Err;
  int Status;
};

// Each row runs in a fresh directory holding these files.
void writeFiles(const TempDir &Dir) {
  Dir.write("a.cpp", "int x;\n");
  Dir.write("b.cpp", "int y;\n");
  Dir.write("a.java", "class A {}\n");
  Dir.write("empty.cpp", "");
  // The hex escape ends at the i of int, which is no hex digit; a letter from a to f there would
  // be taken into it.
  Dir.write("bom16.cpp", "\xFE\xFFint x;\n");
  Dir.write("bom8.cpp", "\xEF\xBB\xBFint x;\n");
  Dir.write("args.rsp", "-style=Google\n-dump-config\n");
  Dir.write("style.rsp", "-style=Nonsense\n");
  Dir.write("messy.cpp", "int  x ;\nint   y;\n");
  // This configuration file lies in a subdirectory, so %T/style/x.cpp finds GNU while files
  // directly under %T do not see it.
  Dir.write("style/.quorl-format", "BasedOnStyle: GNU\n");
}

// A new TempDir per row keeps one row's files from affecting the next; it is removed at the end of
// each pass. The checks are EXPECTs, so a failing row is reported and the rest still run.
void checkRows(const std::vector<Row> &Rows) {
  for (const Row &R : Rows) {
    TempDir Dir;
    writeFiles(Dir);
    std::string Trace;
    for (const std::string &A : R.Args)
      Trace += " " + A;
    SCOPED_TRACE("quorl-format" + Trace);
    ChildResult Result = run(R.Args, R.Stdin, Dir.path());
    EXPECT_EQ(Result.Out, expand(R.Out, Dir.path()));
    EXPECT_EQ(Result.Err, expand(R.Err, Dir.path()));
    EXPECT_EQ(Result.Status, R.Status);
  }
}

// The element is left open here: rows add an optional cursor, the replacements and then the
// closing tag, in that order.
const std::string Envelope =
    "<?xml version='1.0'?>\n"
    "<replacements xml:space='preserve' incomplete_format='false'>\n";

// The nonempty input is already in shape, so the successful rows show the frame of an output form
// alone: the text comes back as it was, the cursor keeps its offset, and the XML holds no
// replacement.
TEST(QuorlFormatTest, StandardInputAndOutputForms) {
  checkRows({
      {{"-style=OXIL"}, "int x;\n", "int x;\n", "", 0},
      // Empty input: nothing at all, in every form.
      {{"-style=OXIL"}, "", "", "", 0},
      {{"-style=OXIL", "-output-replacements-xml"}, "", "", "", 0},
      {{"-style=OXIL", "-cursor=3"}, "", "", "", 0},
      {{"-style=OXIL", "-n", "-Werror"}, "", "", "", 0},
      {{"-style=OXIL", "-cursor=3"},
       "int x;\n",
       "{ \"Cursor\": 3, \"IncompleteFormat\": false }\nint x;\n",
       "",
       0},
      {{"-style=OXIL", "-output-replacements-xml"},
       "int x;\n",
       Envelope + "</replacements>\n",
       "",
       0},
      {{"-style=OXIL", "-output-replacements-xml", "-cursor=2"},
       "int x;\n",
       Envelope + "<cursor>2</cursor>\n</replacements>\n",
       "",
       0},
      // Standard input cannot be edited in place, but may give XML.
      {{"-style=OXIL", "-i"},
       "int x;\n",
       "",
       "error: cannot use -i when reading from stdin.\n",
       1},
      {{"-style=OXIL", "-i", "-output-replacements-xml"},
       "int x;\n",
       Envelope + "</replacements>\n",
       "",
       0},
      {{"-style=OXIL", "-i", "-"},
       "int x;\n",
       "",
       "error: cannot use -i when reading from stdin.\n",
       1},
      // A dry run without needed changes succeeds, even with -Werror.
      {{"-style=OXIL", "--dry-run", "-Werror"}, "int x;\n", "", "", 0},
      {{"-style=OXIL", "-n", "-output-replacements-xml"}, "int x;\n", "", "",
       0},
      {{"-style=OXIL", "-assume-filename=A.java"}, "int x;\n", "int x;\n", "",
       0},
  });
}

TEST(QuorlFormatTest, Ranges) {
  // Fourteen bytes in two lines of seven, already in shape. Valid offsets therefore end at 13, and
  // offset plus length may reach 14 but not pass it: 3 + 11 is accepted, 3 + 12 is refused.
  const std::string Text = "int x;\nint y;\n";
  // The sum 1 + 4294967295 must be reported as 4294967296; in 32 bits it would wrap to 0 and pass
  // the check. A lone -offset or a lone -length is allowed, but with more than one of either the
  // counts must agree. An end line past the text, such as 99, is accepted.
  checkRows({
      {{"-style=OXIL", "-lines=1:1"}, Text, Text, "", 0},
      {{"-style=OXIL", "-lines=2:2", "-lines=1:2"}, Text, Text, "", 0},
      {{"-style=OXIL", "-lines=0x1:0x2"}, Text, Text, "", 0},
      {{"-style=OXIL", "-lines=1:99"}, Text, Text, "", 0},
      {{"-style=OXIL", "-lines=1:1", "-offset=0"},
       Text,
       "",
       "error: cannot use -lines with -offset/-length\n",
       1},
      {{"-style=OXIL", "-lines=1:1", "-length=1"},
       Text,
       "",
       "error: cannot use -lines with -offset/-length\n",
       1},
      {{"-style=OXIL", "-lines=a:3"},
       Text,
       "",
       "error: invalid <start line>:<end line> pair\n",
       1},
      {{"-style=OXIL", "-lines=3"},
       Text,
       "",
       "error: invalid <start line>:<end line> pair\n",
       1},
      {{"-style=OXIL", "-lines=1:4294967296"},
       Text,
       "",
       "error: invalid <start line>:<end line> pair\n",
       1},
      {{"-style=OXIL", "-lines=2:1"},
       Text,
       "",
       "error: start line should be less than end line\n",
       1},
      // Line 0 has no position: a failure without a message.
      {{"-style=OXIL", "-lines=0:1"}, Text, "", "", 1},
      {{"-style=OXIL", "-lines=0:0"}, Text, "", "", 1},
      {{"-style=OXIL", "-offset=3"}, Text, Text, "", 0},
      {{"-style=OXIL", "-offset=3", "-length=11"}, Text, Text, "", 0},
      {{"-style=OXIL", "-length=14"}, Text, Text, "", 0},
      {{"-style=OXIL", "-offset=14"},
       Text,
       "",
       "error: offset 14 is outside the file\n",
       1},
      {{"-style=OXIL", "-offset=3", "-length=12"},
       Text,
       "",
       "error: invalid length 12, offset + length (15) is outside the file.\n",
       1},
      {{"-style=OXIL", "-offset=1", "-length=4294967295"},
       Text,
       "",
       "error: invalid length 4294967295, offset + length (4294967296) is "
       "outside the file.\n",
       1},
      {{"-style=OXIL", "-offset=0", "-offset=1", "-length=1"},
       Text,
       "",
       "error: number of -offset and -length arguments must match.\n",
       1},
      {{"-style=OXIL", "-length=1", "-length=2"},
       Text,
       "",
       "error: number of -offset and -length arguments must match.\n",
       1},
      {{"-style=OXIL", "-offset=0", "%T/a.cpp"}, "", "int x;\n", "", 0},
      {{"-style=OXIL", "-offset=0", "%T/a.cpp", "%T/b.cpp"},
       "",
       "",
       "error: -offset, -length and -lines can only be used for single "
       "file.\n",
       1},
      {{"-style=OXIL", "-lines=1:1", "%T/a.cpp", "%T/b.cpp"},
       "",
       "",
       "error: -offset, -length and -lines can only be used for single "
       "file.\n",
       1},
  });
}

TEST(QuorlFormatTest, FilesAndTheirErrors) {
  // Out holds the text of the files that worked, and one failure is enough for status 1. The UTF-8
  // mark is accepted and stays in the output, while UTF-16 marks are refused in either byte order.
  // The row with @%T/style.rsp must end in the same message as the bad -style given directly.
  checkRows({
      {{"-style=OXIL", "%T/a.cpp"}, "", "int x;\n", "", 0},
      {{"-style=OXIL", "%T/a.cpp", "%T/b.cpp"}, "", "int x;\nint y;\n", "", 0},
      {{"-style=OXIL", "%T/empty.cpp"}, "", "", "", 0},
      // A failing file does not stop the others.
      {{"-style=OXIL", "%T/missing.cpp", "%T/b.cpp"},
       "",
       "int y;\n",
       "No such file or directory\n",
       1},
      {{"-style=OXIL", "-verbose", "%T/missing.cpp", "%T/b.cpp"},
       "",
       "int y;\n",
       "Formatting %T/missing.cpp\nNo such file or directory\n"
       "Formatting %T/b.cpp\n",
       1},
      {{"-style=OXIL", "-i", "%T/missing.cpp"},
       "",
       "",
       "No such file or directory\n",
       1},
      // Standard input is not reported by -verbose.
      {{"-style=OXIL", "-verbose"}, "int x;\n", "int x;\n", "", 0},
      {{"-style=OXIL", "%T/bom16.cpp"},
       "",
       "",
       "error: encoding with unsupported byte order mark \"UTF-16 (BE)\" "
       "detected in file '%T/bom16.cpp'.\n",
       1},
      {{"-style=OXIL"},
       "\xFF\xFEx",
       "",
       "error: encoding with unsupported byte order mark \"UTF-16 (LE)\" "
       "detected.\n",
       1},
      {{"-style=OXIL", "%T/bom8.cpp"}, "", "\xEF\xBB\xBFint x;\n", "", 0},
      {{"-style=OXIL", "-assume-filename="},
       "int x;\n",
       "",
       "error: empty filenames are not allowed\n",
       1},
      // Names the in-memory setup cannot hold are refused, not a crash.
      {{"-style=OXIL", "-assume-filename=."},
       "int x;\n",
       "",
       "error: invalid file name for standard input: .\n",
       1},
      {{"-style=OXIL", "-assume-filename=dir/"},
       "int x;\n",
       "",
       "error: invalid file name for standard input: dir/\n",
       1},
      {{"-style=OXIL", "-assume-filename=dir/", "-output-replacements-xml"},
       "int x;\n",
       Envelope + "</replacements>\n",
       "",
       0},
      {{"-style=Nonsense", "%T/a.cpp"}, "", "", "Invalid value for -style\n",
       1},
      {{"-fallback-style=Nonsense", "-style=OXIL", "%T/a.cpp"},
       "",
       "",
       "Invalid fallback style \"Nonsense\n",
       1},
      {{"-style={Language: Java}", "%T/a.cpp"},
       "",
       "",
       "Error parsing -style: Unsuitable\n",
       1},
      {{"@%T/style.rsp", "%T/a.cpp"}, "", "", "Invalid value for -style\n", 1},
  });
}

// The blank before the newline is part of the version text and must match. A missing file fails
// under -dump-config too, although nothing would be formatted.
TEST(QuorlFormatTest, VersionAndDumpConfigErrors) {
  checkRows({
      {{"--version"}, "", "quorl-format version 10.0.1 \n", "", 0},
      {{"-dump-config", "-style=Nonsense"}, "", "",
       "Invalid value for -style\n", 1},
      {{"-dump-config", "%T/missing.cpp"}, "", "",
       "No such file or directory\n", 1},
  });
}

// -dump-config prints what the library prints for the style, and finds the
// language from the first file, from standard input's assumed name, or from
// "<stdin>" without reading anything.
TEST(QuorlFormatTest, DumpConfigOfThePredefinedStyles) {
  const std::string Dumps = std::string(QUORL_SOURCE_ROOT) +
                            "/test/format/StyleDumps/";
  for (const std::string &Name : testsupport::goldenCaseNames(Dumps)) {
    SCOPED_TRACE(Name);
    testsupport::GoldenCase C = testsupport::loadGoldenCase(Dumps, Name);
    // Cuts the newlines at the end of the input: for "Google\n" the last other character is at 5,
    // so six characters stay. If there is no other character, npos + 1 wraps to 0 and Style is
    // empty.
    std::string Style = C.Input.substr(0, C.Input.find_last_not_of("\n") + 1);
    // The program prints one newline more than the stored dump holds.
    std::string Expected = C.side("expected") + "\n";
    // The case name, such as google.java, serves as the assumed file name, so its ending picks the
    // language.
    ChildResult Result = run({"-dump-config", "-style=" + Style,
                              "-assume-filename=" + Name});
    EXPECT_EQ(Result.Out, Expected);
    EXPECT_EQ(Result.Err, "");
    EXPECT_EQ(Result.Status, 0);
  }

  TempDir Dir;
  writeFiles(Dir);
  // Dump names the stored listing to expect. With a.java before a.cpp the first file decides,
  // giving google.java. Java text on standard input without an assumed name still gives
  // google.cpp. args.rsp supplies both -style=Google and -dump-config.
  struct DumpRow {
    std::vector<std::string> Args;
    std::string Stdin;
    std::string Dump;
  } Rows[] = {
      {{"-dump-config", "-style=Google", "%T/a.java", "%T/a.cpp"}, "",
       "google.java"},
      {{"-dump-config", "-style=Google", "-assume-filename=x.java", "-"},
       "class A {}\n", "google.java"},
      {{"-dump-config", "-style=Google"}, "class A {}\n", "google.cpp"},
      {{"@%T/args.rsp"}, "", "google.cpp"},
      {{"-dump-config", "-style=Mozilla", "%T/a.java"}, "", "mozilla.java"},
  };
  for (const DumpRow &R : Rows) {
    SCOPED_TRACE(R.Args.back());
    ChildResult Result = run(R.Args, R.Stdin, Dir.path());
    EXPECT_EQ(Result.Out,
              testsupport::readFile(Dumps + R.Dump + ".expected") + "\n");
    EXPECT_EQ(Result.Status, 0);
  }
}

TEST(QuorlFormatTest, DumpConfigFindsTheConfigurationFile) {
  TempDir Dir;
  Dir.write("sub/.quorl-format", "BasedOnStyle: WebKit\n");
  Dir.write("sub/x.cpp", "int x;\n");
  // No -style is given, so the style comes from the file next to x.cpp, and the result must equal
  // the stored WebKit dump for C++.
  ChildResult Result = run({"-dump-config", "%T/sub/x.cpp"}, "", Dir.path());
  EXPECT_EQ(Result.Status, 0);
  EXPECT_EQ(Result.Out,
            testsupport::readFile(std::string(QUORL_SOURCE_ROOT) +
                                  "/test/format/StyleDumps/webkit.cpp.expected") +
                "\n");

  // The same path now holds a section for Java alone. That does not serve a C++ file, and the run
  // must fail with a message naming the configuration file rather than dump another style.
  Dir.write("sub/.quorl-format", "Language: Java\n");
  Result = run({"-dump-config", "%T/sub/x.cpp"}, "", Dir.path());
  EXPECT_EQ(Result.Status, 1);
  EXPECT_EQ(Result.Out, "");
  EXPECT_EQ(Result.Err, "Configuration file(s) do(es) not support C++: " +
                            Dir.path() + "/sub/.quorl-format\n");
}

// Text that needs three changes under the base style.
const std::string Messy = "int  x ;\nint   y;\n";
const std::string Tidy = "int x;\nint y;\n";
// Offsets count bytes of Messy before any change. The first line has blanks at 3, 4 and 6; the
// second starts at 9, so its three blanks begin at 12.
const std::string MessyReplacements =
    "<replacement offset='3' length='2'> </replacement>\n"
    "<replacement offset='6' length='1'></replacement>\n"
    "<replacement offset='12' length='3'> </replacement>\n";

// Builds the diagnostic text for one change. Kind begins with a blank, as it follows a colon
// directly. Column counts from 1 and places the caret: 4 gives three blanks and then ^. It must
// not be 0, since Column - 1 would wrap, and it has to agree with the column in Where.
std::string warning(const std::string &Kind, const std::string &Where,
                    const std::string &Line, unsigned Column) {
  return Where + ":" + Kind + ": code should be quorl-formatted "
                              "[-Wquorl-format-violations]\n" +
         Line + "\n" + std::string(Column - 1, ' ') + "^\n";
}

TEST(QuorlFormatTest, OutputsOfNeededChanges) {
  const std::string W1 = warning(" warning", "<stdin>:1:4", "int  x ;", 4);
  const std::string W2 = warning(" warning", "<stdin>:1:7", "int  x ;", 7);
  const std::string W3 = warning(" warning", "<stdin>:2:4", "int   y;", 4);
  const std::string E1 = warning(" error", "<stdin>:1:4", "int  x ;", 4);
  const std::string E2 = warning(" error", "<stdin>:1:7", "int  x ;", 7);
  // The cursor at 14 lies in the blanks replaced from 12 on. The two earlier changes take away one
  // byte each, so it lands on 12 - 2 = 10, the blank in the second line of Tidy. -ferror-limit
  // holds for warnings as well. Needed changes give status 1 only with -Werror, and switching the
  // warning off silences the messages but leaves that status.
  checkRows({
      {{"-style=OXIL"}, Messy, Tidy, "", 0},
      {{"-style=OXIL", "%T/messy.cpp"}, "", Tidy, "", 0},
      {{"-style=OXIL", "-output-replacements-xml"},
       Messy,
       Envelope + MessyReplacements + "</replacements>\n",
       "",
       0},
      {{"-style=OXIL", "-output-replacements-xml", "-cursor=14"},
       Messy,
       Envelope + "<cursor>10</cursor>\n" + MessyReplacements +
           "</replacements>\n",
       "",
       0},
      {{"-style=OXIL", "-cursor=14"},
       Messy,
       "{ \"Cursor\": 10, \"IncompleteFormat\": false }\n" + Tidy,
       "",
       0},
      // Line breaks in replacement texts are character references.
      {{"-style=OXIL", "-output-replacements-xml"},
       "int x; int y;\r\n",
       Envelope +
           "<replacement offset='6' length='1'>&#13;&#10;</replacement>\n"
           "</replacements>\n",
       "",
       0},
      // Only the ranges asked for change.
      {{"-style=OXIL", "-lines=2:2"}, Messy, "int  x ;\nint y;\n", "", 0},
      {{"-style=OXIL", "-offset=9", "-output-replacements-xml"},
       Messy,
       Envelope +
           "<replacement offset='12' length='3'> </replacement>\n"
           "</replacements>\n",
       "",
       0},
      // Dry runs: one diagnostic per change, at its place in the input.
      {{"-style=OXIL", "-n"}, Messy, "", W1 + W2 + W3, 0},
      {{"-style=OXIL", "--dry-run", "-output-replacements-xml"},
       Messy,
       "",
       W1 + W2 + W3,
       0},
      {{"-style=OXIL", "-n", "-Werror"}, Messy, "", E1 + E2 +
           warning(" error", "<stdin>:2:4", "int   y;", 4), 1},
      {{"-style=OXIL", "-n", "-Werror", "-ferror-limit=2"}, Messy, "",
       E1 + E2, 1},
      {{"-style=OXIL", "-n", "-ferror-limit=1"}, Messy, "", W1, 0},
      {{"-style=OXIL", "-n", "-Wno-quorl-format-violations", "-Werror"},
       Messy, "", "", 1},
      {{"-style=OXIL", "-n", "-Wquorl-format-violations=false"}, Messy, "",
       "", 0},
      {{"-style=OXIL", "-n", "-fno-color-diagnostics", "%T/messy.cpp"},
       "",
       "",
       warning(" warning", "%T/messy.cpp:1:4", "int  x ;", 4) +
           warning(" warning", "%T/messy.cpp:1:7", "int  x ;", 7) +
           warning(" warning", "%T/messy.cpp:2:4", "int   y;", 4),
       0},
      // Without a configuration file on the way up, the fallback style.
      {{"-assume-filename=%T/x.cpp"}, Messy, Tidy, "", 0},
      {{"-fallback-style=none", "-assume-filename=%T/x.cpp"}, Messy, Messy,
       "", 0},
      {{"-fallback-style=none", "%T/messy.cpp"}, "", Messy, "", 0},
      // The assumed name picks the language and the style search.
      {{"-style=file", "-assume-filename=%T/style/x.cpp"},
       "int f() { return 1; }\n",
       "int\nf ()\n{\n  return 1;\n}\n",
       "",
       0},
  });
}

TEST(QuorlFormatTest, InPlaceWritesEveryChangedFile) {
  TempDir Dir;
  std::string A = Dir.write("a.cpp", Messy);
  std::string B = Dir.write("b.cpp", "int   z;\n");
  std::string Same = Dir.write("same.cpp", Tidy);
  std::string Target = Dir.write("target.cpp", Messy);
  ASSERT_EQ(symlink("target.cpp", (Dir / "link.cpp").c_str()), 0);
  // Neither mode is the 0600 that mkstemp gives a new file, so a rewritten file left with a
  // temporary's mode would be noticed.
  ASSERT_EQ(chmod(A.c_str(), 0640), 0);
  ASSERT_EQ(chmod(Target.c_str(), 0604), 0);

  // Same needs no change and stands between files that do, which shows that the run goes on past
  // it.
  ChildResult Result =
      run({"-style=OXIL", "-i", A, B, Same, Dir / "link.cpp"});
  EXPECT_EQ(Result.Status, 0);
  EXPECT_EQ(Result.Out, "");
  EXPECT_EQ(Result.Err, "");
  EXPECT_EQ(testsupport::readFile(A), Tidy);
  EXPECT_EQ(testsupport::readFile(B), "int z;\n");
  EXPECT_EQ(testsupport::readFile(Same), Tidy);
  EXPECT_EQ(testsupport::readFile(Target), Tidy);

  struct stat St;
  ASSERT_EQ(stat(A.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 07777, 0640u);
  // The link stays a link; its target got the text and keeps its bits.
  ASSERT_EQ(lstat((Dir / "link.cpp").c_str(), &St), 0);
  EXPECT_TRUE(S_ISLNK(St.st_mode));
  ASSERT_EQ(stat(Target.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 07777, 0604u);
}

// A file whose new text cannot be written fails; the others are still
// written. A name at the length limit leaves no room for the temporary
// file's suffix.
TEST(QuorlFormatTest, InPlaceWriteFailureGoesOnWithTheOtherFiles) {
  TempDir Dir;
  // The name has 250 + 4 = 254 bytes, within the usual limit of 255. The suffix begins with "-",
  // which uses up the last byte, so any further character makes the name too long.
  std::string Long = Dir.write(std::string(250, 'l') + ".cpp", Messy);
  std::string Small = Dir.write("small.cpp", "int  y;\n");
  ChildResult Result = run({"-style=OXIL", "-i", Long, Small});
  EXPECT_EQ(Result.Status, 1);
  EXPECT_EQ(Result.Out, "");
  // Position 0 means that standard error begins with this message. The comparison stops at "-",
  // leaving the rest of the temporary's name open.
  EXPECT_EQ(Result.Err.find("error: unable to make temporary file: " + Long +
                            "-"),
            0u)
      << Result.Err;
  // The failure gives one line, and the file that worked gives none.
  EXPECT_EQ(std::count(Result.Err.begin(), Result.Err.end(), '\n'), 1)
      << Result.Err;
  EXPECT_EQ(testsupport::readFile(Long), Messy);
  EXPECT_EQ(testsupport::readFile(Small), "int y;\n");
}

// A file that needs no change is not written at all.
TEST(QuorlFormatTest, InPlaceLeavesUnchangedFilesAlone) {
  TempDir Dir;
  std::string Path = Dir.write("a.cpp", "int x;\n");
  struct stat Before;
  ASSERT_EQ(stat(Path.c_str(), &Before), 0);
  ChildResult Result = run({"-style=OXIL", "-i", Path});
  EXPECT_EQ(Result.Status, 0);
  EXPECT_EQ(Result.Out, "");
  EXPECT_EQ(Result.Err, "");
  struct stat After;
  ASSERT_EQ(stat(Path.c_str(), &After), 0);
  // A file replaced by renaming would have a new inode, and one written in place a new
  // modification time. The nanoseconds matter because both steps can fall within one second.
  EXPECT_EQ(After.st_ino, Before.st_ino);
  EXPECT_EQ(After.st_mtim.tv_sec, Before.st_mtim.tv_sec);
  EXPECT_EQ(After.st_mtim.tv_nsec, Before.st_mtim.tv_nsec);
  EXPECT_EQ(testsupport::readFile(Path), "int x;\n");
}

// Help listings, byte for byte: NAME.args holds the arguments.
TEST(QuorlFormatTest, HelpListings) {
  // The callback returns the listing for the golden comparison. Status and standard error are
  // checked here and carry the case name, since one test runs all the cases.
  testsupport::runGoldenDirectory(
      std::string(QUORL_TEST_SOURCE_DIR) + "/Help",
      [](const testsupport::GoldenCase &C) {
        ChildResult Result = run(C.sideLines("args"), C.Input);
        EXPECT_EQ(Result.Status, 0) << C.Name;
        EXPECT_EQ(Result.Err, "") << C.Name;
        return Result.Out;
      });
}

// Only the option's name is looked for in the message, so the parser's wording may change without
// failing the test.
TEST(QuorlFormatTest, CommandLineErrorsEndInTheParser) {
  ChildResult Result = run({"-no-such-option"});
  EXPECT_EQ(Result.Status, 1);
  EXPECT_EQ(Result.Out, "");
  EXPECT_NE(Result.Err.find("no-such-option"), std::string::npos)
      << Result.Err;
}

} // namespace
