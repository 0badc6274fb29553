#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// Value of SQL NUMERIC and DECIMAL: mantissa × 10^Exponent, the mantissa a
// two's-complement integer of WordCount 16-bit words, least significant first.
//
// Invariants of a usable record (IsInvalid 0):
// - the top word in use is a pure sign word (0x0000 or 0xFFFF), so the
//   magnitude lives in at most 15 words (below 2^240, every 72-digit integer);
// - the form is minimal: the word below the top one differs from the sign word
//   unless WordCount is 2; zero is WordCount 2 with both words 0;
// - words at and above WordCount are 0, so two equal records are equal as bytes.
// The value is not normalised: 1.50 (150, -2) and 1.5 (15, -1) differ.
//
// Overflow never raises inside the word-level routines: they leave the
// "invalid zero" (IsInvalid 1, WordCount 2, words 0) and the operators raise
// "TDWNumericArithmeticError". A plain record: no locks, no allocation outside
// the text conversions and the raising paths.
class TDWExactNumericType
{
public:
    static constexpr uint16_t MAX_WORD_COUNT = 16;
    static constexpr uint16_t MIN_WORD_COUNT = 2;
    // Significant digits accepted by the parser.
    static constexpr int32_t MAX_PARSE_DIGITS = 72;
    // Exponent bound of every operation that rescales the mantissa.
    static constexpr int32_t MAX_SCALED_EXPONENT = 8191;
    // Fraction digits of a quotient that names none.
    static constexpr int32_t QUOTIENT_SCALE = 18;
    // IsInvalid of a record that stands for a number no record holds, kept
    // beside it by its holder (SqlData::SetLongNumber); its words are the
    // invalid zero's, so that nothing computes with it.
    static constexpr int16_t LONG_NUMBER = 2;

    int16_t IsInvalid;
    int16_t Exponent;
    uint16_t WordCount;
    uint16_t Words[MAX_WORD_COUNT];

    // Zero at exponent 0.
    TDWExactNumericType();
    // The text in the ANSI encoding, parsed with raising on.
    explicit TDWExactNumericType(const orvel_wstring& text);
    explicit TDWExactNumericType(uint32_t value);
    explicit TDWExactNumericType(int32_t value);
    explicit TDWExactNumericType(uint64_t value);
    explicit TDWExactNumericType(int64_t value);
    // The exact binary value, rounded half away from zero to 7 (float) or
    // 16/17 (double) significant digits; NaN and infinities raise
    // "TDWNumericValueError".
    explicit TDWExactNumericType(float value);
    explicit TDWExactNumericType(double value);

    // Writes the record of value × 10^exponent straight into memory of
    // sizeof(TDWExactNumericType) bytes (any alignment), every byte of it:
    // for callers that fill arrays of records, where a record built apart
    // and copied would be read back before its field stores have landed.
    static void StoreInt64(void* record, int64_t value, int16_t exponent);

    // Text: [sign] digits [point digits] [E exponent], no blanks. The digits
    // are kept as written (1200 has exponent 0, 1.5E3 exponent 2); trailing
    // zeros of an integer beyond 72 digits go to the exponent. A failure
    // leaves the invalid zero and, with throwOnError, raises
    // "TDWNumericStringError" with the whole text.
    void Parse(const char* text, size_t length, bool throwOnError);
    void Set(const orvel_wstring& text);

    // "-", the integer part without leading zeros ("0" or nothing when empty,
    // as leadingZero says), then "." and exactly -Exponent fraction digits.
    void ToString(std::string& out, bool leadingZero) const;

    // Writes the digits of |mantissa| × 10^max(Exponent, 0) right-aligned into
    // width characters at field, "0"-filled on the left; digits that do not
    // fit are dropped from the left. No sign, no terminator. leadingZeroCount
    // receives the count of "0"s before the first significant digit (width - 1
    // for zero). Returns false, writing nothing, for an invalid record.
    bool WriteDigits(uint16_t width, char* field, uint16_t& leadingZeroCount) const;

    // Narrowing: the value truncated toward zero. The flag forms set
    // *outOfRange when the result does not fit (the value is then unspecified)
    // and raise only for an invalid record ("TDWNumericArithmeticError").
    int8_t GetInt8(bool* outOfRange) const;
    int16_t GetInt16(bool* outOfRange) const;
    int32_t GetInt32(bool* outOfRange) const;
    int64_t GetInt64(bool* outOfRange) const;
    // The unsigned forms test the sign after truncation: -0.5 gives 0.
    uint8_t GetUInt8(bool* outOfRange) const;
    uint16_t GetUInt16(bool* outOfRange) const;
    uint32_t GetUInt32(bool* outOfRange) const;
    uint64_t GetUInt64(bool* outOfRange) const;
    // Raising forms: "TDWNumericOutOfRangeError" (text, "uint32"/"uint64").
    uint32_t GetUInt32() const;
    uint64_t GetUInt64() const;

