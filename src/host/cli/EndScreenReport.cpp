/*
 * Picks the end screen's texts out of a scene: it finds the first started controller on an active
 * object, takes its two texts, then recovers the rated aspects from the scene's log.
 */
#include "host/cli/EndScreenReport.h"

#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "tour/EndScreenController.h"

namespace rada {

bool ReadEndScreen(Scene& scene, std::vector<std::string>& lines) {
  const EndScreenController* end = nullptr;
  for (const auto& o : scene.objects()) {
    if (!o->activeInHierarchy()) continue;
    end = o->GetComponent<EndScreenController>();
    if (end != nullptr && end->started()) break;
    // Drops a controller that has not started, so the loop cannot end with one.
    end = nullptr;
  }
  if (end == nullptr) return false;
  lines.clear();
  if (const Text* t = end->_resultText.get()) lines.push_back(t->text);
  if (const Text* t = end->_distanceText.get()) lines.push_back(t->text);
  // The aspect lines are the last ones the end screen wrote in that format, one per target.
  const auto& log = scene.log().lines();
  std::vector<std::string> aspects;
  for (auto it = log.rbegin(); it != log.rend() && aspects.size() < end->_durationTargets.size(); ++it) {
    // The log is read newest first, so inserting in front restores its order.
    if (it->text.find(" OUT OF ") != std::string::npos) aspects.insert(aspects.begin(), it->text);
  }
  lines.insert(lines.end(), aspects.begin(), aspects.end());
  return true;
}

}  // namespace rada
