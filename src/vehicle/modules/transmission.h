#pragma once
// The gearbox: the gear list and the engaged gear, manual or automatic
// shifting with timed shifts, the clutch, ratio conversions and the centre
// differential's torque split over the axles.
#include <string>
#include <vector>

#include "vehicle/debug/marked_fields.h"
#include "platform/core/reflect.h"
#include "vehicle/modules/differential_type.h"
#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;

enum class TransmissionType : int32_t { Manual = 0, Automatic = 1, AutomaticSequential = 2 };
enum class ReverseType : int32_t { Auto = 0, DoubleTap = 1 };

struct TransmissionSettings {
  TransmissionType transmissionType = TransmissionType::AutomaticSequential;
  ReverseType reverseType = ReverseType::Auto;
  DifferentialType differentialType = DifferentialType::Equal;  // centre differential
  std::vector<float> forwardGears{8.0f, 5.5f, 4.0f, 3.0f, 2.2f, 1.7f, 1.3f};  // ratios, first gear first
  std::vector<float> reverseGears{-5.0f};  // ratios, first reverse gear first
  float gearMultiplier = 1;                // final multiplier of every ratio
  float targetShiftUpRPM = 3600;           // rpm, base up-shift point
  float targetShiftDownRPM = 1400;         // rpm, base down-shift point
  bool dynamicShiftPoint = true;           // shift points follow throttle and slope
  float shiftPointRandomness = 0.05f;      // relative spread of the shift points
  float shiftDuration = 0.2f;              // s of real time one shift takes; redrawn per shift
  float shiftDurationRandomness = 0.2f;    // relative spread of the shift duration
  float postShiftBan = 0.5f;               // s of real time after a shift before the next
  bool automaticClutch = true;             // else the clutch pedal input works it
  // Engagement (0..1) over pedal position (0..1); flat tangents, ends held.
  AnimationCurve clutchEngagementCurve = FlatCurve({{0.0f, 1.0f}, {1.0f, 0.0f}});
  float targetClutchRPM = 1500;            // rpm a slipping clutch holds above the wheels

  template <class V>
  void Visit(V& v) {
    v.field("transmissionType", transmissionType);
    v.field("reverseType", reverseType);
    v.field("differentialType", differentialType);
    v.field("forwardGears", forwardGears);
    v.field("reverseGears", reverseGears);
    v.field("gearMultiplier", gearMultiplier);
    v.field("targetShiftUpRPM", targetShiftUpRPM);
    v.field("targetShiftDownRPM", targetShiftDownRPM);
    v.field("dynamicShiftPoint", dynamicShiftPoint);
    v.field("shiftPointRandomness", shiftPointRandomness);
    v.field("shiftDuration", shiftDuration);
    v.field("shiftDurationRandomness", shiftDurationRandomness);
    v.field("postShiftBan", postShiftBan);
    v.field("automaticClutch", automaticClutch);
    v.field("clutchEngagementCurve", clutchEngagementCurve);
    v.field("targetClutchRPM", targetClutchRPM);
  }
};

class Transmission : public TransmissionSettings {
 public:
  float clutchPedalPressedPercent = 0;  // 0..1
  float lastShiftTime = 0;              // real time of the last timed shift, s
  float addedClutchRPM = 0;             // rpm added by clutch slip this step
  std::vector<float> gears;             // reverse ratios last first, 0, forward ratios
  VehicleController* vc = nullptr;
  float initialShiftDuration = 0;       // shiftDuration as authored
  float randomShiftDownPointAddition = 0;
  float randomShiftUpPointAddition = 0;
  float adjustedShiftUpRpm = 0;
  float adjustedShiftDownRpm = 0;
  float smoothedVerticalInput = 0;
  float verticalInputChangeVelocity = 0;
  int gear = 0;  // negative reverse, 0 neutral, positive forward; a scene may engage one
  bool allowedToReverse = false;
  bool reverseHasBeenPressed = false;

  void Initialize(VehicleController* v);
  void ReconstructGearList();
  void SetForwardGears(std::vector<float> g);
  void SetReverseGears(std::vector<float> g);
  void UpdateRandomShiftPointAddition();
  void UpdateRandomShiftDuration();
  int Gear();
  void SetGear(int g);
  int ForwardGearCount() const { return int(gears.size()) - ReverseGearCount() - 1; }
  int ReverseGearCount() const { return int(reverseGears.size()); }
  int GearToIndex(int g) const { return ReverseGearCount() + g; }
  float GearRatio() const { return GetGearRatio(gear); }
  float GetGearRatio(int g) const;
  float GetMaxGearRatio() const;
  float GetMinGearRatio() const;
  float GetGearRatioRange() const { return GetMaxGearRatio() - GetMinGearRatio(); }
  std::string GearName() const;
  void Update();
  bool Shifting() const;
  bool CanShift() const;
  void StartTimer();
  void ShiftInto(int g, bool startTimer = true);
  float RPM() const;
  float ReverseRPM() const { return std::fabs(RPM() * GearRatio()); }
  float ReverseTransmitRPM(float rpm) const { return std::fabs(rpm * GearRatio()); }
  float ReverseTransmitRPM(float rpm, int g) const;
  float TransmitTorque(float t) const;
  float ReverseTransmitTorque(float t) const;
  float TransmitRPM(float rpm) const;
  float GetMaxSpeedForGear(int g) const;  // m/s
  void UpdateClutch();
  float ClutchPercent() const { return clutchPedalPressedPercent; }
  float AddedClutchRPM() const { return addedClutchRPM; }
  float GetClutchEngagementAtPedalPosition(float p) const { return clutchEngagementCurve.Evaluate(p); }
  void TorqueSplit(float torque, float topRPM);

  template <class V>
  void Visit(V& v) {
    TransmissionSettings::Visit(v);
    v.field("gear", gear);
  }

  // Tuning and telemetry (vehicle/debug/marked_fields.h).
  template <class R>
  void Marked(R& r) {
    r.setting("gearMultiplier", gearMultiplier, ShowInSettings(0.2f, 3, 0.05f));
    r.setting("targetShiftUpRPM", targetShiftUpRPM, ShowInSettings("shiftUpRPM", 1000, 10000, 100));
    r.setting("targetShiftDownRPM", targetShiftDownRPM, ShowInSettings("shiftDownRPM", 500, 8000, 100));
    r.telemetry("Gear", float(gear));
    r.telemetry("GearRatio", GearRatio());
    r.telemetry("RPM", RPM());
    r.telemetry("ClutchPercent", ClutchPercent());
    r.telemetry("Shifting", Shifting());
  }

 private:
  void ManualShift();
  void AutomaticShift();
  void ShiftUp();
  void ShiftDown();
};

}  // namespace offroad

ENG_ENUM_NAMES(offroad::TransmissionType, "Manual", "Automatic", "AutomaticSequential");
ENG_ENUM_NAMES(offroad::ReverseType, "Auto", "DoubleTap");
