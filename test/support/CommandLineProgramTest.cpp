// Runs test/support/programs/options-demo.cpp, a program with a
// representative set of options, and compares its output and exit status
// byte for byte: parsing cases from a table here, help listings from golden
// files under test/support/CommandLine/ (QUORL_UPDATE_GOLDEN=1 rewrites
// them from the current output).

#include "test/testsupport/ChildProcess.h"
#include "test/testsupport/Files.h"
#include "test/testsupport/Golden.h"
#include "test/testsupport/TempDir.h"

#include "support/Host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using testsupport::ChildResult;

namespace {

// Starts an already built demo program as a child process for each case and compares what it
// wrote, and how it ended, with text built here. runDemo is the route to that child: it supplies
// argument 0, passes the mode through the environment and hands back status, output and error
// text. Expected text comes from values(), which starts from the demo's defaults so that a case
// names just the fields it changes, and from shared message fragments joined around the offending
// argument. The help listings follow the same route, but their expected text is held in files and
// compared by the golden runner.
const char *const DemoPath = QUORL_PROGRAM_OPTIONS_DEMO;
// Argument 0 as given; messages name only its file-name part.
const char *const Argv0 = "tools/bin/options-demo";

// ExtraEnv is for runs that need a variable besides the mode; the arguments exclude argument 0,
// which is added here.
ChildResult runDemo(const std::vector<std::string> &Args,
                    const std::string &Mode = "",
                    const std::vector<std::string> &ExtraEnv = {}) {
  // The file that is run and the argument 0 it sees are separate, so expected messages do not
  // depend on where the build put the binary.
  std::vector<std::string> Argv = {Argv0};
  Argv.insert(Argv.end(), Args.begin(), Args.end());
  std::vector<std::string> Env = ExtraEnv;
  // The mode is passed even when it is empty, so the child gets an explicit entry in every run.
  Env.push_back("OPTIONS_DEMO_MODE=" + Mode);
  return testsupport::runProgram(DemoPath, Argv, Env);
}

// The value block the demo prints, with the given fields changed.
std::string values(const std::map<std::string, std::string> &Changes = {}) {
  // These are the values printed when no option is given, so a changed default in the demo must be
  // changed here too. Two fields start with something other than zero or empty: limit is 10 and
  // name is "none".
  std::map<std::string, std::string> V = {
      {"a", "0"},       {"b", "0"},      {"c", "0"},     {"j", "0"},
      {"verbose", "0"}, {"count", "0"},  {"limit", "10"}, {"seed", "0"},
      {"name", "none"}, {"mode", "0"},   {"I", ""},      {"D", ""},
      {"offsets", ""},  {"both", "0"},   {"secret", ""}, {"ghost", "0"},
      {"plain", "0"},   {"files", ""}};
  for (const auto &C : Changes) {
    // Without this check a misspelt field would be added to the map by operator[] and then
    // ignored, because the text below reads a fixed set of names.
    EXPECT_TRUE(V.count(C.first)) << C.first;
    V[C.first] = C.second;
  }
  // An empty list prints as "I =" with no space after the sign, while "inc@5" prints as "I =
  // inc@5". The comparison is exact, so a trailing space would fail it.
  auto list = [&](const char *K) {
    return std::string(K) + " =" + (V[K].empty() ? "" : " " + V[K]) + "\n";
  };
  return "a=" + V["a"] + " b=" + V["b"] + " c=" + V["c"] + " j=" + V["j"] +
         " verbose=" + V["verbose"] + "\n" + "count=" + V["count"] +
         " limit=" + V["limit"] + " seed=" + V["seed"] + " name=" + V["name"] +
         " mode=" + V["mode"] + "\n" + list("I") + list("D") +
         list("offsets") + "both=" + V["both"] + " secret=" + V["secret"] +
         " ghost=" + V["ghost"] + " plain=" + V["plain"] + "\n" +
         list("files");
}

// Unknown and Try enclose the argument as it was typed: Unknown + "--nope" + Try is one whole
// line, closing quote and newline included.
const std::string Unknown = "options-demo: Unknown command line argument '";
// The hint repeats argument 0 in full, unlike the "options-demo: " prefix, so this text has to
// change together with Argv0.
const std::string Try = "'.  Try: 'tools/bin/options-demo --help'\n";
const std::string ForThe = "options-demo: for the ";

// Out and Err hold the complete expected streams. Mode comes last and has a default, so rows for
// the ordinary demo can end after Err.
struct Case {
  const char *Name;
  std::vector<std::string> Args;
  int Status;
  std::string Out;
  std::string Err;
  std::string Mode = "";
};

TEST(CommandLineProgramTest, ParsingTable) {
  // The number after "@" is the argument's index, with argument 0 counted. For "-Ifoo", "-I",
  // "bar", "-I=baz" the values are foo@1, bar@3 and baz@4: a separate value carries its own index,
  // not that of its option. "-I=baz" drops the "=", while the prefix-only "-D=Y" keeps it and
  // yields "=Y". Integers follow C prefixes, so "010" is 8 and "0x10" is 16. A mode of 2 stands
  // for an explicit false, which keeps it apart from 0, the unset state.
  const Case Cases[] = {
      {"no arguments", {}, 0, values(), ""},
      {"group of switches", {"-abc"}, 0, values({{"a", "1"}, {"b", "1"},
                                                 {"c", "1"}}), ""},
      {"last letter of a group takes the next argument",
       {"-bc", "-aj", "4"}, 0,
       values({{"a", "1"}, {"b", "1"}, {"c", "1"}, {"j", "4"}}), ""},
      {"one or two dashes", {"-verbose", "--count=3"}, 0,
       values({{"verbose", "1"}, {"count", "3"}}), ""},
      {"alias", {"-V"}, 0, values({{"verbose", "1"}}), ""},
      {"alias twice names the target", {"-V", "-V"}, 1, "",
       ForThe + "--verbose option: may only occur zero or one times!\n"},
      {"same option twice", {"-count=1", "--count", "2"}, 1, "",
       ForThe + "--count option: may only occur zero or one times!\n"},
      {"bool spellings",
       {"-a=true", "-b=False", "-c=", "--verbose=1", "--both=TRUE"}, 0,
       values({{"a", "1"}, {"c", "1"}, {"verbose", "1"}, {"both", "1"}}),
       ""},
      {"bad bool", {"--verbose=yes"}, 1, "",
       ForThe + "--verbose option: 'yes' is invalid value for boolean "
                "argument! Try 0 or 1\n"},
      {"boolOrDefault", {"--mode=0"}, 0, values({{"mode", "2"}}), ""},
      {"integers in automatic radix",
       {"--count=0x10", "--limit=010", "--seed=4294967296"}, 0,
       values({{"count", "16"}, {"limit", "8"}, {"seed", "4294967296"}}), ""},
      {"negative int", {"--count=-1"}, 0, values({{"count", "-1"}}), ""},
      {"negative uint", {"--limit=-1"}, 1, "",
       ForThe + "--limit option: '-1' value invalid for uint argument!\n"},
      {"uint overflow", {"--limit=4294967296"}, 1, "",
       ForThe +
           "--limit option: '4294967296' value invalid for uint argument!\n"},
      {"int overflow", {"--count=2147483648"}, 1, "",
       ForThe +
           "--count option: '2147483648' value invalid for integer argument!\n"},
      {"ulong overflow", {"--seed=18446744073709551616"}, 1, "",
       ForThe + "--seed option: '18446744073709551616' value invalid for "
                "ullong argument!\n"},
      {"value needed takes the next argument, even a dash",
       {"--name", "-x"}, 0, values({{"name", "-x"}}), ""},
      {"empty value after =", {"--name="}, 0, values({{"name", ""}}), ""},
      {"value needed at the end", {"--name"}, 1, "",
       ForThe + "--name option: requires a value!\n"},
      {"prefix option", {"-Ifoo", "-I", "bar", "-I=baz"}, 0,
       values({{"I", "foo@1 bar@3 baz@4"}}), ""},
      {"prefix-only option", {"-DX=1", "-D=Y"}, 0,
       values({{"D", "X=1@1 =Y@2"}}), ""},
      {"prefix-only option refuses a separate value", {"-D", "X"}, 1, "",
       ForThe + "-D option: requires a value!\n"},
      {"comma-separated list", {"--offsets=1,2,3", "--offsets", "4"}, 0,
       values({{"offsets", "1 2 3 4"}}), ""},
      {"comma-separated list with a bad part", {"--offsets=1,x"}, 1, "",
       ForThe + "--offsets option: 'x' value invalid for uint argument!\n"},
      {"positionals", {"one", "-", "two"}, 0,
       values({{"files", "one@1 -@2 two@3"}}), ""},
      {"double dash", {"-a", "--", "-b", "--"}, 0,
       values({{"a", "1"}, {"files", "-b@3 --@4"}}), ""},
      {"hidden and never-listed options are accepted",
       {"--secret=s", "--ghost", "--plain", "--use-dbg-addr",
        "--opt-bisect-limit=5", "--remarks-section", "--print-options",
        "--non-global-value-max-name-size=7"},
       0, values({{"secret", "s"}, {"ghost", "1"}, {"plain", "1"}}), ""},
      {"three dashes", {"---verbose"}, 1, "",
       Unknown + "---verbose" + Try +
           "options-demo: Did you mean '--verbose'?\n"},
      {"misspelt name keeps its value", {"--verbos=1", "--nme=x"}, 1, "",
       Unknown + "--verbos=1" + Try +
           "options-demo: Did you mean '--verbose=1'?\n" + Unknown +
           "--nme=x" + Try + "options-demo: Did you mean '--name=x'?\n"},
      {"suggestion", {"--lmit"}, 1, "",
       Unknown + "--lmit" + Try + "options-demo: Did you mean '--limit'?\n"},
      // An option that refuses values is compared with the whole text, and
      // its suggestion carries no value.
      {"suggestion for a name with a value", {"--verzion=1"}, 1, "",
       Unknown + "--verzion=1" + Try +
           "options-demo: Did you mean '--version'?\n"},
      // A one-letter option groups: "h" followed by letters is still help.
      {"letters after the help alias", {"--hlep", "--nope"}, 0,
       testsupport::readFile(std::string(QUORL_TEST_SOURCE_DIR) +
                             "/CommandLine/help.expected"),
       ""},
      {"value needed in a group", {"-ajb"}, 1, "",
       ForThe + "-j option: may not occur within a group!\n" + Unknown +
           "-ajb" + Try + "options-demo: Did you mean '-j'?\n"},
      {"errors do not stop the loop", {"--limit=x", "--count=y", "-a"}, 1,
       "",
       ForThe + "--limit option: 'x' value invalid for uint argument!\n" +
           ForThe +
           "--count option: 'y' value invalid for integer argument!\n"},
      {"help refuses a value", {"--help=1"}, 1, "",
       ForThe + "--help option: does not allow a value! '1' specified.\n"},
      {"error stream given: the call returns", {"-a", "--nope", "-b"}, 3,
       Unknown + "--nope" + Try + "options-demo: Did you mean '--name'?\n" +
           "parse failed\n" +
           values({{"a", "1"}, {"b", "1"}}),
       "", "errs"},
      {"required option missing", {}, 1, "",
       ForThe + "--must option: must be specified at least once!\n",
       "required"},
      {"required option twice", {"--must=a", "--must=b"}, 1, "",
       ForThe + "--must option: must occur exactly one time!\n", "required"},
      {"required option given", {"--must=a"}, 0,
       values() + "must=a\n", "", "required"},
      {"a positional list beside a consume-after option", {"x"}, 1, "",
       "<files> option: error - this positional option will never be "
       "matched, because it does not Require a value, and a cl::ConsumeAfter "
       "option is active!\n",
       "consume"},
      {"own version printer", {"--version", "-a"}, 0,
       "options-demo version 1\n", "", "version"},
      {"words from the environment come first", {"--count=2"}, 0,
       values({{"a", "1"}, {"name", "from env"}, {"count", "2"}}), "",
       "env"},
  };
  // Each row gets a process of its own, so occurrence counts and values from one row cannot reach
  // the next.
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<std::string> Env;
    // This mode needs a second variable holding the words to parse. Its inner quotes keep "from
    // env" together as one value of --name.
    if (C.Mode == "env")
      Env.push_back("OPTIONS_DEMO_ARGS=-a --name 'from env'");
    ChildResult R = runDemo(C.Args, C.Mode, Env);
    // These checks do not stop the test, so a failing row reports status and both streams
    // together, and the later rows still run.
    EXPECT_EQ(C.Status, R.Status);
    EXPECT_EQ(C.Out, R.Out);
    EXPECT_EQ(C.Err, R.Err);
  }
}

