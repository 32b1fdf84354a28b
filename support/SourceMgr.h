// Text buffers that messages can point into, and the messages themselves:
// SourceMgr turns a position into buffer name, line and column, and
// SMDiagnostic prints "file:line:column: kind: message" with the source line
// and a caret line. Buffers are MemoryBuffer.h; colours come from WithColor.h.

#ifndef OXIL_SUPPORT_SOURCEMGR_H
#define OXIL_SUPPORT_SOURCEMGR_H

#include "support/MemoryBuffer.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"
#include "support/Twine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace oxil {

class raw_ostream;
class SMDiagnostic;
class SMFixIt;

/// A position: one pointer into a buffer's bytes; null is invalid.
class SMLoc {
public:
  SMLoc() = default;

  static SMLoc getFromPointer(const char *Ptr) {
    SMLoc L;
    L.Ptr = Ptr;
    return L;
  }

  bool isValid() const { return Ptr != nullptr; }
  const char *getPointer() const { return Ptr; }

  bool operator==(const SMLoc &RHS) const { return Ptr == RHS.Ptr; }
  bool operator!=(const SMLoc &RHS) const { return Ptr != RHS.Ptr; }

private:
  const char *Ptr = nullptr;
};

/// Start and end positions, end exclusive; valid when the start is.
class SMRange {
public:
  SMLoc Start, End;

  SMRange() = default;
  SMRange(SMLoc St, SMLoc En) : Start(St), End(En) {}

  bool isValid() const { return Start.isValid(); }
};

/// A suggested replacement of a range by a text.
class SMFixIt {
public:
  SMFixIt(SMRange R, const Twine &Replacement)
      : Range(R), Text(Replacement.str()) {}
  SMFixIt(SMLoc Loc, const Twine &Replacement)
      : Range(Loc, Loc), Text(Replacement.str()) {}

  StringRef getText() const { return Text; }
  SMRange getRange() const { return Range; }

  bool operator<(const SMFixIt &Other) const;

private:
  SMRange Range;
  std::string Text;
};

class SourceMgr {
public:
  enum class DiagKind { Error = 0, Warning = 1, Remark = 2, Note = 3 };

  /// Receives every printed message when set.
  using DiagHandlerTy = void (*)(const SMDiagnostic &, void *Context);

private:
  struct SrcBuffer {
    std::unique_ptr<MemoryBuffer> Buffer;
    /// Offsets of every "\n", in the narrowest element width that holds the
    /// buffer's offsets; the width sits in the pointer's low two bits.
    mutable uintptr_t LineEndOffsets = 0;
    SMLoc IncludeLoc;

    SrcBuffer() = default;
    SrcBuffer(SrcBuffer &&Other) noexcept;
    SrcBuffer(const SrcBuffer &) = delete;
    SrcBuffer &operator=(const SrcBuffer &) = delete;
    ~SrcBuffer();

    /// The 1-based line holding Ptr, building the line cache on first use.
    unsigned getLineNumber(const char *Ptr) const;

  private:
    template <typename T> unsigned getLineNumberFor(const char *Ptr) const;
  };

public:
  SourceMgr() = default;
  SourceMgr(const SourceMgr &) = delete;
  SourceMgr &operator=(const SourceMgr &) = delete;
  ~SourceMgr() = default;

  void setDiagnosticHandler(DiagHandlerTy Handler, void *Ctx = nullptr) {
    DiagHandler = Handler;
    DiagContext = Ctx;
  }
  DiagHandlerTy getDiagHandler() const { return DiagHandler; }
  void *getDiagContext() const { return DiagContext; }

  const MemoryBuffer *getMemoryBuffer(unsigned i) const {
    return Buffers[i - 1].Buffer.get();
  }
  unsigned getNumBuffers() const { return unsigned(Buffers.size()); }
  unsigned getMainFileID() const { return 1; }
  SMLoc getParentIncludeLoc(unsigned i) const {
    return Buffers[i - 1].IncludeLoc;
  }

