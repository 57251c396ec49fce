#pragma once
// Any field of any object, as a scenario names it: "OBJECT/PATH:Component.field".
//
// The object is a path from the scene root ("Canvas/Compass/Needle"), else the newest object of
// that name anywhere (a placed instance goes by its template's name, "Koolimaja AR/Köster"),
// else a template of that name. The field is a path through the component's field list:
// records by ".", array elements by "[i]", and ".x", ".y", ".z", ".w" of a vector. The
// component "Transform" stands for the object's transform, with the fields position,
// localPosition, eulerAngles, localEulerAngles and localScale.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rada {

class Scene;
class GameObject;

struct FieldAddress {
  std::string object;     // "Canvas/Compass/Needle"
  std::string component;  // "Transform"
  std::string field;      // "eulerAngles.z"
};

// What a field holds, in the kinds a scenario can write.
struct FieldReading {
  enum class Kind { Bool, Number, Text, Vector, None };
  Kind kind = Kind::None;
  bool flag = false;
  double number = 0;
  std::string text;            // a text, an enumeration value's name, a reference's object name
  std::vector<double> vector;  // a vector's components
  std::string Describe() const;
};

class FieldPath {
 public:
  // Reads "OBJECT/PATH:Component.field"; false with the reason in `error`.
  static bool Parse(std::string_view text, FieldAddress& out, std::string& error);
  // The object that "NAME" or "ROOT/CHILD/..." names, or null with the reason: a top-level object
  // first, then the newest object of that name (a placed instance carries its template's
  // name), then, with `templates`, a template.
  static GameObject* FindObject(Scene& scene, std::string_view path, std::string& error, bool templates = true);
  // The field's value, or nothing with the reason.
  static std::optional<FieldReading> Read(Scene& scene, const FieldAddress& address, std::string& error);
};

}  // namespace rada
