#include "persistence/serialization.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "persistence/nrbf.h"
#include "persistence/persistence_log.h"
#include "persistence/save_members.h"

namespace offroad {
namespace {

using nrbf::BinaryType;
using nrbf::DecodeError;
using nrbf::MemberSpec;
using nrbf::Object;
using nrbf::PrimitiveType;
using nrbf::Value;

MemberSpec Primitive(std::string name, PrimitiveType t) {
  return {std::move(name), BinaryType::Primitive, t, {}, 0};
}

// ---------------------------------------------------------------- writing

// Member layout of a record, from the C++ type of each member.
struct SpecBuilder {
  int32_t libraryId;
  std::vector<MemberSpec> specs;
  void operator()(const char* n, const int32_t&) { specs.push_back(Primitive(n, PrimitiveType::Int32)); }
  void operator()(const char* n, const float&) { specs.push_back(Primitive(n, PrimitiveType::Single)); }
  void operator()(const char* n, const std::optional<std::string>&) {
    specs.push_back({n, BinaryType::String, PrimitiveType::Int32, {}, 0});
  }
  void operator()(const char* n, const std::optional<CarArray>&) {
    specs.push_back({n, BinaryType::Class, PrimitiveType::Int32, "Car[]", libraryId});
  }
  void operator()(const char* n, const IntDictionary&) {
    specs.push_back({n, BinaryType::SystemClass, PrimitiveType::Int32, nrbf::DictionaryTypeName(), 0});
  }
  void operator()(const char* n, const std::optional<std::vector<int32_t>>&) {
    specs.push_back({n, BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0});
  }
};

class SaveWriter {
 public:
  std::vector<uint8_t> Write(const GameSaveStruct& s) {
    int32_t root = w_.NewId();
    w_.Header(root);
    lib_ = w_.NewId();
    w_.Library(lib_, nrbf::LibraryFullName());
    SpecBuilder specs{lib_, {}};
    detail::ForEachSaveMember(s, specs);
    w_.ClassHeader(root, "GameSaveStruct", specs.specs, lib_);
    detail::ForEachSaveMember(s, *this);
    w_.Flush();
    w_.End();
    return w_.Take();
  }

  void operator()(const char*, const int32_t& v) { w_.I32(v); }
  void operator()(const char*, const float& v) { w_.F32(v); }
  void operator()(const char*, const std::optional<std::string>& v) { w_.StringMember(v ? &*v : nullptr); }

  void operator()(const char*, const std::optional<CarArray>& cars) {
    if (!cars) return w_.Null();
    int32_t id = w_.NewId();
    w_.Reference(id);
    w_.Defer([this, id, &cars] { WriteCars(id, *cars); });
  }

  void operator()(const char*, const IntDictionary& d) {
    int32_t id = w_.NewId();
    w_.Reference(id);
    w_.Defer([this, id, &d] { WriteDictionary(id, d); });
  }

  void operator()(const char*, const std::optional<std::vector<int32_t>>& a) {
    if (!a) return w_.Null();
    int32_t id = w_.NewId();
    w_.Reference(id);
    w_.Defer([this, id, &a] { w_.Int32Array(id, *a); });
  }

 private:
  void WriteCars(int32_t id, const CarArray& cars) {
    w_.Record(nrbf::RecordType::BinaryArray);
    w_.I32(id);
    w_.U8(0);  // single-dimensional
    w_.I32(1);
    w_.I32(static_cast<int32_t>(cars.size()));
    w_.U8(static_cast<uint8_t>(BinaryType::Class));
    w_.String("Car");
    w_.I32(lib_);
    int32_t nulls = 0;
    for (const auto& car : cars) {
      if (!car) {
        ++nulls;
        continue;
      }
      w_.NullRun(nulls);
      nulls = 0;
      int32_t carId = w_.NewId();
      w_.Reference(carId);
      w_.Defer([this, carId, &car] { WriteCar(carId, *car); });
    }
    w_.NullRun(nulls);
  }

  void WriteCar(int32_t id, const Car& car) {
    static const std::vector<MemberSpec> specs = [] {
      std::vector<MemberSpec> v;
      Car c;
      detail::ForEachCarMember(c, [&](const char* n, auto& m) {
        v.push_back(Primitive(n, std::is_same_v<std::decay_t<decltype(m)>, float> ? PrimitiveType::Single
                                                                                   : PrimitiveType::Int32));
      });
      return v;
    }();
    w_.ClassHeader(id, "Car", specs, lib_);
    detail::ForEachCarMember(car, [&](const char*, const auto& m) { (*this)(nullptr, m); });
  }

