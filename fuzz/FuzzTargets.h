//===- FuzzTargets.h - What the fuzzers run on one input --------*- C++ -*-===//
//
// One function per fuzz target: it runs a part of the system on the bytes
// of one input and checks the properties that must hold for every input.
// The AFL++ driver (driver/FuzzMain.cpp) calls them in a loop; the ordinary
// test suite replays the regression inputs and the seeds through them.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FUZZ_FUZZTARGETS_H
#define QUORL_FUZZ_FUZZTARGETS_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorl {
namespace fuzz {

/// Runs the target on one input; an empty result when every property held,
/// else what went wrong. A crash is a failure too, found by the fuzzer or
/// the sanitizers.
using FuzzTarget = std::string (*)(const uint8_t *Data, size_t Size);

/// The raw lexer in whitespace-keeping mode, under a language chosen by the
/// first byte: the token bytes give the input back.
std::string fuzzLexer(const uint8_t *Data, size_t Size);
/// The style reader: reading any text ends, and a style that reads prints
/// as text that reads back to the same style.
std::string fuzzStyleYAML(const uint8_t *Data, size_t Size);
/// The regular-expression engine: the input up to its first NUL is the
/// pattern, the rest the subject.
std::string fuzzRegex(const uint8_t *Data, size_t Size);
/// sortIncludes and reformat under a language and style chosen by the first
/// two bytes; the output formats to itself and keeps its tokens.
std::string fuzzFormat(const uint8_t *Data, size_t Size);
/// The demangler on the input as a name.
std::string fuzzDemangle(const uint8_t *Data, size_t Size);

struct TargetEntry {
  const char *Name;
  FuzzTarget Run;
};

/// Every target by name, as scripts/fuzz and the regression test name them.
extern const TargetEntry Targets[];
extern const size_t NumTargets;

/// The target called Name, or null.
FuzzTarget findTarget(const std::string &Name);

} // namespace fuzz
} // namespace quorl

#endif
