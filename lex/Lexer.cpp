//===- Lexer.cpp - The raw lexer of C-family source -----------------------===//
//
// Set-up, the character reader, and the token rules: whitespace, comments,
// punctuators, identifiers, numbers, literals, Unicode and the end of the
// buffer. The static queries are in LexerQueries.cpp.
//
//===----------------------------------------------------------------------===//

#include "lex/Lexer.h"

#include "basic/Diagnostic.h"
#include "basic/DiagnosticIDs.h"
#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "lex/LiteralSupport.h"
#include "lex/Preprocessor.h"
#include "lex/UnicodeCharSets.h"
#include "support/ConvertUTF.h"
#include "support/MemoryBuffer.h"
#include "support/StringExtras.h"

#include <algorithm>
#include <cstring>

using namespace oxil;

namespace quorl {

// Turns the bytes of one buffer into tokens, for a preprocessor or, in raw mode, for a caller
// without one. Lex moves the flags left by earlier calls into the new token, and LexTokenInternal
// dispatches on the first character to a rule that answers with a Step: form a token, token
// formed, no token, directive, or go round again. BufferPtr marks the start of the text being
// lexed while a rule moves its own CurPtr ahead; forming a token or skipping text commits the
// move. The buffer must end in a NUL, where the scans stop.
void Lexer::anchor() {}

//===----------------------------------------------------------------------===//
// Set-up
//===----------------------------------------------------------------------===//

void Lexer::InitLexer(const char *BufStart, const char *BufPtr,
                      const char *BufEnd) {
  // The three pointers lie in one buffer: BufferStart is the base from which location offsets are
  // counted, BufferPtr is where lexing begins, and BufferEnd is the address of the closing NUL.
  // BufPtr may lie beyond BufStart to begin in the middle.
  BufferStart = BufStart;
  BufferPtr = BufPtr;
  BufferEnd = BufEnd;
  // The closing NUL lets the scanning loops run without a bounds test for each byte. A NUL may
  // also occur inside the text, so the rules compare its position with BufferEnd to tell the two
  // apart.
  assert(BufEnd[0] == 0 && "the buffer must end in a NUL");

  // A UTF-8 byte-order mark is no text; it is skipped only at the very
  // start, where an editor would have put it.
  if (BufferStart == BufferPtr && BufEnd - BufStart >= 3 &&
      static_cast<unsigned char>(BufStart[0]) == 0xEF &&
      static_cast<unsigned char>(BufStart[1]) == 0xBB &&
      static_cast<unsigned char>(BufStart[2]) == 0xBF)
    BufferPtr += 3;

  // A fresh lexer stands at the start of a line, so its first token gets AtLineStart and a leading
  // # can open a directive. RawMode is cleared here, so a constructor that wants a raw lexer has
  // to set it after this call.
  Is_PragmaLexer = false;
  CurrentConflictMarkerState = ConflictMarkerKind::None;
  IsAtStartOfLine = true;
  IsAtPhysicalStartOfLine = true;
  HasLeadingSpace = false;
  HasLeadingEmptyMacro = false;
  ParsingDirective = false;
  ReadingFileName = false;
  RawMode = false;
  ExtendedTokenMode = 0;
}

// Makes a raw lexer with no preprocessor behind it: it reports no diagnostics and looks up no
// identifiers. FileLoc must be the location of BufStart, not of BufPtr, because offsets are
// counted from the start.
Lexer::Lexer(SourceLocation FileLoc, const LangOptions &LangOpts,
             const char *BufStart, const char *BufPtr, const char *BufEnd)
    : FileLoc(FileLoc), LangOpts(LangOpts) {
  InitLexer(BufStart, BufPtr, BufEnd);
  RawMode = true;
}

Lexer::Lexer(FileID FID, const oxil::MemoryBuffer &InputFile,
             const SourceManager &SM, const LangOptions &LangOpts)
    : Lexer(SM.getLocForStartOfFile(FID), LangOpts, InputFile.getBufferStart(),
            InputFile.getBufferStart(), InputFile.getBufferEnd()) {}

// Makes the lexer through which a preprocessor reads a file. RawMode stays off, so identifiers are
// looked up, directives are handled and diagnostics go to PP.
Lexer::Lexer(FileID FID, const oxil::MemoryBuffer &InputFile, Preprocessor &PP)
    : PreprocessorLexer(&PP, FID),
      FileLoc(PP.getSourceManager().getLocForStartOfFile(FID)),
      LangOpts(PP.getLangOpts()) {
  InitLexer(InputFile.getBufferStart(), InputFile.getBufferStart(),
            InputFile.getBufferEnd());
  // This must follow InitLexer, which sets ExtendedTokenMode to 0; in the other order the
  // preprocessor's wish to keep comments would be lost.
  resetExtendedTokenMode();
}

Lexer *Lexer::Create_PragmaLexer(SourceLocation SpellingLoc,
                                 SourceLocation ExpansionLocStart,
                                 SourceLocation ExpansionLocEnd,
                                 unsigned TokLen, Preprocessor &PP) {
  SourceManager &SM = PP.getSourceManager();
  FileID SpellingFID = SM.getFileID(SpellingLoc);
  const oxil::MemoryBuffer *InputFile = SM.getBuffer(SpellingFID);
  Lexer *L = new Lexer(SpellingFID, *InputFile, PP);

  // Lex from the pragma text on; its tokens get locations of a new
  // expansion so that they point back at the pragma operator.
  const char *StrData = SM.getCharacterData(SpellingLoc);
  L->BufferPtr = StrData;
  L->BufferEnd = StrData + TokLen;
  assert(L->BufferEnd[0] == 0 && "the pragma text must end in a NUL");
  L->FileLoc = SM.createExpansionLoc(SM.getLocForStartOfFile(SpellingFID),
                                     ExpansionLocStart, ExpansionLocEnd,
                                     TokLen);
  // The text counts as one directive line, so its end first yields end_of_directive; only the next
  // call reaches the end of the file, where LexEndOfFile passes Is_PragmaLexer on to the
  // preprocessor.
  L->ParsingDirective = true;
  L->Is_PragmaLexer = true;
  return L;
}

Lexer::~Lexer() = default;

// Chooses afresh what is returned besides ordinary tokens. It runs again whenever a directive line
// ends, so that a mode set for that line does not leak into the text after it.
void Lexer::resetExtendedTokenMode() {
  assert(PP && "a raw lexer has no token mode to return to");
  if (LangOpts.TraditionalPreprocessing)
    ExtendedTokenMode = 2;
  else
    SetCommentRetentionState(PP->getCommentRetentionState());
}

// Returns true when Result holds a token, and false when the caller has to lex again, for instance
// after a directive was handled. The pending flags were left by earlier work on the buffer; each
// is cleared as it is handed over, so that it marks one token and not the ones after it.
bool Lexer::Lex(Token &Result) {
  Result.startToken();

  if (IsAtStartOfLine) {
    Result.setFlag(Token::AtLineStart);
    IsAtStartOfLine = false;
  }
  if (HasLeadingSpace) {
    Result.setFlag(Token::SpaceBefore);
    HasLeadingSpace = false;
  }
  if (HasLeadingEmptyMacro) {
    Result.setFlag(Token::EmptyMacroBefore);
    HasLeadingEmptyMacro = false;
  }

  // The member is cleared before the dispatch because the rest of the line must not inherit it.
  // From here on the value travels as a parameter: a newline skipped on the way to the token sets
  // that parameter, and lexHash and lexPercent read it to recognise a directive.
  bool AtPhysicalStartOfLine = IsAtPhysicalStartOfLine;
  IsAtPhysicalStartOfLine = false;
  return LexTokenInternal(Result, AtPhysicalStartOfLine);
}

//===----------------------------------------------------------------------===//
// Locations and diagnostics
//===----------------------------------------------------------------------===//

/// The location of a character of a pragma lexer: the spelling lies in the
/// pragma text, the expansion is the one the pragma lexer was made for.
static SourceLocation GetMappedTokenLoc(Preprocessor &PP,
                                        SourceLocation FileLoc,
                                        unsigned CharNo, unsigned TokLen) {
  assert(FileLoc.isMacroID() && "only pragma lexers map their locations");
  SourceManager &SM = PP.getSourceManager();
  SourceLocation SpellingLoc = SM.getSpellingLoc(FileLoc);
  SpellingLoc = SpellingLoc.getLocWithOffset(static_cast<int32_t>(CharNo));
  CharSourceRange II = SM.getImmediateExpansionRange(FileLoc);
  return SM.createExpansionLoc(SpellingLoc, II.getBegin(), II.getEnd(),
                               TokLen);
}

SourceLocation Lexer::getMappedSourceLocation(const char *Loc,
                                              unsigned TokLen) const {
  assert(PP && "only a preprocessor's lexer has macro locations");
  unsigned CharNo = static_cast<unsigned>(Loc - BufferStart);
  return GetMappedTokenLoc(*PP, FileLoc, CharNo, TokLen);
}

// Callers test for raw mode first. Without a preprocessor there is nowhere to report to, and the
// assertion also catches a report made while a method has switched to raw mode for a quiet read.
DiagnosticBuilder Lexer::Diag(const char *Loc, unsigned DiagID) const {
  assert(PP && !RawMode && "a raw lexer reports no diagnostics");
  return PP->Diag(getSourceLocation(Loc), DiagID);
}

// The preprocessor knows the completion point as a location, so the pointer is turned into one for
// the comparison. The answer is false without a preprocessor, which is why callers use PP
// unchecked after a true one.
bool Lexer::isCodeCompletionPoint(const char *CurPtr) const {
  if (PP && PP->isCodeCompletionEnabled()) {
    SourceLocation Loc = FileLoc.getLocWithOffset(
        static_cast<int32_t>(CurPtr - BufferStart));
    return Loc == PP->getCodeCompletionLoc();
  }
  return false;
}

CharSourceRange Lexer::makeCharRange(const Lexer &L, const char *BeginPtr,
                                     const char *EndPtr) {
  return CharSourceRange::getCharRange(L.getSourceLocation(BeginPtr),
                                       L.getSourceLocation(EndPtr));
}

//===----------------------------------------------------------------------===//
// Reading characters
//===----------------------------------------------------------------------===//

/// The character a trigraph "??X" stands for, 0 when X ends none.
static char GetTrigraphCharForLetter(char Letter) {
  switch (Letter) {
  case '=': return '#';
  case ')': return ']';
  case '(': return '[';
  case '!': return '|';
  case '\'': return '^';
  case '>': return '}';
  case '/': return '\\';
  case '<': return '{';
  case '-': return '~';
  default: return 0;
  }
}

// CP points at the third character of a possible trigraph, and the reports go to the first
// question mark, two bytes before it. With replacement switched off the answer is 0 even for a
// real trigraph, so the caller goes on to read a plain question mark.
char Lexer::DecodeTrigraph(const char *CP, bool Diagnose) {
  char Res = GetTrigraphCharForLetter(*CP);
  if (!Res)
    return Res;
  if (!LangOpts.TrigraphReplacement) {
    if (Diagnose && !isLexingRawMode())
      Diag(CP - 2, diag::trigraph_ignored);
    return 0;
  }
  if (Diagnose && !isLexingRawMode())
    Diag(CP - 2, diag::trigraph_converted) << StringRef(&Res, 1);
  return Res;
}

// Ptr points just after a backslash. The result is the length of the blanks and the newline that
// make it a line splice, or 0 when something else comes before a newline. Two blanks, CR and LF
// give 4: the CR brings the count to 3, and the LF is added as its partner.
unsigned Lexer::getEscapedNewLineSize(const char *Ptr) {
  unsigned Size = 0;
  while (isWhitespace(Ptr[Size])) {
    ++Size;
    if (Ptr[Size - 1] != '\n' && Ptr[Size - 1] != '\r')
      continue;
    // CR LF and LF CR are one newline; two equal bytes are two.
    if ((Ptr[Size] == '\r' || Ptr[Size] == '\n') && Ptr[Size - 1] != Ptr[Size])
      ++Size;
    return Size;
  }
  return 0;
}

// Reads one logical character and adds the bytes it covers to Size, which the caller must have set
// to start from. For a backslash, LF and an a, Size grows by 1, 1 and 1 and the a is returned. A
// null Tok marks a peek: the answer is the same, but no flag is set and nothing is reported.
char Lexer::getCharAndSizeSlow(const char *Ptr, unsigned &Size, Token *Tok) {
  for (;;) {
    if (Ptr[0] == '\\') {
      ++Size;
      ++Ptr;
    Slash:
      // A backslash before anything but whitespace is an ordinary character. One followed by
      // blanks without a newline ends up the same way below, with Size covering the backslash
      // alone.
      if (!isWhitespace(Ptr[0]))
        return '\\';
      if (unsigned EscapedNewLineSize = getEscapedNewLineSize(Ptr)) {
        if (Tok)
          Tok->setFlag(Token::SpellingNeedsCleanup);
        // Ptr[0] is the byte right after the backslash; if that is not the newline itself, blanks
        // stand in between. The splice works all the same, hence only a warning.
        if (Tok && !isVerticalWhitespace(Ptr[0]) && !isLexingRawMode())
          Diag(Ptr, diag::warn_backslash_newline_space);
        Size += EscapedNewLineSize;
        Ptr += EscapedNewLineSize;
        continue; // splices chain
      }
      return '\\';
    }

    if (Ptr[0] == '?' && Ptr[1] == '?') {
      if (char C = DecodeTrigraph(Ptr + 2, Tok != nullptr)) {
        if (Tok)
          Tok->setFlag(Token::SpellingNeedsCleanup);
        Ptr += 3;
        Size += 3;
        // The trigraph for a backslash can splice lines as a real one does. Its three bytes are
        // already counted, so the jump lands after the step that would count a backslash again.
        if (C == '\\')
          goto Slash;
        return C;
      }
    }

    ++Size;
    return *Ptr;
  }
}

// The static counterpart of getCharAndSizeSlow, for peeks that need neither a lexer nor a token.
// The two must agree on sizes, because LexNumericConstant and LexUDSuffix peek with this one and
// then consume the same bytes through the other reader.
char Lexer::getCharAndSizeSlowNoWarn(const char *Ptr, unsigned &Size,
                                     const LangOptions &LangOpts) {
  for (;;) {
    if (Ptr[0] == '\\') {
      ++Size;
      ++Ptr;
    Slash:
      if (!isWhitespace(Ptr[0]))
        return '\\';
      if (unsigned EscapedNewLineSize = getEscapedNewLineSize(Ptr)) {
        Size += EscapedNewLineSize;
        Ptr += EscapedNewLineSize;
        continue;
      }
      return '\\';
    }

    if (LangOpts.TrigraphReplacement && Ptr[0] == '?' && Ptr[1] == '?') {
      if (char C = GetTrigraphCharForLetter(Ptr[2])) {
        Ptr += 3;
        Size += 3;
        if (C == '\\')
          goto Slash;
        return C;
      }
    }

    ++Size;
    return *Ptr;
  }
}

//===----------------------------------------------------------------------===//
// Whitespace and comments
//===----------------------------------------------------------------------===//

bool Lexer::SkipWhitespace(Token &Result, const char *CurPtr,
                           bool &TokAtPhysicalStartOfLine) {
  // CurPtr stands after a whitespace character that the caller has already consumed. That
  // character counts as well: a newline read by lexNewLine makes SawNewline true from the start.
  bool SawNewline = isVerticalWhitespace(CurPtr[-1]);
  unsigned char Char = static_cast<unsigned char>(*CurPtr);

  for (;;) {
    while (isHorizontalWhitespace(Char))
      Char = static_cast<unsigned char>(*++CurPtr);
    if (!isVerticalWhitespace(Char))
      break;
    if (ParsingDirective) {
      // The newline ends the directive; it is the next token.
      BufferPtr = CurPtr;
      return false;
    }
    SawNewline = true;
    Char = static_cast<unsigned char>(*++CurPtr);
  }

  if (isKeepWhitespaceMode()) {
    FormTokenWithChars(Result, CurPtr, tok::unknown);
    // Here Result is the whitespace itself, so the line-start marks go into the members, where the
    // next call of Lex picks them up for the token that follows.
    if (SawNewline) {
      IsAtStartOfLine = true;
      IsAtPhysicalStartOfLine = true;
    }
    return true;
  }

  // The last character skipped decides about SpaceBefore. A newline and two blanks leave the token
  // with both AtLineStart and SpaceBefore; two blanks and a newline leave it with AtLineStart
  // alone.
  char PrevChar = CurPtr[-1];
  if (!isVerticalWhitespace(PrevChar))
    Result.setFlag(Token::SpaceBefore);
  else
    Result.clearFlag(Token::SpaceBefore);
  if (SawNewline) {
    Result.setFlag(Token::AtLineStart);
    TokAtPhysicalStartOfLine = true;
  }
  BufferPtr = CurPtr;
  return false;
}

bool Lexer::SkipLineComment(Token &Result, const char *CurPtr,
                            bool &TokAtPhysicalStartOfLine) {
  // CurPtr is past the two slashes while BufferPtr is still at the first. LangOpts is this lexer's
  // own copy, so the change below affects no other lexer; it also makes lexSlash accept two
  // slashes followed by a star as a line comment from here on.
  if (!LangOpts.LineComments && !isLexingRawMode()) {
    Diag(BufferPtr, diag::ext_line_comment);
    // Once is enough.
    LangOpts.LineComments = true;
  }

  for (;;) {
    char C = *CurPtr;
    while (C != 0 && C != '\n' && C != '\r')
      C = *++CurPtr;

    if (C == 0) {
      if (CurPtr == BufferEnd)
        break;
      if (isCodeCompletionPoint(CurPtr)) {
        PP->CodeCompleteNaturalLanguage();
        cutOffLexing();
        return false;
      }
      ++CurPtr; // a NUL inside the buffer belongs to the comment
      continue;
    }

    // At a newline: is it escaped by a backslash (or its trigraph), with
    // nothing but blanks in between?
    const char *EscapePtr = CurPtr - 1;
    bool HasSpace = false;
    // This walk back cannot leave the comment, since the slash that opened it is no blank and
    // stops the loop at the latest.
    while (isHorizontalWhitespace(*EscapePtr)) {
      --EscapePtr;
      HasSpace = true;
    }
    const char *SpliceStart;
    if (*EscapePtr == '\\')
      SpliceStart = EscapePtr;
    else if (LangOpts.TrigraphReplacement && EscapePtr[0] == '/' &&
             EscapePtr - 2 >= BufferStart && EscapePtr[-1] == '?' &&
             EscapePtr[-2] == '?')
      SpliceStart = EscapePtr - 2;
    else
      break; // an unescaped newline ends the comment

    // The report is made here because the read below runs in raw mode, where the character reader
    // would stay silent about the same blanks.
    if (HasSpace && !isLexingRawMode())
      Diag(EscapePtr, diag::warn_backslash_newline_space);

    // Read the character after the splice quietly; the reader marks the
    // token as needing cleanup.
    const char *NextLine = SpliceStart;
    // Raw mode silences the reader for this one character, and the old value is put back at once.
    // The reader also crosses further splices in a row, so NextLine may end up several lines down.
    bool OldRawMode = RawMode;
    RawMode = true;
    C = getAndAdvanceChar(NextLine, Result);
    RawMode = OldRawMode;

    if (!isLexingRawMode()) {
      // A comment that continues onto a line that does not itself start a
      // line comment is worth a warning.
      const char *Forward = NextLine - 1;
      while (isHorizontalWhitespace(*Forward))
        ++Forward;
      if (!(Forward[0] == '/' && Forward[1] == '/'))
        Diag(CurPtr, diag::ext_multi_line_line_comment);
    }

    if (C == '\n' || C == '\r') {
      CurPtr = NextLine - 1; // the newline after the splice is not escaped
      break;
    }
    // The splice was the last thing in the buffer: the reader returned the closing NUL and moved
    // one past it, so CurPtr is set back onto it for the ending below.
    if (C == 0 && NextLine - 1 == BufferEnd) {
      CurPtr = BufferEnd;
      break;
    }
    CurPtr = NextLine;
  }

  // When HandleComment returns true, Result holds a token to return in place of the comment.
  // CurPtr is still at the newline, which is left in the buffer and lexed afterwards.
  if (PP && !isLexingRawMode() &&
      PP->HandleComment(Result, SourceRange(getSourceLocation(BufferPtr),
                                            getSourceLocation(CurPtr)))) {
    BufferPtr = CurPtr;
    return true;
  }

  if (inKeepCommentMode())
    return SaveLineComment(Result, CurPtr);

  // Inside a directive the newline has to stay, because lexNewLine turns it into end_of_directive;
  // swallowing it would run the directive on into the next line. At the end of the buffer there is
  // no newline to skip.
  if (ParsingDirective || CurPtr == BufferEnd) {
    BufferPtr = CurPtr;
    return false;
  }

  // Skip the newline too: the next token starts a line.
  ++CurPtr;
  Result.setFlag(Token::AtLineStart);
  Result.clearFlag(Token::SpaceBefore);
  TokAtPhysicalStartOfLine = true;
  BufferPtr = CurPtr;
  return false;
}

bool Lexer::SaveLineComment(Token &Result, const char *CurPtr) {
  // The token stops before the newline, which is lexed on its own and gives the next token its
  // line-start flag or ends the directive.
  FormTokenWithChars(Result, CurPtr, tok::comment);
  if (!ParsingDirective || RawMode)
    return true;

  // Inside a directive the comment may end up in a macro body, where a line
  // comment would swallow the rest of the line: make it a block comment.
  bool Invalid = false;
  std::string Spelling =
      getSpelling(Result, PP->getSourceManager(), LangOpts, &Invalid);
  if (Invalid)
    return true;
  assert(Spelling.size() >= 2 && Spelling[0] == '/' && Spelling[1] == '/');
  // The second slash becomes a star, and a star and a slash are appended, so a comment of two
  // slashes and an x becomes a block comment around that x.
  Spelling[1] = '*';
  Spelling += "*/";
  Result.setKind(tok::comment);
  // The new text no longer matches the bytes in the file, so the token needs a spelling made for
  // it; the location of the original comment is passed along so that the token still points there.
  PP->CreateString(Spelling, Result, Result.getLocation(),
                   Result.getLocation());
  return true;
}

// Tells whether the slash after this newline closes the comment through a splice: a star, a
// backslash, the newline, then the slash. SkipBlockComment compares raw bytes and looks for the
// star right before the slash, so without this check it would miss that form.
bool Lexer::isEndOfBlockCommentWithEscapedNewLine(const char *CurPtr) {
  assert(CurPtr[0] == '\n' || CurPtr[0] == '\r');
  // Step back over the newline, one CR LF or LF CR pair counting as one.
  if ((CurPtr[-1] == '\n' || CurPtr[-1] == '\r') && CurPtr[-1] != CurPtr[0])
    --CurPtr;
  --CurPtr;

  bool HasSpace = false;
  // A splice may have blanks between its backslash and the newline, so they are passed over here
  // just as getEscapedNewLineSize passes over them going forward.
  while (isHorizontalWhitespace(*CurPtr) || *CurPtr == 0) {
    --CurPtr;
    HasSpace = true;
  }

  if (*CurPtr == '\\') {
    --CurPtr;
  } else if (CurPtr[0] == '/' && CurPtr[-1] == '?' && CurPtr[-2] == '?') {
    const char *TrigraphPos = CurPtr - 2;
    CurPtr -= 3;
    // The trigraph matters only with a star right before it. Otherwise it is ordinary comment text
    // and not worth a report.
    if (*CurPtr != '*')
      return false;
    if (!LangOpts.TrigraphReplacement) {
      if (!isLexingRawMode())
        Diag(TrigraphPos, diag::trigraph_ignored_block_comment);
      return false;
    }
    if (!isLexingRawMode())
      Diag(TrigraphPos, diag::trigraph_ends_block_comment);
  } else {
    return false;
  }

  if (*CurPtr != '*')
    return false;

  if (!isLexingRawMode()) {
    Diag(CurPtr, diag::warn_escaped_newline_block_comment_end);
    if (HasSpace)
      Diag(CurPtr, diag::warn_backslash_newline_space);
  }
  return true;
}

bool Lexer::SkipBlockComment(Token &Result, const char *CurPtr,
                             bool &TokAtPhysicalStartOfLine) {
  (void)TokAtPhysicalStartOfLine;
  unsigned CharSize;
  // The first character is read with splices resolved, while the search below looks at raw bytes.
  // BufferPtr stays at the opening slash, where the token and an error about a missing end begin.
  char C = getCharAndSize(CurPtr, CharSize);
  CurPtr += CharSize;

  // Serves both places that run into the end of the buffer. A lexer that keeps whitespace gets the
  // rest as one unknown token and the answer true; otherwise BufferPtr moves to the end, and the
  // next round of lexing meets the end of the file.
  auto Unterminated = [&]() {
    if (!isLexingRawMode())
      Diag(BufferPtr, diag::err_unterminated_block_comment);
    if (isKeepWhitespaceMode()) {
      FormTokenWithChars(Result, BufferEnd, tok::unknown);
      return true;
    }
    BufferPtr = BufferEnd;
    return false;
  };

  // CurPtr is one past the character in C, so the closing NUL has been read exactly when CurPtr
  // equals BufferEnd + 1. A NUL anywhere else is comment text.
  if (C == 0 && CurPtr == BufferEnd + 1)
    return Unterminated();
  // "/*/" does not close the comment.
  if (C == '/')
    C = *CurPtr++;

  // Without code completion in this file a NUL cannot matter, so the search
  // needs to look only for slashes.
  bool FastSearch =
      !(PP && PP->isCodeCompletionEnabled() &&
        PP->getCodeCompletionFileLoc() == FileLoc);

  for (;;) {
    if (C != '/' && C != 0) {
      if (FastSearch) {
        // When no slash is left, CurPtr and C are set to what reading byte by byte to the end
        // would have produced, so that the test for an unterminated comment below works for both
        // kinds of search.
        const void *Slash =
            std::memchr(CurPtr, '/', static_cast<size_t>(BufferEnd - CurPtr));
        if (!Slash) {
          CurPtr = BufferEnd + 1;
          C = 0;
        } else {
          CurPtr = static_cast<const char *>(Slash) + 1;
          C = '/';
        }
      } else {
        do
          C = *CurPtr++;
        while (C != '/' && C != 0);
      }
    }

    if (C == '/') {
      // The slash just found is at CurPtr[-1], so CurPtr[-2] is the byte before it. A star there
      // closes the comment; a newline there may hide a spliced star.
      if (CurPtr[-2] == '*')
        break;
      if ((CurPtr[-2] == '\n' || CurPtr[-2] == '\r') &&
          isEndOfBlockCommentWithEscapedNewLine(CurPtr - 2))
        break;
      // An opening inside a comment has no effect and is only warned about. A slash, star and
      // slash in a row is left out, because its last two characters close the comment.
      if (CurPtr[0] == '*' && CurPtr[1] != '/' && !isLexingRawMode())
        Diag(CurPtr - 1, diag::warn_nested_block_comment);
    } else if (C == 0 && CurPtr == BufferEnd + 1) {
      return Unterminated();
    } else if (C == 0 && isCodeCompletionPoint(CurPtr - 1)) {
      PP->CodeCompleteNaturalLanguage();
      cutOffLexing();
      return false;
    }
    C = *CurPtr++;
  }

  if (PP && !isLexingRawMode() &&
      PP->HandleComment(Result, SourceRange(getSourceLocation(BufferPtr),
                                            getSourceLocation(CurPtr)))) {
    BufferPtr = CurPtr;
    return true;
  }

  if (inKeepCommentMode()) {
    FormTokenWithChars(Result, CurPtr, tok::comment);
    return true;
  }

  // A comment separates tokens as a space does, so the next token is marked even when no blank
  // stands around the comment.
  Result.setFlag(Token::SpaceBefore);
  BufferPtr = CurPtr;
  return false;
}

//===----------------------------------------------------------------------===//
// Identifiers, numbers and Unicode
//===----------------------------------------------------------------------===//

bool Lexer::isAllowedIDChar(uint32_t C, const LangOptions &LangOpts) {
  // With assembler preprocessing no character tested here may join an identifier. Otherwise the
  // newest standard wins: C11 and C++11 share a table, older C++ has its own, and what remains
  // goes by the C99 one.
  if (LangOpts.AssemblerPreprocessing)
    return false;
  if (LangOpts.DollarInIdentifiers && C == '$')
    return true;
  if (LangOpts.CStandard2011 || LangOpts.CxxStandard2011)
    return C11AllowedIDChars.contains(C);
  if (LangOpts.CxxSource)
    return CXX03AllowedIDChars.contains(C);
  return C99AllowedIDChars.contains(C);
}

// Answers only whether C is barred from the front of an identifier. The caller has to ask
// isAllowedIDChar as well, since a character that no identifier may hold need not be listed in
// these tables.
static bool isAllowedInitiallyIDChar(uint32_t C, const LangOptions &LangOpts) {
  if (LangOpts.CStandard2011 || LangOpts.CxxStandard2011)
    return !C11DisallowedInitialIDChars.contains(C);
  if (LangOpts.CxxSource)
    return true;
  return !C99DisallowedInitialIDChars.contains(C);
}

static void maybeDiagnoseIDCharCompat(DiagnosticsEngine &Diags, uint32_t C,
                                      CharSourceRange Range, bool IsFirst) {
  if (!Diags.isIgnored(diag::warn_c99_compat_unicode_id, Range.getBegin())) {
    // The last argument selects the wording: 0 for a character that C99 allows nowhere in an
    // identifier, 1 for one that it only bars from the front.
    if (!C99AllowedIDChars.contains(C))
      Diags.Report(Range.getBegin(), diag::warn_c99_compat_unicode_id)
          << Range << 0;
    else if (IsFirst && C99DisallowedInitialIDChars.contains(C))
      Diags.Report(Range.getBegin(), diag::warn_c99_compat_unicode_id)
          << Range << 1;
  }
  if (!Diags.isIgnored(diag::warn_cxx98_compat_unicode_id, Range.getBegin()) &&
      !CXX03AllowedIDChars.contains(C))
    Diags.Report(Range.getBegin(), diag::warn_cxx98_compat_unicode_id)
        << Range;
}

// Warns about a character that can be mistaken for an ASCII one or that cannot be seen. The search
// is binary, so the table must stay sorted by Character; a zero LooksLike marks the invisible
// ones.
static void maybeDiagnoseUTF8Homoglyph(DiagnosticsEngine &Diags, uint32_t C,
                                       CharSourceRange Range) {
  // The last pair only ends the table.
  const HomoglyphPair *Begin = std::begin(SortedHomoglyphs);
  const HomoglyphPair *End = std::end(SortedHomoglyphs) - 1;
  const HomoglyphPair *It = std::lower_bound(
      Begin, End, C,
      [](const HomoglyphPair &P, uint32_t V) { return P.Character < V; });
  if (It == End || It->Character != C)
    return;
  // The code is shown with at least four digits: 0x37E gives 37E, and one zero put in front makes
  // it 037E.
  std::string Hex = utohexstr(C);
  if (Hex.size() < 4)
    Hex.insert(0, 4 - Hex.size(), '0');
  if (It->LooksLike)
    Diags.Report(Range.getBegin(), diag::warn_utf8_symbol_homoglyph)
        << Range << Hex << StringRef(&It->LooksLike, 1);
  else
    Diags.Report(Range.getBegin(), diag::warn_utf8_symbol_zero_width)
        << Range << Hex;
}

// PP is tested first because the last condition is asked through it. Callers such as LexUnicode
// rely on this and use PP without a check after a true answer.
bool Lexer::diagnosesUnicodeIdentifiers() const {
  return PP && !isLexingRawMode() && !ParsingDirective &&
         !PP->isPreprocessedOutput();
}

// Reads a universal character name with StartPtr at the letter after the backslash, and returns
// its code point or 0. Once all digits are read StartPtr moves past the name even if the value is
// then refused, so that lexBackslash makes one unknown token of it. A null Result means a silent
// trial that sets no flag.
uint32_t Lexer::tryReadUCN(const char *&StartPtr, const char *SlashLoc,
                           Token *Result) {
  unsigned CharSize;
  char Kind = getCharAndSize(StartPtr, CharSize);
  unsigned NumHexDigits;
  if (Kind == 'u')
    NumHexDigits = 4;
  else if (Kind == 'U')
    NumHexDigits = 8;
  else
    return 0;

  if (!LangOpts.CxxSource && !LangOpts.CStandard1999) {
    if (Result && !isLexingRawMode())
      Diag(SlashLoc, diag::warn_ucn_not_valid_in_c89);
    return 0;
  }

  const char *CurPtr = StartPtr + CharSize;
  // CurPtr is just past the letter, so this is the letter itself even when a splice lies between
  // it and the backslash; the hint below replaces exactly this byte.
  const char *KindLoc = &CurPtr[-1];

  uint32_t CodePoint = 0;
  for (unsigned I = 0; I < NumHexDigits; ++I) {
    char C = getCharAndSize(CurPtr, CharSize);
    unsigned Value = hexDigitValue(C);
    if (Value == ~0U) {
      if (Result && !isLexingRawMode()) {
        if (I == 0) {
          Diag(StartPtr, diag::warn_ucn_escape_no_digits)
              << StringRef(KindLoc, 1);
        } else {
          Diag(StartPtr, diag::warn_ucn_escape_incomplete);
          // Four digits after "U" look like a mistyped "u".
          if (I == 4 && NumHexDigits == 8) {
            CharSourceRange URange = makeCharRange(*this, KindLoc, KindLoc + 1);
            Diag(KindLoc, diag::note_ucn_four_not_eight)
                << FixItHint::CreateReplacement(URange, "u");
          }
        }
      }
      return 0;
    }
    // Each digit shifts in four bits: for u00E9 the value goes 0, 0, 0xE, 0xE9. Eight digits fill
    // the 32 bits exactly, so nothing is shifted out.
    CodePoint <<= 4;
    CodePoint += Value;
    CurPtr += CharSize;
  }

  if (Result) {
    Result->setFlag(Token::HasUniversalCharName);
    // A letter and its digits with nothing in between take 5 bytes for u and 9 for U. A longer
    // stretch contains splices or trigraphs, and reading it again with the token marks the
    // spelling as needing cleanup.
    if (CurPtr - StartPtr == static_cast<ptrdiff_t>(NumHexDigits + 1))
      StartPtr = CurPtr;
    else
      while (StartPtr != CurPtr)
        (void)getAndAdvanceChar(StartPtr, *Result);
  } else {
    StartPtr = CurPtr;
  }

  if (LangOpts.AssemblerPreprocessing)
    return CodePoint;

  // Below U+00A0 only "$", "@" and "`" may be named; the rest have plain
  // spellings or are controls.
  if (CodePoint < 0xA0) {
    if (CodePoint == 0x24 || CodePoint == 0x40 || CodePoint == 0x60)
      return CodePoint;
    if (Result && PP && !isLexingRawMode()) {
      if (CodePoint < 0x20 || CodePoint >= 0x7F)
        Diag(BufferPtr, diag::err_ucn_control_character);
      else {
        char C = static_cast<char>(CodePoint);
        Diag(BufferPtr, diag::err_ucn_escape_basic_scs) << StringRef(&C, 1);
      }
    }
    return 0;
  }
  // These values are the halves of UTF-16 pairs and no characters of their own. C++ before C++11
  // gets a warning and other languages an error, but the name is refused in both cases.
  if (CodePoint >= 0xD800 && CodePoint <= 0xDFFF) {
    if (Result && PP && !isLexingRawMode()) {
      if (LangOpts.CxxSource && !LangOpts.CxxStandard2011)
        Diag(BufferPtr, diag::warn_ucn_escape_surrogate);
      else
        Diag(BufferPtr, diag::err_ucn_escape_invalid);
    }
    return 0;
  }
  return CodePoint;
}

bool Lexer::tryConsumeIdentifierUCN(const char *&CurPtr, unsigned Size,
                                    Token &Result) {
  // Size is the length of the backslash as written, which is more than 1 for a trigraph. The trial
  // runs on a copy of the pointer, so a refusal leaves CurPtr alone and the caller can try another
  // rule or end the token.
  const char *UCNPtr = CurPtr + Size;
  uint32_t CodePoint = tryReadUCN(UCNPtr, CurPtr, nullptr);
  if (CodePoint == 0 || !isAllowedIDChar(CodePoint, LangOpts))
    return false;

  if (!isLexingRawMode() && PP)
    maybeDiagnoseIDCharCompat(PP->getDiagnostics(), CodePoint,
                              makeCharRange(*this, CurPtr, UCNPtr),
                              /*IsFirst=*/false);

  Result.setFlag(Token::HasUniversalCharName);
  // A backslash, u and 4 digits are 6 bytes, and with U and 8 digits 10 bytes; such a name is
  // taken in one step. Any other length means splices or a trigraph, which have to pass through
  // the reader so that the token is marked for cleanup.
  if ((UCNPtr - CurPtr == 6 && CurPtr[1] == 'u') ||
      (UCNPtr - CurPtr == 10 && CurPtr[1] == 'U'))
    CurPtr = UCNPtr;
  else
    while (CurPtr != UCNPtr)
      (void)getAndAdvanceChar(CurPtr, Result);
  return true;
}

bool Lexer::tryConsumeIdentifierUTF8Char(const char *&CurPtr) {
  const char *UnicodePtr = CurPtr;
  UTF32 CodePoint;
  // The conversion is bounded by BufferEnd, so a sequence cut off by the end of the buffer fails.
  // It works on a copy as well: CurPtr moves only when the character is valid and allowed.
  ConversionResult Status = convertUTF8Sequence(
      reinterpret_cast<const UTF8 **>(&UnicodePtr),
      reinterpret_cast<const UTF8 *>(BufferEnd), &CodePoint, strictConversion);
  if (Status != conversionOK || !isAllowedIDChar(CodePoint, LangOpts))
    return false;

  if (!isLexingRawMode() && PP) {
    CharSourceRange Range = makeCharRange(*this, CurPtr, UnicodePtr);
    maybeDiagnoseIDCharCompat(PP->getDiagnostics(), CodePoint, Range,
                              /*IsFirst=*/false);
    maybeDiagnoseUTF8Homoglyph(PP->getDiagnostics(), CodePoint, Range);
  }
  CurPtr = UnicodePtr;
  return true;
}

// On true the character has been reported and the token marked, but BufferPtr has not moved;
// lexCodePoint does that by passing CurPtr on to SkipWhitespace.
bool Lexer::CheckUnicodeWhitespace(Token &Result, uint32_t C,
                                   const char *CurPtr) {
  // Raw lexers keep every byte in tokens, so for them it is never
  // whitespace.
  if (!PP || isLexingRawMode() || PP->isPreprocessedOutput() ||
      !UnicodeWhitespaceChars.contains(C))
    return false;
  Diag(BufferPtr, diag::ext_unicode_whitespace)
      << makeCharRange(*this, BufferPtr, CurPtr);
  Result.setFlag(Token::SpaceBefore);
  return true;
}

// A character that can start an identifier goes on to LexIdentifier. One that no identifier may
// hold is dropped with the answer false, but only if it was written in UTF-8 and outside
// directives. What is left, such as a character allowed inside an identifier but not at its front,
// becomes an unknown token.
bool Lexer::LexUnicode(Token &Result, uint32_t C, const char *CurPtr) {
  if (isAllowedIDChar(C, LangOpts) && isAllowedInitiallyIDChar(C, LangOpts)) {
    if (diagnosesUnicodeIdentifiers()) {
      CharSourceRange Range = makeCharRange(*this, BufferPtr, CurPtr);
      maybeDiagnoseIDCharCompat(PP->getDiagnostics(), C, Range,
                                /*IsFirst=*/true);
      maybeDiagnoseUTF8Homoglyph(PP->getDiagnostics(), C, Range);
    }
    GuardTracker.ReadToken();
    return LexIdentifier(Result, CurPtr);
  }

  if (diagnosesUnicodeIdentifiers() && !isASCII(*BufferPtr) &&
      !isAllowedIDChar(C, LangOpts)) {
    // A stray non-ASCII character is dropped after the error.
    Diag(BufferPtr, diag::err_non_ascii) << FixItHint::CreateRemoval(
        makeCharRange(*this, BufferPtr, CurPtr));
    BufferPtr = CurPtr;
    return false;
  }

  // The tracker is told only once a token is certain, so a character dropped above does not count
  // as text outside the include guard.
  GuardTracker.ReadToken();
  FormTokenWithChars(Result, CurPtr, tok::unknown);
  return true;
}

bool Lexer::LexIdentifier(Token &Result, const char *CurPtr) {
  // The common case: plain ASCII identifier bytes.
  unsigned char C = static_cast<unsigned char>(*CurPtr);
  while (isIdentifierBody(static_cast<char>(C)))
    C = static_cast<unsigned char>(*++CurPtr);

  if (C == '\\' || C == '?' || (C == '$' && LangOpts.DollarInIdentifiers) ||
      C >= 0x80) {
    // The slow path: splices, trigraphs, "$", universal character names
    // and UTF-8.
    unsigned Size;
    char Ch = getCharAndSize(CurPtr, Size);
    // Each round takes one logical character; the branches with empty bodies have already moved
    // CurPtr in their conditions. What led here need not belong to the name: in a?b the question
    // mark is no trigraph, and the first round ends the identifier before it.
    for (;;) {
      if (Ch == '$') {
        if (!LangOpts.DollarInIdentifiers)
          break;
        if (!isLexingRawMode())
          Diag(CurPtr, diag::ext_dollar_in_identifier);
        CurPtr = ConsumeChar(CurPtr, Size, Result);
      } else if (Ch == '\\' && tryConsumeIdentifierUCN(CurPtr, Size, Result)) {
      } else if (!isASCII(Ch) && tryConsumeIdentifierUTF8Char(CurPtr)) {
      } else if (isIdentifierBody(Ch)) {
        CurPtr = ConsumeChar(CurPtr, Size, Result);
      } else {
        break;
      }
      Ch = getCharAndSize(CurPtr, Size);
    }
  }

  // The start is saved first because forming the token moves BufferPtr to its end. The data
  // pointer refers to the bytes as written, splices included.
  const char *IdStart = BufferPtr;
  FormTokenWithChars(Result, CurPtr, tok::raw_identifier);
  Result.setRawIdentifierData(IdStart);

  // A raw token stays a raw_identifier: there is no lookup, so keywords and macro names look like
  // any other name.
  if (RawMode)
    return true;

  // A preprocessor's lexer looks the identifier up.
  assert(PP && "identifier lookup needs a preprocessor");
  IdentifierInfo *II = PP->LookUpIdentifierInfo(Result);

  if (isCodeCompletionPoint(CurPtr)) {
    Result.setKind(tok::code_completion_point);
    // Skip the rest of the identifier.
    while (isIdentifierBody(*CurPtr, LangOpts.DollarInIdentifiers))
      ++CurPtr;
    BufferPtr = CurPtr;
    return true;
  }

  // The preprocessor may act on the name instead of returning it, so its answer and not a plain
  // true tells whether Result is ready.
  if (II->isHandleIdentifierCase())
    return PP->HandleIdentifier(Result);
  return true;
}

// Start must be the first character of the number. Both characters are read as logical ones, so a
// splice between the 0 and the x does not hide the prefix.
bool Lexer::isHexaLiteral(const char *Start, const LangOptions &LangOpts) {
  unsigned Size;
  char C1 = getCharAndSizeNoWarn(Start, Size, LangOpts);
  if (C1 != '0')
    return false;
  char C2 = getCharAndSizeNoWarn(Start + Size, Size, LangOpts);
  return C2 == 'x' || C2 == 'X';
}

// The caller has consumed the first digit, or a period and a digit. The token is a preprocessing
// number, a wider form than the valid numbers: 1.2.3 is one token, and whether it means anything
// is not decided here.
bool Lexer::LexNumericConstant(Token &Result, const char *CurPtr) {
  // Each round takes one more stretch of the number; a loop rather than
  // recursion, since junk such as 1e+1e+1e+... may go on for megabytes.
  for (;;) {
    unsigned Size;
    char C = getCharAndSize(CurPtr, Size);
    char PrevCh = 0;
    while (isPreprocessingNumberBody(C)) {
      CurPtr = ConsumeChar(CurPtr, Size, Result);
      PrevCh = C;
      C = getCharAndSize(CurPtr, Size);
    }

    // A sign belongs to the number only right after an exponent letter, so 1e+5 is one token and
    // 1+5 stops at the sign. PrevCh starts at 0 in each round, which ends 1e++ before the second
    // sign.
    if ((C == '-' || C == '+') && (PrevCh == 'E' || PrevCh == 'e')) {
      // Under Microsoft extensions 0x1e+1 is three tokens.
      if (!LangOpts.MicrosoftExtensions || !isHexaLiteral(BufferPtr, LangOpts)) {
        CurPtr = ConsumeChar(CurPtr, Size, Result);
        continue;
      }
    }

    if ((C == '-' || C == '+') && (PrevCh == 'P' || PrevCh == 'p')) {
      bool IsHexFloat = true;
      // In C99 mode a sign after p is taken after any digits. Elsewhere the number must begin with
      // 0x, so 1p+1 stops at the sign, and before C++17 it must not contain an underscore either.
      if (!LangOpts.CStandard1999) {
        if (!isHexaLiteral(BufferPtr, LangOpts))
          IsHexFloat = false;
        else if (!LangOpts.CxxStandard2017 &&
                 std::find(BufferPtr, CurPtr, '_') != CurPtr)
          IsHexFloat = false; // 0x1_p+1 is a user-defined literal then
      }
      if (IsHexFloat) {
        CurPtr = ConsumeChar(CurPtr, Size, Result);
        continue;
      }
    }

    if (LangOpts.CxxStandard2014 && C == '\'') {
      unsigned NextSize;
      char Next = getCharAndSizeNoWarn(CurPtr + Size, NextSize, LangOpts);
      // The quote is a separator only when a letter, digit or underscore follows, and the two are
      // consumed together, as the quote and the 0 in 1'000. Otherwise the number ends and the
      // quote starts a character literal.
      if (isIdentifierBody(Next)) {
        if (!isLexingRawMode())
          Diag(CurPtr, diag::warn_cxx11_compat_digit_separator);
        CurPtr = ConsumeChar(CurPtr, Size, Result);
        CurPtr = ConsumeChar(CurPtr, NextSize, Result);
        continue;
      }
    }

    if (C == '\\' && tryConsumeIdentifierUCN(CurPtr, Size, Result))
      continue;
    if (!isASCII(C) && tryConsumeIdentifierUTF8Char(CurPtr))
      continue;
    break;
  }

  const char *TokStart = BufferPtr;
  FormTokenWithChars(Result, CurPtr, tok::numeric_constant);
  Result.setLiteralData(TokStart);
  return true;
}

//===----------------------------------------------------------------------===//
// Literals
//===----------------------------------------------------------------------===//

const char *Lexer::LexUDSuffix(Token &Result, const char *CurPtr,
                               bool IsStringLiteral) {
  assert(LangOpts.CxxSource && "suffixes are a C++ matter");

  unsigned Size;
  char C = getCharAndSize(CurPtr, Size);
  bool Consumed = false;

  // Characters outside ASCII and universal character names are consumed by the test itself, which
  // Consumed records; a plain letter or underscore has only been peeked at and can still be
  // refused below.
  if (!isIdentifierHead(C)) {
    if (C == '\\' && tryConsumeIdentifierUCN(CurPtr, Size, Result))
      Consumed = true;
    else if (!isASCII(C) && tryConsumeIdentifierUTF8Char(CurPtr))
      Consumed = true;
    else
      return CurPtr;
  }

  if (!LangOpts.CxxStandard2011) {
    // Before C++11 the letter begins a separate identifier. The blank offered by the hint keeps
    // that reading under later standards too.
    if (!isLexingRawMode())
      Diag(CurPtr, C == '_'
                       ? diag::warn_cxx11_compat_user_defined_literal
                       : diag::warn_cxx11_compat_reserved_user_defined_literal)
          << FixItHint::CreateInsertion(getSourceLocation(CurPtr), " ");
    return CurPtr;
  }

  if (!Consumed) {
    bool IsUDSuffix = false;
    // A leading underscore marks a suffix of the user's own and is accepted at once. Other names
    // are reserved, so they count only on C++14 strings, and there only if the literal parser
    // knows them.
    if (C == '_') {
      IsUDSuffix = true;
    } else if (IsStringLiteral && LangOpts.CxxStandard2014) {
      // A standard suffix ("s", "sv", "min", ...) is at most three
      // characters long.
      const unsigned MaxStandardSuffixLength = 3;
      // For "x"sv followed by a semicolon the buffer collects s and v, then the semicolon ends the
      // name and sv is checked. A fourth identifier character finds Chars at 3 and breaks off with
      // IsUDSuffix still false. All of this only peeks, so a refusal has nothing to undo.
      char Buffer[MaxStandardSuffixLength] = {C};
      unsigned ConsumedSize = Size;
      unsigned Chars = 1;
      for (;;) {
        unsigned NextSize;
        char Next =
            getCharAndSizeNoWarn(CurPtr + ConsumedSize, NextSize, LangOpts);
        if (!isIdentifierBody(Next)) {
          IsUDSuffix = StringLiteralParser::isValidUDSuffix(
              LangOpts, StringRef(Buffer, Chars));
          break;
        }
        if (Chars == MaxStandardSuffixLength)
          break;
        Buffer[Chars++] = Next;
        ConsumedSize += NextSize;
      }
    }

    // The name is not taken into the literal but lexed as the next token. A blank in between would
    // say the same without the warning.
    if (!IsUDSuffix) {
      if (!isLexingRawMode())
        Diag(CurPtr, LangOpts.MicrosoftCompatibility
                         ? diag::ext_ms_reserved_user_defined_literal
                         : diag::ext_reserved_user_defined_literal)
            << FixItHint::CreateInsertion(getSourceLocation(CurPtr), " ");
      return CurPtr;
    }

    CurPtr = ConsumeChar(CurPtr, Size, Result);
  }

  Result.setFlag(Token::HasUserSuffix);
  for (;;) {
    C = getCharAndSize(CurPtr, Size);
    if (isIdentifierBody(C))
      CurPtr = ConsumeChar(CurPtr, Size, Result);
    else if (C == '\\' && tryConsumeIdentifierUCN(CurPtr, Size, Result)) {
    } else if (!isASCII(C) && tryConsumeIdentifierUTF8Char(CurPtr)) {
    } else
      break;
  }
  return CurPtr;
}

bool Lexer::LexStringLiteral(Token &Result, const char *CurPtr,
                             tok::TokenKind Kind) {
  if (!isLexingRawMode() &&
      (Kind == tok::utf8_string_literal || Kind == tok::utf16_string_literal ||
       Kind == tok::utf32_string_literal))
    Diag(BufferPtr, LangOpts.CxxSource
                        ? diag::warn_cxx98_compat_unicode_literal
                        : diag::warn_c99_compat_unicode_literal);
  return lexQuotedLiteralBody(Result, CurPtr, Kind, '"');
}

// The body of a string or character literal up to its closing quote, and
// its suffix. A backslash takes the next character with it; a line break or
// the end of the buffer first leaves the literal unterminated.
bool Lexer::lexQuotedLiteralBody(Token &Result, const char *CurPtr,
                                 tok::TokenKind Kind, char Quote) {
  const bool IsString = Quote == '"';
  // The diagnostics' %select: 0 for a character, 1 for a string.
  const unsigned Which = IsString ? 1 : 0;
  // Kept for completion in an include line: the text from here to the completion point is the part
  // of the file name typed so far.
  const char *AfterQuote = CurPtr;
  const char *NulCharacter = nullptr;

  char C = getAndAdvanceChar(CurPtr, Result);
  while (C != Quote) {
    // Taking the next character unseen keeps an escaped quote from closing the literal, and an
    // escaped backslash from escaping the quote after it. The character taken is still tested
    // below, so a line break is not hidden by it.
    if (C == '\\')
      C = getAndAdvanceChar(CurPtr, Result);

    if (C == '\n' || C == '\r' || (C == 0 && CurPtr - 1 == BufferEnd)) {
      if (!isLexingRawMode() && !LangOpts.AssemblerPreprocessing)
        Diag(BufferPtr, diag::ext_unterminated_char_or_string) << Which;
      // The token stops before the line break or the closing NUL, which must still be there to
      // start the next line or to end the directive or the file.
      FormTokenWithChars(Result, CurPtr - 1, tok::unknown);
      return true;
    }

    if (C == 0) {
      if (isCodeCompletionPoint(CurPtr - 1)) {
        if (IsString && ReadingFileName)
          codeCompleteIncludedFile(AfterQuote, CurPtr - 1, /*IsAngled=*/false);
        else
          PP->CodeCompleteNaturalLanguage();
        FormTokenWithChars(Result, CurPtr - 1, tok::unknown);
        cutOffLexing();
        return true;
      }
      NulCharacter = CurPtr - 1;
    }
    C = getAndAdvanceChar(CurPtr, Result);
  }

  // In C++ the suffix is part of the literal's token. In other languages a name right after the
  // quote is a token of its own.
  if (LangOpts.CxxSource)
    CurPtr = LexUDSuffix(Result, CurPtr, IsString);

  if (NulCharacter && !isLexingRawMode())
    Diag(NulCharacter, diag::null_in_char_or_string) << Which;

  const char *TokStart = BufferPtr;
  FormTokenWithChars(Result, CurPtr, Kind);
  Result.setLiteralData(TokStart);
  return true;
}

bool Lexer::LexRawStringLiteral(Token &Result, const char *CurPtr,
                                tok::TokenKind Kind) {
  if (!isLexingRawMode())
    Diag(BufferPtr, diag::warn_cxx98_compat_raw_string_literal);

  // The delimiter has at most 16 characters, counted here without consuming them. The byte after
  // them must be the opening parenthesis, and PrefixLen tells which error applies when it is not.
  unsigned PrefixLen = 0;
  while (PrefixLen != 16 && isRawStringDelimBody(CurPtr[PrefixLen]))
    ++PrefixLen;

  if (CurPtr[PrefixLen] != '(') {
    if (!isLexingRawMode()) {
      const char *PrefixEnd = &CurPtr[PrefixLen];
      if (PrefixLen == 16)
        Diag(PrefixEnd, diag::err_raw_delim_too_long);
      else
        Diag(PrefixEnd, diag::err_invalid_char_raw_delim)
            << StringRef(PrefixEnd, 1);
    }
    // Take everything through the next quote, so that lexing goes on in a
    // sensible place.
    for (;;) {
      char C = *CurPtr++;
      if (C == '"')
        break;
      if (C == 0 && CurPtr - 1 == BufferEnd) {
        // Step back onto the closing NUL so that the next call finds the end of the file; staying
        // past it would read outside the buffer.
        --CurPtr;
        break;
      }
    }
    FormTokenWithChars(Result, CurPtr, tok::unknown);
    return true;
  }

  // The body is taken as it stands: no splices, no trigraphs.
  const char *Prefix = CurPtr;
  // In R"ab(x)ab" PrefixLen is 2, so 3 bytes are skipped to reach the x. At the closing
  // parenthesis ab matches and CurPtr[2] is the quote, so 3 more bytes are skipped. A parenthesis
  // without the delimiter and quote after it is ordinary text.
  CurPtr += PrefixLen + 1;
  for (;;) {
    char C = *CurPtr++;
    if (C == ')') {
      // The delimiter bytes are never NUL, so a NUL in the buffer stops the
      // comparison before the buffer end.
      unsigned I = 0;
      while (I != PrefixLen && CurPtr[I] == Prefix[I])
        ++I;
      if (I == PrefixLen && CurPtr[PrefixLen] == '"') {
        CurPtr += PrefixLen + 1;
        break;
      }
    } else if (C == 0 && CurPtr - 1 == BufferEnd) {
      if (!isLexingRawMode())
        Diag(BufferPtr, diag::err_unterminated_raw_string)
            << StringRef(Prefix, PrefixLen);
      FormTokenWithChars(Result, CurPtr - 1, tok::unknown);
      return true;
    }
  }

  if (LangOpts.CxxSource)
    CurPtr = LexUDSuffix(Result, CurPtr, /*IsStringLiteral=*/true);

  const char *TokStart = BufferPtr;
  FormTokenWithChars(Result, CurPtr, Kind);
  Result.setLiteralData(TokStart);
  return true;
}

bool Lexer::LexAngledStringLiteral(Token &Result, const char *CurPtr) {
  const char *NulCharacter = nullptr;
  // Remembered for the case that no closing > comes before the line ends: the token then shrinks
  // to the < alone, and the rest of the line is lexed again as ordinary tokens.
  const char *AfterLessPos = CurPtr;
  char C = getAndAdvanceChar(CurPtr, Result);
  while (C != '>') {
    if (C == '\\')
      C = getAndAdvanceChar(CurPtr, Result);

    if (isVerticalWhitespace(C) || (C == 0 && CurPtr - 1 == BufferEnd)) {
      // No header name after all: just the "<".
      FormTokenWithChars(Result, AfterLessPos, tok::less);
      return true;
    }

    if (C == 0) {
      if (isCodeCompletionPoint(CurPtr - 1)) {
        codeCompleteIncludedFile(AfterLessPos, CurPtr - 1, /*IsAngled=*/true);
        FormTokenWithChars(Result, CurPtr - 1, tok::unknown);
        cutOffLexing();
        return true;
      }
      NulCharacter = CurPtr - 1;
    }
    C = getAndAdvanceChar(CurPtr, Result);
  }

  if (NulCharacter && !isLexingRawMode())
    Diag(NulCharacter, diag::null_in_char_or_string) << 1;

  const char *TokStart = BufferPtr;
  FormTokenWithChars(Result, CurPtr, tok::header_name);
  Result.setLiteralData(TokStart);
  return true;
}

bool Lexer::LexCharConstant(Token &Result, const char *CurPtr,
                            tok::TokenKind Kind) {
  if (!isLexingRawMode()) {
    if (Kind == tok::utf16_char_constant || Kind == tok::utf32_char_constant)
      Diag(BufferPtr, LangOpts.CxxSource
                          ? diag::warn_cxx98_compat_unicode_literal
                          : diag::warn_c99_compat_unicode_literal);
    else if (Kind == tok::utf8_char_constant)
      Diag(BufferPtr, diag::warn_cxx14_compat_u8_character_literal);
  }

  unsigned Size;
  // The empty literal has to be caught here. The shared body would take a quote at once as a
  // proper end, which is right for a string but not for a character.
  if (getCharAndSize(CurPtr, Size) == '\'') {
    CurPtr = ConsumeChar(CurPtr, Size, Result);
    if (!isLexingRawMode() && !LangOpts.AssemblerPreprocessing)
      Diag(BufferPtr, diag::ext_empty_character);
    FormTokenWithChars(Result, CurPtr, tok::unknown);
    return true;
  }
  return lexQuotedLiteralBody(Result, CurPtr, Kind, '\'');
}

//===----------------------------------------------------------------------===//
// End of buffer, conflict markers, editor placeholders
//===----------------------------------------------------------------------===//

bool Lexer::LexEndOfFile(Token &Result, const char *CurPtr) {
  // A directive on a last line without a newline still gets its end_of_directive. With
  // ParsingDirective off, the next call comes here again and goes on to the real end of the file.
  // CurPtr is the closing NUL or, under Microsoft extensions, a Ctrl-Z.
  if (ParsingDirective) {
    ParsingDirective = false;
    FormTokenWithChars(Result, CurPtr, tok::end_of_directive);
    resetExtendedTokenMode();
    return true;
  }

  if (isLexingRawMode()) {
    // Bytes between the token start and the end (a line splice right
    // before it) are still text: a lexer that keeps whitespace returns
    // them before the end of file, so that no byte goes missing.
    if (isKeepWhitespaceMode() && BufferPtr < CurPtr) {
      FormTokenWithChars(Result, CurPtr, tok::unknown);
      return true;
    }
    // Starting the token afresh drops the flags gathered from whitespace and comments skipped on
    // the way to the end.
    Result.startToken();
    BufferPtr = BufferEnd;
    FormTokenWithChars(Result, BufferEnd, tok::end_of_file);
    return true;
  }

  assert(PP && "the end of a preprocessor's file needs its preprocessor");

  // A preamble may stop inside conditionals that the rest of the file closes. The preprocessor
  // keeps them, and clearing the stack here stops the loop below from reporting them as
  // unterminated.
  if (PP->isRecordingPreamble() && PP->isInPrimaryFile()) {
    PP->setRecordedPreambleConditionalStack(OpenConditionals);
    OpenConditionals.clear();
  }

  // Every conditional still open is an error, unless the file is cut short
  // by code completion.
  while (!OpenConditionals.empty()) {
    if (PP->getCodeCompletionFileLoc() != FileLoc)
      PP->Diag(OpenConditionals.back().IfLocation,
               diag::err_pp_unterminated_conditional);
    OpenConditionals.pop_back();
  }

  // An empty file needs no final newline. C++11 permits its absence, so there the report is the
  // compatibility warning if that is enabled and an ordinary warning if not; other modes treat it
  // as an extension.
  if (CurPtr != BufferStart && CurPtr[-1] != '\n' && CurPtr[-1] != '\r') {
    DiagnosticsEngine &Diags = PP->getDiagnostics();
    SourceLocation EndLoc = getSourceLocation(BufferEnd);
    unsigned DiagID;
    if (LangOpts.CxxStandard2011)
      DiagID = Diags.isIgnored(diag::warn_cxx98_compat_no_newline_eof, EndLoc)
                   ? diag::warn_no_newline_eof
                   : diag::warn_cxx98_compat_no_newline_eof;
    else
      DiagID = diag::ext_no_newline_eof;
    Diag(BufferEnd, DiagID) << FixItHint::CreateInsertion(EndLoc, "\n");
  }

  BufferPtr = CurPtr;
  return PP->HandleEndOfFile(Result, Is_PragmaLexer);
}

/// Where the end marker of a conflict of kind CMK lies after CurPtr, or
/// null.
static const char *FindConflictEnd(const char *CurPtr, const char *BufferEnd,
                                   ConflictMarkerKind CMK) {
  const char *Terminator = CMK == ConflictMarkerKind::Normal ? ">>>>>>>"
                                                             : "<<<<\n";
  size_t TermLen = CMK == ConflictMarkerKind::Normal ? 7 : 5;
  StringRef RestOfBuffer(CurPtr + TermLen,
                         static_cast<size_t>(BufferEnd - CurPtr) - TermLen);
  size_t Pos = RestOfBuffer.find(Terminator);
  while (Pos != StringRef::npos) {
    // Only a marker at the start of a line counts.
    if (Pos == 0 ||
        (RestOfBuffer[Pos - 1] != '\r' && RestOfBuffer[Pos - 1] != '\n')) {
      // The search goes on after the refused marker. The shortened view still points into the same
      // buffer, so its data plus Pos is an address the callers can use directly.
      RestOfBuffer = RestOfBuffer.substr(Pos + TermLen);
      Pos = RestOfBuffer.find(Terminator);
      continue;
    }
    return RestOfBuffer.data() + Pos;
  }
  return nullptr;
}

bool Lexer::IsStartOfConflictMarker(const char *CurPtr) {
  // Only a preprocessor's lexer looks for conflict markers.
  if (isLexingRawMode())
    return false;
  // A marker counts only in the first column; elsewhere the same characters are operators.
  if (CurPtr != BufferStart && CurPtr[-1] != '\n' && CurPtr[-1] != '\r')
    return false;

  ConflictMarkerKind Kind;
  if (BufferEnd - CurPtr >= 7 && std::memcmp(CurPtr, "<<<<<<<", 7) == 0)
    Kind = ConflictMarkerKind::Normal;
  else if (BufferEnd - CurPtr >= 5 && std::memcmp(CurPtr, ">>>> ", 5) == 0)
    Kind = ConflictMarkerKind::Alternate;
  else
    return false;

  // Inside a conflict that is already open, or with no end marker after it, the line is not taken
  // as a marker and its characters are lexed as operators.
  if (CurrentConflictMarkerState != ConflictMarkerKind::None ||
      !FindConflictEnd(CurPtr, BufferEnd, Kind))
    return false;

  // One error covers the whole conflict. The text from the next line up to the middle marker is
  // then lexed as if it were the only version, and HandleEndOfConflictMarker drops the others.
  Diag(CurPtr, diag::err_conflict_marker);
  CurrentConflictMarkerState = Kind;

  // Skip the rest of the marker's line.
  while (*CurPtr != '\r' && *CurPtr != '\n') {
    assert(CurPtr != BufferEnd && "the end marker was found after it");
    ++CurPtr;
  }
  // BufferPtr is left on the newline, so that skipping it marks the next token as the first on its
  // line.
  BufferPtr = CurPtr;
  return true;
}

// Called when a run of equal characters may be the middle marker of an open conflict. From there
// everything through the line of the end marker is skipped, so the first version is the one that
// stays. On true BufferPtr has moved and the caller starts a new round; on false nothing has
// changed.
bool Lexer::HandleEndOfConflictMarker(const char *CurPtr) {
  if (isLexingRawMode())
    return false;
  if (CurPtr != BufferStart && CurPtr[-1] != '\n' && CurPtr[-1] != '\r')
    return false;
  if (CurrentConflictMarkerState == ConflictMarkerKind::None)
    return false;

  // Four equal bytes: "====", "||||", "<<<<" or ">>>>".
  for (unsigned I = 1; I != 4; ++I)
    if (CurPtr[I] != CurPtr[0])
      return false;

  const char *End =
      FindConflictEnd(CurPtr, BufferEnd, CurrentConflictMarkerState);
  if (!End)
    return false;
  CurPtr = End;

  // Skip to the end of the line holding the end marker.
  while (CurPtr != BufferEnd && *CurPtr != '\r' && *CurPtr != '\n')
    ++CurPtr;
  BufferPtr = CurPtr;
  CurrentConflictMarkerState = ConflictMarkerKind::None;
  return true;
}

static const char *findPlaceholderEnd(const char *CurPtr,
                                      const char *BufferEnd) {
  if (CurPtr == BufferEnd)
    return nullptr;
  // The loop looks at two bytes at a time, so it must stop one before the end. The empty range is
  // refused first, because taking 1 off it would put the end before CurPtr and the loop would miss
  // it.
  BufferEnd -= 1; // room for the closing ">"
  for (; CurPtr != BufferEnd; ++CurPtr)
    if (CurPtr[0] == '#' && CurPtr[1] == '>')
      return CurPtr + 2;
  return nullptr;
}

// Makes one raw identifier of a whole placeholder such as <#name#>, marks included. On false
// neither Result nor BufferPtr has been touched, so lexLess can go on to a plain less-than token.
// Where placeholders are not allowed the error is reported, but the token is formed all the same.
bool Lexer::lexEditorPlaceholder(Token &Result, const char *CurPtr) {
  assert(CurPtr[-1] == '<' && CurPtr[0] == '#' && "not a placeholder start");
  if (!PP || isLexingRawMode() || !PP->lexEditorPlaceholders())
    return false;
  const char *End = findPlaceholderEnd(CurPtr + 1, BufferEnd);
  if (!End)
    return false;
  const char *Start = CurPtr - 1;
  if (!LangOpts.EditorPlaceholdersAllowed)
    Diag(Start, diag::err_placeholder_in_source);
  Result.startToken();
  FormTokenWithChars(Result, End, tok::raw_identifier);
  Result.setRawIdentifierData(Start);
  PP->LookUpIdentifierInfo(Result);
  Result.setFlag(Token::EditorPlaceholder);
  BufferPtr = End;
  return true;
}

//===----------------------------------------------------------------------===//
// The dispatch
//===----------------------------------------------------------------------===//

bool Lexer::LexTokenInternal(Token &Result, bool TokAtPhysicalStartOfLine) {
  for (;;) {
    // Each round begins at BufferPtr, also after skipped text. The cleanup flag is reset because a
    // splice inside a skipped comment would otherwise stick to the next token; SpaceBefore and
    // AtLineStart stay, since they describe what came before the token.
    Result.clearFlag(Token::SpellingNeedsCleanup);
    Result.setIdentifierInfo(nullptr);

    const char *CurPtr = BufferPtr;

    // The most common whitespace: a run of spaces and tabs.
    if (*CurPtr == ' ' || *CurPtr == '\t') {
      ++CurPtr;
      while (*CurPtr == ' ' || *CurPtr == '\t')
        ++CurPtr;
      if (isKeepWhitespaceMode()) {
        FormTokenWithChars(Result, CurPtr, tok::unknown);
        return true;
      }
      BufferPtr = CurPtr;
      Result.setFlag(Token::SpaceBefore);
    }

    char Char = getAndAdvanceChar(CurPtr, Result);
    tok::TokenKind Kind = tok::unknown;
    Step S = Step::FormKind;

    // By the kind of the first character; each rule either forms the token
    // itself or leaves its kind and end for the common ending below.
    switch (Char) {
    case 0:
      S = lexNulCharacter(Result, CurPtr, TokAtPhysicalStartOfLine);
      break;
    case 26: // Ctrl-Z
      // Under Microsoft extensions a Ctrl-Z ends the file where it stands, and CurPtr - 1 is
      // passed as that end. In other modes it becomes an unknown token.
      if (LangOpts.MicrosoftExtensions) {
        if (!isLexingRawMode())
          Diag(CurPtr - 1, diag::ext_ctrl_z_eof_microsoft);
        return LexEndOfFile(Result, CurPtr - 1);
      }
      break;
    case '\r':
    case '\n':
      S = lexNewLine(Result, CurPtr, Char, Kind, TokAtPhysicalStartOfLine);
      break;
    case ' ':
    case '\t':
    case '\f':
    case '\v':
      S = skipHorizontalWhitespace(Result, CurPtr, TokAtPhysicalStartOfLine);
      break;

    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
      // Rules that return straight from the switch bypass the common ending, so the tracker is
      // told here, before the rule runs.
      GuardTracker.ReadToken();
      return LexNumericConstant(Result, CurPtr);

    case 'u': case 'U': case 'R': case 'L':
      GuardTracker.ReadToken();
      return lexPrefixedLiteralOrIdentifier(Result, CurPtr, Char);

    case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G':
    case 'H': case 'I': case 'J': case 'K': case 'M': case 'N': case 'O':
    case 'P': case 'Q': case 'S': case 'T': case 'V': case 'W': case 'X':
    case 'Y': case 'Z':
    case 'a': case 'b': case 'c': case 'd': case 'e': case 'f': case 'g':
    case 'h': case 'i': case 'j': case 'k': case 'l': case 'm': case 'n':
    case 'o': case 'p': case 'q': case 'r': case 's': case 't': case 'v':
    case 'w': case 'x': case 'y': case 'z':
    case '_':
      GuardTracker.ReadToken();
      return LexIdentifier(Result, CurPtr);

    case '$':
      if (LangOpts.DollarInIdentifiers) {
        if (!isLexingRawMode())
          Diag(CurPtr - 1, diag::ext_dollar_in_identifier);
        GuardTracker.ReadToken();
        return LexIdentifier(Result, CurPtr);
      }
      break;

    case '\'':
      GuardTracker.ReadToken();
      return LexCharConstant(Result, CurPtr, tok::char_constant);
    case '"':
      GuardTracker.ReadToken();
      return LexStringLiteral(Result, CurPtr,
                              ReadingFileName ? tok::header_name
                                              : tok::string_literal);

    case '?': Kind = tok::question; break;
    case '[': Kind = tok::left_bracket; break;
    case ']': Kind = tok::right_bracket; break;
    case '(': Kind = tok::left_paren; break;
    case ')': Kind = tok::right_paren; break;
    case '{': Kind = tok::left_brace; break;
    case '}': Kind = tok::right_brace; break;
    case '~': Kind = tok::tilde; break;
    case ';': Kind = tok::semicolon; break;
    case ',': Kind = tok::comma; break;

    case '.':
      S = lexPeriod(Result, CurPtr, Kind);
      break;
    case '&': case '*': case '+': case '-': case '!':
    case '^': case '|': case ':': case '=':
      S = lexOperator(Result, CurPtr, Char, Kind);
      break;
    case '/':
      S = lexSlash(Result, CurPtr, Kind, TokAtPhysicalStartOfLine);
      break;
    case '%':
      S = lexPercent(Result, CurPtr, Kind, TokAtPhysicalStartOfLine);
      break;
    case '<':
      S = lexLess(Result, CurPtr, Kind);
      break;
    case '>':
      S = lexGreater(Result, CurPtr, Kind);
      break;
    case '#':
      S = lexHash(Result, CurPtr, Kind, TokAtPhysicalStartOfLine);
      break;
    case '@':
      // An at sign reached through a line splice is no Objective-C token.
      if (LangOpts.ObjCSource && CurPtr - 1 == BufferPtr)
        Kind = tok::at;
      break;
    case '\\':
      S = lexBackslash(Result, CurPtr, TokAtPhysicalStartOfLine);
      break;
    default:
      S = lexOtherByte(Result, CurPtr, Char, TokAtPhysicalStartOfLine);
      break;
    }

    switch (S) {
    case Step::FormKind:
      GuardTracker.ReadToken();
      // The common ending for rules that only set a kind and move CurPtr. Forming the token also
      // moves BufferPtr, so the next call goes on after it.
      FormTokenWithChars(Result, CurPtr, Kind);
      return true;
    case Step::Formed:
      return true;
    case Step::NoToken:
      return false;
    case Step::Directive:
      // lexHash and lexPercent get CurPtr by reference, so here it is past the whole # or its
      // two-character spelling.
      return lexDirective(Result, CurPtr);
    case Step::Again:
      continue;
    }
  }
}

Lexer::Step Lexer::lexNulCharacter(Token &Result, const char *&CurPtr,
                                   bool &TokAtPhysicalStartOfLine) {
  // Position tells the meanings of a NUL apart, and the end of the buffer is tested first: taken
  // for a stray NUL, it would send SkipWhitespace past the buffer.
  if (CurPtr - 1 == BufferEnd)
    return stepOf(LexEndOfFile(Result, CurPtr - 1));
  if (isCodeCompletionPoint(CurPtr - 1)) {
    Result.startToken();
    FormTokenWithChars(Result, CurPtr, tok::code_completion_point);
    return Step::Formed;
  }
  // A NUL inside the buffer counts as whitespace.
  if (!isLexingRawMode())
    Diag(CurPtr - 1, diag::null_in_file);
  Result.setFlag(Token::SpaceBefore);
  if (SkipWhitespace(Result, CurPtr, TokAtPhysicalStartOfLine))
    return Step::Formed;
  return Step::Again;
}

Lexer::Step Lexer::lexNewLine(Token &Result, const char *&CurPtr, char Char,
                              tok::TokenKind &Kind,
                              bool &TokAtPhysicalStartOfLine) {
  // CR LF counts as one newline, so the LF is taken along here; otherwise it would be left after
  // the end_of_directive token and be lexed as a second, empty line.
  if (Char == '\r' && CurPtr[0] == '\n')
    (void)getAndAdvanceChar(CurPtr, Result);
  if (ParsingDirective) {
    ParsingDirective = false;
    resetExtendedTokenMode();
    // The line-start marks go into the members because Result is the end of the old line; the next
    // call of Lex gives them to the first token of the new one.
    IsAtStartOfLine = true;
    IsAtPhysicalStartOfLine = true;
    Kind = tok::end_of_directive;
    return Step::FormKind;
  }
  Result.clearFlag(Token::SpaceBefore);
  if (SkipWhitespace(Result, CurPtr, TokAtPhysicalStartOfLine))
    return Step::Formed;
  return skipIgnoredUnits(Result, TokAtPhysicalStartOfLine);
}

Lexer::Step Lexer::skipHorizontalWhitespace(Token &Result, const char *CurPtr,
                                            bool &TokAtPhysicalStartOfLine) {
  Result.setFlag(Token::SpaceBefore);
  if (SkipWhitespace(Result, CurPtr, TokAtPhysicalStartOfLine))
    return Step::Formed;
  return skipIgnoredUnits(Result, TokAtPhysicalStartOfLine);
}

Lexer::Step Lexer::skipIgnoredUnits(Token &Result,
                                    bool &TokAtPhysicalStartOfLine) {
  // With nothing kept, runs of comments and whitespace are skipped here
  // without going through the dispatch each time.
  for (;;) {
    // When comments or whitespace are kept, each piece has to go back to the dispatch, which can
    // return it as a token of its own.
    if (ExtendedTokenMode != 0)
      return Step::Again;
    const char *CurPtr = BufferPtr;
    // Looking at raw bytes is enough for a shortcut: a comment whose opening is split by a splice
    // fails these tests and takes the way through lexSlash instead.
    if (CurPtr[0] == '/' && CurPtr[1] == '/' && LangOpts.LineComments &&
        (LangOpts.CxxSource || !LangOpts.TraditionalPreprocessing)) {
      if (SkipLineComment(Result, CurPtr + 2, TokAtPhysicalStartOfLine))
        return Step::Formed;
      continue;
    }
    if (CurPtr[0] == '/' && CurPtr[1] == '*') {
      if (SkipBlockComment(Result, CurPtr + 2, TokAtPhysicalStartOfLine))
        return Step::Formed;
      continue;
    }
    // Anything else goes back to the dispatch, newlines included, because lexNewLine has to decide
    // whether they end a directive.
    if (!isHorizontalWhitespace(*CurPtr))
      return Step::Again;
    Result.setFlag(Token::SpaceBefore);
    if (SkipWhitespace(Result, CurPtr + 1, TokAtPhysicalStartOfLine))
      return Step::Formed;
  }
}

// The encoding prefixes u, u8, U, L and the raw marker R, alone or
// combined, as far as the language has them; anything else is an
// identifier that happens to start with the letter.
bool Lexer::lexPrefixedLiteralOrIdentifier(Token &Result, const char *CurPtr,
                                           char First) {
  unsigned SizeTmp, SizeTmp2, SizeTmp3;
  // Consumes the characters whose peeked sizes are given, in order.
  auto After = [&](unsigned N) {
    // The characters are read again, this time with Result, so that splices in the prefix are
    // flagged. CurPtr itself stays put, and After(2) or After(3) may be used only once the
    // matching peeks have filled SizeTmp2 and SizeTmp3.
    const char *P = ConsumeChar(CurPtr, SizeTmp, Result);
    if (N > 1)
      P = ConsumeChar(P, SizeTmp2, Result);
    if (N > 2)
      P = ConsumeChar(P, SizeTmp3, Result);
    return P;
  };
  bool Cxx11 = LangOpts.CxxStandard2011;
  char Char = getCharAndSize(CurPtr, SizeTmp);

  switch (First) {
  case 'u': // u'x', u"x", uR"(x)", u8"x", u8'x', u8R"(x)"
  case 'U': // U'x', U"x", UR"(x)"
    // These prefixes exist from C11 and C++11 on. Before that u"x" is the identifier u followed by
    // an ordinary string.
    if (!LangOpts.CStandard2011 && !Cxx11)
      break;
    if (Char == '"')
      return LexStringLiteral(Result, After(1),
                              First == 'u' ? tok::utf16_string_literal
                                           : tok::utf32_string_literal);
    if (Char == '\'')
      return LexCharConstant(Result, After(1),
                             First == 'u' ? tok::utf16_char_constant
                                          : tok::utf32_char_constant);
    if (Char == 'R' && Cxx11 &&
        getCharAndSize(CurPtr + SizeTmp, SizeTmp2) == '"')
      return LexRawStringLiteral(Result, After(2),
                                 First == 'u' ? tok::utf16_string_literal
                                              : tok::utf32_string_literal);
    if (First == 'u' && Char == '8') {
      // For u8R"(x)" the peeks give 8, R and the quote, so After(3) consumes all three. Where the
      // language lacks the form, as with u8'x' before C++17, nothing has been consumed and u8 is
      // lexed as an identifier.
      char Char2 = getCharAndSize(CurPtr + SizeTmp, SizeTmp2);
      if (Char2 == '"')
        return LexStringLiteral(Result, After(2), tok::utf8_string_literal);
      if (Char2 == '\'' && LangOpts.CxxStandard2017)
        return LexCharConstant(Result, After(2), tok::utf8_char_constant);
      if (Char2 == 'R' && Cxx11 &&
          getCharAndSize(CurPtr + SizeTmp + SizeTmp2, SizeTmp3) == '"')
        return LexRawStringLiteral(Result, After(3), tok::utf8_string_literal);
    }
    break;
  case 'R': // R"(x)"
    if (Cxx11 && Char == '"')
      return LexRawStringLiteral(Result, After(1), tok::string_literal);
    break;
  case 'L': // L'x', L"x", LR"(x)"
    if (Char == '"')
      return LexStringLiteral(Result, After(1), tok::wide_string_literal);
    if (Char == 'R' && Cxx11 &&
        getCharAndSize(CurPtr + SizeTmp, SizeTmp2) == '"')
      return LexRawStringLiteral(Result, After(2), tok::wide_string_literal);
    if (Char == '\'')
      return LexCharConstant(Result, After(1), tok::wide_char_constant);
    break;
  }
  return LexIdentifier(Result, CurPtr);
}

Lexer::Step Lexer::lexPeriod(Token &Result, const char *&CurPtr,
                             tok::TokenKind &Kind) {
  unsigned SizeTmp, SizeTmp2;
  char Char = getCharAndSize(CurPtr, SizeTmp);
  // A period before a digit starts a number such as .5. BufferPtr is still at the period, so the
  // token includes it.
  if (Char >= '0' && Char <= '9') {
    GuardTracker.ReadToken();
    return stepOf(
        LexNumericConstant(Result, ConsumeChar(CurPtr, SizeTmp, Result)));
  }
  if (LangOpts.CxxSource && Char == '*') {
    Kind = tok::period_star;
    CurPtr = ConsumeChar(CurPtr, SizeTmp, Result);
  } else if (Char == '.' &&
             getCharAndSize(CurPtr + SizeTmp, SizeTmp2) == '.') {
    Kind = tok::ellipsis;
    CurPtr =
        ConsumeChar(ConsumeChar(CurPtr, SizeTmp, Result), SizeTmp2, Result);
  } else {
    // Also reached for two periods without a third: the first becomes a token by itself and the
    // second is left for the next call.
    Kind = tok::period;
  }
  return Step::FormKind;
}

// The operators of one or two characters that start with & * + - ! ^ | : =.
Lexer::Step Lexer::lexOperator(Token &Result, const char *&CurPtr, char First,
                               tok::TokenKind &Kind) {
  unsigned SizeTmp, SizeTmp2;
  char Char = getCharAndSize(CurPtr, SizeTmp);
  // The token is the first character and the peeked one.
  auto Pair = [&](tok::TokenKind K) {
    Kind = K;
    CurPtr = ConsumeChar(CurPtr, SizeTmp, Result);
    return Step::FormKind;
  };
  // Each row: the kind alone, then after "=" and after a doubled character
  // (unknown where the language has no such token).
  switch (First) {
  case '&':
    if (Char == '&')
      return Pair(tok::ampersand_ampersand);
    if (Char == '=')
      return Pair(tok::ampersand_equal);
    Kind = tok::ampersand;
    break;
  case '*':
    if (Char == '=')
      return Pair(tok::star_equal);
    Kind = tok::star;
    break;
  case '+':
    if (Char == '+')
      return Pair(tok::plus_plus);
    if (Char == '=')
      return Pair(tok::plus_equal);
    Kind = tok::plus;
    break;
  case '-':
    if (Char == '-')
      return Pair(tok::minus_minus);
    // The three-character operator must be tried before the plain arrow, which would otherwise
    // win. Outside C++ the star is a token of its own.
    if (Char == '>' && LangOpts.CxxSource &&
        getCharAndSize(CurPtr + SizeTmp, SizeTmp2) == '*') {
      Kind = tok::arrow_star;
      CurPtr =
          ConsumeChar(ConsumeChar(CurPtr, SizeTmp, Result), SizeTmp2, Result);
      break;
    }
    if (Char == '>')
      return Pair(tok::arrow);
    if (Char == '=')
      return Pair(tok::minus_equal);
    Kind = tok::minus;
    break;
  case '!':
    if (Char == '=')
      return Pair(tok::exclaim_equal);
    Kind = tok::exclaim;
    break;
  case '^':
    if (Char == '=')
      return Pair(tok::caret_equal);
    if (LangOpts.OpenCLSource && Char == '^')
      return Pair(tok::caret_caret);
    Kind = tok::caret;
    break;
  case '|':
    if (Char == '=')
      return Pair(tok::pipe_equal);
    if (Char == '|') {
      // CurPtr[1] is the third character of the run. A row of bars at the start of a line can be
      // the middle of an open conflict, and this must be settled before the first two are taken as
      // an operator.
      if (CurPtr[1] == '|' && HandleEndOfConflictMarker(CurPtr - 1))
        return Step::Again;
      return Pair(tok::pipe_pipe);
    }
    Kind = tok::pipe;
    break;
  case ':':
    if (LangOpts.DigraphTokens && Char == '>')
      return Pair(tok::right_bracket); // :>
    if ((LangOpts.CxxSource || LangOpts.BracketedAttributes) && Char == ':')
      return Pair(tok::colon_colon);
    Kind = tok::colon;
    break;
  case '=':
    if (Char == '=') {
      if (CurPtr[1] == '=' && HandleEndOfConflictMarker(CurPtr - 1))
        return Step::Again;
      return Pair(tok::equal_equal);
    }
    Kind = tok::equal;
    break;
  }
  return Step::FormKind;
}

Lexer::Step Lexer::lexSlash(Token &Result, const char *&CurPtr,
                            tok::TokenKind &Kind,
                            bool &TokAtPhysicalStartOfLine) {
  unsigned SizeTmp, SizeTmp2;
  char Char = getCharAndSize(CurPtr, SizeTmp);
  if (Char == '/') {
    bool TreatAsComment =
        LangOpts.LineComments &&
        (LangOpts.CxxSource || !LangOpts.TraditionalPreprocessing);
    // Outside line-comment languages "//*" is a slash and a block comment,
    // and preprocessed output keeps "//" as two slashes.
    if (!TreatAsComment && !(PP && PP->isPreprocessedOutput()))
      TreatAsComment = getCharAndSize(CurPtr + SizeTmp, SizeTmp2) != '*';
    // A language without line comments may still get one here, and SkipLineComment reports the
    // extension. If the comment is refused, the first slash falls through to become a plain slash
    // token.
    if (TreatAsComment) {
      if (SkipLineComment(Result, ConsumeChar(CurPtr, SizeTmp, Result),
                          TokAtPhysicalStartOfLine))
        return Step::Formed;
      return skipIgnoredUnits(Result, TokAtPhysicalStartOfLine);
    }
  }
  if (Char == '*') {
    if (SkipBlockComment(Result, ConsumeChar(CurPtr, SizeTmp, Result),
                         TokAtPhysicalStartOfLine))
      return Step::Formed;
    return skipIgnoredUnits(Result, TokAtPhysicalStartOfLine);
  }
  if (Char == '=') {
    Kind = tok::slash_equal;
    CurPtr = ConsumeChar(CurPtr, SizeTmp, Result);
  } else {
    Kind = tok::slash;
  }
  return Step::FormKind;
}

Lexer::Step Lexer::lexPercent(Token &Result, const char *&CurPtr,
                              tok::TokenKind &Kind,
                              bool TokAtPhysicalStartOfLine) {
  unsigned SizeTmp, SizeTmp2;
  char Char = getCharAndSize(CurPtr, SizeTmp);
  if (Char == '=') {
    Kind = tok::percent_equal;
    CurPtr = ConsumeChar(CurPtr, SizeTmp, Result);
  } else if (LangOpts.DigraphTokens && Char == '>') {
    Kind = tok::right_brace; // %>
    CurPtr = ConsumeChar(CurPtr, SizeTmp, Result);
  } else if (LangOpts.DigraphTokens && Char == ':') {
    CurPtr = ConsumeChar(CurPtr, SizeTmp, Result);
    Char = getCharAndSize(CurPtr, SizeTmp);
    // The first two characters are consumed by now, so Char and SizeTmp describe the third. The
    // fourth must match as well, or else the percent sign is left to start the next token.
    if (Char == '%' && getCharAndSize(CurPtr + SizeTmp, SizeTmp2) == ':') {
      Kind = tok::hash_hash; // %:%:
      CurPtr =
          ConsumeChar(ConsumeChar(CurPtr, SizeTmp, Result), SizeTmp2, Result);
    } else if (Char == '@' && LangOpts.MicrosoftExtensions) {
      CurPtr = ConsumeChar(CurPtr, SizeTmp, Result);
      if (!isLexingRawMode())
        Diag(BufferPtr, diag::ext_charize_microsoft);
      Kind = tok::hash_at; // %:@
    } else {
      // %: is "#", and may start a directive.
      if (startsDirective(TokAtPhysicalStartOfLine))
        return Step::Directive;
      Kind = tok::hash;
    }
  } else {
    Kind = tok::percent;
  }
  return Step::FormKind;
}

Lexer::Step Lexer::lexLess(Token &Result, const char *&CurPtr,
                           tok::TokenKind &Kind) {
  unsigned SizeTmp, SizeTmp2;
  char Char = getCharAndSize(CurPtr, SizeTmp);
  // This comes before the operators, because in an include line everything from < to > is a file
  // name, whatever characters it holds.
  if (ReadingFileName)
    return stepOf(LexAngledStringLiteral(Result, CurPtr));
  if (Char == '<') {
    char After = getCharAndSize(CurPtr + SizeTmp, SizeTmp2);
    if (After == '=') {
      Kind = tok::less_less_equal;
      CurPtr =
          ConsumeChar(ConsumeChar(CurPtr, SizeTmp, Result), SizeTmp2, Result);
    } else if (After == '<' && (IsStartOfConflictMarker(CurPtr - 1) ||
                                HandleEndOfConflictMarker(CurPtr - 1))) {
      // The marker test comes before <<< is tried as an operator, which would swallow the first
      // three characters of the marker. BufferPtr has been moved past the skipped text, so a new
      // round can start there.
      return Step::Again;
    } else if (After == '<' && LangOpts.TripleAngleBrackets) {
      Kind = tok::less_less_less;
      CurPtr =
          ConsumeChar(ConsumeChar(CurPtr, SizeTmp, Result), SizeTmp2, Result);
    } else {
      Kind = tok::less_less;
      CurPtr = ConsumeChar(CurPtr, SizeTmp, Result);
    }
  } else if (Char == '=') {
    char After = getCharAndSize(CurPtr + SizeTmp, SizeTmp2);
    if (After == '>') {
      if (LangOpts.CxxStandard2020) {
        if (!isLexingRawMode())
          Diag(BufferPtr, diag::warn_cxx17_compat_spaceship);
        Kind = tok::less_equal_greater;
        CurPtr = ConsumeChar(ConsumeChar(CurPtr, SizeTmp, Result), SizeTmp2,
                             Result);
        return Step::FormKind;
      }
      // Before C++20 this is <= followed by >. The blank offered by the hint keeps the two apart
      // when the code is compiled as C++20.
      if (LangOpts.CxxSource && !isLexingRawMode())
        Diag(BufferPtr, diag::warn_cxx20_compat_spaceship)
            << FixItHint::CreateInsertion(
                   getSourceLocation(CurPtr + SizeTmp, SizeTmp2), " ");
    }
    Kind = tok::less_equal;
    CurPtr = ConsumeChar(CurPtr, SizeTmp, Result);
  } else if (LangOpts.DigraphTokens && Char == ':') {
    if (LangOpts.CxxStandard2011 &&
        getCharAndSize(CurPtr + SizeTmp, SizeTmp2) == ':') {
      // "<::" is "<" and "::" unless ":" or ">" follows.
      unsigned SizeTmp3;
      char After = getCharAndSize(CurPtr + SizeTmp + SizeTmp2, SizeTmp3);
      // In a<::b> the character after the colons is b, so < stands alone and :: follows as the
      // next token. Without this exception the < and first colon would be read as an opening
      // bracket.
      if (After != ':' && After != '>') {
        Kind = tok::less;
        if (!isLexingRawMode())
          Diag(BufferPtr, diag::warn_cxx98_compat_less_colon_colon);
        return Step::FormKind;
      }
    }
    Kind = tok::left_bracket; // <:
    CurPtr = ConsumeChar(CurPtr, SizeTmp, Result);
  } else if (LangOpts.DigraphTokens && Char == '%') {
    Kind = tok::left_brace; // <%
    CurPtr = ConsumeChar(CurPtr, SizeTmp, Result);
  } else if (Char == '#' && SizeTmp == 1 &&
             lexEditorPlaceholder(Result, CurPtr)) {
    // SizeTmp was required to be 1, so a real # byte follows directly, without splice or trigraph;
    // lexEditorPlaceholder depends on that because it checks raw bytes.
    return Step::Formed;
  } else {
    Kind = tok::less;
  }
  return Step::FormKind;
}

Lexer::Step Lexer::lexGreater(Token &Result, const char *&CurPtr,
                              tok::TokenKind &Kind) {
  unsigned SizeTmp, SizeTmp2;
  char Char = getCharAndSize(CurPtr, SizeTmp);
  if (Char == '=') {
    Kind = tok::greater_equal;
    CurPtr = ConsumeChar(CurPtr, SizeTmp, Result);
  } else if (Char == '>') {
    char After = getCharAndSize(CurPtr + SizeTmp, SizeTmp2);
    if (After == '=') {
      Kind = tok::greater_greater_equal;
      CurPtr =
          ConsumeChar(ConsumeChar(CurPtr, SizeTmp, Result), SizeTmp2, Result);
    } else if (After == '>' && (IsStartOfConflictMarker(CurPtr - 1) ||
                                HandleEndOfConflictMarker(CurPtr - 1))) {
      // As in lexLess, conflict markers are settled before the longer operators. Four > and a
      // blank at the start of a line can open the Alternate kind.
      return Step::Again;
    } else if (After == '>' && LangOpts.TripleAngleBrackets) {
      Kind = tok::greater_greater_greater;
      CurPtr =
          ConsumeChar(ConsumeChar(CurPtr, SizeTmp, Result), SizeTmp2, Result);
    } else {
      Kind = tok::greater_greater;
      CurPtr = ConsumeChar(CurPtr, SizeTmp, Result);
    }
  } else {
    Kind = tok::greater;
  }
  return Step::FormKind;
}

Lexer::Step Lexer::lexHash(Token &Result, const char *&CurPtr,
                           tok::TokenKind &Kind,
                           bool TokAtPhysicalStartOfLine) {
  unsigned SizeTmp;
  char Char = getCharAndSize(CurPtr, SizeTmp);
  // Two # signs are tested before directives, so a line that begins with ## does not start one.
  if (Char == '#') {
    Kind = tok::hash_hash;
    CurPtr = ConsumeChar(CurPtr, SizeTmp, Result);
  } else if (Char == '@' && LangOpts.MicrosoftExtensions) {
    Kind = tok::hash_at; // the charizing operator
    if (!isLexingRawMode())
      Diag(BufferPtr, diag::ext_charize_microsoft);
    CurPtr = ConsumeChar(CurPtr, SizeTmp, Result);
  } else {
    if (startsDirective(TokAtPhysicalStartOfLine))
      return Step::Directive;
    Kind = tok::hash;
  }
  return Step::FormKind;
}

Lexer::Step Lexer::lexBackslash(Token &Result, const char *&CurPtr,
                                bool &TokAtPhysicalStartOfLine) {
  // Kind still holds the value unknown set in LexTokenInternal, so this and the failed read below
  // both yield an unknown token that ends at CurPtr.
  if (LangOpts.AssemblerPreprocessing)
    return Step::FormKind;
  uint32_t CodePoint = tryReadUCN(CurPtr, BufferPtr, &Result);
  if (!CodePoint)
    return Step::FormKind;
  return lexCodePoint(Result, CurPtr, CodePoint, TokAtPhysicalStartOfLine);
}

// The common path for universal character names and UTF-8 characters. BufferPtr is at the start of
// the character and CurPtr past it; whitespace is skipped like any other, and the rest is judged
// by LexUnicode.
Lexer::Step Lexer::lexCodePoint(Token &Result, const char *CurPtr,
                                uint32_t CodePoint,
                                bool &TokAtPhysicalStartOfLine) {
  if (CheckUnicodeWhitespace(Result, CodePoint, CurPtr)) {
    if (SkipWhitespace(Result, CurPtr, TokAtPhysicalStartOfLine))
      return Step::Formed;
    return Step::Again;
  }
  return stepOf(LexUnicode(Result, CodePoint, CurPtr));
}

Lexer::Step Lexer::lexOtherByte(Token &Result, const char *&CurPtr, char Char,
                                bool &TokAtPhysicalStartOfLine) {
  if (isASCII(Char))
    return Step::FormKind; // control bytes, DEL, backquote: unknown

  // A byte of 128 and more starts a UTF-8 sequence, or is invalid.
  --CurPtr;
  const char *SeqStart = CurPtr;
  UTF32 CodePoint;
  ConversionResult Status = convertUTF8Sequence(
      reinterpret_cast<const UTF8 **>(&CurPtr),
      reinterpret_cast<const UTF8 *>(BufferEnd), &CodePoint, strictConversion);
  if (Status == conversionOK)
    return lexCodePoint(Result, CurPtr, CodePoint, TokAtPhysicalStartOfLine);
  // The failed conversion may have moved the pointer, so it is set back, and exactly one byte is
  // treated as bad.
  CurPtr = SeqStart;

  // In these cases no text may be lost, so the byte becomes an unknown token. Raw mode is tested
  // first because a raw lexer may have no preprocessor to ask.
  if (isLexingRawMode() || ParsingDirective ||
      PP->isPreprocessedOutput()) {
    ++CurPtr;
    return Step::FormKind;
  }

  // Not UTF-8: report it and drop the byte.
  Diag(CurPtr, diag::err_invalid_utf8);
  // Only the one byte is dropped, so a valid character right after it is still recognised.
  BufferPtr = CurPtr + 1;
  return Step::Again;
}

bool Lexer::lexDirective(Token &Result, const char *CurPtr) {
  // The "#" starts a directive; the preprocessor reads the rest of the
  // line through this lexer.
  FormTokenWithChars(Result, CurPtr, tok::hash);
  // Forming the token has moved BufferPtr past the #, so the preprocessor goes on from there. When
  // it returns, the line has been dealt with and false sends the caller back to Lex for the text
  // after it.
  PP->HandleDirective(Result);
  if (PP->hadModuleLoaderFatalFailure()) {
    assert(Result.is(tok::end_of_file) && "a failed module load ends the file");
    return true;
  }
  return false;
}

// Looks past whitespace and comments for an opening parenthesis without consuming anything. The
// answer is 1 for a parenthesis, 0 for another token, and 2 when the buffer ends first, since this
// lexer cannot see what follows.
unsigned Lexer::isNextPPTokenLParen() {
  assert(!RawMode && "only the preprocessor's lexer peeks");
  // Lex one token raw, then put every bit of state back.
  RawMode = true;
  // Lex moves or clears these. ParsingDirective matters most: peeking over the end of a directive
  // line switches it off, and if it were not restored the later real read would not return
  // end_of_directive.
  const char *TmpBufferPtr = BufferPtr;
  bool InPPDirectiveMode = ParsingDirective;
  bool AtStartOfLine = IsAtStartOfLine;
  bool AtPhysicalStartOfLine = IsAtPhysicalStartOfLine;
  bool LeadingSpace = HasLeadingSpace;

  Token Tok;
  Lex(Tok);

  BufferPtr = TmpBufferPtr;
  ParsingDirective = InPPDirectiveMode;
  HasLeadingSpace = LeadingSpace;
  IsAtStartOfLine = AtStartOfLine;
  IsAtPhysicalStartOfLine = AtPhysicalStartOfLine;
  RawMode = false;

  // Inside a directive the newline arrives as end_of_directive and gives 0, so the peek does not
  // look beyond the line.
  if (Tok.is(tok::end_of_file))
    return 2;
  return Tok.is(tok::left_paren);
}

// Consumes the rest of a directive line and appends its logical characters to Result, unless that
// is null. Splices are resolved on the way, so the text may span several source lines. The
// end_of_directive token is consumed here too, so the caller must not wait for it.
void Lexer::ReadToEndOfLine(oxil::SmallVectorImpl<char> *Result) {
  assert(ParsingDirective && !RawMode && "only inside a directive line");
  // Characters, not tokens: the text of a message may hold an apostrophe
  // or any other prose that is no valid token.
  Token Tmp;
  Tmp.startToken();
  const char *CurPtr = BufferPtr;
  for (;;) {
    const char *CharStart = CurPtr;
    char Char = getAndAdvanceChar(CurPtr, Tmp);
    // A NUL inside the buffer that is no completion point falls through to the end of the loop and
    // is copied like any other character; only the one at BufferEnd ends the line.
    if (Char == 0 && CharStart != BufferEnd) {
      // A code-completion point in the line ends the file there.
      if (isCodeCompletionPoint(CharStart)) {
        PP->CodeCompleteNaturalLanguage();
        cutOffLexing();
        return;
      }
    } else if (Char == 0 || Char == '\n' || Char == '\r') {
      // The line's end: lex it, which gives the end of the directive.
      BufferPtr = CharStart;
      Token Tok;
      Lex(Tok);
      // A completion point at the very end of the line is returned before the end itself, so a
      // second read is needed to get the end_of_directive.
      if (Tok.is(tok::code_completion_point)) {
        PP->CodeCompleteNaturalLanguage();
        Lex(Tok);
      }
      assert(Tok.is(tok::end_of_directive) && "the line's end is its end");
      return;
    }
    if (Result)
      Result->push_back(Char);
  }
}

} // namespace quorl
