/*
 * Converts the save record and the missions record to and from .NET's binary object stream.
 * Writing puts numbers inline in member order, while cars, arrays and dictionaries get an id and a
 * reference there and have their bodies deferred until the flush. Reading parses the whole stream
 * against a list of accepted class names, then picks members out of the parsed objects by name.
 * For the save record one member visitor drives the layout, the writer and the reader, with the
 * overload for the member's type doing the work. Decoding errors surface as exceptions that Decode
 * turns into a default record, a flag and a message.
 */
#include "persistence/serialization.h"

#include <array>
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

constexpr MemberSpec Primitive(std::string_view name, PrimitiveType t) {
  return {name, BinaryType::Primitive, t, {}, 0};
}

// ---------------------------------------------------------------- writing

// Member layout of a record, from the C++ type of each member.
struct SpecBuilder {
  // The overload is chosen by the member's C++ type, so a member of a new type needs one here, one
  // in SaveWriter and one in SaveReader.
  int32_t libraryId;
  std::vector<MemberSpec> specs;
  void operator()(const char* n, const int32_t&) { specs.push_back(Primitive(n, PrimitiveType::Int32)); }
  void operator()(const char* n, const float&) { specs.push_back(Primitive(n, PrimitiveType::Single)); }
  void operator()(const char* n, const std::optional<std::string>&) {
    specs.push_back({n, BinaryType::String, PrimitiveType::Int32, {}, 0});
  }
  void operator()(const char* n, const std::optional<CarArray>&) {
    // Car is a library class, so its entry carries the library id; the other entries here pass 0.
    specs.push_back({n, BinaryType::Class, PrimitiveType::Int32, "Car[]", libraryId});
  }
  void operator()(const char* n, const IntDictionary&) {
    specs.push_back({n, BinaryType::SystemClass, PrimitiveType::Int32, nrbf::DictionaryTypeName(), 0});
  }
  void operator()(const char* n, const std::optional<std::vector<int32_t>>&) {
    specs.push_back({n, BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0});
  }
};

// The layouts depend on nothing but the library id, which every stream
// hands out second: they are built once.
constexpr int32_t kLibraryId = 2;

const std::vector<MemberSpec>& SaveSpecs() {
  static const std::vector<MemberSpec> specs = [] {
    SpecBuilder b{kLibraryId, {}};
    // Visited just for its member types; the values play no part in the layout.
    GameSaveStruct s;
    detail::ForEachSaveMember(s, b);
    // A member of a local is not moved implicitly, so without std::move the vector would be
    // copied.
    return std::move(b.specs);
  }();
  return specs;
}

const std::vector<MemberSpec>& CarSpecs() {
  static const std::vector<MemberSpec> specs = [] {
    std::vector<MemberSpec> v;
    Car c;
    detail::ForEachCarMember(c, [&](const char* n, auto& m) {
      // Anything that is not a float is declared Int32, which fits Car as it stands; a member of a
      // third type would need its own case.
      v.push_back(Primitive(n, std::is_same_v<std::decay_t<decltype(m)>, float> ? PrimitiveType::Single
                                                                                 : PrimitiveType::Int32));
    });
    return v;
  }();
  return specs;
}

// With pairs, and without: a dictionary never added to has no pair array.
std::span<const MemberSpec> DictionarySpecs(bool hasPairs) {
  // Static, because the returned span merely points at the array. KeyValuePairs has to stay last,
  // since the short form is made by cutting the span to three entries.
  static const MemberSpec specs[] = {
      Primitive("Version", PrimitiveType::Int32),
      {"Comparer", BinaryType::SystemClass, PrimitiveType::Int32, nrbf::ComparerTypeName(), 0},
      Primitive("HashSize", PrimitiveType::Int32),
      {"KeyValuePairs", BinaryType::SystemClass, PrimitiveType::Int32, nrbf::KeyValuePairArrayTypeName(), 0},
  };
  return {specs, hasPairs ? 4u : 3u};
}

