//===- IncludeSorterTest.cpp - C++ include and Java import sorting --------===//

#include "test/format/PassTestSupport.h"
#include "test/testsupport/TextMatchers.h"

#include "format/Format.h"
#include "format/FormatStyle.h"
#include "format/IncludeSorter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorl;
using namespace quorl::format;
using passtest::sorted;
using passtest::wholeText;
using IncludeBlocksStyle = tooling::IncludeStyle::IncludeBlocksStyle;

namespace {

/// Quoted names in category 1, angle brackets in 2; "foo.cc" has the main
/// header "foo.h".
FormatStyle includeStyle(IncludeBlocksStyle Blocks) {
  FormatStyle Style = getOXILStyle(FormatStyle::LanguageKind::Cpp);
  Style.SortIncludes = true;
  Style.IncludeStyle.IncludeBlocks = Blocks;
  // Regroup separates includes by the first number, the category. The second is the sort priority,
  // which SortPriorityOrdersAndPriorityGroups varies.
  Style.IncludeStyle.IncludeCategories = {{"^\"", 1, 0}, {"^<", 2, 0}};
  // This covers what the source stem has beyond the header's stem: foo.cc leaves nothing and
  // foo_test.cc leaves _test, so both have foo.h as main header. The $ keeps a tail such as _bar
  // from counting.
  Style.IncludeStyle.IncludeIsMainRegex = "([-_](test|unittest))?$";
  return Style;
}

struct IncludeCase {
  const char *Name;
  IncludeBlocksStyle Blocks;
  const char *Input;
  const char *Expected;
};

// With d, c, a blank line, b, a as input, Preserve gives c, d and a, b as two blocks, while Merge
// gives a, b, c, d as one. Where the expected text equals the input, a line has split the includes
// into blocks of one or an off switch covers them. In the tab row the middle line is not
// recognised, so c.h and a.h stand alone and cannot swap.
const IncludeCase IncludeCases[] = {
    {"swapped", IncludeBlocksStyle::Preserve,
     "#include \"b.h\"\n#include \"a.h\"\n",
     "#include \"a.h\"\n#include \"b.h\"\n"},
    {"categories before names", IncludeBlocksStyle::Preserve,
     "#include <a>\n#include \"z.h\"\n", "#include \"z.h\"\n#include <a>\n"},
    {"import lines too", IncludeBlocksStyle::Preserve,
     "#import \"b.h\"\n#include \"a.h\"\n",
     "#include \"a.h\"\n#import \"b.h\"\n"},
    {"preserve sorts each block", IncludeBlocksStyle::Preserve,
     "#include \"d.h\"\n#include \"c.h\"\n\n#include \"b.h\"\n#include \"a.h\"\n",
     "#include \"c.h\"\n#include \"d.h\"\n\n#include \"a.h\"\n#include \"b.h\"\n"},
    {"merge drops the blank line", IncludeBlocksStyle::Merge,
     "#include \"d.h\"\n#include \"c.h\"\n\n#include \"b.h\"\n#include \"a.h\"\n",
     "#include \"a.h\"\n#include \"b.h\"\n#include \"c.h\"\n#include \"d.h\"\n"},
    {"regroup separates categories", IncludeBlocksStyle::Regroup,
     "#include <y>\n#include \"b.h\"\n\n#include <x>\n#include \"a.h\"\n",
     "#include \"a.h\"\n#include \"b.h\"\n\n#include <x>\n#include <y>\n"},
    {"a code line ends a merged block", IncludeBlocksStyle::Merge,
     "#include \"b.h\"\nint x;\n#include \"a.h\"\n",
     "#include \"b.h\"\nint x;\n#include \"a.h\"\n"},
    {"duplicates dropped", IncludeBlocksStyle::Preserve,
     "#include \"a.h\"\n#include \"b.h\"\n#include \"a.h\"\n",
     "#include \"a.h\"\n#include \"b.h\"\n"},
    {"a tab before # is no include", IncludeBlocksStyle::Preserve,
     "#include \"c.h\"\n\t#include \"b.h\"\n#include \"a.h\"\n",
     "#include \"c.h\"\n\t#include \"b.h\"\n#include \"a.h\"\n"},
    {"blanks around # are accepted", IncludeBlocksStyle::Preserve,
     "#include \"c.h\"\n  #  include \"b.h\"\n#include \"a.h\"\n",
     "#include \"a.h\"\n  #  include \"b.h\"\n#include \"c.h\"\n"},
    {"a continued line joins the next", IncludeBlocksStyle::Preserve,
     "#include \\\n\"b.h\"\n#include \"a.h\"\n",
     "#include \"a.h\"\n#include \\\n\"b.h\"\n"},
    {"off region left alone", IncludeBlocksStyle::Preserve,
     "// quorl-format off\n#include \"b.h\"\n#include \"a.h\"\n"
     "// quorl-format on\n#include \"d.h\"\n#include \"c.h\"\n",
     "// quorl-format off\n#include \"b.h\"\n#include \"a.h\"\n"
     "// quorl-format on\n#include \"c.h\"\n#include \"d.h\"\n"},
    {"block comment form switches too", IncludeBlocksStyle::Preserve,
     "/* quorl-format off */\n#include \"b.h\"\n#include \"a.h\"\n",
     "/* quorl-format off */\n#include \"b.h\"\n#include \"a.h\"\n"},
    {"other text defeats the switch", IncludeBlocksStyle::Preserve,
     "// quorl-format off please\n#include \"b.h\"\n#include \"a.h\"\n",
     "// quorl-format off please\n#include \"a.h\"\n#include \"b.h\"\n"},
    {"the on line ends the block", IncludeBlocksStyle::Merge,
     "#include \"b.h\"\n// quorl-format off\n#include \"z.h\"\n"
     "// quorl-format on\n#include \"a.h\"\n",
     "#include \"b.h\"\n// quorl-format off\n#include \"z.h\"\n"
     "// quorl-format on\n#include \"a.h\"\n"},
    {"CRLF stays with each line", IncludeBlocksStyle::Preserve,
     "#include \"b.h\"\r\n#include \"a.h\"\r\n",
     "#include \"a.h\"\r\n#include \"b.h\"\r\n"},
    {"last line without a line feed", IncludeBlocksStyle::Preserve,
     "#include \"b.h\"\n#include \"a.h\"", "#include \"a.h\"\n#include \"b.h\""},
};

// No row includes "x.h", so the main header rule plays no part under the name x.cc. Without a
// range argument, sorted() covers the whole text.
TEST(IncludeSorterTest, SortsIncludeBlocks) {
  for (const IncludeCase &Case : IncludeCases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_TEXT_EQ(Case.Expected,
                   sorted(Case.Input, includeStyle(Case.Blocks), "x.cc"));
  }
}

// Checks the replacement set itself, since comparing texts could not tell an empty set from an
// edit that rewrites a block with identical content.
TEST(IncludeSorterTest, SortedBlocksGiveNoReplacement) {
  const char *const Inputs[] = {
      "#include \"a.h\"\n#include \"b.h\"\n",
      "#include \"a.h\"\r\n#include \"b.h\"\r\n",
      "#include \"a.h\"\n#include <b>\n",
  };
  for (const char *Input : Inputs) {
    SCOPED_TRACE(Input);
    // Regroup is left out because it would have to put a blank line between "a.h" and <b> in the
    // third input, which are in categories 1 and 2.
    for (IncludeBlocksStyle Blocks :
         {IncludeBlocksStyle::Preserve, IncludeBlocksStyle::Merge}) {
      std::string Code = Input;
      EXPECT_TRUE(
          sortIncludes(includeStyle(Blocks), Code, wholeText(Code), "x.cc")
              .empty());
    }
  }
}

// Each include line takes 15 characters with its line feed, so the blank line is at 30 and the
// second block starts at 31. Range(35, 3) reaches only that block, and b.h stays above a.h.
TEST(IncludeSorterTest, OnlyBlocksMeetingARangeAreSorted) {
  FormatStyle Style = includeStyle(IncludeBlocksStyle::Preserve);
  std::string Code =
      "#include \"b.h\"\n#include \"a.h\"\n\n#include \"d.h\"\n#include \"c.h\"\n";
  // A range inside the second block.
  EXPECT_TEXT_EQ("#include \"b.h\"\n#include \"a.h\"\n\n#include \"c.h\"\n"
                 "#include \"d.h\"\n",
                 sorted(Code, Style, "x.cc", {tooling::Range(35, 3)}));
  // An empty range at the first block's start does not meet it; the blank
  // line between the blocks meets neither.
  EXPECT_TEXT_EQ(Code, sorted(Code, Style, "x.cc", {tooling::Range(0, 0)}));
  // Offset 29 is the line feed that ends the first block's last line. A range touching nothing
  // else leaves the block alone, so a block's extent stops before its final line feed.
  EXPECT_TEXT_EQ(Code, sorted(Code, Style, "x.cc", {tooling::Range(29, 1)}));
}

// By name bar.h comes before foo.h, so foo.h can lead only when it is recognised as the main
// header. The last two cases expect plain name order.
TEST(IncludeSorterTest, MainHeaderSortsFirstInTheFirstBlockOnly) {
  FormatStyle Style = includeStyle(IncludeBlocksStyle::Preserve);
  EXPECT_TEXT_EQ("#include \"foo.h\"\n#include \"bar.h\"\n",
                 sorted("#include \"bar.h\"\n#include \"foo.h\"\n", Style,
                        "foo.cc"));
  // What may follow the header's stem in the source file's stem.
  EXPECT_TEXT_EQ("#include \"foo.h\"\n#include \"bar.h\"\n",
                 sorted("#include \"bar.h\"\n#include \"foo.h\"\n", Style,
                        "foo_test.cc"));
  // A header is no main source file.
  EXPECT_TEXT_EQ("#include \"bar.h\"\n#include \"foo.h\"\n",
                 sorted("#include \"bar.h\"\n#include \"foo.h\"\n", Style,
                        "foo.h"));
  // Once the first block has ended, the main header is an ordinary one.
  EXPECT_TEXT_EQ(
      "#include <a>\nint x;\n#include \"bar.h\"\n#include \"foo.h\"\n",
      sorted("#include <a>\nint x;\n#include \"foo.h\"\n#include \"bar.h\"\n",
             Style, "foo.cc"));
}

TEST(IncludeSorterTest, SortPriorityOrdersAndPriorityGroups) {
  FormatStyle Style = includeStyle(IncludeBlocksStyle::Regroup);
  // Angle brackets sort first by sort priority; the quoted categories 1
  // and 3 sort together under sort priority 5 but regroup apart. A
  // negative sort priority comes before everything.
  Style.IncludeStyle.IncludeCategories = {
      {"^<", 2, 1}, {"^\"x", 1, 5}, {"^\"n", 4, -1}, {"^\"", 3, 5}};
  // Sort priority gives n.h (-1), <z> (1), then a.h, xb.h and y.h (all 5) by name. Regroup puts a
  // blank line wherever the category changes between neighbours, here 4, 2, 3, 1, 3. So a.h and
  // y.h end up apart although both are in category 3, because xb.h sorts between them.
  EXPECT_TEXT_EQ("#include \"n.h\"\n\n#include <z>\n\n#include \"a.h\"\n\n"
                 "#include \"xb.h\"\n\n#include \"y.h\"\n",
                 sorted("#include \"xb.h\"\n#include \"y.h\"\n#include <z>\n"
                        "#include \"a.h\"\n#include \"n.h\"\n",
                        Style, "x.cc"));
}

// An include line is 15 characters long with its line feed. In the first case the cursor is 10
// characters into a line that moves down one place, giving 15 + 10 = 25. In the second it is 17 -
// 15 = 2 characters into the dropped copy and lands 2 characters into the kept one.
TEST(IncludeSorterTest, CursorMovesWithItsLine) {
  FormatStyle Style = includeStyle(IncludeBlocksStyle::Preserve);
  struct CursorCase {
    const char *Input;
    unsigned Cursor;
    unsigned Expected;
  } Cases[] = {
      // On "b" of the first line; that line moves to second place.
      {"#include \"b.h\"\n#include \"a.h\"\n", 10, 25},
      // On the second copy of a duplicate: the surviving first copy, at the
      // same distance from the line's end.
      {"#include \"a.h\"\n#include \"a.h\"\n", 17, 2},
      // On no include line: unchanged.
      {"int x;\n#include \"b.h\"\n#include \"a.h\"\n", 3, 3},
  };
  for (const CursorCase &Case : Cases) {
    SCOPED_TRACE(Case.Input);
    unsigned Cursor = Case.Cursor;
    std::string Code = Case.Input;
    sorted(Code, Style, "x.cc", wholeText(Code), &Cursor);
    EXPECT_EQ(Case.Expected, Cursor);
  }
}

TEST(IncludeSorterTest, WhatStopsSorting) {
  std::string Code = "#include \"b.h\"\n#include \"a.h\"\n";
  std::string Sorted = "#include \"a.h\"\n#include \"b.h\"\n";
  FormatStyle Style = includeStyle(IncludeBlocksStyle::Preserve);
  // This baseline proves that the style does sort this code, so an unchanged text below is due to
  // what that case alters.
  EXPECT_TEXT_EQ(Sorted, sorted(Code, Style, "x.cc"));

  FormatStyle Off = Style;
  Off.SortIncludes = false;
  EXPECT_TEXT_EQ(Code, sorted(Code, Off, "x.cc"));

  // A style that disables formatting still sorts includes.
  FormatStyle Disabled = Style;
  Disabled.DisableFormat = true;
  EXPECT_TEXT_EQ(Sorted, sorted(Code, Disabled, "x.cc"));

  std::string Xml = "<x/>\n" + Code;
  EXPECT_TEXT_EQ(Xml, sorted(Xml, Style, "x.cc"));

  // Java and JavaScript have their own sorters, which know no "#include".
  FormatStyle Java = getOXILStyle(FormatStyle::LanguageKind::Java);
  Java.SortIncludes = true;
  EXPECT_TEXT_EQ(Code, sorted(Code, Java, "X.java"));
  FormatStyle JS = getOXILStyle(FormatStyle::LanguageKind::JavaScript);
  JS.SortIncludes = true;
  EXPECT_TEXT_EQ(Code, sorted(Code, JS, "x.js"));
}

// Declared ahead of its definition in the Java section because the next test needs it. The default
// argument stands here alone, since C++ does not allow the definition to repeat it.
FormatStyle javaStyle(std::vector<std::string> Groups = {});

TEST(IncludeSorterTest, ARefusedBlockIsReportedAndSkipped) {
  // The set already holds an edit inside the first block; the second block
  // is still sorted.
  std::string Code =
      "#include \"b.h\"\n#include \"a.h\"\nint x;\n#include \"d.h\"\n#include \"c.h\"\n";
  // Offset 3 is the c of the first #include, so this edit gives #inXlude and lies within the text
  // that sorting the first block would replace.
  tooling::Replacement Inside("x.cc", 3, 1, "X");
  tooling::Replacements Replaces(Inside);
  // GoogleTest allows one stderr capture at a time, so GetCapturedStderr must end this one before
  // the Java part starts another.
  testing::internal::CaptureStderr();
  sortCppIncludes(includeStyle(IncludeBlocksStyle::Preserve), Code,
                  wholeText(Code), "x.cc", Replaces, nullptr);
  std::string Err = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, Err.find("overlaps")) << Err;
  // Calling back() on an empty string is undefined, so an empty message yields 0 and fails the
  // comparison instead.
  EXPECT_EQ('\n', Err.empty() ? 0 : Err.back());
  EXPECT_TEXT_EQ("#inXlude \"b.h\"\n#include \"a.h\"\nint x;\n#include \"c.h\"\n"
                 "#include \"d.h\"\n",
                 passtest::applied(Code, Replaces));

