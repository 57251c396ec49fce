// The scenario steps of the host itself: time, the log, the HUD, the data folder and the
// application's life (wait, until, press, expect, focus, quit, start, save).

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "loader/Json.h"
#include "host/scenario/FieldPath.h"
#include "host/scenario/Hud.h"
#include "host/scenario/ScenarioSteps.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

namespace rada {

namespace {

using json::Value;

// A tolerance for sums of frame times meeting a number of seconds.
constexpr double kTimeEpsilon = 1e-6;
// Used when an "until" step names no timeout.
constexpr double kDefaultTimeout = 30;  // seconds
// How closely a number must match a field's when the step gives no "within": 32-bit floats
// carry about seven digits.
constexpr double kFieldTolerance = 1e-5;

using json::Quoted;

// Stream formatting drops trailing zeros, so messages say 30 or 0.5 where std::to_string would
// give 30.000000.
std::string Seconds(double s) {
  std::ostringstream out;
  out << s;
  return out.str();
}

// The negated comparison also refuses NaN. Zero is allowed: a wait of 0 ends on its first tick,
// and a timeout of 0 gives the condition a single look.
double ReadSeconds(const Value& v, std::string_view what) {
  const double s = v.AsNumber();
  if (!(s >= 0) || s > 1e7) v.Fail(std::string(what) + " must be 0 or more seconds, got " + v.ToText());
  return s;
}

// A path inside the data folder; absolute paths and ".." would reach outside it.
std::string ReadDataPath(const Value& v) {
  // Judges only the written path, without touching the disk. Links that lead elsewhere can be seen
  // only when the step runs, and CheckFile deals with them.
  const std::string& p = v.AsString();
  const std::filesystem::path path(p);
  if (p.empty() || path.is_absolute()) v.Fail("expected a file name inside the data folder, got " + Quoted(p));
  // Compares whole path parts, so "a..b.txt" is accepted, while "saves/../x.txt" is refused even
  // though it would end up inside the folder.
  for (const auto& part : path) {
    if (part == "..") v.Fail("a file name may not leave the data folder, got " + Quoted(p));
  }
  return p;
}

// Which log lines a step looks for.
struct LogMatch {
  std::string text;
  bool contains = false;  // a part of a line rather than the whole line

  // Both forms are case-sensitive. With contains unset, "saved" does not match the line "game
  // saved"; with it set, it does.
  bool Matches(const std::string& line) const { return contains ? line.find(text) != std::string::npos : line == text; }
  // "log line \"X\"" or "log line containing \"X\"".
  std::string Noun() const { return (contains ? "log line containing " : "log line ") + Quoted(text); }
};

// Gives failure messages some context: what the application wrote last is often the best hint at
// why the awaited line is absent.
std::string LastLine(Scene& scene) {
  const auto& lines = scene.log().lines();
  return lines.empty() ? "the log is empty" : "the last line was " + Quoted(lines.back().text);
}

// ---- wait ----

class WaitStep final : public ScenarioStep {
 public:
  explicit WaitStep(double seconds) : seconds_(seconds) {}
  bool Tick(Session& s) override {
    // Counting begins at the first tick and not at construction, because the step is built before
    // its turn comes. The negative value marks a start not yet taken, which relies on session time
    // being 0 or more.
    if (start_ < 0) start_ = s.time();
    // Ten frames of 0.1 s add up to 0.9999999999999999 in doubles; without the tolerance a wait of
    // 1 s would need an eleventh frame.
    return s.time() - start_ + kTimeEpsilon >= seconds_;
  }

 private:
  double seconds_;
  double start_ = -1;
};

// ---- until ----

class UntilStep final : public ScenarioStep {
 public:
  enum class Kind { Log, Shown, Hidden };
  // The log match matters only to Kind::Log and the element only to the other two; MakeUntil
  // leaves the unused one empty.
  UntilStep(Kind kind, LogMatch log, std::string element, double timeout)
      : kind_(kind), log_(std::move(log)), element_(std::move(element)), timeout_(timeout) {}

