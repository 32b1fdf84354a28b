//===- Statistic.cpp - Named counters bumped by library code --------------===//
//
// Increments are lock-free; registration takes StatLock with a double check
// of the counter's flag. The registry and its lock are made before the lock
// is taken, so the managed-static mutex is never asked for while StatLock
// is held.
//
//===----------------------------------------------------------------------===//

#include "support/Statistic.h"
#include "support/CommandLine.h"
#include "support/ManagedStatic.h"
#include "support/Mutex.h"
#include "support/Timer.h"
#include "support/raw_ostream.h"

#include <vector>

using namespace oxil;

namespace {

static cl::opt<bool> EnableStats(
    "stats",
    cl::desc("Enable statistics output from program (available with Asserts)"),
    cl::HiddenInHelp);

static cl::opt<bool> StatsAsJSON("stats-json",
                                 cl::desc("Display statistics as json data"),
                                 cl::HiddenInHelp);

// Registered for the command line's sake; nothing reads it.
static cl::opt<unsigned long long>
    RandomSeed("rng-seed", cl::value_desc("seed"), cl::HiddenInHelp,
               cl::desc("Seed for the random number generator"),
               cl::init(0));

} // namespace

// Set only through EnableStatistics, which nothing in the tool calls.
static bool Enabled = false;
static bool PrintOnExit = false;

namespace {

/// The registered counters. Destroying it at shutdown prints the notice.
class StatisticInfo {
public:
  StatisticInfo() {
    // The timer tables share the output file; making their table here puts
    // its destruction after ours at shutdown.
    TimerGroup::ConstructTimerLists();
  }
  ~StatisticInfo() {
    if (EnableStats || PrintOnExit)
      PrintStatistics();
  }

  void addStatistic(TrackingStatistic *S) { Stats.push_back(S); }
  const std::vector<TrackingStatistic *> &statistics() const { return Stats; }

private:
  std::vector<TrackingStatistic *> Stats;
};

} // namespace

static ManagedStatic<StatisticInfo> StatInfo;
static ManagedStatic<sys::SmartMutex<true>> StatLock;

void TrackingStatistic::RegisterStatistic() {
  if (Initialized.load(std::memory_order_relaxed))
    return;

  // Both statics first, then the lock (see the file comment).
  sys::SmartMutex<true> &Lock = *StatLock;
  StatisticInfo &SI = *StatInfo;
  sys::SmartScopedLock<true> Writer(Lock);

  // Another thread may have registered it while we waited.
  if (Initialized.load(std::memory_order_relaxed))
    return;
  if (EnableStats || Enabled)
    SI.addStatistic(this);
  Initialized.store(true, std::memory_order_release);
}

std::vector<std::pair<StringRef, unsigned>> oxil::GetStatistics() {
  std::vector<std::pair<StringRef, unsigned>> ReturnStats;
  // Asking must not create the registry: a run without counters has none.
  if (!StatInfo.isConstructed())
    return ReturnStats;
  sys::SmartMutex<true> &Lock = *StatLock;
  StatisticInfo &SI = *StatInfo;
  sys::SmartScopedLock<true> Reader(Lock);
  for (const TrackingStatistic *S : SI.statistics())
    ReturnStats.emplace_back(S->getName(), S->getValue());
  return ReturnStats;
}

void oxil::EnableStatistics(bool DoPrintOnExit) {
  Enabled = true;
  PrintOnExit = DoPrintOnExit;
}

bool oxil::AreStatisticsEnabled() { return Enabled || EnableStats; }

void oxil::PrintStatistics() {
  if (!EnableStats)
    return;
  std::unique_ptr<raw_ostream> OutStream = CreateInfoOutputFile();
  *OutStream << "Statistics are disabled.  "
             << "Build with asserts or with -DOXIL_ENABLE_STATS\n";
}
