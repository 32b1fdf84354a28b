//===- PredefinedStylesTest.cpp - The named styles and their lookup ------===//

#include "format/FormatStyle.h"

#include "gtest/gtest.h"

#include <fstream>
#include <sstream>

using namespace quorl::format;
using LK = FormatStyle::LanguageKind;

namespace {

FormatStyle predefined(const char *Name, LK Language) {
  FormatStyle S = getOXILStyle(LK::Cpp);
  EXPECT_TRUE(getPredefinedStyle(Name, Language, &S)) << Name;
  return S;
}

TEST(PredefinedStylesTest, NamesIgnoreCase) {
  struct Row {
    const char *Name;
    FormatStyle Expected;
  } Rows[] = {
      {"OXIL", getOXILStyle(LK::Cpp)},
      {"oxil", getOXILStyle(LK::Cpp)},
      {"GOOGLE", getGoogleStyle(LK::Cpp)},
      {"Google", getGoogleStyle(LK::Cpp)},
      {"google", getGoogleStyle(LK::Cpp)},
      {"chromium", getChromiumStyle(LK::Cpp)},
      {"MoZiLLa", getMozillaStyle()},
      {"webkit", getWebKitStyle()},
      {"Gnu", getGNUStyle()},
      {"MICROSOFT", getMicrosoftStyle(LK::Cpp)},
      {"None", getNoStyle()},
  };
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.Name);
    FormatStyle S = predefined(R.Name, LK::Cpp);
    EXPECT_EQ(configurationAsText(S), configurationAsText(R.Expected));
  }
}

TEST(PredefinedStylesTest, UnknownNameLeavesTheStyleAlone) {
  FormatStyle S = getGoogleStyle(LK::Java);
  S.SortIncludes = false; // not part of equality: compare the text
  const std::string Before = configurationAsText(S);
  for (const char *Name : {"", "googl", "google ", "file", "LLVMish"})
    EXPECT_FALSE(getPredefinedStyle(Name, LK::Cpp, &S)) << Name;
  EXPECT_EQ(configurationAsText(S), Before);
}

TEST(PredefinedStylesTest, LanguageLessStylesTakeTheLanguageAsked) {
  FormatStyle S = predefined("Mozilla", LK::Java);
  EXPECT_EQ(S.Language, LK::Java);
  FormatStyle Expected = getMozillaStyle();
  Expected.Language = LK::Java;
  EXPECT_EQ(S, Expected);
  EXPECT_EQ(S.BreakBeforeBraces, FormatStyle::BraceBreakingStyle::Mozilla);
  // Built for C++: none of the Java settings of other styles.
  EXPECT_EQ(S.ColumnLimit, 80u);
}

TEST(PredefinedStylesTest, LookupLeavesNoStyleSet) {
  FormatStyle S = getOXILStyle(LK::Cpp);
  S.StyleSet.Add(getOXILStyle(LK::Java));
  ASSERT_TRUE(S.GetLanguageStyle(LK::Java));
  ASSERT_TRUE(getPredefinedStyle("google", LK::Cpp, &S));
  EXPECT_FALSE(S.GetLanguageStyle(LK::Java));
}

TEST(PredefinedStylesTest, PerLanguageDifferences) {
  using SIS = FormatStyle::ShortIfStyle;
  FormatStyle TextProto = getGoogleStyle(LK::TextProto);
  EXPECT_EQ(TextProto.Language, LK::TextProto);
  TextProto.Language = LK::Proto;
  EXPECT_EQ(TextProto, getGoogleStyle(LK::Proto));

  EXPECT_EQ(getGoogleStyle(LK::ObjC).ColumnLimit, 100u);
  EXPECT_EQ(getChromiumStyle(LK::ObjC).ColumnLimit, 80u);

  EXPECT_EQ(getGoogleStyle(LK::Cpp).AllowShortIfStatementsOnASingleLine,
            SIS::WithoutElse);
  EXPECT_EQ(getGoogleStyle(LK::Java).AllowShortIfStatementsOnASingleLine,
            SIS::Never);
  EXPECT_EQ(getChromiumStyle(LK::Java).AllowShortIfStatementsOnASingleLine,
            SIS::WithoutElse);

  // Languages without a row of their own get the common settings only.
  FormatStyle CSharp = getGoogleStyle(LK::CSharp);
  CSharp.Language = LK::Cpp;
  EXPECT_EQ(CSharp, getGoogleStyle(LK::Cpp));
}

// The printed form of each predefined style, for each language in which it
// differs from the others, byte for byte. A raw-string format read without
// a language must print without one and read back.
TEST(PredefinedStylesTest, PrintedStylesMatchTheGoldenFiles) {
  struct Row {
    const char *File;
    const char *Name;
    LK Language;
    const char *Config;
  } Rows[] = {
      {"oxil.cpp", "OXIL", LK::Cpp, nullptr},
      {"oxil.morvane", "OXIL", LK::Morvane, nullptr},
      {"google.cpp", "Google", LK::Cpp, nullptr},
      {"google.java", "Google", LK::Java, nullptr},
      {"google.javascript", "Google", LK::JavaScript, nullptr},
      {"google.proto", "Google", LK::Proto, nullptr},
      {"google.objc", "Google", LK::ObjC, nullptr},
      {"google.textproto", "Google", LK::TextProto, nullptr},
      {"chromium.cpp", "Chromium", LK::Cpp, nullptr},
      {"chromium.java", "Chromium", LK::Java, nullptr},
      {"chromium.javascript", "Chromium", LK::JavaScript, nullptr},
      {"chromium.objc", "Chromium", LK::ObjC, nullptr},
      {"chromium.proto", "Chromium", LK::Proto, nullptr},
      {"mozilla.cpp", "Mozilla", LK::Cpp, nullptr},
      {"mozilla.java", "Mozilla", LK::Java, nullptr},
      {"webkit.cpp", "WebKit", LK::Cpp, nullptr},
      {"gnu.cpp", "GNU", LK::Cpp, nullptr},
      {"microsoft.cpp", "Microsoft", LK::Cpp, nullptr},
      {"microsoft.morvane", "Microsoft", LK::Morvane, nullptr},
      {"none.cpp", "none", LK::Cpp, nullptr},
      {"raw-string-without-language.cpp", "OXIL", LK::Cpp,
       "RawStringFormats:\n"
       "  - Delimiters: [pb]\n"
       "    BasedOnStyle: google\n"
       "  - Language: TextProto\n"
       "    EnclosingFunctions: [ParseProto]\n"},
  };
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.File);
    std::string Path = std::string("StyleDumps/") + R.File + ".yaml";
    std::ifstream In(Path, std::ios::binary);
    ASSERT_TRUE(In) << "missing golden file " << Path;
    std::stringstream Expected;
    Expected << In.rdbuf();

    FormatStyle S = predefined(R.Name, R.Language);
    if (R.Config) {
      ASSERT_FALSE(parseConfiguration(R.Config, &S));
    }
    std::string Text = configurationAsText(S);
    EXPECT_EQ(Text, Expected.str());

    // What is printed reads back as the same style.
    FormatStyle Again = getOXILStyle(R.Language);
    ASSERT_FALSE(parseConfiguration(Text, &Again));
    EXPECT_EQ(configurationAsText(Again), Text);
  }
}

} // namespace
