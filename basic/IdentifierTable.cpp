//===- IdentifierTable.cpp - Interned identifiers and keywords ------------===//

#include "basic/IdentifierTable.h"

#include <new>

using namespace quorl;

namespace {

// The availability bits of the keyword table's masks.
enum : unsigned {
  // A row's mask may combine several of these bits, and one bit whose language option is on is
  // enough to make the word a keyword. getKeywordStatus decides which bit wins when several apply.
  KeywordInC1999 = 0x1,
  KeywordInCxx = 0x2,
  KeywordInCxx2011 = 0x4,
  KeywordGnu = 0x8,
  KeywordMicrosoft = 0x10,
  KeywordBoolSupport = 0x20,
  KeywordAltivec = 0x40,
  KeywordNotInCxx = 0x80,
  KeywordBorland = 0x100,
  // Matches OpenCL C only; OpenCL C++ has its own bit, KeywordOpenCLCxx.
  KeywordOpenCLC = 0x200,
  KeywordInC2011 = 0x400,
  KeywordNeedsMicrosoftVersion19 = 0x800, // a skip bit, not an availability
  KeywordNotInOpenCL = 0x1000,            // a skip bit, not an availability
  KeywordWcharSupport = 0x2000,
  KeywordHalfSupport = 0x4000,
  KeywordChar8Support = 0x8000,
  // Tested against the same option as KeywordInCxx2020 but absent from the future-keyword test, so
  // a word with only this bit is disabled in older C++ rather than marked as a future keyword.
  KeywordConcepts = 0x10000,
  KeywordObjC = 0x20000,
  KeywordZvector = 0x40000,
  KeywordCoroutines = 0x80000,
  KeywordModules = 0x100000,
  KeywordInCxx2020 = 0x200000,
  KeywordOpenCLCxx = 0x400000,
  KeywordMicrosoftCompat = 0x800000,
  // Every bit but the two skip bits: a keyword everywhere.
  KeywordAll = 0xffe7ff,
};

struct KeywordRow {
  const char *Spelling;
  unsigned Length;
  tok::TokenKind Kind;
  unsigned Mask;
};

// KEYWORD rows name their own token kind, while ALIAS rows give another spelling for an existing
// kind. The sizeof counts the terminating NUL, hence the minus one.
constexpr KeywordRow KeywordRows[] = {
#define KEYWORD(X, MASK) {#X, sizeof(#X) - 1, tok::keyword_##X, MASK},
#define ALIAS(X, KIND, MASK) {#X, sizeof(#X) - 1, tok::keyword_##KIND, MASK},
#include "basic/Keywords.def"
};
constexpr unsigned NumKeywordRows = sizeof(KeywordRows) / sizeof(KeywordRows[0]);
// Adding or removing a row in Keywords.def stops the build here until the count is updated.
static_assert(NumKeywordRows == 325, "the keyword table has 325 rows");

// The operator words are registered right after the C and C++ 1998 rows.
constexpr unsigned OperatorWordsAfterRow = 77;
// Pins the split to its neighbours: row 76 must be wchar_t and row 77 alignas. A row inserted
// earlier fails here instead of silently moving the point where the operator words are registered.
static_assert(KeywordRows[OperatorWordsAfterRow - 1].Kind ==
                      tok::keyword_wchar_t &&
                  KeywordRows[OperatorWordsAfterRow].Kind ==
                      tok::keyword_alignas,
              "");

/// The mask of the first row of each keyword kind, which decides isKeyword.
struct FirstMasks {
  // Indexed by kind minus FirstKeyword, with annotation_unused_346 as the exclusive end; isKeyword
  // checks the same range before indexing.
  unsigned Mask[tok::annotation_unused_346 - tok::FirstKeyword] = {};
};

// A kind that neither macro mentions keeps mask 0, which getKeywordStatus reports as disabled.
constexpr FirstMasks buildFirstMasks() {
  FirstMasks M{};
#define KEYWORD(X, MASK) M.Mask[tok::keyword_##X - tok::FirstKeyword] = MASK;
#define LATE_KEYWORD(X)                                                        \
  M.Mask[tok::keyword_##X - tok::FirstKeyword] = KeywordAll;
#include "basic/TokenKinds.def"
  return M;
}
constexpr FirstMasks KeywordFirstMasks = buildFirstMasks();

struct OperatorWord {
  const char *Spelling;
  tok::TokenKind Kind;
};

constexpr OperatorWord OperatorWords[] = {
    {"and", tok::ampersand_ampersand}, {"and_eq", tok::ampersand_equal},
    {"bitand", tok::ampersand},        {"bitor", tok::pipe},
    {"compl", tok::tilde},             {"not", tok::exclaim},
    {"not_eq", tok::exclaim_equal},    {"or", tok::pipe_pipe},
    {"or_eq", tok::pipe_equal},        {"xor", tok::caret},
    {"xor_eq", tok::caret_equal},
};

// The length fills the upper part and the two letters a value from 0 to 31, so words of different
// lengths cannot share a key. For "define", 6 * 32 + (3 + 5) gives 200. For "if" the third byte is
// the NUL: 8 - 97 is -89, which leaves 7, so the key is 71. Name must have at least two characters
// and a readable byte after them.
constexpr unsigned ppKeywordHash(const char *Name, unsigned Len) {
  // Unsigned arithmetic: 2^32 is a multiple of 32, so this is the true
  // remainder even for bytes below 'a' and the NUL after two letters.
  return Len * 32 + ((static_cast<unsigned char>(Name[0]) - unsigned('a')) +
                     (static_cast<unsigned char>(Name[2]) - unsigned('a'))) %
                        32;
}

} // namespace

IdentifierInfoLookup::~IdentifierInfoLookup() = default;

// The tests run in order of precedence. A word granted by a language standard is fully enabled
// even if its mask also has the GNU or Microsoft bit; only without such a grant do those bits make
// it an extension.
KeywordStatus quorl::getKeywordStatus(const LangOptions &LangOpts,
                                      unsigned Flags) {
  // An exact comparison: a mask with a skip bit added does not match and goes through the tests
  // below.
  if (Flags == KeywordAll)
    return KeywordEnabled;
  if ((LangOpts.CxxSource && (Flags & KeywordInCxx)) ||
      (LangOpts.CxxStandard2011 && (Flags & KeywordInCxx2011)) ||
      (LangOpts.CxxStandard2020 && (Flags & KeywordInCxx2020)) ||
      (LangOpts.CStandard1999 && (Flags & KeywordInC1999)))
    return KeywordEnabled;
  if (LangOpts.GnuKeywords && (Flags & KeywordGnu))
    return KeywordExtension;
  if (LangOpts.MicrosoftExtensions && (Flags & KeywordMicrosoft))
    return KeywordExtension;
  if (LangOpts.MicrosoftCompatibility && (Flags & KeywordMicrosoftCompat))
    return KeywordEnabled;
  if (LangOpts.BorlandExtensions && (Flags & KeywordBorland))
    return KeywordExtension;
  if ((LangOpts.BoolKeywords && (Flags & KeywordBoolSupport)) ||
      (LangOpts.HalfKeyword && (Flags & KeywordHalfSupport)) ||
      (LangOpts.WcharKeyword && (Flags & KeywordWcharSupport)) ||
      (LangOpts.Char8Keyword && (Flags & KeywordChar8Support)) ||
      (LangOpts.AltivecExtensions && (Flags & KeywordAltivec)) ||
      (LangOpts.ZvectorExtensions && (Flags & KeywordZvector)) ||
      (LangOpts.OpenCLCxxSource && (Flags & KeywordOpenCLCxx)) ||
      (LangOpts.OpenCLSource && !LangOpts.OpenCLCxxSource &&
       (Flags & KeywordOpenCLC)) ||
      (!LangOpts.CxxSource && (Flags & KeywordNotInCxx)) ||
      (LangOpts.CStandard2011 && (Flags & KeywordInC2011)) ||
      (LangOpts.ObjCSource && (Flags & KeywordObjC)) ||
      (LangOpts.CxxStandard2020 && (Flags & KeywordConcepts)) ||
      (LangOpts.Coroutines && (Flags & KeywordCoroutines)) ||
      (LangOpts.ModuleKeywords && (Flags & KeywordModules)))
    return KeywordEnabled;
  // A word that a later C++ level makes a keyword.
  if (LangOpts.CxxSource &&
      (Flags & (KeywordInCxx | KeywordInCxx2011 | KeywordInCxx2020)))
    return KeywordFuture;
  // Reached, for example, by a word with only KeywordInCxx2011 in C. The same word in C++ 1998 was
  // already reported as a future keyword above.
  return KeywordDisabled;
}

// Judges the token kind against the given options, which need not be those the table was filled
// with. Extension keywords count; future ones do not.
bool IdentifierInfo::isKeyword(const LangOptions &LangOpts) const {
  tok::TokenKind Kind = getTokenID();
  if (Kind < tok::FirstKeyword || Kind >= tok::annotation_unused_346)
    return false;
  if (Kind <= tok::keyword_if)
    return true;
  // "__fp16" is registered everywhere, but is a keyword only where "half"
  // is.
  unsigned Mask = Kind == tok::keyword___fp16
                      ? unsigned(KeywordHalfSupport)
                      : KeywordFirstMasks.Mask[Kind - tok::FirstKeyword];
  KeywordStatus Status = getKeywordStatus(LangOpts, Mask);
  return Status == KeywordEnabled || Status == KeywordExtension;
}

tok::PPKeywordKind IdentifierInfo::getPPKeywordID() const {
  unsigned Len = getLength();
  // The hash reads the third byte, which for a one-letter name would lie beyond its terminator.
  if (Len < 2)
    return tok::pp_keyword_none;
  const char *Name = getNameStart();
  oxil::StringRef Spelling(Name, Len);
  // A perfect hash: one candidate per key, compared in full. Two words with
  // one key would be duplicate case labels.
  switch (ppKeywordHash(Name, Len)) {
#define PPKEYWORD(X)                                                           \
  case ppKeywordHash(#X, sizeof(#X) - 1):                                      \
    return Spelling == #X ? tok::pp_keyword_##X : tok::pp_keyword_none;
#include "basic/TokenKinds.def"
  default:
    return tok::pp_keyword_none;
  }
}

// Starts the map large so that filling in the keywords and a typical source does not keep
// rehashing it. No keywords are added by this constructor.
IdentifierTable::IdentifierTable(IdentifierInfoLookup *ExternalLookup)
    : HashTable(8192), ExternalLookup(ExternalLookup) {}

IdentifierTable::IdentifierTable(const LangOptions &LangOpts,
                                 IdentifierInfoLookup *ExternalLookup)
    : IdentifierTable(ExternalLookup) {
  AddKeywords(LangOpts);
}

// Returns one object per spelling, created on first use, so identifiers can be compared by
// address. A new name is offered to the external lookup first, and what that returns is stored in
// the map and not asked for again.
IdentifierInfo &IdentifierTable::get(oxil::StringRef Name) {
  auto &Entry = *HashTable.try_emplace(Name, nullptr).first;
  IdentifierInfo *&II = Entry.second;
  if (II)
    return *II;

  if (ExternalLookup) {
    II = ExternalLookup->get(Name);
    if (II)
      return *II;
  }

  // Comes from the table's allocator, so the object must not be deleted on its own.
  void *Mem = getAllocator().Allocate(sizeof(IdentifierInfo),
                                      alignof(IdentifierInfo));
  II = new (Mem) IdentifierInfo();
  // Links the object back to the map entry that holds its spelling.
  II->Entry = &Entry;
  return *II;
}

namespace {

// Registers one row if the configuration accepts it. The skip bits are tested first, because they
// veto a word that another bit in its mask would enable.
void addKeyword(const KeywordRow &Row, const LangOptions &LangOpts,
                IdentifierTable &Table) {
  if (LangOpts.MicrosoftCompatibility &&
      (Row.Mask & KeywordNeedsMicrosoftVersion19) &&
      LangOpts.MicrosoftCompatibilityVersion < 190000000)
    return;
  if (LangOpts.OpenCLSource && (Row.Mask & KeywordNotInOpenCL))
    return;

  KeywordStatus Status = getKeywordStatus(LangOpts, Row.Mask);
  if (Status == KeywordDisabled)
    return;

  // A future keyword is still entered, but as a plain identifier, so it stays usable as a name
  // while carrying the flag set below.
  IdentifierInfo &Info = Table.get(
      oxil::StringRef(Row.Spelling, Row.Length),
      Status == KeywordFuture ? tok::identifier : Row.Kind);
  // A later row for the same spelling overrides what an earlier one set.
  Info.setIsExtensionToken(Status == KeywordExtension);
  Info.setIsFutureCompatKeyword(Status == KeywordFuture);
}

} // namespace

// Rows go in by table order, and the order matters: when a spelling appears twice, the later
// accepted row sets the kind and flags.
void IdentifierTable::AddKeywords(const LangOptions &LangOpts) {
  for (unsigned I = 0; I != OperatorWordsAfterRow; ++I)
    addKeyword(KeywordRows[I], LangOpts, *this);

  if (LangOpts.CxxOperatorWords)
    for (const OperatorWord &W : OperatorWords)
      get(W.Spelling, W.Kind).setIsCPlusPlusOperatorKeyword();

  for (unsigned I = OperatorWordsAfterRow; I != NumKeywordRows; ++I)
    addKeyword(KeywordRows[I], LangOpts, *this);

  // These words get only an Objective-C keyword ID; their ordinary token kind is left as it was.
  if (LangOpts.ObjCSource)
    for (unsigned I = 0; I != tok::NUM_OBJC_KEYWORDS; ++I) {
      auto Kind = static_cast<tok::ObjCKeywordKind>(I);
      get(tok::getObjCKeywordSpelling(Kind)).setObjCKeywordID(Kind);
    }

  // KeywordAll enables the word whatever the dialect, so the option alone decides. The length is
  // written by hand and must match the spelling.
  if (LangOpts.UnknownAnytypeKeyword)
    addKeyword({"__unknown_anytype", 17, tok::keyword___unknown_anytype,
                KeywordAll},
               LangOpts, *this);

  // Runs after the table rows, so it overrides what they set for this word and clears its
  // extension flag.
  if (LangOpts.DeclspecKeyword)
    addKeyword({"__declspec", 10, tok::keyword___declspec, KeywordAll},
               LangOpts, *this);

  // "import" is contextual: its kind stays, but the lexer hands it over.
  get("import").setModulesImport(true);
}
