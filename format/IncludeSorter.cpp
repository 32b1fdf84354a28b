//===- IncludeSorter.cpp - Sorting the include blocks of C-family text ----===//
//
// Include lines are gathered into blocks line by line; each block that meets
// a requested range is sorted through an index vector (the directives never
// move), duplicates dropped, and written back as at most one replacement.
//
//===----------------------------------------------------------------------===//

#include "format/IncludeSorter.h"

#include "support/Regex.h"
#include "support/SmallVector.h"
#include "support/raw_ostream.h"
#include "tooling/IncludeCategoryManager.h"

#include <algorithm>
#include <numeric>

using namespace oxil;

namespace quorl {
namespace format {

namespace {

// Each "[\t\ ]" holds a backslash, a "t" and a blank: the engine takes a
// backslash inside brackets as itself, so a tab before "#" does not match.
const char CppIncludeRegexPattern[] =
    "^[\\t\\ ]*#[\\t\\ ]*(import|include)[^\"<]*([\"<][^\">]*[\">])";

struct IncludeDirective {
  StringRef Name; // with its quotes or angle brackets
  StringRef Text; // the whole line, a trailing CR included
  unsigned Offset;
  int Category;
  int SortPriority;
};

using IncludeBlock = SmallVector<IncludeDirective, 16>;

/// Whether Line starts as the include pattern does, "#" after characters of
/// its first bracket expression: a cheap test that spares most lines the
/// regular expression.
bool mayBeInclude(StringRef Line) {
  size_t Hash = Line.find_first_not_of("\\t ");
  return Hash != StringRef::npos && Line[Hash] == '#';
}

/// Replaces an include block by its sorted form when it meets Ranges.
void sortCppIncludeBlock(const FormatStyle &Style, const IncludeBlock &Includes,
                         ArrayRef<tooling::Range> Ranges, StringRef FileName,
                         StringRef Code, tooling::Replacements &Replaces,
                         unsigned *Cursor) {
  using tooling::IncludeStyle;
  // Step 1.
  unsigned Begin = Includes.front().Offset;
  unsigned End = Includes.back().Offset + Includes.back().Text.size();
  if (!affectsRange(Ranges, Begin, End))
    return;

  // Step 2: ties keep the order of the text.
  SmallVector<unsigned, 16> Indices(Includes.size());
  std::iota(Indices.begin(), Indices.end(), 0);
  std::stable_sort(Indices.begin(), Indices.end(), [&](unsigned L, unsigned R) {
    const IncludeDirective &A = Includes[L], &B = Includes[R];
    if (A.SortPriority != B.SortPriority)
      return A.SortPriority < B.SortPriority;
    return A.Name < B.Name;
  });

  // Step 3: the cursor follows its line, to the copy that survives step 4.
  unsigned CursorIndex = ~0u;
  unsigned CursorToEOL = 0;
  if (Cursor) {
    for (unsigned I = 0, E = Indices.size(); I != E; ++I) {
      const IncludeDirective &D = Includes[Indices[I]];
      if (D.Offset <= *Cursor && *Cursor < D.Offset + D.Text.size()) {
        CursorToEOL = D.Offset + D.Text.size() - *Cursor;
        while (I > 0 && Includes[Indices[I - 1]].Text == D.Text)
          --I;
        CursorIndex = Indices[I];
        break;
      }
    }
  }

  // Step 4.
  size_t SortedSize = Indices.size();
  Indices.erase(std::unique(Indices.begin(), Indices.end(),
                            [&](unsigned L, unsigned R) {
                              return Includes[L].Text == Includes[R].Text;
                            }),
                Indices.end());
  bool Dropped = Indices.size() != SortedSize;

  // Step 5.
  if (!Dropped && std::is_sorted(Indices.begin(), Indices.end()) &&
      Style.IncludeStyle.IncludeBlocks == IncludeStyle::IncludeBlocksStyle::Preserve)
    return;

  // Step 6.
  std::string Result;
  const IncludeDirective *Previous = nullptr;
  unsigned NewCursor = 0;
  for (unsigned Index : Indices) {
    const IncludeDirective &D = Includes[Index];
    if (!Result.empty()) {
      Result += '\n';
      if (Style.IncludeStyle.IncludeBlocks ==
              IncludeStyle::IncludeBlocksStyle::Regroup &&
          Previous->Category != D.Category)
        Result += '\n';
    }
    Result += D.Text;
    if (Index == CursorIndex)
      NewCursor = Begin + Result.size() - CursorToEOL;
    Previous = &D;
  }
  if (CursorIndex != ~0u)
    *Cursor = NewCursor;

  // Step 7.
  if (replaceCRLF(Result) == replaceCRLF(Code.substr(Begin, End - Begin)))
    return;

  // Step 8.
  if (Error Err = Replaces.add(
          tooling::Replacement(FileName, Begin, End - Begin, Result)))
    errs() << toString(std::move(Err)) << "\n";
}

} // namespace

std::string replaceCRLF(StringRef Code) {
  std::string Result;
  Result.reserve(Code.size());
  for (size_t I = 0, E = Code.size(); I != E; ++I)
    if (!(Code[I] == '\r' && I + 1 != E && Code[I + 1] == '\n'))
      Result += Code[I];
  return Result;
}

bool affectsRange(ArrayRef<tooling::Range> Ranges, unsigned Begin,
                  unsigned End) {
  for (const tooling::Range &R : Ranges)
    if (R.getOffset() < End && Begin < uint64_t(R.getOffset()) + R.getLength())
      return true;
  return false;
}

void sortCppIncludes(const FormatStyle &Style, StringRef Code,
                     ArrayRef<tooling::Range> Ranges, StringRef FileName,
                     tooling::Replacements &Replaces, unsigned *Cursor) {
  using tooling::IncludeStyle;
  // Step 1.
  Regex IncludeRegex(StringRef(CppIncludeRegexPattern,
                               sizeof(CppIncludeRegexPattern) - 1));
  tooling::IncludeCategoryManager Categories(Style.IncludeStyle, FileName);
  bool SkipBlankLines =
      Style.IncludeStyle.IncludeBlocks != IncludeStyle::IncludeBlocksStyle::Preserve;

  IncludeBlock Includes;
  SmallVector<StringRef, 4> Matches;
  bool FormattingOff = false;
  bool FirstBlock = true;
  bool MainIncludeFound = false;
  size_t Prev = 0;
  size_t SearchFrom = 0;
  for (;;) {
    // Step 2.
    size_t Pos = Code.find('\n', SearchFrom);
    StringRef Line =
        Code.substr(Prev, (Pos != StringRef::npos ? Pos : Code.size()) - Prev);
    StringRef Trimmed = trimLine(Line);

    // Step 3: only a comment alone on its line switches.
    if (Trimmed == "// quorl-format off" || Trimmed == "/* quorl-format off */")
      FormattingOff = true;
    else if (Trimmed == "// quorl-format on" ||
             Trimmed == "/* quorl-format on */")
      FormattingOff = false;

    // Step 4.
    bool SkippableBlank = SkipBlankLines && Trimmed.empty();

    // Step 5: a continued line waits for the rest of its logical line.
    if (!Line.endswith("\\")) {
      if (FormattingOff) {
        // Passed over: it neither joins nor ends the block.
      } else if (mayBeInclude(Line) && IncludeRegex.match(Line, &Matches)) {
        // Step 6.
        StringRef Name = Matches[2];
        bool CheckMain = FirstBlock && !MainIncludeFound;
        int Category = Categories.getIncludePriority(Name, CheckMain);
        int SortPriority = Categories.getSortIncludePriority(Name, CheckMain);
        if (Category == 0)
          MainIncludeFound = true;
        Includes.push_back({Name, Line, static_cast<unsigned>(Prev), Category,
                            SortPriority});
      } else if (!Includes.empty() && !SkippableBlank) {
        // Step 7.
        sortCppIncludeBlock(Style, Includes, Ranges, FileName, Code, Replaces,
                            Cursor);
        Includes.clear();
        FirstBlock = false;
      }
      // Step 8.
      Prev = Pos + 1;
    }

    // Step 9.
    if (Pos == StringRef::npos || Pos + 1 == Code.size())
      break;
    SearchFrom = Pos + 1;
  }
  // Step 10.
  if (!Includes.empty())
    sortCppIncludeBlock(Style, Includes, Ranges, FileName, Code, Replaces,
                        Cursor);
}

} // namespace format
} // namespace quorl
