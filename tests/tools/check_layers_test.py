#!/usr/bin/env python3
"""The layering check on small trees: each case is a tree and the breaches it must report."""

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import check_layers  # noqa: E402

# (what the case shows, files of the tree, the start of each breach it must report)
CASES = [
    ("includes pointing down and standard headers pass",
     {"screens/a.cpp": '#include "screens/a.h"\n#include "link/b.h"\n#include <cstring>\n'
                       '#include <stdint.h>\n#include <algorithm>\n',
      "screens/a.h": "", "link/b.h": '#include "platform/ui/u.h"\n',
      "platform/ui/u.h": "#include <cstddef>\n", "app/main.cpp": '#include "screens/a.h"\n'},
     []),
    ("an include one layer up",
     {"link/a.cpp": '#include <cstdio>\n#include "screens/b.h"\n', "screens/b.h": ""},
     ["link/a.cpp:2: includes screens/b.h"]),
    ("an upward include written relative to the file",
     {"instruments/m/a.cpp": '#include "../../screens/b.h"\n', "screens/b.h": ""},
     ["instruments/m/a.cpp:1: includes screens/b.h"]),
    ("platform including the layer above it",
     {"platform/rs232/a.cpp": '#include "services/b.h"\n', "services/b.h": ""},
     ["platform/rs232/a.cpp:1: includes services/b.h"]),
    ("production code including test code",
     {"screens/a.cpp": '#include "tests/support/x.h"\n', "tests/support/x.h": ""},
     ["screens/a.cpp:1: includes tests/support/x.h"]),
    ("Qt, POSIX and the other libraries above platform",
     {"services/a.cpp": "#include <QString>\n#include <unistd.h>\n#include <sys/socket.h>\n"
                        "#include <termios.h>\n#include <sodium.h>\n#include <xlsxwriter.h>\n"
                        '#include "sql.h"\n'},
     [f"services/a.cpp:{n}: includes <{h}>" for n, h in
      enumerate(["QString", "unistd.h", "sys/socket.h", "termios.h", "sodium.h", "xlsxwriter.h",
                 "sql.h"], start=1)]),
    ("platform may include anything outside the tree",
     {"platform/ui/a.cpp": "#include <QWidget>\n#include <unistd.h>\n#include <sql.h>\n"},
     []),
    ("a platform header that brings Qt to the layer including it",
     {"screens/a.cpp": '#include "services/b.h"\n',
      "services/b.h": '#include "platform/ui/u.h"\n',
      "platform/ui/u.h": "#include <cstddef>\n#include <QWidget>\n"},
     ["screens/a.cpp: reaches <QWidget> through services/b.h -> platform/ui/u.h:2",
      "services/b.h: reaches <QWidget> through platform/ui/u.h:2"]),
    ("tests, benchmarks and fuzz targets are not checked",
     {"tests/x/a_test.cpp": '#include "app/x.h"\n#include <QWidget>\n',
      "bench/b.cpp": "#include <unistd.h>\n", "fuzz/f.cpp": "#include <QString>\n",
      "app/x.h": ""},
     []),
    ("includes inside comments do not count, and line numbers stay true past them",
     {"link/a.cpp": "// #include <QWidget>\n/* #include <QWidget>\n#include <unistd.h>\n*/\n"
                    "#include <termios.h>\n"},
     ["link/a.cpp:5: includes <termios.h>"]),
    ("inside link/, an object that includes the header of its views, whose source includes the "
     "object's header back; views that include the object's header pass",
     {"link/obj.h": "", "link/obj.cpp": '#include "link/obj.h"\n#include "link/views.h"\n',
      "link/views.h": '#include "link/obj.h"\n',
      "link/views.cpp": '#include "link/views.h"\n#include "link/obj.h"\n',
      "link/good.h": "", "link/good.cpp": '#include "link/good.h"\n',
      "link/good_views.h": '#include "link/good.h"\n',
      "link/good_views.cpp": '#include "link/good_views.h"\n#include "link/good.h"\n'},
     ["link/obj.cpp:2: includes link/views.h, whose source link/views.cpp includes link/obj.h back",
      "link/views.cpp:2: includes link/obj.h, whose source link/obj.cpp includes link/views.h back",
      "link/views.h:1: includes link/obj.h, whose source link/obj.cpp includes link/views.h back"]),
    ("outside link/, sources may include each other's headers",
     {"screens/a.h": "", "screens/a.cpp": '#include "screens/a.h"\n#include "screens/b.h"\n',
      "screens/b.h": "", "screens/b.cpp": '#include "screens/b.h"\n#include "screens/a.h"\n'},
     []),
]


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for what, files, expected in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                for name, text in files.items():
                    path = Path(root, name)
                    path.parent.mkdir(parents=True, exist_ok=True)
                    path.write_text(text)
                problems = check_layers.check(root)
                self.assertEqual(len(problems), len(expected), problems)
                for start in expected:
                    self.assertTrue(any(p.startswith(start) for p in problems),
                                    f"{start!r} not in {problems}")

    def test_exit_status(self):
        with tempfile.TemporaryDirectory() as root:
            Path(root, "link").mkdir()
            Path(root, "link/a.cpp").write_text('#include "link/a.h"\n')
            Path(root, "link/a.h").write_text("")
            self.assertEqual(check_layers.main(["check_layers.py", root]), 0)
            Path(root, "link/a.h").write_text("#include <QString>\n")
            self.assertEqual(check_layers.main(["check_layers.py", root]), 1)


if __name__ == "__main__":
    unittest.main()
