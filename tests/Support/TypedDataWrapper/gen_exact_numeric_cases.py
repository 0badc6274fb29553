#!/usr/bin/env python3
"""Writes data/exact_numeric_cases.tsv: random cases for TDWExactNumericType.

Each row is checked by TDWExactNumericTypeCasesTest.cpp. The expected values
come from a model of the record's rules written on Python integers and the
decimal module: where the record loses digits (exponent alignment of long
operands, shortening before a product, the 18 fraction digits of a quotient)
the model applies the same rule to the decimal value; everywhere else the
result is the exact decimal result, which the generator asserts. Sums,
differences and products are exact or fail.

Deterministic: a fixed seed, so regenerating gives the same file.

Columns (tab-separated): op, a, b, expected, exponent
  add/sub/mul/div/mod  a, b operand texts; expected mantissa (a signed
                       integer) and exponent, or ERR when the operator raises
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
"""

import os
import random
import struct
from fractions import Fraction
from decimal import Decimal, localcontext, ROUND_DOWN, ROUND_HALF_UP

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


def align(a, b, limit=True):
    """Both operands at one exponent, by the record's rules."""
    if a[1] == b[1]:
        return a, b
    swapped = a[1] < b[1]
    x, y = (b, a) if swapped else (a, b)
    g = x[1] - y[1]
    if word_count(x[0]) + (g + 3) // 4 <= 15:
        x = scale_up(x, g, limit)
    elif fits_scaled(x, g, limit):
        x = scale_up(x, g, limit)
    elif x[0] == 0:
        x = (0, 0) if y[0] == 0 else (0, y[1])
        if y[0] == 0:
            y = (0, 0)
    elif y[0] == 0 or g >= 80:
        y = (0, x[1])
    else:
        k = 4 * (15 - word_count(x[0]))
        x = scale_up(x, k, limit) if k >= 0 else scale_down(x, -k, limit)
        rest = g - k
        y = scale_down(y, rest, limit) if rest >= 0 else scale_up(y, -rest, limit)
    return (y, x) if swapped else (x, y)


def fits_scaled(v, n, limit=True):
    """Whether v scaled up by n digits is still a record."""
    try:
        scale_up(v, n, limit)
        return True
    except Invalid:
        return False


def drop_zeros_to_fit(v, lowest=-MAX_SCALED):
    """The exact value with trailing zeros moved into the exponent while it is too long for a record."""
    m, e = v
    while abs(m) >= LIMIT and m % 10 == 0:
        m, e = m // 10, e + 1
    if abs(m) >= LIMIT or not lowest <= e <= MAX_SCALED:
        raise Invalid()
    return (m, e)


def dec(v):
    """The exact decimal value of (mantissa, exponent)."""
    m, e = v
    return Decimal((1 if m < 0 else 0, tuple(int(c) for c in str(abs(m))), e))


# --- operations ----------------------------------------------------------------

