// Contacts: the enter, stay and exit hooks from the diff of contacts before and after a step.
#include "platform/physics/internal/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace eng::phys {

// ---------------------------------------------------------------------------
// Contacts

namespace {
constexpr float kCollisionContactOffset = 0.01f;  // a point this close counts as touching

uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t(a) << 32) | b;
}

template <class F>
void ForReceivers(Collider* self, F&& f) {
  GameObject* own = self->gameObject();
  Rigidbody* rb = self->attachedRigidbody();
  GameObject* objs[2] = {own, rb && rb->gameObject() != own ? rb->gameObject() : nullptr};
  // The receivers are taken first, as a hook may add or remove components.
  // One list per nesting level (a hook may end contacts, which sends more),
  // kept between calls so a step allocates nothing once they have grown.
  static std::vector<std::vector<Ref<Component>>> lists;
  static size_t depth = 0;
  if (lists.size() <= depth) lists.resize(depth + 1);
  struct Level {
    size_t& d;
    ~Level() { --d; }
  } level{++depth};
  for (GameObject* go : objs) {
    if (!go || go->IsDestroying()) continue;
    {
      std::vector<Ref<Component>>& comps = lists[depth - 1];
      comps.clear();
      for (auto& c : go->components()) comps.emplace_back(c.get());
    }
    // A hook that ends contacts sends from one level deeper, which may grow
    // `lists` and move this level's list: index it afresh every time.
    for (size_t i = 0; i < lists[depth - 1].size(); ++i) {
      Component* c = lists[depth - 1][i].get();
      if (c && !c->IsDestroying()) f(c);
    }
  }
}

enum class Phase { Enter, Stay, Exit };

void SendTrigger(Phase p, Collider* self, Collider* other) {
  ForReceivers(self, [&](Component* c) {
    if (p == Phase::Enter) c->OnTriggerEnter(other);
    else if (p == Phase::Stay) c->OnTriggerStay(other);
    else c->OnTriggerExit(other);
  });
}

void SendCollision(Phase p, Collider* self, const Collision& col) {
  ForReceivers(self, [&](Component* c) {
    if (p == Phase::Enter) c->OnCollisionEnter(col);
    else if (p == Phase::Stay) c->OnCollisionStay(col);
    else c->OnCollisionExit(col);
  });
}

// Fills `col` for the other collider, keeping the storage of its contact list.
void SetCollision(Collision& col, Collider* other, uint64_t id) {
  col.collider = other;
  col.rigidbody = other->attachedRigidbody();
  col.gameObject = col.rigidbody ? col.rigidbody->gameObject() : other->gameObject();
  col.transform = col.gameObject->transform();
  col.id = id;
  col.contacts.clear();
  col.relativeVelocity = Vector3(0);
  col.impulse = Vector3(0);
}

// Pairs begin and end all the time (a wheel over a kerb, a car past a post):
// an ended pair's node is kept for the next one, so the map stops allocating.
template <class Map, class Spare>
typename Map::iterator DropPair(Map& pairs, Spare& spare, typename Map::iterator it) {
  auto next = std::next(it);
  spare.push_back(pairs.extract(it));
  return next;
}

template <class Map, class Spare>
typename Map::iterator AddPair(Map& pairs, Spare& spare, uint64_t key, const typename Map::mapped_type& p) {
  if (spare.empty()) return pairs.emplace(key, p).first;
  auto node = std::move(spare.back());
  spare.pop_back();
  node.key() = key;
  node.mapped() = p;
  return pairs.insert(std::move(node)).position;
}

Collision MakeCollision(Collider* other, uint64_t id) {
  Collision col;
  SetCollision(col, other, id);
  return col;
}
}  // namespace

void PhysicsWorld::ExitPairsOf(uint32_t colliderId, bool send) {
  std::vector<Pair> gone;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->second.idA == colliderId || it->second.idB == colliderId) {
      gone.push_back(it->second);
      it = DropPair(pairs_, spareNodes_, it);
    } else {
      ++it;
    }
  }
  if (!send) return;
  for (Pair& p : gone) {
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    if (!a || !b) continue;
    if (p.trigger) {
      SendTrigger(Phase::Exit, a, b);
      SendTrigger(Phase::Exit, b, a);
    } else {
      SendCollision(Phase::Exit, a, MakeCollision(b, p.id));
      SendCollision(Phase::Exit, b, MakeCollision(a, p.id));
    }
  }
}

