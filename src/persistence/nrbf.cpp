/*
 * Writes and reads the binary-formatter stream that holds a save. Writer appends records to out_,
 * giving repeated strings a reference and repeated class layouts a short record, and Flush runs
 * the writes that were queued. Reader::Parse walks the records once into flat tables of objects,
 * class layouts, members and values; lookups by id and name work on those tables afterwards.
 * Strings and primitive arrays are kept as offsets into the input, so its bytes must outlive the
 * use of the Reader. Malformed input ends in a DecodeError.
 */
#include "persistence/nrbf.h"

#include <bit>
#include <cstring>
#include <algorithm>
#include <limits>

#include "persistence/serialization.h"

namespace offroad::nrbf {

// Appends a backtick, the arity and the argument list. Arity 2 ends in [[T],[T]], where T is
// kInt32TypeArg for both arguments.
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

// Built on first use and kept until the program ends, so views of the returned text, such as those
// in a Writer's layouts, stay valid. The name functions below work the same way.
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
const std::string& KeyValuePairArrayTypeName() {
  static const std::string name = KeyValuePairTypeName() + "[]";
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
  // Bytes go out lowest first whatever the machine's order: 258 is written as 02 01 00 00. The
  // unsigned copy makes the shifts plain bit moves for negative values too.
  auto u = static_cast<uint32_t>(v);
  std::size_t at = out_.size();
  out_.resize(at + 4);
  for (int i = 0; i < 4; ++i) out_[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(u >> (8 * i));
}

// Writes the float's bit pattern unchanged, so it reads back exactly.
void Writer::F32(float v) { I32(static_cast<int32_t>(std::bit_cast<uint32_t>(v))); }

// The length precedes the text in groups of 7 bits, lowest first, with the high bit set while more
// follow. Length 300 becomes AC 02. Five bytes are enough for 32 bits.
void Writer::String(std::string_view s) {
  uint8_t prefix[5];
  std::size_t k = 0;
  auto n = static_cast<uint32_t>(s.size());
  // The body runs at least once, so an empty string still gets its single 0 length byte.
  do {
    uint8_t b = n & 0x7F;
    n >>= 7;
    if (n) b |= 0x80;
    prefix[k++] = b;
  } while (n);
  out_.insert(out_.end(), prefix, prefix + k);
  out_.insert(out_.end(), s.begin(), s.end());
}

void Writer::Header(int32_t rootId) {
  Record(RecordType::SerializedStreamHeader);
  I32(rootId);
  // The header id, which Parse reads and ignores; the 1 and 0 after it are the version Parse
  // insists on.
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

// Picks the shortest record for the run: nothing for 0 or less, a plain null for 1, a one-byte
// count for 2 to 255 and a four-byte count from 256.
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

// The first use of a text writes it under a new id; an equal text later becomes a reference to
// that id. A null pointer is written as a null, which stays distinct from an empty string.
void Writer::StringMember(const std::string* s) {
  if (!s) {
    Null();
    return;
  }
  // A record holds a handful of strings: a scan beats hashing them.
  for (const auto& [text, id] : strings_)
    if (text == *s) {
      Reference(id);
      return;
    }
  int32_t id = NewId();
  strings_.emplace_back(*s, id);
  Record(RecordType::BinaryObjectString);
  I32(id);
  String(*s);
}

namespace {

// Equal pointers with equal sizes settle the answer without comparing characters.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.data() == b.data() || a == b);
}

bool SameSpec(const MemberSpec& a, const MemberSpec& b) {
  return a.type == b.type && a.primitive == b.primitive && a.libraryId == b.libraryId && SameText(a.name, b.name) &&
         SameText(a.typeName, b.typeName);
}

}  // namespace

// Starts an object of a class; the caller writes the member values after it. A class seen before
// with the same members is written as the new id plus the id of the object that carried the full
// layout.
void Writer::ClassHeader(int32_t id, std::string_view name, std::span<const MemberSpec> members,
                         int32_t libraryId) {
  Layout* known = nullptr;
  for (auto& l : layouts_)  // names outlive the writer: the same text is usually the same pointer
    if (SameText(l.name, name)) known = &l;
  if (known) {
    auto first = layoutMembers_.begin() + static_cast<std::ptrdiff_t>(known->first);
    // The four-iterator form also compares the counts, so a layout with more or fewer members does
    // not match.
    if (std::equal(members.begin(), members.end(), first, first + static_cast<std::ptrdiff_t>(known->count),
                   SameSpec)) {
      Record(RecordType::ClassWithId);
      I32(id);
      I32(known->id);
      return;
    }
  }
  Layout layout{name, id, layoutMembers_.size(), members.size()};
  layoutMembers_.insert(layoutMembers_.end(), members.begin(), members.end());
  // The same name with other members replaces the remembered layout, so later objects are compared
  // with the newest one. The pointer is still valid, since layouts_ grows only when nothing was
  // found.
  if (known)
    *known = layout;
  else
    layouts_.push_back(layout);
  // A libraryId of 0 marks a system class, which carries no library id at the end.
  Record(libraryId ? RecordType::ClassWithMembersAndTypes : RecordType::SystemClassWithMembersAndTypes);
  I32(id);
  String(name);
  I32(static_cast<int32_t>(members.size()));
  // Names, type bytes and extra type details go out as three separate blocks, not member by
  // member. ReadClassMeta depends on this order.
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
      // The remaining types have no extra detail to write.
      default:
        break;
    }
  }
  if (libraryId) I32(libraryId);
}

