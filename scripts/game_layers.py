#!/usr/bin/env python3
"""Lists the #include lines of Game/ that run from a lower room to a higher one.

The rooms of Game/ are layered; a room includes only rooms below it (and the
engine). The order is the one written at the top of Game/CMakeLists.txt:

  ServerSettings, ConsoleWindow  (0)
  Common                         (1)
  Persistence                    (2)
  Objects                        (3)
  GameLogic                      (4)
  Demo                           (5)
  GameServer                     (6)
  Python, MatchMaking             (7)
  Main                           (8)

Rooms on one rank do not include each other either. A file lying loose at
Game/'s root belongs to no room and is reported as well.

  python3 scripts/game_layers.py            prints every offending include and a
                                            count per (from, to) pair; exit 1 if any
  python3 scripts/game_layers.py --counts   prints only the counts
"""
import collections
import os
import re
import sys

RANK = {
    'ServerSettings': 0, 'ConsoleWindow': 0,
    'Common': 1,
    'Persistence': 2,
    'Objects': 3,
    'GameLogic': 4,
    'Demo': 5,
    'GameServer': 6,
    'Python': 7, 'MatchMaking': 7,
    'Main': 8,
}
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.inl')
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')


def room_of(path):
    parts = path.split('/')
    if parts[0] != 'Game':
        return None
    if len(parts) == 2:
        return '(root)'
    return parts[1]


def target_room(directory, included):
    if included.startswith('Game/'):
        return room_of(included)
    candidate = os.path.normpath(os.path.join(directory, included))
    if candidate.startswith('Game/') and os.path.exists(candidate):
        return room_of(candidate)
    return None


def is_upward(source, target):
    if source == target or target is None:
        return False
    if source not in RANK or target not in RANK:
        return True  # a loose file, or a room missing from the order
    return RANK[target] >= RANK[source]


def main(argv):
    counts_only = '--counts' in argv[1:]
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    os.chdir(root)
    counts = collections.Counter()
    lines = []
    for directory, dirs, files in os.walk('Game'):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(directory, name)
            source = room_of(path)
            with open(path, errors='replace') as f:
                for number, text in enumerate(f, 1):
                    match = INCLUDE.match(text)
                    if not match:
                        continue
                    target = target_room(directory, match.group(1))
                    if not is_upward(source, target):
                        continue
                    counts[(source, target)] += 1
                    lines.append(f'{path}:{number}: includes {match.group(1)}')
    if not counts_only:
        for line in lines:
            print(line)
    for (source, target), n in sorted(counts.items()):
        print(f'{source} -> {target}: {n}')
    print(f'upward includes in Game/: {sum(counts.values())}')
    return 1 if counts else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
