/*
 * Plays short JSON scenarios against a tiny scene written to a temporary folder, and checks the
 * failure text, the log file, the data folder and the simulated clock afterwards. The fixture
 * registers the steps and the Diary component once, writes a new scene for each test, and its Run
 * helper parses a scenario, plays it and reduces the outcome to one string, empty on success.
 * Diary is the scene's only behaviour of its own: it leaves log lines and a run counter for the
 * steps to look for. Runs within one test share a data folder, so what an earlier run wrote is
 * there for the next. The last test needs no scene and fills step registries of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "loader/Json.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

// Counts the application's runs in a file of the data folder, as a save file would, and says
// what it found and what befalls it in log lines.
class Diary : public Component {
  RADA_COMPONENT(Diary)

 public:
  std::string fileName = "diary.txt";

  template <class Visit>
  void Fields(Visit& v) {
    // The string given here is the name a scenario's "set" uses to reach the field; the misspelt
    // "fileNam" in a test below is refused because it matches nothing visited.
    v("fileName", fileName, kPublic);
  }

  // Built from fileName on each call, so an override applied before Start decides which file is
  // counted in.
  std::string Path() const { return scene().persistentDataPath() + "/" + fileName; }
  void Start() override {
    // On the first run the file does not exist, the read fails before touching runs, and the 0 set
    // here stays, which gives "Run 1".
    int runs = 0;
    std::ifstream in(Path());
    in >> runs;
    ++runs;
    // The temporary stream closes at the end of this statement, so the new count is in the file
    // before the "Run" line is logged and a step waiting for that line can go on.
    std::ofstream(Path()) << runs;
    Debug().Log("Run " + std::to_string(runs));
  }
  void OnApplicationFocus(bool hasFocus) override { Debug().Log(hasFocus ? "Focus gained" : "Focus lost"); }
  // Logged as a warning to get a W line in the log file, with letters outside ASCII to show that
  // they pass through the log and the scenario text unchanged.
  void OnApplicationQuit() override { Debug().Warning("Quitting, å ö ü õ"); }
  void Ring() { Debug().Log("Ring"); }
};
RADA_COMPONENT_IMPL(Diary)

std::string ReadFile(const fs::path& p) {
  // Binary mode keeps the bytes as they were written, for exact comparison. A file that cannot be
  // opened reads as an empty string, not as an error.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ScenarioTest : ::testing::Test {
  static void SetUpTestSuite() {
    RegisterAllSteps();
    // The scene text below refers to both names: "Diary" as a component type and "Ring" in the
    // Bell button's onClick, so they must be registered before a scene is loaded.
    ComponentRegistry::Global().Add<Diary>("Diary").Operation<&Diary::Ring>("Ring");
  }

  fs::path dir;

  void SetUp() override {
    dir = test::MakeTempFolder("rada-scenario-");
    // An output stream does not create folders, so this one must exist first. The data folder is
    // not made here; tests that put files in it beforehand create it themselves.
    fs::create_directories(dir / "scene");
    std::ofstream(dir / "scene" / "scene.json") << R"j({
      "objects": [
        {"name": "GameController", "tag": "GameController", "components": [{"type": "Diary"}]},
        {"name": "Canvas", "tag": "Canvas", "children": [
          {"name": "Bell", "components": [
            {"type": "Button", "fields": {"onClick": ["GameController/Diary.Ring()"]}},
            {"type": "Text", "fields": {"text": "Helista"}}]},
          {"name": "Locked", "active": false, "components": [{"type": "Button"}]}
        ]}
      ]})j";
  }
  void TearDown() override { fs::remove_all(dir); }

  RunOptions Options() {
    RunOptions o;
    o.scene = dir / "scene";
    o.dataDirectory = dir / "data";
    o.logFile = dir / "log.txt";
    return o;
  }

  // Runs the scenario text; returns the failure message, "" when it ran to its end.
  std::string Run(const std::string& text, RunOptions options) {
    // A json::InputError is not caught here and reaches the test; the returned string covers only
    // failures the runner reports while playing.
    Scenario scenario = Scenario::Parse(text, "t.json", dir);
    ScenarioRunner runner(std::move(options), ComponentRegistry::Global());
    const RunResult r = runner.Run(scenario);
    // Taken after failed runs too, which lets a test measure when a timeout struck. A new runner
    // is built for each call, so the time starts from 0 again.
    lastTime = runner.time();
    return r == RunResult::Completed ? "" : runner.failure();
  }
  std::string Run(const std::string& text) { return Run(text, Options()); }

  double lastTime = 0;
};

TEST_F(ScenarioTest, QuitAndStartAgainKeepTheDataFolder) {
  // The quit step takes no frame: its warning carries the same 0.100 as "Focus lost". The
  // one-second wait then passes with the application stopped, so the second start logs at 1.133.
  // "Ring" counts as unseen after the restart although log.txt still holds it, because log
  // expectations look only at lines since the latest start.
  EXPECT_EQ(Run(R"j({"steps": [
    {"until": {"log": "Run 1", "timeout": 1}},
    {"press": "Bell"},
    {"until": {"log": "Ring", "timeout": 1}},
    {"focus": "lost"},
    {"until": {"log": "Focus lost", "timeout": 1}},
    {"quit": true},
    {"expect": {"log": "Quitting, å ö ü õ"}},
    {"expect": {"file": "diary.txt"}},
    {"wait": 1},
    {"start": true},
    {"until": {"log": "Run 2", "timeout": 1}},
    {"expect": {"log": "Ring", "seen": false}},
    {"expect": {"hud": "Bell", "text": "Helista", "visible": true}}
  ]})j"),
            "");
  // The first start wrote 1 and the second read it and wrote 2; a data folder cleared at quit or
  // start would leave 1.
  EXPECT_EQ(ReadFile(dir / "data" / "diary.txt"), "2");
  // Every line with the session's simulated time: it keeps counting across the restart.
  EXPECT_EQ(ReadFile(dir / "log.txt"),
            "0.033\tI\tRun 1\n"
            "0.067\tI\tRing\n"
            "0.100\tI\tFocus lost\n"
            "0.100\tW\tQuitting, å ö ü õ\n"
            "1.133\tI\tRun 2\n");
}

TEST_F(ScenarioTest, FailuresNameTheStepAndWhatWasSeen) {
  // Here steps is the inside of the array, one step or several separated by commas; the loop adds
  // the scenario around it.
  struct Case {
    const char* steps;
    const char* message;
  };
  // The wrapper {"steps": [ is 11 characters long, so a first step begins at column 12. In the
  // second case {"wait": 0.1} and the comma and space after it take 15 more, which puts the second
  // step at column 27.
  const Case cases[] = {
      {R"j({"until": {"log": "Run 9", "timeout": 0.5}})j",
       "t.json:1:12: step 1 (until): no log line \"Run 9\" within 0.5 s; the last line was \"Run 1\""},
      {R"j({"wait": 0.1}, {"expect": {"hud": "Bell", "text": "Tere"}})j",
       "t.json:1:27: step 2 (expect): expected \"Bell\" to read \"Tere\", it reads \"Helista\""},
      {R"j({"press": "Locked"})j",
       "t.json:1:12: step 1 (press): the button \"Locked\" is hidden; a tap cannot reach it"},
      {R"j({"press": "Nowhere"})j",
       "t.json:1:12: step 1 (press): no HUD element \"Nowhere\" (neither a reference field of the UIController nor an "
       "object)"},
      {R"j({"until": {"shown": "Locked", "timeout": 0.2}})j",
       "t.json:1:12: step 1 (until): \"Locked\" was not shown within 0.2 s"},
      {R"j({"quit": true}, {"expect": {"hud": "Bell", "visible": true}})j",
       "t.json:1:28: step 2 (expect): the application is not running, there is no HUD to look at"},
      {R"j({"start": true})j", "t.json:1:12: step 1 (start): the application is still running; quit it first"},
      {R"j({"expect": {"file": "diary.txt", "present": true}})j",
       "t.json:1:12: step 1 (expect): expected the file \"diary.txt\" to be present in the data folder, it is absent"},
      {R"j({"expect": {"store": "currentLocationIndex", "value": 2}})j",
       "t.json:1:12: step 1 (expect): expected store.json to hold \"currentLocationIndex\", but there is no "
       "store.json"},
  };
  for (const Case& c : cases) {
    // Diary's count must start over for each case: the first expects "Run 1" as the last line, and
    // a diary.txt left by an earlier case would satisfy the one that expects it absent. That case
    // fails at step 1 because the check comes before Diary's Start has written the file.
    fs::remove_all(dir / "data");
    EXPECT_EQ(Run(std::string(R"j({"steps": [)j") + c.steps + "]}"), c.message) << c.steps;
  }
}

// A link in the data folder that leads out of it is not followed.
TEST_F(ScenarioTest, ExpectFileStaysInsideTheDataFolder) {
  fs::create_directories(dir / "data" / "inner");
  std::ofstream(dir / "outside.txt") << "not the game's";
  std::ofstream(dir / "data" / "inner" / "diary.txt") << "the game's";
  // The target exists, so a plain existence test would pass; the step has to fail on where the
  // link leads.
  fs::create_symlink(dir / "outside.txt", dir / "data" / "link.txt");
  fs::create_symlink(dir / "data" / "inner", dir / "data" / "room");
  EXPECT_EQ(Run(R"j({"steps": [{"expect": {"file": "link.txt", "present": true}}]})j"),
            "t.json:1:12: step 1 (expect): the file \"link.txt\" leads out of the data folder (to \"" +
                (dir / "outside.txt").string() + "\")");
  // A link that stays inside is followed.
  EXPECT_EQ(Run(R"j({"steps": [{"expect": {"file": "room/diary.txt", "present": true}}]})j"), "");
}

TEST_F(ScenarioTest, UntilTimesOutAfterItsSecondsOfSimulatedTime) {
  EXPECT_NE(Run(R"j({"steps": [{"until": {"log": "never", "timeout": 2}}]})j"), "");
  // The tolerance absorbs rounding but is far smaller than a frame, so one frame too many or too
  // few fails the test.
  EXPECT_NEAR(lastTime, 2.0, 1e-6);
  EXPECT_EQ(Run(R"j({"steps": [{"wait": 1}]})j"), "");
  EXPECT_NEAR(lastTime, 1.0, 1e-6);
  RunOptions slow = Options();
  // At 10 frames a second a wait of 1.25 s falls between frames: 12 frames make 1.2 s, which is
  // too short, so the wait ends with the 13th at 1.3 s.
  slow.fps = 10;
  EXPECT_EQ(Run(R"j({"steps": [{"wait": 1.25}]})j", slow), "");
  EXPECT_NEAR(lastTime, 1.3, 1e-6);
}

TEST_F(ScenarioTest, StoreKeysAreCompared) {
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "store.json") << R"j({"currentLocationIndex":3,"hasGameEnded":false})j";
  // One number and one boolean, to show that values are compared as JSON of either type.
  EXPECT_EQ(Run(R"j({"steps": [{"expect": {"store": "currentLocationIndex", "value": 3}},
                               {"expect": {"store": "hasGameEnded", "value": false}}]})j"),
            "");
  EXPECT_EQ(Run(R"j({"steps": [{"expect": {"store": "currentLocationIndex", "value": 4}}]})j"),
            "t.json:1:12: step 1 (expect): expected store.json key \"currentLocationIndex\" to be 4, it is 3");
}

TEST_F(ScenarioTest, OverridesApplyAtEveryStart) {
  // The outer "set" must hold at the second start as well, next to that start's own "set". The
  // first start writes 1 to other.txt and the second reads it and logs "Run 2"; had the outer one
  // been dropped, the second would have logged "Run 1" and created diary.txt. The short wait gives
  // Start a frame to run before the quit.
  EXPECT_EQ(Run(R"j({
    "set": [{"object": "GameController", "component": "Diary", "field": "fileName", "value": "other.txt"}],
    "steps": [
      {"wait": 0.1}, {"quit": true},
      {"start": {"set": [{"object": "Canvas/Bell", "component": "Text", "field": "text", "value": "Kell"}]}},
      {"until": {"log": "Run 2", "timeout": 1}},
      {"expect": {"hud": "Bell", "text": "Kell"}},
      {"expect": {"file": "other.txt"}},
      {"expect": {"file": "diary.txt", "present": false}}
    ]})j"),
            "");
  try {
    // With no steps to fail, the error can only come from the override.
    Run(R"j({"set": [{"object": "GameController", "component": "Diary", "field": "fileNam", "value": "x"}],
             "steps": []})j");
    FAIL();
  } catch (const json::InputError& e) {
    EXPECT_EQ(std::string(e.what()).substr(0, 8), "t.json:1");
    EXPECT_NE(std::string(e.what()).find("unknown field \"fileNam\""), std::string::npos) << e.what();
  }
}

TEST_F(ScenarioTest, BadScenariosAreRejectedBeforeAnythingRuns) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The columns show which part is blamed: 12 is the step's object, 13 its key, and 21 the value
  // after "wait".
  const Case cases[] = {
      {R"j({"steps": [{"jump": 1}]})j", "t.json:1:13: unknown step \"jump\" (steps: "},
      {R"j({"steps": [{"wait": -1}]})j", "t.json:1:21: a wait must be 0 or more seconds, got -1"},
      {R"j({"steps": [{"wait": 1, "press": "x"}]})j",
       "t.json:1:12: a step is an object with exactly one key, the step's name; this one has 2"},
      {R"j({"steps": [{"until": {"log": "x", "shown": "y"}}]})j",
       "t.json:1:22: \"until\" waits for exactly one of log, logContains, shown, hidden"},
      {R"j({"steps": [{"expect": {"file": "../etc/passwd"}}]})j",
       "t.json:1:32: a file name may not leave the data folder, got \"../etc/passwd\""},
      {R"j({"steps": [{"focus": "maybe"}]})j", "t.json:1:22: expected \"lost\" or \"gained\", got \"maybe\""},
      {R"j({"stpes": []})j", "t.json:1:2: unknown key \"stpes\" in a scenario (known: description, set, steps)"},
  };
  for (const Case& c : cases) {
    try {
      // No runner is built, so an error thrown here proves that the scenario is refused on parsing
      // alone.
      Scenario::Parse(c.text, "t.json", dir);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const json::InputError& e) {
      // The list of known steps grows with the other parts' steps; compare up to it.
      EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.message).size()), c.message) << c.text;
    }
  }
}

// A step's forms are picked by the key their object holds, in whichever order the files of
// steps registered them.
TEST(StepForms, AreChosenByTheirKeyWhateverTheOrderOfRegistration) {
  struct Named final : ScenarioStep {
    explicit Named(std::string n) : name(std::move(n)) {}
    bool Tick(Session&) override { return true; }
    std::string name;
  };
  auto maker = [](std::string name) {
    // The name is captured by copy because the registry calls the maker after this lambda's
    // parameter is gone.
    return [name](const StepSource&) -> std::unique_ptr<ScenarioStep> { return std::make_unique<Named>(name); };
  };
  auto made = [](const StepRegistry& r, const std::string& text) {
    // The member and the step source refer into this value, so it has to outlive the call to the
    // maker.
    const json::Value step = json::Parse(text, "s.json");
    const json::Member& m = step.AsObject().front();
    const std::filesystem::path dir = ".";
    const std::unique_ptr<ScenarioStep> s = (*r.Find(m.key))(StepSource{m.key, step, *m.value, dir});
    // The cast holds because the registries in this test contain only makers of Named. The name is
    // returned as a copy, since the step is destroyed on return.
    return static_cast<Named&>(*s).name;
  };
  StepRegistry formFirst;
  formFirst.AddForm("drag", "piece", maker("piece"));
  formFirst.Add("drag", maker("finger"));
  StepRegistry formLast;
  formLast.Add("drag", maker("finger"));
  formLast.AddForm("drag", "piece", maker("piece"));
  // An argument with "piece" goes to the form of that key, and one without it falls back to the
  // general maker, in both registries.
  for (const StepRegistry* r : {&formFirst, &formLast}) {
    EXPECT_EQ(made(*r, R"({"drag": {"piece": "Õun", "to": "cart"}})"), "piece");
    EXPECT_EQ(made(*r, R"({"drag": {"from": [1, 2], "to": [3, 4]}})"), "finger");
  }
  // Without a general form, an argument without a form's key is refused by name.
  StepRegistry formsOnly;
  // One key is the beginning of the other, so the lookup of "photos" below also shows that keys
  // are matched whole.
  formsOnly.AddForm("expect", "photo", maker("photo"));
  formsOnly.AddForm("expect", "photos", maker("photos"));
  EXPECT_EQ(made(formsOnly, R"({"expect": {"photos": 2}})"), "photos");
  try {
    made(formsOnly, R"({"expect": {"hud": "x"}})");
    FAIL();
  } catch (const json::InputError& e) {
    // Column 12 is where the argument's object begins, counted in the text of this single step,
    // which has no scenario around it.
    EXPECT_EQ(std::string(e.what()), "s.json:1:12: step \"expect\" expects an object with \"photo\" or \"photos\"");
  }
}

}  // namespace
}  // namespace rada
