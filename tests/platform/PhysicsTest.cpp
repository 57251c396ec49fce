/*
 * Builds small scenes of box colliders and checks what rays hit, which boxes overlap and when a
 * touch is reported. The ray tests change a scene between casts, by switching colliders or objects
 * off, moving them down the hierarchy or destroying them, and look at which collider answers next.
 * The contact tests move a body, let the tracker compare the scene with what it saw before, and
 * then run a frame. A probe component on the touched object writes down the names it is told, so
 * its list shows both the number and the order of the reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Scene.h"

namespace rada {
namespace {

struct PhysicsFixture : ::testing::Test {
  Scene scene;

  // The size is the box's full extent, so the default box reaches 0.5 from its centre on each
  // side. The collider is returned, not the object, as the tests compare it with hit.collider.
  BoxCollider* Box(const std::string& name, Vec3 position, Vec3 size = Vec3(1, 1, 1)) {
    GameObject* o = scene.CreateObject(name);
    o->transform().SetPosition(position);
    auto* c = o->AddComponent<BoxCollider>();
    c->size = size;
    return c;
  }
};

TEST_F(PhysicsFixture, RayHitsTheNearestActiveColliderWithinReach) {
  BoxCollider* far = Box("Far", Vec3(0, 0, 10));
  BoxCollider* near = Box("Near", Vec3(0, 0, 5));
  BoxCollider* side = Box("Side", Vec3(3, 0, 2));
  scene.FinishLoading();
  const Ray ahead{Vec3(0, 0, 0), Vec3(0, 0, 1)};

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(scene, ahead, hit));
  // Far was made first, so this shows that distance decides before scene order. Near is centred at
  // z 5 and its front face lies at 4.5, which gives the distance, the point and a normal that
  // looks back along the ray.
  EXPECT_EQ(hit.collider, near);
  EXPECT_FLOAT_EQ(hit.distance, 4.5f);
  EXPECT_EQ(hit.point, Vec3(0, 0, 4.5f));
  EXPECT_EQ(hit.normal, Vec3(0, 0, -1));

  // The reach includes its end: the face at 4.5 is hit with a reach of 4.5 and missed with 4.4.
  EXPECT_TRUE(Physics::Raycast(scene, ahead, 4.5f));
  EXPECT_FALSE(Physics::Raycast(scene, ahead, 4.4f));

  // Two ways to take a collider out of the ray's path are tried: its object made inactive, then
  // the collider itself disabled.
  near->gameObject()->SetActive(false);
  ASSERT_TRUE(Physics::Raycast(scene, ahead, hit));
  EXPECT_EQ(hit.collider, far);
  far->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast(scene, ahead, hit));

  // Starting inside a box, the ray never enters it.
  EXPECT_FALSE(Physics::Raycast(scene, Ray{Vec3(3, 0, 2), Vec3(0, 0, 1)}));
  // The same line is cast again from z -20, outside the box, and now it does hit; so the miss
  // above came from the starting point.
  EXPECT_TRUE(Physics::Raycast(scene, Ray{Vec3(3, 0, -20), Vec3(0, 0, 1)}, hit));
  EXPECT_EQ(hit.collider, side);
}

TEST_F(PhysicsFixture, OfTwoBoxesAtOneDistanceTheFirstInSceneOrderIsHit) {
  GameObject* holder = scene.CreateObject("Holder");
  BoxCollider* first = Box("First", Vec3(0, 0, 5));
  // First sits under Holder, which was made before Second, so it precedes Second in scene order.
  first->gameObject()->SetParent(holder);
  BoxCollider* second = Box("Second", Vec3(0, 0, 5));
  scene.FinishLoading();
  const Ray ahead{Vec3(0, 0, 0), Vec3(0, 0, 1)};
  RaycastHit hit;
  // Switched off and on again, by itself or with its parent, it still comes first.
  first->SetEnabled(false);
  ASSERT_TRUE(Physics::Raycast(scene, ahead, hit));
  EXPECT_EQ(hit.collider, second);
  first->SetEnabled(true);
  ASSERT_TRUE(Physics::Raycast(scene, ahead, hit));
  EXPECT_EQ(hit.collider, first);
  holder->SetActive(false);
  ASSERT_TRUE(Physics::Raycast(scene, ahead, hit));
  EXPECT_EQ(hit.collider, second);
  holder->SetActive(true);
  ASSERT_TRUE(Physics::Raycast(scene, ahead, hit));
  EXPECT_EQ(hit.collider, first);
  // One made later comes after both; a destroyed one is gone at the frame's end.
  BoxCollider* later = Box("Later", Vec3(0, 0, 5));
  // Destroying the holder takes its child First along, but not at once: the cast right after it
  // still hits First, and the one after the tick does not.
  scene.Destroy(holder);
  ASSERT_TRUE(Physics::Raycast(scene, ahead, hit));
  EXPECT_EQ(hit.collider, first);
  scene.Tick(1.0f / 30);
  ASSERT_TRUE(Physics::Raycast(scene, ahead, hit));
  EXPECT_EQ(hit.collider, second);
  second->gameObject()->SetActive(false);
  ASSERT_TRUE(Physics::Raycast(scene, ahead, hit));
  EXPECT_EQ(hit.collider, later);
}

TEST_F(PhysicsFixture, TurnedAndScaledBoxIsHitWhereItReallyIs) {
  BoxCollider* box = Box("Item", Vec3(0, 0, 10), Vec3(1, 1, 1));
  box->center = Vec3(0, 0, 1);  // local: one unit along the object's forward
  // The yaw of 90 turns forward into world x, and the scale of 4 stretches both the box and its
  // centre offset: 1 * 4 moves the centre from x 0 to x 4.
  box->gameObject()->transform().SetEulerAngles(Vec3(0, 90, 0));
  box->gameObject()->transform().SetLocalScale(Vec3(1, 1, 4));
  scene.FinishLoading();
  // The box is now 4 units long along world x, centred at (4, 0, 10).
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(scene, Ray{Vec3(20, 0, 10), Vec3(-1, 0, 0)}, hit));
  // The box covers x 2 to 6, so from x 20 the ray meets the face at 6 after 14 units.
  EXPECT_NEAR(hit.distance, 14, 1e-4f);
  EXPECT_NEAR(hit.normal.x, 1, 1e-5f);
  // These two rays bracket the near end at x 2: 1.9 passes beside the box and 2.1 hits it.
  EXPECT_FALSE(Physics::Raycast(scene, Ray{Vec3(1.9f, 0, 0), Vec3(0, 0, 1)}));
  EXPECT_TRUE(Physics::Raycast(scene, Ray{Vec3(2.1f, 0, 0), Vec3(0, 0, 1)}));
}

TEST_F(PhysicsFixture, TapThroughTheCameraFindsWhatIsInTheMiddleOfTheScreen) {
  auto* cam = scene.CreateObject("ARCamera")->AddComponent<Camera>();
  Box("Lible", Vec3(0, 0, 3), Vec3(0.2f, 0.2f, 0.2f));
  scene.FinishLoading();
  EXPECT_TRUE(Physics::Raycast(scene, cam->ScreenPointToRay(Vec2(540, 1170)), 1000));
  EXPECT_FALSE(Physics::Raycast(scene, cam->ScreenPointToRay(Vec2(100, 100)), 1000));
}

// Counts the contacts its object's collider gets.
class ContactProbe : public Component, public IContactHandler {
  RADA_COMPONENT(ContactProbe)

 public:
  std::vector<std::string> contacts;
  int addOnContact = 0;  // probes this one adds to its object at a contact
  template <class Visit>
  void Fields(Visit&) {}
  void OnContactEnter(BoxCollider& other) override {
    contacts.push_back(other.gameObject()->name());
    // The new probes join the same object while its handlers are being told of the contact, so the
    // list of components grows in the middle of the notification.
    for (int i = 0; i < addOnContact; ++i) gameObject()->AddComponent<ContactProbe>();
  }
};
RADA_COMPONENT_IMPL(ContactProbe)

TEST_F(PhysicsFixture, HandlersAddedDuringAContactHearOnlyTheNextOne) {
  BoxCollider* portal = Box("Portal", Vec3(0, 0, 0));
  auto* first = portal->gameObject()->AddComponent<ContactProbe>();
  first->addOnContact = 20;  // enough to move the object's component list
  BoxCollider* body = Box("Player", Vec3(5, 0, 0));
  scene.FinishLoading();
  ContactTracker tracker;
  auto moveTo = [&](float x) {
    body->gameObject()->transform().SetPosition(Vec3(x, 0, 0));
    // The tracker steps after the move and before the frame, so it sees the new position.
    tracker.Step(scene);
    scene.Tick(1.0f / 30);
  };
  moveTo(0.5f);
  // Without this reset the second contact would add another 20 probes.
  first->addOnContact = 0;
  std::vector<ContactProbe*> probes;
  portal->gameObject()->GetComponentsInChildren(probes);
  // That is the first probe and the 20 it added; none of the new ones may have heard the contact
  // during which they were added.
  ASSERT_EQ(probes.size(), 21u);
  EXPECT_EQ(probes[1]->contacts.size(), 0u);
  // The boxes must part before they can touch anew; at x 5 they are well clear of each other.
  moveTo(5);
  moveTo(0.5f);
  EXPECT_EQ(first->contacts.size(), 2u);
  for (size_t i = 1; i < probes.size(); ++i) EXPECT_EQ(probes[i]->contacts, std::vector<std::string>{"Player"});
}

TEST_F(PhysicsFixture, ContactIsReportedOncePerTouchToEnabledHandlers) {
  BoxCollider* portal = Box("Portal", Vec3(0, 0, 5), Vec3(2, 2, 0.2f));
  auto* probe = portal->gameObject()->AddComponent<ContactProbe>();
  BoxCollider* body = Box("Player", Vec3(0, 0, 0), Vec3(0.5f, 1.8f, 0.5f));
  scene.FinishLoading();
  ContactTracker tracker;
  auto walkTo = [&](float z) {
    body->gameObject()->transform().SetPosition(Vec3(0, 0, z));
    tracker.Step(scene);
    scene.Tick(1.0f / 30);
  };
  walkTo(2);
  walkTo(4.7f);  // the body reaches z 4.95, past the portal's near face at 4.9
  // Still inside the portal, so this belongs to the same touch and adds no second report.
  walkTo(5);
  EXPECT_EQ(probe->contacts, std::vector<std::string>{"Player"});
  walkTo(8);
  walkTo(5);
  EXPECT_EQ(probe->contacts, (std::vector<std::string>{"Player", "Player"}));

  // The body leaves before something is switched, so each later walk to 5 would be a new touch.
  // First the handler is off, then the portal's collider; either is enough to keep the count at 2.
  walkTo(8);
  probe->SetEnabled(false);
  walkTo(5);
  walkTo(8);
  probe->SetEnabled(true);
  portal->SetEnabled(false);
  walkTo(5);
  EXPECT_EQ(probe->contacts.size(), 2u);
}

TEST_F(PhysicsFixture, TiltedBoxesTouchOnlyWhenTheirFacesMeet) {
  BoxCollider* a = Box("A", Vec3(0, 0, 0));
  BoxCollider* b = Box("B", Vec3(1.2f, 0, 0));
  scene.FinishLoading();
  // A's face is at 0.5 and B's at 1.2 - 0.5 = 0.7, which leaves a gap of 0.2.
  EXPECT_FALSE(Physics::Overlap(*a, *b));
  // Turned 45 degrees, B reaches 0.707 toward A: from 1.2 down to 0.49, past A's face at 0.5.
  b->gameObject()->transform().SetEulerAngles(Vec3(0, 45, 0));
  EXPECT_TRUE(Physics::Overlap(*a, *b));
  b->gameObject()->transform().SetPosition(Vec3(1.25f, 0, 0));
  // At 1.25 the turned corner reaches 1.25 - 0.707 = 0.543, just short of A's face.
  EXPECT_FALSE(Physics::Overlap(*a, *b));
}

}  // namespace
}  // namespace rada
