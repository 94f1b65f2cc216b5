#!/usr/bin/env python3
"""Takes the examples out of the README and the guide as they stand, for the test that runs them.

Usage: doc_examples.py ROOT OUT

Every ```lua and ```sh block of README.md and docs/guide.md is sorted into one kind, and each
block to run is written to OUT:
  quote     a Lua block whose first line names a file of the demo ("-- Content/Lua/...lua"): its
            lines must be in that file, in order ("..." stands for lines left out); the demo's own
            tests run that file. Checked here.
  fragment  a Lua block marked ```lua fragment: part of a larger script, not run.
  game      a whole game script (it sets Core.Initialize): OUT/game-N.lua
  test      a tovik-test file (it calls describe): OUT/test-N.lua
  snippet   any other Lua block: run as written inside a test: OUT/snippet-N.lua
  command   every command line of a ```sh block, one a line, in OUT/commands.txt; the comment lines
            that follow a command (its output as the document shows it) go to
            OUT/output-N.txt, N being the command's line number in commands.txt.
Prints one line a block ("README.md:49 game game-1.lua") and exits 1 when a block is of no kind
(another fence language with code in it) or a quote is wrong."""
import os
import re
import sys

DOCUMENTS = ('README.md', 'docs/guide.md')


def blocks(text):
    """(line number, info string, lines) of each fenced block."""
    found = []
    lines = text.split('\n')
    i = 0
    while i < len(lines):
        opening = re.match(r'^```(.*)$', lines[i])
        if opening:
            start = i
            i += 1
            body = []
            while i < len(lines) and lines[i] != '```':
                body.append(lines[i])
                i += 1
            found.append((start + 1, opening.group(1).strip(), body))
        i += 1
    return found


def quote_failure(root, lines):
    """Why the quoted lines are not in the demo file the first line names, or None."""
    named = re.match(r'-- (Content/\S+\.lua)$', lines[0])
    path = os.path.join(root, 'game', named.group(1))
    if not os.path.exists(path):
        return 'quotes a missing file: ' + named.group(1)
    source = [line.strip() for line in open(path, encoding='utf-8').read().split('\n')]
    position = 0
    for line in lines[1:]:
        wanted = line.strip()
        if wanted in ('', '...'):
            continue
        while position < len(source) and source[position] != wanted:
            position += 1
        if position == len(source):
            return '%s does not have, in this order: %s' % (named.group(1), wanted)
        position += 1
    return None


def main(root, out):
    os.makedirs(out, exist_ok=True)
    failures = 0
    counts = {}
    commands = []

    def write(kind, lines):
        counts[kind] = counts.get(kind, 0) + 1
        name = '%s-%d.lua' % (kind, counts[kind])
        with open(os.path.join(out, name), 'w', encoding='utf-8') as f:
            f.write('\n'.join(lines) + '\n')
        return name

    for document in DOCUMENTS:
        text = open(os.path.join(root, document), encoding='utf-8').read()
        for line, info, body in blocks(text):
            where = '%s:%d' % (document, line)
            words = info.split()
            language = words[0] if words else ''
            if language == 'lua':
                if 'fragment' in words[1:]:
                    print(where, 'fragment')
                elif body and re.match(r'-- Content/\S+\.lua$', body[0]):
                    failure = quote_failure(root, body)
                    if failure:
                        print('FAIL: %s: %s' % (where, failure))
                        failures += 1
                    else:
                        print(where, 'quote')
                elif any(re.search(r'\bdescribe\(', l) for l in body):
                    print(where, 'test', write('test', body))
                elif any(re.search(r'function Core[.:]Initialize\b', l) for l in body):
                    print(where, 'game', write('game', body))
                else:
                    print(where, 'snippet', write('snippet', body))
            elif language == 'sh':
                for command in body:
                    if not command.strip():
                        continue
                    if command.lstrip().startswith('#'):
                        if not commands:
                            print('FAIL: %s: output before any command' % where)
                            failures += 1
                            continue
                        output = os.path.join(out, 'output-%d.txt' % len(commands))
                        with open(output, 'a', encoding='utf-8') as f:
                            f.write(re.sub(r'^\s*# ?', '', command) + '\n')
                        continue
                    commands.append(command)
                print(where, 'commands')
            elif language == '':
                # Plain blocks show folders, files and messages, never code to run.
                if any(re.match(r'\s*(function|local|if|for)\b', l) or '()' in l for l in body):
                    print('FAIL: %s: a plain block that looks like code: mark it ```lua or ```sh' % where)
                    failures += 1
            else:
                print('FAIL: %s: a ```%s block, which no test runs' % (where, language))
                failures += 1
    with open(os.path.join(out, 'commands.txt'), 'w', encoding='utf-8') as f:
        f.write(''.join(command + '\n' for command in commands))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
