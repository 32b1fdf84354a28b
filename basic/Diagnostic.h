//===- Diagnostic.h - The diagnostics engine ---------------------*- C++ -*-===//
//
// DiagnosticsEngine reports numbered diagnostics (DiagnosticIDs.h): a
// reporter starts one with Report, adds arguments, ranges and fix-it hints
// through a short-lived DiagnosticBuilder and emits it; the engine decides
// its level, keeps the counts, stops the flood after an error limit and
// hands it to its consumer. An engine without a consumer writes errors and
// fatal errors to standard error, one line each.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_BASIC_DIAGNOSTIC_H
#define QUORL_BASIC_DIAGNOSTIC_H

#include "basic/DiagnosticIDs.h"
#include "basic/SourceLocation.h"
#include "basic/TokenKinds.h"
#include "support/IntrusiveRefCntPtr.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"

#include <cassert>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorl {

class DiagnosticBuilder;
class DiagnosticConsumer;
class DiagnosticsEngine;
class IdentifierInfo;
class SourceManager;

/// Display settings shared by the engines of one run; the engine and the
/// source model never read them.
class DiagnosticOptions : public oxil::RefCountedBase<DiagnosticOptions> {
public:
  unsigned ShowColors : 1;
  unsigned ShowColumn : 1;
  unsigned ShowLocation : 1;
  unsigned ShowCarets : 1;
  unsigned ShowFixits : 1;
  unsigned ShowSourceRanges : 1;
  unsigned ShowOptionNames : 1;
  unsigned ShowCategories : 2;
  unsigned ShowPresumedLoc : 1;

  unsigned ErrorLimit = 0;
  unsigned MacroBacktraceLimit = 6;
  unsigned TemplateBacktraceLimit = 10;
  unsigned ConstexprBacktraceLimit = 10;
  unsigned SpellCheckingLimit = 50;
  unsigned SnippetLineLimit = 1;
  unsigned TabStop = 8;
  unsigned MessageLength = 0;

  std::string DiagnosticLogFile;
  std::string DiagnosticSerializationFile;

  std::vector<std::string> Warnings;
  std::vector<std::string> Remarks;
  std::vector<std::string> VerifyPrefixes;

  DiagnosticOptions()
      : ShowColors(0), ShowColumn(1), ShowLocation(1), ShowCarets(1),
        ShowFixits(1), ShowSourceRanges(0), ShowOptionNames(1),
        ShowCategories(0), ShowPresumedLoc(1) {}
};

/// A suggested edit attached to a diagnostic: remove a range, insert code,
/// or both.
class FixItHint {
public:
  /// The range to remove or replace; empty at the insertion point for a
  /// pure insertion.
  CharSourceRange RemoveRange;
  /// A range whose text is to be inserted (unused here).
  CharSourceRange InsertFromRange;
  /// The code to insert.
  std::string CodeToInsert;
  bool BeforePreviousInsertions = false;

  FixItHint() = default;

  bool isNull() const { return !RemoveRange.isValid(); }

  static FixItHint CreateInsertion(SourceLocation InsertionLoc,
                                   oxil::StringRef Code,
                                   bool BeforePreviousInsertions = false) {
    FixItHint Hint;
    Hint.RemoveRange =
        CharSourceRange::getCharRange(InsertionLoc, InsertionLoc);
    Hint.CodeToInsert = Code.str();
    Hint.BeforePreviousInsertions = BeforePreviousInsertions;
    return Hint;
  }

  static FixItHint CreateRemoval(CharSourceRange RemoveRange) {
    FixItHint Hint;
    Hint.RemoveRange = RemoveRange;
    return Hint;
  }
  static FixItHint CreateRemoval(SourceRange RemoveRange) {
    return CreateRemoval(CharSourceRange::getTokenRange(RemoveRange));
  }

  static FixItHint CreateReplacement(CharSourceRange RemoveRange,
                                     oxil::StringRef Code) {
    FixItHint Hint;
    Hint.RemoveRange = RemoveRange;
    Hint.CodeToInsert = Code.str();
    return Hint;
  }
  static FixItHint CreateReplacement(SourceRange RemoveRange,
                                     oxil::StringRef Code) {
    return CreateReplacement(CharSourceRange::getTokenRange(RemoveRange),
                             Code);
  }
};

