#include "layers/rendering/TilemapDraw.h"

#include "graphics/cameras/ViewSetup.h"
#include "layers/Background.h"
#include "layers/LayerTypes.h"

void Draw_TilemapElement(const VisibleBounds&, const CLayer*, const CLayerTilemapElement*, float, float, float) {}

void Draw_Tile(const VisibleBounds&, const CBackground*, uint32_t, int32_t, float, float, float) {}
