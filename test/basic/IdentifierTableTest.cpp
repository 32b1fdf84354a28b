/*
 * Checks how an identifier table classifies spellings under different language options, and how
 * its entries behave once handed out. A test builds LangOptions, constructs a table from them and
 * calls get() with a spelling; the returned entry carries the token kind and flags that are
 * compared. Separate tests cover directive words, sharing of entries, the packed flags, a fallback
 * lookup into another table, tokens that point at entries, and entries used as map keys. The kind
 * an entry holds and the answer of isKeyword() can differ, because isKeyword() is given its own
 * options.
 */
#include "basic/IdentifierTable.h"

#include "basic/Token.h"
#include "support/DenseMap.h"

#include <gtest/gtest.h>

using namespace quorl;

namespace {

/// The options the formatter uses for a C++ 2017 style.
LangOptions formatterOptions() {
  // What is left at its default matters too. No wide-character flag is set, so "wchar_t" is
  // expected to be an identifier, and the GNU keywords stay on, which makes "typeof" a keyword.
  LangOptions LO;
  LO.CxxSource = 1;
  LO.LineComments = 1;
  LO.MicrosoftExtensions = 1;
  LO.ObjCSource = 1;
  LO.BoolKeywords = 1;
  LO.DeclspecKeyword = 1;
  LO.CxxStandard2011 = LO.CxxStandard2014 = LO.CxxStandard2017 = 1;
  LO.CxxOperatorWords = 1;
  return LO;
}

// One expected classification. A word reserved by a later standard has Future set while its kind
// is still tok::identifier, as with "concept" in C++17.
struct Expect {
  const char *Spelling;
  tok::TokenKind Kind;
  bool Extension;
  bool Future;
};

// Checks each spelling against one table, with Mode naming the configuration in failure messages.
// Special handling is derived and not listed: "concept" needs it through its Future flag, and
// "import" needs it with both columns false because it may start a module import.
void checkAll(IdentifierTable &Table, const std::vector<Expect> &Rows,
              const char *Mode) {
  for (const Expect &E : Rows) {
    // A spelling the table did not register still yields an entry, with the plain identifier kind.
    // That is how rows for words that are not keywords can be checked in the same way.
    IdentifierInfo &II = Table.get(E.Spelling);
    EXPECT_EQ(E.Kind, II.getTokenID())
        << Mode << ": " << E.Spelling << " is "
        << tok::getTokenName(II.getTokenID());
    EXPECT_EQ(E.Extension, II.isExtensionToken()) << Mode << ": " << E.Spelling;
    EXPECT_EQ(E.Future, II.isFutureCompatKeyword())
        << Mode << ": " << E.Spelling;
    // Needs-special-handling follows the flags it depends on.
    EXPECT_EQ(E.Extension || E.Future || II.isModulesImport(),
              II.isHandleIdentifierCase())
        << Mode << ": " << E.Spelling;
  }
}

TEST(IdentifierTableTest, FormatterCxx17Keywords) {
  LangOptions LO = formatterOptions();
  IdentifierTable Table(LO);
  // Spellings of one keyword are classified separately. "__wchar_t" is an extension with the kind
  // of "wchar_t", which itself stays an identifier; "typeof" is an extension but "__typeof__" is
  // not; "_int8" takes the kind of char. Operator words take the kind of their punctuator, so
  // "and" becomes ampersand_ampersand.
  checkAll(Table,
           {
               {"return", tok::keyword_return, false, false},
               {"wchar_t", tok::identifier, false, false},
               {"__wchar_t", tok::keyword_wchar_t, true, false},
               {"typeof", tok::keyword_typeof, true, false},
               {"__typeof__", tok::keyword_typeof, false, false},
               {"concept", tok::identifier, false, true},
               {"requires", tok::identifier, false, true},
               {"co_await", tok::identifier, false, true},
               {"consteval", tok::identifier, false, true},
               {"char8_t", tok::identifier, false, true},
               {"_Bool", tok::identifier, false, false},
               {"module", tok::identifier, false, false},
               {"import", tok::identifier, false, false},
               {"and", tok::ampersand_ampersand, false, false},
               {"xor_eq", tok::caret_equal, false, false},
               {"bool", tok::keyword_bool, false, false},
               {"nullptr", tok::keyword_nullptr, false, false},
               {"__nullptr", tok::keyword_nullptr, false, false},
               {"private", tok::keyword_private, false, false},
               {"__declspec", tok::keyword___declspec, false, false},
               {"_declspec", tok::keyword___declspec, true, false},
               {"__int64", tok::keyword___int64, true, false},
               {"_int8", tok::keyword_char, true, false},
               {"__bridge", tok::keyword___bridge, false, false},
               {"half", tok::identifier, false, false},
               {"__fp16", tok::keyword___fp16, false, false},
               {"__unknown_anytype", tok::identifier, false, false},
               {"restrict", tok::identifier, false, false},
               {"inline", tok::keyword_inline, false, false},
               {"asm", tok::keyword_asm, false, false},
               {"_pascal", tok::identifier, false, false},
               {"vec_step", tok::identifier, false, false},
               {"global", tok::identifier, false, false},
           },
           "C++17");
  // "import" keeps the identifier kind, so the special-handling flag is what makes a reader of the
  // token stop and look at it.
  IdentifierInfo &Import = Table.get("import");
  EXPECT_TRUE(Import.isModulesImport());
  EXPECT_TRUE(Import.isHandleIdentifierCase());
  // The kind of "and" is the same as that of "&&", so this separate flag is what still tells the
  // word from the punctuator.
  EXPECT_TRUE(Table.get("and").isCPlusPlusOperatorKeyword());
  EXPECT_FALSE(Table.get("return").isCPlusPlusOperatorKeyword());
  // The Objective-C words keep their keyword kinds.
  EXPECT_EQ(tok::objc_at_class, Table.get("class").getObjCKeywordID());
  // The at-keyword number and the token kind are stored side by side, so "class" answers both
  // questions without one replacing the other.
  EXPECT_EQ(tok::keyword_class, Table.get("class").getTokenID());
  EXPECT_EQ(tok::objc_at_interface, Table.get("interface").getObjCKeywordID());
  EXPECT_EQ(tok::objc_at_not_keyword, Table.get("return").getObjCKeywordID());
}

TEST(IdentifierTableTest, OtherModes) {
  {
    LangOptions LO = formatterOptions();
    // The one difference from the C++17 options. The four words listed were future keywords there
    // and become real ones here, which also clears their Future flag.
    LO.CxxStandard2020 = 1;
    IdentifierTable Table(LO);
    checkAll(Table,
             {{"concept", tok::keyword_concept, false, false},
              {"co_yield", tok::keyword_co_yield, false, false},
              {"char8_t", tok::keyword_char8_t, false, false},
              {"consteval", tok::keyword_consteval, false, false}},
             "C++20");
  }
  {
    // "asm" and "inline" are keywords here but flagged as extensions, since C 1989 itself does not
    // have them. "restrict" is not accepted at all before C99.
    LangOptions LO; // C 1989 with GNU keywords
    IdentifierTable Table(LO);
    checkAll(Table,
             {{"class", tok::identifier, false, false},
              {"_Bool", tok::keyword__Bool, false, false},
              {"asm", tok::keyword_asm, true, false},
              {"inline", tok::keyword_inline, true, false},
              {"restrict", tok::identifier, false, false},
              {"bool", tok::identifier, false, false},
              {"and", tok::identifier, false, false},
              {"__builtin_types_compatible_p",
               tok::keyword___builtin_types_compatible_p, false, false}},
             "C");
    // Objective-C is off in this block, so "class" gets no at-keyword number, unlike in the
    // formatter's table.
    EXPECT_EQ(tok::objc_at_not_keyword, Table.get("class").getObjCKeywordID());
  }
  {
    LangOptions LO;
    // C99 adds "restrict" and makes "inline" standard, so its extension flag goes away. With the
    // GNU keywords off, "asm" and "typeof" fall back to identifiers.
    LO.CStandard1999 = 1;
    LO.GnuKeywords = 0;
    IdentifierTable Table(LO);
    checkAll(Table,
             {{"restrict", tok::keyword_restrict, false, false},
              {"inline", tok::keyword_inline, false, false},
              {"asm", tok::identifier, false, false},
              {"typeof", tok::identifier, false, false}},
             "C99 without GNU");
  }
  {
    // A later row for the same spelling wins.
    LangOptions LO;
    LO.CxxSource = 1;
    // "private" is a keyword in both languages. With C++ alone it would be keyword_private, as in
    // the formatter's table, and adding OpenCL changes it to keyword___private.
    LO.OpenCLSource = 1;
    IdentifierTable Table(LO);
    checkAll(Table,
             {{"private", tok::keyword___private, false, false},
              {"global", tok::keyword___global, false, false},
              {"vec_step", tok::keyword_vec_step, false, false},
              {"_Atomic", tok::identifier, false, false}},
             "OpenCL");
  }
  {
    LangOptions LO;
    LO.CxxSource = LO.CxxStandard2011 = 1;
    LO.MicrosoftCompatibility = 1;
    // Compatibility with this version takes "char16_t" away even though C++11 is on, while
    // "static_assert" is unaffected. Raising the number to 190000000 for the second table brings
    // "char16_t" back.
    LO.MicrosoftCompatibilityVersion = 180000000;
    IdentifierTable Table(LO);
    checkAll(Table,
             {{"char16_t", tok::identifier, false, false},
              {"static_assert", tok::keyword_static_assert, false, false}},
             "old Microsoft");
    LO.MicrosoftCompatibilityVersion = 190000000;
    IdentifierTable Newer(LO);
    checkAll(Newer, {{"char16_t", tok::keyword_char16_t, false, false}},
             "Microsoft 19");
  }
  {
    LangOptions LO;
    LO.UnknownAnytypeKeyword = 1;
    // "half" shares its kind with "__fp16", so the two spellings cannot be told apart by kind
    // alone.
    LO.HalfKeyword = 1;
    IdentifierTable Table(LO);
    checkAll(Table,
             {{"__unknown_anytype", tok::keyword___unknown_anytype, false,
               false},
              {"half", tok::keyword___fp16, false, false}},
             "extras");
  }
}

TEST(IdentifierTableTest, IsKeyword) {
  LangOptions Cxx = formatterOptions();
  LangOptions Half = Cxx;
  Half.HalfKeyword = 1;
  LangOptions C;
  // One table, built for C++, serves both columns. isKeyword(C) therefore asks whether the kind
  // stored by a C++ table is a keyword in C: "class" is true for Cxx and false for C.
  IdentifierTable Table(Cxx);
  struct Row {
    const char *Spelling;
    bool InCxx, InC;
  };
  // A kind is tested by the mask of its first row: "__wchar_t" has the kind
  // of "wchar_t", which needs WcharKeyword.
  const Row Rows[] = {
      {"if", true, true},          {"goto", true, true},
      {"class", true, false},      {"typeof", true, true},
      {"__wchar_t", false, false}, {"concept", false, false},
      {"and", false, false},       {"foo", false, false},
      {"__declspec", false, false}, {"__fp16", false, false},
      {"_Bool", false, false},     {"inline", true, true},
  };
  for (const Row &R : Rows) {
    IdentifierInfo &II = Table.get(R.Spelling);
    EXPECT_EQ(R.InCxx, II.isKeyword(Cxx)) << R.Spelling;
    EXPECT_EQ(R.InC, II.isKeyword(C)) << R.Spelling;
  }
  // "__fp16" is a keyword where "half" is; "__declspec" never, even with
  // its keyword kind.
  EXPECT_TRUE(Table.get("__fp16").isKeyword(Half));
  EXPECT_EQ(tok::keyword___declspec, Table.get("__declspec").getTokenID());
  EXPECT_FALSE(Table.get("__declspec").isKeyword(Half));
  // "_Bool" is registered only outside C++, but its kind's test is by mask.
  IdentifierTable CTable(C);
  EXPECT_TRUE(CTable.get("_Bool").isKeyword(C));
  EXPECT_FALSE(CTable.get("_Bool").isKeyword(Cxx));
}

TEST(IdentifierTableTest, DirectiveWords) {
  // No language options are passed, so recognising directive words does not depend on a language
  // mode.
  IdentifierTable Table;
  struct Row {
    const char *Spelling;
    tok::PPKeywordKind Kind;
  };
  // The last rows are near misses: a missing letter in "includ", an extra one in "define_", and
  // "iff" and "ifx" beside "if". Empty and one-letter names must not be read past their end, and
  // "\xff\xfe" has the length of "if" but bytes that are negative where char is signed.
  const Row Rows[] = {
      {"if", tok::pp_keyword_if},
      {"ifdef", tok::pp_keyword_ifdef},
      {"ifndef", tok::pp_keyword_ifndef},
      {"elif", tok::pp_keyword_elif},
      {"else", tok::pp_keyword_else},
      {"endif", tok::pp_keyword_endif},
      {"defined", tok::pp_keyword_defined},
      {"include", tok::pp_keyword_include},
      {"__include_macros", tok::pp_keyword___include_macros},
      {"define", tok::pp_keyword_define},
      {"undef", tok::pp_keyword_undef},
      {"line", tok::pp_keyword_line},
      {"error", tok::pp_keyword_error},
      {"pragma", tok::pp_keyword_pragma},
      {"import", tok::pp_keyword_import},
      {"include_next", tok::pp_keyword_include_next},
      {"warning", tok::pp_keyword_warning},
      {"ident", tok::pp_keyword_ident},
      {"sccs", tok::pp_keyword_sccs},
      {"assert", tok::pp_keyword_assert},
      {"unassert", tok::pp_keyword_unassert},
      {"__public_macro", tok::pp_keyword___public_macro},
      {"__private_macro", tok::pp_keyword___private_macro},
      {"ifx", tok::pp_keyword_none},
      {"id", tok::pp_keyword_none},
      {"i", tok::pp_keyword_none},
      {"", tok::pp_keyword_none},
      {"iff", tok::pp_keyword_none},
      {"includ", tok::pp_keyword_none},
      {"define_", tok::pp_keyword_none},
      {"\xff\xfe", tok::pp_keyword_none},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Kind, Table.get(R.Spelling).getPPKeywordID()) << R.Spelling;
  // Pins the number itself. A reordered enumeration would still pass the comparisons by name above
  // but would fail here.
  EXPECT_EQ(16, Table.get("include_next").getPPKeywordID());
}

TEST(IdentifierTableTest, InterningAndFlags) {
  IdentifierTable Table;
  IdentifierInfo &A = Table.get("abc");
  // Addresses are compared because entries are shared: equal spellings give one object, which lets
  // other code compare identifiers by pointer.
  EXPECT_EQ(&A, &Table.get("abc"));
  EXPECT_NE(&A, &Table.get("abd"));
  EXPECT_EQ("abc", A.getName().str());
  // Index 3 is one past the last letter, so this shows that the stored name ends with a null
  // character and can be used as a C string.
  EXPECT_EQ('\0', A.getNameStart()[3]);
  EXPECT_EQ(tok::identifier, A.getTokenID());
  EXPECT_EQ(0u, A.getObjCOrBuiltinID());
  EXPECT_FALSE(A.isHandleIdentifierCase());
  EXPECT_EQ(nullptr, A.getFETokenInfo());

  // Two flags are involved. "has" follows the current state, while "had" stays set once a macro
  // was defined. Special handling follows "has", so it is switched off again when the macro goes
  // away.
  A.setHasMacroDefinition(true);
  EXPECT_TRUE(A.hasMacroDefinition());
  EXPECT_TRUE(A.hadMacroDefinition());
  EXPECT_TRUE(A.isHandleIdentifierCase());
  A.setHasMacroDefinition(false);
  EXPECT_TRUE(A.hadMacroDefinition());
  EXPECT_FALSE(A.isHandleIdentifierCase());

  // Clearing the macro flag of a poisoned identifier keeps it handled.
  A.setIsPoisoned(true);
  A.setHasMacroDefinition(true);
  A.setHasMacroDefinition(false);
  EXPECT_TRUE(A.isHandleIdentifierCase());
  // With no macro defined and the poison removed, no reason for special handling is left, so the
  // flag is recomputed to false.
  A.setIsPoisoned(false);
  EXPECT_FALSE(A.isHandleIdentifierCase());

  // A builtin number above the at-keywords reads as no at-keyword.
  A.setObjCOrBuiltinID(27);
  EXPECT_EQ(tok::objc_at_not_keyword, A.getObjCKeywordID());
  // 0x1fff has thirteen bits set, so a narrower field would cut it off and a spill would change
  // the token kind checked next.
  A.setObjCOrBuiltinID(0x1fff);
  EXPECT_EQ(0x1fffu, A.getObjCOrBuiltinID());
  EXPECT_EQ(tok::identifier, A.getTokenID()); // neighbouring bits untouched
  // The same check in the other direction: storing a new token kind must leave the thirteen-bit
  // number as it was.
  A.setTokenID(tok::keyword___unknown_anytype);
  EXPECT_EQ(0x1fffu, A.getObjCOrBuiltinID());
}

// Stands in for an external source of identifiers and counts how often it is asked. "external" is
// answered with an entry of another table under a different name, and other names get null.
class CountingLookup : public IdentifierInfoLookup {
public:
  // Keeps a reference to the caller's pointer variable, so that variable must outlive this object,
  // and a later change to it would be followed.
  explicit CountingLookup(IdentifierTable *&Target) : Target(Target) {}
  IdentifierInfo *get(oxil::StringRef Name) override {
    ++Calls;
    return Name == "external" ? &Target->get("other") : nullptr;
  }
  unsigned Calls = 0;

private:
  IdentifierTable *&Target;
};

TEST(IdentifierTableTest, ExternalLookup) {
  IdentifierTable Other;
  IdentifierTable *OtherPtr = &Other;
  CountingLookup Lookup(OtherPtr);
  IdentifierTable Table(&Lookup);
  IdentifierInfo &E = Table.get("external");
  // The name reads "other", which shows that the table hands out the foreign entry itself and does
  // not make one named "external".
  EXPECT_EQ("other", E.getName().str());
  EXPECT_EQ(&E, &Table.get("external"));
  // Still one call after two requests, so the first answer was remembered under the requested
  // spelling.
  EXPECT_EQ(1u, Lookup.Calls);
  // A null answer makes the table create its own entry, after one more call to the lookup.
  EXPECT_EQ("plain", Table.get("plain").getName().str());
  EXPECT_EQ(2u, Lookup.Calls);
}

TEST(IdentifierTableTest, TokensReadTheAtKeyword) {
  LangOptions LO = formatterOptions();
  IdentifierTable Table(LO);
  Token T;
  T.startToken();
  T.setKind(tok::identifier);
  T.setIdentifierInfo(&Table.get("synthesize"));
  EXPECT_EQ(tok::objc_at_synthesize, T.getObjCKeywordID());
  EXPECT_TRUE(T.isObjCAtKeyword(tok::objc_at_synthesize));
  EXPECT_FALSE(T.isObjCAtKeyword(tok::objc_at_end));
  // An identifier token without an entry is valid input and reads as no at-keyword.
  T.setIdentifierInfo(nullptr);
  EXPECT_EQ(tok::objc_at_not_keyword, T.getObjCKeywordID());
  Token A;
  A.startToken();
  // An annotation token has no identifier entry, so its kind must be checked before one is read
  // from it.
  A.setKind(tok::annotation_module_end);
  EXPECT_EQ(tok::objc_at_not_keyword, A.getObjCKeywordID());
  // False even though the number would match: being an identifier is required as well, so asking
  // for "not a keyword" does not succeed by accident.
  EXPECT_FALSE(A.isObjCAtKeyword(tok::objc_at_not_keyword));
}

} // namespace

