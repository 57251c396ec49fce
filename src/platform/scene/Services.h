#pragma once
// The device services the game reaches through its scene. Each is an interface of its own
// header in platform/; the host's simulated device (or a phone build) fills these slots.
// A slot left empty means the device has no such service.

namespace rada {

class ILocationService;
class ICompassService;
class IARService;
class IInput;
class IScreen;
class IStorage;
class ICapture;
class IGallery;
class ICulture;
class IClock;

struct Services {
  ILocationService* location = nullptr;
  ICompassService* compass = nullptr;
  IARService* ar = nullptr;
  IInput* input = nullptr;
  IScreen* screen = nullptr;
  IStorage* storage = nullptr;
  ICapture* capture = nullptr;
  IGallery* gallery = nullptr;
  ICulture* culture = nullptr;
  IClock* clock = nullptr;
};

}  // namespace rada
