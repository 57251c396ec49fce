#pragma once
// Reads a component's fields by name, without knowing its type: the host shows the current
// station and finds HUD elements through the field lists.

#include <optional>
#include <string>
#include <string_view>

namespace rada {

class Component;
class Entity;

class FieldReader {
 public:
  // A field by name, or a dotted path into records ("currentLocation.locationSelection"), in
  // text form: true/false, numbers, the text itself, an enumeration value's name, vectors as
  // "(x, y)". Nothing when there is no such field or it is of a kind without a text form.
  static std::optional<std::string> Text(Component& component, std::string_view path);
  // The target of the reference field `name` (none when it refers to nothing). `found` tells
  // whether the component has a reference field of that name at all.
  static Entity* Reference(Component& component, std::string_view name, bool& found);
};

}  // namespace rada