  bool Tick(Session& s) override {
    if (start_ < 0) start_ = s.time();
    // Checked on each tick and not just the first, so an application that stops during the wait
    // ends the step at once instead of using up the timeout.
    if (!s.running()) {
      s.Fail("the application is not running (start it first)");
      return true;
    }
    // The condition comes before the timeout, so one that becomes true on the very last tick still
    // passes.
    if (Met(s)) return true;
    if (s.time() - start_ + kTimeEpsilon < timeout_) return false;
    s.Fail(Seen(s));
    return true;
  }

 private:
  // Tests the condition once. For a log line a success also moves the session's log mark, so
  // calling this has an effect beyond its answer.
  bool Met(Session& s) {
    switch (kind_) {
      case Kind::Log: {
        // The mark counts lines written; the log keeps only the latest in memory.
        const DebugLog& log = s.scene().log();
        const auto& lines = log.lines();
        const size_t first = log.dropped();
        // Turns the mark, a count of all lines written, into an index into the lines still held.
        // With a mark of 120 and 100 lines dropped, the search starts at index 20. With a mark of
        // 80 it starts at 0; the comparison comes first because the unsigned subtraction would
        // wrap around.
        for (size_t i = s.logMark() > first ? s.logMark() - first : 0; i < lines.size(); ++i) {
          if (!log_.Matches(lines[i].text)) continue;
          // Puts the mark just after the matched line: 100 dropped and index 25 give 126. A
          // following "until" for the same text therefore needs a newer line and cannot be met by
          // this one again.
          s.SetLogMark(first + i + 1);
          return true;
        }
        return false;
      }
      case Kind::Shown:
      case Kind::Hidden: {
        std::string error;
        GameObject* o = Hud::Find(s.scene(), element_, error);
        const bool shown = o != nullptr && Hud::Shown(*o);
        // An element that cannot be found counts as not shown, so waiting for "hidden" also
        // succeeds once the object is gone from the scene.
        return kind_ == Kind::Shown ? shown : !shown;
      }
    }
    return false;
  }

  // Builds the failure text when the time has run out, from the state at that moment.
  std::string Seen(Session& s) {
    const std::string within = " within " + Seconds(timeout_) + " s";
    switch (kind_) {
      case Kind::Log:
        return "no " + log_.Noun() + within + "; " + LastLine(s.scene());
      case Kind::Shown: {
        std::string error;
        // Looks the element up again to tell a name that finds nothing from an element that exists
        // but stayed hidden.
        if (Hud::Find(s.scene(), element_, error) == nullptr) return error + within;
        return Quoted(element_) + " was not shown" + within;
      }
      case Kind::Hidden:
        return Quoted(element_) + " was still shown after " + Seconds(timeout_) + " s";
    }
    return "";
  }

  Kind kind_;
  LogMatch log_;
  std::string element_;
  double timeout_;
  double start_ = -1;
};

// ---- press ----

class PressStep final : public ScenarioStep {
 public:
  explicit PressStep(std::string element) : element_(std::move(element)) {}

  // Acts in a single tick and does not wait for the button to appear; a scenario that needs that
  // puts an "until" with "shown" before it.
  bool Tick(Session& s) override {
    if (!s.running()) {
      s.Fail("the application is not running (start it first)");
      return true;
    }
    std::string error;
    GameObject* o = Hud::Find(s.scene(), element_, error);
    if (o == nullptr) {
      s.Fail(error);
      return true;
    }
    Button* b = Hud::ButtonOf(*o);
    if (b == nullptr) {
      s.Fail(Quoted(element_) + " has no button on it or below it");
      return true;
    }
    const std::string why = Hud::Tap(s.scene(), *b);
    // Compares against the exact wording Hud::Tap returns. If that wording changes, the step still
    // fails, but through the general message below.
    if (why == "is hidden") {
      s.Fail("the button " + Quoted(element_) + " is hidden; a tap cannot reach it");
    } else if (!why.empty()) {
      s.Fail("the button " + Quoted(element_) + " " + why);
    }
    return true;
  }

