//===- Timer.cpp - Named timers, timer groups and their tables ------------===//
//
// Every group and timer link is changed under TimerLock, and a group's table
// is printed with the lock held, so tables of different groups never
// interleave.
//
//===----------------------------------------------------------------------===//

#include "support/Timer.h"
#include "support/CommandLine.h"
#include "support/FileSystem.h"
#include "support/Format.h"
#include "support/ManagedStatic.h"
#include "support/Mutex.h"
#include "support/StringMap.h"
#include "support/raw_ostream.h"

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/time.h>

using namespace oxil;

// The storage of info-output-file lives in a managed static; the option
// below refers to it, so it is made while static objects are built.
static ManagedStatic<std::string> LibSupportInfoOutputFilename;

static std::string &getLibSupportInfoOutputFilename() {
  return *LibSupportInfoOutputFilename;
}

static ManagedStatic<sys::SmartMutex<true>> TimerLock;

namespace {

static cl::opt<bool>
    TrackSpace("track-memory",
               cl::desc("Enable -time-passes memory tracking (this may "
                        "be slow)"),
               cl::HiddenInHelp);

static cl::opt<std::string, true>
    InfoOutputFilename("info-output-file", cl::value_desc("filename"),
                       cl::desc("File to append -stats and -timer output to"),
                       cl::HiddenInHelp,
                       cl::location(getLibSupportInfoOutputFilename()));

} // namespace

std::unique_ptr<raw_fd_ostream> oxil::CreateInfoOutputFile() {
  const std::string &OutputFilename = getLibSupportInfoOutputFilename();
  if (OutputFilename.empty())
    return std::make_unique<raw_fd_ostream>(2, false);
  if (OutputFilename == "-")
    return std::make_unique<raw_fd_ostream>(1, false);

  // Appending lets several reports of one run, and of several runs, share
  // the file.
  std::error_code EC;
  auto Result = std::make_unique<raw_fd_ostream>(
      OutputFilename, EC, sys::fs::OF_Append | sys::fs::OF_Text);
  if (!EC)
    return Result;

  errs() << "Error opening info-output-file '" << OutputFilename
         << " for appending!\n";
  // The failed stream holds the open error; it never wrote anything.
  Result->clear_error();
  return std::make_unique<raw_fd_ostream>(2, false);
}

//===----------------------------------------------------------------------===//
// Time records
//===----------------------------------------------------------------------===//

static int64_t getMemUsage() {
  if (!TrackSpace)
    return 0;
  struct mallinfo2 MI = ::mallinfo2();
  return static_cast<int64_t>(MI.uordblks + MI.hblkhd);
}

TimeRecord TimeRecord::getCurrentTime(bool Start) {
  using Seconds = std::chrono::duration<double>;
  TimeRecord Result;
  // The clocks are read last when starting and first when stopping, so the
  // memory query is kept out of the measured interval.
  if (Start)
    Result.MemUsed = getMemUsage();

  struct rusage RU;
  ::getrusage(RUSAGE_SELF, &RU);
  auto Wall = std::chrono::steady_clock::now().time_since_epoch();
  Result.WallTime = Seconds(Wall).count();
  Result.UserTime = RU.ru_utime.tv_sec + RU.ru_utime.tv_usec / 1e6;
  Result.SystemTime = RU.ru_stime.tv_sec + RU.ru_stime.tv_usec / 1e6;

  if (!Start)
    Result.MemUsed = getMemUsage();
  return Result;
}

static void printVal(double Val, double Total, raw_ostream &OS) {
  if (Total < 1e-7) // Avoid dividing by zero.
    OS << "        -----     ";
  else
    OS << format("  %7.4f (%5.1f%%)", Val, Val * 100 / Total);
}

void TimeRecord::print(const TimeRecord &Total, raw_ostream &OS) const {
  if (Total.getUserTime())
    printVal(getUserTime(), Total.getUserTime(), OS);
  if (Total.getSystemTime())
    printVal(getSystemTime(), Total.getSystemTime(), OS);
  if (Total.getProcessTime())
    printVal(getProcessTime(), Total.getProcessTime(), OS);
  printVal(getWallTime(), Total.getWallTime(), OS);

  OS << "  ";

  if (Total.getMemUsed())
    OS << format("%9lld  ", static_cast<long long>(getMemUsed()));
}

//===----------------------------------------------------------------------===//
// Timers
//===----------------------------------------------------------------------===//

namespace {

/// Makes the default group, "misc".
struct CreateDefaultTimerGroup {
  static void *call() {
    return new TimerGroup("misc", "Miscellaneous Ungrouped Timers");
  }
};

/// Named groups and their timers by name. Destroying it deletes the groups
/// first (each prints its table), then the timers, which by then belong to
/// no group.
class Name2PairMap {
public:
  ~Name2PairMap() {
    for (auto &Entry : Map)
      delete Entry.second.first;
  }

private:
  StringMap<std::pair<TimerGroup *, StringMap<Timer>>> Map;
};

} // namespace

static ManagedStatic<TimerGroup, CreateDefaultTimerGroup> DefaultTimerGroup;
static ManagedStatic<Name2PairMap> NamedGroupedTimers;

