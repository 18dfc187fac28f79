#pragma once
// CAtlasMng: the one owner of every sprite and atlas record at run time. It
// reads the atlas catalogue once, gives sprites and atlases dense 1-based ids
// (0 = none), answers lookups by name and id, loads atlas pages on demand
// through the asset system and counts each atlas's users. Two hidden nodes
// host it: "_AltasMng_Start" (CAtlasMngStart, which owns the manager) and
// "_AltasMng_Loader" (CAtlasLoader, which runs its load routines).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "atlas/atlas_catalogue.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "serialization/my_array.h"

class CAtlasMng {
 public:
  static constexpr const char* AssetAllCfgPath = "Assets/ArtAssets/HudAssets/Texture/Atlas/assets_all.bytes";
  static constexpr const char* AtlasPath = "Assets/ArtAssets/HudAssets/Texture/Atlas/{0}.png";
  // Atlases drawn with this shader have a second page, "<name>_alpha".
  static constexpr const char* kMainAlphaShader = "Unlit/Transparent Colored MainAlpha";
  static constexpr const char* kHyperlinkShader = "Unlit/FillSolid";

  class CAtlasLoader;
  class CAtlasMngStart;
  using Callback = UITexAtlas::OnLoadAtlas::Handler;

  CAtlasMng();
  virtual ~CAtlasMng();
  CAtlasMng(const CAtlasMng&) = delete;
  CAtlasMng& operator=(const CAtlasMng&) = delete;

  // The manager, hosted on first use; runs AutoInit on every call. Null
  // without a scene, or when a host exists without a manager.
  static CAtlasMng* instance();
  void AutoInit();

  static bool IsLowQuality();
  // 0 = weak, 1 = normal.
  static void SetQuality(int32_t level);
  // The device class for a system memory size: 1 weak, 2 normal.
  static int32_t DeviceClassForMemory(int64_t megabytes) { return megabytes < 1025 ? 1 : 2; }

  int32_t GetAllSpriteNumb() const { return static_cast<int32_t>(m_AllSprite.size()); }
  int32_t GetAllAtlasNumb() const { return static_cast<int32_t>(m_TexAtlas.size()); }

  // --- lookups (none loads anything unless said so) ---------------------
  // Id lookups run per frame for every HUD quad: kept inline.
  UISpriteInfo* GetSpriteByID(int32_t spriteID) const {
    return m_SpritePtr.IsValid(spriteID - 1) ? m_SpritePtr.Get(spriteID - 1) : nullptr;
  }
  UISpriteInfo* GetSafeSpriteByID(int32_t spriteID);
  UISpriteInfo* GetSprite(const std::string& name) const;
  bool FindSpriteByName(const std::string& name) const { return GetSprite(name) != nullptr; }
  int32_t SpriteNameToID(const std::string& name) const;
  int32_t GetSpriteAtlasID(const std::string& spriteName) const;
  // Null when the sprite is unknown.
  const std::string* GetAtlasNameBySpriteName(const std::string& spriteName) const;
  UITexAtlas* GetAtlasByID(int32_t atlasID) const {
    return m_AtlasPtr.IsValid(atlasID - 1) ? m_AtlasPtr.Get(atlasID - 1) : nullptr;
  }
  UITexAtlas* GetAltas(const std::string& atlasName) const;
  int32_t AtlasNameToID(const std::string& atlasName) const;
  int32_t GetAtlasIDBySpriteID(int32_t spriteID) const;
  UITexAtlas* FastGetAtlasBySpriteID(int32_t spriteID) const {
    UISpriteInfo* sprite = GetSpriteByID(spriteID);
    return sprite ? GetAtlasByID(sprite->m_nAtlasID) : nullptr;
  }
  UITexAtlas* GetSafeAltasBySpriteID(int32_t spriteID) {
    UITexAtlas* atlas = FastGetAtlasBySpriteID(spriteID);
    return atlas ? atlas : &m_defTexAltas;
  }
  int32_t GetAtlasRefBySpriteID(int32_t spriteID) const;
  int32_t GetSpriteAtlasVersion(int32_t spriteID) const {
    UITexAtlas* atlas = FastGetAtlasBySpriteID(spriteID);
    return atlas ? atlas->m_nVersion : 0;
  }
  bool IsQueryAtlasBySpriteID(int32_t spriteID) const;
  bool IsLoadAtlasBySpriteID(int32_t spriteID) const;
  int32_t GetSpriteWidth(int32_t spriteID) const;
  int32_t GetSpriteHeight(int32_t spriteID) const;
  std::vector<UISpriteInfo*> GetAllSprite() const;
  // These start the page load of an atlas without a material, counting no user.
  UITexAtlas* GetAltasBySpriteID(int32_t spriteID);
  UITexAtlas* GetAltasBySpriteName(const std::string& spriteName);

