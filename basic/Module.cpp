//===- Module.cpp - The record of one module ------------------------------===//

#include "basic/Module.h"

#include "basic/FileManager.h"
#include "basic/LangOptions.h"
#include "basic/TargetInfo.h"
#include "support/SmallString.h"
#include "support/StringSwitch.h"

#include <functional>

using namespace quorl;
using oxil::StringRef;

// Links module records into a tree through raw pointers and answers questions by walking it:
// upward through Parent for names, ancestry and the reason a module is unavailable, downward
// through SubModules for marking and exports. A new record copies its parent's state, so a
// requirement added later has to be pushed down to submodules that already exist, which
// addRequirement does through markUnavailable. The visible set stores nothing in the modules; it
// indexes import locations by VisibilityID and follows getExportedModules, so two modules sharing
// an ID in one set would count as one.
Module::Module(StringRef Name, SourceLocation DefinitionLoc, Module *Parent,
               bool IsFramework, bool IsExplicit, unsigned VisibilityID)
    : Name(Name.str()), DefinitionLoc(DefinitionLoc), Parent(Parent),
      VisibilityID(VisibilityID), IsMissingRequirement(false), Unused1(false),
      IsAvailable(true), Unused3(false), IsFramework(IsFramework),
      IsExplicit(IsExplicit), IsSystem(false), IsExternC(false),
      IsInferred(false), InferSubmodules(false),
      InferExplicitSubmodules(false), InferExportWildcard(false),
      ConfigMacrosExhaustive(false), NoUndeclaredIncludes(false),
      ModuleMapIsPrivate(false), Unused15(false) {
  if (!Parent)
    return;
  // A submodule inherits what its parent is.
  IsAvailable = Parent->IsAvailable;
  // These are copies taken once: a flag set on the parent later does not reach this module, except
  // for unavailability, which markUnavailable passes down.
  IsSystem = Parent->IsSystem;
  IsExternC = Parent->IsExternC;
  NoUndeclaredIncludes = Parent->NoUndeclaredIncludes;
  ModuleMapIsPrivate = Parent->ModuleMapIsPrivate;
  IsMissingRequirement = Parent->IsMissingRequirement;
  // The index is the size before the push, so the first child gets 0 and the second 1. A second
  // child of the same name takes over the index entry, while the first stays in SubModules.
  Parent->SubModuleIndex[this->Name] =
      static_cast<unsigned>(Parent->SubModules.size());
  Parent->SubModules.push_back(this);
}

Module::~Module() = default;

Module *Module::getTopLevelModule() {
  Module *Result = this;
  while (Result->Parent)
    Result = Result->Parent;
  return Result;
}

const Module *Module::getTopLevelModule() const {
  return const_cast<Module *>(this)->getTopLevelModule();
}

// The walk starts at this, so a module counts as a submodule of itself; a null Other matches
// nothing.
bool Module::isSubModuleOf(const Module *Other) const {
  for (const Module *M = this; M; M = M->Parent)
    if (M == Other)
      return true;
  return false;
}

bool Module::isPartOfFramework() const {
  for (const Module *M = this; M; M = M->Parent)
    if (M->IsFramework)
      return true;
  return false;
}

Module *Module::findSubmodule(StringRef Name) const {
  auto Pos = SubModuleIndex.find(Name);
  if (Pos == SubModuleIndex.end())
    return nullptr;
  // Stored numbers are positions, so reordering SubModules or erasing from it without rebuilding
  // the index would return the wrong child.
  return SubModules[Pos->getValue()];
}

bool quorl::isValidIdentifier(StringRef Text, bool AllowDollar) {
  // Empty text has to leave first, because the first character is read below.
  if (Text.empty())
    return false;
  auto IsLetter = [](char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
  };
  char First = Text[0];
  if (!IsLetter(First) && First != '_' && !(AllowDollar && First == '$'))
    return false;
  for (char C : Text)
    if (!IsLetter(C) && !(C >= '0' && C <= '9') && C != '_' &&
        !(AllowDollar && C == '$'))
      return false;
  return true;
}

