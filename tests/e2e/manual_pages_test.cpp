// The manual pages of the three installed programs say what their --help says:
// every option that a help lists (the subcommands' helps included) is in the
// page, every option the page describes is one the program takes, and every
// subcommand has its part. Read from the real programs, so a new option, or
// one dropped, fails here until its page is brought along.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct PROGRAM_PAGE {
    const char* PROGRAM;
    const char* NAME;
    const char* PAGE;
};

const PROGRAM_PAGE PAGES[] = {
    {VELMORIA_PROGRAM, "velmoria", VELMORIA_SOURCE_DIR "/packaging/velmoria.6"},
    {VELMORIA_RUN_DIR "/velmoria-lab", "velmoria-lab", VELMORIA_SOURCE_DIR "/packaging/velmoria-lab.6"},
    {VELMORIA_WORLD_TOOL, "velmoria-world", VELMORIA_SOURCE_DIR "/packaging/velmoria-world.6"},
};

std::string OUTPUT_OF(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The names of "--name" in a text, where `dash` is how the text writes a dash.
std::set<std::string> OPTIONS_IN(const std::string& text, const std::string& dash) {
    std::set<std::string> names;
    const std::string two = dash + dash;
    for (std::size_t at = text.find(two); at != std::string::npos; at = text.find(two, at + two.size())) {
        std::string name;
        std::size_t i = at + two.size();
        while (i < text.size()) {
            if (text[i] >= 'a' && text[i] <= 'z') {
                name += text[i++];
            } else if (!name.empty() && text.compare(i, dash.size(), dash) == 0) {
                name += '-';
                i += dash.size();
            } else {
                break;
            }
        }
        if (!name.empty()) names.insert(name);
    }
    return names;
}

// The subcommands of a CLI11 help: the first word of each line after "Subcommands:".
std::vector<std::string> SUBCOMMANDS_IN(const std::string& help) {
    std::vector<std::string> names;
    std::istringstream in(help.substr(std::min(help.size(), help.find("\nSubcommands:"))));
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line) && line.rfind("  ", 0) == 0) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        names.push_back(word);
    }
    return names;
}

// What the page describes as options: the "--name"s of the lines that head an
// item (the line after .TP).
std::set<std::string> DESCRIBED_OPTIONS(const std::string& page) {
    std::set<std::string> names;
    std::istringstream in(page);
    std::string line;
    bool heading = false;
    while (std::getline(in, line)) {
        if (heading)
            for (const std::string& name : OPTIONS_IN(line, "\\-")) names.insert(name);
        heading = line == ".TP";
    }
    return names;
}

}  // namespace

TEST(ManualPages, EachPageDescribesExactlyTheOptionsAndSubcommandsItsProgramsHelpLists) {
    for (const PROGRAM_PAGE& p : PAGES) {
        SCOPED_TRACE(p.NAME);
        std::ifstream in(p.PAGE);
        const std::string page((std::istreambuf_iterator<char>(in)), {});
        ASSERT_FALSE(page.empty()) << p.PAGE;
        std::string upper = p.NAME;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(page.rfind(".TH " + upper + " 6 ", 0), 0u) << "a games page (section 6) of " << p.NAME;

        const std::string top = OUTPUT_OF(std::string("'") + p.PROGRAM + "' --help");
        ASSERT_NE(top.find("--help"), std::string::npos) << top;
        std::set<std::string> taken = OPTIONS_IN(top, "-");
        for (const std::string& sub : SUBCOMMANDS_IN(top)) {
            EXPECT_NE(page.find(std::string(p.NAME) + " " + sub), std::string::npos)
                << "the subcommand " << sub << " is not in the page";
            const std::string help = OUTPUT_OF(std::string("'") + p.PROGRAM + "' " + sub + " --help");
            EXPECT_NE(help.find("Usage:"), std::string::npos) << help;
            for (const std::string& name : OPTIONS_IN(help, "-")) taken.insert(name);
        }
        const std::set<std::string> in_page = OPTIONS_IN(page, "\\-");
        for (const std::string& name : taken)
            EXPECT_EQ(in_page.count(name), 1u) << "--" << name << " is not in the page";
        for (const std::string& name : DESCRIBED_OPTIONS(page))
            EXPECT_EQ(taken.count(name), 1u) << "the page describes --" << name << ", which the program does not take";
    }
}
