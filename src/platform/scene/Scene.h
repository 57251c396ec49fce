#pragma once
// platform/scene owns the scene host: objects, components, the frame loop, routines, templates,
// field lists and the component registry, and the debug log.
//
// The scene host: objects, templates, the frame loop, routines, events and the debug log.
//
// One frame, Tick(dt):
//   1. queued events (focus, quit, AR notifications, contacts, pointer events, touches)
//   2. start steps of enabled components on active objects not yet started, in scene order
//   3. per-frame steps of enabled, started components on active objects, in scene order
//   3b. button presses (PostPress), in arrival order: after the per-frame steps, so what a
//      press changes on screen (the HUD hidden for a photo) is what this frame renders
//   4. routines waiting one frame, or whose seconds have passed
//   5. the render hook (the host draws the HUD and camera view)
//   6. routines waiting for the end of the frame
//   7. objects destroyed during the frame are removed; references to them now read none
// Scene order is object creation order, then component order on the object; a component type
// may declare that it starts after another type (Component::StartsAfter), and then starts after
// every component of that type that is due in the same frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/InlineFunction.h"
#include "platform/scene/Log.h"
#include "platform/scene/Random.h"
#include "platform/scene/Routine.h"
#include "platform/scene/Services.h"

namespace rada {

class Scene {
 public:
  Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  // ---- Building ----
  // A scene object; while the scene is still loading no step runs.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // An object of a template tree, kept beside the scene and never run.
  GameObject* CreateTemplate(std::string name, GameObject* parent = nullptr);
  // Ends loading: awake and enable steps of all active, enabled components, in scene order.
  void FinishLoading();
  bool loading() const { return loading_; }

  // ---- Frames ----
  void Tick(float dt);
  float deltaTime() const { return deltaTime_; }
  double time() const { return time_; }
  int64_t frameCount() const { return frame_; }
  // Step 5 of every frame. The host draws only when it writes the frame or when
  // endOfFrameWaiting() says a routine will read it.
  void SetRenderHook(std::function<void()> hook) { renderHook_ = std::move(hook); }
  // A live routine waits for the end of this frame (to capture the screen, say).
  bool endOfFrameWaiting() const;

  // ---- Objects ----
  // Clones a template tree (or any object tree) with its current field values; references
  // inside the tree point to the clones. Awake and enable run at once, start next frame.
  GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
  // Takes effect at the end of the frame (step 7); until then the object is still found.
  void Destroy(GameObject* object);
  // The first active object with this tag, or null.
  GameObject* FindWithTag(std::string_view tag) const;
  // The first object with this name (active or not), or null.
  GameObject* FindByName(std::string_view name) const;
  GameObject* FindTemplate(std::string_view name) const;
  const std::vector<std::shared_ptr<GameObject>>& objects() const { return objects_; }
  const std::vector<std::shared_ptr<GameObject>>& templates() const { return templates_; }
  // The components of a listed kind whose enable step has run and whose disable step has not
  // (enabled, on an active object), in scene order. Valid until the next enable or disable step.
  const std::vector<Component*>& Listed(ListedKind kind) const { return listed_[static_cast<size_t>(kind)]; }

  // ---- Application events, delivered in step 1 of the next frame ----
  void PostEvent(InlineFunction event);
  void PostFocus(bool hasFocus);
  // A press of an on-screen button, delivered in step 3b of the next frame.
  void PostPress(InlineFunction press);
  // The application quits: the quit event is delivered to every component, then the scene is
  // torn down (disable and destroy steps). Runs at once between frames; asked for during a
  // frame, it runs when that frame has ended.
  void Quit();
  bool quit() const { return quit_; }