    // Nearest double of the mantissa scaled by 10^Exponent; out of range when
    // the result is infinite. The raising forms raise
    // "TDWNumericOutOfRangeError" (text, "double"/"float").
    double GetDouble(bool* outOfRange) const;
    double GetDouble() const;
    float GetSingle(bool* outOfRange) const;
    float GetSingle() const;

    // Digits the value shows: max(d, -Exponent) for a negative Exponent,
    // d + Exponent otherwise (d the digits of |mantissa|, 0 for zero).
    int32_t GetPrecision() const;
    bool HasFraction() const;

    // Value operators: the left operand is copied, the right one never
    // changed; an invalid result raises "TDWNumericArithmeticError" with the
    // operator's sign.
    TDWExactNumericType operator+(const TDWExactNumericType& other) const;
    TDWExactNumericType operator+(int32_t other) const;
    TDWExactNumericType operator-(const TDWExactNumericType& other) const;
    TDWExactNumericType operator*(const TDWExactNumericType& other) const;
    TDWExactNumericType operator/(const TDWExactNumericType& other) const;
    TDWExactNumericType operator/(int64_t other) const;
    // a - b × trunc(a / b), exact, sign of a, at the finer exponent (a
    // itself where |a| < |b|); a zero divisor raises with "%".
    TDWExactNumericType operator%(const TDWExactNumericType& other) const;
    // In place; an invalid result stays in the record when they raise.
    TDWExactNumericType& operator+=(const TDWExactNumericType& other);
    TDWExactNumericType& operator-=(const TDWExactNumericType& other);
    TDWExactNumericType& operator/=(const TDWExactNumericType& other);

    // Comparison by value (1.50 == 1.5); operands never changed.
    bool operator==(const TDWExactNumericType& other) const;
    bool operator!=(const TDWExactNumericType& other) const;
    bool operator>(const TDWExactNumericType& other) const;
    bool operator>=(const TDWExactNumericType& other) const;
    bool operator<(const TDWExactNumericType& other) const;
    bool operator<=(const TDWExactNumericType& other) const;
    bool operator>(int32_t other) const;
    bool operator<(int32_t other) const;
    bool IsZero() const;
    bool IsNegative() const;
    // 1 less, 2 equal, 3 greater, after aligning the exponents of copies; two
    // values that differ only beyond what 16 words hold at the common exponent
    // compare equal. Ignores the invalid flag and raises nothing.
    static int32_t Compare(const TDWExactNumericType& left, const TDWExactNumericType& right);
    // A number that orders as the values do, though not strictly: values
    // alike in their first 16 significant digits, or beyond 10^254 or below
    // 10^-255 in magnitude on one side of zero, may share one. Zero at any
    // scale is 2^63; the invalid flag is ignored.
    static uint64_t GetOrderPrefix(const TDWExactNumericType& value);
    // 1 negative, 2 zero, 3 positive.
    static int32_t GetSign(const TDWExactNumericType& value);
    // The value against a double by their exact values (a finite double is
    // a binary fraction: 0.1 is not the double 0.1): 1 less, 2 equal,
    // 3 greater, 0 against NaN, which orders against nothing; every value
    // lies between the infinities. Ignores the invalid flag and raises
    // nothing.
    static int32_t CompareExactly(const TDWExactNumericType& value, double other);

    // In-place operations.
    void Negate();
    // Half away from zero to scale fraction digits; a record with scale or
    // fewer fraction digits is unchanged.
    void Round(int16_t scale);
    // Exactly scale fraction digits: truncating toward zero or padding.
    void SetScale(int16_t scale);
    // SetScale, then at most precision digits (truncating). For non-negative
    // values.
    void TruncateToPrecision(uint16_t precision, int16_t scale);
    // Adds n to Exponent; the mantissa is not touched. A result outside int16
    // raises "TDWNumericArithmeticError".
    void MultiplyByTenToThePowerOf(int16_t n);
    // Moves to exponent (truncating), then keeps the low precision digits,
    // marking the record invalid when digits were lost.
    void RescaleAndTruncate(uint16_t precision, int16_t exponent);

