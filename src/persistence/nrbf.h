#pragma once
// MS-NRBF (.NET binary formatter) building blocks shared by the two binary
// codecs. Internal to the persistence library.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace offroad::nrbf {

enum class RecordType : uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
};

enum class BinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

// Type names as the formatter writes them for the core library's generics.
inline constexpr std::string_view kInt32TypeArg =
    "System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
std::string GenericTypeName(std::string_view type, int arity);
const std::string& DictionaryTypeName();
const std::string& ComparerTypeName();
const std::string& KeyValuePairTypeName();
const std::string& ListTypeName();
const std::string& LibraryFullName();

// ---------------------------------------------------------------- writing

struct MemberSpec {
  std::string name;
  BinaryType type = BinaryType::Primitive;
  PrimitiveType primitive = PrimitiveType::Int32;  // Primitive, PrimitiveArray
  std::string typeName;                            // SystemClass, Class
  int32_t libraryId = 0;                           // Class
  friend bool operator==(const MemberSpec&, const MemberSpec&) = default;
};

class Writer {
 public:
  std::vector<uint8_t> Take() { return std::move(out_); }

  // Ids come from one counter, as the formatter hands them out: when an
  // object is first met, not when it is written.
  int32_t NewId() { return nextId_++; }

  void U8(uint8_t v) { out_.push_back(v); }
  void I32(int32_t v);
  void F32(float v);
  void String(std::string_view s);  // length-prefixed
  void Record(RecordType t) { U8(static_cast<uint8_t>(t)); }

  void Header(int32_t rootId);
  void Library(int32_t id, std::string_view name);
  void Reference(int32_t id);
  void Null() { Record(RecordType::ObjectNull); }
  void NullRun(int32_t count);  // the shortest null record for `count` array holes
  void End() { Record(RecordType::MessageEnd); }

  // A string member: written once, then referenced. Null is a null record.
  void StringMember(const std::string* s);

  // Class record: full the first time a class name is met with this member
  // layout, ClassWithId afterwards. libraryId 0 marks a core-library class.
  void ClassHeader(int32_t id, const std::string& name, const std::vector<MemberSpec>& members,
                   int32_t libraryId);

  void Int32Array(int32_t id, std::span<const int32_t> values, std::size_t zeroPadTo = 0);
  void BoolArray(int32_t id, const std::vector<bool>& values);

  // Objects referenced by a member are written after the current one, in
  // order of first reference.
  void Defer(std::function<void()> write) { pending_.push_back(std::move(write)); }
  void Flush();

 private:
  struct Layout {
    int32_t id;
    std::vector<MemberSpec> members;
  };
  std::vector<uint8_t> out_;
  int32_t nextId_ = 1;
  std::deque<std::function<void()>> pending_;
  std::unordered_map<std::string, Layout> layouts_;
  std::unordered_map<std::string, int32_t> strings_;
};

// ---------------------------------------------------------------- reading

struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Value {
  enum class Kind : uint8_t { Null, Primitive, Reference };
  Kind kind = Kind::Null;
  PrimitiveType type = PrimitiveType::Null;
  int32_t ref = 0;
  uint64_t bits = 0;
};

struct ClassMeta {
  std::string name;
  bool system = false;
  bool typed = false;
  std::vector<std::string> memberNames;
  std::vector<BinaryType> memberTypes;
  std::vector<PrimitiveType> memberPrimitives;
};

struct Object {
  enum class Kind : uint8_t { Class, String, PrimitiveArray, ObjectArray };
  Kind kind = Kind::Class;
  const ClassMeta* meta = nullptr;  // Class
  std::vector<Value> values;        // Class members, ObjectArray elements
  std::string text;                 // String
  PrimitiveType elementType = PrimitiveType::Null;  // PrimitiveArray
  std::size_t dataOffset = 0;                       // PrimitiveArray, into the input
  int32_t length = 0;                               // arrays

  // Index of a member, or -1.
  int FindMember(std::string_view name) const;
};

// Only these classes may appear; nothing else is ever instantiated.
struct AllowList {
  std::vector<std::string> gameClasses;
  std::vector<std::string> systemClasses;
};

class Reader {
 public:
  // Streams beyond this are refused before parsing; a save record is a few KiB.
  static constexpr std::size_t kMaxInputBytes = 1 << 20;
  static constexpr int kMaxDepth = 32;
  static constexpr std::size_t kMaxObjects = 1 << 16;

  // `allow` must outlive the reader.
  Reader(std::span<const uint8_t> data, const AllowList& allow);

  // Parses the whole stream up to the message end; throws DecodeError.
  void Parse();

  const Object& Root() const;
  // A reference to an existing object; throws on null, a primitive or a
  // dangling id.
  const Object& Deref(const Value& v, std::string_view what) const;
  // As Deref, but null gives nullptr.
  const Object* DerefOrNull(const Value& v, std::string_view what) const;

  int32_t Int32At(const Object& array, int32_t i) const;
  bool BoolAt(const Object& array, int32_t i) const;

 private:
  uint8_t U8();
  int32_t I32();
  uint64_t Raw(std::size_t n);
  std::string String();
  void Need(std::size_t n) const;

  void ReadLibrary();
  int32_t ReadObject(RecordType t, int depth);  // registers and returns the id
  Value ReadValue(int depth, int32_t* nullRun);
  Value ReadPrimitive(PrimitiveType t);
  void ReadMembers(Object& obj, const ClassMeta& meta, int depth);
  void ReadElements(Object& obj, int depth);
  void ReadPrimitiveArrayData(Object& obj, PrimitiveType t);
  PrimitiveType ReadPrimitiveType(bool forArray);
  Object& Register(int32_t id);
  void CheckAllowed(const ClassMeta& meta) const;

  std::span<const uint8_t> data_;
  std::size_t pos_ = 0;
  const AllowList& allow_;
  int32_t rootId_ = 0;
  std::size_t elementBudget_ = 0;
  std::unordered_set<int32_t> libraries_;
  std::deque<ClassMeta> metas_;
  std::unordered_map<int32_t, const ClassMeta*> metaById_;
  std::unordered_map<int32_t, Object> objects_;
};

}  // namespace offroad::nrbf
