//===- AffectedRangeManagerTest.cpp - Which lines the ranges touch -------===//
//
// Texts are lexed and cut into annotated lines by hand: a new line at every
// newline, and before the tokens a case names. A line starting with '#'
// is a directive and so is every line joined to it by escaped newlines; a
// line starting with '}' is matched with the last open line ending in '{'.
// The result is one letter per line: A affected, - not, and e when its
// leading empty lines are affected.
//
//===----------------------------------------------------------------------===//

#include "FormatTokenTestSupport.h"

#include "format/AffectedRangeManager.h"
#include "format/AnnotatedLine.h"

#include "gtest/gtest.h"

#include <memory>
#include <string>
#include <vector>

using namespace quorl;
using namespace quorl::format;
using namespace quorl::format::tokentest;

namespace {

/// A text lexed under the C++ style with its ranges.
struct RangedText {
  RangedText(oxil::StringRef Code, std::vector<tooling::Range> Ranges)
      : Style(getOXILStyle(FormatStyle::LanguageKind::Cpp)),
        Env(Code, "test.cpp", Ranges),
        Lexer(Env.getSourceManager(), Env.getFileID(), 0, Style,
              encoding::Encoding::UTF8),
        Tokens(Lexer.lex()),
        Manager(Env.getSourceManager(), Env.getCharRanges()) {}

