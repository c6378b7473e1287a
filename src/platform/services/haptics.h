/*
 * Pulse requests reach one shared slot through Get, and Set replaces what it holds; the local
 * implementation drives no motor but counts and logs each pulse by strength.
 */
#pragma once
// Device vibration.
#include <memory>

#include "platform/services/services.h"

namespace eng {

class IHaptics {
 public:
  virtual ~IHaptics() = default;
  virtual bool SupportsHaptics() const = 0;
  virtual void LightImpact() = 0;
  virtual void MediumImpact() = 0;
  virtual void HeavyImpact() = 0;

  static IHaptics& Get();
  static void Set(std::shared_ptr<IHaptics> instance);
};

class LocalHaptics : public IHaptics {
 public:
  bool SupportsHaptics() const override { return supported_; }
  // Counted whether or not the device supports it, as a call record.
  void LightImpact() override;
  void MediumImpact() override;
  void HeavyImpact() override;

  // Changes only what SupportsHaptics answers; impacts are still counted and logged while false.
  void SetSupported(bool supported) { supported_ = supported; }
  int lightImpacts() const { return lightImpacts_; }
  int mediumImpacts() const { return mediumImpacts_; }
  int heavyImpacts() const { return heavyImpacts_; }

  static LocalHaptics* Current();

 private:
  bool supported_ = true;
  // The counts never go back down, so measure a span by the difference between two readings.
  int lightImpacts_ = 0;
  int mediumImpacts_ = 0;
  int heavyImpacts_ = 0;
};

}  // namespace eng
