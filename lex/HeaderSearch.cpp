//===- HeaderSearch.cpp - Which file an include name denotes --------------===//

#include "lex/HeaderSearch.h"

#include "basic/Diagnostic.h"
#include "basic/DiagnosticIDs.h"
#include "basic/IdentifierTable.h"
#include "basic/LangOptions.h"
#include "lex/HeaderMap.h"
#include "lex/Preprocessor.h"
#include "support/Path.h"
#include "support/SmallString.h"
#include "support/Statistic.h"

#include <cerrno>
#include <cstring>

using namespace quorl;
using oxil::Optional;
using oxil::SmallString;
using oxil::SmallVector;
using oxil::SmallVectorImpl;
using oxil::StringRef;
namespace path = oxil::sys::path;

// Resolves the name in an include directive to a file and decides whether that file is entered
// again. HeaderSearch::LookupFile tries an absolute name, then the includers' directories for a
// quoted name, then an ordered list of directories, frameworks and header maps, with a cache of
// where earlier searches ended. A hit updates the file's record, from which files it includes can
// inherit their system status. ShouldEnterIncludeFile later reads the same records. They live in
// an array indexed by file UID that can grow, so a reference to one must be fetched again after
// any call that may add a record.
#define DEBUG_TYPE "file-search"
STATISTIC(NumIncluded, "Number of attempted #includes.");
STATISTIC(NumMultiIncludeFileOptzn,
          "Number of #includes skipped due to the multi-include optimization.");
STATISTIC(NumFrameworkLookups, "Number of framework lookups.");
STATISTIC(NumSubFrameworkLookups, "Number of subframework lookups.");

ExternalHeaderFileInfoSource::~ExternalHeaderFileInfoSource() = default;

// Resolves the guard macro lazily: a known identifier is refreshed when out of date, else a
// non-zero id is loaded through External and the pointer kept. Without External an id alone gives
// null, but it stays in the record, so a later call with a source can still resolve it.
const IdentifierInfo *
HeaderFileInfo::getControllingMacro(ExternalPreprocessorSource *External) {
  if (ControllingMacro) {
    if (ControllingMacro->isOutOfDate() && External)
      External->updateOutOfDateIdentifier(
          *const_cast<IdentifierInfo *>(ControllingMacro));
    return ControllingMacro;
  }
  if (!ControllingMacroId || !External)
    return nullptr;
  ControllingMacro = External->GetIdentifier(ControllingMacroId);
  return ControllingMacro;
}

// ModMap receives *this while the object is still being built, so its constructor must not rely on
// members that are initialized after it.
HeaderSearch::HeaderSearch(std::shared_ptr<HeaderSearchOptions> HSOpts,
                           SourceManager &SourceMgr, DiagnosticsEngine &Diags,
                           const LangOptions &LangOpts,
                           const TargetInfo *Target)
    : HSOpts(std::move(HSOpts)), Diags(Diags),
      FileMgr(SourceMgr.getFileManager()),
      ModMap(SourceMgr, Diags, LangOpts, Target, *this) {}

HeaderSearch::~HeaderSearch() = default;

// The two indices split the list into three runs: quoted-only entries below AngledIdx, angled ones
// from there to SystemIdx, and system ones from SystemIdx on. They must satisfy AngledIdx <=
// SystemIdx <= Dirs.size(). LookupFileCache stores positions in this list, so the list is to be
// complete before the first lookup.
void HeaderSearch::SetSearchPaths(const std::vector<DirectoryLookup> &Dirs,
                                  unsigned AngledIdx, unsigned SystemIdx,
                                  bool NoCurDir) {
  SearchDirs = Dirs;
  FirstAngledIndex = AngledIdx;
  FirstSystemIndex = SystemIdx;
  NoCurDirSearch = NoCurDir;
}

// The new entry goes to the end of its run, and the boundaries behind it move up. With indices 1
// and 3, an angled entry lands at 3 and gives 1 and 4; a quoted one lands at 1 and gives 2 and 4.
void HeaderSearch::AddSearchPath(const DirectoryLookup &DL, bool IsAngled) {
  unsigned Idx = IsAngled ? FirstSystemIndex : FirstAngledIndex;
  SearchDirs.insert(SearchDirs.begin() + Idx, DL);
  if (!IsAngled)
    ++FirstAngledIndex;
  ++FirstSystemIndex;
}

void HeaderSearch::AddIncludeAlias(StringRef Source, StringRef Dest) {
  if (!IncludeAliases)
    IncludeAliases = std::make_unique<oxil::StringMap<std::string>>();
  (*IncludeAliases)[Source] = Dest.str();
}

// An empty result means that no alias exists. The view points into the alias table, so a later
// AddIncludeAlias for the same name may invalidate it.
StringRef HeaderSearch::MapHeaderToIncludeAlias(StringRef Source) const {
  if (!IncludeAliases)
    return StringRef();
  auto It = IncludeAliases->find(Source);
  return It == IncludeAliases->end() ? StringRef() : StringRef(It->getValue());
}

// The returned view points at the key held in FrameworkNames rather than at the caller's buffer,
// which is why a file record can keep it after the include name is gone.
StringRef HeaderSearch::getUniqueFrameworkName(StringRef Framework) {
  return FrameworkNames.insert(Framework).first->getKey();
}

//===--- One directory ----------------------------------------------------===//

StringRef DirectoryLookup::getName() const {
  if (isHeaderMap())
    return Map->getFileName();
  return Dir->getName();
}

