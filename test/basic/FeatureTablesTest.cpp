/*
 * Looks up feature, extension and attribute names under chosen language options and targets and
 * compares the answers with fixed expectations, then checks the type widths and signs that a
 * target reports. Most tests are tables walked by one loop, and SCOPED_TRACE puts the row's name
 * into a failure message. The small builders cxx() and target() supply the varying inputs, while a
 * default LangOptions stands for plain C. Lookups take the options and target as arguments, so a
 * test changes a field between two calls to show which condition an answer depends on.
 */
#include "basic/FeatureTables.h"

#include "basic/Diagnostic.h"
#include "basic/DiagnosticIDs.h"
#include "basic/LangOptions.h"
#include "basic/TargetInfo.h"

#include <gtest/gtest.h>

using namespace quorl;

namespace {

// With no arguments this is C++11. cxx(false) leaves both standard flags off and serves as C++98,
// and cxx(true, true) adds C++14 on top of C++11, because the flags are cumulative rather than
// exclusive.
LangOptions cxx(bool Cxx11 = true, bool Cxx14 = false) {
  LangOptions L;
  L.CxxSource = true;
  L.CxxStandard2011 = Cxx11;
  L.CxxStandard2014 = Cxx14;
  return L;
}

TargetInfo target(const char *Triple) { return TargetInfo(oxil::Triple(Triple)); }

TEST(FeatureTablesTest, FeaturesByLanguage) {
  TargetInfo T;
  LangOptions C;
  LangOptions Cxx11 = cxx();
  LangOptions Cxx14 = cxx(true, true);
  struct Row {
    const char *Name;
    // A reference, so the options objects are declared before the table and must outlive it.
    const LangOptions &Opts;
    bool Expected;
  } Rows[] = {
      {"cxx_lambdas", Cxx11, true},
      {"__cxx_lambdas__", Cxx11, true},
      {"cxx_lambdas", C, false},
      {"____", Cxx11, false}, // normalised to the empty name
      {"no_such_feature", Cxx11, false},
      {"cxx_init_captures", Cxx11, false},
      {"cxx_init_captures", Cxx14, true},
      {"attribute_availability", C, true},
      {"is_pod", Cxx11, true},
      {"is_pod", C, false},
      {"cxx_thread_local", Cxx11, true},
      {"tls", C, true},
      {"cxx_rtti", Cxx11, true},
      {"cxx_exceptions", Cxx11, false},
      {"objc_nonfragile_abi", C, true},
  };
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.Name);
    EXPECT_EQ(R.Expected, HasFeature(R.Opts, T, R.Name));
  }

  // The target can veto a feature the language grants. cxx_thread_local was true for Cxx11 with
  // the default target and turns false here, while cxx_lambdas stays true because it does not
  // depend on thread-local support.
  TargetInfo NoTls;
  NoTls.TlsSupported = false;
  EXPECT_FALSE(HasFeature(Cxx11, NoTls, "cxx_thread_local"));
  EXPECT_TRUE(HasFeature(Cxx11, NoTls, "cxx_lambdas"));

  // The Objective-C features depend on the runtime kind, and not on one shared condition: kind 1
  // turns off both names tried, whereas kind 4 grants objc_weak_class but still refuses
  // objc_subscripting.
  LangOptions Fragile;
  Fragile.ObjCRuntimeKind = 1;
  EXPECT_FALSE(HasFeature(Fragile, T, "objc_nonfragile_abi"));
  EXPECT_FALSE(HasFeature(Fragile, T, "objc_weak_class"));
  Fragile.ObjCRuntimeKind = 4;
  EXPECT_FALSE(HasFeature(Fragile, T, "objc_subscripting"));
  EXPECT_TRUE(HasFeature(Fragile, T, "objc_weak_class"));
}

// L is reused, so its bits accumulate from 3 to 36 to 50. The undefined-behaviour question is
// asked once before bit 36 is set, which shows that bit 3 alone does not answer it.
TEST(FeatureTablesTest, SanitizerFeatures) {
  TargetInfo T;
  LangOptions L;
  EXPECT_FALSE(HasFeature(L, T, "address_sanitizer"));
  L.Sanitizers.set(SanitizerMask::bit(3), true);
  EXPECT_TRUE(HasFeature(L, T, "address_sanitizer"));
  EXPECT_FALSE(HasFeature(L, T, "undefined_behavior_sanitizer"));
  // One bit of the group is enough; the feature does not wait for the whole set of checks to be
  // enabled.
  L.Sanitizers.set(SanitizerMask::bit(36), true);
  EXPECT_TRUE(HasFeature(L, T, "undefined_behavior_sanitizer"));
  L.Sanitizers.set(SanitizerMask::bit(50), true);
  EXPECT_TRUE(HasFeature(L, T, "shadow_call_stack"));
  // Bit 19 is not one of the undefined-behaviour checks.
  LangOptions Other;
  // A fresh options object is needed because L already holds bit 36 and would answer true whatever
  // bit 19 did.
  Other.Sanitizers.set(SanitizerMask::bit(19), true);
  EXPECT_FALSE(HasFeature(Other, T, "undefined_behavior_sanitizer"));
}

