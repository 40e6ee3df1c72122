/*
 * Helpers that let tests drive dialogs from inside their modal loops, read windows back as text,
 * geometry and pixels, and record accessibility events. A ModalScript runs one step per timer tick
 * once the dialog is visible, and ends a dialog that stays open after the last step. Timer and
 * event callbacks carry no object pointer, so the current script and recorder live in file-level
 * pointers, which allows one of each at a time. Tests that need other display settings are run
 * again in a child process, with the registry values changed for that run and put back afterwards.
 */
#include "DialogTestSupport.h"

#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "tests/support/TestPaths.h"
#include "webinstaller/Drawing.h"
#include "webinstaller/UiEnvironment.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

namespace dialogtest {

namespace {

// Ticks the script waits after its last step for the dialog to close by itself.
constexpr int ticksBeforeGivingUp = 300;
// 300 idle ticks of 15 ms give a stuck dialog about 4.5 seconds.
constexpr UINT tickMilliseconds = 15;

ModalScript* runningScript = nullptr;

constexpr wchar_t childMarker[] = L"TALVO_DIALOG_TESTS_CHILD";
constexpr wchar_t x11DriverKey[] = L"Software\\Wine\\X11 Driver";
constexpr wchar_t decoratedValue[] = L"Decorated";
constexpr wchar_t desktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t logPixelsValue[] = L"LogPixels";
// The every-language child walks three dialogs per language; on a machine busy with other
// builds that takes more than five minutes. The CTest entry's own limit is fifteen.
constexpr DWORD childTimeoutMilliseconds = 10 * 60 * 1000;

// A registry value as it was, to be put back.
struct SavedValue {
    std::wstring key;
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    // False makes restoreValue() delete the value instead of writing one back.
    bool existed = false;
};

// Asks for the size first and then for the data. The first size may include spare room for a
// string's terminator, so the buffer is cut to what the second call stored. A missing value comes
// back with existed false.
SavedValue readValue(const wchar_t* key, const wchar_t* name) {
    SavedValue saved;
    saved.key = key;
    saved.name = name;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY, &saved.type, nullptr, &size) == ERROR_SUCCESS) {
        saved.data.resize(size);
        saved.existed = RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY, &saved.type, saved.data.data(),
                                     &size) == ERROR_SUCCESS;
        saved.data.resize(size);
    }
    return saved;
}

void writeValue(const std::wstring& key, const std::wstring& name, DWORD type, const void* data, DWORD size) {
    common::UniqueHkey opened;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, opened.put(),
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(opened.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
}

void restoreValue(const SavedValue& saved) {
    if (saved.existed) {
        writeValue(saved.key, saved.name, saved.type, saved.data.data(), static_cast<DWORD>(saved.data.size()));
    } else {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, saved.key.c_str(), saved.name.c_str());
    }
}

// Judges by the first character, so N, no, False and 0 all mean undecorated; a missing, non-string
// or empty value means decorated. The size check comes before the read of that character.
bool readUndecorated() {
    const SavedValue decorated = readValue(x11DriverKey, decoratedValue);
    if (!decorated.existed || decorated.type != REG_SZ || decorated.data.size() < sizeof(wchar_t)) {
        return false;
    }
    const wchar_t first = *reinterpret_cast<const wchar_t*>(decorated.data.data());
    return first == L'N' || first == L'n' || first == L'F' || first == L'f' || first == L'0';
}

// Wine reads its driver options when the program starts, so this is read as early as possible.
const bool startedUndecorated = readUndecorated();

