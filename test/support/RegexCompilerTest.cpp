// The test framework includes the C library's <regex.h>, whose macros share
// names with the engine's flags; the engine's header comes after it.
#include <gtest/gtest.h>

#include "support/RegexEngine.h"
#include "support/RegexProgram.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// The C library may define these names with other values. The build stops here if its macros, and
// not the engine's, are in force.
static_assert(REG_NEWLINE == 8 && REG_NOSUB == 4 && REG_EMPTY == 14,
              "the engine's own flag values");

/// A compiled pattern that frees itself.
struct Compiled {
  // Starts zeroed, so recordMagic is 0 before the compile. The program it comes to hold belongs to
  // this object; pass Compiled by reference, since a copy would free the same program again.
  oxil_regex Record = {};
  // 0 after a successful compile, otherwise a REG_ error code. Check it before calling program(),
  // which dereferences the compiled program without a test.
  int Code;

  // The explicit end lets a pattern contain NUL bytes. REG_PATTERN_END is added to whatever the
  // test passes, so expected compileFlags must include it.
  Compiled(const std::string &Pattern, int Flags) {
    Record.patternEnd = Pattern.data() + Pattern.size();
    Code = oxil_regcomp(&Record, Pattern.data(), Flags | REG_PATTERN_END);
  }
  // Runs after a failed compile as well, when recordMagic is 0.
  ~Compiled() { oxil_regfree(&Record); }
  const RegexProgram &program() const { return *Record.compiledProgram; }
};

// Names is indexed by opcode value, so its order must follow the opcode numbering. Values above
// OpWordEnd are shown as "?" and never index the table.
const char *opcodeName(unsigned Op) {
  static const char *const Names[] = {
      "?",        "End",     "Char",      "LineStart",  "LineEnd",
      "Any",      "AnyOf",   "Backref",   "BackrefEnd", "Plus",
      "PlusEnd",  "Quest",   "QuestEnd",  "Group",      "GroupEnd",
      "Alt",      "BranchEnd", "AltNext", "AltEnd",     "WordStart",
      "WordEnd"};
  return Op <= OpWordEnd ? Names[Op] : "?";
}

/// The program as text: one word per item, operands in parentheses, bytes
/// of OpChar shown as characters.
std::string disassemble(const RegexProgram &Program) {
  std::string Out;
  for (int64_t P = 0; P < Program.instructionCount; ++P) {
    uint64_t Word = Program.instructions[P];
    unsigned Op = regexOpcode(Word);
    uint64_t Operand = regexOperand(Word);
    if (!Out.empty())
      Out += ' ';
    Out += opcodeName(Op);
    // The operand of OpChar is appended as a raw byte, so the result may contain a NUL. AnyOf
    // shows its operand even when it is 0, because set 0 is a real set; for the other opcodes a
    // zero operand is left out.
    if (Op == OpChar)
      Out += std::string("(") + char(Operand) + ")";
    else if (Operand != 0 || Op == OpAnyOf)
      Out += "(" + std::to_string(Operand) + ")";
  }
  return Out;
}

/// The members of set Number, in byte order.
std::string members(const RegexProgram &Program, int Number) {
  // A missing set gives a readable mismatch in the test output instead of a read past the end of
  // charSets.
  if (Number >= Program.setCount)
    return "<no set " + std::to_string(Number) + ">";
  std::string Out;
  for (unsigned B = 0; B < 256; ++B)
    if (Program.charSets[Number].contains(uint8_t(B)))
      Out += char(B);
  return Out;
}

// Basic syntax is simply the absence of REG_EXTENDED, hence 0 below.
const int ERE = REG_EXTENDED;
const int BRE = 0;

