//===- Token.h - The raw token record ----------------------------*- C++ -*-===//
//
// A Token is one lexed token: where it starts, how long it is, its kind
// (TokenKinds.h), its flags, and either its identifier entry
// (IdentifierTable.h) or a pointer to its text in the buffer. The lexer fills
// it; the formatter wraps it in its own token type.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_BASIC_TOKEN_H
#define QUORL_BASIC_TOKEN_H

#include "basic/SourceLocation.h"
#include "basic/TokenKinds.h"

#include <cassert>
#include <cstdint>

namespace quorl {

class IdentifierInfo;

/// A raw token, a plain value.
class Token {
public:
  enum TokenFlags : uint16_t {
    AtLineStart = 0x001,          // first token on its line
    SpaceBefore = 0x002,          // whitespace or a comment precedes it
    NoMacroExpansion = 0x004,     // preprocessor: must not be expanded
    SpellingNeedsCleanup = 0x008, // holds a line splice or a trigraph
    EmptyMacroBefore = 0x010,     // an empty macro expansion came before it
    HasUserSuffix = 0x020,        // literal with a user-defined suffix
    HasUniversalCharName = 0x040, // identifier holding a \u or \U name
    NestedArgumentComma = 0x080,  // preprocessor: comma that was an argument
    FromStringizing = 0x100,      // preprocessor: made by # or #@
    ElidedCommaAfter = 0x200,     // preprocessor: the comma after it removed
    EditorPlaceholder = 0x400,    // an editor placeholder
    Replayed = 0x800,             // preprocessor: handed out a second time
  };

  tok::TokenKind getKind() const { return Kind; }
  void setKind(tok::TokenKind K) { Kind = K; }

  bool is(tok::TokenKind K) const { return Kind == K; }
  bool isNot(tok::TokenKind K) const { return Kind != K; }
  bool isOneOf(tok::TokenKind K1, tok::TokenKind K2) const {
    return is(K1) || is(K2);
  }
  template <typename... Ts>
  bool isOneOf(tok::TokenKind K1, tok::TokenKind K2, Ts... Ks) const {
    return is(K1) || isOneOf(K2, Ks...);
  }

  /// An identifier, looked up or raw.
  bool isAnyIdentifier() const {
    return is(tok::identifier) || is(tok::raw_identifier);
  }
  bool isLiteral() const { return tok::isLiteral(Kind); }
  bool isAnnotation() const { return tok::isAnnotation(Kind); }

  SourceLocation getLocation() const {
    return SourceLocation::getFromRawEncoding(Loc);
  }
  void setLocation(SourceLocation L) { Loc = L.getRawEncoding(); }

  unsigned getLength() const {
    assert(!isAnnotation() && "annotation tokens have no length");
    return UintData;
  }
  void setLength(unsigned Len) {
    assert(!isAnnotation() && "annotation tokens have no length");
    UintData = Len;
  }

  SourceLocation getAnnotationEndLoc() const {
    assert(isAnnotation() && "only annotation tokens have an end");
    return SourceLocation::getFromRawEncoding(UintData);
  }
  void setAnnotationEndLoc(SourceLocation L) {
    assert(isAnnotation() && "only annotation tokens have an end");
    UintData = L.getRawEncoding();
  }

  /// The location just past the token; for an annotation its recorded end,
  /// or its own location when none was recorded.
  SourceLocation getEndLoc() const {
    if (isAnnotation())
      return UintData ? SourceLocation::getFromRawEncoding(UintData)
                      : getLocation();
    return SourceLocation::getFromRawEncoding(Loc + UintData);
  }

  /// Resets every field before the token is filled.
  void startToken() {
    Kind = tok::unknown;
    Flags = 0;
    PtrData = nullptr;
    UintData = 0;
    Loc = 0;
  }

  /// The identifier entry; empty for the end of file and for literals.
  /// Not to be asked of raw identifiers or annotations.
  IdentifierInfo *getIdentifierInfo() const {
    assert(isNot(tok::raw_identifier) && !isAnnotation() &&
           "no identifier entry in this token");
    if (is(tok::end_of_file) || isLiteral())
      return nullptr;
    return static_cast<IdentifierInfo *>(PtrData);
  }
  void setIdentifierInfo(IdentifierInfo *II) { PtrData = II; }

  /// The text of a raw identifier in its buffer (getLength bytes).
  const char *getRawIdentifierData() const {
    assert(is(tok::raw_identifier));
    return static_cast<const char *>(PtrData);
  }
  void setRawIdentifierData(const char *Ptr) {
    assert(is(tok::raw_identifier));
    PtrData = const_cast<char *>(Ptr);
  }

  /// The text of a literal in its buffer (getLength bytes).
  const char *getLiteralData() const {
    assert(isLiteral() && "only literals have literal data");
    return static_cast<const char *>(PtrData);
  }
  void setLiteralData(const char *Ptr) {
    assert(isLiteral() && "only literals have literal data");
    PtrData = const_cast<char *>(Ptr);
  }

  void *getAnnotationValue() const {
    assert(isAnnotation());
    return PtrData;
  }
  void setAnnotationValue(void *V) {
    assert(isAnnotation());
    PtrData = V;
  }

  unsigned getFlags() const { return Flags; }
  bool getFlag(TokenFlags Flag) const { return (Flags & Flag) != 0; }
  void setFlag(TokenFlags Flag) { Flags |= Flag; }
  void clearFlag(TokenFlags Flag) { Flags &= ~Flag; }
  /// Sets (true) or clears (false) the given bits; the others stay.
  void setFlagValue(unsigned FlagBits, bool Val) {
    if (Val)
      Flags |= FlagBits;
    else
      Flags &= ~FlagBits;
  }

  bool isAtStartOfLine() const { return getFlag(AtLineStart); }
  bool hasLeadingSpace() const { return getFlag(SpaceBefore); }
  bool isExpandDisabled() const { return getFlag(NoMacroExpansion); }
  bool needsCleaning() const { return getFlag(SpellingNeedsCleanup); }
  bool hasLeadingEmptyMacro() const { return getFlag(EmptyMacroBefore); }
  bool hasUDSuffix() const { return getFlag(HasUserSuffix); }
  bool hasUCN() const { return getFlag(HasUniversalCharName); }
  bool commaAfterElided() const { return getFlag(ElidedCommaAfter); }
  bool stringifiedInMacro() const { return getFlag(FromStringizing); }
  bool isEditorPlaceholder() const { return getFlag(EditorPlaceholder); }

  /// The Objective-C at-keyword number of the token's identifier, 0 when
  /// there is none.
  tok::ObjCKeywordKind getObjCKeywordID() const;
  /// Whether the token's identifier is the given Objective-C at-keyword.
  bool isObjCAtKeyword(tok::ObjCKeywordKind Kind) const;

private:
  uint32_t Loc = 0;      // location of the first character
  uint32_t UintData = 0; // length, or the end of an annotation
  void *PtrData = nullptr;
  tok::TokenKind Kind = tok::unknown;
  uint16_t Flags = 0;
};

} // namespace quorl

#endif
