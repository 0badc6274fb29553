// Arithmetic, comparison, scaling and the word-level routines of
// TDWExactNumericType.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/TDWExactNumericMagnitude.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace Support {

using namespace ExactNumericDetail;

namespace {

// The parameter goes into the message as the name of the failed operation: an operator sign from
// the operators, the method's own name from MultiplyByTenToThePowerOf.
[[noreturn]] void RaiseArithmetic(const char* parameter)
{
    throw SupportException(SupportError::TDWNumericArithmeticError,
                           std::vector<orvel_wstring>{orvel_wstring::FromUtf8(parameter)});
}

// Digits a record can be scaled up by without loss: four per free word.
int32_t CeilQuarter(int32_t n)
{
    // Rounded up, because a group of fewer than four digits still needs a word: a gap of 5 gives
    // 2, a gap of 8 gives 2 as well.
    return (n + 3) / 4;
}

// Brings a (exponent ea) and b (eb) to one exponent without losing a digit:
// the coarser one scaled up where its words allow, else the finer one first
// loses trailing zeros. False when the exact alignment does not fit a record.
bool AlignExactly(Magnitude& a, int32_t& ea, Magnitude& b, int32_t& eb)
{
    // Equal exponents need no scaling, so the bound on the exponent at the end is not applied to
    // them.
    if (ea == eb)
    {
        return true;
    }
    const bool aCoarser = ea > eb;
    Magnitude& coarse = aCoarser ? a : b;
    Magnitude& fine = aCoarser ? b : a;
    int32_t& coarseExponent = aCoarser ? ea : eb;
    int32_t& fineExponent = aCoarser ? eb : ea;
    // The scaling is tried on a copy, so that coarse keeps its digits for a second attempt with a
    // smaller gap.
    Magnitude scaled = coarse;
    // With room to spare this is the whole job: 5 at exponent 0 beside 25 at exponent -2 becomes
    // 500 at exponent -2. If it fails, a shorter gap may still do. A coarse operand of 70 nines at
    // exponent 0 cannot take three more digits, but 1500 at exponent -3 shrinks to 15 at exponent
    // -1, and one more digit fits.
    if (!ScaleMagnitudeUp(scaled, coarseExponent - fineExponent))
    {
        // Only zeros of the finer operand may go.
        while (fineExponent < coarseExponent && !IsZeroMagnitude(fine))
        {
            Magnitude shorter = fine;
            // A remainder means that the last digit is not 0. The division ran on shorter, so fine
            // still holds that digit when the loop stops.
            if (0 != DivideMagnitudeBySmall(shorter, 10))
            {
                break;
            }
            fine = shorter;
            ++fineExponent;
        }
        // A zero has no digits to keep, so it takes the coarser exponent and the other operand
        // stays unscaled.
        if (IsZeroMagnitude(fine))
        {
            fineExponent = coarseExponent;
            return true;
        }
        // Start again from the untouched coarse operand, since the failed attempt worked on
        // scaled. If this fails too, fine may already have lost zeros, but its value together with
        // its exponent is unchanged.
        scaled = coarse;
        if (!ScaleMagnitudeUp(scaled, coarseExponent - fineExponent))
        {
            return false;
        }
    }
    coarse = scaled;
    coarseExponent = fineExponent;
    return coarseExponent >= -TDWExactNumericType::MAX_SCALED_EXPONENT;
}

// Powers of ten up to 10^18: a 64-bit magnitude times one stays in 128 bits.
constexpr std::array<uint64_t, 19> MakeWidePowersOfTen()
{
    std::array<uint64_t, 19> powers{};
    uint64_t power = 1;
    for (uint64_t& each : powers)
    {
        each = power;
        // After the last entry, 10^18, this computes 10^19, which is still below 2^64, so the
        // product does not wrap.
        power *= 10;
    }
    return powers;
}

// The highest index is 18, and the callers limit a gap or shift to 18 before they index the table.
constexpr std::array<uint64_t, 19> POWERS_OF_TEN_WIDE = MakeWidePowersOfTen();

// The mantissa of a record of at most five words (a 64-bit magnitude and the
// sign word); false for a longer one.
bool GetShortMantissa(const TDWExactNumericType& value, __int128& mantissa)
{
    // A count of 2 to 4 has the sign word inside the low 64 bits; with 5 it is the word above
    // them.
    const int32_t count = SafeWordCount(value);
    if (count > 5)
    {
        return false;
    }
    // The words below the count alone, whatever lies above them.
    uint64_t low = 0;
    // Copies four words at once as one integer, which gives the right value on a little-endian
    // machine, where the least significant word comes first in memory.
    std::memcpy(&low, value.Words, sizeof(low));
    if (count < 4)
    {
        low &= (uint64_t(1) << (16 * count)) - 1;
    }
    const uint64_t high = (5 == count) ? value.Words[4] : 0;
    const unsigned __int128 bits = (static_cast<unsigned __int128>(high) << 64) | low;
    // Sign-extended from the record's top word.
    const int32_t unused = 128 - 16 * count;
    // The left shift brings the record's top bit to bit 127 and the signed right shift spreads it
    // down again. With count 2 and words 0xFFFE, 0xFFFF, bits is 0xFFFFFFFE and unused is 96,
    // which gives -2.
    mantissa = static_cast<__int128>(bits << unused) >> unused;
    return true;
}

// Drops up to limit trailing zero digits of a non-zero magnitude; returns how
// many went. Eighteen low digits at a time by one wide division each.
int32_t DropWideZeros(unsigned __int128& magnitude, int32_t limit)
{
    // Traced for 25 × 10^20 with limit 30: the value exceeds 64 bits and its low eighteen digits
    // are 0, so 18 go and 2500 is left. The narrow loop then drops two more, giving 25 and a
    // return of 20.
    int32_t dropped = 0;
    while ((dropped < limit) && (magnitude > UINT64_MAX))
    {
        const uint64_t low = static_cast<uint64_t>(magnitude % POWERS_OF_TEN_WIDE[18]);
        int32_t zeros = (0 == low) ? 18 : 0;
        for (uint64_t rest = low; (0 != rest) && (0 == rest % 10); rest /= 10)
        {
            ++zeros;
        }
        // The limit caps the count before the division, so that no digit goes that the caller
        // wants to keep.
        zeros = std::min(zeros, limit - dropped);
        magnitude /= POWERS_OF_TEN_WIDE[zeros];
        dropped += zeros;
        // Fewer than eighteen means that a digit other than 0 or the limit was reached, so another
        // round could drop nothing.
        if (zeros < 18)
        {
            return dropped;
        }
    }
    // The loop may have ended on the limit with the value still wider than 64 bits; the cast below
    // would cut it.
    if (magnitude > UINT64_MAX)
    {
        return dropped;
    }
    uint64_t value = static_cast<uint64_t>(magnitude);
    while ((dropped < limit) && (0 == value % 10))
    {
        value /= 10;
        ++dropped;
    }
    magnitude = value;
    return dropped;
}

} // namespace

