/*
 * Answers the base class's questions about widths, ascents and line heights through two
 * replaceable functions, which start as built-in approximations; widths are asked afresh each
 * time, metrics once per size and weight.
 */
#include "web/CanvasTextMeasure.h"

#include <cstdint>

namespace rada {

namespace {

// Characters, not bytes: the Estonian letters take two bytes each in UTF-8.
float ApproximateWidth(std::string_view run, TextStyle style) {
  size_t characters = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and add nothing, so "õ" (C3 B5) counts once.
  for (unsigned char c : run) characters += (c & 0xC0) != 0x80 ? 1 : 0;
  return static_cast<float>(characters) * style.size * (style.bold ? 0.6f : 0.55f);
}

}  // namespace

CanvasTextMeasure::CanvasTextMeasure()
    : width_(ApproximateWidth),
      metrics_([](TextStyle style) { return std::pair<float, float>(style.size * 0.8f, style.size * 1.17f); }) {}

void CanvasTextMeasure::Use(WidthOf width, MetricsOf metrics) {
  width_ = std::move(width);
  metrics_ = std::move(metrics);
  // Metrics kept from the previous function would otherwise still be served for styles already
  // asked.
  cached_.clear();
}

const std::pair<float, float>& CanvasTextMeasure::Metrics(TextStyle style) {
  const auto key = std::make_pair(style.size, style.bold);
  auto it = cached_.find(key);
  if (it == cached_.end()) it = cached_.emplace(key, metrics_(style)).first;
  return it->second;
}

}  // namespace rada
