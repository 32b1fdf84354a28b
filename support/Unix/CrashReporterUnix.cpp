//===- CrashReporterUnix.cpp - The system crash reporter's hooks ----------===//
//
// Both hooks are read and written from signal handlers, so they are
// lock-free atomics.
//
//===----------------------------------------------------------------------===//

#include "support/Unix/CrashReporterUnix.h"

#include <atomic>

using namespace oxil;

// Where a crash reporter would look for the crash text; nothing on this
// platform reads it.
static std::atomic<const char *> CrashReporterInfo{nullptr};

static std::atomic<bool> CrashReporterDisabled{false};

void sys::disableCrashReporter() {
  // No exception ports to clear here: there is no reporter to keep out.
  CrashReporterDisabled.store(true);
}

bool sys::isCrashReporterDisabled() { return CrashReporterDisabled.load(); }

void sys::setCrashReporterInfo(const char *Text) {
  CrashReporterInfo.store(Text);
}

const char *sys::getCrashReporterInfo() { return CrashReporterInfo.load(); }
