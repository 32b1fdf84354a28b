//===- RegexMatcher.cpp - Leftmost-longest program matcher ------*- C++ -*-===//
//
// oxil_regexec simulates a program of RegexProgram.h as a set of active
// program positions advanced one byte at a time. Two engines share the code:
// programs of up to 64 words keep their state set in one machine word, longer
// ones in a byte per position. Group ranges come from dissecting a known
// match; back-references are checked by a backtracking matcher.
//
//===----------------------------------------------------------------------===//

#include "support/RegexEngine.h"
#include "support/RegexProgram.h"

#include <cstdlib>
#include <cstring>

namespace {

/// Pseudo-characters for the positions between bytes. Bytes are passed as
/// signed 8-bit values, so none of them reaches 128.
enum : int {
  // isByte compares against MarkOutside, so it must stay the smallest of these values; a marker
  // below it would pass for a byte and satisfy OpAny.
  MarkOutside = 128,
  MarkLineStart = 129,
  MarkLineEnd = 130,
  MarkLineStartEnd = 131,
  MarkNone = 132,
  MarkWordStart = 133,
  MarkWordEnd = 134
};

/// Repeated empty back-reference matches allowed on one path.
constexpr int MaxEmptyBackrefs = 100;
/// Depth of the backtracking matcher's recursion before the match is given
/// up with REG_ESPACE instead of exhausting the stack on a long text.
constexpr int MaxBackrefDepth = 20000;

// Accepts ASCII only. Bytes from 0x80 up arrive as negative values and so count as non-word
// characters.
bool isWordChar(int C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') ||
         (C >= '0' && C <= '9') || C == '_';
}

bool isByte(int C) { return C < MarkOutside; }

// Sign extension keeps high bytes clear of the markers: 0xE9 becomes -23, while the markers start
// at 128. Code that indexes a character set casts the value back to uint8_t, which gives 233
// again.
int byteValue(const char *P) { return static_cast<signed char>(*P); }

/// State sets of up to 64 positions in one word.
class SmallStates {
public:
  using Set = uint64_t;

  // The position count is not needed here; the parameter lets Matcher construct both state classes
  // the same way.
  explicit SmallStates(int64_t) {}
  bool allocate() { return true; }
  void bind(Set &Current, Set &Fresh, Set &Scratch, Set &Empty) {
    Current = Fresh = Scratch = Empty = 0;
  }
  void clear(Set &S) const { S = 0; }
  void copy(Set &To, const Set &From) const { To = From; }
  bool equal(const Set &A, const Set &B) const { return A == B; }
  bool has(const Set &S, int64_t K) const { return (S >> K) & 1; }
  void add(Set &S, int64_t K) const { S |= uint64_t(1) << K; }
  bool isEmpty(const Set &S) const { return S == 0; }
  /// The first position from P on (below To) that either set holds.
  int64_t nextActive(const Set &Before, const Set &After, int64_t P,
                     int64_t To) const {
    // An empty stretch ends here, before the shift, so the shift count is below To and cannot
    // reach the word width.
    if (P >= To)
      return To;
    uint64_t Active = (Before | After) >> P;
    // __builtin_ctzll is undefined for zero, so an empty remainder must be caught first.
    if (Active == 0)
      return To;
    // The shift made P bit 0, so the count of trailing zeros is a distance from P. With P = 3 and
    // position 5 active, the shifted word has bit 2 set and Next is 5. A state at To itself, such
    // as the end of the stretch, is not visited.
    int64_t Next = P + __builtin_ctzll(Active);
    return Next < To ? Next : To;
  }
};

/// State sets of one byte per position, four of them in one allocation.
class LargeStates {
public:
  using Set = uint8_t *;

  explicit LargeStates(int64_t Count) : count(static_cast<size_t>(Count)) {}
  // The object owns storage and frees it in the destructor, so a copy would free the same block
  // twice.
  LargeStates(const LargeStates &) = delete;
  LargeStates &operator=(const LargeStates &) = delete;
  ~LargeStates() { std::free(storage); }

