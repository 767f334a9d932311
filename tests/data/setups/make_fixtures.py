#!/usr/bin/env python3
# Writes the small setup files the setups tests read. Each element is packed here by hand from the
# file's layout (128-byte records, little-endian), independently of the program's own writer.
# The files go beside this script (and the fuzz seed into the setup-file corpus), whichever folder
# it is run from.
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FUZZ_SEEDS = os.path.join(HERE, '..', 'fuzz', 'setup_file')

W = lambda v: struct.pack('<h', v)
L = lambda v: struct.pack('<i', v)
TXT = lambda s: W(len(s)) + s.encode('latin-1')
FIX = lambda s, w: s.encode('latin-1')[:w].ljust(w, b' ')


def row(flags=(0,) * 9, vals=(0,) * 11, spare='', rec=0, fw=0, nb=0):
    return b''.join(map(W, flags)) + b''.join(map(L, vals)) + TXT(spare) + W(rec) + W(fw) + W(nb)


def button(cmd=0, mt=0, val=0, rep=0, ri=0, cap='', mode=0, fi=0, alias='', mx=0, mn=0):
    return W(cmd) + W(mt) + W(val) + W(rep) + W(ri) + FIX(cap, 20) + W(mode) + W(fi) + FIX(alias, 10) + W(mx) + W(mn)


def res(inum, name, flags, hw, vh, hf, vals, sync, mode=0):
    return W(0) + L(inum) + TXT(name) + TXT(flags) + W(hw) + W(vh) + struct.pack('<d', hf) + b''.join(map(W, vals)) + TXT(sync) + W(mode)


def seg(data=b''):
    return W(1) + L(len(data) + 1) + L(0) + b'\0' + bytes(data)


def write(folder, name, data):
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def put(buf, recno, payload):
    assert len(payload) <= 128
    off = (recno - 1) * 128
    buf.extend(b'\0' * max(0, off + 128 - len(buf)))
    buf[off:off + 128] = payload.ljust(128, b'\0')


def header(buf, version, mask, br=0, cards=(0,) * 15, p=0, d=128, bb=10, bp=4):
    put(buf, 1, W(version)); put(buf, 2, W(mask)); put(buf, 3, W(0))
    for i, b in enumerate((d, bb, bp, br) + tuple(cards)):
        put(buf, 4 + i, W(b) + W(0))
    put(buf, 23, L(p))


def settings(buf, first):
    # Row 0 (data type 128): per input, RGB inputs, values 0, 10, ... 100; row 6 (134): 250 on
    # channel 0; row 127 (255): recordable; row 128 is written and then covered by button 0.
    rows = [row() for _ in range(129)]
    rows[0] = row(flags=(-1, 0, 0, 0, -1, 0, 0, 0, 0), vals=tuple(range(0, 101, 10)))
    rows[6] = row(vals=(250,) + (0,) * 10, rec=-1)
    rows[127] = row(rec=-1, nb=-1)
    rows[128] = row(vals=(9999,) * 11)
    for i, r in enumerate(rows):
        put(buf, first + i, r)
    for j in range(11):
        b = button()
        if j == 0:
            b = button(0, 134, 100, -1, 200, 'Zoom', 1, 3, 'ZM', 1000, 100)
        elif j == 9:
            b = button(1, 172, 2, 0, 0, 'Input 3', 0, 7, 'IN3', 0, 0)
        elif j == 10:
            b = button(7, 7, 7, 0, 7, 'spare', 7, 7, 'spare', 7, 7)
        put(buf, first + 128 + j, b)


vga = res(1, '640x480', 'R', 640, 480, 31469.0, (60, 800, 525, 96, 2, 48, 33), 'NN', 0)
svga = res(2, '800x600', 'RC', 800, 600, 37879.0, (60, 1056, 628, 128, 4, 88, 23), 'PP', 5)

# Version 2, settings and resolutions (mask 5), Br = 2: entry 2 in record 164.
b = bytearray(); header(b, 2, 5, br=2)
settings(b, 24)
for i, e in enumerate([res(0, '', '', 0, 0, 0.0, (0,) * 7, '', 0), vga, svga]):
    put(b, 162 + i, e)
write(HERE, 'v2_settings_resolution.q5s', b)

# Version 1, resolutions only (mask 4), Br = 40: entries 1..40 named "R1".."R40" in records
# 162..202; a version-1 reader leaves entry 40 empty.
b = bytearray(); header(b, 1, 4, br=40)
for i in range(41):
    put(b, 162 + i, res(i, 'R%d' % i, 'R', 100 + i, 200 + i, 1000.0 * i, (i,) * 7, 'NP', 0))
write(HERE, 'v1_resolution.q5s', b)

# Headerless: first word 128 = D; rows 0..128 in records 2..130, buttons 0..10 in 130..140.
b = bytearray()
settings(b, 2)
put(b, 1, W(128))  # record 1 holds only D
write(HERE, 'headerless.q5s', b)

# Version 2, test cards only (mask 8): T0 = 2, T1 = 1, T2 = 3, T3..T14 = 0; cards follow at 162.
b = bytearray(); header(b, 2, 8, cards=(2, 1, 3) + (0,) * 12)
s = lambda k: seg(bytes((k + i) % 256 for i in range(32)))
for i in range(3):
    put(b, 162 + i, s(10 * i))          # card 0: 162..164
for i in range(2):
    put(b, 164 + i, s(100 + 10 * i))    # card 1: 164..165 (its bound 1: read back empty)
for i in range(4):
    put(b, 165 + i, s(200 + 10 * i))    # card 2: 165..168
write(HERE, 'v2_testcards.q5s', b)

# Version 2 with smaller tables, as a program holding four buttons and two presets saves them
# (mask 7): D = 128, Bb = 3, Bp = 1, P = 406, Br = 2. Rows at 24..152 (row 128 covered by button
# 0), buttons 0..3 at 152..155 (button 3 covered by preset 0's Count), presets at 155..560, the
# resolution entries 0..2 at 561..563.
b = bytearray(); header(b, 2, 7, br=2, p=406, bb=3, bp=1)
settings(b, 24)
for j in range(4):
    put(b, 152 + j, button(j, 140 + j, j, 0, 0, 'Small %d' % j, 0, j, 'S%d' % j, 0, 0))
presets = [[(130, 11), (131, 12)], [(140, -5)]]
r = 155
for entries in presets:
    put(b, r, W(len(entries))); r += 1
    for j in range(101):
        dt, v = entries[j] if j < len(entries) else (0, 0)
        put(b, r, L(v)); put(b, r + 1, W(dt)); r += 2
assert r == 561
for i, e in enumerate([res(0, '', '', 0, 0, 0.0, (0,) * 7, '', 0), vga, svga]):
    put(b, 561 + i, e)
write(HERE, 'v2_small_tables.q5s', b)

# Version 2, presets only (mask 2), saved while the program held preset 0 alone: Bp = 0, so no
# preset section is written and P = 0.
b = bytearray(); header(b, 2, 2, bp=0, p=0)
write(HERE, 'v2_preset_bound_0.q5s', b)

# Hostile: a header alone (2.9 KB) that claims fifteen test cards of 32768 segments each (bound
# 32767), more than a card holds. A seed of the setup-file fuzz target.
b = bytearray(); header(b, 2, 8, cards=(32767,) * 15)
write(FUZZ_SEEDS, 'testcard_bounds_32767.q5s', b)
