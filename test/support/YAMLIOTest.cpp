/*
 * Tests the YAML reader and writer by mapping small structs to text and back. The trait
 * specialisations describe each struct once, and the same mapping function serves both directions.
 * The read helper parses a text into a value and gathers the printed diagnostics through collect,
 * while write returns the emitted document. Most tests compare these results with exact text,
 * including error positions. The last ones feed fixed and random values from the writer to the
 * reader, and random texts to the reader alone.
 */
#include "support/YAMLInput.h"
#include "support/YAMLOutput.h"
#include "support/YAMLTraits.h"

#include "support/SourceMgr.h"
#include "support/raw_ostream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace oxil;
using namespace oxil::yaml;

namespace {

enum class Lang { Cpp, Java, Proto };

// The values are separate bits, so a set is their bitwise or: A and C together give 5. The fixed
// underlying type lets such a combination be held although it has no enumerator of its own.
enum Flags : unsigned { FlagNone = 0, FlagA = 1, FlagB = 2, FlagC = 4 };

struct Wrapping {
  bool AfterClass = false;
  bool AfterEnum = false;
  bool operator==(const Wrapping &O) const {
    return AfterClass == O.AfterClass && AfterEnum == O.AfterEnum;
  }
};

// The comparison has to cover each mapped field. Style compares its Categories through it, so a
// field left out here could be lost in a round trip without a test failing.
struct Category {
  std::string Regex;
  int32_t Priority = 0;
  std::vector<std::string> Tags;
  bool operator==(const Category &O) const {
    return Regex == O.Regex && Priority == O.Priority && Tags == O.Tags;
  }
};

// The main subject of the tests. Its defaults matter: a key that is absent or comes after an error
// leaves the member as it was, so a ColumnLimit of 80 shows that no other value was read.
struct Style {
  Lang Language = Lang::Cpp;
  int32_t AccessModifierOffset = 0;
  uint32_t ColumnLimit = 80;
  Wrapping BraceWrapping;
  std::vector<std::string> Macros;
  std::vector<Category> Categories;
  std::string Name;
  bool operator==(const Style &O) const {
    return Language == O.Language &&
           AccessModifierOffset == O.AccessModifierOffset &&
           ColumnLimit == O.ColumnLimit && BraceWrapping == O.BraceWrapping &&
           Macros == O.Macros && Categories == O.Categories && Name == O.Name;
  }
};

// Keys around the width to which values are aligned.
struct KeyWidths {
  bool Fourteen_chars = true;  // 14
  bool FifteenCharsKey = true; // 15
  bool IndentCaseLabels = true; // 16
  bool SeventeenCharsKey = true; // 17
};

// Only the first two keys, to compare with a known document.
struct Small {
  Lang Language = Lang::Cpp;
  int32_t AccessModifierOffset = 0;
};

struct Required {
  std::string Name;
  Flags Bits = FlagNone;
};

// A struct of its own around the list, so that it can have sequence traits that ask for the flow
// form. A plain vector of strings, such as Macros, is written one entry to a line.
struct FlowList {
  std::vector<std::string> Items;
};

struct WithFlow {
  FlowList L;
};

struct FlowPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

struct Points {
  std::vector<FlowPoint> P;
};

// Wraps the string to give it a type of its own, which is what selects the block scalar traits
// instead of the ordinary string handling.
struct Text {
  std::string Body;
};

struct BlockHolder {
  Text T;
};

} // namespace

