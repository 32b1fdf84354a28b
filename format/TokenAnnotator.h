//===- TokenAnnotator.h - Roles, spacing and breaks of a line ----*- C++ -*-===//
//
// The token annotator turns an AnnotatedLine (AnnotatedLine.h) into a typed
// line: token roles, matched brackets, nesting levels, binding strengths,
// fake parentheses and the line's LineType (TokenAnnotator.cpp,
// AnnotatingParser.cpp, TokenRoles.cpp, ExpressionParser.cpp), then the
// layout data the back end works with: spaces, allowed and forced breaks,
// penalties and lengths (SpacingRules.cpp, BreakRules.cpp).
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_TOKENANNOTATOR_H
#define QUORL_FORMAT_TOKENANNOTATOR_H

#include "format/AnnotatedLine.h"
#include "format/FormatStyle.h"
#include "format/FormatToken.h"
#include "support/SmallVector.h"

namespace quorl {
namespace format {

/// if, for, while, switch, constexpr or catch.
bool isKeywordWithCondition(const FormatToken &Tok);
/// A block '{' that is no dictionary, lambda or Objective-C block brace.
bool isAllmanBrace(const FormatToken &Tok);

/// Whether the tokens from the start of Line through Last, written without
/// blanks, spell a merge-conflict marker at column 0, so that a blank or a
/// line break after Last would make the line read as one.
bool startsAsConflictMarker(const AnnotatedLine &Line, const FormatToken &Last);

/// Whether Text, starting a line and followed by a blank or a line break,
/// makes the line a merge-conflict marker.
bool isConflictMarkerText(oxil::StringRef Text);

class TokenAnnotator {
public:
  /// Keeps references: both must outlive the annotator.
  TokenAnnotator(const FormatStyle &Style, const AdditionalKeywords &Keywords)
      : Style(Style), Keywords(Keywords) {}

  //===--------------------------------------------------------------------===//
  // Annotation (TokenAnnotator.cpp and the parsers).

  /// Annotates Line and all its child lines: roles, brackets, levels,
  /// binding strengths, fake parentheses, Line.Type.
  void annotate(AnnotatedLine &Line);

  /// Moves comment-only lines to the level of the code they stand above,
  /// for the lines and, recursively, their children.
  void setCommentLineLevels(oxil::SmallVectorImpl<AnnotatedLine *> &Lines);
  /// The same for one line and not its children, for a walk that hands
  /// the lines over from the last to the first: NextNonCommentLine starts
  /// null and carries what the walk found so far.
  void setCommentLineLevel(AnnotatedLine &Line,
                           const AnnotatedLine *&NextNonCommentLine);
  /// Whether every token of the annotated line is a comment; a walk that
  /// meets a line that is not goes on from it as from the end of the lines.
  static bool isCommentLine(const AnnotatedLine &Line);

  //===--------------------------------------------------------------------===//
  // Layout data (BreakRules.cpp).

  /// Spaces, breaks, penalties, lengths and indent levels of Line and its
  /// children; called after annotate.
  void calculateFormattingInformation(AnnotatedLine &Line);

  bool mustBreakBefore(const AnnotatedLine &Line, const FormatToken &Right);
  bool canBreakBefore(const AnnotatedLine &Line, const FormatToken &Right);
  /// The penalty of a break before Tok.
  unsigned splitPenalty(const AnnotatedLine &Line, const FormatToken &Tok,
                        bool InFunctionDecl);
  /// Whether the return type of the function declared by Line ends its own
  /// line under AlwaysBreakAfterReturnType.
  bool mustBreakForReturnType(const AnnotatedLine &Line) const;
  /// Whether Current names the function that Line declares or defines.
  bool isFunctionDeclarationName(const FormatToken &Current,
                                 const AnnotatedLine &Line) const;
  void calculateUnbreakableTailLengths(AnnotatedLine &Line);

  //===--------------------------------------------------------------------===//
  // Spacing (SpacingRules.cpp).

  /// The language-specific and role rules, ending in spaceRequiredBetween.
  bool spaceRequiredBefore(const AnnotatedLine &Line, const FormatToken &Right);
  /// The general rules for the pair Left, Right.
  bool spaceRequiredBetween(const AnnotatedLine &Line, const FormatToken &Left,
                            const FormatToken &Right);
  /// SpaceBeforeParens is Always, or NonEmptyParentheses and Right has
  /// parameters.
  bool spaceRequiredBeforeParens(const FormatToken &Right) const;

private:
  const FormatStyle &Style;
  const AdditionalKeywords &Keywords;
};

} // namespace format
} // namespace quorl

#endif