// ---------------------------------------------------------------------------
// Word-level routines

void TDWExactNumericType::Normalize()
{
    Magnitude m;
    const bool negative = Load(*this, m);
    Store(*this, m, negative);
}

void TDWExactNumericType::CopyTo(TDWExactNumericType& target) const
{
    // Clearing first gives zeros above the count, which byte comparison of records relies on. The
    // source is read after that, so target has to be a different record.
    std::memset(target.Words, 0, sizeof(target.Words));
    target.IsInvalid = IsInvalid;
    target.Exponent = Exponent;
    target.WordCount = static_cast<uint16_t>(SafeWordCount(*this));
    std::memcpy(target.Words, Words, sizeof(uint16_t) * target.WordCount);
}

void TDWExactNumericType::SetInt32(int16_t exponent, int32_t value)
{
    *this = TDWExactNumericType(value);
    // Set after the assignment, which replaces the whole record, exponent included. The value is
    // taken as the mantissa and not rescaled: SetInt32(-2, 150) is 1.50.
    Exponent = exponent;
}

void TDWExactNumericType::AppendWords(uint16_t value, uint16_t count)
{
    // The room is checked before a word is written, so a refused call leaves the invalid zero and
    // not a half-extended record. The sum is formed in 32 bits and cannot wrap for a large count.
    const int32_t current = SafeWordCount(*this);
    if (current + count > MAX_WORD_COUNT)
    {
        SetInvalidZero();
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        Words[current + i] = value;
    }
    WordCount = static_cast<uint16_t>(current + count);
}

void TDWExactNumericType::NegateWords()
{
    Magnitude m;
    const bool negative = Load(*this, m);
    // Only the most negative 16-word value (-2^240) cannot be negated.
    Store(*this, m, !negative && !IsZeroMagnitude(m));
}

uint16_t TDWExactNumericType::BitLength() const
{
    Magnitude m;
    if (Load(*this, m))
    {
        // Two's-complement length of a negative value: that of |x| - 1.
        Magnitude one;
        SetUInt64(one, 1);
        // For example, 8 has 4 significant bits but -8 has 3, because 8 - 1 is 7. This also brings
        // -1 to length 0.
        SubtractMagnitudes(m, one);
    }
    return static_cast<uint16_t>(MagnitudeBitLength(m));
}

void TDWExactNumericType::MultiplyBySmall(uint16_t factor)
{
    Magnitude m;
    const bool negative = Load(*this, m);
    MultiplyMagnitudeBySmall(m, factor);
    Store(*this, m, negative);
}

void TDWExactNumericType::DivideBySmall(uint16_t divisor, uint16_t& remainder)
{
    // Set before the divisor is tested, so the caller gets a defined remainder even when the
    // result is the invalid zero. Otherwise it is the remainder of the magnitude, without a sign:
    // -7 by 2 leaves -3 and remainder 1.
    remainder = 0;
    if (0 == divisor)
    {
        SetInvalidZero();
        return;
    }
    Magnitude m;
    const bool negative = Load(*this, m);
    remainder = DivideMagnitudeBySmall(m, divisor);
    Store(*this, m, negative);
}

void TDWExactNumericType::AddSmall(uint16_t value)
{
    Magnitude m;
    const bool negative = Load(*this, m);
    Magnitude addend;
    SetUInt64(addend, value);
    // The addend is non-negative, so a non-negative record just grows. A negative one moves toward
    // zero, and the smaller magnitude has to be subtracted from the larger: -3 plus 10 takes the
    // last branch, 10 - 3, and turns positive.
    if (!negative)
    {
        AddMagnitudes(m, addend);
        Store(*this, m, false);
    }
    else if (CompareMagnitudes(m, addend) >= 0)
    {
        SubtractMagnitudes(m, addend);
        Store(*this, m, true);
    }
    else
    {
        SubtractMagnitudes(addend, m);
        Store(*this, addend, false);
    }
}

void TDWExactNumericType::AppendDigits(uint16_t count, const char* digits)
{
    Magnitude m;
    const bool negative = Load(*this, m);
    int32_t position = 0;
    while (position < count)
    {
        // Four digits at a time, since 10^4 is the largest power of ten that fits a 16-bit factor.
        // "12345" appended to 0 goes in as 1234, then as 1234 × 10 + 5.
        const int32_t step = (count - position) >= 4 ? 4 : (count - position);
        uint32_t group = 0;
        for (int32_t i = 0; i < step; ++i)
        {
            group = group * 10 + static_cast<uint32_t>(digits[position + i] - '0');
        }
        MultiplyMagnitudeBySmall(m, POWERS_OF_TEN_SMALL[step]);
        Magnitude addend;
        SetUInt64(addend, group);
        AddMagnitudes(m, addend);
        // Tested after each group and not once at the end, so the working magnitude stops growing
        // as soon as it is too long for a record.
        if (m.m_length > MAX_MAGNITUDE_WORDS)
        {
            SetInvalidZero();
            return;
        }
        position += step;
    }
    Store(*this, m, negative);
}

