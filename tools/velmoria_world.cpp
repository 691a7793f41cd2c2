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

#include "app/folders.h"
#include "app/number_option.h"
#include "game/world_data.h"
#include "game/world_file.h"
#include "platform/machine/cp437.h"
#include "platform/libraries/dos.h"
#include "platform/host/host_files.h"
#include "platform/host/terminal_text.h"
#include "tools/world_check.h"
#include "tools/world_picture.h"
#include "tools/world_text.h"

namespace {

const char* const PROGRAM = "velmoria-world";
// The folder of the game's shipped data files, when the tool finds it.
std::string DATA_FOLDER;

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
    // The final target; WRITE_FILES derives the temporary name from it by adding ".part".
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

// The picture code takes no record but reads these global tables (POS, LINKS, REG_NAMES and
// others), so this must run before DRAW_WORLD_PICTURE. A table the drawing comes to need must be
// copied here too.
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
    SORT_PROBLEMS(problems);
    for (const WORLD_PROBLEM& p : problems)
        SAY(file + (p.LINE > 0 ? " line " + std::to_string(p.LINE) : std::string()) + ": " + p.TEXT);
}

std::string LOWER(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A world another file already holds: where, its name and its map file's name.
struct KNOWN_WORLD {
    std::string WHERE;
    std::string NAME;  // code page 437
    std::string MAP;
};

bool READ_WORLD_FILE(const std::string& path, MAP_DEFINITION_RECORD& world) {
    std::string record, why;
    uintmax_t size = 0;
    if (!READ_WORLD_RECORD(path, record, size, why) || record.size() < WORLD_RECORD_SIZE) return false;
    std::array<uint8_t, WORLD_RECORD_SIZE> bytes{};
    std::copy_n(record.begin(), WORLD_RECORD_SIZE, bytes.begin());
    DECODE_WORLD_RECORD(bytes, world);
    return true;
}

// The world files of a folder (names ending in .wld, any case).
std::vector<KNOWN_WORLD> WORLDS_IN(const std::filesystem::path& dir) {
    std::vector<KNOWN_WORLD> worlds;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 5 || LOWER(name.substr(name.size() - 4)) != ".wld") continue;
        // Opening a fifo would wait for a writer; only a file can hold a world.
        if (!entry.is_regular_file(ec)) continue;
        MAP_DEFINITION_RECORD world;
        if (READ_WORLD_FILE(entry.path().string(), world))
            worlds.push_back({entry.path().string(), world.M_WORLD_NAME.str(), world.M_MAP_FILE_NAME.str()});
    }
    std::sort(worlds.begin(), worlds.end(), [](const KNOWN_WORLD& a, const KNOWN_WORLD& b) { return a.WHERE < b.WHERE; });
    return worlds;
}

// The worlds that ship with the game: the built-in one and those of the data folder.
std::vector<KNOWN_WORLD> SHIPPED_WORLDS(const std::string& data_folder) {
    INSTALL_BUILT_IN_WORLD();
    std::vector<KNOWN_WORLD> worlds{{"the game itself", WORLD_NAME.str(), MAP_FILE_NAME.str()}};
    if (!data_folder.empty())
        for (const KNOWN_WORLD& w : WORLDS_IN(data_folder))
            if (LOWER(w.MAP) != LOWER(worlds.front().MAP) || w.NAME != worlds.front().NAME) worlds.push_back(w);
    return worlds;
}

std::string BASE_OF(const std::string& map_name) { return LOWER(map_name.substr(0, map_name.rfind('.'))); }

