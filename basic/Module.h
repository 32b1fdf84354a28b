//===- Module.h - The record of one module ------------------------*- C++ -*-===//
//
// A module is a named, hierarchical unit of headers declared in a module
// map: its name, parent and submodules, headers by kind, requirements,
// exports, uses, conflicts and link libraries, and whether it is available.
// VisibleModuleSet makes a module and what it exports visible. The module
// map that creates and owns these records is in lex/ModuleMap.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_BASIC_MODULE_H
#define QUORL_BASIC_MODULE_H

#include "basic/SourceLocation.h"
#include "support/ArrayRef.h"
#include "support/FunctionRef.h"
#include "support/Optional.h"
#include "support/PointerIntPair.h"
#include "support/PointerUnion.h"
#include "support/SetVector.h"
#include "support/SmallVector.h"
#include "support/StringMap.h"
#include "support/StringRef.h"

#include <string>
#include <utility>
#include <vector>

namespace oxil {
class raw_ostream;
} // namespace oxil

namespace quorl {

class DirectoryEntry;
class FileEntry;
class LangOptions;
class TargetInfo;

/// A dotted module path as written, with the location of each name.
using ModuleId = oxil::SmallVector<std::pair<std::string, SourceLocation>, 2>;

class Module {
public:
  enum HeaderKind {
    HK_Normal,
    HK_Textual,
    HK_Private,
    HK_PrivateTextual,
    HK_Excluded,
  };
  static constexpr unsigned NumHeaderKinds = HK_Excluded + 1;

  /// A header of the module: its name as written and its file.
  struct Header {
    std::string NameAsWritten;
    const FileEntry *Entry = nullptr;
    explicit operator bool() const { return Entry != nullptr; }
  };

  /// A directory of the module: its name as written and the directory.
  struct DirectoryName {
    std::string NameAsWritten;
    const DirectoryEntry *Entry = nullptr;
    explicit operator bool() const { return Entry != nullptr; }
  };

  /// A header directive whose lookup waits for a file of matching size or
  /// time, or whose file was not found.
  struct UnresolvedHeaderDirective {
    HeaderKind Kind = HK_Normal;
    SourceLocation FileNameLoc;
    std::string FileName;
    bool IsUmbrella = false;
    bool HasBuiltinHeader = false;
    oxil::Optional<int64_t> Size;
    oxil::Optional<int64_t> ModTime;
  };

  /// An exported module with a wildcard bit; (null, wildcard) exports every
  /// imported module.
  using ExportDecl = oxil::PointerIntPair<Module *, 1, bool>;

  struct UnresolvedExportDecl {
    SourceLocation ExportLoc;
    ModuleId Id;
    bool Wildcard = false;
  };

  struct LinkLibrary {
    std::string Library;
    bool IsFramework = false;
  };

  struct UnresolvedConflict {
    ModuleId Id;
    std::string Message;
  };

  struct Conflict {
    Module *Other = nullptr;
    std::string Message;
  };

  /// The requirement a module needs; the bool is the required state.
  using Requirement = std::pair<std::string, bool>;

  Module(oxil::StringRef Name, SourceLocation DefinitionLoc, Module *Parent,
         bool IsFramework, bool IsExplicit, unsigned VisibilityID);
  Module(const Module &) = delete;
  Module &operator=(const Module &) = delete;
  ~Module();

  // Queries.

  Module *getTopLevelModule();
  const Module *getTopLevelModule() const;
  oxil::StringRef getTopLevelModuleName() const {
    return getTopLevelModule()->Name;
  }
  /// Whether Other is this module or one of its ancestors.
  bool isSubModuleOf(const Module *Other) const;
  bool isPartOfFramework() const;
  bool isSubFramework() const { return IsFramework && Parent && Parent->isPartOfFramework(); }

  /// The submodule called Name, or null.
  Module *findSubmodule(oxil::StringRef Name) const;

  /// The dotted name from the top-level module down; names that are not
  /// identifiers are quoted when AllowStringLiterals.
  std::string getFullModuleName(bool AllowStringLiterals = false) const;
  /// Whether the full name is exactly Names.
  bool fullModuleNameIs(oxil::ArrayRef<oxil::StringRef> Names) const;

  Header getUmbrellaHeader() const;
  DirectoryName getUmbrellaDir() const;

  /// Whether the module can be used; when not, says why through the first
  /// of Req, MissingHeader or ShadowingModule that applies.
  bool isAvailable(const LangOptions &LangOpts, const TargetInfo &Target,
                   Requirement &Req, UnresolvedHeaderDirective &MissingHeader,
                   Module *&ShadowingModule) const;
  bool isAvailable() const { return IsAvailable; }

  /// Whether code in this module may use Requested.
  bool directlyUses(const Module *Requested) const;

