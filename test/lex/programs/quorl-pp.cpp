//===- quorl-pp.cpp - Preprocesses one real file ----------------------------===//
//
// A small driver that runs the preprocessor over a file of the real file
// system and prints the token stream, with line markers or (-P) without,
// and the diagnostics on standard error. scripts/realcode-pp runs it over
// installed headers to find faults that the tables of test/lex miss.
//
// Usage: quorl-pp [-x c|c++] [-I DIR] [-isystem DIR] [-D NAME[=VALUE]]
//                 [-U NAME] [-include FILE] [-P] FILE
// Exit status: 0, or 1 when an error was reported, 2 on a bad command line.
//
//===----------------------------------------------------------------------===//

#include "basic/Diagnostic.h"
#include "basic/DiagnosticIDs.h"
#include "basic/FileManager.h"
#include "basic/IdentifierTable.h"
#include "basic/LangOptions.h"
#include "basic/SourceManager.h"
#include "basic/TargetInfo.h"
#include "lex/HeaderSearch.h"
#include "lex/Preprocessor.h"
#include "support/MemoryBuffer.h"
#include "support/SmallString.h"
#include "support/VirtualFileSystem.h"
#include "support/raw_ostream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace quorl;

namespace {

const char *levelName(DiagnosticsEngine::Level L) {
  switch (L) {
  case DiagnosticsEngine::Note:
    return "note";
  case DiagnosticsEngine::Remark:
    return "remark";
  case DiagnosticsEngine::Warning:
    return "warning";
  case DiagnosticsEngine::Error:
    return "error";
  case DiagnosticsEngine::Fatal:
    return "fatal error";
  default:
    return "ignored";
  }
}

/// Prints each diagnostic as file:line:column: level: text.
class PrintingConsumer : public DiagnosticConsumer {
public:
  void ReceiveDiagnostic(DiagnosticsEngine::Level Level,
                         const DiagnosticsEngine &Engine) override {
    if (Level >= DiagnosticsEngine::Error)
      ++Errors;
    oxil::SmallString<128> Text;
    Engine.FormatDiagnostic(Text);
    SourceLocation Loc = Engine.getCurrentDiagLoc();
    if (Loc.isValid() && SM) {
      PresumedLoc P = SM->getPresumedLoc(SM->getExpansionLoc(Loc));
      if (P.isValid())
        oxil::errs() << P.getFilename() << ':' << P.getLine() << ':'
                     << P.getColumn() << ": ";
    }
    oxil::errs() << levelName(Level) << ": " << Text.str() << '\n';
  }
  const SourceManager *SM = nullptr;
  unsigned Errors = 0;
};

struct Options {
  bool Cxx = false;
  bool NoLineMarkers = false;
  std::vector<std::pair<std::string, bool>> Dirs; // path, is system
  std::string Defines;                            // predefines text
  std::string File;
};

int usage(const char *Why) {
  oxil::errs() << "quorl-pp: " << Why << '\n'
               << "usage: quorl-pp [-x c|c++] [-I DIR] [-isystem DIR] "
                  "[-D NAME[=VALUE]] [-U NAME] [-include FILE] [-P] FILE\n";
  return 2;
}

/// Reads the command line into O; false with a message on a bad one.
bool parseArgs(int Argc, char **Argv, Options &O, const char *&Why) {
  for (int I = 1; I < Argc; ++I) {
    std::string A = Argv[I];
    // Options that take a value accept it joined or as the next word.
    auto value = [&](const char *Flag, std::string &Out) {
      size_t N = std::strlen(Flag);
      if (A.compare(0, N, Flag) != 0)
        return false;
      if (A.size() > N) {
        Out = A.substr(N);
        return true;
      }
      if (I + 1 >= Argc) {
        Why = "option wants a value";
        Out.clear();
        return true;
      }
      Out = Argv[++I];
      return true;
    };
    std::string V;
    if (A == "-P") {
      O.NoLineMarkers = true;
    } else if (value("-isystem", V)) {
      O.Dirs.push_back({V, true});
    } else if (value("-include", V)) {
      O.Defines += "#include \"" + V + "\"\n";
    } else if (value("-I", V)) {
      O.Dirs.push_back({V, false});
    } else if (value("-D", V)) {
      size_t Eq = V.find('=');
      if (Eq == std::string::npos)
        O.Defines += "#define " + V + " 1\n";
      else
        O.Defines +=
            "#define " + V.substr(0, Eq) + " " + V.substr(Eq + 1) + "\n";
    } else if (value("-U", V)) {
      O.Defines += "#undef " + V + "\n";
    } else if (value("-x", V)) {
      if (V == "c++")
        O.Cxx = true;
      else if (V != "c")
        Why = "-x takes c or c++";
    } else if (!A.empty() && A[0] == '-') {
      Why = "unknown option";
    } else if (O.File.empty()) {
      O.File = A;
    } else {
      Why = "more than one file";
    }
    if (Why)
      return false;
  }
  if (O.File.empty())
    Why = "no file";
  return !Why;
}

void setLanguage(LangOptions &L, bool Cxx) {
  L.LineComments = 1;
  L.DigraphTokens = 1;
  L.GnuMode = 1;
  L.CStandard1999 = 1;
  L.CStandard2011 = 1;
  L.CStandard2017 = 1;
  if (Cxx) {
    L.CxxSource = 1;
    L.CxxStandard2011 = 1;
    L.CxxStandard2014 = 1;
    L.CxxStandard2017 = 1;
    L.BoolKeywords = 1;
    L.WcharKeyword = 1;
    L.CxxOperatorWords = 1;
    L.CxxExceptions = 1;
  }
}

/// Writes the tokens, keeping each on the line it came from: a line
/// marker where the file changes or the line jumps, line breaks for
/// small steps.
class Printer {
public:
  Printer(Preprocessor &PP, SourceManager &SM, bool Markers)
      : PP(PP), SM(SM), Markers(Markers) {}

