/*
 * Loads small scene texts through SceneLoader and checks the objects, fields, references, assets
 * and button bindings that come out, or the exact message when a text is refused. A probe
 * component, registered once in the global registry before the first test runs, describes its
 * fields to the loader through a visitor method. The fixture gives every test its own scene and
 * loader; texts go in through Load or ErrorOf, folders of fragments through LoadFile. Overrides
 * come last, since they change a scene that is already loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loader/AssetDecoder.h"
#include "loader/Json.h"
#include "loader/SceneLoader.h"
#include "platform/media/Animation.h"
#include "platform/media/Audio.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "support/TempFolder.h"

namespace rada {
namespace {

namespace fs = std::filesystem;

// Not a component, but described by the same kind of Fields method, so the loader can descend into
// it inside a vector or an optional. Errors then carry the whole path, as in "stops[0].name".
struct Stop {
  std::string name;
  std::shared_ptr<std::vector<Vec2>> points;
  // An optional keeps "not given" apart from 0: in SetsEveryKindOfField the first stop has no
  // order and stays empty, the second gets 2.
  std::optional<int32_t> order;

  template <class Visit>
  void Fields(Visit& v) {
    // The strings are the JSON keys, and their order here is the order in which an unknown-field
    // error lists them: "(fields: name, points, order)". Renaming or moving one changes that
    // message in ErrorTable.
    v("name", name, kPublic);
    v("points", points, kPublic);
    v("order", order, kPublic);
  }
};

// Holds one field of every kind the loader reads.
class LoaderProbe : public Component {
  RADA_COMPONENT(LoaderProbe)

 public:
  // The plain defaults from here to the wrap mode differ from what SetsEveryKindOfField loads, so
  // a field the loader skipped keeps its default and fails the check there.
  bool flag = false;
  int32_t count = 0;
  float speed = 0;
  std::string label;
  Vec2 point{0, 0};
  Vec3 offset{0, 0, 0};
  Vec4 tint{0, 0, 0, 0};
  WrapMode wrap = WrapMode::Default;
  Ref<GameObject> target;
  // The type inside Ref decides what a name in the JSON turns into. "Title" gives the Text
  // component of the object Title, while the field above would take the object itself; naming an
  // object without a Text is an error.
  Ref<Text> caption;
  TemplateRef spawn;
  AssetRef<Sprite> picture;
  AssetRef<AudioClip> voice;
  std::vector<Stop> stops;
  std::optional<Stop> extra;
  int32_t _secret = 0;
  // Left out of Fields, so it is neither loadable from JSON nor listed among the known fields;
  // Poke alone changes it.
  int pokes = 0;

  template <class Visit>
  void Fields(Visit& v) {
    // A field added, renamed or moved here must also be changed in the "cuont" row of ErrorTable,
    // which spells out the full list in this order.
    v("flag", flag, kPublic);
    v("count", count, kPublic);
    v("speed", speed, kPublic);
    v("label", label, kPublic);
    v("point", point, kPublic);
    v("offset", offset, kPublic);
    v("tint", tint, kPublic);
    v("wrap", wrap, kPublic);
    v("target", target, kPublic);
    v("caption", caption, kPublic);
    v("spawn", spawn, kPublic);
    v("picture", picture, kPublic);
    v("voice", voice, kPublic);
    v("stops", stops, kPublic);
    v("extra", extra, kPublic);
    // kPrivate does not keep a field from being loaded: the JSON sets this one to 42, and
    // unknown-field errors list it like the public ones.
    v("_secret", _secret, kPrivate);
  }

  // The parameters have no names because the bindings are checked against their number and types:
  // Poke(true) is refused with "takes 4 argument(s), got 1", and a 1 in first place with "expected
  // true or false".
  void Poke(bool, int32_t, float, std::string) { ++pokes; }
};
RADA_COMPONENT_IMPL(LoaderProbe)

const std::string kData = std::string(RADA_TEST_DATA) + "/scene-doc";

// GoogleTest builds a new fixture object for each test, so objects loaded by one test cannot make
// a name ambiguous in another. The registry is global and outlives them.
struct SceneLoaderTest : ::testing::Test {
  static void SetUpTestSuite() {
    // Runs once, before the first fixture is built. The first string is the "type" that scene
    // texts use; Operation makes Poke callable by name from a button's onClick list.
    ComponentRegistry::Global().Add<LoaderProbe>("LoaderProbe").Operation<&LoaderProbe::Poke>("Poke");
  }

  Scene scene;
  SceneLoader loader{ComponentRegistry::Global()};

  // "s.json" is only the name that error positions start with; no such file is read. Relative
  // asset and include paths are looked up under kData. An InputError is not caught here, so a text
  // that should load but does not fails the test.
  void Load(const std::string& text) { loader.LoadText(scene, text, "s.json", kData); }

  // The message of the error that loading `text` raises, or "" when it loads.
  std::string ErrorOf(const std::string& text) {
    // A new scene for each call: with the objects of earlier rows still present, a name such as
    // "A" would match several objects and the message would change.
    Scene fresh;
    try {
      loader.LoadText(fresh, text, "s.json", kData);
    } catch (const json::InputError& e) {
      return e.what();
    }
    // The messages in ErrorTable are not empty, so a row that loads without an error returns this
    // and fails its comparison.
    return "";
  }
};

TEST_F(SceneLoaderTest, SetsEveryKindOfField) {
  // Holder names Canvas/Title and the template Thing before either appears in the text, so
  // references cannot be resolved while the objects are read one by one.
  Load(R"j({
    "assets": [
      {"name": "kirik", "kind": "sprite", "file": "pictures/kirik.png"},
      {"name": "init", "kind": "sprite", "file": "pictures/init.jpg"},
      {"name": "hello", "kind": "audio", "length": 2.5}
    ],
    "objects": [
      {"name": "Holder", "tag": "GameController", "position": [1, 2, 3], "rotation": [0, 90, 0],
       "components": [{"type": "LoaderProbe", "fields": {
        "flag": true, "count": -7, "speed": 1.5, "label": "Võta Pitsu", "point": [58.9, 26.3],
        "offset": {"x": 0, "y": 1, "z": 2}, "tint": "#FF000080", "wrap": "PingPong", "target": "Canvas/Title",
        "caption": "Title", "spawn": "Thing", "picture": "kirik", "voice": "hello",
        "stops": [{"name": "a", "points": [[1, 2], [3, 4]]}, {"name": "b", "order": 2}],
        "extra": null, "_secret": 42
      }}]},
      {"name": "Canvas", "children": [{"name": "Title", "components": [{"type": "Text"}]}]}
    ],
    "templates": [{"name": "Thing", "active": false}]
  })j");
  GameObject* holder = scene.FindByName("Holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->tag(), "GameController");
  EXPECT_EQ(holder->transform().localPosition(), Vec3(1, 2, 3));
  EXPECT_NEAR(holder->transform().localEulerAngles().y, 90, 1e-3);
  auto* p = holder->GetComponent<LoaderProbe>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->count, -7);
  EXPECT_FLOAT_EQ(p->speed, 1.5f);
  EXPECT_EQ(p->label, "Võta Pitsu");
  EXPECT_FLOAT_EQ(p->point.x, 58.9f);
  // A vector may be written as an object with x, y and z, as here, or as an array, as for point
  // and position.
  EXPECT_EQ(p->offset, Vec3(0, 1, 2));
  // The last two hex digits of #FF000080 are the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(p->tint.w, 128 / 255.0f, 1e-6);
  EXPECT_EQ(p->wrap, WrapMode::PingPong);
  GameObject* title = scene.FindByName("Title");
  // The target was written as a path, "Canvas/Title", and the caption below as the bare name
  // "Title"; both lead to the same object. The bare form works as long as just one object has that
  // name.
  EXPECT_EQ(p->target.get(), title);
  EXPECT_EQ(p->caption.get(), title->GetComponent<Text>());
  // Templates are kept apart from the scene's objects and have a lookup of their own.
  EXPECT_EQ(p->spawn.get(), scene.FindTemplate("Thing"));
  ASSERT_TRUE(p->picture);
  EXPECT_EQ(p->picture->name, "kirik");
  EXPECT_EQ(p->picture->width, 8);
  EXPECT_EQ(p->picture->height, 6);
  // Row 0 is the top row; the first pixel is (255, 0, 128, 255).
  EXPECT_EQ(p->picture->pixels[0], 255);
  EXPECT_EQ(p->picture->pixels[1], 0);
  EXPECT_EQ(p->picture->pixels[2], 128);
  ASSERT_TRUE(p->voice);
  // This clip has no sound file; its length comes straight from the asset entry.
  EXPECT_FLOAT_EQ(p->voice->length, 2.5f);
  // ASSERT rather than EXPECT, because the lines below index into the vector and must not run when
  // it is too short.
  ASSERT_EQ(p->stops.size(), 2u);
  ASSERT_TRUE(p->stops[0].points);
  EXPECT_EQ(p->stops[0].points->at(1), Vec2(3, 4));
  EXPECT_FALSE(p->stops[0].order.has_value());
  // Comparing an optional with a number is false when the optional is empty, so this checks both
  // that a value is there and that it is 2.
  EXPECT_EQ(p->stops[1].order, 2);
  // An explicit null in the JSON leaves the optional empty, just as a missing key does for order.
  EXPECT_FALSE(p->extra.has_value());
  EXPECT_EQ(p->_secret, 42);
}

TEST_F(SceneLoaderTest, DecodesJpegPictures) {
  // Two assets share the name "init" but differ in kind, and the text still loads: the field's
  // type picks the kind, so the Image gets the decoded sprite and not the raw text.
  Load(R"j({"assets": [{"name": "init", "kind": "sprite", "file": "pictures/init.jpg"},
                      {"name": "init", "kind": "text", "file": "pictures/init.jpg"}],
          "objects": [{"name": "O", "components": [{"type": "Image", "fields": {"sprite": "init"}}]}]})j");
  const Image* img = scene.FindByName("O")->GetComponent<Image>();
  ASSERT_TRUE(img->sprite);
  EXPECT_EQ(img->sprite->width, 16);
  // Four bytes per pixel, so a width of 16 and 1024 bytes also fix the height at 16. JPEG stores
  // no alpha, so the decoder has to fill in the 255 checked below.
  ASSERT_EQ(img->sprite->pixels.size(), 16u * 16u * 4u);
  // The picture is orange-ish: full red, no blue in the top row; alpha is opaque.
  EXPECT_GT(img->sprite->pixels[0], 240);
  // JPEG is lossy, so red and blue are checked against bounds, not exact values.
  EXPECT_LT(img->sprite->pixels[2], 16);
  EXPECT_EQ(img->sprite->pixels[3], 255);
}

TEST_F(SceneLoaderTest, TemplatesReferToThemselvesAndInstancesFollow) {
  // Line exists only inside the template Bubble, so the caption must be resolved within the
  // template's own tree, not among the scene's objects.
  Load(R"j({
    "objects": [{"name": "Spawner", "components": [{"type": "LoaderProbe", "fields": {"spawn": "Bubble"}}]}],
    "templates": [{"name": "Bubble", "components": [{"type": "LoaderProbe", "fields": {"caption": "Line"}}],
                   "children": [{"name": "Line", "components": [{"type": "Text", "fields": {"text": "Tere"}}]}]}]
  })j");
  scene.FinishLoading();
  const auto* spawner = scene.FindByName("Spawner")->GetComponent<LoaderProbe>();
  // The spawn field leads to the template itself, and Instantiate makes a separate object tree
  // from it, leaving the template in place.
  GameObject* made = scene.Instantiate(*spawner->spawn.get());
  const auto* probe = made->GetComponent<LoaderProbe>();
  ASSERT_TRUE(probe->caption);
  // The instance's reference points at the instance's own child, not at the template's.
  EXPECT_EQ(probe->caption->gameObject()->parent(), made);
  EXPECT_EQ(probe->caption->text, "Tere");
}

TEST_F(SceneLoaderTest, BindingsAreCheckedAndStored) {
  // The j in R"j( is needed: a binding such as Poke(...) ends in a parenthesis followed by a
  // quote, which would close a plain raw string early. Backslashes reach the JSON parser
  // untouched, so \" is a JSON escape here. The two entries show the short text form and the long
  // object form of a binding.
  Load(R"j({"objects": [
    {"name": "GameController", "components": [{"type": "LoaderProbe"}]},
    {"name": "Go", "components": [{"type": "Button", "fields": {"onClick": [
      "GameController/LoaderProbe.Poke(true, 3, 2, \"Õ\")",
      {"target": {"object": "GameController", "component": "LoaderProbe"}, "method": "Poke",
       "args": [false, 1, 0.5, ""]}
    ]}}]}
  ]})j");
  const Button* b = scene.FindByName("Go")->GetComponent<Button>();
  ASSERT_EQ(b->onClick.size(), 2u);
  EXPECT_EQ(b->onClick[0].method, "Poke");
  // Arguments are stored as compact JSON text, in the same shape for both forms. The 2 goes to a
  // float parameter: a whole number is accepted there and keeps its spelling.
  EXPECT_EQ(b->onClick[0].args, "[true,3,2,\"Õ\"]");
  // The target is the component that carries the operation, not the object named before the slash.
  EXPECT_EQ(b->onClick[0].target.get(), scene.FindByName("GameController")->GetComponent<LoaderProbe>());
  EXPECT_EQ(b->onClick[1].args, "[false,1,0.5,\"\"]");
}

TEST_F(SceneLoaderTest, FragmentsMergeInOrder) {
  const fs::path dir = test::MakeTempFolder("rada-loader-fragments-");
  // The stream is a temporary, destroyed at the end of the statement, so the file is complete on
  // disk before LoadFile reads it. Opening also truncates, which lets c.json be replaced further
  // down.
  auto write = [&](const char* name, const char* text) { std::ofstream(dir / name) << text; };
  write("scene.json", R"j({"include": ["b.json"], "objects": [{"name": "A"}]})j");
  write("b.json", R"j({"include": ["c.json"], "objects": [{"name": "B", "components": [
                      {"type": "LoaderProbe", "fields": {"target": "C", "voice": "v"}}]}]})j");
  write("c.json", R"j({"objects": [{"name": "C"}], "assets": [{"name": "v", "kind": "audio", "length": 1}]})j");
  // Only the folder is passed; loading starts at scene.json in it and follows the includes,
  // scene.json to b.json to c.json.
  loader.LoadFile(scene, dir);
  ASSERT_EQ(scene.objects().size(), 3u);
  // A file's own objects come before those of the fragments it includes, which gives A, B, C.
  EXPECT_EQ(scene.objects()[0]->name(), "A");
  EXPECT_EQ(scene.objects()[1]->name(), "B");
  EXPECT_EQ(scene.objects()[2]->name(), "C");
  // B refers to an object of a fragment that is included later, so references are resolved after
  // all the fragments are merged.
  EXPECT_EQ(scene.FindByName("B")->GetComponent<LoaderProbe>()->target.get(), scene.FindByName("C"));

  // This closes a ring, b.json to c.json and back to b.json, and takes away object C, which B
  // still names. The same loader is used again with a new scene, so the fragments seen by the
  // first load must not count in the second. Indentation inside a raw string belongs to the JSON:
  // the 22 spaces before the second line of b.json are part of column 68, so realigning that text
  // changes the expected message.
  write("c.json", R"j({"include": ["b.json"]})j");
  Scene again;
  try {
    loader.LoadFile(again, dir);
    FAIL();
  } catch (const json::InputError& e) {
    // Every fault of the load: the fragment refused, and the object that only it had.
    EXPECT_EQ(std::string(e.what()), (dir / "c.json").string() + ":1:14: the fragment \"b.json\" is included twice\n" +
                                         (dir / "b.json").string() +
                                         ":2:68: object \"B\", component \"LoaderProbe\", field \"target\": no object "
                                         "named \"C\"");
  }
  fs::remove_all(dir);
}

// Bad scene files: each message names the place, the object, the component and the field.
// The sounds under scene-doc/sounds are 440 Hz tones made with sox; broken.ogg is tone.ogg cut
// after 3000 bytes, silent.wav a WAV file without samples.
TEST_F(SceneLoaderTest, VoiceClipsTakeTheirLengthFromTheSoundFile) {
  struct Case {
    const char* asset;
    float length;
  };
  // The first three lengths have to be worked out from the sound data, as their entries give none;
  // the last is stated in the entry. An entry with both a file and a length is an error, see
  // ErrorTable.
  const Case cases[] = {
      {R"({"name": "a", "kind": "audio", "file": "sounds/tone.wav"})", 0.5f},
      {R"({"name": "a", "kind": "audio", "file": "sounds/tone.flac"})", 0.25f},
      {R"({"name": "a", "kind": "audio", "file": "sounds/tone.ogg"})", 1.5f},
      {R"({"name": "a", "kind": "audio", "length": 3.4})", 3.4f},
  };
  for (const Case& c : cases) {
    // The stb build refuses FLAC (its words are in SoundFileTest).
    if (&AssetDecoder::Default() == &AssetDecoder::Stb() &&
        std::string_view(c.asset).find(".flac") != std::string_view::npos) {
      // The addresses tell whether the default decoder is the stb one. Only the .flac row is left
      // out then; the others still run.
      continue;
    }
    // Every row reuses the names "a" and "A", so each needs a scene of its own.
    Scene fresh;
    loader.LoadText(
        fresh,
        std::string(R"({"assets": [)") + c.asset +
            R"(], "objects": [{"name": "A", "components": [{"type": "AudioSource", "fields": {"clip": "a"}}]}]})",
        "s.json", kData);
    const AudioSource* source = fresh.FindByName("A")->GetComponent<AudioSource>();
    ASSERT_TRUE(source->clip) << c.asset;
    // The length is checked to within a millisecond, not for equality.
    EXPECT_NEAR(source->clip->length, c.length, 1e-3f) << c.asset;
    EXPECT_EQ(source->clip->name, "a");
  }
}

// Covers the stages at which a load can be refused: JSON syntax, unknown types, keys and values,
// references, bindings, asset files, required companion components, coordinate ranges and
// includes. Objects under "templates" are announced as "template object", the others as "object".
TEST_F(SceneLoaderTest, ErrorTable) {
  struct Case {
    const char* text;
    // The whole text is compared, position included. An unknown key is reported at the key and a
    // wrong value at the value: with the same text before it, "cuont" gives column 78, and a bad
    // value for "count", nine columns further on, gives 87.
    const char* message;
  };
  // RADA_TEST_DATA is a string literal, so the compiler joins it to its neighbours; kData is a
  // std::string and could not be used that way. Some rows sit just past a limit: 2147483648 is one
  // more than the largest 32-bit integer. Indices in field paths start at 0, so the latitude 158
  // in the second point is at coordinates[1]. Rows of two lines count the indentation of the
  // second: 11 spaces and a bracket put the binding at 2:13.
  const Case cases[] = {
      {R"j({"objects": [{"name": "A",}]})j", "s.json:1:27: trailing comma before '}'"},
      {R"j({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})j",
       "s.json:1:52: object \"A\": unknown component type \"Nope\""},
      {R"j({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"cuont": 1}}]}]})j",
       "s.json:1:78: object \"A\", component \"LoaderProbe\": unknown field \"cuont\" (fields: flag, count, speed, "
       "label, point, offset, tint, wrap, target, caption, spawn, picture, voice, stops, extra, _secret)"},
      {R"j({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"count": "3"}}]}]})j",
       "s.json:1:87: object \"A\", component \"LoaderProbe\", field \"count\": expected an integer, got a string"},
      {R"j({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"count": 1.5}}]}]})j",
       "s.json:1:87: object \"A\", component \"LoaderProbe\", field \"count\": expected an integer, got a number "
       "(1.5)"},
      {R"j({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"count": 2147483648}}]}]})j",
       "s.json:1:87: object \"A\", component \"LoaderProbe\", field \"count\": the integer 2147483648 does not fit "
       "32 bits"},
      {R"j({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"point": [1]}}]}]})j",
       "s.json:1:87: object \"A\", component \"LoaderProbe\", field \"point\": expected an array of 2 numbers, got 1"},
      {R"j({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"wrap": "Loops"}}]}]})j",
       "s.json:1:86: object \"A\", component \"LoaderProbe\", field \"wrap\": unknown value \"Loops\" (one of: "
       "Default, Once, Loop, PingPong, ClampForever)"},
      {R"j({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"target": "Nobody"}}]}]})j",
       "s.json:1:88: object \"A\", component \"LoaderProbe\", field \"target\": no object named \"Nobody\""},
      {R"j({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"caption": "A"}}]}]})j",
       "s.json:1:89: object \"A\", component \"LoaderProbe\", field \"caption\": object \"A\" carries no component "
       "\"Text\""},
      {R"j({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"spawn": "Ghost"}}]}]})j",
       "s.json:1:87: object \"A\", component \"LoaderProbe\", field \"spawn\": no template named \"Ghost\""},
      {R"j({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"voice": "hum"}}]}]})j",
       "s.json:1:87: object \"A\", component \"LoaderProbe\", field \"voice\": no audio asset named \"hum\""},
      {R"j({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"stops": [{"name": 5}]}}]}]})j",
       "s.json:1:97: object \"A\", component \"LoaderProbe\", field \"stops[0].name\": expected a string, got a "
       "number (5)"},
      {R"j({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"stops": [{"nam": "x"}]}}]}]})j",
       "s.json:1:89: object \"A\", component \"LoaderProbe\": unknown field \"nam\" in field \"stops[0]\" (fields: "
       "name, points, order)"},
      {R"j({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": "A"}]},
           {"name": "C", "components": [{"type": "LoaderProbe", "fields": {"target": "A"}}]}]})j",
       "s.json:2:86: object \"C\", component \"LoaderProbe\", field \"target\": 2 objects are named \"A\" (A, B/A); "
       "write its path"},
      {R"j({"objects": [{"name": "B", "components": [{"type": "Button", "fields": {"onClick": ["B/Button.Push()"]}}]}]})j",
       "s.json:1:85: object \"B\", component \"Button\", field \"onClick[0]\": \"Button\" has no operation \"Push\" "
       "(operations: Press)"},
      {R"j({"objects": [{"name": "B", "components": [{"type": "LoaderProbe"}, {"type": "Button", "fields": {"onClick":
           ["B/LoaderProbe.Poke(true)"]}}]}]})j",
       "s.json:2:13: object \"B\", component \"Button\", field \"onClick[0]\": LoaderProbe.Poke takes 4 argument(s), "
       "got 1"},
      {R"j({"objects": [{"name": "B", "components": [{"type": "LoaderProbe"}, {"type": "Button", "fields": {"onClick":
           ["B/LoaderProbe.Poke(1, 3, 2, \"x\")"]}}]}]})j",
       "s.json:2:13: object \"B\", component \"Button\", field \"onClick[0]\": argument 1 of LoaderProbe.Poke: "
       "expected true or false, got a number (1)"},
      {R"j({"objects": [{"name": "B", "components": [{"type": "Button", "fields": {"onClick": ["B/Timer.Reset()"]}}]}]})j",
       "s.json:1:85: object \"B\", component \"Button\", field \"onClick[0]\": object \"B\" carries no component "
       "\"Timer\""},
      {R"j({"objects": [{"name": "B", "components": [{"type": "Button", "fields": {"onClick": ["Press"]}}]}]})j",
       "s.json:1:85: object \"B\", component \"Button\", field \"onClick[0]\": expected "
       "\"OBJECT/Component.Operation(arguments)\", got \"Press\""},
      {R"j({"assets": [{"name": "x", "kind": "sprite", "file": "missing.png"}]})j",
       "s.json:1:53: sprite asset \"x\": cannot read the file \"" RADA_TEST_DATA "/scene-doc/missing.png\""},
      {R"j({"assets": [{"name": "x", "kind": "sprite", "file": "broken.png"}]})j",
       "s.json:1:53: sprite asset \"x\": cannot decode \"" RADA_TEST_DATA
       "/scene-doc/broken.png\": not a PNG or JPEG file"},
      {R"j({"assets": [{"name": "x", "kind": "movie", "file": "a.mp4"}]})j",
       "s.json:1:35: unknown asset kind \"movie\" (one of: sprite, audio, animation, text)"},
      {R"j({"assets": [{"name": "x", "kind": "audio", "length": -1}]})j",
       "s.json:1:54: audio asset \"x\": the length must be 0 or more seconds, got -1"},
      {R"j({"assets": [{"name": "x", "kind": "audio", "file": "sounds/none.ogg"}]})j",
       "s.json:1:52: audio asset \"x\": cannot read the file \"" RADA_TEST_DATA "/scene-doc/sounds/none.ogg\""},
      {R"j({"assets": [{"name": "x", "kind": "audio", "file": "sounds/notes.txt"}]})j",
       "s.json:1:52: audio asset \"x\": cannot decode \"" RADA_TEST_DATA
       "/scene-doc/sounds/notes.txt\" as WAV, FLAC or Ogg Vorbis sound: Format not recognised."},
      {R"j({"assets": [{"name": "x", "kind": "audio", "file": "sounds/broken.ogg"}]})j",
       "s.json:1:52: audio asset \"x\": cannot decode \"" RADA_TEST_DATA
       "/scene-doc/sounds/broken.ogg\" as WAV, FLAC or Ogg Vorbis sound: Supported file format but file is malformed."},
      {R"j({"assets": [{"name": "x", "kind": "audio", "file": "sounds/silent.wav"}]})j",
       "s.json:1:52: audio asset \"x\": cannot decode \"" RADA_TEST_DATA
       "/scene-doc/sounds/silent.wav\" as WAV, FLAC or Ogg Vorbis sound: it holds no sound"},
      {R"j({"assets": [{"name": "x", "kind": "audio", "file": "sounds/tone.wav", "length": 2}]})j",
       "s.json:1:71: audio asset \"x\": the length of a sound file is read from the file; remove \"length\""},
      // A talking character needs its animation player and audio source, and its lines' clips.
      {R"j({"templates": [{"name": "Lible", "components": [{"type": "AudioSource"}, {"type": "DialogueController"}]}]})j",
       "s.json:1:74: template object \"Lible\", component \"DialogueController\": needs a component \"Animation\" "
       "on the "
       "same object"},
      {R"j({"objects": [{"name": "Lible", "components": [{"type": "DialogueController"}, {"type": "Animation"}]}]})j",
       "s.json:1:47: object \"Lible\", component \"DialogueController\": needs a component \"AudioSource\" on the "
       "same object"},
      {R"j({"templates": [{"name": "Lible", "components": [{"type": "Animation"}, {"type": "AudioSource"},
           {"type": "DialogueController", "fields": {"_dialogues": [{"text": "Tere!", "audioClip": "tere"}]}}]}]})j",
       "s.json:2:100: template object \"Lible\", component \"DialogueController\", field \"_dialogues[0].audioClip\": "
       "no audio "
       "asset named \"tere\""},
      {R"j({"objects": [{"name": "A/B"}]})j",
       "s.json:1:23: an object name must not be empty nor contain '/', got \"A/B\""},
      {R"j({"objects": [{"name": "A", "tag": 3}]})j",
       "s.json:1:35: object \"A\": \"tag\": expected a string, got a "
       "number (3)"},
      {R"j({"objects": [{"name": "A", "colour": 3}]})j",
       "s.json:1:28: unknown key \"colour\" in object \"A\" (known: name, tag, active, position, rotation, "
       "scale, components, children)"},
      // A station's points are [latitude, longitude] on the globe.
      {R"j({"objects": [{"name": "G", "components": [{"type": "GameEventHandler", "fields": {"_locationMap":
           [{"location": {"coordinates": [[58.6, 26.5], [158, 26.5]], "locationSelection": "Koolimaja"}}]}}]}]})j",
       "s.json:2:57: object \"G\", component \"GameEventHandler\", field \"_locationMap[0].location.coordinates[1]\": "
       "station Koolimaja: latitude 158 is outside -90 to 90 degrees (a point is [latitude, longitude])"},
      {R"j({"objects": [{"name": "G", "components": [{"type": "GameEventHandler", "fields": {"_locationMap":
           [{"location": {"coordinates": [[26.5, 258.6]], "locationSelection": "Koolimaja"}}]}}]}]})j",
       "s.json:2:43: object \"G\", component \"GameEventHandler\", field \"_locationMap[0].location.coordinates[0]\": "
       "station Koolimaja: longitude 258.6 is outside -180 to 180 degrees (a point is [latitude, longitude])"},
      // Only regular files are read: a device would be read until memory runs out.
      {R"j({"include": ["/dev/zero"]})j", "s.json:1:14: the included fragment \"/dev/zero\" is not a regular file"},
      {R"j({"assets": [{"name": "x", "kind": "text", "file": "/dev/zero"}]})j",
       "s.json:1:51: text asset \"x\": the file \"/dev/zero\" is not a regular file"},
      {R"j({"include": ["nothere.json"]})j",
       "s.json:1:14: cannot read the included fragment \"" RADA_TEST_DATA "/scene-doc/nothere.json\""},
  };
  // ErrorOf returns a std::string, so the texts are compared and not the pointers. EXPECT_EQ lets
  // the loop go on after a mismatch, and the scene text printed with it tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text), c.message) << c.text;
}

TEST_F(SceneLoaderTest, OverridesSetFieldsAndFlags) {
  // B is loaded as a plain object so that the first override has something to point the empty
  // target at.
  Load(R"j({"objects": [{"name": "A", "components": [{"type": "LoaderProbe"}, {"type": "Text"}]}, {"name": "B"}]})j");
  // The value goes through the same conversion as in a scene file: the name "B" is looked up in
  // the scene as it stands now, which is why the load has to come first.
  loader.ApplyOverride(scene, json::Parse(R"j({"object": "A", "component": "LoaderProbe", "field": "target",
                                              "value": "B"})j",
                                          "o.json"));
  // Without a "field", an override sets a flag: "enabled" with a component named, "active" on the
  // object when there is none, as in the next call.
  loader.ApplyOverride(scene, json::Parse(R"j({"object": "A", "component": "Text", "enabled": false})j", "o.json"));
  loader.ApplyOverride(scene, json::Parse(R"j({"object": "B", "active": false})j", "o.json"));
  GameObject* a = scene.FindByName("A");
  EXPECT_EQ(a->GetComponent<LoaderProbe>()->target.get(), scene.FindByName("B"));
  EXPECT_FALSE(a->GetComponent<Text>()->enabled());
  EXPECT_FALSE(scene.FindByName("B")->activeSelf());
  try {
    loader.ApplyOverride(scene, json::Parse(R"j({"object": "A", "component": "LoaderProbe", "field": "speed",
                                                "value": "fast"})j",
                                            "o.json"));
    FAIL();
  } catch (const json::InputError& e) {
    // The position is that of the value in o.json, not of anything in s.json, so a bad override
    // can be found in its own file. The rest of the message has the same form as for a scene file.
    EXPECT_STREQ(e.what(),
                 "o.json:2:58: object \"A\", component \"LoaderProbe\", field \"speed\": expected a number, got a "
                 "string");
  }
}

}  // namespace
}  // namespace rada
