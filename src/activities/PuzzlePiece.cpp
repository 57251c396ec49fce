#include "activities/PuzzlePiece.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Required.h"
#include "platform/ui/Text.h"

namespace rada {

RADA_COMPONENT_IMPL(PuzzlePiece)

void PuzzlePiece::Awake() {
  // Taken when the piece is made, not at its start: pointer events of the board's first frame
  // come before its start steps, and a piece dragged then must still go back to where it stood.
  _originalPosition = transform().position();
}

void PuzzlePiece::Start() {
  if (gameObject()->childCount() == 0) return;
  if (auto* text = gameObject()->GetComponentInChildren<Text>()) text->text = _label;
}

void PuzzlePiece::OnDrag(const PointerEventData& eventData) {
  Required(_puzzleManager, *this, "_puzzleManager").SetCurrentlyDragging(this);
  transform().SetPosition(Vec3(eventData.position.x, eventData.position.y, 0));
}

void PuzzlePiece::OnDrop(const PointerEventData& /*eventData*/) {
  PuzzleManager& board = Required(_puzzleManager, *this, "_puzzleManager");
  const Vec3 p = transform().position();
  const std::optional<Vec2> rest = board.CheckIfAnswerSlotted(Vec2(p.x, p.y), *this);
  transform().SetPosition(rest ? Vec3(rest->x, rest->y, 0) : _originalPosition);
}

}  // namespace rada
