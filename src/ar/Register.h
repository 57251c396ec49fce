#pragma once

namespace rada {

class ComponentRegistry;

void RegisterArComponents(ComponentRegistry& r);

}  // namespace rada
