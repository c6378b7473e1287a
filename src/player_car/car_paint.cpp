/*
 * Reads colours from the stored keys and writes them into the materials of a car's renderers. Each
 * part has its own function, which leaves the car alone when the mission car key is set and then
 * picks materials by slot, by shared source or by name. PaintCarInSelectedColor is the exception:
 * it takes its colour from the caller and checks no key, so a colour can be shown before it is
 * stored. Null renderers are skipped throughout.
 */
#include "player_car/car_paint.h"

#include <memory>
#include <string>

#include "platform/core/gameobject.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "shell/core/keys.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad::paint {
using namespace eng;

namespace {

bool MissionCarDriven() { return keys::MissionCar.Get() != 0; }

// The renderer's own copy of `source` in slot 0, made the first time and
// reused on every later paint: the colour picker repaints on each change, and
// a fresh copy each time would pile up materials.
std::shared_ptr<Material> OwnCopyOf(Renderer& r, const std::shared_ptr<Material>& source) {
  // With no source to copy, the renderer's present material is painted instead.
  if (!source) return r.material();
  const std::shared_ptr<Material> current = r.sharedMaterial();
  // The copy is known by its name: for a source called "Body", a slot holding "Body (Instance)" is
  // kept. Anything else is first replaced by the source, so that material() starts from it.
  // Changing how copies are named would break the reuse.
  if (current && current != source && current->name == source->name + " (Instance)") return r.material();
  r.SetSharedMaterial(source);
  return r.material();
}

}  // namespace

// A channel of 0.5 becomes 0.8 and a channel of 0 becomes 0.6, so even black gives a pale lens.
Color HeadlightLens(float r, float g, float b) {
  return Color(r + (1 - r) * 0.6f, g + (1 - g) * 0.6f, b + (1 - b) * 0.6f, 0.2f);
}

// Green lowers the factor: pure red gives (5, 0, 0, 5) but pure green only (0, 2, 0, 2). Cubing
// keeps weak channels low, as 0.5 falls to 0.125 before scaling.
Color HeadlightEmission(float r, float g, float b) {
  const float k = 5 - 3 * g;
  return Color(r * r * r * k, g * g * g * k, b * b * b * k, k);
}

// The renderer draws a material in its "_Color"; the paint shader's own
// property and the lit one's base colour are kept beside it.
void SetMaterialColor(Material& m, const Color& c) {
  // Not every material has this property, so it is tested first; "_Color" is written in either
  // case.
  if (m.HasProperty("_BodyColor")) m.SetColor("_BodyColor", c);
  m.SetColor("_Color", c);
}

void SetBaseColor(Material& m, const Color& c) {
  m.SetColor("_BaseColor", c);
  m.SetColor("_Color", c);
}

void PaintCarInSelectedColor(VehicleController& vc, const Color& color) {
  for (size_t i = 0; i < vc.coloredRenderers.size(); ++i) {
    Renderer* r = vc.coloredRenderers[i];
    if (!r) continue;
    if (vc.colorizeType == ColorizeType::FindMaterial) {
      // The index list runs parallel to the renderers and may be shorter. A missing entry reads as
      // 999, the same mark that tells the loop to skip a renderer.
      const int slot = i < vc.coloredRenderersMaterialIndexes.size() ? vc.coloredRenderersMaterialIndexes[i] : 999;
      if (slot == 999) continue;
      const auto& mats = r->materials();
      if (slot >= 0 && size_t(slot) < mats.size() && mats[size_t(slot)]) SetMaterialColor(*mats[size_t(slot)], color);
    } else if (auto m = OwnCopyOf(*r, vc.carBodyMaterial)) {
      SetMaterialColor(*m, color);
    }
  }
}

void PaintCarFromSavedColors(VehicleController& vc, int id) {
  // The red key stands for the whole colour: if it is absent for this car, the body keeps its
  // present paint.
  if (MissionCarDriven() || !keys::CarColorR.Exists(id)) return;
  PaintCarInSelectedColor(vc, Color(keys::CarColorR.Get(id), keys::CarColorG.Get(id), keys::CarColorB.Get(id), 1));
}

