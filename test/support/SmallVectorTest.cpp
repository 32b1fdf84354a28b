/*
 * Tests a vector with inline storage, and the string built on it, for contents, capacity, element
 * lifetime and use of its own elements as arguments. Trivially copyable and general element types
 * grow by different rules, so many cases run once with int and once with Counted, whose static
 * counters expose leaked or doubly destroyed elements. The fixture resets those counters before
 * each test and expects no live instance after it. A randomised run applies the same operations to
 * a std::vector and compares the two after each step.
 */
#include "support/SmallString.h"
#include "support/SmallVector.h"

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <vector>

using namespace oxil;

namespace {

/// An element of the general class that counts its live instances and
/// records the order of destruction.
struct Counted {
  // Shared by all instances and reset by the fixture. Each constructor adds one and the destructor
  // takes one away, so a balanced test ends at zero.
  static int Live;
  static std::vector<int> Destroyed;
  int Value;

  Counted(int V = 0) : Value(V) { ++Live; }
  Counted(const Counted &O) : Value(O.Value) { ++Live; }
  Counted(Counted &&O) : Value(O.Value) {
    // Marks the source as moved from, so an element read after its value was taken shows up as -1
    // in values().
    O.Value = -1;
    ++Live;
  }
  Counted &operator=(const Counted &O) {
    Value = O.Value;
    return *this;
  }
  Counted &operator=(Counted &&O) {
    Value = O.Value;
    O.Value = -1;
    return *this;
  }
  ~Counted() {
    --Live;
    // Logs the value held at the time of destruction, so the moved-from leftovers of a growth or a
    // shift appear here too, as -1.
    Destroyed.push_back(Value);
  }
  bool operator==(const Counted &O) const { return Value == O.Value; }
};
int Counted::Live = 0;
std::vector<int> Counted::Destroyed;

// If Counted became trivially copyable, the tests below would take the other growth and copy path
// and no longer cover constructors and destructors.
static_assert(!std::is_trivially_copyable<Counted>::value, "general class");

class SmallVectorTest : public ::testing::Test {
protected:
  void SetUp() override {
    Counted::Live = 0;
    Counted::Destroyed.clear();
  }
  // Runs after the locals of the test body are gone, so a positive count means a leaked element
  // and a negative one an element destroyed twice.
  void TearDown() override { EXPECT_EQ(0, Counted::Live); }
};

template <typename VecT> std::vector<int> values(const VecT &V) {
  std::vector<int> Out;
  for (const auto &E : V)
    Out.push_back(static_cast<int>(E.Value));
  return Out;
}

/// Capacities seen while pushing one element at a time.
template <typename T, unsigned N> std::vector<size_t> growthSteps(size_t Count) {
  SmallVector<T, N> V;
  // Starts with the inline capacity and then records changes, so the list holds each distinct
  // capacity once, in order.
  std::vector<size_t> Caps{V.capacity()};
  for (size_t I = 0; I != Count; ++I) {
    V.push_back(T());
    if (V.capacity() != Caps.back())
      Caps.push_back(V.capacity());
  }
  return Caps;
}

TEST_F(SmallVectorTest, GrowthSizes) {
  // Trivially copyable: 2C + 1. General: next power of two above C + 2.
  EXPECT_EQ((std::vector<size_t>{4, 9, 19, 39}), (growthSteps<void *, 4>(30)));
  // From no inline room the rule gives 2 * 0 + 1 = 1, then 3, 7 and 15, which is enough for ten
  // elements.
  EXPECT_EQ((std::vector<size_t>{0, 1, 3, 7, 15}), (growthSteps<int, 0>(10)));
  EXPECT_EQ((std::vector<size_t>{4, 8, 16, 32}),
            (growthSteps<std::string, 4>(20)));
  // Strictly above C + 2: from 0 the bound is 2, which gives 4; from 4 it is 6, which gives 8;
  // from 8 it is 10, which gives 16.
  EXPECT_EQ((std::vector<size_t>{0, 4, 8, 16, 32}),
            (growthSteps<std::string, 0>(20)));
  EXPECT_EQ((std::vector<size_t>{1, 4, 8}), (growthSteps<std::string, 1>(5)));
  // Shows that the comparison is strict: C + 2 is 4, itself a power of two, and the result is 8.
  EXPECT_EQ((std::vector<size_t>{2, 8, 16}), (growthSteps<std::string, 2>(9)));
  // A pair of trivial parts belongs to the general class.
  EXPECT_EQ((std::vector<size_t>{4, 8}),
            (growthSteps<std::pair<int, int>, 4>(5)));
}

TEST_F(SmallVectorTest, InlineUntilFull) {
  SmallVector<int, 4> V;
  EXPECT_TRUE(V.isSmall());
  for (int I = 0; I != 4; ++I)
    V.push_back(I);
  EXPECT_TRUE(V.isSmall());
  V.push_back(4);
  EXPECT_FALSE(V.isSmall());
  EXPECT_EQ((SmallVector<int, 4>{0, 1, 2, 3, 4}), V);
}

TEST_F(SmallVectorTest, ReserveAndAppendGrowToAtLeastRequest) {
  SmallVector<int, 2> V;
  // The growth rule alone would give 2 * 2 + 1 = 5, so the larger request decides the capacity.
  V.reserve(100);
  EXPECT_EQ(100u, V.capacity());
  SmallVector<Counted, 2> W;
  int Src[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  W.append(std::begin(Src), std::end(Src));
  // max(next power of two above 4, 11)
  EXPECT_EQ(11u, W.capacity());
}

TEST_F(SmallVectorTest, PushBackOwnElementWhenFull) {
  SmallVector<Counted, 2> V;
  V.push_back(Counted(1));
  V.push_back(Counted(2));
  // The argument refers into the inline storage that this growth leaves behind, so the element
  // must be copied before the old one is destroyed. Capacity becomes 8, so the next push of V[0]
  // runs with room to spare.
  V.push_back(V.back());
  V.push_back(V[0]);
  EXPECT_EQ((std::vector<int>{1, 2, 2, 1}), values(V));

  SmallVector<std::string, 1> S;
  // A hundred characters are too long for the string's own inline buffer, so a copy taken from a
  // destroyed element would likely show.
  S.push_back(std::string(100, 'x'));
  S.push_back(S.back());
  S.emplace_back(S[0]);
  EXPECT_EQ(3u, S.size());
  for (const std::string &E : S)
    EXPECT_EQ(std::string(100, 'x'), E);

  // A trivially copyable type takes the other growth path, where the argument must also outlast
  // the move to a new block.
  struct Big {
    char Bytes[64];
  };
  SmallVector<Big, 1> B;
  B.push_back(Big{{'q'}});
  B.push_back(B.back());
  EXPECT_EQ('q', B[1].Bytes[0]);
}

TEST_F(SmallVectorTest, InsertOwnElement) {
  // Each case inserts V[From] at position At; with and without room.
  struct Row {
    unsigned Reserve;
    size_t At, From;
    std::vector<int> Expected;
  };
  // Three elements fill the inline room, so a Reserve of 0 forces growth and 8 leaves space for
  // shifting in place. In row {8, 0, 2} the shift moves the source from index 2 to index 3 before
  // the hole is filled, and the inserted value must still be 2.
  const Row Rows[] = {
      {0, 0, 2, {2, 0, 1, 2}},  // full: grows, element after the position
      {0, 1, 0, {0, 0, 1, 2}},  // full: element before the position
      {0, 0, 0, {0, 0, 1, 2}},  // full: the element at the position
      {8, 0, 2, {2, 0, 1, 2}},  // room: the element is shifted first
      {8, 1, 1, {0, 1, 1, 2}},
      {8, 2, 0, {0, 1, 0, 2}},
  };
  for (const Row &R : Rows) {
    SmallVector<Counted, 3> V;
    V.reserve(R.Reserve);
    for (int I = 0; I != 3; ++I)
      V.emplace_back(I);
    auto It = V.insert(V.begin() + R.At, V[R.From]);
    // begin() is read again after the insert, because growth moves the elements to another block.
    EXPECT_EQ(V.begin() + R.At, It);
    EXPECT_EQ(R.Expected, values(V)) << "at " << R.At << " from " << R.From;

    SmallVector<int, 3> T{0, 1, 2};
    T.reserve(R.Reserve);
    T.insert(T.begin() + R.At, T[R.From]);
    EXPECT_EQ(R.Expected, std::vector<int>(T.begin(), T.end()));
  }
}

TEST_F(SmallVectorTest, InsertRangeMatchesOneByOne) {
  // 2 into 5 elements at 1: enough elements follow; 5 at 1: fewer follow.
  for (size_t K : {0u, 1u, 2u, 4u, 5u, 9u}) {
    for (size_t At = 0; At <= 5; ++At) {
      // Five elements in an inline room of 4 bring the capacity to 8. Ranges of up to 2 then fit
      // in place, while 4 or more force a new block.
      SmallVector<Counted, 4> Range, Fast, Slow;
      for (int I = 0; I != 5; ++I) {
        Fast.emplace_back(I);
        Slow.emplace_back(I);
      }
      for (size_t I = 0; I != K; ++I)
        Range.emplace_back(100 + static_cast<int>(I));
      auto It = Fast.insert(Fast.begin() + At, Range.begin(), Range.end());
      EXPECT_EQ(Fast.begin() + At, It);
      for (size_t I = 0; I != K; ++I)
        Slow.insert(Slow.begin() + At + I, Range[I]);
      EXPECT_EQ(values(Slow), values(Fast)) << "K " << K << " at " << At;

      SmallVector<int, 4> TFast{0, 1, 2, 3, 4};
      std::vector<int> Ints;
      for (size_t I = 0; I != K; ++I)
        Ints.push_back(100 + static_cast<int>(I));
      TFast.insert(TFast.begin() + At, Ints.begin(), Ints.end());
      EXPECT_EQ(values(Slow), std::vector<int>(TFast.begin(), TFast.end()));
    }
  }
}

TEST_F(SmallVectorTest, InsertCopies) {
  SmallVector<Counted, 4> V;
  for (int I = 0; I != 5; ++I)
    V.emplace_back(I);
  // Size 5 plus 2 fits in the capacity of 8, so V[4] itself is shifted while it serves as the
  // argument.
  V.insert(V.begin() + 1, 2, V[4]);
  EXPECT_EQ((std::vector<int>{0, 4, 4, 1, 2, 3, 4}), values(V));
  // Size 7 plus 4 exceeds 8, so this call grows instead, and V[0] sits in the block being
  // replaced.
  V.insert(V.begin() + 5, 4, V[0]);
  EXPECT_EQ((std::vector<int>{0, 4, 4, 1, 2, 0, 0, 0, 0, 3, 4}), values(V));
}

TEST_F(SmallVectorTest, EraseAndClear) {
  SmallVector<Counted, 4> V;
  for (int I = 0; I != 6; ++I)
    V.emplace_back(I);
  auto It = V.erase(V.begin() + 2);
  EXPECT_EQ(V.begin() + 2, It);
  EXPECT_EQ((std::vector<int>{0, 1, 3, 4, 5}), values(V));
  // The range is half open: it removes indexes 1 and 2, which hold the values 1 and 3, and leaves
  // 0, 4 and 5.
  V.erase(V.begin() + 1, V.begin() + 3);
  EXPECT_EQ((std::vector<int>{0, 4, 5}), values(V));
  size_t Cap = V.capacity();
  // The erasures above have already logged destroyed elements, so the log is emptied to show clear
  // alone.
  Counted::Destroyed.clear();
  V.clear();
  // Last to first; the storage stays.
  EXPECT_EQ((std::vector<int>{5, 4, 0}), Counted::Destroyed);
  EXPECT_EQ(Cap, V.capacity());
}

TEST_F(SmallVectorTest, DestructionOrder) {
  {
    SmallVector<Counted, 2> V;
    for (int I = 0; I != 3; ++I)
      V.emplace_back(I);
    // Making room for the third element destroyed the first two in the inline storage. Emptying
    // the log leaves just what the end of the scope destroys.
    Counted::Destroyed.clear();
  }
  EXPECT_EQ((std::vector<int>{2, 1, 0}), Counted::Destroyed);
}

TEST_F(SmallVectorTest, MoveConstruction) {
  SmallVector<Counted, 4> Inline;
  Inline.emplace_back(1);
  Inline.emplace_back(2);
  SmallVector<Counted, 4> FromInline(std::move(Inline));
  EXPECT_EQ((std::vector<int>{1, 2}), values(FromInline));
  EXPECT_TRUE(Inline.empty());
  EXPECT_TRUE(FromInline.isSmall());

  SmallVector<Counted, 2> Heap;
  for (int I = 0; I != 5; ++I)
    Heap.emplace_back(I);
  // The address and the live count are taken before the move, because afterwards Heap no longer
  // refers to the block.
  const Counted *Block = Heap.data();
  int LiveBefore = Counted::Live;
  SmallVector<Counted, 2> FromHeap(std::move(Heap));
  // The block is taken, not copied.
  EXPECT_EQ(Block, FromHeap.data());
  EXPECT_EQ(LiveBefore, Counted::Live);
  EXPECT_TRUE(Heap.empty());
  EXPECT_TRUE(Heap.isSmall());
  // The inline room is usable again.
  EXPECT_EQ(2u, Heap.capacity());
  Heap.emplace_back(9);
  EXPECT_TRUE(Heap.isSmall());
  EXPECT_EQ((std::vector<int>{9}), values(Heap));
}

TEST_F(SmallVectorTest, MoveAssignment) {
  SmallVector<Counted, 2> Heap, Target;
  for (int I = 0; I != 5; ++I)
    Heap.emplace_back(I);
  Target.emplace_back(7);
  // Target's old element 7 has to be destroyed when the block is taken over; otherwise the
  // fixture's live count would not return to zero.
  Target = std::move(Heap);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), values(Target));
  EXPECT_TRUE(Heap.empty() && Heap.isSmall());
  EXPECT_EQ(2u, Heap.capacity());

