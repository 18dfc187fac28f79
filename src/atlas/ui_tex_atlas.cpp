/*
 * Holds the settings of an atlas page and derives texture, size and alpha mode from its material.
 * Both serializers handle the same fields behind the same version tests, one by position and one
 * by key, so a new field needs a line and a test in each.
 */
#include "atlas/ui_tex_atlas.h"

#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "serialization/serialize.h"
#include "serialization/serialize_text.h"

namespace {

using Coordinates = UITexAtlas::Coordinates;

// Any stored non-zero value means texture coordinates.
Coordinates CoordinatesFromStored(int32_t stored) { return stored != 0 ? Coordinates::TexCoords : Coordinates::Pixels; }

}  // namespace

std::shared_ptr<engine::Texture2D> UITexAtlas::mainTexture() const {
  return m_material ? m_material->mainTexture() : nullptr;
}

// Falls back to the colour page when there is no separate alpha page, so the result is null only
// when neither exists.
std::shared_ptr<engine::Texture2D> UITexAtlas::MainAlphaTexture() const {
  return m_MainAlpha ? m_MainAlpha : mainTexture();
}

// m_PMA is -1 until the first call, then 0 or 1. A call made without a material also settles it,
// at 0, so the material should be set first.
bool UITexAtlas::premultipliedAlpha() {
  if (m_PMA == -1) {
    bool premultiplied = m_material && m_material->shaderName().find("Premultiplied") != std::string::npos;
    m_PMA = premultiplied ? 1 : 0;
  }
  return m_PMA == 1;
}

void UITexAtlas::SetTextureSizeByTexture(const engine::Texture2D* texture) {
  m_nTexWidth = texture ? texture->width() : 1;
  m_nTexHeight = texture ? texture->height() : 1;
}

void UITexAtlas::SetTextureSizeByMaterial(const engine::Material* material) {
  SetTextureSizeByTexture(material ? material->mainTexture().get() : nullptr);
  // A material without a shader name leaves the stored name in place.
  if (material && !material->shaderName().empty()) m_szShaderName = material->shaderName();
}

void UITexAtlas::CopyFromSetting(const UITexAtlas& other) {
  m_Coordinates = other.m_Coordinates;
  m_PixelSize = other.m_PixelSize;
  m_PMA = other.m_PMA;
}

// Takes over exactly the fields the serializers store. Material, pages, reference count, loading
// state and m_PMA stay as they are.
void UITexAtlas::AdjustAtlas(const UITexAtlas& other) {
  m_szAtlasName = other.m_szAtlasName;
  m_szTexName = other.m_szTexName;
  m_nAtlasID = other.m_nAtlasID;
  m_szShaderName = other.m_szShaderName;
  m_PixelSize = other.m_PixelSize;
  m_Coordinates = other.m_Coordinates;
  m_nTexWidth = other.m_nTexWidth;
  m_nTexHeight = other.m_nTexHeight;
  m_bCanLOD = other.m_bCanLOD;
}

void UITexAtlas::Serailize(CSerialize& ar) {
  ar.ReadWriteValue(m_szAtlasName);
  ar.ReadWriteValue(m_szTexName);
  auto coordinates = static_cast<int32_t>(m_Coordinates);
  ar.ReadWriteValue(coordinates);
  if (ar.IsLoading()) m_Coordinates = CoordinatesFromStored(coordinates);
  ar.ReadWriteValue(m_PixelSize);
  ar.ReadWriteValue(m_nTexWidth);
  ar.ReadWriteValue(m_nTexHeight);
  // Each test admits the fields that version brought in: version 0 ends at the height, 1 adds the
  // id, 2 and 3 also have the shader name, and 4 adds the LOD flag.
  if (ar.GetVersion() > 0) ar.ReadWriteValue(m_nAtlasID);
  if (ar.GetVersion() > 1) ar.ReadWriteValue(m_szShaderName);
  if (ar.GetVersion() > 3) ar.ReadWriteValue(m_bCanLOD);
}

void UITexAtlas::SerializeToTxt(SerializeText& ar) {
  ar.ReadWriteValue("AtlasName", m_szAtlasName);
  ar.ReadWriteValue("TexName", m_szTexName);
  auto coordinates = static_cast<int32_t>(m_Coordinates);
  ar.ReadWriteValue("Coordinates", coordinates);
  if (ar.IsLoading()) m_Coordinates = CoordinatesFromStored(coordinates);
  ar.ReadWriteValue("PixelSize", m_PixelSize);
  ar.ReadWriteValue("texWidth", m_nTexWidth);
  ar.ReadWriteValue("texHeight", m_nTexHeight);
  if (ar.GetVersion() > 0) ar.ReadWriteValue("AtlasID", m_nAtlasID);
  if (ar.GetVersion() > 1) ar.ReadWriteValue("ShaderName", m_szShaderName);
  if (ar.GetVersion() > 3) ar.ReadWriteValue("CanScale", m_bCanLOD);
}
