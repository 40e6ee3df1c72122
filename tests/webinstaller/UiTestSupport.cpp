#include "UiTestSupport.h"

#include "logging/LogFormat.h"
#include "tests/support/CapturingLogger.h"
#include "logging/RootLogger.h"
#include "webinstaller/UiEnvironment.h"

#include <chrono>
#include <memory>

namespace uitest {

namespace {

testing_support::CapturingLogger& capturingLogger() {
    static const auto logger = [] {
        auto created = std::make_shared<testing_support::CapturingLogger>();
        ember::addLogger(created, "");
        return created;
    }();
    return *logger;
}

}  // namespace

void ensureUiEnvironment() {
    static const HRESULT comStarted = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    static UiEnvironment environment;
    (void)comStarted;
    capturingLogger();
}

std::vector<std::string> loggedMessages(int level) {
    ember::drainLogQueue(std::chrono::seconds(10));
    std::vector<std::string> messages;
    for (const ember::LogComponents& record : capturingLogger().records()) {
        if (record.levelName == ember::levelName(level)) {
            messages.push_back(record.messageText);
        }
    }
    return messages;
}

void clearLog() {
    ember::drainLogQueue(std::chrono::seconds(10));
    capturingLogger().clear();
}

void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

windowing::MessageMap<HostWindow> HostWindow::messageMap() {
    static constexpr windowing::MessageEntry<HostWindow> entries[] = {
        {WM_KEYDOWN, &HostWindow::onKeyDown},
        {WM_KEYUP, &HostWindow::onKeyUp},
        {WM_SETFOCUS, &HostWindow::onSetFocus},
        {WM_PAINT, &HostWindow::onPaint},
        {WM_ERASEBKGND, &HostWindow::onEraseBackground},
    };
    return windowing::MessageMap<HostWindow>(entries);
}

HostWindow::HostWindow(int width, int height) {
    Create(nullptr, RECT{40, 40, 40 + width, 40 + height}, L"Control test", WS_POPUP | WS_VISIBLE);
}

LRESULT HostWindow::onKeyDown(UINT, WPARAM key, LPARAM, bool&) {
    keysDown.push_back(key);
    return 0;
}

LRESULT HostWindow::onKeyUp(UINT, WPARAM key, LPARAM, bool&) {
    keysUp.push_back(key);
    return 0;
}

LRESULT HostWindow::onSetFocus(UINT, WPARAM, LPARAM, bool&) {
    ++focusCount;
    return 0;
}

LRESULT HostWindow::onPaint(UINT, WPARAM, LPARAM, bool&) {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(hwnd(), &paint);
    RECT client{};
    GetClientRect(hwnd(), &client);
    Gdiplus::Bitmap backBuffer(client.right, client.bottom, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics buffer(&backBuffer);
        buffer.Clear(Gdiplus::Color(dialogBackgroundColor));
        if (paintContent) {
            paintContent(buffer);
        }
    }
    Gdiplus::Graphics screen(dc);
    screen.DrawImage(&backBuffer, 0, 0);
    EndPaint(hwnd(), &paint);
    return 0;
}

LRESULT HostWindow::onEraseBackground(UINT, WPARAM, LPARAM, bool&) { return 1; }

ArgbColor pixelAt(Gdiplus::Bitmap& bitmap, int x, int y) {
    Gdiplus::Color color;
    bitmap.GetPixel(x, y, &color);
    return color.GetValue();
}

COLORREF windowPixel(HWND window, int x, int y) {
    const HDC dc = GetDC(window);
    const COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return color;
}

void HostWindow::reset() {
    paintContent = nullptr;
    keysDown.clear();
    keysUp.clear();
    focusCount = 0;
}

void ControlTest::SetUp() {
    ensureUiEnvironment();
    static HostWindow sharedHost(600, 400);
    host = &sharedHost;
    ASSERT_NE(host->hwnd(), nullptr);
    SetFocus(nullptr);
    pumpMessages();
    host->reset();
    clearLog();
}

void ControlTest::TearDown() {
    pumpMessages();
    host->reset();
}

}  // namespace uitest
