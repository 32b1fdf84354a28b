//===- LangOptions.cpp - Language switches --------------------------------===//

#include "basic/LangOptions.h"

namespace quorl {

// Sets and compares the switches by expanding one field list twice under different macro meanings,
// so a switch added to that list needs no edit here; texts and lists are not assigned and start
// empty.
LangOptions::LangOptions() {
#define LANGOPT(NAME, BITS, DEFAULT, DESCRIPTION) NAME = DEFAULT;
#define VALUE_LANGOPT(NAME, DEFAULT, DESCRIPTION) NAME = DEFAULT;
#include "basic/LangOptions.def"
}

bool LangOptions::operator==(const LangOptions &RHS) const {
#define LANGOPT(NAME, BITS, DEFAULT, DESCRIPTION)                              \
  if (NAME != RHS.NAME)                                                        \
    return false;
#define VALUE_LANGOPT(NAME, DEFAULT, DESCRIPTION)                              \
  LANGOPT(NAME, 32, DEFAULT, DESCRIPTION)
#define TEXT_LANGOPT(NAME, DESCRIPTION) LANGOPT(NAME, 0, 0, DESCRIPTION)
#define LIST_LANGOPT(NAME, DESCRIPTION) LANGOPT(NAME, 0, 0, DESCRIPTION)
#include "basic/LangOptions.def"
  // These two members are declared outside the field list, so they have to be compared by hand.
  return OffloadTargets == RHS.OffloadTargets && Sanitizers == RHS.Sanitizers;
}

} // namespace quorl
