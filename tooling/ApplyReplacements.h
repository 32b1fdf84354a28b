//===- ApplyReplacements.h - Making a set of edits --------------*- C++ -*-===//
//
// Applies a set of replacements (Replacements.h) either through a rewriter
// over the files of a source manager (rewrite/Rewriter.h) or directly to
// one text, last edit first, so that every offset refers to the text
// before any edit.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TOOLING_APPLYREPLACEMENTS_H
#define QUORL_TOOLING_APPLYREPLACEMENTS_H

#include "support/Error.h"
#include "support/StringRef.h"
#include "tooling/Replacements.h"

#include <string>

namespace quorl {

class Rewriter;

namespace tooling {

/// Applies every replacement it can through Rewrite, from the last to the
/// first; true when all were applied.
bool applyAllReplacements(const Replacements &Replaces, Rewriter &Rewrite);

/// Code with every replacement made (their paths are not used); an
/// ApplyFailed error naming the first edit that does not fit the text.
oxil::Expected<std::string> applyAllReplacements(oxil::StringRef Code,
                                                 const Replacements &Replaces);

} // namespace tooling
} // namespace quorl

#endif // QUORL_TOOLING_APPLYREPLACEMENTS_H
