/*
 * Exercises the compass component, from its bare mathematics to its behaviour in a simulated
 * scene. The distance, bearing and smoothing functions are called directly; the other tests build
 * a scene, set the simulated location and compass services, advance time with Run or Frame, and
 * then look at the texts, the needle, the log and the component's fields. Data flows from a
 * position fix to the nearest usable target point, then to the distance shown and the metres
 * walked, while the heading turns the needle separately. Service settings that shape the start-up
 * or the one-time accuracy test have to be in place before Build.
 */
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "NavFixture.h"

namespace rada::test {
namespace {

// The distance the compass reports when no target point is usable.
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---- Distance and bearing against an independent geodesic on the same sphere ----

struct PointPair {
  // Coordinates are in degrees, latitude in x and longitude in y, here and in the other tests.
  Vec2 from;
  Vec2 to;
};

// Around Palamuse: short walks between stations, a few kilometres across the parish, and the
// four compass directions.
const PointPair kPairs[] = {
    {{58.68f, 26.58f}, {58.681f, 26.58f}},        {{58.68f, 26.58f}, {58.6832f, 26.5861f}},
    {{58.6812f, 26.5794f}, {58.6787f, 26.5871f}}, {{58.68f, 26.58f}, {58.70f, 26.62f}},
    {{58.68f, 26.58f}, {58.65f, 26.50f}},         {{58.68f, 26.58f}, {58.68f, 26.70f}},
    {{58.68f, 26.58f}, {58.60f, 26.58f}},         {{58.68f, 26.58f}, {58.71f, 26.45f}},
    {{58.6905f, 26.5533f}, {58.6702f, 26.6019f}}, {{58.68f, 26.58f}, {58.9f, 26.9f}},
};

TEST(CompassMath, DistanceAndBearingMatchASphericalGeodesic) {
  // Zero flattening turns the ellipsoid into a sphere of radius 6371000 m, so the two results are
  // comparable; a real Earth ellipsoid would differ by more than the tolerances on the longer
  // pairs.
  const GeographicLib::Geodesic sphere(6371000.0, 0.0);
  for (const PointPair& p : kPairs) {
    SCOPED_TRACE(testing::Message() << "(" << p.from.x << ", " << p.from.y << ") -> (" << p.to.x << ", " << p.to.y
                                    << ")");
    double s12 = 0, azi1 = 0, azi2 = 0;
    sphere.Inverse(p.from.x, p.from.y, p.to.x, p.to.y, s12, azi1, azi2);
    // GeographicLib gives azimuths from -180 to 180, while the compass counts from 0 to 360: -90
    // becomes 270.
    const double bearing = azi1 < 0 ? azi1 + 360 : azi1;
    EXPECT_NEAR(CompassBehaviour::HaversineMeters(p.from, p.to), s12, 1.0);
    // The bearing's difference of products loses digits in 32-bit floats for points close
    // together: a few hundredths of a degree at 100 m to 1 km, under 0.01 beyond.
    const double tolerance = s12 < 1000 ? 0.05 : 0.01;
    EXPECT_NEAR(CompassBehaviour::BearingDegrees(p.from, p.to), bearing, tolerance);
  }
}

// A great circle to a point on the same latitude does not start exactly east. For 0.01 degrees of
// longitude here it starts about 0.005 * sin(58.68) = 0.004 degrees north of it, which the
// tolerance of 0.01 takes in; west mirrors this.
TEST(CompassMath, CompassDirections) {
  const Vec2 p = kPalamuse;
  EXPECT_NEAR(CompassBehaviour::BearingDegrees(p, {p.x + 0.01f, p.y}), 0, 0.01);
  EXPECT_NEAR(CompassBehaviour::BearingDegrees(p, {p.x, p.y + 0.01f}), 90, 0.01);
  EXPECT_NEAR(CompassBehaviour::BearingDegrees(p, {p.x - 0.01f, p.y}), 180, 0.01);
  EXPECT_NEAR(CompassBehaviour::BearingDegrees(p, {p.x, p.y - 0.01f}), 270, 0.01);
  EXPECT_LT(CompassBehaviour::BearingDegrees(p, {p.x + 0.01f, p.y - 1e-7f}), 360.0f);
}

TEST(CompassMath, AntipodesStayFinite) {
  // The haversine term is 1 up to rounding here; the distance is half the Earth's circumference.
  const float d = CompassBehaviour::HaversineMeters({58.68f, 26.58f}, {-58.68f, -153.42f});
  // A term rounded to just above 1 would turn an arcsine, or the root of 1 minus the term, into
  // NaN.
  EXPECT_TRUE(std::isfinite(d));
  // Half the circumference is about 20015087 m, where neighbouring floats are already 2 m apart,
  // hence the wide tolerance.
  EXPECT_NEAR(d, 3.14159265 * 6371000, 100);
}

TEST(CompassMath, SmoothDampWithoutTimeLeavesTheValue) {
  float v = 12;
  // With a time step of 0 both the value and the velocity must come back as they were, even though
  // the target is far away.
  EXPECT_EQ(CompassBehaviour::SmoothDamp(10, 30, v, 0.3f, 0), 10);
  EXPECT_EQ(v, 12);
  // Already at the target with no time passing, a velocity found by dividing distance by time
  // would be 0/0, and the NaN would stay in the caller's variable.
  EXPECT_EQ(CompassBehaviour::SmoothDamp(10, 10, v, 0.3f, 0), 10);
  EXPECT_FALSE(std::isnan(v));
}

TEST(CompassMath, SmoothDampReachesTheTargetWithoutOvershoot) {
  float v = 0, c = 0;
  // 300 steps of 1/30 s are 10 s, over thirty smoothing times. The velocity is carried from step
  // to step, and the assertion inside the loop catches an overshoot that later settles back.
  for (int i = 0; i < 300; ++i) {
    c = CompassBehaviour::SmoothDamp(c, 90, v, 0.3f, 1.0f / 30);
    ASSERT_LE(c, 90);
  }
  EXPECT_NEAR(c, 90, 0.01);
}

// ---- Nearest point ----

class NearestPoint : public NavScene {
 protected:
  // The compass is built disabled because these tests call FindNearestPoint themselves and read
  // the fields it leaves behind.
  void SetUp() override { Build(/*withCompass=*/true, /*compassEnabled=*/false); }
  // Replaces the whole list and searches from the fixed start. The point is the return value; its
  // rounded distance and its index are left in the component.
  Vec2 Nearest(std::vector<Vec2> points) {
    compass->targetCoordinates = std::make_shared<std::vector<Vec2>>(std::move(points));
    return compass->FindNearestPoint(kPalamuse);
  }
};

TEST_F(NearestPoint, OneThousandthOfADegreeNorthIs111Metres) {
  Nearest({{58.681f, 26.58f}});
  // 0.001 degrees are 0.001 * pi / 180 * 6371000 = 111.19 m, stored as a whole number of metres.
  EXPECT_EQ(compass->_distanceToTargetCoordinates, 111);
}

TEST_F(NearestPoint, NoUsablePointGivesInfinityAndKeepsTheIndex) {
  // An empty list and a list of nothing but (0, 0), the mark of a passed point, must behave alike.
  for (std::vector<Vec2> list : {std::vector<Vec2>{}, std::vector<Vec2>{{0, 0}, {0, 0}}}) {
    // The 5 and 42 are planted values: the search has to overwrite the distance but leave the
    // index as it was.
    compass->currentlyHeadingTowordsIndex = 5;
    compass->_distanceToTargetCoordinates = 42;
    EXPECT_EQ(Nearest(list), Vec2(0, 0));
    EXPECT_EQ(compass->_distanceToTargetCoordinates, kInf);
    EXPECT_EQ(compass->currentlyHeadingTowordsIndex, 5);
  }
  // A missing list counts as one without usable points and must not be dereferenced.
  compass->targetCoordinates = nullptr;
  EXPECT_EQ(compass->FindNearestPoint(kPalamuse), Vec2(0, 0));
  EXPECT_EQ(compass->_distanceToTargetCoordinates, kInf);
}

TEST_F(NearestPoint, SkipsPassedPointsAndEqualDistancesKeepTheEarlier) {
  const Vec2 east{58.68f, 26.582f};
  const Vec2 west{58.68f, 26.578f};
  // The tie is a precondition of the test: both points must round to the same whole metre, about
  // 116, or the order in the list would decide nothing.
  ASSERT_EQ(RoundHalfEven(CompassBehaviour::HaversineMeters(kPalamuse, east)),
            RoundHalfEven(CompassBehaviour::HaversineMeters(kPalamuse, west)));
  EXPECT_EQ(Nearest({{0, 0}, east, west}), east);
  EXPECT_EQ(compass->currentlyHeadingTowordsIndex, 1);
  EXPECT_EQ(Nearest({{0, 0}, west, east}), west);
  EXPECT_EQ(compass->currentlyHeadingTowordsIndex, 1);
  // The index counts passed points too. The first point is about 2.2 km away and the third 111 m,
  // so the answer is 2, the position in the full list.
  EXPECT_EQ(Nearest({{58.70f, 26.58f}, {0, 0}, {58.681f, 26.58f}}), Vec2(58.681f, 26.58f));
  EXPECT_EQ(compass->currentlyHeadingTowordsIndex, 2);
}

// Distances between 2^22 and 2^23 metres are floats spaced half a metre apart, so every other
// one is a whole number and a half: the rounding shows there, halves going to the even one.
TEST_F(NearestPoint, HalfMetresRoundToTheEvenNeighbour) {
  // About 44.5 degrees along from here is some 4948 km, which lies between 2^22 and 2^23 metres.
  const Vec2 player{0.5f, 0.5f};
  bool seenEven = false;
  bool seenOdd = false;
  // Steps through neighbouring float longitudes, each moving the point roughly 0.4 m, until a half
  // above an even number and a half above an odd one have both turned up.
  for (float lon = 45.0f; lon < 45.001f && !(seenEven && seenOdd); lon = std::nextafter(lon, 46.0f)) {
    const Vec2 point{0.5f, lon};
    const float d = CompassBehaviour::HaversineMeters(player, point);
    // Only exact halves tell this rounding from others.
    if (d - std::floor(d) != 0.5f) continue;
    const float below = std::floor(d);
    const bool even = std::fmod(below, 2.0f) == 0;
    if ((even && seenEven) || (!even && seenOdd)) continue;
    (even ? seenEven : seenOdd) = true;
    SCOPED_TRACE(testing::Message() << "distance " << d);
    compass->targetCoordinates = std::make_shared<std::vector<Vec2>>(std::vector<Vec2>{point});
    compass->FindNearestPoint(player);
    // 4948100.5 must give 4948100, and 4948101.5 must give 4948102; rounding halves up would fail
    // the first, cutting them off the second.
    EXPECT_EQ(compass->_distanceToTargetCoordinates, even ? below : below + 1);
  }
  // Without this, a search that met no halves would pass without having checked anything.
  EXPECT_TRUE(seenEven && seenOdd);
}

// ---- Start-up routine ----

class CompassStartUp : public NavScene {
 protected:
  // Leaves Build to the tests, because each first sets how the location service will behave. An
  // accuracy of 10 is one that the compass accepts.
  void SetUp() override { compassService.SetAccuracy(10); }
};

TEST_F(CompassStartUp, WaitsForLocationToBeSwitchedOn) {
  location.SetUserEnabled(false);
  Build();
  EXPECT_FALSE(hud.needle->activeSelf());
  EXPECT_EQ(DistanceText(), "Asukoha määramiseks\nlülita sisse GPS");
  // However long the wait, the location service must not be started while the user has it switched
  // off.
  Run(30);
  EXPECT_FALSE(compass->startTracking);
  EXPECT_EQ(location.status(), LocationServiceStatus::Stopped);
  location.SetUserEnabled(true);
  // The routine keeps looking, so a little over a second after the switch is enough; nothing has
  // to be re-enabled.
  Run(1.1f);
  EXPECT_TRUE(compass->startTracking);
  EXPECT_TRUE(compassService.enabled());
  EXPECT_EQ(location.desiredAccuracy(), 3);
  EXPECT_EQ(location.updateDistance(), 2);
}

TEST_F(CompassStartUp, TimesOutAfter600SecondsAndStartsAgain) {
  // The service needs 700 s to come up, longer than the compass is willing to wait.
  location.SetStartup(700, false);
  Build();
  EXPECT_EQ(DistanceText(), "Laeb...");
  Run(590, 0.5f);
  EXPECT_FALSE(Warned("GPS timed out"));
  Run(15, 0.5f);
  EXPECT_TRUE(Warned("GPS timed out"));
  EXPECT_EQ(DistanceText(), "Ei õnnestunud\nasukohta määrata");
  EXPECT_FALSE(compass->startTracking);
  // Now 705 s have passed in all. The service's original 700 s start still counts: beginning again
  // at the time-out would need about 1300 s and fail here.
  Run(100, 0.5f);
  EXPECT_TRUE(compass->startTracking);
  EXPECT_EQ(CountLines("GPS timed out"), 1);
  EXPECT_EQ(DistanceText(), "Laeb...");
}

TEST_F(CompassStartUp, RetriesAfterAFailureUntilTheServiceRuns) {
  // The second argument makes the start fail once the 2 s are over.
  location.SetStartup(2, true);
  Build();
  Run(3);
  EXPECT_TRUE(Warned("Unable to determine location"));
  EXPECT_EQ(DistanceText(), "Ei õnnestunud\nasukohta määrata");
  EXPECT_FALSE(compass->startTracking);
  // This helps only if the compass starts the service again by itself, which is what the next 3 s
  // check.
  location.SetStartup(0, false);
  Run(3);
  EXPECT_TRUE(compass->startTracking);
  EXPECT_EQ(DistanceText(), "Laeb...");
}

TEST_F(CompassStartUp, SwitchingOffStopsServicesAndAbandonsTheStartUp) {
  location.SetStartup(5, false);
  Build();
  Run(1);
  compass->SetEnabled(false);
  // Longer than the 5 s start, so a routine that was still alive would have begun tracking by now.
  Run(10);
  EXPECT_EQ(location.status(), LocationServiceStatus::Stopped);
  EXPECT_FALSE(compass->startTracking);
  compass->SetEnabled(true);
  // Enabling begins a new start-up with its full 5 s, so the single second before the switch-off
  // does not count.
  Run(6);
  EXPECT_TRUE(compass->startTracking);
  // No time runs before the checks: the services must be stopped within SetEnabled itself.
  compass->SetEnabled(false);
  EXPECT_EQ(location.status(), LocationServiceStatus::Stopped);
  EXPECT_FALSE(compassService.enabled());
  EXPECT_FALSE(compass->startTracking);
}

// ---- Per-fix update ----

class CompassWalk : public NavScene {
 protected:
  void SetUp() override {
    compassService.SetAccuracy(10);
    location.SetPlayerPosition(kPalamuse);
    Build();
    // Waypoint 200 m north-east, the station 500 m north.
    points = std::make_shared<std::vector<Vec2>>(std::vector<Vec2>{{58.6816f, 26.5824f}, {58.6845f, 26.58f}});
    // The list is shared with the compass, not copied, so a test can clear a waypoint through
    // points and the next fix sees it.
    compass->targetCoordinates = points;
    // Marks the list as new, so that the first fix sets a starting distance without booking it as
    // walked.
    compass->_isNewLocation = true;
    Frame();
  }
  void MoveTo(Vec2 p) {
    // A little over a second lets the service deliver the new position and the compass handle it
    // before the caller looks.
    location.SetPlayerPosition(p);
    Run(1.05f);
  }
  Vec4 Colour() { return hud.distanceText->GetComponent<Text>()->color; }

