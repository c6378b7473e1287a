// The customisation shops and windows on small scenes built in code: rims and
// steering wheels for coins, the colour picker's saving, the toy shop, the
// car-setup window and the drivetrain and assist windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "ownership/car_setup_window.h"
#include "ownership/change_steering_wheel.h"
#include "ownership/change_wheels.h"
#include "ownership/color_picker.h"
#include "ownership/color_slider_image.h"
#include "ownership/drivetrain_setup_window.h"
#include "ownership/driving_assists_setup_window.h"
#include "ownership/gas_station_point.h"
#include "ownership/hex_color_field.h"
#include "ownership/interior_setup_panel.h"
#include "ownership/interior_toys_contoller.h"
#include "ownership/purchase_needed_panel.h"
#include "ownership/sv_box_slider.h"
#include "ownership/test_drive_controller.h"
#include "ownership/toy_button.h"
#include "ownership/toys_panel.h"
#include "ownership/upgrade_rims_panel.h"
#include "ownership/upgrade_steering_wheel_panel.h"
#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/install.h"
#include "platform/render/texture.h"
#include "platform/store/player_prefs.h"
#include "platform/testing/make_component.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "shell/coins_controller.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/gems_controller.h"
#include "shell/main_game_manager.h"

namespace offroad {
namespace {
using eng::GameObject;
using eng::testing::Make;

// Passing false keeps the child's local pose instead of its world pose, so it follows the
// parent's. The parent must exist, since it is dereferenced unchecked.
GameObject* Child(GameObject* parent, const char* name) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  return go;
}

// A wallet, the shortfall panel and the two wheel swappers the shops point at.
struct ShopScene {
  eng::testing::ScopedWorld sw;
  PurchaseNeededPanel* shortfall = nullptr;
  ChangeWheels* wheels = nullptr;
  ChangeSteeringWheel* steering = nullptr;
  // Saved keys are wiped before any component is made, so none of them can pick up a value left by
  // an earlier test.
  ShopScene() {
    eng::PlayerPrefs::DeleteAll();
    Make<CoinsController>("Coins");
    Make<GemsController>("Gems");
    shortfall = Make<PurchaseNeededPanel>("Shortfall", [](PurchaseNeededPanel& p) {
      p.tuningTitle = Child(p.gameObject(), "TuningTitle");
      p.toyTitle = Child(p.gameObject(), "ToyTitle");
      p.currencyText = Child(p.gameObject(), "Missing")->AddComponent<eng::Text>();
    });
    // Hidden at the start, so a test that finds it active knows that a refused purchase opened it.
    shortfall->gameObject()->SetActive(false);
    wheels = Make<ChangeWheels>("Rims");
    steering = Make<ChangeSteeringWheel>("SteeringWheel");
  }
  // Writes both the saved key and the amount the live controller holds. Changing only one would
  // leave the two disagreeing about what the player can spend.
  void Coins(int n) {
    keys::PlayerCoinsAmount.Set(n);
    if (CoinsController::obj) CoinsController::obj->coins = n;
  }
};

struct RimShop : ShopScene {
  UpgradeRimsPanel* panel = nullptr;
  eng::Button* buy = nullptr;
  GameObject* colourButton = nullptr;
  GameObject* colourPanel = nullptr;
  // The tab stays inactive while its fields are filled. Open then switches on a complete panel,
  // which builds its buttons at that moment, and Close puts a preview back and removes the
  // buttons.
  RimShop() {
    GameObject* tab = GameObject::Create("RimsTab");
    tab->SetActive(false);
    panel = tab->AddComponent<UpgradeRimsPanel>();
    panel->buttonTemplate = eng::Resources::Load<eng::Prefab>("UI/RimButton");
    panel->buttonsParent = Child(tab, "Content")->transform();
    buy = Child(tab, "Buy")->AddComponent<eng::Button>();
    panel->buyButton = buy;
    colourButton = Child(tab, "Colour");
    colourPanel = Child(tab, "ColourPanel");
    panel->changeRimsColorButton = colourButton;
    panel->changeRimsColorPanel = colourPanel;
    panel->purchaseNeededCurrencyPanel = shortfall;
  }
  void Open() { panel->gameObject()->SetActive(true); }
  void Close() { panel->gameObject()->SetActive(false); }
};

// Owned for every car, fitted per car; a preview is not a choice.
TEST(RimShop, ABoughtSetFitsEveryCarAndAPreviewIsPutBack) {
  RimShop s;
  s.Coins(2500);
  keys::SelectedCar.Set(2);
  s.Open();
  // Nothing was added by hand: opening the tab fills the list from the button template.
  ASSERT_EQ(s.panel->buttonsParent->children().size(), 112u);
  // Selecting a set that is not owned only previews it. The swapper shows 17 while the car's saved
  // choice stays absent, and the buy button takes the place of the colour button.
  s.panel->Select(17);
  EXPECT_EQ(s.wheels->id, 17) << "shown on the car";
  EXPECT_FALSE(keys::SelectedRims.Exists(2)) << "not chosen before it is bought";
  EXPECT_TRUE(s.buy->gameObject()->activeSelf());
  EXPECT_FALSE(s.colourButton->activeSelf());
  // Buying does three things at once: it marks set 17 as owned, saves it as car 2's choice and
  // takes 1000 coins, 2500 to 1500.
  s.panel->BuyRims();
  EXPECT_EQ(keys::RimsStatus.Get(17), 1);
  EXPECT_EQ(keys::SelectedRims.Get(2), 17);
  EXPECT_EQ(keys::PlayerCoinsAmount.Get(), 1500);
  EXPECT_FALSE(s.buy->gameObject()->activeSelf());
  EXPECT_TRUE(s.colourButton->activeSelf());
  s.Close();
  // The list is checked after a world step, not directly after closing.
  eng::World::Get().Step();
  EXPECT_TRUE(s.panel->buttonsParent->children().empty()) << "the buttons go with the tab";

  // Car 5: the set is free; an unbought one shows until the tab closes.
  keys::SelectedCar.Set(5);
  s.Open();
  // The set is already owned, so selecting it is enough to save it for car 5, and the coins stay
  // at 1500.
  s.panel->Select(17);
  EXPECT_EQ(keys::SelectedRims.Get(5), 17);
  EXPECT_EQ(keys::PlayerCoinsAmount.Get(), 1500);
  s.panel->Select(40);
  EXPECT_EQ(s.wheels->id, 40);
  s.Close();
  // Set 40 was only a preview, so closing returns to the choice saved for the selected car. Car
  // 2's own choice has not been touched by any of this.
  EXPECT_EQ(s.wheels->id, 17);
  EXPECT_EQ(keys::SelectedRims.Get(2), 17);
}

TEST(RimShop, StockRimsNeverSellAndShortCoinsShowTheShortfall) {
  RimShop s;
  s.Coins(400);
  s.Open();
  // Set 0 is the stock one: there is nothing to buy, and its colour cannot be changed either.
  s.panel->Select(0);
  EXPECT_FALSE(s.buy->gameObject()->activeSelf());
  EXPECT_FALSE(s.colourButton->activeSelf());
  // Before the intro tutorial a buy the player cannot pay stays greyed;
  // after it, it shows what is missing.
  s.panel->Select(3);
  EXPECT_TRUE(s.buy->gameObject()->activeSelf());
  EXPECT_FALSE(s.buy->interactable);
  keys::TutorialPassed.Set();
  // Writing the key does not tell the open panel anything, so its buttons have to be refreshed by
  // hand.
  s.panel->UpdateButtons();
  EXPECT_TRUE(s.buy->interactable);
  s.panel->BuyRims();
  EXPECT_TRUE(s.shortfall->gameObject()->activeSelf());
  // The price of 1000 less the 400 held. The refused purchase leaves both the ownership key and
  // the coins as they were.
  EXPECT_EQ(s.shortfall->currencyText->text, "600");
  EXPECT_EQ(keys::RimsStatus.Get(3), 0);
  EXPECT_EQ(keys::PlayerCoinsAmount.Get(), 400);
}

TEST(SteeringWheelShop, TheStockWheelNeverSellsABoughtOneIsChosen) {
  ShopScene s;
  s.Coins(1200);
  GameObject* tab = GameObject::Create("Tab");
  // Inactive until the template, parent and buttons are assigned, because activating the tab is
  // what fills the list.
  tab->SetActive(false);
  auto* p = tab->AddComponent<UpgradeSteeringWheelPanel>();
  p->buttonTemplate = eng::Resources::Load<eng::Prefab>("UI/SteeringWheelButton");
  p->buttonsParent = Child(tab, "List")->transform();
  auto* buy = Child(tab, "Buy")->AddComponent<eng::Button>();
  p->buyButton = buy;
  p->purchaseNeededCurrencyPanel = s.shortfall;
  tab->SetActive(true);
  EXPECT_EQ(p->buttonsParent->children().size(), 7u);
  // No wheel has been chosen yet, so the tab opens on the stock one, which has no price.
  EXPECT_FALSE(buy->gameObject()->activeSelf());
  p->Select(4);
  EXPECT_TRUE(buy->gameObject()->activeSelf());
  EXPECT_EQ(s.steering->id, 4);
  p->BuySteeringWheel();
  EXPECT_EQ(keys::SteeringWheelStatus.Get(4), 1);
  // No car was selected after the preferences were wiped, so the choice is saved under car 0. The
  // wheel costs 1000, which leaves 200 of the 1200.
  EXPECT_EQ(keys::SelectedSteeringWheel.Get(0), 4);
  EXPECT_EQ(keys::PlayerCoinsAmount.Get(), 200);
  EXPECT_FALSE(buy->gameObject()->activeSelf());
}

// --- colour picker ---

struct PickerScene {
  eng::testing::ScopedWorld sw;
  PickerScene() { eng::PlayerPrefs::DeleteAll(); }
  // The flags set in the callback decide which saved colours the picker writes, and several may be
  // set at once. The function is static but creates its picker in the current world, so a
  // PickerScene has to be alive.
  static Tintorel::ColorPicker* Picker(std::function<void(Tintorel::ColorPicker&)> setup) {
    return Make<Tintorel::ColorPicker>("Picker", std::move(setup));
  }
};

TEST(ColorPicker, TheFirstOpeningSavesTheDefaultAndAnEqualColourStoresNothing) {
  PickerScene w;
  keys::SelectedCar.Set(9);
  auto* p = PickerScene::Picker([](Tintorel::ColorPicker& c) { c.carColor = true; });
  eng::World::Get().Step();  // Start saves what the picker shows
  // Nothing was stored for car 9, so the picker falls back to pure red and saves that.
  EXPECT_FLOAT_EQ(keys::CarColorR.Get(9), 1);
  EXPECT_FLOAT_EQ(keys::CarColorG.Get(9), 0);
  EXPECT_FLOAT_EQ(keys::CarColorB.Get(9), 0);
  // Reopened on the same colour: nothing is written.
  eng::PlayerPrefs::DeleteKey("CarColorR9");
  p->gameObject()->SetActive(false);
  keys::CarColorR.Set(9, 1);
  // Green is the probe. Red is put back, so the colour still matches the one held, and any save on
  // reopening would create the green key again.
  eng::PlayerPrefs::DeleteKey("CarColorG9");
  p->gameObject()->SetActive(true);
  EXPECT_FALSE(keys::CarColorG.Exists(9));
}

TEST(ColorPicker, HexWithoutTheHashPaintsEveryFlaggedTargetAndAlphaIsNeverStored) {
  PickerScene w;
  keys::SelectedCar.Set(4);
  // One picker with two flags, so a single edit must reach both sets of keys.
  auto* p = PickerScene::Picker([](Tintorel::ColorPicker& c) {
    c.tintColor = true;
    c.arrowsColor = true;
  });
  // Lets the picker's first save happen before the text is entered, so the values checked below
  // can only come from the hex field.
  eng::World::Get().Step();
  auto* field = Make<Tintorel::HexColorField>("Hex", [&](Tintorel::HexColorField& f) { f.hsvpicker = p; });
  field->UpdateColor("FF8000");
  // The digits split into FF, 80 and 00, that is 255, 128 and 0, each divided by 255. Green is
  // therefore 128/255, about 0.502, and not exactly one half.
  for (const FloatKeyFamily* k : {&keys::TintColorG, &keys::ArrowsColorG}) EXPECT_FLOAT_EQ(k->Get(4), 128.0f / 255);
  EXPECT_FLOAT_EQ(keys::TintColorR.Get(4), 1);
  EXPECT_FLOAT_EQ(keys::ArrowsColorB.Get(4), 0);
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("TintColorA4"));
  // A second picker, made after the edit and flagged for the tint alone, shows which alpha a tint
  // picker takes when no alpha has been saved.
  auto* tint = PickerScene::Picker([](Tintorel::ColorPicker& c) { c.tintColor = true; });
  EXPECT_FLOAT_EQ(tint->A(), 0.75f) << "the tint's own alpha, held but not stored";
  // Reading a colour back adds the hash that the input may leave out, and drops alpha.
  EXPECT_EQ(field->ColorToHex(p->CurrentColor()), "#FF8000");
  // Text that is not a colour changes nothing.
  field->UpdateColor("#12345");
  // This one has the right length but no hex digits, while the one before has hex digits but only
  // five of them. Either fault must leave the stored colour alone.
  field->UpdateColor("zzzzzz");
  EXPECT_FLOAT_EQ(keys::TintColorG.Get(4), 128.0f / 255);
}

