// The pose of a printed picture from a detector's homography, and the found / tracking / lost
// bookkeeping that turns per-frame sightings into the AR service's image anchors.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ar/ARService.h"
#include "platform/ar/ImageTracker.h"
#include "platform/ar/PicturePose.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Scene.h"

namespace rada {
namespace {

const CameraIntrinsics kCamera = CameraIntrinsics::FromVerticalFov(480, 640, 60);
// The picture is 512 by 384 pixels and 0.21 m wide; its height follows from the pixel ratio as
// 0.1575 m.
const PictureSize kPicture{512, 384, 0.21};

// Where a homography takes a picture pixel.
Vec2 Apply(const Homography& h, double x, double y) {
  // The division by w gives the perspective. It also makes the overall scale of the nine numbers
  // irrelevant, their common sign included.
  const double w = h[6] * x + h[7] * y + h[8];
  return Vec2(static_cast<float>((h[0] * x + h[1] * y + h[2]) / w),
              static_cast<float>((h[3] * x + h[4] * y + h[5]) / w));
}

float AngleBetween(Quat a, Quat b) {
  // The dot product of two unit quaternions is the cosine of half the angle between them, hence
  // the factor 2. abs is there because q and -q are the same rotation, and min because rounding
  // can lift the product just above 1, where acos gives NaN.
  return 2 * std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))) * kRadToDeg;
}

TEST(PicturePoseTest, APictureStraightAheadLandsWhereAPinholeCameraPutsIt) {
  // 1 m ahead, facing the camera: its 0.21 m width covers fx * 0.21 pixels around the middle,
  // its top edge (the scene's +y) toward the frame's top row.
  const Mat4 pose = PoseMatrix(Vec3(0, 0, 1), Quat(1, 0, 0, 0));
  const Homography h = HomographyFromPose(pose, kCamera, kPicture);
  // 0.105 is half the picture's width in metres. At a distance of 1 m it covers fx * 0.105 pixels,
  // and the half height is smaller by 384 / 512.
  const double half = kCamera.fx * 0.105, halfHigh = half * 384 / 512;
  const Vec2 topLeft = Apply(h, 0, 0), bottomRight = Apply(h, 512, 384);
  EXPECT_NEAR(topLeft.x, kCamera.cx - half, 1e-3);
  EXPECT_NEAR(topLeft.y, kCamera.cy - halfHigh, 1e-3);
  EXPECT_NEAR(bottomRight.x, kCamera.cx + half, 1e-3);
  EXPECT_NEAR(bottomRight.y, kCamera.cy + halfHigh, 1e-3);
}

TEST(PicturePoseTest, PosesComeBackFromTheirHomographies) {
  const struct {
    Vec3 position;
    Vec3 euler;  // degrees
  } cases[] = {
      {{0, 0, 0.3f}, {0, 0, 0}},    {{0.1f, -0.05f, 1}, {0, 30, 0}}, {{-0.2f, 0.1f, 2}, {10, -60, 5}},
      {{0, 0, 1.5f}, {-20, 45, 0}}, {{0.05f, 0, 0.5f}, {0, 0, 90}},
  };
  for (const auto& c : cases) {
    const Mat4 truth = PoseMatrix(c.position, EulerToQuat(c.euler));
    // The homography is computed from a known pose and turned back into one, so the two functions
    // are checked against each other; the pinhole test above ties the first of them to plain
    // geometry.
    const auto pose = PoseFromHomography(HomographyFromPose(truth, kCamera, kPicture), kCamera, kPicture);
    ASSERT_TRUE(pose.has_value());
    // The position may be off by a tenth of a millimetre and the rotation by a twentieth of a
    // degree.
    EXPECT_LT(glm::length(PosePosition(*pose) - c.position), 1e-4f);
    EXPECT_LT(AngleBetween(PoseRotation(*pose), EulerToQuat(c.euler)), 0.05f);
  }
}

