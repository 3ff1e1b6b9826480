#!/usr/bin/env bash
# `ostrel annotate` on a game with a planted blunder: the output and its
# graph beside it, the graph well-formed XML with a dot per mark, and,
# where Debian's chromium is installed, the graph opened in headless
# Chromium and its screenshot checked to show the curve, the filled area
# and the blunder's red dot.
#
#   bash annotate_graph.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/games.pgn" <<'PGN'
[Event "planted"]
[White "A"]
[Black "B"]
[Result "*"]

1. e4 e5 2. Nf3 Nc6 3. Bc4 d6 4. Nc3 Bg4 5. h3 Bh5 6. Nxe5 Bxd1 7. Bxf7+ Ke7
8. Nd5# 1-0
PGN

"$build_dir/ostrel" annotate "$work/games.pgn" -o "$work/out.pgn" --depth 5 2> "$work/stderr"
grep -q '^annotate: 1 of 1 games annotated$' "$work/stderr"
test -s "$work/out.pgn"
test -s "$work/out-1.svg"
grep -q 'Bxd1 \$4 {\[%eval #2\]}' "$work/out.pgn"

python3 - "$work/out-1.svg" <<'PY'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
ns = "{http://www.w3.org/2000/svg}"
titles = [t.text for t in root.iter(ns + "title")]
assert any(t.startswith("6... Bxd1: blunder") for t in titles), titles
assert root.find(ns + "polyline") is not None
PY

if ! command -v chromium >/dev/null; then
    echo "chromium is not installed (apt-get install chromium): the graph was not opened in a browser"
    exit 0
fi
# Chromium wants a home it can write and, as root, no sandbox.
HOME=$work timeout 120 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars \
    --screenshot="$work/graph.png" --window-size=760,300 "file://$work/out-1.svg" >/dev/null 2>&1 || true
test -s "$work/graph.png" || { echo "chromium wrote no screenshot"; exit 1; }

# The screenshot, decoded by hand (8-bit RGB or RGBA, not interlaced):
# pixels of the curve's blue, the area's light blue and the blunder's red.
python3 - "$work/graph.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
pos, idat, header = 8, b"", None
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        header = struct.unpack(">IIBBBBB", body)
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
width, height, depth, colour, _, _, interlace = header
assert depth == 8 and colour in (2, 6) and interlace == 0, header
channels = 3 if colour == 2 else 4
raw = zlib.decompress(idat)
stride = width * channels
rows, prev, i = [], bytearray(stride), 0
for _ in range(height):
    kind = raw[i]; line = bytearray(raw[i + 1:i + 1 + stride]); i += 1 + stride
    for x in range(stride):
        a = line[x - channels] if x >= channels else 0
        b = prev[x]
        c = prev[x - channels] if x >= channels else 0
        if kind == 1: line[x] = (line[x] + a) & 255
        elif kind == 2: line[x] = (line[x] + b) & 255
        elif kind == 3: line[x] = (line[x] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line); prev = line
def count(target, tolerance=24):
    n = 0
    for line in rows:
        for x in range(0, stride, channels):
            if all(abs(line[x + k] - target[k]) <= tolerance for k in range(3)): n += 1
    return n
curve, area, red = count((0x1f, 0x4e, 0x9c)), count((0xbd, 0xcf, 0xeb), 20), count((0xd0, 0x00, 0x00))
distinct = len({bytes(line[x:x + 3]) for line in rows for x in range(0, stride, channels)})
print(f"screenshot {width}x{height}: {distinct} colours, curve {curve}, area {area}, red {red} pixels")
assert distinct > 20, "the screenshot is blank"
assert curve > 300, "no curve"
assert red > 40, "no blunder dot"
assert area > 2000, "no filled area"
PY
echo "annotate graph: written, well-formed, shown by chromium"
