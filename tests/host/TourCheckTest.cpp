// `rada check` on broken tours, and scenarios that read any field.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/check/TourCheck.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

// Plants mistakes in a small tour scene and compares the checker's words, line and column with
// what is expected. The fixture writes the altered scene into a temporary folder; its helper
// checks it in-process, with a scenario when one is given, while other tests run the rada binary
// on that folder and read its exit code and output. The last test plays short scenarios on the
// village scene instead, to see that an expect step reads fields of live objects and of templates.
// Expected positions count lines in the scene text below, so its layout is part of the tests.
const fs::path kVillage = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";

// A sound little tour, one value per line so that a case names its line. The scene has a
// start point and two stations, two reference pictures and a map picture's corners.
constexpr const char* kTour = R"({
"assets": [
  {"name": "init", "kind": "text", "file": "init.jpg"},
  {"name": "broken", "kind": "text", "file": "broken.jpg"}
],
"objects": [
 {"name": "GameController", "tag": "GameController", "components": [
  {"type": "GameEventHandler", "fields": {"_locationMap": [
   {"location": {"locationSelection": "Algus", "coordinates": [
     [58.68345, 26.5839]]}},
   {"location": {"locationSelection": "Koolimaja", "coordinates": [
     [58.6829, 26.5852]]},
    "arObject": {"prefab":
     "Content"}},
   {"location": {"locationSelection": "Apteek", "coordinates": [
     [58.6838, 26.5845],
     [58.6823, 26.5835]]}}
  ]}}]},
 {"name": "AR", "tag": "AR", "components": [
  {"type": "ARImageDetectionManager", "fields": {"_images": [
   {"_imageAsBytes":
    "init", "_name": "init"}
  ]}}]},
 {"name": "Map", "components": [
  {"type": "UserPositionController", "fields": {
   "_leftBottomCoordinates": [58.672, 26.565],
   "_rightTopCoordinates":
    [58.690, 26.600]}}]},
 {"name": "Canvas", "tag": "Canvas", "children": [
  {"name": "Hello", "components": [{"type": "Text", "fields": {"text": "Tere"}}]}]}
],
"templates": [{"name": "Content"}]
})";

// The temporary folder doubles as the scene folder: scene.json, the pictures it names, scenarios
// and captured output all land there and go with it after each test.
struct TourCheckTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = test::MakeTempFolder("rada-check-");
    // A real picture, since the check decodes reference pictures and the unaltered tour has to
    // pass.
    fs::copy_file(kVillage / "markers" / "init.jpg", dir / "init.jpg");
    // Listed among the tour's assets but used by no reference picture, so it draws no message
    // until a case points one at it.
    std::ofstream(dir / "broken.jpg") << "not a picture";
  }
  void TearDown() override { fs::remove_all(dir); }

  // The tour with `from` replaced by `to` (once), checked; every message, one a line.
  std::string Check(const std::string& from, const std::string& to, const std::string& scenario = "") {
    std::string text = kTour;
    // An empty `from` leaves the tour as it is, for the baseline and for cases that only vary the
    // scenario.
    if (!from.empty()) {
      const size_t at = text.find(from);
      // EXPECT rather than ASSERT, because ASSERT returns without a value and this method returns
      // a string.
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before CheckScene reads it.
    std::ofstream(dir / "scene.json", std::ios::trunc) << text;
    const TourCheck check(ComponentRegistry::Global());
    std::vector<CheckMessage> messages = check.CheckScene(dir);
    if (!scenario.empty()) {
      RegisterAllSteps();
      std::ofstream(dir / "s.json", std::ios::trunc) << scenario;
      // Scenario messages follow the scene's own. With the unaltered tour the latter are none, so
      // the result then holds scenario messages alone.
      for (CheckMessage& m : check.CheckScenario(Scenario::LoadFile(dir / "s.json"), dir)) messages.push_back(m);
    }
    std::string out;
    for (const CheckMessage& m : messages) out += m.Format() + "\n";
    return out;
  }
  std::string At(int line, int column) const {
    return (dir / "scene.json").string() + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
  }
};

// The baseline for the other cases: with no message here, whatever a case reports comes from its
// one replacement.
TEST_F(TourCheckTest, ASoundTourHasNothingToSay) { EXPECT_EQ(Check("", ""), ""); }

