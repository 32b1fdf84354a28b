//===- IdentifierTable.h - Interned identifiers and keywords -----*- C++ -*-===//
//
// The IdentifierTable interns every identifier spelling once and records
// what the lexer and the preprocessor need to know about it: its token kind
// (a keyword kind from Keywords.def, or tok::identifier), its Objective-C
// at-keyword number and a handful of flags. Which spellings are keywords
// depends on the LangOptions (LangOptions.h).
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_BASIC_IDENTIFIERTABLE_H
#define QUORL_BASIC_IDENTIFIERTABLE_H

#include "basic/LangOptions.h"
#include "basic/TokenKinds.h"
#include "support/Allocator.h"
#include "support/PointerLikeTypeTraits.h"
#include "support/StringMap.h"
#include "support/StringRef.h"

#include <cassert>
#include <cstdint>

namespace quorl {

class IdentifierInfo;

/// Where a keyword row counts, and the status it has under given options.
enum KeywordStatus {
  KeywordDisabled = 0,  // not a keyword
  KeywordExtension = 1, // a keyword as a language extension
  KeywordEnabled = 2,   // a keyword
  KeywordFuture = 3     // a keyword of a later language level
};

/// The status of a keyword row's availability mask under some options.
KeywordStatus getKeywordStatus(const LangOptions &LangOpts, unsigned Flags);

/// One interned identifier.
class IdentifierInfo {
public:
  IdentifierInfo(const IdentifierInfo &) = delete;
  IdentifierInfo &operator=(const IdentifierInfo &) = delete;

  /// The spelling, NUL-terminated in the table's map entry.
  oxil::StringRef getName() const {
    return oxil::StringRef(Entry->getKeyData(), Entry->getKeyLength());
  }
  unsigned getLength() const { return Entry->getKeyLength(); }
  const char *getNameStart() const { return Entry->getKeyData(); }

  /// The token kind: a keyword's kind, or tok::identifier.
  tok::TokenKind getTokenID() const {
    return static_cast<tok::TokenKind>(Bits & KindMask);
  }
  void setTokenID(tok::TokenKind Kind) {
    Bits = (Bits & ~KindMask) | (static_cast<uint64_t>(Kind) & KindMask);
  }
  /// A keyword re-spelled as an identifier for the rest of a run.
  void revertTokenIDToIdentifier() {
    setTokenID(tok::identifier);
    setFlag(RevertedTokenIDBit, true);
  }

  /// The stored Objective-C at-keyword number; a value above 26 (a builtin
  /// number) reads as tok::objc_at_not_keyword.
  tok::ObjCKeywordKind getObjCKeywordID() const {
    unsigned Value = getObjCOrBuiltinID();
    return Value < tok::NUM_OBJC_KEYWORDS
               ? static_cast<tok::ObjCKeywordKind>(Value)
               : tok::objc_at_not_keyword;
  }
  void setObjCKeywordID(tok::ObjCKeywordKind ID) { setObjCOrBuiltinID(ID); }
  unsigned getObjCOrBuiltinID() const {
    return static_cast<unsigned>((Bits >> ObjCShift) & ObjCMask);
  }
  void setObjCOrBuiltinID(unsigned ID) {
    Bits = (Bits & ~(ObjCMask << ObjCShift)) |
           ((static_cast<uint64_t>(ID) & ObjCMask) << ObjCShift);
  }

  /// The directive word this spelling names, or tok::pp_keyword_none.
  tok::PPKeywordKind getPPKeywordID() const;

  /// Whether the kind is a keyword under the options.
  bool isKeyword(const LangOptions &LangOpts) const;

  bool hasMacroDefinition() const { return getFlag(HasMacroBit); }
  /// Setting also sets had-a-macro and needs-special-handling.
  void setHasMacroDefinition(bool Value) {
    if (hasMacroDefinition() == Value)
      return;
    setFlag(HasMacroBit, Value);
    if (Value) {
      setFlag(NeedsHandleBit, true);
      setFlag(HadMacroBit, true);
    } else {
      RecomputeNeedsHandleIdentifier();
    }
  }
  bool hadMacroDefinition() const { return getFlag(HadMacroBit); }

  bool isExtensionToken() const { return getFlag(ExtensionBit); }
  void setIsExtensionToken(bool Value) {
    setFlag(ExtensionBit, Value);
    if (Value)
      setFlag(NeedsHandleBit, true);
    else
      RecomputeNeedsHandleIdentifier();
  }

  bool isFutureCompatKeyword() const { return getFlag(FutureCompatBit); }
  void setIsFutureCompatKeyword(bool Value) {
    setFlag(FutureCompatBit, Value);
    if (Value)
      setFlag(NeedsHandleBit, true);
    else
      RecomputeNeedsHandleIdentifier();
  }

  bool isPoisoned() const { return getFlag(PoisonedBit); }
  /// Setting also sets needs-special-handling; clearing recomputes it.
  void setIsPoisoned(bool Value = true) {
    setFlag(PoisonedBit, Value);
    if (Value)
      setFlag(NeedsHandleBit, true);
    else
      RecomputeNeedsHandleIdentifier();
  }

  bool isCPlusPlusOperatorKeyword() const { return getFlag(CxxOperatorBit); }
  void setIsCPlusPlusOperatorKeyword(bool Value = true) {
    setFlag(CxxOperatorBit, Value);
  }

  /// Whether the lexer must hand the identifier to the preprocessor.
  bool isHandleIdentifierCase() const { return getFlag(NeedsHandleBit); }

