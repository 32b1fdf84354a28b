//===- StringExtras.cpp - Free helpers on text ----------------------------===//

#include "support/StringExtras.h"
#include "support/SmallVector.h"

using namespace oxil;

// Cuts text into tokens as views of the source: SplitString calls getToken on what the previous
// call left over until a token comes out empty.
std::pair<StringRef, StringRef> oxil::getToken(StringRef Source,
                                               StringRef Delimiters) {
  StringRef::size_type Start = Source.find_first_not_of(Delimiters);
  StringRef::size_type End = Source.find_first_of(Delimiters, Start);
  // For " a b" this gives "a" and " b"; the next call skips that leading space.
  return std::make_pair(Source.slice(Start, End), Source.substr(End));
}

void oxil::SplitString(StringRef Source,
                       SmallVectorImpl<StringRef> &OutFragments,
                       StringRef Delimiters) {
  std::pair<StringRef, StringRef> S = getToken(Source, Delimiters);
  while (!S.first.empty()) {
    OutFragments.push_back(S.first);
    S = getToken(S.second, Delimiters);
  }
}
