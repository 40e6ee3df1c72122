#include "dialogs/UninstallBackdrop.h"

#include "resources/ResourceIds.h"
#include "webinstaller/ArtworkDrawing.h"
#include "webinstaller/Drawing.h"
#include "webinstaller/GlowBitmap.h"
#include "webinstaller/PngResource.h"
#include "webinstaller/ReadingDirection.h"

#include <algorithm>

namespace {

// The glows are drawn at this size and stretched over the client area.
constexpr int glowWidth = 400;
constexpr int glowHeight = 354;
constexpr GlowSpec progressGlowSpots[] = {
    {0x640353A8, 0.82f, -100, -170, 800, 340},
    {0x64875AE0, 0.7f, 20, -170, 600, 450},
};
constexpr GlowSpec finishedGlowSpots[] = {
    {0x827C9A46, 0.82f, -100, -170, 800, 340},
    {0x82BC9619, 0.7f, 20, -170, 600, 450},
};

void drawImageInto(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const RECT& rect) {
    if (image != nullptr) {
        graphics.DrawImage(image, static_cast<INT>(rect.left), static_cast<INT>(rect.top),
                           static_cast<INT>(rect.right - rect.left), static_cast<INT>(rect.bottom - rect.top));
    }
}

}  // namespace

void UninstallBackdrop::load(bool rightToLeft) {
    // A mirrored dialog has its glow mirrored as well; the illustrations keep their orientation.
    const auto spot = [rightToLeft](GlowSpec spec) {
        if (rightToLeft) {
            spec.x = mirroredLeft(spec.x, spec.width, glowWidth);
        }
        return spec;
    };
    progressGlow = createGlowBitmap(glowWidth, glowHeight, spot(progressGlowSpots[0]), spot(progressGlowSpots[1]));
    finishedGlow = createGlowBitmap(glowWidth, glowHeight, spot(finishedGlowSpots[0]), spot(finishedGlowSpots[1]));
    progressImage = loadPngResource(IDR_PROGRESS_IMAGE);
    finishedImage = loadPngResource(IDR_FINISHED_IMAGE);
    layer.reset();
}

void UninstallBackdrop::copyInto(Gdiplus::Graphics& graphics, const RECT& area, const RECT& client,
                                 const Scene& scene) {
    if (!layer || layerFinished != scene.finished || static_cast<LONG>(layer->GetWidth()) != client.right ||
        static_cast<LONG>(layer->GetHeight()) != client.bottom) {
        render(client, scene);
    }
    // Only the part being repainted is copied, pixel for pixel (a clip alone still has the
    // whole layer gone through).
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.DrawImage(layer.get(), Gdiplus::Rect(area.left, area.top, area.right - area.left, area.bottom - area.top),
                       area.left, area.top, area.right - area.left, area.bottom - area.top, Gdiplus::UnitPixel);
}

void UninstallBackdrop::render(const RECT& client, const Scene& scene) {
    layer = createArgbBitmap(std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
    layerFinished = scene.finished;
    Gdiplus::Graphics graphics(layer.get());
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    enableGreyscaleText(graphics);
    // The artwork is scaled down from its full size; smooth sampling keeps its thin lines whole.
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    const RECT wholeClient{0, 0, client.right, client.bottom};
    if (scene.look.drawGlow) {
        drawImageInto(graphics, (scene.finished ? finishedGlow : progressGlow).get(), wholeClient);
    }
    if (scene.artwork.right > scene.artwork.left) {
        drawArtwork(graphics, (scene.finished ? finishedImage : progressImage).get(), scene.artwork,
                    scene.look.artworkColor);
    }

    const auto titleFont = createUiFont(scene.titleFontSize, Gdiplus::FontStyleRegular);
    Gdiplus::SolidBrush titleBrush{Gdiplus::Color(scene.look.titleText)};
    Gdiplus::StringFormat nearAligned;
    nearAligned.SetAlignment(Gdiplus::StringAlignmentNear);
    drawTextFromStart(graphics, scene.title, *titleFont, titleBrush,
                      Gdiplus::PointF(static_cast<Gdiplus::REAL>(scene.titleOrigin.x),
                                      static_cast<Gdiplus::REAL>(scene.titleOrigin.y)),
                      static_cast<float>(client.right), scene.rightToLeft, &nearAligned);
    graphics.Flush();
}
