/*
 * Tests the timer alone in a scene with one object, so time passes only through the lengths given
 * to Tick. Each frame adds its length to the total and to the counter of the current state.
 * UpdateState decides which state that is: once the haste flag is set, requests for slow walking
 * turn into fast ones until Reset clears it.
 */
#include <gtest/gtest.h>

#include "platform/scene/Scene.h"
#include "tour/Timer.h"

namespace rada {
namespace {

using Doing = Timer::CurrentlyDoing;

struct TimerFixture : ::testing::Test {
  Scene scene;
  Timer* timer = nullptr;

  void SetUp() override {
    timer = scene.CreateObject("GameController")->AddComponent<Timer>();
    scene.FinishLoading();
  }
  // An empty log gives an empty string, because back() must not be called on an empty list.
  std::string LastLine() { return scene.log().lines().empty() ? "" : scene.log().lines().back().text; }
};

TEST_F(TimerFixture, StateRequestsFollowTheHasteRules) {
  struct Case {
    bool hasteBefore;
    Doing asked;
    Doing expected;
    bool hasteAfter;
  };
  // Only a request for slow walking is changed by the haste, and only a request for fast walking
  // sets it; the other two leave the flag as it was.
  const Case cases[] = {
      {false, Doing::NavigatingSlow, Doing::NavigatingSlow, false},
      {true, Doing::NavigatingSlow, Doing::NavigatingFast, true},
      {false, Doing::NavigatingFast, Doing::NavigatingFast, true},
      {true, Doing::AtLocation, Doing::AtLocation, true},
      {false, Doing::InGame, Doing::InGame, false},
  };
  for (const Case& c : cases) {
    timer->_inAHaste = c.hasteBefore;
    timer->UpdateState(c.asked);
    SCOPED_TRACE(ToString(c.asked));
    EXPECT_EQ(timer->_currentlyDoing, c.expected);
    EXPECT_EQ(timer->_inAHaste, c.hasteAfter);
    // The log names the state that resulted, not the one asked for: slow walking under haste is
    // logged as NavigatingFast.
    EXPECT_EQ(LastLine(), "Changing Timer state to " + ToString(c.expected));
  }
}

TEST_F(TimerFixture, FastRequestSetsTheHasteForGood) {
  timer->UpdateState(Doing::NavigatingFast);
  timer->UpdateState(Doing::AtLocation);
  // The stop at a location in between does not end the haste, so this request still becomes fast
  // walking and the half second counts as fast.
  timer->UpdateState(Doing::NavigatingSlow);
  EXPECT_EQ(LastLine(), "Changing Timer state to NavigatingFast");
  scene.Tick(0.5f);
  EXPECT_FLOAT_EQ(timer->_timeSpentNavigatingFast, 0.5f);
  EXPECT_FLOAT_EQ(timer->_timeSpentNavigatingSlow, 0.0f);
}

TEST_F(TimerFixture, EachStateAdvancesOneCounterAndTheTotal) {
  const Doing states[] = {Doing::NavigatingSlow, Doing::NavigatingFast, Doing::AtLocation, Doing::InGame};
  for (Doing d : states) {
    // Setting the field directly bypasses the haste rules, so each state gets exactly one frame:
    // four times 0.25 gives a total of 1.
    timer->_currentlyDoing = d;
    scene.Tick(0.25f);
  }
  EXPECT_FLOAT_EQ(timer->_totalElapsedTime, 1.0f);
  EXPECT_FLOAT_EQ(timer->_timeSpentNavigatingSlow, 0.25f);
  EXPECT_FLOAT_EQ(timer->_timeSpentNavigatingFast, 0.25f);
  EXPECT_FLOAT_EQ(timer->_timeSpentAtLocations, 0.25f);
  EXPECT_FLOAT_EQ(timer->_timeSpentInGame, 0.25f);
}

TEST_F(TimerFixture, ValueOutsideTheEnumerationAdvancesOnlyTheTotal) {
  timer->_currentlyDoing = static_cast<Doing>(9);
  scene.Tick(2.0f);
  EXPECT_FLOAT_EQ(timer->_totalElapsedTime, 2.0f);
  EXPECT_FLOAT_EQ(timer->_timeSpentNavigatingSlow + timer->_timeSpentNavigatingFast + timer->_timeSpentAtLocations +
                      timer->_timeSpentInGame,
                  0.0f);
  // A value without a name is printed as its number, so logging it still works.
  EXPECT_EQ(ToString(static_cast<Doing>(9)), "9");
}

TEST_F(TimerFixture, DisabledTimerCountsNothing) {
  // One second counts before the timer is disabled; it goes to slow walking, the state a new timer
  // starts in.
  scene.Tick(1.0f);
  timer->SetEnabled(false);
  scene.Tick(5.0f);
  EXPECT_FLOAT_EQ(timer->_totalElapsedTime, 1.0f);
  EXPECT_FLOAT_EQ(timer->_timeSpentNavigatingSlow, 1.0f);
}

TEST_F(TimerFixture, ResetClearsEverythingButLeavesTheEnabledFlag) {
  timer->UpdateState(Doing::NavigatingFast);
  timer->_penalty = 20;
  timer->_metersWalked = 350;
  scene.Tick(1.0f);
  timer->SetEnabled(false);
  // The line count shows that Reset returns to slow walking without logging a state change.
  const size_t lines = scene.log().lines().size();
  timer->Reset();
  EXPECT_EQ(scene.log().lines().size(), lines);
  // Reset leaves a disabled timer disabled, so a new game has to enable it separately before time
  // counts again.
  EXPECT_FALSE(timer->enabled());
  EXPECT_EQ(timer->_currentlyDoing, Doing::NavigatingSlow);
  EXPECT_FALSE(timer->_inAHaste);
  EXPECT_EQ(timer->_penalty, 0);
  EXPECT_EQ(timer->_metersWalked, 0.0f);
  EXPECT_EQ(timer->_totalElapsedTime + timer->_timeSpentNavigatingFast, 0.0f);
}

}  // namespace
}  // namespace rada
