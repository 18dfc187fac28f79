#pragma once
// Chat bubbles: a short rich text shown over a character for a few seconds,
// wrapped to a maximum width over a nine-slice background, with icons and
// animated emoticons. Each bubble has a render batch of its own; the bubble
// renderer moves them with their characters, animates their emoticons,
// expires them and records them after the titles into the title renderer's
// command buffer.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/object.h"
#include "hud/hud_render.h"
#include "hud/hud_title_base.h"

namespace engine {
class CommandBuffer;
class Node;
}  // namespace engine
class UISpriteGif;

// The animation state of one emoticon quad.
class HUDGif {
 public:
  void InitGif(int32_t emoticonID);
  // Advances by `delta` seconds, at most one frame; true when the frame changed.
  bool Update(float delta);
  int32_t GetSpriteID();

  UISpriteGif* m_FrameInfo = nullptr;
  float m_fPassTime = 0;
  int32_t m_nCurFrame = 0;
};

class HUDTalk : public HUDTitleBase {
 public:
  class HUDTalkRender;

  explicit HUDTalk(engine::Node* node) : m_tf(node) {}
  ~HUDTalk() override;

  void ShowTalk(const std::string& text, int32_t colourIndex);
  void CheckPos(bool cameraDirty, engine::Vec3 cameraPos);
  void FillMesh() { m_MeshRender.FillMesh(); }
  void Render(engine::CommandBuffer& buffer) { m_MeshRender.RenderTo(buffer); }
  // Advances the emoticons; sets `dirty` when one of them changed mesh.
  void UpdateGif(bool& dirty, float delta);
  void RebuildCharUV(UIFont* font);
  // Returns the quads to the pool.
  void ReleaseTalk();

  engine::Handle<engine::Node> m_tf;
  HUDRender m_MeshRender;
  BetterList<HUDVertex*> m_HyperlinkNode;
  float m_fStartTime = 0, m_fEndTime = 0;
  std::string m_szTalk;
  bool m_bHaveHyperlink = false;

 private:
  std::vector<std::unique_ptr<HUDGif>> gifs_;
  void PutInMesh(HUDVertex* q);
};

class HUDTalk::HUDTalkRender {
 public:
  static HUDTalkRender& Instance();
  ~HUDTalkRender();

  void ShowTalk(engine::Node* node, const std::string& text, float offsetY, float showTime, int32_t colourIndex);
  void EraseTalk(engine::Node* node);
  void UpdateLogic(bool cameraDirty, engine::Vec3 cameraPos);
  bool TryRenderTalk(engine::CommandBuffer& buffer);
  bool IsMeshDirty() const { return m_bMeshDirty; }
  void HideAllTalk() { m_bHideAllTalk = true, m_bMeshDirty = true; }
  void ShowAllTalk() { m_bHideAllTalk = false, m_bMeshDirty = true; }
  bool IsHideAllTalk() const { return m_bHideAllTalk; }
  void OnAllFontChanged(UIFont* font);
  size_t talkCount() const { return m_TalkList.size(); }
  HUDTalk* TalkAt(size_t i) const { return m_TalkList[i].get(); }

  std::vector<std::unique_ptr<HUDTalk>> m_TalkList;
  bool m_bMeshDirty = false;
  bool m_bHideAllTalk = false;

 private:
  unsigned long long playerSerial_ = 0;
};