// A name in double quotes with the C escapes it needs.
static void printQuoted(std::string &Out, StringRef Name) {
  Out += '"';
  for (char C : Name) {
    switch (C) {
    case '\\':
      Out += "\\\\";
      break;
    case '"':
      Out += "\\\"";
      break;
    case '\n':
      Out += "\\n";
      break;
    case '\t':
      Out += "\\t";
      break;
    case '\r':
      Out += "\\r";
      break;
    case '\a':
      Out += "\\a";
      break;
    case '\b':
      Out += "\\b";
      break;
    case '\f':
      Out += "\\f";
      break;
    case '\v':
      Out += "\\v";
      break;
    // Other bytes, remaining control characters included, go out unchanged.
    default:
      Out += C;
    }
  }
  Out += '"';
}

// Collects names from this module up to the root and writes them in reverse, so C inside B inside
// A gives A.B.C.
std::string Module::getFullModuleName(bool AllowStringLiterals) const {
  oxil::SmallVector<StringRef, 2> Names;
  for (const Module *M = this; M; M = M->Parent)
    Names.push_back(M->Name);

  std::string Result;
  for (auto I = Names.rbegin(), E = Names.rend(); I != E; ++I) {
    if (I != Names.rbegin())
      Result += '.';
    // A dollar sign is not accepted by default, so a name such as a$b is quoted, just like
    // foo-bar.
    if (AllowStringLiterals && !isValidIdentifier(*I))
      printQuoted(Result, *I);
    else
      Result += I->str();
  }
  return Result;
}

// Compares from the innermost name outward. For B inside A, the names A, B match and leave M null,
// which gives true; B alone matches its one name but leaves M at A, which gives false.
bool Module::fullModuleNameIs(oxil::ArrayRef<StringRef> Names) const {
  if (Names.empty())
    return false;
  const Module *M = this;
  for (size_t I = Names.size(); I-- != 0;) {
    if (M == nullptr || M->Name != Names[I])
      return false;
    M = M->Parent;
  }
  return M == nullptr;
}

Module::Header Module::getUmbrellaHeader() const {
  if (const auto *File = Umbrella.dyn_cast<const FileEntry *>())
    return Header{UmbrellaAsWritten, File};
  return Header{};
}

Module::DirectoryName Module::getUmbrellaDir() const {
  // For an umbrella header the answer is the directory it lies in, which was never written in that
  // form, so its name stays empty.
  if (const auto *File = Umbrella.dyn_cast<const FileEntry *>())
    return DirectoryName{std::string(), File->getDir()};
  return DirectoryName{UmbrellaAsWritten,
                       Umbrella.dyn_cast<const DirectoryEntry *>()};
}

// One union holds either kind of umbrella, so this replaces a directory set earlier, together with
// its written name.
void Module::setUmbrellaHeader(const FileEntry *File, StringRef AsWritten) {
  Umbrella = File;
  UmbrellaAsWritten = AsWritten.str();
}

void Module::setUmbrellaDir(const DirectoryEntry *Dir, StringRef AsWritten) {
  Umbrella = Dir;
  UmbrellaAsWritten = AsWritten.str();
}

// The name matches a platform or environment of the target.
static bool isPlatformEnvironment(const TargetInfo &Target, StringRef Feature) {
  const oxil::Triple &T = Target.getTriple();
  if (Feature == Target.PlatformName || Feature == T.getOSName() ||
      Feature == T.getEnvironmentName())
    return true;

  StringRef PlatformEnv = T.getOSAndEnvironmentName();
  // A simulator environment answers both "ios-simulator" and
  // "iossimulator".
  bool IsDarwinFamily = T.isOSDarwin();
  if (IsDarwinFamily && PlatformEnv.endswith("simulator")) {
    if (Feature == PlatformEnv)
      return true;
    size_t Dash = PlatformEnv.find('-');
    if (Dash == StringRef::npos)
      return false;
    // In ios-simulator the dash is at 3, so the parts ios and simulator join to iossimulator.
    oxil::SmallString<128> Joined(PlatformEnv.substr(0, Dash));
    Joined += PlatformEnv.substr(Dash + 1);
    return Feature == Joined.str();
  }
  return Feature == PlatformEnv;
}