TEST(IdentifierTableTest, MapKeys) {
  using Info = oxil::DenseMapInfo<IdentifierInfo *>;
  // The two reserved keys end in the hexadecimal digits e and c. They must differ from each other
  // and from real entry addresses, since the map uses them to mark unused and erased slots.
  EXPECT_EQ(~uintptr_t(0) - 1, reinterpret_cast<uintptr_t>(Info::getEmptyKey()));
  EXPECT_EQ(~uintptr_t(0) - 3,
            reinterpret_cast<uintptr_t>(Info::getTombstoneKey()));
  // Both pointer forms share the reserved value, so const and non-const keys follow the same
  // convention.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(Info::getEmptyKey()),
            reinterpret_cast<uintptr_t>(
                oxil::DenseMapInfo<const IdentifierInfo *>::getEmptyKey()));

  // Entries as keys: inserted, found, erased.
  IdentifierTable Table;
  oxil::DenseMap<IdentifierInfo *, unsigned> Map;
  std::vector<IdentifierInfo *> Names;
  // A hundred different spellings give a hundred different addresses, which serve as the keys.
  for (unsigned I = 0; I != 100; ++I)
    Names.push_back(&Table.get("name" + std::to_string(I)));
  for (unsigned I = 0; I != Names.size(); ++I)
    Map[Names[I]] = I;
  // Erasing the even positions leaves markers among the live entries, so the lookups of odd
  // positions below have to search past them. Fifty entries remain.
  for (unsigned I = 0; I != Names.size(); I += 2)
    Map.erase(Names[I]);
  EXPECT_EQ(50u, Map.size());
  for (unsigned I = 1; I < Names.size(); I += 2)
    EXPECT_EQ(I, Map.lookup(Names[I]));
  // Uses count() because lookup() returns 0 for an absent key, and 0 is also the value this key
  // had before it was erased.
  EXPECT_EQ(0u, Map.count(Names[0]));
}
