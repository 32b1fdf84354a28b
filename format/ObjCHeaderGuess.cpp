//===- ObjCHeaderGuess.cpp - Telling Objective-C headers from C++ ---------===//
//
// A header named ".h" (or with no extension) may hold either language; only
// its code tells. Until the token annotator can read the code, every such
// header is taken as C++.
//
//===----------------------------------------------------------------------===//

#include "format/FormatStyle.h"

bool quorl::format::isObjCHeaderCode(oxil::StringRef FileName,
                                     oxil::StringRef Code) {
  (void)FileName;
  (void)Code;
  return false;
}
