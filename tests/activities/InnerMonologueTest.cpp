/*
 * Plays the interlude between two stations: leaving a station hands over to the
 * InnerMonologueHandler, which holds the walk until its monologue is over. A voice-only entry
 * plays on the controller's audio source and releases the walk at once. One with text has the
 * avatar placed on the simulated floor, waits until the player looks at it, lets it speak and then
 * clears the AR objects. The tests call Start, then Leave, and tick until a given log line
 * appears. While nav->currentlyAtLocation is true, the walk is still held.
 */
#include <gtest/gtest.h>

#include "TalkScene.h"
#include "platform/ar/ARSession.h"
#include "platform/ar/SimARService.h"
#include "tour/PlayerTexts.h"

namespace rada {
namespace {

using talktest::Says;
using talktest::Voice;
using Monologue = InnerMonologueHandler::InnerMonologue;

// The tour scene over an AR service, with the camera 1.5 m above a floor looking 45 degrees down,
// the avatar template "Toots" and a monologue table: Koolimaja (voice only) and two entries for
// Pastoraat. Stations: 1 Algus, 2 Koolimaja, 3 Pastoraat, 4 Apteek.
struct MonologueScene {
  // The AR service has to be in place before the tour starts, so everything is wired here and
  // Start only runs the first frames.
  MonologueScene() {
    Scene& scene = tour.scene;
    scene.services().ar = &ar;
    ar.Attach(scene);
    ar.SetCameraPose(Vec3(0, 1.5f, 0), EulerToQuat(Vec3(45, 0, 0)));
    ar.AddSurface(0);
    GameObject* session = scene.CreateTemplate("AR Session");
    session->SetTag("ARSession");
    session->AddComponent<ARSession>();
    scene.CreateTemplate("AR Camera", session)->AddComponent<Camera>();
    tour.arPrefabManager->_arSceneManagerPrefab = session;
    tour.planeSpawner->_UI = tour.ui;

    controllerAudio = tour.controller->AddComponent<AudioSource>();
    avatar = scene.CreateTemplate("Toots");
    avatar->AddComponent<Animation>();
    avatar->AddComponent<AudioSource>();
    avatarDialogue = avatar->AddComponent<DialogueController>();
    // The avatar's talk must not end a station's activity, since the station was already completed
    // before the interlude.
    avatarDialogue->_shouldEndLocationActivity = false;
    tour.monologue->_avatar.prefab = avatar;
    // From the camera at height 1.5 this is floor level, and the distance is the root of 1.5² +
    // 2², the 2.5 that the log reports when the avatar is placed.
    tour.monologue->_avatar.positionOffset = Vec3(0, -1.5f, 2);  // on the floor, 2 m ahead
    // Table order matters: of the two Pastoraat entries the first is played. Apteek has none on
    // purpose, for the case without a monologue.
    tour.monologue->_monologues = {
        Monologue{LocationSelection::Koolimaja, Says("", 0, koolimajaVoice)},
        Monologue{LocationSelection::Pastoraat, Says("Kus see Lible nüüd on?", 2)},
        Monologue{LocationSelection::Pastoraat, Says("Teine mõte", 2)},
    };
  }

  void Start() {
    tour.Start();
    tour.Tick(2);  // the session object, then its session
  }
  // Completes station `number` and presses the next-station button.
  void Leave(int number) {
    tour.ArriveAt(number);
    tour.nav->NavigateToNextDestination(false);
  }
  // Gives up quietly after 30 s, so the caller's own checks must catch a line that never came. The
  // log keeps its lines, so a text logged earlier ends the wait without a single tick.
  void TickUntilLogged(const std::string& text, int maxFrames = 30 * 30) {
    for (int i = 0; i < maxFrames && !tour.scene.log().Contains(text); ++i) tour.Tick();
  }
  // Turns the camera on the spot towards the placed object. Records whose object is not there are
  // passed over; if there were several, the last would win.
  void LookAtAvatar() {
    for (const auto& [id, record] : tour.arPrefabManager->_trackedObjects) {
      if (GameObject* placed = record.instantiatedGo.get()) {
        ar.SetCameraPose(ar.cameraPosition(), LookRotation(placed->transform().position() - ar.cameraPosition()));
      }
    }
  }
  // The log's info and warning lines from the first "Starting inner monologue" on.
  std::vector<std::string> MonologueLines() {
    std::vector<std::string> out;
    bool started = false;
    for (const LogLine& l : tour.scene.log().lines()) {
      // Stays true once set, so the starting line itself is kept and everything from loading and
      // the walk before it is dropped.
      started = started || l.text == "Starting inner monologue";
      if (started) out.push_back(l.text);
    }
    return out;
  }
  int PlacedAvatars() {
    int n = 0;
    // An object marked for destruction counts as gone, though it may still be in the scene's list.
    for (const auto& o : tour.scene.objects()) n += o->name() == "Toots" && !o->destroyPending();
    return n;
  }

