/*
 * Plays many seeded autopilot runs and turns their figures into a table or JSON. Run loads the
 * scene once to measure its memory, lets LimitJobs settle the thread count, and has PlayOne fill
 * one slot per run, so that results stand in seed order however the threads interleave. The
 * targets and base points come from the first slot that a finished run filled. Table and Json sort
 * the finished runs' figures and read them through Percentile, which needs ascending input, as do
 * Histogram and SuggestedRange.
 */
#include "host/calibrate/Calibration.h"

#include <fmt/format.h>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "host/device/TempFolder.h"
#include "host/report/RunRecorder.h"
#include "host/scenario/EndScreenReport.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "loader/Json.h"
#include "loader/SceneLoader.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "tour/Timer.h"

namespace rada {

namespace fs = std::filesystem;

namespace {

// A run holds its scene about twice over at its peak (the scene and its instances, the save's
// text, the log); a thread adds its stack and its share of the allocator's arenas.
constexpr uint64_t kRunMemoryFactor = 2;
constexpr uint64_t kThreadBytes = 16u << 20;
constexpr uint64_t kRendererBytes = 48u << 20;  // a full-screen frame buffer and the encoder's strips

// The second field of statm is the resident set, counted in pages, hence the factor; 0 when it
// cannot be read.
uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0;
  uint64_t resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// MemAvailable of /proc/meminfo in bytes; 0 when unknown.
uint64_t AvailableBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t kib = 0;
  std::string unit;
  // Reads key, number and unit in threes and stops at the first entry that does not fit. The
  // kernel's "kB" are units of 1024 bytes, so the shift by 10 gives bytes.
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") return kib << 10;
  }
  return 0;
}

// The processors this process may run on (taskset and cgroups' cpusets narrow them); the
// affinity mask is Linux only: emscripten's libc declares sched_getaffinity but has none.
// WebAssembly built without threads (node, the browser) runs everything on its one thread.
int UsableCores() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 1;
#endif
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::string Seconds(double s) { return fmt::format("{:.0f}", s); }

// Draws one text line per bar. The values must be sorted ascending, since the first and last are
// taken as the span; empty input gives no text. Scores 60 to 63 span 3, under 8, and get four
// bars, one per score; times from 10.5 to 50.5 get eight bars 5 seconds wide.
std::string Histogram(const std::vector<double>& values, const std::string& unit) {
  if (values.empty()) return "";
  const double lo = values.front();
  const double hi = values.back();
  constexpr int kBins = 8;
  constexpr int kWidth = 40;
  // Whole numbers over a short span (scores, points) get a bar for each value, so that no bar
  // stands for a range that holds no whole number.
  const bool whole = std::all_of(values.begin(), values.end(), [](double v) { return v == std::floor(v); });
  const bool perValue = whole && hi - lo < kBins;
  const int bins = perValue ? static_cast<int>(hi - lo) + 1 : (hi > lo ? kBins : 1);
  std::vector<int> counts(static_cast<size_t>(bins), 0);
  for (double v : values) {
    int b = perValue ? static_cast<int>(v - lo) : (hi > lo ? static_cast<int>((v - lo) / (hi - lo) * kBins) : 0);
    // The highest value works out at index 8, one past the last of eight bars, so the clamp puts
    // it in bar 7.
    counts[static_cast<size_t>(std::clamp(b, 0, bins - 1))]++;
  }
  const int most = *std::max_element(counts.begin(), counts.end());
  std::string out;
  for (int b = 0; b < bins; ++b) {
    const int n = counts[static_cast<size_t>(b)];
    // Rounds up, so a bar that holds a value shows at least one mark: 1 against a most of 100
    // gives (40 + 99) / 100 = 1, and 0 gives 99 / 100 = 0.
    const int bar = most > 0 ? (n * kWidth + most - 1) / most : 0;
    std::string label;
    if (perValue || bins == 1) {
      label = fmt::format("{:>8}    {:<8}", "", fmt::format("{:.0f}{}", lo + b, unit));
    } else {
      const double from = lo + (hi - lo) * b / kBins;
      const double to = lo + (hi - lo) * (b + 1) / kBins;
      label = fmt::format("{:>8} .. {:<8}", fmt::format("{:.0f}", from), fmt::format("{:.0f}{}", to, unit));
    }
    out += fmt::format("    {} {:<{}} {}\n", label, std::string(static_cast<size_t>(bar), '#'), kWidth, n);
  }
  return out;
}

