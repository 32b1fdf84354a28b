//===- NamespaceEndCommentsFixer.cpp - Namespace end comments -------------===//
//
// One walk over the lines of a run: each closing line of a namespace gets
// its comment checked, added or repaired; with compact namespaces, braces
// closing on consecutive lines share one comment after the last of them.
//
//===----------------------------------------------------------------------===//

#include "format/NamespaceEndCommentsFixer.h"

#include "basic/SourceManager.h"
#include "format/AnnotatedLine.h"
#include "format/FormatToken.h"
#include "support/Regex.h"
#include "support/raw_ostream.h"

#include <string>

using namespace oxil;

namespace quorl {
namespace format {

namespace {

// A namespace closing at most this many lines after its opening line is
// short enough to need no comment.
const size_t ShortNamespaceMaxLines = 2;

const Regex &namespaceCommentPattern() {
  // Group 3 is the anonymous marker, group 5 the name.
  static const Regex Pattern(
      "^/[/*] *(end (of )?)? *(anonymous|unnamed)? *"
      "namespace( +([a-zA-Z0-9:_]+))?\\.? *(\\*/)?$",
      Regex::CaseFold);
  return Pattern;
}

const Regex &namespaceMacroCommentPattern() {
  // Group 3 is the anonymous marker, group 4 the macro, group 5 the name.
  static const Regex Pattern(
      "^/[/*] *(end (of )?)? *(anonymous|unnamed)? *"
      "([a-zA-Z0-9_]+)\\(([a-zA-Z0-9:_]*)\\)\\.? *(\\*/)?$",
      Regex::CaseFold);
  return Pattern;
}

/// The name of the namespace that NamespaceTok opens.
std::string computeName(const FormatToken *NamespaceTok) {
  std::string Name;
  const FormatToken *Tok = NamespaceTok->getNextNonComment();
  if (NamespaceTok->is(TokenType::NamespaceMacro)) {
    // The macro's argument, up to the first "," or ")".
    if (!Tok || Tok->isNot(tok::left_paren))
      return Name;
    for (Tok = Tok->getNextNonComment();
         Tok && !Tok->isOneOf(tok::comma, tok::right_paren);
         Tok = Tok->getNextNonComment())
      Name += Tok->TokenText;
    return Name;
  }
  // From the last token before the first "{" or "::" to the "{": this
  // leaves attributes out and keeps a nested name whole.
  const FormatToken *FirstNameTok = nullptr;
  for (; Tok && !Tok->isOneOf(tok::left_brace, tok::colon_colon);
       Tok = Tok->getNextNonComment())
    FirstNameTok = Tok;
  for (Tok = FirstNameTok; Tok && Tok->isNot(tok::left_brace);
       Tok = Tok->getNextNonComment()) {
    Name += Tok->TokenText;
    if (Tok->is(tok::keyword_inline))
      Name += ' ';
  }
  return Name;
}

std::string computeEndCommentText(StringRef NamespaceName, bool AddNewline,
                                  const FormatToken *NamespaceTok) {
  std::string Text = "// ";
  Text += NamespaceTok->TokenText;
  if (NamespaceTok->is(TokenType::NamespaceMacro)) {
    Text += '(';
    Text += NamespaceName;
    Text += ')';
  } else if (!NamespaceName.empty()) {
    Text += ' ';
    Text += NamespaceName;
  }
  if (AddNewline)
    Text += '\n';
  return Text;
}

bool hasEndComment(const FormatToken *PrevTok) {
  return PrevTok->Next && PrevTok->Next->is(tok::comment);
}

bool validEndComment(const FormatToken *PrevTok, StringRef NamespaceName,
                     const FormatToken *NamespaceTok) {
  SmallVector<StringRef, 7> Groups;
  StringRef Comment = PrevTok->Next->TokenText;
  if (NamespaceTok->is(TokenType::NamespaceMacro)) {
    if (!namespaceMacroCommentPattern().match(Comment, &Groups) ||
        Groups[4] != NamespaceTok->TokenText)
      return false;
  } else if (!NamespaceTok->is(tok::keyword_namespace) ||
             !namespaceCommentPattern().match(Comment, &Groups)) {
    return false;
  }
  StringRef NameInComment = Groups[5];
  StringRef AnonymousInComment = Groups[3];
  if (NamespaceName.empty() && !NameInComment.empty())
    return false;
  if (!NamespaceName.empty() && !AnonymousInComment.empty())
    return false;
  // The patterns fold case; the name must still match exactly.
  return NameInComment == NamespaceName;
}

void addEndComment(const FormatToken *PrevTok, StringRef EndCommentText,
                   const SourceManager &SourceMgr,
                   tooling::Replacements &Fixes) {
  tooling::Replacement R(SourceMgr, PrevTok->Tok.getEndLoc(), 0,
                         EndCommentText);
  if (Error Err = Fixes.add(R))
    errs() << "Error while adding namespace end comment: "
           << toString(std::move(Err)) << "\n";
}

/// Replaces the comment after PrevTok, its leading whitespace excluded.
void updateEndComment(const FormatToken *PrevTok, StringRef EndCommentText,
                      const SourceManager &SourceMgr,
                      tooling::Replacements &Fixes) {
  const FormatToken *Comment = PrevTok->Next;
  CharSourceRange Range = CharSourceRange::getCharRange(
      Comment->Tok.getLocation(), Comment->Tok.getEndLoc());
  tooling::Replacement R(SourceMgr, Range, EndCommentText);
  if (Error Err = Fixes.add(R))
    errs() << "Error while updating namespace end comment: "
           << toString(std::move(Err)) << "\n";
}

} // namespace

const FormatToken *
getNamespaceToken(const AnnotatedLine *Line,
                  const SmallVectorImpl<AnnotatedLine *> &AnnotatedLines) {
  // Step 1.
  if (!Line->Affected || Line->InPPDirective || !Line->First ||
      Line->LeadingKind != tok::right_brace)
    return nullptr;
  size_t StartLineIndex = Line->MatchingOpeningBlockLineIndex;
  // An index at or past the end of the list counts as none.
  if (StartLineIndex >= AnnotatedLines.size())
    return nullptr;

  // Step 2: a "{" on a line of its own belongs to the line before.
  const FormatToken *NamespaceTok = AnnotatedLines[StartLineIndex]->First;
  if (NamespaceTok->is(tok::left_brace) && StartLineIndex > 0)
    NamespaceTok = AnnotatedLines[StartLineIndex - 1]->First;

  // Step 3.
  if (NamespaceTok->is(tok::comment))
    NamespaceTok = NamespaceTok->getNextNonComment();
  if (NamespaceTok && NamespaceTok->isOneOf(tok::keyword_inline,
                                            tok::keyword_export))
    NamespaceTok = NamespaceTok->getNextNonComment();

  // Step 4.
  if (NamespaceTok && (NamespaceTok->is(tok::keyword_namespace) ||
                       NamespaceTok->is(TokenType::NamespaceMacro)))
    return NamespaceTok;
  return nullptr;
}

StringRef getNamespaceTokenText(
    const AnnotatedLine *Line,
    const SmallVectorImpl<AnnotatedLine *> &AnnotatedLines) {
  const FormatToken *NamespaceTok = getNamespaceToken(Line, AnnotatedLines);
  return NamespaceTok ? NamespaceTok->TokenText : StringRef();
}

bool NamespaceEndCommentsFixer::isHandled(const FormatToken *Tok) const {
  return Tok->Finalized || HandledBraces.count(Tok);
}

bool NamespaceEndCommentsFixer::needsAnnotation(
    ArrayRef<FormatToken *> Tokens) const {
  if (annotationMayChangeKinds(Tokens))
    return true;
  for (const FormatToken *Tok : Tokens)
    if (Tok->is(TokenType::NamespaceMacro))
      return true;
  return false;
}

// Whether no line that a block closed by Line opens, nor the line before a
// lone "{", can yield a namespace token, as the leading kinds alone tell
// when there are no namespace macros: a closing line then reads no token
// of the line far back that opened its block.
static bool opensNoNamespace(
    const AnnotatedLine *Line,
    const SmallVectorImpl<AnnotatedLine *> &AnnotatedLines) {
  size_t StartLineIndex = Line->MatchingOpeningBlockLineIndex;
  if (StartLineIndex >= AnnotatedLines.size())
    return true;
  tok::TokenKind Kind = AnnotatedLines[StartLineIndex]->LeadingKind;
  return !(Kind == tok::left_brace || Kind == tok::keyword_namespace ||
           Kind == tok::keyword_inline || Kind == tok::keyword_export);
}

std::pair<tooling::Replacements, unsigned> NamespaceEndCommentsFixer::analyze(
    TokenAnnotator &, SmallVectorImpl<AnnotatedLine *> &AnnotatedLines,
    FormatTokenLexer &) {
  const SourceManager &SourceMgr = Env.getSourceManager();
  const size_t NoIndex = UnwrappedLine::kInvalidIndex;
  // Step 1.
  AffectedRangeMgr.computeAffectedLines(AnnotatedLines);
  tooling::Replacements Fixes;
  std::string AllNamespaceNames; // "::" + name, newest first
  size_t StartLineIndex = NoIndex;
  StringRef NamespaceTokenText;
  size_t CompactedNamespacesCount = 0;
  // Only the lexer gives a token the namespace-macro role, from the style.
  const bool NoNamespaceMacros = Style.NamespaceMacros.empty();
  for (size_t I = 0, E = AnnotatedLines.size(); I != E; ++I) {
    const AnnotatedLine *EndLine = AnnotatedLines[I];
    if (NoNamespaceMacros && EndLine->LeadingKind == tok::right_brace &&
        opensNoNamespace(EndLine, AnnotatedLines))
      continue;
    const FormatToken *NamespaceTok = getNamespaceToken(EndLine, AnnotatedLines);
    if (!NamespaceTok)
      continue;

    // Step 2: the runs of one pass share their tokens; each brace is
    // handled once.
    FormatToken *RBraceTok = EndLine->First;
    if (isHandled(RBraceTok))
      continue;
    HandledBraces.insert(RBraceTok);
    const FormatToken *EndCommentPrevTok = RBraceTok;
    if (RBraceTok->Next && RBraceTok->Next->is(tok::semicolon))
      EndCommentPrevTok = RBraceTok->Next;

    // Steps 3 and 4.
    if (StartLineIndex == NoIndex)
      StartLineIndex = EndLine->MatchingOpeningBlockLineIndex;
    std::string NamespaceName = computeName(NamespaceTok);

    // Step 5.
    if (Style.CompactNamespaces) {
      if (CompactedNamespacesCount == 0)
        NamespaceTokenText = NamespaceTok->TokenText;
      if (I + 1 < E &&
          NamespaceTokenText ==
              getNamespaceTokenText(AnnotatedLines[I + 1], AnnotatedLines) &&
          StartLineIndex - CompactedNamespacesCount - 1 ==
              AnnotatedLines[I + 1]->MatchingOpeningBlockLineIndex &&
          !isHandled(AnnotatedLines[I + 1]->First)) {
        if (hasEndComment(EndCommentPrevTok))
          updateEndComment(EndCommentPrevTok, "", SourceMgr, Fixes);
        ++CompactedNamespacesCount;
        AllNamespaceNames = "::" + NamespaceName + AllNamespaceNames;
        continue;
      }
      NamespaceName += AllNamespaceNames;
      CompactedNamespacesCount = 0;
      AllNamespaceNames.clear();
    }

    // Step 6: code after the brace moves to a line of its own.
    const FormatToken *EndCommentNextTok = EndCommentPrevTok->Next;
    if (EndCommentNextTok && EndCommentNextTok->is(tok::comment))
      EndCommentNextTok = EndCommentNextTok->Next;
    if (!EndCommentNextTok && I + 1 < E)
      EndCommentNextTok = AnnotatedLines[I + 1]->First;
    bool AddNewline = EndCommentNextTok &&
                      EndCommentNextTok->NewlinesBefore == 0 &&
                      EndCommentNextTok->isNot(tok::end_of_file);
    std::string EndCommentText =
        computeEndCommentText(NamespaceName, AddNewline, NamespaceTok);

    // Steps 7 and 8.
    if (!hasEndComment(EndCommentPrevTok)) {
      if (I - StartLineIndex > ShortNamespaceMaxLines)
        addEndComment(EndCommentPrevTok, EndCommentText, SourceMgr, Fixes);
    } else if (!validEndComment(EndCommentPrevTok, NamespaceName,
                                NamespaceTok)) {
      updateEndComment(EndCommentPrevTok, EndCommentText, SourceMgr, Fixes);
    }

    // Step 9.
    StartLineIndex = NoIndex;
  }
  return {Fixes, 0};
}

} // namespace format
} // namespace quorl
