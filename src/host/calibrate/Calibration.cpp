#include "host/calibrate/Calibration.h"

#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "host/device/TempFolder.h"
#include "host/loader/Json.h"
#include "host/loader/SceneLoader.h"
#include "host/report/RunRecorder.h"
#include "host/scenario/EndScreenReport.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "tour/Timer.h"

namespace rada {

namespace fs = std::filesystem;

namespace {

std::string Seconds(double s) { return fmt::format("{:.0f}", s); }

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
    counts[static_cast<size_t>(std::clamp(b, 0, bins - 1))]++;
  }
  const int most = *std::max_element(counts.begin(), counts.end());
  std::string out;
  for (int b = 0; b < bins; ++b) {
    const int n = counts[static_cast<size_t>(b)];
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
  std::sort(times.begin(), times.end());
  std::sort(points.begin(), points.end());
  return {times, points};
}

}  // namespace

double Percentile(const std::vector<double>& sorted, double percent) {
  if (sorted.empty()) return 0;
  const double rank = std::ceil(percent / 100.0 * static_cast<double>(sorted.size()));
  const size_t i = static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(sorted.size()))) - 1;
  return sorted[i];
}

int CalibrationResult::finishedRuns() const {
  return static_cast<int>(std::count_if(runs.begin(), runs.end(), [](const RunFigures& r) { return r.finished; }));
}

RunFigures Calibration::PlayOne(const CalibrationOptions& options, uint64_t seed,
                                std::vector<CalibrationTarget>* targets, int* basePoints, SceneLoader* loader) {
  RunFigures figures;
  figures.seed = seed;
  ScopedTempFolder data("rada-calibrate-");
  RunOptions run;
  run.scene = options.scene;
  run.dataDirectory = data.path();
  run.fps = options.fps;
  run.seed = seed;
  run.loader = loader;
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
  if (targets != nullptr && targets->empty()) {
    for (const EndScreenReport::Aspect& a : end->aspects) {
      targets->push_back(CalibrationTarget{a.name, a.isPositive, a.totalPoints, a.minTime, a.maxTime});
    }
    if (basePoints != nullptr) *basePoints = end->basePoints;
  }
  return figures;
}

CalibrationResult Calibration::Run(const CalibrationOptions& options, const std::function<void(int, int)>& progress) {
  // The scene is read once here, so that bad input stops everything before a thread starts.
  {
    Scene probe;
    SceneLoader(ComponentRegistry::Global()).LoadFile(probe, options.scene);
  }
  if (!options.reportDirectory.empty()) fs::create_directories(options.reportDirectory);
  CalibrationResult result;
  const int n = std::max(0, options.runs);
  result.runs.resize(static_cast<size_t>(n));
  std::vector<std::vector<CalibrationTarget>> targets(static_cast<size_t>(n));
  std::vector<int> bases(static_cast<size_t>(n), 0);
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  const auto started = std::chrono::steady_clock::now();
  auto worker = [&] {
    // One loader per thread: its pictures are decoded once for all of the thread's runs.
    SceneLoader loader(ComponentRegistry::Global());
    while (true) {
      const int i = next.fetch_add(1);
      if (i >= n) return;
      const size_t k = static_cast<size_t>(i);
      try {
        result.runs[k] = PlayOne(options, options.seed + static_cast<uint64_t>(i), &targets[k], &bases[k], &loader);
      } catch (const std::exception& e) {
        result.runs[k].seed = options.seed + static_cast<uint64_t>(i);
        result.runs[k].failure = e.what();
      }
      done.fetch_add(1);
    }
  };
  const int jobs = std::clamp(options.jobs, 1, std::max(1, n));
  std::vector<std::thread> threads;
  for (int j = 0; j < jobs; ++j) threads.emplace_back(worker);
  while (done.load() < n) {
    if (progress) progress(done.load(), n);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (std::thread& t : threads) t.join();
  if (progress) progress(n, n);
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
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
  if (finished != static_cast<int>(runs.size())) out += "\n";
  return out;
}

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
    j["seconds"] = {{"min", Percentile(times, 0)},
                    {"median", Percentile(times, 50)},
                    {"p90", Percentile(times, 90)},
                    {"max", Percentile(times, 100)}};
    j["points"] = {{"min", Percentile(points, 0)},
                   {"median", Percentile(points, 50)},
                   {"p90", Percentile(points, 90)},
                   {"max", Percentile(points, 100)}};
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
