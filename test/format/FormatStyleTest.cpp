//===- FormatStyleTest.cpp - The style record, presets and style sets ----===//

#include "format/FormatStyle.h"

#include "gtest/gtest.h"

using namespace quorl::format;
using LK = FormatStyle::LanguageKind;

namespace {

// Pins the base preset field by field. Later tests start from this style and lean on some of these
// values: the equality test pops an entry from ForEachMacros, overwrites StatementMacros[0] and
// edits include categories 1 and 2, so those lists must not come back empty.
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
  // This is an ASSERT because the checks below index entries 0 to 2, and a shorter list would be
  // read past its end.
  ASSERT_EQ(S.IncludeStyle.IncludeCategories.size(), 3u);
  EXPECT_EQ(S.IncludeStyle.IncludeCategories[0].Regex,
            "^\"(oxil|oxil-c|quorl|quorl-c)/");
  EXPECT_EQ(S.IncludeStyle.IncludeCategories[0].Priority, 2);
  EXPECT_EQ(S.IncludeStyle.IncludeCategories[1].Regex,
            "^(<|\"(gtest|gmock|isl|json)/)");
  EXPECT_EQ(S.IncludeStyle.IncludeCategories[1].Priority, 3);
  // The pattern that matches any name stands last in the list but carries the lowest priority
  // number, so list position and Priority are separate things.
  EXPECT_EQ(S.IncludeStyle.IncludeCategories[2].Regex, ".*");
  EXPECT_EQ(S.IncludeStyle.IncludeCategories[2].Priority, 1);
  // SortPriority needs its own check, since style equality does not look at it.
  for (const auto &C : S.IncludeStyle.IncludeCategories)
    EXPECT_EQ(C.SortPriority, 0);
  EXPECT_EQ(S.IncludeStyle.IncludeIsMainRegex, "(Test)?$");
  EXPECT_TRUE(S.BraceWrapping.SplitEmptyFunction);
  EXPECT_TRUE(S.BraceWrapping.SplitEmptyRecord);
  EXPECT_TRUE(S.BraceWrapping.SplitEmptyNamespace);
  EXPECT_FALSE(S.BraceWrapping.AfterFunction);
  EXPECT_TRUE(S.SpacesInContainerLiterals);
  // A fresh preset is not registered in its own StyleSet, so looking up even its own language
  // finds nothing.
  EXPECT_FALSE(S.GetLanguageStyle(LK::Cpp));
}

// Undoes the two expected differences one at a time. The last comparison shows that no other
// compared field differs; a difference in a field that equality leaves out would not show here.
TEST(FormatStyleTest, MorvaneDiffersOnlyInLanguageAndContainerSpaces) {
  FormatStyle Morvane = getOXILStyle(LK::Morvane);
  EXPECT_FALSE(Morvane.SpacesInContainerLiterals);
  EXPECT_NE(Morvane, getOXILStyle(LK::Cpp));
  Morvane.Language = LK::Cpp;
  // With the languages now equal, SpacesInContainerLiterals alone must keep the two styles apart.
  EXPECT_NE(Morvane, getOXILStyle(LK::Cpp));
  Morvane.SpacesInContainerLiterals = true;
  EXPECT_EQ(Morvane, getOXILStyle(LK::Cpp));
}

// The flags set, by name, with the control-statement choice spelled out.
std::string setFlags(const FormatStyle::BraceWrappingFlags &B) {
  using CS = FormatStyle::BraceWrappingAfterControlStatementStyle;
  std::string Out;
  // Puts a blank before each name but the first. The calls below fix the order of the names, and
  // the expected strings in the tests must follow it: AfterFunction with the three split flags
  // gives "AfterFunction SplitEmptyFunction SplitEmptyRecord SplitEmptyNamespace".
  auto Add = [&](bool On, const char *Name) {
    if (On)
      Out += std::string(Out.empty() ? "" : " ") + Name;
  };
  Add(B.AfterCaseLabel, "AfterCaseLabel");
  Add(B.AfterClass, "AfterClass");
  // The control-statement field is an enumeration, so each choice has its own name; a value other
  // than Always or MultiLine adds nothing to the text.
  Add(B.AfterControlStatement == CS::Always, "AfterControlStatement=Always");
  Add(B.AfterControlStatement == CS::MultiLine,
      "AfterControlStatement=MultiLine");
  Add(B.AfterEnum, "AfterEnum");
  Add(B.AfterFunction, "AfterFunction");
  Add(B.AfterNamespace, "AfterNamespace");
  Add(B.AfterObjCDeclaration, "AfterObjCDeclaration");
  Add(B.AfterStruct, "AfterStruct");
  Add(B.AfterUnion, "AfterUnion");
  Add(B.AfterExternBlock, "AfterExternBlock");
  Add(B.BeforeCatch, "BeforeCatch");
  Add(B.BeforeElse, "BeforeElse");
  Add(B.IndentBraces, "IndentBraces");
  Add(B.SplitEmptyFunction, "SplitEmptyFunction");
  Add(B.SplitEmptyRecord, "SplitEmptyRecord");
  Add(B.SplitEmptyNamespace, "SplitEmptyNamespace");
  return Out;
}

