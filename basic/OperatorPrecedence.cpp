//===- OperatorPrecedence.cpp - Binary-operator precedence ----------------===//

#include "basic/OperatorPrecedence.h"

#include <array>

namespace quorl {

namespace {

// Maps a token kind to its binding strength as a binary operator. The list of fixed pairs is
// spread at compile time into an array indexed by token kind, so a query comes down to one array
// read. Only ">" and ">>" depend on the caller's flags, and the query settles them before it
// touches the array.
struct KindLevel {
  tok::TokenKind Kind;
  prec::Level Level;
};

// The kinds whose level does not depend on the flags.
constexpr KindLevel FixedLevels[] = {
    {tok::comma, prec::Comma},
    {tok::equal, prec::Assignment},
    {tok::star_equal, prec::Assignment},
    {tok::slash_equal, prec::Assignment},
    {tok::percent_equal, prec::Assignment},
    {tok::plus_equal, prec::Assignment},
    {tok::minus_equal, prec::Assignment},
    {tok::less_less_equal, prec::Assignment},
    {tok::greater_greater_equal, prec::Assignment},
    {tok::ampersand_equal, prec::Assignment},
    {tok::caret_equal, prec::Assignment},
    {tok::pipe_equal, prec::Assignment},
    {tok::question, prec::Conditional},
    {tok::pipe_pipe, prec::LogicalOr},
    {tok::ampersand_ampersand, prec::LogicalAnd},
    {tok::caret_caret, prec::LogicalAnd},
    {tok::pipe, prec::InclusiveOr},
    {tok::caret, prec::ExclusiveOr},
    {tok::ampersand, prec::And},
    {tok::exclaim_equal, prec::Equality},
    {tok::equal_equal, prec::Equality},
    {tok::less, prec::Relational},
    {tok::less_equal, prec::Relational},
    {tok::greater_equal, prec::Relational},
    {tok::less_equal_greater, prec::Spaceship},
    {tok::less_less, prec::Shift},
    {tok::plus, prec::Additive},
    {tok::minus, prec::Additive},
    {tok::star, prec::Multiplicative},
    {tok::slash, prec::Multiplicative},
    {tok::percent, prec::Multiplicative},
    {tok::period_star, prec::PointerToMember},
    {tok::arrow_star, prec::PointerToMember},
};

constexpr std::array<unsigned char, tok::NUM_TOKENS> buildLevels() {
  // The braces zero the array, and 0 is prec::Unknown, so a kind without a pair reads as no binary
  // operator.
  std::array<unsigned char, tok::NUM_TOKENS> Levels{};
  for (const KindLevel &KL : FixedLevels)
    Levels[KL.Kind] = static_cast<unsigned char>(KL.Level);
  return Levels;
}

constexpr std::array<unsigned char, tok::NUM_TOKENS> LevelByKind =
    buildLevels();

} // namespace

prec::Level getBinOpPrecedence(tok::TokenKind Kind, bool GreaterThanIsOperator,
                               bool CPlusPlus11) {
  if (Kind == tok::greater)
    return GreaterThanIsOperator ? prec::Relational : prec::Unknown;
  // With GreaterThanIsOperator false, ">>" gives Unknown under C++ 2011 rules, as at the end of
  // "A<B<int>>", but still Shift under older rules.
  if (Kind == tok::greater_greater)
    return (GreaterThanIsOperator || !CPlusPlus11) ? prec::Shift
                                                   : prec::Unknown;
  // Guards the index below: NUM_TOKENS is one past the last slot.
  if (Kind >= tok::NUM_TOKENS)
    return prec::Unknown;
  return static_cast<prec::Level>(LevelByKind[Kind]);
}

} // namespace quorl
