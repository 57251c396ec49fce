// `rada new-tour`: the list of places it reads, the folder it writes, and the tour it writes
// checked and played as a designer would.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/newtour/Places.h"
#include "host/newtour/TourMap.h"
#include "loader/Json.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

std::string CsvError(const std::string& text) {
  try {
    ParsePlacesCsv(text, "paigad.csv");
  } catch (const json::InputError& e) {
    return e.what();
  }
  return "no error";
}

// What spreadsheets write: quotes round a field with a separator, a line break or a quote in it;
// a byte-order mark; CRLF lines; semicolons and decimal commas from an Estonian spreadsheet;
// columns in any order, by their English or Estonian names.
TEST(PlacesCsv, ReadsWhatSpreadsheetsWrite) {
  const std::vector<Place> places = ParsePlacesCsv(
      "\xEF\xBB\xBFname,latitude,longitude,address,text\r\n"
      "Raekoja plats,58.38016,26.72219,\"Raekoja plats 1, Tartu\",\"Tere tulemast!\nSuuna kaamera "
      "\"\"pildile\"\".\"\r\n"
      "\r\n"
      "  Kivisild , +58.38095 ,26.7246,,\r\n",
      "paigad.csv");
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0].name, "Raekoja plats");
  EXPECT_DOUBLE_EQ(places[0].latitude, 58.38016);
  EXPECT_DOUBLE_EQ(places[0].longitude, 26.72219);
  EXPECT_EQ(places[0].address, "Raekoja plats 1, Tartu");
  EXPECT_EQ(places[0].text, "Tere tulemast!\nSuuna kaamera \"pildile\".");
  EXPECT_EQ(places[0].where, "paigad.csv:2:1");
  EXPECT_EQ(places[1].name, "Kivisild");
  EXPECT_DOUBLE_EQ(places[1].latitude, 58.38095);
  EXPECT_EQ(places[1].address, "");
  EXPECT_EQ(places[1].where, "paigad.csv:5:1");  // the text before it holds a line break

  // Columns without a name, as a spreadsheet leaves them, are passed over.
  EXPECT_EQ(ParsePlacesCsv("name,latitude,,longitude,\nA,58.1,x,26.1,\nB,58.2,,26.2,y\n", "paigad.csv")[1].longitude,
            26.2);

  const std::vector<Place> estonian = ParsePlacesCsv(
      "tekst;laius;pikkus;nimi\nVanas kirikus;58,6838;26,5845;Palamuse kirik\n;58,68;26,58;Õpetaja Lauri tuba\n",
      "paigad.csv");
  ASSERT_EQ(estonian.size(), 2u);
  EXPECT_EQ(estonian[0].name, "Palamuse kirik");
  EXPECT_EQ(estonian[0].text, "Vanas kirikus");
  EXPECT_DOUBLE_EQ(estonian[0].latitude, 58.6838);
  EXPECT_DOUBLE_EQ(estonian[1].longitude, 26.58);
  EXPECT_EQ(estonian[1].where, "paigad.csv:3:14");
}

