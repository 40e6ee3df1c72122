/*
 * Runs the file logger against real files in a temporary folder and checks what ends up on disk.
 * The cases cover batching, rotation into a second slice, files left by an earlier run, files that
 * cannot be opened, renamed or written, and closing and restarting. A typical test creates a
 * logger through the shared fixture, logs lines, calls flushLog or endOfBatch because lines wait
 * in a buffer until then, and reads the file back. Failure cases block the file with a folder, an
 * open handle or a link, and several capture stderr to check the message or keep it out of the
 * output.
 */
#include "logging/BaseFileLogger.h"

#include "FileUtils/FileUtils.h"
#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using ember::CaptureStdOut;
using testing_support::pathExists;
using testing_support::readTextFile;
using testing_support::writeTextFile;

constexpr const char* kHeaderTitle = "... Talvo session info header ...";

// Cuts text at each line end. A final line end adds no empty entry, while an unfinished last line
// is kept: "a\r\n\r\nb" gives "a", "" and "b", and empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text, const std::string& lineEnd = "\r\n") {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(lineEnd, start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + lineEnd.size();
    }
    return lines;
}

// Puts a CR before every LF, even one that already has it, so the input must hold bare LFs; the
// rotation test strips the CRs first.
std::string withCrLf(const std::string& text) {
    std::string converted;
    for (char c : text) {
        if (c == '\n') {
            converted += '\r';
        }
        converted += c;
    }
    return converted;
}

