/*
 * Takes a prop through two latches: wasHit, set by the first trigger contact, and weightReduced,
 * set by a strong enough collision. Between the two the body is dynamic but its constraints still
 * hold it, so a gentle push does not free it. Restore clears both latches and puts back the mass
 * and pose recorded in Awake, so the sequence can run again.
 */
#include "world/collision_object.h"

#include <cmath>

#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CollisionObject);

void CollisionObject::Awake() {
  rigid = gameObject()->GetComponent<eng::Rigidbody>();
  if (eng::Rigidbody* rb = rigid.get()) {
    originalWeight = rb->mass();
    rb->SetIsKinematic(true);
    rb->Sleep();
    rb->SetConstraints(eng::kFreezeAll);
  }
  thisRenderer = gameObject()->GetComponent<eng::MeshRenderer>();
  // With no renderer on the object itself, the first direct child that has one is used; deeper
  // levels are not searched.
  if (!thisRenderer)
    for (eng::Transform* c : transform()->children())
      if (auto* r = c->gameObject()->GetComponent<eng::MeshRenderer>()) {
        thisRenderer = r;
        break;
      }
  for (auto* b : gameObject()->GetComponentsInChildren<eng::BoxCollider>(true)) boxColliders.push_back(b);
  for (auto* c : gameObject()->GetComponentsInChildren<eng::CapsuleCollider>(true)) capsuleColliders.push_back(c);
  initialPosition = transform()->position();
  initialRotation = transform()->eulerAngles();
}

void CollisionObject::SetTriggers(bool on) {
  for (auto& b : boxColliders)
    if (b) b->SetIsTrigger(on);
  for (auto& c : capsuleColliders)
    if (c) c->SetIsTrigger(on);
}

void CollisionObject::OnTriggerEnter(eng::Collider* other) {
  // wasHit makes this a one-time switch until Restore, so a second collider of the car changes
  // nothing.
  if (!other || other->gameObject()->tag != "Vehicle" || wasHit) return;
  wasHit = true;
  if (eng::Rigidbody* rb = rigid.get()) {
    rb->SetIsKinematic(false);
    rb->WakeUp();
  }
  // Solid colliders are what let OnCollisionEnter follow and judge the strength of the hit.
  SetTriggers(false);
}

void CollisionObject::OnCollisionEnter(const eng::Collision& c) {
  if (weightReduced || !c.gameObject || c.gameObject->tag != "Vehicle") return;
  const eng::Vector3 v = c.relativeVelocity;
  const float hit = velosityEnableRigidbody;
  // Each axis is tested alone, not the length: with a threshold of 3, (2.5, 0, 2.5) is about 3.5
  // long yet does not count.
  if (!(std::fabs(v.x) >= hit || std::fabs(v.y) >= hit || std::fabs(v.z) >= hit)) return;
  gameObject()->SetLayer(kKnockedLayer);
  if (eng::Rigidbody* rb = rigid.get()) rb->SetConstraints(0);
  if (eng::AudioSource* a = audioSourceObject.get()) a->Play();
  weightReduced = true;
  eng::Log::Info("props: " + gameObject()->name + " knocked over");
  StartRoutine(LightenAfterTwoFrames());
}

eng::Routine CollisionObject::LightenAfterTwoFrames() {
  co_await eng::EndOfFrame();
  co_await eng::EndOfFrame();
  // The handle is read again because the body may have gone during the two frames.
  if (eng::Rigidbody* rb = rigid.get()) rb->SetMass(float(weightAfterCollision));
}

void CollisionObject::Restore() {
  eng::Rigidbody* rb = rigid.get();
  if (rb) {
    rb->SetIsKinematic(true);
    rb->SetMass(originalWeight);
  }
  gameObject()->SetLayer(kStandingLayer);
  weightReduced = false;
  if (rb) {
    rb->SetConstraints(eng::kFreezeAll);
    rb->Sleep();
  }
  transform()->SetPosition(initialPosition);
  transform()->SetEulerAngles(initialRotation);
  SetTriggers(true);
  wasHit = false;
  eng::Log::Info("props: " + gameObject()->name + " back in place");
}

}  // namespace offroad