// A bad row names its line, its column (in letters, as an editor counts them) and its field.
TEST(PlacesCsv, BadRowsNameLineColumnAndField) {
  const std::string header = "name,latitude,longitude,address\n";
  const std::string start = "Algus,58.68,26.58,Kooli 1\n";
  struct Case {
    std::string text;
    std::string error;
  };
  for (const Case& c : {
           Case{header + start + "Õun,58.6x,26.5,\n",
                "paigad.csv:3:5: field \"latitude\": expected degrees from -90 to 90, got \"58.6x\""},
           Case{header + start + "Õun,58.6,196.5,\n",
                "paigad.csv:3:10: field \"longitude\": expected degrees from -180 to 180, got \"196.5\""},
           Case{header + start + ",58.6,26.5,\n", "paigad.csv:3:1: field \"name\": a place needs a name"},
           Case{header + start + "Algus,58.6,26.5,\n",
                "paigad.csv:3:1: field \"name\": \"Algus\" names the place at paigad.csv:2:1 already; a name is the "
                "station's identifier and comes once"},
           Case{header + start + "Sild,0,0,\n",
                "paigad.csv:3:6: field \"latitude\": 0, 0 is where the game marks a point passed; no station can "
                "stand there"},
           Case{header + start + "Sild,58.6,26.5\n",
                "paigad.csv:3:1: the line has 3 fields, the header 4 (a field with a separator in it is quoted: "
                "\"Tartu, Raekoja plats\")"},
           Case{header + start + "\"Sild\nkaks\",58.6,26.5,\n",
                "paigad.csv:3:1: field \"name\": a name is one line of text"},
           Case{header + start + "Sild,58.6,26.5,\"Jõe \"tee\" 4\"\n",
                "paigad.csv:3:22: after a field's closing quote comes a comma or the end of the line; a quote inside a "
                "field is written twice (\"\")"},
           Case{header + start + "Sild,58.6,26.5,Jõe \"tee\"\n",
                "paigad.csv:3:20: a quote inside an unquoted field; quote the whole field and write the quote twice "
                "(\"\")"},
           Case{header + start + "Sild,58.6,26.5,\"Jõe tee\n",
                "paigad.csv:3:16: a quoted field is not closed: its closing quote is missing"},
           Case{header + "Sild,58.6,26.5,J\xF5"
                         "e tee\n",
                "paigad.csv:2:17: not UTF-8 text (byte 0xF5); save the list as UTF-8 (\"CSV UTF-8\" in a spreadsheet)"},
           Case{
               "name,latitude,longitude,adress\n" + start,
               "paigad.csv:1:25: unknown column \"adress\"; did you mean address? (columns: name, latitude, longitude, "
               "address, text)"},
           Case{
               "name,latitude,address\n" + start,
               "paigad.csv:1:1: the header names no column \"longitude\" (columns: name, latitude, longitude, address, "
               "text)"},
           Case{"name,lat,latitude,longitude\n", "paigad.csv:1:10: the column \"latitude\" is named twice"},
           Case{header + start,
                "paigad.csv: a tour needs at least two places, the start point and one station; the list has 1"},
           Case{"",
                "paigad.csv:1:1: the list is empty; its first line names the columns: name, latitude, longitude, "
                "address, text"},
       }) {
    EXPECT_EQ(CsvError(c.text), c.error) << c.text;
  }
}

// The waypoints of a GPS's file are the places, in file order; a file named .gpx is read as GPX.
TEST(PlacesGpx, WaypointsArePlacesInFileOrder) {
  const fs::path dir = test::MakeTempFolder("rada-places-");
  std::ofstream(dir / "paigad.GPX") << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\">\n"
                                       "<wpt lat=\"58.3806\" lon=\"26.7251\"><name>Raekoja plats</name>"
                                       "<desc>Tere tulemast!</desc></wpt>\n"
                                       "<wpt lat=\"58.3783\" lon=\"26.7146\"><name>Toomemägi</name></wpt>\n"
                                       "<wpt lat=\"58.3784\" lon=\"26.7147\"><name>Toomemägi</name></wpt>\n</gpx>\n";
  try {
    ReadPlaces(dir / "paigad.GPX");
    ADD_FAILURE() << "a name given twice is refused";
  } catch (const json::InputError& e) {
    EXPECT_EQ(std::string(e.what()), (dir / "paigad.GPX").string() + ":5: the waypoint \"Toomemägi\" is named at " +
                                         (dir / "paigad.GPX").string() +
                                         ":4 already; a name is the station's identifier and comes once");
  }
  std::ofstream(dir / "latin1.gpx") << "<gpx>\n<wpt lat=\"58.3806\" lon=\"26.7251\"><name>Algus</name></wpt>\n"
                                       "<wpt lat=\"58.3783\" lon=\"26.7146\"><name>Toomem\xE4gi</name></wpt>\n</gpx>\n";
  try {
    ReadPlaces(dir / "latin1.gpx");
    ADD_FAILURE() << "a name that is not UTF-8 is refused";
  } catch (const json::InputError& e) {
    EXPECT_EQ(std::string(e.what()),
              (dir / "latin1.gpx").string() +
                  ":3: the waypoint's <name> or <desc> is not UTF-8 text; save the file as UTF-8");
  }
  std::ofstream(dir / "paigad.gpx") << "<gpx>\n<wpt lat=\"58.3806\" lon=\"26.7251\"><name>Raekoja plats</name>"
                                       "<desc>Tere tulemast!</desc></wpt>\n"
                                       "<wpt lat=\"58.3783\" lon=\"26.7146\"><name>Toomemägi</name></wpt>\n</gpx>\n";
  const std::vector<Place> places = ReadPlaces(dir / "paigad.gpx");
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0].name, "Raekoja plats");
  EXPECT_EQ(places[0].text, "Tere tulemast!");
  EXPECT_EQ(places[0].address, "");
  EXPECT_EQ(places[1].name, "Toomemägi");
  EXPECT_EQ(places[1].where, (dir / "paigad.gpx").string() + ":3");
  fs::remove_all(dir);
}

