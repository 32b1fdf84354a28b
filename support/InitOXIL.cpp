//===- InitOXIL.cpp - The process guard of a program's main ---------------===//

#include "support/InitOXIL.h"
#include "support/ErrorHandling.h"
#include "support/ManagedStatic.h"
#include "support/Signals.h"

using namespace oxil;

/// Sets the broken-pipe exit before anything installs the signal handlers:
/// only the first installation can include SIGPIPE. Returns Argc so that it
/// can run ahead of the stack printer's construction.
static int setUpPipeExit(int Argc, bool InstallPipeSignalExitHandler) {
  if (InstallPipeSignalExitHandler)
    sys::SetOneShotPipeSignalFunction(sys::DefaultOneShotPipeSignalHandler);
  return Argc;
}

InitOXIL::InitOXIL(int &Argc, const char **&Argv,
                   bool InstallPipeSignalExitHandler)
    : StackPrinter(setUpPipeExit(Argc, InstallPipeSignalExitHandler), Argv) {
  // The stack printer registered the stack dump as the first signal
  // callback; the backtrace comes second.
  sys::PrintStackTraceOnErrorSignal(Argc > 0 ? Argv[0] : "");
  install_out_of_memory_new_handler();
}

InitOXIL::~InitOXIL() {
  oxil_shutdown();
  // The stack printer, the argument vector and the allocator go next, as
  // members.
}