TEST(ColorPicker, ChannelsRoundTripBetweenRgbAndHsv) {
  // Hue is in degrees here, saturation and value run from 0 to 1. For the last row the largest
  // channel is 0.5 and the smallest 0.25, so v is 0.5 and s is 0.25 / 0.5 = 0.5. Greys have no hue
  // of their own and report 0, and black must also give s = 0 although its largest channel is 0.
  struct Case {
    eng::Color rgb;
    double h, s, v;
  } cases[] = {{{1, 0, 0, 1}, 0, 1, 1},       {{0, 1, 0, 1}, 120, 1, 1},   {{0, 0, 1, 1}, 240, 1, 1},
               {{1, 1, 1, 1}, 0, 0, 1},       {{0, 0, 0, 1}, 0, 0, 0},     {{1, 0.5f, 0, 1}, 30, 1, 1},
               {{0.5f, 0.25f, 0.5f, 1}, 300, 0.5, 0.5}};
  for (const Case& c : cases) {
    const Tintorel::HsvColor hsv = Tintorel::RgbToHsv(c.rgb.r, c.rgb.g, c.rgb.b);
    EXPECT_NEAR(hsv.H, c.h, 1e-4);
    EXPECT_NEAR(hsv.S, c.s, 1e-4);
    EXPECT_NEAR(hsv.V, c.v, 1e-4);
    // Converting back catches an error that the first conversion alone would hide, such as a wrong
    // sector of the hue circle.
    const eng::Color back = Tintorel::HsvToRgb(hsv.H, hsv.S, hsv.V, 1);
    EXPECT_NEAR(back.r, c.rgb.r, 1e-4);
    EXPECT_NEAR(back.g, c.rgb.g, 1e-4);
    EXPECT_NEAR(back.b, c.rgb.b, 1e-4);
  }
  PickerScene w;
  auto* p = PickerScene::Picker([](Tintorel::ColorPicker& c) { c.rimsColor = true; });
  eng::World::Get().Step();
  // The picker's channels take hue as a fraction of the circle, so 1/3 stands for the 120 degrees
  // that HsvColor would hold. With full saturation this is pure green, which is why the saved red
  // is 0.
  p->AssignColor(Tintorel::ColorValues::Hue, 1.0f / 3);
  p->AssignColor(Tintorel::ColorValues::Saturation, 1);
  EXPECT_NEAR(p->G(), 1, 1e-4);
  EXPECT_NEAR(keys::RimsColorR.Get(0), 0, 1e-4);
  EXPECT_NEAR(p->GetValue(Tintorel::ColorValues::Hue), 1.0f / 3, 1e-4);
}