// A listed name is decided by its own switch: altivec without AltivecExtensions does not go on to
// the target's features. Unlisted names reach the default. ModuleFeatureNames can then turn a
// false result true, never a true one false.
bool Module::hasFeature(StringRef Feature, const LangOptions &LangOpts,
                        const TargetInfo &Target) {
  bool HasFeature =
      oxil::StringSwitch<bool>(Feature)
          .Case("altivec", LangOpts.AltivecExtensions)
          .Case("blocks", LangOpts.BlocksExtension)
          .Case("coroutines", LangOpts.Coroutines)
          .Case("cplusplus", LangOpts.CxxSource)
          .Case("cplusplus11", LangOpts.CxxStandard2011)
          .Case("cplusplus14", LangOpts.CxxStandard2014)
          .Case("cplusplus17", LangOpts.CxxStandard2017)
          .Case("c99", LangOpts.CStandard1999)
          .Case("c11", LangOpts.CStandard2011)
          .Case("c17", LangOpts.CStandard2017)
          .Case("freestanding", LangOpts.Freestanding)
          .Case("gnuinlineasm", LangOpts.GnuInlineAsm)
          .Case("objc", LangOpts.ObjCSource)
          .Case("objc_arc", LangOpts.ObjCAutomaticReferenceCounting)
          .Case("opencl", LangOpts.OpenCLSource)
          .Case("tls", Target.isTLSSupported())
          .Case("zvector", LangOpts.ZvectorExtensions)
          .Default(Target.hasTargetFeature(Feature) ||
                   isPlatformEnvironment(Target, Feature));
  if (!HasFeature) {
    for (const std::string &Name : LangOpts.ModuleFeatureNames)
      if (Feature == Name)
        return true;
  }
  return HasFeature;
}

void Module::markUnavailable(bool MissingRequirement) {
  // An unavailable module is updated again only to add the missing-requirement mark; a later call
  // without that reason changes nothing and does not clear it.
  auto NeedsUpdate = [MissingRequirement](const Module *M) {
    return M->IsAvailable ||
           (!M->IsMissingRequirement && MissingRequirement);
  };
  if (!NeedsUpdate(this))
    return;

  // The whole subtree, depth first, without recursion.
  oxil::SmallVector<Module *, 2> Stack;
  Stack.push_back(this);
  while (!Stack.empty()) {
    Module *Current = Stack.pop_back_val();
    if (!NeedsUpdate(Current))
      continue;
    Current->IsAvailable = false;
    Current->IsMissingRequirement |= MissingRequirement;
    // A submodule that needs no update is skipped with its whole subtree, which relies on marks
    // having been passed down earlier.
    for (Module *Sub : Current->SubModules)
      if (NeedsUpdate(Sub))
        Stack.push_back(Sub);
  }
}

void Module::addRequirement(StringRef Feature, bool RequiredState,
                            const LangOptions &LangOpts,
                            const TargetInfo &Target) {
  // Recorded even when it is met, because isAvailable searches this list for the reason.
  Requirements.push_back(Requirement(Feature.str(), RequiredState));
  // Requiring cplusplus to be false is met while CxxSource is 0; with CxxSource set, the states
  // differ and the subtree is marked.
  if (hasFeature(Feature, LangOpts, Target) == RequiredState)
    return;
  markUnavailable(/*MissingRequirement=*/true);
}

bool Module::isAvailable(const LangOptions &LangOpts, const TargetInfo &Target,
                         Requirement &Req,
                         UnresolvedHeaderDirective &MissingHeader,
                         Module *&ShadowingModule) const {
  // The stored flag decides alone; requirements are not tested again under the options given here.
  if (IsAvailable)
    return true;

  // A submodule inherits unavailability but not its cause, so the ancestors are searched too. At
  // each level shadowing comes before requirements and those before missing headers, and only the
  // output for the cause found is written.
  for (const Module *Current = this; Current; Current = Current->Parent) {
    if (Current->ShadowingModule) {
      ShadowingModule = Current->ShadowingModule;
      return false;
    }
    for (const Requirement &R : Current->Requirements) {
      if (hasFeature(R.first, LangOpts, Target) != R.second) {
        Req = R;
        return false;
      }
    }
    if (!Current->MissingHeaders.empty()) {
      MissingHeader = Current->MissingHeaders.front();
      return false;
    }
  }
  // No reason recorded anywhere up to the top-level module.
  return false;
}

