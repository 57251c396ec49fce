// The page's calls into the game (embind): a thin layer over WebGame, with lists handed over as
// JSON text. Built into rada-page.js only.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>

#include <nlohmann/json.hpp>

#include "platform/scene/Scene.h"
#include "web/PictureInput.h"
#include "web/WebGame.h"

// The page draws the frame (camera picture and HUD) and hands back its pixels: Module.readFrame
// (width, height) returns width x height x 4 bytes, or null when it cannot draw.
// The body is JavaScript.
// clang-format off
EM_JS(int, rada_page_read_frame, (int width, int height, uint8_t* rgba), {
  if (!Module.readFrame) return 0;
  const pixels = Module.readFrame(width, height);
  if (!pixels || pixels.length !== width * height * 4) return 0;
  HEAPU8.set(pixels, rgba);
  return 1;
});
// Texts are measured by the canvas, in the font the page draws them in (Module.fontFamily).
EM_JS(float, rada_page_text_width, (const char* text, int length, float size, int bold), {
  if (!Module.measureContext) {
    const canvas = typeof OffscreenCanvas !== "undefined" ? new OffscreenCanvas(1, 1) : document.createElement("canvas");
    Module.measureContext = canvas.getContext("2d");
  }
  const ctx = Module.measureContext;
  ctx.font = (bold ? "bold " : "") + size + "px " + JSON.stringify(Module.fontFamily || "DejaVu Sans");
  return ctx.measureText(UTF8ToString(text, length)).width;
});
EM_JS(float, rada_page_text_metric, (float size, int bold, int lineHeight), {
  if (!Module.measureContext) {
    const canvas = typeof OffscreenCanvas !== "undefined" ? new OffscreenCanvas(1, 1) : document.createElement("canvas");
    Module.measureContext = canvas.getContext("2d");
  }
  const ctx = Module.measureContext;
  ctx.font = (bold ? "bold " : "") + size + "px " + JSON.stringify(Module.fontFamily || "DejaVu Sans");
  const m = ctx.measureText("Hg");
  const ascent = m.fontBoundingBoxAscent || size * 0.8;
  const descent = m.fontBoundingBoxDescent || size * 0.2;
  return lineHeight ? ascent + descent : ascent;
});
// clang-format on

namespace {

class PageGame {
 public:
  PageGame(std::string scene, std::string data, std::string language, double seed)
      : game_(rada::WebGameOptions{scene, data, language, static_cast<uint64_t>(seed)}) {
    game_.capture.SetDrawFrame(
        [](int32_t w, int32_t h, uint8_t* rgba) { return rada_page_read_frame(w, h, rgba) != 0; });
    game_.textMeasure().Use(
        [](std::string_view run, rada::TextStyle style) {
          return rada_page_text_width(run.data(), static_cast<int>(run.size()), style.size, style.bold ? 1 : 0);
        },
        [](rada::TextStyle style) {
          return std::pair<float, float>(rada_page_text_metric(style.size, style.bold ? 1 : 0, 0),
                                         rada_page_text_metric(style.size, style.bold ? 1 : 0, 1));
        });
  }

  std::string start() { return game_.Start(); }
  void frame(double seconds) { game_.Frame(seconds); }
  void fastForward(double seconds) { game_.FastForward(seconds); }
  double time() const { return game_.time(); }
  void focus(bool hasFocus) { game_.Focus(hasFocus); }
  void quit() { game_.Quit(); }
  void setScreen(double w, double h, double ratio) { game_.SetScreen(w, h, ratio); }
  void setClock(int y, int mo, int d, int h, int mi, int s) {
    game_.clock.Set(rada::LocalDateTime{y, mo, d, h, mi, s});
  }

  void setLocationState(int state) {
    if (state >= 0 && state <= 3) game_.location.SetState(static_cast<rada::WebLocationState>(state));
  }
  bool setLocation(double lat, double lon, double accuracy, double timestamp) {
    return game_.location.SetFix(lat, lon, accuracy, timestamp);
  }
  bool setHeading(double degrees, double accuracy) { return game_.compass.SetHeading(degrees, accuracy); }
  bool setOrientation(double alpha, double beta, double gamma, double screenAngle) {
    return game_.ar.SetDeviceOrientation(alpha, beta, gamma, screenAngle);
  }
  bool pointer(int kind, int id, double x, double y) {
    if (kind < 0 || kind > 3) return false;
    return game_.input.Pointer(static_cast<rada::PointerKind>(kind), id, x, y);
  }
  // A devicemotion sample: acceleration including gravity (m/s², device axes) and its interval
  // (ms). True when it ended one of the player's steps.
  bool motion(double x, double y, double z, double intervalMs) { return game_.walker.Motion(x, y, z, intervalMs); }
  // The test panel's step: the player walks this many metres ahead.
  void stepForward(double metres) { game_.walker.Forward(static_cast<float>(metres)); }
  void wheel(double notches) { game_.input.Wheel(static_cast<float>(notches)); }
  int pendingInput() const { return static_cast<int>(game_.input.pending()); }

