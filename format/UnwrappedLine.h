//===- UnwrappedLine.h - Logical lines as the parser makes them ---*- C++ -*-===//
//
// An UnwrappedLine is one logical line of the input as the unwrapped-line
// parser (UnwrappedLineParser.h) produces it: its tokens (FormatToken.h) in
// source order, each with the child lines that follow it, its level and its
// flags. Lines leave the parser through an UnwrappedLineConsumer; the
// token-analyzer frame (TokenAnalyzer.h) is the consumer and turns them into
// AnnotatedLines (AnnotatedLine.h).
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_UNWRAPPEDLINE_H
#define QUORL_FORMAT_UNWRAPPEDLINE_H

#include "format/FormatToken.h"
#include "support/SmallVector.h"

#include <cstddef>
#include <cstdint>
#include <vector>
#include <utility>

namespace quorl {
namespace format {

struct UnwrappedLineNode;

/// One logical line; a value type, copied and moved whole.
struct UnwrappedLine {
  /// The value of a matching-line index that names no line.
  static constexpr size_t kInvalidIndex = SIZE_MAX;

  UnwrappedLine() = default;
  UnwrappedLine(const UnwrappedLine &) = default;
  UnwrappedLine &operator=(const UnwrappedLine &) = default;
  /// Takes over the token list, leaving Other's empty; scalars are copied.
  UnwrappedLine(UnwrappedLine &&Other) noexcept;
  UnwrappedLine &operator=(UnwrappedLine &&Other) noexcept;

  /// The tokens, in source order. A vector rather than a list: one block
  /// per line instead of one allocation per token, on every copy too.
  std::vector<UnwrappedLineNode> Tokens;
  unsigned Level = 0;                  // indentation level, in steps
  bool InPPDirective = false;          // (part of) a preprocessor directive
  bool MustBeDeclaration = false;      // only declarations can stand here
  /// The line holding the '{' of the block this line closes.
  size_t MatchingOpeningBlockLineIndex = kInvalidIndex;
  /// On a block's opening line: the last line stored before its closing
  /// line.
  size_t MatchingClosingBlockLineIndex = kInvalidIndex;
  /// Start column of the first line of a fragment that does not start in
  /// column 0.
  unsigned FirstStartColumn = 0;
  /// A line the next run ends early here ends an unbraced control body
  /// ("if (x)", "else", a loop head, "do", "try") with it: the line is the
  /// first of the one element the body holds, or the line the text ends in
  /// inside one (added at the outer level).
  bool EndsUnbracedBody = false;
};

/// One token of a line, with the child lines that follow it (a block
/// inside an expression, the body of a macro definition).
struct UnwrappedLineNode {
  UnwrappedLineNode() = default;
  explicit UnwrappedLineNode(FormatToken *Tok) : Tok(Tok) {}
  UnwrappedLineNode(const UnwrappedLineNode &) = default;
  UnwrappedLineNode &operator=(const UnwrappedLineNode &) = default;
  // Moves must not throw, or a growing line would copy every node's
  // children instead of moving them.
  UnwrappedLineNode(UnwrappedLineNode &&Other) noexcept
      : Tok(Other.Tok), Children(std::move(Other.Children)) {}
  UnwrappedLineNode &operator=(UnwrappedLineNode &&Other) noexcept {
    Tok = Other.Tok;
    Children = std::move(Other.Children);
    return *this;
  }

  FormatToken *Tok = nullptr; // not owned: the lexer's arena holds it
  oxil::SmallVector<UnwrappedLine, 0> Children;
};

inline UnwrappedLine::UnwrappedLine(UnwrappedLine &&Other) noexcept
    : Tokens(std::move(Other.Tokens)), Level(Other.Level),
      InPPDirective(Other.InPPDirective),
      MustBeDeclaration(Other.MustBeDeclaration),
      MatchingOpeningBlockLineIndex(Other.MatchingOpeningBlockLineIndex),
      MatchingClosingBlockLineIndex(Other.MatchingClosingBlockLineIndex),
      FirstStartColumn(Other.FirstStartColumn),
      EndsUnbracedBody(Other.EndsUnbracedBody) {
  Other.Tokens.clear();
}

inline UnwrappedLine &
UnwrappedLine::operator=(UnwrappedLine &&Other) noexcept {
  if (this != &Other) {
    Tokens = std::move(Other.Tokens);
    Other.Tokens.clear();
    Level = Other.Level;
    InPPDirective = Other.InPPDirective;
    MustBeDeclaration = Other.MustBeDeclaration;
    MatchingOpeningBlockLineIndex = Other.MatchingOpeningBlockLineIndex;
    MatchingClosingBlockLineIndex = Other.MatchingClosingBlockLineIndex;
    FirstStartColumn = Other.FirstStartColumn;
    EndsUnbracedBody = Other.EndsUnbracedBody;
  }
  return *this;
}

/// Where finished lines go.
class UnwrappedLineConsumer {
public:
  virtual ~UnwrappedLineConsumer() = default;
  /// One finished top-level line, the run's lines in order.
  virtual void consumeUnwrappedLine(const UnwrappedLine &Line) = 0;
  /// The block that top-level line Line (its position in the run) opens
  /// closes in line ClosingLine. A line may reach the consumer before the
  /// block it opens closes; its MatchingClosingBlockLineIndex then comes
  /// here, before the run ends.
  virtual void setMatchingClosingBlockLine(size_t Line,
                                           size_t ClosingLine) = 0;
  /// The current run of lines is complete.
  virtual void finishRun() = 0;
};

} // namespace format
} // namespace quorl

#endif