// Each strip shows what its slider would give for the colour held: the hue
// strip the whole circle bright, the others their channel's range at the
// current hue, rebuilt as the colour changes.
TEST(ColorPicker, SliderStripsShowTheirChannelsRangeForTheColourHeld) {
  PickerScene w;
  auto* p = PickerScene::Picker([](Tintorel::ColorPicker& c) { c.rimsColor = true; });
  eng::World::Get().Step();
  // The largest channel is 0.8 and the smallest 0.2, so s = 0.6 / 0.8, and the hue is 60 * (4 +
  // (0.2 - 0.4) / 0.6) = 220.
  p->SetCurrentColor(eng::Color(0.2f, 0.4f, 0.8f, 1));  // hue 220, s 0.75, v 0.8
  std::map<Tintorel::ColorValues, Tintorel::ColorSliderImage*> strips;
  for (auto ch : {Tintorel::ColorValues::Hue, Tintorel::ColorValues::Saturation, Tintorel::ColorValues::Value,
                  Tintorel::ColorValues::R})
    strips[ch] = Make<Tintorel::ColorSliderImage>("Strip", [&](Tintorel::ColorSliderImage& s) {
      // The image is added in the setup callback, together with the picker and channel the strip
      // draws from.
      s.gameObject()->AddComponent<eng::Image>();
      s.picker = p;
      s.type = ch;
    });
  auto at = [](Tintorel::ColorSliderImage* s, int x) { return s->texture->GetPixel(x, 0); };
  const int last = Tintorel::ColorSliderImage::kSteps - 1;
  // Texture channels may be stored in steps of 1/255, about 0.004, so 0.01 forgives rounding but
  // not a wrong colour. Alpha is not compared.
  auto near = [](eng::Color a, eng::Color b) {
    return std::fabs(a.r - b.r) < 0.01f && std::fabs(a.g - b.g) < 0.01f && std::fabs(a.b - b.b) < 0.01f;
  };
  EXPECT_TRUE(near(at(strips[Tintorel::ColorValues::Hue], 0), eng::Color(1, 0, 0, 1)));
  EXPECT_TRUE(near(at(strips[Tintorel::ColorValues::Hue], last), eng::Color(1, 0, 0, 1))) << "round the circle";
  // A third of the circle is 120 degrees, where green peaks. The integer division lands close to
  // that point, hence a bound instead of an exact colour.
  EXPECT_GT(at(strips[Tintorel::ColorValues::Hue], last / 3 + 1).g, 0.95f) << "green a third along";
  EXPECT_TRUE(near(at(strips[Tintorel::ColorValues::Saturation], 0), eng::Color(0.8f, 0.8f, 0.8f, 1))) << "grey at v";
  // At hue 220 blue leads and red is 0 at full saturation. Green is 0.8 * (240 - 220) / 60 = 0.8 /
  // 3.
  EXPECT_TRUE(near(at(strips[Tintorel::ColorValues::Saturation], last), eng::Color(0, 0.8f / 3, 0.8f, 1)))
      << "full saturation at the hue and value held";
  EXPECT_TRUE(near(at(strips[Tintorel::ColorValues::Value], 0), eng::Color(0, 0, 0, 1)));
  // The end of the red strip replaces red with 1 and keeps the 0.4 and 0.8 of the colour held.
  EXPECT_TRUE(near(at(strips[Tintorel::ColorValues::R], last), eng::Color(1, 0.4f, 0.8f, 1)));
  // A new colour redraws the strips.
  p->AssignColor(Tintorel::ColorValues::Hue, 1.0f / 3);
  // At hue 120 the saturated end becomes (0, 0.8, 0). Blue was 0.8 at the same pixel before, so a
  // strip that was not redrawn fails both checks.
  EXPECT_GT(at(strips[Tintorel::ColorValues::Saturation], last).g, 0.79f);
  EXPECT_LT(at(strips[Tintorel::ColorValues::Saturation], last).b, 0.21f);
}