// Acts at the current pointer position, so moveMouseTo() has to come first.
void sendMouse(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

bool pngEncoder(CLSID& encoder) {
    UINT count = 0;
    UINT size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) {
        return false;
    }
    // The byte size exceeds count times the struct size, because the strings the entries point to
    // are stored in the same buffer. It must live until the matching Clsid is copied out.
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) {
        return false;
    }
    for (UINT i = 0; i < count; ++i) {
        if (std::wstring(codecs[i].MimeType) == L"image/png") {
            encoder = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

std::unique_ptr<Gdiplus::Bitmap> capture(HDC source, int width, int height) {
    const HDC screen = GetDC(nullptr);
    common::UniqueMemoryDc memory(CreateCompatibleDC(screen));
    // Made from the screen's context: a fresh memory context holds a 1-bit bitmap, and one
    // compatible with that would be monochrome.
    common::UniqueBitmap picture(CreateCompatibleBitmap(screen, width, height));
    ReleaseDC(nullptr, screen);
    {
        const common::SelectedObject selected(memory.get(), picture.get());
        BitBlt(memory.get(), 0, 0, width, height, source, 0, 0, SRCCOPY);
    }
    // The GDI+ bitmap copies the pixels, so the GDI bitmap can go.
    auto copy = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
    Gdiplus::Bitmap converted(picture.get(), nullptr);
    Gdiplus::Graphics graphics(copy.get());
    graphics.DrawImage(&converted, 0, 0, width, height);
    return copy;
}

}  // namespace

bool windowsAreUndecorated() { return startedUndecorated; }

bool isChildProcess() { return GetEnvironmentVariableW(childMarker, nullptr, 0) > 0; }

// Saves the two registry values, changes those that settings asks for, runs this same program on
// the filter, and restores them once the child has ended. Returns the child's exit code, or 1 if
// it could not be started.
DWORD runInChildProcess(const std::wstring& filter, const WineDisplaySettings& settings) {
    const SavedValue previousDecorated = readValue(x11DriverKey, decoratedValue);
    const SavedValue previousLogPixels = readValue(desktopKey, logPixelsValue);
    if (settings.undecorated) {
        const wchar_t no[] = L"N";
        writeValue(x11DriverKey, decoratedValue, REG_SZ, no, sizeof(no));
    }
    if (settings.logPixels) {
        writeValue(desktopKey, logPixelsValue, REG_DWORD, &*settings.logPixels, sizeof(DWORD));
    }

    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\" --gtest_color=no --gtest_filter=" + filter;
    // The child inherits the environment at its creation. The marker is removed right after, or
    // isChildProcess() would be true in this process too.
    SetEnvironmentVariableW(childMarker, L"1");
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                        &startup, &process);
    SetEnvironmentVariableW(childMarker, nullptr);

    DWORD exitCode = 1;
    if (started) {
        const common::UniqueHandle processHandle(process.hProcess);
        const common::UniqueHandle threadHandle(process.hThread);
        // A child that hangs must not leave the prefix changed.
        if (WaitForSingleObject(processHandle.get(), childTimeoutMilliseconds) != WAIT_OBJECT_0) {
            TerminateProcess(processHandle.get(), 1);
            ADD_FAILURE() << "the child run of " << toNarrow(filter) << " did not end";
        }
        GetExitCodeProcess(processHandle.get(), &exitCode);
    } else {
        ADD_FAILURE() << "cannot start the child run, error " << GetLastError();
    }
    restoreValue(previousDecorated);
    restoreValue(previousLogPixels);
    return exitCode;
}

