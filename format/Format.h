//===- Format.h - The formatting library's public entries -------*- C++ -*-===//
//
// The two entries of the formatting library: `reformat` lays out byte ranges
// of a text under a style, `sortIncludes` sorts its include blocks. Both
// return replacements on the text they were given. The style record is in
// FormatStyle.h; the layout engine behind `reformat` is in
// UnwrappedLineFormatter.h and ContinuationIndenter.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_FORMAT_H
#define QUORL_FORMAT_FORMAT_H

#include "format/FormatStyle.h"
#include "support/ArrayRef.h"
#include "support/StringRef.h"
#include "tooling/Replacement.h"
#include "tooling/Replacements.h"

#include <utility>
#include <vector>

namespace quorl {
namespace format {

/// Whether a formatting run laid out every line it was asked to, and if
/// not, the (1-based) line of the first one it left alone.
struct FormattingAttemptStatus {
  bool Complete = true;
  unsigned Line = 0;
};

/// The replacements that format the given byte ranges of Code under Style.
/// A style with formatting disabled, text that looks like XML and
/// JavaScript text that looks like an MPEG transport stream give none.
tooling::Replacements reformat(const FormatStyle &Style, oxil::StringRef Code,
                               oxil::ArrayRef<tooling::Range> Ranges,
                               oxil::StringRef FileName = "<stdin>",
                               FormattingAttemptStatus *Status = nullptr);

/// The replacements that sort the include blocks touched by Ranges; Cursor,
/// when given, is an offset moved along with the text it stands in.
tooling::Replacements sortIncludes(const FormatStyle &Style,
                                   oxil::StringRef Code,
                                   oxil::ArrayRef<tooling::Range> Ranges,
                                   oxil::StringRef FileName,
                                   unsigned *Cursor = nullptr);

/// Whether the text, after leading blanks, starts with "<".
bool isLikelyXml(oxil::StringRef Code);

/// Whether the text looks like an MPEG transport stream: longer than one
/// 188-byte packet, with the sync byte "G" at bytes 0 and 188.
bool isMpegTS(oxil::StringRef Code);

namespace internal {

/// `reformat` for a text that stands inside a larger line: the first line
/// starts at FirstStartColumn, later ones at NextStartColumn, the last at
/// LastStartColumn. Also returns the layout's penalty. Used for the contents
/// of raw string literals in another language.
std::pair<tooling::Replacements, unsigned>
reformat(const FormatStyle &Style, oxil::StringRef Code,
         oxil::ArrayRef<tooling::Range> Ranges, unsigned FirstStartColumn,
         unsigned NextStartColumn, unsigned LastStartColumn,
         oxil::StringRef FileName, FormattingAttemptStatus *Status);

} // namespace internal

} // namespace format
} // namespace quorl

#endif // QUORL_FORMAT_FORMAT_H
