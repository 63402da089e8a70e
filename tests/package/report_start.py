#!/usr/bin/python3
"""Stands in for the program behind the menu entry's launcher: writes down how it was started."""
import json
import os
import sys

with open(os.environ["TAVRIN_REPORT"], "w") as f:
    json.dump({"pid": os.getpid(), "cwd": os.getcwd(), "argv": sys.argv[1:], "env": dict(os.environ)}, f)
