#!/usr/bin/env python3
"""The plug-in state that the standalone program keeps in its settings file, read and written
from the outside, the way the host tests look at what a run left behind.

  standalone_state.py get <settings> <out.bin>       the state's bytes
  standalone_state.py put <settings> <in.bin>        replaces the state (the file must have one)
  standalone_state.py show <settings>                 program, editor size, layout, view flag
  standalone_state.py set <settings> NAME=VALUE...    edits fields: program, width, height,
                                                      layout, editview
"""
import sys
import xml.etree.ElementTree as ET

# The framework's own Base64 variant (MemoryBlock::toBase64Encoding): "<size>.<chars>", six bits
# a character, least significant first.
TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"

PROGRAM, WIDTH, HEIGHT, LAYOUT = 217, 218, 220, 222


def state_node(tree):
    for v in tree.getroot().iter("VALUE"):
        if v.get("name") == "filterState":
            return v
    raise SystemExit("no state in the settings file")


def decode(text):
    size, chars = text.split(".", 1)
    n = sum(TABLE.index(c) << (6 * i) for i, c in enumerate(chars))
    return bytearray((n & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little"))


def encode(data):
    n = int.from_bytes(bytes(data), "little")
    chars = "".join(TABLE[(n >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6))
    return "%d.%s" % (len(data), chars)


def read(path):
    return decode(state_node(ET.parse(path)).get("val"))


def write(path, data):
    tree = ET.parse(path)
    state_node(tree).set("val", encode(data))
    tree.write(path, encoding="UTF-8", xml_declaration=True)


def signed16(data, at):
    v = data[at] << 8 | data[at + 1]
    return v - 65536 if v >= 32768 else v


def fields(data):
    if data[-5:-1] != b"ORUI":
        raise SystemExit("the state ends without its view block")
    layout = data[LAYOUT] - 256 if data[LAYOUT] >= 128 else data[LAYOUT]
    return {"program": data[PROGRAM], "width": signed16(data, WIDTH), "height": signed16(data, HEIGHT),
            "layout": layout, "editview": data[-1]}


def set_fields(data, assignments):
    for a in assignments:
        name, value = a.split("=", 1)
        v = int(value)
        if name == "program":
            data[PROGRAM] = v
        elif name in ("width", "height"):
            at = WIDTH if name == "width" else HEIGHT
            data[at:at + 2] = (v & 0xFFFF).to_bytes(2, "big")
        elif name == "layout":
            data[LAYOUT] = v & 0xFF
        elif name == "editview":
            fields(data)
            data[-1] = v
        else:
            raise SystemExit("unknown field " + name)


def main(argv):
    mode, path = argv[1], argv[2]
    if mode == "get":
        open(argv[3], "wb").write(read(path))
    elif mode == "put":
        write(path, open(argv[3], "rb").read())
    elif mode == "show":
        print(" ".join("%s=%d" % kv for kv in fields(read(path)).items()))
    elif mode == "set":
        data = read(path)
        set_fields(data, argv[3:])
        write(path, data)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
