#include "drive_to.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/input/input.h"
#include "platform/log/log.h"

namespace offroad::runner {
namespace {
constexpr float kStopRadius = 3;   // the last point: stopped within this
constexpr float kPassRadius = 7;   // a point on the way: passed within this
constexpr float kBrake = 2.5f;     // m/s^2 planned for the stop, well below what the brakes give
constexpr float kPi = 3.14159265f;

std::string Fmt(const char* f, double a, double b, double c) {
  char buf[160];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}
}  // namespace

void DrivePilot::Queue(const ScriptAction& a, double) { queue_.push_back({a, -1, 0}); }

void DrivePilot::Key(const char* name, bool down, bool& held) {
  if (down == held) return;
  held = down;
  eng::InputFeed::SetKey(name, down);
}

void DrivePilot::Release() {
  Key("up", false, up_);
  Key("down", false, down_);
  Key("left", false, left_);
  Key("right", false, right_);
}

void DrivePilot::Cancel(int byLine) {
  for (const Drive& d : queue_)
    eng::Log::Info("script line " + std::to_string(d.action.line) +
                   Fmt(": drive-to %.1f %.1f: cancelled by the teleport", d.action.x, d.action.z, 0) + " on line " +
                   std::to_string(byLine));
  queue_.clear();
  Release();
}

std::vector<int> DrivePilot::lines() const {
  std::vector<int> out;
  for (const Drive& d : queue_) out.push_back(d.action.line);
  return out;
}

bool DrivePilot::Step(const CarPoseSource& car, double now, std::string& error) {
  if (queue_.empty()) return true;
  Drive& d = queue_.front();
  const ScriptAction& a = d.action;
  CarPose pose;
  if (!car || !car(pose)) {
    error = "script line " + std::to_string(a.line) + ": drive-to: no player's car in the scene";
    queue_.pop_front();
    Release();
    return false;
  }
  const float cruise = a.value / 3.6f;
  float dx = a.x - pose.x, dz = a.z - pose.z;
  const float dist = std::hypot(dx, dz);
  if (d.started < 0) {
    d.started = now;
    d.timeout = 20 + 3.0 * dist / std::max(cruise, 1.0f);
  }
  const bool last = queue_.size() == 1;
  const float speed = pose.speed;
  // Driven into a venue, which took the car: a player's hands leave the
  // keys there, and the drive has done what it was for.
  if (pose.taken) {
    eng::Log::Info("script line " + std::to_string(a.line) +
                   Fmt(": drive-to %.1f %.1f: the car was taken in by a venue after %.1f s", a.x, a.z, now - d.started));
    queue_.pop_front();
    Release();
    return true;
  }
  if ((last && dist < kStopRadius && std::fabs(speed) < 0.5f) || (!last && dist < kPassRadius)) {
    eng::Log::Info("script line " + std::to_string(a.line) +
                   Fmt(": drive-to %.1f %.1f: arrived after %.1f s", a.x, a.z, now - d.started));
    queue_.pop_front();
    if (queue_.empty()) Release();
    return true;
  }
  if (now - d.started > d.timeout) {
    error = "script line " + std::to_string(a.line) +
            Fmt(": drive-to %.1f %.1f: gave up %.1f m away", a.x, a.z, dist);
    queue_.pop_front();
    Release();
    return false;
  }
  // Heading error, positive when the point lies to the right.
  const float side = dx * pose.forwardZ - dz * pose.forwardX;
  const float ahead = dx * pose.forwardX + dz * pose.forwardZ;
  const float err = std::atan2(side, ahead) * 180 / kPi;
  // Steer in proportion by holding a key until the axis reaches the wanted value.
  const float want = std::clamp(err / 30.0f, -1.0f, 1.0f);
  const float axis = eng::Input::GetAxis("Horizontal");
  bool right = false, left = false;
  if (want > axis + 0.08f) right = true;
  else if (want < axis - 0.08f) left = true;
  else if (std::fabs(want) > 0.6f) (want > 0 ? right : left) = true;
  Key("right", right, right_);
  Key("left", left, left_);
  // Speed: cruise, slower into sharp turns, and a braking curve into the last point.
  float target = cruise;
  const float turn = std::fabs(err);
  if (turn > 20) target = std::min(target, std::max(3.0f, cruise * (1 - (turn - 20) / 70)));
  if (last) {
    target = std::min(target, std::sqrt(2 * kBrake * std::max(0.0f, dist - 1.0f)));
  } else {
    // Slow down before a bend at this point: the sharper, the slower.
    const ScriptAction& next = queue_[1].action;
    const float ox = next.x - a.x, oz = next.z - a.z;
    const float inLen = std::hypot(dx, dz), outLen = std::hypot(ox, oz);
    if (inLen > 0 && outLen > 0) {
      const float cosTurn = std::clamp((dx * ox + dz * oz) / (inLen * outLen), -1.0f, 1.0f);
      const float bend = std::acos(cosTurn) * 180 / kPi;
      if (bend > 25) {
        const float corner = std::max(4.0f, cruise * (1 - (bend - 25) / 80));
        target = std::min(target, std::sqrt(corner * corner + 2 * kBrake * std::max(0.0f, dist - kPassRadius)));
      }
    }
  }
  bool throttle = false, brake = false;
  if (speed < target - 0.4f) throttle = true;
  else if (speed > target + 0.8f && speed > 0.3f) brake = true;  // at rest, back would reverse
  Key("up", throttle, up_);
  Key("down", brake, down_);
  return true;
}

}  // namespace offroad::runner
