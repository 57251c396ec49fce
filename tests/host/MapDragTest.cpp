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

// The map picture's anchored position after the steps, on the demo tour.
Vec2 MapAfter(const std::string& steps) {
  RegisterAllSteps();
  const fs::path village = fs::path(RADA_TEST_SOURCE_DIR) / "scenes" / "village";
  const fs::path data = test::MakeTempFolder("rada-map-drag-");
  RunOptions options;
  options.scene = village;
  options.dataDirectory = data;
  Scenario scenario =
      Scenario::Parse(R"({"steps": [{"press": "MapButton"}, {"wait": 1})" + steps + "]}", "m.json", village);
  ScenarioRunner runner(options, ComponentRegistry::Global());
  EXPECT_EQ(runner.Run(scenario), RunResult::Completed) << runner.failure();
  const GameObject* map = runner.scene().FindByName("VillageMap");
  const Vec2 at = map != nullptr ? map->GetComponent<RectTransform>()->anchoredPosition() : Vec2(NAN, NAN);
  fs::remove_all(data);
  return at;
}

TEST(MapDrag, AFingerOnTheMapPansItAndOneElsewhereDoesNot) {
  const Vec2 still = MapAfter("");
  // Up by 80 screen pixels over 0.3 s, inside the 1000 x 600 window around (540, 1250).
  const Vec2 dragged =
      MapAfter(R"(, {"drag": {"from": [540, 1250], "to": [540, 1330], "seconds": 0.3}}, {"wait": 0.2})");
  EXPECT_NEAR(dragged.y - still.y, 80, 1) << still.y << " " << dragged.y;
  EXPECT_NEAR(dragged.x, still.x, 1e-3);
  // Outside the window the finger reaches no scroll view.
  const Vec2 outside = MapAfter(R"(, {"drag": {"from": [540, 300], "to": [540, 380], "seconds": 0.3}}, {"wait": 0.2})");
  EXPECT_NEAR(outside.y, still.y, 1e-3);
}

}  // namespace
}  // namespace rada
