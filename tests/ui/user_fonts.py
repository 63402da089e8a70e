#!/usr/bin/env python3
"""Runs a widget test with fonts of a user's own: copies of a free font renamed to families the windows
ask for, in a private XDG_DATA_HOME/fonts, where the font system finds a user's fonts.

"Times New Roman" carries that one name; the Kai face carries an English name first and "標楷體" as
its Traditional Chinese name, as the face a user installs does.

Usage: user_fonts.py TEST_BINARY [ARGUMENTS...]
"""
import os
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont

SOURCE = "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"
TRADITIONAL_CHINESE = 0x404
ENGLISH = 0x409
FONTS = {
    "times.ttf": ("TavrinTimes", [(ENGLISH, "Times New Roman")]),
    "kai.ttf": ("TavrinKai", [(ENGLISH, "Tavrin Test Kai"), (TRADITIONAL_CHINESE, "標楷體")]),
}


def renamed(target, postscript, names):
    font = TTFont(SOURCE)
    table = font["name"]
    # Every family, style and full name the copy had goes; only the new ones stay.
    table.names = [r for r in table.names if r.nameID not in (1, 2, 4, 6, 16, 17, 18, 21, 22)]
    for language, family in names:
        table.setName(family, 1, 3, 1, language)
        table.setName("Regular", 2, 3, 1, language)
        table.setName(family, 4, 3, 1, language)
    table.setName(postscript, 6, 3, 1, ENGLISH)
    font.save(target)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory(prefix="tavrin-fonts-") as home:
        fonts = os.path.join(home, "data", "fonts")
        os.makedirs(fonts)
        for name, (postscript, names) in FONTS.items():
            renamed(os.path.join(fonts, name), postscript, names)
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"))
        sys.exit(subprocess.run(sys.argv[1:], env=env, check=False).returncode)


if __name__ == "__main__":
    main()
