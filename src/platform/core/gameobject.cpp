/*
 * Builds objects and attaches components through the World, which holds the object list,
 * activation and enabling. Both ways of adding a component end in Attach(), which fills in the
 * component's bookkeeping, stores it and then tells the World. The static searches scan the
 * World's objects, passing over those being destroyed or inactive. Component's accessors at the
 * end read through the owner pointer that Attach() sets.
 */
#include "platform/core/gameobject.h"

#include "platform/core/reflect.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace eng {

GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
  GameObject* go = World::Get().NewObject(std::move(name), parent);
  World::Get().ActivateCreated({go});
  return go;
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Warning("GameObject '" + name + "': layer " + std::to_string(layer) + " is outside 0..31");
    return;
  }
  // Only a real change bumps the structure version, so setting the same layer again leaves caches
  // valid. A rejected layer returns earlier and keeps the old value.
  if (layer_ != layer) Object::TouchStructure();
  layer_ = layer;
}

// Walks from this object up to the root; a single inactive ancestor makes the whole branch below
// it inactive.
bool GameObject::activeInHierarchy() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (!t->gameObject()->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) { World::Get().SetActive(this, active); }

Component* GameObject::Attach(std::unique_ptr<Component> c, const TypeInfo* type, uint32_t hooks, int order) {
  // Taken before the move below, which leaves c empty.
  Component* raw = c.get();
  raw->gameObject_ = this;
  raw->type_ = type;
  raw->hooks_ = hooks;
  raw->executionOrder_ = order;
  components_.push_back(std::move(c));
  // Comes last, so the World sees a component that already has its owner, type, hooks and order
  // and is in the list.
  World::Get().OnComponentAttached(raw);
  return raw;
}

Component* GameObject::AddComponent(std::string_view typeName) {
  const TypeInfo* t = FindType(typeName);
  if (!t) {
    Log::Error("AddComponent: unknown component type '" + std::string(typeName) + "' on '" + name + "'");
    return nullptr;
  }
  return Attach(t->create(), t, t->hooks, t->executionOrder);
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
  for (auto& c : components_) {
    if (c->IsDestroying()) continue;
    // type() is null for a component whose C++ type was never registered; such a component cannot
    // be found by name.
    if (c->type() && c->type()->name == typeName) return c.get();
  }
  return nullptr;
}

GameObject* GameObject::Find(std::string_view n) {
  // A linear scan that returns the first match in the World's order when several objects share the
  // name.
  for (auto& go : World::Get().objects())
    if (!go->IsDestroying() && go->name == n && go->activeInHierarchy()) return go.get();
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
  for (auto& go : World::Get().objects())
    if (!go->IsDestroying() && go->tag == t && go->activeInHierarchy()) return go.get();
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
  std::vector<GameObject*> out;
  for (auto& go : World::Get().objects())
    if (!go->IsDestroying() && go->tag == t && go->activeInHierarchy()) out.push_back(go.get());
  return out;
}

// --- Component ---

Component::~Component() = default;

// This and the accessors below follow gameObject_ unchecked, so they work only after Attach(), not
// in a component's constructor.
Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(std::string_view t) const { return gameObject_->tag == t; }
bool Component::isActiveAndEnabled() const { return !IsDestroying() && enabled() && gameObject_->activeInHierarchy(); }

void Behaviour::SetEnabled(bool e) { World::Get().SetEnabled(this, e); }

}  // namespace eng