def op_add(a, b):
    """Exact sum at the finer exponent; trailing zeros of the finer operand go only where the words need it."""
    if a[1] == b[1]:
        x, y = a, b
    else:
        swapped = a[1] < b[1]
        x, y = (b, a) if swapped else (a, b)
        if not fits_scaled(x, x[1] - y[1], False):
            while y[1] < x[1] and y[0] != 0 and y[0] % 10 == 0:
                y = (y[0] // 10, y[1] + 1)
            if y[0] == 0:
                y = (0, x[1])
        if x[1] != y[1]:
            x = scale_up(x, x[1] - y[1], False)
            if y[1] < -MAX_SCALED:
                raise Invalid()
    return drop_zeros_to_fit((x[0] + y[0], x[1]), -32768)


def lossless_align(a, b):
    x, y = align(a, b)
    return dec(x) == dec(a) and dec(y) == dec(b)


def op_sub(a, b):
    return op_add(a, (-b[0], b[1]))


def op_mul(a, b):
    """Exact product, trailing zeros moved into the exponent where the words need it."""
    if b[0] == 0:
        return (0, 0)
    return drop_zeros_to_fit((a[0] * b[0], a[1] + b[1]))


def op_div(a, b):
    d = a[1] - b[1]
    if d >= -17:
        c = word_count(a[0])
        if c + (d + 21) // 4 <= 15:
            a = scale_up(a, d + 18)
        else:
            # The divisor's trailing zeros go first; then the dividend grows
            # by the digits its words still take.
            while b[1] < 0 and b[0] != 0 and b[0] % 10 == 0:
                b = (b[0] // 10, b[1] + 1)
            a = scale_up_within(a, a[1] - b[1] + 18)
            if word_count(b[0]) > 8:
                b = scale_down(b, 4 * (word_count(b[0]) - 8))
    e = a[1] - b[1]
    if e < -MAX_SCALED or e > MAX_SCALED:
        raise Invalid()
    if b[0] == 0:
        raise Invalid()
    quotient, remainder = divmod(abs(a[0]), abs(b[0]))
    if e > 0 and remainder != 0:
        # The units digit was out of the words' reach.
        raise Invalid()
    return (sign(a[0]) * sign(b[0]) * quotient, e)


def scale_up_within(v, n):
    """scale_up by at most n, as far as the magnitude stays below LIMIT."""
    if n <= 0:
        return v
    sure = min(n, max(240 - abs(v[0]).bit_length(), 0) * 30103 // 100000)
    if sure < n:
        try:
            return scale_up(v, sure + 1)
        except Invalid:
            pass
    return scale_up(v, sure)


def compare(a, b):
    if (a[0] < 0) != (b[0] < 0):
        return 1 if a[0] < 0 else 3
    x, y = align(a, b, limit=False)
    if x[0] < y[0]:
        return 1
    return 3 if x[0] > y[0] else 2


def op_mod(a, b):
    if b[0] == 0:
        raise Invalid()
    left, right = (abs(a[0]), a[1]), (abs(b[0]), b[1])
    if compare(left, right) == 1:
        return a
    x, y = align(left, right)
    if y[0] == 0:
        return (sign(a[0]) * x[0], x[1])
    with localcontext() as ctx:
        ctx.prec = 400
        remainder = Decimal(x[0]) % Decimal(y[0])
    return (sign(a[0]) * int(remainder), x[1])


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

    binary = [('add', op_add), ('sub', op_sub), ('mul', op_mul), ('div', op_div), ('mod', op_mod)]
    counts = {'add': 500, 'sub': 300, 'mul': 500, 'div': 500, 'mod': 250}
    lossless = 0
    for name, function in binary:
        for _ in range(counts[name]):
            a = rand_value(rng)
            b = rand_near(rng, a) if rng.random() < 0.15 else rand_value(rng)
            if name == 'mod':
                # Remainders of sizes the engine meets, plus the random mix.
                if rng.random() < 0.6:
                    a = (rng.randint(-10 ** 20, 10 ** 20), rng.randint(-10, 5))
                    b = (rng.choice([-1, 1]) * rng.randint(1, 10 ** rng.randint(1, 12)), rng.randint(-10, 5))
                if b[0] == 0:
                    b = (7, b[1])
            if name in ('add', 'sub') and rng.random() < 0.3:
                b = (b[0], a[1] + rng.randint(-4, 4))
            # Independent check: where nothing is lost, the result is exact.
            if name in ('add', 'sub') and lossless_align(a, b):
                try:
                    r = function(a, b)
                    with localcontext() as ctx:
                        ctx.prec = 400
                        exact = dec(a) + dec(b) if name == 'add' else dec(a) - dec(b)
                    assert dec(r) == exact
                    lossless += 1
                except Invalid:
                    pass
            if name == 'mul' and word_count(a[0]) + word_count(b[0]) <= 16:
                try:
                    r = function(a, b)
                    with localcontext() as ctx:
                        ctx.prec = 400
                        assert b[0] == 0 or dec(r) == dec(a) * dec(b)
                except Invalid:
                    pass
            gap = a[1] - b[1]
            divisor_cut = (gap >= -17 and word_count(a[0]) + (gap + 21) // 4 > 15 and word_count(b[0]) > 8)
            if name == 'div' and b[0] != 0 and not divisor_cut:
                try:
                    r = function(a, b)
                    with localcontext() as ctx:
                        ctx.prec = 400
                        q = dec(a) / dec(b)
                        # Truncated toward zero: less than one unit of r's
                        # last digit below the exact quotient.
                        assert abs(q - dec(r)) < dec((1, r[1]))
                        assert abs(dec(r)) <= abs(q)
                except Invalid:
                    pass
            value_row(name, text_of(a, rng), text_of(b, rng), lambda f=function, x=a, y=b: f(x, y))

    for _ in range(400):
        a = rand_value(rng)
        r = rng.random()
        if r < 0.3:
            b = (a[0] * 10 ** (k := rng.randint(0, 5)), a[1] - k) if digit_count(a[0]) + 5 <= 72 else a
        elif r < 0.5:
            b = rand_near(rng, a)
        else:
            b = rand_value(rng)
        if digit_count(b[0]) > 72:
            b = a
        rows.append(('cmp', text_of(a, rng), text_of(b, rng), str(compare(a, b)), '-'))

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

    assert lossless > 200
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, 'data', 'exact_numeric_cases.tsv')
    with open(path, 'w', encoding='utf-8', newline='\n') as out:
        out.write('# Generated by gen_exact_numeric_cases.py; do not edit.\n')
        out.write('# op\ta\tb\texpected\texponent\n')
        for row in rows:
            assert all('\t' not in field and '\n' not in field for field in row)
            out.write('\t'.join(row) + '\n')
    print(f'{len(rows)} rows written to {path}')


if __name__ == '__main__':
    main()
