//===- JavaScriptImportSorter.cpp - Sorting JavaScript imports ------------===//
//
// A small recursive-descent reader recognises the module references at the
// head of the file, one per line; the run is rewritten as one replacement
// with the references sorted by kind and path, the names inside braces
// sorted, and blank lines between the kinds.
//
//===----------------------------------------------------------------------===//

#include "format/JavaScriptImportSorter.h"

#include "basic/SourceManager.h"
#include "format/AnnotatedLine.h"
#include "format/FormatToken.h"
#include "format/FormatTokenLexer.h"
#include "format/TokenAnalyzer.h"
#include "support/SmallVector.h"
#include "support/raw_ostream.h"

#include <algorithm>
#include <numeric>
#include <string>

using namespace oxil;

namespace quorl {
namespace format {

namespace {

struct JsImportedSymbol {
  StringRef Symbol;
  StringRef Alias;
  // From the whitespace before the name, so comments before it travel with
  // it, to the "," or "}" after it.
  SourceRange Range;

  bool operator==(const JsImportedSymbol &RHS) const {
    return Symbol == RHS.Symbol && Alias == RHS.Alias;
  }
};

struct JsModuleReference {
  enum ReferenceCategory {
    SideEffect = 0,     // a bare import for the module's effect
    Absolute = 1,
    RelativeParent = 2, // the path starts with ".."
    Relative = 3,       // the path starts with ".", or there is none
  };

  bool IsExport = false;
  ReferenceCategory Category = SideEffect;
  StringRef Url;
  StringRef Prefix; // the name after "* as"
  SmallVector<JsImportedSymbol, 1> Symbols;
  SourceRange Range;
};

bool operator<(const JsModuleReference &LHS, const JsModuleReference &RHS) {
  // Step 1.
  if (LHS.IsExport != RHS.IsExport)
    return LHS.IsExport < RHS.IsExport;
  // Step 2.
  if (LHS.Category != RHS.Category)
    return LHS.Category < RHS.Category;
  // Step 3: side effects may depend on their order.
  if (LHS.Category == JsModuleReference::SideEffect)
    return false;
  // Step 4.
  if (LHS.Url.empty() != RHS.Url.empty())
    return !LHS.Url.empty();
  // Step 5.
  if (int Cmp = LHS.Url.compare_lower(RHS.Url))
    return Cmp < 0;
  // Step 6.
  if (LHS.Prefix.empty() != RHS.Prefix.empty())
    return !LHS.Prefix.empty();
  // Step 7: descending.
  if (LHS.Prefix != RHS.Prefix)
    return LHS.Prefix > RHS.Prefix;
  // Step 8.
  return false;
}

/// The import sorting pass.
class JavaScriptImportSorter : public TokenAnalyzer {
public:
  JavaScriptImportSorter(const Environment &Env, const FormatStyle &Style)
      : TokenAnalyzer(Env, Style),
        FileContents(Env.getSourceManager().getBufferData(Env.getFileID())) {}
  ~JavaScriptImportSorter() override = default;

  std::pair<tooling::Replacements, unsigned>
  analyze(TokenAnnotator &Annotator,
          SmallVectorImpl<AnnotatedLine *> &AnnotatedLines,
          FormatTokenLexer &Tokens) override;

private:
  void skipComments() {
    while (Current && Current->is(tok::comment))
      Current = Current->Next;
  }

  /// Past comments to the next token of the line; at the line's end, the
  /// placeholder, on which every test fails.
  void nextToken() {
    Current = Current->Next;
    skipComments();
    if (!Current || Current == LineEnd->Next) {
      Placeholder.Tok.setKind(tok::unknown);
      Current = &Placeholder;
    }
  }

  StringRef getSourceText(SourceLocation Begin, SourceLocation End) const {
    const SourceManager &SM = Env.getSourceManager();
    unsigned BeginOffset = SM.getFileOffset(Begin);
    return FileContents.substr(BeginOffset,
                               SM.getFileOffset(End) - BeginOffset);
  }
  StringRef getSourceText(SourceRange Range) const {
    return getSourceText(Range.getBegin(), Range.getEnd());
  }

  /// Writes Reference into Buffer, its names sorted; returns whether they
  /// were out of order.
  bool appendReference(std::string &Buffer, const JsModuleReference &Reference);

  /// The references at the head of the run; FirstNonImportLine receives
  /// the line that ended them, if any.
  void parseModuleReferences(const AdditionalKeywords &Keywords,
                             SmallVectorImpl<AnnotatedLine *> &Lines,
                             SmallVectorImpl<JsModuleReference> &References,
                             AnnotatedLine *&FirstNonImportLine);
  bool parseModuleReference(const AdditionalKeywords &Keywords,
                            JsModuleReference &Reference);
  bool parseStarBinding(const AdditionalKeywords &Keywords,
                        JsModuleReference &Reference);
  bool parseNamedBindings(const AdditionalKeywords &Keywords,
                          JsModuleReference &Reference);

