/*
 * Holds the settings and running state of the car's drivetrain, wheels, brakes, steering, fuel,
 * assists and damage, along with the small calculations that need nothing but a module's own
 * fields. Fields passed to a Visit template are offered to a visitor under string keys; fields
 * left out are working state that begins from the defaults written here. Modules that store vc
 * need Initialize before a method that goes through it, while Brakes and the individual assists
 * take the controller as an argument to Update. Axle combines the readings of its two Wheel
 * objects, and Transmission numbers its gears by sign around neutral. UnitConverter is stateless
 * and stands apart from the rest.
 */
#pragma once
// The car's modules: plain objects owned by the VehicleController, each with
// a back pointer `vc` through which it reaches the others. Only the root
// decides the order of work.
#include <deque>
#include <string>
#include <vector>

#include "platform/core/reflect.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace offroad {

class VehicleController;
class WheelController;

// ---------------------------------------------------------------- engine

class ForcedInduction {
 public:
  // When false, PowerGainMultiplier returns exactly 1, whatever rpm still holds.
  bool useForcedInduction = true;
  float spoolUpTime = 1.0f;
  // Share of extra power at full spool: 0.4 means a multiplier of 1.4 when rpm equals maxRPM.
  float maxPowerGainMultiplier = 0.4f;
  bool flutterSoundFlag = false;
  float maxRPM = 120000.0f;
  float spoolVelocity = 0;
  float rpm = 0;
  int prevGear = 0;
  float prevEngineRPMPercent = 0;
  float prevVerticalInput = 0;
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* v) { vc = v; }
  void Update();
  // Returns a fraction, not a figure out of 100, and does not clamp it, so an rpm above maxRPM
  // gives more than 1. A maxRPM of zero returns 0 instead of dividing by it.
  float SpoolPercent() const { return maxRPM != 0 ? rpm / maxRPM : 0.0f; }
  // With rpm at 60000 of 120000 the spool is 0.5, and 1 + 0.5 * 0.4 gives 1.2. At rest the result
  // is 1, so the gain never falls below neutral while rpm and the gain setting are not negative.
  float PowerGainMultiplier() const {
    return useForcedInduction ? 1.0f + SpoolPercent() * maxPowerGainMultiplier : 1.0f;
  }
  // The spool speed and the previous-input fields are left out, so visiting this object does not
  // disturb a turbine that is already turning.
  template <class V>
  void Visit(V& v) {
    v.field("useForcedInduction", useForcedInduction);
    v.field("spoolUpTime", spoolUpTime);
    v.field("maxPowerGainMultiplier", maxPowerGainMultiplier);
    v.field("maxRPM", maxRPM);
  }
};

// Tuning and live state sit side by side here. The live part (isRunning, rpm, throttle, power and
// the start and stop times) is absent from Visit, so a new member has to be added there by hand if
// it is meant to travel with the settings.
class Engine {
 public:
  bool runOnStartup = false;
  bool runOnEnable = true;
  bool stopOnDisable = true;
  bool starting = false;
  bool stopping = false;
  float minRPM = 600;
  float maxRPM = 5000;
  float maxPower = 150;
  float baseMaxPower = 0;
  float maxRpmChange = 10000;
  float throttleSmoothing = 0.2f;
  // Both axes are fractions. Output climbs from 0 to its peak of 1 at input 0.75, then drops to
  // 0.92 at input 1, so full input gives less than the peak.
  AnimationCurve powerCurve = FlatCurve({{0.0f, 0.0f}, {0.75f, 1.0f}, {1.0f, 0.92f}});
  bool isRunning = true;
  bool wasRunning = false;
  float rpm = 0;
  float prevRpm = 0;
  float rpmOverflow = 0;
  float power = 0;
  float throttle = 0;
  float prevThrottle = 0;
  float throttleVelocity = 0;
  float startDuration = 1;
  float stopDuration = 1;
  float startedTime = -1;
  float stoppedTime = -1;
  float fuelCutoffStart = 0;
  float fuelCutoffDuration = 0.01f;
  ForcedInduction forcedInduction;
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* v);
  void Start();
  void Stop();
  void Toggle();
  void Update();
  void StartFuelCutoff();
  bool FuelCutoff() const;
  float RPM() const;
  float RPMPercent() const;
  float StartingPercent() const;
  float StoppingPercent() const;
  float Torque() const;
  float Power() const { return power; }
  // The factor 1.341 is horsepower per kilowatt, which means power is held in kilowatts: 150
  // becomes 201.15 hp.
  float PowerInHP() const { return power * 1.341f; }
  bool IsRunning() const { return isRunning; }
  float RpmOverflow() const { return rpmOverflow; }
  float TcsPowerReduction() const;
  void SetTcsPowerReduction(float v);
  float TotalPowerReduction() const;

  // forcedInduction is handed over as a nested object, so its own Visit decides which of its
  // fields take part.
  template <class V>
  void Visit(V& v) {
    v.field("runOnStartup", runOnStartup);
    v.field("runOnEnable", runOnEnable);
    v.field("stopOnDisable", stopOnDisable);
    v.field("minRPM", minRPM);
    v.field("maxRPM", maxRPM);
    v.field("maxPower", maxPower);
    v.field("baseMaxPower", baseMaxPower);
    v.field("maxRpmChange", maxRpmChange);
    v.field("throttleSmoothing", throttleSmoothing);
    v.field("powerCurve", powerCurve);
    v.field("startDuration", startDuration);
    v.field("stopDuration", stopDuration);
    v.field("fuelCutoffDuration", fuelCutoffDuration);
    v.field("forcedInduction", forcedInduction);
  }
};

