#pragma once
// Draws the map: the world's picture in the map panel around the map
// system's centre, one icon per enabled marker (built as
// "MinimapPrefab_<kind>" under the panel's elements), the player's icon, and
// on-screen indicators with distances for the markers whose indicator is on.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class RawImage;
class RectTransform;
class Text;
class Texture2D;
}  // namespace eng

namespace offroad {

class MapMarker;
class MinimapElementButton;

class MapMarkerCanvas : public eng::Behaviour {
 public:
  static inline eng::Ref<MapMarkerCanvas> obj;

  eng::Ref<eng::RectTransform> map;         // the map panel (corner minimap or big map)
  eng::Ref<eng::RectTransform> indicators;  // a full-screen layer for the on-screen indicators
  std::string mapTexture = "world/minimap";  // below assets/, a PNG
  float minimapIconSize = 28;                // reference pixels on the corner minimap
  float bigMapIconSize = 64;
  bool canvasEnabled = true;

  // Built by InitMinimap.
  eng::Ref<eng::RawImage> background;
  eng::Ref<eng::GameObject> mapElementsParent;
  eng::Ref<eng::RectTransform> playerIcon;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void LateUpdate() override;

  void EnableCanvas(bool value);
  void InitMinimap();

  // The icon of a marker, when it has one yet.
  MinimapElementButton* IconOf(const MapMarker* marker) const;
  const std::shared_ptr<eng::Texture2D>& picture() const { return picture_; }

  template <class V>
  void Visit(V& v) {
    v.field("map", map);
    v.field("indicators", indicators);
    v.field("mapTexture", mapTexture);
    v.field("minimapIconSize", minimapIconSize);
    v.field("bigMapIconSize", bigMapIconSize);
    v.field("canvasEnabled", canvasEnabled);
    v.method("EnableCanvas", &MapMarkerCanvas::EnableCanvas);
    v.method("InitMinimap", &MapMarkerCanvas::InitMinimap);
  }

 private:
  struct Entry {
    eng::Ref<MinimapElementButton> icon;
    eng::Ref<eng::GameObject> indicator;
    eng::Ref<eng::Text> distance;
  };
  MinimapElementButton* BuildIcon(MapMarker* marker);
  void BuildIndicator(Entry& e, MapMarker* marker);
  void PlaceIndicator(Entry& e, MapMarker* marker);
  std::unordered_map<uint64_t, Entry> entries_;  // by marker handle
  std::shared_ptr<eng::Texture2D> picture_;
  bool initialised_ = false;
};

}  // namespace offroad