// Jump operands are distances in words, counted from word 0. In "a*", Quest(4) at word 1 points
// forward to QuestEnd at word 5, and PlusEnd(2) at word 4 points back to Plus at word 2. In
// "a|b|c", Alt and AltNext lead forward from branch to branch, while BranchEnd(3) at word 6 leads
// back to the BranchEnd at word 3.
TEST(RegexCompilerTest, ProgramShapes) {
  struct Row {
    const char *Pattern;
    // Group and Backref operands are group numbers, and an AnyOf operand is a set number.
    // "[ab][ba]" gives AnyOf(0) twice because sets with the same members share one number.
    int Flags;
    // Counted repetition is unrolled into copies. "x{1,3}" becomes two optional copies and then a
    // required one, where an optional copy has the shape of "a?": an alternation whose second
    // branch is empty. Without an upper bound the last copy becomes a loop, so "x{2,}" is one x
    // followed by x+.
    const char *Program;
  } Rows[] = {
      {"ab", ERE, "End Char(a) Char(b) End"},
      {"a*", ERE, "End Quest(4) Plus(2) Char(a) PlusEnd(2) QuestEnd(4) End"},
      {"a+", ERE, "End Plus(2) Char(a) PlusEnd(2) End"},
      {"a?", ERE, "End Alt(3) Char(a) BranchEnd(2) AltNext(1) AltEnd(2) End"},
      {"a|b|c", ERE,
       "End Alt(3) Char(a) BranchEnd(2) AltNext(3) Char(b) BranchEnd(3) "
       "AltNext(2) Char(c) AltEnd(3) End"},
      {"(a)(b)", ERE,
       "End Group(1) Char(a) GroupEnd(1) Group(2) Char(b) GroupEnd(2) End"},
      {"()", ERE, "End Group(1) GroupEnd(1) End"},
      {"(a)\\1", ERE,
       "End Group(1) Char(a) GroupEnd(1) Backref(1) Char(a) BackrefEnd(1) End"},
      {"x{2}", ERE, "End Char(x) Char(x) End"},
      {"x{1,3}", ERE,
       "End Alt(3) Char(x) BranchEnd(2) AltNext(1) AltEnd(2) "
       "Alt(3) Char(x) BranchEnd(2) AltNext(1) AltEnd(2) Char(x) End"},
      {"x{2,4}", ERE,
       "End Char(x) Alt(3) Char(x) BranchEnd(2) AltNext(1) AltEnd(2) "
       "Alt(3) Char(x) BranchEnd(2) AltNext(1) AltEnd(2) Char(x) End"},
      {"x{0,1}", ERE, "End Alt(3) Char(x) BranchEnd(2) AltNext(1) AltEnd(2) End"},
      {"x{2,}", ERE, "End Char(x) Plus(2) Char(x) PlusEnd(2) End"},
      {"x{0,}", ERE,
       "End Alt(5) Plus(2) Char(x) PlusEnd(2) BranchEnd(4) AltNext(1) AltEnd(2) "
       "End"},
      {"ba{0}", ERE, "End Char(b) End"},
      {"a{", ERE, "End Char(a) Char({) End"},
      {"a{x", ERE, "End Char(a) Char({) Char(x) End"},
      {"^a$", ERE, "End LineStart Char(a) LineEnd End"},
      {"a\\n", ERE, "End Char(a) Char(n) End"},
      {"[[:<:]]foo[[:>:]]", ERE,
       "End WordStart Char(f) Char(o) Char(o) WordEnd End"},
      {"[[.space.]]", ERE, "End Char( ) End"},
      {"[[=a=]]", ERE, "End Char(a) End"},
      {"[ab][ba]", ERE, "End AnyOf(0) AnyOf(0) End"},
      {"[ab][bc]", ERE, "End AnyOf(0) AnyOf(1) End"},
      // Basic syntax.
      {"*a", BRE, "End Char(*) Char(a) End"},
      {"^*", BRE, "End LineStart Char(*) End"},
      {"a+", BRE, "End Char(a) Char(+) End"},
      {"a\\{2\\}", BRE, "End Char(a) Char(a) End"},
      {"a$b", BRE, "End Char(a) Char($) Char(b) End"},
      {"^a$", BRE, "End LineStart Char(a) LineEnd End"},
      {"a^", BRE, "End Char(a) Char(^) End"},
      {"a*", BRE, "End Quest(4) Plus(2) Char(a) PlusEnd(2) QuestEnd(4) End"},
      {"\\(a\\)\\1", BRE,
       "End Group(1) Char(a) GroupEnd(1) Backref(1) Char(a) BackrefEnd(1) End"},
      {"\\(^a$\\)", BRE, "End Group(1) LineStart Char(a) LineEnd GroupEnd(1) End"},
      {"a|b", BRE, "End Char(a) Char(|) Char(b) End"},
      // Literal text.
      {"a.b", REG_LITERAL, "End Char(a) Char(.) Char(b) End"},
      {"(*", REG_LITERAL, "End Char(() Char(*) End"},
  };
  for (const Row &R : Rows) {
    Compiled C(R.Pattern, R.Flags);
    ASSERT_EQ(0, C.Code) << "pattern " << R.Pattern;
    EXPECT_EQ(R.Program, disassemble(C.program())) << "pattern " << R.Pattern;
    // The program is framed by two End words. "ab" takes four words, so they stand at positions 0
    // and 3.
    EXPECT_EQ(0, C.program().leadingEndPosition);
    EXPECT_EQ(C.program().instructionCount - 1,
              C.program().trailingEndPosition);
  }
}

