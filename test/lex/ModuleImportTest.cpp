//===- ModuleImportTest.cpp - Module imports and submodule visibility -----===//
//
// Rows preprocess a main file beside a module map and compare the spelled
// tokens (annotation tokens show as "[kind module]"), the diagnostics and
// what a recording module provider and observer heard.
//
//===----------------------------------------------------------------------===//

#include "LexerTestSupport.h"
#include "PreprocessorFixture.h"

#include "basic/DiagnosticIDs.h"

#include "gtest/gtest.h"

using namespace quorl;
using namespace quorl::pptest;
using namespace quorl::lextest;

namespace {

// A.B re-exports what it imports, R asks for a feature the tests expect to be absent, and C1 names
// C2 as a conflict while C2 says nothing in return.
const char *const ModuleMapText = "module A {\n"
                                  "  module B { header \"b.h\" export * }\n"
                                  "}\n"
                                  "module M {\n"
                                  "  module X { header \"x.h\" }\n"
                                  "  module Z { header \"z.h\" }\n"
                                  "  module P { header \"priv.h\" }\n"
                                  "}\n"
                                  "module R { requires nosuchfeature "
                                  "header \"r.h\" }\n"
                                  "module C1 { conflict C2, \"they clash\" }\n"
                                  "module C2 { }\n";

const char *const TreeFiles[][2] = {
    {"/mods/module.modulemap", ModuleMapText},
    {"/mods/b.h", "b\n"},
    {"/mods/x.h", "#define XV 1\nx\n"},
    {"/mods/z.h", "O\n"},
    {"/mods/plain.h", "plain\n"},
    {"/mods/priv.h", "#define P 2\n#__private_macro P\n"},
    {"/mods/r.h", "r\n"},
};

/// Loads modules by name from the module map and logs each request.
struct LoggingProvider : ModuleProvider {
  // Keeps a reference, so the header search has to outlive the provider.
  explicit LoggingProvider(HeaderSearch &HS) : HS(HS) {}
  // Logs the request before answering, so requests that fail are in the log too. The first path
  // component is looked up as a top-level module and the rest as nested submodules. An unknown
  // name gives a null module and no error, which the observer then logs as none.
  ModuleLoadResult LoadModule(SourceLocation, ModuleIdPath Path,
                              ModuleVisibility, bool IsInclusion) override {
    std::string Name;
    // The comma keeps component boundaries visible. '@import A.B' arrives as two components and
    // logs A,B, while the C++ 'import a.b' arrives as a single component and logs a.b.
    for (const auto &Part : Path)
      Name += (Name.empty() ? "" : ",") + Part.first->getName().str();
    Log += "load " + Name + (IsInclusion ? " include" : "") + "\n";
    if (Answer != ModuleLoadResult::Normal)
      return ModuleLoadResult(Answer);
    Module *M = HS.lookupModule(Path.front().first->getName());
    for (size_t I = 1; M && I != Path.size(); ++I)
      M = M->findSubmodule(Path[I].first->getName());
    // Loading a module resolves what it declares against the others.
    if (M) {
      // The conflict row relies on this step, since C1's reference to C2 is just a name until it
      // is resolved. Complaints are off so that resolving adds no messages to the ones compared.
      HS.getModuleMap().resolveExports(M, /*Complain=*/false);
      HS.getModuleMap().resolveConflicts(M, /*Complain=*/false);
    }
    return ModuleLoadResult(M);
  }
  HeaderSearch &HS;
  std::string Log;
  // Any value but Normal is returned right after logging, without looking a module up.
  ModuleLoadResult::Kind Answer = ModuleLoadResult::Normal;
};

/// Logs imports and submodule changes.
struct ModuleLog : PreprocessorObserver {
  std::string Log;
  void ModuleImported(SourceLocation, ModuleIdPath, const Module *M) override {
    Log += std::string("imported ") + (M ? M->getFullModuleName() : "none") +
           "\n";
  }
  void SubmoduleBegun(Module *M, SourceLocation, bool) override {
    Log += "begin " + M->getFullModuleName() + "\n";
  }
  void SubmoduleEnded(Module *M, SourceLocation, bool) override {
    Log += "end " + M->getFullModuleName() + "\n";
  }
};

// Options, files, search directory and main file are put in place before the provider and the
// observer are attached, and all of that happens before a test preprocesses anything.
struct ModuleFixture {
  ModuleFixture(const LangOptions &LO, const std::string &MainText) {
    F.LangOpts = LO;
    for (const auto &File : TreeFiles)
      F.addFile(File[0], File[1]);
    F.addFile("/src/main.c", MainText);
    F.addSearchDir("/mods", /*IsAngled=*/true);
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(F.setMainFile("/src/main.c"));
    Provider = std::make_unique<LoggingProvider>(F.HS());
    F.PP().setModuleProvider(Provider.get());
    F.PP().setObserver(&Observer);
  }
  // Declared first and so destroyed last: Provider refers to the header search obtained from F.
  PreprocessorFixture F;
  std::unique_ptr<LoggingProvider> Provider;
  ModuleLog Observer;
};

/// A row: main text, spelled output, diagnostics, provider log (with the
/// observer's log after it).
struct ModRow {
  const char *Name;
  const char *Input;
  const char *Output;
  const char *Diags;
  // The provider's lines come first and the observer's after them, whatever order they happened
  // in. Two imports therefore read load, load, imported, imported.
  const char *Log;
};

// Each row gets a fixture of its own, so no loaded module, visible macro or logged line carries
// over. The diagnostics in Enabled are switched on before preprocessing, which in turn fills
// everything that is compared.
void runModRows(const ModRow *Rows, size_t N, const LangOptions &LO,
                std::initializer_list<unsigned> Enabled = {}) {
  for (size_t I = 0; I != N; ++I) {
    const ModRow &R = Rows[I];
    SCOPED_TRACE(R.Name);
    ModuleFixture MF(LO, R.Input);
    for (unsigned ID : Enabled)
      MF.F.enable(ID);
    EXPECT_EQ(R.Output, MF.F.preprocessMain());
    EXPECT_EQ(R.Diags, MF.F.diagTexts());
    EXPECT_EQ(R.Log, MF.Provider->Log + MF.Observer.Log);
  }
}

LangOptions cxxModules() {
  LangOptions LO = makeOptions(CXX20);
  LO.CxxStandardModules = true;
  LO.ModuleSemantics = true;
  return LO;
}

// An import counts at the start of a declaration: after 'int i;' it is loaded, but inside
// parentheses or after int it is plain tokens, and the empty log shows that no module was
// requested. A named import keeps its tokens in the output, whereas a header unit's name is
// replaced by one annotation token. The observer hears of the named imports but not of the header
// units.
TEST(ModuleImportTest, CxxImportDeclarations) {
  // The terminating semicolon has to be found before anything is loaded: 'import g' at the end of
  // the file and 'import <b.h> x' make no request. A semicolon out of a macro is reported, yet the
  // header unit is still imported.
  static const ModRow Rows[] = {
      {"export import of a dotted name", "export import a.b;\nx\n",
       "export import a.b;\nx", "", "load a.b\nimported none\n"},
      {"a known module is made visible", "import A;\n", "import A;", "",
       "load A\nimported A\n"},
      {"after a finished sequence", "int i; import c;\n", "int i; import c;",
       "", "load c\nimported none\n"},
      {"inside parentheses", "f(import d;)\n", "f(import d;)", "", ""},
      {"in the middle of a sequence", "int import e;\n", "int import e;", "",
       ""},
      {"attributes before the semicolon", "import f [[deprecated]];\n",
       "import f [[deprecated]];", "", "load f\nimported none\n"},
      {"no semicolon before the end", "import g\n", "import g", "", ""},
      {"a header-unit import", "import <b.h>;\n",
       "import [header_unit_import A.B];", "", "load A,B include\n"},
      {"a header unit with attributes", "import <b.h> [[deprecated]];\n",
       "import [header_unit_import A.B] [[deprecated]];", "",
       "load A,B include\n"},
      {"a header that is no header unit", "import <plain.h>;\nx\n",
       "import <plain.h>;\nx",
       "header file <plain.h> (aka '/mods/plain.h') cannot be imported "
       "because it is not known to be a header unit\n",
       ""},
      {"a header unit whose semicolon comes from a macro",
       "#define SEMI ;\nimport <b.h> SEMI\n",
       "import [header_unit_import A.B] ;",
       "semicolon terminating header import declaration cannot be produced "
       "by a macro\n",
       "load A,B include\n"},
      {"a header unit without a semicolon", "import <b.h> x\n",
       "import <b.h> x", "", ""},
  };
  runModRows(ROWS(Rows), cxxModules());
}

TEST(ModuleImportTest, ObjCImports) {
  LangOptions LO = makeOptions(CXX17, ObjC);
  LO.ModuleSemantics = true;
  // C2 is already visible when C1, which declares the conflict, comes in. The message is drawn by
  // that second import, and C1 is imported all the same.
  static const ModRow Rows[] = {
      {"each component stays apart", "@import A.B;\nx\n", "@import A.B;\nx",
       "", "load A,B\nimported A.B\n"},
      {"an import without a name", "@import ;\n", "@import ;", "", ""},
      {"a conflict with a visible module", "@import C2;\n@import C1;\n",
       "@import C2;\n@import C1;",
       "module 'C1' conflicts with already-imported module 'C2': they "
       "clash\n",
       "load C2\nload C1\nimported C2\nimported C1\n"},
  };
  runModRows(ROWS(Rows), LO);
}

// Including a module's header asks the provider for the module and yields one annotation token in
// place of the header's text. For R the missing feature is reported without asking the provider,
// and the header's text is left out.
TEST(ModuleImportTest, IncludesOfModuleHeaders) {
  LangOptions LO = makeOptions(CXX17, ObjC);
  LO.ModuleSemantics = true;
  static const ModRow Rows[] = {
      {"an include becomes an import", "#include <b.h>\nx\n",
       "[module_include A.B]x", "", "load A,B include\n"},
      {"a header of no module is read", "#include <plain.h>\n", "plain", "",
       ""},
      {"a module that lacks a feature", "#include <r.h>\nx\n", "x",
       "module 'R' requires feature 'nosuchfeature'\n"
       "submodule of top-level module 'R' implicitly imported here\n",
       ""},
  };
  runModRows(ROWS(Rows), LO);
  static const ModRow Loud[] = {
      {"the import is said", "#include <b.h>\n", "[module_include A.B]",
       "treating #include as an import of module 'A.B'\n",
       "load A,B include\n"},
  };
  runModRows(ROWS(Loud), LO, {diag::warn_pp_include_as_import});

  // The note offers the import declaration in place of the directive.
  ModuleFixture Fix(LO, "#include <b.h>\n");
  Fix.F.enable(diag::warn_pp_include_as_import);
  Fix.F.preprocessMain();
  ASSERT_EQ(1u, Fix.F.Recorded.size());
  EXPECT_EQ("@import A.B;", Fix.F.Recorded[0].FixIt);

  // A submodule assumed from an umbrella directory that is not there, or
  // no provider at all: the header is read as text.
  ModuleFixture Missing(LO, "#include <b.h>\n");
  Missing.Provider->Answer = ModuleLoadResult::MissingExpected;
  EXPECT_EQ("b", Missing.F.preprocessMain());
  // A failed load leaves the header out; a fatal one ends the file.
  ModuleFixture Failed(LO, "#include <b.h>\nafter\n");
  // Answers each request with no module. HadFatalFailure is inherited from ModuleProvider and
  // separates the two runs below: while it is false the text after the include still comes out,
  // and once it is true nothing does.
  struct NoModule : ModuleProvider {
    ModuleLoadResult LoadModule(SourceLocation, ModuleIdPath, ModuleVisibility,
                                bool) override {
      return ModuleLoadResult();
    }
  } Refusing;
  Failed.F.PP().setModuleProvider(&Refusing);
  EXPECT_EQ("after", Failed.F.preprocessMain());
  ModuleFixture Fatal(LO, "#include <b.h>\nafter\n");
  // Both runs share this object, so the flag may be set only after the Failed run is over.
  Refusing.HadFatalFailure = true;
  Fatal.F.PP().setModuleProvider(&Refusing);
  EXPECT_EQ("", Fatal.F.preprocessMain());

  ModuleFixture NoProvider(LO, "#include <b.h>\n");
  // Takes away the provider that the fixture attached; the include then falls back to plain text
  // without a message.
  NoProvider.F.PP().setModuleProvider(nullptr);
  EXPECT_EQ("b", NoProvider.F.preprocessMain());
  EXPECT_EQ("", NoProvider.F.diagTexts());
}

// Options for building module M itself. Headers of M are then read in place between begin and end
// markers, while headers of other modules are still imported.
LangOptions buildingM(bool LocalVisibility) {
  LangOptions LO = makeOptions(CXX17);
  LO.ModuleSemantics = true;
  LO.ModuleBuildKind = 1;
  LO.CurrentModuleName = "M";
  LO.LocalSubmoduleVisibility = LocalVisibility;
  return LO;
}

// XV is defined inside M.X, and after the end marker the main file still expands it to 1. The
// checks below the table show how it is kept: as a module macro owned by X, which is visible, and
// not as a local directive.
TEST(ModuleImportTest, HeadersOfTheModuleBuiltAreItsSubmodules) {
  static const ModRow Rows[] = {
      {"a macro lives on as the submodule's", "#include <x.h>\nXV\n",
       "[module_begin M.X]\nx[module_end M.X]1", "",
       "begin M.X\nend M.X\n"},
      {"a header of another module is imported", "#include <b.h>\n",
       "[module_include A.B]", "", "load A,B include\n"},
  };
  runModRows(ROWS(Rows), buildingM(false));

  ModuleFixture MF(buildingM(false), "#include <x.h>\n");
  MF.F.preprocessMain();
  Module *X = MF.F.HS().lookupModule("M")->findSubmodule("X");
  ASSERT_NE(nullptr, X);
  IdentifierInfo *XV = MF.F.PP().getIdentifierInfo("XV");
  ASSERT_EQ(1u, MF.F.PP().getLeafModuleMacros(XV).size());
  EXPECT_EQ(X, MF.F.PP().getLeafModuleMacros(XV).front()->getOwningModule());
  // Without local visibility the name keeps no history of its own.
  EXPECT_EQ(nullptr, MF.F.PP().getLocalMacroDirectiveHistory(XV));
  EXPECT_TRUE(MF.F.PP().getVisibleModules().isVisible(X));
}

// The first entry into z.h copies the outer O, which is 1, into M.Z. The main file then changes O
// to 2, but the second entry finds the submodule's macros already there and prints 1 again. P
// stays a bare name outside because its header marks it private, while XV is exported and gives 1.
TEST(ModuleImportTest, LocalSubmoduleVisibility) {
  static const ModRow Rows[] = {
      {"a private macro is not exported", "#include <priv.h>\nP\n",
       "[module_begin M.P][module_end M.P]P", "", "begin M.P\nend M.P\n"},
      {"a macro is exported to the code outside", "#include <x.h>\nXV\n",
       "[module_begin M.X]\nx[module_end M.X]1", "", "begin M.X\nend M.X\n"},
      {"the outer macros are copied on the first entry only",
       "#define O 1\n#include <z.h>\n#undef O\n#define O 2\n#include <z.h>\n",
       "[module_begin M.Z]1[module_end M.Z][module_begin M.Z]1[module_end "
       "M.Z]",
       "", "begin M.Z\nend M.Z\nbegin M.Z\nend M.Z\n"},
  };
  runModRows(ROWS(Rows), buildingM(true));
}

TEST(ModuleImportTest, NeedModuleMacrosOnlyInsideASubmodule) {
  ModuleFixture MF(buildingM(false), "");
  Preprocessor &PP = MF.F.PP();
  Module *X = MF.F.HS().lookupModule("M")->findSubmodule("X");
  ASSERT_NE(nullptr, X);
  EXPECT_FALSE(PP.needModuleMacros());
  PP.EnterSubmodule(X, SourceLocation(), /*ForPragma=*/true);
  EXPECT_TRUE(PP.needModuleMacros());
  // The way of leaving has to match the way of entering. A mismatch returns null and leaves X
  // open, so the next call can still close it.
  EXPECT_EQ(nullptr, PP.LeaveSubmodule(/*ForPragma=*/false));
  EXPECT_EQ(X, PP.LeaveSubmodule(/*ForPragma=*/true));
  EXPECT_FALSE(PP.needModuleMacros());

  // Outside a module build only local visibility asks for them.
  LangOptions LO = makeOptions(CXX17);
  LO.ModuleSemantics = true;
  ModuleFixture Plain(LO, "");
  // X belongs to MF, which is declared before Plain and so outlives it.
  Plain.F.PP().EnterSubmodule(X, SourceLocation(), true);
  EXPECT_FALSE(Plain.F.PP().needModuleMacros());
}

TEST(ModuleImportTest, APragmaOpenedSubmoduleEndsWithItsFile) {
  ModuleFixture MF(buildingM(false), "x\n");
  Module *X = MF.F.HS().lookupModule("M")->findSubmodule("X");
  ASSERT_NE(nullptr, X);
  // Entered directly and not by a directive, so the output has an end marker without a begin
  // marker. The end of the main file closes the submodule, reports it and brings the count back to
  // 0.
  MF.F.PP().EnterSubmodule(X, SourceLocation(), /*ForPragma=*/true);
  EXPECT_EQ("x[module_end M.X]", MF.F.preprocessMain());
  EXPECT_EQ("no matching '#pragma quorl module end' for this '#pragma quorl "
            "module begin'\n",
            MF.F.diagTexts());
  EXPECT_EQ(0u, MF.F.PP().getNumSubmodulesInProgress());
}

// U.h includes a.h alone, so the other headers below its directory are reported, subdirectories
// included. The names in the messages are relative to that directory, as in sub/c.hpp.
TEST(ModuleImportTest, UmbrellaHeaderCoversItsDirectory) {
  LangOptions LO = makeOptions(CXX17);
  LO.ModuleSemantics = true;
  LO.ModuleBuildKind = 1;
  LO.CurrentModuleName = "U";
  PreprocessorFixture F;
  F.LangOpts = LO;
  F.addFile("/u/module.modulemap", "module U { umbrella header \"U.h\" }\n");
  F.addFile("/u/U.h", "#include \"a.h\"\n");
  F.addFile("/u/a.h", "");
  F.addFile("/u/b.h", "");
  F.addFile("/u/sub/c.hpp", "");
  F.addFile("/u/d.hxx", "");
  F.addFile("/u/e.H", "");
  F.addFile("/src/main.c", "#include <U.h>\n");
  F.addSearchDir("/u", /*IsAngled=*/true);
  ASSERT_TRUE(F.setMainFile("/src/main.c"));
  F.preprocessMain();
  // In the order the file system lists them; d.hxx is no header here.
  EXPECT_EQ("umbrella header for module 'U' does not include header 'b.h'\n"
            "umbrella header for module 'U' does not include header "
            "'sub/c.hpp'\n"
            "umbrella header for module 'U' does not include header 'e.H'\n",
            F.diagTexts());
}

} // namespace