// The starting point for the expansion tests: with these flags already on, a preset that only
// switched flags on, without clearing the rest, would leave extra names in the setFlags text.
FormatStyle::BraceWrappingFlags allFlagsSet() {
  FormatStyle::BraceWrappingFlags B;
  B.AfterCaseLabel = B.AfterClass = B.AfterEnum = B.AfterFunction =
      B.AfterNamespace = B.AfterObjCDeclaration = B.AfterStruct =
          B.AfterUnion = B.AfterExternBlock = B.BeforeCatch = B.BeforeElse =
              B.IndentBraces = B.SplitEmptyFunction = B.SplitEmptyRecord =
                  B.SplitEmptyNamespace = true;
  // MultiLine rather than Always, because no preset row below expects MultiLine: if it survives
  // the expansion, the row fails.
  B.AfterControlStatement =
      FormatStyle::BraceWrappingAfterControlStatementStyle::MultiLine;
  return B;
}

// Gives each preset a style with the flags already set and compares the complete resulting set, so
// both missing and left-over flags fail. Custom has no row because it keeps the given flags; the
// next test covers it.
TEST(FormatStyleTest, ExpandPresetsIgnoresTheGivenFlags) {
  using BS = FormatStyle::BraceBreakingStyle;
  // The tail shared by the rows, placed last because setFlags adds these three last. Mozilla
  // spells out its own tail, since it must clear SplitEmptyRecord.
  const std::string Split =
      "SplitEmptyFunction SplitEmptyRecord SplitEmptyNamespace";
  // The rows are close but not alike: GNU is Allman plus IndentBraces, and Whitesmiths is Allman
  // without AfterUnion. The last row casts 42 to the enumeration and expects the same flags as
  // Attach, so a value with no preset of its own still resets what was given.
  struct Row {
    BS Braces;
    std::string Flags;
  } Rows[] = {
      {BS::Attach, Split},
      {BS::Linux, "AfterClass AfterFunction AfterNamespace " + Split},
      {BS::Mozilla, "AfterClass AfterEnum AfterFunction AfterStruct "
                    "AfterUnion AfterExternBlock SplitEmptyFunction "
                    "SplitEmptyNamespace"},
      {BS::Stroustrup, "AfterFunction BeforeCatch BeforeElse " + Split},
      {BS::Allman, "AfterCaseLabel AfterClass AfterControlStatement=Always "
                   "AfterEnum AfterFunction AfterNamespace "
                   "AfterObjCDeclaration AfterStruct AfterUnion "
                   "AfterExternBlock BeforeCatch BeforeElse " + Split},
      {BS::Whitesmiths, "AfterCaseLabel AfterClass "
                        "AfterControlStatement=Always AfterEnum "
                        "AfterFunction AfterNamespace AfterObjCDeclaration "
                        "AfterStruct AfterExternBlock BeforeCatch "
                        "BeforeElse " + Split},
      {BS::GNU, "AfterCaseLabel AfterClass AfterControlStatement=Always "
                "AfterEnum AfterFunction AfterNamespace AfterObjCDeclaration "
                "AfterStruct AfterUnion AfterExternBlock BeforeCatch "
                "BeforeElse IndentBraces " + Split},
      {BS::WebKit, "AfterFunction " + Split},
      {static_cast<BS>(42), Split},
  };
  for (const Row &R : Rows) {
    // Names the failing row by its number; the cast is needed because a scoped enumeration does
    // not convert to an integer by itself.
    SCOPED_TRACE(static_cast<unsigned>(R.Braces));
    FormatStyle S = getOXILStyle(LK::Cpp);
    S.BreakBeforeBraces = R.Braces;
    S.BraceWrapping = allFlagsSet();
    FormatStyle Expanded = expandPresets(S);
    EXPECT_EQ(setFlags(Expanded.BraceWrapping), R.Flags);
    EXPECT_EQ(Expanded.BreakBeforeBraces, R.Braces);
    // The argument itself is left alone.
    EXPECT_EQ(setFlags(S.BraceWrapping), setFlags(allFlagsSet()));
  }
}

