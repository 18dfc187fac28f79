#pragma once
// The desktop clipboard: the system's when a window is open (SDL video is
// up), otherwise one kept in this process, so headless runs and tests can
// copy and paste too.
#include <string>

namespace clipboard {

// Whether the running profile has this clipboard: desktop and editor do;
// the phone profiles stand for devices whose clipboard is not reached here.
bool Available();

void SetText(const std::string& text);
std::string GetText();

}  // namespace clipboard
