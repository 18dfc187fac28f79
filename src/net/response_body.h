#pragma once
// The JSON response form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ResponseBody {
  int32_t StateCode = 0;
  std::string StateDescription;
  std::string Vesion = "1.0";
  std::string Handler;
  std::string Data = "null";  // the Data member as JSON text

  // Member names match without regard to case; missing members keep their
  // defaults. False (with the reason in `error`) for text that is not a JSON object.
  static std::optional<ResponseBody> Deserialize(std::string_view json, std::string* error = nullptr);
};
