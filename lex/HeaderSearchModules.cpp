//===- HeaderSearchModules.cpp - Module suggestion and map discovery ----===//
//
// The module side of header search: which module a found header belongs
// to and whether the requesting module may use it, and finding, loading
// and inferring the module maps of directories and frameworks.
//
//===----------------------------------------------------------------------===//

#include "lex/HeaderSearch.h"

#include "support/Path.h"
#include "support/SmallString.h"
#include "support/VirtualFileSystem.h"

using namespace quorl;
using oxil::SmallString;
using oxil::SmallVector;
using oxil::StringRef;
namespace path = oxil::sys::path;

//===--- Module suggestion ------------------------------------------------===//

bool HeaderSearch::needModuleLookup(Module *RequestingModule,
                                    bool HasSuggestedModule) {
  return HasSuggestedModule ||
         (RequestingModule && RequestingModule->NoUndeclaredIncludes);
}

bool HeaderSearch::findUsableModuleForHeader(
    const FileEntry *File, const DirectoryEntry *Root,
    Module *RequestingModule, ModuleMap::KnownHeader *SuggestedModule,
    bool IsSystemHeaderDir) {
  if (File && needModuleLookup(RequestingModule, SuggestedModule)) {
    // Loads the module maps on the way; the answer itself is not needed.
    hasModuleMap(File->getName(), Root, IsSystemHeaderDir);
    return suggestModule(File, RequestingModule, SuggestedModule);
  }
  return true;
}

bool HeaderSearch::suggestModule(const FileEntry *File,
                                 Module *RequestingModule,
                                 ModuleMap::KnownHeader *SuggestedModule) {
  // 1. The module that claims the header.
  ModuleMap::KnownHeader Module =
      findModuleForHeader(File, /*AllowTextual=*/true);

  // 2. Textual headers suggest no module.
  if (SuggestedModule)
    *SuggestedModule = Module.isTextualModuleHeader()
                           ? ModuleMap::KnownHeader()
                           : Module;

  // 3. A module that declares its includes must use the header's module.
  if (RequestingModule && RequestingModule->NoUndeclaredIncludes &&
      Module.getModule()) {
    ModMap.resolveUses(RequestingModule, /*Complain=*/false);
    return RequestingModule->directlyUses(Module.getModule());
  }

  // 4. Fine.
  return true;
}

ModuleMap::KnownHeader
HeaderSearch::findModuleForHeader(const FileEntry *File,
                                  bool AllowTextual) const {
  // The external source may know about the file.
  if (ExternalSource)
    (void)getExistingFileInfo(File);
  return const_cast<ModuleMap &>(ModMap).findModuleForHeader(File,
                                                             AllowTextual);
}

bool HeaderSearch::findUsableModuleForFrameworkHeader(
    const FileEntry *File, StringRef FrameworkName, Module *RequestingModule,
    ModuleMap::KnownHeader *SuggestedModule, bool IsSystemFramework) {
  if (!needModuleLookup(RequestingModule, SuggestedModule))
    return true;

  // The outermost framework around the header names the module.
  SmallString<128> TopFrameworkDir;
  auto Dir = FileMgr.getDirectory(FrameworkName);
  if (Dir) {
    StringRef DirName = FileMgr.getCanonicalName(*Dir);
    TopFrameworkDir = DirName;
    for (;;) {
      DirName = path::parent_path(DirName);
      if (DirName.empty())
        break;
      if (!FileMgr.getDirectory(DirName))
        break;
      if (path::extension(DirName) == ".framework")
        TopFrameworkDir = DirName;
    }
  }
  if (!TopFrameworkDir.empty()) {
    if (auto TopDir = FileMgr.getDirectory(TopFrameworkDir))
      loadFrameworkModule(path::stem(TopFrameworkDir), *TopDir,
                          IsSystemFramework);
  }
  return suggestModule(File, RequestingModule, SuggestedModule);
}

//===--- Module-map discovery ---------------------------------------------===//

bool HeaderSearch::hasModuleMap(StringRef FileName, const DirectoryEntry *Root,
                                bool IsSystem) {
  if (!HSOpts->SearchModuleMapsImplicitly)
    return false;

  SmallVector<const DirectoryEntry *, 2> FixUpDirectories;
  StringRef DirName = FileName;
  for (;;) {
    DirName = path::parent_path(DirName);
    if (DirName.empty())
      return false;
    auto Dir = FileMgr.getDirectory(DirName);
    if (!Dir)
      return false;

    // A map here serves every directory passed on the way.
    switch (loadModuleMapFile(*Dir, IsSystem,
                              path::extension((*Dir)->getName()) ==
                                  ".framework")) {
    case LoadedBefore:
    case LoadedNow:
      for (const DirectoryEntry *Passed : FixUpDirectories)
        DirectoryHasModuleMap[Passed] = true;
      return true;
    case DirectoryMissing:
    case MapUnusable:
      break;
    }

    if (*Dir == Root)
      return false;
    FixUpDirectories.push_back(*Dir);
  }
}

