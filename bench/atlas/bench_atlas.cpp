// Per-frame HUD lookups by id against plain arrays, measured in the same run:
// for 4,096 sprite ids, the sprite's atlas (GetSafeAltasBySpriteID) and its
// version (GetSpriteAtlasVersion), against the same two checked reads of
// std::vectors. Ids index flat arrays, so the ratio (baseline time / measured
// time, higher is better) should stay near 1.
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
void BM_ArrayRead(benchmark::State& state) {
  CAtlasMng& mng = Manager();
  std::vector<int32_t> atlasOfSprite;
  std::vector<UITexAtlas*> atlasById;
  for (int32_t id = 1; id <= kSprites; ++id) atlasOfSprite.push_back(mng.GetAtlasIDBySpriteID(id));
  for (int32_t id = 1; id <= kAtlases; ++id) atlasById.push_back(mng.GetAtlasByID(id));
  auto atlasOf = [&](int32_t id) -> UITexAtlas* {
    if (id < 1 || id > static_cast<int32_t>(atlasOfSprite.size())) return nullptr;
    int32_t a = atlasOfSprite[static_cast<size_t>(id - 1)];
    return a >= 1 && a <= static_cast<int32_t>(atlasById.size()) ? atlasById[static_cast<size_t>(a - 1)] : nullptr;
  };
  for (auto _ : state) {
    int64_t sum = 0;
    for (int32_t id = 1; id <= kSprites; ++id) {
      benchmark::DoNotOptimize(id);
      UITexAtlas* versioned = atlasOf(id);
      UITexAtlas* safe = atlasOf(id);
      sum += (versioned ? versioned->m_nVersion : 0) + (safe ? safe : &mng.m_defTexAltas)->m_nAtlasID;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ArrayRead);

void BM_LookupById(benchmark::State& state) {
  CAtlasMng& mng = Manager();
  for (auto _ : state) {
    int64_t sum = 0;
    for (int32_t id = 1; id <= kSprites; ++id) sum += mng.GetSpriteAtlasVersion(id) + mng.GetSafeAltasBySpriteID(id)->m_nAtlasID;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_LookupById);

}  // namespace

int main(int argc, char** argv) {
  bench_support::TimeCollector times = bench_support::RunAll(argc, argv);
  double measured = times.Ns("BM_LookupById");
  bench_support::PrintFigure("atlas_lookup_by_id", measured > 0 ? times.Ns("BM_ArrayRead") / measured : 0, ">=0.5");
  return 0;
}
