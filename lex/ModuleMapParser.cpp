//===- ModuleMapParser.cpp - Reading module-map files ---------------------===//
//
// A module-map file is lexed by the raw lexer (Lexer.h) under a token layer
// of its own (MMToken) and parsed declaration by declaration into the
// module map (ModuleMap.h). Errors make the file count as failed; the
// parser recovers by skipping to the matching brace and goes on.
//
//===----------------------------------------------------------------------===//

#include "lex/ModuleMap.h"

#include "basic/Diagnostic.h"
#include "basic/DiagnosticIDs.h"
#include "basic/FileManager.h"
#include "basic/SourceManager.h"
#include "basic/TargetInfo.h"
#include "basic/Token.h"
#include "lex/HeaderSearch.h"
#include "lex/Lexer.h"
#include "lex/LiteralSupport.h"
#include "support/Allocator.h"
#include "support/Path.h"
#include "support/SmallPtrSet.h"
#include "support/SmallString.h"
#include "support/StringSwitch.h"
#include "support/VirtualFileSystem.h"

#include <algorithm>
#include <cstring>

namespace quorl {

using oxil::SmallString;
using oxil::SmallVector;
using oxil::StringRef;
namespace path = oxil::sys::path;

/// One token of the module-map language.
struct MMToken {
  // Words such as size, mtime, system or extern_c have no kind of their own. They arrive as
  // identifier and are matched by spelling at the place that reads them.
  enum TokenKind {
    comma,
    keyword_config_macros,
    keyword_conflict,
    end_of_file,
    keyword_header,
    identifier,
    exclaim,
    keyword_exclude,
    keyword_explicit,
    keyword_export,
    keyword_export_as,
    keyword_extern,
    keyword_framework,
    keyword_link,
    keyword_module,
    period,
    keyword_private,
    keyword_umbrella,
    keyword_use,
    keyword_requires,
    star,
    string_literal,
    integer_literal,
    keyword_textual,
    left_brace,
    right_brace,
    left_bracket,
    right_bracket,
  } Kind;

  uint32_t Location; ///< a SourceLocation in raw form: the record stays plain
  // The length of the text in StringData. It stays 0 for punctuation, so getString() gives an
  // empty text there.
  unsigned StringLength;
  // Kind decides which member is live: IntegerValue for integer_literal, StringData for the rest.
  // Both getters test Kind first, so a number is not read as a pointer or the other way round.
  union {
    const char *StringData; ///< NUL-terminated; identifiers, keywords, strings
    uint64_t IntegerValue;  ///< integer literals
  };

  // Resets to end_of_file as the "nothing read yet" state. consumeToken() relies on it: when
  // lexString() or lexNumber() fails, Kind is still not a literal kind, and that is how the
  // failure is seen.
  void clear() {
    Kind = end_of_file;
    Location = 0;
    StringLength = 0;
    StringData = nullptr;
  }
  bool is(TokenKind K) const { return Kind == K; }
  SourceLocation getLocation() const {
    return SourceLocation::getFromRawEncoding(Location);
  }
  uint64_t getInteger() const {
    return Kind == integer_literal ? IntegerValue : 0;
  }
  // The returned text points outside the token, into the text being lexed or the parser's arena.
  // It therefore stays usable after consumeToken() has overwritten Tok, which parseHeaderDecl()
  // depends on for its attribute names.
  StringRef getString() const {
    return Kind == integer_literal ? StringRef()
                                   : StringRef(StringData, StringLength);
  }
};

/// The parser of one module-map file.
class ModuleMapParser {
public:
  ModuleMapParser(Lexer &L, SourceManager &SourceMgr, const TargetInfo &Target,
                  DiagnosticsEngine &Diags, ModuleMap &Map,
                  const FileEntry *ModuleMapFile,
                  const DirectoryEntry *Directory, bool IsSystem)
      : L(L), SourceMgr(SourceMgr), Target(Target), Diags(Diags), Map(Map),
        ModuleMapFile(ModuleMapFile), Directory(Directory),
        IsSystem(IsSystem) {
    // Tok must be in a defined state before the first consumeToken(), which reads the location of
    // the token it leaves. After the constructor Tok holds the first token of the file, as the
    // parse methods expect.
    Tok.clear();
    consumeToken();
  }

  bool parseModuleMapFile();
  bool terminatedByDirective() { return false; }
  SourceLocation getLocation() { return Tok.getLocation(); }

private:
  using Attributes = ModuleMap::Attributes;

  // Moves on to the next token and returns the location of the one left behind, so a caller can
  // take a keyword and remember its place in one step.
  SourceLocation consumeToken();
  // Advances until Tok is K outside nested brackets, or the end of the file. The token found is
  // left unconsumed, so callers test Tok afterwards.
  void skipUntil(MMToken::TokenKind K);
  // Returns true on failure and reports it, but leaves HadError to the caller.
  bool parseModuleId(ModuleId &Id);
  void parseModuleDecl();
  void parseExternModuleDecl();
  void parseRequiresDecl();
  void parseHeaderDecl(MMToken::TokenKind LeadingToken,
                       SourceLocation LeadingLoc);
  void parseUmbrellaDirDecl(SourceLocation UmbrellaLoc);
  void parseExportDecl();
  void parseExportAsDecl();
  void parseUseDecl();
  void parseLinkDecl();
  void parseConfigMacros();
  void parseConflict();
  void parseInferredModuleDecl(bool Framework, bool Explicit);
  void diagnosePrivateModules(SourceLocation ExplicitLoc,
                              SourceLocation FrameworkLoc);
  // Returns true when a bracket was malformed. An unknown attribute name is only warned about and
  // does not count.
  bool parseOptionalAttributes(Attributes &Attrs);
  /// Consumes the closing brace of a body opened at LBraceLoc, or reports
  /// its absence.
  void expectRBrace(SourceLocation LBraceLoc);
  bool lexHash(Token &LToken);
  void lexString(Token &LToken);
  void lexNumber(Token &LToken);

