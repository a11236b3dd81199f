#!/usr/bin/env python3
"""The bundles' build rules depend on what the content is checked and packed
with — the component schema, the tool's and the engine's libraries — and not
on the wwbundle program or the game's libraries, so an edit to game code that
keeps every field table rebuilds no bundle. The schema's own rule follows the
program and is restated, so an unchanged schema stops there.

usage: bundle_inputs_test.py <build folder> <ninja> <StreamingAssets folder> <game file>...
(the game files: the wwbundle program and each game library)"""

import os
import pathlib
import re
import subprocess
import sys
import unittest

BUILD = NINJA = ASSETS = None
GAME_FILES = []
SCHEMA = "tools/bundles/components.schema.json"


def inputs(output):
    """The explicit and implicit inputs of the rule that makes `output`, as
    absolute paths; order-only ones (which only order the build) are left out."""
    query = subprocess.run([NINJA, "-C", str(BUILD), "-t", "query", output],
                           capture_output=True, text=True, check=True).stdout
    found, in_inputs = [], False
    for line in query.splitlines():
        if line.startswith("  input:"):
            in_inputs = True
        elif line.startswith("  outputs:"):
            in_inputs = False
        elif in_inputs and line.startswith("    "):
            item = line.strip()
            if item.startswith("||"):
                continue
            item = item.lstrip("| ")
            found.append(os.path.normpath(BUILD / item))
    return found


class BundleInputsTest(unittest.TestCase):
    def bundles(self):
        names = sorted(p.name for p in ASSETS.iterdir() if p.is_file())
        self.assertGreaterEqual(len(names), 6, names)
        return [os.path.relpath(ASSETS / n, BUILD) for n in names]

    def test_each_bundle_depends_on_the_schema_and_on_no_game_file(self):
        schema = os.path.normpath(BUILD / SCHEMA)
        game = {os.path.normpath(f) for f in GAME_FILES}
        for bundle in self.bundles():
            with self.subTest(bundle):
                found = inputs(bundle)
                self.assertIn(schema, found)
                self.assertEqual(sorted(game.intersection(found)), [])
                self.assertTrue(any(f.endswith("libww_bundletool.a") for f in found), found)

    def test_the_schema_follows_the_program_and_is_restated(self):
        program = os.path.normpath(GAME_FILES[0])
        self.assertIn(program, inputs(SCHEMA))
        text = (BUILD / "build.ninja").read_text()
        rule = re.search(r"^build " + re.escape(SCHEMA) + r"\b.*?(?=^build |\Z)", text,
                         re.S | re.M)
        self.assertIsNotNone(rule)
        self.assertRegex(rule.group(0), r"\n\s+restat = 1\n")


if __name__ == "__main__":
    BUILD, NINJA, ASSETS = pathlib.Path(sys.argv[1]), sys.argv[2], pathlib.Path(sys.argv[3])
    GAME_FILES = sys.argv[4:]
    unittest.main(argv=sys.argv[:1])
