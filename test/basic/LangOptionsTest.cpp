#include "basic/LangOptions.h"

#include <gtest/gtest.h>

#include <memory>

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

TEST(LangOptionsTest, CopyIsIndependent) {
  auto Source = std::make_unique<LangOptions>();
  Source->CxxSource = 1;
  Source->CxxStandard2017 = 1;
  Source->MicrosoftCompatibilityVersion = 190000000;
  Source->ModuleBuildKind = 1;
  Source->CurrentModuleName = "Mod";
  Source->ModuleFeatureNames = {"cplusplus", "altivec"};
  Source->OffloadTargets.push_back({"gpu", {"-O2"}});

  auto Copy = std::make_unique<LangOptions>(*Source);
  EXPECT_TRUE(*Copy == *Source);
  Copy->ModuleFeatureNames.push_back("x");
  EXPECT_TRUE(*Copy != *Source);
  Copy = std::make_unique<LangOptions>(*Source);
  Copy->GnuKeywords = 0;
  EXPECT_TRUE(*Copy != *Source);
  Copy.reset();

  EXPECT_EQ("Mod", Source->CurrentModuleName);
  ASSERT_EQ(2u, Source->ModuleFeatureNames.size());
  EXPECT_EQ("altivec", Source->ModuleFeatureNames[1]);
  EXPECT_EQ("gpu", Source->OffloadTargets[0].Name);
  EXPECT_EQ(1u, Source->ModuleBuildKind);
}

} // namespace
