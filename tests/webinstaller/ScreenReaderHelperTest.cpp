#include "webinstaller/ScreenReaderHelper.h"

#include "UiTestSupport.h"
#include "logging/LogLevel.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ember::RootLoggerLevel;

constexpr GUID localizedControlType = {0x8763404f, 0xa1bd, 0x452a, {0x89, 0xc4, 0x3f, 0x01, 0xd3, 0x83, 0x38, 0x06}};
constexpr GUID roleProperty = {0xcb905ff2, 0x7bd1, 0x4c05, {0xb3, 0xc8, 0xe6, 0xc2, 0x41, 0x36, 0x4d, 0x70}};
constexpr GUID valueProperty = {0x123fe443, 0x211a, 0x4615, {0x95, 0x27, 0xc4, 0x5a, 0x7e, 0x93, 0x71, 0x7a}};
constexpr GUID liveSetting = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};

struct ServiceCall {
    std::string name;
    HWND window;
    DWORD objectId;
    DWORD childId;
    std::vector<GUID> properties;
    std::wstring text;
    VARTYPE valueType = VT_EMPTY;
    LONG value = 0;
};

struct CallLog {
    std::vector<ServiceCall> calls;
    HRESULT answer = S_OK;
};

// Records every call and answers with what the test asks for.
class RecordingService : public IAccPropService {
public:
    explicit RecordingService(std::shared_ptr<CallLog> log) : log(std::move(log)) {}

    HRESULT setHwndPropStr(HWND window, DWORD objectId, DWORD childId, const GUID& property,
                           const wchar_t* value) override {
        log->calls.push_back({"SetHwndPropStr", window, objectId, childId, {property}, value, VT_EMPTY, 0});
        return log->answer;
    }
    HRESULT setHwndProp(HWND window, DWORD objectId, DWORD childId, const GUID& property,
                        const VARIANT& value) override {
        log->calls.push_back({"SetHwndProp", window, objectId, childId, {property}, L"", value.vt, value.lVal});
        return log->answer;
    }
    HRESULT clearHwndProps(HWND window, DWORD objectId, DWORD childId, const GUID* properties, int count) override {
        log->calls.push_back(
            {"ClearHwndProps", window, objectId, childId, std::vector<GUID>(properties, properties + count), L""});
        return log->answer;
    }

private:
    std::shared_ptr<CallLog> log;
};

class ScreenReaderHelperTest : public uitest::ControlTest {
protected:
    std::unique_ptr<ScreenReaderHelper> makeHelper() {
        return std::make_unique<ScreenReaderHelper>(std::make_unique<RecordingService>(log));
    }

    std::vector<ServiceCall> callsNamed(const std::string& name) const {
        std::vector<ServiceCall> found;
        for (const ServiceCall& call : log->calls) {
            if (call.name == name) {
                found.push_back(call);
            }
        }
        return found;
    }

    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    const HWND button = reinterpret_cast<HWND>(0x1010);
    const HWND dialog = reinterpret_cast<HWND>(0x2020);
};

TEST_F(ScreenReaderHelperTest, RepeatedPropertyCallsTheServiceOnce) {
    auto helper = makeHelper();
    helper->setLocalizedControlType(button, L"button");
    helper->setLocalizedControlType(button, L"button");
    helper->setLiveSetting(dialog, ScreenReaderHelper::LiveSetting::Assertive);
    helper->setLiveSetting(dialog, ScreenReaderHelper::LiveSetting::Assertive);
    ASSERT_EQ(log->calls.size(), 2u);

    const ServiceCall& type = log->calls[0];
    EXPECT_EQ(type.name, "SetHwndPropStr");
    EXPECT_EQ(type.window, button);
    EXPECT_EQ(type.objectId, static_cast<DWORD>(OBJID_CLIENT));
    EXPECT_EQ(type.childId, static_cast<DWORD>(CHILDID_SELF));
    EXPECT_TRUE(type.properties.front() == localizedControlType);
    EXPECT_EQ(type.text, L"button");

    const ServiceCall& live = log->calls[1];
    EXPECT_EQ(live.name, "SetHwndProp");
    EXPECT_TRUE(live.properties.front() == liveSetting);
    EXPECT_EQ(live.valueType, VT_I4);
    EXPECT_EQ(live.value, 2);
}

TEST_F(ScreenReaderHelperTest, BothPropertiesOfOneWindowAreClearedInOneCall) {
    auto helper = makeHelper();
    helper->setLocalizedControlType(button, L"button");
    helper->setLiveSetting(button, ScreenReaderHelper::LiveSetting::Assertive);
    helper->setLocalizedControlType(dialog, L"");
    helper.reset();

    const auto clears = callsNamed("ClearHwndProps");
    ASSERT_EQ(clears.size(), 2u);
    const auto forButton = clears[0].window == button ? clears[0] : clears[1];
    const auto forDialog = clears[0].window == button ? clears[1] : clears[0];
    ASSERT_EQ(forButton.window, button);
    ASSERT_EQ(forButton.properties.size(), 2u);
    EXPECT_TRUE(forButton.properties[0] == localizedControlType);
    EXPECT_TRUE(forButton.properties[1] == liveSetting);
    EXPECT_EQ(forDialog.window, dialog);
    ASSERT_EQ(forDialog.properties.size(), 1u);
    EXPECT_TRUE(forDialog.properties[0] == localizedControlType);
}

struct LiveSettingCase {
    const char* name;
    ScreenReaderHelper::LiveSetting setting;
    LONG expected;
};

class ScreenReaderLiveSettings : public ScreenReaderHelperTest,
                                 public ::testing::WithParamInterface<LiveSettingCase> {};

