//===- ModuleMap.cpp - The registry of modules and their headers ----------===//

#include "lex/ModuleMap.h"

#include "basic/Diagnostic.h"
#include "basic/DiagnosticIDs.h"
#include "basic/FileManager.h"
#include "basic/SourceManager.h"
#include "lex/HeaderSearch.h"
#include "support/Path.h"
#include "support/VirtualFileSystem.h"

#include <algorithm>

using namespace quorl;
using oxil::SmallString;
using oxil::SmallVector;
using oxil::SmallVectorImpl;
using oxil::StringRef;
namespace path = oxil::sys::path;

// Registers modules by name, ties header files to the modules that claim them, and infers modules
// where umbrella or framework directories allow it. Header directives enter through
// addUnresolvedHeader, which looks the file up at once or files the module under a size or time
// hint until findKnownHeader or an availability query meets a matching file. Claims are kept in
// Headers and covered directories in UmbrellaDirs, and findModuleForHeader consults them in that
// order. It writes inferred answers back into both maps, so a query can change the registry. Names
// written in module maps are resolved separately and stay queued while they resolve to nothing.
ModuleMapListener::~ModuleMapListener() = default;

// Kinds 0..3 (normal, textual, private, private textual) and roles 0..3 map
// onto each other through one table, which is its own inverse.
static const unsigned KindRoleTable[4] = {0, 2, 1, 3};

ModuleMap::ModuleHeaderRole
ModuleMap::headerKindToRole(Module::HeaderKind Kind) {
  if (Kind == Module::HK_Excluded)
    return NormalHeader; // excluded headers have no role; callers check
  return static_cast<ModuleHeaderRole>(KindRoleTable[Kind]);
}

Module::HeaderKind ModuleMap::headerRoleToKind(ModuleHeaderRole Role) {
  // The mask keeps the index inside the table's four entries. Role 2 gives kind 1 (textual), and
  // kind 1 gives role 2 again.
  return static_cast<Module::HeaderKind>(KindRoleTable[Role & 3]);
}

ModuleMap::ModuleMap(SourceManager &SourceMgr, DiagnosticsEngine &Diags,
                     const LangOptions &LangOpts, const TargetInfo *Target,
                     HeaderSearch &HeaderInfo)
    : SourceMgr(SourceMgr), Diags(Diags), LangOpts(LangOpts), Target(Target),
      HeaderInfo(HeaderInfo) {
  // Module maps are lexed as C with line comments: not as C++, where the
  // ".*" ending "export Foo.*" would be one token. So no string literal
  // carries a suffix here; the parser refuses one all the same.
  MMapLangOpts.LineComments = true;
}

ModuleMap::~ModuleMap() = default;

//===--- Modules ----------------------------------------------------------===//

Module *ModuleMap::findModule(StringRef Name) const {
  auto Known = Modules.find(Name);
  return Known == Modules.end() ? nullptr : Known->getValue();
}

// A null Context stands for the top level; otherwise only the direct submodules of Context are
// searched.
Module *ModuleMap::lookupModuleQualified(StringRef Name,
                                         Module *Context) const {
  if (!Context)
    return findModule(Name);
  return Context->findSubmodule(Name);
}

// Searches outwards: the submodules of Context, then those of each ancestor, then the top-level
// modules. The nearest match wins, so a submodule hides a top-level module of the same name.
Module *ModuleMap::lookupModuleUnqualified(StringRef Name,
                                           Module *Context) const {
  for (; Context; Context = Context->Parent)
    if (Module *Sub = lookupModuleQualified(Name, Context))
      return Sub;
  return findModule(Name);
}

// AllModules owns the module, and the returned pointer stays good as the list grows, because only
// the unique_ptr can move. A top-level module cannot be found by name until registerTopLevel has
// run.
Module *ModuleMap::makeModule(StringRef Name, SourceLocation Loc,
                              Module *Parent, bool IsFramework,
                              bool IsExplicit) {
  AllModules.push_back(std::make_unique<Module>(Name, Loc, Parent, IsFramework,
                                                IsExplicit,
                                                NumCreatedModules++));
  return AllModules.back().get();
}

void ModuleMap::registerTopLevel(Module *M) {
  // addHeader, findModuleForHeader and diagnoseHeaderInclusion compare against SourceModule to
  // recognise the module being built.
  if (LangOpts.CurrentModuleName == M->Name)
    SourceModule = M;
  Modules[M->Name] = M;
  ModuleScopeIds[M] = CurrentModuleScopeId;
}

// The flags apply only to a newly created module. An existing one comes back unchanged, with false
// as the second value, even if its flags differ.
std::pair<Module *, bool> ModuleMap::findOrCreateModule(StringRef Name,
                                                        Module *Parent,
                                                        bool IsFramework,
                                                        bool IsExplicit) {
  if (Module *Sub = lookupModuleQualified(Name, Parent))
    return {Sub, false};
  Module *Result =
      makeModule(Name, SourceLocation(), Parent, IsFramework, IsExplicit);
  if (!Parent)
    registerTopLevel(Result);
  return {Result, true};
}

// The new module is not entered in Modules, so findModule keeps returning whichever module is
// registered under that name. It starts out unavailable.
Module *ModuleMap::createShadowedModule(StringRef Name, bool IsFramework,
                                        Module *ShadowingModule) {
  Module *Result = makeModule(Name, SourceLocation(), nullptr, IsFramework,
                              /*IsExplicit=*/false);
  Result->IsAvailable = false;
  Result->ShadowingModule = ShadowingModule;
  ModuleScopeIds[Result] = CurrentModuleScopeId;
  ShadowModules.push_back(Result);
  return Result;
}

// Gives 0 for a module without a recorded scope, such as a submodule made by findOrCreateModule.
unsigned ModuleMap::getModuleScopeId(Module *M) const {
  auto It = ModuleScopeIds.find(M);
  return It == ModuleScopeIds.end() ? 0 : It->second;
}

//===--- Resolving written names ------------------------------------------===//

