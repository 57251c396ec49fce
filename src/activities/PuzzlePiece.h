#pragma once
// A draggable piece of a puzzle board: it follows the pointer while dragged and, when dropped,
// rests where its board takes it or goes back to where it stood when the board started.

#include <string>

#include "activities/PuzzleManager.h"
#include "platform/scene/Component.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"
#include "platform/ui/PointerHandlers.h"

namespace rada {

class PuzzlePiece : public Component, public IDragHandler, public IDropHandler {
  RADA_COMPONENT(PuzzlePiece)

 public:
  Vec3 _originalPosition{0, 0, 0};  // screen pixels; world position when the piece was made
  Ref<PuzzleManager> _puzzleManager;
  std::string _label;  // shown on the piece and compared with the answers

  template <class Visit>
  void Fields(Visit& v) {
    v("_originalPosition", _originalPosition, kPrivate);
    v("_puzzleManager", _puzzleManager, kPrivate);
    v("_label", _label, kPublic);
  }

  void Awake() override;
  void Start() override;
  void OnDrag(const PointerEventData& eventData) override;
  void OnDrop(const PointerEventData& eventData) override;
};

}  // namespace rada
