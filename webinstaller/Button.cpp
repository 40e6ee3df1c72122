/*
 * Keeps a button's look as a cached bitmap that the parent draws, while the child window itself
 * only takes input. A paint of the child measures the caption if asked to, renders when the cache
 * is stale, and then moves the window to its place. Changes of state or colour go through
 * invalidate(), which marks both rendering and placement as stale and leaves the work to the next
 * paint. The button never draws on its own window, so a new look shows only once the parent has
 * repainted its rectangle.
 */
#include "webinstaller/Button.h"

#include "common/ScopedHandles.h"
#include "logging/Log.h"
#include "webinstaller/DpiUtils.h"
#include "webinstaller/ReadingDirection.h"

#include <utility>

namespace webinstaller {

windowing::MessageMap<Button> Button::messageMap() {
    static constexpr windowing::MessageEntry<Button> entries[] = {
        {WM_CREATE, &Button::onCreate},
        {WM_PAINT, &Button::onPaint},
    };
    return windowing::MessageMap<Button>(entries, &windowing::chained<PressableControl<Button>, Button>);
}

Button::Button(HWND parent, const std::wstring& text, int fontSize, const ColorScheme& scheme, int width, int height,
               int dpi, bool bold)
    : width(width),
      height(height),
      parent(parent),
      fontSize(fontSize),
      text(text),
      textColor(scheme.buttonText),
      face(scheme.buttonFace),
      faceHover(scheme.buttonFaceHover),
      facePressed(scheme.buttonFacePressed),
      border(scheme.buttonBorder),
      textHoverColor(scheme.buttonText),
      textPressedColor(scheme.buttonText),
      dpi(dpi),
      bold(bold) {
    // The defaults in the class are unscaled, so they are scaled here, once. A margin that the
    // dialog writes later is used as it is and must already be scaled.
    marginRight = DpiUtils::scale(marginRight, dpi);
    marginBottom = DpiUtils::scale(marginBottom, dpi);
    paddingX = DpiUtils::scale(paddingX, dpi);
    cornerWidth = DpiUtils::scale(cornerWidth, dpi);
    inset = DpiUtils::scale(inset, dpi);
    // Stays last: Create sends WM_CREATE before it returns, so onCreate runs inside this
    // constructor and reads the colours set above.
    Create(parent, RECT{0, 0, width, height}, text.c_str(), WS_CHILD | WS_VISIBLE);
}

void Button::setCallbacks(std::function<void()> onClickCallback, std::function<void(int)> onWidthChangedCallback) {
    onClick = std::move(onClickCallback);
    onWidthChanged = std::move(onWidthChangedCallback);
}

void Button::invalidate() {
    positioned = false;
    bitmapValid = false;
    InvalidateRect(hwnd(), nullptr, TRUE);
    // The parent shows the bitmap, so its area must be repainted too. This is the rectangle known
    // so far; placeInParent announces the new one if the button moves.
    const RECT inParent{x, y, x + width, y + height};
    InvalidateRect(parent, &inParent, TRUE);
}

void Button::setLook(const ButtonLook& look) {
    textColor = look.colors.buttonText;
    face = look.colors.buttonFace;
    faceHover = look.colors.buttonFaceHover;
    facePressed = look.colors.buttonFacePressed;
    border = look.colors.buttonBorder;
    focusColor = look.focusColor;
    textHoverColor = look.textHover;
    textPressedColor = look.textPressed;
    alwaysOutlined = look.outlined;
    focusRectangle = look.focusRectangle;
    // A pen keeps the colour it was made with, so new colours need new pens, and they must exist
    // before the next rendering.
    outlinePen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(textColor), 1.0f);
    borderPen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(border), 1.0f);
    focusPen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(focusColor), 2.0f);
    invalidate();
}

LRESULT Button::onCreate(UINT, WPARAM, LPARAM, bool&) {
    outlinePen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(textColor), 1.0f);
    borderPen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(border), 1.0f);
    focusPen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(focusColor), 2.0f);
    return 0;
}

LRESULT Button::onPaint(UINT, WPARAM, LPARAM, bool&) {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(hwnd(), &paint);
    if (dc == nullptr) {
        LOG_WARN("Device context is NULL, couldn't draw button!");
    } else {
        Gdiplus::Graphics graphics(dc);
        if (!enableAntiAliasing(graphics)) {
            LOG_WARN("Anti-Aliasing failed");
        }
        // The width is settled before rendering, because render() sizes the bitmap and the shape
        // by it.
        if (autoWidth) {
            applyAutoWidth(graphics);
        }
        if (!bitmapValid) {
            bitmap = render();
            // Tells the parent about the new bitmap, but also clears bitmapValid, so the flag is
            // set only afterwards; the other way round, each paint would render again and ask for
            // another. The paint requested here finds the flag set and the window placed, and the
            // cycle ends.
            invalidate();
            bitmapValid = true;
        }
        placeInParent();
    }
    EndPaint(hwnd(), &paint);
    return 0;
}

void Button::fitToCaption() {
    if (!autoWidth) {
        return;
    }
    // Outside WM_PAINT there is no paint context, so the caption is measured on the window's own
    // one.
    const common::WindowDc dc(hwnd());
    if (dc.get() != nullptr) {
        Gdiplus::Graphics graphics(dc.get());
        applyAutoWidth(graphics);
    }
}