  SmallVector<Counted, 4> Small, Big;
  Small.emplace_back(1);
  for (int I = 0; I != 3; ++I)
    Big.emplace_back(10 + I);
  // Both sides are inline, so the elements are moved one by one and the two surplus ones in Big
  // have to go.
  Big = std::move(Small);
  EXPECT_EQ((std::vector<int>{1}), values(Big));
  EXPECT_TRUE(Small.empty());

  // Moving onto itself must not release or empty the storage it is about to take.
  Target = std::move(Target);
  EXPECT_EQ(5u, Target.size());
}

TEST_F(SmallVectorTest, CopyAssignment) {
  SmallVector<Counted, 2> Ten, Three;
  for (int I = 0; I != 10; ++I)
    Ten.emplace_back(I);
  for (int I = 0; I != 3; ++I)
    Three.emplace_back(20 + I);
  size_t Cap = Ten.capacity();
  Counted::Destroyed.clear();
  Ten = Three;
  // The first three elements are assigned over in place, so just the 7 surplus ones are destroyed
  // and the block is kept.
  EXPECT_EQ(7u, Counted::Destroyed.size());
  EXPECT_EQ(Cap, Ten.capacity());
  EXPECT_EQ((std::vector<int>{20, 21, 22}), values(Ten));

  SmallVector<Counted, 2> Grown;
  Grown.emplace_back(5);
  // Three elements do not fit the inline room of 2, so this assignment has to grow the target.
  Grown = Ten;
  EXPECT_EQ((std::vector<int>{20, 21, 22}), values(Grown));
  Grown = Grown;
  EXPECT_EQ(3u, Grown.size());

  SmallVector<Counted, 8> Copy(Ten);
  EXPECT_EQ(values(Ten), values(Copy));
  EXPECT_TRUE(Copy.isSmall());
}

