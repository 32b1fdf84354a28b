//===- BreakableToken.h - Tokens that can be split over lines ----*- C++ -*-===//
//
// A breakable token is a view of a string literal, a block comment or a
// section of line comments that the continuation indenter
// (ContinuationIndenter.h) may cut into several lines or reflow. Every edit
// goes to the whitespace manager (WhitespaceManager.h) as an in-token change,
// so the words of the token are kept and only the whitespace between them
// and the decorations change.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_BREAKABLETOKEN_H
#define QUORL_FORMAT_BREAKABLETOKEN_H

#include "format/Encoding.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"

#include <cstdint>
#include <utility>

namespace oxil {
class Regex;
}

namespace quorl {
namespace format {

struct FormatStyle;
struct FormatToken;
struct LineState;
class WhitespaceManager;

/// Whether Tok is a "quorl-format on" or "quorl-format off" comment, which
/// is never broken or reflowed.
bool switchesFormatting(const FormatToken &Tok);

/// Whether a comment line with this content may be joined to the line
/// before it: not a list item, a tag or a TODO, nor a line of punctuation.
bool mayReflowContent(oxil::StringRef Content);

class BreakableToken {
public:
  /// Cut the text at byte First of the current tail and drop Second bytes
  /// of whitespace there. No split is (all ones, 0).
  using Split = std::pair<uint64_t, unsigned>;
  static Split noSplit() { return Split(oxil::StringRef::npos, 0); }

  virtual ~BreakableToken();

  /// The number of lines of the token's text.
  virtual unsigned getLineCount() const = 0;
  /// Display width of Length bytes of line LineIndex from Offset, starting
  /// at StartColumn.
  virtual unsigned getRangeLength(unsigned LineIndex, unsigned Offset,
                                  oxil::StringRef::size_type Length,
                                  unsigned StartColumn) const = 0;
  /// Display width of line LineIndex from Offset to its end, with what must
  /// stay attached to it.
  virtual unsigned getRemainingLength(unsigned LineIndex, unsigned Offset,
                                      unsigned StartColumn) const;
  /// The column where the content of a line starts, when it follows a break
  /// (Break) or stands as written.
  virtual unsigned getContentStartColumn(unsigned LineIndex,
                                         bool Break) const = 0;
  /// Extra indent of the continuation lines of line LineIndex.
  virtual unsigned getContentIndent(unsigned LineIndex) const;
  /// Where to cut line LineIndex from TailOffset so that it ends within
  /// ColumnLimit.
  virtual Split getSplit(unsigned LineIndex, unsigned TailOffset,
                         unsigned ColumnLimit, unsigned ContentStartColumn,
                         const oxil::Regex &CommentPragmas) const = 0;
  /// Records the cut.
  virtual void insertBreak(unsigned LineIndex, unsigned TailOffset,
                           Split Split, unsigned ContentIndent,
                           WhitespaceManager &Whitespaces) const = 0;
  /// Records one space in place of the whitespace of Split.
  virtual void compressWhitespace(unsigned LineIndex, unsigned TailOffset,
                                  Split Split,
                                  WhitespaceManager &Whitespaces) const = 0;
  virtual bool supportsReflow() const;
  /// The whitespace at the start of line LineIndex dropped when it is
  /// joined to the line before it, or no split when it may not be.
  virtual Split getReflowSplit(unsigned LineIndex,
                               const oxil::Regex &CommentPragmas) const;
  /// Records the join of line LineIndex to the line before it.
  virtual void reflow(unsigned LineIndex,
                      WhitespaceManager &Whitespaces) const;
  /// Whether laying out the token starts with a break inside it.
  virtual bool introducesBreakBeforeToken() const;
  /// Records the start of line LineIndex as it stands (decoration, prefix).
  virtual void adaptStartOfLine(unsigned LineIndex,
                                WhitespaceManager &Whitespaces) const;
  /// A break to insert after the last line (before a closing "*/").
  virtual Split getSplitAfterLastLine(unsigned TailOffset) const;
  /// Moves the state past tokens this one took in (comment sections).
  virtual void updateNextToken(LineState &State) const;

