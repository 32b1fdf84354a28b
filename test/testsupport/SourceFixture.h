//===- SourceFixture.h - Source manager, diagnostics, rewriter --*- C++ -*-===//
//
// The objects the tool builds to edit files: a file manager over the real
// file system, diagnostics printed to standard error, a source manager and
// a rewriter, with default language options. Tests of the rewrite layer and
// above derive their fixture from it (together with ::testing::Test) or hold
// one as a member. Header-only, so that the test-support library itself
// stays on the support layer.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_TESTSUPPORT_SOURCEFIXTURE_H
#define QUORL_TEST_TESTSUPPORT_SOURCEFIXTURE_H

#include "basic/Diagnostic.h"
#include "basic/FileManager.h"
#include "basic/LangOptions.h"
#include "basic/SourceManager.h"
#include "rewrite/Rewriter.h"
#include "support/MemoryBuffer.h"
#include "support/VirtualFileSystem.h"
#include "support/raw_ostream.h"

#include <string>

namespace testsupport {

class SourceFixture {
public:
  SourceFixture()
      : FileMgr(quorl::FileSystemOptions(), oxil::vfs::getRealFileSystem()),
        Diags(oxil::IntrusiveRefCntPtr<quorl::DiagnosticIDs>(
                  new quorl::DiagnosticIDs),
              oxil::IntrusiveRefCntPtr<quorl::DiagnosticOptions>(
                  new quorl::DiagnosticOptions)),
        SM(Diags, FileMgr), Rewrite(SM, LangOpts) {}
  SourceFixture(const SourceFixture &) = delete;
  SourceFixture &operator=(const SourceFixture &) = delete;

  /// The file at Path as a user file; an invalid id when it cannot be
  /// found.
  quorl::FileID addFile(const std::string &Path) {
    auto Entry = FileMgr.getFile(Path, /*OpenFile=*/false);
    if (!Entry)
      return quorl::FileID();
    return SM.createFileID(*Entry, quorl::SourceLocation(),
                           quorl::SrcMgr::C_User);
  }
  /// A buffer named Name holding a copy of Text (no file entry behind it).
  quorl::FileID addBuffer(const std::string &Name, const std::string &Text) {
    return SM.createFileID(
        std::move(*oxil::MemoryBuffer::getMemBufferCopy(Text, Name)));
  }
  /// The location Offset bytes into FID.
  quorl::SourceLocation loc(quorl::FileID FID, unsigned Offset) {
    return SM.getLocForStartOfFile(FID).getLocWithOffset(Offset);
  }
  /// FID's text with the rewriter's edits applied.
  std::string rewrittenText(quorl::FileID FID) {
    std::string Out;
    oxil::raw_string_ostream OS(Out);
    Rewrite.getEditBuffer(FID).write(OS);
    return OS.str();
  }

  quorl::LangOptions LangOpts;
  quorl::FileManager FileMgr;
  quorl::DiagnosticsEngine Diags;
  quorl::SourceManager SM;
  quorl::Rewriter Rewrite;
};

} // namespace testsupport

#endif // QUORL_TEST_TESTSUPPORT_SOURCEFIXTURE_H
