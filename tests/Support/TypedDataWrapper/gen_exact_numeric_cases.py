#!/usr/bin/env python3
"""Writes data/exact_numeric_cases.tsv: random cases for TDWExactNumericType.

Each row is checked by TDWExactNumericTypeCasesTest.cpp; scripts/test runs
this generator (ctest ExactNumericCasesAreTheGenerators) and fails when the
committed file is not what it writes, so the expected answers are always
this script's. The answers of + - * / % and comparisons are Python's decimal
at 400 digits, computed from the operands alone by these rules of an exact
numeric (no model of how the record computes them):

- A sum, difference, product or remainder (a - b * trunc(a / b), whatever
  the operands' exponents) is the exact value. It fails (ERR) when that
  value's significant digits make an integer of 2^240 or more: a record's mantissa stays below 2^240, which
  holds every 72-digit integer.
- A quotient is cut toward zero at P places: 18, or more when the dividend
  has more places than the divisor (P = max(18, scale(a) - scale(b))). It
  has fewer places where its whole digits leave the mantissa less room: the
  most places p <= P with |trunc(q * 10^p)| below 2^240. Where no p >= 0
  does, it fails unless the quotient is a whole number whose significant
  digits stay below 2^240. A quotient that is not cut carries p places;
  one that is exact carries its value only. A zero divisor fails.
- A comparison is the sign of a - b.

Operands have 1 to 72 digits and scales 0 to 72, and results are sought at
and beyond 2^64, 2^128, 2^239 and 2^240. The other operations (rounding,
rescaling, narrowing, the floating conversions, the parser) keep their own
models below. Deterministic: a fixed seed.

Columns (tab-separated): op, a, b, expected, exponent
  add/sub/mul/div/mod  a, b operand texts; expected the value as plain text
                       without trailing fraction zeros (ERR when the operator
                       raises); exponent the result's exponent where a rule
                       fixes it (a cut quotient's), else "-"
  cmp                  expected 1 (less), 2 (equal) or 3 (greater)
  round/setscale       b is the scale
  truncprec            b is "precision,scale"
  rescale              b is "precision,exponent"; expected "invalid:MANTISSA" when
                       the record is left marked invalid, ERR for the invalid zero
  parse                a is the text; expected ToString (leading zero) and
                       exponent, or ERR
  getdouble/getsingle  expected: float.hex of the result ("inf"/"-inf" when out
                       of range)
  getint8 ... getuint64  expected integer or OOR
  precision/hasfraction  GetPrecision / HasFraction (0 or 1)
  fromdouble/fromfloat a is float.hex of the binary value

Usage: gen_exact_numeric_cases.py [--check]: writes the file, or with
--check compares it with what would be written (exit 1 when it differs).
"""

import functools
import os
import random
import struct
import sys
from fractions import Fraction
from decimal import Context, Decimal, localcontext, ROUND_CEILING, ROUND_DOWN, ROUND_FLOOR, ROUND_HALF_UP

SEED = 20261212
LIMIT = 2 ** 240          # magnitudes of usable records stay below this
MAX_SCALED = 8191


class Invalid(Exception):
    """The record becomes the invalid zero (the operators raise)."""