  std::string Java = "import b.B;\nimport a.A;\n";
  // This edit replaces the i of the first import, inside the text to be reordered. The final count
  // of 1 shows that the refused edit was not added beside it.
  tooling::Replacements JavaReplaces(tooling::Replacement("X.java", 0, 1, "I"));
  testing::internal::CaptureStderr();
  sortJavaImports(javaStyle(), Java, wholeText(Java), "X.java", JavaReplaces);
  Err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(Err.empty());
  EXPECT_EQ(1u, JavaReplaces.size());
}

TEST(IncludeSorterTest, ReplaceCRLFDropsOnlyCarriageReturnsBeforeLineFeeds) {
  // Of the four carriage returns, the two directly before a line feed go; the one between b and c
  // and the one at the end stay.
  EXPECT_EQ("a\nb\rc\n\r", replaceCRLF("a\r\nb\rc\r\n\r"));
  EXPECT_EQ("", replaceCRLF(""));
}

//===----------------------------------------------------------------------===//
// Java imports

FormatStyle javaStyle(std::vector<std::string> Groups) {
  FormatStyle Style = getOXILStyle(FormatStyle::LanguageKind::Java);
  Style.SortIncludes = true;
  // The list order is the order of the groups in the output. Imports that match no prefix follow
  // them, as net.X does in the table below.
  Style.JavaImportGroups = std::move(Groups);
  return Style;
}

