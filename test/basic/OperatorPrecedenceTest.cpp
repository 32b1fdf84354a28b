/*
 * Pins the precedence level that getBinOpPrecedence gives to tokens, as two tables. The first
 * holds tokens whose level must not depend on the two flags, the second the tokens starting with a
 * greater sign, whose level does. A failing row prints its token name and flags.
 */
#include "basic/OperatorPrecedence.h"

#include <gtest/gtest.h>

using namespace quorl;

namespace {

TEST(OperatorPrecedenceTest, Levels) {
  struct Row {
    tok::TokenKind Kind;
    // Held as a plain number, so renumbering the levels fails the test even if their order stays
    // the same.
    unsigned Level;
  };
  // A higher number binds tighter: percent at 14 groups before minus at 13. Tokens that are no
  // binary operator here, such as arrow, period and identifier, give 0.
  const Row Rows[] = {
      {tok::comma, 1},          {tok::equal, 2},
      {tok::pipe_equal, 2},     {tok::less_less_equal, 2},
      {tok::question, 3},       {tok::pipe_pipe, 4},
      {tok::ampersand_ampersand, 5}, {tok::caret_caret, 5},
      {tok::pipe, 6},           {tok::caret, 7},
      {tok::ampersand, 8},      {tok::exclaim_equal, 9},
      {tok::equal_equal, 9},    {tok::less, 10},
      {tok::greater_equal, 10}, {tok::less_equal_greater, 11},
      {tok::less_less, 12},     {tok::minus, 13},
      {tok::percent, 14},       {tok::period_star, 15},
      {tok::arrow_star, 15},    {tok::arrow, 0},
      {tok::period, 0},         {tok::identifier, 0},
      {tok::less_less_less, 0}, {tok::keyword_return, 0},
  };
  for (const Row &R : Rows)
    for (bool G : {false, true})
      for (bool Cxx11 : {false, true})
        EXPECT_EQ(R.Level, static_cast<unsigned>(
                               getBinOpPrecedence(R.Kind, G, Cxx11)))
            << tok::getTokenName(R.Kind) << " " << G << Cxx11;
}

// Inside a template argument list a greater sign may close the list instead of comparing, which
// the caller says by passing false for GreaterIsOperator.
TEST(OperatorPrecedenceTest, GreaterDependsOnFlags) {
  struct Row {
    tok::TokenKind Kind;
    bool GreaterIsOperator, Cxx11;
    prec::Level Level;
  };
  // With false, a single greater sign is Unknown in either language mode. The double one is
  // Unknown only when C++11 is on too, because since then it can close two lists at once.
  const Row Rows[] = {
      {tok::greater, true, true, prec::Relational},
      {tok::greater, true, false, prec::Relational},
      {tok::greater, false, true, prec::Unknown},
      {tok::greater, false, false, prec::Unknown},
      {tok::greater_greater, true, true, prec::Shift},
      {tok::greater_greater, true, false, prec::Shift},
      {tok::greater_greater, false, false, prec::Shift},
      {tok::greater_greater, false, true, prec::Unknown},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Level,
              getBinOpPrecedence(R.Kind, R.GreaterIsOperator, R.Cxx11))
        << tok::getTokenName(R.Kind) << " " << R.GreaterIsOperator << R.Cxx11;
}

} // namespace