  void WriteDictionary(int32_t id, const IntDictionary& d) {
    bool hasPairs = d.HashSize() != 0;
    std::vector<MemberSpec> specs = {
        Primitive("Version", PrimitiveType::Int32),
        {"Comparer", BinaryType::SystemClass, PrimitiveType::Int32, nrbf::ComparerTypeName(), 0},
        Primitive("HashSize", PrimitiveType::Int32),
    };
    if (hasPairs)
      specs.push_back({"KeyValuePairs", BinaryType::SystemClass, PrimitiveType::Int32,
                       nrbf::KeyValuePairTypeName() + "[]", 0});
    w_.ClassHeader(id, nrbf::DictionaryTypeName(), specs, 0);
    w_.I32(d.Version());
    // Both dictionaries share the one default comparer object.
    if (comparerId_ == 0) {
      comparerId_ = w_.NewId();
      int32_t cid = comparerId_;
      w_.Defer([this, cid] { w_.ClassHeader(cid, nrbf::ComparerTypeName(), {}, 0); });
    }
    w_.Reference(comparerId_);
    w_.I32(d.HashSize());
    if (!hasPairs) return;
    int32_t pairsId = w_.NewId();
    w_.Reference(pairsId);
    w_.Defer([this, pairsId, &d] { WritePairs(pairsId, d); });
  }

  void WritePairs(int32_t id, const IntDictionary& d) {
    static const std::vector<MemberSpec> specs = {Primitive("key", PrimitiveType::Int32),
                                                  Primitive("value", PrimitiveType::Int32)};
    const std::string& kvp = nrbf::KeyValuePairTypeName();
    w_.Record(nrbf::RecordType::BinaryArray);
    w_.I32(id);
    w_.U8(0);
    w_.I32(1);
    w_.I32(static_cast<int32_t>(d.size()));
    w_.U8(static_cast<uint8_t>(BinaryType::SystemClass));
    w_.String(kvp);
    for (const auto& [key, value] : d) {
      // Value types written inline take negative ids; nothing refers to them.
      w_.ClassHeader(-w_.NewId(), kvp, specs, 0);
      w_.I32(key);
      w_.I32(value);
    }
  }

  nrbf::Writer w_;
  int32_t lib_ = 0;
  int32_t comparerId_ = 0;
};

// ---------------------------------------------------------------- reading

const nrbf::AllowList& SaveAllowList() {
  static const nrbf::AllowList list{
      {"GameSaveStruct", "Car"},
      {nrbf::DictionaryTypeName(), nrbf::ComparerTypeName(), nrbf::KeyValuePairTypeName()}};
  return list;
}

const nrbf::AllowList& MissionsAllowList() {
  static const nrbf::AllowList list{{"MissionsData"}, {nrbf::ListTypeName()}};
  return list;
}

void ExpectClass(const Object& o, std::string_view name, std::string_view what) {
  if (o.kind != Object::Kind::Class || o.meta->name != name)
    throw DecodeError(std::string(what) + ": expected " + std::string(name.substr(0, 60)));
}

int32_t AsInt32(const Value& v, std::string_view what) {
  if (v.kind != Value::Kind::Primitive || v.type != PrimitiveType::Int32)
    throw DecodeError(std::string(what) + ": expected Int32");
  return static_cast<int32_t>(static_cast<uint32_t>(v.bits));
}

// Non-finite values would reach the physics world (pose, fuel); they are
// replaced, and the rest of the record stands.
float AsSingle(const Value& v, std::string_view what) {
  if (v.kind != Value::Kind::Primitive || v.type != PrimitiveType::Single)
    throw DecodeError(std::string(what) + ": expected Single");
  float f = std::bit_cast<float>(static_cast<uint32_t>(v.bits));
  if (!std::isfinite(f)) {
    PersistenceLog("Save record: " + std::string(what) + " is not a finite number, replaced by 0");
    f = 0;
  }
  return f;
}

const Value* Member(const Object& o, std::string_view name) {
  int i = o.FindMember(name);
  return i < 0 ? nullptr : &o.values[static_cast<std::size_t>(i)];
}

const Object& PrimitiveArray(const nrbf::Reader& r, const Value& v, PrimitiveType t, std::string_view what) {
  const Object& a = r.Deref(v, what);
  if (a.kind != Object::Kind::PrimitiveArray || a.elementType != t)
    throw DecodeError(std::string(what) + ": expected an array of " +
                      (t == PrimitiveType::Boolean ? "Boolean" : "Int32"));
  return a;
}

std::vector<int32_t> Int32Values(const nrbf::Reader& r, const Object& a) {
  std::vector<int32_t> out(static_cast<std::size_t>(a.length));
  for (int32_t i = 0; i < a.length; ++i) out[static_cast<std::size_t>(i)] = r.Int32At(a, i);
  return out;
}

// Members are matched by name: a record from another build with members
// added or dropped still loads, so its version can be checked.
class SaveReader {
 public:
  explicit SaveReader(const nrbf::Reader& r) : r_(r) {}

