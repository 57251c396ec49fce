/*
 * Reads calibration JSON back into a CalibrationResult and merges several such files into one.
 * Parse checks a file's shape, ranges and run counts and notes where its parts stand; Merger then
 * adds the files one at a time, the first setting the targets and base points that later ones must
 * match, with each seed let in once. Statistics derived from the runs are checked but not kept, as
 * the result works them out anew. Take comes last, because it empties the Merger.
 */
#include "host/calibrate/CalibrationFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>

#include "loader/Json.h"

namespace rada {

namespace {

using json::Value;

constexpr const char* kActions[] = {"NavigatingSlow", "NavigatingFast", "AtLocation", "InGame"};

// A finite number from `lo` to `hi`; `what` names it in the message.
double NumberIn(const Value& v, double lo, double hi, std::string_view what) {
  const double d = v.AsNumber();
  // NaN compares false with both bounds, so isfinite must catch it. The code relies on Fail not
  // returning, or the bad value would be passed on.
  if (!std::isfinite(d) || d < lo || d > hi) {
    v.Fail(fmt::format("{} must be a number from {} to {}, got {}", what, lo, hi, v.ToText()));
  }
  return d;
}

// A whole number from `lo` to `hi`, converted only once it is known to fit.
int IntIn(const Value& v, int64_t lo, int64_t hi, std::string_view what) {
  // IsInteger is asked first, so 2.5 is refused and not rounded. The cast below loses nothing only
  // while `lo` and `hi` themselves fit an int.
  if (!v.IsInteger() || v.AsInteger() < lo || v.AsInteger() > hi) {
    if (!v.IsNumber()) v.AsNumber();  // "expected a number, got ..."
    v.Fail(fmt::format("{} must be a whole number from {} to {}, got {}", what, lo, hi, v.ToText()));
  }
  return static_cast<int>(v.AsInteger());
}

// Parsed from the number's text, because a seed may use all 64 bits: 18446744073709551615 does not
// fit an int64_t, and a double cannot hold 9007199254740993 exactly. For an unsigned type
// from_chars takes no minus sign, and it must use up the whole text, so -1 and 1e3 are refused, as
// is a number too large.
uint64_t Seed(const Value& v) {
  const std::string text = v.IsNumber() ? v.ToText() : "";
  uint64_t seed = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    if (!v.IsNumber()) v.AsNumber();
    v.Fail("a seed must be a whole number from 0 to 18446744073709551615, got " + v.ToText());
  }
  return seed;
}

// {"min": .., "median": .., "p90": .., "max": ..}: figures derived from the runs, checked for
// shape only, since a merge works them out again.
void CheckSummary(const Value& v, double hi, std::string_view what) {
  v.ExpectOnlyKeys({"min", "median", "p90", "max"}, what);
  for (const char* key : {"min", "median", "p90", "max"}) NumberIn(v.Get(key), -hi, hi, key);
}

// Keeps the five settings of an aspect and only checks the statistics beside them. "suggested" may
// be absent, because Json writes it only when at least one run gave a time.
CalibrationTarget ReadTarget(const Value& a) {
  a.ExpectOnlyKeys({"action", "isPositive", "totalPoints", "minTime", "maxTime", "seconds", "points", "suggested",
                    "noRunReached", "everyRunBeat"},
                   "in an aspect");
  CalibrationTarget t;
  const Value& action = a.Get("action");
  t.action = action.AsString();
  if (std::find(std::begin(kActions), std::end(kActions), t.action) == std::end(kActions)) {
    action.Fail("an aspect's action must be NavigatingSlow, NavigatingFast, AtLocation or InGame, got " +
                action.ToText());
  }
  t.isPositive = a.Get("isPositive").AsBool();
  t.totalPoints = IntIn(a.Get("totalPoints"), 0, kMaxPoints, "totalPoints");
  t.minTime = NumberIn(a.Get("minTime"), 0, kMaxRunSeconds, "minTime");
  t.maxTime = NumberIn(a.Get("maxTime"), 0, kMaxRunSeconds, "maxTime");
  CheckSummary(a.Get("seconds"), kMaxRunSeconds, "in an aspect's seconds");
  CheckSummary(a.Get("points"), kMaxPoints, "in an aspect's points");
  if (const Value* s = a.Find("suggested")) {
    s->ExpectOnlyKeys({"minTime", "maxTime"}, "in a suggested target");
    NumberIn(s->Get("minTime"), 0, kMaxRunSeconds, "minTime");
    NumberIn(s->Get("maxTime"), 0, kMaxRunSeconds, "maxTime");
  }
  a.Get("noRunReached").AsBool();
  a.Get("everyRunBeat").AsBool();
  return t;
}

// Needs the file's targets first: they set how many figures a finished run must hold and the most
// points for each. With four aspects a finished run has four times and four points, an unfinished
// one two empty lists.
RunFigures ReadRun(const Value& r, const std::vector<CalibrationTarget>& targets) {
  r.ExpectOnlyKeys(
      {"seed", "finished", "failure", "seconds", "points", "penalty", "metres", "score", "simulatedSeconds"},
      "in a run");
  RunFigures f;
  f.seed = Seed(r.Get("seed"));
  f.finished = r.Get("finished").AsBool();
  if (const Value* failure = r.Find("failure")) {
    if (f.finished) failure->Fail("a finished run has no failure");
    f.failure = failure->AsString();
  } else if (!f.finished) {
    r.Fail("a run that did not finish says why: missing \"failure\"");
  }
  const Value& seconds = r.Get("seconds");
  const Value& points = r.Get("points");
  // An unfinished run has no figures; a finished one has one of each per aspect.
  const size_t want = f.finished ? targets.size() : 0;
  for (const Value* list : {&seconds, &points}) {
    if (list->AsArray().size() != want) {
      list->Fail(fmt::format("expected {} figures, one per aspect{}, got {}", want,
                             f.finished ? "" : " of a finished run", list->AsArray().size()));
    }
  }
  for (size_t a = 0; a < want; ++a) {
    f.times.push_back(NumberIn(seconds.AsArray()[a], 0, kMaxRunSeconds, "a time in seconds"));
    f.points.push_back(IntIn(points.AsArray()[a], 0, targets[a].totalPoints, "an aspect's points"));
  }
  f.penalty = IntIn(r.Get("penalty"), 0, kMaxPoints, "the penalty");
  f.metres = NumberIn(r.Get("metres"), 0, kMaxRunMetres, "the metres walked");
  // 0 is accepted only from an unfinished run, whose score stays at its start value.
  f.score = IntIn(r.Get("score"), f.finished ? 1 : 0, 100, "the score");
  f.simulatedSeconds = NumberIn(r.Get("simulatedSeconds"), 0, kMaxRunSeconds, "simulatedSeconds");
  return f;
}

// Compares exactly, doubles included: a maxTime of 30 and one of 30.5 make two different targets.
bool SameTarget(const CalibrationTarget& a, const CalibrationTarget& b) {
  return a.action == b.action && a.isPositive == b.isPositive && a.totalPoints == b.totalPoints &&
         a.minTime == b.minTime && a.maxTime == b.maxTime;
}

// Leaves the times unrounded, so that targets a fraction of a second apart do not read alike in
// the message.
std::string Describe(const CalibrationTarget& t) {
  return fmt::format("{} {} {}..{} s, up to {} points", t.action,
                     t.isPositive ? "longer is better," : "shorter is better,", t.minTime, t.maxTime, t.totalPoints);
}

// One file's contents with where each of its parts stands, for the checks across files.
struct ParsedFile {
  // Positions are kept beside the result because a clash between files is found only after Parse
  // has returned and its document is gone. aspectAt and seedAt run parallel to the result's
  // targets and runs.
  CalibrationResult result;
  std::vector<json::Position> aspectAt;  // per target
  json::Position aspectsAt;
  json::Position basePointsAt;
  std::vector<json::Position> seedAt;  // per run
};

ParsedFile Parse(std::string_view text, const std::string& name) {
  const Value doc = json::Parse(text, name);
  if (!doc.IsObject()) doc.Fail("expected a calibration file written by rada calibrate --json (an object)");
  doc.ExpectOnlyKeys({"runs", "finished", "basePoints", "aspects", "score", "perRun"}, "in a calibration file");
  ParsedFile out;
  CalibrationResult& r = out.result;
  const Value& base = doc.Get("basePoints");
  r.basePoints = IntIn(base, -kMaxPoints, kMaxPoints, "basePoints");
  out.basePointsAt = base.position();
  const Value& aspects = doc.Get("aspects");
  out.aspectsAt = aspects.position();
  // The aspects must be read before the runs, because ReadRun checks each run against them.
  for (const Value& a : aspects.AsArray()) {
    r.targets.push_back(ReadTarget(a));
    out.aspectAt.push_back(a.position());
  }
  CheckSummary(doc.Get("score"), 100, "in the score");
  const Value& perRun = doc.Get("perRun");
  for (const Value& run : perRun.AsArray()) {
    r.runs.push_back(ReadRun(run, r.targets));
    out.seedAt.push_back(run.Get("seed").position());
  }
  const Value& runs = doc.Get("runs");
  // Both counts are held against the runs really listed, so a file whose list was shortened is
  // refused: "runs" 100 over 99 entries fails here.
  if (!runs.IsInteger() || runs.AsInteger() != static_cast<int64_t>(r.runs.size())) {
    runs.Fail(fmt::format("\"runs\" says {} runs, but \"perRun\" holds {}", runs.ToText(), r.runs.size()));
  }
  const Value& finished = doc.Get("finished");
  if (!finished.IsInteger() || finished.AsInteger() != r.finishedRuns()) {
    finished.Fail(fmt::format("\"finished\" says {} runs, but \"perRun\" holds {} finished", finished.ToText(),
                              r.finishedRuns()));
  }
  return out;
}

// Files merged one by one: the first sets the targets, every seed comes once over all.
class Merger {
 public:
  void Add(std::string_view text, const std::string& file) {
    ParsedFile f = Parse(text, file);
    CalibrationResult& r = f.result;
    if (firstFile_.empty()) {
      firstFile_ = file;
      merged_.targets = r.targets;
      merged_.basePoints = r.basePoints;
    } else {
      CheckSameTargets(f);
    }
    for (size_t i = 0; i < r.runs.size(); ++i) {
      // emplace leaves an existing entry alone, so `at` still points to the seed's first place.
      // Files with seeds 1 to 100 and 100 to 199 are refused at the second 100, and so is a seed
      // repeated inside one file.
      const auto [at, fresh] = seeds_.emplace(r.runs[i].seed, f.seedAt[i]);
      if (!fresh) {
        throw json::InputError(fmt::format("{}: seed {} was played twice; the first at {}", f.seedAt[i].Where(),
                                           r.runs[i].seed, at->second.Where()));
      }
      merged_.runs.push_back(std::move(r.runs[i]));
    }
  }

