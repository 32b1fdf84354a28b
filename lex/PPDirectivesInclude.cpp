//===- PPDirectivesInclude.cpp - #include and its relatives ---------------===//
//
// #include, #include_next, #import and #__include_macros, and the common
// handler that header-unit imports share: spelling the name, finding the
// file through header search with recovery and typo correction, deciding
// whether to enter it, import its module or skip it, the letter-case check
// of the spelled path, the include-depth limit, and entering the file (as
// its submodule when it belongs to the module being built).
//
//===----------------------------------------------------------------------===//

#include "lex/Preprocessor.h"

#include "basic/FileManager.h"
#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "basic/TargetInfo.h"
#include "lex/CharInfo.h"
#include "lex/HeaderSearch.h"
#include "lex/Lexer.h"
#include "support/Path.h"
#include "support/SmallString.h"
#include "support/StringExtras.h"

#include <algorithm>

using namespace oxil;

namespace quorl {

namespace sys_path = oxil::sys::path;

namespace {
/// What an include does with the file it found.
enum class IncludeAction {
  // Also the starting state: HandleHeaderIncludeOrImport begins here and moves away only when a
  // limit, a module import or header search gives a reason.
  Enter = 0,        // lex the file
  // Chosen when the module loader delivers the module, and also when header search sees no need to
  // read the file again but it belongs to a module.
  Import = 1,       // import its module instead
  // Reported to the observer through IncludeSkipped, and handed back as SkippedModuleImport if a
  // module is known, which is what separates it from LimitReached.
  Skip = 2,         // the file is known to add nothing
  // Set for single-file parsing, and for files already included once after the depth limit was
  // hit. Neither module import nor ShouldEnterIncludeFile is tried in this state.
  LimitReached = 3, // enter no further file
};

/// The deepest include stack a file may still be entered on.
constexpr size_t MaxIncludeStackDepth = 199;

/// The C, C++ and POSIX header names whose case mismatch is worth a
/// warning even in system headers.
const char *const StandardHeaders[] = {
    // C.
    "assert.h", "complex.h", "ctype.h", "errno.h", "fenv.h", "float.h",
    "inttypes.h", "iso646.h", "limits.h", "locale.h", "math.h", "setjmp.h",
    "signal.h", "stdalign.h", "stdarg.h", "stdatomic.h", "stdbool.h",
    "stddef.h", "stdint.h", "stdio.h", "stdlib.h", "stdnoreturn.h",
    "string.h", "tgmath.h", "threads.h", "time.h", "uchar.h", "wchar.h",
    "wctype.h",
    // C++ with the c prefix.
    "cassert", "ccomplex", "cctype", "cerrno", "cfenv", "cfloat", "cinttypes",
    "ciso646", "climits", "clocale", "cmath", "csetjmp", "csignal",
    "cstdalign", "cstdarg", "cstdbool", "cstddef", "cstdint", "cstdio",
    "cstdlib", "cstring", "ctgmath", "ctime", "cuchar", "cwchar", "cwctype",
    // Other C++.
    "algorithm", "fstream", "list", "regex", "thread", "array", "functional",
    "locale", "scoped_allocator", "tuple", "atomic", "future", "map", "set",
    "type_traits", "bitset", "initializer_list", "memory", "shared_mutex",
    "typeindex", "chrono", "iomanip", "mutex", "sstream", "typeinfo",
    "codecvt", "ios", "new", "stack", "unordered_map", "complex", "iosfwd",
    "numeric", "stdexcept", "unordered_set", "condition_variable", "iostream",
    "ostream", "streambuf", "utility", "deque", "istream", "queue", "string",
    "valarray", "exception", "iterator", "random", "strstream", "vector",
    "forward_list", "limits", "ratio", "system_error",
    // POSIX.
    "aio.h", "arpa/inet.h", "cpio.h", "dirent.h", "dlfcn.h", "fcntl.h",
    "fmtmsg.h", "fnmatch.h", "ftw.h", "glob.h", "grp.h", "iconv.h",
    "langinfo.h", "libgen.h", "monetary.h", "mqueue.h", "ndbm.h", "net/if.h",
    "netdb.h", "netinet/in.h", "netinet/tcp.h", "nl_types.h", "poll.h",
    "pthread.h", "pwd.h", "regex.h", "sched.h", "search.h", "semaphore.h",
    "spawn.h", "strings.h", "stropts.h", "sys/ipc.h", "sys/mman.h",
    "sys/msg.h", "sys/resource.h", "sys/select.h", "sys/sem.h", "sys/shm.h",
    "sys/socket.h", "sys/stat.h", "sys/statvfs.h", "sys/time.h",
    "sys/times.h", "sys/types.h", "sys/uio.h", "sys/un.h", "sys/utsname.h",
    "sys/wait.h", "syslog.h", "tar.h", "termios.h", "trace.h", "ulimit.h",
    "unistd.h", "utime.h", "utmpx.h", "wordexp.h",
};
// Ties the table to its per-group totals, 29 + 26 + 54 + 58 = 167, so an entry added or dropped by
// accident stops the build. Change the number and the message together with the table.
static_assert(sizeof(StandardHeaders) / sizeof(StandardHeaders[0]) == 167,
              "29 C, 26 c-prefixed, 54 C++ and 58 POSIX headers");

/// Whether Include names a standard header (or any boost header).
bool isStandardHeaderName(StringRef Include) {
  // The path iterator is dereferenced at once, so an empty name must be kept away from it.
  if (!Include.empty()) {
    // Only the first path component counts: "Boost/any.hpp" gives "Boost" and matches without
    // regard to case, while "my/boost/any.hpp" gives "my" and goes on to the table.
    StringRef First = *sys_path::begin(Include);
    if (First.equals_lower("boost"))
      return true;
  }
  // The longest table entry, "condition_variable", has 18 characters. Anything longer cannot
  // match, and this bound is also what keeps the copy loop inside Lowered. A longer table entry
  // needs both this limit and the array size raised.
  if (Include.size() > 18)
    return false;
  char Lowered[19];
  for (size_t I = 0; I != Include.size(); ++I) {
    char C = Include[I];
    // The table holds plain ASCII only, so a name with any byte of 0x80 or above cannot match. The
    // cast matters where char is signed, since such bytes would otherwise compare as negative.
    if (static_cast<unsigned char>(C) >= 0x80)
      return false;
    // Backslashes count as slashes, so "SYS\Types.h" is lowered to "sys/types.h" and found.
    if (C == '\\')
      C = '/';
    Lowered[I] = toLower(C);
  }
  // Lowered has no terminating null, so the length has to be passed along.
  StringRef Name(Lowered, Include.size());
  for (const char *H : StandardHeaders)
    if (Name == H)
      return true;
  return false;
}
} // namespace

//===----------------------------------------------------------------------===//
// The directives
//===----------------------------------------------------------------------===//

void Preprocessor::HandleIncludeDirective(SourceLocation HashLoc,
                                          Token &IncludeTok,
                                          const DirectoryLookup *LookupFrom,
                                          const FileEntry *LookupFromFile) {
  // 1.
  Token FilenameTok;
  // A true result means no usable name token was produced, and the directive is given up here
  // without a further message from this method.
  if (LexHeaderName(FilenameTok))
    return;

  // 2.
  if (FilenameTok.isNot(tok::header_name)) {
    Diag(FilenameTok.getLocation(), diag::err_pp_expects_filename);
    // If the offending token already is the end of the directive, discarding would run on into the
    // next line.
    if (FilenameTok.isNot(tok::end_of_directive))
      DiscardUntilEndOfDirective();
    return;
  }

  // 3. An empty macro after the name is allowed.
  std::string DirName = IncludeTok.getIdentifierInfo()->getName().str();
  SourceLocation EndLoc =
      CheckEndOfDirective(DirName.c_str(), /*EnableMacros=*/true);

  // 4.
  ImportAction Action = HandleHeaderIncludeOrImport(
      HashLoc, IncludeTok, FilenameTok, EndLoc, LookupFrom, LookupFromFile);
  // Where a file was entered or skipped the handler has already done the work. Only the module
  // results need a token here, so that the parser learns of the module at this place in the token
  // stream.
  switch (Action.Kind) {
  // The handler has already entered the file by now, so this token is pushed on top of it and is
  // read before the header's first token.
  case ImportAction::ModuleBegin:
    EnterAnnotationToken(SourceRange(HashLoc, EndLoc),
                         tok::annotation_module_begin, Action.ModuleForHeader);
    break;
  case ImportAction::ModuleImport:
    EnterAnnotationToken(SourceRange(HashLoc, EndLoc),
                         tok::annotation_module_include,
                         Action.ModuleForHeader);
    break;
  case ImportAction::None:
  case ImportAction::SkippedModuleImport:
    break;
  }
}

// Works out where an include_next search starts. At most one result is set: Lookup is the first
// search entry to try, LookupFromFile a file that must be found again before the search goes on.
// With both null the lookup runs like that of a plain include.
void Preprocessor::getIncludeNextStart(SourceLocation DirectiveLoc,
                                       const DirectoryLookup *&Lookup,
                                       const FileEntry *&LookupFromFile) {
  // TopSearchEntry is the list entry the current file was found in, or null if it was not found
  // through the list.
  Lookup = TopSearchEntry;
  LookupFromFile = nullptr;
  if (isInPrimaryFile() && LangOpts.HeaderFileInput) {
    // A header given as the main file includes as any header does.
  } else if (isInPrimaryFile()) {
    Lookup = nullptr;
    Diag(DirectiveLoc, diag::pp_include_next_in_primary);
  } else if (TopEnteredModule) {
    // A module's header was not found by walking the list: find it again
    // and go on after it.
    Lookup = nullptr;
    // LookupFile walks the list to this file and continues behind it. Without a file lexer it
    // stays null and the search starts from the beginning.
    if (PreprocessorLexer *L = getCurrentFileLexer())
      LookupFromFile = SM.getFileEntryForID(L->getFileID());
  } else if (!Lookup) {
    Diag(DirectiveLoc, diag::pp_include_next_absolute_path);
  } else {
    // Starts one entry behind the current file's own, so a wrapper header found in entry 2
    // searches from entry 3 and does not find itself again.
    ++Lookup;
  }
}

void Preprocessor::HandleIncludeNextDirective(SourceLocation HashLoc,
                                              Token &IncludeNextTok) {
  // Reported as an extension on each use, before any message about where the search starts.
  Diag(IncludeNextTok, diag::ext_pp_include_next_directive);
  const DirectoryLookup *Lookup;
  const FileEntry *LookupFromFile;
  getIncludeNextStart(IncludeNextTok.getLocation(), Lookup, LookupFromFile);
  HandleIncludeDirective(HashLoc, IncludeNextTok, Lookup, LookupFromFile);
}

// In Microsoft compatibility mode outside Objective-C the directive is refused, and the rest of
// the line is dropped so that its tokens do not reach the parser.
void Preprocessor::HandleMicrosoftImportDirective(Token &Tok) {
  Diag(Tok, diag::err_pp_import_directive_ms);
  DiscardUntilEndOfDirective();
}

void Preprocessor::HandleImportDirective(SourceLocation HashLoc,
                                         Token &ImportTok) {
  if (!LangOpts.ObjCSource) {
    if (LangOpts.MicrosoftCompatibility)
      return HandleMicrosoftImportDirective(ImportTok);
    Diag(ImportTok, diag::ext_pp_import_directive);
  }
  // The once-only behaviour is not set up here: the common handler recognises the import keyword
  // on the token and passes EnterOnce to header search.
  HandleIncludeDirective(HashLoc, ImportTok);
}

void Preprocessor::HandleIncludeMacrosDirective(SourceLocation HashLoc,
                                                Token &IncludeMacrosTok) {
  // The directive is accepted only from the built-in predefines buffer, recognised by its name.
  // Elsewhere the token-dropping loop below would swallow user code up to the next "##".
  if (SM.getBufferName(IncludeMacrosTok.getLocation()) != "<built-in>") {
    Diag(IncludeMacrosTok, diag::err_pp_include_macros_out_of_predefines);
    DiscardUntilEndOfDirective();
    return;
  }
  HandleIncludeDirective(HashLoc, IncludeMacrosTok);
  // Only the macros of the file are wanted: its tokens go, up to the "##"
  // the predefines put after the directive.
  Token TmpTok;
  // Lexing is what carries out the macro definitions in the entered file, so the tokens must be
  // read and not just skipped. The end-of-file test stops the loop if the "##" never comes.
  do
    Lex(TmpTok);
  while (TmpTok.isNot(tok::hash_hash) && TmpTok.isNot(tok::end_of_file));
}

//===----------------------------------------------------------------------===//
// Names and lookups
//===----------------------------------------------------------------------===//

bool Preprocessor::GetIncludeFilenameSpelling(SourceLocation Loc,
                                              StringRef &Buffer) {
  assert(!Buffer.empty() && "a header name has delimiters");
  bool IsAngled;
  char Close;
  if (Buffer.front() == '<') {
    IsAngled = true;
    Close = '>';
  } else if (Buffer.front() == '"') {
    IsAngled = false;
    Close = '"';
  } else {
    Diag(Loc, diag::err_pp_expects_filename);
    Buffer = StringRef();
    return false;
  }
  // The size test covers a lone delimiter: a single '"' is its own front and back and would
  // otherwise pass as closed.
  if (Buffer.size() < 2 || Buffer.back() != Close) {
    Diag(Loc, diag::err_pp_expects_filename);
    Buffer = StringRef();
    return IsAngled;
  }
  if (Buffer.size() <= 2) {
    Diag(Loc, diag::err_pp_empty_filename);
    Buffer = StringRef();
    return IsAngled;
  }
  Buffer = Buffer.substr(1, Buffer.size() - 2);
  return IsAngled;
}

bool Preprocessor::wantsModuleLookup() const {
  // Module maps found beside headers only change what an include does
  // when modules are in use.
  return LangOpts.ModuleSemantics || LangOpts.ModuleBuildKind != 0 ||
         LangOpts.LocalSubmoduleVisibility || LangOpts.ModuleUsesDeclared;
}

// Finds the module that the code at Loc belongs to: outside the main file through the header
// containing it, otherwise through the name of the module being built. Null means that no module
// is involved.
Module *Preprocessor::getModuleForLocation(SourceLocation Loc) {
  if (!SM.isInMainFile(Loc)) {
    // A name that came from a macro is charged to the file where the macro was expanded, not to
    // the one that defined it.
    FileID IDOfIncl = SM.getFileID(SM.getExpansionLoc(Loc));
    if (const FileEntry *EntryOfIncl = SM.getFileEntryForID(IDOfIncl))
      return Headers.findModuleForHeader(EntryOfIncl).getModule();
  }
  if (LangOpts.CurrentModuleName.empty())
    return nullptr;
  return Headers.lookupModule(LangOpts.CurrentModuleName);
}

Optional<FileEntryRef> Preprocessor::LookupFile(
    SourceLocation FilenameLoc, StringRef Filename, bool isAngled,
    const DirectoryLookup *FromDir, const FileEntry *FromFile,
    const DirectoryLookup *&CurDir, SmallVectorImpl<char> *SearchPath,
    SmallVectorImpl<char> *RelativePath,
    ModuleMap::KnownHeader *SuggestedModule, bool *IsMapped,
    bool *IsFrameworkFound, bool SkipCache) {
  // 1.
  Module *RequestingModule = getModuleForLocation(FilenameLoc);
  bool RequestingModuleIsModuleInterface = !SM.isInMainFile(FilenameLoc);

  // 2. The files a quoted name is looked up beside.
  SmallVector<std::pair<const FileEntry *, const DirectoryEntry *>, 16>
      Includers;
  bool BuildSystemModule = false;
  // A search with a start point, as for include_next, gets no includers. A quoted name is then not
  // looked up beside the current file, which could find that same file again.
  if (!FromDir && !FromFile) {
    FileID FID;
    if (PreprocessorLexer *L = getCurrentFileLexer())
      FID = L->getFileID();
    const FileEntry *FileEnt = SM.getFileEntryForID(FID);
    if (FileEnt) {
      // The usual case: the file being read, with its own directory.
      Includers.push_back({FileEnt, FileEnt->getDir()});
    } else if (FID == SM.getMainFileID() && MainFileDirectory) {
      Module *CurrentModule = getCurrentModule();
      // The main buffer has no file behind it here, so only its directory is known. The module's
      // system flag is kept for the final lookup in step 5.
      Includers.push_back({nullptr, MainFileDirectory});
      BuildSystemModule = CurrentModule && CurrentModule->IsSystem;
    } else if ((FileEnt = SM.getFileEntryForID(SM.getMainFileID()))) {
      if (auto Dot = getFileManager().getDirectory("."))
        Includers.push_back({FileEnt, *Dot});
    }
    if (LangOpts.MicrosoftCompatibility && !isAngled) {
      // Microsoft mode also searches beside each file on the include stack, innermost first. The
      // order matters because Includers is searched as a sequence, and stack entries that are not
      // file lexers are passed over.
      for (size_t I = IncludeMacroStack.size(); I != 0; --I) {
        const IncludeStackInfo &Entry = IncludeMacroStack[I - 1];
        if (!isFileLexer(Entry))
          continue;
        if (const FileEntry *FE =
                SM.getFileEntryForID(Entry.SavedSourceLexer->getFileID()))
          Includers.push_back({FE, FE->getDir()});
      }
    }
  }

  // 3.
  CurDir = TopSearchEntry;

  // 4. Walk the list until the start file itself turns up; go on after it.
  if (FromFile) {
    // Each round restarts one entry behind the last hit. If the first hit is another file in entry
    // 1 and the second is FromFile in entry 3, the real search starts at entry 4. If FromFile
    // never turns up, FromDir stays as passed in.
    const DirectoryLookup *TmpFromDir = nullptr;
    const DirectoryLookup *TmpCurDir = CurDir;
    while (Optional<FileEntryRef> FE = Headers.LookupFile(
               Filename, FilenameLoc, isAngled, TmpFromDir, TmpCurDir,
               Includers, SearchPath, RelativePath, RequestingModule,
               SuggestedModule, nullptr, nullptr, SkipCache)) {
      // A hit outside the search list has no entry to go on after.
      if (!TmpCurDir)
        break;
      TmpFromDir = TmpCurDir + 1;
      if (&FE->getFileEntry() == FromFile) {
        FromDir = TmpFromDir;
        CurDir = TmpCurDir;
        break;
      }
    }
  }

  // Applied to whichever lookup succeeds, so a header found as a subframework gets the same module
  // checks as one from the search list. Nothing is checked when the caller asked for no module or
  // for assembler input.
  auto checkInclusion = [&](const FileEntryRef &FE) {
    if (SuggestedModule && !LangOpts.AssemblerPreprocessing)
      Headers.getModuleMap().diagnoseHeaderInclusion(
          RequestingModule, RequestingModuleIsModuleInterface, FilenameLoc,
          Filename, &FE.getFileEntry());
  };

  // 5.
  Optional<FileEntryRef> FE = Headers.LookupFile(
      Filename, FilenameLoc, isAngled, FromDir, CurDir, Includers, SearchPath,
      RelativePath, RequestingModule, SuggestedModule, IsMapped,
      IsFrameworkFound, SkipCache, BuildSystemModule);
  if (FE) {
    checkInclusion(*FE);
    return FE;
  }

  // 6. A framework header may name a subframework of the framework.
  auto trySubframework = [&](const PreprocessorLexer *L) {
    if (const FileEntry *CurFileEnt = SM.getFileEntryForID(L->getFileID()))
      FE = Headers.LookupSubframeworkHeader(Filename, CurFileEnt, SearchPath,
                                            RelativePath, RequestingModule,
                                            SuggestedModule);
    return FE.hasValue();
  };
  // The current file is tried first, then the stack from the inside out, so the nearest enclosing
  // framework wins.
  if (isFileLexer(TopFileLexer.get(), TopSourceLexer) &&
      trySubframework(TopSourceLexer)) {
    checkInclusion(*FE);
    return FE;
  }
  for (size_t I = IncludeMacroStack.size(); I != 0; --I) {
    const IncludeStackInfo &Entry = IncludeMacroStack[I - 1];
    if (isFileLexer(Entry) && trySubframework(Entry.SavedSourceLexer)) {
      checkInclusion(*FE);
      return FE;
    }
  }

  // 7.
  return None;
}

void Preprocessor::addRecoverySearchPath(const DirectoryLookup &DL,
                                         bool IsAngled) {
  // The list may move as it grows, and the entries the open files were
  // found in point into it: carry them over as indices.
  SmallVector<const DirectoryLookup **, 16> Entries;
  // Addresses of the pointers are gathered, not the pointers themselves, so the last loop can
  // write the new positions straight back into the preprocessor's state.
  Entries.push_back(&TopSearchEntry);
  for (IncludeStackInfo &Info : IncludeMacroStack)
    Entries.push_back(&Info.SavedSearchEntry);
  unsigned Size = Headers.search_dir_size();
  const DirectoryLookup *First = Size ? &Headers.getSearchDir(0) : nullptr;
  // Comparing unrelated pointers with the built-in < is unspecified in C++, while std::less gives
  // a total order. An entry may point outside the list, so the range test needs it.
  std::less<const DirectoryLookup *> Before;
  SmallVector<int, 16> Indices;
  for (const DirectoryLookup **E : Entries) {
    // Null pointers and those outside the list become -1 and are left untouched below.
    bool InList = *E && First && !Before(*E, First) && Before(*E, First + Size);
    Indices.push_back(InList ? static_cast<int>(*E - First) : -1);
  }

  // Must be read before AddSearchPath, which changes the list and its group boundaries. The
  // remapping relies on the new entry landing exactly at this index.
  unsigned InsertAt = IsAngled ? Headers.getFirstSystemIndex()
                               : Headers.getFirstAngledIndex();
  Headers.AddSearchPath(DL, IsAngled);

  // Entries at or behind the insertion point move up by one. With InsertAt 4, index 3 stays 3 and
  // index 4 becomes 5.
  for (size_t I = 0; I != Entries.size(); ++I) {
    if (Indices[I] < 0)
      continue;
    unsigned Idx = static_cast<unsigned>(Indices[I]);
    *Entries[I] = &Headers.getSearchDir(Idx >= InsertAt ? Idx + 1 : Idx);
  }
}

Optional<FileEntryRef> Preprocessor::LookupHeaderIncludeOrImport(
    const DirectoryLookup *&CurDir, StringRef &Filename,
    SourceLocation FilenameLoc, CharSourceRange FilenameRange,
    const Token &FilenameTok, bool &IsFrameworkFound, bool IsImportDecl,
    bool &IsMapped, const DirectoryLookup *LookupFrom,
    const FileEntry *LookupFromFile, StringRef &LookupFilename,
    SmallVectorImpl<char> &RelativePath, SmallVectorImpl<char> &SearchPath,
    ModuleMap::KnownHeader &SuggestedModule, bool isAngled) {
  // Null switches off the module part of the lookup, so SuggestedModule stays empty and the caller
  // treats the header as plain text.
  ModuleMap::KnownHeader *WantModule =
      wantsModuleLookup() ? &SuggestedModule : nullptr;
  // Shared by all attempts, so each retry changes only the spelling, the kind of search or the use
  // of the cache. The two path buffers are filled only when an observer will read them.
  auto lookup = [&](StringRef Name, bool Angled, bool SkipCache) {
    return LookupFile(FilenameLoc, Name, Angled, LookupFrom, LookupFromFile,
                      CurDir, Observer ? &SearchPath : nullptr,
                      Observer ? &RelativePath : nullptr, WantModule,
                      &IsMapped, &IsFrameworkFound, SkipCache);
  };

  // 1.
  Optional<FileEntryRef> File = lookup(LookupFilename, isAngled, false);
  if (File)
    return File;

  // 2. The observer may know a directory that has it.
  if (Observer) {
    SmallString<128> RecoveryPath;
    if (Observer->HeaderMissing(Filename, RecoveryPath)) {
      auto DE = getFileManager().getDirectoryRef(RecoveryPath);
      if (DE) {
        addRecoverySearchPath(DirectoryLookup(*DE, SrcMgr::C_User, false),
                              isAngled);
        // The cache may still hold the failed result from before the directory was added, so this
        // lookup has to go around it.
        File = lookup(LookupFilename, isAngled, /*SkipCache=*/true);
        if (File)
          return File;
      } else {
        // The error object must be consumed even though a missing directory is ignored, because an
        // unhandled one aborts in checked builds.
        consumeError(DE.takeError());
      }
    }
  }

  // 3.
  if (SuppressMissingIncludeError)
    return None;

  // 4. An angled name that only a quoted search finds.
  if (isAngled) {
    // Finding the file this way is still reported as an error, but the file is returned so that
    // compilation goes on and the missing header causes no string of follow-up errors.
    File = lookup(LookupFilename, /*Angled=*/false, false);
    if (File) {
      Diag(FilenameTok, diag::err_pp_file_not_found_angled_include_not_fatal)
          << Filename << IsImportDecl
          << FixItHint::CreateReplacement(FilenameRange,
                                          "\"" + Filename.str() + "\"");
      return File;
    }
  }

  // 5. Stray characters at either end of the name.
  if (LangOpts.IncludeTypoCorrection) {
    // Corrected only narrows the view on Filename and copies nothing. Both ": foo.h " and
    // "../foo.h" shrink to "foo.h", and a name without any alphanumeric character shrinks to
    // nothing and is not looked up.
    StringRef Corrected = Filename;
    while (!Corrected.empty() && !isAlphanumeric(Corrected.front()))
      Corrected = Corrected.drop_front();
    while (!Corrected.empty() && !isAlphanumeric(Corrected.back()))
      Corrected = Corrected.drop_back();
    SmallString<128> NormalizedPath;
    StringRef CorrectedLookup = Corrected;
    if (LangOpts.MicrosoftExtensions) {
      NormalizedPath = Corrected;
      sys_path::native(NormalizedPath);
      CorrectedLookup = NormalizedPath;
    }
    if (!Corrected.empty() && Corrected != Filename) {
      File = lookup(CorrectedLookup, isAngled, false);
      if (File) {
        std::string Hint = isAngled ? "<" + Corrected.str() + ">"
                                    : "\"" + Corrected.str() + "\"";
        Diag(FilenameTok, diag::err_pp_file_not_found_typo_not_fatal)
            << Filename << Corrected
            << FixItHint::CreateReplacement(FilenameRange, Hint);
        // Filename is the caller's variable, so later steps, including the letter-case check, work
        // with the corrected name.
        Filename = Corrected;
        // The normalized text lives in this frame; the corrected name
        // points into the caller's spelling.
        LookupFilename = Corrected;
        return File;
      }
    }
  }

  // 6.
  Diag(FilenameTok, diag::err_pp_file_not_found) << Filename << FilenameRange;
  // The framework exists but lacks the header. "Kit/Sub/A.h" is split at the first slash into
  // framework "Kit" and header "Sub/A.h" for the note.
  if (IsFrameworkFound) {
    size_t SlashPos = Filename.find('/');
    if (SlashPos != StringRef::npos) {
      StringRef FrameworkName = Filename.substr(0, SlashPos);
      const DirectoryEntry *Dir =
          Headers.getCachedFrameworkDirectory(FrameworkName);
      Diag(FilenameTok, diag::note_pp_framework_without_header)
          << Filename.substr(SlashPos + 1) << FrameworkName
          << (Dir ? Dir->getName() : StringRef());
    }
  }
  return None;
}

//===----------------------------------------------------------------------===//
// Modules met by includes
//===----------------------------------------------------------------------===//

bool Preprocessor::isForModuleBuilding(Module *M, StringRef CurrentModule,
                                       StringRef ModuleNameSetting) {
  // With "Foo" as both current module and module name setting, a header of framework module
  // "Foo_Private" loses the 8 characters of "_Private" and counts as part of "Foo". It is then
  // entered as text and not imported.
  StringRef TopLevelName = M->getTopLevelModuleName();
  // A private framework module is built under its public module's name.
  if (M->getTopLevelModule()->IsFramework &&
      CurrentModule == ModuleNameSetting &&
      !CurrentModule.endswith("_Private") && TopLevelName.endswith("_Private"))
    TopLevelName = TopLevelName.drop_back(8);
  return TopLevelName == CurrentModule;
}

// Returns true when the module can not be used, contrary to what the name suggests, and in that
// case has already reported why.
bool Preprocessor::checkModuleIsAvailable(const LangOptions &LangOpts,
                                          const TargetInfo &Target,
                                          DiagnosticsEngine &Diags,
                                          Module *M) {
  Module::Requirement Requirement;
  Module::UnresolvedHeaderDirective MissingHeader;
  Module *ShadowingModule = nullptr;
  if (M->isAvailable(LangOpts, Target, Requirement, MissingHeader,
                     ShadowingModule))
    return false;

  // One reason is reported, in this order: a missing header, a shadowing module, and otherwise the
  // unmet requirement.
  if (MissingHeader.FileNameLoc.isValid()) {
    Diags.Report(MissingHeader.FileNameLoc, diag::err_module_header_missing)
        << MissingHeader.IsUmbrella << MissingHeader.FileName;
  } else if (ShadowingModule) {
    Diags.Report(M->DefinitionLoc, diag::err_module_shadowed) << M->Name;
    Diags.Report(ShadowingModule->DefinitionLoc,
                 diag::note_previous_definition);
  } else {
    Diags.Report(M->DefinitionLoc, diag::err_module_unavailable)
        << M->getFullModuleName() << Requirement.second << Requirement.first;
  }
  return true;
}

void Preprocessor::EnterAnnotationToken(SourceRange Range,
                                        tok::TokenKind Kind,
                                        void *AnnotationVal) {
  // The token stream takes ownership of this one-element array, so it must be on the heap and
  // outlive this call.
  auto Tok = std::make_unique<Token[]>(1);
  Tok[0].startToken();
  Tok[0].setKind(Kind);
  Tok[0].setLocation(Range.getBegin());
  Tok[0].setAnnotationEndLoc(Range.getEnd());
  Tok[0].setAnnotationValue(AnnotationVal);
  // Macro expansion is off because the token is made by the preprocessor and carries a pointer
  // value, not source text.
  EnterTokenStream(std::move(Tok), 1, /*DisableMacroExpansion=*/true,
                   /*IsReinject=*/false);
}

//===----------------------------------------------------------------------===//
// The common handler
//===----------------------------------------------------------------------===//

void Preprocessor::checkIncludePathCase(
    const FileEntry &File, StringRef Filename, StringRef LookupFilename,
    const Token &FilenameTok, CharSourceRange FilenameRange, bool IsMapped,
    bool IsAngled, SrcMgr::CharacteristicKind Kind) {
  StringRef RealPath = File.tryGetRealPathName();
  // A header map may give a file a name unlike its path on disk, and without a real path there is
  // nothing to compare with.
  if (IsMapped || RealPath.empty())
    return;

  // The components as written, in order; an absolute name starts with its
  // root separator.
  SmallVector<StringRef, 16> Parts;
  for (auto I = sys_path::begin(LookupFilename),
            E = sys_path::end(LookupFilename);
       I != E; ++I)
    Parts.push_back(*I);
  // Parts keeps the views into LookupFilename, whose addresses give the offsets used below, while
  // Fixed takes the corrected components.
  SmallVector<StringRef, 16> Fixed(Parts.begin(), Parts.end());

  // Compare from the end; ".." hides the ordinary component before it.
  auto RealI = sys_path::rbegin(RealPath), RealE = sys_path::rend(RealPath);
  // For "Sub/../INC/foo.H" and real path "/src/Inc/foo.h", foo.H and INC are corrected, ".."
  // raises the count to 1 and Sub uses it up without being compared. The suggestion is
  // "Sub/../Inc/foo.h".
  unsigned PendingDotDots = 0;
  bool Changed = false;
  for (size_t K = Parts.size(); K-- > 0;) {
    StringRef C = Parts[K];
    if (C == ".")
      continue;
    if (C == "..") {
      ++PendingDotDots;
      continue;
    }
    if (PendingDotDots) {
      --PendingDotDots;
      continue;
    }
    // The root separator of an absolute name has no partner to correct, and a real path that runs
    // out ends the comparison. Corrections made so far are kept.
    if (RealI == RealE || (K == 0 && sys_path::is_separator(C.front())))
      break;
    StringRef R = *RealI;
    ++RealI;
    if (C == R)
      continue;
    // A difference beyond letter case may come from a symbolic link, so the check gives up without
    // a warning, even if later components had been corrected.
    if (!C.equals_lower(R))
      return;
    Fixed[K] = R;
    Changed = true;
  }
  if (!Changed)
    return;

  // The corrected spelling keeps the separators the user wrote.
  std::string Path(1, IsAngled ? '<' : '"');
  for (size_t K = 0; K != Parts.size(); ++K) {
    // The offset is measured in LookupFilename but used on Filename. This needs both to have the
    // same length and differ at most in their separators.
    size_t Offset = Parts[K].data() - LookupFilename.data();
    if (K == 0 && sys_path::is_separator(Parts[K].front())) {
      Path += Filename[Offset];
      continue;
    }
    Path += Fixed[K].str();
    size_t After = Offset + Parts[K].size();
    if (K + 1 == Parts.size())
      Path += IsAngled ? '>' : '"';
    else if (After < Filename.size())
      Path += Filename[After];
  }
  // In system headers the stronger warning is kept for standard and boost names only, other
  // mismatches there go to the separate system-path warning.
  bool Loud = Kind == SrcMgr::C_User || isStandardHeaderName(Filename);
  Diag(FilenameTok, Loud ? diag::pp_nonportable_path
                         : diag::pp_nonportable_system_path)
      << Path << FixItHint::CreateReplacement(FilenameRange, Path);
}

Preprocessor::ImportAction Preprocessor::HandleHeaderIncludeOrImport(
    SourceLocation HashLoc, Token &IncludeTok, Token &FilenameTok,
    SourceLocation EndLoc, const DirectoryLookup *LookupFrom,
    const FileEntry *LookupFromFile) {
  // 1.
  SmallString<128> FilenameBuffer;
  StringRef Filename = getSpelling(FilenameTok, FilenameBuffer);
  CharSourceRange FilenameRange = CharSourceRange::getCharRange(
      FilenameTok.getLocation(), FilenameTok.getEndLoc());
  // Still includes the delimiters, as the alias map expects. It is also what the header-unit error
  // prints.
  StringRef OriginalFilename = Filename;
  bool isAngled =
      GetIncludeFilenameSpelling(FilenameTok.getLocation(), Filename);
  if (Filename.empty())
    return ImportAction();
  // An import declaration has no '#', so an invalid HashLoc is how the handler recognises one.
  bool IsImportDecl = HashLoc.isInvalid();
  SourceLocation StartLoc = IsImportDecl ? IncludeTok.getLocation() : HashLoc;

  // 2. A region a pragma opened does not reach into another file.
  if (AuditedRegionStart.isValid()) {
    Diag(StartLoc, diag::err_pp_include_in_arc_cf_code_audited)
        << IsImportDecl;
    Diag(AuditedRegionStart, diag::note_pp_pragma_entered_here);
    // Closing the region after the error keeps later includes from reporting it again.
    setPragmaARCCFCodeAuditedInfo(nullptr, SourceLocation());
  }
  if (AssumeNonNullStart.isValid()) {
    Diag(StartLoc, diag::err_pp_include_in_assume_nonnull) << IsImportDecl;
    Diag(AssumeNonNullStart, diag::note_pp_pragma_entered_here);
    setPragmaAssumeNonNullLoc(SourceLocation());
  }

  // 3.
  if (Headers.HasIncludeAliasMap()) {
    StringRef NewName = Headers.MapHeaderToIncludeAlias(OriginalFilename);
    if (!NewName.empty())
      Filename = NewName;
  }

  // 4.
  SmallString<128> NormalizedPath;
  StringRef LookupFilename = Filename;
  if (LangOpts.MicrosoftExtensions) {
    // The normalised copy is used for lookup while Filename keeps the user's separators for
    // messages and suggested replacements. The buffer lives in this frame because LookupFilename
    // points into it.
    NormalizedPath = Filename;
    sys_path::native(NormalizedPath);
    LookupFilename = NormalizedPath;
  }

  // 5.
  SmallString<1024> SearchPath;
  SmallString<1024> RelativePath;
  ModuleMap::KnownHeader SuggestedModule;
  bool IsMapped = false;
  bool IsFrameworkFound = false;
  const DirectoryLookup *CurDir = nullptr;
  Optional<FileEntryRef> File = LookupHeaderIncludeOrImport(
      CurDir, Filename, FilenameTok.getLocation(), FilenameRange, FilenameTok,
      IsFrameworkFound, IsImportDecl, IsMapped, LookupFrom, LookupFromFile,
      LookupFilename, RelativePath, SearchPath, SuggestedModule, isAngled);

  // 6. Up to the through header nothing is entered.
  if (usingPCHWithThroughHeader() && SkippingToThroughHeader) {
    if (File && isPCHThroughHeader(&File->getFileEntry()))
      SkippingToThroughHeader = false;
    return ImportAction();
  }

  // 7.
  if (File && isRecordingPreamble() &&
      SM.translateFile(&File->getFileEntry()) == SM.getMainFileID()) {
    Diag(FilenameTok.getLocation(),
         diag::err_pp_including_mainfile_in_preamble);
    return ImportAction();
  }

  // 8.
  IncludeAction Action = IncludeAction::Enter;
  if (Settings.SingleFileParse)
    Action = IncludeAction::LimitReached;
  else if (IncludeDepthLimitHit && File &&
      Headers.getFileInfo(&File->getFileEntry()).IncludeCount != 0)
    Action = IncludeAction::LimitReached;
  // From here on SuggestedMod is the module in force. Null means that the header is treated as
  // plain text.
  Module *SuggestedMod = SuggestedModule.getModule();
  if (Action == IncludeAction::Enter && File && SuggestedMod &&
      LangOpts.ModuleSemantics &&
      !isForModuleBuilding(SuggestedMod, LangOpts.CurrentModuleName,
                           LangOpts.ModuleNameSetting)) {
    // 8.1.
    if (checkModuleIsAvailable(LangOpts, getTargetInfo(), Diags,
                               SuggestedMod)) {
      // The availability check has already given the reason, this note adds which include asked
      // for the module.
      Diag(FilenameTok.getLocation(),
           diag::note_implicit_top_level_module_import_here)
          << SuggestedMod->getTopLevelModuleName();
      return ImportAction();
    }

    // 8.2.
    SmallVector<std::pair<IdentifierInfo *, SourceLocation>, 2> Path;
    // Collected from the innermost module outwards and then reversed, so submodule C of A.B yields
    // A, B, C, the order in which the loader resolves names.
    for (Module *Mod = SuggestedMod; Mod; Mod = Mod->Parent)
      Path.push_back({getIdentifierInfo(Mod->Name), FilenameTok.getLocation()});
    std::reverse(Path.begin(), Path.end());

    // 8.3.
    if (!IsImportDecl) {
      std::string PathString;
      for (const auto &Part : Path) {
        if (!PathString.empty())
          PathString += '.';
        PathString += Part.first->getName().str();
      }
      // Null where the language has no import syntax to suggest. The warning is then left out, but
      // the import still takes place.
      const char *ImportWord = LangOpts.ObjCSource ? "@import"
                               : LangOpts.ModuleKeywords ||
                                       LangOpts.CxxStandardModules
                                   ? "import"
                                   : nullptr;
      if (ImportWord) {
        // Selects the directive's name in the warning text, with 0 standing for a plain include.
        unsigned DirKind = 0;
        switch (IncludeTok.getIdentifierInfo()->getPPKeywordID()) {
        case tok::pp_keyword_import:
          DirKind = 1;
          break;
        case tok::pp_keyword_include_next:
          DirKind = 2;
          break;
        case tok::pp_keyword___include_macros:
          DirKind = 3;
          break;
        default:
          break;
        }
        CharSourceRange ReplaceRange(
            SourceRange(HashLoc, FilenameTok.getEndLoc()),
            /*IsTokenRange=*/false);
        Diag(HashLoc, diag::warn_pp_include_as_import)
            << DirKind << PathString
            << FixItHint::CreateReplacement(
                   ReplaceRange,
                   std::string(ImportWord) + " " + PathString + ";");
      }
    }

    // 8.4.
    ModuleLoadResult Imported;
    // Loaded as hidden, made visible only in the last switch with the end of the directive as its
    // location. Without a provider, Imported keeps its default state and the header falls back to
    // text.
    if (Provider)
      Imported = Provider->LoadModule(IncludeTok.getLocation(), Path,
                                      ModuleVisibility::Hidden,
                                      /*IsInclusion=*/true);
    if (Imported) {
      Action = IncludeAction::Import;
      SuggestedMod = Imported.getModule();
    } else if (Imported.isMissingExpected() || !Provider) {
      // Without a module to import the header is read as text.
      SuggestedModule = ModuleMap::KnownHeader();
      SuggestedMod = nullptr;
    } else if (Imported.isConfigMismatch()) {
      // Read as text, still as part of its module.
    } else {
      if (hadModuleLoaderFatalFailure() && TopFileLexer) {
        // Nothing more of this file can be read.
        IncludeTok.startToken();
        // Turns the directive's token into an end-of-file token placed at the end of the buffer,
        // and cutOffLexing stops the lexer from producing more.
        TopFileLexer->FormTokenWithChars(
            IncludeTok, TopFileLexer->getBufferEnd(), tok::end_of_file);
        TopFileLexer->cutOffLexing();
      }
      return ImportAction();
    }
  }

  // 9.
  SrcMgr::CharacteristicKind FileCharacter =
      SM.getFileCharacteristic(FilenameTok.getLocation());
  // The greater value wins, so this depends on the order of the CharacteristicKind enumerators.
  // The including file's kind thereby carries over to a header found in an ordinary directory.
  if (File)
    FileCharacter = std::max(
        static_cast<SrcMgr::CharacteristicKind>(
            Headers.getFileInfo(&File->getFileEntry()).DirectoryCharacteristic),
        FileCharacter);

  // 10.
  bool EnterOnce = IsImportDecl ||
                   IncludeTok.getIdentifierInfo()->getPPKeywordID() ==
                       tok::pp_keyword_import;
  // Even if the text need not be read again, this place may not have seen the module yet, so a
  // modular header is imported and not skipped. Precompiled headers are excepted.
  if (Action == IncludeAction::Enter && File &&
      !Headers.ShouldEnterIncludeFile(*this, &File->getFileEntry(), EnterOnce,
                                      LangOpts.ModuleSemantics, SuggestedMod))
    Action = SuggestedMod && !LangOpts.BuildingPrecompiledHeader
                 ? IncludeAction::Import
                 : IncludeAction::Skip;

  // 11.
  if (!IsImportDecl && Observer) {
    // Also called when no file was found, with a null entry, so an observer must be ready for
    // that. It comes before the early exits below for that reason.
    Observer->IncludeSeen(
        HashLoc, IncludeTok, LookupFilename, isAngled, FilenameRange,
        File ? &File->getFileEntry() : nullptr, SearchPath, RelativePath,
        Action == IncludeAction::Import ? SuggestedMod : nullptr,
        FileCharacter);
    if (Action == IncludeAction::Skip && File)
      Observer->IncludeSkipped(File->getFileEntry(), FilenameTok,
                               FileCharacter);
  }

  // 12.
  if (!File)
    return ImportAction();

  // 13.
  if (IsImportDecl && !SuggestedMod) {
    Diag(FilenameTok, diag::err_header_import_not_header_unit)
        << OriginalFilename << File->getName();
    return ImportAction();
  }

  // 14.
  checkIncludePathCase(File->getFileEntry(), Filename, LookupFilename,
                       FilenameTok, FilenameRange, IsMapped, isAngled,
                       FileCharacter);

  // 15.
  switch (Action) {
  case IncludeAction::Skip:
    if (SuggestedMod)
      return ImportAction(ImportAction::SkippedModuleImport, SuggestedMod);
    return ImportAction();
  case IncludeAction::LimitReached:
    return ImportAction();
  case IncludeAction::Import:
    // Takes effect from the end of the directive, not from its start.
    makeModuleVisible(SuggestedMod, EndLoc);
    // For __include_macros only the macros are wanted, so the module becomes visible but no import
    // token is handed to the parser.
    if (IncludeTok.getIdentifierInfo()->getPPKeywordID() ==
        tok::pp_keyword___include_macros)
      return ImportAction();
    return ImportAction(ImportAction::ModuleImport, SuggestedMod);
  case IncludeAction::Enter:
    break;
  }

  // 16.
  if (IncludeMacroStack.size() == MaxIncludeStackDepth) {
    Diag(FilenameTok, diag::err_pp_include_too_deep);
    IncludeDepthLimitHit = true;
    return ImportAction();
  }
  SourceLocation IncludePos = FilenameTok.getLocation();
  // The include position must lie in a file, so a name that came from a macro uses the end of its
  // expansion.
  if (IncludePos.isMacroID())
    IncludePos = SM.getExpansionRange(IncludePos).getEnd();
  FileID FID =
      SM.createFileID(&File->getFileEntry(), IncludePos, FileCharacter);
  if (FID.isInvalid())
    return ImportAction();
  // A true result means that the file could not be entered, so no submodule may be started for it.
  if (EnterSourceFile(FID, CurDir, FilenameTok.getLocation()))
    return ImportAction();

  // 17.
  if (SuggestedMod) {
    Module *Shadowing = SuggestedMod->getTopLevelModule()->ShadowingModule;
    // Another definition has taken the place of this top-level module, so its headers can not be
    // built as submodules. The file has already been entered and is read without one.
    if (Shadowing) {
      Diag(SuggestedMod->DefinitionLoc,
           diag::err_module_build_shadowed_submodule)
          << SuggestedMod->getFullModuleName();
      Diag(Shadowing->DefinitionLoc, diag::note_previous_definition);
      return ImportAction();
    }
    // A precompiled header reads the named module's headers as text.
    if (LangOpts.BuildingPrecompiledHeader &&
        isForModuleBuilding(SuggestedMod, LangOpts.CurrentModuleName,
                            LangOpts.ModuleNameSetting))
      return ImportAction();
    // Set once the file has been entered. getIncludeNextStart tests it to decide that the current
    // header has to be found again by file and not by search entry.
    TopEnteredModule = SuggestedMod;
    EnterSubmodule(SuggestedMod, EndLoc, /*ForPragma=*/false);
    return ImportAction(ImportAction::ModuleBegin, SuggestedMod);
  }

  // 18.
  return ImportAction();
}

} // namespace quorl
