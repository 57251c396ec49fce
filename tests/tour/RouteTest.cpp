/*
 * Plays one complete game through the handlers, from the walk to the start point to the result on
 * the end screen. As it goes, the test appends the log lines it expects and compares them with the
 * log only at the end, so the order of events across handlers is checked too. The figures on the
 * end screen follow from what happened on the way: one skip sets the penalty, and the simulated
 * walks give the distance.
 */
#include <gtest/gtest.h>

#include "TourScene.h"
#include "platform/scene/ComponentRegistry.h"

namespace rada {
namespace {

using tourtest::TourScene;

// Only the next-destination panel shows names with spaces; the greeting and the log keep the
// underscores, so the loop uses both forms of a name.
std::string Spaced(std::string name) {
  for (char& c : name) {
    if (c == '_') c = ' ';
  }
  return name;
}

// The whole route through the real handlers: walking with the simulated GPS, the start
// marker, every station's scan and activity end, one skip, the button presses, the finish.
TEST(Route, FromTheStartPointToTheEndScreen) {
  TourScene t;
  t.Start();
  const std::vector<LocationSelection> route = tourtest::TestRoute();
  std::vector<std::string> expected = {"Savedata location: " + t.savePath(), "No savedata to deserialize",
                                       "Navigate to next destination"};

  EXPECT_EQ(t.PanelText("NextLocationName"), "Järgmine sihtpunkt: Algus");
  ASSERT_TRUE(t.WalkUntilArrived(1));
  expected.push_back("Reached destination Algus");
  EXPECT_EQ(t.PanelText("LocationInfo"), "Tere, Algus!");

  // The start marker starts the game and takes the step to station 2 at once.
  t.nav->NavigateToNextDestination(false);
  EXPECT_FALSE(t.events->HandleARMarkerScan().has_value());
  expected.push_back("Navigate to next destination");

  // Station 1 was dealt with by the start marker above, so the loop begins at 2; station n is
  // route entry n - 1.
  for (int number = 2; number <= static_cast<int>(route.size()); ++number) {
    const std::string name = ToString(route[static_cast<size_t>(number - 1)]);
    SCOPED_TRACE(name);
    EXPECT_EQ(t.PanelText("NextLocationName"), "Järgmine sihtpunkt: " + Spaced(name));
    EXPECT_TRUE(t.PanelShown("Compass"));
    ASSERT_TRUE(t.WalkUntilArrived(number));
    expected.push_back("Reached destination " + name);
    EXPECT_EQ(t.PanelText("LocationInfo"), "Tere, " + name + "!");

    t.events->HandleARMarkerScan();
    t.Tick(30 * 5);  // five seconds of activity
    // One station is skipped instead of finished, which logs an extra line and costs the 10
    // penalty points checked at the end. Both ways then end the activity with the same line and
    // show the button.
    if (number == 6) {
      CallOperation(*t.events, "SkipLocation", {});
      expected.push_back("Skipping location");
    } else {
      t.events->EndLocationActivity();
    }
    expected.push_back("Activity ended at " + name);
    EXPECT_TRUE(t.PanelShown("NextLocationButton"));
    if (number == static_cast<int>(route.size())) {
      expected.push_back("No activities left");
      EXPECT_EQ(t.PanelText("NextLocationButton"), "Võta Pitsu");
    }
    // The save has to be there before every step, including the last one, so that its absence
    // after the loop is the work of the finish.
    ASSERT_TRUE(t.saveExists());
    CallOperation(*t.nav, "NavigateToNextDestination", {OpArg(false)});
    expected.push_back(number == static_cast<int>(route.size()) ? "User ended the game"
                                                                : "Navigate to next destination");
  }

  EXPECT_FALSE(t.saveExists());
  EXPECT_FALSE(t.timer->enabled());
  EXPECT_EQ(t.timer->_penalty, 10);
  // The loop spends five seconds at each of ten stations; the bound of 40 seconds leaves some
  // room.
  EXPECT_GT(t.timer->_timeSpentAtLocations, 5.0f * 8);
  EXPECT_GT(t.timer->_timeSpentNavigatingFast, 0.0f);  // after Viru_veski

  GameObject* screen = nullptr;
  for (const auto& o : t.scene.objects()) {
    if (o->name() == "EndScreen") screen = o.get();
  }
  ASSERT_NE(screen, nullptr);
  auto* end = screen->GetComponent<EndScreenController>();
  bool acted = false;
  // The animation gets up to 90 frames, three seconds, to reach its jump, and the loop stops at
  // the first frame that shows it.
  for (int i = 0; i < 30 * 3 && !acted; ++i) {
    t.Tick();
    acted = end->_animations[0].animationController->IsPlaying("Jump");
  }
  EXPECT_TRUE(acted);
  EXPECT_EQ(end->_resultText->text, "Sinus peitub 40% Tootsi!");  // 50 base points, 10 off for the skip
  const auto meters = static_cast<long long>(RoundHalfEven(t.timer->_metersWalked));
  EXPECT_GT(meters, 500);  // about 100 m of each of the nine measured walks
  EXPECT_EQ(end->_distanceText->text, "Läbisid kokku " + std::to_string(meters) + " meetrit");

  const std::vector<std::string> lines = t.Lines();
  auto it = lines.begin();
  for (const std::string& e : expected) {
    it = std::find(it, lines.end(), e);
    ASSERT_NE(it, lines.end()) << "missing or out of order: " << e;
    // Moving past the match makes each repeated "Navigate to next destination" need a log line of
    // its own.
    ++it;
  }
  EXPECT_EQ(t.Lines(LogLevel::Error), std::vector<std::string>{});
}

}  // namespace
}  // namespace rada