  /// The modules this module exports, in order; may hold duplicates.
  void getExportedModules(oxil::SmallVectorImpl<Module *> &Exported) const;

  /// The feature test of requirements.
  static bool hasFeature(oxil::StringRef Feature, const LangOptions &LangOpts,
                         const TargetInfo &Target);

  // Mutators.

  /// Marks this module and every submodule that needs it unavailable.
  void markUnavailable(bool MissingRequirement = false);
  /// Records a requirement and marks the module unavailable when the
  /// feature's state is not the required one.
  void addRequirement(oxil::StringRef Feature, bool RequiredState,
                      const LangOptions &LangOpts, const TargetInfo &Target);
  void setUmbrellaHeader(const FileEntry *File, oxil::StringRef AsWritten);
  void setUmbrellaDir(const DirectoryEntry *Dir, oxil::StringRef AsWritten);

  // The record (a plain one: the module map fills it in).

  std::string Name;
  SourceLocation DefinitionLoc;
  Module *Parent;
  const DirectoryEntry *Directory = nullptr;
  /// The umbrella header or directory; null when there is neither.
  oxil::PointerUnion<const FileEntry *, const DirectoryEntry *> Umbrella;
  std::string UmbrellaAsWritten;
  std::string ExportAsName;
  std::vector<Module *> SubModules;
  oxil::StringMap<unsigned> SubModuleIndex;
  oxil::SmallSetVector<const FileEntry *, 2> TopHeaders;
  unsigned VisibilityID;
  oxil::SmallVector<Header, 2> Headers[NumHeaderKinds];
  oxil::SmallVector<UnresolvedHeaderDirective, 1> UnresolvedHeaders;
  oxil::SmallVector<UnresolvedHeaderDirective, 1> MissingHeaders;
  oxil::SmallVector<Requirement, 1> Requirements;
  Module *ShadowingModule = nullptr;

  // The flag word.
  unsigned IsMissingRequirement : 1;
  unsigned Unused1 : 1;
  unsigned IsAvailable : 1;
  unsigned Unused3 : 1;
  unsigned IsFramework : 1;
  unsigned IsExplicit : 1;
  unsigned IsSystem : 1;
  unsigned IsExternC : 1;
  unsigned IsInferred : 1;
  unsigned InferSubmodules : 1;
  unsigned InferExplicitSubmodules : 1;
  unsigned InferExportWildcard : 1;
  unsigned ConfigMacrosExhaustive : 1;
  unsigned NoUndeclaredIncludes : 1;
  unsigned ModuleMapIsPrivate : 1;
  unsigned Unused15 : 1;

  SourceLocation InferredSubmoduleLoc;
  oxil::SmallSetVector<Module *, 2> Imports;
  oxil::SmallVector<ExportDecl, 2> Exports;
  oxil::SmallVector<UnresolvedExportDecl, 2> UnresolvedExports;
  oxil::SmallVector<Module *, 2> DirectUses;
  oxil::SmallVector<ModuleId, 2> UnresolvedDirectUses;
  oxil::SmallVector<LinkLibrary, 2> LinkLibraries;
  bool UseExportAsModuleLinkName = false;
  std::vector<std::string> ConfigMacros;
  std::vector<UnresolvedConflict> UnresolvedConflicts;
  std::vector<Conflict> Conflicts;
};

/// Whether Text is an identifier (ASCII letters, digits, '_', and '$' when
/// allowed; not starting with a digit).
bool isValidIdentifier(oxil::StringRef Text, bool AllowDollar = false);

/// The modules made visible so far, with where each was imported.
class VisibleModuleSet {
public:
  /// Told of each module that becomes visible: the module asked for.
  using VisibleCallback = oxil::function_ref<void(Module *M)>;
  /// Told of a conflict: the export chain (newest first), the module it
  /// conflicts with and the message.
  using ConflictCallback = oxil::function_ref<void(
      oxil::ArrayRef<Module *> Path, Module *Conflict, oxil::StringRef Msg)>;

  unsigned getGeneration() const { return Generation; }
  bool isVisible(const Module *M) const {
    return getImportLoc(M).isValid();
  }
  SourceLocation getImportLoc(const Module *M) const {
    return M->VisibilityID < ImportLocs.size() ? ImportLocs[M->VisibilityID]
                                               : SourceLocation();
  }

  /// Makes M and, transitively, what it exports visible.
  void setVisible(Module *M, SourceLocation Loc,
                  VisibleCallback Vis = [](Module *) {},
                  ConflictCallback Cb = [](oxil::ArrayRef<Module *>, Module *,
                                           oxil::StringRef) {});

private:
  std::vector<SourceLocation> ImportLocs;
  unsigned Generation = 0;
};

} // namespace quorl

#endif
