//===- ScratchBuffer.cpp - Text for tokens the preprocessor makes ---------===//
//
// Chunks are registered once and live as long as the source manager.
//
//===----------------------------------------------------------------------===//

#include "lex/ScratchBuffer.h"

#include "basic/SourceManager.h"
#include "support/MemoryBuffer.h"

#include <algorithm>
#include <cstring>

namespace quorl {

SourceLocation ScratchBuffer::getToken(const char *Buf, unsigned Len,
                                       const char *&DestPtr) {
  if (!CurBuffer || BytesUsed + Len + 2 > CurChunkSize) {
    AllocScratchBuffer(Len + 2);
  } else {
    // The chunk's line table was built before this text came; it is
    // rebuilt on the next line-number request.
    const SrcMgr::ContentCache *Content =
        SourceMgr.getSLocEntry(SourceMgr.getFileID(BufferStartLoc))
            .getFile()
            .getContentCache();
    Content->SourceLineCache = nullptr;
    Content->NumLines = 0;
  }

  // A newline before the text puts it on a line of its own, the NUL after
  // it ends it for a lexer.
  CurBuffer[BytesUsed++] = '\n';
  DestPtr = CurBuffer + BytesUsed;
  std::memcpy(CurBuffer + BytesUsed, Buf, Len);
  BytesUsed += Len + 1;
  CurBuffer[BytesUsed - 1] = '\0';
  return BufferStartLoc.getLocWithOffset(static_cast<int>(BytesUsed - Len - 1));
}

void ScratchBuffer::AllocScratchBuffer(unsigned RequestLen) {
  unsigned Size = std::max(RequestLen, ChunkSize);
  std::unique_ptr<oxil::WritableMemoryBuffer> OwnBuf =
      oxil::WritableMemoryBuffer::getNewMemBuffer(Size, "<scratch space>");
  CurBuffer = const_cast<char *>(OwnBuf->getBufferStart());
  FileID FID = SourceMgr.createFileID(std::move(OwnBuf));
  BufferStartLoc = SourceMgr.getLocForStartOfFile(FID);
  BytesUsed = 0;
  CurChunkSize = Size;
}

} // namespace quorl
