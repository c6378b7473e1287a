/*
 * Lifts every constraint from the rigidbody found in Awake when a collider tagged Vehicle hits it;
 * impact speed plays no part, and without a body nothing happens.
 */
#include "world/bollard.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace offroad {

ENG_REGISTER_COMPONENT(Bollard);

void Bollard::Awake() { bollardRigidbody = gameObject()->GetComponent<eng::Rigidbody>(); }

void Bollard::OnCollisionEnter(const eng::Collision& c) {
  if (c.collider && c.collider->gameObject()->tag == "Vehicle" && bollardRigidbody) bollardRigidbody->SetConstraints(0);
}

}  // namespace offroad
