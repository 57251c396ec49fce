#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/device/CompassService.h"
#include "platform/device/LocationService.h"

namespace rada::test {
namespace {

constexpr float kFrame = 1.0f / 30.0f;

void Pass(SimLocationService& gps, float seconds) {
  for (float t = 0; t < seconds - kFrame / 2; t += kFrame) gps.Advance(kFrame);
}

TEST(SimLocationService, StartsAfterItsDelayOrFails) {
  SimLocationService gps;
  gps.SetStartup(3, false);
  gps.Start(3, 2);
  EXPECT_EQ(gps.status(), LocationServiceStatus::Initializing);
  Pass(gps, 2.9f);
  EXPECT_EQ(gps.status(), LocationServiceStatus::Initializing);
  Pass(gps, 0.2f);
  EXPECT_EQ(gps.status(), LocationServiceStatus::Running);
  gps.Stop();
  EXPECT_EQ(gps.status(), LocationServiceStatus::Stopped);

  gps.SetStartup(1, true);
  gps.Start(3, 2);
  Pass(gps, 1.1f);
  EXPECT_EQ(gps.status(), LocationServiceStatus::Failed);

  gps.SetUserEnabled(false);
  gps.Start(3, 2);
  EXPECT_EQ(gps.status(), LocationServiceStatus::Failed);
}

TEST(SimLocationService, ReportsOnceASecondAfterTheUpdateDistance) {
  SimLocationService gps;
  gps.SetPlayerPosition(58.68, 26.58);
  gps.Start(3, 2);
  ASSERT_EQ(gps.fixesDelivered(), 1);  // the first fix comes with the start
  EXPECT_EQ(gps.lastData().latitude, 58.68f);
  // 1 m north in a second: below the update distance, no fix; after 2 m, one.
  const double metrePerDegree = 6371000.0 * 0.017453292519943295;
  gps.SetPlayerPosition(58.68 + 1 / metrePerDegree, 26.58);
  Pass(gps, 1.5f);
  EXPECT_EQ(gps.fixesDelivered(), 1);
  gps.SetPlayerPosition(58.68 + 2.01 / metrePerDegree, 26.58);
  Pass(gps, 1);
  EXPECT_EQ(gps.fixesDelivered(), 2);
  // A steady walk a little over 2 m/s gives a fix every second, despite the float's 0.4 m steps.
  for (int s = 1; s <= 20; ++s) {
    gps.SetPlayerPosition(58.68 + (2.01 + 2.1 * s) / metrePerDegree, 26.58);
    Pass(gps, 1);
  }
  EXPECT_EQ(gps.fixesDelivered(), 22);
}

TEST(SimLocationService, NoiseIsSeededAndDrifts) {
  auto offsets = [](uint64_t seed) {
    SimLocationService gps;
    gps.SetPlayerPosition(58.68, 26.58);
    gps.SetNoise(5, seed);
    gps.Start(3, 0);
    std::vector<double> north;
    for (int i = 0; i < 300; ++i) {
      Pass(gps, 1);
      north.push_back((gps.lastData().latitude - 58.68) * 111195.0);
    }
    return north;
  };
  const std::vector<double> a = offsets(7);
  EXPECT_EQ(a, offsets(7));
  EXPECT_NE(a, offsets(8));
  double sumSq = 0, step = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    sumSq += a[i] * a[i];
    if (i > 0) step += std::abs(a[i] - a[i - 1]);
  }
  const double rms = std::sqrt(sumSq / a.size());
  EXPECT_GT(rms, 1.5);  // metres of error
  EXPECT_LT(rms, 15);
  // Drift: neighbouring fixes differ by far less than the error itself.
  EXPECT_LT(step / (a.size() - 1), rms / 2);
}

// The same seed gives the same error in every build, whichever compiler and libm: recorded runs
// and the two builds' comparison rely on it. Metres north and east of the true position, for the
// fixes at 0, 1 and 2 s; the floats' 0.4 m steps and the last bits of log and cos may differ.
TEST(SimLocationService, ASeedGivesTheSameErrorInEveryBuild) {
  SimLocationService gps;
  gps.SetPlayerPosition(58.68, 26.58);
  gps.SetNoise(3, 3);
  gps.Start(3, 0);
  const double metresPerDegree = 6371000.0 * 0.017453292519943295;
  const double eastPerDegree = metresPerDegree * std::cos(58.68 * 0.017453292519943295);
  const double expected[][2] = {{1.73, -0.67}, {2.15, -0.78}, {1.73, -0.56}};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) Pass(gps, 1);
    const double north = (static_cast<double>(gps.lastData().latitude) - 58.68) * metresPerDegree;
    const double east = (static_cast<double>(gps.lastData().longitude) - 26.58) * eastPerDegree;
    EXPECT_NEAR(north, expected[i][0], 0.01) << "fix " << i;
    EXPECT_NEAR(east, expected[i][1], 0.01) << "fix " << i;
  }
}

TEST(SimCompassService, ReadsNothingWhileOff) {
  SimCompassService compass;
  compass.SetHeading(90);
  compass.SetAccuracy(5);
  EXPECT_EQ(compass.magneticHeading(), 0);
  compass.SetEnabled(true);
  EXPECT_EQ(compass.magneticHeading(), 90);
  EXPECT_EQ(compass.headingAccuracy(), 5);
}

}  // namespace
}  // namespace rada::test
