// Serialization and list throughput, each against a limit measured in the
// same run, doing the same work:
//   - 1,000,000 int32 written and read through CSerialize one value per call,
//     and 100,000 small records through SerializeStructArray, against a
//     hand-written little-endian writer and reader making the same checks per
//     value (room at the cursor, growth, the size's high-water mark; on
//     reading, that the value fits) and producing the same bytes. A memcpy of
//     the whole payload is no limit for these: it copies one block with no
//     per-value work, and is kept as a reference figure;
//   - the same million int32 as one typed array, which is one bulk copy,
//     against a memcpy of the same 4 MB;
//   - BetterList<int>::Add of 1,000,000 elements against std::vector::push_back,
//     and a steady-state refill (Clear, then Add again),
//     with the allocations the refill makes counted (the limit is none).
// Ratios are limit time / measured time, so higher is better.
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
#include "support/bench_report.h"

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

// The limit of the per-value figures: what a writer and a reader with the
// archive's contract and state (an int32 cursor, size and capacity; growth
// out of line) must do for each value, and no more. The reader, like
// CSerialize::ReadStream's, is one shared object handed out by reference.
class PlainWriter {
 public:
  void Reset() { pos_ = size_ = 0; }
  template <class T>
  void Put(T v) {
    if (static_cast<int64_t>(sizeof(T)) > static_cast<int64_t>(capacity_) - pos_) [[unlikely]]
      Grow(sizeof(T));
    std::memcpy(buf_.data() + pos_, &v, sizeof(T));
    pos_ += static_cast<int32_t>(sizeof(T));
    if (pos_ > size_) size_ = pos_;
  }
  const uint8_t* data() const { return buf_.data(); }
  size_t size() const { return static_cast<size_t>(size_); }

 private:
  [[gnu::noinline]] void Grow(size_t n) {
    buf_.resize(std::max<size_t>(2 * buf_.size() + 4096, static_cast<size_t>(pos_) + n));
    capacity_ = static_cast<int32_t>(buf_.size());
  }
  std::vector<uint8_t> buf_;
  int32_t pos_ = 0, size_ = 0, capacity_ = 0;
};

class PlainReader {
 public:
  [[gnu::noinline]] static PlainReader& Shared(const uint8_t* data, size_t size) {
    static PlainReader reader;
    reader.data_ = data;
    reader.size_ = static_cast<int32_t>(size);
    reader.pos_ = 0;
    return reader;
  }
  // Leaves v unchanged when it does not fit, as CSerialize does.
  template <class T>
  bool Read(T& v) {
    if (static_cast<int64_t>(sizeof(T)) > static_cast<int64_t>(size_) - pos_) return false;
    std::memcpy(&v, data_ + pos_, sizeof(T));
    pos_ += static_cast<int32_t>(sizeof(T));
    return true;
  }

