// velmoria-world: makes a world from its text (the world file and its map
// picture), and writes the text of an existing world file. The text format is
// described in docs/making-worlds.md.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "game/world_data.h"
#include "game/world_file.h"
#include "platform/host/host_files.h"
#include "platform/host/terminal_text.h"
#include "tools/world_picture.h"
#include "tools/world_text.h"

namespace {

const char* const PROGRAM = "velmoria-world";

// A message on stderr. A message quotes the text it is about and names files,
// and neither may reach the terminal as a command.
void SAY(const std::string& message) { std::fprintf(stderr, "%s: %s\n", PROGRAM, ESCAPED(message).c_str()); }

// Far longer than any world text: World 1990's, with its coasts, is a few dozen KiB.
constexpr std::size_t MAX_WORLD_TEXT = 4 << 20;

// The world record at the start of a world file, and the file's size (for what
// follows the record). Only a file of the file system is read: a device or a
// pipe could go on for ever, and a world file is none.
bool READ_WORLD_RECORD(const std::string& path, std::string& record, uintmax_t& size, std::string& why) {
    std::FILE* file = OPEN_FOR_READING(path, why);
    if (file == nullptr) return false;
    struct stat st{};
    if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(file);
        why = "it is not a regular file";
        return false;
    }
    record.resize(WORLD_RECORD_SIZE);
    record.resize(std::fread(record.data(), 1, record.size(), file));
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        why = "it cannot be read";
        return false;
    }
    size = static_cast<uintmax_t>(st.st_size);
    return true;
}

// The files of a world replace the ones there together (platform/host/host_files.h):
// a failed write leaves the world that was there before, whole.
struct OUTPUT_FILE {
    std::filesystem::path PATH;
    std::vector<uint8_t> BYTES;
};

bool WRITE_FILES(const std::vector<OUTPUT_FILE>& files, std::string& why) {
    FILE_REPLACEMENT replacement;
    for (const OUTPUT_FILE& f : files) {
        const std::string_view bytes(reinterpret_cast<const char*>(f.BYTES.data()), f.BYTES.size());
        if (!replacement.ADD(f.PATH, bytes, why)) {
            why = "cannot write " + f.PATH.string() + ": " + why;
            return false;
        }
    }
    std::filesystem::path failed;
    if (!replacement.COMMIT(why, failed)) {
        why = "cannot write " + failed.string() + ": " + why;
        return false;
    }
    return true;
}

void INSTALL_WORLD(const MAP_DEFINITION_RECORD& w) {
    WORLD_NAME = w.M_WORLD_NAME;
    MAP_FILE_NAME = w.M_MAP_FILE_NAME;
    MAX_CONT = w.M_MAX_CONT;
    MAX_REG = w.M_MAX_REG;
    POS = w.M_POS;
    REG_CONTS = w.M_REG_CONTS;
    NUM_LINKS = w.M_NUM_LINKS;
    EDGE_CONT = w.M_EDGE_CONT;
    LINKS = w.M_LINKS;
    REG_NAMES = w.M_REG_NAMES;
    CONT_NAMES = w.M_CONT_NAMES;
    CONT_VALUE = w.M_CONT_VALUE;
    CONT_SIZES = w.M_CONT_SIZES;
}

void REPORT(const std::string& file, std::vector<WORLD_PROBLEM> problems) {
    std::stable_sort(problems.begin(), problems.end(),
                     [](const WORLD_PROBLEM& a, const WORLD_PROBLEM& b) { return a.LINE < b.LINE; });
    for (const WORLD_PROBLEM& p : problems)
        SAY(file + (p.LINE > 0 ? " line " + std::to_string(p.LINE) : std::string()) + ": " + p.TEXT);
}

