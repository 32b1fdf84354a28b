//===- Rewriter.cpp - Edits over the files of a source manager ------------===//

#include "rewrite/Rewriter.h"

#include "basic/Diagnostic.h"
#include "basic/FileManager.h"
#include "basic/SourceManager.h"
#include "support/FileSystem.h"
#include "support/SmallString.h"
#include "support/raw_ostream.h"

#include <cstdint>

using namespace quorl;
using oxil::StringRef;
namespace fs = oxil::sys::fs;

// Where the file Name is written: the final target of a symbolic link, so
// that the link stays a link and the rename stays on the target's file
// system; any other name as given, so that messages name what the user
// typed.
static void getWritePath(StringRef Name, oxil::SmallVectorImpl<char> &Path) {
  fs::file_status Status;
  if (!fs::status(Name, Status, /*Follow=*/false) &&
      Status.type() == fs::file_type::symlink_file &&
      !fs::real_path(Name, Path))
    return;
  Path.assign(Name.begin(), Name.end());
}

unsigned Rewriter::getLocationOffsetAndFileID(SourceLocation Loc,
                                              FileID &FID) const {
  std::pair<FileID, unsigned> V = SourceMgr->getDecomposedLoc(Loc);
  FID = V.first;
  return V.second;
}

bool Rewriter::ReplaceText(SourceLocation Start, unsigned OrigLength,
                           StringRef NewText) {
  if (!isRewritable(Start))
    return true;
  FileID FID;
  unsigned StartOffs = getLocationOffsetAndFileID(Start, FID);
  if (FID.isInvalid())
    return true;
  // The edit must lie inside the unedited text; the rope checks nothing.
  bool Invalid = false;
  StringRef Text = SourceMgr->getBufferData(FID, &Invalid);
  if (Invalid || uint64_t(StartOffs) + OrigLength > Text.size())
    return true;
  return getEditBuffer(FID).ReplaceText(StartOffs, OrigLength, NewText);
}

RewriteBuffer &Rewriter::getEditBuffer(FileID FID) {
  auto Inserted = RewriteBuffers.try_emplace(FID);
  RewriteBuffer &Buffer = Inserted.first->second;
  if (Inserted.second) {
    bool Invalid = false;
    StringRef Text = SourceMgr->getBufferData(FID, &Invalid);
    Buffer.Initialize(Invalid ? StringRef() : Text);
    // Pin the file's resolved target now, when its text is taken, so that
    // a link changed before the write cannot redirect it.
    const FileEntry *File = SourceMgr->getFileEntryForID(FID);
    if (File && !OutputPaths.count(FID)) {
      oxil::SmallString<256> Target;
      getWritePath(File->getName(), Target);
      OutputPaths[FID] = Target.str().str();
    }
  }
  return Buffer;
}

bool Rewriter::writeInPlace(StringRef Name, const std::string *OutputPath,
                            const RewriteBuffer &Buffer) {
  DiagnosticsEngine &Diag = SourceMgr->getDiagnostics();

  oxil::SmallString<256> Target;
  if (OutputPath)
    Target = *OutputPath;
  else
    getWritePath(Name, Target);

  // The new file gets the old one's permission bits exactly; the creation
  // mask would otherwise narrow them. Set-id and sticky bits are dropped.
  fs::file_status Status;
  bool KeepPerms = !fs::status(Target, Status) &&
                   Status.permissions() != fs::perms_not_known;
  unsigned Perms = KeepPerms ? (Status.permissions() & fs::all_all) : 0;

  oxil::SmallString<256> TempPath;
  int FD = -1;
  // Owner-only until the exact bits are set, never wider than the file.
  if (fs::createUniqueFile(Target + "-%%%%%%%%", FD, TempPath,
                           KeepPerms ? (fs::owner_read | fs::owner_write)
                                     : (fs::all_read | fs::all_write))) {
    Diag.Report(diag::err_unable_to_make_temp) << TempPath.str();
    return false;
  }

  std::error_code WriteError;
  {
    oxil::raw_fd_ostream OS(FD, /*shouldClose=*/true);
    if (KeepPerms)
      WriteError = fs::setPermissions(FD, fs::perms(Perms));
    if (!WriteError) {
      Buffer.write(OS);
      OS.close();
      WriteError = OS.error();
    }
    // The failure is reported here; it must not end the process.
    OS.clear_error();
  }
  if (WriteError) {
    fs::remove(TempPath);
    Diag.Report(diag::err_unable_to_write_temp)
        << TempPath.str() << WriteError.message();
    return false;
  }

  if (std::error_code EC = fs::rename(TempPath, Target)) {
    Diag.Report(diag::err_unable_to_rename_temp)
        << TempPath.str() << Name << EC.message();
    fs::remove(TempPath);
    return false;
  }
  return true;
}

bool Rewriter::overwriteChangedFiles() {
  bool AllWritten = true;
  for (auto &Entry : RewriteBuffers) {
    const FileEntry *File = SourceMgr->getFileEntryForID(Entry.first);
    if (!File) {
      AllWritten = false; // an expansion or a buffer without a file
      continue;
    }
    auto Output = OutputPaths.find(Entry.first);
    if (!writeInPlace(File->getName(),
                      Output == OutputPaths.end() ? nullptr : &Output->second,
                      Entry.second))
      AllWritten = false;
  }
  return !AllWritten;
}