TEST(CommandLineProgramTest, UnknownLetterInGroupLeavesEarlierLetters) {
  // The earlier letters took effect; the whole argument is reported.
  ChildResult R = runDemo({"-abq"}, "errs");
  // In "errs" mode the demo carries on after a failed parse: it prints the collected errors,
  // "parse failed" and the values to standard output, then ends with 3.
  EXPECT_EQ(3, R.Status);
  // A find result of 0 means the output starts with this line. The text between it and "parse
  // failed" is left open, so a suggestion may stand there.
  EXPECT_EQ(0u, R.Out.find(Unknown + "-abq" + Try)) << R.Out;
  EXPECT_NE(std::string::npos,
            R.Out.find("parse failed\n" + values({{"a", "1"}, {"b", "1"}})))
      << R.Out;
}

TEST(CommandLineProgramTest, BuiltInVersion) {
  // The expected text is computed from the machine running the test, since CPU and target differ
  // between hosts.
  std::string CPU = oxil::sys::getHostCPUName().str();
  // The version text shows "(unknown)" where the host query answers "generic", so the same
  // replacement is made here.
  if (CPU == "generic")
    CPU = "(unknown)";
  ChildResult R = runDemo({"--version"});
  EXPECT_EQ(0, R.Status);
  // The build kind is fixed text in this expectation, so a library that reports another kind fails
  // the test.
  EXPECT_EQ("OXIL (https://quorl-format.org/):\n  OXIL version 10.0.1\n"
            "  Optimized build.\n  Default target: " +
                oxil::sys::getDefaultTargetTriple() + "\n  Host CPU: " + CPU +
                "\n",
            R.Out);
  EXPECT_EQ("", R.Err);
}

