/*
 * Reduces a recorder's journal to what the tests compare. One function folds it into a string of
 * notice kinds, dropping steps and names; the other checks the step numbers that folding hides.
 * Tests therefore use both on the same journal.
 */
#include "physics_fixture.h"

#include <sstream>

namespace physicstest {

std::string Pattern(const Journal& j) {
  std::string out;
  std::string previous;
  for (const std::string& line : j.lines) {
    std::string what = line;
    if (line != "destroyed") {
      std::istringstream in(line);
      std::string step;
      in >> step >> what;
    }
    // Only stays fold, so a repeated enter or exit still shows.
    if (what == previous && (what == "stay" || what == "tstay")) continue;
    if (!out.empty()) out += ' ';
    out += what == "stay" || what == "tstay" ? what + "+" : what;
    previous = what;
  }
  return out;
}

bool StaysEveryStep(const Journal& j) {
  long long previousStep = -1;
  for (const std::string& line : j.lines) {
    std::istringstream in(line);
    long long step = -1;
    std::string what;
    if (!(in >> step >> what)) {
      // "destroyed" has no step number, so the line after it is not compared.
      previousStep = -1;
      continue;
    }
    if ((what == "stay" || what == "tstay") && previousStep >= 0 && step != previousStep + 1) return false;
    previousStep = step;
  }
  return true;
}

}  // namespace physicstest