// The box: a finger in it sets saturation and value (and so the saved
// colour); the picker's changes move its knob without assigning back; its
// pixels are redrawn only for a new hue; without black it keeps value 1.
TEST(ColorPicker, TheColourBoxPicksSaturationAndValueAtOnce) {
  PickerScene w;
  keys::SelectedCar.Set(3);
  auto* p = PickerScene::Picker([](Tintorel::ColorPicker& c) { c.carColor = true; });
  eng::World::Get().Step();
  p->SetCurrentColor(eng::Color(0, 1, 0, 1));  // pure green: hue 120
  // The image and the slider are added before the picker is assigned, so the box has a surface to
  // draw on and a knob to move when it starts.
  auto* box = Make<Tintorel::SVBoxSlider>("Box", [&](Tintorel::SVBoxSlider& b) {
    b.gameObject()->AddComponent<eng::RawImage>();
    b.gameObject()->AddComponent<eng::BoxSlider>();
    b.hsvpicker = p;
  });
  ASSERT_TRUE(box->slider && box->texture);
  // Saturation grows along x and value along y from the bottom row, so (top, top) is the pure hue
  // and (top, 0) is black.
  const int top = Tintorel::SVBoxSlider::kSide - 1;
  const eng::Color corner = box->texture->GetPixel(top, top), dark = box->texture->GetPixel(top, 0);
  EXPECT_GT(corner.g, 0.97f);
  EXPECT_LT(corner.r, 0.03f);
  EXPECT_LT(dark.g, 0.01f) << "black along the bottom";
  const eng::Color white = box->texture->GetPixel(0, top);
  EXPECT_GT(std::min({white.r, white.g, white.b}), 0.98f) << "white at the top left";
  // Pure green has saturation 1 and value 1, so the knob starts in the top right corner without
  // being touched.
  EXPECT_FLOAT_EQ(box->slider->x(), 1);
  EXPECT_FLOAT_EQ(box->slider->y(), 1);

  int changes = 0;
  // Subscribed only now, so the changes made while setting up are not counted.
  p->onHSVChanged.Subscribe([&](float, float, float) { ++changes; });
  box->slider->SetValue(0.5f, 0.25f);  // as a finger does
  EXPECT_NEAR(p->S(), 0.5f, 1e-5);
  EXPECT_NEAR(p->V(), 0.25f, 1e-5);
  EXPECT_NEAR(p->H(), 1.0f / 3, 1e-5);
  // With hue 120, s = 0.5 and v = 0.25, green equals v, and red is v * (1 - s) = 0.125.
  EXPECT_NEAR(keys::CarColorG.Get(3), 0.25f, 1e-5);
  EXPECT_NEAR(keys::CarColorR.Get(3), 0.125f, 1e-5);
  EXPECT_EQ(changes, 2) << "saturation, then value";

  // Counts how often the pixels have been uploaded, so a needless redraw shows even when it would
  // produce the same picture.
  const int drawn = box->texture->applyCount();
  p->AssignColor(Tintorel::ColorValues::Saturation, 0.9f);
  EXPECT_FLOAT_EQ(box->slider->x(), 0.9f) << "the knob follows";
  // One more than before. If moving the knob also assigned to the picker, the count would go
  // higher and the two could keep triggering each other.
  EXPECT_EQ(changes, 3) << "and does not assign back";
  EXPECT_EQ(box->texture->applyCount(), drawn) << "same hue, same pixels";
  // The box's pixels depend on the hue alone, so this change costs exactly one redraw, and the
  // corner turns from green to red.
  p->AssignColor(Tintorel::ColorValues::Hue, 0);
  EXPECT_EQ(box->texture->applyCount(), drawn + 1);
  EXPECT_GT(box->texture->GetPixel(top, top).r, 0.97f);

  p->excludeBlack = true;
  // Changing the flag does not redraw the box by itself, so the texture is rebuilt by hand.
  box->RegenerateSVTexture(0);
  EXPECT_EQ(box->texture->GetPixel(top, 0), box->texture->GetPixel(top, top)) << "no black row";
  // With black excluded only the horizontal position counts: saturation becomes 0.3, while the 0.1
  // is ignored and the value stays at the 0.25 set earlier.
  box->slider->SetValue(0.3f, 0.1f);
  EXPECT_NEAR(p->S(), 0.3f, 1e-5);
  EXPECT_NEAR(p->V(), 0.25f, 1e-5) << "the value stays";
}

