//===- NamespaceEndCommentsFixer.h - Namespace closing lines ----*- C++ -*-===//
//
// Finding the namespace that a closing "}" line ends. The line formatter
// (UnwrappedLineFormatter.h) keeps the empty lines before such a brace; the
// pass that writes the comments after these braces builds on the same
// lookup.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_NAMESPACEENDCOMMENTSFIXER_H
#define QUORL_FORMAT_NAMESPACEENDCOMMENTSFIXER_H

#include "support/SmallVector.h"
#include "support/StringRef.h"

namespace quorl {
namespace format {

class AnnotatedLine;
struct FormatToken;

/// For an affected line outside directives that starts with "}" and closes
/// a block opened by a namespace (or a namespace macro), the "namespace"
/// keyword or macro token that opened it; null otherwise.
const FormatToken *
getNamespaceToken(const AnnotatedLine *Line,
                  const oxil::SmallVectorImpl<AnnotatedLine *> &AnnotatedLines);

/// The text of that token, or the empty text.
oxil::StringRef getNamespaceTokenText(
    const AnnotatedLine *Line,
    const oxil::SmallVectorImpl<AnnotatedLine *> &AnnotatedLines);

} // namespace format
} // namespace quorl

#endif // QUORL_FORMAT_NAMESPACEENDCOMMENTSFIXER_H
