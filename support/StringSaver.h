//===- StringSaver.h - NUL-terminated copies in an arena --------*- C++ -*-===//
//
// StringSaver copies texts into a bump-pointer arena (Allocator.h) as
// NUL-terminated strings that live as long as the arena. The command-line
// tokenizers keep the words of response files this way.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_STRINGSAVER_H
#define OXIL_SUPPORT_STRINGSAVER_H

#include "support/Allocator.h"
#include "support/StringRef.h"

#include <cstring>
#include <string>

namespace oxil {

/// Saves copies of texts in an arena owned by the caller.
class StringSaver {
  BumpPtrAllocator &Alloc;

public:
  StringSaver(BumpPtrAllocator &Alloc) : Alloc(Alloc) {}

  /// The arena the copies live in.
  BumpPtrAllocator &getAllocator() const { return Alloc; }

  /// A copy of S followed by a NUL; the view's length leaves the NUL out.
  StringRef save(StringRef S) {
    char *P = Alloc.Allocate<char>(S.size() + 1);
    if (!S.empty())
      std::memcpy(P, S.data(), S.size());
    P[S.size()] = '\0';
    return StringRef(P, S.size());
  }
  StringRef save(const char *S) { return save(StringRef(S)); }
  StringRef save(const std::string &S) { return save(StringRef(S)); }
};

} // namespace oxil

#endif // OXIL_SUPPORT_STRINGSAVER_H