 private:
  std::string element_;
};

// ---- expect ----

class ExpectStep final : public ScenarioStep {
 public:
  enum class Kind { Hud, Log, File, Store, Field };
  // One record serves all kinds of check. MakeExpect fills in the members its kind needs, and the
  // matching Check method reads only those; the rest keep their defaults.
  struct Check {
    Kind kind = Kind::Hud;
    std::string name;  // element, file or store key
    // Unset means that visibility is not checked, which differs from expecting false.
    std::optional<bool> visible;
    // Unset means that the text is not checked; an empty string that is set expects the element to
    // read as empty.
    std::optional<std::string> text;
    LogMatch log;
    bool seen = true;     // log: the line was written (false: it was not)
    bool present = true;  // file: it exists (false: it does not)
    Value value;          // store: the key's expected value; field: the field's
    FieldAddress field;
    double within = kFieldTolerance;  // field: numbers match this closely
  };
  explicit ExpectStep(Check check) : check_(std::move(check)) {}

  // Each check looks once and finishes in the same tick, whether it passes or fails. Waiting for a
  // state is the work of "until".
  bool Tick(Session& s) override {
    switch (check_.kind) {
      case Kind::Hud:
        CheckHud(s);
        return true;
      case Kind::Log:
        CheckLog(s);
        return true;
      case Kind::File:
        CheckFile(s);
        return true;
      case Kind::Store:
        CheckStore(s);
        return true;
      case Kind::Field:
        CheckField(s);
        return true;
    }
    return true;
  }

 private:
  void CheckHud(Session& s) {
    if (!s.running()) {
      s.Fail("the application is not running, there is no HUD to look at");
      return;
    }
    std::string error;
    GameObject* o = Hud::Find(s.scene(), check_.name, error);
    if (o == nullptr) {
      s.Fail(error);
      return;
    }
    // Visibility is judged first and a mismatch ends the check, so a step that gives both
    // expectations reports one failure at most.
    if (check_.visible && Hud::Shown(*o) != *check_.visible) {
      s.Fail("expected " + Quoted(check_.name) + " to be " + (*check_.visible ? "shown" : "hidden") + ", it is " +
             (*check_.visible ? "hidden" : "shown"));
      return;
    }
    // Runs for a hidden element as well, so a step can check what an element reads while it is
    // expected to be hidden.
    if (check_.text) {
      std::string text;
      if (!Hud::TextOf(*o, text)) {
        s.Fail(Quoted(check_.name) + " has no text element on it or below it");
        return;
      }
      if (text != *check_.text)
        s.Fail("expected " + Quoted(check_.name) + " to read " + Quoted(*check_.text) + ", it reads " + Quoted(text));
    }
  }

  // Searches every line still held in memory, whatever the log mark, and leaves the mark alone. It
  // can thus match a line that an "until" has already passed, but not one that the log has
  // dropped.
  void CheckLog(Session& s) {
    const auto& lines = s.scene().log().lines();
    bool found = false;
    for (const LogLine& l : lines) {
      if (check_.log.Matches(l.text)) {
        found = true;
        break;
      }
    }
    // Covers both directions: a line that was wanted and found, and one that was unwanted and not
    // found.
    if (found == check_.seen) return;
    if (check_.seen) {
      s.Fail("expected a " + check_.log.Noun() + "; " + LastLine(s.scene()));
    } else {
      s.Fail("expected no " + check_.log.Noun() + ", but one was written");
    }
  }