  std::string showPicture(std::string nameOrNumber) { return game_.ShowPicture(nameOrNumber); }
  // Seen by the picture detector: its pose in the camera's frame (metres; quaternion w, x, y, z).
  void pictureSeen(std::string name, double x, double y, double z, double qw, double qx, double qy, double qz) {
    game_.ar.SetPictureSeen(name, rada::CameraRelativePose{rada::Vec3(x, y, z), rada::Quat(qw, qx, qy, qz)});
  }
  void pictureLost(std::string name) { game_.ar.SetPictureLost(name); }
  void hideAllPictures() { game_.ar.LoseAllPictures(); }

  // The picture detector's side (web/src/detector.js): the pictures to learn, their bytes, and
  // each frame's findings.
  std::string referencePictures() {
    if (game_.scene() != nullptr) pictures_.Load(*game_.scene());
    return pictures_.PicturesJson();
  }
  emscripten::val pictureBytes(int index) {
    if (index < 0 || static_cast<size_t>(index) >= pictures_.pictures().size()) return emscripten::val::null();
    const std::vector<uint8_t>& bytes = pictures_.pictures()[static_cast<size_t>(index)].file->bytes;
    return emscripten::val(emscripten::typed_memory_view(bytes.size(), bytes.data()));
  }
  void setLostAfterFrames(int frames) { pictures_.SetLostAfterFrames(frames); }
  std::string picturesFound(std::string json) { return pictures_.FrameJson(json); }

  std::string takeLog() {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& l : game_.TakeLog())
      out.push_back({{"time", l.time}, {"level", std::string(1, l.level)}, {"line", l.line}});
    return Dump(out);
  }
  std::string takeSounds() {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& f : game_.TakeSounds()) out.push_back({{"file", f}, {"volume", 1}});
    return Dump(out);
  }
  std::string takeWrites() {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& w : game_.TakeWrites()) out.push_back({{"name", w.name}, {"deleted", w.deleted}});
    return Dump(out);
  }
  std::string takePhotos() {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& p : game_.TakePhotos()) out.push_back({{"album", p.album}, {"name", p.name}});
    return Dump(out);
  }
  std::string stationsJson() {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& s : game_.stations()) {
      out.push_back({{"name", s.name}, {"latitude", s.latitude}, {"longitude", s.longitude}});
    }
    return Dump(out);
  }
  std::string hudJson() { return Dump(game_.Hud()); }
  // Where the AR camera stands and looks (metres; unit vectors of its forward and up axes).
  std::string cameraJson() {
    const rada::Vec3 p = game_.ar.cameraPosition();
    const rada::Vec3 f = rada::Forward(game_.ar.cameraRotation());
    const rada::Vec3 u = rada::Up(game_.ar.cameraRotation());
    return Dump({{"position", {p.x, p.y, p.z}},
                 {"forward", {f.x, f.y, f.z}},
                 {"up", {u.x, u.y, u.z}},
                 {"surfaces", game_.ar.DetectedSurfaces()},
                 {"walking", game_.walker.walking()},
                 {"steps", game_.walker.steps()},
                 {"planeDetection", game_.ar.planeDetection()}});
  }
  // The frame's draw list, a view of the module's memory: read it before anything else runs.
  emscripten::val drawList() {
    const rada::DrawList& list = game_.Draw();
    return emscripten::val(emscripten::typed_memory_view(list.size(), list.data()));
  }

 private:
  // A text that is not UTF-8 (a designer's file) is replaced, never thrown at the page.
  static std::string Dump(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }

  rada::WebGame game_;
  rada::PictureInput pictures_{game_.ar};
};

}  // namespace

EMSCRIPTEN_BINDINGS(rada_page) {
  emscripten::class_<PageGame>("WebGame")
      .constructor<std::string, std::string, std::string, double>()
      .function("start", &PageGame::start)
      .function("frame", &PageGame::frame)
      .function("fastForward", &PageGame::fastForward)
      .function("time", &PageGame::time)
      .function("focus", &PageGame::focus)
      .function("quit", &PageGame::quit)
      .function("setScreen", &PageGame::setScreen)
      .function("setClock", &PageGame::setClock)
      .function("setLocationState", &PageGame::setLocationState)
      .function("setLocation", &PageGame::setLocation)
      .function("setHeading", &PageGame::setHeading)
      .function("setOrientation", &PageGame::setOrientation)
      .function("pointer", &PageGame::pointer)
      .function("motion", &PageGame::motion)
      .function("stepForward", &PageGame::stepForward)
      .function("wheel", &PageGame::wheel)
      .function("pendingInput", &PageGame::pendingInput)
      .function("showPicture", &PageGame::showPicture)
      .function("pictureSeen", &PageGame::pictureSeen)
      .function("pictureLost", &PageGame::pictureLost)
      .function("hideAllPictures", &PageGame::hideAllPictures)
      .function("referencePictures", &PageGame::referencePictures)
      .function("pictureBytes", &PageGame::pictureBytes)
      .function("setLostAfterFrames", &PageGame::setLostAfterFrames)
      .function("picturesFound", &PageGame::picturesFound)
      .function("takeLog", &PageGame::takeLog)
      .function("takeSounds", &PageGame::takeSounds)
      .function("takeWrites", &PageGame::takeWrites)
      .function("takePhotos", &PageGame::takePhotos)
      .function("stationsJson", &PageGame::stationsJson)
      .function("hudJson", &PageGame::hudJson)
      .function("cameraJson", &PageGame::cameraJson)
      .function("drawList", &PageGame::drawList);
}
