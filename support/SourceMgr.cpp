// Buffers with line lookup, and diagnostics printed with a caret line.

#include "support/SourceMgr.h"

#include "support/WithColor.h"
#include "support/raw_ostream.h"

#include <algorithm>

using namespace oxil;

namespace {

// The tag in the low bits of a line cache pointer: its element width.
enum CacheWidth : uintptr_t { Width8 = 0, Width16 = 1, Width32 = 2, Width64 = 3 };
// A heap-allocated std::vector is aligned to at least four bytes on common platforms, so the low
// two bits of its address are zero and can carry the tag. Four widths use up both bits.
constexpr uintptr_t CacheTagMask = 3;

// The limits are inclusive because the largest offset asked about is Size itself, the terminating
// position. A buffer of 255 bytes gets 8-bit elements, one of 256 bytes gets 16-bit ones.
CacheWidth widthForSize(size_t Size) {
  if (Size <= 0xFF)
    return Width8;
  if (Size <= 0xFFFF)
    return Width16;
  if (uint64_t(Size) <= 0xFFFFFFFFull)
    return Width32;
  return Width64;
}

template <typename T> std::vector<T> *cacheAs(uintptr_t Word) {
  return reinterpret_cast<std::vector<T> *>(Word & ~CacheTagMask);
}

// The vector must be deleted with the element type it was created with, which the tag recovers.
// Zero means no cache was built; a built one is nonzero even with tag Width8, since its address is
// not null.
void deleteCache(uintptr_t Word) {
  if (!Word)
    return;
  switch (Word & CacheTagMask) {
  case Width8:
    delete cacheAs<uint8_t>(Word);
    break;
  case Width16:
    delete cacheAs<uint16_t>(Word);
    break;
  case Width32:
    delete cacheAs<uint32_t>(Word);
    break;
  default:
    delete cacheAs<uint64_t>(Word);
    break;
  }
}

// Ties each element type to its tag, so the word stored by getLineNumberFor leads deleteCache and
// getLineNumber back to the same vector type.
template <typename T> constexpr CacheWidth widthOf();
template <> constexpr CacheWidth widthOf<uint8_t>() { return Width8; }
template <> constexpr CacheWidth widthOf<uint16_t>() { return Width16; }
template <> constexpr CacheWidth widthOf<uint32_t>() { return Width32; }
template <> constexpr CacheWidth widthOf<uint64_t>() { return Width64; }

} // namespace

// Clears the source's word after copying it; otherwise both destructors would delete the same
// vector, for instance when Buffers grows and moves its elements.
SourceMgr::SrcBuffer::SrcBuffer(SrcBuffer &&Other) noexcept
    : Buffer(std::move(Other.Buffer)), LineEndOffsets(Other.LineEndOffsets),
      IncludeLoc(Other.IncludeLoc) {
  Other.LineEndOffsets = 0;
}

SourceMgr::SrcBuffer::~SrcBuffer() {
  deleteCache(LineEndOffsets);
  LineEndOffsets = 0;
}

template <typename T>
unsigned SourceMgr::SrcBuffer::getLineNumberFor(const char *Ptr) const {
  // The scan runs once per buffer. A buffer without newlines still stores the address of an empty
  // vector, so it isn't scanned again. The cache isn't refreshed, so the bytes must not change
  // afterwards.
  if (!LineEndOffsets) {
    auto *Offsets = new std::vector<T>();
    const char *Start = Buffer->getBufferStart();
    size_t Size = Buffer->getBufferSize();
    for (size_t N = 0; N < Size; ++N)
      if (Start[N] == '\n')
        Offsets->push_back(static_cast<T>(N));
    LineEndOffsets = reinterpret_cast<uintptr_t>(Offsets) | widthOf<T>();
  }
  const std::vector<T> &Offsets = *cacheAs<T>(LineEndOffsets);
  // Ptr must lie within this buffer, its end included; nothing here checks it.
  size_t PtrOffset = size_t(Ptr - Buffer->getBufferStart());
  // A newline belongs to the line it ends.
  auto It = std::lower_bound(Offsets.begin(), Offsets.end(),
                             static_cast<uint64_t>(PtrOffset),
                             [](T Offset, uint64_t Value) {
                               // Compared in 64 bits so that the searched offset is not cut down
                               // to the width of T.
                               return uint64_t(Offset) < Value;
                             });
  return unsigned(It - Offsets.begin()) + 1;
}

