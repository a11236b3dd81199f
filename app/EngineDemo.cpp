#include "app/EngineDemo.h"

#include <cstdio>
#include <string>

#include "engine/behaviour/Behaviour.h"
#include "engine/object/Transform.h"

namespace {

std::string Seconds(double t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", t);
  return buffer;
}

class DemoBall : public engine::Behaviour {
  ENGINE_COMPONENT(DemoBall)

 protected:
  void Start() override {
    GetLog().Info("Demo: the ball starts at x 0");
    engine::TweenOptions move;
    move.time = 1.5f;
    move.ease = engine::Ease::OutBounce;
    move.onComplete = [this] {
      GetLog().Info("Demo: tween done at t " + Seconds(GetClock().Time()) + ", x " +
                    Seconds(GetTransform().LocalPosition().x));
      engine::TweenOptions pulse;
      pulse.time = 0.25f;
      pulse.ease = engine::Ease::Linear;
      pulse.loop = engine::LoopType::PingPong;
      pulse.name = "pulse";
      Tweens().ScaleTo(Owner(), {1.2f, 1.2f, {}}, pulse);
    };
    Tweens().MoveTo(Owner(), {600.0f, {}, {}}, move);
    StartRoutine(Count());
  }

 private:
  engine::Routine Count() {
    for (int i = 1; i <= 4; ++i) {
      co_await engine::WaitSeconds{0.5};
      GetLog().Info("Demo: routine tick " + std::to_string(i) + " at t " +
                    Seconds(GetClock().Time()) + ", x " +
                    Seconds(GetTransform().LocalPosition().x));
    }
    co_await engine::WaitFrames{3};
    Tweens().Stop(Owner(), "pulse");
    GetLog().Info("Demo: pulse stopped at scale " + Seconds(GetTransform().LocalScale().x));
  }
};

}  // namespace

void EngineDemo::Build(engine::Application& app) {
  auto& scene = app.GetWorld().CreateScene("Demo");
  auto& ball = scene.CreateObject("Ball");
  ball.AddComponent<DemoBall>();
}
