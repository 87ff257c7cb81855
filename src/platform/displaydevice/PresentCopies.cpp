#include "platform/displaydevice/ContentIds.h"
#include "platform/displaydevice/ContextState.h"
#include "platform/displaydevice/DeviceRecord.h"

#include <utility>

// Every frame the runner copies its frame target into the swap chain's back buffer, and the present
// then copies the back buffer into the window: without a GPU the first copy is a pass over every
// pixel on the game's thread. So a copy of all of a texture into a back buffer is not made at once:
// the source's own pixels are made, and the present shows them.
//
// The copy is made when anything reads or writes the back buffer, or writes the source, before the
// present. After the present, writing the source lets it go instead: the swap chain discards its
// back buffer's pixels at a present, so only a read of the back buffer before the source changes,
// as the frame dumps and the tests make, still makes it.
namespace platform {

bool ID3D11DeviceContext::DefersPresentCopy(ID3D11Texture2D* to, ID3D11Texture2D* from) {
    const D3D11_TEXTURE2D_DESC &td = to->desc_, &fd = from->desc_;
    // The two share their stored format (as any copy does), so the window shows the same channels.
    if (!DeviceRecord_LeavesOut() || !to->backBuffer_ || !to->name_ || to->target_ != GL_TEXTURE_2D ||
        !to->staging_.empty() || td.SampleDesc.Count != 1 || fd.SampleDesc.Count != 1)
        return false;
    // A copy still waiting into another back buffer is made; one into this one was let go already.
    MakePresentCopy();
    // The source's pixels are made now, so that they are what its name says until it is written.
    MakePendingClear(from);
    from->AddRef();
    if (ID3D11Texture2D* last = std::exchange(record_->presentCopy, {to, from, false}).from) last->Release();
    return true;
}

void ID3D11DeviceContext::PresentCopyBeforeWrite(ID3D11Texture2D* texture) {
    const DeviceRecord::PresentCopy& copy = record_->presentCopy;
    if (!copy.to) return;
    if (texture == copy.to || (texture == copy.from && !copy.presented)) MakePresentCopy();
    else if (texture == copy.from) DropPresentCopy();
}

void ID3D11DeviceContext::MakePresentCopy() {
    DeviceRecord::PresentCopy& copy = record_->presentCopy;
    ID3D11Texture2D* const to = std::exchange(copy.to, nullptr);
    if (!to) return;
    // The source's pixels were made when the copy was asked, and it has not been written since;
    // what was asked of it after waits on, as it belongs after the copy.
    BeforeWrite(to);
    CopyPixelsNow(to, 0, 0, 0, copy.from, 0, 0, 0, to->desc_.Width, to->desc_.Height);
}

void ID3D11DeviceContext::DropPresentCopy() {
    ID3D11Texture2D* const to = std::exchange(record_->presentCopy.to, nullptr);
    if (!to) return;
    // The back buffer holds whatever the last copy made left: named as nothing else is.
    to->content_ = Content_Fresh();
    record_->knownPixels.erase(to);
}

void ID3D11DeviceContext::LetGoPresentCopyInto(ID3D11Texture2D* texture) {
    if (texture == record_->presentCopy.to) DropPresentCopy();
}

void ID3D11DeviceContext::RenewPresentCopyInto(ID3D11Texture2D* texture) {
    if (texture == record_->presentCopy.to) record_->presentCopy.presented = false;
}

ID3D11Texture2D* DeviceAccess::PresentedTexture(ID3D11DeviceContext* context, ID3D11Texture2D* backBuffer) {
    DeviceRecord::PresentCopy& copy = context->record_->presentCopy;
    if (!copy.to || copy.to != backBuffer) {
        context->MakePendingClear(backBuffer);
        return backBuffer;
    }
    copy.presented = true;
    return copy.from;
}

}  // namespace platform