// Rows with code 0 mark valid neighbours of the failing patterns. Range ends are ordered as signed
// bytes: \x80 counts as -128, so "[\x80-a]" compiles while "[a-\x80]" is a reversed range.
TEST(RegexCompilerTest, Errors) {
  struct Row {
    const char *Pattern;
    int Flags;
    // Counts go up to 255, so 256 gives REG_BADBR. A malformed count is REG_BADBR if a closing
    // brace follows, as in "a{1,x}", and REG_EBRACE if none does, as in "a{1,x". Reversed bounds
    // are noticed before the missing brace, so "a{3,2" gives REG_BADBR.
    int Code;
  } Rows[] = {
      {"", ERE, REG_EMPTY},
      {"", BRE, REG_EMPTY},
      {"", REG_LITERAL, REG_EMPTY},
      {"a|", ERE, REG_EMPTY},
      {"|a", ERE, REG_EMPTY},
      {"(|a)", ERE, REG_EMPTY},
      {"a||b", ERE, REG_EMPTY},
      {"a{0}", ERE, REG_EMPTY},
      {"a**", ERE, REG_BADRPT},
      {"a+*", ERE, REG_BADRPT},
      {"a+?", ERE, REG_BADRPT},
      {"a{2}{3}", ERE, REG_BADRPT},
      {"a*{2}", ERE, REG_BADRPT},
      {"^*", ERE, REG_BADRPT},
      {"^{2}", ERE, REG_BADRPT},
      {"*a", ERE, REG_BADRPT},
      {"(+a)", ERE, REG_BADRPT},
      {"{1}a", ERE, REG_BADRPT},
      {"a{256}", ERE, REG_BADBR},
      {"a{2560}", ERE, REG_BADBR},
      {"a{3,2}", ERE, REG_BADBR},
      {"a{2x}b}", ERE, REG_BADBR},
      {"a{1,x}", ERE, REG_BADBR},
      {"a{1,x", ERE, REG_EBRACE},
      {"a{2", ERE, REG_EBRACE},
      {"a{2,", ERE, REG_EBRACE},
      {"(a", ERE, REG_EPAREN},
      {"(", ERE, REG_EPAREN},
      {"a)", ERE, REG_EPAREN},
      {"((a)", ERE, REG_EPAREN},
      {"\\", ERE, REG_EESCAPE},
      {"a\\", BRE, REG_EESCAPE},
      {"\\2(a)", ERE, REG_ESUBREG},
      {"(a)\\2", ERE, REG_ESUBREG},
      {"(a\\1)", ERE, REG_ESUBREG},
      {"[a", ERE, REG_EBRACK},
      {"[", ERE, REG_EBRACK},
      {"[^", ERE, REG_EBRACK},
      {"[a-", ERE, REG_EBRACK},
      {"[[:", ERE, REG_EBRACK},
      {"[[:alpha", ERE, REG_EBRACK},
      {"[[=a", ERE, REG_EBRACK},
      {"[[.a", ERE, REG_EBRACK},
      {"[z-a]", ERE, REG_ERANGE},
      {"[a-b-c]", ERE, REG_ERANGE},
      {"[\x80-a]", ERE, 0},
      {"[a-\x80]", ERE, REG_ERANGE},
      {"[[:foo:]]", ERE, REG_ECTYPE},
      {"[[:]:]]", ERE, REG_ECTYPE},
      {"[[:alpha:x]", ERE, REG_ECTYPE},
      {"[[.xy.]]", ERE, REG_ECOLLATE},
      {"[[=]=]]", ERE, REG_ECOLLATE},
      {"[[.a.x]", ERE, REG_EBRACK},
      {"[[.a.]x", ERE, REG_EBRACK},
      // Basic syntax.
      {"a**", BRE, REG_BADRPT},
      {"\\{1\\}", BRE, REG_BADRPT},
      {"a\\)", BRE, REG_EPAREN},
      {"a\\}", BRE, REG_EPAREN},
      {"\\(a", BRE, REG_EPAREN},
      {"a\\{2", BRE, REG_EBRACE},
      {"a\\{2}b\\}", BRE, REG_BADBR},
      {"a\\{x\\}", BRE, REG_BADBR},
      {"\\(a\\1\\)", BRE, REG_ESUBREG},
      {"\\(\\)", BRE, 0},
      // The first error wins.
      {"a{3,2", ERE, REG_BADBR},
      {"(a**", ERE, REG_BADRPT},
      // Literal text is never a syntax error.
      {"a|*(", REG_LITERAL, 0},
      {"a", REG_LITERAL | REG_EXTENDED, REG_INVARG},
  };
  for (const Row &R : Rows) {
    Compiled C(R.Pattern, R.Flags);
    EXPECT_EQ(R.Code, C.Code) << "pattern '" << R.Pattern << "' flags "
                              << R.Flags;
    // recordMagic tells whether the record holds a program: it is set after success and stays 0
    // after these failures.
    if (R.Code != 0)
      EXPECT_EQ(0, C.Record.recordMagic) << "pattern " << R.Pattern;
    else
      EXPECT_EQ(RegexRecordMagic, C.Record.recordMagic);
  }
}

