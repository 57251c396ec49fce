#pragma once
// A portal the player walks into. The first body that touches its box collider reveals one set
// of objects, hides another and changes the tutorial line; then the collider and the component
// are off, so it reacts only once. Until then it is pending, and a drag-and-drop game on the
// same object waits for it.

#include <string>
#include <vector>

#include "platform/physics/ContactTracker.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace rada {

class GameObject;
class UIController;

class PortalBehaviour : public Component, public IContactHandler {
  RADA_COMPONENT(PortalBehaviour)

 public:
  std::vector<Ref<GameObject>> _prefabsToBeInstantiated;  // hidden at start, shown on contact
  std::vector<Ref<GameObject>> _prefabsToBeDestroyed;     // hidden on contact
  std::string _textToBeShownOnTrigger;
  bool _isPortalTriggered = false;
  Ref<UIController> _UI;
  std::string _tutorialText;  // shown at start when not empty

  template <class Visit>
  void Fields(Visit& v) {
    v("_prefabsToBeInstantiated", _prefabsToBeInstantiated, kPrivate);
    v("_prefabsToBeDestroyed", _prefabsToBeDestroyed, kPrivate);
    v("_textToBeShownOnTrigger", _textToBeShownOnTrigger, kPrivate);
    v("_isPortalTriggered", _isPortalTriggered, kPublic);
    v("_UI", _UI, kPrivate);
    v("_tutorialText", _tutorialText, kPrivate);
  }

  void Start() override;
  void CheckSceneData(SceneCheck& check) const override;
  void OnContactEnter(BoxCollider& other) override;

  // Enabled and not yet triggered.
  bool pending() const { return enabled() && !_isPortalTriggered; }

 private:
  UIController* UI();
};

}  // namespace rada
