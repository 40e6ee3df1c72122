#pragma once

// What lies under the progress dialog's controls: the glow, the illustration and the title,
// blue while the run goes on and warm once it is finished. They change only with the size, the
// look, the DPI, the illustration's room and the end of the run, so they are drawn once into a
// layer that every paint copies from.

#include "webinstaller/DialogLook.h"

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>

class UninstallBackdrop {
public:
    // What the layer shows; `artwork` is where the illustration lies as the user sees it.
    struct Scene {
        bool finished;
        bool rightToLeft;
        RECT artwork;
        POINT titleOrigin;
        int titleFontSize;
        const std::wstring& title;
        const webinstaller::DialogLook& look;
    };

    // The glows (mirrored for a right-to-left dialog) and the illustrations.
    void load(bool rightToLeft);
    // Drawn again at the next paint.
    void invalidate() { layer.reset(); }
    // Copies the `area` part of the layer, drawing the layer first when it is stale.
    void copyInto(Gdiplus::Graphics& graphics, const RECT& area, const RECT& client, const Scene& scene);

private:
    void render(const RECT& client, const Scene& scene);

    std::shared_ptr<Gdiplus::Bitmap> progressGlow;
    std::shared_ptr<Gdiplus::Bitmap> finishedGlow;
    std::shared_ptr<Gdiplus::Image> progressImage;
    std::shared_ptr<Gdiplus::Image> finishedImage;
    std::unique_ptr<Gdiplus::Bitmap> layer;  // the client's size; null when stale
    bool layerFinished = false;
};
