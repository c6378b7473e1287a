/*
 * Prints the driven car's readouts as fixed-width text, one page per screen column. Every fifth
 * frame Update fetches the active car and Refresh rebuilds all pages: the modules' Marked visitors
 * and the local metric helper append lines to text, and EndPage moves that text into pages. The
 * finished pages are then copied to the column texts by index. Lines are padded with spaces, so
 * they align only in a monospaced font.
 */
#include "vehicle/debug/telemetry_window.h"

#include <cctype>
#include <cstdio>

#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/ui/graphic.h"
#include "vehicle/debug/gauges.h"
#include "vehicle/vehicle_changer.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

namespace {
// An odd remainder goes to the right: "Vehicle" has 7 characters, so it gets 11 before and 12
// after. The width of 30 matches the 18 + 12 of ValueLine, and a longer title is kept whole.
std::string Centred(std::string_view s, char pad) {
  constexpr size_t kWidth = 30;
  if (s.size() >= kWidth) return std::string(s) + "\n";
  const size_t left = (kWidth - s.size()) / 2, right = kWidth - s.size() - left;
  return std::string(left, pad) + std::string(s) + std::string(right, pad) + "\n";
}
}  // namespace

std::string Telemetry::TitleLine(std::string_view title) { return Centred(title, '_'); }
std::string Telemetry::SubTitleLine(std::string_view title) { return Centred(title, ' '); }

std::string Telemetry::ValueLine(std::string_view name, const std::string& value) {
  // Cutting at 16 and adding two dots fills the 18-character name field exactly:
  // "FuelConsumptionMPG" becomes "FuelConsumptionM..". The 16th character is what tells the three
  // fuel consumption lines apart.
  std::string n = name.size() > 16 ? std::string(name.substr(0, 16)) + ".." : std::string(name);
  // The cast is needed because toupper is undefined for negative char values.
  if (!n.empty()) n[0] = char(std::toupper(static_cast<unsigned char>(n[0])));
  char buf[128];
  std::snprintf(buf, sizeof buf, "%-18s%12s\n", n.c_str(), value.c_str());
  return buf;
}

void Telemetry::Lines::telemetry(std::string_view name, float v) { window.Add(ValueLine(name, FormatNumber(v, "0.00"))); }
void Telemetry::Lines::telemetry(std::string_view name, bool v) { window.Add(ValueLine(name, v ? "True" : "False")); }

void Telemetry::Add(std::string line) {
  // Expects the line to bring its own newline. The count runs over all pages and is reset only by
  // Refresh.
  text += line;
  ++lineCount;
}

void Telemetry::EndPage() {
  pages.push_back(std::move(text));
  // A moved-from string has unspecified contents, so it is cleared before the next page begins.
  text.clear();
}

void Telemetry::Start() {
  if (!vehicleChanger) vehicleChanger = eng::FindObjectOfType<VehicleChanger>();
}

void Telemetry::Update() {
  // Building this much text is spread out to one frame in five.
  if (eng::Time::frameCount % 5 != 0) return;
  vc = vehicleChanger ? vehicleChanger->ActiveVehicleController() : nullptr;
  // With no car the columns keep the last text shown.
  if (VehicleController* car = vc) Refresh(*car);
}

void Telemetry::Refresh(VehicleController& car) {
  // Pages are appended, so leftovers would shift every page to a later column.
  pages.clear();
  text.clear();
  lineCount = 0;
  Lines l{*this};
  // These totals get one decimal, while marked float readouts get two.
  auto metric = [&](const char* name, float v) { Add(ValueLine(name, FormatNumber(v, "0.0"))); };

  Add(TitleLine("Vehicle"));
  car.Marked(l);
  metric("Odometer", car.metrics.odometer.value);
  metric("TopSpeed", car.metrics.topSpeed.value);
  metric("AverageSpeed", car.metrics.averageSpeed.value);
  metric("ContinousDriftTime", car.metrics.continousDriftTime.value);
  metric("FuelConsumptionMPG", car.fuel.ConsumptionMPG());
  metric("FuelConsumptionl100km", car.fuel.ConsumptionLitersPer100Kilometers());
  metric("FuelConsumptionKmPerLiter", car.fuel.ConsumptionKilometersPerLiter());
  Add("\n");
  Add(TitleLine("Engine"));
  car.engine.Marked(l);
  Add(SubTitleLine("Forced Induction"));
  car.engine.forcedInduction.Marked(l);
  Add("\n");
  Add(TitleLine("Transmission"));
  car.transmission.Marked(l);
  Add("\n");
  EndPage();

  // The car itself fills page 0, so the axle at index i lands in column i + 1; a car with two
  // axles needs three columns.
  for (size_t i = 0; i < car.axles.size(); ++i) {
    Axle& axle = car.axles[i];
    Add(TitleLine("Axle " + std::to_string(i + 1)));
    axle.Marked(l);
    Add(SubTitleLine("Geometry"));
    axle.MarkedGeometry(l);
    const std::pair<Wheel*, const char*> sides[] = {{&axle.leftWheel, "Left Wheel"}, {&axle.rightWheel, "Right Wheel"}};
    for (auto [wheel, title] : sides) {
      Add(SubTitleLine(title));
      wheel->Marked(l);
      // A wheel without a controller still prints its own readouts.
      if (WheelController* wc = wheel->wheelController) wc->Marked(l);
    }
    EndPage();
  }

  // A page without a column to show it is left out.
  for (size_t i = 0; i < pages.size() && i < columns.size(); ++i)
    if (eng::Text* c = columns[i]) c->text = pages[i];
}

ENG_REGISTER_COMPONENT(Telemetry);

}  // namespace offroad
