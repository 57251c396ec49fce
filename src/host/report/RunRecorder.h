#pragma once
// host/report owns the visual report of a run: what a run recorder follows frame by frame, and
// the self-contained HTML page made from it (`rada play --report FILE.html`).
//
// Follows a scenario run (any source: a scenario file, a GPX replay, the autopilot) and writes
// one HTML file that opens in any browser without a network: an SVG map of the tour with the
// stations in route order, their 10 m arrival circles, the waypoints and the planned legs; the
// walked track coloured by timer state with the GPS fixes; per station the arrival time, the
// nearest approach, the time spent and how its activity ended; the photos in the data folder;
// the end screen's breakdown; a timeline of timer states and game events; and the log with a
// filter by level.

#include <filesystem>
#include <string>
#include <vector>

namespace rada {

class ScenarioRunner;

class RunRecorder {
 public:
  // Hooks onto the runner's frames; the runner must outlive the recorder's use of it.
  explicit RunRecorder(ScenarioRunner& runner);

  // The run is over; `failure` is its failure message, empty when it ran to its end.
  void Finish(const std::string& failure);
  // Writes the report; throws std::runtime_error when the file cannot be written.
  void WriteHtml(const std::filesystem::path& file) const;
  std::string Html() const;

  struct StationInfo {
    std::string name;
    std::vector<std::pair<double, double>> points;  // waypoints, then the station; degrees
    double arrivedAt = -1;                          // run seconds; -1 when never reached
    double leftAt = -1;
    double nearest = 1e300;  // metres from the walked track to the station's point
    std::pair<double, double> nearestFrom{0, 0};
    std::string ended;  // "ended", "skipped", "restarted, ended", ...; empty when never begun
  };
  struct TrackPoint {
    double time;
    double lat;
    double lon;
    std::string state;  // the timer's state then
  };
  struct LogEntry {
    double time;
    char level;  // 'I', 'W', 'E'
    std::string text;
  };

  const std::vector<StationInfo>& stations() const { return stations_; }

 private:
  void OnFrame();
  void ReadStations();
  void OnLine(const LogEntry& line);

  ScenarioRunner& runner_;
  double sceneStartedAt_ = -1;
  size_t logIndex_ = 0;
  int fixesSeen_ = 0;
  std::vector<StationInfo> stations_;
  bool haveMap_ = false;
  double mapCorners_[4] = {0, 0, 0, 0};  // south, west, north, east
  std::vector<TrackPoint> track_;
  std::vector<TrackPoint> fixes_;
  std::vector<LogEntry> log_;
  std::vector<LogEntry> events_;
  std::string state_ = "NavigatingSlow";
  int current_ = -1;  // index of the station being walked to or played
  std::vector<std::string> endScreen_;
  std::vector<std::filesystem::path> photos_;
  int penalty_ = 0;
  std::string failure_;
  double endTime_ = 0;
  bool finished_ = false;
};

}  // namespace rada
