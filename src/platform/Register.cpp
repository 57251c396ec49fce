/*
 * Enters the platform's component types in a registry under their names, along with the operations
 * that can be called on them by name. Button bindings find their methods through such entries, so
 * a method left out here cannot be bound on these types.
 */
#include "platform/Register.h"

#include "platform/media/Animation.h"
#include "platform/media/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/ContentSprite.h"
#include "platform/ui/UI.h"

namespace rada {

void RegisterPlatformComponents(ComponentRegistry& r) {
  r.Add<Text>("Text");
  r.Add<Image>("Image");
  r.Add<Slider>("Slider").Operation<&Slider::SetValue>("SetValue");
  r.Add<CanvasGroup>("CanvasGroup");
  r.Add<Outline>("Outline");
  r.Add<RectTransform>("RectTransform");
  r.Add<CanvasScaler>("CanvasScaler");
  r.Add<Button>("Button").Operation<&Button::Press>("Press");
  r.Add<ScrollRect>("ScrollRect");
  r.Add<Camera>("Camera");
  r.Add<ContentSprite>("ContentSprite");
  // Play and CrossFade are cast to an exact signature because a bare member pointer cannot choose
  // between overloads; the binding's arguments must match the chosen one.
  r.Add<Animation>("Animation")
      .Operation<static_cast<void (Animation::*)()>(&Animation::Play)>("Play")
      .Operation<static_cast<void (Animation::*)(std::string, float)>(&Animation::CrossFade)>("CrossFade")
      .Operation<&Animation::Stop>("Stop");
  r.Add<BoxCollider>("BoxCollider");
  r.Add<AudioSource>("AudioSource").Operation<&AudioSource::Play>("Play").Operation<&AudioSource::Stop>("Stop");
}

}  // namespace rada
