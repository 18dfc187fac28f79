#pragma once
#include <string>

class FileUtils {
 public:
  // Deletes every file of the folder, recurses into every sub-folder, waits
  // 10 ms, then deletes the folder itself. When that last step fails it logs
  // the reason as a warning and tries once more. Symbolic links are deleted as
  // links and never followed, so nothing outside the folder is touched.
  // False on failure, with the reason in `error` when given.
  static bool DeleteFilesRecursively(const std::string& folder, std::string* error = nullptr);
};