// --- the toy shop ---

struct ToyShop {
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
  ToysPanel* panel = nullptr;
  GameObject* shop = nullptr;
  GameObject* tip = nullptr;
  PurchaseNeededPanel* shortfall = nullptr;
  ToyShop() {
    eng::PlayerPrefs::DeleteAll();
    Make<ContentManager>("Content", [](ContentManager& c) {
      // The index is the toy's id, so toys 0, 1 and 2 cost 5, 8 and 12 gems. They share one model,
      // and the tests tell them apart by id and price.
      for (int price : {5, 8, 12}) {
        Toys t;
        t.resourceNameToy = "Toys/Duck";
        t.resourceNameToyPreview = "Toys/Previews/Duck";
        t.toyPrice = price;
        c.interiorToys.push_back(t);
      }
    });
    Make<GemsController>("Gems");
    tip = GameObject::Create("Tip");
    // Hidden at first, so finding it active proves that the first purchase showed it.
    tip->SetActive(false);
    Make<MainGameManager>("MainGameManager", [&](MainGameManager& m) { m.toyTutorialPanel0 = tip; });
    // The car stands at this station.
    GasStationPoint::obj = Make<GasStationPoint>("Station", [](GasStationPoint& g) { g.toysIds = {2, 0, 1}; });
    shortfall = Make<PurchaseNeededPanel>("Shortfall", [](PurchaseNeededPanel& p) {
      p.toyTitle = Child(p.gameObject(), "ToyTitle");
      p.currencyText = Child(p.gameObject(), "Missing")->AddComponent<eng::Text>();
    });
    shortfall->gameObject()->SetActive(false);
    shop = GameObject::Create("GasStationMenu");
    panel = Make<ToysPanel>("Toys", [&](ToysPanel& p) {
      p.gasStationShop = shop;
      p.purchaseNeededCurrencyPanel = shortfall;
      p.toy1BuyButton = Child(p.gameObject(), "Buy1")->AddComponent<eng::Button>();
      p.toy1Purchased = Child(p.gameObject(), "Got1");
      p.toy2BuyButton = Child(p.gameObject(), "Buy2")->AddComponent<eng::Button>();
      p.toy2Purchased = Child(p.gameObject(), "Got2");
      p.toy1Price = Child(p.gameObject(), "Price1")->AddComponent<eng::Text>();
      p.toyParent = Child(p.gameObject(), "Stand")->transform();
      p.previewCamera = Child(p.gameObject(), "Camera");
    });
  }
  // Writes the saved amount only. Buttons already drawn keep their state until the panel is
  // refreshed, so tests set the gems before calling OnEnable.
  void Gems(int n) {
    keys::PlayerGemsAmount.Set(n);
  }
};

