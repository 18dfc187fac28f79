/*
 * Looks up and stores texts in two parallel lists, where a key and its value share an index. The
 * lists are public and may differ in length, so lookups go through ValueIndex, which checks both.
 */
#include "net/login/param_set.h"

#include <algorithm>

#include "engine/templates/node_template.h"

long ParamSet::ValueIndex(const std::string& key) const {
  auto it = std::find(Keys.begin(), Keys.end(), key);
  long index = it - Keys.begin();
  // With Keys {a, b} and Values {x}, "b" is found at 1 but Values has size 1, so the answer is -1.
  return it != Keys.end() && static_cast<size_t>(index) < Values.size() ? index : -1;
}

void ParamSet::Add(const std::string& key, const std::string& value) {
  // ValueIndex would not do here: it gives -1 for a key without a value, and the key would be
  // appended twice.
  auto it = std::find(Keys.begin(), Keys.end(), key);
  size_t index = static_cast<size_t>(it - Keys.begin());
  if (it == Keys.end()) Keys.push_back(key);
  // Lists of uneven length (from scene data) are evened out at the key, so the
  // value lands at its key's index.
  if (Values.size() <= index) Values.resize(index + 1);
  // With Keys {a, b, c} and Values {x}, adding "c" grows Values to three, and "b" then counts as
  // present with "".
  Values[index] = value;
}

bool ParamSet::ContainKey(const std::string& key) const { return ValueIndex(key) >= 0; }

std::string ParamSet::Get(const std::string& key) const {
  long index = ValueIndex(key);
  return index >= 0 ? Values[static_cast<size_t>(index)] : std::string();
}

void ParamSet::RegisterTemplateType() {
  engine::TemplateRegistry::Register<ParamSet>("ParamSet", engine::Field("Keys", &ParamSet::Keys),
                                               engine::Field("Values", &ParamSet::Values));
}