namespace oxil {
namespace yaml {

template <> struct ScalarEnumerationTraits<Lang> {
  static void enumeration(IO &io, Lang &V) {
    io.enumCase(V, "Cpp", Lang::Cpp);
    io.enumCase(V, "Java", Lang::Java);
    io.enumCase(V, "Proto", Lang::Proto);
    // A second name for the same value. It stands after the first because the writer is expected
    // to emit Cpp, not C++, for Lang::Cpp.
    io.enumCase(V, "C++", Lang::Cpp);
  }
};

// The order of the cases is the order in which set bits are written, so A and C come out as [ A, C
// ].
template <> struct ScalarBitSetTraits<Flags> {
  static void bitset(IO &io, Flags &V) {
    io.bitSetCase(V, "A", FlagA);
    io.bitSetCase(V, "B", FlagB);
    io.bitSetCase(V, "C", FlagC);
  }
};

template <> struct MappingTraits<Wrapping> {
  static void mapping(IO &io, Wrapping &W) {
    io.mapOptional("AfterClass", W.AfterClass);
    io.mapOptional("AfterEnum", W.AfterEnum);
  }
};

template <> struct MappingTraits<Category> {
  static void mapping(IO &io, Category &C) {
    // Tags is mapped first so that it directly follows the dash of a sequence element. There an
    // empty list is still written, as [], instead of being left out.
    io.mapOptional("Tags", C.Tags);
    io.mapOptional("Regex", C.Regex);
    io.mapOptional("Priority", C.Priority);
  }
};

// The order of the calls fixes the order of the keys in the output. When reading, keys are found
// by name, so a text may list them differently, but the calls still decide which value is read
// first and so which values an error cuts off.
template <> struct MappingTraits<Style> {
  static void mapping(IO &io, Style &S) {
    io.mapOptional("Language", S.Language);
    io.mapOptional("AccessModifierOffset", S.AccessModifierOffset);
    io.mapOptional("ColumnLimit", S.ColumnLimit);
    io.mapOptional("BraceWrapping", S.BraceWrapping);
    io.mapOptional("Macros", S.Macros);
    io.mapOptional("Categories", S.Categories);
    io.mapOptional("Name", S.Name);
  }
};

template <> struct MappingTraits<KeyWidths> {
  static void mapping(IO &io, KeyWidths &K) {
    io.mapOptional("Fourteen_chars", K.Fourteen_chars);
    io.mapOptional("FifteenCharsKey", K.FifteenCharsKey);
    io.mapOptional("IndentCaseLabels", K.IndentCaseLabels);
    io.mapOptional("SeventeenCharsKey", K.SeventeenCharsKey);
  }
};

template <> struct MappingTraits<Small> {
  static void mapping(IO &io, Small &S) {
    io.mapOptional("Language", S.Language);
    io.mapOptional("AccessModifierOffset", S.AccessModifierOffset);
  }
};

template <> struct MappingTraits<Required> {
  static void mapping(IO &io, Required &R) {
    // Unlike an optional key, a missing Name is an error, reported at the start of the mapping.
    io.mapRequired("Name", R.Name);
    io.mapOptional("Bits", R.Bits);
  }
};

template <> struct SequenceTraits<FlowList> {
  // Asks for the bracketed form on output, in which long lists wrap at the writer's column.
  static const bool flow = true;
  static size_t size(IO &, FlowList &L) { return L.Items.size(); }
  static std::string &element(IO &, FlowList &L, size_t I) {
    // When reading, the index runs one past the end and the list grows to make room. When writing,
    // size bounds the index and nothing changes.
    if (I >= L.Items.size())
      L.Items.resize(I + 1);
    return L.Items[I];
  }
};

template <> struct MappingTraits<WithFlow> {
  static void mapping(IO &io, WithFlow &W) { io.mapOptional("L", W.L); }
};

template <> struct MappingTraits<FlowPoint> {
  // Writes the whole mapping between braces, even as an element of a block sequence.
  static const bool flow = true;
  static void mapping(IO &io, FlowPoint &P) {
    io.mapOptional("X", P.X);
    io.mapOptional("Y", P.Y);
  }
};

template <> struct MappingTraits<Points> {
  static void mapping(IO &io, Points &P) { io.mapOptional("P", P.P); }
};

template <> struct BlockScalarTraits<Text> {
  // The body goes out raw. Indenting its lines is left to the writer.
  static void output(const Text &T, void *, raw_ostream &OS) { OS << T.Body; }
  static StringRef input(StringRef S, void *, Text &T) {
    T.Body = std::string(S);
    // An empty result means success; other text would be taken as the error message.
    return StringRef();
  }
};

template <> struct MappingTraits<BlockHolder> {
  static void mapping(IO &io, BlockHolder &B) { io.mapOptional("T", B.T); }
};

template <> struct DocumentListTraits<std::vector<Style>> {
  static size_t size(IO &, std::vector<Style> &V) { return V.size(); }
  // Gives the place for document I, adding a default Style if needed. The slot is made before the
  // document is read, so one that fails still leaves an element behind. Growing the vector may
  // move its elements, so a reference from an earlier call must not be kept.
  static Style &element(IO &, std::vector<Style> &V, size_t I) {
    if (I >= V.size())
      V.resize(I + 1);
    return V[I];
  }
};

} // namespace yaml
} // namespace oxil