// The map's area holds every place with room round it, and is as wide on the ground as it is
// tall, wherever on the globe, so the map window shows the walk undistorted.
TEST(TourMapArea, HoldsEveryPlaceAndIsSquareOnTheGround) {
  struct Case {
    std::vector<std::pair<double, double>> points;  // latitude, longitude
    double side;                                    // metres, within 1 %
  };
  for (const Case& c : {
           Case{{{58.3800, 26.7220}, {58.3801, 26.7221}}, kSmallestMapSide},
           Case{{{58.3700, 26.7200}, {58.3880, 26.7200}, {58.3790, 26.7230}}, 2000 * 1.25 + 100},
           Case{{{0.5, 30.0}, {0.5, 30.02}}, 2226 * 1.25 + 100},
           Case{{{-33.9, 18.40}, {-33.95, 18.45}}, 5550 * 1.25 + 100},
       }) {
    std::vector<Place> places;
    for (const auto& [lat, lon] : c.points) places.push_back(Place{"p", lat, lon, "", "", ""});
    const MapArea a = AreaAround(places);
    for (const Place& p : places) {
      EXPECT_TRUE(p.latitude > a.south && p.latitude < a.north && p.longitude > a.west && p.longitude < a.east)
          << p.latitude << ", " << p.longitude;
    }
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    double tall = 0, wide = 0;
    const double middle = (a.south + a.north) / 2;
    wgs84.Inverse(a.south, a.west, a.north, a.west, tall);
    wgs84.Inverse(middle, a.west, middle, a.east, wide);
    EXPECT_NEAR(tall, c.side, c.side * 0.01) << c.points.front().first;
    EXPECT_NEAR(wide, c.side, c.side * 0.01) << c.points.front().first;
  }
}

struct NewTourCli : ::testing::Test {
  fs::path dir;
  std::string out;
  std::string err;

  void SetUp() override { dir = test::MakeTempFolder("rada-new-tour-"); }
  void TearDown() override { fs::remove_all(dir); }

