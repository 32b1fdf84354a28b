/*
 * Checks a pointer vector that is one word in size and moves to a heap vector when a second
 * element arrives. The tests use holdsVector and data to tell the two forms apart, and compare
 * contents through elements. They also cover which form remains after clearing and assigning.
 */
#include "support/TinyPtrVector.h"

#include <gtest/gtest.h>

#include <vector>

using namespace oxil;

namespace {

// The alignment keeps the low three bits of an Item's address zero, which leaves room for tag bits
// in a pointer.
struct alignas(8) Item {
  int V;
};

template <typename T> std::vector<Item *> elements(const T &V) {
  return std::vector<Item *>(V.begin(), V.end());
}

TEST(TinyPtrVectorTest, OneElementLivesInTheWord) {
  Item A{1}, B{2}, C{3};
  TinyPtrVector<Item *> V;
  EXPECT_TRUE(V.empty());
  EXPECT_EQ(nullptr, V.data());
  EXPECT_TRUE(V.begin() == V.end());

  V.push_back(&A);
  EXPECT_FALSE(V.holdsVector());
  EXPECT_EQ(1u, V.size());
  // The single element is the union word inside the object itself.
  const char *Obj = reinterpret_cast<const char *>(&V);
  const char *Data = reinterpret_cast<const char *>(V.data());
  EXPECT_TRUE(Data >= Obj && Data < Obj + sizeof(V));
  EXPECT_EQ((std::vector<Item *>{&A}), elements(V));
  EXPECT_EQ(sizeof(void *), sizeof(V));

  V.push_back(&B);
  EXPECT_TRUE(V.holdsVector());
  V.push_back(&C);
  EXPECT_EQ((std::vector<Item *>{&A, &B, &C}), elements(V));
  EXPECT_EQ(&B, V[1]);
  EXPECT_EQ(&C, V.back());
  EXPECT_EQ(&A, V.front());
}

TEST(TinyPtrVectorTest, ClearKeepsTheHeapVectorForReuse) {
  Item A{1}, B{2}, C{3};
  TinyPtrVector<Item *> V;
  V.push_back(&A);
  V.push_back(&B);
  // Taken while the heap vector exists, to show after clear and push_back that its storage was
  // used again.
  const Item *const *Before = V.data();
  V.clear();
  EXPECT_TRUE(V.empty());
  EXPECT_EQ(0u, V.size());
  EXPECT_TRUE(V.holdsVector());
  V.push_back(&C);
  EXPECT_EQ(1u, V.size());
  EXPECT_EQ(Before, V.data()); // the same vector, not a new one
  EXPECT_EQ((std::vector<Item *>{&C}), elements(V));

  // A vector that never grew past one element has no heap vector to keep, so clear leaves it in
  // the small form.
  TinyPtrVector<Item *> One(&A);
  One.clear();
  EXPECT_TRUE(One.empty());
  EXPECT_FALSE(One.holdsVector());
}

TEST(TinyPtrVectorTest, CopyMoveEraseAndPop) {
  Item A{1}, B{2}, C{3};
  TinyPtrVector<Item *> V;
  V.push_back(&A);
  V.push_back(&B);
  V.push_back(&C);
  TinyPtrVector<Item *> Copy(V);
  EXPECT_EQ(elements(V), elements(Copy));
  EXPECT_NE(V.data(), Copy.data()); // deep copy
  TinyPtrVector<Item *> Moved(std::move(Copy));
  // Reads the source after the move on purpose: it must be left empty.
  EXPECT_TRUE(Copy.empty());
  EXPECT_EQ(3u, Moved.size());
  Moved.erase(Moved.begin() + 1);
  EXPECT_EQ((std::vector<Item *>{&A, &C}), elements(Moved));
  Moved.pop_back();
  EXPECT_EQ((std::vector<Item *>{&A}), elements(Moved));

  TinyPtrVector<Item *> Single(&B);
  Single.erase(Single.begin());
  EXPECT_TRUE(Single.empty());
  Single = V;
  EXPECT_EQ(3u, Single.size());
  // Single holds three elements in a heap vector here. Assigning from a one-element temporary must
  // return it to the small form.
  Single = TinyPtrVector<Item *>(&C);
  EXPECT_EQ((std::vector<Item *>{&C}), elements(Single));
  EXPECT_FALSE(Single.holdsVector());
}

} // namespace
