//===- OperatorPrecedence.h - Binary-operator precedence --------*- C++ -*-===//
//
// The precedence of token kinds (TokenKinds.h) used as binary operators, as
// the formatter's expression layout weighs them.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_BASIC_OPERATORPRECEDENCE_H
#define QUORL_BASIC_OPERATORPRECEDENCE_H

#include "basic/TokenKinds.h"

namespace quorl {

namespace prec {
/// Binary-operator precedence; higher binds tighter.
enum Level {
  Unknown = 0, // no binary operator
  Comma = 1,
  Assignment = 2,
  Conditional = 3,
  LogicalOr = 4,
  LogicalAnd = 5,
  InclusiveOr = 6,
  ExclusiveOr = 7,
  And = 8,
  Equality = 9,
  Relational = 10,
  Spaceship = 11,
  Shift = 12,
  Additive = 13,
  Multiplicative = 14,
  PointerToMember = 15
};
} // namespace prec

/// The precedence of Kind as a binary operator. ">" is relational only when
/// GreaterThanIsOperator; ">>" is a shift unless it may close two template
/// argument lists (GreaterThanIsOperator false under C++ 2011 rules).
prec::Level getBinOpPrecedence(tok::TokenKind Kind, bool GreaterThanIsOperator,
                               bool CPlusPlus11);

} // namespace quorl

#endif