void TDWExactNumericType::ShiftLeft(uint16_t bits)
{
    Magnitude m;
    const bool negative = Load(*this, m);
    // Zero leaves before the length test: shifted by any count it is still zero, not an overflow.
    if (IsZeroMagnitude(m))
    {
        return;
    }
    if (MagnitudeBitLength(m) + bits > MAX_MAGNITUDE_WORDS * 16)
    {
        SetInvalidZero();
        return;
    }
    const int32_t wordShift = bits / 16;
    const int32_t bitShift = bits % 16;
    Magnitude shifted;
    std::memset(shifted.m_words, 0, sizeof(shifted.m_words));
    for (int32_t i = 0; i < m.m_length; ++i)
    {
        // Each word is widened to 32 bits and split over two target words. A shift by 20 is one
        // whole word and 4 bits, so the upper 4 bits of word i land in word i + 2.
        const uint32_t wide = static_cast<uint32_t>(m.m_words[i]) << bitShift;
        shifted.m_words[i + wordShift] |= static_cast<uint16_t>(wide & 0xFFFF);
        shifted.m_words[i + wordShift + 1] |= static_cast<uint16_t>(wide >> 16);
    }
    // Counts the word that received the last carried bits; Trim takes it off again when it is 0.
    shifted.m_length = m.m_length + wordShift + 1;
    Trim(shifted);
    Store(*this, shifted, negative);
}

void TDWExactNumericType::ShiftRight(uint16_t bits)
{
    Magnitude m;
    const bool negative = Load(*this, m);
    const int32_t wordShift = bits / 16;
    const int32_t bitShift = bits % 16;
    Magnitude shifted;
    shifted.m_length = 0;
    if (wordShift < m.m_length)
    {
        shifted.m_length = m.m_length - wordShift;
        for (int32_t i = 0; i < shifted.m_length; ++i)
        {
            const uint32_t low = m.m_words[i + wordShift];
            const uint32_t high = (i + wordShift + 1 < m.m_length) ? m.m_words[i + wordShift + 1] : 0u;
            // Joins a word with its upper neighbour, so that the bits leaving the neighbour enter
            // at the top; above the highest word zeros come in. As the magnitude is shifted, -5 by
            // 1 gives -2, where an arithmetic shift would give -3.
            shifted.m_words[i] = static_cast<uint16_t>(((high << 16 | low) >> bitShift) & 0xFFFF);
        }
        Trim(shifted);
    }
    Store(*this, shifted, negative);
}

void TDWExactNumericType::SetBit(uint16_t n)
{
    if (n >= MAX_MAGNITUDE_WORDS * 16)
    {
        SetInvalidZero();
        return;
    }
    Magnitude m;
    const bool negative = Load(*this, m);
    const int32_t word = n / 16;
    // The words from the current length up to the target word hold no defined value yet, so they
    // are zeroed before the length is extended over them. Bit 20 of the value 1, for example, is
    // bit 4 of word 1.
    for (int32_t i = m.m_length; i <= word; ++i)
    {
        m.m_words[i] = 0;
    }
    if (m.m_length <= word)
    {
        m.m_length = word + 1;
    }
    m.m_words[word] = static_cast<uint16_t>(m.m_words[word] | (1u << (n % 16)));
    Store(*this, m, negative);
}

void TDWExactNumericType::LongDivide(const TDWExactNumericType& divisor, TDWExactNumericType& quotient)
{
    // The quotient is reset before the operands are read, so it has to be a record apart from this
    // and the divisor. Both signs are ignored: -7 by 2 gives quotient 3 and leaves 1 here. With a
    // zero divisor this record stays as it was.
    quotient = TDWExactNumericType();
    Magnitude a;
    Magnitude d;
    Load(*this, a);
    Load(divisor, d);
    if (IsZeroMagnitude(d))
    {
        quotient.SetInvalidZero();
        return;
    }
    Magnitude q;
    Magnitude r;
    DivideMagnitudes(a, d, q, r);
    Store(quotient, q, false);
    // The remainder belongs to the mantissa alone, so this record's exponent and invalid flag are
    // saved here and put back after the store.
    const int16_t exponent = Exponent;
    const int16_t invalid = IsInvalid;
    Store(*this, r, false);
    Exponent = exponent;
    IsInvalid = invalid;
}

// ---------------------------------------------------------------------------
// Decimal scaling

void TDWExactNumericType::ScaleUp(int32_t n)
{
    ScaleUp(n, true);
}

void TDWExactNumericType::ScaleUp(int32_t n, bool limitExponent)
{
    if (n <= 0)
    {
        return;
    }
    // Worked out in 32 bits, so that the test can see a result an int16 could not hold. With
    // limitExponent off, the range of int16 is the one bound left. Scaling (15, -1) by 2 gives
    // (1500, -3), the same value.
    const int32_t exponent = static_cast<int32_t>(Exponent) - n;
    if ((limitExponent && exponent < -MAX_SCALED_EXPONENT) || exponent < -32768)
    {
        SetInvalidZero();
        return;
    }
    Magnitude m;
    const bool negative = Load(*this, m);
    if (!ScaleMagnitudeUp(m, n))
    {
        SetInvalidZero();
        return;
    }
    Store(*this, m, negative);
    Exponent = static_cast<int16_t>(exponent);
}

uint16_t TDWExactNumericType::ScaleDown(int32_t n)
{
    return ScaleDown(n, true);
}

uint16_t TDWExactNumericType::ScaleDown(int32_t n, bool limitExponent)
{
    if (n <= 0)
    {
        return 0;
    }
    const int32_t exponent = static_cast<int32_t>(Exponent) + n;
    if ((limitExponent && exponent > MAX_SCALED_EXPONENT) || exponent > 32767)
    {
        SetInvalidZero();
        return 0;
    }
    Magnitude m;
    const bool negative = Load(*this, m);
    // Digits are lost here without rounding: (1999, -3) by 2 becomes (19, -1). Callers that must
    // know whether something was cut get just the last step's remainder.
    const uint16_t remainder = ScaleMagnitudeDown(m, n);
    Store(*this, m, negative);
    Exponent = static_cast<int16_t>(exponent);
    return remainder;
}

void TDWExactNumericType::AlignExponents(TDWExactNumericType& other)
{
    AlignExponents(other, true);
}