TEST(CommandLineProgramTest, ResponseFiles) {
  testsupport::TempDir Dir;
  const std::string &Path = Dir.path();
  // The quoted pair must arrive as one word, and the nested "@" word must be expanded in turn. The
  // file it names is written on the next line, which is early enough because nothing is read until
  // the demo runs.
  std::string Args = Dir.write("args", "-a 'two words' @" + Path + "/more\n");
  // The file starts with a UTF-8 byte order mark. It has to be dropped, or the first word would
  // not be recognised as --count.
  Dir.write("more", "\xEF\xBB\xBF--count=5 -I inc");
  Dir.write("self", "-b @" + Path + "/self");
  ChildResult R = runDemo({"@" + Args, "-c", "@" + Path + "/missing",
                           "@" + Path + "/self"});
  // The words of both files are in place. An unreadable file stays an
  // ordinary argument, and so does a file named inside itself; here both
  // become positional values.
  EXPECT_EQ(0, R.Status);
  EXPECT_EQ("", R.Err);
  // The positions count the expanded words: -a is 1, "two words" 2, --count=5 3, -I 4, inc 5, -c
  // 6, the missing file 7, -b 8 and the inner "@" word 9. They therefore check the order of
  // insertion as well as the values.
  EXPECT_EQ(values({{"a", "1"},
                    {"b", "1"},
                    {"c", "1"},
                    {"count", "5"},
                    {"I", "inc@5"},
                    {"files", "two words@2 @" + Path + "/missing@7 @" +
                                  Path + "/self@9"}}),
            R.Out);
}

// Each listing is a golden case under CommandLine/: NAME.in holds the
// arguments, one a line, NAME.env the demo's mode.
TEST(CommandLineProgramTest, HelpListings) {
  // The callback returns just standard output for the golden comparison, so it has to check the
  // status and the error stream itself.
  testsupport::runGoldenDirectory(
      std::string(QUORL_TEST_SOURCE_DIR) + "/CommandLine",
      [](const testsupport::GoldenCase &C) {
        std::vector<std::string> Args = C.sideLines("in");
        std::vector<std::string> Mode = C.sideLines("env");
        // A case without mode lines runs the ordinary demo; otherwise the first line is the mode
        // and further lines are not used.
        ChildResult R = runDemo(Args, Mode.empty() ? "" : Mode.front());
        EXPECT_EQ(0, R.Status);
        EXPECT_EQ("", R.Err);
        return R.Out;
      });
}

} // namespace
