"""Checks ReadNumber and NumberText against an independent model in exact rational arithmetic.

The model rounds to the x87 extended format (64-bit significand, ties to even) at exactly the
steps the number rules name, so any difference is a fault of one side. Usage:
    number_text_reference.py DRIVER [SEED] [COUNT]
A driver built for another system runs through the command in TAVRIN_EMULATOR (Wine for Windows).
"""
import os
import random
import shlex
import subprocess
import sys
from fractions import Fraction as F

HALF = F(1, 2)


def round_ext(x):
    """x rounded to the nearest extended value (normal range), ties to even."""
    if x == 0:
        return F(0)
    a = abs(x)
    e = a.numerator.bit_length() - a.denominator.bit_length() - 64
    while a / F(2) ** e >= 2 ** 64:
        e += 1
    while a / F(2) ** e < 2 ** 63:
        e -= 1
    n = round_half_even(a / F(2) ** e)
    return (-1 if x < 0 else 1) * F(n) * F(2) ** e


def round_half_even(q):
    n = q.numerator // q.denominator
    r = q - n
    if r > HALF or (r == HALF and n % 2 == 1):
        n += 1
    return n


_POW10 = {}


def pow10(k):
    if k not in _POW10:
        _POW10[k] = round_ext(F(10) ** k)
    return _POW10[k]


def scale(m, k):
    """m times 10^k in up to three rounded steps: |k| mod 32, 32*((|k| div 32) mod 16), 512*(|k| div 512)."""
    if k == 0 or m == 0:
        return m
    a = abs(k)
    steps = [a % 32] + [power for power in (32 * ((a // 32) % 16), 512 * (a // 512)) if power]
    for power in steps:
        p = pow10(power)
        m = round_ext(m * p if k > 0 else m / p)
    return m


def number_text(v, precision):
    p = min(max(precision, 2), 18)
    if v == 0:
        return "0"
    a = abs(v)
    e = 0  # 10^(e-1) <= a < 10^e
    while F(10) ** (e - 1) > a:
        e -= 1
    while a >= F(10) ** e:
        e += 1
    n = round_half_even(scale(a, 18 - e))
    if n >= 10 ** 18:
        n //= 10
        e += 1
    digits = list(str(n))
    assert len(digits) == 18, (n, v)
    if p < 18 and digits[p] >= "5":
        i = p - 1
        while i >= 0 and digits[i] == "9":
            digits[i] = "0"
            i -= 1
        if i < 0:
            digits[0] = "1"
            e += 1
        else:
            digits[i] = str(int(digits[i]) + 1)
    d = "".join(digits[:p]).rstrip("0")
    out = "-" if v < 0 else ""
    if e > p or e < -3:
        out += d[0] + ("." + d[1:] if len(d) > 1 else "") + "E" + ("-" if e - 1 < 0 else "") + str(abs(e - 1))
    elif e >= 1:
        out += d + "0" * (e - len(d)) if len(d) <= e else d[:e] + "." + d[e:]
    else:
        out += "0." + "0" * (-e) + d
    return out


def read_number(t):
    """(value, negative) or None when the text is refused."""
    i, n = 0, len(t)
    while i < n and t[i] == " ":
        i += 1
    negative = i < n and t[i] == "-"
    if i < n and t[i] in "+-":
        i += 1
    m, seen, fraction = F(0), False, 0
    while i < n and t[i] in "0123456789":
        m, seen, i = round_ext(round_ext(m * 10) + int(t[i])), True, i + 1
    if i < n and t[i] == ".":
        seen, i = True, i + 1
        while i < n and t[i] in "0123456789":
            m, fraction, i = round_ext(round_ext(m * 10) + int(t[i])), fraction + 1, i + 1
    if not seen:
        return None
    exponent, exponent_negative = 0, False
    if i < n and t[i] in "Ee":
        i += 1
        if i < n and t[i] in "+-":
            exponent_negative, i = t[i] == "-", i + 1
        while i < n and t[i] in "0123456789" and exponent < 500:
            exponent, i = exponent * 10 + int(t[i]), i + 1
    while i < n and t[i] == " ":
        i += 1
    if i != n:
        return None
    v = scale(m, (-exponent if exponent_negative else exponent) - fraction)
    if abs(v) >= F(2) ** 16384:
        return None
    return v, negative


def bits(v, negative=False):
    sign = 0x8000 if negative or v < 0 else 0
    if v == 0:
        return 0, sign
    a = abs(v)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    while a / F(2) ** e >= 2:
        e += 1
    while a / F(2) ** e < 1:
        e -= 1
    significand = a / F(2) ** (e - 63)
    assert significand.denominator == 1
    return int(significand), sign | (e + 16383)


def values(rng, count):
    for _ in range(count):
        kind = rng.random()
        if kind < 0.35:  # doubles, as the program holds them
            x = F(rng.getrandbits(53) | 1 << 52) * F(2) ** rng.randint(-1000, 1000)
        elif kind < 0.6:  # extended values, as sums and products are formed
            x = F(rng.getrandbits(64) | 1 << 63) * F(2) ** rng.randint(-300, 300)
        elif kind < 0.85:  # near decimal halves, where rounding decides a digit
            digits = rng.randint(1, 18)
            x = F(rng.randint(10 ** (digits - 1), 10 ** digits - 1) * 10 + 5, 10 ** rng.randint(0, 25))
        else:  # near powers of ten, where the exponent may carry
            x = F(10) ** rng.randint(-30, 30) * (1 + F(rng.choice([-1, 1]), 10 ** rng.randint(12, 20)))
        x = round_ext(x if rng.random() < 0.7 else -x)
        yield x, rng.choice([2, 9, 13, 15, 18, rng.randint(0, 20)])


def texts(rng, count):
    for _ in range(count):
        t = "".join(rng.choice("0123456789") for _ in range(rng.randint(0, 24)))
        if rng.random() < 0.7:
            t += "." + "".join(rng.choice("0123456789") for _ in range(rng.randint(0, 24)))
        if rng.random() < 0.5:
            t += rng.choice("eE") + rng.choice(["", "-", "+"]) + str(rng.randint(0, 520))
        if rng.random() < 0.3:
            t = rng.choice("-+") + t
        if t:
            yield t


def main():
    driver = shlex.split(os.environ.get("TAVRIN_EMULATOR", "")) + [sys.argv[1]]
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 20261215)
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 4000
    cases = list(values(rng, count))
    words = list(texts(rng, count // 2))
    requests = "".join("N %d %x %x\n" % (p, *bits(x)) for x, p in cases)
    requests += "".join("R %s\n" % t for t in words)
    answers = subprocess.run(driver, input=requests, capture_output=True, text=True, check=True).stdout.split("\n")
    failures = []
    for (x, p), got in zip(cases, answers):
        want = number_text(x, p)
        if got != want:
            failures.append(f"NumberText({x.numerator}/{x.denominator}, {p}): want {want}, got {got}")
    for t, got in zip(words, answers[len(cases):]):
        result = read_number(t)
        want = "ERR" if result is None else "%x %x" % bits(*result)
        if got != want:
            failures.append(f"ReadNumber({t!r}): want {want}, got {got}")
    for line in failures[:20]:
        print(line)
    checked = len(cases) + len(words)
    print(f"{checked - len(failures)} passed, {len(failures)} failed")
    return 1 if failures or len(answers) < checked else 0


if __name__ == "__main__":
    sys.exit(main())
