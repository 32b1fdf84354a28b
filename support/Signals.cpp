//===- Signals.cpp - Signal handlers and crash-time clean-up --------------===//
//
// Signal handlers take no lock: callback slots are claimed and run by
// compare-and-exchange on their state, the pipe function is taken by
// exchange, and the list of files to remove is withheld by exchange while
// it is walked.
//
//===----------------------------------------------------------------------===//

#include "support/Signals.h"
#include "demangle/Demangle.h"
#include "support/CommandLine.h"
#include "support/ErrorHandling.h"
#include "support/FileSystem.h"
#include "support/Format.h"
#include "support/Path.h"
#include "support/Process.h"
#include "support/Program.h"
#include "support/Unix/CrashReporterUnix.h"
#include "support/raw_ostream.h"
#include "support/ManagedStatic.h"
#include "support/Mutex.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace oxil;

namespace {

/// One file to remove; the path is owned and can be withheld by exchange.
struct FileToRemoveList {
  std::atomic<char *> Filename{nullptr};
  std::atomic<FileToRemoveList *> Next{nullptr};

  explicit FileToRemoveList(const std::string &Str)
      : Filename(::strdup(Str.c_str())) {}
};

/// A crash callback slot: 0 empty, 1 being filled, 2 ready, 3 running.
enum class CallbackStatus : int { Empty = 0, Initializing, Initialized, Executing };

struct CallbackAndCookie {
  sys::SignalHandlerCallback Callback;
  void *Cookie;
  std::atomic<CallbackStatus> Flag;
};

} // namespace

static std::atomic<FileToRemoveList *> FilesToRemove{nullptr};

static constexpr size_t MaxSignalHandlerCallbacks = 8;
static CallbackAndCookie CallBacksToRun[MaxSignalHandlerCallbacks];

static std::atomic<void (*)()> OneShotPipeSignalFunction{nullptr};

// Interrupt signals end the process; fault signals run the crash callbacks.
static const int IntSigs[] = {SIGHUP, SIGINT, SIGTERM, SIGUSR2};
static const int KillSigs[] = {SIGILL, SIGTRAP, SIGABRT, SIGFPE, SIGBUS,
                               SIGSEGV, SIGQUIT, SIGSYS, SIGXCPU, SIGXFSZ
#ifdef SIGEMT
                               , SIGEMT
#endif
};
static const int InfoSigs[] = {SIGUSR1
#ifdef SIGINFO
                               , SIGINFO
#endif
};

static constexpr size_t NumSigs =
    sizeof(IntSigs) / sizeof(IntSigs[0]) +
    sizeof(KillSigs) / sizeof(KillSigs[0]) + 1 /* SIGPIPE */ +
    sizeof(InfoSigs) / sizeof(InfoSigs[0]);

static struct {
  struct sigaction SA;
  int SigNo;
} RegisteredSignalInfo[NumSigs];
static std::atomic<unsigned> NumRegisteredSignals{0};

/// Serialises handler registration and changes of the file list; the
/// handlers themselves never take it.
static ManagedStatic<sys::SmartMutex<true>> SignalHandlerRegistrationMutex;

static bool isInterruptSignal(int Sig) {
  for (int S : IntSigs)
    if (S == Sig)
      return true;
  return false;
}

static bool isInfoSignal(int Sig) {
  for (int S : InfoSigs)
    if (S == Sig)
      return true;
  return false;
}

static void removeAllFiles() {
  // Take the whole list so that a concurrent clean-up can't free it.
  FileToRemoveList *OldHead = FilesToRemove.exchange(nullptr);
  for (FileToRemoveList *Cur = OldHead; Cur; Cur = Cur->Next.load()) {
    if (char *Path = Cur->Filename.exchange(nullptr)) {
      // Only regular files: never remove a device such as /dev/null.
      struct stat Buf;
      if (::stat(Path, &Buf) == 0 && S_ISREG(Buf.st_mode))
        (void)::unlink(Path);
      Cur->Filename.exchange(Path);
    }
  }
  FilesToRemove.exchange(OldHead);
}

static void UnregisterHandlers() {
  for (unsigned I = 0, E = NumRegisteredSignals.load(); I != E; ++I) {
    sigaction(RegisteredSignalInfo[I].SigNo, &RegisteredSignalInfo[I].SA,
              nullptr);
    --NumRegisteredSignals;
  }
}

static void SignalHandler(int Sig) {
  // A second signal takes the previous action, and a crash in here ends
  // the process at once.
  UnregisterHandlers();

  sigset_t SigMask;
  sigfillset(&SigMask);
  sigprocmask(SIG_UNBLOCK, &SigMask, nullptr);

  removeAllFiles();

  if (Sig == SIGPIPE)
    if (void (*Fn)() = OneShotPipeSignalFunction.exchange(nullptr)) {
      Fn();
      return;
    }

  if (isInterruptSignal(Sig)) {
    raise(Sig);
    return;
  }

  // A fault recurs on the faulting instruction with the default action; an
  // abort continues in the C library.
  sys::RunSignalHandlers();
}

