#pragma once

// The logging statement used everywhere:
//     LOG_ERROR("Not installed");
//     LOG_DEBUG("isExeInstalled:" << isExe);
//     LOG_DEBUG("");   // the call site alone identifies the record
// The gate is asked first; the message, the tag and the call-site strings are only built
// for a level that is written. The message goes into the thread's reused stream.

#include "logging/LevelGate.h"
#include "logging/LogLevel.h"
#include "logging/MessageStream.h"
#include "logging/SourceScrambling.h"

#include <string>

namespace ember {

void writeLog(std::string message, RootLoggerLevel::Level level, int sourceLine, std::string sourceFile,
              std::string functionName, std::string tag);

}  // namespace ember

#define EMBER_LOG(level, streamExpression)                                                               \
    do {                                                                                                 \
        if (::ember::isLevelEnabled(level)) {                                                            \
            ::ember::MessageStreamLease emberMessage;                                                    \
            emberMessage.stream() << streamExpression;                                                   \
            EMBER_SCRAMBLED_FUNCTION(emberScrambledFunction);                                            \
            EMBER_SCRAMBLED_FILE(emberScrambledFile);                                                    \
            std::string emberTag;                                                                        \
            std::string emberFunction =                                                                  \
                ::ember::unscrambleSourceString(emberScrambledFunction.bytes, emberScrambledFunction.length); \
            std::string emberFile =                                                                      \
                ::ember::unscrambleSourceString(emberScrambledFile.bytes, emberScrambledFile.length);    \
            ::ember::writeLog(emberMessage.take(), level, __LINE__, std::move(emberFile),                \
                              std::move(emberFunction), std::move(emberTag));                            \
        }                                                                                                \
    } while (false)

#define LOG_TRACE(streamExpression) EMBER_LOG(::ember::RootLoggerLevel::Trace, streamExpression)
#define LOG_DEBUG(streamExpression) EMBER_LOG(::ember::RootLoggerLevel::Debug, streamExpression)
#define LOG_INFO(streamExpression) EMBER_LOG(::ember::RootLoggerLevel::Info, streamExpression)
#define LOG_WARN(streamExpression) EMBER_LOG(::ember::RootLoggerLevel::Warn, streamExpression)
#define LOG_ERROR(streamExpression) EMBER_LOG(::ember::RootLoggerLevel::Error, streamExpression)
#define LOG_PRIVATE(streamExpression) EMBER_LOG(::ember::RootLoggerLevel::Private, streamExpression)
#define LOG_TEST(streamExpression) EMBER_LOG(::ember::RootLoggerLevel::Test, streamExpression)