TEST_F(SmallVectorTest, ResizeValueInitialises) {
  SmallVector<int *, 2> P;
  // Just a non-null bit pattern to tell the old element from the new null ones; it is never
  // dereferenced.
  P.push_back(reinterpret_cast<int *>(0x10));
  P.resize(6);
  EXPECT_EQ(6u, P.size());
  for (size_t I = 1; I != 6; ++I)
    EXPECT_EQ(nullptr, P[I]);
  SmallVector<char, 2> C;
  C.resize(40);
  for (char Ch : C)
    EXPECT_EQ('\0', Ch);
  C.resize(3);
  EXPECT_EQ(3u, C.size());

  SmallVector<Counted, 2> V;
  V.resize(3);
  // An exact count also shows that any temporary used to fill the new elements is already gone.
  EXPECT_EQ(3, Counted::Live);
  V.resize(1);
  EXPECT_EQ(1, Counted::Live);
  V.resize(3, Counted(8));
  EXPECT_EQ((std::vector<int>{0, 8, 8}), values(V));
}

TEST_F(SmallVectorTest, Swap) {
  SmallVector<Counted, 2> A, B;
  A.emplace_back(1);
  for (int I = 0; I != 4; ++I)
    B.emplace_back(10 + I);
  // One side is inline and the other on the heap, with different lengths, so exchanging block
  // pointers alone would not do.
  A.swap(B);
  EXPECT_EQ((std::vector<int>{10, 11, 12, 13}), values(A));
  EXPECT_EQ((std::vector<int>{1}), values(B));
}

