#pragma once
// GPX 1.0 / 1.1 files: the track points of every track segment, in file order, with their
// timestamps when the file has them, for the scenario's `gpx` step; and the waypoints (<wpt>),
// the places a new tour is made from.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loader/Json.h"

namespace rada {

struct GpxPoint {
  double latitude = 0;         // degrees, -90 .. 90
  double longitude = 0;        // degrees, -180 .. 180
  std::optional<double> time;  // seconds since 1970-01-01 UTC
  int line = 0;                // where the point is in the file, for messages
  int segment = 0;             // its track segment, counted from 1 in file order
};

struct GpxTrack {
  std::string file;  // the name messages use
  std::vector<GpxPoint> points;

  // The track of segment `n` alone (counted from 1 in file order, empty segments included).
  GpxTrack Segment(int n) const;

  // Every point has a time, none is earlier than the one before, and the last is later than
  // the first: the track can be replayed on its own clock.
  bool HasUsableTimes() const;
  // The point that keeps the track from its own clock: the first without a time, the first
  // whose time is earlier than the one before it, or the last when the times never increase;
  // null when HasUsableTimes().
  const GpxPoint* FirstUnusableTime() const;
  // Seconds from the first point, by the file's clock; empty when !HasUsableTimes().
  std::vector<double> Offsets() const;
  // Seconds from the first point when walked at `speed` metres per second.
  std::vector<double> WalkingOffsets(double speed) const;

  // The same track with its first point at `start`: every point keeps its distance and bearing
  // from the first point on the WGS84 ellipsoid, so the walk keeps its shape, lengths and times
  // wherever it is moved (shifting the degrees instead would stretch east-west distances by the
  // ratio of the latitudes' cosines).
  GpxTrack MovedTo(double latitude, double longitude) const;
};

// One named place of a GPX file (<wpt>), in file order.
struct GpxWaypoint {
  double latitude = 0;      // degrees, -90 .. 90
  double longitude = 0;     // degrees, -180 .. 180
  std::string name;         // its <name>, white space at either end dropped
  std::string description;  // its <desc>, the same way; empty without one
  int line = 0;             // where the waypoint is in the file, for messages
};

// What a GPX document says as XML, before its numbers are read: the document element, every
// track point of every track segment and every waypoint, in file order. Offsets are bytes into
// the text.
struct GpxXml {
  std::string error;  // the XML parser's words when the text is not well-formed XML, else empty
  ptrdiff_t errorOffset = 0;
  std::string root;  // the document element's name, prefix included ("gpx:gpx"); empty: none
  ptrdiff_t rootOffset = 0;
  struct Point {
    ptrdiff_t offset = 0;
    int segment = 0;  // counted from 1 in file order, empty segments included
    std::optional<std::string> lat;
    std::optional<std::string> lon;
    std::optional<std::string> time;  // the text of its last <time> child
  };
  std::vector<Point> points;
  struct Waypoint {
    ptrdiff_t offset = 0;
    std::optional<std::string> lat;
    std::optional<std::string> lon;
    std::optional<std::string> name;  // the text of its first <name> child
    std::optional<std::string> desc;  // the text of its first <desc> child
  };
  std::vector<Waypoint> waypoints;  // the document element's <wpt> children
};

// The XML parser under ParseGpx: pugixml in the native build, the header-only rapidxml in the
// WebAssembly build. Both give the same points and the same lines in messages.
class GpxReader {
 public:
  virtual ~GpxReader() = default;
  virtual GpxXml Read(std::string_view text) const = 0;

  // The host holds the one it was built with (RADA_GPX_READER); the tests hold both.
  static const GpxReader& Pugixml();
  static const GpxReader& Rapidxml();
  // The one this build reads with (RADA_GPX_READER: pugixml or rapidxml).
  static const GpxReader& Default();
};

// Reads a GPX document. A document that is not well-formed XML, that is not GPX, whose track
// point lacks a valid lat or lon, or that has no track point at all, throws json::InputError
// "FILE:LINE: message".
GpxTrack ParseGpx(std::string_view text, const std::string& file, const GpxReader& reader = GpxReader::Default());

// The waypoints of a GPX document. A document that is not well-formed XML, that is not GPX,
// whose waypoint lacks a valid lat, lon or a name, or that has no waypoint at all, throws
// json::InputError "FILE:LINE: message".
std::vector<GpxWaypoint> ParseGpxWaypoints(std::string_view text, const std::string& file,
                                           const GpxReader& reader = GpxReader::Default());

// The GPX file itself could not be read (missing, not a regular file, over its size limit):
// "PATH: reason".
class GpxReadError : public json::InputError {
 public:
  using json::InputError::InputError;
};

// ParseGpx of the file's text; throws GpxReadError when the file cannot be read.
GpxTrack ReadGpx(const std::filesystem::path& path);

// "2014-08-22T16:48:52Z", with optional fractional seconds and a "+03:00"-style offset, as
// seconds since 1970-01-01 UTC; empty when the text is not such a time.
std::optional<double> ParseGpxTime(std::string_view text);

}  // namespace rada