// ---------------------------------------------------------------- transmission

enum class TransmissionType : int32_t { Manual = 0, Automatic = 1, AutomaticSequential = 2 };
// The values are explicit and follow the same order as the names registered at the end of the
// header. A new mode therefore belongs at the end of both lists; inserting one in the middle would
// shift the meaning of stored numbers.
enum class ReverseType : int32_t { Auto = 0, DoubleTap = 1 };
enum class DifferentialType : int32_t { Equal = 0, Open = 1, LimitedSlip = 2, Locking = 3 };

// Gears are signed numbers: negative for reverse, 0 for neutral, positive for forward. The
// combined list gears is laid out as reverse ratios, one neutral slot, then forward ratios, and
// GearToIndex maps a gear number into it. With the default ratios that is 1 + 1 + 7 = 9 entries.
class Transmission {
 public:
  TransmissionType transmissionType = TransmissionType::AutomaticSequential;
  ReverseType reverseType = ReverseType::Auto;
  DifferentialType differentialType = DifferentialType::Equal;
  std::vector<float> forwardGears{8.0f, 5.5f, 4.0f, 3.0f, 2.2f, 1.7f, 1.3f};
  // Ratios here are negative. The sign carries the direction of travel, which is why the rpm
  // helpers below take an absolute value.
  std::vector<float> reverseGears{-5.0f};
  float gearMultiplier = 1;
  float targetShiftUpRPM = 3600;
  float targetShiftDownRPM = 1400;
  bool dynamicShiftPoint = true;
  float shiftPointRandomness = 0.05f;
  float shiftDuration = 0.2f;
  float shiftDurationRandomness = 0.2f;
  float postShiftBan = 0.5f;
  bool automaticClutch = true;
  float clutchPedalPressedPercent = 0;
  // Maps pedal travel to engagement, and runs backwards: a released pedal (0) gives full
  // engagement (1), a fully pressed one (1) gives none.
  AnimationCurve clutchEngagementCurve = FlatCurve({{0.0f, 1.0f}, {1.0f, 0.0f}});
  float targetClutchRPM = 1500;
  float lastShiftTime = 0;
  float addedClutchRPM = 0;
  // Derived from forwardGears and reverseGears and not visited itself, so it has to be rebuilt
  // after either source list changes. Until it is filled, the gear counts and indexes below do not
  // describe a real list.
  std::vector<float> gears;
  VehicleController* vc = nullptr;
  float initialShiftDuration = 0;
  float randomShiftDownPointAddition = 0;
  float randomShiftUpPointAddition = 0;
  float adjustedShiftUpRpm = 0;
  float adjustedShiftDownRpm = 0;
  float smoothedVerticalInput = 0;
  float verticalInputChangeVelocity = 0;
  int gear = 0;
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
  // Takes the reverse gears and the neutral slot off the total: 9 - 1 - 1 = 7 with the defaults.
  // On an empty gears list the result is negative, so build the list before asking.
  int ForwardGearCount() const { return int(gears.size()) - ReverseGearCount() - 1; }
  // Reads the source list rather than gears. The two must stay in step, because ForwardGearCount
  // and GearToIndex both combine this count with the layout of gears.
  int ReverseGearCount() const { return int(reverseGears.size()); }
  // With one reverse gear, gear -1 maps to 0, neutral to 1 and first to 2. There is no range
  // check, so the caller must keep g between -ReverseGearCount() and ForwardGearCount().
  int GearToIndex(int g) const { return ReverseGearCount() + g; }
  float GearRatio() const { return GetGearRatio(gear); }
  float GetGearRatio(int g) const;
  float GetMaxGearRatio() const;
  float GetMinGearRatio() const;
  // Both ends are recomputed on each call, so the result follows a change of the ratios without a
  // cached value to refresh.
  float GetGearRatioRange() const { return GetMaxGearRatio() - GetMinGearRatio(); }
  std::string GearName() const;
  void Update();
  bool Shifting() const;
  bool CanShift() const;
  void StartTimer();
  void ShiftInto(int g, bool startTimer = true);
  float RPM() const;
  float ReverseRPM() const { return std::fabs(RPM() * GearRatio()); }
  // Goes from the wheel side back to the engine side by multiplying with the current ratio. An rpm
  // of 300 at a ratio of -5 gives 1500, since the sign is dropped; a ratio of 0 gives 0.
  float ReverseTransmitRPM(float rpm) const { return std::fabs(rpm * GearRatio()); }
  float ReverseTransmitRPM(float rpm, int g) const;
  float TransmitTorque(float t) const;
  float ReverseTransmitTorque(float t) const;
  float TransmitRPM(float rpm) const;
  float GetMaxSpeedForGear(int g) const;
  void UpdateClutch();
  float ClutchPercent() const { return clutchPedalPressedPercent; }
  float AddedClutchRPM() const { return addedClutchRPM; }
  float GetClutchEngagementAtPedalPosition(float p) const { return clutchEngagementCurve.Evaluate(p); }
  void TorqueSplit(float torque, float topRPM);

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
    // Unlike the rest of the running state, the selected gear is visited, so a visitor that writes
    // fields can change gear without going through SetGear or the shift timer.
    v.field("gear", gear);
  }

 private:
  void ManualShift();
  void AutomaticShift();
  void ShiftUp();
  void ShiftDown();
};

