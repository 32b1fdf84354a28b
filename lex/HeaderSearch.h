//===- HeaderSearch.h - Which file an include name denotes ----*- C++ -*-===//
//
// Header search owns the ordered search list (plain directories, framework
// directories and header maps, HeaderMap.h), resolves quoted and angled
// include names through it and through the includers' directories, caches
// every lookup, and keeps per-file facts (HeaderFileInfo) that decide
// whether a file is entered again. Its module side (HeaderSearchModules.cpp)
// finds and loads module maps into the owned module map (ModuleMap.h).
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_HEADERSEARCH_H
#define QUORL_LEX_HEADERSEARCH_H

#include "basic/FileManager.h"
#include "basic/SourceManager.h"
#include "lex/ModuleMap.h"
#include "support/Allocator.h"
#include "support/ArrayRef.h"
#include "support/DenseMap.h"
#include "support/Optional.h"
#include "support/StringMap.h"
#include "support/StringRef.h"
#include "support/StringSet.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorl {

class DiagnosticsEngine;
class ExternalPreprocessorSource; // Preprocessor.h
class HeaderMap;
class HeaderSearch;
class IdentifierInfo;
class LangOptions;
class Module;
class Preprocessor;
class TargetInfo;

/// The header-search switches that are read here and by the module-map
/// parser.
struct HeaderSearchOptions {
  /// Look for module-map files in directories, and infer framework modules.
  bool SearchModuleMapsImplicitly = true;
  /// An "extern module" map resolves its paths against the map that names
  /// it rather than against its own directory.
  bool ExternMapUsesReferrerDirectory = false;
};

/// The facts kept for one header file.
struct HeaderFileInfo {
  unsigned WasImported : 1;
  unsigned IsIncludeOnce : 1;
  unsigned DirectoryCharacteristic : 3; ///< SrcMgr::CharacteristicKind
  unsigned IsExternalOnly : 1;
  unsigned IsModuleHeader : 1;
  unsigned IsCompilingModuleHeader : 1;
  unsigned ExternalSourceAsked : 1;
  unsigned IsIndexHeaderMapHeader : 1;
  unsigned IsValid : 1;
  uint16_t IncludeCount = 0;
  uint32_t ControllingMacroId = 0;
  const IdentifierInfo *ControllingMacro = nullptr;
  oxil::StringRef FrameworkName;

  HeaderFileInfo()
      : WasImported(false), IsIncludeOnce(false),
        DirectoryCharacteristic(SrcMgr::C_User), IsExternalOnly(false),
        IsModuleHeader(false), IsCompilingModuleHeader(false),
        ExternalSourceAsked(false), IsIndexHeaderMapHeader(false),
        IsValid(false) {}

  /// The guarding macro, fetched from External when only its number is
  /// known.
  const IdentifierInfo *
  getControllingMacro(ExternalPreprocessorSource *External);
};

/// An external source of header facts.
class ExternalHeaderFileInfoSource {
public:
  virtual ~ExternalHeaderFileInfoSource();
  virtual HeaderFileInfo GetHeaderFileInfo(const FileEntry *FE) = 0;
};

/// One entry of the search list.
class DirectoryLookup {
public:
  enum LookupType_t { LT_NormalDir, LT_Framework, LT_HeaderMap };

  DirectoryLookup(DirectoryEntryRef Dir,
                  SrcMgr::CharacteristicKind DirCharacter, bool IsFramework)
      : Dir(Dir), Map(nullptr), DirCharacteristic(DirCharacter),
        LookupType(IsFramework ? LT_Framework : LT_NormalDir),
        IsIndexHeaderMap(false), SearchedAllModuleMaps(false) {}
  DirectoryLookup(const HeaderMap *Map, SrcMgr::CharacteristicKind DirCharacter,
                  bool IsIndexHeaderMap)
      : Dir(), Map(Map), DirCharacteristic(DirCharacter),
        LookupType(LT_HeaderMap), IsIndexHeaderMap(IsIndexHeaderMap),
        SearchedAllModuleMaps(false) {}