/// The engine.
class DiagnosticsEngine : public oxil::RefCountedBase<DiagnosticsEngine> {
public:
  /// The level of an emitted diagnostic.
  enum Level {
    Ignored = DiagnosticIDs::Ignored,
    Note = DiagnosticIDs::Note,
    Remark = DiagnosticIDs::Remark,
    Warning = DiagnosticIDs::Warning,
    Error = DiagnosticIDs::Error,
    Fatal = DiagnosticIDs::Fatal
  };

  /// The kinds of argument a diagnostic carries.
  enum ArgumentKind {
    ak_std_string = 0,    // owned text
    ak_c_string = 1,      // NUL-terminated text
    ak_sint = 2,          // signed integer
    ak_uint = 3,          // unsigned integer
    ak_tokenkind = 4,     // tok::TokenKind
    ak_identifierinfo = 5 // IdentifierInfo *
  };

  /// Turns an argument this engine cannot print into text.
  using ArgToStringFnTy = void (*)(ArgumentKind Kind, intptr_t Val,
                                   oxil::SmallVectorImpl<char> &Output,
                                   void *Cookie);

  /// At most this many arguments per diagnostic.
  enum { MaxArguments = 10 };

  /// One diagnostic configuration.
  class DiagState {
  public:
    /// The id's mapping, added with the table's default when absent.
    DiagnosticMapping &getOrAddMapping(diag::kind DiagID);
    const DiagnosticMapping *lookupMapping(diag::kind DiagID) const;
    void setMapping(diag::kind DiagID, DiagnosticMapping Info) {
      DiagMap[DiagID] = Info;
    }

    unsigned IgnoreAllWarnings : 1;
    unsigned EnableAllWarnings : 1;
    unsigned WarningsAsErrors : 1;
    unsigned ErrorsAsFatal : 1;
    unsigned SuppressSystemWarnings : 1;
    /// The severity given to extensions without an explicit mapping.
    diag::Severity ExtBehavior = diag::Severity::Ignored;

    DiagState()
        : IgnoreAllWarnings(0), EnableAllWarnings(0), WarningsAsErrors(0),
          ErrorsAsFatal(0), SuppressSystemWarnings(0) {}

  private:
    std::unordered_map<diag::kind, DiagnosticMapping> DiagMap;
  };

  /// Which state holds at which location: per file, the states in effect
  /// from given offsets on.
  class DiagStateMap {
  public:
    /// The state at a location.
    DiagState *lookup(const SourceManager &SrcMgr, SourceLocation Loc) const;
    bool empty() const { return Files.empty(); }
    void clear() {
      Files.clear();
      FirstDiagState = CurDiagState = nullptr;
      CurDiagStateLoc = SourceLocation();
    }
    void setFirst(DiagState *State) { FirstDiagState = CurDiagState = State; }
    DiagState *getCurDiagState() const { return CurDiagState; }
    SourceLocation getCurDiagStateLoc() const { return CurDiagStateLoc; }

  private:
    struct DiagStatePoint {
      DiagState *State;
      unsigned Offset;
    };

  public:
    /// The states of one file.
    struct File {
      File *Parent = nullptr;
      unsigned ParentOffset = 0;
      bool HasLocalTransitions = false;
      oxil::SmallVector<DiagStatePoint, 4> StateTransitions;

      /// The state in effect at an offset of this file.
      DiagState *lookup(unsigned Offset) const;
    };

    /// The record of a file, created (with its includers') on first need.
    File *getFile(const SourceManager &SrcMgr, FileID ID) const;

  private:
    mutable std::map<FileID, File> Files;
    DiagState *FirstDiagState = nullptr;
    DiagState *CurDiagState = nullptr;
    SourceLocation CurDiagStateLoc;
  };

  explicit DiagnosticsEngine(oxil::IntrusiveRefCntPtr<DiagnosticIDs> Diags,
                             oxil::IntrusiveRefCntPtr<DiagnosticOptions> DiagOpts,
                             DiagnosticConsumer *Client = nullptr,
                             bool ShouldOwnClient = true);
  DiagnosticsEngine(const DiagnosticsEngine &) = delete;
  DiagnosticsEngine &operator=(const DiagnosticsEngine &) = delete;
  ~DiagnosticsEngine();

  const oxil::IntrusiveRefCntPtr<DiagnosticIDs> &getDiagnosticIDs() const {
    return Diags;
  }
  DiagnosticOptions &getDiagnosticOptions() const { return *DiagOpts; }