// ---------------------------------------------------------------- axles and wheels

class Wheel {
 public:
  float brakeCoefficient = 1;
  // May be empty, so test it before use, as the skidmark code does. It is also the one field of a
  // wheel that Visit exposes.
  Ref<WheelController> wheelController;
  VehicleController* vc = nullptr;
  float smoothRPM = 0;
  float prevSmoothRPM = 0;
  float bias = 0;
  float damage = 0;
  float damageSteerDirection = 0;
  bool singleRayByDefault = false;
  float prevSideSlip = 0, prevForwardSlip = 0, smoothForwardSlip = 0, smoothSideSlip = 0;

  void Initialize(VehicleController* v);
  void Update();
  float RPM() const;
  float Radius() const;
  bool IsGrounded() const;
  float MotorTorque() const;
  void SetMotorTorque(float t);
  float BrakeTorque() const;
  void SetBrakeTorque(float t);
  float SteerAngle() const;
  void SetSteerAngle(float a);
  float Bias() const { return bias; }
  // Keeps the share within 0 to 1, so 1.2 is stored as 1 and -0.1 as 0. The field is public, and
  // writing it directly skips this clamp.
  void SetBias(float b) { bias = Mathf::Clamp01(b); }
  float ForwardSlip() const;
  float SideSlip() const;
  float ForwardSlipPercent() const;
  float SideSlipPercent() const;
  bool HasForwardSlip() const;
  bool HasSideSlip() const;
  float NoSlipRPM() const;
  float SpringTravel() const;
  void AddBrakeTorque(float t);
  void SetBrakeIntensity(float x);
  void ResetBrakes(float v);
  void Lockup();
  void Activate();
  void Suspend();