 private:
  const uint8_t* data_ = nullptr;
  int32_t size_ = 0, pos_ = 0;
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

void PlainWrite(PlainWriter& w, const std::vector<SmallRecord>& records) {
  w.Put(static_cast<int32_t>(records.size()));
  for (const SmallRecord& r : records) w.Put(r.id), w.Put(r.x), w.Put(r.y), w.Put(r.kind), w.Put(r.flags);
}

void PlainRead(PlainReader& in, std::vector<SmallRecord>& records) {
  int32_t n = 0;
  in.Read(n);
  if (n < 0 || n > 1048576) n = 0;
  records.clear();
  records.resize(static_cast<size_t>(n));
  for (SmallRecord& r : records) in.Read(r.id), in.Read(r.x), in.Read(r.y), in.Read(r.kind), in.Read(r.flags);
}

// limit time / measured time, one per repetition, by figure.
std::map<std::string, std::vector<double>> g_ratios;

// Runs ours and the hand-written path in turns (see bench_support::TimeInTurns)
// and records the inverse ratio, higher being better here.
template <class Ours, class Plain>
void InTurns(benchmark::State& state, const char* figure, Ours ours, Plain plain) {
  std::vector<double> measuredOverLimit;
  bench_support::TimeInTurns(state, measuredOverLimit, ours, plain);
  for (double r : measuredOverLimit) g_ratios[figure].push_back(1 / r);
}

// Writes through CSerialize and through the hand-written writer in turns,
// then checks that both made the same bytes.
template <class Ours, class Plain>
void WriteInTurns(benchmark::State& state, const char* figure, Ours ours, Plain plain) {
  CSerialize ar(SerializeType::write);
  PlainWriter writer;
  InTurns(
      state, figure,
      [&] {
        ar.ResetStream(SerializeType::write);
        ours(ar);
        benchmark::DoNotOptimize(ar.GetBuffer().data());
        benchmark::ClobberMemory();
        return true;
      },
      [&] {
        writer.Reset();
        plain(writer);
        benchmark::DoNotOptimize(writer.data());
        benchmark::ClobberMemory();
        return true;
      });
  if (static_cast<size_t>(ar.GetBufferSize()) != writer.size() ||
      std::memcmp(ar.GetBuffer().data(), writer.data(), writer.size()) != 0)
    state.SkipWithError("the hand-written writer's bytes differ");
}

void BM_WriteInt32VsPlain(benchmark::State& state) {
  WriteInTurns(
      state, "serialization_write_int32",
      [](CSerialize& ar) {
        for (int32_t i = 0; i < kInts; ++i) ar.Write(i);
      },
      [](PlainWriter& w) {
        for (int32_t i = 0; i < kInts; ++i) w.Put(i);
      });
}

// Reads the million int32 one per call through either reader (both have Read).
template <class Reader>
int32_t SumInts(Reader& in) {
  int32_t sum = 0;
  for (int32_t i = 0; i < kInts; ++i) {
    int32_t v = 0;
    in.Read(v);
    sum += v;
  }
  return sum;
}

void BM_ReadInt32VsPlain(benchmark::State& state) {
  const std::vector<uint8_t> bytes = IntPayload();
  int32_t ours = 0, theirs = 0;
  InTurns(
      state, "serialization_read_int32",
      [&] {
        benchmark::DoNotOptimize(ours = SumInts(CSerialize::ReadStream(bytes.data(), static_cast<int32_t>(bytes.size()))));
        return true;
      },
      [&] {
        benchmark::DoNotOptimize(theirs = SumInts(PlainReader::Shared(bytes.data(), bytes.size())));
        return true;
      });
  if (ours != theirs) state.SkipWithError("the hand-written reader read other values");
}

void BM_WriteRecordsVsPlain(benchmark::State& state) {
  std::vector<SmallRecord> records = Records();
  WriteInTurns(
      state, "serialization_write_records", [&](CSerialize& ar) { ar.SerializeStructArray(records); },
      [&](PlainWriter& w) { PlainWrite(w, records); });
}

void BM_ReadRecordsVsPlain(benchmark::State& state) {
  std::vector<SmallRecord> records = Records();
  CSerialize out(SerializeType::write);
  out.SerializeStructArray(records);
  const std::vector<uint8_t> bytes(out.GetBuffer().begin(), out.GetBuffer().begin() + out.GetBufferSize());
  std::vector<SmallRecord> ours, theirs;
  InTurns(
      state, "serialization_read_records",
      [&] {
        CSerialize& ar = CSerialize::ReadStream(bytes.data(), static_cast<int32_t>(bytes.size()));
        ar.SerializeStructArray(ours);
        benchmark::DoNotOptimize(ours.data());
        return true;
      },
      [&] {
        PlainReader& in = PlainReader::Shared(bytes.data(), bytes.size());
        PlainRead(in, theirs);
        benchmark::DoNotOptimize(theirs.data());
        return true;
      });
  bool same = ours.size() == theirs.size();
  for (size_t i = 0; same && i < ours.size(); ++i) same = ours[i].id == theirs[i].id && ours[i].flags == theirs[i].flags;
  if (!same) state.SkipWithError("the hand-written reader read other records");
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

// A new BetterList filled with a million ints, against a std::vector filled
// the same way, in turns.
void BM_BetterListAddVsVector(benchmark::State& state) {
  InTurns(
      state, "serialization_betterlist_add",
      [] {
        BetterList<int> list;
        for (int i = 0; i < kInts; ++i) list.Add(i);
        benchmark::DoNotOptimize(list.buffer.data());
        return true;
      },
      [] {
        std::vector<int> v;
        for (int i = 0; i < kInts; ++i) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
        return true;
      });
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

BENCHMARK(BM_WriteInt32VsPlain)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_ReadInt32VsPlain)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_WriteRecordsVsPlain)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_ReadRecordsVsPlain)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Memcpy4MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteInt32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadInt32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteInt32Array)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadInt32Array)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BetterListAddVsVector)->Unit(benchmark::kMicrosecond)->Repetitions(5);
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
  for (const char* figure : {"serialization_write_int32", "serialization_read_int32", "serialization_write_records",
                             "serialization_read_records", "serialization_betterlist_add"})
    bench_support::PrintFigure(figure, bench_support::Median(g_ratios[figure]), ">=0.8");
  // What the per-value paths were once compared with: a memcpy of the whole
  // payload at once (not the same work, see the top of this file).
  bench_support::PrintInfo("serialization_write_int32_vs_memcpy", ratio("BM_Memcpy4MB", "BM_WriteInt32"),
                           "memcpy time / one-value-per-call writing time");
  bench_support::PrintInfo("serialization_read_int32_vs_memcpy", ratio("BM_Memcpy4MB", "BM_ReadInt32"),
                           "memcpy time / one-value-per-call reading time");
  bench_support::PrintInfo("serialization_write_records_vs_memcpy", ratio("BM_MemcpyRecords", "BM_WriteRecords"),
                           "memcpy time / record writing time");
  bench_support::PrintInfo("serialization_read_records_vs_memcpy", ratio("BM_MemcpyRecords", "BM_ReadRecords"),
                           "memcpy time / record reading time");
  std::printf("BENCH serialization_write_int32_array ratio=%.3f target=>=0.2\n",
              ratio("BM_Memcpy4MB", "BM_WriteInt32Array"));
  std::printf("BENCH serialization_read_int32_array ratio=%.3f target=>=0.2\n", ratio("BM_Memcpy4MB", "BM_ReadInt32Array"));
  // Allocations made by all steady-state refills together; the limit is none.
  std::printf("BENCH serialization_betterlist_refill_allocations ratio=%llu target=<=0 limit=budget\n",
              static_cast<unsigned long long>(g_refillAllocations));
  return 0;
}