Module *ModuleMap::resolveModuleId(const ModuleId &Id, Module *Mod,
                                   bool Complain) {
  if (Id.empty())
    return nullptr;
  // Only the first component is searched outwards from Mod; each later one must be a direct
  // submodule of the one before. There is no backtracking: for A.B, if the nearest A has no B, an
  // A further out is not tried.
  Module *Context = lookupModuleUnqualified(Id[0].first, Mod);
  if (!Context) {
    if (Complain)
      Diags.Report(Id[0].second, diag::err_mmap_missing_module_unqualified)
          << Id[0].first << Mod->getFullModuleName();
    return nullptr;
  }
  for (unsigned I = 1, N = Id.size(); I != N; ++I) {
    Module *Sub = lookupModuleQualified(Id[I].first, Context);
    if (!Sub) {
      if (Complain)
        Diags.Report(Id[I].second, diag::err_mmap_missing_module_qualified)
            << Id[I].first << Context->getFullModuleName()
            << SourceRange(Id[0].second, Id[I - 1].second);
      return nullptr;
    }
    Context = Sub;
  }
  return Context;
}

// Has three outcomes: an empty id is a bare wildcard, returned as a null module with true; a
// resolved id carries its module; a failure is the default value. resolveExports must therefore
// test both parts to tell a wildcard from a failure.
Module::ExportDecl
ModuleMap::resolveExport(Module *Mod,
                         const Module::UnresolvedExportDecl &Unresolved,
                         bool Complain) {
  if (Unresolved.Id.empty())
    return Module::ExportDecl(nullptr, true);
  Module *Context = resolveModuleId(Unresolved.Id, Mod, Complain);
  if (!Context)
    return Module::ExportDecl();
  return Module::ExportDecl(Context, Unresolved.Wildcard);
}

// The queue is moved out and cleared before the loop, because failures are pushed back onto the
// same list. A result of true means that names are left over, and a later call can retry them once
// more modules are known.
bool ModuleMap::resolveExports(Module *Mod, bool Complain) {
  auto Unresolved = std::move(Mod->UnresolvedExports);
  Mod->UnresolvedExports.clear();
  for (auto &UE : Unresolved) {
    Module::ExportDecl Export = resolveExport(Mod, UE, Complain);
    if (Export.getPointer() || Export.getInt())
      Mod->Exports.push_back(Export);
    else
      Mod->UnresolvedExports.push_back(UE);
  }
  return !Mod->UnresolvedExports.empty();
}

// Uses the same retry scheme as resolveExports. An entry that fails stays queued in its written
// form.
bool ModuleMap::resolveUses(Module *Mod, bool Complain) {
  auto Unresolved = std::move(Mod->UnresolvedDirectUses);
  Mod->UnresolvedDirectUses.clear();
  for (auto &UDU : Unresolved) {
    if (Module *DirectUse = resolveModuleId(UDU, Mod, Complain))
      Mod->DirectUses.push_back(DirectUse);
    else
      Mod->UnresolvedDirectUses.push_back(UDU);
  }
  return !Mod->UnresolvedDirectUses.empty();
}

// Uses the same retry scheme again; the message travels with the entry, whether it resolves or
// goes back to the queue.
bool ModuleMap::resolveConflicts(Module *Mod, bool Complain) {
  auto Unresolved = std::move(Mod->UnresolvedConflicts);
  Mod->UnresolvedConflicts.clear();
  for (auto &UC : Unresolved) {
    if (Module *OtherMod = resolveModuleId(UC.Id, Mod, Complain))
      Mod->Conflicts.push_back({OtherMod, UC.Message});
    else
      Mod->UnresolvedConflicts.push_back(UC);
  }
  return !Mod->UnresolvedConflicts.empty();
}

// The module named by ExportAsName may not be known yet. In that case Mod's name is filed under
// that name in PendingLinkAsModule instead of setting the flag now.
void ModuleMap::addLinkAsDependency(Module *Mod) {
  if (findModule(Mod->ExportAsName))
    Mod->UseExportAsModuleLinkName = true;
  else
    PendingLinkAsModule[Mod->ExportAsName].insert(Mod->Name);
}

const FileEntry *
ModuleMap::getContainingModuleMapFile(const Module *Mod) const {
  // Modules created by this class's own methods get an invalid location and so have no containing
  // file.
  if (Mod->DefinitionLoc.isInvalid())
    return nullptr;
  return SourceMgr.getFileEntryForID(SourceMgr.getFileID(Mod->DefinitionLoc));
}

// An inferred module is written in no module map, so the map that allowed the inference stands in
// for it. The result is null when none was recorded.
const FileEntry *ModuleMap::getModuleMapFileForUniquing(const Module *M) const {
  if (M->IsInferred) {
    auto It = InferredModuleAllowedBy.find(M);
    return It == InferredModuleAllowedBy.end() ? nullptr : It->second;
  }
  return getContainingModuleMapFile(M);
}

void ModuleMap::addAdditionalModuleMapFile(const Module *M,
                                           const FileEntry *File) {
  AdditionalModMaps[M].insert(File);
}

const oxil::SmallPtrSet<const FileEntry *, 1> *
ModuleMap::getAdditionalModuleMapFiles(const Module *M) const {
  auto It = AdditionalModMaps.find(M);
  return It == AdditionalModMaps.end() ? nullptr : &It->second;
}

//===--- Registering headers ----------------------------------------------===//

void ModuleMap::addHeader(Module *Mod, Module::Header Header,
                          ModuleHeaderRole Role, bool Imported) {
  KnownHeader KH(Mod, Role);
  KnownHeaderList &HeaderList = Headers[Header.Entry];
  // A claim that is already listed ends the call here, so neither the module's own list nor the
  // listeners see a duplicate.
  if (std::find(HeaderList.begin(), HeaderList.end(), KH) != HeaderList.end())
    return;
  HeaderList.push_back(KH);
  // Header is moved away on the next line, but the entry is still needed for the marking and the
  // listeners.
  const FileEntry *Entry = Header.Entry;
  Mod->Headers[headerRoleToKind(Role)].push_back(std::move(Header));

  // A header flagged as imported is marked only when it belongs to the module being built; one
  // that is not imported is marked in any case.
  bool IsCompilingModuleHeader =
      LangOpts.ModuleBuildKind != 0 && Mod->getTopLevelModule() == SourceModule;
  if (!Imported || IsCompilingModuleHeader)
    HeaderInfo.MarkFileModuleHeader(Entry, Role, IsCompilingModuleHeader);
  for (const auto &L : Listeners)
    L->headerAdded(Entry->getName());
}

