//===- Preprocessor.cpp - What the lexer hands over to the preprocessor ---===//
//
// The state the lexer reads, identifier lookup, comment handlers and code
// completion. Directive handling, identifier handling, the include stack and
// the scratch buffer are the preprocessor proper, which is not part of this
// build: reaching them is a fatal error, never a silent no-op.
//
//===----------------------------------------------------------------------===//

#include "lex/Preprocessor.h"

#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "basic/Token.h"
#include "lex/Lexer.h"
#include "support/ConvertUTF.h"
#include "support/ErrorHandling.h"
#include "support/SmallString.h"
#include "support/StringExtras.h"

using namespace oxil;

namespace quorl {

Preprocessor::Preprocessor(DiagnosticsEngine &Diags,
                           const LangOptions &LangOpts, SourceManager &SM,
                           IdentifierTable &Identifiers)
    : Diags(Diags), LangOpts(LangOpts), SM(SM), Identifiers(Identifiers) {}

Preprocessor::~Preprocessor() = default;

unsigned Preprocessor::getNumSourceLocationEntries() const {
  return SM.local_sloc_entry_size();
}

DiagnosticBuilder Preprocessor::Diag(SourceLocation Loc,
                                     unsigned DiagID) const {
  return Diags.Report(Loc, DiagID);
}

[[noreturn]] static void notBuilt(const char *What) {
  report_fatal_error(Twine("the preprocessor cannot ") + What +
                     " in this build");
}

void Preprocessor::HandleDirective(Token &) { notBuilt("handle directives"); }

bool Preprocessor::HandleEndOfFile(Token &, bool) {
  notBuilt("leave included files");
}

bool Preprocessor::isInPrimaryFile() const {
  notBuilt("track the include stack");
}

void Preprocessor::setRecordedPreambleConditionalStack(
    const SmallVectorImpl<PPConditionalInfo> &Stack) {
  PreambleConditionalStack.assign(Stack.begin(), Stack.end());
}

/// Replaces each universal character name of an identifier by its UTF-8
/// bytes.
static void expandUCNs(SmallVectorImpl<char> &Buf, StringRef Input) {
  for (size_t I = 0, E = Input.size(); I != E; ++I) {
    if (Input[I] != '\\' || I + 1 == E ||
        (Input[I + 1] != 'u' && Input[I + 1] != 'U')) {
      Buf.push_back(Input[I]);
      continue;
    }
    size_t NumHexDigits = Input[I + 1] == 'u' ? 4 : 8;
    assert(I + 1 + NumHexDigits < E && "the lexer checked the name");
    uint32_t CodePoint = 0;
    for (size_t J = 0; J != NumHexDigits; ++J)
      CodePoint = CodePoint * 16 + hexDigitValue(Input[I + 2 + J]);
    char Bytes[4];
    char *Out = Bytes;
    bool Ok = ConvertCodePointToUTF8(CodePoint, Out);
    assert(Ok && "the lexer accepted only valid code points");
    (void)Ok;
    Buf.append(Bytes, Out);
    I += 1 + NumHexDigits;
  }
}

IdentifierInfo *Preprocessor::LookUpIdentifierInfo(Token &Identifier) const {
  StringRef Name(Identifier.getRawIdentifierData(), Identifier.getLength());
  std::string Cleaned;
  if (Identifier.needsCleaning()) {
    Cleaned = Lexer::getSpelling(Identifier, SM, LangOpts);
    Name = Cleaned;
  }
  SmallString<64> Expanded;
  if (Identifier.hasUCN()) {
    expandUCNs(Expanded, Name);
    Name = Expanded.str();
  }
  IdentifierInfo *II = &Identifiers.get(Name);
  Identifier.setIdentifierInfo(II);
  Identifier.setKind(II->getTokenID());
  return II;
}

bool Preprocessor::HandleIdentifier(Token &) {
  notBuilt("expand macros");
}

bool Preprocessor::HandleComment(Token &, SourceRange) {
  // No comment handler can be registered in this build, so none asks for
  // the comment.
  return false;
}

void Preprocessor::CreateString(StringRef, Token &, SourceLocation,
                                SourceLocation) {
  notBuilt("make scratch-space tokens");
}

void Preprocessor::CodeCompleteNaturalLanguage() {
  // There is no completion handler to tell; the rest of the file is cut
  // off, so nothing more is worth reporting.
  Diags.setSuppressAllDiagnostics(true);
}

void Preprocessor::CodeCompleteIncludedFile(StringRef, bool) {
  Diags.setSuppressAllDiagnostics(true);
}

IdentifierInfo *Preprocessor::getIdentifierInfo(StringRef Name) const {
  return &Identifiers.get(Name);
}

} // namespace quorl
