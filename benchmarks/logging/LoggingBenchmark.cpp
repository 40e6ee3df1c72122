// Prints what a log statement costs its caller and how fast lines reach the file, as ratios
// measured in this one run. Nothing here asserts a time.

#include "FileUtils/FileUtils.h"
#include "common/StringUtils.h"
#include "logging/BaseFileLogger.h"
#include "logging/Log.h"
#include "logging/RootLogger.h"
#include "tests/AsyncQueue/Event.h"
#include "tests/support/TempFolder.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <process.h>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double nanosecondsPer(Clock::duration elapsed, long long count) {
    return std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(count);
}

template <typename Body>
Clock::duration timed(Body body) {
    const auto start = Clock::now();
    body();
    return Clock::now() - start;
}

volatile int runtimeLevel = ember::RootLoggerLevel::Trace;
volatile bool runtimeFlag = false;
std::atomic<long long> messagesBuilt{0};

std::string expensiveMessage() {
    ++messagesBuilt;
    return std::string(200, 'x');
}

// A sink that holds the logging thread until released, to show that callers never wait for it.
class BlockingSink : public ember::ILogger {
public:
    void log(const std::string&, const ember::LogComponents&) override {
        if (!blocked_.exchange(true)) {
            entered.set();
            release.wait(std::chrono::minutes(5));
        }
    }
    testing_support::Event entered;
    testing_support::Event release;

private:
    std::atomic<bool> blocked_{false};
};

class CountingSink : public ember::ILogger {
public:
    void log(const std::string&, const ember::LogComponents&) override { ++lines; }
    std::atomic<long long> lines{0};
};

void measureRefusedCalls() {
    constexpr long long kCalls = 50000000;
    long long taken = 0;
    const auto branchOnly = timed([&] {
        for (long long i = 0; i < kCalls; ++i) {
            if (runtimeFlag) {
                ++taken;
            }
        }
    });
    const auto constantLevel = timed([&] {
        for (long long i = 0; i < kCalls; ++i) {
            if (runtimeFlag) {
                ++taken;
            }
            LOG_TRACE(expensiveMessage());
        }
    });
    const auto runtimeLevelCalls = timed([&] {
        for (long long i = 0; i < kCalls; ++i) {
            if (runtimeFlag) {
                ++taken;
            }
            EMBER_LOG(static_cast<ember::RootLoggerLevel::Level>(runtimeLevel), expensiveMessage());
        }
    });
    std::printf("Refused call (%lld calls, no message built: %s)\n", kCalls, messagesBuilt == 0 ? "yes" : "NO");
    std::printf("  loop with one branch only          %8.2f ns per pass\n", nanosecondsPer(branchOnly, kCalls));
    std::printf("  plus LOG_TRACE, constant level     %8.2f ns per pass  (ratio %.2f)\n",
                nanosecondsPer(constantLevel, kCalls), nanosecondsPer(constantLevel, kCalls) / nanosecondsPer(branchOnly, kCalls));
    std::printf("  plus refused statement, level read %8.2f ns per pass  (ratio %.2f)\n",
                nanosecondsPer(runtimeLevelCalls, kCalls),
                nanosecondsPer(runtimeLevelCalls, kCalls) / nanosecondsPer(branchOnly, kCalls));
}

// Times of single accepted calls, in nanoseconds; sorted when read.
class CallTimes {
public:
    explicit CallTimes(std::size_t expected) { times_.reserve(expected); }

    template <typename Body>
    void time(Body body) {
        const auto start = Clock::now();
        body();
        times_.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }

    void add(const CallTimes& other) { times_.insert(times_.end(), other.times_.begin(), other.times_.end()); }

    double median() {
        std::sort(times_.begin(), times_.end());
        return times_.empty() ? 0.0 : times_[times_.size() / 2];
    }
    double worst() const { return times_.empty() ? 0.0 : *std::max_element(times_.begin(), times_.end()); }
    std::size_t countOver(double nanoseconds) const {
        return static_cast<std::size_t>(
            std::count_if(times_.begin(), times_.end(), [nanoseconds](double time) { return time > nanoseconds; }));
    }

private:
    std::vector<double> times_;
};

