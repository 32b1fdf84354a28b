//===- SourceManagerForFile.h - One in-memory file as a source ---*- C++ -*-===//
//
// SourceManagerForFile bundles what is needed to address one text held in
// memory as a file: its own in-memory file system, a FileManager over it
// (FileManager.h), a DiagnosticsEngine without a consumer (Diagnostic.h) and
// a SourceManager (SourceManager.h) whose main file is that text.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_BASIC_SOURCEMANAGERFORFILE_H
#define QUORL_BASIC_SOURCEMANAGERFORFILE_H

#include "basic/Diagnostic.h"
#include "basic/FileManager.h"
#include "basic/SourceManager.h"
#include "support/StringRef.h"

#include <memory>

namespace quorl {

class SourceManagerForFile {
public:
  /// Registers Content under FileName. The text is not copied: it must
  /// outlive the bundle. When the name cannot be registered (a name the
  /// file manager refuses, such as one ending in a path separator), the
  /// main file id is invalid and isValid is false; nothing is printed.
  SourceManagerForFile(oxil::StringRef FileName, oxil::StringRef Content);
  SourceManagerForFile(const SourceManagerForFile &) = delete;
  SourceManagerForFile &operator=(const SourceManagerForFile &) = delete;
  ~SourceManagerForFile();

  SourceManager &get() {
    assert(SourceMgr);
    return *SourceMgr;
  }

  /// Whether the text was registered as the main file.
  bool isValid() const { return SourceMgr->getMainFileID().isValid(); }

  /// Why registration failed, when it did.
  std::error_code getError() const { return Error; }

private:
  // Destroyed in reverse order: source manager, engine, file manager.
  std::unique_ptr<FileManager> FileMgr;
  std::unique_ptr<DiagnosticsEngine> Diagnostics;
  std::unique_ptr<SourceManager> SourceMgr;
  std::error_code Error;
};

} // namespace quorl

#endif
