/*
 * Moves the ghost car with the first finger, keeps it in a box around its starting point and rests
 * it above the ground. Each move goes through ClampAndGround, which also judges whether the place
 * is allowed, while trigger events can forbid it on their own. Both report through SetAllowed,
 * which tints the ghost and swaps the HUD buttons; inTrigger keeps the ray's verdict from
 * overriding the trigger's.
 */
#include "player_car/place_render_position.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/services/analytics.h"
#include "platform/ui/controls.h"
#include "player_car/camera_changer.h"
#include "player_car/game_ui_manager.h"
#include "player_car/race_hooks.h"
#include "services/ads_manager.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

using namespace eng;

ENG_REGISTER_COMPONENT(PlaceRenderPosition);
namespace {

bool Forbidden(const Collider* c) {
  return c && (c->gameObject()->CompareTag("MapBorder") || c->gameObject()->CompareTag("Water"));
}
}  // namespace

// ---------------------------------------------------------------- PlaceRenderPosition

void PlaceRenderPosition::Start() {
  // This point is the centre of the allowed box and the fallback height, so it must be taken
  // before the first ClampAndGround.
  instatiatePosition = transform()->position();
  mask = LayerMask(LayerMask::GetMask({"Default", "Water", "LevelObjectsCollider", "Environment"}));
  ClampAndGround(false);
}

void PlaceRenderPosition::OnEnable() {
  // The material keeps its last colour, so a tint left by an earlier refusal is reset here.
  if (placeRenderMaterial) placeRenderMaterial->SetColor("_BaseColor", defaultColor);
}

void PlaceRenderPosition::ClampAndGround(bool checkBorder) {
  Transform* t = transform();
  Vector3 p = t->position();
  RaycastHit hit;
  // The ray starts 25 above the ghost and is 100 long, so it finds ground down to 75 below it.
  const bool hitSomething =
      Physics::Raycast(p + Vector3(0, 25, 0), Vector3(0, -1, 0), hit, 100, mask.value, QueryTriggerInteraction::Ignore);
  // A vehicle does not count as ground, or the ghost would climb onto its roof. In that case, or
  // with no hit, a move returns to the starting height, while the call from Start leaves the
  // height alone.
  if (hitSomething && !hit.collider->gameObject()->CompareTag("Vehicle"))
    p.y = hit.point.y + 2;
  else if (checkBorder)
    p.y = instatiatePosition.y;
  // With a start x of 50, the ghost stays between 41 and 59.
  p.x = std::clamp(p.x, instatiatePosition.x - kHalfWidth, instatiatePosition.x + kHalfWidth);
  p.z = std::clamp(p.z, instatiatePosition.z - kHalfDepth, instatiatePosition.z + kHalfDepth);
  t->SetPosition(p);
  if (checkBorder && !inTrigger) SetAllowed(!(hitSomething && hit.collider->gameObject()->CompareTag("MapBorder")));
}

void PlaceRenderPosition::MoveBy(const Vector2& d) {
  Transform* t = transform();
  // Movement follows the ghost's own axes, not the screen's: 60 pixels to the right moves it 2
  // metres along its right side.
  t->SetPosition(t->position() + t->forward() * (d.y / kPixelsPerMetre) + t->right() * (d.x / kPixelsPerMetre));
  ClampAndGround(true);
}

void PlaceRenderPosition::Update() {
  if (Input::touchCount() == 0) return;
  const Touch touch = Input::GetTouch(0);
  if (touch.phase == TouchPhase::Moved) MoveBy(touch.deltaPosition);
}

void PlaceRenderPosition::SetAllowed(bool allowed) {
  if (placeRenderMaterial) placeRenderMaterial->SetColor("_BaseColor", allowed ? defaultColor : outOfGameZoneColor);
  if (World::Get().activeScene().name == "Racing") return;  // the racing level switches its own apply button
  if (GameUIManager* hud = GameUIManager::obj) {
    Show(hud->ApplyMovementButton, allowed);
    Show(hud->CancelMovementButton, !allowed);
  }
}

void PlaceRenderPosition::OnTriggerStay(Collider* other) {
  if (!Forbidden(other)) return;
  SetAllowed(false);
  inTrigger = true;
}

void PlaceRenderPosition::OnTriggerExit(Collider* other) {
  if (!Forbidden(other)) return;
  // If another forbidden collider still overlaps, its next OnTriggerStay refuses the place again.
  SetAllowed(true);
  inTrigger = false;
}

}  // namespace offroad
