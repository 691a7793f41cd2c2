#pragma once
// The options a program's --help lists with a number for their value (CLI11
// writes its type as INT or UINT unless the option names it N), for the tests
// that go through every numeric option of a program.
#include <set>
#include <sstream>
#include <string>

inline std::set<std::string> NUMERIC_OPTIONS_IN_HELP(const std::string& help) {
    std::set<std::string> found;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string names, type;
        if (!(words >> names >> type) || names.rfind("-", 0) != 0) continue;
        type = type.substr(0, type.find_first_of("=:"));
        if (type != "INT" && type != "UINT" && type != "N") continue;
        // "-n,--number": the long name.
        found.insert(names.substr(names.rfind(',') == std::string::npos ? 0 : names.rfind(',') + 1));
    }
    return found;
}
