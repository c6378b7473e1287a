#include "persistence/nrbf.h"

#include <bit>
#include <cstring>
#include <algorithm>
#include <limits>

#include "persistence/serialization.h"

namespace offroad::nrbf {

std::string GenericTypeName(std::string_view type, int arity) {
  std::string s(type);
  s += '`';
  s += std::to_string(arity);
  s += '[';
  for (int i = 0; i < arity; ++i) {
    if (i) s += ',';
    s += '[';
    s += kInt32TypeArg;
    s += ']';
  }
  s += ']';
  return s;
}

const std::string& DictionaryTypeName() {
  static const std::string name = GenericTypeName("System.Collections.Generic.Dictionary", 2);
  return name;
}
const std::string& ComparerTypeName() {
  static const std::string name = GenericTypeName("System.Collections.Generic.GenericEqualityComparer", 1);
  return name;
}
const std::string& KeyValuePairTypeName() {
  static const std::string name = GenericTypeName("System.Collections.Generic.KeyValuePair", 2);
  return name;
}
const std::string& ListTypeName() {
  static const std::string name = GenericTypeName("System.Collections.Generic.List", 1);
  return name;
}
const std::string& LibraryFullName() {
  static const std::string name =
      std::string(kGameLibraryName) + ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
  return name;
}

// ---------------------------------------------------------------- writing

void Writer::I32(int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void Writer::F32(float v) { I32(static_cast<int32_t>(std::bit_cast<uint32_t>(v))); }

void Writer::String(std::string_view s) {
  auto n = static_cast<uint32_t>(s.size());
  do {
    uint8_t b = n & 0x7F;
    n >>= 7;
    if (n) b |= 0x80;
    U8(b);
  } while (n);
  out_.insert(out_.end(), s.begin(), s.end());
}

void Writer::Header(int32_t rootId) {
  Record(RecordType::SerializedStreamHeader);
  I32(rootId);
  I32(-1);
  I32(1);
  I32(0);
}

void Writer::Library(int32_t id, std::string_view name) {
  Record(RecordType::BinaryLibrary);
  I32(id);
  String(name);
}

void Writer::Reference(int32_t id) {
  Record(RecordType::MemberReference);
  I32(id);
}

void Writer::NullRun(int32_t count) {
  if (count <= 0) return;
  if (count == 1) {
    Null();
  } else if (count < 256) {
    Record(RecordType::ObjectNullMultiple256);
    U8(static_cast<uint8_t>(count));
  } else {
    Record(RecordType::ObjectNullMultiple);
    I32(count);
  }
}

void Writer::StringMember(const std::string* s) {
  if (!s) {
    Null();
    return;
  }
  if (auto it = strings_.find(*s); it != strings_.end()) {
    Reference(it->second);
    return;
  }
  int32_t id = NewId();
  strings_.emplace(*s, id);
  Record(RecordType::BinaryObjectString);
  I32(id);
  String(*s);
}

void Writer::ClassHeader(int32_t id, const std::string& name, const std::vector<MemberSpec>& members,
                         int32_t libraryId) {
  if (auto it = layouts_.find(name); it != layouts_.end() && it->second.members == members) {
    Record(RecordType::ClassWithId);
    I32(id);
    I32(it->second.id);
    return;
  }
  layouts_[name] = Layout{id, members};
  Record(libraryId ? RecordType::ClassWithMembersAndTypes : RecordType::SystemClassWithMembersAndTypes);
  I32(id);
  String(name);
  I32(static_cast<int32_t>(members.size()));
  for (const auto& m : members) String(m.name);
  for (const auto& m : members) U8(static_cast<uint8_t>(m.type));
  for (const auto& m : members) {
    switch (m.type) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        U8(static_cast<uint8_t>(m.primitive));
        break;
      case BinaryType::SystemClass:
        String(m.typeName);
        break;
      case BinaryType::Class:
        String(m.typeName);
        I32(m.libraryId);
        break;
      default:
        break;
    }
  }
  if (libraryId) I32(libraryId);
}

void Writer::Int32Array(int32_t id, std::span<const int32_t> values, std::size_t zeroPadTo) {
  std::size_t n = std::max(values.size(), zeroPadTo);
  Record(RecordType::ArraySinglePrimitive);
  I32(id);
  I32(static_cast<int32_t>(n));
  U8(static_cast<uint8_t>(PrimitiveType::Int32));
  out_.reserve(out_.size() + 4 * n);
  for (int32_t v : values) I32(v);
  for (std::size_t i = values.size(); i < n; ++i) I32(0);
}

void Writer::BoolArray(int32_t id, const std::vector<bool>& values) {
  Record(RecordType::ArraySinglePrimitive);
  I32(id);
  I32(static_cast<int32_t>(values.size()));
  U8(static_cast<uint8_t>(PrimitiveType::Boolean));
  for (bool b : values) U8(b ? 1 : 0);
}

void Writer::Flush() {
  while (!pending_.empty()) {
    auto write = std::move(pending_.front());
    pending_.pop_front();
    write();
  }
}

// ---------------------------------------------------------------- reading

namespace {

// Fixed encoded size of a primitive, 0 when variable (Char, Decimal) and -1
// when it is no value type at all.
int PrimitiveSize(PrimitiveType t) {
  switch (t) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte:
      return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16:
      return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single:
      return 4;
    case PrimitiveType::Double:
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime:
      return 8;
    case PrimitiveType::Char:
    case PrimitiveType::Decimal:
      return 0;
    default:
      return -1;
  }
}

std::string At(std::size_t pos) { return " at offset " + std::to_string(pos); }

}  // namespace

