//===- PreprocessorFixture.h - A preprocessor set up by hand ----*- C++ -*-===//
//
// What the preprocessor's tests stand on: an in-memory file system with a
// file manager and source manager over it, a diagnostics engine whose
// consumer records every diagnostic (level, id, text, offset in its file),
// language options and a target description the test sets, and a
// preprocessor over all of them; and a header search with its module map
// over the same file system, with search directories added by hand.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_LEX_PREPROCESSORFIXTURE_H
#define QUORL_TEST_LEX_PREPROCESSORFIXTURE_H

#include "basic/Diagnostic.h"
#include "basic/DiagnosticIDs.h"
#include "basic/FileManager.h"
#include "basic/IdentifierTable.h"
#include "basic/LangOptions.h"
#include "basic/SourceManager.h"
#include "basic/TargetInfo.h"
#include "lex/HeaderMap.h"
#include "lex/HeaderSearch.h"
#include "lex/Lexer.h"
#include "lex/Preprocessor.h"
#include "support/MemoryBuffer.h"
#include "support/SmallString.h"
#include "support/VirtualFileSystem.h"

#include "LexerTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace quorl {
namespace pptest {

/// One diagnostic as the consumer saw it.
struct RecordedDiag {
  DiagnosticsEngine::Level Level;
  unsigned ID;
  std::string Message;
  unsigned Offset; ///< in the file of its location; ~0u when it has none
  unsigned NumRanges;
  std::string FixIt; ///< the text of the first fix-it hint, if any
};

class RecordingConsumer : public DiagnosticConsumer {
public:
  explicit RecordingConsumer(std::vector<RecordedDiag> &Out) : Out(Out) {}
  void ReceiveDiagnostic(DiagnosticsEngine::Level Level,
                         const DiagnosticsEngine &Engine) override {
    oxil::SmallString<128> Text;
    Engine.FormatDiagnostic(Text);
    SourceLocation Loc = Engine.getCurrentDiagLoc();
    unsigned Offset = ~0u;
    if (Loc.isValid() && SM)
      Offset = SM->getFileOffset(Loc);
    std::string FixIt;
    if (!Engine.getFixItHints().empty())
      FixIt = Engine.getFixItHints().front().CodeToInsert;
    Out.push_back({Level, Engine.getCurrentDiagID(), Text.str().str(), Offset,
                   static_cast<unsigned>(Engine.getRanges().size()), FixIt});
  }
  const SourceManager *SM = nullptr;

private:
  std::vector<RecordedDiag> &Out;
};

/// The fixture. Set LangOpts and Target before the first use of PP().
class PreprocessorFixture {
public:
  PreprocessorFixture() : PreprocessorFixture(nullptr, nullptr) {}
  /// Files are added to Memory (a fresh one when null); the file manager
  /// reads them through View when one is given.
  PreprocessorFixture(
      oxil::IntrusiveRefCntPtr<oxil::vfs::InMemoryFileSystem> Memory,
      oxil::IntrusiveRefCntPtr<oxil::vfs::FileSystem> View)
      : FS(Memory ? Memory
                  : oxil::IntrusiveRefCntPtr<oxil::vfs::InMemoryFileSystem>(
                        new oxil::vfs::InMemoryFileSystem())),
        FileMgr(FileSystemOptions(),
                View ? View
                     : oxil::IntrusiveRefCntPtr<oxil::vfs::FileSystem>(FS)),
        Diags(oxil::IntrusiveRefCntPtr<DiagnosticIDs>(new DiagnosticIDs),
              oxil::IntrusiveRefCntPtr<DiagnosticOptions>(
                  new DiagnosticOptions),
              new RecordingConsumer(Recorded)),
        SM(Diags, FileMgr) {
    static_cast<RecordingConsumer *>(Diags.getClient())->SM = &SM;
  }
  PreprocessorFixture(const PreprocessorFixture &) = delete;
  PreprocessorFixture &operator=(const PreprocessorFixture &) = delete;

