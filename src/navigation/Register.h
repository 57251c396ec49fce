#pragma once
// navigation/ owns the guidance between stations: GPS and compass toward the next station, the
// map window and the player's marker on it.
//
// Words the comments use for code names: "the compass" is `CompassBehaviour`, "the map"
// `MapController`, "the marker" (on the map) `UserPositionController`.

namespace rada {

class ComponentRegistry;

void RegisterNavigationComponents(ComponentRegistry& r);

}  // namespace rada
