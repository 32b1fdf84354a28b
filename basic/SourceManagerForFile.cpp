//===- SourceManagerForFile.cpp - One in-memory file as a source ----------===//

#include "basic/SourceManagerForFile.h"

#include "support/VirtualFileSystem.h"

using namespace quorl;

SourceManagerForFile::SourceManagerForFile(oxil::StringRef FileName,
                                           oxil::StringRef Content) {
  oxil::IntrusiveRefCntPtr<oxil::vfs::InMemoryFileSystem> InMemoryFileSystem(
      new oxil::vfs::InMemoryFileSystem(/*UseNormalizedPaths=*/true));
  InMemoryFileSystem->addFile(
      FileName, 0,
      oxil::MemoryBuffer::getMemBuffer(Content, FileName,
                                       /*RequiresNullTerminator=*/false));

  FileMgr = std::make_unique<FileManager>(FileSystemOptions(),
                                          InMemoryFileSystem);
  Diagnostics = std::make_unique<DiagnosticsEngine>(
      oxil::IntrusiveRefCntPtr<DiagnosticIDs>(new DiagnosticIDs),
      oxil::IntrusiveRefCntPtr<DiagnosticOptions>(new DiagnosticOptions),
      /*Client=*/nullptr, /*ShouldOwnClient=*/true);
  SourceMgr = std::make_unique<SourceManager>(*Diagnostics, *FileMgr,
                                              /*UserFilesAreVolatile=*/false);

  // The in-memory file system stores a normalised name while the file
  // manager refuses some names outright ("dir/"), so the lookup can fail;
  // the bundle then has no main file rather than a dangling one.
  oxil::ErrorOr<const FileEntry *> Entry =
      FileMgr->getFile(FileName, /*OpenFile=*/false, /*CacheFailure=*/true);
  if (!Entry) {
    Error = Entry.getError();
    return;
  }
  FileID ID = SourceMgr->createFileID(
      SourceMgr->getOrCreateContentCache(*Entry, /*isSystemFile=*/false),
      (*Entry)->getName(), SourceLocation(), SrcMgr::C_User);
  if (ID.isInvalid())
    Error = std::make_error_code(std::errc::file_too_large);
  SourceMgr->setMainFileID(ID);
}

SourceManagerForFile::~SourceManagerForFile() {
  SourceMgr.reset();
  Diagnostics.reset();
  FileMgr.reset();
}
