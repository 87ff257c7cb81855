#include "core/services/Graphics.h"

#include "core/frame/Window.h"

namespace {
int32_t s_textureCount = 0;
}

bool GR_D3D_Init(int /*width*/, int /*height*/, uint32_t /*flags*/) { return Window_State.exists; }

int32_t GR_Texture_Create_From_Page(const uint8_t* /*imageData*/, uint32_t /*count*/, bool /*flag*/) {
    return s_textureCount++;
}

void GR_Texture_FreeAll() { s_textureCount = 0; }

void GR_D3D_Start_Frame() {}

bool GR_D3D_Finish_Frame(bool /*present*/) { return false; }

bool GR_D3D_PresentBlocks() { return false; }

void GR_Apply_Window_Size() {
    Window_ApplyRequestedSize();
    Window_KeepOnScreen();
}

bool GR_D3D_ResetDevice() { return true; }