void TDWExactNumericType::AlignExponents(TDWExactNumericType& other, bool limitExponent)
{
    if (Exponent == other.Exponent)
    {
        return;
    }
    TDWExactNumericType& coarser = Exponent > other.Exponent ? *this : other;
    TDWExactNumericType& finer = Exponent > other.Exponent ? other : *this;
    const int32_t gap = static_cast<int32_t>(coarser.Exponent) - finer.Exponent;
    // The cheap test comes first: the word count, sign word included, plus one word per four
    // digits. If that is within a record's magnitude, the scaling cannot run out of words, and no
    // copy is needed.
    if (SafeWordCount(coarser) + CeilQuarter(gap) <= MAX_MAGNITUDE_WORDS)
    {
        coarser.ScaleUp(gap, limitExponent);
        return;
    }
    // The word estimate is coarse (four digits take 13.3 bits, not 16): every
    // digit that fits is kept.
    TDWExactNumericType scaled = coarser;
    // The flag is cleared on the copy so that afterwards it tells about this scaling alone; the
    // operand's own flag is put back once the copy is accepted. On failure coarser is still whole
    // for AlignWithLoss.
    scaled.IsInvalid = 0;
    scaled.ScaleUp(gap, limitExponent);
    if (0 == scaled.IsInvalid)
    {
        scaled.IsInvalid = coarser.IsInvalid;
        coarser = scaled;
        return;
    }
    coarser.AlignWithLoss(finer, limitExponent);
}

void TDWExactNumericType::AlignWithLoss(TDWExactNumericType& finer)
{
    AlignWithLoss(finer, true);
}

void TDWExactNumericType::AlignWithLoss(TDWExactNumericType& finer, bool limitExponent)
{
    const int32_t gap = static_cast<int32_t>(Exponent) - finer.Exponent;
    const bool thisZero = (SafeWordCount(*this) == 2 && 0 == Words[0] && 0 == Words[1]);
    const bool finerZero = (SafeWordCount(finer) == 2 && 0 == finer.Words[0] && 0 == finer.Words[1]);
    // Zero has no digits to align, so it simply takes the other operand's exponent; two zeros meet
    // at exponent 0.
    if (thisZero)
    {
        if (finerZero)
        {
            Exponent = 0;
            finer.Exponent = 0;
        }
        else
        {
            Exponent = finer.Exponent;
        }
        return;
    }
    // A record's magnitude has at most 73 digits, so with a gap of 80 or more the finer operand is
    // smaller than one unit of this one and truncates to zero.
    if (finerZero || gap >= 80)
    {
        ClearRecord(finer);
        finer.Exponent = Exponent;
        return;
    }
    // Scale this up into its free words (down by four digits when it uses
    // all sixteen), and the finer operand down the rest of the way.
    const int32_t k = 4 * (MAX_MAGNITUDE_WORDS - SafeWordCount(*this));
    if (k >= 0)
    {
        ScaleUp(k, limitExponent);
    }
    else
    {
        ScaleDown(-k, limitExponent);
    }
    // Both operands meet at this record's exponent less k. With ten words in use k is 20; for a
    // gap of 30 this goes up by 20 digits and the finer one down by 10.
    const int32_t rest = gap - k;
    if (rest >= 0)
    {
        finer.ScaleDown(rest, limitExponent);
    }
    else
    {
        finer.ScaleUp(-rest, limitExponent);
    }
}

void TDWExactNumericType::RoundToExponent(int16_t exponent)
{
    const int32_t drop = static_cast<int32_t>(exponent) - Exponent;
    if (drop <= 0)
    {
        return;
    }
    Magnitude m;
    const bool negative = Load(*this, m);
    uint16_t firstDropped = 0;
    ScaleMagnitudeDown(m, drop, &firstDropped);
    // Working on the magnitude makes this half away from zero for both signs: (1255, -3) to
    // exponent -2 keeps 125, drops a 5 and becomes 126, and -1255 becomes -126. The dropped digit
    // leaves room for the carry.
    if (firstDropped >= 5)
    {
        Magnitude one;
        SetUInt64(one, 1);
        AddMagnitudes(m, one);
    }
    Store(*this, m, negative);
    Exponent = exponent;
}

// ---------------------------------------------------------------------------
// Add, subtract, multiply, divide

void TDWExactNumericType::Add(const TDWExactNumericType& other)
{
    // Read before anything is written, as are both mantissas and exponents below, so other may be
    // this same record. The flag is reduced to 0 or 1, whatever other non-zero value an operand
    // carried.
    const int16_t invalid = static_cast<int16_t>((0 != IsInvalid || 0 != other.IsInvalid) ? 1 : 0);
    Magnitude a;
    Magnitude b;
    const bool aNegative = Load(*this, a);
    const bool bNegative = Load(other, b);
    int32_t aExponent = Exponent;
    int32_t bExponent = other.Exponent;
    if (!AlignExactly(a, aExponent, b, bExponent))
    {
        SetInvalidZero();
        return;
    }
    const bool negative = AddSignedMagnitudes(a, aNegative, b, bNegative);
    // A carry into a sixteenth word may still leave an exact value that fits.
    aExponent += DropZerosToFit(a, 1);
    if (aExponent > MAX_SCALED_EXPONENT)
    {
        SetInvalidZero();
        return;
    }
    // The exponent and the operands' flag are written only after a successful store; otherwise
    // they would cover up the invalid zero of a sum that does not fit.
    if (Store(*this, a, negative && !IsZeroMagnitude(a)))
    {
        Exponent = static_cast<int16_t>(aExponent);
        IsInvalid = invalid;
    }
}

void TDWExactNumericType::Subtract(const TDWExactNumericType& other)
{
    // a - b is computed as a + (-b). The negation is done on a copy, so other stays unchanged and
    // may be this record.
    TDWExactNumericType negated = other;
    negated.NegateWords();
    negated.IsInvalid = other.IsInvalid;
    Add(negated);
}

