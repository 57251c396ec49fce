/*
 * Puts the run options on a subcommand and turns what was typed into a ResolvedRun. The work has
 * two stages: while CLI11 parses, the validators refuse malformed numbers and the values land in a
 * RunArguments; afterwards ResolveRun looks at the file system, the clock text, the culture data
 * and the screen size, fills in the defaults that depend on them, and throws UsageError at the
 * first value it cannot use. Making the temporary data folder is the last step that can fail, so a
 * refused option leaves no folder behind.
 */
#include "host/cli/RunArguments.h"

#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "host/cli/Cli.h"
#include "host/cli/Suggest.h"
#include "host/device/TempFolder.h"
#include "platform/Compat.h"
#include "platform/device/Clock.h"
#include "platform/device/CultureData.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The absolute path of the script node runs (rada.js); 0 when there is none (a browser).
// clang-format off
EM_JS(int, rada_program_path, (char* out, int size), {
  if (typeof process === "undefined" || !process.argv || process.argv.length < 2) return 0;
  return stringToUTF8(require("path").resolve(process.argv[1]), out, size);
});
// clang-format on
#endif

namespace rada {

namespace {

namespace fs = std::filesystem;

// Checks that an option's value is a whole number from `min` to `max` before CLI11 converts it,
// so that "abc" is reported as not a number rather than as out of range.
template <class T>
CLI::Validator WholeNumber(T min, T max) {
  // Built once and captured by value, because the validator outlives this call and uses the text
  // in its messages.
  const std::string range = std::to_string(min) + " to " + std::to_string(max);
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        // An empty return text means the value is accepted; CLI11 shows anything else as the
        // error.
        T value{};
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Tested before the general failure: for an int, "99999999999" is a number but too large,
        // so the message gives the range. For an unsigned T, "-1" does not parse at all and is
        // reported as not a number.
        if (ec == std::errc::result_out_of_range) return "\"" + text + "\" is not from " + range;
        // from_chars stops at the first character it cannot use, so "30fps" yields 30 with `end`
        // at the "f"; comparing `end` with the end of the text refuses such leftovers.
        if (ec != std::errc() || end != text.data() + text.size()) return "\"" + text + "\" is not a number";
        if (value < min || value > max) return "\"" + text + "\" is not from " + range;
        return "";
      },
      "INT in " + range);
}

// "rada: --log /a/b/log.txt: the folder /a/b does not exist": a file is written into a folder
// that is there; a mistyped path is not made.
void NeedParentFolder(const std::string& option, const std::string& path) {
  // An empty path is an option that was not given.
  if (path.empty() || path == "-") return;
  const fs::path parent = fs::path(path).parent_path();
  std::error_code ec;
  // A bare name such as "log.txt" has no parent and goes into the current folder. The error_code
  // overload makes a folder that cannot be examined count as missing instead of throwing a
  // filesystem_error past the UsageError handlers.
  if (parent.empty() || fs::is_directory(parent, ec)) return;
  throw UsageError(option + " " + path + ": the folder " + parent.string() + " does not exist");
}

// Failure to make the folder becomes a UsageError, so that callers report it like a wrong option,
// with the option that gets round it.
fs::path FreshDataDir() {
  try {
    return MakeTempFolder("rada-play-");
  } catch (const std::runtime_error& e) {
    throw UsageError(std::string(e.what()) + "; give --data-dir");
  }
}

}  // namespace

CLI::Validator PositiveSeconds() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        double value = 0;
        const auto [end, ec] = FromChars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size()) return "\"" + text + "\" is not a number";
        // The comparison is negated so that NaN, for which every ordering test is false, is
        // refused too; infinity passes it and is caught by isfinite.
        if (!(value > 0) || !std::isfinite(value)) return "must be a positive number of seconds, got " + text;
        return "";
      },
      "SECONDS");
}

void CheckOutputPath(const std::string& option, const std::string& path) { NeedParentFolder(option, path); }

// Looks for the demo scene relative to the program and not to the current folder. The result is
// empty when the program's path is unknown or neither data folder holds the scene; ResolveRun
// turns that into a request for --scene.
fs::path DefaultSceneDir() {
  std::error_code ec;
#ifdef __EMSCRIPTEN__
  // Under node the process is node itself: the program is the script it runs.
  char path[4096];
  if (rada_program_path(path, sizeof path) <= 0) return {};
  const fs::path exe = path;
#else
  // The kernel's link to the running executable, so the result does not depend on how the program
  // was called or on PATH.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
#endif
  const fs::path bin = exe.parent_path();
  // The order matters: the configured data folder wins over share/rada beside the program when
  // both hold the scene.
  for (const fs::path& data : {bin / RADA_DATA_FROM_BINDIR, bin / "share" / "rada"}) {
    const fs::path candidate = data / "scenes" / "village";
    if (fs::exists(candidate / "scene.json", ec)) return candidate.lexically_normal();
  }
  return {};
}