  GameSaveStruct Read() {
    const Object& root = r_.Root();
    ExpectClass(root, "GameSaveStruct", "root");
    GameSaveStruct s;
    obj_ = &root;
    detail::ForEachSaveMember(s, *this);
    return s;
  }

  void operator()(const char* n, int32_t& m) {
    if (const Value* v = Member(*obj_, n)) m = AsInt32(*v, n);
  }
  void operator()(const char* n, float& m) {
    if (const Value* v = Member(*obj_, n)) m = AsSingle(*v, n);
  }
  void operator()(const char* n, std::optional<std::string>& m) {
    const Value* v = Member(*obj_, n);
    if (!v) return;
    const Object* o = r_.DerefOrNull(*v, n);
    if (!o) return;
    if (o->kind != Object::Kind::String) throw DecodeError(std::string(n) + ": expected a string");
    m = o->text;
  }
  void operator()(const char* n, std::optional<CarArray>& m) {
    const Value* v = Member(*obj_, n);
    if (!v) return;
    const Object* a = r_.DerefOrNull(*v, n);
    if (!a) return;
    if (a->kind != Object::Kind::ObjectArray) throw DecodeError("cars: expected an array of Car");
    CarArray cars;
    cars.reserve(a->values.size());
    for (const Value& e : a->values) {
      const Object* c = r_.DerefOrNull(e, "cars element");
      if (!c) {
        cars.emplace_back();
        continue;
      }
      ExpectClass(*c, "Car", "cars element");
      Car car;
      const Object* saved = obj_;
      obj_ = c;
      detail::ForEachCarMember(car, *this);
      obj_ = saved;
      cars.push_back(car);
    }
    m = std::move(cars);
  }
  void operator()(const char* n, IntDictionary& m) {
    const Value* v = Member(*obj_, n);
    if (!v) return;
    const Object* d = r_.DerefOrNull(*v, n);
    if (!d) return;  // a null dictionary reads as an empty one
    std::string what(n);
    ExpectClass(*d, nrbf::DictionaryTypeName(), what);
    const Value* version = Member(*d, "Version");
    const Value* hashSize = Member(*d, "HashSize");
    if (!version || !hashSize) throw DecodeError(what + ": dictionary without Version or HashSize");
    if (const Value* cmp = Member(*d, "Comparer"))
      if (const Object* c = r_.DerefOrNull(*cmp, what + ".Comparer"))
        ExpectClass(*c, nrbf::ComparerTypeName(), what + ".Comparer");
    std::vector<IntDictionary::Entry> entries;
    if (const Value* pairs = Member(*d, "KeyValuePairs")) {
      if (const Object* a = r_.DerefOrNull(*pairs, what + ".KeyValuePairs")) {
        if (a->kind != Object::Kind::ObjectArray) throw DecodeError(what + ".KeyValuePairs: expected an array");
        entries.reserve(a->values.size());
        const std::string& kvp = nrbf::KeyValuePairTypeName();
        for (const Value& e : a->values) {
          const Object& p = r_.Deref(e, what + " pair");
          ExpectClass(p, kvp, what + " pair");
          const Value* key = Member(p, "key");
          const Value* value = Member(p, "value");
          if (!key || !value) throw DecodeError(what + ": pair without key or value");
          entries.emplace_back(AsInt32(*key, what + " key"), AsInt32(*value, what + " value"));
        }
      }
    }
    auto restored = IntDictionary::Restore(AsInt32(*version, what + ".Version"),
                                           AsInt32(*hashSize, what + ".HashSize"), std::move(entries));
    if (!restored) throw DecodeError(what + ": a key appears twice");
    m = std::move(*restored);
  }
  void operator()(const char* n, std::optional<std::vector<int32_t>>& m) {
    const Value* v = Member(*obj_, n);
    if (!v || v->kind == Value::Kind::Null) return;
    m = Int32Values(r_, PrimitiveArray(r_, *v, PrimitiveType::Int32, n));
  }