TEST_F(SmallVectorTest, PopBackValAndAssign) {
  SmallVector<std::string, 2> S{"a", "b", "c"};
  EXPECT_EQ("c", S.pop_back_val());
  EXPECT_EQ(2u, S.size());
  S.assign(5, "z");
  EXPECT_EQ((SmallVector<std::string, 2>{"z", "z", "z", "z", "z"}), S);
  S.assign({"q"});
  EXPECT_EQ(1u, S.size());
  // The value to repeat lives in S itself, so it has to be secured before assign drops the old
  // elements.
  S.assign(4, S[0]);
  EXPECT_EQ((SmallVector<std::string, 2>{"q", "q", "q", "q"}), S);
}

TEST_F(SmallVectorTest, SmallStringCStr) {
  SmallString<4> S(StringRef("abcd"));
  EXPECT_EQ(4u, S.capacity());
  // The four characters fill the inline room, so the terminator forces growth. It is not counted
  // in the size, which stays 4.
  const char *C = S.c_str();
  EXPECT_EQ(4u, S.size());
  EXPECT_GT(S.capacity(), 4u);
  EXPECT_STREQ("abcd", C);

  SmallString<8> T;
  EXPECT_STREQ("", T.c_str());
  T.append({StringRef("ab"), StringRef(""), StringRef("cde")});
  T += 'f';
  EXPECT_EQ("abcdef", T.str());
  EXPECT_TRUE(T.equals("abcdef"));
  EXPECT_EQ(2u, T.find("cd"));
  T = StringRef("xy");
  EXPECT_EQ("xy", std::string(T));
}