TEST_F(TourCheckTest, BrokenToursAreNamedWithTheirPlace) {
  // Each message is the complete output expected for its replacement. In the mistyped case the
  // latitude is 58.835 - 58.6838 = 0.1512 degrees off, at about 111.2 km a degree 16.8 km. The
  // middle is taken per coordinate: the third of the four sorted latitudes and the third of the
  // four sorted longitudes.
  struct Case {
    std::string from, to, message;
  } cases[] = {
      {"[58.6829, 26.5852]", "[26.5852, 58.6829]",
       At(12, 6) + "station Koolimaja: latitude and longitude look swapped: [26.5852, 58.6829] lies 4347.3 km from the "
                   "other stations, [58.6829, 26.5852] among them\n"},
      {"[58.6829, 26.5852]", "[98.6829, 26.5852]",
       At(12, 6) + "object \"GameController\", component \"GameEventHandler\", field "
                   "\"_locationMap[1].location.coordinates[0]\": station Koolimaja: latitude 98.6829 is outside -90 "
                   "to 90 degrees (a point is [latitude, longitude])\n"},
      {"\"Apteek\"", "\"Koolimaja\"",
       At(15, 39) + "object \"GameController\", component \"GameEventHandler\", field "
                    "\"_locationMap[2].location.locationSelection\": station Koolimaja is listed twice (first as "
                    "_locationMap[1]); a marker scan at either uses the first entry's content\n"},
      // A mistyped digit: one warning at the point, not one for each leg to and from it.
      {"[58.6823, 26.5835]", "[58.8350, 26.5835]",
       At(17, 6) + "warning: station Apteek: [58.835, 26.5835] lies 16.8 km from the middle of the tour [58.6838, "
                   "26.5845]; a mistyped coordinate?\n"},
      {"\"init\", \"_name\"", "\"broken\", \"_name\"",
       At(22, 5) +
           "object \"AR\", component \"ARImageDetectionManager\", field \"_images[0]._imageAsBytes\": "
           "reference picture \"init\": cannot decode \"" +
           (dir / "broken.jpg").string() + "\": not a PNG or JPEG file\n"},
      {"[58.690, 26.600]", "[58.683, 26.600]",
       At(28, 5) + "the map's corners [58.672, 26.565] and [58.683, 26.6] do not contain station Algus [58.68345, "
                   "26.5839]\n"},
      {"\"Content\"}}", "\"Missing\"}}",
       At(14, 6) + "object \"GameController\", component \"GameEventHandler\", field "
                   "\"_locationMap[1].arObject.prefab\": no template named \"Missing\"\n"},
  };
  // Compares the entire output, so a second message caused by the same mistake fails the case too.
  // Lowering the map's top to 58.683, for instance, also leaves out Apteek's 58.6838, yet only
  // Algus may be named.
  for (const Case& c : cases) EXPECT_EQ(Check(c.from, c.to), c.message) << c.to;
}

TEST_F(TourCheckTest, ScenarioNamesAreCheckedAgainstTheScene) {
  const std::string out = Check("", "", R"({"steps": [
    {"walk": {"to": "Kirikuaed"}},
    {"picture": "Apteek"},
    {"look": "Kiosk"},
    {"press": "Nope"},
    {"until": {"shown": "Hello"}},
    {"expect": {"field": "Canvas/Hello:Text.txt", "value": "Tere"}}
  ]})");
  const std::string s = (dir / "s.json").string();
  EXPECT_EQ(out, s + ":2:21: the station table has no station \"Kirikuaed\"\n" + s +
                     ":3:17: the scene has no reference picture \"Apteek\"; its pictures are \"init\"\n" + s +
                     ":4:14: the scene has no template \"Kiosk\"\n" + s +
                     ":5:15: no HUD element \"Nope\" (neither a reference field of the UIController nor an object of "
                     "the scene or its templates)\n" +
                     s + ":7:26: Text has no field \"txt\"\n");
}

TEST_F(TourCheckTest, TheCommandExitsWithTwoOnProblems) {
  // Called for its side effect: it leaves the broken scene.json in the folder for the command
  // below.
  Check("\"Content\"}}", "\"Missing\"}}");
  const fs::path out = dir / "out.txt";
  const std::string cmd = std::string(RADA_BINARY) + " check --scene " + dir.string() + " >" + out.string() + " 2>&1";
  // std::system returns a wait status, not the exit code, so WEXITSTATUS has to unpack it.
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const std::string demo = std::string(RADA_BINARY) + " check --scene " + kVillage.string() + " " +
                           (kVillage / "demo.scenario.json").string() + " >" + out.string() + " 2>&1";
  // The village scene together with its demo scenario gives the counterpart, exit code 0.
  EXPECT_EQ(WEXITSTATUS(std::system(demo.c_str())), 0);
}

