/*
 * Turns keyboard, mouse and pad state into the driven car's input record once per frame. Start
 * stores the list of configured axis names, and Has and Pressed use that list to choose between a
 * named axis and a fixed fallback key. Update first settles which car is driven, then works out
 * steering and pedals by input type, and after that handles engine, handbrake, clutch, lights,
 * horn, trailer and flip-over. Two flags carried between frames let a released key write one last
 * zero and then leave the record alone.
 */
#include "vehicle/desktop_input_manager.h"

#include <algorithm>

#include "platform/core/reflect_json.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/screen.h"
#include "vehicle/vehicle_changer.h"
#include "vehicle/vehicle_host.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

using eng::Input;
using eng::Log;

namespace {
// Maps 0..1 across the window to -1..1 with 0.5 as zero: 0.25 gives -0.5 and 0.75 gives 0.5. The
// clamp allows p down to -1, which yields -3, so Update clamps the result again.
float MapHalf(float p) {
  p = Mathf::Clamp(p, -1.0f, 1.0f);
  return p < 0.5f ? -2.0f * (0.5f - p) : 2.0f * (p - 0.5f);
}
}  // namespace

float GetMouseHorizontal() {
  // A window with no width reads as centred, which also avoids a division by zero.
  return eng::Screen::width > 0 ? MapHalf(Input::mousePosition().x / float(eng::Screen::width)) : 0.0f;
}
float GetMouseVertical() {
  return eng::Screen::height > 0 ? MapHalf(Input::mousePosition().y / float(eng::Screen::height)) : 0.0f;
}

void DesktopInputManager::Start() {
  // The names are read once, so Has does not see an axis configured after this point.
  axes_ = Input::axisNames();
  const char* optional[] = {"EngineStartStop", "LeftBlinker", "RightBlinker", "Lights", "FullBeamLights",
                            "HazardLights",    "Horn",        "TrailerAttachDetach"};
  std::string missing;
  // Only keys that go through Pressed, plus the horn, are listed here. A missing steering or pedal
  // axis simply reads as 0, and a missing handbrake axis falls back to Space, both without a
  // warning.
  for (const char* a : optional)
    if (!Has(a)) missing += missing.empty() ? a : std::string(", ") + a;
  if (!missing.empty())
    Log::Warning("One or more required inputs are not set; see the vehicle documentation and the input settings "
                 "(assets/input.json). Falling back to the default keys for: " + missing);
}

bool DesktopInputManager::Has(const char* axis) const {
  return std::find(axes_.begin(), axes_.end(), axis) != axes_.end();
}

bool DesktopInputManager::Pressed(const char* axis, int fallbackKey) const {
  // Both branches report only the frame in which the press begins, so a toggle flips once however
  // long the key is held.
  return Has(axis) ? Input::GetButtonDown(axis) : Input::GetKeyDown(eng::KeyCode(fallbackKey));
}

