// A random sequence of typed reads of SerializeText over random text.
#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <string>
#include <vector>

#include "serialization/serialize_text.h"

namespace {
// Takes ar by reference, so each read begins in whatever state the one before left the serializer.
template <class T>
void ReadOne(SerializeText& ar) {
  // Value-initialized, so scalar types start at zero and an optional starts empty even if the read
  // leaves v untouched.
  T v{};
  ar.ReadWriteValue("k", v);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider fdp(data, size);
  // The text is taken first, at most 4096 bytes; what remains of the input picks the steps below.
  const std::string text = fdp.ConsumeRandomLengthString(4096);
  // ar is given a pointer and a length, so text is declared first and outlives it.
  SerializeText ar(SerializeType::read, text.data(), static_cast<int32_t>(text.size()));
  // Stops at 64 steps or when the input runs out, whichever comes first.
  for (int step = 0; step < 64 && fdp.remaining_bytes() > 0; ++step) {
    // The range is inclusive: 15 has no case of its own and lands in default.
    switch (fdp.ConsumeIntegralInRange<int>(0, 15)) {
      case 0: ReadOne<bool>(ar); break;
      case 1: ReadOne<uint8_t>(ar); break;
      case 2: ReadOne<int16_t>(ar); break;
      case 3: ReadOne<int32_t>(ar); break;
      case 4: ReadOne<float>(ar); break;
      case 5: ReadOne<double>(ar); break;
      case 6: ReadOne<std::string>(ar); break;
      case 7: ReadOne<engine::Vec3>(ar); break;
      case 8: ReadOne<engine::Quat>(ar); break;
      case 9: ReadOne<engine::RectF>(ar); break;
      case 10: ReadOne<engine::Box3>(ar); break;
      case 11: ReadOne<std::optional<std::vector<int32_t>>>(ar); break;
      case 12: ReadOne<std::optional<std::vector<std::string>>>(ar); break;
      case 13: {
        std::vector<std::string> list;
        ar.SerializeArray("n", list, "e");
        break;
      }
      case 14: {
        std::map<std::string, int32_t> map;
        ar.SerializeDictionary("m", map, [](SerializeText& a, std::optional<std::string>& k,
                                            std::optional<int32_t>& v) {
          // Both optionals must hold a value before they are dereferenced on the next line.
          k.emplace(), v.emplace();
          a.ReadWriteValue("key", *k), a.ReadWriteValue("value", *v);
        });
        break;
      }
      default: {
        std::vector<int32_t> list;
        ar.SerializeArray("n", list, [](SerializeText& a, std::optional<int32_t>& item) {
          item.emplace();
          a.ReadWriteValue("i", *item);
        });
        break;
      }
    }
  }
  return 0;
}
