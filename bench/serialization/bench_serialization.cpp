// Serialization and list throughput, each against a baseline measured in the
// same run:
//   - 1,000,000 int32 written and read through CSerialize, one value per call
//     and as one typed array, against a memcpy of the same 4 MB;
//   - 100,000 small records through SerializeStructArray against a memcpy of
//     their payload;
//   - BetterList<int>::Add of 1,000,000 elements against std::vector::push_back,
//     and a steady-state refill (Clear, then Add again),
//     with the allocations the refill makes counted (the limit is none).
// Ratios are baseline time / measured time, so higher is better.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "serialization/better_list.h"
#include "serialization/serialize.h"

// Every allocation of the program is counted, so a benchmark can tell what
// its loop allocated.
namespace {
std::atomic<uint64_t> g_allocations{0};
}
// The replacements pair malloc with free; GCC cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int32_t kInts = 1000000;
constexpr int32_t kRecords = 100000;

struct SmallRecord final : ISerializable {
  int32_t id = 0;
  float x = 0, y = 0;
  uint16_t kind = 0;
  uint8_t flags = 0;
  static constexpr size_t kBytes = 4 + 4 + 4 + 2 + 1;
  void Serialize(CSerialize& ar) override {
    ar.ReadWriteValue(id), ar.ReadWriteValue(x), ar.ReadWriteValue(y);
    ar.ReadWriteValue(kind), ar.ReadWriteValue(flags);
  }
};

std::vector<uint8_t> IntPayload() {
  CSerialize ar(SerializeType::write);
  for (int32_t i = 0; i < kInts; ++i) ar.Write(i);
  return {ar.GetBuffer().begin(), ar.GetBuffer().begin() + ar.GetBufferSize()};
}

std::vector<SmallRecord> Records() {
  std::vector<SmallRecord> records(kRecords);
  for (int32_t i = 0; i < kRecords; ++i) {
    records[i].id = i, records[i].x = i * 0.5f, records[i].y = -i * 0.25f;
    records[i].kind = static_cast<uint16_t>(i), records[i].flags = static_cast<uint8_t>(i);
  }
  return records;
}

