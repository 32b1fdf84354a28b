//===- ModuleMap.h - The registry of modules and their headers -*- C++ -*-===//
//
// The module map owns every module (basic/Module.h), knows which modules
// claim each header and in which role, maps umbrella directories to their
// modules, infers framework modules and umbrella submodules, and judges
// includes made from inside a module. Module-map files are read into it by
// the parser in ModuleMapParser.cpp; header search (HeaderSearch.h) asks it
// which module a header belongs to.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_MODULEMAP_H
#define QUORL_LEX_MODULEMAP_H

#include "basic/LangOptions.h"
#include "basic/Module.h"
#include "basic/SourceLocation.h"
#include "support/DenseMap.h"
#include "support/Optional.h"
#include "support/PointerIntPair.h"
#include "support/SmallPtrSet.h"
#include "support/SmallString.h"
#include "support/SmallVector.h"
#include "support/StringMap.h"
#include "support/StringRef.h"
#include "support/StringSet.h"

#include <memory>
#include <utility>
#include <vector>

namespace quorl {

class DiagnosticsEngine;
class DirectoryEntry;
class FileEntry;
class FileManager;
class HeaderSearch;
class SourceManager;
class TargetInfo;

/// Told about module-map files and headers as the module map learns them.
class ModuleMapListener {
public:
  virtual ~ModuleMapListener();
  /// A module-map file has been parsed.
  virtual void moduleMapFileParsed(SourceLocation /*Start*/,
                                   const FileEntry & /*File*/,
                                   bool /*IsSystem*/) {}
  /// A header file has become part of some module.
  virtual void headerAdded(oxil::StringRef /*FileName*/) {}
  /// A module got an umbrella header.
  virtual void umbrellaHeaderAdded(FileManager * /*FileMgr*/,
                                   const FileEntry * /*Header*/) {}
};

class ModuleMap {
public:
  /// How a module uses a header: bit 0 private, bit 1 textual.
  enum ModuleHeaderRole {
    NormalHeader = 0x0,
    PrivateHeader = 0x1,
    TextualHeader = 0x2,
  };
  static constexpr ModuleHeaderRole Normal = NormalHeader;
  static constexpr ModuleHeaderRole Private = PrivateHeader;
  static constexpr ModuleHeaderRole Textual = TextualHeader;
  static constexpr ModuleHeaderRole PrivateTextual =
      static_cast<ModuleHeaderRole>(PrivateHeader | TextualHeader);

  /// The role of a header kind; excluded headers have none.
  static ModuleHeaderRole headerKindToRole(Module::HeaderKind Kind);
  static Module::HeaderKind headerRoleToKind(ModuleHeaderRole Role);

  /// A module together with the role in which it claims a header; an
  /// empty value has no module.
  class KnownHeader {
  public:
    KnownHeader() : Storage(nullptr, NormalHeader) {}
    KnownHeader(Module *M, ModuleHeaderRole Role) : Storage(M, Role) {}

    friend bool operator==(const KnownHeader &A, const KnownHeader &B) {
      return A.Storage == B.Storage;
    }
    friend bool operator!=(const KnownHeader &A, const KnownHeader &B) {
      return !(A == B);
    }

    Module *getModule() const { return Storage.getPointer(); }
    ModuleHeaderRole getRole() const { return Storage.getInt(); }
    bool isTextualModuleHeader() const { return getRole() & TextualHeader; }
    /// Whether code in Requesting may include the header.
    bool isAccessibleFrom(Module *Requesting) const {
      if (!(getRole() & PrivateHeader))
        return true;
      return Requesting && Requesting->getTopLevelModule() ==
                               getModule()->getTopLevelModule();
    }
    explicit operator bool() const { return Storage.getPointer() != nullptr; }

  private:
    oxil::PointerIntPair<Module *, 2, ModuleHeaderRole> Storage;
  };

  /// The attributes of a module declaration, one bit each.
  struct Attributes {
    unsigned IsSystem : 1;
    unsigned IsExternC : 1;
    unsigned IsExhaustive : 1;
    unsigned NoUndeclaredIncludes : 1;
    Attributes()
        : IsSystem(false), IsExternC(false), IsExhaustive(false),
          NoUndeclaredIncludes(false) {}
  };

  /// What a directory allows to be inferred as framework modules.
  struct InferredDirectory {
    bool InferModules = false;
    Attributes InferredAttributes;
    const FileEntry *ModuleMapFile = nullptr; ///< the allowing map
    oxil::SmallVector<std::string, 2> ExcludedModules;
  };

  using KnownHeaderList = oxil::SmallVector<KnownHeader, 1>;
  using HeadersMap = oxil::DenseMap<const FileEntry *, KnownHeaderList>;

