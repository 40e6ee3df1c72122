/*
 * Reads and writes whole files, single lines and byte blocks through standard file streams. Each
 * FileUtils method first announces its name to the operation hook, and nested calls such as
 * exists() may announce theirs after it. Apart from moveToStartOfLine, which works on its caller's
 * stream, each method opens its own stream and lets it close on return, so no state passes between
 * calls. Line methods use text mode, while byte and size methods use binary mode. Failures come
 * back as false, -1 or an empty result.
 */
#include "FileUtils/FileNameRules.h"
#include "FileUtils/FileOperationHook.h"
#include "FileUtils/FileUtils.h"
#include "common/StringUtils.h"

#include <windows.h>

#include <fstream>

using fileutils_detail::announceOperation;

namespace {

// Opening at the end makes tellg() give the size at once; binary mode keeps that position a plain
// byte count.
constexpr std::ios::openmode kReadBytesAtEnd = std::ios::in | std::ios::binary | std::ios::ate;

std::ifstream openForReading(const std::string& path, std::ios::openmode mode) {
    return std::ifstream(toWide(path).c_str(), mode);
}

// The old content is gone as soon as the open succeeds, before anything is written. Without
// std::ios::binary in mode, each '\n' goes to disk as "\r\n" on Windows.
std::ofstream openForWriting(const std::string& path, std::ios::openmode mode) {
    return std::ofstream(toWide(path).c_str(), mode | std::ios::out | std::ios::trunc);
}

// The state bits as callers of this service know them: 1 end of file, 2 fail, 4 bad.
std::int32_t stateBits(std::ios::iostate state) {
    // The standard leaves the numeric values of the state flags to the library, so they are mapped
    // one by one; fail and bad together give 2 + 4 = 6.
    std::int32_t bits = 0;
    if ((state & std::ios::eofbit) != 0) {
        bits |= 1;
    }
    if ((state & std::ios::failbit) != 0) {
        bits |= 2;
    }
    if ((state & std::ios::badbit) != 0) {
        bits |= 4;
    }
    return bits;
}

}  // namespace

bool FileUtils::accessible(const std::string& path) {
    announceOperation("FileUtils::accessible");
    std::ifstream file = openForReading(path, kReadBytesAtEnd);
    return file.good();
}

std::int64_t FileUtils::getFileSize(const std::string& path) {
    announceOperation("FileUtils::getFileSize");
    std::ifstream file = openForReading(path, kReadBytesAtEnd);
    if (!file.is_open()) {
        return -1;
    }
    return static_cast<std::int64_t>(file.tellg());
}

// A missing file, one that cannot be opened and one with a blank first line all give the empty
// string.
std::string FileUtils::readFirstLine(const std::string& path) {
    announceOperation("FileUtils::readFirstLine");
    std::string line;
    if (!exists(path)) {
        return line;
    }
    std::ifstream file = openForReading(path, std::ios::in);
    if (file.is_open()) {
        std::getline(file, line);
    }
    return line;
}

bool FileUtils::writeOneLine(const std::string& path, const std::string& line) {
    announceOperation("FileUtils::writeOneLine");
    std::ofstream file = openForWriting(path, {});
    if (!file.is_open()) {
        return false;
    }
    file << line << '\n';
    return true;
}

std::string FileUtils::readSpecifiedLine(const std::string& path, int lineNumber) {
    announceOperation("FileUtils::readSpecifiedLine");
    std::string line;
    if (!exists(path)) {
        return line;
    }
    std::ifstream file = openForReading(path, std::ios::in);
    if (!file.is_open()) {
        return line;
    }
    // A read past the end leaves the text of the last successful read (or the emptied string).
    for (int i = 0; i < lineNumber; ++i) {
        std::getline(file, line);
    }
    return line;
}

std::string FileUtils::readLastLine(const std::string& path) {
    announceOperation("FileUtils::readLastLine");
    std::string line;
    if (!exists(path)) {
        return line;
    }
    std::ifstream file = openForReading(path, std::ios::in);
    if (!file.is_open()) {
        return line;
    }
    // Steps back over a closing "\r\n" onto the last character before it, so that the search does
    // not stop at the final line's own ending. In "ab\r\ncd\r\n" (8 bytes) it lands on 5, the 'd';
    // the search then finds '\n' at 3 and the line read from 4 is "cd".
    file.seekg(-3, std::ios::end);
    if (moveToStartOfLine(file)) {
        std::getline(file, line);
    }
    return line;
}

