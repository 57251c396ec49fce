/*
 * Plays conversations of the DialogueController frame by frame and checks what the player gets
 * from them: bubble, tutorial panel, voice, animation and the end of the activity. Each test
 * builds a TalkScene from its lines, changes fields or the override before Start, and then brings
 * the character into view with Show, since the lines only begin at the sighting. RunUntilFinished
 * then carries the scene to the point where the conversation has switched itself off. Timings are
 * read from the traces written as each line begins, and frame counts assume 30 frames a second, so
 * a one-second line takes 30.
 */
#include <gtest/gtest.h>

#include "TalkScene.h"

namespace rada {
namespace {

using talktest::Line;
using talktest::Replies;
using talktest::Says;
using talktest::TalkScene;
using talktest::Voice;

// One simulated step, which is also the shortest stay of a line: one with neither voice nor
// positive duration is left after a single frame.
constexpr float kFrame = tourtest::kDt;

// How long the first line stays, read from when the lines start, and what it stores.
TEST(DialogueTiming, LineLengthFromDurationOrVoice) {
  struct Case {
    const char* name;
    float voiceLength;  // below 0: no voice
    float duration;
    float expectedSeconds;
    float expectedStored;
  };
  // With a voice, duration 0 takes the voice's length and otherwise the shorter of the two wins: 7
  // s against 5 gives 5, 0.5 s against 0.8 gives 0.5. Without a voice the duration stands as it
  // is, even when negative.
  const Case cases[] = {
      {"3.4 s voice, duration 0", 3.4f, 0, 3.4f, 3.4f},      {"7 s voice, duration 5", 7, 5, 5, 5},
      {"0.5 s voice, duration 0.8", 0.5f, 0.8f, 0.5f, 0.5f}, {"no voice, duration 0", -1, 0, kFrame, 0},
      {"no voice, negative duration", -1, -3, kFrame, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto next = Voice("Teine", 2);
    TalkScene t({Says("Esimene", c.duration, c.voiceLength >= 0 ? Voice("Esimene", c.voiceLength) : nullptr),
                 Says("Teine", 1, next)});
    t.Start();
    t.Show();
    t.RunUntilFinished();
    const auto lines = t.Traces("Lible: says");
    ASSERT_EQ(lines.size(), 2u);
    // Lines change only on frame boundaries, so the gap may be off by one frame; the extra
    // hundredth absorbs rounding.
    EXPECT_NEAR(lines[1].time - lines[0].time, c.expectedSeconds, kFrame * 1.01);
    // The length worked out is written back into the line, so a duration of 0 reads 3.4
    // afterwards, while -3 without a voice stays -3.
    EXPECT_FLOAT_EQ(t.dialogue->_dialogues[0].duration, c.expectedStored);
    // The second line's voice replaces whatever the first still plays.
    EXPECT_EQ(t.audio->clip, next);
    // Exactly one play trace: the voice is started when its line begins, not again in every frame.
    EXPECT_EQ(t.Traces("audio Lible: play Teine").size(), 1u);
  }
}

TEST(DialogueTiming, TraceShowsEachLineWithItsLength) {
  TalkScene t({Says("Tere, Toots!", 0, Voice("tere", 3.4f)), Replies("Tere!", 2)});
  t.Start();
  t.Show();
  t.RunUntilFinished();
  std::vector<std::string> texts;
  for (const LogLine& l : t.Traces("Lible:")) texts.push_back(l.text);
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Lible: says «Tere, Toots!» (3.4 s)", "Lible: hears the reply «Tere!» (2.0 s)"}));
  // Traces are not debug-log lines.
  EXPECT_FALSE(t.Logged("Lible: says «Tere, Toots!» (3.4 s)"));
}

// A speaking line, one with empty text, a reply and a speaking line again, each one second.
TEST(DialogueBubble, TextsAndFadesLineByLine) {
  TalkScene t({Says("Tere!", 1), Says("", 1), Replies("Tere ka sulle!", 1), Says("Head aega!", 1)});
  t.Start();
  EXPECT_FLOAT_EQ(t.bubble->alpha, 0.3f);  // unseen: as the scene set it
  t.Show();
  EXPECT_EQ(t.bubbleText->text, "Tere!");
  EXPECT_FALSE(t.TutorialShown());
  t.TickUntilLine(2);
  // A line with empty text leaves the previous words in the bubble.
  EXPECT_EQ(t.bubbleText->text, "Tere!");
  t.Tick();
  // One frame of the 1/6 s fade: (1/30) / (1/6) = 0.2. Had the bubble carried on from the first
  // line it would still be at 1.
  EXPECT_NEAR(t.bubble->alpha, 0.2f, 1e-4f);  // it fades in afresh from transparent
  t.TickUntilLine(3);
  EXPECT_TRUE(t.TutorialShown());
  // A reply is the player's own line, so it goes to the tutorial panel while the character's
  // bubble fades out.
  EXPECT_EQ(t.Tutorial(), "Tere ka sulle!");

  struct Sample {
    // Counted from the previous sample, not from the start of the line.
    int afterFrames;
    float alpha;
  };
  // Fading out over 0.25 s from opaque.
  for (const Sample s : {Sample{3, 0.6f}, Sample{3, 0.2f}, Sample{2, 0}, Sample{10, 0}}) {
    // 3 frames are 0.1 s of 0.25, leaving 0.6; 6 leave 0.2; 8 would pass below zero and are held
    // at 0, where the bubble stays.
    t.Tick(s.afterFrames);
    EXPECT_NEAR(t.bubble->alpha, s.alpha, 1e-4f);
  }
  t.TickUntilLine(4);
  EXPECT_EQ(t.bubbleText->text, "Head aega!");
  EXPECT_FALSE(t.TutorialShown());
  // Fading in over 1/6 s from transparent, then staying opaque.
  for (const Sample s : {Sample{2, 0.4f}, Sample{3, 1}, Sample{5, 1}}) {
    // 2 frames of the five that the fade takes give 0.4; the other samples fall on its last frame
    // and after it.
    t.Tick(s.afterFrames);
    EXPECT_NEAR(t.bubble->alpha, s.alpha, 1e-4f);
  }
  t.RunUntilFinished();
  EXPECT_FLOAT_EQ(t.bubble->alpha, 0);
  EXPECT_TRUE(t.Logged("Activity ended at Algus"));
}

TEST(DialogueCamera, NarrowedBandDecidesTheSighting) {
  struct Case {
    const char* name;
    float x, y, depth;
    bool seen;
  };
  // The band is narrower than the screen sideways but reaches above it: x 0.1 and 0.85 miss
  // although they lie within the picture, while y 1.3 counts although it lies outside.
  const Case cases[] = {
      {"middle", 0.5f, 0.5f, 2, true},   {"x 0.1", 0.1f, 0.5f, 2, false},
      {"x 0.85", 0.85f, 0.5f, 2, false}, {"x 0.5, y 1.3", 0.5f, 1.3f, 2, true},
      {"y 1.7", 0.5f, 1.7f, 2, false},   {"behind the camera", 0.5f, 0.5f, -2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TalkScene t({Says("Tere!", 1)});
    t.Start();
    t.character->transform().SetPosition(c.depth > 0 ? t.AtViewport(c.x, c.y, c.depth) : Vec3(0, 0, c.depth));
    t.Tick(5);
    EXPECT_EQ(t.Logged("Located gameObject Lible"), c.seen);
    // Sighting and first line belong together: without the one, the other must not appear either.
    EXPECT_EQ(t.Traces("Lible: says «Tere!»").size(), c.seen ? 1u : 0u);
  }
}

TEST(DialogueCamera, TurningAwayNeitherPausesNorHides) {
  TalkScene t({Says("Üks", 1), Says("Kaks", 1)});
  t.Start();
  t.Show();
  // Moved out of view only after the sighting, which is needed once to begin and is not asked for
  // again.
  t.character->transform().SetPosition(TalkScene::kBehind);
  t.Tick(10);
  EXPECT_FLOAT_EQ(t.bubble->alpha, 1);
  // 35 frames in all since the sighting, just past the 30 of the first line.
  t.Tick(25);
  EXPECT_EQ(t.bubbleText->text, "Kaks");
  t.RunUntilFinished(40);
  EXPECT_FALSE(t.dialogue->enabled());
}

// Idle until sighted, talking for a spoken line, listening for a reply, and a line's own clip in
// place of these. Each line lasts 30 frames, so every Tick(30) lands in the next one.
TEST(DialogueAnimation, LoopsAndOneOffClips) {
  auto wave = talktest::Motion("Lehvitab", WrapMode::Once);
  Line waving = Says("Näe!", 1);
  waving.clip = wave;
  TalkScene t({Says("Tere!", 1), Replies("Tere!", 1), waving});
  t.Start();
  t.Tick();
  EXPECT_TRUE(t.animation->IsPlaying("Ootel"));
  EXPECT_EQ(t.idle->wrapMode, WrapMode::Loop);
  t.Show();
  EXPECT_TRUE(t.animation->IsPlaying("Räägib"));
  t.Tick(30);
  EXPECT_TRUE(t.animation->IsPlaying("Kuulab"));
  EXPECT_EQ(t.listening->wrapMode, WrapMode::Loop);
  t.Tick(30);
  EXPECT_TRUE(t.animation->IsPlaying("Lehvitab"));
  EXPECT_EQ(wave->wrapMode, WrapMode::Once);  // a line's own clip is not forced to loop
  t.RunUntilFinished();
  t.Tick(30);  // the cross-fade back has ended
  EXPECT_TRUE(t.animation->IsPlaying("Ootel"));
  EXPECT_FALSE(t.animation->IsPlaying("Räägib"));
}

TEST(DialogueFinish, EndingTheActivityOrLeavingItOpen) {
  for (const bool ends : {true, false}) {
    SCOPED_TRACE(ends ? "ends the activity" : "leaves it open");
    TalkScene t({Says("Tere!", 1)});
    t.dialogue->_shouldEndLocationActivity = ends;
    t.Start();
    t.Show();
    t.RunUntilFinished();
    EXPECT_FALSE(t.dialogue->enabled());
    EXPECT_EQ(t.Logged("Activity ended at Algus"), ends);
    // The button to the next station comes with the activity's end, so it must stay hidden when
    // the activity is left open.
    EXPECT_EQ(t.tour.PanelShown("NextLocationButton"), ends);
    EXPECT_FLOAT_EQ(t.bubble->alpha, 0);
    t.Tick(30);
    EXPECT_TRUE(t.animation->IsPlaying("Ootel"));
  }
}

// Switched on again, a finished conversation stays finished and switches itself off again, so
// whoever waits for its end (Toots's thoughts, Lible) sees it end; the activity ends only once.
TEST(DialogueFinish, SwitchedOnAgainItStaysFinishedAndSwitchesOff) {
  TalkScene t({Says("Tere!", 1)});
  t.Start();
  t.Show();
  t.RunUntilFinished();
  t.dialogue->SetEnabled(true);
  t.Tick();
  EXPECT_FALSE(t.dialogue->enabled());
  t.Tick(30);
  EXPECT_FLOAT_EQ(t.bubble->alpha, 0);
  EXPECT_EQ(t.Traces("Lible: says").size(), 1u);
  // Counted by hand because Logged cannot tell one end from two.
  int ended = 0;
  for (const LogLine& l : t.tour.scene.log().lines()) ended += l.text == "Activity ended at Algus";
  EXPECT_EQ(ended, 1);
}

TEST(DialogueFinish, OverrideThenExactlyOneLine) {
  TalkScene t({Says("Üks", 1), Says("Kaks", 1), Says("Kolm", 1)});
  // Set before Start, the override is played in place of the three lines, and the conversation
  // ends after it with _index at 1, one past the line played.
  t.dialogue->OverrideDialogue(Says("Ainult see", 0.5f));
  t.Start();
  t.Show();
  t.RunUntilFinished();
  ASSERT_EQ(t.Traces("Lible: says").size(), 1u);
  EXPECT_EQ(t.Traces("Lible: says")[0].text, "Lible: says «Ainult see» (0.5 s)");
  EXPECT_EQ(t.dialogue->_index, 1);
  EXPECT_TRUE(t.Logged("Activity ended at Algus"));
}

TEST(DialogueFailures, NoBubbleAndEmptyConversation) {
  {
    SCOPED_TRACE("no speech bubble");
    // The last argument leaves the bubble out. The spoken line still takes its full second unseen,
    // so the reply is up after 31 frames.
    TalkScene t({Says("Keegi ei näe seda", 1), Replies("Aga seda küll", 1)}, false);
    t.Start();
    t.Show();
    t.Tick(31);
    EXPECT_EQ(t.Tutorial(), "Aga seda küll");
    EXPECT_TRUE(t.TutorialShown());
    t.RunUntilFinished();
    EXPECT_TRUE(t.Logged("Activity ended at Algus"));
  }
  {
    SCOPED_TRACE("empty conversation");
    TalkScene t({});
    t.Start();
    // Opened by hand, so that finding LocationInfo hidden later proves it was closed and not
    // merely never opened.
    t.tour.ui->ToggleLocationText(true);
    t.tour.ui->ToggleTutorialText(true);
    t.Show();
    EXPECT_TRUE(t.Logged("Located gameObject Lible"));
    // With no line to play, the sighting and the end fall within Show, without a further tick.
    EXPECT_FALSE(t.dialogue->enabled());
    EXPECT_FALSE(t.tour.PanelShown("LocationInfo"));
    EXPECT_TRUE(t.Logged("Activity ended at Algus"));
  }
}

}  // namespace
}  // namespace rada