// No claim is pushed, so without other claims findModuleForHeader meets an empty list and returns
// an empty result. Claims that other modules make on the same file still stand.
void ModuleMap::excludeHeader(Module *Mod, Module::Header Header) {
  // An entry, even an empty one, keeps umbrella directories from claiming
  // the file later.
  (void)Headers[Header.Entry];
  Mod->Headers[Module::HK_Excluded].push_back(std::move(Header));
}

// Claims the file itself and its whole directory. The directory entry is what lets
// findHeaderInUmbrellaDirs assign other files in or below it to Mod.
void ModuleMap::setUmbrellaHeader(Module *Mod, const FileEntry *UmbrellaHeader,
                                  StringRef NameAsWritten) {
  Headers[UmbrellaHeader].push_back(KnownHeader(Mod, NormalHeader));
  Mod->setUmbrellaHeader(UmbrellaHeader, NameAsWritten);
  UmbrellaDirs[UmbrellaHeader->getDir()] = Mod;
  for (const auto &L : Listeners)
    L->umbrellaHeaderAdded(&SourceMgr.getFileManager(), UmbrellaHeader);
}

// Unlike an umbrella header, a directory adds nothing to Headers. Its files get their entries one
// by one, when lookups reach them.
void ModuleMap::setUmbrellaDir(Module *Mod, const DirectoryEntry *UmbrellaDir,
                               StringRef NameAsWritten) {
  Mod->setUmbrellaDir(UmbrellaDir, NameAsWritten);
  UmbrellaDirs[UmbrellaDir] = Mod;
}

// The whole string must match, so a name with a directory part, such as sys/limits.h, does not
// count.
bool ModuleMap::isBuiltinHeader(StringRef FileName) {
  static const char *const BuiltinHeaders[] = {
      "float.h",  "iso646.h", "limits.h", "stdalign.h",
      "stdarg.h", "stdatomic.h", "stdbool.h", "stddef.h",
      "stdint.h", "tgmath.h", "unwind.h"};
  for (const char *Name : BuiltinHeaders)
    if (FileName == Name)
      return true;
  return false;
}

// Applies only to system modules outside frameworks, and only to relative names that are neither
// umbrella nor excluded headers. A module whose own directory is the builtin one is left out, as
// its ordinary lookup already leads to that directory.
bool ModuleMap::resolveAsBuiltinHeader(
    Module *Mod, const Module::UnresolvedHeaderDirective &Header) {
  if (Header.Kind == Module::HK_Excluded ||
      path::is_absolute(Header.FileName) || Mod->isPartOfFramework() ||
      !Mod->IsSystem || Header.IsUmbrella || !BuiltinIncludeDir ||
      BuiltinIncludeDir == Mod->Directory || !isBuiltinHeader(Header.FileName))
    return false;

  SmallString<128> Path;
  Path.append(BuiltinIncludeDir->getName());
  path::append(Path, Header.FileName);
  auto File = SourceMgr.getFileManager().getFile(Path);
  if (!File)
    return false;
  Module::Header H = {Path.str().str(), *File};
  addHeader(Mod, std::move(H), headerKindToRole(Header.Kind));
  return true;
}

void ModuleMap::addUnresolvedHeader(Module *Mod,
                                    Module::UnresolvedHeaderDirective Header,
                                    bool &NeedsFramework) {
  // 1. A builtin header serves in place of the module's own, which becomes
  // textual.
  if (resolveAsBuiltinHeader(Mod, Header)) {
    // The textual bit is added to the role and other bits are kept. A private header (kind 2, role
    // 1) becomes role 1 | 2 = 3, which maps back to kind 3, private textual.
    Header.Kind = headerRoleToKind(static_cast<ModuleHeaderRole>(
        headerKindToRole(Header.Kind) | TextualHeader));
    Header.HasBuiltinHeader = true;
  }

  // 2. Size or time hints defer the lookup until a matching file shows up.
  if ((Header.Size || Header.ModTime) && !Header.IsUmbrella &&
      Header.Kind != Module::HK_Excluded) {
    // The module is filed under one key only, the time if both hints are given. findHeader later
    // checks both hints against the file.
    if (Header.ModTime)
      LazyHeadersByModTime[*Header.ModTime].push_back(Mod);
    else
      LazyHeadersBySize[*Header.Size].push_back(Mod);
    Mod->UnresolvedHeaders.push_back(std::move(Header));
    return;
  }

  // 3. Everything else is looked up now.
  resolveHeader(Mod, Header, NeedsFramework);
}

void ModuleMap::resolveHeader(Module *Mod,
                              const Module::UnresolvedHeaderDirective &Header,
                              bool &NeedsFramework) {
  SmallString<128> RelativePathName;
  if (const FileEntry *File =
          findHeader(Mod, Header, RelativePathName, NeedsFramework)) {
    if (Header.IsUmbrella) {
      const DirectoryEntry *UmbrellaDir = File->getDir();
      // operator[] inserts a null module for a new directory, but the else branch replaces it at
      // once through setUmbrellaHeader. That matters because the directory lookups dereference the
      // module they find.
      if (Module *UmbrellaMod = UmbrellaDirs[UmbrellaDir])
        Diags.Report(Header.FileNameLoc, diag::err_mmap_umbrella_clash)
            << UmbrellaMod->getFullModuleName();
      else
        setUmbrellaHeader(Mod, File, RelativePathName.str());
    } else {
      Module::Header H = {RelativePathName.str().str(), File};
      if (Header.Kind == Module::HK_Excluded)
        excludeHeader(Mod, std::move(H));
      else
        addHeader(Mod, std::move(H), headerKindToRole(Header.Kind));
    }
  } else if (Header.HasBuiltinHeader && !Header.Size && !Header.ModTime) {
    // The builtin header serves alone.
  } else if (Header.Kind == Module::HK_Excluded) {
    // Excluded headers are optional.
  } else {
    Mod->MissingHeaders.push_back(Header);
    // A header with size or time hints only records itself as missing.
    if (!Header.Size && !Header.ModTime)
      Mod->markUnavailable(/*MissingRequirement=*/false);
  }
}