  /// The preprocessor, made on first use from the current options.
  Preprocessor &PP() {
    if (!ThePP) {
      Identifiers = std::make_unique<IdentifierTable>(LangOpts);
      ThePP = std::make_unique<Preprocessor>(Diags, LangOpts, SM, HS(),
                                             *Identifiers);
      ThePP->setTargetInfo(Target);
    }
    return *ThePP;
  }

  /// Adds a file to the in-memory file system.
  void addFile(const std::string &Path, const std::string &Text) {
    FS->addFile(Path, 0,
                std::move(*oxil::MemoryBuffer::getMemBufferCopy(Text, Path)));
  }

  /// Makes Text the main file and returns its start.
  SourceLocation setMainText(const std::string &Text) {
    FileID FID = SM.createFileID(
        std::move(*oxil::MemoryBuffer::getMemBufferCopy(Text, "main.c")));
    SM.setMainFileID(FID);
    return SM.getLocForStartOfFile(FID);
  }

  /// The raw tokens of the main file, end of file left out.
  std::vector<Token> rawTokens() {
    FileID FID = SM.getMainFileID();
    Lexer L(FID, *SM.getBuffer(FID), SM, LangOpts);
    std::vector<Token> Tokens;
    Token Tok;
    for (;;) {
      L.LexFromRawLexer(Tok);
      if (Tok.is(tok::end_of_file))
        return Tokens;
      Tokens.push_back(Tok);
    }
  }

  /// Makes the file Path of the file system the main file.
  bool setMainFile(const std::string &Path) {
    auto File = FileMgr.getFile(Path);
    if (!File)
      return false;
    SM.setMainFileID(SM.createFileID(*File, SourceLocation(), SrcMgr::C_User));
    return true;
  }

  /// Preprocesses Text as the main file to its end and spells the tokens:
  /// a line break before each token that starts a line (but the first), a
  /// blank before one with leading space.
  std::string preprocess(const std::string &Text) {
    setMainText(Text);
    return preprocessMain();
  }

  /// Preprocesses the main file as preprocess does; an annotation token
  /// is spelled as "[kind module]".
  std::string preprocessMain() {
    Preprocessor &P = PP();
    if (P.EnterMainSourceFile())
      return "<cannot enter>";
    std::string Out;
    Token Tok;
    for (bool First = true;; First = false) {
      P.Lex(Tok);
      if (Tok.is(tok::end_of_file))
        return Out;
      if (!First && Tok.isAtStartOfLine())
        Out += '\n';
      else if (!First && Tok.hasLeadingSpace())
        Out += ' ';
      // Tokens made without text (the parentheses a repaired call gets)
      // are shown by their kind.
      if (Tok.isAnnotation()) {
        std::string Name = tok::getTokenName(Tok.getKind());
        Out += "[" + Name.substr(sizeof("annotation_") - 1);
        if (auto *M = static_cast<Module *>(Tok.getAnnotationValue()))
          Out += " " + M->getFullModuleName();
        Out += "]";
        continue;
      }
      const char *Punct = tok::getPunctuatorSpelling(Tok.getKind());
      if (Tok.getLength() == 0 && Punct)
        Out += Punct;
      else
        Out += P.getSpelling(Tok);
    }
  }

  /// Turns on a diagnostic that is off by default.
  void enable(unsigned DiagID) {
    Diags.setSeverity(DiagID, diag::Severity::Warning, SourceLocation());
  }

  /// The recorded diagnostics' texts, one per line.
  std::string diagTexts() const {
    std::string Out;
    for (const RecordedDiag &D : Recorded)
      Out += D.Message + "\n";
    return Out;
  }