void Writer::Int32Array(int32_t id, std::span<const int32_t> values, std::size_t zeroPadTo) {
  // Padding lengthens the array but does not cut it: 3 values with zeroPadTo 5 give length 5 and
  // two zeros, while zeroPadTo 2 still writes all 3.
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

// Runs the queued writes in the order they were queued, including those added meanwhile, and
// leaves the queue empty for reuse.
void Writer::Flush() {
  while (nextJob_ < pending_.size()) {
    Job write = pending_[nextJob_++];  // a copy: the write may queue more
    write();
  }
  pending_.clear();
  nextJob_ = 0;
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
    // Covers Null, String and byte values that name no known type.
    default:
      return -1;
  }
}

std::string At(std::size_t pos) { return " at offset " + std::to_string(pos); }

}  // namespace

// Adds whole chunks and leaves existing ones where they are, so growth does not move values
// already stored. ReadMembers and ReadElements fill the slots they reserve, so nothing depends on
// a new chunk's contents.
void Reader::ValuePool::Grow(std::size_t n) {
  std::size_t want = size_ + n;
  while (chunks_.size() * kChunk < want) chunks_.push_back(std::make_unique_for_overwrite<Value[]>(kChunk));
  size_ = want;
}

// The element budget and the dense id range are both capped by the input size and by kMaxObjects,
// so a small input cannot ask for large tables.
Reader::Reader(std::span<const uint8_t> data, const AllowList& allow)
    : data_(data),
      allow_(allow),
      elementBudget_(std::min(data.size(), kMaxObjects)),
      denseIds_(std::min(data.size(), kMaxObjects)) {
  // Enough for a save record in one go; larger streams grow as they parse.
  objects_.reserve(std::min<std::size_t>(data.size() / 16 + 8, 1024));
  members_.reserve(std::min<std::size_t>(data.size() / 16 + 8, 256));
  metas_.reserve(16);
  // A 1600-byte input starts with at most 164 slots; Register enlarges the table when an id needs
  // it.
  byId_.resize(std::min<std::size_t>(denseIds_, data.size() / 16 + 64));
}

namespace {
[[noreturn, gnu::cold, gnu::noinline]] void Truncated(std::size_t pos) {
  throw DecodeError("stream truncated" + At(pos));
}
}  // namespace

void Reader::Need(std::size_t n) const {
  // Compares with what is left instead of adding to pos_, so a huge n cannot wrap around. pos_
  // stays within the data, which keeps the subtraction valid.
  if (n > data_.size() - pos_) Truncated(pos_);
}

uint8_t Reader::U8() {
  Need(1);
  return data_[pos_++];
}

// Reads n bytes, lowest first, into a 64-bit value, so n must not exceed 8. Zero is allowed and
// consumes nothing.
uint64_t Reader::Raw(std::size_t n) {
  Need(n);
  uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, data_.data() + pos_, n);
  } else {
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
  }
  pos_ += n;
  return v;
}

int32_t Reader::I32() { return static_cast<int32_t>(static_cast<uint32_t>(Raw(4))); }

