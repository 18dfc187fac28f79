// Per-frame HUD lookups by id against plain arrays, measured in the same run:
// for 4,096 sprite ids, the sprite's atlas (GetSafeAltasBySpriteID) and its
// version (GetSpriteAtlasVersion), against the same two checked reads of
// std::vectors, in turns. Ids index flat arrays, so the ratio (baseline time
// / measured time, higher is better) should stay near 1.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "atlas/c_atlas_mng.h"
#include "serialization/serialize.h"
#include "support/bench_report.h"

namespace {

constexpr int32_t kSprites = 4096;
constexpr int32_t kAtlases = 16;

CAtlasMng& Manager() {
  static CAtlasMng mng;
  if (mng.GetAllSpriteNumb() == 0) {
    AtlasCatalogueHeader header;
    SpriteMap sprites;
    AtlasMap atlases;
    for (int32_t a = 0; a < kAtlases; ++a) {
      auto atlas = std::make_shared<UITexAtlas>();
      atlas->m_szAtlasName = "atlas" + std::to_string(a);
      atlases.insert_or_assign(atlas->m_szAtlasName, atlas);
    }
    for (int32_t s = 0; s < kSprites; ++s) {
      auto sprite = std::make_shared<UISpriteInfo>();
      sprite->name = "sprite" + std::to_string(s);
      sprite->m_szAtlasName = "atlas" + std::to_string(s % kAtlases);
      sprites.insert_or_assign(sprite->name, sprite);
    }
    CSerialize ar(SerializeType::write);
    SerializeAtlasCatalogue(ar, header, sprites, atlases);
    std::string bytes(reinterpret_cast<const char*>(ar.GetBuffer().data()), static_cast<size_t>(ar.GetBufferSize()));
    mng.InitCfg(&bytes);
  }
  return mng;
}

// The same two lookups as checked reads of plain vectors: sprite id to atlas
// id, atlas id to atlas.
class ArrayLookups {
 public:
  explicit ArrayLookups(CAtlasMng& mng) : mng_(mng) {
    for (int32_t id = 1; id <= kSprites; ++id) atlasOfSprite_.push_back(mng.GetAtlasIDBySpriteID(id));
    for (int32_t id = 1; id <= kAtlases; ++id) atlasById_.push_back(mng.GetAtlasByID(id));
  }
  int64_t Pass() const {
    int64_t sum = 0;
    for (int32_t id = 1; id <= kSprites; ++id) {
      benchmark::DoNotOptimize(id);
      UITexAtlas* versioned = AtlasOf(id);
      UITexAtlas* safe = AtlasOf(id);
      sum += (versioned ? versioned->m_nVersion : 0) + (safe ? safe : &mng_.m_defTexAltas)->m_nAtlasID;
    }
    return sum;
  }

 private:
  UITexAtlas* AtlasOf(int32_t id) const {
    if (id < 1 || id > static_cast<int32_t>(atlasOfSprite_.size())) return nullptr;
    int32_t a = atlasOfSprite_[static_cast<size_t>(id - 1)];
    return a >= 1 && a <= static_cast<int32_t>(atlasById_.size()) ? atlasById_[static_cast<size_t>(a - 1)] : nullptr;
  }
  CAtlasMng& mng_;
  std::vector<int32_t> atlasOfSprite_;
  std::vector<UITexAtlas*> atlasById_;
};

int64_t LookupPass(CAtlasMng& mng) {
  int64_t sum = 0;
  for (int32_t id = 1; id <= kSprites; ++id) sum += mng.GetSpriteAtlasVersion(id) + mng.GetSafeAltasBySpriteID(id)->m_nAtlasID;
  return sum;
}

// A pass of either takes about 10 us, so other work on the machine moves
// two separately timed runs apart by a third: they run in turns, and the
// figure is the median of the repetitions' ratios.
std::vector<double> g_lookupOverArray;

void BM_LookupByIdVsArrayRead(benchmark::State& state) {
  CAtlasMng& mng = Manager();
  const ArrayLookups arrays(mng);
  bench_support::TimeInTurns(
      state, g_lookupOverArray,
      [&] {
        benchmark::DoNotOptimize(LookupPass(mng));
        return true;
      },
      [&] {
        benchmark::DoNotOptimize(arrays.Pass());
        return true;
      });
}
BENCHMARK(BM_LookupByIdVsArrayRead)->Unit(benchmark::kMicrosecond)->Iterations(20000)->Repetitions(9);

}  // namespace

int main(int argc, char** argv) {
  bench_support::RunAll(argc, argv);
  const double measuredOverLimit = bench_support::Median(g_lookupOverArray);
  // A rate: the arrays' time over ours.
  bench_support::PrintFigure("atlas_lookup_by_id", measuredOverLimit > 0 ? 1 / measuredOverLimit : 0, ">=0.5");
  return 0;
}