TEST(RegexCompilerTest, PatternEnds) {
  // Without REG_PATTERN_END the pattern stops at its first NUL.
  oxil_regex Record = {};
  ASSERT_EQ(0, oxil_regcomp(&Record, "ab\0c", REG_EXTENDED));
  EXPECT_EQ("End Char(a) Char(b) End", disassemble(*Record.compiledProgram));
  oxil_regfree(&Record);
  // Freeing clears the magic number, which is how the record shows that it no longer holds a
  // program.
  EXPECT_EQ(0, Record.recordMagic);
  oxil_regfree(&Record); // freeing twice is harmless

  // With it, a NUL byte is an ordinary character.
  Compiled Nul(std::string("a\0b", 3), REG_EXTENDED);
  ASSERT_EQ(0, Nul.Code);
  // The length is spelled out because the NUL would cut the literal short: two End words of 3,
  // three Char items of 7 and four spaces make 31.
  EXPECT_EQ(std::string("End Char(a) Char(\0) Char(b) End", 31),
            disassemble(Nul.program()));

  // An end at the start is an empty pattern; an end before it is refused.
  const char Pattern[] = "abc";
  oxil_regex Record2 = {};
  Record2.patternEnd = Pattern;
  EXPECT_EQ(REG_EMPTY,
            oxil_regcomp(&Record2, Pattern, REG_EXTENDED | REG_PATTERN_END));
  Record2.patternEnd = Pattern;
  // Pattern + 1 starts one byte after patternEnd, so the length would be -1.
  EXPECT_EQ(REG_INVARG,
            oxil_regcomp(&Record2, Pattern + 1, REG_EXTENDED | REG_PATTERN_END));
}

