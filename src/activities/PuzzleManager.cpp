/*
 * Turns a board root's world x scale into a usable factor, replacing NaN, infinity, zero and
 * negatives by 1.
 */
#include "activities/PuzzleManager.h"

#include <cmath>

#include "platform/scene/GameObject.h"

namespace rada {

float PuzzleManager::BoardScale() const {
  const float s = transform().lossyScale().x;
  return std::isfinite(s) && s > 0 ? s : 1.0f;
}

}  // namespace rada
