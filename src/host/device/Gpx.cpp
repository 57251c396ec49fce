/*
 * Turns GPX text into checked track points or waypoints, and works out times and moved copies of a
 * track. A GpxReader first splits the XML into raw strings with byte offsets; the parse functions
 * then check the document element, read the numbers and turn offsets into line numbers for
 * messages. A bad coordinate ends the parse with an InputError, while an unreadable time only
 * leaves its point without one. Whether a track can run on its own clock is therefore decided
 * later, from the points.
 */
#include "host/device/Gpx.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "host/device/Geo.h"
#include "loader/InputFile.h"
#include "loader/Json.h"
#include "platform/Compat.h"
#include "platform/device/LocationService.h"
#include "platform/scene/Math.h"

namespace rada {

namespace {

// Line numbers of byte offsets. Asked in file order, as the track points come, it counts each
// line break once, so reading a long track stays linear.
class LineCounter {
 public:
  // Holds a view only, so the text must outlive the counter.
  explicit LineCounter(std::string_view text) : text_(text) {}
  int LineAt(ptrdiff_t offset) {
    if (offset < 0) return 1;
    const size_t end = std::min(static_cast<size_t>(offset), text_.size());
    // An offset before the last one starts the count again from the top: still right, but no
    // longer linear.
    if (end < at_) {
      at_ = 0;
      line_ = 1;
    }
    line_ += static_cast<int>(
        std::count(text_.begin() + static_cast<ptrdiff_t>(at_), text_.begin() + static_cast<ptrdiff_t>(end), '\n'));
    at_ = end;
    return line_;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;  // bytes counted so far
  int line_ = 1;   // the line at at_
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& message) {
  throw json::InputError(file + ":" + std::to_string(line) + ": " + message);
}

// The number must fill the whole text apart from white space and a leading '+', so "59.4N" is
// refused. The limits themselves are allowed. On false, `out` may already hold the refused number.
bool ReadDegrees(const std::optional<std::string>& value, double limit, double& out) {
  if (!value) return false;
  std::string_view text = *value;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = FromChars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out) && std::abs(out) <= limit;
}

// Takes exactly `digits` digits and removes them only on success. A further digit stays in `s`,
// where the caller's next Expect refuses it.
bool ReadInt(std::string_view& s, size_t digits, int& out) {
  if (s.size() < digits) return false;
  out = 0;
  for (size_t i = 0; i < digits; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  s.remove_prefix(digits);
  return true;
}

bool Expect(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day comes last.
  y -= m <= 2 ? 1 : 0;
  // Rounds down for negative years too, which keeps yoe within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the March-based year: 1 March gives 0, 29 February gives 337 + 28 = 365.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and 719468 lead from 1 March of year 0 to 1970-01-01. For that
  // date era is 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<double> ParseGpxTime(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadInt(s, 4, year) || !Expect(s, '-') || !ReadInt(s, 2, month) || !Expect(s, '-') || !ReadInt(s, 2, day) ||
      !Expect(s, 'T') || !ReadInt(s, 2, hour) || !Expect(s, ':') || !ReadInt(s, 2, minute) || !Expect(s, ':') ||
      !ReadInt(s, 2, second)) {
    return std::nullopt;
  }
  // Second 60 is let through, as a leap second is written; it gives the same value as second 0 of
  // the next minute.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  double fraction = 0;
  if (!s.empty() && s.front() == '.') {
    s.remove_prefix(1);
    double scale = 0.1;
    bool any = false;
    while (!s.empty() && s.front() >= '0' && s.front() <= '9') {
      fraction += (s.front() - '0') * scale;
      scale /= 10;
      s.remove_prefix(1);
      any = true;
    }
    // A '.' needs at least one digit after it.
    if (!any) return std::nullopt;
  }
  // Stays 0 for 'Z' and also when no zone is given, so such a time is read as UTC. An offset is
  // subtracted at the end: 12:00:00+03:00 is 09:00:00 UTC.
  int offsetSeconds = 0;
  if (!s.empty() && s.front() == 'Z') {
    s.remove_prefix(1);
  } else if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    const int sign = s.front() == '-' ? -1 : 1;
    s.remove_prefix(1);
    int oh = 0, om = 0;
    if (!ReadInt(s, 2, oh) || !Expect(s, ':') || !ReadInt(s, 2, om)) return std::nullopt;
    offsetSeconds = sign * (oh * 3600 + om * 60);
  }
  if (!s.empty()) return std::nullopt;
  const int64_t days = DaysFromCivil(year, month, day);
  return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds) + fraction;
}

// Equal neighbours are allowed as long as the whole track takes time: 5, 5, 6 passes, 5, 5, 5
// fails at the last comparison.
bool GpxTrack::HasUsableTimes() const {
  if (points.size() < 2) return false;
  for (size_t i = 0; i < points.size(); ++i) {
    if (!points[i].time) return false;
    if (i > 0 && *points[i].time < *points[i - 1].time) return false;
  }
  return *points.back().time > *points.front().time;
}

// An empty track gives null too, so null alone does not mean the times can be used. A single point
// with a time is returned itself. The pointer leads into `points` and lasts only until that vector
// changes.
const GpxPoint* GpxTrack::FirstUnusableTime() const {
  if (HasUsableTimes()) return nullptr;
  if (points.empty()) return nullptr;
  for (size_t i = 0; i < points.size(); ++i) {
    if (!points[i].time) return &points[i];
    if (i > 0 && *points[i].time < *points[i - 1].time) return &points[i];
  }
  return &points.back();
}