const FileEntry *HeaderSearch::lookupModuleMapFile(const DirectoryEntry *Dir,
                                                   bool IsFramework) {
  if (!HSOpts->SearchModuleMapsImplicitly)
    return nullptr;
  // A framework keeps its map under Modules.
  SmallString<128> ModuleMapFileName(Dir->getName());
  if (IsFramework)
    path::append(ModuleMapFileName, "Modules");
  path::append(ModuleMapFileName, "module.modulemap");
  if (auto F = FileMgr.getFile(ModuleMapFileName))
    return *F;

  // The older name, directly in the directory, for a framework too.
  ModuleMapFileName = Dir->getName();
  path::append(ModuleMapFileName, "module.map");
  if (auto F = FileMgr.getFile(ModuleMapFileName))
    return *F;
  return nullptr;
}

const FileEntry *HeaderSearch::getPrivateModuleMap(const FileEntry *File) {
  StringRef Filename = path::filename(File->getName());
  SmallString<128> PrivateFilename(File->getDir()->getName());
  if (Filename == "module.map")
    path::append(PrivateFilename, "module_private.map");
  else if (Filename == "module.modulemap")
    path::append(PrivateFilename, "module.private.modulemap");
  else
    return nullptr;
  if (auto PMMFile = FileMgr.getFile(PrivateFilename))
    return *PMMFile;
  return nullptr;
}

HeaderSearch::ModuleMapLoadOutcome
HeaderSearch::loadModuleMapFile(const DirectoryEntry *Dir, bool IsSystem,
                                bool IsFramework) {
  auto KnownDir = DirectoryHasModuleMap.find(Dir);
  if (KnownDir != DirectoryHasModuleMap.end())
    return KnownDir->second ? LoadedBefore : MapUnusable;

  const FileEntry *ModuleMapFile = lookupModuleMapFile(Dir, IsFramework);
  if (!ModuleMapFile)
    return MapUnusable; // not recorded: looked at again next time

  ModuleMapLoadOutcome Result =
      loadModuleMapFileImpl(ModuleMapFile, IsSystem, Dir);
  // The directory itself is recorded, also when its map lies in Modules.
  if (Result == LoadedNow)
    DirectoryHasModuleMap[Dir] = true;
  else if (Result == MapUnusable)
    DirectoryHasModuleMap[Dir] = false;
  return Result;
}

HeaderSearch::ModuleMapLoadOutcome
HeaderSearch::loadModuleMapFile(StringRef DirName, bool IsSystem,
                                bool IsFramework) {
  auto Dir = FileMgr.getDirectory(DirName);
  if (!Dir)
    return DirectoryMissing;
  return loadModuleMapFile(*Dir, IsSystem, IsFramework);
}

HeaderSearch::ModuleMapLoadOutcome
HeaderSearch::loadModuleMapFileImpl(const FileEntry *File, bool IsSystem,
                                    const DirectoryEntry *Dir, FileID ID,
                                    unsigned *Offset) {
  // A map is parsed once; it counts as loaded while it is being parsed, so
  // that a map leading back to itself stops there.
  auto AddResult = LoadedModuleMaps.insert({File, true});
  if (!AddResult.second)
    return AddResult.first->second ? LoadedBefore : MapUnusable;

  if (ModMap.parseModuleMapFile(File, IsSystem, Dir, ID, Offset)) {
    LoadedModuleMaps[File] = false;
    return MapUnusable;
  }
  // The private companion, when there is one.
  if (const FileEntry *PMMFile = getPrivateModuleMap(File)) {
    if (ModMap.parseModuleMapFile(PMMFile, IsSystem, Dir)) {
      LoadedModuleMaps[File] = false;
      return MapUnusable;
    }
  }
  return LoadedNow;
}

Module *HeaderSearch::loadFrameworkModule(StringRef Name,
                                          const DirectoryEntry *Dir,
                                          bool IsSystem) {
  if (Module *Module = ModMap.findModule(Name))
    return Module;

  switch (loadModuleMapFile(Dir, IsSystem, /*IsFramework=*/true)) {
  case LoadedBefore:
  case DirectoryMissing:
    return nullptr;
  case MapUnusable:
    // No usable map: the framework's layout tells the module.
    if (HSOpts->SearchModuleMapsImplicitly)
      ModMap.inferFrameworkModule(Dir, IsSystem, /*Parent=*/nullptr);
    break;
  case LoadedNow:
    break;
  }
  return ModMap.findModule(Name);
}

