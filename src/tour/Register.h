#pragma once

namespace rada {

class ComponentRegistry;

void RegisterTourComponents(ComponentRegistry& r);

}  // namespace rada
