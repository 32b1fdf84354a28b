//===- IncludeSorter.h - Sorting include and import lines -------*- C++ -*-===//
//
// The line-based sorters behind `sortIncludes` (Format.h): "#include" and
// "#import" blocks of C-family text, and the imports of a Java file. They
// read the text line by line, without tokens; the JavaScript import sorter,
// a token pass, is in JavaScriptImportSorter.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_INCLUDESORTER_H
#define QUORL_FORMAT_INCLUDESORTER_H

#include "format/FormatStyle.h"
#include "support/ArrayRef.h"
#include "support/StringRef.h"
#include "tooling/Replacement.h"
#include "tooling/Replacements.h"

#include <string>

namespace quorl {
namespace format {

/// Code with every CR that is followed by LF removed; a lone CR stays.
std::string replaceCRLF(oxil::StringRef Code);

/// Adds to Replaces one replacement per include block of Code that meets
/// Ranges and is not in order. Cursor, when given, moves with its line.
void sortCppIncludes(const FormatStyle &Style, oxil::StringRef Code,
                     oxil::ArrayRef<tooling::Range> Ranges,
                     oxil::StringRef FileName, tooling::Replacements &Replaces,
                     unsigned *Cursor);

/// Adds to Replaces the replacement that sorts the imports of a Java text,
/// when they meet Ranges and are not in order; returns Replaces.
tooling::Replacements &sortJavaImports(const FormatStyle &Style,
                                       oxil::StringRef Code,
                                       oxil::ArrayRef<tooling::Range> Ranges,
                                       oxil::StringRef FileName,
                                       tooling::Replacements &Replaces);

/// Whether a range (offset, length) meets [Begin, End): an empty range at
/// Begin does not.
bool affectsRange(oxil::ArrayRef<tooling::Range> Ranges, unsigned Begin,
                  unsigned End);

/// Drops blank, tab, line feed, vertical tab, form feed and carriage
/// return at both ends.
inline oxil::StringRef trimLine(oxil::StringRef Line) {
  return Line.trim(" \t\n\v\f\r");
}

} // namespace format
} // namespace quorl

#endif // QUORL_FORMAT_INCLUDESORTER_H