  std::shared_ptr<std::vector<Vec2>> points;
};

TEST_F(CompassWalk, FirstFixShowsTheDistanceAndBooksNothing) {
  ASSERT_TRUE(compass->startTracking);
  EXPECT_EQ(TextOf(hud.latitudeText), "Latitude: 58.68");
  EXPECT_EQ(TextOf(hud.longitudeText), "Longitude: 26.58");
  const float d = compass->_distanceToTargetCoordinates;
  // The nearest point is the waypoint, and the distance kept is already rounded to whole metres.
  EXPECT_EQ(d, RoundHalfEven(CompassBehaviour::HaversineMeters(kPalamuse, (*points)[0])));
  EXPECT_EQ(compass->currentlyHeadingTowordsIndex, 0);
  EXPECT_EQ(DistanceText(), std::to_string(static_cast<int>(d)) + " meetrit");
  EXPECT_EQ(Colour(), Vec4(0, 80, 0, 1));  // from "no distance" to a distance is closer
  EXPECT_FALSE(compass->_isNewLocation);
  EXPECT_EQ(timer->_metersWalked, 0);
}

TEST_F(CompassWalk, EstonianCultureWritesDecimalCommas) {
  SimCulture culture("et-EE");
  scene.services().culture = &culture;
  MoveTo({58.6805f, 26.5805f});
  EXPECT_EQ(TextOf(hud.latitudeText), "Latitude: 58,6805");
  // The scene outlives this local object, so its pointer has to be withdrawn before the function
  // ends.
  scene.services().culture = nullptr;
}

TEST_F(CompassWalk, MetresWalkedCountBothWaysAndTheColourFollows) {
  const float start = compass->_distanceToTargetCoordinates;
  MoveTo({58.6808f, 26.5812f});  // toward the waypoint
  const float closer = compass->_distanceToTargetCoordinates;
  ASSERT_LT(closer, start);
  EXPECT_EQ(Colour(), Vec4(0, 80, 0, 1));
  MoveTo(kPalamuse);  // back again
  EXPECT_EQ(Colour(), Vec4(80, 0, 0, 1));
  // What is booked is the size of each change in distance, whatever its direction: going from 200
  // m to 100 m and back would give 200 m, not 0.
  EXPECT_FLOAT_EQ(timer->_metersWalked, 2 * (start - closer));
}

TEST_F(CompassWalk, AnUnchangedFixChangesNothing) {
  const float walked = timer->_metersWalked;
  // A planted text shows whether the compass rewrites the label at all, even with an equal
  // distance.
  hud.distanceText->GetComponent<Text>()->text = "marker";
  Run(5);
  EXPECT_EQ(DistanceText(), "marker");
  EXPECT_EQ(timer->_metersWalked, walked);

  // After a restart the same position is delivered again: the text stays "Laeb...".
  compass->SetEnabled(false);
  compass->SetEnabled(true);
  Run(3);
  ASSERT_TRUE(compass->startTracking);
  EXPECT_EQ(DistanceText(), "Laeb...");
  // Only a position that differs from the last one handled ends the loading text.
  MoveTo({58.6805f, 26.5805f});
  EXPECT_NE(DistanceText(), "Laeb...");
}

TEST_F(CompassWalk, ClearedWaypointJumpIsCountedAsWalked) {
  MoveTo({58.6815f, 26.5822f});  // next to the waypoint
  const float atWaypoint = compass->_distanceToTargetCoordinates;
  const float walkedBefore = timer->_metersWalked;
  (*points)[0] = Vec2(0, 0);  // the navigation handler clears the reached waypoint
  // The list is searched again only on a changed fix, so a step of about 11 m is needed for the
  // clearing to take effect.
  MoveTo({58.6816f, 26.5822f});
  EXPECT_EQ(compass->currentlyHeadingTowordsIndex, 1);
  const float toStation = compass->_distanceToTargetCoordinates;
  // The target switches from about 16 m away to about 347 m, and the whole difference of some 330
  // m is booked although the player hardly moved.
  EXPECT_FLOAT_EQ(timer->_metersWalked - walkedBefore, toStation - atWaypoint);
}

TEST_F(CompassWalk, NewListBooksNothingOnItsFirstFix) {
  MoveTo({58.6808f, 26.5812f});
  const float walked = timer->_metersWalked;
  compass->targetCoordinates = std::make_shared<std::vector<Vec2>>(std::vector<Vec2>{{58.70f, 26.60f}});
  // Without this flag the jump from the old target to one a few kilometres away would be booked as
  // walked.
  compass->_isNewLocation = true;
  MoveTo({58.6809f, 26.5812f});
  EXPECT_EQ(timer->_metersWalked, walked);
  EXPECT_FALSE(compass->_isNewLocation);
  // The flag is used up by the first fix, so this second one is measured normally.
  MoveTo({58.6815f, 26.5812f});
  EXPECT_GT(timer->_metersWalked, walked);
}

TEST_F(CompassWalk, NoUsablePointBooksNothing) {
  (*points)[0] = Vec2(0, 0);
  (*points)[1] = Vec2(0, 0);
  MoveTo({58.6808f, 26.5812f});
  EXPECT_EQ(compass->_distanceToTargetCoordinates, kInf);
  // The move before went from a finite distance to infinity, this one from infinity to infinity.
  // Booking the differences would add infinity and then NaN, and the total could never recover.
  MoveTo({58.6812f, 26.5812f});
  EXPECT_EQ(timer->_metersWalked, 0);
  EXPECT_EQ(DistanceText(), "-- meetrit");
}

TEST_F(CompassWalk, InvalidFixesAreIgnoredWithOneWarning) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Vec2 fix;
    const char* warning;
  };
  for (const Case c :
       {Case{{nan, 26.58f}, "Ignored location fix with invalid coordinates: latitude NaN, longitude 26.58"},
        Case{{58.68f, kInf}, "Ignored location fix with invalid coordinates: latitude 58.68, longitude Infinity"},
        Case{{91, 26.58f}, "Ignored location fix with invalid coordinates: latitude 91, longitude 26.58"},
        Case{{58.68f, -180.5f}, "Ignored location fix with invalid coordinates: latitude 58.68, longitude -180.5"}}) {
    SCOPED_TRACE(c.warning);
    const float distance = compass->_distanceToTargetCoordinates;
    location.SetPlayerPosition(c.fix);
    // Hands the position over at once; the half second after it spans several frames, in which the
    // warning must not repeat.
    location.DeliverNow();
    Run(0.5f);
    EXPECT_EQ(CountLines(c.warning), 1);
    // The last good fix stays in force in full: position, distance and metres walked.
    EXPECT_EQ(compass->latitude, 58.68f);
    EXPECT_EQ(compass->_distanceToTargetCoordinates, distance);
    EXPECT_EQ(timer->_metersWalked, 0);
  }
  // A rejected fix must not block the valid ones that follow.
  MoveTo({58.6805f, 26.5805f});
  EXPECT_EQ(compass->latitude, 58.6805f);
}

