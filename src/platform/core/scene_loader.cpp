/*
 * Turns a JSON scene or template document into game objects in several passes, and discards the
 * whole batch if a pass fails. LoadSceneFile and BuildTemplate wrap the document in a LoadContext
 * and hand it to BuildGuarded, whose Builder creates objects, links parents, reads components and
 * lastly resolves references. A template named by an entry is built by a nested Builder with its
 * own ids and context, but into the same list of created objects, so one rollback covers them all.
 * Instantiate places the finished tree and only then activates it.
 */
#include "platform/core/scene_loader.h"
#include "platform/core/world_internals.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "platform/core/world.h"
#include "platform/log/log.h"

namespace eng {
namespace {

// The outermost builder has depth 0, so 16 templates may sit inside one another and the 17th
// fails. This also ends a template that names itself, directly or through another.
constexpr int kMaxTemplateDepth = 16;
// Deeper trees would only come from a broken or hostile file, and the loader
// and the hierarchy walks recurse.
constexpr int kMaxHierarchyDepth = 256;

// Counts ancestors, so a root is 0. The walk gives up at 257, one past the limit: enough for
// CheckDepth to refuse the object however long the chain is.
int DepthOf(const Transform* t) {
  int d = 0;
  for (; t->parent() && d <= kMaxHierarchyDepth; t = t->parent()) ++d;
  return d;
}

bool ReadJsonFile(const std::string& file, json& out, std::string& error) {
  std::string text;
  if (!ReadFileBytes(file, text)) {
    error = file + ": cannot open";
    return false;
  }
  try {
    out = json::parse(text);
  } catch (const json::exception& e) {
    // Parse errors and numbers out of range (1e400) alike.
    error = file + ": " + e.what();
    return false;
  }
  return true;
}

// Views, so each check compares lengths before bytes (the loader checks
// every key of every entry).
constexpr std::string_view kObjectKeys[] = {"id",         "name",     "parent",   "tag",      "layer",    "active",
                                            "transform",  "components", "children", "template", "overrides"};

// Builds one document. The ids, entries and written-field records belong to this builder alone,
// while `created` is shared with nested builders. Entries point into the JSON, so the document
// must outlive Build. Errors leave through ctx_.Fail as exceptions, which is why the code after a
// failed check does not return.
class Builder {
 public:
  Builder(LoadContext& ctx, std::vector<GameObject*>& created, int depth)
      : ctx_(ctx), created_(created), depth_(depth) {}

  // Builds the document's objects; returns the first root.
  GameObject* Build(const json& doc) {
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
      ctx_.Fail("expected {\"objects\": [...]}");
    // Ids are per document: a scene and a template it uses may both have an object 1.
    ctx_.scope = &scope_;
    // All objects exist before a parent id is looked up, so an entry may name a parent listed
    // further down.
    for (const json& e : doc["objects"]) CreateEntry(e, nullptr);
    // Parents named by id, in file order so children keep the file's order.
    for (auto& en : entries_) {
      if (en.parentId < 0) continue;
      ctx_.SetObject(en.go->name, en.id);
      GameObject* p = ScopeLookup(&scope_, en.parentId);
      if (!p) ctx_.Fail("no parent with id " + std::to_string(en.parentId));
      // IsChildOf counts the object itself, so naming oneself as parent fails here too. SetParent
      // would ignore such a request without a word.
      if (p->transform()->IsChildOf(en.go->transform())) ctx_.Fail("parent chain makes a cycle");
      en.go->transform()->SetParent(p->transform(), false);
      CheckDepth(en);
    }
    // A second pass, because linking an object also pushes down whatever already hangs below it.
    // If B is under A and A is then linked at depth 256, the check above passes A, but B is now at
    // 257.
    for (auto& en : entries_) CheckDepth(en);
    // Components come after the hierarchy, with every id of the document known. Resolve follows
    // once they are all attached, so a reference may point at something read later.
    for (auto& en : entries_) ReadComponents(en);
    ctx_.SetObject("", -1);
    ctx_.SetComponent("");
    ctx_.Resolve();
    GameObject* root = nullptr;
    for (auto& en : entries_)
      if (!en.go->transform()->parent()) {
        root = en.go;
        break;
      }
    return root;
  }