// CLI11 keeps references to the fields of `args` and writes to them while parsing, so `args` must
// outlive the parse. capture_default_str copies the value a field holds now into the help, so the
// defaults in RunArguments have to be in place before this call.
void AddRunOptions(CLI::App& command, RunArguments& args) {
  command.add_option("--scene", args.scene, "Scene folder (with scene.json) or scene file; default: the demo tour")
      ->type_name("DIR");
  command.add_option("--scenario", args.scenario, "Scenario file; default: demo.scenario.json of the scene")
      ->type_name("FILE");
  command
      .add_option("--data-dir", args.dataDir,
                  "Persistent data folder (store.json); default: a fresh temporary folder, printed at the start and "
                  "removed at the end unless it holds a save to resume")
      ->type_name("DIR");
  command.add_option("--log", args.log, "Write every debug-log line to FILE as SECONDS<TAB>LEVEL<TAB>TEXT")
      ->type_name("FILE");
  command.add_option("--fps", args.fps, "Frames per second of simulated time (1 to 1000)")
      ->check(WholeNumber<int>(1, 1000))
      ->capture_default_str();
  command.add_option("--culture", args.culture, "The phone's culture, such as et-EE or en-US")
      ->type_name("NAME")
      ->capture_default_str();
  command.add_option("--seed", args.seed, "Seed of the random source")
      ->check(WholeNumber<uint64_t>(0, UINT64_MAX))
      ->capture_default_str();
  // default_str only sets the help text: args.clock stays empty when the option is absent, and
  // ResolveRun then leaves the clock in RunOptions alone.
  command.add_option("--clock", args.clock, "The phone's local date and time at the start, as YYYY-MM-DDTHH:MM:SS")
      ->type_name("TIME")
      ->default_str(SimClock::Format(SimClock::kDefaultStart));
  // Has no check here; ResolveRun parses it and reports a bad size.
  command.add_option("--screen", args.screen, "The phone's screen in pixels, as WIDTHxHEIGHT (default: 1080x2340)")
      ->type_name("WxH");
  command
      .add_option("--max-time", args.maxTime,
                  "Seconds of simulated time the run may take before it fails (default: 86400, one day)")
      ->check(PositiveSeconds());
}

std::vector<std::string> KnownCultures() { return culture::KnownCultures(); }

// Splits at the first "x" or "X" and needs plain digits on both sides: "1170x2532" gives 1170 and
// 2532, while "10x20x30" fails because the second side is "20x30". Width and height are left
// untouched on failure.
bool ParseScreenSize(const std::string& text, int32_t& width, int32_t& height, std::string& error) {
  constexpr int32_t kMaxSide = 16384;  // pixels: a canvas larger than this is no phone's
  const size_t x = text.find_first_of("xX");
  auto side = [&](std::string_view digits, int32_t& out) {
    // Five digits are enough for 16384 and keep `v` at 99999 or less, so the sum below cannot
    // overflow.
    if (digits.empty() || digits.size() > 5) return false;
    int32_t v = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    if (v < 1 || v > kMaxSide) return false;
    out = v;
    return true;
  };
  int32_t w = 0, h = 0;
  // The npos test has to come first: npos + 1 wraps to 0, and the second side would then be the
  // whole text.
  if (x == std::string::npos || !side(std::string_view(text).substr(0, x), w) ||
      !side(std::string_view(text).substr(x + 1), h)) {
    error = "must be WIDTHxHEIGHT in pixels, each 1 to " + std::to_string(kMaxSide) + ", such as 1170x2532";
    return false;
  }
  width = w;
  height = h;
  return true;
}

// The checks run in a fixed order and the first failure is the one reported. RunOptions keeps its
// own clock and screen size when those options are empty.
ResolvedRun ResolveRun(const RunArguments& args) {
  ResolvedRun run;
  RunOptions& o = run.options;
  std::error_code ec;
  if (args.scene.empty()) {
    o.scene = DefaultSceneDir();
    if (o.scene.empty())
      throw UsageError("the demo tour is not in share/rada/scenes next to the program; give --scene");
  } else {
    o.scene = args.scene;
    if (!fs::exists(o.scene, ec)) {
      // A scene is a folder, or its scene.json named directly.
      const bool file = o.scene.extension() == ".json";
      throw UsageError("--scene " + args.scene + ": the scene " + (file ? "file" : "folder") + " does not exist");
    }
  }
  // For "tour/scene.json" this is "tour". For a bare "scene.json" it is empty, and the default
  // scenario is then looked for in the current folder.
  run.sceneDirectory = fs::is_directory(o.scene, ec) ? o.scene : o.scene.parent_path();
  // Whether the scenario file exists is not checked here; that shows when the caller loads it.
  run.scenarioFile = args.scenario.empty() ? run.sceneDirectory / "demo.scenario.json" : fs::path(args.scenario);
  if (!args.clock.empty()) {
    std::string error;
    const auto clock = SimClock::Parse(args.clock, error);
    if (!clock) throw UsageError("--clock: " + error);
    o.clock = *clock;
  }

  // The whole list only for a culture it lacks, to suggest names: Intl's takes a while to make.
  if (!culture::IsKnownCulture(args.culture)) {
    const std::vector<std::string> cultures = KnownCultures();
    // Short names tie easily: "ex" allows one edit, which reaches many two-letter names, and the
    // limit of five keeps the message readable.
    std::string near = DidYouMean(args.culture, cultures, 5);
    if (near.empty())
      near = "; cultures are named as et-EE, en-US or de (" + std::to_string(cultures.size()) + " known)";
    throw UsageError("--culture " + args.culture + ": unknown culture" + near);
  }
  NeedParentFolder("--log", args.log);
  if (!args.screen.empty()) {
    std::string error;
    if (!ParseScreenSize(args.screen, o.screenWidth, o.screenHeight, error))
      throw UsageError("--screen " + args.screen + ": " + error);
  }

  // Stays below every check that throws, since nothing here would remove the folder again. The
  // flag tells the caller that the folder belongs to this run and is the caller's to remove.
  if (args.dataDir.empty()) {
    o.dataDirectory = FreshDataDir();
    run.freshDataDirectory = true;
  } else {
    o.dataDirectory = args.dataDir;
  }
  o.logFile = args.log;
  o.fps = args.fps;
  o.seed = args.seed;
  o.culture = args.culture;
  o.maxTime = args.maxTime;
  return run;
}

}  // namespace rada
