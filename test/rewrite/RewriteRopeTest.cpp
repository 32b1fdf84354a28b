/*
 * Checks RewriteRope, a text held as a sequence of pieces that point into shared character
 * buffers. The helpers read a rope back either as one string or piece by piece, so tests can check
 * the content and also how it is divided. Fixed cases cover piece boundaries, buffer sharing and
 * reuse after erasing; a random run applies the same edits to a std::string and compares.
 */
#include "rewrite/RewriteRope.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace quorl;

namespace {

std::string text(const RewriteRope &R) {
  std::string Out;
  for (RewriteRope::iterator I = R.begin(), E = R.end(); I != E;
       I.MoveToNextPiece())
    Out += I.piece().str();
  return Out;
}

std::vector<std::string> pieces(const RewriteRope &R) {
  std::vector<std::string> Out;
  for (RewriteRope::iterator I = R.begin(), E = R.end(); I != E;
       I.MoveToNextPiece())
    Out.push_back(I.piece().str());
  return Out;
}

void insert(RewriteRope &R, unsigned Offset, const std::string &S) {
  R.insert(Offset, S.data(), S.data() + S.size());
}

TEST(RewriteRopeTest, AssignInsertErase) {
  RewriteRope R;
  EXPECT_EQ("", text(R));
  std::string Base = "hello world";
  R.assign(Base.data(), Base.data() + Base.size());
  insert(R, 5, ",");
  insert(R, 0, ">> ");
  EXPECT_EQ(">> hello, world", text(R));
  // Offsets count in the current text: 3 to 8 hold "hello,", and the blank after it stays, hence
  // two blanks in the result.
  R.erase(3, 6);
  EXPECT_EQ(">>  world", text(R));
  EXPECT_EQ(9u, R.size());
  // Erasing inside one piece leaves its two ends.
  RewriteRope S;
  insert(S, 0, "abcdefgh");
  S.erase(2, 3);
  EXPECT_EQ((std::vector<std::string>{"ab", "fgh"}), pieces(S));
  // Byte-wise iteration sees the same text.
  std::string Bytes;
  for (RewriteRope::iterator I = S.begin(), E = S.end(); I != E; ++I)
    Bytes += *I;
  EXPECT_EQ("abfgh", Bytes);
}

TEST(RewriteRopeTest, ChunkSharing) {
  RewriteRope R;
  std::string Small(100, 's');
  RopePiece A = R.MakeRopeString(Small.data(), Small.data() + 100);
  RopePiece B = R.MakeRopeString(Small.data(), Small.data() + 100);
  // Equal buffer pointers with starts 0 and 100 show that both texts were copied one after the
  // other into one chunk, even though their content is the same.
  EXPECT_EQ(A.StrData.get(), B.StrData.get());
  EXPECT_EQ(0u, A.StartOffs);
  EXPECT_EQ(100u, B.StartOffs);
  std::string Large(4081, 'L');
  RopePiece C = R.MakeRopeString(Large.data(), Large.data() + Large.size());
  EXPECT_NE(A.StrData.get(), C.StrData.get());
  EXPECT_EQ(4081u, C.size());
  // The current chunk keeps serving small texts after a large one.
  RopePiece D = R.MakeRopeString(Small.data(), Small.data() + 10);
  EXPECT_EQ(A.StrData.get(), D.StrData.get());
  EXPECT_EQ(200u, D.StartOffs);
  // A text that does not fit the rest of the chunk starts a new one.
  std::string Fill(3900, 'f');
  // The chunk already holds 100 + 100 + 10 characters, so this text would end at 4110.
  RopePiece F = R.MakeRopeString(Fill.data(), Fill.data() + Fill.size());
  EXPECT_NE(A.StrData.get(), F.StrData.get());
  EXPECT_EQ(0u, F.StartOffs);
}

TEST(RewriteRopeTest, InsertAfterErasingEverything) {
  RewriteRope R;
  for (int I = 0; I != 40; ++I)
    insert(R, R.size(), "piece");
  R.erase(0, R.size());
  EXPECT_EQ(0u, R.size());
  insert(R, 0, "again");
  EXPECT_EQ("again", text(R));
}

TEST(RewriteRopeTest, ManyPiecesSplitLeaves) {
  RewriteRope R;
  std::string Model;
  for (int I = 0; I != 17; ++I) {
    std::string S(1, char('a' + I));
    insert(R, R.size(), S);
    Model += S;
  }
  EXPECT_EQ(Model, text(R));
  // Appended texts stay separate pieces, even at one character each.
  EXPECT_EQ(17u, pieces(R).size());
}

TEST(RewriteRopeTest, RandomEditsAgainstString) {
  for (unsigned Seed = 1; Seed <= 30; ++Seed) {
    std::mt19937 Rng(Seed);
    RewriteRope R;
    std::string Model;
    std::string Initial(Rng() % 3000, 'x');
    for (char &C : Initial)
      C = char('a' + Rng() % 26);
    R.assign(Initial.data(), Initial.data() + Initial.size());
    Model = Initial;
    for (int Step = 0; Step != 400; ++Step) {
      // An empty model always takes the insertion branch, which keeps the modulo in the other
      // branch from dividing by zero. Otherwise two steps in three insert, so the text tends to
      // grow.
      if (Model.empty() || Rng() % 3) {
        unsigned Offset = Rng() % (Model.size() + 1);
        // Every fifth seed also draws texts longer than the 4081 characters that got a buffer of
        // their own above.
        std::string S(Rng() % (Seed % 5 == 0 ? 6000 : 40) + 1, 'y');
        for (char &C : S)
          C = char('A' + Rng() % 26);
        insert(R, Offset, S);
        Model.insert(Offset, S);
      } else {
        unsigned Offset = Rng() % Model.size();
        // The length may be zero or reach exactly to the end.
        unsigned Len = Rng() % (Model.size() - Offset + 1);
        R.erase(Offset, Len);
        Model.erase(Offset, Len);
      }
      // Sizes are compared at each step, the whole text only at every 25th, as that walks all
      // pieces.
      ASSERT_EQ(Model.size(), R.size()) << "seed " << Seed << " step " << Step;
      if (Step % 25 == 0) {
        ASSERT_EQ(Model, text(R)) << "seed " << Seed << " step " << Step;
      }
    }
    ASSERT_EQ(Model, text(R)) << "seed " << Seed;
    R.clear();
    EXPECT_EQ("", text(R));
    EXPECT_EQ(0u, R.size());
  }
}

} // namespace