// Tries Headers first, then PrivateHeaders. FullPath must come in as the module's directory and
// RelativePath empty, since the relative path is built up here and then appended whole to
// FullPath. On success both describe the file found.
bool ModuleMap::findFrameworkHeader(
    Module *M, const Module::UnresolvedHeaderDirective &Header,
    SmallVectorImpl<char> &FullPath, SmallVectorImpl<char> &RelativePath,
    const FileEntry *&Result) {
  FileManager &FM = SourceMgr.getFileManager();
  auto GetFile = [&](StringRef Path) -> const FileEntry * {
    auto File = FM.getFile(Path);
    if (!File)
      return nullptr;
    // A file that differs from a given size or time hint counts as not found.
    if ((Header.Size && (*File)->getSize() != *Header.Size) ||
        (Header.ModTime && (*File)->getModificationTime() != *Header.ModTime))
      return nullptr;
    return *File;
  };

  unsigned FullPathLength = FullPath.size();
  // Names are collected from the innermost framework outwards. For Inner inside Outer, Paths is
  // {Inner, Outer}; the loop runs once, with I = 2, and appends Frameworks/Inner.framework.
  SmallVector<StringRef, 2> Paths;
  for (Module *Mod = M; Mod; Mod = Mod->Parent)
    if (Mod->IsFramework)
      Paths.push_back(Mod->Name);
  // The outermost framework is the directory itself; the ones inside are
  // nested under Frameworks.
  for (unsigned I = Paths.size(); I > 1; --I)
    path::append(RelativePath, "Frameworks", Paths[I - 2] + ".framework");
  unsigned RelativePathLength = RelativePath.size();

  path::append(RelativePath, "Headers", Header.FileName);
  path::append(FullPath, StringRef(RelativePath.data(), RelativePath.size()));
  if ((Result = GetFile(StringRef(FullPath.data(), FullPath.size()))))
    return true;

  // A framework module named Private keeps its private headers directly
  // under PrivateHeaders.
  if (M->IsFramework && M->Name == "Private")
    RelativePath.clear();
  else
    RelativePath.resize(RelativePathLength);
  // The first attempt has appended its own path, so FullPath is cut back to the module's directory
  // before the second.
  FullPath.resize(FullPathLength);
  path::append(RelativePath, "PrivateHeaders", Header.FileName);
  path::append(FullPath, StringRef(RelativePath.data(), RelativePath.size()));
  Result = GetFile(StringRef(FullPath.data(), FullPath.size()));
  return Result != nullptr;
}

// On success RelativePathName holds the name to store with the header, or the full name if an
// absolute one was written. NeedsFramework is only ever set to true here, so the caller has to
// initialise it.
const FileEntry *
ModuleMap::findHeader(Module *M,
                      const Module::UnresolvedHeaderDirective &Header,
                      SmallVectorImpl<char> &RelativePathName,
                      bool &NeedsFramework) {
  FileManager &FM = SourceMgr.getFileManager();
  auto GetFile = [&](StringRef Path) -> const FileEntry * {
    auto File = FM.getFile(Path);
    if (!File)
      return nullptr;
    // Both hints are tested again here, because a deferred module was filed under only one of
    // them.
    if ((Header.Size && (*File)->getSize() != *Header.Size) ||
        (Header.ModTime && (*File)->getModificationTime() != *Header.ModTime))
      return nullptr;
    return *File;
  };

  // 1. An absolute name is taken as it stands.
  if (path::is_absolute(Header.FileName)) {
    RelativePathName.clear();
    RelativePathName.append(Header.FileName.begin(), Header.FileName.end());
    return GetFile(Header.FileName);
  }

  SmallString<128> FullPathName(M->Directory->getName());
  const FileEntry *Result = nullptr;

  // 2. Headers of a framework module live in its Headers directories.
  if (M->isPartOfFramework()) {
    // The returned bool can be ignored, since Result is null when both attempts fail.
    findFrameworkHeader(M, Header, FullPathName, RelativePathName, Result);
    return Result;
  }

  // 3. Otherwise the name is relative to the module's directory.
  path::append(RelativePathName, Header.FileName);
  path::append(FullPathName,
               StringRef(RelativePathName.data(), RelativePathName.size()));
  if ((Result = GetFile(FullPathName)))
    return Result;

  // A module in a framework directory declared without "framework" would
  // have found its header there.
  if (M->Directory->getName().endswith(".framework")) {
    FullPathName.assign(M->Directory->getName());
    RelativePathName.clear();
    const FileEntry *FrameworkResult = nullptr;
    if (findFrameworkHeader(M, Header, FullPathName, RelativePathName,
                            FrameworkResult)) {
      Diags.Report(Header.FileNameLoc,
                   diag::warn_mmap_incomplete_framework_module_declaration)
          << Header.FileName << M->getFullModuleName();
      // The file found this way is not returned. The header still counts as not found, and the
      // flag tells the caller that the declaration lacks "framework".
      NeedsFramework = true;
    }
  }
  return nullptr;
}

// Const because the availability queries call it, although resolving registers headers and can
// mark the module unavailable. The queue is emptied first, so each waiting directive is handled
// once.
void ModuleMap::resolveHeaderDirectives(Module *Mod) const {
  auto Unresolved = std::move(Mod->UnresolvedHeaders);
  Mod->UnresolvedHeaders.clear();
  for (auto &Header : Unresolved) {
    bool NeedsFramework = false;
    const_cast<ModuleMap *>(this)->resolveHeader(Mod, Header, NeedsFramework);
  }
}

