/*
 * Checks the YAML scanner and the parser on top of it against tables of small inputs, with the
 * expected tokens, documents and diagnostics written out as text. The scanner tests drive a
 * Scanner token by token through scan(), and the parser tests walk a Stream document by document,
 * often through parse() and dump(). Both helpers flatten what they read into strings, so one
 * comparison covers a whole result. Diagnostics travel through a handler installed on the
 * SourceMgr before any text is read. The parser reads lazily, so a test has to visit nodes in
 * document order and may start iterating a Stream once only.
 */
#include "support/YAMLParser.h"

#include "support/SmallString.h"
#include "support/SourceMgr.h"
#include "support/YAMLScanner.h"
#include "support/raw_ostream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace oxil;
using namespace oxil::yaml;

namespace {

// Collects every printed diagnostic, byte for byte, without colours.
void collectDiagnostic(const SMDiagnostic &D, void *Context) {
  std::string Text;
  raw_string_ostream OS(Text);
  D.print(nullptr, OS, false);
  // The string stream buffers, so Text may still be empty or cut short until this flush.
  OS.flush();
  // Context is the vector that was given to setDiagnosticHandler; it has to outlive the scanner or
  // stream that reports into it.
  static_cast<std::vector<std::string> *>(Context)->push_back(Text);
}

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// out a token kind added to the enum but not here.
const char *kindName(Token::TokenKind K) {
  using TK = Token::TokenKind;
  switch (K) {
  case TK::ErrorToken: return "ERR";
  case TK::StreamStart: return "<";
  case TK::StreamEnd: return ">";
  case TK::VersionDirective: return "%Y";
  case TK::TagDirective: return "%T";
  case TK::DocumentStart: return "---";
  case TK::DocumentEnd: return "...";
  case TK::BlockEntry: return "-";
  case TK::BlockEnd: return "BE";
  case TK::BlockSequenceStart: return "BSS";
  case TK::BlockMappingStart: return "BMS";
  case TK::FlowEntry: return ",";
  case TK::FlowSequenceStart: return "[";
  case TK::FlowSequenceEnd: return "]";
  case TK::FlowMappingStart: return "{";
  case TK::FlowMappingEnd: return "}";
  case TK::Key: return "K";
  case TK::Value: return "V";
  case TK::Scalar: return "S";
  case TK::BlockScalar: return "B";
  case TK::Alias: return "*";
  case TK::Anchor: return "&";
  case TK::Tag: return "!";
  }
  return "?";
}

// Tokens holds the markers from kindName separated by single spaces; Errors holds one entry per
// printed diagnostic.
struct Scanned {
  std::string Tokens;
  std::vector<std::string> Errors;
};

// Tokens as "KIND" or "KIND(range)" for the kinds that carry text; block
// scalars show their processed value. Stops at the first error token.
Scanned scan(StringRef Input) {
  Scanned R;
  SourceMgr SM;
  // The handler keeps a pointer into R, which is why R is declared before SM and S and so is
  // destroyed after them.
  SM.setDiagnosticHandler(collectDiagnostic, &R.Errors);
  Scanner S(Input, SM, false);
  // The bound turns a scanner that never reaches an end or error token into a failed comparison
  // instead of a hang. The longest inputs here have about 100000 characters, so a scan that makes
  // progress stays far below it.
  for (unsigned Guard = 0; Guard < 1000000; ++Guard) {
    Token T = S.getNext();
    if (!R.Tokens.empty())
      R.Tokens += ' ';
    R.Tokens += kindName(T.Kind);
    using TK = Token::TokenKind;
    // Range is the raw source text, so quotes and escapes show up undecoded: 'it''s' keeps its
    // outer quotes and the doubled one inside.
    if (T.Kind == TK::Scalar || T.Kind == TK::Alias ||
        T.Kind == TK::Anchor || T.Kind == TK::Tag ||
        T.Kind == TK::VersionDirective || T.Kind == TK::TagDirective)
      R.Tokens += "(" + std::string(T.Range) + ")";
    if (T.Kind == TK::BlockScalar)
      R.Tokens += "(" + T.Value + ")";
    if (T.Kind == TK::StreamEnd || T.Kind == TK::ErrorToken)
      break;
  }
  return R;
}

// Rows worth knowing before a change: a key is recognised only at its ':', yet BMS and K come out
// ahead of it. Dashes at the column of their parent key give bare entries with no BSS and no BE of
// their own. A ':' or '-' that ends the input is text, so "key:" is one scalar, while "- "
// followed by a line break is an entry. In "|2\n   a\n  b\n" the header fixes the indent at 2, so
// the three-space line keeps one space and gives " a".
TEST(YAMLScannerTest, TokenStreams) {
  struct Row {
    const char *Input;
    const char *Tokens;
  } Rows[] = {
      {"", "< >"},
      {"a: 1", "< BMS K S(a) V S(1) BE >"},
      {"- a\n- b", "< BSS - S(a) - S(b) BE >"},
      {"k:\n- a\n- b", "< BMS K S(k) V - S(a) - S(b) BE >"},
      {"[a, b]: c", "< BMS K [ S(a) , S(b) ] V S(c) BE >"},
      {"{a: b, c}", "< { K S(a) V S(b) , S(c) } >"},
      {"a:\n  b: c\nd: e",
       "< BMS K S(a) V BMS K S(b) V S(c) BE K S(d) V S(e) BE >"},
      {"- \n", "< BSS - BE >"},
      {"-1", "< S(-1) >"},
      {"-x", "< S(-x) >"},
      {"-", "< S(-) >"},
      {"key:", "< S(key:) >"},
      {"---", "< --- >"},
      {"---\na: 1\n...\n", "< --- BMS K S(a) V S(1) BE ... >"},
      // A top-level plain scalar runs on over lines at column 0.
      {"--- a\n...\n", "< --- S(a\n...\n) >"},
      {"%YAML 1.2\n---\na", "< %Y(%YAML 1.2) --- S(a) >"},
      {"%TAG !e! tag:e,2000:\n---", "< %T(%TAG !e! tag:e,2000:) --- >"},
      {"&x a: *y", "< BMS K &(&x) S(a) V *(*y) BE >"},
      {"!t a", "< !(!t) S(a) >"},
      {"!<tag:a,b:c> x", "< !(!<tag:a,b:c>) S(x) >"},
      {"! a", "< !(!) S(a) >"},
      {"'it''s': \"q\\\"x\"", "< BMS K S('it''s') V S(\"q\\\"x\") BE >"},
      {"a b\n c", "< S(a b\n c) >"},
      {"a #c\nb: 1", "< S(a ) BMS K S(b) V S(1) BE >"},
      {"a]b: c", "< BMS K S(a]b) V S(c) BE >"},
      {"a:\n\tb: c", "< BMS K S(a) V BMS K S(b) V S(c) BE BE >"},
      {"::x", "< S(::x) >"},
      {"[a b]", "< [ S(a b) ] >"},
      {"? a\n: b", "< BMS K S(a) V S(b) BE >"},
      {"|-\n a\n b\n\n\n", "< B(a\nb) >"},
      {"|+\n a\n b\n\n\n", "< B(a\nb\n\n\n) >"},
      {"|\n a\n b\n\n\n", "< B(a\nb\n) >"},
      {">\n a\n b", "< B(a\nb\n) >"},
      {"|", "< B() >"},
      {"|2\n   a\n  b\n", "< B( a\nb\n) >"},
      {"k: |\n  x\n  # not a comment\n # comment\nj: 1",
       "< BMS K S(k) V B(x\n# not a comment\n) K S(j) V S(1) BE >"},
      {"k: |\n\nl: 1", "< BMS K S(k) V B() K S(l) V S(1) BE >"},
      {"\xEF\xBB\xBF" "a", "< S(a) >"},
      {"%FOO\n", "< ERR"},
  };
  for (const Row &R : Rows) {
    Scanned S = scan(R.Input);
    EXPECT_EQ(R.Tokens, S.Tokens) << "input: " << R.Input;
    // This holds for the "%FOO" row too: its error token comes without a printed diagnostic.
    EXPECT_TRUE(S.Errors.empty()) << "input: " << R.Input << "\n"
                                  << (S.Errors.empty() ? "" : S.Errors[0]);
  }
}

// The byte order mark becomes the range of the StreamStart token. The lengths are passed
// explicitly because some marks contain zero bytes, and the literals are split before "a" because
// a hex escape would otherwise swallow that letter as another digit. FF FE 00 00 must give 4, so
// the longer mark has to be tried before the two-byte FF FE.
TEST(YAMLScannerTest, ByteOrderMarks) {
  struct Row {
    StringRef Input;
    size_t MarkLength;
  } Rows[] = {
      {StringRef("\xEF\xBB\xBF" "a", 4), 3},
      {StringRef("\xFE\xFF" "a", 3), 2},
      {StringRef("\xFF\xFE\0\0" "a", 5), 4},
      {StringRef("\xFF\xFE" "a", 3), 2},
      {StringRef("\0\0\xFE\xFF" "a", 5), 4},
      {StringRef("a", 1), 0},
  };
  for (const Row &R : Rows) {
    SourceMgr SM;
    Scanner S(R.Input, SM, false);
    Token Start = S.getNext();
    EXPECT_EQ(Token::TokenKind::StreamStart, Start.Kind);
    EXPECT_EQ(R.MarkLength, Start.Range.size());
    // Both sides are char pointers, so this compares addresses: the range points into the caller's
    // buffer, even when the mark is empty.
    EXPECT_EQ(R.Input.data(), Start.Range.data());
    Token Next = S.getNext();
    EXPECT_EQ(Token::TokenKind::Scalar, Next.Kind);
    EXPECT_EQ("a", Next.Range);
  }
}

TEST(YAMLScannerTest, SimpleKeyColumnLimit) {
  // A plain key that ends more than 1024 columns after its start is no key.
  std::string Long(1030, 'x');
  Scanned Plain = scan(Long + ": b");
  // Without a key token the ':' still opens a mapping, but only from that point on, so BMS follows
  // the scalar instead of preceding it.
  EXPECT_EQ("< S(" + Long + ") BMS V S(b) BE >", Plain.Tokens);
  // A double-quoted body does not advance the column, so it stays a key.
  std::string Quoted = "\"" + Long + "\"";
  Scanned Q = scan(Quoted + ": b");
  EXPECT_EQ("< BMS K S(" + Quoted + ") V S(b) BE >", Q.Tokens);
}

// Errors point at where the scanner stopped, not at where the broken construct began. At the end
// of input that is the last character: the four characters of 'abc give column 4. Tokens that were
// scanned but not yet handed out are lost, so "[a:b]" yields no "[", while "a: @" still shows the
// key and value markers before ERR. A null Error marks a row that fails without printing anything.
TEST(YAMLScannerTest, FirstErrorAtCurrentPosition) {
  struct Row {
    const char *Input;
    const char *Tokens;
    const char *Error;
  } Rows[] = {
      {"'abc", "< ERR",
       "YAML:1:4: error: Expected quote at end of scalar\n'abc\n   ^\n"},
      {"\"abc\\\"", "< ERR",
       "YAML:1:6: error: Expected quote at end of scalar\n\"abc\\\"\n     ^\n"},
      {"'a\x01'", "< ERR",
       "YAML:1:3: error: Expected quote at end of scalar\n'a\x01'\n  ^\n"},
      {"[a:b]", "< ERR",
       "YAML:1:3: error: Found unexpected ':' while scanning a plain "
       "scalar\n[a:b]\n  ^\n"},
      {"k: a\n\tb", "< BMS K S(k) V ERR",
       "YAML:1:5: error: Found invalid tab character in indentation\n"
       "k: a\n    ^\n"},
      {"& a", "< ERR",
       "YAML:1:2: error: Got empty alias or anchor\n& a\n ^\n"},
      {"a: @", "< BMS K S(a) V ERR",
       "YAML:1:4: error: Unrecognized character while tokenizing.\n"
       "a: @\n   ^\n"},
      {"|x\n", "< ERR",
       "YAML:1:2: error: Expected a line break after block scalar header\n"
       "|x\n ^\n"},
      {"|\n   \n a\n", "< ERR",
       "YAML:3:2: error: Leading all-spaces line must be smaller than the "
       "block indent\n a\n ^\n"},
      {"|2\n  a\n b\n", "< ERR",
       "YAML:3:2: error: A text line is less indented than the block "
       "scalar\n b\n ^\n"},
      {"\x01", "< ERR",
       "YAML:1:1: error: Got empty plain scalar\n\x01\n^\n"},
      {"!<a\xC3\xA9>", "< ERR",
       "YAML:1:4: error: Cannot consume non-ascii characters\n"
       "!<a\xC3\xA9>\n"},
      {"!<abc", "< ERR", nullptr},
  };
  for (const Row &R : Rows) {
    Scanned S = scan(R.Input);
    EXPECT_EQ(R.Tokens, S.Tokens) << "input: " << R.Input;
    if (!R.Error) {
      EXPECT_TRUE(S.Errors.empty()) << "input: " << R.Input;
      continue;
    }
    // ASSERT leaves the test here, which keeps the index below from reading an empty vector.
    ASSERT_EQ(1u, S.Errors.size()) << "input: " << R.Input;
    EXPECT_EQ(R.Error, S.Errors[0]) << "input: " << R.Input;
  }
}

// Two rules are kept apart here: a diagnostic is printed for the first error only, while the
// caller's error code is written on each setError call. No token has been read yet, so the error
// given without a position lands at 1:1.
TEST(YAMLScannerTest, OnlyFirstErrorPrintedButCodeSetEveryTime) {
  std::vector<std::string> Errors;
  SourceMgr SM;
  SM.setDiagnosticHandler(collectDiagnostic, &Errors);
  std::error_code EC;
  Scanner S("ab", SM, false, &EC);
  EXPECT_FALSE(S.failed());
  S.setError("first", nullptr);
  EXPECT_EQ(std::make_error_code(std::errc::invalid_argument), EC);
  // Cleared by hand so that the next check can tell a fresh write from the value left by the first
  // error.
  EC = std::error_code();
  S.setError("second", nullptr);
  EXPECT_EQ(std::make_error_code(std::errc::invalid_argument), EC);
  EXPECT_TRUE(S.failed());
  ASSERT_EQ(1u, Errors.size());
  EXPECT_EQ("YAML:1:1: error: first\nab\n^\n", Errors[0]);
}

// The scanner refuses extreme nesting but accepts 200 balanced levels. Unmatched closing brackets
// are no scanner error; rejecting them is left to the parser, as its "]" row shows. The 50000
// single quotes form one scalar: the outer two delimit it and the 49998 between them pair up as
// 24999 escaped quotes.
TEST(YAMLScannerTest, ExtremeInputsEndWithoutHanging) {
  struct Row {
    std::string Input;
    const char *LastToken;
  } Rows[] = {
      {std::string(100000, '['), "ERR"},
      {std::string(100000, '{'), "ERR"},
      {[] {
         // Each "- " opens a sequence inside the previous one, two columns further right, so this
         // single line asks for 5000 levels.
         std::string S;
         for (int I = 0; I < 5000; ++I)
           S += "- ";
         return S + "a";
       }(),
       "ERR"},
      {std::string(200, '[') + std::string(200, ']'), ">"},
      {std::string(100000, ']'), ">"},
      {std::string(100000, ':'), ">"},
      {std::string(50000, '\'') , ">"},
      {std::string(5000, '\t') + "x", ">"},
  };
  for (const Row &R : Rows) {
    Scanned S = scan(R.Input);
    // Cutting at the last space works although scalars may contain spaces, because the end and
    // error markers carry no text.
    size_t Last = S.Tokens.rfind(' ');
    std::string LastTok =
        Last == std::string::npos ? S.Tokens : S.Tokens.substr(Last + 1);
    EXPECT_EQ(R.LastToken, LastTok) << "input starts: " << R.Input.substr(0, 20);
  }
}

// The result is a code point and the number of bytes used, with length 0 for malformed input. C3
// A9 gives (3 << 6) + 0x29 = 0xE9. C1 BF would give 0x7F, which fits in one byte, so it is refused
// as overlong; ED A0 80 would give the surrogate 0xD800, and F4 90 80 80 would give 0x110000.
TEST(YAMLScannerTest, DecodeUTF8) {
  struct Row {
    StringRef Input;
    uint32_t CodePoint;
    unsigned Length;
  } Rows[] = {
      {"a", 'a', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xC1\xBF", 0, 0},          // overlong
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xED\xA0\x80", 0, 0},      // surrogate
      {"\xE0\x9F\xBF", 0, 0},      // overlong
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF4\x90\x80\x80", 0, 0},  // above U+10FFFF
      {"\xE2\x82", 0, 0},          // cut off
      {"\x80", 0, 0},
      {"", 0, 0},
  };
  for (const Row &R : Rows) {
    std::pair<uint32_t, unsigned> D = decodeUTF8(R.Input);
    EXPECT_EQ(R.Length, D.second) << std::string(R.Input);
    // On failure only the length is checked, so the code point returned with it is left open.
    if (R.Length) {
      EXPECT_EQ(R.CodePoint, D.first) << std::string(R.Input);
    }
  }
}

//===-- Parser ------------------------------------------------------------===//

// Nodes as text: "~" null, scalars by value, "{k: v, ...}", "[a, ...]",
// "*name" aliases, "<none>" for a missing node.
std::string dump(Node *N) {
  if (!N)
    return "<none>";
  switch (N->getType()) {
  case Node::NK_Null:
    return "~";
  case Node::NK_Scalar: {
    SmallString<32> Storage;
    // The text is copied while Storage is still alive, since getValue may have placed the
    // unescaped value there.
    return std::string(static_cast<ScalarNode *>(N)->getValue(Storage));
  }
  case Node::NK_BlockScalar:
    return std::string(static_cast<BlockScalarNode *>(N)->getValue());
  case Node::NK_Alias:
    return "*" + std::string(static_cast<AliasNode *>(N)->getName());
  case Node::NK_Mapping: {
    std::string Out = "{";
    bool First = true;
    for (KeyValueNode &KV : *static_cast<MappingNode *>(N)) {
      if (!First)
        Out += ", ";
      First = false;
      // Entries are parsed as they are asked for, so the key is written out in full before the
      // value is requested.
      Out += dump(KV.getKey());
      Out += ": ";
      Out += dump(KV.getValue());
    }
    return Out + "}";
  }
  case Node::NK_Sequence: {
    std::string Out = "[";
    bool First = true;
    for (Node &E : *static_cast<SequenceNode *>(N)) {
      if (!First)
        Out += ", ";
      First = false;
      Out += dump(&E);
    }
    return Out + "]";
  }
  default:
    return "?";
  }
}

// Documents holds one dump per document in input order, and Errors one entry per printed
// diagnostic.
struct Parsed {
  std::vector<std::string> Documents;
  std::vector<std::string> Errors;
};

Parsed parse(StringRef Input) {
  Parsed R;
  SourceMgr SM;
  SM.setDiagnosticHandler(collectDiagnostic, &R.Errors);
  Stream S(Input, SM, false);
  // Each root is dumped before the iterator moves on, because advancing skips whatever is left
  // unread of the current document.
  for (document_iterator I = S.begin(), E = S.end(); I != E; ++I)
    R.Documents.push_back(dump(I->getRoot()));
  return R;
}

// An empty entry in a flow sequence vanishes, while a key without a value gets null. "a:\nb:\n"
// has two null values, but without the final line break the last ':' is plain text and a's value
// becomes "b:". Trailing spaces are trimmed from a plain scalar and a trailing tab is not. Empty
// input still counts as one null document. The row of single-character escapes passes its length,
// 13, because its text starts with a NUL.
TEST(YAMLParserTest, Documents) {
  struct Row {
    const char *Input;
    std::vector<std::string> Documents;
  } Rows[] = {
      {"a: b", {"{a: b}"}},
      {"- a\n- b", {"[a, b]"}},
      {"k:\n- a\n- b", {"{k: [a, b]}"}},
      {"[a, , b]", {"[a, b]"}},
      {"[a: , b]", {"[{a: ~}, b]"}},
      {"{a: , b: c}", {"{a: ~, b: c}"}},
      {"[a b]", {"[a b]"}},
      {"[a: b, c]", {"[{a: b}, c]"}},
      {"{a, b: c}", {"{a: ~, b: c}"}},
      {"{a: {b: [1, 2]}}", {"{a: {b: [1, 2]}}"}},
      {"a:\n  - x: 1\n    y: 2\n  - z", {"{a: [{x: 1, y: 2}, z]}"}},
      {"\"a\\x41b\"", {"aAb"}},
      {"\"a\\x4\"", {"a4"}},
      {"\"\\xZZ\"", {"\xEF\xBF\xBD"}},
      {"\"\\u00e9\\U0001F600\\N\\_\\L\\P\"",
       {"\xC3\xA9\xF0\x9F\x98\x80\xC2\x85\xC2\xA0\xE2\x80\xA8\xE2\x80\xA9"}},
      {"\"\\0\\a\\b\\t\\n\\v\\f\\r\\e\\ \\\"\\/\\\\\"",
       {std::string("\0\a\b\t\n\v\f\r\x1B \"/\\", 13)}},
      {"\"a\\\n  b\"", {"a  b"}},
      {"\"a\nb\"", {"a\nb"}},
      {"'it''s'", {"it's"}},
      {"a   ", {"a"}},
      {"a\t", {"a\t"}},
      {"'a\n  b'", {"a\n  b"}},
      {"k: |\n  x\n  y\n", {"{k: x\ny\n}"}},
      {"a: *x", {"{a: *x}"}},
      {"", {"~"}},
      {"a: 1\n---\nb: 2\n...\n---\n[c]", {"{a: 1}", "{b: 2}", "[c]"}},
      {"? a\n: b\n? c", {"{a: b, c: ~}"}},
      {"a:\nb:\n", {"{a: ~, b: ~}"}},
      {"a:\nb:", {"{a: b:}"}},
  };
  for (const Row &R : Rows) {
    Parsed P = parse(R.Input);
    EXPECT_EQ(R.Documents, P.Documents) << "input: " << R.Input;
    EXPECT_TRUE(P.Errors.empty()) << "input: " << R.Input << "\n"
                                  << (P.Errors.empty() ? "" : P.Errors[0]);
  }
}

// The column is again the scanner's position, which may lie past the token the parser objects to:
// "&a &b x" is refused for its second anchor, yet the caret stands under the x in column 7.
TEST(YAMLParserTest, Errors) {
  struct Row {
    const char *Input;
    const char *Error;
  } Rows[] = {
      {"[a [b]]",
       "YAML:1:7: error: Expected , between entries!\n[a [b]]\n      ^\n"},
      {"[a", "YAML:1:2: error: Could not find closing ]!\n[a\n ^\n"},
      {"\"\\q\"", "YAML:1:4: error: Unrecognized escape code\n\"\\q\"\n   ^\n"},
      {"]", "YAML:1:1: error: Unexpected token\n]\n^\n"},
      {"&a &b x",
       "YAML:1:7: error: Already encountered an anchor for this node!\n"
       "&a &b x\n      ^\n"},
      {"!a !b x",
       "YAML:1:7: error: Already encountered a tag for this node!\n"
       "!a !b x\n      ^\n"},
      {"%YAML 1.2\na",
       "YAML:2:1: error: Unexpected token\na\n^\n"},
      {"{a: b c: d}",
       "YAML:1:9: error: Unexpected token. Expected Key, Flow Entry, or "
       "Flow Mapping End.\n{a: b c: d}\n        ^\n"},
      {"{a:b}",
       "YAML:1:3: error: Found unexpected ':' while scanning a plain "
       "scalar\n{a:b}\n  ^\n"},
      {"- a\nb: c",
       "YAML:2:3: error: Unexpected token. Expected Block Entry or Block "
       "End.\nb: c\n  ^\n"},
      {"a: b\n- c",
       "YAML:2:2: error: Unexpected token. Expected Key or Block End\n"
       "- c\n ^\n"},
      {"{a: b ]",
       "YAML:1:7: error: Unexpected token. Expected Key, Flow Entry, or "
       "Flow Mapping End.\n{a: b ]\n      ^\n"},
  };
  for (const Row &R : Rows) {
    Parsed P = parse(R.Input);
    ASSERT_FALSE(P.Errors.empty()) << "input: " << R.Input;
    EXPECT_EQ(R.Error, P.Errors[0]) << "input: " << R.Input;
    // Follow-up errors after the first must stay silent, even though the parser may run into more
    // while it unwinds.
    EXPECT_EQ(1u, P.Errors.size()) << "input: " << R.Input;
  }
}

// Covers the three ways to write a sequence: dashes at the key's own column, indented dashes, and
// brackets. All three must report the same node type.
TEST(YAMLParserTest, SequenceKinds) {
  SourceMgr SM;
  Stream S("k:\n- a\nl:\n  - b\nm: [c]", SM, false);
  // Root is used after the temporary iterator is gone, so it has to live as long as the Stream.
  // The other tests that fetch a root this way rely on the same.
  Node *Root = S.begin()->getRoot();
  ASSERT_EQ(Node::NK_Mapping, Root->getType());
  std::vector<unsigned> Kinds;
  for (KeyValueNode &KV : *static_cast<MappingNode *>(Root)) {
    Node *V = KV.getValue();
    ASSERT_EQ(Node::NK_Sequence, V->getType());
    // Passes over the items so that the loop can go on to the next key; the node's type can still
    // be asked for afterwards.
    V->skip();
    Kinds.push_back(V->getType());
  }
  EXPECT_EQ(3u, Kinds.size());
}

// A handle declared by %TAG is replaced by its prefix, so "!e!x" becomes "prefix:x". "!!" stands
// for the standard YAML prefix, a single "!" with a name stays as written, and a node without a
// tag gets one from its kind. An undeclared handle leaves just the suffix and reports an error.
TEST(YAMLParserTest, TagsResolve) {
  struct Row {
    const char *Input;
    const char *Tag;
    const char *Error;
  } Rows[] = {
      {"%TAG !e! prefix:\n---\n!e!x a", "prefix:x", nullptr},
      {"!f!x a", "x",
       "YAML:1:6: error: Unknown tag handle !f!\n!f!x a\n     ^\n"},
      {"!!str a", "tag:yaml.org,2002:str", nullptr},
      {"!local a", "!local", nullptr},
      {"a", "tag:yaml.org,2002:str", nullptr},
      {"{a: b}", "tag:yaml.org,2002:map", nullptr},
      {"[a]", "tag:yaml.org,2002:seq", nullptr},
      {"", "tag:yaml.org,2002:null", nullptr},
      {"! a", "tag:yaml.org,2002:str", nullptr},
  };
  for (const Row &R : Rows) {
    std::vector<std::string> Errors;
    SourceMgr SM;
    SM.setDiagnosticHandler(collectDiagnostic, &Errors);
    Stream S(R.Input, SM, false);
    Node *Root = S.begin()->getRoot();
    ASSERT_TRUE(Root) << R.Input;
    EXPECT_EQ(R.Tag, Root->getVerbatimTag()) << R.Input;
    // Errors is read only after the root and its tag have been requested, so a diagnostic raised
    // by either call is counted.
    if (R.Error) {
      ASSERT_EQ(1u, Errors.size()) << R.Input;
      EXPECT_EQ(R.Error, Errors[0]);
    } else {
      EXPECT_TRUE(Errors.empty()) << R.Input;
    }
  }
}

TEST(YAMLParserTest, AnchorsAndSourceRanges) {
  SourceMgr SM;
  StringRef Text = "k: &anc 'v'";
  Stream S(Text, SM, false);
  Node *Root = S.begin()->getRoot();
  auto *M = static_cast<MappingNode *>(Root);
  KeyValueNode &KV = *M->begin();
  Node *V = KV.getValue();
  ASSERT_EQ(Node::NK_Scalar, V->getType());
  EXPECT_EQ("anc", V->getAnchor());
  EXPECT_EQ("'v'", static_cast<ScalarNode *>(V)->getRawValue());
  // The range covers the scalar alone, without its anchor: the opening quote is at offset 8, and
  // the end is exclusive, 8 + 3 = 11. As pointers are compared, the range must also refer to the
  // caller's own text.
  EXPECT_EQ(Text.data() + 8, V->getSourceRange().Start.getPointer());
  EXPECT_EQ(Text.data() + 11, V->getSourceRange().End.getPointer());
}

// Errors printed for a node bypass the first-error-only rule and do not mark the stream as failed.
// The five characters of "value" start at column 6 and are drawn as one caret and four tildes. A
// null node has no position, hence "<unknown>:0".
TEST(YAMLParserTest, PrintErrorHighlightsNode) {
  std::vector<std::string> Errors;
  SourceMgr SM;
  SM.setDiagnosticHandler(collectDiagnostic, &Errors);
  Stream S("key: value", SM, false);
  Node *Root = S.begin()->getRoot();
  KeyValueNode &KV = *static_cast<MappingNode *>(Root)->begin();
  S.printError(KV.getValue(), "bad");
  S.printError(KV.getValue(), "again");
  S.printError(nullptr, "nowhere");
  ASSERT_EQ(3u, Errors.size());
  EXPECT_EQ("YAML:1:6: error: bad\nkey: value\n     ^~~~~\n", Errors[0]);
  EXPECT_EQ("YAML:1:6: error: again\nkey: value\n     ^~~~~\n", Errors[1]);
  EXPECT_EQ("<unknown>:0: error: nowhere\n", Errors[2]);
  EXPECT_FALSE(S.failed());
}

// Skipping has to keep count of nested brackets; otherwise the inner "]" or "}" in the first value
// would be taken for its end and the key b would be missed.
TEST(YAMLParserTest, UnreadEntriesAreSkipped) {
  SourceMgr SM;
  Stream S("a: [1, {x: y}, [2]]\nb: c\n---\nd: [e]\n---\nf: g", SM, false);
  document_iterator I = S.begin();
  auto *M = static_cast<MappingNode *>(I->getRoot());
  std::vector<std::string> Keys;
  SmallString<8> Storage;
  // Reading only the keys skips every value.
  for (KeyValueNode &KV : *M)
    Keys.push_back(
        std::string(static_cast<ScalarNode *>(KV.getKey())->getValue(Storage)));
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), Keys);
  ++I;
  // A document whose root was never looked at is skipped whole.
  ++I;
  EXPECT_EQ("{f: g}", dump(I->getRoot()));
  ++I;
  EXPECT_TRUE(I == S.end());
}

