/*
 * Drives the start screen from application events. The constructor subscribes the handlers and
 * looks up the screen's widgets; the handlers then move the bar, change the label or open a prompt
 * whose buttons raise a further event, quit or open an address. Widgets are held by handles that
 * are tested on use, so a missing screen silences the display and not the event handling. Once the
 * resource manager is ready the start screen and its listeners go, and a game-init screen stands
 * in until shortly after the game reports itself ready.
 */
#include "startview/update_view.h"

#include <cmath>

#include "app/app_behaviour.h"
#include "app/app_mgr.h"
#include "app/app_settings.h"
#include "app/event_data.h"
#include "app/events.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/scenes/resources.h"
#include "engine/templates/node_template.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "startview/app_text_data.h"
#include "ui/common_message_box.h"
#include "util/log_utils.h"

namespace {

// How long the game-init screen stays after the game reports itself ready.
constexpr float kGameInitLinger = 0.2f;

// Gives null when the template is missing or cannot be built, and callers carry on without the
// screen.
engine::Node* CreateFromTemplate(const char* name) {
  std::string error;
  auto resource = engine::Resources::Load(name, "GameObject", error);
  if (!resource || !resource->nodeTemplate) {
    LogUtils::LogWarning("update view: no template {0} among the built-in resources ({1}); its texts and prompts are "
                         "not shown",
                         name, error);
    return nullptr;
  }
  engine::Node* node = engine::Instantiate(*resource->nodeTemplate);
  if (!node) return nullptr;
  // The screen has to survive scene loads, so the view must destroy it explicitly.
  node->DontDestroyOnLoad();
  node->SetActive(true);
  return node;
}

void Quit() { AppBehaviour::QuitApp(); }

void Trigger(uint32_t event) { AppMgr::EventManager()->TriggerEvent(std::make_shared<SimpleEventData>(event, 0.0)); }

// Gives null for an event of another type, so handlers test the result before reading it.
const ErrorEvent* AsError(const EventPtr& e) { return dynamic_cast<const ErrorEvent*>(e.get()); }
const ProgressEvent* AsProgress(const EventPtr& e) { return dynamic_cast<const ProgressEvent*>(e.get()); }

// A total of zero gives 0 instead of a division by zero; 3 of 4 gives 0.75.
float Ratio(const ProgressEvent& p) {
  return p.TotalCnt > 0 ? static_cast<float>(p.CurCnt) / static_cast<float>(p.TotalCnt) : 0.0f;
}

// Presses a prompt's button on behalf of the promptAnswer setting. The parameters are taken by
// value because the coroutine runs on after Prompt has returned, and the box is a handle because
// it may be destroyed meanwhile.
engine::Routine AnswerLater(engine::Handle<CommonMessageBox> box, std::shared_ptr<const int> shown, int which,
                            PromptAnswer answer) {
  // Waits a frame so that the answer does not run inside the Prompt call that asked for it.
  co_await engine::NextFrame{};
  CommonMessageBox* b = box.Get();
  // Gives up if the box is gone, hidden or reused. If prompt 2 replaces prompt 1 within the frame,
  // *shown is 2 while which is 1, and prompt 2 is left to its own coroutine.
  if (!b || !b->isShowing() || *shown != which) co_return;
  LogUtils::Log("prompt: answered {0} (--prompt-answer)", answer == PromptAnswer::Confirm ? "confirm" : "cancel");
  if (answer == PromptAnswer::Confirm) b->OnConfirm(b->ConfirmBtn.Get());
  else b->OnCancel(b->CancelBtn.Get());
}

}  // namespace

// An unset or unknown value means Wait, which leaves the prompt to the player.
PromptAnswer PromptAnswerSetting() {
  const std::string v = AppSettings::Get("promptAnswer", "wait");
  if (v == "confirm") return PromptAnswer::Confirm;
  if (v == "cancel") return PromptAnswer::Cancel;
  return PromptAnswer::Wait;
}

