//===- Statistic.h - Named counters bumped by library code ------*- C++ -*-===//
//
// A statistic is a static counter that registers itself on its first
// increment. This build counts and registers but does not report: with the
// hidden option stats, shutdown only says that statistics are disabled, on
// the information output file (Timer.h).
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_STATISTIC_H
#define OXIL_SUPPORT_STATISTIC_H

#include "support/StringRef.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace oxil {

/// One counter; define it with STATISTIC so that it is constant-initialised
/// and needs no constructor at start-up.
class TrackingStatistic {
public:
  const char *const DebugType;
  const char *const Name;
  const char *const Desc;

  std::atomic<unsigned> Value;
  std::atomic<bool> Initialized;

  constexpr TrackingStatistic(const char *DebugType, const char *Name,
                              const char *Desc)
      : DebugType(DebugType), Name(Name), Desc(Desc), Value(0),
        Initialized(false) {}

  const char *getDebugType() const { return DebugType; }
  const char *getName() const { return Name; }
  const char *getDesc() const { return Desc; }
  unsigned getValue() const { return Value.load(std::memory_order_relaxed); }

  /// Adds 1 and registers the counter on its first increment.
  const TrackingStatistic &operator++() {
    Value.fetch_add(1, std::memory_order_relaxed);
    return init();
  }
  unsigned operator++(int) {
    unsigned Old = Value.fetch_add(1, std::memory_order_relaxed);
    init();
    return Old;
  }
  const TrackingStatistic &operator+=(unsigned V) {
    if (V == 0)
      return *this;
    Value.fetch_add(V, std::memory_order_relaxed);
    return init();
  }

  /// Puts the counter in the registry when statistics are on; in any case
  /// marks it registered. Safe to call from several threads at once.
  void RegisterStatistic();

private:
  const TrackingStatistic &init() {
    if (!Initialized.load(std::memory_order_acquire))
      RegisterStatistic();
    return *this;
  }
};

/// The registered counters by name with their values, in order of
/// registration; a counter is listed when stats was set at its first
/// increment.
std::vector<std::pair<StringRef, unsigned>> GetStatistics();

/// With stats set, writes the notice that statistics are disabled in this
/// build to the information output file; otherwise nothing.
void PrintStatistics();

/// Turns the collection of statistics on, as stats does.
void EnableStatistics(bool DoPrintOnExit = true);

/// True when stats is set or EnableStatistics was called.
bool AreStatisticsEnabled();

} // namespace oxil

/// Defines a counter VARNAME in the component named by DEBUG_TYPE.
#define STATISTIC(VARNAME, DESC)                                               \
  static oxil::TrackingStatistic VARNAME = {DEBUG_TYPE, #VARNAME, DESC}

#endif // OXIL_SUPPORT_STATISTIC_H
