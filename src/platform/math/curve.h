#pragma once
// Keyed curve: cubic Hermite between keys, held at the end values outside
// the key range.
//
// Automatic tangents (Keyframe::autoTangent, and every key added by
// AddKey(time, value)): both tangents of a key are the slope of the secant
// through its two neighbours, (v[i+1] - v[i-1]) / (t[i+1] - t[i-1]); an end
// key takes the slope to its only neighbour, and a lone key is flat. So a
// two-key curve is a straight line, and a curve through points on a line
// stays on it. Automatic tangents are recomputed whenever keys are added.
//
// Explicit tangents are slopes (value per unit of time). Zero tangents give
// p + (q - p) * smoothstep(u) between keys. A non-finite tangent on either
// side of a segment makes it a step: it holds the left key's value.
#include <vector>

namespace eng {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
  bool autoTangent = false;  // tangents are computed (see above)

  Keyframe() = default;
  Keyframe(float t, float v) : time(t), value(v), autoTangent(true) {}
  Keyframe(float t, float v, float in, float out) : time(t), value(v), inTangent(in), outTangent(out) {}
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys are sorted by time; of keys with equal times the first is kept.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Straight line from (t0, v0) to (t1, v1), held beyond.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);

  // 0 for a curve without keys.
  float Evaluate(float t) const;

  // Inserts in time order and returns the key's index, or -1 (and changes
  // nothing) when a key already sits at that time.
  int AddKey(float time, float value);  // automatic tangents
  int AddKey(const Keyframe& key);

  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return int(keys_.size()); }

 private:
  void UpdateAutoTangent(int i);
  std::vector<Keyframe> keys_;
};

}  // namespace eng