GpxTrack GpxTrack::MovedTo(double latitude, double longitude) const {
  GpxTrack moved = *this;
  if (points.empty()) return moved;
  const LatLon from{points.front().latitude, points.front().longitude};
  const LatLon to{latitude, longitude};
  for (GpxPoint& p : moved.points) {
    // Measured from the old first point, which `from` keeps while the copy is being changed. For
    // the first point the geodesic has length 0, so it lands on the target.
    const LatLon end = GeodesicEnd(to, GeodesicBetween(from, LatLon{p.latitude, p.longitude}));
    p.latitude = end.lat;
    p.longitude = end.lon;
  }
  return moved;
}

std::vector<double> GpxTrack::Offsets() const {
  std::vector<double> out;
  if (!HasUsableTimes()) return out;
  for (const GpxPoint& p : points) out.push_back(*p.time - *points.front().time);
  return out;
}

// Needs no timestamps. Legs are measured in 32-bit floats, latitude first, and divided by `speed`,
// which must be above 0.
std::vector<double> GpxTrack::WalkingOffsets(double speed) const {
  std::vector<double> out;
  double t = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0) {
      const Vec2 a(static_cast<float>(points[i - 1].latitude), static_cast<float>(points[i - 1].longitude));
      const Vec2 b(static_cast<float>(points[i].latitude), static_cast<float>(points[i].longitude));
      t += GroundDistanceMeters(a, b) / speed;
    }
    out.push_back(t);
  }
  return out;
}

namespace {

// Refuses what is not well-formed XML or not a GPX document.
void CheckGpxDocument(const GpxXml& xml, const std::string& file, LineCounter& lines) {
  // Comes before the check of the root, because after a parse error the root's name may be empty.
  if (!xml.error.empty()) Fail(file, lines.LineAt(xml.errorOffset), "malformed XML: " + xml.error);
  // Only the part after the colon is compared, so any prefix passes.
  const size_t colon = xml.root.find(':');
  if ((colon == std::string::npos ? std::string_view(xml.root) : std::string_view(xml.root).substr(colon + 1)) !=
      "gpx") {
    Fail(file, lines.LineAt(xml.rootOffset), "expected a <gpx> document, got <" + xml.root + ">");
  }
}

// Text of white space alone becomes empty, which lets a blank waypoint name count as a missing
// one.
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

}  // namespace

GpxTrack ParseGpx(std::string_view text, const std::string& file, const GpxReader& reader) {
  const GpxXml xml = reader.Read(text);
  LineCounter lines(text);
  CheckGpxDocument(xml, file, lines);
  GpxTrack track;
  track.file = file;
  for (const GpxXml::Point& pt : xml.points) {
    GpxPoint p;
    p.segment = pt.segment;
    p.line = lines.LineAt(pt.offset);
    if (!ReadDegrees(pt.lat, 90, p.latitude)) {
      Fail(file, p.line, "a track point needs lat, a number of degrees from -90 to 90");
    }
    if (!ReadDegrees(pt.lon, 180, p.longitude)) {
      Fail(file, p.line, "a track point needs lon, a number of degrees from -180 to 180");
    }
    // A time that cannot be read is no error here: the point stays without one, and
    // HasUsableTimes() then says false.
    if (pt.time) p.time = ParseGpxTime(*pt.time);
    track.points.push_back(p);
  }
  if (track.points.empty()) Fail(file, lines.LineAt(xml.rootOffset), "the GPX file has no track points");
  return track;
}

std::vector<GpxWaypoint> ParseGpxWaypoints(std::string_view text, const std::string& file, const GpxReader& reader) {
  const GpxXml xml = reader.Read(text);
  LineCounter lines(text);
  CheckGpxDocument(xml, file, lines);
  std::vector<GpxWaypoint> out;
  for (const GpxXml::Waypoint& w : xml.waypoints) {
    GpxWaypoint p;
    p.line = lines.LineAt(w.offset);
    if (!ReadDegrees(w.lat, 90, p.latitude))
      Fail(file, p.line, "a waypoint needs lat, a number of degrees from -90 to 90");
    if (!ReadDegrees(w.lon, 180, p.longitude)) {
      Fail(file, p.line, "a waypoint needs lon, a number of degrees from -180 to 180");
    }
    p.name = Trimmed(w.name.value_or(""));
    if (p.name.empty()) Fail(file, p.line, "a waypoint needs a <name>");
    p.description = Trimmed(w.desc.value_or(""));
    out.push_back(std::move(p));
  }
  if (out.empty()) Fail(file, lines.LineAt(xml.rootOffset), "the GPX file has no waypoints (<wpt>)");
  return out;
}

// The choice is made when the host is built, not while it runs.
const GpxReader& GpxReader::Default() {
#ifdef RADA_GPX_READER_RAPIDXML
  return Rapidxml();
#else
  return Pugixml();
#endif
}

// Points keep their line and segment number. A number that no point has gives an empty track, not
// an error.
GpxTrack GpxTrack::Segment(int n) const {
  GpxTrack part;
  part.file = file;
  for (const GpxPoint& p : points) {
    if (p.segment == n) part.points.push_back(p);
  }
  return part;
}

GpxTrack ReadGpx(const std::filesystem::path& path) {
  std::string text;
  const std::string failed = ReadInputFile(path, kGpxFileLimit, text);
  // An empty string from ReadInputFile means success. This one reason is put in words that name
  // GPX; the others are passed on as they are.
  if (failed == kCannotReadTheFile) throw GpxReadError(path.string() + ": cannot read the GPX file");
  if (!failed.empty()) throw GpxReadError(path.string() + ": " + failed);
  return ParseGpx(text, path.string());
}

}  // namespace rada
