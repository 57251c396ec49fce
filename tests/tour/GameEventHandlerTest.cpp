/*
 * Checks how the game reacts when a marker is scanned and when an activity ends, is skipped,
 * restarted or finishes the tour. Tests bring a small tour to a station by its number, call the
 * event handler, and read the outcome from the timer, the plane spawner, the HUD panels, the
 * navigation and the log. The order matters: arrival makes a scan acceptable, and an accepted scan
 * is remembered by station number in _lastImageDetectionLocation, which refuses a second one.
 * Loops that need a fresh scan therefore set that field back to -1.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TourScene.h"

namespace rada {
namespace {

using tourtest::TourScene;
using Doing = Timer::CurrentlyDoing;

// Every test begins with a started tour. Tests that must change the scene before its start build a
// TourScene of their own.
struct EventsFixture : ::testing::Test {
  TourScene t;
  void SetUp() override { t.Start(); }
  // Counts the living copies of a station's content by the prefab's name. Objects already marked
  // for destruction are left out, since they can stay in the scene's list for a while.
  size_t InstancesOf(LocationSelection s) {
    size_t n = 0;
    const std::string name = t.prefabs.at(s)->name();
    for (const auto& o : t.scene.objects()) n += (o->name() == name && !o->destroyPending()) ? 1 : 0;
    return n;
  }
};

// One tour visits the stations in rising order, so each row also shows that nothing is left over
// from the one before: the spawner switched on at Koolimaja must be off again at Pastoraat.
TEST_F(EventsFixture, MarkerScanDispatchPerStation) {
  struct Case {
    int number;
    LocationSelection station;
    // True when the caller receives the content to place at the marker; otherwise the spawner puts
    // it on a surface or the scan creates it directly.
    bool returnsContent;
    const char* tutorial;  // the plane spawner is switched on with this text, or nullptr
    bool haste;
    size_t directInstances;
  };
  const Case cases[] = {
      {2, LocationSelection::Koolimaja, false, "Otsi köster üles!", false, 0},
      {3, LocationSelection::Pastoraat, true, nullptr, false, 0},
      {5, LocationSelection::Palamuse_jahuveski, true, nullptr, false, 0},
      {6, LocationSelection::Pagariäri, true, nullptr, false, 0},
      {7, LocationSelection::Kirikuaed, false, nullptr, false, 1},
      {9, LocationSelection::Viru_veski, true, nullptr, true, 0},
      {10, LocationSelection::Möldre_Talu, true, nullptr, false, 0},
      {11, LocationSelection::Õpetaja_Lauri_tuba, false, "Õpetaja Lauril on sulle midagi öelda!", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.station));
    // Cleared by hand because Viru_veski sets it, and the rows after it expect it to be off.
    t.timer->_inAHaste = false;
    t.ArriveAt(c.number);
    // Ties the row's number to its station, so a changed default route fails here and not in the
    // checks that follow.
    ASSERT_EQ(t.nav->currentLocation.locationSelection, c.station);
    EXPECT_TRUE(t.PanelShown("LocationInfo"));
    const std::optional<ARObject> result = t.events->HandleARMarkerScan();
    EXPECT_EQ(result.has_value(), c.returnsContent);
    if (result) {
      // Station numbers count from 1 and the table from 0: station 5 is entry 4.
      EXPECT_EQ(*result, t.events->_locationMap[static_cast<size_t>(c.number - 1)].arObject);
    }
    EXPECT_EQ(t.events->_lastImageDetectionLocation, c.number);
    EXPECT_FALSE(t.PanelShown("LocationInfo"));
    EXPECT_EQ(t.planeSpawner->enabled(), c.tutorial != nullptr);
    if (c.tutorial != nullptr) {
      EXPECT_EQ(t.planeSpawner->_tutorialText, c.tutorial);
      ASSERT_TRUE(t.planeSpawner->_arObject.has_value());
      // The spawner must hold this station's own prefab, not one left from an earlier surface
      // station.
      EXPECT_EQ(t.planeSpawner->_arObject->prefab.get(), t.prefabs.at(c.station));
    }
    EXPECT_EQ(t.timer->_inAHaste, c.haste);
    EXPECT_EQ(InstancesOf(c.station), c.directInstances);
    // Koolimaja resets the timer after the state change, so its activity counts as walking.
    EXPECT_EQ(t.timer->_currentlyDoing,
              c.station == LocationSelection::Koolimaja ? Doing::NavigatingSlow : Doing::AtLocation);

    // Accepted once: a second marker changes nothing.
    const size_t lines = t.scene.log().lines().size();
    // An unchanged number of log lines shows that the refused scan did no work on the way.
    EXPECT_FALSE(t.events->HandleARMarkerScan().has_value());
    EXPECT_EQ(t.scene.log().lines().size(), lines);
    t.Tick();  // lets the direct instance start and the spawner settle
  }
}

// -1 stands for no accepted scan. A marker seen while walking must leave it so, or the scan after
// arrival could be taken for a repeated one.
TEST_F(EventsFixture, ScanWhileWalkingIsRefused) {
  t.WalkTo(3);
  EXPECT_FALSE(t.events->HandleARMarkerScan().has_value());
  EXPECT_EQ(t.events->_lastImageDetectionLocation, -1);
  EXPECT_EQ(t.timer->_currentlyDoing, Doing::NavigatingSlow);
}

// The station's number is recorded and the arrival panel hidden although nothing new is placed, so
// this scan is used up; what the spawner is already placing stays untouched.
TEST_F(EventsFixture, PlaneStationScanWithTheSpawnerOnIsRefusedButCounted) {
  for (const int number : {2, 11}) {  // Koolimaja, Õpetaja_Lauri_tuba
    SCOPED_TRACE(number);
    t.ArriveAt(number);
    // A penalty to lose: Koolimaja's usual scan resets the timer, and keeping 20 proves that this
    // one stops before the reset.
    t.timer->_penalty = 20;
    // The start point's content differs from that of both tested stations, so a replacement would
    // be noticed.
    t.planeSpawner->_arObject = t.events->_locationMap[0].arObject;
    t.planeSpawner->SetEnabled(true);
    t.planeSpawner->_tutorialText = "earlier";
    EXPECT_FALSE(t.events->HandleARMarkerScan().has_value());
    EXPECT_EQ(t.events->_lastImageDetectionLocation, number);
    EXPECT_EQ(t.timer->_currentlyDoing, Doing::AtLocation);
    EXPECT_EQ(t.timer->_penalty, 20);  // no reset
    EXPECT_EQ(t.planeSpawner->_tutorialText, "earlier");
    EXPECT_EQ(t.planeSpawner->_arObject->prefab.get(), t.prefabs.at(LocationSelection::Algus));
    EXPECT_FALSE(t.PanelShown("LocationInfo"));
    // Forgets the scan, so the second station begins from the same state as the first.
    t.events->_lastImageDetectionLocation = -1;
  }
}

// Each value is first moved away from its reset state, so the checks cannot pass on defaults.
TEST_F(EventsFixture, KoolimajaScanSwitchesTheTimerOnAndResetsIt) {
  t.ArriveAt(2);
  t.timer->SetEnabled(false);
  t.timer->_penalty = 30;
  t.timer->_metersWalked = 500;
  t.timer->_inAHaste = true;
  t.events->HandleARMarkerScan();
  EXPECT_TRUE(t.timer->enabled());
  EXPECT_EQ(t.timer->_penalty, 0);
  EXPECT_EQ(t.timer->_metersWalked, 0.0f);
  EXPECT_FALSE(t.timer->_inAHaste);
}

// The haste set by the scan has to outlast the end of the activity, because it is read when the
// next walk begins. Without it that walk would be counted as NavigatingSlow.
TEST_F(EventsFixture, VirveskiHasteMakesTheNextWalkFast) {
  t.ArriveAt(9);
  ASSERT_TRUE(t.events->HandleARMarkerScan().has_value());
  t.events->EndLocationActivity();
  t.nav->NavigateToNextDestination(false);
  EXPECT_EQ(t.timer->_currentlyDoing, Doing::NavigatingFast);
  EXPECT_TRUE(t.scene.log().Contains("Changing Timer state to NavigatingFast"));
}

// The station is looked up before the check for walking. An identifier missing from the table
// therefore raises an error even where the scan would have been refused quietly.
TEST_F(EventsFixture, StationMissingFromTheTableRaisesEvenWhenRefused) {
  t.WalkTo(3);
  t.nav->currentLocation.locationSelection = LocationSelection{"Emajõe_sild"};
  // Caught by hand because the text of the error is checked as well as its type.
  try {
    t.events->HandleARMarkerScan();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "No such location");
  }
}

// The same error, now raised inside a posted event: it ends that event, is logged once, and does
// not stop the timer's update in the same frame.
TEST_F(EventsFixture, MissingStationIsLoggedAsAnErrorAndTheFrameGoesOn) {
  t.ArriveAt(3);
  t.nav->currentLocation.locationSelection = LocationSelection{"Emajõe_sild"};
  bool after = false;
  // The event runs during the tick below, while the local flag it refers to still exists.
  t.scene.PostEvent([&] {
    t.events->HandleARMarkerScan();
    after = true;
  });
  const float total = t.timer->_totalElapsedTime;
  t.Tick();
  EXPECT_FALSE(after);
  EXPECT_EQ(t.Lines(LogLevel::Error), std::vector<std::string>{"No such location"});
  EXPECT_GT(t.timer->_totalElapsedTime, total);  // the rest of the frame ran
  EXPECT_EQ(t.events->_lastImageDetectionLocation, -1);
}

// Ending an activity only offers the way on. The player stays at the location, and the timer keeps
// counting it, until the next step is taken.
TEST_F(EventsFixture, EndOfActivityOffersTheNextButton) {
  t.ArriveAt(4);
  t.events->HandleARMarkerScan();
  t.scene.log().Clear();
  t.events->EndLocationActivity();
  EXPECT_EQ(t.Lines(), std::vector<std::string>{"Activity ended at Apteek"});
  EXPECT_TRUE(t.PanelShown("NextLocationButton"));
  EXPECT_TRUE(t.PanelShown("HelpButton"));
  EXPECT_FALSE(t.PanelShown("LocationInfo"));
  EXPECT_FALSE(t.PanelShown("TutorialText"));
  EXPECT_TRUE(t.nav->currentlyAtLocation);
  EXPECT_EQ(t.timer->_currentlyDoing, Doing::AtLocation);
}

// Station 11 is the last of the default tour, and both ways of ending it must change the label.
// Station 10 must leave it alone.
TEST_F(EventsFixture, LastStationLabelsTheButtonVotaPitsu) {
  for (bool bySkip : {false, true}) {
    // Puts a neutral label back, so the second round cannot pass on the text left by the first.
    t.panels.at("NextLocationButton")->GetComponent<Text>()->text = "Edasi";
    t.ArriveAt(11);
    t.scene.log().Clear();
    if (bySkip) {
      t.events->SkipLocation();
    } else {
      t.events->EndLocationActivity();
    }
    EXPECT_EQ(t.PanelText("NextLocationButton"), "Võta Pitsu");
    EXPECT_TRUE(t.scene.log().Contains("No activities left"));
  }
  t.ArriveAt(10);
  t.panels.at("NextLocationButton")->GetComponent<Text>()->text = "Edasi";
  t.events->EndLocationActivity();
  EXPECT_EQ(t.PanelText("NextLocationButton"), "Edasi");
}

// At the start point a skip has no effect at all. Elsewhere it adds 10 to the penalty and ends the
// activity.
TEST_F(EventsFixture, SkipAddsPenaltyExceptAtTheStartPoint) {
  t.scene.log().Clear();
  t.events->SkipLocation();  // station 1
  EXPECT_EQ(t.timer->_penalty, 0);
  EXPECT_TRUE(t.Lines().empty());
  EXPECT_FALSE(t.PanelShown("NextLocationButton"));

  t.WalkTo(5);  // a skip while walking offers the button at once
  t.events->SkipLocation();
  // A skip does not move on by itself: the second one meets the same station, so the penalty
  // reaches 20 and both log lines name Palamuse_jahuveski.
  t.events->SkipLocation();
  EXPECT_EQ(t.timer->_penalty, 20);
  EXPECT_TRUE(t.PanelShown("NextLocationButton"));
  const auto lines = t.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Skipping location"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Activity ended at Palamuse_jahuveski"), 2);
}

TEST_F(EventsFixture, RestartReArmsTheScanAndResetsKoolimajaAgain) {
  t.ArriveAt(2);
  t.events->HandleARMarkerScan();
  t.Tick();
  // From here the state is made untidy on purpose: penalty, monologue, tutorial line and shutter
  // button each show what a restart clears and what it keeps.
  t.timer->_penalty = 10;
  t.monologue->SetEnabled(true);
  t.panels["TutorialText"]->SetActive(true);
  t.panels["CameraShutterButton"]->SetActive(true);
  t.scene.log().Clear();
  t.events->ResetLocation();
  const auto lines = t.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Restarting location activity");
  // The AR session starts over, then the HUD is hidden as ToggleUI(false, false) hides it
  // (tutorial line and shutter button; the help button stays), then the arrival shows again.
  const auto restarted = std::find(lines.begin(), lines.end(), "Restarted AR session");
  EXPECT_NE(restarted, lines.end());
  // Works together with the check for the arrival line further down: for a missing line find gives
  // the end of the list, which would also count as later.
  EXPECT_LT(restarted, std::find(lines.begin(), lines.end(), "Reached destination Koolimaja"));
  EXPECT_FALSE(t.PanelShown("TutorialText"));
  EXPECT_FALSE(t.PanelShown("CameraShutterButton"));
  EXPECT_TRUE(t.PanelShown("HelpButton"));
  EXPECT_TRUE(t.scene.log().Contains("Reached destination Koolimaja"));
  // One less than the current station. The remembered number 1 no longer equals 2, so the next
  // scan at Koolimaja is accepted again.
  EXPECT_EQ(t.events->_lastImageDetectionLocation, 1);
  EXPECT_FALSE(t.planeSpawner->enabled());
  EXPECT_FALSE(t.monologue->enabled());
  EXPECT_TRUE(t.imageDetection->enabled());
  EXPECT_FALSE(t.compass->enabled());
  EXPECT_TRUE(t.PanelShown("LocationInfo"));
  EXPECT_EQ(t.timer->_penalty, 10);  // the restart itself keeps the timer

  t.events->HandleARMarkerScan();  // accepted again: the dispatch resets the timer once more
  EXPECT_EQ(t.timer->_penalty, 0);
  EXPECT_TRUE(t.planeSpawner->enabled());
}

// Kirikuaed's content is made directly, without an anchor; it still goes with a skip, a restart
// or the next step, as placed content does.
TEST_F(EventsFixture, ContentMadeDirectlyGoesWithSkipRestartAndTheNextStep) {
  struct Case {
    const char* leave;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"skip", [&] { t.events->SkipLocation(); }},
      {"restart", [&] { t.events->ResetLocation(); }},
      {"next step", [&] { t.nav->NavigateToNextDestination(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leave);
    // Each round scans the same station. With 7 still remembered from the round before, the scan
    // would be refused and no content made.
    t.events->_lastImageDetectionLocation = -1;
    t.ArriveAt(7);
    t.events->HandleARMarkerScan();
    t.Tick();
    // Makes sure there is content to remove, or the zero after leaving would prove nothing.
    ASSERT_EQ(InstancesOf(LocationSelection::Kirikuaed), 1u);
    c.call();
    t.Tick();
    EXPECT_EQ(InstancesOf(LocationSelection::Kirikuaed), 0u);
  }
}

// A skip during Toots's thoughts (the next station is already current) leaves what is placed to
// the monologue, which ends it; the plane spawner goes on placing his figure.
TEST_F(EventsFixture, ASkipWhileTootsThinksLeavesThePlacedContent) {
  t.ArriveAt(7);
  t.events->HandleARMarkerScan();
  t.Tick();
  t.planeSpawner->_arObject = t.events->_locationMap[0].arObject;
  t.planeSpawner->SetEnabled(true);
  // An enabled monologue is what marks the hero as thinking; it makes this skip keep the placed
  // content, unlike the skip in the test before.
  t.monologue->SetEnabled(true);
  t.events->SkipLocation();
  EXPECT_TRUE(t.planeSpawner->enabled());
  // The penalty is charged all the same; the skip differs only in what it leaves standing.
  EXPECT_EQ(t.timer->_penalty, 10);
  t.Tick();
  EXPECT_EQ(InstancesOf(LocationSelection::Kirikuaed), 1u);
}

// Everything that the walk must switch off is first switched on by hand, so the checks do not
// depend on what arrival left behind. The compass goes the other way and must be on for walking.
TEST_F(EventsFixture, WalkingSwitchesPlaneAndMarkerDetectionOff) {
  t.ArriveAt(3);
  t.planeManager->SetEnabled(true);
  t.detectionManager->SetEnabled(true);
  t.monologue->SetEnabled(true);
  t.scene.log().Clear();
  t.nav->NavigateToNextDestinationPost();
  EXPECT_TRUE(t.scene.log().Contains("DISABLING AR"));
  EXPECT_FALSE(t.planeManager->enabled());
  EXPECT_FALSE(t.detectionManager->enabled());
  EXPECT_FALSE(t.planeSpawner->enabled());
  EXPECT_FALSE(t.monologue->enabled());
  EXPECT_TRUE(t.compass->enabled());
}

// An untouched log is the proof here, since a restart at a station begins by writing a line. The
// remembered scan must also stay at -1.
TEST_F(EventsFixture, RestartWhileWalkingDoesNothing) {
  t.WalkTo(4);
  t.scene.log().Clear();
  t.events->ResetLocation();
  EXPECT_TRUE(t.Lines().empty());
  EXPECT_EQ(t.events->_lastImageDetectionLocation, -1);
}

// Content is looked up by identifier from the front of the table, not by station number. Arriving
// at station 4, the second Apteek, still gives the content of station 2.
TEST_F(EventsFixture, DuplicateIdentifierUsesTheEarlierEntry) {
  TourScene d(
      {LocationSelection::Algus, LocationSelection::Apteek, LocationSelection::Pastoraat, LocationSelection::Apteek});
  // Marks the later entry: getting (9, 9, 9) back would mean that it had been used in place of the
  // earlier one.
  d.events->_locationMap[3].arObject.positionOffset = Vec3(9, 9, 9);
  d.Start();
  d.ArriveAt(4);
  const std::optional<ARObject> result = d.events->HandleARMarkerScan();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->positionOffset, Vec3(0, 0, 2));
}

TEST_F(EventsFixture, FinishShowsTheEndScreenWithTheFrozenTimer) {
  t.ArriveAt(11);
  // The save must exist beforehand, or its absence at the end would say nothing about finishing.
  ASSERT_TRUE(t.saveExists());
  t.events->FinishGame();
  GameObject* screen = nullptr;
  // The end screen is created by finishing the game, so it can be found only now, by its name.
  for (const auto& o : t.scene.objects()) {
    if (o->name() == "EndScreen") screen = o.get();
  }
  ASSERT_NE(screen, nullptr);
  // The screen reads the very timer that measured the tour. It is switched off at the finish so
  // that the times no longer grow while the result is shown.
  EXPECT_EQ(screen->GetComponent<EndScreenController>()->_timer.get(), t.timer);
  EXPECT_FALSE(t.timer->enabled());
  EXPECT_FALSE(t.saveExists());
}

}  // namespace
}  // namespace rada

namespace rada {
namespace {

// The handler's start switches plane detection and the plane spawner off, whatever the scene
// had them at.
TEST(GameEventHandlerStart, SwitchesPlaneDetectionAndTheSpawnerOff) {
  // Built here and not taken from the fixture, because the spawner has to be switched on before
  // the tour starts.
  tourtest::TourScene t;
  // The spawner is given something to place before it is enabled, so it is in a working state when
  // the start turns it off.
  t.planeSpawner->_arObject = t.events->_locationMap[1].arObject;
  t.planeSpawner->SetEnabled(true);
  // Confirms that plane detection begins switched on, so the later check really sees a change.
  ASSERT_TRUE(t.planeManager->enabled());
  t.Start();
  EXPECT_FALSE(t.planeManager->enabled());
  EXPECT_FALSE(t.planeSpawner->enabled());
  EXPECT_TRUE(t.scene.log().Contains("Plane spawner was disabled"));
}

}  // namespace
}  // namespace rada