  // Runs `rada ARGS` in the test's folder; returns its exit code and keeps what it printed.
  int Rada(const std::string& args) {
    const std::string cmd = "cd " + dir.string() + " && " + RADA_BINARY + " " + args + " >" +
                            (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    out = test::Read(dir / "out.txt");
    err = test::Read(dir / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A list of `n` places along a street of the village, 60 to 150 m apart.
  void WritePlaces(const std::string& name, int n) {
    std::ofstream csv(dir / name);
    csv << "name,latitude,longitude,address,text\n";
    double lat = 58.6790, lon = 26.5700;
    for (int i = 0; i < n; ++i) {
      csv << "\"Paik " << i + 1 << ", " << (i % 2 == 0 ? "Õue" : "Küla") << "\"," << lat << "," << lon << ",Küla tn "
          << i + 1 << ",\n";
      lat += 0.0004 + 0.0003 * (i % 3);
      lon += (i % 4 < 2 ? 0.0012 : -0.0005);
    }
  }
};

// A folder that holds something is kept as it is unless --force; --force writes the tour over
// it, and a link planted in it is not written through: the file it points to stays as it was.
TEST_F(NewTourCli, KeepsAFolderThatHoldsSomethingAndNeverWritesThroughALink) {
  WritePlaces("paigad.csv", 3);
  fs::create_directories(dir / "tuur");
  std::ofstream(dir / "tuur" / "minu.txt") << "minu";
  EXPECT_EQ(Rada("new-tour tuur --stations paigad.csv"), 2);
  EXPECT_EQ(err, "rada: tuur is not empty; give --force to write the new tour over what is in it\n");
  EXPECT_EQ(out, "");
  EXPECT_FALSE(fs::exists(dir / "tuur" / "scene.json"));

  // A link at one of the tour's file names is replaced; the file outside keeps its bytes.
  std::ofstream(dir / "outside.json") << "outside";
  fs::create_symlink(dir / "outside.json", dir / "tuur" / "scene.json");
  EXPECT_EQ(Rada("new-tour tuur --stations paigad.csv --force"), 0) << err;
  EXPECT_EQ(test::Read(dir / "outside.json"), "outside");
  EXPECT_FALSE(fs::is_symlink(dir / "tuur" / "scene.json"));
  EXPECT_NE(test::Read(dir / "tuur" / "scene.json").find("\"include\""), std::string::npos);
  EXPECT_EQ(test::Read(dir / "tuur" / "minu.txt"), "minu");

  // A folder of the tour that is a link is refused before anything is written into it.
  fs::create_directories(dir / "elsewhere");
  fs::remove_all(dir / "tuur" / "markers");
  fs::create_directory_symlink(dir / "elsewhere", dir / "tuur" / "markers");
  EXPECT_EQ(Rada("new-tour tuur --stations paigad.csv --force"), 2);
  EXPECT_EQ(err, "rada: tuur/markers is a link; rada new-tour writes only into folders of the tour itself\n");
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));

  // A bad list is named with its place, and nothing is written.
  std::ofstream(dir / "halb.csv") << "name,latitude,longitude\nAlgus,58.6,26.5\nSild,north,26.5\n";
  EXPECT_EQ(Rada("new-tour uus --stations halb.csv"), 2);
  EXPECT_EQ(err, "rada: halb.csv:3:6: field \"latitude\": expected degrees from -90 to 90, got \"north\"\n");
  EXPECT_FALSE(fs::exists(dir / "uus"));
  std::ofstream(dir / "init.csv") << "name,latitude,longitude\nAlgus,58.6,26.5\ninit,58.61,26.5\n";
  EXPECT_EQ(Rada("new-tour uus --stations init.csv"), 2);
  EXPECT_EQ(
      err, "rada: init.csv:3:1: a station cannot be called \"init\": that is the name of the start marker's picture\n");
  EXPECT_FALSE(fs::exists(dir / "uus"));
  EXPECT_EQ(Rada("new-tour uus --stations puudub.csv"), 2);
  EXPECT_EQ(err, "rada: puudub.csv: cannot read the file\n");
}

// The waypoints a GPS recorded make a tour as a list does, their descriptions the texts on arrival.
TEST_F(NewTourCli, AGpxFileOfWaypointsMakesATourThatPlays) {
  std::ofstream(dir / "paigad.gpx") << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"phone\">\n"
                                       "<wpt lat=\"58.38016\" lon=\"26.72219\"><name>Raekoja plats</name></wpt>\n"
                                       "<wpt lat=\"58.38095\" lon=\"26.72460\"><name>Kivisild</name>"
                                       "<desc>Siin seisis kivist sild.</desc></wpt>\n"
                                       "<wpt lat=\"58.37936\" lon=\"26.71746\"><name>Toomemägi</name></wpt>\n</gpx>\n";
  ASSERT_EQ(Rada("new-tour tuur --stations paigad.gpx"), 0) << err;
  EXPECT_EQ(Rada("check --scene tuur tuur/walk.scenario.json"), 0) << err;
  // Stopped on arrival at Kivisild, the location text is the waypoint's description.
  std::ofstream(dir / "kivisild.json") << R"j({"steps": [
    {"gps": [58.38016, 26.72219]}, {"until": {"log": "Reached destination Raekoja plats"}},
    {"picture": "init"}, {"until": {"log": "Detected a marker. Gameplay enabled: False", "timeout": 5}},
    {"walk": {"to": "Kivisild"}}, {"until": {"log": "Reached destination Kivisild"}},
    {"expect": {"hud": "_locationInfo", "visible": true, "text": "Siin seisis kivist sild."}}]})j";
  EXPECT_EQ(Rada("play --scene tuur --scenario kivisild.json"), 0) << err << out;
  EXPECT_EQ(Rada("play --scene tuur --scenario tuur/walk.scenario.json"), 0) << err;
  EXPECT_NE(out.find("The end screen shows:\n  Sinus peitub "), std::string::npos) << out;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