  void print(const Token &Tok) {
    PresumedLoc P = SM.getPresumedLoc(SM.getExpansionLoc(Tok.getLocation()));
    bool NewLine = Tok.isAtStartOfLine() || First;
    if (P.isValid() && NewLine)
      moveTo(P);
    else if (!First && (Tok.hasLeadingSpace() || wouldPaste(Tok)))
      Out += ' ';
    if (Tok.isAnnotation()) {
      Out += "[";
      Out += tok::getTokenName(Tok.getKind());
      Out += "]";
    } else {
      const char *Punct = tok::getPunctuatorSpelling(Tok.getKind());
      if (Tok.getLength() == 0 && Punct)
        Out += Punct;
      else
        Out += PP.getSpelling(Tok);
    }
    PrevKind = Tok.getKind();
    First = false;
    if (Out.size() > (1u << 16))
      flush();
  }

  void finish() {
    if (!First)
      Out += '\n';
    flush();
  }

private:
  void moveTo(const PresumedLoc &P) {
    bool SameFile = CurFile == P.getFilename();
    if (SameFile && P.getLine() >= CurLine && P.getLine() - CurLine <= 8) {
      // Without markers a run of blank lines shrinks to one break.
      unsigned Breaks = P.getLine() - CurLine;
      if (!Markers && Breaks > 1)
        Breaks = 1;
      if (!First && Breaks == 0)
        Breaks = 1;
      Out.append(Breaks, '\n');
    } else {
      if (!First)
        Out += '\n';
      if (Markers)
        Out += "# " + std::to_string(P.getLine()) + " \"" +
               P.getFilename() + "\"\n";
    }
    CurFile = P.getFilename();
    CurLine = P.getLine();
    unsigned Col = P.getColumn();
    if (Col > 1)
      Out += ' ';
  }

  /// Whether the token would join the one before it without a blank.
  bool wouldPaste(const Token &Tok) const {
    auto wordLike = [](tok::TokenKind K) {
      return K == tok::identifier || K == tok::raw_identifier ||
             K == tok::numeric_constant || tok::getKeywordSpelling(K);
    };
    return wordLike(PrevKind) && wordLike(Tok.getKind());
  }

  void flush() {
    oxil::outs() << Out;
    Out.clear();
  }

  Preprocessor &PP;
  SourceManager &SM;
  bool Markers;
  bool First = true;
  std::string CurFile;
  unsigned CurLine = 0;
  tok::TokenKind PrevKind = tok::unknown;
  std::string Out;
};

} // namespace

int main(int Argc, char **Argv) {
  Options O;
  const char *Why = nullptr;
  if (!parseArgs(Argc, Argv, O, Why))
    return usage(Why);

  LangOptions LangOpts;
  setLanguage(LangOpts, O.Cxx);
  TargetInfo Target;
  FileManager FileMgr(FileSystemOptions(), oxil::vfs::getRealFileSystem());
  auto *Consumer = new PrintingConsumer;
  DiagnosticsEngine Diags(
      oxil::IntrusiveRefCntPtr<DiagnosticIDs>(new DiagnosticIDs),
      oxil::IntrusiveRefCntPtr<DiagnosticOptions>(new DiagnosticOptions),
      Consumer);
  SourceManager SM(Diags, FileMgr);
  Consumer->SM = &SM;

  auto HSOpts = std::make_shared<HeaderSearchOptions>();
  HeaderSearch HS(HSOpts, SM, Diags, LangOpts, &Target);
  // -I directories come before -isystem ones, each kind in its order.
  std::stable_partition(O.Dirs.begin(), O.Dirs.end(),
                        [](const std::pair<std::string, bool> &D) {
                          return !D.second;
                        });
  for (const auto &D : O.Dirs) {
    auto Dir = FileMgr.getDirectoryRef(D.first);
    if (!Dir) {
      oxil::consumeError(Dir.takeError());
      oxil::errs() << "quorl-pp: no directory " << D.first << '\n';
      return 2;
    }
    HS.AddSearchPath(
        DirectoryLookup(*Dir, D.second ? SrcMgr::C_System : SrcMgr::C_User,
                        false),
        /*IsAngled=*/D.second);
  }

  // The command line's definitions come first in a buffer of their own,
  // which then includes the file, so its directives see them.
  std::string Main = O.Defines + "#include \"" + O.File + "\"\n";
  FileID MainID = SM.createFileID(
      std::move(*oxil::MemoryBuffer::getMemBufferCopy(Main, "<command line>")));
  SM.setMainFileID(MainID);

  IdentifierTable Identifiers(LangOpts);
  Preprocessor PP(Diags, LangOpts, SM, HS, Identifiers);
  PP.setTargetInfo(Target);
  if (PP.EnterMainSourceFile())
    return 1;

  Printer Print(PP, SM, !O.NoLineMarkers);
  Token Tok;
  for (;;) {
    PP.Lex(Tok);
    if (Tok.is(tok::end_of_file))
      break;
    Print.print(Tok);
  }
  Print.finish();
  oxil::outs().flush();
  return Consumer->Errors ? 1 : 0;
}
