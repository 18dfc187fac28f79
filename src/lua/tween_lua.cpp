/*
 * Binds the tween library and the UITweener components to Lua. Scripts meet two families here:
 * tweens held by shared_ptr, started from the Tweens table and configured through chained setters,
 * and tween components that sit on nodes and expose their fields. Short lambdas fill in optional
 * arguments and return the tween for chaining, while the other entries forward straight to
 * members. Base classes are registered ahead of the classes that derive from them.
 */
#include "lua/tween_lua.h"

#include "engine/node.h"
#include "engine/tween/path_tween.h"
#include "engine/tween/tween.h"
#include "engine/tween/ui_tweener.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "lua/class_builder.h"

namespace lua {
namespace {
using namespace engine;
using namespace engine::tween;
using TweenPtr = std::shared_ptr<Tween>;

}  // namespace

void RegisterTweenClasses(State& s) {
  EnumBuilder<Ease> ease(s, "Ease");
  // The values are taken as running from 0 to Count - 1 without gaps. A new easing placed before
  // Count reaches scripts with no change here, as long as EaseName has a name for it.
  for (int i = 0; i < static_cast<int>(Ease::Count); ++i) ease.Value(EaseName(static_cast<Ease>(i)), static_cast<Ease>(i));
  EnumBuilder<LoopType>(s, "LoopType").Value("Restart", LoopType::Restart).Value("Yoyo", LoopType::Yoyo);
  // Setters return the tween, so scripts chain them: t:SetEase(Ease.OutBack):SetDelay(1).
  ClassBuilder<Tween>(s, "Tween")
      .Method("SetEase", [](Tween& t, Ease e) -> TweenPtr { t.SetEase(e); return t.shared_from_this(); })
      .Method("SetDelay", [](Tween& t, float d) -> TweenPtr { t.SetDelay(d); return t.shared_from_this(); })
      .Method("SetLoops", [](Tween& t, int n, std::optional<LoopType> type) -> TweenPtr { t.SetLoops(n, type.value_or(LoopType::Restart)); return t.shared_from_this(); })
      .Method("SetUpdate", [](Tween& t, bool unscaled) -> TweenPtr { t.SetUpdate(unscaled); return t.shared_from_this(); })
      .Method("OnStart", [](Tween& t, std::function<void()> f) -> TweenPtr { t.OnStart(std::move(f)); return t.shared_from_this(); })
      .Method("OnUpdate", [](Tween& t, std::function<void()> f) -> TweenPtr { t.OnUpdate(std::move(f)); return t.shared_from_this(); })
      .Method("OnStepComplete", [](Tween& t, std::function<void()> f) -> TweenPtr { t.OnStepComplete(std::move(f)); return t.shared_from_this(); })
      .Method("OnComplete", [](Tween& t, std::function<void()> f) -> TweenPtr { t.OnComplete(std::move(f)); return t.shared_from_this(); })
      .Method("OnKill", [](Tween& t, std::function<void()> f) -> TweenPtr { t.OnKill(std::move(f)); return t.shared_from_this(); })
      .Method("Kill", [](Tween& t, std::optional<bool> complete) { t.Kill(complete.value_or(false)); })
      .Function("Complete", &Tween::Complete)
      .Function("Pause", &Tween::Pause)
      .Function("Play", &Tween::Play)
      .Function("Restart", &Tween::Restart)
      .Function("IsActive", &Tween::IsActive)
      .Function("IsPlaying", &Tween::IsPlaying)
      .Property("duration", &Tween::duration)
      .Property("elapsed", &Tween::elapsed);
  // Tween is registered just above, so its setters are there for sequences too. The methods added
  // here also return the sequence, so building steps and setters can be mixed in one chain.
  ClassBuilder<Sequence>(s, "Sequence")
      .BaseClass<Tween>()
      .Method("Append", [](Sequence& q, TweenPtr t) { q.Append(std::move(t)); return q.shared_from_this(); })
      .Method("Join", [](Sequence& q, TweenPtr t) { q.Join(std::move(t)); return q.shared_from_this(); })
      .Method("Insert", [](Sequence& q, float at, TweenPtr t) { q.Insert(at, std::move(t)); return q.shared_from_this(); })
      .Method("AppendCallback", [](Sequence& q, std::function<void()> f) { q.AppendCallback(std::move(f)); return q.shared_from_this(); })
      .Method("InsertCallback", [](Sequence& q, float at, std::function<void()> f) { q.InsertCallback(at, std::move(f)); return q.shared_from_this(); })
      .Method("AppendInterval", [](Sequence& q, float d) { q.AppendInterval(d); return q.shared_from_this(); })
      .Method("PrependInterval", [](Sequence& q, float d) { q.PrependInterval(d); return q.shared_from_this(); });
  EnumBuilder<PathType>(s, "PathType").Value("Linear", PathType::Linear).Value("CatmullRom", PathType::CatmullRom);
  // The functions of this table start tweens, apart from Kill, which ends those of a target node
  // and, like the method Tween.Kill, does not complete them unless told to. The C++ overloads of
  // Fade go out under two names, Fade for a Graphic and FadeGroup for a CanvasGroup.
  StaticLibraryBuilder(s, "Tweens")
      .StaticFunction("Move", [](Node* n, Vec3 to, float d) { return Move(n, to, d); })
      .StaticFunction("LocalMove", [](Node* n, Vec3 to, float d) { return LocalMove(n, to, d); })
      // Along waypoints (a table of vectors), straight or smooth (PathType).
      .StaticFunction("Path", [](Node* n, std::vector<Vec3> points, float d, std::optional<int> type) {
        // A missing type counts as 0, and the comparison reduces the number to 0 or 1 before the
        // cast. So 1 gives the enumerator of value 1, while 0, 2 or -1 give the one of value 0.
        return Path(n, std::move(points), d, static_cast<PathType>(type.value_or(0) == 1));
      })
      .StaticFunction("LocalPath", [](Node* n, std::vector<Vec3> points, float d, std::optional<int> type) {
        // The type is reduced to 0 or 1 in the same way as for Path.
        return LocalPath(n, std::move(points), d, static_cast<PathType>(type.value_or(0) == 1));
      })
      .StaticFunction("Scale", [](Node* n, Vec3 to, float d) { return Scale(n, to, d); })
      .StaticFunction("Rotate", [](Node* n, Vec3 euler, float d) { return Rotate(n, euler, d); })
      .StaticFunction("AnchorPos", [](ui::RectTransform* r, Vec2 to, float d) { return AnchorPos(r, to, d); })
      .StaticFunction("Color", [](ui::Graphic* g, ColorF to, float d) { return Color(g, to, d); })
      .StaticFunction("Fade", [](ui::Graphic* g, float a, float d) { return Fade(g, a, d); })
      .StaticFunction("FadeGroup", [](ui::CanvasGroup* g, float a, float d) { return Fade(g, a, d); })
      .StaticFunction("Float", [](float from, float to, float d, std::function<void(float)> f) {
        return Float(from, to, d, std::move(f));
      })
      .StaticFunction("Sequence", [] { return NewSequence(); })
      .StaticFunction("Kill", [](Node* target, std::optional<bool> complete) { return KillTweensOf(target, complete.value_or(false)); });

  EnumBuilder<UITweener::Style>(s, "UITweener.Style")
      .Value("Once", UITweener::Style::Once).Value("Loop", UITweener::Style::Loop).Value("PingPong", UITweener::Style::PingPong);
  // The fields are bound directly, but tweenFactor is written through SetTweenFactor.
  // RemoveOnFinished takes a function, not a token from AddOnFinished, so a script has to keep the
  // function it added if it wants to remove it later.
  ClassBuilder<UITweener>(s, "UITweener")
      .BaseClass<Behaviour>()
      .Variable("style", &UITweener::style)
      .Variable("method", &UITweener::method)
      .Variable("duration", &UITweener::duration)
      .Variable("delay", &UITweener::delay)
      .Variable("ignoreTimeScale", &UITweener::ignoreTimeScale)
      .Variable("tweenGroup", &UITweener::tweenGroup)
      .Property("tweenFactor", &UITweener::tweenFactor, &UITweener::SetTweenFactor)
      .Function("PlayForward", &UITweener::PlayForward)
      .Function("PlayReverse", &UITweener::PlayReverse)
      .Function("Play", &UITweener::Play)
      .Function("Toggle", &UITweener::Toggle)
      .Function("ResetToBeginning", &UITweener::ResetToBeginning)
      .Function("Sample", &UITweener::Sample)
      .Function("SetStartToCurrentValue", &UITweener::SetStartToCurrentValue)
      .Function("SetEndToCurrentValue", &UITweener::SetEndToCurrentValue)
      .Method("AddOnFinished", [](UITweener& t, Delegate<void()> d) { t.onFinished.Add(std::move(d)); })
      .Method("RemoveOnFinished", [](UITweener& t, Delegate<void()> d) { t.onFinished.Remove(d); });
  ClassBuilder<TweenPosition>(s, "TweenPosition")
      .BaseClass<UITweener>()
      .Variable("from", &TweenPosition::from)
      .Variable("to", &TweenPosition::to)
      .Variable("worldSpace", &TweenPosition::worldSpace)
      .Property("value", &TweenPosition::value, &TweenPosition::SetValue)
      .StaticFunction("Begin", [](Node* n, float d, Vec3 to, std::optional<float> delay) {
        // The first Begin, with no duration or delay, is there to get the component, so that its
        // start can be read from the node's present value. A null result goes back to the script
        // as it is.
        auto* t = UITweener::Begin<TweenPosition>(n, 0, 0);
        if (!t) return t;
        t->from = t->value();
        t->to = to;
        // Starts the real run once both ends are set. For a node at (0, 0, 0), Begin(n, 0.5, (10,
        // 0, 0)) has from (0, 0, 0) and to (10, 0, 0) and passes 0.5 with a delay of 0. This
        // relies on both Begin calls giving the same component.
        return UITweener::Begin<TweenPosition>(n, d, delay.value_or(0));
      });
  // Only the two ends are added here; there is no value property as on the other tween components.
  ClassBuilder<TweenRotation>(s, "TweenRotation").BaseClass<UITweener>().Variable("from", &TweenRotation::from).Variable("to", &TweenRotation::to);
  // The value has a getter alone, so scripts can read it but not assign it, unlike the value of
  // TweenPosition, TweenColor and TweenAlpha.
  ClassBuilder<TweenScale>(s, "TweenScale")
      .BaseClass<UITweener>()
      .Variable("from", &TweenScale::from)
      .Variable("to", &TweenScale::to)
      .Property("value", &TweenScale::value);
  ClassBuilder<TweenColor>(s, "TweenColor")
      .BaseClass<UITweener>()
      .Variable("from", &TweenColor::from)
      .Variable("to", &TweenColor::to)
      .Property("value", &TweenColor::value, &TweenColor::SetValue);
  ClassBuilder<TweenAlpha>(s, "TweenAlpha")
      .BaseClass<UITweener>()
      .Variable("from", &TweenAlpha::from)
      .Variable("to", &TweenAlpha::to)
      .Property("value", &TweenAlpha::value, &TweenAlpha::SetValue);
}

}  // namespace lua
