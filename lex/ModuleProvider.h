//===- ModuleProvider.h - Who loads the modules imports name ---*- C++ -*-===//
//
// The interface through which the preprocessor asks for a module named by
// an import declaration or by an include that stands for a module, and what
// the answer says. No implementation lives in this system; the module
// records themselves are in basic/Module.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_MODULEPROVIDER_H
#define QUORL_LEX_MODULEPROVIDER_H

#include "basic/SourceLocation.h"
#include "support/ArrayRef.h"

#include <utility>

namespace quorl {

class IdentifierInfo;
class Module;

/// A dotted module name as imported: each component and where it stands.
using ModuleIdPath =
    oxil::ArrayRef<std::pair<IdentifierInfo *, SourceLocation>>;

/// How visible a loaded module is made.
enum class ModuleVisibility { Hidden = 0, AllVisible = 1 };

/// What loading a module came to: the module, or none with a reason.
class ModuleLoadResult {
public:
  enum Kind {
    Normal = 0,          // loaded, or failed (no module)
    MissingExpected = 1, // a submodule assumed from an umbrella directory
                         // that does not exist
    ConfigMismatch = 2,  // the module was built under other settings
  };

  ModuleLoadResult() = default;
  ModuleLoadResult(Module *M, Kind K = Normal) : M(M), K(K) {}
  ModuleLoadResult(Kind K) : K(K) {}

  Module *getModule() const { return M; }
  Kind getKind() const { return K; }
  bool isMissingExpected() const { return K == MissingExpected; }
  bool isConfigMismatch() const { return K == ConfigMismatch; }
  explicit operator bool() const { return M != nullptr; }

private:
  Module *M = nullptr;
  Kind K = Normal;
};

/// Loads modules for the preprocessor.
class ModuleProvider {
public:
  virtual ~ModuleProvider();
  /// Loads the module at Path; IsInclusion tells an include that stands
  /// for a module from an import declaration.
  virtual ModuleLoadResult LoadModule(SourceLocation ImportLoc,
                                      ModuleIdPath Path,
                                      ModuleVisibility Visibility,
                                      bool IsInclusion) = 0;
  /// Whether a failure was so bad that the current file cannot go on.
  bool HadFatalFailure = false;
};

} // namespace quorl

#endif
