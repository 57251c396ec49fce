#include "activities/LibleController.h"

#include "activities/DialogueController.h"
#include "platform/media/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "tour/UIController.h"

namespace rada {

RADA_COMPONENT_IMPL(LibleController)

void LibleController::Start() {
  if (GameObject* canvas = scene().FindWithTag("Canvas")) {
    if (auto* ui = canvas->GetComponent<UIController>()) ui->SetTutorialText("Otsi Lible üles!");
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
    scene().Instantiate(*next);
  } else {
    Debug().Error("LibleController on " + gameObject()->name() + ": _prefabToBeInstantiated is not set");
  }
  SetEnabled(false);
}

}  // namespace rada
