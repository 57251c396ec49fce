/*
 * A simulated AR service is driven through a scene: the first tick starts a session, components
 * may amend its configuration, and every later tick moves the camera and produces a frame that can
 * be hit-tested. Anchor notifications lag one frame behind detection, which is why many tests tick
 * more than once before they check. The last tests need no scene and work directly on a hand-built
 * frame and on reference images made from picture bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ar/ARService.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Scene.h"

namespace rada {
namespace {

// A file that cannot be opened gives an empty vector and no error here, so a wrong path shows up
// later as a picture that is refused. Binary mode keeps the bytes unchanged on platforms that
// translate line ends.
std::vector<uint8_t> Bytes(const std::string& file) {
  std::ifstream in(std::string(RADA_TEST_DATA) + "/ar/" + file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts every image of its set into world-tracking configurations while its feature is on.
class ImagesContributor : public ARConfigurationContributor {
  RADA_COMPONENT(ImagesContributor)

 public:
  template <class Visit>
  void Fields(Visit&) {}
  // The configuration receives this shared pointer and not a copy, so both refer to one set of
  // images.
  std::shared_ptr<ARReferenceImageSet> images = std::make_shared<ARReferenceImageSet>();
  void AmendConfiguration(ARConfiguration& config) override {
    // Leaving the configuration untouched while the feature is off is what removes the images
    // again when it is rebuilt.
    if (featureEnabled() && config.isWorldTracking()) config.detectionImages = images;
  }
  // A change of the feature flag has to be announced, so that the session builds its configuration
  // anew and asks AmendConfiguration again.
  void OnFeatureEnabled() override { RequestConfigurationChange(); }
  void OnFeatureDisabled() override { RequestConfigurationChange(); }
};
RADA_COMPONENT_IMPL(ImagesContributor)

struct ARServiceTest : ::testing::Test {
  ARServiceTest() {
    scene.services().ar = &ar;
    ar.Attach(scene);
    GameObject* session = scene.CreateObject("AR Session");
    manager = session->AddComponent<ARSession>();
    // The camera must stay the first child of the session object, because the camera test fetches
    // it with GetChild(0).
    scene.CreateObject("AR Camera", session)->AddComponent<Camera>();
    contributor = scene.CreateObject("Detection")->AddComponent<ImagesContributor>();
    contributor->images->Add(ARReferenceImage::FromPicture("init", Bytes("init.jpg"), 0.2f));
    scene.FinishLoading();
  }
  // Declared before the scene and so destroyed after it: while the scene's components are torn
  // down, the service they use still exists.
  SimARService ar;
  Scene scene;
  ARSession* manager = nullptr;
  ImagesContributor* contributor = nullptr;
};

TEST_F(ARServiceTest, SessionNotificationDeliversTheExistingSessionAtOnce) {
  std::vector<uint64_t> early;
  ar.SubscribeSessionInitialized([&](const auto& s) { early.push_back(s->number()); });
  EXPECT_TRUE(early.empty());
  scene.Tick(1.0f / 30);  // the session manager starts its session
  ASSERT_EQ(early, (std::vector<uint64_t>{1}));
  std::vector<uint64_t> late;
  // A late subscriber is called inside the subscribe call itself, without waiting for a frame, so
  // it cannot miss a session that already runs.
  ar.SubscribeSessionInitialized([&](const auto& s) { late.push_back(s->number()); });
  EXPECT_EQ(late, (std::vector<uint64_t>{1}));
  scene.Destroy(manager->gameObject());
  // The ended session is no longer current, but it stays in the list of sessions, where its state
  // can still be read.
  scene.Tick(1.0f / 30);
  EXPECT_EQ(ar.currentSession(), nullptr);
  EXPECT_EQ(ar.sessions().front()->state(), ARTrackingSession::State::Ended);
}

TEST_F(ARServiceTest, DetectionNeedsTheImageInTheRunningConfigurationAndNotifiesNextFrame) {
  scene.Tick(1.0f / 30);
  auto session = ar.currentSession();
  std::vector<std::string> added;
  session->SubscribeAnchorsAdded([&](const std::vector<ARAnchor>& batch) {
    for (const ARAnchor& a : batch) added.push_back(a.referenceImage ? a.referenceImage->name() : "(basic)");
  });
  ar.ShowPicture("init", Vec3(0, 1.5f, 0.5f), Quat(1, 0, 0, 0));
  scene.Tick(1.0f / 30);
  // The second tick is needed for the check to mean something: a picture detected in the first
  // tick would be reported only in this one.
  scene.Tick(1.0f / 30);
  EXPECT_TRUE(added.empty()) << "the feature is off: no detection images";

  contributor->SetFeatureEnabled(true);
  // While the session runs, the change reaches the running configuration at once, before the next
  // tick.
  ASSERT_NE(session->runConfiguration().detectionImages, nullptr);
  scene.Tick(1.0f / 30);  // detected during this frame's session update
  EXPECT_TRUE(added.empty()) << "notifications arrive in step 1 of the next frame";
  scene.Tick(1.0f / 30);
  EXPECT_EQ(added, (std::vector<std::string>{"init"}));
}

TEST_F(ARServiceTest, ChangeRequestedWhilePausedAppliesWhenRunning) {
  scene.Tick(1.0f / 30);
  auto session = ar.currentSession();
  manager->SetEnabled(false);
  EXPECT_EQ(session->state(), ARTrackingSession::State::Paused);
  contributor->SetFeatureEnabled(true);
  // A paused session keeps its old configuration, and the request waits until the session runs
  // again.
  EXPECT_EQ(session->runConfiguration().detectionImages, nullptr);
  manager->SetEnabled(true);
  EXPECT_EQ(session->state(), ARTrackingSession::State::Running);
  ASSERT_NE(session->runConfiguration().detectionImages, nullptr);
  EXPECT_EQ(session->runConfiguration().detectionImages->size(), 1u);
  // Contributors amend a copy. The base configuration stays as it was, so switching a feature off
  // later can return to it.
  EXPECT_EQ(session->baseConfiguration().detectionImages, nullptr);
}

TEST_F(ARServiceTest, TheCameraFollowsTheDeviceWhateverElseMovedIt) {
  GameObject* camera = manager->gameObject()->GetChild(0);
  Transform& pose = camera->transform();
  const Quat turned = EulerToQuat(Vec3(0, 90, 0));
  auto expectPose = [&](Vec3 position, Quat rotation) {
    EXPECT_NEAR(glm::distance(pose.position(), position), 0, 1e-5f);
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(pose.rotation(), rotation)), 1, 1e-5f);
  };
  ar.SetCameraPose(Vec3(1, 1.5f, 2), turned);
  scene.Tick(1.0f / 30);
  scene.Tick(1.0f / 30);
  expectPose(Vec3(1, 1.5f, 2), turned);
  // The device moves after frames standing still.
  ar.SetCameraPose(Vec3(3, 1.5f, 2), turned);
  scene.Tick(1.0f / 30);
  expectPose(Vec3(3, 1.5f, 2), turned);
  // Something else moves the camera, or the session object under it: the next frame puts it back.
  pose.SetLocalPosition(Vec3(0, 0, 0));
  scene.Tick(1.0f / 30);
  expectPose(Vec3(3, 1.5f, 2), turned);
  // The expected pose is in world space. With the parent moved and turned, the camera's local pose
  // has to be worked out again to give the same world pose.
  manager->transform().SetPosition(Vec3(10, 0, 0));
  manager->transform().SetEulerAngles(Vec3(0, 45, 0));
  scene.Tick(1.0f / 30);
  expectPose(Vec3(3, 1.5f, 2), turned);
  // Under a parent that moves, too.
  GameObject* holder = scene.CreateObject("Holder");
  manager->gameObject()->SetParent(holder);
  // This tick runs while the holder is still at the origin, so the next one sees only the holder's
  // move and must notice it although neither the device nor the session object changed.
  scene.Tick(1.0f / 30);
  holder->transform().SetPosition(Vec3(0, 5, 0));
  scene.Tick(1.0f / 30);
  expectPose(Vec3(3, 1.5f, 2), turned);
}

TEST_F(ARServiceTest, HitTestFindsDetectedFloorOnly) {
  ar.SetCameraPose(Vec3(0, 1.5f, 0), EulerToQuat(Vec3(90, 0, 0)));  // looking straight down
  ar.AddSurface(0);
  scene.Tick(1.0f / 30);
  const ARFrame* frame = ar.currentSession()->currentFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->HitTest(1000, 1000, Vec2(500, 500), kARHitExistingPlane).empty()) << "detection is off";

  ar.SetPlaneDetection(true);
  scene.Tick(1.0f / 30);
  // The frame is fetched again after the tick, because the earlier one was made with plane
  // detection off.
  frame = ar.currentSession()->currentFrame();
  auto hits = frame->HitTest(1000, 1000, Vec2(500, 500), kARHitExistingPlane);
  ASSERT_EQ(hits.size(), 1u);
  // The camera is 1.5 above the floor and looks straight down, and (500, 500) is the middle of the
  // 1000 by 1000 view, so the ray's length equals the height.
  EXPECT_NEAR(hits[0].distance, 1.5f, 1e-4f);
  ASSERT_TRUE(hits[0].anchor);
  EXPECT_EQ(hits[0].anchor->kind, ARAnchorKind::Plane);
  EXPECT_TRUE(frame->HitTest(1000, 1000, Vec2(500, 500), kARHitFeaturePoint).empty());
}

TEST_F(ARServiceTest, HitTestFillsTheCallersVectorNearestFirst) {
  ar.SetCameraPose(Vec3(0, 1.5f, 0), EulerToQuat(Vec3(90, 0, 0)));  // looking straight down
  ar.SetPlaneDetection(true);
  // From a height of 1.5 the surfaces at -2, 0 and 1 are 3.5, 1.5 and 0.5 away. They are added in
  // an order that differs from the order of distance, so the result must have been sorted.
  ar.AddSurface(-2);  // found first, hit farther
  ar.AddSurface(0);
  ar.AddSurface(1);
  scene.Tick(1.0f / 30);
  scene.Tick(1.0f / 30);
  const ARFrame* frame = ar.currentSession()->currentFrame();
  ASSERT_NE(frame, nullptr);
  // The five old entries must be dropped and not appended to; a search without hits has to leave
  // the vector empty as well.
  std::vector<ARHitResult> hits(5);  // what an earlier frame left
  frame->HitTest(1000, 1000, Vec2(500, 500), kARHitExistingPlane, hits);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_NEAR(hits[0].distance, 0.5f, 1e-4f);
  EXPECT_NEAR(hits[1].distance, 1.5f, 1e-4f);
  EXPECT_NEAR(hits[2].distance, 3.5f, 1e-4f);
  frame->HitTest(1000, 1000, Vec2(500, 500), kARHitFeaturePoint, hits);
  EXPECT_TRUE(hits.empty());
}

// Many points of one frame tested at once find what the first in-range result of a single
// hit test is, to the bit: floors above and below, a tilted plane, two planes at one height.
TEST(ARFrameTest, NearestPlaneHitWithinAgreesWithTheHitTest) {
  ARFrame frame;
  frame.cameraPosition = Vec3(0.2f, 1.5f, -0.3f);
  frame.cameraRotation = EulerToQuat(Vec3(35, 20, 0));
  // Height 0 occurs twice, at indices 0 and 2. Both planes have the same transform and distance,
  // so the search must settle such a tie with the lower index.
  const float heights[] = {0.0f, -1.0f, 0.0f, 2.5f, -3.0f};
  for (float h : heights) {
    ARAnchor plane;
    plane.transform = glm::translate(Mat4(1.0f), Vec3(0, h, 0));
    frame.planes.push_back(plane);
  }
  ARAnchor tilted;
  tilted.transform = glm::translate(Mat4(1.0f), Vec3(0, 0.5f, 2)) * glm::mat4_cast(EulerToQuat(Vec3(60, 0, 10)));
  frame.planes.push_back(tilted);

  ARFrame::PlaneRays rays;
  // The rays are prepared once for a frame and view size and then reused for all points below.
  frame.PreparePlaneRays(1080, 2340, rays);
  std::vector<ARHitResult> hits;
  int found = 0;
  for (int x = 0; x <= 1080; x += 60) {
    for (int y = 0; y <= 2340; y += 90) {
      frame.HitTest(1080, 2340, Vec2(x, y), kARHitExistingPlane, hits);
      int expected = -1;
      for (const ARHitResult& hit : hits) {
        // Both limits are exclusive. A nearer hit outside the range is passed over, so a plane at
        // 0.8 does not hide one at 2.
        if (!(hit.distance > 1.0f && hit.distance < 4.0f)) continue;
        // A hit carries an anchor and no index, so the index is found by comparing transforms. The
        // first match wins, which gives 0 for either plane at height 0.
        for (size_t i = 0; i < frame.planes.size() && expected < 0; ++i) {
          if (frame.planes[i].transform == hit.anchor->transform) expected = static_cast<int>(i);
        }
        // Hits come nearest first, so the first one in range is the answer and later ones must not
        // replace it.
        break;
      }
      EXPECT_EQ(frame.NearestPlaneHitWithin(rays, Vec2(x, y), 1.0f, 4.0f), expected) << x << ", " << y;
      if (expected >= 0) ++found;
    }
  }
  // Two searches that find nothing would agree at every point, so enough points have to hit a
  // plane.
  EXPECT_GT(found, 10) << "the points should hit something";

  // A view of width 0 has no usable rays. The search then answers -1, the same value as for a
  // point that hits nothing in range.
  frame.PreparePlaneRays(0, 2340, rays);
  EXPECT_EQ(frame.NearestPlaneHitWithin(rays, Vec2(0, 0), 1.0f, 4.0f), -1);
}

TEST(ARReferenceImageTest, BuiltFromPictureBytesOrNamedError) {
  auto image = ARReferenceImage::FromPicture("init", Bytes("init.jpg"), 0.2f);
  EXPECT_EQ(image->name(), "init");
  EXPECT_EQ(image->pixelWidth(), 64);
  EXPECT_EQ(image->pixelHeight(), 64);
  EXPECT_FLOAT_EQ(image->physicalWidth(), 0.2f);
  // A PNG picture gives its size as well; the pixels are the loader's to prove.
  auto png = ARReferenceImage::FromPicture("Kirik", Bytes("../scene-doc/pictures/kirik.png"), 0.2f);
  EXPECT_GT(png->pixelWidth(), 0);
  EXPECT_GT(png->pixelHeight(), 0);
  try {
    ARReferenceImage::FromPicture("Apteek", Bytes("not-a-jpeg.jpg"), 0.2f);
    // Reached only when nothing was thrown. The explicit try and catch is there because the
    // message is checked too: it must name the image.
    ADD_FAILURE() << "not-a-jpeg.jpg was taken for a picture";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()),
              "reference image \"Apteek\" is not a PNG or JPEG picture (neither PNG nor JPEG bytes)");
  }
  // The picture itself is valid here, so it is the physical width of 0 that is refused.
  EXPECT_THROW(ARReferenceImage::FromPicture("init", Bytes("init.jpg"), 0), std::invalid_argument);

  // A header that claims a huge picture is refused before any pixel memory is asked for.
  std::vector<uint8_t> huge = Bytes("init.jpg");
  // The bound i + 8 keeps the furthest byte written below inside the vector.
  for (size_t i = 0; i + 8 < huge.size(); ++i) {
    // A JPEG frame header begins with FF C0 (baseline) or FF C2 (progressive). Two length bytes
    // and one precision byte follow, so the height starts at i + 5 and the width at i + 7.
    if (huge[i] == 0xFF && (huge[i + 1] == 0xC0 || huge[i + 1] == 0xC2)) {
      // Height and width 60000, under the decoder's own limit of 65500.
      huge[i + 5] = huge[i + 7] = 0xEA;
      // Both numbers are stored high byte first: 0xEA60 is 234 * 256 + 96 = 60000.
      huge[i + 6] = huge[i + 8] = 0x60;
      break;
    }
  }
  try {
    ARReferenceImage::FromPicture("Apteek", huge, 0.2f);
    ADD_FAILURE() << "a 60000 x 60000 picture was taken";
  } catch (const std::invalid_argument& e) {
    // The claimed size in the message shows that the refusal came from the header's dimensions and
    // not from some other fault in the altered bytes.
    EXPECT_NE(std::string(e.what()).find("60000 x 60000 pixels"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace rada