/// Random operations on a small vector and a standard vector side by side;
/// arguments are often elements of the vector itself.
template <typename T, unsigned N, typename MakeT>
void differential(unsigned Seed, MakeT Make) {
  std::mt19937 Gen(Seed);
  SmallVector<T, N> V;
  std::vector<T> Oracle;
  // Lists the operation numbers so far, with an "o" after those whose argument was an element of
  // the vector, so a failure can be followed step by step.
  std::string Trace;
  for (int Step = 0; Step != 3000; ++Step) {
    unsigned Op = Gen() % 11;
    size_t Size = Oracle.size();
    // Pos may equal Size, which inserts at the end; Other is a valid index whenever the vector is
    // not empty.
    size_t Pos = Size ? Gen() % (Size + 1) : 0;
    size_t Other = Size ? Gen() % Size : 0;
    bool Own = Size && Gen() % 2;
    T Fresh = Make(Gen());
    // Binds straight to the element inside V, with no copy, so growth or shifting can disturb it
    // during the call. The oracle's argument is a copy and cannot change that way.
    const T &Arg = Own ? V[Other] : Fresh;
    const T OracleArg = Own ? Oracle[Other] : Fresh;
    Trace += std::to_string(Op) + (Own ? "o " : " ");
    switch (Op) {
    case 0:
    case 1:
      V.push_back(Arg);
      Oracle.push_back(OracleArg);
      break;
    case 2:
      V.insert(V.begin() + Pos, Arg);
      Oracle.insert(Oracle.begin() + Pos, OracleArg);
      break;
    case 3: {
      size_t K = Gen() % 5;
      V.insert(V.begin() + Pos, K, Arg);
      Oracle.insert(Oracle.begin() + Pos, K, OracleArg);
      break;
    }
    case 4: {
      std::vector<T> Range;
      for (size_t I = 0, K = Gen() % 7; I != K; ++I)
        Range.push_back(Make(Gen()));
      V.insert(V.begin() + Pos, Range.begin(), Range.end());
      Oracle.insert(Oracle.begin() + Pos, Range.begin(), Range.end());
      break;
    }
    case 5:
      if (Size) {
        V.erase(V.begin() + Other);
        Oracle.erase(Oracle.begin() + Other);
      }
      break;
    case 6:
      if (Size > 20) {
        // Less than the current size, so this resize always shrinks.
        size_t NewSize = Gen() % Size;
        V.resize(NewSize);
        Oracle.resize(NewSize);
      }
      break;
    case 7: {
      size_t K = Gen() % 4;
      V.append(K, Arg);
      Oracle.insert(Oracle.end(), K, OracleArg);
      break;
    }
    case 8:
      V.emplace_back(Arg);
      Oracle.emplace_back(OracleArg);
      break;
    case 9: {
      // A round trip through copy construction and move assignment must leave the contents
      // unchanged, so the oracle is not touched.
      SmallVector<T, N> Copy(V);
      V = std::move(Copy);
      break;
    }
    case 10:
      if (Size > 30) {
        size_t From = Gen() % Size;
        // To can equal From, giving an empty range, and stays below Size, so the last element is
        // never part of it.
        size_t To = From + Gen() % (Size - From);
        V.erase(V.begin() + From, V.begin() + To);
        Oracle.erase(Oracle.begin() + From, Oracle.begin() + To);
      }
      break;
    }
    ASSERT_EQ(Oracle.size(), V.size()) << "seed " << Seed << " ops " << Trace;
    ASSERT_TRUE(std::equal(Oracle.begin(), Oracle.end(), V.begin()))
        << "seed " << Seed << " ops " << Trace;
    // Bounds the length. clear keeps V's capacity, so the following steps run with room until the
    // old capacity is passed.
    if (Oracle.size() > 200) {
      V.clear();
      Oracle.clear();
    }
  }
}

TEST_F(SmallVectorTest, MatchesStandardVector) {
  for (unsigned Seed = 1; Seed != 6; ++Seed) {
    differential<int, 3>(Seed, [](unsigned R) { return int(R % 1000); });
    differential<std::string, 3>(Seed, [](unsigned R) {
      // Long enough to live on the heap, so a stale reference shows.
      return std::string(20 + R % 5, char('a' + R % 26));
    });
    // With no inline room even the first element needs a block, and the fixture's live count
    // checks element lifetimes across the whole run.
    differential<Counted, 0>(Seed, [](unsigned R) { return Counted(R % 100); });
  }
}

} // namespace