  bool allocate() {
    storage = static_cast<uint8_t *>(std::calloc(4, count));
    return storage != nullptr;
  }
  // Each set is a pointer into the shared block, so passing a Set by value still refers to the
  // same bytes, unlike in SmallStates. Contents must be moved with copy(), never by plain
  // assignment. Needs a successful allocate() first.
  void bind(Set &Current, Set &Fresh, Set &Scratch, Set &Empty) {
    Current = storage;
    Fresh = storage + count;
    Scratch = storage + 2 * count;
    Empty = storage + 3 * count;
  }
  void clear(Set &S) const { std::memset(S, 0, count); }
  void copy(Set &To, const Set &From) const { std::memcpy(To, From, count); }
  bool equal(const Set &A, const Set &B) const {
    return std::memcmp(A, B, count) == 0;
  }
  bool has(const Set &S, int64_t K) const { return S[K] != 0; }
  void add(Set &S, int64_t K) const { S[K] = 1; }
  // Searches for the exact value 1, so add() must store 1 and not just some nonzero byte.
  bool isEmpty(const Set &S) const {
    return std::memchr(S, 1, count) == nullptr;
  }
  int64_t nextActive(const Set &Before, const Set &After, int64_t P,
                     int64_t To) const {
    while (P < To && !(Before[P] | After[P]))
      ++P;
    return P;
  }

private:
  size_t count;
  uint8_t *storage = nullptr;
};

/// The working record of one oxil_regexec call.
template <class States> class Matcher {
  using Set = typename States::Set;

public:
  Matcher(const RegexProgram &Program, int Flags, const char *Text)
      : program(Program), code(Program.instructions), flags(Flags),
        text(Text), states(Program.instructionCount) {}
  Matcher(const Matcher &) = delete;
  Matcher &operator=(const Matcher &) = delete;
  ~Matcher() {
    std::free(groups);
    std::free(lastPosition);
  }

  int run(const char *Start, const char *Stop, size_t Wanted,
          RegexMatchRange Ranges[]);

private:
  void step(int64_t From, int64_t To, Set Before, int C, Set &After) const;
  void stepInPlace(int C);
  void applyMarkers(int Previous, int C);
  bool fastScan(const char *Start);
  const char *slowScan(const char *Start, const char *Stop, int64_t From,
                       int64_t To);
  void dissect(const char *Start, const char *Stop, int64_t From, int64_t To);
  const char *backref(const char *Sp, const char *Stop, int64_t From,
                      int64_t To, int64_t Level, int EmptyCount);
  const char *backrefChoice(const char *Sp, const char *Stop, int64_t From,
                            int64_t To, int64_t Level, int EmptyCount);

  // Bytes before the search range are never read: at begin the result is MarkOutside even if the
  // text has earlier bytes, so the range start acts as the text start for anchors.
  int previousOf(const char *P) const {
    return P == begin ? MarkOutside : byteValue(P - 1);
  }
  int currentOf(const char *P) const {
    return P == end ? MarkOutside : byteValue(P);
  }
  unsigned opcode(int64_t P) const { return regexOpcode(code[P]); }
  int64_t operand(int64_t P) const {
    return static_cast<int64_t>(regexOperand(code[P]));
  }
  /// The OpAltEnd of the alternation whose OpAltNext is at P.
  int64_t alternationEnd(int64_t P) const {
    while (opcode(P) != OpAltEnd)
      P += operand(P);
    return P;
  }
  bool atLineStart(const char *P) const;
  bool atLineEnd(const char *P) const;

  const RegexProgram &program;
  const uint64_t *code;
  int flags;
  // One range per group, index 0 included; allocated by run() only when groups are wanted or
  // back-references must be checked.
  RegexMatchRange *groups = nullptr;
  // Indexed by loop nesting level from 1: where the current pass of that one-or-more loop began.
  // Used only by the backtracking matcher.
  const char **lastPosition = nullptr;
  // Base of all reported offsets. It can differ from begin, which is where the searched range
  // starts.
  const char *text;
  const char *begin = nullptr;
  const char *end = nullptr;
  const char *cold = nullptr;
  States states;
  // current is the live set, fresh the starting set that fastScan merges in at every byte, and
  // scratch the copy that serves as the before-set while current is rewritten.
  Set current{}, fresh{}, scratch{}, empty{};
  int64_t startState = 0, stopState = 0;
  int depth = 0;
  // Stays set once the depth limit is hit, so every pending alternative fails at once and run()
  // can tell giving up from a real mismatch.
  bool depthExceeded = false;
};

// Words that consume a byte or test a marker look in Before and add their successor to After;
// words that consume nothing look in After and pass the state on in the same sweep. Jumps go
// forward except at OpPlusEnd, so one ascending pass reaches everything else. With C = MarkNone no
// consuming word fires, which leaves just the spreading of states through the constructs; Before
// and After may then be the same set.
template <class States>
void Matcher<States>::step(int64_t From, int64_t To, Set Before, int C,
                           Set &After) const {
  // A position that neither set holds has nothing to do, so the visit
  // jumps from one active position to the next.
  for (int64_t P = states.nextActive(Before, After, From, To); P < To;
       P = states.nextActive(Before, After, P + 1, To)) {
    uint64_t Word = code[P];
    int64_t Operand = static_cast<int64_t>(regexOperand(Word));
    switch (regexOpcode(Word)) {
    case OpEnd:
      break;
    case OpChar:
      // The operand holds the byte as 0 to 255 while C is signed, so the operand needs the same
      // conversion: 233 turns into -23 before the comparison.
      if (C == static_cast<signed char>(Operand) && states.has(Before, P))
        states.add(After, P + 1);
      break;
    case OpLineStart:
      if ((C == MarkLineStart || C == MarkLineStartEnd) && states.has(Before, P))
        states.add(After, P + 1);
      break;
    case OpLineEnd:
      if ((C == MarkLineEnd || C == MarkLineStartEnd) && states.has(Before, P))
        states.add(After, P + 1);
      break;
    case OpWordStart:
      if (C == MarkWordStart && states.has(Before, P))
        states.add(After, P + 1);
      break;
    case OpWordEnd:
      if (C == MarkWordEnd && states.has(Before, P))
        states.add(After, P + 1);
      break;
    case OpAny:
      if (isByte(C) && states.has(Before, P))
        states.add(After, P + 1);
      break;
    case OpAnyOf:
      if (isByte(C) &&
          program.charSets[Operand].contains(static_cast<uint8_t>(C)) &&
          states.has(Before, P))
        states.add(After, P + 1);
      break;
    case OpBackrefBegin:
    case OpBackrefEnd:
    case OpPlusBegin:
    case OpQuestEnd:
    case OpGroupBegin:
    case OpGroupEnd:
    case OpAltEnd:
      if (states.has(After, P))
        states.add(After, P + 1);
      break;
    case OpPlusEnd:
      if (states.has(After, P)) {
        states.add(After, P + 1);
        int64_t Loop = P - Operand;
        // Going back only when the loop start is newly added bounds the repeats. Without this
        // test, a body that can match nothing would send the sweep round forever.
        if (!states.has(After, Loop)) {
          states.add(After, Loop);
          // Reconsider the loop body from its start.
          P = Loop - 1;
        }
      }
      break;
    case OpQuestBegin:
      if (states.has(After, P)) {
        states.add(After, P + 1);
        // Reaching the OpQuestEnd directly is the path that skips the optional part.
        states.add(After, P + Operand);
      }
      break;
    case OpAltBegin:
      if (states.has(After, P)) {
        states.add(After, P + 1);
        // Activates the first OpAltNext, which in turn starts the second branch and hands the
        // state to the OpAltNext after it.
        states.add(After, P + Operand);
      }
      break;
    case OpAltBranchEnd:
      if (states.has(After, P))
        states.add(After, alternationEnd(P + 1));
      break;
    case OpAltNext:
      if (states.has(After, P)) {
        states.add(After, P + 1);
        // The last branch must not pass its state to OpAltEnd, since that would let the
        // alternation succeed with no branch matched.
        if (opcode(P + Operand) != OpAltEnd)
          states.add(After, P + Operand);
      }
      break;
    default:
      break;
    }
  }
}

/// One step over a marker that keeps every state: the before-set is a
/// snapshot, so each anchor in a row needs its own application.
template <class States> void Matcher<States>::stepInPlace(int C) {
  states.copy(scratch, current);
  step(startState, stopState, scratch, C, current);
}

// Passes the states in current over the anchors that hold between the bytes Previous and C. Line
// anchors come first, with one step for each "^" or "$" the program may have in a row; a word
// boundary is applied afterwards, so it can follow a "^" at the same place.
template <class States>
void Matcher<States>::applyMarkers(int Previous, int C) {
  bool Newlines = program.compileFlags & REG_NEWLINE;
  int Marker = MarkNone;
  int64_t Repeats = 0;
  if ((Previous == '\n' && Newlines) ||
      (Previous == MarkOutside && !(flags & REG_NOTBOL))) {
    Marker = MarkLineStart;
    Repeats = program.lineStartCount;
  }
  if ((C == '\n' && Newlines) || (C == MarkOutside && !(flags & REG_NOTEOL))) {
    // Both kinds of anchor can hold at one place. For "^$" on an empty text the marker is
    // MarkLineStartEnd and Repeats is 1 + 1 = 2: the first step passes "^", the second "$".
    Marker = Marker == MarkLineStart ? MarkLineStartEnd : MarkLineEnd;
    Repeats += program.lineEndCount;
  }
  for (; Repeats > 0; --Repeats)
    stepInPlace(Marker);

  bool PreviousWord = isByte(Previous) && isWordChar(Previous);
  bool CurrentWord = isByte(C) && isWordChar(C);
  // A line start counts as a non-word neighbour, so a word may begin with the first byte of the
  // text. With REG_NOTBOL there is no such marker and Previous is no byte, so the first byte then
  // starts no word.
  if ((Marker == MarkLineStart || (isByte(Previous) && !PreviousWord)) &&
      CurrentWord)
    stepInPlace(MarkWordStart);
  else if (PreviousWord &&
           (Marker == MarkLineEnd || (isByte(C) && !CurrentWord)))
    stepInPlace(MarkWordEnd);
}

/// Scans for the first position where any match ends; records in `cold`
/// the last position at which no partial match was under way.
template <class States> bool Matcher<States>::fastScan(const char *Start) {
  states.clear(current);
  states.add(current, startState);
  step(startState, stopState, current, MarkNone, current);
  // Taken before any marker is applied, so an anchor that held at one position is not carried over
  // to the next.
  states.copy(fresh, current);
  int Previous = previousOf(Start);
  for (const char *P = Start;; ++P) {
    int C = currentOf(P);
    // Equality with the starting set means that no earlier attempt is still alive, so the leftmost
    // match cannot begin before P. It holds on the first round, so cold is set by every scan.
    if (states.equal(current, fresh))
      cold = P;
    applyMarkers(Previous, C);
    if (states.has(current, stopState))
      return true;
    if (P == end)
      return false;
    states.copy(scratch, current);
    // Preloading the starting set lets a new attempt begin at each position, which makes the
    // search unanchored.
    states.copy(current, fresh);
    step(startState, stopState, scratch, C, current);
    Previous = C;
  }
}

/// The end of the longest match of the program stretch [From, To) that
/// starts at Start and ends at or before Stop, or null.
template <class States>
const char *Matcher<States>::slowScan(const char *Start, const char *Stop,
                                      int64_t From, int64_t To) {
  if (Stop < Start)
    return nullptr;
  states.clear(current);
  states.add(current, From);
  step(From, To, current, MarkNone, current);
  const char *Longest = nullptr;
  int Previous = previousOf(Start);
  for (const char *P = Start;; ++P) {
    // Reads the byte at Stop even when the stretch ends there, so that anchors and word ends are
    // judged by the real text around the stretch.
    int C = currentOf(P);
    applyMarkers(Previous, C);
    // The scan goes on after a hit, because a later one is longer; the last position recorded
    // wins. An empty stretch, From equal to To, matches at Start alone.
    if (states.has(current, To))
      Longest = P;
    if (states.isEmpty(current) || P == Stop)
      return Longest;
    states.copy(scratch, current);
    // Unlike fastScan, no starting states are added here, so every surviving state stems from
    // Start and the set can run empty.
    states.clear(current);
    step(From, To, scratch, C, current);
    Previous = C;
  }
}

/// Assigns group ranges inside the known match [Start, Stop) of the
/// program stretch [From, To); the pattern has no back-references.
template <class States>
void Matcher<States>::dissect(const char *Start, const char *Stop,
                              int64_t From, int64_t To) {
  const char *Sp = Start;
  for (int64_t Part = From; Part < To;) {
    unsigned Op = opcode(Part);
    int64_t PartEnd = Part; // last word of this part
    if (Op == OpQuestBegin || Op == OpPlusBegin)
      PartEnd = Part + operand(Part);
    else if (Op == OpAltBegin)
      PartEnd = alternationEnd(Part + operand(Part));
    // For a single word this is the next word; for a construct it is the word after its closing
    // one, so nested parts are left to the recursive calls.
    int64_t After = PartEnd + 1;

    switch (Op) {
    case OpChar:
    case OpAny:
    case OpAnyOf:
      // No comparison is needed, as the caller has already established that the stretch matches.
      ++Sp;
      break;
    case OpGroupBegin:
      groups[operand(Part)].startOffset = Sp - text;
      break;
    case OpGroupEnd:
      groups[operand(Part)].endOffset = Sp - text;
      break;
    case OpQuestBegin:
    case OpPlusBegin:
    case OpAltBegin: {
      // The longest span of this part that lets the rest match up to Stop.
      const char *Allowed = Stop;
      const char *Rest;
      // Tries the longest span first and shortens it until the remaining words reach Stop exactly.
      // For "(a+)(ab)" on "aab", the loop first takes 2 bytes and "ab" fails at offset 2; with
      // Allowed at 1 it takes 1 byte and the rest matches, so the groups become [0,1) and [1,3).
      for (;;) {
        Rest = slowScan(Sp, Allowed, Part, After);
        if (!Rest)
          return; // cannot happen for a real match; leave the groups
        if (slowScan(Rest, Stop, After, To) == Stop)
          break;
        if (Rest == Sp)
          return;
        Allowed = Rest - 1;
      }
      if (Op == OpQuestBegin) {
        // When the body cannot match the span, the optional part was skipped and its groups keep
        // their present values.
        if (slowScan(Sp, Rest, Part + 1, PartEnd) == Rest)
          dissect(Sp, Rest, Part + 1, PartEnd);
      } else if (Op == OpPlusBegin) {
        // Only the last iteration reports its groups.
        const char *IterStart = Sp, *IterEnd = nullptr;
        const char *PrevStart = Sp, *PrevEnd = Sp;
        // Walks the passes one at a time. For "(a|b)+" on "ab" they are [0,1) and [1,2); the next
        // call at offset 2 finds nothing, so the saved pass [1,2) is restored and reported. The
        // test for an empty pass stops a body that can match nothing from looping forever.
        for (;;) {
          IterEnd = slowScan(IterStart, Rest, Part + 1, PartEnd);
          if (!IterEnd || IterEnd == IterStart)
            break;
          PrevStart = IterStart;
          PrevEnd = IterEnd;
          IterStart = IterEnd;
        }
        if (!IterEnd) {
          IterStart = PrevStart;
          IterEnd = PrevEnd;
        }
        dissect(IterStart, IterEnd, Part + 1, PartEnd);
      } else {
        // The first branch, in pattern order, that matches the whole span.
        int64_t Branch = Part;
        for (;;) {
          int64_t Next = Branch + operand(Branch);
          // The word before an OpAltNext is the branch's OpAltBranchEnd, which is not part of its
          // body; the last branch runs right up to OpAltEnd.
          int64_t BranchEnd = opcode(Next) == OpAltNext ? Next - 1 : Next;
          if (slowScan(Sp, Rest, Branch + 1, BranchEnd) == Rest) {
            dissect(Sp, Rest, Branch + 1, BranchEnd);
            break;
          }
          if (opcode(Next) != OpAltNext)
            break;
          Branch = Next;
        }
      }
      Sp = Rest;
      break;
    }
    default:
      // Anchors and the ends of constructs consume nothing.
      break;
    }
    Part = After;
  }
}

template <class States>
bool Matcher<States>::atLineStart(const char *P) const {
  return (P == begin && !(flags & REG_NOTBOL)) ||
         (P > begin && P < end && P[-1] == '\n' &&
          (program.compileFlags & REG_NEWLINE));
}

template <class States>
bool Matcher<States>::atLineEnd(const char *P) const {
  return (P == end && !(flags & REG_NOTEOL)) ||
         (P < end && *P == '\n' && (program.compileFlags & REG_NEWLINE));
}

/// Exact match of the stretch [From, To) over [Sp, Stop): returns Stop or
/// null. Words needing no choice are matched in a loop; the first choice
/// recurses.
template <class States>
const char *Matcher<States>::backref(const char *Sp, const char *Stop,
                                     int64_t From, int64_t To, int64_t Level,
                                     int EmptyCount) {
  if (depthExceeded)
    return nullptr;
  // The limit covers choices still open, not bytes read, because backrefChoice calls back into
  // this function for whatever follows each choice.
  if (depth >= MaxBackrefDepth) {
    depthExceeded = true;
    return nullptr;
  }
  int64_t P = From;
  // A continue in the switch moves on to the next word, while the default case leaves the loop
  // with P at the word that needs a choice.
  for (; P < To; ++P) {
    switch (opcode(P)) {
    case OpChar:
      if (Sp == Stop || static_cast<uint8_t>(*Sp) != operand(P))
        return nullptr;
      ++Sp;
      continue;
    case OpAny:
      if (Sp == Stop)
        return nullptr;
      ++Sp;
      continue;
    case OpAnyOf:
      if (Sp == Stop || !program.charSets[operand(P)].contains(
                            static_cast<uint8_t>(*Sp)))
        return nullptr;
      ++Sp;
      continue;
    case OpLineStart:
      if (!atLineStart(Sp))
        return nullptr;
      continue;
    case OpLineEnd:
      if (!atLineEnd(Sp))
        return nullptr;
      continue;
    case OpWordStart:
      if (!((atLineStart(Sp) || (Sp > begin && !isWordChar(Sp[-1]))) &&
            Sp < end && isWordChar(*Sp)))
        return nullptr;
      continue;
    case OpWordEnd:
      if (!((atLineEnd(Sp) || (Sp < end && !isWordChar(*Sp))) &&
            Sp > begin && isWordChar(Sp[-1])))
        return nullptr;
      continue;
    case OpQuestEnd:
    case OpAltEnd:
    case OpBackrefEnd:
      continue;
    case OpAltBranchEnd:
      // This branch matched: skip the others.
      P = alternationEnd(P + 1);
      continue;
    default:
      break;
    }
    break;
  }
  // Ending short of Stop is a failure, so a non-null result is always Stop itself. Callers that
  // want a shorter match must pass an earlier Stop.
  if (P >= To)
    return Sp == Stop ? Sp : nullptr;
  ++depth;
  const char *Result = backrefChoice(Sp, Stop, P, To, Level, EmptyCount);
  --depth;
  return Result;
}

template <class States>
const char *Matcher<States>::backrefChoice(const char *Sp, const char *Stop,
                                           int64_t P, int64_t To,
                                           int64_t Level, int EmptyCount) {
  // Each case settles one choice and hands the entire remainder of the stretch to backref, so a
  // later mismatch comes back here and the next alternative can be tried.
  switch (opcode(P)) {
  case OpBackrefBegin: {
    int64_t Group = operand(P);
    const RegexMatchRange &Range = groups[Group];
    // A group that has not taken part yet has no text to compare, so the reference fails instead
    // of matching nothing.
    if (Range.endOffset == -1 || Range.startOffset == -1)
      return nullptr;
    int64_t Length = Range.endOffset - Range.startOffset;
    // EmptyCount is passed by value, so the count belongs to one path and is forgotten on
    // backtracking. The 101st empty reference on a path fails.
    if (Length == 0 && ++EmptyCount > MaxEmptyBackrefs)
      return nullptr;
    if (Stop - Sp < Length)
      return nullptr;
    if (std::memcmp(Sp, text + Range.startOffset, static_cast<size_t>(Length)))
      return nullptr;
    // The copy of the group is there for the state-set scans, which walk through it as ordinary
    // words; here the captured text has been compared instead, so it is skipped. The operand is
    // checked as well, since the copy may contain a reference to another group.
    while (!(opcode(P) == OpBackrefEnd && operand(P) == Group))
      ++P;
    return backref(Sp + Length, Stop, P + 1, To, Level, EmptyCount);
  }
  case OpQuestBegin:
    // Taking the optional part is preferred over skipping it; the second call resumes after the
    // OpQuestEnd.
    if (const char *Done = backref(Sp, Stop, P + 1, To, Level, EmptyCount))
      return Done;
    return backref(Sp, Stop, P + operand(P) + 1, To, Level, EmptyCount);
  case OpPlusBegin:
    if (Level + 1 > program.maxPlusNesting)
      return nullptr;
    // Recording where the first pass starts lets OpPlusEnd recognise a pass that consumed nothing.
    lastPosition[Level + 1] = Sp;
    return backref(Sp, Stop, P + 1, To, Level + 1, EmptyCount);
  case OpPlusEnd:
    if (Level < 1)
      return nullptr;
    // Another pass from the same place would change nothing and recurse without end, so the loop
    // is left, back to the enclosing level.
    if (Sp == lastPosition[Level]) // the last pass matched nothing
      return backref(Sp, Stop, P + 1, To, Level - 1, EmptyCount);
    lastPosition[Level] = Sp;
    // More passes are tried before leaving. The target is the word after the OpPlusBegin, as going
    // through that word again would open another nesting level.
    if (const char *Done =
            backref(Sp, Stop, P - operand(P) + 1, To, Level, EmptyCount))
      return Done;
    return backref(Sp, Stop, P + 1, To, Level - 1, EmptyCount);
  case OpAltBegin: {
    int64_t Branch = P;
    for (;;) {
      // Branches are tried in pattern order. A branch that succeeds meets its OpAltBranchEnd
      // inside backref, which jumps over the others.
      if (const char *Done = backref(Sp, Stop, Branch + 1, To, Level, EmptyCount))
        return Done;
      Branch += operand(Branch);
      if (opcode(Branch) != OpAltNext)
        return nullptr;
    }
  }
  case OpGroupBegin: {
    // The offset is written before the remainder runs, so later references can read it. It is put
    // back on failure so that an abandoned path leaves no range behind; on success it stays and
    // becomes the reported range.
    int64_t &Offset = groups[operand(P)].startOffset;
    int64_t Saved = Offset;
    Offset = Sp - text;
    if (const char *Done = backref(Sp, Stop, P + 1, To, Level, EmptyCount))
      return Done;
    Offset = Saved;
    return nullptr;
  }
  case OpGroupEnd: {
    int64_t &Offset = groups[operand(P)].endOffset;
    int64_t Saved = Offset;
    Offset = Sp - text;
    if (const char *Done = backref(Sp, Stop, P + 1, To, Level, EmptyCount))
      return Done;
    Offset = Saved;
    return nullptr;
  }
  default:
    return nullptr;
  }
}

template <class States>
int Matcher<States>::run(const char *Start, const char *Stop, size_t Wanted,
                         RegexMatchRange Ranges[]) {
  if (!states.allocate())
    return REG_ESPACE;
  states.bind(current, fresh, scratch, empty);
  // These bounds stay fixed when a later round moves Start, so anchors and word tests still see
  // the true neighbours of the new start.
  begin = Start;
  end = Stop;
  startState = program.leadingEndPosition + 1;
  stopState = program.trailingEndPosition;
  size_t GroupCount = static_cast<size_t>(program.subexpressionCount) + 1;

  const char *MatchStart = nullptr, *MatchEnd = nullptr;
  for (;;) {
    if (!fastScan(Start))
      return REG_NOMATCH;
    // With no ranges to fill, knowing that some match exists is enough. Back-references rule this
    // out, because the scan checks only the copy of the group and not its captured text.
    if (Wanted == 0 && !program.hasBackrefs)
      break;

    // The leftmost start: the first position from which a match exists.
    for (;;) {
      // fastScan tells only that a match ends somewhere and that none starts before cold, so
      // candidates are tried from there one byte at a time.
      MatchEnd = slowScan(cold, Stop, startState, stopState);
      if (MatchEnd || cold >= Stop)
        break;
      ++cold;
    }
    if (!MatchEnd)
      return REG_NOMATCH;
    MatchStart = cold;
    if (Wanted == 1 && !program.hasBackrefs)
      break;

    if (!groups) {
      groups = static_cast<RegexMatchRange *>(
          std::malloc(GroupCount * sizeof(RegexMatchRange)));
      if (!groups)
        return REG_ESPACE;
    }
    // Repeated in every round, so ranges from a rejected candidate cannot satisfy a back-reference
    // in the next.
    for (size_t I = 0; I < GroupCount; ++I)
      groups[I] = {-1, -1};

    if (!program.hasBackrefs) {
      dissect(MatchStart, MatchEnd, startState, stopState);
      break;
    }

    if (program.maxPlusNesting > 0 && !lastPosition) {
      // One extra slot, because levels count from 1 and level 0 stands for being outside any loop.
      // The block is kept for later rounds and freed by the destructor.
      lastPosition = static_cast<const char **>(std::calloc(
          static_cast<size_t>(program.maxPlusNesting) + 1, sizeof(char *)));
      if (!lastPosition)
        return REG_ESPACE;
    }
    // MatchEnd is the longest end the state-set scan found, which is only a candidate: "(a|b)\1"
    // would accept "ab" there, and this call turns it down.
    const char *Done =
        backref(MatchStart, MatchEnd, startState, stopState, 0, 0);
    // Back off: shorter matches from the same start.
    while (!Done && !depthExceeded && MatchEnd > MatchStart) {
      MatchEnd = slowScan(MatchStart, MatchEnd - 1, startState, stopState);
      if (!MatchEnd)
        break;
      Done = backref(MatchStart, MatchEnd, startState, stopState, 0, 0);
    }
    if (depthExceeded)
      return REG_ESPACE;
    if (Done) {
      MatchEnd = Done;
      break;
    }
    if (MatchStart == Stop) {
      // Only the empty candidate at the end was left.
      MatchEnd = Stop;
      break;
    }
    // Every end from this start was rejected, so the search resumes one byte later.
    Start = MatchStart + 1;
  }

  if (Wanted > 0) {
    Ranges[0] = {MatchStart - text, MatchEnd - text};
    // Entries beyond the pattern's groups are set to -1, so the caller's whole array is defined.
    // groups is non-null whenever this loop runs, since Wanted above 1 never leaves the search
    // early.
    for (size_t I = 1; I < Wanted; ++I)
      Ranges[I] = I < GroupCount ? groups[I] : RegexMatchRange{-1, -1};
  }
  return 0;
}

/// The first position where Must occurs in [Start, Stop), or null.
const char *findMust(const char *Start, const char *Stop, const char *Must,
                     size_t Length) {
  // Length must be at least 1, because Must[0] is read. The memchr span covers just the starts
  // where Must still fits: 10 bytes and a Length of 3 leave 8 of them, so the memcmp stays inside
  // the text.
  while (static_cast<size_t>(Stop - Start) >= Length) {
    const void *First =
        std::memchr(Start, Must[0], static_cast<size_t>(Stop - Start) - Length + 1);
    if (!First)
      return nullptr;
    const char *P = static_cast<const char *>(First);
    if (std::memcmp(P, Must, Length) == 0)
      return P;
    Start = P + 1;
  }
  return nullptr;
}

} // namespace

