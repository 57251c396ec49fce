#pragma once

namespace rada {

class ComponentRegistry;

void RegisterNavigationComponents(ComponentRegistry& r);

}  // namespace rada