// ---- Accuracy test and needle ----

class CompassNeedle : public NavScene {
 protected:
  // Brings the scene to the point where the first fix is handled and the accuracy test decided.
  // The accuracy must be set before Build, since the test is not repeated. The target lies due
  // north, so its bearing adds nothing to the needle's angle.
  void Track(float accuracy) {
    compassService.SetAccuracy(accuracy);
    location.SetPlayerPosition(kPalamuse);
    Build();
    compass->targetCoordinates = std::make_shared<std::vector<Vec2>>(std::vector<Vec2>{{58.69f, 26.58f}});
    Frame();
    Frame();
  }
};

struct AccuracyCase {
  float accuracy;
  const char* line;
  bool passes;
};

// CompassNeedle is already a test fixture, so only the parameter interface is added to it.
class CompassAccuracy : public CompassNeedle, public testing::WithParamInterface<AccuracyCase> {};

TEST_P(CompassAccuracy, TestRunsOnceAtTheFirstFix) {
  const AccuracyCase c = GetParam();
  Track(c.accuracy);
  EXPECT_EQ(CountLines(c.line), 1);
  EXPECT_EQ(compass->_state,
            c.passes ? CompassBehaviour::CompassState::Passed : CompassBehaviour::CompassState::Failed);
  EXPECT_EQ(hud.needle->activeSelf(), c.passes);
  EXPECT_EQ(hud.distanceText->GetComponent<Text>()->fontSize, c.passes ? 90 : 120);
  if (!c.passes) {
    // With the needle hidden, the enlarged distance text takes the compass's place.
    EXPECT_EQ(hud.distanceText->transform().position(), hud.compass->transform().position());
  }
  // An accuracy that would pass, together with a new fix, gives the compass every reason to test
  // again; a failed verdict must still stand.
  compassService.SetAccuracy(10);
  location.SetPlayerPosition({58.6805f, 26.58f});
  Run(1.1f);
  EXPECT_EQ(CountLines(c.line), 1);  // never again in the component's life
  EXPECT_EQ(compass->_state,
            c.passes ? CompassBehaviour::CompassState::Passed : CompassBehaviour::CompassState::Failed);
}

