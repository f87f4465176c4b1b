#!/usr/bin/env python3
"""Runs scripts/check_includes.py on small source trees and checks what it reports.

The checker runs as a subprocess so its command line, exit status and output format are what is
tested. CHECK_INCLUDES names the checker; without it the one in this checkout is used.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

REPO_ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECKER = pathlib.Path(os.environ.get("CHECK_INCLUDES")
                       or REPO_ROOT / "scripts" / "check_includes.py")

REPORT_LINE = re.compile(r"^(?P<path>[^:]+):(?P<line>\d+): (?P<reason>.+)$")


def write_tree(root, files):
    for relative, text in files.items():
        path = pathlib.Path(root, relative)
        path.parent.mkdir(parents=True, exist_ok=True)
        if isinstance(text, bytes):
            path.write_bytes(text)
        else:
            path.write_text(text, encoding="utf-8")


def run_checker(*args, cwd=None):
    return subprocess.run([sys.executable, str(CHECKER), *map(str, args)],
                          capture_output=True, text=True, cwd=cwd, timeout=60)


class IncludeCheckerTest(unittest.TestCase):
    def setUp(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="check_includes_"))
        self.addCleanup(shutil.rmtree, self.root)

    def check(self, files):
        """Runs the checker on a fresh tree of `files`: {(path, line): reason} and the result."""
        write_tree(self.root, files)
        result = run_checker(self.root)
        reported = {}
        for line in result.stdout.splitlines():
            match = REPORT_LINE.match(line)
            self.assertIsNotNone(match, f"unexpected output line: {line!r}")
            reported[(match["path"], int(match["line"]))] = match["reason"]
        return reported, result

    def assert_reports(self, files, expected):
        """The checker flags exactly the (path, line) pairs in `expected`, and exits accordingly."""
        reported, result = self.check(files)
        self.assertEqual(set(reported), set(expected), result.stdout + result.stderr)
        if expected:
            self.assertEqual(result.returncode, 1, result.stderr)
        else:
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertEqual(result.stdout, "")
        return reported

    def test_clean_tree_passes(self):
        # Every kind of include the real tree relies on, each allowed.
        self.assert_reports({
            "core/Paths.cpp": '#include "core/Paths.h"\n#include "Detail.h"\n'
                              '#include "detail/Parse.h"\n#include <QString>\n'
                              '#include <shell/CMainWindow.h>\n',
            "audio/engine/CWaveEngine.cpp": '#include "audio/engine/CWaveEngine.h"\n'
                                            '#include "mixer/CMixerMute.h"\n'
                                            '#include "effects/Chain.h"\n'
                                            '#include "platform/wave/WaveSystem.h"\n',
            "views/CWaveView.h": '#include "audio/engine/CWaveEngine.h"\n#include "skin/Skin.h"\n',
            "shell/CMainWindow.cpp": '#include "pages/songs/CSongPage.h"\n#include "net/Client.h"\n',
            "server/Main.cpp": '#include "net/Protocol.h"\n',
            "tools/sound/Convert.cpp": '#include "tools/sound/Convert.h"\n#include "views/CWaveView.h"\n',
            "tests/audio/Engine_test.cpp": '#include "support/TempDir.h"\n#include "Mp3Checks.h"\n'
                                           '#include "shell/CMainWindow.h"\n#include "tools/sound/X.h"\n',
            "bench/shell/Startup_bench.cpp": '#include "tests/support/TempDir.h"\n'
                                             '#include "PaintProbe.h"\n#include "bench/Common.h"\n',
        }, set())

    def test_upward_include_names_file_line_and_include(self):
        reported, result = self.check({
            "core/Paths.cpp": '#include "core/Paths.h"\n\n#include "shell/CMainWindow.h"\n',
        })
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(),
                         ["core/Paths.cpp:3: layer 'core' may not include \"shell/CMainWindow.h\""])

    def test_layer_edges(self):
        # One include per file, so each flagged file is one refused edge.
        edges = [
            # (including file, include, refused)
            ("core/A.cpp", "ui/Widget.h", True),
            ("ui/A.cpp", "skin/Skin.h", True),
            ("skin/A.cpp", "ui/Widget.h", False),
            ("platform/A.cpp", "mixer/CMixerMute.h", True),
            ("effects/A.cpp", "platform/AudioBackend.h", True),
            ("mixer/A.cpp", "platform/mixer/MixerSystem.h", False),
            ("mixer/B.cpp", "audio/Engine.h", True),
            ("audio/A.cpp", "views/CWaveView.h", True),
            ("net/A.cpp", "ui/Widget.h", True),
            ("views/A.cpp", "net/Client.h", True),
            ("views/B.cpp", "pages/WorkingPage.h", True),
            ("pages/A.cpp", "net/Client.h", False),
            ("pages/B.cpp", "shell/CMainWindow.h", True),
            ("shell/A.cpp", "tools/Tool.h", True),
            ("server/A.cpp", "ui/Widget.h", True),
            ("keyboard/A.cpp", "net/Client.h", True),
            ("keyboard/B.cpp", "audio/Engine.h", True),
            ("tools/A.cpp", "pages/WorkingPage.h", True),
            ("tools/B.cpp", "keyboard/Synth.h", True),
            ("tests/A.cpp", "keyboard/Synth.h", False),
            ("tests/B.cpp", "bench/Common.h", True),
            ("bench/A.cpp", "tests/support/TempDir.h", False),
        ]
        files = {path: f'#include "{include}"\n' for path, include, _ in edges}
        expected = {(path, 1) for path, _, refused in edges if refused}
        self.assert_reports(files, expected)

    def test_include_line_forms(self):
        self.assert_reports({
            "core/A.h": '  #  include   "shell/X.h"\n'          # spacing the preprocessor accepts
                        '#include <shell/X.h>\n'                # library style: not checked
                        '// #include "shell/X.h"\n'             # commented out at line start
                        '#include "core/B.h" // see shell/X.h\n'
                        '#include "ui/Y.h"\r\n',                # CRLF line ending
        }, {("core/A.h", 1), ("core/A.h", 5)})

    def test_line_numbers_survive_odd_bytes(self):
        # GBK text is not UTF-8, and a form feed is a line break to str.splitlines but not to
        # the compiler: both must leave the reported line number the compiler's.
        self.assert_reports({
            "core/Gbk.cpp": b'// \xd2\xf4\xc0\xd6 \x0c page\n\n#include "shell/X.h"\n',
        }, {("core/Gbk.cpp", 3)})

    def test_dot_dot_and_absolute_includes_are_refused_everywhere(self):
        reported = self.assert_reports({
            "core/A.cpp": '#include "../ui/Widget.h"\n',
            "shell/A.cpp": '#include "core/../core/Paths.h"\n',
            "tests/A.cpp": '#include "support/../../core/Paths.h"\n',
            "bench/A.cpp": '#include "..\\tests\\X.h"\n',
            "audio/A.cpp": '#include "/usr/include/alsa/asoundlib.h"\n',
            "audio/B.cpp": '#include "..hidden.h"\n',       # a name, not a component
        }, {("core/A.cpp", 1), ("shell/A.cpp", 1), ("tests/A.cpp", 1), ("bench/A.cpp", 1),
            ("audio/A.cpp", 1)})
        self.assertIn("..", reported[("tests/A.cpp", 1)])

    def test_page_families(self):
        reported = self.assert_reports({
            "pages/songs/CSongPage.cpp": '#include "pages/WorkingPage.h"\n'
                                         '#include "pages/songs/SongList.h"\n'
                                         '#include "SongList.h"\n'
                                         '#include "pages/songs/detail/Row.h"\n'
                                         '#include "pages/rooms/CRoomPage.h"\n',
            "pages/songs/detail/Row.cpp": '#include "pages/rooms/CRoomPage.h"\n',
            "pages/WorkingPage.cpp": '#include "pages/PageKit.h"\n'
                                     '#include "pages/songs/CSongPage.h"\n'
                                     '#include "songs/CSongPage.h"\n',
            "shell/CMainWindow.cpp": '#include "pages/songs/CSongPage.h"\n'
                                     '#include "pages/rooms/CRoomPage.h"\n',
        }, {("pages/songs/CSongPage.cpp", 5), ("pages/songs/detail/Row.cpp", 1),
            ("pages/WorkingPage.cpp", 2), ("pages/WorkingPage.cpp", 3)})
        self.assertIn("songs", reported[("pages/songs/CSongPage.cpp", 5)])
        self.assertIn("rooms", reported[("pages/songs/CSongPage.cpp", 5)])

    def test_platform_backends(self):
        reported = self.assert_reports({
            "platform/wave/alsa/AlsaWaveSystem.cpp": '#include "platform/alsa/AlsaCards.h"\n'
                                                     '#include "platform/mixer/alsa/Map.h"\n'
                                                     '#include "platform/wave/WaveSystem.h"\n'
                                                     '#include "platform/AudioBackend.h"\n'
                                                     '#include "platform/wave/common/Ring.h"\n'
                                                     '#include "platform/wave/virtual/Port.h"\n'
                                                     '#include "platform/mixer/virtual/M.h"\n'
                                                     '#include "platform/virtual/Shared.h"\n',
            "platform/wave/alsa/detail/Hw.cpp": '#include "platform/wave/pulse/Stream.h"\n',
            "platform/mixer/pulse/PulseMixer.cpp": '#include "platform/gstreamer/Bus.h"\n',
            "platform/alsa/AlsaCards.cpp": '#include "platform/wave/alsa/AlsaPcmPort.h"\n'
                                           '#include "platform/wave/virtual/Port.h"\n',
            # The factories pick a backend, so they see them all.
            "platform/wave/WaveFactory.cpp": '#include "platform/wave/alsa/AlsaWaveSystem.h"\n'
                                             '#include "platform/wave/virtual/VirtualWave.h"\n',
            "platform/DeviceSystems.cpp": '#include "platform/mixer/pulse/PulseMixer.h"\n',
        }, {("platform/wave/alsa/AlsaWaveSystem.cpp", 6),
            ("platform/wave/alsa/AlsaWaveSystem.cpp", 7),
            ("platform/wave/alsa/AlsaWaveSystem.cpp", 8),
            ("platform/wave/alsa/detail/Hw.cpp", 1),
            ("platform/mixer/pulse/PulseMixer.cpp", 1),
            ("platform/alsa/AlsaCards.cpp", 2)})
        reason = reported[("platform/wave/alsa/AlsaWaveSystem.cpp", 6)]
        self.assertIn("alsa", reason)
        self.assertIn("virtual", reason)

    def test_only_layer_sources_are_read(self):
        upward = '#include "shell/CMainWindow.h"\n'
        self.assert_reports({
            "core/build-debug/Generated.h": upward,
            "core/.cache/Stale.h": upward,
            "core/Notes.txt": upward,
            "core/CMakeLists.txt": upward,
            "build/core/Moc.cpp": upward,
            "resources/Embed.cpp": upward,
            "core/A.hpp": upward,
            "core/B.cc": upward,
        }, {("core/A.hpp", 1), ("core/B.cc", 1)})

    def test_default_root_is_the_folder_above_scripts(self):
        write_tree(self.root, {"core/Paths.cpp": '#include "ui/Widget.h"\n'})
        (self.root / "scripts").mkdir()
        shutil.copy(CHECKER, self.root / "scripts" / "check_includes.py")
        result = subprocess.run([sys.executable, str(self.root / "scripts" / "check_includes.py")],
                                capture_output=True, text=True, cwd=tempfile.gettempdir(),
                                timeout=60)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertTrue(result.stdout.startswith("core/Paths.cpp:1: "), result.stdout)

    def test_usage_errors_exit_2(self):
        for args in ([self.root / "missing"], [self.root, self.root]):
            with self.subTest(args=args):
                result = run_checker(*args)
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    unittest.main()
