//===- PPMacroBuiltins.cpp - Builtin macros and feature checks ------------===//
//
// The builtin macros: identifiers whose macro is marked builtin and whose
// use is replaced by a token computed on the spot (a line number, a file
// name, the date or time, a counter, or the answer of a feature check).
// The date and time are read once per preprocessor from its time source,
// so every use in one run agrees.
//
//===----------------------------------------------------------------------===//

#include "basic/DiagnosticIDs.h"
#include "basic/FeatureTables.h"
#include "basic/FileManager.h"
#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "basic/TargetInfo.h"
#include "lex/HeaderSearch.h"
#include "lex/Lexer.h"
#include "lex/MacroInfo.h"
#include "lex/Preprocessor.h"
#include "support/ErrorHandling.h"
#include "support/FunctionRef.h"
#include "support/Path.h"
#include "support/SmallString.h"
#include "support/Triple.h"
#include "support/raw_ostream.h"

#include <cstdio>
#include <ctime>

using namespace quorl;
using namespace oxil;

namespace {

/// The builtin macros by role, with their spellings.
struct BuiltinSpelling {
  Preprocessor::BuiltinMacroKind Kind;
  const char *Name;
};

// The rows may stand in any order, because registration files each identifier under its Kind and
// not under its position here.
constexpr BuiltinSpelling BuiltinSpellings[] = {
    {Preprocessor::BI_Pragma, "_Pragma"},
    {Preprocessor::BI_MicrosoftPragma, "__pragma"},
    {Preprocessor::BI_Line, "__LINE__"},
    {Preprocessor::BI_File, "__FILE__"},
    {Preprocessor::BI_BaseFile, "__BASE_FILE__"},
    {Preprocessor::BI_FileName, "__FILE_NAME__"},
    {Preprocessor::BI_Date, "__DATE__"},
    {Preprocessor::BI_Time, "__TIME__"},
    {Preprocessor::BI_Timestamp, "__TIMESTAMP__"},
    {Preprocessor::BI_IncludeLevel, "__INCLUDE_LEVEL__"},
    {Preprocessor::BI_Counter, "__COUNTER__"},
    {Preprocessor::BI_HasFeature, "__has_feature"},
    {Preprocessor::BI_HasExtension, "__has_extension"},
    {Preprocessor::BI_HasBuiltin, "__has_builtin"},
    {Preprocessor::BI_IsIdentifier, "__is_identifier"},
    {Preprocessor::BI_HasAttribute, "__has_attribute"},
    {Preprocessor::BI_HasDeclspecAttribute, "__has_declspec_attribute"},
    {Preprocessor::BI_HasCppAttribute, "__has_cpp_attribute"},
    {Preprocessor::BI_HasCAttribute, "__has_c_attribute"},
    {Preprocessor::BI_HasInclude, "__has_include"},
    {Preprocessor::BI_HasIncludeNext, "__has_include_next"},
    {Preprocessor::BI_HasWarning, "__has_warning"},
    {Preprocessor::BI_BuildingModule, "__building_module"},
    {Preprocessor::BI_ModuleName, "__MODULE__"},
    {Preprocessor::BI_MakeIdentifier, "__identifier"},
    {Preprocessor::BI_IsTargetArch, "__is_target_arch"},
    {Preprocessor::BI_IsTargetVendor, "__is_target_vendor"},
    {Preprocessor::BI_IsTargetOS, "__is_target_os"},
    {Preprocessor::BI_IsTargetEnvironment, "__is_target_environment"},
};
// Only the number of rows is compared, so each Kind must also appear exactly once: a repeated row
// would satisfy the count while another kind got no entry in BuiltinIdents.
static_assert(sizeof(BuiltinSpellings) / sizeof(BuiltinSpellings[0]) ==
                  Preprocessor::NumBuiltinMacros,
              "every builtin macro has a spelling");

/// The token's identifier, or null after reporting DiagID at it.
IdentifierInfo *ExpectFeatureIdentifierInfo(Token &Tok, Preprocessor &PP,
                                            unsigned DiagID) {
  // An annotation token carries an annotation value in place of an identifier, so it is ruled out
  // before the identifier is asked for.
  if (!Tok.isAnnotation())
    if (IdentifierInfo *II = Tok.getIdentifierInfo())
      return II;
  PP.Diag(Tok.getLocation(), DiagID);
  return nullptr;
}

/// The spelling of a token kind, for diagnostics that name one.
std::string kindText(const Token &Tok) {
  // Punctuators come out quoted, as in '('; a kind without a fixed punctuator spelling falls back
  // to its token name.
  if (const char *P = tok::getPunctuatorSpelling(Tok.getKind()))
    return std::string("'") + P + "'";
  return tok::getTokenName(Tok.getKind());
}

/// Reads "(" operand ")" after a feature-like builtin and writes the value.
/// Op gets the operand token and may say that it lexed the next token.
void EvaluateFeatureLikeBuiltinMacro(
    raw_ostream &OS, Token &Tok, IdentifierInfo *II, Preprocessor &PP,
    function_ref<int(Token &Tok, bool &HasLexedNextTok)> Op) {
  // 1.
  PP.LexUnexpandedToken(Tok);
  if (Tok.isNot(tok::left_paren)) {
    PP.Diag(Tok.getLocation(), diag::err_pp_expected_after) << II << "'('";
    // An end token is left as it is, so the directive or file still ends for the caller. Any other
    // token is used up and turned into the 0: in "__has_feature x" the x is replaced by the value.
    if (!Tok.isOneOf(tok::end_of_file, tok::end_of_directive)) {
      OS << 0;
      Tok.setKind(tok::numeric_constant);
    }
    return;
  }

  // 2.
  unsigned ParenDepth = 1;
  // Remembered so that the note about a missing ")" can point back at the parenthesis it should
  // match.
  SourceLocation LParenLoc = Tok.getLocation();
  // Kept apart from Result, since 0 is a valid answer and cannot mean that no operand was seen.
  bool HasResult = false;
  int Result = 0;
  Token ResultTok;
  // At most one error is reported for the argument list. Once this is set, the loop goes on
  // silently to the balancing ")" so that the whole use is consumed.
  bool SuppressDiagnostic = false;
  bool HasLexedNextToken = false;
  // Names ResultTok, the operand after which ")" was expected, so it may be called only once
  // HasResult is true.
  auto missingRParen = [&] {
    if (SuppressDiagnostic)
      return;
    auto DB = PP.Diag(Tok.getLocation(), diag::err_pp_expected_after);
    if (IdentifierInfo *LastII = ResultTok.isAnnotation()
                                     ? nullptr
                                     : ResultTok.getIdentifierInfo())
      DB << LastII;
    else
      DB << kindText(ResultTok);
    SourceLocation OpLoc = ResultTok.getLocation();
    DB << "')'" << SourceRange(OpLoc, OpLoc);
    SuppressDiagnostic = true;
  };
  // Consumes tokens up to the balancing ")" or an end token. For "(a, b)", a sets Result, the
  // comma reports too many arguments, b is skipped silently because HasResult is set, and ")"
  // writes the answer for a.
  while (true) {
    // When Op has read ahead, Tok already holds the next token; lexing again would lose it, and it
    // may be the closing ")".
    if (!HasLexedNextToken)
      PP.LexUnexpandedToken(Tok);
    HasLexedNextToken = false;

    // Returning without setting numeric_constant tells ExpandBuiltinMacro that there is no value,
    // and the end token reaches the caller intact.
    if (Tok.isOneOf(tok::end_of_file, tok::end_of_directive)) {
      PP.Diag(Tok.getLocation(), diag::err_unterm_macro_invoc);
      return;
    }
    if (Tok.is(tok::comma)) {
      if (!SuppressDiagnostic) {
        PP.Diag(Tok.getLocation(), diag::err_too_many_args_in_macro_invoc);
        SuppressDiagnostic = true;
      }
      continue;
    }
    if (Tok.is(tok::left_paren)) {
      ++ParenDepth;
      if (HasResult) {
        // missingRParen sets SuppressDiagnostic, so the old value is saved to decide whether the
        // note belongs to an error just reported.
        bool Was = SuppressDiagnostic;
        missingRParen();
        if (!Was)
          PP.Diag(LParenLoc, diag::note_matching) << "'('";
      } else if (!SuppressDiagnostic) {
        PP.Diag(Tok.getLocation(), diag::err_pp_nested_paren) << II;
        SuppressDiagnostic = true;
      }
      continue;
    }
    if (Tok.is(tok::right_paren)) {
      // An inner ")" only lowers the depth. For "((x))" the second "(" is reported and raises the
      // depth to 2, x is still evaluated, the first ")" lowers it to 1, and the second writes the
      // result.
      if (--ParenDepth > 0)
        continue;
      if (!HasResult && !SuppressDiagnostic)
        PP.Diag(Tok.getLocation(), diag::err_too_few_args_in_macro_invoc);
      OS << Result;
      // 0 and 1 are written bare and a larger answer gets a suffix, so 202 becomes 202L.
      if (Result > 1)
        OS << 'L';
      Tok.setKind(tok::numeric_constant);
      return;
    }
    if (HasResult) {
      bool Was = SuppressDiagnostic;
      missingRParen();
      if (!Was)
        PP.Diag(LParenLoc, diag::note_matching) << "'('";
      continue;
    }
    // Copied before Op runs, because Op may move Tok on to a later token while the diagnostics
    // still need the operand.
    ResultTok = Tok;
    Result = Op(Tok, HasLexedNextToken);
    HasResult = true;
  }
}

/// Whether a keyword spelled Name is one a builtin check admits.
bool isBuiltinTraitKeyword(StringRef Name) {
  // The prefixes are broad and would also match ordinary identifiers, so the answer means
  // something only for names whose keyword status the caller has already checked, as the
  // __has_builtin rule does.
  return Name.startswith("__builtin_") || Name.startswith("__is_") ||
         Name.startswith("__has_") || Name == "__array_rank" ||
         Name == "__array_extent" || Name == "__reference_binds_to_temporary" ||
         Name == "__underlying_type";
}

// Changes ASCII letters only and does not depend on the locale; other bytes are kept.
std::string lower(StringRef S) {
  std::string Out = S.str();
  for (char &C : Out)
    if (C >= 'A' && C <= 'Z')
      C = static_cast<char>(C - 'A' + 'a');
  return Out;
}

bool isTargetArch(const TargetInfo &TI, const IdentifierInfo *II) {
  // The operand is parsed as the first component of a triple with the others empty, so it goes
  // through the same name parsing as a full triple.
  Triple Arch(lower(II->getName()) + "--");
  const Triple &TT = TI.TheTriple;
  // A sub-architecture is compared only when the operand names one; a bare architecture name
  // matches whatever sub-architecture the target has.
  if (Arch.getSubArch() != Triple::NoSubArch &&
      Arch.getSubArch() != TT.getSubArch())
    return false;
  // The match with Thumb works one way: on a thumb target both "thumb" and "arm" hold, but on an
  // arm target "thumb" does not. The big-endian pair behaves alike.
  return Arch.getArch() == TT.getArch() ||
         (TT.getArch() == Triple::thumb && Arch.getArch() == Triple::arm) ||
         (TT.getArch() == Triple::thumbeb && Arch.getArch() == Triple::armeb);
}

bool isTargetVendor(const TargetInfo &TI, const IdentifierInfo *II) {
  StringRef Vendor = TI.TheTriple.getVendorName();
  // A triple without a vendor is treated as "unknown", so asking for that name holds there.
  if (Vendor.empty())
    Vendor = "unknown";
  return lower(Vendor) == lower(II->getName());
}

bool isTargetOS(const TargetInfo &TI, const IdentifierInfo *II) {
  // The two placeholder components put the operand in the operating system position of the triple.
  Triple OS("unknown-unknown-" + lower(II->getName()));
  // Darwin stands for a family, so it is answered by the family test; any other name must parse to
  // the target's exact system.
  if (OS.getOS() == Triple::Darwin)
    return TI.TheTriple.isOSDarwin();
  return OS.getOS() == TI.TheTriple.getOS();
}

bool isTargetEnvironment(const TargetInfo &TI, const IdentifierInfo *II) {
  // The three dashes leave architecture, vendor and system empty, which puts the operand in the
  // environment position.
  Triple Env("---" + lower(II->getName()));
  return Env.getEnvironment() == TI.TheTriple.getEnvironment();
}

// Indexed by tm_mon, which runs from 0 to 11. The fixed names keep the date text independent of
// the locale.
constexpr const char *Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

// Gives each spelling a macro with no source location and records its identifier.
// ExpandBuiltinMacro recognises a builtin by comparing identifier pointers with BuiltinIdents, so
// this must run before any builtin is expanded.
void Preprocessor::registerBuiltinMacros() {
  for (const BuiltinSpelling &S : BuiltinSpellings) {
    IdentifierInfo *II = getIdentifierInfo(S.Name);
    MacroInfo *MI = AllocateMacroInfo(SourceLocation());
    MI->setIsBuiltinMacro();
    appendDefMacroDirective(II, MI, SourceLocation());
    BuiltinIdents[S.Kind] = II;
  }
}

// Returns whether the header was found, and leaves a second answer in Tok: the caller produces a
// value only if Tok ends on ")". Thus "__has_include()" reports an error and still gives 0, while
// a missing ")" gives no value.
bool Preprocessor::EvaluateHasIncludeCommon(Token &Tok, IdentifierInfo *II,
                                            const DirectoryLookup *LookupFrom,
                                            const FileEntry *LookupFromFile) {
  SourceLocation BuiltinLoc = Tok.getLocation();

  // 2. A header name may stand where "(" should.
  do {
    if (LexHeaderName(Tok))
      return false;
  } while (Tok.is(tok::comment));

  // 3.
  SourceLocation LParenLoc;
  if (Tok.isNot(tok::left_paren)) {
    Diag(getLocForEndOfToken(BuiltinLoc), diag::err_pp_expected_after)
        << II << "'('";
    // In "__has_include <x.h>" the missing "(" is reported, but the name is still checked.
    // LParenLoc then stays invalid, which keeps the later note from pointing at a parenthesis that
    // is not there.
    if (Tok.isNot(tok::header_name))
      return false;
  } else {
    LParenLoc = Tok.getLocation();
    // The name must be read in header mode, or <a/b.h> would be split into separate tokens.
    if (LexHeaderName(Tok))
      return false;
    if (Tok.isNot(tok::header_name)) {
      Diag(Tok.getLocation(), diag::err_pp_expects_filename);
      return false;
    }
  }

  // 4.
  SmallString<128> FilenameBuffer;
  bool Invalid = false;
  StringRef Filename = getSpelling(Tok, FilenameBuffer, &Invalid);
  if (Invalid)
    return false;
  // Saved before Tok moves on to the ")", because the lookup and the diagnostics below refer to
  // the name.
  SourceLocation FilenameLoc = Tok.getLocation();
  LexNonComment(Tok);
  if (Tok.isNot(tok::right_paren)) {
    Diag(getLocForEndOfToken(FilenameLoc), diag::err_pp_expected_after)
        << II << "')'";
    if (LParenLoc.isValid())
      Diag(LParenLoc, diag::note_matching) << "'('";
    return false;
  }

  // 5.
  bool IsAngled = GetIncludeFilenameSpelling(FilenameLoc, Filename);
  // Tok is already on ")" here, so an empty name makes the check yield 0 and not lose its value.
  if (Filename.empty())
    return false;

  // 6.
  const DirectoryLookup *CurDir;
  Optional<FileEntryRef> File =
      LookupFile(FilenameLoc, Filename, IsAngled, LookupFrom, LookupFromFile,
                 CurDir, nullptr, nullptr, nullptr, nullptr, nullptr);

  // 7.
  if (Observer) {
    // Reported to the observer when no file was found and there is no directory kind to ask for.
    SrcMgr::CharacteristicKind Kind = SrcMgr::C_User;
    if (File)
      Kind = static_cast<SrcMgr::CharacteristicKind>(
          Headers.getFileInfo(&File->getFileEntry()).DirectoryCharacteristic);
    Observer->HasIncludeChecked(FilenameLoc, Filename, IsAngled,
                                File ? &File->getFileEntry() : nullptr, Kind);
  }

  // 8.
  return File.hasValue();
}

// Formats both texts from one reading of the time, so date and time cannot disagree around
// midnight. DATELoc and TIMELoc must be set together, since the expansion tests only DATELoc
// before using either.
void Preprocessor::ComputeDATE_TIME() {
  std::time_t Now = TimeSource ? TimeSource() : std::time(nullptr);
  std::tm *TM = std::localtime(&Now);
  char Buffer[32];
  const char *DestPtr;

  // The field widths fix the length: month 3, day 2 padded with a space, year 4, two separators
  // and two quotes make 13 characters, as in "Jan  5 2024" with its quotes. The expansion relies
  // on that number.
  std::snprintf(Buffer, sizeof(Buffer), "\"%s %2d %4d\"", Months[TM->tm_mon],
                TM->tm_mday, TM->tm_year + 1900);
  DATELoc = Scratch->getToken(Buffer, static_cast<unsigned>(strlen(Buffer)),
                              DestPtr);
  std::snprintf(Buffer, sizeof(Buffer), "\"%02d:%02d:%02d\"", TM->tm_hour,
                TM->tm_min, TM->tm_sec);
  TIMELoc = Scratch->getToken(Buffer, static_cast<unsigned>(strlen(Buffer)),
                              DestPtr);
}

// Replaces Tok in place by the builtin's value. Most branches write text to OS and set the kind,
// and step 4 then gives Tok that text. A branch that returns early leaves Tok either already
// complete or as the token at which an error stopped it.
void Preprocessor::ExpandBuiltinMacro(Token &Tok) {
  IdentifierInfo *II = Tok.getIdentifierInfo();
  assert(II && "a builtin macro use is an identifier");
  auto Is = [&](BuiltinMacroKind K) { return II == BuiltinIdents[K]; };

  // 1.
  if (Is(BI_Pragma))
    return Handle_Pragma(Tok);
  if (Is(BI_MicrosoftPragma))
    return HandleMicrosoft__pragma(Tok);

  // 2.
  ++NumBuiltinMacroExpanded;
  SmallString<128> TmpBuffer;
  raw_svector_ostream OS(TmpBuffer);
  // II keeps the identifier for diagnostics and for the __has_include error path; the token itself
  // is about to become a literal. The cleanup flag described the old spelling, not the text
  // written below.
  Tok.setIdentifierInfo(nullptr);
  Tok.clearFlag(Token::SpellingNeedsCleanup);
  // Reading operands overwrites Tok, so its layout flags and location are saved now and used again
  // in step 4.
  bool IsAtStartOfLine = Tok.isAtStartOfLine();
  bool HasLeadingSpace = Tok.hasLeadingSpace();
  SourceLocation TokLoc = Tok.getLocation();

  // 3.
  if (Is(BI_Line)) {
    SourceLocation Loc =
        Lexer::AdvanceToTokenCharacter(TokLoc, 0, SM, LangOpts);
    Loc = SM.getExpansionRange(Loc).getEnd();
    PresumedLoc PLoc = SM.getPresumedLoc(Loc);
    OS << (PLoc.isValid() ? PLoc.getLine() : 1);
    Tok.setKind(tok::numeric_constant);
  } else if (Is(BI_File) || Is(BI_BaseFile) || Is(BI_FileName)) {
    PresumedLoc PLoc = SM.getPresumedLoc(TokLoc);
    if (Is(BI_BaseFile) && PLoc.isValid()) {
      // Climbs the include chain until a file has no include location. If a.c includes b.h and b.h
      // includes c.h, a use in c.h goes through b.h and stops at a.c.
      for (SourceLocation NextLoc = PLoc.getIncludeLoc(); NextLoc.isValid();
           NextLoc = PLoc.getIncludeLoc()) {
        PresumedLoc Next = SM.getPresumedLoc(NextLoc);
        if (Next.isInvalid())
          break;
        PLoc = Next;
      }
    }
    if (PLoc.isValid()) {
      StringRef Name = PLoc.getFilename();
      if (Is(BI_FileName)) {
        StringRef Last = sys::path::filename(Name);
        // The full name is kept when the path has no last component.
        if (!Last.empty())
          Name = Last;
      }
      // Escapes the characters that would break the string literal, such as quotes and
      // backslashes.
      std::string Text = Lexer::Stringify(Name);
      // Only the first prefix that matches is replaced.
      for (const auto &Entry : MacroPrefixMap) {
        // With an entry from "/src" to ".", the name "/src/a.c" becomes "./a.c".
        if (StringRef(Text).startswith(Entry.first)) {
          Text = Entry.second + Text.substr(Entry.first.size());
          break;
        }
      }
      OS << '"' << Text << '"';
    }
    Tok.setKind(tok::string_literal);
  } else if (Is(BI_Date) || Is(BI_Time)) {
    Diag(TokLoc, diag::warn_pp_date_time);
    if (!DATELoc.isValid())
      ComputeDATE_TIME();
    bool IsDate = Is(BI_Date);
    // These lengths count the quotes and must agree with the formats in ComputeDATE_TIME: 11 + 2
    // for the date, 8 + 2 for the time.
    unsigned Len = IsDate ? 13 : 10;
    Tok.setKind(tok::string_literal);
    Tok.setLength(Len);
    // The text already lies in the scratch buffer, so the token only gets an expansion location
    // that is spelled there and expanded at the use. Step 4 is not needed: Tok was never lexed
    // over, so its flags still hold.
    Tok.setLocation(SM.createExpansionLoc(IsDate ? DATELoc : TIMELoc, TokLoc,
                                          TokLoc, Len));
    return;
  } else if (Is(BI_IncludeLevel)) {
    unsigned Depth = 0;
    PresumedLoc PLoc = SM.getPresumedLoc(TokLoc);
    if (PLoc.isValid()) {
      PLoc = SM.getPresumedLoc(PLoc.getIncludeLoc());
      // Counts the files above the current one: 0 in the main file, 1 in a header it includes, 2
      // in a header included by that one.
      for (; PLoc.isValid(); ++Depth)
        PLoc = SM.getPresumedLoc(PLoc.getIncludeLoc());
    }
    OS << Depth;
    Tok.setKind(tok::numeric_constant);
  } else if (Is(BI_Timestamp)) {
    Diag(TokLoc, diag::warn_pp_date_time);
    const char *Result = nullptr;
    std::string Stamp;
    // The time is that of the file being lexed, not of the main file.
    if (PreprocessorLexer *TheLexer = getCurrentFileLexer()) {
      if (const FileEntry *FE = SM.getFileEntryForID(TheLexer->getFileID())) {
        std::time_t MTime = static_cast<std::time_t>(FE->getModificationTime());
        if (std::tm *LT = std::localtime(&MTime)) {
          Stamp = std::asctime(LT);
          Result = Stamp.c_str();
        }
      }
    }
    if (!Result)
      Result = "??? ??? ?? ??:??:?? ????\n";
    StringRef Text(Result);
    // asctime ends its text with a newline, which must not enter the literal. The fallback text
    // ends with one too, so that the same drop_back suits both.
    OS << '"' << Text.drop_back() << '"';
    Tok.setKind(tok::string_literal);
  } else if (Is(BI_Counter)) {
    // The old value is written and then raised, so successive expansions get successive numbers.
    OS << CounterValue++;
    Tok.setKind(tok::numeric_constant);
  } else if (Is(BI_HasInclude) || Is(BI_HasIncludeNext)) {
    if (!InIfOrElifCondition) {
      Diag(TokLoc, diag::err_pp_directive_required) << II;
      // Undoes the clearing above, so that the name goes on as an ordinary identifier after the
      // error.
      Tok.setIdentifierInfo(II);
      Tok.setKind(tok::identifier);
      return;
    }
    const DirectoryLookup *LookupFrom = nullptr;
    const FileEntry *LookupFromFile = nullptr;
    if (Is(BI_HasIncludeNext))
      getIncludeNextStart(TokLoc, LookupFrom, LookupFromFile);
    bool Found = EvaluateHasIncludeCommon(Tok, II, LookupFrom, LookupFromFile);
    // Without its ")" the check yields no value.
    if (Tok.isNot(tok::right_paren))
      return;
    OS << (Found ? 1 : 0);
    Tok.setKind(tok::numeric_constant);
  } else if (Is(BI_ModuleName)) {
    OS << LangOpts.CurrentModuleName;
    IdentifierInfo *ModuleII = getIdentifierInfo(LangOpts.CurrentModuleName);
    Tok.setIdentifierInfo(ModuleII);
    // The token takes the kind of the module name's identifier, so a name that is also a keyword
    // comes out as that keyword.
    Tok.setKind(ModuleII->getTokenID());
  } else if (Is(BI_MakeIdentifier)) {
    Token RParen;
    LexNonComment(Tok);
    if (Tok.isNot(tok::left_paren)) {
      Diag(getLocForEndOfToken(TokLoc), diag::err_pp_expected_after)
          << II << "'('";
      if (!Tok.isAnnotation() && Tok.getIdentifierInfo())
        Tok.setKind(tok::identifier);
      return;
    }
    SourceLocation LParenLoc = Tok.getLocation();
    LexNonComment(Tok);
    if (!Tok.isAnnotation() && Tok.getIdentifierInfo()) {
      // Forcing the kind turns a keyword into a plain identifier with the same spelling:
      // __identifier(class) yields an identifier named class.
      Tok.setKind(tok::identifier);
    } else {
      Diag(Tok.getLocation(), diag::err_pp_identifier_arg_not_identifier)
          << kindText(Tok);
      // Looking for ")" beyond an end token would run past the directive, so that token is handed
      // back. Other wrong operands, such as a number, are kept and their ")" is still read.
      if (Tok.isOneOf(tok::end_of_file, tok::end_of_directive) ||
          Tok.isAnnotation())
        return;
    }
    // Read into its own token so that Tok remains the operand, which is the result.
    LexNonComment(RParen);
    if (RParen.isNot(tok::right_paren)) {
      Diag(getLocForEndOfToken(Tok.getLocation()), diag::err_pp_expected_after)
          << kindText(Tok) << "')'";
      Diag(LParenLoc, diag::note_matching) << "'('";
    }
    return;
  } else {
    // The feature-like macros.
    const TargetInfo &TI = getTargetInfo();
    // Turns a check on an identifier into an operand callback; any other token is reported and
    // counts as 0. Check is captured by copy because the parameter is gone by the time the
    // callback runs.
    auto WithIdentifier = [&](auto Check) {
      return [&, Check](Token &T, bool &) -> int {
        IdentifierInfo *Arg = ExpectFeatureIdentifierInfo(
            T, *this, diag::err_feature_check_malformed);
        return Arg ? Check(Arg) : 0;
      };
    };
    // Holds whichever callback is chosen. It is called before this function returns, so references
    // to TI and the members stay valid.
    std::function<int(Token &, bool &)> Op;
    if (Is(BI_HasFeature)) {
      Op = WithIdentifier([&](IdentifierInfo *A) {
        return HasFeature(LangOpts, TI, A->getName()) ? 1 : 0;
      });
    } else if (Is(BI_HasExtension)) {
      Op = WithIdentifier([&](IdentifierInfo *A) {
        return HasExtension(LangOpts, TI, Diags, A->getName()) ? 1 : 0;
      });
    } else if (Is(BI_HasBuiltin)) {
      // No builtin-function table is held here, so only keywords and the
      // builtins this preprocessor itself knows count.
      Op = WithIdentifier([&](IdentifierInfo *A) {
        // A name whose token kind is not plain identifier is a keyword; one that was turned back
        // into an identifier is treated the same way.
        if (A->getTokenID() != tok::identifier ||
            A->hasRevertedTokenIDToIdentifier())
          return isBuiltinTraitKeyword(A->getName()) ? 1 : 0;
        StringRef N = A->getName();
        if (LangOpts.CxxSource &&
            (N == "__make_integer_seq" || N == "__type_pack_element"))
          return 1;
        return N == "__is_target_arch" || N == "__is_target_vendor" ||
                       N == "__is_target_os" || N == "__is_target_environment"
                   ? 1
                   : 0;
      });
    } else if (Is(BI_IsIdentifier)) {
      // No error is reported for other tokens: a keyword such as int has its own kind and simply
      // gives 0.
      Op = [](Token &T, bool &) -> int { return T.is(tok::identifier); };
    } else if (Is(BI_HasAttribute) || Is(BI_HasDeclspecAttribute)) {
      AttrSyntax Syntax =
          Is(BI_HasAttribute) ? AttrSyntax::Gnu : AttrSyntax::Declspec;
      // Syntax is captured by value because its block ends before Op is called.
      Op = WithIdentifier([&, Syntax](IdentifierInfo *A) {
        return hasAttribute(Syntax, nullptr, A, TI, LangOpts);
      });
    } else if (Is(BI_HasCppAttribute) || Is(BI_HasCAttribute)) {
      AttrSyntax Syntax =
          Is(BI_HasCppAttribute) ? AttrSyntax::Cxx : AttrSyntax::C;
      Op = [&, Syntax](Token &T, bool &HasLexedNextToken) -> int {
        IdentifierInfo *ScopeII = nullptr;
        IdentifierInfo *Attr = ExpectFeatureIdentifierInfo(
            T, *this, diag::err_feature_check_malformed);
        if (!Attr)
          return 0;
        // One token beyond the name is needed to tell a scope from an attribute. In "gnu::unused"
        // the "::" makes gnu the scope and unused the attribute; after a plain "nodiscard" the
        // token read is the ")", which the flag hands back to the loop.
        LexUnexpandedToken(T);
        if (T.is(tok::colon_colon)) {
          ScopeII = Attr;
          LexUnexpandedToken(T);
          Attr = ExpectFeatureIdentifierInfo(T, *this,
                                             diag::err_feature_check_malformed);
          if (!Attr)
            return 0;
        } else {
          HasLexedNextToken = true;
        }
        return hasAttribute(Syntax, ScopeII, Attr, TI, LangOpts);
      };
    } else if (Is(BI_HasWarning)) {
      Op = [&](Token &T, bool &HasLexedNextToken) -> int {
        // Finishing a string literal leaves T on the token after it, so the evaluation loop must
        // not lex another one.
        HasLexedNextToken = T.is(tok::string_literal);
        std::string WarningName;
        SourceLocation StrStartLoc = T.getLocation();
        if (!FinishLexStringLiteral(T, WarningName, "'__has_warning'",
                                    /*AllowMacroExpansion=*/false))
          return 0;
        // Asks for "-W" and at least one more character; the size test comes first so that the
        // indexing stays in range. "-Wall" passes and is looked up as "all".
        if (WarningName.size() < 3 || WarningName[0] != '-' ||
            WarningName[1] != 'W') {
          Diag(StrStartLoc, diag::warn_has_warning_invalid_option);
          return 0;
        }
        SmallVector<diag::kind, 10> Found;
        // The lookup returns true when the group is unknown, hence the negation. The list it fills
        // is not used.
        return !Diags.getDiagnosticIDs()->getDiagnosticsInGroup(
            diag::Flavor::WarningOrError, StringRef(WarningName).substr(2),
            Found);
      };
    } else if (Is(BI_BuildingModule)) {
      Op = [&](Token &T, bool &) -> int {
        IdentifierInfo *A = ExpectFeatureIdentifierInfo(
            T, *this, diag::err_expected_id_building_module);
        return A && LangOpts.ModuleBuildKind != 0 &&
               A->getName() == LangOpts.CurrentModuleName;
      };
    } else if (Is(BI_IsTargetArch)) {
      Op = WithIdentifier(
          [&](IdentifierInfo *A) { return isTargetArch(TI, A); });
    } else if (Is(BI_IsTargetVendor)) {
      Op = WithIdentifier(
          [&](IdentifierInfo *A) { return isTargetVendor(TI, A); });
    } else if (Is(BI_IsTargetOS)) {
      Op = WithIdentifier([&](IdentifierInfo *A) { return isTargetOS(TI, A); });
    } else if (Is(BI_IsTargetEnvironment)) {
      Op = WithIdentifier(
          [&](IdentifierInfo *A) { return isTargetEnvironment(TI, A); });
    } else {
      // Reached only if a kind is added to the table without a branch above.
      oxil_unreachable("a builtin macro without a rule");
    }
    EvaluateFeatureLikeBuiltinMacro(OS, Tok, II, *this, Op);
    // No value: the last token lexed is what the caller sees.
    if (Tok.isNot(tok::numeric_constant))
      return;
  }

  // 4.
  CreateString(OS.str(), Tok, TokLoc, TokLoc);
  // Gives the value the layout of the macro name and not that of the last operand token lexed.
  Tok.setFlagValue(Token::AtLineStart, IsAtStartOfLine);
  Tok.setFlagValue(Token::SpaceBefore, HasLeadingSpace);
}