  LookupType_t getLookupType() const { return LookupType_t(LookupType); }
  oxil::StringRef getName() const;
  /// The directory of a plain directory; null for the other kinds.
  const DirectoryEntry *getDir() const {
    return isNormalDir() ? &Dir->getDirEntry() : nullptr;
  }
  const DirectoryEntry *getFrameworkDir() const {
    return isFramework() ? &Dir->getDirEntry() : nullptr;
  }
  const HeaderMap *getHeaderMap() const {
    return isHeaderMap() ? Map : nullptr;
  }
  bool isNormalDir() const { return getLookupType() == LT_NormalDir; }
  bool isFramework() const { return getLookupType() == LT_Framework; }
  bool isHeaderMap() const { return getLookupType() == LT_HeaderMap; }
  bool haveSearchedAllModuleMaps() const { return SearchedAllModuleMaps; }
  void setSearchedAllModuleMaps(bool V) { SearchedAllModuleMaps = V; }
  SrcMgr::CharacteristicKind getDirCharacteristic() const {
    return SrcMgr::CharacteristicKind(DirCharacteristic);
  }
  bool isSystemHeaderDirectory() const {
    return getDirCharacteristic() != SrcMgr::C_User;
  }
  bool isIndexHeaderMap() const { return isHeaderMap() && IsIndexHeaderMap; }

  /// This directory's answer for Filename (which a header map may change).
  oxil::Optional<FileEntryRef>
  LookupFile(oxil::StringRef &Filename, HeaderSearch &HS,
             SourceLocation IncludeLoc, oxil::SmallVectorImpl<char> *SearchPath,
             oxil::SmallVectorImpl<char> *RelativePath,
             Module *RequestingModule, ModuleMap::KnownHeader *SuggestedModule,
             bool &InUserSpecifiedSystemFramework, bool &IsFrameworkFound,
             bool &IsInHeaderMap,
             oxil::SmallVectorImpl<char> &MappedName) const;

private:
  oxil::Optional<FileEntryRef>
  DoFrameworkLookup(oxil::StringRef Filename, HeaderSearch &HS,
                    oxil::SmallVectorImpl<char> *SearchPath,
                    oxil::SmallVectorImpl<char> *RelativePath,
                    Module *RequestingModule,
                    ModuleMap::KnownHeader *SuggestedModule,
                    bool &InUserSpecifiedSystemFramework,
                    bool &IsFrameworkFound) const;

  oxil::Optional<DirectoryEntryRef> Dir;
  const HeaderMap *Map;
  unsigned DirCharacteristic : 2;
  unsigned LookupType : 2;
  unsigned IsIndexHeaderMap : 1;
  unsigned SearchedAllModuleMaps : 1;
};

class HeaderSearch {
public:
  /// What loading the module map of a directory came to.
  enum ModuleMapLoadOutcome {
    LoadedBefore = 0,
    LoadedNow = 1,
    DirectoryMissing = 2,
    MapUnusable = 3,
  };

  HeaderSearch(std::shared_ptr<HeaderSearchOptions> HSOpts,
               SourceManager &SourceMgr, DiagnosticsEngine &Diags,
               const LangOptions &LangOpts, const TargetInfo *Target);
  HeaderSearch(const HeaderSearch &) = delete;
  HeaderSearch &operator=(const HeaderSearch &) = delete;
  ~HeaderSearch();

  // Set-up.
  HeaderSearchOptions &getHeaderSearchOpts() const { return *HSOpts; }
  FileManager &getFileMgr() const { return FileMgr; }
  DiagnosticsEngine &getDiags() const { return Diags; }
  /// Replaces the search list; quoted-only directories come before
  /// FirstAngledIndex, system directories from FirstSystemIndex on.
  void SetSearchPaths(const std::vector<DirectoryLookup> &Dirs,
                      unsigned FirstAngledIndex, unsigned FirstSystemIndex,
                      bool NoCurDirSearch);
  void AddSearchPath(const DirectoryLookup &DL, bool IsAngled);
  void SetSystemHeaderPrefixes(
      oxil::ArrayRef<std::pair<std::string, bool>> P) {
    SystemHeaderPrefixes.assign(P.begin(), P.end());
  }
  void SetExternalLookup(ExternalPreprocessorSource *EPS) {
    ExternalLookup = EPS;
  }
  ExternalPreprocessorSource *getExternalLookup() const {
    return ExternalLookup;
  }
  void SetExternalSource(ExternalHeaderFileInfoSource *ES) {
    ExternalSource = ES;
  }
  /// Makes the include name Source (with its delimiters) stand for Dest.
  void AddIncludeAlias(oxil::StringRef Source, oxil::StringRef Dest);
  bool HasIncludeAliasMap() const { return IncludeAliases != nullptr; }
  /// The name to look up instead of Source, or empty.
  oxil::StringRef MapHeaderToIncludeAlias(oxil::StringRef Source) const;

