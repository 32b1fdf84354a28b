//===- AnnotatedLine.h - A logical line with its annotations ------*- C++ -*-===//
//
// An AnnotatedLine is an UnwrappedLine (UnwrappedLine.h) whose tokens are
// linked through FormatToken::Previous and FormatToken::Next, with its child
// lines, its LineType (set by the token annotator, TokenAnnotator.h), level
// and affected flags (AffectedRangeManager.h). The token-analyzer frame
// (TokenAnalyzer.h) builds one per unwrapped line of each parsing run.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_ANNOTATEDLINE_H
#define QUORL_FORMAT_ANNOTATEDLINE_H

#include "format/FormatToken.h"
#include "format/UnwrappedLine.h"
#include "support/SmallVector.h"

#include <cstddef>
#include <cstdint>

namespace quorl {
namespace format {

/// What kind of line the annotator found.
enum class LineType : uint32_t {
  Invalid = 0, // unbalanced or too deeply nested: left as written
  Import,
  PreprocessorDirective,
  ObjCDecl,
  ObjCMethodDecl,
  ObjCProperty,
  Other,
  VirtualFunctionDecl,
};

class AnnotatedLine {
public:
  /// Links the tokens of Line and builds its child lines, recursively.
  /// Links are always overwritten: an earlier run may have left others.
  explicit AnnotatedLine(const UnwrappedLine &Line);
  /// Deletes the child lines, then clears each token's Children and
  /// releases its Role (unless the frame built the line, see below).
  ~AnnotatedLine();
  AnnotatedLine(const AnnotatedLine &) = delete;
  AnnotatedLine &operator=(const AnnotatedLine &) = delete;

  /// The line's first token starts the sequence of kinds or roles.
  template <typename... Ts> bool startsWith(Ts... Tokens) const {
    return First && First->startsSequence(Tokens...);
  }
  /// namespace, a namespace macro, or inline/export then namespace.
  bool startsWithNamespace() const;
  /// The kind of the first token that is not a comment, or of the last
  /// token when all are comments: the kind startsWith compares first.
  static tok::TokenKind leadingKind(const FormatToken *First);

private:
  /// A line without tokens; the token-analyzer frame links the tokens of
  /// the lines it stores itself (TokenAnalyzer.h). It makes its lines
  /// without zeroing them first: every member needs an initializer.
  AnnotatedLine() = default;
  friend class ParsedText;

  /// False for the lines the frame builds: it clears the children and
  /// roles of a line's tokens when it next links them, while they are at
  /// hand, rather than walking every token of every run once more here.
  bool ReleasesTokens = true;

public:
  FormatToken *First = nullptr;
  FormatToken *Last = nullptr;
  /// leadingKind(First), kept with the line so that a walk looking for
  /// lines that start with some kind reads no token of the others; the
  /// annotator sets it again, as it may change a kind.
  tok::TokenKind LeadingKind = tok::unknown;
  oxil::SmallVector<AnnotatedLine *, 0> Children; // owned
  LineType Type = LineType::Invalid;               // set by the annotator
  unsigned Level = 0;
  size_t MatchingOpeningBlockLineIndex = UnwrappedLine::kInvalidIndex;
  size_t MatchingClosingBlockLineIndex = UnwrappedLine::kInvalidIndex;
  bool InPPDirective = false;
  bool MustBeDeclaration = false;
  bool MightBeFunctionDecl = false;
  bool IsMultiVariableDeclStmt = false;
  bool Affected = false;
  bool LeadingEmptyLinesAffected = false;
  bool ChildrenAffected = false;
  /// A comment line kept with the unindented directive after it: it starts
  /// in column 0 as the directive does (set with the comment-line levels).
  bool BeforeUnindentedDirective = false;
  bool EndsUnbracedBody = false; // as UnwrappedLine::EndsUnbracedBody
  unsigned FirstStartColumn = 0;
  /// Whether every token of the line and of its child lines was laid out
  /// for good in an earlier run, as the frame found while annotating a
  /// top-level line; -1 when nobody looked. The layout of one run marks
  /// only the tokens of the line it lays out and of the lines joined to
  /// it, so what the frame found still holds when the line's turn comes.
  int8_t KnownFinalized = -1;
};

} // namespace format
} // namespace quorl

#endif