  template <class V>
  void Visit(V& v) {
    v.field("wheelController", wheelController);
  }
};

// Pairs a left and a right wheel, held by value, so the wheels live exactly as long as the axle. A
// pointer to one of them becomes invalid if the axle itself is moved to other storage.
class Axle {
 public:
  // Grouped in its own struct so that the values are visited under the single nested key
  // "geometry".
  struct Geometry {
    float steerCoefficient = 0;
    float ackermannPercent = 0.15f;
    float toeAngle = 0;
    float casterAngle = 0;
    float camberAtTop = 0;
    float camberAtBottom = 0;
    bool isSolid = false;
    float antiRollBarForce = 0;
    template <class V>
    void Visit(V& v) {
      v.field("steerCoefficient", steerCoefficient);
      v.field("ackermannPercent", ackermannPercent);
      v.field("toeAngle", toeAngle);
      v.field("casterAngle", casterAngle);
      v.field("camberAtTop", camberAtTop);
      v.field("camberAtBottom", camberAtBottom);
      v.field("isSolid", isSolid);
      v.field("antiRollBarForce", antiRollBarForce);
    }
  };

  Wheel leftWheel;
  Wheel rightWheel;
  float bias = 0;
  Geometry geometry;
  float powerCoefficient = 1;
  float brakeCoefficient = 1;
  float handbrakeCoefficient = 0;
  float differentialStrength = 0;
  // Separate from Transmission::differentialType, which has its own default of Equal; changing one
  // leaves the other as it was.
  DifferentialType differentialType = DifferentialType::LimitedSlip;
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* v);
  float Bias() const { return bias; }
  void SetBias(float b) { bias = Mathf::Clamp01(b); }
  // A coefficient of exactly 0 marks an undriven axle, and a negative one counts as undriven too.
  bool IsPowered() const { return powerCoefficient > 0; }
  // The plain mean of both sides: 400 and 600 give 500. Wheels turning at equal speeds in opposite
  // directions cancel to 0, so a zero here does not prove that the wheels stand still.
  float RPM() const { return (leftWheel.RPM() + rightWheel.RPM()) * 0.5f; }
  float SmoothRPM() const { return (leftWheel.smoothRPM + rightWheel.smoothRPM) * 0.5f; }
  float NoSlipRPM() const { return (leftWheel.NoSlipRPM() + rightWheel.NoSlipRPM()) * 0.5f; }
  // One slipping wheel is enough. The power test keeps forward slip on an undriven axle, such as a
  // wheel locked by braking, from being reported as wheel spin.
  bool WheelSpin() const { return (leftWheel.HasForwardSlip() || rightWheel.HasForwardSlip()) && IsPowered(); }
  void Update();
  void TorqueSplit(float torque, float topRPM);

  template <class V>
  void Visit(V& v) {
    v.field("leftWheel", leftWheel);
    v.field("rightWheel", rightWheel);
    v.field("geometry", geometry);
    v.field("powerCoefficient", powerCoefficient);
    v.field("brakeCoefficient", brakeCoefficient);
    v.field("handbrakeCoefficient", handbrakeCoefficient);
    v.field("differentialStrength", differentialStrength);
    v.field("differentialType", differentialType);
  }
};

// ---------------------------------------------------------------- brakes and steering

class Brakes {
 public:
  float maxTorque = 5000;
  float frictionTorque = 120;
  float smoothing = 0.9f;
  bool brakeWhileIdle = true;
  bool airBrakes = false;
  float airBrakePressure = 0;
  float intensity = 0;
  float intensityVelocity = 0;
  bool active = false;

  bool Active() const { return active; }
  void SetActive(bool a) { active = a; }
  void Update(VehicleController* vc);
  // Pressure, intensity and the active flag are left out, so they are not part of the car's stored
  // settings and begin at zero and false.
  template <class V>
  void Visit(V& v) {
    v.field("maxTorque", maxTorque);
    v.field("frictionTorque", frictionTorque);
    v.field("smoothing", smoothing);
    v.field("brakeWhileIdle", brakeWhileIdle);
    v.field("airBrakes", airBrakes);
  }

