/*
 * Turns finger movement around a wheel graphic into a signed steering angle, positive clockwise.
 * Start has to run first: it hooks the graphic's touch relay and stores the wheel's centre, which
 * the angle sums rely on. A press records the starting angle, drags add the change since the last
 * event, and a release lets Update wind the angle back to zero while it redraws the graphic.
 */
#include "player_car/steering_wheel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/services/haptics.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "player_car/camera_changer.h"
#include "player_car/touch_relay.h"
#include "shell/core/keys.h"
#include "vehicle/vehicle_changer.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

using namespace eng;

ENG_REGISTER_COMPONENT(SteeringWheel);

// ---------------------------------------------------------------- SteeringWheel

void SteeringWheel::Start() {
  Graphic* g = steeringWheelGraphic;
  if (!g) return;
  rectT = g->gameObject()->GetComponent<RectTransform>();
  TouchRelay* relay = g->gameObject()->GetComponent<TouchRelay>();
  if (!relay) relay = g->gameObject()->AddComponent<TouchRelay>();
  Ref<SteeringWheel> self = this;
  relay->onPress = [self](const PointerEventData& e) {
    if (self) self->PressEvent(e.position);
  };
  relay->onDrag = [self](const PointerEventData& e) {
    if (self) self->DragEvent(e.position);
  };
  relay->onRelease = [self](const PointerEventData& e) {
    if (self) self->ReleaseEvent(e.position);
  };
  if (rectT) {
    auto c = rectT->GetWorldCorners();
    centerPoint = Vector2(c[0].x + (c[2].x - c[0].x) / 2, c[2].y - (c[2].y - c[0].y) / 2);
  }
}

float SteeringWheel::AngleOf(const Vector2& p) const {
  const Vector2 d = p - centerPoint;
  if (d.x * d.x + d.y * d.y < 1e-10f) return 0;
  return Vec2::Angle(Vector2(0, 1), d);
}

void SteeringWheel::PressEvent(const Vector2& position) {
  wheelBeingHeld = true;
  wheelPrevAngle = AngleOf(position);
}

void SteeringWheel::DragEvent(const Vector2& position) {
  const float angle = AngleOf(position);
  // Within 20 units of the centre a tiny move swings the angle widely, so it is not added. The
  // previous angle is still stored below, which keeps the wheel from jumping when the finger moves
  // out again.
  if (Vec2::Distance(position, centerPoint) > 20) {
    // AngleOf is unsigned, so the side decides the sign: clockwise from 30 to 50 on the right adds
    // 20, and clockwise from 50 to 30 on the left subtracts -20, which also adds 20.
    if (position.x > centerPoint.x)
      wheelAngle += angle - wheelPrevAngle;
    else
      wheelAngle -= angle - wheelPrevAngle;
  }
  wheelAngle = std::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
  wheelPrevAngle = angle;
}

void SteeringWheel::ReleaseEvent(const Vector2& position) {
  DragEvent(position);
  wheelBeingHeld = false;
}

void SteeringWheel::Update() {
  if (!wheelBeingHeld && !Mathf::Approximately(0, wheelAngle)) {
    const float step = returnToCenterSpeed * float(Time::deltaTime);
    // A step larger than the angle left would swing past the centre, so it lands on 0.
    if (step > std::fabs(wheelAngle))
      wheelAngle = 0;
    else
      wheelAngle += wheelAngle > 0 ? -step : step;
  }
  if (Graphic* g = steeringWheelGraphic) g->transform()->SetLocalEulerAngles(Vector3(0, 0, -wheelAngle));
}

}  // namespace offroad
