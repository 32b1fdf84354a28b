//===- NamespaceEndCommentsFixer.cpp - Namespace closing lines ------------===//

#include "format/NamespaceEndCommentsFixer.h"

#include "format/AnnotatedLine.h"
#include "format/FormatToken.h"

using namespace oxil;

namespace quorl {
namespace format {

const FormatToken *
getNamespaceToken(const AnnotatedLine *Line,
                  const SmallVectorImpl<AnnotatedLine *> &AnnotatedLines) {
  // Step 1.
  if (!Line->Affected || Line->InPPDirective || !Line->First ||
      !Line->startsWith(tok::right_brace))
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

} // namespace format
} // namespace quorl