 private:
  void SmoothedIntensity(VehicleController* vc, float v, float f);
};

class Steering {
 public:
  float lowSpeedAngle = 30;
  float highSpeedAngle = 14;
  float crossoverSpeed = 35;
  float degreesPerSecondLimit = 250;
  float steeringWheelTurnRatio = 2;
  Ref<eng::GameObject> steeringWheel;
  float steeringHandsAngle = 0;  // the driver's hands' steer angle (subsystem 3 reads it)
  float trackedSteerIntensity = 1;
  float angleFortSteeringWheel = 0;
  float angle = 0;
  float feedBackCoeff = 0;
  Vector3 initialSteeringWheelRotation{0, 0, 0};
  float targetAngle = 0;
  float slipPercentOnForwardAxle = 0;
  VehicleController* vc = nullptr;
  float smoothing = 1;
  float smoothcorrector = 0;
  float zAngle = 0, lastZAngle = 0;

  void Initialize(VehicleController* v);
  void Steer();
  void AdjustGeometry();
  float Angle() const { return angle; }
  // steeringWheel is visited as a reference to a scene object, whereas its initial rotation and
  // the current angles are not visited and have to be established at run time.
  template <class V>
  void Visit(V& v) {
    v.field("lowSpeedAngle", lowSpeedAngle);
    v.field("highSpeedAngle", highSpeedAngle);
    v.field("crossoverSpeed", crossoverSpeed);
    v.field("degreesPerSecondLimit", degreesPerSecondLimit);
    v.field("steeringWheelTurnRatio", steeringWheelTurnRatio);
    v.field("steeringWheel", steeringWheel);
    v.field("trackedSteerIntensity", trackedSteerIntensity);
    v.field("smoothing", smoothing);
  }
};

// ---------------------------------------------------------------- fuel and flip-over

class Fuel {
 public:
  bool useFuel = false;
  float capacity = 50;
  float amount = 50;
  float efficiency = 0.45f;
  float baseEfficiency = 0;
  float unitConsumption = 0;
  float consumptionPerHour = 0;
  float distanceTraveled = 0;
  float measuredConsumption = 0;
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* v) { vc = v; }
  void Update();
  // With useFuel off the tank level is ignored, so a car with amount 0 still counts as having
  // fuel.
  bool HasFuel() const { return !useFuel || amount > 0; }
  // A fraction from 0 to 1: 25 of 50 gives 0.5. An overfilled tank reads 1, and a capacity of zero
  // or less reads 0 instead of dividing.
  float FuelPercentage() const { return capacity > 0 ? Mathf::Clamp01(amount / capacity) : 0.0f; }
  // 3600 seconds in an hour: 18 litres per hour is 0.005 litres per second.
  float ConsumptionLitersPerSecond() const { return consumptionPerHour / 3600.0f; }
  float ConsumptionLitersPer100Kilometers() const { return unitConsumption; }
  // Fuel per distance turned over into distance per fuel: 8 L/100 km gives 12.5 km/l. Zero
  // consumption returns 0, so readers must take 0 as no figure, not as very poor economy.
  float ConsumptionKilometersPerLiter() const { return unitConsumption != 0 ? 100.0f / unitConsumption : 0.0f; }
  // 282.5 converts between L/100 km and miles per imperial gallon: 8 L/100 km is about 35.3 mpg.
  float ConsumptionMPG() const { return unitConsumption != 0 ? 282.5f / unitConsumption : 0.0f; }
  template <class V>
  void Visit(V& v) {
    v.field("useFuel", useFuel);
    v.field("capacity", capacity);
    v.field("amount", amount);
    v.field("efficiency", efficiency);
    v.field("baseEfficiency", baseEfficiency);
  }

 private:
  void OutOfFuel(bool stopEngine);
};

// The fields down to rotationSpeed are settings. The flags and timers after them are working state
// kept out of Visit, so a new object begins as not flipped with both timers at zero.
class FlipOver {
 public:
  bool enabled = true;
  bool manual = false;
  float timeout = 3;
  float allowedAngle = 70;
  float maxDetectionSpeed = 1;
  float rotationSpeed = 80;
  bool flippedOver = false;
  bool wasFlippedOver = false;
  float timeSinceFlip = 0;
  float timeAfterRecovery = 0;
  VehicleController* vc = nullptr;
  float direction = 0;
  bool manualFlipoverInProgress = false;