// Works in tenths of a percent: 1 of 3 gives 333 tenths and "33.3%", and a total of zero gives
// "0%".
std::string PercentText(int curCnt, int totalCnt) {
  const float ratio = totalCnt > 0 ? static_cast<float>(curCnt) / static_cast<float>(totalCnt) : 0.0f;
  // nearbyint rounds halves to even in the default rounding mode.
  const auto tenths = static_cast<long long>(std::nearbyint(static_cast<double>(ratio * 100.0f) * 10.0));
  std::string text = std::to_string(tenths / 10);
  // Whole percentages carry no decimal: 500 tenths give "50%", 505 give "50.5%".
  if (tenths % 10 != 0) text += "." + std::to_string(std::llabs(tenths % 10));
  return text + "%";
}

// Subscribes before looking for the screen, so a view without one still hears events and can, for
// example, put up the game-init screen.
UpdateView::UpdateView() : bus_(AppMgr::EventManagerShared()) {
  Listen(Events::ExtractStart, &UpdateView::OnStartExtract);
  Listen(Events::ExtractProgress, &UpdateView::OnExtractProgress);
  Listen(Events::ExtractFinish, &UpdateView::OnFinishExtract);
  Listen(Events::UpdateStart, &UpdateView::OnStartUpdate);
  Listen(Events::UpdateProgress, &UpdateView::OnUpdateProgress);
  Listen(Events::UpdateSuccess, &UpdateView::OnUpdateSuccess);
  Listen(Events::UpdateFail, &UpdateView::OnUpdateFail);
  Listen(Events::DownLoadFail, &UpdateView::OnDownFail);
  Listen(Events::RetryNotInWifi, &UpdateView::OnRetryNotInWifi);
  Listen(Events::NetNotConnect, &UpdateView::OnNetNotConnected);
  Listen(Events::NotInWifi, &UpdateView::OnNotInWifi);
  Listen(Events::DownloadProgress, &UpdateView::OnDownLoadProgress);
  Listen(Events::DickFull, &UpdateView::OnDickFull);
  Listen(Events::ResourceMgrInited, &UpdateView::OnResMgrInited);
  Listen(Events::GameInited, &UpdateView::OnGameInited);
  Listen(Events::ResumeUpdate, &UpdateView::OnResumeUpdate);
  Listen(Events::NeedUpdateApp, &UpdateView::OnNeedUpdateApp);

  engine::Node* screen = CreateFromTemplate("AppStartView");
  if (!screen) return;
  _startScreen = screen;
  screen->SetLocalScale({1, 1, 1});
  screen->SetLocalPosition({0, 0, 0});
  if (engine::Node* bar = screen->FindChild("ExtractProgress")) {
    _progresSliderObj = bar;
    _progresSlider = bar->GetComponent<engine::ui::Slider>();
    // Hidden until the first progress report; ShowProgressBar brings it back.
    bar->SetActive(false);
  }
  if (engine::Node* text = screen->FindChild("Text")) _label = text->GetComponent<engine::ui::Text>();
  if (engine::Node* download = screen->FindChild("UpdateProgress")) {
    _downLoadLabel = download->GetComponent<engine::ui::Text>();
    // Only the text component is switched off, and OnDownLoadProgress switches it on with the
    // first message.
    if (auto* label = _downLoadLabel.Get()) label->SetEnabled(false);
  }
  if (engine::Node* tip = screen->FindChild("TipView")) {
    _tipBox = tip->GetComponent<CommonMessageBox>();
    tip->SetActive(false);
  }
}

// The handlers capture this, so one left on the bus would call into a destroyed view. If the bus
// has gone first there is nothing to remove.
UpdateView::~UpdateView() {
  if (std::shared_ptr<IEventMgr> bus = bus_.lock())
    for (const Listener& l : listeners_) bus->RemoveListener(l.event, l.handler);
}

// Keeps each handler beside its event, because RemoveListener must be given the handler as well as
// the event.
void UpdateView::Listen(uint32_t event, void (UpdateView::*handler)(const EventPtr&)) {
  EventHandler h([this, handler](const EventPtr& e) { (this->*handler)(e); });
  if (std::shared_ptr<IEventMgr> bus = bus_.lock()) bus->AddListener(event, h);
  // The move comes last, since h is no longer usable after it.
  listeners_.push_back({event, std::move(h)});
}

