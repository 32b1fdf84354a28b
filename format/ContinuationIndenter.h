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

#include <cstdint>
#include <memory>
#include <utility>

namespace quorl {
class SourceManager;

namespace format {

class AnnotatedLine;
class BreakableToken;
struct BreakableTokenRoom;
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
  bool operator<(const ParenState &Other) const { return compare(Other) < 0; }
  /// -1, 0 or 1 as this level is less than, equivalent to or greater than
  /// Other in that order.
  int compare(const ParenState &Other) const;
  /// A hash of the fields compare() reads: equal for equivalent levels.
  uint64_t equivalenceHash() const;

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

/// The bracket levels of a line state, innermost last. A value with cheap
/// copies: the innermost level lives in the stack itself, the levels below
/// it in reference-counted entries shared between copies, so the search
/// copies a constant amount per state however deep the line nests. An
/// entry is copied only when a copy that shares it changes it. Entries are
/// recycled per thread: a stack stays on the thread that made it.
class ParenStack {
  struct Entry;

public:
  ParenStack() : Top(nullptr, 0, 0, false, false) {}
  ParenStack(const ParenStack &Other);
  ParenStack(ParenStack &&Other) noexcept;
  ParenStack &operator=(const ParenStack &Other);
  ParenStack &operator=(ParenStack &&Other) noexcept;
  ~ParenStack() { release(Below); }

  unsigned size() const { return Size; }
  bool empty() const { return Size == 0; }

  /// The innermost level: the one the indenter reads and changes most.
  ParenState &back() { return Top; }
  const ParenState &back() const { return Top; }
  /// The level just below the innermost one; needs two levels.
  const ParenState &beforeBack() const { return Below->State; }
  /// The level at Index (0 is the line's own), walking down from the top.
  const ParenState &operator[](unsigned Index) const;

  /// The level at Index for changing; unshares the levels above it.
  ParenState &edit(unsigned Index);
  ParenState &editBeforeBack() { return edit(Size - 2); }

  void push_back(const ParenState &State);
  void pop_back();

  /// Sets BreakBeforeParameter (NoLineBreak) on every level but the
  /// innermost, stopping at the first entry that has it set all the way
  /// down.
  void setBreakBeforeParameterBelowTop();
  void setNoLineBreakBelowTop();
  void setBreakBeforeParameterOnAll() {
    setBreakBeforeParameterBelowTop();
    Top.BreakBeforeParameter = true;
  }

  /// -1, 0 or 1 as this stack is lexicographically (outermost level
  /// first) less than, equivalent to or greater than Other under
  /// ParenState's order; a proper prefix is less.
  int compare(const ParenStack &Other) const;
  /// An order with the same equivalent stacks as compare() that is cheaper
  /// to decide: by size, then level by level from the innermost one down,
  /// so it mostly stops at the first. For sets that only ask whether an
  /// equivalent stack is there.
  int compareInnermostFirst(const ParenStack &Other) const;
  /// A hash of the size and every level's equivalenceHash(): equal for
  /// stacks compare() finds equivalent.
  uint64_t equivalenceHash() const;

  /// Walks the levels from the innermost one down, for searches whose
  /// position only ever moves down.
  class Cursor {
  public:
    explicit Cursor(const ParenStack &Stack)
        : Stack(&Stack), E(nullptr), AtTop(Stack.Size > 0) {}
    /// The level at the cursor, or null below the outermost.
    const ParenState *get() const {
      return AtTop ? &Stack->Top : E ? &E->State : nullptr;
    }
    void next() {
      if (AtTop) {
        AtTop = false;
        E = Stack->Below;
      } else if (E) {
        E = E->Below;
      }
    }

  private:
    const ParenStack *Stack;
    const Entry *E;
    bool AtTop;
  };

private:
  /// One level below the innermost, shared by the stacks that hold it.
  struct Entry {
    ParenState State;
    Entry *Below;
    unsigned Depth; ///< Entries from this one down.
    unsigned Refs;
    /// This level and every one below it have the flag set, so a walk that
    /// sets it on all levels can stop here.
    bool AllBreakBeforeParameter;
    bool AllNoLineBreak;
    /// Whether ChainHash holds the hash of this level and those below; an
    /// entry that changes forgets it.
    mutable bool ChainHashKnown;
    mutable uint64_t ChainHash;
  };
  static uint64_t chainHash(const Entry *E);

  /// An entry holding State above Below, taking over a reference to Below.
  static Entry *newEntry(const ParenState &State, Entry *Below);
  /// Drops a reference, recycling the entries no stack holds any more.
  static void release(Entry *E);
  /// The entry *Link points to, copied first if other stacks share it.
  static Entry *unshare(Entry **Link);
  template <typename SetFlag> void setBelowTop(bool Entry::*All, SetFlag Set);

  ParenState Top;
  Entry *Below = nullptr;
  unsigned Size = 0;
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
  /// The first entry stands for the line and is never popped.
  ParenStack Stack;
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
  /// What a line starting at State.NextToken tells the levels: the line's
  /// level, and that the levels break before their parameters from now on.
  /// P is the token before it that is no comment.
  void startLineAtLevel(LineState &State, const FormatToken *P);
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
  /// The breakable form of Current, built in Room, or null.
  BreakableToken *createBreakableToken(const FormatToken &Current,
                                       LineState &State, bool AllowBreak,
                                       BreakableTokenRoom &Room);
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
  /// Built when a raw string first asks: it copies a style for every
  /// delimiter and function name, and most runs meet no raw string.
  std::unique_ptr<RawStringFormatStyleManager> RawStringFormats;
};

/// The delimiter of a raw string literal's text (R"delim(...)delim"), or
/// none when the text is no raw string.
oxil::Optional<oxil::StringRef>
getRawStringDelimiter(oxil::StringRef TokenText);

} // namespace format
} // namespace quorl

#endif // QUORL_FORMAT_CONTINUATIONINDENTER_H