TEST(RegexCompilerTest, RecordFacts) {
  Compiled Groups("(a(b))(c)", ERE);
  ASSERT_EQ(0, Groups.Code);
  EXPECT_EQ(3u, Groups.Record.subexpressionCount);
  EXPECT_EQ(3u, Groups.program().subexpressionCount);
  EXPECT_EQ(0, Groups.program().hasBackrefs);
  EXPECT_EQ(REG_EXTENDED | REG_PATTERN_END, Groups.program().compileFlags);

  Compiled Backrefs("(a)\\1", ERE);
  EXPECT_NE(0, Backrefs.program().hasBackrefs);

  Compiled Anchors("^a$|^b", ERE);
  // Each anchor occurrence is counted, two "^" and one "$" here, while internalFlags only records
  // that a kind occurs.
  EXPECT_EQ(2, Anchors.program().lineStartCount);
  EXPECT_EQ(1, Anchors.program().lineEndCount);
  EXPECT_EQ(RegexHasLineStart | RegexHasLineEnd,
            Anchors.program().internalFlags);

  // Bit 128 is dropped from the stored flags and does not make the compile fail.
  Compiled Ignored("a", ERE | 128);
  EXPECT_EQ(REG_EXTENDED | REG_PATTERN_END, Ignored.program().compileFlags);

  struct Row {
    const char *Pattern;
    // Depth of nested Plus loops, not their number: "(a+b+)+" has three loops but nests two deep.
    // "a*" and "a{2,}" count because they compile to a Plus as well.
    int64_t Nesting;
  } Nestings[] = {{"a", 0}, {"a*", 1}, {"(a+b+)+", 2}, {"((a+)+)+", 3},
                  {"a{2,}", 1}};
  for (const Row &R : Nestings) {
    Compiled C(R.Pattern, ERE);
    ASSERT_EQ(0, C.Code);
    EXPECT_EQ(R.Nesting, C.program().maxPlusNesting) << R.Pattern;
  }
}

// The must string is a literal run that any match has to contain. The longest run wins, so
// "ab.cde" gives "cde", and on a tie the first stays, so "xy(a|b)zw" gives "xy". Groups do not
// break a run, but optional parts and alternations do not contribute to one.
TEST(RegexCompilerTest, MustString) {
  struct Row {
    const char *Pattern;
    // With REG_ICASE a letter compiles to a set of both cases and cannot be part of the run; a
    // digit has no case and still can, which leaves "1" from "1a2".
    int Flags;
    const char *Must;
  } Rows[] = {
      {"ab+c", ERE, "ab"},
      {"x(yz)*w", ERE, "x"},
      {"a(bc)d", ERE, "abcd"},
      {"ab.cde", ERE, "cde"},
      {"abc|d", ERE, ""},
      {"a?bb", ERE, "bb"},
      {"xy(a|b)zw", ERE, "xy"},
      {"ab", ERE | REG_ICASE, ""},
      {"1a2", ERE | REG_ICASE, "1"},
  };
  for (const Row &R : Rows) {
    Compiled C(R.Pattern, R.Flags);
    ASSERT_EQ(0, C.Code) << R.Pattern;
    const RegexProgram &P = C.program();
    // mustString may be null, which stands for no required text; mustLength must then be 0.
    std::string Must = P.mustString ? std::string(P.mustString, P.mustLength) : "";
    EXPECT_EQ(R.Must, Must) << R.Pattern;
    EXPECT_EQ(int32_t(Must.size()), P.mustLength) << R.Pattern;
  }
}