TEST(PicturePoseTest, ASignFlippedOrDegenerateHomographyPlacesNothing) {
  const Homography flipped = [] {
    Homography h = HomographyFromPose(PoseMatrix(Vec3(0, 0, 1), Quat(1, 0, 0, 0)), kCamera, kPicture);
    for (double& v : h) v = -v;  // the same projective map: still in front of the camera
    return h;
  }();
  EXPECT_TRUE(PoseFromHomography(flipped, kCamera, kPicture).has_value());
  // The zero matrix maps no point anywhere, so there is no pose to find.
  EXPECT_FALSE(PoseFromHomography(Homography{}, kCamera, kPicture).has_value());
  // The first two rows are equal, so x and y come out the same and the picture collapses onto a
  // line.
  EXPECT_FALSE(PoseFromHomography(Homography{1, 0, 0, 1, 0, 0, 0, 0, 1}, kCamera, kPicture).has_value());
  // The homography is good here, but a picture of zero width gives no scale to measure the
  // distance with.
  EXPECT_FALSE(PoseFromHomography(flipped, kCamera, PictureSize{512, 384, 0}).has_value());
}

TEST(ImageTrackerTest, FoundTrackingUnseenThenLostAndFoundAgain) {
  // The limit is 3 unseen frames: in the table the first two report Unseen and the third reports
  // Lost.
  ImageTracker tracker(3);
  const Mat4 near = PoseMatrix(Vec3(0, 0, 0.5f), Quat(1, 0, 0, 0));
  const Mat4 far = PoseMatrix(Vec3(0, 0, 1), Quat(1, 0, 0, 0));
  using S = ImageTracker::Sight;
  // The sight expected after Lost is Tracking, not Found: a picture counts as found once, and
  // coming back only resumes its tracking.
  const struct {
    bool seen;
    S sight;
    ARTrackingState state;
  } frames[] = {
      {true, S::Found, ARTrackingState::Tracking},    {true, S::Tracking, ARTrackingState::Tracking},
      {false, S::Unseen, ARTrackingState::Limited},   {false, S::Unseen, ARTrackingState::Limited},
      {false, S::Lost, ARTrackingState::None},        {false, S::Lost, ARTrackingState::None},
      {true, S::Tracking, ARTrackingState::Tracking}, {false, S::Unseen, ARTrackingState::Limited},
  };
  int i = 0;
  for (const auto& f : frames) {
    // The far pose is first given in frame 6, where the picture comes back, so the check after the
    // loop can tell a fresh pose from the one held before the loss.
    tracker.Update(f.seen ? std::vector<ImageTracker::Sighting>{{"Kirikuaed", i < 6 ? near : far}}
                          : std::vector<ImageTracker::Sighting>{});
    // The entry stays in the list while the picture is lost, and is used again when it returns.
    ASSERT_EQ(tracker.images().size(), 1u);
    EXPECT_EQ(tracker.images()[0].sight, f.sight) << "frame " << i;
    EXPECT_EQ(tracker.images()[0].trackingState(), f.state) << "frame " << i;
    ++i;
  }
  // Unseen, the last pose stays: the one found again in frame 7.
  EXPECT_EQ(PosePosition(tracker.images()[0].pose), Vec3(0, 0, 1));
  // A name twice in one frame counts once; a second picture joins in the order found.
  tracker.Update({{"init", near}, {"init", far}, {"Kirikuaed", near}});
  ASSERT_EQ(tracker.images().size(), 2u);
  EXPECT_EQ(tracker.images()[1].name, "init");
  // Of the two sightings named init the first one's pose is kept, 0.5 and not 1.
  EXPECT_EQ(PosePosition(tracker.images()[1].pose), Vec3(0, 0, 0.5f));
}

