/*
 * Declares the scene object and defines the templates that add and look up its components. Lookups
 * go through the ordered component list with dynamic_cast, skip components being destroyed, and
 * extend to children or parents by following the transforms. The short forms on Component are
 * defined at the end and forward to the owning object. Pointers returned by the lookups do not own
 * anything: the component list does.
 */
#pragma once
// A named object in a scene: one transform and an ordered list of components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/core/transform.h"

namespace eng {

class Scene;

class GameObject final : public Object {
 public:
  ~GameObject() override;

  // A new empty object at the root of the active scene, or under `parent`.
  static GameObject* Create(std::string name, Transform* parent = nullptr);

  std::string name;
  std::string tag = "Untagged";

  int layer() const { return layer_; }
  void SetLayer(int layer);  // 0..31, others are clamped out with a warning

  Transform* transform() const { return transform_; }
  bool activeSelf() const { return activeSelf_; }
  // True only if this object and all its ancestors have activeSelf() set, so an object can be
  // active itself and still inactive here.
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  int sceneHandle() const { return scene_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  // By registered type name; null (and an error logged) for an unknown type.
  Component* AddComponent(std::string_view typeName);

  template <class T>
  T* GetComponent() const;
  // Appends to `out` without clearing it, which lets one vector gather results from several
  // objects.
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    GetComponents(out);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  // Components in creation order, the transform first.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Matches the exact registered name, unlike GetComponent<T>(), which also accepts derived types.
  Component* GetComponentByTypeName(std::string_view typeName) const;

  // Queries over the loaded scenes.
  static GameObject* Find(std::string_view name);  // active objects only
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 private:
  friend class World;
  friend class Transform;
  // Private: objects are made through the World, as Create() does, so that it knows each of them.
  explicit GameObject(std::string n);
  Component* Attach(std::unique_ptr<Component> c, const TypeInfo* type, uint32_t hooks, int order);
  template <class T>
  static void CollectInChildren(const GameObject* go, bool includeInactive, std::vector<T*>& out);

  Transform* transform_ = nullptr;
  // Owns the components; their addresses stay the same when the vector grows, because it holds
  // pointers.
  std::vector<std::unique_ptr<Component>> components_;
  int layer_ = 0;
  int scene_ = 0;
  bool activeSelf_ = true;
  bool awakeDone_ = false;  // Awake delivered to the components present at activation
  bool live_ = false;       // released by its creator: hooks may run
};

// ---------------------------------------------------------------------------

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  // Hooks and order are worked out from T itself, so a type missing from the registry still gets
  // them and merely has a null type().
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  Attach(std::move(c), FindType(typeid(T)), HookMaskOf<T>(), ExecutionOrderOf<T>());
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_) {
    if (c->IsDestroying()) continue;
    // The cast matches T and anything derived from it, so a base class or an interface can be
    // asked for. The first match in list order wins.
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
  for (auto& c : components_) {
    if (c->IsDestroying()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
}

// Depth first, the object before its children, so results follow the hierarchy's order.
template <class T>
void GameObject::CollectInChildren(const GameObject* go, bool includeInactive, std::vector<T*>& out) {
  // Stops the whole branch: below an inactive object nothing can be active in the hierarchy.
  if (!includeInactive && !go->activeInHierarchy()) return;
  go->GetComponents(out);
  for (Transform* ch : go->transform_->children()) {
    GameObject* cg = ch->gameObject();
    // A child being destroyed is left out together with its entire subtree. The object the search
    // starts from is not tested.
    if (cg->IsDestroying()) continue;
    CollectInChildren(cg, includeInactive, out);
  }
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(this, includeInactive, out);
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  // The object's own components come before those of its children. If it is inactive and inactive
  // ones are not wanted, the recursion below also finds nothing, since each child fails the same
  // test.
  if (includeInactive || activeInHierarchy()) {
    if (T* t = GetComponent<T>()) return t;
  }
  for (Transform* ch : transform_->children()) {
    if (ch->gameObject()->IsDestroying()) continue;
    if (T* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  // Starts at the object itself, not at its parent, and returns the nearest match. Inactive
  // objects are searched too.
  for (const Transform* t = transform_; t; t = t->parent()) {
    if (T* c = t->gameObject()->GetComponent<T>()) return c;
  }
  return nullptr;
}

// Defined here and not with Component because the bodies need the complete GameObject class.
template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace eng
