//===- RegexProgram.h - Compiled form of a regular expression ---*- C++ -*-===//
//
// The program that oxil_regcomp (RegexCompiler.cpp) builds and oxil_regexec
// (RegexMatcher.cpp) runs: 64-bit instruction words with relative jump
// operands, a shared bit table of character sets, and the facts that let the
// matcher reject texts early. The public calls are declared in RegexEngine.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_REGEXPROGRAM_H
#define OXIL_SUPPORT_REGEXPROGRAM_H

#include <cstdint>

/// Instruction opcodes. Distances are counted in words; "forward" from this
/// word, "back" towards the program start.
enum RegexOpcode : unsigned {
  OpEnd = 1,          ///< First and last word of every program.
  OpChar = 2,         ///< One literal byte (operand: its value).
  OpLineStart = 3,    ///< "^".
  OpLineEnd = 4,      ///< "$".
  OpAny = 5,          ///< Any byte.
  OpAnyOf = 6,        ///< A byte in the set numbered by the operand.
  OpBackrefBegin = 7, ///< Back-reference to a group; a copy of it follows.
  OpBackrefEnd = 8,   ///< End of the back-reference copy.
  OpPlusBegin = 9,    ///< One-or-more loop; forward to its OpPlusEnd.
  OpPlusEnd = 10,     ///< Back to its OpPlusBegin.
  OpQuestBegin = 11,  ///< Optional part; forward to its OpQuestEnd.
  OpQuestEnd = 12,    ///< Back to its OpQuestBegin.
  OpGroupBegin = 13,  ///< "(" of the group numbered by the operand.
  OpGroupEnd = 14,    ///< ")" of that group.
  OpAltBegin = 15,    ///< Alternation; forward to the first OpAltNext.
  OpAltBranchEnd = 16, ///< Back to the previous OpAltBegin/OpAltBranchEnd.
  OpAltNext = 17,     ///< Forward to the next OpAltNext or to OpAltEnd.
  OpAltEnd = 18,      ///< Back to the last OpAltBranchEnd.
  OpWordStart = 19,   ///< Beginning of a word.
  OpWordEnd = 20      ///< End of a word.
};

constexpr unsigned RegexOperandBits = 27;
constexpr uint64_t RegexOperandMask = (uint64_t(1) << RegexOperandBits) - 1;
/// The largest program whose jump distances and set numbers all fit an
/// operand; the compiler refuses bigger ones with REG_ESPACE.
constexpr int64_t RegexMaxProgramWords = int64_t(1) << RegexOperandBits;

constexpr uint64_t regexWord(unsigned Opcode, uint64_t Operand) {
  return uint64_t(Opcode) << RegexOperandBits | Operand;
}
constexpr unsigned regexOpcode(uint64_t Word) {
  return unsigned(Word >> RegexOperandBits);
}
constexpr uint64_t regexOperand(uint64_t Word) {
  return Word & RegexOperandMask;
}

constexpr int32_t RegexRecordMagic = 0xf265;
constexpr int32_t RegexProgramMagic = 0xd245;

/// Values of RegexProgram::internalFlags.
enum : int32_t {
  RegexHasLineStart = 1,
  RegexHasLineEnd = 2,
  RegexMalformed = 4
};

/// One character set: a column of a 256-byte block shared by eight sets.
struct CharSet {
  uint8_t *block;     ///< The block in RegexProgram::setStorage.
  uint8_t columnMask; ///< This set's bit in every byte of the block.
  uint8_t memberSum;  ///< Sum of the member byte values modulo 256.

  bool contains(uint8_t Byte) const { return block[Byte] & columnMask; }
};

struct RegexProgram {
  int32_t programMagic;
  uint64_t *instructions;
  int32_t setSize; ///< Byte values a set covers (256).
  int32_t setCount;
  CharSet *charSets;
  uint8_t *setStorage; ///< Blocks of 256 bytes, eight sets per block.
  int32_t compileFlags;
  int64_t instructionCount;
  int64_t leadingEndPosition;
  int64_t trailingEndPosition;
  int32_t internalFlags;
  int32_t lineStartCount;
  int32_t lineEndCount;
  char *mustString; ///< Bytes every match contains, or null.
  int32_t mustLength;
  uint64_t subexpressionCount;
  int32_t hasBackrefs;
  int64_t maxPlusNesting; ///< Deepest nesting of one-or-more loops.
};

#endif // OXIL_SUPPORT_REGEXPROGRAM_H
