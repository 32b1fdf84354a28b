//===- Twine.h - Concatenations of texts and numbers ------------*- C++ -*-===//
//
// A twine describes a concatenation of texts and numbers without building
// it: a small node whose two children refer to the caller's pieces (or hold a
// number inline). Consumers flatten it only where they need the bytes: into
// a small vector, a std::string, or straight onto a stream (raw_ostream.h).
// A twine refers to temporaries of the expression that built it, so it is
// only ever passed down a call, never stored.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_TWINE_H
#define OXIL_SUPPORT_TWINE_H

#include "support/SmallVector.h"
#include "support/StringRef.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>

namespace oxil {

class formatv_object_base;
class raw_ostream;

class Twine {
public:
  /// What a child holds.
  enum class NodeKind : unsigned char {
    Null,                ///< Nothing; any concatenation with it is null.
    Empty,               ///< Nothing.
    NestedTwine,         ///< Another twine.
    CText,               ///< A NUL-terminated text.
    StdText,             ///< A std::string.
    View,                ///< A StringRef.
    SmallText,           ///< A SmallVectorImpl<char>.
    FormatObject,        ///< A formatv_object_base.
    Character,           ///< One byte, inline.
    DecUnsigned,         ///< An unsigned 32-bit number, inline.
    DecInt,              ///< A signed 32-bit number, inline.
    DecUnsignedLong,     ///< A pointer to an unsigned long.
    DecLong,             ///< A pointer to a long.
    DecUnsignedLongLong, ///< A pointer to an unsigned long long.
    DecLongLong,         ///< A pointer to a long long.
    Hex64,               ///< A pointer to a uint64_t, printed in hex.
  };

  /// One word: a pointer or an inline value, according to its kind.
  union Child {
    const Twine *twine;
    const char *cString;
    const std::string *stdString;
    const StringRef *stringRef;
    const SmallVectorImpl<char> *smallString;
    const formatv_object_base *formatvObject;
    char character;
    unsigned int decUI;
    int decI;
    const unsigned long *decUL;
    const long *decL;
    const unsigned long long *decULL;
    const long long *decLL;
    const uint64_t *uHex;
  };

  /// The empty twine.
  Twine() { assert(isValid() && "Invalid twine!"); }

  Twine(const Twine &) = default;

  /// A NUL-terminated text; the empty text gives the empty twine.
  Twine(const char *Str) {
    if (Str[0] != '\0') {
      LHS.cString = Str;
      LHSKind = NodeKind::CText;
    } else {
      LHSKind = NodeKind::Empty;
    }
    assert(isValid() && "Invalid twine!");
  }
  Twine(std::nullptr_t) = delete;

  Twine(const std::string &Str) : LHSKind(NodeKind::StdText) {
    LHS.stdString = &Str;
    assert(isValid() && "Invalid twine!");
  }

  Twine(const StringRef &Str) : LHSKind(NodeKind::View) {
    LHS.stringRef = &Str;
    assert(isValid() && "Invalid twine!");
  }

  Twine(const SmallVectorImpl<char> &Str) : LHSKind(NodeKind::SmallText) {
    LHS.smallString = &Str;
    assert(isValid() && "Invalid twine!");
  }

  Twine(const formatv_object_base &Fmt) : LHSKind(NodeKind::FormatObject) {
    LHS.formatvObject = &Fmt;
    assert(isValid() && "Invalid twine!");
  }

  explicit Twine(char Val) : LHSKind(NodeKind::Character) {
    LHS.character = Val;
  }
  explicit Twine(signed char Val) : LHSKind(NodeKind::Character) {
    LHS.character = static_cast<char>(Val);
  }
  explicit Twine(unsigned char Val) : LHSKind(NodeKind::Character) {
    LHS.character = static_cast<char>(Val);
  }
  explicit Twine(unsigned Val) : LHSKind(NodeKind::DecUnsigned) {
    LHS.decUI = Val;
  }
  explicit Twine(int Val) : LHSKind(NodeKind::DecInt) { LHS.decI = Val; }
  explicit Twine(const unsigned long &Val)
      : LHSKind(NodeKind::DecUnsignedLong) {
    LHS.decUL = &Val;
  }
  explicit Twine(const long &Val) : LHSKind(NodeKind::DecLong) {
    LHS.decL = &Val;
  }
  explicit Twine(const unsigned long long &Val)
      : LHSKind(NodeKind::DecUnsignedLongLong) {
    LHS.decULL = &Val;
  }
  explicit Twine(const long long &Val) : LHSKind(NodeKind::DecLongLong) {
    LHS.decLL = &Val;
  }

  /// Two texts at once, without a nested node.
  Twine(const char *LHSStr, const StringRef &RHSStr)
      : LHSKind(NodeKind::CText), RHSKind(NodeKind::View) {
    this->LHS.cString = LHSStr;
    this->RHS.stringRef = &RHSStr;
    assert(isValid() && "Invalid twine!");
  }
  Twine(const StringRef &LHSStr, const char *RHSStr)
      : LHSKind(NodeKind::View), RHSKind(NodeKind::CText) {
    this->LHS.stringRef = &LHSStr;
    this->RHS.cString = RHSStr;
    assert(isValid() && "Invalid twine!");
  }

  Twine &operator=(const Twine &) = delete;

  /// The null twine: prints nothing and absorbs every concatenation.
  static Twine createNull() { return Twine(NodeKind::Null); }

  /// Val printed in lower-case hexadecimal without prefix.
  static Twine utohexstr(const uint64_t &Val) {
    Child LHS, RHS;
    LHS.uHex = &Val;
    RHS.twine = nullptr;
    return Twine(LHS, NodeKind::Hex64, RHS, NodeKind::Empty);
  }

