#!/usr/bin/env python3
"""The floor check on small trees: a clean one passes, each kind of fault fails."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-floors")

# A tree that keeps every rule: each floor includes only itself and below.
CLEAN = {
    "platform/graph.h": "#pragma once\n",
    "platform/graph.cpp": '#include "platform/graph.h"\n',
    "platform/sdl/window.cpp": "#include <SDL.h>\n#include \"platform/graph.h\"\n",
    "console/scrnout.cpp": '#include "platform/graph.h"\n',
    "game/world_data.h": "#pragma once\nextern int REGIONS;\n",
    "game/world_data.cpp": '#include "game/world_data.h"\nint REGIONS = 0;\n',
    "game/combat.cpp": '#include "game/world_data.h"\n#include "console/scrnout.h"\n',
    "ai/threat.cpp": '#include "game/combat.h"\n',
    "display/map_screen.cpp": '#include "game/combat.h"\n#include "platform/graph.h"\n',
    "interaction/region_entry.cpp": '#include "display/map_screen.h"\n',
    "program/program.cpp": '#include "interaction/region_entry.h"\n',
    "app/main.cpp": '#include "program/program.h"\n#include "platform/sdl/window.h"\n',
    "docs/architecture.md": "<!-- floors picture: made by scripts/check-floors --write-picture -->\n"
                            "<!-- end of floors picture -->\n",
}

# Each fault: the files it adds to the clean tree, and a part of the message.
FAULTS = [
    ("a computer player includes the map screen",
     {"ai/threat.cpp": '#include "display/map_screen.h"\n'}, "includes display/map_screen.h"),
    ("a rule asks the human directly",
     {"game/combat.cpp": '#include "interaction/region_entry.h"\n'}, "from the presentation floor"),
    ("the saved game reaches up to the rules",
     {"game/world_data.cpp": '#include "game/combat.h"\n'}, "the state floor includes game/combat.h"),
    ("the presentation calls the program",
     {"display/map_screen.cpp": '#include "program/program.h"\n'}, "from the program floor"),
    ("SDL in a game unit",
     {"display/map_screen.cpp": "#include <SDL2/SDL.h>\n"}, "SDL is included outside"),
    ("a rule names a backend",
     {"game/combat.cpp": '#include "platform/headless/headless.h"\n'}, "names the backend"),
    ("a test of the rules alone reaches for the screen",
     {"tests/game/combat_test.cpp": '#include "display/map_screen.h"\n'}, "a program of the rules alone"),
    ("a test folder of its own kind",
     {"tests/e2e_files/files_test.cpp": "// runs\n"}, "follows no source folder"),
    ("a benchmark leans on test support",
     {"bench/bench_game.cpp": '#include "tests/support/fixture.h"\n'}, "includes test support"),
    ("a global declared in a source file",
     {"game/combat.cpp": "extern int REGIONS;\n"}, "extern declaration in a source file"),
    ("the naming rule in a comment",
     {"game/combat.cpp": "// as the " + "s" + "pec says\n"}, "naming rule"),
    ("the naming rule in a section number",
     {"docs/notes.md": "See " + "Part" + " 5.1 for the map.\n"}, "naming rule"),
    ("the naming rule in a file name",
     {"docs/" + "s" + "pec_notes.md": "notes\n"}, "the file's name"),
]


def run(root, *args):
    return subprocess.run([sys.executable, CHECK, "--root", root, *args], capture_output=True, text=True)


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


class CheckFloorsTest(unittest.TestCase):
    def tree(self, extra=None):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        make_tree(self.tmp.name, CLEAN)
        run(self.tmp.name, "--write-picture")
        make_tree(self.tmp.name, extra or {})
        return self.tmp.name

    def test_clean_tree_passes(self):
        result = run(self.tree())
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_each_fault_fails(self):
        for name, files, message in FAULTS:
            with self.subTest(name):
                result = run(self.tree(files))
                self.assertEqual(result.returncode, 1, name)
                self.assertIn(message, result.stderr)

    def test_out_of_date_picture_fails_until_rewritten(self):
        root = self.tree({"display/pointer.cpp": '#include "display/map_screen.h"\n'})
        result = run(root)
        self.assertEqual(result.returncode, 1)
        self.assertIn("picture of the floors is out of date", result.stderr)
        self.assertEqual(run(root, "--write-picture").returncode, 0)
        self.assertEqual(run(root).returncode, 0)
        with open(os.path.join(root, "docs", "architecture.md"), encoding="utf-8") as f:
            self.assertIn("display/: map_screen pointer", f.read())

    def test_graph_counts_includes_between_folders(self):
        result = run(self.tree(), "--graph")
        self.assertEqual(result.returncode, 0)
        self.assertIn("1  ai -> game", result.stdout)
        self.assertIn("1  display -> game", result.stdout)
        self.assertIn("1  display -> platform", result.stdout)


if __name__ == "__main__":
    unittest.main()