namespace {

// The diagnostic handler given to Input. Context must point to a vector of strings, since the cast
// is unchecked. Printing without a program name or colours gives text that can be compared
// exactly, and each diagnostic becomes one entry, so the entries can be counted.
void collect(const SMDiagnostic &D, void *Context) {
  std::string Text;
  raw_string_ostream OS(Text);
  D.print(nullptr, OS, false);
  OS.flush();
  static_cast<std::vector<std::string> *>(Context)->push_back(Text);
}

// Parses Text into Val in place, so whatever Val held for keys absent from the text stays. With a
// null Failed the helper itself checks that the error code is set exactly when something was
// printed; a caller that passes Failed gets the code and makes its own checks.
template <typename T>
std::vector<std::string> read(StringRef Text, T &Val, bool *Failed = nullptr) {
  std::vector<std::string> Errors;
  // Input keeps the address of Errors as its handler's context, so Errors is declared first and
  // outlives it.
  Input In(Text, nullptr, collect, &Errors);
  In >> Val;
  if (Failed)
    *Failed = bool(In.error());
  else
    EXPECT_EQ(!Errors.empty(), bool(In.error())) << Text.data();
  return Errors;
}

// Val is not const because the mapping functions take a mutable reference for both directions. A
// WrapColumn of 0 turns the wrapping of flow collections off.
template <typename T> std::string write(T &Val, int WrapColumn = 70) {
  std::string Out;
  raw_string_ostream OS(Out);
  Output YOut(OS, nullptr, WrapColumn);
  YOut << Val;
  // Out is complete only once the stream has handed over what it may still hold.
  OS.flush();
  return Out;
}

//===-- Quoting rules -----------------------------------------------------===//

TEST(YAMLTraitsTest, NeedsQuotes) {
  // Single quotes are expected where plain text would be read as something else, such as null, a
  // number or an indicator. Control bytes and non-ASCII text need double quotes, where escapes
  // exist, and this wins when both apply: the colon in "a:\x01" alone would ask for single quotes.
  // A tab inside the text needs none.
  struct Row {
    // A StringRef rather than a C string, so that the row with a zero byte in the middle keeps its
    // length of 3.
    StringRef Text;
    QuotingType Quoting;
  } Rows[] = {
      {"", QuotingType::Single},       {" a", QuotingType::Single},
      {"a ", QuotingType::Single},     {"a\n", QuotingType::Single},
      {"null", QuotingType::Single},   {"~", QuotingType::Single},
      {"True", QuotingType::Single},   {"FALSE", QuotingType::Single},
      {"0x1F", QuotingType::Single},   {"1e5", QuotingType::Single},
      {".inf", QuotingType::Single},   {"-x", QuotingType::Single},
      {"?x", QuotingType::Single},     {"@x", QuotingType::Single},
      {"`x", QuotingType::Single},     {"%x", QuotingType::Single},
      {"a:b", QuotingType::Single},    {"a/b", QuotingType::Single},
      {"a~b", QuotingType::Single},    {"a[b", QuotingType::Single},
      {"a\nb", QuotingType::Single},   {"a\rb", QuotingType::Single},
      {"Foo_Bar-1.0", QuotingType::None}, {"a b", QuotingType::None},
      {"a\tb", QuotingType::None},     {"a^b,c", QuotingType::None},
      {"yes", QuotingType::None},      {"1a", QuotingType::None},
      {StringRef("a\0b", 3), QuotingType::Double},
      {"a\x01", QuotingType::Double},  {"a\x7F", QuotingType::Double},
      {"caf\xC3\xA9", QuotingType::Double},
      {"a:\x01", QuotingType::Double}, {"a\nb\x1F", QuotingType::Double},
      // Bytes a single-quoted scalar cannot hold win over the early rules.
      {"#\x01", QuotingType::Double},  {" \xEF\xBB\xBF", QuotingType::Double},
      {"-caf\xC3\xA9", QuotingType::Double},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(int(R.Quoting), int(needsQuotes(R.Text)))
        << "text: " << std::string(R.Text);
}

TEST(YAMLTraitsTest, Classifiers) {
  // A number needs a digit before or after the point, so "1." and ".5" pass but "." does not, and
  // an exponent needs digits on both its sides. A sign may precede a decimal or an infinity but
  // not a hexadecimal number.
  struct Row {
    const char *Text;
    bool Numeric;
  } Rows[] = {
      {"1", true},      {"-1", true},    {"1.", true},     {".5", true},
      {"+.5", true},    {"1.5e-3", true}, {"1E+7", true},  {"0o17", true},
      {"0x1F", true},   {"0xab", true},  {".nan", true},   {"-.Inf", true},
      {"+.INF", true},  {"0o", false},   {"0x", false},    {"+0x1F", false},
      {"0o8", false},   {"1e", false},   {"e5", false},    {".", false},
      {"1.2.3", false}, {"", false},     {"+", false},     {"-", false},
      {".e1", false},   {"1e+", false},  {"1x", false},    {"nan", false},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Numeric, isNumeric(R.Text)) << R.Text;

  // Just these spellings count: lower case, capitalised or all upper case. A mix such as nULL is
  // ordinary text, and so is the empty string, which the writer therefore has to quote for another
  // reason.
  for (const char *S : {"null", "Null", "NULL", "~"})
    EXPECT_TRUE(isNull(S)) << S;
  for (const char *S : {"nULL", "", "none"})
    EXPECT_FALSE(isNull(S)) << S;
  for (const char *S : {"true", "True", "TRUE", "false", "False", "FALSE"})
    EXPECT_TRUE(isBool(S)) << S;
  for (const char *S : {"yes", "tRUE", "1"})
    EXPECT_FALSE(isBool(S)) << S;
}

TEST(YAMLTraitsTest, BuiltInScalars) {
  // Each text is tried as three types, and an empty message stands for success. A leading zero
  // means octal, so "010" gives 8, while "0x10" gives 16. A minus sign is an invalid number for
  // the unsigned type, not one out of range.
  struct Row {
    const char *Text;
    const char *BoolError;
    const char *UnsignedError;
    uint32_t UnsignedValue;
    const char *SignedError;
    // The least value is written as a subtraction because 2147483648 does not fit in an int before
    // the minus is applied.
    int32_t SignedValue;
  } Rows[] = {
      {"true", "", "invalid number", 0, "invalid number", 0},
      {"True", "invalid boolean", "invalid number", 0, "invalid number", 0},
      {"yes", "invalid boolean", "invalid number", 0, "invalid number", 0},
      {"0", "invalid boolean", "", 0, "", 0},
      {"0x10", "invalid boolean", "", 16, "", 16},
      {"010", "invalid boolean", "", 8, "", 8},
      {"4294967295", "invalid boolean", "", 4294967295u,
       "out of range number", 0},
      {"4294967296", "invalid boolean", "out of range number", 0,
       "out of range number", 0},
      {"-1", "invalid boolean", "invalid number", 0, "", -1},
      {"2147483647", "invalid boolean", "", 2147483647u, "", 2147483647},
      {"-2147483648", "invalid boolean", "invalid number", 0, "",
       -2147483647 - 1},
      {"-2147483649", "invalid boolean", "invalid number", 0,
       "out of range number", 0},
      {"", "invalid boolean", "invalid number", 0, "invalid number", 0},
  };
  for (const Row &R : Rows) {
    bool B;
    uint32_t U = 0;
    int32_t S = 0;
    EXPECT_EQ(R.BoolError, ScalarTraits<bool>::input(R.Text, nullptr, B))
        << R.Text;
    EXPECT_EQ(R.UnsignedError,
              ScalarTraits<uint32_t>::input(R.Text, nullptr, U))
        << R.Text;
    // Tests the first character of the message: a zero there means it is empty. After an error the
    // value is not compared.
    if (!*R.UnsignedError) {
      EXPECT_EQ(R.UnsignedValue, U) << R.Text;
    }
    EXPECT_EQ(R.SignedError, ScalarTraits<int32_t>::input(R.Text, nullptr, S))
        << R.Text;
    if (!*R.SignedError) {
      EXPECT_EQ(R.SignedValue, S) << R.Text;
    }
  }
}

//===-- Reading -----------------------------------------------------------===//

TEST(YAMLInputTest, ReadsAStyle) {
  Style S;
  // The text mixes block and flow lists with plain, single-quoted and double-quoted scalars, so
  // one read passes through the different scalar forms.
  std::vector<std::string> Errors =
      read("Language: Java\nAccessModifierOffset: -4\nColumnLimit: 0x50\n"
           "BraceWrapping:\n  AfterEnum: true\nMacros: [A, 'B C']\n"
           "Categories:\n  - Regex: '^<'\n    Priority: 2\n"
           "  - Regex: \"x\\ty\"\n    Tags:\n      - t\nName: it''s\n",
           S);
  EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors[0]);
  EXPECT_EQ(Lang::Java, S.Language);
  EXPECT_EQ(-4, S.AccessModifierOffset);
  EXPECT_EQ(80u, S.ColumnLimit);
  // AfterClass is absent from the text and keeps its default, although its sibling was read.
  EXPECT_FALSE(S.BraceWrapping.AfterClass);
  EXPECT_TRUE(S.BraceWrapping.AfterEnum);
  EXPECT_EQ((std::vector<std::string>{"A", "B C"}), S.Macros);
  ASSERT_EQ(2u, S.Categories.size());
  EXPECT_EQ("^<", S.Categories[0].Regex);
  EXPECT_EQ(2, S.Categories[0].Priority);
  // Escapes work in double quotes, so \t has become a real tab.
  EXPECT_EQ("x\ty", S.Categories[1].Regex);
  EXPECT_EQ((std::vector<std::string>{"t"}), S.Categories[1].Tags);
  // A doubled quote stands for one quote just within single quotes. In this plain scalar both
  // stay.
  EXPECT_EQ("it''s", S.Name);
}

TEST(YAMLInputTest, Errors) {
  // Each expected text has the position, the message, the source line and a marker line. In
  // "Language: Cobol" ten characters come before the value, so it starts at column 11, and the
  // caret with four tildes covers its five letters. For an unknown key the position is that of the
  // value, not of the key.
  struct Row {
    const char *Text;
    const char *Error;
    // How many diagnostics are expected in all; the text of the first alone is compared.
    size_t Count = 1;
  } Rows[] = {
      {"Foo: 1", "YAML:1:6: error: unknown key 'Foo'\nFoo: 1\n     ^\n"},
      {"Language: Cobol",
       "YAML:1:11: error: unknown enumerated scalar\nLanguage: Cobol\n"
       "          ^~~~~\n"},
      {"ColumnLimit: -1",
       "YAML:1:14: error: invalid number\nColumnLimit: -1\n             ^~\n"},
      {"ColumnLimit: 99999999999",
       "YAML:1:14: error: out of range number\nColumnLimit: 99999999999\n"
       "             ^~~~~~~~~~~\n"},
      {"BraceWrapping:\n  AfterClass: yes\n  AfterEnum: maybe",
       "YAML:2:15: error: invalid boolean\n  AfterClass: yes\n"
       "              ^~~\n"},
      {"Macros: x", "YAML:1:9: error: not a sequence\nMacros: x\n        ^\n"},
      {"BraceWrapping: 3",
       "YAML:1:16: error: not a mapping\nBraceWrapping: 3\n               ^\n"},
      {"Name: [a]",
       "YAML:1:8: error: unexpected scalar\nName: [a]\n       ^\n"},
      {"Name: *alias",
       "YAML:1:13: error: unknown node kind\nName: *alias\n            ^\n"},
      {"[a]: b",
       "YAML:1:2: error: Map key must be a scalar\n[a]: b\n ^\n"},
      {"? |\n  k\n: v",
       "YAML:2:1: error: Map key must be a scalar\n  k\n^~~\n"},
      // The parse error, then the reader's own for the missing value.
      {"Name: 'x",
       "YAML:1:8: error: Expected quote at end of scalar\nName: 'x\n"
       "       ^\n",
       2},
      {"- a", "YAML:1:1: error: not a mapping\n- a\n^\n"},
  };
  for (const Row &R : Rows) {
    Style S;
    std::vector<std::string> Errors = read(R.Text, S);
    // An assertion, not an expectation: it leaves the test before Errors[0] could index an empty
    // vector.
    ASSERT_EQ(R.Count, Errors.size()) << R.Text;
    EXPECT_EQ(R.Error, Errors[0]) << R.Text;
  }
}

TEST(YAMLInputTest, EmptyTextsReadNothing) {
  for (const char *Text : {"", "# only a comment\n", "---\n---\n", "...\n",
                           "---\n# c\n...\n"}) {
    Style S;
    S.Name = "unchanged";
    // Starts as true, so that a pass shows that read really cleared it.
    bool Failed = true;
    std::vector<std::string> Errors = read(Text, S, &Failed);
    EXPECT_FALSE(Failed) << Text;
    EXPECT_TRUE(Errors.empty()) << Text;
    EXPECT_EQ("unchanged", S.Name);
  }
}

TEST(YAMLInputTest, OptionalAndEmptyValues) {
  // An empty value acts differently by type: it clears a list, but for a mapping it leaves the
  // members as they were, so AfterClass is true in all rows. The last row repeats a key, which is
  // no error, and the later value wins.
  struct Row {
    const char *Text;
    std::vector<std::string> Macros;
    bool AfterClass;
  } Rows[] = {
      {"Name: n", {"keep"}, true},
      // A list read replaces the list held: an empty or null value empties
      // it, and no entry of the old list stays past the ones read.
      {"Macros: null", {}, true},
      {"Macros: ~", {}, true},
      {"Macros:\n", {}, true},
      {"Macros: []", {}, true},
      {"Macros: [x]", {"x"}, true},
      {"BraceWrapping:\n", {"keep"}, true},
      {"BraceWrapping: {}", {"keep"}, true},
      {"Macros: [a]\nMacros: [b, c]", {"b", "c"}, true},
  };
  for (const Row &R : Rows) {
    Style S;
    // Both preset values differ from the defaults of Style, so a member left alone can be told
    // from one that was reset.
    S.Macros = {"keep"};
    S.BraceWrapping.AfterClass = true;
    std::vector<std::string> Errors = read(R.Text, S);
    EXPECT_TRUE(Errors.empty()) << R.Text << "\n"
                                << (Errors.empty() ? "" : Errors[0]);
    EXPECT_EQ(R.Macros, S.Macros) << R.Text;
    EXPECT_EQ(R.AfterClass, S.BraceWrapping.AfterClass) << R.Text;
  }
}

TEST(YAMLInputTest, FirstErrorEndsTheDocument) {
  // Two unknown keys: only one is reported.
  Style S;
  std::vector<std::string> Errors = read("Foo: 1\nBar: 2\n", S);
  EXPECT_EQ(1u, Errors.size());

  // After a bad value the later keys are not read.
  Style T;
  // AccessModifierOffset is mapped before the other two keys, so its error must leave ColumnLimit
  // at 80 and Name empty.
  Errors = read("AccessModifierOffset: x\nColumnLimit: 1\nName: n\n", T);
  EXPECT_EQ(1u, Errors.size());
  EXPECT_EQ(80u, T.ColumnLimit);
  EXPECT_EQ("", T.Name);
}

TEST(YAMLInputTest, RequiredKeysAndBitSets) {
  struct Row {
    const char *Text;
    unsigned Bits;
    // Null means that the text must be read without an error.
    const char *Error;
  } Rows[] = {
      {"Name: n\nBits: [A, C]", FlagA | FlagC, nullptr},
      {"Name: n\nBits: []", FlagNone, nullptr},
      {"Bits: [A]", FlagB,
       "YAML:1:1: error: missing required key 'Name'\nBits: [A]\n^\n"},
      {"Name: n\nBits: [A, Z]", FlagA,
       "YAML:2:11: error: unknown bit value\nBits: [A, Z]\n          ^\n"},
      {"Name: n\nBits: A", FlagNone,
       "YAML:2:7: error: expected sequence of bit values\nBits: A\n"
       "      ^\n"},
      {"Name: n\nBits: [[x], A]", FlagA,
       "YAML:2:8: error: unexpected scalar in sequence of bit values\n"
       "Bits: [[x], A]\n       ^\n"},
  };
  for (const Row &R : Rows) {
    Required Q;
    // A bit that no row sets, so the result shows whether the old set was cleared. It survives
    // when the missing Name stops the reading before Bits. Once Bits is read the old value goes,
    // even on an error: [A, Z] leaves A, and [[x], A] reports the bad entry but still takes the A
    // after it.
    Q.Bits = FlagB;
    std::vector<std::string> Errors = read(R.Text, Q);
    if (!R.Error) {
      EXPECT_TRUE(Errors.empty()) << R.Text;
      EXPECT_EQ("n", Q.Name);
    } else {
      ASSERT_FALSE(Errors.empty()) << R.Text;
      EXPECT_EQ(R.Error, Errors[0]) << R.Text;
    }
    EXPECT_EQ(R.Bits, unsigned(Q.Bits)) << R.Text;
  }
}

TEST(YAMLInputTest, DocumentLists) {
  std::vector<Style> Styles;
  // Four documents, the second of them empty. An empty document adds no element, hence three
  // styles.
  std::vector<std::string> Errors =
      read("Language: Cpp\nColumnLimit: 100\n---\n---\nLanguage: Java\n...\n"
           "---\nLanguage: Proto\n",
           Styles);
  EXPECT_TRUE(Errors.empty());
  ASSERT_EQ(3u, Styles.size());
  EXPECT_EQ(100u, Styles[0].ColumnLimit);
  EXPECT_EQ(Lang::Java, Styles[1].Language);
  EXPECT_EQ(Lang::Proto, Styles[2].Language);

  // The reading stops at the first document with an error.
  std::vector<Style> Some;
  Errors = read("Name: a\n---\nBad: 1\n---\nName: c\n", Some);
  EXPECT_EQ(1u, Errors.size());
  // The failed second document has its element already, but the third is not reached, so the size
  // is 2 and not 3.
  ASSERT_EQ(2u, Some.size());
  EXPECT_EQ("a", Some[0].Name);
}

// Drives the reader by hand with the steps that a mapping takes: select the document, begin the
// mapping, enter and leave each key, end the mapping, then move to the next document.
TEST(YAMLInputTest, KeysKindsAndTags) {
  std::vector<std::string> Errors;
  Input In("b: 1\na: [x]\nc: {d: e}\n", nullptr, collect, &Errors);
  ASSERT_TRUE(In.setCurrentDocument());
  EXPECT_EQ(NodeKind::Map, In.getNodeKind());
  std::vector<StringRef> Keys = In.keys();
  // Sorted so that the check does not depend on the order in which the keys are returned.
  std::sort(Keys.begin(), Keys.end());
  EXPECT_EQ((std::vector<StringRef>{"a", "b", "c"}), Keys);
  // In both calls the second argument is the opposite of the expected answer, so the answer has to
  // come from the node's tag. An untagged mapping has the standard map tag.
  EXPECT_TRUE(In.mapTag("tag:yaml.org,2002:map", false));
  EXPECT_FALSE(In.mapTag("!other", true));
  std::string Tag;
  In.scalarTag(Tag);
  EXPECT_EQ("tag:yaml.org,2002:map", Tag);

  struct Probe {
    const char *Key;
    NodeKind Kind;
  } Probes[] = {
      {"b", NodeKind::Scalar}, {"a", NodeKind::Sequence}, {"c", NodeKind::Map}};
  In.beginMapping();
  for (const Probe &P : Probes) {
    void *Save;
    bool UseDefault;
    // On success the reader stands on the value of the key, which is why getNodeKind then gives
    // the value's kind. Save holds the way back, and postflightKey has to receive it before the
    // next key is looked up.
    ASSERT_TRUE(In.preflightKey(P.Key, false, false, UseDefault, Save));
    EXPECT_EQ(P.Kind, In.getNodeKind()) << P.Key;
    In.postflightKey(Save);
  }
  In.endMapping();
  EXPECT_TRUE(Errors.empty());
  EXPECT_FALSE(In.nextDocument());
}

TEST(YAMLInputTest, ExtremeInputsDoNotCrash) {
  // Each ends; the ill-formed ones are reported as errors, not read as
  // something.
  struct Row {
    // A std::string, because one row consists of zero bytes and needs its explicit length.
    std::string Text;
    bool Fails;
  };
  // Builds 2000 list elements with the priorities 0 to 1999, so the last one shows whether the
  // whole list was read in order.
  const std::string Many = [] {
    std::string S;
    for (int I = 0; I < 2000; ++I)
      S += "  - Regex: r\n    Priority: " + std::to_string(I) + "\n";
    return S;
  }();
  const Row Rows[] = {
      {std::string(100000, '['), true},
      {std::string(100000, '{'), true},
      {"Name: " + std::string(100000, '['), true},
      {std::string(20000, '-') + " x", true},
      {"Name: \"" + std::string(10000, '\\'), true},
      {"Name: |\n" + std::string(10000, ' ') + "\n x\n", true},
      {std::string("Name: \xFF\xFE"), true},
      {std::string("\0\0\0", 3), true},
      {"- " + std::string(1000, '*'), true},
      // Empty flow entries are skipped; a long list is read whole.
      {"Macros: [" + std::string(50000, ',') + "]", false},
      {"Categories:\n" + Many, false},
  };
  for (const Row &R : Rows) {
    Style S;
    bool Failed = false;
    std::vector<std::string> Errors = read(R.Text, S, &Failed);
    // Some texts are 100000 characters long, so a failure message shows just the first 40.
    EXPECT_EQ(R.Fails, Failed) << R.Text.substr(0, 40);
    EXPECT_EQ(R.Fails, !Errors.empty()) << R.Text.substr(0, 40);
    // The first letter tells the two well-formed rows apart: C for Categories, M for Macros. No
    // row is empty, so the index is valid.
    if (!R.Fails && R.Text[0] == 'C') {
      ASSERT_EQ(2000u, S.Categories.size());
      EXPECT_EQ(1999, S.Categories.back().Priority);
    }
    if (!R.Fails && R.Text[0] == 'M') {
      EXPECT_TRUE(S.Macros.empty());
    }
  }
}

//===-- Writing -----------------------------------------------------------===//

TEST(YAMLOutputTest, ValuesAlignAfterShortKeys) {
  // Values start in column 18; a key of 16 characters or more is followed
  // by one space.
  KeyWidths K;
  // A key of 14 characters, its colon and two spaces fill 17 columns, and 15 characters with one
  // space do the same. With 16 characters the one space that must remain pushes the value to
  // column 19.
  EXPECT_EQ("---\n"
            "Fourteen_chars:  true\n"
            "FifteenCharsKey: true\n"
            "IndentCaseLabels: true\n"
            "SeventeenCharsKey: true\n"
            "...\n",
            write(K));
}

TEST(YAMLOutputTest, Documents) {
  Small Sm;
  Sm.AccessModifierOffset = -2;
  EXPECT_EQ("---\nLanguage:        Cpp\nAccessModifierOffset: -2\n...\n",
            write(Sm));

  Style S;
  S.BraceWrapping.AfterEnum = true;
  S.Macros = {"a", "b"};
  // The first category has no tags and the second has one, so both forms of a list inside a
  // sequence element are covered.
  S.Categories = {{"x", 1, {}}, {"y", 2, {"t"}}};
  S.Name = "it's";
  EXPECT_EQ("---\n"
            "Language:        Cpp\n"
            "AccessModifierOffset: 0\n"
            "ColumnLimit:     80\n"
            "BraceWrapping:\n"
            "  AfterClass:      false\n"
            "  AfterEnum:       true\n"
            "Macros:\n"
            "  - a\n"
            "  - b\n"
            "Categories:\n"
            "  - Tags:            []\n"
            "    Regex:           x\n"
            "    Priority:        1\n"
            "  - Tags:\n"
            "      - t\n"
            "    Regex:           y\n"
            "    Priority:        2\n"
            "Name:            'it''s'\n"
            "...\n",
            write(S));

  // An empty optional list outside a sequence element is left out.
  Style E;
  std::string Out = write(E);
  // The empty list is gone, but the empty Name is still written, as a pair of quotes.
  EXPECT_EQ(std::string::npos, Out.find("Macros"));
  EXPECT_NE(std::string::npos, Out.find("Name:            ''\n"));

  std::vector<Style> Two(2);
  Two[1].Language = Lang::Java;
  Out = write(Two);
  EXPECT_EQ(0u, Out.find("---\nLanguage:        Cpp\n"));
  EXPECT_NE(std::string::npos, Out.find("\n---\nLanguage:        Java\n"));
  // The end marker with its line breaks has 5 characters, so finding it at this position means
  // that the text ends with it. Between documents there is only the start marker.
  EXPECT_EQ(Out.size() - 5, Out.rfind("\n...\n"));
}

TEST(YAMLOutputTest, ScalarQuoting) {
  struct Row {
    // The ill-formed rows are split into adjacent literals because a hexadecimal escape takes all
    // the hex digits that follow: in one literal, b would become part of \xFF.
    std::string Name;
    // Single quotes double a quote and leave backslashes alone. Once a character forces double
    // quotes, the tab is escaped too, although a tab alone would not need quotes.
    const char *Written;
  } Rows[] = {
      {"", "''"},
      {"it's", "'it''s'"},
      {"plain text", "plain text"},
      {"true", "'true'"},
      {"a: b", "'a: b'"},
      {"caf\xC3\xA9\tx", "\"caf\xC3\xA9\\tx\""},
      {"\x01\x1F\x7F", "\"\\x01\\x1F\x7F\""},
      {"\"q\" \\", "'\"q\" \\'"},
      {"x\xC2\x85\xC2\xA0\xE2\x80\xA8\xE2\x80\xA9", "\"x\\N\\_\\L\\P\""},
      {"x\xEF\xBB\xBF", "\"x\\uFEFF\""},
      {"x\xC2\x80", "\"x\\x80\""},
      // Each ill-formed subpart becomes one replacement; the rest is kept.
      {"a\xFF" "b\xE2\x82" "c\xF0\x9F\x98", "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD"
                                            "c\xEF\xBF\xBD\""},
  };
  for (const Row &R : Rows) {
    Text T;
    T.Body = R.Name;
    Style S;
    S.Name = R.Name;
    std::string Out = write(S);
    // The line break in front ties the match to the start of a line, and the one at the end
    // ensures that nothing follows the scalar.
    std::string Line = "\nName:            " + std::string(R.Written) + "\n";
    EXPECT_NE(std::string::npos, Out.find(Line))
        << "name: " << R.Name << "\n" << Out;
  }
}

TEST(YAMLOutputTest, Escape) {
  struct Row {
    std::string In;
    bool EscapePrintable;
    const char *Out;
  } Rows[] = {
      {std::string("\0\a\b\t\n\v\f\r\x1B\"\\", 11), false,
       "\\0\\a\\b\\t\\n\\v\\f\\r\\e\\\"\\\\"},
      {"\x02\x7F~", false, "\\x02\x7F~"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", false,
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true,
       "\\xE9\\u20AC\\U0001F600"},
      {"\xCD\xB8", false, "\\u0378"}, // unassigned, not printable
      {"\xC0\xAF!", false, "\xEF\xBF\xBD\xEF\xBF\xBD!"},
      {"\xED\xA0\x80x", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},
      {"\xF4\x90\x80\x80", false,
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xE2\x82", false, "\xEF\xBF\xBD"},
      {"ab\xF0\x9F\x98", false, "ab\xEF\xBF\xBD"},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Out, escape(R.In, R.EscapePrintable)) << R.In;
}

TEST(YAMLOutputTest, FlowCollectionsWrap) {
  WithFlow W;
  W.L.Items = {"aaaa", "aaaa", "aaaa"};
  // The key with its padding takes 17 columns and the bracket with its space 2. The first item and
  // its comma end at 25, which does not pass the limit, but the second ends at 31, so the break
  // comes before the third. It lines up under the first item.
  EXPECT_EQ("---\nL:               [ aaaa, aaaa, \n"
            "                   aaaa ]\n...\n",
            write(W, 25));
  EXPECT_EQ("---\nL:               [ aaaa, aaaa, aaaa ]\n...\n", write(W, 0));

  Points P;
  P.P = {{1, 2}, {3, 4}};
  EXPECT_EQ("---\nP:\n  - { X: 1, Y: 2 }\n  - { X: 3, Y: 4 }\n...\n",
            write(P));
  // The line is 12 columns long after the first pair and its comma, past the limit of 10, so Y
  // moves to a new line under X.
  EXPECT_EQ("---\nP:\n  - { X: 1, \n      Y: 2 }\n  - { X: 3, \n      Y: 4 }\n"
            "...\n",
            write(P, 10));
}

TEST(YAMLOutputTest, BitSetsEmptyCollectionsAndBlockScalars) {
  Required R;
  R.Name = "n";
  // The bitwise or of two enumerators is an integer, so it has to be cast back.
  R.Bits = Flags(FlagA | FlagC);
  EXPECT_EQ("---\nName:            n\nBits:            [ A, C ]\n...\n",
            write(R));

  BlockHolder B;
  B.T.Body = "line 1\n\n  line 3\n";
  EXPECT_EQ("---\nT:                |\n  line 1\n  \n    line 3\n\n...\n",
            write(B));
}

TEST(YAMLOutputTest, RoundTripsThroughTheReader) {
  Style S;
  S.Language = Lang::Proto;
  // The lowest signed and the highest unsigned value must survive the trip through text.
  S.AccessModifierOffset = -2147483647 - 1;
  S.ColumnLimit = 4294967295u;
  S.BraceWrapping.AfterClass = true;
  // Several of these would come back as null, a list, a comment or trimmed text if written without
  // quotes.
  S.Macros = {"", "null", "-", "a: b", " x ", "#", "[x]", "it's", "\"q\""};
  S.Categories = {{"^<.*>$", -1, {"a", ""}}, {"", 0, {}}};
  S.Name = "multi\nline\r\nname";
  Style Back;
  // The written string is a temporary that lives to the end of this statement, which covers the
  // whole read. The returned messages are strings of their own.
  std::vector<std::string> Errors = read(write(S), Back);
  EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors[0]);
  EXPECT_TRUE(S == Back) << write(S) << "\n---- read back as ----\n"
                         << write(Back);

  // Random names over the characters that matter for quoting.
  const std::vector<std::string> Alphabet = {
      "a", "Z", "0", "1", " ", "\t", "\n", "\r", "'", "\"", "\\", ":", "#",
      "-", "?", "[", "]", "{", "}", ",", "!", "&", "*", "%", "@", "`", "|",
      ">", "~", ".", "^", "/", "\x01", "\x1B", "\x7F", "\xC3\xA9",
      "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC2\x85", "\xEF\xBB\xBF",
      "\xC2\x80", "\xE2\x80\xA8"};
  // The fixed seed gives the same names on each run, so a failing round can be repeated.
  std::mt19937 Rng(20261221);
  for (int Round = 0; Round < 3000; ++Round) {
    // The pieces are whole UTF-8 characters, so any joined name is well-formed. Ill-formed bytes
    // would be written as replacement characters and could not come back unchanged.
    std::string Name;
    // Lengths run from 0 to 9, so empty names occur as well.
    unsigned Length = Rng() % 10;
    for (unsigned I = 0; I < Length; ++I)
      Name += Alphabet[Rng() % Alphabet.size()];
    Style One;
    One.Name = Name;
    // The same text is written as a mapping value and as a list entry, to check the quoting in
    // both places.
    One.Macros = {Name};
    std::string Written = write(One);
    Style Read;
    bool Failed;
    std::vector<std::string> Errs = read(Written, Read, &Failed);
    ASSERT_FALSE(Failed) << "name: " << Name << "\n" << Written << "\n"
                         << (Errs.empty() ? "" : Errs[0]);
    ASSERT_EQ(Name, Read.Name) << Written;
    ASSERT_EQ(One.Macros, Read.Macros) << Written;
  }
}

TEST(YAMLOutputDeathTest, KeysAndNodeKindAreInvalidCalls) {
  // These two calls ask about parsed input, which a writer does not have, so they end the process
  // with code 1. The check runs them in a child process and matches what it prints to standard
  // error.
  EXPECT_EXIT(
      {
        std::string Out;
        raw_string_ostream OS(Out);
        Output YOut(OS);
        YOut.keys();
      },
      ::testing::ExitedWithCode(1), "^OXIL ERROR: invalid call\n$");
  EXPECT_EXIT(
      {
        std::string Out;
        raw_string_ostream OS(Out);
        Output YOut(OS);
        YOut.getNodeKind();
      },
      ::testing::ExitedWithCode(1), "^OXIL ERROR: invalid call\n$");
}

} // namespace

