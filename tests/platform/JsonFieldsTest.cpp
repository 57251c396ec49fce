/*
 * Checks how a component's public fields become one line of JSON and are read back. Record and the
 * Leg structs inside it list their fields in a Fields template, which gives a visitor each name, a
 * reference to the value and its visibility. Writing follows that order, and reading sets only the
 * fields whose keys are in the text. Text that does not fit raises JsonFieldsError and leaves the
 * record as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/scene/JsonFields.h"
#include "platform/scene/Scene.h"

namespace rada {
namespace {

struct Leg {
  std::string name;
  Vec2 point{0, 0};
  template <class Visit>
  void Fields(Visit& v) {
    v("name", name, kPublic);
    v("point", point, kPublic);
  }
};

// Travels in JSON as its number, so Fast is written as 1. The fixed underlying type lets it hold
// numbers that have no name, such as the 7 read below.
enum class Pace : int32_t { Slow, Fast };

}  // namespace

// A specialization has to stand in a namespace that encloses the template, so the unnamed
// namespace is closed before it and opened again after. The names are in the order of the enum's
// values, and the array is static because the returned span only points to it.
template <>
struct EnumNames<Pace> {
  static std::span<const std::string_view> Get() {
    static constexpr std::string_view kNames[] = {"Slow", "Fast"};
    return kNames;
  }
};

namespace {

// Has a field of each kind the tests need. The order of the calls in Fields is the order of the
// keys, so changing it changes the expected texts. `hidden` is private only to the visitor; the
// tests still reach it directly.
class Record : public Component {
  RADA_COMPONENT(Record)

 public:
  float seconds = 0;
  int32_t count = 0;
  bool flag = false;
  std::string label;
  Pace pace = Pace::Slow;
  std::vector<Leg> legs;
  std::optional<int32_t> maybe;
  Ref<GameObject> target;
  int32_t hidden = 5;

  template <class Visit>
  void Fields(Visit& v) {
    v("seconds", seconds, kPublic);
    v("count", count, kPublic);
    v("flag", flag, kPublic);
    v("label", label, kPublic);
    v("pace", pace, kPublic);
    v("legs", legs, kPublic);
    v("maybe", maybe, kPublic);
    v("target", target, kPublic);
    v("hidden", hidden, kPrivate);
  }
};
RADA_COMPONENT_IMPL(Record)

}  // namespace

namespace {

TEST(JsonFields, WritesPublicFieldsInOrderOnOneLine) {
  Record r;
  r.seconds = 12.5f;
  r.count = -3;
  r.flag = true;
  r.label = "Möldre \"talu\"";
  r.pace = Pace::Fast;
  r.legs.push_back({"Õ", Vec2(58.68f, 0.1f)});
  r.maybe = 4;
  // Letters outside ASCII stay as they are and only the quotes are escaped. The unset `target` and
  // the private `hidden` do not appear.
  EXPECT_EQ(WritePublicFieldsJson(r), R"({"seconds":12.5,"count":-3,"flag":true,"label":"Möldre \"talu\"","pace":1,)"
                                      R"("legs":[{"name":"Õ","point":{"x":58.68,"y":0.1}}],"maybe":4})");
}

TEST(JsonFields, FloatsUseTheShortestTextThatReadsBack) {
  const float values[] = {0.1f, 12.5f, 1.0f / 3.0f, 3.4028235e38f, 1e-45f, -2.75f, 1234567.0f, 0.0f};
  for (float v : values) {
    Record r;
    r.seconds = v;
    const std::string text = WritePublicFieldsJson(r);
    Record back;
    ReadPublicFieldsJson(back, text);
    // Compared exactly, not nearly: the text must give back the same float, down to the smallest
    // one, 1e-45.
    EXPECT_EQ(back.seconds, v) << text;
  }
  Record r;
  r.seconds = 0.1f;
  EXPECT_EQ(WritePublicFieldsJson(r).substr(0, 15), R"({"seconds":0.1,)");
}

TEST(JsonFields, NonFiniteFloatsAreWrittenAsZeroAndReported) {
  Record r;
  r.seconds = std::numeric_limits<float>::quiet_NaN();
  r.legs.push_back({"a", Vec2(std::numeric_limits<float>::infinity(), 1)});
  std::vector<std::string> nonFinite;
  const std::string text = WritePublicFieldsJson(r, &nonFinite);
  EXPECT_EQ(text.substr(0, 13), R"({"seconds":0,)");
  // The writer's path names the array without an index and leaves out "point", unlike the reader's
  // errors, which say "legs[0].name".
  EXPECT_EQ(nonFinite, (std::vector<std::string>{"seconds", "legs[].x"}));
}

TEST(JsonFields, ReadOverwritesOnlyPresentKeys) {
  Record r;
  r.count = 8;
  r.label = "keep";
  r.hidden = 5;
  // Mixes known keys with a private one, an unknown one holding an object, and a pace without a
  // name. None of these makes the read fail, and `label` has no key here, so it keeps its text.
  ReadPublicFieldsJson(r, R"({"seconds":2,"flag":true,"hidden":99,"other":{"a":1},"pace":7,"count":4.9})");
  EXPECT_EQ(r.seconds, 2.0f);
  EXPECT_TRUE(r.flag);
  EXPECT_EQ(r.count, 4);  // any number: a fraction is cut toward zero
  EXPECT_EQ(r.label, "keep");
  EXPECT_EQ(r.hidden, 5);  // private fields are not read
  EXPECT_EQ(static_cast<int32_t>(r.pace), 7);
}

TEST(JsonFields, BadTextChangesNothingAndSaysWhatIsWrong) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The first case has a good count before the bad seconds: a reader that stored values as it went
  // would leave count at 1 instead of 8. 3e10 and 3000000000 both exceed the int32 limit of
  // 2147483647, one written as a float and one as an integer.
  const Case cases[] = {
      {R"({"count":1,"seconds":"x"})", R"("seconds": expected a number, got a string)"},
      {R"({"count":true})", R"("count": expected an integer, got true)"},
      {R"({"count":3e10})", R"("count": integer 30000000000.0 is out of range)"},
      {R"({"count":3000000000})", R"("count": integer 3000000000 is out of range)"},
      {R"({"flag":0})", R"("flag": expected true or false, got 0)"},
      {R"({"seconds":1e39})", R"("seconds": number 1e+39 is out of range for a 32-bit float)"},
      {R"({"legs":[{"name":3}]})", R"("legs[0].name": expected a string, got 3)"},
      {R"({"legs":{}})", R"("legs": expected an array, got an object)"},
      {R"([1])", "not a JSON object but an array"},
      {R"({"count":)", "not valid JSON: "},
  };
  for (const Case& c : cases) {
    Record r;
    r.count = 8;
    r.seconds = 1;
    try {
      ReadPublicFieldsJson(r, c.text);
      ADD_FAILURE() << c.text;
    } catch (const JsonFieldsError& e) {
      // Only the start is compared, so the parser's own words after "not valid JSON: " may differ.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
    EXPECT_EQ(r.count, 8) << c.text;
    EXPECT_EQ(r.seconds, 1.0f) << c.text;
  }
}

}  // namespace
}  // namespace rada
