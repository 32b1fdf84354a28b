/*
 * Checks that Optional creates, copies and destroys its payload at the right moments. Counted
 * tracks live objects and destructor runs in statics, which are reset before use, and Live must be
 * back at zero once the Optionals leave scope. Other tests cover default values, comparisons and
 * the layout for trivial payloads.
 */
#include "support/Optional.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

using namespace oxil;

namespace {

struct Counted {
  static int Live, Destroyed;
  int V;
  explicit Counted(int V) : V(V) { ++Live; }
  Counted(const Counted &O) : V(O.V) { ++Live; }
  // The source keeps its value and still counts as live, so an Optional that was moved from holds
  // an object until it is reset or destroyed.
  Counted(Counted &&O) : V(O.V) { ++Live; }
  Counted &operator=(const Counted &) = default;
  ~Counted() {
    --Live;
    ++Destroyed;
  }
};
int Counted::Live = 0;
int Counted::Destroyed = 0;

TEST(OptionalTest, ResetRunsTheDestructorOnce) {
  Counted::Live = Counted::Destroyed = 0;
  {
    Optional<Counted> O;
    O.reset(); // empty: nothing happens
    EXPECT_EQ(0, Counted::Destroyed);
    O.emplace(3);
    EXPECT_EQ(1, Counted::Live);
    EXPECT_EQ(3, O->V);
    O.reset();
    EXPECT_EQ(1, Counted::Destroyed);
    EXPECT_FALSE(O.hasValue());
    O.reset();
    EXPECT_EQ(1, Counted::Destroyed);
    // The temporary's destructor also adds to Destroyed, so from here on only Live is checked.
    O = Counted(4);
  }
  EXPECT_EQ(0, Counted::Live);
}

TEST(OptionalTest, CopyMoveAndAssign) {
  Counted::Live = 0;
  {
    Optional<Counted> A(Counted(1)), B, C(A);
    EXPECT_EQ(1, C->V);
    B = A;
    EXPECT_EQ(1, B->V);
    A = None;
    EXPECT_FALSE(A);
    B = A; // assigning empty destroys the value
    EXPECT_FALSE(B);
    Optional<Counted> D(std::move(C));
    EXPECT_EQ(1, D->V);
    EXPECT_EQ(2, Counted::Live); // C keeps its moved-from value, D its own
  }
  EXPECT_EQ(0, Counted::Live);
}

TEST(OptionalTest, ValuesAndComparisons) {
  Optional<std::string> S;
  EXPECT_EQ("dflt", S.getValueOr("dflt"));
  EXPECT_TRUE(S == None);
  S = std::string("x");
  EXPECT_EQ("x", S.getValueOr("dflt"));
  EXPECT_TRUE(S != None);
  EXPECT_TRUE(S == std::string("x"));
  EXPECT_TRUE(S == Optional<std::string>("x"));
  EXPECT_TRUE(S != Optional<std::string>());
  EXPECT_EQ(Optional<int>(), Optional<int>());
}

// Whether Optional is trivially copyable depends on its payload: int and pointers keep it so,
// std::string does not. With a 4-byte int the whole takes 8 bytes, as the flag is padded to the
// alignment of int.
TEST(OptionalTest, TrivialPayloadStaysTrivial) {
  static_assert(std::is_trivially_copyable<Optional<int>>::value, "");
  static_assert(std::is_trivially_copyable<Optional<void *>>::value, "");
  static_assert(!std::is_trivially_copyable<Optional<std::string>>::value,
                "");
  Optional<int> A = 5, B;
  B = A;
  EXPECT_EQ(5, *B);
  // The flag follows the storage of the value.
  EXPECT_EQ(sizeof(int) + 4, sizeof(Optional<int>));
}

} // namespace
