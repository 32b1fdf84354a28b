//===- LexerQueries.cpp - Questions about single tokens -------------------===//
//
// The static queries of Lexer: the token at a location, its length, its
// cleaned spelling; and the completion of include file names.
//
//===----------------------------------------------------------------------===//

#include "lex/Lexer.h"

#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "lex/Preprocessor.h"

#include <cstring>

using namespace oxil;

namespace quorl {

bool Lexer::getRawToken(SourceLocation Loc, Token &Result,
                        const SourceManager &SM, const LangOptions &LangOpts,
                        bool IgnoreWhiteSpace) {
  Loc = SM.getExpansionLoc(Loc);
  std::pair<FileID, unsigned> LocInfo = SM.getDecomposedLoc(Loc);
  bool Invalid = false;
  StringRef Buffer = SM.getBufferData(LocInfo.first, &Invalid);
  if (Invalid)
    return true;

  const char *StrData = Buffer.data() + LocInfo.second;
  if (!IgnoreWhiteSpace && isWhitespace(StrData[0]))
    return true;

  Lexer TheLexer(SM.getLocForStartOfFile(LocInfo.first), LangOpts,
                 Buffer.begin(), StrData, Buffer.end());
  // A location on a comment gives the comment.
  TheLexer.SetCommentRetentionState(true);
  TheLexer.LexFromRawLexer(Result);
  return false;
}

unsigned Lexer::MeasureTokenLength(SourceLocation Loc, const SourceManager &SM,
                                   const LangOptions &LangOpts) {
  Token TheTok;
  if (getRawToken(Loc, TheTok, SM, LangOpts))
    return 0;
  return TheTok.getLength();
}

unsigned Lexer::getSpellingSlow(const Token &Tok, const char *BufPtr,
                                const LangOptions &LangOpts, char *Spelling) {
  assert(Tok.needsCleaning() && "the spelling needs no cleaning");

  size_t Length = 0;
  const char *BufEnd = BufPtr + Tok.getLength();

  if (tok::isStringLiteral(Tok.getKind())) {
    // Munch the prefix and the opening quote.
    while (BufPtr < BufEnd) {
      unsigned Size;
      Spelling[Length++] = getCharAndSizeNoWarn(BufPtr, Size, LangOpts);
      BufPtr += Size;
      if (Spelling[Length - 1] == '"')
        break;
    }

    // The body of a raw string stays as written, splices and all.
    if (Length >= 2 && Spelling[Length - 2] == 'R' &&
        Spelling[Length - 1] == '"') {
      const char *RawEnd = BufEnd;
      do
        --RawEnd;
      while (*RawEnd != '"');
      size_t RawLength = static_cast<size_t>(RawEnd - BufPtr + 1);
      std::memcpy(Spelling + Length, BufPtr, RawLength);
      Length += RawLength;
      BufPtr += RawLength;
    }
  }

  while (BufPtr < BufEnd) {
    unsigned Size;
    Spelling[Length++] = getCharAndSizeNoWarn(BufPtr, Size, LangOpts);
    BufPtr += Size;
  }

  assert(Length < Tok.getLength() &&
         "a spelling that needs cleaning gets shorter");
  return static_cast<unsigned>(Length);
}

std::string Lexer::getSpelling(const Token &Tok, const SourceManager &SourceMgr,
                               const LangOptions &LangOpts, bool *Invalid) {
  assert((int)Tok.getLength() >= 0 && "token length overflow");

  bool CharDataInvalid = false;
  const char *TokStart =
      SourceMgr.getCharacterData(Tok.getLocation(), &CharDataInvalid);
  if (Invalid)
    *Invalid = CharDataInvalid;
  if (CharDataInvalid)
    return std::string();

  if (!Tok.needsCleaning())
    return std::string(TokStart, TokStart + Tok.getLength());

  std::string Result;
  Result.resize(Tok.getLength());
  Result.resize(getSpellingSlow(Tok, TokStart, LangOpts, &*Result.begin()));
  return Result;
}

void Lexer::codeCompleteIncludedFile(const char *PathStart,
                                     const char *CompletionPoint,
                                     bool IsAngled) {
  assert(PP && "only a preprocessor completes file names");

  // The directory part is completed against, the file-name part filters.
  StringRef PartialPath(PathStart,
                        static_cast<size_t>(CompletionPoint - PathStart));
  StringRef SlashChars = LangOpts.MicrosoftCompatibility ? "/\\" : "/";
  size_t Slash = PartialPath.find_last_of(SlashChars);
  StringRef Dir =
      Slash == StringRef::npos ? StringRef() : PartialPath.take_front(Slash);
  const char *StartOfFilename =
      Slash == StringRef::npos ? PathStart : PathStart + Slash + 1;
  PP->setCodeCompletionIdentifierInfo(PP->getIdentifierInfo(StringRef(
      StartOfFilename,
      static_cast<size_t>(CompletionPoint - StartOfFilename))));

  // The range to replace runs to the closing character, if the line has
  // one.
  const char *RangeEnd = CompletionPoint;
  while (RangeEnd < BufferEnd) {
    char Next = *(RangeEnd + 1);
    if (Next == '\n' || Next == '\r' || Next == 0)
      break;
    ++RangeEnd;
    if (Next == (IsAngled ? '>' : '"'))
      break;
  }
  PP->setCodeCompletionTokenRange(
      FileLoc.getLocWithOffset(
          static_cast<int32_t>(StartOfFilename - BufferStart)),
      FileLoc.getLocWithOffset(static_cast<int32_t>(RangeEnd - BufferStart)));
  PP->CodeCompleteIncludedFile(Dir, IsAngled);
}

} // namespace quorl