std::vector<uint8_t> Bytes(const std::string& file) {
  // Binary mode keeps the image's bytes unchanged on platforms that translate line ends. A file
  // that cannot be opened yields an empty vector, not an exception.
  std::ifstream in(std::string(RADA_TEST_DATA) + "/ar/" + file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts the start marker into every run configuration once switched on.
class AllImages : public ARConfigurationContributor {
  RADA_COMPONENT(AllImages)

 public:
  template <class Visit>
  void Fields(Visit&) {}
  std::shared_ptr<ARReferenceImageSet> images = std::make_shared<ARReferenceImageSet>();
  // This replaces the whole set in the configuration instead of adding to it.
  void AmendConfiguration(ARConfiguration& config) override { config.detectionImages = images; }
  // Switching the feature on asks for a new configuration, and that is how the images reach a
  // session that is already set up.
  void OnFeatureEnabled() override { RequestConfigurationChange(); }
};
RADA_COMPONENT_IMPL(AllImages)

TEST(CameraImagesTest, ACameraFeedsImageAnchorsAddedMovedAndLost) {
  // The service is declared before the scene, which holds a pointer to it, so it is destroyed
  // after the scene.
  SimARService ar;
  Scene scene;
  scene.services().ar = &ar;
  ar.Attach(scene);
  GameObject* session = scene.CreateObject("AR Session");
  session->AddComponent<ARSession>();
  scene.CreateObject("AR Camera", session)->AddComponent<Camera>();
  AllImages* contributor = scene.CreateObject("Detection")->AddComponent<AllImages>();
  contributor->images->Add(ARReferenceImage::FromPicture("init", Bytes("init.jpg"), 0.15f));
  scene.FinishLoading();
  scene.Tick(1.0f / 30);
  contributor->SetFeatureEnabled(true);
  // The later frames depend on this: without the images in the running configuration, no picture
  // would be reported.
  ASSERT_NE(ar.currentSession()->runConfiguration().detectionImages, nullptr);
  std::vector<std::string> events;
  std::vector<Vec3> positions;
  ar.currentSession()->SubscribeAnchorsAdded([&](const std::vector<ARAnchor>& batch) {
    for (const ARAnchor& a : batch)
      events.push_back("added " + a.referenceImage->name()), positions.push_back(a.position());
  });
  ar.currentSession()->SubscribeAnchorsUpdated([&](const std::vector<ARAnchor>& batch) {
    for (const ARAnchor& a : batch) {
      // The state is written as its number; in the sequence below, 2 stands for Tracking, 1 for
      // Limited and 0 for None.
      events.push_back("updated " + std::to_string(static_cast<int>(a.trackingState)));
      positions.push_back(a.position());
    }
  });
  // The camera stands away from the origin without being turned, so a world position is a plain
  // sum: 10, 1.5 and 0 plus the picture's offset.
  ar.SetCameraPose(Vec3(10, 1.5f, 0), Quat(1, 0, 0, 0));
  ImageTracker tracker(2);
  auto frame = [&](std::vector<ImageTracker::Sighting> seen) {
    // The order matters: the sightings update the tracker, its list goes to the service, and the
    // tick delivers the anchor events.
    tracker.Update(seen);
    ar.SetCameraImages(tracker.images());
    scene.Tick(1.0f / 30);
  };
  const Mat4 ahead = PoseMatrix(Vec3(0, 0, 0.5f), Quat(1, 0, 0, 0));
  frame({{"init", ahead}, {"Unknown", ahead}});  // a picture the configuration lacks is never reported
  frame({{"init", ahead}});                      // the same pose: no news
  frame({{"init", PoseMatrix(Vec3(0, 0, 0.6f), Quat(1, 0, 0, 0))}});
  // With a limit of 2, the first empty frame makes the anchor Limited and the second None; the
  // third changes nothing and brings no event.
  frame({});
  frame({});
  frame({});
  frame({{"init", ahead}});
  // A frame without new camera images adds no event either.
  scene.Tick(1.0f / 30);
  const std::vector<std::string> expected = {"added init", "updated 2", "updated 1", "updated 0", "updated 2"};
  EXPECT_EQ(events, expected);
  // World poses: the camera's position plus the picture's camera-relative one.
  ASSERT_EQ(positions.size(), expected.size());
  EXPECT_EQ(positions[0], Vec3(10, 1.5f, 0.5f));
  EXPECT_EQ(positions[1], Vec3(10, 1.5f, 0.6f));
  EXPECT_EQ(positions[3], Vec3(10, 1.5f, 0.6f)) << "a lost picture keeps its last pose";
  EXPECT_EQ(positions[4], Vec3(10, 1.5f, 0.5f));
}

}  // namespace
}  // namespace rada
