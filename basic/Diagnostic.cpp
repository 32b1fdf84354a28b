//===- Diagnostic.cpp - The diagnostics engine ----------------------------===//

#include "basic/Diagnostic.h"

#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "support/SmallString.h"
#include "support/raw_ostream.h"

#include <algorithm>
#include <functional>

namespace quorl {

namespace {

// Takes each reported diagnostic from its builder to a consumer: EmitCurrentDiagnostic has
// ProcessDiag decide its level, update the counts and drop or pass it, and EmitDiag hands it over.
// FormatDiagnostic then builds the text on demand from the argument slots the builder filled. A
// single diagnostic is in flight at a time, held in the engine's own fields, so a follow-up such
// as the error-limit notice waits until the current one has ended. Severity settings live in
// DiagState objects that are reached through raw pointers and replaced by Reset.
void DummyArgToStringFn(DiagnosticsEngine::ArgumentKind, intptr_t,
                        oxil::SmallVectorImpl<char> &Output, void *) {
  oxil::StringRef Text = "<can't format argument>";
  Output.append(Text.begin(), Text.end());
}

} // namespace

// setClient deletes owned consumers through this base type, so the destructor has to stay virtual.
DiagnosticConsumer::~DiagnosticConsumer() = default;

//===----------------------------------------------------------------------===//
// States
//===----------------------------------------------------------------------===//

DiagnosticMapping &
DiagnosticsEngine::DiagState::getOrAddMapping(diag::kind DiagID) {
  // emplace leaves an existing entry alone, so a severity set earlier survives and the table's
  // default is filled in only for a new id. The returned reference stays valid when the map grows
  // later.
  auto Inserted = DiagMap.emplace(DiagID, DiagnosticMapping());
  if (Inserted.second)
    Inserted.first->second = DiagnosticIDs::GetDefaultDiagMapping(DiagID);
  return Inserted.first->second;
}

const DiagnosticMapping *
DiagnosticsEngine::DiagState::lookupMapping(diag::kind DiagID) const {
  // Unlike getOrAddMapping this adds nothing; null means the id has no explicit mapping in this
  // state.
  auto It = DiagMap.find(DiagID);
  return It == DiagMap.end() ? nullptr : &It->second;
}

DiagnosticsEngine::DiagState *
DiagnosticsEngine::DiagStateMap::lookup(const SourceManager &SrcMgr,
                                        SourceLocation Loc) const {
  // Nothing ever sets a state for a location here, so the map stays empty
  // and the first state holds everywhere.
  if (Files.empty())
    return FirstDiagState;
  std::pair<FileID, unsigned> Decomp = SrcMgr.getDecomposedLoc(Loc);
  const File *F = getFile(SrcMgr, Decomp.first);
  return F->lookup(Decomp.second);
}

DiagnosticsEngine::DiagState *
DiagnosticsEngine::DiagStateMap::File::lookup(unsigned Offset) const {
  // upper_bound finds the first point past Offset, so the one before it is in effect. With points
  // at 0 and 40, offset 39 gives the first state and offset 40 the second. The points must be
  // sorted by offset and start at 0, which getFile ensures with its first entry.
  auto OnePast =
      std::upper_bound(StateTransitions.begin(), StateTransitions.end(),
                       Offset, [](unsigned Off, const DiagStatePoint &P) {
                         return Off < P.Offset;
                       });
  assert(OnePast != StateTransitions.begin() && "no state point");
  return std::prev(OnePast)->State;
}

DiagnosticsEngine::DiagStateMap::File *
DiagnosticsEngine::DiagStateMap::getFile(const SourceManager &SrcMgr,
                                         FileID ID) const {
  auto It = Files.find(ID);
  if (It != Files.end())
    return &It->second;
  // The entry is inserted before the recursion for the includer below; F stays valid because
  // std::map does not move its elements.
  File &F = Files[ID];
  if (ID.isValid()) {
    std::pair<FileID, unsigned> Decomp = SrcMgr.getDecomposedIncludedLoc(ID);
    F.Parent = getFile(SrcMgr, Decomp.first);
    F.ParentOffset = Decomp.second;
    // A file starts in the state its includer had at the point of inclusion.
    F.StateTransitions.push_back({F.Parent->lookup(Decomp.second), 0});
  } else {
    // The invalid id ends the recursion and acts as the root of the include chain.
    F.StateTransitions.push_back({FirstDiagState, 0});
  }
  return &F;
}

DiagnosticsEngine::DiagState *
DiagnosticsEngine::GetDiagStateForLoc(SourceLocation Loc) const {
  // Without a source manager a location cannot be split into file and offset.
  if (!SourceMgr)
    return GetCurDiagState();
  return DiagStatesByLoc.lookup(*SourceMgr, Loc);
}

//===----------------------------------------------------------------------===//
// Engine
//===----------------------------------------------------------------------===//

DiagnosticsEngine::DiagnosticsEngine(
    oxil::IntrusiveRefCntPtr<DiagnosticIDs> Diags,
    oxil::IntrusiveRefCntPtr<DiagnosticOptions> DiagOpts,
    DiagnosticConsumer *Client, bool ShouldOwnClient)
    : Diags(std::move(Diags)), DiagOpts(std::move(DiagOpts)) {
  setClient(Client, ShouldOwnClient);
  // Set before anything can be formatted, since the member has no default value; SetArgToStringFn
  // replaces it.
  ArgToStringFn = DummyArgToStringFn;
  // Creates the first state; until then the current state is null and the switch setters would
  // dereference it.
  Reset();
}

DiagnosticsEngine::~DiagnosticsEngine() {
  // Nothing in flight may be emitted from here on.
  setClient(nullptr);
}

void DiagnosticsEngine::setClient(DiagnosticConsumer *NewClient,
                                  bool ShouldOwnClient) {
  // Installing the same consumer again must not delete it. Doing so with ShouldOwnClient false
  // just gives up ownership.
  if (Owner && Owner != NewClient)
    delete Owner;
  Owner = nullptr;
  Client = NewClient;
  if (ShouldOwnClient)
    Owner = NewClient;
}

void DiagnosticsEngine::Reset() {
  ErrorOccurred = false;
  UncompilableErrorOccurred = false;
  FatalErrorOccurred = false;
  UnrecoverableErrorOccurred = false;

  NumWarnings = 0;
  NumErrors = 0;
  TrapNumErrorsOccurred = 0;
  TrapNumUnrecoverableErrorsOccurred = 0;

  // All bits set means nothing is in flight, while for the delayed id the empty value is 0.
  CurDiagID = ~0U;
  // Because of this start value, a note reported before any other diagnostic is dropped.
  LastDiagLevel = DiagnosticIDs::Ignored;
  DelayedDiagID = 0;

  // The location map and the push stack hold raw pointers into this list, so all three are cleared
  // together. Severities and switches set on the old states are lost; the error limit, the
  // suppression flag and the consumer stay.
  DiagStates.clear();
  DiagStatesByLoc.clear();
  DiagStateOnPushStack.clear();

  // One state with every switch off, in effect from location 0.
  DiagStates.emplace_back();
  DiagStatesByLoc.setFirst(&DiagStates.back());
}

void DiagnosticsEngine::setSeverity(diag::kind DiagID, diag::Severity Map,
                                    SourceLocation) {
  DiagnosticMapping Mapping =
      DiagnosticMapping::Make(Map, /*IsUser=*/true, /*IsPragma=*/false);
  // setMapping overwrites the whole entry, so these two flags are carried over from the old one.
  // The location is ignored: the change applies to the whole current state.
  if (const DiagnosticMapping *Old = GetCurDiagState()->lookupMapping(DiagID)) {
    Mapping.setNoWarningAsError(Old->hasNoWarningAsError());
    Mapping.setNoErrorAsFatal(Old->hasNoErrorAsFatal());
  }
  GetCurDiagState()->setMapping(DiagID, Mapping);
}

void DiagnosticsEngine::SetDelayedDiagnostic(unsigned DiagID,
                                             oxil::StringRef Arg1,
                                             oxil::StringRef Arg2,
                                             oxil::StringRef Arg3) {
  if (DelayedDiagID)
    return;
  DelayedDiagID = DiagID;
  // Copied, because the caller's text may be gone by the time the delayed diagnostic is reported.
  DelayedDiagArg1 = Arg1.str();
  DelayedDiagArg2 = Arg2.str();
  DelayedDiagArg3 = Arg3.str();
}

void DiagnosticsEngine::ReportDelayed() {
  unsigned ID = DelayedDiagID;
  // Cleared before reporting: the temporary builder emits at the end of the next statement and
  // comes back through EmitCurrentDiagnostic, which would otherwise report the same id again
  // without end.
  DelayedDiagID = 0;
  Report(ID) << DelayedDiagArg1 << DelayedDiagArg2 << DelayedDiagArg3;
}

bool DiagnosticsEngine::clientCountsDiagnostics() const {
  // Without a consumer the engine counts everything itself.
  return !Client || Client->CountsDiagnostics();
}

bool DiagnosticsEngine::EmitCurrentDiagnostic(bool Force) {
  bool Emitted;
  // A forced diagnostic bypasses ProcessDiag, and with it suppression, the error counts and flags,
  // the error limit and the silence after a fatal error.
  if (Force) {
    Level DiagLevel = getDiagnosticLevel(CurDiagID, CurDiagLoc);
    Emitted = DiagLevel != Ignored;
    if (Emitted)
      EmitDiag(DiagLevel);
  } else {
    Emitted = ProcessDiag();
  }

  // ProcessDiag can return without clearing the id, and Report asserts that nothing is in flight,
  // so this must come before ReportDelayed.
  CurDiagID = ~0U;

  if (!Force && DelayedDiagID)
    ReportDelayed();
  return Emitted;
}

bool DiagnosticsEngine::ProcessDiag() {
  unsigned DiagID = CurDiagID;
  DiagnosticIDs::Level DiagLevel =
      Diags->getDiagnosticLevel(DiagID, CurDiagLoc, *this);

  // The trap counters run ahead of the checks below, so they also count errors that are suppressed
  // or dropped after a fatal one.
  if (DiagLevel >= DiagnosticIDs::Error) {
    ++TrapNumErrorsOccurred;
    if (Diags->isUnrecoverable(DiagID))
      ++TrapNumUnrecoverableErrorsOccurred;
  }

  if (SuppressAllDiagnostics)
    return false;

  // Notes leave LastDiagLevel alone, so those following a fatal error are still shown.
  // FatalErrorOccurred therefore turns true only at the next diagnostic that is not a note, even
  // an ignored one.
  if (DiagLevel != DiagnosticIDs::Note) {
    // A fatal error was followed by another diagnostic: from now on
    // everything is dropped.
    if (LastDiagLevel == DiagnosticIDs::Fatal)
      FatalErrorOccurred = true;
    LastDiagLevel = DiagLevel;
  }

  if (FatalErrorOccurred) {
    if (DiagLevel >= DiagnosticIDs::Error && clientCountsDiagnostics())
      ++NumErrors;
    return false;
  }

  // A note that follows an ignored diagnostic is ignored too.
  if (DiagLevel == DiagnosticIDs::Ignored ||
      (DiagLevel == DiagnosticIDs::Note &&
       LastDiagLevel == DiagnosticIDs::Ignored))
    return false;

  if (DiagLevel >= DiagnosticIDs::Error) {
    if (Diags->isUnrecoverable(DiagID))
      UnrecoverableErrorOccurred = true;
    // This asks about the id's default mapping, not the level in effect, so a warning raised to an
    // error sets ErrorOccurred without setting this flag.
    if (DiagnosticIDs::isDefaultMappingAsError(DiagID))
      UncompilableErrorOccurred = true;
    ErrorOccurred = true;
    if (clientCountsDiagnostics())
      ++NumErrors;

    // With a limit of 2, the third error makes NumErrors 3; it is dropped and the limit notice is
    // queued in its place. Diagnostics at fatal level pass this test.
    if (ErrorLimit && NumErrors > ErrorLimit &&
        DiagLevel == DiagnosticIDs::Error) {
      SetDelayedDiagnostic(diag::fatal_too_many_errors);
      return false;
    }
  }

  // Its notes are not shown.
  if (DiagID == diag::fatal_too_many_errors)
    FatalErrorOccurred = true;

  EmitDiag(static_cast<Level>(DiagLevel));
  return true;
}

void DiagnosticsEngine::EmitDiag(Level DiagLevel) {
  // Without a consumer, notes, remarks and warnings print nothing, yet ProcessDiag still reports
  // them as emitted.
  if (Client) {
    Client->ReceiveDiagnostic(DiagLevel, *this);
  } else if (DiagLevel >= Error) {
    oxil::SmallString<128> Message;
    FormatDiagnostic(Message);
    oxil::raw_ostream &OS = oxil::errs();
    OS << (DiagLevel == Fatal ? "fatal error: " : "error: ") << Message
       << '\n';
    OS.flush();
  }
  // Warnings are counted after delivery and errors before it, so a consumer sees an error count
  // that includes the current diagnostic and a warning count that does not.
  if (DiagLevel == Warning && clientCountsDiagnostics())
    ++NumWarnings;
  CurDiagID = ~0U;
}

//===----------------------------------------------------------------------===//
// Formatting
//===----------------------------------------------------------------------===//

namespace {

/// Finds the end of a "{...}" group starting at Pos (just past the "{"),
/// minding nested braces; returns the position of the matching "}".
size_t findGroupEnd(oxil::StringRef Text, size_t Pos) {
  // Starts at 1 for the brace already passed: in "a{b}c}" from position 0 the result is 5. An
  // unclosed group gives npos.
  unsigned Depth = 1;
  for (; Pos < Text.size(); ++Pos) {
    if (Text[Pos] == '{')
      ++Depth;
    else if (Text[Pos] == '}' && --Depth == 0)
      return Pos;
  }
  return oxil::StringRef::npos;
}

} // namespace

void DiagnosticsEngine::FormatDiagnostic(
    oxil::SmallVectorImpl<char> &OutStr) const {
  oxil::StringRef Text = Diags->getDescription(CurDiagID);
  auto appendArgument = [&](unsigned Idx) {
    // A placeholder without a matching argument produces no text.
    if (Idx >= getNumDiagArgs())
      return;
    switch (getArgKind(Idx)) {
    case ak_std_string: {
      const std::string &S = getArgStdStr(Idx);
      OutStr.append(S.begin(), S.end());
      break;
    }
    case ak_c_string: {
      oxil::StringRef S = getArgCStr(Idx) ? getArgCStr(Idx) : "(null)";
      OutStr.append(S.begin(), S.end());
      break;
    }
    case ak_sint: {
      std::string S = std::to_string(static_cast<long long>(getArgSInt(Idx)));
      OutStr.append(S.begin(), S.end());
      break;
    }
    case ak_uint: {
      std::string S =
          std::to_string(static_cast<unsigned long long>(getArgUInt(Idx)));
      OutStr.append(S.begin(), S.end());
      break;
    }
    case ak_identifierinfo: {
      const IdentifierInfo *II = getArgIdentifier(Idx);
      oxil::StringRef S = II ? II->getName() : "(null)";
      OutStr.append(S.begin(), S.end());
      break;
    }
    default:
      // Token kinds end up here, as do kinds added without a case of their own.
      ConvertArgToString(getArgKind(Idx), getRawArg(Idx), OutStr);
      break;
    }
  };

  // The chosen alternative of a "%select" is formatted the same way, so
  // arguments and nested selections inside it are filled in too.
  std::function<void(oxil::StringRef)> formatText = [&](oxil::StringRef Text) {
    for (size_t I = 0, E = Text.size(); I < E;) {
      char C = Text[I];
      if (C != '%' || I + 1 == E) {
        OutStr.push_back(C);
        ++I;
        continue;
      }
      char Next = Text[I + 1];
      // An index is a single digit, which matches the limit of ten arguments; "%12" is argument 1
      // followed by the character 2.
      if (Next >= '0' && Next <= '9') {
        appendArgument(static_cast<unsigned>(Next - '0'));
        I += 2;
        continue;
      }
      // "%select{a|b|c}N" picks alternative N by an integer argument.
      oxil::StringRef Rest = Text.substr(I + 1);
      if (Rest.startswith("select{")) {
        // Skips the percent sign and the 7 characters of "select{" to reach the first alternative.
        size_t Open = I + 1 + 7;
        size_t Close = findGroupEnd(Text, Open);
        // A group that is unclosed or lacks an index digit falls through and is copied as ordinary
        // text.
        if (Close != oxil::StringRef::npos && Close + 1 < E &&
            Text[Close + 1] >= '0' && Text[Close + 1] <= '9') {
          unsigned Idx = static_cast<unsigned>(Text[Close + 1] - '0');
          // A missing or non-integer argument leaves 0 and so picks the first alternative. A value
          // past the last one, including a negative one turned into a huge unsigned number, adds
          // nothing.
          uint64_t Choice = 0;
          if (Idx < getNumDiagArgs() &&
              (getArgKind(Idx) == ak_sint || getArgKind(Idx) == ak_uint))
            Choice = getArgUInt(Idx);
          oxil::StringRef Alternatives = Text.slice(Open, Close);
          size_t Start = 0;
          unsigned Depth = 0;
          // Choice counts down at each bar outside nested braces, and the end of the text closes
          // the last alternative. For "a|b|c" with Choice 1, the bar at 1 sets Choice to 0 and
          // Start to 2, and the bar at 3 then selects "b".
          for (size_t J = 0; J <= Alternatives.size(); ++J) {
            if (J == Alternatives.size() ||
                (Alternatives[J] == '|' && !Depth)) {
              if (Choice == 0) {
                formatText(Alternatives.slice(Start, J));
                break;
              }
              --Choice;
              Start = J + 1;
            } else if (Alternatives[J] == '{') {
              ++Depth;
            } else if (Alternatives[J] == '}') {
              // Cannot drop below zero, because findGroupEnd stopped at the first unmatched
              // closing brace.
              --Depth;
            }
          }
          // Moves past the closing brace and the index digit.
          I = Close + 2;
          continue;
        }
      }
      // "%%" is a percent sign; other forms are kept as written.
      if (Next == '%') {
        OutStr.push_back('%');
        // Both characters are consumed, so "%%5" prints "%5" rather than argument 5.
        I += 2;
        continue;
      }
      OutStr.push_back(C);
      ++I;
    }
  };
  formatText(Text);
}

} // namespace quorl
