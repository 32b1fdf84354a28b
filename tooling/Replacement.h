//===- Replacement.h - One text edit of one file ----------------*- C++ -*-===//
//
// A replacement swaps a run of bytes at an offset of a file for a new text;
// every result of the formatter is made of them. Ordered sets of them are
// in Replacements.h, and applying them to a text or through a rewriter is
// in ApplyReplacements.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TOOLING_REPLACEMENT_H
#define QUORL_TOOLING_REPLACEMENT_H

#include "basic/LangOptions.h"
#include "support/Error.h"
#include "support/Optional.h"
#include "support/StringRef.h"

#include <string>
#include <system_error>

namespace quorl {

class CharSourceRange;
class Rewriter;
class SourceLocation;
class SourceManager;

namespace tooling {

/// A byte offset and a byte count.
class Range {
public:
  Range() = default;
  Range(unsigned Offset, unsigned Length) : Offset(Offset), Length(Length) {}

  unsigned getOffset() const { return Offset; }
  unsigned getLength() const { return Length; }

  /// Whether each range starts before the other ends; touching ranges do
  /// not overlap, an empty range overlaps one that strictly contains it.
  bool overlapsWith(Range RHS) const {
    // In 64 bits so that an all-ones length cannot wrap around.
    return uint64_t(Offset) < uint64_t(RHS.Offset) + RHS.Length &&
           uint64_t(RHS.Offset) < uint64_t(Offset) + Length;
  }

  bool operator==(const Range &RHS) const {
    return Offset == RHS.Offset && Length == RHS.Length;
  }
  bool operator!=(const Range &RHS) const { return !(*this == RHS); }

private:
  unsigned Offset = 0;
  unsigned Length = 0;
};

/// One edit: Length bytes at Offset of the file FilePath become
/// ReplacementText. Offsets refer to the file's text before any edit.
class Replacement {
public:
  /// An edit that is not applicable (empty path).
  Replacement() = default;
  Replacement(oxil::StringRef FilePath, unsigned Offset, unsigned Length,
              oxil::StringRef ReplacementText);
  /// Length bytes from Start, in the file that holds Start.
  Replacement(const SourceManager &Sources, SourceLocation Start,
              unsigned Length, oxil::StringRef ReplacementText);
  /// The bytes of Range; a token range reaches to the end of its last
  /// token as the raw lexer measures it under LangOpts (the default
  /// options unless given, as the formatter builds its edits).
  Replacement(const SourceManager &Sources, const CharSourceRange &Range,
              oxil::StringRef ReplacementText,
              const LangOptions &LangOpts = LangOptions());

  /// Whether the edit names a file at all.
  bool isApplicable() const { return !FilePath.empty(); }

  oxil::StringRef getFilePath() const { return FilePath; }
  unsigned getOffset() const { return ReplacementRange.getOffset(); }
  unsigned getLength() const { return ReplacementRange.getLength(); }
  oxil::StringRef getReplacementText() const { return ReplacementText; }

  /// Makes the edit through the rewriter; true when it was made.
  bool apply(Rewriter &Rewrite) const;

  /// "path: offset:+length:"text"".
  std::string toString() const;

  /// Header insertions use this offset: they go after everything else.
  static constexpr unsigned HeaderInsertionOffset = ~0u;

private:
  void setFromSourceLocation(const SourceManager &Sources,
                             SourceLocation Start, unsigned Length,
                             oxil::StringRef ReplacementText);
  void setFromSourceRange(const SourceManager &Sources,
                          const CharSourceRange &Range,
                          oxil::StringRef ReplacementText,
                          const LangOptions &LangOpts);

  std::string FilePath;
  Range ReplacementRange;
  std::string ReplacementText;
};

/// By offset, then length, then path, then text (bytewise).
bool operator<(const Replacement &LHS, const Replacement &RHS);
bool operator==(const Replacement &LHS, const Replacement &RHS);
inline bool operator!=(const Replacement &LHS, const Replacement &RHS) {
  return !(LHS == RHS);
}

enum class replacement_error : unsigned {
  ApplyFailed = 0,     ///< an edit could not be made
  OtherFilePath = 1,   ///< an edit of another file than the set's
  Overlap = 2,         ///< overlapping edits whose order matters
  SameInsertPoint = 3, ///< two insertions at one offset whose order matters
};

/// Why a replacement could not be added to a set or applied, with the
/// edits involved.
class ReplacementError : public oxil::ErrorInfo<ReplacementError> {
public:
  ReplacementError(replacement_error Err, Replacement New, Replacement Existing)
      : Err(Err), NewReplacement(std::move(New)),
        ExistingReplacement(std::move(Existing)) {}
  /// The one edit is kept as the existing replacement.
  ReplacementError(replacement_error Err, Replacement Existing)
      : Err(Err), ExistingReplacement(std::move(Existing)) {}

  std::string message() const override;
  void log(oxil::raw_ostream &OS) const override;
  std::error_code convertToErrorCode() const override;

  replacement_error get() const { return Err; }
  const oxil::Optional<Replacement> &getNewReplacement() const {
    return NewReplacement;
  }
  const oxil::Optional<Replacement> &getExistingReplacement() const {
    return ExistingReplacement;
  }

  static char ID;

private:
  replacement_error Err;
  oxil::Optional<Replacement> NewReplacement;
  oxil::Optional<Replacement> ExistingReplacement;
};

} // namespace tooling
} // namespace quorl

#endif // QUORL_TOOLING_REPLACEMENT_H