// The times and points of aspect `a` over the finished runs, each sorted ascending.
std::pair<std::vector<double>, std::vector<double>> SortedFigures(const std::vector<RunFigures>& runs, size_t a) {
  std::vector<double> times;
  std::vector<double> points;
  for (const RunFigures& r : runs) {
    if (!r.finished || a >= r.times.size()) continue;
    times.push_back(r.times[a]);
    points.push_back(r.points[a]);
  }
  // Each list is sorted on its own, so times[i] and points[i] need not come from the same run
  // afterwards.
  std::sort(times.begin(), times.end());
  std::sort(points.begin(), points.end());
  return {times, points};
}

}  // namespace

// With 12.4 s at the 10th percentile and 47.2 s at the 90th the range is 12 to 48; if both are
// exactly 12 s it is 12 to 13. No times would give 0 to 1, so callers ask only when there are
// some.
std::pair<double, double> SuggestedRange(const std::vector<double>& sortedTimes) {
  // Whole seconds; a range of no width would rate every time alike, so it is at least 1 s.
  const double from = std::floor(Percentile(sortedTimes, 10));
  const double to = std::max(from + 1, std::ceil(Percentile(sortedTimes, 90)));
  return {from, to};
}

// Picks a value that occurred and does not interpolate: of 25 values the 90th percentile has rank
// ceil(22.5) = 23, index 22. Percent 0 gives rank 0, which is lifted to 1, so it reads the
// minimum.
double Percentile(const std::vector<double>& sorted, double percent) {
  if (sorted.empty()) return 0;
  const double rank = std::ceil(percent / 100.0 * static_cast<double>(sorted.size()));
  const size_t i = static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(sorted.size()))) - 1;
  return sorted[i];
}

int CalibrationResult::finishedRuns() const {
  return static_cast<int>(std::count_if(runs.begin(), runs.end(), [](const RunFigures& r) { return r.finished; }));
}

CalibrationWorker::CalibrationWorker()
    : loader(ComponentRegistry::Global()), folder_("rada-calibrate-", MemoryTempDirectory()) {
  // Many runs side by side: one encoder thread each would only add threads.
  capture.encoderThreads = 1;
}

namespace {
const char* Threads(int n) { return n == 1 ? "thread" : "threads"; }
}  // namespace

// Applies the limits in turn: cores, memory, runs. Asked for 16 with 8 cores, 1024 MiB available
// and 200 MiB a job, the cores cut the cap to 8 and memory to 768 / 200 = 3; the memory note then
// replaces the cores' note. A 0 for cores or for either byte count switches that limit off.
JobLimit LimitJobs(int asked, int runs, int cores, uint64_t availableBytes, uint64_t bytesPerJob) {
  JobLimit limit;
  int cap = std::max(1, asked);
  if (cores > 0 && cap > cores) {
    cap = cores;
    limit.note = fmt::format("--jobs {} is more than the {} cores this process may use; at most {} {}", asked, cores,
                             cap, Threads(cap));
  }
  if (availableBytes > 0 && bytesPerJob > 0) {
    // Divides before it multiplies, so the product cannot overflow. One job is let through even if
    // it does not fit, since without a thread nothing would run.
    const uint64_t fit = std::max<uint64_t>(1, availableBytes / 4 * 3 / bytesPerJob);
    if (fit < static_cast<uint64_t>(cap)) {
      cap = static_cast<int>(fit);
      limit.note = fmt::format(
          "--jobs {}: each thread needs about {} MiB for its scene, and {} MiB of memory are available; at most {} {}",
          asked, (bytesPerJob + (1u << 20) - 1) >> 20, availableBytes >> 20, cap, Threads(cap));
    }
  }
  // Fewer runs than threads need no word: the spare threads would have nothing to do.
  limit.jobs = std::max(1, std::min(cap, runs));
  return limit;
}