// A world that would replace or hide another: its files of the same name, in
// the folder it is written to or among the shipped worlds (which the game finds
// when the player's folder lacks a file), or another world of the same name,
// which the setup form could not tell apart.
void CHECK_NAMES_FREE(const WORLD_TEXT& world, const std::filesystem::path& dir, const std::string& data_folder,
                      std::vector<WORLD_PROBLEM>& problems) {
    const std::string name = world.WORLD.M_WORLD_NAME.str(), map = world.WORLD.M_MAP_FILE_NAME.str();
    const std::string base = BASE_OF(map);
    const std::string shown = "\"" + CP437_TO_UTF8(name) + "\"";
    const std::string way_out = ": give this world another name, or build with --force to replace it";
    std::error_code ec;
    const auto same_file = [&](const std::string& a, const std::string& b) {
        return std::filesystem::equivalent(a, b, ec);
    };
    std::vector<std::string> replaced;  // files whose world this build may replace: its own earlier build
    for (const KNOWN_WORLD& w : WORLDS_IN(dir)) {
        const std::string file = std::filesystem::path(w.WHERE).filename().string();
        const bool same_base = BASE_OF(file) == base;
        if (same_base && w.NAME == name && LOWER(w.MAP) == LOWER(map)) {
            replaced.push_back(w.WHERE);
            continue;
        }
        const std::string other = "\"" + CP437_TO_UTF8(w.NAME) + "\" (" + w.WHERE + ")";
        if (same_base)
            problems.push_back({world.MAP_LINE, "the map file name \"" + map + "\" would replace the world " + other +
                                                    way_out});
        else if (LOWER(w.MAP) == LOWER(map))
            problems.push_back({world.MAP_LINE, "the map file name \"" + map + "\" is already the map of " + other +
                                                    way_out});
        else if (w.NAME == name)
            problems.push_back({world.WORLD_LINE, "the name " + shown + " is already the name of the world in " +
                                                      w.WHERE + way_out});
    }
    for (const KNOWN_WORLD& w : SHIPPED_WORLDS(data_folder)) {
        if (std::any_of(replaced.begin(), replaced.end(), [&](const std::string& f) { return same_file(f, w.WHERE); }))
            continue;  // the shipped world's own file, already judged above
        const std::string other = "\"" + CP437_TO_UTF8(w.NAME) + "\", which ships with the game";
        if (BASE_OF(w.MAP) == base ||
            BASE_OF(std::filesystem::path(w.WHERE).filename().string()) == base)
            problems.push_back({world.MAP_LINE, "the map file name \"" + map + "\" is that of " + other + way_out});
        else if (w.NAME == name)
            problems.push_back({world.WORLD_LINE, "the name " + shown + " is that of " + other + way_out});
    }
}

// A world whose regions fall into parts that no link joins can never be won
// by conquest from one part; each part is named by its regions.
void CHECK_LINKED(const WORLD_TEXT& world, std::vector<WORLD_PROBLEM>& problems) {
    const std::vector<std::vector<int>> parts = LINKED_PARTS(world.WORLD);
    if (parts.size() < 2) return;
    std::string list;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        list += p == 0 ? "" : "; ";
        list += "part " + std::to_string(p + 1) + ": ";
        for (std::size_t i = 0; i < parts[p].size(); ++i) {
            if (i == 5 && parts[p].size() > 6) {
                list += " and " + std::to_string(parts[p].size() - 5) + " more";
                break;
            }
            list += (i == 0 ? "" : ", ") + CP437_TO_UTF8(world.WORLD.M_REG_NAMES[parts[p][i]].str());
        }
    }
    problems.push_back({world.REGION_LINE[parts[1].front()],
                        "the world falls into " + std::to_string(parts.size()) +
                            " parts that no link joins, so no one could conquer it (" + list +
                            "): link them, or build with --allow-unlinked"});
}

struct BUILD_OPTIONS {
    std::string OUT_DIR, PNG;
    bool WORLD_ONLY = false, FORCE = false, ALLOW_UNLINKED = false;
};