// The accepted range includes 1.5 and ends at 16 inclusive. Zero, negative values and NaN must
// fail too; comparisons with NaN are false, so a check written as "fail if too small or too large"
// would let it pass.
INSTANTIATE_TEST_SUITE_P(
    Bounds, CompassAccuracy,
    testing::Values(AccuracyCase{1, "Compass accuracy is 1", false},
                    AccuracyCase{1.5f, "Compass accuracy is 1.5", true},
                    AccuracyCase{16, "Compass accuracy is 16", true},
                    AccuracyCase{16.5f, "Compass accuracy is 16.5", false},
                    AccuracyCase{0, "Compass accuracy is 0", false}, AccuracyCase{-4, "Compass accuracy is -4", false},
                    AccuracyCase{std::numeric_limits<float>::quiet_NaN(), "Compass accuracy is NaN", false}));

// The needle moves only while the heading is more than 3 degrees away: 2 leaves it at 0, and 4
// draws it on until the gap is at most 3, which is at 1 or beyond.
TEST_F(CompassNeedle, DeadBandHoldsTheNeedle) {
  Track(10);
  compassService.SetHeading(2);
  Run(1);
  EXPECT_EQ(compass->orientation, 0);
  compassService.SetHeading(4);
  Frame();
  EXPECT_GT(compass->orientation, 0);
  Run(3);
  // It stops as soon as it is inside the dead band around the heading, never passing the heading.
  EXPECT_GE(compass->orientation, 1);
  EXPECT_LT(compass->orientation, 4);
}

