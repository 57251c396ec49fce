/*
 * Works out what a station does and what it is called. A station's identifier picks a set of
 * built-in roles, and each role field the station sets then replaces the matching one; identifiers
 * without a branch here start from the plain defaults.
 */
#include "tour/Location.h"

#include <array>

namespace rada {

namespace {
constexpr std::array<std::string_view, 11> kLocationNames = {
    "Koolimaja",     "Pastoraat",  "Apteek",      "Palamuse_jahuveski", "Pagariäri", "Kirikuaed",
    "Tuvikese_pood", "Viru_veski", "Möldre_Talu", "Õpetaja_Lauri_tuba", "Algus",
};
// In the order of the enum's numbers, so Surface = 2 is the third name.
constexpr std::array<std::string_view, 3> kPlacementNames = {"Marker", "Direct", "Surface"};
}  // namespace

std::span<const std::string_view> BuiltInStations() { return kLocationNames; }

std::span<const std::string_view> EnumNames<ContentPlacement>::Get() { return kPlacementNames; }

StationRoles BuiltInRoles(const LocationSelection& selection) {
  StationRoles roles;
  if (selection == LocationSelection::Koolimaja) {
    roles.startsClock = true;
    roles.helpText = "Otsi köster üles!";
    roles.placement = ContentPlacement::Surface;
    roles.monologueAudioOnly = true;
  } else if (selection == LocationSelection::Õpetaja_Lauri_tuba) {
    roles.helpText = "Õpetaja Lauril on sulle midagi öelda!";
    roles.placement = ContentPlacement::Surface;
  } else if (selection == LocationSelection::Kirikuaed) {
    roles.placement = ContentPlacement::Direct;
  } else if (selection == LocationSelection::Viru_veski) {
    roles.setsHaste = true;
  }
  return roles;
}

// Presence decides, not the value: startsClock set to false stops Koolimaja from starting the
// clock, and an empty helpText that is present blanks the built-in line.
StationRoles RolesOf(const Location& location) {
  StationRoles roles = BuiltInRoles(location.locationSelection);
  if (location.startsClock) roles.startsClock = *location.startsClock;
  if (location.helpText) roles.helpText = *location.helpText;
  if (location.placement) roles.placement = *location.placement;
  if (location.setsHaste) roles.setsHaste = *location.setsHaste;
  if (location.monologueAudioOnly) roles.monologueAudioOnly = *location.monologueAudioOnly;
  return roles;
}

// Returns a reference into `location`, so it must not outlive that record.
const std::string& DisplayNameOf(const Location& location) {
  return location.displayName.empty() ? location.locationSelection.id : location.displayName;
}

}  // namespace rada
