// The package's debug windows: gauges, the tuning and telemetry windows, the
// window switcher and the demo cameras.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "car_fixture.h"
#include "platform/input/input.h"
#include "platform/testing/make_component.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "vehicle/debug/camera_mouse_drag.h"
#include "vehicle/debug/demo_gui_controller.h"
#include "vehicle/debug/gauges.h"
#include "vehicle/debug/rigidbody_fps_controller.h"
#include "vehicle/debug/settings_window.h"
#include "vehicle/debug/telemetry_window.h"
#include "vehicle/vehicle_changer.h"

namespace offroad {
namespace {

using eng::GameObject;
using testing::CarSpec;
using testing::CarWorld;

// Reads the whole file in one go. A path that can't be opened yields an empty string rather than
// an error, so a missing asset shows up later, when the row template made from it is asserted.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A car in its world, the changer driving it, and the row template.
struct DebugWorld : CarWorld {
  // The base constructor loads the scene first, so vc is already set when the changer takes it as
  // its single vehicle. ChangeVehicle(0) then makes it the driven car, which the windows under
  // test look up through the changer.
  DebugWorld() : CarWorld(Spec()) {
    changer = eng::testing::Make<VehicleChanger>("Changer");
    changer->vehicles = {vc};
    changer->ChangeVehicle(0);
  }
  // Static because it is called to build the argument of the base constructor, before any part of
  // this object exists.
  static CarSpec Spec() {
    CarSpec s;
    // CarWorld writes this text below its temporary folder and makes that folder the asset root.
    // The path must therefore match what MakeSettings loads: "UI/Debug/SettingRow" under
    // resources, with the .json ending.
    s.files = {{"resources/UI/Debug/SettingRow.json",
                ReadFile(OFFROAD_SOURCE_DIR "/assets/resources/UI/Debug/SettingRow.json")}};
    return s;
  }
  VehicleChanger* changer = nullptr;
};

// --- gauges

struct NeedleCase {
  // The first two are what the gauge is given, and oldAngle is where the needle stands before the
  // step. The angle field at the end is where it must stand after it.
  float value, smoothing, oldAngle;
  bool lockAtStart, lockAtEnd;
  float angle;
};

TEST(AnalogGauge, TurnsItsNeedleByTheRules) {
  eng::testing::ScopedWorld sw;
  // Start 574, end 330, max 100: each percent of the value is -2.44 degrees.
  const NeedleCase cases[] = {
      {0, 0, 574, false, false, 574},     {50, 0, 574, false, false, 452},  {100, 0, 574, false, false, 330},
      {250, 0, 574, false, false, 330},   // the value is held to the maximum
      {-20, 0, 400, false, false, 574},   // and to zero
      {50, 0.5f, 574, false, false, 513}, // half the old angle kept
      {50, 3, 574, false, false, 574},    // smoothing read within 0..1
      {50, 0, 574, true, false, 574},     {50, 0, 574, false, true, 330},
      {50, 0, 574, true, true, 574},      // the start lock wins
  };
  // Worked through for value 50: the unsmoothed angle is 574 - 50 x 2.44 = 452. With a smoothing
  // of 0.5 the needle goes halfway from 574 to it, (574 + 452) / 2 = 513.
  for (const NeedleCase& c : cases) {
    GameObject* go = GameObject::Create("Gauge");
    // Inactive while it is put together, so the gauge's hooks first run at SetActive(true) below,
    // with the Needle child and the settings already in place.
    go->SetActive(false);
    GameObject* needle = GameObject::Create("Needle", go->transform());
    // The tilt in x and y is there to be preserved: with zeros, a gauge that overwrote the whole
    // rotation would pass the checks below.
    needle->transform()->SetLocalEulerAngles({10, 20, 0});
    auto* g = go->AddComponent<AnalogGauge>();
    g->needleSmoothing = c.smoothing;
    g->lockAtStart = c.lockAtStart;
    g->lockAtEnd = c.lockAtEnd;
    go->SetActive(true);
    ASSERT_EQ(g->needle.get(), needle) << "the child named Needle is taken";
    sw.Frames(1);  // Start: at the start angle
    // Set after the frame, because Start puts the needle at the start angle and would overwrite
    // it. Update is then called by hand, so exactly one step separates oldAngle from the checked
    // result.
    g->angle = c.oldAngle;
    g->SetValue(c.value);
    g->Update();
    EXPECT_NEAR(g->angle, c.angle, 1e-3f) << "value " << c.value << " smoothing " << c.smoothing;
    EXPECT_FLOAT_EQ(g->prevAngle, c.oldAngle);
    const Vector3 e = needle->transform()->localEulerAngles();
    // Compared as a difference of directions, since the gauge's angles run past a full turn while
    // a transform may report the same rotation wrapped: 574 degrees and 214 degrees are one
    // direction.
    EXPECT_NEAR(Mathf::DeltaAngle(e.z, c.angle), 0, 0.01f);
    EXPECT_NEAR(e.x, 10, 0.01f) << "x and y are kept";
    EXPECT_NEAR(e.y, 20, 0.01f);
    // Removed at once, so the frame run for the next case does not step this gauge too.
    eng::World::Get().DestroyImmediate(go);
  }
}

TEST(DashGUIController, FuelLampsByTheTanksFill) {
  // 0 none, 1 low, 2 empty.
  const std::pair<float, int> cases[] = {{0, 2},    {0.1f, 2}, {0.299f, 2}, {0.3f, 2}, {0.301f, 1},
                                         {0.5f, 1}, {0.549f, 1}, {0.55f, 0}, {0.8f, 0}, {1, 0}};
  for (auto [f, lamp] : cases) EXPECT_EQ(DashGUIController::FuelLamp(f), lamp) << "fill " << f;
}

TEST(DashGUIController, FeedsTheGaugesFromTheDrivenCar) {
  DebugWorld w;
  // The maximum matters to the checks below, because a gauge holds what it is given to
  // 0..maxValue: the fuel gauge made with 50 reads 50 when the tank reports 500.
  auto gauge = [](const char* n, float max) {
    return eng::testing::Make<AnalogGauge>(n, [max](AnalogGauge& g) { g.maxValue = max; });
  };
  AnalogGauge* rpm = gauge("Rpm", 6000);
  AnalogGauge* speed = gauge("Speed", 200);
  AnalogGauge* fuel = gauge("Fuel", 50);
  GameObject* low = GameObject::Create("Low");
  GameObject* empty = GameObject::Create("Empty");
  DigitalGauge* dspeed = eng::testing::Make<DigitalGauge>("DSpeed");
  // With displayNumerical off the readout shows its string, which is how the dash passes the gear.
  DigitalGauge* dgear = eng::testing::Make<DigitalGauge>("DGear", [](DigitalGauge& g) { g.displayNumerical = false; });
  DashGUIController* dash = eng::testing::Make<DashGUIController>("Dash", [&](DashGUIController& d) {
    d.analogRpmGauge = rpm;
    d.analogSpeedGauge = speed;
    d.analogFuelGauge = fuel;
    d.lowFuelIcon = low;
    d.noFuelIcon = empty;
    d.digitalSpeedGauge = dspeed;
    d.digitalGearGauge = dgear;
  });
  w.Frames(2);
  EXPECT_EQ(dash->vehicleChanger.get(), w.changer) << "the scene's changer is found";

  // The fill is taken against a capacity of 50 litres: 20 gives 0.4, between the bounds 0.3 and
  // 0.55, so the low lamp lights and the empty one stays dark.
  w.vc->fuel.amount = 20;  // 40 %
  w.vc->transmission.gear = 2;
  // Called directly instead of through Frames, so the car takes no step that could burn fuel or
  // change gear between the values set above and their reading.
  dash->Update();
  EXPECT_NEAR(rpm->Value(), std::min(w.vc->engine.RPM(), 6000.0f), 1e-3f);
  EXPECT_FLOAT_EQ(fuel->Value(), 20);
  EXPECT_TRUE(low->activeSelf());
  EXPECT_FALSE(empty->activeSelf());
  EXPECT_EQ(dgear->stringValue, "2");
  // 5 of 50 litres is a fill of 0.1. The two lamps exclude each other, so the low one must go out
  // as the empty one lights.
  w.vc->fuel.amount = 5;
  dash->Update();
  EXPECT_FALSE(low->activeSelf());
  EXPECT_TRUE(empty->activeSelf());
  // The fill is 10 here, far past 0.55, so both lamps must be off.
  w.vc->fuel.amount = 500;  // more than the gauge shows
  dash->Update();
  EXPECT_FLOAT_EQ(fuel->Value(), 50);
  EXPECT_FALSE(low->activeSelf());
  EXPECT_FALSE(empty->activeSelf());

  // The gauges must fall back to zero and the gear to an empty string, instead of keeping the last
  // car's figures.
  w.changer->SetDeactivateAll(true);  // no car driven
  dash->Update();
  EXPECT_EQ(rpm->Value(), 0);
  EXPECT_EQ(speed->Value(), 0);
  EXPECT_EQ(fuel->Value(), 0);
  EXPECT_EQ(dspeed->numericalValue, 0);
  EXPECT_EQ(dgear->stringValue, "");
}

TEST(DigitalGauge, SmoothsTheNumberAndWritesTheReadout) {
  eng::testing::ScopedWorld sw;
  GameObject* go = GameObject::Create("Readout");
  go->SetActive(false);
  auto* text = go->AddComponent<eng::Text>();
  GameObject* lineGo = GameObject::Create("Line", go->transform());
  auto* lineRt = lineGo->AddComponent<eng::RectTransform>();
  // This width is read when the gauge starts and kept as the length of a full bar. It equals
  // maxValue on purpose: the bar's width is then the same number as the value, 57.475 / 200 x 200
  // = 57.475.
  lineRt->sizeDelta = {200, 10};
  lineGo->AddComponent<eng::Image>();
  auto* g = go->AddComponent<DigitalGauge>();
  g->unit = "km/h";
  g->dynamicLine = true;
  g->maxValue = 200;
  go->SetActive(true);
  sw.Frames(1);
  EXPECT_EQ(g->readout.get(), text);
  EXPECT_FLOAT_EQ(g->fullLineWidth, 200);

  // t = 1.05 - 0.5 = 0.55, h = 3t^2 - 2t^3 = 0.57475: 100 over a previous 0.
  g->prevNumericalValue = 0;
  g->numericalValue = 100;
  g->Update();
  // The smoothed result is written back over the input, so whoever feeds the gauge must set
  // numericalValue again before each step.
  EXPECT_NEAR(g->numericalValue, 57.475f, 1e-3f);
  EXPECT_EQ(text->text, "Your Speed:\n57.5 km/h") << "the smoothed speed itself, not twice it";
  EXPECT_NEAR(lineRt->rect().width, 57.475f, 0.01f);
  // The last step left 57.475 as the previous value too, and a blend between two equal values
  // gives that value whatever the weight.
  g->numericalValue = 57.475f;  // held: it settles there
  g->Update();
  EXPECT_NEAR(g->numericalValue, 57.475f, 1e-3f);

  // The number is still 57.475, so the format "0" prints 57. The string follows the number
  // directly, and an empty unit leaves no trailing space.
  g->format = "0";
  g->stringValue = "!";
  g->unit = "";
  g->Update();
  EXPECT_EQ(text->text, "Your Speed:\n57!");

  GameObject* gearGo = GameObject::Create("Gear");
  gearGo->SetActive(false);
  auto* gearText = gearGo->AddComponent<eng::Text>();
  auto* gear = gearGo->AddComponent<DigitalGauge>();
  gear->displayNumerical = false;
  // Asked for here so that the gauge has something to switch off: at start it drops the bar of a
  // readout that shows no number.
  gear->dynamicLine = true;
  gear->stringValue = "3";
  gearGo->SetActive(true);
  sw.Frames(1);
  EXPECT_FALSE(gear->dynamicLine) << "a text readout has no bar";
  EXPECT_EQ(gearText->text, "Your Speed:\n3");
}

TEST(DashLight, ShowsTheActiveColourWhileOn) {
  eng::testing::ScopedWorld sw;
  GameObject* go = GameObject::Create("Lamp");
  go->SetActive(false);
  auto* img = go->AddComponent<eng::Image>();
  // Set before the lamp is activated, because the lamp remembers the image's colour at that point
  // and returns to it when switched off.
  img->color = {0.2f, 0.2f, 0.2f, 1};
  auto* lamp = go->AddComponent<DashLight>();
  lamp->activeColor = {1, 0.5f, 0, 1};
  go->SetActive(true);
  sw.Frames(1);
  lamp->SetActive(true);
  EXPECT_FLOAT_EQ(img->color.g, 0.5f);
  lamp->SetActive(false);
  EXPECT_FLOAT_EQ(img->color.g, 0.2f);
  EXPECT_FALSE(lamp->Active());
}

// --- the tuning window

Settings* MakeSettings() {
  // Needs a DebugWorld first: the template is looked up below the asset root that world sets.
  return eng::testing::Make<Settings>("SettingsWindow", [](Settings& s) {
    s.settingTemplate = eng::Resources::Load<eng::Prefab>("UI/Debug/SettingRow");
  });
}

// Finds the nth row, from 0, showing the named field, or null if there are fewer. The count goes
// down on name matches alone, because && skips nth-- for other rows. The pointer leads into
// settingList, so don't keep it across a rebuild of the window.
Settings::Setting* Row(Settings* s, const std::string& field, size_t nth = 0) {
  for (auto& r : s->settingList)
    if (r.field.name == field && nth-- == 0) return &r;
  return nullptr;
}

TEST(Settings, StepsAMarkedFieldWithinItsRange) {
  DebugWorld w;
  Settings* s = MakeSettings();
  ASSERT_TRUE(s->settingTemplate);
  // The window builds its rows during this frame, so Row finds nothing before it.
  w.Frames(1);
  ASSERT_FALSE(s->settingList.empty());
  EXPECT_EQ(s->vc.get(), w.vc);

  Settings::Setting* power = Row(s, "maxPower");
  ASSERT_TRUE(power);
  EXPECT_EQ(power->settingObject->name, "maxPower") << "the row is named after its field";
  EXPECT_EQ(power->nameField->text, "maxPower");
  // A known start for the steps of 10 that follow: one press right gives 160, then two left give
  // 140.
  w.vc->engine.maxPower = 150;
  ASSERT_TRUE(power->rightButton && power->leftButton);
  EXPECT_TRUE(power->rightButton->Press());
  EXPECT_FLOAT_EQ(w.vc->engine.maxPower, 160);
  // A press changes the field itself at once; the label is read after the window has had a frame
  // to write it.
  w.Frames(1);
  EXPECT_EQ(power->valueField->text, "160") << "the label follows the field";
  power->leftButton->Press();
  power->leftButton->Press();
  EXPECT_FLOAT_EQ(w.vc->engine.maxPower, 140);
  // A full step would reach 1005, and the one down from 12 would reach 2. Both end on the limit
  // itself; a step that doesn't fit is shortened, not refused.
  w.vc->engine.maxPower = 995;
  power->Increment();
  EXPECT_FLOAT_EQ(w.vc->engine.maxPower, 1000) << "held at the maximum";
  w.vc->engine.maxPower = 12;
  power->Decrement();
  EXPECT_FLOAT_EQ(w.vc->engine.maxPower, 10) << "held at the minimum";

  // A bool field: either button flips it.
  Settings::Setting* tcs = Row(s, "enabled");  // the first aid listed is traction control
  ASSERT_TRUE(tcs);
  // Read rather than assumed, so the two presses are checked as flips: the first gives the
  // opposite, the second the starting state again.
  const bool was = w.vc->drivingAssists.tcs.enabled;
  tcs->leftButton->Press();
  EXPECT_EQ(w.vc->drivingAssists.tcs.enabled, !was);
  tcs->rightButton->Press();
  EXPECT_EQ(w.vc->drivingAssists.tcs.enabled, was);
  w.Frames(1);
  EXPECT_EQ(tcs->valueField->text, was ? "on" : "off");

  // Each wheel's controller has its own rows.
  Settings::Setting* frGrip = Row(s, "sFriction.forceCoefficient", 1);
  ASSERT_TRUE(frGrip);
  // The rows of the four wheels share their field names, so the object behind the row is what
  // tells them apart: index 1 is the front right wheel.
  EXPECT_EQ(frGrip->obj.get(), w.wc[1]);
  const float grip = w.wc[1]->sFriction.forceCoefficient;
  frGrip->Increment();
  EXPECT_NEAR(w.wc[1]->sFriction.forceCoefficient, grip + 0.05f, 1e-5f);
  // The value read from the front right wheel serves for the front left as well, since both start
  // with the same coefficient. It must not have moved with its neighbour.
  EXPECT_NEAR(w.wc[0]->sFriction.forceCoefficient, grip, 1e-5f);
}

TEST(Settings, LaysRowsInColumnsUnderTitles) {
  DebugWorld w;
  Settings* s = MakeSettings();
  w.Frames(1);
  auto pos = [](GameObject* go) { return go->GetComponent<eng::RectTransform>()->anchoredPosition; };
  // Titles are objects named after their text, which is how they are found here and counted after
  // the redraw.
  eng::Transform* engineTitle = s->transform()->Find("Engine");
  ASSERT_TRUE(engineTitle);
  auto* t = engineTitle->gameObject()->GetComponent<eng::Text>();
  EXPECT_EQ(t->font, "Fonts/DroidSansMono");
  EXPECT_EQ(t->fontSize, 12);
  EXPECT_EQ(t->fontStyle, eng::FontStyle::Bold);
  EXPECT_EQ(pos(engineTitle->gameObject()), Vector2(200, -66)) << "a main title sits 6 lower, 30 left";
  EXPECT_EQ(engineTitle->gameObject()->GetComponent<eng::RectTransform>()->sizeDelta, Vector2(200, 15));
  EXPECT_EQ(s->transform()->Find("TCS")->gameObject()->GetComponent<eng::Text>()->fontStyle, eng::FontStyle::Normal);
  // Rows follow the title at 16 units each: -66, -82, -98. Their x of 230 is the column's own,
  // from which the main title is shifted 30 to the left.
  EXPECT_EQ(pos(s->settingList[0].settingObject), Vector2(230, -82));
  EXPECT_EQ(pos(s->settingList[1].settingObject), Vector2(230, -98));
  float lowest = 0;
  for (auto& r : s->settingList) {
    const Vector2 p = pos(r.settingObject);
    lowest = std::min(lowest, p.y);
    // Columns lie 400 apart starting at 230, so a row's distance from the first column must be a
    // whole multiple of 400.
    EXPECT_EQ(std::fmod(p.x - 230, 400), 0) << r.field.name;
  }
  EXPECT_GE(lowest, -500) << "a new column starts below the limit";
  // Each axle opens a column of its own.
  EXPECT_EQ(pos(s->transform()->Find("Axle 1")->gameObject()).y, -66);
  EXPECT_EQ(pos(s->transform()->Find("Axle 2")->gameObject()).x - pos(s->transform()->Find("Axle 1")->gameObject()).x,
            400);

  // Another car: the window is built anew, not over the old rows.
  const size_t rows = s->settingList.size();
  s->Redraw();
  w.Frames(1);
  EXPECT_EQ(s->settingList.size(), rows);
  int engines = 0;
  // Removed objects can still hang below the window while they wait to be destroyed, so those are
  // left out and just the live titles are counted.
  for (eng::Transform* c : s->transform()->children())
    if (c->gameObject()->name == "Engine" && !c->gameObject()->IsDestroying()) ++engines;
  EXPECT_EQ(engines, 1);

  // No car: every row and title goes.
  w.changer->SetDeactivateAll(true);
  // childCount cannot leave out objects that are waiting to be destroyed, so they must really be
  // gone before the check.
  w.Frames(2);
  EXPECT_TRUE(s->settingList.empty());
  EXPECT_EQ(s->transform()->childCount(), 0);
}

// --- telemetry

TEST(Telemetry, LineForms) {
  // Lines are 30 characters wide. When the padding can't be split evenly the extra character goes
  // to the right: "Vehicle" leaves 23, which makes 11 before it and 12 after.
  EXPECT_EQ(Telemetry::TitleLine("Vehicle"), "___________Vehicle____________\n");
  EXPECT_EQ(Telemetry::SubTitleLine("Geometry"), "           Geometry           \n");
  // The name gets a capital first letter and the value is pushed to the right edge: 8 characters,
  // 18 spaces and 4 characters make 30.
  EXPECT_EQ(Telemetry::ValueLine("odometer", "12.3"), "Odometer                  12.3\n");
  EXPECT_EQ(Telemetry::ValueLine("FuelConsumptionMPG", "0.0"), "FuelConsumptionM..         0.0\n")
      << "cut to 16 with two dots";
  EXPECT_EQ(Telemetry::ValueLine("SixteenCharsLong", "1"), "SixteenCharsLong             1\n") << "16 is not cut";
  // Long values are treated differently from long names: all 13 digits are written, with no dots.
  EXPECT_EQ(Telemetry::ValueLine("x", "1234567890123"), "X                 1234567890123\n");
}

TEST(Telemetry, RefreshesEveryFifthFrame) {
  DebugWorld w;
  std::vector<eng::Text*> cols;
  Telemetry* tel = eng::testing::Make<Telemetry>("TelemetryWindow", [&](Telemetry& t) {
    // Two columns for a car that fills three pages, so the last page is built but has no column to
    // appear in.
    for (int i = 0; i < 2; ++i) {
      auto* c = GameObject::Create("Column" + std::to_string(i))->AddComponent<eng::Text>();
      cols.push_back(c);
      t.columns.emplace_back(c);
    }
  });
  w.Frames(1);
  int refreshes = 0;
  for (uint64_t f = 100; f < 120; ++f) {
    // The frame number is set by hand and Update called directly, so the rule is tested without
    // stepping the world. Emptying the column first makes a refresh visible: text is there again
    // only if this call wrote it.
    eng::Time::frameCount = f;
    cols[0]->text = "";
    tel->Update();
    const bool refreshed = !cols[0]->text.empty();
    EXPECT_EQ(refreshed, f % 5 == 0) << "frame " << f;
    refreshes += refreshed;
  }
  EXPECT_EQ(refreshes, 4);
  // 120 is a multiple of five, so this call refreshes and the checks below read text that belongs
  // to the car's present state.
  eng::Time::frameCount = 120;
  tel->Update();

  const std::string& p1 = cols[0]->text;
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // text begins with the title.
  EXPECT_EQ(p1.rfind("___________Vehicle____________\n", 0), 0u) << p1;
  EXPECT_NE(p1.find("\n____________Engine____________\n"), std::string::npos);
  EXPECT_NE(p1.find("\n       Forced Induction       \n"), std::string::npos);
  EXPECT_NE(p1.find("\n_________Transmission_________\n"), std::string::npos);
  EXPECT_NE(p1.find("Odometer          "), std::string::npos);
  EXPECT_NE(p1.find("ContinousDriftTi.."), std::string::npos);
  // Marked readouts with two decimals, the car's figures with one.
  char rpm[64];
  // Three letters and a field of 27 fill the line's 30 characters. The engine's speed can be read
  // again here because no vehicle step has run since the refresh.
  std::snprintf(rpm, sizeof rpm, "RPM%27.2f\n", double(w.vc->engine.RPM()));
  EXPECT_NE(p1.find(rpm), std::string::npos) << p1;
  EXPECT_NE(p1.find("TopSpeed                   "), std::string::npos);
  // The readout lines up in columns only if each line has the full width; the empty lines are the
  // gaps before titles.
  std::istringstream lines(p1);
  for (std::string l; std::getline(lines, l);)
    EXPECT_TRUE(l.empty() || l.size() == 30) << "'" << l << "'";

  EXPECT_EQ(tel->pages.size(), 3u) << "a page per axle after the first";
  EXPECT_EQ(cols[1]->text.rfind("____________Axle 1____________\n", 0), 0u) << cols[1]->text;
  EXPECT_NE(cols[1]->text.find("          Left Wheel          \n"), std::string::npos);
  EXPECT_NE(cols[1]->text.find("SpringCompressio.."), std::string::npos);
  EXPECT_TRUE(tel->text.empty()) << "the working text is cleared";
}

// --- the window switcher

TEST(DemoGUIController, OneWindowAtATime) {
  DebugWorld w;
  GameObject* help = GameObject::Create("Help");
  GameObject* settings = GameObject::Create("Settings");
  GameObject* telemetry = GameObject::Create("Telemetry");
  for (GameObject* g : {help, settings, telemetry}) g->SetActive(false);
  auto* prompt = GameObject::Create("Prompt")->AddComponent<eng::Text>();
  DemoGUIController* demo = eng::testing::Make<DemoGUIController>("Demo", [&](DemoGUIController& d) {
    d.vehicleChanger = w.changer;
    d.promptText = prompt;
    d.helpWindow = help;
    d.settingsWindow = settings;
    d.telemetryWindow = telemetry;
  });
  // Reads each window's own active flag, in the order help, settings, telemetry.
  auto shown = [&] { return std::vector<bool>{help->activeSelf(), settings->activeSelf(), telemetry->activeSelf()}; };
  demo->ToggleSettingsWindow();
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
  demo->ToggleTelemetryWindow();
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
  demo->ToggleHelpWindow();
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
  // Toggling the window that is already open closes it and brings no other one back.
  demo->ToggleHelpWindow();
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));

