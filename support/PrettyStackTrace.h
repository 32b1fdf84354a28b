//===- PrettyStackTrace.h - What each thread was doing ----------*- C++ -*-===//
//
// A per-thread stack of entries, each able to describe in one line what the
// thread was doing; a crash prints the stack as the "Stack dump:" block
// before the backtrace of Signals.h. The process guard (InitOXIL.h) pushes
// the entry that prints the program's arguments.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_PRETTYSTACKTRACE_H
#define OXIL_SUPPORT_PRETTYSTACKTRACE_H

namespace oxil {

class PrettyStackTraceEntry;
class raw_ostream;

/// Registers the crash handler that prints the stack dump as a signal
/// callback; only the first call in the process does anything.
void EnablePrettyStackTrace();

/// Writes the calling thread's stack dump to OS: nothing when the stack is
/// empty, else "Stack dump:" and one numbered line per entry, oldest first.
void PrintCurStackTrace(raw_ostream &OS);

/// Reverses the singly linked list starting at Head, in place, and returns
/// its new first entry.
PrettyStackTraceEntry *ReverseStackTrace(PrettyStackTraceEntry *Head);

/// One entry of the thread's stack. Constructing it pushes it, destroying
/// it pops it, so entries must be destroyed in reverse order of creation.
class PrettyStackTraceEntry {
  friend PrettyStackTraceEntry *ReverseStackTrace(PrettyStackTraceEntry *);

  PrettyStackTraceEntry *NextEntry;

public:
  PrettyStackTraceEntry();
  PrettyStackTraceEntry(const PrettyStackTraceEntry &) = delete;
  PrettyStackTraceEntry &operator=(const PrettyStackTraceEntry &) = delete;
  virtual ~PrettyStackTraceEntry();

  /// Writes one line describing the entry, newline included.
  virtual void print(raw_ostream &OS) const = 0;

  /// The entry that was on top when this one was made.
  const PrettyStackTraceEntry *getNextEntry() const { return NextEntry; }
};

/// The entry that prints "Program arguments: " and each argument followed
/// by a blank.
class PrettyStackTraceProgram : public PrettyStackTraceEntry {
  int ArgC;
  const char *const *ArgV;

public:
  PrettyStackTraceProgram(int argc, const char *const *argv)
      : ArgC(argc), ArgV(argv) {
    EnablePrettyStackTrace();
  }
  void print(raw_ostream &OS) const override;
};

} // namespace oxil

#endif // OXIL_SUPPORT_PRETTYSTACKTRACE_H
