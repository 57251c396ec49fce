#include "activities/ShopGameManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/scene/Scene.h"
#include "platform/ui/CanvasGroup.h"

namespace rada {

RADA_COMPONENT_IMPL(ShopGameManager)

void ShopGameManager::Start() {
  _gameFinished = false;
  if (CanvasGroup* panel = _wrongAnswerCanvas.get()) panel->alpha = 0;
  _wrongAnswerCanvasDuration = 999;
}

void ShopGameManager::Update() {
  const float dt = DeltaTime();
  _wrongAnswerCanvasDuration += dt;
  if (!(_wrongAnswerCanvasDuration > kWrongAnswerShown)) return;
  if (CanvasGroup* panel = _wrongAnswerCanvas.get()) panel->alpha = std::max(0.0f, panel->alpha - dt);
}

std::optional<Vec2> ShopGameManager::CheckIfAnswerSlotted(Vec2 pos, PuzzlePiece& puzzlePiece) {
  // The piece that was dropped, not the one whose drag was last reported: with two fingers on
  // two goods those differ. Its own entry leaves the cart, so taking a good out and putting it
  // back never duplicates it. Matching by label instead would let a second good of the same
  // label take the first one's entry, leaving that first good in the basket but out of the
  // list, so a wrong check would not send it back to the shelf.
  PuzzlePiece* dropped = &puzzlePiece;
  auto same = std::find(_itemsInCart.begin(), _itemsInCart.end(), Ref<PuzzlePiece>(dropped));
  if (same != _itemsInCart.end()) _itemsInCart.erase(same);
  const GameObject* cart = _cartTransform.get();
  if (cart != nullptr) {
    const Vec3 c = cart->transform().position();
    if (glm::length(Vec2(c.x, c.y) - pos) < kCartDistance * BoardScale()) {
      _itemsInCart.emplace_back(dropped);
      scene().trace().Log(fmt::format("piece «{}» → cart", dropped->_label));
      return pos;
    }
  }
  scene().trace().Log(fmt::format("piece «{}» → back", dropped->_label));
  return std::nullopt;
}

void ShopGameManager::CheckAnswers() {
  bool wrong = _itemsInCart.size() != _correctItems.size();
  for (const Ref<PuzzlePiece>& p : _itemsInCart) {
    if (wrong) break;
    const std::string label = p ? p->_label : std::string();
    wrong = std::find(_correctItems.begin(), _correctItems.end(), label) == _correctItems.end();
  }
  if (!wrong) {
    scene().trace().Log("check: right");
    _gameFinished = true;
    return;
  }
  for (const Ref<PuzzlePiece>& p : _itemsInCart) {
    if (p) p->transform().SetPosition(p->_originalPosition);
  }
  const size_t n = _itemsInCart.size();
  _itemsInCart.clear();
  if (CanvasGroup* panel = _wrongAnswerCanvas.get()) panel->alpha = 1;
  _wrongAnswerCanvasDuration = 0;
  scene().trace().Log(fmt::format("check: wrong, {} good{} back on the shelf", n, n == 1 ? "" : "s"));
}

}  // namespace rada
