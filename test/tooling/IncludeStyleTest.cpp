/*
 * Checks that include settings keep their values through YAML, and that bad input is reported as
 * an error. A small record has one mapping that serves both directions: the write helper turns a
 * record into text, and the read helper fills a record from text and returns the error code. The
 * tests go through these two, from single scalars to a full round trip and input with keys left
 * out.
 */
#include "tooling/IncludeStyle.h"

#include "support/YAMLInput.h"
#include "support/YAMLOutput.h"
#include "support/raw_ostream.h"

#include <gtest/gtest.h>

using namespace quorl::tooling;

namespace {

/// A record holding the include settings, as the style's mapping does.
struct Settings {
  IncludeStyle::IncludeBlocksStyle Blocks = IncludeStyle::IncludeBlocksStyle::Preserve;
  std::vector<IncludeStyle::IncludeCategory> Categories;
};

} // namespace

namespace oxil {
namespace yaml {
// Has to sit in the YAML library's namespace and ahead of the two helpers that stream the record,
// which is why the unnamed namespace is closed and opened again around it.
template <> struct MappingTraits<Settings> {
  static void mapping(IO &IO, Settings &S) {
    // Optional keys leave the field as it was when absent, so a record's starting values act as
    // its defaults.
    IO.mapOptional("IncludeBlocks", S.Blocks);
    IO.mapOptional("IncludeCategories", S.Categories);
  }
};
} // namespace yaml
} // namespace oxil

namespace {

std::string write(Settings &S) {
  std::string Text;
  oxil::raw_string_ostream OS(Text);
  oxil::yaml::Output Out(OS);
  Out << S;
  return OS.str();
}

/// Reads Text over Start; the error code, with messages kept out of the
/// test's output.
std::error_code read(const std::string &Text, Settings &Start) {
  oxil::yaml::Input In(Text, nullptr,
                       [](const oxil::SMDiagnostic &, void *) {});
  // Fields that the text does not name keep what the caller put in Start.
  In >> Start;
  return In.error();
}

TEST(IncludeStyleTest, BlocksScalars) {
  struct Case {
    const char *Scalar;
    IncludeStyle::IncludeBlocksStyle Value;
  } Cases[] = {
      {"Preserve", IncludeStyle::IncludeBlocksStyle::Preserve},
      {"Merge", IncludeStyle::IncludeBlocksStyle::Merge},
      {"Regroup", IncludeStyle::IncludeBlocksStyle::Regroup},
  };
  for (const Case &C : Cases) {
    Settings Out;
    Out.Blocks = C.Value;
    std::string Text = write(Out);
    // The writer pads after the key, hence the three blanks; the reading check below uses one, so
    // the padding carries no meaning.
    EXPECT_NE(std::string::npos,
              Text.find(std::string("IncludeBlocks:   ") + C.Scalar + "\n"))
        << Text;
    Settings In;
    // Starts from Merge and not from the default, so the Preserve row passes only if the value was
    // really read.
    In.Blocks = IncludeStyle::IncludeBlocksStyle::Merge;
    EXPECT_FALSE(read(std::string("IncludeBlocks: ") + C.Scalar + "\n", In));
    EXPECT_EQ(C.Value, In.Blocks) << C.Scalar;
  }
  Settings Bad;
  EXPECT_TRUE(bool(read("IncludeBlocks: Shuffle\n", Bad)));
  EXPECT_TRUE(bool(read("IncludeBlocks: preserve\n", Bad))); // exact case
}

TEST(IncludeStyleTest, CategoriesRoundTrip) {
  Settings Out;
  Out.Blocks = IncludeStyle::IncludeBlocksStyle::Regroup;
  // The rows cover a sort priority of zero, one that differs from the priority, and a negative
  // priority.
  Out.Categories = {{"^<.*\\.h>$", 1, 0},
                    {"^\"(llama|gtest)/", 2, 5},
                    {".*", -3, 0}};
  std::string Text = write(Out);
  for (const char *Key : {"Regex:", "Priority:", "SortPriority:", "Regroup"})
    EXPECT_NE(std::string::npos, Text.find(Key)) << Key << "\n" << Text;
  // Patterns that would not read back plainly are quoted.
  EXPECT_NE(std::string::npos, Text.find("'^<.*\\.h>$'")) << Text;
  Settings In;
  EXPECT_FALSE(read(Text, In)) << Text;
  EXPECT_EQ(Out.Blocks, In.Blocks);
  EXPECT_EQ(Out.Categories, In.Categories);
}

TEST(IncludeStyleTest, AbsentKeysLeaveFields) {
  Settings In;
  EXPECT_FALSE(read("IncludeCategories:\n"
                    "  - Regex: '^<'\n"
                    "  - Priority: 4\n"
                    "    SortPriority: 9\n",
                    In));
  // Stops here on a wrong count, since the elements are indexed next.
  ASSERT_EQ(2u, In.Categories.size());
  // The outer parentheses keep the macro from splitting the braced value at its commas.
  EXPECT_EQ((IncludeStyle::IncludeCategory{"^<", 0, 0}), In.Categories[0]);
  EXPECT_EQ((IncludeStyle::IncludeCategory{"", 4, 9}), In.Categories[1]);
  EXPECT_EQ(IncludeStyle::IncludeBlocksStyle::Preserve, In.Blocks);
  Settings Unknown;
  // An unknown key is an error, unlike a missing one.
  EXPECT_TRUE(bool(read("IncludeCategories:\n  - Pattern: x\n", Unknown)));
  Settings NotANumber;
  EXPECT_TRUE(bool(read("IncludeCategories:\n  - Priority: high\n",
                        NotANumber)));
}

} // namespace