  DiagnosticConsumer *getClient() { return Client; }
  const DiagnosticConsumer *getClient() const { return Client; }
  bool ownsClient() const { return Owner != nullptr; }
  /// Installs a consumer; an owned one is deleted when replaced.
  void setClient(DiagnosticConsumer *Client, bool ShouldOwnClient = true);

  bool hasSourceManager() const { return SourceMgr != nullptr; }
  SourceManager &getSourceManager() const {
    assert(SourceMgr && "no source manager");
    return *SourceMgr;
  }
  void setSourceManager(SourceManager *SrcMgr) { SourceMgr = SrcMgr; }

  // Switches.
  void setErrorLimit(unsigned Limit) { ErrorLimit = Limit; }
  unsigned getErrorLimit() const { return ErrorLimit; }
  void setSuppressAllDiagnostics(bool Value = true) {
    SuppressAllDiagnostics = Value;
  }
  bool getSuppressAllDiagnostics() const { return SuppressAllDiagnostics; }
  void setFatalsAsError(bool Value) { FatalsAsError = Value; }
  bool getFatalsAsError() const { return FatalsAsError; }
  void setShowColors(bool Value) { ShowColors = Value; }
  bool getShowColors() const { return ShowColors; }

  void setIgnoreAllWarnings(bool Value) {
    GetCurDiagState()->IgnoreAllWarnings = Value;
  }
  bool getIgnoreAllWarnings() const {
    return GetCurDiagState()->IgnoreAllWarnings;
  }
  void setEnableAllWarnings(bool Value) {
    GetCurDiagState()->EnableAllWarnings = Value;
  }
  bool getEnableAllWarnings() const {
    return GetCurDiagState()->EnableAllWarnings;
  }
  void setWarningsAsErrors(bool Value) {
    GetCurDiagState()->WarningsAsErrors = Value;
  }
  bool getWarningsAsErrors() const {
    return GetCurDiagState()->WarningsAsErrors;
  }
  void setErrorsAsFatal(bool Value) {
    GetCurDiagState()->ErrorsAsFatal = Value;
  }
  bool getErrorsAsFatal() const { return GetCurDiagState()->ErrorsAsFatal; }
  void setSuppressSystemWarnings(bool Value) {
    GetCurDiagState()->SuppressSystemWarnings = Value;
  }
  bool getSuppressSystemWarnings() const {
    return GetCurDiagState()->SuppressSystemWarnings;
  }
  void setExtensionHandlingBehavior(diag::Severity Value) {
    GetCurDiagState()->ExtBehavior = Value;
  }
  diag::Severity getExtensionHandlingBehavior() const {
    return GetCurDiagState()->ExtBehavior;
  }
  /// While the counter is non-zero, extensions off by default are ignored.
  void IncrementAllExtensionsSilenced() { ++AllExtensionsSilenced; }
  void DecrementAllExtensionsSilenced() { --AllExtensionsSilenced; }
  bool hasAllExtensionsSilenced() const { return AllExtensionsSilenced != 0; }

  /// Gives an id a severity of the user's choosing in the current state.
  void setSeverity(diag::kind DiagID, diag::Severity Map, SourceLocation Loc);

  // Outcome.
  bool hasErrorOccurred() const { return ErrorOccurred; }
  bool hasUncompilableErrorOccurred() const {
    return UncompilableErrorOccurred;
  }
  bool hasFatalErrorOccurred() const { return FatalErrorOccurred; }
  bool hasUnrecoverableErrorOccurred() const {
    return FatalErrorOccurred || UnrecoverableErrorOccurred;
  }
  unsigned getNumErrors() const { return NumErrors; }
  unsigned getNumWarnings() const { return NumWarnings; }
  void setNumWarnings(unsigned N) { NumWarnings = N; }
  unsigned getTrapNumErrorsOccurred() const { return TrapNumErrorsOccurred; }
  unsigned getTrapNumUnrecoverableErrorsOccurred() const {
    return TrapNumUnrecoverableErrorsOccurred;
  }
  Level getLastDiagnosticLevel() const {
    return static_cast<Level>(LastDiagLevel);
  }