TEST(ToyShop, TheFirstToyClosesTheShopAndShowsTheTipLaterOnesKeepItOpen) {
  ToyShop s;
  s.Gems(30);
  keys::TutorialPassed.Set();
  // The panel was created before the gems were set, so it is refreshed by hand as if it had just
  // been opened.
  s.panel->OnEnable();
  EXPECT_EQ(s.panel->toy1Price->text, "12") << "offer 0 is the station's toy 2";
  // The argument is the position of the offer, not a toy's id. The station lists {2, 0, 1}, so
  // offer 0 is toy 2, and 30 - 12 leaves 18 gems.
  s.panel->BuyToy(0);
  EXPECT_EQ(keys::PurchasedToy.Get(2), 1);
  EXPECT_EQ(keys::PlayerGemsAmount.Get(), 18);
  EXPECT_FALSE(s.shop->activeSelf());
  EXPECT_TRUE(s.tip->activeSelf());
  EXPECT_FALSE(s.panel->toy1BuyButton->gameObject()->activeSelf());
  EXPECT_TRUE(s.panel->toy1Purchased->activeSelf());

  // With the tip marked as seen and the shop shown again, the next purchase has to leave the shop
  // open.
  keys::ToyTutorial.Set(1);
  s.shop->SetActive(true);
  s.panel->BuyToy(1);
  // Offer 1 is toy 0 in the station's list.
  EXPECT_EQ(keys::PurchasedToy.Get(0), 1);
  EXPECT_TRUE(s.shop->activeSelf());
}

TEST(ToyShop, ShortGemsShowWhatIsMissingAndATestDriveBuysNothing) {
  ToyShop s;
  s.Gems(3);
  s.panel->OnEnable();
  EXPECT_FALSE(s.panel->toy1BuyButton->interactable) << "before the intro tutorial a toy out of reach is greyed";
  // Called directly, as a greyed button could not be pressed. Offer 1 is toy 0 at 5 gems, so with
  // 3 in hand 2 are missing.
  s.panel->BuyToy(1);
  EXPECT_TRUE(s.shortfall->gameObject()->activeSelf());
  EXPECT_EQ(s.shortfall->currencyText->text, "2");
  EXPECT_EQ(keys::PurchasedToy.Get(0), 0);

  // Enough for any toy on offer, so the test drive is the only reason left for the purchase to be
  // refused.
  s.Gems(50);
  Make<TestDriveController>("TestDrive", [](TestDriveController& t) { t.IsActive = true; });
  s.panel->BuyToy(1);
  EXPECT_EQ(keys::PurchasedToy.Get(0), 0);
  EXPECT_EQ(keys::PlayerGemsAmount.Get(), 50);
  // An offer the station holds no toy for does nothing either.
  s.panel->BuyToy(7);
}

TEST(ToyShop, ThePreviewStandsOnTheStandAndGoes) {
  ToyShop s;
  s.panel->PreviewToy(1);
  ASSERT_TRUE(s.panel->previewToyObject);
  // The preview must hang under the stand, so that it is placed by the stand's own transform.
  EXPECT_EQ(s.panel->previewToyObject->transform()->parent(), s.panel->toyParent.get());
  EXPECT_TRUE(s.panel->previewCamera->activeSelf());
  s.panel->DestroyPreview();
  // Checked with no step in between: the reference has to read as empty as soon as the preview is
  // dropped, and the camera goes off with it.
  EXPECT_FALSE(s.panel->previewToyObject);
  EXPECT_FALSE(s.panel->previewCamera->activeSelf());
}

// --- the car-setup window ---

