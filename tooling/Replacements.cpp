//===- Replacements.cpp - The ordered edits of one file -------------------===//

#include "tooling/Replacements.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

using namespace quorl;
using namespace quorl::tooling;
using oxil::Error;
using oxil::StringRef;

namespace {

/// The end of R's replaced bytes, clamped so that an all-ones length does
/// not wrap around to the front of the file.
unsigned endOf(const Replacement &R) {
  uint64_t End = uint64_t(R.getOffset()) + R.getLength();
  return End > ~0u ? ~0u : unsigned(End);
}

Range rangeOf(const Replacement &R) {
  return Range(R.getOffset(), R.getLength());
}

} // namespace

Error tooling::Replacements::add(const Replacement &R) {
  if (!Replaces.empty() && R.getFilePath() != Replaces.begin()->getFilePath())
    return oxil::make_error<ReplacementError>(
        replacement_error::OtherFilePath, R, *Replaces.begin());

  // Header insertions are placed by the include sorter, not by offset.
  if (R.getOffset() == Replacement::HeaderInsertionOffset) {
    Replaces.insert(R);
    return Error::success();
  }

  // The first replacement that starts at or after R's end.
  Replacement AtEnd(R.getFilePath(), endOf(R), 0, "");
  auto I = Replaces.lower_bound(AtEnd);

  if (I != Replaces.end() && I->getOffset() == R.getOffset()) {
    // R is an insertion at the start of I.
    if (I->getLength() != 0) {
      // An insertion right before a replacement never conflicts.
      Replaces.insert(R);
      return Error::success();
    }
    std::string RFirst = R.getReplacementText().str() + I->getReplacementText().str();
    std::string IFirst = I->getReplacementText().str() + R.getReplacementText().str();
    if (RFirst != IFirst)
      return oxil::make_error<ReplacementError>(
          replacement_error::SameInsertPoint, R, *I);
    Replacement Joined(R.getFilePath(), R.getOffset(), 0, RFirst);
    Replaces.erase(I);
    Replaces.insert(std::move(Joined));
    return Error::success();
  }

  if (I == Replaces.begin()) {
    Replaces.insert(R);
    return Error::success();
  }
  auto Prev = std::prev(I);
  if (!rangeOf(*Prev).overlapsWith(rangeOf(R))) {
    Replaces.insert(R);
    return Error::success();
  }

  // The run of replacements before I that overlap R.
  auto RunBegin = Prev;
  while (RunBegin != Replaces.begin() &&
         rangeOf(*std::prev(RunBegin)).overlapsWith(rangeOf(R)))
    --RunBegin;
  Replacements Run(ReplacementsImpl(RunBegin, I));
  oxil::Expected<Replacements> Merged = Run.mergeIfOrderIndependent(R);
  if (!Merged)
    return Merged.takeError();
  Replaces.erase(RunBegin, I);
  Replaces.insert(Merged->begin(), Merged->end());
  return Error::success();
}

oxil::Expected<Replacements>
tooling::Replacements::mergeIfOrderIndependent(const Replacement &R) const {
  Replacements Rs(R);
  // This set first, then R moved into the changed text.
  Replacements ThisFirst =
      merge(Replacements(getReplacementInChangedCode(R)));
  // R first, then this set moved past R.
  ReplacementsImpl Shifted;
  for (const Replacement &Existing : Replaces)
    Shifted.insert(Rs.getReplacementInChangedCode(Existing));
  Replacements RFirst = Rs.merge(Replacements(std::move(Shifted)));
  if (ThisFirst.getCanonicalReplacements() == RFirst.getCanonicalReplacements())
    return ThisFirst;
  return oxil::make_error<ReplacementError>(replacement_error::Overlap, R,
                                            *Replaces.begin());
}

