//===- DiagnosticIDs.cpp - The diagnostic table and its registry ----------===//

#include "basic/DiagnosticIDs.h"

#include "basic/Diagnostic.h"
#include "basic/SourceManager.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace quorl {

namespace {

//===----------------------------------------------------------------------===//
// The built-in table
//===----------------------------------------------------------------------===//

enum GroupIndex : uint16_t {
// Each GROUP line yields one enumerator, so a group's value is its position in the .def, counted
// from 0. The name arrays, the pool offsets and the option rows are all indexed by that value.
#define GROUP(ENUMERATOR, NAME) ENUMERATOR,
#include "basic/DiagnosticGroups.def"
  NumGroups
};

// Total of the Rows column in Blocks, checked by a static_assert below. It doubles as the "no row"
// result of rowOf, because valid rows run from 0 to NumRows - 1.
constexpr unsigned NumRows = 5324;

/// A block of ids; the ids present are consecutive from First.
struct DiagBlock {
  unsigned First;
  // Inclusive end of the reserved range, which may reach past the ids in use: block 0 spans 1 to
  // 300 but has 116 rows, so ids 117 to 300 have none.
  unsigned Last;
  unsigned Rows;
};

// The ranges adjoin without gaps and end at 7269, one below DIAG_UPPER_LIMIT, where custom ids
// begin. A change to a Rows value shifts the first row of every later block.
constexpr DiagBlock Blocks[] = {
    {1, 300, 116},       {301, 500, 195},    {501, 650, 110},
    {651, 770, 65},      {771, 1170, 335},   {1171, 1770, 531},
    {1771, 1970, 188},   {1971, 2070, 35},   {2071, 2170, 4},
    {2171, 6170, 3739},  {6171, 6270, 0},    {6271, 7269, 6},
};
constexpr unsigned NumBlocks = sizeof(Blocks) / sizeof(Blocks[0]);

// Returns NumBlocks for an id in no range, such as 0 or 7270, so callers must test for that before
// indexing Blocks.
constexpr unsigned blockOf(unsigned ID) {
  for (unsigned I = 0; I != NumBlocks; ++I)
    if (ID >= Blocks[I].First && ID <= Blocks[I].Last)
      return I;
  return NumBlocks;
}

// Prefix sums of the row counts: 0, 116, 311, 421, 486 and so on. A block without rows shares its
// first row with the next one, as blocks 10 and 11 do at 5318.
constexpr std::array<unsigned, NumBlocks> buildFirstRows() {
  std::array<unsigned, NumBlocks> First{};
  unsigned Row = 0;
  for (unsigned I = 0; I != NumBlocks; ++I) {
    First[I] = Row;
    Row += Blocks[I].Rows;
  }
  return First;
}
constexpr std::array<unsigned, NumBlocks> FirstRows = buildFirstRows();

// Pins three known positions so that an edit to Blocks cannot move rows unnoticed; 486, for
// instance, is 116 + 195 + 110 + 65.
static_assert(FirstRows[4] == 486 && FirstRows[9] == 1579 &&
                  FirstRows[11] == 5318,
              "block layout");
static_assert(FirstRows[NumBlocks - 1] + Blocks[NumBlocks - 1].Rows == NumRows,
              "row count");

/// The row of an id inside the dense table, or NumRows when the id has none.
constexpr unsigned rowOf(unsigned ID) {
  unsigned B = blockOf(ID);
  // The NumBlocks test must come first, as it keeps Blocks[B] in range. Id 305 is in block 1 at
  // distance 4, giving row 116 + 4 = 120; id 200 is at distance 199 in a block of 116 rows and has
  // none.
  if (B == NumBlocks || ID - Blocks[B].First >= Blocks[B].Rows)
    return NumRows;
  return FirstRows[B] + (ID - Blocks[B].First);
}

// Counts up to the terminating NUL in a form that constant evaluation accepts, since the tables
// are built at compile time.
constexpr unsigned lengthOf(const char *S) {
  unsigned N = 0;
  while (S[N])
    ++N;
  return N;
}

constexpr unsigned severityValue(diag::Severity S) {
  return static_cast<unsigned>(S);
}

// Spellings of the .def's class and severity columns.
constexpr unsigned Note = DiagnosticIDs::CLASS_NOTE;
constexpr unsigned Remark = DiagnosticIDs::CLASS_REMARK;
constexpr unsigned Warning = DiagnosticIDs::CLASS_WARNING;
constexpr unsigned Extension = DiagnosticIDs::CLASS_EXTENSION;
constexpr unsigned Error = DiagnosticIDs::CLASS_ERROR;
// The Sev prefix is needed because the plain names Remark, Warning and Error are already taken by
// the class constants above.
constexpr diag::Severity SevIgnored = diag::Severity::Ignored;
constexpr diag::Severity SevRemark = diag::Severity::Remark;
constexpr diag::Severity SevWarning = diag::Severity::Warning;
constexpr diag::Severity SevError = diag::Severity::Error;
constexpr diag::Severity SevFatal = diag::Severity::Fatal;

// A reserved row keeps its id's place; nothing reports it.
constexpr const char ReservedText[] = "reserved diagnostic";

// The .def columns at full width, in the order in which the DIAG macro below initializes them.
// buildTable packs them into the narrower fields of StaticDiagInfoRec.
struct ListedRow {
  unsigned ID;
  unsigned Class;
  diag::Severity Severity;
  unsigned Category;
  unsigned Group;
  bool ShowInSystemHeader;
  bool NoWarningAsError;
  const char *Text;
};

constexpr ListedRow ListedRows[] = {
#define DIAG(ID, NAME, CLASS, SEVERITY, CATEGORY, GROUP, SHOW, NOWERROR, TEXT) \
  {ID,   CLASS, SEV_##SEVERITY, CATEGORY, GROUP, SHOW != 0, NOWERROR != 0,     \
   TEXT},
#define SEV_Ignored SevIgnored
#define SEV_Remark SevRemark
#define SEV_Warning SevWarning
#define SEV_Error SevError
#define SEV_Fatal SevFatal
#include "basic/DiagnosticKinds.def"
#undef SEV_Ignored
#undef SEV_Remark
#undef SEV_Warning
#undef SEV_Error
#undef SEV_Fatal
};

/// Whether every listed row has an id inside its block's rows, in
/// ascending order.
constexpr bool listedRowsFit() {
  // Starting from 0 also rejects a listed id of 0, and the <= below rejects duplicates along with
  // ids out of order.
  unsigned Previous = 0;
  for (const ListedRow &R : ListedRows) {
    if (R.ID <= Previous || rowOf(R.ID) == NumRows)
      return false;
    Previous = R.ID;
  }
  return true;
}
static_assert(listedRowsFit(),
              "a listed diagnostic lies outside its block's rows");

using Table = std::array<StaticDiagInfoRec, NumRows>;

// Works in two passes: the first gives each row its id and reserved defaults, the second
// overwrites the rows that the .def lists. The order matters, since the first pass would wipe out
// listed data.
constexpr Table buildTable() {
  Table T{};
  for (unsigned B = 0; B != NumBlocks; ++B)
    for (unsigned I = 0; I != Blocks[B].Rows; ++I) {
      StaticDiagInfoRec &R = T[FirstRows[B] + I];
      // The id is derived from the block layout, not from the .def, so reserved rows carry one too
      // and rowFor can compare against it. The highest is 6271 + 5 = 6276.
      R.DiagID = static_cast<uint16_t>(Blocks[B].First + I);
      R.DefaultSeverity = severityValue(diag::Severity::Error);
      R.Class = DiagnosticIDs::CLASS_ERROR;
      R.DescriptionStr = ReservedText;
      R.DescriptionLen = static_cast<uint16_t>(lengthOf(ReservedText));
    }
  for (const ListedRow &L : ListedRows) {
    // listedRowsFit has already established that rowOf yields a real row for each listed id, so
    // the index stays below NumRows.
    StaticDiagInfoRec &R = T[rowOf(L.ID)];
    R.DefaultSeverity = severityValue(L.Severity);
    R.Class = L.Class;
    // The field has 6 bits, so category numbers must stay below 64.
    R.Category = L.Category;
    // Index 0 reads as "no group" in getWarningOptionForDiag.
    R.OptionGroupIndex = static_cast<uint16_t>(L.Group);
    R.WarnShowInSystemHeader = L.ShowInSystemHeader;
    R.WarnNoWerror = L.NoWarningAsError;
    R.DescriptionStr = L.Text;
    // The stored length lets getDescription build its StringRef without scanning the text; it has
    // 16 bits, so a message must stay below 65536 bytes.
    R.DescriptionLen = static_cast<uint16_t>(lengthOf(L.Text));
  }
  return T;
}

constexpr Table StaticDiagInfo = buildTable();

// Indexed by category number, so entries must keep their positions. The "ARC " prefix carries
// meaning: isARCDiagnostic matches on it, and isUnrecoverable depends on the answer.
const char *const CategoryNames[] = {
    "",
    "Lexical or Preprocessor Issue",
    "Semantic Issue",
    "Lambda Issue",
    "Parse Issue",
    "ARC Semantic Issue",
    "ARC and @properties",
    "ARC Casting Rules",
    "ARC Parse Issue",
    "ARC Weak References",
    "ARC Restrictions",
    "OpenMP Issue",
    "Inline Assembly Issue",
    "Modules Issue",
    "Coroutines Issue",
    "Concepts Issue",
    "Dependency Directive Source Minimization Issue",
    "AST Deserialization Issue",
    "Backend Issue",
    "Related Result Type Issue",
    "AST Serialization Issue",
    "Nullability Issue",
    "Generics Issue",
    "User-Defined Issue",
    "Refactoring Invocation Issue",
    "VTable ABI Issue",
    "Value Conversion Issue",
    "Documentation Issue",
    "ARC Retain Cycle",
    "Deprecations",
    "Format String Issue",
    "Cocoa API Issue",
    "#pragma message Directive",
    "Instrumentation Issue",
    "Unused Entity Issue",
};
constexpr unsigned NumCategories =
    sizeof(CategoryNames) / sizeof(CategoryNames[0]);
static_assert(NumCategories == 35, "");

//===----------------------------------------------------------------------===//
// The warning-group table
//===----------------------------------------------------------------------===//

const char *const GroupNames[] = {
#define GROUP(ENUMERATOR, NAME) NAME,
#include "basic/DiagnosticGroups.def"
};

// Declared constexpr so that the sort check and the name pool can read the names during constant
// evaluation.
constexpr const char *GroupNamesForCheck[] = {
#define GROUP(ENUMERATOR, NAME) NAME,
#include "basic/DiagnosticGroups.def"
};

// Compares as unsigned bytes, so that bytes above 127 sort after ASCII whatever the signedness of
// char. The order has to agree with StringRef::compare, which the binary search in
// getDiagnosticsInGroup uses.
constexpr bool lessThan(const char *A, const char *B) {
  for (;; ++A, ++B) {
    unsigned char CA = static_cast<unsigned char>(*A);
    unsigned char CB = static_cast<unsigned char>(*B);
    if (CA != CB)
      return CA < CB; // the NUL of a prefix sorts first
    // Both strings ended together, so they are equal and neither is less.
    if (!CA)
      return false;
  }
}

// Demands strictly ascending names, so a duplicate fails as well. The binary search in
// getDiagnosticsInGroup relies on this order.
constexpr bool groupsSorted() {
  for (unsigned I = 1; I < NumGroups; ++I)
    if (!lessThan(GroupNamesForCheck[I - 1], GroupNamesForCheck[I]))
      return false;
  return true;
}
static_assert(groupsSorted(), "DiagnosticGroups.def must be sorted by name");

struct SubGroupRow {
  uint16_t Parent;
  uint16_t Child;
};
// The closing NoGroup row never reaches a list, because buildGroupLists skips NoGroup both as a
// parent and as a child.
constexpr SubGroupRow SubGroups[] = {
#define SUBGROUP(PARENT, CHILD) {PARENT, CHILD},
#include "basic/DiagnosticGroups.def"
    {NoGroup, NoGroup}, // keeps the array non-empty
};

/// The name pool: each name as a length byte and its bytes.
struct NamePool {
  // Must hold all names plus one length byte for each. A pool that outgrows it stops the build,
  // since constant evaluation rejects an index past the end.
  std::array<char, 4096> Bytes{};
  std::array<uint16_t, NumGroups> Offsets{};
};

constexpr NamePool buildNamePool() {
  NamePool P{};
  unsigned At = 0;
  for (unsigned I = 0; I != NumGroups; ++I) {
    // Recorded before the length byte is written, so an offset points at that byte. A three-letter
    // name at offset 10 stores 3 in byte 10 and its letters in 11 to 13, and the next name starts
    // at 14.
    P.Offsets[I] = static_cast<uint16_t>(At);
    unsigned Len = lengthOf(GroupNamesForCheck[I]);
    // One byte limits a name to 255 characters; getName reads it back as unsigned.
    P.Bytes[At++] = static_cast<char>(Len);
    for (unsigned J = 0; J != Len; ++J)
      P.Bytes[At++] = GroupNamesForCheck[I][J];
  }
  return P;
}
constexpr NamePool DiagGroupNames = buildNamePool();

/// The member lists and subgroup lists, each ended by -1; offset 0 holds an
/// empty list in both.
struct GroupLists {
  // A listed row belongs to one group, so the lists need at most one entry per row, one terminator
  // per group and the leading -1. The bound leaves room to spare.
  std::array<int16_t, 2 * (sizeof(ListedRows) / sizeof(ListedRows[0])) + 64 +
                          2 * NumGroups>
      DiagArrays{};
  std::array<int16_t, 2 * (sizeof(SubGroups) / sizeof(SubGroups[0])) +
                          2 * NumGroups + 2>
      DiagSubGroups{};
  std::array<WarningOption, NumGroups> Options{};
};

// Lays the lists of all groups end to end and records in each option where its own begin. Ids keep
// the ascending order of ListedRows, and children keep the order of the .def.
constexpr GroupLists buildGroupLists() {
  GroupLists L{};
  unsigned AtDiag = 0, AtSub = 0;
  // Occupying slot 0 in both arrays frees offset 0 to mean "no list", since real lists start at 1
  // or later.
  L.DiagArrays[AtDiag++] = -1;
  L.DiagSubGroups[AtSub++] = -1;
  for (unsigned G = 0; G != NumGroups; ++G) {
    WarningOption &O = L.Options[G];
    O.NameOffset = DiagGroupNames.Offsets[G];
    O.Members = 0;
    O.SubGroups = 0;
    // Rows without a warning group carry NoGroup; skipping it keeps them from forming a group of
    // their own.
    if (G == NoGroup)
      continue;
    unsigned Start = AtDiag;
    for (const ListedRow &R : ListedRows)
      if (R.Group == G)
        L.DiagArrays[AtDiag++] = static_cast<int16_t>(R.ID);
    // Only a non-empty list gets an offset and a terminator. If the first such group holds ids 5
    // and 9, slots 1 to 3 become 5, 9, -1, Members is 1, and the next list starts at slot 4.
    if (AtDiag != Start) {
      O.Members = static_cast<uint16_t>(Start);
      L.DiagArrays[AtDiag++] = -1;
    }
    Start = AtSub;
    for (const SubGroupRow &S : SubGroups)
      if (S.Parent == G && S.Child != NoGroup)
        L.DiagSubGroups[AtSub++] = static_cast<int16_t>(S.Child);
    if (AtSub != Start) {
      O.SubGroups = static_cast<uint16_t>(Start);
      L.DiagSubGroups[AtSub++] = -1;
    }
  }
  return L;
}
constexpr GroupLists OptionTable = buildGroupLists();

const StaticDiagInfoRec *rowFor(unsigned DiagID) {
  // Turns away 0 and all custom ids before the table is consulted.
  if (DiagID < 1 || DiagID >= diag::DIAG_UPPER_LIMIT)
    return nullptr;
  unsigned Row = rowOf(DiagID);
  if (Row >= NumRows || StaticDiagInfo[Row].DiagID != DiagID)
    return nullptr;
  // Points into the constant table, so the pointer stays valid for the whole run and must not be
  // freed.
  return &StaticDiagInfo[Row];
}

/// Appends the ids of one group row and its subgroups of the flavor; true
/// when nothing was appended.
bool expandGroup(diag::Flavor Flavor, unsigned Group,
                 oxil::SmallVectorImpl<diag::kind> &Diags) {
  const WarningOption &O = OptionTable.Options[Group];
  // A group with neither list still counts as a known warning group: a WarningOrError query gets
  // false although nothing is appended, while a Remark query gets true.
  if (!O.Members && !O.SubGroups)
    return Flavor == diag::Flavor::Remark;
  bool NotFound = true;
  for (unsigned I = O.Members; O.Members && OptionTable.DiagArrays[I] != -1;
       ++I) {
    unsigned ID = static_cast<unsigned>(OptionTable.DiagArrays[I]);
    const StaticDiagInfoRec *Row = rowFor(ID);
    bool IsRemark = Row && Row->Class == DiagnosticIDs::CLASS_REMARK;
    // The test splits ids into remarks and everything else, so WarningOrError also takes
    // extensions and any other class that is listed in the group.
    if (IsRemark != (Flavor == diag::Flavor::Remark))
      continue;
    Diags.push_back(ID);
    NotFound = false;
  }
  // The &= does not short-circuit, so each subgroup is expanded even after something was found. No
  // visited set is kept: the SUBGROUP rows must not form a cycle, and an id reachable by two paths
  // is appended twice.
  for (unsigned I = O.SubGroups;
       O.SubGroups && OptionTable.DiagSubGroups[I] != -1; ++I)
    NotFound &= expandGroup(
        Flavor, static_cast<unsigned>(OptionTable.DiagSubGroups[I]), Diags);
  return NotFound;
}

} // namespace