Optional<FileEntryRef> HeaderSearch::getFileAndSuggestModule(
    StringRef FileName, SourceLocation IncludeLoc, const DirectoryEntry *Dir,
    bool IsSystemHeaderDir, Module *RequestingModule,
    ModuleMap::KnownHeader *SuggestedModule) {
  // 1. Open the file.
  auto File = FileMgr.getFileRef(FileName, /*OpenFile=*/true,
                                 /*CacheFailure=*/true);
  if (!File) {
    // 2. A missing file is silent; anything else is worth telling.
    std::error_code EC = oxil::errorToErrorCode(File.takeError());
    // These codes mean that the name does not denote a file here, which is normal while
    // directories are tried in turn. Other errors, such as a denied permission, are reported, yet
    // they also return none, so the search goes on with the next directory.
    if (EC.value() != ENOENT && EC.value() != ENOTDIR &&
        EC.value() != EISDIR && EC.value() != EINVAL)
      Diags.Report(IncludeLoc, diag::err_cannot_open_file)
          << FileName << EC.message();
    return oxil::None;
  }

  // 3. The module the header belongs to may refuse it.
  if (!findUsableModuleForHeader(&File->getFileEntry(),
                                 Dir ? Dir : File->getDir(), RequestingModule,
                                 SuggestedModule, IsSystemHeaderDir))
    return oxil::None;
  return *File;
}

Optional<FileEntryRef> DirectoryLookup::LookupFile(
    StringRef &Filename, HeaderSearch &HS, SourceLocation IncludeLoc,
    SmallVectorImpl<char> *SearchPath, SmallVectorImpl<char> *RelativePath,
    Module *RequestingModule, ModuleMap::KnownHeader *SuggestedModule,
    bool &InUserSpecifiedSystemFramework, bool &IsFrameworkFound,
    bool &IsInHeaderMap, SmallVectorImpl<char> &MappedName) const {
  // 1. Fresh flags.
  InUserSpecifiedSystemFramework = false;
  IsInHeaderMap = false;
  // The caller takes a non-empty MappedName as a fresh mapping after each directory, so a name
  // left from an earlier entry would be applied again.
  MappedName.clear();

  // 2. A plain directory.
  if (isNormalDir()) {
    SmallString<1024> TmpDir(getName());
    path::append(TmpDir, Filename);
    // Both path outputs are written before the file is known to exist; after a miss they hold this
    // directory's values and mean nothing.
    if (SearchPath) {
      StringRef SearchPathRef(getName());
      SearchPath->clear();
      SearchPath->append(SearchPathRef.begin(), SearchPathRef.end());
    }
    if (RelativePath) {
      RelativePath->clear();
      RelativePath->append(Filename.begin(), Filename.end());
    }
    return HS.getFileAndSuggestModule(TmpDir, IncludeLoc, getDir(),
                                      isSystemHeaderDirectory(),
                                      RequestingModule, SuggestedModule);
  }

  // 3. A framework directory.
  if (isFramework())
    return DoFrameworkLookup(Filename, HS, SearchPath, RelativePath,
                             RequestingModule, SuggestedModule,
                             InUserSpecifiedSystemFramework, IsFrameworkFound);

  // 4. A header map: its answer is a path, or a new name to search for.
  SmallString<1024> Path;
  StringRef Dest = Map->lookupFilename(Filename, Path);
  if (Dest.empty())
    return oxil::None;

  IsInHeaderMap = true;
  // Filename is captured by reference, so after a relative mapping RelativePath receives the new
  // name, not the one first asked for.
  auto FixupSearchPath = [&]() {
    if (SearchPath) {
      StringRef SearchPathRef(getName());
      SearchPath->clear();
      SearchPath->append(SearchPathRef.begin(), SearchPathRef.end());
    }
    if (RelativePath) {
      RelativePath->clear();
      RelativePath->append(Filename.begin(), Filename.end());
    }
  };

  // A relative path is the new name for the rest of the search; here only
  // the map's own entry for that name counts.
  Optional<FileEntryRef> Result;
  if (path::is_relative(Dest)) {
    // Filename is the caller's own variable, so the change outlives this call. If the map turns
    // "Bar.h" into "Foo/Bar.h", the map is asked again for "Foo/Bar.h"; without such an entry this
    // returns none, and the caller tries the following directories with "Foo/Bar.h".
    MappedName.append(Dest.begin(), Dest.end());
    Filename = StringRef(MappedName.begin(), MappedName.size());
    Result = Map->LookupFile(Filename, HS.getFileMgr());
  } else {
    Result = HS.getFileMgr().getOptionalFileRef(Dest);
  }
  if (Result)
    FixupSearchPath();
  return Result;
}

// The file's directory, walking up to the framework directory that holds
// it, if any.
static const DirectoryEntry *getTopFrameworkDir(FileManager &FileMgr,
                                                StringRef DirName,
                                                SmallVectorImpl<char> &Out) {
  for (;;) {
    auto Dir = FileMgr.getDirectory(DirName);
    if (!Dir)
      return nullptr;
    // The walk ends at the nearest enclosing framework: from
    // A.framework/Frameworks/B.framework/Headers it returns B.framework. Out is written only on
    // success, and a directory that cannot be found on the way up gives null.
    if (path::extension(DirName) == ".framework") {
      Out.assign(DirName.begin(), DirName.end());
      return *Dir;
    }
    DirName = path::parent_path(DirName);
    if (DirName.empty())
      return nullptr;
  }
}