TEST(RegexCompilerTest, SetMembers) {
  std::string Cntrl, Punct, Graph, All, NoNewline;
  // Starts at 1 because the engine's cntrl class leaves out NUL, although C's iscntrl accepts it.
  for (unsigned B = 1; B < 32; ++B)
    Cntrl += char(B);
  Cntrl += char(127);
  // Bytes 33 to 126 are the visible ASCII characters. Punct is what remains of them without
  // letters and digits.
  for (unsigned B = 33; B < 127; ++B) {
    Graph += char(B);
    if (!isalnum(int(B)))
      Punct += char(B);
  }
  for (unsigned B = 0; B < 256; ++B) {
    All += char(B);
    if (B != '\n')
      NoNewline += char(B);
  }
  std::string NotDash = All;
  NotDash.erase(NotDash.find('-'), 1);

  struct Row {
    const char *Pattern;
    int Flags;
    // Must be in byte order, since members() collects from 0 to 255: "[]a]" gives "]a" because "]"
    // is 93 and "a" is 97.
    std::string Members;
  } Rows[] = {
      {"[]a]", ERE, "]a"},
      {"[a-]", ERE, "-a"},
      {"[-a]", ERE, "-a"},
      {"[^-]", ERE, NotDash},
      {"[^]]x", ERE, [&] {
         // A "]" directly after "^" is a member and does not close the set, so the complement
         // lacks just that byte.
         std::string S = All;
         S.erase(S.find(']'), 1);
         return S;
       }()},
      {"[a-e]", ERE, "abcde"},
      {"[%--]", ERE, "%&'()*+,-"},
      {"[[:digit:]x]", ERE, "0123456789x"},
      {"[[:xdigit:]]", ERE, "0123456789ABCDEFabcdef"},
      {"[[:space:]]", ERE, "\t\n\v\f\r "},
      {"[[:blank:]]", ERE, "\t "},
      {"[[:upper:]]", ERE, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {"[[:cntrl:]]", ERE, Cntrl},
      {"[[:punct:]]", ERE, Punct},
      {"[[:graph:]]", ERE, Graph},
      {"[[:print:]]", ERE, " " + Graph},
      {"[[.hyphen.]a]", ERE, "-a"},
      {"[[.NUL.]a]", ERE, std::string("\0a", 2)},
      {"[[.left-square-bracket.][.right-square-bracket.]]", ERE, "[]"},
      {"[[=a=]b]", ERE, "ab"},
      {"[aB]", ERE | REG_ICASE, "ABab"},
      {"[^a-z]", ERE | REG_ICASE, [&] {
         // Ignoring case, the complement of a-z loses A-Z too. The test for B >= 128 keeps high
         // bytes in, whatever isalpha says about them in the current locale.
         std::string S;
         for (unsigned B = 0; B < 256; ++B)
           if (!isalpha(int(B)) || B >= 128)
             S += char(B);
         return S;
       }()},
      {"x", ERE | REG_ICASE, "Xx"},
      {".", ERE | REG_NEWLINE, NoNewline},
      {"[^a]", ERE | REG_NEWLINE, [&] {
         // REG_NEWLINE also takes the newline out of a complemented set, so 254 of the 256 bytes
         // remain.
         std::string S = NoNewline;
         S.erase(S.find('a'), 1);
         return S;
       }()},
  };
  for (const Row &R : Rows) {
    Compiled C(R.Pattern, R.Flags);
    ASSERT_EQ(0, C.Code) << R.Pattern;
    EXPECT_EQ(R.Members, members(C.program(), 0)) << R.Pattern;
    // memberSum is the sum of the member bytes modulo 256. For "[a-e]" that is 97 + 98 + 99 + 100
    // + 101 = 495, stored as 239.
    uint8_t Sum = 0;
    for (unsigned char B : R.Members)
      Sum = uint8_t(Sum + B);
    EXPECT_EQ(Sum, C.program().charSets[0].memberSum) << R.Pattern;
  }
  // 'a' sorts after '-': the range is refused.
  EXPECT_EQ(REG_ERANGE, Compiled("[a--]", ERE).Code);
}

TEST(RegexCompilerTest, SetsShareBlocks) {
  // Nineteen different sets need three blocks of eight; repeating one
  // reuses its number.
  std::string Pattern;
  for (char C = 'a'; C < 'a' + 19; ++C)
    Pattern += std::string("[") + C + "0]";
  // "[a0]" repeats set 0, and "[0s]" has the members of set 18 in another order, so neither adds a
  // set.
  Pattern += "[a0][0s]";
  Compiled C(Pattern, ERE);
  ASSERT_EQ(0, C.Code);
  const RegexProgram &P = C.program();
  EXPECT_EQ(19, P.setCount);
  EXPECT_EQ(256, P.setSize);
  for (int I = 0; I < 19; ++I) {
    // A block holds one byte per character value, and each of its eight bit columns is one set.
    // The division comes first: set 18 is in block 18 / 8 = 2, at offset 512, with mask 1 << 2 =
    // 4.
    EXPECT_EQ(P.setStorage + I / 8 * 256, P.charSets[I].block);
    EXPECT_EQ(1u << (I % 8), P.charSets[I].columnMask);
    EXPECT_EQ(std::string("0") + char('a' + I), members(P, I));
  }
  // Word 0 is the End marker and the 19 sets take words 1 to 19, so the repeats stand at 20 and
  // 21.
  EXPECT_EQ(regexWord(OpAnyOf, 0), P.instructions[20]);
  EXPECT_EQ(regexWord(OpAnyOf, 18), P.instructions[21]);
}

TEST(RegexCompilerTest, ProgramSizeLimit) {
  // Expanding this would need more words than a jump operand can address;
  // it is refused before the copies are made.
  const char *TooLarge = "(((x{255}){255}){9}){255}";
  // The x words alone would number 255 * 255 * 9 * 255 = 149232375.
  Compiled C(TooLarge, ERE);
  EXPECT_EQ(REG_ESPACE, C.Code);
  EXPECT_EQ(0, C.Record.recordMagic);
  char Message[64];
  // The size limit has no code of its own, so the caller sees the text for REG_ESPACE.
  oxil_regerror(C.Code, &C.Record, Message, sizeof(Message));
  EXPECT_STREQ("out of memory", Message);

  // One level less fits.
  Compiled Fits("((x{255}){255}){9}", ERE);
  EXPECT_EQ(0, Fits.Code);
  // 255 * 255 * 9 = 585225 copies of x already exceed this, before group words are counted.
  EXPECT_GT(Fits.program().instructionCount, 500000);

  // The bound check sees the whole expansion, also behind an alternation.
  EXPECT_EQ(REG_ESPACE, Compiled("a|(((x{255}){255}){9}){0,255}", ERE).Code);
}

// 1000 nested groups compile and 1001 give REG_ESPACE; far deeper patterns must end in the same
// error.
TEST(RegexCompilerTest, GroupNesting) {
  auto Nested = [](int Depth) {
    return std::string(size_t(Depth), '(') + "a" + std::string(size_t(Depth), ')');
  };
  Compiled Deep(Nested(1000), ERE);
  EXPECT_EQ(0, Deep.Code);
  EXPECT_EQ(1000u, Deep.Record.subexpressionCount);
  EXPECT_EQ(REG_ESPACE, Compiled(Nested(1001), ERE).Code);
  EXPECT_EQ(REG_ESPACE, Compiled(Nested(200000), ERE).Code);

  // The limit is the same for groups written in basic syntax.
  std::string Basic;
  for (int I = 0; I < 1001; ++I)
    Basic += "\\(";
  Basic += "a";
  for (int I = 0; I < 1001; ++I)
    Basic += "\\)";
  EXPECT_EQ(REG_ESPACE, Compiled(Basic, BRE).Code);
}

TEST(RegexCompilerTest, DroppedGroupIsNoBackrefTarget) {
  // Repeating an atom zero times removes its words, and with them its groups, including inner ones
  // such as group 2 in the next pattern. A backreference copies the words of its group, so there
  // is nothing left to refer to.
  EXPECT_EQ(REG_ESUBREG, Compiled("b(a){0}\\1", ERE).Code);
  EXPECT_EQ(REG_ESUBREG, Compiled("b((a)c){0}\\2", ERE).Code);
  // Groups before the dropped atom keep their place.
  Compiled Kept("(b)(a){0}\\1", ERE);
  ASSERT_EQ(0, Kept.Code);
  EXPECT_EQ("End Group(1) Char(b) GroupEnd(1) Backref(1) Char(b) BackrefEnd(1) "
            "End",
            disassemble(Kept.program()));
  // A group shifted by a later wrap still copies the right words.
  Compiled Shifted("((a)b)*\\2", ERE);
  ASSERT_EQ(0, Shifted.Code);
  // The star puts Quest and Plus in front of its operand and so moves it by two words: the Char(a)
  // of group 2 goes from word 3 to word 5. The backreference has to copy from the new place.
  EXPECT_EQ("End Quest(9) Plus(7) Group(1) Group(2) Char(a) GroupEnd(2) "
            "Char(b) GroupEnd(1) PlusEnd(7) QuestEnd(9) Backref(2) Char(a) "
            "BackrefEnd(2) End",
            disassemble(Shifted.program()));
}

TEST(RegexCompilerTest, ErrorTexts) {
  struct Row {
    // REG_CODETONAME asks for the name of a code instead of its text. A code without a name is
    // written in hexadecimal, so 99 gives "REG_0x63"; without the flag an unknown code gets the
    // fixed "unknown" text.
    int Code;
    const char *Text;
  } Rows[] = {
      {REG_NOMATCH, "oxil_regexec() failed to match"},
      {REG_BADPAT, "invalid regular expression"},
      {REG_ECOLLATE, "invalid collating element"},
      {REG_ECTYPE, "invalid character class"},
      {REG_EESCAPE, "trailing backslash (\\)"},
      {REG_ESUBREG, "invalid backreference number"},
      {REG_EBRACK, "brackets ([ ]) not balanced"},
      {REG_EPAREN, "parentheses not balanced"},
      {REG_EBRACE, "braces not balanced"},
      {REG_BADBR, "invalid repetition count(s)"},
      {REG_ERANGE, "invalid character range"},
      {REG_ESPACE, "out of memory"},
      {REG_BADRPT, "repetition-operator operand invalid"},
      {REG_EMPTY, "empty (sub)expression"},
      {REG_ASSERT, "\"can't happen\" -- you found a bug"},
      {REG_INVARG, "invalid argument to regex routine"},
      {0, "*** unknown regexp error code ***"},
      {17, "*** unknown regexp error code ***"},
      {REG_CODETONAME | REG_EBRACE, "REG_EBRACE"},
      {REG_CODETONAME | REG_INVARG, "REG_INVARG"},
      {REG_CODETONAME + 99, "REG_0x63"},
      {REG_CODETONAME, "REG_0x0"},
  };
  for (const Row &R : Rows) {
    char Buffer[80];
    size_t Length = oxil_regerror(R.Code, nullptr, Buffer, sizeof(Buffer));
    EXPECT_STREQ(R.Text, Buffer) << "code " << R.Code;
    EXPECT_EQ(strlen(R.Text) + 1, Length) << "code " << R.Code;
  }

  // Size 0 writes nothing; a short buffer gets a terminated prefix.
  char Small[6] = "xxxxx";
  // The result is the full size needed, 13 characters and the terminator, however little is
  // written. A caller can therefore ask with size 0 and then allocate.
  EXPECT_EQ(14u, oxil_regerror(REG_ESPACE, nullptr, Small, 0));
  EXPECT_STREQ("xxxxx", Small);
  EXPECT_EQ(14u, oxil_regerror(REG_ESPACE, nullptr, Small, sizeof(Small)));
  EXPECT_STREQ("out o", Small);

  // Name to code, through the record's pattern end.
  struct NameRow {
    // Handed over through patternEnd, which for REG_NAMETOCODE holds the name and not the end of a
    // pattern. The answer is the code as decimal text, and an unknown or empty name gives "0".
    const char *Name;
    const char *Text;
  } Names[] = {{"REG_EBRACK", "7"}, {"REG_INVARG", "16"},
               {"REG_NOPE", "0"},   {"", "0"}};
  for (const NameRow &N : Names) {
    oxil_regex Record = {};
    Record.patternEnd = N.Name;
    char Buffer[16];
    oxil_regerror(REG_NAMETOCODE, &Record, Buffer, sizeof(Buffer));
    EXPECT_STREQ(N.Text, Buffer) << N.Name;
  }
}

TEST(RegexCompilerTest, StringCopy) {
  char Buffer[4] = "zzz";
  // The result is the source length without the terminator, so a value not below the buffer size
  // means the copy was cut: 6 against 4 here.
  EXPECT_EQ(6u, oxil_strlcpy(Buffer, "abcdef", sizeof(Buffer)));
  EXPECT_STREQ("abc", Buffer);
  EXPECT_EQ(2u, oxil_strlcpy(Buffer, "xy", sizeof(Buffer)));
  EXPECT_STREQ("xy", Buffer);
  // Size 0 leaves the buffer untouched, without even a terminator; size 1 has room for the
  // terminator alone.
  EXPECT_EQ(3u, oxil_strlcpy(Buffer, "pqr", 0));
  EXPECT_STREQ("xy", Buffer);
  EXPECT_EQ(3u, oxil_strlcpy(Buffer, "pqr", 1));
  EXPECT_STREQ("", Buffer);
}

} // namespace