void Memcpy(benchmark::State& state, size_t bytes) {
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
void BM_Memcpy4MB(benchmark::State& state) { Memcpy(state, sizeof(int32_t) * kInts); }
void BM_MemcpyRecords(benchmark::State& state) { Memcpy(state, SmallRecord::kBytes * kRecords); }

void BM_WriteInt32(benchmark::State& state) {
  CSerialize ar(SerializeType::write);
  for (auto _ : state) {
    ar.ResetStream(SerializeType::write);
    for (int32_t i = 0; i < kInts; ++i) ar.Write(i);
    benchmark::DoNotOptimize(ar.GetBuffer().data());
    benchmark::ClobberMemory();
  }
}

void BM_ReadInt32(benchmark::State& state) {
  const std::vector<uint8_t> bytes = IntPayload();
  for (auto _ : state) {
    CSerialize& ar = CSerialize::ReadStream(bytes.data(), static_cast<int32_t>(bytes.size()));
    int32_t sum = 0;
    for (int32_t i = 0; i < kInts; ++i) {
      int32_t v = 0;
      ar.Read(v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
}

// The same million int32 as one typed array, the form bulk data takes.
void BM_WriteInt32Array(benchmark::State& state) {
  CSerialize::Array<int32_t> values{std::vector<int32_t>(kInts)};
  for (int32_t i = 0; i < kInts; ++i) (*values)[i] = i;
  CSerialize ar(SerializeType::write);
  for (auto _ : state) {
    ar.ResetStream(SerializeType::write);
    ar.ReadWriteValue(values);
    benchmark::DoNotOptimize(ar.GetBuffer().data());
    benchmark::ClobberMemory();
  }
}

void BM_ReadInt32Array(benchmark::State& state) {
  CSerialize::Array<int32_t> values{std::vector<int32_t>(kInts)};
  CSerialize out(SerializeType::write);
  out.ReadWriteValue(values);
  const std::vector<uint8_t> bytes(out.GetBuffer().begin(), out.GetBuffer().begin() + out.GetBufferSize());
  for (auto _ : state) {
    CSerialize& ar = CSerialize::ReadStream(bytes.data(), static_cast<int32_t>(bytes.size()));
    ar.ReadWriteValue(values);
    benchmark::DoNotOptimize(values->data());
  }
}

void BM_WriteRecords(benchmark::State& state) {
  std::vector<SmallRecord> records = Records();
  CSerialize ar(SerializeType::write);
  for (auto _ : state) {
    ar.ResetStream(SerializeType::write);
    ar.SerializeStructArray(records);
    benchmark::DoNotOptimize(ar.GetBuffer().data());
    benchmark::ClobberMemory();
  }
}

void BM_ReadRecords(benchmark::State& state) {
  std::vector<SmallRecord> records = Records();
  CSerialize out(SerializeType::write);
  out.SerializeStructArray(records);
  const std::vector<uint8_t> bytes(out.GetBuffer().begin(), out.GetBuffer().begin() + out.GetBufferSize());
  std::vector<SmallRecord> back;
  for (auto _ : state) {
    CSerialize& ar = CSerialize::ReadStream(bytes.data(), static_cast<int32_t>(bytes.size()));
    ar.SerializeStructArray(back);
    benchmark::DoNotOptimize(back.data());
  }
}

void BM_VectorPushBack(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<int> v;
    for (int i = 0; i < kInts; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
  }
}

void BM_BetterListAdd(benchmark::State& state) {
  for (auto _ : state) {
    BetterList<int> list;
    for (int i = 0; i < kInts; ++i) list.Add(i);
    benchmark::DoNotOptimize(list.buffer.data());
  }
}

uint64_t g_refillAllocations = 0;

void BM_BetterListRefill(benchmark::State& state) {
  BetterList<int> list;
  for (int i = 0; i < kInts; ++i) list.Add(i);
  uint64_t before = g_allocations.load();
  for (auto _ : state) {
    list.Clear();
    for (int i = 0; i < kInts; ++i) list.Add(i);
    benchmark::DoNotOptimize(list.buffer.data());
  }
  g_refillAllocations = g_allocations.load() - before;
  state.counters["allocations"] = static_cast<double>(g_refillAllocations);
}

BENCHMARK(BM_Memcpy4MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteInt32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadInt32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteInt32Array)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadInt32Array)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorPushBack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BetterListAdd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BetterListRefill)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration while printing as usual.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  auto ratio = [&](const char* baseline, const char* measured) {
    auto b = collector.times.find(baseline), m = collector.times.find(measured);
    return (b == collector.times.end() || m == collector.times.end() || m->second <= 0) ? 0.0
                                                                                         : b->second / m->second;
  };
  std::printf("BENCH serialization_write_int32 ratio=%.3f target=>=0.2\n", ratio("BM_Memcpy4MB", "BM_WriteInt32"));
  std::printf("BENCH serialization_read_int32 ratio=%.3f target=>=0.2\n", ratio("BM_Memcpy4MB", "BM_ReadInt32"));
  std::printf("BENCH serialization_write_int32_array ratio=%.3f target=>=0.2\n",
              ratio("BM_Memcpy4MB", "BM_WriteInt32Array"));
  std::printf("BENCH serialization_read_int32_array ratio=%.3f target=>=0.2\n", ratio("BM_Memcpy4MB", "BM_ReadInt32Array"));
  std::printf("BENCH serialization_write_records ratio=%.3f target=>=0.2\n", ratio("BM_MemcpyRecords", "BM_WriteRecords"));
  std::printf("BENCH serialization_read_records ratio=%.3f target=>=0.2\n", ratio("BM_MemcpyRecords", "BM_ReadRecords"));
  std::printf("BENCH serialization_betterlist_add ratio=%.3f target=>=0.8\n", ratio("BM_VectorPushBack", "BM_BetterListAdd"));
  // Allocations made by all steady-state refills together; the limit is none.
  std::printf("BENCH serialization_betterlist_refill_allocations ratio=%llu target=<=0 limit=budget\n",
              static_cast<unsigned long long>(g_refillAllocations));
  return 0;
}
