/*
 * Loads the catalogue of sprites and atlases, answers lookups by name or id, and loads and drops
 * atlas pages by their number of users. A component on a hidden node owns the manager and drives
 * its release pass; a second hidden node hosts the loader, whose routines do the loading. A query
 * adds a user and starts a load when needed. The release that brings the count to zero queues the
 * atlas, and ReleaseLogic later drops its textures, oldest first. Ids exist only once InitCfg has
 * numbered the records, and each query needs one matching release.
 */
#include "atlas/c_atlas_mng.h"

#include <unistd.h>

#include <climits>

#include "assets/assets.h"
#include "atlas/atlas_asset_types.h"
#include "atlas/atlas_ids.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "serialization/serialize.h"
#include "util/log_utils.h"
#include "util/text_format.h"

namespace {

using vesk::AssetRequest;
using vesk::Assets;

// Seconds on the player's clock.
float Clock() {
  // Without a running player the time is 0.
  auto* player = engine::Player::Current();
  return player ? static_cast<float>(player->time().realtimeSinceStartup) : 0.0f;
}

int64_t SystemMemoryMB() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGE_SIZE);
  // An unknown amount is reported as 0. As an example, 1048576 pages of 4096 bytes give 4096 MB.
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<int64_t>(pages) * pageSize / (1024 * 1024);
}

// The one hidden node of that name, created afresh: a stale one is destroyed at once.
engine::Node* FreshHiddenNode(engine::World& world, const char* name) {
  while (engine::Node* stale = world.FindNode(name)) world.DestroyImmediate(stale);
  engine::Node* node = world.CreateNode(name);
  node->DontDestroyOnLoad();
  node->SetHidden(true);
  return node;
}

// A size plus one half, truncated; catalogue floats may be anything, so the
// conversion saturates (and NaN gives 0) instead of overflowing.
int32_t RoundedSize(float size) {
  // A width of 63.5 becomes 64 and 63.4 becomes 63; truncation goes towards zero, so -3.2 becomes
  // -2.
  float v = size + 0.5f;
  // The comparison is negated so that NaN, which fails every comparison, enters this branch as
  // well.
  if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(v);
}

std::string PagePath(const std::string& pageName) { return util::Fmt(CAtlasMng::AtlasPath, pageName); }

}  // namespace

// --- hosting -----------------------------------------------------------------

CAtlasMng::CAtlasMng() { atlas_assets::RegisterLoaders(); }

CAtlasMng::~CAtlasMng() {
  // The loader's routines point at this manager.
  if (CAtlasLoader* loader = CAtlasLoader::s_pIns) {
    loader->StopAllRoutines();
    // Stopped routines never reach EndTask, so their tasks are taken off the count here; the
    // loader can then go idle and remove itself.
    loader->m_nTaskNumb = 0;
  }
  // Gives back the page requests that atlases still hold.
  for (auto& [name, atlas] : m_TexAtlas) {
    Assets::UnloadAsset(atlas->m_mainAsset);
    Assets::UnloadAsset(atlas->m_mainAlphaAsset);
  }
}

CAtlasMng* CAtlasMng::instance() {
  if (!s_pAltasMng) {
    engine::Player* player = engine::Player::Current();
    if (!player) return nullptr;
    engine::World& world = player->world();
    // The manager is not made here directly: the component's constructor creates it and sets
    // s_pAltasMng while AddComponent runs.
    if (!world.FindObjectOfType<CAtlasMngStart>(true)) {
      engine::Node* node = FreshHiddenNode(world, CAtlasMngStart::kNodeName);
      if (!node->GetComponent<CAtlasMngStart>()) node->AddComponent<CAtlasMngStart>();
    }
  }
  // Runs on each call, so a changed object count is noticed at the next use of the manager.
  if (s_pAltasMng) s_pAltasMng->AutoInit();
  return s_pAltasMng;
}

CAtlasMng::CAtlasMngStart::CAtlasMngStart() {
  // Only the first component creates and owns a manager. A later one keeps m_pMng null and
  // destroys its node in Start.
  if (!s_pAltasMng) {
    owned_ = std::make_unique<CAtlasMng>();
    m_pMng = s_pAltasMng = owned_.get();
  }
}

CAtlasMng::CAtlasMngStart::~CAtlasMngStart() {
  // Runs before owned_ is destroyed, so instance() no longer hands out the manager while it is
  // being torn down.
  if (owned_ && s_pAltasMng == owned_.get()) s_pAltasMng = nullptr;
}

