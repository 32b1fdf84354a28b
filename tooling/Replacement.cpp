//===- Replacement.cpp - One text edit of one file ------------------------===//

#include "tooling/Replacement.h"

#include "basic/FileManager.h"
#include "basic/SourceManager.h"
#include "lex/Lexer.h"
#include "rewrite/Rewriter.h"
#include "support/raw_ostream.h"

#include <cstdint>

#include <algorithm>
#include <iterator>

using namespace quorl;
using namespace quorl::tooling;
using oxil::StringRef;

// Builds single edits, makes them through a rewriter, orders them and describes failures. Edits
// given by source locations are first reduced to a path, a byte offset and a length, so they no
// longer depend on the source manager they came from. apply goes the other way and looks the path
// up again in the rewriter's own source manager. The constructors check nothing; whether an edit
// fits its file is decided only in apply.
Replacement::Replacement(StringRef FilePath, unsigned Offset, unsigned Length,
                         StringRef ReplacementText)
    : FilePath(FilePath.str()), ReplacementRange(Offset, Length),
      ReplacementText(ReplacementText.str()) {}

Replacement::Replacement(const SourceManager &Sources, SourceLocation Start,
                         unsigned Length, StringRef ReplacementText) {
  setFromSourceLocation(Sources, Start, Length, ReplacementText);
}

void Replacement::setFromSourceLocation(const SourceManager &Sources,
                                        SourceLocation Start, unsigned Length,
                                        StringRef ReplacementText) {
  const std::pair<FileID, unsigned> DecomposedLocation =
      Sources.getDecomposedLoc(Start);
  // Null for an invalid id, an expansion or a buffer without a file: such
  // an edit is not applicable.
  const FileEntry *Entry = Sources.getFileEntryForID(DecomposedLocation.first);
  this->FilePath = Entry ? Entry->getName().str() : std::string();
  // The offset is stored even when no file was found; the empty path alone marks the edit as not
  // applicable.
  this->ReplacementRange = Range(DecomposedLocation.second, Length);
  this->ReplacementText = ReplacementText.str();
}

Replacement::Replacement(const SourceManager &Sources,
                         const CharSourceRange &Range,
                         StringRef ReplacementText,
                         const LangOptions &LangOpts) {
  setFromSourceRange(Sources, Range, ReplacementText, LangOpts);
}

namespace {
/// The byte count of Range's spelling; all ones when its ends lie in
/// different files.
unsigned getRangeSize(const SourceManager &Sources,
                      const CharSourceRange &Range,
                      const LangOptions &LangOpts) {
  // Spelling locations give the place where the characters are written, so ends that come from
  // macros can be measured as plain file offsets.
  SourceLocation SpellingBegin = Sources.getSpellingLoc(Range.getBegin());
  SourceLocation SpellingEnd = Sources.getSpellingLoc(Range.getEnd());
  std::pair<FileID, unsigned> Start = Sources.getDecomposedLoc(SpellingBegin);
  std::pair<FileID, unsigned> End = Sources.getDecomposedLoc(SpellingEnd);
  // The huge length makes apply turn the edit down when it checks the size of the text.
  if (Start.first != End.first)
    return ~0u;
  // The end of a token range is the start of its last token. With a begin at 10 and a last token
  // of 3 bytes at 14, the end moves to 17 and the size is 7.
  if (Range.isTokenRange())
    End.second += Lexer::MeasureTokenLength(SpellingEnd, Sources, LangOpts);
  return End.second - Start.second;
}
} // namespace

void Replacement::setFromSourceRange(const SourceManager &Sources,
                                     const CharSourceRange &Range,
                                     StringRef ReplacementText,
                                     const LangOptions &LangOpts) {
  // Uses the same spelling location that getRangeSize measures from, so offset and length describe
  // the same file.
  setFromSourceLocation(Sources, Sources.getSpellingLoc(Range.getBegin()),
                        getRangeSize(Sources, Range, LangOpts),
                        ReplacementText);
}