static void InfoSignalHandler(int) {
  int SavedErrno = errno;
  errno = SavedErrno;
}

static void registerOne(int Signal, void (*Handler)(int), int Flags) {
  struct sigaction NewHandler;
  std::memset(&NewHandler, 0, sizeof(NewHandler));
  NewHandler.sa_handler = Handler;
  NewHandler.sa_flags = Flags;
  sigemptyset(&NewHandler.sa_mask);

  unsigned Index = NumRegisteredSignals.load();
  sigaction(Signal, &NewHandler, &RegisteredSignalInfo[Index].SA);
  RegisteredSignalInfo[Index].SigNo = Signal;
  ++NumRegisteredSignals;
}

static void RegisterHandlers() {
  sys::SmartScopedLock<true> Guard(*SignalHandlerRegistrationMutex);

  // Once per process: later changes of the pipe function add nothing.
  if (NumRegisteredSignals.load() != 0)
    return;

  const int FatalFlags = SA_NODEFER | SA_RESETHAND | SA_ONSTACK;
  for (int S : IntSigs)
    registerOne(S, SignalHandler, FatalFlags);
  for (int S : KillSigs)
    registerOne(S, SignalHandler, FatalFlags);
  if (OneShotPipeSignalFunction.load())
    registerOne(SIGPIPE, SignalHandler, FatalFlags);
  for (int S : InfoSigs)
    registerOne(S, InfoSignalHandler, SA_ONSTACK);
}

void sys::RunInterruptHandlers() { removeAllFiles(); }

bool sys::RemoveFileOnSignal(StringRef Filename, std::string *ErrMsg) {
  (void)ErrMsg;
  sys::SmartScopedLock<true> Guard(*SignalHandlerRegistrationMutex);
  FileToRemoveList *NewNode = new FileToRemoveList(Filename.str());
  // Append at the tail by exchange, so the head a handler walks stays valid.
  std::atomic<FileToRemoveList *> *InsertionPoint = &FilesToRemove;
  FileToRemoveList *Expected = nullptr;
  while (!InsertionPoint->compare_exchange_strong(Expected, NewNode)) {
    InsertionPoint = &Expected->Next;
    Expected = nullptr;
  }
  RegisterHandlers();
  return false;
}

void sys::DontRemoveFileOnSignal(StringRef Filename) {
  sys::SmartScopedLock<true> Guard(*SignalHandlerRegistrationMutex);
  std::string Name = Filename.str();
  for (FileToRemoveList *Cur = FilesToRemove.load(); Cur;
       Cur = Cur->Next.load()) {
    char *Path = Cur->Filename.load();
    if (Path && Name == Path) {
      // A handler that holds the path gets it back and finds it gone.
      if (char *Old = Cur->Filename.exchange(nullptr))
        ::free(Old);
    }
  }
}

void sys::AddSignalHandler(SignalHandlerCallback FnPtr, void *Cookie) {
  for (CallbackAndCookie &Slot : CallBacksToRun) {
    CallbackStatus Expected = CallbackStatus::Empty;
    if (!Slot.Flag.compare_exchange_strong(Expected,
                                           CallbackStatus::Initializing))
      continue;
    Slot.Callback = FnPtr;
    Slot.Cookie = Cookie;
    Slot.Flag.store(CallbackStatus::Initialized);
    RegisterHandlers();
    return;
  }
  report_fatal_error("too many signal callbacks already registered");
}

void sys::RunSignalHandlers() {
  for (CallbackAndCookie &Slot : CallBacksToRun) {
    CallbackStatus Expected = CallbackStatus::Initialized;
    if (!Slot.Flag.compare_exchange_strong(Expected, CallbackStatus::Executing))
      continue;
    Slot.Callback(Slot.Cookie);
    Slot.Callback = nullptr;
    Slot.Cookie = nullptr;
    Slot.Flag.store(CallbackStatus::Empty);
  }
}

void sys::SetOneShotPipeSignalFunction(void (*Handler)()) {
  OneShotPipeSignalFunction.exchange(Handler);
  RegisterHandlers();
}

void sys::DefaultOneShotPipeSignalHandler() {
  // Exiting again from inside exit (a flush at exit hit the broken pipe)
  // is undefined; end at once instead.
  if (IsProcessExiting())
    ::_exit(74);
  MarkProcessExiting();
  std::exit(74);
}