Replacements tooling::Replacements::getCanonicalReplacements() const {
  std::vector<Replacement> Joined;
  for (const Replacement &R : Replaces) {
    if (Joined.empty() ||
        uint64_t(Joined.back().getOffset()) + Joined.back().getLength() !=
            R.getOffset()) {
      Joined.push_back(R);
      continue;
    }
    // Existing replacements never overlap, so R starts at or after the end
    // of the previous one; here exactly at it.
    const Replacement &Prev = Joined.back();
    Joined.back() = Replacement(
        R.getFilePath(), Prev.getOffset(), Prev.getLength() + R.getLength(),
        Prev.getReplacementText().str() + R.getReplacementText().str());
  }
  return Replacements(ReplacementsImpl(Joined.begin(), Joined.end()));
}

Replacement
tooling::Replacements::getReplacementInChangedCode(const Replacement &R) const {
  unsigned NewStart = getShiftedCodePosition(R.getOffset());
  unsigned NewEnd = getShiftedCodePosition(endOf(R));
  return Replacement(R.getFilePath(), NewStart, NewEnd - NewStart,
                     R.getReplacementText());
}

unsigned tooling::Replacements::getShiftedCodePosition(unsigned Position) const {
  unsigned Offset = 0;
  for (const Replacement &R : Replaces) {
    if (uint64_t(R.getOffset()) + R.getLength() <= Position) {
      Offset += R.getReplacementText().size() - R.getLength();
      continue;
    }
    unsigned TextSize = R.getReplacementText().size();
    if (R.getOffset() < Position &&
        uint64_t(Position) >= uint64_t(R.getOffset()) + TextSize)
      Position = R.getOffset() + TextSize - (TextSize == 0 ? 0 : 1);
    break;
  }
  return Position + Offset;
}

namespace {

/// One replacement of a merged set, grown by alternately swallowing
/// replacements of the first and of the second set that touch it.
class MergedReplacement {
public:
  MergedReplacement(const Replacement &R, bool MergeSecond, int64_t D)
      : MergeSecond(MergeSecond), Delta(D), FilePath(R.getFilePath()),
        Offset(R.getOffset() + (MergeSecond ? 0 : D)), Length(R.getLength()),
        Text(R.getReplacementText().str()) {
    int64_t Change = int64_t(Text.size()) - Length;
    if (MergeSecond)
      DeltaFirst = Change;
    else
      Delta += Change;
  }

  /// Whether the next replacement to swallow comes from the second set.
  bool mergeSecond() const { return MergeSecond; }
  /// The size change contributed by the first set's edits.
  int64_t deltaFirst() const { return DeltaFirst; }

  /// Whether this ends before R (of the set mergeSecond names) begins.
  bool endsBefore(const Replacement &R) const {
    if (MergeSecond)
      return Offset + int64_t(Text.size()) < R.getOffset() + Delta;
    return Offset + Length < R.getOffset();
  }

  /// Swallows R, which does not lie after this.
  void merge(const Replacement &R) {
    StringRef RText = R.getReplacementText();
    if (MergeSecond) {
      // R edits the text this one wrote (and maybe more after it).
      int64_t RStart = R.getOffset() + Delta;
      int64_t REnd = RStart + R.getLength();
      int64_t End = Offset + int64_t(Text.size());
      if (REnd > End) {
        Length += REnd - End;
        MergeSecond = false;
      }
      StringRef TextRef = Text;
      std::string Head = TextRef.substr(0, size_t(RStart - Offset)).str();
      std::string Tail = TextRef.substr(size_t(REnd - Offset)).str();
      Text = Head + RText.str() + Tail;
      Delta += int64_t(RText.size()) - R.getLength();
    } else {
      // R's replaced bytes begin inside this one's.
      int64_t End = Offset + Length;
      Text += RText.substr(size_t(End - R.getOffset())).str();
      if (R.getOffset() + int64_t(RText.size()) > End) {
        Length = R.getOffset() + int64_t(R.getLength()) - Offset;
        MergeSecond = true;
      } else {
        Length += int64_t(R.getLength()) - int64_t(RText.size());
      }
      DeltaFirst += int64_t(RText.size()) - R.getLength();
    }
  }

  Replacement asReplacement() const {
    return Replacement(FilePath, unsigned(Offset), unsigned(Length), Text);
  }

private:
  bool MergeSecond;
  int64_t Delta;          ///< moves second-set offsets onto this one's text
  int64_t DeltaFirst = 0; ///< size change of the first set's parts
  StringRef FilePath;
  int64_t Offset;
  int64_t Length;
  std::string Text;
};

} // namespace

