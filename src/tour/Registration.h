#pragma once

namespace rada {

// Registers every component type of the platform and the game with the global registry.
// Safe to call more than once.
void RegisterAllComponents();

}  // namespace rada
