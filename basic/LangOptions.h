//===- LangOptions.h - Language switches -------------------------*- C++ -*-===//
//
// LangOptions is the record of language switches that decides which
// spellings are keywords (IdentifierTable.h) and which token rules the raw
// lexer applies. It is a plain value: every lexer keeps its own copy. The
// fields and their defaults are listed in LangOptions.def.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_BASIC_LANGOPTIONS_H
#define QUORL_BASIC_LANGOPTIONS_H

#include "basic/Sanitizers.h"

#include <string>
#include <vector>

namespace quorl {

/// A target the offloading runtime may load code for: a name, then the
/// options given for it.
struct OffloadTargetDescription {
  std::string Name;
  std::vector<std::string> Options;

  bool operator==(const OffloadTargetDescription &RHS) const {
    return Name == RHS.Name && Options == RHS.Options;
  }
};

class LangOptions {
public:
  /// Every field at its default.
  LangOptions();

#define LANGOPT(NAME, BITS, DEFAULT, DESCRIPTION) unsigned NAME : BITS;
#define VALUE_LANGOPT(NAME, DEFAULT, DESCRIPTION) unsigned NAME;
#define TEXT_LANGOPT(NAME, DESCRIPTION) std::string NAME;
#define LIST_LANGOPT(NAME, DESCRIPTION) std::vector<std::string> NAME;
#include "basic/LangOptions.def"

  /// Targets of offloaded code.
  std::vector<OffloadTargetDescription> OffloadTargets;

  /// The sanitizers the feature checks ask about.
  SanitizerSet Sanitizers;

  /// Field-by-field equality, texts and lists included.
  bool operator==(const LangOptions &RHS) const;
  bool operator!=(const LangOptions &RHS) const { return !(*this == RHS); }
};

} // namespace quorl

#endif