// Skips the length byte and reads it as unsigned char, so that lengths from 128 to 255 do not turn
// negative. The result refers to the constant pool and owns nothing.
oxil::StringRef WarningOption::getName() const {
  return oxil::StringRef(&DiagGroupNames.Bytes[NameOffset + 1],
                         static_cast<unsigned char>(
                             DiagGroupNames.Bytes[NameOffset]));
}

//===----------------------------------------------------------------------===//
// DiagnosticIDs
//===----------------------------------------------------------------------===//

struct DiagnosticIDs::CustomDiagInfo {
  // An entry's index plus DIAG_UPPER_LIMIT is its id, so entries must not be removed or reordered.
  // getDescription hands out references into these strings, which adding another entry may move.
  std::vector<std::pair<DiagnosticIDs::Level, std::string>> Diags;
};

// Both are defined here, where CustomDiagInfo is complete, because the unique_ptr in the header
// sees only a forward declaration.
DiagnosticIDs::DiagnosticIDs() = default;
DiagnosticIDs::~DiagnosticIDs() = default;

const StaticDiagInfoRec *DiagnosticIDs::GetDiagInfo(unsigned DiagID) {
  return rowFor(DiagID);
}

DiagnosticMapping DiagnosticIDs::GetDefaultDiagMapping(unsigned DiagID) {
  // Starting from Fatal is what makes an id without a row fatal; only a row found below replaces
  // it.
  DiagnosticMapping Info = DiagnosticMapping::Make(
      diag::Severity::Fatal, /*IsUser=*/false, /*IsPragma=*/false);
  if (const StaticDiagInfoRec *Row = GetDiagInfo(DiagID)) {
    Info.setSeverity(static_cast<diag::Severity>(Row->DefaultSeverity));
    if (Row->WarnNoWerror)
      Info.setNoWarningAsError(true);
  }
  return Info;
}