void Button::applyAutoWidth(const Gdiplus::Graphics& graphics) {
    // A negative width means not measured yet. The result is kept, so later calls neither create a
    // font nor measure again.
    if (captionWidth < 0.0f) {
        const auto font = createUiFont(fontSize, uiFontStyle(bold));
        captionWidth = textWidthFromStart(graphics, text, *font, isMirrored(parent),
                                          Gdiplus::StringFormat::GenericTypographic());
    }
    // The fraction is cut off: a caption of 84.6 with a padding of 10 gives 84 + 20 = 104.
    const int newWidth = static_cast<int>(captionWidth) + 2 * paddingX;
    // Without a width callback nobody could follow the change, so the width stays.
    if (onWidthChanged && newWidth != width) {
        width = newWidth;
        // The width is stored first, so a callback that lays out the dialog already reads the new
        // value.
        onWidthChanged(newWidth);
    }
}

void Button::placeInParent() {
    RECT parentClient{};
    GetClientRect(parent, &parentClient);
    // An anchored edge overrides the x or y the dialog wrote. In a client area 500 wide, a margin
    // of 20 and a width of 100 give x = 380.
    if (anchorRight) {
        x = parentClient.right - marginRight - width;
    }
    if (anchorBottom) {
        y = parentClient.bottom - marginBottom - height;
    }
    // The window moves only after invalidate() has cleared the flag; moving it at each paint would
    // request repaints without end.
    if (!positioned) {
        MoveWindow(hwnd(), x, y, width, height, TRUE);
        positioned = true;
        // The rendering was announced at the old place; the parent must also draw it here.
        const RECT inParent{x, y, x + width, y + height};
        InvalidateRect(parent, &inParent, TRUE);
    }
}

std::unique_ptr<Gdiplus::Bitmap> Button::render() const {
    auto rendering = createArgbBitmap(width, height);
    Gdiplus::Graphics graphics(rendering.get());
    if (!enableAntiAliasing(graphics)) {
        LOG_WARN("Anti-Aliasing failed");
    }
    enableGreyscaleText(graphics);

    // Pressed wins over hover, since the pointer is normally over the button while it is pressed.
    // The text colour follows the same order, so face and text belong to the same state.
    const ArgbColor faceColor = pressed ? facePressed : (hover ? faceHover : face);
    const ArgbColor stateTextColor = pressed ? textPressedColor : (hover ? textHoverColor : textColor);

    // Straight top and bottom edges, elliptical ends spanning the whole height.
    const int shapeHeight = height - inset;
    // With a width of 104, an inset of 1 and corners of 30, the right arcs start at 73 and end at
    // 103, which keeps the outline inside the bitmap. AddArc joins each arc to the one before with
    // a straight line, which makes the top edge; CloseFigure makes the bottom one.
    const int rightEnd = width - inset - cornerWidth;
    Gdiplus::GraphicsPath shape;
    shape.AddArc(0, 0, cornerWidth, shapeHeight, 90.0f, 90.0f);
    shape.AddArc(0, 0, cornerWidth, shapeHeight, 180.0f, 90.0f);
    shape.AddArc(rightEnd, 0, cornerWidth, shapeHeight, 270.0f, 90.0f);
    shape.AddArc(rightEnd, 0, cornerWidth, shapeHeight, 0.0f, 90.0f);
    shape.CloseFigure();

    Gdiplus::SolidBrush faceBrush{Gdiplus::Color(faceColor)};
    graphics.FillPath(&faceBrush, &shape);
    // One outline at most is drawn, and focus comes before the border, so a focused button does
    // not show its usual border.
    if (focused && focusRectangle) {
        drawFocusRectangle(graphics, shape, stateTextColor);
    } else if (focused) {
        graphics.DrawPath(focusPen.get(), &shape);
    } else if (drawBorder || alwaysOutlined) {
        graphics.DrawPath(borderPen.get(), &shape);
    }

    const auto font = createUiFont(fontSize, uiFontStyle(bold));
    Gdiplus::SolidBrush textBrush{Gdiplus::Color(stateTextColor)};
    // Twice the text's top, so that halving it later can keep half a pixel. A height of 41 and a
    // font size of 15 give 41 - 15 - 6 - 1 = 19, so the text starts at 9.5.
    const int textTopTwice = height - fontSize - (2 * fontSize) / 5 - 1;
    const Gdiplus::PointF origin(static_cast<Gdiplus::REAL>(paddingX), static_cast<Gdiplus::REAL>(textTopTwice) * 0.5f);
    drawTextFromStart(graphics, text, *font, textBrush, origin, static_cast<float>(width), isMirrored(parent),
                      Gdiplus::StringFormat::GenericTypographic());
    graphics.Flush();
    return rendering;
}

void Button::drawFocusRectangle(Gdiplus::Graphics& graphics, const Gdiplus::GraphicsPath& shape,
                                ArgbColor color) const {
    // A thick outline in the face's own text colour, and a dotted rectangle inside the ends.
    Gdiplus::Pen outline(Gdiplus::Color(color), 2.0f);
    graphics.DrawPath(&outline, &shape);
    const int shapeHeight = height - inset;

    // A quarter of the corner width keeps the dotted rectangle clear of the curved ends: corners
    // of 30 give 7, and a width of 104 with an inset of 1 leaves 103 - 14 = 89 for its width.
    const int insideX = cornerWidth / 4;
    const int insideY = DpiUtils::scale(4, dpi);
    Gdiplus::Pen dotted(Gdiplus::Color(color), 1.0f);
    dotted.SetDashStyle(Gdiplus::DashStyleDot);
    // Smoothing would spread each dot over two pixels at half strength.
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    graphics.DrawRectangle(&dotted, insideX, insideY, width - inset - 2 * insideX, shapeHeight - 2 * insideY);
    // The caption and later shapes use the same graphics object, so smoothing is turned back on.
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
}

void Button::activate() {
    // A click before the dialog handed its callbacks must not end the program.
    if (onClick) {
        onClick();
    }
}

}  // namespace webinstaller
