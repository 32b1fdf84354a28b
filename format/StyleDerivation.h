//===- StyleDerivation.h - Style values read off the text ------*- C++ -*-===//
//
// The formatting pass derives the pointer alignment, the language standard
// and the bin-packing of parameter lists from the annotated lines of each
// run. The votes live here so that every reader of a run (the formatting
// pass, diagnostics over it) counts them the same way.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_STYLEDERIVATION_H
#define QUORL_FORMAT_STYLEDERIVATION_H

#include "format/AnnotatedLine.h"
#include "support/SmallVector.h"

namespace quorl {
namespace format {

/// The sum of the votes of the pointers and references declared in the
/// line and its children: +1 for a star written against the name, -1 for
/// one written against the type.
int countVariableAlignments(const AnnotatedLine &Line);

/// Whether the lines hold something C++03 would read differently: "<::"
/// (a digraph there) or ">>" closing two template lists.
bool hasCpp03IncompatibleFormat(
    const oxil::SmallVectorImpl<AnnotatedLine *> &Lines);

/// The bin-packing votes of one top-level line, read from the packing its
/// annotation found: BinPacked is set by a bin-packed parameter list,
/// OnePerLine by one with a parameter per line. Once BinPacked is set the
/// vote is settled and nothing more is read.
void countPackingVotes(const AnnotatedLine &Line, bool &BinPacked,
                       bool &OnePerLine);

} // namespace format
} // namespace quorl

#endif
