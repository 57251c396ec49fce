/*
 * Loads the village scene from its files and checks its data and wiring without drawing a frame or
 * playing the tour. Each test gets its own freshly loaded Scene, finds objects in it by name, tag
 * or template, and follows their components' references to see that they lead where the tour needs
 * them. Loading looks components up in the global registry, so they must be registered before the
 * tests run.
 */
#include <gtest/gtest.h>

#include <set>

#include "TourScene.h"
#include "loader/SceneLoader.h"
#include "platform/scene/ComponentRegistry.h"

namespace rada {
namespace {

// The demo scene as the player gets it.
struct DemoTour : ::testing::Test {
  Scene scene;
  void SetUp() override {
    SceneLoader loader(ComponentRegistry::Global());
    loader.LoadFile(scene, std::string(RADA_TEST_SOURCE_DIR) + "/scenes/village");
  }
  // Null stands for a missing object as well as for an object without the component, so callers
  // must check the result before using it.
  template <class T>
  T* On(const std::string& path) {
    GameObject* o = scene.FindByName(path);
    return o != nullptr ? o->GetComponent<T>() : nullptr;
  }
};

TEST_F(DemoTour, StationTableIsARouteThroughPalamuse) {
  GameObject* controller = scene.FindWithTag("GameController");
  ASSERT_NE(controller, nullptr);
  const auto& table = controller->GetComponent<GameEventHandler>()->_locationMap;
  ASSERT_EQ(table.size(), 11u);
  EXPECT_EQ(table[0].location.locationSelection, LocationSelection::Algus);
  std::set<LocationSelection> seen;
  int withWaypoints = 0;
  int withoutAddress = 0;
  for (const LocationAR& entry : table) {
    const Location& l = entry.location;
    SCOPED_TRACE(ToString(l.locationSelection));
    seen.insert(l.locationSelection);
    ASSERT_FALSE(l.coordinates->empty());
    // x is the latitude and y the longitude in degrees, so a swapped pair fails at once. Every
    // waypoint is checked, not just the station itself.
    for (Vec2 p : *l.coordinates) {
      EXPECT_NEAR(p.x, 58.68f, 0.02f);
      EXPECT_NEAR(p.y, 26.58f, 0.02f);
    }
    withWaypoints += l.coordinates->size() > 1 ? 1 : 0;
    withoutAddress += l.address.empty() ? 1 : 0;
    EXPECT_TRUE(l.image != nullptr);
    EXPECT_GT(l.image->width, 0);
    EXPECT_FALSE(l.flavorText.empty());
    // Comparing two truth values checks both directions: Algus must have no prefab, and every
    // other station must have one.
    EXPECT_EQ(entry.arObject.prefab.get() != nullptr, l.locationSelection != LocationSelection::Algus);
  }
  // Together with the table's 11 entries this means that no station appears twice.
  EXPECT_EQ(seen.size(), 11u);
  EXPECT_GE(withWaypoints, 3);
  EXPECT_EQ(withoutAddress, 1);
}

TEST_F(DemoTour, ControlsCallTheTourOperations) {
  struct Case {
    const char* object;
    const char* method;
    const char* args;
  };
  const Case cases[] = {
      {"NextLocationButton", "NavigateToNextDestination", "[false]"},
      {"SkipButton", "SkipLocation", ""},
      {"RestartButton", "ResetLocation", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    auto* button = On<Button>(c.object);
    ASSERT_NE(button, nullptr);
    ASSERT_FALSE(button->onClick.empty());
    EXPECT_EQ(button->onClick[0].method, c.method);
    const std::string args = button->onClick[0].args;
    // A call without arguments may be stored as an empty string or as an empty JSON list.
    // NextLocationButton gets no such leeway and must match [false] exactly.
    EXPECT_TRUE(args == c.args || (std::string(c.args).empty() && args == "[]")) << args;
    EXPECT_EQ(button->onClick[0].target->gameObject(), scene.FindWithTag("GameController"));
  }
}

TEST_F(DemoTour, HudAndEndScreenAreWired) {
  auto* ui = scene.FindWithTag("Canvas")->GetComponent<UIController>();
  // Pointers to the controller's own references, so the loop checks the loaded fields themselves.
  // A failure here does not name the field, as all of them share one expectation.
  const Ref<GameObject>* panels[] = {&ui->_compass,
                                     &ui->_location,
                                     &ui->_debug,
                                     &ui->_cameraShutterButton,
                                     &ui->_locationInfo,
                                     &ui->_nextLocationButton,
                                     &ui->_nextLocationNavigation,
                                     &ui->_nextLocationName,
                                     &ui->_nextLocationAddress,
                                     &ui->_nextLocationImage,
                                     &ui->_tutorialText,
                                     &ui->_helpButton,
                                     &ui->_helpMenu,
                                     &ui->_mapWrapper,
                                     &ui->_needle,
                                     &ui->_distanceText};
  for (const Ref<GameObject>* p : panels) EXPECT_TRUE(p->get() != nullptr);
  // Both lie under the location panel, so hiding that panel hides them with it.
  for (const Ref<GameObject>* p : {&ui->_locationInfo, &ui->_nextLocationButton}) {
    EXPECT_TRUE((*p)->IsDescendantOf(ui->_location.get()));
  }
  // The next station's panel belongs to the walk: it goes with the compass on arrival, so it is
  // never up in a conversation or around the end screen.
  EXPECT_TRUE(ui->_nextLocationNavigation->IsDescendantOf(ui->_compass.get()));
  auto* nav = scene.FindWithTag("GameController")->GetComponent<LocationNavigationHandler>();
  ASSERT_TRUE(nav->_compass.get() != nullptr);
  EXPECT_NE(nav->_compass->GetComponent<CompassBehaviour>(), nullptr);

  // The end screen is looked up among the templates, not among the objects already in the scene.
  GameObject* endScreen = scene.FindTemplate("EndScreen");
  ASSERT_NE(endScreen, nullptr);
  auto* end = endScreen->GetComponent<EndScreenController>();
  ASSERT_NE(end, nullptr);
  EXPECT_NE(endScreen->GetComponent<AudioSource>(), nullptr);
  ASSERT_GE(end->_animations.size(), 2u);
  // Each character needs its controller and both clips; one missing reference fails the test even
  // if the others are complete.
  for (const auto& character : end->_animations) {
    EXPECT_TRUE(character.animationController.get() != nullptr);
    EXPECT_TRUE(character.idleAnimation && character.actionAnimation);
  }
  EXPECT_EQ(end->_durationTargets.size(), 4u);
  EXPECT_TRUE(end->_resultText && end->_distanceText && end->_resultSlider);
}

}  // namespace
}  // namespace rada