 private:
  // `id` and `parentId` are -1 when the file gives none.
  struct Entry {
    const json* e;
    GameObject* go;
    long long id;
    long long parentId;
  };

  void CheckDepth(const Entry& en) {
    if (DepthOf(en.go->transform()) <= kMaxHierarchyDepth) return;
    ctx_.SetObject(en.go->name, en.id);
    ctx_.Fail("objects nest deeper than " + std::to_string(kMaxHierarchyDepth));
  }

  // Makes the object for one entry, then its nested children by recursion; components wait for
  // ReadComponents. `nestedParent` is null for entries of the top-level list, which may name a
  // parent by id instead.
  void CreateEntry(const json& e, Transform* nestedParent, int level = 0) {
    if (!e.is_object()) ctx_.Fail("an object entry must be a JSON object");
    long long id = -1;
    std::string name = "GameObject";
    if (e.contains("name")) {
      if (!e["name"].is_string()) ctx_.Fail("object name must be a string");
      name = e["name"].get<std::string>();
    }
    if (e.contains("id")) {
      if (!e["id"].is_number_integer()) ctx_.Fail("object '" + name + "': id must be a whole number");
      id = e["id"].get<long long>();
      if (id < 0) ctx_.Fail("object '" + name + "': id must not be negative");
    }
    ctx_.SetObject(name, id);
    ctx_.SetComponent("");
    for (auto it = e.begin(); it != e.end(); ++it) {
      bool ok = false;
      const std::string_view key = it.key();
      for (std::string_view k : kObjectKeys) ok = ok || key == k;
      if (!ok) ctx_.Fail("unknown object key '" + it.key() + "'");
    }
    GameObject* go = nullptr;
    if (e.contains("template")) {
      // Comes back complete, with the template's children and components, and already listed in
      // `created`. The keys below then adjust its root.
      go = BuildTemplateInstance(e);
      // An instance written without a name keeps the template's.
      if (e.contains("name")) go->name = name;
      ctx_.SetObject(go->name, id);
    } else {
      go = WorldInternals::NewObject(name, nullptr);
      // Listed at once, so that a failure further down can still discard it.
      created_.push_back(go);
    }
    if (id >= 0) {
      if (scope_.ids.count(id)) ctx_.Fail("duplicate id " + std::to_string(id));
      scope_.ids[id] = go;
    }
    if (e.contains("tag")) {
      ctx_.PushField("tag");
      ReadValue(e["tag"], go->tag, ctx_);
      ctx_.PopField();
    }
    // Starts from the object's current layer, as `active` does below, so a template instance keeps
    // what the entry leaves out.
    int layer = go->layer();
    if (e.contains("layer")) {
      const json& l = e["layer"];
      if (l.is_string()) {
        layer = LayerMask::NameToLayer(l.get<std::string>());
        if (layer < 0) ctx_.Fail("unknown layer '" + l.get<std::string>() + "'");
      } else {
        ctx_.PushField("layer");
        ReadValue(l, layer, ctx_);
        ctx_.PopField();
        if (layer < 0 || layer > 31) ctx_.Fail("layer must be 0..31");
      }
    }
    bool active = go->activeSelf();
    if (e.contains("active")) {
      ctx_.PushField("active");
      ReadValue(e["active"], active, ctx_);
      ctx_.PopField();
    }
    WorldInternals::SetLoadedState(go, active, layer);
    if (e.contains("transform")) ReadTransform(e["transform"], go->transform());
    long long parentId = -1;
    if (e.contains("parent")) {
      if (nestedParent) ctx_.Fail("an object nested in \"children\" cannot also name a parent");
      if (!e["parent"].is_number_integer()) ctx_.Fail("parent must be an object id");
      parentId = e["parent"].get<long long>();
    }
    // false keeps the local pose just read, which is relative to this parent.
    if (nestedParent) go->transform()->SetParent(nestedParent, false);
    // Pushed before the children are visited, so a parent precedes them: A holding B, followed by
    // C, is stored as A, B, C.
    entries_.push_back({&e, go, id, parentId});
    if (e.contains("children")) {
      if (!e["children"].is_array()) ctx_.Fail("children must be a list");
      // Checked before recursing, since CheckDepth runs only once all entries exist, too late to
      // bound the stack here. Level 256 is the deepest allowed, and an object there may not have
      // even an empty list.
      if (level >= kMaxHierarchyDepth) ctx_.Fail("objects nest deeper than " + std::to_string(kMaxHierarchyDepth));
      for (const json& c : e["children"]) CreateEntry(c, go->transform(), level + 1);
    }
  }