  /// The level of an id at a location.
  Level getDiagnosticLevel(unsigned DiagID, SourceLocation Loc) const {
    return static_cast<Level>(Diags->getDiagnosticLevel(DiagID, Loc, *this));
  }
  /// Whether the id is off at the location.
  bool isIgnored(unsigned DiagID, SourceLocation Loc) const {
    return Diags->getDiagnosticSeverity(DiagID, Loc, *this) ==
           diag::Severity::Ignored;
  }

  /// Back to the start state: nothing in flight, no counts, one new state.
  void Reset();

  /// Starts a diagnostic at a location.
  inline DiagnosticBuilder Report(SourceLocation Loc, unsigned DiagID);
  inline DiagnosticBuilder Report(unsigned DiagID);

  bool isDiagnosticInFlight() const { return CurDiagID != ~0U; }

  /// Records a diagnostic to report once the one in flight ends; the first
  /// pending one wins.
  void SetDelayedDiagnostic(unsigned DiagID, oxil::StringRef Arg1 = "",
                            oxil::StringRef Arg2 = "",
                            oxil::StringRef Arg3 = "");

  /// The flag text a reporter may attach; emptied by every Report.
  void setFlagValue(oxil::StringRef V) { FlagValue = V.str(); }
  const std::string &getFlagValue() const { return FlagValue; }

  void SetArgToStringFn(ArgToStringFnTy Fn, void *Cookie) {
    ArgToStringFn = Fn;
    ArgToStringCookie = Cookie;
  }
  /// Text of an argument of a kind the engine cannot print.
  void ConvertArgToString(ArgumentKind Kind, intptr_t Val,
                          oxil::SmallVectorImpl<char> &Output) const {
    ArgToStringFn(Kind, Val, Output, ArgToStringCookie);
  }

  // The diagnostic in flight, for consumers and for the builder.
  unsigned getCurrentDiagID() const { return CurDiagID; }
  SourceLocation getCurrentDiagLoc() const { return CurDiagLoc; }
  unsigned getNumDiagArgs() const {
    return static_cast<unsigned>(NumDiagArgs);
  }
  ArgumentKind getArgKind(unsigned Idx) const {
    return static_cast<ArgumentKind>(DiagArgumentsKind[Idx]);
  }
  const std::string &getArgStdStr(unsigned Idx) const {
    return DiagArgumentsStr[Idx];
  }
  const char *getArgCStr(unsigned Idx) const {
    return reinterpret_cast<const char *>(DiagArgumentsVal[Idx]);
  }
  intptr_t getArgSInt(unsigned Idx) const { return DiagArgumentsVal[Idx]; }
  uint64_t getArgUInt(unsigned Idx) const {
    return static_cast<uint64_t>(DiagArgumentsVal[Idx]);
  }
  tok::TokenKind getArgTokenKind(unsigned Idx) const {
    return static_cast<tok::TokenKind>(DiagArgumentsVal[Idx]);
  }
  const IdentifierInfo *getArgIdentifier(unsigned Idx) const {
    return reinterpret_cast<const IdentifierInfo *>(DiagArgumentsVal[Idx]);
  }
  intptr_t getRawArg(unsigned Idx) const { return DiagArgumentsVal[Idx]; }
  const oxil::SmallVectorImpl<CharSourceRange> &getRanges() const {
    return DiagRanges;
  }
  const oxil::SmallVectorImpl<FixItHint> &getFixItHints() const {
    return DiagFixItHints;
  }

  /// The text of the diagnostic in flight with its arguments put in.
  void FormatDiagnostic(oxil::SmallVectorImpl<char> &OutStr) const;

  /// Ends the diagnostic in flight; true when it was emitted.
  bool EmitCurrentDiagnostic(bool Force = false);

private:
  friend class DiagnosticBuilder;
  friend class DiagnosticIDs;

  DiagState *GetCurDiagState() const {
    return DiagStatesByLoc.getCurDiagState();
  }
  /// The state at a location (the current one without a source manager).
  DiagState *GetDiagStateForLoc(SourceLocation Loc) const;

  /// Decides the level, counts, and emits or drops the diagnostic in flight.
  bool ProcessDiag();
  /// Hands the diagnostic to the consumer (or standard error without one).
  void EmitDiag(Level DiagLevel);
  bool clientCountsDiagnostics() const;
  void ReportDelayed();

  unsigned char AllExtensionsSilenced = 0;
  bool FatalsAsError = false;
  bool SuppressAllDiagnostics = false;
  unsigned ErrorLimit = 0;
  bool ShowColors = false;
  bool ElideType = true; // display switch, not read here

