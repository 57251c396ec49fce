#include "host/cli/FrameRecorder.h"

#include <fmt/format.h>

#include <regex>

#include "host/cli/FrameWriter.h"
#include "host/scenario/EndScreenReport.h"
#include "host/scenario/ScenarioRunner.h"
#include "loader/FieldReader.h"
#include "loader/Json.h"
#include "platform/scene/ContentSprite.h"
#include "platform/scene/Scene.h"
#include "render/Renderer.h"

namespace rada {

namespace {

// The end screen's score rises for a few seconds; its picture is taken once it has settled.
constexpr double kEndScreenSettle = 5.0;  // seconds

// "Kirikuaed (3)" -> "3-Kirikuaed"; characters a file name should not hold become "_".
std::string ArrivalName(const std::string& station) {
  std::string name = station, number;
  const auto open = station.rfind(" (");
  if (open != std::string::npos && station.back() == ')') {
    name = station.substr(0, open);
    number = station.substr(open + 2, station.size() - open - 3);
  }
  for (char& c : name) {
    if (c == '/' || c == ' ' || c == '\\') c = '_';
  }
  return number.empty() ? name : number + "-" + name;
}

// Placed AR content in the scene now (objects with a content picture, active).
size_t ContentShown(const Scene& scene) {
  size_t n = 0;
  for (const auto& o : scene.objects()) {
    if (o->activeInHierarchy() && !o->destroyPending() && o->GetComponent<ContentSprite>() != nullptr) ++n;
  }
  return n;
}

bool AtStation(ScenarioRunner& runner) {
  GameObject* gc = runner.scene().FindWithTag("GameController");
  Component* nav = gc != nullptr ? gc->GetComponentByTypeName("LocationNavigationHandler") : nullptr;
  if (nav == nullptr) return false;
  const auto at = FieldReader::Text(*nav, "currentlyAtLocation");
  return at && *at == "true";
}

// The names this recorder gives its files, "-2", "-3", ... for a repeat, and their temporary
// files: what an earlier run left in the folder.
bool FrameName(const std::string& name) {
  static const std::regex kNames(
      R"((frame-\d+|photo-\d+|end-screen|(arrival|picture|content)-.+)(-\d+)?\.png(\.tmp)?)");
  return std::regex_match(name, kNames);
}

}  // namespace

FrameRecorder::FrameRecorder(std::filesystem::path directory, double everySeconds)
    : directory_(std::move(directory)), every_(everySeconds) {
  if (!(every_ > 0))
    throw json::InputError(fmt::format("--every: expected a positive number of seconds, got {}", every_));
  std::error_code ec;
  // The folder itself is made; a missing parent is more likely a mistyped path than a wish.
  std::filesystem::create_directory(directory_, ec);
  if (ec || !std::filesystem::is_directory(directory_)) {
    throw json::InputError(directory_.string() + ": cannot make the frames folder" + (ec ? ": " + ec.message() : ""));
  }
  // No frame of an earlier run stays beside this run's. A link is removed, not what it points to.
  for (const auto& e : std::filesystem::directory_iterator(directory_, ec)) {
    const auto type = e.symlink_status(ec).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::symlink) continue;
    if (!FrameName(e.path().filename().string())) continue;
    if (!std::filesystem::remove(e.path(), ec)) {
      throw json::InputError(e.path().string() + ": cannot remove the frame an earlier run left" +
                             (ec ? ": " + ec.message() : ""));
    }
    ++removed_;
  }
  writer_ = std::make_unique<FrameWriter>(FrameWriter::DefaultThreads());
}

FrameRecorder::~FrameRecorder() = default;

void FrameRecorder::Attach(ScenarioRunner& runner) {
  runner.beforeFrame.Add([this](ScenarioRunner& r) { BeforeFrame(r); });
  runner.afterFrame.Add([this](ScenarioRunner& r) { AfterFrame(r); });
}

void FrameRecorder::BeforeFrame(ScenarioRunner& runner) {
  // The frame about to run ends at time() + frameTime().
  const double end = runner.time() + runner.frameTime();
  periodicDue_ = end + 1e-9 >= nextAt_;
  const bool endDue = endSeen_ && !endWritten_ && end + 1e-9 >= endAt_;
  if (periodicDue_ || arrivalDue_ || markerDue_ || contentDue_ || endDue) runner.device().capture.RequestFrame();
}

void FrameRecorder::AfterFrame(ScenarioRunner& runner) {
  SimCapture& capture = runner.device().capture;
  const bool drawn = capture.frameRequested();
  // A photo: the game read the frame drawn for it.
  if (capture.reads() != readsSeen_) {
    readsSeen_ = capture.reads();
    Write(runner, fmt::format("photo-{}", ++photos_));
  }
  if (drawn && arrivalDue_) {
    arrivalDue_ = false;
    Write(runner, "arrival-" + arrivalName_);
  }
  if (drawn && markerDue_) {
    markerDue_ = false;
    Write(runner, "picture-" + markerName_);
  }
  if (drawn && contentDue_) {
    contentDue_ = false;
    Write(runner, "content-" + ArrivalName(runner.CurrentStation()));
  }
  if (drawn && periodicDue_) {
    Write(runner, fmt::format("frame-{:04}", ++numbered_));
    nextAt_ += every_;
    // A long frame time can pass several marks at once; one picture stands for them.
    while (nextAt_ <= runner.time() + 1e-9) nextAt_ += every_;
  }
  if (drawn && endSeen_ && !endWritten_ && runner.time() + 1e-9 >= endAt_) {
    endWritten_ = true;
    Write(runner, "end-screen");
  }

  // What happened in this frame asks for a picture of the next one.
  const bool at = AtStation(runner);
  if (at && !wasAtStation_) {
    arrivalDue_ = true;
    arrivalName_ = ArrivalName(runner.CurrentStation());
  }
  wasAtStation_ = at;
  // A printed picture held up, and content placed: the next frame shows them.
  for (const auto& [name, pose] : runner.device().ar.pictures()) {
    if (!picturesShown_.contains(name)) {
      markerDue_ = true;
      markerName_ = name;
    }
  }
  picturesShown_.clear();
  for (const auto& [name, pose] : runner.device().ar.pictures()) picturesShown_.insert(name);
  const size_t content = ContentShown(runner.scene());
  if (content > contentShown_) contentDue_ = true;
  contentShown_ = content;
  if (!endSeen_) {
    if (ReadEndScreen(runner.scene())) {
      endSeen_ = true;
      endAt_ = runner.time() + kEndScreenSettle;
    }
  }
}

void FrameRecorder::Finish(ScenarioRunner& runner) {
  if (endSeen_ && !endWritten_ && runner.running()) {
    endWritten_ = true;
    runner.device().capture.Render(runner.scene(), runner.device().CameraViewNow(), runner.device().screen.width(),
                                   runner.device().screen.height());
    Write(runner, "end-screen");
  }
  writer_->Finish();
}

void FrameRecorder::Write(ScenarioRunner& runner, const std::string& name) {
  const Renderer* renderer = runner.device().capture.renderer();
  if (renderer == nullptr || !renderer->rendered()) return;
  // A second picture of one kind (content placed twice at a station) gets a name of its own.
  std::string unique = name;
  for (int n = 2; !names_.insert(unique).second; ++n) unique = fmt::format("{}-{}", name, n);
  std::filesystem::path path = directory_ / (unique + ".png");
  writer_->Push(renderer->LastFrameRows(), path);
  written_.push_back(std::move(path));
}

}  // namespace rada