int oxil_regexec(const oxil_regex *Record, const char *Text,
                 size_t RangeCount, RegexMatchRange Ranges[], int ExecFlags) {
  if (!Record || Record->recordMagic != RegexRecordMagic)
    return REG_BADPAT;
  const RegexProgram *Program = Record->compiledProgram;
  if (!Program || Program->programMagic != RegexProgramMagic ||
      (Program->internalFlags & RegexMalformed))
    return REG_BADPAT;
  ExecFlags &= REG_NOTBOL | REG_NOTEOL | REG_IN_RANGE;

  // Only the output is suppressed: with REG_IN_RANGE, Ranges[0] is still read below and must be
  // supplied even when no ranges are reported.
  if (Program->compileFlags & REG_NOSUB)
    RangeCount = 0;

  const char *Start, *Stop;
  if (ExecFlags & REG_IN_RANGE) {
    // Only the order of the offsets is checked; both must lie within the caller's buffer. A range
    // may contain NUL bytes, whereas without the flag the text ends at the first one.
    if (Ranges[0].endOffset < Ranges[0].startOffset)
      return REG_INVARG;
    Start = Text + Ranges[0].startOffset;
    Stop = Text + Ranges[0].endOffset;
  } else {
    Start = Text;
    Stop = Text + std::strlen(Text);
  }

  // A cheap rejection before any state set is built: text lacking bytes that every match contains
  // cannot match.
  if (Program->mustLength > 0 &&
      !findMust(Start, Stop, Program->mustString,
                static_cast<size_t>(Program->mustLength)))
    return REG_NOMATCH;

  // Positions 0 to 63 each fit a bit of the 64-bit set; one word more would need a shift by 64.
  if (Program->instructionCount <= 64) {
    Matcher<SmallStates> M(*Program, ExecFlags, Text);
    return M.run(Start, Stop, RangeCount, Ranges);
  }
  Matcher<LargeStates> M(*Program, ExecFlags, Text);
  return M.run(Start, Stop, RangeCount, Ranges);
}
