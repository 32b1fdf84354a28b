/*
 * Runs header lookups over files and search directories set up by each test, then checks which
 * file answers, where it was found and what is recorded about it. Most tests add files and
 * directories first, call the lookup helper and read the results it leaves in the test object;
 * these must be read before the next lookup replaces them. The header search keeps its name cache,
 * its framework owners and its per-file facts between lookups of one test, so the order of calls
 * is part of what several tests check. Other tests call the header search directly for
 * subframeworks, module marks, include guards and facts from an external source.
 */
#include "lex/HeaderSearch.h"

#include "HeaderMapBuilder.h"
#include "PreprocessorFixture.h"

#include "basic/DiagnosticIDs.h"
#include "basic/IdentifierTable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace quorl;
using namespace quorl::pptest;

namespace {

using Includer = std::pair<const FileEntry *, const DirectoryEntry *>;

// Combines the test base with the preprocessor fixture, so test bodies can call addFile,
// addSearchDir and HS() directly. GoogleTest creates a new object for each test, so no search
// path, cache entry or file record passes from one test to another.
class HeaderSearchTest : public ::testing::Test, public PreprocessorFixture {
protected:
  /// Looks Name up with the given includers; the found file's name or "".
  std::string lookup(const std::string &Name, bool Angled,
                     std::vector<Includer> Includers = {},
                     const DirectoryLookup *FromDir = nullptr) {
    // Cleared first, so that afterwards a null LastCurDir means no list directory answered and an
    // empty path means nothing was written.
    LastCurDir = nullptr;
    SearchPath.clear();
    RelativePath.clear();
    // An empty Includers list leaves the search list alone to answer. A non-null FromDir turns the
    // lookup into an #include_next.
    auto File = HS().LookupFile(Name, SourceLocation(), Angled, FromDir,
                                LastCurDir, Includers, &SearchPath,
                                &RelativePath, nullptr, nullptr, &IsMapped,
                                &IsFrameworkFound);
    return File ? File->getName().str() : std::string();
  }
  unsigned curDirIndex() const {
    // ~0u stands for "not from the search list" and can't be mistaken for an index.
    return LastCurDir ? TheHS->searchDirIdx(*LastCurDir) : ~0u;
  }
  unsigned characteristic(const std::string &Path) {
    return HS().getFileInfo(file(Path)).DirectoryCharacteristic;
  }