// Takes the car from the SelectedCar key, not from the caller, so that key must already name the
// car being painted. The tint's alpha is fixed at 0.65.
void PaintWindowsFromSavedColors(VehicleController& vc) {
  const int id = keys::SelectedCar.Get();
  if (MissionCarDriven() || !keys::TintColorR.Exists(id)) return;
  const Color tint(keys::TintColorR.Get(id), keys::TintColorG.Get(id), keys::TintColorB.Get(id), 0.65f);
  for (WindowTint& w : vc.glassRenderers) {
    Renderer* r = w.glassRenderer;
    if (!r) continue;
    const auto& mats = r->materials();
    if (w.glassMaterialId >= 0 && size_t(w.glassMaterialId) < mats.size() && mats[size_t(w.glassMaterialId)])
      SetBaseColor(*mats[size_t(w.glassMaterialId)], tint);
  }
}

// Unlike the body and windows, there is no test for a stored colour: whatever the keys return is
// painted.
void PaintHeadlightsFromSavedColors(VehicleController& vc, int id) {
  if (MissionCarDriven()) return;
  const float r = keys::HeadlightColorR.Get(id), g = keys::HeadlightColorG.Get(id), b = keys::HeadlightColorB.Get(id);
  const Color lens = HeadlightLens(r, g, b), glow = HeadlightEmission(r, g, b);
  for (auto& ref : vc.headlightRenderers) {
    Renderer* rend = ref;
    if (!rend) continue;
    if (auto m = OwnCopyOf(*rend, vc.headlightMaterial)) {
      SetBaseColor(*m, lens);
      m->SetColor("_EmissionColor", glow);
    }
  }
}

void PaintArrowsFromSavedColors(VehicleController& vc, int id) {
  if (MissionCarDriven()) return;
  const Color c(keys::ArrowsColorR.Get(id), keys::ArrowsColorG.Get(id), keys::ArrowsColorB.Get(id), 1);
  for (auto& ref : vc.arrowsRenderers) {
    Renderer* rend = ref;
    if (!rend) continue;
    if (auto m = OwnCopyOf(*rend, vc.arrowsMaterial)) {
      SetBaseColor(*m, c);
      m->SetColor("_EmissionColor", c);
    }
  }
}

void PaintRimsFromSavedColors(VehicleController& vc, int rimId) {
  // Rim set 0 is never painted, nor is a car without a rims material, whose name is needed below
  // to find the rims.
  if (rimId == 0 || MissionCarDriven() || !vc.rimsMaterial) return;
  const int id = keys::SelectedCar.Get();
  if (!keys::RimsColorR.Exists(id)) return;
  const Color c(keys::RimsColorR.Get(id), keys::RimsColorG.Get(id), keys::RimsColorB.Get(id), 1);
  // Only the first two axles are painted. A material counts as a rim's when its name contains the
  // rims material's name, so "Rim (Instance)" matches "Rim" while a tyre's differently named
  // material is left alone.
  for (size_t a = 0; a < vc.axles.size() && a < 2; ++a) {
    for (Wheel* w : {&vc.axles[a].leftWheel, &vc.axles[a].rightWheel}) {
      WheelController* wc = w->wheelController;
      GameObject* visual = wc ? wc->Visual() : nullptr;
      if (!visual) continue;
      // A rim set's wheel holds its tyre and its rim as separate models.
      for (Renderer* rend : visual->GetComponentsInChildren<Renderer>(true))
        for (auto& m : rend->materials())
          if (m && m->name.find(vc.rimsMaterial->name) != std::string::npos) SetBaseColor(*m, c);
    }
  }
}

// Rims are not included, since they need a rim set's id; PaintRimsFromSavedColors is called
// separately for them.
void PaintFromSavedColors(VehicleController& vc) {
  const int id = keys::SelectedCar.Get();
  PaintCarFromSavedColors(vc, id);
  PaintWindowsFromSavedColors(vc);
  PaintHeadlightsFromSavedColors(vc, id);
  PaintArrowsFromSavedColors(vc, id);
}

}  // namespace offroad::paint
