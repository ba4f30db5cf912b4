#!/usr/bin/env python3
"""Writes the converters' tables (BuffConvArrays.cpp) from this machine's
Python codecs and, for CNS 11643, glibc's iconv (EUC-TW), then applies the
converters' own differences from those mappings.

    make_tables.py OUTPUT.cpp

Every table is a list of 16-bit characters; U+FFFD marks a position that
decodes to nothing. Code points beyond U+FFFF become U+FFFF.

The JIS X 0208 table shared by Shift-JIS, EUC-JP and ISO-2022-JP is code
page 932's variant (Python's cp932), so that all three decode a JIS
character alike: 1-33, 1-34, 1-61, 1-81, 1-82 and 2-44 give U+FF5E, U+2225,
U+FF0D, U+FFE0, U+FFE1 and U+FFE2, where Python's euc_jp gives U+301C,
U+2016, U+2212, U+00A2, U+00A3 and U+00AC.
"""
import ctypes
import sys

BAD = 0xFFFD


def unit(text):
    """The one character text holds as a 16-bit unit, BAD when it is not one."""
    if len(text) != 1 or text == '\ufffd':
        return BAD
    return min(ord(text), 0xFFFF)


def decode(data, codec):
    try:
        return unit(data.decode(codec))
    except UnicodeDecodeError:
        return BAD


class Iconv:
    """One character of a multi-byte charset through glibc's iconv."""

    def __init__(self, charset):
        self.libc = ctypes.CDLL('libc.so.6', use_errno=True)
        self.libc.iconv_open.restype = ctypes.c_void_p
        self.libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.libc.iconv.restype = ctypes.c_size_t
        self.libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4
        self.handle = self.libc.iconv_open(b'UTF-32LE', charset.encode())
        if self.handle in (None, ctypes.c_void_p(-1).value):
            sys.exit('make_tables: glibc iconv has no ' + charset)

    def __call__(self, data):
        self.libc.iconv(self.handle, None, None, None, None)  # initial state
        source = ctypes.create_string_buffer(data, len(data))
        target = ctypes.create_string_buffer(16)
        src_ptr = ctypes.c_char_p(ctypes.addressof(source))
        dst_ptr = ctypes.c_char_p(ctypes.addressof(target))
        src_left = ctypes.c_size_t(len(data))
        dst_left = ctypes.c_size_t(16)
        done = self.libc.iconv(self.handle, ctypes.byref(src_ptr), ctypes.byref(src_left),
                               ctypes.byref(dst_ptr), ctypes.byref(dst_left))
        if done == ctypes.c_size_t(-1).value or src_left.value or dst_left.value != 12:
            return BAD
        code = int.from_bytes(target.raw[:4], 'little')
        return BAD if code == 0xFFFD else min(code, 0xFFFF)


# ---- single-byte tables ------------------------------------------------------

def high_map(codec, changes=()):
    table = [decode(bytes([b]), codec) for b in range(0x80, 0x100)]
    for byte, char in changes:
        table[byte - 0x80] = char
    return table


def listed(chars, *bytes_):
    return [(b, chars) for b in bytes_]


def fffd(*bytes_):
    return listed(BAD, *bytes_)


def ffff(*bytes_):
    return listed(0xFFFF, *bytes_)


# The 32 graphic characters that stand for the control bytes on the OEM
# screens (byte 0 stays the end of the data).
OEM_GRAPHICS = [0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
                0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
                0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC]


def asmo_708():
    # Box drawing on 80 to 9F (the OEM 437 run from B3 on), Arabic as in
    # ISO 8859-6 above, and a no-break space on FF.
    table = [decode(bytes([b]), 'cp437') for b in range(0xB3, 0xB3 + 0x20)]
    table += [decode(bytes([b]), 'iso8859_6') for b in range(0xA0, 0xFF)]
    return table + [0x00A0]


def mac_hebrew():
    # The letters and points where ISO 8859-8 and the Mac layout agree (E0
    # to FA), the Latin letters of Mac OS Roman elsewhere below A0.
    table = high_map('mac_roman')
    table[0x81 - 0x80] = 0xFB1F
    for b in range(0xA0, 0x100):
        table[b - 0x80] = decode(bytes([b]), 'iso8859_8') if 0xE0 <= b <= 0xFA else BAD
    table[0xFF - 0x80] = BAD
    return table


