#!/usr/bin/env python3
"""What a game's Content/Game.xml says, for the packers, as shell assignments:
   title=...  file=...  version=...  icon=...
title is the Name (empty without one), file the Name as a file name (lower case letters and
digits, as the engine makes it; empty without a Name), version the Version, icon the Icon's path
inside the game folder. A broken file, an icon outside the game folder or one that is not a PNG
picture of at most 256 x 256 pixels ends the packing with the reason: players should not get a
game whose description the engine ignores.
Usage: game-info.py GAME_FOLDER"""
import os
import shlex
import struct
import sys
import xml.etree.ElementTree as ElementTree

game = os.path.abspath(sys.argv[1])
path = os.path.join(game, "Content", "Game.xml")
info = {"title": "", "file": "", "version": "", "icon": ""}


def refuse(why):
    sys.exit("%s: %s" % (path, why))


if os.path.exists(path):
    if os.path.getsize(path) > 64 * 1024:
        refuse("larger than 64 KiB, not a game's description")
    try:
        root = ElementTree.parse(path).getroot()
    except ElementTree.ParseError as error:
        refuse("line %d: %s" % (error.position[0], error))
    if root.tag != "Game":
        refuse("the element is <%s>, not <Game>" % root.tag)
    known = {"Name", "Version", "Icon", "ShowFrameRate"}
    for name, value in root.attrib.items():
        if name not in known:
            refuse("unknown attribute %s (known: %s)" % (name, ", ".join(sorted(known))))
        if len(value.encode()) > 200:
            refuse("%s is longer than 200 bytes" % name)
    if root.get("ShowFrameRate", "true") not in ("true", "false"):
        refuse('ShowFrameRate is "%s", not true or false' % root.get("ShowFrameRate"))
    info["title"] = root.get("Name", "")
    info["file"] = "".join(c.lower() for c in info["title"] if c.isascii() and c.isalnum())
    if info["title"] and not info["file"]:
        refuse('the Name "%s" has no letter or digit to name the files after' % info["title"])
    info["version"] = root.get("Version", "")
    if any(c in info["version"] for c in '/\\:*?"<>| ') or info["version"].startswith("."):
        refuse('the Version "%s" cannot be part of a file name' % info["version"])
    icon = root.get("Icon", "")
    if icon:
        full = os.path.realpath(os.path.join(game, icon))
        if not full.startswith(os.path.realpath(game) + os.sep):
            refuse("the icon %s is outside the game folder" % icon)
        inside = os.path.relpath(full, os.path.realpath(game))
        if inside.split(os.sep)[0] != "Content":
            refuse("the icon %s is not under Content/, which is what a package holds" % icon)
        try:
            with open(full, "rb") as picture:
                head = picture.read(24)
        except OSError as error:
            refuse("the icon %s can't be read (%s)" % (icon, error.strerror))
        if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
            refuse("the icon %s is not a PNG picture" % icon)
        width, height = struct.unpack(">II", head[16:24])
        if not (1 <= width <= 256 and 1 <= height <= 256):
            refuse("the icon %s is %d x %d pixels; an icon is at most 256 x 256" % (icon, width, height))
        info["icon"] = inside

for key, value in info.items():
    print("%s=%s" % (key, shlex.quote(value)))