// Uses are read from the top-level module only, not from a submodule's own DirectUses. A use of A
// admits A.B, but a use of A.B does not admit A.
bool Module::directlyUses(const Module *Requested) const {
  const Module *Top = getTopLevelModule();
  if (Requested->isSubModuleOf(Top))
    return true;
  for (const Module *Use : Top->DirectUses)
    if (Requested->isSubModuleOf(Use))
      return true;
  // Every module may use the definition of max_align_t.
  if (!Requested->Parent && Requested->Name == "_Builtin_stddef_max_align_t")
    return true;
  return false;
}

void Module::getExportedModules(
    oxil::SmallVectorImpl<Module *> &Exported) const {
  // Submodules that are not explicit are exported by their parent.
  for (Module *Sub : SubModules)
    if (!Sub->IsExplicit)
      Exported.push_back(Sub);

  // Named exports first; wildcards restrict which imports follow.
  bool AnyWildcard = false;
  bool UnrestrictedWildcard = false;
  oxil::SmallVector<Module *, 4> WildcardRestrictions;
  for (const ExportDecl &E : Exports) {
    Module *Mod = E.getPointer();
    if (!E.getInt()) {
      Exported.push_back(Mod);
      continue;
    }
    AnyWildcard = true;
    // Nothing can narrow an unrestricted wildcard, but the loop goes on because named exports may
    // still follow.
    if (UnrestrictedWildcard)
      continue;
    if (Mod == nullptr) {
      UnrestrictedWildcard = true;
      WildcardRestrictions.clear();
      continue;
    }
    WildcardRestrictions.push_back(Mod);
  }

  if (!AnyWildcard)
    return;
  for (Module *Mod : Imports) {
    bool Acceptable = UnrestrictedWildcard;
    // Restrictions are alternatives: with a wildcard on X, an import of X.Y passes and one of Z
    // does not.
    for (size_t R = 0; !Acceptable && R != WildcardRestrictions.size(); ++R)
      Acceptable = Mod->isSubModuleOf(WildcardRestrictions[R]);
    if (Acceptable)
      Exported.push_back(Mod);
  }
}

// Loc has to be valid, since a valid stored location is also the visited mark; without it a cycle
// of exports would recurse without end.
void VisibleModuleSet::setVisible(Module *M, SourceLocation Loc,
                                  VisibleCallback Vis, ConflictCallback Cb) {
  if (isVisible(M))
    return;
  // Rises once for a call that adds something, however many modules follow.
  ++Generation;

  struct Visiting {
    Module *M;
    Visiting *ExportedBy;
  };

  // Depth first through the exports; each frame lives on the stack of the
  // visit that exported it, so the chain back to M is at hand for conflicts.
  std::function<void(Visiting)> VisitModule = [&](Visiting V) {
    unsigned ID = V.M->VisibilityID;
    // ID 5 in a set of size 3 grows it to 6; the gap holds default locations, which read as not
    // visible.
    if (ImportLocs.size() <= ID)
      ImportLocs.resize(ID + 1);
    else if (ImportLocs[ID].isValid())
      return;

    // Stored before the exports are visited, so a cycle leading back here stops at the test above.
    ImportLocs[ID] = Loc;
    Vis(M);

    oxil::SmallVector<Module *, 16> Exports;
    V.M->getExportedModules(Exports);
    // Unavailable exports are not followed, though M itself is not tested.
    for (Module *E : Exports)
      if (E->IsAvailable)
        VisitModule({E, &V});

    // Checked after the exports, so a conflict with a module they just made visible is found as
    // well.
    for (const Module::Conflict &C : V.M->Conflicts) {
      if (isVisible(C.Other)) {
        oxil::SmallVector<Module *, 8> Path;
        // If M exports A and A exports B, a conflict recorded in B gets the path B, A, M. The
        // links stay valid because each outer visit is still running.
        for (Visiting *I = &V; I; I = I->ExportedBy)
          Path.push_back(I->M);
        Cb(Path, C.Other, C.Message);
      }
    }
  };
  VisitModule({M, nullptr});
}
