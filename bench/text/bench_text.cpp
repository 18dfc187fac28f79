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
void ShapeWords(benchmark::State& state) {
  std::u32string out;
  for (auto _ : state) {
    for (const auto& w : Words()) {
      ArabicUtils::ToEx(w, out);
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  }
}

// What a script pays per call: UTF-8 in and out, a new text each time.
void ShapeUtf8Words(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& w : Utf8Words()) benchmark::DoNotOptimize(ArabicUtils::ToEx(std::string_view(w)));
}

// One lookup per character of a table over the Arabic block, characters
// outside it kept.
void TableLookupPerCharacter(benchmark::State& state) {
  std::array<char32_t, 256> table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<char32_t>(0xFE70 + i);
  std::u32string out(16, U'\0');
  for (auto _ : state) {
    for (const auto& w : Words()) {
      for (size_t i = 0; i < w.size(); ++i) {
        char32_t c = w[i];
        out[i] = c >= 0x0600 && c <= 0x06FF ? table[c - 0x0600] : c;
      }
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  }
}

// The same lookup on the path a script's call takes: UTF-8 read into
// characters, looked up, written back as a new text.
void TableLookupPerCharacterUtf8(benchmark::State& state) {
  std::array<char32_t, 256> table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<char32_t>(0xFE70 + i);
  for (auto _ : state) {
    for (const auto& w : Utf8Words()) {
      std::u32string chars = util::ToCodePoints(w);
      for (char32_t& c : chars) c = c >= 0x0600 && c <= 0x06FF ? table[c - 0x0600] : c;
      benchmark::DoNotOptimize(engine::ToUtf8(chars));
    }
  }
}

BENCHMARK(ShapeWords)->Unit(benchmark::kMillisecond);
BENCHMARK(ShapeUtf8Words)->Unit(benchmark::kMillisecond);
BENCHMARK(TableLookupPerCharacter)->Unit(benchmark::kMillisecond);
BENCHMARK(TableLookupPerCharacterUtf8)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  auto times = bench_support::RunAll(argc, argv);
  double limit = times.Ns("TableLookupPerCharacter");
  if (limit <= 0) return 1;
  bench_support::PrintFigure("uyghur_shaping_100k_words_vs_table_lookup", times.Ns("ShapeWords") / limit, "<=3");
  const double utf8Limit = times.Ns("TableLookupPerCharacterUtf8");
  if (utf8Limit <= 0) return 1;
  bench_support::PrintFigure("uyghur_shaping_100k_utf8_words_vs_table_lookup", times.Ns("ShapeUtf8Words") / utf8Limit,
                             "<=3");
  return 0;
}