    // Word-level routines.
    // Exact sum / difference at the finer exponent (trailing zeros of the
    // finer operand given up where the words need it); a result that is not
    // exact in a record gives the invalid zero. IsInvalid is the OR of both.
    void Add(const TDWExactNumericType& other);
    void Subtract(const TDWExactNumericType& other);
    // Exact product at the sum of the exponents, less trailing zeros where
    // the words need it; else the invalid zero.
    void Multiply(const TDWExactNumericType& other);
    // Quotient truncated toward zero at scale fraction digits (QUOTIENT_SCALE
    // when none is named), or at the operands' own exponent difference when
    // that gives more; fewer where the whole digits leave a record less room.
    // The divisor divides whole whatever its length. A quotient that cannot
    // reach its units digit gives the invalid zero.
    void Divide(const TDWExactNumericType& other);
    void Divide(const TDWExactNumericType& other, int32_t scale);
    // Brings this and other to one exponent: the smaller one where the scaled
    // mantissa fits, else the finer operand loses low digits (AlignWithLoss).
    void AlignExponents(TDWExactNumericType& other);
    // The lossy case; this is the record with the larger exponent.
    void AlignWithLoss(TDWExactNumericType& finer);
    // mantissa × 10^n, Exponent - n; an Exponent below -8191 or more than 16
    // words gives the invalid zero.
    void ScaleUp(int32_t n);
    // |mantissa| ÷ 10^n truncating, Exponent + n; returns the remainder of the
    // last division step. An Exponent above 8191 gives the invalid zero.
    uint16_t ScaleDown(int32_t n);
    void MultiplyBySmall(uint16_t factor);
    // Divides the magnitude; a zero divisor gives the invalid zero.
    void DivideBySmall(uint16_t divisor, uint16_t& remainder);
    // Magnitude ÷ divisor truncating, Exponent kept; returns the remainder. A
    // zero divisor gives the invalid zero.
    uint64_t DivideByInteger(uint64_t divisor);
    void AddSmall(uint16_t value);
    // mantissa × 10^count + the count ASCII digits (non-negative mantissa).
    void AppendDigits(uint16_t count, const char* digits);
    void AppendWords(uint16_t value, uint16_t count);
    // Two's-complement negation, minimal form kept; no validity check.
    void NegateWords();
    // Significant bits (0 for 0 and -1).
    uint16_t BitLength() const;
    // Shifts of the magnitude, sign kept.
    void ShiftLeft(uint16_t bits);
    void ShiftRight(uint16_t bits);
    // Sets bit n of the magnitude.
    void SetBit(uint16_t n);
    // Binary long division of magnitudes: quotient receives |this| / |divisor|
    // at exponent 0, this keeps the remainder.
    void LongDivide(const TDWExactNumericType& divisor, TDWExactNumericType& quotient);
    // Drops the digits below 10^exponent, rounding half away from zero.
    void RoundToExponent(int16_t exponent);
    // Drops trailing zero digits while Exponent is below exponent; the value
    // is unchanged.
    void DropTrailingZeros(int16_t exponent);
    void CopyTo(TDWExactNumericType& target) const;
    void SetInt32(int16_t exponent, int32_t value);

private:
    void SetInvalidZero();
    void Normalize();
    bool HasNegativeSignWord() const { return 0xFFFF == Words[WordCount - 1]; }
    void AlignExponents(TDWExactNumericType& other, bool limitExponent);
    void AlignWithLoss(TDWExactNumericType& finer, bool limitExponent);
    void ScaleUp(int32_t n, bool limitExponent);
    uint16_t ScaleDown(int32_t n, bool limitExponent);
    bool GetIntegerMagnitude(uint64_t& magnitude, bool& negative, bool& fits) const;
    template <typename T> T GetInteger(const char* operation, bool* outOfRange) const;
    double ToDouble() const;
    float ToSingle() const;
    void CheckValid(const char* operation) const;
    void FromBinary(uint64_t significand, int32_t binaryExponent, bool negative, bool isFloat);
    [[noreturn]] void RaiseOutOfRange(const char* typeName) const;
};

static_assert(sizeof(TDWExactNumericType) == 38, "exact numeric record is copied as 38 bytes");
static_assert(std::is_standard_layout<TDWExactNumericType>::value,
              "exact numeric record is exposed as bytes");
static_assert(std::is_trivially_copyable<TDWExactNumericType>::value,
              "exact numeric record is copied byte for byte");

} // namespace Support
} // namespace Orvel
