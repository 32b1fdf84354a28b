//===- Signals.cpp - Signal handlers and crash-time clean-up --------------===//
//
// Signal handlers take no lock: callback slots are claimed and run by
// compare-and-exchange on their state, the pipe function is taken by
// exchange, and the list of files to remove is withheld by exchange while
// it is walked.
//
//===----------------------------------------------------------------------===//

#include "support/Signals.h"
#include "support/ErrorHandling.h"
#include "support/ManagedStatic.h"
#include "support/Mutex.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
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
