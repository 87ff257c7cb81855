#include "core/services/Graphics.h"

#include "core/frame/Window.h"
#include "graphics/textures/TextureTable.h"

bool GR_D3D_Init(int /*width*/, int /*height*/, uint32_t /*flags*/) {
    GR_Texture_Table_Clear();
    return Window_State.exists;
}

void GR_D3D_Start_Frame() {}

bool GR_D3D_Finish_Frame(bool /*present*/) { return false; }

bool GR_D3D_PresentBlocks() { return false; }

void GR_Apply_Window_Size() {
    Window_ApplyRequestedSize();
    Window_KeepOnScreen();
}

bool GR_D3D_ResetDevice() { return true; }
