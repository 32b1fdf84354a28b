//===- ParenStackTest.cpp - The shared bracket-level stack ----------------===//
//
// The stack of a line state shares its levels between copies. Checked
// against plain vectors of levels: random pushes, pops, copies and changes
// on a family of stacks that share entries, with every stack's levels and
// the order between stacks compared after each step.
//
//===----------------------------------------------------------------------===//

#include "format/ContinuationIndenter.h"

#include "gtest/gtest.h"

#include <algorithm>
#include <random>
#include <vector>

using namespace quorl::format;

namespace {

using Model = std::vector<ParenState>;

ParenState level(unsigned Indent) {
  return ParenState(nullptr, Indent, Indent, false, false);
}

// Every field, also those the order leaves out.
bool sameLevel(const ParenState &A, const ParenState &B) {
  return A.compare(B) == 0 && A.Tok == B.Tok &&
         A.NestedNameSpecifierContinuation ==
             B.NestedNameSpecifierContinuation &&
         A.NoLineBreakInOperand == B.NoLineBreakInOperand &&
         A.AlignColons == B.AlignColons &&
         A.ObjCSelectorNameFound == B.ObjCSelectorNameFound &&
         A.HasMultipleNestedBlocks == B.HasMultipleNestedBlocks &&
         A.IsInsideObjCArrayLiteral == B.IsInsideObjCArrayLiteral &&
         A.BreakBeforeParameter == B.BreakBeforeParameter &&
         A.NoLineBreak == B.NoLineBreak;
}

::testing::AssertionResult matches(const ParenStack &S, const Model &M) {
  if (S.size() != M.size())
    return ::testing::AssertionFailure()
           << "size " << S.size() << " instead of " << M.size();
  for (unsigned I = 0; I != M.size(); ++I)
    if (!sameLevel(S[I], M[I]))
      return ::testing::AssertionFailure() << "level " << I << " differs";
  // The walk from the top sees the same levels.
  ParenStack::Cursor C(S);
  for (unsigned I = M.size(); I-- > 0; C.next())
    if (!C.get() || !sameLevel(*C.get(), M[I]))
      return ::testing::AssertionFailure() << "cursor differs at " << I;
  if (C.get())
    return ::testing::AssertionFailure() << "cursor walks past the bottom";
  return ::testing::AssertionSuccess();
}

int modelCompare(const Model &A, const Model &B) {
  if (std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end()))
    return -1;
  if (std::lexicographical_compare(B.begin(), B.end(), A.begin(), A.end()))
    return 1;
  return 0;
}

// Changes one field of a level; the small value range makes equal levels
// (and so equivalent stacks) common.
void change(ParenState &P, unsigned Field, unsigned Value) {
  switch (Field % 7) {
  case 0: P.Indent = Value; break;
  case 1: P.LastSpace = Value; break;
  case 2: P.BreakBeforeParameter = Value & 1; break;
  case 3: P.NoLineBreak = Value & 1; break;
  case 4: P.NestedBlockInlined = Value & 1; break;
  case 5: P.NoLineBreakInOperand = Value & 1; break; // outside the order
  case 6: P.VariablePos = Value; break;
  }
}