def mac_thai():
    # The Thai letters at their TIS 620 places; guillemets on 80 and 81.
    table = [BAD] * 128
    for b in range(0xA1, 0xFC):
        table[b - 0x80] = decode(bytes([b]), 'tis_620')
    table[0] = 0x00AB
    table[1] = 0x00BB
    table[0xFF - 0x80] = BAD
    return table


def europa3():
    # Greek capitals among the OEM 437 glyphs.
    table = list(OEM_GRAPHICS) + list(range(0x20, 0x80)) + high_map('cp437')
    table[0x01], table[0x02], table[0x98], table[0xFF] = 0x0386, 0x0388, 0x0391, 0xF8FF
    return table


HIGH_MAPS = {
    437: high_map('cp437'),
    708: asmo_708(),
    737: high_map('cp737'),
    775: high_map('cp775'),
    850: high_map('cp850'),
    852: high_map('cp852'),
    855: high_map('cp855'),
    857: high_map('cp857', [(0xD5, 0xF8BB), (0xE7, 0xF8BC), (0xF2, 0xF8BD)]),
    860: high_map('cp860'),
    861: high_map('cp861'),
    862: high_map('cp862'),
    863: high_map('cp863'),
    864: high_map('cp864', [(0x9B, 0x009B), (0x9C, 0x009C), (0x9F, 0x009F), (0xA6, 0xF8BE), (0xA7, 0xF8BF),
                            (0xFF, 0xF8C0)]),
    865: high_map('cp865'),
    866: high_map('cp866'),
    869: high_map('cp869', ffff(0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x87, 0x93, 0x94)),
    874: high_map('cp874', [(b, b) for b in (0x81, 0x82, 0x83, 0x84, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C,
                                             0x8D, 0x8E, 0x8F, 0x90, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E,
                                             0x9F)] +
                    list(zip((0xDB, 0xDC, 0xDD, 0xDE, 0xFC, 0xFD, 0xFE, 0xFF), range(0xF8C1, 0xF8C9)))),
    1250: high_map('cp1250', fffd(0x81, 0x83, 0x88, 0x90, 0x98)),
    1251: high_map('cp1251', fffd(0x98)),
    1252: high_map('cp1252', fffd(0x81, 0x8D, 0x8F, 0x90, 0x9D)),
    1253: high_map('cp1253', fffd(0x81, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x98, 0x9A, 0x9C, 0x9D, 0x9E,
                                  0x9F, 0xAA, 0xD2, 0xFF)),
    1254: high_map('cp1254', fffd(0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E)),
    1255: high_map('cp1255', fffd(0x81, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xCA,
                                  0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xFB, 0xFC, 0xFF)),
    1256: high_map('cp1256'),
    1257: high_map('cp1257', fffd(0x81, 0x83, 0x88, 0x8A, 0x8C, 0x90, 0x98, 0x9A, 0x9C, 0x9F, 0xA1, 0xA5)),
    1258: high_map('cp1258', fffd(0x81, 0x8A, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9D, 0x9E)),
    10000: high_map('mac_roman', [(0xBD, 0x2126), (0xDB, 0x00A4), (0xF0, 0xFFFF)]),
    10004: high_map('mac_arabic', fffd(0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAD,
                                       0xAE, 0xAF, 0xBA, 0xBC, 0xBD, 0xBE, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xFB,
                                       0xFC, 0xFD) + [(0xC0, 0x066D)]),
    10005: mac_hebrew(),
    10006: high_map('mac_greek', [(0x9C, 0x00AD), (0xAF, 0x0387), (0xFF, 0xFFFF)]),
    10007: high_map('mac_cyrillic', [(0xA2, 0x00A2), (0xB6, 0x2202), (0xFF, 0x00A4)]),
    10010: high_map('mac_romanian', [(0xAF, 0x015E), (0xBD, 0x2126), (0xBF, 0x015F), (0xDB, 0x00A4),
                                     (0xDE, 0x0162), (0xDF, 0x0163), (0xF0, BAD)]),
    10017: high_map('mac_cyrillic', [(0xFF, 0x00A4)]),
    10021: mac_thai(),
    10029: high_map('mac_latin2'),
    10079: high_map('mac_iceland', [(0xBD, 0x2126), (0xDB, 0x00A4), (0xF0, 0xFFFF)]),
    10081: high_map('mac_turkish', [(0xBD, 0x2126), (0xF0, 0xFFFF), (0xF5, 0xFFFF)]),
    10082: high_map('mac_croatian', [(0xBD, 0x2126), (0xD8, BAD), (0xDB, 0x00A4)]),
    20866: high_map('koi8_r'),
}


