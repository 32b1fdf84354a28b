/*
 * Builds small module trees by hand and checks what a Module reports about its names, inherited
 * flags, availability, features, uses and exports, and how a VisibleModuleSet spreads an import.
 * The trees come from ModuleArena, which owns the modules, so the raw pointers in a test last as
 * long as its arena. Several queries answer through out parameters, which a test clears or shares
 * between calls, so the order of the calls matters. Flags and lists on a module are plain fields
 * that the tests set directly before asking.
 */
#include "basic/Module.h"

#include "basic/LangOptions.h"
#include "basic/TargetInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quorl;

namespace {

/// Owns the modules a test makes, numbered in creation order.
class ModuleArena {
public:
  // The returned pointer stays valid while more modules are made: the vector may move its
  // unique_ptrs, but not the modules they point to.
  Module *make(const char *Name, Module *Parent = nullptr,
               bool Explicit = false, bool Framework = false) {
    // The size is read before the new element goes in, so the first module gets number 0, the
    // second 1, and so on.
    Modules.push_back(std::make_unique<Module>(
        Name, SourceLocation(), Parent, Framework, Explicit,
        static_cast<unsigned>(Modules.size())));
    return Modules.back().get();
  }

private:
  std::vector<std::unique_ptr<Module>> Modules;
};

// Covers lookup by name, the parent chain and the printed form of full names, on the chain Top,
// Sub, Deeper.
TEST(ModuleTest, NamesAndSubmodules) {
  ModuleArena A;
  Module *Top = A.make("Top");
  Module *Sub = A.make("Sub", Top);
  Module *Deeper = A.make("Deeper", Sub);
  EXPECT_EQ(Sub, Top->findSubmodule("Sub"));
  // The search covers direct children and does not descend, so a grandchild is not found.
  EXPECT_EQ(nullptr, Top->findSubmodule("Deeper"));
  EXPECT_EQ(Top, Deeper->getTopLevelModule());
  EXPECT_EQ("Top.Sub", Sub->getFullModuleName());
  EXPECT_TRUE(Deeper->isSubModuleOf(Top));
  EXPECT_FALSE(Top->isSubModuleOf(Sub));

  oxil::StringRef TopSub[] = {"Top", "Sub"};
  oxil::StringRef SubOnly[] = {"Sub"};
  EXPECT_TRUE(Sub->fullModuleNameIs(TopSub));
  // The whole path has to match: Top.Sub is a mere prefix of Top.Sub.Deeper here, and Sub alone
  // below is a mere suffix of Top.Sub. An empty path matches nothing.
  EXPECT_FALSE(Deeper->fullModuleNameIs(TopSub));
  EXPECT_FALSE(Sub->fullModuleNameIs(SubOnly));
  EXPECT_FALSE(Sub->fullModuleNameIs({}));

  Module *Odd = A.make("my-lib", Top);
  // With true, a part that is no valid identifier is put in quotes; the hyphen makes my-lib such a
  // part, while Top stays bare.
  EXPECT_EQ("Top.\"my-lib\"", Odd->getFullModuleName(true));
  EXPECT_EQ("Top.my-lib", Odd->getFullModuleName(false));

  EXPECT_TRUE(isValidIdentifier("_a1"));
  EXPECT_FALSE(isValidIdentifier("1a"));
  EXPECT_FALSE(isValidIdentifier(""));
  // A dollar sign counts as an identifier character only when the caller allows it.
  EXPECT_FALSE(isValidIdentifier("a$b"));
  EXPECT_TRUE(isValidIdentifier("$ab", /*AllowDollar=*/true));
}

// Sub is made after the flags are set on Top, because the check is on what a new submodule takes
// over from its parent.
TEST(ModuleTest, SubmoduleInheritsFlagsFromItsParent) {
  ModuleArena A;
  Module *Top = A.make("Top");
  Top->IsSystem = true;
  Top->IsExternC = true;
  Module *Sub = A.make("Sub", Top, /*Explicit=*/true, /*Framework=*/true);
  EXPECT_TRUE(Sub->IsSystem);
  EXPECT_TRUE(Sub->IsExternC);
  EXPECT_TRUE(Sub->IsExplicit);
  EXPECT_TRUE(Sub->IsFramework);
  EXPECT_TRUE(Sub->IsAvailable);
  EXPECT_TRUE(Sub->isSubFramework() == false);
  // Sub itself is not touched here, yet its answer changes: being a subframework depends on the
  // parent's flag at the time of the call.
  Top->IsFramework = true;
  EXPECT_TRUE(Sub->isSubFramework());
}

// A requirement that fails on Top has to reach children and grandchildren that exist already, as
// well as ones made later.
TEST(ModuleTest, RequirementsMarkTheSubtreeUnavailable) {
  ModuleArena A;
  LangOptions ObjC;
  ObjC.ObjCSource = true;
  TargetInfo T;
  Module *Top = A.make("Top");
  Module *Sub = A.make("Sub", Top);
  Module *Leaf = A.make("Leaf", Sub);
  // The language options have objc on and the required state is false, so the requirement fails.
  Top->addRequirement("objc", /*RequiredState=*/false, ObjC, T);
  for (Module *M : {Top, Sub, Leaf}) {
    EXPECT_FALSE(M->IsAvailable);
    EXPECT_TRUE(M->IsMissingRequirement);
  }

  // These receive the reason for a refusal: a failed requirement, a missing header or a shadowing
  // module.
  Module::Requirement Req;
  Module::UnresolvedHeaderDirective Missing;
  Module *Shadow = nullptr;
  // Leaf has no requirement of its own, so the pair it reports, objc with false, comes from Top.
  EXPECT_FALSE(Leaf->isAvailable(ObjC, T, Req, Missing, Shadow));
  EXPECT_EQ("objc", Req.first);
  EXPECT_FALSE(Req.second);

  // A submodule made under an unavailable parent starts unavailable and
  // reports the parent's reason.
  Module *Late = A.make("Late", Top);
  EXPECT_FALSE(Late->IsAvailable);
  // Cleared so that the name checked next must come from this call and not from the one on Leaf.
  Req = {};
  EXPECT_FALSE(Late->isAvailable(ObjC, T, Req, Missing, Shadow));
  EXPECT_EQ("objc", Req.first);

  Module *Fine = A.make("Fine");
  // The same feature with required state true is met by these options, so the module stays
  // available.
  Fine->addRequirement("objc", true, ObjC, T);
  EXPECT_TRUE(Fine->IsAvailable);
  EXPECT_TRUE(Fine->isAvailable(ObjC, T, Req, Missing, Shadow));
}

// Covers the two reasons that are no failed requirement: a shadowing module and a missing header.
// In both cases the test fills in the reason and then marks the module unavailable.
TEST(ModuleTest, UnavailableReasons) {
  ModuleArena A;
  LangOptions L;
  TargetInfo T;
  Module *Other = A.make("Other");
  Module *Shadowed = A.make("Shadowed");
  Shadowed->ShadowingModule = Other;
  Shadowed->markUnavailable();
  Module::Requirement Req;
  Module::UnresolvedHeaderDirective Missing;
  Module *Shadow = nullptr;
  EXPECT_FALSE(Shadowed->isAvailable(L, T, Req, Missing, Shadow));
  EXPECT_EQ(Other, Shadow);

  Module *NoHeader = A.make("NoHeader");
  Module::UnresolvedHeaderDirective D;
  D.FileName = "gone.h";
  NoHeader->MissingHeaders.push_back(D);
  NoHeader->markUnavailable();
  // Marking a module without arguments leaves this flag off, which keeps a missing header apart
  // from a failed requirement.
  EXPECT_FALSE(NoHeader->IsMissingRequirement);
  EXPECT_FALSE(NoHeader->isAvailable(L, T, Req, Missing, Shadow));
  EXPECT_EQ("gone.h", Missing.FileName);
}

// A feature name can be satisfied by the language options, the target's feature list, its platform
// name or parts of its triple. The table runs one target through these sources.
TEST(ModuleTest, FeatureTest) {
  LangOptions L;
  L.CxxSource = true;
  L.CxxStandard2011 = true;
  // The version belongs to the OS part of this triple, so ios13.0 matches while plain ios does
  // not.
  TargetInfo T(oxil::Triple("x86_64-apple-ios13.0-simulator"));
  T.Features.push_back("sse2");
  T.PlatformName = "iphone";
  struct Row {
    const char *Feature;
    bool Expected;
  } Rows[] = {
      {"cplusplus", true},   {"cplusplus11", true}, {"cplusplus14", false},
      {"objc", false},       {"tls", true},         {"sse2", true},
      {"avx512", false},     {"ios13.0", true},     {"simulator", true},
      {"ios", false},        {"iphone", true}, // the platform name
      {"ios-simulator", false}, // the OS part carries the version
      {"custom", false},
  };
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.Feature);
    EXPECT_EQ(R.Expected, Module::hasFeature(R.Feature, L, T));
  }
  // The name was refused in the table above; listing it in the options is what makes it a feature.
  L.ModuleFeatureNames.push_back("custom");
  EXPECT_TRUE(Module::hasFeature("custom", L, T));

  // Without a version in the OS part, the OS and environment match both with the hyphen and run
  // together. The Linux triple below matches with the hyphen alone.
  TargetInfo Sim(oxil::Triple("x86_64-apple-ios-simulator"));
  EXPECT_TRUE(Module::hasFeature("ios-simulator", L, Sim));
  EXPECT_TRUE(Module::hasFeature("iossimulator", L, Sim));
  TargetInfo Linux(oxil::Triple("x86_64-unknown-linux-gnu"));
  EXPECT_TRUE(Module::hasFeature("linux-gnu", L, Linux));
  EXPECT_FALSE(Module::hasFeature("linuxgnu", L, Linux));
}