  void CheckFile(Session& s) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A link inside the data folder may lead out of it: the check follows it only as far as
    // the folder reaches.
    const fs::path folder = fs::weakly_canonical(s.dataDirectory(), ec);
    // The weakly canonical form resolves links in the part of the path that exists and accepts a
    // missing rest, so a file expected to be absent can be examined too.
    const fs::path target = fs::weakly_canonical(s.dataDirectory() / check_.name, ec);
    // For the folder /data, a target /data/saves/a.txt gives saves/a.txt, while /etc/x gives
    // ../etc/x. A first part of ".." therefore shows that the target lies outside.
    const fs::path inside = target.lexically_relative(folder);
    // The order matters: an empty path has no first part to dereference, so emptiness is tested
    // before begin().
    if (ec || inside.empty() || *inside.begin() == "..") {
      s.Fail("the file " + Quoted(check_.name) + " leads out of the data folder (to " + Quoted(target.string()) + ")");
      return;
    }
    const bool exists = fs::exists(target, ec);
    if (exists == check_.present) return;
    s.Fail("expected the file " + Quoted(check_.name) + " to be " + (check_.present ? "present" : "absent") +
           " in the data folder, it is " + (exists ? "present" : "absent"));
  }

  // Reads the file from disk and not the application's memory, so a value counts only once it has
  // been written. It works whether or not the application is running.
  void CheckStore(Session& s) {
    const std::filesystem::path path = s.dataDirectory() / "store.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      s.Fail("expected store.json to hold " + Quoted(check_.name) + ", but there is no store.json");
      return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    Value doc;
    // The parser reports bad input by throwing; catching it here turns a damaged file into an
    // ordinary step failure with the parser's own message.
    try {
      doc = json::Parse(text.str(), path.string());
    } catch (const json::InputError& e) {
      s.Fail(std::string("store.json is not valid JSON: ") + e.what());
      return;
    }
    // A document that is valid JSON but not an object, such as a bare array, is reported as having
    // no such key.
    const Value* v = doc.IsObject() ? doc.Find(check_.name) : nullptr;
    if (v == nullptr) {
      s.Fail("store.json has no key " + Quoted(check_.name));
      return;
    }
    if (!v->Equals(check_.value)) {
      s.Fail("expected store.json key " + Quoted(check_.name) + " to be " + check_.value.ToText() + ", it is " +
             v->ToText());
    }
  }

  void CheckField(Session& s) {
    if (!s.running()) {
      s.Fail("the application is not running, there is no field to look at");
      return;
    }
    std::string error;
    const std::optional<FieldReading> r = FieldPath::Read(s.scene(), check_.field, error);
    if (!r) {
      s.Fail(error);
      return;
    }
    if (FieldMatches(*r, check_.value, check_.within)) return;
    const FieldAddress& a = check_.field;
    // The tolerance is mentioned only when it is wider than the default, so a step without
    // "within" gets a message free of rounding detail.
    s.Fail("expected " + a.object + ":" + a.component + "." + a.field + " to be " + check_.value.ToText() +
           (check_.within > kFieldTolerance ? " within " + Seconds(check_.within) : std::string()) + ", it is " +
           r->Describe());
  }

