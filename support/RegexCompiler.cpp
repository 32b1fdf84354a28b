//===- RegexCompiler.cpp - Pattern to program compiler ----------*- C++ -*-===//
//
// oxil_regcomp parses a pattern by recursive descent and emits the program
// of RegexProgram.h; oxil_regerror and oxil_regfree complete the interface.
// Character classification is plain ASCII, independent of the locale.
//
//===----------------------------------------------------------------------===//

#include "support/RegexEngine.h"
#include "support/RegexProgram.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

//===----------------------------------------------------------------------===//
// ASCII classification
//===----------------------------------------------------------------------===//

bool isUpper(unsigned C) { return C >= 'A' && C <= 'Z'; }
bool isLower(unsigned C) { return C >= 'a' && C <= 'z'; }
bool isAlpha(unsigned C) { return isUpper(C) || isLower(C); }
bool isDigit(unsigned C) { return C >= '0' && C <= '9'; }
bool isAlnum(unsigned C) { return isAlpha(C) || isDigit(C); }
bool isBlank(unsigned C) { return C == ' ' || C == '\t'; }
// NUL is left out, so "[[:cntrl:]]" covers bytes 1-31 and 127 but not 0.
bool isCntrl(unsigned C) { return (C >= 1 && C <= 31) || C == 127; }
bool isPunct(unsigned C) { return C > ' ' && C < 127 && !isAlnum(C); }
bool isGraph(unsigned C) { return C > ' ' && C < 127; }
bool isPrint(unsigned C) { return C >= ' ' && C < 127; }
// Tab to carriage return is bytes 9-13, so vertical tab and form feed count as space too.
bool isSpace(unsigned C) { return C == ' ' || (C >= '\t' && C <= '\r'); }
bool isXDigit(unsigned C) {
  return isDigit(C) || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f');
}

// Returns C unchanged when it is not an ASCII letter; ordinary() relies on that to tell whether a
// byte needs a two-member set under REG_ICASE.
unsigned otherCase(unsigned C) {
  if (isUpper(C))
    return C - 'A' + 'a';
  if (isLower(C))
    return C - 'a' + 'A';
  return C;
}

// A "[:name:]" class as a predicate; parseClass runs it over the 256 byte values.
struct CharClass {
  const char *Name;
  bool (*Contains)(unsigned);
};

const CharClass CharClasses[] = {
    {"alnum", isAlnum}, {"alpha", isAlpha}, {"blank", isBlank},
    {"cntrl", isCntrl}, {"digit", isDigit}, {"graph", isGraph},
    {"lower", isLower}, {"print", isPrint}, {"punct", isPunct},
    {"space", isSpace}, {"upper", isUpper}, {"xdigit", isXDigit},
};

// A name usable inside "[.name.]" or "[=name=]" and its byte. Several names may share a byte, such
// as "hyphen" and "hyphen-minus".
struct CollatingName {
  const char *Name;
  unsigned char Byte;
};

const CollatingName CollatingNames[] = {
    {"NUL", 0},
    {"SOH", 1},
    {"STX", 2},
    {"ETX", 3},
    {"EOT", 4},
    {"ENQ", 5},
    {"ACK", 6},
    {"BEL", 7},
    {"alert", 7},
    {"BS", 8},
    {"backspace", 8},
    {"HT", 9},
    {"tab", 9},
    {"LF", 10},
    {"newline", 10},
    {"VT", 11},
    {"vertical-tab", 11},
    {"FF", 12},
    {"form-feed", 12},
    {"CR", 13},
    {"carriage-return", 13},
    {"SO", 14},
    {"SI", 15},
    {"DLE", 16},
    {"DC1", 17},
    {"DC2", 18},
    {"DC3", 19},
    {"DC4", 20},
    {"NAK", 21},
    {"SYN", 22},
    {"ETB", 23},
    {"CAN", 24},
    {"EM", 25},
    {"SUB", 26},
    {"ESC", 27},
    {"IS4", 28},
    {"FS", 28},
    {"IS3", 29},
    {"GS", 29},
    {"IS2", 30},
    {"RS", 30},
    {"IS1", 31},
    {"US", 31},
    {"space", ' '},
    {"exclamation-mark", '!'},
    {"quotation-mark", '"'},
    {"number-sign", '#'},
    {"dollar-sign", '$'},
    {"percent-sign", '%'},
    {"ampersand", '&'},
    {"apostrophe", '\''},
    {"left-parenthesis", '('},
    {"right-parenthesis", ')'},
    {"asterisk", '*'},
    {"plus-sign", '+'},
    {"comma", ','},
    {"hyphen", '-'},
    {"hyphen-minus", '-'},
    {"period", '.'},
    {"full-stop", '.'},
    {"slash", '/'},
    {"solidus", '/'},
    {"zero", '0'},
    {"one", '1'},
    {"two", '2'},
    {"three", '3'},
    {"four", '4'},
    {"five", '5'},
    {"six", '6'},
    {"seven", '7'},
    {"eight", '8'},
    {"nine", '9'},
    {"colon", ':'},
    {"semicolon", ';'},
    {"less-than-sign", '<'},
    {"equals-sign", '='},
    {"greater-than-sign", '>'},
    {"question-mark", '?'},
    {"commercial-at", '@'},
    {"left-square-bracket", '['},
    {"backslash", '\\'},
    {"reverse-solidus", '\\'},
    {"right-square-bracket", ']'},
    {"circumflex", '^'},
    {"circumflex-accent", '^'},
    {"underscore", '_'},
    {"low-line", '_'},
    {"grave-accent", '`'},
    {"left-brace", '{'},
    {"left-curly-bracket", '{'},
    {"vertical-line", '|'},
    {"right-brace", '}'},
    {"right-curly-bracket", '}'},
    {"tilde", '~'},
    {"DEL", 127},
};
static_assert(sizeof(CollatingNames) / sizeof(CollatingNames[0]) == 95,
              "one row per collating name");

// Ties an error code to its symbolic name and message; oxil_regerror searches by code or, in
// reverse, by name.
struct ErrorRow {
  int Code;
  const char *Name;
  const char *Message;
};

