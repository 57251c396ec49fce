/*
 * Describes the screen as the game sees it and models it with plain stored values. The setters
 * that only SimScreen has play the device's part, and the game's calls read the result at once.
 */
#pragma once
// The device screen: its size, the sleep setting and the on-screen keyboard.

#include <cstdint>

namespace rada {

// Sleep timeouts: seconds, or one of these.
inline constexpr int32_t kNeverSleep = -1;
inline constexpr int32_t kSystemSleepSetting = -2;

class IScreen {
 public:
  // The leading :: reaches the namespace constant; the bare name here would mean this member
  // itself.
  static constexpr int32_t kNeverSleep = ::rada::kNeverSleep;

  virtual ~IScreen() = default;
  virtual int32_t width() const = 0;   // pixels
  virtual int32_t height() const = 0;  // pixels
  virtual int32_t sleepTimeout() const = 0;
  virtual void SetSleepTimeout(int32_t timeout) = 0;
  virtual bool keyboardVisible() const = 0;
};

class SimScreen : public IScreen {
 public:
  SimScreen() = default;
  SimScreen(int32_t width, int32_t height) : width_(width), height_(height) {}

  int32_t width() const override { return width_; }
  int32_t height() const override { return height_; }
  int32_t sleepTimeout() const override { return sleepTimeout_; }
  // Only records the value, negative constants included; no timer runs here.
  void SetSleepTimeout(int32_t timeout) override { sleepTimeout_ = timeout; }
  bool keyboardVisible() const override { return keyboardVisible_; }

  void SetSize(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
  }
  void SetKeyboardVisible(bool visible) { keyboardVisible_ = visible; }

 private:
  int32_t width_ = 1080;
  int32_t height_ = 2340;
  // Until something sets a timeout, the system's own setting applies.
  int32_t sleepTimeout_ = kSystemSleepSetting;
  bool keyboardVisible_ = false;
};

}  // namespace rada
