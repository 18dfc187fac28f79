// Uyghur shaping of 100,000 words against the least any shaper must do: one
// table lookup per character of the same words, written into a buffer that
// is already allocated; and a script's UTF-8 call against the same lookup
// on UTF-8 texts.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "support/bench_report.h"
#include "engine/utf8.h"
#include "ui/arabic_utils.h"
#include "util/utf8.h"

namespace {

constexpr size_t kWords = 100000;

const std::u32string kLetters = U"\u062A\u067E\u0628\u0631\u062F\u0686\u062C\u0632\u0641\u0642\u0643\u0634\u06AF"
                                U"\u0633\u06AD\u0646\u0645\u06CB\u0644\u062E\u063A\u0698\u064A\u0627\u06D5\u0648"
                                U"\u06C8\u06C6\u06C7\u06D0\u0649\u06BE\u0626";

// Words of 2 to 9 letters, as a Uyghur chat or item list has them.
const std::vector<std::u32string>& Words() {
  static const std::vector<std::u32string> words = [] {
    std::mt19937 random(3);
    std::vector<std::u32string> out(kWords);
    for (auto& w : out) {
      size_t length = 2 + random() % 8;
      for (size_t i = 0; i < length; ++i) w += kLetters[random() % kLetters.size()];
    }
    return out;
  }();
  return words;
}

const std::vector<std::string>& Utf8Words() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> out;
    for (const auto& w : Words()) out.push_back(engine::ToUtf8(w));
    return out;
  }();
  return words;
}

// As a label shapes its text: into a buffer it keeps.
void ShapePass(std::u32string& out) {
  for (const auto& w : Words()) {
    ArabicUtils::ToEx(w, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

// What a script pays per call: UTF-8 in and out, a new text each time.
void ShapeUtf8Pass() {
  for (const auto& w : Utf8Words()) benchmark::DoNotOptimize(ArabicUtils::ToEx(std::string_view(w)));
}

// A table over the Arabic block, characters outside it kept.
struct LookupTable {
  std::array<char32_t, 256> entries{};
  LookupTable() {
    for (size_t i = 0; i < entries.size(); ++i) entries[i] = static_cast<char32_t>(0xFE70 + i);
  }
  char32_t operator()(char32_t c) const { return c >= 0x0600 && c <= 0x06FF ? entries[c - 0x0600] : c; }
};

// One lookup per character of the same words.
void LookupPass(const LookupTable& table, std::u32string& out) {
  for (const auto& w : Words()) {
    for (size_t i = 0; i < w.size(); ++i) out[i] = table(w[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

// The same lookup on the path a script's call takes: UTF-8 read into
// characters, looked up, written back as a new text.
void LookupUtf8Pass(const LookupTable& table) {
  for (const auto& w : Utf8Words()) {
    std::u32string chars = util::ToCodePoints(w);
    for (char32_t& c : chars) c = table(c);
    benchmark::DoNotOptimize(engine::ToUtf8(chars));
  }
}

// Each figure's two sides run in turns (load from other work falls on both
// alike, where separately timed runs drifted apart by a quarter and more);
// the figure is the median of the repetitions' ratios.
std::vector<double> g_shapeRatios, g_utf8Ratios;

void BM_ShapeWordsVsTableLookup(benchmark::State& state) {
  const LookupTable table;
  std::u32string shaped, looked(16, U'\0');
  bench_support::TimeInTurns(
      state, g_shapeRatios,
      [&] {
        ShapePass(shaped);
        return true;
      },
      [&] {
        LookupPass(table, looked);
        return true;
      });
}

void BM_ShapeUtf8WordsVsTableLookup(benchmark::State& state) {
  const LookupTable table;
  bench_support::TimeInTurns(
      state, g_utf8Ratios,
      [] {
        ShapeUtf8Pass();
        return true;
      },
      [&] {
        LookupUtf8Pass(table);
        return true;
      });
}

BENCHMARK(BM_ShapeWordsVsTableLookup)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(7);
BENCHMARK(BM_ShapeUtf8WordsVsTableLookup)->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  // The words are made before the timing.
  Utf8Words();
  bench_support::RunAll(argc, argv);
  bench_support::PrintFigure("uyghur_shaping_100k_words_vs_table_lookup", bench_support::Median(g_shapeRatios), "<=3");
  bench_support::PrintFigure("uyghur_shaping_100k_utf8_words_vs_table_lookup", bench_support::Median(g_utf8Ratios),
                             "<=3");
  return 0;
}
