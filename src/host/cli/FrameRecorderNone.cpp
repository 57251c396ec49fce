// The frame recorder of a build without the renderer (WebAssembly): there is nothing to draw
// frames with, so making one fails with the reason; `rada play --frames` says so before the run.
#include <string>

#include "host/cli/FrameRecorder.h"
#include "host/device/SimCapture.h"
#include "loader/Json.h"

namespace rada {

// Never made in this build; complete only so that the recorder's pointer to it can be destroyed.
class FrameWriter {};

FrameRecorder::FrameRecorder(std::filesystem::path directory, double everySeconds)
    : directory_(std::move(directory)), every_(everySeconds) {
  throw json::InputError(directory_.string() + ": " + kNoRenderer);
}

FrameRecorder::~FrameRecorder() = default;

void FrameRecorder::Attach(ScenarioRunner&) {}

void FrameRecorder::Finish(ScenarioRunner&) {}

}  // namespace rada