TEST(FeatureTablesTest, ExtensionsAndErrors) {
  TargetInfo T;
  LangOptions Cxx11 = cxx();
  oxil::IntrusiveRefCntPtr<DiagnosticIDs> IDs(new DiagnosticIDs());
  oxil::IntrusiveRefCntPtr<DiagnosticOptions> Opts(new DiagnosticOptions());
  DiagnosticsEngine Diags(IDs, Opts);
  // The same name is false as a feature under C++11 in FeaturesByLanguage. As an extension it is
  // true, since C++11 mode accepts it ahead of C++14.
  EXPECT_TRUE(HasExtension(Cxx11, T, Diags, "cxx_init_captures"));
  EXPECT_TRUE(HasExtension(Cxx11, T, Diags, "__c_alignas__"));
  // Plain C does not get it even as an extension, so the extension test still looks at the
  // language.
  EXPECT_FALSE(HasExtension(LangOptions(), T, Diags, "cxx_init_captures"));
  // While extensions are errors, only features count.
  Diags.setExtensionHandlingBehavior(diag::Severity::Error);
  // Only the severity changed since the first check of this name, so the engine's state alone
  // flips the answer from true to false.
  EXPECT_FALSE(HasExtension(Cxx11, T, Diags, "cxx_init_captures"));
  EXPECT_TRUE(HasExtension(Cxx11, T, Diags, "cxx_lambdas"));
}

TEST(FeatureTablesTest, AttributesBySyntaxAndScope) {
  TargetInfo X86 = target("x86_64-unknown-linux-gnu");
  LangOptions Cxx11 = cxx();
  LangOptions Cxx98 = cxx(false);
  LangOptions C;
  struct Row {
    AttrSyntax Syntax;
    const char *Scope;
    const char *Name;
    const LangOptions &Opts;
    // Zero means the attribute is not available. Otherwise the number is either a year and month,
    // such as 201907 for nodiscard, or a plain 1. The comparison is exact, so a date that turns
    // into 1 fails too.
    int Expected;
  } Rows[] = {
      {AttrSyntax::Cxx, "", "nodiscard", Cxx11, 201907},
      {AttrSyntax::Cxx, "", "nodiscard", Cxx98, 0},
      {AttrSyntax::Cxx, "", "noreturn", Cxx11, 200809},
      {AttrSyntax::Cxx, "", "no_unique_address", Cxx11, 201803},
      {AttrSyntax::Cxx, "quorl", "fallthrough", Cxx11, 201603},
      {AttrSyntax::Cxx, "_Quorl", "fallthrough", Cxx11, 201603},
      {AttrSyntax::Cxx, "quorl", "optnone", Cxx11, 1},
      {AttrSyntax::Cxx, "gnu", "deprecated", Cxx11, 201309},
      {AttrSyntax::Cxx, "__gnu__", "unused", Cxx11, 201603},
      {AttrSyntax::Cxx, "gsl", "Owner", Cxx11, 1},
      {AttrSyntax::Cxx, "other", "fallthrough", Cxx11, 0},
      {AttrSyntax::Gnu, "", "__aligned__", C, 1},
      {AttrSyntax::Gnu, "", "aligned", C, 1},
      {AttrSyntax::Gnu, "", "no_such_attribute", C, 0},
      {AttrSyntax::Gnu, "", "interrupt", C, 1},
      {AttrSyntax::Gnu, "", "ifunc", C, 1},
      {AttrSyntax::Gnu, "", "dllexport", C, 0},
      {AttrSyntax::Declspec, "", "novtable", C, 0},
      {AttrSyntax::Declspec, "", "uuid", C, 1},
      {AttrSyntax::Microsoft, "", "uuid", C, 1},
      {AttrSyntax::Pragma, "", "unroll", C, 1},
      {AttrSyntax::C, "", "deprecated", C, 0}, // needs bracketed attributes
  };
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.Name);
    EXPECT_EQ(R.Expected, hasAttribute(R.Syntax, R.Scope, R.Name, X86, R.Opts));
  }

  // Turning on one flag moves "deprecated" in C syntax from the 0 of the table to 1. The "gnu"
  // scope stays at 0 for "aligned" even though the Gnu syntax accepts that name, so support in one
  // syntax does not carry over to another.
  LangOptions Bracketed;
  Bracketed.BracketedAttributes = true;
  EXPECT_EQ(1, hasAttribute(AttrSyntax::C, "", "deprecated", X86, Bracketed));
  EXPECT_EQ(1, hasAttribute(AttrSyntax::C, "quorl", "optnone", X86, Bracketed));
  EXPECT_EQ(0, hasAttribute(AttrSyntax::C, "gnu", "aligned", X86, Bracketed));
}