// Turns "Foo/Bar.h" into Foo.framework/Headers/Bar.h below this directory, then tries
// PrivateHeaders. IsFrameworkFound is set as soon as the framework directory is known, even if the
// header is then missing, so the caller can tell the two failures apart.
Optional<FileEntryRef> DirectoryLookup::DoFrameworkLookup(
    StringRef Filename, HeaderSearch &HS, SmallVectorImpl<char> *SearchPath,
    SmallVectorImpl<char> *RelativePath, Module *RequestingModule,
    ModuleMap::KnownHeader *SuggestedModule,
    bool &InUserSpecifiedSystemFramework, bool &IsFrameworkFound) const {
  FileManager &FileMgr = HS.getFileMgr();

  // 1. Framework includes name a framework and a header inside it.
  size_t SlashPos = Filename.find('/');
  if (SlashPos == StringRef::npos)
    return oxil::None;
  StringRef FrameworkName = Filename.substr(0, SlashPos);
  StringRef Rest = Filename.substr(SlashPos + 1);

  // 2. A framework known from another directory is not this one's.
  HeaderSearch::FrameworkCacheEntry &CacheEntry =
      HS.FrameworkMap[FrameworkName];
  // The first directory that has a framework owns its name. Later directories are skipped without
  // touching the disk, even when the owner lacks the requested header.
  if (CacheEntry.Directory && CacheEntry.Directory != getFrameworkDir())
    return oxil::None;

  // 3. The framework's path.
  SmallString<1024> FrameworkNameBuf;
  FrameworkNameBuf.append(getName());
  if (FrameworkNameBuf.empty() || FrameworkNameBuf.back() != '/')
    FrameworkNameBuf.push_back('/');
  FrameworkNameBuf.append(FrameworkName);
  FrameworkNameBuf.append(".framework/");

  // 4. One look on disk per framework name.
  if (!CacheEntry.Directory) {
    ++NumFrameworkLookups;
    auto Dir = FileMgr.getDirectory(FrameworkNameBuf);
    // A failed look leaves the entry unset, so the next framework directory in the list still gets
    // its own try.
    if (!Dir)
      return oxil::None;
    CacheEntry.Directory = getFrameworkDir();
    // The marker file inside the framework directory makes a framework of
    // a user directory count as a system framework.
    if (getDirCharacteristic() == SrcMgr::C_User) {
      SmallString<1024> SystemFrameworkMarker(FrameworkNameBuf);
      SystemFrameworkMarker.append(".system_framework");
      if (FileMgr.getVirtualFileSystem().status(SystemFrameworkMarker))
        CacheEntry.IsUserSpecifiedSystemFramework = true;
    }
  }

  // 5. Found the framework.
  InUserSpecifiedSystemFramework = CacheEntry.IsUserSpecifiedSystemFramework;
  IsFrameworkFound = true;

  // 6. What lies below it.
  if (RelativePath) {
    RelativePath->clear();
    RelativePath->append(Rest.begin(), Rest.end());
  }

  // 7. Headers, then 8. PrivateHeaders.
  unsigned OrigSize = FrameworkNameBuf.size();
  FrameworkNameBuf.append("Headers/");
  if (SearchPath) {
    SearchPath->clear();
    SearchPath->append(FrameworkNameBuf.begin(), FrameworkNameBuf.end() - 1);
  }
  FrameworkNameBuf.append(Rest);
  auto File = FileMgr.getOptionalFileRef(FrameworkNameBuf,
                                         /*OpenFile=*/!SuggestedModule);
  if (!File) {
    const char *Private = "Private";
    // OrigSize is the length up to and including ".framework/", so inserting there turns
    // "Headers/Bar.h" into "PrivateHeaders/Bar.h". SearchPath begins with the same prefix, so the
    // same offset fits it.
    FrameworkNameBuf.insert(FrameworkNameBuf.begin() + OrigSize, Private,
                            Private + strlen(Private));
    if (SearchPath)
      SearchPath->insert(SearchPath->begin() + OrigSize, Private,
                         Private + strlen(Private));
    File = FileMgr.getOptionalFileRef(FrameworkNameBuf,
                                      /*OpenFile=*/!SuggestedModule);
    if (!File)
      return oxil::None;
  }

  // 9. The module of the header, when someone wants to know.
  if (HS.needModuleLookup(RequestingModule, SuggestedModule != nullptr)) {
    SmallString<128> FrameworkPath;
    const DirectoryEntry *FrameworkDir = getTopFrameworkDir(
        FileMgr, File->getDir()->getName(), FrameworkPath);
    bool IsSystem = getDirCharacteristic() != SrcMgr::C_User;
    // A header inside a framework directory is matched to a module by the framework's path;
    // without one, the plain lookup by directory is used. Either may refuse the header, which then
    // counts as not found here.
    if (FrameworkDir) {
      if (!HS.findUsableModuleForFrameworkHeader(
              &File->getFileEntry(), FrameworkPath, RequestingModule,
              SuggestedModule, IsSystem))
        return oxil::None;
    } else if (!HS.findUsableModuleForHeader(&File->getFileEntry(), getDir(),
                                             RequestingModule, SuggestedModule,
                                             IsSystem)) {
      return oxil::None;
    }
  }

  // 10. The file.
  return *File;
}

//===--- The search -------------------------------------------------------===//