void CAtlasMng::CAtlasMngStart::Start() {
  if (m_pMng) {
    m_pMng->AutoInit();
  } else {
    node()->Destroy();
  }
}

void CAtlasMng::CAtlasMngStart::Update() {
  // Called each frame; ReleaseLogic itself limits how often it does any work.
  if (m_pMng) m_pMng->ReleaseLogic();
}

// --- device class ------------------------------------------------------------

bool CAtlasMng::IsLowQuality() {
  // 0 means not measured yet, so the memory is looked up on first use only; 1 means a low-quality
  // device.
  if (s_nLowQuality == 0) s_nLowQuality = DeviceClassForMemory(SystemMemoryMB());
  return s_nLowQuality == 1;
}

// Shifted by one to keep 0 free for "not measured": level 0 is stored as 1, the low class, and
// level -1 asks for a new measurement.
void CAtlasMng::SetQuality(int32_t level) { s_nLowQuality = level + 1; }

// --- initialisation ------------------------------------------------------------

void CAtlasMng::AutoInit() {
  // Returns early while the object count is the one recorded at the last initialisation.
  if (m_bInitCfg && n_nObjNumb == ObjectCount()) return;
  m_bInitCfg = true;
  InitAltasCfg();
}

void CAtlasMng::InitAltasCfg() {
  m_bInitCfg = true;
  n_nObjNumb = ObjectCount();
  // Keeps a second load from starting while one is pending; InitCfg clears the flag.
  if (m_bLoadingCfg) return;
  m_bLoadingCfg = true;
  if (CAtlasLoader* loader = CAtlasLoader::instance()) loader->StartInit(this);
}

engine::Routine CAtlasMng::LoadCfg(CAtlasLoader* loader) {
  // Puts the load off to the next frame, so the code that first asked for the manager does not
  // wait for it.
  co_await engine::NextFrame{};
  LoadCfgNow();
  loader->EndTask();
}

void CAtlasMng::LoadCfgNow() {
  // A filled atlas map means the catalogue is already in, and reading it again would replace
  // records that others point to.
  if (!m_TexAtlas.empty()) return;
  std::shared_ptr<AssetRequest> request = Assets::LoadAsset(AssetAllCfgPath, vesk::kTextAssetType);
  if (request && !request->error.empty()) {
    LogUtils::LogError("Load Error {0}", request->error);
    LogUtils::LogError("UI cfg load failed, url = {0}", AssetAllCfgPath);
  } else if (request && dynamic_cast<const vesk::TextAsset*>(request->asset.get())) {
    InitCfg(&request->bytes());
  }
  // The records are copied out; the bytes are not needed any more.
  Assets::UnloadAsset(request);
}

void CAtlasMng::InitCfg(const std::string* bytes) {
  if (bytes && m_TexAtlas.empty()) {
    m_bInitCfg = true;
    CSerialize ar(SerializeType::read, bytes->data(), static_cast<int32_t>(bytes->size()));
    AtlasCatalogueHeader header;
    SerializeAtlasCatalogue(ar, header, m_AllSprite, m_TexAtlas);
    // The catalogue's save count serves as its file version.
    m_nFileVersion = header.saveCount;
    n_nObjNumb = ObjectCount();
    AssignIds();
    // A sound catalogue writes back to exactly its own size; anything else
    // means it was cut short or damaged and only part of it could be used.
    CSerialize check(SerializeType::write);
    SerializeAtlasCatalogue(check, header, m_AllSprite, m_TexAtlas);
    if (check.GetBufferSize() != static_cast<int32_t>(bytes->size()))
      LogUtils::LogWarning("atlas catalogue {0} is damaged or truncated ({1} bytes, {2} sprites and {3} atlases read)",
                           AssetAllCfgPath, bytes->size(), GetAllSpriteNumb(), GetAllAtlasNumb());
  }
  m_bLoadingCfg = false;
}

void CAtlasMng::AssignIds() {
  std::vector<UITexAtlas*> atlases;
  for (auto& [name, atlas] : m_TexAtlas) atlases.push_back(atlas.get());
  // Stored atlas ids 2, 0, 2 become 2, 1, 3: the first keeps its id, and the other two fill the
  // free slots in order.
  AssignDenseIds(m_AtlasPtr, atlases, [](UITexAtlas& a) -> int32_t& { return a.m_nAtlasID; });
  std::vector<UISpriteInfo*> sprites;
  for (auto& [name, sprite] : m_AllSprite) {
    // Needs the atlas ids assigned above, as the name is resolved to an id here; a name without an
    // atlas gives 0.
    sprite->m_nAtlasID = AtlasNameToID(sprite->m_szAtlasName);
    sprites.push_back(sprite.get());
  }
  AssignDenseIds(m_SpritePtr, sprites, [](UISpriteInfo& s) -> int32_t& { return s.m_nNameID; });
}