// Searched in order; the last row ends the table and is never matched.
const ErrorRow ErrorRows[] = {
    {REG_NOMATCH, "REG_NOMATCH", "oxil_regexec() failed to match"},
    {REG_BADPAT, "REG_BADPAT", "invalid regular expression"},
    {REG_ECOLLATE, "REG_ECOLLATE", "invalid collating element"},
    {REG_ECTYPE, "REG_ECTYPE", "invalid character class"},
    {REG_EESCAPE, "REG_EESCAPE", "trailing backslash (\\)"},
    {REG_ESUBREG, "REG_ESUBREG", "invalid backreference number"},
    {REG_EBRACK, "REG_EBRACK", "brackets ([ ]) not balanced"},
    {REG_EPAREN, "REG_EPAREN", "parentheses not balanced"},
    {REG_EBRACE, "REG_EBRACE", "braces not balanced"},
    {REG_BADBR, "REG_BADBR", "invalid repetition count(s)"},
    {REG_ERANGE, "REG_ERANGE", "invalid character range"},
    {REG_ESPACE, "REG_ESPACE", "out of memory"},
    {REG_BADRPT, "REG_BADRPT", "repetition-operator operand invalid"},
    {REG_EMPTY, "REG_EMPTY", "empty (sub)expression"},
    {REG_ASSERT, "REG_ASSERT", "\"can't happen\" -- you found a bug"},
    {REG_INVARG, "REG_INVARG", "invalid argument to regex routine"},
    {0, "", "*** unknown regexp error code ***"},
};
// Leaves out the closing row, so a search that stops at this index has failed and lands on the
// message for unknown codes.
constexpr size_t ErrorRowCount = sizeof(ErrorRows) / sizeof(ErrorRows[0]) - 1;

/// Bound value meaning "no upper bound" ('{m,}').
constexpr int Unbounded = 256;
/// The terminator of the top-level expression: no byte equals it.
constexpr int NoTerminator = -1;
/// Parenthesised groups nest through recursion; deeper patterns are refused
/// so that outside input cannot exhaust the stack.
constexpr int MaxGroupNesting = 1000;

/// Where the cursor goes once an error is recorded: every later look at the
/// input sees its end.
const char NoInput[8] = {};

/// The state of one compilation.
class RegexParser {
public:
  // The parser borrows the pattern and Program; it keeps the instruction array to itself until
  // oxil_regcomp hands it over.
  RegexParser(const char *Pattern, size_t Length, RegexProgram *Program)
      : cursor(Pattern), limit(Pattern + Length), program(Program) {}

  const char *cursor;
  const char *limit;
  // 0, or the first error recorded. Once it is set the emitting methods do nothing, so callers can
  // carry on without testing after each step.
  int32_t firstError = 0;
  // Grown with realloc, so places in the program are kept as indexes and not as pointers.
  uint64_t *instructions = nullptr;
  int64_t instructionCapacity = 0;
  int64_t instructionLength = 0;
  // The number of sets there is room for, in steps of 8 because eight sets share one 256-byte
  // block.
  int32_t setsAllocated = 0;
  RegexProgram *program;
  // Positions of the OpGroupBegin and OpGroupEnd words of groups 1-9, the ones a back-reference
  // can name. 0 means not set, which is unambiguous because word 0 holds the leading OpEnd.
  int64_t groupBegin[10] = {};
  int64_t groupEnd[10] = {};
  int nesting = 0;

  // Input.
  bool more() const { return cursor < limit; }
  bool more2() const { return limit - cursor >= 2; }
  // Bytes are read as unsigned, so 128-255 stay positive and cannot equal NoTerminator. Call
  // more() before peek and more2() before peek2.
  unsigned peek() const { return static_cast<unsigned char>(*cursor); }
  unsigned peek2() const { return static_cast<unsigned char>(cursor[1]); }
  bool see(unsigned C) const { return more() && peek() == C; }
  bool seeTwo(unsigned A, unsigned B) const {
    return more2() && peek() == A && peek2() == B;
  }
  bool eat(unsigned C) {
    if (!see(C))
      return false;
    ++cursor;
    return true;
  }
  bool eatTwo(unsigned A, unsigned B) {
    if (!seeTwo(A, B))
      return false;
    cursor += 2;
    return true;
  }
  unsigned next() { return static_cast<unsigned char>(*cursor++); }
  /// True when a repetition operator starts here.
  bool seeRepetition() const {
    if (!more())
      return false;
    // A "{" counts only before a digit: "a{x" leaves the brace to the next atom, where it is an
    // ordinary character.
    unsigned C = peek();
    return C == '*' || C == '+' || C == '?' ||
           (C == '{' && more2() && isDigit(peek2()));
  }

  void setError(int Code) {
    // The first code is kept because moving the cursor to the end of input makes the callers
    // report missing brackets or parentheses of their own.
    if (firstError == 0)
      firstError = Code;
    cursor = NoInput;
    limit = NoInput;
  }

  // Emitting.
  int64_t here() const { return instructionLength; }
  bool reserve(int64_t Capacity);
  void emit(unsigned Opcode, uint64_t Operand);
  void insert(unsigned Opcode, uint64_t Operand, int64_t Position);
  void setOperand(int64_t Position, uint64_t Operand);
  int64_t duplicate(int64_t Start, int64_t Finish);
  void repeat(int64_t Start, int From, int To);

  // Wrapping the atom that starts at Position and runs to the end.
  void wrapPlus(int64_t Position);
  void wrapStar(int64_t Position);
  void wrapOptional(int64_t Position);

  // Character sets.
  int allocateSet();
  void freeSet(int Set);
  void addMember(int Set, unsigned Byte);
  void removeMember(int Set, unsigned Byte);
  bool hasMember(int Set, unsigned Byte) const {
    return program->charSets[Set].contains(static_cast<uint8_t>(Byte));
  }
  void emitSet(int Set);

  // Parsing.
  void parseExtended(int Terminator);
  void parseExtendedAtom();
  void parseBasic(int End1, int End2);
  bool parseBasicSimple(bool StarOrdinary);
  void parseGroup(bool Basic);
  void parseBackref(unsigned Digit);
  void parseBounds(int64_t Start, bool Basic);
  int parseCount();
  void ordinary(unsigned Byte);
  void nonNewline();
  void parseBracket();
  void parseBracketTerm(int Set);
  void parseClass(int Set);
  unsigned parseSymbol();
  unsigned parseCollatingElement(unsigned Terminator);
  void lineStart();
  void lineEnd();

  // After parsing.
  void findMustString();
  void findPlusNesting();
};

bool RegexParser::reserve(int64_t Capacity) {
  if (Capacity <= instructionCapacity)
    return true;
  // Clamping cannot leave the caller short, since emit and duplicate check their final length
  // against the limit first.
  if (Capacity > RegexMaxProgramWords)
    Capacity = RegexMaxProgramWords;
  if (static_cast<uint64_t>(Capacity) > SIZE_MAX / sizeof(uint64_t)) {
    setError(REG_ESPACE);
    return false;
  }
  void *Grown =
      std::realloc(instructions, static_cast<size_t>(Capacity) * sizeof(uint64_t));
  // A failed realloc leaves the old array intact, and it stays in instructions so that it can
  // still be freed through the program.
  if (!Grown) {
    setError(REG_ESPACE);
    return false;
  }
  instructions = static_cast<uint64_t *>(Grown);
  instructionCapacity = Capacity;
  return true;
}

