//===- UsingDeclarationsSorter.cpp - Sorting using-declarations -----------===//
//
// A block of using-declarations ends at any other line, a blank line or a
// preprocessor line. Each affected block is sorted as a copy; every line
// whose place now holds another declaration is replaced by that one's text.
//
//===----------------------------------------------------------------------===//

#include "format/UsingDeclarationsSorter.h"

#include "basic/SourceManager.h"
#include "format/AnnotatedLine.h"
#include "format/FormatToken.h"
#include "support/SmallVector.h"
#include "support/raw_ostream.h"

#include <algorithm>
#include <string>

using namespace oxil;

namespace quorl {
namespace format {

namespace {

struct UsingDeclaration {
  const AnnotatedLine *Line;
  std::string Label;

  bool operator<(const UsingDeclaration &Other) const {
    return usingDeclarationLabelLess(Label, Other.Label);
  }
};

/// The components of a label between "::", empty ones dropped.
void splitLabel(StringRef Label, SmallVectorImpl<StringRef> &Components) {
  while (!Label.empty()) {
    size_t Pos = Label.find("::");
    StringRef Component = Label.substr(0, Pos);
    if (!Component.empty())
      Components.push_back(Component);
    if (Pos == StringRef::npos)
      break;
    Label = Label.substr(Pos + 2);
  }
}

/// The declared name after "using" ("typename " kept), or the empty text
/// for anything that is not a using-declaration of a qualified name.
std::string computeUsingDeclarationLabel(const FormatToken *UsingTok) {
  std::string Label;
  const FormatToken *Tok = UsingTok->getNextNonComment();
  if (Tok && Tok->is(tok::keyword_typename)) {
    Label += "typename ";
    Tok = Tok->getNextNonComment();
  }
  if (Tok && Tok->is(tok::colon_colon)) {
    Label += "::";
    Tok = Tok->getNextNonComment();
  }
  bool HasIdentifier = false;
  while (Tok && Tok->is(tok::identifier)) {
    HasIdentifier = true;
    Label += Tok->TokenText;
    Tok = Tok->getNextNonComment();
    if (!Tok || Tok->isNot(tok::colon_colon))
      break;
    Label += "::";
    Tok = Tok->getNextNonComment();
  }
  if (HasIdentifier && Tok && Tok->isOneOf(tok::semicolon, tok::comma))
    return Label;
  return std::string();
}

void replaceOrReport(const SourceManager &SourceMgr, SourceLocation Begin,
                     SourceLocation End, StringRef Text,
                     tooling::Replacements &Fixes) {
  tooling::Replacement R(SourceMgr, CharSourceRange::getCharRange(Begin, End),
                         Text);
  if (Error Err = Fixes.add(R))
    errs() << "Error while sorting using declarations: "
           << toString(std::move(Err)) << "\n";
}

/// Adds the replacements that sort Block, when one of its lines is
/// affected, and empties it.
void endUsingDeclarationBlock(SmallVectorImpl<UsingDeclaration> &Block,
                              const SourceManager &SourceMgr,
                              tooling::Replacements &Fixes) {
  // Step 1.
  bool BlockAffected =
      std::any_of(Block.begin(), Block.end(),
                  [](const UsingDeclaration &D) { return D.Line->Affected; });
  if (!BlockAffected) {
    Block.clear();
    return;
  }

  // Steps 2 and 3: duplicates compare with case.
  SmallVector<UsingDeclaration, 4> Sorted(Block.begin(), Block.end());
  std::stable_sort(Sorted.begin(), Sorted.end());
  Sorted.erase(std::unique(Sorted.begin(), Sorted.end(),
                           [](const UsingDeclaration &L,
                              const UsingDeclaration &R) {
                             return L.Label == R.Label;
                           }),
               Sorted.end());

  // Step 4.
  for (size_t I = 0, E = Block.size(); I != E; ++I) {
    const AnnotatedLine *Line = Block[I].Line;
    if (I >= Sorted.size()) {
      // The line break in front goes with the line.
      replaceOrReport(SourceMgr, Line->First->WhitespaceRange.getBegin(),
                      Line->Last->Tok.getEndLoc(), "", Fixes);
      continue;
    }
    if (Line == Sorted[I].Line)
      continue;
    const AnnotatedLine *SortedLine = Sorted[I].Line;
    unsigned SortedBegin =
        SourceMgr.getFileOffset(SortedLine->First->Tok.getLocation());
    unsigned SortedEnd =
        SourceMgr.getFileOffset(SortedLine->Last->Tok.getEndLoc());
    StringRef Text = SourceMgr.getBufferData(SourceMgr.getMainFileID())
                         .substr(SortedBegin, SortedEnd - SortedBegin);
    replaceOrReport(SourceMgr, Line->First->Tok.getLocation(),
                    Line->Last->Tok.getEndLoc(), Text, Fixes);
  }

  // Step 5.
  Block.clear();
}

} // namespace

bool usingDeclarationLabelLess(StringRef L, StringRef R) {
  SmallVector<StringRef, 4> LNames, RNames;
  splitLabel(L, LNames);
  splitLabel(R, RNames);
  for (size_t I = 0, E = std::min(LNames.size(), RNames.size()); I != E;
       ++I) {
    if (I + 1 == LNames.size()) {
      // A name of this namespace sorts before the names of nested ones.
      if (RNames.size() > LNames.size())
        return true;
      return LNames[I].compare_lower(RNames[I]) < 0;
    }
    if (I + 1 == RNames.size())
      return false;
    if (int Cmp = LNames[I].compare_lower(RNames[I]))
      return Cmp < 0;
  }
  return false;
}

std::pair<tooling::Replacements, unsigned> UsingDeclarationsSorter::analyze(
    TokenAnnotator &, SmallVectorImpl<AnnotatedLine *> &AnnotatedLines,
    FormatTokenLexer &) {
  const SourceManager &SourceMgr = Env.getSourceManager();
  // Step 1.
  AffectedRangeMgr.computeAffectedLines(AnnotatedLines);
  tooling::Replacements Fixes;
  SmallVector<UsingDeclaration, 4> Block;
  for (const AnnotatedLine *Line : AnnotatedLines) {
    const FormatToken *FirstTok = Line->First;
    // Step 2.
    if (Line->InPPDirective || Line->LeadingKind != tok::keyword_using ||
        FirstTok->Finalized) {
      endUsingDeclarationBlock(Block, SourceMgr, Fixes);
      continue;
    }
    // Step 3: a blank line ends the block.
    if (FirstTok->NewlinesBefore > 1)
      endUsingDeclarationBlock(Block, SourceMgr, Fixes);
    // Step 4.
    const FormatToken *UsingTok =
        FirstTok->is(tok::comment) ? FirstTok->getNextNonComment() : FirstTok;
    std::string Label = computeUsingDeclarationLabel(UsingTok);
    if (Label.empty()) {
      endUsingDeclarationBlock(Block, SourceMgr, Fixes);
      continue;
    }
    Block.push_back({Line, std::move(Label)});
  }
  // Step 5.
  endUsingDeclarationBlock(Block, SourceMgr, Fixes);
  return {Fixes, 0};
}

} // namespace format
} // namespace quorl