  // The JSON type of the expected value decides which kind of reading can match. Nothing is
  // converted between kinds: true does not match a field that reads as the number 1.
  static bool FieldMatches(const FieldReading& r, const Value& v, double within) {
    using K = FieldReading::Kind;
    switch (v.type()) {
      case json::Type::Null:
        return r.kind == K::None;
      case json::Type::Bool:
        return r.kind == K::Bool && r.flag == v.AsBool();
      // The tolerance applies to plain numbers only; an enumeration's number must match exactly.
      // An expected 2.000001 thus matches a numeric field of 2 by default, but not an enumeration
      // of 2.
      case json::Type::Number:
        // An enumeration also answers to its number.
        return (r.kind == K::Number || (r.kind == K::Text && !r.text.empty())) &&
               (r.kind == K::Number ? std::fabs(r.number - v.AsNumber()) <= within : r.number == v.AsNumber());
      case json::Type::String:
        return r.kind == K::Text && r.text == v.AsString();
      case json::Type::Array: {
        const auto& items = v.AsArray();
        // The number of components must agree, so [1, 2] does not match a three-part vector even
        // when its first two parts do.
        if (r.kind != K::Vector || items.size() != r.vector.size()) return false;
        for (size_t i = 0; i < items.size(); ++i) {
          // Each component is held to the tolerance on its own: with 0.1, an expected [1, 2, 3]
          // against 1.05, 2, 3.2 fails at the third. The negated comparison makes NaN fail as
          // well.
          if (!items[i].IsNumber() || !(std::fabs(r.vector[i] - items[i].AsNumber()) <= within)) return false;
        }
        return true;
      }
      case json::Type::Object:
        // MakeExpect refuses an object as a field's expected value, so this case only completes
        // the switch.
        return false;
    }
    return false;
  }

  Check check_;
};

// ---- focus, quit, start ----

class FocusStep final : public ScenarioStep {
 public:
  explicit FocusStep(bool hasFocus) : hasFocus_(hasFocus) {}
  bool Tick(Session& s) override {
    if (!s.running()) {
      s.Fail("the application is not running (start it first)");
      return true;
    }
    s.scene().PostFocus(hasFocus_);
    return true;
  }

 private:
  bool hasFocus_;
};

class QuitStep final : public ScenarioStep {
 public:
  bool Tick(Session& s) override {
    if (!s.running()) {
      s.Fail("the application is not running; there is nothing to quit");
      return true;
    }
    s.QuitApplication();
    return true;
  }
};

// Writes the save file the game reads at its start, so a scenario that resumes a game brings
// its own save: at the start of the scenario, or after "quit".
class SaveStep final : public ScenarioStep {
 public:
  explicit SaveStep(std::string text) : text_(std::move(text)) {}
  bool Tick(Session& s) override {
    // The opposite of the other steps' check: here a running application is the error.
    if (s.running()) {
      s.Fail(
          "the application is running and saves over it; write the save at the start of the scenario or "
          "after \"quit\"");
      return true;
    }
    std::error_code ec;
    // The error code is not examined because a folder that could not be made causes the open below
    // to fail, and that is reported.
    std::filesystem::create_directories(s.dataDirectory(), ec);
    const std::filesystem::path file = s.dataDirectory() / "store.json";
    // Truncation replaces an earlier save completely, and binary mode writes the text without
    // newline translation.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text_;
    // Closing flushes the buffer and can itself fail, for instance on a full disk, so the stream
    // is tested only afterwards. A failed open shows up in the same test.
    out.close();
    if (!out) s.Fail("cannot write the save file " + file.string());
    return true;
  }
  // Lets the step stand ahead of the application's start, where a prepared save has to be in
  // place.
  bool BeforeStart() const override { return true; }

 private:
  std::string text_;
};

class StartStep final : public ScenarioStep {
 public:
  explicit StartStep(const Value* overrides) : overrides_(overrides) {}
  bool Tick(Session& s) override {
    // A null pointer means that the step gave no "set" list.
    s.StartApplication(overrides_);
    return true;
  }

