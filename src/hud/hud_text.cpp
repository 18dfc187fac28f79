/*
 * Sets a floating label's height, skipping entries whose node is gone.
 */
#include "hud/hud_text.h"

#include "engine/node.h"

void HUDText::Place(Entry& e, float y) {
  if (auto* n = e.labelTrans.Get()) n->SetLocalPosition({0, y, 0});
}
