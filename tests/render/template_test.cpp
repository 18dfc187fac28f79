/*
 * Builds node trees from JSON templates and checks the result field by field, then evaluates
 * animation curves on their own. A test component with many kinds of field is registered under
 * string names; a template is parsed, instantiated and compared with the values written in the
 * JSON. The same comparison serves a tree built from a saved copy, so saving and loading are held
 * to one standard. Broken input is checked through the recorded log, since a bad field leaves the
 * rest of the tree standing. The template tests need the player from the fixture, while the curve
 * tests run without one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/node.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/rect.h"
#include "engine/templates/animation_curve.h"
#include "engine/templates/node_template.h"
#include "render_fixture.h"

using namespace engine;

namespace {

// The numbers have gaps, so a reader that took the position in the list for the value would be
// caught: Sleepy is third but stands for 7. The 16-bit base type also checks that enums are not
// assumed to be int.
enum class Mood : int16_t { Calm = 0, Angry = 3, Sleepy = 7 };

// A record nested in a list of the component. Members left out of the JSON keep these defaults, as
// with the second stop, which gives only "at".
struct Stop {
  float at = 0;
  Rgba32 colour;
  std::vector<int> marks;
};

// A component with a field of every kind a template can carry.
class Sampler final : public Behaviour {
 public:
  const char* TypeName() const override { return "Sampler"; }
  // Keeps the label as it was when Awake ran, which shows whether the fields were filled before
  // that call. This copy is not registered, so a template cannot set it.
  void Awake() override { awokeWithLabel = label; }
  // Starts at 1 rather than 0, so a test can tell a kept default from a field that was reset to
  // zero.
  int count = 1;
  uint8_t small = 0;
  float speed = 0;
  double precise = 0;
  bool flag = false;
  std::string label = "default";
  Vec2 size;
  Vec3 offset;
  Quat turn;
  Rgba32 tint;
  ColorF glow;
  Rect area;
  Mood mood = Mood::Calm;
  std::vector<std::string> names;
  std::vector<Stop> stops;
  AnimationCurve curve;
  Handle<Node> target;
  Handle<Camera> eye;
  Handle<Sampler> peer;
  std::string awokeWithLabel;
};

// Ties JSON keys to members. The enum's names and numbers are written out by hand and must follow
// Mood. The fixture calls this for each test, so registering the same types again in one process
// has to work.
void RegisterSampler() {
  TemplateRegistry::RegisterRecord<Stop>(Field("at", &Stop::at), Field("colour", &Stop::colour), Field("marks", &Stop::marks));
  TemplateRegistry::Register<Sampler>(
      "Sampler", Field("count", &Sampler::count), Field("small", &Sampler::small), Field("speed", &Sampler::speed),
      Field("precise", &Sampler::precise), Field("flag", &Sampler::flag), Field("label", &Sampler::label),
      Field("size", &Sampler::size), Field("offset", &Sampler::offset), Field("turn", &Sampler::turn),
      Field("tint", &Sampler::tint), Field("glow", &Sampler::glow), Field("area", &Sampler::area),
      EnumField("mood", &Sampler::mood, {{"Calm", 0}, {"Angry", 3}, {"Sleepy", 7}}), Field("names", &Sampler::names),
      Field("stops", &Sampler::stops), Field("curve", &Sampler::curve), Field("target", &Sampler::target),
      Field("eye", &Sampler::eye), Field("peer", &Sampler::peer));
}

// References come in three forms: a path from the root ("Body/Head"), an id after a hash mark
// ("#cam"), and a path with a component type. The root refers to nodes that come later in the
// text, so references can be resolved only after the tree exists. A turn given as three numbers is
// in degrees, [0, 90, 0] being a quarter turn about y.
constexpr const char* kTemplate = R"({
  "root": {
    "name": "Panel", "layer": 5, "tag": "Respawn", "position": [1, 2, 3], "scale": [2, 2, 2],
    "components": [
      {"type": "Sampler", "id": "main", "fields": {
        "count": 42, "small": 200, "speed": 1.5, "precise": 0.125, "flag": true, "label": "你好",
        "size": [3, 4], "offset": [1, 0, -1], "turn": [0, 90, 0], "tint": "#ff8000c0", "glow": [0.5, 0.25, 1, 1],
        "area": {"x": 10, "y": 20, "width": 30, "height": 40}, "mood": "Angry", "names": ["a", "b"],
        "stops": [{"at": 0.5, "colour": [1, 2, 3, 4], "marks": [7, 8]}, {"at": 1}],
        "curve": {"keys": [{"time": 0, "value": 0, "outTangent": 1}, {"time": 1, "value": 1, "inTangent": 1}]},
        "target": {"ref": "Body/Head"}, "eye": {"ref": "#cam"}, "peer": {"ref": "Body", "component": "Sampler"}
      }}
    ],
    "children": [
      {"name": "Body", "active": false, "components": [{"type": "Sampler", "fields": {"mood": 7, "peer": {"ref": "#main"}}}],
       "children": [{"name": "Head", "id": "head", "rotation": [0, 0, 0, 1]}]},
      {"name": "Eye", "components": [
        {"type": "Camera", "id": "cam", "fields": {"fieldOfView": 40, "orthographic": true, "orthographicSize": 3}},
        {"type": "MeshRenderer", "enabled": false, "fields": {"mesh": "Cube", "material": {"shader": "Unlit/Color", "color": [1, 0, 0, 1]}}}
      ]}
    ]
  }
})";

class TemplateTest : public rendertest::RenderTest {
 protected:
  TemplateTest() { RegisterSampler(); }
  // Gives null when the text does not parse; the log then holds the reason.
  Node* Build(const std::string& json, const std::string& name = "test") {
    auto t = NodeTemplate::Parse(json, name);
    return t ? Instantiate(*t) : nullptr;
  }
};

// An ASSERT in here ends this function but not the test that called it, so checks after the call
// still run.
void ExpectBuiltTree(Node* root) {
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name(), "Panel");
  EXPECT_EQ(root->layer(), 5);
  EXPECT_EQ(root->tag(), "Respawn");
  EXPECT_EQ(root->localPosition(), (Vec3{1, 2, 3}));
  auto* s = root->GetComponent<Sampler>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->awokeWithLabel, "你好") << "fields are set before Awake";
  EXPECT_EQ(s->count, 42);
  EXPECT_EQ(s->small, 200);
  EXPECT_FLOAT_EQ(s->speed, 1.5f);
  EXPECT_DOUBLE_EQ(s->precise, 0.125);
  EXPECT_TRUE(s->flag);
  EXPECT_EQ(s->size, (Vec2{3, 4}));
  // A quarter turn about y carries the z axis onto the x axis, so x comes out as 1.
  EXPECT_NEAR(s->turn.Rotate({0, 0, 1}).x, 1, 1e-5);
  // The hex digits are red, green, blue, alpha: ff, 80, 00, c0 are 255, 128, 0, 192.
  EXPECT_EQ(s->tint, (Rgba32{255, 128, 0, 192}));
  EXPECT_EQ(s->glow, (ColorF{0.5f, 0.25f, 1, 1}));
  EXPECT_EQ(s->area, (Rect{10, 20, 30, 40}));
  EXPECT_EQ(s->mood, Mood::Angry);
  EXPECT_EQ(s->names, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(s->stops.size(), 2u);
  EXPECT_EQ(s->stops[0].colour, (Rgba32{1, 2, 3, 4}));
  EXPECT_EQ(s->stops[0].marks, (std::vector<int>{7, 8}));
  EXPECT_FLOAT_EQ(s->stops[1].at, 1);
  // Both tangents are 1 between (0, 0) and (1, 1), which makes the curve a straight line, so
  // halfway gives 0.5.
  EXPECT_FLOAT_EQ(s->curve.Evaluate(0.5f), 0.5f);
  Node* body = root->FindChild("Body");
  ASSERT_TRUE(body);
  EXPECT_FALSE(body->activeSelf());
  EXPECT_EQ(s->target.Get(), root->FindChild("Body/Head"));
  EXPECT_EQ(s->eye.Get(), root->FindChild("Eye")->GetComponent<Camera>());
  EXPECT_EQ(s->peer.Get(), body->GetComponent<Sampler>());
  EXPECT_EQ(body->GetComponent<Sampler>()->peer.Get(), s) << "a reference by component id";
  EXPECT_EQ(body->GetComponent<Sampler>()->mood, Mood::Sleepy) << "an enum by number";
  auto* cam = root->FindChild("Eye")->GetComponent<Camera>();
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
  EXPECT_TRUE(cam->orthographic);
  auto* mr = root->FindChild("Eye")->GetComponent<MeshRenderer>();
  ASSERT_TRUE(mr && mr->mesh && mr->material);
  EXPECT_FALSE(mr->enabled());
  // Six faces with four vertices each: a cube's corners are not shared between faces.
  EXPECT_EQ(mr->mesh->vertexCount(), 24u);
  EXPECT_EQ(mr->material->shaderName(), "Unlit/Color");
  EXPECT_EQ(mr->material->color(), (ColorF{1, 0, 0, 1}));
}

TEST_F(TemplateTest, BuildsTreeWithComponentsAndReferences) {
  rendertest::LogRecorder log;
  ExpectBuiltTree(Build(kTemplate));
  EXPECT_TRUE(log.lines.empty()) << log.All();
}

TEST_F(TemplateTest, SavedTreeBuildsTheSameTree) {
  Node* first = Build(kTemplate);
  ASSERT_TRUE(first);
  const std::string saved = SaveTemplate(*first);
  // Created after the first build and save, so the lines it holds come from building the saved
  // text.
  rendertest::LogRecorder log;
  Node* second = Build(saved, "saved");
  ExpectBuiltTree(second);
  EXPECT_TRUE(log.lines.empty()) << log.All();
  EXPECT_NE(second->GetComponent<Sampler>()->target.Get(), first->FindChild("Body/Head"))
      << "references point into the new tree";
  // Saving the second tree must give the same text again, which would show a value that drifts or
  // a field that is lost on the way.
  EXPECT_EQ(SaveTemplate(*second), saved) << "saving is stable";
}

// One node carries a mistake of nearly every kind, next to a few good values. A wrong field keeps
// its default and is logged with its node, component and field name, and reading goes on. The id
// and position stand after the components in the JSON, so the order of keys must not matter.
TEST_F(TemplateTest, UnknownTypesAndWrongFieldsAreLoggedAndSkipped) {
  rendertest::LogRecorder log;
  Node* root = Build(R"({"root": {"name": "R", "children": [{"name": "Kid", "components": [
      {"type": "NoSuchThing", "fields": {"x": 1}},
      {"type": "Sampler", "fields": {"count": "many", "small": 300, "speed": 2, "size": [1], "mood": "Furious",
                                      "names": ["ok", 5], "bogus": 1, "target": {"ref": "Nowhere"},
                                      "eye": {"ref": "#kid"}, "stops": [{"at": "late"}]}}
    ], "id": "kid", "position": "up"}]}})", "broken");
  ASSERT_TRUE(root);
  Node* kid = root->FindChild("Kid");
  ASSERT_TRUE(kid);
  auto* s = kid->GetComponent<Sampler>();
  ASSERT_TRUE(s) << "a known component after an unknown one is still built";
  EXPECT_EQ(s->count, 1);
  EXPECT_EQ(s->small, 0) << "out of range keeps the default";
  EXPECT_FLOAT_EQ(s->speed, 2) << "good fields next to bad ones are read";
  EXPECT_EQ(s->size, (Vec2{}));
  EXPECT_EQ(s->mood, Mood::Calm);
  // The list keeps its length: the bad second entry becomes an empty text instead of being
  // dropped, so later entries would hold their index.
  EXPECT_EQ(s->names, (std::vector<std::string>{"ok", ""}));
  EXPECT_FALSE(s->target);
  EXPECT_FALSE(s->eye) << "a node is not a camera";
  EXPECT_EQ(kid->localPosition(), (Vec3{}));
  // These are fragments looked up one by one, so the order of the log lines does not matter. List
  // entries are named by index, as in "stops[0].at".
  for (const char* expected : {"template \"broken\": node \"Kid\" has an unknown component type \"NoSuchThing\"",
                               "node \"Kid\" component \"Sampler\" field \"count\" expects a whole number",
                               "field \"small\" expects a whole number that fits 8 bits, got 300",
                               "field \"size\" expects a list of 2 numbers, got [1]",
                               "field \"mood\" expects one of \"Calm\" \"Angry\" \"Sleepy\" or its number",
                               "field \"names[1]\" expects a text, got 5", "field \"bogus\" is not a field",
                               "field \"target\" refers to {\"ref\":\"Nowhere\"}, which is not in the template",
                               "field \"eye\" refers to {\"ref\":\"#kid\"}, which has another type",
                               "field \"stops[0].at\" expects a number", "node \"Kid\" field \"position\" expects a list of 3"})
    EXPECT_TRUE(log.Contains(expected)) << expected << "\n--- log:\n" << log.All();
}

TEST_F(TemplateTest, MalformedTemplatesGiveNullWithALogLine) {
  rendertest::LogRecorder log;
  EXPECT_EQ(NodeTemplate::Parse(std::string("{\"root\": [1,"), "cut"), nullptr);
  EXPECT_TRUE(log.Contains("template \"cut\" is not valid JSON"));
  EXPECT_EQ(NodeTemplate::Parse(std::string("[1, 2]"), "list"), nullptr);
  EXPECT_TRUE(log.Contains("template \"list\" has no \"root\" node object"));
  EXPECT_EQ(NodeTemplate::Parse(std::vector<uint8_t>{0xff, 0xfe, 0x00}, "binary"), nullptr);
  std::string deep = R"({"root": {"name": "a", "children": )";
  // Each round opens a list and an object, so the text reaches about 200,000 levels and is never
  // closed. The expected message is about depth, so the limit must be found before the missing
  // end, and before a recursive parser could use up the stack.
  for (int i = 0; i < 100000; ++i) deep += R"([{"children": )";
  EXPECT_EQ(NodeTemplate::Parse(deep, "deep"), nullptr);
  EXPECT_TRUE(log.Contains("template \"deep\" nests deeper than 256 levels")) << log.All();
  // Brackets inside texts do not count.
  EXPECT_NE(NodeTemplate::Parse(R"({"root": {"name": ")" + std::string(1000, '[') + R"("}})", "texts"), nullptr);
}

struct CurveCase {
  const char* what;
  std::vector<Keyframe> keys;
  float time;
  float expected;
};

// Keys are time, value, in tangent, out tangent. Between two keys the curve is a cubic shaped by
// the first key's out tangent and the second's in tangent. For the steep case at 0.25 the values
// alone give 0.15625, the out tangent adds 3 * 0.140625 and the in tangent takes away 3 *
// 0.046875, which makes 0.4375.
TEST(AnimationCurveTest, EvaluationTable) {
  // An infinite slope put into the cubic would give infinity or not-a-number, so such a segment
  // has to hold the first key's value: still 1 at time 0.9, although the next key is 5.
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Keyframe> linear = AnimationCurve::Linear(0, 0, 2, 4).keys();
  const std::vector<Keyframe> easeFlat = {{0, 0, 0, 0}, {1, 1, 0, 0}};  // smoothstep
  const std::vector<Keyframe> steep = {{0, 0, 0, 3}, {1, 1, 3, 0}};
  const CurveCase cases[] = {
      {"no keys", {}, 0.5f, 0},
      {"one key holds its value", {{1, 7, 0, 0}}, -5, 7},
      {"linear middle", linear, 1, 2},
      {"linear quarter", linear, 0.5f, 1},
      {"before the first key: first value", linear, -3, 0},
      {"after the last key: last value", linear, 10, 4},
      {"on a key", linear, 2, 4},
      {"flat tangents: smoothstep at 0.25", easeFlat, 0.25f, 0.15625f},
      {"flat tangents: middle", easeFlat, 0.5f, 0.5f},
      {"steep tangents overshoot the line", steep, 0.25f, 0.4375f},
      {"infinite tangent is a step", {{0, 1, 0, inf}, {1, 5, 0, 0}}, 0.9f, 1},
      {"three keys, second segment", {{0, 0, 0, 0}, {1, 10, 0, 0}, {3, 10, 0, 0}}, 2, 10},
  };
  for (const CurveCase& c : cases) EXPECT_NEAR(AnimationCurve(c.keys).Evaluate(c.time), c.expected, 1e-5) << c.what;
}

TEST(AnimationCurveTest, AddKeyKeepsTimeOrder) {
  AnimationCurve c;
  c.AddKey({2, 20, 0, 0});
  // AddKey returns the index the key lands on: time 1 goes before time 2 at index 0, and time 3
  // then goes last at index 2.
  EXPECT_EQ(c.AddKey({1, 10, 0, 0}), 0);
  EXPECT_EQ(c.AddKey({3, 30, 0, 0}), 2);
  EXPECT_NEAR(c.Evaluate(1.5f), 15, 1e-4f) << "flat tangents meet the middle at the mean";
}

}  // namespace