TEST(ParenStackTest, BehavesLikeAVectorWhileCopiesShareLevels) {
  std::mt19937 Random(20261227);
  const unsigned NumStacks = 6;
  std::vector<ParenStack> Stacks(NumStacks);
  std::vector<Model> Models(NumStacks);
  for (unsigned I = 0; I != NumStacks; ++I) {
    Stacks[I].push_back(level(0));
    Models[I].push_back(level(0));
  }

  for (unsigned Step = 0; Step != 20000; ++Step) {
    SCOPED_TRACE(::testing::Message() << "step " << Step);
    unsigned I = Random() % NumStacks, J = Random() % NumStacks;
    ParenStack &S = Stacks[I];
    Model &M = Models[I];
    unsigned Value = Random() % 3;
    switch (Random() % 10) {
    case 0:
    case 1: // deep stacks make the sharing matter; bounded to keep the
            // checks after each step quick
      if (M.size() < 48) {
        S.push_back(level(Value));
        M.push_back(level(Value));
      }
      break;
    case 2:
      if (M.size() > 1) {
        S.pop_back();
        M.pop_back();
      }
      break;
    case 3:
      S = Stacks[J];
      M = Models[J];
      break;
    case 4: {
      unsigned Index = Random() % M.size(), Field = Random();
      change(S.edit(Index), Field, Value);
      change(M[Index], Field, Value);
      break;
    }
    case 5: {
      unsigned Field = Random();
      change(S.back(), Field, Value);
      change(M.back(), Field, Value);
      break;
    }
    case 6:
      S.setBreakBeforeParameterBelowTop();
      for (unsigned K = 0; K + 1 < M.size(); ++K)
        M[K].BreakBeforeParameter = true;
      break;
    case 7:
      S.setNoLineBreakBelowTop();
      for (unsigned K = 0; K + 1 < M.size(); ++K)
        M[K].NoLineBreak = true;
      break;
    case 8:
      S.setBreakBeforeParameterOnAll();
      for (ParenState &P : M)
        P.BreakBeforeParameter = true;
      break;
    case 9: { // a copy that lives and changes only briefly
      ParenStack Copy = S;
      Copy.push_back(level(Value));
      Copy.setNoLineBreakBelowTop();
      break;
    }
    }
    for (unsigned K = 0; K != NumStacks; ++K)
      ASSERT_TRUE(matches(Stacks[K], Models[K])) << "stack " << K;
    EXPECT_EQ(modelCompare(Models[I], Models[J]), Stacks[I].compare(Stacks[J]))
        << "stacks " << I << " and " << J;
    // The cheaper order has the same equivalent stacks.
    int Cheap = Stacks[I].compareInnermostFirst(Stacks[J]);
    EXPECT_EQ(modelCompare(Models[I], Models[J]) == 0, Cheap == 0)
        << "stacks " << I << " and " << J;
    EXPECT_EQ(-Cheap, Stacks[J].compareInnermostFirst(Stacks[I]));
  }
}

TEST(ParenStackTest, ChangingACopyLeavesTheOriginal) {
  ParenStack Original;
  for (unsigned I = 0; I != 5; ++I)
    Original.push_back(level(I));
  ParenStack Copy = Original;

  Copy.edit(1).Indent = 40;
  Copy.setBreakBeforeParameterBelowTop();
  Copy.pop_back();
  Copy.back().LastSpace = 41;

  EXPECT_EQ(1u, Original[1].Indent);
  EXPECT_EQ(3u, Original[3].LastSpace);
  for (unsigned I = 0; I != 5; ++I)
    EXPECT_FALSE(Original[I].BreakBeforeParameter) << I;
  EXPECT_EQ(40u, Copy[1].Indent);
  EXPECT_TRUE(Copy.beforeBack().BreakBeforeParameter);
  EXPECT_EQ(41u, Copy.back().LastSpace);
  EXPECT_EQ(4u, Copy.size());
}

TEST(ParenStackTest, ClearingAFlagBelowIsSeenByTheNextSetAll) {
  // Once every level has the flag, clearing it on a deep level must not let
  // the next set-all walk stop above that level.
  ParenStack S;
  for (unsigned I = 0; I != 4; ++I)
    S.push_back(level(I));
  S.setBreakBeforeParameterBelowTop();
  ParenStack Shared = S; // the entries are shared now
  S.edit(0).BreakBeforeParameter = false;
  S.push_back(level(9));
  S.setBreakBeforeParameterBelowTop();
  for (unsigned I = 0; I + 1 < S.size(); ++I)
    EXPECT_TRUE(S[I].BreakBeforeParameter) << I;
  EXPECT_TRUE(Shared[0].BreakBeforeParameter);
}

} // namespace