 private:
  const Value* overrides_;  // points into the scenario document, which outlives the step
};

// ---- Parsing ----

LogMatch ReadLogMatch(const Value& arg) {
  // Takes "log" when present and otherwise requires "logContains". Callers make sure beforehand
  // that exactly one of the two is given.
  if (const Value* t = arg.Find("log")) return LogMatch{t->AsString(), false};
  return LogMatch{arg.Get("logContains").AsString(), true};
}

std::unique_ptr<ScenarioStep> MakeUntil(const StepSource& src) {
  const Value& a = src.argument;
  if (!a.IsObject()) a.Fail("expected {\"log\": ...}, {\"logContains\": ...}, {\"shown\": ...} or {\"hidden\": ...}");
  a.ExpectOnlyKeys({"log", "logContains", "shown", "hidden", "timeout"}, "in step \"until\"");
  // Counts the conditions present, since "timeout" is also a permitted key: a step with only a
  // timeout gives 0, and one with both "log" and "shown" gives 2. Both are refused.
  int conditions = 0;
  for (const char* k : {"log", "logContains", "shown", "hidden"}) conditions += a.Find(k) != nullptr ? 1 : 0;
  if (conditions != 1) a.Fail("\"until\" waits for exactly one of log, logContains, shown, hidden");
  const double timeout = a.Find("timeout") != nullptr ? ReadSeconds(a.Get("timeout"), "the timeout") : kDefaultTimeout;
  if (const Value* v = a.Find("shown")) {
    return std::make_unique<UntilStep>(UntilStep::Kind::Shown, LogMatch{}, v->AsString(), timeout);
  }
  if (const Value* v = a.Find("hidden")) {
    return std::make_unique<UntilStep>(UntilStep::Kind::Hidden, LogMatch{}, v->AsString(), timeout);
  }
  // With exactly one condition present and the two element forms handled, only "log" or
  // "logContains" can remain.
  return std::make_unique<UntilStep>(UntilStep::Kind::Log, ReadLogMatch(a), "", timeout);
}

// The first recognized key selects the kind of check, and ExpectOnlyKeys then refuses keys that
// belong to another kind. A step with both "hud" and "file" is therefore an error and not two
// checks.
std::unique_ptr<ScenarioStep> MakeExpect(const StepSource& src) {
  const Value& a = src.argument;
  if (!a.IsObject()) a.Fail("expected {\"hud\": ...}, {\"log\": ...}, {\"file\": ...} or {\"store\": ...}");
  ExpectStep::Check check;
  if (const Value* h = a.Find("hud")) {
    a.ExpectOnlyKeys({"hud", "visible", "text"}, "in step \"expect\" of a HUD element");
    check.kind = ExpectStep::Kind::Hud;
    check.name = h->AsString();
    if (const Value* v = a.Find("visible")) check.visible = v->AsBool();
    if (const Value* t = a.Find("text")) check.text = t->AsString();
    // A name alone would let the step pass as soon as the element exists, without saying what was
    // meant to be checked.
    if (!check.visible && !check.text)
      a.Fail("say what to expect of " + Quoted(check.name) + ": \"visible\" or \"text\"");
  } else if (a.Find("log") != nullptr || a.Find("logContains") != nullptr) {
    a.ExpectOnlyKeys({"log", "logContains", "seen"}, "in step \"expect\" of a log line");
    if (a.Find("log") != nullptr && a.Find("logContains") != nullptr) a.Fail("give either \"log\" or \"logContains\"");
    check.kind = ExpectStep::Kind::Log;
    check.log = ReadLogMatch(a);
    if (const Value* v = a.Find("seen")) check.seen = v->AsBool();
  } else if (const Value* f = a.Find("file")) {
    a.ExpectOnlyKeys({"file", "present"}, "in step \"expect\" of a file");
    check.kind = ExpectStep::Kind::File;
    check.name = ReadDataPath(*f);
    if (const Value* p = a.Find("present")) check.present = p->AsBool();
  } else if (const Value* k = a.Find("store")) {
    a.ExpectOnlyKeys({"store", "value"}, "in step \"expect\" of a store.json key");
    check.kind = ExpectStep::Kind::Store;
    check.name = k->AsString();
    // The key "value" is required, and null is a legitimate expectation, so its absence is not
    // treated as null.
    check.value = a.Get("value");
  } else if (const Value* f = a.Find("field")) {
    a.ExpectOnlyKeys({"field", "value", "within"}, "in step \"expect\" of a field");
    check.kind = ExpectStep::Kind::Field;
    std::string error;
    // The address is parsed while the step is built, so a malformed one is reported at its place
    // in the document and not in the middle of a run.
    if (!FieldPath::Parse(f->AsString(), check.field, error)) f->Fail(error);
    check.value = a.Get("value");
    // FieldMatches never matches an object, so such a step could not pass; it is refused here with
    // the list of usable forms.
    if (check.value.IsObject()) check.value.Fail("expected a number, text, true/false, [numbers] or null");
    if (const Value* w = a.Find("within")) {
      check.within = w->AsNumber();
      // A tolerance of 0 asks for exact equality; the negated test also refuses NaN.
      if (!(check.within >= 0)) w->Fail("\"within\" is a tolerance of 0 or more, got " + w->ToText());
    }
  } else {
    a.Fail("\"expect\" needs one of \"hud\", \"log\", \"logContains\", \"file\", \"store\", \"field\"");
  }
  return std::make_unique<ExpectStep>(std::move(check));
}

}  // namespace

