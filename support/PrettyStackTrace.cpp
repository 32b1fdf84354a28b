//===- PrettyStackTrace.cpp - What each thread was doing ------------------===//
//
// The crash handler runs inside a signal handler on the crashing thread: it
// writes into static storage and takes no lock.
//
//===----------------------------------------------------------------------===//

#include "support/PrettyStackTrace.h"
#include "support/Signals.h"
#include "support/SmallString.h"
#include "support/Unix/CrashReporterUnix.h"
#include "support/Watchdog.h"
#include "support/raw_ostream.h"

#include <new>

using namespace oxil;

// The top of the calling thread's stack; null when it is empty.
static thread_local PrettyStackTraceEntry *PrettyStackTraceHead = nullptr;

namespace oxil {

/// Reverses the list starting at Head in place; returns the new first entry.
PrettyStackTraceEntry *ReverseStackTrace(PrettyStackTraceEntry *Head) {
  PrettyStackTraceEntry *Prev = nullptr;
  while (Head) {
    PrettyStackTraceEntry *Next = Head->NextEntry;
    Head->NextEntry = Prev;
    Prev = Head;
    Head = Next;
  }
  return Prev;
}

} // namespace oxil

static void PrintStack(raw_ostream &OS) {
  // Take the stack off the thread while printing: a crash inside an
  // entry's print then finds it empty instead of printing it again.
  PrettyStackTraceEntry *ReversedStack = ReverseStackTrace(PrettyStackTraceHead);
  PrettyStackTraceHead = nullptr;

  unsigned ID = 0;
  for (const PrettyStackTraceEntry *Entry = ReversedStack; Entry;
       Entry = Entry->getNextEntry()) {
    OS << ID++ << ".\t";
    // An entry that hangs must not keep the dying process alive.
    sys::Watchdog W(5);
    Entry->print(OS);
  }

  PrettyStackTraceHead = ReverseStackTrace(ReversedStack);
}

void oxil::PrintCurStackTrace(raw_ostream &OS) {
  if (!PrettyStackTraceHead)
    return;
  OS << "Stack dump:\n";
  PrintStack(OS);
  OS.flush();
}

namespace {
using CrashTextStorage = SmallString<2048>;
}

// Made fresh by each crash; never built otherwise.
alignas(CrashTextStorage) static char
    crashHandlerStringStorage[sizeof(CrashTextStorage)];

/// The signal callback: the stack dump goes to the crash-reporter text and
/// to standard error.
static void CrashHandler(void *) {
  CrashTextStorage *crashHandlerString =
      new (crashHandlerStringStorage) CrashTextStorage();
  sys::setCrashReporterInfo(crashHandlerString->c_str());

  {
    raw_svector_ostream Stream(*crashHandlerString);
    PrintCurStackTrace(Stream);
  }

  if (!crashHandlerString->empty()) {
    // The storage may have grown out of its inline bytes.
    sys::setCrashReporterInfo(crashHandlerString->c_str());
    errs() << crashHandlerString->str();
  } else {
    sys::setCrashReporterInfo("No crash information.");
  }
}

void oxil::EnablePrettyStackTrace() {
  // A thread-safe local static makes the registration happen once.
  static bool HandlerRegistered = [] {
    sys::AddSignalHandler(CrashHandler, nullptr);
    return true;
  }();
  (void)HandlerRegistered;
}

PrettyStackTraceEntry::PrettyStackTraceEntry() {
  NextEntry = PrettyStackTraceHead;
  PrettyStackTraceHead = this;
}

PrettyStackTraceEntry::~PrettyStackTraceEntry() {
  PrettyStackTraceHead = NextEntry;
}

void PrettyStackTraceProgram::print(raw_ostream &OS) const {
  OS << "Program arguments: ";
  for (int I = 0; I < ArgC; ++I)
    OS << ArgV[I] << ' ';
  OS << '\n';
}