void ModuleMap::resolveLazy(
    oxil::DenseMap<int64_t, SmallVector<Module *, 1>> &Map, int64_t Key) const {
  auto It = Map.find(Key);
  if (It == Map.end())
    return;
  // The list is moved out and its entry erased before anything is resolved, so the loop does not
  // depend on the map. The map stores modules, not headers: one matching file resolves all waiting
  // headers of each module under its key.
  SmallVector<Module *, 1> Mods = std::move(It->second);
  Map.erase(It);
  for (Module *M : Mods)
    resolveHeaderDirectives(M);
}

void ModuleMap::resolveHeaderDirectives(const FileEntry *File) const {
  // A deferred header is filed in only one of the two maps, so both have to be tried.
  resolveLazy(LazyHeadersBySize, File->getSize());
  resolveLazy(LazyHeadersByModTime, File->getModificationTime());
}

//===--- Which module a header belongs to ---------------------------------===//

const ModuleMap::KnownHeaderList *
ModuleMap::findKnownHeader(const FileEntry *File) {
  // This must come before the find, because the file's only claim may still be waiting in a
  // deferred directive.
  resolveHeaderDirectives(File);
  auto Known = Headers.find(File);
  if (Known == Headers.end() && HeaderInfo.getHeaderSearchOpts()
                                    .SearchModuleMapsImplicitly &&
      File->getDir() == BuiltinIncludeDir &&
      isBuiltinHeader(path::filename(File->getName()))) {
    // Loading the system module maps can register the file, hence the second find.
    HeaderInfo.loadTopLevelSystemModules();
    Known = Headers.find(File);
  }
  return Known == Headers.end() ? nullptr : &Known->second;
}

// Whether New is a better claim on a header than Old. Only a gain in
// availability counts, so a public claim of an unavailable module still
// beats a private claim of an available one.
static bool isBetterKnownHeader(const ModuleMap::KnownHeader &New,
                                const ModuleMap::KnownHeader &Old) {
  if (New.getModule()->isAvailable() && !Old.getModule()->isAvailable())
    return true;
  bool NewPrivate = New.getRole() & ModuleMap::PrivateHeader;
  bool OldPrivate = Old.getRole() & ModuleMap::PrivateHeader;
  if (NewPrivate != OldPrivate)
    return !NewPrivate;
  // A tie gives false, so findModuleForHeader keeps the claim that was registered first.
  return Old.isTextualModuleHeader() && !New.isTextualModuleHeader();
}

ModuleMap::KnownHeader ModuleMap::findModuleForHeader(const FileEntry *File,
                                                      bool AllowTextual) {
  auto MakeResult = [&](KnownHeader R) -> KnownHeader {
    if (!AllowTextual && R.isTextualModuleHeader())
      return KnownHeader();
    return R;
  };

  if (const KnownHeaderList *Known = findKnownHeader(File)) {
    KnownHeader Result;
    for (const KnownHeader &H : *Known) {
      // A claim by the module being built wins outright, whatever its role or availability.
      // MakeResult may still turn a textual one into an empty result.
      if (H.getModule()->getTopLevelModule() == SourceModule)
        return MakeResult(H);
      if (!Result || isBetterKnownHeader(H, Result))
        Result = H;
    }
    return MakeResult(Result);
  }
  // Reached only when the file has no entry at all. An excluded file has one and has been answered
  // above.
  return MakeResult(findOrCreateModuleForHeaderInUmbrellaDir(File));
}

// IntermediateDirs receives the directories without an umbrella, starting with the file's own and
// going upwards. It is of use only together with a non-empty result; after a failed search it
// holds every directory walked.
ModuleMap::KnownHeader ModuleMap::findHeaderInUmbrellaDirs(
    const FileEntry *File,
    SmallVectorImpl<const DirectoryEntry *> &IntermediateDirs) {
  if (UmbrellaDirs.empty())
    return KnownHeader();
  FileManager &FM = SourceMgr.getFileManager();
  const DirectoryEntry *Dir = File->getDir();
  // Walk the real names, so that links to an umbrella directory count.
  StringRef DirName = FM.getCanonicalName(Dir);
  for (;;) {
    auto KnownDir = UmbrellaDirs.find(Dir);
    if (KnownDir != UmbrellaDirs.end())
      return KnownHeader(KnownDir->second, NormalHeader);
    IntermediateDirs.push_back(Dir);
    // The name is shortened and then turned back into a directory entry. The walk ends when no
    // parent is left or a parent cannot be opened.
    DirName = path::parent_path(DirName);
    if (DirName.empty())
      break;
    auto Parent = FM.getDirectory(DirName);
    if (!Parent)
      break;
    Dir = *Parent;
  }
  return KnownHeader();
}

// Found may be a submodule recorded for a subdirectory, so the inference settings have to come
// from the nearest module, itself or an ancestor, that has an umbrella directory. If there is
// none, the outermost ancestor is returned.
Module *ModuleMap::findUmbrellaModule(Module *Found) const {
  Module *UmbrellaModule = Found;
  while (!UmbrellaModule->getUmbrellaDir() && UmbrellaModule->Parent)
    UmbrellaModule = UmbrellaModule->Parent;
  return UmbrellaModule;
}