class SaveWriter {
 public:
  // The layout and the values come from the same visitor, so their order cannot drift apart. The
  // deferred bodies keep pointers into s, which must therefore stay alive and unchanged until the
  // flush is done. The root id has to be drawn before the library id, because the cached layouts
  // rely on the library having the second one.
  std::vector<uint8_t> Write(const GameSaveStruct& s) {
    int32_t root = w_.NewId();
    w_.Header(root);
    lib_ = w_.NewId();  // kLibraryId: the second id of a fresh writer
    w_.Library(lib_, nrbf::LibraryFullName());
    w_.ClassHeader(root, "GameSaveStruct", SaveSpecs(), lib_);
    detail::ForEachSaveMember(s, *this);
    // The deferred bodies must be in the stream before its end is marked.
    w_.Flush();
    w_.End();
    return w_.Take();
  }

  void operator()(const char*, const int32_t& v) { w_.I32(v); }
  void operator()(const char*, const float& v) { w_.F32(v); }
  // An absent string is passed as a null pointer, which keeps it distinct from an empty one.
  void operator()(const char*, const std::optional<std::string>& v) { w_.StringMember(v ? &*v : nullptr); }

  // Leaves a reference in the record and queues the array body. The lambda runs after this call
  // has returned, so it captures a pointer to the caller's array and not the reference parameter.
  void operator()(const char*, const std::optional<CarArray>& cars) {
    if (!cars) return w_.Null();
    int32_t id = w_.NewId();
    w_.Reference(id);
    const CarArray* c = &*cars;
    w_.Defer([this, id, c] { WriteCars(id, *c); });
  }

  // There is no null case here: an untouched dictionary still gets an object of its own, holding
  // its version and hash size.
  void operator()(const char*, const IntDictionary& d) {
    int32_t id = w_.NewId();
    w_.Reference(id);
    const IntDictionary* p = &d;
    w_.Defer([this, id, p] { WriteDictionary(id, *p); });
  }

  void operator()(const char*, const std::optional<std::vector<int32_t>>& a) {
    // Absent and empty differ on the wire: an absent array is a null, an empty one an array of
    // length 0.
    if (!a) return w_.Null();
    int32_t id = w_.NewId();
    w_.Reference(id);
    const std::vector<int32_t>* v = &*a;
    w_.Defer([this, id, v] { w_.Int32Array(id, *v); });
  }

 private:
  void WriteCars(int32_t id, const CarArray& cars) {
    w_.Record(nrbf::RecordType::BinaryArray);
    w_.I32(id);
    w_.U8(0);  // single-dimensional
    // The rank, followed by the length of the single dimension.
    w_.I32(1);
    w_.I32(static_cast<int32_t>(cars.size()));
    w_.U8(static_cast<uint8_t>(BinaryType::Class));
    w_.String("Car");
    w_.I32(lib_);
    int32_t nulls = 0;
    // Empty slots are counted and written as one run ahead of the next car, or after the loop. For
    // car, null, null, car the calls are NullRun(0), a reference, NullRun(2), a reference,
    // NullRun(0). Dropping the last call would lose trailing empty slots.
    for (const auto& car : cars) {
      if (!car) {
        ++nulls;
        continue;
      }
      w_.NullRun(nulls);
      nulls = 0;
      int32_t carId = w_.NewId();
      w_.Reference(carId);
      const Car* c = &*car;
      w_.Defer([this, carId, c] { WriteCar(carId, *c); });
    }
    w_.NullRun(nulls);
  }

  void WriteCar(int32_t id, const Car& car) {
    w_.ClassHeader(id, "Car", CarSpecs(), lib_);
    // Reuses the record's overloads for int and float; they ignore the name, so null will do.
    detail::ForEachCarMember(car, [&](const char*, const auto& m) { (*this)(nullptr, m); });
  }

  void WriteDictionary(int32_t id, const IntDictionary& d) {
    // Decided by the hash size and not by the entry count: a restored dictionary can have a hash
    // size but no entries, and then writes a pair array of length 0.
    bool hasPairs = d.HashSize() != 0;
    w_.ClassHeader(id, nrbf::DictionaryTypeName(), DictionarySpecs(hasPairs), 0);
    w_.I32(d.Version());
    // Both dictionaries share the one default comparer object.
    if (comparerId_ == 0) {
      // The first dictionary body to run draws the id and queues the object; the other then finds
      // a non-zero id and just refers to it. The comparer has no members, so its class header is
      // the whole body.
      comparerId_ = w_.NewId();
      int32_t cid = comparerId_;
      w_.Defer([this, cid] { w_.ClassHeader(cid, nrbf::ComparerTypeName(), std::span<const MemberSpec>{}, 0); });
    }
    w_.Reference(comparerId_);
    w_.I32(d.HashSize());
    if (!hasPairs) return;
    int32_t pairsId = w_.NewId();
    w_.Reference(pairsId);
    const IntDictionary* p = &d;
    w_.Defer([this, pairsId, p] { WritePairs(pairsId, *p); });
  }