  void ReadTransform(const json& t, Transform* tr) {
    ctx_.PushField("transform");
    if (!t.is_object()) ctx_.Fail("expected {position, rotation, scale}");
    for (auto it = t.begin(); it != t.end(); ++it)
      if (it.key() != "position" && it.key() != "rotation" && it.key() != "scale")
        ctx_.Fail("unknown transform key '" + it.key() + "'");
    // Each part starts from the present value, so an instance that gives only a position keeps the
    // template's rotation and scale.
    if (t.contains("position")) {
      Vector3 p = tr->localPosition();
      ReadValue(t["position"], p, ctx_);
      tr->SetLocalPosition(p);
    }
    if (t.contains("rotation")) {
      Quaternion q = tr->localRotation();
      ReadValue(t["rotation"], q, ctx_);
      tr->SetLocalRotation(q);
    }
    if (t.contains("scale")) {
      Vector3 s = tr->localScale();
      ReadValue(t["scale"], s, ctx_);
      tr->SetLocalScale(s);
    }
    ctx_.PopField();
  }

  GameObject* BuildTemplateInstance(const json& e) {
    if (!e["template"].is_string()) ctx_.Fail("template must be a resource path");
    const std::string path = e["template"].get<std::string>();
    if (depth_ >= kMaxTemplateDepth) ctx_.Fail("templates nest deeper than " + std::to_string(kMaxTemplateDepth));
    auto prefab = Resources::Load<Prefab>(path);
    if (!prefab || !prefab->doc) ctx_.Fail("no template '" + path + "'");
    // The inner context carries the template's file, and the inner Build resolves its references
    // before it returns. An exception passes through this builder as well, up to BuildGuarded.
    LoadContext inner(prefab->doc->file);
    Builder b(inner, created_, depth_ + 1);
    GameObject* root = b.Build(prefab->doc->root);
    if (!root) ctx_.Fail("template '" + path + "' has no objects");
    return root;
  }

  void ReadComponents(Entry& en) {
    const json& e = *en.e;
    ctx_.SetObject(en.go->name, en.id);
    // Added components come first, so an override in the same entry can find them; setting one
    // field both ways still fails as set twice.
    if (e.contains("components")) AddComponents(en.go, e["components"]);
    if (e.contains("overrides")) ApplyOverrides(en);
    ctx_.SetComponent("");
  }

  void AddComponents(GameObject* go, const json& list) {
    if (!list.is_array()) ctx_.Fail("components must be a list");
    for (const json& cj : list) {
      ctx_.SetComponent("");
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
        ctx_.Fail("a component needs a \"type\"");
      const std::string type = cj["type"].get<std::string>();
      ctx_.SetComponent(type);
      const TypeInfo* t = FindType(type);
      if (!t) ctx_.Fail("unknown component type");
      if (!t->create) ctx_.Fail("this type cannot be added from a file");
      if (t->needsPhysics && !World::Get().physicsInstalled())
        ctx_.Fail("needs physics, and none is installed (eng::InstallPhysics() at start-up)");
      Component* c = WorldInternals::AttachLoaded(go, t);
      ReadComponentFields(c, cj);
    }
  }