  bool isFromPrecompiledSource() const { return getFlag(FromPrecompiledBit); }
  void setIsFromPrecompiledSource(bool Value = true) {
    setFlag(FromPrecompiledBit, Value);
  }
  bool hasChangedSinceLoading() const { return getFlag(ChangedBit); }
  void setChangedSinceLoading(bool Value = true) {
    setFlag(ChangedBit, Value);
  }
  bool hasRevertedTokenIDToIdentifier() const {
    return getFlag(RevertedTokenIDBit);
  }
  bool hasFrontendChangedSinceLoading() const {
    return getFlag(FrontendChangedBit);
  }
  void setFrontendChangedSinceLoading(bool Value = true) {
    setFlag(FrontendChangedBit, Value);
  }

  /// Out of date: its information must be reloaded before use; counts for
  /// needs-special-handling.
  bool isOutOfDate() const { return getFlag(OutOfDateBit); }
  void setOutOfDate(bool Value) {
    setFlag(OutOfDateBit, Value);
    if (Value)
      setFlag(NeedsHandleBit, true);
    else
      RecomputeNeedsHandleIdentifier();
  }

  bool isModulesImport() const { return getFlag(ModulesImportBit); }
  void setModulesImport(bool Value) {
    setFlag(ModulesImportBit, Value);
    if (Value)
      setFlag(NeedsHandleBit, true);
    else
      RecomputeNeedsHandleIdentifier();
  }

  /// Brings needs-special-handling in line with the flags it depends on.
  void RecomputeNeedsHandleIdentifier() {
    setFlag(NeedsHandleBit, isPoisoned() || hasMacroDefinition() ||
                                isExtensionToken() || isFutureCompatKeyword() ||
                                isOutOfDate() || isModulesImport());
  }

  /// The slot nothing in this system uses.
  void *getFETokenInfo() const { return FETokenInfo; }
  void setFETokenInfo(void *T) { FETokenInfo = T; }

  /// The whole word of bit fields, for inspection.
  uint64_t getRawBits() const { return Bits; }

private:
  friend class IdentifierTable;

  using MapEntry = oxil::StringMapEntry<IdentifierInfo *>;

  enum : uint64_t {
    KindMask = 0x1ff, // bits 0-8
    ObjCShift = 9,    // bits 9-21
    ObjCMask = 0x1fff,
  };
  enum FlagBit : unsigned {
    HasMacroBit = 22,
    HadMacroBit = 23,
    ExtensionBit = 24,
    FutureCompatBit = 25,
    PoisonedBit = 26,
    CxxOperatorBit = 27,
    NeedsHandleBit = 28,
    FromPrecompiledBit = 29,
    ChangedBit = 30,
    RevertedTokenIDBit = 31,
    FrontendChangedBit = 32,
    OutOfDateBit = 33,
    ModulesImportBit = 34,
  };

  IdentifierInfo() : Bits(tok::identifier) {}

  bool getFlag(FlagBit B) const { return (Bits >> B) & 1; }
  void setFlag(FlagBit B, bool Value) {
    if (Value)
      Bits |= uint64_t(1) << B;
    else
      Bits &= ~(uint64_t(1) << B);
  }

  uint64_t Bits;
  void *FETokenInfo = nullptr;
  MapEntry *Entry = nullptr;
};

/// An external source of identifiers, asked for spellings the table has
/// not seen; not owned.
class IdentifierInfoLookup {
public:
  virtual ~IdentifierInfoLookup();
  /// The entry for a spelling, or null.
  virtual IdentifierInfo *get(oxil::StringRef Name) = 0;
};

/// The table of interned identifiers.
class IdentifierTable {
public:
  using HashTableTy = oxil::StringMap<IdentifierInfo *, oxil::BumpPtrAllocator>;

  /// An empty table.
  explicit IdentifierTable(IdentifierInfoLookup *ExternalLookup = nullptr);
  /// A table filled with the keywords of the options.
  explicit IdentifierTable(const LangOptions &LangOpts,
                           IdentifierInfoLookup *ExternalLookup = nullptr);

  void setExternalIdentifierLookup(IdentifierInfoLookup *IILookup) {
    ExternalLookup = IILookup;
  }
  IdentifierInfoLookup *getExternalIdentifierLookup() const {
    return ExternalLookup;
  }

  oxil::BumpPtrAllocator &getAllocator() { return HashTable.getAllocator(); }

  /// The entry of a spelling, created when new.
  IdentifierInfo &get(oxil::StringRef Name);
  /// The same, setting the kind of a new entry.
  IdentifierInfo &get(oxil::StringRef Name, tok::TokenKind TokenCode) {
    IdentifierInfo &II = get(Name);
    II.setTokenID(TokenCode);
    return II;
  }

  /// Registers the keyword table, the operator words, the Objective-C
  /// at-words and the special spellings.
  void AddKeywords(const LangOptions &LangOpts);

  unsigned size() const { return HashTable.size(); }
  HashTableTy::const_iterator begin() const { return HashTable.begin(); }
  HashTableTy::const_iterator end() const { return HashTable.end(); }

private:
  HashTableTy HashTable;
  IdentifierInfoLookup *ExternalLookup;
};

} // namespace quorl

namespace oxil {

// Identifier entries promise one free low bit only, so that the reserved
// keys of maps keyed by them are all ones less 1 (empty) and less 3
// (tombstone), whatever the records' alignment.
template <> struct PointerLikeTypeTraits<quorl::IdentifierInfo *> {
  static void *getAsVoidPointer(quorl::IdentifierInfo *P) { return P; }
  static quorl::IdentifierInfo *getFromVoidPointer(void *P) {
    return static_cast<quorl::IdentifierInfo *>(P);
  }
  static constexpr int NumLowBitsAvailable = 1;
};

} // namespace oxil

#endif
