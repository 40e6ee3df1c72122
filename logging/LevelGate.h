#pragma once

// The level gate, inline so that a refused statement costs one comparison at most (none when
// the level is a constant). The settings are fixed for the life of the process.

#include "logging/LogLevel.h"

namespace ember {

struct LevelGateSettings {
    bool privateEnabled = false;
    bool verbose = false;
    RootLoggerLevel::Level minimumLevel = RootLoggerLevel::Trace;
};

inline constexpr LevelGateSettings kLevelGateSettings{};

constexpr bool levelPassesGate(RootLoggerLevel::Level level, const LevelGateSettings& settings) {
    if (level == RootLoggerLevel::Trace && !settings.verbose) {
        return false;
    }
    if (level == RootLoggerLevel::Private && !settings.privateEnabled) {
        return false;
    }
    if (level >= settings.minimumLevel) {
        return true;
    }
    return settings.verbose;
}

constexpr bool isLevelEnabled(RootLoggerLevel::Level level) { return levelPassesGate(level, kLevelGateSettings); }

}  // namespace ember
