//===- Hashing.h - Fixed-seed hash of byte ranges ---------------*- C++ -*-===//
//
// The library's general-purpose 64-bit hash of a byte range. Inputs of up to
// 64 bytes are hashed by length-specific formulas, longer ones by a state of
// seven words that absorbs 64-byte blocks. The seed is fixed, so a hash is
// the same in every run and on every host; the string map (StringMap.h) and
// the open-addressing maps (DenseMapInfo.h) have hashes of their own.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_HASHING_H
#define OXIL_SUPPORT_HASHING_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace oxil {

/// A 64-bit hash value.
class hash_code {
public:
  hash_code() = default;
  hash_code(uint64_t Value) : Value(Value) {}

  operator uint64_t() const { return Value; }

  friend bool operator==(hash_code L, hash_code R) {
    return L.Value == R.Value;
  }
  friend bool operator!=(hash_code L, hash_code R) {
    return L.Value != R.Value;
  }

private:
  uint64_t Value = 0;
};

namespace hashing {
namespace detail {

/// When non-zero on the first hash, replaces the default seed. Nothing in
/// the program sets it; it exists so that tests can pin other seeds.
extern uint64_t fixed_seed_override;

/// The process-wide seed, fixed once on first use (thread-safe).
uint64_t get_execution_seed();

constexpr uint64_t k0 = 0xc3a5c85c97cb3127ULL;
constexpr uint64_t k1 = 0xb492b66fbe98f273ULL;
constexpr uint64_t k2 = 0x9ae16a3b2f90404fULL;
constexpr uint64_t k3 = 0xc949d7c7509e6557ULL;

// Reads are little-endian by construction, so hashes do not depend on the
// host's byte order or alignment rules.
inline uint64_t fetch64(const char *P) {
  unsigned char B[8];
  std::memcpy(B, P, 8);
  uint64_t V = 0;
  for (int I = 7; I >= 0; --I)
    V = (V << 8) | B[I];
  return V;
}

inline uint32_t fetch32(const char *P) {
  unsigned char B[4];
  std::memcpy(B, P, 4);
  return uint32_t(B[0]) | (uint32_t(B[1]) << 8) | (uint32_t(B[2]) << 16) |
         (uint32_t(B[3]) << 24);
}

/// Right rotation; a shift of 0 leaves the value as it is.
inline uint64_t rotate(uint64_t V, unsigned Shift) {
  return Shift == 0 ? V : ((V >> Shift) | (V << (64 - Shift)));
}

inline uint64_t shift_mix(uint64_t V) { return V ^ (V >> 47); }

/// Mixes 128 bits down to 64.
inline uint64_t hash_16_bytes(uint64_t Low, uint64_t High) {
  const uint64_t Mul = 0x9ddfea08eb382d69ULL;
  uint64_t A = (Low ^ High) * Mul;
  A ^= (A >> 47);
  uint64_t B = (High ^ A) * Mul;
  B ^= (B >> 47);
  return B * Mul;
}

inline uint64_t hash_1to3_bytes(const char *S, size_t Len, uint64_t Seed) {
  uint8_t A = uint8_t(S[0]);
  uint8_t B = uint8_t(S[Len >> 1]);
  uint8_t C = uint8_t(S[Len - 1]);
  uint32_t Y = uint32_t(A) + (uint32_t(B) << 8);
  uint32_t Z = uint32_t(Len) + (uint32_t(C) << 2);
  return shift_mix((uint64_t(Y) * k2) ^ (uint64_t(Z) * k3) ^ Seed) * k2;
}

inline uint64_t hash_4to8_bytes(const char *S, size_t Len, uint64_t Seed) {
  uint64_t A = fetch32(S);
  return hash_16_bytes(Len + (A << 3), Seed ^ fetch32(S + Len - 4));
}

inline uint64_t hash_9to16_bytes(const char *S, size_t Len, uint64_t Seed) {
  uint64_t A = fetch64(S);
  uint64_t B = fetch64(S + Len - 8);
  return hash_16_bytes(Seed ^ A, rotate(B + Len, unsigned(Len))) ^ B;
}

inline uint64_t hash_17to32_bytes(const char *S, size_t Len, uint64_t Seed) {
  uint64_t A = fetch64(S) * k1;
  uint64_t B = fetch64(S + 8);
  uint64_t C = fetch64(S + Len - 8) * k2;
  uint64_t D = fetch64(S + Len - 16) * k0;
  return hash_16_bytes(rotate(A - B, 43) + rotate(C ^ Seed, 30) + D,
                       A + rotate(B ^ k3, 20) - C + Len + Seed);
}

inline uint64_t hash_33to64_bytes(const char *S, size_t Len, uint64_t Seed) {
  uint64_t Z = fetch64(S + 24);
  uint64_t A = fetch64(S) + (Len + fetch64(S + Len - 16)) * k0;
  uint64_t B = rotate(A + Z, 52);
  uint64_t C = rotate(A, 37);
  A += fetch64(S + 8);
  C += rotate(A, 7);
  A += fetch64(S + 16);
  uint64_t VF = A + Z;
  uint64_t VS = B + rotate(A, 31) + C;
  A = fetch64(S + 16) + fetch64(S + Len - 32);
  Z = fetch64(S + Len - 8);
  B = rotate(A + Z, 52);
  C = rotate(A, 37);
  A += fetch64(S + Len - 24);
  C += rotate(A, 7);
  A += fetch64(S + Len - 16);
  uint64_t WF = A + Z;
  uint64_t WS = B + rotate(A, 31) + C;
  uint64_t R = shift_mix((VF + WS) * k2 + (WF + VS) * k0);
  return shift_mix((Seed ^ (R * k0)) + VS) * k2;
}

/// The formulas for inputs of 0 to 64 bytes.
inline uint64_t hash_short(const char *S, size_t Len, uint64_t Seed) {
  if (Len == 0)
    return k2 ^ Seed;
  if (Len <= 3)
    return hash_1to3_bytes(S, Len, Seed);
  if (Len <= 8)
    return hash_4to8_bytes(S, Len, Seed);
  if (Len <= 16)
    return hash_9to16_bytes(S, Len, Seed);
  if (Len <= 32)
    return hash_17to32_bytes(S, Len, Seed);
  return hash_33to64_bytes(S, Len, Seed);
}

/// The state that absorbs inputs longer than 64 bytes, one 64-byte block at
/// a time.
struct hash_state {
  uint64_t h0 = 0, h1 = 0, h2 = 0, h3 = 0, h4 = 0, h5 = 0, h6 = 0;