  /// The header search, made on first use from the current options.
  HeaderSearch &HS() {
    if (!TheHS)
      TheHS = std::make_unique<HeaderSearch>(HSOpts, SM, Diags, LangOpts,
                                             &Target);
    return *TheHS;
  }
  ModuleMap &MMap() { return HS().getModuleMap(); }

  /// Adds the directory Path (which must exist) to the search list.
  void addSearchDir(const std::string &Path, bool IsAngled,
                    SrcMgr::CharacteristicKind Kind = SrcMgr::C_User,
                    bool IsFramework = false) {
    auto Dir = FileMgr.getDirectoryRef(Path);
    if (!Dir) {
      oxil::consumeError(Dir.takeError());
      ADD_FAILURE() << "no directory " << Path;
      return;
    }
    HS().AddSearchPath(DirectoryLookup(*Dir, Kind, IsFramework), IsAngled);
  }
  /// Adds the header map in file Path to the search list.
  void addHeaderMap(const std::string &Path, bool IsAngled,
                    bool IsIndexHeaderMap = false) {
    auto File = FileMgr.getFile(Path);
    if (!File) {
      ADD_FAILURE() << "no file " << Path;
      return;
    }
    HeaderMaps.push_back(HeaderMap::Create(*File, FileMgr));
    HS().AddSearchPath(
        DirectoryLookup(HeaderMaps.back().get(), SrcMgr::C_User,
                        IsIndexHeaderMap),
        IsAngled);
  }
  const DirectoryEntry *dir(const std::string &Path) {
    auto Dir = FileMgr.getDirectory(Path);
    return Dir ? *Dir : nullptr;
  }
  const FileEntry *file(const std::string &Path) {
    auto File = FileMgr.getFile(Path);
    return File ? *File : nullptr;
  }

  LangOptions LangOpts;
  TargetInfo Target;
  std::shared_ptr<HeaderSearchOptions> HSOpts =
      std::make_shared<HeaderSearchOptions>();
  std::vector<RecordedDiag> Recorded;
  oxil::IntrusiveRefCntPtr<oxil::vfs::InMemoryFileSystem> FS;
  FileManager FileMgr;
  DiagnosticsEngine Diags;
  SourceManager SM;
  std::unique_ptr<IdentifierTable> Identifiers;
  std::unique_ptr<Preprocessor> ThePP;
  std::vector<std::unique_ptr<HeaderMap>> HeaderMaps;
  std::unique_ptr<HeaderSearch> TheHS;
};

/// A table row of the preprocessor's tests: the input text, the spelled
/// output and the diagnostics' texts, one per line.
struct PPRow {
  const char *Name;
  const char *Input;
  const char *Output;
  const char *Diags;
};

/// Preprocesses each row in a fresh fixture from Make, with the warnings in
/// Enabled turned on, and compares output and diagnostics.
template <typename MakeFixture>
void checkRows(const PPRow *Rows, size_t N, MakeFixture Make,
               std::initializer_list<unsigned> Enabled) {
  for (size_t I = 0; I != N; ++I) {
    const PPRow &R = Rows[I];
    SCOPED_TRACE(R.Name);
    auto F = Make();
    for (unsigned ID : Enabled)
      F->enable(ID);
    EXPECT_EQ(R.Output, F->preprocess(R.Input));
    EXPECT_EQ(R.Diags, F->diagTexts());
  }
}

/// Runs rows in plain fixtures whose language options come from a preset and
/// modifiers.
inline void runRows(const PPRow *Rows, size_t N, lextest::Preset P,
                    unsigned Mods = lextest::None,
                    std::initializer_list<unsigned> Enabled = {}) {
  checkRows(Rows, N, [&] {
    auto F = std::make_unique<PreprocessorFixture>();
    F->LangOpts = lextest::makeOptions(P, Mods);
    return F;
  }, Enabled);
}

/// A static table as the pointer and count the row runners take.
#define ROWS(R) R, sizeof(R) / sizeof(R[0])

} // namespace pptest
} // namespace quorl

#endif
