//===- WhitespaceManager.h - Whitespace changes of one pass -----*- C++ -*-===//
//
// Collects every whitespace decision of one formatting run as a list of
// changes and turns them into text replacements at the end of the run. The
// continuation indenter (ContinuationIndenter.h) and the line formatter
// (UnwrappedLineFormatter.h) record the changes; tokens are in FormatToken.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_WHITESPACEMANAGER_H
#define QUORL_FORMAT_WHITESPACEMANAGER_H

#include "basic/SourceLocation.h"
#include "support/Allocator.h"
#include "support/Error.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"
#include "tooling/Replacements.h"

#include <algorithm>
#include <memory>
#include <string>

namespace oxil {
class Regex;
}

namespace quorl {
class SourceManager;

namespace format {

struct FormatStyle;
struct FormatToken;

class WhitespaceManager {
public:
  /// One stretch of whitespace to rewrite (or keep, for untouched tokens).
  struct Change {
    /// Orders changes by where their input whitespace begins.
    class IsBeforeInFile {
    public:
      explicit IsBeforeInFile(const SourceManager &SourceMgr)
          : SourceMgr(SourceMgr) {}
      bool operator()(const Change &C1, const Change &C2) const;

    private:
      const SourceManager &SourceMgr;
    };

    Change(const FormatToken &Tok, bool CreateReplacement,
           SourceRange OriginalWhitespaceRange, unsigned StartOfTokenColumn,
           unsigned NewlinesBefore, oxil::StringRef PreviousLinePostfix,
           oxil::StringRef CurrentLinePrefix, bool ContinuesPPDirective,
           int Spaces, bool IsInsideToken);

    /// (indent level, nesting level) of the token, for the alignment passes.
    std::pair<unsigned, unsigned> indentAndNestingLevel() const;

    const FormatToken *Tok;
    bool CreateReplacement;
    SourceRange OriginalWhitespaceRange;
    unsigned StartOfTokenColumn;
    unsigned NewlinesBefore;
    // Texts of in-token changes, held by the manager's text arena.
    oxil::StringRef PreviousLinePostfix;
    oxil::StringRef CurrentLinePrefix;
    bool ContinuesPPDirective; ///< Newlines are escaped with a backslash.
    int Spaces;                ///< May be negative inside a token.
    bool IsInsideToken;        ///< A cut or join inside a comment or string.
    /// Laid out as starting a line, but kept on the line before.
    bool JoinedToLineBefore = false;

    // Computed by calculateLineBreakInformation.
    bool IsTrailingComment = false;
    unsigned TokenLength = 0;
    unsigned PreviousEndOfTokenColumn = 0;
    unsigned EscapedNewlineColumn = 0;
    const Change *StartOfBlockComment = nullptr;
    int IndentationOffset = 0;
  };

  WhitespaceManager(const SourceManager &SourceMgr, const FormatStyle &Style,
                    bool UseCRLF)
      : SourceMgr(SourceMgr), Style(Style), UseCRLF(UseCRLF) {}

  bool useCRLF() const { return UseCRLF; }

  /// Records the whitespace before Tok: Newlines line breaks, then Spaces
  /// columns, the token starting at StartOfTokenColumn. Sets the token's
  /// decision. Finalized tokens are left alone.
  void replaceWhitespace(FormatToken &Tok, unsigned Newlines, unsigned Spaces,
                         unsigned StartOfTokenColumn,
                         bool InPPDirective = false);

  /// Keeps the whitespace before Tok as it is in the input; the change still
  /// takes part in line-length computation and alignment.
  void addUntouchableToken(const FormatToken &Tok, bool InPPDirective);

  /// Adds a ready replacement (raw-string contents); an error on conflict.
  oxil::Error addReplacement(const tooling::Replacement &Replacement);

  /// Records a cut or join inside Tok's text: ReplaceChars bytes at Offset
  /// after the token start become PreviousPostfix, Newlines line breaks,
  /// Spaces columns and CurrentPrefix.
  void replaceWhitespaceInToken(const FormatToken &Tok, unsigned Offset,
                                unsigned ReplaceChars,
                                oxil::StringRef PreviousPostfix,
                                oxil::StringRef CurrentPrefix,
                                bool InPPDirective, unsigned Newlines,
                                int Spaces);

