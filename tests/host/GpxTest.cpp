/*
 * Exercises GPX parsing, geodesic arithmetic and the scenario steps that move a simulated walker,
 * against recorded walks and small inline texts. The parsing tests compare points or the exact
 * error text, and the parameterised ones run once for each XML parser. The step tests go through
 * StepSession, whose Run turns one JSON step into an object and ticks it with the device and scene
 * on a simulated clock. Tests then look at that clock, the fixes delivered, the player's position
 * and the recorded failure. Clock, position and failure outlive a Run, so consecutive steps build
 * on each other.
 */
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "host/device/Device.h"
#include "host/device/Geo.h"
#include "host/device/Gpx.h"
#include "host/scenario/ScenarioSteps.h"
#include "loader/Json.h"
#include "navigation/CompassBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "support/TempFolder.h"
#include "tour/GameEventHandler.h"

namespace rada::test {
namespace {

const std::string kData = RADA_TEST_DATA;

// Turns the outcome into text, so a file that is wrongly accepted shows up as "no error" in the
// comparison. Exceptions other than json::InputError pass through and fail the test.
std::string ErrorOf(std::string_view text, const GpxReader& reader = GpxReader::Default()) {
  try {
    ParseGpx(text, "walk.gpx", reader);
  } catch (const json::InputError& e) {
    return e.what();
  }
  return "no error";
}

// Both XML parsers pass the same cases: pugixml, and rapidxml of the WebAssembly build.
class GpxReaders : public ::testing::TestWithParam<const GpxReader*> {};

// The name generator tells the readers apart by address, so it relies on each accessor returning
// the same object whenever it is called.
INSTANTIATE_TEST_SUITE_P(Readers, GpxReaders, ::testing::Values(&GpxReader::Pugixml(), &GpxReader::Rapidxml()),
                         [](const auto& info) {
                           return info.param == &GpxReader::Rapidxml() ? "Rapidxml" : "Pugixml";
                         });

TEST_P(GpxReaders, BadFilesNameFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case c : {
           Case{"<gpx>\n<trk><trkseg>\n<trkpt lat=\"1\" lon=\"2\">\n</trkseg></trk></gpx>",
                "walk.gpx:4: malformed XML: Start-end tags mismatch"},
           Case{"<gpx version=\"1.1\">\n<wpt lat=\"1\" lon=\"2\"/>\n</gpx>",
                "walk.gpx:1: the GPX file has no track points"},
           Case{"<kml/>", "walk.gpx:1: expected a <gpx> document, got <kml>"},
           Case{"<gpx><trk><trkseg>\n\n<trkpt lat=\"north\" lon=\"2\"/></trkseg></trk></gpx>",
                "walk.gpx:3: a track point needs lat, a number of degrees from -90 to 90"},
           Case{"<gpx><trk><trkseg>\n<trkpt lat=\"1\" lon=\"190\"/></trkseg></trk></gpx>",
                "walk.gpx:2: a track point needs lon, a number of degrees from -180 to 180"},
           Case{"<gpx><trk><trkseg>\n<trkpt lat=\"1\"/></trkseg></trk></gpx>",
                "walk.gpx:2: a track point needs lon, a number of degrees from -180 to 180"},
           Case{"", "walk.gpx:1: malformed XML: No document element found"},
           Case{"<gpx>\n<trk>\n<trkseg>\n<trkpt lat=\"1\" lon=\"2\"/>\n</trk>\n</trkseg>\n</gpx>",
                "walk.gpx:5: malformed XML: Start-end tags mismatch"},
           Case{"<?xml version=\"1.0\"?>\n<!-- a walk -->\n\n", "walk.gpx:4: malformed XML: No document element found"},
           // Prefixed names, CDATA and entities are read alike.
           Case{"<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\"><g:trk><g:trkseg>\n<g:trkpt lat=\"&#x34;5\" "
                "lon=\"2\"><g:time><![CDATA[2014-08-22T16:48:52Z]]></g:time></g:trkpt>\n<g:trkpt lat=\"1\" lon=\"x\"/>"
                "</g:trkseg></g:trk></g:gpx>",
                "walk.gpx:3: a track point needs lon, a number of degrees from -180 to 180"},
       }) {
    EXPECT_EQ(ErrorOf(c.text, *GetParam()), c.error) << c.text;
  }
  // A file that cannot be opened raises the same exception type as malformed content, so callers
  // need one handler for both.
  EXPECT_THROW(ReadGpx(kData + "/gpx/missing.gpx"), json::InputError);
}

// The recorded walks and every mangled form of one read alike by both parsers: the same points,
// times, lines and segments, or the same message.
TEST(GpxReaders, BothParsersReadTheRecordedTracksAlike) {
  // Flattens a result to one string, so tracks and error messages compare with a single equality.
  // Coordinates go through std::to_string, so differences beyond six decimals do not count. A
  // point without a time prints "-", which keeps it distinct from a time of 0.
  auto read = [](const std::string& text, const GpxReader& reader) -> std::string {
    try {
      const GpxTrack t = ParseGpx(text, "walk.gpx", reader);
      std::string out;
      for (const GpxPoint& p : t.points) {
        out += std::to_string(p.line) + " " + std::to_string(p.segment) + " " + std::to_string(p.latitude) + " " +
               std::to_string(p.longitude) + " " + (p.time ? std::to_string(*p.time) : "-") + "\n";
      }
      return out;
    } catch (const json::InputError& e) {
      return e.what();
    }
  };
  for (const char* name : {"visnjan.gpx", "Mojstrovka.gpx", "cerknicko-jezero.gpx", "palamuse-2-4.gpx"}) {
    // Binary mode keeps the bytes as stored, so both parsers count the same line ends.
    std::ifstream in(kData + "/gpx/" + name, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string whole = read(text, GpxReader::Pugixml());
    // Error messages begin with the file name, so its absence shows that the whole file parsed. A
    // recording that failed to open would give an empty text and be caught here too, instead of
    // making the two parsers agree on nothing.
    EXPECT_EQ(whole.find("walk.gpx:"), std::string::npos) << name << ": " << whole;
    EXPECT_EQ(read(text, GpxReader::Rapidxml()), whole) << name;
    // Cut every 97 bytes, inside text, tags, attributes and comments: both refuse at the same line.
    for (size_t cut = 100; cut < text.size(); cut += 97) {
      const std::string part = text.substr(0, cut);
      // Equality is asked for rather than failure, because a cut that falls after the closing
      // </gpx> leaves a complete document.
      EXPECT_EQ(read(part, GpxReader::Rapidxml()), read(part, GpxReader::Pugixml())) << name << " cut at " << cut;
    }
  }
}

// The places of a GPX file for a new tour: each waypoint's name and description, in file order,
// read alike by both parsers; a track's points and a route's are not places.
TEST_P(GpxReaders, WaypointsAreReadWithNameAndDescription) {
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
      "  <metadata><name>Tartu</name></metadata>\n"
      "  <wpt lat=\"58.3806\" lon=\"26.7251\">\n"
      "    <ele>40</ele><name> Raekoja plats </name><desc>Suudlevad &amp; \u00fcli\u00f5pilased</desc>\n"
      "  </wpt>\n"
      "  <trk><trkseg><trkpt lat=\"1\" lon=\"2\"><name>not a place</name></trkpt></trkseg></trk>\n"
      "  <rte><rtept lat=\"3\" lon=\"4\"><name>nor this</name></rtept></rte>\n"
      "  <wpt lat=\"58.3783\" lon=\"+26.7146\"><name><![CDATA[Toomem\u00e4gi]]></name></wpt>\n"
      "</gpx>\n";
  const std::vector<GpxWaypoint> places = ParseGpxWaypoints(text, "places.gpx", *GetParam());
  ASSERT_EQ(places.size(), 2u);
  // The spaces around the name in the file are trimmed.
  EXPECT_EQ(places[0].name, "Raekoja plats");
  EXPECT_EQ(places[0].description, "Suudlevad & \u00fcli\u00f5pilased");
  EXPECT_DOUBLE_EQ(places[0].latitude, 58.3806);
  EXPECT_DOUBLE_EQ(places[0].longitude, 26.7251);
  EXPECT_EQ(places[0].line, 4);
  EXPECT_EQ(places[1].name, "Toomem\u00e4gi");
  // A missing <desc> gives an empty description and is no error, whereas a missing name is refused
  // below.
  EXPECT_EQ(places[1].description, "");
  // The longitude is written "+26.7146", so a leading plus sign has to be accepted.
  EXPECT_DOUBLE_EQ(places[1].longitude, 26.7146);
  EXPECT_EQ(places[1].line, 9);

  // The counterpart of ErrorOf for waypoints, using the parser under test.
  auto error = [&](const std::string& gpx) {
    try {
      ParseGpxWaypoints(gpx, "places.gpx", *GetParam());
    } catch (const json::InputError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(error("<gpx>\n<trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>"),
            "places.gpx:1: the GPX file has no waypoints (<wpt>)");
  // Trimming leaves nothing of a name made of spaces, so it counts as missing.
  EXPECT_EQ(error("<gpx>\n\n<wpt lat=\"1\" lon=\"2\"><name>  </name></wpt></gpx>"),
            "places.gpx:3: a waypoint needs a <name>");
  EXPECT_EQ(error("<gpx>\n<wpt lat=\"91\" lon=\"2\"><name>A</name></wpt></gpx>"),
            "places.gpx:2: a waypoint needs lat, a number of degrees from -90 to 90");
  EXPECT_EQ(error("<gpx>\n<wpt lat=\"1\"><name>A</name></wpt></gpx>"),
            "places.gpx:2: a waypoint needs lon, a number of degrees from -180 to 180");
  EXPECT_EQ(error("<gpx>\n<wpt lat=\"1\" lon=\"2\"><name>A</name>\n</gpx>"),
            "places.gpx:3: malformed XML: Start-end tags mismatch");
}

// A forged file of nested elements is refused, not parsed by recursion until the stack ends.
TEST(GpxReaders, DeeplyNestedElementsAreRefusedByRapidxml) {
  std::string text = "<gpx>\n";
  for (int i = 0; i < 200000; ++i) text += "<a>";
  EXPECT_EQ(ErrorOf(text, GpxReader::Rapidxml()), "walk.gpx:2: malformed XML: elements nested deeper than 1000 levels");
}

TEST(Gpx, Times) {
  EXPECT_EQ(ParseGpxTime("1970-01-01T00:00:00Z"), 0.0);
  // 22 August 2014 is day 16304 after 1 January 1970, and 16:48:52 is 60532 seconds: 16304 * 86400
  // + 60532 = 1408726132.
  EXPECT_EQ(ParseGpxTime("2014-08-22T16:48:52Z"), 1408726132.0);
  // The zone offset is subtracted: 18:48:52.5 at +02:00 is 16:48:52.5 UTC, half a second after the
  // time above.
  EXPECT_EQ(ParseGpxTime("2014-08-22T18:48:52.5+02:00"), 1408726132.5);
  // A time with a space for the "T" and no zone gives no value, and neither does month 13. Neither
  // case throws.
  EXPECT_EQ(ParseGpxTime("2014-08-22 16:48:52"), std::nullopt);
  EXPECT_EQ(ParseGpxTime("2014-13-22T16:48:52Z"), std::nullopt);
}

TEST(Gpx, RecordedTracks) {
  const GpxTrack walk = ReadGpx(kData + "/gpx/visnjan.gpx");
  const GpxTrack lake = ReadGpx(kData + "/gpx/cerknicko-jezero.gpx");
  EXPECT_EQ(lake.points.size(), 296u);
  EXPECT_EQ(lake.points.back().segment, 8);
  // This count is asserted rather than expected because the lines below index into the points.
  ASSERT_EQ(walk.points.size(), 413u);
  EXPECT_TRUE(walk.HasUsableTimes());
  EXPECT_DOUBLE_EQ(walk.points.front().latitude, 45.273245);
  EXPECT_EQ(walk.points.front().line, 14);
  EXPECT_EQ(walk.points[1].line, 17);
  EXPECT_EQ(walk.points.back().line, 1250);
  EXPECT_GT(walk.Offsets().back(), 600);

  const GpxTrack hike = ReadGpx(kData + "/gpx/Mojstrovka.gpx");
  EXPECT_EQ(hike.points.size(), 184u);
  EXPECT_FALSE(hike.HasUsableTimes());  // one timestamp on every point
  // These offsets come from the distance between points at 1.4 m/s, not from timestamps. Two
  // points at the same place get equal offsets, so the loop accepts equality and rejects only a
  // step back.
  const std::vector<double> t = hike.WalkingOffsets(1.4);
  EXPECT_EQ(t.front(), 0);
  for (size_t i = 1; i < t.size(); ++i) ASSERT_GE(t[i], t[i - 1]);
}

// Runs steps against a scene with the simulated device, as the scenario runner does.
class StepSession : public Session {
 public:
  // The device is attached before a test adds its objects, so components created later find it in
  // place.
  StepSession() : device_(DeviceOptions{}) {
    device_.Attach(scene_);
    scene_.SetDesktopTest(false);
  }
  Scene& scene() override { return scene_; }
  bool running() const override { return true; }
  Device& device() override { return device_; }
  // Both folders are the test data folder, which is why the steps can name files as
  // "gpx/visnjan.gpx".
  const std::filesystem::path& directory() const override { return dir_; }
  const std::filesystem::path& dataDirectory() const override { return dir_; }
  // Simulated seconds added up by Run, independent of the real clock, so long walks finish quickly
  // and give repeatable times.
  double time() const override { return time_; }
  float frameTime() const override { return device_.frameTime(); }
  // Records the message and returns; it does not end the step. Run still waits for Tick to return
  // true, so a test has to check failure as well as the result of Run.
  void Fail(std::string message) override { failure = std::move(message); }
  void QuitApplication() override {}
  void StartApplication(const json::Value*) override {}
  size_t logMark() const override { return 0; }
  void SetLogMark(size_t) override {}

  // Runs one step to its end, frame by frame; false when it took longer than `limit` seconds.
  bool Run(std::string_view stepJson, double limit) {
    StepRegistry r;
    RegisterNavigationSteps(r);
    // The name given here is what error messages cite. The steps are written on one line, hence
    // the "scenario.json:1:" the tests look for.
    const json::Value v = json::Parse(stepJson, "scenario.json");
    // Just the first member is used, and its key selects the step. The object therefore must not
    // be empty, and the key must be one that RegisterNavigationSteps registers. The member lives
    // inside v, which has to outlast it.
    const json::Member& m = v.AsObject().front();
    const StepSource src{m.key, v, *m.value, dir_};
    std::unique_ptr<ScenarioStep> step = (*r.Find(m.key))(src);
    // The limit counts from the present time, not from zero, because the clock carries on from
    // earlier runs.
    const double end = time_ + limit;
    while (time_ < end) {
      // The step ticks first, so it moves the walker before the device and scene work through the
      // frame, and a step that is done at once costs no time. The clock advances last, so
      // everything within a frame sees the same time.
      if (step->Tick(*this)) return true;
      device_.BeforeFrame(scene_, frameTime());
      scene_.Tick(frameTime());
      device_.AfterFrame(scene_);
      time_ += frameTime();
    }
    return false;
  }

  // Keeps the latest message and is not cleared by Run.
  std::string failure;

 private:
  // The scene is declared before the device, so it is destroyed after it and is still there while
  // the attached device is torn down.
  Scene scene_;
  Device device_;
  std::filesystem::path dir_ = kData;
  double time_ = 0;
};

TEST(GpxReplay, PlaysTheTrackOnItsClockThroughTheGps) {
  StepSession s;
  GameObject* o = s.scene().CreateObject("Compass");
  CompassBehaviour* compass = o->AddComponent<CompassBehaviour>();
  s.scene().FinishLoading();
  const GpxTrack track = ReadGpx(kData + "/gpx/visnjan.gpx");
  // The last offset is the length of the recording in seconds. At a speedup of 10, a recording of
  // 1000 s would take 100 s on the session's clock and should deliver more than 50 and at most 102
  // fixes.
  const double duration = track.Offsets().back();

  // Ten times faster, moved to Palamuse.
  ASSERT_TRUE(
      s.Run(R"({"gpx": {"file": "gpx/visnjan.gpx", "speedup": 10, "start": [58.68, 26.58]}})", duration / 10 + 1));
  ASSERT_EQ(s.failure, "");
  EXPECT_NEAR(s.time(), duration / 10, 0.1);
  // About one fix a second, fewer where the walker stood still.
  EXPECT_GT(s.device().location.fixesDelivered(), duration / 10 * 0.5);
  EXPECT_LE(s.device().location.fixesDelivered(), duration / 10 + 2);
  // The last point keeps its distance and bearing from the first, now at Palamuse.
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  double metres = 0, azimuth = 0, backAzimuth = 0;
  wgs84.Inverse(track.points.front().latitude, track.points.front().longitude, track.points.back().latitude,
                track.points.back().longitude, metres, azimuth, backAzimuth);
  double lastLat = 0, lastLon = 0;
  wgs84.Direct(58.68, 26.58, azimuth, metres, lastLat, lastLon);
  // The position holds latitude in x and longitude in y. The tolerance of 1e-5 degrees is about
  // 1.1 m of latitude.
  EXPECT_NEAR(s.device().location.playerPosition().x, lastLat, 1e-5);
  EXPECT_NEAR(s.device().location.playerPosition().y, lastLon, 1e-5);
  EXPECT_TRUE(compass->startTracking);
  // The compass used the last fix; at ten times walking pace it lags the end by some metres.
  const LocationFix fix = s.device().location.lastData();
  EXPECT_EQ(compass->latitude, fix.latitude);
  EXPECT_EQ(compass->longitude, fix.longitude);
  // A walk of 1.4 m/s becomes 14 m/s at this speedup, so a fix that is one second old lies about
  // 14 m behind the end; 30 m leaves room for two.
  EXPECT_LT(GroundDistanceMeters(Vec2(fix.latitude, fix.longitude), Vec2(lastLat, lastLon)), 30);
}

// Our geodesics against GeographicLib's: walks, a leg of a country, across the equator and the
// date line, near a pole.
TEST(Geodesics, MatchGeographicLib) {
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  // The pair from 179.9 to -179.8 is 0.3 degrees apart across the date line, not 359.7. The last
  // pair is one point twice, for a distance of zero.
  const LatLon pairs[][2] = {
      {{58.68, 26.58}, {58.6811, 26.5835}}, {{45.27, 13.60}, {45.30, 13.65}},
      {{58.68, 26.58}, {59.44, 24.75}},     {{-0.5, 10}, {0.7, 10.3}},
      {{10, 179.9}, {10.2, -179.8}},        {{89.5, 0}, {89.6, 120}},
      {{-33.9, 18.4}, {-26.2, 28.0}},       {{0, 0}, {0, 1}},
      {{58.68, 26.58}, {58.68, 26.58}},
  };
  for (const auto& pair : pairs) {
    const LatLon a = pair[0];
    const LatLon b = pair[1];
    double metres = 0, azimuth = 0, backAzimuth = 0;
    wgs84.Inverse(a.lat, a.lon, b.lat, b.lon, metres, azimuth, backAzimuth);
    const Geodesic g = GeodesicBetween(a, b);
    EXPECT_NEAR(g.metres, metres, 1e-3) << a.lat << "," << a.lon << " -> " << b.lat << "," << b.lon;
    // Between identical points there is no direction, so the azimuth is compared only for a real
    // distance.
    if (metres > 0) {
      EXPECT_NEAR(g.azimuth, azimuth, 1e-7) << a.lat << "," << a.lon << " -> " << b.lat << "," << b.lon;
    }
    double lat = 0, lon = 0;
    wgs84.Direct(a.lat, a.lon, azimuth, metres, lat, lon);
    // GeodesicEnd gets the library's distance and azimuth, not those in g, so an error in
    // GeodesicBetween cannot hide or cause one here. Longitudes are compared without wrapping, so
    // the result must use the library's range.
    const LatLon end = GeodesicEnd(a, Geodesic{metres, azimuth});
    EXPECT_NEAR(end.lat, lat, 1e-9) << a.lat << "," << a.lon;
    EXPECT_NEAR(end.lon, lon, 1e-9) << a.lat << "," << a.lon;
  }
}

// Moved from Croatia to Palamuse, the track keeps its length, shape and times.
TEST(Gpx, AMovedTrackKeepsItsShapeLengthAndTimes) {
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  const GpxTrack track = ReadGpx(kData + "/gpx/visnjan.gpx");
  // A degree of longitude shrinks with the cosine of the latitude: about 0.704 at 45.27 degrees
  // but 0.520 at 58.68. Adding a constant number of degrees would leave 0.520 / 0.704 = 0.74 of an
  // east-west leg, so the move has to work with distance and bearing.
  const GpxTrack moved = track.MovedTo(58.68, 26.58);
  ASSERT_EQ(moved.points.size(), track.points.size());
  EXPECT_NEAR(moved.points.front().latitude, 58.68, 1e-12);
  EXPECT_NEAR(moved.points.front().longitude, 26.58, 1e-12);
  auto length = [&](const GpxTrack& t) {
    double sum = 0;
    for (size_t i = 1; i < t.points.size(); ++i) {
      double m = 0;
      wgs84.Inverse(t.points[i - 1].latitude, t.points[i - 1].longitude, t.points[i].latitude, t.points[i].longitude,
                    m);
      sum += m;
    }
    return sum;
  };
  const double before = length(track);
  // Guards the comparison below, which two empty or very short tracks would pass.
  EXPECT_GT(before, 4000);
  // East-west legs at 58.7 degrees north keep their metres (moved by degrees they shrank by a
  // quarter).
  EXPECT_NEAR(length(moved), before, before * 1e-3);
  // Equal total length alone would not prove an equal shape, so each point's distance from the
  // first is compared too, to a millimetre.
  for (size_t i = 0; i < track.points.size(); ++i) {
    double from = 0, to = 0;
    wgs84.Inverse(track.points[0].latitude, track.points[0].longitude, track.points[i].latitude,
                  track.points[i].longitude, from);
    wgs84.Inverse(58.68, 26.58, moved.points[i].latitude, moved.points[i].longitude, to);
    EXPECT_NEAR(to, from, 1e-3) << "point " << i;
    EXPECT_EQ(moved.points[i].time, track.points[i].time);
  }
  // The offsets depend on the times alone, which the move leaves as they were, so exact equality
  // is right.
  EXPECT_EQ(moved.Offsets(), track.Offsets());
}

TEST(GpxReplay, UntimedTrackIsWalkedWithAWarning) {
  StepSession s;
  s.scene().FinishLoading();
  const GpxTrack track = ReadGpx(kData + "/gpx/Mojstrovka.gpx");
  // The speed here must match "speed" in the step below, as it gives both the time limit and the
  // expected end.
  const double walk = track.WalkingOffsets(2).back();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(s.Run(R"({"gpx": {"file": "gpx/Mojstrovka.gpx", "speed": 2}})", walk + 1));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Mojstrovka.gpx:"), std::string::npos) << err;
  // Its second point's time is 0.0003 s before the first's.
  EXPECT_NE(err.find("Mojstrovka.gpx:16: the track's time goes backwards at this point; it is replayed at 2 m/s"),
            std::string::npos)
      << err;
  EXPECT_NEAR(s.time(), walk, 0.5);  // the GPS model measures in 32-bit floats
}

TEST(GpxReplay, TheWarningNamesThePointWhoseTimeGoesBackOrIsMissing) {
  const std::filesystem::path dir = MakeTempFolder("rada-gpx-");
  const std::string head = "<gpx>\n<trk><trkseg>\n";
  auto point = [](double lat, const char* time) {
    // An empty time leaves out the <time> element altogether, so the case is a missing timestamp
    // and not an unreadable one.
    return "<trkpt lat=\"" + std::to_string(lat) + "\" lon=\"26.58\">" +
           (time[0] != 0 ? std::string("<time>") + time + "</time>" : std::string()) + "</trkpt>\n";
  };
  struct Case {
    std::string body;
    std::string warning;
  };
  // In the first two cases the last point is later than the first, so the fault in the middle is
  // what gets reported. In the last case no time goes backwards, but equal times leave a duration
  // of zero.
  const Case cases[] = {
      {point(58.680, "2026-12-23T10:00:00Z") + point(58.681, "2026-12-23T10:01:00Z") +
           point(58.682, "2026-12-23T10:00:30Z") + point(58.683, "2026-12-23T10:03:00Z"),
       ":5: the track's time goes backwards at this point"},
      {point(58.680, "2026-12-23T10:00:00Z") + point(58.681, "2026-12-23T10:01:00Z") + point(58.682, "") +
           point(58.683, "2026-12-23T10:03:00Z"),
       ":5: the track point has no timestamp"},
      {point(58.680, "2026-12-23T10:00:00Z") + point(58.681, "2026-12-23T10:00:00Z"),
       ":4: the track's last point is no later than its first"},
  };
  for (const Case& c : cases) {
    // The stream is a temporary that closes at the end of this statement, so the file is
    // completely written before Run opens it. Each case overwrites the file of the one before.
    std::ofstream(dir / "walk.gpx") << head + c.body + "</trkseg></trk></gpx>\n";
    StepSession s;
    s.scene().FinishLoading();
    testing::internal::CaptureStderr();
    // No speed is given, so the replay falls back to 1.4 m/s. The longest case covers 0.003
    // degrees of latitude, about 334 m or 240 s, well within the limit.
    ASSERT_TRUE(s.Run(R"({"gpx": {"file": ")" + (dir / "walk.gpx").string() + R"("}})", 1000));
    const std::string err = testing::internal::GetCapturedStderr();
    // The whole output is compared, so a second warning would fail the test as well.
    EXPECT_EQ(err, "rada: warning: " + (dir / "walk.gpx").string() + c.warning + "; it is replayed at 1.4 m/s\n");
  }
  std::filesystem::remove_all(dir);
}

TEST(WalkStep, WalksThePointsAtItsSpeedWithAFixAboutEverySecond) {
  StepSession s;
  s.scene().FinishLoading();
  s.device().location.Start(3, 2);
  // Puts the walker at the starting point; the walk sets out from wherever the player is.
  ASSERT_TRUE(s.Run(R"({"gps": [58.68, 26.58]})", 1));
  // 111 m north, then 58 m east.
  ASSERT_TRUE(s.Run(R"({"walk": {"points": [[58.681, 26.58], [58.681, 26.581]], "speed": 2}})", 200));
  // Together 169.09 m, which at 2 m/s takes about 84.5 s and so gives about 85 fixes.
  const double metres = 111.19 + 57.9;
  EXPECT_NEAR(s.time(), metres / 2, 0.2);
  EXPECT_NEAR(s.device().location.fixesDelivered(), metres / 2, 3);
  EXPECT_NEAR(s.device().location.lastData().latitude, 58.681, 1e-6);
  // The last fix may come shortly before the arrival. Here 3e-5 degrees of longitude is about 1.7
  // m, less than a second's walk, while the latitude no longer changes on this leg.
  EXPECT_NEAR(s.device().location.lastData().longitude, 26.581, 3e-5);
}

TEST(WalkStep, ToAStationPassesItsRemainingWaypoints) {
  StepSession s;
  GameObject* o = s.scene().CreateObject("GameController");
  GameEventHandler* table = o->AddComponent<GameEventHandler>();
  table->SetEnabled(false);  // only its station table is used here
  LocationAR kirik;
  kirik.location.locationSelection = LocationSelection::Kirikuaed;
  // A cleared waypoint, a waypoint 111 m north, and the station 58 m east of it.
  *kirik.location.coordinates = {Vec2(0, 0), Vec2(58.681f, 26.58f), Vec2(58.681f, 26.581f)};
  // The table's copy shares its coordinate list with kirik, so the assignment through kirik
  // further down changes what the steps see.
  table->_locationMap.push_back(kirik);
  s.scene().FinishLoading();
  s.device().location.Start(3, 2);
  ASSERT_TRUE(s.Run(R"({"gps": [58.68, 26.58]})", 1));

  // With "next" the walk stops at the first waypoint that is not cleared: 111 m at 10 m/s is 11.1
  // s. Without it, the second walk goes on to the station, 58 m or 5.8 s more.
  ASSERT_TRUE(s.Run(R"({"walk": {"to": "Kirikuaed", "next": true, "speed": 10}})", 100));
  EXPECT_NEAR(s.time(), 11.1, 0.2);
  EXPECT_NEAR(s.device().location.playerLatitude(), 58.681, 1e-6);
  EXPECT_NEAR(s.device().location.playerLongitude(), 26.58, 1e-6);
  const double before = s.time();
  ASSERT_TRUE(s.Run(R"({"walk": {"to": "Kirikuaed", "speed": 10}})", 100));
  EXPECT_NEAR(s.time() - before, 5.8, 0.2);  // through the waypoint (here already) to the station
  EXPECT_NEAR(s.device().location.playerLongitude(), 26.581, 1e-6);

  (*kirik.location.coordinates) = {Vec2(0, 0)};
  // With just a cleared point left there is no target. The result of Run is ignored because the
  // outcome is the message, which the next failure replaces.
  s.Run(R"({"walk": {"to": "Kirikuaed"}})", 1);
  EXPECT_EQ(s.failure, "every point of Kirikuaed has been passed; there is nowhere to walk to");
  s.Run(R"({"walk": {"to": "Apteek"}})", 1);
  EXPECT_EQ(s.failure, "the scene's station table has no coordinates for Apteek");
}

TEST(WalkStep, BadArgumentsNameTheirPlace) {
  StepSession s;
  struct Case {
    const char* step;
    const char* error;
  };
  // RADA_TEST_DATA has to be a string literal, since it is joined here to its neighbours at
  // compile time.
  for (const Case c : {
           Case{R"({"walk": {"to": "Koolimaja", "speed": 0}})",
                "speed (metres per second) must be from 0.1 to 1000, got 0"},
           // A speed that passes "above 0" but would never arrive.
           Case{R"({"walk": {"to": "Koolimaja", "speed": 1e-300}})",
                "speed (metres per second) must be from 0.1 to 1000, got 1e-300"},
           Case{R"({"gpx": {"file": "gpx/visnjan.gpx", "speed": 0.05}})",
                "speed (metres per second) must be from 0.1 to 1000, got 0.05"},
           Case{R"({"gpx": {"file": "gpx/visnjan.gpx", "speedup": 1e-300}})",
                "speedup must be from 0.01 to 10000, got 1e-300"},
           // The GPX file is named together with the step that asked for it.
           Case{R"({"gpx": "gpx/missing.gpx"})",
                "step \"gpx\": " RADA_TEST_DATA "/gpx/missing.gpx: cannot read the GPX file"},
           Case{R"({"gpx": "/dev/zero"})", "step \"gpx\": /dev/zero: is not a regular file"},
           Case{R"({"gpx": {"file": "gpx"}})", "step \"gpx\": " RADA_TEST_DATA "/gpx: is a folder, not a file"},
           Case{R"({"walk": {"to": ""}})", "a station's identifier is not empty"},
           Case{R"({"walk": {"points": [[91, 0]]}})", "latitude must be from -90 to 90 degrees"},
           Case{R"({"walk": {}})", "step \"walk\" needs either \"to\" (a station) or \"points\""},
       }) {
    try {
      s.Run(c.step, 1);
      ADD_FAILURE() << c.step << " was accepted";
    } catch (const json::InputError& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the start, so this checks the
      // prefix.
      EXPECT_EQ(what.rfind("scenario.json:1:", 0), 0u) << what;
      EXPECT_NE(what.find(c.error), std::string::npos) << what;
    }
  }
}

// A leg longer than a walk: latitude and longitude swapped, or a mistyped point.
TEST(WalkStep, ALegOfOver100KmFailsNamingBothPoints) {
  StepSession s;
  s.scene().FinishLoading();
  s.device().location.Start(3, 2);
  ASSERT_TRUE(s.Run(R"({"gps": [58.68, 26.58]})", 1));
  // Run returns true because the step ends after reporting its failure. The first leg, 111 m, is
  // fine, yet the player stays at the start: the legs are checked before the walk begins.
  EXPECT_TRUE(s.Run(R"({"walk": {"points": [[58.681, 26.58], [26.58, 58.68]]}})", 1));
  EXPECT_EQ(s.failure,
            "the walk from [58.681, 26.58] to [26.58, 58.68] is 4348 km long; a leg may be at most 100 km (are "
            "latitude and longitude swapped?)");
  EXPECT_NEAR(s.device().location.playerLatitude(), 58.68, 1e-9);  // nobody walked
}

TEST(GpxReplay, AMalformedFileIsAnInputError) {
  StepSession s;
  EXPECT_THROW(s.Run(R"({"gpx": "gpx/README.md"})", 1), json::InputError);
}

}  // namespace
}  // namespace rada::test

namespace rada::test {
namespace {

// One recorded walk replayed leg by leg: each segment ends where the next begins, and a segment
// the file does not have is bad input naming the step's place.
TEST(GpxReplay, ASegmentIsReplayedAlone) {
  const GpxTrack whole = ReadGpx(kData + "/gpx/palamuse-2-4.gpx");
  const GpxTrack first = whole.Segment(1);
  const GpxTrack second = whole.Segment(2);
  ASSERT_FALSE(first.points.empty());
  ASSERT_FALSE(second.points.empty());
  // The two segments together are shorter than the file, so a replay that ignored "segment" would
  // run longer than expected below.
  EXPECT_LT(first.points.size() + second.points.size(), whole.points.size());
  EXPECT_EQ(first.points.back().latitude, second.points.front().latitude);
  EXPECT_EQ(first.points.back().longitude, second.points.front().longitude);

  StepSession s;
  s.scene().FinishLoading();
  ASSERT_TRUE(s.Run(R"({"gpx": {"file": "gpx/palamuse-2-4.gpx", "segment": 2}})", 3600));
  // A segment's offsets count from its own first point, so the replay does not wait through the
  // time of segment 1.
  EXPECT_NEAR(s.time(), second.Offsets().back(), 0.1);
  EXPECT_NEAR(s.device().location.playerPosition().x, second.points.back().latitude, 1e-5);
  EXPECT_NEAR(s.device().location.playerPosition().y, second.points.back().longitude, 1e-5);

  try {
    s.Run(R"({"gpx": {"file": "gpx/palamuse-2-4.gpx", "segment": 9}})", 1);
    ADD_FAILURE() << "segment 9 was accepted";
  } catch (const json::InputError& e) {
    EXPECT_NE(std::string(e.what()).find("scenario.json:1:"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("has no track points in segment 9"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace rada::test
