#pragma once
// Scene pictures as Cairo surfaces, made once per picture (and per tint) and kept while the
// picture lives.

#include <cairo.h>

#include <map>
#include <memory>
#include <tuple>

#include "platform/scene/Assets.h"
#include "platform/scene/Math.h"

namespace rada {

class SpriteCache {
 public:
  SpriteCache() = default;
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;
  ~SpriteCache();

  // The sprite's pixels multiplied by tint (red, green, blue; 1 each leaves them), or null for a
  // sprite without pixels. Owned by the cache.
  cairo_surface_t* Get(const AssetRef<Sprite>& sprite, Vec3 tint = Vec3(1, 1, 1));

 private:
  struct Entry {
    std::weak_ptr<Sprite> sprite;
    cairo_surface_t* surface = nullptr;
  };
  using Key = std::tuple<const Sprite*, float, float, float>;
  std::map<Key, Entry> entries_;
};

}  // namespace rada
