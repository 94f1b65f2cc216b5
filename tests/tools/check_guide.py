#!/usr/bin/env python3
"""The guide's code stays real: every Lua block of docs/guide.md whose first line names a demo
file ("-- Content/Lua/Stage/Field.lua") must appear in that file of game/, line by line in order
("..." stands for lines left out); every sample file the guide links to must exist."""
import os
import re
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
guide = open(os.path.join(root, 'docs', 'guide.md'), encoding='utf-8').read()
failures = 0
checked = 0

for block in re.findall(r'```lua\n(.*?)```', guide, re.S):
    lines = block.rstrip('\n').split('\n')
    named = re.match(r'-- (Content/\S+\.lua)$', lines[0])
    if not named:
        continue
    path = os.path.join(root, 'game', named.group(1))
    if not os.path.exists(path):
        print('FAIL: the guide quotes a missing file: ' + named.group(1))
        failures += 1
        continue
    source = [line.strip() for line in open(path, encoding='utf-8').read().split('\n')]
    position = 0
    for line in lines[1:]:
        wanted = line.strip()
        if wanted in ('', '...'):
            continue
        while position < len(source) and source[position] != wanted:
            position += 1
        if position == len(source):
            print('FAIL: %s does not have, in this order: %s' % (named.group(1), wanted))
            failures += 1
            break
        position += 1
    checked += 1

for link in re.findall(r'\]\((samples/[^)]+)\)', guide):
    if not os.path.exists(os.path.join(root, 'docs', link)):
        print('FAIL: the guide links to a missing sample: ' + link)
        failures += 1

if checked == 0:
    print('FAIL: no quoted demo code found in the guide')
    failures += 1
print('%d quoted blocks checked, %d failure(s)' % (checked, failures))
sys.exit(1 if failures else 0)
