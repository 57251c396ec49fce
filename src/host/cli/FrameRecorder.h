#pragma once
// Frames as pictures: writes the screen of a run as PNG files into a folder.
//
// Every `every` seconds of simulated time a numbered frame (frame-0001.png, ...); besides, one
// when the player arrives at a station (arrival-3-Kirikuaed.png), holds up a printed picture
// (picture-Kirikuaed.png) and sees AR content placed (content-3-Kirikuaed.png), one
// for each photo the game takes (photo-1.png, the frame the photo was taken from) and one of the
// end screen (end-screen.png, once its score has risen). A name taken earlier in the run gets
// "-2", "-3", ... Frames an earlier run left in the folder (files named so) are removed first.
// Pictures are encoded and written on threads of their own (FrameWriter).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/device/Capture.h"

namespace rada {

class ScenarioRunner;
class FrameWriter;

class FrameRecorder {
 public:
  // Makes the folder (not its parents) when missing; throws json::InputError when it cannot, or when `every` is
  // not a positive number of seconds.
  FrameRecorder(std::filesystem::path directory, double everySeconds);
  ~FrameRecorder();

  // Frames of an earlier run removed from the folder at the start.
  int removed() const { return removed_; }

  // Hooks into the runner's frames (its beforeFrame and afterFrame).
  void Attach(ScenarioRunner& runner);
  // After the run: an end screen that is still to be written is written now, and every queued
  // picture is waited for. Throws json::InputError naming a file that could not be written and why.
  void Finish(ScenarioRunner& runner);

  // The files written (after Finish), in order.
  const std::vector<std::filesystem::path>& written() const { return written_; }

 private:
  void BeforeFrame(ScenarioRunner& runner);
  void AfterFrame(ScenarioRunner& runner);
  // Writes the frame just drawn as NAME.png.
  void Write(ScenarioRunner& runner, const std::string& name);

  std::filesystem::path directory_;
  double every_;
  double nextAt_ = 0;  // seconds of simulated time of the next numbered frame
  int numbered_ = 0;
  int photos_ = 0;
  int64_t readsSeen_ = 0;
  bool periodicDue_ = false;
  bool wasAtStation_ = false;
  bool arrivalDue_ = false;
  std::string arrivalName_;
  bool markerDue_ = false;
  std::string markerName_;
  std::set<std::string> picturesShown_;
  bool contentDue_ = false;
  size_t contentShown_ = 0;
  bool endSeen_ = false;
  bool endWritten_ = false;
  double endAt_ = 0;  // when to write the end screen
  std::vector<std::filesystem::path> written_;
  std::set<std::string> names_;
  int removed_ = 0;
  std::unique_ptr<FrameWriter> writer_;
};

}  // namespace rada
