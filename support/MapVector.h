//===- MapVector.h - Map that remembers insertion order ---------*- C++ -*-===//
//
// A map that iterates in insertion order: an index map (DenseMap.h) from
// each key to its position, and a small vector of (key, value) pairs in the
// order the keys were first inserted.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_MAPVECTOR_H
#define OXIL_SUPPORT_MAPVECTOR_H

#include "support/DenseMap.h"
#include "support/SmallVector.h"

#include <cassert>
#include <iterator>
#include <utility>

namespace oxil {

template <typename KeyT, typename ValueT,
          typename MapType = DenseMap<KeyT, unsigned>,
          typename VectorType = SmallVector<std::pair<KeyT, ValueT>, 0>>
class MapVector {
  MapType Map;
  VectorType Vector;

public:
  using key_type = KeyT;
  using value_type = typename VectorType::value_type;
  using size_type = typename VectorType::size_type;
  using iterator = typename VectorType::iterator;
  using const_iterator = typename VectorType::const_iterator;
  using reverse_iterator = typename VectorType::reverse_iterator;
  using const_reverse_iterator = typename VectorType::const_reverse_iterator;

  size_type size() const { return Vector.size(); }
  bool empty() const { return Vector.empty(); }

  iterator begin() { return Vector.begin(); }
  const_iterator begin() const { return Vector.begin(); }
  iterator end() { return Vector.end(); }
  const_iterator end() const { return Vector.end(); }
  reverse_iterator rbegin() { return Vector.rbegin(); }
  const_reverse_iterator rbegin() const { return Vector.rbegin(); }
  reverse_iterator rend() { return Vector.rend(); }
  const_reverse_iterator rend() const { return Vector.rend(); }

  std::pair<KeyT, ValueT> &front() { return Vector.front(); }
  const std::pair<KeyT, ValueT> &front() const { return Vector.front(); }
  std::pair<KeyT, ValueT> &back() { return Vector.back(); }
  const std::pair<KeyT, ValueT> &back() const { return Vector.back(); }

  /// Gives up the pairs, in insertion order; the map is left empty.
  VectorType takeVector() {
    Map.clear();
    return std::move(Vector);
  }

  void clear() {
    Map.clear();
    Vector.clear();
  }

  /// The value for Key, inserting a value-initialised one when absent.
  ValueT &operator[](const KeyT &Key) {
    return insert(std::make_pair(Key, ValueT())).first->second;
  }

  /// The value for Key, or a value-initialised one when absent.
  ValueT lookup(const KeyT &Key) const {
    auto Pos = Map.find(Key);
    return Pos == Map.end() ? ValueT() : Vector[Pos->second].second;
  }

  /// Inserts KV at the end unless its key is present; a present key keeps
  /// its value and its position.
  std::pair<iterator, bool> insert(const std::pair<KeyT, ValueT> &KV) {
    auto Result = Map.insert(std::make_pair(KV.first, 0u));
    unsigned &I = Result.first->second;
    if (!Result.second)
      return std::make_pair(begin() + I, false);
    Vector.push_back(KV);
    I = unsigned(Vector.size() - 1);
    return std::make_pair(std::prev(end()), true);
  }
  std::pair<iterator, bool> insert(std::pair<KeyT, ValueT> &&KV) {
    auto Result = Map.insert(std::make_pair(KV.first, 0u));
    unsigned &I = Result.first->second;
    if (!Result.second)
      return std::make_pair(begin() + I, false);
    Vector.push_back(std::move(KV));
    I = unsigned(Vector.size() - 1);
    return std::make_pair(std::prev(end()), true);
  }

  size_type count(const KeyT &Key) const { return Map.count(Key); }
  bool contains(const KeyT &Key) const { return Map.count(Key) != 0; }

  iterator find(const KeyT &Key) {
    auto Pos = Map.find(Key);
    return Pos == Map.end() ? end() : begin() + Pos->second;
  }
  const_iterator find(const KeyT &Key) const {
    auto Pos = Map.find(Key);
    return Pos == Map.end() ? end() : begin() + Pos->second;
  }

  /// Removes the last pair.
  void pop_back() {
    auto Pos = Map.find(Vector.back().first);
    Map.erase(Pos);
    Vector.pop_back();
  }

  /// Removes the pair at Iterator; later pairs move up one place, so this
  /// costs linear time.
  iterator erase(iterator Iterator) {
    Map.erase(Iterator->first);
    auto Next = Vector.erase(Iterator);
    if (Next == Vector.end())
      return Next;
    size_t Index = size_t(Next - Vector.begin());
    for (auto &I : Map) {
      assert(I.second != Index && "index was already erased");
      if (I.second > Index)
        --I.second;
    }
    return Next;
  }

  /// Removes Key; returns how many pairs were removed (0 or 1).
  size_type erase(const KeyT &Key) {
    auto Iterator = find(Key);
    if (Iterator == end())
      return 0;
    erase(Iterator);
    return 1;
  }
};

/// A MapVector whose index map and vector keep N entries inline.
template <typename KeyT, typename ValueT, unsigned N>
struct SmallMapVector
    : MapVector<KeyT, ValueT, SmallDenseMap<KeyT, unsigned, N>,
                SmallVector<std::pair<KeyT, ValueT>, N>> {};

} // namespace oxil

#endif // OXIL_SUPPORT_MAPVECTOR_H
