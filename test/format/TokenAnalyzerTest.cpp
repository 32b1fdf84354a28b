//===- TokenAnalyzerTest.cpp - Environments, runs and annotated lines ----===//
//
// The environment's file, ranges and start columns; the runs a token
// analyzer collects and the encoding it finds; and the linking, child lines
// and release of annotated lines built from unwrapped lines.
//
//===----------------------------------------------------------------------===//

#include "FormatTokenTestSupport.h"

#include "basic/SourceManager.h"
#include "format/AnnotatedLine.h"
#include "format/TokenAnalyzer.h"
#include "format/UnwrappedLineParser.h"

#include "tooling/ApplyReplacements.h"

#include "gtest/gtest.h"

#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace quorl;
using namespace quorl::format;
using namespace quorl::format::tokentest;

namespace {

using LK = FormatStyle::LanguageKind;

TEST(EnvironmentTest, FileRangesAndColumns) {
  std::string Code = "int a;\nint b;\n";
  Environment Env(Code, "dir/file.cpp",
                  {tooling::Range(0, 0), tooling::Range(4, 2),
                   tooling::Range(14, 0)},
                  3, 5, 7);
  const SourceManager &SM = Env.getSourceManager();
  EXPECT_TRUE(Env.getFileID().isValid());
  EXPECT_EQ(Code, SM.getBufferData(Env.getFileID()));
  EXPECT_EQ(3u, Env.getFirstStartColumn());
  EXPECT_EQ(5u, Env.getNextStartColumn());
  EXPECT_EQ(7u, Env.getLastStartColumn());
  oxil::ArrayRef<CharSourceRange> Ranges = Env.getCharRanges();
  ASSERT_EQ(3u, Ranges.size());
  struct Expected {
    unsigned Begin, End;
  };
  static const Expected Offsets[] = {{0, 0}, {4, 6}, {14, 14}};
  for (size_t I = 0; I < 3; ++I) {
    EXPECT_FALSE(Ranges[I].isTokenRange());
    EXPECT_EQ(Offsets[I].Begin, SM.getFileOffset(Ranges[I].getBegin()));
    EXPECT_EQ(Offsets[I].End, SM.getFileOffset(Ranges[I].getEnd()));
    EXPECT_EQ(Env.getFileID(), SM.getFileID(Ranges[I].getBegin()));
  }
  // A range at (0, 0) is the very start of the text.
  EXPECT_EQ(SM.getLocForStartOfFile(Env.getFileID()), Ranges[0].getBegin());
}

TEST(EnvironmentTest, TextOutlivesTheCallersCopy) {
  // The environment keeps its own NUL-terminated copy of the text.
  std::unique_ptr<Environment> Env;
  {
    std::string Code = "abc def";
    Env = std::make_unique<Environment>(oxil::StringRef(Code).substr(0, 3),
                                        "x.cpp",
                                        oxil::ArrayRef<tooling::Range>());
    Code.assign(7, 'z');
  }
  oxil::StringRef Text =
      Env->getSourceManager().getBufferData(Env->getFileID());
  EXPECT_EQ("abc", Text);
  EXPECT_EQ('\0', Text.data()[Text.size()]);
}

TEST(EnvironmentTest, RefusedFileName) {
  // A name the file manager refuses still gives a file to work on.
  Environment Env("x;", "dir/", {tooling::Range(0, 1)});
  ASSERT_TRUE(Env.getFileID().isValid());
  EXPECT_EQ("x;",
            Env.getSourceManager().getBufferData(Env.getFileID()));
}

/// A pass that records what the frame gives it.
class RecordingAnalyzer : public TokenAnalyzer {
public:
  using TokenAnalyzer::TokenAnalyzer;
  using TokenAnalyzer::consumeUnwrappedLine;
  using TokenAnalyzer::finishRun;
  using TokenAnalyzer::setMatchingClosingBlockLine;

