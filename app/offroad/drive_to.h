#pragma once
// The drive-to verb: drives the player's car to a point by pressing the arrow
// keys as a player would (the named axes follow the keys), never by writing
// the car's inputs. Lines queue: each starts when the one before it arrives.
// A drive-to with another queued behind it passes through its point; the last
// one brakes to a stop within 3 m.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "script.h"

namespace offroad::runner {

struct CarPose {
  float x = 0, y = 0, z = 0;
  float forwardX = 0, forwardZ = 1;
  float speed = 0;  // along forward, m/s
  bool taken = false;  // a venue has the car: the player's drive there is over
};
using CarPoseSource = std::function<bool(CarPose&)>;

class DrivePilot {
 public:
  void Queue(const ScriptAction& a, double now);
  bool busy() const { return !queue_.empty(); }
  // One frame: reads the car and sets the keys. Returns false once for each
  // drive that gave up (no car, or out of time), with `error`.
  bool Step(const CarPoseSource& car, double now, std::string& error);
  // Lets go of every key the pilot holds.
  void Release();
  // Drops every queued drive (a teleport moved the car away from them),
  // logging each as cancelled by `byLine`.
  void Cancel(int byLine);
  // The script lines of the drives still queued.
  std::vector<int> lines() const;

 private:
  struct Drive {
    ScriptAction action;
    double started = -1;
    double timeout = 0;
  };
  void Key(const char* name, bool down, bool& held);
  std::deque<Drive> queue_;
  bool up_ = false, down_ = false, left_ = false, right_ = false;
};

}  // namespace offroad::runner