Picture ReadPng(const fs::path& path) {
  Picture p;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return p;
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> px(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, px.data(), 0, nullptr)) return p;
  p.width = static_cast<int>(png.width);
  p.height = static_cast<int>(png.height);
  p.rgba = std::move(px);
  return p;
}

// Mean difference of two pictures of one size, 0 to 255 per colour sample.
double MeanDifference(const Picture& a, const Picture& b) {
  double sum = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  return sum / static_cast<double>(a.rgba.size());
}

// The tour of thirty places: sound by `rada check`, with its walk played to the end screen
// station by station in the list's order, and a printed picture of its own for every station.
TEST_F(NewTourCli, AThirtyStationTourIsSoundAndPlaysToTheEndScreen) {
  WritePlaces("paigad.csv", 30);
  ASSERT_EQ(Rada("new-tour tuur --stations paigad.csv"), 0) << err;
  EXPECT_EQ(out.rfind("Wrote a tour of 30 stations", 0), 0u) << out;

  EXPECT_EQ(Rada("check --scene tuur tuur/walk.scenario.json"), 0) << err;
  EXPECT_EQ(out, "The tour is sound.\n");
  EXPECT_EQ(err, "");

  ASSERT_EQ(Rada("play --scene tuur --scenario tuur/walk.scenario.json --data-dir data"), 0) << err << out;
  size_t at = 0;
  for (int i = 2; i <= 30; ++i) {
    const std::string heading =
        "Paik " + std::to_string(i) + ", " + (i % 2 == 1 ? "Õue" : "Küla") + " (" + std::to_string(i) + ")";
    const std::string line = "says «Tere! Siin on Paik " + std::to_string(i) + ", ";
    at = out.find(heading, at);
    ASSERT_NE(at, std::string::npos) << heading << "\n" << out;
    at = out.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << out;
  }
  EXPECT_NE(out.find("The end screen shows:\n  Sinus peitub ", at), std::string::npos) << out;
  EXPECT_NE(out.find("The scenario ran to its end."), std::string::npos) << out;

  // Each picture the camera looks for differs from the start marker's and from the one before it
  // all over; each has its sheet to print, the same picture with its caption under it.
  const Picture start = ReadPng(dir / "tuur" / "markers" / "01-start.png");
  ASSERT_EQ(start.width, 1200);
  ASSERT_EQ(start.height, 800);
  Picture before = start;
  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(dir / "tuur" / "markers")) {
    if (entry.path().filename() == "01-start.png") continue;
    const Picture p = ReadPng(entry.path());
    ASSERT_EQ(p.width, start.width) << entry.path();
    EXPECT_GT(MeanDifference(p, start), 40) << entry.path();
    EXPECT_GT(MeanDifference(p, before), 40) << entry.path();
    before = p;
    Picture sheet = ReadPng(dir / "tuur" / "print" / entry.path().filename());
    ASSERT_EQ(sheet.height, p.height + 120) << entry.path();
    sheet.rgba.resize(p.rgba.size());
    EXPECT_EQ(sheet.rgba, p.rgba) << entry.path();
    ++pictures;
  }
  EXPECT_EQ(pictures, 29);
  EXPECT_EQ(ReadPng(dir / "tuur" / "map" / "map.png").width, 1024);

  // The same list makes the same tour, byte for byte.
  ASSERT_EQ(Rada("new-tour teine --stations paigad.csv"), 0) << err;
  for (const auto& entry : fs::recursive_directory_iterator(dir / "tuur")) {
    if (!entry.is_regular_file()) continue;
    const fs::path name = fs::relative(entry.path(), dir / "tuur");
    EXPECT_EQ(test::Read(entry.path()), test::Read(dir / "teine" / name)) << name;
  }
}

}  // namespace
}  // namespace rada