  /// The width left after Split's whitespace becomes one space.
  unsigned getLengthAfterCompression(unsigned RemainingTokenColumns,
                                     Split Split) const;

protected:
  BreakableToken(const FormatToken &Tok, bool InPPDirective,
                 encoding::Encoding Encoding, const FormatStyle &Style)
      : Tok(Tok), InPPDirective(InPPDirective), Encoding(Encoding),
        Style(Style) {}

  const FormatToken &Tok;
  const bool InPPDirective;
  const encoding::Encoding Encoding;
  const FormatStyle &Style;
};

/// A string literal cut into pieces, each closed and reopened with the
/// literal's own quotes.
class BreakableStringLiteral : public BreakableToken {
public:
  BreakableStringLiteral(const FormatToken &Tok, unsigned StartColumn,
                         oxil::StringRef Prefix, oxil::StringRef Postfix,
                         unsigned UnbreakableTailLength, bool InPPDirective,
                         encoding::Encoding Encoding, const FormatStyle &Style);

  unsigned getLineCount() const override { return 1; }
  unsigned getRangeLength(unsigned LineIndex, unsigned Offset,
                          oxil::StringRef::size_type Length,
                          unsigned StartColumn) const override;
  unsigned getRemainingLength(unsigned LineIndex, unsigned Offset,
                              unsigned StartColumn) const override;
  unsigned getContentStartColumn(unsigned LineIndex,
                                 bool Break) const override;
  Split getSplit(unsigned LineIndex, unsigned TailOffset,
                 unsigned ColumnLimit, unsigned ContentStartColumn,
                 const oxil::Regex &CommentPragmas) const override;
  void insertBreak(unsigned LineIndex, unsigned TailOffset, Split Split,
                   unsigned ContentIndent,
                   WhitespaceManager &Whitespaces) const override;
  void compressWhitespace(unsigned, unsigned, Split,
                          WhitespaceManager &) const override {}

private:
  unsigned StartColumn;
  oxil::StringRef Prefix;
  oxil::StringRef Postfix;
  oxil::StringRef Line;
  unsigned UnbreakableTailLength;
};

/// What block comments and line-comment sections share: lines with a
/// content part and the column where it starts.
class BreakableComment : public BreakableToken {
public:
  unsigned getLineCount() const override {
    return static_cast<unsigned>(Lines.size());
  }
  Split getSplit(unsigned LineIndex, unsigned TailOffset,
                 unsigned ColumnLimit, unsigned ContentStartColumn,
                 const oxil::Regex &CommentPragmas) const override;
  void compressWhitespace(unsigned LineIndex, unsigned TailOffset,
                          Split Split,
                          WhitespaceManager &Whitespaces) const override;
  bool supportsReflow() const override { return true; }

  /// Whether line LineIndex may be joined to the line before it.
  virtual bool mayReflow(unsigned LineIndex,
                         const oxil::Regex &CommentPragmas) const = 0;

protected:
  BreakableComment(const FormatToken &Token, unsigned StartColumn,
                   bool InPPDirective, encoding::Encoding Encoding,
                   const FormatStyle &Style)
      : BreakableToken(Token, InPPDirective, Encoding, Style),
        StartColumn(StartColumn) {}

  /// The comment token line LineIndex belongs to.
  const FormatToken &tokenAt(unsigned LineIndex) const;
  /// The byte offset of Text (a view into tokenAt(LineIndex)'s text) in
  /// that token's text.
  unsigned offsetInToken(unsigned LineIndex, oxil::StringRef Text) const;
  Split getCommentSplitOf(unsigned LineIndex, unsigned TailOffset,
                          unsigned ColumnLimit, unsigned ContentStartColumn,
                          const oxil::Regex &CommentPragmas,
                          bool DecorationEndsWithStar) const;

  oxil::SmallVector<oxil::StringRef, 16> Lines;
  oxil::SmallVector<oxil::StringRef, 16> Content;
  oxil::SmallVector<FormatToken *, 16> Tokens;
  oxil::SmallVector<int, 16> ContentColumn;
  unsigned StartColumn;
  oxil::StringRef ReflowPrefix = " ";
};

/// A "/* ... */" comment, possibly over several lines, with its decoration.
class BreakableBlockComment : public BreakableComment {
public:
  BreakableBlockComment(const FormatToken &Token, unsigned StartColumn,
                        unsigned OriginalStartColumn, bool FirstInLine,
                        bool InPPDirective, encoding::Encoding Encoding,
                        const FormatStyle &Style, bool UseCRLF);