  // The search list.
  unsigned search_dir_size() const {
    return static_cast<unsigned>(SearchDirs.size());
  }
  const DirectoryLookup &getSearchDir(unsigned I) const {
    return SearchDirs[I];
  }
  unsigned getFirstAngledIndex() const { return FirstAngledIndex; }
  unsigned getFirstSystemIndex() const { return FirstSystemIndex; }
  /// The index of DL, which must be an entry of the list.
  unsigned searchDirIdx(const DirectoryLookup &DL) const {
    return static_cast<unsigned>(&DL - &SearchDirs[0]);
  }

  // Lookups.

  /// The file an include name denotes, or none. Includers are (file or
  /// null, directory) pairs, innermost first.
  oxil::Optional<FileEntryRef> LookupFile(
      oxil::StringRef Filename, SourceLocation IncludeLoc, bool isAngled,
      const DirectoryLookup *FromDir, const DirectoryLookup *&CurDir,
      oxil::ArrayRef<std::pair<const FileEntry *, const DirectoryEntry *>>
          Includers,
      oxil::SmallVectorImpl<char> *SearchPath,
      oxil::SmallVectorImpl<char> *RelativePath, Module *RequestingModule,
      ModuleMap::KnownHeader *SuggestedModule, bool *IsMapped,
      bool *IsFrameworkFound, bool SkipCache = false,
      bool BuildSystemModule = false);
  /// A framework-style include made from inside a framework header.
  oxil::Optional<FileEntryRef>
  LookupSubframeworkHeader(oxil::StringRef Filename,
                           const FileEntry *ContextFileEnt,
                           oxil::SmallVectorImpl<char> *SearchPath,
                           oxil::SmallVectorImpl<char> *RelativePath,
                           Module *RequestingModule,
                           ModuleMap::KnownHeader *SuggestedModule);
  oxil::Optional<FileEntryRef>
  getFileAndSuggestModule(oxil::StringRef FileName, SourceLocation IncludeLoc,
                          const DirectoryEntry *Dir, bool IsSystemHeaderDir,
                          Module *RequestingModule,
                          ModuleMap::KnownHeader *SuggestedModule);

  // File facts.

  HeaderFileInfo &getFileInfo(const FileEntry *FE);
  const HeaderFileInfo *getExistingFileInfo(const FileEntry *FE,
                                            bool WantExternal = true) const;
  void MarkFileModuleHeader(const FileEntry *FE,
                            ModuleMap::ModuleHeaderRole Role,
                            bool IsCompiledModuleHeader);
  /// Whether an #include or #import of File should enter it; counts it.
  bool ShouldEnterIncludeFile(Preprocessor &PP, const FileEntry *File,
                              bool isImport, bool ModulesEnabled, Module *M);
  oxil::StringRef getUniqueFrameworkName(oxil::StringRef Framework);
  /// The directory the framework cache holds for FrameworkName, or null.
  const DirectoryEntry *
  getCachedFrameworkDirectory(oxil::StringRef FrameworkName) const {
    auto It = FrameworkMap.find(FrameworkName);
    return It == FrameworkMap.end() ? nullptr : It->getValue().Directory;
  }
  /// Marks File include-once, as a pragma does.
  void MarkFileIncludeOnce(const FileEntry *File) {
    HeaderFileInfo &FI = getFileInfo(File);
    FI.IsIncludeOnce = true;
    FI.WasImported = true;
  }
  void SetFileControllingMacro(const FileEntry *File,
                               const IdentifierInfo *ControllingMacro) {
    getFileInfo(File).ControllingMacro = ControllingMacro;
  }
  unsigned getNumFileInfos() const {
    return static_cast<unsigned>(FileInfo.size());
  }

  // The module side (HeaderSearchModules.cpp).

