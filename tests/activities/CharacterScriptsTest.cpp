// Station characters: Lible, who hands over to a search once he has talked, and Toots's father,
// whose first voice line is followed by a text in the HUD and, 12 s later, the station's end.

#include <gtest/gtest.h>

#include "TalkScene.h"
#include "activities/LibleController.h"
#include "activities/TootsiIsaBehaviour.h"

namespace rada::talktest {
namespace {

// Adds each name comparison as 0 or 1. The search tests expect 1 after one instantiation although
// a template with the same name exists, so templates are not among scene.objects(). Objects
// already marked for destruction would still be counted here.
int ObjectsNamed(Scene& scene, const std::string& name) {
  int n = 0;
  for (const auto& o : scene.objects()) n += o->name() == name;
  return n;
}

TEST(Lible, CreatesTheSearchOnceTheConversationIsOver) {
  // A conversation switched off before the first frame counts as over, so both cases must lead to
  // the same single search.
  for (const bool alreadyOver : {true, false}) {
    TalkScene t({Says("Tere!", 1.0f)});
    GameObject* search = t.tour.scene.CreateTemplate("Lible otsing");
    auto* lible = t.character->AddComponent<LibleController>();
    lible->_prefabToBeInstantiated = search;
    lible->_audioClip = Voice("Püstol", 0.8f);
    // Added before Start so that the Lible script can find it. It is only handed the clip; playing
    // it is left to others, hence the check that it stays silent.
    AudioSource* shared = t.tour.controller->AddComponent<AudioSource>();
    if (alreadyOver) t.dialogue->SetEnabled(false);
    t.Start();
    EXPECT_EQ(t.Tutorial(), "Otsi Lible üles!");
    EXPECT_EQ(shared->clip, lible->_audioClip);
    EXPECT_FALSE(shared->isPlaying());
    if (alreadyOver) {
      // Created in the first frame.
      EXPECT_TRUE(t.Logged("Lible instantiated search"));
      EXPECT_EQ(ObjectsNamed(t.tour.scene, "Lible otsing"), 1);
      EXPECT_FALSE(lible->enabled());
      continue;
    }
    // The character has not been shown yet, so the conversation is switched on but has not begun:
    // waiting alone must not create the search.
    t.Tick(10);
    EXPECT_FALSE(t.Logged("Lible instantiated search"));
    t.Show();
    t.RunUntilFinished();
    ASSERT_FALSE(t.dialogue->enabled());
    // One frame more, so that the script can notice the switched-off conversation whichever of the
    // two is updated first.
    t.Tick();
    EXPECT_TRUE(t.Logged("Lible instantiated search"));
    EXPECT_EQ(ObjectsNamed(t.tour.scene, "Lible otsing"), 1);
    t.Tick(5);
    EXPECT_EQ(ObjectsNamed(t.tour.scene, "Lible otsing"), 1);
  }
}

struct FatherCase {
  const char* name;
  // Also the expected delay from the sighting to the HUD text, so 0 means that the text comes at
  // once.
  float firstLine;  // seconds of the first voice clip; 0: no clip
};

TEST(TootsiIsa, TextAfterTheFirstVoiceLineAndTheEndTwelveSecondsLater) {
  for (const FatherCase c : {FatherCase{"a 7.5 s line", 7.5f}, FatherCase{"no voice clip", 0}}) {
    // Duration 0 lets the voice set the first line's length. The second line's 20 s outlast the 12
    // s wait: with a 7.5 s voice the end comes at 19.5 s, while the talk would run to 27.5 s.
    TalkScene t({Says("Kus sa jälle hulkusid?", 0, c.firstLine > 0 ? Voice("isa-1", c.firstLine) : nullptr),
                 Says("Mine nüüd.", 20, Voice("isa-2", 20))});
    t.dialogue->SetEnabled(false);
    auto* father = t.character->AddComponent<TootsiIsaBehaviour>();
    father->_dialogue = "Isa ootab sind veskil.";
    // Keeps the conversation from ending the activity itself, so the logged end can only be the
    // father's doing.
    t.dialogue->_shouldEndLocationActivity = false;
    t.Start();
    t.tour.ArriveAt(2);
    EXPECT_EQ(t.Tutorial(), "Vaata päris veski poole!");
    t.Tick(30);
    EXPECT_FALSE(t.dialogue->enabled()) << c.name;
    t.Show();
    EXPECT_TRUE(t.Logged("Located gameObject Lible")) << c.name;
    EXPECT_TRUE(t.dialogue->enabled());
    const double found = t.tour.scene.time();
    double shownAt = -1, endedAt = -1;
    // Up to 40 s at 30 frames a second. Looking before ticking catches a text shown in the
    // sighting frame itself, and not ticking after the end leaves the scene as it was in that
    // frame for the checks below.
    for (int i = 0; i < 30 * 40 && endedAt < 0; ++i) {
      if (shownAt < 0 && t.tour.PanelShown("LocationInfo") && t.tour.PanelText("LocationInfo") == father->_dialogue)
        shownAt = t.tour.scene.time();
      if (t.Logged("Activity ended at Koolimaja")) endedAt = t.tour.scene.time();
      if (endedAt < 0) t.Tick();
    }
    ASSERT_GE(shownAt, 0) << c.name;
    ASSERT_GE(endedAt, 0) << c.name;
    EXPECT_NEAR(shownAt - found, c.firstLine, 2.0 / 30) << c.name;
    EXPECT_NEAR(endedAt - shownAt, 12, 2.0 / 30) << c.name;
    EXPECT_FALSE(father->enabled());
    // The voice goes on: the end does not wait for the other lines.
    EXPECT_TRUE(t.dialogue->enabled());
    const bool warned = t.tour.scene.log().Contains(
        "TootsiIsaBehaviour on Lible: the first line of its conversation has no voice clip; the text follows at once");
    EXPECT_EQ(warned, c.firstLine == 0) << c.name;
  }
}

TEST(TootsiIsa, ATutorialTextIsAllItShows) {
  TalkScene t({Says("Tere!", 1, Voice("isa-1", 1))});
  t.dialogue->SetEnabled(false);
  auto* father = t.character->AddComponent<TootsiIsaBehaviour>();
  father->_tutorialText = "Isa on praegu põllul.";
  father->_dialogue = "Isa ootab sind veskil.";
  t.Start();
  t.Show();
  // 15 s is longer than the 1 s line and the 12 s wait together, so a text or an end started by
  // mistake would have shown.
  t.Tick(30 * 15);
  EXPECT_EQ(t.Tutorial(), "Isa on praegu põllul.");
  EXPECT_FALSE(father->enabled());
  EXPECT_FALSE(t.dialogue->enabled());
  EXPECT_FALSE(t.Logged("Located gameObject Lible"));
  EXPECT_NE(t.tour.PanelText("LocationInfo"), father->_dialogue);
}

}  // namespace
}  // namespace rada::talktest
