//===- NamespaceEndCommentsFixer.h - Namespace closing lines ----*- C++ -*-===//
//
// The pass that writes a comment naming the namespace after the closing
// brace of every namespace longer than a few lines, and repairs one that
// names the wrong namespace; and the lookup of the namespace that a closing
// "}" line ends, which the line formatter (UnwrappedLineFormatter.h) uses
// too. The pass runs in the reformat pipeline (Format.h).
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_NAMESPACEENDCOMMENTSFIXER_H
#define QUORL_FORMAT_NAMESPACEENDCOMMENTSFIXER_H

#include "format/TokenAnalyzer.h"
#include "support/SmallPtrSet.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"

#include <utility>

namespace quorl {
namespace format {

class AnnotatedLine;
class FormatTokenLexer;
class TokenAnnotator;
struct FormatToken;

/// Adds or repairs "// namespace N" after the braces that close namespaces.
class NamespaceEndCommentsFixer : public TokenAnalyzer {
public:
  NamespaceEndCommentsFixer(const Environment &Env, const FormatStyle &Style)
      : TokenAnalyzer(Env, Style) {}
  ~NamespaceEndCommentsFixer() override = default;

  std::pair<tooling::Replacements, unsigned>
  analyze(TokenAnnotator &Annotator,
          oxil::SmallVectorImpl<AnnotatedLine *> &AnnotatedLines,
          FormatTokenLexer &Tokens) override;

protected:
  /// The fixer reads kinds, texts and line structure, and the namespace
  /// macro role, which the annotator may overwrite.
  bool needsAnnotation(oxil::ArrayRef<FormatToken *> Tokens) const override;
  bool analyzeKeepsTokens() const override { return true; }

private:
  /// Whether a run before handled the closing brace Tok (or formatting is
  /// off there). The runs share their tokens, and each brace gets one
  /// comment; the set keeps the tokens themselves untouched.
  bool isHandled(const FormatToken *Tok) const;

  oxil::SmallPtrSet<const FormatToken *, 16> HandledBraces;
};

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