void TDWExactNumericType::Multiply(const TDWExactNumericType& other)
{
    const int16_t invalid = static_cast<int16_t>((0 != IsInvalid || 0 != other.IsInvalid) ? 1 : 0);
    Magnitude a;
    Magnitude b;
    const bool aNegative = Load(*this, a);
    const bool bNegative = Load(other, b);
    if (IsZeroMagnitude(b))
    {
        // A zero right operand gives zero at exponent 0.
        ClearRecord(*this);
        Exponent = 0;
        IsInvalid = invalid;
        return;
    }
    // The whole product (up to 32 words); it fits a record when its
    // significant digits do, trailing zeros moving into the exponent.
    Magnitude product;
    // A one-word factor needs a single pass over a; the result is the same as that of the full
    // multiplication.
    if (1 == b.m_length)
    {
        product = a;
        MultiplyMagnitudeBySmall(product, b.m_words[0]);
    }
    else
    {
        MultiplyMagnitudes(a, b, product);
    }
    int32_t exponent = static_cast<int32_t>(Exponent) + other.Exponent;
    // The exponent is tested after this step, since dropped zeros raise it. For 1.5 × 0.2 the
    // product is 30 at exponent -2, which fits as it is and stays 0.30.
    exponent += DropZerosToFit(product, 2 * 5 * MAX_MAGNITUDE_WORDS);
    if (exponent < -MAX_SCALED_EXPONENT || exponent > MAX_SCALED_EXPONENT)
    {
        SetInvalidZero();
        return;
    }
    if (Store(*this, product, (aNegative != bNegative) && !IsZeroMagnitude(product)))
    {
        Exponent = static_cast<int16_t>(exponent);
        IsInvalid = invalid;
    }
}

uint64_t TDWExactNumericType::DivideByInteger(uint64_t divisor)
{
    if (0 == divisor)
    {
        SetInvalidZero();
        return 0;
    }
    Magnitude m;
    const bool negative = Load(*this, m);
    // The remainder counts units of the last kept digit and has no sign: 1.00 by 3 gives 0.33 and
    // returns 1, which stands for one hundredth.
    const uint64_t remainder = DivideMagnitudeByUInt64(m, divisor);
    Store(*this, m, negative && !IsZeroMagnitude(m));
    return remainder;
}

void TDWExactNumericType::Divide(const TDWExactNumericType& other)
{
    Divide(other, QUOTIENT_SCALE);
}

void TDWExactNumericType::Divide(const TDWExactNumericType& other, int32_t scale)
{
    const int16_t invalid = static_cast<int16_t>((0 != IsInvalid || 0 != other.IsInvalid) ? 1 : 0);
    const int32_t difference = static_cast<int32_t>(Exponent) - other.Exponent;
    // The quotient's exponent: scale fraction digits, more when the operands
    // give more; the dividend is scaled up by shift digits to reach it.
    const int32_t target = std::min(difference, -scale);
    const int32_t shift = difference - target;
    if (target < -MAX_SCALED_EXPONENT)
    {
        SetInvalidZero();
        return;
    }
    __int128 shortDividend = 0;
    __int128 shortDivisor = 0;
    // A zero divisor is kept out of this branch, because the integer division would be undefined;
    // it goes on to the long path, which turns it into the invalid zero. The shift is tested first
    // as it is the cheapest condition and guards the table index.
    if ((shift <= 18) && GetShortMantissa(*this, shortDividend) && GetShortMantissa(other, shortDivisor) &&
        (0 != shortDivisor))
    {
        // Mantissas of at most 64 bits: the scaled dividend stays below 2^125.
        const __int128 quotient = (shortDividend * POWERS_OF_TEN_WIDE[shift]) / shortDivisor;
        Magnitude m;
        SetUInt128(m, static_cast<unsigned __int128>((quotient < 0) ? -quotient : quotient));
        Store(*this, m, quotient < 0);
        Exponent = static_cast<int16_t>(target);
        IsInvalid = invalid;
        return;
    }
    Magnitude a;
    Magnitude b;
    const bool aNegative = Load(*this, a);
    const bool bNegative = Load(other, b);
    if (IsZeroMagnitude(b))
    {
        SetInvalidZero();
        return;
    }
    // The dividend grows no further than a quotient of a word more than a
    // record holds: digits it would give beyond that are cut below anyway.
    const int32_t longest = b.m_length + MAX_MAGNITUDE_WORDS + 2;
    int32_t scaled = 0;
    while ((scaled < shift) && (a.m_length < longest) && !IsZeroMagnitude(a))
    {
        const int32_t step = std::min(4, shift - scaled);
        MultiplyMagnitudeBySmall(a, POWERS_OF_TEN_SMALL[step]);
        scaled += step;
    }
    // A zero dividend skips the loop, but its quotient is still placed at the target exponent.
    if (IsZeroMagnitude(a))
    {
        scaled = shift;
    }
    int32_t exponent = difference - scaled;
    Magnitude quotient;
    Magnitude remainder;
    DivideMagnitudes(a, b, quotient, remainder);
    // Exact means no remainder and, in the loop below, nothing but zeros cut. This decides whether
    // a positive exponent may stand.
    bool isExact = IsZeroMagnitude(remainder);
    // Truncating the quotient again is truncating the exact value there.
    while (quotient.m_length > MAX_MAGNITUDE_WORDS)
    {
        // Dividing by 10^4 takes off less than one word, so a quotient two or more words too long
        // cannot fall below a record's room by it. At one word too long single digits go, so no
        // more are cut than necessary.
        const bool wide = quotient.m_length > MAX_MAGNITUDE_WORDS + 1;
        isExact = (0 == DivideMagnitudeBySmall(quotient, wide ? 10000 : 10)) && isExact;
        exponent += wide ? 4 : 1;
    }
    if ((exponent > 0) && !isExact)
    {
        // The words could not reach the units digit: no quotient to give.
        SetInvalidZero();
        return;
    }
    if (exponent > MAX_SCALED_EXPONENT)
    {
        SetInvalidZero();
        return;
    }
    Store(*this, quotient, (aNegative != bNegative) && !IsZeroMagnitude(quotient));
    Exponent = static_cast<int16_t>(exponent);
    IsInvalid = invalid;
}

