#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/<target>/.

main_fuzz and scan_number_fuzz start from the keys of the transcripts in
tests/transcripts (each line feed an Enter, "^c" the control code c XOR 64);
write_list_fuzz from the program's own format texts and a few others, each
with values that suit it. Run it again after adding transcripts.
"""
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent
TRANSCRIPTS = ROOT.parent / "tests" / "transcripts"
# The exponent byte's bias, as in Decimal::kExponentBias.
EXPONENT_BIAS = 128


def keys_of(path):
    text = path.read_bytes()
    typed = bytearray()
    i = 0
    while i < len(text):
        if text[i] == ord("^") and i + 1 < len(text):
            typed.append(text[i + 1] ^ 0x40)
            i += 2
        else:
            typed.append(text[i])
            i += 1
    # LF, CR or CR LF: one Enter, as a pipe gives it.
    return bytes(typed).replace(b"\r\n", b"\r").replace(b"\n", b"\r")


def value(text):
    """Five bytes of write_list_fuzz for a number: exponent, then the mantissa."""
    v = abs(float(text))
    if v == 0:
        return bytes(5)
    digits, exponent = f"{v:.7e}".split("e")
    m = int(digits.replace(".", ""))
    return struct.pack("<BI", int(exponent) + 1 + EXPONENT_BIAS, m - 10000000)


def write_list_input(fmt, values, integers=()):
    kinds = sum(1 << k for k in integers)
    signs = sum(1 << k for k, v in enumerate(values) if v.startswith("-"))
    return (bytes([len(values), kinds, signs]) + b"".join(value(v) for v in values)
            + fmt.encode())


FORMATS = {
    "row": write_list_input("(' ',7F13.7)", ["1", "-0.5", "3"]),
    "row_of_eight": write_list_input("(' ',7F13.7)", ["1", "2", "3", "4", "5", "6", "7", "8"]),
    "small_pivot": write_list_input("('0SMALL PIVOT - MATRIX MAY BE SINGULAR')", []),
    "report": write_list_input("('0DETER  = ',E14.6/'0         A(1,1)...A(',I2,',',I2,')'/' ')",
                               ["-2", "2", "3"], integers=(1, 2)),
    "too_large": write_list_input("('0MATRIX TOO LARGE - AT MOST 50 EQUATIONS AND 51 COLUMNS')", []),
    "groups": write_list_input("(I3,2(I2,I1))", ["1", "2", "3", "4", "5"], integers=range(5)),
    "fields": write_list_input("(F8.3,E12.4,D12.4,G12.4,I6,3X,Z)",
                               ["3.14159", "-0.00125", "12345678", "0.5", "42"], integers=(4,)),
}


def main():
    seeds = {"main_fuzz": {}, "scan_number_fuzz": {}, "write_list_fuzz": FORMATS}
    for path in sorted(TRANSCRIPTS.glob("*.keys")):
        keys = keys_of(path)
        seeds["main_fuzz"][path.stem] = keys
        # The first byte holds the flags: keys not waiting, row 1 of up to 8.
        seeds["scan_number_fuzz"][path.stem] = bytes([0x3C]) + keys
    for target, files in seeds.items():
        folder = ROOT / "corpus" / target
        folder.mkdir(parents=True, exist_ok=True)
        for old in folder.iterdir():
            old.unlink()
        for name, data in files.items():
            (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