unsigned DiagnosticIDs::getBuiltinDiagClass(unsigned DiagID) {
  if (const StaticDiagInfoRec *Row = GetDiagInfo(DiagID))
    return Row->Class;
  return CLASS_INVALID;
}

unsigned DiagnosticIDs::getCategoryNumberForDiag(unsigned DiagID) {
  if (const StaticDiagInfoRec *Row = GetDiagInfo(DiagID))
    return Row->Category;
  return 0;
}

oxil::StringRef DiagnosticIDs::getCategoryNameFromID(unsigned CategoryID) {
  if (CategoryID >= NumCategories)
    return "";
  return CategoryNames[CategoryID];
}

unsigned DiagnosticIDs::getNumberOfCategories() { return NumCategories; }

bool DiagnosticIDs::isBuiltinExtensionDiag(unsigned DiagID,
                                           bool &EnabledByDefault) {
  // EnabledByDefault is written only on the path that returns true, so callers must not read it
  // after false.
  if (DiagID >= diag::DIAG_UPPER_LIMIT ||
      getBuiltinDiagClass(DiagID) != CLASS_EXTENSION)
    return false;
  EnabledByDefault =
      GetDefaultDiagMapping(DiagID).getSeverity() != diag::Severity::Ignored;
  return true;
}

bool DiagnosticIDs::isDefaultMappingAsError(unsigned DiagID) {
  // Without this test a custom id would pick up the Fatal default of GetDefaultDiagMapping and
  // count as an error.
  if (DiagID >= diag::DIAG_UPPER_LIMIT)
    return false;
  diag::Severity S = GetDefaultDiagMapping(DiagID).getSeverity();
  return S == diag::Severity::Error || S == diag::Severity::Fatal;
}

