#pragma once
// host/report owns the visual report of a run: what a run recorder follows frame by frame, and
// the self-contained HTML page made from it (`rada play --report FILE.html`).
//
// Follows a scenario run (any source: a scenario file, a GPX replay, the autopilot) and writes
// one HTML file that opens in any browser without a network: an SVG map of the tour with the
// stations in route order, their 10 m arrival circles, the waypoints and the planned legs; the
// walked track coloured by timer state with the GPS fixes, over the tour's map picture placed by
// its corner coordinates; per station the arrival time, the nearest approach, the time spent, how
// its activity ended and the pictures taken there; per leg the time, distance and speed; the
// conversations as a transcript; the photos this run took as small JPEG thumbnails linked to the
// full PNG in the gallery; the end screen's breakdown with each aspect's target; a timeline of
// timer states and game events; and the log with a filter by level.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/scenario/EndScreenReport.h"
#include "platform/scene/Assets.h"

namespace rada {

class ScenarioRunner;

class RunRecorder {
 public:
  // Hooks onto the runner's frames; the runner must outlive the recorder's use of it.
  explicit RunRecorder(ScenarioRunner& runner);

  // Photos larger than this are linked, not embedded (a full-screen photo is about 2 MB).
  static constexpr uint64_t kMaxPhotoBytes = 16u << 20;

  // The files the frame recorder writes, followed as the run goes so each is linked to the
  // station it shows; the vector must outlive the recorder's use of it.
  void FollowFrames(const std::vector<std::filesystem::path>* written) { frames_ = written; }

  // The run is over; `failure` is its failure message, empty when it ran to its end.
  void Finish(const std::string& failure);
  // Writes the report whole (a temporary file, synced, renamed); throws StorageError naming the
  // file and the reason when it cannot.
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

  // A photo or frame, and the station being walked to or played when it was taken.
  struct Picture {
    std::string name;  // "Toots/23.12.2026_15:20:00.png" for a photo, the file name for a frame
    std::filesystem::path path;
    double time = 0;
    int station = -1;
    std::string thumbnail;  // JPEG bytes; empty: not embedded, see note
    std::string note;
  };
  struct TranscriptLine {
    double time;
    int station;
    std::string speaker;
    std::string text;
  };

  const std::vector<StationInfo>& stations() const { return stations_; }
  const std::vector<Picture>& photos() const { return photos_; }

 private:
  void OnFrame();
  void ReadStations();
  void OnLine(const LogEntry& line);
  void FollowConversations();
  void LoadPhoto(Picture& photo) const;
  // "3 Pastoraat", or "before the first station".
  std::string StationName(int station) const;
  // Links to the photos and frames taken while a station was walked to or played.
  std::string PictureLinks(int station) const;
  // Metres walked along the track between two run times.
  double WalkedBetween(double from, double to) const;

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
  AssetRef<Sprite> mapPicture_;
  std::vector<Picture> photos_;
  size_t photosSeen_ = 0;
  const std::vector<std::filesystem::path>* frames_ = nullptr;
  std::vector<Picture> frameList_;
  std::vector<TranscriptLine> transcript_;
  std::map<const void*, int> lineShown_;
  double conversationsOf_ =
      -1;  // the scene start lineShown_ belongs to  // by dialogue component: the index of its line last written
  std::vector<EndScreenReport::Aspect> aspects_;
  int penalty_ = 0;
  std::string failure_;
  double endTime_ = 0;
  bool finished_ = false;
};

}  // namespace rada
