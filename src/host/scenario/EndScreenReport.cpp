/*
 * Finds the end screen that is on show and turns its state into printable lines. ReadEndScreen
 * copies the texts and scores out of the controller, takes times, penalty and distance from the
 * controller's timer, and computes the points of each aspect anew with CalculateAspect. The report
 * holds its own copies, so AspectLines and Lines work without the scene. Lines adds the total up
 * from those parts rather than printing the stored percentage.
 */
#include "host/scenario/EndScreenReport.h"

#include <fmt/format.h>

#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "tour/EndScreenController.h"
#include "tour/GameEventHandler.h"
#include "tour/Timer.h"

namespace rada {

const EndScreenController* ShownEndScreen(Scene& scene) {
  for (const auto& o : scene.objects()) {
    if (!o->activeInHierarchy()) continue;
    const EndScreenController* end = o->GetComponent<EndScreenController>();
    if (end != nullptr && end->started()) return end;
  }
  return nullptr;
}

std::optional<EndScreenReport> ReadEndScreen(Scene& scene) {
  const EndScreenController* end = ShownEndScreen(scene);
  if (end == nullptr) return std::nullopt;
  EndScreenReport report;
  if (const Text* t = end->_resultText.get()) report.texts.push_back(t->text);
  if (const Text* t = end->_distanceText.get()) report.texts.push_back(t->text);
  const Timer* timer = end->_timer.get();
  for (const EndScreenController::DurationTarget& target : end->_durationTargets) {
    EndScreenReport::Aspect a;
    a.name = ToString(target.action);
    // Without a timer the time counts as 0 s; the points below are still worked out from that, so
    // the aspect stays in the report.
    a.seconds = timer != nullptr ? timer->TimeSpentOn(target.action) : 0.0f;
    a.totalPoints = target.totalPoints;
    a.points = EndScreenController::CalculateAspect(target.isPositive, target.totalPoints, target.minTime,
                                                    target.maxTime, a.seconds);
    a.isPositive = target.isPositive;
    a.minTime = target.minTime;
    a.maxTime = target.maxTime;
    report.aspects.push_back(std::move(a));
  }
  report.penaltyPoints = timer != nullptr ? timer->_penalty : 0;
  report.basePoints = end->_basePoints;
  report.percentage = end->_percentage;
  report.metres = timer != nullptr ? timer->_metersWalked : 0.0f;
  return report;
}

std::vector<std::string> EndScreenReport::AspectLines() const {
  std::vector<std::string> lines;
  for (const Aspect& a : aspects) {
    lines.push_back(fmt::format("{}: {} of {} points ({:.3f} s)", a.name, a.points, a.totalPoints, a.seconds));
  }
  return lines;
}

std::vector<std::string> EndScreenReport::Lines() const {
  std::vector<std::string> lines{"The end screen shows:"};
  for (const std::string& t : texts) lines.push_back("  " + t);
  lines.push_back("The score's breakdown:");
  for (const std::string& l : AspectLines()) lines.push_back("  " + l);
  // The sum is 64 bits wide, and so is the total computed from it. Halving drops the fraction:
  // aspects of 50 and 45 points give 95 and a half of 47, so 40 base points and 10 penalty points
  // make 40 + 47 - 10 = 77.
  int64_t sum = 0;
  for (const Aspect& a : aspects) sum += a.points;
  lines.push_back(fmt::format("  aspects together: {} points, half of it: {}", sum, sum / 2));
  lines.push_back(fmt::format("  penalty points: {} (each skipped station costs {})", penaltyPoints,
                              GameEventHandler::kSkipPenalty));
  lines.push_back(fmt::format("  base points: {}", basePoints));
  // The end screen keeps the sum within 1 to 100 (below 2 shows as 1).
  const int64_t total = basePoints + sum / 2 - penaltyPoints;
  const int64_t shown = total > 100 ? 100 : total < 2 ? 1 : total;
  lines.push_back(fmt::format("  {} + {} - {} = {}, shown as {}%", basePoints, sum / 2, penaltyPoints, total, shown));
  return lines;
}

}  // namespace rada