  Lexer &L;
  SourceManager &SourceMgr;
  const TargetInfo &Target;
  DiagnosticsEngine &Diags;
  ModuleMap &Map;
  const FileEntry *ModuleMapFile;
  // The place of the latest "module" keyword. A nested declaration overwrites it, so code that
  // needs the keyword of the active module must run before the members are parsed.
  SourceLocation ModuleDeclLoc;
  // The directory that relative names are resolved against and that new modules are filed under.
  // The caller of ModuleMap::parseModuleMapFile() chooses it, so it need not be the one holding
  // ModuleMapFile.
  const DirectoryEntry *Directory;
  bool IsSystem;
  // Once set it is not cleared: parsing goes on after an error, and parseModuleMapFile() returns
  // the flag at the end.
  bool HadError = false;
  // Holds the decoded string literals. They live as long as the parser, so anything that must
  // outlast it, such as a name stored in a Module, is copied into a std::string.
  oxil::BumpPtrAllocator StringData;
  // The one token of lookahead: read from the lexer but not yet consumed by the grammar.
  MMToken Tok;
  // The module whose body is being parsed, or null at top level. The member parsers for headers,
  // links, requirements and the like use it without a test, so they may be called only from inside
  // a body.
  Module *ActiveModule = nullptr;
  // Modules whose "excluded" requirement was dropped by parseRequiresDecl(). The header and
  // umbrella parsers look here, so the effect reaches only members written after the requires
  // line.
  oxil::SmallPtrSet<Module *, 2> UsesRequiresExcludedHack;
};

// The sixteen keywords, by exact spelling.
static MMToken::TokenKind keywordKind(StringRef Spelling) {
  // The match is on the whole word, so "export_as" is not taken for "export". A module whose name
  // is a keyword has to be written as a string, because parseModuleId() accepts identifiers and
  // strings but no keyword kinds.
  return oxil::StringSwitch<MMToken::TokenKind>(Spelling)
      .Case("config_macros", MMToken::keyword_config_macros)
      .Case("conflict", MMToken::keyword_conflict)
      .Case("exclude", MMToken::keyword_exclude)
      .Case("explicit", MMToken::keyword_explicit)
      .Case("export", MMToken::keyword_export)
      .Case("export_as", MMToken::keyword_export_as)
      .Case("extern", MMToken::keyword_extern)
      .Case("framework", MMToken::keyword_framework)
      .Case("header", MMToken::keyword_header)
      .Case("link", MMToken::keyword_link)
      .Case("module", MMToken::keyword_module)
      .Case("private", MMToken::keyword_private)
      .Case("requires", MMToken::keyword_requires)
      .Case("textual", MMToken::keyword_textual)
      .Case("umbrella", MMToken::keyword_umbrella)
      .Case("use", MMToken::keyword_use)
      .Default(MMToken::identifier);
}

//===--- Lexing -----------------------------------------------------------===//

// "#pragma quorl module contents" ends the map; true when it is that.
bool ModuleMapParser::lexHash(Token &LToken) {
  static const char *const Words[] = {"pragma", "quorl", "module", "contents"};
  for (const char *Word : Words) {
    // The words are read straight from the raw lexer, past consumeToken(), so Tok keeps the
    // location of the "#". On a mismatch the words read so far are already gone from the lexer.
    L.LexFromRawLexer(LToken);
    // A word that starts a new line ends the match, since a directive has to stand on one line.
    if (!LToken.is(tok::raw_identifier) || LToken.isAtStartOfLine() ||
        StringRef(LToken.getRawIdentifierData(), LToken.getLength()) != Word)
      return false;
  }
  return true;
}

// Fills Tok only on success. On an error Tok keeps its cleared kind, and consumeToken() goes on to
// the next token.
void ModuleMapParser::lexString(Token &LToken) {
  StringLiteralParser StringLiteral(LToken, SourceMgr, LangOptions(), Target,
                                    &Diags);
  if (StringLiteral.hadError())
    return;
  // The decoded text lives in the parser's arena.
  StringRef Str = StringLiteral.GetString();
  // One byte more than the text for the closing NUL. The copy is needed because the decoded text
  // belongs to the local StringLiteral, which is gone when this method returns.
  char *Saved = static_cast<char *>(StringData.Allocate(Str.size() + 1, 1));
  memcpy(Saved, Str.data(), Str.size());
  Saved[Str.size()] = '\0';
  Tok.Kind = MMToken::string_literal;
  Tok.StringData = Saved;
  Tok.StringLength = static_cast<unsigned>(Str.size());
}

// Turns a numeric constant into an integer token. A spelling that is no integer, such as 1.5, is
// reported and leaves Tok without the integer kind, so consumeToken() drops it and reads on.
void ModuleMapParser::lexNumber(Token &LToken) {
  SmallString<32> SpellingBuffer;
  SpellingBuffer.resize(LToken.getLength() + 1);
  const char *Start = SpellingBuffer.data();
  // Start is passed in pointing at the local buffer and may come back pointing elsewhere, so the
  // text is read through Start and not through SpellingBuffer.
  unsigned Length =
      Lexer::getSpelling(LToken, Start, SourceMgr, L.getLangOpts());
  uint64_t Value;
  // getAsInteger() returns true on failure, and radix 0 leaves the base to be taken from the
  // spelling.
  if (StringRef(Start, Length).getAsInteger(0, Value)) {
    Diags.Report(Tok.getLocation(), diag::err_mmap_stray_token);
    HadError = true;
    return;
  }
  Tok.Kind = MMToken::integer_literal;
  Tok.IntegerValue = Value;
}

// Loops until a token the grammar knows is found. Comments are dropped silently; stray characters
// and bad literals are reported, set HadError in most cases and are dropped too, so the parse
// methods do not meet them.
SourceLocation ModuleMapParser::consumeToken() {
  SourceLocation Result = Tok.getLocation();
  for (;;) {
    // Cleared on each turn, so that nothing of a rejected token survives into the next try.
    Tok.clear();
    Token LToken;
    L.LexFromRawLexer(LToken);
    // Set before the switch, because lexNumber() and the stray-token report below use Tok's
    // location.
    Tok.Location = LToken.getLocation().getRawEncoding();
    switch (LToken.getKind()) {
    case tok::end_of_file:
      Tok.Kind = MMToken::end_of_file;
      return Result;
    case tok::comment:
      continue;
    case tok::raw_identifier: {
      StringRef RI(LToken.getRawIdentifierData(), LToken.getLength());
      Tok.StringData = RI.data();
      Tok.StringLength = static_cast<unsigned>(RI.size());
      // The text is stored for keywords as well as identifiers, so a message can still quote the
      // word.
      Tok.Kind = keywordKind(RI);
      return Result;
    }
    case tok::numeric_constant:
      lexNumber(LToken);
      if (Tok.is(MMToken::integer_literal))
        return Result;
      continue;
    case tok::string_literal:
      if (LToken.hasUDSuffix()) {
        Diags.Report(LToken.getLocation(), diag::err_invalid_string_udl);
        HadError = true;
        continue;
      }
      lexString(LToken);
      if (Tok.is(MMToken::string_literal))
        return Result;
      continue; // the string parser has said what is wrong
    case tok::left_bracket:
      Tok.Kind = MMToken::left_bracket;
      return Result;
    case tok::right_bracket:
      Tok.Kind = MMToken::right_bracket;
      return Result;
    case tok::left_brace:
      Tok.Kind = MMToken::left_brace;
      return Result;
    case tok::right_brace:
      Tok.Kind = MMToken::right_brace;
      return Result;
    case tok::period:
      Tok.Kind = MMToken::period;
      return Result;
    case tok::star:
      Tok.Kind = MMToken::star;
      return Result;
    case tok::exclaim:
      Tok.Kind = MMToken::exclaim;
      return Result;
    case tok::comma:
      Tok.Kind = MMToken::comma;
      return Result;
    case tok::hash:
      // The directive yields an end_of_file token although the lexer still has text after it.
      // Tok's location is that of the "#", which is the offset ModuleMap::parseModuleMapFile()
      // hands back.
      if (lexHash(LToken)) {
        Tok.Kind = MMToken::end_of_file;
        return Result;
      }
      [[fallthrough]];
    default:
      Diags.Report(Tok.getLocation(), diag::err_mmap_stray_token);
      HadError = true;
      continue;
    }
  }
}

// Openers met on the way raise a depth, closers lower it. With the body "module B { } }" and K as
// right_brace, the first "}" takes the depth from 1 to 0 and the second one stops the skip.
void ModuleMapParser::skipUntil(MMToken::TokenKind K) {
  unsigned braceDepth = 0;
  unsigned squareDepth = 0;
  for (;;) {
    switch (Tok.Kind) {
    case MMToken::end_of_file:
      return;
    case MMToken::left_brace:
      // The test for K comes before the count, so a search for an opener stops on it instead of
      // entering it.
      if (Tok.is(K) && braceDepth == 0 && squareDepth == 0)
        return;
      ++braceDepth;
      break;
    case MMToken::left_bracket:
      if (Tok.is(K) && braceDepth == 0 && squareDepth == 0)
        return;
      ++squareDepth;
      break;
    case MMToken::right_brace:
      // A closing brace looks only at the brace depth. An unclosed "[" in the skipped text
      // therefore cannot hide the brace that ends a body.
      if (braceDepth > 0)
        --braceDepth;
      else if (Tok.is(K))
        return;
      break;
    case MMToken::right_bracket:
      if (squareDepth > 0)
        --squareDepth;
      else if (Tok.is(K))
        return;
      break;
    default:
      // Kinds other than brackets match only at depth 0 of both, so one inside a nested body is
      // passed over.
      if (braceDepth == 0 && squareDepth == 0 && Tok.is(K))
        return;
      break;
    }
    consumeToken();
  }
}

void ModuleMapParser::expectRBrace(SourceLocation LBraceLoc) {
  if (Tok.is(MMToken::right_brace)) {
    consumeToken();
    return;
  }
  // The offending token is not consumed: it may begin the next declaration, and the caller goes on
  // from it.
  Diags.Report(Tok.getLocation(), diag::err_mmap_expected_rbrace);
  Diags.Report(LBraceLoc, diag::note_mmap_lbrace_match);
  HadError = true;
}

//===--- Declarations -----------------------------------------------------===//

bool ModuleMapParser::parseModuleId(ModuleId &Id) {
  // Cleared here because the parts are appended. For "A.B" the result is two pairs, A and B, each
  // with its own location.
  Id.clear();
  for (;;) {
    if (!Tok.is(MMToken::identifier) && !Tok.is(MMToken::string_literal)) {
      Diags.Report(Tok.getLocation(), diag::err_mmap_expected_module_name);
      return true;
    }
    Id.push_back({Tok.getString().str(), Tok.getLocation()});
    consumeToken();
    if (!Tok.is(MMToken::period))
      return false;
    // After a period another part is required, so "A." followed by a brace is reported at the
    // brace.
    consumeToken();
  }
}

// Restores the active module when a declaration ends.
namespace {
struct ActiveModuleRestorer {
  Module *&Active;
  // Taken at construction, so the object must be made before ActiveModule is changed. The
  // destructor then puts the old value back on whichever return is taken.
  Module *Saved;
  explicit ActiveModuleRestorer(Module *&Active)
      : Active(Active), Saved(Active) {}
  ~ActiveModuleRestorer() { Active = Saved; }
};
} // namespace

// Parses one declaration with its body and calls itself, by way of the member loop, for nested
// ones. On entry Tok is extern, explicit, framework or module; at least that token is consumed,
// which keeps the calling loops moving.
void ModuleMapParser::parseModuleDecl() {
  // 1. An extern declaration.
  if (Tok.is(MMToken::keyword_extern)) {
    parseExternModuleDecl();
    return;
  }

  // 2. The qualifiers and "module".
  SourceLocation ExplicitLoc;
  SourceLocation FrameworkLoc;
  bool Explicit = false;
  bool Framework = false;
  if (Tok.is(MMToken::keyword_explicit)) {
    // The location is kept beside the flag because both the top-level error below and the fix-it
    // of diagnosePrivateModules() point at the keyword.
    ExplicitLoc = consumeToken();
    Explicit = true;
  }
  if (Tok.is(MMToken::keyword_framework)) {
    FrameworkLoc = consumeToken();
    Framework = true;
  }
  if (!Tok.is(MMToken::keyword_module)) {
    Diags.Report(Tok.getLocation(), diag::err_mmap_expected_module);
    consumeToken();
    HadError = true;
    return;
  }
  ModuleDeclLoc = consumeToken();

  // 3. A wildcard declaration.
  if (Tok.is(MMToken::star)) {
    parseInferredModuleDecl(Framework, Explicit);
    return;
  }

  // 4. The module id.
  ModuleId Id;
  if (parseModuleId(Id)) {
    HadError = true;
    return;
  }

  // 5. Qualified names only at top level; "explicit" only inside.
  if (ActiveModule) {
    // Inside a body the parent is already given by ActiveModule, so "module A { module B.C { } }"
    // is refused.
    if (Id.size() > 1) {
      Diags.Report(Id.front().second, diag::err_mmap_nested_submodule_id)
          << SourceRange(Id.front().second, Id.back().second);
      HadError = true;
      return;
    }
  } else if (Id.size() == 1 && Explicit) {
    // A qualified name escapes this test: "explicit module A.B" at top level defines a submodule,
    // for which explicit has a meaning. For a single name the qualifier is reported and dropped,
    // and the module is still parsed.
    Diags.Report(ExplicitLoc, diag::err_mmap_explicit_top_level);
    Explicit = false;
    ExplicitLoc = SourceLocation();
    HadError = true;
  }

  // Has to stand before step 6, which moves ActiveModule to the parent, and step 10, which moves
  // it to the new module. The returns below all depend on it to give the enclosing module back.
  ActiveModuleRestorer Restorer(ActiveModule);

  // 6. A qualified name defines a submodule of a known module.
  if (Id.size() > 1) {
    ActiveModule = nullptr;
    const Module *TopLevelModule = nullptr;
    // Walks all parts but the last. For A.B.C it finds A at top level, then B inside A, and leaves
    // B as ActiveModule; C is the name being defined.
    for (unsigned I = 0, N = Id.size() - 1; I != N; ++I) {
      if (Module *Next = Map.lookupModuleQualified(Id[I].first, ActiveModule)) {
        if (I == 0)
          TopLevelModule = Next;
        ActiveModule = Next;
        continue;
      }
      if (ActiveModule)
        Diags.Report(Id[I].second, diag::err_mmap_missing_module_qualified)
            << Id[I].first
            << ActiveModule->getTopLevelModule()->getFullModuleName();
      else
        Diags.Report(Id[I].second, diag::err_mmap_expected_module_name);
      HadError = true;
      return;
    }
    // When A came from another map and this one adds A.B, this file is recorded as a further map
    // of A.
    if (ModuleMapFile != Map.getContainingModuleMapFile(TopLevelModule))
      Map.addAdditionalModuleMapFile(TopLevelModule, ModuleMapFile);
  }

  StringRef ModuleName = Id.back().first;
  SourceLocation ModuleNameLoc = Id.back().second;

  // 7. Attributes.
  Attributes Attrs;
  // Attributes stand before the brace, so they are gathered here and applied in step 10, when the
  // module exists.
  if (parseOptionalAttributes(Attrs))
    return;

  // 8. The body opens.
  if (!Tok.is(MMToken::left_brace)) {
    Diags.Report(Tok.getLocation(), diag::err_mmap_expected_lbrace)
        << ModuleName;
    HadError = true;
    return;
  }
  SourceLocation LBraceLoc = consumeToken();

  // 9. An existing module of this name.
  Module *ShadowingModule = nullptr;
  // ActiveModule is by now the parent, either the enclosing module or the one reached through a
  // qualified name, so the same name under a different parent does not clash.
  if (Module *Existing = Map.lookupModuleQualified(ModuleName, ActiveModule)) {
    // Step 10 gives each module it makes a DefinitionLoc, so an invalid one means the module did
    // not come from a parsed map. The file comparison keeps a second definition within one file
    // from passing as an earlier load: it still counts as a redefinition.
    bool LoadedFromSomewhereElse =
        Existing->DefinitionLoc.isInvalid() ||
        (Map.LangOpts.ModuleBuildKind == 1 &&
         Map.LangOpts.CurrentModuleName == ModuleName &&
         SourceMgr.getFileID(Existing->DefinitionLoc) !=
             SourceMgr.getFileID(ModuleNameLoc));
    if (!ActiveModule && LoadedFromSomewhereElse) {
      // Defined already without a map, or by the map being compiled.
      skipUntil(MMToken::right_brace);
      expectRBrace(LBraceLoc);
      return;
    }
    // A top-level module from an earlier scope, one with a smaller scope id, may be shadowed. The
    // same scope or a nested module makes it a redefinition.
    if (!ActiveModule && !Existing->Parent &&
        Map.getModuleScopeId(Existing) < Map.getCurrentModuleScopeId()) {
      ShadowingModule = Existing;
    } else {
      Diags.Report(ModuleNameLoc, diag::err_mmap_module_redefinition)
          << ModuleName;
      Diags.Report(Existing->DefinitionLoc, diag::note_mmap_prev_definition);
      // The closing brace is consumed if it is there, and its absence is not reported, since the
      // declaration has already been refused.
      skipUntil(MMToken::right_brace);
      if (Tok.is(MMToken::right_brace))
        consumeToken();
      HadError = true;
      return;
    }
  }

  // 10. The module.
  if (ShadowingModule)
    ActiveModule =
        Map.createShadowedModule(ModuleName, Framework, ShadowingModule);
  else
    ActiveModule =
        Map.findOrCreateModule(ModuleName, ActiveModule, Framework, Explicit)
            .first;
  // Besides serving messages, a valid location marks the module as defined by a map, which step 9
  // tests when the name turns up again.
  ActiveModule->DefinitionLoc = ModuleNameLoc;
  // Either source is enough: the attribute in the declaration or the system flag given for the
  // whole file. The flag is only ever set here, not cleared, so an existing mark stays.
  if (Attrs.IsSystem || IsSystem)
    ActiveModule->IsSystem = true;
  if (Attrs.IsExternC)
    ActiveModule->IsExternC = true;
  // A top-level Darwin module gets the restriction even when its map does not write the attribute.
  if (Attrs.NoUndeclaredIncludes ||
      (!ActiveModule->Parent && ModuleName == "Darwin"))
    ActiveModule->NoUndeclaredIncludes = true;
  ActiveModule->Directory = Directory;
  StringRef MapFileName = ModuleMapFile->getName();
  // Only the end is compared, because the name may carry a path in front.
  if (MapFileName.endswith("module.private.modulemap") ||
      MapFileName.endswith("module_private.map"))
    ActiveModule->ModuleMapIsPrivate = true;

  // 11. Private maps should declare canonically named modules.
  SourceLocation StartLoc =
      SourceMgr.getLocForStartOfFile(SourceMgr.getMainFileID());
  // Silencing either of the two warnings turns the whole check off. It runs before the members
  // because it uses ModuleDeclLoc, which the first nested declaration would overwrite.
  if (Map.HeaderInfo.getHeaderSearchOpts().SearchModuleMapsImplicitly &&
      !Diags.isIgnored(diag::warn_mmap_mismatched_private_submodule,
                       StartLoc) &&
      !Diags.isIgnored(diag::warn_mmap_mismatched_private_module_name,
                       StartLoc) &&
      ActiveModule->ModuleMapIsPrivate)
    diagnosePrivateModules(ExplicitLoc, FrameworkLoc);

  // 12. The members.
  bool Done = false;
  // Each case except the two that end the loop must consume at least one token, or the loop would
  // not finish. A right brace is left for expectRBrace().
  do {
    switch (Tok.Kind) {
    case MMToken::end_of_file:
    case MMToken::right_brace:
      Done = true;
      break;
    case MMToken::keyword_config_macros:
      parseConfigMacros();
      break;
    case MMToken::keyword_conflict:
      parseConflict();
      break;
    case MMToken::keyword_explicit:
    case MMToken::keyword_extern:
    case MMToken::keyword_framework:
    case MMToken::keyword_module:
      parseModuleDecl();
      break;
    case MMToken::keyword_export:
      parseExportDecl();
      break;
    case MMToken::keyword_export_as:
      parseExportAsDecl();
      break;
    case MMToken::keyword_use:
      parseUseDecl();
      break;
    case MMToken::keyword_requires:
      parseRequiresDecl();
      break;
    case MMToken::keyword_textual:
    case MMToken::keyword_exclude:
    case MMToken::keyword_private:
    case MMToken::keyword_header: {
      MMToken::TokenKind Kind = Tok.Kind;
      // The leading keyword is consumed here and handed on by kind, as parseHeaderDecl() expects
      // Tok to stand after it.
      SourceLocation Loc = consumeToken();
      parseHeaderDecl(Kind, Loc);
      break;
    }
    case MMToken::keyword_umbrella: {
      // One token after umbrella decides: with "header" it names an umbrella header, otherwise the
      // rest is read as a directory name.
      SourceLocation UmbrellaLoc = consumeToken();
      if (Tok.is(MMToken::keyword_header))
        parseHeaderDecl(MMToken::keyword_umbrella, UmbrellaLoc);
      else
        parseUmbrellaDirDecl(UmbrellaLoc);
      break;
    }
    case MMToken::keyword_link:
      parseLinkDecl();
      break;
    default:
      Diags.Report(Tok.getLocation(), diag::err_mmap_expected_member);
      consumeToken();
      break;
    }
  } while (!Done);
  // Step 13 has to wait for the end of the body: a link member there fills LinkLibraries, and a
  // framework with a library of its own gets no inferred one.
  expectRBrace(LBraceLoc);

  // 13. A top-level framework links against its library.
  if (ActiveModule->IsFramework && !ActiveModule->isSubFramework() &&
      ActiveModule->LinkLibraries.empty())
    Map.inferFrameworkLink(ActiveModule, Directory,
                           SourceMgr.getFileManager());

  // 14. An unavailable submodule makes its top-level module unavailable.
  if (!ActiveModule->isAvailable() && !ActiveModule->IsMissingRequirement &&
      ActiveModule->Parent) {
    // A module that is unavailable through an unmet requirement is left out of this, so a
    // platform-specific submodule does not disable its parent. The missing headers go along so
    // that they can be found from the top-level module.
    Module *Top = ActiveModule->getTopLevelModule();
    Top->markUnavailable(/*MissingRequirement=*/false);
    Top->MissingHeaders.append(ActiveModule->MissingHeaders.begin(),
                               ActiveModule->MissingHeaders.end());
  }
}

void ModuleMapParser::parseExternModuleDecl() {
  SourceLocation ExternLoc = consumeToken();

  if (!Tok.is(MMToken::keyword_module)) {
    Diags.Report(Tok.getLocation(), diag::err_mmap_expected_module);
    consumeToken();
    HadError = true;
    return;
  }
  consumeToken();

  // The name is checked for its form only. Whether the file really defines such a module is not
  // tested here.
  ModuleId Id;
  if (parseModuleId(Id)) {
    HadError = true;
    return;
  }

  if (!Tok.is(MMToken::string_literal)) {
    Diags.Report(Tok.getLocation(), diag::err_mmap_expected_mmap_file);
    HadError = true;
    return;
  }
  std::string FileName = Tok.getString().str();
  consumeToken();

  // FileNameRef views one of two local buffers, which both live to the end of the method. With the
  // directory /inc, "sub/x.map" becomes /inc/sub/x.map; an absolute name is used as written.
  StringRef FileNameRef = FileName;
  SmallString<128> ModuleMapFileName;
  if (path::is_relative(FileNameRef)) {
    ModuleMapFileName += Directory->getName();
    path::append(ModuleMapFileName, FileName);
    FileNameRef = ModuleMapFileName;
  }
  // A file that cannot be found is passed over without a report. The nested call makes a parser of
  // its own whose ActiveModule is null, so an extern declaration inside a body still defines
  // top-level modules. Its result is not added to HadError here.
  if (auto File = SourceMgr.getFileManager().getFile(FileNameRef))
    Map.parseModuleMapFile(
        *File, /*IsSystem=*/false,
        Map.HeaderInfo.getHeaderSearchOpts().ExternMapUsesReferrerDirectory
            ? Directory
            : (*File)->getDir(),
        FileID(), nullptr, ExternLoc);
}

// Reads a comma-separated list such as "cplusplus, !objc", which gives cplusplus with state true
// and objc with state false.
void ModuleMapParser::parseRequiresDecl() {
  consumeToken();
  for (;;) {
    // Declared inside the loop, so a "!" applies to one feature and not to those after it.
    bool RequiredState = true;
    if (Tok.is(MMToken::exclaim)) {
      RequiredState = false;
      consumeToken();
    }
    if (!Tok.is(MMToken::identifier)) {
      Diags.Report(Tok.getLocation(), diag::err_mmap_expected_feature);
      HadError = true;
      return;
    }
    std::string Feature = Tok.getString().str();
    consumeToken();

    // Two modules of old system maps require a feature that stands for
    // headers no build can use: their headers become textual instead.
    bool IsRequiresExcludedHack = false;
    if (Feature == "excluded" &&
        (ActiveModule->fullModuleNameIs({"Darwin", "C", "excluded"}) ||
         ActiveModule->fullModuleNameIs({"Tcl", "Private"}))) {
      IsRequiresExcludedHack = true;
      // The requirement itself is not added, so it cannot make the module unavailable. The set
      // makes later headers of this module textual.
      UsesRequiresExcludedHack.insert(ActiveModule);
    }
    // And one requires C++ in a header that compiles as C as well.
    bool IsCxxHack = Feature == "cplusplus" &&
                     ActiveModule->fullModuleNameIs({"IOKit", "avc"});
    if (!IsRequiresExcludedHack && !IsCxxHack)
      ActiveModule->addRequirement(Feature, RequiredState, Map.LangOpts,
                                   Target);

    if (!Tok.is(MMToken::comma))
      return;
    consumeToken();
  }
}

// Handles the header forms, with LeadingToken as the keyword the caller has consumed. For "private
// textual header" the role starts as PrivateHeader, LeadingToken becomes textual, and
// TextualHeader is then added to the role.
void ModuleMapParser::parseHeaderDecl(MMToken::TokenKind LeadingToken,
                                      SourceLocation LeadingLoc) {
  (void)LeadingLoc;
  // 1. The role.
  ModuleMap::ModuleHeaderRole Role = ModuleMap::NormalHeader;
  if (LeadingToken == MMToken::keyword_private) {
    Role = ModuleMap::PrivateHeader;
    if (Tok.is(MMToken::keyword_textual)) {
      // Overwriting LeadingToken sends "private textual" through the same textual test below; the
      // private part is kept in Role.
      LeadingToken = Tok.Kind;
      consumeToken();
    }
  }
  if (LeadingToken == MMToken::keyword_textual)
    Role = ModuleMap::ModuleHeaderRole(Role | ModuleMap::TextualHeader);
  if (UsesRequiresExcludedHack.count(ActiveModule))
    Role = ModuleMap::ModuleHeaderRole(Role | ModuleMap::TextualHeader);

  // 2. "header".
  if (LeadingToken != MMToken::keyword_header) {
    // When the leading keyword was itself "header", the caller has consumed it, so this step is
    // left out.
    if (!Tok.is(MMToken::keyword_header)) {
      Diags.Report(Tok.getLocation(), diag::err_mmap_expected_header)
          << (LeadingToken == MMToken::keyword_private   ? "private"
              : LeadingToken == MMToken::keyword_exclude ? "exclude"
              : LeadingToken == MMToken::keyword_textual ? "textual"
                                                         : "umbrella");
      return;
    }
    consumeToken();
  }

  // 3. The file name.
  if (!Tok.is(MMToken::string_literal)) {
    Diags.Report(Tok.getLocation(), diag::err_mmap_expected_header)
        << "header";
    HadError = true;
    return;
  }
  Module::UnresolvedHeaderDirective Header;
  Header.FileName = Tok.getString().str();
  Header.FileNameLoc = consumeToken();
  Header.IsUmbrella = LeadingToken == MMToken::keyword_umbrella;
  // Exclusion overrides the role, including a textual role that comes from
  // UsesRequiresExcludedHack.
  Header.Kind = LeadingToken == MMToken::keyword_exclude
                    ? Module::HK_Excluded
                    : ModuleMap::headerRoleToKind(Role);

  // 4. One umbrella per module.
  if (Header.IsUmbrella && ActiveModule->Umbrella) {
    Diags.Report(Header.FileNameLoc, diag::err_mmap_umbrella_clash)
        << ActiveModule->getFullModuleName();
    HadError = true;
    return;
  }

  // 5. Size and time hints.
  if (Tok.is(MMToken::left_brace)) {
    SourceLocation LBraceLoc = consumeToken();
    // Reads pairs of a name and a number in either order. For "{ size 120 mtime 7 }" the first
    // turn stores 120 in Size, the second 7 in ModTime. Both are optional.
    while (!Tok.is(MMToken::right_brace) && !Tok.is(MMToken::end_of_file)) {
      enum Attribute { Size, ModTime, Unknown };
      // Must be taken before consumeToken() replaces Tok. Punctuation and numbers give an empty
      // text, which falls to Unknown.
      StringRef Str = Tok.getString();
      SourceLocation Loc = consumeToken();
      switch (oxil::StringSwitch<Attribute>(Str)
                  .Case("size", Size)
                  .Case("mtime", ModTime)
                  .Default(Unknown)) {
      case Size:
      case ModTime: {
        bool IsSize = Str == "size";
        // The slot is bound by reference, so size and mtime share the code below. A repeated name
        // is reported, and the later value replaces the earlier.
        oxil::Optional<int64_t> &Slot = IsSize ? Header.Size : Header.ModTime;
        if (Slot)
          Diags.Report(Loc, diag::err_mmap_duplicate_header_attribute) << Str;
        if (!Tok.is(MMToken::integer_literal)) {
          Diags.Report(Tok.getLocation(),
                       diag::err_mmap_invalid_header_attribute_value)
              << Str;
          // The skip stops at the closing brace or the end of the file. The break leaves only the
          // switch, and the loop condition then ends the loop.
          skipUntil(MMToken::right_brace);
          break;
        }
        Slot = static_cast<int64_t>(Tok.getInteger());
        consumeToken();
        break;
      }
      case Unknown:
        Diags.Report(Loc, diag::err_mmap_expected_header_attribute);
        skipUntil(MMToken::right_brace);
        break;
      }
    }
    if (Tok.is(MMToken::right_brace)) {
      consumeToken();
    } else {
      Diags.Report(Tok.getLocation(), diag::err_mmap_expected_rbrace);
      Diags.Report(LBraceLoc, diag::note_mmap_lbrace_match);
      HadError = true;
    }
  }

  // 6. Register it.
  bool NeedsFramework = false;
  // Header is moved from here and must not be read afterwards. NeedsFramework starts as false and
  // is tested right after the call, to suggest "framework module" in place of "module".
  Map.addUnresolvedHeader(ActiveModule, std::move(Header), NeedsFramework);
  if (NeedsFramework)
    Diags.Report(ModuleDeclLoc, diag::note_mmap_add_framework_keyword)
        << ActiveModule->getFullModuleName()
        << FixItHint::CreateReplacement(SourceRange(ModuleDeclLoc),
                                        "framework module");
}

// Orders headers by name.
static bool compareModuleHeaders(const Module::Header &A,
                                 const Module::Header &B) {
  // Gives the headers found in a directory walk a fixed order, as a file system may list its
  // entries in any order.
  return A.NameAsWritten < B.NameAsWritten;
}

// Tok stands after "umbrella". The name is read and consumed before any other check, so a refused
// directive leaves nothing behind for the member loop to trip over.
void ModuleMapParser::parseUmbrellaDirDecl(SourceLocation UmbrellaLoc) {
  // 1. The directory name.
  if (!Tok.is(MMToken::string_literal)) {
    Diags.Report(Tok.getLocation(), diag::err_mmap_expected_header)
        << "umbrella";
    HadError = true;
    return;
  }
  std::string DirName = Tok.getString().str();
  SourceLocation DirNameLoc = consumeToken();

  // 2. One umbrella per module.
  if (ActiveModule->Umbrella) {
    // The same field is tested for umbrella headers, so a module cannot have a header and a
    // directory as umbrella at once.
    Diags.Report(DirNameLoc, diag::err_mmap_umbrella_clash)
        << ActiveModule->getFullModuleName();
    HadError = true;
    return;
  }

  // 3. The directory.
  FileManager &FileMgr = SourceMgr.getFileManager();
  const DirectoryEntry *Dir = nullptr;
  if (path::is_absolute(DirName)) {
    if (auto D = FileMgr.getDirectory(DirName))
      Dir = *D;
  } else {
    SmallString<128> PathName;
    PathName = Directory->getName();
    path::append(PathName, DirName);
    if (auto D = FileMgr.getDirectory(PathName))
      Dir = *D;
  }
  if (!Dir) {
    // A missing directory is a warning: HadError stays as it was, and the module simply gets no
    // umbrella.
    Diags.Report(DirNameLoc, diag::warn_mmap_umbrella_dir_not_found)
        << DirName;
    return;
  }

  // 4. Modules with excluded requirements list their files as textual.
  if (UsesRequiresExcludedHack.count(ActiveModule)) {
    std::error_code EC;
    SmallVector<Module::Header, 6> Headers;
    oxil::vfs::FileSystem &FS = FileMgr.getVirtualFileSystem();
    // The walk goes into subdirectories and ends at the first file-system error. Entries for which
    // getFile() gives no file are left out; no test of the file extension is made.
    for (oxil::vfs::recursive_directory_iterator I(FS, Dir->getName(), EC), E;
         I != E && !EC; I.increment(EC)) {
      if (auto FE = FileMgr.getFile(I->path())) {
        Module::Header Header = {I->path().str(), *FE};
        Headers.push_back(std::move(Header));
      }
    }
    std::stable_sort(Headers.begin(), Headers.end(), compareModuleHeaders);
    for (auto &Header : Headers)
      Map.addHeader(ActiveModule, std::move(Header), ModuleMap::TextualHeader);
    // Such a module gets its files one by one and no umbrella directory, so it does not claim Dir
    // for itself in UmbrellaDirs.
    return;
  }

  // 5. One module per umbrella directory.
  auto Owner = Map.UmbrellaDirs.find(Dir);
  // An entry without a module counts as free, so both the lookup and the pointer are tested.
  if (Owner != Map.UmbrellaDirs.end() && Owner->second) {
    Diags.Report(UmbrellaLoc, diag::err_mmap_umbrella_clash)
        << Owner->second->getFullModuleName();
    HadError = true;
    return;
  }

  // 6. The umbrella.
  Map.setUmbrellaDir(ActiveModule, Dir, DirName);
}

// Stores the export unresolved, as the named module may be declared later. "export A.B" gives the
// parts A and B, "export A.*" gives A with the wildcard, and "export *" an empty id with the
// wildcard.
void ModuleMapParser::parseExportDecl() {
  SourceLocation ExportLoc = consumeToken();
  ModuleId ParsedModuleId;
  bool Wildcard = false;
  for (;;) {
    if (Tok.is(MMToken::identifier)) {
      ParsedModuleId.push_back({Tok.getString().str(), Tok.getLocation()});
      consumeToken();
      if (Tok.is(MMToken::period)) {
        consumeToken();
        // Unlike parseModuleId(), this loop accepts a star as the last part, and no string
        // literals.
        continue;
      }
      break;
    }
    if (Tok.is(MMToken::star)) {
      Wildcard = true;
      consumeToken();
      break;
    }
    Diags.Report(Tok.getLocation(), diag::err_mmap_module_id);
    HadError = true;
    return;
  }
  Module::UnresolvedExportDecl Unresolved = {ExportLoc, ParsedModuleId,
                                             Wildcard};
  ActiveModule->UnresolvedExports.push_back(Unresolved);
}

void ModuleMapParser::parseExportAsDecl() {
  consumeToken();
  if (!Tok.is(MMToken::identifier)) {
    Diags.Report(Tok.getLocation(), diag::err_mmap_module_id);
    HadError = true;
    return;
  }
  // Only top-level modules may carry the name. In a submodule the identifier is consumed after the
  // report, so the member loop goes on behind it.
  if (ActiveModule->Parent) {
    Diags.Report(Tok.getLocation(), diag::err_mmap_submodule_export_as);
    consumeToken();
    return;
  }
  if (!ActiveModule->ExportAsName.empty()) {
    // Repeating the same name draws a warning, a different one an error. In both cases the
    // assignment below stores the name given last.
    if (ActiveModule->ExportAsName == Tok.getString())
      Diags.Report(Tok.getLocation(), diag::warn_mmap_redundant_export_as)
          << ActiveModule->Name << Tok.getString();
    else
      Diags.Report(Tok.getLocation(), diag::err_mmap_conflicting_export_as)
          << ActiveModule->Name << ActiveModule->ExportAsName
          << Tok.getString();
  }
  ActiveModule->ExportAsName = Tok.getString().str();
  Map.addLinkAsDependency(ActiveModule);
  consumeToken();
}

void ModuleMapParser::parseUseDecl() {
  SourceLocation UseLoc = consumeToken();
  ModuleId ParsedModuleId;
  // Parsed even in a submodule, where the directive is refused, so that its tokens do not come up
  // again as members.
  parseModuleId(ParsedModuleId);
  if (ActiveModule->Parent)
    Diags.Report(UseLoc, diag::err_mmap_use_decl_submodule);
  else if (!ParsedModuleId.empty()) // an empty id would name no module
    ActiveModule->UnresolvedDirectUses.push_back(ParsedModuleId);
}

void ModuleMapParser::parseLinkDecl() {
  SourceLocation LinkLoc = consumeToken();
  bool IsFramework = false;
  if (Tok.is(MMToken::keyword_framework)) {
    consumeToken();
    IsFramework = true;
  }
  if (!Tok.is(MMToken::string_literal)) {
    Diags.Report(Tok.getLocation(), diag::err_mmap_expected_library_name)
        << IsFramework << SourceRange(LinkLoc);
    HadError = true;
    return;
  }
  std::string LibraryName = Tok.getString().str();
  consumeToken();
  // "link framework "X"" stores X with true, "link "x"" stores x with false. An entry here also
  // keeps parseModuleDecl() from inferring a framework library.
  ActiveModule->LinkLibraries.push_back({LibraryName, IsFramework});
}

void ModuleMapParser::parseConfigMacros() {
  SourceLocation ConfigMacrosLoc = consumeToken();
  // Reported without returning: the list is still read to its end, but nothing from it is stored
  // for a submodule.
  if (ActiveModule->Parent)
    Diags.Report(ConfigMacrosLoc, diag::err_mmap_config_macro_submodule);

  Attributes Attrs;
  if (parseOptionalAttributes(Attrs))
    return;
  if (Attrs.IsExhaustive && !ActiveModule->Parent)
    ActiveModule->ConfigMacrosExhaustive = true;

  // The list may be empty, so "config_macros [exhaustive]" alone is accepted and says that no
  // macro matters.
  if (!Tok.is(MMToken::identifier))
    return;
  for (;;) {
    if (!ActiveModule->Parent)
      ActiveModule->ConfigMacros.push_back(Tok.getString().str());
    consumeToken();
    if (!Tok.is(MMToken::comma))
      return;
    // After a comma a name is required, so a trailing comma is reported.
    consumeToken();
    if (!Tok.is(MMToken::identifier)) {
      Diags.Report(Tok.getLocation(), diag::err_mmap_expected_config_macro);
      return;
    }
  }
}

// The written name of a module id.
static std::string formatModuleId(const ModuleId &Id) {
  std::string Result;
  for (unsigned I = 0, N = Id.size(); I != N; ++I) {
    // The period goes before each part but the first: A and B give "A.B", and an empty id gives an
    // empty text.
    if (I)
      Result += ".";
    Result += Id[I].first;
  }
  return Result;
}

// Expects an id, a comma and a message, as in: conflict A.B, "reason". The entry is stored only
// when all three were read, with the id left as text parts to be resolved later.
void ModuleMapParser::parseConflict() {
  SourceLocation ConflictLoc = consumeToken();
  Module::UnresolvedConflict Conflict;
  if (parseModuleId(Conflict.Id))
    return;

  if (!Tok.is(MMToken::comma)) {
    Diags.Report(Tok.getLocation(), diag::err_mmap_missing_conflict_comma)
        << SourceRange(ConflictLoc);
    return;
  }
  consumeToken();

  if (!Tok.is(MMToken::string_literal)) {
    Diags.Report(Tok.getLocation(), diag::err_mmap_missing_conflict_message)
        << formatModuleId(Conflict.Id);
    return;
  }
  Conflict.Message = Tok.getString().str();
  consumeToken();
  ActiveModule->UnresolvedConflicts.push_back(Conflict);
}

// Handles "module *", with two meanings. Inside a module it lets submodules be inferred for that
// module; at top level, with "framework", it lets framework modules be inferred for Directory.
// ActiveModule tells the two apart throughout.
void ModuleMapParser::parseInferredModuleDecl(bool Framework, bool Explicit) {
  SourceLocation StarLoc = consumeToken();
  bool Failed = false;

  // 1. At top level only framework modules are inferred.
  if (!ActiveModule && !Framework) {
    Diags.Report(StarLoc, diag::err_mmap_top_level_inferred_submodule);
    Failed = true;
  }

  if (ActiveModule) {
    // 2. Inside a module an umbrella directory is needed, and one wildcard.
    if (!Failed && ActiveModule->isAvailable() &&
        !ActiveModule->getUmbrellaDir()) {
      // The submodules come from the files of the umbrella directory, so without one there is
      // nothing to infer from. A module that is unavailable is not asked for it.
      Diags.Report(StarLoc, diag::err_mmap_inferred_no_umbrella);
      Failed = true;
    }
    if (!Failed && ActiveModule->InferSubmodules) {
      Diags.Report(StarLoc, diag::err_mmap_inferred_redef);
      if (ActiveModule->InferredSubmoduleLoc.isValid())
        Diags.Report(ActiveModule->InferredSubmoduleLoc,
                     diag::note_mmap_prev_definition);
      Failed = true;
    }
    if (Framework) {
      // The misplaced qualifier is reported and dropped, and the wildcard is still processed. Only
      // the faults that set Failed stop the declaration.
      Diags.Report(StarLoc, diag::err_mmap_inferred_framework_submodule);
      Framework = false;
    }
  } else if (Explicit) {
    // 3. Inferred framework modules are top-level ones.
    Diags.Report(StarLoc, diag::err_mmap_explicit_inferred_framework);
    Explicit = false;
  }

  // 4. A failed declaration's body is skipped.
  if (Failed) {
    // The body is jumped over as a whole, so that its members are not reported one by one as
    // belonging to no module.
    if (Tok.is(MMToken::left_brace)) {
      consumeToken();
      skipUntil(MMToken::right_brace);
      if (Tok.is(MMToken::right_brace))
        consumeToken();
    }
    HadError = true;
    return;
  }

  // 5. Attributes.
  Attributes Attrs;
  if (parseOptionalAttributes(Attrs))
    return;

  // 6. What may be inferred.
  if (ActiveModule) {
    // Set before the body is read, as "export *" in the body only adds to this. The location
    // serves the note when a second wildcard follows.
    ActiveModule->InferSubmodules = true;
    ActiveModule->InferredSubmoduleLoc = StarLoc;
    ActiveModule->InferExplicitSubmodules = Explicit;
  } else {
    // The subscript makes the entry when the directory has none. Exclusions found in the body are
    // added to the same entry by a second lookup.
    ModuleMap::InferredDirectory &Entry = Map.InferredDirectories[Directory];
    Entry.InferModules = true;
    Entry.InferredAttributes = Attrs;
    Entry.ModuleMapFile = ModuleMapFile;
  }

  // 7. The body.
  if (!Tok.is(MMToken::left_brace)) {
    Diags.Report(Tok.getLocation(), diag::err_mmap_expected_lbrace_wildcard);
    HadError = true;
    return;
  }
  SourceLocation LBraceLoc = consumeToken();

  // 8. Its members.
  bool Done = false;
  do {
    switch (Tok.Kind) {
    case MMToken::end_of_file:
    case MMToken::right_brace:
      Done = true;
      break;
    case MMToken::keyword_exclude:
      // Exclusions belong to the top-level form, where they name frameworks of the directory.
      // Inside a module the keyword is refused.
      if (ActiveModule) {
        Diags.Report(Tok.getLocation(), diag::err_mmap_expected_inferred_member)
            << (ActiveModule != nullptr);
        consumeToken();
        break;
      }
      consumeToken();
      if (!Tok.is(MMToken::identifier)) {
        Diags.Report(Tok.getLocation(), diag::err_mmap_missing_exclude_name);
        // The wrong token is left standing and judged by the next turn. The loop still moves on,
        // as "exclude" itself has been consumed.
        break;
      }
      Map.InferredDirectories[Directory].ExcludedModules.push_back(
          Tok.getString().str());
      consumeToken();
      break;
    case MMToken::keyword_export:
      // The reverse of exclude: a wildcard export makes sense only for the submodules of a module
      // and is refused at top level.
      if (!ActiveModule) {
        Diags.Report(Tok.getLocation(), diag::err_mmap_expected_inferred_member)
            << (ActiveModule != nullptr);
        consumeToken();
        break;
      }
      consumeToken();
      if (Tok.is(MMToken::star))
        ActiveModule->InferExportWildcard = true;
      else
        Diags.Report(Tok.getLocation(),
                     diag::err_mmap_expected_export_wildcard);
      consumeToken();
      break;
    default:
      Diags.Report(Tok.getLocation(), diag::err_mmap_expected_inferred_member)
          << (ActiveModule != nullptr);
      consumeToken();
      break;
    }
  } while (!Done);
  expectRBrace(LBraceLoc);
}

bool ModuleMapParser::parseOptionalAttributes(Attributes &Attrs) {
  bool HadAttrError = false;
  // Several groups may follow one another, as in "[system] [extern_c]", with one name each. They
  // only set flags, so the order does not matter and a repeated name changes nothing.
  while (Tok.is(MMToken::left_bracket)) {
    SourceLocation LSquareLoc = consumeToken();

    // The name; after an error the token that now stands is taken as it.
    if (!Tok.is(MMToken::identifier)) {
      Diags.Report(Tok.getLocation(), diag::err_mmap_expected_attribute);
      skipUntil(MMToken::right_bracket);
      if (Tok.is(MMToken::right_bracket))
        consumeToken();
      HadAttrError = true;
    }

    enum AttributeKind { AT_unknown, AT_system, AT_extern_c, AT_exhaustive,
                         AT_no_undeclared_includes };
    switch (oxil::StringSwitch<AttributeKind>(Tok.getString())
                .Case("system", AT_system)
                .Case("extern_c", AT_extern_c)
                .Case("exhaustive", AT_exhaustive)
                .Case("no_undeclared_includes", AT_no_undeclared_includes)
                .Default(AT_unknown)) {
    case AT_unknown:
      Diags.Report(Tok.getLocation(), diag::warn_mmap_unknown_attribute)
          << Tok.getString();
      break;
    case AT_system:
      Attrs.IsSystem = true;
      break;
    case AT_extern_c:
      Attrs.IsExternC = true;
      break;
    case AT_exhaustive:
      Attrs.IsExhaustive = true;
      break;
    case AT_no_undeclared_includes:
      Attrs.NoUndeclaredIncludes = true;
      break;
    }
    consumeToken();

    // The closing bracket.
    if (!Tok.is(MMToken::right_bracket)) {
      Diags.Report(Tok.getLocation(), diag::err_mmap_expected_rsquare);
      // The note points back at the opening bracket, which may stand lines before the place where
      // the error shows.
      Diags.Report(LSquareLoc, diag::note_mmap_lsquare_match);
      skipUntil(MMToken::right_bracket);
      HadAttrError = true;
    }
    if (Tok.is(MMToken::right_bracket))
      consumeToken();
  }
  return HadAttrError;
}

// Compares the active module with the modules of the same directory and warns when a private one
// is not named like its public partner. It needs Directory and DefinitionLoc of ActiveModule to be
// set, and ModuleDeclLoc to be still that of this declaration.
void ModuleMapParser::diagnosePrivateModules(SourceLocation ExplicitLoc,
                                             SourceLocation FrameworkLoc) {
  auto GenNoteAndFixIt = [&](StringRef BadName, StringRef Canonical,
                             const Module *M, SourceRange ReplLoc) {
    auto D = Diags.Report(M->DefinitionLoc,
                          diag::note_mmap_rename_top_level_private_module);
    D << BadName << M->Name;
    D << FixItHint::CreateReplacement(ReplLoc, Canonical);
  };

  for (auto E = Map.module_begin(); E != Map.module_end(); ++E) {
    Module *M = E->getValue();
    // Companions share a directory, so modules from elsewhere are not compared.
    if (M->Directory != ActiveModule->Directory)
      continue;

    // 1. Only modules that look like M's private companion.
    SmallString<128> FullName(ActiveModule->getFullModuleName());
    // Goes on when the full name starts with M's name or ends in "Private". For M named Foo, both
    // FooPrivate and Foo.Private pass, while Bar does not.
    if (!StringRef(FullName).startswith(M->Name) &&
        !StringRef(FullName).endswith("Private"))
      continue;
    SmallString<128> Canonical(M->Name);
    Canonical.append("_Private");

    // 2. Foo.Private in a private map should be Foo_Private.
    if (ActiveModule->Parent && ActiveModule->Name == "Private" && !M->Parent &&
        M->Name == ActiveModule->Parent->Name) {
      Diags.Report(ActiveModule->DefinitionLoc,
                   diag::warn_mmap_mismatched_private_submodule)
          << FullName;

      // Finds where the declaration begins. The qualifiers are written as explicit, framework,
      // module, so testing framework first and explicit second leaves the leftmost one present.
      SourceLocation FixItInitBegin = ModuleDeclLoc;
      if (FrameworkLoc.isValid())
        FixItInitBegin = FrameworkLoc;
      if (ExplicitLoc.isValid())
        FixItInitBegin = ExplicitLoc;

      // FullName has been used in the warning above and now serves as the buffer for the new text.
      // For "explicit module Private" inside a framework Foo it becomes "framework module
      // Foo_Private".
      if (FrameworkLoc.isValid() || ActiveModule->Parent->IsFramework)
        FullName = "framework ";
      else
        FullName = "";
      FullName.append("module ");
      FullName.append(Canonical);
      // The range runs from the first keyword to the name, so the replacement takes out the
      // qualifiers together with the old name.
      GenNoteAndFixIt(ActiveModule->getFullModuleName(), FullName, ActiveModule,
                      SourceRange(FixItInitBegin, ActiveModule->DefinitionLoc));
      continue;
    }

    // 3. A top-level private module should carry the canonical name.
    if (!ActiveModule->Parent && !M->Parent && M->Name != ActiveModule->Name &&
        ActiveModule->Name != Canonical) {
      // With M named Foo and the active module FooPrivate, the canonical name is Foo_Private, so
      // the warning suggests that. A module already named Foo_Private passes, and the active
      // module does not match itself because the names must differ.
      Diags.Report(ActiveModule->DefinitionLoc,
                   diag::warn_mmap_mismatched_private_module_name)
          << ActiveModule->Name;
      GenNoteAndFixIt(ActiveModule->Name, Canonical, ActiveModule,
                      SourceRange(ActiveModule->DefinitionLoc));
    }
  }
}

// Runs the top-level loop and returns true when the file had errors. Each turn consumes at least
// one token, by parseModuleDecl() or directly, so it reaches the end of the file.
bool ModuleMapParser::parseModuleMapFile() {
  for (;;) {
    switch (Tok.Kind) {
    case MMToken::end_of_file:
      return HadError;
    case MMToken::keyword_explicit:
    case MMToken::keyword_extern:
    case MMToken::keyword_module:
    case MMToken::keyword_framework:
      parseModuleDecl();
      break;
    default:
      Diags.Report(Tok.getLocation(), diag::err_mmap_expected_module);
      HadError = true;
      consumeToken();
      break;
    }
  }
}

// Parses one map file and returns true on failure. Offset, when given, is both input and output:
// the place in the buffer to start from, and then the place where the parser stopped.
bool ModuleMap::parseModuleMapFile(const FileEntry *File, bool IsSystem,
                                   const DirectoryEntry *Dir, FileID ID,
                                   unsigned *Offset,
                                   SourceLocation ExternModuleLoc) {
  // 1. Each file once.
  auto Known = ParsedModuleMap.find(File);
  // A second request gives the stored result. It does not parse again, calls no listener and
  // leaves Offset untouched.
  if (Known != ParsedModuleMap.end())
    return Known->second;

  // 2. Enter the file.
  if (ID.isInvalid()) {
    auto FileCharacter =
        IsSystem ? SrcMgr::C_System_ModuleMap : SrcMgr::C_User_ModuleMap;
    // A caller that has already entered the file passes its ID. Otherwise one is made, with
    // ExternModuleLoc as the place the file was reached from.
    ID = SourceMgr.createFileID(File, ExternModuleLoc, FileCharacter);
  }

  // 3. Its text.
  const oxil::MemoryBuffer *Buffer = SourceMgr.getBuffer(ID);
  if (!Buffer) {
    // An unreadable file is remembered as failed, so later requests fail without trying again.
    ParsedModuleMap[File] = true;
    return true;
  }
  // A map that leads back to itself (through "extern module") finds itself
  // parsed instead of being read again without end.
  ParsedModuleMap[File] = false;

  // 4. The lexer.
  SourceLocation Start = SourceMgr.getLocForStartOfFile(ID);
  unsigned StartOffset = Offset ? *Offset : 0;
  // Keeps the start pointer inside the buffer. With 100 bytes and an offset of 250 the lexer
  // starts at 100 and meets the end at once.
  if (StartOffset > Buffer->getBufferSize())
    StartOffset = static_cast<unsigned>(Buffer->getBufferSize());
  Lexer L(Start, MMapLangOpts, Buffer->getBufferStart(),
          Buffer->getBufferStart() + StartOffset, Buffer->getBufferEnd());
  // Has to be taken before the parser is made, because its constructor already lexes the first
  // token and moves the lexer on.
  SourceLocation LexerStart = L.getSourceLocation(L.getBufferLocation());

  // 5. Parse.
  static const TargetInfo DefaultTarget;
  ModuleMapParser Parser(L, SourceMgr, Target ? *Target : DefaultTarget, Diags,
                         *this, File, Dir, IsSystem);
  bool Result = Parser.parseModuleMapFile();
  // Looked up afresh instead of through an iterator, since nested extern maps may have added
  // entries while the parser ran.
  ParsedModuleMap[File] = Result;

  // 6. Where the parser stopped.
  if (Offset) {
    // The parser's location is that of its last token, either the end of the file or the "#" of
    // the closing directive. It is stored only when it lies in this file, as an offset into any
    // other would mean nothing to the caller.
    auto Loc = SourceMgr.getDecomposedLoc(Parser.getLocation());
    if (Loc.first == ID)
      *Offset = Loc.second;
  }

  // 7. Tell the listeners.
  for (const auto &Cb : Listeners)
    Cb->moduleMapFileParsed(LexerStart, *File, IsSystem);
  // The listeners above are told of failed files too, since the loop does not look at Result.
  return Result;
}

} // namespace quorl
