//===- Replacement.cpp - One text edit of one file ------------------------===//

#include "tooling/Replacement.h"

#include "support/raw_ostream.h"

#include <algorithm>
#include <iterator>

using namespace quorl;
using namespace quorl::tooling;
using oxil::StringRef;

Replacement::Replacement(StringRef FilePath, unsigned Offset, unsigned Length,
                         StringRef ReplacementText)
    : FilePath(FilePath.str()), ReplacementRange(Offset, Length),
      ReplacementText(ReplacementText.str()) {}

std::string Replacement::toString() const {
  std::string Result;
  oxil::raw_string_ostream Stream(Result);
  Stream << FilePath << ": " << getOffset() << ":+" << getLength() << ":\""
         << ReplacementText << "\"";
  return Stream.str();
}

bool tooling::operator<(const Replacement &LHS, const Replacement &RHS) {
  if (LHS.getOffset() != RHS.getOffset())
    return LHS.getOffset() < RHS.getOffset();
  if (LHS.getLength() != RHS.getLength())
    return LHS.getLength() < RHS.getLength();
  if (LHS.getFilePath() != RHS.getFilePath())
    return LHS.getFilePath() < RHS.getFilePath();
  return LHS.getReplacementText() < RHS.getReplacementText();
}

bool tooling::operator==(const Replacement &LHS, const Replacement &RHS) {
  return LHS.getOffset() == RHS.getOffset() &&
         LHS.getLength() == RHS.getLength() &&
         LHS.getFilePath() == RHS.getFilePath() &&
         LHS.getReplacementText() == RHS.getReplacementText();
}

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
  std::string Message =
      ErrorTexts[std::min(static_cast<unsigned>(Err), NumErrorTexts - 1)];
  if (NewReplacement)
    Message += "\nNew replacement: " + NewReplacement->toString();
  if (ExistingReplacement)
    Message += "\nExisting replacement: " + ExistingReplacement->toString();
  return Message;
}

void ReplacementError::log(oxil::raw_ostream &OS) const { OS << message(); }

std::error_code ReplacementError::convertToErrorCode() const {
  return oxil::inconvertibleErrorCode();
}
