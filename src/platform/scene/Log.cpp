/*
 * Stamps each line with the clock's time, or 0 while no clock is set, hands it to the sinks and
 * then, unless history is off, appends it to the kept lines.
 */
#include "platform/scene/Log.h"

#include <algorithm>

namespace rada {

char LogLevelLetter(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return 'I';
    case LogLevel::Warning:
      return 'W';
    case LogLevel::Error:
      return 'E';
  }
  return '?';
}

void DebugLog::Write(LogLevel level, std::string_view text) {
  LogLine line{clock_ != nullptr ? *clock_ : 0.0, level, std::string(text)};
  for (auto& [id, sink] : sinks_) sink(line);
  if (!keepHistory_) return;
  // Trimmed in one go once it holds twice the history: each line is moved once on average.
  if (lines_.size() >= 2 * kHistoryLines) {
    const size_t drop = lines_.size() - kHistoryLines + 1;
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(drop));
    dropped_ += drop;
  }
  lines_.push_back(std::move(line));
}

int DebugLog::AddSink(Sink sink) {
  sinks_.emplace_back(nextSink_, std::move(sink));
  return nextSink_++;
}

void DebugLog::RemoveSink(int id) {
  std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

bool DebugLog::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

}  // namespace rada