  encoding::Encoding encoding() const { return Encoding; }
  oxil::SmallVector<oxil::SmallVector<UnwrappedLine, 16>, 2> runs() const {
    return storedRuns();
  }
  const FormatStyle &style() const { return Style; }
  AffectedRangeManager &affectedRanges() { return AffectedRangeMgr; }

protected:
  std::pair<tooling::Replacements, unsigned>
  analyze(TokenAnnotator &, oxil::SmallVectorImpl<AnnotatedLine *> &,
          FormatTokenLexer &) override {
    return {tooling::Replacements(), 0};
  }
};

TEST(TokenAnalyzerTest, RunsAndEncoding) {
  Environment Env("int a;\n", "a.cpp", {});
  FormatStyle Style = getOXILStyle(LK::Cpp);
  Style.ColumnLimit = 33;
  RecordingAnalyzer Analyzer(Env, Style);
  EXPECT_EQ(encoding::Encoding::UTF8, Analyzer.encoding());
  EXPECT_EQ(33u, Analyzer.style().ColumnLimit);
  // It starts with one empty run.
  ASSERT_EQ(1u, Analyzer.runs().size());
  EXPECT_TRUE(Analyzer.runs()[0].empty());

  UnwrappedLine Line;
  Line.Level = 2;
  Analyzer.consumeUnwrappedLine(Line);
  Line.Level = 3;
  Analyzer.consumeUnwrappedLine(Line);
  Analyzer.finishRun();
  Analyzer.consumeUnwrappedLine(Line);
  Analyzer.finishRun();
  ASSERT_EQ(3u, Analyzer.runs().size());
  ASSERT_EQ(2u, Analyzer.runs()[0].size());
  EXPECT_EQ(2u, Analyzer.runs()[0][0].Level);
  EXPECT_EQ(3u, Analyzer.runs()[0][1].Level);
  EXPECT_EQ(1u, Analyzer.runs()[1].size());
  EXPECT_TRUE(Analyzer.runs()[2].empty());

  Environment Latin1("char *s = \"\xE9\";\n", "b.cpp", {});
  EXPECT_EQ(encoding::Encoding::Unknown,
            RecordingAnalyzer(Latin1, Style).encoding());
}

UnwrappedLine makeLine(unsigned Level,
                       std::initializer_list<FormatToken *> Toks) {
  UnwrappedLine L;
  L.Level = Level;
  for (FormatToken *Tok : Toks)
    L.Tokens.emplace_back(Tok);
  return L;
}

void expectSameLine(const UnwrappedLine &A, const UnwrappedLine &B) {
  EXPECT_EQ(A.Level, B.Level);
  EXPECT_EQ(A.InPPDirective, B.InPPDirective);
  EXPECT_EQ(A.MustBeDeclaration, B.MustBeDeclaration);
  EXPECT_EQ(A.EndsUnbracedBody, B.EndsUnbracedBody);
  EXPECT_EQ(A.MatchingOpeningBlockLineIndex, B.MatchingOpeningBlockLineIndex);
  EXPECT_EQ(A.MatchingClosingBlockLineIndex, B.MatchingClosingBlockLineIndex);
  EXPECT_EQ(A.FirstStartColumn, B.FirstStartColumn);
  ASSERT_EQ(A.Tokens.size(), B.Tokens.size());
  for (size_t I = 0; I < A.Tokens.size(); ++I) {
    EXPECT_EQ(A.Tokens[I].Tok, B.Tokens[I].Tok);
    ASSERT_EQ(A.Tokens[I].Children.size(), B.Tokens[I].Children.size());
    for (size_t C = 0; C < A.Tokens[I].Children.size(); ++C)
      expectSameLine(A.Tokens[I].Children[C], B.Tokens[I].Children[C]);
  }
}

/// A line with children two deep over the tokens T[0..5].
UnwrappedLine makeNestedLine(FormatToken *T) {
  UnwrappedLine Inner = makeLine(4, {&T[4], &T[5]});
  Inner.InPPDirective = true;
  UnwrappedLine Middle = makeLine(3, {&T[2], &T[3]});
  Middle.Tokens[1].Children.push_back(Inner);
  Middle.MatchingOpeningBlockLineIndex = 7;
  UnwrappedLine Top = makeLine(1, {&T[0], &T[1], &T[2]});
  Top.Tokens[0].Children.push_back(makeLine(2, {&T[3]}));
  Top.Tokens[2].Children.push_back(Middle);
  Top.Tokens[2].Children.push_back(makeLine(5, {&T[5]}));
  Top.MustBeDeclaration = true;
  Top.MatchingClosingBlockLineIndex = 9;
  Top.FirstStartColumn = 6;
  return Top;
}

// Lines are stored compactly between parsing and annotation: every field,
// every token and every child line, at any depth, must come back as given.
TEST(TokenAnalyzerTest, StoredLinesKeepEveryFieldAndChild) {
  Environment Env("", "a.cpp", {});
  RecordingAnalyzer Analyzer(Env, getOXILStyle(LK::Cpp));
  FormatToken T[6];
  UnwrappedLine Top = makeNestedLine(T);
  UnwrappedLine Inner = Top.Tokens[2].Children[0].Tokens[1].Children[0];

  Analyzer.consumeUnwrappedLine(makeLine(0, {&T[1]}));
  Analyzer.consumeUnwrappedLine(Top);
  Analyzer.finishRun();
  Analyzer.consumeUnwrappedLine(Inner);
  Analyzer.finishRun();

  auto Runs = Analyzer.runs();
  ASSERT_EQ(3u, Runs.size());
  ASSERT_EQ(2u, Runs[0].size());
  expectSameLine(makeLine(0, {&T[1]}), Runs[0][0]);
  expectSameLine(Top, Runs[0][1]);
  ASSERT_EQ(1u, Runs[1].size());
  expectSameLine(Inner, Runs[1][0]);
  EXPECT_TRUE(Runs[2].empty());
}

// Runs share the stored record of a line they have in common; a line that
// differs from an earlier one anywhere, down to a child's field, must
// still come back as itself.
TEST(TokenAnalyzerTest, LaterRunsShareOnlyEqualLines) {
  FormatToken T[7];
  using Change = std::function<void(UnwrappedLine &)>;
  auto Middle = [](UnwrappedLine &L) -> UnwrappedLine & {
    return L.Tokens[2].Children[0];
  };
  const Change Changes[] = {
      [](UnwrappedLine &) {},
      [](UnwrappedLine &L) { ++L.Level; },
      [](UnwrappedLine &L) { L.InPPDirective = true; },
      [](UnwrappedLine &L) { L.MustBeDeclaration = false; },
      [](UnwrappedLine &L) { L.EndsUnbracedBody = true; },
      [](UnwrappedLine &L) { L.MatchingOpeningBlockLineIndex = 3; },
      [](UnwrappedLine &L) { L.MatchingClosingBlockLineIndex = 8; },
      [](UnwrappedLine &L) { L.FirstStartColumn = 0; },
      [&](UnwrappedLine &L) { L.Tokens[1].Tok = &T[6]; },
      [&](UnwrappedLine &L) { L.Tokens.emplace_back(&T[6]); },
      [](UnwrappedLine &L) { L.Tokens.pop_back(); },
      // A child line moved to the token beside it.
      [](UnwrappedLine &L) {
        L.Tokens[1].Children = std::move(L.Tokens[0].Children);
        L.Tokens[0].Children.clear();
      },
      [](UnwrappedLine &L) { L.Tokens[2].Children.pop_back(); },
      [&](UnwrappedLine &L) { ++Middle(L).Level; },
      [&](UnwrappedLine &L) { Middle(L).MatchingOpeningBlockLineIndex = 6; },
      [&](UnwrappedLine &L) {
        Middle(L).Tokens[1].Children[0].Tokens[0].Tok = &T[6];
      },
      [&](UnwrappedLine &L) {
        Middle(L).Tokens[1].Children[0].InPPDirective = false;
      },
  };
  for (size_t I = 0; I < std::size(Changes); ++I) {
    SCOPED_TRACE(I);
    Environment Env("", "a.cpp", {});
    RecordingAnalyzer Analyzer(Env, getOXILStyle(LK::Cpp));
    UnwrappedLine Changed = makeNestedLine(T);
    Changes[I](Changed);
    // The line after the first differs in the middle run only.
    UnwrappedLine Other = makeLine(0, {&T[6]});
    const UnwrappedLine *Second[] = {&Changed, &Other, &Changed, &Changed};
    for (const UnwrappedLine *Line : Second) {
      Analyzer.consumeUnwrappedLine(makeNestedLine(T));
      Analyzer.consumeUnwrappedLine(*Line);
      Analyzer.finishRun();
    }
    auto Runs = Analyzer.runs();
    ASSERT_EQ(5u, Runs.size());
    for (int Run = 0; Run < 4; ++Run) {
      ASSERT_EQ(2u, Runs[Run].size());
      expectSameLine(makeNestedLine(T), Runs[Run][0]);
      expectSameLine(*Second[Run], Runs[Run][1]);
    }
  }
}

// The same for lines whose tokens follow one another in the text, which
// are compared in a compact form: a field that differs only in its high
// half, or does not fit the compact form, must still keep lines apart.
TEST(TokenAnalyzerTest, LinesOfTheTextShareOnlyEqualLines) {
  FormatToken T[5];
  std::vector<FormatToken *> Text;
  for (unsigned I = 0; I < 5; ++I) {
    T[I].Tok.setLocation(SourceLocation::getFromRawEncoding(I + 1));
    Text.push_back(&T[I]);
  }
  const size_t Wide = (size_t(1) << 40) | 5;
  using Change = std::function<void(UnwrappedLine &)>;
  const Change Changes[] = {
      [](UnwrappedLine &) {},
      [](UnwrappedLine &L) { ++L.Level; },
      [](UnwrappedLine &L) { L.FirstStartColumn = 3; },
      [](UnwrappedLine &L) { L.InPPDirective = true; },
      [](UnwrappedLine &L) { L.MustBeDeclaration = true; },
      [](UnwrappedLine &L) { L.EndsUnbracedBody = true; },
      [](UnwrappedLine &L) { L.MatchingOpeningBlockLineIndex = 2; },
      // The invalid index's low half.
      [](UnwrappedLine &L) { L.MatchingOpeningBlockLineIndex = UINT32_MAX; },
      [](UnwrappedLine &L) { L.MatchingClosingBlockLineIndex = UINT32_MAX; },
      [](UnwrappedLine &L) {
        L.MatchingClosingBlockLineIndex = UnwrappedLine::kInvalidIndex - 1;
      },
      [&](UnwrappedLine &L) { L.MatchingOpeningBlockLineIndex = Wide; },
      [&](UnwrappedLine &L) { L.MatchingClosingBlockLineIndex = Wide; },
      [&](UnwrappedLine &L) { L.Tokens.emplace_back(&T[3]); },
      [](UnwrappedLine &L) { L.Tokens.pop_back(); },
      // The next range of the text, and a line out of its order.
      [&](UnwrappedLine &L) { L = makeLine(1, {&T[2], &T[3]}); },
      [&](UnwrappedLine &L) { L.Tokens[1].Tok = &T[1]; },
      [](UnwrappedLine &L) { L.Tokens[1].Children.push_back(makeLine(2, {})); },
  };
  for (size_t I = 0; I < std::size(Changes); ++I) {
    SCOPED_TRACE(I);
    ParsedText Parsed;
    Parsed.AllTokens = Text;
    UnwrappedLine First = makeLine(0, {&T[0]});
    UnwrappedLine Base = makeLine(1, {&T[1], &T[2]});
    Base.MatchingOpeningBlockLineIndex = 0;
    UnwrappedLine Changed = Base;
    Changes[I](Changed);
    // Each line twice: the second run also finds a stored Changed after
    // First, the third after Base.
    const UnwrappedLine *Second[] = {&Base, &Changed, &Changed, &Base};
    for (const UnwrappedLine *Line : Second) {
      Parsed.addLine(First);
      Parsed.addLine(*Line);
      Parsed.finishRun();
    }
    ASSERT_EQ(5u, Parsed.Runs.size());
    std::vector<uint32_t> Records[4];
    for (size_t Run = 0; Run < 4; ++Run) {
      Parsed.getRecords(Parsed.Runs[Run], Records[Run]);
      ASSERT_EQ(2u, Records[Run].size());
      UnwrappedLine Got;
      Parsed.unpack(Records[Run][0], Got);
      expectSameLine(First, Got);
      Parsed.unpack(Records[Run][1], Got);
      expectSameLine(*Second[Run], Got);
    }
    // Equal lines share their records.
    EXPECT_EQ(Records[0][0], Records[3][0]);
    EXPECT_EQ(Records[0][1], Records[3][1]);
    EXPECT_EQ(Records[1][1], Records[2][1]);
  }
}

TEST(TokenAnalyzerTest, AffectedRangesComeFromTheEnvironment) {
  Environment Env("a;\nb;\n", "a.cpp", {tooling::Range(3, 1)});
  RecordingAnalyzer Analyzer(Env, getOXILStyle(LK::Cpp));
  SourceLocation Start =
      Env.getSourceManager().getLocForStartOfFile(Env.getFileID());
  EXPECT_TRUE(Analyzer.affectedRanges().affectsCharSourceRange(
      CharSourceRange::getCharRange(Start.getLocWithOffset(3),
                                    Start.getLocWithOffset(3))));
  EXPECT_FALSE(Analyzer.affectedRanges().affectsCharSourceRange(
      CharSourceRange::getCharRange(Start, Start.getLocWithOffset(2))));
}

/// A pass whose analyze writes, per run, a replacement chosen by the test
/// and records the first token of every line it is given.
class ReplacingAnalyzer : public TokenAnalyzer {
public:
  using Maker =
      std::function<void(unsigned Run, const SourceManager &,
                         const AnnotatedLine &, tooling::Replacements &)>;
  ReplacingAnalyzer(const Environment &Env, const FormatStyle &Style,
                    Maker Make)
      : TokenAnalyzer(Env, Style), Make(std::move(Make)) {}

