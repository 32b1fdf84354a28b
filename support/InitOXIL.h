//===- InitOXIL.h - The process guard of a program's main -------*- C++ -*-===//
//
// The object a program's main creates first and destroys last. Creating it
// arms the process for failure (stack dump with the program's arguments,
// backtrace, exit status 74 on a broken pipe, the out-of-memory handler);
// destroying it shuts the support library down (ManagedStatic.h).
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_INITOXIL_H
#define OXIL_SUPPORT_INITOXIL_H

#include "support/Allocator.h"
#include "support/PrettyStackTrace.h"
#include "support/SmallVector.h"

namespace oxil {

class InitOXIL {
public:
  /// Argc and Argv are left as they are on this platform. With
  /// InstallPipeSignalExitHandler a write to a closed pipe ends the process
  /// with status 74.
  InitOXIL(int &Argc, const char **&Argv,
           bool InstallPipeSignalExitHandler = true);
  InitOXIL(int &Argc, char **&Argv, bool InstallPipeSignalExitHandler = true)
      : InitOXIL(Argc, const_cast<const char **&>(Argv),
                 InstallPipeSignalExitHandler) {}
  InitOXIL(const InitOXIL &) = delete;
  InitOXIL &operator=(const InitOXIL &) = delete;
  ~InitOXIL();

private:
  // Room for re-encoded arguments on platforms that need it; empty here.
  BumpPtrAllocator Alloc;
  SmallVector<const char *, 0> Args;
  PrettyStackTraceProgram StackPrinter;
};

} // namespace oxil

#endif // OXIL_SUPPORT_INITOXIL_H