  ModuleMap(SourceManager &SourceMgr, DiagnosticsEngine &Diags,
            const LangOptions &LangOpts, const TargetInfo *Target,
            HeaderSearch &HeaderInfo);
  ModuleMap(const ModuleMap &) = delete;
  ModuleMap &operator=(const ModuleMap &) = delete;
  ~ModuleMap();

  // Set-up.
  void setTarget(const TargetInfo &T) { Target = &T; }
  void setBuiltinIncludeDir(const DirectoryEntry *Dir) {
    BuiltinIncludeDir = Dir;
  }
  const DirectoryEntry *getBuiltinDir() const { return BuiltinIncludeDir; }
  void addModuleMapListener(std::unique_ptr<ModuleMapListener> L) {
    Listeners.push_back(std::move(L));
  }
  /// Starts a new scope: a later top-level definition of a module made in
  /// an earlier scope shadows it instead of redefining it.
  void finishModuleDeclarationScope() { ++CurrentModuleScopeId; }

  // Modules.

  Module *findModule(oxil::StringRef Name) const;
  Module *lookupModuleQualified(oxil::StringRef Name, Module *Context) const;
  Module *lookupModuleUnqualified(oxil::StringRef Name, Module *Context) const;
  std::pair<Module *, bool> findOrCreateModule(oxil::StringRef Name,
                                               Module *Parent,
                                               bool IsFramework,
                                               bool IsExplicit);
  Module *createShadowedModule(oxil::StringRef Name, bool IsFramework,
                               Module *ShadowingModule);
  Module *getSourceModule() const { return SourceModule; }
  unsigned getModuleScopeId(Module *M) const;
  unsigned getCurrentModuleScopeId() const { return CurrentModuleScopeId; }

  Module *resolveModuleId(const ModuleId &Id, Module *Mod, bool Complain);
  Module::ExportDecl
  resolveExport(Module *Mod, const Module::UnresolvedExportDecl &Unresolved,
                bool Complain);
  /// Each answers whether some entries remain unresolved.
  bool resolveExports(Module *Mod, bool Complain);
  bool resolveUses(Module *Mod, bool Complain);
  bool resolveConflicts(Module *Mod, bool Complain);

  void addLinkAsDependency(Module *Mod);
  const oxil::StringMap<oxil::StringSet<>> &getPendingLinkAsModule() const {
    return PendingLinkAsModule;
  }
  const FileEntry *getContainingModuleMapFile(const Module *Mod) const;
  const FileEntry *getModuleMapFileForUniquing(const Module *Mod) const;
  void addAdditionalModuleMapFile(const Module *Mod, const FileEntry *File);
  /// The further module-map files that define submodules of Mod, or null.
  const oxil::SmallPtrSet<const FileEntry *, 1> *
  getAdditionalModuleMapFiles(const Module *Mod) const;

  // Headers.

  void addHeader(Module *Mod, Module::Header Header, ModuleHeaderRole Role,
                 bool Imported = false);
  void excludeHeader(Module *Mod, Module::Header Header);
  void setUmbrellaHeader(Module *Mod, const FileEntry *UmbrellaHeader,
                         oxil::StringRef NameAsWritten);
  void setUmbrellaDir(Module *Mod, const DirectoryEntry *UmbrellaDir,
                      oxil::StringRef NameAsWritten);
  void addUnresolvedHeader(Module *Mod,
                           Module::UnresolvedHeaderDirective Header,
                           bool &NeedsFramework);
  void resolveHeader(Module *Mod,
                     const Module::UnresolvedHeaderDirective &Header,
                     bool &NeedsFramework);
  const FileEntry *findHeader(Module *M,
                              const Module::UnresolvedHeaderDirective &Header,
                              oxil::SmallVectorImpl<char> &RelativePathName,
                              bool &NeedsFramework);
  bool resolveAsBuiltinHeader(Module *Mod,
                              const Module::UnresolvedHeaderDirective &Header);
  static bool isBuiltinHeader(oxil::StringRef FileName);

  void resolveHeaderDirectives(Module *Mod) const;
  void resolveHeaderDirectives(const FileEntry *File) const;

  /// The known headers of File, or null when it has none listed.
  const KnownHeaderList *findKnownHeader(const FileEntry *File);
  KnownHeader findModuleForHeader(const FileEntry *File,
                                  bool AllowTextual = false);
  KnownHeader findHeaderInUmbrellaDirs(
      const FileEntry *File,
      oxil::SmallVectorImpl<const DirectoryEntry *> &IntermediateDirs);
  KnownHeader findOrCreateModuleForHeaderInUmbrellaDir(const FileEntry *File);
  bool isHeaderInUnavailableModule(const FileEntry *Header) const;
  bool isHeaderUnavailableInModule(const FileEntry *Header,
                                   const Module *RequestingModule) const;
  void diagnoseHeaderInclusion(Module *RequestingModule,
                               bool RequestingModuleIsModuleInterface,
                               SourceLocation FilenameLoc,
                               oxil::StringRef Filename,
                               const FileEntry *File);