bool DiagnosticIDs::isARCDiagnostic(unsigned DiagID) {
  return getCategoryNameFromID(getCategoryNumberForDiag(DiagID))
      .startswith("ARC ");
}

oxil::StringRef DiagnosticIDs::getWarningOptionForDiag(unsigned DiagID) {
  if (const StaticDiagInfoRec *Row = GetDiagInfo(DiagID))
    if (Row->OptionGroupIndex)
      return OptionTable.Options[Row->OptionGroupIndex].getName();
  return oxil::StringRef();
}

bool DiagnosticIDs::isUnrecoverable(unsigned DiagID) const {
  if (DiagID >= diag::DIAG_UPPER_LIMIT) {
    unsigned Index = DiagID - diag::DIAG_UPPER_LIMIT;
    if (!CustomDiags || Index >= CustomDiags->Diags.size())
      return false;
    // Level is ordered from Ignored to Fatal, so this selects Error and Fatal.
    Level L = CustomDiags->Diags[Index].first;
    return L >= Error;
  }
  // An id without a row counts as unrecoverable.
  if (!GetDiagInfo(DiagID))
    return true;
  // Unavailable-declaration errors leave the translation unit usable.
  if (DiagID == diag::err_unavailable ||
      DiagID == diag::err_unavailable_message)
    return false;
  // Exempts the ids of ARC categories even when their class is error.
  if (isARCDiagnostic(DiagID))
    return false;
  // Tests the fixed class and not the current severity, so a warning that has been raised to an
  // error stays recoverable.
  return getBuiltinDiagClass(DiagID) == CLASS_ERROR;
}