// Returns false without touching the rewriter when the file is not found, cannot be read or is too
// short for the edit.
bool Replacement::apply(Rewriter &Rewrite) const {
  SourceManager &SM = Rewrite.getSourceMgr();
  auto Entry = SM.getFileManager().getFile(FilePath, /*OpenFile=*/false,
                                           /*CacheFailure=*/true);
  if (!Entry)
    return false;
  // An id that already exists is reused so that all edits of one file meet in one edit buffer; a
  // new one is made only for a file not yet loaded.
  FileID ID = SM.translateFile(*Entry);
  if (ID.isInvalid())
    ID = SM.createFileID(*Entry, SourceLocation(), SrcMgr::C_User);
  // An edit that does not fit the text would address another file's
  // locations or corrupt the edit buffer; an insertion at the end fits.
  bool Invalid = false;
  StringRef Text = SM.getBufferData(ID, &Invalid);
  // Summed in 64 bits, since offset ~0u with length 1 would wrap to 0 and pass. In a text of 10
  // bytes, offset 10 with length 0 fits, but offset 8 with length 3 does not.
  if (Invalid || uint64_t(getOffset()) + getLength() > Text.size())
    return false;
  SourceLocation Start = SM.getLocForStartOfFile(ID).getLocWithOffset(
      static_cast<int32_t>(getOffset()));
  // ReplaceText returns true on failure, hence the negation.
  return !Rewrite.ReplaceText(Start, getLength(), ReplacementText);
}

// Two bytes at offset 5 of a.cc replaced by x give a.cc: 5:+2:"x". The text is not escaped, so its
// quotes and line breaks appear as they are.
std::string Replacement::toString() const {
  std::string Result;
  oxil::raw_string_ostream Stream(Result);
  Stream << FilePath << ": " << getOffset() << ":+" << getLength() << ":\""
         << ReplacementText << "\"";
  return Stream.str();
}

// The offset must come first: sets are walked and searched by position. At one offset an
// insertion, having length 0, sorts before an edit that replaces bytes.
bool tooling::operator<(const Replacement &LHS, const Replacement &RHS) {
  if (LHS.getOffset() != RHS.getOffset())
    return LHS.getOffset() < RHS.getOffset();
  if (LHS.getLength() != RHS.getLength())
    return LHS.getLength() < RHS.getLength();
  if (LHS.getFilePath() != RHS.getFilePath())
    return LHS.getFilePath() < RHS.getFilePath();
  return LHS.getReplacementText() < RHS.getReplacementText();
}

// Compares the same four fields as operator<, so two edits are equal exactly when neither sorts
// before the other.
bool tooling::operator==(const Replacement &LHS, const Replacement &RHS) {
  return LHS.getOffset() == RHS.getOffset() &&
         LHS.getLength() == RHS.getLength() &&
         LHS.getFilePath() == RHS.getFilePath() &&
         LHS.getReplacementText() == RHS.getReplacementText();
}

// Only the address matters: it identifies this error class at run time.
char ReplacementError::ID = 0;

namespace {
// Indexed by replacement_error; later kinds share the last text.
const char *const ErrorTexts[] = {
    "Failed to apply a replacement.",
    "The new replacement's file path is different from the file path of "
    "existing replacements",
    "The new replacement overlaps with an existing replacement.",
    "The new insertion has the same insert location as an existing "
    "replacement.",
};
const unsigned NumErrorTexts = std::size(ErrorTexts);
} // namespace

std::string ReplacementError::message() const {
  // The clamp keeps the index inside the table: a value of 7 would read entry 3.
  std::string Message =
      ErrorTexts[std::min(static_cast<unsigned>(Err), NumErrorTexts - 1)];
  // Errors built from a single edit have no new replacement, so a failed apply lists its edit as
  // the existing one.
  if (NewReplacement)
    Message += "\nNew replacement: " + NewReplacement->toString();
  if (ExistingReplacement)
    Message += "\nExisting replacement: " + ExistingReplacement->toString();
  return Message;
}

void ReplacementError::log(oxil::raw_ostream &OS) const { OS << message(); }

std::error_code ReplacementError::convertToErrorCode() const {
  // No error code stands for these kinds; callers that need the kind use get().
  return oxil::inconvertibleErrorCode();
}
