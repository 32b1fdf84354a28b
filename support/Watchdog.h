//===- Watchdog.h - A time limit on one step --------------------*- C++ -*-===//
//
// An alarm that ends the process when a step takes too long. The pretty
// stack trace (PrettyStackTrace.h) bounds each entry it prints with one.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_WATCHDOG_H
#define OXIL_SUPPORT_WATCHDOG_H

namespace oxil {
namespace sys {

/// Sets the process alarm for its lifetime. The alarm signal is not
/// handled, so when it fires the process ends. There is one alarm per
/// process: a second watchdog replaces the first one's timer, and
/// destroying either cancels it.
class Watchdog {
public:
  explicit Watchdog(unsigned int seconds);
  ~Watchdog();
  Watchdog(const Watchdog &) = delete;
  Watchdog &operator=(const Watchdog &) = delete;
};

} // namespace sys
} // namespace oxil

#endif // OXIL_SUPPORT_WATCHDOG_H
