/*
 * Tests how a source manager turns a pointer into a text buffer into a buffer id, a line and
 * column, and a printed diagnostic. The fixture adds buffers, builds locations from byte offsets
 * and prints into a string, so whole messages can be compared with the caret and underline in
 * place. Other cases build a diagnostic directly to control its line text and column. Include
 * chains, a diagnostic handler and coloured output are covered last.
 */
#include "support/SourceMgr.h"

#include "test/testsupport/ColorStream.h"
#include "support/MemoryBuffer.h"
#include "support/raw_ostream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace oxil;
using testsupport::ColorStream;

namespace {

class SourceMgrTest : public ::testing::Test {
protected:
  unsigned add(StringRef Text, StringRef Name = "file.in",
               SMLoc IncludeLoc = SMLoc()) {
    return SM.addBuffer(MemoryBuffer::getMemBuffer(Text, Name), IncludeLoc);
  }
  // Offset may equal the buffer's size: the resulting location, one past the last byte, still
  // counts as part of the buffer.
  SMLoc at(unsigned Buffer, size_t Offset) {
    return SMLoc::getFromPointer(SM.getMemoryBuffer(Buffer)->getBufferStart() +
                                 Offset);
  }
  std::string print(SMLoc Loc, SourceMgr::DiagKind Kind, StringRef Msg,
                    const std::vector<SMRange> &Ranges = {},
                    const std::vector<SMFixIt> &FixIts = {}) {
    std::string Out;
    raw_string_ostream OS(Out);
    // The final false turns colours off, so the result is plain text that can be compared
    // directly.
    SM.PrintMessage(OS, Loc, Kind, Msg, Ranges, FixIts, false);
    OS.flush();
    return Out;
  }