struct SetupScene {
  eng::testing::ScopedWorld sw;
  CarSetupWindow* window = nullptr;
  // The same objects that the window holds in rows 1 and 2 of its rating marks, kept here so the
  // tests can read them by name.
  std::array<GameObject*, 3> engineMarks{}, fuelMarks{};
  // The catalogue holds a single car, and with the preferences wiped no other is selected, so the
  // ratings shown are the ones passed in. The five blank toys give valid ids 0 to 4.
  SetupScene(Cars::EnginePower power, Cars::FuelConsumption use) {
    eng::PlayerPrefs::DeleteAll();
    Make<ContentManager>("Content", [&](ContentManager& c) {
      Cars car;
      car.enginePower = power;
      car.fuelConsumption = use;
      c.cars.push_back(car);
      for (int i = 0; i < 5; ++i) c.interiorToys.push_back(Toys{});
    });
    GameObject* go = GameObject::Create("CarSetupMenu");
    // Kept inactive so that a test can set its keys first. The ratings are worked out when the
    // window is activated.
    go->SetActive(false);
    window = go->AddComponent<CarSetupWindow>();
    for (int i = 0; i < 3; ++i) {
      engineMarks[size_t(i)] = window->ratingMarks[1][size_t(i)] = Child(go, "Engine");
      fuelMarks[size_t(i)] = window->ratingMarks[2][size_t(i)] = Child(go, "Fuel");
    }
    GameObject* area = Child(go, "Content");
    window->buttonsParent = area->AddComponent<eng::RectTransform>();
    window->buttonTemplate = eng::Resources::Load<eng::Prefab>("UI/ToyButton");
  }
  // Returns the index of the one visible mark, -1 when none is visible and 99 when several are.
  // Marks 0 and 2 together give 0 and then 99, so a leftover mark cannot pass for a correct
  // rating.
  static int Shown(const std::array<GameObject*, 3>& marks) {
    int shown = -1;
    for (int i = 0; i < 3; ++i)
      if (marks[size_t(i)]->activeSelf()) shown = shown == -1 ? i : 99;
    return shown;
  }
};

TEST(CarSetupWindow, AdditivesShowTheirRatingsALevelBetter) {
  // Better means one mark up for engine power and one mark down for fuel use. Medium power goes
  // from 1 to 2 and high consumption from 2 to 1, while low consumption is already at 0 and stays
  // there. The rows without an additive show the car's plain rating.
  struct Case {
    Cars::EnginePower power;
    Cars::FuelConsumption use;
    bool engine, fuel;
    int engineMark, fuelMark;
  } cases[] = {{Cars::EnginePower::Medium, Cars::FuelConsumption::Low, true, true, 2, 0},
               {Cars::EnginePower::Low, Cars::FuelConsumption::High, true, true, 1, 1},
               {Cars::EnginePower::High, Cars::FuelConsumption::Medium, false, false, 2, 1},
               {Cars::EnginePower::Low, Cars::FuelConsumption::Medium, false, true, 0, 0}};
  for (const Case& c : cases) {
    SetupScene s(c.power, c.use);
    keys::EngineAdditive.Set(c.engine ? 1 : 0);
    keys::FuelAdditive.Set(c.fuel ? 1 : 0);
    s.window->gameObject()->SetActive(true);
    EXPECT_EQ(SetupScene::Shown(s.engineMarks), c.engineMark) << int(c.power);
    EXPECT_EQ(SetupScene::Shown(s.fuelMarks), c.fuelMark) << int(c.use);
  }
}

TEST(CarSetupWindow, OwnedToysGetButtonsAndAToyInASlotIsMarkedUsed) {
  SetupScene s(Cars::EnginePower::Low, Cars::FuelConsumption::Low);
  // Toy 2 is left out, so four buttons for five toys show that unowned toys get none.
  for (int t : {0, 1, 3, 4}) keys::PurchasedToy.Set(t, 1);
  // The slot comes first and the toy second: slot 1 holds toy 3.
  keys::SelectedInteriorToySlot.Set(1, 3);
  s.window->ToysUpdate();
  EXPECT_EQ(s.window->buttonsParent->sizeDelta, eng::Vector2(850, 170));
  ASSERT_EQ(s.window->toyButtons.size(), 4u);
  for (auto& ref : s.window->toyButtons) {
    ToyButton* b = ref;
    const bool used = b->id == 3;
    // A toy that already hangs in a slot cannot be pressed again, so it is marked as used and its
    // button is off.
    EXPECT_EQ(b->GetComponent<eng::Button>()->interactable, !used) << b->id;
    EXPECT_EQ(b->toyIsUsed->activeSelf(), used) << b->id;
  }
  // Another toy chosen for slot 1 frees toy 3.
  InteriorToysContoller* slots = Make<InteriorToysContoller>("Car");
  // The chosen toy goes into whichever slot is selected here, so this has to be set before
  // ChooseToy is called.
  slots->selectedSlot = 1;
  // The button is looked up by its toy's id, because positions in the list skip toys that are not
  // owned.
  for (auto& ref : s.window->toyButtons)
    if (ref->id == 4) ref->ChooseToy();
  EXPECT_EQ(keys::SelectedInteriorToySlot.Get(1), 4);
  // The list is not rebuilt in between, so choosing a toy must itself move the used mark from toy
  // 3 to toy 4.
  for (auto& ref : s.window->toyButtons) EXPECT_EQ(ref->toyIsUsed->activeSelf(), ref->id == 4) << ref->id;
}