// Uses are declared on the top-level module and asked of a submodule: Sub may use its own tree and
// parts of Lib, because Top lists Lib.
TEST(ModuleTest, DirectUses) {
  ModuleArena A;
  Module *Top = A.make("Top");
  Module *Sub = A.make("Sub", Top);
  Module *Lib = A.make("Lib");
  Module *LibPart = A.make("Part", Lib);
  Module *Stranger = A.make("Stranger");
  Module *MaxAlign = A.make("_Builtin_stddef_max_align_t");
  Top->DirectUses.push_back(Lib);
  EXPECT_TRUE(Sub->directlyUses(Top));
  EXPECT_TRUE(Sub->directlyUses(LibPart));
  EXPECT_FALSE(Sub->directlyUses(Stranger));
  // Stranger declares no uses at all, so this module is accepted because of its name.
  EXPECT_TRUE(Stranger->directlyUses(MaxAlign));
}

// The expected vectors fix the order as well as the content: implicit submodules, then named
// exports, then imports let through by a wildcard.
TEST(ModuleTest, ExportedModules) {
  ModuleArena A;
  Module *M = A.make("M");
  Module *Implicit = A.make("Implicit", M);
  // Being explicit keeps this submodule out of both expected lists, so its pointer is not needed.
  A.make("Explicit", M, /*Explicit=*/true);
  Module *Named = A.make("Named");
  Module *Foo = A.make("Foo");
  Module *FooPart = A.make("Part", Foo);
  Module *Bar = A.make("Bar");
  // The wildcard results below come out in this insertion order.
  M->Imports.insert(Foo);
  M->Imports.insert(FooPart);
  M->Imports.insert(Bar);

  // Foo.* exports only imports inside Foo; named exports come first.
  M->Exports.push_back(Module::ExportDecl(Foo, true));
  M->Exports.push_back(Module::ExportDecl(Named, false));
  oxil::SmallVector<Module *, 8> Exported;
  M->getExportedModules(Exported);
  std::vector<Module *> Expected = {Implicit, Named, Foo, FooPart};
  EXPECT_EQ(Expected, std::vector<Module *>(Exported.begin(), Exported.end()));

  // "*" exports every import and drops the restrictions.
  M->Exports.push_back(Module::ExportDecl(nullptr, true));
  // Emptied so that the comparison sees the result of the second call alone.
  Exported.clear();
  M->getExportedModules(Exported);
  Expected = {Implicit, Named, Foo, FooPart, Bar};
  EXPECT_EQ(Expected, std::vector<Module *>(Exported.begin(), Exported.end()));
}