// --- lookups -----------------------------------------------------------------

UISpriteInfo* CAtlasMng::GetSafeSpriteByID(int32_t spriteID) {
  // An unknown id gives the shared default sprite, so the caller gets a usable pointer in either
  // case.
  UISpriteInfo* sprite = GetSpriteByID(spriteID);
  return sprite ? sprite : &m_defSprite;
}

UISpriteInfo* CAtlasMng::GetSprite(const std::string& name) const {
  if (name.empty()) return nullptr;
  const auto* found = m_AllSprite.find(name);
  return found ? found->get() : nullptr;
}

int32_t CAtlasMng::SpriteNameToID(const std::string& name) const {
  UISpriteInfo* sprite = GetSprite(name);
  // Real ids start at 1, which leaves 0 to mean "no such sprite".
  return sprite ? sprite->m_nNameID : 0;
}

int32_t CAtlasMng::GetSpriteAtlasID(const std::string& spriteName) const {
  UISpriteInfo* sprite = GetSprite(spriteName);
  return sprite ? sprite->m_nAtlasID : 0;
}

const std::string* CAtlasMng::GetAtlasNameBySpriteName(const std::string& spriteName) const {
  UISpriteInfo* sprite = GetSprite(spriteName);
  // Points into the record instead of copying, so the pointer is good only as long as the record
  // lives.
  return sprite ? &sprite->m_szAtlasName : nullptr;
}

UITexAtlas* CAtlasMng::GetAltas(const std::string& atlasName) const {
  if (atlasName.empty()) return nullptr;
  const auto* found = m_TexAtlas.find(atlasName);
  return found ? found->get() : nullptr;
}

int32_t CAtlasMng::AtlasNameToID(const std::string& atlasName) const {
  UITexAtlas* atlas = GetAltas(atlasName);
  return atlas ? atlas->m_nAtlasID : 0;
}

int32_t CAtlasMng::GetAtlasIDBySpriteID(int32_t spriteID) const {
  UISpriteInfo* sprite = GetSpriteByID(spriteID);
  return sprite ? sprite->m_nAtlasID : 0;
}

int32_t CAtlasMng::GetAtlasRefBySpriteID(int32_t spriteID) const {
  UITexAtlas* atlas = FastGetAtlasBySpriteID(spriteID);
  return atlas ? atlas->m_nRef : 0;
}

bool CAtlasMng::IsQueryAtlasBySpriteID(int32_t spriteID) const {
  UITexAtlas* atlas = FastGetAtlasBySpriteID(spriteID);
  // The material is made when loading starts, so this is already true while the placeholder is
  // still showing.
  return atlas && atlas->m_material;
}

bool CAtlasMng::IsLoadAtlasBySpriteID(int32_t spriteID) const { return IsQueryAtlasBySpriteID(spriteID); }

int32_t CAtlasMng::GetSpriteWidth(int32_t spriteID) const {
  UISpriteInfo* sprite = GetSpriteByID(spriteID);
  return sprite ? RoundedSize(sprite->outer.width) : 0;
}

int32_t CAtlasMng::GetSpriteHeight(int32_t spriteID) const {
  UISpriteInfo* sprite = GetSpriteByID(spriteID);
  return sprite ? RoundedSize(sprite->outer.height) : 0;
}

std::vector<UISpriteInfo*> CAtlasMng::GetAllSprite() const {
  std::vector<UISpriteInfo*> all;
  all.reserve(m_AllSprite.size());
  // The pointers stay owned by the catalogue map and come in its order.
  for (const auto& [name, sprite] : m_AllSprite) all.push_back(sprite.get());
  return all;
}

UITexAtlas* CAtlasMng::GetAltasBySpriteID(int32_t spriteID) {
  UITexAtlas* atlas = FastGetAtlasBySpriteID(spriteID);
  // Starts the load but adds no user, so this call needs no matching release.
  if (atlas && !atlas->m_material) QueryAltasTex(atlas, nullptr);
  return atlas;
}

