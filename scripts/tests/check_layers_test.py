#!/usr/bin/env python3
"""Runs scripts/check_layers over small made trees: it must find each kind of fault and no more."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check_layers")


def run(tree):
    """The check's exit code and output over a tree given as {path: text}."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stdout


def include(path):
    return f'#include "{path}"\n'


# The foundation and the model, the model above the foundation.
SOUND = {
    "editor/foundation/text/a.h": "",
    "editor/foundation/text/a.cpp": include("editor/foundation/text/a.h"),
    "editor/model/html/b.h": include("editor/foundation/text/a.h"),
    "editor/model/html/b.cpp": include("editor/model/html/b.h"),
}


class CheckLayersTest(unittest.TestCase):
    def test_private_header_serves_only_its_folder(self):
        tree = dict(SOUND)
        tree["editor/foundation/text/c_private.h"] = ""
        tree["editor/foundation/text/a.cpp"] += include("editor/foundation/text/c_private.h")
        tree["editor/foundation/text/tests/a_test.cpp"] = include("editor/foundation/text/c_private.h")
        self.assertEqual(run(tree)[0], 0)
        tree["editor/foundation/urls/d.cpp"] = include("editor/foundation/text/c_private.h")
        code, out = run(tree)
        self.assertEqual(code, 1)
        self.assertIn("editor/foundation/urls/d.cpp includes editor/foundation/text/c_private.h: "
                      "a private header of another folder", out)

    def test_one_way_tree_passes(self):
        self.assertEqual(run(SOUND), (0, "The subsystems depend on each other one way.\n"))

    def test_cycle_names_both_includes(self):
        tree = dict(SOUND)
        tree["editor/foundation/text/a.cpp"] += include("editor/model/html/b.h")
        code, out = run(tree)
        self.assertEqual(code, 1)
        self.assertIn("include cycle between foundation, model:", out)
        self.assertIn("foundation -> model: editor/foundation/text/a.cpp includes editor/model/html/b.h", out)
        self.assertIn("model -> foundation: editor/model/html/b.h includes editor/foundation/text/a.h", out)

    def test_interface_only_header_is_looked_through(self):
        tree = dict(SOUND)
        tree["editor/shell/views/view.h"] = ""  # no view.cpp: an interface the shell implements
        tree["editor/shell/views/frame.cpp"] = include("editor/foundation/text/a.h")
        tree["editor/foundation/text/a.cpp"] += include("editor/shell/views/view.h")
        self.assertEqual(run(tree)[0], 0)
        # ... but what it includes in turn counts.
        tree["editor/shell/views/view.h"] = include("editor/shell/views/frame.h")
        tree["editor/shell/views/frame.h"] = ""
        code, out = run(tree)
        self.assertEqual(code, 1)
        self.assertIn("foundation -> shell: editor/foundation/text/a.cpp includes editor/shell/views/view.h"
                      " includes editor/shell/views/frame.h", out)

    def test_programs_include_nothing_above_their_subsystem(self):
        tree = dict(SOUND)
        # Their own subsystem, those below, and interfaces that a higher one implements.
        tree["editor/model/html/tests/b_test.cpp"] = include("editor/foundation/text/a.h")
        tree["editor/model/view.h"] = ""
        tree["editor/foundation/text/fuzz/a_fuzz.cpp"] = include("editor/model/view.h")
        self.assertEqual(run(tree)[0], 0)
        tree["editor/foundation/text/tests/a_test.cpp"] = include("editor/model/html/b.h")
        code, out = run(tree)
        self.assertEqual(code, 1)
        self.assertEqual(out, "editor/foundation/text/tests/a_test.cpp includes editor/model/html/b.h: "
                              "a program of the foundation subsystem includes the model subsystem above it\n")

    def test_support_layer_includes_nothing_above_it(self):
        tree = {
            "doclib/document/d.h": "",
            "doclib/support/core/tests/s_test.cpp": include("doclib/document/d.h"),
            "doclib/include/qk_types.h": "",
            "doclib/support/core/s.cpp": include("qk_types.h"),
        }
        code, out = run(tree)
        self.assertEqual(code, 1)
        self.assertEqual(out, "doclib/support/core/tests/s_test.cpp includes doclib/document/d.h: "
                              "the support layer includes a layer above it\n")

    def test_platform_includes_no_subsystem(self):
        tree = dict(SOUND)
        tree["platform/win32/src/p.cpp"] = include("editor/foundation/text/a.h")
        code, out = run(tree)
        self.assertEqual(code, 1)
        self.assertIn("platform/win32/src/p.cpp includes editor/foundation/text/a.h: the platform layer", out)


if __name__ == "__main__":
    unittest.main()