  FormatToken *Current = nullptr;
  FormatToken *LineEnd = nullptr;
  FormatToken Placeholder;
  StringRef FileContents;
};

/// A string literal's text without its quotes.
StringRef unquote(StringRef Literal) {
  return Literal.size() < 2 ? StringRef() : Literal.drop_front().drop_back();
}

bool JavaScriptImportSorter::appendReference(
    std::string &Buffer, const JsModuleReference &Reference) {
  // Step 1.
  SmallVector<JsImportedSymbol, 1> Symbols(Reference.Symbols.begin(),
                                           Reference.Symbols.end());
  std::stable_sort(Symbols.begin(), Symbols.end(),
                   [](const JsImportedSymbol &L, const JsImportedSymbol &R) {
                     return L.Symbol.compare_lower(R.Symbol) < 0;
                   });
  // Step 2.
  if (std::equal(Symbols.begin(), Symbols.end(), Reference.Symbols.begin(),
                 Reference.Symbols.end())) {
    Buffer += getSourceText(Reference.Range);
    return false;
  }
  // Step 3.
  Buffer += getSourceText(Reference.Range.getBegin(),
                          Reference.Symbols.front().Range.getBegin());
  for (size_t I = 0, E = Symbols.size(); I != E; ++I) {
    if (I)
      Buffer += ',';
    Buffer += getSourceText(Symbols[I].Range);
  }
  Buffer += getSourceText(Reference.Symbols.back().Range.getEnd(),
                          Reference.Range.getEnd());
  return true;
}

void JavaScriptImportSorter::parseModuleReferences(
    const AdditionalKeywords &Keywords, SmallVectorImpl<AnnotatedLine *> &Lines,
    SmallVectorImpl<JsModuleReference> &References,
    AnnotatedLine *&FirstNonImportLine) {
  // Step 1.
  FirstNonImportLine = nullptr;
  SourceLocation Start;
  bool AnyImportAffected = false;
  for (AnnotatedLine *Line : Lines) {
    // Step 2: comments at the head of the file stay in place; later ones
    // travel with the reference below them.
    Current = Line->First;
    LineEnd = Line->Last;
    skipComments();
    if (Start.isInvalid() || References.empty())
      Start = Line->First->Tok.getLocation();
    // Step 3.
    if (!Current || Current == LineEnd->Next) {
      FirstNonImportLine = Line;
      continue;
    }
    // Step 4.
    JsModuleReference Reference;
    Reference.Range.setBegin(Start);
    if (!parseModuleReference(Keywords, Reference)) {
      if (!FirstNonImportLine)
        FirstNonImportLine = Line;
      break;
    }
    // Step 5.
    FirstNonImportLine = nullptr;
    AnyImportAffected = AnyImportAffected || Line->Affected;
    Reference.Range.setEnd(LineEnd->Tok.getEndLoc());
    References.push_back(std::move(Reference));
    Start = SourceLocation();
  }
  // Step 6.
  if (!AnyImportAffected)
    References.clear();
}

bool JavaScriptImportSorter::parseModuleReference(
    const AdditionalKeywords &Keywords, JsModuleReference &Reference) {
  // Step 1.
  if (!Current->isOneOf(Keywords.kw_import, tok::keyword_export))
    return false;
  Reference.IsExport = Current->is(tok::keyword_export);

  // Step 2.
  nextToken();
  if (Current->isStringLiteral() && !Reference.IsExport) {
    Reference.Category = JsModuleReference::SideEffect;
    Reference.Url = unquote(Current->TokenText);
    return true;
  }

  // Steps 3 and 4.
  if (!parseStarBinding(Keywords, Reference) &&
      !parseNamedBindings(Keywords, Reference))
    return false;

  // Step 5.
  if (Current->is(Keywords.kw_from)) {
    nextToken();
    if (!Current->isStringLiteral())
      return false;
    Reference.Url = unquote(Current->TokenText);
    if (Reference.Url.startswith(".."))
      Reference.Category = JsModuleReference::RelativeParent;
    else if (Reference.Url.startswith("."))
      Reference.Category = JsModuleReference::Relative;
    else
      Reference.Category = JsModuleReference::Absolute;
  } else {
    // An export of local names.
    Reference.Category = JsModuleReference::Relative;
  }
  return true;
}

bool JavaScriptImportSorter::parseStarBinding(
    const AdditionalKeywords &Keywords, JsModuleReference &Reference) {
  // "* as prefix"
  if (Current->isNot(tok::star))
    return false;
  nextToken();
  if (Current->isNot(Keywords.kw_as))
    return false;
  nextToken();
  if (Current->isNot(tok::identifier))
    return false;
  Reference.Prefix = Current->TokenText;
  nextToken();
  return true;
}

bool JavaScriptImportSorter::parseNamedBindings(
    const AdditionalKeywords &Keywords, JsModuleReference &Reference) {
  // A default import, alone or before the braces.
  if (Current->is(tok::identifier)) {
    nextToken();
    if (Current->is(Keywords.kw_from))
      return true;
    if (Current->isNot(tok::comma))
      return false;
    nextToken();
  }
  if (Current->isNot(tok::left_brace))
    return false;

  // "{sym as alias, sym2}"; an empty list and a trailing comma pass.
  for (;;) {
    nextToken();
    if (Current->is(tok::right_brace))
      break;
    if (!Current->isOneOf(tok::identifier, tok::keyword_default))
      return false;
    JsImportedSymbol Symbol;
    Symbol.Symbol = Current->TokenText;
    Symbol.Range.setBegin(
        Current->getPreviousNonComment()->Next->WhitespaceRange.getBegin());
    nextToken();
    if (Current->is(Keywords.kw_as)) {
      nextToken();
      if (!Current->isOneOf(tok::identifier, tok::keyword_default))
        return false;
      Symbol.Alias = Current->TokenText;
      nextToken();
    }
    Symbol.Range.setEnd(Current->Tok.getLocation());
    Reference.Symbols.push_back(Symbol);
    if (Current->is(tok::right_brace))
      break;
    if (Current->isNot(tok::comma))
      return false;
  }
  nextToken();
  return true;
}

std::pair<tooling::Replacements, unsigned> JavaScriptImportSorter::analyze(
    TokenAnnotator &, SmallVectorImpl<AnnotatedLine *> &AnnotatedLines,
    FormatTokenLexer &Tokens) {
  tooling::Replacements Result;
  // Step 1.
  AffectedRangeMgr.computeAffectedLines(AnnotatedLines);
  SmallVector<JsModuleReference, 16> References;
  AnnotatedLine *FirstNonImportLine = nullptr;
  parseModuleReferences(Tokens.getKeywords(), AnnotatedLines, References,
                        FirstNonImportLine);
  if (References.empty())
    return {Result, 0};

  // Step 2.
  SmallVector<unsigned, 16> Indices(References.size());
  std::iota(Indices.begin(), Indices.end(), 0);
  std::stable_sort(Indices.begin(), Indices.end(), [&](unsigned L, unsigned R) {
    return References[L] < References[R];
  });
  bool ReferencesInOrder = std::is_sorted(Indices.begin(), Indices.end());

  // Step 3.
  std::string ReferencesText;
  bool SymbolsInOrder = true;
  for (size_t I = 0, E = Indices.size(); I != E; ++I) {
    const JsModuleReference &Reference = References[Indices[I]];
    if (appendReference(ReferencesText, Reference))
      SymbolsInOrder = false;
    if (I + 1 < E) {
      ReferencesText += '\n';
      const JsModuleReference &Next = References[Indices[I + 1]];
      if (!Reference.IsExport &&
          (Next.IsExport || Reference.Category != Next.Category))
        ReferencesText += '\n';
    }
  }

  // Step 4.
  if (ReferencesInOrder && SymbolsInOrder)
    return {Result, 0};

  // Step 5: the region never shrinks; the formatting pass drops the
  // trailing blanks.
  SourceRange InsertionPoint(References.front().Range.getBegin(),
                             References.back().Range.getEnd());
  StringRef PreviousText = getSourceText(InsertionPoint);
  if (ReferencesText.size() < PreviousText.size())
    ReferencesText.append(PreviousText.size() - ReferencesText.size(), ' ');

  // Step 6.
  if (FirstNonImportLine && FirstNonImportLine->First->NewlinesBefore < 2)
    ReferencesText += '\n';

  // Step 7.
  tooling::Replacement R(
      Env.getSourceManager(),
      CharSourceRange::getCharRange(InsertionPoint.getBegin(),
                                    InsertionPoint.getEnd()),
      ReferencesText);
  if (Error Err = Result.add(R)) {
    errs() << toString(std::move(Err)) << "\n";
    return {tooling::Replacements(), 0};
  }
  return {Result, 0};
}

} // namespace

tooling::Replacements sortJavaScriptImports(const FormatStyle &Style,
                                            StringRef Code,
                                            ArrayRef<tooling::Range> Ranges,
                                            StringRef FileName) {
  Environment Env(Code, FileName, Ranges);
  return JavaScriptImportSorter(Env, Style).process().first;
}

} // namespace format
} // namespace quorl