// Suppose module M has the umbrella directory /inc and the file is /inc/a/b/x.h. SkippedDirs is
// then {/inc/a/b, /inc/a}; read backwards it gives M.a and M.a.b, and the file adds M.a.b.x. A
// later file in /inc/a/b starts at M.a.b straight away.
ModuleMap::KnownHeader
ModuleMap::findOrCreateModuleForHeaderInUmbrellaDir(const FileEntry *File) {
  // 1. The module whose umbrella covers the file.
  SmallVector<const DirectoryEntry *, 2> SkippedDirs;
  KnownHeader H = findHeaderInUmbrellaDirs(File, SkippedDirs);
  if (!H)
    return KnownHeader();
  Module *Result = H.getModule();

  // 2. The module that carries the umbrella directory.
  Module *UmbrellaModule = findUmbrellaModule(Result);

  if (UmbrellaModule->InferSubmodules) {
    // 3. Submodules for each directory on the way down, then the file.
    const FileEntry *UmbrellaModuleMap =
        getModuleMapFileForUniquing(UmbrellaModule);
    bool Explicit = UmbrellaModule->InferExplicitSubmodules;
    // Each call goes one level deeper: Result is the parent on entry and the submodule afterwards.
    // The order of the calls therefore decides the nesting.
    auto Infer = [&](StringRef Stem) {
      SmallString<32> NameBuf;
      StringRef Name = sanitizeFilenameAsIdentifier(Stem, NameBuf);
      Result = findOrCreateModule(Name, Result, /*IsFramework=*/false,
                                  Explicit).first;
      InferredModuleAllowedBy[Result] = UmbrellaModuleMap;
      Result->IsInferred = true;
      // The test for an empty list keeps a submodule that is visited again from collecting a
      // second wildcard.
      if (UmbrellaModule->InferExportWildcard && Result->Exports.empty())
        Result->Exports.push_back(Module::ExportDecl(nullptr, true));
    };
    for (unsigned I = SkippedDirs.size(); I != 0; --I) {
      Infer(path::stem(SkippedDirs[I - 1]->getName()));
      UmbrellaDirs[SkippedDirs[I - 1]] = Result;
    }
    Infer(path::stem(File->getName()));
    Result->TopHeaders.insert(File);
  } else {
    // 4. The directories walked belong to the found module.
    for (const DirectoryEntry *Dir : SkippedDirs)
      UmbrellaDirs[Dir] = Result;
  }

  // 5. Remember the answer.
  KnownHeader Header(Result, NormalHeader);
  Headers[File].push_back(Header);
  return Header;
}

// With a requesting module, only unavailability inside that module counts; without one, it counts
// anywhere.
bool ModuleMap::isUnavailableFor(const Module *M,
                                 const Module *Requesting) const {
  return !M->isAvailable() && (!Requesting || M->isSubModuleOf(Requesting));
}

bool ModuleMap::isHeaderInUnavailableModule(const FileEntry *Header) const {
  return isHeaderUnavailableInModule(Header, nullptr);
}

// Follows the same steps as findModuleForHeader but creates no submodules and records no
// directories, though it does resolve deferred headers. A file that neither a claim nor an
// umbrella directory covers gives false.
bool ModuleMap::isHeaderUnavailableInModule(
    const FileEntry *Header, const Module *RequestingModule) const {
  resolveHeaderDirectives(Header);
  auto Known = Headers.find(Header);
  if (Known != Headers.end()) {
    for (const KnownHeader &H : Known->second) {
      // A single available claim that qualifies settles the answer as false. With a requesting
      // module the claim must come from inside it; without one, a plain textual claim is not
      // enough.
      if (!H.getModule()->isAvailable())
        continue;
      if (RequestingModule ? H.getModule()->isSubModuleOf(RequestingModule)
                           : H.getRole() != TextualHeader)
        return false;
    }
    // An excluded file with no claims ends here as well, because its list is empty.
    return true;
  }

  FileManager &FM = SourceMgr.getFileManager();
  const DirectoryEntry *Dir = Header->getDir();
  SmallVector<const DirectoryEntry *, 2> SkippedDirs;
  StringRef DirName = Dir->getName();
  for (;;) {
    auto KnownDir = UmbrellaDirs.find(Dir);
    if (KnownDir != UmbrellaDirs.end()) {
      Module *Found = KnownDir->second;
      if (isUnavailableFor(Found, RequestingModule))
        return true;

      Module *UmbrellaModule = findUmbrellaModule(Found);
      if (UmbrellaModule->InferSubmodules) {
        // Repeats the naming that findOrCreateModuleForHeaderInUmbrellaDir uses, outermost
        // directory first. A level that has no module yet gives false, since nothing there can
        // have been marked unavailable.
        for (unsigned I = SkippedDirs.size(); I != 0; --I) {
          SmallString<32> NameBuf;
          StringRef Name = sanitizeFilenameAsIdentifier(
              path::stem(SkippedDirs[I - 1]->getName()), NameBuf);
          Found = lookupModuleQualified(Name, Found);
          if (!Found)
            return false;
          if (isUnavailableFor(Found, RequestingModule))
            return true;
        }
        SmallString<32> NameBuf;
        StringRef Name = sanitizeFilenameAsIdentifier(
            path::stem(Header->getName()), NameBuf);
        Found = lookupModuleQualified(Name, Found);
        if (!Found)
          return false;
      }
      return isUnavailableFor(Found, RequestingModule);
    }
    SkippedDirs.push_back(Dir);
    DirName = path::parent_path(DirName);
    if (DirName.empty())
      break;
    auto Parent = FM.getDirectory(DirName);
    if (!Parent)
      break;
    Dir = *Parent;
  }
  return false;
}

