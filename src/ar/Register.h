#pragma once
// ar/ owns AR placement: the session and its restart, placing content relative to the camera,
// marker detection, placement on a detected surface, offset tuning and characters facing the camera.
//
// Words the comments use for code names: "content" is the template of an `ARObject`, "marker
// detection" `ImageDetection`, "the plane spawner" `SpawnPrefabOnPlane`, "the tuning panel"
// `Debugger`.

namespace rada {

class ComponentRegistry;

void RegisterArComponents(ComponentRegistry& r);

}  // namespace rada