  ModuleMap &getModuleMap() { return ModMap; }
  const ModuleMap &getModuleMap() const { return ModMap; }
  bool findUsableModuleForHeader(const FileEntry *File,
                                 const DirectoryEntry *Root,
                                 Module *RequestingModule,
                                 ModuleMap::KnownHeader *SuggestedModule,
                                 bool IsSystemHeaderDir);
  bool findUsableModuleForFrameworkHeader(
      const FileEntry *File, oxil::StringRef FrameworkName,
      Module *RequestingModule, ModuleMap::KnownHeader *SuggestedModule,
      bool IsSystemFramework);
  ModuleMap::KnownHeader findModuleForHeader(const FileEntry *File,
                                             bool AllowTextual = false) const;
  Module *lookupModule(oxil::StringRef ModuleName, bool AllowSearch = true,
                       bool AllowExtraModuleMapSearch = false);
  Module *loadFrameworkModule(oxil::StringRef Name,
                              const DirectoryEntry *Dir, bool IsSystem);
  const FileEntry *lookupModuleMapFile(const DirectoryEntry *Dir,
                                       bool IsFramework);
  ModuleMapLoadOutcome loadModuleMapFile(const DirectoryEntry *Dir,
                                         bool IsSystem, bool IsFramework);
  ModuleMapLoadOutcome loadModuleMapFile(oxil::StringRef DirName,
                                         bool IsSystem, bool IsFramework);
  ModuleMapLoadOutcome loadModuleMapFileImpl(const FileEntry *File,
                                             bool IsSystem,
                                             const DirectoryEntry *Dir,
                                             FileID ID = FileID(),
                                             unsigned *Offset = nullptr);
  bool hasModuleMap(oxil::StringRef FileName, const DirectoryEntry *Root,
                    bool IsSystem);
  void loadSubdirectoryModuleMaps(DirectoryLookup &SearchDir);
  void loadTopLevelSystemModules();

private:
  friend class DirectoryLookup;

  struct LookupFileCacheInfo {
    unsigned StartIdx = 0; ///< start index plus one; 0 unset
    unsigned HitIdx = 0;
    const char *MappedName = nullptr;
  };
  struct FrameworkCacheEntry {
    const DirectoryEntry *Directory = nullptr;
    bool IsUserSpecifiedSystemFramework = false;
  };

  void diagnoseFrameworkInclude(oxil::StringRef IncluderPath,
                                oxil::StringRef IncludeFilename,
                                const FileEntry *IncludeFE, bool isAngled,
                                bool FoundByHeaderMap,
                                SourceLocation IncludeLoc);
  const FileEntry *getPrivateModuleMap(const FileEntry *File);
  Module *lookupModule(oxil::StringRef ModuleName,
                       oxil::StringRef SearchName,
                       bool AllowExtraModuleMapSearch);
  bool needModuleLookup(Module *RequestingModule, bool HasSuggestedModule);
  bool suggestModule(const FileEntry *File, Module *RequestingModule,
                     ModuleMap::KnownHeader *SuggestedModule);
  HeaderFileInfo *completeFromExternal(const FileEntry *FE) const;

  std::shared_ptr<HeaderSearchOptions> HSOpts;
  DiagnosticsEngine &Diags;
  FileManager &FileMgr;
  std::vector<DirectoryLookup> SearchDirs;
  unsigned FirstAngledIndex = 0;
  unsigned FirstSystemIndex = 0;
  bool NoCurDirSearch = false;
  std::vector<std::pair<std::string, bool>> SystemHeaderPrefixes;
  // Completing a record from the external source happens in const queries.
  mutable std::vector<HeaderFileInfo> FileInfo;
  oxil::StringMap<LookupFileCacheInfo, oxil::BumpPtrAllocator> LookupFileCache;
  oxil::StringMap<FrameworkCacheEntry, oxil::BumpPtrAllocator> FrameworkMap;
  std::unique_ptr<oxil::StringMap<std::string>> IncludeAliases;
  ModuleMap ModMap;
  oxil::DenseMap<const DirectoryEntry *, bool> DirectoryHasModuleMap;
  oxil::DenseMap<const FileEntry *, bool> LoadedModuleMaps;
  oxil::StringSet<oxil::BumpPtrAllocator> FrameworkNames;
  ExternalPreprocessorSource *ExternalLookup = nullptr;
  ExternalHeaderFileInfoSource *ExternalSource = nullptr;
};

} // namespace quorl

#endif
