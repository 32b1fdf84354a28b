//===- ContinuationIndenter.h - Laying out one line -------------*- C++ -*-===//
//
// The continuation indenter places the tokens of one annotated line, one at a
// time, on the current output line or after a break, and tracks the state of
// every open bracket level. The search that picks the breaks is in
// UnwrappedLineFormatter.h; the decisions are recorded in WhitespaceManager.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_CONTINUATIONINDENTER_H
#define QUORL_FORMAT_CONTINUATIONINDENTER_H

#include "format/Encoding.h"
#include "format/FormatStyle.h"
#include "format/FormatToken.h"
#include "support/Optional.h"
#include "support/Regex.h"
#include "support/SmallVector.h"
#include "support/StringMap.h"
#include "support/StringRef.h"

#include <memory>
#include <utility>

namespace quorl {
class SourceManager;

namespace format {

class AnnotatedLine;
class BreakableToken;
class WhitespaceManager;

/// Styles in which the contents of raw string literals are formatted, by
/// delimiter and by the name of the enclosing function.
struct RawStringFormatStyleManager {
  explicit RawStringFormatStyleManager(const FormatStyle &CodeStyle);

  oxil::Optional<FormatStyle>
  getDelimiterStyle(oxil::StringRef Delimiter) const;
  oxil::Optional<FormatStyle>
  getEnclosingFunctionStyle(oxil::StringRef EnclosingFunction) const;

  oxil::StringMap<FormatStyle> DelimiterStyle;
  oxil::StringMap<FormatStyle> EnclosingFunctionStyle;
};

/// The layout state of one open bracket level (or of the line itself).
struct ParenState {
  ParenState(const FormatToken *Tok, unsigned Indent, unsigned LastSpace,
             bool AvoidBinPacking, bool NoLineBreak)
      : Tok(Tok), Indent(Indent), LastSpace(LastSpace),
        NestedBlockIndent(Indent), BreakBeforeClosingBrace(false),
        AvoidBinPacking(AvoidBinPacking), BreakBeforeParameter(false),
        NoLineBreak(NoLineBreak), NoLineBreakInOperand(false),
        LastOperatorWrapped(true), ContainsLineBreak(false),
        ContainsUnwrappedBuilder(false), AlignColons(true),
        ObjCSelectorNameFound(false), HasMultipleNestedBlocks(false),
        NestedBlockInlined(false), IsInsideObjCArrayLiteral(false) {}

  /// The total order the search's seen-set relies on.
  bool operator<(const ParenState &Other) const;

  const FormatToken *Tok; ///< Opener of this level; null for the line.
  unsigned Indent;        ///< Column for a break inside this level.
  unsigned LastSpace;     ///< Column after the last space on this level.
  unsigned NestedBlockIndent;
  unsigned FirstLessLess = 0; ///< Column of the first "<<"; 0 for none.
  unsigned QuestionColumn = 0;
  unsigned ColonPos = 0;
  unsigned StartOfFunctionCall = 0;
  unsigned StartOfArraySubscripts = 0;
  unsigned NestedNameSpecifierContinuation = 0;
  unsigned CallContinuation = 0;
  unsigned VariablePos = 0;
  bool BreakBeforeClosingBrace : 1;
  bool AvoidBinPacking : 1;
  bool BreakBeforeParameter : 1;
  bool NoLineBreak : 1;
  bool NoLineBreakInOperand : 1;
  bool LastOperatorWrapped : 1;
  bool ContainsLineBreak : 1;
  bool ContainsUnwrappedBuilder : 1;
  bool AlignColons : 1;
  bool ObjCSelectorNameFound : 1;
  bool HasMultipleNestedBlocks : 1;
  bool NestedBlockInlined : 1;
  bool IsInsideObjCArrayLiteral : 1;
};

/// The state of laying out one line: the column reached, the next token
/// and a stack of bracket levels. Copied freely by the search.
struct LineState {
  /// The total order the search's seen-set relies on.
  bool operator<(const LineState &Other) const;

