#pragma once
// What the player sees from launch until the game's own screens: the start
// screen (template "AppStartView": status text, progress bar, download text,
// prompt box) during the content update, then the game-init screen
// (template "GameInitView") until the scripts report the game ready. Driven
// by the boot's event bus; its prompts answer with retry events or quit.
#include <memory>
#include <string>
#include <vector>

#include "app/event_manager.h"
#include "assets/updater.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "ui/common_message_box.h"

namespace engine {
class Node;
namespace ui {
class Slider;
class Text;
}  // namespace ui
}  // namespace engine

// How prompts are answered when no person does: the setting "promptAnswer"
// ("wait", the default, "confirm" or "cancel"; the player's --prompt-answer).
enum class PromptAnswer { Wait, Confirm, Cancel };
PromptAnswer PromptAnswerSetting();

// The percent text of a progress: CurCnt / TotalCnt (single precision) as a
// percentage rounded to one decimal place, halves to even, shortest form: "33.3%".
std::string PercentText(int curCnt, int totalCnt);

class UpdateView final : public vesk::IUpdater {
 public:
  UpdateView();
  ~UpdateView() override;
  UpdateView(const UpdateView&) = delete;
  UpdateView& operator=(const UpdateView&) = delete;

  void OnStart() override {}
  void OnMessage(const std::string& msg) override { SetText(msg); }
  void OnProgress(float progress) override { SetProgress(progress); }
  void OnVersion(const std::string&) override {}
  void OnClear() override {}

  // For tests and the debug tools.
  engine::Node* startScreen() const { return _startScreen.Get(); }
  engine::Node* gameInitView() const { return _gameInitView.Get(); }
  CommonMessageBox* tipBox() const { return _tipBox.Get(); }

 private:
  struct Listener {
    uint32_t event;
    EventHandler handler;
  };
  void SetProgress(float value);
  void SetText(const std::string& text);
  // Shows the prompt; logs its text once; answers it a frame later when the
  // setting says so. The first form confirms with the event and cancels by quitting.
  void Prompt(const std::string& text, uint32_t confirmEvent);
  void Prompt(const std::string& text, engine::Delegate<void()> onConfirm, engine::Delegate<void()> onCancel);
  void ShowProgressBar();
  void DestroyAppInitView();
  void Listen(uint32_t event, void (UpdateView::*handler)(const EventPtr&));
  void StopListening(uint32_t event);

  void OnStartExtract(const EventPtr& e);
  void OnExtractProgress(const EventPtr& e);
  void OnFinishExtract(const EventPtr& e);
  void OnStartUpdate(const EventPtr& e);
  void OnUpdateProgress(const EventPtr& e);
  void OnUpdateSuccess(const EventPtr& e);
  void OnUpdateFail(const EventPtr& e);
  void OnDownFail(const EventPtr& e);
  void OnRetryNotInWifi(const EventPtr& e);
  void OnNetNotConnected(const EventPtr& e);
  void OnNotInWifi(const EventPtr& e);
  void OnDownLoadProgress(const EventPtr& e);
  void OnDickFull(const EventPtr& e);
  void OnResMgrInited(const EventPtr& e);
  void OnGameInited(const EventPtr& e);
  void OnResumeUpdate(const EventPtr& e);
  void OnNeedUpdateApp(const EventPtr& e);

  engine::Handle<engine::Node> _startScreen;
  engine::Handle<engine::ui::Text> _label;
  engine::Handle<engine::ui::Text> _downLoadLabel;
  engine::Handle<engine::ui::Slider> _progresSlider;
  engine::Handle<engine::Node> _progresSliderObj;
  engine::Handle<CommonMessageBox> _tipBox;
  engine::Handle<engine::Node> _gameInitView;
  // The bus it listens on; weak, so a view that outlives the bus at exit
  // leaves it alone.
  std::weak_ptr<IEventMgr> bus_;
  std::vector<Listener> listeners_;
  // Tells a prompt's automatic answer whether it is still the one showing;
  // shared with the answer's routine, which may outlive the view.
  std::shared_ptr<int> promptsShown_ = std::make_shared<int>(0);
};