  unsigned getRangeLength(unsigned LineIndex, unsigned Offset,
                          oxil::StringRef::size_type Length,
                          unsigned StartColumn) const override;
  unsigned getRemainingLength(unsigned LineIndex, unsigned Offset,
                              unsigned StartColumn) const override;
  unsigned getContentStartColumn(unsigned LineIndex,
                                 bool Break) const override;
  unsigned getContentIndent(unsigned LineIndex) const override;
  Split getSplit(unsigned LineIndex, unsigned TailOffset,
                 unsigned ColumnLimit, unsigned ContentStartColumn,
                 const oxil::Regex &CommentPragmas) const override;
  void insertBreak(unsigned LineIndex, unsigned TailOffset, Split Split,
                   unsigned ContentIndent,
                   WhitespaceManager &Whitespaces) const override;
  Split getReflowSplit(unsigned LineIndex,
                       const oxil::Regex &CommentPragmas) const override;
  void reflow(unsigned LineIndex,
              WhitespaceManager &Whitespaces) const override;
  bool introducesBreakBeforeToken() const override;
  void adaptStartOfLine(unsigned LineIndex,
                        WhitespaceManager &Whitespaces) const override;
  Split getSplitAfterLastLine(unsigned TailOffset) const override;
  bool mayReflow(unsigned LineIndex,
                 const oxil::Regex &CommentPragmas) const override;

  /// Doc tags after which continuation lines are indented.
  static bool isContentIndentingJavadocAnnotation(oxil::StringRef Word);

private:
  void adjustWhitespace(unsigned LineIndex, int IndentDelta);

  unsigned IndentAtLineBreak;
  bool LastLineNeedsDecoration;
  oxil::StringRef Decoration;
  unsigned DecorationColumn;
  bool DelimitersOnNewline = false;
  unsigned UnbreakableTailLength;
};

/// Consecutive "//" comments (or "#" in text protos) laid out as one unit.
class BreakableLineCommentSection : public BreakableComment {
public:
  BreakableLineCommentSection(const FormatToken &Token, unsigned StartColumn,
                              bool InPPDirective, encoding::Encoding Encoding,
                              const FormatStyle &Style);

  unsigned getRangeLength(unsigned LineIndex, unsigned Offset,
                          oxil::StringRef::size_type Length,
                          unsigned StartColumn) const override;
  unsigned getContentStartColumn(unsigned LineIndex,
                                 bool Break) const override;
  void insertBreak(unsigned LineIndex, unsigned TailOffset, Split Split,
                   unsigned ContentIndent,
                   WhitespaceManager &Whitespaces) const override;
  Split getReflowSplit(unsigned LineIndex,
                       const oxil::Regex &CommentPragmas) const override;
  void reflow(unsigned LineIndex,
              WhitespaceManager &Whitespaces) const override;
  void adaptStartOfLine(unsigned LineIndex,
                        WhitespaceManager &Whitespaces) const override;
  void updateNextToken(LineState &State) const override;
  bool mayReflow(unsigned LineIndex,
                 const oxil::Regex &CommentPragmas) const override;

private:
  oxil::SmallVector<oxil::StringRef, 16> OriginalPrefix;
  oxil::SmallVector<oxil::StringRef, 16> Prefix;
  oxil::SmallVector<int, 16> OriginalContentColumn;
  const FormatToken *LastLineTok = nullptr;
};

/// Where to cut a comment's text so that it ends within ColumnLimit, when
/// it starts at ContentStartColumn.
BreakableToken::Split getCommentSplit(oxil::StringRef Text,
                                      unsigned ContentStartColumn,
                                      unsigned ColumnLimit, unsigned TabWidth,
                                      encoding::Encoding Encoding,
                                      const FormatStyle &Style,
                                      bool DecorationEndsWithStar = false);

/// Where to cut a string literal's text (between its quotes) so that it
/// ends within ColumnLimit when UsedColumns are taken; never inside an
/// escape sequence.
BreakableToken::Split getStringSplit(oxil::StringRef Text,
                                     unsigned UsedColumns,
                                     unsigned ColumnLimit, unsigned TabWidth,
                                     encoding::Encoding Encoding);

} // namespace format
} // namespace quorl

#endif // QUORL_FORMAT_BREAKABLETOKEN_H
