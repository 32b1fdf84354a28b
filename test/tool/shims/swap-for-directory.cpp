//===- swap-for-directory.cpp - A file becomes a directory mid-write -----===//
//
// Preloaded into the tool by a test. When the tool creates the temporary
// file for the path named by QUORL_SWAP_FOR_DIRECTORY (that path with a
// "-" suffix), the file at that path is first replaced by a directory
// holding one empty file, "kept": the file is gone between the tool's
// reading and its writing, at exactly that moment, every run.
//
//===----------------------------------------------------------------------===//

// The C library's checked inline forms of open would clash with ours.
#undef _FORTIFY_SOURCE

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

using OpenFn = int (*)(const char *, int, ...);

bool Swapped = false;

OpenFn next(const char *Name) {
  return reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, Name));
}

void swapIfTemporaryOf(const char *Path, int Flags) {
  const char *Target = getenv("QUORL_SWAP_FOR_DIRECTORY");
  if (Swapped || !Target || !Path || !(Flags & O_CREAT))
    return;
  size_t N = strlen(Target);
  if (strncmp(Path, Target, N) != 0 || Path[N] != '-')
    return;
  Swapped = true;
  unlink(Target);
  mkdir(Target, 0755);
  std::string Kept = std::string(Target) + "/kept";
  int FD = next("open")(Kept.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (FD >= 0)
    close(FD);
}

int openWith(const char *Name, const char *Path, int Flags, va_list Args) {
  mode_t Mode = 0;
  if (Flags & (O_CREAT | O_TMPFILE))
    Mode = static_cast<mode_t>(va_arg(Args, int));
  swapIfTemporaryOf(Path, Flags);
  return next(Name)(Path, Flags, Mode);
}

} // namespace

extern "C" int open(const char *Path, int Flags, ...) {
  va_list Args;
  va_start(Args, Flags);
  int FD = openWith("open", Path, Flags, Args);
  va_end(Args);
  return FD;
}

extern "C" int open64(const char *Path, int Flags, ...) {
  va_list Args;
  va_start(Args, Flags);
  int FD = openWith("open64", Path, Flags, Args);
  va_end(Args);
  return FD;
}
