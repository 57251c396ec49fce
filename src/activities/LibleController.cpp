#include "activities/LibleController.h"

#include "activities/DialogueController.h"
#include "ar/ARPrefabManager.h"
#include "platform/media/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneCheck.h"
#include "tour/UIController.h"

namespace rada {

RADA_COMPONENT_IMPL(LibleController)

// Lible's pick-up waits for the conversation of the character he is.
void LibleController::CheckSceneData(SceneCheck& check) const { check.NeedsBeside<DialogueController>(); }

void LibleController::Start() {
  if (GameObject* canvas = scene().FindWithTag("Canvas")) {
    if (auto* ui = canvas->GetComponent<UIController>()) ui->SetTutorialText(_searchHint);
  }
  if (GameObject* controller = scene().FindWithTag("GameController")) {
    if (auto* audio = controller->GetComponent<AudioSource>()) audio->clip = _audioClip;
  }
}

void LibleController::Update() {
  const auto* dialogue = GetComponent<DialogueController>();
  if (dialogue != nullptr && dialogue->enabled()) return;
  Debug().Log("Lible instantiated search");
  if (const GameObject* next = _prefabToBeInstantiated.get()) {
    GameObject* search = scene().Instantiate(*next);
    // The search belongs to the station: it goes with Lible when the station's content is
    // cleared (a skip, a restart, the next step), not on into the walk.
    GameObject* ar = scene().FindWithTag("AR");
    if (auto* manager = ar != nullptr ? ar->GetComponent<ARPrefabManager>() : nullptr) manager->AdoptObject(*search);
  } else {
    Debug().Error("LibleController on " + gameObject()->name() + ": _prefabToBeInstantiated is not set");
  }
  SetEnabled(false);
}

}  // namespace rada