 private:
  const nrbf::Reader& r_;
  const Object* obj_ = nullptr;
};

MissionsData ReadMissions(const nrbf::Reader& r) {
  const Object& root = r.Root();
  ExpectClass(root, "MissionsData", "root");
  MissionsData d;
  if (const Value* v = Member(root, "available"); v && v->kind != Value::Kind::Null) {
    const Object& a = PrimitiveArray(r, *v, PrimitiveType::Boolean, "available");
    std::vector<bool> flags(static_cast<std::size_t>(a.length));
    for (int32_t i = 0; i < a.length; ++i) flags[static_cast<std::size_t>(i)] = r.BoolAt(a, i);
    d.available = std::move(flags);
  }
  if (const Value* v = Member(root, "activeMissions")) {
    if (const Object* list = r.DerefOrNull(*v, "activeMissions")) {
      ExpectClass(*list, nrbf::ListTypeName(), "activeMissions");
      const Value* items = Member(*list, "_items");
      const Value* size = Member(*list, "_size");
      const Value* version = Member(*list, "_version");
      if (!items || !size || !version) throw DecodeError("activeMissions: list without _items, _size or _version");
      int32_t count = AsInt32(*size, "activeMissions._size");
      std::vector<int32_t> values;
      int32_t capacity = 0;
      if (items->kind != Value::Kind::Null) {
        const Object& a = PrimitiveArray(r, *items, PrimitiveType::Int32, "activeMissions._items");
        values = Int32Values(r, a);
        capacity = a.length;
      }
      if (count < 0 || count > capacity)
        throw DecodeError("activeMissions: count " + std::to_string(count) + " outside its array of " +
                          std::to_string(capacity));
      values.resize(static_cast<std::size_t>(count));
      d.activeMissions = std::make_shared<IntList>(
          IntList::Restore(std::move(values), capacity, AsInt32(*version, "activeMissions._version")));
    }
  }
  return d;
}

template <class Record, class Read>
Record Decode(std::span<const uint8_t> bytes, const nrbf::AllowList& allow, Read read, bool& dataIsNull,
              std::string& error) {
  dataIsNull = false;
  try {
    nrbf::Reader r(bytes, allow);
    r.Parse();
    Record out = read(r);
    error.clear();  // the text always speaks of the last decode
    return out;
  } catch (const DecodeError& e) {
    error = e.what();
  } catch (const std::bad_alloc&) {
    error = "out of memory while decoding";
  }
  dataIsNull = true;
  return Record{};
}

}  // namespace

std::vector<uint8_t> Serialization::serialization(const GameSaveStruct& data) { return SaveWriter().Write(data); }

GameSaveStruct Serialization::deserialization(std::span<const uint8_t> bytes) {
  return Decode<GameSaveStruct>(
      bytes, SaveAllowList(), [](const nrbf::Reader& r) { return SaveReader(r).Read(); }, dataIsNull, error);
}

std::vector<uint8_t> MissionsSerialization::Serialization(const MissionsData& data) {
  nrbf::Writer w;
  int32_t root = w.NewId();
  w.Header(root);
  int32_t lib = w.NewId();
  w.Library(lib, nrbf::LibraryFullName());
  const std::string& list = nrbf::ListTypeName();
  w.ClassHeader(root, "MissionsData",
                {{"available", BinaryType::PrimitiveArray, PrimitiveType::Boolean, {}, 0},
                 {"activeMissions", BinaryType::SystemClass, PrimitiveType::Int32, list, 0}},
                lib);
  if (data.available) {
    int32_t id = w.NewId();
    w.Reference(id);
    w.Defer([&w, id, &data] { w.BoolArray(id, *data.available); });
  } else {
    w.Null();
  }
  if (const IntList* l = data.activeMissions.get()) {
    int32_t id = w.NewId();
    w.Reference(id);
    w.Defer([&w, id, l, &list] {
      w.ClassHeader(id, list,
                    {{"_items", BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0},
                     Primitive("_size", PrimitiveType::Int32),
                     Primitive("_version", PrimitiveType::Int32)},
                    0);
      int32_t items = w.NewId();
      w.Reference(items);
      w.I32(static_cast<int32_t>(l->size()));
      w.I32(l->Version());
      w.Defer([&w, items, l] { w.Int32Array(items, l->values(), static_cast<std::size_t>(l->Capacity())); });
    });
  } else {
    w.Null();
  }
  w.Flush();
  w.End();
  return w.Take();
}

MissionsData MissionsSerialization::Deserialization(std::span<const uint8_t> bytes) {
  return Decode<MissionsData>(bytes, MissionsAllowList(), ReadMissions, dataIsNull, error);
}

}  // namespace offroad
