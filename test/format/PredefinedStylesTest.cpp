//===- PredefinedStylesTest.cpp - The named styles and their lookup ------===//

#include "format/FormatStyle.h"

#include "test/testsupport/Golden.h"

#include "gtest/gtest.h"

using namespace quorl::format;
using LK = FormatStyle::LanguageKind;
using oxil::StringRef;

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
// differs from the others, byte for byte. A case NAME.in holds the style
// option; the case name is the file name, which gives the language. A
// raw-string format read without a language prints without one.
TEST(PredefinedStylesTest, PrintedStylesMatchTheGoldenFiles) {
  testsupport::runGoldenDirectory(
      std::string(QUORL_TEST_SOURCE_DIR) + "/StyleDumps",
      [](const testsupport::GoldenCase &C) -> std::string {
        StringRef StyleOption = StringRef(C.Input).trim();
        oxil::Expected<FormatStyle> S = getStyle(StyleOption, C.Name, "OXIL");
        if (!S) {
          ADD_FAILURE() << oxil::toString(S.takeError());
          return "";
        }
        std::string Text = configurationAsText(*S);

        // What is printed reads back as the same style.
        FormatStyle Again = getOXILStyle(S->Language);
        EXPECT_FALSE(parseConfiguration(Text, &Again)) << C.Name;
        EXPECT_EQ(configurationAsText(Again), Text) << C.Name;
        return Text;
      });
}

} // namespace
