//===- Replacements.h - The ordered edits of one file -----------*- C++ -*-===//
//
// A set of non-conflicting replacements of one file, in offset order, that
// merges edits whose combined effect does not depend on their order and
// composes with a later set. Single edits are in Replacement.h; applying a
// set is in ApplyReplacements.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TOOLING_REPLACEMENTS_H
#define QUORL_TOOLING_REPLACEMENTS_H

#include "tooling/Replacement.h"

#include <set>
#include <vector>

namespace quorl {
namespace tooling {

/// All edits of one file: no two overlap and no two insertions share an
/// offset, header insertions (at HeaderInsertionOffset) apart.
class Replacements {
  using ReplacementsImpl = std::set<Replacement>;

public:
  using const_iterator = ReplacementsImpl::const_iterator;
  using const_reverse_iterator = ReplacementsImpl::const_reverse_iterator;

  Replacements() = default;
  explicit Replacements(const Replacement &R) { Replaces.insert(R); }
  /// The replacements [First, Last) of another set.
  Replacements(const_iterator First, const_iterator Last)
      : Replaces(First, Last) {}

  /// Adds R, merging it with the edits it overlaps when the result does
  /// not depend on their order; on failure the set is unchanged.
  oxil::Error add(const Replacement &R);

  /// This set followed by Second, whose offsets refer to the text after
  /// this set, as one set on the text before both.
  Replacements merge(const Replacements &Second) const;

  /// Where Position of the text before the edits lies after them; a
  /// position inside replaced text is kept inside the new text.
  unsigned getShiftedCodePosition(unsigned Position) const;

  /// The ranges of the new text that the edits wrote, joined and sorted.
  std::vector<Range> getAffectedRanges() const;

  unsigned size() const { return Replaces.size(); }
  bool empty() const { return Replaces.empty(); }
  void clear() { Replaces.clear(); }

  const_iterator begin() const { return Replaces.begin(); }
  const_iterator end() const { return Replaces.end(); }
  const_reverse_iterator rbegin() const { return Replaces.rbegin(); }
  const_reverse_iterator rend() const { return Replaces.rend(); }

  bool operator==(const Replacements &RHS) const {
    return Replaces == RHS.Replaces;
  }
  bool operator!=(const Replacements &RHS) const { return !(*this == RHS); }

  /// The same edits with touching ones joined into one.
  Replacements getCanonicalReplacements() const;

  /// This set and R as one set, when applying R before or after this set
  /// gives the same text; else an Overlap error.
  oxil::Expected<Replacements>
  mergeIfOrderIndependent(const Replacement &R) const;

  /// R moved into the text after this set.
  Replacement getReplacementInChangedCode(const Replacement &R) const;

private:
  Replacements(ReplacementsImpl Set) : Replaces(std::move(Set)) {}

  ReplacementsImpl Replaces;
};

/// Ranges (of the text before Replaces) carried into the text after it,
/// with every range the edits changed added; joined and sorted.
std::vector<Range>
calculateRangesAfterReplacements(const Replacements &Replaces,
                                 const std::vector<Range> &Ranges);

} // namespace tooling
} // namespace quorl

#endif // QUORL_TOOLING_REPLACEMENTS_H