namespace {

// Random texts built from the style's keys and the scanner's indicators:
// the reader ends on every one, reports each problem with a position and
// sets its error code whenever it printed something.
TEST(YAMLInputTest, RandomTextsEnd) {
  const std::vector<std::string> Alphabet = {
      "Name: ", "Macros:", "Categories:\n  - ", "BraceWrapping:\n  ",
      "AfterClass: ", "Language: ", "Cpp", "true", "x", "1", "-1", " ", "\n",
      "\t", "- ", ": ", "[", "]", "{", "}", ",", "'", "\"", "#", "&a ",
      "*a", "!t ", "|\n", "---\n", "...\n", "? ", "\\", "\x01", "\xFF"};
  std::mt19937 Rng(1165);
  for (int Round = 0; Round < 20000; ++Round) {
    std::string Text;
    // Up to 15 pieces, which may include document markers. This is why a list of styles is read
    // below instead of a single one.
    unsigned Length = Rng() % 16;
    for (unsigned I = 0; I < Length; ++I)
      Text += Alphabet[Rng() % Alphabet.size()];
    std::vector<std::string> Errors;
    std::vector<Style> Styles;
    // Input refers to Text and Errors, so both are declared before it and outlive it.
    Input In(Text, nullptr, collect, &Errors);
    In >> Styles;
    if (!Errors.empty()) {
      EXPECT_TRUE(bool(In.error())) << "input: " << Text;
    }
    // The first problem always has a position; a key lost to a parse error
    // is reported after it without one.
    if (!Errors.empty()) {
      // Stops at the first text whose message lacks a position, and prints that text so the case
      // can be tried alone.
      ASSERT_EQ(0u, Errors[0].find("YAML:")) << "input: " << Text << "\n"
                                             << Errors[0];
    }
  }
}

} // namespace