// Six mistakes of different kinds in one scene: `rada check` names all six in one run, each once,
// and `rada play` says the same before the first frame.
TEST_F(TourCheckTest, EveryMistakeIsNamedOnceInOneRun) {
  std::string text = kTour;
  const std::pair<std::string, std::string> mistakes[] = {
      {"[58.6829, 26.5852]", "[98.6829, 26.5852]"},      // latitude off the globe
      {"\"Apteek\"", "\"Koolimaja\""},                   // a station listed twice
      {"[58.6823, 26.5835]", "[58.8350, 26.5835]"},      // a digit mistyped: 17 km off
      {"\"init\", \"_name\"", "\"broken\", \"_name\""},  // a picture that does not decode
      {"\"text\": \"Tere\"", "\"txt\": \"Tere\""},       // an unknown field
      {"{\"name\": \"Content\"}", R"({"name": "Content", "components": [{"type": "PortalBehaviour"}]})"},
  };
  // The replacements pile up in one text. None adds or removes a line break, so the line numbers
  // of the single cases still hold; a fragment that is no longer found would make replace throw.
  for (const auto& [from, to] : mistakes) text.replace(text.find(from), from.size(), to);
  std::ofstream(dir / "scene.json", std::ios::trunc) << text;
  std::ofstream(dir / "s.json") << R"({"steps": [{"wait": 1}]})";
  const fs::path out = dir / "out.txt";
  // Runs the binary and returns its exit code. Output and errors share one file that each run
  // overwrites, so it has to be read before the next call.
  auto run = [&](const std::string& args) {
    const std::string cmd = std::string(RADA_BINARY) + " " + args + " >" + out.string() + " 2>&1";
    return WEXITSTATUS(std::system(cmd.c_str()));
  };
  EXPECT_EQ(run("check --scene " + dir.string()), 2);
  // Kept as the reference that the play run and the check with a scenario are compared with below.
  const std::string checked = test::Read(out);
  // The combined mistakes alter one message: the mistyped point now belongs to "Koolimaja",
  // because Apteek was renamed. The middle shifts as well, since the point with latitude 98.6829
  // does not count: of the longitudes 26.5835, 26.5839 and 26.5845 the middle one is 26.5839.
  for (const std::string& line : {
           At(12, 6) + "object \"GameController\", component \"GameEventHandler\", field "
                       "\"_locationMap[1].location.coordinates[0]\": station Koolimaja: latitude 98.6829 is outside "
                       "-90 to 90 degrees (a point is [latitude, longitude])\n",
           At(15, 39) + "object \"GameController\", component \"GameEventHandler\", field "
                        "\"_locationMap[2].location.locationSelection\": station Koolimaja is listed twice (first as "
                        "_locationMap[1]); a marker scan at either uses the first entry's content\n",
           At(17, 6) + "warning: station Koolimaja: [58.835, 26.5835] lies 16.8 km from the middle of the tour "
                       "[58.6838, 26.5839]; a mistyped coordinate?\n",
           At(22, 5) +
               "object \"AR\", component \"ARImageDetectionManager\", field \"_images[0]._imageAsBytes\": "
               "reference picture \"init\": cannot decode \"" +
               (dir / "broken.jpg").string() + "\": not a PNG or JPEG file\n",
           At(30, 64) + "object \"Canvas/Hello\", component \"Text\": unknown field \"txt\" (fields: text, fontSize, "
                        "color, alignment, wrap)\n",
           At(32, 50) + "template object \"Content\", component \"PortalBehaviour\": needs a component "
                        "\"BoxCollider\" on the same object\n",
       }) {
    // Searches for each line without fixing the order; together with the newline count below,
    // nothing beyond these six lines can be present.
    EXPECT_NE(checked.find(line), std::string::npos) << line << "\n" << checked;
  }
  // Six lines, one a mistake, and nothing said twice.
  EXPECT_EQ(std::count(checked.begin(), checked.end(), '\n'), 6) << checked;

  // The scenario itself is sound, so exit code 2 comes from the scene's faults alone.
  EXPECT_EQ(run("play --quiet --scene " + dir.string() + " --scenario " + (dir / "s.json").string()), 2);
  EXPECT_EQ(test::Read(out), checked);
  // Checked with a scenario, the scene's faults are still named once.
  EXPECT_EQ(run("check --scene " + dir.string() + " " + (dir / "s.json").string()), 2);
  EXPECT_EQ(test::Read(out), checked);

  // A warning alone does not stop a run, but is said before it starts.
  std::string warned = kTour;
  // Index 2 is the mistyped digit, the one mistake reported as a warning; reordering the array
  // would change what is tested here.
  warned.replace(warned.find(mistakes[2].first), mistakes[2].first.size(), mistakes[2].second);
  std::ofstream(dir / "scene.json", std::ios::trunc) << warned;
  EXPECT_EQ(run("play --quiet --scene " + dir.string() + " --scenario " + (dir / "s.json").string()), 0);
  // rfind with position 0 tests for a prefix. Only this mistake is applied, so the station is
  // called Apteek again, and play puts "rada: " before the warning.
  EXPECT_EQ(test::Read(out).rfind("rada: " + At(17, 6) + "warning: station Apteek: [58.835, 26.5835] lies ", 0), 0u)
      << test::Read(out);
}

