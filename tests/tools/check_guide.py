#!/usr/bin/env python3
"""The guide's code stays real: every Lua block of docs/guide.md whose first line names a demo
file ("-- Content/Lua/Stage/Field.lua") must appear in that file of game/, line by line in order
("..." stands for lines left out); every sample file the guide links to must exist."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from doc_examples import quote_failure  # noqa: E402  the one check of a quote

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
guide = open(os.path.join(root, 'docs', 'guide.md'), encoding='utf-8').read()
failures = 0
checked = 0

for block in re.findall(r'```lua\n(.*?)```', guide, re.S):
    lines = block.rstrip('\n').split('\n')
    if not re.match(r'-- (Content/\S+\.lua)$', lines[0]):
        continue
    failure = quote_failure(root, lines)
    if failure:
        print('FAIL: the guide ' + failure if failure.startswith('quotes') else 'FAIL: ' + failure)
        failures += 1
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