unsigned SourceMgr::SrcBuffer::getLineNumber(const char *Ptr) const {
  // A cache built earlier keeps its width.
  CacheWidth Width = LineEndOffsets
                         ? CacheWidth(LineEndOffsets & CacheTagMask)
                         : widthForSize(Buffer->getBufferSize());
  switch (Width) {
  case Width8:
    return getLineNumberFor<uint8_t>(Ptr);
  case Width16:
    return getLineNumberFor<uint16_t>(Ptr);
  case Width32:
    return getLineNumberFor<uint32_t>(Ptr);
  default:
    return getLineNumberFor<uint64_t>(Ptr);
  }
}

unsigned SourceMgr::addBuffer(std::unique_ptr<MemoryBuffer> F,
                              SMLoc IncludeLoc) {
  SrcBuffer NB;
  NB.Buffer = std::move(F);
  NB.IncludeLoc = IncludeLoc;
  // Growth of the vector moves the owning pointers but not the MemoryBuffer objects they own. The
  // number returned is the index plus 1, which leaves 0 free to mean that no buffer was found.
  Buffers.push_back(std::move(NB));
  return unsigned(Buffers.size());
}

unsigned SourceMgr::FindBufferContainingLoc(SMLoc Loc) const {
  const char *Ptr = Loc.getPointer();
  for (unsigned I = 0, E = unsigned(Buffers.size()); I != E; ++I) {
    const MemoryBuffer &B = *Buffers[I].Buffer;
    // The end is included so that a message about the end of the input still finds its buffer.
    if (Ptr >= B.getBufferStart() && Ptr <= B.getBufferEnd())
      return I + 1;
  }
  return 0;
}

std::pair<unsigned, unsigned>
SourceMgr::getLineAndColumn(SMLoc Loc, unsigned BufferID) const {
  // The lookup must succeed: a result of 0 would index before the first element on the next line.
  // Callers pass a Loc that lies inside a registered buffer.
  if (!BufferID)
    BufferID = FindBufferContainingLoc(Loc);
  const SrcBuffer &SB = Buffers[BufferID - 1];
  const char *Ptr = Loc.getPointer();
  unsigned LineNo = SB.getLineNumber(Ptr);
  const char *BufStart = SB.Buffer->getBufferStart();
  StringRef Before(BufStart, size_t(Ptr - BufStart));
  size_t NewlineOffs = Before.find_last_of("\n\r");
  // All ones acts as -1 in the unsigned subtraction below, giving a 1-based column on the first
  // line too. In "ab\ncd", offset 4 has its newline at 2 and gets column 4 - 2 = 2; offset 1 has
  // none and gets 1 + 1 = 2.
  if (NewlineOffs == StringRef::npos)
    NewlineOffs = ~size_t(0);
  return std::make_pair(LineNo, unsigned(Before.size() - NewlineOffs));
}

// Recurses to the parent before printing, which puts the outermost include first. An invalid
// location, as a buffer that wasn't included carries, ends the recursion. A valid one must lie in
// a registered buffer.
void SourceMgr::PrintIncludeStack(SMLoc IncludeLoc, raw_ostream &OS) const {
  if (!IncludeLoc.isValid())
    return;
  unsigned CurBuf = FindBufferContainingLoc(IncludeLoc);
  PrintIncludeStack(getParentIncludeLoc(CurBuf), OS);
  OS << "Included from " << getMemoryBuffer(CurBuf)->getBufferIdentifier()
     << ":" << getLineAndColumn(IncludeLoc, CurBuf).first << ":\n";
}

