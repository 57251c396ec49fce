#pragma once
// host/calibrate owns batch calibration of the end screen's targets: many seeded autopilot
// playthroughs on parallel threads, their statistics against the targets, the table and JSON.
//
// Thread safety: every run has its own simulated device, scene, debug log, random source and data
// folder; every thread its own scene loader, whose cache of decoded pictures serves its runs. What the runs share is
// read only once they begin: the component registry and the step registry, both filled before
// the first thread starts (RegisterAllComponents, RegisterAllSteps, RegisterAutopilotSteps).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/autopilot/Autopilot.h"
#include "host/device/SimCapture.h"
#include "host/device/TempFolder.h"
#include "loader/SceneLoader.h"

namespace rada {

struct CalibrationOptions {
  std::filesystem::path scene;  // a scene folder or file
  int runs = 100;
  int jobs = 1;       // threads
  uint64_t seed = 1;  // run i (from 0) plays with seed + i
  AutopilotOptions pilot;
  int fps = 30;
  std::filesystem::path reportDirectory;  // when set, one HTML report per run: run-SEED.html
  // Told once, before the first run, when fewer threads run than `jobs` asked for and why.
  std::function<void(const std::string&)> notice;
};

// What one calibration thread keeps for all of its runs: a loader whose pictures are decoded
// once, a renderer and encoder (encoding on the thread itself), and a folder in memory for the
// runs' data folders, which are deleted unseen after each run.
class CalibrationWorker {
 public:
  CalibrationWorker();

  SceneLoader loader;
  CaptureTools capture;
  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  ScopedTempFolder folder_;
};

// The threads a calibration runs on: at most `asked`, the runs, the `cores` the process may use,
// and as many as fit at `bytesPerJob` each in three quarters of `availableBytes` (never fewer
// than one). `note` says which limit applied, empty when none did.
struct JobLimit {
  int jobs = 1;
  std::string note;
};
JobLimit LimitJobs(int asked, int runs, int cores, uint64_t availableBytes, uint64_t bytesPerJob);

// One rated aspect of the end screen.
struct CalibrationTarget {
  std::string action;  // "NavigatingSlow"
  bool isPositive = false;
  int totalPoints = 0;
  double minTime = 0;  // seconds
  double maxTime = 0;
};

struct RunFigures {
  uint64_t seed = 0;
  bool finished = false;
  std::string failure;        // why the run did not finish
  std::vector<double> times;  // seconds, one per target, in target order
  std::vector<int> points;    // points, one per target
  int penalty = 0;
  double metres = 0;
  int score = 0;  // the end screen's percentage
  double simulatedSeconds = 0;
};

struct CalibrationResult {
  std::vector<CalibrationTarget> targets;
  int basePoints = 0;
  std::vector<RunFigures> runs;  // in seed order, whatever the threads
  double wallSeconds = 0;

  int finishedRuns() const;
  // The table with min, median, 90th percentile and max per aspect and for the score, text
  // histograms, and the targets that no run reached or every run beat.
  std::string Table() const;
  // The same figures, and every run's, as JSON.
  std::string Json() const;
};

class Calibration {
 public:
  // Runs every playthrough; `progress` is called from the calling thread with runs done. Bad
  // input (the scene cannot load) throws json::InputError before any run starts.
  static CalibrationResult Run(const CalibrationOptions& options, const std::function<void(int, int)>& progress);
  // One playthrough, as a thread of Run does it; `worker` (may be null) is the thread's own.
  static RunFigures PlayOne(const CalibrationOptions& options, uint64_t seed, std::vector<CalibrationTarget>* targets,
                            int* basePoints, CalibrationWorker* worker = nullptr);
};

// The target range that the times of one aspect suggest: from the 10th to the 90th percentile,
// in whole seconds. Set as an aspect's minTime..maxTime, the quickest tenth of the players earn
// all of its points (or none, where longer is better), the slowest tenth the other end, and the
// rest a share between.
std::pair<double, double> SuggestedRange(const std::vector<double>& sortedTimes);

// Nearest-rank percentile (0 to 100) of values sorted ascending; 0 for none.
double Percentile(const std::vector<double>& sorted, double percent);

}  // namespace rada
