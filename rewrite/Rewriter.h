//===- Rewriter.h - Edits over the files of a source manager ----*- C++ -*-===//
//
// Collects text edits over the files registered in a source manager, one
// edit buffer (RewriteBuffer.h) per file, and writes the edited texts to a
// stream or back over the files through a temporary file and a rename.
// Edits come from replacements (tooling/Replacement.h).
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_REWRITE_REWRITER_H
#define QUORL_REWRITE_REWRITER_H

#include "basic/SourceLocation.h"
#include "rewrite/RewriteBuffer.h"
#include "support/StringRef.h"

#include <map>
#include <string>

namespace quorl {

class LangOptions;
class SourceManager;

class Rewriter {
public:
  using buffer_iterator = std::map<FileID, RewriteBuffer>::iterator;
  using const_buffer_iterator = std::map<FileID, RewriteBuffer>::const_iterator;

  Rewriter() = default;
  Rewriter(SourceManager &SM, const LangOptions &LO)
      : SourceMgr(&SM), LangOpts(&LO) {}

  void setSourceMgr(SourceManager &SM, const LangOptions &LO) {
    SourceMgr = &SM;
    LangOpts = &LO;
  }
  SourceManager &getSourceMgr() const { return *SourceMgr; }
  const LangOptions &getLangOpts() const { return *LangOpts; }

  /// The offset of Loc in its file, which goes to FID.
  unsigned getLocationOffsetAndFileID(SourceLocation Loc, FileID &FID) const;

  /// Only locations in files can be rewritten, not macro locations.
  static bool isRewritable(SourceLocation Loc) { return Loc.isFileID(); }

  /// Replaces OrigLength bytes of the unedited file from Start by NewText;
  /// true (and no change) for a macro location or an edit that does not
  /// fit the file's text.
  bool ReplaceText(SourceLocation Start, unsigned OrigLength,
                   oxil::StringRef NewText);

  /// The edit buffer of FID, made from the file's whole text on first use.
  RewriteBuffer &getEditBuffer(FileID FID);

  /// The edit buffer of FID, or null when none was asked for.
  const RewriteBuffer *getRewriteBufferFor(FileID FID) const {
    auto I = RewriteBuffers.find(FID);
    return I == RewriteBuffers.end() ? nullptr : &I->second;
  }

  buffer_iterator buffer_begin() { return RewriteBuffers.begin(); }
  buffer_iterator buffer_end() { return RewriteBuffers.end(); }
  const_buffer_iterator buffer_begin() const { return RewriteBuffers.begin(); }
  const_buffer_iterator buffer_end() const { return RewriteBuffers.end(); }

  /// Makes overwriteChangedFiles write FID at Path, the file's name with
  /// its links already resolved, so that the path read and the path
  /// written are one even if a link changes in between. Without it, the
  /// name is resolved when the file's edit buffer is made.
  void setOutputPath(FileID FID, oxil::StringRef Path) {
    OutputPaths[FID] = Path.str();
  }

  /// Writes every edit buffer over its file: through a temporary file next
  /// to the file's resolved target, given the target's permission bits,
  /// and a rename. Every file is attempted; true when any failed (each
  /// failure is reported through the source manager's diagnostics).
  bool overwriteChangedFiles();

private:
  /// Writes Buffer over the file the user named Name; false on failure.
  bool writeInPlace(oxil::StringRef Name, const std::string *OutputPath,
                    const RewriteBuffer &Buffer);

  SourceManager *SourceMgr = nullptr;
  const LangOptions *LangOpts = nullptr;
  std::map<FileID, RewriteBuffer> RewriteBuffers;
  std::map<FileID, std::string> OutputPaths;
};

} // namespace quorl

#endif // QUORL_REWRITE_REWRITER_H