void printCallTimes(const char* label, CallTimes& times) {
    const double median = times.median();
    std::printf("  %-34s median %8.0f ns  worst %10.0f ns  over 1 ms: %zu\n", label, median, times.worst(),
                times.countOver(1e6));
}

CallTimes timeSingleWriter(int calls) {
    CallTimes times(static_cast<std::size_t>(calls));
    for (int i = 0; i < calls; ++i) {
        times.time([i] { LOG_INFO("accepted record " << i); });
    }
    return times;
}


// The message and the call-site strings a log statement hands over, without the logger.
void makeCallStrings(int thread, int record) {
    std::ostringstream stream;
    stream << "timed record " << thread << " " << record;
    EMBER_SCRAMBLED_FUNCTION(scrambledFunction);
    EMBER_SCRAMBLED_FILE(scrambledFile);
    std::string function = ember::unscrambleSourceString(scrambledFunction.bytes, scrambledFunction.length);
    std::string file = ember::unscrambleSourceString(scrambledFile.bytes, scrambledFile.length);
    volatile std::size_t length = std::move(stream).str().size() + function.size() + file.size();
    (void)length;
}

template <typename Call>
CallTimes timeCalls(int threads, int callsPerThread, Call call) {
    std::vector<CallTimes> perThread(static_cast<std::size_t>(threads), CallTimes(static_cast<std::size_t>(callsPerThread)));
    std::vector<std::thread> timers;
    for (int thread = 0; thread < threads; ++thread) {
        timers.emplace_back([thread, callsPerThread, &call, &times = perThread[static_cast<std::size_t>(thread)]] {
            for (int record = 0; record < callsPerThread; ++record) {
                times.time([&] { call(thread, record); });
            }
        });
    }
    for (std::thread& timer : timers) {
        timer.join();
    }
    CallTimes all(static_cast<std::size_t>(threads) * static_cast<std::size_t>(callsPerThread));
    for (const CallTimes& times : perThread) {
        all.add(times);
    }
    return all;
}

// What the machine's scheduling alone adds to single calls, and what the strings alone cost.
CallTimes timeEmptyCalls(int threads, int callsPerThread) {
    return timeCalls(threads, callsPerThread, [](int, int) {});
}
CallTimes timeStringMaking(int threads, int callsPerThread) { return timeCalls(threads, callsPerThread, makeCallStrings); }

// `threads` writers at once, each call timed on its own.
CallTimes timeWriters(int threads, int callsPerThread) {
    return timeCalls(threads, callsPerThread, [](int thread, int record) { LOG_INFO("timed record " << thread << " " << record); });
}


void measureAcceptedCalls() {
    constexpr int kCalls = 20000;
    auto counting = std::make_shared<CountingSink>();
    ember::addLogger(counting, "");
    ember::drainLogQueue(std::chrono::seconds(60));

    const auto messageOnly = timed([&] {
        for (int i = 0; i < kCalls; ++i) {
            std::ostringstream stream;
            stream << "accepted record " << i;
            volatile std::size_t length = stream.str().size();
            (void)length;
        }
    });
    const auto freeWriter = timed([&] {
        for (int i = 0; i < kCalls; ++i) {
            LOG_INFO("accepted record " << i);
        }
    });
    ember::drainLogQueue(std::chrono::seconds(60));
    CallTimes freeTimes = timeSingleWriter(kCalls);
    ember::drainLogQueue(std::chrono::seconds(60));

    auto blocking = std::make_shared<BlockingSink>();
    ember::addLogger(blocking, "");
    LOG_INFO("holds the logging thread");
    blocking->entered.wait();
    const auto stuckWriter = timed([&] {
        for (int i = 0; i < kCalls; ++i) {
            LOG_INFO("accepted record " << i);
        }
    });
    CallTimes stuckTimes = timeSingleWriter(kCalls);
    blocking->release.set();
    ember::drainLogQueue(std::chrono::seconds(60));

    std::printf("Accepted call, caller side (%d calls)\n", kCalls);
    std::printf("  building the message alone         %8.0f ns per call\n", nanosecondsPer(messageOnly, kCalls));
    std::printf("  LOG_INFO, logging thread free      %8.0f ns per call  (ratio to message alone %.2f)\n",
                nanosecondsPer(freeWriter, kCalls), nanosecondsPer(freeWriter, kCalls) / nanosecondsPer(messageOnly, kCalls));
    std::printf("  LOG_INFO, logging thread stuck     %8.0f ns per call  (ratio to free writer %.2f)\n",
                nanosecondsPer(stuckWriter, kCalls), nanosecondsPer(stuckWriter, kCalls) / nanosecondsPer(freeWriter, kCalls));
    std::printf("Single accepted calls, one writer, each timed (%d calls)\n", kCalls);
    printCallTimes("logging thread free", freeTimes);
    printCallTimes("logging thread stuck", stuckTimes);
}