void TDWExactNumericType::DropTrailingZeros(int16_t exponent)
{
    // An odd mantissa (in either sign) ends in a digit other than 0.
    if ((Exponent >= exponent) || (0 != (Words[0] & 1)))
    {
        return;
    }
    Magnitude m;
    const bool negative = Load(*this, m);
    int32_t dropped = 0;
    const int32_t limit = static_cast<int32_t>(exponent) - Exponent;
    if (IsZeroMagnitude(m))
    {
        // Zero could lose digits without end, so it moves straight to the requested exponent.
        dropped = limit;
    }
    else if (m.m_length <= 8)
    {
        unsigned __int128 value = GetLowUInt128(m);
        dropped = DropWideZeros(value, limit);
        SetUInt128(m, value);
    }
    else
    {
        // Four digits at a time while as many may go, then one at a time.
        for (int32_t step = 4; step > 0; step = (4 == step) ? 1 : 0)
        {
            // With 7 trailing zeros and a limit of 10, one group of four goes, the next group
            // fails, and three single digits follow. The division works on shorter, so a failed
            // try leaves m whole.
            while (limit - dropped >= step)
            {
                Magnitude shorter = m;
                if (0 != DivideMagnitudeBySmall(shorter, POWERS_OF_TEN_SMALL[step]))
                {
                    break;
                }
                m = shorter;
                dropped += step;
            }
        }
    }
    if (0 != dropped)
    {
        Store(*this, m, negative);
        // The limit keeps the sum at or below the requested exponent, so it fits an int16.
        Exponent = static_cast<int16_t>(Exponent + dropped);
    }
}

// ---------------------------------------------------------------------------
// Operators

TDWExactNumericType TDWExactNumericType::operator+(const TDWExactNumericType& other) const
{
    TDWExactNumericType result = *this;
    result += other;
    return result;
}

TDWExactNumericType TDWExactNumericType::operator+(int32_t other) const
{
    return *this + TDWExactNumericType(other);
}

TDWExactNumericType TDWExactNumericType::operator-(const TDWExactNumericType& other) const
{
    TDWExactNumericType result = *this;
    result -= other;
    return result;
}

TDWExactNumericType TDWExactNumericType::operator*(const TDWExactNumericType& other) const
{
    TDWExactNumericType result = *this;
    result.Multiply(other);
    if (0 != result.IsInvalid)
    {
        RaiseArithmetic("*");
    }
    return result;
}

TDWExactNumericType TDWExactNumericType::operator/(const TDWExactNumericType& other) const
{
    TDWExactNumericType result = *this;
    result /= other;
    return result;
}

TDWExactNumericType TDWExactNumericType::operator/(int64_t other) const
{
    return *this / TDWExactNumericType(other);
}

TDWExactNumericType TDWExactNumericType::operator%(const TDWExactNumericType& other) const
{
    if (0 != IsInvalid || 0 != other.IsInvalid)
    {
        RaiseArithmetic("-");
    }
    if (other.IsZero())
    {
        // The engine tests for a zero divisor first; never loop on one.
        RaiseArithmetic("%");
    }
    // The remainder of the mantissas at the finer exponent, which never
    // needs more room than the operands: no digit is lost to aligning
    // exponents that lie far apart (1E+60 % 7 is 1).
    Magnitude a;
    Magnitude b;
    const bool negative = Load(*this, a);
    Load(other, b);
    Magnitude quotient;
    Magnitude remainder;
    if (Exponent <= other.Exponent)
    {
        // b at a's exponent; past |a| (or a record's room) the remainder is a.
        if (!ScaleMagnitudeUp(b, static_cast<int32_t>(other.Exponent) - Exponent) ||
            (CompareMagnitudes(b, a) > 0))
        {
            return *this;
        }
        // For 7.5 % 2 the mantissas are 75 and 20 at exponent -1; the remainder 15 is 1.5.
        DivideMagnitudes(a, b, quotient, remainder);
    }
    else
    {
        // a at b's exponent: (r × 10^k) mod b, r below b throughout, k as
        // large as the working words allow.
        DivideMagnitudes(a, b, quotient, remainder);
        // Stays true as long as no division step yields a whole multiple of b, which means that
        // the complete |a| is below |b|. For 3E+2 % 7 the first step gives 0 remainder 3, then 300
        // / 7 gives 42 remainder 6, so the result is 6.
        bool isBelowDivisor = IsZeroMagnitude(quotient);
        int32_t gap = static_cast<int32_t>(Exponent) - other.Exponent;
        while ((0 < gap) && !IsZeroMagnitude(remainder))
        {
            // Stopping two words short of the working array leaves room for the word that a factor
            // of up to 10^4 can add.
            while ((0 < gap) && (remainder.m_length < MAGNITUDE_CAPACITY - 2))
            {
                const int32_t step = (4 < gap) ? 4 : gap;
                MultiplyMagnitudeBySmall(remainder, POWERS_OF_TEN_SMALL[step]);
                gap -= step;
            }
            // The remainder is the input of the next division and also its output, so the input is
            // copied.
            const Magnitude scaled = remainder;
            DivideMagnitudes(scaled, b, quotient, remainder);
            isBelowDivisor = isBelowDivisor && IsZeroMagnitude(quotient);
        }
        if (isBelowDivisor)
        {
            // |a| < |b|: a as it is.
            return *this;
        }
    }
    TDWExactNumericType result;
    Store(result, remainder, negative && !IsZeroMagnitude(remainder));
    result.Exponent = (Exponent < other.Exponent) ? Exponent : other.Exponent;
    result.IsInvalid = 0;
    return result;
}

TDWExactNumericType& TDWExactNumericType::operator+=(const TDWExactNumericType& other)
{
    Add(other);
    if (0 != IsInvalid)
    {
        RaiseArithmetic("+");
    }
    return *this;
}

TDWExactNumericType& TDWExactNumericType::operator-=(const TDWExactNumericType& other)
{
    Subtract(other);
    if (0 != IsInvalid)
    {
        RaiseArithmetic("-");
    }
    return *this;
}

TDWExactNumericType& TDWExactNumericType::operator/=(const TDWExactNumericType& other)
{
    Divide(other);
    if (0 != IsInvalid)
    {
        RaiseArithmetic("/");
    }
    return *this;
}

// ---------------------------------------------------------------------------
// Comparison