TEST_F(CompassNeedle, DeadBandIncludesItsEnds) {
  struct Case {
    float heading;
    bool moves;
  };
  // orientation 0, compassSmooth 3: the band is [-3, 3], both ends inside.
  for (const Case c : {Case{3, false}, Case{-3, false}, Case{std::nextafter(3.0f, 4.0f), true},
                       Case{std::nextafter(-3.0f, -4.0f), true}}) {
    SCOPED_TRACE(c.heading);
    // Builds the scene afresh for each case, so the orientation is 0 again. The moving cases use
    // the nearest float outside the band.
    Track(10);
    compassService.SetHeading(c.heading);
    Frame();
    EXPECT_EQ(compass->orientation != 0, c.moves);
  }
}

// One frame of the needle from 0 towards a heading of 90: a critically damped spring with
// smooth time 0.3 s and the cubic 1 + x + 0.48 x^2 + 0.235 x^3 for its decay.
TEST_F(CompassNeedle, SmoothingFollowsTheSpringConstants) {
  Track(10);
  compassService.SetHeading(90);
  // Here omega is 6.667 and x is 0.2222, so e comes to about 0.801.
  const double dt = 1.0 / 30, omega = 2 / 0.3, x = omega * dt;
  const double e = 1 / (1 + x + 0.48 * x * x + 0.235 * x * x * x);
  // The change is measured from target to current value, hence negative. With no starting
  // velocity, temp is -20, the needle reaches 90 - 110 * 0.801 = 1.89 and the velocity becomes
  // about 106.8.
  const double change = -90, temp = omega * change * dt;
  double velocity = -omega * temp * e;
  double expected = 90 + (change + temp) * e;
  Frame();
  EXPECT_NEAR(compass->orientation, expected, 1e-3);
  EXPECT_NEAR(compass->_headingVelocity, velocity, 1e-2);
  // The next frame goes on from the kept velocity.
  const double change2 = expected - 90, temp2 = (velocity + omega * change2) * dt;
  // The decay e is the same because the step is. Here temp2 is about -16, which puts the needle at
  // about 6.6; a velocity lost between frames would leave it well short of that.
  expected = 90 + (change2 + temp2) * e;
  Frame();
  EXPECT_NEAR(compass->orientation, expected, 1e-3);
}