// A failed run, or one without an end screen, comes back with `finished` false and a failure text.
// Exceptions pass to the caller; in Run, `play` catches them.
RunFigures Calibration::PlayOne(const CalibrationOptions& options, uint64_t seed,
                                std::vector<CalibrationTarget>* targets, int* basePoints, CalibrationWorker* worker) {
  RunFigures figures;
  figures.seed = seed;
  // Declared before the data folder, which is made under the worker's folder: locals are destroyed
  // in reverse order, so the run's folder goes before the one that holds it.
  std::optional<CalibrationWorker> own;
  if (worker == nullptr) worker = &own.emplace();
  ScopedTempFolder data(fmt::format("run-{}-", seed), worker->folder());
  RunOptions run;
  run.scene = options.scene;
  run.dataDirectory = data.path();
  run.fps = options.fps;
  run.seed = seed;
  run.loader = &worker->loader;
  run.captureTools = &worker->capture;
  // A report shows the run's photos; without one nobody ever sees them.
  run.throwawayPhotos = options.reportDirectory.empty();
  AutopilotOptions pilot = options.pilot;
  pilot.seed.reset();  // the run's seed
  std::error_code ec;
  const fs::path sceneDir = fs::is_directory(options.scene, ec) ? options.scene : options.scene.parent_path();
  Scenario scenario = Scenario::Parse(AutopilotScenarioText(pilot), "(autopilot)", sceneDir);
  ScenarioRunner runner(run, ComponentRegistry::Global());
  std::unique_ptr<RunRecorder> recorder;
  if (!options.reportDirectory.empty()) recorder = std::make_unique<RunRecorder>(runner);
  const RunResult result = runner.Run(scenario);
  figures.simulatedSeconds = runner.time();
  // Comes before the failure check, so that a failed run gets its report as well, with the reason
  // in it.
  if (recorder) {
    recorder->Finish(result == RunResult::Failed ? runner.failure() : "");
    recorder->WriteHtml(options.reportDirectory / fmt::format("run-{}.html", seed));
  }
  if (result == RunResult::Failed) {
    figures.failure = runner.failure();
    return figures;
  }
  const std::optional<EndScreenReport> end = ReadEndScreen(runner.scene());
  if (!end) {
    figures.failure = "the run ended without an end screen";
    return figures;
  }
  figures.finished = true;
  for (const EndScreenReport::Aspect& a : end->aspects) {
    figures.times.push_back(a.seconds);
    figures.points.push_back(a.points);
  }
  figures.penalty = end->penaltyPoints;
  figures.metres = end->metres;
  figures.score = end->percentage;
  // Only an empty list is filled, and the base points are set only along with it.
  if (targets != nullptr && targets->empty()) {
    for (const EndScreenReport::Aspect& a : end->aspects) {
      targets->push_back(CalibrationTarget{a.name, a.isPositive, a.totalPoints, a.minTime, a.maxTime});
    }
    if (basePoints != nullptr) *basePoints = end->basePoints;
  }
  return figures;
}

