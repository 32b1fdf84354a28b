//===- IncludeCategoryManager.cpp - Include priorities of one file --------===//

#include "tooling/IncludeCategoryManager.h"

#include "support/Path.h"

#include <climits>

using namespace quorl;
using namespace quorl::tooling;
using oxil::StringRef;

namespace {
// Extensions of main source files, compared byte for byte.
const char *const MainFileExtensions[] = {".c",   ".cc",  ".cpp", ".c++",
                                          ".cxx", ".m",   ".mm"};
} // namespace

// Prepares what the queries share: the compiled category patterns, the file's stem and whether it
// is a main source file. FileStem is computed from the FileName member, so FileName must stay
// declared before it.
IncludeCategoryManager::IncludeCategoryManager(const IncludeStyle &Style,
                                               StringRef FileName)
    : Style(Style), FileName(FileName.str()),
      // The stem of our own copy, so the caller's text may go away.
      FileStem(oxil::sys::path::stem(this->FileName).str()) {
  // One pattern per category at the same index, which findCategory relies on to get from a match
  // back to its category.
  for (const IncludeStyle::IncludeCategory &Category : Style.IncludeCategories)
    CategoryRegexs.emplace_back(Category.Regex, oxil::Regex::CaseFold);
  for (const char *Extension : MainFileExtensions)
    IsMainFile |= StringRef(this->FileName).endswith(Extension);
  if (!Style.IncludeIsMainSourceRegex.empty()) {
    // Matched against the file name as given, directories included, and with case respected,
    // unlike the category patterns. It can only add main files, not exclude one.
    oxil::Regex MainSourceRegex(Style.IncludeIsMainSourceRegex);
    IsMainFile |= MainSourceRegex.match(this->FileName);
  }
}

// The result points into this object's own Style copy, so it must not outlive the manager.
const IncludeStyle::IncludeCategory *
IncludeCategoryManager::findCategory(StringRef IncludeName) const {
  for (unsigned I = 0, E = CategoryRegexs.size(); I != E; ++I)
    if (CategoryRegexs[I].match(IncludeName))
      return &Style.IncludeCategories[I];
  return nullptr;
}

// Categories with a priority of zero or below keep it, so a style can still place them level with
// or ahead of the main header: 3 becomes 0, but -1 stays -1. The name is tested last because that
// builds a regex.
int IncludeCategoryManager::applyMainHeaderRule(int Priority,
                                                StringRef IncludeName,
                                                bool CheckMainHeader) const {
  if (CheckMainHeader && IsMainFile && Priority > 0 &&
      isMainHeader(IncludeName))
    return 0;
  return Priority;
}

int IncludeCategoryManager::getIncludePriority(StringRef IncludeName,
                                               bool CheckMainHeader) const {
  const IncludeStyle::IncludeCategory *Category = findCategory(IncludeName);
  // INT_MAX sorts unmatched names last, yet it is positive, so an unmatched main header still gets
  // 0.
  int Priority = Category ? Category->Priority : INT_MAX;
  return applyMainHeaderRule(Priority, IncludeName, CheckMainHeader);
}

int IncludeCategoryManager::getSortIncludePriority(StringRef IncludeName,
                                                   bool CheckMainHeader) const {
  const IncludeStyle::IncludeCategory *Category = findCategory(IncludeName);
  int Priority = INT_MAX;
  // Priority 2 with SortPriority 0 gives 2, and with SortPriority 5 gives 5. The main header rule
  // then sees the chosen value, not the plain Priority.
  if (Category)
    Priority = Category->SortPriority != 0 ? Category->SortPriority
                                           : Category->Priority;
  return applyMainHeaderRule(Priority, IncludeName, CheckMainHeader);
}

// Compares stems only and does not ask whether this is a main file; applyMainHeaderRule does that.
// For "lib/foo_test.cc", the include "a/foo.h" has the stem foo, which starts foo_test, and the
// rest is left to IncludeIsMainRegex.
bool IncludeCategoryManager::isMainHeader(StringRef IncludeName) const {
  if (!IncludeName.startswith("\""))
    return false;
  StringRef HeaderStem =
      oxil::sys::path::stem(IncludeName.drop_front(1).drop_back(1));
  StringRef Stem = FileStem;
  // Ties the header's stem to the front of the file's stem, as the pattern below has no anchor
  // there: foo is turned down for myfoo.
  if (!Stem.startswith(HeaderStem) && !Stem.startswith_lower(HeaderStem))
    return false;
  // The stem is not escaped: its characters act as pattern characters.
  oxil::Regex MainIncludeRegex(HeaderStem.str() + Style.IncludeIsMainRegex,
                               oxil::Regex::CaseFold);
  return MainIncludeRegex.match(Stem);
}
