// Calibration files read back for --merge: whatever --json writes merges, anything else is refused
// with the file and the place in it; and the number of threads a calibration runs on.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "host/calibrate/Calibration.h"
#include "host/calibrate/CalibrationFile.h"
#include "loader/Json.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;
using Doc = nlohmann::json;

// Two aspects and `runs` finished runs from seed `first` on, as --json writes them.
CalibrationResult Sample(uint64_t first, int runs) {
  // Seeds count up from `first`, so Sample(5, 3) holds seeds 5, 6 and 7. The tests below make runs
  // clash or stay apart by choosing these ranges.
  CalibrationResult r;
  r.basePoints = 30;
  // The false stands for "shorter is better", as the merge message for InGame spells out; then
  // come the aspect's points and its shortest and longest time. With the 30 base points, 50 and 20
  // make 100.
  r.targets = {{"NavigatingSlow", false, 50, 600, 1800}, {"InGame", false, 20, 60, 300}};
  for (int i = 0; i < runs; ++i) {
    RunFigures f;
    f.seed = first + static_cast<uint64_t>(i);
    f.finished = true;
    f.times = {900.0 + i, 100.5};
    // Points drop by one per run, so the runs differ from each other. The reader takes 0 to 50
    // here, so a sample must stay below 40 runs.
    f.points = {38 - i, 17};
    f.metres = 2400;
    f.score = 57;
    f.simulatedSeconds = 2300;
    r.runs.push_back(f);
  }
  return r;
}

// Gives the message of the InputError that `f` throws, or an empty string if it throws nothing,
// which then fails the callers' searches for a message. Other exception types pass through and
// fail the test.
std::string Error(const std::function<void()>& f) {
  try {
    f();
  } catch (const json::InputError& e) {
    return e.what();
  }
  return "";
}

TEST(CalibrationFile, WhatJsonWritesReadsBackTheSame) {
  CalibrationResult r = Sample(5, 3);
  // An unfinished run carries a failure text and empty lists of times and points, where a finished
  // one needs one figure per aspect.
  r.runs.push_back(RunFigures{8, false, "autopilot: stood at Kirik for 180 s without arriving", {}, {}, 0, 0, 0, 99});
  // The largest seed a run can have survives the trip.
  r.runs.back().seed = 18446744073709551615ull;
  const CalibrationResult back = ParseCalibrationFile(r.Json(), "a.json");
  // Comparing the JSON text covers each field that is written, without a comparison operator for
  // the result.
  EXPECT_EQ(back.Json(), r.Json());
}

