//===- MacroInfo.h - Macro definitions and their history --------*- C++ -*-===//
//
// The records behind a macro name: MacroInfo (one definition), MacroDirective
// (one entry of a name's history of definitions, undefinitions and
// visibility changes), ModuleMacro (a macro as an imported module exports
// it) and MacroDefinition (what a name means now). The preprocessor
// (Preprocessor.h) allocates them all from its bump allocator.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_MACROINFO_H
#define QUORL_LEX_MACROINFO_H

#include "basic/SourceLocation.h"
#include "basic/Token.h"
#include "support/Allocator.h"
#include "support/ArrayRef.h"
#include "support/SmallVector.h"

namespace quorl {

class IdentifierInfo;
class Module;
class Preprocessor;
class SourceManager;

/// One macro definition.
class MacroInfo {
public:
  explicit MacroInfo(SourceLocation DefLoc) : DefinitionLocation(DefLoc) {}

  SourceLocation getDefinitionLoc() const { return DefinitionLocation; }
  SourceLocation getDefinitionEndLoc() const { return EndLocation; }
  void setDefinitionEndLoc(SourceLocation L) { EndLocation = L; }

  /// Copies a non-empty parameter list into the allocator.
  void setParameterList(oxil::ArrayRef<IdentifierInfo *> List,
                        oxil::BumpPtrAllocator &Alloc);
  oxil::ArrayRef<IdentifierInfo *> params() const {
    return oxil::ArrayRef<IdentifierInfo *>(Parameters, ParameterCount);
  }
  unsigned getNumParams() const { return ParameterCount; }
  /// The index of II among the parameters, -1 when it is none.
  int getParameterNum(const IdentifierInfo *II) const {
    for (unsigned I = 0; I != ParameterCount; ++I)
      if (Parameters[I] == II)
        return static_cast<int>(I);
    return -1;
  }

  unsigned getNumTokens() const { return ReplacementTokens.size(); }
  const Token &getReplacementToken(unsigned I) const {
    return ReplacementTokens[I];
  }
  oxil::ArrayRef<Token> tokens() const { return ReplacementTokens; }
  void AddTokenToBody(const Token &Tok) { ReplacementTokens.push_back(Tok); }

  /// The length of the definition text from its first body token to the
  /// end of its last one, cached.
  unsigned getDefinitionLength(const SourceManager &SM) {
    if (DefinitionLengthKnown)
      return DefinitionLength;
    return getDefinitionLengthSlow(SM);
  }
  unsigned getDefinitionLengthSlow(const SourceManager &SM);

  /// Whether Other defines the same thing; Syntactically compares the
  /// parameters by position rather than by name.
  bool isIdenticalTo(const MacroInfo &Other, Preprocessor &PP,
                     bool Syntactically) const;

  bool isFunctionLike() const { return FunctionLike; }
  bool isObjectLike() const { return !FunctionLike; }
  bool isVariadic() const { return StandardVariadic || GnuVariadic; }
  bool isC99Varargs() const { return StandardVariadic; }
  bool isGNUVarargs() const { return GnuVariadic; }
  bool isBuiltinMacro() const { return Builtin; }
  bool hasCommaPasting() const { return HasCommaPaste; }
  bool isEnabled() const { return !BeingExpanded; }
  bool isUsed() const { return Used; }
  bool isAllowRedefinitionsWithoutWarning() const {
    return SilentRedefinition;
  }
  bool isWarnIfUnused() const { return WarnIfUnused; }
  bool isUsedForHeaderGuard() const { return UsedAsHeaderGuard; }

  void setIsFunctionLike() { FunctionLike = true; }
  void setIsC99Varargs() { StandardVariadic = true; }
  void setIsGNUVarargs() { GnuVariadic = true; }
  void setIsBuiltinMacro(bool V = true) { Builtin = V; }
  void setHasCommaPasting() { HasCommaPaste = true; }
  void EnableMacro() { BeingExpanded = false; }
  void DisableMacro() { BeingExpanded = true; }
  void setIsUsed(bool V) { Used = V; }
  void setIsAllowRedefinitionsWithoutWarning(bool V) {
    SilentRedefinition = V;
  }
  void setIsWarnIfUnused(bool V) { WarnIfUnused = V; }
  void setUsedForHeaderGuard(bool V) { UsedAsHeaderGuard = V; }

private:
  SourceLocation DefinitionLocation;
  SourceLocation EndLocation;
  IdentifierInfo **Parameters = nullptr;
  unsigned ParameterCount = 0;
  oxil::SmallVector<Token, 8> ReplacementTokens;
  unsigned DefinitionLength = 0;
  bool DefinitionLengthKnown = false;
  bool FunctionLike = false;
  bool StandardVariadic = false;
  bool GnuVariadic = false;
  bool Builtin = false;
  bool HasCommaPaste = false;
  bool BeingExpanded = false;
  bool Used = false;
  bool SilentRedefinition = false;
  bool WarnIfUnused = false;
  bool UsedAsHeaderGuard = false;
};

/// One entry of a macro name's history, newest first.
class MacroDirective {
public:
  enum Kind : unsigned {
    Define = 0,
    Undefine = 1,
    Visibility = 2,
  };