void RegexParser::emit(unsigned Opcode, uint64_t Operand) {
  if (firstError != 0)
    return;
  // The limit is checked before the array grows, so a pattern that would
  // expand past the operand range fails without first taking the memory.
  if (instructionLength >= RegexMaxProgramWords || Operand > RegexOperandMask) {
    setError(REG_ESPACE);
    return;
  }
  // Grows by about half: capacity 16 becomes 24, and 1 becomes 3. The formula gives 0 for capacity
  // 0, so the starting array needs at least one word.
  if (instructionLength >= instructionCapacity &&
      !reserve((instructionCapacity + 1) / 2 * 3))
    return;
  instructions[instructionLength++] = regexWord(Opcode, Operand);
}

void RegexParser::insert(unsigned Opcode, uint64_t Operand, int64_t Position) {
  if (firstError != 0)
    return;
  // Emitting at the end first takes care of the error checks and the growth; the word is then
  // moved down to Position and the others shift up by one.
  emit(Opcode, Operand);
  if (firstError != 0)
    return;
  uint64_t Word = instructions[instructionLength - 1];
  // Operands are distances, so constructs lying wholly inside the moved words stay correct. A
  // distance that spans Position must be set after the insertion.
  std::memmove(&instructions[Position + 1], &instructions[Position],
               static_cast<size_t>(instructionLength - 1 - Position) *
                   sizeof(uint64_t));
  instructions[Position] = Word;
  // Recorded group positions must follow the shift: for "(a)*" at 1, the first insertion moves
  // group 1 from 1 and 3 to 2 and 4. Unset entries stay 0 because Position is at least 1.
  for (int I = 1; I < 10; ++I) {
    if (groupBegin[I] >= Position)
      ++groupBegin[I];
    if (groupEnd[I] >= Position)
      ++groupEnd[I];
  }
}

void RegexParser::setOperand(int64_t Position, uint64_t Operand) {
  if (firstError != 0)
    return;
  if (Operand > RegexOperandMask) {
    setError(REG_ESPACE);
    return;
  }
  // The opcode is kept; this fills in forward distances that were emitted as 0.
  instructions[Position] =
      regexWord(regexOpcode(instructions[Position]), Operand);
}

// Appends a copy of the words from Start up to, but not including, Finish and returns where it
// begins. groupBegin and groupEnd keep pointing at the original words. After an error the returned
// position may still be passed on, as repeat then returns at once.
int64_t RegexParser::duplicate(int64_t Start, int64_t Finish) {
  int64_t Copy = here();
  int64_t Length = Finish - Start;
  if (firstError != 0 || Length <= 0)
    return Copy;
  if (Start < 0 || Finish > instructionLength) {
    setError(REG_ASSERT);
    return Copy;
  }
  if (instructionLength + Length > RegexMaxProgramWords) {
    setError(REG_ESPACE);
    return Copy;
  }
  if (instructionLength + Length > instructionCapacity &&
      !reserve(instructionCapacity + Length))
    return Copy;
  std::memcpy(&instructions[Copy], &instructions[Start],
              static_cast<size_t>(Length) * sizeof(uint64_t));
  instructionLength += Length;
  return Copy;
}

// Sorts a count into 0, 1, 2 (for 2 to 255) or 3 (no upper bound), so that a pair of bounds
// becomes one switch value: {2,5} gives 2 * 4 + 2 = 10.
int boundClass(int Bound) {
  if (Bound == Unbounded)
    return 3;
  return Bound < 2 ? Bound : 2;
}

/// The number of words that repeat() turns Length words into, mirroring its
/// expansion table; saturates far above the program limit.
int64_t expandedLength(int64_t Length, int From, int To) {
  // For a one-word atom and {2,4} the sum is 1 for the first copy, 5 for each of two optional
  // copies and 1 for the last, giving 12.
  int64_t Total = 0;
  for (;;) {
    // Leaving early bounds the sum, so a long atom with large counts cannot overflow it.
    if (Total > 4 * RegexMaxProgramWords)
      return Total;
    switch (boundClass(From) * 4 + boundClass(To)) {
    case 0 * 4 + 0:
      return Total;
    case 0 * 4 + 1:
    case 0 * 4 + 2:
    case 0 * 4 + 3:
      // The four words are OpAltBegin, OpAltBranchEnd, OpAltNext and OpAltEnd; what they enclose
      // is then counted as {1,To}.
      Total += 4;
      From = 1;
      continue;
    case 1 * 4 + 1:
      return Total + Length;
    case 1 * 4 + 2:
      Total += Length + 4;
      --To;
      continue;
    case 1 * 4 + 3:
      return Total + Length + 2;
    case 2 * 4 + 2:
      Total += Length;
      --From;
      --To;
      continue;
    case 2 * 4 + 3:
      Total += Length;
      --From;
      continue;
    default:
      return Total;
    }
  }
}

void RegexParser::wrapPlus(int64_t Position) {
  // For "a" at 1 this gives OpPlusBegin at 1, "a" at 2 and OpPlusEnd at 3. Both operands are 2:
  // forward to the end word and back to the first.
  insert(OpPlusBegin, 0, Position);
  emit(OpPlusEnd, static_cast<uint64_t>(here() - Position));
  // here() has already passed the end word, hence the - 1.
  setOperand(Position, static_cast<uint64_t>(here() - 1 - Position));
}

void RegexParser::wrapStar(int64_t Position) {
  // "x*" is built as an optional "x+". The plus pair is finished first; the second insertion
  // shifts it as a whole, so its distances hold. "a*" takes five words.
  wrapPlus(Position);
  insert(OpQuestBegin, 0, Position);
  emit(OpQuestEnd, static_cast<uint64_t>(here() - Position));
  setOperand(Position, static_cast<uint64_t>(here() - 1 - Position));
}

void RegexParser::wrapOptional(int64_t Position) {
  // "x?" is built as a choice between x and nothing. For "a" at 1: OpAltBegin at 1 (operand 3),
  // "a" at 2, OpAltBranchEnd at 3 (operand 2), OpAltNext at 4 (operand 1) and OpAltEnd at 5
  // (operand 2, back to 3).
  insert(OpAltBegin, 0, Position);
  int64_t BranchEnd = here();
  emit(OpAltBranchEnd, static_cast<uint64_t>(BranchEnd - Position));
  setOperand(Position, static_cast<uint64_t>(BranchEnd + 1 - Position));
  emit(OpAltNext, 1);
  emit(OpAltEnd, 2);
}