TEST(FormatStyleTest, ExpandPresetsKeepsCustomFlags) {
  FormatStyle S = getOXILStyle(LK::Cpp);
  S.BreakBeforeBraces = FormatStyle::BraceBreakingStyle::Custom;
  S.BraceWrapping = allFlagsSet();
  // One cleared flag makes the input differ from allFlagsSet(), so the test also notices an
  // expansion that switches everything on.
  S.BraceWrapping.SplitEmptyRecord = false;
  FormatStyle Expanded = expandPresets(S);
  EXPECT_EQ(setFlags(Expanded.BraceWrapping), setFlags(S.BraceWrapping));
  EXPECT_EQ(Expanded.BraceWrapping.AfterControlStatement,
            FormatStyle::BraceWrappingAfterControlStatementStyle::MultiLine);
}

// Applies one change at a time to a copy of the base style. A field that joins or leaves the
// comparison has to move between the two tables.
TEST(FormatStyleTest, EqualityLeavesOutWhatLayoutDoesNotRead) {
  using Change = void (*)(FormatStyle &);
  const Change Ignored[] = {
      [](FormatStyle &S) { S.AlignConsecutiveMacros = true; },
      [](FormatStyle &S) {
        S.AlwaysBreakAfterDefinitionReturnType =
            FormatStyle::DefinitionReturnTypeBreakingStyle::All;
      },
      [](FormatStyle &S) { S.BraceWrapping.AfterFunction = true; },
      [](FormatStyle &S) { S.BraceWrapping.SplitEmptyRecord = false; },
      [](FormatStyle &S) {
        // Only SortPriority is left out: Regex and Priority of a category are in the table below.
        S.IncludeStyle.IncludeCategories[1].SortPriority = 9;
      },
      [](FormatStyle &S) { S.ReflowComments = false; },
      [](FormatStyle &S) { S.SortIncludes = false; },
      [](FormatStyle &S) { S.SortUsingDeclarations = false; },
      [](FormatStyle &S) { S.StyleSet.Add(getOXILStyle(LK::Java)); },
  };
  // Each entry must really alter the base value, or the styles stay equal and the check fails.
  // Lists are changed in both length and content.
  const Change Compared[] = {
      [](FormatStyle &S) { S.AccessModifierOffset = 0; },
      [](FormatStyle &S) { S.AlignConsecutiveAssignments = true; },
      [](FormatStyle &S) { S.IndentWidth = 3; },
      [](FormatStyle &S) { S.UseTab = FormatStyle::UseTabStyle::Always; },
      [](FormatStyle &S) { S.Language = LK::Java; },
      [](FormatStyle &S) { S.MacroBlockEnd = "x"; },
      [](FormatStyle &S) { S.ForEachMacros.pop_back(); },
      [](FormatStyle &S) { S.StatementMacros[0] = "X"; },
      [](FormatStyle &S) { S.TypenameMacros.push_back("T"); },
      [](FormatStyle &S) { S.NamespaceMacros.push_back("N"); },
      [](FormatStyle &S) { S.JavaImportGroups.push_back("com"); },
      [](FormatStyle &S) { S.IncludeStyle.IncludeCategories[2].Regex = "x"; },
      [](FormatStyle &S) { S.IncludeStyle.IncludeCategories[2].Priority = 4; },
      [](FormatStyle &S) { S.IncludeStyle.IncludeCategories.pop_back(); },
      [](FormatStyle &S) {
        S.IncludeStyle.IncludeBlocks =
            quorl::tooling::IncludeStyle::IncludeBlocksStyle::Merge;
      },
      [](FormatStyle &S) { S.IncludeStyle.IncludeIsMainSourceRegex = "x"; },
      [](FormatStyle &S) { S.RawStringFormats.emplace_back(); },
      [](FormatStyle &S) { S.SpaceBeforeSquareBrackets = true; },
      [](FormatStyle &S) { S.DisableFormat = true; },
  };
  const FormatStyle Base = getOXILStyle(LK::Cpp);
  for (size_t I = 0; I < sizeof(Ignored) / sizeof(Ignored[0]); ++I) {
    SCOPED_TRACE("ignored change " + std::to_string(I));
    // A fresh copy for each entry keeps the changes from adding up, so a failure belongs to the
    // one index in the trace.
    FormatStyle S = Base;
    Ignored[I](S);
    EXPECT_EQ(S, Base);
  }
  for (size_t I = 0; I < sizeof(Compared) / sizeof(Compared[0]); ++I) {
    SCOPED_TRACE("compared change " + std::to_string(I));
    FormatStyle S = Base;
    Compared[I](S);
    EXPECT_NE(S, Base);
  }
}

