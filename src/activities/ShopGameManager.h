#pragma once
// The shop board: goods are dropped into a shopping cart, and checking accepts the cart only if
// it holds exactly the wanted goods; otherwise every good goes back to the shelf and a
// wrong-answer panel shows for 3 s and fades out over the next second.

#include <optional>
#include <string>
#include <vector>

#include "activities/PuzzleManager.h"
#include "activities/PuzzlePiece.h"
#include "platform/scene/Ref.h"

namespace rada {

class CanvasGroup;
class GameObject;

class ShopGameManager : public PuzzleManager {
  RADA_COMPONENT(ShopGameManager)

 public:
  // A good dropped less than this from the cart's centre, in x and y, goes in; units of the
  // board's layout (screen pixels where the board is drawn at its own size).
  static constexpr float kCartDistance = 300;
  // Seconds the wrong-answer panel stays fully shown before it fades (by 1 per second).
  static constexpr float kWrongAnswerShown = 3;

  Ref<GameObject> _cartTransform;
  std::vector<Ref<PuzzlePiece>> _itemsInCart;  // in the order they were put in
  std::vector<std::string> _correctItems;      // labels of the goods to buy
  Ref<PuzzlePiece> _currentlyDragging;
  Ref<CanvasGroup> _wrongAnswerCanvas;
  float _wrongAnswerCanvasDuration = 999;  // seconds since the panel was last shown
  bool _gameFinished = false;

  template <class Visit>
  void Fields(Visit& v) {
    v("_cartTransform", _cartTransform, kPublic);
    v("_itemsInCart", _itemsInCart, kPrivate);
    v("_correctItems", _correctItems, kPrivate);
    v("_currentlyDragging", _currentlyDragging, kPrivate);
    v("_wrongAnswerCanvas", _wrongAnswerCanvas, kPrivate);
    v("_wrongAnswerCanvasDuration", _wrongAnswerCanvasDuration, kPrivate);
    v("_gameFinished", _gameFinished, kPrivate);
  }

  void Start() override;
  void Update() override;

  bool gameFinished() const override { return _gameFinished; }
  void SetGameFinished(bool finished) override { _gameFinished = finished; }
  PuzzlePiece* currentlyDragging() const override { return _currentlyDragging.get(); }
  void SetCurrentlyDragging(PuzzlePiece* piece) override { _currentlyDragging = piece; }
  std::optional<Vec2> CheckIfAnswerSlotted(Vec2 pos, PuzzlePiece& puzzlePiece) override;
  void CheckAnswers() override;
};

}  // namespace rada