void RegexParser::repeat(int64_t Start, int From, int To) {
  if (firstError != 0)
    return;
  // The atom must be the last thing emitted, since its length is measured from Start to the end of
  // the program.
  int64_t Finish = here();
  int64_t Length = Finish - Start;
  // The final size is checked before the copies are made, because nested counts multiply:
  // "(a{255}){255}" already needs 257 * 255 = 65535 words.
  if (instructionLength - Length + expandedLength(Length, From, To) >
      RegexMaxProgramWords) {
    setError(REG_ESPACE);
    return;
  }
  switch (boundClass(From) * 4 + boundClass(To)) {
  case 0 * 4 + 0:
    // "{0}" and "{0,0}" drop the atom. The group count is not lowered, so later groups keep their
    // numbers.
    instructionLength = Start;
    // Groups inside the dropped words no longer exist: a later
    // back-reference to them is refused instead of copying stale words.
    for (int I = 1; I < 10; ++I) {
      if (groupBegin[I] >= Start)
        groupBegin[I] = 0;
      if (groupEnd[I] >= Start)
        groupEnd[I] = 0;
    }
    return;
  case 0 * 4 + 1:
  case 0 * 4 + 2:
  case 0 * 4 + 3: {
    // "{0,n}" is an optional "{1,n}". The insertion moves the atom up by one, hence Start + 1
    // below.
    insert(OpAltBegin, 0, Start);
    repeat(Start + 1, 1, To);
    int64_t BranchEnd = here();
    emit(OpAltBranchEnd, static_cast<uint64_t>(BranchEnd - Start));
    setOperand(Start, static_cast<uint64_t>(BranchEnd + 1 - Start));
    emit(OpAltNext, 1);
    emit(OpAltEnd, 2);
    return;
  }
  case 1 * 4 + 1:
    return;
  case 1 * 4 + 2: {
    // "x{1,n}" becomes "x?" followed by "x{1,n-1}", so {1,3} yields x? x? x. The copied range is
    // shifted by one because wrapOptional put a word before the atom.
    wrapOptional(Start);
    int64_t Copy = duplicate(Start + 1, Finish + 1);
    repeat(Copy, 1, To - 1);
    return;
  }
  case 1 * 4 + 3:
    wrapPlus(Start);
    return;
  case 2 * 4 + 2: {
    // "x{m,n}" becomes x followed by "x{m-1,n-1}" until the lower bound is 1: {2,3} yields x x? x.
    int64_t Copy = duplicate(Start, Finish);
    repeat(Copy, From - 1, To - 1);
    return;
  }
  case 2 * 4 + 3: {
    // The lower bound counts down to 1, where the loop is added: {3,} yields x x x+.
    int64_t Copy = duplicate(Start, Finish);
    repeat(Copy, From - 1, Unbounded);
    return;
  }
  default:
    // parseBounds turns away a lower bound above the upper one, so arriving here means an internal
    // inconsistency.
    setError(REG_ASSERT);
    return;
  }
}

//===----------------------------------------------------------------------===//
// Character sets
//===----------------------------------------------------------------------===//

void releaseSets(RegexProgram *Program) {
  std::free(Program->charSets);
  std::free(Program->setStorage);
  // With the pointers null, oxil_regfree can still free the program later without releasing these
  // arrays twice.
  Program->charSets = nullptr;
  Program->setStorage = nullptr;
  Program->setCount = 0;
}

int RegexParser::allocateSet() {
  if (firstError != 0)
    return -1;
  // A set's number selects a block and a bit in it: set 9 uses the second 256-byte block with mask
  // 1 << 1 = 2. Byte b is a member when block[b] has that bit.
  int Number = program->setCount;
  if (Number >= setsAllocated) {
    int Allocated = setsAllocated + 8;
    void *Sets = std::realloc(program->charSets,
                              static_cast<size_t>(Allocated) * sizeof(CharSet));
    if (Sets)
      program->charSets = static_cast<CharSet *>(Sets);
    void *Storage =
        Sets ? std::realloc(program->setStorage,
                            static_cast<size_t>(Allocated) / 8 * 256)
             : nullptr;
    // One array may have grown while the other failed; both are released, since their sizes must
    // agree.
    if (!Storage) {
      releaseSets(program);
      setsAllocated = 0;
      setError(REG_ESPACE);
      return -1;
    }
    program->setStorage = static_cast<uint8_t *>(Storage);
    // realloc leaves the added block undefined, and a new set must start empty.
    std::memset(program->setStorage + setsAllocated / 8 * 256, 0, 256);
    setsAllocated = Allocated;
    // The storage may have moved: every set finds its block again.
    for (int I = 0; I < setsAllocated; ++I)
      program->charSets[I].block = program->setStorage + I / 8 * 256;
  }
  CharSet &Set = program->charSets[Number];
  Set.block = program->setStorage + Number / 8 * 256;
  Set.columnMask = static_cast<uint8_t>(1u << (Number % 8));
  Set.memberSum = 0;
  program->setCount = Number + 1;
  return Number;
}

void RegexParser::freeSet(int Number) {
  // The column is cleared because its number may be handed out again, and allocateSet clears just
  // the blocks it adds. Only the newest set gives its number back; an older one stays as an empty
  // slot.
  for (unsigned B = 0; B < 256; ++B)
    removeMember(Number, B);
  if (Number == program->setCount - 1)
    --program->setCount;
}

void RegexParser::addMember(int Number, unsigned Byte) {
  CharSet &Set = program->charSets[Number];
  // A byte already present must not enter the sum twice, or equal sets could end up with different
  // sums.
  if (Set.block[Byte] & Set.columnMask)
    return;
  Set.block[Byte] |= Set.columnMask;
  Set.memberSum = static_cast<uint8_t>(Set.memberSum + Byte);
}

void RegexParser::removeMember(int Number, unsigned Byte) {
  CharSet &Set = program->charSets[Number];
  if (!(Set.block[Byte] & Set.columnMask))
    return;
  Set.block[Byte] &= static_cast<uint8_t>(~Set.columnMask);
  Set.memberSum = static_cast<uint8_t>(Set.memberSum - Byte);
}

void RegexParser::emitSet(int Number) {
  const CharSet &Set = program->charSets[Number];
  // Equal sets share one number. The sum is a quick filter and no proof: {1, 2} and {3} both sum
  // to 3, so the members are compared as well.
  for (int Earlier = 0; Earlier < Number; ++Earlier) {
    if (program->charSets[Earlier].memberSum != Set.memberSum)
      continue;
    bool Same = true;
    for (unsigned B = 0; B < 256 && Same; ++B)
      Same = hasMember(Earlier, B) == hasMember(Number, B);
    if (Same) {
      freeSet(Number);
      Number = Earlier;
      break;
    }
  }
  emit(OpAnyOf, static_cast<uint64_t>(Number));
}

//===----------------------------------------------------------------------===//
// Parsing
//===----------------------------------------------------------------------===//

void RegexParser::ordinary(unsigned Byte) {
  // Under REG_ICASE "a" becomes the set {a, A}, while "1" remains an OpChar. Such a set ends the
  // literal run that findMustString is collecting.
  if ((program->compileFlags & REG_ICASE) && otherCase(Byte) != Byte) {
    int Set = allocateSet();
    if (Set < 0)
      return;
    addMember(Set, Byte);
    addMember(Set, otherCase(Byte));
    emitSet(Set);
    return;
  }
  emit(OpChar, Byte);
}

