#pragma once
// The records of the tour: which station, where it is, and the AR content that its marker
// scan uses. The station table (GameEventHandler::_locationMap) and the route list
// (LocationNavigationHandler::activeLocations) are arrays of LocationAR.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Assets.h"
#include "platform/scene/Fields.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"

namespace rada {

// The stations of the route. The values are saved and keyed on, so they never change.
enum class LocationSelection : int32_t {
  Koolimaja = 0,
  Pastoraat = 1,
  Apteek = 2,
  Palamuse_jahuveski = 3,
  Pagariäri = 4,
  Kirikuaed = 5,
  Tuvikese_pood = 6,
  Viru_veski = 7,
  Möldre_Talu = 8,
  Õpetaja_Lauri_tuba = 9,
  Algus = 10,
};

// The identifier exactly as written above, UTF-8; a value outside the enumeration reads as
// its decimal number.
std::string ToString(LocationSelection selection);

template <>
struct EnumNames<LocationSelection> {
  static std::span<const std::string_view> Get();
};

// GPS points in decimal degrees, x = latitude, y = longitude. Shared by every copy of a
// Location, so a waypoint cleared to (0, 0) stays cleared for the whole run.
using Coordinates = std::shared_ptr<std::vector<Vec2>>;

struct Location {
  LocationSelection locationSelection = LocationSelection::Koolimaja;
  // The last point is the station itself; the points before it are waypoints.
  Coordinates coordinates = std::make_shared<std::vector<Vec2>>();
  std::string address;  // empty hides the address line of the HUD
  AssetRef<Sprite> image;
  std::string flavorText;  // shown on arrival

  template <class Visit>
  void Fields(Visit& v) {
    v("locationSelection", locationSelection, kPublic);
    v("coordinates", coordinates, kPublic);
    v("address", address, kPublic);
    v("image", image, kPublic);
    v("flavorText", flavorText, kPublic);
  }
};

// One piece of AR content: the template to place and where, relative to its placement parent.
struct ARObject {
  TemplateRef prefab;
  Vec3 positionOffset{0, 0, 0};    // scene units (metres)
  Vec3 rotationOffset{0, 0, 0};    // degrees, added to the anchor's Euler angles
  Ref<GameObject> instantiatedGo;  // filled in the AR object manager's copy only

  template <class Visit>
  void Fields(Visit& v) {
    v("prefab", prefab, kPublic);
    v("positionOffset", positionOffset, kPublic);
    v("rotationOffset", rotationOffset, kPublic);
    v("instantiatedGo", instantiatedGo, kPrivate);
  }

  // Field-wise; a destroyed instance reads as none, so it equals a record that never had one.
  friend bool operator==(const ARObject& a, const ARObject& b) {
    return a.prefab.get() == b.prefab.get() && a.positionOffset == b.positionOffset &&
           a.rotationOffset == b.rotationOffset && a.instantiatedGo.get() == b.instantiatedGo.get();
  }
};

struct LocationAR {
  Location location;
  ARObject arObject;

  template <class Visit>
  void Fields(Visit& v) {
    v("location", location, kPublic);
    v("arObject", arObject, kPublic);
  }
};

}  // namespace rada
