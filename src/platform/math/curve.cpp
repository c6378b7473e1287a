/*
 * Keeps keys in rising order of time without duplicates, which the binary searches in AddKey and
 * Evaluate and the divisions by time differences rely on. Automatic tangents are worked out when
 * keys go in, so Evaluate only reads.
 */
#include "platform/math/curve.h"

#include <algorithm>
#include <cmath>

namespace eng {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  // Stable, so the first given of equal times survives the check below.
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  for (const Keyframe& k : keys) {
    if (!std::isfinite(k.time)) continue;
    if (!keys_.empty() && keys_.back().time == k.time) continue;
    keys_.push_back(k);
  }
  for (int i = 0; i < length(); ++i) UpdateAutoTangent(i);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe(t0, v0, 0, 0)});
  float s = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe(t0, v0, s, s), Keyframe(t1, v1, s, s)});
}

void AnimationCurve::UpdateAutoTangent(int i) {
  // Out-of-range indices are accepted because AddKey passes the new key's neighbours without
  // checking that they exist.
  if (i < 0 || i >= length() || !keys_[i].autoTangent) return;
  int lo = std::max(0, i - 1), hi = std::min(length() - 1, i + 1);
  float slope = 0;
  if (hi > lo) slope = (keys_[hi].value - keys_[lo].value) / (keys_[hi].time - keys_[lo].time);
  keys_[i].inTangent = keys_[i].outTangent = slope;
}

int AnimationCurve::AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }

int AnimationCurve::AddKey(const Keyframe& key) {
  if (!std::isfinite(key.time)) return -1;
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == key.time) return -1;
  int i = int(it - keys_.begin());
  keys_.insert(it, key);
  // Only the new key and the keys beside it have changed neighbours.
  for (int j = i - 1; j <= i + 1; ++j) UpdateAutoTangent(j);
  return i;
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  if (!(t > keys_.front().time)) return keys_.front().value;  // NaN reads the first key
  if (t >= keys_.back().time) return keys_.back().value;
  // The two returns above leave t strictly inside the range, so a key exists on both sides.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
  const Keyframe& a = *(it - 1);
  const Keyframe& b = *it;
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
  float dt = b.time - a.time;
  float u = (t - a.time) / dt;
  float u2 = u * u, u3 = u2 * u;
  float h00 = 2 * u3 - 3 * u2 + 1;
  float h10 = u3 - 2 * u2 + u;
  float h01 = -2 * u3 + 3 * u2;
  float h11 = u3 - u2;
  // Tangents are slopes per unit of time, so dt scales them to u. Keys (0, 0) and (2, 10) with
  // zero tangents give u = 0.25 at t = 0.5, h01 = 0.15625 and the result 1.5625.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace eng
