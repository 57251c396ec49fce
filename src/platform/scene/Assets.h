#pragma once
// Assets that scene files name: pictures, audio clips, animation clips and raw text assets.
// Assets are shared by reference; every field that names one holds an AssetRef.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rada {

struct Asset {
  virtual ~Asset() = default;
  std::string name;
};

// A picture (PNG or JPEG file); pixels are RGBA8, row 0 at the top.
struct Sprite : Asset {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::string path;  // where it was loaded from, for messages
};

struct AudioClip : Asset {
  float length = 0;  // seconds
  std::string path;  // the sound file it was read from; empty for a placeholder without one
};

enum class WrapMode : int32_t { Default = 0, Once = 1, Loop = 2, PingPong = 3, ClampForever = 4 };

struct AnimationClip : Asset {
  float length = 0;  // seconds
  WrapMode wrapMode = WrapMode::Default;
};

// Raw bytes of a file (a reference picture's PNG or JPEG file, for instance).
struct TextAsset : Asset {
  std::vector<uint8_t> bytes;
  std::string path;
  // Why the bytes do not decode as a PNG or JPEG picture ("corrupt PNG data: ..."), as the scene
  // loader found; empty when they do, or when no loader looked.
  std::string pictureError;
};

template <class T>
using AssetRef = std::shared_ptr<T>;

}  // namespace rada