// Every toy is shown by its own picture, drawn as it is: on its button and in
// the slot it hangs in; an empty slot (or one holding no toy of the
// catalogue) shows the empty icon on its plate.
TEST(CarSetupWindow, ToysShowTheirOwnPicturesOnTheirButtonsAndSlots) {
  SetupScene s(Cars::EnginePower::Low, Cars::FuelConsumption::Low);
  std::vector<std::shared_ptr<eng::Sprite>> pictures;
  // Every toy gets a separate blank sprite. The checks compare which object is used, so the
  // sprites need no content.
  for (auto& toy : ContentManager::obj->interiorToys) pictures.push_back(toy.toySprite = std::make_shared<eng::Sprite>());
  for (int t : {1, 2}) keys::PurchasedToy.Set(t, 1);
  keys::SelectedInteriorToySlot.Set(1, 2);
  // The catalogue ends at toy 4, so id 40 names no toy. Slot 0 is never written, which gives the
  // two kinds of empty slot checked below.
  keys::SelectedInteriorToySlot.Set(2, 40);
  s.window->ToysUpdate();
  ASSERT_EQ(s.window->toyButtons.size(), 2u);
  for (auto& ref : s.window->toyButtons) {
    const auto* img = ref->GetComponent<eng::Image>();
    // Indexed by the toy's id and not by the button's position: the two buttons belong to toys 1
    // and 2.
    EXPECT_EQ(img->sprite, pictures[size_t(ref->id)]) << ref->id;
    EXPECT_EQ(img->color, eng::Color::white) << ref->id;
  }
  auto* panel = s.window->gameObject()->AddComponent<InteriorSetupPanel>();
  panel->noToySelected = std::make_shared<eng::Sprite>();
  // Both rows of slots get three images, one per slot, because the panel fills the normal and the
  // tutorial row by the same index.
  for (int i = 0; i < 3; ++i) {
    panel->slotButtonsImages.emplace_back(Child(s.window->gameObject(), "Slot")->AddComponent<eng::Image>());
    panel->tutorialSlotButtonsImages.emplace_back(Child(s.window->gameObject(), "TutorialSlot")->AddComponent<eng::Image>());
  }
  // Called by hand, since the sprite and the image lists were filled only after the panel had been
  // added.
  panel->UpdateSlots();
  for (auto* images : {&panel->slotButtonsImages, &panel->tutorialSlotButtonsImages}) {
    EXPECT_EQ((*images)[1]->sprite, pictures[2]);
    // White leaves the picture's own colours unchanged, while an empty slot is tinted with
    // emptySlotColor instead.
    EXPECT_EQ((*images)[1]->color, eng::Color::white);
    for (size_t empty : {0u, 2u}) {
      EXPECT_EQ((*images)[empty]->sprite, panel->noToySelected) << empty;
      EXPECT_EQ((*images)[empty]->color, panel->emptySlotColor) << empty;
    }
  }
}

// --- drivetrain and assists ---

TEST(DrivetrainWindow, OnlyTheThreeDrivetrainsAreStored) {
  eng::testing::ScopedWorld sw;
  eng::PlayerPrefs::DeleteAll();
  keys::SelectedCar.Set(3);
  auto* w = Make<DrivetrainSetupWindow>("Drivetrain", [](DrivetrainSetupWindow& d) {
    d.awdSelected = Child(d.gameObject(), "Awd");
    d.fwdSelected = Child(d.gameObject(), "Fwd");
    d.rwdSelected = Child(d.gameObject(), "Rwd");
  });
  // Nothing is stored for car 3 yet, so the window shows all-wheel drive as the default, and only
  // that one mark.
  EXPECT_TRUE(w->awdSelected->activeSelf() && !w->fwdSelected->activeSelf() && !w->rwdSelected->activeSelf());
  w->SelectDrivetrain(2);
  EXPECT_EQ(keys::CarDrivetrain.Get(3), 2);
  EXPECT_TRUE(w->rwdSelected->activeSelf() && !w->awdSelected->activeSelf());
  // 2 is the highest drivetrain, so 3 must be dropped before it reaches the saved key or the
  // marks.
  w->SelectDrivetrain(3);
  EXPECT_EQ(keys::CarDrivetrain.Get(3), 2);
  EXPECT_TRUE(w->rwdSelected->activeSelf());
}

TEST(AssistsWindow, AbsentKeysReadOnAndAToggleStoresForThatCarOnly) {
  eng::testing::ScopedWorld sw;
  eng::PlayerPrefs::DeleteAll();
  keys::SelectedCar.Set(1);
  // Only the ABS toggle is given its on and off marks, so the window also has to work with those
  // of the other two left empty.
  auto* w = Make<DrivingAssistsSetupWindow>("Assists", [](DrivingAssistsSetupWindow& a) {
    a.absToggle = Child(a.gameObject(), "Abs")->AddComponent<eng::Toggle>();
    a.absToggleOn = Child(a.gameObject(), "AbsOn");
    a.absToggleOff = Child(a.gameObject(), "AbsOff");
    a.espToggle = Child(a.gameObject(), "Esp")->AddComponent<eng::Toggle>();
    a.tcsToggle = Child(a.gameObject(), "Tcs")->AddComponent<eng::Toggle>();
  });
  EXPECT_TRUE(w->absToggle->isOn() && w->espToggle->isOn() && w->tcsToggle->isOn());
  EXPECT_TRUE(w->absToggleOn->activeSelf());
  // Set without a notification so that no listener runs. ApplyAbs is then called once by hand, as
  // the toggle's own event would do it.
  w->absToggle->SetIsOnWithoutNotify(false);
  w->ApplyAbs();
  EXPECT_EQ(keys::CarAbs.Get(1), 0);
  // Car 0 still has no key at all, so the write went to the selected car alone.
  EXPECT_FALSE(keys::CarAbs.Exists(0));
  EXPECT_TRUE(w->absToggleOff->activeSelf());
  EXPECT_FALSE(w->absToggleOn->activeSelf());
}

}  // namespace
}  // namespace offroad
