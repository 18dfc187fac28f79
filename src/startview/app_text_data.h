/*
 * Holds the start screen's wording as compile-time constants, which UpdateView puts in its label
 * or its prompt box.
 */
#pragma once
// The fixed texts of the start screen.

struct AppTextData {
  static constexpr const char* StartExtract = "开始解压游戏资源(不消耗网络流量)";
  // A prefix: the view appends the percentage, such as "12.5%", so the colon must stay last.
  static constexpr const char* Extracting = "首次游戏,解压资源中(不消耗网络流量):";
  static constexpr const char* FinishExtract = "资源解压完成";
  static constexpr const char* UpdateStart = "开始检查游戏更新";
  static constexpr const char* UpdateFail = "游戏更新失败,请检查网络正常后,点击确定重新下载";
  static constexpr const char* UpdateSuccess = "游戏更新成功,正在进入游戏,请稍候";
  static constexpr const char* Updateing = "更新中:";
  // The wording promises retry on confirm and quit on cancel, which must match the actions
  // UpdateView gives the prompt.
  static constexpr const char* Reupdate = "点击确定重新尝试更新,点击取消退出游戏";
  static constexpr const char* DownloadProgress = "当前文件更新进度:";
};

// The prompts the update view shows besides those texts.
struct UpdatePromptText {
  static constexpr const char* DownloadError = "下载过程中出现错误,点击确定重新下载,点击取消退出游戏";
  static constexpr const char* StorageFull = "存储空间不足,请清理后再重新打开游戏!";
  static constexpr const char* NewAppVersion = "有新版本游戏需要下载!";
  static constexpr const char* NetworkLost = "无法连接网络,点击确定重试,点击取消退出游戏";
};
