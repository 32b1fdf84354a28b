//===- PPModuleImports.cpp - Module imports and submodule visibility -----===//
//
// The reader of the tokens after an import word (a dotted module name or a
// header unit), the tracker of top-level token sequences that tells where
// a C++ import may begin, entering and leaving the submodules of a module
// being built with their macro states and exported module macros, what is
// visible, and the check that umbrella headers cover their directories.
// The macro histories themselves are in MacroHistory.cpp.
//
//===----------------------------------------------------------------------===//

#include "lex/Preprocessor.h"

#include "basic/FileManager.h"
#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "lex/HeaderSearch.h"
#include "support/Path.h"
#include "support/SmallPtrSet.h"
#include "support/SmallString.h"
#include "support/VirtualFileSystem.h"

#include <algorithm>

using namespace oxil;

namespace quorl {

//===----------------------------------------------------------------------===//
// Import declarations
//===----------------------------------------------------------------------===//

void Preprocessor::trackImportSequence(Token &Result) {
  // Feeds a lexed token to the state machine that knows whether an import may begin. Kinds that
  // matter to it are sorted out first; the import word is recognised through its identifier below,
  // and whatever is left counts as ordinary code.
  switch (Result.getKind()) {
  case tok::left_paren:
  case tok::left_bracket:
  case tok::left_brace:
    ImportSeqState.handleOpenBracket();
    return;
  case tok::right_paren:
  case tok::right_bracket:
    ImportSeqState.handleCloseBracket();
    return;
  // Kept apart from the other closers because a "}" can end a declaration, after which a new one
  // may begin.
  case tok::right_brace:
    ImportSeqState.handleCloseBrace();
    return;
  case tok::semicolon:
    ImportSeqState.handleSemi();
    return;
  case tok::header_name:
  case tok::annotation_header_unit_import:
    ImportSeqState.handleHeaderName();
    return;
  case tok::keyword_export:
    ImportSeqState.handleExport();
    return;
  default:
    break;
  }
  // Annotations and raw identifiers are excluded since they carry no identifier information to ask
  // for.
  IdentifierInfo *II = Result.isAnyIdentifier() && !Result.isAnnotation() &&
                               Result.isNot(tok::raw_identifier)
                           ? Result.getIdentifierInfo()
                           : nullptr;
  if (II && II->isModulesImport()) {
    // When an import may begin here, the name state is reset and the lexer kind is switched, so
    // the following tokens go through LexAfterModuleImport. Otherwise the word stays an ordinary
    // identifier. Either way handleImport has seen it, so handleMisc must not.
    if (ImportSeqState.handleImport()) {
      ImportWordLocation = Result.getLocation();
      ImportNamePath.clear();
      ExpectNameComponent = true;
      TopKind = LexerKind::AfterModuleImport;
    }
    return;
  }
  ImportSeqState.handleMisc();
}

// Appends tokens up to and including a ";" outside brackets, an unmatched closer or the end of the
// file; callers look at the last token to learn which. BracketDepth counts brackets already taken:
// for "import m [[attr]];" the first "[" comes in as 1, the second makes 2, the two closers bring
// it to 0, and the ";" then ends the walk.
void Preprocessor::CollectPpImportSuffix(SmallVectorImpl<Token> &Toks,
                                         unsigned BracketDepth) {
  for (;;) {
    Toks.emplace_back();
    Lex(Toks.back());
    switch (Toks.back().getKind()) {
    case tok::left_paren:
    case tok::left_bracket:
    case tok::left_brace:
      ++BracketDepth;
      break;
    case tok::right_paren:
    case tok::right_bracket:
    case tok::right_brace:
      if (BracketDepth == 0)
        return;
      --BracketDepth;
      break;
    case tok::semicolon:
      if (BracketDepth == 0)
        return;
      break;
    case tok::end_of_file:
      return;
    default:
      break;
    }
  }
}

// Handles one token per call, with ImportNamePath and ExpectNameComponent carrying the state
// between calls: "import a.b;" takes four calls, for a, the period, b and ";". True means Result
// is a token to use; false means tokens were put back as a stream and the caller must lex again.
bool Preprocessor::LexAfterModuleImport(Token &Result) {
  // 1.
  recomputeCurLexerKind();

  // 2.
  if (ImportNamePath.empty() && LangOpts.CxxStandardModules) {
    // Only the first token after the import word may be a header name; after a component, a "<" is
    // ordinary punctuation.
    if (LexHeaderName(Result))
      return true;
  } else {
    Lex(Result);
  }

  // Collected tokens are handed out again, unexpanded and as they were.
  SmallVector<Token, 32> Suffix;
  auto enterSuffix = [&] {
    // The stream outlives this call while Suffix does not, so it is given its own copy.
    auto Toks = std::make_unique<Token[]>(Suffix.size());
    std::copy(Suffix.begin(), Suffix.end(), Toks.get());
    EnterTokenStream(std::move(Toks), Suffix.size(),
                     /*DisableMacroExpansion=*/true, /*IsReinject=*/false);
  };

  // 3. A header-unit import.
  if (Result.is(tok::header_name)) {
    Suffix.push_back(Result);
    CollectPpImportSuffix(Suffix);
    // Without the closing ";" nothing is imported, and the tokens go back unchanged.
    if (Suffix.back().isNot(tok::semicolon)) {
      enterSuffix();
      return false;
    }
    SourceLocation SemiLoc = Suffix.back().getLocation();
    // A ";" that comes from a macro is an error, but the import is still carried out.
    if (SemiLoc.isMacroID())
      Diag(SemiLoc, diag::err_header_import_semi_in_macro);

    Token ImportTok;
    // The import word itself was handed out in an earlier call, so a token is rebuilt from its
    // saved location; 6 is the length of "import".
    ImportTok.startToken();
    ImportTok.setKind(tok::keyword_import);
    ImportTok.setLocation(ImportWordLocation);
    ImportTok.setIdentifierInfo(getIdentifierInfo("import"));
    ImportTok.setLength(6);
    // A copy is passed, so the header token in Suffix stays as it was if no action results.
    Token HeaderTok = Suffix.front();
    ImportAction Action = HandleHeaderIncludeOrImport(
        SourceLocation(), ImportTok, HeaderTok, SemiLoc);
    if (Action.Kind == ImportAction::ModuleBegin) {
      // The module-begin annotation goes after the ";", so the parser finishes the import
      // declaration before it sees the module start.
      Suffix.emplace_back();
      Suffix.back().startToken();
      Suffix.back().setKind(tok::annotation_module_begin);
      Suffix.back().setLocation(SemiLoc);
      Suffix.back().setAnnotationEndLoc(SemiLoc);
      Suffix.back().setAnnotationValue(Action.ModuleForHeader);
    }
    if (Action.Kind != ImportAction::None) {
      // The reference is taken after the append above, which may move the elements of Suffix.
      Token &Header = Suffix.front();
      Header.setKind(tok::annotation_header_unit_import);
      Header.setAnnotationEndLoc(Header.getLocation());
      Header.setAnnotationValue(Action.ModuleForHeader);
    }
    enterSuffix();
    return false;
  }

  // 4. A component of the dotted name is handed out as it is.
  if (ExpectNameComponent && Result.is(tok::identifier)) {
    ImportNamePath.push_back(
        {Result.getIdentifierInfo(), Result.getLocation()});
    ExpectNameComponent = false;
    // The lexer kind was recomputed at the top of this call, so it has to be set again for the
    // next token to come back here.
    TopKind = LexerKind::AfterModuleImport;
    return true;
  }

  // 5.
  if (!ExpectNameComponent && Result.is(tok::period)) {
    ExpectNameComponent = true;
    TopKind = LexerKind::AfterModuleImport;
    return true;
  }

  // 6. No name, or the input ended: no import.
  if (ImportNamePath.empty() || Result.is(tok::end_of_file))
    return true;

  // 7. The declaration must end with ";" at the outer level; a bracket
  // that opens the rest counts, or "import m [[attr]];" would end early.
  SourceLocation SemiLoc = Result.getLocation();
  // When ";" follows the name directly, Suffix stays empty and Result is returned as it is at the
  // end.
  if (Result.isNot(tok::semicolon)) {
    Suffix.push_back(Result);
    CollectPpImportSuffix(
        Suffix,
        Result.isOneOf(tok::left_paren, tok::left_bracket, tok::left_brace)
            ? 1
            : 0);
    if (Suffix.back().isNot(tok::semicolon)) {
      enterSuffix();
      return false;
    }
    SemiLoc = Suffix.back().getLocation();
  }

  // 8. A dotted name is one module name where the language has one.
  SmallVector<std::pair<IdentifierInfo *, SourceLocation>, 2> FlatPath;
  ModuleIdPath Path = ImportNamePath;
  if (LangOpts.ModuleKeywords || LangOpts.CxxStandardModules) {
    SmallString<128> FlatName;
    // For "import a.b.c" the path becomes the single identifier "a.b.c", placed at the location of
    // a.
    for (const auto &Part : ImportNamePath) {
      if (!FlatName.empty())
        FlatName += '.';
      FlatName += Part.first->getName();
    }
    FlatPath.push_back(
        {getIdentifierInfo(FlatName), ImportNamePath.front().second});
    Path = FlatPath;
  }

  // 9.
  Module *Imported = nullptr;
  if (LangOpts.ModuleSemantics && Provider) {
    // The module is loaded hidden and made visible in a separate step, so that its visibility
    // starts at the ";" and not at the import word. A failed load skips that step, and the
    // observer is still told, with a null module.
    Imported = Provider
                   ->LoadModule(ImportWordLocation, Path,
                                ModuleVisibility::Hidden,
                                /*IsInclusion=*/false)
                   .getModule();
    if (Imported)
      makeModuleVisible(Imported, SemiLoc);
  }

  // 10.
  if (Observer)
    Observer->ModuleImported(ImportWordLocation, Path, Imported);

  // 11.
  if (!Suffix.empty()) {
    enterSuffix();
    return false;
  }
  return true;
}

//===----------------------------------------------------------------------===//
// Submodules and visibility
//===----------------------------------------------------------------------===//

bool Preprocessor::needModuleMacros() const {
  // Module macros matter only inside a submodule, and there only if its visibility is its own or a
  // module is being built.
  return !SubmodulesInProgress.empty() &&
         (LangOpts.LocalSubmoduleVisibility || LangOpts.ModuleBuildKind != 0);
}

// Works on the active submodule state, so callers must have switched to the right state first. The
// module is also recorded as an import of the innermost open submodule, except when it is that
// submodule itself, as on first entry.
void Preprocessor::makeModuleVisible(Module *M, SourceLocation Loc) {
  // 1.
  ActiveSubmoduleState->VisibleSet.setVisible(
      M, Loc, [](Module *) {},
      [&](ArrayRef<Module *> Path, Module *Conflict, StringRef Message) {
        Diag(ImportWordLocation, diag::warn_module_conflict)
            << Path.front()->getFullModuleName()
            << Conflict->getFullModuleName() << Message;
      });

  // 2.
  if (!SubmodulesInProgress.empty() &&
      SubmodulesInProgress.back().Submodule != M)
    SubmodulesInProgress.back().Submodule->Imports.insert(M);
}

void Preprocessor::EnterSubmodule(Module *M, SourceLocation ImportLoc,
                                  bool ForPragma) {
  // Taken before anything changes: LeaveSubmodule returns to this state and treats names added to
  // NamesToExport beyond this size as those of the submodule.
  BuildingSubmoduleInfo Info{M, ImportLoc, ForPragma, ActiveSubmoduleState,
                             static_cast<unsigned>(NamesToExport.size())};

  // 1. Without local visibility every submodule shares one state.
  if (!LangOpts.LocalSubmoduleVisibility) {
    SubmodulesInProgress.push_back(Info);
    if (Observer)
      Observer->SubmoduleBegun(M, ImportLoc, ForPragma);
    return;
  }

  // 2.
  ModuleMap &MMap = Headers.getModuleMap();
  MMap.resolveExports(M, /*Complain=*/false);
  MMap.resolveUses(M, /*Complain=*/false);
  MMap.resolveConflicts(M, /*Complain=*/false);

  // 3. The first entry starts from the macros of the code outside.
  auto Inserted = StatesBySubmodule.emplace(M, SubmoduleState());
  // emplace leaves an existing entry alone, so a submodule entered again goes on with its earlier
  // macros. ActiveSubmoduleState will point at this element, so later insertions must not move it.
  SubmoduleState &State = Inserted.first->second;
  bool FirstTime = Inserted.second;
  if (FirstTime) {
    for (auto &Entry : OutsideSubmoduleState.MacroStates) {
      MacroState &Outer = Entry.second;
      if (!Outer.getLatest() && Outer.getOverriddenMacros().empty())
        continue;
      MacroState &Copy = State.MacroStates[Entry.first];
      // The copy shares the directive chain with the outer state; LeaveSubmodule depends on
      // meeting the same pointer to tell where the submodule's own directives end.
      Copy.setLatest(Outer.getLatest());
      Copy.setOverriddenMacros(*this, Outer.getOverriddenMacros());
    }
  }

  // 4.
  SubmodulesInProgress.push_back(Info);
  if (Observer)
    Observer->SubmoduleBegun(M, ImportLoc, ForPragma);

  // 5.
  ActiveSubmoduleState = &State;
  // The state was switched just above, so the module becomes visible in its own state. On a later
  // entry that state already has it.
  if (FirstTime)
    makeModuleVisible(M, ImportLoc);
}

Module *Preprocessor::LeaveSubmodule(bool ForPragma) {
  // 1.
  if (SubmodulesInProgress.empty() ||
      SubmodulesInProgress.back().ByPragma != ForPragma)
    return nullptr;

  // 2.
  BuildingSubmoduleInfo Info = SubmodulesInProgress.back();
  Module *LeavingMod = Info.Submodule;
  // The entry is popped first, so that makeModuleVisible records the finished submodule as an
  // import of the one around it. It must run after the active state is restored, or visibility
  // would go to the state being left.
  auto finish = [&] {
    SubmodulesInProgress.pop_back();
    if (Observer)
      Observer->SubmoduleEnded(LeavingMod, Info.EntryLocation, ForPragma);
    makeModuleVisible(LeavingMod, Info.EntryLocation);
    return LeavingMod;
  };
  // With local visibility neither test can succeed while a submodule is open, so this early exit
  // is taken only with the shared state, where there is no active state to restore.
  if (!needModuleMacros() ||
      (!LangOpts.LocalSubmoduleVisibility &&
       LeavingMod->getTopLevelModuleName() != LangOpts.CurrentModuleName))
    return finish();

  // 3. What the submodule defined or undefined becomes its module macros.
  SmallPtrSet<const IdentifierInfo *, 8> Visited;
  SubmoduleState *OuterState = LangOpts.LocalSubmoduleVisibility
                                   ? &OutsideSubmoduleState
                                   : Info.EnclosingState;
  // Covers the names recorded since entry; a name recorded several times is handled once.
  for (size_t I = Info.EnclosingNameCount; I < NamesToExport.size(); ++I) {
    IdentifierInfo *II = NamesToExport[I];
    if (!Visited.insert(II).second)
      continue;
    auto MacroIt = ActiveSubmoduleState->MacroStates.find(II);
    if (MacroIt == ActiveSubmoduleState->MacroStates.end())
      continue;
    MacroState &Macro = MacroIt->second;

    // The walk stops where the outer history of the name ends.
    MacroDirective *OldMD = nullptr;
    // When inner and outer state are the same object there is no separate outer history, so OldMD
    // stays null and the walk may run to the end of the chain.
    if (OuterState && OuterState != ActiveSubmoduleState) {
      auto OldIt = OuterState->MacroStates.find(II);
      if (OldIt != OuterState->MacroStates.end())
        OldMD = OldIt->second.getLatest();
    }

    bool ExplicitlyPublic = false;
    // Goes from newest to oldest. For define, private, public, the public mark is met first and
    // overrides the older private one, so the definition is exported; for define, private, the
    // walk stops at the private mark.
    for (MacroDirective *MD = Macro.getLatest(); MD && MD != OldMD;
         MD = MD->getPrevious()) {
      if (MD->getKind() == MacroDirective::Visibility) {
        if (MD->isPublic())
          ExplicitlyPublic = true;
        else if (!ExplicitlyPublic)
          break; // private: not exported
        continue;
      }
      MacroInfo *Def =
          MD->getKind() == MacroDirective::Define ? MD->getInfo() : nullptr;
      // An undefinition has no Def. It is exported only if the name overrides imported macros;
      // otherwise there is nothing for it to hide.
      if (Def || !Macro.getOverriddenMacros().empty()) {
        bool IsNew;
        addModuleMacro(LeavingMod, II, Def, Macro.getOverriddenMacros(),
                       IsNew);
      }
      if (!LangOpts.LocalSubmoduleVisibility) {
        // The macro lives on as the module's only.
        Macro.setLatest(nullptr);
        Macro.setOverriddenMacros(*this, {});
      }
      // Only the newest definition or undefinition decides what is exported.
      break;
    }
  }

  // 4.
  NamesToExport.resize(Info.EnclosingNameCount);

  // 5.
  if (LangOpts.LocalSubmoduleVisibility)
    ActiveSubmoduleState = Info.EnclosingState;

  // 6.
  return finish();
}

//===----------------------------------------------------------------------===//
// Umbrella headers
//===----------------------------------------------------------------------===//

/// Appends M and, depth first in declaration order, its submodules whose
/// umbrella is a header.
static void collectAllSubModulesWithUmbrellaHeader(
    const Module &M, SmallVectorImpl<const Module *> &Out) {
  if (M.getUmbrellaHeader())
    Out.push_back(&M);
  // Submodules are searched even when M itself has no umbrella header.
  for (const Module *Sub : M.SubModules)
    collectAllSubModulesWithUmbrellaHeader(*Sub, Out);
}

void Preprocessor::checkUmbrellaHeaders() {
  Module *M = getCurrentModule();
  // Without a current module there is nothing to check.
  if (!M)
    return;
  SmallVector<const Module *, 32> AllModules;
  collectAllSubModulesWithUmbrellaHeader(*M, AllModules);
  for (const Module *Mod : AllModules)
    diagnoseMissingHeaderInUmbrellaDir(*Mod);
}

/// The path of Header below Dir, or its full name when it is not below it.
static std::string relativeToDirectory(FileManager &FM,
                                       const DirectoryEntry *Dir,
                                       const FileEntry &Header) {
  StringRef FullName = Header.getName();
  SmallVector<StringRef, 8> Below; // innermost first
  Below.push_back(sys::path::filename(FullName));
  // Climbs from the header towards the root, collecting names until Dir is met. With Dir "/inc"
  // and "/inc/a/b.h", Below holds "b.h" and then "a", and joining them in reverse gives "a/b.h".
  for (StringRef Path = sys::path::parent_path(FullName); !Path.empty();
       Path = sys::path::parent_path(Path)) {
    auto CurDir = FM.getDirectory(Path);
    // Directory entries are compared, not path texts, so Dir need not be spelled the way it
    // appears in the header's path.
    if (CurDir && *CurDir == Dir) {
      SmallString<128> Result;
      for (size_t I = Below.size(); I != 0; --I)
        sys::path::append(Result, Below[I - 1]);
      return Result.str().str();
    }
    Below.push_back(sys::path::filename(Path));
  }
  return FullName.str();
}

void Preprocessor::diagnoseMissingHeaderInUmbrellaDir(const Module &Mod) {
  // An uncovered header has no include line to point at, so the warnings go to the start of the
  // main file.
  SourceLocation StartLoc = SM.getLocForStartOfFile(SM.getMainFileID());
  // Tested before the walk, so that an ignored warning does not cost a scan of the whole directory
  // tree.
  if (Diags.isIgnored(diag::warn_uncovered_module_header, StartLoc))
    return;
  const DirectoryEntry *Dir = Mod.getUmbrellaHeader().Entry->getDir();
  FileManager &FM = getFileManager();
  std::error_code EC;
  // Subdirectories are walked too, and the first file system error ends the scan.
  for (vfs::recursive_directory_iterator Entry(FM.getVirtualFileSystem(),
                                               Dir->getName(), EC),
       End;
       Entry != End && !EC; Entry.increment(EC)) {
    StringRef Ext = sys::path::extension(Entry->path());
    // The comparison is exact and case-sensitive, so a file ending in .inc or .HPP is passed over.
    if (Ext != ".h" && Ext != ".H" && Ext != ".hh" && Ext != ".hpp")
      continue;
    auto Header = FM.getFile(Entry->path());
    if (!Header)
      continue;
    // A header the source manager already knows was read during this build and so is covered; one
    // that belongs to an unavailable module is not expected to be.
    if (SM.hasFileInfo(*Header) ||
        Headers.getModuleMap().isHeaderInUnavailableModule(*Header))
      continue;
    Diag(StartLoc, diag::warn_uncovered_module_header)
        << Mod.getFullModuleName() << relativeToDirectory(FM, Dir, **Header);
  }
}

} // namespace quorl
