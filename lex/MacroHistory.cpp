//===- MacroHistory.cpp - Macro histories and module macros ---------------===//
//
// Each macro name's history of directives in the current submodule state,
// the module macros that imported modules export, and which of them are
// active for the modules visible now.
//
//===----------------------------------------------------------------------===//

#include "lex/Preprocessor.h"

#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "support/DenseMap.h"

#include <algorithm>

using namespace oxil;

namespace quorl {

// Keeps a chain of local directives for each macro name and works out which imported module macros
// apply to it now. appendMacroDirective grows a chain, while addModuleMacro grows a graph of
// overrides whose leaves are the macros nothing overrides. getMacroDefinition combines the two
// through getModuleInfo, which calls updateModuleMacroInfo only when the generation stored with
// the name differs from that of the visible modules. Storing generation 0 therefore forces a
// recomputation, since getModuleInfo gives up before that comparison while the visible generation
// is itself 0.
void Preprocessor::MacroState::setOverriddenMacros(
    Preprocessor &PP, ArrayRef<ModuleMacro *> Overrides) {
  if (!Info) {
    // The plain form has no list to replace.
    if (Overrides.empty())
      return;
    Info = PP.makeModuleInfo(Latest);
  }
  Info->OverriddenMacros.assign(Overrides.begin(), Overrides.end());
  Info->ActiveModuleMacrosGeneration = 0;
}

Preprocessor::ModuleMacroInfo *
Preprocessor::makeModuleInfo(MacroDirective *MD) {
  auto *Info = new (BP.Allocate<ModuleMacroInfo>()) ModuleMacroInfo(MD);
  ModuleInfos.push_back(Info);
  return Info;
}

// Returns null when imported macros cannot matter: the name has no macro, neither module option is
// on, or the visible generation is still 0. An out-of-date identifier is updated first, so that
// the tests after it read the updated state.
Preprocessor::ModuleMacroInfo *
Preprocessor::MacroState::getModuleInfo(Preprocessor &PP,
                                        const IdentifierInfo *II) {
  // 1.
  if (II->isOutOfDate() && PP.External)
    PP.External->updateOutOfDateIdentifier(const_cast<IdentifierInfo &>(*II));
  // 2.
  if (!II->hasMacroDefinition() ||
      (!PP.getLangOpts().ModuleSemantics &&
       !PP.getLangOpts().LocalSubmoduleVisibility) ||
      PP.getVisibleModules().getGeneration() == 0)
    return nullptr;
  // 3.
  if (!Info)
    Info = PP.makeModuleInfo(Latest);
  // 4.
  if (Info->ActiveModuleMacrosGeneration !=
      PP.getVisibleModules().getGeneration())
    PP.updateModuleMacroInfo(II, *Info);
  return Info;
}

void Preprocessor::appendMacroDirective(IdentifierInfo *II,
                                        MacroDirective *MD) {
  assert(MD && "no directive");
  assert(!MD->getPrevious() && "the directive is already linked");

  // 1.
  MacroState &StoredMD = ActiveSubmoduleState->MacroStates[II];
  // The old head must be read before setLatest replaces it, or the earlier history would be lost.
  MacroDirective *OldMD = StoredMD.getLatest();
  MD->setPrevious(OldMD);
  StoredMD.setLatest(MD);

  // 2. The local directive overrides the imported macros.
  if (ModuleMacroInfo *Info = StoredMD.getModuleInfo(*this, II)) {
    // Listing the active macros as overridden keeps the next updateModuleMacroInfo from activating
    // them again, because it starts their count at -1.
    for (ModuleMacro *Active : Info->ActiveModuleMacros)
      Info->OverriddenMacros.push_back(Active);
    Info->ActiveModuleMacros.clear();
    Info->IsAmbiguous = false;
  }

  // 3.
  if (needModuleMacros())
    NamesToExport.push_back(II);

  // 4. The flag stays while a module macro may still define the name.
  II->setHasMacroDefinition(true);
  if (!MD->isDefined() && ModuleMacroLeaves.find(II) == ModuleMacroLeaves.end())
    II->setHasMacroDefinition(false);

  // 5.
  if (II->isFromPrecompiledSource())
    II->setChangedSinceLoading();
}

// A module has at most one macro per name. A repeated call returns the stored one with New set to
// false and ignores Macro and Overrides.
ModuleMacro *Preprocessor::addModuleMacro(Module *Mod, IdentifierInfo *II,
                                          MacroInfo *Macro,
                                          ArrayRef<ModuleMacro *> Overrides,
                                          bool &New) {
  // 1.
  auto Key = std::make_pair(Mod, static_cast<const IdentifierInfo *>(II));
  auto It = ModuleMacroSet.find(Key);
  if (It != ModuleMacroSet.end()) {
    New = false;
    return It->second;
  }

  // 2.
  ModuleMacro *MM = ModuleMacro::create(*this, Mod, II, Macro, Overrides);
  ModuleMacroSet.emplace(Key, MM);

  // 3.
  bool HidAny = false;
  for (ModuleMacro *O : Overrides) {
    // The test must come before the increment: it notices an override that was a leaf until now,
    // and only then does the leaf list need rebuilding.
    HidAny |= O->NumOverriddenBy == 0;
    ++O->NumOverriddenBy;
  }

  // 4. Overridden macros are no leaves any more.
  SmallVector<ModuleMacro *, 1> &Leaves = ModuleMacroLeaves[II];
  if (HidAny) {
    SmallVector<ModuleMacro *, 1> Kept;
    for (ModuleMacro *Leaf : Leaves)
      if (Leaf->NumOverriddenBy == 0)
        Kept.push_back(Leaf);
    Leaves = std::move(Kept);
  }

  // 5.
  Leaves.push_back(MM);
  II->setHasMacroDefinition(true);
  New = true;
  return MM;
}

ArrayRef<ModuleMacro *>
Preprocessor::getLeafModuleMacros(const IdentifierInfo *II) const {
  auto It = ModuleMacroLeaves.find(II);
  if (It == ModuleMacroLeaves.end())
    return {};
  return It->second;
}

// Starts at the leaves and descends through macros of invisible modules to the ones they override.
// A macro is reached only when all macros overriding it have turned out to be invisible, so one
// visible overrider is enough to keep it inactive.
void Preprocessor::updateModuleMacroInfo(const IdentifierInfo *II,
                                         ModuleMacroInfo &Info) {
  // 1.
  Info.ActiveModuleMacrosGeneration = getVisibleModules().getGeneration();
  auto Leaf = ModuleMacroLeaves.find(II);
  if (Leaf == ModuleMacroLeaves.end())
    return;

  // 2.
  Info.ActiveModuleMacros.clear();
  DenseMap<ModuleMacro *, int> NumHiddenOverrides;
  // Starting at -1 leaves these macros one short of their target: with 2 overriders, both hidden,
  // the count ends at 1 and never equals 2. A leaf listed here has -1 instead of 0 and is skipped
  // as well.
  for (ModuleMacro *O : Info.OverriddenMacros)
    NumHiddenOverrides[O] = -1;

  // 3.
  SmallVector<ModuleMacro *, 16> Worklist;
  for (ModuleMacro *L : Leaf->second)
    if (NumHiddenOverrides.lookup(L) == 0)
      Worklist.push_back(L);

  // 4. Walk down through the macros of invisible modules.
  while (!Worklist.empty()) {
    ModuleMacro *MM = Worklist.pop_back_val();
    if (getVisibleModules().isVisible(MM->getOwningModule())) {
      // A visible undefinition is not listed, but it still blocks what it overrides, because the
      // descent stops here.
      if (MM->getMacroInfo())
        Info.ActiveModuleMacros.push_back(MM);
    } else {
      for (ModuleMacro *O : MM->overrides())
        if (static_cast<unsigned>(++NumHiddenOverrides[O]) ==
            O->getNumOverridingMacros())
          Worklist.push_back(O);
    }
  }

  // 5.
  std::reverse(Info.ActiveModuleMacros.begin(), Info.ActiveModuleMacros.end());

  // 6. Do the active macros disagree?
  bool IsSystemMacro = true;
  bool IsAmbiguous = false;
  MacroInfo *MI = nullptr;
  MacroDirective *MD = Info.MD;
  while (MD && MD->getKind() == MacroDirective::Visibility)
    MD = MD->getPrevious();
  // A local definition is the first candidate in the comparison. Without one, MI stays null and
  // the first active macro is compared with nothing.
  if (MD && MD->getKind() == MacroDirective::Define) {
    MI = MD->getInfo();
    SrcMgr::CharacteristicKind K =
        SM.getFileCharacteristic(MI->getDefinitionLoc());
    IsSystemMacro = K != SrcMgr::C_User && K != SrcMgr::C_User_ModuleMap;
  }
  for (ModuleMacro *Active : Info.ActiveModuleMacros) {
    MacroInfo *NewMI = Active->getMacroInfo();
    // Each macro is compared with its predecessor only. The syntactic comparison means that
    // different parameter names alone are no disagreement.
    if (MI && NewMI != MI &&
        !MI->isIdenticalTo(*NewMI, *this, /*Syntactically=*/true))
      IsAmbiguous = true;
    // One definition from user code clears the flag, so a disagreement is dropped only when all
    // candidates come from system code.
    IsSystemMacro &= Active->getOwningModule()->IsSystem ||
                     SM.isInSystemHeader(NewMI->getDefinitionLoc());
    MI = NewMI;
  }

  // 7.
  Info.IsAmbiguous = IsAmbiguous && !IsSystemMacro;
}

MacroDirective *
Preprocessor::getLocalMacroDirectiveHistory(const IdentifierInfo *II) const {
  if (!II->hadMacroDefinition())
    return nullptr;
  // A find, unlike operator[], adds no empty state for a name that is merely asked about.
  auto Pos = ActiveSubmoduleState->MacroStates.find(II);
  return Pos == ActiveSubmoduleState->MacroStates.end()
             ? nullptr
             : Pos->second.getLatest();
}

// Visibility changes at the head of the chain are skipped. If an undefinition comes next, the
// result has no local part, but active module macros may still define the name.
MacroDefinition Preprocessor::getMacroDefinition(const IdentifierInfo *II) {
  if (!II->hasMacroDefinition())
    return {};
  MacroState &S = ActiveSubmoduleState->MacroStates[II];
  MacroDirective *MD = S.getLatest();
  while (MD && MD->getKind() == MacroDirective::Visibility)
    MD = MD->getPrevious();
  MacroDirective *Def =
      MD && MD->getKind() == MacroDirective::Define ? MD : nullptr;
  if (ModuleMacroInfo *Info = S.getModuleInfo(*this, II))
    return MacroDefinition(Def, Info->ActiveModuleMacros, Info->IsAmbiguous);
  return MacroDefinition(Def, {}, false);
}

MacroDirective *Preprocessor::getLocalMacroDirective(const IdentifierInfo *II) {
  if (!II->hasMacroDefinition())
    return nullptr;
  MacroDirective *MD = getLocalMacroDirectiveHistory(II);
  if (!MD || MD->getDefinition().isUndefined())
    return nullptr;
  return MD;
}

} // namespace quorl
