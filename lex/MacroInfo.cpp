//===- MacroInfo.cpp - Macro definitions and their history ----------------===//
//
// Parameter lists, the definition length, the identity test of two
// definitions, and the walk of a macro name's history.
//
//===----------------------------------------------------------------------===//

#include "lex/MacroInfo.h"

#include "basic/SourceManager.h"
#include "lex/Preprocessor.h"

#include <algorithm>

using namespace oxil;

namespace quorl {

// Stores macro parameters, measures and compares definitions, and resolves what a chain of
// directives or a list of module macros means. getDefinition walks a chain from newest to oldest,
// and MacroDefinition::getMacroInfo falls back on it only when no module macro is active.
// Parameter arrays and module macros live in a bump allocator, so nothing here frees them one by
// one.
void MacroInfo::setParameterList(ArrayRef<IdentifierInfo *> List,
                                 BumpPtrAllocator &Alloc) {
  if (List.empty())
    return;
  ParameterCount = static_cast<unsigned>(List.size());
  Parameters = Alloc.Allocate<IdentifierInfo *>(List.size());
  std::copy(List.begin(), List.end(), Parameters);
}

unsigned MacroInfo::getDefinitionLengthSlow(const SourceManager &SM) {
  // Set before the early return, so that the 0 of an empty body is cached too.
  DefinitionLengthKnown = true;
  if (ReplacementTokens.empty())
    return DefinitionLength = 0;
  const Token &First = ReplacementTokens.front();
  const Token &Last = ReplacementTokens.back();
  unsigned FirstOffset =
      SM.getFileOffset(SM.getExpansionLoc(First.getLocation()));
  unsigned LastOffset =
      SM.getFileOffset(SM.getExpansionLoc(Last.getLocation()));
  // The offsets reach only to the start of the last token, so its length is added. Tokens at
  // offsets 10 and 16, the last one 3 long, give 16 - 10 + 3 = 9.
  DefinitionLength = LastOffset - FirstOffset + Last.getLength();
  return DefinitionLength;
}

bool MacroInfo::isIdenticalTo(const MacroInfo &Other, Preprocessor &PP,
                              bool Syntactically) const {
  if (ReplacementTokens.size() != Other.ReplacementTokens.size() ||
      ParameterCount != Other.ParameterCount ||
      FunctionLike != Other.FunctionLike ||
      StandardVariadic != Other.StandardVariadic ||
      GnuVariadic != Other.GnuVariadic)
    return false;
  if (!Syntactically)
    for (unsigned I = 0; I != ParameterCount; ++I)
      if (Parameters[I] != Other.Parameters[I])
        return false;

  for (unsigned I = 0, E = ReplacementTokens.size(); I != E; ++I) {
    const Token &A = ReplacementTokens[I];
    const Token &B = Other.ReplacementTokens[I];
    if (A.getKind() != B.getKind())
      return false;
    // The space before the first token only separates the body from what precedes it, so it is not
    // compared.
    if (I != 0 && (A.isAtStartOfLine() != B.isAtStartOfLine() ||
                   A.hasLeadingSpace() != B.hasLeadingSpace()))
      return false;
    IdentifierInfo *AI = A.getIdentifierInfo();
    IdentifierInfo *BI = B.getIdentifierInfo();
    if (AI || BI) {
      if (AI == BI)
        continue;
      if (!Syntactically || !AI || !BI)
        return false;
      // Different names match only as the same parameter: in F(a) a+1 and F(b) b+1 both give index
      // 0. An index of -1 means an ordinary identifier, which has to match by name.
      int AN = getParameterNum(AI);
      if (AN == -1 || AN != Other.getParameterNum(BI))
        return false;
      continue;
    }
    if (PP.getSpelling(A) != PP.getSpelling(B))
      return false;
  }
  return true;
}

MacroInfo *MacroDirective::DefInfo::getMacroInfo() const {
  return Def ? Def->getInfo() : nullptr;
}

MacroDirective::DefInfo MacroDirective::getDefinition() {
  DefInfo Result;
  bool SawVisibility = false;
  for (MacroDirective *MD = this; MD; MD = MD->Previous) {
    switch (MD->TheKind) {
    case Define:
      Result.Def = MD;
      return Result;
    case Undefine:
      Result.UndefLoc = MD->Loc;
      break;
    case Visibility:
      // The walk runs backwards in time, so the first visibility change met is the latest one and
      // older ones are ignored.
      if (!SawVisibility) {
        Result.IsPublic = MD->IsPublic;
        SawVisibility = true;
      }
      break;
    }
  }
  return DefInfo();
}

ModuleMacro *ModuleMacro::create(Preprocessor &PP, Module *OwningModule,
                                 IdentifierInfo *II, MacroInfo *Macro,
                                 ArrayRef<ModuleMacro *> Overrides) {
  // The overrides sit directly behind the object, where overrides() finds them through this + 1,
  // so one block must hold both. With 8-byte pointers, three overrides add 24 bytes.
  size_t Size = sizeof(ModuleMacro) + sizeof(ModuleMacro *) * Overrides.size();
  void *Mem = PP.getPreprocessorAllocator().Allocate(Size, 8);
  auto *MM = new (Mem) ModuleMacro(OwningModule, II, Macro,
                                   static_cast<unsigned>(Overrides.size()));
  std::copy(Overrides.begin(), Overrides.end(),
            reinterpret_cast<ModuleMacro **>(MM + 1));
  return MM;
}

MacroInfo *MacroDefinition::getMacroInfo() const {
  // Module macros go before the local definition, since appendMacroDirective retires those that
  // are active when a local directive is added. Of several, the last one is used.
  if (!ModuleMacros.empty())
    return ModuleMacros.back()->getMacroInfo();
  if (LocalDirective)
    return LocalDirective->getDefinition().getMacroInfo();
  return nullptr;
}

} // namespace quorl
