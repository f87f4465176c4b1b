"""Registers the launchers from a program directory whose name needs every kind of quoting, and
reads them back as a desktop would."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.environ["INSTALL_DESKTOP"]
BUILT = os.environ["PROGRAM_DIR"]


def exec_program(value):
    """The first argument of an Exec value, unescaped as the desktop entry rules say."""
    value = re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(
        m.group(1), m.group(1)), value)  # string value
    assert value.startswith('"'), value
    out, i = "", 1
    while value[i] != '"':
        if value[i] == "\\":
            i += 1
        out += value[i]
        i += 1
    return out.replace("%%", "%")


def entry(path):
    with open(path, encoding="utf-8") as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)


class InstallDesktop(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.program_dir = os.path.join(self.tmp, 'Mervo "Tape" $HOME `x` 100% & a\\b')
        os.makedirs(self.program_dir)
        shutil.copytree(os.path.join(BUILT, "desktop"), os.path.join(self.program_dir, "desktop"))
        for name in ("MervoTape", "Klavo"):
            path = os.path.join(self.program_dir, name)
            with open(path, "w") as f:
                f.write("#!/bin/sh\n")
            os.chmod(path, 0o755)
        self.data = os.path.join(self.tmp, "data")
        self.env = dict(os.environ, XDG_DATA_HOME=self.data, HOME=self.tmp)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def run_script(self, *args):
        return subprocess.run(["bash", SCRIPT, *args], env=self.env, capture_output=True,
                              text=True)

    def test_registers_both_programs_with_their_icons_and_takes_them_away(self):
        done = self.run_script(self.program_dir)
        self.assertEqual(done.returncode, 0, done.stderr)
        for name, icon in (("MervoTape", "mervotape"), ("Klavo", "klavo")):
            values = entry(os.path.join(self.data, "applications", icon + ".desktop"))
            self.assertEqual(exec_program(values["Exec"]), os.path.join(self.program_dir, name))
            self.assertEqual(values["Path"].replace("\\\\", "\\"), self.program_dir)
            self.assertEqual(values["Icon"], icon)
            for size in ("16x16", "48x48", "256x256"):
                self.assertTrue(os.path.isfile(os.path.join(
                    self.data, "icons/hicolor", size, "apps", icon + ".png")), size)
            self.assertTrue(os.path.isfile(os.path.join(
                self.data, "icons/hicolor/scalable/apps", icon + ".svg")))
        gone = self.run_script("--uninstall")
        self.assertEqual(gone.returncode, 0, gone.stderr)
        self.assertEqual(os.listdir(os.path.join(self.data, "applications")).count(
            "mervotape.desktop"), 0)
        leftovers = [f for _, _, files in os.walk(os.path.join(self.data, "icons"))
                     for f in files if f.startswith(("mervotape.", "klavo."))]
        self.assertEqual(leftovers, [])

    def test_a_folder_without_the_built_programs_is_refused(self):
        empty = os.path.join(self.tmp, "empty")
        os.makedirs(empty)
        refused = self.run_script(empty)
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("build the programs first", refused.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.data, "applications")))


if __name__ == "__main__":
    sys.exit(unittest.main())