TEST(YAMLParserTest, DeepNestingIsRefused) {
  struct Row {
    std::string Input;
  } Rows[] = {
      {std::string(100000, '[') + std::string(100000, ']')},
      {std::string(600, '{')},
      {[] {
         // Every line is indented one column more than the one before, so each "k:" becomes the
         // value of the previous key, 600 levels in all.
         std::string S;
         for (int I = 0; I < 600; ++I)
           S += std::string(size_t(I), ' ') + "k:\n";
         return S;
       }()},
  };
  for (const Row &R : Rows) {
    Parsed P = parse(R.Input);
    ASSERT_FALSE(P.Errors.empty());
    // Only the message is searched for, since the position differs by row. The failure text is cut
    // to 80 characters because a diagnostic repeats its source line, which can be 200000
    // characters long here.
    EXPECT_NE(std::string::npos,
              P.Errors[0].find("error: Exceeded maximum nesting depth"))
        << P.Errors[0].substr(0, 80);
  }
  // Nesting just within the limit is read in full.
  std::string Deep = std::string(MaxNestingDepth, '[') + "x" +
                     std::string(MaxNestingDepth, ']');
  Parsed P = parse(Deep);
  EXPECT_TRUE(P.Errors.empty());
  ASSERT_EQ(1u, P.Documents.size());
  // Nested one-item sequences dump without commas or spaces, so the output equals the input and
  // serves as its own expected value.
  EXPECT_EQ(Deep, P.Documents[0]);
}

