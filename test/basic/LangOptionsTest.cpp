#include "basic/LangOptions.h"

#include <gtest/gtest.h>


using namespace quorl;

namespace {

TEST(LangOptionsTest, Defaults) {
  LangOptions LO;
  // Among the switches the lexer and keyword table read, exactly these two
  // are on.
  unsigned On = 0;
#define LANGOPT(NAME, BITS, DEFAULT, DESCRIPTION) On += LO.NAME != 0;
#include "basic/LangOptions.def"
  EXPECT_TRUE(LO.DollarInIdentifiers);
  EXPECT_TRUE(LO.GnuKeywords);
  EXPECT_EQ(0u, LO.MicrosoftCompatibilityVersion);
  EXPECT_FALSE(LO.CxxSource);
  EXPECT_FALSE(LO.LineComments);
  EXPECT_FALSE(LO.EditorPlaceholdersAllowed);
  // The other switches on by default only matter to the preprocessor.
  EXPECT_TRUE(LO.GnuMode);
  // Plain char is signed and run-time type information is on, as on the
  // usual hosts.
  EXPECT_TRUE(LO.SignedChar);
  EXPECT_TRUE(LO.RuntimeTypeInfo);
  EXPECT_TRUE(LO.RuntimeTypeInfoData);
  EXPECT_FALSE(LO.PascalStrings);
  EXPECT_FALSE(LO.FixedPointLiterals);
  EXPECT_FALSE(LO.HexFloatLiterals);
  EXPECT_FALSE(LO.CxxExceptions);
  EXPECT_EQ(7u, On) << "DollarInIdentifiers, GnuKeywords, GnuInlineAsm, "
                       "GnuMode, SignedChar, RuntimeTypeInfo, "
                       "RuntimeTypeInfoData";
  EXPECT_TRUE(LO.CurrentModuleName.empty());
  EXPECT_TRUE(LO.ModuleFeatureNames.empty());
  EXPECT_TRUE(LO.OffloadTargets.empty());
}

TEST(LangOptionsTest, EqualityComparesEveryField) {
  // Changing any one field makes a record differ from the default one; a
  // field that equality skipped would let two different modes compare
  // equal.
  const LangOptions Base;
  unsigned Fields = 0;
#define CHECK_CHANGED(NAME, CHANGE)                                            \
  {                                                                            \
    LangOptions Changed = Base;                                                \
    CHANGE;                                                                    \
    EXPECT_TRUE(Changed != Base) << #NAME;                                     \
    EXPECT_FALSE(Changed == Base) << #NAME;                                    \
    ++Fields;                                                                  \
  }
#define LANGOPT(NAME, BITS, DEFAULT, DESCRIPTION)                              \
  CHECK_CHANGED(NAME, Changed.NAME = Changed.NAME ^ 1u)
#define VALUE_LANGOPT(NAME, DEFAULT, DESCRIPTION)                              \
  CHECK_CHANGED(NAME, Changed.NAME += 1)
#define TEXT_LANGOPT(NAME, DESCRIPTION) CHECK_CHANGED(NAME, Changed.NAME += "x")
#define LIST_LANGOPT(NAME, DESCRIPTION)                                        \
  CHECK_CHANGED(NAME, Changed.NAME.push_back(""))
#include "basic/LangOptions.def"
  CHECK_CHANGED(OffloadTargets, Changed.OffloadTargets.push_back({"gpu", {}}))
  CHECK_CHANGED(Sanitizers,
                Changed.Sanitizers.set(SanitizerKind::Leak, true))
#undef CHECK_CHANGED
  EXPECT_GT(Fields, 10u);

  // Equal records: the default ones, and ones changed alike.
  LangOptions A, B;
  EXPECT_TRUE(A == B);
  A.CurrentModuleName = B.CurrentModuleName = "Mod";
  A.OffloadTargets = B.OffloadTargets = {{"gpu", {"-O2"}}};
  EXPECT_TRUE(A == B);
  B.OffloadTargets[0].Options[0] = "-O3";
  EXPECT_TRUE(A != B);
}

} // namespace
