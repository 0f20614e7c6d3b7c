// ISerializable: an object that writes itself into a CSerializer image and reads itself
// back. ISerializerExtension: writes and reads values held in type-erased containers.
// Readers skip field ids they do not know and keep their defaults for missing ones.
#pragma once

#include <any>

namespace velmora {

class CSerializer;

class ISerializable {
 public:
  virtual ~ISerializable() = default;
  virtual void serialize(CSerializer& serializer) const = 0;
  virtual void deserialize(CSerializer& serializer) = 0;
};

class ISerializerExtension {
 public:
  virtual ~ISerializerExtension() = default;
  // Returns true when the value's type was recognised and written.
  virtual bool serializeAny(CSerializer& serializer, const std::any& value) = 0;
  // Returns an empty value when the object does not hold this extension's type.
  virtual std::any deserializeAny(CSerializer& serializer) = 0;
};

}  // namespace velmora
