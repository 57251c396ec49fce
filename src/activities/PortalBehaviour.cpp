#include "activities/PortalBehaviour.h"

#include "platform/physics/BoxCollider.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneCheck.h"
#include "tour/UIController.h"

namespace rada {

RADA_COMPONENT_IMPL(PortalBehaviour)

UIController* PortalBehaviour::UI() {
  // A contact can arrive before the start step, when the content appears around the player.
  if (!_UI) {
    if (GameObject* canvas = scene().FindWithTag("Canvas")) _UI = canvas->GetComponent<UIController>();
  }
  return _UI.get();
}

// The player walks in through contacts of the box collider on the portal's object.
void PortalBehaviour::CheckSceneData(SceneCheck& check) const { check.NeedsBeside<BoxCollider>(); }

void PortalBehaviour::Start() {
  for (const Ref<GameObject>& o : _prefabsToBeInstantiated) {
    if (o) o->SetActive(false);
  }
  UIController* ui = UI();
  if (ui != nullptr && !_tutorialText.empty()) ui->SetTutorialText(_tutorialText);
}

void PortalBehaviour::OnContactEnter(BoxCollider& /*other*/) {
  for (const Ref<GameObject>& o : _prefabsToBeInstantiated) {
    if (o) o->SetActive(true);
  }
  for (const Ref<GameObject>& o : _prefabsToBeDestroyed) {
    if (o) o->SetActive(false);
  }
  if (auto* collider = GetComponent<BoxCollider>()) collider->SetEnabled(false);
  _isPortalTriggered = true;
  if (UIController* ui = UI()) {
    ui->ToggleTutorialText(false);
    if (!_textToBeShownOnTrigger.empty()) ui->SetTutorialText(_textToBeShownOnTrigger);
  }
  SetEnabled(false);
}

}  // namespace rada