// Whether Path lies in a framework's Headers or PrivateHeaders: the
// concatenated names of its framework components, and whether it is
// private.
static bool isFrameworkStylePath(StringRef Path, bool &IsPrivateHeader,
                                 SmallVectorImpl<char> &FrameworkName) {
  // Two matching components are needed: /L/Foo.framework/Headers counts 2 and yields
  // "Foo.framework", while /L/Foo.framework alone counts 1 and fails. Names are appended, so
  // nested frameworks give a joined name and FrameworkName must be empty on entry.
  unsigned FoundComp = 0;
  for (auto I = path::begin(Path), E = path::end(Path); I != E; ++I) {
    StringRef Comp = *I;
    if (Comp == "Headers") {
      ++FoundComp;
    } else if (Comp.endswith(".framework")) {
      ++FoundComp;
      FrameworkName.append(Comp.begin(), Comp.end());
    } else if (Comp == "PrivateHeaders") {
      ++FoundComp;
      IsPrivateHeader = true;
    }
  }
  return !FrameworkName.empty() && FoundComp >= 2;
}

void HeaderSearch::diagnoseFrameworkInclude(StringRef IncluderPath,
                                            StringRef IncludeFilename,
                                            const FileEntry *IncludeFE,
                                            bool isAngled,
                                            bool FoundByHeaderMap,
                                            SourceLocation IncludeLoc) {
  // 1. Only includes made from framework headers.
  bool IsIncluderPrivateHeader = false;
  SmallString<128> FromFramework, ToFramework;
  if (!isFrameworkStylePath(IncluderPath, IsIncluderPrivateHeader,
                            FromFramework))
    return;
  // 2. Where the included file lies.
  bool IsIncludeePrivateHeader = false;
  bool IsIncludeeInFramework = isFrameworkStylePath(
      IncludeFE->getName(), IsIncludeePrivateHeader, ToFramework);

  // 3. Framework headers should be included with angle brackets.
  if (!isAngled && !FoundByHeaderMap) {
    // Builds the suggested replacement: a quoted "Bar.h" that lies in Foo.framework becomes
    // <Foo/Bar.h>. When the file lies in no framework, the name is just put between angle
    // brackets.
    SmallString<128> NewInclude("<");
    if (IsIncludeeInFramework) {
      NewInclude += StringRef(ToFramework).drop_back(10); // ".framework"
      NewInclude += "/";
    }
    NewInclude += IncludeFilename;
    NewInclude += ">";
    Diags.Report(IncludeLoc, diag::warn_quoted_include_in_framework_header)
        << IncludeFilename
        << FixItHint::CreateReplacement(SourceRange(IncludeLoc), NewInclude);
  }

  // 4. A public header should not reach into its framework's privates.
  if (!IsIncluderPrivateHeader && IsIncludeeInFramework &&
      IsIncludeePrivateHeader && FromFramework == ToFramework)
    Diags.Report(IncludeLoc, diag::warn_framework_include_private_from_public)
        << IncludeFilename;
}