  void ReadComponentFields(Component* c, const json& cj) {
    // A second write of a field would drop storage that references waiting
    // for the end of the file still point into (a list re-read to a new size).
    for (auto it = cj.begin(); it != cj.end(); ++it) {
      if (it.key() == "type" || it.key() == "enabled") continue;
      // The key is component plus field name, kept for the whole document, so two overrides of the
      // same field clash as well. A template's own values were recorded by its own builder, so
      // overriding one of them once is fine.
      if (!written_.insert({c, it.key()}).second) {
        ctx_.PushField(it.key());
        ctx_.Fail("set twice in this file");
      }
    }
    if (cj.contains("enabled")) {
      bool en = true;
      ctx_.PushField("enabled");
      ReadValue(cj["enabled"], en, ctx_);
      ctx_.PopField();
      // Only a Behaviour can be switched off. For other components true is accepted and changes
      // nothing, while false is an error.
      if (auto* b = dynamic_cast<Behaviour*>(c))
        WorldInternals::SetLoadedEnabled(b, en);
      else if (!en)
        ctx_.Fail("this component has no enabled flag");
    }
    c->type()->read(c, cj, ctx_);
  }

  // Overrides change what a template instance holds:
  //   {"path": "Body/Wheel", "component": "Type", "index": 0, "fields": {...}}
  //   {"path": "Lights", "active": false}
  //   {"path": "Door", "add": [{"type": "Type", ...}]}   (components the instance gains)
  void ApplyOverrides(Entry& en) {
    const json& ov = (*en.e)["overrides"];
    if (!en.e->contains("template")) ctx_.Fail("overrides belong to a template instance");
    if (!ov.is_array()) ctx_.Fail("overrides must be a list");
    for (const json& o : ov) {
      ctx_.SetComponent("");
      if (!o.is_object()) ctx_.Fail("an override must be an object");
      for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key() != "path" && it.key() != "component" && it.key() != "index" && it.key() != "fields" &&
            it.key() != "active" && it.key() != "enabled" && it.key() != "add")
          ctx_.Fail("unknown override key '" + it.key() + "'");
      GameObject* target = en.go;
      if (o.contains("path")) {
        if (!o["path"].is_string()) ctx_.Fail("override path must be a string");
        std::string p = o["path"].get<std::string>();
        if (!p.empty()) {
          Transform* t = en.go->transform()->Find(p);
          if (!t) ctx_.Fail("override: no child '" + p + "' in the template");
          target = t->gameObject();
        }
      }
      if (o.contains("active")) {
        bool a = true;
        ReadValue(o["active"], a, ctx_);
        WorldInternals::SetLoadedState(target, a, target->layer());
      }
      if (o.contains("add")) {
        if (o.contains("component")) ctx_.Fail("an override either adds components or changes one");
        AddComponents(target, o["add"]);
        continue;
      }
      if (!o.contains("component")) {
        if (o.contains("fields")) ctx_.Fail("override fields need a component");
        continue;
      }
      if (!o["component"].is_string()) ctx_.Fail("override component must be a type name");
      const std::string type = o["component"].get<std::string>();
      ctx_.SetComponent(type);
      int index = 0;
      if (o.contains("index")) ReadValue(o["index"], index, ctx_);
      Component* c = nullptr;
      int seen = 0;
      for (auto& comp : target->components()) {
        // `index` counts only components of the named type, as `seen` advances only on a match:
        // for types A, B, B, type B with index 1 picks the third. A negative index matches nothing
        // and ends in the error below.
        if (comp->type() && comp->type()->name == type && seen++ == index) {
          c = comp.get();
          break;
        }
      }
      if (!c) ctx_.Fail("override: '" + target->name + "' has no such component");
      // A copy, because the override's own "enabled" is merged into it, replacing one inside
      // "fields".
      json fields = o.contains("fields") ? o["fields"] : json::object();
      if (!fields.is_object()) ctx_.Fail("override fields must be an object");
      if (o.contains("enabled")) fields["enabled"] = o["enabled"];
      ReadComponentFields(c, fields);
    }
  }

  LoadContext& ctx_;
  std::vector<GameObject*>& created_;
  int depth_;
  LoadContext::Scope scope_;
  std::vector<Entry> entries_;
  std::set<std::pair<const Component*, std::string>> written_;
};

}  // namespace

