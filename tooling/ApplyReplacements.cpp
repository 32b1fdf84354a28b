//===- ApplyReplacements.cpp - Making a set of edits ----------------------===//

#include "tooling/ApplyReplacements.h"

#include "basic/Diagnostic.h"
#include "basic/FileManager.h"
#include "basic/LangOptions.h"
#include "basic/SourceManager.h"
#include "rewrite/Rewriter.h"
#include "support/MemoryBuffer.h"
#include "support/VirtualFileSystem.h"
#include "support/raw_ostream.h"

using namespace quorl;
using namespace quorl::tooling;

// Makes a set of edits in one of two ways: through a rewriter the caller owns, or on a plain
// string by way of a throwaway source manager. Both walk the set backwards and leave each edit to
// Replacement::apply. They differ on failure: the rewriter form goes on with the remaining edits
// and returns false at the end, while the string form stops at once and returns an error instead
// of half-edited text.
bool tooling::applyAllReplacements(const Replacements &Replaces,
                                   Rewriter &Rewrite) {
  bool Result = true;
  // Later edits first: earlier offsets stay valid.
  for (auto I = Replaces.rbegin(), E = Replaces.rend(); I != E; ++I) {
    // An edit without a path is not tried at all. A failure undoes nothing: edits already made
    // stay in the rewriter.
    if (!I->isApplicable() || !I->apply(Rewrite))
      Result = false;
  }
  return Result;
}

oxil::Expected<std::string>
tooling::applyAllReplacements(oxil::StringRef Code,
                              const Replacements &Replaces) {
  if (Replaces.empty())
    return Code.str();

  // A private world holding the text as the file "<stdin>".
  oxil::IntrusiveRefCntPtr<oxil::vfs::InMemoryFileSystem> InMemoryFileSystem(
      new oxil::vfs::InMemoryFileSystem(/*UseNormalizedPaths=*/true));
  // Declared in order of use, since the source manager below is built on both Files and
  // Diagnostics and must be destroyed before them.
  FileManager Files(FileSystemOptions(), InMemoryFileSystem);
  DiagnosticsEngine Diagnostics(
      oxil::IntrusiveRefCntPtr<DiagnosticIDs>(new DiagnosticIDs),
      oxil::IntrusiveRefCntPtr<DiagnosticOptions>(new DiagnosticOptions));
  SourceManager SourceMgr(Diagnostics, Files);
  LangOptions LangOpts;
  Rewriter Rewrite(SourceMgr, LangOpts);
  // A StringRef need not end in a null byte, so the buffer must not demand one.
  InMemoryFileSystem->addFile(
      "<stdin>", 0,
      oxil::MemoryBuffer::getMemBuffer(Code, "<stdin>",
                                       /*RequiresNullTerminator=*/false));
  oxil::ErrorOr<const FileEntry *> Entry = Files.getFile("<stdin>");
  if (!Entry)
    return oxil::errorCodeToError(Entry.getError());
  // Replacement::apply looks this id up again through translateFile, so the edits land in the
  // buffer read at the end.
  FileID ID =
      SourceMgr.createFileID(*Entry, SourceLocation(), SrcMgr::C_User);

  for (auto I = Replaces.rbegin(), E = Replaces.rend(); I != E; ++I) {
    // Rebuilt under the in-memory name, or apply would look for the original path. An error
    // therefore also carries "<stdin>" as its path.
    Replacement Replace("<stdin>", I->getOffset(), I->getLength(),
                        I->getReplacementText());
    if (!Replace.apply(Rewrite))
      return oxil::make_error<ReplacementError>(replacement_error::ApplyFailed,
                                                std::move(Replace));
  }
  std::string Result;
  oxil::raw_string_ostream OS(Result);
  Rewrite.getEditBuffer(ID).write(OS);
  OS.flush();
  return Result;
}