def word_count(m):
    if m >= 0:
        bits = m.bit_length()
    else:
        bits = (-m - 1).bit_length()
    return max(2, (bits + 15) // 16 + 1)


def check(m):
    if abs(m) >= LIMIT:
        raise Invalid()
    return m


def sign(m):
    return -1 if m < 0 else 1


def digit_count(m):
    return len(str(abs(m))) if m != 0 else 0


# --- scaling -----------------------------------------------------------------

def scale_up(v, n, limit=True):
    m, e = v
    if n <= 0:
        return v
    e2 = e - n
    if (limit and e2 < -MAX_SCALED) or e2 < -32768:
        raise Invalid()
    return (check(m * 10 ** n), e2)


def scale_down(v, n, limit=True):
    m, e = v
    if n <= 0:
        return v
    e2 = e + n
    if (limit and e2 > MAX_SCALED) or e2 > 32767:
        raise Invalid()
    return (sign(m) * (abs(m) // 10 ** n), e2)


def fits_scaled(v, n, limit=True):
    """Whether v scaled up by n digits is still a record."""
    try:
        scale_up(v, n, limit)
        return True
    except Invalid:
        return False


def dec(v):
    """The exact decimal value of (mantissa, exponent)."""
    m, e = v
    return Decimal((1 if m < 0 else 0, tuple(int(c) for c in str(abs(m))), e))


# --- exact arithmetic: Python's decimal on the operands' values -----------------

EXACT = Context(prec=400, rounding=ROUND_DOWN, Emin=-99999, Emax=99999)
QUOTIENT_PLACES = 18


def scale_of(v):
    """Places of the operand as written (negative for trailing zeros moved into an exponent)."""
    return -v[1]


def significant(x):
    """The integer of x's significant digits (trailing zeros dropped), and its power of ten."""
    sign_bit, digits, exponent = x.normalize(EXACT).as_tuple()
    m = int(''.join(map(str, digits))) if any(digits) else 0
    return m, (exponent if m else 0)


def held(x):
    """x when a record holds it exactly (its significant digits below 2^240), else Invalid."""
    m, _ = significant(x)
    if m >= LIMIT:
        raise Invalid()
    return x


def exact_add(a, b):
    return held(EXACT.add(dec(a), dec(b)))


def exact_sub(a, b):
    return held(EXACT.subtract(dec(a), dec(b)))


def exact_mul(a, b):
    return held(EXACT.multiply(dec(a), dec(b)))


def exact_mod(a, b):
    if b[0] == 0:
        raise Invalid()
    # The whole quotient may have as many digits as the exponents lie apart (16,382 at most).
    wide = Context(prec=20000, rounding=ROUND_DOWN, Emin=-99999, Emax=99999)
    x, y = dec(a), dec(b)
    whole = wide.divide_int(x, y)  # truncated toward zero
    return held(wide.subtract(x, wide.multiply(whole, y)))


def exact_div(a, b):
    """(value, places): places the quotient is cut at, None when it is exact."""
    if b[0] == 0:
        raise Invalid()
    q = EXACT.divide(dec(a), dec(b))
    places = max(QUOTIENT_PLACES, scale_of(a) - scale_of(b))
    for p in range(places, -1, -1):
        cut = q.quantize(Decimal(1).scaleb(-p), rounding=ROUND_DOWN, context=EXACT)
        if abs(cut.scaleb(p, EXACT)) < LIMIT:
            return (cut, p) if cut != q else (q, None)
    if q == q.to_integral_value(rounding=ROUND_DOWN, context=EXACT):
        return held(q), None
    raise Invalid()


def exact_compare(a, b):
    return {-1: 1, 0: 2, 1: 3}[int(EXACT.compare(dec(a), dec(b)))]


def plain(x):
    """x as plain text without trailing fraction zeros ("-0" is "0")."""
    text = format(x, 'f')
    if '.' in text:
        text = text.rstrip('0').rstrip('.')
    return '0' if text in ('-0', '') else text


def op_round(v, scale):
    target = min(-scale, 32767)
    if v[1] >= target:
        return v
    with localcontext() as ctx:
        ctx.prec = 400
        q = Decimal(abs(v[0])).scaleb(v[1] - target).quantize(Decimal(1), rounding=ROUND_HALF_UP)
    return (sign(v[0]) * int(q), target)


def op_setscale(v, scale):
    shift = v[1] + scale
    if shift > 0:
        return scale_up(v, shift)
    if shift < 0:
        return scale_down(v, -shift)
    return v


def precision(v):
    d = digit_count(v[0])
    return max(d, -v[1]) if v[1] < 0 else d + v[1]


def op_truncprec(v, p, s):
    v = op_setscale(v, s)
    surplus = precision(v) - p
    return scale_down(v, surplus) if surplus > 0 else v


def op_rescale(v, p, e):
    """Returns (value, invalid flag)."""
    if e < -MAX_SCALED or e > MAX_SCALED:
        raise Invalid()
    shift = v[1] - e
    v = scale_up(v, shift) if shift > 0 else scale_down(v, -shift)
    if word_count(v[0]) <= p // 5 + 1 or digit_count(v[0]) <= p:
        return v, False
    return (sign(v[0]) * (abs(v[0]) % 10 ** p), v[1]), True


def pow10(n):
    if n <= 18:
        return float(10 ** n)
    r = n % 18 or 18
    x = 1e18
    for _ in range((n - r) // 18 - 1):
        x *= 1e18
    return x * float(10 ** r)


def exact_fraction(v):
    m, e = v
    return Fraction(m * 10 ** e) if e >= 0 else Fraction(m, 10 ** -e)


def to_double(v):
    """The double nearest to the exact value, ties to even."""
    q = exact_fraction(v)
    try:
        return float(q.numerator / q.denominator)  # correctly rounded
    except OverflowError:
        return float('-inf') if q < 0 else float('inf')


def to_single(v):
    """The float nearest to the exact value, ties to even (one rounding)."""
    q = exact_fraction(v)
    if q == 0:
        return 0.0
    a = abs(q)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    e = max(e, -126)  # subnormals share the smallest exponent
    quantum = Fraction(2) ** (e - 23)
    r = round(a / quantum)  # half to even
    value = r * quantum
    if value > Fraction(struct.unpack('<f', struct.pack('<I', 0x7F7FFFFF))[0]):
        result = float('inf')
    else:
        result = float(value)
    return -result if q < 0 else result


def truncated(v):
    m, e = v
    if e >= 0:
        return m * 10 ** e
    return sign(m) * (abs(m) // 10 ** -e)


def narrow(v, kind):
    t = truncated(v)
    ranges = {'getint8': (-128, 127), 'getint16': (-32768, 32767), 'getint32': (-2 ** 31, 2 ** 31 - 1),
              'getint64': (-2 ** 63, 2 ** 63 - 1), 'getuint8': (0, 255), 'getuint16': (0, 65535),
              'getuint32': (0, 2 ** 32 - 1), 'getuint64': (0, 2 ** 64 - 1)}
    low, high = ranges[kind]
    return str(t) if low <= t <= high else 'OOR'


def has_fraction(v):
    m, e = v
    return e < 0 and abs(m) % 10 ** -e != 0


def from_binary(m, a, negative, is_float, exact_value):
    while a < 0 and m & 0xFFFF == 0:
        m >>= 16
        a += 16
    if a >= 0:
        exact, e = m << a, 0
    else:
        exact, e = m * 5 ** -a, a
    digits = str(exact) if exact else ''
    # Independent check: Decimal's own conversion of the binary value.
    assert dec((exact, e)) == exact_value
    b = len(digits)
    if is_float:
        keep = 7 if b > 7 and (e < 0 or b > 16) else b
    elif e < 0:
        keep = 17 if b > 17 else b
    else:
        keep = 16 if b > 16 else b
    mant = int(digits[:keep]) if keep else 0
    if keep < b:
        if digits[keep] >= '5':
            mant += 1
        e += b - keep
    return (-mant if negative else mant, e)


def from_double(x):
    bits = struct.unpack('<Q', struct.pack('<d', x))[0]
    negative = bits >> 63 == 1
    biased = (bits >> 52) & 0x7FF
    frac = bits & ((1 << 52) - 1)
    m, a = (frac | 1 << 52, biased - 1075) if biased else (frac, -1074)
    return from_binary(m, a, negative, False, Decimal(abs(x)))


def from_float(x):
    bits = struct.unpack('<I', struct.pack('<f', x))[0]
    negative = bits >> 31 == 1
    biased = (bits >> 23) & 0xFF
    frac = bits & ((1 << 23) - 1)
    m, a = (frac | 1 << 23, biased - 150) if biased else (frac, -149)
    return from_binary(m, a, negative, True, Decimal(abs(x)))


# --- text ----------------------------------------------------------------------

def to_string(v):
    m, e = v
    mag = abs(m)
    out = '-' if m < 0 else ''
    if e >= 0:
        return out + (str(mag) + '0' * e if mag else '0')
    k = -e
    ds = str(mag)
    integer = ds[:-k] if len(ds) > k else ''
    fraction = ds[-k:].rjust(k, '0') if mag else '0' * k
    return out + (integer or '0') + '.' + fraction


def text_of(v, rng):
    """A text that parses to exactly (mantissa, exponent)."""
    m, e = v
    neg = '-' if m < 0 else ''
    ds = str(abs(m))
    if e < 0 and -e <= 60 and rng.random() < 0.8:
        return to_string(v)
    if e == 0 and (m == 0 or not ds.endswith('0')):
        return neg + ds
    mark = rng.choice('Ee')
    if m != 0 and ds.endswith('0'):
        return neg + ds + '.' + mark + str(e)
    return neg + ds + mark + str(e)


def parse(text):
    """Model of the parser: (mantissa, exponent) or Invalid."""
    i, n = 0, len(text)
    if n == 0:
        raise Invalid()
    negative = text[0] == '-'
    if text[0] in '+-':
        i = 1
    digits, point, fraction, any_digit = '', False, 0, False
    while i < n:
        c = text[i]
        if c == '.':
            if point:
                raise Invalid()
            point = True
        elif c.isdigit() and c.isascii():
            any_digit = True
            if point:
                fraction += 1
            if digits or c != '0':
                digits += c
        else:
            break
        i += 1
    if not any_digit or fraction > 32767:
        raise Invalid()
    removed = 0
    # Digits count as written; only an integer too long for the record
    # keeps its trailing zeros in the exponent.
    if not point and len(digits) > 72:
        stripped = digits.rstrip('0')
        removed = len(digits) - len(stripped)
        digits = stripped
    if len(digits) > 72:
        raise Invalid()
    exponent_part = 0
    if i < n:
        if text[i] not in 'Ee':
            raise Invalid()
        rest = text[i + 1:]
        body = rest[1:] if rest[:1] in ('+', '-') else rest
        if not body or not all(c in '0123456789' for c in body):
            raise Invalid()
        exponent_part = int(rest)
        if not -32768 <= exponent_part <= 32767:
            raise Invalid()
    e = removed - fraction + exponent_part
    if not -32767 <= e <= 32767:
        raise Invalid()
    m = int(digits) if digits else 0
    return (-m if negative else m, e)


# --- random values ---------------------------------------------------------------

def rand_magnitude(rng):
    r = rng.random()
    if r < 0.05:
        return 0
    if r < 0.12:
        return 10 ** rng.randint(1, 72) - 1
    if r < 0.20:
        j = rng.randint(1, 14)
        return max(1, 2 ** (16 * j) + rng.choice([-1, 0, 1]))
    if r < 0.55:
        digits = rng.randint(1, 12)
    elif r < 0.80:
        digits = rng.randint(13, 40)
    else:
        digits = rng.randint(41, 72)
    return rng.randrange(10 ** (digits - 1), 10 ** digits)


def rand_exponent(rng):
    r = rng.random()
    if r < 0.70:
        return rng.randint(-25, 25)
    if r < 0.92:
        return rng.randint(-120, 120)
    return rng.choice([-1, 1]) * rng.randint(8100, 8191)


def rand_value(rng):
    m = rand_magnitude(rng)
    if rng.random() < 0.45:
        m = -m
    return (m, rand_exponent(rng))


def rand_near(rng, v):
    """A second operand close to the first in size, for interesting sums."""
    m, e = v
    if rng.random() < 0.5:
        return (-m + rng.randint(-1000, 1000), e + rng.randint(-3, 3))
    return (m + rng.randint(-5, 5), e)


# Magnitudes where records change form: 2^64, 2^128, 2^239, the 2^240 limit,
# and the largest 72-digit integer.
BOUNDARIES = [2 ** 64, 2 ** 128, 2 ** 239, 2 ** 240, 10 ** 72]


def rand_operand(rng):
    """(mantissa, exponent): 1 to 72 digits (any of them, or a boundary's neighbour) at a scale of 0 to 72."""
    r = rng.random()
    if r < 0.15:
        m = rng.choice(BOUNDARIES) + rng.randint(-3, 2)
        while digit_count(m) > 72:
            m //= 10
    elif r < 0.2:
        m = 10 ** rng.randint(1, 72) - 1
    else:
        digits = rng.randint(1, 72)
        m = rng.randrange(10 ** (digits - 1), 10 ** digits)
    scale = rng.choice([0, 0, rng.randint(0, 18), rng.randint(0, 72)])
    return (-m if rng.random() < 0.4 else m, -scale)


def operand_of(x, rng):
    """x as an operand of at most 72 digits (scale 0 to 72), or None."""
    m, e = significant(x)
    if e > 0:
        m, e = m * 10 ** e, 0
    if m == 0 or digit_count(m) > 72 or e < -72:
        return None
    k = rng.randint(0, min(72 - digit_count(m), 72 + e, 4))
    return (m * 10 ** k * (-1 if x < 0 else 1), e - k)


def arithmetic_rows(rng, rows):
    """+ - * / % and comparisons of random operands, and of operands chosen so that results land at and beyond
    the boundaries."""
    def row(op, a, b, compute):
        try:
            value = compute(a, b)
            places = None
            if op == 'div':
                value, places = value
            rows.append((op, text_of(a, rng), text_of(b, rng), plain(value),
                         '-' if places is None else str(-places)))
        except Invalid:
            rows.append((op, text_of(a, rng), text_of(b, rng), 'ERR', '-'))

    operations = [('add', exact_add, 700), ('sub', exact_sub, 400), ('mul', exact_mul, 700),
                  ('div', exact_div, 1500), ('mod', exact_mod, 300)]
    for op, compute, count in operations:
        for _ in range(count):
            a = rand_operand(rng)
            b = rand_operand(rng)
            r = rng.random()
            if r < 0.25:
                # A result next to a boundary: b chosen from it and a.
                target = Decimal(rng.choice(BOUNDARIES) + rng.randint(-2, 2)).scaleb(-rng.randint(0, 3))
                if rng.random() < 0.4:
                    target = -target
                if op == 'add':
                    chosen = operand_of(EXACT.subtract(target, dec(a)), rng)
                elif op == 'sub':
                    chosen = operand_of(EXACT.subtract(dec(a), target), rng)
                elif op in ('mul', 'div'):
                    # b a power of ten, a the boundary: the result crosses scales.
                    chosen = (rng.choice([1, -1]), -rng.randint(0, 20))
                    a = operand_of(target, rng) or a
                else:
                    chosen = None
                b = chosen or b
            elif r < 0.3 and op == 'mul':
                # Squares around 2^64, 2^128 and 2^240.
                m = 2 ** rng.choice([32, 64, 119, 120]) + rng.randint(-1, 1)
                a, b = (m, 0), (m * rng.choice([1, -1]), 0)
            if op == 'mod':
                # The record's % takes operands at one exponent (the engine's
                # MOD brings them there itself).
                b = (b[0], a[1])
            if op in ('div', 'mod') and b[0] == 0:
                b = (7, b[1])
            row(op, a, b, compute)
    for a, b in [((1, 0), (10 ** 44 + 1, -44)), ((7, 0), (7 * 10 ** 43 + 1, -43)),
                 ((A72, 0), (10 ** 44 + 1, 0)), ((10 ** 20, 0), (1, 0)), ((2 ** 64 + 1, 0), (1, 0)),
                 ((10 ** 72 - 1, 0), (1, -72)), ((10 ** 72 - 1, 0), (10 ** 72 - 2, 0)), ((1, 0), (0, 0))]:
        row('div', a, b, exact_div)

    for _ in range(600):
        a = rand_operand(rng)
        r = rng.random()
        if r < 0.3 and digit_count(a[0]) <= 67:
            k = rng.randint(0, 5)
            b = (a[0] * 10 ** k, a[1] - k) if -(a[1] - k) <= 72 else a
        elif r < 0.5:
            b = operand_of(EXACT.add(dec(a), Decimal(rng.choice([1, -1])).scaleb(-rng.randint(0, 72))), rng) or a
        else:
            b = rand_operand(rng)
        rows.append(('cmp', text_of(a, rng), text_of(b, rng), str(exact_compare(a, b)), '-'))


A72 = (10 ** 44 + 1) * 10 ** 27 - 1


def remainder_rows(rows):
    """Remainders of operands whose exponents lie far apart (up to the record's 8191 on either side), with
    an RNG of their own so that the other rows stay as they were."""
    rng = random.Random(SEED + 1)
    fixed = [((1, 60), (7, 0)), ((-1, 60), (7, 0)), ((7, 0), (3, -60)), ((10 ** 72 - 1, 8191), (7, 0)),
             ((12345, 8000), (97, -8000)), ((A72, 50), (10 ** 71 + 3, -20)), ((1, 100), (10 ** 72 - 1, 0)),
             ((10 ** 72 - 1, 0), (7, -72)), ((-5, 0), (3, 10)), ((2 ** 239, 300), (2 ** 128 + 1, -300)),
             ((10 ** 72 - 1, -8191), (3, -8191)), ((5, 0), (700, -2)), ((1, 8191), (1, -8191))]
    cases = list(fixed)
    for _ in range(300):
        a, b = rand_operand(rng), rand_operand(rng)
        gap = rng.choice([rng.randint(1, 30), rng.randint(30, 400), rng.randint(400, 8191)])
        if rng.random() < 0.7:
            # The dividend coarser: its digits stand far above the divisor's.
            a = (a[0], min(a[1] + gap, MAX_SCALED))
        else:
            b = (b[0] or 7, min(b[1] + gap, MAX_SCALED))
        cases.append((a, b if b[0] else (7, b[1])))
    for a, b in cases:
        try:
            expected = plain(exact_mod(a, b))
        except Invalid:
            expected = 'ERR'
        rows.append(('mod', text_of(a, rng), text_of(b, rng), expected, '-'))


def fmt(result):
    return str(result[0]), str(result[1])


def main():
    rng = random.Random(SEED)
    rows = []

    def value_row(op, a_text, b_text, compute):
        try:
            text, exponent = fmt(compute())
        except Invalid:
            text, exponent = 'ERR', '-'
        rows.append((op, a_text, b_text, text, exponent))

    arithmetic_rows(rng, rows)
    remainder_rows(rows)

    for _ in range(200):
        a = rand_value(rng)
        scale = rng.randint(-5, 40)
        value_row('round', text_of(a, rng), str(scale), lambda x=a, s=scale: op_round(x, s))
    for _ in range(150):
        a = rand_value(rng)
        scale = rng.randint(-10, 60)
        value_row('setscale', text_of(a, rng), str(scale), lambda x=a, s=scale: op_setscale(x, s))
    for _ in range(150):
        a = (abs(rand_value(rng)[0]), rng.randint(-30, 10))
        p, s = rng.randint(1, 40), rng.randint(0, 20)
        value_row('truncprec', text_of(a, rng), f'{p},{s}', lambda x=a, pp=p, ss=s: op_truncprec(x, pp, ss))
    for _ in range(150):
        a = rand_value(rng)
        if abs(a[1]) > 100:
            a = (a[0], rng.randint(-30, 10))
        p, e = rng.randint(0, 60), rng.randint(-30, 10)
        try:
            v, invalid = op_rescale(a, p, e)
            text, exponent = str(v[0]), str(v[1])
            if invalid:
                text = 'invalid:' + text
        except Invalid:
            text, exponent = 'ERR', '-'
        rows.append(('rescale', text_of(a, rng), f'{p},{e}', text, exponent))

    for _ in range(250):
        a = rand_value(rng)
        if rng.random() < 0.6:
            a = (a[0], rng.randint(-400, 340))
        d = to_double(a)
        rows.append(('getdouble', text_of(a, rng), '-', float.hex(d) if d == d else 'nan', '-'))
        f = to_single(a)
        rows.append(('getsingle', text_of(a, rng), '-', float.hex(f), '-'))

    kinds = ['getint8', 'getint16', 'getint32', 'getint64', 'getuint8', 'getuint16', 'getuint32', 'getuint64']
    for _ in range(300):
        kind = rng.choice(kinds)
        bits = {'8': 8, '16': 16, '32': 32, '64': 64}[kind.split('int')[1]]
        r = rng.random()
        if r < 0.5:
            boundary = rng.choice([2 ** (bits - 1), 2 ** bits]) + rng.randint(-2, 1)
            m = rng.choice([-1, 1]) * boundary
            e = 0
            if rng.random() < 0.5:
                k = rng.randint(1, 4)
                m, e = m * 10 ** k + rng.randint(-(10 ** k) + 1, 10 ** k - 1), -k
        else:
            m, e = rand_value(rng)
            e = max(-40, min(e, 25))
            if digit_count(m) > 72:
                m //= 10
        rows.append((kind, text_of((m, e), rng), '-', narrow((m, e), kind), '-'))

    for _ in range(150):
        a = rand_value(rng)
        rows.append(('precision', text_of(a, rng), '-', str(precision(a)), '-'))
        rows.append(('hasfraction', text_of(a, rng), '-', '1' if has_fraction(a) else '0', '-'))

    special = [0.1, 0.3, 123.456, 1e20, 1.0, 10.0, 3.0, 0.5, 1024.0, 5e-324, 2.2250738585072014e-308,
               1.7976931348623157e308, -0.0, 0.0, 9007199254740993.0, 1e16, 1e17, 123456789012345678.0,
               0.30000000000000004, 2.5e-5, 1e-300]
    doubles = list(special)
    for _ in range(250):
        r = rng.random()
        if r < 0.4:
            x = struct.unpack('<d', struct.pack('<Q', rng.getrandbits(64)))[0]
        elif r < 0.7:
            x = float(f'{rng.randint(1, 10 ** rng.randint(1, 17))}e{rng.randint(-30, 30)}')
        else:
            x = rng.uniform(-1e6, 1e6)
        if x != x or x in (float('inf'), float('-inf')):
            continue
        doubles.append(rng.choice([1, -1]) * x)
    for x in doubles:
        value_row('fromdouble', float.hex(x), '-', lambda v=x: from_double(v))
    floats = [struct.unpack('<f', struct.pack('<f', x))[0]
              for x in (0.1, 1.0, 16777216.0, 0.5, 3.4028234663852886e38, 1.401298464324817e-45, 123.456, -2.5)]
    for _ in range(150):
        r = rng.random()
        if r < 0.5:
            x = struct.unpack('<f', struct.pack('<I', rng.getrandbits(32)))[0]
        else:
            x = struct.unpack('<f', struct.pack('<f', rng.uniform(-1e5, 1e5)))[0]
        if x != x or x in (float('inf'), float('-inf')):
            continue
        floats.append(x)
    for x in floats:
        value_row('fromfloat', float.hex(x), '-', lambda v=x: from_float(v))

    parse_texts = ['000123.4500', '1.5E3', '0.000', '-0', '0.', '0.E5', '0.0E5', '000', '+12', '-12.00', '1200',
                   '1200.', '.5', '5.', '1e+5', '1E-5', '1.2.3', '1e', '1 2', '1,5', '', '-', '.', 'E5', '+',
                   '-.', '1e5x', '1e40000', '10e32767', '0.1e-32767', '1e99999', '1e0005', '1e-0',
                   '1' + '0' * 100, '9' * 72, '9' * 73, '9' * 72 + '0', '1.' + '0' * 71, '1.' + '0' * 72,
                   '0.' + '0' * 100 + '1', '--1', '+-1', '1e--1',
                   '0x10', '١', '1e+', '00000000000000000000000000000000000000000000000000000000000000000000000000000001']
    # Trailing zeros count unless the integer is too long for the record.
    parse_texts += ['1' + '0' * 72 + 'e32767', '500', '-1200E1']
    for _ in range(150):
        a = rand_value(rng)
        a = (a[0], max(-120, min(a[1], 120)))
        t = text_of(a, rng)
        if rng.random() < 0.3:
            t = t.replace('-', '-000', 1) if t.startswith('-') else '000' + t
        parse_texts.append(t)
    for t in parse_texts:
        try:
            v = parse(t)
            rows.append(('parse', t, '-', to_string(v), str(v[1])))
        except Invalid:
            rows.append(('parse', t, '-', 'ERR', '-'))

    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, 'data', 'exact_numeric_cases.tsv')
    lines = ['# Generated by gen_exact_numeric_cases.py; do not edit.\n', '# op\ta\tb\texpected\texponent\n']
    for row in rows:
        assert all('\t' not in field and '\n' not in field for field in row)
        lines.append('\t'.join(row) + '\n')
    text = ''.join(lines)
    if '--check' in sys.argv[1:]:
        with open(path, encoding='utf-8') as existing:
            if existing.read() != text:
                sys.exit('%s is not what gen_exact_numeric_cases.py writes: run it and commit the file' % path)
        print('%d rows as written' % len(rows))
        return
    with open(path, 'w', encoding='utf-8', newline='\n') as out:
        out.write(text)
    print(f'{len(rows)} rows written to {path}')


# --- SQL: the same operands in columns, through the engine --------------------
#
# sql_table() gives rows (id, a, b, v, w): a and b Cassandra decimals, v and
# w varints, of 1 to 72 digits and scales 0 to 72, with values at and beyond
# 2^64, 2^128 and 2^239, equal values at other scales, and rows whose
# rounding carries a digit or whose remainder needs a 72-digit divisor at a
# far exponent, and rows whose sums pass 72 digits on the way in some order. sql_cases(rows)
# gives (name, query, expected): the query's {t} is the table, expected a
# list of rows, "22003", or a function of the first column's described
# scale giving either. The SQL rules they model:
# - A sum, difference or product is exact; it is 22003 when written plainly
#   at its scale (a sum's: the larger operand scale; a product's: their sum)
#   it needs more than 72 digits. SUM likewise, at the largest scale, in any
#   order of the rows (partial sums may pass 72 digits).
# - A quotient of decimals is described DECIMAL(72,37), of varints
#   DECIMAL(72,18): it is cut toward zero at the described places, at fewer
#   where its whole digits leave less room in 72, exact where it ends; 22003
#   past 72 whole digits.
# - AVG of varints is described DECIMAL(72,18): exact where it ends within
#   those places, else rounded half away from zero there (fewer where whole
#   digits leave less room in 72).
# - MIN, MAX, comparisons and ORDER BY follow the exact values (ORDER BY ties
#   go by id); an aggregate over an expression fails where the expression
#   fails on one of its rows. Rows without ORDER BY come in any order.
# - MOD is a - b * trunc(a / b), exact, as a sum is. ROUND is half away from
#   zero, FLOOR and CEILING toward their sides; 22003 only past 72 digits
#   (a carry to one more whole digit is no error below that).
# - CAST to DECIMAL(p,s) rounds half away from zero (22003 past p - s whole
#   digits), to INTEGER, BIGINT and VARINT cuts toward zero (22003 outside
#   the type), to DOUBLE is the nearest double.
# - GROUP BY, DISTINCT, UNION and joins take values equal at other scales
#   (1.5, 1.50) as one.

DECIMAL_QUOTIENT_SCALE = 37
VARINT_QUOTIENT_SCALE = 18
SQL_DIGITS = 72


def shown_digits(x, scale):
    """Digits of x written plainly with scale places (no leading zeros; 0.5 at scale 1 shows 1)."""
    whole = abs(int(x))
    return (len(str(whole)) if whole else 0) + max(scale, 0)


def sql_exact(x, scale):
    return x if shown_digits(x, scale) <= SQL_DIGITS else '22003'


def sql_quotient(x, y, scale, rounding=ROUND_DOWN):
    q = EXACT.divide(x, y)
    whole = abs(int(q))
    digits = len(str(whole)) if whole else 0
    if digits > SQL_DIGITS:
        return '22003'
    cut = q.quantize(Decimal(1).scaleb(-min(scale, SQL_DIGITS - digits)), rounding=rounding, context=EXACT)
    return cut if cut != q else q


def remainder(x, y):
    """x - y * trunc(x / y), exact."""
    return EXACT.subtract(x, EXACT.multiply(EXACT.divide_int(x, y), y))


def rounded(x, places):
    """x rounded half away from zero at places (tens and more when negative)."""
    return x.quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_UP, context=EXACT) if places >= 0 else \
        x.scaleb(places, EXACT).quantize(Decimal(1), rounding=ROUND_HALF_UP, context=EXACT).scaleb(-places, EXACT)


def fitted(x, precision, scale):
    """x as DECIMAL(precision, scale) holds it, or 22003 when its whole digits do not fit."""
    return x if shown_digits(x, 0) <= precision - scale else '22003'


def in_range(n, bits):
    """The integer n of a signed type of bits + 1 bits, or 22003."""
    return n if -2 ** bits <= n < 2 ** bits else '22003'


def nearest_double(x):
    """The double nearest to x (ties to even), or 22003 beyond the doubles."""
    q = Fraction(x)
    try:
        return q.numerator / q.denominator
    except OverflowError:
        return '22003'


def sql_table(rng):
    rows = []
    values = [Decimal(2 ** 64), Decimal(2 ** 128 + 1), Decimal(2 ** 239), Decimal(10 ** 72 - 1),
              Decimal(-(2 ** 64) - 1), Decimal('1.5'), Decimal('1.50'), Decimal('0.' + '0' * 71 + '1')]
    for k in range(1, 25):
        a, b = (dec(rand_operand(rng)) for _ in range(2))
        v, w = (int(dec((rand_operand(rng)[0], 0))) for _ in range(2))
        if k <= len(values):
            a = values[k - 1]
            v = int(values[k - 1]) if values[k - 1] == int(values[k - 1]) else v
        if w == 0:
            w = 3
        if b == 0:
            b = Decimal(7)
        rows.append((k, a, b, v, w))
    # Rows whose MOD, ROUND, FLOOR and CEILING answers sit at the edges:
    # a carry to one more whole digit, a 72-digit divisor at a far exponent.
    edges = [(Decimal('-' + '9' * 59 + '.6'), Decimal('0.' + '9' * 72), 10 ** 53 - 1, 7),
             (Decimal('1' * 20), Decimal('0.' + '9' * 71 + '7'), -(10 ** 71 + 3), 10 ** 71 + 7),
             (Decimal('9' * 40 + '.5'), Decimal('1E+30'), -(2 ** 239 + 1), -(2 ** 64)),
             (Decimal('0.' + '0' * 40 + '3'), Decimal('7E-60'), 2 ** 63, 10 ** 20)]
    # Sums whose partial sums pass 72 digits in some order of the rows.
    largest = 10 ** 72 - 1
    edges += [(Decimal(largest), Decimal(-largest), largest, -largest)] * 2
    edges += [(Decimal(-largest), Decimal(largest), -largest, largest)] * 2
    # Casts and sums at the integer types' edges, 2^127 and 10^38.
    edges += [(Decimal('9223372036854775807.9'), Decimal(10 ** 38), -(2 ** 63), 2 ** 127),
              (Decimal('-2147483648.99'), Decimal('1E-38'), 2 ** 63 - 1, -(2 ** 127) - 1)]
    for k, (a, b, v, w) in enumerate(edges, len(rows) + 1):
        rows.append((k, a, b, v, w))
    return rows


def single(expected):
    """A one-value answer as rows; an error state as it is."""
    return expected if isinstance(expected, str) else [(expected,)]


def sql_cases(rows):
    cases = []
    by_id = {row[0]: row for row in rows}
    scale = lambda x: max(-x.as_tuple().exponent, 0)
    for k, a, b, v, w in rows:
        where = 'FROM {t} WHERE id = %d' % k
        cases += [
            ('a + b at %d' % k, 'SELECT a + b ' + where, sql_exact(EXACT.add(a, b), max(scale(a), scale(b)))),
            ('a - b at %d' % k, 'SELECT a - b ' + where, sql_exact(EXACT.subtract(a, b), max(scale(a), scale(b)))),
            ('a * b at %d' % k, 'SELECT a * b ' + where, sql_exact(EXACT.multiply(a, b), scale(a) + scale(b))),
            ('v + w at %d' % k, 'SELECT v + w ' + where, sql_exact(Decimal(v + w), 0)),
            ('v - w at %d' % k, 'SELECT v - w ' + where, sql_exact(Decimal(v - w), 0)),
            ('v * w at %d' % k, 'SELECT v * w ' + where, sql_exact(Decimal(v * w), 0)),
            ('a / b at %d' % k, 'SELECT a / b ' + where, sql_quotient(a, b, DECIMAL_QUOTIENT_SCALE)),
            ('v / w at %d' % k, 'SELECT v / w ' + where, sql_quotient(Decimal(v), Decimal(w), VARINT_QUOTIENT_SCALE)),
            ('(v + w) / w at %d' % k, 'SELECT (v + w) / w ' + where,
             sql_exact(Decimal(v + w), 0) if sql_exact(Decimal(v + w), 0) == '22003'
             else sql_quotient(Decimal(v + w), Decimal(w), VARINT_QUOTIENT_SCALE)),
        ]
        cases = cases[:-9] + [(name, query, single(expected)) for name, query, expected in cases[-9:]]
    ids = sorted(by_id)
    for column, index in (('a', 1), ('b', 2), ('v', 3), ('w', 4)):
        values = [Decimal(by_id[k][index]) for k in ids]
        cases.append(('MIN(%s), MAX(%s)' % (column, column), 'SELECT MIN(%s), MAX(%s) FROM {t}' % (column, column),
                      [(min(values), max(values))]))
        order = sorted(ids, key=lambda k: (Decimal(by_id[k][index]), k))
        cases.append(('ORDER BY %s' % column, 'SELECT id FROM {t} ORDER BY %s, id' % column, [(k,) for k in order]))
    # Sums and averages of groups small enough to fit, and of every row.
    groups = [ids[i:i + 4] for i in range(0, len(ids), 4)] + [ids]
    # Two rows of 10^72 - 1: a sum past 72 digits, an average within them.
    groups.append([k for k in ids if by_id[k][3] == 10 ** 72 - 1])
    for group in groups:
        where = 'FROM {t} WHERE id IN (%s)' % ', '.join(map(str, group))
        a_values = [by_id[k][1] for k in group]
        v_values = [Decimal(by_id[k][3]) for k in group]
        vw_values = [Decimal(by_id[k][3] + by_id[k][4]) for k in group]
        total = lambda values: functools.reduce(EXACT.add, values, Decimal(0))
        # An aggregate over an expression fails where the expression fails on a row.
        worst = lambda values, pick: '22003' if '22003' in values else pick(values)
        cases += [
            ('SUM(a) of %s' % group, 'SELECT SUM(a) ' + where,
             sql_exact(EXACT.plus(total(a_values)), max(map(scale, a_values)))),
            ('SUM(v) of %s' % group, 'SELECT SUM(v) ' + where, sql_exact(total(v_values), 0)),
            ('AVG(v) of %s' % group, 'SELECT AVG(v) ' + where,
             sql_quotient(total(v_values), Decimal(len(group)), VARINT_QUOTIENT_SCALE, ROUND_HALF_UP)),
            ('MAX(v + w) of %s' % group, 'SELECT MAX(v + w) ' + where,
             worst([sql_exact(x, 0) for x in vw_values], max)),
            ('MIN(v - w) of %s' % group, 'SELECT MIN(v - w) ' + where,
             worst([sql_exact(Decimal(by_id[k][3] - by_id[k][4]), 0) for k in group], min)),
        ]
        cases = cases[:-5] + [(name, query, single(expected)) for name, query, expected in cases[-5:]]
    # MOD, ROUND, FLOOR, CEILING, ABS and negation of each row, sums and
    # products of a decimal and a varint, and CASTs.
    for k, a, b, v, w in rows:
        where = 'FROM {t} WHERE id = %d' % k
        V, W = Decimal(v), Decimal(w)
        quarter = [
            ('MOD(a, b) at %d' % k, 'SELECT MOD(a, b) ' + where, sql_exact(remainder(a, b), max(scale(a), scale(b)))),
            ('MOD(v, w) at %d' % k, 'SELECT MOD(v, w) ' + where, sql_exact(remainder(V, W), 0)),
            ('MOD(a, w) at %d' % k, 'SELECT MOD(a, w) ' + where, sql_exact(remainder(a, W), scale(a))),
            ('a + v at %d' % k, 'SELECT a + v ' + where, sql_exact(EXACT.add(a, V), scale(a))),
            ('a * v at %d' % k, 'SELECT a * v ' + where, sql_exact(EXACT.multiply(a, V), scale(a))),
            ('-a at %d' % k, 'SELECT -a ' + where, EXACT.minus(a)),
            ('ABS(v) at %d' % k, 'SELECT ABS(v) ' + where, Decimal(abs(v))),
            ('ROUND(a, 0) at %d' % k, 'SELECT ROUND(a, 0) ' + where, sql_exact(rounded(a, 0), 0)),
            ('ROUND(a, 2) at %d' % k, 'SELECT ROUND(a, 2) ' + where, sql_exact(rounded(a, 2), min(scale(a), 2))),
            ('ROUND(v, -3) at %d' % k, 'SELECT ROUND(v, -3) ' + where, sql_exact(rounded(V, -3), 0)),
            ('FLOOR(a) at %d' % k, 'SELECT FLOOR(a) ' + where,
             sql_exact(a.to_integral_value(rounding=ROUND_FLOOR, context=EXACT), 0)),
            ('CEILING(a) at %d' % k, 'SELECT CEILING(a) ' + where,
             sql_exact(a.to_integral_value(rounding=ROUND_CEILING, context=EXACT), 0)),
            ('CAST(a AS DECIMAL(38,10)) at %d' % k, 'SELECT CAST(a AS DECIMAL(38,10)) ' + where,
             fitted(rounded(a, 10), 38, 10)),
            ('CAST(a AS INTEGER) at %d' % k, 'SELECT CAST(a AS INTEGER) ' + where, in_range(int(a), 31)),
            ('CAST(v AS BIGINT) at %d' % k, 'SELECT CAST(v AS BIGINT) ' + where, in_range(v, 63)),
            ('CAST(a AS DOUBLE) at %d' % k, 'SELECT CAST(a AS DOUBLE) ' + where, nearest_double(a)),
            ('CAST(a AS VARINT) at %d' % k, 'SELECT CAST(a AS VARINT) ' + where, Decimal(int(a))),
        ]
        cases += [(name, query, single(expected)) for name, query, expected in quarter]
    # Values equal at other scales (1.5 and 1.50) group, join and unite as one.
    a_values = [by_id[k][1] for k in ids]
    b_values = [by_id[k][2] for k in ids]
    counts = {}
    for x in a_values:
        counts[x] = counts.get(x, 0) + 1
    cases += [
        ('GROUP BY a', 'SELECT a, COUNT(*) FROM {t} GROUP BY a', [(x, n) for x, n in counts.items()]),
        ('DISTINCT a', 'SELECT DISTINCT a FROM {t}', [(x,) for x in counts]),
        ('a UNION b', 'SELECT a FROM {t} UNION SELECT b FROM {t}', [(x,) for x in set(a_values) | set(b_values)]),
        ('a UNION v', 'SELECT a FROM {t} UNION SELECT v FROM {t}',
         [(x,) for x in set(a_values) | set(Decimal(by_id[k][3]) for k in ids)]),
        ('JOIN ON a = b', 'SELECT x.id, y.id FROM {t} x JOIN {t} y ON x.a = y.b',
         [(i, j) for i in ids for j in ids if by_id[i][1] == by_id[j][2]]),
        ('JOIN ON v = a', 'SELECT x.id, y.id FROM {t} x JOIN {t} y ON x.v = y.a',
         [(i, j) for i in ids for j in ids if by_id[i][3] == by_id[j][1]]),
    ]
    # Comparisons of columns and of expressions.
    for condition, test in (('a > b', lambda r: r[1] > r[2]), ('a = b', lambda r: r[1] == r[2]),
                            ('v < w', lambda r: r[3] < r[4]), ('v + w > 0', lambda r: r[3] + r[4] > 0),
                            ('a = 1.5', lambda r: r[1] == Decimal('1.5')),
                            ('v >= 18446744073709551616', lambda r: r[3] >= 2 ** 64)):
        cases.append(('WHERE ' + condition, 'SELECT id FROM {t} WHERE %s' % condition,
                      [(k,) for k in ids if test(by_id[k])]))
    return cases


if __name__ == '__main__':
    main()
