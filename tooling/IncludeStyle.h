//===- IncludeStyle.h - The include part of a formatting style --*- C++ -*-===//
//
// How include blocks are treated and which include names belong to which
// category, with the YAML form of both (through the traits of
// support/YAMLTraits.h). Classifying the includes of one file by these
// settings is in IncludeCategoryManager.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TOOLING_INCLUDESTYLE_H
#define QUORL_TOOLING_INCLUDESTYLE_H

#include "support/YAMLTraits.h"

#include <string>
#include <vector>

namespace quorl {
namespace tooling {

struct IncludeStyle {
  /// How blocks of includes separated by blank lines are sorted.
  enum class IncludeBlocksStyle : unsigned {
    Preserve = 0, ///< each block sorted on its own
    Merge = 1,    ///< all blocks sorted as one, then one block
    Regroup = 2,  ///< all blocks sorted as one, then one block per priority
  };

  /// Include names matching Regex (quotes or angle brackets included, case
  /// folded) get Priority; the first matching category wins.
  struct IncludeCategory {
    std::string Regex;
    int Priority = 0;
    /// 0 means Priority is used.
    int SortPriority = 0;

    bool operator==(const IncludeCategory &Other) const {
      return Regex == Other.Regex && Priority == Other.Priority &&
             SortPriority == Other.SortPriority;
    }
  };

  IncludeBlocksStyle IncludeBlocks = IncludeBlocksStyle::Preserve;
  std::vector<IncludeCategory> IncludeCategories;
  /// What may follow a header's stem in the stem of its main source file.
  std::string IncludeIsMainRegex;
  /// File names that count as main source files beside the usual
  /// extensions.
  std::string IncludeIsMainSourceRegex;
};

} // namespace tooling
} // namespace quorl

namespace oxil {
namespace yaml {

/// The keys "Regex", "Priority" and "SortPriority", all optional.
template <> struct MappingTraits<quorl::tooling::IncludeStyle::IncludeCategory> {
  static void mapping(IO &IO,
                      quorl::tooling::IncludeStyle::IncludeCategory &Category);
};

/// The scalars "Preserve", "Merge" and "Regroup".
template <>
struct ScalarEnumerationTraits<
    quorl::tooling::IncludeStyle::IncludeBlocksStyle> {
  static void enumeration(IO &IO,
                          quorl::tooling::IncludeStyle::IncludeBlocksStyle &Value);
};

} // namespace yaml
} // namespace oxil

#endif // QUORL_TOOLING_INCLUDESTYLE_H
