#include "support/WithColor.h"

#include "ColorStream.h"

#include <gtest/gtest.h>

#include <string>

using namespace oxil;

namespace {

TEST(WithColorTest, HighlightColours) {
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
