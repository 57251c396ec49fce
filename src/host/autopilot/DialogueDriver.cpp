#include "host/autopilot/DialogueDriver.h"

#include "activities/DialogueController.h"
#include "platform/scene/GameObject.h"

namespace rada {

bool DialogueDriver::Tick(AutopilotHands& hands, Component& component) {
  auto* dialogue = dynamic_cast<DialogueController*>(&component);
  if (dialogue == nullptr || dialogue->gameObject() == nullptr) return true;
  // Finished once past the last line; a conversation that another component switches on later
  // is waited for with the camera on the character.
  if (dialogue->_index >= static_cast<int32_t>(dialogue->_dialogues.size())) return true;
  if (dialogue->_index > lastLine_) {
    lastLine_ = dialogue->_index;
    hands.Linger(hands.people().reading.Draw(hands.Uniform()));
  }
  if (!noted_) {
    hands.Note("listening to " + dialogue->gameObject()->name());
    noted_ = true;
  }
  hands.LookAt(*dialogue->gameObject());
  return false;
}

}  // namespace rada