  /// What following the chain back from a directive finds.
  struct DefInfo {
    MacroDirective *Def = nullptr; // the definition in force, or null
    SourceLocation UndefLoc;       // oldest undefinition newer than it
    bool IsPublic = true;

    bool isValid() const { return Def != nullptr; }
    bool isUndefined() const { return UndefLoc.isValid(); }
    MacroInfo *getMacroInfo() const;
  };

  MacroDirective(Kind K, SourceLocation Loc, MacroInfo *MI = nullptr,
                 bool IsPublic = true)
      : Loc(Loc), TheKind(K), IsPublic(IsPublic), Info(MI) {}

  Kind getKind() const { return TheKind; }
  SourceLocation getLocation() const { return Loc; }
  MacroDirective *getPrevious() const { return Previous; }
  void setPrevious(MacroDirective *Prev) { Previous = Prev; }
  bool isFromPCH() const { return FromPCH; }
  bool isPublic() const { return IsPublic; }
  /// The macro of a definition directive; null for the other kinds.
  MacroInfo *getInfo() const { return Info; }

  DefInfo getDefinition();
  /// Whether the chain reaches a definition before an undefinition.
  bool isDefined() {
    DefInfo D = getDefinition();
    return D.isValid() && !D.isUndefined();
  }
  MacroInfo *getMacroInfo() { return getDefinition().getMacroInfo(); }

private:
  MacroDirective *Previous = nullptr;
  SourceLocation Loc;
  Kind TheKind;
  bool FromPCH = false;
  bool IsPublic;
  MacroInfo *Info;
};

/// A macro (or an undefinition) that a module exports, with the module
/// macros it overrides stored behind it.
class ModuleMacro {
public:
  static ModuleMacro *create(Preprocessor &PP, Module *OwningModule,
                             IdentifierInfo *II, MacroInfo *Macro,
                             oxil::ArrayRef<ModuleMacro *> Overrides);

  IdentifierInfo *getName() const { return II; }
  Module *getOwningModule() const { return OwningModule; }
  /// Null for an exported undefinition.
  MacroInfo *getMacroInfo() const { return Macro; }
  oxil::ArrayRef<ModuleMacro *> overrides() const {
    return oxil::ArrayRef<ModuleMacro *>(
        reinterpret_cast<ModuleMacro *const *>(this + 1), NumOverrides);
  }
  unsigned getNumOverridingMacros() const { return NumOverriddenBy; }

private:
  friend class Preprocessor;
  ModuleMacro(Module *OwningModule, IdentifierInfo *II, MacroInfo *Macro,
              unsigned NumOverrides)
      : II(II), Macro(Macro), OwningModule(OwningModule),
        NumOverrides(NumOverrides) {}

  IdentifierInfo *II;
  MacroInfo *Macro;
  Module *OwningModule;
  unsigned NumOverriddenBy = 0;
  unsigned NumOverrides;
};

/// What a macro name means now: its local definition and the active module
/// macros.
class MacroDefinition {
public:
  MacroDefinition() = default;
  MacroDefinition(MacroDirective *MD, oxil::ArrayRef<ModuleMacro *> MMs,
                  bool Ambiguous)
      : LocalDirective(MD), ModuleMacros(MMs), Ambiguous(Ambiguous) {}

  explicit operator bool() const { return getMacroInfo() != nullptr; }
  MacroInfo *getMacroInfo() const;
  MacroDirective *getLocalDirective() const { return LocalDirective; }
  oxil::ArrayRef<ModuleMacro *> getModuleMacros() const {
    return ModuleMacros;
  }
  bool isAmbiguous() const { return Ambiguous; }

private:
  MacroDirective *LocalDirective = nullptr;
  oxil::ArrayRef<ModuleMacro *> ModuleMacros;
  bool Ambiguous = false;
};

} // namespace quorl

#endif