// Returns the offset of the text and stores its length; nothing is copied.
uint32_t Reader::String(uint32_t* length) {
  std::size_t start = pos_;
  uint32_t len = 0;
  for (int i = 0;; ++i) {
    uint8_t b = U8();
    // Four bytes give 28 bits, so the fifth may add just 3 more. The mask also covers its
    // continuation bit, which ends the loop here at the latest.
    if (i == 4 && (b & 0xF8)) throw DecodeError("bad string length" + At(start));
    len |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) break;
  }
  if (len > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
    throw DecodeError("bad string length" + At(start));
  // Checked before pos_ moves, so an overlong length cannot carry the position past the end.
  Need(len);
  auto offset = static_cast<uint32_t>(pos_);
  pos_ += len;
  *length = len;
  return offset;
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
  // Reads top-level records up to the end record. If that is missing, the next U8 runs out of data
  // and throws. Nulls and references are not accepted at this level.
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
  SkipString();  // the name is informational; classes are matched by name alone
  // A class record can name a library only after this insert, as ReadObject looks the id up.
  if (!libraries_.insert(id).second) throw DecodeError("library id " + std::to_string(id) + " declared twice");
}

// Adds an object under its id and returns its index. The id tables store that index plus one, so 0
// means the id is free.
uint32_t Reader::Register(int32_t id) {
  if (objects_.size() >= kMaxObjects) throw DecodeError("too many objects");
  uint32_t* slot = nullptr;
  // |id| below the dense bound: no stream of this size can hold more objects.
  uint64_t magnitude = id < 0 ? uint64_t(-int64_t(id)) : uint64_t(id);
  // Small ids index a table directly, with negative ones in a table of their own: -3 uses slot 3
  // of byNegativeId_. The rest go to the map.
  if (magnitude < denseIds_) {
    auto& table = id < 0 ? byNegativeId_ : byId_;
    if (magnitude >= table.size())
      table.resize(std::min<std::size_t>(denseIds_, std::max<std::size_t>({64, 2 * table.size(), magnitude + 1})));
    slot = &table[magnitude];
  } else {
    slot = &byFarId_[id];
  }
  // Tested before the object is added, so a repeated id cannot replace an earlier object.
  if (*slot) throw DecodeError("object id " + std::to_string(id) + " used twice");
  objects_.emplace_back();
  *slot = static_cast<uint32_t>(objects_.size());
  return static_cast<uint32_t>(objects_.size() - 1);
}

// Returns null for an unknown id. The pointer leads into objects_ and must not be kept across a
// Register call, which can move the objects.
const Object* Reader::Find(int32_t id) const {
  // Widening to 64 bits before the negation keeps the smallest 32-bit id from overflowing.
  uint64_t magnitude = id < 0 ? uint64_t(-int64_t(id)) : uint64_t(id);
  uint32_t slot = 0;
  if (magnitude < denseIds_) {
    const auto& table = id < 0 ? byNegativeId_ : byId_;
    if (magnitude < table.size()) slot = table[magnitude];
  } else if (auto it = byFarId_.find(id); it != byFarId_.end()) {
    slot = it->second;
  }
  return slot ? &objects_[slot - 1] : nullptr;
}

// The record type selects the list, so a game class name in a system class record is refused, and
// the match is on the whole name.
void Reader::CheckAllowed(const ClassMeta& meta) const {
  std::string_view name = View(meta.nameOffset, meta.nameLength);
  const auto& names = meta.system ? allow_.systemClasses : allow_.gameClasses;
  for (const auto& n : names)
    if (n == name) return;
  throw DecodeError("unexpected class '" + std::string(name.substr(0, 80)) + "'");
}

// Types of variable size may be single members but not array elements, because an array's byte
// length is computed as count times size.
PrimitiveType Reader::ReadPrimitiveType(bool forArray) {
  std::size_t at = pos_;
  auto t = static_cast<PrimitiveType>(U8());
  int size = PrimitiveSize(t);
  if (size < 0 || (forArray && size == 0))
    throw DecodeError("unsupported primitive type " + std::to_string(static_cast<int>(t)) + At(at));
  return t;
}

