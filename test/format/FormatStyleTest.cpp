//===- FormatStyleTest.cpp - The style record, presets and style sets ----===//

#include "format/FormatStyle.h"

#include "gtest/gtest.h"

using namespace quorl::format;
using LK = FormatStyle::LanguageKind;

namespace {

TEST(FormatStyleTest, BaseStyleDefaults) {
  FormatStyle S = getOXILStyle(LK::Cpp);
  EXPECT_EQ(S.Language, LK::Cpp);
  EXPECT_EQ(S.AccessModifierOffset, -2);
  EXPECT_EQ(S.ColumnLimit, 80u);
  EXPECT_EQ(S.IndentWidth, 2u);
  EXPECT_EQ(S.ContinuationIndentWidth, 4u);
  EXPECT_EQ(S.TabWidth, 8u);
  EXPECT_EQ(S.PenaltyExcessCharacter, 1000000u);
  EXPECT_EQ(S.PenaltyBreakBeforeFirstCallParameter, 19u);
  EXPECT_EQ(S.AllowShortFunctionsOnASingleLine,
            FormatStyle::ShortFunctionStyle::All);
  EXPECT_EQ(S.AlwaysBreakTemplateDeclarations,
            FormatStyle::BreakTemplateDeclarationsStyle::MultiLine);
  EXPECT_EQ(S.PointerAlignment, FormatStyle::PointerAlignmentStyle::Right);
  EXPECT_EQ(S.Standard, FormatStyle::LanguageStandard::Latest);
  EXPECT_EQ(S.CommentPragmas, "^ IWYU pragma:");
  EXPECT_EQ(S.ForEachMacros,
            (std::vector<std::string>{"foreach", "Q_FOREACH", "BOOST_FOREACH"}));
  EXPECT_EQ(S.StatementMacros,
            (std::vector<std::string>{"Q_UNUSED", "QT_REQUIRE_VERSION"}));
  EXPECT_TRUE(S.TypenameMacros.empty());
  EXPECT_TRUE(S.NamespaceMacros.empty());
  EXPECT_TRUE(S.JavaImportGroups.empty());
  EXPECT_TRUE(S.RawStringFormats.empty());
  EXPECT_TRUE(S.MacroBlockBegin.empty());
  ASSERT_EQ(S.IncludeStyle.IncludeCategories.size(), 3u);
  EXPECT_EQ(S.IncludeStyle.IncludeCategories[0].Regex,
            "^\"(oxil|oxil-c|quorl|quorl-c)/");
  EXPECT_EQ(S.IncludeStyle.IncludeCategories[0].Priority, 2);
  EXPECT_EQ(S.IncludeStyle.IncludeCategories[1].Regex,
            "^(<|\"(gtest|gmock|isl|json)/)");
  EXPECT_EQ(S.IncludeStyle.IncludeCategories[1].Priority, 3);
  EXPECT_EQ(S.IncludeStyle.IncludeCategories[2].Regex, ".*");
  EXPECT_EQ(S.IncludeStyle.IncludeCategories[2].Priority, 1);
  for (const auto &C : S.IncludeStyle.IncludeCategories)
    EXPECT_EQ(C.SortPriority, 0);
  EXPECT_EQ(S.IncludeStyle.IncludeIsMainRegex, "(Test)?$");
  EXPECT_TRUE(S.BraceWrapping.SplitEmptyFunction);
  EXPECT_TRUE(S.BraceWrapping.SplitEmptyRecord);
  EXPECT_TRUE(S.BraceWrapping.SplitEmptyNamespace);
  EXPECT_FALSE(S.BraceWrapping.AfterFunction);
  EXPECT_TRUE(S.SpacesInContainerLiterals);
  EXPECT_FALSE(S.GetLanguageStyle(LK::Cpp));
}

TEST(FormatStyleTest, MorvaneDiffersOnlyInLanguageAndContainerSpaces) {
  FormatStyle Morvane = getOXILStyle(LK::Morvane);
  EXPECT_FALSE(Morvane.SpacesInContainerLiterals);
  EXPECT_NE(Morvane, getOXILStyle(LK::Cpp));
  Morvane.Language = LK::Cpp;
  EXPECT_NE(Morvane, getOXILStyle(LK::Cpp));
  Morvane.SpacesInContainerLiterals = true;
  EXPECT_EQ(Morvane, getOXILStyle(LK::Cpp));
}

} // namespace
