#pragma once
// How the autopilot plays one kind of station activity.
//
// A driver is keyed on a component type by its registered name ("DialogueController"). When a
// station's placed content carries a component of that type, the autopilot hands the activity
// to the driver, which plays it with the player's hands only: turning the camera, tapping,
// taking photos, walking into things. A station whose content carries no component that a
// driver knows is skipped with the skip button, and the console says so. Adding a driver is
// one class and one line in MakeActivityDrivers (ActivityDrivers.cpp).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/autopilot/Autopilot.h"

namespace rada {

class Session;
class Component;
class GameObject;

// What a driver may do and see while it plays.
class AutopilotHands {
 public:
  virtual ~AutopilotHands() = default;
  virtual Session& session() = 0;
  // Turns the camera toward the object (its world position).
  virtual void LookAt(const GameObject& object) = 0;
  // Taps the button of the object (or below it) in the next frame; false when none is shown.
  virtual bool Press(const GameObject& object) = 0;
  // Runs one scenario step, written as in a scenario file ({"drag": {"piece": "Naelad", "to":
  // "cart"}}), over as many frames as it takes; true once it is done. Call it again each tick
  // with the same text until then.
  virtual bool Do(const std::string& step) = 0;
  // Tips the camera down at a floor in front of the player (true), or levels it with no floor.
  virtual void Floor(bool on) = 0;
  // Says on the console what the autopilot does.
  virtual void Note(const std::string& text) = 0;
  // Wrong answers the next board gets before the right one: drawn from the model, plus --wrong.
  virtual int WrongTriesForBoard() = 0;
  // How the player differs from a robot; draw its figures with Uniform().
  virtual const PeopleModel& people() const = 0;
  // The player stays this many seconds more at the station before pressing on (reading).
  virtual void Linger(double seconds) = 0;
  // A uniform number in [0, 1) from the run's seeded source.
  virtual double Uniform() = 0;
};

class ActivityDriver {
 public:
  virtual ~ActivityDriver() = default;
  // The component type that this driver plays, by its registered name.
  virtual std::string_view componentType() const = 0;
  // Called before each frame while the activity runs, with the matching component of the
  // station's content. True once the driver's part of the activity is done.
  virtual bool Tick(AutopilotHands& hands, Component& component) = 0;
};

// A fresh set of the drivers (they keep state while they play one station).
std::vector<std::unique_ptr<ActivityDriver>> MakeActivityDrivers();

}  // namespace rada
