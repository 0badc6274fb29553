#pragma once

#include <cstdint>
#include <vector>

#include "DSI/ICollationComparator.h"
#include "Support/AutoPtr.h"
#include "Support/PadStripper.h"

namespace Orvel {
namespace DSI {

// The default collation's order: code-point order (UTF-16 and UTF-32 by
// code point, whatever their byte order; the single-byte sets and UTF-8 as
// unsigned bytes, which is the same order for UTF-8), trailing blanks and
// tabs ignored on both sides, and a text before a longer text that starts
// with it. No case folding, no locale. With isPadSignificant the blanks and
// tabs at the end count like any other character ('abc' before 'abc ').
class DSIDefaultComparator : public ICollationComparator
{
public:
    explicit DSIDefaultComparator(int32_t encoding, bool isPadSignificant = false);

    int32_t Compare(const void* left, int32_t leftLength, const void* right, int32_t rightLength) override;

    // Appends the bytes that decide equality: two values compare equal
    // exactly when their appended bytes are the same (their text without the
    // trailing blanks and tabs that do not count, in whole code units).
    void AppendEqualityKey(const void* value, int32_t length, std::vector<unsigned char>& key);

    int32_t GetEncoding() const noexcept { return m_encoding; }
    bool IsPadSignificant() const noexcept { return m_isPadSignificant; }

private:
    int32_t m_encoding;
    bool m_isPadSignificant;
    // Two strippers: the transcoding kind keeps its result in a buffer of its
    // own, so one stripper cannot hold both sides at once.
    Support::AutoPtr<Support::PadStripper> m_leftStripper;
    Support::AutoPtr<Support::PadStripper> m_rightStripper;
};

} // namespace DSI
} // namespace Orvel
