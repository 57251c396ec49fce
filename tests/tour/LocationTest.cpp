/*
 * Checks the data types behind the route without running a tour: the text form of station
 * identifiers, the sharing of coordinates between copies, and the equality of AR objects. Only the
 * last test needs a scene, because equality there depends on whether a game object still exists.
 */
#include <gtest/gtest.h>

#include "platform/scene/Scene.h"
#include "tour/Location.h"

namespace rada {
namespace {

TEST(Location, TextFormsAreTheIdentifiersInUtf8) {
  // The order matters as well as the text: the running index compares each row with the entry of
  // BuiltInStations at the same position.
  const std::pair<LocationSelection, const char*> cases[] = {
      {LocationSelection::Koolimaja, "Koolimaja"},
      {LocationSelection::Pastoraat, "Pastoraat"},
      {LocationSelection::Apteek, "Apteek"},
      {LocationSelection::Palamuse_jahuveski, "Palamuse_jahuveski"},
      {LocationSelection::Pagariäri, "Pagari\xC3\xA4ri"},
      {LocationSelection::Kirikuaed, "Kirikuaed"},
      {LocationSelection::Tuvikese_pood, "Tuvikese_pood"},
      {LocationSelection::Viru_veski, "Viru_veski"},
      {LocationSelection::Möldre_Talu, "M\xC3\xB6ldre_Talu"},
      {LocationSelection::Õpetaja_Lauri_tuba, "\xC3\x95petaja_Lauri_tuba"},
      {LocationSelection::Algus, "Algus"},
  };
  size_t value = 0;
  for (const auto& [selection, text] : cases) {
    EXPECT_EQ(ToString(selection), text);
    EXPECT_EQ(BuiltInStations()[value++], text);
  }
  // A selection can be built from a name outside the built-in list, and its text comes back
  // unchanged.
  EXPECT_EQ(ToString(LocationSelection{"Emajõe_sild"}), "Emajõe_sild");
}

TEST(Location, CopiesShareTheirCoordinates) {
  Location original;
  original.coordinates->assign({Vec2(58.68f, 26.58f), Vec2(58.69f, 26.59f)});
  LocationAR entry{original, {}};
  // This is a copy of a copy, so the write below has to reach the original through both.
  Location current = entry.location;
  (*current.coordinates)[0] = Vec2(0, 0);
  EXPECT_EQ((*original.coordinates)[0], Vec2(0, 0));
  EXPECT_EQ((*entry.location.coordinates)[0], Vec2(0, 0));
}

TEST(Location, ARObjectsCompareFieldWiseAndADestroyedInstanceIsNone) {
  Scene scene;
  GameObject* prefab = scene.CreateTemplate("Content");
  GameObject* instance = scene.CreateObject("Instance");
  scene.FinishLoading();

  ARObject a;
  a.prefab = prefab;
  a.positionOffset = Vec3(0, 0, 2);
  ARObject b = a;
  EXPECT_EQ(a, b);
  b.rotationOffset = Vec3(0, 180, 0);
  EXPECT_FALSE(a == b);
  b = a;
  // Offsets are compared exactly: 2.0001 already differs from 2, with no tolerance.
  b.positionOffset.z = 2.0001f;
  EXPECT_FALSE(a == b);
  b = a;
  b.prefab = nullptr;
  EXPECT_FALSE(a == b);

  ARObject placed = a;
  placed.instantiatedGo = instance;
  EXPECT_FALSE(placed == a);
  scene.Destroy(instance);
  EXPECT_FALSE(placed == a);  // destroyed at the end of the frame, not before
  scene.Tick(1.0f / 30);
  // After the frame the destroyed instance counts as none, which equals the instance never set in
  // the first object.
  EXPECT_EQ(placed, a);
}

}  // namespace
}  // namespace rada