  std::vector<std::vector<std::string>> Seen; // first token text per line

protected:
  std::pair<tooling::Replacements, unsigned>
  analyze(TokenAnnotator &, oxil::SmallVectorImpl<AnnotatedLine *> &Lines,
          FormatTokenLexer &) override {
    unsigned Run = static_cast<unsigned>(Seen.size());
    Seen.emplace_back();
    tooling::Replacements Result;
    for (const AnnotatedLine *Line : Lines) {
      Seen.back().push_back(Line->First->TokenText.str());
      // Every line is annotated before analyze sees it.
      EXPECT_NE(LineType::Invalid, Line->Type);
      Make(Run, Env.getSourceManager(), *Line, Result);
    }
    return {Result, 10 * (Run + 1)};
  }

private:
  Maker Make;
};

/// Replaces the first token of every line starting with "int" by "long".
void replaceInt(unsigned, const SourceManager &SM, const AnnotatedLine &Line,
                tooling::Replacements &Result) {
  if (Line.First->TokenText != "int")
    return;
  oxil::Error Err = Result.add(
      tooling::Replacement(SM, Line.First->Tok.getLocation(), 3, "long"));
  EXPECT_FALSE(static_cast<bool>(Err));
  oxil::consumeError(std::move(Err));
}

std::string applied(const std::string &Code,
                    const tooling::Replacements &Replaces) {
  oxil::Expected<std::string> Result =
      tooling::applyAllReplacements(Code, Replaces);
  if (!Result) {
    std::string Message = oxil::toString(Result.takeError());
    ADD_FAILURE() << Message;
    return "";
  }
  return *Result;
}

/// A pass that neither annotates nor changes tokens and checks, in every
/// run, that each line's tokens are linked as the run's stored line gives
/// them.
class LinkCheckingAnalyzer : public TokenAnalyzer {
public:
  using TokenAnalyzer::TokenAnalyzer;

