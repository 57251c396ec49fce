#pragma once
// The debug log: single lines, each with a level and the simulated time it was written at.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rada {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  double time = 0;  // seconds of simulated time since the scene started
  LogLevel level = LogLevel::Info;
  std::string text;
};

char LogLevelLetter(LogLevel level);  // 'I', 'W' or 'E'

class DebugLog {
 public:
  using Sink = std::function<void(const LogLine&)>;

  void Log(std::string_view text) { Write(LogLevel::Info, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }
  void Write(LogLevel level, std::string_view text);

  // Sinks see every line as it is written; they stay registered for the log's life.
  int AddSink(Sink sink);
  void RemoveSink(int id);

  // The clock the lines are stamped with; the scene points it at its own time.
  void SetClock(const double* seconds) { clock_ = seconds; }

  // The lines kept in memory, so that tests and scenario checks can read them: every line
  // written, up to the last kHistoryLines and at most twice that many, oldest first. Sinks
  // (the --log file) see every line, however long the run.
  static constexpr size_t kHistoryLines = 20000;
  const std::vector<LogLine>& lines() const { return lines_; }
  // How many lines were written before the first one kept: line i of lines() is the
  // (dropped() + i)th line written, counting from 0.
  size_t dropped() const { return dropped_; }
  bool Contains(std::string_view text) const;
  void Clear() {
    dropped_ += lines_.size();
    lines_.clear();
  }
  // Keep no history (long benchmark runs); sinks still get every line.
  void SetKeepHistory(bool keep) { keepHistory_ = keep; }

 private:
  std::vector<LogLine> lines_;
  size_t dropped_ = 0;
  std::vector<std::pair<int, Sink>> sinks_;
  int nextSink_ = 1;
  const double* clock_ = nullptr;
  bool keepHistory_ = true;
};

}  // namespace rada
