/*
 * Checks the colour marks that WithColor puts around text, with ColorStream turning them into
 * readable text in a string. The first tests pass the stream and the flags directly and compare
 * that string. The later ones cover the global colour option: parsing it changes state of the
 * whole process, so each row runs in a child that prints its result to standard error and exits.
 */
#include "support/WithColor.h"

#include "test/testsupport/ColorStream.h"
#include "support/CommandLine.h"
#include "support/SourceMgr.h"
#include "support/StringMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace oxil;
using testsupport::ColorStream;

namespace {

TEST(WithColorTest, HighlightColours) {
  // Value 10 has no colour of its own: no opening mark is expected, yet the closing one still is.
  struct Row {
    unsigned Value;
    const char *Expected;
  } Rows[] = {
      {0, "<3>x</>"},  {1, "<2>x</>"},  {2, "<4>x</>"},  {3, "<6>x</>"},
      {4, "<5>x</>"},  {5, "<1>x</>"},  {6, "<1b>x</>"}, {7, "<5b>x</>"},
      {8, "<0b>x</>"}, {9, "<4b>x</>"}, {10, "x</>"},
  };
  for (const Row &R : Rows) {
    std::string Out;
    {
      ColorStream OS(Out, true);
      // The temporary lives to the end of the statement, so x is written before its destructor
      // adds the reset.
      WithColor(OS, HighlightColor(R.Value)).get() << "x";
    }
    EXPECT_EQ(R.Expected, Out) << "value " << R.Value;
  }
}

TEST(WithColorTest, DisabledOrColourlessStreamsGetNoEscapes) {
  for (bool HasColors : {false, true}) {
    std::string Out;
    ColorStream OS(Out, HasColors);
    {
      // W needs its own scope: its destructor writes the reset that must come before b.
      WithColor W(OS, HighlightColor::Error, /*DisableColors=*/!HasColors);
      EXPECT_EQ(HasColors, W.colorsEnabled());
      W << "a";
      W.changeColor(raw_ostream::GREEN, true);
    }
    WithColor(OS, HighlightColor::Note, true).get() << "b";
    WithColor(OS, HighlightColor::Note, false).get() << "c";
    EXPECT_EQ(HasColors ? "<1b>a<2b></>b<0b>c</>" : "abc", Out);
  }
}

// A label resets the colour before it returns, so the text after it is plain. An empty prefix
// drops its colon too.
TEST(WithColorTest, KindLabels) {
  struct Row {
    raw_ostream &(*Label)(raw_ostream &, StringRef, bool);
    const char *Prefix;
    const char *Coloured;
    const char *Plain;
  } Rows[] = {
      {WithColor::error, "", "<1b>error: </>", "error: "},
      {WithColor::warning, "tool", "tool: <5b>warning: </>",
       "tool: warning: "},
      {WithColor::note, "", "<0b>note: </>", "note: "},
      {WithColor::remark, "p", "p: <4b>remark: </>", "p: remark: "},
  };
  for (const Row &R : Rows) {
    std::string Coloured, Plain, Disabled;
    // D can show colours but is told not to, and must match P, which cannot.
    ColorStream C(Coloured, true), P(Plain, false), D(Disabled, true);
    R.Label(C, R.Prefix, false) << "after";
    R.Label(P, R.Prefix, false) << "after";
    R.Label(D, R.Prefix, true) << "after";
    EXPECT_EQ(std::string(R.Coloured) + "after", Coloured);
    EXPECT_EQ(std::string(R.Plain) + "after", Plain);
    EXPECT_EQ(std::string(R.Plain) + "after", Disabled);
  }
}

} // namespace

namespace {

// In a child process: parses the colour option, prints a warning label and
// a diagnostic to colour-marking streams, and reports them on standard
// error.
void printWithOption(const char *Arg, bool StreamHasColors) {
  // Without Arg the count is 1, which keeps the null entry out of the parsed arguments.
  const char *Argv[] = {"prog", Arg};
  cl::ParseCommandLineOptions(Arg ? 2 : 1, Argv);
  std::string Out;
  {
    ColorStream OS(Out, StreamHasColors);
    WithColor::warning(OS, "tool") << "w|";
    SMDiagnostic D("f", SourceMgr::DiagKind::Error, "m");
    D.print(nullptr, OS, /*ShowColors=*/true);
    // The flag switches colours off whatever the option says.
    WithColor(OS, HighlightColor::Error, true).get() << "|off";
  }
  errs() << Out;
  errs().flush();
  // Skips static destructors and exit handlers, so the flush has to come first.
  std::_Exit(0);
}

// A given option wins over what the stream can do; without one the stream decides.
TEST(WithColorOptionTest, ForcesOrFollows) {
  struct Row {
    const char *Arg;
    bool StreamHasColors;
    const char *Expected;
  } Rows[] = {
      {"-color=false", true, "^tool: warning: w\\|f: error: m\n\\|off$"},
      {"-color=true", false,
       "^tool: <5b>warning: </>w\\|<8b>f: </><1b>error: </><8b>m\n</>\\|off$"},
      {"-color", false,
       "^tool: <5b>warning: </>w\\|<8b>f: </><1b>error: </><8b>m\n</>\\|off$"},
      {nullptr, true,
       "^tool: <5b>warning: </>w\\|<8b>f: </><1b>error: </><8b>m\n</>\\|off$"},
      {nullptr, false, "^tool: warning: w\\|f: error: m\n\\|off$"},
  };
  for (const Row &R : Rows)
    EXPECT_EXIT(printWithOption(R.Arg, R.StreamHasColors),
                ::testing::ExitedWithCode(0), R.Expected)
        << (R.Arg ? R.Arg : "(none)");
}

TEST(WithColorOptionTest, Registered) {
  StringMap<cl::Option *> &Options = cl::getRegisteredOptions();
  auto It = Options.find("color");
  ASSERT_NE(Options.end(), It);
  EXPECT_EQ("Use colors in output (default=autodetect)",
            It->second->HelpStr);
  EXPECT_EQ("Color Options", ColorCategory.getName());
}

} // namespace
