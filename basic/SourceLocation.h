//===- SourceLocation.h - Locations, file ids and ranges ---------*- C++ -*-===//
//
// A SourceLocation names one character in the single 31-bit location space
// of a SourceManager (SourceManager.h); a FileID names one registered file
// or expansion. Ranges pair two locations.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_BASIC_SOURCELOCATION_H
#define QUORL_BASIC_SOURCELOCATION_H

#include <cstdint>
#include <functional>

namespace quorl {

class SourceManager;

/// The number of an entry in a source manager: 0 and -1 are invalid,
/// positive numbers are local entries, -2 and below loaded ones.
class FileID {
public:
  FileID() = default;

  bool isValid() const { return ID != 0; }
  bool isInvalid() const { return ID == 0; }

  bool operator==(const FileID &RHS) const { return ID == RHS.ID; }
  bool operator!=(const FileID &RHS) const { return ID != RHS.ID; }
  bool operator<(const FileID &RHS) const { return ID < RHS.ID; }
  bool operator>(const FileID &RHS) const { return ID > RHS.ID; }
  bool operator<=(const FileID &RHS) const { return ID <= RHS.ID; }
  bool operator>=(const FileID &RHS) const { return ID >= RHS.ID; }

  unsigned getHashValue() const { return static_cast<unsigned>(ID); }

  static FileID get(int V) {
    FileID F;
    F.ID = V;
    return F;
  }
  int getOpaqueValue() const { return ID; }

private:
  int ID = 0;
};

/// A 32-bit position: bit 31 marks a location inside a macro expansion, the
/// low 31 bits are an offset into the location space; 0 is invalid.
class SourceLocation {
public:
  enum : uint32_t { MacroIDBit = 1u << 31 };

  SourceLocation() = default;

  bool isFileID() const { return (ID & MacroIDBit) == 0; }
  bool isMacroID() const { return (ID & MacroIDBit) != 0; }
  bool isValid() const { return ID != 0; }
  bool isInvalid() const { return ID == 0; }

  /// The location N characters further on (N may be negative).
  SourceLocation getLocWithOffset(int32_t N) const {
    SourceLocation L;
    L.ID = ID + static_cast<uint32_t>(N);
    return L;
  }

  uint32_t getRawEncoding() const { return ID; }
  static SourceLocation getFromRawEncoding(uint32_t Enc) {
    SourceLocation L;
    L.ID = Enc;
    return L;
  }

  /// The offset part, without the macro bit.
  uint32_t getOffset() const { return ID & ~MacroIDBit; }

  static SourceLocation getFileLoc(uint32_t Offset) {
    return getFromRawEncoding(Offset);
  }
  static SourceLocation getMacroLoc(uint32_t Offset) {
    return getFromRawEncoding(Offset | MacroIDBit);
  }

  bool operator==(const SourceLocation &RHS) const { return ID == RHS.ID; }
  bool operator!=(const SourceLocation &RHS) const { return ID != RHS.ID; }
  /// Raw order; only meaningful inside one entry.
  bool operator<(const SourceLocation &RHS) const { return ID < RHS.ID; }
  bool operator<=(const SourceLocation &RHS) const { return ID <= RHS.ID; }
  bool operator>(const SourceLocation &RHS) const { return ID > RHS.ID; }
  bool operator>=(const SourceLocation &RHS) const { return ID >= RHS.ID; }

private:
  uint32_t ID = 0;
};

/// A begin and an end location.
class SourceRange {
public:
  SourceRange() = default;
  SourceRange(SourceLocation Loc) : B(Loc), E(Loc) {}
  SourceRange(SourceLocation Begin, SourceLocation End) : B(Begin), E(End) {}

  SourceLocation getBegin() const { return B; }
  SourceLocation getEnd() const { return E; }
  void setBegin(SourceLocation L) { B = L; }
  void setEnd(SourceLocation L) { E = L; }

  bool isValid() const { return B.isValid() && E.isValid(); }
  bool isInvalid() const { return !isValid(); }

  bool operator==(const SourceRange &X) const { return B == X.B && E == X.E; }
  bool operator!=(const SourceRange &X) const { return !(*this == X); }

private:
  SourceLocation B;
  SourceLocation E;
};

/// A range whose end either names the start of the last token (a token
/// range, measured by adding that token's length) or the first character
/// past the range (a character range).
class CharSourceRange {
public:
  CharSourceRange() = default;
  CharSourceRange(SourceRange R, bool IsTokenRange)
      : Range(R), IsTokenRange(IsTokenRange) {}

  static CharSourceRange getTokenRange(SourceRange R) { return {R, true}; }
  static CharSourceRange getCharRange(SourceRange R) { return {R, false}; }
  static CharSourceRange getTokenRange(SourceLocation B, SourceLocation E) {
    return getTokenRange(SourceRange(B, E));
  }
  static CharSourceRange getCharRange(SourceLocation B, SourceLocation E) {
    return getCharRange(SourceRange(B, E));
  }

  bool isTokenRange() const { return IsTokenRange; }
  bool isCharRange() const { return !IsTokenRange; }

  SourceLocation getBegin() const { return Range.getBegin(); }
  SourceLocation getEnd() const { return Range.getEnd(); }
  SourceRange getAsRange() const { return Range; }

  void setBegin(SourceLocation L) { Range.setBegin(L); }
  void setEnd(SourceLocation L) { Range.setEnd(L); }
  void setTokenRange(bool TR) { IsTokenRange = TR; }

  bool isValid() const { return Range.isValid(); }
  bool isInvalid() const { return !isValid(); }

private:
  SourceRange Range;
  bool IsTokenRange = false;
};

} // namespace quorl

namespace std {
template <> struct hash<quorl::FileID> {
  size_t operator()(quorl::FileID F) const {
    return std::hash<int>()(F.getOpaqueValue());
  }
};
} // namespace std

#endif