std::string withoutCr(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// About 100 bytes a line, numbered so that order and loss can be checked.
std::string numberedLine(int number) {
    std::string line = "line " + std::to_string(number) + " ";
    line.resize(98, 'x');
    return line;
}

// Gives each test its own folder and two ways to name files in it: file() in the narrow form that
// the logger's messages use, widePath() for Windows calls. Loggers held in a test's local
// variables are released before the folder member is destroyed.
class BaseFileLoggerTest : public testing::Test {
protected:
    std::string file(const char* name) const { return folderText + "\\" + name; }
    std::wstring widePath(const char* name) const { return folder.child(toWide(name)); }
    std::string contentOf(const char* name) const { return readTextFile(widePath(name)); }

    // The defaults suit tests that write little. A limit of 1 makes a slice small enough to
    // rotate, keepLastRun chooses between setting the earlier log aside and continuing it, and
    // bufferWhileUnavailable decides whether lines logged while the file cannot be opened are kept
    // for later.
    std::shared_ptr<ember::BaseFileLogger> create(std::uint64_t sizeLimit = 100, bool keepLastRun = true,
                                                  bool bufferWhileUnavailable = false) {
        return ember::createFileLogger(folderText, sizeLimit, fileUtils, CaptureStdOut::StdOutConfig::Keep,
                                       keepLastRun, bufferWhileUnavailable);
    }

    static void write(ember::BaseFileLogger& logger, int first, int last) {
        for (int number = first; number < last; ++number) {
            logger.log(numberedLine(number), {});
        }
    }

    testing_support::TempFolder folder;
    // Must stay below folder: members are initialised in declaration order and this one reads the
    // folder's path.
    std::string folderText = toNarrow(folder.path());
    std::shared_ptr<IFileUtils> fileUtils = std::make_shared<FileUtils>();
};

TEST_F(BaseFileLoggerTest, WritesTextLinesWithCrLfThatOthersCanReadMeanwhile) {
    auto logger = create();
    logger->log("alpha", {});
    logger->log("beta", {});
    logger->flushLog();
    EXPECT_EQ(contentOf("current_log.txt"), "alpha\r\nbeta\r\n");
    // Succeeds only if the logger's own handle lets others read. The reader in turn has to share
    // writing, because the logger still has the file open for that.
    common::UniqueHandle reader(CreateFileW(widePath("current_log.txt").c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(reader.isValid());
}

TEST_F(BaseFileLoggerTest, LinesWaitInTheBufferUntilTheirBatchEnds) {
    auto logger = create();
    for (int number = 0; number < 3; ++number) {
        logger->log("line " + std::to_string(number), {});
    }
    EXPECT_EQ(contentOf("current_log.txt"), "");
    logger->endOfBatch();
    EXPECT_EQ(contentOf("current_log.txt"), "line 0\r\nline 1\r\nline 2\r\n");
}

TEST_F(BaseFileLoggerTest, RotatesAtTheSizeLimitAndWritesTheHeaderOnlyOnce) {
    auto logger = create(1);  // 500,000 bytes a slice
    write(*logger, 0, 6000);
    logger->flushLog();

    ASSERT_TRUE(pathExists(widePath("current_log1.txt")));
    const std::string firstSlice = contentOf("current_log1.txt");
    // The cut falls between lines, so the slice may miss the limit by a line or so; 200 bytes
    // allow for two.
    EXPECT_LE(firstSlice.size(), 500000u + 200u);
    EXPECT_GT(firstSlice.size(), 500000u - 200u);
    std::vector<std::string> lines = splitLines(firstSlice);
    const std::vector<std::string> rest = splitLines(contentOf("current_log.txt"));
    // Remembered because the second rotation below moves this slice to current_log1.txt, where it
    // must still begin with the same line.
    const std::string firstLineOfSecondSlice = rest.front();
    lines.insert(lines.end(), rest.begin(), rest.end());
    ASSERT_EQ(lines.size(), 6000u);
    for (int number = 0; number < 6000; ++number) {
        ASSERT_EQ(lines[number], numberedLine(number));
    }

    const std::string header = contentOf("current_log_header.txt");
    const std::string sessionStart = withCrLf(withoutCr(firstSlice).substr(0, 80003));
    EXPECT_EQ(header, std::string(kHeaderTitle) + "\r\n\r\n" + sessionStart);

    // A second rotation replaces the older slice and leaves the header alone.
    write(*logger, 6000, 12000);
    logger->flushLog();
    EXPECT_EQ(contentOf("current_log_header.txt"), header);
    const std::vector<std::string> secondSlice = splitLines(contentOf("current_log1.txt"));
    EXPECT_EQ(secondSlice.front(), firstLineOfSecondSlice);
    const std::vector<std::string> newest = splitLines(contentOf("current_log.txt"));
    // The first slice is gone from disk by now, so its text read earlier is used. The three parts
    // together must hold all 12,000 lines, which shows that neither rotation lost one.
    EXPECT_EQ(secondSlice.size() + newest.size() + splitLines(firstSlice).size(), 12000u);
    EXPECT_EQ(newest.back(), numberedLine(11999));
}

// One start of the logger: the files an earlier run left, written before the logger is created,
// and what the folder must hold afterwards.
struct PreviousRunCase {
    const char* description;
    std::vector<std::pair<const char*, const char*>> filesBefore;
    std::vector<std::pair<const char*, const char*>> filesAfter;  // content null: the file is gone
};

class KeepLastRunTest : public BaseFileLoggerTest, public testing::WithParamInterface<PreviousRunCase> {};

TEST_P(KeepLastRunTest, PreviousRunFilesReplaceTheRunBefore) {
    for (const auto& [name, content] : GetParam().filesBefore) {
        writeTextFile(widePath(name), content);
    }
    auto logger = create();
    for (const auto& [name, content] : GetParam().filesAfter) {
        // Tested first because a std::string must not be compared with a null pointer.
        if (content == nullptr) {
            EXPECT_FALSE(pathExists(widePath(name))) << name;
        } else {
            EXPECT_EQ(contentOf(name), content) << name;
        }
    }
}

// run2 is the run that just ended and run1 the one before it. The second case has no run2 slice or
// header, yet the run1 ones must go too, or last_run files of two different runs would stand side
// by side.
INSTANTIATE_TEST_SUITE_P(
    Runs, KeepLastRunTest,
    testing::Values(
        PreviousRunCase{"after a run that rotated",
                        {{"current_log.txt", "run2 current"},
                         {"current_log1.txt", "run2 slice"},
                         {"current_log_header.txt", "run2 header"},
                         {"cout_current_log.txt", "run2 cout"},
                         {"cout_prev_log.txt", "run2 cout prev"},
                         {"last_run_current_log.txt", "run1 current"},
                         {"last_run_current_log1.txt", "run1 slice"},
                         {"last_run_current_log_header.txt", "run1 header"}},
                        {{"last_run_current_log.txt", "run2 current"},
                         {"last_run_current_log1.txt", "run2 slice"},
                         {"last_run_current_log_header.txt", "run2 header"},
                         {"cout_last_run_current_log.txt", "run2 cout"},
                         {"cout_last_run_prev_log.txt", "run2 cout prev"},
                         {"current_log.txt", ""},
                         {"current_log1.txt", nullptr},
                         {"current_log_header.txt", nullptr}}},
        PreviousRunCase{"after a run that never rotated",
                        {{"current_log.txt", "run2 current"},
                         {"last_run_current_log.txt", "run1 current"},
                         {"last_run_current_log1.txt", "run1 slice"},
                         {"last_run_current_log_header.txt", "run1 header"}},
                        {{"last_run_current_log.txt", "run2 current"},
                         {"last_run_current_log1.txt", nullptr},
                         {"last_run_current_log_header.txt", nullptr},
                         {"current_log.txt", ""}}}));

// An earlier run that has not let go of its log: opened as the C library opens it, shared for
// reading and writing but not for deletion, so the file can be neither moved nor removed.
struct PreviousLogHeldOpenCase {
    const char* description;
    // The earlier run closes its file before this retry; 0: never.
    int releasedBeforeRetry;
    const char* warningPart;
};

class PreviousLogHeldOpenTest : public BaseFileLoggerTest,
                                public testing::WithParamInterface<PreviousLogHeldOpenCase> {};

TEST_P(PreviousLogHeldOpenTest, TheEarlierRunsLinesAreKeptAndTheNewLogSaysHow) {
    writeTextFile(widePath("current_log.txt"), "earlier run\r\n");
    common::UniqueHandle holder(CreateFileW(widePath("current_log.txt").c_str(), GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder.isValid());
    // Built directly, because create() returns a logger that has already started and the retry
    // hook has to be in place before startLogging looks at the earlier log.
    auto logger = std::make_shared<ember::BaseFileLogger>(folderText, 100, fileUtils, false);
    int retries = 0;
    // The callback runs at each retry, up to 3. With releasedBeforeRetry 2 the second call closes
    // the holder, hence "after 2 retries" in the expected warning; with 0 the comparison never
    // holds, as the counter is at least 1 by then.
    logger->setPreviousLogRetry(3, [&] {
        if (++retries == GetParam().releasedBeforeRetry) {
            holder.reset();
        }
    });
    logger->startLogging(CaptureStdOut::StdOutConfig::Keep, true);
    logger->log("this run", {});
    logger->flushLog();

    EXPECT_EQ(contentOf("last_run_current_log.txt"), "earlier run\r\n");
    const std::vector<std::string> lines = splitLines(contentOf("current_log.txt"));
    // One warning and one new line: the earlier run's text must be out of current_log.txt even
    // where the file was held and could only be copied.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("<Warn> "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(GetParam().warningPart), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "this run");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PreviousLogHeldOpenTest,
    testing::Values(PreviousLogHeldOpenCase{"let go during the retries", 2,
                                            "was still open; moved it to last_run_current_log.txt after 2 retries"},
                    PreviousLogHeldOpenCase{"held throughout", 0,
                                            "still open after 3 retries; kept a copy of its lines as "
                                            "last_run_current_log.txt"}),
    [](const testing::TestParamInfo<PreviousLogHeldOpenCase>& info) {
        // Test names allow only letters, digits and underscores, so the descriptions with their
        // spaces cannot serve.
        return info.param.releasedBeforeRetry == 0 ? std::string("HeldThroughout") : std::string("LetGo");
    });

// Another instance that is refused while this one runs appends its line to this log; the
// running logger's next lines come after it instead of over it.
TEST_F(BaseFileLoggerTest, ALineAppendedByAnotherWriterIsNotOverwritten) {
    auto logger = create(100000);
    logger->log("first", {});
    logger->flushLog();
    {
        // FILE_APPEND_DATA without FILE_WRITE_DATA makes the system place each write at the end of
        // the file.
        common::UniqueHandle other(CreateFileW(widePath("current_log.txt").c_str(), FILE_APPEND_DATA,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(other.isValid());
        const std::string line = "refused start\r\n";
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(other.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr));
    }
    // The logger's own output so far ends at byte 7, after "first" and its CR LF. Writing on from
    // there would cover the other line, so it has to write at the file's real end.
    logger->log("second", {});
    logger->flushLog();
    EXPECT_EQ(contentOf("current_log.txt"), "first\r\nrefused start\r\nsecond\r\n");
}

TEST_F(BaseFileLoggerTest, WithoutKeepLastRunTheFileIsContinued) {
    writeTextFile(widePath("current_log.txt"), "earlier\r\n");
    auto logger = create(100, false);
    logger->log("later", {});
    logger->flushLog();
    EXPECT_EQ(contentOf("current_log.txt"), "earlier\r\nlater\r\n");
    EXPECT_FALSE(pathExists(widePath("last_run_current_log.txt")));
}

TEST_F(BaseFileLoggerTest, UnopenableFileIsReportedAndBufferedLinesAreWrittenOnceItOpens) {
    // A folder of the same name makes every attempt to open the file fail until it is removed.
    CreateDirectoryW(widePath("current_log.txt").c_str(), nullptr);
    testing::internal::CaptureStderr();
    auto logger = create(100, false, true);
    const std::string errorText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(withoutCr(errorText), "Failed to open log file at :" + file("current_log.txt") + "\n");

    for (const char* line : {"one", "two", "three"}) {
        logger->log(line, {});
    }
    RemoveDirectoryW(widePath("current_log.txt").c_str());
    // Opens the file and brings out the three waiting lines, which must come before "four".
    logger->retryOpen();
    logger->log("four", {});
    logger->flushLog();
    EXPECT_EQ(contentOf("current_log.txt"), "one\r\ntwo\r\nthree\r\nfour\r\n");
}

TEST_F(BaseFileLoggerTest, BufferKeepsTheNewestFiveThousandLines) {
    CreateDirectoryW(widePath("current_log.txt").c_str(), nullptr);
    testing::internal::CaptureStderr();
    auto logger = create(100, false, true);
    testing::internal::GetCapturedStderr();
    for (int number = 0; number < 5002; ++number) {
        logger->log(std::to_string(number), {});
    }
    RemoveDirectoryW(widePath("current_log.txt").c_str());
    logger->retryOpen();
    logger->flushLog();
    const std::vector<std::string> lines = splitLines(contentOf("current_log.txt"));
    ASSERT_EQ(lines.size(), 5000u);
    EXPECT_EQ(lines.front(), "2");
    EXPECT_EQ(lines.back(), "5001");
}

TEST_F(BaseFileLoggerTest, UnopenableFileWithoutBufferingReportsOnceAndGoesOn) {
    CreateDirectoryW(widePath("current_log.txt").c_str(), nullptr);
    testing::internal::CaptureStderr();
    auto logger = create(100, false, false);
    logger->log("lost", {});
    logger->flushLog();
    logger->retryOpen();
    const std::string errorText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(withoutCr(errorText), "Failed to open log file at :" + file("current_log.txt") + "\n");
    EXPECT_TRUE(pathExists(widePath("current_log.txt")));
}

TEST_F(BaseFileLoggerTest, FailedRenameAtRotationIsReportedAndTheFileStartsAgain) {
    // Started before the blocking folder exists, because a start with keepLastRun also deals with
    // whatever is called current_log1.txt.
    auto logger = create(1);
    // A folder in the slice's place can be neither removed as a file nor replaced by a rename.
    writeTextFile(widePath("current_log1.txt\\blocker.txt"), "x");
    testing::internal::CaptureStderr();
    write(*logger, 0, 6000);
    logger->flushLog();
    const std::string errorText = withoutCr(testing::internal::GetCapturedStderr());

    const std::string expectedStart = "Failed to rename log file. Could not rename '" + file("current_log.txt") +
                                      "' to '" + file("current_log1.txt") + "'.  errno was ";
    EXPECT_EQ(errorText.substr(0, expectedStart.size()), expectedStart);
    ASSERT_GE(errorText.size(), 2u);
    EXPECT_EQ(errorText.substr(errorText.size() - 2), "\n\n");
    const std::vector<std::string> lines = splitLines(contentOf("current_log.txt"));
    ASSERT_FALSE(lines.empty());
    EXPECT_LT(lines.size(), 6000u);
    EXPECT_EQ(lines.back(), numberedLine(5999));
    // The file was restarted at the failed rotation, so its earlier lines are gone but the rest
    // has no gap: with 1000 lines left, the first must be number 5000.
    EXPECT_EQ(lines.front(), numberedLine(6000 - static_cast<int>(lines.size())));
}

TEST_F(BaseFileLoggerTest, LogFilePathsNameBothSlices) {
    auto logger = create();
    EXPECT_EQ(logger->getLogFilePaths(), file("current_log.txt") + ";" + file("current_log1.txt"));
}

TEST_F(BaseFileLoggerTest, ClearLogsRemovesEveryLogFileAndStartsEmpty) {
    const std::vector<const char*> names = {"last_run_current_log.txt", "last_run_current_log1.txt", "current_log1.txt",
                                            "last_run_current_log_header.txt", "current_log_header.txt",
                                            "last_run_prev_log.txt", "prev_log.txt", "cout_last_run_current_log.txt",
                                            "cout_last_run_prev_log.txt", "cout_current_log.txt", "cout_prev_log.txt"};
    auto logger = create(100, false);
    logger->log("before", {});
    for (const char* name : names) {
        writeTextFile(widePath(name), "old");
    }
    logger->clearLogs();
    for (const char* name : names) {
        EXPECT_FALSE(pathExists(widePath(name))) << name;
    }
    EXPECT_EQ(contentOf("current_log.txt"), "");
}

}  // namespace

namespace {

// The real file service, except that the first rename (the rotation's) also takes the whole
// log folder away, as when a user deletes it while the log is between two slices.
class FolderVanishingFileUtils : public FileUtils {
public:
    explicit FolderVanishingFileUtils(std::wstring folder) : folder_(std::move(folder)) {}

    RenameResult renameWithMessage(const std::string& from, const std::string& to) override {
        RenameResult result = FileUtils::renameWithMessage(from, to);
        // Only once: a later rename must not delete the folder the test has brought back.
        if (!vanished_) {
            vanished_ = true;
            testing_support::removeTreeForTest(folder_);
        }
        return result;
    }

private:
    std::wstring folder_;
    bool vanished_ = false;
};

TEST_F(BaseFileLoggerTest, LogFolderThatVanishesAtARotationIsWrittenAgainOnceItComesBack) {
    auto vanishing = std::make_shared<FolderVanishingFileUtils>(folder.path());
    auto logger = ember::createFileLogger(folderText, 1, vanishing, CaptureStdOut::StdOutConfig::Keep, true, false);
    testing::internal::CaptureStderr();
    write(*logger, 0, 6000);  // past 500,000 bytes: one rotation
    logger->flushLog();
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(pathExists(folder.path()));

    testing_support::createFolders(folder.path());
    Sleep(1100);  // reopening is tried at most once a second
    // retryOpen is not called, so the reopening has to come from ordinary logging.
    logger->log("after the folder came back", {});
    logger->flushLog();
    EXPECT_NE(contentOf("current_log.txt").find("after the folder came back\r\n"), std::string::npos);
}

}  // namespace

#include "AsyncQueue/AsyncQueue.h"
#include "logging/RootLogger.h"

namespace {

TEST_F(BaseFileLoggerTest, RecordIsOnDiskOnceTheLoggingThreadIsIdle) {
    ember::RootLogger root(std::make_shared<AsyncQueue>("FlushRootLogger", false));
    root.registerLogger(create());
    root.log("idle now", ember::RootLoggerLevel::Info, 1, "Idle", "Idle::run", "");
    // The test neither flushes nor ends a batch; the line has to be in the file by the time drain
    // returns.
    ASSERT_TRUE(root.drain(std::chrono::seconds(20)));
    EXPECT_NE(contentOf("current_log.txt").find(":idle now\r\n"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(BaseFileLoggerTest, LinesStillBufferedWhenTheLoggerIsDestroyedReachTheFileIntact) {
    auto logger = create();
    std::string expected;
    for (int number = 0; number < 20; ++number) {
        logger->log(numberedLine(number), {});
        expected += numberedLine(number) + "\r\n";
    }
    // No flush has happened, so the 20 lines, 2,000 bytes in all, reach the file only if
    // destruction writes them.
    logger.reset();
    EXPECT_EQ(contentOf("current_log.txt"), expected);
}

// The flag is bufferWhileUnavailable: lines logged after closeLog must be dropped even by a logger
// that otherwise keeps lines for a file it cannot open.
class ClosedLogTest : public BaseFileLoggerTest, public testing::WithParamInterface<bool> {};

// Once closed, a newer copy of the program may take the file over: nothing may open it again
// until the owner starts logging again.
TEST_P(ClosedLogTest, StaysClosedUntilLoggingIsStartedAgain) {
    auto logger = create(100, false, GetParam());
    logger->log("before", {});
    logger->closeLog();
    logger->log("just after closing", {});
    logger->endOfBatch();
    Sleep(1100);  // past the interval after which a failed file is tried again
    logger->log("a second later", {});
    logger->endOfBatch();
    logger->flushLog();
    {
        // Share mode 0 asks for exclusive access, which Windows refuses while another handle has
        // the file open for reading or writing, so success shows that the logger let go. The
        // handle closes with this block, before logging starts again.
        common::UniqueHandle takenOver(CreateFileW(widePath("current_log.txt").c_str(), GENERIC_READ | GENERIC_WRITE,
                                                   0, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_TRUE(takenOver.isValid());
    }
    EXPECT_EQ(contentOf("current_log.txt"), "before\r\n");

    // keepLastRun is false, so the file goes on after "before", without the two lines logged while
    // it was closed.
    logger->startLogging(CaptureStdOut::StdOutConfig::Keep, false);
    logger->log("started again", {});
    logger->flushLog();
    EXPECT_EQ(contentOf("current_log.txt"), "before\r\nstarted again\r\n");
}

INSTANTIATE_TEST_SUITE_P(Buffering, ClosedLogTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "BufferingWhileUnavailable" : "NotBuffering");
                         });

// Runs a Unix command in `folder` (Wine starts Unix programs through CreateProcessW, and their
// handles cannot be waited on), then waits until `done` holds.
template <typename Condition>
void runUnixCommand(const std::wstring& folder, const wchar_t* program, std::wstring commandLine, Condition done) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // commandLine is taken by value because CreateProcessW may write into the buffer. A failed
    // check here leaves only this function, and the calling test goes on.
    ASSERT_TRUE(CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                               &startup, &process));
    common::UniqueHandle processHandle(process.hProcess);
    common::UniqueHandle threadHandle(process.hThread);
    // At most 400 waits of 50 ms, about 20 seconds; the check after the loop decides whether the
    // command worked in time.
    for (int attempt = 0; attempt < 400 && !done(); ++attempt) {
        Sleep(50);
    }
    ASSERT_TRUE(done());
}

// Seen in its folder's listing: Wine reports no attributes for a link to a device.
bool isListed(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(search);
    return true;
}

// "current_log.txt" as a link to a device that takes no bytes: the file opens, every write fails.
void makeLogFileRefuseWrites(const std::wstring& folder) {
    const std::wstring link = folder + L"\\current_log.txt";
    runUnixCommand(folder, L"Z:\\bin\\ln", L"ln -s /dev/full current_log.txt",
                   [&link] { return isListed(link); });
}

// Removes the link itself, never its target.
void letLogFileTakeWrites(const std::wstring& folder) {
    const std::wstring link = folder + L"\\current_log.txt";
    runUnixCommand(folder, L"Z:\\bin\\rm", L"rm current_log.txt", [&link] { return !isListed(link); });
}

struct WriteFailureCase {
    const char* name;
    // Whether the file had first failed to open, and a retry opened it.
    bool afterASuccessfulRetry;
};

// Reaches a refusing file by two routes, so that recovery is checked both when the first open
// worked and when it took a retry.
class BufferedWriteFailureTest : public BaseFileLoggerTest, public testing::WithParamInterface<WriteFailureCase> {
protected:
    // A logger writing to a file that refuses writes.
    std::shared_ptr<ember::BaseFileLogger> startOnARefusingFile() {
        if (!GetParam().afterASuccessfulRetry) {
            makeLogFileRefuseWrites(folder.path());
            return create(100, false, true);
        }
        CreateDirectoryW(widePath("current_log.txt").c_str(), nullptr);
        auto logger = create(100, false, true);
        // The folder has to go first: ln given an existing folder as its target would put the link
        // inside it.
        RemoveDirectoryW(widePath("current_log.txt").c_str());
        makeLogFileRefuseWrites(folder.path());
        logger->retryOpen();
        return logger;
    }
};

TEST_P(BufferedWriteFailureTest, LogResumesOnceTheFileTakesWritesAgain) {
    testing::internal::CaptureStderr();
    auto logger = startOnARefusingFile();
    logger->log("lost with the failed write", {});
    // Here the write fails and takes this line with it; the next one is logged after the failure
    // is known and waits in the buffer.
    logger->endOfBatch();
    logger->log("kept while the file fails", {});
    letLogFileTakeWrites(folder.path());
    // The link is gone by now, so this creates an ordinary file and writes the waiting line before
    // the next one.
    logger->retryOpen();
    logger->log("after recovery", {});
    logger->flushLog();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(contentOf("current_log.txt"), "kept while the file fails\r\nafter recovery\r\n");
}

INSTANTIATE_TEST_SUITE_P(Starts, BufferedWriteFailureTest,
                         testing::Values(WriteFailureCase{"AfterAGoodOpen", false},
                                         WriteFailureCase{"AfterASuccessfulRetry", true}),
                         [](const testing::TestParamInfo<WriteFailureCase>& info) { return std::string(info.param.name); });

}  // namespace
