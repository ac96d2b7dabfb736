#!/usr/bin/env python3
"""Prints the tables of powers of five that companion/json_writer.cpp uses,
as C++ literals:

    python3 tools/float_decimal_tables.py

Pow5Inverse[q] is 2^(bits(5^q) - 1 + InverseBits) / 5^q plus one, a value
just above the inverse of 5^q scaled to InverseBits + 1 bits; Pow5[i] is
the leading PowerBits bits of 5^i, cut off below.
"""

INVERSE_BITS = 59
POWER_BITS = 61
INVERSE_COUNT = 31  # q = floor(log10(2^e2)) for the binary exponents e2 >= 0 of a float
POWER_COUNT = 48    # i = -e2 - floor(log10(5^-e2)) and i + 1 for the exponents e2 < 0


def inverse(q):
    p = 5 ** q
    return (1 << (p.bit_length() - 1 + INVERSE_BITS)) // p + 1


def power(i):
    p = 5 ** i
    return p >> (p.bit_length() - POWER_BITS) if p.bit_length() > POWER_BITS else p << (POWER_BITS - p.bit_length())


def table(name, values):
    print(f"constexpr std::uint64_t {name}[{len(values)}] = {{")
    for k in range(0, len(values), 5):
        print("    " + " ".join(f"{v:#x}u," for v in values[k:k + 5]))
    print("};")


table("Pow5Inverse", [inverse(q) for q in range(INVERSE_COUNT)])
table("Pow5", [power(i) for i in range(POWER_COUNT)])
