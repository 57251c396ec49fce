/*
 * Runs a tour for the page: owns the services a scene works with, loads the scene, steps it, and
 * hands back what there is to draw, play, log and save. Start has to succeed before Frame does
 * anything. Each Frame walks the body, finds contacts, delivers touches and ticks the scene; Draw
 * then turns the result into a draw list. Log lines and sounds arrive through sinks while the
 * scene loads and runs, and wait in queues until the page takes them.
 */
#include "web/WebGame.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "ar/ARImageDetectionManager.h"
#include "host/scenario/Hud.h"
#include "platform/device/CultureData.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "tour/GameEventHandler.h"
#include "tour/Registration.h"

namespace rada {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // Through unsigned char, because std::tolower is undefined for the negative values a plain char
  // can hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

const ComponentRegistry& Registry() {
  // The components are registered before the loader is handed the registry in the constructor's
  // initialiser list.
  RegisterAllComponents();
  return ComponentRegistry::Global();
}

}  // namespace

// Members are initialised in the order the class declares them, not the order of this list. The
// storage, gallery and culture read the parameter, so they have to be declared ahead of options_,
// which moves it away.
WebGame::WebGame(WebGameOptions options)
    : storage(options.dataDirectory.string()),
      gallery(options.dataDirectory),
      culture(CultureFor(options.language)),
      options_(std::move(options)),
      loader_(Registry()) {
  // The phone's camera video lies under the canvas; pictures are fetched relative to the tour.
  builder_.options.cameraPicture = false;
  // The scene option may name a folder or a file in it; both lead to the same folder.
  const fs::path folder = fs::is_directory(options_.scene) ? options_.scene : options_.scene.parent_path();
  builder_.options.assetRoot = folder.lexically_normal().generic_string();
  // An empty root stays empty: a slash alone would point at the root of the file system. Otherwise
  // "tours/old/../rada" ends up as "tours/rada/".
  if (!builder_.options.assetRoot.empty() && builder_.options.assetRoot.back() != '/')
    builder_.options.assetRoot += '/';
}

// The list returned is the game's own and is rebuilt by the next call, so a caller that keeps it
// longer must copy it.
const DrawList& WebGame::Draw() {
  view_.position = ar.cameraPosition();
  view_.rotation = ar.cameraRotation();
  view_.fieldOfView = ar.fieldOfView();
  view_.surfaces = ar.DetectedSurfaces();
  // A game that quit shows its last frame: its scene is being torn down.
  if (running()) builder_.Build(*scene_, view_, screen.width(), screen.height(), drawList_);
  return drawList_;
}

WebGame::~WebGame() {
  // The scene's components reach the services above while they are torn down.
  scene_.reset();
}

// Tries the whole tag without regard to case, then the first known culture with the same language
// part, then falls back to Estonian.
std::string WebGame::CultureFor(std::string_view language) {
  const std::string wanted = Lower(language);
  const std::vector<std::string> known = culture::KnownCultures();
  for (const std::string& k : known) {
    if (Lower(k) == wanted) return k;
  }
  // A tag without a hyphen has no end to find, and substr then keeps all of it: "en" stays "en",
  // "en-AU" becomes "en". An empty tag matches nothing and gets the fallback.
  const std::string prefix = wanted.substr(0, wanted.find('-'));
  if (!prefix.empty()) {
    for (const std::string& k : known) {
      if (Lower(k).substr(0, Lower(k).find('-')) == prefix) return k;
    }
  }
  return "et-EE";
}

// Called before the scene file is read, so that lines logged while loading reach the page too. The
// scene gets plain pointers to this object's members and must be gone before they are.
void WebGame::Attach(Scene& scene) {
  scene.random().Seed(options_.seed);
  scene.SetPersistentDataPath(storage.persistentDataPath());
  Services& s = scene.services();
  s.location = &location;
  s.compass = &compass;
  s.ar = &ar;
  s.input = &input;
  s.screen = &screen;
  s.storage = &storage;
  s.capture = &capture;
  s.gallery = &gallery;
  s.culture = &culture;
  s.clock = &clock;
  ar.Attach(scene);
  // Drawn for a capture only: the page draws every display frame itself.
  scene.SetRenderHook([this, &scene] {
    // Drawing and reading back a whole screen is spent only on frames where something waits for
    // the frame's end.
    if (scene.endOfFrameWaiting()) capture.Render(screen.width(), screen.height());
  });
  scene.log().AddSink([this](const LogLine& line) {
    log_.push_back(LogEntry{line.time, LogLevelLetter(line.level), line.text});
  });
  scene.trace().SetKeepHistory(false);
  scene.trace().AddSink([this](const LogLine& line) { OnTrace(line); });
}