int Object::FindMember(std::string_view name) const {
  if (!meta) return -1;
  for (std::size_t i = 0; i < meta->memberNames.size(); ++i)
    if (meta->memberNames[i] == name) return static_cast<int>(i);
  return -1;
}

Reader::Reader(std::span<const uint8_t> data, const AllowList& allow)
    : data_(data), allow_(allow), elementBudget_(std::min(data.size(), kMaxObjects)) {}

void Reader::Need(std::size_t n) const {
  if (n > data_.size() - pos_) throw DecodeError("stream truncated" + At(pos_));
}

uint8_t Reader::U8() {
  Need(1);
  return data_[pos_++];
}

uint64_t Reader::Raw(std::size_t n) {
  Need(n);
  uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
  pos_ += n;
  return v;
}

int32_t Reader::I32() { return static_cast<int32_t>(static_cast<uint32_t>(Raw(4))); }

std::string Reader::String() {
  std::size_t start = pos_;
  uint32_t len = 0;
  for (int i = 0;; ++i) {
    uint8_t b = U8();
    if (i == 4 && (b & 0xF8)) throw DecodeError("bad string length" + At(start));
    len |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) break;
  }
  if (len > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
    throw DecodeError("bad string length" + At(start));
  Need(len);
  std::string s(reinterpret_cast<const char*>(data_.data() + pos_), len);
  pos_ += len;
  return s;
}