  tourtest::TourScene tour;
  SimARService ar;
  AudioSource* controllerAudio = nullptr;
  GameObject* avatar = nullptr;
  DialogueController* avatarDialogue = nullptr;
  // Member initialisers run before the constructor's body, so the clip exists when the table takes
  // it. Its 4 s outlast the second of walking that the Koolimaja test checks.
  AssetRef<AudioClip> koolimajaVoice = Voice("koolimaja-mõte", 4);
};

TEST(InnerMonologueChoice, WhichStationPlaysAndTheSpawnerIsAlwaysSwitchedOff) {
  struct Case {
    const char* name;
    std::optional<LocationSelection> left;
    bool plays;
    const char* text;  // of the chosen line
  };
  const Case cases[] = {
      {"no station left yet", std::nullopt, false, nullptr},
      {"a station without a monologue", LocationSelection::Apteek, false, nullptr},
      {"the first of two entries wins", LocationSelection::Pastoraat, true, "Kus see Lible nüüd on?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonologueScene s;
    s.Start();
    // Given an object and switched on beforehand, so that finding the spawner off proves the call
    // did it, also when no monologue is chosen.
    s.tour.planeSpawner->_arObject = ARObject{};
    s.tour.planeSpawner->SetEnabled(true);
    EXPECT_EQ(s.tour.monologue->ShouldInitPostLocationActivity(c.left), c.plays);
    EXPECT_FALSE(s.tour.planeSpawner->enabled());
    // The handler switches itself on exactly when it answers true, so the caller may rely on
    // either.
    EXPECT_EQ(s.tour.monologue->enabled(), c.plays);
    if (c.text != nullptr) {
      EXPECT_EQ(s.tour.monologue->_activeMonologue->dialogue.text, c.text);
    }
  }
}

TEST(InnerMonologueChoice, NoneAtTheStartOfTheTour) {
  MonologueScene s;
  s.Start();
  EXPECT_FALSE(s.tour.scene.log().Contains("Starting inner monologue"));
  EXPECT_FALSE(s.tour.nav->currentlyAtLocation);
  EXPECT_TRUE(s.tour.compass->enabled());
}

TEST(InnerMonologueKoolimaja, VoiceOnlyAndTheWalkResumesInTheSameFrame) {
  MonologueScene s;
  s.Start();
  s.Leave(2);
  // Checked before any tick: pressing the button alone must not release the walk when a monologue
  // is due.
  EXPECT_TRUE(s.tour.nav->currentlyAtLocation);  // the interlude: the walk waits
  s.tour.Tick();
  const auto lines = s.MonologueLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Starting inner monologue");
  EXPECT_EQ(lines[1], "Inner monologue stopped");
  // Two different start values, so that two missing lines could not pass as the same time.
  double started = -1, stopped = -2;
  for (const LogLine& l : s.tour.scene.log().lines()) {
    if (l.text == "Starting inner monologue") started = l.time;
    if (l.text == "Inner monologue stopped") stopped = l.time;
  }
  EXPECT_EQ(started, stopped);
  EXPECT_EQ(s.controllerAudio->clip, s.koolimajaVoice);
  EXPECT_FALSE(s.tour.nav->currentlyAtLocation);
  EXPECT_FALSE(s.tour.monologue->enabled());
  // The entry has no text, so no avatar is needed and the voice comes from the controller's source
  // instead.
  EXPECT_EQ(s.PlacedAvatars(), 0);
  s.tour.Tick(30);
  EXPECT_TRUE(s.controllerAudio->isPlaying());  // the voice goes on during the walk
}

TEST(InnerMonologueAvatar, TutorialUntilPlacedLineWhenLookedAtThenGone) {
  MonologueScene s;
  s.Start();
  s.Leave(3);
  s.tour.Tick();
  EXPECT_EQ(s.tour.PanelText("TutorialText"), PlayerTexts::Defaults().monologueHint);
  s.TickUntilLogged("Inner monologue started");
  // Turned away before another frame runs; otherwise the avatar, standing ahead of the camera,
  // could be sighted and start to talk.
  s.ar.SetCameraPose(Vec3(0, 1.5f, 0), EulerToQuat(Vec3(0, 180, 0)));  // the player turns away
  EXPECT_EQ(s.PlacedAvatars(), 1);
  // The line is written to the template, so the copy placed from it already carries the words.
  ASSERT_EQ(s.avatarDialogue->_dialogues.size(), 1u);  // set on the template before placing
  EXPECT_EQ(s.avatarDialogue->_dialogues[0].text, "Kus see Lible nüüd on?");
  EXPECT_FALSE(s.tour.PanelShown("TutorialText"));  // hidden once the avatar stands

  // 60 frames are the full 2 s of the line. The state still being Talking shows that its time does
  // not run before the sighting.
  s.tour.Tick(60);  // the player looks elsewhere: nothing moves on
  EXPECT_FALSE(s.tour.scene.log().Contains("Located gameObject Toots"));
  EXPECT_EQ(s.tour.monologue->_state, InnerMonologueHandler::GameState::Talking);
  EXPECT_TRUE(s.tour.nav->currentlyAtLocation);

  s.LookAtAvatar();
  s.TickUntilLogged("Inner monologue stopped");
  // One frame more, so that the clearing up after the stop is done before the avatar and the walk
  // are checked.
  s.tour.Tick();
  // The whole list is compared, so a missing, extra or misplaced line fails: the avatar is placed
  // before the monologue starts, and AR is switched off only after it has stopped.
  EXPECT_EQ(
      s.MonologueLines(),
      (std::vector<std::string>{
          "Starting inner monologue", "Plane spawner was enabled", "Spawning prefab Toots on plane", "Spawned a Toots",
          "DISTANCE BETWEEN AR OBJECT AND CAMERA IS 2.5", "Inner monologue started", "Located gameObject Toots",
          "Inner monologue stopped", "Plane spawner was disabled", "Cleared AR objects", "DISABLING AR"}));
  EXPECT_EQ(s.PlacedAvatars(), 0);
  EXPECT_FALSE(s.tour.nav->currentlyAtLocation);
  EXPECT_TRUE(s.tour.compass->enabled());
}

TEST(InnerMonologueAvatar, NotTrackedWarnsAndSkips) {
  MonologueScene s;
  // Without a prefab nothing can be placed or tracked. The handler must then warn once and let the
  // walk go on, or the player would be stuck in the interlude.
  s.tour.monologue->_avatar.prefab = nullptr;
  s.Start();
  s.Leave(3);
  s.TickUntilLogged("Inner monologue stopped");
  int warnings = 0;
  for (const LogLine& l : s.tour.scene.log().lines()) {
    // Level and text both have to match, so the same words logged as plain information would not
    // count.
    warnings += l.level == LogLevel::Warning && l.text == "The AR object wasn't found! Skipping monologue";
  }
  EXPECT_EQ(warnings, 1);
  EXPECT_FALSE(s.tour.nav->currentlyAtLocation);
  EXPECT_FALSE(s.tour.monologue->enabled());
}

TEST(InnerMonologueAvatar, RestartMidMonologueStopsItWithoutResumingTheWalk) {
  MonologueScene s;
  s.Start();
  s.Leave(3);
  s.TickUntilLogged("Inner monologue started");
  // A restart is not a normal end: the handler goes off without its stop line, and the walk stays
  // held with the compass off, because the player is back at the station.
  s.tour.events->ResetLocation();
  s.tour.Tick(30);
  EXPECT_FALSE(s.tour.monologue->enabled());
  EXPECT_FALSE(s.tour.scene.log().Contains("Inner monologue stopped"));
  EXPECT_TRUE(s.tour.nav->currentlyAtLocation);
  EXPECT_FALSE(s.tour.compass->enabled());
  // The next hand-over starts afresh.
  ASSERT_TRUE(s.tour.monologue->ShouldInitPostLocationActivity(LocationSelection::Pastoraat));
  // The restart came in the middle of the talk, so without a reset the next monologue would begin
  // in Talking, with no avatar placed.
  EXPECT_EQ(s.tour.monologue->_state, InnerMonologueHandler::GameState::PreSpawn);
}

}  // namespace
}  // namespace rada
