// A finger dragged on the shown map moves the map through the pointer events, as on a phone.

#include <gtest/gtest.h>

#include <filesystem>

#include "host/scenario/Scenario.h"
#include "host/scenario/ScenarioRunner.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

struct MapState {
  Vec2 at{NAN, NAN};  // the map picture's anchored position, the window's local units
  float scale = NAN;  // its zoom, as drawn
};

// The map after the steps, on the demo tour and a phone screen of this size.
MapState MapAfter(const std::string& steps, int32_t width = 1080, int32_t height = 2340) {
  RegisterAllSteps();
  const fs::path village = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";
  const fs::path data = test::MakeTempFolder("rada-map-drag-");
  RunOptions options;
  options.scene = village;
  options.dataDirectory = data;
  options.screenWidth = width;
  options.screenHeight = height;
  Scenario scenario =
      Scenario::Parse(R"({"steps": [{"press": "MapButton"}, {"wait": 1})" + steps + "]}", "m.json", village);
  ScenarioRunner runner(options, ComponentRegistry::Global());
  EXPECT_EQ(runner.Run(scenario), RunResult::Completed) << runner.failure();
  MapState state;
  if (const GameObject* map = runner.scene().FindByName("VillageMap")) {
    state.at = map->GetComponent<RectTransform>()->anchoredPosition();
    state.scale = map->transform().localScale().x;
  }
  fs::remove_all(data);
  return state;
}

TEST(MapDrag, AFingerOnTheMapPansItAndOneElsewhereDoesNot) {
  const Vec2 still = MapAfter("").at;
  // Up by 80 screen pixels over 0.3 s, inside the 1000 x 600 window around (540, 1250).
  const Vec2 dragged =
      MapAfter(R"(, {"drag": {"from": [540, 1250], "to": [540, 1330], "seconds": 0.3}}, {"wait": 0.2})").at;
  EXPECT_NEAR(dragged.y - still.y, 80, 1) << still.y << " " << dragged.y;
  EXPECT_NEAR(dragged.x, still.x, 1e-3);
  // Outside the window the finger reaches no scroll view.
  const Vec2 outside =
      MapAfter(R"(, {"drag": {"from": [540, 300], "to": [540, 380], "seconds": 0.3}}, {"wait": 0.2})").at;
  EXPECT_NEAR(outside.y, still.y, 1e-3);
}

// On phone screens of other sizes the window is scaled with the HUD: the same finger moves, in
// the layout's pixels, pan and zoom the map alike, and the window's edges are where it is drawn.
TEST(MapDrag, PanAndPinchAlikeOnEveryScreen) {
  const std::string pan = R"(, {"drag": {"from": [540, 1250], "to": [540, 1330], "seconds": 0.3}}, {"wait": 0.2})";
  // Two fingers spread from 200 to 400 pixels of the screen about the window's middle.
  const std::string pinch = R"(, {"pinch": {"from": 200, "to": 400, "seconds": 0.3, "at": [540, 1250]}}, {"wait": 3})";
  // Just above the window's top edge (y 1550), and just below it.
  const std::string above = R"(, {"drag": {"from": [540, 1560], "to": [540, 1640], "seconds": 0.3}}, {"wait": 0.2})";
  const std::string below = R"(, {"drag": {"from": [540, 1540], "to": [540, 1620], "seconds": 0.3}}, {"wait": 0.2})";
  for (const auto& [w, h] :
       {std::pair{1080, 2340}, std::pair{1170, 2532}, std::pair{720, 1600}, std::pair{1440, 3200}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    const MapState still = MapAfter("", w, h);
    EXPECT_NEAR(MapAfter(pan, w, h).at.y - still.at.y, 80, 1.5f);
    EXPECT_NEAR(MapAfter(pinch, w, h).scale, 2, 0.05f);
    EXPECT_NEAR(MapAfter(above, w, h).at.y, still.at.y, 1e-3);
    EXPECT_NEAR(MapAfter(below, w, h).at.y - still.at.y, 80, 1.5f);
  }
}

}  // namespace
}  // namespace rada