// Consumes the extra detail of one type, the counterpart of the switch in Writer::ClassHeader.
// Type names and library ids are skipped; Null is returned where there is no primitive type.
PrimitiveType Reader::ReadTypeInfo(BinaryType t, bool forArray) {
  switch (t) {
    case BinaryType::Primitive:
      return ReadPrimitiveType(forArray);
    case BinaryType::PrimitiveArray:
      return ReadPrimitiveType(true);
    case BinaryType::SystemClass:
      SkipString();
      break;
    case BinaryType::Class:
      SkipString();
      I32();
      break;
    default:
      break;
  }
  return PrimitiveType::Null;
}

Value Reader::ReadPrimitive(PrimitiveType t) {
  Value v{};
  v.kind = Value::Kind::Primitive;
  v.type = t;
  switch (t) {
    case PrimitiveType::Int32:
    case PrimitiveType::Single: {  // nearly every member of a save
      Need(4);
      uint32_t u;
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&u, data_.data() + pos_, 4);
      } else {
        u = static_cast<uint32_t>(data_[pos_]) | static_cast<uint32_t>(data_[pos_ + 1]) << 8 |
            static_cast<uint32_t>(data_[pos_ + 2]) << 16 | static_cast<uint32_t>(data_[pos_ + 3]) << 24;
      }
      pos_ += 4;
      // Holds the raw bits; a Single is not converted to a float here.
      v.bits = u;
      break;
    }
    case PrimitiveType::Char: {  // one UTF-8 encoded character
      uint8_t lead = U8();
      // The lead byte tells how many bytes follow: E2 means two more. They must be consumed so
      // that the next read starts at the right place.
      std::size_t extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
      v.bits = lead;
      Raw(extra);
      break;
    }
    case PrimitiveType::Decimal:  // written as text
      SkipString();
      break;
    default:
      // The size is at least 1 here: the variable types have their own cases, and
      // ReadPrimitiveType refused the sizeless ones.
      v.bits = Raw(static_cast<std::size_t>(PrimitiveSize(t)));
  }
  return v;
}

// Reads one value in record form. Array callers pass nullRun to receive the length of a run of
// nulls; member callers pass null, and a run is then an error.
Value Reader::ReadValue(int depth, int32_t* nullRun) {
  for (;;) {
    std::size_t at = pos_;
    auto t = static_cast<RecordType>(U8());
    switch (t) {
      case RecordType::BinaryLibrary:  // may precede the record that first uses it
        ReadLibrary();
        // A library record is not a value, so the loop goes on to the record behind it.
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
        Value v{};
        v.kind = Value::Kind::Reference;
        // The target may come later in the stream, so it is looked up on use, in DerefOrNull.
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
        Value v{};
        v.kind = Value::Kind::Reference;
        // The nested object is stored in the tables and the value keeps only its id. The added
        // depth lets ReadObject stop deep nesting before the call stack runs out.
        v.ref = ReadObject(t, depth + 1);
        return v;
      }
      default:
        throw DecodeError("unexpected record type " + std::to_string(static_cast<int>(t)) + At(at));
    }
  }
}

