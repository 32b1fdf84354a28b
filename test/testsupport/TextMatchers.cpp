/*
 * Compares texts exactly and shows where they part. textEquals is the gtest entry: equal texts
 * pass, others fail with the output of unifiedDiff. That splits both texts into lines, gets the
 * kept, removed and added lines from editScript, and groups the changes into hunks whose lines go
 * through visible. exactly stands apart and turns a text into an anchored pattern.
 */
#include "test/testsupport/TextMatchers.h"

#include <algorithm>
#include <vector>

namespace testsupport {

namespace {

struct Line {
  std::string Text; // without its newline
  bool HasNewline;
};

// "a\nb" gives a with HasNewline true and b with false; "a\n" gives one line, and an empty text
// none.
std::vector<Line> splitLines(const std::string &Text) {
  std::vector<Line> Lines;
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    if (End == std::string::npos) {
      Lines.push_back({Text.substr(Start), false});
      break;
    }
    Lines.push_back({Text.substr(Start, End - Start), true});
    Start = End + 1;
  }
  return Lines;
}

// The newline counts, so a last line that differs only in its missing newline appears as one
// removed and one added line.
bool operator==(const Line &A, const Line &B) {
  return A.HasNewline == B.HasNewline && A.Text == B.Text;
}

enum class Op { Keep, Remove, Add };

// The edit script of a longest common subsequence; texts under test are
// small enough for the quadratic table.
std::vector<std::pair<Op, size_t>> editScript(const std::vector<Line> &A,
                                              const std::vector<Line> &B) {
  size_t N = A.size(), M = B.size();
  std::vector<unsigned> L((N + 1) * (M + 1), 0);
  auto At = [&](size_t I, size_t J) -> unsigned & { return L[I * (M + 1) + J]; };
  for (size_t I = N; I-- > 0;)
    for (size_t J = M; J-- > 0;)
      At(I, J) = A[I] == B[J] ? At(I + 1, J + 1) + 1
                              : std::max(At(I + 1, J), At(I, J + 1));
  std::vector<std::pair<Op, size_t>> Script;
  size_t I = 0, J = 0;
  // Keep and Remove carry an index into A, Add one into B. On a tie Remove wins, so a changed line
  // shows its old text first. J == M is tested before the table lookup, as J + 1 would leave the
  // row.
  while (I < N || J < M) {
    if (I < N && J < M && A[I] == B[J]) {
      Script.push_back({Op::Keep, I});
      ++I, ++J;
    } else if (I < N && (J == M || At(I + 1, J) >= At(I, J + 1))) {
      Script.push_back({Op::Remove, I++});
    } else {
      Script.push_back({Op::Add, J++});
    }
  }
  return Script;
}

void appendLine(std::string &Out, char Mark, const Line &L) {
  Out += Mark;
  Out += visible(L.Text);
  Out += '\n';
  if (!L.HasNewline)
    Out += "\\ No newline at end of file\n";
}

// Start counts the lines before the hunk: 4 and 3 give "5,3", 4 and 1 give "5", 4 and 0 give
// "4,0".
std::string range(size_t Start, size_t Count) {
  // A hunk that holds no line of a side names the line before it.
  std::string S = std::to_string(Count ? Start + 1 : Start);
  if (Count != 1)
    S += "," + std::to_string(Count);
  return S;
}

} // namespace

std::string visible(const std::string &Text) {
  static const char Hex[] = "0123456789abcdef";
  std::string Out;
  for (size_t I = 0; I != Text.size(); ++I) {
    unsigned char C = Text[I];
    // Only the last blank of a run is escaped, the one with the line's end right behind it.
    bool EndsLine = I + 1 == Text.size() || Text[I + 1] == '\n';
    if (C == '\n')
      Out += '\n';
    else if (C == '\t')
      Out += "\\t";
    else if (C == '\r')
      Out += "\\r";
    else if (C == '\\')
      Out += "\\\\";
    else if (C < 0x20 || C == 0x7F || (C == ' ' && EndsLine)) {
      Out += "\\x";
      Out += Hex[C >> 4];
      Out += Hex[C & 15];
    } else
      Out += char(C);
  }
  return Out;
}

std::string unifiedDiff(const std::string &Expected, const std::string &Actual,
                        const std::string &ExpectedName,
                        const std::string &ActualName) {
  if (Expected == Actual)
    return "";
  std::vector<Line> A = splitLines(Expected), B = splitLines(Actual);
  std::vector<std::pair<Op, size_t>> Script = editScript(A, B);
  const size_t Context = 3;
  std::string Out = "--- " + ExpectedName + "\n+++ " + ActualName + "\n";
  std::vector<size_t> Changes;
  for (size_t P = 0; P != Script.size(); ++P)
    if (Script[P].first != Op::Keep)
      Changes.push_back(P);
  size_t C = 0;
  while (C < Changes.size()) {
    // A hunk holds changes that lie within twice the context of each
    // other, with up to the context's lines around them.
    size_t Last = C;
    // Changes at script positions 10 and 17 have six kept lines between them and share a hunk. At
    // 10 and 18 there are seven: the first hunk stops before 14 and the second begins at 15.
    while (Last + 1 < Changes.size() &&
           Changes[Last + 1] - Changes[Last] - 1 <= 2 * Context)
      ++Last;
    size_t Begin = Changes[C] >= Context ? Changes[C] - Context : 0;
    size_t End = std::min(Script.size(), Changes[Last] + 1 + Context);
    C = Last + 1;
    // Line numbers of the hunk on each side.
    size_t AStart = 0, BStart = 0;
    for (size_t P = 0; P != Begin; ++P) {
      if (Script[P].first != Op::Add)
        ++AStart;
      if (Script[P].first != Op::Remove)
        ++BStart;
    }
    size_t ACount = 0, BCount = 0;
    std::string Body;
    for (size_t P = Begin; P != End; ++P) {
      switch (Script[P].first) {
      case Op::Keep:
        appendLine(Body, ' ', A[Script[P].second]);
        ++ACount, ++BCount;
        break;
      case Op::Remove:
        appendLine(Body, '-', A[Script[P].second]);
        ++ACount;
        break;
      case Op::Add:
        appendLine(Body, '+', B[Script[P].second]);
        ++BCount;
        break;
      }
    }
    Out += "@@ -" + range(AStart, ACount) + " +" + range(BStart, BCount) +
           " @@\n" + Body;
  }
  return Out;
}

::testing::AssertionResult textEquals(const char *ExpectedExpr,
                                      const char *ActualExpr,
                                      const std::string &Expected,
                                      const std::string &Actual) {
  if (Expected == Actual)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << ActualExpr << " differs from " << ExpectedExpr << ":\n"
         << unifiedDiff(Expected, Actual, ExpectedExpr, ActualExpr);
}

std::string exactly(const std::string &Text) {
  std::string Out = "^";
  for (char C : Text) {
    // Escaping keeps these characters literal: a.b becomes ^a\.b$.
    if (std::string("\\^$.|?*+()[]{}").find(C) != std::string::npos)
      Out += '\\';
    Out += C;
  }
  return Out + "$";
}

} // namespace testsupport