  w.Frames(1);
  EXPECT_EQ(prompt->text, "");
  // The prompt needs both flags: the car lies on its roof and recovery is left to the player. They
  // are set by hand and the controller is stepped directly, so no vehicle step comes between.
  w.vc->flipOver.manual = true;
  w.vc->flipOver.flippedOver = true;
  demo->Update();
  EXPECT_EQ(prompt->text, "Press P to recover the vehicle.");
  w.vc->flipOver.manual = false;
  demo->Update();
  EXPECT_EQ(prompt->text, "") << "an automatic recovery needs no key";
}

// --- cameras

TEST(CameraMouseDrag, PitchIsKeptWithinTheLimits) {
  // Whole turns are taken off first and the rest is held to -40..80, so 725 becomes 5. What
  // remains is not folded to the nearest direction: 350 stays 350 and ends at 80, not at -10.
  const std::tuple<float, float> cases[] = {{20, 20},   {95, 80},   {-50, -40}, {370, 10},
                                            {-370, -10}, {725, 5},  {-725, -5}, {350, 80}};
  for (auto [in, out] : cases) EXPECT_FLOAT_EQ(CameraMouseDrag::ClampPitch(in, -40, 80), out) << in;
}

TEST(CameraMouseDrag, OrbitsWithTheMouseAndStaysOverTheGround) {
  eng::testing::ScopedWorld sw(eng::InstallPhysics);
  eng::Input::UseDefaultMap();
  GameObject* target = GameObject::Create("Target");
  target->transform()->SetPosition({0, 1, 0});
  CameraMouseDrag* cam = eng::testing::Make<CameraMouseDrag>("Orbit", [&](CameraMouseDrag& c) {
    c.target = target->transform();
    c.distance = 20;  // past the maximum: brought to 13
    // No lag in the camera's position, so it can be checked after a single frame.
    c.smoothing = 0;
  });
  sw.Frames(1);
  EXPECT_FLOAT_EQ(cam->distance, 13);
  EXPECT_FLOAT_EQ(cam->mouseY, 20);
  // First step: straight at the orbit point, 20 degrees up, behind the target.
  const Vector3 p = cam->transform()->position();
  // The target is at height 1, so the camera belongs at 1 + 13 x 0.342 = 5.45, and 13 x 0.940 =
  // 12.2 behind it.
  EXPECT_NEAR(p.y, 1 + 13 * std::sin(20 * Mathf::Deg2Rad), 0.02f);
  EXPECT_NEAR(p.z, -13 * std::cos(20 * Mathf::Deg2Rad), 0.02f);
  EXPECT_NEAR(Vec3::Dot(cam->transform()->forward(), Vec3::Normalized(target->transform()->position() - p)), 1, 1e-4f);

  // Moved without the button: nothing turns.
  eng::InputFeed::SetMousePosition({100, 100});
  // This frame gives the pointer a resting place, so the next one sees a movement of 40 pixels and
  // not a jump from wherever it was.
  sw.Frames(1);
  eng::InputFeed::SetMousePosition({140, 100});
  sw.Frames(1);
  EXPECT_FLOAT_EQ(cam->mouseX, 0);
  // Held and dragged 40 px right and 20 px down: 0.1 x 5 degrees a pixel.
  eng::InputFeed::SetMouseButton(0, true);
  // The button goes down for one frame with the pointer still, so that the drag measured next
  // starts from (140, 100).
  sw.Frames(1);
  eng::InputFeed::SetMousePosition({180, 80});
  sw.Frames(1);
  // 40 pixels x 0.5 make 20 degrees of turn. The 20 pixels down add 10 to the starting pitch of
  // 20, so dragging down raises the camera.
  EXPECT_NEAR(cam->mouseX, 20, 1e-4f);
  EXPECT_NEAR(cam->mouseY, 30, 1e-4f);
  // 2080 pixels down would add 1040 degrees to 30. The 1070 that result are 350 after whole turns
  // are removed, still above the limit of 80.
  eng::InputFeed::SetMousePosition({180, -2000});  // far down: held at the top limit
  sw.Frames(1);
  EXPECT_FLOAT_EQ(cam->mouseY, 80);
  eng::InputFeed::SetMouseButton(0, false);

  // The wheel: a notch is 0.1, times 5 metres.
  eng::InputFeed::AddMouseScroll({0, 4});
  sw.Frames(1);
  // Four notches are 4 x 0.1 x 5 = 2 metres, and scrolling up brings the camera closer: 13 - 2 =
  // 11.
  EXPECT_FLOAT_EQ(cam->desiredDistance, 11);
  // The wheel moves desiredDistance at once, while the actual distance eases towards it, so it is
  // checked after many frames and with a tolerance.
  sw.Frames(60);
  EXPECT_NEAR(cam->distance, 11, 0.01f);
  eng::InputFeed::AddMouseScroll({0, 100});
  sw.Frames(1);
  EXPECT_FLOAT_EQ(cam->desiredDistance, 5) << "held at the least distance";

  // Low over a roof: lifted to a metre above it.
  cam->mouseY = 0;
  GameObject* roof = GameObject::Create("Roof");
  roof->AddComponent<eng::BoxCollider>()->SetSize({400, 1, 400});
  roof->transform()->SetPosition({0, 0.2f, 0});  // top at 0.7, under the camera at 1
  sw.Frames(1);
  // At pitch 0 the camera is level with the target whatever its distance, so this check holds
  // although the distance is still easing from 11 towards 5.
  EXPECT_NEAR(cam->transform()->position().y, 1.7f, 0.02f);

  // Pitched below the target: the orbit point lies under the roof, and the
  // camera still comes up a metre over it rather than looking from below.
  cam->mouseY = -30;
  // With a distance between 5 and 11 the orbit point is at 1 - distance / 2, so at -1.5 or lower,
  // while the roof's underside is at -0.3. Looking straight down from that point would miss the
  // roof.
  sw.Frames(1);
  EXPECT_NEAR(cam->transform()->position().y, 1.7f, 0.02f);
}

