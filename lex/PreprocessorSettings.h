//===- PreprocessorSettings.h - What a client sets up for a run -*- C++ -*-===//
//
// PreprocessorSettings is the record a preprocessor's client fills before
// the run: the precompiled-header boundary (a "through" header or the
// hdrstop pragma), how conditionals treat unknown names and excluded
// blocks, and precomputed skip lengths. The preprocessor (Preprocessor.h)
// reads it; the conditional skipper in PPConditionals.cpp is its main user.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_PREPROCESSORSETTINGS_H
#define QUORL_LEX_PREPROCESSORSETTINGS_H

#include <map>
#include <string>

namespace oxil {
class MemoryBuffer;
}

namespace quorl {

/// Per buffer: the offset of a "#" to the byte count from it to the next
/// directive of the same conditional that ends or continues it.
using SkipMappingTable =
    std::map<const oxil::MemoryBuffer *, std::map<unsigned, unsigned>>;

struct PreprocessorSettings {
  /// The header that ends the precompiled part; empty for none.
  std::string ThroughHeader;
  /// "#pragma hdrstop" ends the precompiled part.
  bool PCHWithHdrStop = false;
  /// Conditionals on names nobody defined enter all their branches.
  bool SingleFileParse = false;
  /// Blocks of the main file that would be skipped are entered.
  bool KeepExcludedBlocks = false;
  /// Precomputed skip lengths, owned by the client; null for none.
  const SkipMappingTable *SkipMappings = nullptr;
};

} // namespace quorl

#endif