Module *HeaderSearch::lookupModule(StringRef ModuleName, bool AllowSearch,
                                   bool AllowExtraModuleMapSearch) {
  if (Module *Module = ModMap.findModule(ModuleName))
    return Module;
  if (!AllowSearch || !HSOpts->SearchModuleMapsImplicitly)
    return nullptr;

  // A private module may be declared as the public one's companion.
  StringRef SearchName = ModuleName;
  Module *Module =
      lookupModule(ModuleName, SearchName, AllowExtraModuleMapSearch);
  if (!Module && SearchName.consume_back("_Private"))
    Module = lookupModule(ModuleName, SearchName, AllowExtraModuleMapSearch);
  if (!Module && SearchName.consume_back("Private"))
    Module = lookupModule(ModuleName, SearchName, AllowExtraModuleMapSearch);
  return Module;
}

Module *HeaderSearch::lookupModule(StringRef ModuleName, StringRef SearchName,
                                   bool AllowExtraModuleMapSearch) {
  Module *Module = nullptr;
  for (unsigned Idx = 0, N = search_dir_size(); Idx != N; ++Idx) {
    DirectoryLookup &SearchDir = SearchDirs[Idx];

    // 1. A framework of that name.
    if (SearchDir.isFramework()) {
      SmallString<128> FrameworkDirName(SearchDir.getName());
      path::append(FrameworkDirName, SearchName + ".framework");
      if (auto FrameworkDir = FileMgr.getDirectory(FrameworkDirName)) {
        bool IsSystem = SearchDir.getDirCharacteristic() != SrcMgr::C_User;
        Module = loadFrameworkModule(ModuleName, *FrameworkDir, IsSystem);
        if (Module)
          break;
      }
    }

    // 2. Only plain directories hold module maps of their own.
    if (!SearchDir.isNormalDir())
      continue;
    bool IsSystem = SearchDir.isSystemHeaderDirectory();

    // 3. The directory's own map.
    if (loadModuleMapFile(SearchDir.getDir(), IsSystem,
                          /*IsFramework=*/false) == LoadedNow) {
      Module = ModMap.findModule(ModuleName);
      if (Module)
        break;
    }

    // 4. A subdirectory named after the module.
    SmallString<128> NestedModuleMapDirName(SearchDir.getName());
    path::append(NestedModuleMapDirName, ModuleName);
    if (loadModuleMapFile(NestedModuleMapDirName, IsSystem,
                          /*IsFramework=*/false) == LoadedNow) {
      Module = ModMap.findModule(ModuleName);
      if (Module)
        break;
    }

    // 5. Every subdirectory has been looked at already.
    if (SearchDir.haveSearchedAllModuleMaps())
      continue;

    // 6. Look at all of them.
    if (AllowExtraModuleMapSearch)
      loadSubdirectoryModuleMaps(SearchDir);

    // 7. Maybe one of them defined it.
    Module = ModMap.findModule(ModuleName);
    if (Module)
      break;
  }
  return Module;
}

void HeaderSearch::loadSubdirectoryModuleMaps(DirectoryLookup &SearchDir) {
  if (SearchDir.haveSearchedAllModuleMaps())
    return;

  std::error_code EC;
  SmallString<128> Dir = SearchDir.getName();
  FileMgr.makeAbsolutePath(Dir);
  SmallString<128> DirNative;
  path::native(Dir, DirNative);
  oxil::vfs::FileSystem &FS = FileMgr.getVirtualFileSystem();
  bool IsSystem = SearchDir.getDirCharacteristic() != SrcMgr::C_User;
  for (oxil::vfs::directory_iterator DirIt = FS.dir_begin(DirNative, EC),
                                     DirEnd;
       DirIt != DirEnd && !EC; DirIt.increment(EC)) {
    bool IsFramework = path::extension(DirIt->path()) == ".framework";
    if (IsFramework == SearchDir.isFramework())
      loadModuleMapFile(DirIt->path(), IsSystem, SearchDir.isFramework());
  }
  SearchDir.setSearchedAllModuleMaps(true);
}

void HeaderSearch::loadTopLevelSystemModules() {
  if (!HSOpts->SearchModuleMapsImplicitly)
    return;
  for (unsigned Idx = 0, N = search_dir_size(); Idx != N; ++Idx) {
    if (!SearchDirs[Idx].isNormalDir())
      continue;
    loadModuleMapFile(SearchDirs[Idx].getDir(),
                      SearchDirs[Idx].isSystemHeaderDirectory(),
                      SearchDirs[Idx].isFramework());
  }
}
