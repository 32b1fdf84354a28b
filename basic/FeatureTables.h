//===- FeatureTables.h - Features, extensions and attributes ----*- C++ -*-===//
//
// The fixed tables the preprocessor's feature-check macros answer from:
// language features (Features.def), extensions (Extensions.def) and
// attributes by syntax and scope (Attributes.def). Answers depend on the
// language options and on the target (TargetInfo.h).
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_BASIC_FEATURETABLES_H
#define QUORL_BASIC_FEATURETABLES_H

#include "support/StringRef.h"

namespace quorl {

class DiagnosticsEngine;
class IdentifierInfo;
class LangOptions;
class TargetInfo;

/// The syntax an attribute query asks about.
enum class AttrSyntax : unsigned {
  Gnu = 0,
  Declspec = 1,
  Microsoft = 2,
  Cxx = 3,
  C = 4,
  Pragma = 5,
};

/// Whether the feature Name is on; "__name__" is looked up as "name".
bool HasFeature(const LangOptions &LangOpts, const TargetInfo &Target,
                oxil::StringRef Name);

/// Whether Name is a feature, or an extension the configuration accepts;
/// extensions do not count while the engine reports them as errors.
bool HasExtension(const LangOptions &LangOpts, const TargetInfo &Target,
                  const DiagnosticsEngine &Diags, oxil::StringRef Name);

/// 0 when the attribute is absent, 1 when present, or the version of a
/// standard attribute. An empty Scope is no scope.
int hasAttribute(AttrSyntax Syntax, oxil::StringRef Scope,
                 oxil::StringRef Attr, const TargetInfo &Target,
                 const LangOptions &LangOpts);

/// The same with identifiers; Scope may be null.
int hasAttribute(AttrSyntax Syntax, const IdentifierInfo *Scope,
                 const IdentifierInfo *Attr, const TargetInfo &Target,
                 const LangOptions &LangOpts);

} // namespace quorl

#endif
