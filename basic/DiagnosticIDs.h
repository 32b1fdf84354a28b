//===- DiagnosticIDs.h - The diagnostic table and its registry ---*- C++ -*-===//
//
// Every diagnostic has a number, a default severity, a class, a category, an
// optional warning group and a message text, in one constant table built
// from DiagnosticKinds.def and DiagnosticGroups.def. DiagnosticIDs answers
// questions about ids and computes the severity of a diagnostic at a
// location from the state of a DiagnosticsEngine (Diagnostic.h).
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_BASIC_DIAGNOSTICIDS_H
#define QUORL_BASIC_DIAGNOSTICIDS_H

#include "basic/SourceLocation.h"
#include "support/IntrusiveRefCntPtr.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"

#include <cstdint>
#include <memory>

namespace quorl {

class DiagnosticsEngine;

namespace diag {

/// The built-in diagnostic ids, named after their rows.
enum : unsigned {
#define DIAG(ID, NAME, CLASS, SEVERITY, CATEGORY, GROUP, SHOW, NOWERROR, TEXT) \
  NAME = ID,
#include "basic/DiagnosticKinds.def"
};

/// Built-in ids lie below this; custom ids start here.
constexpr unsigned DIAG_UPPER_LIMIT = 7270;

using kind = unsigned;

/// How severe a diagnostic is; 0 means not set.
enum class Severity : uint8_t {
  Ignored = 1,
  Remark = 2,
  Warning = 3,
  Error = 4,
  Fatal = 5
};

/// Which class of diagnostics a warning-group query selects.
enum class Flavor { WarningOrError, Remark };

} // namespace diag

using DiagnosticSeverity = diag::Severity;

/// The severity in effect for one id in one diagnostic state, one byte.
class DiagnosticMapping {
public:
  static DiagnosticMapping Make(diag::Severity Severity, bool IsUser,
                                bool IsPragma) {
    DiagnosticMapping Result;
    Result.Severity = static_cast<unsigned>(Severity);
    Result.IsUser = IsUser;
    Result.IsPragma = IsPragma;
    return Result;
  }

  diag::Severity getSeverity() const {
    return static_cast<diag::Severity>(Severity);
  }
  void setSeverity(diag::Severity Value) {
    Severity = static_cast<unsigned>(Value);
  }
  /// Whether a severity has been given (0 means none yet).
  bool hasSeverity() const { return Severity != 0; }

  bool isUser() const { return IsUser; }
  bool isPragma() const { return IsPragma; }
  bool hasNoWarningAsError() const { return HasNoWarningAsError; }
  void setNoWarningAsError(bool Value) { HasNoWarningAsError = Value; }
  bool hasNoErrorAsFatal() const { return HasNoErrorAsFatal; }
  void setNoErrorAsFatal(bool Value) { HasNoErrorAsFatal = Value; }

private:
  unsigned Severity : 3;
  unsigned IsUser : 1;
  unsigned IsPragma : 1;
  unsigned HasNoWarningAsError : 1;
  unsigned HasNoErrorAsFatal : 1;
  unsigned WasUpgradedFromWarning : 1;

public:
  DiagnosticMapping()
      : Severity(0), IsUser(0), IsPragma(0), HasNoWarningAsError(0),
        HasNoErrorAsFatal(0), WasUpgradedFromWarning(0) {}
};

/// One row of the built-in table.
struct StaticDiagInfoRec {
  uint16_t DiagID = 0;
  uint16_t DefaultSeverity : 3;
  uint16_t Class : 3;
  uint16_t SFINAE : 2; // not read by this system
  uint16_t WarnNoWerror : 1;
  uint16_t WarnShowInSystemHeader : 1;
  uint16_t Category : 6;
  uint16_t OptionGroupIndex = 0;
  uint16_t DescriptionLen = 0;
  const char *DescriptionStr = "";

  constexpr StaticDiagInfoRec()
      : DefaultSeverity(0), Class(0), SFINAE(0), WarnNoWerror(0),
        WarnShowInSystemHeader(0), Category(0) {}

  oxil::StringRef getDescription() const {
    return oxil::StringRef(DescriptionStr, DescriptionLen);
  }
};

/// One row of the warning-group table.
struct WarningOption {
  uint16_t NameOffset;
  uint16_t Members;
  uint16_t SubGroups;

  /// The group's name, from the name pool.
  oxil::StringRef getName() const;
};

/// The reference-counted registry in front of the built-in table.
class DiagnosticIDs : public oxil::RefCountedBase<DiagnosticIDs> {
public:
  /// The level of a diagnostic as emitted.
  enum Level { Ignored, Note, Remark, Warning, Error, Fatal };

  /// The class column of the table; all ones for an unknown id.
  enum Class : unsigned {
    CLASS_NOTE = 1,
    CLASS_REMARK = 2,
    CLASS_WARNING = 3,
    CLASS_EXTENSION = 4,
    CLASS_ERROR = 5,
    CLASS_INVALID = ~0u
  };

  DiagnosticIDs();
  ~DiagnosticIDs();

  /// The row of a built-in id, or null.
  static const StaticDiagInfoRec *GetDiagInfo(unsigned DiagID);

  /// The table's default mapping of an id; fatal for an unknown id.
  static DiagnosticMapping GetDefaultDiagMapping(unsigned DiagID);

  /// The class of a built-in id, or CLASS_INVALID.
  static unsigned getBuiltinDiagClass(unsigned DiagID);

  static unsigned getCategoryNumberForDiag(unsigned DiagID);
  /// The category's name; empty for numbers past the last category.
  static oxil::StringRef getCategoryNameFromID(unsigned CategoryID);
  static unsigned getNumberOfCategories();

  /// Whether a built-in id is an extension; EnabledByDefault tells whether
  /// its default severity is other than ignored.
  static bool isBuiltinExtensionDiag(unsigned DiagID, bool &EnabledByDefault);
  static bool isBuiltinExtensionDiag(unsigned DiagID) {
    bool Ignored;
    return isBuiltinExtensionDiag(DiagID, Ignored);
  }

  /// Whether a built-in id is an error or fatal by default.
  static bool isDefaultMappingAsError(unsigned DiagID);

  /// Whether the id's category is one of the "ARC " ones.
  static bool isARCDiagnostic(unsigned DiagID);

  /// The warning group of an id, or empty.
  static oxil::StringRef getWarningOptionForDiag(unsigned DiagID);

  /// Whether an error of this id leaves the translation unit unusable.
  bool isUnrecoverable(unsigned DiagID) const;

  /// The message text of an id, with its placeholders.
  oxil::StringRef getDescription(unsigned DiagID) const;

  /// A new custom diagnostic id for a level and a text (the same pair gives
  /// the same id).
  unsigned getCustomDiagID(Level L, oxil::StringRef Message);

  /// The level of a diagnostic at a location, given the engine's state.
  Level getDiagnosticLevel(unsigned DiagID, SourceLocation Loc,
                           const DiagnosticsEngine &Diag) const;

  /// The severity in effect at a location; "ignored" means it is off there.
  diag::Severity getDiagnosticSeverity(unsigned DiagID, SourceLocation Loc,
                                       const DiagnosticsEngine &Diag) const;

  /// Appends the ids of the named group (and its subgroups) of the given
  /// flavor. True when there is no such group or it yields nothing.
  bool getDiagnosticsInGroup(diag::Flavor Flavor, oxil::StringRef Group,
                             oxil::SmallVectorImpl<diag::kind> &Diags) const;

private:
  struct CustomDiagInfo;
  std::unique_ptr<CustomDiagInfo> CustomDiags;
};

} // namespace quorl

#endif
