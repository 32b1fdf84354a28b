//===- JavaScriptImportSorter.h - Sorting JavaScript imports ----*- C++ -*-===//
//
// The import and export statements at the head of a JavaScript or
// TypeScript file, sorted by kind and module path with the names inside
// braces sorted too. A token pass (TokenAnalyzer.h), reached through
// `sortIncludes` (Format.h); the line-based sorters are in IncludeSorter.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_JAVASCRIPTIMPORTSORTER_H
#define QUORL_FORMAT_JAVASCRIPTIMPORTSORTER_H

#include "format/FormatStyle.h"
#include "support/ArrayRef.h"
#include "support/StringRef.h"
#include "tooling/Replacement.h"
#include "tooling/Replacements.h"

namespace quorl {
namespace format {

/// The replacement that sorts the leading imports and exports of Code,
/// when one of them meets Ranges and they are not in order.
tooling::Replacements sortJavaScriptImports(const FormatStyle &Style,
                                            oxil::StringRef Code,
                                            oxil::ArrayRef<tooling::Range> Ranges,
                                            oxil::StringRef FileName);

} // namespace format
} // namespace quorl

#endif // QUORL_FORMAT_JAVASCRIPTIMPORTSORTER_H
