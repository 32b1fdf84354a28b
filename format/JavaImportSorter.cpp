//===- JavaImportSorter.cpp - Sorting the imports of a Java file ----------===//
//
// Every import line of the file, first to last, forms one block; the other
// non-blank lines between imports travel with the import below them. The
// block is ordered static first, then by import group, then by name.
//
//===----------------------------------------------------------------------===//

#include "format/IncludeSorter.h"

#include "support/Regex.h"
#include "support/SmallVector.h"
#include "support/raw_ostream.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <tuple>

using namespace oxil;

namespace quorl {
namespace format {

namespace {

// Matched against the whole, untrimmed line; the \t are tab characters.
const char JavaImportRegexPattern[] =
    "^[\t ]*import[\t ]+(static[\t ]*)?([^\t ]*)[\t ]*;";

struct JavaImportDirective {
  StringRef Name;
  StringRef Text;
  unsigned Offset;
  SmallVector<StringRef, 0> CommentLines; // non-blank lines above, in order
  bool IsStatic;
};

using JavaImportBlock = SmallVector<JavaImportDirective, 16>;

/// The index of the longest prefix of Groups that Name starts with; the
/// largest unsigned value when none does, so ungrouped imports sort last.
unsigned findJavaImportGroup(const FormatStyle &Style, StringRef Name) {
  unsigned LongestMatchIndex = UINT_MAX;
  unsigned LongestMatchLength = 0;
  for (unsigned I = 0, E = Style.JavaImportGroups.size(); I != E; ++I) {
    const std::string &Prefix = Style.JavaImportGroups[I];
    if (Name.startswith(Prefix) && Prefix.size() > LongestMatchLength) {
      LongestMatchIndex = I;
      LongestMatchLength = Prefix.size();
    }
  }
  return LongestMatchIndex;
}

void sortJavaImportBlock(const FormatStyle &Style,
                         const JavaImportBlock &Imports,
                         ArrayRef<tooling::Range> Ranges, StringRef FileName,
                         StringRef Code, tooling::Replacements &Replaces) {
  // Step 1.
  unsigned Begin = Imports.front().Offset;
  unsigned End = Imports.back().Offset + Imports.back().Text.size();
  if (!affectsRange(Ranges, Begin, End))
    return;

  // Step 2.
  SmallVector<unsigned, 16> Groups;
  for (const JavaImportDirective &Import : Imports)
    Groups.push_back(findJavaImportGroup(Style, Import.Name));

  // Step 3.
  SmallVector<unsigned, 16> Indices(Imports.size());
  std::iota(Indices.begin(), Indices.end(), 0);
  std::sort(Indices.begin(), Indices.end(), [&](unsigned L, unsigned R) {
    return std::make_tuple(!Imports[L].IsStatic, Groups[L], Imports[L].Name) <
           std::make_tuple(!Imports[R].IsStatic, Groups[R], Imports[R].Name);
  });

  // Step 4.
  Indices.erase(std::unique(Indices.begin(), Indices.end(),
                            [&](unsigned L, unsigned R) {
                              return Imports[L].Text == Imports[R].Text;
                            }),
                Indices.end());

  // Step 5: a blank line between static and non-static, and between groups.
  std::string Result;
  bool First = true;
  unsigned PreviousIndex = 0;
  for (unsigned Index : Indices) {
    const JavaImportDirective &Import = Imports[Index];
    if (!First) {
      Result += '\n';
      if (Import.IsStatic != Imports[PreviousIndex].IsStatic ||
          Groups[Index] != Groups[PreviousIndex])
        Result += '\n';
    }
    for (StringRef CommentLine : Import.CommentLines) {
      Result += CommentLine;
      Result += '\n';
    }
    Result += Import.Text;
    First = false;
    PreviousIndex = Index;
  }

  // Step 6.
  if (replaceCRLF(Result) == replaceCRLF(Code.substr(Begin, End - Begin)))
    return;

  // Step 7.
  if (Error Err = Replaces.add(
          tooling::Replacement(FileName, Begin, End - Begin, Result)))
    errs() << toString(std::move(Err)) << "\n";
}

} // namespace

tooling::Replacements &sortJavaImports(const FormatStyle &Style,
                                       StringRef Code,
                                       ArrayRef<tooling::Range> Ranges,
                                       StringRef FileName,
                                       tooling::Replacements &Replaces) {
  // Step 1.
  Regex ImportRegex(JavaImportRegexPattern);
  SmallVector<StringRef, 4> Matches;
  JavaImportBlock Imports;
  SmallVector<StringRef, 4> AssociatedCommentLines;
  bool FormattingOff = false;
  size_t Prev = 0;
  for (;;) {
    // Step 2.
    size_t Pos = Code.find('\n', Prev);
    StringRef Line =
        Code.substr(Prev, (Pos != StringRef::npos ? Pos : Code.size()) - Prev);
    StringRef Trimmed = trimLine(Line);

    // Step 3: only the line-comment forms switch.
    if (Trimmed == "// quorl-format off")
      FormattingOff = true;
    else if (Trimmed == "// quorl-format on")
      FormattingOff = false;

    // Only a line that starts as the pattern does reaches it.
    if (Line.ltrim("\t ").startswith("import") &&
        ImportRegex.match(Line, &Matches)) {
      // Step 4: one import in an off region leaves the whole file alone.
      if (FormattingOff)
        return Replaces;
      Imports.push_back({Matches[2], Line, static_cast<unsigned>(Prev),
                         SmallVector<StringRef, 0>(
                             AssociatedCommentLines.begin(),
                             AssociatedCommentLines.end()),
                         Matches[1].contains("static")});
      AssociatedCommentLines.clear();
    } else if (!Trimmed.empty() && !Imports.empty()) {
      // Step 5.
      AssociatedCommentLines.push_back(Line);
    }

    // Step 6.
    if (Pos == StringRef::npos || Pos + 1 == Code.size())
      break;
    Prev = Pos + 1;
  }
  // Step 7: lines after the last import lie outside the block.
  if (!Imports.empty())
    sortJavaImportBlock(Style, Imports, Ranges, FileName, Code, Replaces);
  return Replaces;
}

} // namespace format
} // namespace quorl
