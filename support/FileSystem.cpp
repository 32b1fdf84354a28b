//===- FileSystem.cpp - File-system access --------------------------------===//

#include "support/FileSystem.h"

#include "support/SmallString.h"
#include "support/Twine.h"

#include <cerrno>
#include <fcntl.h>

using namespace oxil;
using namespace oxil::sys;
using namespace oxil::sys::fs;

static int nativeOpenFlags(CreationDisposition Disp, OpenFlags Flags,
                           FileAccess Access) {
  int Result = 0;
  if (Access == FA_Read)
    Result |= O_RDONLY;
  else if (Access == FA_Write)
    Result |= O_WRONLY;
  else if (Access == (FA_Read | FA_Write))
    Result |= O_RDWR;

  // Append creates the file if needed and ignores the disposition.
  if (Flags & OF_Append) {
    Result |= O_CREAT | O_APPEND;
  } else {
    switch (Disp) {
    case CD_CreateAlways:
      Result |= O_CREAT | O_TRUNC;
      break;
    case CD_CreateNew:
      Result |= O_CREAT | O_EXCL;
      break;
    case CD_OpenAlways:
      Result |= O_CREAT;
      break;
    case CD_OpenExisting:
      break;
    }
  }

  if (!(Flags & OF_ChildInherit))
    Result |= O_CLOEXEC;
  return Result;
}

std::error_code fs::openFile(const Twine &Name, int &ResultFD,
                             CreationDisposition Disp, FileAccess Access,
                             OpenFlags Flags, unsigned Mode) {
  int OpenFlags = nativeOpenFlags(Disp, Flags, Access);

  SmallString<128> Storage;
  StringRef P = Name.toNullTerminatedStringRef(Storage);
  do {
    errno = 0;
    ResultFD = ::open(P.data(), OpenFlags, Mode);
  } while (ResultFD < 0 && errno == EINTR);
  if (ResultFD < 0)
    return std::error_code(errno, std::generic_category());
  return std::error_code();
}