TEST(FormatStyleTest, RawStringFormatsCompareEveryField) {
  FormatStyle::RawStringFormat A{LK::TextProto, {"pb"}, {"F"}, "pb", "google"};
  const FormatStyle::RawStringFormat Base = A;
  EXPECT_EQ(A, Base);
  // One copy for each of the five fields, in the order they are initialized above; each copy then
  // differs from Base in that field alone.
  FormatStyle::RawStringFormat Changed[] = {A, A, A, A, A};
  Changed[0].Language = LK::Cpp;
  Changed[1].Delimiters.push_back("x");
  Changed[2].EnclosingFunctions.clear();
  Changed[3].CanonicalDelimiter = "";
  Changed[4].BasedOnStyle = "OXIL";
  // Written with == because EXPECT_NE would call operator!= instead.
  for (const auto &C : Changed)
    EXPECT_FALSE(C == Base);
}

// None and the out-of-range value 99 both read "Unknown", so a caller cannot tell them apart by
// name.
TEST(FormatStyleTest, LanguageNames) {
  struct Row {
    LK Language;
    const char *Name;
  } Rows[] = {
      {LK::None, "Unknown"},      {LK::Cpp, "C++"},
      {LK::CSharp, "CSharp"},     {LK::Java, "Java"},
      {LK::JavaScript, "JavaScript"}, {LK::ObjC, "Objective-C"},
      {LK::Proto, "Proto"},       {LK::Morvane, "Morvane"},
      {LK::TextProto, "TextProto"}, {static_cast<LK>(99), "Unknown"},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(getLanguageName(R.Language), R.Name);
}

TEST(FormatStyleTest, StyleSetKeepsOneStylePerLanguage) {
  FormatStyle::FormatStyleSet Set;
  EXPECT_FALSE(Set.Get(LK::Cpp));

  FormatStyle First = getOXILStyle(LK::Cpp);
  // Neither 3 nor 5 is the preset's width of 2, so reading 5 back shows that the second Add
  // replaced the first.
  First.IndentWidth = 3;
  FormatStyle Second = getOXILStyle(LK::Cpp);
  Second.IndentWidth = 5;
  // Add takes no key: the style's own Language decides which entry it fills.
  Set.Add(First);
  Set.Add(Second);
  Set.Add(getOXILStyle(LK::Java));
  // A missing language gives an empty result, not some other stored style. It also shows that
  // Proto is absent before the copy adds it below.
  EXPECT_FALSE(Set.Get(LK::Proto));

  oxil::Optional<FormatStyle> Cpp = Set.Get(LK::Cpp);
  ASSERT_TRUE(Cpp);
  EXPECT_EQ(Cpp->IndentWidth, 5u);
  // A handed-out style reaches the other languages of its set.
  oxil::Optional<FormatStyle> Java = Cpp->GetLanguageStyle(LK::Java);
  ASSERT_TRUE(Java);
  EXPECT_EQ(Java->Language, LK::Java);
  // The link works from the Java style too, so one handed-out style leads on to the next.
  EXPECT_TRUE(Java->GetLanguageStyle(LK::Cpp));

  // Copies share one map: adding through a copy shows in the original.
  FormatStyle::FormatStyleSet Copy = Set;
  Copy.Add(getOXILStyle(LK::Proto));
  EXPECT_TRUE(Set.Get(LK::Proto));
}

// Inner holds only Java and Outer only Cpp, so the language that is found tells which set
// answered.
TEST(FormatStyleTest, StoredStylesDoNotHoldTheirSet) {
  FormatStyle::FormatStyleSet Inner;
  Inner.Add(getOXILStyle(LK::Java));
  FormatStyle WithSet = getOXILStyle(LK::Cpp);
  WithSet.StyleSet = Inner;
  // Establishes that Java was reachable before storing; otherwise the failed lookup at the end
  // would prove nothing.
  ASSERT_TRUE(WithSet.GetLanguageStyle(LK::Java));

  FormatStyle::FormatStyleSet Outer;
  Outer.Add(WithSet);
  oxil::Optional<FormatStyle> Got = Outer.Get(LK::Cpp);
  ASSERT_TRUE(Got);
  // It points at the set it came from, not at the one it was added with.
  EXPECT_FALSE(Got->GetLanguageStyle(LK::Java));
  EXPECT_TRUE(Got->GetLanguageStyle(LK::Cpp));
}

} // namespace
