#pragma once
// What the player sees of the HUD, as the scenario runner and the console read it.
//
// A HUD element is named either by a reference field of the canvas's UIController
// ("_nextLocationButton") or by an object's name or path. It is shown when its object is
// active in the hierarchy; its text is that of the first text element on it or below it.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Math.h"

namespace rada {

class Scene;
class GameObject;
class Button;

class Hud {
 public:
  // The element's object, or null with the reason in `error`.
  static GameObject* Find(Scene& scene, std::string_view name, std::string& error);
  static bool Shown(const GameObject& element);
  // The text of the first text element on the element or below it; false when there is none.
  static bool TextOf(const GameObject& element, std::string& text);
  // The button a tap on the element would hit: on it or below it; null when there is none.
  static Button* ButtonOf(const GameObject& element);
  // The first shown button on `root` or below it (in the whole scene without one) that takes
  // taps and is bound to the operation, with these arguments when `args` is given (spaces
  // ignored: "[true]"); null when there is none.
  static Button* ButtonCalling(Scene& scene, std::string_view method, const GameObject* root = nullptr,
                               std::optional<std::string_view> args = std::nullopt);
  // Taps the button as a finger does: the click arrives with the next frame's button presses.
  // Empty when it was tapped, else why a tap cannot reach it ("is hidden", "does not take taps").
  static std::string Tap(Scene& scene, Button& button);
  // Every non-empty text of the canvas ("Canvas" tag) that is shown, in scene order, except
  // those on or below the objects in `leaveOut`.
  static std::vector<std::string> VisibleTexts(Scene& scene, std::span<const GameObject* const> leaveOut = {});
  // A scenario's point, given in the layout of the HUD's canvas (pixels of the screen it was
  // laid out for), on the screen the game runs on: where the canvas's scaler puts that point.
  // Unchanged without a scaled canvas, and on the screen of the layout.
  static Vec2 FromLayout(const Scene& scene, Vec2 point);
};

}  // namespace rada