void DesktopInputManager::Update() {
  // With a changer set, its active car replaces vehicleController every frame, so a car assigned
  // by hand lasts only when there is no changer.
  if (vehicleChanger) vehicleController = vehicleChanger->ActiveVehicleController();
  VehicleController* vc = vehicleController;
  // Rewritten on every frame while stopCar is set, and the return keeps all other keys from
  // acting. The horizontal field is written directly, so settable has to be tested here.
  if (stopCar) {
    if (vc) {
      vc->input.SetVertical(0);
      if (vc->input.settable) vc->input.horizontal = 0;
      vc->input.SetHandbrake(1);
    }
    return;
  }
  if (!vc) return;
  vertical = horizontal = 0;
  InputStates& in = vc->input;

  switch (inputType) {
    case InputType::Standard:
      horizontal = Has("Horizontal") ? Input::GetAxis("Horizontal") : 0.0f;
      break;
    case InputType::Mouse:
    case InputType::MouseSteer:
      horizontal = Mathf::Clamp(GetMouseHorizontal(), -1.0f, 1.0f);
      break;
  }
  switch (inputType) {
    case InputType::Mouse:
      vertical = Mathf::Clamp(GetMouseVertical(), -1.0f, 1.0f);
      break;
    case InputType::MouseSteer:
      vertical = Input::GetMouseButton(0) ? 1.0f : (Input::GetMouseButton(1) ? -1.0f : 0.0f);
      break;
    case InputType::Standard: {
      if (verticalInputType == VerticalInputType::Composite) {
        float acc = Has("Accelerator") ? Input::GetAxisRaw("Accelerator") : 0.0f;
        float brk = Has("Brake") ? Input::GetAxisRaw("Brake") : 0.0f;
        // Each pedal is limited to 0..1 before subtracting, so accelerator 0.8 with brake 0.3
        // gives 0.5, and a negative reading on one pedal cannot act as the other.
        vertical = Mathf::Clamp01(acc) - Mathf::Clamp01(brk);
      } else {
        float raw = Has("Vertical") ? Input::GetAxisRaw("Vertical") : 0.0f;
        // Stretches a 0..1 axis over the full range: 0 gives -1, 0.5 gives 0 and 1 gives 1.
        if (verticalInputType == VerticalInputType::ZeroToOne)
          vertical = raw < 0 ? -1.0f : 2.0f * (Mathf::Min(raw, 1.0f) - 0.5f);
        else
          vertical = raw;
      }
      break;
    }
  }
  // Behind the start screen the keys do not drive: no finger could.
  if (VehicleHost::current && !VehicleHost::current->PlayerMayDrive()) horizontal = vertical = 0;
  // Keys drive while they are held and once more to let go, so a scene that
  // also has touch controls keeps what the touch controls set in between.
  const bool driving = horizontal != 0 || vertical != 0;
  if (driving || keysDriving_) {
    if (in.settable) in.horizontal = Mathf::Clamp(horizontal, -1.0f, 1.0f);
    in.SetVertical(vertical);
  }
  // Stored after the test above; storing it earlier would lose the zero written on the release
  // frame, and the car would keep the last steering and pedal values.
  keysDriving_ = driving;

  if (Pressed("EngineStartStop", int(eng::KeyCode::E))) vc->engine.Toggle();
  // The handbrake likewise: held, and once to let go, so the touch side's
  // hold of the car (a race's end) stands while the key is up.
  const float handbrake = Has("Handbrake") ? Mathf::Clamp01(Input::GetAxis("Handbrake"))
                                           : (Input::GetKey(eng::KeyCode::Space) ? 1.0f : 0.0f);
  if (handbrake > 0 || handbrakeHeld_) in.SetHandbrake(handbrake);
  handbrakeHeld_ = handbrake > 0;
  if (!vc->transmission.automaticClutch) {
    if (Has("Clutch")) {
      in.SetClutch(Mathf::Clamp01(Input::GetAxis("Clutch")));
    } else {
      Log::Warning(
          "Clutch is set to manual but the required axis 'Clutch' is not set. Please set the axis inside input "
          "manager to use this feature.");
      // Switching to the automatic clutch also stops the warning from repeating, since this branch
      // is not entered again until the clutch is set back to manual.
      vc->transmission.automaticClutch = true;
    }
  }

  if (Pressed("LeftBlinker", int(eng::KeyCode::Z))) {
    in.leftBlinker = !in.leftBlinker;
    // Turning one side on turns the other off, so a press never leaves both blinkers lit; pressing
    // the same side again leaves both off.
    if (in.leftBlinker) in.rightBlinker = false;
  }
  if (Pressed("RightBlinker", int(eng::KeyFromName("x")))) {
    in.rightBlinker = !in.rightBlinker;
    if (in.rightBlinker) in.leftBlinker = false;
  }
  if (Pressed("Lights", int(eng::KeyCode::L))) in.lowBeamLights = !in.lowBeamLights;
  if (Pressed("FullBeamLights", int(eng::KeyCode::K))) in.fullBeamLights = !in.fullBeamLights;
  if (Pressed("HazardLights", int(eng::KeyCode::J))) {
    in.leftBlinker = in.rightBlinker = false;
    in.hazardLights = !in.hazardLights;
  }
  // Written every frame, unlike the toggles, so the horn stops as soon as the key is up.
  in.horn = Has("Horn") ? Input::GetButton("Horn") : Input::GetKey(eng::KeyCode::H);
  // Update only raises this request and does not lower it when the key is released.
  if (Pressed("TrailerAttachDetach", int(eng::KeyCode::T))) in.trailerAttachDetach = true;

  if (vc->flipOver.manual) {
    if (Has("FlipOver")) {
      // The request is passed on only while the car is flipped over; a press at any other time is
      // dropped.
      if (Input::GetButtonDown("FlipOver") && vc->flipOver.flippedOver) in.flipOver = true;
    } else if (!warnedFlip_) {
      warnedFlip_ = true;
      Log::Warning(
          "Flip over is set to manual but 'FlipOver' input binding is not set. Either disable manual flip over or set "
          "'FlipOver' binding.");
    }
  }
}

ENG_REGISTER_COMPONENT(DesktopInputManager);

}  // namespace offroad