int32_t TDWExactNumericType::Compare(const TDWExactNumericType& left, const TDWExactNumericType& right)
{
    const int32_t gap = static_cast<int32_t>(left.Exponent) - right.Exponent;
    __int128 shortLeft = 0;
    __int128 shortRight = 0;
    // The invalid flags are not looked at here or further down. For 1.50 against 1.5 the gap is
    // -1, the right mantissa 15 becomes 150, and the result is 2.
    if ((gap >= -18) && (gap <= 18) && GetShortMantissa(left, shortLeft) && GetShortMantissa(right, shortRight))
    {
        // Short mantissas a few digits apart align exactly in 128 bits.
        if (gap > 0)
        {
            shortLeft *= POWERS_OF_TEN_WIDE[gap];
        }
        else if (gap < 0)
        {
            shortRight *= POWERS_OF_TEN_WIDE[-gap];
        }
        return (shortLeft < shortRight) ? 1 : ((shortLeft == shortRight) ? 2 : 3);
    }
    const bool leftNegative = IsNegativeRecord(left);
    const bool rightNegative = IsNegativeRecord(right);
    // Different signs settle the order without alignment, so digits lost in aligning cannot make a
    // tiny negative value equal to zero.
    if (leftNegative != rightNegative)
    {
        return leftNegative ? 1 : 3;
    }
    TDWExactNumericType a = left;
    TDWExactNumericType b = right;
    // Comparison has no use for the exponent bound of arithmetic.
    a.AlignExponents(b, false);
    // The alignment may have cut a negative operand to zero.
    const bool aNegative = IsNegativeRecord(a);
    // For example, -1E-100 against -5 is cut to 0 during alignment and is then correctly the
    // greater one.
    if (aNegative != IsNegativeRecord(b))
    {
        return aNegative ? 1 : 3;
    }
    const int32_t aCount = SafeWordCount(a);
    const int32_t bCount = SafeWordCount(b);
    if (aCount != bCount)
    {
        const bool aLonger = aCount > bCount;
        // In the minimal form more words mean a larger magnitude, which is the greater value among
        // positives and the lesser among negatives.
        return (aLonger != leftNegative) ? 3 : 1;
    }
    for (int32_t i = aCount - 1; i >= 0; --i)
    {
        if (a.Words[i] != b.Words[i])
        {
            // With equal signs and lengths, two's-complement words compare from the top as
            // unsigned numbers: -2 ends in 0xFFFE and -3 in 0xFFFD, so -2 is greater.
            return a.Words[i] > b.Words[i] ? 3 : 1;
        }
    }
    return 2;
}

namespace {

// The order prefix: the value's order of magnitude (the power of ten just
// above it), then its leading significant digits truncated.
constexpr int32_t PREFIX_DIGITS = 16;
// A digit count changed in PREFIX_DIGITS needs this constant changed with it, and
// PREFIX_DIGIT_BITS has to hold the new range.
constexpr uint64_t PREFIX_LEADING_LOW = 1000000000000000; // 10^(PREFIX_DIGITS - 1)
constexpr int32_t PREFIX_DIGIT_BITS = 54;                 // PREFIX_LEADING_LOW × 9 fits
// Orders of magnitude told apart; those outside share the code of their end.
constexpr int32_t PREFIX_LOWEST_ORDER = -254;
constexpr int32_t PREFIX_HIGHEST_ORDER = 254;
constexpr uint64_t PREFIX_ZERO = uint64_t(1) << 63;

// The code of a non-zero magnitude below 2^63 - 1, in its order: the order
// of magnitude above the first PREFIX_DIGITS digits (leading, from
// 10^(PREFIX_DIGITS - 1) up).
uint64_t MagnitudeOrderCode(int32_t order, uint64_t leading)
{
    if (order < PREFIX_LOWEST_ORDER)
    {
        return 0;
    }
    if (order > PREFIX_HIGHEST_ORDER)
    {
        // Orders -254 to 254 take the codes 1 to 509, leaving 0 for smaller values and 510 for
        // larger ones. 510 × 2^54 is still below 2^63 - 1, so the caller can add or subtract it
        // without wrapping.
        return static_cast<uint64_t>(PREFIX_HIGHEST_ORDER - PREFIX_LOWEST_ORDER + 2) << PREFIX_DIGIT_BITS;
    }
    return (static_cast<uint64_t>(order - PREFIX_LOWEST_ORDER + 1) << PREFIX_DIGIT_BITS) |
           (leading - PREFIX_LEADING_LOW);
}

} // namespace

uint64_t TDWExactNumericType::GetOrderPrefix(const TDWExactNumericType& value)
{
    Magnitude m;
    const bool negative = Load(value, m);
    if (IsZeroMagnitude(m))
    {
        return PREFIX_ZERO;
    }
    int32_t digits = 0;
    uint64_t leading = 0;
    if (m.m_length <= 8)
    {
        unsigned __int128 magnitude = GetLowUInt128(m);
        digits = WideDigitCount(magnitude);
        // Two truncating divisions in a row equal one by the product, so a table that ends at
        // 10^18 is enough: 39 digits have a surplus of 23, divided by 10^18 and then by 10^5.
        for (int32_t surplus = digits - PREFIX_DIGITS; surplus > 0; surplus -= 18)
        {
            magnitude /= POWERS_OF_TEN_WIDE[std::min(surplus, 18)];
        }
        leading = static_cast<uint64_t>(magnitude);
    }
    else
    {
        char text[5 * MAGNITUDE_CAPACITY];
        digits = MagnitudeToDigits(m, text);
        for (int32_t i = 0; i < std::min(digits, PREFIX_DIGITS); ++i)
        {
            leading = 10 * leading + static_cast<uint64_t>(text[i] - '0');
        }
    }
    if (digits < PREFIX_DIGITS)
    {
        // Padding to sixteen digits makes the prefix independent of the scale: 15 at exponent -1
        // and 150 at exponent -2 both give 1.5 × 10^15 and order 1.
        leading *= POWERS_OF_TEN_WIDE[PREFIX_DIGITS - digits];
    }
    const uint64_t code = MagnitudeOrderCode(digits + value.Exponent, leading);
    // The codes mirror each other around zero's 2^63: a larger magnitude moves a positive value up
    // and a negative one down, so the prefixes compare as unsigned integers in the order of the
    // values.
    return negative ? (PREFIX_ZERO - 1 - code) : (PREFIX_ZERO + 1 + code);
}