namespace {

// FNV-1a, for the duplicate-name check.
uint32_t HashName(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

}  // namespace

void Reader::CheckMemberNamesUnique(const ClassMeta& meta, std::size_t at) {
  auto name = [&](uint32_t i) {
    const MemberInfo& m = members_[meta.firstMember + i];
    return View(m.nameOffset, m.nameLength);
  };
  auto repeated = [&](std::string_view n) {
    return DecodeError("member '" + std::string(n.substr(0, 80)) + "' repeated" + At(at));
  };
  constexpr uint32_t kMaxSlots = 1024;  // open addressing on the stack for every class we write
  if (meta.memberCount <= kMaxSlots / 2) {
    // The size is a power of two and at least twice the count, so probing reaches a free slot. 20
    // members need 40 and get 64; the limit of 512 members just fits the 1024 slots.
    uint32_t size = 16;
    while (size < 2 * meta.memberCount) size *= 2;
    uint16_t slots[kMaxSlots];  // member index + 1
    std::fill_n(slots, size, uint16_t{0});
    for (uint32_t i = 0; i < meta.memberCount; ++i) {
      std::string_view n = name(i);
      // The mask wraps the probe from the last slot back to 0.
      for (uint32_t s = HashName(n) & (size - 1);; s = (s + 1) & (size - 1)) {
        if (!slots[s]) {
          slots[s] = static_cast<uint16_t>(i + 1);
          break;
        }
        // Equal hashes are not enough; the names themselves are compared. The stored index is one
        // too high because 0 means free.
        if (name(slots[s] - 1u) == n) throw repeated(n);
      }
    }
    return;
  }
  // Larger classes are sorted instead, which puts equal names side by side.
  std::vector<std::string_view> sorted(meta.memberCount);
  for (uint32_t i = 0; i < meta.memberCount; ++i) sorted[i] = name(i);
  std::sort(sorted.begin(), sorted.end());
  if (auto it = std::adjacent_find(sorted.begin(), sorted.end()); it != sorted.end()) throw repeated(*it);
}

void Reader::ReadClassMeta(ClassMeta& meta, std::size_t at) {
  meta.nameOffset = String(&meta.nameLength);
  // An unlisted class is refused before its members are read.
  CheckAllowed(meta);
  int32_t count = I32();
  // A member name takes at least its length byte, so a count above the bytes left cannot be right.
  if (count < 0 || static_cast<std::size_t>(count) > data_.size() - pos_) throw DecodeError("bad member count" + At(at));
  // No nested object is read before the names are done, so this class's members form one unbroken
  // range.
  meta.firstMember = static_cast<uint32_t>(members_.size());
  meta.memberCount = static_cast<uint32_t>(count);
  for (int32_t i = 0; i < count; ++i) {
    MemberInfo m;
    m.nameOffset = String(&m.nameLength);
    members_.push_back(m);
  }
  CheckMemberNamesUnique(meta, at);
  // Without types, ReadMembers reads the members as full records.
  if (!meta.typed) return;
  Need(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    uint8_t b = U8();
    if (b > static_cast<uint8_t>(BinaryType::PrimitiveArray)) throw DecodeError("bad member type" + At(pos_ - 1));
    members_[meta.firstMember + static_cast<uint32_t>(i)].type = static_cast<BinaryType>(b);
  }
  for (int32_t i = 0; i < count; ++i) {
    MemberInfo& m = members_[meta.firstMember + static_cast<uint32_t>(i)];
    const PrimitiveType p = ReadTypeInfo(m.type, false);
    if (m.type == BinaryType::Primitive || m.type == BinaryType::PrimitiveArray) m.primitive = p;
  }
}

int32_t Reader::ReadObject(RecordType t, int depth) {
  if (depth > kMaxDepth) throw DecodeError("objects nested too deeply" + At(pos_));
  std::size_t at = pos_;
  int32_t id = I32();
  switch (t) {
    case RecordType::BinaryObjectString: {
      uint32_t length;
      uint32_t offset = String(&length);
      uint32_t o = Register(id);
      objects_[o].kind = Object::Kind::String;
      objects_[o].dataOffset = offset;
      objects_[o].dataLength = length;
      return id;
    }
    case RecordType::ClassWithId: {
      int32_t metaId = I32();
      const Object* source = Find(metaId);
      if (!source || !source->definesMeta)
        throw DecodeError("class metadata " + std::to_string(metaId) + " not found" + At(at));
      // Copied out because Register below can move objects_ and leave source dangling.
      uint32_t meta = source->meta;
      uint32_t o = Register(id);
      objects_[o].meta = meta;
      ReadMembers(o, meta, depth);
      return id;
    }
    case RecordType::SystemClassWithMembers:
    case RecordType::ClassWithMembers:
    case RecordType::SystemClassWithMembersAndTypes:
    case RecordType::ClassWithMembersAndTypes: {
      ClassMeta meta;
      meta.system = t == RecordType::SystemClassWithMembers || t == RecordType::SystemClassWithMembersAndTypes;
      meta.typed = t == RecordType::SystemClassWithMembersAndTypes || t == RecordType::ClassWithMembersAndTypes;
      ReadClassMeta(meta, at);
      if (t == RecordType::ClassWithMembers || t == RecordType::ClassWithMembersAndTypes) {
        int32_t lib = I32();
        if (!libraries_.count(lib)) throw DecodeError("library " + std::to_string(lib) + " not declared" + At(at));
      }
      metas_.push_back(meta);
      auto m = static_cast<uint32_t>(metas_.size() - 1);
      // Registered before its members are read, so a nested ClassWithId record can already use
      // this object as its layout source.
      uint32_t o = Register(id);
      objects_[o].meta = m;
      objects_[o].definesMeta = true;
      ReadMembers(o, m, depth);
      return id;
    }
    case RecordType::ArraySinglePrimitive: {
      int32_t len = I32();
      if (len < 0) throw DecodeError("negative array length" + At(at));
      PrimitiveType et = ReadPrimitiveType(true);
      uint32_t o = Register(id);
      objects_[o].length = len;
      ReadPrimitiveArrayData(o, et);
      return id;
    }
    case RecordType::ArraySingleObject:
    case RecordType::ArraySingleString: {
      int32_t len = I32();
      if (len < 0) throw DecodeError("negative array length" + At(at));
      uint32_t o = Register(id);
      objects_[o].length = len;
      ReadElements(o, depth);
      return id;
    }
    case RecordType::BinaryArray: {
      uint8_t shape = U8();
      int32_t rank = I32();
      // Only one-dimensional arrays of shape 0 are accepted.
      if (shape != 0 || rank != 1) throw DecodeError("unsupported array shape" + At(at));
      int32_t len = I32();
      if (len < 0) throw DecodeError("negative array length" + At(at));
      uint8_t bt = U8();
      if (bt > static_cast<uint8_t>(BinaryType::PrimitiveArray)) throw DecodeError("bad element type" + At(pos_ - 1));
      const PrimitiveType info = ReadTypeInfo(static_cast<BinaryType>(bt), true);
      const PrimitiveType et = static_cast<BinaryType>(bt) == BinaryType::Primitive ? info : PrimitiveType::Null;
      uint32_t o = Register(id);
      objects_[o].length = len;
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

// Needs the length to be set already. Marks the elements as a byte range of the input instead of
// creating values: 10 Int32 elements cover 40 bytes, decoded later by Int32At.
void Reader::ReadPrimitiveArrayData(uint32_t o, PrimitiveType t) {
  Object& a = objects_[o];
  a.kind = Object::Kind::PrimitiveArray;
  a.elementType = t;
  std::size_t bytes = static_cast<std::size_t>(a.length) * static_cast<std::size_t>(PrimitiveSize(t));
  // The bytes must really be present, so these arrays do not draw on the element budget.
  Need(bytes);
  a.dataOffset = static_cast<uint32_t>(pos_);
  a.dataLength = static_cast<uint32_t>(bytes);
  pos_ += bytes;
}

// Nested objects append values of their own while these are read: the
// range is taken first and filled by index.
void Reader::ReadMembers(uint32_t o, uint32_t m, int depth) {
  // A copy, because nested classes add to metas_ and could move the original.
  const ClassMeta meta = metas_[m];
  objects_[o].kind = Object::Kind::Class;
  // Every member takes at least one byte: refuse before allocating.
  Need(meta.memberCount);
  std::size_t first = values_.size();
  values_.Grow(meta.memberCount);
  objects_[o].firstValue = static_cast<uint32_t>(first);
  objects_[o].valueCount = meta.memberCount;
  for (uint32_t i = 0; i < meta.memberCount; ++i) {
    const MemberInfo& info = members_[meta.firstMember + i];
    // Typed primitives are stored bare, without a record byte; everything else starts with one.
    Value v = meta.typed && info.type == BinaryType::Primitive ? ReadPrimitive(info.primitive) : ReadValue(depth, nullptr);
    values_[first + i] = v;
  }
}

void Reader::ReadElements(uint32_t o, int depth) {
  objects_[o].kind = Object::Kind::ObjectArray;
  auto len = static_cast<std::size_t>(objects_[o].length);
  // Runs of nulls are short on the wire; the budget (the input size, and no
  // more elements than objects are allowed) keeps a few bytes from standing
  // for millions of elements.
  if (len > elementBudget_) throw DecodeError("array of " + std::to_string(len) + " elements is too long");
  // The budget is shared by the object arrays of the whole stream, so many middling arrays are
  // limited just as one long array is.
  elementBudget_ -= len;
  std::size_t first = values_.size();
  values_.Grow(len);
  objects_[o].firstValue = static_cast<uint32_t>(first);
  objects_[o].valueCount = static_cast<uint32_t>(len);
  for (std::size_t i = 0; i < len;) {
    // Stays 0 unless ReadValue meets a run of nulls, which tells the two cases below apart.
    int32_t run = 0;
    Value v = ReadValue(depth, &run);
    if (run > 0) {
      // A run of 5 with 3 elements left is an error, not cut short.
      if (static_cast<std::size_t>(run) > len - i) throw DecodeError("null run overruns its array" + At(pos_));
      for (std::size_t end = i + static_cast<std::size_t>(run); i < end; ++i) values_[first + i] = Value{};
    } else {
      values_[first + i] = v;
      ++i;
    }
  }
}

const Object& Reader::Root() const {
  const Object* o = Find(rootId_);
  if (!o) throw DecodeError("root object " + std::to_string(rootId_) + " missing");
  return *o;
}

// Follows a value to its object. Null gives a null pointer; a bare primitive or an id that was not
// read throws.
const Object* Reader::DerefOrNull(const Value& v, std::string_view what, std::string_view whatSuffix) const {
  if (v.kind == Value::Kind::Null) return nullptr;
  // The two parts of the place name are joined only when an error is raised, which spares the
  // normal path the strings.
  auto place = [&] { return std::string(what) + std::string(whatSuffix); };
  if (v.kind != Value::Kind::Reference) throw DecodeError(place() + ": expected an object");
  const Object* o = Find(v.ref);
  if (!o) throw DecodeError(place() + ": reference to missing object " + std::to_string(v.ref));
  return o;
}

// For values that must be present: null throws here instead of being returned.
const Object& Reader::Deref(const Value& v, std::string_view what, std::string_view whatSuffix) const {
  const Object* o = DerefOrNull(v, what, whatSuffix);
  if (!o) throw DecodeError(std::string(what) + std::string(whatSuffix) + ": unexpected null");
  return *o;
}

std::string_view Reader::ClassName(const Object& o) const {
  // Other kinds of object have no class layout, so they give an empty name.
  if (o.kind != Object::Kind::Class) return {};
  const ClassMeta& m = metas_[o.meta];
  return View(m.nameOffset, m.nameLength);
}

// Meant for string objects, whose data range is the text itself.
std::string_view Reader::Text(const Object& s) const { return View(s.dataOffset, s.dataLength); }

int32_t Reader::MemberIndex(const Object& o, std::string_view name, uint32_t* hint) const {
  if (o.kind != Object::Kind::Class) return -1;
  const ClassMeta& meta = metas_[o.meta];
  // Starts the search at the hint and wraps round: with 5 members and hint 3 the order is 3, 4, 0,
  // 1, 2. An out-of-range hint starts at 0.
  uint32_t start = hint && *hint < meta.memberCount ? *hint : 0;
  for (uint32_t k = 0; k < meta.memberCount; ++k) {
    uint32_t i = start + k < meta.memberCount ? start + k : start + k - meta.memberCount;
    const MemberInfo& m = members_[meta.firstMember + i];
    if (m.nameLength == name.size() && View(m.nameOffset, m.nameLength) == name) {
      // Points at the following member, so a caller asking in stream order finds each one at the
      // first try.
      if (hint) *hint = i + 1;
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// Gives null when the object is no class or lacks the member, so the caller can tell a missing
// member from one holding a null.
const Value* Reader::Member(const Object& o, std::string_view name, uint32_t* hint) const {
  int32_t i = MemberIndex(o, name, hint);
  return i < 0 ? nullptr : &ValueAt(o, static_cast<uint32_t>(i));
}

// Expects an Int32 array and an index from 0 to length - 1; neither is checked here. The bytes are
// joined lowest first, matching Writer::I32.
int32_t Reader::Int32At(const Object& a, int32_t i) const {
  std::size_t p = a.dataOffset + 4 * static_cast<std::size_t>(i);
  uint32_t u = 0;
  for (int k = 0; k < 4; ++k) u |= static_cast<uint32_t>(data_[p + k]) << (8 * k);
  return static_cast<int32_t>(u);
}

// Takes a nonzero byte as true, with the same demands on the index as Int32At.
bool Reader::BoolAt(const Object& a, int32_t i) const { return data_[a.dataOffset + static_cast<std::size_t>(i)] != 0; }

}  // namespace offroad::nrbf
