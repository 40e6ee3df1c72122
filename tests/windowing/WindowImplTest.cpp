#include "windowing/WindowImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT askObject = WM_APP + 1;
constexpr UINT declined = WM_APP + 2;

class RecordingWindow : public windowing::WindowImpl<RecordingWindow> {
public:
    static constexpr const wchar_t* windowClassName = L"TalvoTestRecordingWindow";
    static windowing::MessageMap<RecordingWindow> messageMap() {
        static constexpr windowing::MessageEntry<RecordingWindow> entries[] = {
            {WM_CREATE, &RecordingWindow::onCreate},
            {WM_DESTROY, &RecordingWindow::onDestroy},
            {askObject, &RecordingWindow::onAskObject},
            {declined, &RecordingWindow::onDeclined},
        };
        return windowing::MessageMap<RecordingWindow>(entries);
    }

    explicit RecordingWindow(std::vector<std::string>& events) : events(events) {}

    HWND create(HWND parent = nullptr) {
        return Create(parent, RECT{10, 10, 210, 110}, L"Recording", parent ? WS_CHILD | WS_VISIBLE : WS_POPUP);
    }

    void onFinalMessage(HWND) { events.push_back("final"); }

    HWND handleSeenAtCreate = nullptr;

private:
    LRESULT onCreate(UINT, WPARAM, LPARAM, bool&) {
        handleSeenAtCreate = hwnd();
        events.push_back("create");
        return 0;
    }
    LRESULT onDestroy(UINT, WPARAM, LPARAM, bool&) {
        events.push_back("destroy");
        return 0;
    }
    LRESULT onAskObject(UINT, WPARAM wParam, LPARAM, bool&) { return static_cast<LRESULT>(wParam) * 2; }
    LRESULT onDeclined(UINT, WPARAM, LPARAM, bool& handled) {
        events.push_back("declined");
        handled = false;
        return 777;
    }

    std::vector<std::string>& events;
};

TEST(WindowImpl, CreateReachesTheObjectWithItsHandleSet) {
    std::vector<std::string> events;
    RecordingWindow window(events);
    const HWND created = window.create();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(window.hwnd(), created);
    EXPECT_EQ(window.handleSeenAtCreate, created);
    EXPECT_EQ(events, std::vector<std::string>{"create"});
}

TEST(WindowImpl, MappedMessagesReachTheirHandlersAndOthersTheDefault) {
    std::vector<std::string> events;
    RecordingWindow window(events);
    window.create();
    EXPECT_EQ(SendMessageW(window.hwnd(), askObject, 21, 0), 42);
    // Not in the map: DefWindowProcW answers with the window text.
    wchar_t text[32] = {};
    EXPECT_EQ(SendMessageW(window.hwnd(), WM_GETTEXT, 32, reinterpret_cast<LPARAM>(text)), 9);
    EXPECT_STREQ(text, L"Recording");
}

TEST(WindowImpl, DeclinedMessageGetsTheDefaultResult) {
    std::vector<std::string> events;
    RecordingWindow window(events);
    window.create();
    EXPECT_EQ(SendMessageW(window.hwnd(), declined, 0, 0), 0);
    EXPECT_EQ(events.back(), "declined");
}

TEST(WindowImpl, DestroyWindowEndsWithTheFinalMessage) {
    std::vector<std::string> events;
    RecordingWindow window(events);
    const HWND created = window.create();
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_EQ(window.hwnd(), nullptr);
    EXPECT_FALSE(IsWindow(created));
    EXPECT_EQ(events, (std::vector<std::string>{"create", "destroy", "final"}));
    EXPECT_FALSE(window.DestroyWindow());
}

TEST(WindowImpl, DestroyingTheObjectDestroysItsWindowWithoutRunningHandlers) {
    std::vector<std::string> events;
    HWND created = nullptr;
    {
        RecordingWindow window(events);
        created = window.create();
    }
    EXPECT_FALSE(IsWindow(created));
    EXPECT_EQ(events, std::vector<std::string>{"create"});
}

TEST(WindowImpl, ChildDestroyedWithItsParentLetsGoOfItsHandle) {
    std::vector<std::string> parentEvents;
    std::vector<std::string> childEvents;
    RecordingWindow parent(parentEvents);
    parent.create();
    RecordingWindow child(childEvents);
    ASSERT_NE(child.create(parent.hwnd()), nullptr);
    parent.DestroyWindow();
    EXPECT_EQ(child.hwnd(), nullptr);
    EXPECT_EQ(childEvents.back(), "final");
}

TEST(WindowImpl, SecondCreateOfOneObjectIsRefused) {
    std::vector<std::string> events;
    RecordingWindow window(events);
    const HWND first = window.create();
    EXPECT_EQ(window.create(), nullptr);
    EXPECT_EQ(window.hwnd(), first);
}

TEST(WindowImpl, ClassIsRegisteredOncePerName) {
    std::vector<std::string> events;
    RecordingWindow first(events);
    RecordingWindow second(events);
    first.create();
    second.create();
    EXPECT_EQ(GetClassLongPtrW(first.hwnd(), GCW_ATOM), GetClassLongPtrW(second.hwnd(), GCW_ATOM));
    const ATOM atom = static_cast<ATOM>(GetClassLongPtrW(first.hwnd(), GCW_ATOM));
    EXPECT_EQ(windowing::registerWindowClass(RecordingWindow::windowClassName, DefWindowProcW), atom);
}

}  // namespace