TEST(RigidbodyFPSController, ChangesVelocityWithinItsLimit) {
  // Each case lists the wanted velocity, the current one and the expected change: their
  // difference, held to 4. From 2 to -10 would take -12, so -4 is given. The fourth case falls at
  // 5, and its change still has no vertical part.
  const std::tuple<Vector3, Vector3, Vector3> cases[] = {
      {{0, 0, 10}, {0, 0, 0}, {0, 0, 4}},     {{0, 0, 3}, {0, 0, 1}, {0, 0, 2}},
      {{-10, 0, 0}, {2, 0, 0}, {-4, 0, 0}},   {{0, 0, 0}, {1, -5, 1}, {-1, 0, -1}},  // never upward or downward
  };
  for (auto [wanted, current, change] : cases) {
    const Vector3 c = RigidbodyFPSController::VelocityChange(wanted, current, 4);
    EXPECT_NEAR(Vec3::Distance(c, change), 0, 1e-5f);
  }
}

TEST(RigidbodyFPSController, WalksOnTheGroundWithItsOwnGravity) {
  eng::testing::ScopedWorld sw(eng::InstallPhysics);
  eng::Input::UseDefaultMap();
  GameObject* ground = GameObject::Create("Ground");
  ground->AddComponent<eng::BoxCollider>()->SetSize({200, 1, 200});
  ground->transform()->SetPosition({0, -0.5f, 0});
  GameObject* walker = GameObject::Create("Walker");
  walker->SetActive(false);
  walker->transform()->SetPosition({0, 1.5f, 0});
  walker->AddComponent<eng::Rigidbody>()->SetMass(70);
  walker->AddComponent<eng::CapsuleCollider>();
  auto* fps = walker->AddComponent<RigidbodyFPSController>();
  walker->SetActive(true);
  // The controller takes over the body as it is activated: it switches off the world's gravity in
  // favour of its own, and freezes rotation so that the capsule stays upright.
  EXPECT_FALSE(fps->rb->useGravity());
  EXPECT_TRUE(fps->rb->freezeRotation());
  sw.Frames(60);
  EXPECT_TRUE(fps->grounded) << "resting on the ground";
  // The walker started at 1.5, so being lower shows that it really fell, although the body's
  // ordinary gravity is off.
  EXPECT_LT(walker->transform()->position().y, 1.3f);
  eng::InputFeed::SetKey(eng::KeyCode::UpArrow, true);
  sw.Frames(90);
  // No frame runs after the release, so the velocity checked next is still that of walking, and
  // the key is not left held down.
  eng::InputFeed::SetKey(eng::KeyCode::UpArrow, false);
  EXPECT_NEAR(fps->rb->velocity().z, 10, 1.0f) << "walking at its speed";
  EXPECT_GT(walker->transform()->position().z, 5);
}

}  // namespace
}  // namespace offroad
