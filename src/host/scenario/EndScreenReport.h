#pragma once
// What the console shows of the end screen once it has appeared: the texts on it, and how the
// score came about.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rada {

class Scene;

struct EndScreenReport {
  // One rated aspect of the timer ("NavigatingSlow") and its target.
  struct Aspect {
    std::string name;
    int32_t points = 0;
    int32_t totalPoints = 0;
    float seconds = 0;  // time the timer booked on it
    // The target: the points run linearly from minTime to maxTime (seconds), rising with the time
    // when isPositive, falling otherwise.
    bool isPositive = false;
    float minTime = 0;
    float maxTime = 0;
  };

  std::vector<std::string> texts;  // the result and distance texts, as the screen shows them
  std::vector<Aspect> aspects;
  int32_t penaltyPoints = 0;  // each skipped station costs 10
  int32_t basePoints = 0;
  int32_t percentage = 0;  // the result the screen shows, 1 to 100
  float metres = 0;        // walked, as the timer counted them

  // One line per aspect: "NavigatingSlow: 50 of 50 points (985.514 s)".
  std::vector<std::string> AspectLines() const;
  // The lines the console prints: "The end screen shows:", its texts, then the breakdown.
  std::vector<std::string> Lines() const;
};

class EndScreenController;

// The end screen on show: started, on an active object; null before.
const EndScreenController* ShownEndScreen(Scene& scene);

// The report of the end screen on show, read from its state; none while no end screen has
// started.
std::optional<EndScreenReport> ReadEndScreen(Scene& scene);

}  // namespace rada