// Walks backwards from the current position and leaves the stream just after the nearest '\n'.
// False means that none was found at position 1 or later; a failed tellg() gives -1, which skips
// the loop.
bool FileUtils::moveToStartOfLine(std::ifstream& stream) {
    announceOperation("FileUtils::moveToStartOfLine");
    const auto start = static_cast<std::int32_t>(stream.tellg());
    for (std::int32_t position = start; position >= 1; --position) {
        stream.seekg(position);
        if (stream.peek() == '\n') {
            // peek() did not consume the '\n'; taking it here puts the next read on the line's
            // first character.
            stream.get();
            return true;
        }
    }
    return false;
}

// Appends to lines without clearing it, so earlier entries stay, and a missing file changes
// nothing. A closing newline adds no extra entry: "a\nb\n" gives two.
void FileUtils::readAllLines(const std::string& path, std::vector<std::string>& lines) {
    announceOperation("FileUtils::readAllLines");
    if (!exists(path)) {
        return;
    }
    std::ifstream file = openForReading(path, std::ios::in);
    std::string line;
    while (file.is_open() && std::getline(file, line)) {
        lines.push_back(line);
    }
}

bool FileUtils::writeAllLines(const std::string& path, const std::vector<std::string>& lines) {
    announceOperation("FileUtils::writeAllLines");
    std::ofstream file = openForWriting(path, {});
    if (!file.is_open()) {
        return false;
    }
    for (const std::string& line : lines) {
        file << line << '\n';
    }
    return true;
}

// Reads the bytes instead of comparing sizes, so a file that opens but cannot be read also gives
// false. With a 10-byte file and a count of 16, gcount() is 10 and the answer is false.
bool FileUtils::canReadFirstBytes(const std::string& path, std::uint32_t count) {
    announceOperation("FileUtils::canReadFirstBytes");
    if (!exists(path)) {
        return false;
    }
    std::vector<char> buffer(count, '\0');
    std::streamsize bytesRead = 0;
    std::ifstream file = openForReading(path, std::ios::in | std::ios::binary);
    if (file.is_open()) {
        file.seekg(0, std::ios::beg);
        file.read(buffer.data(), static_cast<std::streamsize>(count));
        bytesRead = file.gcount();
    }
    return bytesRead == static_cast<std::streamsize>(count);
}

std::vector<char> FileUtils::readAllBytes(const std::string& path) {
    announceOperation("FileUtils::readAllBytes");
    std::vector<char> bytes;
    if (!exists(path)) {
        return bytes;
    }
    std::ifstream file = openForReading(path, kReadBytesAtEnd);
    if (!file.is_open()) {
        return bytes;
    }
    const std::streampos end = file.tellg();
    file.seekg(0, std::ios::beg);
    const std::streampos begin = file.tellg();
    // A failed position query is negative and counts as 0 bytes here; converted directly to a size
    // it would ask for a huge buffer.
    bytes.resize(fileutils_detail::readableByteCount(begin, end), '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The return value tells whether the file could be opened. A failure while writing, flushing or
// closing is reported through onError alone, so a caller that needs to know must pass one.
bool FileUtils::writeAllBytes(const std::string& path, const char* data, int length,
                              const WriteErrorCallback& onError) {
    announceOperation("FileUtils::writeAllBytes");
    std::ofstream file = openForWriting(path, std::ios::binary);
    if (!file.is_open()) {
        // Taken before anything else runs, since a later system call may overwrite the thread's
        // last error.
        const auto lastError = static_cast<std::int32_t>(GetLastError());
        if (onError) {
            onError(stateBits(file.rdstate()), lastError);
        }
        return false;
    }
    // Small writes reach the disk only when the stream is flushed, so the state is judged after
    // an explicit flush and close.
    file.write(data, length);
    file.flush();
    file.close();
    // The flags add up over write, flush and close, so this one test covers all three steps.
    if (!file.good() && onError) {
        onError(stateBits(file.rdstate()), static_cast<std::int32_t>(GetLastError()));
    }
    return true;
}