  oxil::IntrusiveRefCntPtr<DiagnosticIDs> Diags;
  oxil::IntrusiveRefCntPtr<DiagnosticOptions> DiagOpts;

  DiagnosticConsumer *Client = nullptr;
  DiagnosticConsumer *Owner = nullptr;

  SourceManager *SourceMgr = nullptr;

  std::list<DiagState> DiagStates;
  DiagStateMap DiagStatesByLoc;
  std::vector<DiagState *> DiagStateOnPushStack;

  bool ErrorOccurred = false;
  bool UncompilableErrorOccurred = false;
  bool FatalErrorOccurred = false;
  bool UnrecoverableErrorOccurred = false;
  unsigned TrapNumErrorsOccurred = 0;
  unsigned TrapNumUnrecoverableErrorsOccurred = 0;
  DiagnosticIDs::Level LastDiagLevel = DiagnosticIDs::Ignored;
  unsigned NumWarnings = 0;
  unsigned NumErrors = 0;

  ArgToStringFnTy ArgToStringFn;
  void *ArgToStringCookie = nullptr;

  unsigned DelayedDiagID = 0;
  std::string DelayedDiagArg1;
  std::string DelayedDiagArg2;
  std::string DelayedDiagArg3;

  std::string FlagValue;

  SourceLocation CurDiagLoc;
  unsigned CurDiagID = ~0U;
  signed char NumDiagArgs = 0;
  unsigned char DiagArgumentsKind[MaxArguments] = {};
  std::string DiagArgumentsStr[MaxArguments];
  intptr_t DiagArgumentsVal[MaxArguments] = {};
  oxil::SmallVector<CharSourceRange, 8> DiagRanges;
  oxil::SmallVector<FixItHint, 8> DiagFixItHints;
};

/// A diagnostic in flight; emits it when Emit is called or when the
/// builder goes out of scope.
class DiagnosticBuilder {
public:
  DiagnosticBuilder(const DiagnosticBuilder &D)
      : DiagObj(D.DiagObj), NumArgs(D.NumArgs), IsActive(D.IsActive),
        IsForceEmit(D.IsForceEmit) {
    D.Clear();
  }
  DiagnosticBuilder &operator=(const DiagnosticBuilder &) = delete;
  ~DiagnosticBuilder() { Emit(); }

  /// Emits the diagnostic once; false when already emitted or not emitted.
  bool Emit() const {
    if (!isActive())
      return false;
    DiagObj->NumDiagArgs = static_cast<signed char>(NumArgs);
    bool Result = DiagObj->EmitCurrentDiagnostic(IsForceEmit);
    Clear();
    return Result;
  }

  bool isActive() const { return IsActive; }

  /// Emits even under suppression, unless the level is "ignored".
  const DiagnosticBuilder &setForceEmit() const {
    IsForceEmit = true;
    return *this;
  }

  void AddString(oxil::StringRef S) const {
    assert(isActive() && "builder already emitted");
    assert(NumArgs < DiagnosticsEngine::MaxArguments && "too many arguments");
    DiagObj->DiagArgumentsKind[NumArgs] = DiagnosticsEngine::ak_std_string;
    DiagObj->DiagArgumentsStr[NumArgs++] = S.str();
  }

  void AddTaggedVal(intptr_t V, DiagnosticsEngine::ArgumentKind Kind) const {
    assert(isActive() && "builder already emitted");
    assert(NumArgs < DiagnosticsEngine::MaxArguments && "too many arguments");
    DiagObj->DiagArgumentsKind[NumArgs] = static_cast<unsigned char>(Kind);
    DiagObj->DiagArgumentsVal[NumArgs++] = V;
  }

  void AddSourceRange(const CharSourceRange &R) const {
    assert(isActive() && "builder already emitted");
    DiagObj->DiagRanges.push_back(R);
  }

  /// Appends a hint unless its removal range is incomplete.
  void AddFixItHint(const FixItHint &Hint) const {
    assert(isActive() && "builder already emitted");
    if (!Hint.RemoveRange.getBegin().isValid() ||
        !Hint.RemoveRange.getEnd().isValid())
      return;
    DiagObj->DiagFixItHints.push_back(Hint);
  }

