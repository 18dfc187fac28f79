#pragma once
// UITexAtlas: one atlas page (optionally with a separate alpha page). The
// stored fields come from the atlas catalogue; the run-time fields belong to
// the atlas manager, which loads the pages and counts the atlas's users.
#include <cstdint>
#include <memory>
#include <string>

#include "assets/asset_request.h"
#include "engine/delegate.h"

namespace engine {
class Material;
class Texture2D;
}  // namespace engine

class CSerialize;
class SerializeText;

class UITexAtlas {
 public:
  enum class Coordinates : int32_t { Pixels = 0, TexCoords = 1 };
  using OnLoadAtlas = engine::HandlerChain<>;

  std::string m_szAtlasName = "Input name";
  std::string m_szTexName;
  std::string m_szShaderName;
  std::shared_ptr<engine::Material> m_material;
  std::shared_ptr<engine::Texture2D> m_MainAlpha;
  int32_t m_nAtlasID = 0;
  Coordinates m_Coordinates = Coordinates::Pixels;
  int32_t m_PixelSize = 1;
  int32_t m_PMA = -1;
  int32_t m_nTexWidth = 1;
  int32_t m_nTexHeight = 1;
  bool m_bCanLOD = false;
  int32_t m_nRef = 0;
  int32_t m_nVersion = 0;
  float m_fReleaseTime = 0;
  bool m_bLoading = false;
  std::shared_ptr<vesk::AssetRequest> m_mainAsset;
  std::shared_ptr<vesk::AssetRequest> m_mainAlphaAsset;
  OnLoadAtlas m_lpOnLoadAtlas;

  std::shared_ptr<engine::Texture2D> mainTexture() const;
  std::shared_ptr<engine::Texture2D> MainAlphaTexture() const;
  int32_t texWidth() const { return m_nTexWidth; }
  int32_t texHeight() const { return m_nTexHeight; }
  Coordinates coordinates() const { return m_Coordinates; }
  void set_coordinates(Coordinates c) { m_Coordinates = c; }
  int32_t pixelSize() const { return m_PixelSize; }
  void set_pixelSize(int32_t size) { m_PixelSize = size; }
  // Settled once, from the material's shader, then kept.
  bool premultipliedAlpha();

  void SetTextureSizeByTexture(const engine::Texture2D* texture);
  void SetTextureSizeByMaterial(const engine::Material* material);
  bool IsCanLOD() const { return m_bCanLOD; }
  void SetLODFlag(bool canLOD) { m_bCanLOD = canLOD; }
  void CopyFromSetting(const UITexAtlas& other);
  void AdjustAtlas(const UITexAtlas& other);

  // The fields present depend on the archive's version (the catalogue's).
  void Serailize(CSerialize& ar);
  void SerializeToTxt(SerializeText& ar);
};
