/*
 * Checks how tuning texts become numbers, how those numbers reach the debugger's offsets, and how
 * a character turns towards the camera. The parsing test calls the static parser directly with a
 * culture. The other tests build an ARScene, start it, change the texts or the camera pose and
 * then tick, because the new input shows in the results only after a frame has run.
 */
#include <gtest/gtest.h>

#include "ARScene.h"

namespace rada::testing {
namespace {

// The culture decides the separators: "0,5" is a half in et-EE, while "0.5" is a half only in
// en-US. Text that is not a number as a whole gives 0, so "2abc" is 0 and not 2. A number too
// large for a float gives no value at all, which lets a caller tell it from a plain 0.
TEST(DebuggerParse, ReadsTheCulturesNumbersOnly) {
  struct Case {
    const char* culture;
    const char* text;
    std::optional<float> expected;  // none: beyond the float range
  };
  const Case cases[] = {
      {"et-EE", "0,5", 0.5f},
      {"et-EE", "0.5", 0.0f},
      {"et-EE", "1 234,5", 1234.5f},
      {"et-EE", "", 0.0f},
      {"et-EE", "abc", 0.0f},
      {"et-EE", " -1,5e2 ", -150.0f},
      {"et-EE", "2abc", 0.0f},
      {"et-EE", "1e39", std::nullopt},
      {"et-EE", "NaN", 0.0f},
      {"et-EE", "1,5e-2", 0.015f},
      {"et-EE", "e5", 0.0f},
      {"et-EE", "1e", 0.0f},
      {"en-US", "0.5", 0.5f},
      {"en-US", "12,34.5", 0.0f},
      {"en-US", ",5", 0.0f},
      {"et-EE", "0.25", 0.0f},
      {"et-EE", "2.50", 0.0f},
      {"et-EE", "1.000", 0.0f},
      {"en-US", "1 234,5", 0.0f},
      {"en-US", "1,234.5", 1234.5f},
      {"en-US", "", 0.0f},
      {"en-US", "abc", 0.0f},
      {"en-US", "+2", 2.0f},
      {"en-US", "1e39", std::nullopt},
      {"en-US", "-1e39", std::nullopt},
      {"en-US", "\xE2\x88\x9E", 0.0f},
  };
  for (const Case& c : cases) {
    const SimCulture culture(c.culture);
    EXPECT_EQ(Debugger::Parse(c.text, &culture), c.expected) << c.culture << " \"" << c.text << "\"";
  }
}

TEST(DebuggerOffsets, FollowTheTextsEveryFrame) {
  ARScene s;
  // Set before the start so that the zero expected below proves the start replaces an earlier
  // value.
  s.debugger->positionOffset = Vec3(1, 2, 3);
  s.Start();
  EXPECT_EQ(s.debugger->positionOffset, Vec3(0));
  EXPECT_EQ(s.debugger->rotationOffset, Vec3(0));

  s.SetOffsets({"0,5", "2", "-1", "10", "0.5", "x"});
  s.Tick();
  EXPECT_EQ(s.debugger->positionOffset, Vec3(0.5f, 2, -1));
  EXPECT_EQ(s.debugger->rotationOffset, Vec3(10, 0, 0));

  // Reset clears the offsets but not the texts, so the next frame reads the same texts and brings
  // the offsets back.
  s.debugger->Reset();
  EXPECT_EQ(s.debugger->positionOffset, Vec3(0));
  s.Tick();
  EXPECT_EQ(s.debugger->positionOffset, Vec3(0.5f, 2, -1));
}

TEST(DebuggerOffsets, OverflowKeepsThatComponentAndWarnsOnce) {
  ARScene s;
  s.Start();
  s.SetOffsets({"0,25", "1", "", "", "", ""});
  s.Tick();
  // The two overflowing components keep their last values, x at 0.25 and the last rotation at 0,
  // while y still moves from 1 to 3. Three frames with two bad texts must give two warnings, not
  // six.
  s.SetOffsets({"1e39", "3", "", "", "", "-1e40"});
  s.Tick(3);
  EXPECT_EQ(s.debugger->positionOffset, Vec3(0.25f, 3, 0));
  EXPECT_EQ(s.debugger->rotationOffset, Vec3(0));
  int warnings = 0;
  for (const LogLine& l : s.scene.log().lines()) warnings += l.level == LogLevel::Warning;
  EXPECT_EQ(warnings, 2);
  EXPECT_EQ(s.scene.log().lines().back().level, LogLevel::Warning);
}

// Measures the shorter way round the circle: 359.99 against 0 gives 0.01, so an angle read back
// just under a full turn still counts as zero.
float AngleGap(float a, float b) {
  const float d = std::fabs(NormalizeAngle(a) - NormalizeAngle(b));
  return std::min(d, 360.0f - d);
}

TEST(CharacterFacing, StandsUprightAndTurnsWithTheCamera) {
  ARScene s;
  GameObject* character = s.scene.CreateObject("Tegelane");
  character->AddComponent<CharacterOrientationController>();
  character->transform().SetPosition(Vec3(0, 0.2f, 0));
  character->transform().SetEulerAngles(Vec3(20, 0, 15));
  s.ar.SetCameraPose(Vec3(3, 2.5f, 0), EulerToQuat(Vec3(30, 270, 0)));
  s.Start();
  s.Tick();
  Vec3 e = character->transform().eulerAngles();
  EXPECT_LT(AngleGap(e.x, 0), 0.01f);
  EXPECT_LT(AngleGap(e.z, 0), 0.01f);
  EXPECT_LT(AngleGap(e.y, 90), 0.01f);  // facing +x, toward the camera
  EXPECT_FLOAT_EQ(character->transform().position().y, 0.2f);

  s.ar.SetCameraPose(Vec3(0, 1.5f, -4), Quat(1, 0, 0, 0));
  s.Tick(2);
  e = character->transform().eulerAngles();
  EXPECT_LT(AngleGap(e.y, 180), 0.01f);

  // Straight above: no direction to turn to, the rotation stays.
  s.ar.SetCameraPose(Vec3(0, 3, 0), EulerToQuat(Vec3(90, 0, 0)));
  // The camera is right above the character, so the yaw of 180 must survive from the step before.
  s.Tick(2);
  e = character->transform().eulerAngles();
  EXPECT_LT(AngleGap(e.y, 180), 0.01f);
  EXPECT_LT(AngleGap(e.x, 0), 0.01f);
}

}  // namespace
}  // namespace rada::testing
