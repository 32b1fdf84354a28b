/*
 * Checks what becomes of a module map's text: the messages it draws, the modules it declares, and
 * the answers those modules later give about headers and names. The fixture's parse() stores a map
 * and hands it to the parser; tests then read the resulting modules through mod() or ask which
 * module claims a header. Parsing leaves exports, uses and conflicts as written names until a
 * separate step resolves them. Headers have to be added before a map is parsed, because a missing
 * one can change its module. Later tests come in through header search, which finds and loads maps
 * itself.
 */
#include "lex/ModuleMap.h"

#include "PreprocessorFixture.h"

#include "lex/HeaderSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorl;
using namespace quorl::pptest;

namespace {

// Deriving from both classes lets test bodies use the preprocessor fixture's members directly.
// googletest makes a new object for each test, so modules and diagnostics do not carry over
// between tests, but they do add up over several parse() calls within one.
class ModuleMapTest : public ::testing::Test, public PreprocessorFixture {
protected:
  /// Writes Text as the map Path and parses it with its directory as home;
  /// true when it had an error.
  bool parse(const std::string &Path, const std::string &Text,
             bool IsSystem = false) {
    // The file has to be added before file() can look it up. Its directory becomes the base for
    // header paths in the map: in /m/module.modulemap, "a.h" means /m/a.h.
    addFile(Path, Text);
    const FileEntry *File = file(Path);
    return MMap().parseModuleMapFile(File, IsSystem, File->getDir());
  }
  // Gives null for a name that no map read so far has declared; it does not go looking for maps.
  Module *mod(const std::string &Name) { return MMap().findModule(Name); }
  std::vector<std::string> headerNames(Module *M, Module::HeaderKind Kind) {
    std::vector<std::string> Names;
    for (const Module::Header &H : M->Headers[Kind])
      Names.push_back(H.NameAsWritten);
    return Names;
  }
};

// Each map alone: the diagnostics it draws and whether it failed.
TEST_F(ModuleMapTest, ParserDiagnostics) {
  struct Case {
    const char *Map;
    const char *Diags;
    // Kept apart from Diags because a message need not mean failure: an unknown attribute is
    // reported and the map still succeeds.
    bool Failed;
  };
  // Repeated messages come from recovery one token at a time. 'Module' with a capital is no
  // keyword, so each of the four tokens Module, Foo, { and } draws its own message. In 'module A.B
  // {}' the name is refused, and the two braces left over account for the other two. A header that
  // does not exist, as in the second row, is no parse error.
  const Case Cases[] = {
      {"module Foo {}\n", "", false},
      {"// a comment\nmodule Foo { header \"missing.h\" }", "", false},
      {"Module Foo {}",
       "expected module declaration\nexpected module declaration\n"
       "expected module declaration\nexpected module declaration\n",
       true},
      {"explicit module Top {}",
       "'explicit' is not permitted on top-level modules\n", true},
      {"module Foo { header }", "expected a header name after 'header'\n",
       true},
      {"module Foo { exclude \"x.h\" }",
       "expected a header name after 'exclude'\n"
       "expected umbrella, header, submodule, or module export\n",
       false},
      {"module Foo { header \"a.h\" { size 10 size 12 } }",
       "header attribute 'size' specified multiple times\n", false},
      {"module Foo { header \"a.h\" { color 1 } }",
       "expected a header attribute name ('size' or 'mtime')\n", false},
      {"module Foo { header \"a.h\" { size \"x\" } }",
       "expected integer literal as value for header attribute 'size'\n",
       false},
      {"module Foo { requires }", "expected a feature name\n", true},
      {"module Foo { export 1.5 }",
       "skipping stray token\nexpected a module name or '*'\n", true},
      {"module Foo { link }", "expected library name as a string\n", true},
      {"module Foo { link framework 3 }",
       "expected framework name as a string\n"
       "expected umbrella, header, submodule, or module export\n",
       true},
      {"module Foo { module Bar { config_macros A } }",
       "configuration macros are only allowed in top-level modules\n", false},
      {"module Foo { config_macros A, }",
       "expected configuration macro name after ','\n", false},
      {"module Foo { conflict Bar }",
       "expected ',' after conflicting module name\n", false},
      {"module Foo { conflict Bar.Baz, 1 }",
       "expected a message describing the conflict with 'Bar.Baz'\n"
       "expected umbrella, header, submodule, or module export\n",
       false},
      {"module Foo { module Bar { use Baz } }",
       "use declarations are only allowed in top-level modules\n", false},
      {"module Foo { module Bar { export_as Baz } }",
       "only top-level modules can be re-exported as public\n", false},
      {"module Foo { export_as A export_as A }",
       "module 'Foo' already re-exported as 'A'\n", false},
      {"module Foo { export_as A export_as B }",
       "conflicting re-export of module 'Foo' as 'A' or 'B'\n", false},
      {"module Foo { use }", "expected module name\n", false},
      {"module Foo [bar] {}", "unknown attribute 'bar'\n", false},
      {"module Foo [system {}",
       "expected ']' to close attribute\nto match this ']'\n", false},
      // After a missing name the token that stands is taken as the name.
      {"module Foo [] {}",
       "expected an attribute name\nunknown attribute ''\n"
       "expected ']' to close attribute\nto match this ']'\n",
       false},
      {"module Foo { umbrella \"nodir\" }",
       "umbrella directory 'nodir' not found\n", false},
      {"module Foo { umbrella header \"a.h\" umbrella header \"b.h\" }",
       "umbrella for module 'Foo' already covers this directory\n", true},
      {"module Foo { module Bar.Baz {} }",
       "qualified module name can only be used to define modules at the top "
       "level\nexpected umbrella, header, submodule, or module export\n"
       "expected module declaration\n",
       true},
      {"module A.B {}",
       "expected module name\nexpected module declaration\n"
       "expected module declaration\n",
       true},
      {"module Foo {} module Foo.Bar.Baz {}",
       "no module named 'Bar' in 'Foo'\nexpected module declaration\n"
       "expected module declaration\n",
       true},
      {"module Foo", "expected '{' to start module 'Foo'\n", true},
      {"module Foo {", "expected '}'\nto match this '{'\n", true},
      {"module * {}",
       "only submodules and framework modules may be inferred with wildcard "
       "syntax\n",
       true},
      {"module Foo { module * {} }",
       "inferred submodules require a module with an umbrella\n", true},
      {"module Foo { umbrella \"inc\" module * {} module * {} }",
       "redefinition of inferred submodule\npreviously defined here\n", true},
      {"module Foo { umbrella \"inc\" framework module * { export Bar } }",
       "inferred submodule cannot be a framework submodule\n"
       "only '*' can be exported from an inferred submodule\n",
       false},
      {"framework module * { export * }",
       "expected module exclusion with 'exclude'\n"
       "expected module exclusion with 'exclude'\n",
       false},
      {"module Foo { umbrella \"inc\" module * { exclude X } }",
       "expected 'export *'\nexpected 'export *'\n", false},
      {"framework module * { exclude }", "expected excluded module name\n",
       false},
      {"explicit framework module * {}",
       "inferred framework modules cannot be 'explicit'\n", false},
      {"framework module *", "expected '{' to start inferred submodule\n",
       true},
      {"module Foo {} module Foo {}",
       "redefinition of module 'Foo'\npreviously defined here\n", true},
      // A suffix is no part of a literal in the map's C lexing.
      {"module \"Foo\"_x {}",
       "expected '{' to start module 'Foo'\nexpected module declaration\n"
       "expected module declaration\nexpected module declaration\n",
       true},
      {"module Foo { export Bar.* }", "", false},
      {"extern module Foo", "expected a module map file name\n", true},
      {"extern Foo", "expected module declaration\n", true},
      {"module Foo {}\n#pragma quorl module contents\nnot a map at all",
       "", false},
      {"module Foo {}\n#pragma quorl\nmodule contents",
       "skipping stray token\nexpected module declaration\n", true},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Map);
    // This local fixture is used in place of the inherited one. With a shared one, the second map
    // that declares Foo would meet the Foo of an earlier row.
    PreprocessorFixture F;
    F.addFile("/m/a.h", "");
    F.addFile("/m/b.h", "");
    F.addFile("/m/inc/i.h", "");
    F.addFile("/m/module.modulemap", C.Map);
    const FileEntry *File = F.file("/m/module.modulemap");
    bool Failed = F.MMap().parseModuleMapFile(File, false, File->getDir());
    EXPECT_EQ(C.Diags, F.diagTexts());
    EXPECT_EQ(C.Failed, Failed);
  }
}