  /// Registers a buffer; the result is its number, counted from 1.
  unsigned addBuffer(std::unique_ptr<MemoryBuffer> F,
                              SMLoc IncludeLoc);

  /// The first buffer whose bytes (its terminating position included) hold
  /// Loc, or 0 when none does.
  unsigned FindBufferContainingLoc(SMLoc Loc) const;

  /// 1-based line and column of Loc; a BufferID of 0 looks the buffer up.
  std::pair<unsigned, unsigned> getLineAndColumn(SMLoc Loc,
                                                 unsigned BufferID = 0) const;

  /// Prints "Included from NAME:LINE:" lines, outermost first.
  void PrintIncludeStack(SMLoc IncludeLoc, raw_ostream &OS) const;

  SMDiagnostic GetMessage(SMLoc Loc, DiagKind Kind, const Twine &Msg,
                          const std::vector<SMRange> &Ranges = {},
                          const std::vector<SMFixIt> &FixIts = {}) const;

  void PrintMessage(raw_ostream &OS, const SMDiagnostic &Diagnostic,
                    bool ShowColors = true) const;
  void PrintMessage(raw_ostream &OS, SMLoc Loc, DiagKind Kind,
                    const Twine &Msg, const std::vector<SMRange> &Ranges = {},
                    const std::vector<SMFixIt> &FixIts = {},
                    bool ShowColors = true) const;
  /// The same on standard error.
  void PrintMessage(SMLoc Loc, DiagKind Kind, const Twine &Msg,
                    const std::vector<SMRange> &Ranges = {},
                    const std::vector<SMFixIt> &FixIts = {},
                    bool ShowColors = true) const;

private:
  std::vector<SrcBuffer> Buffers;
  std::vector<std::string> IncludeDirectories;
  DiagHandlerTy DiagHandler = nullptr;
  void *DiagContext = nullptr;
};

/// One message about a position, with everything needed to print it.
class SMDiagnostic {
public:
  SMDiagnostic() = default;
  /// A message without a source position.
  SMDiagnostic(StringRef Filename, SourceMgr::DiagKind Knd, StringRef Msg)
      : Filename(Filename), LineNo(-1), ColumnNo(-1), Kind(Knd), Message(Msg) {}
  SMDiagnostic(const SourceMgr &SM, SMLoc L, StringRef FN, int Line, int Col,
               SourceMgr::DiagKind Kind, StringRef Msg, StringRef LineStr,
               const std::vector<std::pair<unsigned, unsigned>> &Ranges,
               const std::vector<SMFixIt> &FixIts = {});

  const SourceMgr *getSourceMgr() const { return SM; }
  SMLoc getLoc() const { return Loc; }
  StringRef getFilename() const { return Filename; }
  int getLineNo() const { return LineNo; }
  int getColumnNo() const { return ColumnNo; }
  SourceMgr::DiagKind getKind() const { return Kind; }
  StringRef getMessage() const { return Message; }
  StringRef getLineContents() const { return LineContents; }
  const std::vector<std::pair<unsigned, unsigned>> &getRanges() const {
    return Ranges;
  }
  const SmallVectorImpl<SMFixIt> &getFixIts() const { return FixIts; }

  void print(const char *ProgName, raw_ostream &S, bool ShowColors = true,
             bool ShowKindLabel = true) const;

private:
  const SourceMgr *SM = nullptr;
  SMLoc Loc;
  std::string Filename;
  int LineNo = 0;
  int ColumnNo = 0;
  SourceMgr::DiagKind Kind = SourceMgr::DiagKind::Error;
  std::string Message;
  std::string LineContents;
  std::vector<std::pair<unsigned, unsigned>> Ranges;
  SmallVector<SMFixIt, 4> FixIts;
};

} // namespace oxil

#endif // OXIL_SUPPORT_SOURCEMGR_H