TEST(FeatureTablesTest, TargetBoundAttributes) {
  LangOptions C;
  // Syntax, scope and language stay fixed here, so the triple decides between rows with the same
  // name: "interrupt" is 1 for x86_64, avr and riscv64 but 0 for aarch64 and wasm32.
  struct Row {
    const char *Triple;
    const char *Name;
    int Expected;
  } Rows[] = {
      {"x86_64-unknown-linux-gnu", "interrupt", 1},
      {"avr-unknown-unknown", "interrupt", 1},
      {"riscv64-unknown-linux-gnu", "interrupt", 1},
      {"aarch64-unknown-linux-gnu", "interrupt", 0},
      {"wasm32-unknown-unknown", "interrupt", 0},
      {"wasm32-unknown-unknown", "export_name", 1},
      {"x86_64-unknown-linux-gnu", "export_name", 0},
      {"avr-unknown-unknown", "signal", 1},
      {"mips64-unknown-linux-gnu", "long_call", 1},
      {"mips64-unknown-linux-gnu", "mips16", 0},
      {"x86_64-pc-windows-msvc", "dllexport", 1},
      {"aarch64-unknown-linux-gnu", "patchable_function_entry", 1},
      {"x86_64-apple-macosx10.15", "ifunc", 0},
  };
  for (const Row &R : Rows) {
    // The triple is part of the trace because attribute names repeat. The first operand must be a
    // std::string, since two character pointers cannot be added.
    SCOPED_TRACE(std::string(R.Triple) + " " + R.Name);
    EXPECT_EQ(R.Expected,
              hasAttribute(AttrSyntax::Gnu, "", R.Name, target(R.Triple), C));
  }

  // The Microsoft ABI moves two attributes in opposite directions. novtable goes from 0 on the
  // Linux target to 1, and no_unique_address goes from 201803 to 0 although the language options
  // are the same.
  TargetInfo MS = target("x86_64-pc-windows-msvc");
  MS.TheCXXABI = TargetCXXABI(TargetCXXABI::Microsoft);
  EXPECT_EQ(1, hasAttribute(AttrSyntax::Declspec, "", "novtable", MS, C));
  EXPECT_EQ(0, hasAttribute(AttrSyntax::Cxx, "", "no_unique_address", MS,
                            cxx()));
}

TEST(TargetInfoTest, TypeWidthsAndSigns) {
  using IT = TargetInfo::IntType;
  TargetInfo T;
  // Setting int to 16 and long to 32 shows that the widths are read from this object: Int gives 16
  // and ULong gives 32, unsigned types sharing the width of their signed partners.
  T.IntWidth = 16;
  T.LongWidth = 32;
  EXPECT_EQ(16u, T.getTypeWidth(IT::UShort));
  EXPECT_EQ(8u, T.getTypeWidth(IT::SChar));
  EXPECT_EQ(16u, T.getTypeWidth(IT::Int));
  EXPECT_EQ(32u, T.getTypeWidth(IT::ULong));
  EXPECT_EQ(64u, T.getTypeWidth(IT::LongLong));
  EXPECT_TRUE(TargetInfo::isTypeSigned(IT::LongLong));
  EXPECT_FALSE(TargetInfo::isTypeSigned(IT::UChar));
  EXPECT_TRUE(TargetInfo::isTypeSigned(IT::Int));
  // The width of wchar_t follows from the type chosen for it, so picking UShort yields 16.
  T.WCharType = IT::UShort;
  EXPECT_EQ(16u, T.getWCharWidth());
  EXPECT_FALSE(TargetCXXABI(TargetCXXABI::Fuchsia).isMicrosoft());
  EXPECT_TRUE(TargetCXXABI(TargetCXXABI::Microsoft).isMicrosoft());
}

} // namespace
