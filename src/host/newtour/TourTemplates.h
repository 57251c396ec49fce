#pragma once
// The parts of a new tour that do not depend on its places: the HUD canvas. It is the demo tour's
// HUD, so a new tour looks and plays as the demo does until the designer changes it.

#include <string_view>

namespace rada {

// hud.json: the canvas (tag "Canvas") with the HUD controller and every element it names.
extern const std::string_view kHudFragment;

}  // namespace rada