std::string WebGame::Start() {
  // The old scene goes first, while the services are free of the new one. The new scene stays
  // local until it has loaded, so a failure leaves scene_ null and running() false.
  scene_.reset();
  stations_.clear();
  auto scene = std::make_unique<Scene>();
  Attach(*scene);
  try {
    loader_.LoadFile(*scene, options_.scene);
  } catch (const json::InputError& e) {
    return e.what();
  } catch (const std::exception& e) {
    // Input errors are returned as they are; other exceptions get the scene's path put in front.
    return options_.scene.string() + ": " + e.what();
  }
  scene_ = std::move(scene);
  for (const auto& o : scene_->objects()) {
    const GameEventHandler* h = o->GetComponent<GameEventHandler>();
    // The first object with this component supplies the whole station list; the break below ends
    // the search. A station's place in the list is the number ShowPicture takes.
    if (h == nullptr) continue;
    for (const LocationAR& l : h->_locationMap) {
      Station s;
      s.name = ToString(l.location.locationSelection);
      // The last coordinate pair is used, x as latitude and y as longitude. A location without any
      // keeps the Station's default values.
      if (l.location.coordinates && !l.location.coordinates->empty()) {
        s.latitude = l.location.coordinates->back().x;
        s.longitude = l.location.coordinates->back().y;
      }
      stations_.push_back(std::move(s));
    }
    break;
  }
  // SetScreen can fit cameras only when there is a scene, so a size set before Start is applied
  // here.
  FitCamerasToScreen(*scene_, screen.width(), screen.height());
  scene_->FinishLoading();
  return "";
}

bool WebGame::running() const { return scene_ != nullptr && !scene_->quit(); }

double WebGame::time() const { return scene_ != nullptr ? scene_->time() : 0.0; }

// The order matters: movement and contacts come first, touches are read between the input's
// BeginFrame and EndFrame, and the tick comes last so that the scene runs with all of them
// delivered.
void WebGame::Frame(double seconds) {
  if (!running()) return;
  float dt = kFixedFrameTime;
  // Zero, negative or non-finite times step by the fixed frame time. Long ones are cut to
  // kMaxFrameTime, so a page that was suspended does not leap ahead on its return.
  if (std::isfinite(seconds) && seconds > 0) dt = static_cast<float>(std::min<double>(seconds, kMaxFrameTime));
  input.BeginFrame();
  // The body walks before the contacts are found, as the desktop's player moves before its frame.
  walker.Frame(dt);
  contacts_.Step(*scene_);
  for (int32_t i = 0; i < input.touchCount(); ++i) {
    const Touch t = input.GetTouch(i);
    walker.Touched(*scene_, t, screen.width(), screen.height());
    switch (t.phase) {
      case TouchPhase::Began:
        pointer_.Down(*scene_, t.fingerId, t.position);
        break;
      case TouchPhase::Moved:
        pointer_.Move(*scene_, t.fingerId, t.position);
        break;
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended:
      // A cancelled touch is let go like an ended one, so the pointer does not keep a finger that
      // is no longer there.
      case TouchPhase::Canceled:
        pointer_.Up(*scene_, t.fingerId, t.position);
        break;
    }
  }
  scene_->Tick(dt);
  input.EndFrame();
}

void WebGame::FastForward(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return;
  // Part of a frame counts as a whole one, but the small subtraction keeps rounding noise from
  // adding another: a quotient of 60.0000003 gives 60 frames, 60.4 gives 61.
  const auto frames = static_cast<int64_t>(std::ceil(seconds / kFixedFrameTime - 1e-6));
  // Asked before each frame, because the game may quit on the way.
  for (int64_t i = 0; i < frames && running(); ++i) Frame(kFixedFrameTime);
}

void WebGame::Quit() {
  if (running()) scene_->Quit();
}

void WebGame::Focus(bool hasFocus) {
  if (running()) scene_->PostFocus(hasFocus);
}

void WebGame::SetScreen(double cssWidth, double cssHeight, double pixelRatio) {
  const double ratio = std::isfinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1;
  const auto pixels = [ratio](double css) {
    // 390 CSS pixels at a ratio of 3 make 1170. The cap is applied before rounding, so the result
    // fits an int32_t; a side that is not a positive number reads as 1 pixel.
    return std::isfinite(css) && css > 0 ? static_cast<int32_t>(std::lround(std::min(css * ratio, 16384.0))) : 1;
  };
  screen.SetSize(pixels(cssWidth), pixels(cssHeight));
  input.SetScreen(cssWidth, cssHeight, ratio);
  if (scene_ != nullptr) FitCamerasToScreen(*scene_, screen.width(), screen.height());
}

