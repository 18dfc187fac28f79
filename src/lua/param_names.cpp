/*
 * Keeps a fixed table of parameter names for script functions and can write such names into a
 * signature text that shows only types. The table is keyed by the full script name, and
 * NameParameters takes one list of names together with one signature. When the two do not fit
 * together the signature comes back unchanged, so an entry with the wrong number of names costs
 * the reader the names but does not garble the text.
 */
#include "lua/param_names.h"

namespace lua {

// Keys must equal the script name letter for letter, unusual spellings included, because a map
// lookup is exact. A list gives the names in argument order, one for each argument the signature
// text shows. That is why GameObject.GetComponent lists "self", which its signature "(self,
// string) -> Component" spells out, while GameObject.SetActive lists only "active".
const std::map<std::string, std::vector<std::string>>& KnownParamNames() {
  // Built once, on the first call, and shared by later ones. The returned reference stays valid
  // until the static is destroyed at program exit, so callers may keep pointers into it.
  static const std::map<std::string, std::vector<std::string>> names = {
      // Utilities
      {"DateUtils.UnixStampToDate", {"unixSeconds"}},
      {"DateUtils.GetUnixStampDateStr", {"unixSeconds"}},
      {"DateUtils.DateToUnixStamp", {"date"}},
      {"LogUtils.LogWarning", {"format", "..."}},
      {"LogUtils.LogError", {"format", "..."}},
      {"LogUtils.Log", {"format", "..."}},
      {"LogUtils.LogInColor", {"format", "colour", "..."}},
      {"IdUtils.CheckIDCard", {"idNumber"}},
      {"StringUtils.ContainChineseMark", {"text"}},
      {"StringUtils.ContainEmoj", {"text"}},
      {"StringUtils.IsChinese", {"text"}},
      {"StringUtils.ParseDictionary", {"text"}},
      {"MathUtils.Truncate", {"number", "digits"}},
      {"RandomHelper.RangeInt", {"min", "max"}},
      {"EngineObjExtention.IsNull", {"object"}},
      // Application host, boot, script host
      {"AppBehaviour.QueueAction", {"action"}},
      {"AppBehaviour.AddEscapeKeyDownListener", {"listener"}},
      {"AppBehaviour.RemoveEscapeKeyDownListener", {"listener"}},
      {"AppBehaviour.AddQuitAppListener", {"listener"}},
      {"AppBehaviour.RemoveQuitAppListener", {"listener"}},
      {"AppBehaviour.AddAppFocusListener", {"listener"}},
      {"AppBehaviour.RemoveAppFocusListener", {"listener"}},
      {"AppBehaviour.AddAppPauseListener", {"listener"}},
      {"AppBehaviour.RemoveAppPauseListenerr", {"listener"}},
      {"AppBehaviour.BindUpdateAction", {"action"}},
      {"AppBehaviour.UnbindUpdateAction", {"action"}},
      {"AppBehaviour.StartCorotuneGlobal", {"routine", "..."}},
      {"EventManager.QueueSimpleEvent", {"eventId"}},
      {"EventManager.AbortEvent", {"eventId", "allOfType"}},
      {"EventManager.Update", {"maxMilliseconds"}},
      {"LuaMgr.DoFile", {"fileName"}},
      {"LuaMgr.CallFunction", {"funcName"}},
      {"GameObjCreater.SetLayerRecursive", {"gameObject", "layerName"}},
      {"GameObjCreater.CreateGameObjWithParent", {"prefab", "parent"}},
      // Network
      {"NetReader.SetBuffer", {"bytes"}},
      {"NetReader.PushNetStream", {"bytes", "networkType", "contentType"}},
      {"NetReader.Decompression", {"bytes"}},
      {"NetReader.GetString", {"length"}},
      {"NetReader.ReadBytes", {"length"}},
      {"NetWriter.SetMd5Key", {"key"}},
      {"NetWriter.SetSessionID", {"sessionId"}},
      {"NetWriter.SetUserID", {"userId"}},
      {"NetWriter.SetStime", {"serverTime"}},
      {"NetWriter.SetHeadBuffer", {"head"}},
      {"NetWriter.SetBodyData", {"body"}},
      {"NetWriter.WriteInt32", {"key", "value"}},
      {"NetWriter.WriteFloat", {"key", "value"}},
      {"NetWriter.WriteString", {"key", "value"}},
      {"NetWriter.WriteInt64", {"key", "value"}},
      {"NetWriter.WriteWord", {"key", "value"}},
      {"NetWriter.WriteBuf", {"key", "bytes", "size"}},
      {"NetWriter.WriteActionId", {"actionId"}},
      {"NetWriter.GetMd5String", {"text"}},
      {"KorvNetClient.OnHttpRespond", {"package"}},
      {"KorvNetClient.OnPushCallback", {"package"}},
      {"KorvNetClient.RequestDelegate", {"status"}},
      {"KorvNetClient.SetUrl", {"url"}},
      {"KorvNetClient.Send", {"actionId", "callback", "param", "showLoading"}},
      {"KorvNetClient.SendCurAction", {"actionId"}},
      {"KorvNetClient.SocketPackageDelegate", {"fn"}},
      {"KorvNetClient.CommonDataCallback", {"fn"}},
      {"KorvNetClient.NetError", {"fn"}},
      {"KorvNetClient.RequestNotifyDelegate", {"fn"}},
      {"KorvNetClient.eNetError.IntToEnum", {"value"}},
      {"KorvNetClient.Status.IntToEnum", {"value"}},
      {"SocketConnect.New", {"host", "port", "writer"}},
      {"SocketConnect.Disconnect", {"message"}},
      {"SocketConnect.Send", {"bytes", "actionId"}},
      {"HttpHelper.PostDataToUrl", {"url", "text"}},
      {"HttpHelper.PostJsonToUrl", {"url", "json"}},
      {"HttpHelper.GetFromUrl", {"url"}},
      {"HttpHelper.PostAsync", {"url", "text", "contentType", "callback"}},
      {"HttpHelper.HttpRequestCallback", {"fn"}},
      {"EncryptUtils.GetFileMd5", {"path"}},
      {"EncryptUtils.HashToMD5Hex", {"text"}},
      {"EncryptUtils.EncodePwd", {"password", "key"}},
      {"EncryptUtils.EncodeBase64", {"text"}},
      {"EncryptUtils.DecodeBase64", {"base64"}},
      {"EncryptUtils.EncryptStr", {"text", "key"}},
      {"EncryptUtils.DecryptStr", {"base64", "key"}},
      {"GzipUtils.DecompressString", {"base64", "startIndex"}},
      {"GzipUtils.Decompress", {"bytes", "startIndex"}},
      {"GzipUtils.Compress", {"bytes"}},
      {"GzipUtils.GZipCompressString", {"text"}},
      {"ParamSet.Add", {"key", "value"}},
      {"ParamSet.ContainKey", {"key"}},
      {"ParamSet.Get", {"key"}},
      // Services
      {"SaveHelper.RecoverFromFile", {"file"}},
      {"SaveHelper.SaveString", {"key", "value", "file"}},
      {"SaveHelper.GetString", {"key", "file", "default"}},
      {"SaveHelper.SaveNumber", {"key", "value", "file"}},
      {"SaveHelper.GetNumber", {"key", "file", "default"}},
      {"SaveHelper.HaveData", {"key", "file"}},
      {"SaveHelper.DeleteData", {"key", "file"}},
      {"SaveHelper.GetKeys", {"file"}},
      {"SaveHelper.FileExists", {"file"}},
      {"SaveHelper.DeleteFile", {"file"}},
      {"SaveHelper.SaveAllData", {"file"}},
      {"SaveHelper.StartDownloadFile",
       {"localFiles", "remotePaths", "startTime", "expiredTime", "secretId", "secretKey", "sessionToken", "endPoint",
        "bucket", "callback"}},
      {"SaveHelper.StartUploadFile",
       {"localFiles", "remotePaths", "startTime", "expiredTime", "secretId", "secretKey", "sessionToken", "endPoint",
        "bucket", "callback"}},
      {"AdHelper.InitSDK", {"appId", "appName", "isDebug", "done"}},
      {"AdHelper.LoadAndPlayRewardAd", {"slotId", "userId", "callback"}},
      {"SDK.AntiAddictionHelper.Init", {"gameId", "useTimeLimit", "usePaymentLimit", "showSwitchAccount", "callback"}},
      {"SDK.AntiAddictionHelper.StartIDCheck", {"userId"}},
      {"TalkingDataMgr.Init", {"appId", "channelId"}},
      {"TalkingDataMgr.OnLogin", {"accountId"}},
      {"TalkingDataMgr.OnEvent", {"eventId", "params"}},
      {"TalkingDataMgr.OnStartMission", {"missionId"}},
      {"TalkingDataMgr.OnFailMission", {"missionId", "reason"}},
      {"TalkingDataMgr.OnFinishMission", {"missionId"}},
      {"ClipBoardUtils.CopyTextToClipboard", {"text"}},
      // Engine
      {"GameObject.New", {"name"}},
      {"GameObject.Find", {"name"}},
      {"GameObject.Destroy", {"object"}},
      {"GameObject.SetActive", {"active"}},
      {"GameObject.SetParent", {"parent", "worldPositionStays"}},
      {"GameObject.GetChild", {"index"}},
      {"GameObject.GetComponent", {"self", "typeName"}},
      {"GameObject.AddComponent", {"self", "typeName"}},
      {"Input.GetKey", {"keyCode"}},
      {"Input.GetKeyDown", {"keyCode"}},
      {"Input.GetKeyUp", {"keyCode"}},
      {"Input.GetMouseButton", {"button"}},
      {"Input.GetMouseButtonDown", {"button"}},
      {"Input.GetMouseButtonUp", {"button"}},
      {"RuntimePlatform.IntToEnum", {"value"}},
      {"NetworkReachability.IntToEnum", {"value"}},
      {"Application.OpenURL", {"url"}},
      {"PlayerPrefs.GetInt", {"key", "default"}},
      {"PlayerPrefs.SetInt", {"key", "value"}},
      {"PlayerPrefs.GetFloat", {"key", "default"}},
      {"PlayerPrefs.SetFloat", {"key", "value"}},
      {"PlayerPrefs.GetString", {"key", "default"}},
      {"PlayerPrefs.SetString", {"key", "value"}},
      {"PlayerPrefs.HasKey", {"key"}},
      {"PlayerPrefs.DeleteKey", {"key"}},
      // Atlas and assets
      {"AltasUtils.CreateSpriteFromTexture", {"texture"}},
      {"vesk.Reference.Require", {"owner"}},
      {"vesk.Reference.Dequire", {"owner"}},
      {"vesk.BundleAssetRequest.New", {"bundleName"}},
      {"vesk.SceneAssetRequest.New", {"bundleName", "additive"}},
      {"vesk.Assets.AddSearchPath", {"path"}},
      {"vesk.Assets.LoadSceneAsync", {"path", "additive"}},
      {"vesk.Assets.UnloadScene", {"request"}},
      {"vesk.Assets.LoadAssetAsync", {"path", "assetType"}},
      {"vesk.Assets.LoadAsset", {"path", "assetType"}},
      {"vesk.Assets.UnloadAsset", {"request"}},
      {"RefCounter.SetAsset", {"request"}},
  };
  return names;
}

// Turns "(string, int) -> bool" with the names "key" and "value" into "(key: string, value: int)
// -> bool". Only the first bracket group changes; a return type or a second form after it is
// copied as it stands. So "(string) or (self, path) -> GameObject" with "name" becomes "(name:
// string) or (self, path) -> GameObject".
std::string NameParameters(const std::string& signature, const std::vector<std::string>& names) {
  // A text that does not open with a bracket has no argument group at its start to fill in. Past
  // this test index 0 is known to be '(', which is why the scan below can begin at 1.
  if (signature.empty() || signature.front() != '(' || names.empty()) return signature;
  // The first group's arguments, split at commas outside nested brackets.
  std::vector<std::string> types;
  // Collects the text of the argument being read and is emptied at each split.
  std::string current;
  // Counts the brackets opened inside the current argument, so that a comma within a nested type
  // does not split it.
  int depth = 0;
  // Declared outside the loop because it is needed afterwards: it stops on the bracket that closes
  // the first group, or reaches the size of the text when that bracket is missing.
  size_t end = 1;
  for (; end < signature.size(); ++end) {
    char c = signature[end];
    // This test comes before the depth changes below. The ')' that closes the group is met at
    // depth 0 and ends the scan, while one that closes a nested bracket is met at depth 1 or more
    // and is copied as part of the type.
    if (depth == 0 && (c == ',' || c == ')')) {
      // Drops the space that follows a comma, so the names can be joined to the types with even
      // spacing.
      size_t start = current.find_first_not_of(' ');
      types.push_back(start == std::string::npos ? std::string() : current.substr(start));
      current.clear();
      // Leaving here, before the loop's increment, keeps `end` on the closing bracket. After a
      // comma the scan goes on instead, and the comma itself is not stored, since the output loop
      // writes its own.
      if (c == ')') break;
      continue;
    }
    // The bracket kinds share one counter, which is enough as long as they are properly nested. In
    // "(table{int, int}, bool)" the first comma is met at depth 1 and kept, the second at depth 0,
    // giving the types "table{int, int}" and "bool".
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') --depth;
    current += c;
  }
  // Names are paired with types by position, so a differing count would put names on the wrong
  // arguments: "(string, int)" with the single name "key" has 2 types against 1 name and is
  // returned as it came. The same happens when the first group is never closed.
  if (end >= signature.size() || types.size() != names.size()) return signature;
  std::string out = "(";
  for (size_t i = 0; i < types.size(); ++i) {
    if (i) out += ", ";
    // A variable argument list has no single type and stays bare: "(string, ...)" with "format"
    // and "..." gives "(format: string, ...)". The name at that position is not used, but it must
    // be in the list for the counts to agree.
    out += types[i] == "..." ? "..." : names[i] + ": " + types[i];
  }
  // `end` still points at the closing bracket, so the copied tail supplies it along with whatever
  // follows.
  return out + signature.substr(end);
}

}  // namespace lua