Replacements tooling::Replacements::merge(const Replacements &Second) const {
  if (empty())
    return Second;
  if (Second.empty())
    return *this;

  // Delta moves offsets of Second onto the text before this set's edits.
  int64_t Delta = 0;
  std::vector<Replacement> Result;
  auto FirstI = begin(), FirstE = end();
  auto SecondI = Second.begin(), SecondE = Second.end();
  while (FirstI != FirstE || SecondI != SecondE) {
    bool TakeFirst = SecondI == SecondE ||
                     (FirstI != FirstE &&
                      int64_t(FirstI->getOffset()) <
                          int64_t(SecondI->getOffset()) + Delta);
    MergedReplacement Merged(TakeFirst ? *FirstI : *SecondI, TakeFirst, Delta);
    if (TakeFirst)
      ++FirstI;
    else
      ++SecondI;
    for (;;) {
      bool FromSecond = Merged.mergeSecond();
      auto &Next = FromSecond ? SecondI : FirstI;
      if (Next == (FromSecond ? SecondE : FirstE) || Merged.endsBefore(*Next))
        break;
      Merged.merge(*Next);
      ++Next;
    }
    Delta -= Merged.deltaFirst();
    Replacement Made = Merged.asReplacement();
    // Two insertions made at one offset are in text order as made; a set
    // would order (or fold) them by their texts, so join them instead.
    if (!Result.empty() && Result.back().getLength() == 0 &&
        Made.getLength() == 0 &&
        Result.back().getOffset() == Made.getOffset()) {
      Result.back() = Replacement(
          Made.getFilePath(), Made.getOffset(), 0,
          Result.back().getReplacementText().str() +
              Made.getReplacementText().str());
      continue;
    }
    Result.push_back(std::move(Made));
  }
  return Replacements(ReplacementsImpl(Result.begin(), Result.end()));
}

namespace {

/// Sorted by offset, then length; overlapping and touching ranges joined.
std::vector<Range> combineAndSortRanges(std::vector<Range> Ranges) {
  std::sort(Ranges.begin(), Ranges.end(), [](const Range &L, const Range &R) {
    if (L.getOffset() != R.getOffset())
      return L.getOffset() < R.getOffset();
    return L.getLength() < R.getLength();
  });
  std::vector<Range> Result;
  for (const Range &R : Ranges) {
    if (Result.empty() ||
        uint64_t(Result.back().getOffset()) + Result.back().getLength() <
            R.getOffset()) {
      Result.push_back(R);
      continue;
    }
    unsigned Start = Result.back().getOffset();
    unsigned End = std::max(Result.back().getOffset() + Result.back().getLength(),
                            R.getOffset() + R.getLength());
    Result.back() = Range(Start, End - Start);
  }
  return Result;
}

} // namespace

std::vector<Range> tooling::Replacements::getAffectedRanges() const {
  std::vector<Range> ChangedRanges;
  int64_t Shift = 0;
  for (const Replacement &R : Replaces) {
    int64_t TextSize = R.getReplacementText().size();
    ChangedRanges.push_back(Range(unsigned(R.getOffset() + Shift),
                                  unsigned(TextSize)));
    Shift += TextSize - int64_t(R.getLength());
  }
  return combineAndSortRanges(std::move(ChangedRanges));
}

std::vector<Range>
tooling::calculateRangesAfterReplacements(const Replacements &Replaces,
                                          const std::vector<Range> &Ranges) {
  std::vector<Range> MergedRanges = combineAndSortRanges(Ranges);
  if (Replaces.empty())
    return MergedRanges;
  // Each old range becomes a same-size edit, so merging carries it through
  // the real edits and its image shows among the affected ranges.
  Replacements FakeReplaces;
  for (const Range &R : MergedRanges)
    oxil::consumeError(FakeReplaces.add(
        Replacement(Replaces.begin()->getFilePath(), R.getOffset(),
                    R.getLength(), std::string(R.getLength(), ' '))));
  return FakeReplaces.merge(Replaces).getAffectedRanges();
}
