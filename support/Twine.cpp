//===- Twine.cpp - Concatenations of texts and numbers --------------------===//

#include "support/Twine.h"

#include "support/FormatVariadic.h"
#include "support/SmallString.h"
#include "support/raw_ostream.h"

using namespace oxil;

// Flattens a twine's tree of borrowed pieces into bytes. A lone piece is used directly where its
// kind allows; otherwise toVector wraps the caller's buffer in a stream and print writes the left
// child, then the right, recursing through printOneChild for nested nodes. The pieces are read
// only now, so they must still be alive.
std::string Twine::str() const {
  // A lone standard string is copied directly.
  if (LHSKind == NodeKind::StdText && RHSKind == NodeKind::Empty)
    return *LHS.stdString;

  if (LHSKind == NodeKind::FormatObject && RHSKind == NodeKind::Empty)
    return LHS.formatvObject->str();

  // The 256 inline bytes cover most messages and paths without the heap.
  SmallString<256> Vec;
  // The copy into a std::string happens before Vec goes away, since the view may point into it.
  return toStringRef(Vec).str();
}

void Twine::toVector(SmallVectorImpl<char> &Out) const {
  raw_svector_ostream OS(Out);
  print(OS);
}

StringRef Twine::toNullTerminatedStringRef(SmallVectorImpl<char> &Out) const {
  if (isUnary()) {
    switch (getLHSKind()) {
    case NodeKind::CText:
      // Already NUL-terminated.
      return StringRef(LHS.cString);
    case NodeKind::StdText: {
      const std::string *Str = LHS.stdString;
      return StringRef(Str->c_str(), Str->size());
    }
    // Other kinds, a StringRef among them, do not promise a NUL after their last byte, so they are
    // flattened below.
    default:
      break;
    }
  }
  toVector(Out);
  // Pushing and popping a zero leaves it in storage just past the size: "ab" grows to 3 bytes,
  // shrinks to 2, and Out.data()[2] stays 0 until Out is changed.
  Out.push_back(0);
  Out.pop_back();
  return StringRef(Out.data(), Out.size());
}

void Twine::printOneChild(raw_ostream &OS, Child Ptr, NodeKind Kind) {
  // Kind alone tells which union member is live.
  switch (Kind) {
  case NodeKind::Null:
    break;
  case NodeKind::Empty:
    break;
  case NodeKind::NestedTwine:
    Ptr.twine->print(OS);
    break;
  case NodeKind::CText:
    OS << Ptr.cString;
    break;
  case NodeKind::StdText:
    OS << *Ptr.stdString;
    break;
  case NodeKind::View:
    OS << *Ptr.stringRef;
    break;
  case NodeKind::SmallText:
    OS << StringRef(Ptr.smallString->data(), Ptr.smallString->size());
    break;
  case NodeKind::FormatObject:
    OS << *Ptr.formatvObject;
    break;
  case NodeKind::Character:
    OS << Ptr.character;
    break;
  case NodeKind::DecUnsigned:
    OS << Ptr.decUI;
    break;
  case NodeKind::DecInt:
    OS << Ptr.decI;
    break;
  case NodeKind::DecUnsignedLong:
    OS << *Ptr.decUL;
    break;
  case NodeKind::DecLong:
    OS << *Ptr.decL;
    break;
  case NodeKind::DecUnsignedLongLong:
    OS << *Ptr.decULL;
    break;
  case NodeKind::DecLongLong:
    OS << *Ptr.decLL;
    break;
  case NodeKind::Hex64:
    OS.write_hex(*Ptr.uHex);
    break;
  }
}

void Twine::print(raw_ostream &OS) const {
  printOneChild(OS, LHS, getLHSKind());
  printOneChild(OS, RHS, getRHSKind());
}