int BUILD(const std::string& text_file, const BUILD_OPTIONS& o) {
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
    if (const std::string fault = WORLD_RECORD_FAULT(world.WORLD); !fault.empty()) {
        REPORT(text_file, {{0, "the world breaks a rule the game's world files must keep: " + fault}});
        return 1;
    }
    const std::filesystem::path dir =
        o.OUT_DIR.empty() ? std::filesystem::path(text_file).parent_path() : std::filesystem::path(o.OUT_DIR);
    if (!o.ALLOW_UNLINKED) CHECK_LINKED(world, problems);
    if (!o.FORCE) CHECK_NAMES_FREE(world, dir.empty() ? "." : dir, DATA_FOLDER, problems);
    if (!problems.empty()) {
        REPORT(text_file, problems);
        return 1;
    }
    INSTALL_WORLD(world.WORLD);

    PICTURE pic;
    if (!o.WORLD_ONLY) {
        std::vector<PICTURE_PROBLEM> picture_problems;
        bool sound = false;
        if (!world.PICTURE.empty()) {
            // The author's own picture, beside the text.
            const std::string path = (std::filesystem::path(text_file).parent_path() / world.PICTURE).string();
            const std::vector<int32_t> colours(world.REGION_COLOUR.begin(), world.REGION_COLOUR.end());
            std::vector<int16_t> painted;
            std::vector<PICTURE_PROBLEM> notes;
            sound = READ_PAINTED_PICTURE(path, colours, pic, painted, picture_problems) &&
                    CHECK_PAINTED_PICTURE(pic, painted, picture_problems, notes);
            if (sound) {
                std::vector<WORLD_PROBLEM> said;
                for (const PICTURE_PROBLEM& p : notes)
                    said.push_back({p.REGION > 0 ? world.REGION_LINE[p.REGION] : world.PICTURE_LINE,
                                    "note: the map picture: " + p.TEXT});
                REPORT(text_file, said);
            }
        } else {
            sound = DRAW_WORLD_PICTURE(world.COASTS, pic, picture_problems);
        }
        for (const PICTURE_PROBLEM& p : picture_problems) {
            int line = world.PICTURE_LINE;
            if (p.REGION > 0) line = world.REGION_LINE[p.REGION];
            else if (p.COAST >= 0) line = world.COAST_LINE[p.COAST];
            problems.push_back({line, "the map picture: " + p.TEXT});
        }
        // A preview shows what went wrong, so it is written even then.
        if (!o.PNG.empty() && !pic.COLOUR.empty() && !WRITE_NUMBERED_PREVIEW(o.PNG, pic))
            problems.push_back({0, "cannot write the preview " + o.PNG});
        if (!sound || !problems.empty()) {
            REPORT(text_file, problems);
            return 1;
        }
    }

    const std::string map_name = world.WORLD.M_MAP_FILE_NAME.str();
    const std::string base = map_name.substr(0, map_name.size() - 4);
    const std::filesystem::path wld = dir / (base + ".wld"), map = dir / map_name;

    std::array<uint8_t, WORLD_RECORD_SIZE> bytes{};
    ENCODE_WORLD_RECORD(world.WORLD, bytes);
    std::vector<OUTPUT_FILE> files{{wld, std::vector<uint8_t>(bytes.begin(), bytes.end())}};
    if (!o.WORLD_ONLY) {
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
    // A dumped text without its picture would otherwise come back as discs unawares.
    if (!o.WORLD_ONLY && world.PICTURE.empty() && world.COASTS.empty())
        SAY("note: " + text_file + " has neither coasts nor a picture: the land is drawn around the seed points");
    std::printf("%s: %s\n", PROGRAM,
                ESCAPED(text_file + ": " + std::to_string(world.WORLD.M_MAX_REG) + " regions in " +
                        std::to_string(world.WORLD.M_MAX_CONT) + " continents, written to " + wld.string() +
                        (o.WORLD_ONLY ? "" : " and " + map.string()))
                    .c_str());
    return 0;
}

// A map file holds at most a record for each pixel of the map area.
constexpr std::size_t MAX_MAP_FILE = 2 * W * H + 2;

// The map picture of a world file: its map file's name in the world file's
// folder, in any case, as the game would open it there.
bool READ_MAP_BESIDE(const std::string& world_file, const std::string& map_name, std::string& path,
                     std::string& bytes, std::string& why) {
    const std::filesystem::path folder = std::filesystem::path(world_file).parent_path();
    path = (folder / map_name).string();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec))
            if (LOWER(entry.path().filename().string()) == LOWER(map_name)) path = (folder / entry.path().filename()).string();
    return READ_BOUNDED_FILE(path, MAX_MAP_FILE, bytes, why);
}

