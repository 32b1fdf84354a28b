#include "tooling/IncludeCategoryManager.h"

#include <gtest/gtest.h>

#include <climits>

using namespace quorl::tooling;

namespace {

IncludeStyle styleWith(std::vector<IncludeStyle::IncludeCategory> Categories,
                       std::string IsMain = "", std::string IsMainSource = "") {
  IncludeStyle Style;
  Style.IncludeCategories = std::move(Categories);
  Style.IncludeIsMainRegex = std::move(IsMain);
  Style.IncludeIsMainSourceRegex = std::move(IsMainSource);
  return Style;
}

TEST(IncludeCategoryManagerTest, Priorities) {
  IncludeStyle Style = styleWith({{"^<.*\\.h>$", 1, 0},
                                  {"^<.*", 2, 7},
                                  {".*", 3, 0}});
  IncludeCategoryManager Manager(Style, "dir/foo.cc");
  struct Case {
    const char *Include;
    int Priority, SortPriority;
  } Cases[] = {
      {"<stdio.h>", 1, 1},  // sort priority 0: the priority is used
      {"<STDIO.H>", 1, 1},  // patterns fold case
      {"<vector>", 2, 7},
      {"\"bar.h\"", 3, 3},
      {"\"foo.h\"", 3, 3},  // main header, but not asked to check
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(C.Priority, Manager.getIncludePriority(C.Include, false))
        << C.Include;
    EXPECT_EQ(C.SortPriority, Manager.getSortIncludePriority(C.Include, false))
        << C.Include;
  }
  IncludeCategoryManager None(IncludeStyle(), "foo.cc");
  EXPECT_EQ(INT_MAX, None.getIncludePriority("<vector>", true));
  EXPECT_EQ(INT_MAX, None.getSortIncludePriority("\"x.h\"", false));
}

TEST(IncludeCategoryManagerTest, MainHeader) {
  struct Case {
    const char *File, *IsMain, *IsMainSource, *Include;
    int Priority; // with the main-header check; categories give 3
  } Cases[] = {
      {"foo.cc", "", "", "\"foo.h\"", 0},
      {"dir/foo.cc", "", "", "\"other/dir/foo.h\"", 0},
      {"foo.cc", "", "", "\"FOO.h\"", 0}, // stems compare ignoring case
      {"foo.cc", "", "", "\"foo_test.h\"", 3},
      {"foo.cc", "", "", "<foo.h>", 3},
      {"foo_test.cc", "", "", "\"foo.h\"", 0}, // an empty suffix: a prefix
      {"foo_test.cc", "$", "", "\"foo.h\"", 3},
      {"foo_test.cc", "(_test)?$", "", "\"foo.h\"", 0},
      {"foo.cc", "(_test)?$", "", "\"foo.h\"", 0},
      {"foo.c++", "", "", "\"foo.h\"", 0},
      {"foo.mm", "", "", "\"foo.h\"", 0},
      {"foo.h", "", "", "\"foo.h\"", 3},          // no main source file
      {"foo.CC", "", "", "\"foo.h\"", 3},         // extension is case-exact
      {"foo.CC", "", "\\.CC$", "\"foo.h\"", 0},   // unless a pattern says so
      {"foo.inl", "", "inl", "\"foo.h\"", 0},
      {"foo.inl", "", "INL", "\"foo.h\"", 3},     // matched without folding
      {"f.o.cc", "", "", "\"f+o.h\"", 3},
      {"ffo.cc", "", "", "\"f+o.h\"", 3}, // must begin with the header stem
  };
  for (const Case &C : Cases) {
    IncludeCategoryManager Manager(
        styleWith({{".*", 3, 5}}, C.IsMain, C.IsMainSource), C.File);
    EXPECT_EQ(C.Priority, Manager.getIncludePriority(C.Include, true))
        << C.File << " " << C.Include;
    EXPECT_EQ(C.Priority == 0 ? 0 : 5,
              Manager.getSortIncludePriority(C.Include, true))
        << C.File << " " << C.Include;
  }
}

TEST(IncludeCategoryManagerTest, StemCharactersActAsPattern) {
  // The stem "a+" is not escaped: as a pattern it means one or more "a",
  // which cannot be followed by the end of the file stem "a+".
  IncludeCategoryManager Anchored(styleWith({{".*", 3, 0}}, "$"), "a+.cc");
  EXPECT_FALSE(Anchored.isMainHeader("\"a+.h\""));
  IncludeCategoryManager Loose(styleWith({{".*", 3, 0}}), "a+.cc");
  EXPECT_TRUE(Loose.isMainHeader("\"a+.h\""));
  // The file stem must begin with the header stem as text, too.
  IncludeCategoryManager Dotted(styleWith({{".*", 3, 0}}), "fxo.cc");
  EXPECT_FALSE(Dotted.isMainHeader("\"f.o.h\""));
}

TEST(IncludeCategoryManagerTest, NonPositivePrioritiesStay) {
  IncludeCategoryManager Manager(
      styleWith({{"^\"foo", -1, 0}, {"^\"bar", 0, 4}}), "foo.cc");
  EXPECT_EQ(-1, Manager.getIncludePriority("\"foo.h\"", true));
  IncludeCategoryManager Bar(styleWith({{"^\"bar", 0, 4}}), "bar.cc");
  EXPECT_EQ(0, Bar.getIncludePriority("\"bar.h\"", true));
  // The sort priority is positive, so the main-header rule applies to it.
  EXPECT_EQ(0, Bar.getSortIncludePriority("\"bar.h\"", true));
  EXPECT_EQ(4, Bar.getSortIncludePriority("\"bar.h\"", false));
}

TEST(IncludeCategoryManagerTest, NameMayGoAway) {
  IncludeStyle Style = styleWith({{".*", 3, 0}});
  auto *Name = new std::string("some/long/directory/name/widget.cc");
  IncludeCategoryManager Manager(Style, *Name);
  delete Name;
  EXPECT_EQ(0, Manager.getIncludePriority("\"widget.h\"", true));
}

} // namespace
