#pragma once
// Reading back the files that `rada calibrate --json` writes, so that batches played apart (one
// per machine or job) can be merged into one table. A file is checked as strictly as a scene
// file: anything `--json` never writes is refused with "FILE:LINE:COL: what is wrong".

#include <string>
#include <string_view>
#include <vector>

#include "host/calibrate/Calibration.h"
#include "loader/InputFile.h"

namespace rada {

// 256 MiB: about 800,000 runs of the demo's five aspects.
inline constexpr FileLimit kCalibrationFileLimit{256u << 20, "a calibration file"};

// The largest figures a run can hold; anything beyond is not a run's.
inline constexpr double kMaxRunSeconds = 1e7;  // seconds of simulated time, about 115 days
inline constexpr double kMaxRunMetres = 1e8;   // metres walked
inline constexpr int kMaxPoints = 1000000;     // an aspect's points, and the penalty

// Parses one calibration file's text; `name` is the file in messages. Throws json::InputError.
CalibrationResult ParseCalibrationFile(std::string_view text, const std::string& name);

// Reads and merges files: the same targets and aspects in each, every seed only once over all
// of them; the runs come out in seed order. Throws json::InputError naming the file (and the
// place in it) at the first problem.
CalibrationResult MergeCalibrationFiles(const std::vector<std::string>& files);

}  // namespace rada