// Drops the first match and stops, which is enough because the constructor adds one handler for
// each event. Asking again for the same event does nothing.
void UpdateView::StopListening(uint32_t event) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (it->event != event) continue;
    if (std::shared_ptr<IEventMgr> bus = bus_.lock()) bus->RemoveListener(event, it->handler);
    // The bus is told first because it needs the stored handler, and erasing invalidates the
    // iterator, hence the immediate return.
    listeners_.erase(it);
    return;
  }
}

void UpdateView::ShowProgressBar() {
  if (engine::Node* bar = _progresSliderObj.Get(); bar && !bar->activeSelf()) bar->SetActive(true);
}

void UpdateView::SetProgress(float value) {
  ShowProgressBar();
  if (engine::ui::Slider* slider = _progresSlider.Get()) slider->SetValue(value);
}

void UpdateView::SetText(const std::string& text) {
  if (engine::ui::Text* label = _label.Get()) label->text = text;
}

// Without a prompt box the text only reaches the log and neither callback runs.
void UpdateView::Prompt(const std::string& text, engine::Delegate<void()> onConfirm,
                        engine::Delegate<void()> onCancel) {
  CommonMessageBox* box = _tipBox.Get();
  if (!box) {
    LogUtils::LogWarning("prompt not shown (the start screen has no prompt box): {0}", text);
    return;
  }
  box->Show(text, std::move(onConfirm), std::move(onCancel));
  LogUtils::LogWarning("prompt: {0}", text);
  // Numbers this prompt so that a delayed answer can tell it from a later one. The counter is
  // shared with the coroutine, which may outlive the view.
  const int which = ++*promptsShown_;
  const PromptAnswer answer = PromptAnswerSetting();
  if (answer != PromptAnswer::Wait) AppBehaviour::StartCorotuneGlobal(AnswerLater(_tipBox, promptsShown_, which, answer));
}

// The usual form: confirm raises the given event and cancel quits. The delegates capture no part
// of the view, so they do not depend on its lifetime.
void UpdateView::Prompt(const std::string& text, uint32_t confirmEvent) {
  Prompt(text, engine::Delegate<void()>([confirmEvent] { Trigger(confirmEvent); }), engine::Delegate<void()>(&Quit));
}

void UpdateView::OnStartExtract(const EventPtr&) {
  SetProgress(0);
  SetText(AppTextData::StartExtract);
}

// An event without counts changes nothing; 1 of 4 sets the slider to 0.25 and ends the text with
// "25%".
void UpdateView::OnExtractProgress(const EventPtr& e) {
  const ProgressEvent* p = AsProgress(e);
  if (!p) return;
  SetProgress(Ratio(*p));
  SetText(std::string(AppTextData::Extracting) + PercentText(p->CurCnt, p->TotalCnt));
}

void UpdateView::OnFinishExtract(const EventPtr&) { SetText(AppTextData::FinishExtract); }
void UpdateView::OnStartUpdate(const EventPtr&) { SetText(AppTextData::UpdateStart); }

void UpdateView::OnUpdateProgress(const EventPtr& e) {
  // Comes before the payload check, so the bar appears even for an event that carries no counts.
  ShowProgressBar();
  const ProgressEvent* p = AsProgress(e);
  if (!p) return;
  SetProgress(Ratio(*p));
  SetText(std::string(AppTextData::Updateing) + PercentText(p->CurCnt, p->TotalCnt));
}

void UpdateView::OnUpdateSuccess(const EventPtr&) { SetText(AppTextData::UpdateSuccess); }

void UpdateView::OnUpdateFail(const EventPtr&) {
  // The prompt asks for a decision while the label below keeps the failure on the screen behind
  // it.
  Prompt(AppTextData::Reupdate, Events::RetryUpdate);
  SetText(AppTextData::UpdateFail);
}

// Confirm raises RetryDownload here, whereas a failed update raises RetryUpdate.
void UpdateView::OnDownFail(const EventPtr&) { Prompt(UpdatePromptText::DownloadError, Events::RetryDownload); }