  // Inference.

  Module *inferFrameworkModule(const DirectoryEntry *FrameworkDir,
                               Attributes Attrs, Module *Parent);
  Module *inferFrameworkModule(const DirectoryEntry *FrameworkDir,
                               bool IsSystem, Module *Parent);
  void inferFrameworkLink(Module *Mod, const DirectoryEntry *FrameworkDir,
                          FileManager &FileMgr);
  /// The name as an identifier that is no keyword, in Buffer when changed.
  static oxil::StringRef
  sanitizeFilenameAsIdentifier(oxil::StringRef Name,
                               oxil::SmallVectorImpl<char> &Buffer);
  /// The entry for Dir, when one exists.
  const InferredDirectory *
  getInferredDirectory(const DirectoryEntry *Dir) const;

  // The module-map file parser (ModuleMapParser.cpp); true on an error.
  bool parseModuleMapFile(const FileEntry *File, bool IsSystem,
                          const DirectoryEntry *HomeDir, FileID ID = FileID(),
                          unsigned *Offset = nullptr,
                          SourceLocation ExternModuleLoc = SourceLocation());

  // Access for the parser and header search.
  SourceManager &getSourceManager() const { return SourceMgr; }
  DiagnosticsEngine &getDiagnostics() const { return Diags; }
  const LangOptions &getLangOpts() const { return LangOpts; }
  const TargetInfo *getTarget() const { return Target; }
  HeaderSearch &getHeaderSearch() const { return HeaderInfo; }
  const HeadersMap &getHeaders() const { return Headers; }
  oxil::StringMap<Module *>::const_iterator module_begin() const {
    return Modules.begin();
  }
  oxil::StringMap<Module *>::const_iterator module_end() const {
    return Modules.end();
  }

private:
  friend class ModuleMapParser;

  Module *makeModule(oxil::StringRef Name, SourceLocation Loc, Module *Parent,
                     bool IsFramework, bool IsExplicit);
  void registerTopLevel(Module *M);
  void addUnresolvedToLazy(Module *Mod,
                           const Module::UnresolvedHeaderDirective &Header);
  bool findFrameworkHeader(Module *M,
                           const Module::UnresolvedHeaderDirective &Header,
                           oxil::SmallVectorImpl<char> &FullPath,
                           oxil::SmallVectorImpl<char> &RelativePath,
                           const FileEntry *&Result);
  bool isUnavailableFor(const Module *M, const Module *Requesting) const;
  Module *findUmbrellaModule(Module *Found) const;
  void resolveLazy(oxil::DenseMap<int64_t, oxil::SmallVector<Module *, 1>> &Map,
                   int64_t Key) const;

  SourceManager &SourceMgr;
  DiagnosticsEngine &Diags;
  const LangOptions &LangOpts;
  const TargetInfo *Target;
  HeaderSearch &HeaderInfo;
  oxil::SmallVector<std::unique_ptr<ModuleMapListener>, 1> Listeners;
  const DirectoryEntry *BuiltinIncludeDir = nullptr;
  LangOptions MMapLangOpts;
  Module *SourceModule = nullptr;
  oxil::StringMap<Module *> Modules;
  std::vector<std::unique_ptr<Module>> AllModules; ///< owns every module
  oxil::SmallVector<Module *, 2> ShadowModules;
  unsigned NumCreatedModules = 0;
  oxil::StringMap<oxil::StringSet<>> PendingLinkAsModule;
  // The header facts are filled lazily from const queries.
  mutable HeadersMap Headers;
  mutable oxil::DenseMap<int64_t, oxil::SmallVector<Module *, 1>>
      LazyHeadersBySize;
  mutable oxil::DenseMap<int64_t, oxil::SmallVector<Module *, 1>>
      LazyHeadersByModTime;
  oxil::DenseMap<const DirectoryEntry *, Module *> UmbrellaDirs;
  unsigned CurrentModuleScopeId = 0;
  oxil::DenseMap<const Module *, unsigned> ModuleScopeIds;
  oxil::DenseMap<const DirectoryEntry *, InferredDirectory> InferredDirectories;
  oxil::DenseMap<const Module *, const FileEntry *> InferredModuleAllowedBy;
  oxil::DenseMap<const Module *, oxil::SmallPtrSet<const FileEntry *, 1>>
      AdditionalModMaps;
  oxil::DenseMap<const FileEntry *, bool> ParsedModuleMap;
};

} // namespace quorl

#endif
