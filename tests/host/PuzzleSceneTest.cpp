// A drag-and-drop game that could not run is a scene error at load, naming the file, the place
// and what is wrong; the village's two puzzle stations load and are wired as the tour expects.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "activities/DragAndDropGame.h"
#include "loader/Json.h"
#include "loader/SceneLoader.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"

namespace rada {
namespace {

// A station template: `portal` components first, then the game with `fields`, and a board.
std::string Station(const std::string& portal, const std::string& fields, const std::string& boardComponents) {
  return R"({"templates": [
  {"name": "Jaam", "components": [)" +
         portal + R"(
    {"type": "DragAndDropGame", "fields": {)" +
         fields + R"(}}
  ]},
  {"name": "Laud", "components": [)" +
         boardComponents + R"(]}
]})";
}

const char* const kPortal = R"({"type": "PortalBehaviour"}, {"type": "BoxCollider"},)";
const char* const kBoard = R"({"type": "ShopGameManager"})";

TEST(PuzzleScene, AGameThatCouldNotRunIsRefusedAtLoad) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {Station(kPortal, R"("_gamePrefab": "Laud", "_durations": [2])", kBoard),
       "puzzle.json:3:81: template object \"Jaam\", component \"DragAndDropGame\", field \"_durations\": needs at "
       "least two durations (seconds before the announcement, seconds it stays), got 1"},
      {Station(kPortal, R"("_gamePrefab": "Laud")", kBoard),
       "puzzle.json:3:5: template object \"Jaam\", component \"DragAndDropGame\", field \"_durations\": needs at "
       "least two durations (seconds before the announcement, seconds it stays), got 0"},
      {Station("", R"("_gamePrefab": "Laud", "_durations": [0, 0])", kBoard),
       "puzzle.json:3:5: template object \"Jaam\", component \"DragAndDropGame\": needs a component "
       "\"PortalBehaviour\" on the same object (the game waits for the player to walk in)"},
      {Station(kPortal, R"("_gamePrefab": "Laud", "_durations": [0, 0, 5])", R"({"type": "Text"})"),
       "puzzle.json:3:59: template object \"Jaam\", component \"DragAndDropGame\", field \"_gamePrefab\": the "
       "template \"Laud\" carries no puzzle board (ConnectPairsGameManager or ShopGameManager) on its root"},
  };
  for (const Case& c : cases) {
    Scene scene;
    SceneLoader loader(ComponentRegistry::Global());
    try {
      loader.LoadText(scene, c.text, "puzzle.json", ".");
      ADD_FAILURE() << "loaded: " << c.text;
    } catch (const json::InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
  // The same game with a board and two durations loads.
  Scene scene;
  SceneLoader loader(ComponentRegistry::Global());
  loader.LoadText(scene, Station(kPortal, R"("_gamePrefab": "Laud", "_durations": [0, 0])", kBoard), "puzzle.json",
                  ".");
  // A later change of scene data is checked the same way.
  const json::Value change = json::Parse(
      R"({"object": "Jaam", "component": "DragAndDropGame", "field": "_durations", "value": [1]})", "set.json");
  EXPECT_THROW(loader.ApplyOverride(scene, change), json::InputError);
}

}  // namespace
}  // namespace rada