// The wording comes with the event, so without an ErrorEvent there is no prompt.
void UpdateView::OnRetryNotInWifi(const EventPtr& e) {
  if (const ErrorEvent* error = AsError(e)) Prompt(error->Msg, Events::RetryWithoutWifi);
}

void UpdateView::OnNetNotConnected(const EventPtr&) { Prompt(UpdatePromptText::NetworkLost, Events::RetryUpdate); }

// Differs from OnRetryNotInWifi in the event that confirm raises, so the two must stay separate.
void UpdateView::OnNotInWifi(const EventPtr& e) {
  if (const ErrorEvent* error = AsError(e)) Prompt(error->Msg, Events::UpdateWithoutWifi);
}

// ErrorEvent serves here as a carrier of ready-made progress text; it does not signal an error.
void UpdateView::OnDownLoadProgress(const EventPtr& e) {
  const ErrorEvent* error = AsError(e);
  engine::ui::Text* label = _downLoadLabel.Get();
  if (!error || !label) return;
  label->SetEnabled(true);
  label->text = error->Msg;
}

void UpdateView::OnDickFull(const EventPtr&) {
  // Both buttons quit, since the text asks the player to free space and reopen the game.
  Prompt(UpdatePromptText::StorageFull, engine::Delegate<void()>(&Quit), engine::Delegate<void()>(&Quit));
}

void UpdateView::OnResMgrInited(const EventPtr&) {
  // The start screen goes even if the game-init template turns out to be missing.
  DestroyAppInitView();
  if (engine::Node* init = CreateFromTemplate("GameInitView")) {
    _gameInitView = init;
    LogUtils::Log("update view: the start screen gives way to the game-init screen");
  }
  // Handled once: a second event would create another game-init screen and lose the handle to the
  // first.
  StopListening(Events::ResourceMgrInited);
}

void UpdateView::OnGameInited(const EventPtr&) {
  StopListening(Events::GameInited);
  // The handle is passed as a parameter and not captured: parameters are copied into the
  // coroutine's frame, while the lambda object itself is gone before the wait ends. Running
  // globally, the coroutine does not need the view.
  AppBehaviour::StartCorotuneGlobal([](engine::Handle<engine::Node> view) -> engine::Routine {
    co_await engine::WaitSeconds{kGameInitLinger};
    if (engine::Node* node = view.Get()) {
      node->Destroy();
      LogUtils::Log("update view: game-init screen removed");
    }
  }(_gameInitView));
}

// Takes down an open prompt without changing the prompt counter, which is why AnswerLater also
// asks whether the box is showing.
void UpdateView::OnResumeUpdate(const EventPtr&) {
  if (CommonMessageBox* box = _tipBox.Get()) box->Hide();
}

void UpdateView::OnNeedUpdateApp(const EventPtr& e) {
  const ErrorEvent* error = AsError(e);
  // Copied out of the event, because the button is pressed after this handler has returned.
  const std::string address = error ? error->Msg : std::string();
  engine::Delegate<void()> open([address] {
    if (engine::Player* player = engine::Player::Current()) player->application().OpenURL(address);
  });
  // Both buttons open the address, so cancel does not quit here as it does in the two-argument
  // form.
  Prompt(UpdatePromptText::NewAppVersion, open, open);
}

// Clears the handles before the screen is destroyed, so later calls to SetText, SetProgress or
// Prompt find no widget to touch.
void UpdateView::DestroyAppInitView() {
  _label = nullptr;
  _progresSlider = nullptr;
  _tipBox = nullptr;
  if (engine::Node* screen = _startScreen.Get()) {
    screen->Destroy();
    _startScreen = nullptr;
  }
  // Events for the start screen alone are dropped. GameInited stays because it removes the next
  // screen, and OnResMgrInited drops its own event after this call.
  for (uint32_t event : {Events::ExtractStart, Events::ExtractProgress, Events::ExtractFinish, Events::UpdateStart,
                         Events::UpdateProgress, Events::UpdateSuccess, Events::UpdateFail, Events::DownLoadFail,
                         Events::RetryNotInWifi, Events::NetNotConnect, Events::NotInWifi, Events::DownloadProgress,
                         Events::DickFull})
    StopListening(event);
}
