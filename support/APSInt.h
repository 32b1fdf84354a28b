//===- APSInt.h - Fixed-width integers with a signedness --------*- C++ -*-===//
//
// An APInt (APInt.h) that knows whether it is read as signed or unsigned.
// Values of different widths and signedness compare by their mathematical
// value, which is what preprocessor expressions need.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_APSINT_H
#define OXIL_SUPPORT_APSINT_H

#include "support/APInt.h"

#include <utility>

namespace oxil {

class APSInt : public APInt {
public:
  /// Value 0 of BitWidth bits.
  explicit APSInt(uint32_t BitWidth, bool IsUnsigned = true)
      : APInt(BitWidth, 0), IsUnsigned(IsUnsigned) {}
  explicit APSInt(APInt I, bool IsUnsigned = true)
      : APInt(std::move(I)), IsUnsigned(IsUnsigned) {}

  /// Takes the value and keeps the signedness.
  APSInt &operator=(APInt RHS) {
    APInt::operator=(std::move(RHS));
    return *this;
  }
  APSInt &operator=(uint64_t RHS) {
    APInt::operator=(RHS);
    return *this;
  }

  bool isSigned() const { return !IsUnsigned; }
  bool isUnsigned() const { return IsUnsigned; }
  void setIsUnsigned(bool Val) { IsUnsigned = Val; }
  void setIsSigned(bool Val) { IsUnsigned = !Val; }

  /// True only for a signed value whose top bit is set.
  bool isNegative() const { return isSigned() && APInt::isNegative(); }
  bool isNonNegative() const { return !isNegative(); }

  /// The same value at a width not below the current one: zero-extended
  /// when unsigned, sign-extended when signed; the signedness is kept.
  APSInt extend(uint32_t Width) const {
    if (IsUnsigned)
      return APSInt(zext(Width), IsUnsigned);
    return APSInt(sext(Width), IsUnsigned);
  }

  /// -1, 0 or 1 as the mathematical values of I1 and I2 compare.
  static int compareValues(const APSInt &I1, const APSInt &I2) {
    if (I1.getBitWidth() == I2.getBitWidth() && I1.isSigned() == I2.isSigned())
      return I1.IsUnsigned ? I1.compare(I2) : I1.compareSigned(I2);

    if (I1.getBitWidth() > I2.getBitWidth())
      return compareValues(I1, I2.extend(I1.getBitWidth()));
    if (I2.getBitWidth() > I1.getBitWidth())
      return compareValues(I1.extend(I2.getBitWidth()), I2);

    // Same width, different signedness: a negative signed value is below
    // every unsigned one; otherwise both readings agree.
    if (I1.isSigned()) {
      if (I1.isNegative())
        return -1;
    } else if (I2.isNegative()) {
      return 1;
    }
    return I1.compare(I2);
  }

  bool operator==(int64_t RHS) const {
    return compareValues(*this, APSInt(APInt(64, uint64_t(RHS), true),
                                       /*IsUnsigned=*/false)) == 0;
  }
  bool operator!=(int64_t RHS) const { return !(*this == RHS); }

private:
  bool IsUnsigned; ///< True: read as unsigned.
};

} // namespace oxil

#endif // OXIL_SUPPORT_APSINT_H