// Each factory checks its argument completely and reports errors on the offending value, so the
// steps can assume well-formed input when they tick.
void RegisterCoreSteps(StepRegistry& r) {
  r.Add("wait", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    // The object form and the bare number mean the same: {"seconds": 2} and 2 both wait two
    // seconds.
    if (a.IsObject()) {
      a.ExpectOnlyKeys({"seconds"}, "in step \"wait\"");
      return std::make_unique<WaitStep>(ReadSeconds(a.Get("seconds"), "a wait"));
    }
    return std::make_unique<WaitStep>(ReadSeconds(a, "a wait"));
  });
  r.Add("until", MakeUntil);
  r.Add("press", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    if (a.IsObject()) {
      a.ExpectOnlyKeys({"button"}, "in step \"press\"");
      return std::make_unique<PressStep>(a.Get("button").AsString());
    }
    return std::make_unique<PressStep>(a.AsString());
  });
  r.Add("expect", MakeExpect);
  r.Add("focus", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    // Text other than the two words is an error, so a misspelling cannot pass for a change of
    // focus. The plain booleans are handled below, with true for gained.
    if (a.IsString()) {
      if (a.AsString() == "lost") return std::make_unique<FocusStep>(false);
      if (a.AsString() == "gained") return std::make_unique<FocusStep>(true);
      a.Fail("expected \"lost\" or \"gained\", got " + Quoted(a.AsString()));
    }
    if (!a.IsBool())
      a.Fail("expected \"lost\" or \"gained\" (or false / true), got " + std::string(json::TypeName(a.type())));
    return std::make_unique<FocusStep>(a.AsBool());
  });
  r.Add("quit", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    if (a.IsObject()) {
      a.ExpectOnlyKeys({}, "in step \"quit\"");
    } else if (!(a.IsBool() && a.AsBool())) {
      // The step takes no options, so only true or an empty object is accepted; false is refused
      // and does not quietly mean "do not quit".
      a.Fail("expected true or {}");
    }
    return std::make_unique<QuitStep>();
  });
  r.Add("save", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    if (!a.IsObject()) a.Fail("expected the save file's object {\"currentLocationIndex\": 2, ...}");
    // The save is written from the parsed value and not from the scenario's original characters,
    // so its layout is that of ToText.
    return std::make_unique<SaveStep>(a.ToText());
  });
  r.Add("start", [](const StepSource& src) -> std::unique_ptr<ScenarioStep> {
    const Value& a = src.argument;
    if (a.IsObject()) {
      a.ExpectOnlyKeys({"set"}, "in step \"start\"");
      const Value* set = a.Find("set");
      // Called only for its type check: a "set" that is not an array fails here and not when the
      // application starts.
      if (set != nullptr) set->AsArray();
      return std::make_unique<StartStep>(set);
    }
    if (!(a.IsBool() && a.AsBool())) a.Fail("expected true or {\"set\": [...]}");
    return std::make_unique<StartStep>(nullptr);
  });
}

}  // namespace rada