GameObject* ScopeLookup(LoadContext::Scope* scope, long long id) {
  if (!scope) return nullptr;
  auto it = scope->ids.find(id);
  return it == scope->ids.end() ? nullptr : it->second;
}

bool ReadSceneList(const std::string& file, std::vector<std::string>& out, std::string* error) {
  json j;
  std::string err;
  if (!ReadJsonFile(file, j, err)) {
    if (error) *error = err;
    return false;
  }
  // Takes {"scenes": [...]} or a bare list. An object without "scenes" is passed on whole and
  // fails the list test.
  const json& list = j.is_object() && j.contains("scenes") ? j["scenes"] : j;
  if (!list.is_array()) {
    if (error) *error = file + ": expected {\"scenes\": [names]}";
    return false;
  }
  out.clear();
  for (auto& s : list) {
    if (!s.is_string()) {
      if (error) *error = file + ": scene names must be strings";
      return false;
    }
    out.push_back(s.get<std::string>());
  }
  return true;
}

std::shared_ptr<const Prefab::Doc> ParseTemplateFile(const std::string& file, std::string& error) {
  auto doc = std::make_shared<Prefab::Doc>();
  doc->file = file;
  if (!ReadJsonFile(file, doc->root, error)) return nullptr;
  return doc;
}

namespace {
bool BuildGuarded(LoadContext& ctx, const json& root, std::vector<GameObject*>& created, std::string* error,
                  GameObject** rootOut) {
  // `created` may already hold objects from before this call, which a rollback must leave alone.
  // With 3 in it and 5 more added before the failure, entries 3 to 7 are discarded and the size
  // goes back to 3.
  const size_t before = created.size();
  try {
    Builder b(ctx, created, 0);
    GameObject* r = b.Build(root);
    if (rootOut) *rootOut = r;
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    std::vector<GameObject*> mine(created.begin() + long(before), created.end());
    created.resize(before);
    WorldInternals::Discard(mine);
    return false;
  }
}
}  // namespace

bool LoadSceneFile(const std::string& file, std::vector<GameObject*>& created, std::string* error) {
  json root;
  std::string err;
  if (!ReadJsonFile(file, root, err)) {
    if (error) *error = err;
    return false;
  }
  LoadContext ctx(file);
  return BuildGuarded(ctx, root, created, error, nullptr);
}

GameObject* BuildTemplate(const Prefab::Doc& doc, std::vector<GameObject*>& created, std::string* error) {
  LoadContext ctx(doc.file);
  GameObject* root = nullptr;
  if (!BuildGuarded(ctx, doc.root, created, error, &root)) return nullptr;
  return root;
}

// --- Instantiate ---

namespace {
// `position` and `rotation` are given together or both null: only `position` is tested before both
// are read. The pose is in world space and is set after the parent, so the parent's own pose is
// already allowed for.
GameObject* InstantiateWith(const Prefab& prefab, Transform* parent, const Vector3* position, const Quaternion* rotation) {
  if (!prefab.doc) return nullptr;
  std::vector<GameObject*> created;
  std::string error;
  GameObject* root = BuildTemplate(*prefab.doc, created, &error);
  if (!root) {
    Log::Error("Instantiate: " + error);
    return nullptr;
  }
  if (parent) root->transform()->SetParent(parent, false);
  if (position) root->transform()->SetPositionAndRotation(*position, *rotation);
  // Last, so that activation finds the objects already in their final place in the hierarchy.
  WorldInternals::ActivateCreated(created);
  return root;
}
}  // namespace

GameObject* Instantiate(const Prefab& prefab, Transform* parent) { return InstantiateWith(prefab, parent, nullptr, nullptr); }

GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  return InstantiateWith(prefab, parent, &position, &rotation);
}

GameObject* Instantiate(const std::shared_ptr<Prefab>& prefab, Transform* parent) {
  return prefab ? Instantiate(*prefab, parent) : nullptr;
}

}  // namespace eng