  unsigned Column;
  FormatToken *NextToken; ///< Null after the last token.
  bool LineContainsContinuedForLoopSection;
  bool NoContinuation; ///< The next line gets no continuation indent.
  unsigned StartOfLineLevel;
  unsigned LowestLevelOnLine;
  unsigned StartOfStringLiteral; ///< 0 for none.
  /// The first entry stands for the line and is never popped. Inline room
  /// keeps state copies in the search free of heap traffic.
  oxil::SmallVector<ParenState, 8> Stack;
  bool IgnoreStackForComparison;
  unsigned FirstIndent;
  const AnnotatedLine *Line;
};

class ContinuationIndenter {
public:
  ContinuationIndenter(const FormatStyle &Style,
                       const AdditionalKeywords &Keywords,
                       const SourceManager &SourceMgr,
                       WhitespaceManager &Whitespaces,
                       encoding::Encoding Encoding,
                       bool BinPackInconclusiveFunctions);
  ~ContinuationIndenter();

  /// The state before the line's first token, with that token placed.
  LineState getInitialState(unsigned FirstIndent, unsigned FirstStartColumn,
                            const AnnotatedLine *Line, bool DryRun);

  /// Whether a break may go before the state's next token.
  bool canBreak(const LineState &State);
  /// Whether a break must go before the state's next token.
  bool mustBreak(const LineState &State);

  /// Places the next token after a break (Newline) or on the current line
  /// and advances the state; returns the penalty. Records the whitespace
  /// unless DryRun.
  unsigned addTokenToState(LineState &State, bool Newline, bool DryRun,
                           unsigned ExtraSpaces = 0);

  /// The column limit for the state's line: 2 less inside a directive.
  unsigned getColumnLimit(const LineState &State) const;

  /// The column the next token would start at after a break.
  unsigned getNewLineColumn(const LineState &State);

private:
  void addTokenOnCurrentLine(LineState &State, bool DryRun,
                             unsigned ExtraSpaces);
  unsigned addTokenOnNewLine(LineState &State, bool DryRun);
  unsigned moveStateToNextToken(LineState &State, bool DryRun, bool Newline);
  void moveStatePastFakeLParens(LineState &State, bool Newline);
  void moveStatePastScopeOpener(LineState &State, bool Newline);
  void moveStatePastScopeCloser(LineState &State);
  void moveStatePastFakeRParens(LineState &State);
  void moveStateToNewBlock(LineState &State);

  unsigned handleEndOfLine(const FormatToken &Current, LineState &State,
                           bool DryRun, bool AllowBreak, bool Newline);
  unsigned addMultilineToken(const FormatToken &Current, LineState &State);
  std::pair<unsigned, bool> breakProtrudingToken(const FormatToken &Current,
                                                 LineState &State,
                                                 bool AllowBreak, bool DryRun,
                                                 bool Strict);
  std::unique_ptr<BreakableToken>
  createBreakableToken(const FormatToken &Current, LineState &State,
                       bool AllowBreak);
  oxil::Optional<FormatStyle> getRawStringStyle(const FormatToken &Current,
                                                const LineState &State);
  unsigned reformatRawStringLiteral(const FormatToken &Current,
                                    LineState &State,
                                    const FormatStyle &RawStringStyle,
                                    bool DryRun, bool Newline);
  bool nextIsMultilineString(const LineState &State);

  FormatStyle Style;
  const AdditionalKeywords &Keywords;
  const SourceManager &SourceMgr;
  WhitespaceManager &Whitespaces;
  encoding::Encoding Encoding;
  bool BinPackInconclusiveFunctions;
  oxil::Regex CommentPragmasRegex;
  RawStringFormatStyleManager RawStringFormats;
};

/// The delimiter of a raw string literal's text (R"delim(...)delim"), or
/// none when the text is no raw string.
oxil::Optional<oxil::StringRef>
getRawStringDelimiter(oxil::StringRef TokenText);

} // namespace format
} // namespace quorl

#endif // QUORL_FORMAT_CONTINUATIONINDENTER_H
