// A random sequence of typed reads, seeks and record reads of CSerialize over
// random bytes. Reading must never crash or read out of bounds, whatever the
// data says.
#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <string>
#include <vector>

#include "serialization/serialize.h"

namespace {

// One input supplies both the bytes to be read and the script of reads over them. A payload is
// taken first, then what remains picks up to 64 operations on one reader: plain values, arrays,
// records, dictionaries or a rewind. The operations share the reader's position, so each starts
// where the one before left it, whatever type that was. Values read are thrown away; the reads
// themselves are the test.
struct Pair : ISerializable {
  int32_t id = 0;
  std::string name;
  void Serialize(CSerialize& ar) override { ar.ReadWriteValue(id), ar.ReadWriteValue(name); }
};

template <class T>
void ReadOne(CSerialize& ar) {
  // Value-initialised, so plain numbers start at zero and optional types start empty.
  T v{};
  ar.ReadWriteValue(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider fdp(data, size);
  // FuzzedDataProvider takes integers from the end of the input and byte runs from the front, so
  // the payload is the input's head and the choices come from its tail. A short input gives a
  // shorter payload, and the 4096 limit keeps the int32_t casts below exact.
  const std::vector<uint8_t> payload = fdp.ConsumeBytes<uint8_t>(fdp.ConsumeIntegralInRange<size_t>(0, 4096));
  CSerialize& ar = CSerialize::ReadStream(payload.data(), static_cast<int32_t>(payload.size()));
  // Both limits matter: the cap bounds the work per input, and an exhausted provider would return
  // 0 for every choice, repeating the bool read.
  for (int step = 0; step < 64 && fdp.remaining_bytes() > 0; ++step) {
    switch (fdp.ConsumeIntegralInRange<int>(0, 33)) {
      case 0: ReadOne<bool>(ar); break;
      case 1: ReadOne<uint8_t>(ar); break;
      case 2: ReadOne<int16_t>(ar); break;
      case 3: ReadOne<uint16_t>(ar); break;
      case 4: ReadOne<int32_t>(ar); break;
      case 5: ReadOne<uint32_t>(ar); break;
      case 6: ReadOne<int64_t>(ar); break;
      case 7: ReadOne<uint64_t>(ar); break;
      case 8: ReadOne<float>(ar); break;
      case 9: ReadOne<double>(ar); break;
      case 10: ReadOne<std::string>(ar); break;
      case 11: ReadOne<engine::Vec3>(ar); break;
      case 12: ReadOne<engine::Quat>(ar); break;
      case 13: ReadOne<engine::RectF>(ar); break;
      case 14: ReadOne<engine::Box3>(ar); break;
      // The length covers the whole int32_t range, so negative and huge values are asked for.
      case 15: ReadOne<engine::Rgba32>(ar); break;
      case 16: ReadOne<CSerialize::Array<uint8_t>>(ar); break;
      case 17: ReadOne<CSerialize::Array<int32_t>>(ar); break;
      case 18: ReadOne<CSerialize::Array<uint32_t>>(ar); break;
      case 19: ReadOne<CSerialize::Array<float>>(ar); break;
      case 20: ReadOne<CSerialize::Array<std::string>>(ar); break;
      case 21: ReadOne<CSerialize::Array<engine::Vec3>>(ar); break;
      case 22: ReadOne<CSerialize::Array<engine::Rgba32>>(ar); break;
      case 23: ar.ReadStringUTF8(fdp.ConsumeIntegral<int32_t>()); break;
      case 24: ar.ReadStringUTF32(fdp.ConsumeIntegral<int32_t>()); break;
      case 25: {
        CSerialize::Array<uint8_t> field;
        // Without the emplace the field stays empty, so the read meets both an absent array and
        // one already holding 0 to 64 elements.
        if (fdp.ConsumeBool()) field.emplace(fdp.ConsumeIntegralInRange<size_t>(0, 64));
        // The count may be negative or far past the data: 65536 is sixteen times the largest
        // payload.
        ar.ReadArray(field, fdp.ConsumeIntegralInRange<int32_t>(-8, 1 << 16));
        break;
      }
      case 26: {
        std::vector<Pair> list;
        ar.SerializeStructArray(list);
        break;
      }
      case 27: {
        CSerialize::Array<std::optional<Pair>> objects;
        ar.SerializeObjectArray(objects);
        break;
      }
      case 28: {
        std::vector<std::string> texts;
        std::vector<int32_t> ints;
        ar.SerializeBaseArray(texts);
        ar.SerializeBaseArray(ints);
        break;
      }
      case 29: {
        std::map<int32_t, std::string> map;
        ar.SerializeDictionary(map, [](CSerialize& a, std::optional<int32_t>& k, std::optional<std::string>& v) {
          a.ReadWriteValue(k, [](CSerialize& b, int32_t& key) { b.ReadWriteValue(key); });
          a.ReadWriteValue(v, [](CSerialize& b, std::string& value) { b.ReadWriteValue(value); });
        });
        break;
      }
      case 30: {
        std::optional<std::vector<std::optional<Pair>>> slots;
        ar.SerializeArray(slots, [](CSerialize& a, std::optional<Pair>& p) { a.ReadWriteValue(p); });
        break;
      }
      case 31: ar.ReadString("default"), ar.ReadInt32(1), ar.ReadFloat(2), ar.ReadBool(true); break;
      case 32: {
        std::string text = "old";
        ar.ReadWriteStringUTF32(text, fdp.ConsumeIntegralInRange<int32_t>(-2, 2048));
        break;
      }
      default: {
        // Rewind to a random place, as a reader re-reading a section would.
        int32_t to = fdp.ConsumeIntegralInRange<int32_t>(0, static_cast<int32_t>(payload.size()));
        // The reader goes back to the payload's start, then a string read of the chosen length
        // moves it forward: 40 in a 100-byte payload asks for the first 40 bytes.
        ar.ResetStream(SerializeType::read, payload.data(), static_cast<int32_t>(payload.size()));
        ar.ReadStringUTF8(to);
        break;
      }
    }
  }
  return 0;
}
