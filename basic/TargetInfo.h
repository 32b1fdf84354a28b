//===- TargetInfo.h - What the preprocessor knows of the target -*- C++ -*-===//
//
// The pieces of a target description that the preprocessor's feature
// checks, #if evaluation and literal parsers read: the triple, the integer
// widths and types, thread-local support, the C++ ABI and a few queries.
// Whoever sets up a preprocessor fills one in; the feature and attribute
// tables that read it are in FeatureTables.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_BASIC_TARGETINFO_H
#define QUORL_BASIC_TARGETINFO_H

#include "support/StringRef.h"
#include "support/Triple.h"

#include <string>
#include <vector>

namespace quorl {

/// The integer types a target names for intmax, wchar, char16 and char32.
struct TransferrableTargetInfo {
  enum class IntType : unsigned {
    None = 0,
    SChar,
    UChar,
    Short,
    UShort,
    Int,
    UInt,
    Long,
    ULong,
    LongLong,
    ULongLong,
  };
};

/// The C++ ABI a target follows; the Microsoft one is the last kind.
class TargetCXXABI {
public:
  enum Kind : unsigned {
    GenericItanium,
    GenericARM,
    iOS,
    iOS64,
    WatchOS,
    GenericAArch64,
    GenericMIPS,
    WebAssembly,
    Fuchsia,
    Microsoft,
  };

  TargetCXXABI() = default;
  explicit TargetCXXABI(Kind K) : TheKind(K) {}
  Kind getKind() const { return TheKind; }
  bool isMicrosoft() const { return TheKind > Fuchsia; }

private:
  Kind TheKind = GenericItanium;
};

class TargetInfo : public TransferrableTargetInfo {
public:
  /// An x86-64 Linux description: 32-bit int, 64-bit long and long long,
  /// 32-bit signed wchar, thread-local storage.
  TargetInfo() : TargetInfo(oxil::Triple("x86_64-unknown-linux-gnu")) {}
  explicit TargetInfo(const oxil::Triple &T) : TheTriple(T) {}
  virtual ~TargetInfo();

  const oxil::Triple &getTriple() const { return TheTriple; }

  /// The width in bits of an integer type of this target.
  unsigned getTypeWidth(IntType T) const;
  /// Whether an integer type is signed (the odd values are).
  static bool isTypeSigned(IntType T) {
    return (static_cast<unsigned>(T) & 1) != 0;
  }

  unsigned getCharWidth() const { return 8; }
  unsigned getShortWidth() const { return 16; }
  unsigned getIntWidth() const { return IntWidth; }
  unsigned getLongWidth() const { return LongWidth; }
  unsigned getLongLongWidth() const { return LongLongWidth; }
  unsigned getWCharWidth() const { return getTypeWidth(WCharType); }
  unsigned getChar16Width() const { return getTypeWidth(Char16Type); }
  unsigned getChar32Width() const { return getTypeWidth(Char32Type); }
  unsigned getIntMaxTWidth() const { return getTypeWidth(IntMaxType); }

  bool isTLSSupported() const { return TlsSupported; }
  const TargetCXXABI &getCXXABI() const { return TheCXXABI; }

  /// Whether the target has a 16-bit floating type.
  virtual bool hasFloat16Type() const { return HasFloat16; }
  /// Whether the target reports Feature as one of its features.
  virtual bool hasTargetFeature(oxil::StringRef Feature) const;

  // The description, set by whoever builds the preprocessor.
  oxil::Triple TheTriple;
  unsigned char IntWidth = 32;
  unsigned char LongWidth = 64;
  unsigned char LongLongWidth = 64;
  IntType IntMaxType = IntType::Long;
  IntType WCharType = IntType::Int;
  IntType Char16Type = IntType::UShort;
  IntType Char32Type = IntType::UInt;
  bool TlsSupported = true;
  bool HasFloat16 = false;
  TargetCXXABI TheCXXABI;
  /// The platform's name for availability checks ("macos", "ios", ...).
  std::string PlatformName;
  /// The features hasTargetFeature answers for.
  std::vector<std::string> Features;
};

} // namespace quorl

#endif
