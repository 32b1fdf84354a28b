//===- IncludeCategoryManager.h - Include priorities of one file -*- C++ -*-===//
//
// Gives each include name of one file its priority and sort priority from
// the categories of an include style (IncludeStyle.h), and recognises the
// file's own main header, which sorts first.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TOOLING_INCLUDECATEGORYMANAGER_H
#define QUORL_TOOLING_INCLUDECATEGORYMANAGER_H

#include "support/Regex.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"
#include "tooling/IncludeStyle.h"

#include <string>

namespace quorl {
namespace tooling {

class IncludeCategoryManager {
public:
  IncludeCategoryManager(const IncludeStyle &Style, oxil::StringRef FileName);

  /// The Priority of the first category matching IncludeName (delimiters
  /// included), INT_MAX when none does; 0 for the main header of a main
  /// source file when CheckMainHeader is set.
  int getIncludePriority(oxil::StringRef IncludeName,
                         bool CheckMainHeader) const;

  /// The same with the category's SortPriority (its Priority when 0).
  int getSortIncludePriority(oxil::StringRef IncludeName,
                             bool CheckMainHeader) const;

  /// Whether the quoted IncludeName names this file's own header.
  bool isMainHeader(oxil::StringRef IncludeName) const;

private:
  /// The category of IncludeName, or null.
  const IncludeStyle::IncludeCategory *
  findCategory(oxil::StringRef IncludeName) const;
  int applyMainHeaderRule(int Priority, oxil::StringRef IncludeName,
                          bool CheckMainHeader) const;

  IncludeStyle Style;
  std::string FileName;
  std::string FileStem;
  bool IsMainFile = false;
  oxil::SmallVector<oxil::Regex, 4> CategoryRegexs;
};

} // namespace tooling
} // namespace quorl

#endif // QUORL_TOOLING_INCLUDECATEGORYMANAGER_H