UITexAtlas* CAtlasMng::GetAltasBySpriteName(const std::string& spriteName) {
  const std::string* atlasName = GetAtlasNameBySpriteName(spriteName);
  UITexAtlas* atlas = atlasName ? GetAltas(*atlasName) : nullptr;
  if (atlas && !atlas->m_material) QueryAltasTex(atlas, nullptr);
  return atlas;
}

// --- users and loading -------------------------------------------------------

void CAtlasMng::QueryAtlasByID(int32_t atlasID, Callback callback) { QueryByAtlas(GetAtlasByID(atlasID), std::move(callback)); }

void CAtlasMng::QueryAtlasBySpriteID(int32_t spriteID, Callback callback) {
  QueryByAtlas(FastGetAtlasBySpriteID(spriteID), std::move(callback));
}

void CAtlasMng::QueryByAtlas(UITexAtlas* atlas, Callback callback) {
  if (!atlas) return;
  // The callback is kept only when a load is needed or running; if the page is already there, it
  // is dropped without being called.
  if (!atlas->m_material || !atlas->m_material->mainTexture() || atlas->m_bLoading)
    QueryAltasTex(atlas, std::move(callback));
  // Counted even while the page is loading, so a release during the load balances correctly.
  ++atlas->m_nRef;
}

void CAtlasMng::QueryAtlasBySpriteName(const std::string& spriteName) {
  const std::string* atlasName = GetAtlasNameBySpriteName(spriteName);
  UITexAtlas* atlas = atlasName ? GetAltas(*atlasName) : nullptr;
  if (!atlas) return;
  if (!atlas->m_material) QueryAltasTex(atlas, nullptr);
  ++atlas->m_nRef;
}

bool CAtlasMng::QueryAltasTex(UITexAtlas* atlas, Callback callback) {
  // Requests made during a load join its callback list, so each atlas has one load running at a
  // time.
  if (atlas->m_bLoading) {
    if (callback) atlas->m_lpOnLoadAtlas.Add(std::move(callback));
    return true;
  }
  atlas->m_bLoading = true;
  if (callback) atlas->m_lpOnLoadAtlas.Add(std::move(callback));
  if (!atlas->m_material) {
    atlas->m_material = std::make_shared<engine::Material>(atlas->m_szShaderName);
    atlas->m_material->name = atlas->m_szAtlasName;
  }
  if (!atlas->m_material->mainTexture()) {
    // A single transparent pixel stands in until the page arrives, so users of the material
    // already have a texture.
    auto placeholder = engine::Texture2D::FromPixels(1, 1, {engine::Rgba32{0, 0, 0, 0}});
    atlas->m_material->SetMainTexture(placeholder);
    if (atlas->m_szShaderName == kMainAlphaShader) atlas->m_material->SetTexture("_MainAlpha", placeholder);
  }
  if (CAtlasLoader* loader = CAtlasLoader::instance()) loader->StartLoatAtlas(this, atlas->m_nAtlasID);
  return true;
}

engine::Routine CAtlasMng::LoadAtlasMaterial(CAtlasLoader* loader, int32_t atlasID) {
  // Looked up again by id; an id without an atlas only ends the task.
  UITexAtlas* atlas = GetAtlasByID(atlasID);
  std::shared_ptr<AssetRequest> mainRequest, alphaRequest;
  if (atlas) {
    // With the main-alpha shader two pages are loaded: for an atlas "icons", the pages "icons" and
    // "icons_alpha".
    mainRequest = Assets::LoadAsset(PagePath(atlas->m_szAtlasName), atlas_assets::kTextureType);
    if (atlas->m_szShaderName == kMainAlphaShader)
      alphaRequest = Assets::LoadAsset(PagePath(atlas->m_szAtlasName + "_alpha"), atlas_assets::kTextureType);
  }
  co_await engine::NextFrame{};
  if (atlas) {
    // If either page fails, both are given back, because the shader needs the pair.
    bool failed = !mainRequest || !mainRequest->error.empty() || (alphaRequest && !alphaRequest->error.empty());
    if (failed) {
      LogUtils::LogError("{0}", mainRequest ? mainRequest->error : std::string());
      // Failed requests are given back here: nothing else would release them.
      Assets::UnloadAsset(mainRequest);
      Assets::UnloadAsset(alphaRequest);
      // A failure goes the same way with null requests, so the loading flag is cleared and waiting
      // callbacks still run.
      OnQueryAtlasTex(atlas, nullptr, nullptr);
    } else {
      OnQueryAtlasTex(atlas, std::move(mainRequest), std::move(alphaRequest));
    }
  }
  // Reached on success, on failure and for an unknown id, so the loader's task count stays
  // balanced.
  loader->EndTask();
}

