/*
 * Places an entry from its stored start position and stack height.
 */
#include "hud/world_pos_hud.h"

#include "engine/ui/rect_transform.h"

void WorldPosHud::Place(Entry& e, float y) { floating::PlaceAnchored(e.labelRectTrans.Get(), e.startPos, y); }
