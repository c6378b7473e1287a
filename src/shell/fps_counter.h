#pragma once
// The automatic graphics preset: once per installation, after the scene arms
// it, the frame rate of `frameRange` frames is averaged and, 3 s of real time
// later, slow devices get lighter settings.
#include <vector>

#include "platform/core/component.h"

namespace offroad {

class FPSCounter : public eng::Behaviour {
 public:
  int frameRange = 60;
  int AverageFPS = 0;
  bool averageFPSCalculated = false;
  std::vector<int> fpsBuffer;
  int fpsBufferIndex = 0;
  bool calculatedInitialFPSstatus = true;  // idle
  float initialAnalyzeFPStimer = 0;

  void CalculateInitialFPS();
  void Update() override;

  // The analytics bucket of an average ("0-20" .. "45-60").
  static const char* Bucket(int averageFps);

  template <class V>
  void Visit(V& v) {
    v.field("frameRange", frameRange);
    v.method("CalculateInitialFPS", &FPSCounter::CalculateInitialFPS);
  }

 private:
  void InitializeBuffer();
  void UpdateFPS();
  void Decide();
};

}  // namespace offroad