// Importing M should carry visibility on to N, skip the unavailable export and report N's conflict
// with C, which is visible already.
TEST(ModuleTest, VisibilityFollowsExportsAndReportsConflicts) {
  ModuleArena A;
  Module *M = A.make("M");
  Module *N = A.make("N");
  Module *C = A.make("C");
  Module *Unavailable = A.make("Unavailable");
  Unavailable->markUnavailable();
  M->Exports.push_back(Module::ExportDecl(N, false));
  M->Exports.push_back(Module::ExportDecl(Unavailable, false));
  N->Conflicts.push_back({C, "do not mix"});

  VisibleModuleSet Set;
  // The raw values 7 and 9 stand for no real text; they just have to differ, so that the test can
  // tell which import a module came from.
  SourceLocation CLoc = SourceLocation::getFromRawEncoding(7);
  // C has to be visible before M is imported, since the conflict is reported against a module
  // already in the set.
  Set.setVisible(C, CLoc);
  EXPECT_TRUE(Set.isVisible(C));
  unsigned Generation = Set.getGeneration();

  std::vector<Module *> Told;
  std::vector<Module *> ConflictPath;
  Module *ConflictWith = nullptr;
  std::string Message;
  SourceLocation MLoc = SourceLocation::getFromRawEncoding(9);
  // The first callback logs the module it is given, the second the path, the other module and the
  // message of a conflict.
  Set.setVisible(
      M, MLoc, [&](Module *V) { Told.push_back(V); },
      [&](oxil::ArrayRef<Module *> Path, Module *Conflict,
          oxil::StringRef Msg) {
        ConflictPath.assign(Path.begin(), Path.end());
        ConflictWith = Conflict;
        Message = Msg.str();
      });
  EXPECT_TRUE(Set.isVisible(M));
  EXPECT_TRUE(Set.isVisible(N));
  EXPECT_FALSE(Set.isVisible(Unavailable));
  // N was reached through M's export and takes the location of that import.
  EXPECT_EQ(MLoc, Set.getImportLoc(N));
  // One call adds one to the generation, although it made two modules visible.
  EXPECT_EQ(Generation + 1, Set.getGeneration());
  EXPECT_EQ((std::vector<Module *>{M, M}), Told);
  // The path runs from the module that declares the conflict back to the one that was imported.
  EXPECT_EQ((std::vector<Module *>{N, M}), ConflictPath);
  EXPECT_EQ(C, ConflictWith);
  EXPECT_EQ("do not mix", Message);

  // Visible already: nothing happens.
  Set.setVisible(M, CLoc);
  // The repeated import leaves the generation alone, and M keeps its first location, MLoc, instead
  // of taking CLoc.
  EXPECT_EQ(Generation + 1, Set.getGeneration());
  EXPECT_EQ(MLoc, Set.getImportLoc(M));
}

} // namespace
