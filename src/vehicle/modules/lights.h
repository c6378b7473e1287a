#pragma once
// The car's lamps: brake, tail, reverse, headlights and full beams. Brake
// and reverse lamps follow the pedal and gear flags the input writes; the
// headlights are decided once from the racing level or the day clock and
// switched afterwards by the clock and the garages. Lamp glass glows through
// its material's emission; each light source shows a volumetric beam or a
// simple lamp mesh by the graphics setting.
#include <vector>

#include "platform/core/object.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class Light;
class Renderer;
}  // namespace eng

namespace offroad {

class VehicleController;

class Lights {
 public:
  class VehicleLight {
   public:
    bool active = false;  // the group is on
    std::vector<Ref<eng::Light>> lightSources;  // each object: a lamp mesh, maybe a beam
    std::vector<Ref<eng::Renderer>> lightMeshRenderers;  // the glowing glass
    bool On() const { return active; }
    void TurnOn();
    void TurnOff();
    void EmissionOn(bool headlights);
    void EmissionOff(bool headlights);
    void IncreaseEmission(bool red);
    template <class V>
    void Visit(V& v) {
      v.field("lightSources", lightSources);
      v.field("lightMeshRenderers", lightMeshRenderers);
    }
  };

  bool enabled = true;  // set by the car's activation and suspension
  VehicleLight stopLights, rearLights, reverseLights, headLights, fullBeams;
  VehicleController* vc = nullptr;
  bool initialised = false;     // the first headlight decision is taken
  bool pressingBrake = false;   // written by the input record
  bool rearLightsOn = false;    // reverse engaged, written by the input record
  bool emissionIncreased = false;
  bool reverseLightsEmissionOn = false;
  bool turnOn = false, turnOff = false;

  void Initialize(VehicleController* v) { vc = v; }
  void UpdateLights();

  template <class V>
  void Visit(V& v) {
    v.field("enabled", enabled);
    v.field("stopLights", stopLights);
    v.field("rearLights", rearLights);
    v.field("reverseLights", reverseLights);
    v.field("headLights", headLights);
    v.field("fullBeams", fullBeams);
  }
};

}  // namespace offroad
