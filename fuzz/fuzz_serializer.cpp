// Fuzz target: the serializer's reader, in both modes, reading into real object types
// (script blocks, pack entries) and every container encoding. The first byte picks the
// mode; reading must never go out of bounds or allocate more than the image justifies.
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "file/CPackFile.h"
#include "save/CSerializer.h"
#include "script/CScriptBlock.h"

namespace {

// A stand-in for the save layer's only extension: a version and a few numbers.
struct Info {
  std::int32_t param = 0;
  float diff = 0;
};
class InfoExtension : public velmora::ISerializerExtension {
 public:
  bool serializeAny(velmora::CSerializer&, const std::any&) override { return false; }
  std::any deserializeAny(velmora::CSerializer& s) override {
    std::int32_t version = 0;
    if (s.select(10) || s.get(version) || version != 1) return {};
    Info info;
    if (!s.select(5)) s.get(info.param);
    if (!s.select(7)) s.get(info.diff);
    return info;
  }
};

struct Everything : velmora::ISerializable {
  velmora::CScriptBlock block;
  velmora::CPackFile::CFileInfo entry;
  std::vector<velmora::CScriptBlock> queue;
  std::map<std::string, std::string> map;
  std::vector<std::string> list;
  std::deque<std::string> deque;
  std::set<std::string> set;
  velmora::CSerializer::AnyLists tweens;
  std::any tween;
  float scale = 0;
  bool flag = false;
  std::map<std::int32_t, std::set<std::int32_t>> roles;

  template <class Self, class Fields>
  static void describe(Self& self, Fields& fields) {
    fields(8, self.block);
    fields(9, self.entry);
    fields(6, self.queue);
    fields(2, self.map);
    fields(1, self.list);
    fields(3, self.deque);
    fields(4, self.set);
    fields(5, self.tweens);
    fields(7, self.tween);
    fields(10, self.scale);
    fields(11, self.flag);
    fields(12, self.roles);
  }
  void serialize(velmora::CSerializer& s) const override {
    velmora::CSerializer::CFieldWriter writer(s);
    describe(*this, writer);
  }
  void deserialize(velmora::CSerializer& s) override {
    velmora::CSerializer::CFieldReader reader(s);
    describe(*this, reader);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    velmora::CSerializer::registerExtension(std::make_shared<InfoExtension>());
    return true;
  }();
  (void)registered;
  if (size == 0) return 0;
  const int mode = (data[0] & 1) ? velmora::CSerializer::MODE_POSITIONAL : velmora::CSerializer::MODE_TABLED;
  velmora::CSerializer reader;
  reader.attach(data + 1, size - 1, mode);
  Everything everything;
  everything.deserialize(reader);
  // Then the same bytes as a bare list of blocks at the root.
  std::vector<velmora::CScriptBlock> blocks;
  reader.get(blocks);
  return 0;
}