// Issues at most one diagnostic per call. One acceptable claim silences everything; otherwise a
// private claim is reported ahead of an undeclared use, and files that no module claims come last.
void ModuleMap::diagnoseHeaderInclusion(Module *RequestingModule,
                                        bool RequestingModuleIsModuleInterface,
                                        SourceLocation FilenameLoc,
                                        StringRef Filename,
                                        const FileEntry *File) {
  // 1. Only includes made from the module being built are judged.
  const Module *RequestingTop =
      RequestingModule ? RequestingModule->getTopLevelModule() : nullptr;
  // Null equals null in the comparison below, so an include from outside any module is still
  // judged when there is no source module.
  const Module *SourceTop =
      SourceModule ? SourceModule->getTopLevelModule() : nullptr;
  if (RequestingTop != SourceTop)
    return;

  // 2. The requesting module's declarations must be complete.
  if (RequestingModule) {
    // Uses that are still queued would be invisible to directlyUses below. Names that fail to
    // resolve are not reported from here.
    resolveUses(RequestingModule, /*Complain=*/false);
    resolveHeaderDirectives(RequestingModule);
  }

  // 3. A known file: private, not used, or fine.
  bool Excluded = false;
  KnownHeader Private;
  KnownHeader NotUsed;
  auto Known = Headers.find(File);
  if (Known != Headers.end()) {
    for (const KnownHeader &Header : Known->second) {
      // A refused claim does not end the loop, because another module may offer the same header
      // acceptably.
      if (!Header.isAccessibleFrom(RequestingModule)) {
        Private = Header;
        continue;
      }
      if (RequestingModule && LangOpts.ModuleUsesDeclared &&
          !RequestingModule->directlyUses(Header.getModule())) {
        NotUsed = Header;
        continue;
      }
      return;
    }
    // No claim was accepted. If the list was empty, neither Private nor NotUsed is set and the
    // file passes without a diagnostic.
    Excluded = true;
  }
  if (Private) {
    Diags.Report(FilenameLoc, diag::err_mmap_private_header) << Filename;
    return;
  }
  if (NotUsed) {
    // NotUsed is set only when RequestingModule is non-null, so the dereference here holds.
    Diags.Report(FilenameLoc, diag::err_mmap_undeclared_use)
        << RequestingModule->getTopLevelModule()->Name << Filename;
    return;
  }
  if (Excluded)
    return;

  // 4. A file no module claims.
  SmallVector<const DirectoryEntry *, 2> SkippedDirs;
  // Coverage by an umbrella directory is enough here; no submodule is created for the file.
  if (findHeaderInUmbrellaDirs(File, SkippedDirs) || !RequestingModule)
    return;
  if (LangOpts.ModuleUsesStrict) {
    Diags.Report(FilenameLoc, diag::err_mmap_undeclared_use)
        << RequestingModule->getTopLevelModule()->Name << Filename;
    return;
  }
  // Without the strict option this is only a warning, and only for includes from a module's
  // interface while a module is being built.
  if (RequestingModuleIsModuleInterface && LangOpts.ModuleBuildKind != 0) {
    unsigned DiagID = RequestingModule->getTopLevelModule()->IsFramework
                          ? diag::warn_non_modular_include_in_framework_module
                          : diag::warn_non_modular_include_in_module;
    Diags.Report(FilenameLoc, DiagID)
        << RequestingModule->getFullModuleName() << File->getName();
  }
}

//===--- Inferring framework modules --------------------------------------===//

const ModuleMap::InferredDirectory *
ModuleMap::getInferredDirectory(const DirectoryEntry *Dir) const {
  auto It = InferredDirectories.find(Dir);
  return It == InferredDirectories.end() ? nullptr : &It->second;
}

Module *ModuleMap::inferFrameworkModule(const DirectoryEntry *FrameworkDir,
                                        bool IsSystem, Module *Parent) {
  Attributes Attrs;
  Attrs.IsSystem = IsSystem;
  return inferFrameworkModule(FrameworkDir, Attrs, Parent);
}

// Returns the existing module if the name is known, and null if inference is not permitted or the
// umbrella header is absent. Attrs is a copy: it picks up the attributes inferred for the parent
// directory and is then passed on, so subframeworks receive them too.
Module *ModuleMap::inferFrameworkModule(const DirectoryEntry *FrameworkDir,
                                        Attributes Attrs, Module *Parent) {
  FileManager &FileMgr = SourceMgr.getFileManager();

  // 1. The name comes from the framework directory's real name.
  StringRef FrameworkDirName = FileMgr.getCanonicalName(FrameworkDir);
  SmallString<32> ModuleNameStorage;
  StringRef ModuleName = sanitizeFilenameAsIdentifier(
      path::stem(FrameworkDirName), ModuleNameStorage);
  if (Module *Mod = lookupModuleQualified(ModuleName, Parent))
    return Mod;

  const FileEntry *ModuleMapFile = nullptr;
  if (!Parent) {
    // 2. A top-level framework needs its parent directory's permission.
    StringRef ParentName = path::parent_path(FrameworkDirName);
    if (ParentName.empty())
      return nullptr;
    auto ParentDir = FileMgr.getDirectory(ParentName);
    if (!ParentDir)
      return nullptr;
    auto Inferred = InferredDirectories.find(*ParentDir);
    // The answer for a parent directory is remembered even when it is negative: an empty entry is
    // stored, so the module map is not searched for again.
    if (Inferred == InferredDirectories.end()) {
      bool IsFrameworkDir = ParentName.endswith(".framework");
      if (const FileEntry *ModMapFile =
              HeaderInfo.lookupModuleMapFile(*ParentDir, IsFrameworkDir))
        parseModuleMapFile(ModMapFile, Attrs.IsSystem, *ParentDir);
      // Parsing the module map may have added the entry, so the earlier iterator cannot be relied
      // on.
      Inferred = InferredDirectories.find(*ParentDir);
      if (Inferred == InferredDirectories.end())
        Inferred = InferredDirectories.insert({*ParentDir, InferredDirectory()})
                       .first;
    }
    const InferredDirectory &Entry = Inferred->second;
    if (!Entry.InferModules)
      return nullptr;
    StringRef Stem = path::stem(FrameworkDirName);
    // Exclusions are compared with the directory's stem before sanitizing, so Foo-Bar.framework is
    // excluded as Foo-Bar, not as Foo_Bar.
    for (const std::string &Excluded : Entry.ExcludedModules)
      if (Excluded == Stem)
        return nullptr;
    Attrs.IsSystem |= Entry.InferredAttributes.IsSystem;
    Attrs.IsExternC |= Entry.InferredAttributes.IsExternC;
    Attrs.IsExhaustive |= Entry.InferredAttributes.IsExhaustive;
    Attrs.NoUndeclaredIncludes |=
        Entry.InferredAttributes.NoUndeclaredIncludes;
    ModuleMapFile = Entry.ModuleMapFile;
  } else {
    // 3. A subframework is allowed by its parent's map.
    ModuleMapFile = getModuleMapFileForUniquing(Parent);
  }

  // 4. The umbrella header is required.
  SmallString<128> UmbrellaName(FrameworkDir->getName());
  path::append(UmbrellaName, "Headers", ModuleName + ".h");
  auto UmbrellaHeader = FileMgr.getFile(UmbrellaName);
  if (!UmbrellaHeader)
    return nullptr;

  // 5. The module.
  Module *Result = makeModule(ModuleName, SourceLocation(), Parent,
                              /*IsFramework=*/true, /*IsExplicit=*/false);
  InferredModuleAllowedBy[Result] = ModuleMapFile;
  Result->IsInferred = true;
  // A subframework is reached through its parent, so only a top-level framework is entered by
  // name.
  if (!Parent)
    registerTopLevel(Result);
  // Attributes are only added here; a flag that the new module already carries is kept.
  Result->IsSystem |= Attrs.IsSystem;
  Result->IsExternC |= Attrs.IsExternC;
  Result->ConfigMacrosExhaustive |= Attrs.IsExhaustive;
  Result->NoUndeclaredIncludes |= Attrs.NoUndeclaredIncludes;
  Result->Directory = FrameworkDir;

  // 6. Everything under the umbrella, each header its own submodule.
  setUmbrellaHeader(Result, *UmbrellaHeader, (ModuleName + ".h").str());
  Result->Exports.push_back(Module::ExportDecl(nullptr, true));
  // No submodule is made now. These two settings let findOrCreateModuleForHeaderInUmbrellaDir
  // create one, with a wildcard export, when a header is first looked up.
  Result->InferSubmodules = true;
  Result->InferExportWildcard = true;

  // 7. Subframeworks that really live inside this framework.
  std::error_code EC;
  SmallString<128> SubframeworksDirName(FrameworkDir->getName());
  path::append(SubframeworksDirName, "Frameworks");
  path::native(SubframeworksDirName);
  oxil::vfs::FileSystem &FS = FileMgr.getVirtualFileSystem();
  // A Frameworks directory that cannot be read just ends the loop, since an error in EC is not
  // reported.
  for (oxil::vfs::directory_iterator
           Dir = FS.dir_begin(SubframeworksDirName, EC),
           DirEnd;
       Dir != DirEnd && !EC; Dir.increment(EC)) {
    if (!StringRef(Dir->path()).endswith(".framework"))
      continue;
    auto SubframeworkDir = FileMgr.getDirectory(Dir->path());
    if (!SubframeworkDir)
      continue;
    // A link to a framework elsewhere is no subframework.
    StringRef SubframeworkDirName =
        FileMgr.getCanonicalName(*SubframeworkDir);
    bool FoundParent = false;
    for (;;) {
      // Climbs the real path until it meets this framework. From
      // Outer.framework/Frameworks/Inner.framework the second step reaches Outer.framework and
      // matches. A parent that cannot be opened is passed over; only running out of parents ends
      // the search.
      SubframeworkDirName = path::parent_path(SubframeworkDirName);
      if (SubframeworkDirName.empty())
        break;
      auto SubDir = FileMgr.getDirectory(SubframeworkDirName);
      if (SubDir && *SubDir == FrameworkDir) {
        FoundParent = true;
        break;
      }
    }
    if (!FoundParent)
      continue;
    // The recursion also finds frameworks nested deeper. Its result is ignored, because a
    // subframework without an umbrella header is simply left out.
    inferFrameworkModule(*SubframeworkDir, Attrs, Result);
  }

  // 8. A top-level framework links against its library.
  if (!Result->isSubFramework())
    inferFrameworkLink(Result, FrameworkDir, FileMgr);
  return Result;
}