int DUMP(const std::string& named, const std::string& out_dir, bool force) {
    // A plain name that is no file here is looked for among the shipped
    // worlds, as the game looks for a world.
    const std::string shipped = DOS_SHIPPED_COPY(named);
    const std::string& world_file = shipped.empty() ? named : shipped;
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

    // With --out, the world's picture goes beside its text, as a PNG the text names.
    const std::string map_name = world.M_MAP_FILE_NAME.str();
    const std::string base = map_name.substr(0, map_name.rfind('.'));
    std::vector<uint8_t> png;
    std::vector<std::string> notes;
    if (!out_dir.empty()) {
        std::string map_path, runs;
        PICTURE pic;
        if (!READ_MAP_BESIDE(world_file, map_name, map_path, runs, why)) {
            notes.push_back("the text names no picture: cannot read the map file " + map_path + ": " + why);
        } else if (!DECODE_RUNS(runs, pic, why)) {
            notes.push_back("the text names no picture: the map file " + map_path + " is no whole picture: " + why);
        } else if (!PICTURE_PNG(pic, png)) {
            SAY("cannot make the picture of " + map_path + " into a PNG");
            return 1;
        } else {
            // A build writes the runs the picture's pixels give; a file made
            // another way may draw the same pixels with other runs.
            std::string again;
            for (const COLOUR_LINE_REC& r : ENCODE_RUNS(pic)) {
                again += static_cast<char>(r.COLOUR);
                again += static_cast<char>(r.LENGTH);
            }
            if (again != runs) {
                std::size_t at = 0;
                while (at < again.size() && at < runs.size() && again[at] == runs[at]) ++at;
                notes.push_back("the map file " + map_path + " draws its picture with other runs than a build "
                                "writes (from byte " + std::to_string(at) + " on): a build of the text gives the "
                                "same picture in other bytes");
            }
        }
    }
    std::string text, problem;
    if (!WRITE_WORLD_TEXT(world, std::filesystem::path(world_file).filename().string(), text, problem,
                          png.empty() ? "" : base + ".png")) {
        SAY(world_file + " cannot be written as a world text: " + problem);
        return 1;
    }

    // The text must give this world back; say so when it cannot.
    std::vector<WORLD_PROBLEM> problems;
    const WORLD_TEXT again = PARSE_WORLD_TEXT(text, problems);
    if (!problems.empty()) {
        notes.push_back("the text of " + world_file + " does not build as it stands: line " +
                        std::to_string(problems.front().LINE) + ": " + problems.front().TEXT);
    } else {
        std::array<uint8_t, WORLD_RECORD_SIZE> rebuilt{};
        ENCODE_WORLD_RECORD(again.WORLD, rebuilt);
        if (rebuilt != bytes)
            notes.push_back(world_file +
                            " holds bytes its text does not carry (filler after names, unused slots, links past their "
                            "count); a build of the text leaves them out");
    }
    if (size > WORLD_RECORD_SIZE)
        notes.push_back("the " + std::to_string(size - WORLD_RECORD_SIZE) + " bytes after the world record of " +
                        world_file + " are not part of the world");

    if (out_dir.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        for (const std::string& note : notes) SAY("note: " + note);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::vector<OUTPUT_FILE> files{{std::filesystem::path(out_dir) / (base + ".txt"),
                                    std::vector<uint8_t>(text.begin(), text.end())}};
    if (!png.empty()) files.push_back({std::filesystem::path(out_dir) / (base + ".png"), png});
    std::error_code ec;
    for (const OUTPUT_FILE& f : files)
        if (!force && std::filesystem::exists(std::filesystem::symlink_status(f.PATH, ec))) {
            SAY(f.PATH.string() + " is there already: dump into another folder, or with --force to replace it");
            return 1;
        }
    if (!WRITE_FILES(files, why)) {
        SAY(why);
        return 1;
    }
    for (const std::string& note : notes) SAY("note: " + note);
    std::printf("%s: %s\n", PROGRAM,
                ESCAPED(world_file + ": written to " + files[0].PATH.string() +
                        (png.empty() ? "" : " and " + files[1].PATH.string()))
                    .c_str());
    return 0;
}

// Where the guide to world texts is: installed beside the game's other
// documents, or in the source.
std::string GUIDE() {
    if (!DATA_FOLDER.empty()) {
        // share/velmoria beside share/doc, or a game's share/games/velmoria.
        std::filesystem::path share = std::filesystem::path(DATA_FOLDER).parent_path();
        if (share.filename() == "games") share = share.parent_path();
        if (share.filename() == "share") {
            const std::filesystem::path guide = share / "doc" / "velmoria" / "making-worlds.md";
            std::error_code ec;
            if (std::filesystem::is_regular_file(guide, ec)) return guide.string();
        }
    }
    return "docs/making-worlds.md in Velmoria's source";
}

int RUN(int argc, char** argv) {
    DATA_FOLDER = SHIPPED_DATA_FOLDER(RUNNING_PROGRAM_PATH());
    DOS_SET_DATA_DIR(DATA_FOLDER);
    CLI::App app{"Makes Velmoria worlds from world texts, and world texts from world files.\n"
                 "The text format is described in " + GUIDE() + ".",
                 PROGRAM};
    app.require_subcommand(1);

    std::string text_file;
    BUILD_OPTIONS o;
    CLI::App* build = app.add_subcommand(
        "build", "Writes NAME.wld and NAME.map (NAME from the text's map file name) beside the text");
    build->add_option("WORLD.txt", text_file, "the world text")->required();
    build->add_option("--out", o.OUT_DIR, "write into this directory instead");
    build->add_option("--png", o.PNG, "also write a preview of the picture, with region numbers, as a PNG");
    build->add_flag("--force", o.FORCE,
                    "replace or hide a world of the same map file name or name, in the folder or shipped "
                    "with the game");
    build->add_flag("--allow-unlinked", o.ALLOW_UNLINKED,
                    "build a world whose regions fall into parts that no link joins");
    build->add_flag("--world-only", o.WORLD_ONLY,
                    "write the world file only: no picture is drawn or checked (for a world whose picture "
                    "is drawn another way, as World 1990's is)");

    std::string world_file, dump_dir;
    bool dump_force = false;
    CLI::App* dump = app.add_subcommand("dump", "Writes the world text of a world file to standard output");
    dump->add_option("NAME.wld", world_file, "the world file")->required();
    dump->add_option("--out", dump_dir,
                     "write NAME.txt into this folder instead, and the world's picture beside it as NAME.png, "
                     "which the text names: a build of the text gives the world back");
    dump->add_flag("--force", dump_force, "replace NAME.txt and NAME.png in that folder");

    WORLD_CHECK_PLAN check_plan;
    CLI::App* check = app.add_subcommand(
        "check", "Plays seeded computer-only games on a world at 2 to 10 players, beside World 1990, and reports "
                 "how often they stall and how fair its seats are");
    check->add_option("NAME.wld", check_plan.WORLD, "the world file")->required();
    ADD_NUMBER_OPTION(*check, "--games", check_plan.GAMES, "games at each number of players", 1, 100000)
        ->capture_default_str();
    ADD_NUMBER_OPTION(*check, "--round-limit", check_plan.ROUND_LIMIT,
                      "a game still going after this round counts as stalled", 1, 32000)
        ->capture_default_str();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        std::replace(what.begin(), what.end(), '\n', ' ');
        SAY(what + " (try --help)");
        return 1;
    }
    if (build->parsed()) {
        std::error_code ec;
        if (!o.OUT_DIR.empty() && !std::filesystem::is_directory(o.OUT_DIR, ec)) {
            SAY("cannot write into " + o.OUT_DIR + ": " +
                (std::filesystem::exists(o.OUT_DIR, ec) ? "it is not a folder" : "no such folder"));
            return 1;
        }
        return BUILD(text_file, o);
    }
    if (check->parsed()) {
        // A plain name that is no file here is a shipped world's, as for dump.
        if (const std::string shipped = DOS_SHIPPED_COPY(check_plan.WORLD); !shipped.empty())
            check_plan.WORLD = shipped;
        std::string report, error;
        int warnings = 0;
        if (!CHECK_WORLD(check_plan, report, warnings, error)) {
            SAY(error);
            return 1;
        }
        // Line by line: the report quotes the world's name, which may hold anything.
        for (std::size_t start = 0; start < report.size();) {
            const std::size_t end = report.find('\n', start);
            std::printf("%s\n", ESCAPED(report.substr(start, end - start)).c_str());
            start = end == std::string::npos ? report.size() : end + 1;
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::error_code ec;
    if (!dump_dir.empty() && !std::filesystem::is_directory(dump_dir, ec)) {
        SAY("cannot write into " + dump_dir + ": " +
            (std::filesystem::exists(dump_dir, ec) ? "it is not a folder" : "no such folder"));
        return 1;
    }
    return DUMP(world_file, dump_dir, dump_force);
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
