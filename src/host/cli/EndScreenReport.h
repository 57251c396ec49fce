#pragma once
// What the console shows of the end screen once it has appeared.

#include <string>
#include <vector>

namespace rada {

class Scene;

// The end screen's result and distance texts, then one line per rated aspect as the end screen
// logged them. False while no end screen is shown.
bool ReadEndScreen(Scene& scene, std::vector<std::string>& lines);

}  // namespace rada
