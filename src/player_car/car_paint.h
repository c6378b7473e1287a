#pragma once
// The stored colours painted on a car: body, window tint, headlight lenses,
// indicator arrows and rims. A story mission car keeps its own colours.
#include "platform/math/mathf.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class Material;
}

namespace offroad {

class VehicleController;

namespace paint {

void PaintCarFromSavedColors(VehicleController& vc, int carId);
void PaintCarInSelectedColor(VehicleController& vc, const Color& color);
void SetMaterialColor(eng::Material& material, const Color& color);
// A lamp's, glass's or rim's colour: "_BaseColor" and "_Color" together.
void SetBaseColor(eng::Material& material, const Color& color);
void PaintWindowsFromSavedColors(VehicleController& vc);
void PaintHeadlightsFromSavedColors(VehicleController& vc, int carId);
void PaintArrowsFromSavedColors(VehicleController& vc, int carId);
void PaintRimsFromSavedColors(VehicleController& vc, int rimId);
// Body, windows, headlights and arrows of the selected car, as a new car gets them.
void PaintFromSavedColors(VehicleController& vc);

// The lens: the colour pulled 60 % toward white, alpha 0.2.
Color HeadlightLens(float r, float g, float b);
// The glow: each channel cubed times 5 - 3g, alpha the same factor.
Color HeadlightEmission(float r, float g, float b);

}  // namespace paint
}  // namespace offroad