// FromDir makes the search begin at that entry of the list. CurDir is set to the entry that had
// the file and to null for an absolute name, but a hit returned from the includer step leaves it
// as the caller passed it. SearchPath and RelativePath count only when a file is returned.
Optional<FileEntryRef> HeaderSearch::LookupFile(
    StringRef Filename, SourceLocation IncludeLoc, bool isAngled,
    const DirectoryLookup *FromDir, const DirectoryLookup *&CurDir,
    oxil::ArrayRef<std::pair<const FileEntry *, const DirectoryEntry *>>
        Includers,
    SmallVectorImpl<char> *SearchPath, SmallVectorImpl<char> *RelativePath,
    Module *RequestingModule, ModuleMap::KnownHeader *SuggestedModule,
    bool *IsMapped, bool *IsFrameworkFound, bool SkipCache,
    bool BuildSystemModule) {
  // 1. Fresh outs.
  if (IsMapped)
    *IsMapped = false;
  if (IsFrameworkFound)
    *IsFrameworkFound = false;
  if (SuggestedModule)
    *SuggestedModule = ModuleMap::KnownHeader();

  // 2. An absolute name needs no search.
  if (path::is_absolute(Filename)) {
    CurDir = nullptr;
    // An absolute name has no place in the list, so there is nothing to search from FromDir
    // onwards.
    if (FromDir)
      return oxil::None;
    if (SearchPath)
      SearchPath->clear();
    if (RelativePath) {
      RelativePath->clear();
      RelativePath->append(Filename.begin(), Filename.end());
    }
    return getFileAndSuggestModule(Filename, IncludeLoc, nullptr,
                                   /*IsSystemHeaderDir=*/false,
                                   RequestingModule, SuggestedModule);
  }

  // 3. A quoted include looks next to its includers first.
  Optional<FileEntryRef> MSFE;
  ModuleMap::KnownHeader MSSuggestedModule;
  if (!Includers.empty() && !isAngled && !NoCurDirSearch) {
    SmallString<1024> TmpDir;
    bool First = true;
    for (const auto &IncluderAndDir : Includers) {
      const FileEntry *Includer = IncluderAndDir.first;
      const DirectoryEntry *IncluderDir = IncluderAndDir.second;

      // 3.1 The candidate, always joined with '/'.
      TmpDir = IncluderDir->getName();
      TmpDir.push_back('/');
      TmpDir.append(Filename.begin(), Filename.end());

      // 3.2 System-ness comes from the includer.
      bool IncluderIsSystemHeader =
          Includer ? getFileInfo(Includer).DirectoryCharacteristic !=
                         SrcMgr::C_User
                   : BuildSystemModule;

      // 3.3 Ask.
      Optional<FileEntryRef> FE = getFileAndSuggestModule(
          TmpDir, IncludeLoc, IncluderDir, IncluderIsSystemHeader,
          RequestingModule, SuggestedModule);
      if (!FE) {
        // First stays true only while the innermost includer is tried; a hit after this point
        // belongs to an outer one and is treated as provisional below.
        First = false;
        continue;
      }

      // 3.4 Without an includer file the answer stands.
      if (!Includer)
        return FE;

      // 3.5 The found file inherits the includer's facts; read them first,
      // since fetching the found file's record may grow the array.
      HeaderFileInfo &FromHFI = getFileInfo(Includer);
      unsigned DirInfo = FromHFI.DirectoryCharacteristic;
      bool IndexHeaderMapHeader = FromHFI.IsIndexHeaderMapHeader;
      // The view may be kept across the next call: growing the record array moves the records, not
      // the characters the view points at.
      StringRef Framework = FromHFI.FrameworkName;
      HeaderFileInfo &ToHFI = getFileInfo(&FE->getFileEntry());
      ToHFI.DirectoryCharacteristic = DirInfo;
      ToHFI.IsIndexHeaderMapHeader = IndexHeaderMapHeader;
      ToHFI.FrameworkName = Framework;
      if (SearchPath) {
        StringRef SearchPathRef(IncluderDir->getName());
        SearchPath->clear();
        SearchPath->append(SearchPathRef.begin(), SearchPathRef.end());
      }
      if (RelativePath) {
        RelativePath->clear();
        RelativePath->append(Filename.begin(), Filename.end());
      }

      // 3.6 Next to the innermost includer: done.
      if (First) {
        diagnoseFrameworkInclude(IncluderDir->getName(), Filename,
                                 &FE->getFileEntry(), /*isAngled=*/false,
                                 /*FoundByHeaderMap=*/false, IncludeLoc);
        return FE;
      }

      // 3.7 Next to an outer includer: the regular search still decides.
      if (Diags.isIgnored(diag::ext_pp_include_search_ms, IncludeLoc))
        return FE;
      // Kept as a provisional answer. If the list finds the same file, the regular result is
      // returned; if it finds another file or none, ReturnMSHit gives this one with a diagnostic.
      MSFE = FE;
      if (SuggestedModule) {
        // The suggestion is set aside and cleared because the search of the list writes to the
        // same output; ReturnMSHit puts it back.
        MSSuggestedModule = *SuggestedModule;
        *SuggestedModule = ModuleMap::KnownHeader();
      }
      break;
    }
  }

  // 4. Where the search begins.
  CurDir = nullptr;
  // Angled names skip the quoted-only run at the front of the list, while quoted names go through
  // all of it.
  unsigned i = isAngled ? FirstAngledIndex : 0;
  if (FromDir)
    i = searchDirIdx(*FromDir);

  // 5. The cache of earlier lookups of this name.
  LookupFileCacheInfo &CacheLookup = LookupFileCache[Filename];
  // StartIdx is stored plus one, so that zero can stand for an entry not yet used. If <a.h>
  // started at 2 and was found at 5, the entry holds 3 and 5, and a repeat goes straight to
  // directory 5. A quoted "a.h" starts at 0, gives 1, does not match and searches anew. A
  // remembered miss holds the list size, so the loop is not entered.
  if (!SkipCache && CacheLookup.StartIdx == i + 1) {
    i = CacheLookup.HitIdx;
    if (CacheLookup.MappedName) {
      // The entry belongs to the name as written, so the earlier mapping has to be applied again
      // before the remembered directory is asked.
      Filename = CacheLookup.MappedName;
      if (IsMapped)
        *IsMapped = true;
    }
  } else {
    CacheLookup.StartIdx = i + 1;
    CacheLookup.MappedName = nullptr;
  }

  auto ReturnMSHit = [&]() -> Optional<FileEntryRef> {
    Diags.Report(IncludeLoc, diag::ext_pp_include_search_ms)
        << MSFE->getName();
    if (SuggestedModule)
      *SuggestedModule = MSSuggestedModule;
    return MSFE;
  };

  // 6. The search list.
  SmallString<64> MappedName;
  for (unsigned e = search_dir_size(); i != e; ++i) {
    // 6.1 Ask the directory.
    bool InUserSpecifiedSystemFramework = false;
    bool IsInHeaderMap = false;
    bool IsFrameworkFoundInDir = false;
    Optional<FileEntryRef> File = SearchDirs[i].LookupFile(
        Filename, *this, IncludeLoc, SearchPath, RelativePath,
        RequestingModule, SuggestedModule, InUserSpecifiedSystemFramework,
        IsFrameworkFoundInDir, IsInHeaderMap, MappedName);

    // 6.2 A header map may have given a new name.
    if (!MappedName.empty()) {
      // Filename now points into MappedName, which the next directory's lookup clears. The copy
      // comes from the cache's own allocator, so both Filename and the cache entry can go on using
      // it.
      char *Copy = static_cast<char *>(
          LookupFileCache.getAllocator().Allocate(MappedName.size() + 1, 1));
      memcpy(Copy, MappedName.data(), MappedName.size());
      // The cache keeps a bare pointer without a length; the NUL lets a later lookup turn it back
      // into a name.
      Copy[MappedName.size()] = '\0';
      CacheLookup.MappedName = Copy;
      Filename = StringRef(Copy, MappedName.size());
      if (IsMapped)
        *IsMapped = true;
    } else if (IsMapped && IsInHeaderMap && File) {
      *IsMapped = true;
    }

    // 6.3 The framework was found.
    if (IsFrameworkFound)
      *IsFrameworkFound |= IsFrameworkFoundInDir && !CacheLookup.MappedName;

    // 6.4 Nothing here.
    if (!File)
      continue;

    // 6.5 Where it was found decides how system it is.
    CurDir = &SearchDirs[i];
    HeaderFileInfo &HFI = getFileInfo(&File->getFileEntry());
    // Each hit through the list overwrites the value, so it reflects the directory that served the
    // latest such lookup. The steps below may change it again, and their order sets which rule
    // wins.
    HFI.DirectoryCharacteristic = CurDir->getDirCharacteristic();
    // Only a user directory is raised to system here; any other characteristic stays as the
    // directory gave it.
    if (HFI.DirectoryCharacteristic == SrcMgr::C_User &&
        InUserSpecifiedSystemFramework)
      HFI.DirectoryCharacteristic = SrcMgr::C_System;

    // 6.6 The last rule whose prefix begins the name overrides that.
    for (unsigned j = SystemHeaderPrefixes.size(); j; --j) {
      // Scanning from the back makes order decide, not prefix length. With "lib/" marked system
      // and then "lib/own/" marked user, "lib/own/x.h" becomes a user header; with the rules
      // swapped, "lib/" would win.
      if (Filename.startswith(SystemHeaderPrefixes[j - 1].first)) {
        HFI.DirectoryCharacteristic = SystemHeaderPrefixes[j - 1].second
                                          ? SrcMgr::C_System
                                          : SrcMgr::C_User;
        break;
      }
    }

    // 6.7 An index header map names the framework of the header.
    if (CurDir->isIndexHeaderMap()) {
      size_t SlashPos = Filename.find('/');
      if (SlashPos != StringRef::npos) {
        // For "Foo/Bar.h" this records "Foo", which step 7.1 uses when Bar.h itself includes a
        // name without a slash.
        HFI.IsIndexHeaderMapHeader = 1;
        HFI.FrameworkName =
            getUniqueFrameworkName(Filename.substr(0, SlashPos));
      }
    }

    // 6.8 A different file next to an outer includer wins, with a warning.
    if (MSFE && &MSFE->getFileEntry() != &File->getFileEntry())
      return ReturnMSHit();

    // 6.9 Framework headers should include the framework way.
    bool FoundByHeaderMap = IsMapped ? *IsMapped : false;
    // The includer's directory is enough, because the check looks only at path components. A name
    // found through a header map does not get the warning about quotes.
    if (!Includers.empty())
      diagnoseFrameworkInclude(Includers.front().second->getName(), Filename,
                               &File->getFileEntry(), isAngled,
                               FoundByHeaderMap, IncludeLoc);

    // 6.10 Remember where it was found.
    CacheLookup.HitIdx = i;
    return File;
  }

  // 7.1 A header of an index header map looks for its framework's header.
  if (!Includers.empty() && Includers.front().first && !isAngled &&
      Filename.find('/') == StringRef::npos) {
    HeaderFileInfo &IncludingHFI = getFileInfo(Includers.front().first);
    if (IncludingHFI.IsIndexHeaderMapHeader) {
      // If the includer was recorded under framework Foo, a quoted "Baz.h" is retried as
      // <Foo/Baz.h>. The retry is angled and its name contains a slash, so it cannot reach this
      // step again.
      SmallString<128> ScratchFilename;
      ScratchFilename += IncludingHFI.FrameworkName;
      ScratchFilename += '/';
      ScratchFilename += Filename;

      Optional<FileEntryRef> File = LookupFile(
          ScratchFilename, IncludeLoc, /*isAngled=*/true, FromDir, CurDir,
          Includers.front(), SearchPath, RelativePath, RequestingModule,
          SuggestedModule, IsMapped, /*IsFrameworkFound=*/nullptr);

      if (MSFE && (!File || &MSFE->getFileEntry() != &File->getFileEntry()))
        return ReturnMSHit();

      // The recursive lookup may have grown the cache: fetch both again.
      unsigned HitIdx = LookupFileCache[ScratchFilename].HitIdx;
      // The next lookup of the short name starts at the directory that served the long one, and
      // comes back to this step if the short name is not found from there on. CacheLookup must not
      // be used here, since the recursive call may have moved the entry it refers to.
      LookupFileCache[Filename].HitIdx = HitIdx;
      return File;
    }
  }

  // 7.2 The hit next to an outer includer.
  if (MSFE)
    return ReturnMSHit();

  // 7.3 Remember the miss.
  CacheLookup.HitIdx = search_dir_size();
  // Reached with neither a file in the list nor one next to an includer.
  return oxil::None;
}

