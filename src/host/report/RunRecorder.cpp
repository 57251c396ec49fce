/*
 * Watches a scenario run and turns it into one HTML page of map, tables, photos, timeline and log.
 * The runner's frame event drives OnFrame, which gathers new log lines, pictures, spoken lines and
 * positions into member lists and ties them to current_, the index of the station in hand. Finish
 * takes a last look, reads the end screen and loads the photos; Html then only formats what was
 * gathered, so Finish has to come before WriteHtml. Times are seconds of the run, and a negative
 * arrival or leaving time means it has not happened.
 */
#include "host/report/RunRecorder.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "activities/DialogueController.h"
#include "host/device/Device.h"
#include "host/device/Geo.h"
#include "loader/AssetDecoder.h"
#include "loader/ImageDecoder.h"
#include "host/report/Thumbnail.h"
#include "host/scenario/EndScreenReport.h"
#include "host/scenario/ScenarioRunner.h"
#include "navigation/UserPositionController.h"
#include "platform/device/WholeFile.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"
#include "tour/GameEventHandler.h"
#include "tour/LocationNavigationHandler.h"
#include "tour/Timer.h"

namespace rada {

namespace fs = std::filesystem;

namespace {

// Escapes text for element content and double-quoted attributes; a single quote passes unchanged,
// so the result does not fit a single-quoted attribute. One pass over the source keeps the
// ampersand of an entity just written from being escaped again.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A file's address for a link: file:// and the absolute path, with every byte outside the
// unreserved set percent-encoded (photo names hold colons).
std::string FileUrl(const fs::path& path) {
  // With an error_code a failed lookup does not throw; the link is then made from the path as it
  // was given.
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  std::string out = "file://";
  // unsigned char keeps bytes above 127 non-negative, as isalnum requires. A UTF-8 letter is
  // encoded byte by byte: õ becomes %C3%B5, and a colon %3A.
  for (unsigned char c : (ec ? path : absolute).string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

// Opens `name` in the open folder `folder` without following a link; -1 when it cannot.
int OpenNoLink(int folder, const std::string& name, int flags) {
  // O_NOFOLLOW refuses a link only in the last part of a name, which is why LoadPhoto goes down
  // one folder at a time. No file mode is passed, so `flags` must not ask for O_CREAT.
  return ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
}

// Packs three bytes into 24 bits and writes them as four 6-bit letters; one or two bytes left over
// are padded with = to four characters. "M" gives "TQ==" and "Ma" gives "TWE=". The uint8_t casts
// matter: a negative char would spread its sign bits over the other bytes.
std::string Base64(const std::string& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Written as i + 2 < size because size() - 2 would wrap round to a huge number for input shorter
  // than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t n = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                       static_cast<uint8_t>(bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  if (i + 1 == bytes.size()) {
    const uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const uint32_t n = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

// Hours, minutes and whole seconds, rounded down: 3725.9 gives 1:02:05. Hours do not wrap after
// 24. A negative time, the mark for something that did not happen, gives a dash.
std::string Clock(double seconds) {
  if (seconds < 0) return "–";
  const long long s = static_cast<long long>(std::floor(seconds));
  return fmt::format("{}:{:02}:{:02}", s / 3600, (s / 60) % 60, s % 60);
}

// The colour shared by the legend, the track and the timeline. The names are compared exactly with
// the text the timer logs; an empty or unknown state comes out grey.
const char* StateColour(const std::string& state) {
  if (state == "NavigatingSlow") return "#2b7bd6";
  if (state == "NavigatingFast") return "#e0531f";
  if (state == "AtLocation") return "#2e9e4f";
  if (state == "InGame") return "#9b3fc2";
  return "#777777";
}

// The legend's entries in display order. A state added here needs its colour in StateColour too,
// or it shows grey.
constexpr const char* kStates[] = {"NavigatingSlow", "NavigatingFast", "AtLocation", "InGame"};
// Used only to draw circles; whether a station was reached is taken from the log in OnLine.
constexpr double kArrivalRadius = 10;  // metres

// rfind from position 0 can match only at the start, so a long line is not searched through.
bool StartsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// The handler captures this and the runner is held by reference: the recorder has to stay alive at
// the same address while the runner raises frames, and the runner has to outlive the recorder's
// use of it.
RunRecorder::RunRecorder(ScenarioRunner& runner) : runner_(runner) {
  runner_.onFrame.Add([this](ScenarioRunner&) { OnFrame(); });
}

// Fills in the stations and the map's corners, each once. The two are looked up separately, and
// OnFrame calls again on later frames until both are found, so a scene that gains them late is
// still read. Stations already read are kept when another scene starts.
void RunRecorder::ReadStations() {
  Scene& scene = runner_.scene();
  GameObject* gc = scene.FindWithTag("GameController");
  const GameEventHandler* events = gc != nullptr ? gc->GetComponent<GameEventHandler>() : nullptr;
  if (events != nullptr && stations_.empty()) {
    for (const LocationAR& l : events->_locationMap) {
      StationInfo s;
      s.name = ToString(l.location.locationSelection);
      // A station without coordinates is still added, with no points: current_ indexes stations_
      // by the order of _locationMap, so leaving one out would shift all that follow.
      if (l.location.coordinates) {
        for (const Vec2 p : *l.location.coordinates) {
          // Points are (latitude, longitude) pairs, and a point at exactly 0, 0 counts as unset.
          // The last one kept is the station itself; those before it are waypoints on the way
          // there.
          if (p.x != 0 || p.y != 0) s.points.emplace_back(p.x, p.y);
        }
      }
      stations_.push_back(std::move(s));
    }
  }
  if (!haveMap_) {
    for (const auto& o : scene.objects()) {
      const UserPositionController* map = o->GetComponent<UserPositionController>();
      if (map == nullptr) continue;
      // Set even when the object carries no Image: the report then draws the map's dashed outline
      // without a picture.
      haveMap_ = true;
      // The order is south, west, north, east; Html relies on these positions when it places the
      // picture.
      mapCorners_[0] = map->_leftBottomCoordinates.x;
      mapCorners_[1] = map->_leftBottomCoordinates.y;
      mapCorners_[2] = map->_rightTopCoordinates.x;
      mapCorners_[3] = map->_rightTopCoordinates.y;
      if (const Image* picture = o->GetComponent<Image>()) mapPicture_ = picture->sprite;
      break;
    }
  }
}

// Keeps the line for the log table, copies it to the events when its text is one of the known
// ones, and updates the timer state and the current station. The texts are matched word for word,
// so a changed log message drops out of the report without any error.
void RunRecorder::OnLine(const LogEntry& line) {
  log_.push_back(line);
  const std::string& t = line.text;
  const bool event = StartsWith(t, "Reached destination ") || StartsWith(t, "Detected a marker") ||
                     StartsWith(t, "Spawned a ") || t == "Skipping location" || t == "Restarting location activity" ||
                     StartsWith(t, "Activity ended at ") || t == "Navigate to next destination" ||
                     t == "User ended the game" || StartsWith(t, "Changing Timer state to ");
  if (event) events_.push_back(line);
  // 24 is the length of the prefix with its final space: "Changing Timer state to InGame" leaves
  // "InGame". Set before the station check, so the state is followed even when no station is
  // current.
  if (StartsWith(t, "Changing Timer state to ")) state_ = t.substr(24);
  StationInfo* s = current_ >= 0 && static_cast<size_t>(current_) < stations_.size()
                       ? &stations_[static_cast<size_t>(current_)]
                       : nullptr;
  if (s == nullptr) return;
  // Builds the activity column as a list, leaving out a word that would repeat the last one:
  // "restarted" then "ended" gives "restarted, ended", and a second "ended" changes nothing. The
  // length is compared first so that the subtraction for substr cannot wrap below zero.
  auto add = [&](const std::string& how) {
    if (s->ended.empty()) {
      s->ended = how;
    } else if (s->ended.size() < how.size() || s->ended.substr(s->ended.size() - how.size()) != how) {
      s->ended += ", " + how;
    }
  };
  // Only the first arrival counts; reaching the place again after a restart does not move the
  // time.
  if (StartsWith(t, "Reached destination ") && s->arrivedAt < 0) s->arrivedAt = line.time;
  if (t == "Skipping location") add("skipped");
  if (t == "Restarting location activity") add("restarted");
  // A skipped station's activity can log its end as well; once "skipped" is in the list, "ended"
  // is not added.
  if (StartsWith(t, "Activity ended at ") && (s->ended.empty() || s->ended.find("skipped") == std::string::npos))
    add("ended");
  // Closes the last station's stay, since no later station comes along to do it in OnFrame.
  if (t == "User ended the game" && s->leftAt < 0) s->leftAt = line.time;
}

// One look at the run. Log lines are read before current_ is updated, so a line logged in the
// frame that moves on to the next station is credited to the station being left. Outside a running
// scene nothing is read.
void RunRecorder::OnFrame() {
  if (!runner_.running()) return;
  Scene& scene = runner_.scene();
  // A new start time means a new scene with its own log, so reading begins again at its first
  // line. Stations, track and the lists gathered so far stay.
  if (runner_.sceneStartedAt() != sceneStartedAt_) {
    sceneStartedAt_ = runner_.sceneStartedAt();
    logIndex_ = 0;
  }
  if (stations_.empty() || !haveMap_) ReadStations();
  const auto& lines = scene.log().lines();
  for (; logIndex_ < lines.size(); ++logIndex_) {
    const LogLine& l = lines[logIndex_];
    // A scene's log counts from that scene's start: a line at 2.5 s in a scene started at 10 s
    // becomes 12.5 s of the run.
    OnLine(LogEntry{sceneStartedAt_ + l.time, LogLevelLetter(l.level), l.text});
  }
  // The station being walked to or played.
  if (GameObject* gc = scene.FindWithTag("GameController")) {
    if (const auto* nav = gc->GetComponent<LocationNavigationHandler>()) {
      // The handler's index is one ahead of the place in stations_: 1 means stations_[0]. A 0
      // gives -1, which the next test ignores, so current_ keeps its value.
      const int index = nav->currentLocationIndex - 1;
      if (index != current_ && index >= 0) {
        if (current_ >= 0 && static_cast<size_t>(current_) < stations_.size()) {
          StationInfo& left = stations_[static_cast<size_t>(current_)];
          // A station that was never reached gets no leaving time here, and Html then leaves out
          // the leg that would start from it.
          if (left.arrivedAt >= 0 && left.leftAt < 0) left.leftAt = runner_.time();
        }
        current_ = index;
      }
    }
  }
  // Photos the gallery saved and frames the recorder wrote since the last frame.
  const std::vector<std::string>& saved = runner_.device().gallery.saved();
  // photosSeen_ marks how far the gallery's list has been read. A photo gets the time and station
  // of the frame that notices it; its file is opened only in Finish.
  for (; photosSeen_ < saved.size(); ++photosSeen_) {
    Picture p;
    p.name = saved[photosSeen_];
    p.path = runner_.device().gallery.root() / p.name;
    p.time = runner_.time();
    p.station = current_;
    photos_.push_back(std::move(p));
  }
  if (frames_ != nullptr) {
    // frameList_ grows by one entry for each path in *frames_, so its own size tells where to go
    // on.
    for (size_t i = frameList_.size(); i < frames_->size(); ++i) {
      Picture p;
      p.path = (*frames_)[i];
      p.name = p.path.filename().string();
      p.time = runner_.time();
      p.station = current_;
      frameList_.push_back(std::move(p));
    }
  }
  // Has to stand before the position code, whose early return would otherwise drop what is said
  // while the player has no position.
  FollowConversations();
  const SimLocationService& gps = runner_.device().location;
  const double lat = gps.playerLatitude();
  const double lon = gps.playerLongitude();
  // 0, 0 is taken as no position yet; a point there would stretch the map's frame across the
  // globe.
  if (lat == 0 && lon == 0) return;
  // A point is kept when the player is at least 2 m from the last kept point, or when the state
  // has changed. Small steps add up, since the distance is measured from the last kept point:
  // steps of 0.5 m in a line give a point at every fourth. Standing still adds nothing.
  const bool moved = track_.empty() || Metres({track_.back().lat, track_.back().lon}, {lat, lon}) >= 2 ||
                     track_.back().state != state_;
  if (moved) {
    track_.push_back(TrackPoint{runner_.time(), lat, lon, state_});
    for (StationInfo& s : stations_) {
      if (s.points.empty()) continue;
      // Measured to the station itself, not its waypoints, and only at kept track points, so the
      // nearest approach may read up to 2 m more than the walk's own.
      const double d = Metres({lat, lon}, {s.points.back().first, s.points.back().second});
      if (d < s.nearest) {
        s.nearest = d;
        s.nearestFrom = {lat, lon};
      }
    }
  }
  // The counter shows that a fix has come in since the last frame; when several have, only the
  // latest is kept.
  if (gps.fixesDelivered() != fixesSeen_) {
    fixesSeen_ = gps.fixesDelivered();
    const LocationFix f = gps.lastData();
    fixes_.push_back(TrackPoint{runner_.time(), f.latitude, f.longitude, state_});
  }
}

// Writes down each spoken line once, by remembering for each dialogue component the highest index
// already written. The keys are addresses, which mean nothing in another scene, so a scene change
// clears them.
void RunRecorder::FollowConversations() {
  if (runner_.sceneStartedAt() != conversationsOf_) {
    conversationsOf_ = runner_.sceneStartedAt();
    lineShown_.clear();
  }
  for (const auto& o : runner_.scene().objects()) {
    const DialogueController* d = o->GetComponent<DialogueController>();
    // An index outside the list means that no line is showing, so the component is passed over and
    // its remembered index stays.
    if (d == nullptr || d->_index < 0 || static_cast<size_t>(d->_index) >= d->_dialogues.size()) continue;
    auto [at, fresh] = lineShown_.try_emplace(d, -1);
    // A lower index than last seen: a new conversation on a component at the same address.
    if (!fresh && d->_index < at->second) at->second = -1;
    for (int i = at->second + 1; i <= d->_index; ++i) {
      const DialogueController::Dialogue& line = d->_dialogues[static_cast<size_t>(i)];
      if (line.text.empty()) continue;
      std::string speaker = o->name();
      // Objects made from a template carry "(Clone)" in their name: "Guide (Clone)" is cut to
      // "Guide " and then trimmed to "Guide".
      if (const auto clone = speaker.find("(Clone)"); clone != std::string::npos) speaker.erase(clone);
      while (!speaker.empty() && speaker.back() == ' ') speaker.pop_back();
      transcript_.push_back(
          TranscriptLine{runner_.time(), current_, line.isReplying ? "(the player)" : speaker, line.text});
    }
    at->second = d->_index;
  }
}

// Ends with either a thumbnail or a note saying why there is none. The note must be empty on
// entry, because a filled one is taken below as a failure. The photo is opened, checked and read
// through one descriptor, so a file swapped in under the same name meanwhile is not what gets
// read.
void RunRecorder::LoadPhoto(Picture& photo) const {
  // Only a regular file inside the gallery, reached without following a link at any step.
  const fs::path gallery = runner_.device().gallery.root();
  // Names are album/file. Without a slash both halves are the whole name, since npos + 1 wraps to
  // 0; a plain file then fails to open as the album folder and gets the note.
  const auto slash = photo.name.find('/');
  const std::string album = photo.name.substr(0, slash);
  const std::string file = photo.name.substr(slash + 1);
  // The folder above the gallery is opened in the ordinary way, links included; the rule against
  // links starts with the gallery folder itself. A gallery path without a parent is looked up in
  // the current folder.
  const fs::path dataFolder = gallery.has_parent_path() ? gallery.parent_path() : ".";
  const int data = ::open(dataFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Each open passes on -1 when the one before it failed, so a single test of fd covers the whole
  // chain and the loop below closes just the folders that were opened.
  const int galleryFd = data < 0 ? -1 : OpenNoLink(data, gallery.filename().string(), O_RDONLY | O_DIRECTORY);
  const int albumFd = galleryFd < 0 ? -1 : OpenNoLink(galleryFd, album, O_RDONLY | O_DIRECTORY);
  // O_NONBLOCK keeps the open from hanging on a named pipe that nobody writes to; fstat then turns
  // such a file away.
  const int fd = albumFd < 0 ? -1 : OpenNoLink(albumFd, file, O_RDONLY | O_NONBLOCK);
  for (int f : {data, galleryFd, albumFd}) {
    if (f >= 0) ::close(f);
  }
  if (fd < 0) {
    photo.note = "not embedded: it is no longer a file in the gallery";
    return;
  }
  struct stat st {};
  std::vector<uint8_t> bytes;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    photo.note = "not embedded: not a regular file";
  } else if (static_cast<uint64_t>(st.st_size) > kMaxPhotoBytes) {
    photo.note =
        fmt::format("not embedded: {} bytes, more than the {} MiB a photo may have", st.st_size, kMaxPhotoBytes >> 20);
  } else {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    // read may return less than was asked for or be interrupted by a signal, so it is repeated. If
    // the file has shrunk since fstat, a 0 ends the loop and the buffer is cut to what arrived.
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    bytes.resize(done);
  }
  ::close(fd);
  if (!photo.note.empty()) return;
  Sprite picture;
  std::string error;
  if (!ImageDecoder::IsPng(bytes)) {
    photo.note = "not embedded: not a PNG file";
    return;
  }
  if (!AssetDecoder::Default().DecodePicture(bytes, picture, error)) {
    photo.note = "not embedded: " + error;
    return;
  }
  constexpr int kThumbWidth = 180, kThumbHeight = 390, kQuality = 75;  // pixels; JPEG quality
  photo.thumbnail =
      JpegThumbnail(picture.pixels.data(), picture.width, picture.height, kThumbWidth, kThumbHeight, kQuality, error);
  if (photo.thumbnail.empty()) photo.note = "not embedded: " + error;
}

// Numbers count from 1 in the report: index 2 gives "3" and the third station's name. An index
// outside the list, such as -1, stands for the time before any station.
std::string RunRecorder::StationName(int station) const {
  if (station < 0 || static_cast<size_t>(station) >= stations_.size()) return "before the first station";
  return fmt::format("{} {}", station + 1, stations_[static_cast<size_t>(station)].name);
}

// A photo links to its figure further down the page, a frame to its file on disk. The number in
// #photo-N is the place in the whole of photos_, not among this station's, and has to match the
// figure ids Html writes.
std::string RunRecorder::PictureLinks(int station) const {
  std::string out;
  for (size_t i = 0; i < photos_.size(); ++i) {
    if (photos_[i].station != station) continue;
    out += fmt::format("{}<a class=\"photo-link\" href=\"#photo-{}\">photo {}</a>", out.empty() ? "" : " ", i + 1,
                       Escape(photos_[i].name));
  }
  for (const Picture& f : frameList_) {
    if (f.station != station) continue;
    out += fmt::format("{}<a class=\"frame-link\" href=\"{}\">{}</a>", out.empty() ? "" : " ", Escape(FileUrl(f.path)),
                       Escape(f.name));
  }
  return out.empty() ? "–" : out;
}

// Adds up the track's segments that overlap the time span; one that crosses an edge counts in
// full. With points at 0, 10 and 20 s, the span 12 to 20 takes the whole second segment and leaves
// out the first.
double RunRecorder::WalkedBetween(double from, double to) const {
  double metres = 0;
  for (size_t i = 1; i < track_.size(); ++i) {
    if (track_[i].time <= from || track_[i - 1].time >= to) continue;
    metres += Metres({track_[i - 1].lat, track_[i - 1].lon}, {track_[i].lat, track_[i].lon});
  }
  return metres;
}

// Closes the record. The extra OnFrame picks up lines, photos and movement that came after the
// last frame event; it does nothing if the runner has stopped, in which case the end screen and
// penalty are not read either.
void RunRecorder::Finish(const std::string& failure) {
  OnFrame();
  finished_ = true;
  failure_ = failure;
  endTime_ = runner_.time();
  if (runner_.running()) {
    if (const std::optional<EndScreenReport> end = ReadEndScreen(runner_.scene())) {
      aspects_ = end->aspects;
      endScreen_ = end->texts;
    }
    if (GameObject* gc = runner_.scene().FindWithTag("GameController")) {
      if (const Timer* t = gc->GetComponent<Timer>()) penalty_ = t->_penalty;
    }
  }
  // The station where the run stopped has no later station to end its stay, so its time runs to
  // the end of the run.
  for (StationInfo& s : stations_) {
    if (s.arrivedAt >= 0 && s.leftAt < 0) s.leftAt = endTime_;
  }
  // Photos are read once, here, so that Html can stay const and needs no access to the gallery's
  // files.
  for (Picture& p : photos_) LoadPhoto(p);
}

// The page is built whole before WriteWholeFile is called, so an error while building it leaves an
// earlier report at this path as it was.
void RunRecorder::WriteHtml(const fs::path& file) const {
  WriteWholeFile(file.string(), Html(), WholeFileOptions{.replace = true, .syncFolder = false});
}

// Builds the page as one string, section by section, from the gathered lists alone. The map's
// scale is worked out first because every map element is placed through X and Y. Photos and the
// map picture are embedded as data, while recorder frames are only linked.
std::string RunRecorder::Html() const {
  // ---- The map's frame: every station, the track and the map picture's corners ----
  double south = 90, north = -90, west = 180, east = -180;
  auto include = [&](double lat, double lon) {
    south = std::min(south, lat);
    north = std::max(north, lat);
    west = std::min(west, lon);
    east = std::max(east, lon);
  };
  for (const StationInfo& s : stations_) {
    for (const auto& [lat, lon] : s.points) include(lat, lon);
  }
  for (const TrackPoint& p : track_) include(p.lat, p.lon);
  // The limits start inside out, so south is still above north only when there was no point at
  // all; the map is then an empty one around 0, 0.
  if (south > north) {
    south = north = west = east = 0;
  }
  const double midLat = (south + north) / 2;
  // A flat projection, close enough over a walk's distance: degrees of longitude shrink with the
  // cosine of the latitude, so at 60° one is 55,660 m, half of that at the equator.
  const double kx = std::cos(midLat * 0.017453292519943295) * 111320.0;  // metres per degree of longitude
  const double ky = 110540.0;                                            // metres per degree of latitude
  // At least 50 m each way, so a single point does not lead to a division by zero; the factor 1.1
  // leaves a margin of 5% on each side.
  const double widthM = std::max(50.0, (east - west) * kx) * 1.1;
  const double heightM = std::max(50.0, (north - south) * ky) * 1.1;
  constexpr double kMapWidth = 900;
  // Fits the map into 900 pixels of width or 1200 of height, whichever is reached first. An area
  // of 300 by 1200 m gives max(300, 900), so 1 pixel per metre and a map of 500 by 1240 with the
  // added room.
  const double scale = kMapWidth / std::max(widthM, heightM * 0.75);  // pixels per metre
  const double mapW = widthM * scale + 200;                           // room for the names on the right
  const double mapH = heightM * scale + 40;
  const double cx = (west + east) / 2;
  const double cy = (south + north) / 2;
  // Centred 80 pixels left of the middle, which leaves 20 pixels free on the left and 180 on the
  // right for station names.
  auto X = [&](double lon) { return (mapW - 160) / 2 + (lon - cx) * kx * scale; };
  // SVG's y grows downwards, so north has to be subtracted.
  auto Y = [&](double lat) { return mapH / 2 - (lat - cy) * ky * scale; };

  std::string h;
  h.reserve(1 << 20);
  h += "<!DOCTYPE html>\n<html lang=\"et\">\n<head>\n<meta charset=\"utf-8\">\n<title>rada: run report</title>\n";
  h += R"(<style>
body{font-family:DejaVu Sans,Arial,sans-serif;margin:16px;color:#222;background:#fafafa}
h1{font-size:20px}h2{font-size:16px;margin-top:24px}
table{border-collapse:collapse;font-size:13px}td,th{border:1px solid #ccc;padding:3px 6px;text-align:left}
th{background:#eee}.W td{background:#fff6d5}.E td{background:#fde0dc}
#map{background:#fff;border:1px solid #bbb}.legend span{display:inline-block;width:14px;height:8px;margin:0 4px 0 12px}
.photos{display:flex;flex-wrap:wrap}.photos figure{margin:4px 12px 4px 0;font-size:12px}
.photos img{max-width:220px;border:1px solid #ccc}.failure{color:#b00020;font-weight:bold}
</style>
</head>
<body>
<h1>Run report</h1>
)";
  h += fmt::format("<p id=\"summary\">{} of simulated time, {} stations, {} GPS fixes.</p>\n", Clock(endTime_),
                   stations_.size(), fixes_.size());
  if (!failure_.empty()) h += "<p class=\"failure\" id=\"failure\">The run failed: " + Escape(failure_) + "</p>\n";

  // ---- Map ----
  h += "<h2>Map</h2>\n<div class=\"legend\">";
  for (const char* s : kStates) h += fmt::format("<span style=\"background:{}\"></span>{}", StateColour(s), s);
  h += "</div>\n";
  h += fmt::format(
      "<svg id=\"map\" xmlns=\"http://www.w3.org/2000/svg\" width=\"{:.0f}\" height=\"{:.0f}\" "
      "viewBox=\"0 0 {:.0f} {:.0f}\">\n",
      mapW, mapH, mapW, mapH);
  if (haveMap_ && mapPicture_ && !mapPicture_->pixels.empty()) {
    // The tour's own map under the track, stretched between its corners' coordinates.
    std::string error;
    // If the picture cannot be encoded the map goes without it; the dashed outline below still
    // shows where it lies.
    const std::string jpeg =
        JpegThumbnail(mapPicture_->pixels.data(), mapPicture_->width, mapPicture_->height, 1200, 1200, 80, error);
    if (!jpeg.empty()) {
      h += fmt::format(
          "<image id=\"map-image\" x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" "
          "preserveAspectRatio=\"none\" opacity=\"0.75\" href=\"data:image/jpeg;base64,{}\"/>\n",
          X(mapCorners_[1]), Y(mapCorners_[2]), X(mapCorners_[3]) - X(mapCorners_[1]),
          Y(mapCorners_[0]) - Y(mapCorners_[2]), Base64(jpeg));
    }
  }
  if (haveMap_) {
    // SVG places a rectangle by its top left corner, here west and north; the height is south
    // minus north because y grows downwards.
    h += fmt::format(
        "<rect id=\"map-picture\" x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" "
        "fill=\"none\" stroke=\"#bbb\" stroke-dasharray=\"6 4\"/>\n",
        X(mapCorners_[1]), Y(mapCorners_[2]), X(mapCorners_[3]) - X(mapCorners_[1]),
        Y(mapCorners_[0]) - Y(mapCorners_[2]));
  }
  // Planned legs: from each station's point through the next one's waypoints.
  h += "<g id=\"legs\" fill=\"none\" stroke=\"#999\" stroke-width=\"1.5\" stroke-dasharray=\"4 3\">\n";
  // A leg needs a point at both ends; if either station has none, no line is drawn rather than one
  // to a made-up place.
  for (size_t i = 1; i < stations_.size(); ++i) {
    if (stations_[i - 1].points.empty() || stations_[i].points.empty()) continue;
    std::string pts =
        fmt::format("{:.1f},{:.1f}", X(stations_[i - 1].points.back().second), Y(stations_[i - 1].points.back().first));
    for (const auto& [lat, lon] : stations_[i].points) pts += fmt::format(" {:.1f},{:.1f}", X(lon), Y(lat));
    h += "<polyline class=\"leg\" points=\"" + pts + "\"/>\n";
  }
  h += "</g>\n<g id=\"track\" fill=\"none\" stroke-width=\"3\" stroke-linecap=\"round\">\n";
  // Cuts the track into stretches of one state, i up to but not including j, each drawn in its
  // colour. With states A, A, B the first line runs through all three points and the last point
  // forms a stretch of its own. j moves at least one step, so the loop ends.
  for (size_t i = 0; i < track_.size();) {
    size_t j = i;
    std::string pts;
    while (j < track_.size() && track_[j].state == track_[i].state) {
      pts += fmt::format("{}{:.1f},{:.1f}", pts.empty() ? "" : " ", X(track_[j].lon), Y(track_[j].lat));
      ++j;
    }
    // Segments join: the next one starts where this one ended.
    if (j < track_.size()) pts += fmt::format(" {:.1f},{:.1f}", X(track_[j].lon), Y(track_[j].lat));
    // A state held while standing still (at a station, in a game) is a dot where the player stood.
    if (j == i + 1) {
      h += fmt::format("<circle class=\"track-stop {}\" cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"4\" fill=\"{}\"/>\n",
                       track_[i].state, X(track_[i].lon), Y(track_[i].lat), StateColour(track_[i].state));
    }
    h += fmt::format("<polyline class=\"track {}\" data-state=\"{}\" stroke=\"{}\" points=\"{}\"/>\n", track_[i].state,
                     track_[i].state, StateColour(track_[i].state), pts);
    i = j;
  }
  h += "</g>\n<g id=\"fixes\">\n";
  for (const TrackPoint& f : fixes_) {
    h += fmt::format("<circle class=\"fix\" cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"1.2\" fill=\"#111\" opacity=\"0.35\"/>\n",
                     X(f.lon), Y(f.lat));
  }
  h += "</g>\n<g id=\"stations\">\n";
  for (size_t i = 0; i < stations_.size(); ++i) {
    const StationInfo& s = stations_[i];
    // A station without points cannot be drawn; it still has its row in the table.
    if (s.points.empty()) continue;
    const auto [lat, lon] = s.points.back();
    h += fmt::format("<g class=\"station\" data-number=\"{}\" data-name=\"{}\">\n", i + 1, Escape(s.name));
    // All points but the last are waypoints. Their circles, like the station's, are to scale but
    // at least 2 pixels in radius, so they stay visible on a long route.
    for (size_t w = 0; w + 1 < s.points.size(); ++w) {
      h += fmt::format(
          "<circle class=\"waypoint\" cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"{:.1f}\" fill=\"none\" stroke=\"#888\"/>\n",
          X(s.points[w].second), Y(s.points[w].first), std::max(2.0, kArrivalRadius * scale));
    }
    h += fmt::format(
        "<circle class=\"arrival\" cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"{:.2f}\" fill=\"#f5c400\" "
        "fill-opacity=\"0.35\" stroke=\"#a07d00\"/>\n",
        X(lon), Y(lat), std::max(2.0, kArrivalRadius * scale));
    h += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"13\" font-weight=\"bold\">{} {}</text>\n", X(lon) + 8,
                     Y(lat) - 6, i + 1, Escape(s.name));
    // A station the walk headed for but never reached shows how near the walk came.
    if (s.arrivedAt < 0 && s.nearest < 1e299 && static_cast<int>(i) <= current_) {
      h += fmt::format(
          "<line class=\"nearest\" x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" "
          "stroke=\"#b00020\" stroke-dasharray=\"3 3\"/>\n",
          X(s.nearestFrom.second), Y(s.nearestFrom.first), X(lon), Y(lat));
      h += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"11\" fill=\"#b00020\">nearest {:.0f} m</text>\n",
                       X(lon) + 8, Y(lat) + 12, s.nearest);
    }
    h += "</g>\n";
  }
  h += "</g>\n</svg>\n";

  // ---- Stations ----
  h += "<h2>Stations</h2>\n<table id=\"stations-table\">\n<tr><th>#</th><th>Station</th><th>Arrival</th>"
       "<th>Nearest approach</th><th>Time spent</th><th>Activity</th><th>Pictures</th></tr>\n";
  for (size_t i = 0; i < stations_.size(); ++i) {
    const StationInfo& s = stations_[i];
    // Needs both times; otherwise the cell shows a dash and its data-seconds is -1, which a reader
    // of the attribute can tell from a stay of 0 s.
    const bool spent = s.arrivedAt >= 0 && s.leftAt >= 0;
    h += fmt::format(
        "<tr class=\"station-row\" data-name=\"{}\"><td>{}</td><td class=\"name\">{}</td><td class=\"arrival\" "
        "data-seconds=\"{:.3f}\">{}</td><td class=\"nearest\">{}</td><td class=\"spent\" data-seconds=\"{:.3f}\">{}"
        "</td><td class=\"ended\">{}</td><td class=\"pictures\">{}</td></tr>\n",
        Escape(s.name), i + 1, Escape(s.name), s.arrivedAt, s.arrivedAt >= 0 ? Clock(s.arrivedAt) : "not reached",
        s.nearest < 1e299 ? fmt::format("{:.0f} m", s.nearest) : "–", spent ? s.leftAt - s.arrivedAt : -1.0,
        spent ? fmt::format("{:.0f} s", s.leftAt - s.arrivedAt) : "–", Escape(s.ended.empty() ? "–" : s.ended),
        PictureLinks(static_cast<int>(i)));
  }
  h += "</table>\n";
  h += "<p id=\"station-time-note\">Time spent counts from the arrival at a station until the walk to the next one "
       "begins; the timer's AtLocation time counts only while its state is AtLocation, not the time in a station's "
       "game (InGame) or the moments before the state changes, so the two differ.</p>\n";

  // ---- Legs ----
  h += "<h2>Legs</h2>\n<table id=\"legs-table\">\n<tr><th>#</th><th>To</th><th>Time</th><th>Distance</th>"
       "<th>Speed</th></tr>\n";
  for (size_t i = 0; i < stations_.size(); ++i) {
    const StationInfo& s = stations_[i];
    // A leg runs from leaving the station before (the run's start for the first) to arriving.
    const double from = i == 0 ? (track_.empty() ? 0.0 : track_.front().time) : stations_[i - 1].leftAt;
    // No row for a station not reached, nor when the station before has no leaving time to start
    // from, as when it was passed without an arrival.
    if (s.arrivedAt < 0 || from < 0 || s.arrivedAt < from) continue;
    const double seconds = s.arrivedAt - from;
    // Distance is measured along the recorded track, not the planned line, so detours count: 300 m
    // in 200 s gives 1.50 m/s, or 5.4 km/h.
    const double metres = WalkedBetween(from, s.arrivedAt);
    h += fmt::format(
        "<tr class=\"leg-row\" data-name=\"{}\"><td>{}</td><td>{}</td><td class=\"time\" data-seconds=\"{:.3f}\">{}"
        "</td><td class=\"distance\" data-metres=\"{:.1f}\">{:.0f} m</td><td class=\"speed\">{}</td></tr>\n",
        Escape(s.name), i + 1, Escape(s.name), seconds, Clock(seconds), metres, metres,
        // Under a second (the start point, where the run begins) gives no speed worth a figure.
        seconds >= 1 ? fmt::format("{:.2f} m/s ({:.1f} km/h)", metres / seconds, metres / seconds * 3.6) : "–");
  }
  h += "</table>\n";

  // ---- Conversations ----
  h += "<h2>Conversations</h2>\n<table id=\"transcript\">\n<tr><th>Time</th><th>Station</th><th>Speaker</th>"
       "<th>Line</th></tr>\n";
  if (transcript_.empty()) h += "<tr><td colspan=\"4\">No conversation was held.</td></tr>\n";
  for (const TranscriptLine& l : transcript_) {
    h += fmt::format(
        "<tr class=\"line\"><td>{}</td><td>{}</td><td class=\"speaker\">{}</td><td class=\"text\">{}</td></tr>\n",
        Clock(l.time), Escape(StationName(l.station)), Escape(l.speaker), Escape(l.text));
  }
  h += "</table>\n";

  // ---- Photos ----
  h += fmt::format(
      "<h2>Photos</h2>\n<p>The photos this run took, each linked to its file in the gallery; files over {} MiB, "
      "not a regular file or not a PNG are listed, not embedded.</p>\n<div class=\"photos\" id=\"photos\">\n",
      kMaxPhotoBytes >> 20);
  if (photos_.empty()) h += "<p>No photos were taken.</p>\n";
  // Every photo gets a figure, with the thumbnail or just its name, so the numbers in PictureLinks
  // hold even for photos that could not be loaded; the note under it says why.
  for (size_t i = 0; i < photos_.size(); ++i) {
    const Picture& p = photos_[i];
    h += fmt::format("<figure id=\"photo-{}\"><a href=\"{}\">", i + 1, Escape(FileUrl(p.path)));
    if (!p.thumbnail.empty()) {
      h += "<img alt=\"" + Escape(p.name) + "\" src=\"data:image/jpeg;base64," + Base64(p.thumbnail) + "\">";
    } else {
      h += Escape(p.name);
    }
    h += fmt::format("</a><figcaption>{}<br>{} at {}{}</figcaption></figure>\n", Escape(p.name),
                     Escape(StationName(p.station)), Clock(p.time), p.note.empty() ? "" : "<br>" + Escape(p.note));
  }
  h += "</div>\n";

  // ---- End screen ----
  h += "<h2>End screen</h2>\n<ul id=\"end-screen\">\n";
  if (endScreen_.empty()) h += "<li>The end screen was not reached.</li>\n";
  for (const std::string& l : endScreen_) h += "<li>" + Escape(l) + "</li>\n";
  for (const EndScreenReport::Aspect& a : aspects_) {
    // A positive aspect earns points for more time, the others for less. With bounds of 60 and 300
    // s, a positive one reads "none at 60 s or less, all at 300 s or more", and the others the
    // reverse. Equal bounds leave no range to describe.
    const std::string target =
        a.maxTime == a.minTime ? "no target range: no points"
        : a.isPositive ? fmt::format("target: none at {:.0f} s or less, all at {:.0f} s or more", a.minTime, a.maxTime)
                       : fmt::format("target: all at {:.0f} s or less, none at {:.0f} s or more", a.minTime, a.maxTime);
    h += fmt::format("<li class=\"aspect\" data-name=\"{}\">{}: {} of {} points ({:.3f} s); {}</li>\n", a.name, a.name,
                     a.points, a.totalPoints, a.seconds, target);
  }
  // Shown only with the end screen's texts, even if a penalty was read from the timer.
  if (!endScreen_.empty()) h += fmt::format("<li>Penalty for skipped stations: {} points</li>\n", penalty_);
  h += "</ul>\n";

  // ---- Timeline ----
  h += "<h2>Timeline</h2>\n";
  // At least one second, so a run that ended at 0 does not divide by zero.
  const double span = std::max(1.0, endTime_);
  constexpr double kTimelineWidth = 900;
  h += fmt::format("<svg id=\"timeline\" xmlns=\"http://www.w3.org/2000/svg\" width=\"{:.0f}\" height=\"60\">\n",
                   kTimelineWidth + 20);
  {
    // Until the first logged change the state is taken to be NavigatingSlow.
    double from = 0;
    std::string state = "NavigatingSlow";
    // Draws the current state from `from` to `to`. In a run of 600 s, a change at 150 s ends a bar
    // that starts at x 10 and is 225 wide. Empty stretches are left out, as when the first change
    // comes at 0.
    auto bar = [&](double to) {
      if (to <= from) return;
      h += fmt::format(
          "<rect class=\"state {}\" x=\"{:.1f}\" y=\"10\" width=\"{:.1f}\" height=\"20\" fill=\"{}\">"
          "<title>{} {}–{}</title></rect>\n",
          state, 10 + from / span * kTimelineWidth, (to - from) / span * kTimelineWidth, StateColour(state), state,
          Clock(from), Clock(to));
    };
    for (const LogEntry& e : events_) {
      if (!StartsWith(e.text, "Changing Timer state to ")) continue;
      bar(e.time);
      from = e.time;
      state = e.text.substr(24);
    }
    // The loop draws a bar only when the next change ends it, so the last state is closed here at
    // the run's end.
    bar(endTime_);
    // A second pass, so that the arrival marks lie on top of the bars.
    for (const LogEntry& e : events_) {
      if (!StartsWith(e.text, "Reached destination ")) continue;
      const double x = 10 + e.time / span * kTimelineWidth;
      h += fmt::format(
          "<line x1=\"{:.1f}\" y1=\"5\" x2=\"{:.1f}\" y2=\"35\" stroke=\"#000\"><title>{} {}</title>"
          "</line>\n",
          x, x, Clock(e.time), Escape(e.text));
    }
    h += fmt::format(
        "<text x=\"10\" y=\"50\" font-size=\"11\">0:00:00</text><text x=\"{:.0f}\" y=\"50\" "
        "font-size=\"11\" text-anchor=\"end\">{}</text>\n",
        kTimelineWidth + 10, Clock(endTime_));
  }
  h += "</svg>\n<table id=\"events\">\n<tr><th>Time</th><th>Event</th></tr>\n";
  for (const LogEntry& e : events_) h += "<tr><td>" + Clock(e.time) + "</td><td>" + Escape(e.text) + "</td></tr>\n";
  h += "</table>\n";

  // ---- Log ----
  h += "<h2>Log</h2>\n<p><label>Level: <select id=\"level-filter\"><option value=\"I\">all</option>"
       "<option value=\"W\">warnings and errors</option><option value=\"E\">errors</option></select></label> "
       "<span id=\"log-count\"></span></p>\n<table id=\"log\">\n<tr><th>Time</th><th>Level</th><th>Text</th></tr>\n";
  // The level letter serves twice: as the row's class it picks the W or E background, and as
  // data-level it is what the filter script compares.
  for (const LogEntry& e : log_) {
    h += fmt::format("<tr class=\"{}\" data-level=\"{}\"><td>{:.3f}</td><td>{}</td><td>{}</td></tr>\n", e.level,
                     e.level, e.time, e.level, Escape(e.text));
  }
  h += "</table>\n";
  // The script finds its elements by the ids and classes written above (level-filter, log, map,
  // stations, track, photos, map-image), so renaming one there means changing it here. It also
  // must not contain a closing bracket followed directly by a double quote, which would end the
  // raw string.
  h += R"(<script>
(function () {
  var rank = {I: 0, W: 1, E: 2};
  var filter = document.getElementById('level-filter');
  function apply() {
    var min = rank[filter.value];
    var rows = document.querySelectorAll('#log tr[data-level]');
    var shown = 0;
    for (var i = 0; i < rows.length; i++) {
      var on = rank[rows[i].getAttribute('data-level')] >= min;
      rows[i].style.display = on ? '' : 'none';
      if (on) shown++;
    }
    document.getElementById('log-count').textContent = shown + ' of ' + rows.length + ' lines';
  }
  filter.addEventListener('change', apply);
  apply();
  // What a reader can see of the map, for a quick look and for tests in a browser.
  var map = document.getElementById('map').getBoundingClientRect();
  var inside = function (r) {
    return r.width > 0 && r.left >= map.left - 1 && r.right <= map.right + 1 && r.top >= map.top - 1 &&
           r.bottom <= map.bottom + 1;
  };
  var seen = 0;
  var stations = document.querySelectorAll('#stations .station .arrival');
  for (var i = 0; i < stations.length; i++) if (inside(stations[i].getBoundingClientRect())) seen++;
  var track = 0;
  var parts = document.querySelectorAll('#track polyline');
  for (var j = 0; j < parts.length; j++) track += parts[j].getTotalLength();
  document.body.setAttribute('data-stations-shown', String(seen));
  document.body.setAttribute('data-track-length', String(Math.round(track)));
  // Pictures are decoded once the page has loaded: how many photos show, and the map picture's width.
  window.addEventListener('load', function () {
    var shownPhotos = 0;
    var photos = document.querySelectorAll('#photos img');
    for (var k = 0; k < photos.length; k++) if (photos[k].complete && photos[k].naturalWidth > 0) shownPhotos++;
    document.body.setAttribute('data-photos-shown', String(shownPhotos));
    var picture = document.getElementById('map-image');
    document.body.setAttribute('data-map-picture-width',
                               String(picture ? Math.round(picture.getBoundingClientRect().width) : 0));
  });
})();
</script>
</body>
</html>
)";
  return h;
}

}  // namespace rada
