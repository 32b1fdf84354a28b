//===- FuzzTargets.cpp - The table of fuzz targets ------------------------===//

#include "fuzz/FuzzTargets.h"

namespace quorl {
namespace fuzz {

// Binds each target's command-line name to the function that runs it; findTarget scans the table
// in order, and NumTargets is computed from it, so a new row needs no count changed.
const TargetEntry Targets[] = {
    {"lexer", fuzzLexer},     {"style-yaml", fuzzStyleYAML},
    {"regex", fuzzRegex},     {"format", fuzzFormat},
    {"demangle", fuzzDemangle},
};
const size_t NumTargets = sizeof(Targets) / sizeof(Targets[0]);

FuzzTarget findTarget(const std::string &Name) {
  for (const TargetEntry &T : Targets)
    if (Name == T.Name)
      return T.Run;
  return nullptr;
}

} // namespace fuzz
} // namespace quorl