void Reader::Parse() {
  if (data_.empty()) throw DecodeError("no data");
  if (data_.size() > kMaxInputBytes)
    throw DecodeError("stream of " + std::to_string(data_.size()) + " bytes is larger than a save can be");
  if (U8() != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
    throw DecodeError("not a binary-formatter stream (no header)");
  rootId_ = I32();
  I32();  // header id, unused
  int32_t major = I32();
  int32_t minor = I32();
  if (major != 1 || minor != 0)
    throw DecodeError("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
  for (;;) {
    std::size_t at = pos_;
    auto t = static_cast<RecordType>(U8());
    switch (t) {
      case RecordType::MessageEnd:
        Root();  // the root must have been read
        return;  // anything after the end record is not ours
      case RecordType::BinaryLibrary:
        ReadLibrary();
        break;
      case RecordType::ClassWithId:
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes:
      case RecordType::BinaryObjectString:
      case RecordType::BinaryArray:
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString:
        ReadObject(t, 0);
        break;
      default:
        throw DecodeError("unexpected record type " + std::to_string(static_cast<int>(t)) + At(at));
    }
  }
}

void Reader::ReadLibrary() {
  int32_t id = I32();
  String();  // the name is informational; classes are matched by name alone
  if (!libraries_.insert(id).second) throw DecodeError("library id " + std::to_string(id) + " declared twice");
}

Object& Reader::Register(int32_t id) {
  if (objects_.size() >= kMaxObjects) throw DecodeError("too many objects");
  auto [it, fresh] = objects_.try_emplace(id);
  if (!fresh) throw DecodeError("object id " + std::to_string(id) + " used twice");
  return it->second;
}

void Reader::CheckAllowed(const ClassMeta& meta) const {
  const auto& names = meta.system ? allow_.systemClasses : allow_.gameClasses;
  for (const auto& n : names)
    if (n == meta.name) return;
  throw DecodeError("unexpected class '" + meta.name.substr(0, 80) + "'");
}

PrimitiveType Reader::ReadPrimitiveType(bool forArray) {
  std::size_t at = pos_;
  auto t = static_cast<PrimitiveType>(U8());
  int size = PrimitiveSize(t);
  if (size < 0 || (forArray && size == 0))
    throw DecodeError("unsupported primitive type " + std::to_string(static_cast<int>(t)) + At(at));
  return t;
}

Value Reader::ReadPrimitive(PrimitiveType t) {
  Value v;
  v.kind = Value::Kind::Primitive;
  v.type = t;
  switch (t) {
    case PrimitiveType::Char: {  // one UTF-8 encoded character
      uint8_t lead = U8();
      std::size_t extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
      v.bits = lead;
      Raw(extra);
      break;
    }
    case PrimitiveType::Decimal:  // written as text
      String();
      break;
    default:
      v.bits = Raw(static_cast<std::size_t>(PrimitiveSize(t)));
  }
  return v;
}

Value Reader::ReadValue(int depth, int32_t* nullRun) {
  for (;;) {
    std::size_t at = pos_;
    auto t = static_cast<RecordType>(U8());
    switch (t) {
      case RecordType::BinaryLibrary:  // may precede the record that first uses it
        ReadLibrary();
        continue;
      case RecordType::ObjectNull:
        return {};
      case RecordType::ObjectNullMultiple256:
      case RecordType::ObjectNullMultiple: {
        if (!nullRun) throw DecodeError("null run outside an array" + At(at));
        int32_t n = t == RecordType::ObjectNullMultiple256 ? U8() : I32();
        if (n <= 0) throw DecodeError("bad null run" + At(at));
        *nullRun = n;
        return {};
      }
      case RecordType::MemberReference: {
        Value v;
        v.kind = Value::Kind::Reference;
        v.ref = I32();
        return v;
      }
      case RecordType::MemberPrimitiveTyped:
        return ReadPrimitive(ReadPrimitiveType(false));
      case RecordType::ClassWithId:
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes:
      case RecordType::BinaryObjectString:
      case RecordType::BinaryArray:
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: {
        Value v;
        v.kind = Value::Kind::Reference;
        v.ref = ReadObject(t, depth + 1);
        return v;
      }
      default:
        throw DecodeError("unexpected record type " + std::to_string(static_cast<int>(t)) + At(at));
    }
  }
}

int32_t Reader::ReadObject(RecordType t, int depth) {
  if (depth > kMaxDepth) throw DecodeError("objects nested too deeply" + At(pos_));
  std::size_t at = pos_;
  int32_t id = I32();
  switch (t) {
    case RecordType::BinaryObjectString: {
      std::string s = String();
      Object& o = Register(id);
      o.kind = Object::Kind::String;
      o.text = std::move(s);
      return id;
    }
    case RecordType::ClassWithId: {
      int32_t metaId = I32();
      auto it = metaById_.find(metaId);
      if (it == metaById_.end()) throw DecodeError("class metadata " + std::to_string(metaId) + " not found" + At(at));
      Object& o = Register(id);
      o.meta = it->second;
      ReadMembers(o, *it->second, depth);
      return id;
    }
    case RecordType::SystemClassWithMembers:
    case RecordType::ClassWithMembers:
    case RecordType::SystemClassWithMembersAndTypes:
    case RecordType::ClassWithMembersAndTypes: {
      ClassMeta meta;
      meta.system = t == RecordType::SystemClassWithMembers || t == RecordType::SystemClassWithMembersAndTypes;
      meta.typed = t == RecordType::SystemClassWithMembersAndTypes || t == RecordType::ClassWithMembersAndTypes;
      meta.name = String();
      CheckAllowed(meta);
      int32_t count = I32();
      if (count < 0 || static_cast<std::size_t>(count) > data_.size() - pos_)
        throw DecodeError("bad member count" + At(at));
      meta.memberNames.reserve(static_cast<std::size_t>(count));
      std::unordered_set<std::string_view> seen;
      for (int32_t i = 0; i < count; ++i) meta.memberNames.push_back(String());
      for (const auto& n : meta.memberNames)
        if (!seen.insert(n).second) throw DecodeError("member '" + n.substr(0, 80) + "' repeated" + At(at));
      if (meta.typed) {
        Need(static_cast<std::size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
          uint8_t b = U8();
          if (b > static_cast<uint8_t>(BinaryType::PrimitiveArray)) throw DecodeError("bad member type" + At(pos_ - 1));
          meta.memberTypes.push_back(static_cast<BinaryType>(b));
        }
        meta.memberPrimitives.assign(static_cast<std::size_t>(count), PrimitiveType::Null);
        for (int32_t i = 0; i < count; ++i) {
          switch (meta.memberTypes[i]) {
            case BinaryType::Primitive:
              meta.memberPrimitives[i] = ReadPrimitiveType(false);
              break;
            case BinaryType::PrimitiveArray:
              meta.memberPrimitives[i] = ReadPrimitiveType(true);
              break;
            case BinaryType::SystemClass:
              String();
              break;
            case BinaryType::Class:
              String();
              I32();
              break;
            default:
              break;
          }
        }
      }
      if (t == RecordType::ClassWithMembers || t == RecordType::ClassWithMembersAndTypes) {
        int32_t lib = I32();
        if (!libraries_.count(lib)) throw DecodeError("library " + std::to_string(lib) + " not declared" + At(at));
      }
      const ClassMeta* m = &metas_.emplace_back(std::move(meta));
      Object& o = Register(id);
      metaById_[id] = m;
      o.meta = m;
      ReadMembers(o, *m, depth);
      return id;
    }
    case RecordType::ArraySinglePrimitive: {
      int32_t len = I32();
      if (len < 0) throw DecodeError("negative array length" + At(at));
      PrimitiveType et = ReadPrimitiveType(true);
      Object& o = Register(id);
      o.length = len;
      ReadPrimitiveArrayData(o, et);
      return id;
    }
    case RecordType::ArraySingleObject:
    case RecordType::ArraySingleString: {
      int32_t len = I32();
      if (len < 0) throw DecodeError("negative array length" + At(at));
      Object& o = Register(id);
      o.length = len;
      ReadElements(o, depth);
      return id;
    }
    case RecordType::BinaryArray: {
      uint8_t shape = U8();
      int32_t rank = I32();
      if (shape != 0 || rank != 1) throw DecodeError("unsupported array shape" + At(at));
      int32_t len = I32();
      if (len < 0) throw DecodeError("negative array length" + At(at));
      uint8_t bt = U8();
      if (bt > static_cast<uint8_t>(BinaryType::PrimitiveArray)) throw DecodeError("bad element type" + At(pos_ - 1));
      PrimitiveType et = PrimitiveType::Null;
      switch (static_cast<BinaryType>(bt)) {
        case BinaryType::Primitive:
          et = ReadPrimitiveType(true);
          break;
        case BinaryType::PrimitiveArray:
          ReadPrimitiveType(true);
          break;
        case BinaryType::SystemClass:
          String();
          break;
        case BinaryType::Class:
          String();
          I32();
          break;
        default:
          break;
      }
      Object& o = Register(id);
      o.length = len;
      if (static_cast<BinaryType>(bt) == BinaryType::Primitive)
        ReadPrimitiveArrayData(o, et);
      else
        ReadElements(o, depth);
      return id;
    }
    default:
      throw DecodeError("unexpected record type" + At(at));
  }
}

void Reader::ReadPrimitiveArrayData(Object& o, PrimitiveType t) {
  o.kind = Object::Kind::PrimitiveArray;
  o.elementType = t;
  std::size_t bytes = static_cast<std::size_t>(o.length) * static_cast<std::size_t>(PrimitiveSize(t));
  Need(bytes);
  o.dataOffset = pos_;
  pos_ += bytes;
}

void Reader::ReadMembers(Object& o, const ClassMeta& meta, int depth) {
  o.kind = Object::Kind::Class;
  // Every member takes at least one byte: refuse before allocating.
  Need(meta.memberNames.size());
  o.values.reserve(meta.memberNames.size());
  for (std::size_t i = 0; i < meta.memberNames.size(); ++i) {
    if (meta.typed && meta.memberTypes[i] == BinaryType::Primitive)
      o.values.push_back(ReadPrimitive(meta.memberPrimitives[i]));
    else
      o.values.push_back(ReadValue(depth, nullptr));
  }
}

void Reader::ReadElements(Object& o, int depth) {
  o.kind = Object::Kind::ObjectArray;
  auto len = static_cast<std::size_t>(o.length);
  // Runs of nulls are short on the wire; the budget (the input size, and no
  // more elements than objects are allowed) keeps a few bytes from standing
  // for millions of elements.
  if (len > elementBudget_) throw DecodeError("array of " + std::to_string(len) + " elements is too long");
  elementBudget_ -= len;
  for (std::size_t i = 0; i < len;) {
    int32_t run = 0;
    Value v = ReadValue(depth, &run);
    if (run > 0) {
      if (static_cast<std::size_t>(run) > len - i) throw DecodeError("null run overruns its array" + At(pos_));
      o.values.insert(o.values.end(), static_cast<std::size_t>(run), Value{});
      i += static_cast<std::size_t>(run);
    } else {
      o.values.push_back(v);
      ++i;
    }
  }
}

const Object& Reader::Root() const {
  auto it = objects_.find(rootId_);
  if (it == objects_.end()) throw DecodeError("root object " + std::to_string(rootId_) + " missing");
  return it->second;
}

const Object* Reader::DerefOrNull(const Value& v, std::string_view what) const {
  if (v.kind == Value::Kind::Null) return nullptr;
  if (v.kind != Value::Kind::Reference) throw DecodeError(std::string(what) + ": expected an object");
  auto it = objects_.find(v.ref);
  if (it == objects_.end())
    throw DecodeError(std::string(what) + ": reference to missing object " + std::to_string(v.ref));
  return &it->second;
}

const Object& Reader::Deref(const Value& v, std::string_view what) const {
  const Object* o = DerefOrNull(v, what);
  if (!o) throw DecodeError(std::string(what) + ": unexpected null");
  return *o;
}

int32_t Reader::Int32At(const Object& a, int32_t i) const {
  std::size_t p = a.dataOffset + 4 * static_cast<std::size_t>(i);
  uint32_t u = 0;
  for (int k = 0; k < 4; ++k) u |= static_cast<uint32_t>(data_[p + k]) << (8 * k);
  return static_cast<int32_t>(u);
}

bool Reader::BoolAt(const Object& a, int32_t i) const { return data_[a.dataOffset + static_cast<std::size_t>(i)] != 0; }

}  // namespace offroad::nrbf