  SourceMgr SM;
};

TEST_F(SourceMgrTest, MessageLayout) {
  unsigned B = add("first\nsecond\nint  x;\nlast", "a.cpp");
  const char *Start = SM.getMemoryBuffer(B)->getBufferStart();
  // Builds a half-open range from byte offsets into the whole buffer, not into a line.
  auto R = [&](size_t S, size_t E) {
    return SMRange(SMLoc::getFromPointer(Start + S),
                   SMLoc::getFromPointer(Start + E));
  };
  struct Row {
    size_t Offset;
    SourceMgr::DiagKind Kind;
    std::vector<SMRange> Ranges;
    const char *Expected;
  } Rows[] = {
      {17, SourceMgr::DiagKind::Warning, {},
       "a.cpp:3:5: warning: msg\nint  x;\n    ^\n"},
      {13, SourceMgr::DiagKind::Error, {},
       "a.cpp:3:1: error: msg\nint  x;\n^\n"},
      {0, SourceMgr::DiagKind::Note, {}, "a.cpp:1:1: note: msg\nfirst\n^\n"},
      {5, SourceMgr::DiagKind::Remark, {},
       "a.cpp:1:6: remark: msg\nfirst\n     ^\n"},
      // The end of the buffer belongs to the last line.
      {25, SourceMgr::DiagKind::Error, {},
       "a.cpp:4:5: error: msg\nlast\n    ^\n"},
      // Ranges are clipped to the line; those off the line are dropped.
      {17, SourceMgr::DiagKind::Error, {R(13, 16), R(18, 40), R(0, 3)},
       "a.cpp:3:5: error: msg\nint  x;\n~~~ ^~~\n"},
      {17, SourceMgr::DiagKind::Error, {R(10, 15)},
       "a.cpp:3:5: error: msg\nint  x;\n~~  ^\n"},
  };
  for (const Row &Rw : Rows)
    EXPECT_EQ(Rw.Expected,
              print(at(B, Rw.Offset), Rw.Kind, "msg", Rw.Ranges))
        << "offset " << Rw.Offset;
}

TEST_F(SourceMgrTest, LineAndColumn) {
  unsigned B = add("ab\ncd\r\nef\rgh\n\nz");
  struct Row {
    size_t Offset;
    unsigned Line, Column;
  } Rows[] = {
      {0, 1, 1}, {2, 1, 3},  {3, 2, 1}, {5, 2, 3}, {6, 2, 1},
      {7, 3, 1}, {9, 3, 3},  // the "\r"
      {10, 3, 1},            // after a lone "\r" the column restarts
      {11, 3, 2}, {13, 4, 1}, {14, 5, 1}, {15, 5, 2},
  };
  for (const Row &R : Rows) {
    std::pair<unsigned, unsigned> LC = SM.getLineAndColumn(at(B, R.Offset));
    EXPECT_EQ(R.Line, LC.first) << "offset " << R.Offset;
    EXPECT_EQ(R.Column, LC.second) << "offset " << R.Offset;
  }
}

TEST_F(SourceMgrTest, LineCacheWidthsAgreeWithCounting) {
  // Sizes around each width threshold of the cache.
  for (size_t Size : {1u, 255u, 256u, 65535u, 65536u, 70001u}) {
    std::string Text;
    for (size_t I = 0; I < Size; ++I)
      Text += (I * 7919 % 13 == 0) ? '\n' : 'x';
    SourceMgr Local;
    unsigned B = Local.addBuffer(MemoryBuffer::getMemBuffer(Text, "t"),
                                 SMLoc());
    const char *Start = Local.getMemoryBuffer(B)->getBufferStart();
    unsigned Line = 1;
    // Each check counts from the start of the text, so large buffers are sampled at every 97th
    // offset. That stride steps over the end of these sizes, which is why the end is checked
    // separately below.
    for (size_t I = 0; I <= Size; I += (Size > 1000 ? 97 : 1)) {
      Line = 1 + unsigned(std::count(Text.begin(), Text.begin() + I, '\n'));
      EXPECT_EQ(Line, Local.getLineAndColumn(SMLoc::getFromPointer(Start + I))
                          .first)
          << "size " << Size << " offset " << I;
    }
    EXPECT_EQ(1 + unsigned(std::count(Text.begin(), Text.end(), '\n')),
              Local.getLineAndColumn(SMLoc::getFromPointer(Start + Size))
                  .first);
  }
}

TEST_F(SourceMgrTest, FindBuffer) {
  unsigned A = add("aaa", "a");
  unsigned B = add("bbbb", "b");
  EXPECT_EQ(A, SM.FindBufferContainingLoc(at(A, 0)));
  // Offset 3 is one past the last byte of "aaa" and still belongs to that buffer.
  EXPECT_EQ(A, SM.FindBufferContainingLoc(at(A, 3)));
  EXPECT_EQ(B, SM.FindBufferContainingLoc(at(B, 2)));
  char Elsewhere = 0;
  // An address outside the added buffers gives 0, which stands for no buffer.
  EXPECT_EQ(0u, SM.FindBufferContainingLoc(SMLoc::getFromPointer(&Elsewhere)));
  EXPECT_EQ(2u, SM.getNumBuffers());
}

TEST_F(SourceMgrTest, NoLocationAndStandardInput) {
  EXPECT_EQ("<unknown>:0: error: no place\n",
            print(SMLoc(), SourceMgr::DiagKind::Error, "no place"));
  // A buffer named "-" is shown as <stdin> in the message.
  unsigned B = add("x", "-");
  EXPECT_EQ("<stdin>:1:1: warning: w\nx\n^\n",
            print(at(B, 0), SourceMgr::DiagKind::Warning, "w"));
  SMDiagnostic NoName("", SourceMgr::DiagKind::Error, "bare");
  std::string Out;
  raw_string_ostream OS(Out);
  NoName.print("prog", OS, false);
  // A null program name drops the prefix, and the last argument drops the "error: " label, leaving
  // the bare text.
  NoName.print(nullptr, OS, false, false);
  EXPECT_EQ("prog: error: bare\nbare\n", OS.str());
}

TEST_F(SourceMgrTest, CaretLineSpecialCases) {
  // Column counts from zero here and is printed one higher. In "\tab" the tab fills 8 cells, so
  // byte 2, the "b", lands in cell 9 and the caret follows nine spaces.
  struct Row {
    const char *Line;
    int Column;
    const char *Expected;
  } Rows[] = {
      // Non-ASCII text: the source line alone.
      {"caf\xC3\xA9 x", 6, "f:1:7: error: m\ncaf\xC3\xA9 x\n"},
      // A column past the end puts the caret one past the last character.
      {"abc", 10, "f:1:11: error: m\nabc\n   ^\n"},
      // Tabs expand to multiples of 8 and the caret stays under its byte.
      {"\tab", 2, "f:1:3: error: m\n        ab\n         ^\n"},
      {"a\tb\tc", 4, "f:1:5: error: m\na       b       c\n                ^\n"},
  };
  for (const Row &R : Rows) {
    SMDiagnostic D(SM, SMLoc(), "f", 1, R.Column, SourceMgr::DiagKind::Error,
                   "m", R.Line, {});
    std::string Out;
    raw_string_ostream OS(Out);
    D.print(nullptr, OS, false);
    EXPECT_EQ(R.Expected, OS.str()) << R.Line;
  }
}

TEST_F(SourceMgrTest, FixIts) {
  unsigned B = add("abcdef\n", "f");
  const char *S = SM.getMemoryBuffer(B)->getBufferStart();
  auto R = [&](size_t A, size_t E) {
    return SMRange(SMLoc::getFromPointer(S + A), SMLoc::getFromPointer(S + E));
  };
  // The tildes mark the text to be replaced, and the line below holds the replacement at its
  // starting column. In the second row XYZ fills columns 1 to 3, counted from zero, so Q cannot
  // sit at column 2 and moves to 5, with a space between them.
  struct Row {
    std::vector<SMFixIt> FixIts;
    const char *Expected;
  } Rows[] = {
      {{SMFixIt(R(1, 2), "XYZ")}, "f:1:1: error: m\nabcdef\n^~\n XYZ\n"},
      // Hints given out of order are sorted; an overlapping one moves right.
      {{SMFixIt(R(2, 3), "Q"), SMFixIt(R(1, 2), "XYZ")},
       "f:1:1: error: m\nabcdef\n^~~\n XYZ Q\n"},
      // Hints holding line breaks or tabs are left out.
      {{SMFixIt(R(1, 2), "a\nb"), SMFixIt(R(3, 4), "t\tt")},
       "f:1:1: error: m\nabcdef\n^\n"},
      // A range reaching past the line end marks up to the line end.
      {{SMFixIt(R(4, 7), "")}, "f:1:1: error: m\nabcdef\n^   ~~\n    \n"},
  };
  for (const Row &Rw : Rows)
    EXPECT_EQ(Rw.Expected,
              print(at(B, 0), SourceMgr::DiagKind::Error, "m", {}, Rw.FixIts));
}

TEST_F(SourceMgrTest, FixItUnderTab) {
  // The tab after "x" widens to the eighth cell in the source line, while the caret at column 0
  // stays in place.
  SMDiagnostic D(SM, SMLoc(), "f", 1, 0, SourceMgr::DiagKind::Error, "m",
                 "x\ty", {});
  std::string Out;
  raw_string_ostream OS(Out);
  D.print(nullptr, OS, false);
  EXPECT_EQ("f:1:1: error: m\nx       y\n^\n", OS.str());
}

TEST_F(SourceMgrTest, IncludeStackAndHandler) {
  unsigned Main = add("#include \"a\"\n#include \"b\"\n", "main.c");
  // Each buffer records where it was included from, so printing a location in b walks from a back
  // to main.c. The chain is printed outermost first, ahead of the message itself.
  unsigned A = add("x\n", "a", at(Main, 0));
  unsigned B = add("y\n", "b", at(A, 1));
  EXPECT_EQ("Included from main.c:1:\nIncluded from a:1:\nb:1:1: note: n\n"
            "y\n^\n",
            print(at(B, 0), SourceMgr::DiagKind::Note, "n"));

  struct Seen {
    std::vector<std::string> Messages;
    int Count = 0;
  } Collected;
  SM.setDiagnosticHandler(
      [](const SMDiagnostic &D, void *Ctx) {
        // The context pointer is the address registered with the handler, so the cast must name
        // the same type as Collected.
        auto *S = static_cast<Seen *>(Ctx);
        S->Messages.push_back(std::string(D.getMessage()));
        ++S->Count;
      },
      &Collected);
  // With a handler set, the diagnostic goes to it and nothing is written to the stream.
  EXPECT_EQ("", print(at(B, 0), SourceMgr::DiagKind::Error, "handled"));
  EXPECT_EQ(1, Collected.Count);
  EXPECT_EQ("handled", Collected.Messages[0]);
}

TEST_F(SourceMgrTest, GetMessageFields) {
  unsigned B = add("one\ntwo words\n", "g");
  const char *S = SM.getMemoryBuffer(B)->getBufferStart();
  // The second line starts at offset 4, so offset 8 is its zero-based column 4, and the range from
  // 4 to 7 becomes columns 0 to 3 of that line.
  SMDiagnostic D = SM.GetMessage(
      at(B, 8), SourceMgr::DiagKind::Warning, Twine("t") + "w",
      {SMRange(SMLoc::getFromPointer(S + 4), SMLoc::getFromPointer(S + 7))});
  EXPECT_EQ("g", D.getFilename());
  EXPECT_EQ(2, D.getLineNo());
  EXPECT_EQ(4, D.getColumnNo());
  EXPECT_EQ("tw", D.getMessage());
  EXPECT_EQ("two words", D.getLineContents());
  ASSERT_EQ(1u, D.getRanges().size());
  EXPECT_EQ(std::make_pair(0u, 3u), D.getRanges()[0]);

  // Without a location the line is 0 and the column -1, which fits the "<unknown>:0:" prefix
  // printed with no column.
  SMDiagnostic None = SM.GetMessage(SMLoc(), SourceMgr::DiagKind::Error, "x");
  EXPECT_EQ("<unknown>", None.getFilename());
  EXPECT_EQ(0, None.getLineNo());
  EXPECT_EQ(-1, None.getColumnNo());
}

TEST_F(SourceMgrTest, ColouredPrint) {
  unsigned B = add("x\ny\nint  x;\n", "a.cpp");
  std::string Out;
  // This stream writes colour changes into Out as bracketed tags, so the test can check exactly
  // where each one starts and ends. The source line itself stays outside the tags.
  ColorStream OS(Out, /*HasColors=*/true);
  SM.PrintMessage(OS, at(B, 8), SourceMgr::DiagKind::Warning, "msg", {}, {},
                  true);
  EXPECT_EQ("<8b>a.cpp:3:5: </><5b>warning: </><8b>msg\n</>int  x;\n"
            "<2b>    ^\n</>",
            Out);
  // Colours off for the call: no escapes even on a colour stream.
  Out.clear();
  SM.PrintMessage(OS, at(B, 8), SourceMgr::DiagKind::Warning, "msg", {}, {},
                  false);
  EXPECT_EQ("a.cpp:3:5: warning: msg\nint  x;\n    ^\n", Out);
}

} // namespace