  void Initialize(VehicleController* v) { vc = v; }
  void Update();
  void DetectFlipOver();
  float VehicleAngle() const;
  template <class V>
  void Visit(V& v) {
    v.field("enabled", enabled);
    v.field("manual", manual);
    v.field("timeout", timeout);
    v.field("allowedAngle", allowedAngle);
    v.field("maxDetectionSpeed", maxDetectionSpeed);
    v.field("rotationSpeed", rotationSpeed);
  }
};

// ---------------------------------------------------------------- driving assists

struct DrivingAid {
  bool enabled = false;
  bool active = false;
  float intensity = 0.3f;
  // Inherited by the four assists below, so they share these two keys. A field added in a derived
  // struct is not visited unless that struct gets a Visit of its own.
  template <class V>
  void Visit(V& v) {
    v.field("enabled", enabled);
    v.field("intensity", intensity);
  }
};

// Update is not virtual and the base has none, so an assist has to be called through its concrete
// type; a list of DrivingAid pointers could not run them.
struct ABS : DrivingAid {
  void Update(VehicleController* vc);
};
struct TractionControl : DrivingAid {
  // Result of the assist rather than a setting; the inherited Visit does not cover it.
  float powerReduction = 0;
  float prevPowerReduction = 0;
  void Update(VehicleController* vc);
};
struct Stability : DrivingAid {
  void Update(VehicleController* vc);
};
struct DriftAssist : DrivingAid {
  void Update(VehicleController* vc);
};

class DrivingAssists {
 public:
  ABS abs;
  TractionControl tcs;
  Stability stability;
  DriftAssist driftAssist;
  VehicleController* vc = nullptr;
  void Initialize(VehicleController* v) { vc = v; }
  void Update();
  // Friction-limited torque of a wheel.
  static float FrictionLimitedTorque(const Wheel& w, float intensity);
  template <class V>
  void Visit(V& v) {
    v.field("abs", abs);
    v.field("tcs", tcs);
    v.field("stability", stability);
    v.field("driftAssist", driftAssist);
  }
};

// ---------------------------------------------------------------- package extras

struct ContactInfo;
struct CollisionRecord;

class DamageHandler {
 public:
  struct CollisionEvent {
    int deformationQueueSize = 0;
    float decelerationMagnitude = 0;
    Vector3 point{0, 0, 0};
  };
  bool enabled = false;
  bool performanceDegradation = false;
  float allowedDamage = 50000;
  int deformationVerticesPerFrame = 8000;
  float deformationRadius = 0.6f;
  float deformationStrength = 1.6f;
  float deformationRandomness = 0.1f;
  float decelerationThreshold = 30;
  std::vector<std::string> ignoreTags;
  uint64_t previousCollisionHash = 0;
  float damage = 0;
  // No deformation pass runs in the game, so the queue is bounded.
  static constexpr size_t kMaxQueuedEvents = 16;
  std::deque<CollisionEvent> collisionEvents;
  VehicleController* vc = nullptr;

  void Initialize(VehicleController* v) { vc = v; }
  float Damage() const { return damage; }
  // Stores the raw figure without limits; DamagePercent does the clamping when the value is read.
  void SetDamage(float d) { damage = d; }
  // With 12500 of 50000 allowed this gives 0.25, and damage past the limit stays at 1. It returns
  // 0 while the module is disabled, even if damage has been recorded, and also when allowedDamage
  // is not positive.
  float DamagePercent() const { return enabled && allowedDamage > 0 ? Mathf::Clamp01(damage / allowedDamage) : 0.0f; }
  // False when the other object carries an ignored tag.
  bool Counts(const std::string& otherTag) const;
  void Enqueue(const std::string& otherTag, const Vector3& averagePoint, float magnitude);
  template <class V>
  void Visit(V& v) {
    v.field("enabled", enabled);
    v.field("performanceDegradation", performanceDegradation);
    v.field("allowedDamage", allowedDamage);
    v.field("decelerationThreshold", decelerationThreshold);
    v.field("ignoreTags", ignoreTags);
  }
};