  /// A state seeded from the first 64 bytes.
  static hash_state create(const char *S, uint64_t Seed) {
    hash_state State;
    State.h0 = 0;
    State.h1 = Seed;
    State.h2 = hash_16_bytes(Seed, k1);
    State.h3 = rotate(Seed ^ k1, 49);
    State.h4 = Seed * k1;
    State.h5 = shift_mix(Seed);
    State.h6 = hash_16_bytes(State.h4, State.h5);
    State.mix(S);
    return State;
  }

  /// Folds 32 bytes into the pair (A, B).
  static void mix_32_bytes(const char *S, uint64_t &A, uint64_t &B) {
    A += fetch64(S);
    uint64_t C = fetch64(S + 24);
    B = rotate(B + A + C, 21);
    uint64_t D = A;
    A += fetch64(S + 8) + fetch64(S + 16);
    B += rotate(A, 44) + D;
    A += C;
  }

  /// Absorbs one 64-byte block.
  void mix(const char *S) {
    h0 = rotate(h0 + h1 + h3 + fetch64(S + 8), 37) * k1;
    h1 = rotate(h1 + h4 + fetch64(S + 48), 42) * k1;
    h0 ^= h6;
    h1 += h3 + fetch64(S + 40);
    h2 = rotate(h2 + h5, 33) * k1;
    h3 = h4 * k1;
    h4 = h0 + h5;
    mix_32_bytes(S, h3, h4);
    h5 = h2 + h6;
    h6 = h1 + fetch64(S + 16);
    mix_32_bytes(S + 32, h5, h6);
    std::swap(h0, h2);
  }

  /// The hash of the whole input of Length bytes.
  uint64_t finalize(size_t Length) {
    return hash_16_bytes(hash_16_bytes(h3, h5) + shift_mix(h1) * k1 + h2,
                         hash_16_bytes(h4, h6) + shift_mix(Length) * k1 + h0);
  }
};

/// Hashes Length bytes at S with the execution seed.
inline hash_code hash_bytes(const char *S, size_t Length) {
  const uint64_t Seed = get_execution_seed();
  if (Length <= 64)
    return hash_short(S, Length, Seed);

  const char *End = S + Length;
  const char *TailEnd = S + (Length & ~size_t(63));
  hash_state State = hash_state::create(S, Seed);
  for (const char *P = S + 64; P != TailEnd; P += 64)
    State.mix(P);
  // A partial last block is covered by the last 64 bytes of the range, which
  // overlap the block before it.
  if (Length & 63)
    State.mix(End - 64);
  return State.finalize(Length);
}

/// Types whose values are hashed as their bytes in memory.
template <typename T>
struct is_hashable_data
    : std::integral_constant<bool, (std::is_integral<T>::value ||
                                    std::is_pointer<T>::value) &&
                                       std::has_unique_object_representations<
                                           T>::value> {};

/// Hashes the bytes of the range [First, Last) of plain values.
template <typename ValueT>
std::enable_if_t<is_hashable_data<ValueT>::value, hash_code>
hash_combine_range_impl(ValueT *First, ValueT *Last) {
  const char *S = reinterpret_cast<const char *>(First);
  const char *E = reinterpret_cast<const char *>(Last);
  return hash_bytes(S, size_t(E - S));
}

} // namespace detail
} // namespace hashing

/// Hashes a contiguous range of plain values (integers or pointers).
template <typename ValueT>
hash_code hash_combine_range(ValueT *First, ValueT *Last) {
  return hashing::detail::hash_combine_range_impl(First, Last);
}

} // namespace oxil

#endif // OXIL_SUPPORT_HASHING_H