std::vector<WebGame::LogEntry> WebGame::TakeLog() {
  std::vector<LogEntry> out;
  // The swap empties the queue as it hands it over, so each entry is taken once.
  out.swap(log_);
  return out;
}

std::vector<std::string> WebGame::TakeSounds() {
  std::vector<std::string> out;
  out.swap(sounds_);
  return out;
}

void WebGame::OnTrace(const LogLine& line) {
  // "audio OBJECT: play CLIP (1.25 s)": the clip's file is what the page plays.
  constexpr std::string_view kPlay = ": play ";
  const std::string& t = line.text;
  if (!t.starts_with("audio ")) return;
  const size_t play = t.find(kPlay);
  // Searched from the end, so a clip name may hold " (" itself: "audio Door: play bell (long)
  // (1.25 s)" gives "bell (long)".
  const size_t length = t.rfind(" (");
  if (play == std::string::npos || length == std::string::npos || length < play + kPlay.size()) return;
  const std::string name = t.substr(play + kPlay.size(), length - play - kPlay.size());
  // The cast gives null both for a name the loader does not find and for an asset that is no audio
  // clip; neither is queued.
  const auto clip = std::dynamic_pointer_cast<AudioClip>(loader_.FindAsset("audio", name));
  if (!clip || clip->path.empty()) return;
  const std::filesystem::path folder =
      std::filesystem::is_directory(options_.scene) ? options_.scene : options_.scene.parent_path();
  // Relative to the tour's folder: "tours/rada/audio/bell.mp3" under "tours/rada" becomes
  // "audio/bell.mp3".
  sounds_.push_back(std::filesystem::path(clip->path).lexically_relative(folder).generic_string());
}

std::vector<WebGame::Photo> WebGame::TakePhotos() {
  std::vector<Photo> out;
  const auto& saved = gallery.saved();
  // The gallery's list is left whole; photosTaken_ remembers across calls how far it has been
  // handed out.
  for (; photosTaken_ < saved.size(); ++photosTaken_) {
    const std::string& p = saved[photosTaken_];
    const size_t slash = p.find('/');
    // Split at the first slash: "Rada/a.png" gives "Rada" and "a.png". Without a slash, npos + 1
    // wraps to 0 and both parts are the whole string.
    out.push_back(Photo{p.substr(0, slash), p.substr(slash + 1)});
  }
  return out;
}

std::vector<std::string> WebGame::Hud() {
  if (!running()) return {};
  return Hud::VisibleTexts(*scene_);
}

std::vector<std::string> WebGame::PictureNames() const {
  std::vector<std::string> names;
  if (scene_ == nullptr) return names;
  for (const auto& o : scene_->objects()) {
    if (const ARImageDetectionManager* m = o->GetComponent<ARImageDetectionManager>()) {
      // Lists entries whether or not their picture file decodes, unlike PictureInput::Load, so
      // these too can be shown by name.
      for (const auto& image : m->_images) names.push_back(image._name);
    }
  }
  return names;
}

std::string WebGame::ShowPicture(const std::string& nameOrNumber) {
  if (!running()) return "the game is not running";
  const std::vector<std::string> names = PictureNames();
  std::string name = nameOrNumber;
  // A name made only of digits is read as a station number, even if a picture is called that.
  const bool number = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
  if (number) {
    // More than six digits become a number just past the list, so std::stoul never meets one it
    // would throw on.
    const size_t n = name.size() > 6 ? stations_.size() + 1 : std::stoul(name);
    // Number 0 is the start and shows the tour's first picture. With four stations, 1 to 3 are
    // looked up by index and 4 is refused.
    if (n == 0 && !names.empty()) {
      name = names.front();
    } else if (n >= 1 && n < stations_.size()) {
      name = stations_[n].name;
    } else {
      return "there is no station " + nameOrNumber + "; the tour's are 0 (the start) to " +
             std::to_string(stations_.empty() ? 0 : stations_.size() - 1);
    }
  }
  // Station names pass through this check too: a station without a picture of the same name is
  // answered with the list of known pictures.
  if (std::find(names.begin(), names.end(), name) == names.end()) {
    std::string known;
    for (const std::string& n : names) known += (known.empty() ? "\"" : ", \"") + n + "\"";
    return "the tour has no picture \"" + name + "\"" + (known.empty() ? "" : "; its pictures are " + known);
  }
  ar.SetPictureSeen(name);
  return "";
}

}  // namespace rada