  void WritePairs(int32_t id, const IntDictionary& d) {
    static constexpr MemberSpec specs[] = {Primitive("key", PrimitiveType::Int32),
                                           Primitive("value", PrimitiveType::Int32)};
    const std::string& kvp = nrbf::KeyValuePairTypeName();
    w_.Record(nrbf::RecordType::BinaryArray);
    w_.I32(id);
    w_.U8(0);
    w_.I32(1);
    w_.I32(static_cast<int32_t>(d.size()));
    // A system class is given by its name alone, whereas the Car array adds a library id after the
    // name.
    w_.U8(static_cast<uint8_t>(BinaryType::SystemClass));
    w_.String(kvp);
    // Walks the entries in insertion order, so that order survives a round trip.
    for (const auto& [key, value] : d) {
      // Value types written inline take negative ids; nothing refers to them.
      w_.ClassHeader(-w_.NewId(), kvp, specs, 0);
      // Key and value follow their header in the order that specs declares them.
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
  // Covers the classes SaveWriter emits, library classes first and system classes second. A class
  // added to the writer belongs here too.
  static const nrbf::AllowList list{
      {"GameSaveStruct", "Car"},
      {nrbf::DictionaryTypeName(), nrbf::ComparerTypeName(), nrbf::KeyValuePairTypeName()}};
  return list;
}

const nrbf::AllowList& MissionsAllowList() {
  static const nrbf::AllowList list{{"MissionsData"}, {nrbf::ListTypeName()}};
  return list;
}

// Where in the record a value sits, for the failure message: the parts are
// joined only when the decode fails.
struct Where {
  // Holds views and copies nothing, so building one for a check that passes costs no allocation.
  // The text must outlive it, as literals and the member names from the macros do.
  std::string_view base, suffix = {};
  std::string Text() const { return std::string(base) + std::string(suffix); }
};

// Failures build their message out of line; the checks stay cheap.
[[noreturn, gnu::cold, gnu::noinline]] void Fail(const Where& where, std::string_view problem) {
  throw DecodeError(where.Text() + std::string(problem));
}

[[noreturn, gnu::cold, gnu::noinline]] void FailExpectedClass(const Where& where, std::string_view name) {
  // At most 60 characters of the name go into the message; a shorter name passes whole.
  throw DecodeError(where.Text() + ": expected " + std::string(name.substr(0, 60)));
}

void ExpectClass(const nrbf::Reader& r, const Object& o, std::string_view name, const Where& where) {
  // The kind is tested first, so the class name is asked of class objects only.
  if (o.kind != Object::Kind::Class || r.ClassName(o) != name) FailExpectedClass(where, name);
}

int32_t AsInt32(const Value& v, const Where& where) {
  if (v.kind != Value::Kind::Primitive || v.type != PrimitiveType::Int32) Fail(where, ": expected Int32");
  // Keeps the low 32 bits and reads them as signed: 0xFFFFFFFF becomes -1.
  return static_cast<int32_t>(static_cast<uint32_t>(v.bits));
}

// Non-finite values would reach the physics world (pose, fuel); they are
// replaced, and the rest of the record stands.
float AsSingle(const Value& v, const Where& where) {
  if (v.kind != Value::Kind::Primitive || v.type != PrimitiveType::Single) Fail(where, ": expected Single");
  // Reinterprets the bit pattern and does not convert the number: 0x3F800000 becomes 1.0.
  float f = std::bit_cast<float>(static_cast<uint32_t>(v.bits));
  // Catches NaN and both infinities. A wrong type, by contrast, has already failed the decode
  // above.
  if (!std::isfinite(f)) {
    PersistenceLog("Save record: " + where.Text() + " is not a finite number, replaced by 0");
    f = 0;
  }
  return f;
}

// Callers rule out a null value first, since this one demands an array. They ask for Boolean or
// Int32, so the message tells just those two apart.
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

#define OFFROAD_COUNT(name) +1
// Expands to 0 +1 +1 and so on, one for each listed member, which gives 8 and sizes the slot table
// below to match the list.
constexpr std::size_t kCarMembers = 0 OFFROAD_CAR_MEMBERS(OFFROAD_COUNT);
#undef OFFROAD_COUNT

// Members are matched by name: a record from another build with members
// added or dropped still loads, so its version can be checked.
class SaveReader {
 public:
  explicit SaveReader(const nrbf::Reader& r) : r_(r) {}

  GameSaveStruct Read() {
    const Object& root = r_.Root();
    ExpectClass(r_, root, "GameSaveStruct", {"root"});
    GameSaveStruct s;
    // Member searches the object obj_ points at, so this must be set before the visit starts.
    obj_ = &root;
    detail::ForEachSaveMember(s, *this);
    return s;
  }

  void operator()(const char* n, int32_t& m) {
    // A member absent from the stream keeps its default; one that is present with another type
    // fails the whole decode.
    if (const Value* v = Member(n)) m = AsInt32(*v, {n});
  }
  void operator()(const char* n, float& m) {
    if (const Value* v = Member(n)) m = AsSingle(*v, {n});
  }
  void operator()(const char* n, std::optional<std::string>& m) {
    const Value* v = Member(n);
    if (!v) return;
    const Object* o = r_.DerefOrNull(*v, n);
    // A null string and a missing member both leave the optional empty.
    if (!o) return;
    if (o->kind != Object::Kind::String) throw DecodeError(std::string(n) + ": expected a string");
    m = r_.Text(*o);
  }
  void operator()(const char* n, std::optional<CarArray>& m) {
    const Value* v = Member(n);
    if (!v) return;
    const Object* a = r_.DerefOrNull(*v, n);
    if (!a) return;
    if (a->kind != Object::Kind::ObjectArray) throw DecodeError("cars: expected an array of Car");
    CarArray cars;
    cars.reserve(a->valueCount);
    for (uint32_t i = 0; i < a->valueCount; ++i) {
      const Object* c = r_.DerefOrNull(r_.ValueAt(*a, i), "cars element");
      if (!c) {
        // An empty slot is kept, so the cars after it keep their positions.
        cars.emplace_back();
        continue;
      }
      // The slot table is valid for one class record, known by its meta number. A car with another
      // one has its class name checked and its member positions looked up again.
      if (c->kind != Object::Kind::Class || c->meta != carSlots_.meta) {
        ExpectClass(r_, *c, "Car", {"cars element"});
        carSlots_.meta = c->meta;
        std::size_t k = 0;
        uint32_t hint = 0;
        // Visited for its member names alone. The positions are stored in list order, the same
        // order in which Member later reads them back through visit_.
        Car probe;
        detail::ForEachCarMember(probe, [&](const char* name, auto&) {
          carSlots_.at[k++] = r_.MemberIndex(*c, name, &hint);
        });
      }
      Car car;
      // The car is read by the same overloads as the record, so obj_ and slots_ point at the car
      // during the visit. Both must be put back afterwards, or the next record member would be
      // searched for in the last car. visit_ restarts at 0 for each car that is present.
      const Object* saved = obj_;
      obj_ = c;
      slots_ = &carSlots_;
      visit_ = 0;
      detail::ForEachCarMember(car, *this);
      slots_ = nullptr;
      obj_ = saved;
      cars.push_back(car);
    }
    m = std::move(cars);
  }
  void operator()(const char* n, IntDictionary& m) {
    const Value* v = Member(n);
    if (!v) return;
    const Object* d = r_.DerefOrNull(*v, n);
    if (!d) return;  // a null dictionary reads as an empty one
    std::string_view what(n);
    ExpectClass(r_, *d, nrbf::DictionaryTypeName(), {what});
    const Value* version = r_.Member(*d, "Version");
    const Value* hashSize = r_.Member(*d, "HashSize");
    // Unlike the record's own members, these two have no default to fall back on, so a dictionary
    // lacking either is refused.
    if (!version || !hashSize) throw DecodeError(std::string(what) + ": dictionary without Version or HashSize");
    // The comparer is checked for its class if present, but nothing of it is kept.
    if (const Value* cmp = r_.Member(*d, "Comparer"))
      if (const Object* c = r_.DerefOrNull(*cmp, what, ".Comparer"))
        ExpectClass(r_, *c, nrbf::ComparerTypeName(), {what, ".Comparer"});
    // Stays empty when the pair array is missing or null, which matches the writer leaving it out
    // at hash size 0.
    std::vector<IntDictionary::Entry> entries;
    if (const Value* pairs = r_.Member(*d, "KeyValuePairs")) {
      if (const Object* a = r_.DerefOrNull(*pairs, what, ".KeyValuePairs")) {
        if (a->kind != Object::Kind::ObjectArray)
          throw DecodeError(std::string(what) + ".KeyValuePairs: expected an array");
        entries.reserve(a->valueCount);
        const std::string& kvp = nrbf::KeyValuePairTypeName();
        // The pairs share one class record: its name and member order are
        // looked up once.
        uint32_t pairMeta = UINT32_MAX;
        int32_t keyAt = -1, valueAt = -1;
        for (uint32_t i = 0; i < a->valueCount; ++i) {
          const Object& p = r_.Deref(r_.ValueAt(*a, i), what, " pair");
          // Same scheme as for the cars: positions are looked up again when the meta number
          // changes, and UINT32_MAX makes the first pair do so.
          if (p.kind != Object::Kind::Class || p.meta != pairMeta) {
            ExpectClass(r_, p, kvp, {what, " pair"});
            pairMeta = p.meta;
            uint32_t hint = 0;
            keyAt = r_.MemberIndex(p, "key", &hint);
            valueAt = r_.MemberIndex(p, "value", &hint);
            if (keyAt < 0 || valueAt < 0) throw DecodeError(std::string(what) + ": pair without key or value");
          }
          entries.emplace_back(AsInt32(r_.ValueAt(p, static_cast<uint32_t>(keyAt)), {what, " key"}),
                               AsInt32(r_.ValueAt(p, static_cast<uint32_t>(valueAt)), {what, " value"}));
        }
      }
    }
    // Restore returns nothing when a key repeats, and m is assigned after that test, so a refused
    // dictionary does not reach the record.
    auto restored = IntDictionary::Restore(AsInt32(*version, {what, ".Version"}),
                                           AsInt32(*hashSize, {what, ".HashSize"}), std::move(entries));
    if (!restored) throw DecodeError(std::string(what) + ": a key appears twice");
    m = std::move(*restored);
  }
  void operator()(const char* n, std::optional<std::vector<int32_t>>& m) {
    const Value* v = Member(n);
    // Null has to be sorted out here, because PrimitiveArray demands an object.
    if (!v || v->kind == Value::Kind::Null) return;
    m = Int32Values(r_, PrimitiveArray(r_, *v, PrimitiveType::Int32, n));
  }

 private:
  // Objects of one class record share its member order: names are matched
  // once per class record, not once per object.
  struct Slots {
    // UINT32_MAX stands for no class record seen yet, so the first car fills the table.
    uint32_t meta = UINT32_MAX;
    std::array<int32_t, kCarMembers> at{};
  };

  // Finds a member in one of two ways. With slots_ set the name is ignored and the next stored
  // position is used, so calls must follow the car list's order, one for each member; visit_ moves
  // on even for an absent member, whose position is negative. Otherwise the search goes by name.
  const Value* Member(std::string_view name) {
    if (slots_) {
      int32_t i = slots_->at[visit_++];
      return i < 0 ? nullptr : &r_.ValueAt(*obj_, static_cast<uint32_t>(i));
    }
    return r_.Member(*obj_, name, &hint_);
  }

  const nrbf::Reader& r_;
  const Object* obj_ = nullptr;
  uint32_t hint_ = 0;
  Slots carSlots_;
  Slots* slots_ = nullptr;
  std::size_t visit_ = 0;
};

MissionsData ReadMissions(const nrbf::Reader& r) {
  const Object& root = r.Root();
  ExpectClass(r, root, "MissionsData", {"root"});
  MissionsData d;
  // A missing or null array leaves available empty, while an array of length 0 yields an empty
  // vector.
  if (const Value* v = r.Member(root, "available"); v && v->kind != Value::Kind::Null) {
    const Object& a = PrimitiveArray(r, *v, PrimitiveType::Boolean, "available");
    std::vector<bool> flags(static_cast<std::size_t>(a.length));
    for (int32_t i = 0; i < a.length; ++i) flags[static_cast<std::size_t>(i)] = r.BoolAt(a, i);
    d.available = std::move(flags);
  }
  if (const Value* v = r.Member(root, "activeMissions")) {
    if (const Object* list = r.DerefOrNull(*v, "activeMissions")) {
      ExpectClass(r, *list, nrbf::ListTypeName(), {"activeMissions"});
      const Value* items = r.Member(*list, "_items");
      const Value* size = r.Member(*list, "_size");
      const Value* version = r.Member(*list, "_version");
      if (!items || !size || !version) throw DecodeError("activeMissions: list without _items, _size or _version");
      int32_t count = AsInt32(*size, {"activeMissions._size"});
      std::vector<int32_t> values;
      int32_t capacity = 0;
      if (items->kind != Value::Kind::Null) {
        const Object& a = PrimitiveArray(r, *items, PrimitiveType::Int32, "activeMissions._items");
        // Reads the whole backing array, spare places included. With _size 3 and an _items array
        // of 4, four values are read, the resize below cuts them to three, and the capacity is
        // restored as 4.
        values = Int32Values(r, a);
        capacity = a.length;
      }
      // With a null _items the capacity is still 0, so a positive count is refused here as well.
      // Past this test the resize can only shrink.
      if (count < 0 || count > capacity)
        throw DecodeError("activeMissions: count " + std::to_string(count) + " outside its array of " +
                          std::to_string(capacity));
      values.resize(static_cast<std::size_t>(count));
      d.activeMissions = std::make_shared<IntList>(
          IntList::Restore(std::move(values), capacity, AsInt32(*version, {"activeMissions._version"})));
    }
  }
  return d;
}

// Runs parsing and reading under one handler, so read may throw DecodeError at any depth. Other
// exceptions than the two caught pass through to the caller.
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
  // Both handlers arrive here. The caller gets a default record and has to test dataIsNull to tell
  // it from a decoded one.
  dataIsNull = true;
  return Record{};
}

}  // namespace

