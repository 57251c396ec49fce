/*
 * Supplies the tour's texts from the scene's game controller, or the built-in ones when there is
 * none, and fills values into their placeholders.
 */
#include "tour/PlayerTexts.h"

#include <array>

#include "platform/scene/Scene.h"
#include "tour/GameEventHandler.h"

namespace rada {

// Member pointers let one loop check these texts in whichever PlayerTexts it is given.
std::span<const PlayerTexts::Placeholder> PlayerTexts::Placeholders() {
  static constexpr std::array<Placeholder, 5> kList = {{
      {&PlayerTexts::nextStation, "nextStation", kStation},
      {&PlayerTexts::address, "address", kAddress},
      {&PlayerTexts::distance, "distance", kMetres},
      {&PlayerTexts::result, "result", kPercent},
      {&PlayerTexts::walked, "walked", kMetres},
  }};
  return kList;
}

const PlayerTexts& PlayerTexts::Defaults() {
  static const PlayerTexts kDefaults;
  return kDefaults;
}

const PlayerTexts& PlayerTexts::Of(Scene& scene) {
  GameObject* controller = scene.FindWithTag("GameController");
  const GameEventHandler* events = controller != nullptr ? controller->GetComponent<GameEventHandler>() : nullptr;
  return events != nullptr ? events->_texts : Defaults();
}

// `out` is cleared first, so neither view may point into it. "{metres} meetrit" with "12" gives
// "12 meetrit".
void FillText(std::string& out, std::string_view pattern, std::string_view placeholder, std::string_view value) {
  out.clear();
  for (;;) {
    const size_t at = placeholder.empty() ? std::string_view::npos : pattern.find(placeholder);
    if (at == std::string_view::npos) {
      out.append(pattern);
      return;
    }
    out.append(pattern.substr(0, at));
    out.append(value);
    // The search goes on behind the placeholder, so an inserted value is never searched itself.
    pattern.remove_prefix(at + placeholder.size());
  }
}

}  // namespace rada