  // --- users and loading ------------------------------------------------
  // Each takes one use; the callback runs when a load it started or joined
  // finishes, not when the atlas was already loaded.
  void QueryAtlasByID(int32_t atlasID, Callback callback = nullptr);
  void QueryAtlasBySpriteID(int32_t spriteID, Callback callback = nullptr);
  void QueryByAtlas(UITexAtlas* atlas, Callback callback = nullptr);
  void QueryAtlasBySpriteName(const std::string& spriteName);
  void ReleaseAtlasByID(int32_t atlasID);
  void ReleaseAtlasBySprteID(int32_t spriteID);
  void RelaaseByAtlas(UITexAtlas* atlas);
  // One release pass; rate-limited, so calling it every frame is cheap.
  void ReleaseLogic();

  std::shared_ptr<engine::Material> GetHypelinkMaterial();
  std::shared_ptr<engine::Material> QueryHypelinkMaterial();
  void ReleaseHypelinkMaterial();

  // --- overridable operations -------------------------------------------
  virtual void RealReleaseMaterial(UITexAtlas* atlas);
  virtual bool IsEditorMode() { return false; }
  virtual void InitAltasCfg();
  virtual void SaveAltasCfg() {}
  virtual bool QueryAltasTex(UITexAtlas* atlas, Callback callback);
  virtual bool DeleteSprite(const std::vector<std::string>& names);
  virtual engine::ColorF GetAtlasPixelBilinear(int32_t atlasID, float u, float v);

  // Reads the catalogue bytes when no atlas is known yet, then assigns ids.
  void InitCfg(const std::string* bytes);
  // Takes the new page requests (either may be null), sets the textures and
  // runs the waiting callbacks.
  void OnQueryAtlasTex(UITexAtlas* atlas, std::shared_ptr<vesk::AssetRequest> mainRequest,
                       std::shared_ptr<vesk::AssetRequest> alphaRequest);

  // Reads the catalogue at once when no atlas is known yet (users that need
  // sprite ids in the frame they start, like the HUD's settings).
  void LoadCfgNow();

  // The routines the loader runs.
  engine::Routine LoadCfg(CAtlasLoader* loader);
  engine::Routine LoadAtlasMaterial(CAtlasLoader* loader, int32_t atlasID);

  SpriteMap m_AllSprite;
  AtlasMap m_TexAtlas;
  CMyArray<UISpriteInfo*> m_SpritePtr;
  CMyArray<UITexAtlas*> m_AtlasPtr;
  CMyArray<int32_t> m_NeedReleaseAtlas;
  UITexAtlas m_defTexAltas;
  UISpriteInfo m_defSprite;
  bool m_bInitCfg = false;
  int32_t n_nObjNumb = 0;
  float m_fNextUpdateTime = 0;
  int32_t m_nFileVersion = 0;
  bool m_bLoadingCfg = false;
  std::shared_ptr<engine::Material> m_hyperlinkMat;
  int32_t m_hyperlinkMatRef = 0;

  static inline CAtlasMng* s_pAltasMng = nullptr;
  static inline int32_t s_nLowQuality = 0;

 private:
  int32_t ObjectCount() const { return GetAllSpriteNumb() + GetAllAtlasNumb() + 10; }
  void AssignIds();
  bool IsQueued(int32_t atlasID) const;
};

class CAtlasMng::CAtlasLoader : public engine::Behaviour {
 public:
  static constexpr const char* kNodeName = "_AltasMng_Loader";
  const char* TypeName() const override { return "CAtlasMng.CAtlasLoader"; }

  // The loader, created when there is none (which also decides the device class).
  static CAtlasLoader* instance();
  void StartInit(CAtlasMng* mng);
  void StartLoatAtlas(CAtlasMng* mng, int32_t atlasID);
  // A task ended: one fewer running, and the idle clock restarts.
  void EndTask();

  void FixedUpdate() override;
  void OnApplicationQuit() override;
  ~CAtlasLoader() override;

  static inline CAtlasLoader* s_pIns = nullptr;
  float m_fLastTime = 0;
  int32_t m_nTaskNumb = 0;
};

class CAtlasMng::CAtlasMngStart : public engine::Behaviour {
 public:
  static constexpr const char* kNodeName = "_AltasMng_Start";
  CAtlasMngStart();
  ~CAtlasMngStart() override;
  const char* TypeName() const override { return "CAtlasMng.CAtlasMngStart"; }
  void Start() override;
  // Runs the release pass; nothing else in the system does.
  void Update() override;

  CAtlasMng* m_pMng = nullptr;

 private:
  std::unique_ptr<CAtlasMng> owned_;
};