static TimerGroup *getDefaultTimerGroup() { return &*DefaultTimerGroup; }

Timer::Timer(StringRef TimerName, StringRef TimerDescription) {
  init(TimerName, TimerDescription);
}

Timer::Timer(StringRef TimerName, StringRef TimerDescription, TimerGroup &TG) {
  init(TimerName, TimerDescription, TG);
}

Timer::~Timer() {
  if (!TG)
    return; // Never initialised, or already detached.
  TG->removeTimer(*this);
}

void Timer::init(StringRef TimerName, StringRef TimerDescription) {
  init(TimerName, TimerDescription, *getDefaultTimerGroup());
}

void Timer::init(StringRef TimerName, StringRef TimerDescription,
                 TimerGroup &TG) {
  Name.assign(TimerName.begin(), TimerName.end());
  Description.assign(TimerDescription.begin(), TimerDescription.end());
  Running = Triggered = false;
  this->TG = &TG;
  TG.addTimer(*this);
}

void Timer::startTimer() {
  Running = Triggered = true;
  StartTime = TimeRecord::getCurrentTime(true);
}

void Timer::stopTimer() {
  Running = false;
  Time += TimeRecord::getCurrentTime(false);
  Time -= StartTime;
}

void Timer::clear() {
  Running = Triggered = false;
  Time = StartTime = TimeRecord();
}

void Timer::addTimeForTesting(const TimeRecord &Interval) {
  Triggered = true;
  Time += Interval;
}

//===----------------------------------------------------------------------===//
// Timer groups
//===----------------------------------------------------------------------===//

// All groups, newest first.
static TimerGroup *TimerGroupList = nullptr;

TimerGroup::TimerGroup(StringRef Name, StringRef Description)
    : Name(Name.begin(), Name.end()),
      Description(Description.begin(), Description.end()) {
  sys::SmartScopedLock<true> L(*TimerLock);
  if (TimerGroupList)
    TimerGroupList->Prev = &Next;
  Next = TimerGroupList;
  Prev = &TimerGroupList;
  TimerGroupList = this;
}

TimerGroup::~TimerGroup() {
  // Removing the last timer prints the table.
  while (FirstTimer)
    removeTimer(*FirstTimer);

  sys::SmartScopedLock<true> L(*TimerLock);
  *Prev = Next;
  if (Next)
    Next->Prev = Prev;
}

void TimerGroup::ConstructTimerLists() { (void)*NamedGroupedTimers; }

void TimerGroup::addTimer(Timer &T) {
  sys::SmartScopedLock<true> L(*TimerLock);
  if (FirstTimer)
    FirstTimer->Prev = &T.Next;
  T.Next = FirstTimer;
  T.Prev = &FirstTimer;
  FirstTimer = &T;
}

void TimerGroup::removeTimer(Timer &T) {
  sys::SmartScopedLock<true> L(*TimerLock);

  if (T.hasTriggered())
    TimersToPrint.emplace_back(T.Time, T.Name, T.Description);

  T.TG = nullptr;
  *T.Prev = T.Next;
  if (T.Next)
    T.Next->Prev = T.Prev;

  if (FirstTimer || TimersToPrint.empty())
    return;

  std::unique_ptr<raw_ostream> OutStream = CreateInfoOutputFile();
  PrintQueuedTimers(*OutStream);
}

void TimerGroup::PrintQueuedTimers(raw_ostream &OS) {
  // Sorted ascending; printed from the slowest down.
  std::sort(TimersToPrint.begin(), TimersToPrint.end());

  TimeRecord Total;
  for (const PrintRecord &Record : TimersToPrint)
    Total += Record.Time;

  const std::string Separator = "===" + std::string(73, '-') + "===\n";
  OS << Separator;
  // A description longer than the line is not centred.
  size_t Length = Description.length();
  OS.indent(Length > 80 ? 0 : unsigned(80 - Length) / 2) << Description
                                                         << '\n';
  OS << Separator;

  // The default group's table has no total line; asking must not make it.
  bool IsDefaultGroup =
      DefaultTimerGroup.isConstructed() && this == &*DefaultTimerGroup;
  if (!IsDefaultGroup)
    OS << format("  Total Execution Time: %5.4f seconds (%5.4f wall clock)\n",
                 Total.getProcessTime(), Total.getWallTime());
  OS << '\n';

  if (Total.getUserTime())
    OS << "   ---User Time---";
  if (Total.getSystemTime())
    OS << "   --System Time--";
  if (Total.getProcessTime())
    OS << "   --User+System--";
  OS << "   ---Wall Time---";
  if (Total.getMemUsed())
    OS << "  ---Mem---";
  OS << "  --- Name ---\n";

  for (auto I = TimersToPrint.rbegin(), E = TimersToPrint.rend(); I != E;
       ++I) {
    I->Time.print(Total, OS);
    OS << I->Description << '\n';
  }

  Total.print(Total, OS);
  OS << "Total\n\n";
  OS.flush();

  TimersToPrint.clear();
}
