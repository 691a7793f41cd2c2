#!/usr/bin/env python3
"""The floor check on small trees, read by the real compiler through a compile
database made for each: a clean tree passes, each kind of fault fails."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-floors")
COMPILER = os.environ.get("CXX") or "c++"

# A tree that keeps every rule: each floor includes only itself and below.
CLEAN = {
    "platform/libraries/graph.h": "#pragma once\n",
    "platform/libraries/graph.cpp": '#include "platform/libraries/graph.h"\n',
    "platform/machine/machine.h": "#pragma once\n",
    "platform/machine/machine.cpp": '#include "platform/machine/machine.h"\n',
    "platform/headless/headless.h": '#pragma once\n#include "platform/libraries/graph.h"\n',
    "platform/sdl/window.h": '#pragma once\n#include "platform/libraries/graph.h"\n',
    "platform/sdl/window.cpp": '#include <SDL.h>\n#include "platform/sdl/window.h"\n',
    "console/scrnout.h": '#pragma once\n#include "platform/libraries/graph.h"\n',
    "console/scrnout.cpp": '#include "console/scrnout.h"\n',
    "game/world_data.h": "#pragma once\nextern int REGIONS;\n",
    "game/world_data.cpp": '#include "game/world_data.h"\nint REGIONS = 0;\n',
    "game/turn_cycle.h": '#pragma once\n#include "game/world_data.h"\n',
    "game/turn_cycle.cpp": '#include "game/turn_cycle.h"\n',
    "game/combat.h": '#pragma once\n#include "game/world_data.h"\n',
    "game/combat.cpp": '#include "game/combat.h"\n#include "console/scrnout.h"\n',
    "ai/threat.h": '#pragma once\n#include "game/combat.h"\n',
    "ai/threat.cpp": '#include "ai/threat.h"\n',
    "display/map_screen.h": '#pragma once\n#include "game/combat.h"\n',
    "display/map_screen.cpp": '#include "display/map_screen.h"\n#include "platform/libraries/graph.h"\n',
    "interaction/region_entry.h": '#pragma once\n#include "display/map_screen.h"\n',
    "interaction/region_entry.cpp": '#include "interaction/region_entry.h"\n',
    "program/program.h": '#pragma once\n#include "interaction/region_entry.h"\n',
    "program/program.cpp": '#include "program/program.h"\n',
    "app/main.cpp": '#include "program/program.h"\n#include "platform/sdl/window.h"\n',
    "tools/make_map.cpp": '#include "display/map_screen.h"\n',
    "tests/support/scratch.h": '#pragma once\n#include "platform/libraries/graph.h"\n',
    "tests/platform/libraries/graph_test.cpp": '#include "platform/libraries/graph.h"\n#include "tests/support/scratch.h"\n',
    "tests/platform/sdl/window_test.cpp": '#include <SDL.h>\n#include "platform/sdl/window.h"\n'
                                          '#include "program/program.h"\n',
    "tests/game/combat_test.cpp": '#include "game/combat.h"\n',
    "tests/tools/make_map_test.cpp": '#include "display/map_screen.h"\n',
    "bench/bench_game.cpp": '#include "game/combat.h"\n',
    "docs/architecture.md": "<!-- floors picture: made by scripts/check-floors --write-picture -->\n"
                            "<!-- end of floors picture -->\n",
}

# SDL's headers, outside the tree as the system's are.
SDL_HEADERS = {"SDL2/SDL.h": "#pragma once\n"}
SDL_UNITS = ("platform/sdl/", "tests/platform/sdl/")

# Each fault: the files it adds to (or changes in) the clean tree, and a part
# of the message. The compile database lists the clean tree's units only, so a
# file added here is read with the flags of a unit of its folder.
FAULTS = [
    ("a quoted include of a folder above",
     {"ai/threat.cpp": '#include "display/map_screen.h"\n'},
     "ai/threat.cpp:1: the players floor includes display/map_screen.h from the presentation floor"),
    ("the rules include a computer player",
     {"game/combat.cpp": '#include "ai/threat.h"\n'},
     "game/combat.cpp:1: the rules floor includes ai/threat.h from the players floor"),
    ("angle brackets around a header of the floor above",
     {"game/world_data.cpp": "#include <game/turn_cycle.h>\n"},
     "the state floor includes game/turn_cycle.h from the rules floor"),
    ("a bare name found beside the includer",
     {"game/world_data.cpp": '#include "turn_cycle.h"\n'},
     "the state floor includes game/turn_cycle.h from the rules floor"),
    ("a climb out of the folder",
     {"game/combat.cpp": '#include "../display/map_screen.h"\n'},
     "the rules floor includes display/map_screen.h from the presentation floor"),
    ("the presentation in angle brackets",
     {"game/combat.cpp": "#include <display/map_screen.h>\n"},
     "the rules floor includes display/map_screen.h from the presentation floor"),
    ("a header named by a macro",
     {"game/combat.cpp": '#define SCREEN "display/map_screen.h"\n#include SCREEN\n'},
     "the rules floor includes display/map_screen.h from the presentation floor"),
    ("a header that no unit includes",
     {"game/lonely.h": '#pragma once\n#include "display/map_screen.h"\n'},
     "game/lonely.h:3: the rules floor includes display/map_screen.h"),
    ("the machine includes a library that stands on it",
     {"platform/machine/machine.cpp": '#include "platform/libraries/graph.h"\n'},
     "platform/machine/machine.cpp:1: the machine floor includes platform/libraries/graph.h from the libraries floor"),
    ("a unit of the platform outside its sub-folders",
     {"platform/video.cpp": "int VIDEO = 0;\n"}, "platform/video.cpp: platform/ is a folder the floor table does not know"),
    ("a unit the build does not compile",
     {"platform/browser/page.cpp": '#include "display/map_screen.h"\n'},
     "the backends floor includes display/map_screen.h"),
    ("the window backend included from the presentation",
     {"display/map_screen.cpp": '#include "../platform/sdl/window.h"\n'},
     "display/map_screen.cpp:1: names the backend platform/sdl/"),
    ("a rule names a backend",
     {"game/combat.cpp": '#include "platform/headless/headless.h"\n'}, "names the backend platform/headless/"),
    ("a new folder between the platform and the presentation",
     {"video/screen.h": '#pragma once\n#include "display/map_screen.h"\n',
      "platform/libraries/graph.cpp": '#include "video/screen.h"\n'},
     "video/screen.h: video/ is a folder the floor table does not know"),
    ("a folder the table does not know, including nothing",
     {"extras/notes.cpp": "int NOTES = 0;\n"}, "extras/notes.cpp: extras/ is a folder the floor table does not know"),
    ("a floor leans on test support",
     {"platform/libraries/graph.cpp": '#include "tests/support/scratch.h"\n'},
     "the libraries floor includes tests/support/scratch.h, which stands on no floor"),
    ("a test of the platform includes the presentation",
     {"tests/platform/libraries/graph_test.cpp": '#include "display/map_screen.h"\n'},
     "tests/platform/libraries/graph_test.cpp: a test of platform/libraries/ stands on the libraries floor but reaches "
     "display/map_screen.h from the presentation floor"),
    ("a test of the rules reaches the screen through test support",
     {"tests/support/screen.h": '#pragma once\n#include "display/map_screen.h"\n',
      "tests/game/combat_test.cpp": '#include "tests/support/screen.h"\n'},
     "a test of game/ stands on the rules floor but reaches display/map_screen.h from the presentation floor "
     "(through tests/support/screen.h)"),
    ("a benchmark of the rules alone reaches the screen",
     {"bench/rules/bench_rules.cpp": '#include "interaction/region_entry.h"\n'},
     "bench/rules/bench_rules.cpp: a program of the rules alone stands on the rules floor but reaches"),
    ("SDL in a game unit",
     {"display/map_screen.cpp": "#include <SDL2/SDL.h>\n"}, "display/map_screen.cpp:1: SDL is included outside"),
    ("SDL's own name where the unit's flags cannot find it",
     {"display/map_screen.cpp": "#include <SDL.h>\n"}, "SDL is included outside platform/sdl/ (SDL.h"),
    ("a test folder of its own kind",
     {"tests/e2e_files/files_test.cpp": "// runs\n"}, "follows no source folder"),
    ("a benchmark leans on test support",
     {"bench/seeded.h": '#pragma once\n#include "tests/support/scratch.h"\n',
      "bench/bench_game.cpp": '#include "bench/seeded.h"\n'},
     "bench/bench_game.cpp: a benchmark includes test support (tests/support/scratch.h)"),
    ("a global declared in a source file",
     {"game/combat.cpp": "extern int REGIONS;\n"}, "extern declaration in a source file"),
    ("the naming rule in a comment",
     {"game/combat.cpp": "// as the " + "s" + "pec says\n"}, "naming rule"),
    ("the naming rule in a section number",
     {"docs/notes.md": "See " + "Part" + " 5.1 for the map.\n"}, "naming rule"),
    ("the naming rule in a file name",
     {"docs/" + "s" + "pec_notes.md": "notes\n"}, "the file's name"),
]


def make_files(root, files):
    for path, text in files.items():
        if path.endswith(".h"):
            # Headers of the same text and time are one header to GCC's #pragma once.
            text = f"// {path}\n" + text
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def write_compile_database(base, root):
    """The database a build of the clean tree would write: every unit with its flags."""
    build = os.path.join(base, "build")
    os.makedirs(build, exist_ok=True)
    system = os.path.join(base, "system")
    entries = []
    for path in sorted(p for p in CLEAN if p.endswith(".cpp")):
        flags = ["-std=c++20", "-I" + root, "-isystem", system]
        if path.startswith(SDL_UNITS):
            flags += ["-isystem", os.path.join(system, "SDL2")]  # as SDL's pkg-config gives
        source = os.path.join(root, path)
        entries.append({"directory": build, "file": source,
                        "arguments": [COMPILER, *flags, "-o", path + ".o", "-c", source]})
    with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump(entries, f)
    return build


class CheckFloorsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The clean tree with its picture written once; each test works on a copy.
        cls.base = tempfile.mkdtemp()
        cls.clean_root = os.path.join(cls.base, "clean")
        make_files(cls.clean_root, CLEAN)
        result = cls.run_check(cls.base, cls.clean_root, "--write-picture")
        if result.returncode != 0:
            raise RuntimeError(result.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.base)

    @staticmethod
    def run_check(base, root, *args):
        make_files(os.path.join(base, "system"), SDL_HEADERS)
        build = write_compile_database(base, root)
        return subprocess.run([sys.executable, CHECK, "--root", root, "--build-dir", build, *args],
                              capture_output=True, text=True)

    def tree(self, extra=None):
        base = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, base)
        root = os.path.join(base, "tree")
        shutil.copytree(self.clean_root, root)
        make_files(root, extra or {})
        return base, root

    def check(self, extra=None, *args):
        return self.run_check(*self.tree(extra), *args)

    def test_clean_tree_passes(self):
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")

    def test_out_of_date_picture_fails_until_rewritten(self):
        base, root = self.tree({"display/pointer.cpp": '#include "display/map_screen.h"\n'})
        result = self.run_check(base, root)
        self.assertEqual(result.returncode, 1)
        self.assertIn("picture of the floors is out of date", result.stderr)
        self.assertEqual(self.run_check(base, root, "--write-picture").returncode, 0)
        self.assertEqual(self.run_check(base, root).returncode, 0)
        with open(os.path.join(root, "docs", "architecture.md"), encoding="utf-8") as f:
            picture = f.read()
        self.assertIn("display/: map_screen pointer", picture)
        self.assertIn("tools/: make_map", picture)
        self.assertRegex(picture, r"tools .*\n +tools/: make_map\n +\| includes presentation\n")

    def test_graph_counts_includes_between_folders_as_the_compiler_opens_them(self):
        # The bare name is found beside its includer, as the compiler finds it.
        result = self.check({"ai/threat.cpp": '#include "threat.h"\n#include "../game/turn_cycle.h"\n'},
                            "--graph")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("   2  ai -> game\n", result.stdout)  # game/combat.h from ai/threat.h, the turn cycle
        self.assertIn("   1  display -> game\n", result.stdout)
        self.assertIn("   1  tools -> display\n", result.stdout)
        self.assertNotIn("ai -> ai", result.stdout)

    def test_no_compile_database_is_a_clear_error(self):
        base, root = self.tree()
        result = subprocess.run([sys.executable, CHECK, "--root", root, "--build-dir", os.path.join(base, "none")],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        self.assertIn("no compile_commands.json", result.stderr)


def fault_test(files, message):
    def test(self):
        result = self.check(files)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(message, result.stderr)
    return test


for _name, _files, _message in FAULTS:
    setattr(CheckFloorsTest, "test_fails_on_" + re.sub(r"\W+", "_", _name), fault_test(_files, _message))


if __name__ == "__main__":
    unittest.main()
