#pragma once
// The telemetry text window: pages of the driven car's readouts (the values
// its modules list with r.telemetry, marked_fields.h), one page per column
// label, refreshed every fifth frame.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "vehicle/debug/marked_fields.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class Text;
}

namespace offroad {

class VehicleChanger;
class VehicleController;

class Telemetry : public eng::Behaviour {
 public:
  Ref<VehicleChanger> vehicleChanger;
  std::vector<std::string> pages;
  std::vector<Ref<eng::Text>> columns;
  int32_t linesPerColumn = 0;
  int32_t lineCount = 0;  // lines of the last refresh
  std::string text;       // the page being written
  Ref<VehicleController> vc;

  void Start() override;
  void Update() override;
  // Writes the car's pages into the columns now.
  void Refresh(VehicleController& car);

  // Line forms: a title centred in 30 characters on '_', a sub-title on
  // spaces, a value line "{0,-18}{1,12}" with the name cut to 16 (".." when
  // cut) and its first letter upper-cased; each ends with '\n'.
  static std::string TitleLine(std::string_view title);
  static std::string SubTitleLine(std::string_view title);
  static std::string ValueLine(std::string_view name, const std::string& value);

  // Writes a module's marked readouts (the Marked(r) visitor).
  struct Lines {
    Telemetry& window;
    template <class T>
    void setting(std::string_view, T&, const ShowInSettings&) {}
    void telemetry(std::string_view name, float v);
    void telemetry(std::string_view name, bool v);
  };

  template <class V>
  void Visit(V& v) {
    v.field("vehicleChanger", vehicleChanger);
    v.field("columns", columns);
    v.field("linesPerColumn", linesPerColumn);
  }

 private:
  void Add(std::string line);
  void EndPage();
};

}  // namespace offroad
