//===- FeatureTables.cpp - Features, extensions and attributes ------------===//

#include "basic/FeatureTables.h"

#include "basic/Diagnostic.h"
#include "basic/IdentifierTable.h"
#include "basic/LangOptions.h"
#include "basic/TargetInfo.h"

using namespace quorl;
using oxil::StringRef;
using oxil::Triple;

namespace {

/// "__name__" names the same thing as "name".
StringRef stripUnderscores(StringRef Name) {
  // The size test keeps prefix and suffix from overlapping: "___" passes both other tests, but 3 -
  // 4 would wrap around. "__const__" has 9 characters and yields the 5 of "const".
  if (Name.size() >= 4 && Name.startswith("__") && Name.endswith("__"))
    return Name.substr(2, Name.size() - 4);
  return Name;
}

// One table for each combination of syntax and scope that can be queried. The ATTR macro pastes
// its TABLE column after AttrTable::, so the enumerators must match the spellings in the .def.
enum class AttrTable : unsigned char {
  Gnu,
  Declspec,
  Microsoft,
  CxxStandard,
  CxxQuorl,
  CxxGnu,
  CxxGsl,
  CStandard,
  CQuorl,
  Pragma,
};

/// The targets a row is for.
enum class AttrCondition : unsigned char {
  Always,
  Interrupt,         ///< arm, avr, x86, msp430, mips or riscv
  Avr,
  Mips32,            ///< mips, mipsel
  MipsAll,           ///< mips, mipsel, mips64, mips64el
  X86,
  PatchableEntry,    ///< aarch64, aarch64_be, x86
  Wasm,
  Bpf,
  ArmMve,            ///< arm, armeb, thumb, thumbeb
  Elf,
  WindowsDll,        ///< arm, aarch64, thumb or x86 on Windows
  MicrosoftDeclspec, ///< arm, aarch64, thumb or x86 with a Microsoft C++ ABI
  NotMicrosoftABI,
};

// One attribute spelling in one table. Value is what hasAttribute returns when Condition holds for
// the target; a Value of 0 could not be told apart from an absent attribute.
struct AttrRow {
  AttrTable Table;
  const char *Spelling;
  AttrCondition Condition;
  int Value;
};

constexpr AttrRow AttrRows[] = {
#define ATTR(TABLE, SPELLING, CONDITION, VALUE)                                \
  {AttrTable::TABLE, SPELLING, AttrCondition::CONDITION, VALUE},
#include "basic/Attributes.def"
};

// Covers the 32-bit variants of both byte orders; aarch64 is not among them.
bool isArm(Triple::ArchType A) {
  return A == Triple::arm || A == Triple::armeb || A == Triple::thumb ||
         A == Triple::thumbeb;
}

bool isX86(Triple::ArchType A) { return A == Triple::x86 || A == Triple::x86_64; }

bool isMips32(Triple::ArchType A) {
  return A == Triple::mips || A == Triple::mipsel;
}

// Narrower than isArm for ARM targets: the big-endian armeb and thumbeb are left out.
bool isWindowsArch(Triple::ArchType A) {
  return A == Triple::arm || A == Triple::aarch64 || A == Triple::thumb ||
         isX86(A);
}

bool conditionHolds(AttrCondition C, const TargetInfo &Target) {
  const Triple &T = Target.getTriple();
  Triple::ArchType A = T.getArch();
  // There is no default label; the return after the switch covers values outside the enumeration.
  switch (C) {
  case AttrCondition::Always:
    return true;
  // Takes in only the 32-bit MIPS targets, whereas MipsAll below adds the 64-bit ones.
  case AttrCondition::Interrupt:
    return isArm(A) || A == Triple::avr || isX86(A) || A == Triple::msp430 ||
           isMips32(A) || A == Triple::riscv32 || A == Triple::riscv64;
  case AttrCondition::Avr:
    return A == Triple::avr;
  case AttrCondition::Mips32:
    return isMips32(A);
  case AttrCondition::MipsAll:
    return isMips32(A) || A == Triple::mips64 || A == Triple::mips64el;
  case AttrCondition::X86:
    return isX86(A);
  case AttrCondition::PatchableEntry:
    return A == Triple::aarch64 || A == Triple::aarch64_be || isX86(A);
  case AttrCondition::Wasm:
    return A == Triple::wasm32 || A == Triple::wasm64;
  case AttrCondition::Bpf:
    return A == Triple::bpfel || A == Triple::bpfeb;
  case AttrCondition::ArmMve:
    return isArm(A);
  case AttrCondition::Elf:
    return T.getObjectFormat() == Triple::ELF;
  case AttrCondition::WindowsDll:
    return isWindowsArch(A) && T.getOS() == Triple::Windows;
  // Looks at the C++ ABI and not the operating system, so a Windows target with another C++ ABI
  // satisfies WindowsDll but not this condition.
  case AttrCondition::MicrosoftDeclspec:
    return isWindowsArch(A) && Target.getCXXABI().isMicrosoft();
  case AttrCondition::NotMicrosoftABI:
    return !Target.getCXXABI().isMicrosoft();
  }
  return false;
}

/// The table a query reads, or false when the scope names none.
bool selectTable(AttrSyntax Syntax, StringRef Scope, AttrTable &Table) {
  // Scope matters only for the bracketed C++ and C syntaxes. Table is left unassigned when the
  // result is false, so callers must check the result before reading it.
  switch (Syntax) {
  case AttrSyntax::Gnu:
    Table = AttrTable::Gnu;
    return true;
  case AttrSyntax::Declspec:
    Table = AttrTable::Declspec;
    return true;
  case AttrSyntax::Microsoft:
    Table = AttrTable::Microsoft;
    return true;
  case AttrSyntax::Pragma:
    Table = AttrTable::Pragma;
    return true;
  case AttrSyntax::Cxx:
    if (Scope.empty())
      Table = AttrTable::CxxStandard;
    else if (Scope == "quorl")
      Table = AttrTable::CxxQuorl;
    else if (Scope == "gnu")
      Table = AttrTable::CxxGnu;
    else if (Scope == "gsl")
      Table = AttrTable::CxxGsl;
    else
      return false;
    return true;
  // C knows fewer scopes than C++: "gnu" and "gsl" select no table here.
  case AttrSyntax::C:
    if (Scope.empty())
      Table = AttrTable::CStandard;
    else if (Scope == "quorl")
      Table = AttrTable::CQuorl;
    else
      return false;
    return true;
  }
  return false;
}

bool isCxxTable(AttrTable T) {
  return T == AttrTable::CxxStandard || T == AttrTable::CxxQuorl ||
         T == AttrTable::CxxGnu || T == AttrTable::CxxGsl;
}

bool isCTable(AttrTable T) {
  return T == AttrTable::CStandard || T == AttrTable::CQuorl;
}

} // namespace