def iso_map(codec, changes=()):
    table = [decode(bytes([b]), codec) for b in range(0xA0, 0x100)]
    for byte, char in changes:
        table[byte - 0xA0] = char
    return table


ISO_MAPS = {
    28592: iso_map('iso8859_2'),
    28593: iso_map('iso8859_3', ffff(0xA5, 0xAE, 0xBE, 0xC3, 0xD0, 0xE3, 0xF0)),
    28594: iso_map('iso8859_4'),
    28600: iso_map('iso8859_10', [(0xBD, 0x2014)]),
    28603: iso_map('iso8859_13'),
    28604: iso_map('iso8859_14'),
    28606: iso_map('iso8859_16'),
}

# ---- East Asian tables -------------------------------------------------------


def in_ranges(index, ranges):
    return any(first <= index <= last for first, last in ranges)


def pair_table(to_bytes, codec, ranges):
    """A 94 x 94 table by (row - 0x21) x 94 + (cell - 0x21), kept only inside ranges."""
    table = []
    for row in range(0x21, 0x7F):
        for cell in range(0x21, 0x7F):
            index = (row - 0x21) * 94 + (cell - 0x21)
            table.append(codec(to_bytes(row, cell)) if in_ranges(index, ranges) else BAD)
    return table


def python(codec):
    return lambda data: decode(data, codec)


def sjis(row, cell):
    lead = (row - 0x21) // 2 + (0x81 if row < 0x5F else 0xC1)
    if row % 2:
        trail = cell - 0x21 + (0x40 if cell < 0x60 else 0x41)
    else:
        trail = cell - 0x21 + 0x9F
    return bytes([lead, trail])


def euc(row, cell):
    return bytes([row | 0x80, cell | 0x80])


def trail190(t):
    """The t-th trail byte of a 190-trail row (40 to 7E, then 80 to FE)."""
    return 0x40 + t if t < 0x3F else 0x41 + t