int BUILD(const std::string& text_file, const std::string& out_dir, const std::string& png, bool world_only) {
    std::string text, why;
    if (!READ_BOUNDED_FILE(text_file, MAX_WORLD_TEXT, text, why)) {
        SAY("cannot read " + text_file + ": " + why);
        return 1;
    }
    std::vector<WORLD_PROBLEM> problems;
    const WORLD_TEXT world = PARSE_WORLD_TEXT(text, problems);
    if (!problems.empty()) {
        REPORT(text_file, problems);
        return 1;
    }
    // The text's checks cover the game's own; should they ever fall behind, no
    // world the game would refuse is written.
    if (!WORLD_RECORD_VALID(world.WORLD)) {
        REPORT(text_file, {{0, "the world breaks a rule the game's world files must keep"}});
        return 1;
    }
    INSTALL_WORLD(world.WORLD);

    PICTURE pic;
    if (!world_only) {
        std::vector<PICTURE_PROBLEM> picture_problems;
        const bool sound = DRAW_WORLD_PICTURE(world.COASTS, pic, picture_problems);
        for (const PICTURE_PROBLEM& p : picture_problems) {
            int line = 0;
            if (p.REGION > 0) line = world.REGION_LINE[p.REGION];
            else if (p.COAST >= 0) line = world.COAST_LINE[p.COAST];
            problems.push_back({line, "the map picture: " + p.TEXT});
        }
        // A preview shows what went wrong, so it is written even then.
        if (!png.empty() && !pic.COLOUR.empty() && !WRITE_NUMBERED_PREVIEW(png, pic))
            problems.push_back({0, "cannot write the preview " + png});
        if (!sound || !problems.empty()) {
            REPORT(text_file, problems);
            return 1;
        }
    }

    const std::filesystem::path dir =
        out_dir.empty() ? std::filesystem::path(text_file).parent_path() : std::filesystem::path(out_dir);
    const std::string map_name = world.WORLD.M_MAP_FILE_NAME.str();
    const std::string base = map_name.substr(0, map_name.size() - 4);
    const std::filesystem::path wld = dir / (base + ".wld"), map = dir / map_name;

    std::array<uint8_t, WORLD_RECORD_SIZE> bytes{};
    ENCODE_WORLD_RECORD(world.WORLD, bytes);
    std::vector<OUTPUT_FILE> files{{wld, std::vector<uint8_t>(bytes.begin(), bytes.end())}};
    if (!world_only) {
        files.push_back({map, {}});
        for (const COLOUR_LINE_REC& r : ENCODE_RUNS(pic)) {
            files.back().BYTES.push_back(r.COLOUR);
            files.back().BYTES.push_back(r.LENGTH);
        }
    }
    if (!WRITE_FILES(files, why)) {
        SAY(why);
        return 1;
    }
    std::printf("%s: %s\n", PROGRAM,
                ESCAPED(text_file + ": " + std::to_string(world.WORLD.M_MAX_REG) + " regions in " +
                        std::to_string(world.WORLD.M_MAX_CONT) + " continents, written to " + wld.string() +
                        (world_only ? "" : " and " + map.string()))
                    .c_str());
    return 0;
}

int DUMP(const std::string& world_file) {
    std::string content, why;
    uintmax_t size = 0;
    if (!READ_WORLD_RECORD(world_file, content, size, why)) {
        SAY("cannot read " + world_file + ": " + why);
        return 1;
    }
    if (content.size() < WORLD_RECORD_SIZE) {
        SAY(world_file + " is no world file: it holds " + std::to_string(content.size()) + " bytes, a world takes " +
            std::to_string(WORLD_RECORD_SIZE));
        return 1;
    }
    std::array<uint8_t, WORLD_RECORD_SIZE> bytes{};
    std::copy_n(content.begin(), WORLD_RECORD_SIZE, bytes.begin());
    MAP_DEFINITION_RECORD world;
    DECODE_WORLD_RECORD(bytes, world);
    std::string text, problem;
    if (!WRITE_WORLD_TEXT(world, std::filesystem::path(world_file).filename().string(), text, problem)) {
        SAY(world_file + " cannot be written as a world text: " + problem);
        return 1;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);

    // The text must give this world back; say so when it cannot.
    std::vector<WORLD_PROBLEM> problems;
    const WORLD_TEXT again = PARSE_WORLD_TEXT(text, problems);
    if (!problems.empty()) {
        SAY("note: the text of " + world_file + " does not build as it stands: line " +
            std::to_string(problems.front().LINE) + ": " + problems.front().TEXT);
    } else {
        std::array<uint8_t, WORLD_RECORD_SIZE> rebuilt{};
        ENCODE_WORLD_RECORD(again.WORLD, rebuilt);
        if (rebuilt != bytes)
            SAY("note: " + world_file +
                " holds bytes its text does not carry (filler after names, unused slots, links past their count); a "
                "build of the text leaves them out");
    }
    if (size > WORLD_RECORD_SIZE)
        SAY("note: the " + std::to_string(size - WORLD_RECORD_SIZE) + " bytes after the world record of " +
            world_file + " are not part of the world");
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int RUN(int argc, char** argv) {
    CLI::App app{"Makes Velmoria worlds from world texts, and world texts from world files.\n"
                 "The text format is described in docs/making-worlds.md.",
                 PROGRAM};
    app.require_subcommand(1);

    std::string text_file, out_dir, png;
    bool world_only = false;
    CLI::App* build = app.add_subcommand(
        "build", "Writes NAME.wld and NAME.map (NAME from the text's map file name) beside the text");
    build->add_option("WORLD.txt", text_file, "the world text")->required();
    build->add_option("--out", out_dir, "write into this directory instead")->check(CLI::ExistingDirectory);
    build->add_option("--png", png, "also write a preview of the picture, with region numbers, as a PNG");
    build->add_flag("--world-only", world_only,
                    "write the world file only: no picture is drawn or checked (for a world whose picture "
                    "is drawn another way, as World 1990's is)");

    std::string world_file;
    CLI::App* dump = app.add_subcommand("dump", "Writes the world text of a world file to standard output");
    dump->add_option("NAME.wld", world_file, "the world file")->required();

    CLI11_PARSE(app, argc, argv);
    if (build->parsed()) return BUILD(text_file, out_dir, png, world_only);
    return DUMP(world_file);
}

}  // namespace

// Whatever goes wrong ends with one line and status 1, never with an abort.
int main(int argc, char** argv) {
    try {
        return RUN(argc, argv);
    } catch (const std::bad_alloc&) {
        SAY("out of memory");
    } catch (const std::exception& e) {
        SAY(e.what());
    }
    return 1;
}