SMDiagnostic SourceMgr::GetMessage(SMLoc Loc, DiagKind Kind, const Twine &Msg,
                                   const std::vector<SMRange> &Ranges,
                                   const std::vector<SMFixIt> &FixIts) const {
  std::string BufferName = "<unknown>";
  std::pair<unsigned, unsigned> LineAndCol(0, 0);
  StringRef LineStr;
  std::vector<std::pair<unsigned, unsigned>> ColRanges;

  if (Loc.isValid()) {
    unsigned CurBuf = FindBufferContainingLoc(Loc);
    const MemoryBuffer *CurMB = getMemoryBuffer(CurBuf);
    BufferName = std::string(CurMB->getBufferIdentifier());

    const char *BufStart = CurMB->getBufferStart();
    const char *BufEnd = CurMB->getBufferEnd();
    const char *LineStart = Loc.getPointer();
    // The buffer start is tested first so that the byte before it is never read. If Loc is on a
    // line break, the text found is the line which that break ends, matching getLineNumber for
    // "\n".
    while (LineStart != BufStart && LineStart[-1] != '\n' &&
           LineStart[-1] != '\r')
      --LineStart;
    const char *LineEnd = Loc.getPointer();
    while (LineEnd != BufEnd && LineEnd[0] != '\n' && LineEnd[0] != '\r')
      ++LineEnd;
    LineStr = StringRef(LineStart, size_t(LineEnd - LineStart));

    for (const SMRange &R : Ranges) {
      if (!R.isValid())
        continue;
      // Ranges that touch the line, clipped to it.
      if (R.Start.getPointer() > LineEnd || R.End.getPointer() < LineStart)
        continue;
      // Pairs are 0-based byte columns, end exclusive. For a line spanning offsets 10 to 20, a
      // range from 5 to 14 becomes (0, 4). A range that merely touches the line's edge becomes an
      // empty pair, which print draws nothing for.
      const char *S = std::max(R.Start.getPointer(), LineStart);
      const char *E = std::min(R.End.getPointer(), LineEnd);
      ColRanges.push_back(std::make_pair(unsigned(S - LineStart),
                                         unsigned(E - LineStart)));
    }
    LineAndCol = getLineAndColumn(Loc, CurBuf);
  }

  // The line stays 1-based, while the column becomes 0-based so that it can index the line text
  // directly.
  return SMDiagnostic(*this, Loc, BufferName, int(LineAndCol.first),
                      int(LineAndCol.second) - 1, Kind, Msg.str(), LineStr,
                      ColRanges, FixIts);
}

void SourceMgr::PrintMessage(raw_ostream &OS, const SMDiagnostic &Diagnostic,
                             bool ShowColors) const {
  // A handler replaces the printing altogether: OS receives neither the include stack nor the
  // message.
  if (DiagHandler) {
    DiagHandler(Diagnostic, DiagContext);
    return;
  }
  if (Diagnostic.getLoc().isValid()) {
    unsigned CurBuf = FindBufferContainingLoc(Diagnostic.getLoc());
    PrintIncludeStack(getParentIncludeLoc(CurBuf), OS);
  }
  Diagnostic.print(nullptr, OS, ShowColors);
}

void SourceMgr::PrintMessage(raw_ostream &OS, SMLoc Loc, DiagKind Kind,
                             const Twine &Msg,
                             const std::vector<SMRange> &Ranges,
                             const std::vector<SMFixIt> &FixIts,
                             bool ShowColors) const {
  // The diagnostic is a temporary that ends with this statement, so a handler must copy whatever
  // it wants to keep.
  PrintMessage(OS, GetMessage(Loc, Kind, Msg, Ranges, FixIts), ShowColors);
}

void SourceMgr::PrintMessage(SMLoc Loc, DiagKind Kind, const Twine &Msg,
                             const std::vector<SMRange> &Ranges,
                             const std::vector<SMFixIt> &FixIts,
                             bool ShowColors) const {
  PrintMessage(errs(), Loc, Kind, Msg, Ranges, FixIts, ShowColors);
}

//===-- SMFixIt and SMDiagnostic ------------------------------------------===//

bool SMFixIt::operator<(const SMFixIt &Other) const {
  // Orders by start, then end, then text. Sorting by start lets buildFixItLine place hints from
  // left to right.
  if (Range.Start.getPointer() != Other.Range.Start.getPointer())
    return Range.Start.getPointer() < Other.Range.Start.getPointer();
  if (Range.End.getPointer() != Other.Range.End.getPointer())
    return Range.End.getPointer() < Other.Range.End.getPointer();
  return Text < Other.Text;
}

