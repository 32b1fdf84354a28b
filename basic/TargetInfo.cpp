//===- TargetInfo.cpp - What the preprocessor knows of the target ---------===//

#include "basic/TargetInfo.h"

using namespace quorl;

TargetInfo::~TargetInfo() = default;

// Char and short widths are fixed, while the others follow the target's fields: by default ULong
// gives 64.
unsigned TargetInfo::getTypeWidth(IntType T) const {
  switch (T) {
  case IntType::None:
    return 0;
  case IntType::SChar:
  case IntType::UChar:
    return getCharWidth();
  case IntType::Short:
  case IntType::UShort:
    return getShortWidth();
  case IntType::Int:
  case IntType::UInt:
    return getIntWidth();
  case IntType::Long:
  case IntType::ULong:
    return getLongWidth();
  case IntType::LongLong:
  case IntType::ULongLong:
    return getLongLongWidth();
  }
  // Reached only if T holds a value outside the enumerators.
  return 0;
}

// Matches whole names, case included, so an empty Features list answers false for every query.
bool TargetInfo::hasTargetFeature(oxil::StringRef Feature) const {
  for (const std::string &F : Features)
    if (Feature == F)
      return true;
  return false;
}