  FormatStyle Style;
  Environment Env;
  FormatTokenLexer Lexer;
  oxil::ArrayRef<FormatToken *> Tokens;
  AffectedRangeManager Manager;
};

std::vector<UnwrappedLine>
cutIntoLines(oxil::ArrayRef<FormatToken *> Tokens,
             const std::vector<std::string> &SplitBefore) {
  std::vector<UnwrappedLine> Lines;
  std::vector<size_t> OpenBlocks;
  bool InDirective = false;
  for (FormatToken *Tok : Tokens) {
    if (Tok->is(tok::end_of_file))
      break;
    bool Split = Lines.empty() || Tok->NewlinesBefore > 0;
    for (const std::string &Text : SplitBefore)
      Split = Split || Tok->TokenText == Text;
    if (Split) {
      if (!Lines.empty() && !Lines.back().Tokens.empty() &&
          Lines.back().Tokens.back().Tok->is(tok::left_brace))
        OpenBlocks.push_back(Lines.size() - 1);
      if (Tok->HasUnescapedNewline || Lines.empty())
        InDirective = Tok->is(tok::hash);
      Lines.emplace_back();
      Lines.back().InPPDirective = InDirective;
      if (Tok->is(tok::right_brace) && !OpenBlocks.empty()) {
        Lines.back().MatchingOpeningBlockLineIndex = OpenBlocks.back();
        OpenBlocks.pop_back();
      }
    }
    Lines.back().Tokens.emplace_back(Tok);
  }
  return Lines;
}

/// A for affected, - for not, each followed by e when the leading empty
/// lines are affected; blank-separated.
std::string describeLines(const oxil::SmallVectorImpl<AnnotatedLine *> &Lines) {
  std::string Out;
  for (const AnnotatedLine *Line : Lines) {
    if (!Out.empty())
      Out += " ";
    Out += Line->Affected ? "A" : "-";
    if (Line->LeadingEmptyLinesAffected)
      Out += "e";
  }
  return Out;
}

/// Every mark of the lines and, in brackets, of their child lines: A or -,
/// then e for the leading empty lines and c for the children.
std::string describeAll(const oxil::SmallVectorImpl<AnnotatedLine *> &Lines) {
  std::string Out;
  for (const AnnotatedLine *Line : Lines) {
    Out += Line->Affected ? "A" : "-";
    Out += Line->LeadingEmptyLinesAffected ? "e" : "";
    Out += Line->ChildrenAffected ? "c" : "";
    if (!Line->Children.empty())
      Out += "[" + describeAll(Line->Children) + "]";
    Out += " ";
  }
  return Out;
}

/// With every token affected, builds the lines of Cut twice, marks one set
/// by the walk over them all and the other one by one as a run's lines are
/// built, and checks that both agree and that the walk then changes nothing.
void expectMarkedOneByOneAsByTheWalk(AffectedRangeManager &Manager,
                                     const std::vector<UnwrappedLine> &Cut) {
  oxil::SmallVector<AnnotatedLine *, 8> ByWalk, Lines;
  for (const UnwrappedLine &Line : Cut) {
    ByWalk.push_back(new AnnotatedLine(Line));
    Lines.push_back(new AnnotatedLine(Line));
  }
  bool WalkResult = Manager.computeAffectedLines(ByWalk);
  ASSERT_TRUE(Manager.affectsEveryToken());
  Manager.beginRun();
  for (AnnotatedLine *Line : Lines)
    Manager.markNextLine(*Line);
  Manager.endRun(Lines);
  EXPECT_EQ(describeAll(ByWalk), describeAll(Lines));
  EXPECT_EQ(WalkResult, Manager.computeAffectedLines(Lines));
  EXPECT_EQ(describeAll(ByWalk), describeAll(Lines));
  Manager.beginRun();
  for (AnnotatedLine *Line : ByWalk)
    delete Line;
  for (AnnotatedLine *Line : Lines)
    delete Line;
}

struct Case {
  const char *Code;
  const char *RangeStart; // the range starts where this text first occurs
  int StartShift;         // ... moved by this many bytes
  unsigned Length;
  std::vector<std::string> SplitBefore;
  const char *Expected;
  bool AnyAffected;
};

TEST(AffectedRangeManagerTest, LineRules) {
  static const Case Cases[] = {
      // Ranges inside a token, at its boundaries, and empty ones. A range
      // that touches a line's first token touches the end of the newlines
      // before it too.
      {"a;\nb;\nc;", "b", 0, 1, {}, "- Ae -", true},
      {"a;\nb;\nc;", "b", 0, 0, {}, "- Ae -", true},
      {"a;\nb;\nc;", "\nb", 0, 0, {}, "A -e -", true},
      {"a;\nb;\nc;", "\nb", 0, 1, {}, "A Ae -", true},
      {"a;\nb;\nc;", ";\nc", 0, 0, {}, "- A -", true},
      {"a;\nb;\nc;", "c", 0, 2, {}, "- - Ae", true},
      // Empty lines before a line: only its leading empty lines.
      {"a;\n\n\nb;", "\n\n\n", 1, 0, {}, "- -e", false},
      {"a;\n\n\nb;", "\n\n\n", 1, 2, {}, "- Ae", true},
      {"a;\n\n  b;", "  b", 1, 0, {}, "- A", true},
      // A line joined to an affected line moves with it.
      {"a; b;\nc;", "a", 0, 0, {"b"}, "Ae A -", true},
      {"a; b;\nc;", "c", 0, 0, {"b"}, "- - Ae", true},
      // A comment continues an affected line's trailing comment, unless
      // an empty line separates them, the line is more than a comment, or
      // the affected line does not end in a comment.
      {"a; // x\n// y\nb;", "a", 0, 0, {}, "Ae A -", true},
      {"a; // x\n\n// y\nb;", "a", 0, 0, {}, "Ae - -", true},
      {"a; // x\n/* y */ z;\nb;", "a", 0, 0, {}, "Ae - -", true},
      {"a; // x\nb; // y\n", "a", 0, 0, {}, "Ae -", true},
      {"a;\n// y\n", "a", 0, 0, {}, "Ae -", true},
      // A closing brace goes with its opening line.
      {"f() {\n  x;\n}\ny;", "f", 0, 0, {}, "Ae - A -", true},
      {"f() {\n  x;\n}\ny;", "x", 0, 0, {}, "- A - -", true},
      {"f() {\n  {\n  }\n}", "{\n  }", 0, 0, {}, "- A A -", true},
      // A directive is affected as a whole, here cut into three lines
      // joined by escaped newlines.
      {"#define A \\\n  x \\\n  y\nint z;", "y", 0, 0, {}, "A A A -", true},
      {"#define A \\\n  x \\\n  y\nint z;", "#", 0, 0, {}, "Ae A A -", true},
      {"#define A \\\n  x \\\n  y\nint z;", "int", 0, 0, {}, "- - - Ae", true},
      {"#define A\n#define B\n", "B", 0, 0, {}, "- A", true},
      // An affected directive does not make the next comment continue it.
      {"#define A // x\n// y\n", "A", 0, 0, {}, "A -", true},
      {"a;\nb;", "a", 0, 0, {}, "Ae -", true},
  };
  for (const Case &C : Cases) {
    oxil::StringRef Code(C.Code);
    size_t Start = Code.find(C.RangeStart);
    ASSERT_NE(oxil::StringRef::npos, Start) << C.Code;
    Start += C.StartShift;
    SCOPED_TRACE(escape(C.Code) + " range at " + std::to_string(Start) +
                 " length " + std::to_string(C.Length));
    RangedText Text(Code, {tooling::Range(Start, C.Length)});
    std::vector<UnwrappedLine> Unwrapped =
        cutIntoLines(Text.Tokens, C.SplitBefore);
    oxil::SmallVector<AnnotatedLine *, 8> Lines;
    for (const UnwrappedLine &Line : Unwrapped)
      Lines.push_back(new AnnotatedLine(Line));
    bool Any = Text.Manager.computeAffectedLines(Lines);
    EXPECT_EQ(C.Expected, describeLines(Lines));
    EXPECT_EQ(C.AnyAffected || std::string(C.Expected).find('A') !=
                                   std::string::npos,
              Any);
    for (AnnotatedLine *Line : Lines)
      delete Line;

    // Knowing the tokens changes nothing, for this range and for one over
    // the whole text, which every token lies in.
    for (tooling::Range R :
         {tooling::Range(Start, C.Length),
          tooling::Range(0, static_cast<unsigned>(Code.size()))}) {
      SCOPED_TRACE("noted tokens, range length " +
                   std::to_string(R.getLength()));
      std::string Described[2];
      bool Result[2];
      for (int Noted = 0; Noted < 2; ++Noted) {
        RangedText Again(Code, {R});
        if (Noted)
          Again.Manager.noteTokens(Again.Tokens);
        std::vector<UnwrappedLine> Cut =
            cutIntoLines(Again.Tokens, C.SplitBefore);
        oxil::SmallVector<AnnotatedLine *, 8> Built;
        for (const UnwrappedLine &Line : Cut)
          Built.push_back(new AnnotatedLine(Line));
        Result[Noted] = Again.Manager.computeAffectedLines(Built);
        Described[Noted] = describeLines(Built);
        for (AnnotatedLine *Line : Built)
          delete Line;
      }
      EXPECT_EQ(Described[0], Described[1]);
      EXPECT_EQ(Result[0], Result[1]);

      if (R.getLength() != Code.size())
        continue;
      RangedText Whole(Code, {R});
      Whole.Manager.noteTokens(Whole.Tokens);
      std::vector<UnwrappedLine> Cut = cutIntoLines(Whole.Tokens, C.SplitBefore);
      expectMarkedOneByOneAsByTheWalk(Whole.Manager, Cut);
    }
  }
}

TEST(AffectedRangeManagerTest, NoRangesNoLines) {
  RangedText Text("a;\nb;", {});
  std::vector<UnwrappedLine> Unwrapped = cutIntoLines(Text.Tokens, {});
  oxil::SmallVector<AnnotatedLine *, 8> Lines;
  for (const UnwrappedLine &Line : Unwrapped)
    Lines.push_back(new AnnotatedLine(Line));
  EXPECT_FALSE(Text.Manager.computeAffectedLines(Lines));
  EXPECT_EQ("- -", describeLines(Lines));
  for (AnnotatedLine *Line : Lines)
    delete Line;
}

TEST(AffectedRangeManagerTest, MatchingLineIndexPastTheEnd) {
  // An index at or past the end of the list names no line.
  RangedText Text("x;\n}", {tooling::Range(0, 0)});
  std::vector<UnwrappedLine> Unwrapped = cutIntoLines(Text.Tokens, {});
  ASSERT_EQ(2u, Unwrapped.size());
  for (size_t Index : {size_t(2), size_t(100)}) {
    Unwrapped[1].MatchingOpeningBlockLineIndex = Index;
    oxil::SmallVector<AnnotatedLine *, 8> Lines;
    for (const UnwrappedLine &Line : Unwrapped)
      Lines.push_back(new AnnotatedLine(Line));
    EXPECT_TRUE(Text.Manager.computeAffectedLines(Lines));
    EXPECT_EQ("Ae -", describeLines(Lines));
    for (AnnotatedLine *Line : Lines)
      delete Line;
  }
}

TEST(AffectedRangeManagerTest, ChildLines) {
  // "f([] {\n  x;\n});" as one line whose '{' carries the child line
  // "x ;".
  const char *Code = "f([] {\n  x;\n});\ny;";
  struct ChildCase {
    const char *RangeStart;
    const char *Expected; // parent, child, next line
    bool ChildrenAffected;
  };
  static const ChildCase Cases[] = {
      {"x", "A A -", true},
      {"f", "A - -", false},
      {"y", "- - A", false},
      {"});", "A - -", false},
  };
  for (const ChildCase &C : Cases) {
    SCOPED_TRACE(C.RangeStart);
    size_t Start = oxil::StringRef(Code).find(C.RangeStart);
    RangedText Text(Code, {tooling::Range(Start, 0)});
    oxil::ArrayRef<FormatToken *> T = Text.Tokens;
    ASSERT_EQ(13u, T.size());
    UnwrappedLine Parent;
    for (unsigned I : {0u, 1u, 2u, 3u, 4u})
      Parent.Tokens.emplace_back(T[I]);
    UnwrappedLine Child;
    Child.Tokens.emplace_back(T[5]);
    Child.Tokens.emplace_back(T[6]);
    Parent.Tokens.back().Children.push_back(Child);
    for (unsigned I : {7u, 8u, 9u})
      Parent.Tokens.emplace_back(T[I]);
    UnwrappedLine Next;
    Next.Tokens.emplace_back(T[10]);
    Next.Tokens.emplace_back(T[11]);

    oxil::SmallVector<AnnotatedLine *, 8> Lines;
    Lines.push_back(new AnnotatedLine(Parent));
    Lines.push_back(new AnnotatedLine(Next));
    ASSERT_EQ(1u, Lines[0]->Children.size());
    Text.Manager.computeAffectedLines(Lines);
    std::string Got = std::string(Lines[0]->Affected ? "A" : "-") + " " +
                      (Lines[0]->Children[0]->Affected ? "A" : "-") + " " +
                      (Lines[1]->Affected ? "A" : "-");
    EXPECT_EQ(C.Expected, Got);
    EXPECT_EQ(C.ChildrenAffected, Lines[0]->ChildrenAffected);
    for (AnnotatedLine *Line : Lines)
      delete Line;
  }

  // A whole-text range, with a directive whose child lines and continued
  // line go with it: marked one by one as the walk marks them.
  for (const char *Text :
       {"f([] {\n  x;\n});\ny;", "#define H [] { \\\n  x; \\\n}\ny;",
        "#define G(a) a\nf([] {\n  x;\n});\n"}) {
    SCOPED_TRACE(Text);
    RangedText Whole(Text, {tooling::Range(0, oxil::StringRef(Text).size())});
    Whole.Manager.noteTokens(Whole.Tokens);
    std::vector<UnwrappedLine> Cut = cutIntoLines(Whole.Tokens, {});
    // A line ending in '{' takes the line after it as a child.
    for (size_t L = 0; L + 1 < Cut.size(); ++L) {
      if (Cut[L].Tokens.back().Tok->isNot(tok::left_brace))
        continue;
      Cut[L].Tokens.back().Children.push_back(Cut[L + 1]);
      Cut.erase(Cut.begin() + L + 1);
    }
    expectMarkedOneByOneAsByTheWalk(Whole.Manager, Cut);
  }
}

TEST(AffectedRangeManagerTest, LeadingNewlinesAfterChildLinesDoNotCount) {
  // The line "a x b" with b below an empty line, and a range in that empty
  // line: it counts for b unless x, the token before b, has child lines
  // (here the child line "c ;").
  const char *Code = "a x\n\n\nb c;";
  for (bool WithChild : {false, true}) {
    SCOPED_TRACE(WithChild);
    RangedText Text(Code, {tooling::Range(4, 0)});
    oxil::ArrayRef<FormatToken *> T = Text.Tokens;
    ASSERT_EQ(6u, T.size());
    UnwrappedLine Line;
    for (unsigned I : {0u, 1u, 2u})
      Line.Tokens.emplace_back(T[I]);
    if (WithChild) {
      UnwrappedLine Child;
      Child.Tokens.emplace_back(T[3]);
      Child.Tokens.emplace_back(T[4]);
      std::next(Line.Tokens.begin())->Children.push_back(Child);
    }
    oxil::SmallVector<AnnotatedLine *, 1> Lines;
    Lines.push_back(new AnnotatedLine(Line));
    EXPECT_EQ(!WithChild, Text.Manager.computeAffectedLines(Lines));
    EXPECT_EQ(!WithChild, Lines[0]->Affected);
    EXPECT_TRUE(Lines[0]->LeadingEmptyLinesAffected == false);
    delete Lines[0];
  }
}

TEST(AffectedRangeManagerTest, TokenQueries) {
  RangedText Text("a\n\n  bc d", {tooling::Range(2, 0)});
  oxil::ArrayRef<FormatToken *> T = Text.Tokens;
  const FormatToken &B = *T[1];
  EXPECT_TRUE(Text.Manager.affectsLeadingEmptyLines(B));
  EXPECT_TRUE(Text.Manager.affectsTokenRange(B, B, true));
  EXPECT_FALSE(Text.Manager.affectsTokenRange(B, B, false));
  EXPECT_FALSE(Text.Manager.affectsTokenRange(*T[2], *T[2], true));
  SourceLocation Start =
      Text.Env.getSourceManager().getLocForStartOfFile(Text.Env.getFileID());
  auto Range = [&](unsigned Begin, unsigned End) {
    return CharSourceRange::getCharRange(Start.getLocWithOffset(Begin),
                                         Start.getLocWithOffset(End));
  };
  // The stored range is the empty range at 2; touching it counts.
  EXPECT_TRUE(Text.Manager.affectsCharSourceRange(Range(0, 3)));
  EXPECT_TRUE(Text.Manager.affectsCharSourceRange(Range(0, 2)));
  EXPECT_TRUE(Text.Manager.affectsCharSourceRange(Range(2, 2)));
  EXPECT_TRUE(Text.Manager.affectsCharSourceRange(Range(2, 9)));
  EXPECT_FALSE(Text.Manager.affectsCharSourceRange(Range(0, 1)));
  EXPECT_FALSE(Text.Manager.affectsCharSourceRange(Range(3, 9)));
}

} // namespace