TEST(CalibrationFile, RefusesWhatJsonNeverWritesSayingWhere) {
  struct Case {
    const char* name;
    std::function<void(Doc&)> edit;
    const char* message;
  };
  // Each edit spoils one thing in a valid document with seeds 5, 6 and 7. Giving the third run
  // seed 5, for example, clashes with the first, and "runs" set to 7 disagrees with a list of 3.
  const std::vector<Case> cases = {
      {"a points list shorter than the seconds", [](Doc& d) { d["perRun"][1]["points"] = {3}; },
       "expected 2 figures, one per aspect, got 1"},
      {"points beyond the aspect's", [](Doc& d) { d["perRun"][0]["points"][0] = 1e300; },
       "an aspect's points must be a whole number from 0 to 50, got 1e+300"},
      {"a negative seed", [](Doc& d) { d["perRun"][0]["seed"] = -1; }, "a seed must be a whole number"},
      {"a seed with a fraction", [](Doc& d) { d["perRun"][0]["seed"] = 1.5; }, "a seed must be a whole number"},
      {"a seed of 2^64", [](Doc& d) { d["perRun"][0]["seed"] = 18446744073709551616.0; },
       "a seed must be a whole number"},
      {"seconds out of range", [](Doc& d) { d["perRun"][0]["seconds"][1] = -1e308; },
       "a time in seconds must be a number from 0 to 10000000, got -1e+308"},
      {"a score above 100", [](Doc& d) { d["perRun"][2]["score"] = 101; },
       "the score must be a whole number from 1 to 100"},
      {"a missing aspect in a run", [](Doc& d) { d["perRun"][0]["seconds"].erase(1); }, "expected 2 figures"},
      {"an extra aspect in a run", [](Doc& d) { d["perRun"][0]["points"].push_back(1); }, "expected 2 figures"},
      {"aspects as an object", [](Doc& d) { d["aspects"] = Doc::object(); }, "expected an array, got an object"},
      {"an unknown action", [](Doc& d) { d["aspects"][0]["action"] = "Flying"; }, "an aspect's action must be"},
      {"an unknown key", [](Doc& d) { d["perRun"][0]["speed"] = 1; }, "unknown key \"speed\""},
      {"runs that do not match the list", [](Doc& d) { d["runs"] = 7; }, "\"runs\" says 7 runs, but"},
      {"a seed played twice", [](Doc& d) { d["perRun"][2]["seed"] = 5; },
       "seed 5 was played twice; the first at f.json:"},
      {"a finished run with a failure", [](Doc& d) { d["perRun"][0]["failure"] = "x"; },
       "a finished run has no failure"},
      {"not an object", [](Doc& d) { d = Doc::array(); }, "expected a calibration file"},
  };
  const std::regex where(R"(^f\.json:[0-9]+:[0-9]+: )");
  for (const Case& c : cases) {
    // A fresh document for each case keeps one edit from leaking into the next.
    Doc doc = Doc::parse(Sample(5, 3).Json());
    c.edit(doc);
    const std::string error = Error([&] { ParseCalibrationFile(doc.dump(2), "f.json"); });
    EXPECT_TRUE(std::regex_search(error, where)) << c.name << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
  // A broken file names its place too.
  const std::string broken = Error([] { ParseCalibrationFile("{\n  \"runs\": 1,\n  ]", "f.json"); });
  // The stray bracket follows two spaces on the third line, hence 3:3.
  EXPECT_EQ(broken.rfind("f.json:3:3: ", 0), 0u) << broken;
}

TEST(CalibrationFile, MergesOnlyDistinctRunsOfTheSameTargets) {
  const fs::path dir = test::MakeTempFolder("rada-merge-file-");
  auto write = [&](const char* name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // merge reads it.
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  };
  const std::string a = write("a.json", Sample(1, 3).Json());
  const std::string b = write("b.json", Sample(4, 2).Json());
  // The later seeds are given first: 4 and 5, then 1 to 3. The checks below expect the merged runs
  // in order of seed, not of files.
  const CalibrationResult merged = MergeCalibrationFiles({b, a});
  ASSERT_EQ(merged.runs.size(), 5u);
  EXPECT_EQ(merged.runs.front().seed, 1u);
  EXPECT_EQ(merged.runs.back().seed, 5u);

  // Seed 10 is not in a.json, so the changed target is the only reason to refuse this file.
  CalibrationResult other = Sample(10, 1);
  other.targets[1].maxTime = 400;
  const std::string moved = write("moved.json", other.Json());
  CalibrationResult fewer = Sample(20, 1);
  fewer.targets.pop_back();
  // The runs must lose their second figure too, or the file would be refused by itself before its
  // aspects are compared with those of a.json.
  for (RunFigures& f : fewer.runs) {
    f.times.pop_back();
    f.points.pop_back();
  }
  const std::string short_ = write("short.json", fewer.Json());
  // Seeds 3 and 4; a.json ends at 3, so one run overlaps.
  const std::string overlap = write("overlap.json", Sample(3, 2).Json());
  fs::create_directory(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> files;
    std::string message;
  };
  // A path given twice must be reported as such, although its seeds 1 to 3 would clash as well.
  const std::vector<Case> cases = {
      {{a, moved}, "the aspect InGame shorter is better, 60..400 s, up to 20 points differs from " + a},
      {{a, short_}, "1 aspects, but " + a + " has 2"},
      {{a, overlap}, "seed 3 was played twice; the first at " + a + ":"},
      {{a, a}, a + ": given twice"},
      {{a, (dir / "folder").string()}, (dir / "folder").string() + ": is a folder, not a file"},
      // A FIFO is refused at once: nothing waits for a writer.
      {{(dir / "fifo").string()}, (dir / "fifo").string() + ": is not a regular file"},
      {{(dir / "none.json").string()}, (dir / "none.json").string() + ": cannot read the file"},
  };
  for (const Case& c : cases) {
    const std::string error = Error([&] { MergeCalibrationFiles(c.files); });
    EXPECT_NE(error.find(c.message), std::string::npos) << error << "\nwanted: " << c.message;
  }
  fs::remove_all(dir);
}

TEST(CalibrationJobs, CappedByRunsCoresAndMemorySayingWhich) {
  struct Case {
    int asked, runs, cores;
    uint64_t available, perJob;
    int jobs;
    const char* note;  // a part of it; empty for none
  };
  // 64 bits wide, since 16384 MiB is 2^34 bytes and would overflow 32 bits.
  constexpr uint64_t MiB = 1u << 20;
  // The smallest limit wins, but at least one thread is left. In the fourth row 1024 / 64 would
  // allow 16 threads; the expected 12 take 768 MiB and leave a quarter of the memory free. With 10
  // MiB not even one scene fits, and the answer is still 1.
  const std::vector<Case> cases = {
      {4, 100, 15, 16384 * MiB, 64 * MiB, 4, ""},
      {15, 5, 15, 16384 * MiB, 64 * MiB, 5, ""},  // no more threads than runs, nothing to say
      {1024, 1000, 15, 16384 * MiB, 64 * MiB, 15, "--jobs 1024 is more than the 15 cores"},
      {15, 1000, 15, 1024 * MiB, 64 * MiB, 12, "each thread needs about 64 MiB for its scene, and 1024 MiB"},
      {8, 1000, 15, 10 * MiB, 64 * MiB, 1, "at most 1 thread"},
      {8, 1000, 15, 0, 64 * MiB, 8, ""},  // memory unknown: the cores alone
  };
  for (const Case& c : cases) {
    const JobLimit l = LimitJobs(c.asked, c.runs, c.cores, c.available, c.perJob);
    EXPECT_EQ(l.jobs, c.jobs) << c.asked << " " << c.available;
    // An empty text is found in any string, so a case without a note needs the exact comparison.
    if (*c.note == 0) {
      EXPECT_EQ(l.note, "");
    } else {
      EXPECT_NE(l.note.find(c.note), std::string::npos) << l.note;
    }
  }
}

}  // namespace
}  // namespace rada
