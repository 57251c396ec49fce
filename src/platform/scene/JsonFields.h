#pragma once
// The JSON serialiser: a component's public fields as one JSON object, and back.
//
// Written without line breaks or indentation, members in field-list order. Integers and enums
// as integers, booleans as true/false, 32-bit floats in the shortest text that reads back to
// the same float, vectors as {"x":..,"y":..}, records as objects, arrays as arrays. References
// and assets are not written.
//
// Reading overwrites only the public fields whose keys are present and ignores unknown keys.
// The whole text is checked before any field changes, so a bad text leaves the fields as
// they were.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"

namespace rada {

class JsonFieldsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the public fields. A float that is not finite is written as 0 and its key is added
// to `nonFinite` when given.
std::string WritePublicFieldsJson(Component& component, std::vector<std::string>* nonFinite = nullptr);

// Overwrites the public fields from `text`. Throws JsonFieldsError ("not valid JSON: ...",
// "\"penalty\": expected an integer, got a string", ...) and then changes nothing.
void ReadPublicFieldsJson(Component& component, std::string_view text);

}  // namespace rada