void RegexParser::nonNewline() {
  int Set = allocateSet();
  if (Set < 0)
    return;
  for (unsigned B = 0; B < 256; ++B)
    if (B != '\n')
      addMember(Set, B);
  // Several dots in a pattern build the same 255-member set, which emitSet folds into the first
  // one.
  emitSet(Set);
}

void RegexParser::lineStart() {
  emit(OpLineStart, 0);
  program->internalFlags |= RegexHasLineStart;
  ++program->lineStartCount;
}

void RegexParser::lineEnd() {
  emit(OpLineEnd, 0);
  program->internalFlags |= RegexHasLineEnd;
  ++program->lineEndCount;
}

void RegexParser::parseExtended(int Terminator) {
  // Parsing stops at Terminator without consuming it; parseGroup takes the ")". With NoTerminator
  // a stray ")" goes on to parseExtendedAtom, which refuses it.
  bool First = true;
  int64_t PreviousForward = 0, PreviousBack = 0;
  for (;;) {
    int64_t BranchStart = here();
    while (more() && peek() != '|' && static_cast<int>(peek()) != Terminator)
      parseExtendedAtom();
    // A branch that left no words is refused: "a||b", a trailing "|", and also "a{0}" on its own.
    if (here() == BranchStart)
      setError(REG_EMPTY);
    if (!eat('|'))
      break;
    if (First) {
      // The first "|" turns what was parsed so far into a branch. "a|b" becomes OpAltBegin at 1
      // (operand 3), "a" at 2, OpAltBranchEnd at 3 (operand 2), OpAltNext at 4 (operand 2), "b" at
      // 5 and OpAltEnd at 6 (operand 3). Forward operands lead 1, 4, 6; back operands lead 6, 3,
      // 1.
      insert(OpAltBegin, 0, BranchStart);
      PreviousForward = BranchStart;
      PreviousBack = BranchStart;
      First = false;
    }
    int64_t BranchEnd = here();
    emit(OpAltBranchEnd, static_cast<uint64_t>(BranchEnd - PreviousBack));
    PreviousBack = BranchEnd;
    setOperand(PreviousForward, static_cast<uint64_t>(here() - PreviousForward));
    PreviousForward = here();
    emit(OpAltNext, 0);
  }
  if (!First) {
    // The last branch has no OpAltBranchEnd; its OpAltNext leads straight to OpAltEnd.
    setOperand(PreviousForward, static_cast<uint64_t>(here() - PreviousForward));
    emit(OpAltEnd, static_cast<uint64_t>(here() - PreviousBack));
  }
}

void RegexParser::parseGroup(bool Basic) {
  if (!more()) {
    setError(REG_EPAREN);
    return;
  }
  if (nesting >= MaxGroupNesting) {
    setError(REG_ESPACE);
    return;
  }
  // Groups are numbered by their opening parenthesis, so in "((a)b)" the outer one is 1.
  uint64_t Number = ++program->subexpressionCount;
  if (Number < 10)
    groupBegin[Number] = here();
  emit(OpGroupBegin, Number);
  ++nesting;
  if (Basic) {
    // An empty group is accepted by skipping the body parser, which would refuse it with
    // REG_EMPTY.
    if (!seeTwo('\\', ')'))
      parseBasic('\\', ')');
  } else if (!see(')')) {
    parseExtended(')');
  }
  --nesting;
  // Recorded after the body is parsed, so a back-reference inside its own group, as in "(a\1)",
  // still finds 0 and is refused.
  if (Number < 10)
    groupEnd[Number] = here();
  emit(OpGroupEnd, Number);
  if (Basic ? !eatTwo('\\', ')') : !eat(')'))
    setError(REG_EPAREN);
}

void RegexParser::parseBackref(unsigned Digit) {
  // Callers pass '1' to '9', which keeps the index inside the arrays.
  unsigned Number = Digit - '0';
  if (groupEnd[Number] == 0) {
    setError(REG_ESUBREG);
    return;
  }
  emit(OpBackrefBegin, Number);
  // The group's body, without its begin and end words, is copied between the two back-reference
  // words: for "(a)\1" word 2 is copied to 5.
  duplicate(groupBegin[Number] + 1, groupEnd[Number]);
  emit(OpBackrefEnd, Number);
  program->hasBackrefs = 1;
}

int RegexParser::parseCount() {
  int Count = 0, Digits = 0;
  // Reading stops once the count passes 255, so a long run of digits cannot overflow: "9999" stops
  // at 999. Accepted counts therefore stay below Unbounded.
  while (more() && isDigit(peek()) && Count <= 255) {
    Count = Count * 10 + static_cast<int>(peek() - '0');
    next();
    ++Digits;
  }
  if (Digits == 0 || Count > 255) {
    setError(REG_BADBR);
    return 0;
  }
  return Count;
}

/// Reads '{m}', '{m,}' or '{m,n}' after its opening brace (or "\{") and
/// expands the atom that starts at Start.
void RegexParser::parseBounds(int64_t Start, bool Basic) {
  // "{3}" gives the bounds 3 and 3, and "{3,}" gives 3 and Unbounded.
  int From = parseCount();
  int To = From;
  if (eat(',')) {
    if (more() && isDigit(peek())) {
      To = parseCount();
      if (To < From)
        setError(REG_BADBR);
    } else {
      To = Unbounded;
    }
  }
  repeat(Start, From, To);
  if (Basic ? eatTwo('\\', '}') : eat('}'))
    return;
  // The count is not followed by its closing brace. Looking further ahead picks the error: "a{2x}"
  // is a bad count, "a{2" an unclosed brace.
  bool Later = false;
  while (more()) {
    if (Basic ? seeTwo('\\', '}') : see('}')) {
      Later = true;
      break;
    }
    next();
  }
  setError(Later ? REG_BADBR : REG_EBRACE);
}