// Looks in the framework directory for a file named after the module, trying the listed extensions
// in turn. The first hit adds one link entry; with no hit the module gets none.
void ModuleMap::inferFrameworkLink(Module *Mod,
                                   const DirectoryEntry *FrameworkDir,
                                   FileManager &FileMgr) {
  SmallString<128> LibName(FrameworkDir->getName());
  path::append(LibName, Mod->Name);
  for (const char *Extension : {"", ".tbd"}) {
    path::replace_extension(LibName, Extension);
    if (FileMgr.getFile(LibName)) {
      Mod->LinkLibraries.push_back({Mod->Name, /*IsFramework=*/true});
      return;
    }
  }
}

// The keyword spellings and their aliases, which a module name may not be.
static bool isKeywordSpelling(StringRef Name) {
  // The list is generated from Keywords.def, so a keyword or alias added there is covered here
  // without a change. Only the spelling is used.
  static const char *const Spellings[] = {
#define KEYWORD(X, MASK) #X,
#define ALIAS(X, KIND, MASK) #X,
#include "basic/Keywords.def"
  };
  for (const char *S : Spellings)
    if (Name == S)
      return true;
  return false;
}

// Plain range tests do not depend on the locale. Bytes outside ASCII fail them, so a two-byte
// UTF-8 character ends up as two underscores in a sanitized name.
static bool isAsciiLetterDigitOrUnderscore(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') ||
         (C >= '0' && C <= '9') || C == '_';
}

// The result points into either the storage of Name or Buffer, so both must outlive it. Different
// names can become equal: a-b and a+b both give a_b, and findOrCreateModule then returns one
// module for both.
StringRef
ModuleMap::sanitizeFilenameAsIdentifier(StringRef Name,
                                        SmallVectorImpl<char> &Buffer) {
  // 1. Nothing to do for an empty name.
  if (Name.empty())
    return Name;

  // 2. Replace what cannot stand in an identifier.
  if (!isValidIdentifier(Name)) {
    Buffer.clear();
    // The underscore goes in front of the digit instead of replacing it: 3d-view becomes _3d_view.
    if (Name[0] >= '0' && Name[0] <= '9')
      Buffer.push_back('_');
    for (char C : Name)
      Buffer.push_back(isAsciiLetterDigitOrUnderscore(C) ? C : '_');
    Name = StringRef(Buffer.data(), Buffer.size());
  }

  // 3. A keyword gets underscores until it is none.
  while (isKeywordSpelling(Name)) {
    // Name may already be the content of Buffer, from step 2 or an earlier round. Clearing the
    // buffer then would destroy the characters Name points at, so they are copied only when they
    // lie elsewhere.
    if (Name.data() != Buffer.data() || Name.size() != Buffer.size()) {
      Buffer.clear();
      Buffer.append(Name.begin(), Name.end());
    }
    Buffer.push_back('_');
    // The push may have moved the buffer's storage, so Name is rebuilt from it. The longer name is
    // then tested again.
    Name = StringRef(Buffer.data(), Buffer.size());
  }

  // 4. The answer.
  return Name;
}