// ---- expect of any field, set of templates ----

RunResult PlayDemo(const std::string& steps, std::string& failure) {
  RegisterAllSteps();
  // A fresh data folder for each call, so no saved game from an earlier run can change where the
  // tour starts.
  const fs::path data = test::MakeTempFolder("rada-field-");
  RunOptions options;
  options.scene = kVillage;
  options.dataDirectory = data;
  // "f.json" is only a label, with no such file read; it reappears at the front of failure
  // messages.
  Scenario scenario = Scenario::Parse(steps, "f.json", kVillage);
  ScenarioRunner runner(options, ComponentRegistry::Global());
  const RunResult r = runner.Run(scenario);
  failure = runner.failure();
  fs::remove_all(data);
  return r;
}

// Plays the same walk twice. The first run expects 0 and must fail, which yields the needle's
// actual angle from the failure text; the second expects that angle and must complete, so the
// reading is also repeatable. The later runs read a template's fields, with and without a changed
// value.
TEST(FieldExpectation, ReadsTheNeedleAndATemplateValue) {
  // The phone turned to the east: the needle turns from where it stood.
  const std::string walk = R"({"heading": {"degrees": 90, "accuracy": 10}}, {"gps": [58.68345, 26.5839]},
    {"until": {"log": "Reached destination Algus"}}, {"picture": "init"},
    {"until": {"log": "Navigate to next destination"}}, {"picture": null},
    {"walk": {"points": [[58.6832, 26.5845]]}}, {"wait": 3})";
  std::string failure;
  // Left open after "value": so that each run can append its own number, tolerance and closing
  // brackets.
  const std::string needle = R"({"expect": {"field": "Canvas/Compass/Needle:Transform.eulerAngles.z", "value": )";
  EXPECT_EQ(PlayDemo("{\"steps\": [" + walk + ", " + needle + "0, \"within\": 1}}]}", failure), RunResult::Failed);
  EXPECT_NE(failure.find("to be 0 within 1, it is "), std::string::npos) << failure;
  // Skips the eight characters of ", it is " and parses the number that follows.
  const double shown = std::stod(failure.substr(failure.find(", it is ") + 8));
  // Missing 0 by more than 1 could also mean a negative angle; this requires a positive one.
  EXPECT_GT(shown, 1);
  EXPECT_EQ(
      PlayDemo("{\"steps\": [" + walk + ", " + needle + std::to_string(shown) + ", \"within\": 0.01}}]}", failure),
      RunResult::Completed)
      << failure;

  // A template's value, changed by the scenario before any instance exists.
  EXPECT_EQ(PlayDemo(R"({"set": [{"object": "EndScreen", "component": "EndScreenController", "field": "_basePoints",
      "value": 77}], "steps": [
      {"expect": {"field": "EndScreen:EndScreenController._basePoints", "value": 77}},
      {"expect": {"field": "EndScreen:EndScreenController._durationTargets[1].action", "value": "NavigatingFast"}},
      {"expect": {"field": "EndScreen:EndScreenController._durationTargets[1].maxTime", "value": 1038}},
      {"expect": {"field": "GameController:GameEventHandler._locationMap[2].location.coordinates[1].y",
                  "value": 26.5879, "within": 1e-4}}]})",
                     failure),
            RunResult::Completed)
      << failure;
  // Without the set the field reads 30, so the 77 of the previous run did not outlive it.
  EXPECT_EQ(PlayDemo(R"({"steps": [{"expect": {"field": "EndScreen:EndScreenController._basePoints", "value": 31}}]})",
                     failure),
            RunResult::Failed);
  // Steps are counted from 1, and column 12 is the step's opening brace, right after the 11
  // characters of {"steps": [.
  EXPECT_EQ(failure,
            "f.json:1:12: step 1 (expect): expected EndScreen:EndScreenController._basePoints to be 31, it is 30");
}

}  // namespace
}  // namespace rada