void RegexParser::parseExtendedAtom() {
  // Kept so that a repetition operator can wrap or copy everything the atom emitted, a whole group
  // included.
  int64_t Start = here();
  bool Caret = false;
  unsigned C = next();
  switch (C) {
  case '(':
    parseGroup(/*Basic=*/false);
    break;
  case ')':
    setError(REG_EPAREN);
    break;
  case '^':
    lineStart();
    Caret = true;
    break;
  case '$':
    lineEnd();
    break;
  case '*':
  case '+':
  case '?':
    setError(REG_BADRPT);
    break;
  case '.':
    if (program->compileFlags & REG_NEWLINE)
      nonNewline();
    else
      emit(OpAny, 0);
    break;
  case '[':
    parseBracket();
    break;
  case '\\':
    if (!more()) {
      setError(REG_EESCAPE);
      break;
    }
    C = next();
    if (C >= '1' && C <= '9')
      parseBackref(C);
    else
      ordinary(C);
    break;
  case '{':
    // A brace before a digit is a count with nothing to repeat, as in "{2}"; in "{x" it is an
    // ordinary character.
    if (more() && isDigit(peek()))
      setError(REG_BADRPT);
    else
      ordinary(C);
    break;
  default:
    ordinary(C);
    break;
  }

  if (!seeRepetition())
    return;
  if (Caret) {
    setError(REG_BADRPT);
    return;
  }
  switch (next()) {
  case '*':
    wrapStar(Start);
    break;
  case '+':
    wrapPlus(Start);
    break;
  case '?':
    wrapOptional(Start);
    break;
  case '{':
    parseBounds(Start, /*Basic=*/false);
    break;
  }
  // Repetition operators cannot be stacked: "a**" and "a+{2}" are refused.
  if (seeRepetition())
    setError(REG_BADRPT);
}

void RegexParser::parseBasic(int End1, int End2) {
  int64_t Start = here();
  bool First = true;
  bool WasDollar = false;
  // "^" is an anchor at the start of the pattern or group; further on parseBasicSimple takes it as
  // ordinary. First is still true after it, so the star in "^*" is literal.
  if (eat('^'))
    lineStart();
  while (more() && !(more2() && static_cast<int>(peek()) == End1 &&
                     static_cast<int>(peek2()) == End2)) {
    WasDollar = parseBasicSimple(First);
    First = false;
  }
  // "$" has no other case, so it was emitted as a single OpChar and dropping one word removes
  // exactly that.
  if (WasDollar && firstError == 0) {
    // The trailing "$" was compiled as a literal; it is an anchor after all.
    --instructionLength;
    lineEnd();
  }
  if (here() == Start)
    setError(REG_EMPTY);
}

/// Parses one simple expression with its repetition; returns true when it
/// was an unescaped "$" left unrepeated.
bool RegexParser::parseBasicSimple(bool StarOrdinary) {
  int64_t Start = here();
  bool Dollar = false;
  unsigned C = next();
  if (C == '\\') {
    if (!more()) {
      setError(REG_EESCAPE);
      return false;
    }
    C = next();
    switch (C) {
    case '(':
      parseGroup(/*Basic=*/true);
      break;
    case '{':
      // This "\{" has no atom before it; a count that follows an atom is consumed further down.
      setError(REG_BADRPT);
      break;
    case ')':
    case '}':
      setError(REG_EPAREN);
      break;
    default:
      if (C >= '1' && C <= '9')
        parseBackref(C);
      else
        ordinary(C);
      break;
    }
  } else {
    switch (C) {
    case '.':
      if (program->compileFlags & REG_NEWLINE)
        nonNewline();
      else
        emit(OpAny, 0);
      break;
    case '[':
      parseBracket();
      break;
    case '*':
      if (StarOrdinary)
        ordinary(C);
      else
        setError(REG_BADRPT);
      break;
    default:
      Dollar = C == '$';
      ordinary(C);
      break;
    }
  }

  // A repeated "$" stays literal, which is why both repetitions return false.
  if (eat('*')) {
    wrapStar(Start);
    return false;
  }
  if (eatTwo('\\', '{')) {
    parseBounds(Start, /*Basic=*/true);
    return false;
  }
  return Dollar;
}

void RegexParser::parseBracket() {
  // The opening "[" is already consumed, so "[[:<:]]" shows up as these six bytes. It stands for a
  // position and needs no set.
  if (limit - cursor >= 6 && std::memcmp(cursor, "[:<:]]", 6) == 0) {
    cursor += 6;
    emit(OpWordStart, 0);
    return;
  }
  if (limit - cursor >= 6 && std::memcmp(cursor, "[:>:]]", 6) == 0) {
    cursor += 6;
    emit(OpWordEnd, 0);
    return;
  }
  int Set = allocateSet();
  if (Set < 0)
    return;
  bool Invert = eat('^');
  // Right after "[" or "[^", a "]" or "-" is a member: "[]a]" holds "]" and "a".
  if (eat(']'))
    addMember(Set, ']');
  else if (eat('-'))
    addMember(Set, '-');
  // The loop also stops before a "-" that precedes the closing "]"; that "-" is then added as a
  // member, so "[a-]" holds "a" and "-".
  while (more() && peek() != ']' && !seeTwo('-', ']') && firstError == 0)
    parseBracketTerm(Set);
  if (eat('-'))
    addMember(Set, '-');
  if (!eat(']'))
    setError(REG_EBRACK);
  if (firstError != 0) {
    // A failed set allocation may already have released every set.
    if (program->charSets)
      freeSet(Set);
    return;
  }

  // Folding must come before the inversion so that "[^a]" excludes both "a" and "A". In the other
  // order the "A" left in the set would bring "a" back.
  if (program->compileFlags & REG_ICASE)
    for (int B = 255; B >= 0; --B)
      if (hasMember(Set, unsigned(B)) && isAlpha(unsigned(B)))
        addMember(Set, otherCase(unsigned(B)));

  if (Invert) {
    for (unsigned B = 0; B < 256; ++B) {
      if (hasMember(Set, B))
        removeMember(Set, B);
      else
        addMember(Set, B);
    }
    // This has to follow the inversion, which puts the newline in when the brackets do not list
    // it.
    if (program->compileFlags & REG_NEWLINE)
      removeMember(Set, '\n');
  }

  unsigned Members = 0, Only = 0;
  for (unsigned B = 0; B < 256; ++B)
    if (hasMember(Set, B)) {
      ++Members;
      Only = B;
    }
  // A one-byte set such as "[.]" is given back and emitted as a plain character, which
  // findMustString can use.
  if (Members == 1) {
    freeSet(Set);
    ordinary(Only);
    return;
  }
  emitSet(Set);
}