int32_t TDWExactNumericType::GetSign(const TDWExactNumericType& value)
{
    if (IsNegativeRecord(value))
    {
        return 1;
    }
    Magnitude m;
    Load(value, m);
    return IsZeroMagnitude(m) ? 2 : 3;
}

bool TDWExactNumericType::operator==(const TDWExactNumericType& other) const
{
    return 2 == Compare(*this, other);
}

bool TDWExactNumericType::operator!=(const TDWExactNumericType& other) const
{
    return 2 != Compare(*this, other);
}

bool TDWExactNumericType::operator>(const TDWExactNumericType& other) const
{
    return 3 == Compare(*this, other);
}

bool TDWExactNumericType::operator>=(const TDWExactNumericType& other) const
{
    return 1 != Compare(*this, other);
}

bool TDWExactNumericType::operator<(const TDWExactNumericType& other) const
{
    return 1 == Compare(*this, other);
}

bool TDWExactNumericType::operator<=(const TDWExactNumericType& other) const
{
    return 3 != Compare(*this, other);
}

bool TDWExactNumericType::operator>(int32_t other) const
{
    return 3 == Compare(*this, TDWExactNumericType(other));
}

bool TDWExactNumericType::operator<(int32_t other) const
{
    return 1 == Compare(*this, TDWExactNumericType(other));
}

bool TDWExactNumericType::IsZero() const
{
    return 2 == GetSign(*this);
}

bool TDWExactNumericType::IsNegative() const
{
    return 1 == GetSign(*this);
}

// ---------------------------------------------------------------------------
// In-place operations

void TDWExactNumericType::Negate()
{
    CheckValid("Negate");
    NegateWords();
}

void TDWExactNumericType::Round(int16_t scale)
{
    CheckValid("Round");
    int32_t target = -static_cast<int32_t>(scale);
    // A scale of -32768 gives 32768, one more than an exponent can hold.
    if (target > 32767)
    {
        target = 32767;
    }
    // Rounding is needed just where the record has finer digits than asked: 12.345 with scale 2
    // has exponent -3 below the target -2 and becomes 12.35. A negative scale rounds to tens,
    // hundreds and so on.
    if (Exponent < target)
    {
        RoundToExponent(static_cast<int16_t>(target));
    }
}

void TDWExactNumericType::SetScale(int16_t scale)
{
    // The difference between the present exponent and -scale. (15, -1) to scale 3 gives 2 and
    // becomes (1500, -3); to scale 0 it gives -1 and is cut to 1.
    const int32_t shift = static_cast<int32_t>(Exponent) + scale;
    if (shift > 0)
    {
        ScaleUp(shift);
    }
    else if (shift < 0)
    {
        ScaleDown(-shift);
    }
}

void TDWExactNumericType::TruncateToPrecision(uint16_t precision, int16_t scale)
{
    SetScale(scale);
    // After a failed rescale the record is the invalid zero and has no digits to count.
    if (0 != IsInvalid)
    {
        return;
    }
    // The surplus is taken from the low end, so the scale may shrink too: 12.345 with precision 3
    // and scale 2 becomes 12.34, then 12.3. RescaleAndTruncate drops the high digits instead.
    const int32_t surplus = GetPrecision() - precision;
    if (surplus > 0)
    {
        ScaleDown(surplus);
    }
}

void TDWExactNumericType::MultiplyByTenToThePowerOf(int16_t n)
{
    // Added in 32 bits and tested before the assignment, so the record is unchanged when this
    // raises.
    const int32_t exponent = static_cast<int32_t>(Exponent) + n;
    if (exponent < -32768 || exponent > 32767)
    {
        RaiseArithmetic("MultiplyByTenToThePowerOf");
    }
    Exponent = static_cast<int16_t>(exponent);
}

void TDWExactNumericType::RescaleAndTruncate(uint16_t precision, int16_t exponent)
{
    if (exponent < -MAX_SCALED_EXPONENT || exponent > MAX_SCALED_EXPONENT)
    {
        SetInvalidZero();
        return;
    }
    const int32_t shift = static_cast<int32_t>(Exponent) - exponent;
    if (shift > 0)
    {
        ScaleUp(shift);
    }
    else if (shift < 0)
    {
        ScaleDown(-shift);
    }
    // A word holds at most five digits, so precision / 5 words plus the sign word cannot exceed
    // the precision, and the digit count can be skipped. Precision 10 allows three words: a 32-bit
    // magnitude has at most ten digits.
    if (0 != IsInvalid || SafeWordCount(*this) <= precision / 5 + 1)
    {
        return;
    }
    Magnitude m;
    const bool negative = Load(*this, m);
    if (MagnitudeDigitCount(m) <= precision)
    {
        return;
    }
    // Keep the low precision digits: m mod 10^precision.
    Magnitude low;
    low.m_length = 0;
    Magnitude scale;
    SetUInt64(scale, 1);
    int32_t done = 0;
    Magnitude rest = m;
    // Digits are split off rest from the low end and added back at their place, scale being the
    // power of ten reached. 123456 with precision 5 gives 3456, then 2 × 10^4, in total 23456.
    while (done < precision && !IsZeroMagnitude(rest))
    {
        const int32_t step = (precision - done) >= 4 ? 4 : (precision - done);
        Magnitude digits;
        SetUInt64(digits, DivideMagnitudeBySmall(rest, POWERS_OF_TEN_SMALL[step]));
        Magnitude part;
        MultiplyMagnitudes(digits, scale, part);
        AddMagnitudes(low, part);
        MultiplyMagnitudeBySmall(scale, POWERS_OF_TEN_SMALL[step]);
        done += step;
    }
    const int16_t exponentKept = Exponent;
    Store(*this, low, negative && !IsZeroMagnitude(low));
    Exponent = exponentKept;
    // Set after the store, with the kept low digits still in the words. Unlike the other overflows
    // in these routines, this one does not zero the mantissa, so the flag alone tells that high
    // digits are gone.
    IsInvalid = 1;
}

} // namespace Support
} // namespace Orvel