void CAtlasMng::OnQueryAtlasTex(UITexAtlas* atlas, std::shared_ptr<AssetRequest> mainRequest,
                                std::shared_ptr<AssetRequest> alphaRequest) {
  // The requests of an earlier load are given back before the new ones take their place.
  Assets::UnloadAsset(atlas->m_mainAsset);
  Assets::UnloadAsset(atlas->m_mainAlphaAsset);
  atlas->m_mainAsset = mainRequest;
  atlas->m_mainAlphaAsset = alphaRequest;
  if (mainRequest) {
    engine::Material* material = atlas->m_material.get();
    if (alphaRequest) {
      atlas->m_MainAlpha = atlas_assets::TextureOf(alphaRequest.get());
      if (material) material->SetTexture("_MainAlpha", atlas->m_MainAlpha);
    }
    // Replacing the main texture drops the placeholder or the previous page.
    if (auto page = atlas_assets::TextureOf(mainRequest.get()); page && material) material->SetMainTexture(page);
    ++atlas->m_nVersion;
  }
  atlas->m_bLoading = false;
  // The list is copied and cleared before the calls, so a callback that queries this atlas again
  // adds to a fresh list and is not wiped out.
  UITexAtlas::OnLoadAtlas waiting = atlas->m_lpOnLoadAtlas;
  atlas->m_lpOnLoadAtlas.Clear();
  waiting.Invoke();
}

void CAtlasMng::ReleaseAtlasByID(int32_t atlasID) { RelaaseByAtlas(GetAtlasByID(atlasID)); }

void CAtlasMng::ReleaseAtlasBySprteID(int32_t spriteID) { RelaaseByAtlas(FastGetAtlasBySpriteID(spriteID)); }

bool CAtlasMng::IsQueued(int32_t atlasID) const {
  for (int32_t i = 0; i < m_NeedReleaseAtlas.size(); ++i)
    if (m_NeedReleaseAtlas.Get(i) == atlasID) return true;
  return false;
}

void CAtlasMng::RelaaseByAtlas(UITexAtlas* atlas) {
  if (!atlas) return;
  // Only the step from 1 to 0 queues the atlas; with other users left nothing more happens.
  if (--atlas->m_nRef != 0) return;
  // New entries go in at the front, which keeps the longest waiting atlas at the back, where
  // ReleaseLogic starts.
  if (!IsQueued(atlas->m_nAtlasID)) m_NeedReleaseAtlas.push_front(atlas->m_nAtlasID);
  // Set even when the atlas was queued before, so its waiting time starts over while its place in
  // the queue stays.
  atlas->m_fReleaseTime = Clock();
  ++atlas->m_nVersion;
  // On a weak device a queue of more than five makes the next Update run the release pass without
  // waiting for its interval.
  if (IsLowQuality() && m_NeedReleaseAtlas.size() > 5) m_fNextUpdateTime = 0;
}

void CAtlasMng::ReleaseLogic() {
  const float now = Clock();
  if (now <= m_fNextUpdateTime) return;
  // The next pass normally comes five seconds later.
  m_fNextUpdateTime = now + 5.0f;
  const bool weak = IsLowQuality();
  while (m_NeedReleaseAtlas.size() > 0) {
    UITexAtlas* atlas = GetAtlasByID(m_NeedReleaseAtlas.back());
    // An atlas that gained users again while queued just leaves the queue and keeps its textures.
    if (!atlas || atlas->m_nRef > 0) {
      m_NeedReleaseAtlas.pop_back();
      continue;
    }
    bool loaded = atlas->m_material && atlas->m_material->mainTexture() && !atlas->m_bLoading;
    // On a weak device with eight loaded atlases queued, three go at once whatever their age; the
    // remaining five wait until more than 15 seconds have passed since their release.
    bool due = now - atlas->m_fReleaseTime > 15.0f || (weak && m_NeedReleaseAtlas.size() > 5);
    // The pass ends at the first atlas that cannot go yet, for instance one still loading; it
    // stays at the back and is tried again next time.
    if (atlas->m_nRef != 0 || !loaded || !due) break;
    RealReleaseMaterial(atlas);
    atlas->m_fReleaseTime = now;
    m_NeedReleaseAtlas.pop_back();
  }
  // If the queue is still too long on a weak device, the next try comes after a tenth of a second.
  if (weak && m_NeedReleaseAtlas.size() > 5) m_fNextUpdateTime = now + 0.1f;
}