// Finds a framework nested in the includer's own: from /L/A.framework/Headers/A.h, "B/B.h" gives
// /L/A.framework/Frameworks/B.framework/Headers/B.h, then the same below PrivateHeaders.
Optional<FileEntryRef> HeaderSearch::LookupSubframeworkHeader(
    StringRef Filename, const FileEntry *ContextFileEnt,
    SmallVectorImpl<char> *SearchPath, SmallVectorImpl<char> *RelativePath,
    Module *RequestingModule, ModuleMap::KnownHeader *SuggestedModule) {
  // 1. A framework name and the header inside it.
  size_t SlashPos = Filename.find('/');
  if (SlashPos == StringRef::npos)
    return oxil::None;
  StringRef FrameworkName = Filename.substr(0, SlashPos);
  StringRef Rest = Filename.substr(SlashPos + 1);

  // 2. The includer must lie in a framework.
  StringRef ContextName = ContextFileEnt->getName();
  const unsigned DotFrameworkLen = 10;
  // Takes the first ".framework" in the path, so an includer in a nested framework is resolved
  // against the outermost one. A separator must follow, which rules out a component such as
  // "A.frameworks".
  size_t FrameworkPos = ContextName.find(".framework");
  if (FrameworkPos == StringRef::npos ||
      (ContextName.size() <= FrameworkPos + DotFrameworkLen ||
       (ContextName[FrameworkPos + DotFrameworkLen] != '/' &&
        ContextName[FrameworkPos + DotFrameworkLen] != '\\')))
    return oxil::None;

  // 3. The subframework's path.
  SmallString<1024> FrameworkNameBuf(
      ContextName.substr(0, FrameworkPos + DotFrameworkLen + 1));
  FrameworkNameBuf += "Frameworks/";
  FrameworkNameBuf += FrameworkName;
  FrameworkNameBuf += ".framework/";

  // 4. One look on disk per framework name.
  FrameworkCacheEntry &CacheLookup = FrameworkMap[FrameworkName];
  // FrameworkMap is shared with DoFrameworkLookup, so an entry set by either skips the directory
  // check here; opening the header below then decides.
  if (!CacheLookup.Directory) {
    ++NumSubFrameworkLookups;
    auto Dir = FileMgr.getDirectory(FrameworkNameBuf);
    if (!Dir)
      return oxil::None;
    CacheLookup.Directory = *Dir;
  }

  // 5. What lies below.
  if (RelativePath) {
    RelativePath->clear();
    RelativePath->append(Rest.begin(), Rest.end());
  }

  // 6. Headers, then PrivateHeaders.
  SmallString<1024> HeadersFilename(FrameworkNameBuf);
  HeadersFilename += "Headers/";
  if (SearchPath) {
    SearchPath->clear();
    SearchPath->append(HeadersFilename.begin(), HeadersFilename.end() - 1);
  }
  HeadersFilename.append(Rest);
  auto File = FileMgr.getOptionalFileRef(HeadersFilename, /*OpenFile=*/true);
  if (!File) {
    // The path is rebuilt from the framework prefix, because HeadersFilename already holds the
    // failed "Headers/" candidate.
    HeadersFilename = FrameworkNameBuf;
    HeadersFilename += "PrivateHeaders/";
    if (SearchPath) {
      SearchPath->clear();
      SearchPath->append(HeadersFilename.begin(), HeadersFilename.end() - 1);
    }
    HeadersFilename.append(Rest);
    File = FileMgr.getOptionalFileRef(HeadersFilename, /*OpenFile=*/true);
    if (!File)
      return oxil::None;
  }

  // 7. The header is as system as its includer.
  unsigned DirInfo = getFileInfo(ContextFileEnt).DirectoryCharacteristic;
  // DirInfo is a copy on purpose: this call may grow the array, and a reference to the includer's
  // record would then dangle.
  getFileInfo(&File->getFileEntry()).DirectoryCharacteristic = DirInfo;

  // 8. Its module.
  FrameworkNameBuf.pop_back(); // the final '/'
  if (!findUsableModuleForFrameworkHeader(&File->getFileEntry(),
                                          FrameworkNameBuf, RequestingModule,
                                          SuggestedModule,
                                          /*IsSystemFramework=*/false))
    return oxil::None;

  // 9. The file.
  return *File;
}

