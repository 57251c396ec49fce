#pragma once
// tour/ owns the progression of a tour: the station records and their table, the route and its
// two phases, the marker-scan dispatch, the timer, the save file, the end screen and the HUD.
//
// Words the comments use for code names: "station" is a `Location` (its identifier a
// `LocationSelection`), "the station table" `GameEventHandler::_locationMap`, "the route"
// `LocationNavigationHandler::activeLocations`, "the hub" `GameEventHandler`, "the HUD"
// `UIController`, "the save store" `Store`.

namespace rada {

class ComponentRegistry;

void RegisterTourComponents(ComponentRegistry& r);

}  // namespace rada
