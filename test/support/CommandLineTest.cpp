// Option objects, the registry, value parsers and printing, the tokenizers,
// response files and the parser's positional rules. Anything that registers
// options and parses runs in a child process (ChildProcess.h) so the
// registry of this test binary stays untouched.

#include "support/CommandLine.h"

#include "test/testsupport/ChildProcess.h"
#include "test/testsupport/TempDir.h"

#include "support/Allocator.h"
#include "support/Error.h"
#include "support/StringSaver.h"
#include "support/VirtualFileSystem.h"
#include "support/raw_ostream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace oxil;
using testsupport::ChildResult;
using testsupport::runInChild;
using testsupport::TempDir;

namespace {

// Parses the given arguments (argument 0 is "prog") with errors going to
// standard error and ending the child with status 1.
void parse(std::vector<const char *> Args) {
  // The parser takes element 0 as the program name, so real arguments start at index 1, which is
  // also the first position an option can report. Args is a copy, so the insertion does not touch
  // the caller's list.
  Args.insert(Args.begin(), "prog");
  cl::ParseCommandLineOptions(static_cast<int>(Args.size()), Args.data());
}

// Tokenizer output as text: words joined by "|", end-of-line markers as
// "<EOL>".
std::string words(const SmallVectorImpl<const char *> &Argv) {
  std::string S;
  for (size_t I = 0; I < Argv.size(); ++I) {
    // The separator goes before every word except the first, so an empty word still leaves a
    // trace: an empty word followed by "x" gives "|x".
    if (I)
      S += "|";
    // End-of-line markers are null pointers. They must be tested before appending, because adding
    // a null C string to a std::string is undefined.
    S += Argv[I] ? Argv[I] : "<EOL>";
  }
  return S;
}

// Input is a std::string so that a row can contain a NUL byte. Expected is in the form produced by
// words().
struct TokenCase {
  std::string Input;
  bool MarkEOLs;
  std::string Expected;
};

TEST(CommandLineTest, TokenizeGNU) {
  // A backslash makes the next character literal, even inside single quotes, so 'a\'b' is a'b,
  // while one at the very end stays. Quotes disappear and join their neighbours: "x y"z is one
  // word. An empty quoted word is dropped, an unclosed quote runs to the end of the input, and
  // vertical tab and form feed do not separate words. With MarkEOLs set, every newline adds a
  // marker and so does the end of the input, hence the two adjacent markers for the blank line
  // after "c".
  const TokenCase Cases[] = {
      {"", false, ""},
      {"  one\ttwo\r\nthree  ", false, "one|two|three"},
      {"a\\ b", false, "a b"},
      {"\"x y\"z", false, "x yz"},
      {"abc\\", false, "abc\\"},
      {"a\"\"b", false, "ab"},
      {"\"\"", false, ""},
      {"a \"\" b", false, "a|b"},
      {"'a\\'b' \"c\\\"d\"", false, "a'b|c\"d"},
      {"'single \"double\"'", false, "single \"double\""},
      {"\"unterminated quote", false, "unterminated quote"},
      {"a\vb\fc", false, "a\vb\fc"},
      {"a b\nc\n\nd", true, "a|b|<EOL>|c|<EOL>|<EOL>|d|<EOL>"},
      {"\nx", true, "<EOL>|x|<EOL>"},
  };
  for (const TokenCase &C : Cases) {
    // Words saved by the tokenizer live in this allocator and Argv holds just pointers, so the
    // allocator is declared first and destroyed last.
    BumpPtrAllocator A;
    StringSaver Saver(A);
    SmallVector<const char *, 8> Argv;
    cl::TokenizeGNUCommandLine(C.Input, Saver, Argv, C.MarkEOLs);
    // PrintToString escapes tabs, newlines and NUL bytes, which keeps a failure message readable.
    EXPECT_EQ(C.Expected, words(Argv)) << testing::PrintToString(C.Input);
  }
}

TEST(CommandLineTest, TokenizeWindows) {
  // Backslashes are special only in front of a double quote. Two of them and a quote give one
  // backslash and open a quoted part; three and a quote give one backslash and a literal quote;
  // elsewhere, as in a\b\\c, they stay as written. A doubled quote inside a quoted part is one
  // literal quote, so "a""b" becomes a"b. An empty quoted word is kept at the start but dropped at
  // the end, and a NUL byte separates words like a space.
  const TokenCase Cases[] = {
      {"one two\tthree\r\n", false, "one|two|three"},
      {"a\\\\\"b c\"", false, "a\\b c"},
      {"a\\\\\\\"b", false, "a\\\"b"},
      {"a\\b\\\\c", false, "a\\b\\\\c"},
      {"\"\" x", false, "|x"},
      {"x \"\"", false, "x"},
      {"\"a\"\"b\"", false, "a\"b"},
      {"\"a b\"c d", false, "a bc|d"},
      {"\\\"x", false, "\"x"},
      {std::string("a\0b", 3), false, "a|b"},
      {"a\nb", true, "a|<EOL>|b|<EOL>"},
  };
  for (const TokenCase &C : Cases) {
    BumpPtrAllocator A;
    StringSaver Saver(A);
    SmallVector<const char *, 8> Argv;
    cl::TokenizeWindowsCommandLine(C.Input, Saver, Argv, C.MarkEOLs);
    EXPECT_EQ(C.Expected, words(Argv)) << testing::PrintToString(C.Input);
  }
}

TEST(CommandLineTest, ExpandResponseFiles) {
  TempDir D;
  // This file names itself, and the next two name each other, so expansion has to notice a file
  // that is already being expanded at both depths.
  D.write("self", "x @self y");
  D.write("ping", "a @pong");
  D.write("pong", "b @ping");
  D.write("once", "w");
  D.write("empty", "");
  D.write("bom8", "\xEF\xBB\xBFu8 'q r'");
  // The literal is split after \xFE because "a" is a hex digit and would otherwise be read as part
  // of the escape. The explicit length is needed since the text contains NUL bytes: 2 for the byte
  // order mark and 3 characters of 2 bytes each make 8.
  D.write("le16", std::string("\xFF\xFE" "a\0 \0b\0", 8));
  D.write("be16", std::string("\xFE\xFF\0c\0 \0d", 8));
  // After the little-endian mark comes the unit 0xD83D, the first half of a surrogate pair with no
  // second half, so the text cannot be converted.
  D.write("bad16", std::string("\xFF\xFE\x3D\xD8", 4));
  D.write("nested", "1 @once 2 @once");
  // Under Windows rules this is two words, "p q" and r\s t: the two backslashes before the quote
  // become one and the quote opens a quoted part.
  D.write("win", "\"p q\" r\\\\\"s t\"");

  // AllExpanded is the expected return value. Windows has a default, so only a row that needs the
  // other tokenizer mentions it.
  struct Case {
    std::vector<const char *> Args;
    bool AllExpanded;
    std::string Expected;
    bool Windows = false;
  };
  // The return value is false when an "@" word is left in place, whether its file is missing,
  // cannot be converted, is already open further out, or has no name. For "@ping" the steps are a
  // @pong, then a b @ping, where the inner "@ping" stays. Using a file twice one after the other
  // is not a cycle, so "@once" may repeat. An empty file removes its word and adds none.
  const Case Cases[] = {
      {{"prog", "plain", "@self"}, false, "prog|plain|x|@self|y"},
      {{"@ping"}, false, "a|b|@ping"},
      {{"@once", "@once"}, true, "w|w"},
      {{"k", "@empty", "l"}, true, "k|l"},
      {{"@bom8"}, true, "u8|q r"},
      {{"@le16", "@be16"}, true, "a|b|c|d"},
      {{"@bad16"}, false, "@bad16"},
      {{"@missing", "z"}, false, "@missing|z"},
      {{"@nested"}, true, "1|w|2|w"},
      {{"@win"}, true, "p q|r\\s t", true},
      {{"@"}, false, "@"},
  };
  for (const Case &C : Cases) {
    BumpPtrAllocator A;
    StringSaver Saver(A);
    // Expansion rewrites this vector in place, so it starts as a fresh copy of the row's
    // arguments.
    SmallVector<const char *, 8> Argv(C.Args.begin(), C.Args.end());
    // The temporary directory is passed as the current directory, so names such as "@once" are
    // found there without changing the directory of the test process.
    bool All = cl::ExpandResponseFiles(
        Saver,
        C.Windows ? cl::TokenizeWindowsCommandLine : cl::TokenizeGNUCommandLine,
        Argv, /*MarkEOLs=*/false, /*RelativeNames=*/false,
        *vfs::getRealFileSystem(), &D.path());
    EXPECT_EQ(C.AllExpanded, All) << C.Expected;
    EXPECT_EQ(C.Expected, words(Argv));
  }
}

TEST(CommandLineTest, ResponseFileNamesRelativeToTheFile) {
  TempDir D;
  // Stops the test on failure, since both files written next need this directory.
  ASSERT_EQ(0, ::mkdir((D.path() + "/sub").c_str(), 0700));
  D.write("sub/outer", "o @inner");
  D.write("sub/inner", "i");
  BumpPtrAllocator A;
  StringSaver Saver(A);
  SmallVector<const char *, 4> Argv = {"@sub/outer"};
  // The outer name is looked up from the directory given, but "@inner" is looked up beside the
  // file that mentions it, so it resolves to sub/inner and the result is "o|i".
  EXPECT_TRUE(cl::ExpandResponseFiles(Saver, cl::TokenizeGNUCommandLine, Argv,
                                      false, /*RelativeNames=*/true,
                                      *vfs::getRealFileSystem(), &D.path()));
  EXPECT_EQ("o|i", words(Argv));

  // With relative names off the inner name is taken from the current
  // directory given, where it does not exist.
  SmallVector<const char *, 4> Argv2 = {"@sub/outer"};
  EXPECT_FALSE(cl::ExpandResponseFiles(Saver, cl::TokenizeGNUCommandLine,
                                       Argv2, false, false,
                                       *vfs::getRealFileSystem(), &D.path()));
  EXPECT_EQ("o|@inner", words(Argv2));
}

TEST(CommandLineTest, ExpandResponseFileErrors) {
  TempDir D;
  // Here the order is big-endian and the unit is 0xDC00, the second half of a surrogate pair
  // standing alone.
  D.write("bad16", std::string("\xFE\xFF\xDC\x00", 4));
  BumpPtrAllocator A;
  StringSaver Saver(A);
  SmallVector<const char *, 4> Words;
  // The single-file form takes a plain path with no "@" and returns the reason for a failure,
  // where the list form just leaves the word in place.
  Error E = cl::ExpandResponseFile(D.path() + "/bad16", Saver,
                                   cl::TokenizeGNUCommandLine, Words, false,
                                   false, *vfs::getRealFileSystem());
  // The error is moved into toString, so E must not be used as a pending error afterwards.
  EXPECT_EQ("Could not convert UTF16 to UTF8", toString(std::move(E)));
  Error Missing = cl::ExpandResponseFile(
      D.path() + "/none", Saver, cl::TokenizeGNUCommandLine, Words, false, false,
      *vfs::getRealFileSystem());
  // Comparing the error code instead of a message shows that the cause from the file system is
  // carried through.
  EXPECT_EQ(std::make_error_code(std::errc::no_such_file_or_directory),
            errorToErrorCode(std::move(Missing)));
}

// Option records and registration.

TEST(CommandLineTest, OptionConstruction) {
  // The body's return value becomes the child's exit status, and text sent to outs() comes back in
  // R.Out. The options are locals of the body, so they are registered in the child alone.
  ChildResult R = runInChild([] {
    cl::OptionCategory Cat("Cat");
    cl::opt<bool> One("q", cl::desc("one letter"));
    cl::opt<bool> Long("qq");
    cl::opt<int> Num("num", cl::init(5));
    cl::list<std::string> L("lst");
    cl::opt<bool> Gen("gen", cl::cat(cl::GeneralCategory));
    cl::opt<bool> Twice("twice", cl::cat(Cat), cl::cat(Cat));
    cl::opt<bool> Both("both", cl::cat(Cat), cl::cat(cl::GeneralCategory));
    // A one-letter name gets the grouping flag by itself, printed as the flag's value 8, while the
    // two-letter name gives 0.
    outs() << (One.getMiscFlags() & cl::Groupable) << " "
           << (Long.getMiscFlags() & cl::Groupable) << "\n";
    // Expected is "01 0 21": a scalar option starts with occurrence flag 0 and a list with 1,
    // nothing is hidden, and the value flag is 2 for an int, which needs a value, and 1 for a
    // bool, which can go without.
    outs() << One.getNumOccurrencesFlag() << L.getNumOccurrencesFlag() << " "
           << One.getOptionHiddenFlag() << " " << Num.getValueExpectedFlag()
           << One.getValueExpectedFlag() << "\n";
    // Expected is "11 11 2". Naming the general category leaves a single entry, naming the same
    // category twice stores it once, and the general category counts as a second entry when it is
    // named beside another.
    outs() << Gen.Categories.size() << (Gen.Categories[0] == &cl::GeneralCategory)
           << " " << Twice.Categories.size() << (Twice.Categories[0] == &Cat)
           << " " << Both.Categories.size() << "\n";
    // The initial value is also recorded as the default, so both print 5.
    outs() << Num << " " << Num.getDefault().getValue() << "\n";
    // Every option is in the top level's map; nothing else shows there.
    outs() << cl::getRegisteredOptions().count("qq") << "\n";
    return 0;
  });
  EXPECT_EQ(0, R.Status) << R.Err;
  EXPECT_EQ("8 0\n01 0 21\n11 11 2\n5 5\n1\n", R.Out);
}

TEST(CommandLineTest, DuplicateNameIsFatal) {
  ChildResult R = runInChild([] {
    new cl::opt<bool>("dup");
    // Registration happens in the constructor, so the process ends here, before any parsing and
    // before the return.
    new cl::opt<int>("dup");
    return 0;
  });
  EXPECT_EQ(1, R.Status);
  // The message starts with a bare ": " because the program name is still empty until a command
  // line has been parsed.
  EXPECT_EQ(": CommandLine Error: Option 'dup' registered more than once!\n"
            "OXIL ERROR: inconsistency in registered CommandLine options\n",
            R.Err);
}

TEST(CommandLineTest, SecondConsumeAfterIsFatal) {
  ChildResult R = runInChild([] {
    new cl::list<std::string>(cl::ConsumeAfter, cl::desc("<first>"));
    // As with duplicate names, the constructor itself ends the process; a single consume-after
    // option is accepted.
    new cl::list<std::string>(cl::ConsumeAfter, cl::desc("<second>"));
    return 0;
  });
  EXPECT_EQ(1, R.Status);
  // These options have no name, so the message starts with the description instead.
  EXPECT_EQ("<second> option: Cannot specify more than one option with "
            "cl::ConsumeAfter!\n"
            "OXIL ERROR: inconsistency in registered CommandLine options\n",
            R.Err);
}

TEST(CommandLineTest, SecondLocationIsReported) {
  ChildResult R = runInChild([] {
    // The two variables start with different values so the result shows which one is in use. "001"
    // means First was cleared by --loc=0, Second was not touched, and the default is First's
    // original true.
    static bool First = true, Second = false;
    // With the second template argument set, the value is stored in the variable given by
    // cl::location, not inside the option.
    cl::opt<bool, true> Loc("loc", cl::location(First), cl::location(Second));
    parse({"--loc=0"});
    // The first location stays, and its content became the default.
    outs() << First << Second << Loc.getDefault().getValue() << "\n";
    return 0;
  });
  // A repeated location is reported but does not end the process, and the later parse succeeds.
  EXPECT_EQ(0, R.Status);
  EXPECT_EQ("001\n", R.Out);
  EXPECT_EQ(": for the --loc option: cl::location(x) specified more than "
            "once!\n",
            R.Err);
}

TEST(CommandLineTest, AliasErrors) {
  ChildResult R = runInChild([] {
    // The three faulty aliases are a missing target, a missing name and a repeated target. Each is
    // reported when it is constructed and none ends the child, so one child can check them all.
    new cl::alias("lonely", cl::desc("no target"));
    cl::opt<bool> *T = new cl::opt<bool>("target");
    new cl::alias(cl::desc("nameless"), cl::aliasopt(*T));
    new cl::alias("twice", cl::aliasopt(*T), cl::aliasopt(*T));
    // The alias of nothing was not registered.
    outs() << cl::getRegisteredOptions().count("lonely")
           << cl::getRegisteredOptions().count("twice") << "\n";
    return 0;
  });
  EXPECT_EQ(0, R.Status);
  // "01" shows that the alias with two targets was registered in spite of its message.
  EXPECT_EQ("01\n", R.Out);
  EXPECT_EQ(": for the --lonely option: cl::alias must have an "
            "cl::aliasopt(option) specified!\n"
            "nameless option: cl::alias must have argument name specified!\n"
            ": for the --twice option: cl::alias must only have one "
            "cl::aliasopt(...) specified!\n",
            R.Err);
}

TEST(CommandLineTest, RenameRegisteredOption) {
  ChildResult R = runInChild([] {
    cl::opt<int> O("alpha-old");
    // Changing the name of a registered option also moves its entry in the registry, so the new
    // name parses and the old one has a count of 0.
    O.setArgStr("alpha-new");
    parse({"--alpha-new=3"});
    outs() << O << " " << cl::getRegisteredOptions().count("alpha-old")
           << "\n";
    // This call does not return: the old name is unknown by now, so status 1 comes from the
    // parser. The suggestion keeps the value, turning --alpha-old=4 into --alpha-new=4.
    parse({"--alpha-old=4"});
    return 0;
  });
  EXPECT_EQ(1, R.Status);
  EXPECT_EQ("3 0\n", R.Out);
  EXPECT_EQ("prog: Unknown command line argument '--alpha-old=4'.  Try: "
            "'prog --help'\nprog: Did you mean '--alpha-new=4'?\n",
            R.Err);
}

TEST(CommandLineTest, FallbackAliasStepsAside) {
  // The program's own "h" takes the argument; without it "h" is help.
  ChildResult R = runInChild([] {
    // The option has to exist before the parse, as that is when the built-in "h" gives way to it.
    cl::opt<bool> H("h", cl::desc("own h"));
    parse({"-h"});
    outs() << "h=" << H << "\n";
    return 0;
  });
  EXPECT_EQ(0, R.Status) << R.Err;
  EXPECT_EQ("h=1\n", R.Out);

  ChildResult Help = runInChild([] {
    parse({"-h"});
    // Help ends the process with status 0, so a 5 would show that the parse had returned.
    return 5;
  });
  EXPECT_EQ(0, Help.Status);
  EXPECT_EQ(0u, Help.Out.find("USAGE: prog [options]\n\nOPTIONS:\n"))
      << Help.Out;
}

TEST(CommandLineTest, HideUnrelatedOptions) {
  ChildResult R = runInChild([] {
    cl::OptionCategory Mine("Mine");
    cl::OptionCategory Other("Other");
    cl::opt<bool> M("m-opt", cl::cat(Mine));
    cl::opt<bool> G("g-opt");
    cl::opt<bool> O("o-opt", cl::cat(Other));
    cl::opt<bool> MO("mo-opt", cl::cat(Mine), cl::cat(Other));
    // Called once the options exist, because it changes the hidden flag of those already
    // registered. In the output 0 is listed and 2 is left out of listings. Being in Mine is not
    // enough: mo-opt is also in Other and ends up hidden. The help and version options stay
    // visible.
    cl::HideUnrelatedOptions(Mine);
    auto &Map = cl::getRegisteredOptions();
    for (const char *N : {"m-opt", "g-opt", "o-opt", "mo-opt", "help",
                          "version", "use-dbg-addr"})
      outs() << N << "=" << Map[N]->getOptionHiddenFlag() << " ";
    outs() << "\n";
    return 0;
  });
  EXPECT_EQ(0, R.Status) << R.Err;
  EXPECT_EQ("m-opt=0 g-opt=2 o-opt=2 mo-opt=2 help=0 version=0 "
            "use-dbg-addr=2 \n",
            R.Out);
}

// Value parsers and printing.

TEST(CommandLineTest, ValueParsers) {
  // Kind selects the option type in the loop below. Error is the expected result of addOccurrence,
  // where true means the value was refused.
  struct Case {
    const char *Kind;
    const char *Text; // null: no value
    bool Error;
    std::string Result;
  };
  // A bool without text, or with empty text, is true, but numbers refuse empty text. Three
  // spellings of each word are taken, such as true, True and TRUE, so "tRUE" fails. The integer
  // rows sit at the edge of the range: 4294967295 fits an unsigned and 4294967296 does not. A
  // refused value leaves the option at its initial 0.
  const Case Cases[] = {
      {"bool", nullptr, false, "1"},   {"bool", "", false, "1"},
      {"bool", "True", false, "1"},    {"bool", "0", false, "0"},
      {"bool", "FALSE", false, "0"},   {"bool", "tRUE", true, "0"},
      {"bool", "on", true, "0"},       {"bool", "yes", true, "0"},
      {"bod", "1", false, "1"},        {"bod", "false", false, "2"},
      {"bod", "2", true, "0"},         {"int", "0x10", false, "16"},
      {"int", "010", false, "8"},      {"int", "-1", false, "-1"},
      {"int", "-2147483648", false, "-2147483648"},
      {"int", "2147483648", true, "0"}, {"int", "", true, "0"},
      {"int", "12a", true, "0"},       {"uint", "4294967295", false,
                                        "4294967295"},
      {"uint", "4294967296", true, "0"}, {"uint", "-1", true, "0"},
      {"ulong", "4294967296", false, "4294967296"},
      {"ulong", "-1", true, "0"},      {"string", nullptr, false, ""},
      {"string", "a b", false, "a b"},
  };
  for (const Case &C : Cases) {
    ChildResult R = runInChild([&] {
      std::string Kind = C.Kind;
      // A default StringRef has a null pointer and means that no value was given, which is
      // different from an empty text.
      StringRef Text = C.Text ? StringRef(C.Text) : StringRef();
      bool Err = false;
      std::string Result;
      // The branches repeat the same steps because the option type is a template argument and
      // cannot be chosen at run time.
      if (Kind == "bool") {
        cl::opt<bool> O("v");
        // The value goes straight to the option without a command line, so messages start with ":
        // " instead of a program name.
        Err = O.addOccurrence(1, "v", Text);
        Result = std::to_string(O.getValue());
      } else if (Kind == "bod") {
        cl::opt<cl::boolOrDefault> O("v");
        Err = O.addOccurrence(1, "v", Text);
        Result = std::to_string(O.getValue());
      } else if (Kind == "int") {
        cl::opt<int> O("v");
        Err = O.addOccurrence(1, "v", Text);
        Result = std::to_string(O.getValue());
      } else if (Kind == "uint") {
        cl::opt<unsigned> O("v");
        Err = O.addOccurrence(1, "v", Text);
        Result = std::to_string(O.getValue());
      } else if (Kind == "ulong") {
        cl::opt<unsigned long long> O("v");
        Err = O.addOccurrence(1, "v", Text);
        Result = std::to_string(O.getValue());
      } else {
        cl::opt<std::string> O("v");
        Err = O.addOccurrence(1, "v", Text);
        Result = O;
      }
      outs() << Err << " " << Result;
      return 0;
    });
    SCOPED_TRACE(std::string(C.Kind) + " " + (C.Text ? C.Text : "(none)"));
    EXPECT_EQ(std::to_string(C.Error) + " " + C.Result, R.Out);
    if (C.Error) {
      // Only the start of the message is compared, since the rest differs with the type.
      EXPECT_EQ(0u, R.Err.find(": for the -v option: '" +
                               std::string(C.Text ? C.Text : "") + "' "))
          << R.Err;
    } else {
      EXPECT_EQ("", R.Err);
    }
  }
}

TEST(CommandLineTest, ListKeepsValuesAndPositions) {
  ChildResult R = runInChild([] {
    cl::list<unsigned> L("n");
    // With "prog" at 0 the values sit at 2, 3 and 5: "3" follows its option, "-n=1" carries its
    // own value, and "2" follows "--n". A one-letter name is accepted with two dashes as well.
    parse({"-n", "3", "-n=1", "--n", "2"});
    for (size_t I = 0; I < L.size(); ++I)
      outs() << L[I] << "@" << L.getPosition(static_cast<unsigned>(I)) << " ";
    // Without an index getPosition gives that of the latest occurrence, here 5.
    outs() << L.getPosition() << "\n";
    // The list was declared without initial values, so going back to the default leaves it empty.
    L.setDefault();
    outs() << L.size() << "\n";
    return 0;
  });
  EXPECT_EQ(0, R.Status) << R.Err;
  EXPECT_EQ("3@2 1@3 2@5 5\n0\n", R.Out);
}

TEST(CommandLineTest, PrintOptionValue) {
  ChildResult R = runInChild([] {
    cl::opt<std::string> S("str", cl::init("short"));
    cl::opt<std::string> NoDefault("nodef");
    cl::opt<unsigned> U("u", cl::init(7));
    cl::opt<bool> B("flag");
    cl::opt<cl::boolOrDefault> BD("bod");
    cl::list<std::string> L("lst");
    // Equal to the default: nothing unless forced.
    S.printOptionValue(10, false);
    outs() << "--\n";
    S.printOptionValue(10, true);
    S = std::string("a-long-value");
    // The value is padded to 8 characters, so "short" gets 3 spaces before the usual one and this
    // longer value gets none.
    S.printOptionValue(10, false);
    NoDefault = std::string("x");
    // An option without a default has nothing to compare with, so an unforced call stays silent
    // even though the value was set. The forced call prints the line with "*no default*".
    NoDefault.printOptionValue(10, false);
    NoDefault.printOptionValue(10, true);
    U = 12u;
    U.printOptionValue(3, false);
    B.printOptionValue(6, true);
    // An explicit false is stored as 2, not 0, so it differs from the unset default and is printed
    // without force.
    BD = cl::BoolFalse;
    BD.printOptionValue(6, false);
    // A list prints nothing here even when forced, so the expected text goes from "--bod" to
    // "--help".
    L.printOptionValue(6, true);
    // The help option has no printable value. The two calls give a single line between them,
    // holding a placeholder.
    cl::getRegisteredOptions()["help"]->printOptionValue(6, false);
    cl::getRegisteredOptions()["help"]->printOptionValue(6, true);
    S.setDefault();
    outs() << S << "\n";
    return 0;
  });
  EXPECT_EQ(0, R.Status) << R.Err;
  EXPECT_EQ("--\n"
            "  --str       = short    (default: short)\n"
            "  --str       = a-long-value (default: short)\n"
            "  --nodef     = x        (default: *no default*)\n"
            "  -u  = 12       (default: 7)\n"
            "  --flag  = 0        (default: 0)\n"
            "  --bod   = 2        (default: 0)\n"
            "  --help  = *cannot print option value*\n"
            "short\n",
            R.Out);
}

// Positional values and the special option kinds, each in its own child.

struct ParseCase {
  const char *Name;
  // The return value becomes the child's status. In rows that expect 1 the body would return 0, so
  // the status shows that parsing ended the process.
  std::function<int()> Body;
  int Status;
  std::string Out;
  std::string Err;
};

TEST(CommandLineTest, PositionalRules) {
  // Each body declares its options and then parses. Positional options are matched in the order
  // they are constructed, so the order of declarations within a body is part of the test.
  const ParseCase Cases[] = {
      {"required positionals and a consume-after list",
       [] {
         cl::opt<std::string> In(cl::PositionalFormat, cl::ExactlyOnce,
                                 cl::desc("<in>"));
         cl::opt<std::string> Out(cl::PositionalFormat, cl::ExactlyOnce,
                                  cl::desc("<out>"));
         cl::list<std::string> Rest(cl::ConsumeAfter, cl::desc("<rest>"));
         cl::opt<bool> F("f");
         // The first -f is an option. Once x and y have filled the two required positionals,
         // everything that follows goes to the list as it stands, so the last -f is text and not a
         // second occurrence of F.
         parse({"-f", "x", "y", "z", "-f"});
         outs() << F << " " << In << " " << Out;
         for (const std::string &S : Rest)
           outs() << " " << S;
         return 0;
       },
       0, "1 x y z -f", ""},
      {"one optional positional and a consume-after list",
       [] {
         cl::opt<std::string> In(cl::PositionalFormat, cl::desc("<in>"));
         cl::list<std::string> Rest(cl::ConsumeAfter, cl::desc("<rest>"));
         // The optional positional is served before the consume-after list, so x goes to In and
         // just y is left over.
         parse({"x", "y"});
         outs() << In << " " << Rest.size();
         return 0;
       },
       0, "x 1", ""},
      {"optional and list positionals share the values",
       [] {
         cl::opt<std::string> First(cl::PositionalFormat, cl::desc("<1>"));
         cl::list<std::string> Middle(cl::PositionalFormat, cl::desc("<2>"));
         cl::opt<std::string> Last(cl::PositionalFormat, cl::ExactlyOnce,
                                   cl::desc("<3>"));
         // One value is held back for the required last option. First takes a, the list takes b
         // and c, and Last gets d.
         parse({"a", "b", "c", "d"});
         outs() << First << " " << Middle.size() << " " << Last;
         return 0;
       },
       0, "a 2 d", ""},
      {"not enough positionals",
       [] {
         cl::opt<std::string> A(cl::PositionalFormat, cl::ExactlyOnce,
                                cl::desc("<a>"));
         cl::list<std::string> B(cl::PositionalFormat, cl::AtLeastOnce,
                                 cl::desc("<b>"));
         // The minimum is the sum of what the options require: one for <a> and one for <b> make 2,
         // and a single value was given.
         parse({"a"});
         return 0;
       },
       1, "",
       "prog: Not enough positional command line arguments specified!\n"
       "Must specify at least 2 positional arguments: See: prog --help\n"},
      {"too many positionals",
       [] {
         cl::opt<std::string> A(cl::PositionalFormat, cl::desc("<a>"));
         // With no list among the positionals the maximum is their number, here 1.
         parse({"a", "b"});
         return 0;
       },
       1, "",
       "prog: Too many positional arguments specified!\n"
       "Can specify at most 1 positional arguments: See: prog --help\n"},
      {"no positional options at all",
       [] {
         // When no option could take a positional value, a stray word is reported as an unknown
         // argument and not as one too many.
         parse({"stray"});
         return 0;
       },
       1, "",
       "prog: Unknown command line argument 'stray'.  Try: 'prog --help'\n"},
      {"an option after an unbounded positional",
       [] {
         cl::list<std::string> A(cl::PositionalFormat, cl::desc("<a>"));
         cl::opt<std::string> B(cl::PositionalFormat, cl::desc("<b>"));
         // The conflict is found from the declarations alone, so an empty command line is enough.
         // The second message quotes an empty name because <b> has none.
         parse({});
         return 0;
       },
       1, "",
       "<b> option: error - option can never match, because another "
       "positional argument will match an unbounded number of values, and "
       "this option does not require a value!\n"
       "prog: CommandLine Error: Option '' is all messed up!\n"},
      {"a positional that eats options",
       [] {
         cl::list<std::string> Run("run", cl::PositionalFormat,
                                   cl::PositionalEatsOptions,
                                   cl::desc("<cmd>"));
         cl::opt<bool> V("v");
         // After --run, every word here goes to the list, even ones that look like options. V is
         // therefore set once, by the -v in front, and --x=1 is not reported as unknown.
         parse({"-v", "--run", "a", "-v", "--x=1"});
         outs() << V << " " << Run.size() << " " << Run[1] << " " << Run[2];
         return 0;
       },
       0, "1 3 -v --x=1", ""},
      {"a positional that eats options given a value",
       [] {
         cl::list<std::string> Run("run", cl::PositionalFormat,
                                   cl::PositionalEatsOptions,
                                   cl::desc("<cmd>"));
         // The name only starts the collecting of the words that follow, so a value attached with
         // "=" is an error.
         parse({"--run=x"});
         return 0;
       },
       1, "",
       "prog: for the --run option: This argument does not take a value.\n"
       "\tInstead, it consumes any positional arguments until the next "
       "recognized option.\n"},
      {"sink options get unknown arguments",
       [] {
         cl::list<std::string> Sink(cl::SinkUnknown);
         cl::opt<bool> K("k");
         // Unknown arguments are handed over whole, dashes and "=1" included, while the known -k
         // is still parsed as usual.
         parse({"--what", "-k", "-x=1"});
         outs() << K;
         for (const std::string &S : Sink)
           outs() << " " << S;
         return 0;
       },
       0, "1 --what -x=1", ""},
      {"a failing sink counts as an error",
       [] {
         cl::opt<std::string> Sink(cl::SinkUnknown, cl::desc("<sink>"));
         // This sink is a scalar option that may occur once, so --one is accepted and --two breaks
         // the limit, which makes the parse fail.
         parse({"--one", "--two"});
         return 0;
       },
       1, "", "<sink> option: may only occur zero or one times!\n"},
      {"two-dash rule",
       [] {
         cl::opt<bool> Long("long");
         cl::opt<bool> S("s");
         // Built by hand because the helper above has no parameter for the last flag, which makes
         // long names require two dashes. The one-letter -s is still accepted with one dash, and
         // -long is refused.
         const char *Argv[] = {"prog", "--long", "-s", "-long"};
         cl::ParseCommandLineOptions(4, Argv, "", nullptr, nullptr, true);
         return 0;
       },
       1, "",
       "prog: Unknown command line argument '-long'.  Try: 'prog --help'\n"
       "prog: Did you mean '--long'?\n"},
  };
  for (const ParseCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    ChildResult R = runInChild(C.Body);
    EXPECT_EQ(C.Status, R.Status);
    EXPECT_EQ(C.Out, R.Out);
    EXPECT_EQ(C.Err, R.Err);
  }
}

TEST(CommandLineTest, SubCommands) {
  ChildResult R = runInChild([] {
    cl::SubCommand Build("build", "Build things");
    cl::SubCommand Clean("clean");
    // An option belongs to the subcommands named here: Fast is known after "build" alone, while
    // Everywhere is known under all of them.
    cl::opt<bool> Fast("fast", cl::sub(Build));
    cl::opt<bool> Everywhere("everywhere", cl::sub(*cl::AllSubCommands));
    parse({"build", "--fast", "--everywhere"});
    // A subcommand converts to true when the command line selected it, so "1110" means both flags
    // are set, Build is chosen and Clean is not.
    outs() << Fast << Everywhere << bool(Build) << bool(Clean) << "\n";
    // Prints the listing for the subcommand chosen by the last parse and returns, so the body
    // still ends by itself.
    cl::PrintHelpMessage();
    return 0;
  });
  EXPECT_EQ(0, R.Status) << R.Err;
  EXPECT_EQ(0u, R.Out.find("1110\nSUBCOMMAND 'build': Build things\n\n"
                           "USAGE: prog build [options]\n\nOPTIONS:\n"))
      << R.Out;
  EXPECT_NE(std::string::npos, R.Out.find("  --fast ")) << R.Out;

  ChildResult Top = runInChild([] {
    cl::SubCommand Build("build", "Build things");
    cl::SubCommand Clean("clean");
    cl::opt<bool> Fast("fast", cl::sub(Build));
    // Without a subcommand the top level is active, so the listing names the subcommands. "clean"
    // has no description and is shown without a dash.
    parse({});
    cl::PrintHelpMessage();
    // At the top level --fast is unknown because it was registered for Build, so this second parse
    // ends the child with status 1.
    parse({"--fast"});
    return 0;
  });
  EXPECT_EQ(1, Top.Status);
  EXPECT_EQ(0u, Top.Out.find("USAGE: prog [options]\n\nSUBCOMMANDS:\n\n"
                             "  build - Build things\n  clean\n\n"
                             "  Type \"prog <subcommand> --help\" to get more "
                             "help on a specific subcommand\n\nOPTIONS:\n"))
      << Top.Out;
  EXPECT_EQ(0u, Top.Err.find("prog: Unknown command line argument '--fast'"))
      << Top.Err;
}

TEST(CommandLineTest, PassRemarksPatterns) {
  // Patterns are compiled while the command line is parsed, so a bad one ends the process at once.
  // The message says -pass-remarks even when the pattern was given to --pass-remarks-missed.
  const ParseCase Cases[] = {
      {"bad pattern", [] { parse({"--pass-remarks=a(b"}); return 0; }, 1, "",
       "OXIL ERROR: Invalid regular expression 'a(b' in -pass-remarks: "
       "parentheses not balanced\n"},
      {"bad pattern, other option",
       [] { parse({"--pass-remarks-missed", "[z"}); return 0; }, 1, "",
       "OXIL ERROR: Invalid regular expression '[z' in -pass-remarks: "
       "brackets ([ ]) not balanced\n"},
      {"good and empty patterns",
       [] {
         // The option may be repeated, and an empty pattern is accepted without an error.
         parse({"--pass-remarks=inline.*", "--pass-remarks=",
                "--pass-remarks-analysis", "x"});
         return 0;
       },
       0, "", ""},
      {"opt-bisect-limit twice",
       [] {
         // Unlike the pattern options, this one may occur once, so the second value is an error.
         parse({"--opt-bisect-limit=1", "--opt-bisect-limit=2"});
         return 0;
       },
       1, "",
       "prog: for the --opt-bisect-limit option: may only occur zero or one "
       "times!\n"},
      {"negative name size",
       [] {
         // The size is unsigned, so a minus sign makes the value invalid; it does not wrap round
         // to a large number.
         parse({"--non-global-value-max-name-size=-3"});
         return 0;
       },
       1, "",
       "prog: for the --non-global-value-max-name-size option: '-3' value "
       "invalid for uint argument!\n"},
  };
  for (const ParseCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    ChildResult R = runInChild(C.Body);
    EXPECT_EQ(C.Status, R.Status);
    EXPECT_EQ(C.Out, R.Out);
    EXPECT_EQ(C.Err, R.Err);
  }
}

TEST(CommandLineTest, HelpLayout) {
  // A one-letter name is listed with one dash and a tag width of its
  // length plus 6; a longer one takes its length plus 7. The widest tag
  // decides the column of every help text.
  ChildResult R = runInChild([] {
    cl::OptionCategory Cat("Only");
    // Called before the three options below exist, so it hides the ones registered earlier and
    // leaves a listing short enough to compare in full.
    cl::HideUnrelatedOptions(Cat);
    cl::opt<bool> X("x", cl::desc("Letter"), cl::cat(Cat));
    cl::opt<std::string> Long("longer", cl::desc("Two\nlines"),
                              cl::cat(Cat));
    cl::opt<unsigned> Desc("desc", cl::value_desc("n"), cl::desc(""),
                           cl::cat(Cat));
    // "x" is 1 + 6 = 7. "longer" is 6 + 7 plus 9 for "=<string>", which makes 22. "desc" is 4 + 7
    // plus 4 for "=<n>", which makes 15.
    outs() << X.getOptionWidth() << " " << Long.getOptionWidth() << " "
           << Desc.getOptionWidth() << "\n";
    // Parsing an empty command line gives the program its name, which the usage line prints.
    parse({});
    cl::PrintHelpMessage();
    return 0;
  });
  EXPECT_EQ(0, R.Status) << R.Err;
  auto sp = [](size_t N) { return std::string(N, ' '); };
  // Options are listed in name order and padded to the widest tag, 22. So --desc gets 22 - 15 = 7
  // spaces, --help (11 wide) gets 11, --version (14) gets 8 and -x (7) gets 15. The second line of
  // a description is indented by the full 22.
  EXPECT_EQ("7 22 15\n"
            "USAGE: prog [options]\n\nOPTIONS:\n"
            "  --desc=<n>" + sp(7) + " - \n" +
            "  --help" + sp(11) +
            " - Display available options (--help-hidden for more)\n" +
            "  --longer=<string> - Two\n" + sp(22) + "lines\n" +
            "  --version" + sp(8) +
            " - Display the version of this program\n" +
            "  -x" + sp(15) + " - Letter\n",
            R.Out);
}

} // namespace