  oxil::SmallVector<oxil::SmallVector<UnwrappedLine, 16>, 2> Stored;
  unsigned RunsSeen = 0;

protected:
  bool needsAnnotation(oxil::ArrayRef<FormatToken *>) const override {
    return false;
  }
  bool analyzeKeepsTokens() const override { return true; }

  std::pair<tooling::Replacements, unsigned>
  analyze(TokenAnnotator &, oxil::SmallVectorImpl<AnnotatedLine *> &Lines,
          FormatTokenLexer &) override {
    if (RunsSeen == 0)
      Stored = storedRuns();
    const auto &Run = Stored[RunsSeen++];
    EXPECT_EQ(Run.size(), Lines.size());
    for (size_t I = 0; I < Lines.size() && I < Run.size(); ++I)
      expectLinked(*Lines[I], Run[I]);
    return {tooling::Replacements(), 0};
  }

private:
  void expectLinked(const AnnotatedLine &Line, const UnwrappedLine &Expected) {
    ASSERT_FALSE(Expected.Tokens.empty());
    EXPECT_EQ(Expected.Tokens.front().Tok, Line.First);
    EXPECT_EQ(Expected.Tokens.back().Tok, Line.Last);
    EXPECT_EQ(nullptr, Line.First->Previous);
    const FormatToken *Tok = Line.First;
    for (size_t I = 0; I < Expected.Tokens.size(); ++I) {
      ASSERT_EQ(Expected.Tokens[I].Tok, Tok) << "run " << RunsSeen << " token "
                                             << I;
      if (I > 0) {
        EXPECT_EQ(Expected.Tokens[I - 1].Tok, Tok->Previous);
      }
      Tok = Tok->Next;
    }
    EXPECT_EQ(nullptr, Tok);
  }
};

// Passes without annotation keep the links of lines the run before built;
// a line built again after a run that linked its tokens otherwise must be
// linked anew.
TEST(TokenAnalyzerTest, LinesBuiltAgainAfterOtherLinksAreRelinked) {
  // The line "m(x, ...);" follows the first branch, the second, then the
  // first again: conditionals nested too deep for every combination make
  // the later runs deviate from the first branch one depth at a time.
  std::string Code = "m(x\n#if A\n, y\n#else\n, w\n#endif\n);\n";
  for (int Depth = 0; Depth < 13; ++Depth)
    Code += "#if B" + std::to_string(Depth) + "\n";
  Code += "int v;\n";
  for (int Depth = 0; Depth < 13; ++Depth)
    Code += "#else\nint u" + std::to_string(Depth) + ";\n#endif\n";
  Code += "int z;\n";
  Environment Env(Code, "a.cpp", {});
  LinkCheckingAnalyzer Analyzer(Env, getOXILStyle(LK::Cpp));
  Analyzer.process();
  ASSERT_GE(Analyzer.RunsSeen, 3u);

  auto TokensOfM = [&](unsigned Run) {
    std::vector<const FormatToken *> Result;
    for (const UnwrappedLine &Line : Analyzer.Stored[Run]) {
      if (Line.Tokens.front().Tok->TokenText != "m")
        continue;
      for (const UnwrappedLineNode &Node : Line.Tokens)
        Result.push_back(Node.Tok);
    }
    return Result;
  };
  EXPECT_NE(TokensOfM(0), TokensOfM(1));
  EXPECT_EQ(TokensOfM(0), TokensOfM(2));
}

/// A pass without annotation that records, in every run, each line's
/// marks: A when affected, e when its leading empty lines are.
class MarkRecordingAnalyzer : public TokenAnalyzer {
public:
  using TokenAnalyzer::TokenAnalyzer;

