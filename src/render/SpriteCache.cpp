/*
 * Converts sprites to premultiplied Cairo surfaces and keeps each result under the sprite's
 * address and tint. Get turns away sprites with too few pixels, returns a stored surface if its
 * weak reference still leads to the same sprite, and otherwise builds and stores a new one. A
 * surface is destroyed when its entry is found stale, or with the cache.
 */
#include "render/SpriteCache.h"

#include <cstring>

namespace rada {

SpriteCache::~SpriteCache() {
  for (auto& [key, e] : entries_) cairo_surface_destroy(e.surface);
}

cairo_surface_t* SpriteCache::Get(const AssetRef<Sprite>& sprite, Vec3 tint) {
  if (!sprite || sprite->width <= 0 || sprite->height <= 0 ||
      sprite->pixels.size() < static_cast<size_t>(sprite->width) * static_cast<size_t>(sprite->height) * 4) {
    return nullptr;
  }
  const Key key{sprite.get(), tint.r, tint.g, tint.b};
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    // A picture freed and another made at the same address is a new picture.
    if (it->second.sprite.lock() == sprite) return it->second.surface;
    cairo_surface_destroy(it->second.surface);
    entries_.erase(it);
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sprite->width, sprite->height);
  // Cairo asks for a flush before its pixels are written directly and for mark_dirty afterwards.
  cairo_surface_flush(s);
  uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const float tr = glm::clamp(tint.r, 0.0f, 1.0f), tg = glm::clamp(tint.g, 0.0f, 1.0f),
              tb = glm::clamp(tint.b, 0.0f, 1.0f);
  for (int y = 0; y < sprite->height; ++y) {
    const uint8_t* src = sprite->pixels.data() + static_cast<size_t>(y) * sprite->width * 4;
    auto* dst = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < sprite->width; ++x) {
      const uint32_t a = src[x * 4 + 3];
      // Cairo keeps colours multiplied by alpha.
      const auto r = static_cast<uint32_t>(src[x * 4 + 0] * tr * a / 255.0f + 0.5f);
      // Adding 0.5 rounds to the nearest value: 201 at tint 1 and alpha 128 is 100.89 and is
      // stored as 101.
      const auto g = static_cast<uint32_t>(src[x * 4 + 1] * tg * a / 255.0f + 0.5f);
      const auto b = static_cast<uint32_t>(src[x * 4 + 2] * tb * a / 255.0f + 0.5f);
      dst[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
  entries_[key] = Entry{sprite, s};
  return s;
}

}  // namespace rada