  const DirectoryLookup *LastCurDir = nullptr;
  oxil::SmallString<128> SearchPath;
  oxil::SmallString<128> RelativePath;
  bool IsMapped = false;
  bool IsFrameworkFound = false;
};

// Directories are added in the order /a, /q, /s but must end up as /q, /a, /s: a quoted one goes
// in before the angled range, an angled one at its end.
TEST_F(HeaderSearchTest, AddSearchPathKeepsTheThreeRanges) {
  for (const char *D : {"/q", "/a", "/s"})
    addFile(std::string(D) + "/x.h", "");
  addSearchDir("/a", /*IsAngled=*/true);
  addSearchDir("/q", /*IsAngled=*/false);
  // A system directory is an angled one inserted at the end.
  addSearchDir("/s", /*IsAngled=*/true, SrcMgr::C_System);
  ASSERT_EQ(3u, HS().search_dir_size());
  EXPECT_EQ("/q", HS().getSearchDir(0).getName());
  EXPECT_EQ("/a", HS().getSearchDir(1).getName());
  EXPECT_EQ("/s", HS().getSearchDir(2).getName());
  // Index 0 is the quoted range, 1 and 2 are the angled one. The system range starts at 3, the
  // list's size, so it is empty although /s is a system directory.
  EXPECT_EQ(1u, HS().getFirstAngledIndex());
  EXPECT_EQ(3u, HS().getFirstSystemIndex());
}

TEST_F(HeaderSearchTest, QuotedAndAngledStartWhereTheyShould) {
  addFile("/quoted/x.h", "");
  addFile("/angled/x.h", "");
  addFile("/src/y.h", "");
  addSearchDir("/quoted", false);
  addSearchDir("/angled", true, SrcMgr::C_System);

  // A quoted lookup starts at index 0 and so meets /quoted before /angled, which holds an x.h too.
  EXPECT_EQ("/quoted/x.h", lookup("x.h", /*Angled=*/false));
  EXPECT_EQ(0u, curDirIndex());
  EXPECT_EQ("/quoted", SearchPath.str());
  EXPECT_EQ("x.h", RelativePath.str());
  // An angled include never looks at the quoted-only directory, nor at the
  // includer's.
  std::vector<Includer> Inc = {{file("/src/y.h"), dir("/src")}};
  // A quoted include from /src/y.h could find this file beside its includer, so the angled lookup
  // below shows that the includer is really left out.
  addFile("/src/x.h", "");
  EXPECT_EQ("/angled/x.h", lookup("x.h", /*Angled=*/true, Inc));
  EXPECT_EQ(1u, curDirIndex());
  // The file takes over the kind its search directory was registered with.
  EXPECT_EQ(unsigned(SrcMgr::C_System), characteristic("/angled/x.h"));
  EXPECT_EQ("", lookup("missing.h", true));
}

TEST_F(HeaderSearchTest, AbsoluteNamesBypassTheList) {
  addFile("/abs/x.h", "");
  addFile("/d/y.h", "");
  addSearchDir("/d", true);
  EXPECT_EQ("/abs/x.h", lookup("/abs/x.h", true));
  // No list directory took part, so the search path stays empty and the relative path holds the
  // complete name.
  EXPECT_EQ(nullptr, LastCurDir);
  EXPECT_EQ("", SearchPath.str());
  EXPECT_EQ("/abs/x.h", RelativePath.str());
  // An #include_next of an absolute name finds nothing.
  EXPECT_EQ("", lookup("/abs/x.h", true, {}, &HS().getSearchDir(0)));
}

TEST_F(HeaderSearchTest, InnermostIncluderAnswersAtOnceAndPassesItsFacts) {
  addFile("/inc/a.h", "");
  addFile("/inc/b.h", "");
  addFile("/list/b.h", "");
  addSearchDir("/list", false);
  HeaderFileInfo &From = HS().getFileInfo(file("/inc/a.h"));
  // /inc is not on the search list, so these three facts can reach b.h only from the record of its
  // includer a.h.
  From.DirectoryCharacteristic = SrcMgr::C_ExternCSystem;
  From.IsIndexHeaderMapHeader = true;
  From.FrameworkName = HS().getUniqueFrameworkName("Kit");

  EXPECT_EQ("/inc/b.h",
            lookup("b.h", false, {{file("/inc/a.h"), dir("/inc")}}));
  EXPECT_EQ(nullptr, LastCurDir);
  EXPECT_EQ("/inc", SearchPath.str());
  const HeaderFileInfo &To = HS().getFileInfo(file("/inc/b.h"));
  EXPECT_EQ(unsigned(SrcMgr::C_ExternCSystem), To.DirectoryCharacteristic);
  EXPECT_TRUE(To.IsIndexHeaderMapHeader);
  EXPECT_EQ("Kit", To.FrameworkName);

  // With the includer directories switched off the list answers.
  HS().SetSearchPaths({HS().getSearchDir(0)}, 1, 1, /*NoCurDirSearch=*/true);
  EXPECT_EQ("/list/b.h",
            lookup("b.h", false, {{file("/inc/a.h"), dir("/inc")}}));
}

// The Microsoft rule: a quoted include found only next to an outer includer
// is held while the search list decides.
TEST_F(HeaderSearchTest, OuterIncluderHitIsHeldWhileTheListDecides) {
  // ListDir is the one directory on the search list and ListFiles are extra files created for the
  // row. Expected is the outer includer's file in all three rows: the list's answer decides only
  // whether the diagnostic appears, which it does unless the list finds that very file.
  struct Case {
    const char *Name;
    const char *ListDir;
    std::vector<std::string> ListFiles;
    const char *Expected;
    bool Diagnosed;
  };
  const Case Cases[] = {
      {"the list finds the same file", "/outer", {}, "/outer/h.h", false},
      {"the list finds another file", "/list", {"/list/h.h"}, "/outer/h.h",
       true},
      {"the list finds nothing", "/list", {}, "/outer/h.h", true},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each row needs its own list, cache and diagnostics, so it works on a local fixture and calls
    // LookupFile directly; the lookup helper would use the test's own.
    PreprocessorFixture F;
    F.addFile("/inner/i.h", "");
    F.addFile("/outer/o.h", "");
    F.addFile("/outer/h.h", "");
    // Keeps /list in existence as a directory for the row in which it has no h.h.
    F.addFile("/list/keep.h", "");
    for (const std::string &P : C.ListFiles)
      F.addFile(P, "");
    F.addSearchDir(C.ListDir, false);
    const DirectoryLookup *CurDir = nullptr;
    // Innermost includer first. /inner has no h.h, so the hit comes from the second entry, which
    // is what makes it an outer one.
    std::vector<Includer> Inc = {{F.file("/inner/i.h"), F.dir("/inner")},
                                 {F.file("/outer/o.h"), F.dir("/outer")}};
    auto File = F.HS().LookupFile("h.h", SourceLocation(), false, nullptr,
                                  CurDir, Inc, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_TRUE(File.hasValue());
    EXPECT_EQ(C.Expected, File->getName());
    EXPECT_EQ(C.Diagnosed ? "#include resolved using non-portable Microsoft "
                            "search rules as: /outer/h.h\n"
                          : "",
              F.diagTexts());
  }
}

TEST_F(HeaderSearchTest, CacheRemembersHitsPerStartIndex) {
  addFile("/one/x.h", "");
  addFile("/two/x.h", "");
  addSearchDir("/one", false);
  addSearchDir("/two", true);

  // An angled lookup starts at index 1, so /one is not asked although it holds the name too.
  EXPECT_EQ("/two/x.h", lookup("x.h", true));
  // Another start index resets the entry.
  EXPECT_EQ("/one/x.h", lookup("x.h", false));
  // This also puts the cache entry back to the angled start, so the lookup counted below is a true
  // repetition.
  EXPECT_EQ("/two/x.h", lookup("x.h", true));
  // A repeated lookup asks only the directory that answered.
  unsigned Before = FileManager::getNumFileLookups();
  EXPECT_EQ("/two/x.h", lookup("x.h", true));
  EXPECT_EQ(1u, FileManager::getNumFileLookups() - Before);
  // A remembered miss asks nobody.
  EXPECT_EQ("", lookup("none.h", false));
  // The lookup just made recorded the miss; the count starts after it.
  Before = FileManager::getNumFileLookups();
  EXPECT_EQ("", lookup("none.h", false));
  EXPECT_EQ(0u, FileManager::getNumFileLookups() - Before);
}

TEST_F(HeaderSearchTest, HeaderMapRenamesTheSearch) {
  // The bucket count must be a power of two, because the builder masks the hash with the count
  // less one.
  HeaderMapBuilder B(8);
  B.add("A.h", "Kit/", "A.h"); // relative: a new name
  B.add("abs.h", "/elsewhere/", "abs.h");
  addFile("/maps/app.hmap", B.build());
  addFile("/fw/Kit/A.h", "");
  addFile("/elsewhere/abs.h", "");
  addHeaderMap("/maps/app.hmap", false);
  addSearchDir("/fw", true);

  // The map at index 0 turns A.h into Kit/A.h. That is a relative name, so the search goes on with
  // it and finds /fw/Kit/A.h at index 1. The relative path then holds the new name, not the one
  // asked for.
  EXPECT_EQ("/fw/Kit/A.h", lookup("A.h", false));
  EXPECT_TRUE(IsMapped);
  EXPECT_EQ(1u, curDirIndex());
  EXPECT_EQ("Kit/A.h", RelativePath.str());
  // The cached lookup goes on with the mapped name from the hit.
  EXPECT_EQ("/fw/Kit/A.h", lookup("A.h", false));
  EXPECT_TRUE(IsMapped);

  // An absolute target is opened through the map itself, so the search path is the map's own file
  // name and no later directory is needed.
  EXPECT_EQ("/elsewhere/abs.h", lookup("abs.h", false));
  EXPECT_TRUE(IsMapped);
  EXPECT_EQ("/maps/app.hmap", SearchPath.str());
}

TEST_F(HeaderSearchTest, IndexHeaderMapGivesFrameworkNames) {
  HeaderMapBuilder B(8);
  B.add("Kit/A.h", "/src/", "A.h");
  B.add("Kit/B.h", "/src/", "B.h");
  addFile("/maps/idx.hmap", B.build());
  addFile("/src/A.h", "");
  addFile("/src/B.h", "");
  addHeaderMap("/maps/idx.hmap", true, /*IsIndexHeaderMap=*/true);

  EXPECT_EQ("/src/A.h", lookup("Kit/A.h", true));
  const HeaderFileInfo &HFI = HS().getFileInfo(file("/src/A.h"));
  EXPECT_TRUE(HFI.IsIndexHeaderMapHeader);
  // B.h is no key of the map, but A.h was recorded as belonging to Kit, so the lookup tries
  // Kit/B.h and the map leads to /src/B.h. Without NoCurDirSearch the file would be found beside
  // A.h and the test would prove nothing.
  EXPECT_EQ("Kit", HFI.FrameworkName);
  // A plain quoted name from such a header is looked for in its framework.
  HS().SetSearchPaths({HS().getSearchDir(0)}, 0, 1, /*NoCurDirSearch=*/true);
  EXPECT_EQ("/src/B.h",
            lookup("B.h", false, {{file("/src/A.h"), dir("/src")}}));
}

TEST_F(HeaderSearchTest, FrameworkHeadersAndPrivateHeaders) {
  addFile("/F/Foo.framework/Headers/Pub.h", "");
  addFile("/F/Foo.framework/PrivateHeaders/Bar.h", "");
  addSearchDir("/F", true, SrcMgr::C_User, /*IsFramework=*/true);

  EXPECT_EQ("/F/Foo.framework/Headers/Pub.h", lookup("Foo/Pub.h", true));
  EXPECT_TRUE(IsFrameworkFound);
  EXPECT_EQ("/F/Foo.framework/Headers", SearchPath.str());
  EXPECT_EQ("Pub.h", RelativePath.str());

  // Bar.h is not in Headers, so PrivateHeaders answers, and the reported search path follows it.
  EXPECT_EQ("/F/Foo.framework/PrivateHeaders/Bar.h", lookup("Foo/Bar.h", true));
  EXPECT_EQ("/F/Foo.framework/PrivateHeaders", SearchPath.str());

  EXPECT_EQ("", lookup("Foo.h", true)); // no framework part
  EXPECT_EQ("", lookup("Nope/X.h", true));
}

TEST_F(HeaderSearchTest, FrameworkBelongsToTheDirectoryThatFoundItFirst) {
  addFile("/A/Kit.framework/Headers/X.h", "");
  addFile("/B/Kit.framework/Headers/Y.h", "");
  addSearchDir("/A", true, SrcMgr::C_User, /*IsFramework=*/true);
  addSearchDir("/B", true, SrcMgr::C_User, /*IsFramework=*/true);
  // This lookup has to come first, since its hit is what ties the name Kit to /A.
  EXPECT_EQ("/A/Kit.framework/Headers/X.h", lookup("Kit/X.h", true));
  // Kit is /A's framework now, so /B's copy is not searched.
  EXPECT_EQ("", lookup("Kit/Y.h", true));
}

// The marker that makes a framework of a user directory a system framework
// is the file ".system_framework" inside the framework directory; a file
// beside the framework named after it does not count.
TEST_F(HeaderSearchTest, SystemFrameworkMarkerLivesInsideTheFramework) {
  addFile("/U/In.framework/Headers/X.h", "");
  addFile("/U/In.framework/.system_framework", "");
  addFile("/U/Out.framework/Headers/X.h", "");
  addFile("/U/Out.framework.system_framework", "");
  // Registered as a user directory, so a system kind in the checks below can come only from the
  // marker.
  addSearchDir("/U", true, SrcMgr::C_User, /*IsFramework=*/true);

  EXPECT_EQ("/U/In.framework/Headers/X.h", lookup("In/X.h", true));
  EXPECT_EQ(unsigned(SrcMgr::C_System),
            characteristic("/U/In.framework/Headers/X.h"));
  EXPECT_EQ("/U/Out.framework/Headers/X.h", lookup("Out/X.h", true));
  EXPECT_EQ(unsigned(SrcMgr::C_User),
            characteristic("/U/Out.framework/Headers/X.h"));
}

TEST_F(HeaderSearchTest, SystemPrefixRulesLastMatchWins) {
  addFile("/d/sys/a.h", "");
  addFile("/d/sys/user/b.h", "");
  addFile("/d/other.h", "");
  addSearchDir("/d", true);
  // sys/user/b.h matches both prefixes and the later entry makes it a user header; in the reverse
  // order it would be a system one. The prefixes are compared with the name as included, not with
  // the path /d/sys/a.h, and a name that matches none keeps its directory's kind.
  HS().SetSystemHeaderPrefixes({{"sys/", true}, {"sys/user/", false}});
  // The results are not needed: the lookups are made because they record the characteristic that
  // is read below.
  lookup("sys/a.h", true);
  lookup("sys/user/b.h", true);
  lookup("other.h", true);
  EXPECT_EQ(unsigned(SrcMgr::C_System), characteristic("/d/sys/a.h"));
  EXPECT_EQ(unsigned(SrcMgr::C_User), characteristic("/d/sys/user/b.h"));
  EXPECT_EQ(unsigned(SrcMgr::C_User), characteristic("/d/other.h"));
}

TEST_F(HeaderSearchTest, SubframeworkHeaderTakesTheIncludersCharacteristic) {
  addFile("/F/Outer.framework/Headers/O.h", "");
  addFile("/F/Outer.framework/Frameworks/Sub.framework/Headers/X.h", "");
  addFile("/F/Outer.framework/Frameworks/Sub.framework/PrivateHeaders/P.h", "");
  const FileEntry *Outer = file("/F/Outer.framework/Headers/O.h");
  // Set by hand, since no search directory is registered here that could supply it. The
  // subframework header below must end up with the same value.
  HS().getFileInfo(Outer).DirectoryCharacteristic = SrcMgr::C_System;

  oxil::SmallString<128> Search, Relative;
  // The outer framework is taken from the includer's path, and Sub is looked for in its Frameworks
  // directory.
  auto X = HS().LookupSubframeworkHeader("Sub/X.h", Outer, &Search, &Relative,
                                         nullptr, nullptr);
  ASSERT_TRUE(X.hasValue());
  EXPECT_EQ("/F/Outer.framework/Frameworks/Sub.framework/Headers/X.h",
            X->getName());
  EXPECT_EQ("/F/Outer.framework/Frameworks/Sub.framework/Headers",
            Search.str());
  EXPECT_EQ("X.h", Relative.str());
  EXPECT_EQ(unsigned(SrcMgr::C_System),
            HS().getFileInfo(&X->getFileEntry()).DirectoryCharacteristic);

  // P.h is missing from Headers, so the private directory answers. The path outputs are optional
  // and may be null.
  auto P = HS().LookupSubframeworkHeader("Sub/P.h", Outer, nullptr, nullptr,
                                         nullptr, nullptr);
  ASSERT_TRUE(P.hasValue());
  EXPECT_EQ("/F/Outer.framework/Frameworks/Sub.framework/PrivateHeaders/P.h",
            P->getName());
  // The includer must lie in a framework.
  addFile("/plain/p.h", "");
  EXPECT_FALSE(HS().LookupSubframeworkHeader("Sub/X.h", file("/plain/p.h"),
                                             nullptr, nullptr, nullptr,
                                             nullptr));
}

TEST_F(HeaderSearchTest, FrameworkIncludeDiagnostics) {
  addFile("/F/Kit.framework/Headers/Kit.h", "");
  addFile("/F/Kit.framework/Headers/Other.h", "");
  addFile("/F/Kit.framework/PrivateHeaders/Secret.h", "");
  addSearchDir("/F", true, SrcMgr::C_User, /*IsFramework=*/true);
  // Raised to a warning explicitly, so that the first check below has a diagnostic to see.
  Diags.setSeverity(diag::warn_quoted_include_in_framework_header,
                    diag::Severity::Warning, SourceLocation());
  // The includer lies in the public Headers directory; both diagnostics below depend on that.
  std::vector<Includer> Inc = {
      {file("/F/Kit.framework/Headers/Kit.h"),
       dir("/F/Kit.framework/Headers")}};

  // A quoted include next to the includer: angle brackets are expected.
  lookup("Other.h", false, Inc);
  EXPECT_EQ("double-quoted include \"Other.h\" in framework header, expected "
            "angle-bracketed instead\n",
            diagTexts());
  // Recorded diagnostics pile up, so without this the second comparison would also see the first
  // text.
  Recorded.clear();
  // An angled one that reaches into the framework's private headers.
  lookup("Kit/Secret.h", true, Inc);
  EXPECT_EQ("public framework header includes private framework header "
            "'Kit/Secret.h'\n",
            diagTexts());
}

TEST_F(HeaderSearchTest, FileInfoGrowsAndMarksModuleHeaders) {
  addFile("/a.h", "");
  addFile("/b.h", "");
  const FileEntry *A = file("/a.h");
  EXPECT_EQ(nullptr, HS().getExistingFileInfo(A));
  HS().MarkFileModuleHeader(A, ModuleMap::TextualHeader, false);
  EXPECT_EQ(nullptr, HS().getExistingFileInfo(A)); // textual: no record
  // A normal header does get a record, even though the module is not the one being compiled.
  HS().MarkFileModuleHeader(A, ModuleMap::NormalHeader, false);
  ASSERT_NE(nullptr, HS().getExistingFileInfo(A));
  EXPECT_TRUE(HS().getExistingFileInfo(A)->IsModuleHeader);
  // For a textual header the last argument decides: with true a record is made and marked as
  // compiling, but the file still does not count as a module header.
  HS().MarkFileModuleHeader(file("/b.h"), ModuleMap::TextualHeader, true);
  EXPECT_TRUE(HS().getFileInfo(file("/b.h")).IsCompilingModuleHeader);
  EXPECT_FALSE(HS().getFileInfo(file("/b.h")).IsModuleHeader);
  // Comparing the data pointers, not the texts, shows that equal names share one stored copy. That
  // copy belongs to the header search, as the temporary string can't provide it.
  EXPECT_EQ(HS().getUniqueFrameworkName("Kit").data(),
            HS().getUniqueFrameworkName(std::string("Kit")).data());
}

TEST_F(HeaderSearchTest, ShouldEnterIncludeFileSkipsGuardedAndImported) {
  addFile("/g.h", "");
  addFile("/i.h", "");
  const FileEntry *G = file("/g.h");
  const FileEntry *I = file("/i.h");
  Preprocessor &P = PP();
  IdentifierInfo &Guard = Identifiers->get("G_H");
  // Stands in for an earlier reading of the file that found G_H to be its guard.
  HS().SetFileControllingMacro(G, &Guard);

  // The guard is not defined yet: entered.
  EXPECT_TRUE(HS().ShouldEnterIncludeFile(P, G, false, false, nullptr));
  // The flag on the identifier is enough; no macro body has to exist for the file to be skipped.
  Guard.setHasMacroDefinition(true);
  EXPECT_FALSE(HS().ShouldEnterIncludeFile(P, G, false, false, nullptr));
  // Two attempts but a count of 1: a skipped include is not counted.
  EXPECT_EQ(1u, HS().getFileInfo(G).IncludeCount);

  // An import is entered once; a later include of it is skipped too.
  EXPECT_TRUE(HS().ShouldEnterIncludeFile(P, I, true, false, nullptr));
  EXPECT_FALSE(HS().ShouldEnterIncludeFile(P, I, true, false, nullptr));
  EXPECT_FALSE(HS().ShouldEnterIncludeFile(P, I, false, false, nullptr));
  EXPECT_TRUE(HS().getFileInfo(I).WasImported);
}

// Gives the same facts for whichever file is asked about and counts the questions, so a test can
// tell a stored answer from a repeated request.
class FakeExternalSource : public ExternalHeaderFileInfoSource {
public:
  HeaderFileInfo GetHeaderFileInfo(const FileEntry *) override {
    ++Asked;
    HeaderFileInfo HFI;
    // Marks the facts as coming only from outside; the test below watches this flag disappear once
    // the file is used locally.
    HFI.IsExternalOnly = true;
    HFI.IsValid = true;
    HFI.IncludeCount = 3;
    HFI.WasImported = true;
    return HFI;
  }
  unsigned Asked = 0;
};

TEST_F(HeaderSearchTest, ExternalFactsAreMergedOnce) {
  addFile("/e.h", "");
  FakeExternalSource Source;
  HS().SetExternalSource(&Source);
  const FileEntry *E = file("/e.h");
  // Facts that came only from outside are hidden unless asked for.
  EXPECT_EQ(nullptr, HS().getExistingFileInfo(E, /*WantExternal=*/false));
  // By default external facts are wanted, so the same file now has a record with the source's
  // count of 3.
  const HeaderFileInfo *HFI = HS().getExistingFileInfo(E);
  ASSERT_NE(nullptr, HFI);
  EXPECT_TRUE(HFI->IsExternalOnly);
  EXPECT_EQ(3u, HFI->IncludeCount);
  // Asking for a modifiable record makes it a local one: the external-only flag goes away, while
  // the merged facts such as WasImported stay.
  HeaderFileInfo &Local = HS().getFileInfo(E);
  EXPECT_FALSE(Local.IsExternalOnly);
  EXPECT_TRUE(Local.WasImported);
  // Three requests for the record led to a single question, so the merged answer is kept and not
  // fetched again.
  EXPECT_EQ(1u, Source.Asked);
}

} // namespace