  std::vector<std::string> Marks; // per run

protected:
  bool needsAnnotation(oxil::ArrayRef<FormatToken *>) const override {
    return false;
  }
  bool analyzeKeepsTokens() const override { return true; }

  std::pair<tooling::Replacements, unsigned>
  analyze(TokenAnnotator &, oxil::SmallVectorImpl<AnnotatedLine *> &Lines,
          FormatTokenLexer &) override {
    AffectedRangeMgr.computeAffectedLines(Lines);
    Marks.emplace_back();
    for (const AnnotatedLine *Line : Lines) {
      Marks.back() += Line->Affected ? "A" : "-";
      Marks.back() += Line->LeadingEmptyLinesAffected ? "e " : " ";
    }
    return {tooling::Replacements(), 0};
  }
};

// With every token affected, the lines are marked as they are built, from
// their stored records: a line that goes on with the directive before it
// is marked, its leading empty lines are not; a directive after one is a
// new start.
TEST(TokenAnalyzerTest, LinesContinuingADirectiveAreMarkedApart) {
  std::string Code = "#define X 1\n#define Y \\\n  2\n\n\nint z;\n";
  Environment Env(Code, "a.cpp",
                  {tooling::Range(0, static_cast<unsigned>(Code.size()))});
  MarkRecordingAnalyzer Analyzer(Env, getOXILStyle(LK::Cpp));
  Analyzer.process();
  // "# define X", "1", "# define Y", "2", "int z ;" and the end of file.
  EXPECT_EQ((std::vector<std::string>{"Ae A Ae A Ae Ae "}), Analyzer.Marks);
}

TEST(TokenAnalyzerTest, OneRunWithoutConditionals) {
  std::string Code = "int a;\nint b;\nchar c;\n";
  Environment Env(Code, "a.cpp", {});
  ReplacingAnalyzer Analyzer(Env, getOXILStyle(LK::Cpp), replaceInt);
  std::pair<tooling::Replacements, unsigned> Result = Analyzer.process();
  ASSERT_EQ(1u, Analyzer.Seen.size());
  // The end of file stands on a line of its own.
  EXPECT_EQ((std::vector<std::string>{"int", "int", "char", ""}),
            Analyzer.Seen[0]);
  EXPECT_EQ(10u, Result.second);
  EXPECT_EQ("long a;\nlong b;\nchar c;\n", applied(Code, Result.first));
}

TEST(TokenAnalyzerTest, RunsOverConditionalBranches) {
  // Each run takes one branch; the identical replacement of the line
  // outside the conditional merges, and the penalties add up.
  std::string Code = "#if A\nint a;\n#else\nint b;\n#endif\nint c;\n";
  Environment Env(Code, "a.cpp", {});
  ReplacingAnalyzer Analyzer(Env, getOXILStyle(LK::Cpp), replaceInt);
  std::pair<tooling::Replacements, unsigned> Result = Analyzer.process();
  ASSERT_EQ(2u, Analyzer.Seen.size());
  EXPECT_EQ((std::vector<std::string>{"#", "int", "#", "#", "int", ""}),
            Analyzer.Seen[0]);
  EXPECT_EQ("#if A\nlong a;\n#else\nlong b;\n#endif\nlong c;\n",
            applied(Code, Result.first));
  EXPECT_EQ(10u + 20u, Result.second);
  EXPECT_EQ(3u, Result.first.size());
}

/// Everything a line holds, its tokens by text, its child lines nested.
std::string dumpLine(const UnwrappedLine &Line) {
  std::string Out = std::to_string(Line.Level) + (Line.InPPDirective ? "P" : "") +
                    (Line.MustBeDeclaration ? "D" : "") + " " +
                    std::to_string(static_cast<long long>(
                        Line.MatchingOpeningBlockLineIndex)) +
                    " " +
                    std::to_string(static_cast<long long>(
                        Line.MatchingClosingBlockLineIndex)) +
                    ":";
  for (const UnwrappedLineNode &Node : Line.Tokens) {
    Out += " " + Node.Tok->TokenText.str();
    for (const UnwrappedLine &Child : Node.Children)
      Out += " [" + dumpLine(Child) + "]";
  }
  return Out;
}

using CollectingConsumer = tokentest::LineCollector;

// The frame stores a line whose tokens follow one another in the text as a
// range of it, and others token by token (a line a directive interrupts,
// one whose comment the parser moved); either way every run's lines come
// back as the parser made them.
TEST(TokenAnalyzerTest, StoredRunsAreTheParsersLines) {
  std::string Code = "#if A\nint a =\n#define X 1\n    5;\n#else\n"
                     "f([] { return 1; });\n#endif\n"
                     "int b; // c\n       // d\nint c;\nk([] { return 2; });\n"
                     "void g() {\n  h();\n}\n";
  FormatStyle Style = getOXILStyle(LK::Cpp);
  Environment Env(Code, "a.cpp", {});
  LinkCheckingAnalyzer Analyzer(Env, Style);
  Analyzer.process();

  LexedText Lexed(Code, Style);
  CollectingConsumer Direct;
  UnwrappedLineParser Parser(Style, Lexed.Lexer->getKeywords(), 0,
                             Lexed.Tokens, Direct);
  Parser.parse();

  const auto &Stored = Analyzer.Stored;
  ASSERT_EQ(Direct.Runs.size(), Stored.size());
  ASSERT_EQ(3u, Stored.size());
  for (size_t Run = 0; Run < Stored.size(); ++Run) {
    ASSERT_EQ(Direct.Runs[Run].size(), Stored[Run].size()) << Run;
    for (size_t I = 0; I < Stored[Run].size(); ++I)
      EXPECT_EQ(dumpLine(Direct.Runs[Run][I]), dumpLine(Stored[Run][I]))
          << "run " << Run << " line " << I;
  }
  // The interrupted line holds the tokens before and after the directive.
  EXPECT_EQ("0D -1 -1: int a = 5 ;", dumpLine(Stored[0][1]));
}

/// A pass that records, per run, each line's matching opening and closing
/// lines.
class BlockLineAnalyzer : public TokenAnalyzer {
public:
  using TokenAnalyzer::TokenAnalyzer;
  using Matches = std::vector<std::pair<size_t, size_t>>;
  std::vector<Matches> Seen;

protected:
  std::pair<tooling::Replacements, unsigned>
  analyze(TokenAnnotator &, oxil::SmallVectorImpl<AnnotatedLine *> &Lines,
          FormatTokenLexer &) override {
    Seen.emplace_back();
    for (const AnnotatedLine *Line : Lines)
      Seen.back().push_back({Line->MatchingOpeningBlockLineIndex,
                             Line->MatchingClosingBlockLineIndex});
    return {tooling::Replacements(), 0};
  }
};

// The parser tells a line's closing line after handing the line on; each
// run's lines get their own, though the runs share the lines' records.
TEST(TokenAnalyzerTest, ClosingLinesGivenLateReachTheirRun) {
  std::string Code =
      "void f() {\n#if A\n  a;\n#else\n  c;\n  d;\n#endif\n  b;\n}\n";
  Environment Env(Code, "a.cpp", {});
  BlockLineAnalyzer Analyzer(Env, getOXILStyle(LK::Cpp));
  Analyzer.process();
  const size_t No = UnwrappedLine::kInvalidIndex;
  using M = BlockLineAnalyzer::Matches;
  ASSERT_EQ(2u, Analyzer.Seen.size());
  // "void f() {", "#if A", "a;", "#else", "#endif", "b;", "}", ""
  EXPECT_EQ((M{{No, 5}, {No, No}, {No, No}, {No, No}, {No, No}, {No, No},
               {0, No}, {No, No}}),
            Analyzer.Seen[0]);
  // "void f() {", "#if A", "#else", "c;", "d;", "#endif", "b;", "}", ""
  EXPECT_EQ((M{{No, 6}, {No, No}, {No, No}, {No, No}, {No, No}, {No, No},
               {No, No}, {0, No}, {No, No}}),
            Analyzer.Seen[1]);

  // Given straight to the frame, the later of two closings holds.
  Environment Empty("", "a.cpp", {});
  RecordingAnalyzer Recording(Empty, getOXILStyle(LK::Cpp));
  FormatToken T[2];
  Recording.consumeUnwrappedLine(makeLine(0, {&T[0]}));
  Recording.consumeUnwrappedLine(makeLine(0, {&T[1]}));
  Recording.setMatchingClosingBlockLine(0, 5);
  Recording.setMatchingClosingBlockLine(0, 7);
  Recording.finishRun();
  Recording.consumeUnwrappedLine(makeLine(0, {&T[0]}));
  Recording.finishRun();
  auto Runs = Recording.runs();
  ASSERT_EQ(3u, Runs.size());
  EXPECT_EQ(7u, Runs[0][0].MatchingClosingBlockLineIndex);
  EXPECT_EQ(No, Runs[0][1].MatchingClosingBlockLineIndex);
  EXPECT_EQ(No, Runs[1][0].MatchingClosingBlockLineIndex);
}

TEST(TokenAnalyzerTest, ConflictingRunsGiveNothing) {
  std::string Code = "#if A\nint a;\n#else\nint b;\n#endif\nint c;\n";
  Environment Env(Code, "a.cpp", {});
  // Each run replaces the last line's "int" differently.
  ReplacingAnalyzer Analyzer(
      Env, getOXILStyle(LK::Cpp),
      [](unsigned Run, const SourceManager &SM, const AnnotatedLine &Line,
         tooling::Replacements &Result) {
        if (Line.First->TokenText != "int" || Line.First->Next == nullptr ||
            Line.First->Next->TokenText != "c")
          return;
        oxil::Error Err = Result.add(tooling::Replacement(
            SM, Line.First->Tok.getLocation(), 3, Run == 0 ? "long" : "short"));
        EXPECT_FALSE(static_cast<bool>(Err));
        oxil::consumeError(std::move(Err));
      });
  testing::internal::CaptureStderr();
  std::pair<tooling::Replacements, unsigned> Result = Analyzer.process();
  std::string Errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(2u, Analyzer.Seen.size());
  EXPECT_TRUE(Result.first.empty());
  EXPECT_EQ(0u, Result.second);
  // The replacement set's message, then a newline.
  EXPECT_EQ("The new replacement overlaps with an existing replacement.\n"
            "New replacement: a.cpp: 33:+3:\"short\"\n"
            "Existing replacement: a.cpp: 33:+3:\"long\"\n",
            Errors);
}

/// A pass that checks, in every run, that each line's leading kind is that
/// of its tokens, and records the top-level lines' leading kinds.
class LeadingKindAnalyzer : public TokenAnalyzer {
public:
  LeadingKindAnalyzer(const Environment &Env, const FormatStyle &Style,
                      bool Annotate)
      : TokenAnalyzer(Env, Style), Annotate(Annotate) {}
  std::vector<std::vector<tok::TokenKind>> Seen;

protected:
  bool needsAnnotation(oxil::ArrayRef<FormatToken *>) const override {
    return Annotate;
  }
  bool analyzeKeepsTokens() const override { return true; }
  std::pair<tooling::Replacements, unsigned>
  analyze(TokenAnnotator &, oxil::SmallVectorImpl<AnnotatedLine *> &Lines,
          FormatTokenLexer &) override {
    Seen.emplace_back();
    for (const AnnotatedLine *Line : Lines) {
      expectCurrent(*Line);
      Seen.back().push_back(Line->LeadingKind);
    }
    return {tooling::Replacements(), 0};
  }

private:
  void expectCurrent(const AnnotatedLine &Line) {
    EXPECT_EQ(AnnotatedLine::leadingKind(Line.First), Line.LeadingKind);
    for (const AnnotatedLine *Child : Line.Children)
      expectCurrent(*Child);
  }
  bool Annotate;
};

// A line's leading kind, which walks over many lines read instead of its
// tokens, skips comments; it comes from the stored line without annotation
// and follows an unterminated block comment that annotation makes no
// comment.
TEST(TokenAnalyzerTest, LeadingKindsFollowTheTokens) {
  std::string Code = "#if A\n// c\nusing a::b;\n#else\n/* x */ }\n#endif\n"
                     "int f = [] { return 1; }();\n// d\n/* e *\\\n/\n";
  using K = std::vector<tok::TokenKind>;
  for (bool Annotate : {false, true}) {
    SCOPED_TRACE(Annotate);
    Environment Env(Code, "a.cpp", {});
    LeadingKindAnalyzer Analyzer(Env, getOXILStyle(LK::Cpp), Annotate);
    Analyzer.process();
    ASSERT_EQ(2u, Analyzer.Seen.size());
    tok::TokenKind Open = Annotate ? tok::unknown : tok::comment;
    // "#if A", "// c", "using a::b;", "#else", "#endif", "int f = ...;",
    // "// d", the comment with an escaped newline, "".
    EXPECT_EQ((K{tok::hash, tok::comment, tok::keyword_using, tok::hash,
                 tok::hash, tok::keyword_int, tok::comment, Open,
                 tok::end_of_file}),
              Analyzer.Seen[0]);
    EXPECT_EQ((K{tok::hash, tok::hash, tok::right_brace, tok::hash,
                 tok::keyword_int, tok::comment, Open, tok::end_of_file}),
              Analyzer.Seen[1]);
  }
}

/// An unwrapped line over the given tokens of Lexed.
UnwrappedLine lineOf(const LexedText &Lexed,
                     std::initializer_list<unsigned> Indices) {
  UnwrappedLine Line;
  for (unsigned I : Indices)
    Line.Tokens.emplace_back(Lexed.Tokens[I]);
  return Line;
}

TEST(AnnotatedLineTest, LinksTokensAndCopiesFields) {
  LexedText Lexed("a b c d", getOXILStyle(LK::Cpp));
  oxil::ArrayRef<FormatToken *> T = Lexed.Tokens;
  // Stale links of an earlier run are overwritten.
  T[0]->Previous = T[3];
  T[2]->Next = T[0];
  UnwrappedLine Line = lineOf(Lexed, {0, 1, 2});
  Line.Level = 4;
  Line.InPPDirective = true;
  Line.MustBeDeclaration = true;
  Line.MatchingOpeningBlockLineIndex = 7;
  Line.MatchingClosingBlockLineIndex = 9;
  Line.FirstStartColumn = 12;
  AnnotatedLine Annotated(Line);
  EXPECT_EQ(T[0], Annotated.First);
  EXPECT_EQ(T[2], Annotated.Last);
  EXPECT_EQ(nullptr, T[0]->Previous);
  EXPECT_EQ(T[1], T[0]->Next);
  EXPECT_EQ(T[0], T[1]->Previous);
  EXPECT_EQ(T[2], T[1]->Next);
  EXPECT_EQ(T[1], T[2]->Previous);
  EXPECT_EQ(nullptr, T[2]->Next);
  EXPECT_EQ(4u, Annotated.Level);
  EXPECT_TRUE(Annotated.InPPDirective);
  EXPECT_TRUE(Annotated.MustBeDeclaration);
  EXPECT_EQ(7u, Annotated.MatchingOpeningBlockLineIndex);
  EXPECT_EQ(9u, Annotated.MatchingClosingBlockLineIndex);
  EXPECT_EQ(12u, Annotated.FirstStartColumn);
  EXPECT_FALSE(Annotated.Affected || Annotated.LeadingEmptyLinesAffected ||
               Annotated.ChildrenAffected || Annotated.MightBeFunctionDecl ||
               Annotated.IsMultiVariableDeclStmt);
  EXPECT_TRUE(Annotated.Children.empty());

  // A new line has no matching lines.
  UnwrappedLine Fresh;
  EXPECT_EQ(UnwrappedLine::kInvalidIndex, Fresh.MatchingOpeningBlockLineIndex);
  EXPECT_EQ(UnwrappedLine::kInvalidIndex, Fresh.MatchingClosingBlockLineIndex);
  EXPECT_EQ(SIZE_MAX, UnwrappedLine::kInvalidIndex);
}

TEST(AnnotatedLineTest, ChildLines) {
  // "f ( x ) { y ; } z" with the child line "y ;" on the '{' node and a
  // child line on the first node, which is not visited.
  LexedText Lexed("f ( x ) { y ; } z w", getOXILStyle(LK::Cpp));
  oxil::ArrayRef<FormatToken *> T = Lexed.Tokens;
  UnwrappedLine Line = lineOf(Lexed, {0, 1, 2, 3, 4, 7, 8});
  auto Brace = std::next(Line.Tokens.begin(), 4);
  ASSERT_EQ(T[4], Brace->Tok);
  Brace->Children.push_back(lineOf(Lexed, {5, 6}));
  Line.Tokens.front().Children.push_back(lineOf(Lexed, {9}));
  // The token's own stale children are replaced; the first token's stay.
  AnnotatedLine *Stale = reinterpret_cast<AnnotatedLine *>(&Lexed);
  T[4]->Children.push_back(Stale);
  T[0]->Children.push_back(Stale);
  {
    AnnotatedLine Annotated(Line);
    ASSERT_EQ(1u, Annotated.Children.size());
    AnnotatedLine *Child = Annotated.Children[0];
    ASSERT_EQ(1u, T[4]->Children.size());
    EXPECT_EQ(Child, T[4]->Children[0]);
    EXPECT_EQ(T[5], Child->First);
    EXPECT_EQ(T[6], Child->Last);
    EXPECT_EQ(T[6], T[5]->Next);
    EXPECT_EQ(nullptr, T[6]->Next);
    EXPECT_EQ(nullptr, T[5]->Previous);
    // The parent line runs past its children.
    EXPECT_EQ(T[7], T[4]->Next);
    EXPECT_EQ(T[8], Annotated.Last);
    ASSERT_EQ(1u, T[0]->Children.size());
    EXPECT_EQ(Stale, T[0]->Children[0]);
    T[0]->Children.clear();
    T[4]->Role = std::make_unique<TokenRole>();
  }
  // Releasing the line clears the tokens' children and roles.
  EXPECT_TRUE(T[4]->Children.empty());
  EXPECT_EQ(nullptr, T[4]->Role.get());
}

TEST(AnnotatedLineTest, NestedChildren) {
  LexedText Lexed("a { b { c } }", getOXILStyle(LK::Cpp));
  UnwrappedLine Inner = lineOf(Lexed, {2, 3});
  std::next(Inner.Tokens.begin())->Children.push_back(lineOf(Lexed, {4}));
  UnwrappedLine Outer = lineOf(Lexed, {0, 1, 6});
  std::next(Outer.Tokens.begin())->Children.push_back(Inner);
  AnnotatedLine Annotated(Outer);
  ASSERT_EQ(1u, Annotated.Children.size());
  ASSERT_EQ(1u, Annotated.Children[0]->Children.size());
  EXPECT_EQ(Lexed.Tokens[4], Annotated.Children[0]->Children[0]->First);
}

TEST(UnwrappedLineTest, MoveTakesTheTokens) {
  LexedText Lexed("a b", getOXILStyle(LK::Cpp));
  UnwrappedLine Line = lineOf(Lexed, {0, 1});
  Line.Level = 5;
  UnwrappedLine Moved(std::move(Line));
  EXPECT_EQ(2u, Moved.Tokens.size());
  EXPECT_TRUE(Line.Tokens.empty());
  EXPECT_EQ(5u, Moved.Level);
  UnwrappedLine Assigned;
  Assigned = std::move(Moved);
  EXPECT_EQ(2u, Assigned.Tokens.size());
  EXPECT_TRUE(Moved.Tokens.empty());
  UnwrappedLine Copy = Assigned;
  EXPECT_EQ(2u, Copy.Tokens.size());
  EXPECT_EQ(2u, Assigned.Tokens.size());
}

} // namespace
