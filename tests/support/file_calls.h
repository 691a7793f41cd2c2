#pragma once
// The file calls a program makes, as strace sees them: enough to tell whether a
// file's data reached the disk before it was renamed in, and its folder after.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

struct FILE_CALLS {
    int STATUS = -1;
    std::vector<std::string> LINES;
};

// Runs `command` (a program and its arguments, quoted for the shell) under
// strace, keeping its opens, closes, syncs and renames in `trace_file`. None
// when strace cannot trace here (missing, or ptrace refused).
inline std::optional<FILE_CALLS> TRACE_FILE_CALLS(const std::string& command, const std::string& trace_file) {
    if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0) return std::nullopt;
    // LeakSanitizer cannot run under ptrace: a sanitizer build's program skips it here.
    const std::string traced =
        "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
        "strace -qq -e trace=openat,open,close,fsync,fdatasync,rename,renameat,renameat2 -o '" +
        trace_file + "' " + command;
    const int raw = std::system(traced.c_str());
    FILE_CALLS calls;
    calls.STATUS = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(trace_file);
    for (std::string line; std::getline(in, line);) calls.LINES.push_back(line);
    return calls;
}

// Checks that `target` was renamed in from a file whose data was synced before
// the rename, and that the folder `folder` was synced after it.
inline void EXPECT_SYNCED_AROUND_RENAME(const FILE_CALLS& calls, const std::string& target,
                                        const std::string& folder) {
    SCOPED_TRACE(target);
    static const std::regex open_call(R"re(^open(?:at)?\((?:AT_FDCWD, )?"([^"]*)", ([A-Z_|]+).*\)\s+= (\d+))re");
    static const std::regex close_call(R"re(^close\((\d+)\))re");
    static const std::regex sync_call(R"re(^f(?:data)?sync\((\d+)\)\s+= 0)re");
    static const std::regex rename_call(
        R"re(^rename(?:at2?)?\((?:AT_FDCWD, )?"([^"]*)", (?:AT_FDCWD, )?"([^"]*)".*\)\s+= 0)re");
    std::map<std::string, std::string> open;  // fd: what it was opened on
    std::vector<std::string> synced_files;     // in the order of their syncs
    std::string renamed_from;
    bool folder_synced_after = false;
    for (const std::string& line : calls.LINES) {
        std::smatch m;
        if (std::regex_search(line, m, open_call)) {
            open[m[3]] = m[1];
        } else if (std::regex_search(line, m, close_call)) {
            open.erase(m[1]);
        } else if (std::regex_search(line, m, sync_call)) {
            const std::string what = open.count(m[1]) ? open[m[1]] : "";
            if (renamed_from.empty()) synced_files.push_back(what);
            else if (what == folder) folder_synced_after = true;
        } else if (std::regex_search(line, m, rename_call) && m[2] == target && renamed_from.empty()) {
            renamed_from = m[1];
        }
    }
    ASSERT_FALSE(renamed_from.empty()) << "no rename to " << target;
    EXPECT_NE(std::find(synced_files.begin(), synced_files.end(), renamed_from), synced_files.end())
        << renamed_from << " was renamed in before its data was synced";
    EXPECT_TRUE(folder_synced_after) << "the folder " << folder << " was not synced after the rename";
}