  // ---- What the device and the host provide ----
  DebugLog& log() { return log_; }
  // Traces for a designer following the run (a clip starts, a sound plays); not debug-log lines.
  DebugLog& trace() { return trace_; }
  Services& services() { return services_; }
  Random& random() { return random_; }
  const std::string& persistentDataPath() const { return persistentDataPath_; }
  void SetPersistentDataPath(std::string path) { persistentDataPath_ = std::move(path); }
  // True in a desktop test run, false on a device.
  bool isDesktopTest() const { return isDesktopTest_; }
  void SetDesktopTest(bool desktop) { isDesktopTest_ = desktop; }

  // ---- Used by components and objects ----
  void StartRoutine(Component& owner, Routine r);
  void StopRoutines(const Component& owner);
  // Runs f, logging an escaping exception as an error line; true when nothing escaped.
  template <class F>
  bool Guard(F&& f);

 private:
  friend class GameObject;
  friend class Component;

  struct RoutineSlot {
    Routine::Handle handle;
    Component* owner = nullptr;
    std::weak_ptr<Entity> ownerAlive;
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;
    int64_t frame = 0;  // the frame in which it last suspended
    bool dead = false;
    bool running = false;
  };

  // Scene order: object creation order, then component order on the object.
  static bool SceneOrderBefore(const Component* a, const Component* b);
  static void InsertInSceneOrder(std::vector<Component*>& list, Component& c);
  static void EraseInSceneOrder(std::vector<Component*>& list, Component& c);
  // Adds a made object to the scene's objects, last in scene order.
  void AddObject(std::shared_ptr<GameObject> object);
  void RunAwakeAndEnable(GameObject& root);
  // Whether a component is due for its start step in this frame.
  bool DueToStart(const Component& c) const;
  // Whether a component of this type, other than `c`, is due to start in this frame (only
  // components waiting to start can be).
  bool AnyDueToStart(const std::type_info& type, const Component& c) const;
  void RunStart(Component& c);
  void RunEnable(Component& c);
  void RunDisable(Component& c);
  void OnActiveChanged(GameObject& root, bool nowActive);
  void KillRoutinesOfInactive();
  // Resumes one routine slot and files it by its next wait.
  void Resume(size_t index);
  void ResumeRoutines(WaitKind kind);
  // Frees the routines that ended or were stopped (none may be running at the time).
  void RemoveDeadRoutines();
  void RemoveDestroyed();
  void DestroyNow(GameObject& object);
  void LogException(std::exception_ptr e);

  std::vector<std::shared_ptr<GameObject>> objects_;
  // The objects with a component that has a per-frame step, in scene order; made again from
  // objects_ before the next per-frame step after an object gains its first or objects go.
  std::vector<GameObject*> updating_;
  bool updatingStale_ = true;
  std::vector<std::shared_ptr<GameObject>> templates_;
  std::vector<GameObject*> pendingDestroy_;
  std::vector<InlineFunction> events_;
  std::vector<InlineFunction> delivering_;
  // Components whose enable step ran and that have not started, in scene order: those due to
  // start are among them, so the start step looks at these alone.
  std::vector<Component*> waitingToStart_;
  std::vector<Component*> starting_;    // this frame's copy of waitingToStart_, walked by step 2
  std::vector<Component*> startLater_;  // start steps waiting for the types they start after
  std::vector<Component*> listed_[kListedKinds];
  std::vector<InlineFunction> presses_;
  std::vector<RoutineSlot> routines_;
  std::function<void()> renderHook_;
  DebugLog log_;
  DebugLog trace_;
  Services services_;
  Random random_;
  std::string persistentDataPath_;
  bool isDesktopTest_ = true;
  bool loading_ = true;
  bool quit_ = false;
  bool inFrame_ = false;
  bool quitRequested_ = false;
  bool routinesDirty_ = false;
  float deltaTime_ = 0;
  double time_ = 0;
  int64_t frame_ = 0;
  uint64_t objectsMade_ = 0;  // objects added so far; the next one's scene order
};

template <class F>
bool Scene::Guard(F&& f) {
  try {
    f();
    return true;
  } catch (...) {
    LogException(std::current_exception());
    return false;
  }
}

}  // namespace rada
