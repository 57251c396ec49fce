#pragma once
// The records of the tour: which station, where it is, what it does, and the AR content that
// its marker scan uses. The station table (GameEventHandler::_locationMap) and the route list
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

// A station's identifier: any non-empty text of the designer's choosing, unique in the route.
// Log lines and the scenario name a station by it. The demo village's eleven identifiers come
// with roles of their own (BuiltInRoles) that a station's role fields may override.
struct LocationSelection {
  std::string id;

  LocationSelection() = default;
  LocationSelection(std::string text) : id(std::move(text)) {}  // NOLINT: names convert
  LocationSelection(const char* text) : id(text) {}             // NOLINT: names convert

  friend bool operator==(const LocationSelection&, const LocationSelection&) = default;
  // For ordered maps; libc++ 14 (the WebAssembly build) has no <=> on strings.
  friend bool operator<(const LocationSelection& a, const LocationSelection& b) { return a.id < b.id; }

  static const LocationSelection Koolimaja;
  static const LocationSelection Pastoraat;
  static const LocationSelection Apteek;
  static const LocationSelection Palamuse_jahuveski;
  static const LocationSelection Pagariäri;
  static const LocationSelection Kirikuaed;
  static const LocationSelection Tuvikese_pood;
  static const LocationSelection Viru_veski;
  static const LocationSelection Möldre_Talu;
  static const LocationSelection Õpetaja_Lauri_tuba;
  static const LocationSelection Algus;
};

inline const LocationSelection LocationSelection::Koolimaja{"Koolimaja"};
inline const LocationSelection LocationSelection::Pastoraat{"Pastoraat"};
inline const LocationSelection LocationSelection::Apteek{"Apteek"};
inline const LocationSelection LocationSelection::Palamuse_jahuveski{"Palamuse_jahuveski"};
inline const LocationSelection LocationSelection::Pagariäri{"Pagariäri"};
inline const LocationSelection LocationSelection::Kirikuaed{"Kirikuaed"};
inline const LocationSelection LocationSelection::Tuvikese_pood{"Tuvikese_pood"};
inline const LocationSelection LocationSelection::Viru_veski{"Viru_veski"};
inline const LocationSelection LocationSelection::Möldre_Talu{"Möldre_Talu"};
inline const LocationSelection LocationSelection::Õpetaja_Lauri_tuba{"Õpetaja_Lauri_tuba"};
inline const LocationSelection LocationSelection::Algus{"Algus"};

// The identifier exactly as the designer wrote it, UTF-8.
inline const std::string& ToString(const LocationSelection& selection) { return selection.id; }

// The demo village's identifiers, in the order of their old numbers 0..10.
std::span<const std::string_view> BuiltInStations();

// How a station's content reaches the view once its marker is scanned.
enum class ContentPlacement : int32_t {
  Marker = 0,   // placed for the scanned picture, relative to the camera (the AR object manager)
  Direct = 1,   // its template made as it stands, without an anchor
  Surface = 2,  // the plane spawner puts it on the first surface 1 to 4 metres away
};

template <>
struct EnumNames<ContentPlacement> {
  static std::span<const std::string_view> Get();
};

// GPS points in decimal degrees, x = latitude, y = longitude. Shared by every copy of a
// Location, so a waypoint cleared to (0, 0) stays cleared for the whole run.
using Coordinates = std::shared_ptr<std::vector<Vec2>>;

struct Location {
  LocationSelection locationSelection;
  // What the HUD calls the station; empty: the identifier with blanks for underscores.
  std::string displayName;
  // The last point is the station itself; the points before it are waypoints.
  Coordinates coordinates = std::make_shared<std::vector<Vec2>>();
  std::string address;  // empty hides the address line of the HUD
  AssetRef<Sprite> image;
  std::string flavorText;  // shown on arrival

  // What the station does. Absent, a field takes the role its identifier has built in
  // (BuiltInRoles); a station of the designer's own naming then has none of them.
  std::optional<bool> startsClock;            // the scan starts the game's clock afresh
  std::optional<std::string> helpText;        // the tutorial line while its content is placed on a surface
  std::optional<ContentPlacement> placement;  // how its content is placed
  std::optional<bool> setsHaste;              // the walks after its scan count as fast
  std::optional<bool> monologueAudioOnly;     // its inner monologue is the voice clip alone

  template <class Visit>
  void Fields(Visit& v) {
    v("locationSelection", locationSelection.id, kPublic);
    v("displayName", displayName, kPublic);
    v("coordinates", coordinates, kPublic);
    v("address", address, kPublic);
    v("image", image, kPublic);
    v("flavorText", flavorText, kPublic);
    v("startsClock", startsClock, kPublic);
    v("helpText", helpText, kPublic);
    v("placement", placement, kPublic);
    v("setsHaste", setsHaste, kPublic);
    v("monologueAudioOnly", monologueAudioOnly, kPublic);
  }
};

// The roles of a station as the game plays them.
struct StationRoles {
  bool startsClock = false;
  std::string helpText;
  ContentPlacement placement = ContentPlacement::Marker;
  bool setsHaste = false;
  bool monologueAudioOnly = false;

  friend bool operator==(const StationRoles&, const StationRoles&) = default;
};

// The roles an identifier has without any role field: those of the demo village's stations,
// none for any other name.
StationRoles BuiltInRoles(const LocationSelection& selection);
// The station's role fields over its identifier's built-in roles.
StationRoles RolesOf(const Location& location);
// The HUD's name for the station (before its underscores become blanks).
const std::string& DisplayNameOf(const Location& location);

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
