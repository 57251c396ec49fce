// Stations of the designer's own naming: a long route, what a station does by its role fields,
// and the roles the demo village's names keep without them.

#include <gtest/gtest.h>

#include <functional>

#include "TourScene.h"
#include "platform/scene/ComponentRegistry.h"
#include "tour/PlayerTexts.h"

namespace rada {
namespace {

using tourtest::ReadFile;
using tourtest::TourScene;
using tourtest::WriteFile;

// Pads to three digits, so 7 gives Peatus_007. The number must have at most three digits: with
// four, the unsigned subtraction wraps round and the string constructor throws.
std::string StationName(int number) {
  std::string digits = std::to_string(number);
  return "Peatus_" + std::string(3 - digits.size(), '0') + digits;
}

// Numbering starts at 1, so station number n sits at index n - 1 of the route.
std::vector<LocationSelection> LongRoute(int stations) {
  std::vector<LocationSelection> route;
  for (int i = 1; i <= stations; ++i) route.emplace_back(StationName(i));
  return route;
}

// Two hundred stations, each walked to, scanned and ended; the save in the middle resumes there.
TEST(FreeStations, ARouteOfTwoHundredStationsPlaysToTheEndAndResumesInTheMiddle) {
  constexpr int kStations = 200;
  constexpr int kSavedAt = 150;
  TourScene t(LongRoute(kStations));
  t.Start();
  ASSERT_TRUE(t.WalkUntilArrived(1));
  // The first station is left without a scan or an ended activity; the loop therefore starts at 2.
  t.nav->NavigateToNextDestination(false);  // the start marker
  std::string saved;
  for (int number = 2; number <= kStations; ++number) {
    const std::string name = StationName(number);
    SCOPED_TRACE(name);
    // The seven characters dropped are "Peatus_", which leaves the digits. The HUD shows the
    // underscore as a space: Peatus_002 reads "Peatus 002".
    ASSERT_EQ(t.PanelText("NextLocationName"), "Järgmine sihtpunkt: Peatus " + name.substr(7));
    ASSERT_TRUE(t.WalkUntilArrived(number));
    ASSERT_TRUE(t.events->HandleARMarkerScan().has_value());  // placed at the marker
    t.events->EndLocationActivity();
    // Read after the activity has ended but before the next step, so the save still names station
    // 150 as the current one. It is kept in memory because the file is gone once the game ends.
    if (number == kSavedAt) saved = ReadFile(t.savePath());
    // Calls the step by its registered name, unlike the direct call above, so the lookup and the
    // passing of its argument are exercised too. At station 200 this same step ends the game.
    CallOperation(*t.nav, "NavigateToNextDestination", {OpArg(false)});
  }
  EXPECT_TRUE(t.scene.log().Contains("Reached destination Peatus_200"));
  EXPECT_TRUE(t.scene.log().Contains("User ended the game"));
  EXPECT_EQ(t.PanelText("NextLocationButton"), "Võta Pitsu");
  EXPECT_FALSE(t.saveExists());
  EXPECT_EQ(t.Lines(LogLevel::Error), std::vector<std::string>{});
  bool endScreen = false;
  for (const auto& o : t.scene.objects()) endScreen = endScreen || o->name() == "EndScreen";
  EXPECT_TRUE(endScreen);

  // The saved index counts from 1 like the station numbers: 150 means Peatus_150, not the station
  // after it.
  EXPECT_NE(saved.find("\"currentLocationIndex\":150,"), std::string::npos) << saved;
  TourScene resumed(LongRoute(kStations));
  // The save has to be in place before the start, which reads it and decides where the tour
  // resumes.
  WriteFile(resumed.savePath(), saved);
  resumed.Start();
  EXPECT_EQ(resumed.nav->currentLocationIndex, kSavedAt);
  EXPECT_EQ(resumed.PanelText("NextLocationName"), "Järgmine sihtpunkt: Peatus 150");
  // Resuming leads to the station again: it must be walked to once more although its activity had
  // ended before the save was read.
  ASSERT_TRUE(resumed.WalkUntilArrived(kSavedAt));
  EXPECT_TRUE(resumed.scene.log().Contains("Reached destination Peatus_150"));
}

// Covers the three ways to a name: Algus is shown as it is, Emajõe_sild gets a space for its
// underscore, and Toome is replaced by its display name.
TEST(FreeStations, TheDisplayNameIsWhatTheHudCallsTheStation) {
  TourScene t({"Algus", "Emajõe_sild", "Toome"});
  // The table counts from 0 and stations from 1, so entry 2 is station 3.
  t.events->_locationMap[2].location.displayName = "Toomemägi";
  t.Start();
  EXPECT_EQ(t.PanelText("NextLocationName"), "Järgmine sihtpunkt: Algus");
  t.WalkTo(2);
  EXPECT_EQ(t.PanelText("NextLocationName"), "Järgmine sihtpunkt: Emajõe sild");
  t.WalkTo(3);
  EXPECT_EQ(t.PanelText("NextLocationName"), "Järgmine sihtpunkt: Toomemägi");
  t.nav->ReachedDestination();
  EXPECT_TRUE(t.scene.log().Contains("Reached destination Toome"));  // the log keeps the identifier
}

// What the first scan at station 2 starts, by its identifier and role fields.
TEST(StationRoles, TheFieldsDecideWhatAScanStartsAndBuiltInNamesKeepTheirRoles) {
  struct Case {
    const char* what;
    LocationSelection station;
    // Changes the station's role fields before the tour starts. Fields left alone fall back to the
    // role of a built-in name, or to none for a name such as Sild.
    std::function<void(Location&)> set;
    bool atMarker;         // the scan hands back the content to place at the picture
    const char* tutorial;  // the plane spawner's hint, or null when nothing goes on a surface
    bool clockStarted;
    // The scan itself creates the content, with neither a marker nor a surface to place it on.
    bool madeDirectly;
    bool haste;
  };
  const auto none = [](Location&) {};
  const Case cases[] = {
      {"a name of the tour's own has no role", "Sild", none, true, nullptr, false, false, false},
      {"on a surface with its hint and the clock", "Sild",
       [](Location& l) {
         l.placement = ContentPlacement::Surface;
         l.helpText = "Otsi sillavaht üles!";
         l.startsClock = true;
       },
       false, "Otsi sillavaht üles!", true, false, false},
      {"made directly", "Sild", [](Location& l) { l.placement = ContentPlacement::Direct; }, false, nullptr, false,
       true, false},
      {"haste", "Sild", [](Location& l) { l.setsHaste = true; }, true, nullptr, false, false, true},
      {"Koolimaja as built in", LocationSelection::Koolimaja, none, false, "Otsi köster üles!", true, false, false},
      {"Koolimaja at its marker keeps its clock", LocationSelection::Koolimaja,
       [](Location& l) { l.placement = ContentPlacement::Marker; }, true, nullptr, true, false, false},
      {"Koolimaja without the clock", LocationSelection::Koolimaja, [](Location& l) { l.startsClock = false; }, false,
       "Otsi köster üles!", false, false, false},
      {"Õpetaja_Lauri_tuba as built in", LocationSelection::Õpetaja_Lauri_tuba, none, false,
       "Õpetaja Lauril on sulle midagi öelda!", false, false, false},
      {"Õpetaja_Lauri_tuba with a hint of its own", LocationSelection::Õpetaja_Lauri_tuba,
       [](Location& l) { l.helpText = "Mine klassi!"; }, false, "Mine klassi!", false, false, false},
      {"Kirikuaed as built in", LocationSelection::Kirikuaed, none, false, nullptr, false, true, false},
      {"Viru_veski as built in", LocationSelection::Viru_veski, none, true, nullptr, false, false, true},
      {"Viru_veski without haste", LocationSelection::Viru_veski, [](Location& l) { l.setsHaste = false; }, true,
       nullptr, false, false, false},
      {"Pastoraat as built in", LocationSelection::Pastoraat, none, true, nullptr, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The tested station stands in the middle, so that neither the start marker's nor the last
    // station's special handling mixes in.
    TourScene t({"Algus", c.station, "Lõpp"});
    c.set(t.events->_locationMap[1].location);
    t.planeSpawner->_UI = t.ui;  // its hint goes to the HUD's tutorial line
    t.Start();
    t.ArriveAt(2);
    // A mark that a restart of the clock wipes out. The check below asks for less than 99 and not
    // for zero, because after Koolimaja's restart the timer counts walking and the following tick
    // already adds to it.
    t.timer->_timeSpentNavigatingSlow = 99;
    const std::optional<ARObject> content = t.events->HandleARMarkerScan();
    // One frame lets the spawner put its hint on the HUD before the panel is read.
    t.Tick();
    EXPECT_EQ(content.has_value(), c.atMarker);
    EXPECT_EQ(t.planeSpawner->enabled(), c.tutorial != nullptr);
    if (c.tutorial != nullptr) {
      EXPECT_EQ(t.PanelText("TutorialText"), c.tutorial);
      EXPECT_TRUE(t.PanelShown("TutorialText"));
    }
    // The clock starts afresh: the walk before it no longer counts.
    EXPECT_EQ(t.timer->_timeSpentNavigatingSlow < 99, c.clockStarted);
    bool made = false;
    // Directly made content is found by its name, "Content " and the station's identifier; for the
    // other rows no such object may exist yet.
    for (const auto& o : t.scene.objects()) made = made || o->name() == "Content " + ToString(c.station);
    EXPECT_EQ(made, c.madeDirectly);
    EXPECT_EQ(t.timer->_inAHaste, c.haste);
  }
}

// After a station whose monologue is the voice alone, the walk goes on at once; otherwise the
// hero's figure is waited for on a surface.
TEST(StationRoles, AnAudioOnlyMonologueIsTheStationsRole) {
  struct Case {
    LocationSelection station;
    // Without a value the station's name decides: Koolimaja's monologue is the voice alone, Sild's
    // has the figure. A value overrides that either way, as the first and last rows show.
    std::optional<bool> audioOnly;
    bool walkingAtOnce;
  };
  for (const Case& c : {
           Case{"Sild", true, true},
           Case{"Sild", std::nullopt, false},
           Case{LocationSelection::Koolimaja, std::nullopt, true},
           Case{LocationSelection::Koolimaja, false, false},
       }) {
    SCOPED_TRACE(ToString(c.station) + (c.audioOnly ? (*c.audioOnly ? " audio only" : " with figure") : ""));
    TourScene t({"Algus", c.station, "Lõpp"});
    t.events->_locationMap[1].location.monologueAudioOnly = c.audioOnly;
    InnerMonologueHandler::InnerMonologue monologue;
    monologue.location = c.station;
    monologue.dialogue.text = "Hmm.";
    t.monologue->_monologues.push_back(monologue);
    // Off beforehand, so the start of the monologue logged below comes from leaving the station.
    t.monologue->SetEnabled(false);
    t.Start();
    t.ArriveAt(2);
    t.events->EndLocationActivity();
    // The monologue belongs to the station being left, so it plays on this step, after the
    // activity has ended.
    t.nav->NavigateToNextDestination(false);
    t.Tick();
    EXPECT_TRUE(t.scene.log().Contains("Starting inner monologue"));
    EXPECT_EQ(t.scene.log().Contains("Inner monologue stopped"), c.walkingAtOnce);
    // While the figure is waited for the player still counts as being at a location, and the walk
    // has not begun.
    EXPECT_EQ(t.nav->currentlyAtLocation, !c.walkingAtOnce);
    if (!c.walkingAtOnce) {
      EXPECT_EQ(t.PanelText("TutorialText"), PlayerTexts::Defaults().monologueHint);
    }
  }
}

}  // namespace
}  // namespace rada