CalibrationResult Calibration::Run(const CalibrationOptions& options, const std::function<void(int, int)>& progress) {
  // The scene is read once here, so that bad input stops everything before a thread starts;
  // what it takes in memory tells how many threads fit.
  uint64_t bytesPerJob = 0;
  {
    // The probe scene is dropped at the end of this block, before any worker is made. A scene that
    // adds 60 MiB comes to 60 * 2 + 16 = 136 MiB per job, or 184 MiB with reports.
    const uint64_t before = ResidentBytes();
    Scene probe;
    SceneLoader probeLoader(ComponentRegistry::Global());
    probeLoader.LoadFile(probe, options.scene);
    const uint64_t after = ResidentBytes();
    // `after` can be the smaller one; the unsigned subtraction would then wrap to a huge figure
    // and hold the calibration to one thread.
    bytesPerJob = (after > before ? after - before : 0) * kRunMemoryFactor + kThreadBytes +
                  (options.reportDirectory.empty() ? 0 : kRendererBytes);
  }
  if (!options.reportDirectory.empty()) fs::create_directories(options.reportDirectory);
  CalibrationResult result;
  const int n = std::max(0, options.runs);
  // Sized up front: each run writes only the elements at its own index, so the threads need no
  // lock, and the vectors must not grow while threads run.
  result.runs.resize(static_cast<size_t>(n));
  std::vector<std::vector<CalibrationTarget>> targets(static_cast<size_t>(n));
  std::vector<int> bases(static_cast<size_t>(n), 0);
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  const auto started = std::chrono::steady_clock::now();
  const JobLimit limit = LimitJobs(options.jobs, n, UsableCores(), AvailableBytes(), bytesPerJob);
  if (!limit.note.empty() && options.notice) options.notice(limit.note);
  // Made here, so that a folder that cannot be made stops the calibration before a thread starts.
  std::vector<std::unique_ptr<CalibrationWorker>> kits;
  for (int j = 0; j < limit.jobs; ++j) kits.push_back(std::make_unique<CalibrationWorker>());
  auto play = [&](CalibrationWorker& kit, int i) {
    const size_t k = static_cast<size_t>(i);
    // An exception that left a thread would end the whole process, so it becomes that run's
    // failure. PlayOne's figures are lost with it, which is why the seed is set again here.
    try {
      result.runs[k] = PlayOne(options, options.seed + static_cast<uint64_t>(i), &targets[k], &bases[k], &kit);
    } catch (const std::exception& e) {
      result.runs[k].seed = options.seed + static_cast<uint64_t>(i);
      result.runs[k].failure = e.what();
    }
    done.fetch_add(1);
  };
  if (kits.size() == 1) {
    // One thread is all there is or all that is wanted: the runs play on the calling thread, as
    // a build without threads (WebAssembly) must, and the bar moves after each run.
    for (int i = 0; i < n; ++i) {
      if (progress) progress(i, n);
      play(*kits.front(), i);
    }
  } else {
    auto worker = [&](CalibrationWorker& kit) {
      // fetch_add hands each index to one thread. With 3 runs and 2 threads, whoever is free takes
      // 0, 1, 2; the next calls return 3 and 4, and both threads stop.
      for (int i = next.fetch_add(1); i < n; i = next.fetch_add(1)) play(kit, i);
    };
    std::vector<std::thread> threads;
    for (auto& kit : kits) threads.emplace_back(worker, std::ref(*kit));
    // Progress is polled here and not reported by the workers, so the callback runs on the calling
    // thread alone.
    while (done.load() < n) {
      if (progress) progress(done.load(), n);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The results may be read only after the joins, and the kits that the threads hold by
    // reference must outlive them.
    for (std::thread& t : threads) t.join();
  }
  if (progress) progress(n, n);
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // An unfinished run left its list empty, so this takes the first one filled. If no run finished,
  // the result has no targets and base points 0.
  for (size_t k = 0; k < targets.size(); ++k) {
    if (targets[k].empty()) continue;
    result.targets = targets[k];
    result.basePoints = bases[k];
    break;
  }
  return result;
}

std::string CalibrationResult::Table() const {
  std::string out;
  const int finished = finishedRuns();
  // A result read from a calibration file keeps wall time 0; its first line leaves out the speed,
  // which would divide by 0.
  if (wallSeconds > 0) {
    out += fmt::format("{} runs, {} finished, in {:.1f} s ({:.1f} runs per second)\n\n", runs.size(), finished,
                       wallSeconds, static_cast<double>(runs.size()) / wallSeconds);
  } else {
    out += fmt::format("{} runs, {} finished\n\n", runs.size(), finished);
  }
  out +=
      fmt::format("{:<16} {:>8} {:>8} {:>8} {:>8}   {}\n", "aspect", "min", "median", "p90", "max", "target (points)");
  std::vector<std::string> notes;
  for (size_t a = 0; a < targets.size(); ++a) {
    const CalibrationTarget& t = targets[a];
    const auto [times, points] = SortedFigures(runs, a);
    out += fmt::format("{:<16} {:>7}s {:>7}s {:>7}s {:>7}s   {} {}..{} s, up to {}\n", t.action,
                       Seconds(Percentile(times, 0)), Seconds(Percentile(times, 50)), Seconds(Percentile(times, 90)),
                       Seconds(Percentile(times, 100)), t.isPositive ? "longer is better," : "shorter is better,",
                       Seconds(t.minTime), Seconds(t.maxTime), t.totalPoints);
    out += fmt::format("{:<16} {:>8} {:>8} {:>8} {:>8}\n", "  points", Percentile(points, 0), Percentile(points, 50),
                       Percentile(points, 90), Percentile(points, 100));
    out += Histogram(times, " s");
    if (points.empty()) continue;
    const auto [from, to] = SuggestedRange(times);
    out += fmt::format("{:<16} {}..{} s (10th to 90th percentile){}\n", "  suggested", Seconds(from), Seconds(to),
                       from == t.minTime && to == t.maxTime ? ", as set" : "");
    // The points are sorted, so the last is the best run and the first the worst: if even the best
    // is 0 nobody reached the target, and if even the worst has the full total everybody beat it.
    if (points.back() <= 0) notes.push_back(t.action + ": no run reached the target (every run earned 0 points)");
    if (points.front() >= t.totalPoints)
      notes.push_back(t.action + ": every run beat the target (every run earned all " + std::to_string(t.totalPoints) +
                      " points)");
  }
  std::vector<double> scores;
  std::vector<double> penalties;
  for (const RunFigures& r : runs) {
    if (!r.finished) continue;
    scores.push_back(r.score);
    penalties.push_back(r.penalty);
  }
  std::sort(scores.begin(), scores.end());
  std::sort(penalties.begin(), penalties.end());
  out += fmt::format("{:<16} {:>8} {:>8} {:>8} {:>8}\n", "penalty", Percentile(penalties, 0), Percentile(penalties, 50),
                     Percentile(penalties, 90), Percentile(penalties, 100));
  out += fmt::format("{:<16} {:>7}% {:>7}% {:>7}% {:>7}%   base {} points\n", "score", Percentile(scores, 0),
                     Percentile(scores, 50), Percentile(scores, 90), Percentile(scores, 100), basePoints);
  out += Histogram(scores, "%");
  if (!notes.empty()) {
    out += "\n";
    for (const std::string& n : notes) out += n + "\n";
  }
  for (const RunFigures& r : runs) {
    if (!r.finished) out += fmt::format("\nrun with seed {} did not finish: {}", r.seed, r.failure);
  }
  // Each failure line starts with a line break and ends without one, so the last one is closed
  // here.
  if (finished != static_cast<int>(runs.size())) out += "\n";
  return out;
}

// The keys written here are the ones CalibrationFile.cpp accepts, and it refuses others, so the
// two must change together. Wall time is not written.
std::string CalibrationResult::Json() const {
  nlohmann::ordered_json doc;
  doc["runs"] = runs.size();
  doc["finished"] = finishedRuns();
  doc["basePoints"] = basePoints;
  nlohmann::ordered_json aspects = nlohmann::ordered_json::array();
  for (size_t a = 0; a < targets.size(); ++a) {
    const CalibrationTarget& t = targets[a];
    const auto [times, points] = SortedFigures(runs, a);
    nlohmann::ordered_json j;
    j["action"] = t.action;
    j["isPositive"] = t.isPositive;
    j["totalPoints"] = t.totalPoints;
    j["minTime"] = t.minTime;
    j["maxTime"] = t.maxTime;
    // nlohmann::json takes a list of pairs that each start with a string as an object, so this
    // becomes {"min": ..} and not an array of arrays.
    j["seconds"] = {{"min", Percentile(times, 0)},
                    {"median", Percentile(times, 50)},
                    {"p90", Percentile(times, 90)},
                    {"max", Percentile(times, 100)}};
    j["points"] = {{"min", Percentile(points, 0)},
                   {"median", Percentile(points, 50)},
                   {"p90", Percentile(points, 90)},
                   {"max", Percentile(points, 100)}};
    if (!times.empty()) {
      const auto [from, to] = SuggestedRange(times);
      j["suggested"] = {{"minTime", from}, {"maxTime", to}};
    }
    j["noRunReached"] = !points.empty() && points.back() <= 0;
    j["everyRunBeat"] = !points.empty() && points.front() >= t.totalPoints;
    aspects.push_back(j);
  }
  doc["aspects"] = aspects;
  std::vector<double> scores;
  for (const RunFigures& r : runs) {
    if (r.finished) scores.push_back(r.score);
  }
  std::sort(scores.begin(), scores.end());
  doc["score"] = {{"min", Percentile(scores, 0)},
                  {"median", Percentile(scores, 50)},
                  {"p90", Percentile(scores, 90)},
                  {"max", Percentile(scores, 100)}};
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const RunFigures& r : runs) {
    nlohmann::ordered_json j;
    j["seed"] = r.seed;
    j["finished"] = r.finished;
    if (!r.finished) j["failure"] = r.failure;
    // An unfinished run writes empty lists here, which is what the reader expects of it.
    j["seconds"] = r.times;
    j["points"] = r.points;
    j["penalty"] = r.penalty;
    j["metres"] = r.metres;
    j["score"] = r.score;
    j["simulatedSeconds"] = r.simulatedSeconds;
    list.push_back(j);
  }
  doc["perRun"] = list;
  return doc.dump(2) + "\n";
}

}  // namespace rada
