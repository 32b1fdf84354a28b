//===- Hashing.cpp - Execution seed of the fixed-seed hash ----------------===//

#include "support/Hashing.h"

namespace oxil {
namespace hashing {
namespace detail {

uint64_t fixed_seed_override = 0;

uint64_t get_execution_seed() {
  // A function-local static gives the thread-safe one-time initialisation.
  static const uint64_t Seed =
      fixed_seed_override ? fixed_seed_override : 0xff51afd7ed558ccdULL;
  return Seed;
}

} // namespace detail
} // namespace hashing
} // namespace oxil