  // Moves the result out, so it is to be called once. Files may come in any order; sorting by seed
  // restores the order a single calibration has, and no two seeds are equal.
  CalibrationResult Take() {
    std::sort(merged_.runs.begin(), merged_.runs.end(),
              [](const RunFigures& a, const RunFigures& b) { return a.seed < b.seed; });
    return std::move(merged_);
  }

 private:
  // Runs rated against other targets cannot share one table.
  void CheckSameTargets(const ParsedFile& f) const {
    const CalibrationResult& r = f.result;
    if (r.basePoints != merged_.basePoints) {
      throw json::InputError(fmt::format("{}: basePoints is {}, but {} has {}; merge only calibrations of one scene",
                                         f.basePointsAt.Where(), r.basePoints, firstFile_, merged_.basePoints));
    }
    // The sizes are settled before the loop, which indexes both lists with the same `a`. Order
    // counts too: the same aspects listed differently are refused.
    if (r.targets.size() != merged_.targets.size()) {
      throw json::InputError(fmt::format("{}: {} aspects, but {} has {}; merge only calibrations of one scene",
                                         f.aspectsAt.Where(), r.targets.size(), firstFile_, merged_.targets.size()));
    }
    for (size_t a = 0; a < r.targets.size(); ++a) {
      if (SameTarget(r.targets[a], merged_.targets[a])) continue;
      throw json::InputError(fmt::format("{}: the aspect {} differs from {}'s {}; merge only calibrations of one scene",
                                         f.aspectAt[a].Where(), Describe(r.targets[a]), firstFile_,
                                         Describe(merged_.targets[a])));
    }
  }

  CalibrationResult merged_;
  std::string firstFile_;
  std::map<uint64_t, json::Position> seeds_;
};

}  // namespace

// A single file takes the same path as a merge, so repeated seeds are refused here too and the
// runs come back in seed order.
CalibrationResult ParseCalibrationFile(std::string_view text, const std::string& name) {
  Merger m;
  m.Add(text, name);
  return m.Take();
}

CalibrationResult MergeCalibrationFiles(const std::vector<std::string>& files) {
  Merger m;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    for (size_t j = 0; j < i; ++j) {
      std::error_code ec;
      // Compares the files and not their spelling, so a.json and ./a.json, or a link to it, are
      // one file. For paths that cannot be looked up it sets `ec` instead of throwing, and the
      // read below reports the trouble.
      if (std::filesystem::equivalent(files[j], file, ec)) {
        throw json::InputError(file + ": given twice (also as " + files[j] + "); its runs would count twice");
      }
    }
    std::string text;
    const std::string why = ReadInputFile(file, kCalibrationFileLimit, text);
    if (!why.empty()) throw json::InputError(file + ": " + why);
    m.Add(text, file);
  }
  return m.Take();
}

}  // namespace rada
