#include "tour/Location.h"

#include <array>

namespace rada {

namespace {
constexpr std::array<std::string_view, 11> kLocationNames = {
    "Koolimaja",     "Pastoraat",  "Apteek",      "Palamuse_jahuveski", "Pagariäri", "Kirikuaed",
    "Tuvikese_pood", "Viru_veski", "Möldre_Talu", "Õpetaja_Lauri_tuba", "Algus",
};
}  // namespace

std::string ToString(LocationSelection selection) {
  const auto value = static_cast<int32_t>(selection);
  if (value < 0 || value >= static_cast<int32_t>(kLocationNames.size())) return std::to_string(value);
  return std::string(kLocationNames[static_cast<size_t>(value)]);
}

std::span<const std::string_view> EnumNames<LocationSelection>::Get() { return kLocationNames; }

}  // namespace rada