TEST(YAMLParserDeathTest, IteratingTwiceIsFatal) {
  // The block runs in a child process, so the fatal exit does not end the test program; the parent
  // checks the exit status and what was written to standard error.
  EXPECT_EXIT(
      {
        SourceMgr SM;
        Stream S("a", SM, false);
        S.begin();
        S.begin();
      },
      ::testing::ExitedWithCode(1),
      "^OXIL ERROR: Can only iterate over the stream once\n$");
}

} // namespace

namespace {

// Random texts over the characters that steer the scanner; every one must
// end (a bounded number of documents) without a crash.
TEST(YAMLParserTest, RandomTextsEnd) {
  // Whole directives and markers are listed as single pieces because random characters would
  // hardly ever spell them. A control character and a byte that is invalid in UTF-8 are included
  // as well.
  const std::vector<std::string> Alphabet = {
      "a", "b", "1", " ", "  ", "\t", "\n", "\r\n", "-", "- ", "? ", ": ",
      ":", ",", "[", "]", "{", "}", "#", "&x", "*x", "!t", "!", "|", ">",
      "'", "\"", "\\", "%", "%TAG ! x\n", "%YAML 1\n", "---", "---\n",
      "...\n", "@", "`", "\x01", "\xC3\xA9", "\xEF\xBB\xBF", "\xFF"};
  // A fixed seed makes each run try the same texts. Plain remainders are used below because the
  // engine's output is set by the standard, while the library's distributions may differ between
  // implementations.
  std::mt19937 Rng(1162);
  for (int Round = 0; Round < 20000; ++Round) {
    std::string Text;
    unsigned Length = Rng() % 24;
    for (unsigned I = 0; I < Length; ++I)
      Text += Alphabet[Rng() % Alphabet.size()];
    std::vector<std::string> Errors;
    SourceMgr SM;
    SM.setDiagnosticHandler(collectDiagnostic, &Errors);
    Stream S(Text, SM, false);
    unsigned Documents = 0;
    for (document_iterator I = S.begin(), E = S.end(); I != E; ++I) {
      // The text is thrown away; dumping matters because it forces every node to be read.
      dump(I->getRoot());
      // A text has at most 23 pieces, so reaching 100 documents means the iterator no longer makes
      // progress.
      ASSERT_LT(++Documents, 100u) << "input: " << Text;
    }
    EXPECT_LE(Errors.size(), 1u) << "input: " << Text;
  }
}

} // namespace