oxil::StringRef DiagnosticIDs::getDescription(unsigned DiagID) const {
  if (const StaticDiagInfoRec *Row = GetDiagInfo(DiagID))
    return Row->getDescription();
  if (DiagID >= diag::DIAG_UPPER_LIMIT && CustomDiags) {
    unsigned Index = DiagID - diag::DIAG_UPPER_LIMIT;
    if (Index < CustomDiags->Diags.size())
      return CustomDiags->Diags[Index].second;
  }
  return oxil::StringRef();
}

// Searches linearly for the same level and text. The same text at another level gets its own id;
// the first three distinct pairs receive 7270, 7271 and 7272.
unsigned DiagnosticIDs::getCustomDiagID(Level L, oxil::StringRef Message) {
  if (!CustomDiags)
    CustomDiags = std::make_unique<CustomDiagInfo>();
  auto &Diags = CustomDiags->Diags;
  for (unsigned I = 0, E = Diags.size(); I != E; ++I)
    if (Diags[I].first == L && oxil::StringRef(Diags[I].second) == Message)
      return diag::DIAG_UPPER_LIMIT + I;
  Diags.emplace_back(L, Message.str());
  return diag::DIAG_UPPER_LIMIT + Diags.size() - 1;
}

DiagnosticIDs::Level
DiagnosticIDs::getDiagnosticLevel(unsigned DiagID, SourceLocation Loc,
                                  const DiagnosticsEngine &Diag) const {
  // A registered custom id returns its stored level and ignores the engine's state. An
  // unregistered one falls through and comes out as Fatal, by way of getDiagnosticSeverity.
  if (DiagID >= diag::DIAG_UPPER_LIMIT) {
    unsigned Index = DiagID - diag::DIAG_UPPER_LIMIT;
    if (CustomDiags && Index < CustomDiags->Diags.size())
      return CustomDiags->Diags[Index].first;
  }
  // Notes take their level from their class, before any mapping or flag is looked at.
  if (getBuiltinDiagClass(DiagID) == CLASS_NOTE)
    return Note;
  switch (getDiagnosticSeverity(DiagID, Loc, Diag)) {
  case diag::Severity::Ignored:
    return Ignored;
  case diag::Severity::Remark:
    return Remark;
  case diag::Severity::Warning:
    return Warning;
  case diag::Severity::Error:
    return Error;
  case diag::Severity::Fatal:
    return Fatal;
  }
  return Fatal;
}

