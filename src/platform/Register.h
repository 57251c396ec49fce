#pragma once

namespace rada {

class ComponentRegistry;

// The scene-host components of the platform layer (UI toolkit, camera, animation, audio, ...).
void RegisterPlatformComponents(ComponentRegistry& r);

}  // namespace rada
