//===- UsingDeclarationsSorter.h - Sorting using-declarations ---*- C++ -*-===//
//
// The pass that sorts each block of consecutive using-declarations of C++
// code by the declared names and drops exact duplicates. It runs in the
// reformat pipeline (Format.h) after the namespace end comments
// (NamespaceEndCommentsFixer.h), before the formatting pass.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_USINGDECLARATIONSSORTER_H
#define QUORL_FORMAT_USINGDECLARATIONSSORTER_H

#include "format/TokenAnalyzer.h"
#include "support/StringRef.h"

#include <utility>

namespace quorl {
namespace format {

/// Whether using-declaration label L sorts before R: component by
/// component at "::", names of a namespace before those of nested ones,
/// letters compared without case.
bool usingDeclarationLabelLess(oxil::StringRef L, oxil::StringRef R);

class UsingDeclarationsSorter : public TokenAnalyzer {
public:
  UsingDeclarationsSorter(const Environment &Env, const FormatStyle &Style)
      : TokenAnalyzer(Env, Style) {}
  ~UsingDeclarationsSorter() override = default;

  std::pair<tooling::Replacements, unsigned>
  analyze(TokenAnnotator &Annotator,
          oxil::SmallVectorImpl<AnnotatedLine *> &AnnotatedLines,
          FormatTokenLexer &Tokens) override;

protected:
  /// The sorting reads only kinds, texts and line structure.
  bool needsAnnotation(oxil::ArrayRef<FormatToken *> Tokens) const override {
    return annotationMayChangeKinds(Tokens);
  }
  bool analyzeKeepsTokens() const override { return true; }
};

} // namespace format
} // namespace quorl

#endif // QUORL_FORMAT_USINGDECLARATIONSSORTER_H