diag::Severity
DiagnosticIDs::getDiagnosticSeverity(unsigned DiagID, SourceLocation Loc,
                                     const DiagnosticsEngine &Diag) const {
  // Custom ids are always shown at their own level.
  if (DiagID >= diag::DIAG_UPPER_LIMIT)
    return diag::Severity::Fatal;

  DiagnosticsEngine::DiagState *State = Diag.GetDiagStateForLoc(Loc);
  DiagnosticMapping &Mapping = State->getOrAddMapping(DiagID);
  // A mapping whose severity was never set holds 0, which is no Severity value, so it is read as
  // Fatal.
  diag::Severity Result =
      Mapping.hasSeverity() ? Mapping.getSeverity() : diag::Severity::Fatal;

  // Raises diagnostics that are off to warnings, but leaves alone those the user mapped
  // explicitly, and remarks.
  if (State->EnableAllWarnings && Result == diag::Severity::Ignored &&
      !Mapping.isUser() && getBuiltinDiagClass(DiagID) != CLASS_REMARK)
    Result = diag::Severity::Warning;

  bool EnabledByDefault = false;
  if (isBuiltinExtensionDiag(DiagID, EnabledByDefault)) {
    if (Diag.AllExtensionsSilenced && !EnabledByDefault)
      return diag::Severity::Ignored;
    // The enumerators ascend in severity, so max can only raise the result: Ignored (1) with an
    // ExtBehavior of Warning (3) becomes Warning. An explicit user mapping is left as it is.
    if (!Mapping.isUser())
      Result = std::max(Result, State->ExtBehavior);
  }

  // Leaves before the promotions below, so that none of them acts on a diagnostic that is off.
  if (Result == diag::Severity::Ignored)
    return Result;

  // Also drops diagnostics that were mapped up to an error but are not errors by default; real
  // errors pass.
  if (State->IgnoreAllWarnings) {
    if (Result == diag::Severity::Warning ||
        ((Result == diag::Severity::Error ||
          Result == diag::Severity::Fatal) &&
         !isDefaultMappingAsError(DiagID)))
      return diag::Severity::Ignored;
  }

  // The steps from here on build on each other: with WarningsAsErrors and ErrorsAsFatal both set,
  // a warning becomes an error here and fatal in the next step, unless its mapping opts out of
  // either.
  if (Result == diag::Severity::Warning && State->WarningsAsErrors &&
      !Mapping.hasNoWarningAsError())
    Result = diag::Severity::Error;

  if (Result == diag::Severity::Error && State->ErrorsAsFatal &&
      !Mapping.hasNoErrorAsFatal())
    Result = diag::Severity::Fatal;

  // The "too many errors" report stays fatal, so that it stops the flood,
  // whether it is asked about or in flight.
  if (Result == diag::Severity::Fatal && Diag.FatalsAsError &&
      DiagID != diag::fatal_too_many_errors &&
      Diag.CurDiagID != diag::fatal_too_many_errors)
    Result = diag::Severity::Error;

  const StaticDiagInfoRec *Row = GetDiagInfo(DiagID);
  // Applies to whatever severity was computed above, errors included, so a row that must be
  // reported in system headers needs its SHOW column set. An invalid location is never suppressed
  // here.
  if (State->SuppressSystemWarnings && !(Row && Row->WarnShowInSystemHeader) &&
      Loc.isValid() && Diag.hasSourceManager()) {
    const SourceManager &SM = Diag.getSourceManager();
    // Judges a macro by where it is expanded: a system macro used in user code is still reported.
    if (SM.isInSystemHeader(SM.getExpansionLoc(Loc)))
      return diag::Severity::Ignored;
  }
  return Result;
}

bool DiagnosticIDs::getDiagnosticsInGroup(
    diag::Flavor Flavor, oxil::StringRef Group,
    oxil::SmallVectorImpl<diag::kind> &Diags) const {
  const WarningOption *Begin = OptionTable.Options.data();
  const WarningOption *End = Begin + NumGroups;
  // lower_bound gives the first name not less than Group, which may be a different name or the
  // end, hence the exact comparison that follows.
  const WarningOption *Found =
      std::lower_bound(Begin, End, Group,
                       [](const WarningOption &O, oxil::StringRef Name) {
                         return O.getName().compare(Name) < 0;
                       });
  if (Found == End || Found->getName() != Group)
    return true;
  // Options has one row per group in enumerator order, so the distance from the start is the
  // GroupIndex that expandGroup expects.
  return expandGroup(Flavor, static_cast<unsigned>(Found - Begin), Diags);
}

} // namespace quorl
