/*
 * Builds the map's picture, marker icons, player icon and on-screen indicators, and moves them to
 * follow the world. InitMinimap makes the fixed objects once a panel is set. After that LateUpdate
 * takes the view, zoom and centre from MapMarkerSystem, matches entries_ against the enabled
 * markers and places everything again. An entry, keyed by the marker's instance ID, ties a marker
 * to its icon and indicator, and goes with them once the marker is no longer enabled.
 */
#include "world/map_marker_canvas.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/markers/marker_map.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/spawn_car.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"
#include "world/map_marker.h"
#include "world/map_marker_system.h"
#include "world/minimap_element_button.h"
#include "world/minimap_template_player_reference.h"

namespace offroad {

using eng::GameObject;
using eng::RectTransform;
using eng::Vector2;

ENG_REGISTER_COMPONENT(MapMarkerCanvas);
ENG_STATIC_RESET([] { MapMarkerCanvas::obj = nullptr; });

namespace {

RectTransform* AddRect(GameObject* go, Vector2 anchorMin, Vector2 anchorMax, Vector2 size) {
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->sizeDelta = size;
  rt->anchoredPosition = {0, 0};
  return rt;
}

GameObject* Child(const char* name, eng::Transform* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 size) {
  GameObject* go = GameObject::Create(name, parent);
  AddRect(go, anchorMin, anchorMax, size);
  return go;
}

eng::Image* AddImage(GameObject* go, const eng::Color& c, bool raycast) {
  auto* img = go->AddComponent<eng::Image>();
  img->color = c;
  img->raycastTarget = raycast;
  return img;
}

eng::Text* AddLabel(GameObject* go, const std::string& text, int size) {
  auto* t = go->AddComponent<eng::Text>();
  t->text = text;
  t->fontSize = size;
  t->alignment = eng::TextAnchor::MiddleCenter;
  t->raycastTarget = false;
  return t;
}

const Vector2 kCentre{0.5f, 0.5f};

// The map ignores height, so world z becomes the vertical axis of the panel.
Vector2 XZ(const eng::Vector3& p) { return {p.x, p.z}; }

// Screen pixels per reference pixel of the canvas above `go`.
float RootCanvasScale(GameObject* go) {
  eng::Canvas* root = nullptr;
  // The walk goes on to the top instead of stopping at the first hit, so with nested canvases the
  // outermost one decides the scale.
  for (eng::Transform* t = go->transform(); t; t = t->parent())
    if (auto* cv = t->gameObject()->GetComponent<eng::Canvas>()) root = cv;
  const float s = root ? root->scaleFactor() : 1.0f;
  // PlaceIndicator divides by this value, so a zero or negative scale is replaced by 1.
  return s > 0 ? s : 1.0f;
}

// Returns false and leaves `out` untouched while there is no spawned car.
bool PlayerCarPosition(eng::Vector3& out) {
  SpawnCar* s = SpawnCar::obj.get();
  GameObject* car = s ? s->createdCar.get() : nullptr;
  if (!car) return false;
  out = car->transform()->position();
  return true;
}

}  // namespace

void MapMarkerCanvas::Awake() { obj = this; }

void MapMarkerCanvas::OnDestroy() {
  // Only the instance that obj points at may clear it; otherwise destroying an older canvas would
  // unset its replacement.
  if (obj.get() == this) obj = nullptr;
}

void MapMarkerCanvas::Start() { InitMinimap(); }

void MapMarkerCanvas::EnableCanvas(bool value) {
  // Compares with the flag, not with the object's real state: the flag starts true, so a first
  // call with true changes nothing.
  if (value == canvasEnabled) return;
  canvasEnabled = value;
  gameObject()->SetActive(value);
  // A hidden map shows the padlock over the map button.
  if (MainGameManager::obj) Show(MainGameManager::obj->mapButtonLocker, !value);
}

void MapMarkerCanvas::InitMinimap() {
  // Without a panel the flag stays false, and LateUpdate tries again until one is set. Once built,
  // further calls do nothing.
  if (initialised_ || !map) return;
  initialised_ = true;
  std::string error;
  picture_ = eng::LoadTexturePngSizeOnly(eng::Assets::Path(mapTexture + ".png"), error);
  // A missing picture only logs a warning; the icons and the background button are still built.
  if (!picture_) eng::Log::Warning("MapMarkerCanvas: no map picture '" + mapTexture + "': " + error);

  eng::Transform* panel = map->transform();
  GameObject* bg = Child("MinimapBackground", panel, {0, 0}, {1, 1}, {0, 0});
  // The background must be the first sibling and the elements the second, so that the icons are
  // drawn over the picture and get the taps before it does.
  bg->transform()->SetSiblingIndex(0);
  background = bg->AddComponent<eng::RawImage>();
  background->texture = picture_;
  // A tap on the map beside every icon closes the marker popup.
  auto* button = bg->AddComponent<eng::Button>();
  button->onClick.AddListener([] {
    if (MainGameManager::obj) MainGameManager::obj->HidePopupsOnMap();
  });

  GameObject* elements = Child("MapElements", panel, {0, 0}, {1, 1}, {0, 0});
  elements->transform()->SetSiblingIndex(1);
  mapElementsParent = elements;

  GameObject* player = Child("MinimapPrefab_Player", elements->transform(), kCentre, kCentre, {34, 34});
  // Neither part of the player's icon takes taps, so it does not block a marker icon lying under
  // it.
  AddImage(player, eng::Color(1, 1, 1, 1), false);
  GameObject* dot = Child("Dot", player->transform(), kCentre, kCentre, {20, 20});
  AddImage(dot, eng::Color(0.9f, 0.15f, 0.1f, 1), false);
  // This tag is how MinimapController finds the icon by type.
  player->AddComponent<MinimapTemplatePlayerReference>();
  playerIcon = player->GetComponent<RectTransform>();
}

// Gives null for a null marker, for one that LateUpdate has not met yet and for one whose icon is
// gone.
MinimapElementButton* MapMarkerCanvas::IconOf(const MapMarker* marker) const {
  if (!marker) return nullptr;
  auto it = entries_.find(marker->GetInstanceID());
  return it == entries_.end() ? nullptr : it->second.icon.get();
}

// The root object carries the position and the scale; its "Icon" child carries the size, the
// button and the MinimapElementButton. That component finds the root as its parent, so "Icon" has
// to stay a direct child of it.
MinimapElementButton* MapMarkerCanvas::BuildIcon(MapMarker* marker) {
  // Named after the marker's place too, so every icon has a path of its own.
  eng::Transform* place = marker->transform()->parent() ? marker->transform()->parent() : marker->transform();
  GameObject* main = GameObject::Create("MinimapPrefab_" + marker->iconKind + "_" + place->gameObject()->name,
                                        mapElementsParent->transform());
  AddRect(main, kCentre, kCentre, {0, 0});
  GameObject* big = nullptr;
  if (marker->areaRadius > 0) {
    big = Child("BigIcon", main->transform(), kCentre, kCentre, {0, 0});
    eng::Color c = marker->iconColor;
    c.a = 0.35f;
    AddImage(big, c, false);
    // The area starts hidden. LateUpdate and MinimapElementButton::Update both read its active
    // state to tell whether the area is being shown.
    big->SetActive(false);
  }
  GameObject* iconGo = Child("Icon", main->transform(), kCentre, kCentre, {bigMapIconSize, bigMapIconSize});
  eng::Image* little = AddImage(iconGo, marker->iconColor, true);
  auto* button = iconGo->AddComponent<eng::Button>();
  GameObject* label = Child("Label", iconGo->transform(), {0, 0}, {1, 1}, {0, 0});
  AddLabel(label, marker->iconLabel, 38);
  GameObject* selected = Child("Selected", iconGo->transform(), {0, 0}, {1, 1}, {14, 14});
  AddImage(selected, eng::Color(1, 1, 1, 0.45f), false);
  selected->SetActive(false);
  GameObject* badge = Child("Indicator", iconGo->transform(), {1, 1}, {1, 1}, {26, 26});
  AddImage(badge, eng::Color(0.2f, 0.85f, 0.3f, 1), false);
  badge->SetActive(false);

  auto* b = iconGo->AddComponent<MinimapElementButton>();
  b->Initialize(marker);
  b->indicatorDisplayedImage = badge;
  b->indicatorSelected = selected;
  b->bigIcon = big;
  b->littleIcon = little;
  b->button = button;
  // The listener checks this reference on each tap, so it does nothing once the button component
  // is gone.
  eng::Ref<MinimapElementButton> self(b);
  button->onClick.AddListener([self] {
    if (MinimapElementButton* e = self.get()) e->ShowElementPopUp();
  });
  // Comes last because it works through the marker, badge and button set up above.
  b->UpdateIndicatorDisplayed();
  return b;
}

void MapMarkerCanvas::BuildIndicator(Entry& e, MapMarker* marker) {
  // Anchored to the corner at (0, 0), so that a screen position divided by the canvas scale can be
  // used directly as anchoredPosition.
  GameObject* go = Child("Indicator", indicators->transform(), {0, 0}, {0, 0}, {44, 44});
  AddImage(go, marker->iconColor, false);
  GameObject* label = Child("Distance", go->transform(), {0.5f, 0}, {0.5f, 0}, {160, 40});
  label->GetComponent<RectTransform>()->anchoredPosition = {0, -26};
  e.distance = AddLabel(label, "", 30);
  e.indicator = go;
}

void MapMarkerCanvas::PlaceIndicator(Entry& e, MapMarker* marker) {
  MainGameManager* mgm = MainGameManager::obj.get();
  eng::Camera* cam = eng::Camera::main();
  // The on-screen indicator is left out while the big map is open, even if the marker asks for it.
  const bool wanted = marker->showIndicator && indicators && cam && !(mgm && mgm->bigMap);
  if (!wanted) {
    // Hidden rather than destroyed, so the same object is used when the indicator is wanted again.
    if (e.indicator) e.indicator->SetActive(false);
    return;
  }
  if (!e.indicator) BuildIndicator(e, marker);
  e.indicator->SetActive(true);
  const eng::Vector3 p = marker->transform()->position();
  // Aims 3 units above the marker's origin; the distance below is still measured to the origin
  // itself.
  const eng::Vector3 sp = cam->WorldToScreenPoint(p + eng::Vector3(0, 3, 0));
  const float scale = RootCanvasScale(indicators->gameObject());
  const eng::Rect screen(0, 0, float(eng::Screen::width), float(eng::Screen::height));
  // Screen pixels go in and reference pixels come out. At a scale of 2, the 60 is passed as 120,
  // and a returned x of 900 becomes an anchored x of 450.
  const eng::IndicatorPlacement at = eng::PlaceIndicator(sp, screen, 60 * scale);
  e.indicator->GetComponent<RectTransform>()->anchoredPosition = at.position / scale;
  const eng::Vector3 from = cam->transform()->position();
  char text[32];
  // Measured from the camera, not from the car, and rounded to whole metres: 12.4 shows as "12 m"
  // and 12.5 as "13 m".
  std::snprintf(text, sizeof text, "%d m", int(std::lround(eng::Vec3::Distance(p, from))));
  e.distance->text = text;
}

void MapMarkerCanvas::LateUpdate() {
  if (!initialised_) InitMinimap();
  MapMarkerSystem* sys = MapMarkerSystem::obj.get();
  // Without a map system there is no view or zoom to work with, so icons and indicators stay as
  // the last update left them.
  if (!sys || !map || !mapElementsParent) return;
  MainGameManager* mgm = MainGameManager::obj.get();
  const bool big = mgm && mgm->bigMap;
  const eng::MarkerMapView view = sys->View();
  const float zoom = sys->minimapScale;
  const Vector2 centre = sys->CentreXZ();
  const eng::Rect panel = map->rect();
  // Panel positions are measured from the panel's centre, so the visible range is half the size to
  // either side.
  const Vector2 half(panel.width / 2, panel.height / 2);
  // The background object stays in place; the map scrolls and zooms by changing which part of the
  // picture it shows.
  if (background) background->uvRect = view.UvRect(centre, zoom, {panel.width, panel.height});

  // Icons for new markers; gone ones lose theirs.
  std::vector<MapMarker*> markers = MapMarker::Enabled();
  // Entries are matched by ID alone, so a marker that no longer exists is never dereferenced.
  std::unordered_map<uint64_t, MapMarker*> live;
  for (MapMarker* m : markers) live[m->GetInstanceID()] = m;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!live.count(it->first)) {
      if (MinimapElementButton* icon = it->second.icon.get())
        if (eng::Transform* main = icon->MainObject()) eng::Destroy(main->gameObject());
      if (GameObject* ind = it->second.indicator.get()) eng::Destroy(ind);
      // erase returns the next iterator, so the loop advances by hand only when the entry is kept.
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  const float iconSize = big ? bigMapIconSize : minimapIconSize;
  bool built = false;
  for (MapMarker* m : markers) {
    // Creates an empty entry for a new marker. An entry whose icon has been destroyed elsewhere
    // also gets a fresh one below.
    Entry& e = entries_[m->GetInstanceID()];
    if (!e.icon) {
      e.icon = BuildIcon(m);
      built = true;
    }
    MinimapElementButton* icon = e.icon.get();
    eng::Transform* main = icon ? icon->MainObject() : nullptr;
    if (main) {
      const Vector2 at = view.ToPanel(XZ(m->transform()->position()), centre, zoom);
      // Tests the marker's point, not the icon's edges. On a panel 200 units wide half.x is 100,
      // so an icon at x = 100 still shows and one at 101 does not.
      const bool inside = std::fabs(at.x) <= half.x && std::fabs(at.y) <= half.y;
      const bool areaShown = icon->bigIcon && icon->bigIcon->activeSelf();
      // An area being shown stays active with its centre off the panel, since its rim may still
      // reach into view.
      main->gameObject()->SetActive(inside || areaShown);
      main->gameObject()->GetComponent<RectTransform>()->anchoredPosition = at;
      icon->GetComponent<RectTransform>()->sizeDelta = {iconSize, iconSize};
      if (GameObject* area = icon->bigIcon.get()) {
        // The icon's parent carries the zoom as its scale; the extent in
        // world metres is what the player reads.
        const float d = 2 * m->areaRadius / view.MetresPerUnit(zoom);
        // Doubling the radius gives the full width: a radius of 50 at 2 metres per unit makes 100
        // / 2 = 50 units.
        area->GetComponent<RectTransform>()->sizeDelta = {d, d};
      }
    }
    // Called for icons outside the panel too, because the indicator depends on the camera and not
    // on what the map shows.
    PlaceIndicator(e, m);
  }
  if (RectTransform* player = playerIcon.get()) {
    // The player's icon stays above the icons built after it.
    if (built) player->transform()->SetAsLastSibling();
    eng::Vector3 car;
    const bool hasCar = PlayerCarPosition(car);
    // The zero position without a car is only a filler; the next line hides the icon in that case.
    const Vector2 at = hasCar ? view.ToPanel(XZ(car), centre, zoom) : Vector2(0, 0);
    player->gameObject()->SetActive(hasCar && std::fabs(at.x) <= half.x && std::fabs(at.y) <= half.y);
    player->anchoredPosition = at;
  }
}

}  // namespace offroad
