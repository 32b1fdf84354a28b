//===- SmallString.h - Text buffers with inline storage ---------*- C++ -*-===//
//
// A small vector of bytes with text conveniences: the buffer that paths,
// concatenation values and vector streams build text in. The vector itself
// is in SmallVector.h, the view it converts to in StringRef.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_SMALLSTRING_H
#define OXIL_SUPPORT_SMALLSTRING_H

#include "support/SmallVector.h"
#include "support/StringRef.h"

#include <cstddef>
#include <string>

namespace oxil {

/// A byte buffer whose first N bytes live inside the object.
template <unsigned InternalLen>
class SmallString : public SmallVector<char, InternalLen> {
public:
  SmallString() = default;

  /// Starts empty on the inline buffer and appends the bytes of S.
  SmallString(StringRef S) : SmallVector<char, InternalLen>(S.begin(), S.end()) {}

  SmallString(std::initializer_list<StringRef> Refs) { this->append(Refs); }

  template <typename ItTy>
  SmallString(ItTy S, ItTy E) : SmallVector<char, InternalLen>(S, E) {}

  using SmallVector<char, InternalLen>::assign;

  void assign(StringRef RHS) {
    SmallVectorImpl<char>::clear();
    append(RHS);
  }

  void assign(std::initializer_list<StringRef> Refs) {
    this->clear();
    append(Refs);
  }

  using SmallVector<char, InternalLen>::append;

  void append(StringRef RHS) {
    SmallVectorImpl<char>::append(RHS.begin(), RHS.end());
  }

  /// Appends every view in turn, growing at most once.
  void append(std::initializer_list<StringRef> Refs) {
    size_t CurrentSize = this->size();
    size_t SizeNeeded = CurrentSize;
    for (const StringRef &Ref : Refs)
      SizeNeeded += Ref.size();
    this->resize_for_overwrite(SizeNeeded);
    for (const StringRef &Ref : Refs) {
      if (!Ref.empty())
        std::memcpy(this->data() + CurrentSize, Ref.data(), Ref.size());
      CurrentSize += Ref.size();
    }
  }

  bool equals(StringRef RHS) const { return str().equals(RHS); }
  bool equals_lower(StringRef RHS) const { return str().equals_lower(RHS); }
  int compare(StringRef RHS) const { return str().compare(RHS); }
  int compare_lower(StringRef RHS) const { return str().compare_lower(RHS); }
  bool startswith(StringRef Prefix) const { return str().startswith(Prefix); }
  bool endswith(StringRef Suffix) const { return str().endswith(Suffix); }

  size_t find(char C, size_t From = 0) const { return str().find(C, From); }
  size_t find(StringRef Str, size_t From = 0) const {
    return str().find(Str, From);
  }
  size_t rfind(char C, size_t From = StringRef::npos) const {
    return str().rfind(C, From);
  }
  size_t find_first_of(StringRef Chars, size_t From = 0) const {
    return str().find_first_of(Chars, From);
  }
  size_t find_last_of(StringRef Chars, size_t From = StringRef::npos) const {
    return str().find_last_of(Chars, From);
  }

  StringRef substr(size_t Start, size_t N = StringRef::npos) const {
    return str().substr(Start, N);
  }
  StringRef slice(size_t Start, size_t End) const {
    return str().slice(Start, End);
  }

  /// A view of the bytes (not NUL-terminated).
  StringRef str() const { return StringRef(this->data(), this->size()); }

  /// Stores a NUL after the last byte, without counting it in the size,
  /// and returns the bytes.
  const char *c_str() {
    this->push_back(0);
    this->pop_back();
    return this->data();
  }

  operator StringRef() const { return str(); }

  explicit operator std::string() const {
    return std::string(this->data(), this->size());
  }

  SmallString &operator=(StringRef RHS) {
    this->assign(RHS);
    return *this;
  }

  SmallString &operator+=(StringRef RHS) {
    this->append(RHS.begin(), RHS.end());
    return *this;
  }
  SmallString &operator+=(char C) {
    this->push_back(C);
    return *this;
  }
};

} // namespace oxil

#endif // OXIL_SUPPORT_SMALLSTRING_H
