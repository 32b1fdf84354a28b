//===- PreprocessorLexerStack.cpp - Entering and leaving lexers -----------===//
//
// The include stack of saved lexer states, the token-stream cache, the
// lookahead cache, the ends of files and token streams, and the
// look-ahead for "(" across the stack.
//
//===----------------------------------------------------------------------===//

#include "lex/Preprocessor.h"

#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "lex/HeaderSearch.h"
#include "lex/Lexer.h"
#include "lex/TokenLexer.h"
#include "support/MemoryBuffer.h"

using namespace oxil;

namespace quorl {

//===----------------------------------------------------------------------===//
// The stack
//===----------------------------------------------------------------------===//

void Preprocessor::PushIncludeMacroStack() {
  // The owners are moved, so the record now keeps the suspended file lexer or token stream alive.
  // The raw TopSourceLexer is copied beside them and goes on pointing at the lexer the record
  // owns.
  IncludeMacroStack.push_back(IncludeStackInfo{
      TopKind, TopEnteredModule, std::move(TopFileLexer), TopSourceLexer,
      std::move(TopTokenStream), TopSearchEntry});
  // The moved-from owners are null by themselves; this plain pointer must be cleared by hand, or a
  // macro level would pass for a file level. TopKind, TopEnteredModule and TopSearchEntry keep the
  // outer values until the caller sets them.
  TopSourceLexer = nullptr;
}

// Assigning over TopFileLexer destroys the lexer that was current, so whatever is needed from an
// ending file must be read before the pop.
void Preprocessor::PopIncludeMacroStack() {
  // Info refers into the vector itself, so its fields are taken out before pop_back destroys the
  // record.
  IncludeStackInfo &Info = IncludeMacroStack.back();
  TopKind = Info.SavedKind;
  TopEnteredModule = Info.SavedModule;
  TopFileLexer = std::move(Info.SavedFileLexer);
  TopSourceLexer = Info.SavedSourceLexer;
  TopTokenStream = std::move(Info.SavedTokenStream);
  TopSearchEntry = Info.SavedSearchEntry;
  IncludeMacroStack.pop_back();
}

// A parked lexer still carries the fields of its last stream. Both EnterMacro and EnterTokenStream
// run Init on it before installing it.
std::unique_ptr<TokenLexer> Preprocessor::takeTokenLexer() {
  if (ParkedTokenStreamCount == 0)
    return std::make_unique<TokenLexer>(*this);
  // The count drops first: with three parked, slot 2 is handed out and left null.
  return std::move(ParkedTokenStreams[--ParkedTokenStreamCount]);
}

void Preprocessor::parkTokenLexer(std::unique_ptr<TokenLexer> TL) {
  // Slots 0 to ParkedTokenStreamCount - 1 are filled, so the count is also the index of the next
  // free slot.
  if (ParkedTokenStreamCount < 8)
    ParkedTokenStreams[ParkedTokenStreamCount++] = std::move(TL);
  // With eight parked, the lexer is destroyed here.
}

void Preprocessor::RemoveTopOfLexerStack() {
  assert(!IncludeMacroStack.empty() && "nothing to pop");
  // The stream is parked before the pop, whose assignment to TopTokenStream would destroy it. A
  // caching level owns no lexer and is just popped.
  if (TopTokenStream)
    parkTokenLexer(std::move(TopTokenStream));
  PopIncludeMacroStack();
}

// Derives the kind from the owners instead of a saved record, for the case where a lexer was
// dropped without a pop.
void Preprocessor::recomputeCurLexerKind() {
  if (TopFileLexer)
    TopKind = LexerKind::FileLexer;
  else if (TopTokenStream)
    TopKind = LexerKind::TokenStream;
  else
    TopKind = LexerKind::Caching;
}

bool Preprocessor::EnterMainSourceFile() {
  if (EnterSourceFile(SM.getMainFileID(), nullptr, SourceLocation()))
    return true;
  // Using a precompiled part: the main file is read up to its boundary
  // without handing anything out.
  if (usingPCHWithThroughHeader())
    SkippingToThroughHeader = true;
  if (usingPCHWithPragmaHdrStop())
    SkippingToHdrStop = true;
  // Without a predefines buffer, whose end replays a preamble's open
  // conditionals, they are replayed into the main file right away.
  if (PredefinesFile.isInvalid())
    replayPreambleConditionalStack();
  return false;
}

// Returns true on failure, with the error reported at Loc and the lexer stack unchanged; false
// once the new lexer is current.
bool Preprocessor::EnterSourceFile(FileID FID, const DirectoryLookup *Dir,
                                   SourceLocation Loc) {
  ++FilesEntered;
  // The depth is taken before the push: a file included straight from the main file counts 0, one
  // included from that file counts 1. Saved macro levels count too.
  if (IncludeMacroStack.size() > DeepestIncludeStack)
    DeepestIncludeStack = static_cast<unsigned>(IncludeMacroStack.size());

  bool Invalid = false;
  const MemoryBuffer *InputFile = nullptr;
  // An id fails when it is invalid, when its entry is a macro expansion rather than a file, or
  // when its buffer cannot be had. The invalid id is sorted out first, so that no entry is looked
  // up for it.
  if (FID.isInvalid()) {
    Invalid = true;
  } else {
    const SrcMgr::SLocEntry &Entry = SM.getSLocEntry(FID, &Invalid);
    if (!Invalid && !Entry.isFile())
      Invalid = true;
    if (!Invalid)
      InputFile = SM.getBuffer(FID, Loc, &Invalid);
  }
  if (Invalid || !InputFile) {
    // The recovery buffer only lends its name to the message; its text is not lexed.
    const MemoryBuffer *Recovery = SM.getFakeBufferForRecovery();
    Diag(Loc, diag::err_pp_error_opening_file)
        << Recovery->getBufferIdentifier() << "";
    return true;
  }

  // The completion point keeps its offset but is rebased onto this FileID's start. HandleEndOfFile
  // later compares against CompletionFileStart to know that this file ends the input.
  if (isCodeCompletionEnabled() && CompletionFile == FID) {
    CompletionFileStart = SM.getLocForStartOfFile(FID);
    CompletionLocation =
        CompletionFileStart.getLocWithOffset(static_cast<int>(
            SM.getFileOffset(CompletionLocation)));
  }

  // Ownership of the new lexer passes to TopFileLexer inside the call.
  EnterSourceFileWithLexer(new Lexer(FID, *InputFile, *this), Dir);
  return false;
}

void Preprocessor::EnterSourceFileWithLexer(Lexer *TheLexer,
                                            const DirectoryLookup *Dir) {
  // For the first file nothing is current, so nothing is saved and the stack stays empty.
  // isInPrimaryFile and HandleEndOfFile rely on that to recognize the main file.
  if (TopSourceLexer || TopTokenStream)
    PushIncludeMacroStack();
  TopFileLexer.reset(TheLexer);
  TopSourceLexer = TheLexer;
  TopSearchEntry = Dir;
  TopEnteredModule = nullptr;
  // A pending AfterModuleImport kind outlives the entry; EnterMacro and EnterTokenStream make the
  // same exception.
  if (TopKind != LexerKind::AfterModuleImport)
    TopKind = LexerKind::FileLexer;

  if (Observer && !TheLexer->isPragmaLexer()) {
    SourceLocation Start = TheLexer->getFileLoc();
    Observer->FileTransition(Start, FileChangeReason::EnterFile,
                             SM.getFileCharacteristic(Start), FileID());
  }
}

void Preprocessor::EnterMacro(Token &Tok, SourceLocation ILEnd,
                              MacroInfo *Macro, MacroArgs *Args) {
  // Init may expand arguments through the preprocessor, so it runs while the outer level is still
  // current. The finished stream is installed after the push.
  std::unique_ptr<TokenLexer> TL = takeTokenLexer();
  TL->Init(Tok, ILEnd, Macro, Args);
  PushIncludeMacroStack();
  TopSearchEntry = nullptr;
  TopTokenStream = std::move(TL);
  if (TopKind != LexerKind::AfterModuleImport)
    TopKind = LexerKind::TokenStream;
}

// With OwnsTokens the array passes to this call: it is deleted here once copied into the cache, or
// later by the token lexer's destroy().
void Preprocessor::EnterTokenStream(const Token *Toks, unsigned NumToks,
                                    bool DisableMacroExpansion, bool OwnsTokens,
                                    bool IsReinject) {
  if (TopKind == LexerKind::Caching) {
    // With a, b, c cached and the position at 1, entering x and y gives a, x, y, b, c, so b
    // follows y. DisableMacroExpansion plays no part on this path, because CachingLex hands cached
    // tokens out as they are.
    if (LookaheadPosition < LookaheadTokens.size()) {
      // The new tokens come next, before the cached ones left.
      LookaheadTokens.insert(LookaheadTokens.begin() + LookaheadPosition, Toks,
                             Toks + NumToks);
      if (OwnsTokens)
        delete[] Toks;
      return;
    }
    // The cache is used up, so the stream must go beneath the caching level: that level is taken
    // off, the stream is pushed by the nested call, and caching goes back on top. CachingLex then
    // finds nothing cached and reads the stream.
    if (InCachingLexMode())
      ExitCachingLexMode();
    EnterTokenStream(Toks, NumToks, DisableMacroExpansion, OwnsTokens,
                     IsReinject);
    EnterCachingLexModeUnchecked();
    return;
  }

  std::unique_ptr<TokenLexer> TL = takeTokenLexer();
  TL->Init(Toks, NumToks, DisableMacroExpansion, OwnsTokens, IsReinject);
  PushIncludeMacroStack();
  TopSearchEntry = nullptr;
  TopTokenStream = std::move(TL);
  if (TopKind != LexerKind::AfterModuleImport)
    TopKind = LexerKind::TokenStream;
}

//===----------------------------------------------------------------------===//
// The lookahead cache
//===----------------------------------------------------------------------===//

void Preprocessor::EnterCachingLexMode() {
  // A second caching level must not be stacked on the first, since ExitCachingLexMode pops just
  // one.
  if (InCachingLexMode())
    return;
  EnterCachingLexModeUnchecked();
}

void Preprocessor::EnterCachingLexModeUnchecked() {
  // The push leaves both owners and TopSourceLexer null; a caching level is told by having no
  // lexer of its own.
  PushIncludeMacroStack();
  TopKind = LexerKind::Caching;
}

void Preprocessor::ExitCachingLexMode() {
  if (InCachingLexMode())
    RemoveTopOfLexerStack();
}

void Preprocessor::CachingLex(Token &Result) {
  if (!InCachingLexMode())
    return;

  if (LookaheadPosition < LookaheadTokens.size()) {
    // The mark goes on the copy handed out; the cached token stays as it was lexed.
    Result = LookaheadTokens[LookaheadPosition++];
    Result.setFlag(Token::Replayed);
    return;
  }

  // The caching level has to go first, or Lex would be sent back to this level instead of the real
  // lexer beneath.
  ExitCachingLexMode();
  Lex(Result);

  if (!BacktrackMarks.empty()) {
    // Every token is kept while backtracking may ask for it again.
    EnterCachingLexModeUnchecked();
    // The token just read counts as consumed: with three cached and the position at 3, both become
    // 4. A backtrack then only moves the position back.
    LookaheadTokens.push_back(Result);
    ++LookaheadPosition;
  } else if (LookaheadPosition < LookaheadTokens.size()) {
    // Tokens were entered meanwhile.
    EnterCachingLexModeUnchecked();
  } else {
    // Nothing is left to replay and nobody can go back, so the cache is emptied and caching mode
    // stays off; the lexer beneath remains current.
    LookaheadTokens.clear();
    LookaheadPosition = 0;
  }
}

//===----------------------------------------------------------------------===//
// Where lexing stands
//===----------------------------------------------------------------------===//

bool Preprocessor::isFileLexer(const Lexer *L,
                               const PreprocessorLexer *P) const {
  if (L)
    return !L->isPragmaLexer();
  return P != nullptr;
}

bool Preprocessor::isFileLexer(const IncludeStackInfo &I) const {
  return isFileLexer(I.SavedFileLexer.get(), I.SavedSourceLexer);
}

bool Preprocessor::isInPrimaryFile() const {
  if (isFileLexer(TopFileLexer.get(), TopSourceLexer))
    return IncludeMacroStack.empty();
  // Some record above the bottom one must not be a file.
  assert(!IncludeMacroStack.empty() && "a lexer must be current");
  // Record 0 is left out because it is the main file itself. With a macro expanding inside another
  // macro of the main file the others are token streams and the answer is true; inside a header,
  // the header's record makes it false.
  for (size_t I = 1, E = IncludeMacroStack.size(); I != E; ++I)
    if (isFileLexer(IncludeMacroStack[I]))
      return false;
  return true;
}

PreprocessorLexer *Preprocessor::getCurrentFileLexer() const {
  if (isFileLexer(TopFileLexer.get(), TopSourceLexer))
    return TopSourceLexer;
  // Searches from the innermost saved level outwards, so a macro being expanded in a header yields
  // the header's lexer. Null means no level is a file.
  for (size_t I = IncludeMacroStack.size(); I != 0; --I)
    if (isFileLexer(IncludeMacroStack[I - 1]))
      return IncludeMacroStack[I - 1].SavedSourceLexer;
  return nullptr;
}

// Needs a current file lexer. For a buffer ending in "a\r\n" the result is just after the a; for
// "a\n\n" only one break is dropped, as two equal characters are two line ends.
const char *Preprocessor::getCurLexerEndPos() {
  const char *EndPos = TopFileLexer->getBufferEnd();
  const char *Start = TopFileLexer->getBufferStart();
  // Before one final line break, two bytes for a CR-LF or LF-CR pair.
  if (EndPos != Start && (EndPos[-1] == '\n' || EndPos[-1] == '\r')) {
    --EndPos;
    if (EndPos != Start && (EndPos[-1] == '\n' || EndPos[-1] == '\r') &&
        EndPos[-1] != EndPos[0])
      --EndPos;
  }
  return EndPos;
}

// Called after a pop, it hands the line-start and blank flags of an ended level to the level
// below, which puts them on its next token. A macro that expands to nothing thus does not lose the
// blank before it.
void Preprocessor::PropagateLineStartLeadingSpaceInfo(Token &Result) {
  if (TopTokenStream) {
    TopTokenStream->PropagateLineStartLeadingSpaceInfo(Result);
    return;
  }
  if (TopFileLexer) {
    TopFileLexer->setAtStartOfLinePending(Result.isAtStartOfLine());
    TopFileLexer->setLeadingSpacePending(Result.hasLeadingSpace());
    TopFileLexer->setLeadingEmptyMacroPending(Result.hasLeadingEmptyMacro());
  }
}

//===----------------------------------------------------------------------===//
// Ends
//===----------------------------------------------------------------------===//

/// Forms, at the end position of the current file lexer, the token that
/// tells the client the submodule M was left.
static void formModuleEnd(Lexer &L, const char *EndPos, Token &Result,
                          Module *M) {
  // The lexer is moved to EndPos before the token is formed up to EndPos, so the annotation covers
  // no characters.
  Result.startToken();
  L.setBufferLocation(EndPos);
  L.FormTokenWithChars(Result, EndPos, tok::annotation_module_end);
  Result.setAnnotationEndLoc(Result.getLocation());
  Result.setAnnotationValue(M);
}

void Preprocessor::recordIncludeGuard() {
  const IncludeGuardTracker &Guard = TopSourceLexer->GuardTracker;
  const IdentifierInfo *ControllingMacro = Guard.getGuardMacro();
  // Tokens after the closing #endif spoil the guard.
  if (!ControllingMacro || Guard.getTokensRead())
    return;
  // A buffer without a file entry has nothing to attach a guard to.
  const FileEntry *FE = SM.getFileEntryForID(TopSourceLexer->getFileID());
  if (!FE)
    return;
  Headers.SetFileControllingMacro(FE, ControllingMacro);
  if (MacroInfo *MI = getMacroInfo(ControllingMacro))
    MI->setUsedForHeaderGuard(true);

  // "#ifndef FOO_H" then "#define FOO_HH" looks like a typo in the guard.
  const IdentifierInfo *DefinedMacro = Guard.getDefinedMacro();
  // The typo check needs a different name to have been defined, the guard macro to be still
  // undefined, and the first inclusion of the file, so that repeated includes do not repeat the
  // warning.
  if (!DefinedMacro || DefinedMacro == ControllingMacro ||
      getMacroDefinition(ControllingMacro) ||
      Headers.getFileInfo(FE).IncludeCount != 1)
    return;
  StringRef GuardName = ControllingMacro->getName();
  StringRef DefinedName = DefinedMacro->getName();
  // For FOO_H and FOO_HH the bound is 6 / 2 = 3 and the distance 1, so the warning is given. Names
  // further apart than half the longer one are taken for unrelated macros.
  unsigned Bound = std::max(GuardName.size(), DefinedName.size()) / 2;
  if (GuardName.edit_distance(DefinedName, /*AllowReplacements=*/true,
                              Bound) > Bound)
    return;
  Diag(Guard.getGuardLocation(), diag::warn_pp_header_guard_mismatch)
      << SourceRange(Guard.getGuardLocation()) << ControllingMacro;
  Diag(Guard.getDefinedLocation(), diag::note_pp_define_did_you_mean)
      << DefinedMacro << ControllingMacro
      << FixItHint::CreateReplacement(SourceRange(Guard.getDefinedLocation()),
                                      GuardName);
}

// Returns true when Result holds a token for the client, false when the caller has to lex on from
// the level now current.
bool Preprocessor::HandleEndOfFile(Token &Result, bool IsEndOfMacro) {
  // 1. A module region opened by a pragma must end in its own file.
  bool LeavingSubmodule = TopFileLexer && TopEnteredModule;
  if ((LeavingSubmodule || IncludeMacroStack.empty()) && TopFileLexer &&
      !SubmodulesInProgress.empty() && SubmodulesInProgress.back().ByPragma) {
    Diag(SubmodulesInProgress.back().EntryLocation,
         diag::err_pp_module_begin_without_module_end);
    // Nothing is popped here: the file lexer stays current, so a later request reaches the end
    // again, now with this region closed.
    Module *M = LeaveSubmodule(/*ForPragma=*/true);
    formModuleEnd(*TopFileLexer, getCurLexerEndPos(), Result, M);
    return true;
  }

  // 2.
  if (TopSourceLexer)
    recordIncludeGuard();

  // 3. The regions a pragma opened end with their file.
  if (!IsEndOfMacro && !(TopFileLexer && TopFileLexer->isPragmaLexer()))
    checkRegionsAtEndOfFile();

  // 4. An included file, a pragma string or a token stream ends.
  if (!IncludeMacroStack.empty()) {
    // 4.1. The file of the completion point ends the input.
    if (isCodeCompletionEnabled() && TopSourceLexer &&
        SM.getLocForStartOfFile(TopSourceLexer->getFileID()) ==
            CompletionFileStart) {
      // The end token is formed while the file lexer still exists; then the lexer is dropped
      // without a pop, so reading does not resume in the including file.
      TopFileLexer->setBufferLocation(TopFileLexer->getBufferEnd());
      TopFileLexer->FormTokenWithChars(Result, TopFileLexer->getBufferEnd(),
                                       tok::end_of_file);
      TopFileLexer.reset();
      TopSourceLexer = nullptr;
      recomputeCurLexerKind();
      return true;
    }

    // 4.2. How many file ids the ending file made.
    FileID ExitedFID;
    bool LeavingPredefines = false;
    if (!IsEndOfMacro && TopSourceLexer) {
      // The id is noted now, because the pop below destroys the lexer that knows it. The entry
      // count adds 1 for the file itself, whose entry existed before its lexer recorded the
      // initial count: 10 at the start and 14 at the end make 5.
      ExitedFID = TopSourceLexer->getFileID();
      const SrcMgr::SLocEntry &Entry = SM.getSLocEntry(ExitedFID);
      if (Entry.isFile() && Entry.getFile().getIncludeLoc().isValid())
        SM.setNumCreatedFIDsForFileID(
            ExitedFID, SM.local_sloc_entry_size() -
                           TopSourceLexer->getInitialEntryCount() + 1);
      LeavingPredefines =
          PredefinesFile.isValid() && ExitedFID == PredefinesFile;
    }

    // 4.3.
    if (LeavingSubmodule) {
      // The annotation needs the ending file's lexer and so must be formed before the pop.
      Module *M = LeaveSubmodule(/*ForPragma=*/false);
      formModuleEnd(*TopFileLexer, getCurLexerEndPos(), Result, M);
    }

    // 4.4.
    bool FoundThroughHeader =
        !IsEndOfMacro && ExitedFID.isValid() &&
        creatingPCHWithThroughHeader() &&
        isPCHThroughHeader(SM.getFileEntryForID(ExitedFID));
    if (FoundThroughHeader)
      ThroughHeaderSeen = true;

    // 4.5.
    RemoveTopOfLexerStack();
    PropagateLineStartLeadingSpaceInfo(Result);

    // 4.6.
    if (!IsEndOfMacro && Observer && TopSourceLexer) {
      // TopSourceLexer is the outer file by now, so Loc is where reading resumes, while ExitedFID
      // names the file left.
      SourceLocation Loc = TopSourceLexer->getSourceLocation();
      Observer->FileTransition(Loc, FileChangeReason::ExitFile,
                               SM.getFileCharacteristic(Loc), ExitedFID);
    }

    // 4.7.
    if (LeavingPredefines)
      replayPreambleConditionalStack();

    // 4.8. The precompiled part ends with its through header.
    if (!FoundThroughHeader || !TopSourceLexer ||
        !(isInPrimaryFile() ||
          TopSourceLexer->getFileID() == PredefinesFile))
      return LeavingSubmodule;
  }

  // 5. The main file ends.
  TopFileLexer->setBufferLocation(getCurLexerEndPos());
  // The lexer stands before the final line break, so the end token is empty and lies on the last
  // line of text.
  TopFileLexer->FormTokenWithChars(Result, TopFileLexer->getBufferLocation(),
                                   tok::end_of_file);
  if (isCodeCompletionEnabled() &&
      TopFileLexer->getFileLoc() == CompletionFileStart)
    Result.setLocation(Result.getLocation().getLocWithOffset(-1));
  if (creatingPCHWithThroughHeader() && !ThroughHeaderSeen)
    Diag(Result.getLocation(), diag::err_pp_through_header_not_seen)
        << Settings.ThroughHeader << 0;
  else if (SkippingToThroughHeader)
    Diag(Result.getLocation(), diag::err_pp_through_header_not_seen)
        << Settings.ThroughHeader << 1;
  TopFileLexer.reset();
  TopSourceLexer = nullptr;

  if (TheUnitKind == UnitKind::Complete)
    for (unsigned Raw : UnusedMacroLocations)
      Diag(SourceLocation::getFromRawEncoding(Raw), diag::pp_macro_not_used);
  if (LangOpts.ModuleBuildKind != 0)
    checkUmbrellaHeaders();
  return true;
}

bool Preprocessor::HandleEndOfTokenLexer(Token &Result) {
  assert(TopTokenStream && !TopSourceLexer && "a token stream ends");
  // The store's last slice is given back only if this stream made it; plain arrays and
  // unsubstituted bodies have none. It must happen before HandleEndOfFile, which moves the stream
  // out of TopTokenStream.
  if (!ExpandedTokenSlices.empty() &&
      ExpandedTokenSlices.back().first == TopTokenStream.get())
    removeCachedMacroExpandedTokensOfLastLexer();
  // The stream is parked by the pop in HandleEndOfFile.
  return HandleEndOfFile(Result, true);
}

void Preprocessor::HandleMicrosoftCommentPaste(Token &Tok) {
  // 1. The nearest source lexer reads the rest of its line raw.
  PreprocessorLexer *FoundLexer = nullptr;
  bool LexerWasInPPMode = false;
  // Only saved records are searched, as the current level is the token stream that did the paste.
  for (size_t I = IncludeMacroStack.size(); I != 0; --I) {
    if (PreprocessorLexer *L = IncludeMacroStack[I - 1].SavedSourceLexer) {
      FoundLexer = L;
      break;
    }
  }
  if (FoundLexer) {
    // In directive mode the line break comes back as an end_of_directive token, which is how the
    // skipping below sees the end of the line. The old setting is kept to tell later whether a
    // directive was being read anyway.
    FoundLexer->RawMode = true;
    LexerWasInPPMode = FoundLexer->ParsingDirective;
    FoundLexer->ParsingDirective = true;
  }

  // 2.
  if (!HandleEndOfTokenLexer(Tok))
    Lex(Tok);

  // 3.
  while (Tok.isNot(tok::end_of_directive) && Tok.isNot(tok::end_of_file))
    Lex(Tok);

  // 4.
  if (Tok.is(tok::end_of_file))
    return;
  // Raw mode goes off first. If the line was a directive from the start, the token in Tok is its
  // own end and is returned to finish it.
  assert(FoundLexer && "a directive end needs a lexer");
  FoundLexer->RawMode = false;
  if (LexerWasInPPMode)
    return;
  // The line was ordinary text, so its artificial end is not handed out: directive mode is left
  // and the first token after the line replaces it.
  FoundLexer->ParsingDirective = false;
  Lex(Tok);
}

} // namespace quorl