  /// Sorts the changes, renders them and returns the replacements whose
  /// text differs from the input.
  const tooling::Replacements &generateReplacements();

  /// The changes recorded so far (in recording order until
  /// generateReplacements sorts them).
  const oxil::SmallVectorImpl<Change> &getChanges() const { return Changes; }

private:
  /// The offset of a location of the pass's file, and the text there.
  unsigned offsetOf(SourceLocation Loc) const {
    return Loc.getOffset() - FileStartOffset;
  }
  const char *textAt(SourceLocation Loc) const {
    return FileText.data() + offsetOf(Loc);
  }
  /// The bytes of a change's token up to the end of its input line, with
  /// the change's line prefix.
  unsigned lengthToEndOfLine(const Change &C) const {
    oxil::StringRef Rest =
        FileText.substr(offsetOf(C.OriginalWhitespaceRange.getEnd()));
    return static_cast<unsigned>(std::min(Rest.find('\n'), Rest.size()) +
                                 C.CurrentLinePrefix.size());
  }

  void keepLinesThatMustNotBreak();
  void keepConflictMarkersUnspelled();
  /// After the changes are rendered: a blank between a token and a line
  /// splice that leads into a line spelling a conflict marker.
  void keepSplicedMarkerLinesApart();
  /// After the changes are rendered: a blank starting a line of text no
  /// change covers that a written line break would make a marker's.
  void keepUnchangedMarkerLinesApart();
  void calculateLineBreakInformation();

  // The alignment passes (WhitespaceAlignment.cpp): each moves tokens right
  // only, editing the sorted changes before they are rendered; comments on
  // their own lines may come left, into a section above or out of it.
  void alignConsecutiveMacros();
  void alignConsecutiveDeclarations();
  void alignConsecutiveAssignments();
  void alignTrailingComments();
  void alignTrailingComments(unsigned Start, unsigned End, unsigned Column);
  /// The column from which the next run's parser reads a line comment on
  /// the line below the line comment of Changes[Last] as continuing its
  /// section; UINT_MAX where that is not known or a directive decides.
  /// FromBrace, when given, is set where a '{' that a line comment follows
  /// decides it.
  unsigned sectionContinueColumn(unsigned Last,
                                 std::unique_ptr<oxil::Regex> &Pragmas,
                                 bool *FromBrace = nullptr) const;
  /// Whether the output line holding Changes[Last] is a directive's.
  bool onDirectiveLine(unsigned Last) const;
  /// The rightmost column the trailing comment of Changes[I] may move to.
  unsigned maxCommentColumn(unsigned I) const;
  /// Whether the next run's parser reads the line comment of Changes[I],
  /// where it is laid out, as continuing the section of the line comment
  /// of Changes[I - 1]; never where that column is 0 (nothing stands left
  /// of it). Pragmas is the comment-pragma expression, made on first use.
  bool readAsContinuing(unsigned I,
                        std::unique_ptr<oxil::Regex> &Pragmas) const;
  /// Whether the line comment of C matches the comment-pragma expression,
  /// which keeps it out of every section.
  bool isCommentPragma(const Change &C,
                       std::unique_ptr<oxil::Regex> &Pragmas) const;
  void alignEscapedNewlines();
  void alignEscapedNewlines(unsigned Start, unsigned End, unsigned Column);

  void generateChanges();
  void storeReplacement(SourceRange Range, oxil::StringRef Text);
  void appendNewlineText(std::string &Text, unsigned Newlines);
  void appendEscapedNewlineText(std::string &Text, unsigned Newlines,
                                unsigned PreviousEndOfTokenColumn,
                                unsigned EscapedNewlineColumn);
  void appendIndentText(std::string &Text, unsigned IndentLevel,
                        unsigned Spaces, unsigned WhitespaceStartColumn);

  oxil::SmallVector<Change, 16> Changes;
  /// Copies of the texts of in-token changes; most changes have none, so
  /// a change holds views rather than strings of its own.
  oxil::BumpPtrAllocator TextAllocator;
  const SourceManager &SourceMgr;
  tooling::Replacements Replaces;
  const FormatStyle &Style;
  bool UseCRLF;
  // The file the changes lie in, looked up once per generateReplacements.
  unsigned FileStartOffset = 0;
  oxil::StringRef FileText;
};

} // namespace format
} // namespace quorl

#endif // QUORL_FORMAT_WHITESPACEMANAGER_H