// A new writer for each call, because the ids and the shared comparer id belong to a single
// stream.
std::vector<uint8_t> Serialization::serialization(const GameSaveStruct& data) { return SaveWriter().Write(data); }

GameSaveStruct Serialization::deserialization(std::span<const uint8_t> bytes) {
  // The object's own dataIsNull and error go in by reference, so each call overwrites the outcome
  // of the one before.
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
  // The values written next must follow this order: available first, then activeMissions.
  w.ClassHeader(root, "MissionsData",
                {{"available", BinaryType::PrimitiveArray, PrimitiveType::Boolean, {}, 0},
                 {"activeMissions", BinaryType::SystemClass, PrimitiveType::Int32, list, 0}},
                lib);
  if (data.available) {
    int32_t id = w.NewId();
    w.Reference(id);
    // Captures locals by reference, which holds because the flush happens before this function
    // returns.
    w.Defer([&w, id, &data] { w.BoolArray(id, *data.available); });
  } else {
    w.Null();
  }
  if (const IntList* l = data.activeMissions.get()) {
    int32_t id = w.NewId();
    w.Reference(id);
    // Captures the raw list pointer; data's shared_ptr keeps the list alive meanwhile. The list
    // must not change before the flush, or its size and items could disagree.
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
      // Queued from inside a queued body, so the flush has to cover bodies added while it runs.
      // The capacity goes along because the reader takes the array's length as the list's
      // capacity.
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
  // ReadMissions keeps no state between calls, so it is passed directly, where the save record
  // needs a reader object.
  return Decode<MissionsData>(bytes, MissionsAllowList(), ReadMissions, dataIsNull, error);
}

}  // namespace offroad
