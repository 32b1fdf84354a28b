//===- IncludeStyle.cpp - The YAML form of include settings ---------------===//

#include "tooling/IncludeStyle.h"

using namespace quorl::tooling;

namespace oxil {
namespace yaml {

// Ties the include settings to their YAML names, with the same calls serving reading and writing.
// A key absent from the input leaves its field at the default.
void MappingTraits<IncludeStyle::IncludeCategory>::mapping(
    IO &IO, IncludeStyle::IncludeCategory &Category) {
  IO.mapOptional("Regex", Category.Regex);
  IO.mapOptional("Priority", Category.Priority);
  IO.mapOptional("SortPriority", Category.SortPriority);
}

void ScalarEnumerationTraits<IncludeStyle::IncludeBlocksStyle>::enumeration(
    IO &IO, IncludeStyle::IncludeBlocksStyle &Value) {
  using Style = IncludeStyle::IncludeBlocksStyle;
  // These spellings are what configuration files contain, so changing one breaks existing files.
  IO.enumCase(Value, "Preserve", Style::Preserve);
  IO.enumCase(Value, "Merge", Style::Merge);
  IO.enumCase(Value, "Regroup", Style::Regroup);
}

} // namespace yaml
} // namespace oxil
