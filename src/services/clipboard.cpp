/*
 * Chooses between the system clipboard and g_text anew on each call, by whether SDL video is up at
 * that moment. Text is not carried from one to the other when that changes.
 */
#include "services/clipboard.h"

#include <SDL.h>

#include <mutex>

#include "engine/player.h"

namespace clipboard {
namespace {
std::mutex g_lock;
std::string g_text;  // guarded by g_lock; the headless clipboard
}  // namespace

// Also false while there is no current Player.
bool Available() {
  engine::Player* player = engine::Player::Current();
  if (!player) return false;
  engine::RuntimePlatform p = player->application().platform();
  return p == engine::RuntimePlatform::Desktop || p == engine::RuntimePlatform::Editor;
}

void SetText(const std::string& text) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_SetClipboardText(text.c_str());
    return;
  }
  std::lock_guard<std::mutex> guard(g_lock);
  g_text = text;
}

std::string GetText() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    // SDL allocates this text for the caller, so it is copied before SDL_free.
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
  }
  std::lock_guard<std::mutex> guard(g_lock);
  return g_text;
}

}  // namespace clipboard