//===--- File facts -------------------------------------------------------===//

// Folds the external facts into a record.
static void mergeHeaderFileInfo(HeaderFileInfo &HFI,
                                const HeaderFileInfo &OtherHFI) {
  HFI.WasImported |= OtherHFI.WasImported;
  HFI.IsIncludeOnce |= OtherHFI.IsIncludeOnce;
  HFI.IsModuleHeader |= OtherHFI.IsModuleHeader;
  HFI.IncludeCount += OtherHFI.IncludeCount;
  // An external guard macro is taken only when neither form of one is known, so a pointer and an
  // id from different sources never mix. The directory characteristic below is simply replaced.
  if (!HFI.ControllingMacro && !HFI.ControllingMacroId) {
    HFI.ControllingMacro = OtherHFI.ControllingMacro;
    HFI.ControllingMacroId = OtherHFI.ControllingMacroId;
  }
  HFI.DirectoryCharacteristic = OtherHFI.DirectoryCharacteristic;
  HFI.IsIndexHeaderMapHeader = OtherHFI.IsIndexHeaderMapHeader;
  // Must come before IsValid is set: a record that was not valid until now holds nothing but
  // external facts, while one already in local use keeps its flag.
  HFI.IsExternalOnly = !HFI.IsValid || HFI.IsExternalOnly;
  HFI.IsValid = true;
  if (HFI.FrameworkName.empty())
    HFI.FrameworkName = OtherHFI.FrameworkName;
}

// Callers must have grown FileInfo to cover the UID, since the slot is indexed without a check.
// The external source is asked at most once per record, whatever it answers.
HeaderFileInfo *HeaderSearch::completeFromExternal(const FileEntry *FE) const {
  HeaderFileInfo *HFI = &FileInfo[FE->getUID()];
  if (ExternalSource && !HFI->ExternalSourceAsked) {
    // Set before the call, so that a nested lookup of the same file made by the source does not
    // ask it again.
    HFI->ExternalSourceAsked = true;
    HeaderFileInfo ExternalHFI = ExternalSource->GetHeaderFileInfo(FE);
    // The source may have grown the array; fetch the slot again.
    HFI = &FileInfo[FE->getUID()];
    // A reply not marked external-only is dropped, and the record still counts as asked.
    if (ExternalHFI.IsExternalOnly)
      mergeHeaderFileInfo(*HFI, ExternalHFI);
  }
  return HFI;
}

