//===- JavaScriptRequoter.h - Requoting JavaScript strings ------*- C++ -*-===//
//
// The pass that rewrites the quotes of JavaScript string literals to the
// kind the style asks for, escaping and unescaping inner quotes so that
// each string keeps its value. It runs in the reformat pipeline (Format.h)
// before the formatting pass.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_JAVASCRIPTREQUOTER_H
#define QUORL_FORMAT_JAVASCRIPTREQUOTER_H

#include "format/TokenAnalyzer.h"

#include <utility>

namespace quorl {
namespace format {

class JavaScriptRequoter : public TokenAnalyzer {
public:
  JavaScriptRequoter(const Environment &Env, const FormatStyle &Style)
      : TokenAnalyzer(Env, Style) {}
  ~JavaScriptRequoter() override = default;

  std::pair<tooling::Replacements, unsigned>
  analyze(TokenAnnotator &Annotator,
          oxil::SmallVectorImpl<AnnotatedLine *> &AnnotatedLines,
          FormatTokenLexer &Tokens) override;

private:
  /// Requotes the string literals of the affected lines, children first.
  void requoteJSStringLiteral(oxil::SmallVectorImpl<AnnotatedLine *> &Lines,
                              tooling::Replacements &Result);
};

} // namespace format
} // namespace quorl

#endif // QUORL_FORMAT_JAVASCRIPTREQUOTER_H
