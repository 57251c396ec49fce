/*
 * Checks how the end screen turns the timer's measured times into points, a percentage, texts and
 * a filling slider. The aspect formula is tested alone as a static function; the other tests share
 * a fixture whose screen object begins inactive, so that targets, base points and timer values can
 * be written straight into the fields. Tests of sums and texts then call the controller directly.
 * Tests of the routine activate the screen once everything is set and advance the scene in frames
 * of a thirtieth of a second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TourScene.h"

namespace rada {
namespace {

using Doing = Timer::CurrentlyDoing;

// The share earned is the time's place in the range, held between 0 and 1 and turned round when
// isPositive is false. 90 in 60..120 lies halfway and earns 5 of 10; 2 in 0..8 is a quarter, raw
// 2.5, and earns 2.
TEST(EndScreenAspect, PointsFollowTheTimeRange) {
  struct Case {
    // True when a longer time earns more, false when a shorter one does.
    bool isPositive;
    int32_t totalPoints;
    float minTime, maxTime, timeSpent;
    int32_t expected;
  };
  // Ordered comparisons with NaN are false, so it can slip past a plain range check; its row
  // expects 0 points.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {false, 10, 60, 120, 30, 10},  // faster than the favourable end
      {false, 10, 60, 120, 60, 10}, {false, 10, 60, 120, 90, 5},
      {false, 10, 60, 120, 120, 0}, {false, 10, 60, 120, 500, 0},
      {true, 10, 0, 8, 2, 2},  // raw 2.5 goes to the even neighbour
      {true, 10, 0, 8, 6, 8},  // raw 7.5
      {true, 10, 0, 8, 100, 10},    {true, 10, 0, 8, -5, 0},
      {true, 10, 30, 30, 30, 0},  // an empty range earns nothing, at, below and above it
      {false, 10, 30, 30, 10, 0},   {true, 10, 30, 30, 50, 0},
      {true, 10, 0, 8, nan, 0},     {true, 0, 0, 8, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.isPositive << " " << c.minTime << ".." << c.maxTime << " @" << c.timeSpent);
    EXPECT_EQ(EndScreenController::CalculateAspect(c.isPositive, c.totalPoints, c.minTime, c.maxTime, c.timeSpent),
              c.expected);
  }
}

struct EndScreenFixture : ::testing::Test {
  Scene scene;
  Timer* timer = nullptr;
  EndScreenController* end = nullptr;
  Text* result = nullptr;
  Text* distance = nullptr;
  Slider* slider = nullptr;

  void SetUp() override {
    timer = scene.CreateObject("GameController")->AddComponent<Timer>();
    // Kept off so that the ticked frames leave the times written by the tests as they are.
    timer->SetEnabled(false);
    GameObject* screen = scene.CreateObject("EndScreen");
    screen->SetActive(false);  // nothing starts until the test has set the values
    end = screen->AddComponent<EndScreenController>();
    result = scene.CreateObject("Result", screen)->AddComponent<Text>();
    distance = scene.CreateObject("Distance", screen)->AddComponent<Text>();
    slider = scene.CreateObject("Slider", screen)->AddComponent<Slider>();
    end->_resultText = result;
    end->_distanceText = distance;
    end->_resultSlider = slider;
    end->_timer = timer;
    scene.FinishLoading();
  }
  // Targets are appended, and the score's log lines are expected in the same order.
  void Target(Doing action, bool isPositive, int32_t points, float minTime, float maxTime) {
    end->_durationTargets.push_back({action, isPositive, points, minTime, maxTime});
  }
};

// The result is base points plus half the sum minus the penalty, held within 1..100. Half of 45
// counts as 22, so 30 gives 52; 5 - 40 is below the range and gives 1.
TEST_F(EndScreenFixture, PercentageHalvesTheSumSubtractsThePenaltyAndClamps) {
  struct Case {
    int32_t basePoints;
    int32_t sum;  // made of aspects at their full points
    int32_t penalty;
    int32_t expected;
  };
  const Case cases[] = {
      {30, 45, 0, 52},                                   // 45 adds 22
      {30, 0, 0, 30},                                    // no targets
      {30, 0, 10, 20},  {5, 0, 4, 1},                    // 1 shows as 1
      {5, 0, 5, 1},                                      // 0 shows as 1
      {5, 0, 40, 1},    {2, 0, 0, 2}, {90, 40, 0, 100},  // 110 shows as 100
      {100, 0, 0, 100},
  };
  for (const Case& c : cases) {
    end->_basePoints = c.basePoints;
    // Without this the targets of earlier rows would add up: the 45 points of the first row would
    // still count in the second, which tests an empty list.
    end->_durationTargets.clear();
    if (c.sum > 0) Target(Doing::AtLocation, true, c.sum, 0, 1);
    // Ten seconds lie beyond the target's range of 0..1, so the aspect earns its full points and
    // the sum is exactly the row's number.
    timer->_timeSpentAtLocations = 10;
    timer->_penalty = c.penalty;
    SCOPED_TRACE(testing::Message() << c.basePoints << " + " << c.sum << "/2 - " << c.penalty);
    EXPECT_EQ(end->CalculatePercentage(), c.expected);
  }
}

TEST_F(EndScreenFixture, ScoreLogsOneLinePerAspectAndRatesTheNamedCounter) {
  timer->_timeSpentNavigatingSlow = 1200;
  timer->_timeSpentNavigatingFast = 90;
  timer->_timeSpentAtLocations = 2.5f;
  timer->_timeSpentInGame = 100000;  // a decimal number, never with an exponent
  Target(Doing::NavigatingSlow, false, 20, 1800, 3600);
  Target(Doing::NavigatingFast, false, 10, 60, 120);
  Target(Doing::AtLocation, true, 10, 0, 10);
  Target(Doing::InGame, true, 10, 0, 90);
  // A value outside the four named states: it is logged by its number and counts as zero seconds,
  // which earns 0 in a range where longer is better.
  Target(static_cast<Doing>(7), true, 10, 0, 90);
  // The score is the plain sum, 37; halving it belongs to the percentage.
  EXPECT_EQ(end->CalculateScore(), 20 + 5 + 2 + 10 + 0);
  std::vector<std::string> lines;
  for (const LogLine& l : scene.log().lines()) lines.push_back(l.text);
  // Comparing the whole list also proves the order and that nothing else was logged.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "NavigatingSlow: 20 OUT OF 20, took 1200s",
                       "NavigatingFast: 5 OUT OF 10, took 90s",
                       "AtLocation: 2 OUT OF 10, took 2.5s",
                       "InGame: 10 OUT OF 10, took 100000s",
                       "7: 0 OUT OF 10, took 0s",
                   }));
}

// Rounding halves away from zero would show 13 for 12.5. The small negative row must not print a
// minus sign before its zero. The largest number shown is 2^63 - 2^39, the greatest float that
// fits a signed 64-bit integer; converting a greater one would be undefined.
TEST_F(EndScreenFixture, MetresAreRoundedHalvesToEven) {
  const std::pair<float, const char*> cases[] = {
      {12.5f, "Läbisid kokku 12 meetrit"},
      {13.5f, "Läbisid kokku 14 meetrit"},
      {1234.4f, "Läbisid kokku 1234 meetrit"},
      {0.0f, "Läbisid kokku 0 meetrit"},
      {-0.25f, "Läbisid kokku 0 meetrit"},
      // From an edited save: beyond what a whole number of metres can hold, the largest shown.
      {1e20f, "Läbisid kokku 9223371487098961920 meetrit"},
      {-1e20f, "Läbisid kokku -9223371487098961920 meetrit"},
  };
  for (const auto& [meters, text] : cases) {
    timer->_metersWalked = meters;
    end->SetResultText(47);
    EXPECT_EQ(distance->text, text);
  }
  EXPECT_EQ(result->text, "Sinus peitub 47% Tootsi!");
}

TEST_F(EndScreenFixture, RoutineFillsTheSliderThenActsAndReturnsToIdle) {
  GameObject* toots = scene.CreateObject("Toots", end->gameObject());
  auto* animation = toots->AddComponent<Animation>();
  auto* sound = end->gameObject()->AddComponent<AudioSource>();
  sound->clip = std::make_shared<AudioClip>();
  sound->clip->name = "Fanfare";
  sound->clip->length = 2;
  auto idle = std::make_shared<AnimationClip>();
  idle->name = "Idle";
  idle->length = 1;
  auto action = std::make_shared<AnimationClip>();
  action->name = "Jump";
  action->length = 1;
  // Played once, the jump comes to an end, and the routine can go back to idle.
  action->wrapMode = WrapMode::Once;
  end->_animations.push_back({animation, idle, action});
  end->_basePoints = 3;  // the slider fills up to 3 in 0.1 s
  end->gameObject()->SetActive(true);

  scene.Tick(1.0f / 30);  // start: texts, idle, slider at 0
  EXPECT_EQ(result->text, "Sinus peitub 3% Tootsi!");
  // The test does not set this mode itself; a one-second idle clip has to loop to keep the figure
  // moving.
  EXPECT_EQ(idle->wrapMode, WrapMode::Loop);
  EXPECT_FLOAT_EQ(slider->value, 0.0f);
  EXPECT_TRUE(animation->IsPlaying("Idle"));
  // Read before each tick, so after the loop it holds the value from the last frame before the
  // jump began.
  float shown = 0;
  int frames = 0;
  // The frame limit turns a routine that never reaches the jump into a failed assertion instead of
  // an endless loop.
  while (!animation->IsPlaying("Jump") && frames < 100) {
    shown = slider->value;
    scene.Tick(1.0f / 30);
    ++frames;
  }
  ASSERT_TRUE(animation->IsPlaying("Jump"));
  EXPECT_LE(shown, 3.0f);
  EXPECT_GT(shown + 1.0f, 3.0f);  // the last value shown is the last step not above 3
  EXPECT_TRUE(sound->isPlaying());
  // Ninety frames are three seconds, longer than both the jump and the fanfare. The extra tick
  // afterwards gives the routine a frame to start idle again.
  for (int i = 0; i < 90 && animation->IsPlaying("Jump"); ++i) scene.Tick(1.0f / 30);
  scene.Tick(1.0f / 30);
  EXPECT_TRUE(animation->IsPlaying("Idle"));
}

// There is no sound source here, so the filling and the jump must also work without one. The
// tolerance allows 99 to 105 frames.
TEST_F(EndScreenFixture, HundredPercentTakesAboutThreeSecondsOfFilling) {
  auto* animation = scene.CreateObject("Toots", end->gameObject())->AddComponent<Animation>();
  auto idle = std::make_shared<AnimationClip>();
  idle->name = "Idle";
  auto action = std::make_shared<AnimationClip>();
  action->name = "Jump";
  action->length = 1;
  end->_animations.push_back({animation, idle, action});
  end->_basePoints = 100;
  end->gameObject()->SetActive(true);
  int frames = 0;
  while (!animation->IsPlaying("Jump") && frames < 1000) {
    scene.Tick(1.0f / 30);
    ++frames;
  }
  // 100 / 30 per second = 3.33 s, plus the frame in which the value passes 100.
  EXPECT_NEAR(frames / 30.0f, 3.4f, 0.1f);
  // The value that passes 100 ends the filling and is not shown, so the slider rests within one
  // step below it.
  EXPECT_LE(slider->value, 100.0f);
  EXPECT_GT(slider->value, 99.0f);
}

// With no animations the routine still has to play the sound. Filling to 2 takes about 0.07 s, so
// after one second the two-second clip is still running.
TEST_F(EndScreenFixture, WithoutCharactersTheRoutineEndsAfterTheSlider) {
  auto* sound = end->gameObject()->AddComponent<AudioSource>();
  sound->clip = std::make_shared<AudioClip>();
  sound->clip->length = 2;
  end->_basePoints = 2;
  end->gameObject()->SetActive(true);
  for (int i = 0; i < 30; ++i) scene.Tick(1.0f / 30);
  EXPECT_TRUE(sound->isPlaying());
  EXPECT_EQ(result->text, "Sinus peitub 2% Tootsi!");
  // An empty character list must not surface as an error raised inside the routine and logged by
  // the scene.
  for (const LogLine& l : scene.log().lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

}  // namespace
}  // namespace rada