// Fetching a record here marks it as locally used, even if the caller only reads it;
// getExistingFileInfo is the way to look without that effect. The reference holds only until the
// array grows: with 5 records, asking for UID 7 resizes it to 8.
HeaderFileInfo &HeaderSearch::getFileInfo(const FileEntry *FE) {
  if (FE->getUID() >= FileInfo.size())
    FileInfo.resize(FE->getUID() + 1);
  HeaderFileInfo *HFI = completeFromExternal(FE);
  HFI->IsValid = true;
  HFI->IsExternalOnly = false;
  return *HFI;
}

// Looks a record up without claiming it for local use, and returns null when there is none. With
// WantExternal unset, facts known only from the external source do not count.
const HeaderFileInfo *
HeaderSearch::getExistingFileInfo(const FileEntry *FE,
                                  bool WantExternal) const {
  HeaderFileInfo *HFI;
  if (ExternalSource) {
    if (FE->getUID() >= FileInfo.size()) {
      if (!WantExternal)
        return nullptr;
      FileInfo.resize(FE->getUID() + 1);
    }
    HFI = &FileInfo[FE->getUID()];
    // Tested before the external source is consulted, so a caller that wants local facts does not
    // trigger a load for a file not used locally.
    if (!WantExternal && (!HFI->IsValid || HFI->IsExternalOnly))
      return nullptr;
    HFI = completeFromExternal(FE);
  } else if (FE->getUID() >= FileInfo.size()) {
    return nullptr;
  } else {
    HFI = &FileInfo[FE->getUID()];
  }
  // Needed after completion too: the slot may be freshly made and the source may have had nothing
  // to add.
  if (!HFI->IsValid || (HFI->IsExternalOnly && !WantExternal))
    return nullptr;
  return HFI;
}

void HeaderSearch::MarkFileModuleHeader(const FileEntry *FE,
                                        ModuleMap::ModuleHeaderRole Role,
                                        bool IsCompiledModuleHeader) {
  bool IsModularHeader = !(Role & ModuleMap::TextualHeader);
  // Outside the module being compiled, a textual header needs no record and a header already
  // marked needs no change; leaving early avoids getFileInfo, which would turn an external record
  // into a local one.
  if (!IsCompiledModuleHeader) {
    if (!IsModularHeader)
      return;
    const HeaderFileInfo *HFI = getExistingFileInfo(FE);
    if (HFI && HFI->IsModuleHeader)
      return;
  }
  HeaderFileInfo &HFI = getFileInfo(FE);
  // The flags are only ever added, so a file listed once as modular stays so when another module
  // lists it as textual.
  HFI.IsModuleHeader |= IsModularHeader;
  HFI.IsCompilingModuleHeader |= IsCompiledModuleHeader;
}

// Call it once per directive that is about to enter the file: a true result has already raised
// IncludeCount, on which later imports depend. An import is checked against that count first, and
// the guard macro is tried only if the import rules let the file through.
bool HeaderSearch::ShouldEnterIncludeFile(Preprocessor &PP,
                                          const FileEntry *File, bool isImport,
                                          bool ModulesEnabled, Module *M) {
  // 1. Count it.
  ++NumIncluded;
  // This local name hides the member array of records. The reference must not be used once
  // TryEnterImported has run, since that may grow the array; step 4 therefore fetches the record
  // again.
  HeaderFileInfo &FileInfo = getFileInfo(File);

  // 3. Whether an imported header may be entered again anyway.
  auto TryEnterImported = [&]() -> bool {
    if (!ModulesEnabled)
      return false;
    ModMap.resolveHeaderDirectives(File);
    // The record may have moved while directives were resolved.
    HeaderFileInfo &HFI = getFileInfo(File);
    // A builtin header that belongs to the module being compiled may be entered again, provided it
    // lies in the module map's builtin directory.
    if (HFI.IsCompilingModuleHeader && HFI.IsModuleHeader) {
      if (File->getDir() == ModMap.getBuiltinDir() &&
          ModuleMap::isBuiltinHeader(path::filename(File->getName())))
        return true;
    }
    // A file that is no module header but has a guard macro is let through, leaving the decision
    // to the macro test in step 4.
    if (!HFI.IsModuleHeader && HFI.getControllingMacro(ExternalLookup))
      return true;
    return false;
  };

  // 2. Imported files are entered once.
  if (isImport) {
    // The mark stays on the record, so one import also restricts later plain includes. An include
    // followed by an import finds IncludeCount at 1 and is refused, unless TryEnterImported allows
    // it.
    FileInfo.WasImported = true;
    if (FileInfo.IncludeCount && !TryEnterImported())
      return false;
  } else if (FileInfo.WasImported && !TryEnterImported()) {
    return false;
  }

  // 4. A file whose guard macro is defined need not be read again.
  HeaderFileInfo &HFI = getFileInfo(File);
  if (const IdentifierInfo *ControllingMacro =
          HFI.getControllingMacro(ExternalLookup)) {
    // With a module given, only what that module itself sees counts. Otherwise hasMacroDefinition
    // is the quick test, and under module semantics the preprocessor must also confirm that the
    // macro is defined at this point.
    bool Defined =
        M ? PP.isMacroDefinedInLocalModule(ControllingMacro, M)
          : ControllingMacro->hasMacroDefinition() &&
                (!PP.getLangOpts().ModuleSemantics ||
                 PP.isMacroDefined(ControllingMacro));
    if (Defined) {
      ++NumMultiIncludeFileOptzn;
      // A skipped file does not raise IncludeCount, which counts the times it was really entered.
      return false;
    }
  }

  // 5. Entered once more.
  ++getFileInfo(File).IncludeCount;
  return true;
}
