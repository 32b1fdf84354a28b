//===- ScratchBuffer.h - Text for tokens the preprocessor makes -*- C++ -*-===//
//
// ScratchBuffer gives synthesized token texts (stringized arguments, pasted
// tokens, header names built from tokens) a home and a location: chunks of
// memory registered with the source manager (basic/SourceManager.h) as
// files named "<scratch space>". Each text stands on its own line, between
// a newline and a NUL.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_SCRATCHBUFFER_H
#define QUORL_LEX_SCRATCHBUFFER_H

#include "basic/SourceLocation.h"

namespace quorl {

class SourceManager;

class ScratchBuffer {
public:
  static constexpr unsigned ChunkSize = 4060;

  explicit ScratchBuffer(SourceManager &SM) : SourceMgr(SM) {}

  /// Stores Len bytes of Buf; returns their location and, in DestPtr,
  /// their address in the chunk.
  SourceLocation getToken(const char *Buf, unsigned Len, const char *&DestPtr);

private:
  void AllocScratchBuffer(unsigned RequestLen);

  SourceManager &SourceMgr;
  char *CurBuffer = nullptr;
  SourceLocation BufferStartLoc;
  unsigned BytesUsed = 0;
  unsigned CurChunkSize = 0;
};

} // namespace quorl

#endif
