#pragma once

#include "logging/LogLevel.h"
#include "logging/SourceScrambling.h"

#include <string>
#include <vector>

// Adds lines to the end of the log file as it is, in the log's own line format, without
// rotating it or taking it from the instance that writes it: opened for appending only and
// shared with every other reader and writer. For a run that must not set up the log.
void appendLinesToSharedLog(ember::RootLoggerLevel::Level level, const std::vector<std::string>& messages,
                            int sourceLine, const std::string& sourceFile, const std::string& functionName);

#define APPEND_TO_SHARED_LOG(level, messages)                                                              \
    do {                                                                                                  \
        EMBER_SCRAMBLED_FUNCTION(appendScrambledFunction);                                                \
        EMBER_SCRAMBLED_FILE(appendScrambledFile);                                                        \
        appendLinesToSharedLog(level, messages, __LINE__,                                                 \
                               ::ember::unscrambleSourceString(appendScrambledFile.bytes, appendScrambledFile.length), \
                               ::ember::unscrambleSourceString(appendScrambledFunction.bytes,             \
                                                               appendScrambledFunction.length));          \
    } while (false)
