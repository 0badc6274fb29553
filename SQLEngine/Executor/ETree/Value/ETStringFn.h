#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"
#include "Support/EncodingType.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// The character scalar functions. A template over S has a narrow instance
// (S = std::string: the bytes of a single-byte encoding) and a wide one
// (S = Support::orvel_wstring: UTF-16 text counted in code points, also used
// for narrow text in a multi-byte encoding, see
// ETStringFnOperations::UsesWideForm). Both
// instances of a template have the same log name. Character arguments are
// read from their holders at every row; character results honour the
// request's offset and maximum size, so a long result can be read in
// pieces. The computations are ETStringFnOperations'.

// The members every class below declares: the factory's constructor over
// the base named Base, the log name and the evaluation.
#define ET_STRING_FN_MEMBERS(Class)                                                                          \
    Class(const std::vector<Support::SqlTypeMetadata*>& metadata, Support::AutoPtr<ETValueList> arguments)   \
        : Base(metadata, std::move(arguments))                                                               \
    {}                                                                                                       \
    Support::orvel_wstring GetLogString() const override;                                                    \
    bool RetrieveData(ETDataRequest& request) override;

// ASCII(s): the code of the first character; NULL for the empty text.
template <typename S> class ETAsciiFn final : public ETUnaryFnT<unsigned char>
{
    using Base = ETUnaryFnT<unsigned char>;

public:
    ET_STRING_FN_MEMBERS(ETAsciiFn)
};

// CHAR(n): the character U+00nn in the result's encoding; NULL for n
// outside 0 to 255.
class ETCharFn final : public ETUnaryFnT<int>
{
    using Base = ETUnaryFnT<int>;

public:
    ET_STRING_FN_MEMBERS(ETCharFn)
};

// CONCAT(a, b): the bytes of both, which arrive in the result's type; only
// the requested window is written.
class ETConcatFn final : public ETBinaryFnT<unsigned char, unsigned char>
{
    using Base = ETBinaryFnT<unsigned char, unsigned char>;

public:
    ET_STRING_FN_MEMBERS(ETConcatFn)
};

// INSERT(s, start, length, r).
template <typename S> class ETInsertFn final : public ETQuaternaryFnT<unsigned char, int, int, unsigned char>
{
    using Base = ETQuaternaryFnT<unsigned char, int, int, unsigned char>;

public:
    ET_STRING_FN_MEMBERS(ETInsertFn)

private:
    // The result is assembled here row after row; it only ever grows.
    std::conditional_t<std::is_same<S, std::string>::value, std::string, std::u16string> m_buffer;
};

// LCASE(s) and UCASE(s): case mapping independent of the host's locale; both
// instances map through UTF-16 and write into the result's encoding.
template <typename S> class ETLCaseFn final : public ETUnaryFnT<unsigned char>
{
    using Base = ETUnaryFnT<unsigned char>;

public:
    ET_STRING_FN_MEMBERS(ETLCaseFn)
};

template <typename S> class ETUCaseFn final : public ETUnaryFnT<unsigned char>
{
    using Base = ETUnaryFnT<unsigned char>;

public:
    ET_STRING_FN_MEMBERS(ETUCaseFn)
};

// LEFT(s, n), RIGHT(s, n).
template <typename S> class ETLeftFn final : public ETBinaryFnT<unsigned char, int>
{
    using Base = ETBinaryFnT<unsigned char, int>;

public:
    ET_STRING_FN_MEMBERS(ETLeftFn)
};

template <typename S> class ETRightFn final : public ETBinaryFnT<unsigned char, int>
{
    using Base = ETBinaryFnT<unsigned char, int>;

public:
    ET_STRING_FN_MEMBERS(ETRightFn)
};

// LENGTH(s): INTEGER.
template <typename S> class ETLengthFn final : public ETUnaryFnT<unsigned char>
{
    using Base = ETUnaryFnT<unsigned char>;

public:
    ET_STRING_FN_MEMBERS(ETLengthFn)
};

// LOCATE(f, s) and LOCATE(f, s, start): INTEGER.
template <typename S> class ETLocate2Fn final : public ETBinaryFnT<unsigned char, unsigned char>
{
    using Base = ETBinaryFnT<unsigned char, unsigned char>;

public:
    ET_STRING_FN_MEMBERS(ETLocate2Fn)
};

template <typename S> class ETLocate3Fn final : public ETTernaryFnT<unsigned char, unsigned char, int>
{
    using Base = ETTernaryFnT<unsigned char, unsigned char, int>;

public:
    ET_STRING_FN_MEMBERS(ETLocate3Fn)
};

// LTRIM(s), RTRIM(s): a text of white space only gives the empty text.
template <typename S> class ETLTrimFn final : public ETUnaryFnT<unsigned char>
{
    using Base = ETUnaryFnT<unsigned char>;

public:
    ET_STRING_FN_MEMBERS(ETLTrimFn)
};

template <typename S> class ETRTrimFn final : public ETUnaryFnT<unsigned char>
{
    using Base = ETUnaryFnT<unsigned char>;

public:
    ET_STRING_FN_MEMBERS(ETRTrimFn)
};

// REPEAT(s, n): NULL for a negative n; only the requested window is written.
class ETRepeatFn final : public ETBinaryFnT<unsigned char, int>
{
    using Base = ETBinaryFnT<unsigned char, int>;

public:
    ET_STRING_FN_MEMBERS(ETRepeatFn)
};

// REPLACE(s, f, r).
template <typename S>
class ETReplaceFn final : public ETTernaryFnT<unsigned char, unsigned char, unsigned char>
{
    using Base = ETTernaryFnT<unsigned char, unsigned char, unsigned char>;

public:
    ET_STRING_FN_MEMBERS(ETReplaceFn)
};

// SOUNDEX(s): four narrow characters; the wide form codes the UTF-8 bytes.
template <typename S> class ETSoundExFn final : public ETUnaryFnT<unsigned char>
{
    using Base = ETUnaryFnT<unsigned char>;

public:
    ET_STRING_FN_MEMBERS(ETSoundExFn)
};

// SUBSTRING(s, start) and SUBSTRING(s, start, length).
template <typename S> class ETSubstring2Fn final : public ETBinaryFnT<unsigned char, int>
{
    using Base = ETBinaryFnT<unsigned char, int>;

public:
    ET_STRING_FN_MEMBERS(ETSubstring2Fn)
};

template <typename S> class ETSubstring3Fn final : public ETTernaryFnT<unsigned char, int, int>
{
    using Base = ETTernaryFnT<unsigned char, int, int>;

public:
    ET_STRING_FN_MEMBERS(ETSubstring3Fn)
};

#undef ET_STRING_FN_MEMBERS

// SPACE(n): n blanks (clamped to 0 to 255) in the result's encoding, served
// from a buffer of 255 blanks made once.
class ETSpaceFn final : public ETUnaryFnT<int>
{
public:
    ETSpaceFn(const std::vector<Support::SqlTypeMetadata*>& metadata, Support::AutoPtr<ETValueList> arguments,
              Support::EncodingType resultEncoding);

    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;

private:
    std::string m_blanks;
    // Bytes of one blank in the result's encoding.
    uint32_t m_blankWidth;
};

} // namespace SQLEngine
} // namespace Orvel