void PhysicsWorld::DispatchContacts() {
  // The events of this step live in events_, reused from step to step with
  // their contact lists; a pair finds its event through its own index, so a
  // step allocates nothing for contacts that go on.
  ++contactStep_;
  size_t count = 0;
  auto newEvent = [&]() -> ContactEvent& {
    if (count == events_.size()) {
      // Room for a full manifold, so a slot seldom grows once made.
      events_.emplace_back();
      events_.back().forA.contacts.reserve(4);
      events_.back().forB.contacts.reserve(4);
    }
    return events_[count++];
  };
  for (auto& [k, p] : pairs_) p.seen = false;

  const int n = dispatcher_->getNumManifolds();
  for (int m = 0; m < n; ++m) {
    btPersistentManifold* man = dispatcher_->getManifoldByIndexInternal(m);
    const int np = man->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject* o0 = man->getBody0();
    const btCollisionObject* o1 = man->getBody1();
    for (int i = 0; i < np; ++i) {
      const btManifoldPoint& pt = man->getContactPoint(i);
      ColliderState* s0 = ColliderOf(o0, o0->getUserIndex() == kKindBody ? pt.m_index0 : -1);
      ColliderState* s1 = ColliderOf(o1, o1->getUserIndex() == kKindBody ? pt.m_index1 : -1);
      if (!s0 || !s1 || s0 == s1) continue;
      // The older collider is "a": its side hears first.
      const bool swapped = s1->id < s0->id;
      if (swapped) std::swap(s0, s1);
      const bool trigger = s0->isTrigger() || s1->isTrigger();
      if (pt.getDistance() > (trigger ? 0.0f : kCollisionContactOffset)) continue;
      const uint64_t key = PairKey(s0->id, s1->id);
      auto pit = pairs_.find(key);
      Phase phase = Phase::Stay;
      if (pit == pairs_.end()) {
        Pair p;
        p.id = nextPairId_++;
        p.idA = s0->id;
        p.idB = s1->id;
        p.a = s0->collider;
        p.b = s1->collider;
        p.trigger = trigger;
        pit = AddPair(pairs_, spareNodes_, key, p);
        phase = Phase::Enter;
      }
      Pair& pair = pit->second;
      if (pair.eventStep != contactStep_) {
        pair.eventStep = contactStep_;
        pair.seen = true;
        pair.event = count;
        ContactEvent& e = newEvent();
        e.phase = int(phase);
        e.key = key;
        e.id = pair.id;
        e.trigger = trigger;
        e.a = s0->collider;
        e.b = s1->collider;
        if (!trigger) {
          SetCollision(e.forA, s1->collider, e.id);
          SetCollision(e.forB, s0->collider, e.id);
          Vector3 v0 = s0->owner ? s0->owner->preStepVelocity : Vector3(0);
          Vector3 v1 = s1->owner ? s1->owner->preStepVelocity : Vector3(0);
          e.forA.relativeVelocity = v1 - v0;
          e.forB.relativeVelocity = v0 - v1;
        }
      }
      ContactEvent& e = events_[pair.event];
      if (e.trigger) continue;
      // Bullet's normal points from o1 towards o0; a is s0.
      const bool flip = swapped;
      Vector3 nrm = FromBt(pt.m_normalWorldOnB);
      Vector3 point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      ContactPoint cpA{point, flip ? -nrm : nrm, e.a.get(), e.b.get(), pt.getDistance()};
      ContactPoint cpB{point, flip ? nrm : -nrm, e.b.get(), e.a.get(), pt.getDistance()};
      e.forA.contacts.push_back(cpA);
      e.forB.contacts.push_back(cpB);
      e.forA.impulse += cpA.normal * pt.getAppliedImpulse();
      e.forB.impulse += cpB.normal * pt.getAppliedImpulse();
    }
  }
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (!it->second.seen) {
      ContactEvent& e = newEvent();
      e.phase = int(Phase::Exit);
      e.key = it->first;
      e.id = it->second.id;
      e.trigger = it->second.trigger;
      e.a = it->second.a;
      e.b = it->second.b;
      if (!e.trigger && e.a && e.b) {
        SetCollision(e.forA, e.b.get(), e.id);
        SetCollision(e.forB, e.a.get(), e.id);
      }
      it = DropPair(pairs_, spareNodes_, it);
    } else {
      ++it;
    }
  }

  // Triggers first, then collisions; enter, stay, exit within each.
  ++contactDepth_;
  for (int pass = 0; pass < 2; ++pass) {
    const bool wantTrigger = pass == 0;
    for (Phase ph : {Phase::Enter, Phase::Stay, Phase::Exit}) {
      for (size_t i = 0; i < count; ++i) {
        ContactEvent& e = events_[i];
        if (e.trigger != wantTrigger || Phase(e.phase) != ph) continue;
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        if (ph != Phase::Exit) {
          // A hook earlier in this pass may have ended the pair.
          auto it = pairs_.find(e.key);
          if (it == pairs_.end() || it->second.id != e.id) continue;
        }
        if (e.trigger) {
          SendTrigger(ph, a, b);
          if ((a = e.a.get()) && (b = e.b.get())) SendTrigger(ph, b, a);
        } else {
          SendCollision(ph, a, e.forA);
          if ((a = e.a.get()) && (b = e.b.get())) SendCollision(ph, b, e.forB);
        }
      }
    }
  }
  --contactDepth_;
}

}  // namespace eng::phys