void CAtlasMng::RealReleaseMaterial(UITexAtlas* atlas) {
  if (engine::Material* material = atlas->m_material.get()) {
    // Only the textures go. The material object stays, so its holders remain valid, and its
    // missing main texture makes QueryByAtlas load the page again.
    material->SetMainTexture(nullptr);
    if (atlas->m_MainAlpha) {
      material->SetTexture("_MainAlpha", nullptr);
      atlas->m_MainAlpha.reset();
    }
    Assets::UnloadAsset(atlas->m_mainAsset);
    Assets::UnloadAsset(atlas->m_mainAlphaAsset);
    atlas->m_mainAsset.reset();
    atlas->m_mainAlphaAsset.reset();
  }
  ++atlas->m_nVersion;
}

bool CAtlasMng::DeleteSprite(const std::vector<std::string>&) { return true; }

engine::ColorF CAtlasMng::GetAtlasPixelBilinear(int32_t, float, float) { return {1, 1, 1, 1}; }

// --- hyperlink material --------------------------------------------------------

std::shared_ptr<engine::Material> CAtlasMng::GetHypelinkMaterial() {
  // Created on first use; this call does not count a user, unlike QueryHypelinkMaterial.
  if (!m_hyperlinkMat) m_hyperlinkMat = std::make_shared<engine::Material>(kHyperlinkShader);
  return m_hyperlinkMat;
}

std::shared_ptr<engine::Material> CAtlasMng::QueryHypelinkMaterial() {
  GetHypelinkMaterial();
  ++m_hyperlinkMatRef;
  return m_hyperlinkMat;
}

void CAtlasMng::ReleaseHypelinkMaterial() {
  // Compares the count before it is lowered, so the last user's release drops the manager's
  // reference; others holding the shared pointer keep the material alive.
  if (m_hyperlinkMatRef-- == 1) m_hyperlinkMat.reset();
}

// --- loader --------------------------------------------------------------------

CAtlasMng::CAtlasLoader* CAtlasMng::CAtlasLoader::instance() {
  if (s_pIns) return s_pIns;
  engine::Player* player = engine::Player::Current();
  if (!player) return nullptr;
  engine::Node* node = FreshHiddenNode(player->world(), kNodeName);
  CAtlasLoader* loader = node->GetComponent<CAtlasLoader>();
  if (!loader) loader = node->AddComponent<CAtlasLoader>();
  node->SetActive(true);
  s_nLowQuality = DeviceClassForMemory(SystemMemoryMB());
  // Starts the idle time now, so FixedUpdate does not remove the new loader before it gets its
  // first task.
  loader->m_fLastTime = Clock();
  s_pIns = loader;
  return loader;
}

void CAtlasMng::CAtlasLoader::StartInit(CAtlasMng* mng) {
  ++m_nTaskNumb;
  StartRoutine(mng->LoadCfg(this));
  // Counted twice and ended once: once the catalogue load has started the
  // loader is never released for idleness.
  ++m_nTaskNumb;
}

void CAtlasMng::CAtlasLoader::StartLoatAtlas(CAtlasMng* mng, int32_t atlasID) {
  // Counted before the routine starts, so its EndTask cannot come ahead of the count.
  ++m_nTaskNumb;
  StartRoutine(mng->LoadAtlasMaterial(this, atlasID));
}

void CAtlasMng::CAtlasLoader::EndTask() {
  --m_nTaskNumb;
  // The idle second is measured from the end of the latest task.
  m_fLastTime = Clock();
}

void CAtlasMng::CAtlasLoader::FixedUpdate() {
  // Goes on only with no task left and more than one second of idleness.
  if (m_nTaskNumb != 0 || Clock() - m_fLastTime <= 1.0f) return;
  // Cleared before the node is destroyed, so the next instance() call builds a new loader and does
  // not reuse this one.
  if (s_pIns == this) s_pIns = nullptr;
  node()->Destroy();
}

void CAtlasMng::CAtlasLoader::OnApplicationQuit() {
  if (s_pIns == this) s_pIns = nullptr;
  node()->Destroy();
}

CAtlasMng::CAtlasLoader::~CAtlasLoader() {
  // Covers destruction by other routes, such as the world removing the node, so the static pointer
  // never outlives its loader.
  if (s_pIns == this) s_pIns = nullptr;
}