constexpr int kThreads = 4;
constexpr int kRecordsPerThread = 25000;
constexpr long long kLines = static_cast<long long>(kThreads) * kRecordsPerThread;

// The same lines, already formatted, written with the C library from one thread; `writeLine`
// writes one line into `file`.
template <typename WriteLine>
Clock::duration timeRawLines(const std::wstring& path, bool fullyBuffered, WriteLine writeLine) {
    return timed([&] {
        FILE* file = _wfopen(path.c_str(), L"w");
        if (fullyBuffered) {
            // The logger's own buffer is 64 KiB.
            std::setvbuf(file, nullptr, _IOFBF, 64 * 1024);
        }
        for (long long line = 0; line < kLines; ++line) {
            writeLine(file);
        }
        std::fclose(file);
    });
}

void measureThroughput() {
    testing_support::TempFolder folder;
    const std::string folderText = toNarrow(folder.path());
    auto fileLogger = ember::createFileLogger(folderText, 100, std::make_shared<FileUtils>(),
                                              ember::CaptureStdOut::StdOutConfig::Keep, true, false);
    ember::addLogger(fileLogger, folderText);
    const auto flushFile = [fileLogger] { fileLogger->flushLog(); };

    const auto logged = timed([&] {
        std::vector<std::thread> writers;
        for (int thread = 0; thread < kThreads; ++thread) {
            writers.emplace_back([thread] {
                for (int record = 0; record < kRecordsPerThread; ++record) {
                    LOG_INFO("throughput record " << thread << " " << record);
                }
            });
        }
        for (std::thread& writer : writers) {
            writer.join();
        }
        ember::drainLogQueue(std::chrono::minutes(5), flushFile);
    });

    const std::string sampleLine =
        "2024-03-05T14:07:09.123Z <Info> [4312:0x2a1c][]LoggingBenchmark.cpp:150 measureThroughput::throughput record 3 12345";
    const std::string sampleLineWithEnd = sampleLine + "\n";
    // Wine's C library flushes at every fputc of a line feed: one write() per line.
    const auto perLine = timeRawLines(folder.child(L"raw_per_line.txt"), false, [&](FILE* file) {
        std::fwrite(sampleLine.data(), 1, sampleLine.size(), file);
        std::fputc('\n', file);
    });
    const auto buffered = timeRawLines(folder.child(L"raw_buffered.txt"), true, [&](FILE* file) {
        std::fwrite(sampleLineWithEnd.data(), 1, sampleLineWithEnd.size(), file);
    });

    // What the call sites make before any logger is involved: the floor of the logger's rate.
    const auto messagesOnly = timed([] {
        std::vector<std::thread> builders;
        for (int thread = 0; thread < kThreads; ++thread) {
            builders.emplace_back([thread] {
                for (int record = 0; record < kRecordsPerThread; ++record) {
                    makeCallStrings(thread, record);
                }
            });
        }
        for (std::thread& builder : builders) {
            builder.join();
        }
    });
    CallTimes emptyTimes = timeEmptyCalls(kThreads, kRecordsPerThread);
    CallTimes stringTimes = timeStringMaking(kThreads, kRecordsPerThread);

    CallTimes freeTimes = timeWriters(kThreads, kRecordsPerThread);
    ember::drainLogQueue(std::chrono::minutes(5), flushFile);

    auto blocking = std::make_shared<BlockingSink>();
    ember::addLogger(blocking, "");
    LOG_INFO("holds the logging thread");
    blocking->entered.wait();
    CallTimes stuckTimes = timeWriters(kThreads, kRecordsPerThread);
    blocking->release.set();
    ember::drainLogQueue(std::chrono::minutes(5), flushFile);

    const double loggedRate = kLines / std::chrono::duration<double>(logged).count();
    const double perLineRate = kLines / std::chrono::duration<double>(perLine).count();
    const double bufferedRate = kLines / std::chrono::duration<double>(buffered).count();
    std::printf("Lines to the file (%lld lines)\n", kLines);
    std::printf("  %d threads through the logger      %10.0f lines/s\n", kThreads, loggedRate);
    std::printf("  buffered fwrite, one per line      %10.0f lines/s  (logger / buffered %.2f)\n", bufferedRate,
                loggedRate / bufferedRate);
    std::printf("  fwrite and fputc('\\n') per line    %10.0f lines/s  (logger / per line %.2f)\n", perLineRate,
                loggedRate / perLineRate);
    const double messagesRate = kLines / std::chrono::duration<double>(messagesOnly).count();
    std::printf("  %d threads making the calls' strings %9.0f lines/s  (strings alone / buffered %.2f)\n", kThreads,
                messagesRate, messagesRate / bufferedRate);
    std::printf("Single accepted calls, %d writers, each timed (%lld calls)\n", kThreads, kLines);
    printCallTimes("nothing at all (the timer alone)", emptyTimes);
    printCallTimes("the call's strings alone", stringTimes);
    printCallTimes("logging thread free", freeTimes);
    printCallTimes("logging thread stuck", stuckTimes);
    std::printf("logger / buffered fwrite: %.2f\n", loggedRate / bufferedRate);
    // The floor the call sites set: the logger's own work is what these two lines show.
    std::printf("logger / strings alone: %.2f\n", loggedRate / messagesRate);
    const std::size_t loggerSlowCalls = freeTimes.countOver(1e6);
    const std::size_t stringSlowCalls = stringTimes.countOver(1e6);
    std::printf("calls over 1 ms, logger / strings alone: %.2f (%zu / %zu)\n",
                static_cast<double>(loggerSlowCalls) / static_cast<double>(std::max<std::size_t>(stringSlowCalls, 1)),
                loggerSlowCalls, stringSlowCalls);
    std::printf("worst single call: %.0f us\n", std::max(freeTimes.worst(), stuckTimes.worst()) / 1000.0);
}

struct BenchmarkCase {
    const char* name;
    void (*run)();
};

constexpr BenchmarkCase kCases[] = {
    {"refused", measureRefusedCalls},
    {"accepted", measureAcceptedCalls},
    {"throughput", measureThroughput},
};

}  // namespace

// Sinks stay registered with the process's logger for good, so each case runs in a process of
// its own and measures only its own sinks.
int main(int argc, char** argv) {
    if (argc > 1) {
        for (const BenchmarkCase& benchmarkCase : kCases) {
            if (std::strcmp(argv[1], benchmarkCase.name) == 0) {
                benchmarkCase.run();
                return 0;
            }
        }
        return 2;
    }
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    int failures = 0;
    for (const BenchmarkCase& benchmarkCase : kCases) {
        std::fflush(stdout);
        const std::wstring name = toWide(benchmarkCase.name);
        if (_wspawnl(_P_WAIT, self, self, name.c_str(), nullptr) != 0) {
            ++failures;
        }
    }
    return failures;
}
