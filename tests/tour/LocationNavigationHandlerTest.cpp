/*
 * Exercises the navigation step and the arrival check of a started scene: the tests set the
 * station index or the compass fields by hand, call NavigateToNextDestination or Update once, and
 * read the outcome from panels, log, timer and save file. Station numbers count from 1 while the
 * route list counts from 0, so station 5 is activeLocations[4]. A step moves the number on and
 * turns the compass to the next station; an arrival swaps the compass for image detection. The
 * handler's route list and the event table share their coordinates, so a point changed through one
 * is changed in both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TourScene.h"

namespace rada {
namespace {

using tourtest::TourScene;

// Start has already taken the first navigation step when a test body begins, so each test starts
// out walking to station 1, not at index 0.
struct NavigationFixture : ::testing::Test {
  TourScene t;
  void SetUp() override { t.Start(); }
};

TEST_F(NavigationFixture, RouteListCopiesTheTableAndSharesTheCoordinates) {
  // The sizes must match before the loop runs, because one index reads both lists.
  ASSERT_EQ(t.nav->activeLocations.size(), t.events->_locationMap.size());
  for (size_t i = 0; i < t.nav->activeLocations.size(); ++i) {
    EXPECT_EQ(t.nav->activeLocations[i].location.locationSelection,
              t.events->_locationMap[i].location.locationSelection);
    // The waypoint test depends on this sharing: a point cleared through one list has to read as
    // cleared through the other.
    EXPECT_EQ(t.nav->activeLocations[i].location.coordinates, t.events->_locationMap[i].location.coordinates);
  }
}

TEST_F(NavigationFixture, FirstStepWithoutSaveMakesStationOneCurrentAndWalks) {
  EXPECT_EQ(t.nav->currentLocationIndex, 1);
  EXPECT_EQ(t.nav->currentLocation.locationSelection, LocationSelection::Algus);
  EXPECT_FALSE(t.nav->currentlyAtLocation);
  EXPECT_TRUE(t.compass->enabled());
  EXPECT_EQ(t.compass->targetCoordinates, t.nav->activeLocations[0].location.coordinates);
  EXPECT_EQ(t.PanelText("NextLocationName"), "Järgmine sihtpunkt: Algus");
  EXPECT_EQ(t.PanelText("NextLocationAddress"), "Aadress: Tee 1");
  EXPECT_TRUE(t.PanelShown("Compass"));
  EXPECT_TRUE(t.PanelShown("NextLocationNavigation"));
  EXPECT_FALSE(t.imageDetection->enabled());
  const auto lines = t.Lines();
  // These lines must appear in this order, with other lines allowed between them. The search
  // resumes at the line just found, which works because the three texts differ; once one is
  // missing, the later ones fail too.
  const std::vector<std::string> expected = {"Navigate to next destination", "Changing Timer state to NavigatingSlow",
                                             "DISABLING AR"};
  auto it = lines.begin();
  for (const std::string& e : expected) {
    it = std::find(it, lines.end(), e);
    EXPECT_NE(it, lines.end()) << e;
  }
}

TEST_F(NavigationFixture, StepFromEachIndex) {
  struct Case {
    int32_t before;
    int32_t after;
    LocationSelection current;
  };
  // Zero and below all mean that no station has been reached yet, so -7 leads to 1 and not to -6.
  // From 1 on, the step adds one, and 10 to 11 is the last step that still finds a station.
  const Case cases[] = {
      {0, 1, LocationSelection::Algus},
      {-1, 1, LocationSelection::Algus},
      {-7, 1, LocationSelection::Algus},
      {4, 5, LocationSelection::Palamuse_jahuveski},
      {10, 11, LocationSelection::Õpetaja_Lauri_tuba},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    // The cases share one scene, so each overwrites the index that the case before it left behind.
    t.nav->currentLocationIndex = c.before;
    t.nav->NavigateToNextDestination(false);
    EXPECT_EQ(t.nav->currentLocationIndex, c.after);
    EXPECT_EQ(t.nav->currentLocation.locationSelection, c.current);
    EXPECT_EQ(t.store->currentLocationIndex, c.after);  // the step saved the new number
    EXPECT_NE(tourtest::ReadFile(t.savePath()).find("\"currentLocationIndex\":" + std::to_string(c.after)),
              std::string::npos);
  }
  // The panel still shows the last case, station 11, with the underscores of its identifier turned
  // into spaces.
  EXPECT_EQ(t.PanelText("NextLocationName"), "Järgmine sihtpunkt: Õpetaja Lauri tuba");
}

TEST_F(NavigationFixture, StepAtTheLastStationFinishesAndLeavesIndexAndSave) {
  t.ArriveAt(11);
  // The last station's own step saved it; the finishing step writes nothing before it deletes.
  ASSERT_NE(tourtest::ReadFile(t.savePath()).find("\"currentLocationIndex\":11,"), std::string::npos);
  // Clearing the log makes front() below the first line of the finishing step, ahead of anything
  // the walk logged.
  t.scene.log().Clear();
  t.nav->NavigateToNextDestination(false);
  EXPECT_EQ(t.Lines().front(), "User ended the game");
  EXPECT_FALSE(t.scene.log().Contains("Navigate to next destination"));
  EXPECT_EQ(t.nav->currentLocationIndex, 11);
  EXPECT_EQ(t.nav->currentLocation.locationSelection, LocationSelection::Õpetaja_Lauri_tuba);
  EXPECT_TRUE(t.nav->currentlyAtLocation);
  EXPECT_FALSE(t.saveExists());                        // the finish deleted it
  EXPECT_FALSE(t.scene.log().Contains(t.savePath()));  // and no save was created on the way
  EXPECT_FALSE(t.timer->enabled());
  EXPECT_TRUE(t.store->hasGameEnded);
}

// A station number past the end of the route is refused before any part of the step happens.
TEST_F(NavigationFixture, StepPastTheRouteIsRefusedWhole) {
  t.WalkTo(5);
  // With 11 stations, index 11 finishes the game, but 12 would step to 13, the number the error
  // message names. Index, current station and timer state must all stay as they were.
  t.nav->currentLocationIndex = 12;
  t.scene.log().Clear();
  EXPECT_FALSE(t.scene.Guard([&] { t.nav->NavigateToNextDestination(true); }));
  // The refusal is logged as an error, and the plain Lines() call stays empty, so not even the
  // first line of a normal step was written.
  EXPECT_EQ(t.Lines(LogLevel::Error), std::vector<std::string>{"Station 13 is not on the route of 11 stations"});
  EXPECT_TRUE(t.Lines().empty());
  EXPECT_EQ(t.nav->currentLocationIndex, 12);
  // Entry 4 is station 5, the one walked to before the index was overwritten.
  EXPECT_EQ(t.nav->currentLocation.locationSelection, tourtest::TestRoute()[4]);
  EXPECT_EQ(t.timer->_currentlyDoing, Timer::CurrentlyDoing::NavigatingSlow);
}

TEST_F(NavigationFixture, ArrivalNeedsTrackingAndTenMetresAtMost) {
  struct Case {
    bool tracking;
    float distance;
    bool arrived;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The limit is inclusive: 10.0 arrives and the next larger float does not. Comparisons with NaN
  // are false, so a check for "at most 10" refuses it, whereas a check for "not more than 10"
  // would let it through. The last case is near enough but has no tracking.
  const Case cases[] = {
      {true, 10.0f, true},
      {true, 0.0f, true},
      {true, std::nextafter(10.0f, 11.0f), false},
      {true, nan, false},
      {true, std::numeric_limits<float>::infinity(), false},
      {false, 3.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    // Walking again puts the handler back on its way; without it, the arrival of one case would
    // still be set in the next.
    t.WalkTo(3);
    t.compass->startTracking = c.tracking;
    t.compass->_distanceToTargetCoordinates = c.distance;
    t.compass->currentlyHeadingTowordsIndex = 0;
    t.nav->Update();
    EXPECT_EQ(t.nav->currentlyAtLocation, c.arrived);
  }
}

TEST_F(NavigationFixture, ArrivalEntersTheStationPhase) {
  t.WalkTo(3);
  t.panels["MapWrapper"]->SetActive(true);  // the player has the map open
  t.scene.log().Clear();
  t.compass->startTracking = true;
  t.compass->_distanceToTargetCoordinates = 4;
  t.compass->currentlyHeadingTowordsIndex = 0;
  t.nav->Update();
  // The comparison is exact, so an arrival logs these two lines in this order and nothing else.
  EXPECT_EQ(t.Lines(), (std::vector<std::string>{"Reached destination Pastoraat", "Disabling COMPASS"}));
  EXPECT_FALSE(t.compass->enabled());
  EXPECT_TRUE(t.imageDetection->enabled());
  EXPECT_FALSE(t.PanelShown("Compass"));
  EXPECT_TRUE(t.PanelShown("LocationInfo"));
  EXPECT_EQ(t.PanelText("LocationInfo"), "Tere, Pastoraat!");
  EXPECT_FALSE(t.PanelShown("MapWrapper"));
  EXPECT_EQ(t.timer->_currentlyDoing, Timer::CurrentlyDoing::NavigatingSlow);  // arrival books no state

  // A second arrival while at the station is ignored.
  t.scene.log().Clear();
  // Tracking is switched on again so that the silence below comes from already being at the
  // station, not from a compass that stopped tracking.
  t.compass->startTracking = true;
  t.nav->Update();
  EXPECT_TRUE(t.Lines().empty());
}

TEST_F(NavigationFixture, WaypointIsClearedInEveryCopyAndItsTextRepeats) {
  Coordinates points = t.events->_locationMap[3].location.coordinates;
  // Two points go in front of the existing ones, so index 1 is a waypoint and not the station
  // itself. At 7 metres it is within arrival range, yet reaching it must only clear it and show
  // the text.
  points->insert(points->begin(), {Vec2(58.1f, 26.1f), Vec2(58.2f, 26.2f)});
  t.WalkTo(4);
  t.compass->startTracking = true;
  t.compass->_distanceToTargetCoordinates = 7;
  t.compass->currentlyHeadingTowordsIndex = 1;
  t.nav->Update();
  // (0, 0) marks a point as cleared. Only the point the compass names is cleared: index 1 reads as
  // zero in both lists, while index 0 keeps its value.
  EXPECT_EQ((*t.nav->activeLocations[3].location.coordinates)[1], Vec2(0, 0));
  EXPECT_EQ((*t.events->_locationMap[3].location.coordinates)[1], Vec2(0, 0));
  EXPECT_EQ((*points)[0], Vec2(58.1f, 26.1f));
  EXPECT_EQ(t.PanelText("LocationInfo"), "Veidi on veel minna!");
  EXPECT_TRUE(t.PanelShown("LocationInfo"));
  EXPECT_FALSE(t.nav->currentlyAtLocation);

  // Until the next fix the compass still names the cleared point; the text is set again with
  // a fresh timeout, so it stays past the first six seconds.
  for (int i = 0; i < 30 * 8; ++i) {
    t.compass->startTracking = true;
    t.compass->_distanceToTargetCoordinates = 7;
    t.compass->currentlyHeadingTowordsIndex = 1;
    t.nav->Update();
    t.ui->Update();
  }
  EXPECT_TRUE(t.PanelShown("LocationInfo"));
  EXPECT_FALSE(t.nav->currentlyAtLocation);
}

TEST_F(NavigationFixture, WaypointTextGoesAfterSixSeconds) {
  Coordinates points = t.events->_locationMap[3].location.coordinates;
  // With a point inserted in front, index 0 is a waypoint here, although it means arrival in the
  // tests above. What counts is whether points remain after it in the list.
  points->insert(points->begin(), Vec2(58.1f, 26.1f));
  t.WalkTo(4);
  t.compass->startTracking = true;
  t.compass->_distanceToTargetCoordinates = 7;
  t.compass->currentlyHeadingTowordsIndex = 0;
  t.nav->Update();
  ASSERT_EQ(t.PanelText("LocationInfo"), "Veidi on veel minna!");
  // The next fix names a point far off: the text is not set again, and goes after six seconds.
  t.compass->_distanceToTargetCoordinates = 150;
  // 177 updates are 5.9 seconds and six more make 6.1, so the two checks bracket the timeout
  // without depending on how the frame times round.
  for (int i = 0; i < 30 * 6 - 3; ++i) t.ui->Update();
  EXPECT_TRUE(t.PanelShown("LocationInfo"));
  for (int i = 0; i < 6; ++i) t.ui->Update();
  EXPECT_FALSE(t.PanelShown("LocationInfo"));
}

TEST_F(NavigationFixture, StationWithoutPointsIsNeverReached) {
  // Clearing the table's list empties the handler's list too, as they are shared. Tracking, 5
  // metres and index 0 would otherwise be an arrival, but index 0 does not exist in an empty list.
  t.events->_locationMap[2].location.coordinates->clear();
  t.WalkTo(3);
  t.compass->startTracking = true;
  t.compass->_distanceToTargetCoordinates = 5;
  t.compass->currentlyHeadingTowordsIndex = 0;
  t.nav->Update();
  EXPECT_FALSE(t.nav->currentlyAtLocation);
}

TEST_F(NavigationFixture, EmptyAddressAndNoPictureHideTheirLines) {
  // The edits go into the handler's own list because only the coordinates are shared; the address
  // and the picture were copied at the start. Entry 4 is station 5 without an address, and entry 5
  // is station 6 with a picture.
  t.nav->activeLocations[4].location.address = "";
  t.nav->activeLocations[5].location.image = std::make_shared<Sprite>();
  t.WalkTo(5);
  EXPECT_FALSE(t.PanelShown("NextLocationAddress"));
  EXPECT_FALSE(t.PanelShown("NextLocationImage"));
  // The second walk shows that lines hidden for one station come back for the next.
  t.WalkTo(6);
  EXPECT_TRUE(t.PanelShown("NextLocationAddress"));
  EXPECT_TRUE(t.PanelShown("NextLocationImage"));
  EXPECT_EQ(t.PanelText("NextLocationName"), "Järgmine sihtpunkt: Pagariäri");
}

}  // namespace
}  // namespace rada

namespace rada::tourtest {
namespace {

// A scene whose compass reference is not set is bad scene data: the first navigation step stops
// with a message naming the handler and the field, and the frames go on.
TEST(NavigationWiring, MissingCompassIsReportedNotACrash) {
  TourScene t;
  // The reference has to be cleared before Start takes the first step, so this test builds its own
  // scene instead of using the fixture, which has started already.
  t.nav->_compass = nullptr;
  t.Start();
  t.Tick(3);
  EXPECT_TRUE(t.scene.log().Contains(
      "LocationNavigationHandler on GameController: _compassBehaviour (the CompassBehaviour on _compass) is not set"));
}

}  // namespace
}  // namespace rada::tourtest