// True means a child has run the test and the caller must return; false means this process is
// already undecorated and the test goes on here. A child that started undecorated gets false,
// which keeps it from starting another.
bool ranInUndecoratedChild() {
    if (windowsAreUndecorated()) {
        return false;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    EXPECT_EQ(runInChildProcess(toWide(name), WineDisplaySettings{}), 0u)
        << "the child run of " << name << " failed; its output is above";
    return true;
}

void ensureUiEnvironment() {
    // Both statics are set up on the first call, in this order, so COM is started before the
    // environment is built; later calls do nothing.
    static const HRESULT comStarted = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    static UiEnvironment environment;
    (void)comStarted;
}

ModalScript::ModalScript(std::function<HWND()> window, std::vector<Step> scriptSteps)
    : dialogWindow(std::move(window)), steps(std::move(scriptSteps)) {
    runningScript = this;
    // With no window the timer belongs to this thread, and its callback runs from whichever
    // message loop the thread is in, here that of DoModal.
    timer = SetTimer(nullptr, 0, tickMilliseconds, &ModalScript::onTick);
}

ModalScript::~ModalScript() {
    KillTimer(nullptr, timer);
    // KillTimer leaves a tick already in the queue, so onTick() has to find null here.
    runningScript = nullptr;
}

void CALLBACK ModalScript::onTick(HWND, UINT, UINT_PTR, DWORD) {
    if (runningScript != nullptr) {
        runningScript->tick();
    }
}

void ModalScript::tick() {
    const HWND dialog = dialogWindow();
    // Before the dialog manager shows the window, nothing of it has been painted.
    if (dialog == nullptr || !IsWindowVisible(dialog)) {
        return;
    }
    if (next < steps.size()) {
        // The index moves on before the step runs. If a step enters a message loop of its own, the
        // next tick takes the following step and does not repeat this one.
        steps[next++]();
        return;
    }
    if (++idleTicks == ticksBeforeGivingUp) {
        ADD_FAILURE() << "the dialog did not close after the last step";
        // Lets DoModal return, so the test fails instead of hanging.
        EndDialog(dialog, abandonedResult);
    }
}

void ProgressDialogTest::SetUp() {
    ensureUiEnvironment();
    dialog = std::make_shared<UninstallDialog>();
}

INT_PTR ProgressDialogTest::run(std::vector<ModalScript::Step> steps) {
    ModalScript script([this] { return dialog->hwnd(); }, std::move(steps));
    return dialog->DoModal(nullptr);
}

// Runs the reports on another thread and waits for it. The calling thread handles no messages
// during join, so if it owns the dialog, a report that sends a message and waits for the answer
// would block both.
void ProgressDialogTest::reportFromWorker(std::function<void(UninstallDialog&)> reports) {
    std::thread worker([this, reports] { reports(*dialog); });
    worker.join();
}

namespace {
WinEventRecorder* runningRecorder = nullptr;
}  // namespace

WinEventRecorder::WinEventRecorder(DWORD first, DWORD last) {
    runningRecorder = this;
    // Restricted to this process and thread. Out of context, events arrive through the thread's
    // message loop, so nothing is recorded until that loop runs.
    hook = SetWinEventHook(first, last, nullptr, &WinEventRecorder::onEvent, GetCurrentProcessId(),
                           GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
    EXPECT_NE(hook, nullptr) << "cannot hook WinEvents";
}

WinEventRecorder::~WinEventRecorder() {
    if (hook != nullptr) {
        UnhookWinEvent(hook);
    }
    runningRecorder = nullptr;
}

void CALLBACK WinEventRecorder::onEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG, DWORD,
                                        DWORD) {
    if (runningRecorder != nullptr) {
        // The text is read on delivery and can be newer than the event itself.
        runningRecorder->recorded.push_back(
            Event{event, window, objectId, window != nullptr ? windowText(window) : std::wstring()});
    }
}

std::vector<WinEventRecorder::Event> LiveRegionRecorder::announcements() const {
    std::vector<WinEventRecorder::Event> announced;
    for (const WinEventRecorder::Event& event : recorder.events()) {
        if (event.objectId == OBJID_CLIENT) {
            announced.push_back(event);
        }
    }
    return announced;
}

std::wstring windowText(HWND window) {
    // One extra for the terminator that GetWindowTextW writes; the resize then trims to the
    // returned length, which leaves it out.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool isVisible(HWND window) { return IsWindowVisible(window) != FALSE; }

std::vector<HWND> WinEventRecorder::windowsOf(DWORD event) const {
    std::vector<HWND> windows;
    for (const Event& recordedEvent : recorded) {
        if (recordedEvent.event == event) {
            windows.push_back(recordedEvent.window);
        }
    }
    return windows;
}

void pressKeyOn(HWND window, WPARAM key) {
    const UINT scanCode = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    // Bits 0-15 hold the repeat count, bits 16-23 the scan code; the release also sets the two top
    // bits. For Escape, scan code 1, that is 0x00010001 and then 0xC0010001.
    PostMessageW(window, WM_KEYDOWN, key, 1 | (scanCode << 16));
    PostMessageW(window, WM_KEYUP, key, 1 | (scanCode << 16) | 0xC0000000);
}

void pressKey(WPARAM key) { pressKeyOn(GetFocus(), key); }

void moveMouseTo(HWND window, POINT clientPoint) {
    ClientToScreen(window, &clientPoint);
    SetCursorPos(clientPoint.x, clientPoint.y);
}

void pressLeftButton() { sendMouse(MOUSEEVENTF_LEFTDOWN); }

void releaseLeftButton() { sendMouse(MOUSEEVENTF_LEFTUP); }

RECT windowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

RECT rectInParent(HWND child) {
    RECT rect = windowRect(child);
    // Treats the rectangle as two points and maps them from the screen: a left edge at 120 in a
    // parent whose client area starts at 100 becomes 20.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

RECT clientRect(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

int widthOf(const RECT& rect) { return rect.right - rect.left; }

int heightOf(const RECT& rect) { return rect.bottom - rect.top; }

std::unique_ptr<Gdiplus::Bitmap> captureClient(HWND window) {
    const RECT client = clientRect(window);
    const common::WindowDc dc(window);
    // A mirrored window's DC would mirror the copy as well; the picture is taken as seen.
    SetLayout(dc.get(), 0);
    return capture(dc.get(), client.right, client.bottom);
}

std::unique_ptr<Gdiplus::Bitmap> captureWindow(HWND window) {
    const RECT rect = windowRect(window);
    const HDC dc = GetWindowDC(window);
    SetLayout(dc, 0);
    auto picture = capture(dc, widthOf(rect), heightOf(rect));
    ReleaseDC(window, dc);
    return picture;
}

COLORREF pixelAt(Gdiplus::Bitmap& bitmap, int x, int y) {
    Gdiplus::Color color;
    bitmap.GetPixel(x, y, &color);
    return RGB(color.GetR(), color.GetG(), color.GetB());
}

bool containsColor(Gdiplus::Bitmap& bitmap, const RECT& area, COLORREF color) {
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (pixelAt(bitmap, x, y) == color) {
                return true;
            }
        }
    }
    return false;
}

// Does nothing unless the environment names a folder, so normal runs write no files.
void saveScreenshot(HWND window, const std::wstring& name) {
    const char* folder = std::getenv("TALVO_SCREENSHOT_DIR");
    if (folder == nullptr || *folder == '\0') {
        return;
    }
    CLSID encoder{};
    ASSERT_TRUE(pngEncoder(encoder));
    const std::wstring path = testing_support::windowsPathFromUnix(folder) + L"\\" + name + L".png";
    EXPECT_EQ(captureWindow(window)->Save(path.c_str(), &encoder, nullptr), Gdiplus::Ok) << "cannot save screenshot";
}

float captionWidth(const std::wstring& caption, int fontSize) {
    Gdiplus::Bitmap scratch(1, 1, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&scratch);
    enableAntiAliasing(graphics);
    const auto font = createUiFont(fontSize, uiFontStyle(false));
    // The typographic format leaves out the extra space the default format adds around text.
    return measureText(graphics, caption, *font, Gdiplus::StringFormat::GenericTypographic()).Width;
}

}  // namespace dialogtest