void RegexParser::parseBracketTerm(int Set) {
  unsigned C = peek();
  // C2 is 0 when a single byte is left, and 0 passes none of the tests below.
  unsigned C2 = more2() ? peek2() : 0;
  if (C == '[' && C2 == ':') {
    cursor += 2;
    if (!more()) {
      setError(REG_EBRACK);
      return;
    }
    if (peek() == '-' || peek() == ']') {
      setError(REG_ECTYPE);
      return;
    }
    parseClass(Set);
    if (firstError != 0)
      return;
    if (!more())
      setError(REG_EBRACK);
    else if (!eatTwo(':', ']'))
      setError(REG_ECTYPE);
    return;
  }
  if (C == '[' && C2 == '=') {
    cursor += 2;
    if (!more()) {
      setError(REG_EBRACK);
      return;
    }
    if (peek() == '-' || peek() == ']') {
      setError(REG_ECOLLATE);
      return;
    }
    unsigned Byte = parseCollatingElement('=');
    if (firstError != 0)
      return;
    // An equivalence class adds just the byte it names.
    addMember(Set, Byte);
    if (!more())
      setError(REG_EBRACK);
    else if (!eatTwo('=', ']'))
      setError(REG_ECOLLATE);
    return;
  }
  if (C == '-') {
    // Not followed by "]": the caller stops there.
    setError(REG_ERANGE);
    return;
  }
  unsigned First = parseSymbol();
  unsigned Last = First;
  // A "-" directly before "]" does not form a range; it is left for parseBracket to add.
  if (see('-') && !(more2() && peek2() == ']')) {
    next();
    // "-" can itself be the upper end: "[+--]" covers bytes 43-45.
    Last = eat('-') ? '-' : parseSymbol();
  }
  if (firstError != 0)
    return;
  // Ranges order bytes as signed values, so 128-255 come before 0.
  int Low = static_cast<signed char>(First);
  int High = static_cast<signed char>(Last);
  if (Low > High) {
    setError(REG_ERANGE);
    return;
  }
  // The index is an int because High can be 127, which a signed char could not step past. The cast
  // turns negative values back into bytes, -1 into 255.
  for (int B = Low; B <= High; ++B)
    addMember(Set, static_cast<unsigned char>(B));
}

void RegexParser::parseClass(int Set) {
  const char *Name = cursor;
  while (more() && isAlpha(peek()))
    next();
  size_t Length = static_cast<size_t>(cursor - Name);
  for (const CharClass &Class : CharClasses) {
    // The name in the pattern has no terminator, so lengths are compared first; this also keeps
    // "al" from passing as "alnum".
    if (std::strlen(Class.Name) == Length &&
        std::memcmp(Class.Name, Name, Length) == 0) {
      for (unsigned B = 0; B < 256; ++B)
        if (Class.Contains(B))
          addMember(Set, B);
      return;
    }
  }
  setError(REG_ECTYPE);
}

unsigned RegexParser::parseSymbol() {
  if (!more()) {
    setError(REG_EBRACK);
    return 0;
  }
  // Without "[." the next byte stands for itself.
  if (!eatTwo('[', '.'))
    return next();
  unsigned Byte = parseCollatingElement('.');
  if (firstError == 0 && !eatTwo('.', ']'))
    setError(REG_ECOLLATE);
  return Byte;
}

unsigned RegexParser::parseCollatingElement(unsigned Terminator) {
  const char *Start = cursor;
  // Stops before the closing pair without consuming it, so that the callers can check and take it.
  while (more() && !seeTwo(Terminator, ']'))
    next();
  if (!more()) {
    setError(REG_EBRACK);
    return 0;
  }
  size_t Length = static_cast<size_t>(cursor - Start);
  for (const CollatingName &Row : CollatingNames)
    if (std::strlen(Row.Name) == Length &&
        std::memcmp(Row.Name, Start, Length) == 0)
      return Row.Byte;
  // Names are tried first; then a single byte, such as "x" in "[.x.]", stands for itself. An empty
  // name is an error.
  if (Length == 1)
    return static_cast<unsigned char>(*Start);
  setError(REG_ECOLLATE);
  return 0;
}

//===----------------------------------------------------------------------===//
// After parsing
//===----------------------------------------------------------------------===//

void RegexParser::findMustString() {
  // Looks for the longest run of literal bytes that a match must contain. Alternatives and
  // optional parts are skipped, since a match can do without them.
  const uint64_t *Program = program->instructions;
  int64_t Count = program->instructionCount;
  int64_t BestStart = 0, BestLength = 0;
  int64_t RunStart = 0, RunLength = 0;
  auto EndRun = [&] {
    // The strict comparison keeps the earliest of several runs of equal length.
    if (RunLength > BestLength) {
      BestStart = RunStart;
      BestLength = RunLength;
    }
    RunLength = 0;
  };
  for (int64_t P = 1; P < Count; ++P) {
    unsigned Op = regexOpcode(Program[P]);
    switch (Op) {
    case OpChar:
      if (RunLength == 0)
        RunStart = P;
      ++RunLength;
      continue;
    // These words consume nothing and what follows them occurs at least once, so a run continues
    // through them: "a(b)c" gives "abc". OpPlusEnd ends the run because the body may repeat, so
    // "ab+c" gives "ab".
    case OpPlusBegin:
    case OpGroupBegin:
    case OpGroupEnd:
      continue;
    case OpQuestBegin:
    case OpAltBegin:
      EndRun();
      // Skip the whole construct through its forward operands.
      do {
        // For "a|b" at 1 the steps go 1, 4, 6; from OpQuestBegin one step reaches OpQuestEnd.
        // Landing anywhere else marks the program malformed, which oxil_regcomp reports as
        // REG_ASSERT.
        P += static_cast<int64_t>(regexOperand(Program[P]));
        if (P <= 0 || P >= Count) {
          program->internalFlags |= RegexMalformed;
          return;
        }
        Op = regexOpcode(Program[P]);
        if (Op != OpQuestEnd && Op != OpAltNext && Op != OpAltEnd) {
          program->internalFlags |= RegexMalformed;
          return;
        }
      } while (Op != OpQuestEnd && Op != OpAltEnd);
      continue;
    case OpEnd:
      EndRun();
      P = Count;
      break;
    default:
      EndRun();
      continue;
    }
  }
  if (BestLength == 0)
    return;
  char *Must = static_cast<char *>(std::malloc(static_cast<size_t>(BestLength) + 1));
  // Failing to allocate is not a compile error here; the program just has no must string.
  if (!Must)
    return;
  // Runs of OpChar may be interrupted by words that consume nothing.
  int64_t Filled = 0;
  for (int64_t P = BestStart; Filled < BestLength; ++P)
    if (regexOpcode(Program[P]) == OpChar)
      Must[Filled++] = static_cast<char>(regexOperand(Program[P]));
  // The bytes may include NUL, so mustLength gives the real length.
  Must[BestLength] = '\0';
  program->mustString = Must;
  program->mustLength = static_cast<int32_t>(BestLength);
}

void RegexParser::findPlusNesting() {
  int64_t Depth = 0, Deepest = 0;
  for (int64_t P = 0; P < program->instructionCount; ++P) {
    unsigned Op = regexOpcode(program->instructions[P]);
    if (Op == OpPlusBegin) {
      ++Depth;
    } else if (Op == OpPlusEnd) {
      // Measured before the pair is closed. "(a*)*" gives 2, as a star contains a plus pair.
      if (Depth > Deepest)
        Deepest = Depth;
      --Depth;
    }
  }
  program->maxPlusNesting = Deepest;
  if (Depth != 0)
    program->internalFlags |= RegexMalformed;
}

} // namespace