SMDiagnostic::SMDiagnostic(
    const SourceMgr &SM, SMLoc L, StringRef FN, int Line, int Col,
    SourceMgr::DiagKind Kind, StringRef Msg, StringRef LineStr,
    const std::vector<std::pair<unsigned, unsigned>> &Ranges,
    const std::vector<SMFixIt> &Hints)
    : SM(&SM), Loc(L), Filename(FN), LineNo(Line), ColumnNo(Col), Kind(Kind),
      Message(Msg), LineContents(LineStr), Ranges(Ranges),
      FixIts(Hints.begin(), Hints.end()) {
  std::stable_sort(FixIts.begin(), FixIts.end());
}

namespace {

constexpr unsigned TabStop = 8;

// Writes replacement texts into FixItLine and underlines the replaced bytes in CaretLine. FixIts
// must be sorted by start, and CaretLine must already hold at least LineLength characters, because
// the fill doesn't grow it.
void buildFixItLine(std::string &CaretLine, std::string &FixItLine,
                    const SmallVectorImpl<SMFixIt> &FixIts,
                    const char *LineStart, const char *LineEnd) {
  size_t LineLength = size_t(LineEnd - LineStart);
  size_t PrevHintEndCol = 0;

  for (const SMFixIt &Fixit : FixIts) {
    // Hints that would break the line layout are left out.
    if (Fixit.getText().find_first_of("\n\r\t") != StringRef::npos)
      continue;

    SMRange R = Fixit.getRange();
    if (R.Start.getPointer() > LineEnd || R.End.getPointer() < LineStart)
      continue;

    size_t FirstCol = R.Start.getPointer() < LineStart
                          ? 0
                          : size_t(R.Start.getPointer() - LineStart);

    // Overlapping hints move right, one column past the previous one.
    size_t HintCol = FirstCol;
    // If "abc" sits at column 4, it ends at 7: a hint for column 5 moves to 8, leaving a blank
    // between them, while one for column 7 stays put.
    if (HintCol < PrevHintEndCol)
      HintCol = PrevHintEndCol + 1;

    StringRef Text = Fixit.getText();
    size_t NewEnd = HintCol + Text.size();
    if (FixItLine.size() < NewEnd)
      FixItLine.resize(NewEnd, ' ');
    std::copy(Text.begin(), Text.end(), FixItLine.begin() + HintCol);
    PrevHintEndCol = NewEnd;

    size_t LastCol = R.End.getPointer() >= LineEnd
                         ? LineLength
                         : size_t(R.End.getPointer() - LineStart);
    // A pure insertion has equal start and end, so it gets its text but no underline.
    if (LastCol > FirstCol)
      std::fill(CaretLine.begin() + FirstCol, CaretLine.begin() + LastCol,
                '~');
  }
}

// Expands tabs by output column rather than byte index. For "ab\tc", OutCol is 2 at the tab, six
// spaces bring it to 8, and c follows. A tab already on a stop still yields eight spaces.
void printSourceLine(raw_ostream &S, StringRef LineContents) {
  for (unsigned I = 0, E = unsigned(LineContents.size()), OutCol = 0; I != E;
       ++I) {
    size_t NextTab = LineContents.find('\t', I);
    if (NextTab == StringRef::npos) {
      S << LineContents.drop_front(I);
      break;
    }
    S << LineContents.slice(I, NextTab);
    OutCol += unsigned(NextTab - I);
    I = unsigned(NextTab);
    // A tab becomes spaces up to the next tab stop.
    S << ' ';
    ++OutCol;
    while (OutCol % TabStop) {
      S << ' ';
      ++OutCol;
    }
  }
  S << '\n';
}

bool isNonASCII(char C) { return static_cast<unsigned char>(C) & 0x80; }

} // namespace