class Tracks {
 public:
  bool trackedVehicle = false;
  float wheelEnlargementCoefficient = 2.0f;
  float textureOffsetSpeedCoefficient = 1.0f;
  VehicleController* vc = nullptr;
  float maxLeftRpm = 0, maxRightRpm = 0, averageRadius = 0, leftDistance = 0, rightDistance = 0;
  bool initialized = false;
  void Initialize(VehicleController* v);
  template <class V>
  void Visit(V& v) {
    v.field("trackedVehicle", trackedVehicle);
    v.field("wheelEnlargementCoefficient", wheelEnlargementCoefficient);
    v.field("textureOffsetSpeedCoefficient", textureOffsetSpeedCoefficient);
  }
};

class TrailerHandler {
 public:
  bool isTrailer = false;
  std::string trailersTag = "Trailer";
  float attachDistanceThreshold = 0.5f;
  bool attachOnPlay = false;
  bool attached = false;
  float maxNoTrailerPowerReduction = 0;
  // Raw pointers do not keep the trailers alive, so an entry must not be used once its object has
  // been destroyed.
  std::vector<eng::GameObject*> trailerGOs;
  VehicleController* vc = nullptr;
  void Initialize(VehicleController* v);
  // The condition groups as (isTrailer || attached), so the reduction applies just to a vehicle
  // that is not a trailer and has none attached. The default maximum of 0 makes it a no-op.
  float NoTrailerPowerReduction() const { return isTrailer || attached ? 0.0f : maxNoTrailerPowerReduction; }
  template <class V>
  void Visit(V& v) {
    v.field("isTrailer", isTrailer);
    v.field("trailersTag", trailersTag);
    v.field("maxNoTrailerPowerReduction", maxNoTrailerPowerReduction);
  }
};

class Rigging {
 public:
  bool enabled = false;
  bool solidAxle = false;
  template <class V>
  void Visit(V& v) {
    v.field("enabled", enabled);
    v.field("solidAxle", solidAxle);
  }
};

struct Metric {
  float value = 0;
};
class Metrics {
 public:
  // Distances are in metres, times in seconds and speeds in metres per second; UnitConverter turns
  // the speeds into display units.
  Metric odometer, topSpeed, averageSpeed, totalDriftTime, continousDriftTime, totalDriftDistance,
      continousDriftDistance;
  float driftEndTime = 0;
  float driftTimeout = 0.75f;
  VehicleController* vc = nullptr;
  void Initialize(VehicleController* v) { vc = v; }
};

// Consumption figures are reciprocals of economy figures, so zero needs care. Zero economy becomes
// infinite consumption, and converting that infinity back gives 0 again. Zero consumption becomes
// 0 economy, the same convention the Fuel getters follow.
struct UnitConverter {
  static float MpsToKph(float x) { return x * 3.6f; }
  static float MpsToMph(float x) { return x * 2.23694f; }
  static float MphToKph(float x) { return x * 1.60934f; }
  // 12.5 km/l gives 8 L/100 km. Callers that print the result must be ready for infinity when x is
  // 0.
  static float KmlToL100km(float x) { return x == 0 ? Mathf::Infinity : 100.0f / x; }
  static float KmlToMpg(float x) { return x * 2.825f; }
  // The rounded inverse of the factor above: 10 km/l becomes 28.25 mpg and comes back as 10.0005,
  // so repeated round trips drift slightly.
  static float MpgToKml(float x) { return x * 0.354f; }
  static float MpgToL100km(float x) { return x == 0 ? Mathf::Infinity : 282.5f / x; }
  static float L100kmToMpg(float x) { return x == 0 ? 0.0f : 282.5f / x; }
  static float L100kmToKml(float x) { return x == 0 ? 0.0f : 100.0f / x; }
};

}  // namespace offroad

// The names follow the numeric values from 0 upwards, and the enums are written with their full
// scope because the namespace is already closed here.
ENG_ENUM_NAMES(offroad::TransmissionType, "Manual", "Automatic", "AutomaticSequential");
ENG_ENUM_NAMES(offroad::ReverseType, "Auto", "DoubleTap");
ENG_ENUM_NAMES(offroad::DifferentialType, "Equal", "Open", "LimitedSlip", "Locking");
