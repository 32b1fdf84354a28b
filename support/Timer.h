//===- Timer.h - Named timers, timer groups and their tables ----*- C++ -*-===//
//
// Timers measure named steps; a group prints one table of its timers when
// its last timer goes away. The tables and the statistics text
// (Statistic.h) go to the information output file chosen by the hidden
// option info-output-file.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_TIMER_H
#define OXIL_SUPPORT_TIMER_H

#include "support/StringRef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace oxil {

class raw_fd_ostream;
class raw_ostream;
class TimerGroup;

/// Wall-clock, user and system seconds and memory in use at one moment, or
/// the sum of several intervals.
class TimeRecord {
public:
  TimeRecord() = default;
  TimeRecord(double Wall, double User, double System, int64_t Mem)
      : WallTime(Wall), UserTime(User), SystemTime(System), MemUsed(Mem) {}

  /// The current times; memory is read only with track-memory set. Start
  /// reads the clocks after the memory, Stop before it, so the reading
  /// itself is counted as little as possible.
  static TimeRecord getCurrentTime(bool Start = true);

  double getProcessTime() const { return UserTime + SystemTime; }
  double getUserTime() const { return UserTime; }
  double getSystemTime() const { return SystemTime; }
  double getWallTime() const { return WallTime; }
  int64_t getMemUsed() const { return MemUsed; }

  bool operator<(const TimeRecord &T) const { return WallTime < T.WallTime; }

  void operator+=(const TimeRecord &RHS) {
    WallTime += RHS.WallTime;
    UserTime += RHS.UserTime;
    SystemTime += RHS.SystemTime;
    MemUsed += RHS.MemUsed;
  }
  void operator-=(const TimeRecord &RHS) {
    WallTime -= RHS.WallTime;
    UserTime -= RHS.UserTime;
    SystemTime -= RHS.SystemTime;
    MemUsed -= RHS.MemUsed;
  }

  /// Writes this record as one table row against the column totals in
  /// Total; a column whose total is zero is left out.
  void print(const TimeRecord &Total, raw_ostream &OS) const;

private:
  double WallTime = 0;
  double UserTime = 0;
  double SystemTime = 0;
  int64_t MemUsed = 0;
};

/// One named step; its time adds up over every start-stop interval.
class Timer {
public:
  Timer() = default;
  Timer(StringRef TimerName, StringRef TimerDescription);
  Timer(StringRef TimerName, StringRef TimerDescription, TimerGroup &TG);
  Timer(const Timer &) = delete;
  Timer &operator=(const Timer &) = delete;
  ~Timer();

  /// Names the timer and puts it in the default group "misc".
  void init(StringRef TimerName, StringRef TimerDescription);
  /// Names the timer and puts it in TG.
  void init(StringRef TimerName, StringRef TimerDescription, TimerGroup &TG);

  const std::string &getName() const { return Name; }
  const std::string &getDescription() const { return Description; }
  bool isInitialized() const { return TG != nullptr; }
  bool isRunning() const { return Running; }
  /// True once the timer has been started (or given time) at least once.
  bool hasTriggered() const { return Triggered; }
  TimeRecord getTotalTime() const { return Time; }

  void startTimer();
  void stopTimer();
  /// Clears the total; the timer counts as never started.
  void clear();

  /// Adds a measured interval without reading the clocks, so that tables
  /// can be checked with known times.
  void addTimeForTesting(const TimeRecord &Interval);

private:
  friend class TimerGroup;

  TimeRecord Time;
  TimeRecord StartTime;
  std::string Name;
  std::string Description;
  bool Running = false;
  bool Triggered = false;
  TimerGroup *TG = nullptr;
  Timer **Prev = nullptr;
  Timer *Next = nullptr;
};

/// Starts T for the life of the region.
class TimeRegion {
public:
  explicit TimeRegion(Timer &T) : T(&T) { T.startTimer(); }
  explicit TimeRegion(Timer *T) : T(T) {
    if (T)
      T->startTimer();
  }
  TimeRegion(const TimeRegion &) = delete;
  TimeRegion &operator=(const TimeRegion &) = delete;
  ~TimeRegion() {
    if (T)
      T->stopTimer();
  }

private:
  Timer *T;
};

/// A set of timers reported together in one table.
class TimerGroup {
public:
  /// A finished timer's total, kept for the table.
  struct PrintRecord {
    TimeRecord Time;
    std::string Name;
    std::string Description;

    PrintRecord(const TimeRecord &Time, const std::string &Name,
                const std::string &Description)
        : Time(Time), Name(Name), Description(Description) {}
    bool operator<(const PrintRecord &Other) const { return Time < Other.Time; }
  };

  TimerGroup(StringRef Name, StringRef Description);
  TimerGroup(const TimerGroup &) = delete;
  TimerGroup &operator=(const TimerGroup &) = delete;
  ~TimerGroup();

  const std::string &getName() const { return Name; }
  const std::string &getDescription() const { return Description; }

  /// Makes sure the table of named groups exists, so that whatever creates
  /// it first is destroyed after it at shutdown.
  static void ConstructTimerLists();

private:
  friend class Timer;

  void addTimer(Timer &T);
  void removeTimer(Timer &T);
  void PrintQueuedTimers(raw_ostream &OS);

  std::string Name;
  std::string Description;
  Timer *FirstTimer = nullptr;
  std::vector<PrintRecord> TimersToPrint;
  TimerGroup **Prev = nullptr;
  TimerGroup *Next = nullptr;
};

/// The stream the timer tables and the statistics text are written to: the
/// file named by info-output-file opened for appending, standard output for
/// "-", and standard error when the name is empty or cannot be opened.
std::unique_ptr<raw_fd_ostream> CreateInfoOutputFile();

} // namespace oxil

#endif // OXIL_SUPPORT_TIMER_H