  bool isTriviallyEmpty() const { return isNullary(); }

  /// True when the twine is one text that a StringRef can view.
  bool isSingleStringRef() const {
    if (getRHSKind() != NodeKind::Empty)
      return false;
    switch (getLHSKind()) {
    case NodeKind::Empty:
    case NodeKind::CText:
    case NodeKind::StdText:
    case NodeKind::View:
    case NodeKind::SmallText:
      return true;
    default:
      return false;
    }
  }

  /// The one text of a twine for which isSingleStringRef holds.
  StringRef getSingleStringRef() const {
    assert(isSingleStringRef() && "This cannot be had as a single stringref!");
    switch (getLHSKind()) {
    default:
      return StringRef();
    case NodeKind::CText:
      return StringRef(LHS.cString);
    case NodeKind::StdText:
      return StringRef(*LHS.stdString);
    case NodeKind::View:
      return *LHS.stringRef;
    case NodeKind::SmallText:
      return StringRef(LHS.smallString->data(), LHS.smallString->size());
    }
  }

  Twine concat(const Twine &Suffix) const;

  /// The flattened text as a new string.
  std::string str() const;

  /// Appends the flattened text to Out.
  void toVector(SmallVectorImpl<char> &Out) const;

  /// A view of the text: the twine's own text when it is a single one,
  /// else the text flattened into Out.
  StringRef toStringRef(SmallVectorImpl<char> &Out) const {
    if (isSingleStringRef())
      return getSingleStringRef();
    toVector(Out);
    return StringRef(Out.data(), Out.size());
  }

  /// Like toStringRef, but the byte after the view is always NUL.
  StringRef toNullTerminatedStringRef(SmallVectorImpl<char> &Out) const;

  void print(raw_ostream &OS) const;

  bool isNull() const { return getLHSKind() == NodeKind::Null; }
  bool isEmpty() const { return getLHSKind() == NodeKind::Empty; }
  bool isNullary() const { return isNull() || isEmpty(); }
  bool isUnary() const {
    return getRHSKind() == NodeKind::Empty && !isNullary();
  }
  bool isBinary() const {
    return getLHSKind() != NodeKind::Null && getRHSKind() != NodeKind::Empty;
  }

  NodeKind getLHSKind() const { return LHSKind; }
  NodeKind getRHSKind() const { return RHSKind; }
  const Child &getLHS() const { return LHS; }
  const Child &getRHS() const { return RHS; }

private:
  explicit Twine(NodeKind Kind) : LHSKind(Kind) {
    assert(isNullary() && "Invalid kind!");
  }

  Twine(const Twine &LHS, const Twine &RHS)
      : LHSKind(NodeKind::NestedTwine), RHSKind(NodeKind::NestedTwine) {
    this->LHS.twine = &LHS;
    this->RHS.twine = &RHS;
    assert(isValid() && "Invalid twine!");
  }

  Twine(Child LHS, NodeKind LHSKind, Child RHS, NodeKind RHSKind)
      : LHS(LHS), RHS(RHS), LHSKind(LHSKind), RHSKind(RHSKind) {
    assert(isValid() && "Invalid twine!");
  }

  bool isValid() const {
    // Nullary twines always have Empty on the RHS.
    if (isNullary() && getRHSKind() != NodeKind::Empty)
      return false;
    // Null should never appear on the RHS.
    if (getRHSKind() == NodeKind::Null)
      return false;
    // The RHS cannot be non-empty if the LHS is empty.
    if (getRHSKind() != NodeKind::Empty && getLHSKind() == NodeKind::Empty)
      return false;
    // A twine child should always be binary.
    if (getLHSKind() == NodeKind::NestedTwine && !LHS.twine->isBinary())
      return false;
    if (getRHSKind() == NodeKind::NestedTwine && !RHS.twine->isBinary())
      return false;
    return true;
  }

  static void printOneChild(raw_ostream &OS, Child Ptr, NodeKind Kind);

  Child LHS = {nullptr};
  Child RHS = {nullptr};
  NodeKind LHSKind = NodeKind::Empty;
  NodeKind RHSKind = NodeKind::Empty;
};

inline Twine Twine::concat(const Twine &Suffix) const {
  if (isNull() || Suffix.isNull())
    return Twine(NodeKind::Null);

  if (isEmpty())
    return Suffix;
  if (Suffix.isEmpty())
    return *this;

  // Fold unary operands into the new node, so a + b + c stays two levels
  // deep instead of nesting a node per operand.
  Child NewLHS, NewRHS;
  NewLHS.twine = this;
  NewRHS.twine = &Suffix;
  NodeKind NewLHSKind = NodeKind::NestedTwine,
           NewRHSKind = NodeKind::NestedTwine;
  if (isUnary()) {
    NewLHS = LHS;
    NewLHSKind = getLHSKind();
  }
  if (Suffix.isUnary()) {
    NewRHS = Suffix.LHS;
    NewRHSKind = Suffix.getLHSKind();
  }

  return Twine(NewLHS, NewLHSKind, NewRHS, NewRHSKind);
}

inline Twine operator+(const Twine &LHS, const Twine &RHS) {
  return LHS.concat(RHS);
}

inline Twine operator+(const char *LHS, const StringRef &RHS) {
  return Twine(LHS, RHS);
}

inline Twine operator+(const StringRef &LHS, const char *RHS) {
  return Twine(LHS, RHS);
}

inline raw_ostream &operator<<(raw_ostream &OS, const Twine &RHS) {
  RHS.print(OS);
  return OS;
}

} // namespace oxil

#endif // OXIL_SUPPORT_TWINE_H