  void addFlagValue(oxil::StringRef V) const { DiagObj->setFlagValue(V); }

private:
  friend class DiagnosticsEngine;

  explicit DiagnosticBuilder(DiagnosticsEngine *DiagObj)
      : DiagObj(DiagObj), IsActive(true) {}

  void Clear() const {
    IsActive = false;
    IsForceEmit = false;
  }

  DiagnosticsEngine *DiagObj;
  mutable unsigned NumArgs = 0;
  mutable bool IsActive = false;
  mutable bool IsForceEmit = false;
};

inline const DiagnosticBuilder &operator<<(const DiagnosticBuilder &DB,
                                           oxil::StringRef S) {
  DB.AddString(S);
  return DB;
}
inline const DiagnosticBuilder &operator<<(const DiagnosticBuilder &DB,
                                           const std::string &S) {
  DB.AddString(S);
  return DB;
}
inline const DiagnosticBuilder &operator<<(const DiagnosticBuilder &DB,
                                           const char *Str) {
  DB.AddTaggedVal(reinterpret_cast<intptr_t>(Str),
                  DiagnosticsEngine::ak_c_string);
  return DB;
}
inline const DiagnosticBuilder &operator<<(const DiagnosticBuilder &DB,
                                           int I) {
  DB.AddTaggedVal(I, DiagnosticsEngine::ak_sint);
  return DB;
}
inline const DiagnosticBuilder &operator<<(const DiagnosticBuilder &DB,
                                           long I) {
  DB.AddTaggedVal(static_cast<intptr_t>(I), DiagnosticsEngine::ak_sint);
  return DB;
}
inline const DiagnosticBuilder &operator<<(const DiagnosticBuilder &DB,
                                           unsigned I) {
  DB.AddTaggedVal(static_cast<intptr_t>(I), DiagnosticsEngine::ak_uint);
  return DB;
}
inline const DiagnosticBuilder &operator<<(const DiagnosticBuilder &DB,
                                           unsigned long I) {
  DB.AddTaggedVal(static_cast<intptr_t>(I), DiagnosticsEngine::ak_uint);
  return DB;
}
inline const DiagnosticBuilder &operator<<(const DiagnosticBuilder &DB,
                                           tok::TokenKind K) {
  DB.AddTaggedVal(static_cast<intptr_t>(K), DiagnosticsEngine::ak_tokenkind);
  return DB;
}
inline const DiagnosticBuilder &operator<<(const DiagnosticBuilder &DB,
                                           const IdentifierInfo *II) {
  DB.AddTaggedVal(reinterpret_cast<intptr_t>(II),
                  DiagnosticsEngine::ak_identifierinfo);
  return DB;
}
inline const DiagnosticBuilder &operator<<(const DiagnosticBuilder &DB,
                                           SourceRange R) {
  DB.AddSourceRange(CharSourceRange::getTokenRange(R));
  return DB;
}
inline const DiagnosticBuilder &operator<<(const DiagnosticBuilder &DB,
                                           const CharSourceRange &R) {
  DB.AddSourceRange(R);
  return DB;
}
inline const DiagnosticBuilder &operator<<(const DiagnosticBuilder &DB,
                                           const FixItHint &Hint) {
  DB.AddFixItHint(Hint);
  return DB;
}

inline DiagnosticBuilder DiagnosticsEngine::Report(SourceLocation Loc,
                                                   unsigned DiagID) {
  assert(!isDiagnosticInFlight() && "a diagnostic is already in flight");
  CurDiagLoc = Loc;
  CurDiagID = DiagID;
  FlagValue.clear();
  DiagRanges.clear();
  DiagFixItHints.clear();
  return DiagnosticBuilder(this);
}

inline DiagnosticBuilder DiagnosticsEngine::Report(unsigned DiagID) {
  return Report(SourceLocation(), DiagID);
}

/// Receives emitted diagnostics.
class DiagnosticConsumer {
public:
  DiagnosticConsumer() = default;
  virtual ~DiagnosticConsumer();

  /// Whether what it receives counts towards the engine's numbers.
  virtual bool CountsDiagnostics() const { return true; }
  /// Receives the diagnostic in flight, read through the engine.
  virtual void ReceiveDiagnostic(DiagnosticsEngine::Level DiagLevel,
                                 const DiagnosticsEngine &Engine) = 0;
};

} // namespace quorl

#endif