void SMDiagnostic::print(const char *ProgName, raw_ostream &OS,
                         bool ShowColors, bool ShowKindLabel) const {
  bool DisableColors = !ShowColors;

  {
    WithColor Bold(OS, HighlightColor(~0u), DisableColors);
    Bold.changeColor(raw_ostream::SAVEDCOLOR, true);

    if (ProgName && ProgName[0])
      OS << ProgName << ": ";

    // Without a file name the line and column are dropped as well; with one, -1 suppresses the
    // line, or just the column.
    if (!Filename.empty()) {
      if (Filename == "-")
        OS << "<stdin>";
      else
        OS << Filename;

      if (LineNo != -1) {
        OS << ':' << LineNo;
        if (ColumnNo != -1)
          OS << ':' << (ColumnNo + 1);
      }
      OS << ": ";
    }
  }

  if (ShowKindLabel) {
    switch (Kind) {
    case SourceMgr::DiagKind::Error:
      WithColor::error(OS, "", DisableColors);
      break;
    case SourceMgr::DiagKind::Warning:
      WithColor::warning(OS, "", DisableColors);
      break;
    case SourceMgr::DiagKind::Note:
      WithColor::note(OS, "", DisableColors);
      break;
    case SourceMgr::DiagKind::Remark:
      WithColor::remark(OS, "", DisableColors);
      break;
    }
  }

  {
    WithColor Bold(OS, HighlightColor(~0u), DisableColors);
    Bold.changeColor(raw_ostream::SAVEDCOLOR, true);
    OS << Message << '\n';
  }

  if (LineNo == -1 || ColumnNo == -1)
    return;

  // The caret line counts bytes; with non-ASCII text the columns would not
  // line up, so only the source line is shown.
  if (std::any_of(LineContents.begin(), LineContents.end(), isNonASCII)) {
    printSourceLine(OS, LineContents);
    return;
  }
  size_t NumColumns = LineContents.size();

  // One extra place lets the caret stand just past the last character, for a message at the end of
  // the line.
  std::string CaretLine(NumColumns + 1, ' ');
  for (const std::pair<unsigned, unsigned> &R : Ranges) {
    size_t End = std::min<size_t>(R.second, CaretLine.size());
    if (End > R.first)
      std::fill(CaretLine.begin() + R.first, CaretLine.begin() + End, '~');
  }

  // Fix-it ranges point into the buffer, so the line is found there.
  std::string FixItInsertionLine;
  if (Loc.isValid()) {
    // ColumnNo is the byte distance from the line's start, so subtracting it gives that start.
    // This needs Loc and ColumnNo to describe the same position, as GetMessage makes them.
    const char *LineStart = Loc.getPointer() - ColumnNo;
    buildFixItLine(CaretLine, FixItInsertionLine, FixIts, LineStart,
                   LineStart + LineContents.size());
  }

  // Placed after the ranges and hints so that the caret overwrites any '~' there. A column beyond
  // the text is pulled back to the extra place.
  if (unsigned(ColumnNo) <= NumColumns)
    CaretLine[size_t(ColumnNo)] = '^';
  else
    CaretLine[NumColumns] = '^';

  CaretLine.erase(CaretLine.find_last_not_of(' ') + 1);

  printSourceLine(OS, LineContents);

  {
    WithColor CaretColor(OS, HighlightColor(~0u), DisableColors);
    CaretColor.changeColor(raw_ostream::GREEN, true);
    // Repeats the mark over a tab's full width, keeping step with printSourceLine. For a line
    // "\tx" with the caret at column 1, the blank is printed eight times and '^' lands under x.
    for (unsigned I = 0, E = unsigned(CaretLine.size()), OutCol = 0; I != E;
         ++I) {
      if (I >= LineContents.size() || LineContents[I] != '\t') {
        OS << CaretLine[I];
        ++OutCol;
        continue;
      }
      do {
        OS << CaretLine[I];
        ++OutCol;
      } while (OutCol % TabStop);
    }
    OS << '\n';
  }

  if (FixItInsertionLine.empty())
    return;

  for (size_t I = 0, E = FixItInsertionLine.size(), OutCol = 0; I < E; ++I) {
    if (I >= LineContents.size() || LineContents[I] != '\t') {
      OS << FixItInsertionLine[I];
      ++OutCol;
      continue;
    }
    do {
      OS << FixItInsertionLine[I];
      // A hint over a tab is spread across the tab's columns; only spaces
      // repeat in place.
      if (FixItInsertionLine[I] != ' ')
        ++I;
      ++OutCol;
    } while (I < E && OutCol % TabStop);
  }
  OS << '\n';
}