bool quorl::HasFeature(const LangOptions &LangOpts, const TargetInfo &Target,
                       StringRef Name) {
  Name = stripUnderscores(Name);
// Expands the .def into a chain of ifs in which the first matching name decides. The conditions
// are compiled inside this function, so they can use LangOpts and Target.
#define FEATURE(NAME, CONDITION)                                               \
  if (Name == NAME)                                                            \
    return CONDITION;
#include "basic/Features.def"
  return false;
}

bool quorl::HasExtension(const LangOptions &LangOpts, const TargetInfo &Target,
                         const DiagnosticsEngine &Diags, StringRef Name) {
  // Features come first, so they are reported even when extensions are treated as errors.
  // HasFeature strips the underscores from its own copy, and Name is still as written afterwards.
  if (HasFeature(LangOpts, Target, Name))
    return true;
  // Code that treats extensions as errors cannot use them.
  if (Diags.getExtensionHandlingBehavior() >= diag::Severity::Error)
    return false;
  Name = stripUnderscores(Name);
#define EXTENSION(NAME, CONDITION)                                             \
  if (Name == NAME)                                                            \
    return CONDITION;
#include "basic/Extensions.def"
  return false;
}

int quorl::hasAttribute(AttrSyntax Syntax, StringRef Scope, StringRef Attr,
                        const TargetInfo &Target, const LangOptions &LangOpts) {
  Attr = stripUnderscores(Attr);
  // Only these two alternative scope spellings are mapped; any other, such as "__gsl__", is
  // unknown to selectTable and gives 0. This has to happen before the table is chosen.
  if (Scope == "__gnu__")
    Scope = "gnu";
  else if (Scope == "_Quorl")
    Scope = "quorl";

  AttrTable Table;
  if (!selectTable(Syntax, Scope, Table))
    return 0;
  // Bracketed attributes exist only when the language mode has them: C++11 for the C++ tables,
  // BracketedAttributes for the C ones.
  if (isCxxTable(Table) && !LangOpts.CxxStandard2011)
    return 0;
  if (isCTable(Table) && !LangOpts.BracketedAttributes)
    return 0;

  for (const AttrRow &Row : AttrRows) {
    if (Row.Table != Table || Attr != Row.Spelling)
      continue;
    // The first row with this table and spelling settles the answer. If its condition fails the
    // result is 0, and a later row with the same spelling is not tried.
    return conditionHolds(Row.Condition, Target) ? Row.Value : 0;
  }
  return 0;
}

// Adapter for callers that hold identifiers. Scope may be null, which becomes an empty scope and
// selects the standard table in the C++ and C syntaxes; Attr is dereferenced and must not be null.
int quorl::hasAttribute(AttrSyntax Syntax, const IdentifierInfo *Scope,
                        const IdentifierInfo *Attr, const TargetInfo &Target,
                        const LangOptions &LangOpts) {
  return hasAttribute(Syntax, Scope ? Scope->getName() : StringRef(),
                      Attr->getName(), Target, LangOpts);
}