struct JavaCase {
  const char *Name;
  std::vector<std::string> Groups;
  const char *Input;
  const char *Expected;
};

TEST(IncludeSorterTest, SortsJavaImports) {
  // With the prefixes com and com.foo, com.foo.Bar matches both and goes to the longer one, while
  // net.X matches neither and comes last. Comment and annotation lines move with the import under
  // them, but lines above the first import stay, as "// head" does. One import inside an off
  // region leaves the entire text as it was; an off and on pair with no import between them moves
  // like any comment.
  const JavaCase Cases[] = {
      {"static first", {},
       "import a.b.List;\nimport static c.d.Checks.check;\n",
       "import static c.d.Checks.check;\n\nimport a.b.List;\n"},
      {"longest prefix groups", {"com", "com.foo"},
       "import net.X;\nimport com.foo.Bar;\nimport com.A;\n",
       "import com.A;\n\nimport com.foo.Bar;\n\nimport net.X;\n"},
      {"an empty prefix matches nothing", {"", "com"},
       "import b.X;\nimport com.A;\n", "import com.A;\n\nimport b.X;\n"},
      {"blank lines inside a group dropped", {},
       "import a.B;\n\nimport a.A;\n", "import a.A;\nimport a.B;\n"},
      {"comments travel with the import below", {},
       "import b.B;\n// for A\n@Ann\nimport a.A;\n",
       "// for A\n@Ann\nimport a.A;\nimport b.B;\n"},
      {"duplicates dropped", {}, "import a.A;\nimport b.B;\nimport a.A;\n",
       "import a.A;\nimport b.B;\n"},
      {"lines after the last import untouched", {},
       "// head\nimport b.B;\nimport a.A;\n\n\nclass X {}\n",
       "// head\nimport a.A;\nimport b.B;\n\n\nclass X {}\n"},
      {"an import in an off region stops everything", {},
       "import b.B;\n// quorl-format off\nimport a.A;\n",
       "import b.B;\n// quorl-format off\nimport a.A;\n"},
      {"off then on before the import sorts", {},
       "import c.C;\n// quorl-format off\n// quorl-format on\nimport a.A;\n",
       "// quorl-format off\n// quorl-format on\nimport a.A;\nimport c.C;\n"},
      {"block comments do not switch", {},
       "import c.C;\n/* quorl-format off */\nimport a.A;\n",
       "/* quorl-format off */\nimport a.A;\nimport c.C;\n"},
      {"CRLF kept", {}, "import b.B;\r\nimport a.A;\r\n",
       "import a.A;\r\nimport b.B;\r\n"},
  };
  for (const JavaCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_TEXT_EQ(Case.Expected,
                   sorted(Case.Input, javaStyle(Case.Groups), "X.java"));
  }
}

TEST(IncludeSorterTest, JavaImportsOutsideTheRangesStay) {
  // The class line takes 11 characters, so Range(0, 5) lies before the imports and Range(12, 1)
  // touches the first of them, which is enough for both to be sorted.
  std::string Code = "class A {}\nimport b.B;\nimport a.A;\n";
  EXPECT_TEXT_EQ(Code, sorted(Code, javaStyle(), "X.java",
                              {tooling::Range(0, 5)}));
  EXPECT_TEXT_EQ("class A {}\nimport a.A;\nimport b.B;\n",
                 sorted(Code, javaStyle(), "X.java", {tooling::Range(12, 1)}));
  std::string Sorted = "import a.A;\nimport b.B;\n";
  EXPECT_TRUE(
      sortIncludes(javaStyle(), Sorted, wholeText(Sorted), "X.java").empty());
}

} // namespace