// Compiles in stages: measure the pattern, emit the words, hand the array to the program, analyse
// it, then fill in Record. The early returns leave Record as it was. After a later error
// oxil_regfree has already released the program, so the caller gets a code and nothing to free.
int oxil_regcomp(oxil_regex *Record, const char *Pattern, int CompileFlags) {
  if ((CompileFlags & REG_EXTENDED) && (CompileFlags & REG_LITERAL))
    return REG_INVARG;
  size_t Length;
  if (CompileFlags & REG_PATTERN_END) {
    if (Record->patternEnd < Pattern)
      return REG_INVARG;
    Length = static_cast<size_t>(Record->patternEnd - Pattern);
  } else {
    Length = std::strlen(Pattern);
  }

  // Zeroed so that counts start at 0 and arrays not yet allocated are null when oxil_regfree frees
  // them.
  auto *Program =
      static_cast<RegexProgram *>(std::calloc(1, sizeof(RegexProgram)));
  if (!Program)
    return REG_ESPACE;
  Program->setSize = 256;
  Program->compileFlags = CompileFlags & ~128;

  RegexParser Parser(Pattern, Length, Program);
  // One and a half words per pattern byte plus one: 10 bytes give 16. The extra word gives an
  // empty pattern room for the leading OpEnd.
  uint64_t Capacity = Length / 2 * 3 + 1;
  if (Capacity > static_cast<uint64_t>(RegexMaxProgramWords))
    Capacity = static_cast<uint64_t>(RegexMaxProgramWords);
  Parser.instructions = static_cast<uint64_t *>(
      std::calloc(static_cast<size_t>(Capacity), sizeof(uint64_t)));
  if (!Parser.instructions) {
    std::free(Program);
    return REG_ESPACE;
  }
  Parser.instructionCapacity = static_cast<int64_t>(Capacity);

  // This takes position 0, so the pattern's own words begin at 1.
  Parser.emit(OpEnd, 0);
  Program->leadingEndPosition = Parser.here() - 1;
  if (CompileFlags & REG_EXTENDED) {
    Parser.parseExtended(NoTerminator);
  } else if (CompileFlags & REG_LITERAL) {
    if (Length == 0)
      Parser.setError(REG_EMPTY);
    // Bytes still go through ordinary(), so REG_ICASE works for literal patterns too.
    while (Parser.more())
      Parser.ordinary(Parser.next());
  } else {
    Parser.parseBasic(NoTerminator, NoTerminator);
  }
  Parser.emit(OpEnd, 0);
  Program->trailingEndPosition = Parser.here() - 1;

  // The program owns the array from here on; after the realloc below, the parser's own pointer may
  // be stale.
  Program->instructions = Parser.instructions;
  Program->instructionCount = Parser.instructionLength;
  if (Parser.instructionLength < Parser.instructionCapacity) {
    void *Shrunk = std::realloc(Parser.instructions,
                                static_cast<size_t>(Parser.instructionLength) *
                                    sizeof(uint64_t));
    if (Shrunk)
      Program->instructions = static_cast<uint64_t *>(Shrunk);
    else
      Parser.setError(REG_ESPACE);
  }

  // Both passes read through the program, so they have to follow the handover, and they need a
  // completely emitted pattern.
  if (Parser.firstError == 0) {
    Parser.findMustString();
    Parser.findPlusNesting();
  }

  // The magic values are set even after an error, because oxil_regfree ignores a record or program
  // without them and would leave the memory allocated.
  Program->programMagic = RegexProgramMagic;
  Record->subexpressionCount = Program->subexpressionCount;
  Record->compiledProgram = Program;
  Record->recordMagic = RegexRecordMagic;

  if ((Program->internalFlags & RegexMalformed) && Parser.firstError == 0)
    Parser.firstError = REG_ASSERT;
  if (Parser.firstError != 0)
    oxil_regfree(Record);
  return Parser.firstError;
}

// Gives the message for Code, its symbolic name when REG_CODETONAME is set, or, for
// REG_NAMETOCODE, the decimal code of a name. The returned length includes the NUL and does not
// depend on Size, so a call with Size 0 measures the text.
size_t oxil_regerror(int Code, const oxil_regex *Record, char *Buffer,
                     size_t Size) {
  char Converted[50];
  const char *Text;
  if (Code == REG_NAMETOCODE) {
    // In this mode the patternEnd field carries the name to look up; a null or unknown name gives
    // "0".
    const char *Name = Record ? Record->patternEnd : nullptr;
    size_t Row = 0;
    while (Name && Row < ErrorRowCount &&
           std::strcmp(ErrorRows[Row].Name, Name) != 0)
      ++Row;
    if (!Name || Row == ErrorRowCount)
      Text = "0";
    else {
      std::snprintf(Converted, sizeof(Converted), "%d", ErrorRows[Row].Code);
      Text = Converted;
    }
  } else {
    int Target = Code & ~REG_CODETONAME;
    size_t Row = 0;
    while (Row < ErrorRowCount && ErrorRows[Row].Code != Target)
      ++Row;
    if (Code & REG_CODETONAME) {
      if (Row < ErrorRowCount) {
        Text = ErrorRows[Row].Name;
      } else {
        std::snprintf(Converted, sizeof(Converted), "REG_0x%x",
                      static_cast<unsigned>(Target));
        Text = Converted;
      }
    } else {
      // For an unknown code Row is ErrorRowCount, the index of the closing row with its general
      // message.
      Text = ErrorRows[Row].Message;
    }
  }
  size_t Length = std::strlen(Text) + 1;
  if (Size != 0)
    oxil_strlcpy(Buffer, Text, Size);
  return Length;
}

void oxil_regfree(oxil_regex *Record) {
  // A null record, or one whose compilation failed, ends here.
  if (!Record || Record->recordMagic != RegexRecordMagic)
    return;
  RegexProgram *Program = Record->compiledProgram;
  if (!Program || Program->programMagic != RegexProgramMagic)
    return;
  // Clearing the marks and the pointer makes a second call on the same record return at the first
  // test. Record itself stays the caller's.
  Record->recordMagic = 0;
  Record->compiledProgram = nullptr;
  Program->programMagic = 0;
  std::free(Program->instructions);
  std::free(Program->charSets);
  std::free(Program->setStorage);
  std::free(Program->mustString);
  std::free(Program);
}

// Copies at most Size - 1 bytes and terminates the result unless Size is 0. It returns the source
// length, so a result of Size or more means truncation: "abcdef" with Size 4 stores "abc" and
// returns 6.
size_t oxil_strlcpy(char *Destination, const char *Source, size_t Size) {
  size_t Length = std::strlen(Source);
  if (Size != 0) {
    size_t Copied = Length < Size - 1 ? Length : Size - 1;
    std::memcpy(Destination, Source, Copied);
    Destination[Copied] = '\0';
  }
  return Length;
}