void sys::CleanupOnSignal(uintptr_t Context) {
  int Sig = static_cast<int>(Context);
  if (isInfoSignal(Sig)) {
    InfoSignalHandler(Sig);
    return;
  }
  removeAllFiles();
  if (isInterruptSignal(Sig) || Sig == SIGPIPE)
    return;
  RunSignalHandlers();
}

//===----------------------------------------------------------------------===//
// Stack traces
//===----------------------------------------------------------------------===//

static bool DisableSymbolicationFlag = false;

static cl::opt<bool, true>
    DisableSymbolication("disable-symbolication",
                         cl::desc("Disable symbolizing crash backtraces."),
                         cl::location(DisableSymbolicationFlag),
                         cl::HiddenInHelp);

// The program name for the symbolizer search; the caller's text outlives
// the process.
static StringRef Argv0;

// Filled by the backtrace printer, which may run in a signal handler.
static void *StackTrace[256];

/// Tries the external symbolizer; true when it printed the trace. It is
/// looked for, but this platform cannot list the loaded modules it needs,
/// so it is never started.
static bool printSymbolizedStackTrace(StringRef Argv0, void **StackTrace,
                                      int Depth, raw_ostream &OS) {
  (void)StackTrace;
  (void)Depth;
  (void)OS;
  if (DisableSymbolicationFlag)
    return false;

  // The symbolizer never symbolises itself.
  if (Argv0.find("oxil-symbolizer") != StringRef::npos)
    return false;

  ErrorOr<std::string> SymbolizerPathOrErr = std::error_code();
  if (!Argv0.empty()) {
    StringRef Parent = sys::path::parent_path(Argv0);
    if (!Parent.empty())
      SymbolizerPathOrErr = sys::findProgramByName("oxil-symbolizer", {Parent});
  }
  if (!SymbolizerPathOrErr)
    SymbolizerPathOrErr = sys::findProgramByName("oxil-symbolizer");
  if (!SymbolizerPathOrErr)
    return false;

  std::string MainExecutableName =
      sys::fs::access(Argv0, sys::fs::AccessMode::Exist)
          ? sys::fs::getMainExecutable(
                Argv0.str().c_str(),
                reinterpret_cast<void *>(&printSymbolizedStackTrace))
          : Argv0.str();
  (void)MainExecutableName;

  // The modules and offsets of the frames: no way to list the loaded
  // modules here, so the symbolizer has nothing to work on.
  return false;
}

/// The last component of a module path, or the whole path without one.
static const char *moduleName(const Dl_info &Info, bool Found) {
  if (!Found || !Info.dli_fname || !*Info.dli_fname)
    return "(unknown)";
  const char *Slash = std::strrchr(Info.dli_fname, '/');
  return Slash ? Slash + 1 : Info.dli_fname;
}

void sys::PrintStackTrace(raw_ostream &OS) {
  int Depth = ::backtrace(StackTrace, static_cast<int>(
                                          sizeof(StackTrace) /
                                          sizeof(StackTrace[0])));
  if (!Depth)
    return;

  if (printSymbolizedStackTrace(Argv0, StackTrace, Depth, OS))
    return;

  int Width = 0;
  for (int I = 0; I < Depth; ++I) {
    Dl_info DlInfo;
    bool Found = ::dladdr(StackTrace[I], &DlInfo) != 0;
    int NameLen = static_cast<int>(std::strlen(moduleName(DlInfo, Found)));
    if (NameLen > Width)
      Width = NameLen;
  }

  for (int I = 0; I < Depth; ++I) {
    Dl_info DlInfo;
    bool Found = ::dladdr(StackTrace[I], &DlInfo) != 0;
    OS << format("%-2d", I);
    OS << format(" %-*s", Width, moduleName(DlInfo, Found));
    OS << format(" %#0*lx", 2 + 16,
                 reinterpret_cast<unsigned long>(StackTrace[I]));

    if (Found && DlInfo.dli_sname) {
      char *Demangled =
          itaniumDemangle(DlInfo.dli_sname, nullptr, nullptr, nullptr);
      OS << ' ' << (Demangled ? Demangled : DlInfo.dli_sname);
      ::free(Demangled);
      OS << format(" + %tu", static_cast<const char *>(StackTrace[I]) -
                                 static_cast<const char *>(DlInfo.dli_saddr));
    }
    OS << '\n';
  }
}

void sys::PrintStackTraceSignalHandler(void *) { PrintStackTrace(errs()); }

void sys::PrintStackTraceOnErrorSignal(StringRef Argv0Param,
                                       bool DisableCrashReporting) {
  ::Argv0 = Argv0Param;

  AddSignalHandler(PrintStackTraceSignalHandler, nullptr);

  // Present with any value, the empty one included.
  if (DisableCrashReporting || Process::GetEnv("OXIL_DISABLE_CRASH_REPORT"))
    disableCrashReporter();
}