TEST_F(CompassNeedle, TurnsTheShortWayAcrossNorth) {
  Track(10);
  compass->orientation = 10;
  // 350 is the same direction as -10, so the short way is 20 degrees down and the long way 340 up.
  // The orientation is not wrapped on the way: it ends at -10, not at 350.
  compassService.SetHeading(350);
  Frame();
  EXPECT_LT(compass->orientation, 10);
  EXPECT_GT(compass->orientation, -10);
  Run(4);
  EXPECT_NEAR(compass->orientation, -10, 0.1);  // -20 degrees from 10, via 0
}

TEST_F(CompassNeedle, PointerShowsHeadingPlusBearing) {
  Track(10);
  compassService.SetHeading(30);
  Run(4);
  // Uses the orientation actually reached, because the dead band may stop the needle short of 30.
  // Normalizing brings the sum into the range in which the Euler angle is read.
  const float expected = NormalizeAngle(compass->orientation + compass->_bearingFromTargetCoordinates);
  EXPECT_NEAR(hud.needle->transform().eulerAngles().z, expected, 0.01);
  EXPECT_NEAR(compass->_bearingFromTargetCoordinates, 0, 0.01);  // the point is due north
}

TEST_F(CompassNeedle, NeedleStaysWithAFailedTest) {
  Track(20);  // accuracy 20 fails the test
  const Quat before = hud.needle->transform().rotation();
  // A heading of 90 would turn a needle that had passed, so an unchanged rotation shows that the
  // failed verdict holds it.
  compassService.SetHeading(90);
  Run(2);
  EXPECT_EQ(compass->orientation, 0);
  EXPECT_FALSE(hud.needle->activeSelf());
  EXPECT_EQ(hud.needle->transform().rotation(), before);
}

TEST_F(CompassNeedle, NeedleStaysWithABrokenHeading) {
  Track(10);
  compassService.SetHeading(std::numeric_limits<float>::quiet_NaN());
  Run(1);
  EXPECT_EQ(compass->orientation, 0);
  // A NaN taken into the orientation or its velocity would survive all later arithmetic, so moving
  // again after a good heading shows that neither was touched.
  compassService.SetHeading(90);
  Run(0.1f);
  EXPECT_GT(compass->orientation, 0);
}

TEST_F(CompassNeedle, PassedNeedleReturnsOnTheNextWalk) {
  Track(10);
  ASSERT_TRUE(hud.needle->activeSelf());
  // The half-second start leaves a gap after re-enabling in which the needle must be hidden. It
  // comes back once tracking resumes, on the strength of the verdict kept from the first walk.
  location.SetStartup(0.5f, false);
  compass->SetEnabled(false);
  compass->SetEnabled(true);
  EXPECT_FALSE(hud.needle->activeSelf());
  Run(1);
  EXPECT_TRUE(hud.needle->activeSelf());
}

}  // namespace
}  // namespace rada::test