def lead_trail_table(first_lead, per_lead, trail_of, first, last, codec):
    """Entries first..last of a table indexed (lead - first_lead) x per_lead + t."""
    return [codec(bytes([first_lead + i // per_lead, trail_of(i % per_lead)])) for i in range(first, last + 1)]


def uhc_trail(t):
    return 0x41 + t if t < 26 else 0x47 + t if t < 52 else 0x4D + t


def big5_trail(t):
    return 0x40 + t if t < 63 else 0x62 + t


def cns_plane1():
    euc_tw = Iconv('EUC-TW')
    # Symbols, three radicals, the control pictures and the hanzi.
    by_index = {3706: 0x4EA0, 3713: 0x51AB, 3718: 0x52F9}
    table = []
    for row in range(0x21, 0x7F):
        for cell in range(0x21, 0x7F):
            index = row * 94 + cell
            if index in by_index:
                table.append(by_index[index])
            elif 3135 <= index <= 3634 or 6237 <= index < 6237 + 33 or 6237 + 188 <= index <= 6237 + 5588:
                table.append(euc_tw(euc(row, cell)))
            else:
                table.append(BAD)
    return table


def cns_plane2():
    euc_tw = Iconv('EUC-TW')
    return pair_table(lambda r, c: b'\x8e\xa2' + euc(r, c), euc_tw, [(0, 7649)])


def gb18030_ranges():
    """(first, last, offset) of each run of four-byte indices whose characters follow each other."""
    runs = []
    for index in range(39420):
        b1, rest = divmod(index, 12600)
        b2, rest = divmod(rest, 1260)
        b3, b4 = divmod(rest, 10)
        try:
            text = bytes([0x81 + b1, 0x30 + b2, 0x81 + b3, 0x30 + b4]).decode('gb18030')
        except UnicodeDecodeError:
            continue  # a gap: the two-byte part has these characters
        code = min(ord(text), 0xFFFF)
        if runs and runs[-1][1] == index - 1 and runs[-1][2] == (code - index) & 0xFFFF:
            runs[-1][1] = index
        else:
            runs.append([index, index, (code - index) & 0xFFFF])
    return runs


def tables():
    cp932 = python('cp932')
    gbk = python('gbk')
    gb18030 = python('gb18030')
    cp949 = python('cp949')
    cp950 = python('cp950')
    yield 'JisX0208Table', pair_table(sjis, cp932, [(0, 689), (1410, 7807)])
    yield 'JisX0212Table', pair_table(lambda r, c: b'\x8f' + euc(r, c), python('euc_jp'),
                                      [(94, 174), (470, 657), (752, 1026), (1410, 7210)])
    yield 'Gb2312Table', pair_table(euc, python('gb2312'), [(0, 830), (1410, 8177)])
    yield 'Ksc5601Table', pair_table(euc, python('euc_kr'), [(0, 1114), (1410, 3759), (3854, 8741)])
    yield 'Cns11643Plane1Table', cns_plane1()
    yield 'Cns11643Plane2Table', cns_plane2()
    yield 'NecRow13Table', lead_trail_table(0x81, 188, trail190, 1128, 1219, cp932)
    yield 'NecIbmTable', lead_trail_table(0xC1, 188, trail190, 8272, 8647, cp932)
    yield 'IbmExtTable', lead_trail_table(0xC1, 188, trail190, 10716, 11103, cp932)
    yield 'Gbk3Table', lead_trail_table(0x81, 190, trail190, 0, 32 * 190 - 1, gbk)
    yield 'GbkA6Table', lead_trail_table(0x81, 190, trail190, 7189, 7210, gbk)
    yield 'GbkA8Table', lead_trail_table(0x81, 190, trail190, 7532, 7537, gbk)
    yield 'Gbk4Table', lead_trail_table(0x81, 96, trail190, 3744, 12015, gbk)
    yield 'Gb18030A9Table', lead_trail_table(0x81, 190, trail190, 7672, 7684, gb18030)
    yield 'Gb18030FETable', lead_trail_table(0x81, 190, trail190, 23750, 23844, gb18030)
    yield 'Uhc1Table', lead_trail_table(0x81, 178, uhc_trail, 0, 5695, cp949)
    yield 'Uhc2Table', lead_trail_table(0xA1, 84, uhc_trail, 0, 3125, cp949)
    big5 = lead_trail_table(0xA1, 157, big5_trail, 0, 13931, cp950)
    yield 'Big5Table', [c if i < 6121 or i >= 6280 else BAD for i, c in enumerate(big5)]
    yield 'Big5F9Table', [decode(bytes([0xF9, t]), 'cp950') for t in range(0xD6, 0xFF)]


def array(declaration, values, braces=('{{', '}};')):
    """A definition of a std::array (double braces) or of a plain array."""
    lines = [declaration + ' = ' + braces[0]]
    for start in range(0, len(values), 12):
        lines.append('    ' + ' '.join('0x%04X,' % v for v in values[start:start + 12]))
    lines.append(braces[1])
    return '\n'.join(lines)


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make_tables.py OUTPUT.cpp')
    parts = ['// Generated by html/input/make_tables.py; do not edit.',
             '#include "html/input/BuffConvArrays.h"', '', 'namespace {', '']
    for code_page, table in HIGH_MAPS.items():
        assert len(table) == 128, code_page
        parts.append(array('const ThtAnsiCharHighMap HighMap%d' % code_page, table))
    for code_page, table in ISO_MAPS.items():
        assert len(table) == 96, code_page
        parts.append(array('const ThtAnsiCharISOMap IsoMap%d' % code_page, table))
    parts.append('}  // namespace\n')
    parts.append(array('extern const ThtAnsiCharMap Europa3Map', europa3()))
    for name, table in tables():
        parts.append(array('extern const TBuffChar %s[%d]' % (name, len(table)), table, ('{', '};')))
    ranges = gb18030_ranges()
    parts.append('extern const TGb18030Range Gb18030Ranges[%d] = {' % len(ranges))
    parts += ['    {%d, %d, 0x%04X},' % tuple(r) for r in ranges]
    parts.append('};')
    parts.append('extern const int32_t Gb18030RangeCount = %d;' % len(ranges))
    parts.append('')
    parts.append('const ThtAnsiCharHighMap* HighMapOfCodePage(int32_t CodePage) {')
    parts.append('    switch (CodePage) {')
    parts += ['    case %d: return &HighMap%d;' % (cp, cp) for cp in HIGH_MAPS]
    parts.append('    }\n    return nullptr;\n}\n')
    parts.append('const ThtAnsiCharISOMap* IsoMapOfCodePage(int32_t CodePage) {')
    parts.append('    switch (CodePage) {')
    parts += ['    case %d: return &IsoMap%d;' % (cp, cp) for cp in ISO_MAPS]
    parts.append('    }\n    return nullptr;\n}')
    with open(sys.argv[1], 'w') as out:
        out.write('\n'.join(parts) + '\n')


if __name__ == '__main__':
    main()