TEST_F(ModuleMapTest, ModulesFromDeclarations) {
  // gone.h and lazy.h are not created. Foo still has to be available, since an excluded header may
  // be missing and one with a size hint is not looked up yet.
  addFile("/m/a.h", "");
  addFile("/m/p.h", "");
  addFile("/m/t.h", "");
  addFile("/m/x.h", "");
  // True because 'explicit' on Top is an error, but the error does not stop the parser: the
  // modules after it are complete.
  EXPECT_TRUE(parse("/m/module.modulemap", R"(
    explicit module Top {}
    module Foo [system] [extern_c] {
      header "a.h"
      header "a.h"
      private header "p.h"
      private textual header "t.h"
      exclude header "x.h"
      exclude header "gone.h"
      header "lazy.h" { size 10 size 12 }
      requires !cplusplus, tls
      export Bar.*
      export *
      use Bar
      link "z"
      config_macros [exhaustive] NDEBUG, DEBUG
      conflict Bar, "no"
      export_as FooKit
      explicit module Sub {}
    }
    module Bar {}
    module Darwin {}
  )"));
  EXPECT_EQ("'explicit' is not permitted on top-level modules\n"
            "header attribute 'size' specified multiple times\n",
            diagTexts());

  ASSERT_NE(nullptr, mod("Top"));
  EXPECT_FALSE(mod("Top")->IsExplicit);
  Module *Foo = mod("Foo");
  ASSERT_NE(nullptr, Foo);
  EXPECT_TRUE(Foo->IsSystem);
  EXPECT_TRUE(Foo->IsExternC);
  EXPECT_EQ(dir("/m"), Foo->Directory);
  // Also shows that both requirements, !cplusplus and tls, hold under the fixture's default
  // options.
  EXPECT_TRUE(Foo->isAvailable());
  // The same header in the same role is listed once.
  EXPECT_EQ(std::vector<std::string>{"a.h"},
            headerNames(Foo, Module::HK_Normal));
  EXPECT_EQ(std::vector<std::string>{"p.h"},
            headerNames(Foo, Module::HK_Private));
  EXPECT_EQ(std::vector<std::string>{"t.h"},
            headerNames(Foo, Module::HK_PrivateTextual));
  EXPECT_EQ(std::vector<std::string>{"x.h"},
            headerNames(Foo, Module::HK_Excluded));
  // The header with a size hint waits, with the later size.
  ASSERT_EQ(1u, Foo->UnresolvedHeaders.size());
  EXPECT_EQ(12, *Foo->UnresolvedHeaders[0].Size);
  ASSERT_EQ(2u, Foo->Requirements.size());
  EXPECT_EQ("cplusplus", Foo->Requirements[0].first);
  // The second half of the pair is the state the feature must have, so !cplusplus is stored as the
  // name without its mark, together with false.
  EXPECT_FALSE(Foo->Requirements[0].second);
  ASSERT_EQ(2u, Foo->UnresolvedExports.size());
  // 'Bar.*' is kept as one name component plus the wildcard flag, while a bare '*' has no
  // components at all.
  EXPECT_TRUE(Foo->UnresolvedExports[0].Wildcard);
  EXPECT_EQ(1u, Foo->UnresolvedExports[0].Id.size());
  EXPECT_TRUE(Foo->UnresolvedExports[1].Id.empty());
  ASSERT_EQ(1u, Foo->LinkLibraries.size());
  EXPECT_EQ("z", Foo->LinkLibraries[0].Library);
  EXPECT_EQ((std::vector<std::string>{"NDEBUG", "DEBUG"}), Foo->ConfigMacros);
  EXPECT_TRUE(Foo->ConfigMacrosExhaustive);
  EXPECT_EQ("FooKit", Foo->ExportAsName);
  // export_as also enters the target name in the map's pending set, although no module FooKit is
  // declared here.
  EXPECT_EQ(1u, MMap().getPendingLinkAsModule().count("FooKit"));
  ASSERT_NE(nullptr, Foo->findSubmodule("Sub"));
  EXPECT_TRUE(Foo->findSubmodule("Sub")->IsExplicit);
  // Darwin gets this flag from its name; the map gives it no attribute, and Bar, declared in the
  // same plain way, does not have it.
  EXPECT_TRUE(mod("Darwin")->NoUndeclaredIncludes);
  EXPECT_FALSE(mod("Bar")->NoUndeclaredIncludes);

  // Written names resolve once every module is known.
  EXPECT_FALSE(MMap().resolveExports(Foo, true));
  ASSERT_EQ(2u, Foo->Exports.size());
  EXPECT_EQ(mod("Bar"), Foo->Exports[0].getPointer());
  // The bare '*' has no module to point at, so its pointer is null.
  EXPECT_EQ(nullptr, Foo->Exports[1].getPointer());
  EXPECT_FALSE(MMap().resolveUses(Foo, true));
  EXPECT_TRUE(Foo->directlyUses(mod("Bar")));
  EXPECT_FALSE(MMap().resolveConflicts(Foo, true));
  ASSERT_EQ(1u, Foo->Conflicts.size());
  EXPECT_EQ("no", Foo->Conflicts[0].Message);
}

TEST_F(ModuleMapTest, UnresolvedNamesAreReportedAndKept) {
  parse("/m/module.modulemap",
        "module A { export B.C  use Nope  module S {} }  module B {}");
  Module *A = mod("A");
  // True means that something is left over. B exists but has no C, so that message names B; Nope
  // is found nowhere from A outward, so that one says what is visible from A.
  EXPECT_TRUE(MMap().resolveExports(A, /*Complain=*/true));
  EXPECT_TRUE(MMap().resolveUses(A, /*Complain=*/true));
  EXPECT_EQ("no module named 'C' in 'B'\n"
            "no module named 'Nope' visible from 'A'\n",
            diagTexts());
  EXPECT_EQ(1u, A->UnresolvedExports.size());
  EXPECT_EQ(1u, A->UnresolvedDirectUses.size());
  // Unqualified names are looked for from the module outward.
  ModuleId Id = {{"S", SourceLocation()}};
  // The search starts in S, which has no child called S, and finds the name one level up in A.
  EXPECT_EQ(A->findSubmodule("S"),
            MMap().resolveModuleId(Id, A->findSubmodule("S"), false));
}

TEST_F(ModuleMapTest, MissingHeadersMakeModulesUnavailable) {
  addFile("/m/here.h", "");
  // Excluding a missing header does no harm, so whether Opt is available depends on here.h.
  parse("/m/module.modulemap", R"(
    module Gone { header "missing.h" }
    module Opt { exclude header "missing.h" header "here.h" }
    module Hinted { header "missing.h" { mtime 5 } }
    module Top { module Sub { header "missing.h" } }
  )");
  EXPECT_FALSE(mod("Gone")->isAvailable());
  EXPECT_EQ(1u, mod("Gone")->MissingHeaders.size());
  EXPECT_TRUE(mod("Opt")->isAvailable());
  // A hinted header is looked up when a file of that time is asked about.
  EXPECT_TRUE(mod("Hinted")->isAvailable());
  // An unavailable submodule makes its top-level module unavailable.
  EXPECT_FALSE(mod("Top")->isAvailable());
  EXPECT_EQ(1u, mod("Top")->MissingHeaders.size());
}

TEST_F(ModuleMapTest, RedefinitionAndShadowing) {
  EXPECT_FALSE(parse("/a/module.modulemap", "module Foo {}"));
  // A newer scope shadows the first definition instead.
  MMap().finishModuleDeclarationScope();
  // The second Foo is skipped with its whole body: the call succeeds, nothing is reported, the
  // directory stays /a and S is not created. Within one scope a second Foo is an error, as the
  // parser table shows.
  EXPECT_FALSE(parse("/b/module.modulemap", "module Foo { module S {} }"));
  EXPECT_EQ("", diagTexts());
  Module *Foo = mod("Foo");
  EXPECT_EQ(dir("/a"), Foo->Directory);
  EXPECT_EQ(nullptr, Foo->findSubmodule("S"));
  // The same file is parsed only once.
  EXPECT_FALSE(MMap().parseModuleMapFile(file("/a/module.modulemap"), false,
                                         dir("/a")));
  EXPECT_EQ("", diagTexts());
}

TEST_F(ModuleMapTest, WildcardsAllowInference) {
  addFile("/m/inc/i.h", "");
  // The wildcard creates no submodule yet. It sets flags on Top that later lookups act on, and its
  // 'explicit' and 'export *' are remembered for the modules to be inferred.
  EXPECT_FALSE(parse("/m/module.modulemap",
                     "module Top { umbrella \"inc\" explicit module * { "
                     "export * } }"));
  Module *Foo = mod("Top");
  EXPECT_TRUE(Foo->InferSubmodules);
  EXPECT_TRUE(Foo->InferExportWildcard);
  EXPECT_TRUE(Foo->InferExplicitSubmodules);
  EXPECT_EQ(dir("/m/inc"), Foo->getUmbrellaDir().Entry);

  // A top-level framework wildcard lets frameworks of the directory be
  // inferred, except the excluded ones.
  addFile("/F/Foo.framework/Headers/Foo.h", "");
  addFile("/F/Bar.framework/Headers/Bar.h", "");
  // A file named like the framework stands for its library and accounts for the link entry checked
  // below. Its content does not matter; an empty file is enough.
  addFile("/F/Bar.framework/Bar", "");
  EXPECT_FALSE(parse("/F/module.modulemap",
                     "framework module * [system] { exclude Foo }"));
  // Foo.framework lies in the same directory and has its header, so the exclusion is what yields
  // null here.
  EXPECT_EQ(nullptr,
            MMap().inferFrameworkModule(dir("/F/Foo.framework"), false,
                                        nullptr));
  Module *Bar =
      MMap().inferFrameworkModule(dir("/F/Bar.framework"), false, nullptr);
  ASSERT_NE(nullptr, Bar);
  EXPECT_TRUE(Bar->IsFramework);
  EXPECT_TRUE(Bar->IsInferred);
  EXPECT_TRUE(Bar->IsSystem);
  // The header named after the framework becomes the umbrella, here Bar.h for Bar.framework.
  EXPECT_EQ(file("/F/Bar.framework/Headers/Bar.h"),
            Bar->getUmbrellaHeader().Entry);
  ASSERT_EQ(1u, Bar->LinkLibraries.size());
  EXPECT_TRUE(Bar->LinkLibraries[0].IsFramework);
  // An inferred module has no declaration of its own, so it is attributed to the map whose
  // wildcard allowed it.
  EXPECT_EQ(file("/F/module.modulemap"),
            MMap().getModuleMapFileForUniquing(Bar));
  EXPECT_EQ(Bar, mod("Bar"));
}

TEST_F(ModuleMapTest, ExcludedRequirementMakesHeadersTextual) {
  addFile("/m/e.h", "");
  addFile("/m/ex/b.h", "");
  addFile("/m/ex/a.h", "");
  // 'requires excluded' is not treated as a feature to test for here: the requirement is dropped,
  // the module stays available, and its headers become textual.
  EXPECT_FALSE(parse("/m/module.modulemap", R"(
    module Darwin { module C { module excluded {
      requires excluded
      header "e.h"
      umbrella "ex"
    } } }
  )"));
  Module *Ex = mod("Darwin")->findSubmodule("C")->findSubmodule("excluded");
  ASSERT_NE(nullptr, Ex);
  EXPECT_TRUE(Ex->Requirements.empty());
  EXPECT_TRUE(Ex->isAvailable());
  // The umbrella is replaced by the files below it, listed one by one with full paths and in name
  // order although b.h was added first. e.h keeps the spelling of the map.
  EXPECT_FALSE(Ex->Umbrella);
  EXPECT_EQ((std::vector<std::string>{"e.h", "/m/ex/a.h", "/m/ex/b.h"}),
            headerNames(Ex, Module::HK_Textual));
}

TEST_F(ModuleMapTest, PrivateModuleMapNames) {
  struct Case {
    const char *PrivateMap;
    const char *Diags;
    const char *FixIt;
  };
  // For the qualified form the fix-it replaces the whole head of the declaration, so 'framework'
  // has to be repeated in it. For FooPrivate it replaces the name alone. The canonical spelling
  // Foo_Private draws nothing.
  const Case Cases[] = {
      {"module Foo.Private {}",
       "private submodule 'Foo.Private' in private module map, expected "
       "top-level module\nrename 'Foo.Private' to ensure it can be found by "
       "name\n",
       "module Foo_Private"},
      {"framework module Foo.Private {}",
       "private submodule 'Foo.Private' in private module map, expected "
       "top-level module\nrename 'Foo.Private' to ensure it can be found by "
       "name\n",
       "framework module Foo_Private"},
      {"module FooPrivate {}",
       "expected canonical name for private module 'FooPrivate'\n"
       "rename 'FooPrivate' to ensure it can be found by name\n",
       "Foo_Private"},
      {"module Foo_Private {}", "", ""},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.PrivateMap);
    PreprocessorFixture F;
    // The canonical private name is built from the public module's name, so the map that declares
    // Foo has to lie beside the private one when the directory is loaded.
    F.addFile("/m/module.modulemap", "module Foo {}");
    F.addFile("/m/module.private.modulemap", C.PrivateMap);
    EXPECT_EQ(HeaderSearch::LoadedNow,
              F.HS().loadModuleMapFile(F.dir("/m"), false, false));
    EXPECT_EQ(C.Diags, F.diagTexts());
    // The fix-it sits on the note, which is the last record. The valid row has no records, and
    // back() must not be called on an empty list.
    EXPECT_EQ(C.FixIt, F.Recorded.empty() ? "" : F.Recorded.back().FixIt);
  }
}

TEST_F(ModuleMapTest, ExternModuleReadsTheNamedMap) {
  // There is an s.h in both directories, so the header is found whichever one is used; the check
  // of Directory tells which it was.
  addFile("/m/sub/s.h", "");
  addFile("/m/s.h", "");
  addFile("/m/sub/other.modulemap", "module Sub { header \"s.h\" }");
  EXPECT_FALSE(parse("/m/module.modulemap",
                     "extern module Sub \"sub/other.modulemap\""));
  ASSERT_NE(nullptr, mod("Sub"));
  // Paths of the named map resolve against its own directory.
  EXPECT_EQ(dir("/m/sub"), mod("Sub")->Directory);
  EXPECT_EQ(std::vector<std::string>{"s.h"},
            headerNames(mod("Sub"), Module::HK_Normal));

  // A map that names itself is read once.
  EXPECT_FALSE(parse("/loop/module.modulemap",
                     "extern module L \"module.modulemap\" module L {}"));
  // The file meets its own name in the extern line while it is still being parsed. It has to count
  // as read by then, or the map would enter itself without end.
  EXPECT_EQ("", diagTexts());
}

TEST_F(ModuleMapTest, ExternMapMayResolveAgainstTheReferrer) {
  // Turns the rule of the previous test around: paths in the named map now resolve beside the map
  // that holds the extern line.
  HSOpts->ExternMapUsesReferrerDirectory = true;
  // There is no s.h in /m/sub, so Sub can be available only if /m was searched.
  addFile("/m/s.h", "");
  addFile("/m/sub/other.modulemap", "module Sub { header \"s.h\" }");
  EXPECT_FALSE(parse("/m/module.modulemap",
                     "extern module Sub \"sub/other.modulemap\""));
  EXPECT_EQ(dir("/m"), mod("Sub")->Directory);
  EXPECT_TRUE(mod("Sub")->isAvailable());
}

TEST_F(ModuleMapTest, SanitizedIdentifiers) {
  // Characters that cannot stand in an identifier become underscores, a leading digit gets one in
  // front, and a keyword gets one behind. '3d-view' goes through the first two steps and comes out
  // as _3d_view, while 'int' becomes int_. The empty name stays empty.
  const std::pair<const char *, const char *> Cases[] = {
      {"Foo", "Foo"},       {"", ""},          {"3d-view", "_3d_view"},
      {"int", "int_"},      {"a$b", "a_b"},    {"my.file", "my_file"},
      {"_Bool", "_Bool_"},  {"__decltype", "__decltype_"},
  };
  for (const auto &C : Cases) {
    // The buffer is declared outside the call, so a result that refers to it is still valid in the
    // comparison.
    oxil::SmallString<32> Buffer;
    EXPECT_EQ(C.second,
              ModuleMap::sanitizeFilenameAsIdentifier(C.first, Buffer))
        << C.first;
  }
}

TEST_F(ModuleMapTest, UmbrellaDirectoryInfersSubmodulesOnTheWayDown) {
  addFile("/m/include/Foo/Bar/Baz.h", "");
  addFile("/m/include/Foo/Bar/Qux.h", "");
  addFile("/m/include/Foo/3d-view.h", "");
  // Foo has no submodules at this point. The lookups below create the ones on the path from the
  // umbrella to the header: the directory Bar becomes Foo.Bar, and the file Baz.h becomes
  // Foo.Bar.Baz.
  EXPECT_FALSE(parse("/m/module.modulemap",
                     "module Foo { umbrella \"include/Foo\" module * { export "
                     "* } }"));
  ModuleMap::KnownHeader H =
      MMap().findModuleForHeader(file("/m/include/Foo/Bar/Baz.h"));
  ASSERT_TRUE(H);
  EXPECT_EQ("Foo.Bar.Baz", H.getModule()->getFullModuleName());
  EXPECT_TRUE(H.getModule()->IsInferred);
  // This one export is the wildcard's 'export *', handed on to the inferred module.
  EXPECT_EQ(1u, H.getModule()->Exports.size());
  Module *Bar = H.getModule()->Parent;
  // Bar's directory now belongs to Bar.
  ModuleMap::KnownHeader Q =
      MMap().findModuleForHeader(file("/m/include/Foo/Bar/Qux.h"));
  // The second lookup reuses the Bar made by the first and does not make another.
  EXPECT_EQ(Bar, Q.getModule()->Parent);
  EXPECT_EQ("Foo._3d_view",
            MMap()
                .findModuleForHeader(file("/m/include/Foo/3d-view.h"))
                .getModule()
                ->getFullModuleName());
  EXPECT_FALSE(MMap().isHeaderInUnavailableModule(
      file("/m/include/Foo/Bar/Baz.h")));
}

TEST_F(ModuleMapTest, UnavailabilityOfHeadersUnderUmbrellaDirectories) {
  addFile("/m/inc/sub/x.h", "");
  addFile("/m/inc2/y.h", "");
  addFile("/m/t.h", "");
  // Parsing succeeds although U's feature is missing: an unmet requirement makes a module
  // unavailable without being an error in the map.
  EXPECT_FALSE(parse("/m/module.modulemap", R"(
    module U { requires nosuchfeature umbrella "inc" }
    module A { umbrella "inc2" module * {} }
    module T { textual header "t.h" }
  )"));
  EXPECT_FALSE(mod("U")->isAvailable());
  // The umbrella walk reaches U, which is unavailable.
  EXPECT_TRUE(MMap().isHeaderInUnavailableModule(file("/m/inc/sub/x.h")));
  // Under A the submodule to be inferred does not exist yet.
  EXPECT_FALSE(MMap().isHeaderInUnavailableModule(file("/m/inc2/y.h")));
  // A header only textual in its module counts as unavailable without a
  // requesting module, and available from inside the module.
  EXPECT_TRUE(MMap().isHeaderInUnavailableModule(file("/m/t.h")));
  EXPECT_FALSE(MMap().isHeaderUnavailableInModule(file("/m/t.h"), mod("T")));
}

TEST_F(ModuleMapTest, ModuleInFrameworkDirectoryNeedsTheQualifier) {
  addFile("/F/Kit.framework/Headers/Kit.h", "");
  // Parsing succeeds, but the header is skipped, because the map lies in a .framework directory
  // while its declaration does not say 'framework module'. The warning is followed by a note that
  // carries the replacement text.
  EXPECT_FALSE(parse("/F/Kit.framework/module.modulemap",
                     "module Kit { header \"Kit.h\" }"));
  ASSERT_EQ(2u, Recorded.size());
  EXPECT_EQ("skipping 'Kit.h' because module declaration of 'Kit' lacks the "
            "'framework' qualifier",
            Recorded[0].Message);
  EXPECT_EQ("use 'framework module' to declare module 'Kit'",
            Recorded[1].Message);
  EXPECT_EQ("framework module", Recorded[1].FixIt);
  EXPECT_TRUE(mod("Kit")->Headers[Module::HK_Normal].empty());
}

TEST_F(ModuleMapTest, FrameworkHeadersAndThePrivateFramework) {
  addFile("/F/Kit.framework/Headers/Kit.h", "");
  addFile("/F/Kit.framework/PrivateHeaders/P.h", "");
  addFile("/F/Kit.framework/Frameworks/Sub.framework/Headers/S.h", "");
  // Where a header is looked up depends on the module around it: Kit's private header in
  // PrivateHeaders, Sub's header under Frameworks/Sub.framework/Headers. Private is also written
  // as a nested framework, but there is no Private.framework; looked up the way Sub is, its P.h
  // would not be found.
  EXPECT_FALSE(parse("/F/Kit.framework/module.modulemap", R"(
    framework module Kit {
      header "Kit.h"
      private header "P.h"
      framework module Sub { header "S.h" }
      framework module Private { private header "P.h" }
    })"));
  EXPECT_EQ("", diagTexts());
  Module *Kit = mod("Kit");
  EXPECT_TRUE(Kit->isAvailable());
  EXPECT_EQ(file("/F/Kit.framework/Frameworks/Sub.framework/Headers/S.h"),
            Kit->findSubmodule("Sub")->Headers[Module::HK_Normal][0].Entry);
  // Private keeps its private headers in the framework's PrivateHeaders.
  EXPECT_EQ(file("/F/Kit.framework/PrivateHeaders/P.h"),
            Kit->findSubmodule("Private")
                ->Headers[Module::HK_Private][0]
                .Entry);
}

TEST_F(ModuleMapTest, BuiltinHeaderBacksASystemModule) {
  addFile("/builtin/stddef.h", "");
  addFile("/usr/include/stddef.h", "");
  // Has to come before parsing, since the choice between the two stddef.h files is made when the
  // map's header line is handled.
  MMap().setBuiltinIncludeDir(dir("/builtin"));
  // One header line produces two entries: the stddef.h of the builtin directory becomes the
  // modular header, and the system's own is kept as textual.
  EXPECT_FALSE(parse("/usr/include/module.modulemap",
                     "module libc [system] { header \"stddef.h\" }"));
  Module *Libc = mod("libc");
  ASSERT_EQ(1u, Libc->Headers[Module::HK_Normal].size());
  EXPECT_EQ(file("/builtin/stddef.h"),
            Libc->Headers[Module::HK_Normal][0].Entry);
  ASSERT_EQ(1u, Libc->Headers[Module::HK_Textual].size());
  EXPECT_EQ(file("/usr/include/stddef.h"),
            Libc->Headers[Module::HK_Textual][0].Entry);
  EXPECT_TRUE(ModuleMap::isBuiltinHeader("unwind.h"));
  EXPECT_FALSE(ModuleMap::isBuiltinHeader("stdio.h"));
}

// Each claim is compared with the best so far, so the order of claims
// can decide.
TEST_F(ModuleMapTest, BestClaimDependsOnOrder) {
  struct Case {
    const char *Map;
    const char *Expected;
  };
  // The first two rows hold the same two claims in opposite order, and in both the later one wins:
  // a public header in an unavailable module replaces a private one, and the private one in an
  // available module replaces it in turn. In the last row a textual claim gives way to the modular
  // one that follows it.
  const Case Cases[] = {
      {"module Avail { private header \"x.h\" }\n"
       "module Unavail { requires nosuchfeature header \"x.h\" }",
       "Unavail"},
      {"module Unavail { requires nosuchfeature header \"x.h\" }\n"
       "module Avail { private header \"x.h\" }",
       "Avail"},
      {"module Txt { textual header \"x.h\" }\nmodule Norm { header \"x.h\" }",
       "Norm"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Map);
    PreprocessorFixture F;
    F.addFile("/m/x.h", "");
    F.addFile("/m/module.modulemap", C.Map);
    const FileEntry *Map = F.file("/m/module.modulemap");
    F.MMap().parseModuleMapFile(Map, false, Map->getDir());
    ModuleMap::KnownHeader H = F.MMap().findModuleForHeader(F.file("/m/x.h"));
    ASSERT_TRUE(H);
    EXPECT_EQ(C.Expected, H.getModule()->Name);
  }
}

TEST_F(ModuleMapTest, LazyHeadersResolveWhenAMatchingFileIsAsked) {
  // Five bytes long, equal to the size hint below, which is what ties this file to the waiting
  // header.
  addFile("/m/lazy.h", "12345");
  EXPECT_FALSE(parse("/m/module.modulemap",
                     "module L { header \"lazy.h\" { size 5 } }"));
  EXPECT_TRUE(mod("L")->Headers[Module::HK_Normal].empty());
  // Asking about a file of that size makes L look its hinted header up. The header is then claimed
  // by L and leaves the unresolved list.
  ModuleMap::KnownHeader H = MMap().findModuleForHeader(file("/m/lazy.h"));
  EXPECT_EQ(mod("L"), H.getModule());
  EXPECT_TRUE(mod("L")->UnresolvedHeaders.empty());
}

TEST_F(ModuleMapTest, IncludesFromInsideAModuleAreJudged) {
  addFile("/m/priv.h", "");
  addFile("/m/pub.h", "");
  addFile("/m/loose.h", "");
  // Declared uses are checked, and Me is the module being built. Me has no 'use' line, which is
  // why pub.h from Other is refused although it is public.
  LangOpts.ModuleUsesDeclared = true;
  LangOpts.ModuleBuildKind = 1;
  LangOpts.CurrentModuleName = "Me";
  parse("/m/module.modulemap", R"(
    module Other { private header "priv.h" header "pub.h" }
    module Me { module Iface {} }
  )");
  // The includes come from the submodule Iface. The message about a missing dependence names the
  // top-level Me, while the one about loose.h names Me.Iface.
  Module *Iface = mod("Me")->findSubmodule("Iface");
  // Set to a warning so that the loose.h case shows up in the result.
  Diags.setSeverity(diag::warn_non_modular_include_in_module,
                    diag::Severity::Warning, SourceLocation());
  MMap().diagnoseHeaderInclusion(Iface, true, SourceLocation(), "priv.h",
                                 file("/m/priv.h"));
  MMap().diagnoseHeaderInclusion(Iface, true, SourceLocation(), "pub.h",
                                 file("/m/pub.h"));
  MMap().diagnoseHeaderInclusion(Iface, true, SourceLocation(), "loose.h",
                                 file("/m/loose.h"));
  // Includes from modules other than the one being built are not judged.
  MMap().diagnoseHeaderInclusion(mod("Other"), true, SourceLocation(),
                                 "priv.h", file("/m/priv.h"));
  EXPECT_EQ("use of private header from outside its module: 'priv.h'\n"
            "module Me does not depend on a module exporting 'pub.h'\n"
            "include of non-modular header inside module 'Me.Iface': "
            "'/m/loose.h'\n",
            diagTexts());
}

//===--- Discovery through header search ----------------------------------===//

TEST_F(ModuleMapTest, FrameworkModuleMapLocations) {
  struct Case {
    std::vector<const char *> Files;
    const char *Expected;
  };
  // The first row has both files present and so fixes the precedence: the map under Modules wins
  // over module.map at the framework's root.
  const Case Cases[] = {
      {{"/K.framework/Modules/module.modulemap", "/K.framework/module.map"},
       "/K.framework/Modules/module.modulemap"},
      {{"/K.framework/module.map"}, "/K.framework/module.map"},
      // module.map is never looked for under Modules.
      {{"/K.framework/Modules/module.map", "/K.framework/Headers/K.h"}, ""},
  };
  for (const Case &C : Cases) {
    PreprocessorFixture F;
    for (const char *P : C.Files)
      F.addFile(P, "");
    const FileEntry *Found =
        F.HS().lookupModuleMapFile(F.dir("/K.framework"), /*IsFramework=*/true);
    EXPECT_EQ(C.Expected, Found ? Found->getName().str() : std::string());
  }
  PreprocessorFixture F;
  // The map exists in /d, so the null result below comes from this option.
  F.HSOpts->SearchModuleMapsImplicitly = false;
  F.addFile("/d/module.modulemap", "");
  EXPECT_EQ(nullptr, F.HS().lookupModuleMapFile(F.dir("/d"), false));
}

TEST_F(ModuleMapTest, LoadOutcomesAreRemembered) {
  addFile("/bad/module.modulemap", "garbage");
  addFile("/good/module.map", "module G {}");
  addFile("/good/module_private.map", "module G_Private {}");
  addFile("/none/x.h", "");
  // 'garbage' is one token and draws one message. The two calls that follow, one by directory and
  // one by file, answer from memory; another parse would repeat the message in the comparison
  // below.
  EXPECT_EQ(HeaderSearch::MapUnusable,
            HS().loadModuleMapFile(dir("/bad"), false, false));
  EXPECT_EQ(HeaderSearch::MapUnusable,
            HS().loadModuleMapFile(dir("/bad"), false, false));
  EXPECT_EQ(HeaderSearch::MapUnusable,
            HS().loadModuleMapFileImpl(file("/bad/module.modulemap"), false,
                                       dir("/bad")));
  EXPECT_EQ("expected module declaration\n", diagTexts()); // parsed once
  // Loading module.map brings in the module_private.map beside it, which is why G_Private is known
  // without a call of its own.
  EXPECT_EQ(HeaderSearch::LoadedNow,
            HS().loadModuleMapFile(dir("/good"), false, false));
  EXPECT_NE(nullptr, mod("G_Private"));
  EXPECT_EQ(HeaderSearch::LoadedBefore,
            HS().loadModuleMapFile(dir("/good"), false, false));
  EXPECT_EQ(HeaderSearch::LoadedBefore,
            HS().loadModuleMapFileImpl(file("/good/module.map"), false,
                                       dir("/good")));
  // A directory without a map gives the same result as one with a bad map, while a directory that
  // does not exist has a result of its own.
  EXPECT_EQ(HeaderSearch::MapUnusable,
            HS().loadModuleMapFile(dir("/none"), false, false));
  EXPECT_EQ(HeaderSearch::DirectoryMissing,
            HS().loadModuleMapFile("/nowhere", false, false));
}

TEST_F(ModuleMapTest, LookupModuleSearchesPrivateNamesUnderThePublicOne) {
  addFile("/F/Foo.framework/Headers/Foo.h", "");
  addFile("/F/Foo.framework/Modules/module.modulemap",
          "framework module Foo { header \"Foo.h\" }");
  addFile("/F/Foo.framework/Modules/module.private.modulemap",
          "framework module Foo_Private {}");
  addFile("/inc/Bar/module.modulemap", "module Bar {}");
  addFile("/inc/deep/module.modulemap", "module Deep {}");
  addSearchDir("/F", true, SrcMgr::C_User, /*IsFramework=*/true);
  addSearchDir("/inc", true);

  // Without a search only modules already loaded can be found, and no map has been read yet.
  EXPECT_EQ(nullptr, HS().lookupModule("Foo_Private", /*AllowSearch=*/false));
  // The private name leads to Foo.framework, and loading its maps defines Foo as well, as the
  // check below shows.
  Module *FooPrivate = HS().lookupModule("Foo_Private");
  ASSERT_NE(nullptr, FooPrivate);
  EXPECT_NE(nullptr, mod("Foo"));
  // A subdirectory named after the module.
  EXPECT_NE(nullptr, HS().lookupModule("Bar"));
  // Other subdirectories only when an extra search is allowed.
  EXPECT_EQ(nullptr, HS().lookupModule("Deep"));
  // The last argument allows the extra search through subdirectories that do not bear the module's
  // name. Afterwards the search directory is marked as fully searched; index 1 is /inc, the second
  // one added.
  EXPECT_NE(nullptr, HS().lookupModule("Deep", true, true));
  EXPECT_TRUE(HS().getSearchDir(1).haveSearchedAllModuleMaps());
}

// Private module names are searched as written, then under the public
// framework's name.
TEST_F(ModuleMapTest, PrivateModuleNamesFallBackToThePublicFramework) {
  // The flag says whether the module is found. For Bar_Private the public name is Bar, and there
  // is no Bar.framework, so the fallback finds nothing.
  const std::pair<const char *, bool> Cases[] = {
      {"Foo_Private", true}, {"FooPrivate", true}, {"Bar_Private", false}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.first);
    // Fresh for each name: once a lookup has loaded the private map, the other name in it would be
    // known without a search.
    PreprocessorFixture F;
    F.addFile("/F/Foo.framework/Modules/module.modulemap",
              "framework module Foo {}");
    F.addFile("/F/Foo.framework/Modules/module.private.modulemap",
              "framework module Foo_Private {} framework module FooPrivate {}");
    F.addSearchDir("/F", true, SrcMgr::C_User, /*IsFramework=*/true);
    Module *M = F.HS().lookupModule(C.first);
    EXPECT_EQ(C.second, M != nullptr);
    if (M) {
      EXPECT_EQ(C.first, M->Name);
    }
  }
}

TEST_F(ModuleMapTest, FrameworkModulesAreInferredWithoutAMap) {
  // This wildcard is the only map, and it lets Kit be inferred. Kit.h carries the framework's name
  // and serves as the umbrella, and Part.h then gives the submodule Kit.Part.
  addFile("/F/module.modulemap", "framework module * {}");
  addFile("/F/Kit.framework/Headers/Kit.h", "");
  addFile("/F/Kit.framework/Headers/Part.h", "");
  addSearchDir("/F", true, SrcMgr::C_User, /*IsFramework=*/true);
  ModuleMap::KnownHeader Suggested;
  const DirectoryLookup *CurDir = nullptr;
  auto File = HS().LookupFile("Kit/Part.h", SourceLocation(), true, nullptr,
                              CurDir, {}, nullptr, nullptr, nullptr,
                              &Suggested, nullptr, nullptr);
  ASSERT_TRUE(File.hasValue());
  ASSERT_TRUE(Suggested);
  EXPECT_EQ("Kit.Part", Suggested.getModule()->getFullModuleName());
  EXPECT_TRUE(mod("Kit")->IsInferred);
}

TEST_F(ModuleMapTest, NestedFrameworkHeaderSuggestsTheOutermostModule) {
  addFile("/F/module.modulemap", "framework module * {}");
  addFile("/F/Outer.framework/Headers/Outer.h", "");
  addFile("/F/Outer.framework/Frameworks/Inner.framework/Headers/Inner.h", "");
  addFile("/F/Outer.framework/Frameworks/Inner.framework/Headers/I.h", "");
  ModuleMap::KnownHeader Suggested;
  // No search directory is added. The including file Outer.h locates Outer.framework, and Inner is
  // looked for under its Frameworks directory.
  auto File = HS().LookupSubframeworkHeader(
      "Inner/I.h", file("/F/Outer.framework/Headers/Outer.h"), nullptr,
      nullptr, nullptr, &Suggested);
  ASSERT_TRUE(File.hasValue());
  ASSERT_TRUE(Suggested);
  // The name starts at Outer although the header lies in Inner, because the inner framework is
  // inferred as a submodule of the enclosing one.
  EXPECT_EQ("Outer.Inner.I", Suggested.getModule()->getFullModuleName());
}

TEST_F(ModuleMapTest, ModuleMapsLoadOnlyWhenAModuleIsWanted) {
  addFile("/inc/module.modulemap", "module M { header \"m.h\" }");
  addFile("/inc/m.h", "");
  addSearchDir("/inc", true);
  const DirectoryLookup *CurDir = nullptr;
  // The call passes null where the next one passes Suggested, so no module is asked for: the file
  // is found and M stays unknown.
  EXPECT_TRUE(HS().LookupFile("m.h", SourceLocation(), true, nullptr, CurDir,
                              {}, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr)
                  .hasValue());
  EXPECT_EQ(nullptr, mod("M"));
  ModuleMap::KnownHeader Suggested;
  // The same lookup, now with a place for the module. SkipCache keeps the remembered result of the
  // first lookup from being used again.
  EXPECT_TRUE(HS().LookupFile("m.h", SourceLocation(), true, nullptr, CurDir,
                              {}, nullptr, nullptr, nullptr, &Suggested,
                              nullptr, nullptr, /*SkipCache=*/true)
                  .hasValue());
  ASSERT_NE(nullptr, mod("M"));
  EXPECT_EQ(mod("M"), Suggested.getModule());
}

TEST_F(ModuleMapTest, UndeclaredIncludesAreRefused) {
  addFile("/inc/module.modulemap", R"(
    module Strict [no_undeclared_includes] { use Allowed }
    module Allowed { header "ok.h" }
    module Other { header "no.h" }
  )");
  addFile("/inc/ok.h", "");
  addFile("/inc/no.h", "");
  addSearchDir("/inc", true);
  // Loaded by hand, because Strict has to exist as the requesting module before the first lookup.
  HS().loadModuleMapFile(dir("/inc"), false, false);
  Module *Strict = mod("Strict");
  const DirectoryLookup *CurDir = nullptr;
  EXPECT_TRUE(HS().LookupFile("ok.h", SourceLocation(), true, nullptr, CurDir,
                              {}, nullptr, nullptr, Strict, nullptr, nullptr,
                              nullptr)
                  .hasValue());
  // no.h exists, but its module Other is not among Strict's declared uses, so the lookup answers
  // as if the file were not there. ok.h passed above because its module Allowed is named in
  // Strict's 'use' line.
  EXPECT_FALSE(HS().LookupFile("no.h", SourceLocation(), true, nullptr, CurDir,
                               {}, nullptr, nullptr, Strict, nullptr, nullptr,
                               nullptr)
                   .hasValue());
}

} // namespace