TEST_P(ScreenReaderLiveSettings, ReachTheServiceAsUiAutomationNumbersThem) {
    auto helper = makeHelper();
    helper->setLiveSetting(button, GetParam().setting);
    ASSERT_EQ(log->calls.size(), 1u);
    EXPECT_TRUE(log->calls[0].properties.front() == liveSetting);
    EXPECT_EQ(log->calls[0].valueType, VT_I4);
    EXPECT_EQ(log->calls[0].value, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, ScreenReaderLiveSettings,
                         ::testing::Values(LiveSettingCase{"Polite", ScreenReaderHelper::LiveSetting::Polite, 1},
                                           LiveSettingCase{"Assertive", ScreenReaderHelper::LiveSetting::Assertive, 2}),
                         [](const ::testing::TestParamInfo<LiveSettingCase>& info) { return info.param.name; });

TEST_F(ScreenReaderHelperTest, RoleIsSetOnceAndTheValueEveryTime) {
    auto helper = makeHelper();
    helper->setRole(button, ROLE_SYSTEM_PROGRESSBAR);
    helper->setRole(button, ROLE_SYSTEM_PROGRESSBAR);
    helper->setValue(button, L"40%");
    helper->setValue(button, L"60%");
    ASSERT_EQ(log->calls.size(), 3u);
    EXPECT_TRUE(log->calls[0].properties.front() == roleProperty);
    EXPECT_EQ(log->calls[0].valueType, VT_I4);
    EXPECT_EQ(log->calls[0].value, ROLE_SYSTEM_PROGRESSBAR);
    EXPECT_TRUE(log->calls[1].properties.front() == valueProperty);
    EXPECT_EQ(log->calls[1].text, L"40%");
    EXPECT_EQ(log->calls[2].text, L"60%");

    helper.reset();
    const auto clears = callsNamed("ClearHwndProps");
    ASSERT_EQ(clears.size(), 1u);
    ASSERT_EQ(clears[0].properties.size(), 2u) << "each property cleared once";
    EXPECT_TRUE(clears[0].properties[0] == roleProperty);
    EXPECT_TRUE(clears[0].properties[1] == valueProperty);
}

TEST_F(ScreenReaderHelperTest, AValueRefusedAtEveryStepIsLoggedOnce) {
    log->answer = E_NOTIMPL;
    auto helper = makeHelper();
    for (const wchar_t* value : {L"20%", L"40%", L"60%"}) {
        helper->setValue(button, value);
    }
    EXPECT_EQ(log->calls.size(), 3u);
    EXPECT_EQ(uitest::loggedMessages(RootLoggerLevel::Error),
              std::vector<std::string>{"Could not set Value property for ScreenReaderHelper!"});
}

TEST_F(ScreenReaderHelperTest, EmptyControlTypeIsPassedOn) {
    auto helper = makeHelper();
    helper->setLocalizedControlType(dialog, L"");
    ASSERT_EQ(log->calls.size(), 1u);
    EXPECT_EQ(log->calls[0].text, L"");
}

TEST_F(ScreenReaderHelperTest, FailingServiceIsLoggedAndNotRemembered) {
    log->answer = E_NOTIMPL;
    auto helper = makeHelper();
    helper->setLocalizedControlType(button, L"button");
    helper->setLiveSetting(button, ScreenReaderHelper::LiveSetting::Assertive);
    // Not remembered, so the next request asks the service again.
    helper->setLocalizedControlType(button, L"button");
    EXPECT_EQ(log->calls.size(), 3u);
    helper.reset();
    EXPECT_TRUE(callsNamed("ClearHwndProps").empty());
    EXPECT_EQ(uitest::loggedMessages(RootLoggerLevel::Error),
              (std::vector<std::string>{"Could not set LocalizedControlType property for ScreenReaderHelper!",
                                        "Could not set LiveDescription property for ScreenReaderHelper!",
                                        "Could not set LocalizedControlType property for ScreenReaderHelper!"}));
}

TEST_F(ScreenReaderHelperTest, FailingClearIsLoggedAndTheOthersStillCleared) {
    auto helper = makeHelper();
    helper->setLocalizedControlType(button, L"button");
    helper->setLocalizedControlType(dialog, L"");
    log->answer = E_FAIL;
    helper.reset();
    EXPECT_EQ(callsNamed("ClearHwndProps").size(), 2u);
    EXPECT_EQ(uitest::loggedMessages(RootLoggerLevel::Error),
              (std::vector<std::string>{"Could not clear ScreenReaderHelper handler properties!",
                                        "Could not clear ScreenReaderHelper handler properties!"}));
}

TEST_F(ScreenReaderHelperTest, WithoutServiceEveryCallDoesNothing) {
    auto helper = std::make_unique<ScreenReaderHelper>(nullptr);
    helper->setLocalizedControlType(button, L"button");
    helper->setLiveSetting(button, ScreenReaderHelper::LiveSetting::Assertive);
    helper.reset();
    EXPECT_EQ(uitest::loggedMessages(RootLoggerLevel::Error),
              std::vector<std::string>{"Could not get AccPropService instance for ScreenReaderHelper!"});
}

TEST_F(ScreenReaderHelperTest, SystemServiceOfThisPlatformRefusesAndIsLogged) {
    // Wine creates the service but answers E_NOTIMPL to every annotation.
    auto helper = std::make_unique<ScreenReaderHelper>();
    helper->setLocalizedControlType(host->hwnd(), L"button");
    helper.reset();
    const auto errors = uitest::loggedMessages(RootLoggerLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0] == "Could not set LocalizedControlType property for ScreenReaderHelper!" ||
                errors[0] == "Could not get AccPropService instance for ScreenReaderHelper!")
        << errors[0];
}

}  // namespace
