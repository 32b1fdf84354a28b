//===- Watchdog.cpp - A time limit on one step ----------------------------===//

#include "support/Watchdog.h"

#include <unistd.h>

using namespace oxil::sys;

Watchdog::Watchdog(unsigned int seconds) { ::alarm(seconds); }

Watchdog::~Watchdog() { ::alarm(0); }
